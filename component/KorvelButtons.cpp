// The caption buttons: their strips' frames and looks, the six drawers (each draws one frame of
// its strip where the layout puts the button and keeps that place as the button's hit
// rectangle), and the buttons shown again in a new look.
#include "Korvel.h"

#include "KorvelLayout.h"

// The maximize strip holds two frames for each look, the restored one first and the maximized one
// after it. A look of value 1 is therefore frame 2 when restored and 3 when maximized, while on
// the other strips it is simply frame 1.
int ButtonStripFrame(TCaptionButton Button, TButtonLook Look, bool Maximized) {
    const int L = static_cast<int>(Look);
    return Button == TCaptionButton::Maximize ? 2 * L + (Maximized ? 1 : 0) : L;
}

// Must agree with the numbering in ButtonStripFrame, since DrawButtonFrame uses this count as its
// upper bound for State.
int ButtonStripFrames(TCaptionButton Button) {
    return Button == TCaptionButton::Maximize ? 2 * ButtonLookCount : ButtonLookCount;
}

// None shares the maximize piece, as it also shares that button's rectangle and state in the two
// lookups below.
TSkinPiece TKorvel::StripPiece(TCaptionButton Button) {
    switch (Button) {
    case TCaptionButton::Minimize:
        return spMinimize;
    case TCaptionButton::Close:
        return spClose;
    case TCaptionButton::Maximize:
    case TCaptionButton::None:
        break;
    }
    return spMaximize;
}

// Returns a reference so that DrawButton can store the new place straight into the button's field.
TRect& TKorvel::HitRect(TCaptionButton Button) {
    switch (Button) {
    case TCaptionButton::Minimize:
        return FMinimizeRect;
    case TCaptionButton::Close:
        return FCloseRect;
    case TCaptionButton::Maximize:
    case TCaptionButton::None:
        break;
    }
    return FMaximizeRect;
}

int TKorvel::ButtonState(TCaptionButton Button) const {
    switch (Button) {
    case TCaptionButton::Minimize:
        return FMinimizeState;
    case TCaptionButton::Close:
        return FCloseState;
    case TCaptionButton::Maximize:
    case TCaptionButton::None:
        break;
    }
    return FMaximizeState;
}

// At supplies the size of one frame as well as the position, so its width must equal the frame
// width in the strip or the copy starts at the wrong column.
void TKorvel::DrawButtonFrame(TCaptionButton Button, TBitmap* Strip, const TRect& At, int State) {
    const int Frames = ButtonStripFrames(Button);
    const int FrameWidth = At.Width(), StripHeight = At.Height();
    TBitmap Frame;
    Frame.SetSize(FrameWidth, StripHeight);
    // A frame number outside the strip, or a place without area, draws nothing.
    if (State >= 0 && State < Frames && !Frame.Empty()) {
        // With frames 30 pixels wide, State 2 copies columns 60 up to but not including 90.
        Frame.Canvas()->CopyRect(
            Rect(0, 0, FrameWidth, StripHeight), Strip->Canvas(),
            Rect(State * FrameWidth, 0, (State + 1) * FrameWidth, StripHeight));
        Frame.SetTransparent(FTransparentColor);
        Frame.SetTransparentColor(FTransparentColorValue);
        Canvas()->Draw(At.Left, At.Top, &Frame);
    }
}

void TKorvel::DrawButton(bool Picture, TCaptionButton Button, int State) {
    TBitmap* Strip = DrawnPiece(Picture, StripPiece(Button));
    // The button's place needs its own strip only.
    TChromeSkin Skin = ChromePlaces(Picture);
    MeasureStrip(Skin, Button, Strip);
    // The hit rectangle is updated before drawing, so it changes even when DrawButtonFrame rejects
    // the state.
    TRect& At = HitRect(Button) = Layout(Skin).Buttons[static_cast<size_t>(Button)];
    DrawButtonFrame(Button, Strip, At, State);
}

void TKorvel::DrawMinimize(int State) { DrawButton(false, TCaptionButton::Minimize, State); }
void TKorvel::DrawMaximize(int State) { DrawButton(false, TCaptionButton::Maximize, State); }
void TKorvel::DrawClose(int State) { DrawButton(false, TCaptionButton::Close, State); }
void TKorvel::DrawMinimizePic(int State) { DrawButton(true, TCaptionButton::Minimize, State); }
void TKorvel::DrawMaximizePic(int State) { DrawButton(true, TCaptionButton::Maximize, State); }
void TKorvel::DrawClosePic(int State) { DrawButton(true, TCaptionButton::Close, State); }

void TKorvel::ShowMinimize(int State) {
    // The state is kept even when no skin is active and nothing is drawn.
    FMinimizeState = State;
    if (FTypeSkin != tsNone) DrawButton(FTypeSkin == tsPicture, TCaptionButton::Minimize, State);
}

void TKorvel::ShowClose(int State) {
    FCloseState = State;
    if (FTypeSkin != tsNone) DrawButton(FTypeSkin == tsPicture, TCaptionButton::Close, State);
}

void TKorvel::ShowMaximize(int State) {
    FMaximizeState = State;
    // While sizes are locked the new state is recorded, but neither the picture nor the hit
    // rectangle is refreshed.
    if (FTypeSkin != tsNone && !FLockSizes)
        DrawButton(FTypeSkin == tsPicture, TCaptionButton::Maximize, State);
}

void TKorvel::ShowLook(TCaptionButton Button, TButtonLook Look, bool Maximized) {
    // Maximized affects the result for the maximize button only.
    const int State = ButtonStripFrame(Button, Look, Maximized);
    switch (Button) {
    case TCaptionButton::Minimize:
        ShowMinimize(State);
        break;
    case TCaptionButton::Close:
        ShowClose(State);
        break;
    case TCaptionButton::Maximize:
        ShowMaximize(State);
        break;
    // None leaves all three states untouched and draws nothing.
    case TCaptionButton::None:
        break;
    }
}
