// Xft.dpi read from the text of an X server's resource database, as `xrdb -query` shows it.
#include <gtest/gtest.h>

#include <string>

#include "window/X11Shared.h"

namespace {
struct TResourceCase {
    std::string Resources;
    double Dpi;
};

const TResourceCase ResourceCases[] = {
    {"Xft.dpi:\t192\n", 192},
    {"Xft.dpi:\t120", 120}, // no line end after the last line
    // Among other resources, as a desktop sets them.
    {"Xcursor.size:\t24\nXft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 144},
    {"*background:\tgrey\nXft.dpi:\t168\n*foreground:\tblack\n", 168},
    // Blanks around the name and the value.
    {"  Xft.dpi  :   192  \n", 192},
    {"\tXft.dpi\t:\t\t288\t\n", 288},
    {"Xft.dpi:96\r\n", 96},
    {"Xft.dpi: 96.5\n", 96.5},
    // The last line naming it counts.
    {"Xft.dpi:\t96\nXft.dpi:\t192\n", 192},
    {"Xft.dpi:\t192\nXft.dpi:\tlarge\n", 0},
    // Missing.
    {"", 0},
    {"\n\n", 0},
    {"Xft.antialias:\t1\nXft.rgba:\trgb\n", 0},
    {"Xft.dpix:\t192\n", 0},
    {"Xft.Dpi:\t192\n", 0},
    {"xterm*Xft.dpi:\t192\n", 0},
    {"! Xft.dpi:\t192\n", 0},
    {"Xft.dpi\t192\n", 0},
    {"Xcursor.theme:\tXft.dpi: 192\n", 0},
    // Garbage and values that are no resolution.
    {"Xft.dpi:\n", 0},
    {"Xft.dpi:\tlots\n", 0},
    {"Xft.dpi:\t192dpi\n", 0},
    {"Xft.dpi:\t1 92\n", 0},
    {"Xft.dpi:\t0\n", 0},
    {"Xft.dpi:\t-192\n", 0},
    {"Xft.dpi:\tnan\n", 0},
    {"Xft.dpi:\tinf\n", 0},
    {"Xft.dpi:\t1e999\n", 0},
};
} // namespace

TEST(X11Resources, XftDpiIsTheLastValueThatIsANumber) {
    for (const TResourceCase& C : ResourceCases)
        EXPECT_EQ(x11::XftDpi(std::string_view(C.Resources)), C.Dpi) << '"' << C.Resources << '"';
}

TEST(X11Resources, NoDisplayHasNoResources) {
    EXPECT_EQ(x11::XftDpi(static_cast<Display*>(nullptr)), 0);
}
