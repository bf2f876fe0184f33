#pragma once
// TApplication and TScreen, and the global objects Application and Screen, which exist before
// the process entry runs.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../core/Component.h"
#include "../core/Exception.h"
#include "Form.h"
#include "../window/WindowSystem.h"

class TApplication : public TComponent {
    KORVEL_CLASS_INFO
public:
    explicit TApplication(TComponent* AOwner);
    ~TApplication() override;

    // Starts the window system that CreateWindowSystem chooses: the native one on the X display,
    // SDL's or the headless one when KORVEL_BACKEND asks for it (or SDL's where SDL_VIDEODRIVER
    // names a driver of SDL's other than X11). When the display cannot be used,
    // the program ends here with exit code ExitNoDisplay after a line on stderr saying why
    // (`demo: cannot open display ":9"`). A window system already installed is kept.
    void Initialize();
    static constexpr int ExitNoDisplay = 1;
    // Creates a form owned by the application; the first one becomes the main form.
    template <class T> void CreateForm(T** Reference) {
        T* Form = new T(this);
        *Reference = Form;
        if (FMainForm == nullptr) SetMainForm(Form);
        Form->AfterConstruction();
    }
    // Shows the main form and handles events until Terminate; then the application frees its
    // forms.
    void Run();
    void Terminate();
    bool Terminated() const { return FTerminated; }
    // Minimizes every window of the program, whoever owns its form.
    void Minimize();
    // Handles all queued events, batch by batch, and returns.
    void ProcessMessages();
    // Waits for an event and handles it with the rest of its batch, then paints; false when the
    // application has terminated.
    bool HandleMessage();
    // Shows the message in a message box over the main form: the window system's own, or, where
    // it has none, a box the application draws and runs modally (TMessageForm); on stderr where
    // no window can be shown.
    void ShowException(const Exception* E);
    // Shows the form and handles events until its ModalResult is set (or the application
    // terminates); meanwhile the other forms get no input but still repaint. The form is
    // hidden again, and its ModalResult returned. The form lives until ShowModal returns.
    TModalResult ShowModal(TCustomForm* Form);

    TCustomForm* MainForm() const { return FMainForm; }
    const std::string& Title() const { return FTitle; }
    void SetTitle(const std::string& Value) { FTitle = Value; }
    // The program's icon: every form without an icon of its own shows it in the taskbar.
    TIcon* Icon() const { return FIcon.get(); }
    void SetIcon(TIcon* Value);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    void Dispatch(const TWindowEvent& Event);
    // Dispatches First and the queued events that join its batch (see JoinsBatch).
    void DispatchBatch(const TWindowEvent& First);
    // The event that ends a batch starts the next one: it waits here.
    bool TakeNext(TWindowEvent& Event);
    void PaintDue();
    // Makes the form (or none) the main form: closing it ends the program.
    void SetMainForm(TCustomForm* Form);
    TCustomForm* FMainForm = nullptr;
    std::optional<TWindowEvent> FNext; // taken from the queue, not yet dispatched
    unsigned FButtons = 0;             // mouse buttons held, as TWindowEvent::Buttons
    TCustomForm* FModalForm = nullptr; // the one form that takes input, while ShowModal runs
    bool FShowingBox = false;          // a drawn message box is up
    bool FTerminated = false;
    std::string FTitle = "Korvel";
    std::unique_ptr<TIcon> FIcon;
};

// One monitor of the screen, as TScreen lists it: the primary one is number 0.
class TMonitor {
public:
    TMonitor(int Num, const TMonitorInfo& Info) : FNum(Num), FInfo(Info) {}
    int MonitorNum() const { return FNum; }
    bool Primary() const { return FInfo.Primary; }
    TRect BoundsRect() const { return FInfo.Bounds; }
    // The part of the monitor that docks and panels leave free.
    TRect WorkareaRect() const { return FInfo.WorkArea; }
    int Left() const { return FInfo.Bounds.Left; }
    int Top() const { return FInfo.Bounds.Top; }
    int Width() const { return FInfo.Bounds.Width(); }
    int Height() const { return FInfo.Bounds.Height(); }

private:
    int FNum;
    TMonitorInfo FInfo;
};

class TScreen : public TComponent {
    KORVEL_CLASS_INFO
public:
    explicit TScreen(TComponent* AOwner);
    // The primary monitor's size.
    int Width() const;
    int Height() const;
    int MonitorCount() const;
    // EListError for an index out of range.
    TMonitor Monitors(int Index) const;
    // The monitor that holds most of R; the primary one where none holds any of it.
    TMonitor MonitorFromRect(const TRect& R) const;
    // The part of the primary screen that docks and panels leave free.
    TRect WorkAreaRect() const;
    int WorkAreaWidth() const { return WorkAreaRect().Width(); }
    int WorkAreaHeight() const { return WorkAreaRect().Height(); }
    TRect DesktopRect() const;
    // 96 times the program's display scale.
    int PixelsPerInch() const;
};

extern TApplication* Application;
extern TScreen* Screen;

// The height of a caption-bar button, as the window system reports it.
int CaptionButtonHeight();
