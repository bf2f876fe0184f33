#pragma once
// TSpeedButton: a windowless push button. Raised: a 3D bevel around a filled face, sunken while
// pressed. Flat: no bevel but while hot or pressed; a flat, transparent button leaves its face
// unpainted so that what lies beneath shows. The caption is drawn centred in the button's font.
#include "GraphicControl.h"

enum TButtonState { bsUp, bsDisabled, bsDown, bsExclusive };

class TSpeedButton : public TGraphicControl {
    KORVEL_CLASS_INFO
public:
    explicit TSpeedButton(TComponent* AOwner);

    using TControl::Caption;
    using TControl::SetCaption;
    bool Flat() const { return FFlat; }
    void SetFlat(bool Value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    bool MouseInControl() const { return FMouseInControl; }
    TButtonState State() const { return FState; }

    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseEnter() override;
    void MouseLeave() override;

protected:
    bool EveryPressClicks() const override { return true; }
    void Paint() override;

private:
    bool FFlat = false, FTransparent = true, FMouseInControl = false, FDragging = false;
    TButtonState FState = bsUp;
};
