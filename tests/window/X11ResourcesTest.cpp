// Xft.dpi read from the text of an X server's resource database, as `xrdb -query` shows it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "window/X11Shared.h"

namespace {
struct TResourceCase {
    std::string Resources;
    std::optional<std::string> Dpi; // the value's text, as the display scale is given it
};

const TResourceCase ResourceCases[] = {
    {"Xft.dpi:\t192\n", "192"},
    {"Xft.dpi:\t120", "120"}, // no line end after the last line
    // Among other resources, as a desktop sets them.
    {"Xcursor.size:\t24\nXft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", "144"},
    {"*background:\tgrey\nXft.dpi:\t168\n*foreground:\tblack\n", "168"},
    // Blanks around the name and the value.
    {"  Xft.dpi  :   192  \n", "192"},
    {"\tXft.dpi\t:\t\t288\t\n", "288"},
    {"Xft.dpi:96\r\n", "96"},
    {"Xft.dpi: 96.5\n", "96.5"},
    // The last line naming it counts.
    {"Xft.dpi:\t96\nXft.dpi:\t192\n", "192"},
    {"Xft.dpi:\t192\nXft.dpi:\tlarge\n", "large"},
    // Missing.
    {"", std::nullopt},
    {"\n\n", std::nullopt},
    {"Xft.antialias:\t1\nXft.rgba:\trgb\n", std::nullopt},
    {"Xft.dpix:\t192\n", std::nullopt},
    {"Xft.Dpi:\t192\n", std::nullopt},
    {"xterm*Xft.dpi:\t192\n", std::nullopt},
    {"! Xft.dpi:\t192\n", std::nullopt},
    {"Xft.dpi\t192\n", std::nullopt},
    {"Xcursor.theme:\tXft.dpi: 192\n", std::nullopt},
    // Values that are no resolution are given as they stand, for the scale to refuse by name.
    {"Xft.dpi:\n", ""},
    {"Xft.dpi:\t192dpi\n", "192dpi"},
    {"Xft.dpi:\t1 92\n", "1 92"},
    {"Xft.dpi:\t-192\n", "-192"},
    {"Xft.dpi:\tnan\n", "nan"},
};
} // namespace

TEST(X11Resources, XftDpiIsTheLastValueGiven) {
    for (const TResourceCase& C : ResourceCases)
        EXPECT_EQ(x11::XftDpi(std::string_view(C.Resources)), C.Dpi) << '"' << C.Resources << '"';
}

TEST(X11Resources, NoDisplayHasNoResources) {
    EXPECT_EQ(x11::XftDpi(static_cast<Display*>(nullptr)), std::nullopt);
}
