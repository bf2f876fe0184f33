#pragma once
// The pointer and keyboard of the X display named by DISPLAY, moved, pressed and typed on through
// XTest as a person's hand would: the server sends the events it would send for a real device.
struct _XDisplay;

class TFakePointer {
public:
    TFakePointer();
    ~TFakePointer();
    TFakePointer(const TFakePointer&) = delete;
    TFakePointer& operator=(const TFakePointer&) = delete;

    bool Connected() const { return FDisplay != nullptr; }
    void MoveTo(int X, int Y); // screen coordinates
    void Press();              // the left button
    void Release();
    void Scroll(bool Up); // one notch of the wheel
    // A key, by its X key symbol, pressed and released; with Shift held when asked.
    void Type(unsigned long KeySym, bool Shift = false);

private:
    _XDisplay* FDisplay;
};
