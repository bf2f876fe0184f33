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

    bool DoubleBuffered() const { return FDoubleBuffered; }
    void SetDoubleBuffered(bool Value) { FDoubleBuffered = Value; }

    void Loaded() override;

protected:
    void BoundsChanged() override;
    void FontChanged() override;
    void ColorChanged() override;

private:
    std::vector<TControl*> FControls;
    bool FDoubleBuffered = false;
    bool FAligning = false;
};
