#pragma once
// What a window looks like to the X server, read through a connection of the test's own. Kept
// apart from the class layer's headers: Xlib's names clash with theirs.
#include <optional>
#include <string>
#include <vector>

#include "graphics/Rect.h"

// A window's bounding shape.
struct TShape {
    bool Shaped = false; // false: the window is its whole rectangle
    TRect Box;           // the bounding box of the shape's rectangles, window coordinates
    long Area = 0;       // the pixels they cover (the rectangles of a region never overlap)

    // True when the shape is exactly the rectangle R.
    bool Is(const TRect& R) const;
    std::string Describe() const;
};

// The size limits a window tells the window manager (WM_NORMAL_HINTS); 0 where it sets none.
struct TSizeHints {
    int MinWidth = 0, MinHeight = 0, MaxWidth = 0, MaxHeight = 0;
    bool operator==(const TSizeHints&) const = default;
};

class TXServerProbe {
public:
    TXServerProbe(); // connects to $DISPLAY
    ~TXServerProbe();
    TXServerProbe(const TXServerProbe&) = delete;
    TXServerProbe& operator=(const TXServerProbe&) = delete;

    bool Connected() const { return FDisplay != nullptr; }
    // The window with this title, searched from the root down; 0 when there is none.
    unsigned long Find(const std::string& Title);
    TShape Shape(unsigned long Window);
    TSizeHints SizeHints(unsigned long Window);
    // The window's area on the screen, and the names in its _NET_WM_STATE.
    TRect ScreenBounds(unsigned long Window);
    std::vector<std::string> NetWmState(unsigned long Window);
    // How many pixels of the screen's area R show another colour than Pixel (0x00RRGGBB) at the
    // screen's precision (a 16-bit screen keeps the top 5, 6 and 5 bits of red, green and
    // blue); -1 when the screen cannot be read.
    long PixelsOtherThan(const TRect& R, unsigned long Pixel);
    // The colours of the screen's area R, row by row, as 0x00RRGGBB at the screen's precision
    // (the top bits of each channel that the screen keeps, at most 8, the rest 0); empty when
    // the screen cannot be read.
    std::vector<unsigned long> ScreenColours(const TRect& R);
    // An 0x00RRGGBB colour at the screen's precision, as ScreenColours gives it.
    unsigned long AtScreenPrecision(unsigned long Xrgb);
    // Whether the screen's default visual is true colour, and its depth.
    bool TrueColourScreen();
    int Depth();
    // Makes two requests that fail (a message to a window that no longer exists, and a map of
    // it) and waits until the server has answered them.
    void CauseProtocolErrors();
    // Shows windows of the probe's own over the screen's areas, out of any window manager's
    // hands, then takes them away; waits for the server both times.
    void CoverBriefly(const std::vector<TRect>& Areas);
    // A property of the root window holding 32-bit numbers (CARDINAL), as the server has it;
    // nullopt when there is none. Setting nullopt deletes it. Both wait for the server.
    std::optional<std::vector<long>> RootCardinals(const std::string& Name);
    void SetRootCardinals(const std::string& Name, const std::optional<std::vector<long>>& Values);

    // A property of Window as the bytes the server has (a text, or WM_CLASS's two texts with
    // their zero bytes); nullopt when there is none.
    std::optional<std::string> Bytes(unsigned long Window, const std::string& Name);
    // A property of Window holding 32-bit numbers (CARDINAL), or the names of the atoms it holds.
    std::optional<std::vector<long>> Cardinals(unsigned long Window, const std::string& Name);
    std::vector<std::string> Atoms(unsigned long Window, const std::string& Name);
    // The window manager's messages to a window: the close request of WM_DELETE_WINDOW, and
    // _NET_WM_PING with a stamp, whose answer comes back on the root window.
    void AskToClose(unsigned long Window);
    void Ping(unsigned long Window, long Stamp);
    bool PingAnswered(long Stamp);
    bool HasExtension(const std::string& Name);
    // The serial number of the cursor the pointer shows (XFixes): one for each cursor the
    // server holds.
    unsigned long CursorSerial();
    // The image the pointer shows, as its size, hot spot and pixels in one string (empty when
    // the server cannot tell): two shapes look alike exactly when these are equal.
    std::string CursorImage();
    // While the server is grabbed it serves no other client.
    void GrabServer();
    void UngrabServer();

    // Names a window of the probe's own, never shown, as the window manager's (EWMH
    // _NET_SUPPORTING_WM_CHECK on the root and on itself), as a window manager does when it
    // starts; a manager that does nothing else. Returns the window.
    unsigned long PoseAsWindowManager();
    // Destroys that window and leaves the root's property behind, as an ending openbox does.
    void EndWindowManager(unsigned long Window);
    // Whether the window is shown (mapped, with every window above it); unmaps and maps it as
    // another program may. Both wait for the server.
    bool Viewable(unsigned long Window);
    void Unmap(unsigned long Window);
    void Map(unsigned long Window);

private:
    unsigned long Find(unsigned long From, const std::string& Title);
    void* FDisplay;
    std::vector<long> FPongs; // the stamps of the pings answered so far
};
