#pragma once
// TCustomForm and TForm: top-level windows. A form's pixels are its window's backing store
// (TBackingStore); the form runs the paint cycle, its controls paint into the store, and after
// each batch of events the window shows the rectangles that changed. A form with TransparentColor
// set leaves its pixels of exactly the key colour unshown (a shaped window).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "../window/SizeLimits.h"
#include "BackingStore.h"
#include "WinControl.h"

class INativeWindow;
class TIcon;
enum class TWindowEdge;
enum class TSystemCursor;

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };
enum TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
enum TCloseAction { caNone, caHide, caFree, caMinimize };
// How a modal form ended; mrNone while it runs.
using TModalResult = int;
constexpr TModalResult mrNone = 0, mrOk = 1, mrCancel = 2;

// The control cursor that shows a window system's cursor shape.
TCursor CursorOf(TSystemCursor Shape);

class TCustomForm : public TWinControl {
    KORVEL_CLASS_INFO
public:
    explicit TCustomForm(TComponent* AOwner);
    ~TCustomForm() override;

    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle Value);
    // The state of the window, which alone keeps it; before the first show, the state the
    // window will be shown in.
    TWindowState WindowState() const;
    void SetWindowState(TWindowState Value);
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition Value);
    // Whether the lengths the form's description stores are at scale 1, as a form is designed:
    // read at a display scale S above 1, its bounds, client size, constraints, its controls'
    // bounds and its fonts' heights are multiplied by S (DisplayScale), once, as the reading
    // ends. False: the description is in device pixels and is taken as it is.
    bool Scaled() const { return FScaled; }
    void SetScaled(bool Value) { FScaled = Value; }
    // The window's title.
    using TControl::Caption;
    using TControl::SetCaption;

    int ClientWidth() const { return Width(); }
    int ClientHeight() const { return Height(); }
    void SetClientWidth(int Value);
    void SetClientHeight(int Value);

    // The form's icon. The window shows, in the taskbar and the window switcher, the first of
    // these that holds an image: the form's icon, the program's (SetProgramIcon), the icon its
    // painted chrome draws (SetChromeIcon); each is followed when it changes.
    TIcon* Icon() const { return FIcon.get(); }
    void SetIcon(TIcon* Value);
    // The icon a component draws in the form's title bar, or null. Its owner keeps it while it is
    // set, and calls WindowIconChanged when it changes.
    void SetChromeIcon(const TIcon* Value);
    const TIcon* ChromeIcon() const { return FChromeIcon; }
    // The least size its painted chrome needs (a component that paints the form's title bar and
    // edges sets it; 0 by 0, the default, is none): the form is no smaller, unless the screen is,
    // or its Constraints say otherwise, which win. The window system is told it with them.
    void SetChromeMinSize(int Width, int Height);
    TPoint ChromeMinSize() const { return FChromeMinSize; }
    // The program's icon (the application's), which a form without one of its own shows, or null;
    // its owner keeps it while it is set, and sets it again when it changes.
    static void SetProgramIcon(const TIcon* Value);
    static const TIcon* ProgramIcon();
    // The icon the window shows: the first of the three above that holds an image; null for none.
    const TIcon* WindowIcon() const;
    // One of those icons changed: the window is given the one it shows now.
    void WindowIconChanged();

    bool TransparentColor() const { return FTransparentColor; }
    void SetTransparentColor(bool Value);
    TColor TransparentColorValue() const { return FTransparentColorValue; }
    void SetTransparentColorValue(TColor Value);

    void Show();
    void Hide();
    // OnCloseQuery may refuse, then OnClose decides; closing the main form ends the application,
    // closing a modal form ends it with mrCancel.
    void Close();
    bool Showing() const { return FShowing; }
    // Set while the form runs modally (TApplication::ShowModal): a value other than mrNone ends
    // it.
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult Value) { FModalResult = Value; }

    // The native window behind the form (null until it is shown).
    INativeWindow* Handle() const { return FWindow.get(); }
    // The back buffer (client size, premultiplied ARGB), allocated when it is first asked for,
    // and a canvas on the whole of it. A form being read from its description has none (an empty
    // view) and draws nothing: it is painted whole once it is loaded.
    TMutablePixelView Buffer();
    TCanvas* Canvas();

    // Paint cycle: fills the invalid region with Color, paints every visible control that meets
    // it in z-order, and shows the result.
    void InvalidateRect(const TRect& R);
    void Invalidate() override;
    void Repaint() override;
    void Update(); // runs a due paint cycle now
    // Drawn outside a paint cycle: after the event the window shows what changed there.
    void MarkDrawn(const TRect& R);
    // The window lost what it showed there: after the event it shows all of it again.
    void MarkExposed(const TRect& R);
    void FlushPresent(); // shows what was painted, exposed or changed since the last present
    // While one lives, a paint cycle that a handler runs (Repaint, Update) leaves the present to
    // whoever holds it: the application shows each form once, after a whole batch of events.
    using THeldPresents = TBackingStore::THeldPresents;

    // Hands a window move to the window system: the pointer grab ends, and the window follows the
    // pointer until the button is released.
    void BeginWindowMove();
    // Hands a resize from Edge to the window system in the same way: the edge follows the
    // pointer, within the constraints, until the button is released.
    void BeginWindowResize(TWindowEdge Edge);

    // Events from the window system, already in client coordinates.
    void DispatchMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y, bool Double);
    void DispatchMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    void DispatchMouseMove(TShiftState Shift, int X, int Y);
    void DispatchMouseLeave();
    // The press that a control holds the pointer for has ended without a release (the window
    // lost the pointer): the control hears of it, and no click or mouse-up follows.
    void DispatchCaptureLost();
    // A key pressed: OnKeyDown with its virtual key (none for a key without one), then, unless a
    // handler took the key, OnKeyPress for each character of Text (UTF-8). A key released.
    void DispatchKeyDown(WORD Key, const std::string& Text, TShiftState Shift);
    void DispatchKeyUp(WORD Key, TShiftState Shift);
    // The wheel turned Notches notches (positive away from the user) with the pointer at (X, Y).
    void DispatchMouseWheel(TShiftState Shift, int Notches, int X, int Y);
    void WindowResized(int ClientW, int ClientH);
    void WindowMoved(int X, int Y);
    // The window's state changed: every control on the form is told, parents before children.
    void WindowStateChanged();

    TNotifyEvent OnShow, OnCreate, OnDestroy, OnResize, OnPaint;
    // Close asks OnCloseQuery first: a handler that clears CanClose keeps the form as it is, and
    // OnClose does not run.
    std::function<void(TObject* Sender, bool& CanClose)> OnCloseQuery;
    std::function<void(TObject* Sender, TCloseAction& Action)> OnClose;
    // Keys and turns of the wheel go to the form whose window reports them.
    TKeyEvent OnKeyDown, OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TMouseWheelEvent OnMouseWheel;

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

    // Runs once the most derived constructor has finished: TForm reads its stored description
    // here, then OnCreate fires. TApplication::CreateForm calls it; Show calls it for a form that
    // was constructed directly and has not had it yet.
    virtual void AfterConstruction();

    // Drops the control (and any of its children) from the capture and hover pointers; with
    // Leave, a hovered control is told that the pointer left it.
    void ForgetControl(TControl* AControl, bool Leave = false);
    // The control under P (client coordinates), children of children included; null for the
    // form's own surface.
    TControl* ControlAt(TPoint P) const;

    // Every form that exists, oldest first, and the one behind a native window.
    static std::vector<TCustomForm*> Forms();
    static TCustomForm* FindForm(uint32_t WindowId);

    void Loaded() override;

protected:
    void BoundsChanged() override;
    void TextChanged() override;
    // Fires OnShow.
    virtual void DoShow();
    // Fire OnKeyDown, OnKeyUp and OnKeyPress; an override that calls the inherited handler keeps
    // them working.
    virtual void KeyDown(WORD& Key, TShiftState Shift);
    virtual void KeyUp(WORD& Key, TShiftState Shift);
    virtual void KeyPress(wchar_t& Key);
    // Fires OnMouseWheel (MousePos on the screen): whether a handler took the turn.
    virtual bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos);

private:
    // Sends bounds that wait for the end of a mouse handler to the window.
    void SendBounds();
    // A move or resize of the window begins: the pressed control lets go of the pointer, and
    // the window has the form's bounds. False when there is no window.
    bool BeginWindowDrag();
    class THeldBounds; // holds them back for the length of a mouse handler
    void CreateNativeWindow();
    void UpdateShape();
    // Tells the pixels where a paint cycle over Clip, which filled Filled with the form's colour,
    // may have left the key colour.
    void TellKeyAreas(const TRect& Clip, const std::vector<TRect>& Filled);
    void ConstraintsChanged();
    // Multiplies the lengths read from the description by Scale (see Scaled).
    void ScaleReadLengths(int Scale);
    void SendSizeLimits();
    TRect Constrained(TRect R) const;
    void UpdateHover(int X, int Y);
    // The window moved or changed its size under a pointer that stayed where it was: the
    // control under it may be another one now.
    void PointerStill();
    void UpdateCursor();

    friend class TApplication;
    // Set while the form is an application's main form: closing it ends the program.
    std::function<void()> FEndsProgram;
    TFormBorderStyle FBorderStyle = bsSizeable;
    TPosition FPosition = poDesigned;
    bool FScaled = true;
    bool FTransparentColor = false;
    TColor FTransparentColorValue = clBlack;
    bool FShowing = false;
    bool FModal = false; // run by TApplication::ShowModal
    TModalResult FModalResult = mrNone;
    std::unique_ptr<INativeWindow> FWindow;
    TBackingStore FPixels;
    TRect FInvalid;
    TControl* FCaptureControl = nullptr;
    TControl* FHoverControl = nullptr;

    bool FApplyingWindow = false;   // following the native window: nothing goes back to it
    bool FTakingDesignSize = false; // in Loaded, before the form keeps to the screen
    // In a mouse handler, bounds reach the window once, when it returns or before the window
    // is asked anything else: a change of width and height is one request.
    bool FHoldingBounds = false;
    bool FBoundsPending = false;
    bool FConstructed = false;
    bool FShownBefore = false;
    // The state the form shows in, until it has been shown: from then on its window keeps it.
    TWindowState FShowState = wsNormal;
    std::optional<TSizeLimits> FSentLimits;
    std::unique_ptr<TIcon> FIcon;
    const TIcon* FChromeIcon = nullptr;
    TPoint FChromeMinSize{0, 0};
    int FResizedWidth = -1, FResizedHeight = -1;
};

// TForm: a form whose contents may come from a stored description. A derived form class that
// has one passes it to the constructor; AfterConstruction reads it (form values first, then each
// component in stream order).
class TForm : public TCustomForm {
    KORVEL_CLASS_INFO
public:
    explicit TForm(TComponent* AOwner);
    // The description is read in AfterConstruction: only then does the object have the derived
    // class whose name, fields and methods the description refers to. It is not copied: its bytes
    // must stay until then (a description compiled into the program stays for good).
    TForm(TComponent* AOwner, const char* Description, size_t Size);
    void AfterConstruction() override;

private:
    std::string_view FDescription;
    bool FHasDescription = false;
};
