#pragma once
// What a window looks like to the X server, read through a connection of the test's own. Kept
// apart from the class layer's headers: Xlib's names clash with theirs.
#include <string>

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
    // How many pixels of the screen's area R show another colour than Pixel (0x00RRGGBB); -1
    // when the screen cannot be read.
    long PixelsOtherThan(const TRect& R, unsigned long Pixel);
    // Makes two requests that fail (a message to a window that no longer exists, and a map of
    // it) and waits until the server has answered them.
    void CauseProtocolErrors();

private:
    unsigned long Find(unsigned long From, const std::string& Title);
    void* FDisplay;
};
