#include "ui/Application.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <utility>

#include "core/PropInfo.h"
#include "core/SysUtils.h"
#include "ui/Scale.h"
#include "graphics/Font.h"
#include "graphics/Icon.h"
#include "ui/Keys.h"
#include "ui/MessageBox.h"
#include "window/WindowSystem.h"

TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {
// The global objects exist before the process entry runs and go when the process ends.
struct TGlobalObjects {
    TGlobalObjects() {
        // Statics that the forms need while they are freed are made first, so that they are
        // destroyed after these objects.
        TCustomForm::Forms();
        WindowSystemInstalled();
        Application = new TApplication(nullptr);
        Screen = new TScreen(nullptr);
    }
    ~TGlobalObjects() {
        delete Screen;
        Screen = nullptr;
        delete Application;
        Application = nullptr;
    }
    TGlobalObjects(const TGlobalObjects&) = delete;
    TGlobalObjects& operator=(const TGlobalObjects&) = delete;
} GlobalObjects;

// Runs Step and shows what it raises: a library error with its message, another standard
// exception with its own text. The event loop goes on either way.
template <class F> void ShowingErrors(TApplication& App, F&& Step) {
    try {
        Step();
    } catch (const Exception& Ex) {
        App.ShowException(&Ex);
    } catch (const std::exception& Ex) {
        const Exception Wrapped(Ex.what());
        App.ShowException(&Wrapped);
    }
}

// The loop sleeps until the window system has an event: an idle program costs nothing. Whatever
// must end the wait posts an event (Terminate posts a quit).
constexpr int WaitForever = -1;

// Events are handled in batches, and the forms are painted once after each batch. What the
// window system reports about the window itself joins the batch of the event before it: a
// live-resize step (the pointer move, the size and place the window took, and the expose that
// comes with a new size) is shown once. The pointer, a close request and the end of the program
// each start a batch, so that a mouse handler finds the form painted after the one before it.
bool JoinsBatch(TWindowEventKind Kind) {
    switch (Kind) {
    case TWindowEventKind::Resized:
    case TWindowEventKind::Moved:
    case TWindowEventKind::Exposed:
    case TWindowEventKind::Maximized:
    case TWindowEventKind::Minimized:
    case TWindowEventKind::Restored:
    case TWindowEventKind::CaptureLost:
        return true;
    case TWindowEventKind::MouseDown:
    case TWindowEventKind::MouseUp:
    case TWindowEventKind::MouseMove:
    case TWindowEventKind::MouseLeave:
    case TWindowEventKind::KeyDown:
    case TWindowEventKind::KeyUp:
    case TWindowEventKind::MouseWheel:
    case TWindowEventKind::CloseRequest:
    case TWindowEventKind::Quit:
        return false;
    }
    return false;
}

// What the user does to a window, which a modal form keeps from every other window: every event
// that starts a batch but the end of the program.
bool IsInput(TWindowEventKind Kind) { return !JoinsBatch(Kind) && Kind != TWindowEventKind::Quit; }

TShiftState ShiftOf(unsigned Buttons, unsigned Modifiers) {
    TShiftState S = 0;
    if (Modifiers & wmShift) S |= ssShift;
    if (Modifiers & wmAlt) S |= ssAlt;
    if (Modifiers & wmCtrl) S |= ssCtrl;
    if (Buttons & ButtonBit(wbLeft)) S |= ssLeft;
    if (Buttons & ButtonBit(wbRight)) S |= ssRight;
    if (Buttons & ButtonBit(wbMiddle)) S |= ssMiddle;
    return S;
}
} // namespace

const TClassInfo& TApplication::StaticClassInfo() {
    static const TClassInfo Info{"TApplication", &TComponent::StaticClassInfo()};
    return Info;
}

TApplication::TApplication(TComponent* AOwner)
    : TComponent(AOwner), FIcon(std::make_unique<TIcon>()) {
    // The application whose icon was set last gives the program's icon.
    FIcon->OnChange = [this] { TCustomForm::SetProgramIcon(FIcon.get()); };
}

TApplication::~TApplication() {
    SetMainForm(nullptr);
    if (TCustomForm::ProgramIcon() == FIcon.get()) TCustomForm::SetProgramIcon(nullptr);
}

void TApplication::SetIcon(TIcon* Value) { FIcon->Assign(Value); }

void TApplication::SetMainForm(TCustomForm* Form) {
    if (FMainForm != nullptr) FMainForm->FEndsProgram = nullptr;
    FMainForm = Form;
    if (Form != nullptr) Form->FEndsProgram = [this] { Terminate(); };
}

void TApplication::Initialize() {
    if (WindowSystemInstalled()) return;
    std::string Error;
    std::unique_ptr<IWindowSystem> System = CreateWindowSystem(Error);
    if (!System) {
        // A desktop program without its display can do nothing a person would see: it says why
        // and ends, as X programs do.
        std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, Error.c_str());
        std::exit(ExitNoDisplay);
    }
    SetWindowSystem(std::move(System));
    // The fonts get ready on a thread of their own while the forms are read. Started sooner,
    // beside the window system's start, it slowed that start by more than it saved.
    PrepareFonts();
}

void TApplication::Notification(TComponent* AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FMainForm) FMainForm = nullptr;
}

void TApplication::Run() {
    if (FMainForm != nullptr) {
        FMainForm->Show();
        while (!FTerminated) HandleMessage();
    }
    SetMainForm(nullptr);
    while (ComponentCount() > 0) delete Components(ComponentCount() - 1);
}

void TApplication::Terminate() {
    FTerminated = true;
    WindowSystem().PostQuit();
}

bool TApplication::HandleMessage() {
    PaintDue();
    TWindowEvent Event;
    if (TakeNext(Event) || WindowSystem().WaitEvent(Event, WaitForever)) DispatchBatch(Event);
    PaintDue();
    return !FTerminated;
}

void TApplication::ProcessMessages() {
    TWindowEvent Event;
    while (TakeNext(Event) || WindowSystem().PollEvent(Event)) {
        DispatchBatch(Event);
        PaintDue();
    }
    PaintDue();
}

bool TApplication::TakeNext(TWindowEvent& Event) {
    if (!FNext) return false;
    Event = *FNext;
    FNext.reset();
    return true;
}

void TApplication::DispatchBatch(const TWindowEvent& First) {
    // A handler's paint cycle is shown with the rest of the batch, by PaintDue.
    const TCustomForm::THeldPresents Held;
    Dispatch(First);
    TWindowEvent Event;
    while (WindowSystem().PollEvent(Event)) {
        if (!JoinsBatch(Event.Kind)) {
            FNext = Event;
            return;
        }
        Dispatch(Event);
    }
}

void TApplication::Dispatch(const TWindowEvent& E) {
    ShowingErrors(*this, [&] {
        if (E.Kind == TWindowEventKind::Quit) {
            FTerminated = true; // posting another quit would only wake the loop again
            return;
        }
        // The buttons held are the pointer's, whichever window hears of them.
        if (E.Kind == TWindowEventKind::MouseDown) FButtons |= ButtonBit(E.Button);
        if (E.Kind == TWindowEventKind::MouseUp) FButtons &= ~ButtonBit(E.Button);
        if (E.Kind == TWindowEventKind::MouseMove) FButtons = E.Buttons;
        TCustomForm* Form = TCustomForm::FindForm(E.WindowId);
        if (Form == nullptr) return;
        if (FModalForm != nullptr && Form != FModalForm && IsInput(E.Kind)) return;
        const auto Button = static_cast<TMouseButton>(E.Button);
        const TShiftState Shift = ShiftOf(FButtons, E.Modifiers);
        switch (E.Kind) {
        case TWindowEventKind::MouseDown:
            Form->DispatchMouseDown(Button, Shift, E.X, E.Y, E.Clicks >= 2 && E.Clicks % 2 == 0);
            break;
        case TWindowEventKind::MouseUp:
            Form->DispatchMouseUp(Button, Shift, E.X, E.Y);
            break;
        case TWindowEventKind::MouseMove:
            Form->DispatchMouseMove(Shift, E.X, E.Y);
            break;
        case TWindowEventKind::KeyDown:
            Form->DispatchKeyDown(KeysymToVirtualKey(E.Key), E.Text, Shift);
            break;
        case TWindowEventKind::KeyUp:
            Form->DispatchKeyUp(KeysymToVirtualKey(E.Key), Shift);
            break;
        case TWindowEventKind::MouseWheel:
            Form->DispatchMouseWheel(Shift, E.WheelDelta, E.X, E.Y);
            break;
        case TWindowEventKind::MouseLeave:
            Form->DispatchMouseLeave();
            break;
        case TWindowEventKind::CaptureLost:
            Form->DispatchCaptureLost();
            break;
        case TWindowEventKind::Resized:
            Form->WindowResized(E.Width, E.Height);
            break;
        case TWindowEventKind::Moved:
            Form->WindowMoved(E.X, E.Y);
            break;
        case TWindowEventKind::Exposed:
            Form->MarkExposed(E.Width > 0 && E.Height > 0 ? Bounds(E.X, E.Y, E.Width, E.Height)
                                                          : Form->ClientRect());
            break;
        case TWindowEventKind::CloseRequest:
            Form->Close();
            break;
        case TWindowEventKind::Maximized:
        case TWindowEventKind::Minimized:
        case TWindowEventKind::Restored:
            // The window keeps its state, and the form reads it there: the new bounds that
            // come with a change are what the form follows, and its controls are told.
            Form->WindowStateChanged();
            break;
        case TWindowEventKind::Quit:
            break;
        }
    });
}

void TApplication::PaintDue() {
    const std::vector<TCustomForm*> Forms = TCustomForm::Forms();
    for (TCustomForm* Form : Forms) {
        // A handler run by an earlier form's painting may have freed this one.
        const std::vector<TCustomForm*> Live = TCustomForm::Forms();
        if (std::find(Live.begin(), Live.end(), Form) == Live.end() || !Form->Showing()) continue;
        ShowingErrors(*this, [Form] {
            Form->Update();
            Form->FlushPresent();
        });
    }
}

void TApplication::Minimize() {
    // Every window of the program, whoever owns its form.
    for (TCustomForm* Form : TCustomForm::Forms())
        if (Form->Handle() != nullptr) Form->Handle()->Minimize();
}

TModalResult TApplication::ShowModal(TCustomForm* Form) {
    // The form and the application are as before when the loop ends, or a handler raises.
    class TModalScope {
    public:
        TModalScope(TApplication& App, TCustomForm& Form)
            : FApp(App), FForm(Form), FOuter(std::exchange(App.FModalForm, &Form)),
              FWasModal(std::exchange(Form.FModal, true)) {}
        ~TModalScope() {
            FForm.FModal = FWasModal;
            FApp.FModalForm = FOuter;
        }
        TModalScope(const TModalScope&) = delete;
        TModalScope& operator=(const TModalScope&) = delete;

    private:
        TApplication& FApp;
        TCustomForm& FForm;
        TCustomForm* FOuter;
        bool FWasModal;
    };
    {
        const TModalScope Modal(*this, *Form);
        Form->SetModalResult(mrNone);
        Form->Show();
        while (Form->ModalResult() == mrNone && !FTerminated) HandleMessage();
    }
    Form->Hide();
    return Form->ModalResult();
}

void TApplication::ShowException(const Exception* E) {
    const std::string Text = E != nullptr ? E->Message() : std::string();
    INativeWindow* Parent = FMainForm != nullptr ? FMainForm->Handle() : nullptr;
    if (WindowSystem().ShowMessage(FTitle, Text, Parent)) return;
    // The window system has no box of its own: the application draws one. An error while it
    // is up (its own, or a repaint's that would come again with every paint) goes to stderr.
    if (!FShowingBox) {
        const TFlagGuard Showing(FShowingBox);
        try {
            const std::unique_ptr<TMessageForm> Box = std::make_unique<TMessageForm>(
                FTitle, Text, FMainForm != nullptr && FMainForm->Showing() ? FMainForm : nullptr);
            ShowModal(Box.get());
            return;
        } catch (const std::exception&) {
            // No window could be shown: what is left is stderr.
        }
    }
    std::fprintf(stderr, "%s: %s\n", FTitle.c_str(), Text.c_str());
}

// TScreen

const TClassInfo& TScreen::StaticClassInfo() {
    static const TClassInfo Info{"TScreen", &TComponent::StaticClassInfo()};
    return Info;
}

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}

int TScreen::Width() const { return WindowSystem().ScreenRect().Width(); }
int TScreen::Height() const { return WindowSystem().ScreenRect().Height(); }
TRect TScreen::WorkAreaRect() const { return WindowSystem().WorkArea(); }
TRect TScreen::DesktopRect() const { return WindowSystem().ScreenRect(); }
int TScreen::PixelsPerInch() const { return 96 * DisplayScale(); }

int TScreen::MonitorCount() const { return static_cast<int>(WindowSystem().Monitors().size()); }

TMonitor TScreen::Monitors(int Index) const {
    const std::vector<TMonitorInfo> List = WindowSystem().Monitors();
    if (Index < 0 || static_cast<size_t>(Index) >= List.size())
        throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
    return {Index, List[static_cast<size_t>(Index)]};
}

TMonitor TScreen::MonitorFromRect(const TRect& R) const {
    const std::vector<TMonitorInfo> List = WindowSystem().Monitors();
    const int I = MonitorFor(List, R);
    if (I < 0) return {0, {DesktopRect(), WorkAreaRect(), true}};
    return {I, List[static_cast<size_t>(I)]};
}

int CaptionButtonHeight() { return WindowSystem().CaptionButtonHeight(); }
