#pragma once
// TWinControl: a control that holds other controls, in z-order (first painted first), and lays
// them out by Align and Anchors when its size changes.
#include <vector>

#include "Control.h"

class TWinControl : public TControl {
    KORVEL_CLASS_INFO
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    int ControlCount() const { return static_cast<int>(FControls.size()); }
    TControl* Controls(int Index) const;
    void InsertControl(TControl* AControl);
    void RemoveControl(TControl* AControl);
    void SetChildOrder(TControl* AControl, int Order);

    // Lays out the children: alTop, alBottom, alLeft, alRight, alClient in that order, then
    // anchors. Called when the client size changes and when a child's Align changes.
    void AlignControls();
    virtual TRect ClientArea() const { return ClientRect(); }
    // True while AlignControls places the children.
    bool Aligning() const { return FAligning; }

    // The topmost visible, enabled child control at P (client coordinates), or null.
    TControl* ControlAtPos(TPoint P) const;

    // Fills the part of the control in Clip (form coordinates) with its colour, then paints its
    // children over it.
    void PaintControl(const TRect& Clip) override;
    // A windowed control fills all of itself; its pixels may hold a colour where it fills with
    // that colour and where its children's may.
    void PaintCovers(std::vector<TRect>& Areas) override { Areas.push_back(ClientRect()); }
    void PaintMayHold(uint32_t Pixel, std::vector<TRect>& Areas) override;

    bool DoubleBuffered() const { return FDoubleBuffered; }
    void SetDoubleBuffered(bool Value) { FDoubleBuffered = Value; }

    void Loaded() override;

protected:
    // Paints the visible children that meet Clip (form coordinates) in z-order, each within its
    // own bounds inside Clip: the clip only narrows on the way down, so no control paints outside
    // its parent's part of the cycle.
    void PaintChildren(const TRect& Clip);
    // The parts of Clip (form coordinates) that no visible child's paint covers: what the
    // control fills with its colour in a paint cycle over Clip.
    std::vector<TRect> Uncovered(const TRect& Clip);
    // Where the paint of the visible children that meet Clip (form coordinates) may draw Pixel
    // (PaintMayHold), in form coordinates and inside Clip, added to Areas.
    void ChildrenMayHold(uint32_t Pixel, const TRect& Clip, std::vector<TRect>& Areas);
    void BoundsChanged() override;
    void FontChanged() override;
    void ColorChanged() override;

private:
    std::vector<TControl*> FControls;
    bool FDoubleBuffered = false;
    bool FAligning = false;
};
