#pragma once
// TGraphicControl: a windowless control that paints on its parent form's buffer through its own
// Canvas, whose origin is the control's top-left corner and whose clip is the control's bounds.
#include <memory>

#include "Control.h"
#include "../graphics/Canvas.h"

class TGraphicControl : public TControl {
    KORVEL_CLASS_INFO
public:
    explicit TGraphicControl(TComponent* AOwner);
    ~TGraphicControl() override;

    // Bound to the form's back buffer at the control's current place every time it is asked for;
    // drawing through it outside a paint cycle shows as soon as the current event is handled.
    // While the control paints, it is the canvas its paint cycle bound, clipped to what the
    // cycle repaints.
    TCanvas* Canvas();
    void PaintControl(const TRect& Clip) override;

protected:
    virtual void Paint() {}

private:
    // Binds the canvas to the form's buffer at the control's place, clipped to what is visible
    // of the control and, when given, to FormClip (form coordinates).
    void BindCanvas(const TRect* FormClip);

    std::unique_ptr<TCanvas> FCanvas;
    bool FPainting = false;
};

// TPaintBox: a graphic control whose painting is its OnPaint event.
class TPaintBox : public TGraphicControl {
    KORVEL_CLASS_INFO
public:
    explicit TPaintBox(TComponent* AOwner);
    TNotifyEvent OnPaint;

protected:
    // Gives the canvas the control's font and its colour as brush colour, then fires OnPaint.
    void Paint() override;
};
