#pragma once
// The pointer of the X display named by DISPLAY, moved and pressed through XTest as a person's
// hand would: the server sends the events it would send for a real mouse.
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

private:
    _XDisplay* FDisplay;
};
