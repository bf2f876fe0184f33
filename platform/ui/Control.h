#pragma once
// TControl: a visual element with a parent, bounds, alignment and anchors, and the mouse, click
// and paint protocol. Overridable handlers (MouseDown, MouseUp, MouseMove, Click, DblClick) fire
// the matching user events in their base versions, so an override that calls the inherited
// handler first keeps those events working.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../core/Component.h"
#include "../graphics/Color.h"
#include "../graphics/Font.h"
#include "../graphics/Rect.h"
#include "Keys.h"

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
constexpr TCursor crDefault = 0, crArrow = -2, crSizeNESW = -6, crSizeNS = -7, crSizeNWSE = -8,
                  crSizeWE = -9, crDrag = -12, crHandPoint = -21, crSizeAll = -22;
enum THelpType { htKeyword, htContext };
enum TDragKind { dkDrag, dkDock };
enum TDragMode { dmManual, dmAutomatic };
enum TDragState { dsDragEnter, dsDragLeave, dsDragMove };

using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
// A key pressed or released: Key is its virtual-key code (VK_...); a handler that sets it to 0
// has taken the key. A character typed: a handler that sets Key to 0 has taken it.
using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, wchar_t& Key)>;
// The wheel turned by WheelDelta (WHEEL_DELTA for each notch, positive away from the user) with
// the pointer at MousePos on the screen; a handler that sets Handled has taken it.
using TMouseWheelEvent = std::function<void(TObject* Sender, TShiftState Shift, int WheelDelta,
                                            TPoint MousePos, bool& Handled)>;
// The events of context menus, dragging and docking. This class layer has none of the three: a
// host may bind and store handlers for them, and nothing here calls them.
using TContextPopupEvent = std::function<void(TObject* Sender, TPoint MousePos, bool& Handled)>;
using TDragDropEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y)>;
using TDragOverEvent = std::function<void(TObject* Sender, TObject* Source, int X, int Y,
                                          TDragState State, bool& Accept)>;
using TEndDragEvent = std::function<void(TObject* Sender, TObject* Target, int X, int Y)>;
using TStartDragEvent = std::function<void(TObject* Sender, TObject*& DragObject)>;

// Limits of a control's size; 0 is no limit.
class TSizeConstraints : public TPersistent {
    KORVEL_CLASS_INFO
public:
    void Assign(TPersistent* Source) override;
    int MinWidth() const { return FMinWidth; }
    int MinHeight() const { return FMinHeight; }
    int MaxWidth() const { return FMaxWidth; }
    int MaxHeight() const { return FMaxHeight; }
    void SetMinWidth(int Value);
    void SetMinHeight(int Value);
    void SetMaxWidth(int Value);
    void SetMaxHeight(int Value);
    // Brings a size within the limits, the maximum applied first.
    void Apply(int& Width, int& Height) const;
    std::function<void()> OnChange;

private:
    int FMinWidth = 0, FMinHeight = 0, FMaxWidth = 0, FMaxHeight = 0;
};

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
    // Limits of the size: a control keeps to them whenever its bounds are set; a form also hands
    // them to its window.
    TSizeConstraints* Constraints() const { return FConstraints.get(); }

    // The control's text: a form's title, a button's caption. Classes that show it publish
    // Caption.
    std::string GetText() const { return FText; }

    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor Value);

    // Hints and help. Writing ShowHint makes it the control's own; ParentShowHint takes the
    // parent's. HelpKeyword and HelpContext each make their own kind the HelpType.
    const std::string& Hint() const { return FHint; }
    void SetHint(const std::string& Value) { FHint = Value; }
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool Value);
    bool ParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool Value);
    THelpType HelpType() const { return FHelpType; }
    void SetHelpType(THelpType Value) { FHelpType = Value; }
    const std::string& HelpKeyword() const { return FHelpKeyword; }
    void SetHelpKeyword(const std::string& Value);
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int Value);

    // Dragging and docking, as stored; this class layer starts no drag.
    TCursor DragCursor() const { return FDragCursor; }
    void SetDragCursor(TCursor Value) { FDragCursor = Value; }
    TDragKind DragKind() const { return FDragKind; }
    void SetDragKind(TDragKind Value) { FDragKind = Value; }
    TDragMode DragMode() const { return FDragMode; }
    void SetDragMode(TDragMode Value) { FDragMode = Value; }

    // The component that serves as the control's context menu, held by free notification: when
    // it is destroyed the control has none.
    TComponent* PopupMenu() const { return FPopupMenu; }
    void SetPopupMenu(TComponent* Value);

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
    TContextPopupEvent OnContextPopup;
    TDragDropEvent OnDragDrop;
    TDragOverEvent OnDragOver;
    TEndDragEvent OnEndDock, OnEndDrag;
    TStartDragEvent OnStartDock, OnStartDrag;

    // The form's dispatch calls these; they are the overridable handlers.
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    virtual void Click();
    virtual void DblClick();
    // Pointer entered or left the control.
    virtual void MouseEnter() {}
    virtual void MouseLeave() {}
    // The window of the control's form changed its state (normal, maximized, minimized); the
    // form's WindowState is the new one.
    virtual void FormWindowStateChanged() {}
    // The press the control held the pointer for ended without its release (the window lost the
    // pointer): no click and no mouse-up event come of it.
    virtual void CaptureLost() {}

    // Paints the control onto its form's pixels; its parent calls it for each visible child in
    // z-order during a paint cycle, with the part of the form (in form coordinates) that the
    // cycle repaints there, inside the parent's own part. Windowless controls draw through their
    // Canvas; windowed ones fill their colour and paint their children.
    virtual void PaintControl(const TRect& Clip) { (void)Clip; }
    // The parts of the control (client coordinates) whose every pixel its paint draws, whatever
    // lay there: its parent fills only the rest of a paint cycle's area with its colour. None
    // by default.
    virtual void PaintCovers(std::vector<TRect>& Areas) { (void)Areas; }
    // The parts of the control (client coordinates) outside which no pixel its paint draws is
    // Pixel (XRGB, compared in 24 bits): a window that cuts out a key colour looks for it only
    // there. All of the control by default.
    virtual void PaintMayHold(uint32_t Pixel, std::vector<TRect>& Areas) {
        (void)Pixel;
        Areas.push_back(ClientRect());
    }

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
    // Ends a left press at its release: whether it makes a click (the press began on this
    // control, the release lies inside it). The press is spent either way.
    bool TakeClick(TMouseButton Button, int X, int Y);
    const std::string& Caption() const { return FText; }
    void SetCaption(const std::string& Value);
    void Notification(TComponent* AComponent, TOperation Operation) override;
    virtual void BoundsChanged() {}
    virtual void FontChanged();
    virtual void ColorChanged();
    virtual void TextChanged();

private:
    friend class TWinControl;
    friend class TCustomForm;
    void AdoptParentFont();
    void AdoptParentColor();
    void AdoptParentShowHint();
    void ShowHintChanged(bool Value);
    bool LaidOutByParent() const;
    TWinControl* FParent = nullptr;
    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    TAlign FAlign = alNone;
    TAnchors FAnchors = akLeft | akTop;
    bool FVisible = true, FEnabled = true;
    TColor FColor = clBtnFace;
    bool FParentColor = false, FParentFont = true;
    std::unique_ptr<TFont> FFont;
    std::unique_ptr<TSizeConstraints> FConstraints;
    std::string FText;
    TCursor FCursor = crDefault;
    std::string FHint;
    bool FShowHint = false, FParentShowHint = true;
    THelpType FHelpType = htContext;
    std::string FHelpKeyword;
    int FHelpContext = 0;
    TCursor FDragCursor = crDrag;
    TDragKind FDragKind = dkDrag;
    TDragMode FDragMode = dmManual;
    TComponent* FPopupMenu = nullptr; // not owned
    // Anchor rules: the place, the distances to the parent's right and bottom edges, and the
    // parent's client size at the time.
    int FAnchorLeft = 0, FAnchorTop = 0;
    int FAnchorRight = 0, FAnchorBottom = 0, FAnchorWidth = 0, FAnchorHeight = 0;
    bool FAnchorRulesSet = false;
    bool FAdoptingFont = false;
    bool FClicked = false;      // a left press that may still become a click
    bool* FDestroyed = nullptr; // set when the control is freed inside its click handler
};
