#pragma once
// TControl: a visual element with a parent, bounds, alignment and anchors, and the mouse, click
// and paint protocol. Overridable handlers (MouseDown, MouseUp, MouseMove, Click, DblClick) fire
// the matching user events in their base versions, so an override that calls the inherited
// handler first keeps those events working.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/Component.h"
#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Rect.h"

class TWinControl;
class TCustomForm;

enum TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum TAnchorKind : unsigned { akLeft = 1, akTop = 2, akRight = 4, akBottom = 8 };
using TAnchors = unsigned; // a set of TAnchorKind bits
enum TMouseButton { mbLeft, mbRight, mbMiddle };
enum TShiftStateFlag : unsigned {
    ssShift = 1,
    ssAlt = 2,
    ssCtrl = 4,
    ssLeft = 8,
    ssRight = 16,
    ssMiddle = 32,
    ssDouble = 64
};
using TShiftState = unsigned;
using TCursor = int;
constexpr TCursor crDefault = 0, crArrow = -2, crSizeNWSE = -8, crSizeAll = -22, crHandPoint = -21;

using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;

class TControl : public TComponent {
    KORVEL_CLASS_INFO
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override; // takes itself off its parent

    TWinControl* Parent() const { return FParent; }
    virtual void SetParent(TWinControl* Value);

    int Left() const { return FLeft; }
    int Top() const { return FTop; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    void SetLeft(int Value);
    void SetTop(int Value);
    void SetWidth(int Value);
    void SetHeight(int Value);
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    TRect BoundsRect() const { return Bounds(FLeft, FTop, FWidth, FHeight); }
    TRect ClientRect() const { return Rect(0, 0, FWidth, FHeight); }

    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign Value); // realigns the parent's controls
    TAnchors Anchors() const { return FAnchors; }
    void SetAnchors(TAnchors Value);

    bool Visible() const { return FVisible; }
    void SetVisible(bool Value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value);

    TColor Color() const { return FColor; }
    void SetColor(TColor Value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool Value);
    TFont* Font() const { return FFont.get(); }
    void SetFont(TFont* Value); // copies
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool Value);

    // The control's text: a form's title, a button's caption.
    const std::string& Caption() const { return FText; }
    void SetCaption(const std::string& Value);
    std::string GetText() const { return FText; }

    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor Value);

    // Queues a repaint of the control's area in the next paint cycle.
    virtual void Invalidate();
    // Paints the control's area at once (and everything under and over it).
    virtual void Repaint();
    // Moves the control to the bottom or the top of its parent's z-order.
    void SendToBack();
    void BringToFront();

    // The form the control lies on, or null.
    TCustomForm* ParentForm() const;
    // Control to parent-client and screen coordinates.
    TPoint ClientToScreen(TPoint P) const;
    TPoint ClientOrigin() const; // the control's (0, 0) in its form's client coordinates

    TNotifyEvent OnClick, OnDblClick;
    TMouseEvent OnMouseDown, OnMouseUp;
    TMouseMoveEvent OnMouseMove;

    // The form's dispatch calls these; they are the overridable handlers.
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void Click();
    virtual void DblClick();
    // Pointer entered or left the control.
    virtual void MouseEnter() {}
    virtual void MouseLeave() {}

    // Paints the control onto its form's buffer; the form calls it for each visible control in
    // z-order during a paint cycle. Windowless controls draw through their Canvas.
    virtual void PaintControl() {}

    // Anchor distances recorded when the anchors, the bounds or the parent last changed (not
    // while the parent lays its children out).
    void UpdateAnchorRules();
    // Moves or stretches the control by its anchors to a parent of the given client size.
    void ApplyAnchors(int ParentWidth, int ParentHeight);

    // A stored description nests controls in their parent.
    void SetParentComponent(TComponent* Value) override;
    TComponent* GetParentComponent() const override;
    void Loaded() override;

protected:
    // Whether the second press of a double click may end in a click as well. Most controls take
    // it as part of the double click; a push button counts every press.
    virtual bool EveryPressClicks() const { return false; }
    virtual void BoundsChanged() {}
    virtual void FontChanged();
    virtual void ColorChanged();
    virtual void TextChanged();

private:
    friend class TWinControl;
    friend class TCustomForm;
    void AdoptParentFont();
    void AdoptParentColor();
    bool LaidOutByParent() const;
    TWinControl* FParent = nullptr;
    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    TAlign FAlign = alNone;
    TAnchors FAnchors = akLeft | akTop;
    bool FVisible = true, FEnabled = true;
    TColor FColor = clBtnFace;
    bool FParentColor = false, FParentFont = true;
    std::unique_ptr<TFont> FFont;
    std::string FText;
    TCursor FCursor = crDefault;
    // Anchor rules: the place, the distances to the parent's right and bottom edges, and the
    // parent's client size at the time.
    int FAnchorLeft = 0, FAnchorTop = 0;
    int FAnchorRight = 0, FAnchorBottom = 0, FAnchorWidth = 0, FAnchorHeight = 0;
    bool FAnchorRulesSet = false;
    bool FAdoptingFont = false;
    bool FClicked = false; // a left press that may still become a click
};
