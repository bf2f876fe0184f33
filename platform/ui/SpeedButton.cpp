#include "ui/SpeedButton.h"

#include "core/PropInfo.h"

const TClassInfo& TSpeedButton::StaticClassInfo() {
    using C = TSpeedButton;
    using P = TPublished<C>;
    static const TClassInfo Info{
        "TSpeedButton",
        &TGraphicControl::StaticClassInfo(),
        {P::String("Caption", &C::Caption, &C::SetCaption), P::Bool("Flat", &C::Flat, &C::SetFlat),
         P::Bool("Transparent", &C::Transparent, &C::SetTransparent, true)},
        {},
        {},
        [](TComponent* Owner) -> TComponent* { return new TSpeedButton(Owner); }};
    return Info;
}

namespace {
TClassRegistrar SpeedButtonRegistrar(TSpeedButton::StaticClassInfo());

// Draws a bevel of the given width inside R: TopLeft colours the top and left edges, BottomRight
// the bottom and right ones, which take the two far corners.
void Edge(TCanvas* C, const TRect& R, TColor TopLeft, TColor BottomRight) {
    C->Brush()->SetColor(TopLeft);
    C->FillRect(Rect(R.Left, R.Top, R.Right - 1, R.Top + 1));
    C->FillRect(Rect(R.Left, R.Top, R.Left + 1, R.Bottom - 1));
    C->Brush()->SetColor(BottomRight);
    C->FillRect(Rect(R.Left, R.Bottom - 1, R.Right, R.Bottom));
    C->FillRect(Rect(R.Right - 1, R.Top, R.Right, R.Bottom));
}

TRect Shrink(const TRect& R, int By) {
    return Rect(R.Left + By, R.Top + By, R.Right - By, R.Bottom - By);
}
} // namespace

TSpeedButton::TSpeedButton(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetBounds(0, 0, 23, 22);
}

void TSpeedButton::SetFlat(bool Value) {
    FFlat = Value;
    Invalidate();
}

void TSpeedButton::SetTransparent(bool Value) {
    FTransparent = Value;
    Invalidate();
}

// Interaction, as the looks follow it:
//   press (left, enabled)            -> down, tracking; every press counts, the second of a
//                                       double click too
//   move while tracking, inside      -> down
//   move while tracking, outside     -> up (raised again)
//   release while tracking           -> up; the mouse-up event, then a click when the release
//                                       lies inside
//   pointer enters / leaves          -> hot / not hot (only a flat button shows it)
void TSpeedButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !Enabled()) return;
    FDragging = true;
    FState = bsDown;
    Invalidate();
}

void TSpeedButton::MouseMove(TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseMove(Shift, X, Y);
    if (!FDragging) return;
    const TButtonState New = PtInRect(ClientRect(), {X, Y}) ? bsDown : bsUp;
    if (New == FState) return;
    FState = New;
    Invalidate();
}

void TSpeedButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // A push button raises itself and fires its mouse-up event before it clicks.
    const bool Clicked = TakeClick(Button, X, Y);
    if (Button == mbLeft && FDragging) {
        FDragging = false;
        FState = bsUp;
        Invalidate();
    }
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    // Last: the click can do anything to this button.
    if (Clicked) Click();
}

void TSpeedButton::MouseEnter() {
    FMouseInControl = true;
    if (FFlat) Invalidate();
}

void TSpeedButton::MouseLeave() {
    FMouseInControl = false;
    if (FFlat) Invalidate();
}

void TSpeedButton::Paint() {
    TCanvas* C = Canvas();
    const TRect R = ClientRect();
    const bool Down = FState == bsDown || FState == bsExclusive;
    if (!FFlat) {
        C->Brush()->SetColor(clBtnFace);
        C->FillRect(R);
        if (Down) {
            Edge(C, R, cl3DDkShadow, clBtnHighlight);
            Edge(C, Shrink(R, 1), clBtnShadow, cl3DLight);
        } else {
            Edge(C, R, clBtnHighlight, cl3DDkShadow);
            Edge(C, Shrink(R, 1), cl3DLight, clBtnShadow);
        }
    } else {
        if (!FTransparent) {
            C->Brush()->SetColor(clBtnFace);
            C->FillRect(R);
        }
        if (Down)
            Edge(C, R, clBtnShadow, clBtnHighlight);
        else if (FMouseInControl && Enabled())
            Edge(C, R, clBtnHighlight, clBtnShadow);
    }

    const std::string& Text = Caption();
    if (Text.empty()) return;
    C->Font()->Assign(Font());
    C->Brush()->SetStyle(bsClear);
    int X = (Width() - C->TextWidth(Text)) / 2;
    int Y = (Height() - C->TextHeight(Text)) / 2;
    if (Down) {
        ++X;
        ++Y;
    }
    if (!Enabled()) {
        // Disabled text is engraved: a light copy one pixel down and right, a shadow on top.
        C->Font()->SetColor(clBtnHighlight);
        C->TextRect(R, X + 1, Y + 1, Text);
        C->Font()->SetColor(clBtnShadow);
    }
    C->TextRect(R, X, Y, Text);
}
