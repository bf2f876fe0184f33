// Drives the demo's form as a hand would, through the library's real code paths: the window
// system the program runs on (KORVEL_BACKEND picks it, as for the demo), pointer events handed to
// the application as that window system hands them, the application's event handling, the
// component's mouse handlers. Started by side_by_side with the present counter loaded.
//
//   korvel_drive resize <width> <height> <shaped|plain> <warm-up steps> <timed steps>
//     The window is placed at the screen's origin with the given size, the resize grip is pressed
//     and the pointer moves it step by step (the sizes of ResizeStepSize). One step: the pointer
//     move, until the window has reported its new size and a frame of that size has been shown,
//     and then whatever events the step left queued. Prints one line per timed step:
//     "<nanoseconds> <presents> <mask uploads> <presented pixels / the window's pixels>".
//     With KORVEL_BENCH_SERVER_PID naming the X server's process, the CPU time the timed steps
//     cost the program and the server goes into the driver's counters.
//   korvel_drive hover <moves>
//     The pointer sweeps along the title bar, through the caption buttons, back and forth, four
//     pixels per move. Prints "<moves> <presents> <presented pixels> <changed pixels>
//     <moves that changed nothing> <their presented pixels> <button width> <button height>".
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <optional>
#include <string>
#include <thread>

#include "Unit1.h"
#include "core/SysUtils.h"
#include "graphics/Font.h"
#include "side_by_side/BenchShared.h"
#include "ui/Application.h"
#include "window/WindowSystem.h"

namespace {

constexpr int64_t StepTimeoutNs = 10'000'000'000;
constexpr int HoverStep = 4;

TBenchCounters* Counters = nullptr;

// The newest size the window reported.
struct TSizeReport {
    int Width = -1, Height = -1;
} Reported;

// The window system the program runs on, with the drive's hand in front of it: the pointer
// events the drive makes are taken first, and the sizes the windows report are noted as the
// application takes them.
class TDriveWindowSystem final : public IWindowSystem {
public:
    explicit TDriveWindowSystem(std::unique_ptr<IWindowSystem> Real) : Real(std::move(Real)) {}

    void Push(const TWindowEvent& E) { Queue.push_back(E); }
    // Waits up to TimeoutMs for an event of the window system and leaves it to be taken.
    void Wait(int TimeoutMs) {
        TWindowEvent E;
        if (Real->WaitEvent(E, TimeoutMs)) {
            Note(E);
            Queue.push_back(E);
        }
    }

    std::unique_ptr<INativeWindow> CreateWindow(const std::string& Title, const TRect& Bounds,
                                                bool Borderless) override {
        return Real->CreateWindow(Title, Bounds, Borderless);
    }
    TRect ScreenRect() const override { return Real->ScreenRect(); }
    TRect WorkArea() const override { return Real->WorkArea(); }
    bool WaitEvent(TWindowEvent& Event, int TimeoutMs) override {
        if (Take(Event)) return true;
        if (!Real->WaitEvent(Event, TimeoutMs)) return false;
        Note(Event);
        return true;
    }
    bool PollEvent(TWindowEvent& Event) override {
        if (Take(Event)) return true;
        if (!Real->PollEvent(Event)) return false;
        Note(Event);
        return true;
    }
    void PostQuit() override { Real->PostQuit(); }
    bool ShowMessage(const std::string& Title, const std::string& Text,
                     INativeWindow* Parent) override {
        return Real->ShowMessage(Title, Text, Parent);
    }
    int CaptionButtonHeight() const override { return Real->CaptionButtonHeight(); }
    bool HasWindowManager() const override { return Real->HasWindowManager(); }

private:
    bool Take(TWindowEvent& Event) {
        if (Queue.empty()) return false;
        Event = Queue.front();
        Queue.pop_front();
        return true;
    }
    static void Note(const TWindowEvent& E) {
        if (E.Kind == TWindowEventKind::Resized) Reported = {E.Width, E.Height};
    }

    std::unique_ptr<IWindowSystem> Real;
    std::deque<TWindowEvent> Queue;
};

TDriveWindowSystem* System = nullptr;

void PushPointer(TWindowEventKind Kind, int X, int Y, bool ButtonHeld) {
    TWindowEvent E;
    E.Kind = Kind;
    E.WindowId = Form1->Handle()->Id();
    E.X = X;
    E.Y = Y;
    E.Button = wbLeft;
    E.Buttons = ButtonHeld ? ButtonBit(wbLeft) : 0;
    System->Push(E);
}

// Handles events for a while: what showing or placing the window leaves to do.
void Settle(int Ms) {
    const int64_t End = MonotonicNs() + int64_t{Ms} * 1'000'000;
    while (MonotonicNs() < End) {
        Application->ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The step is done once the window has reported the size and the form, at that size, has
// presented since the step began. A backend whose form paints straight into the pixels the X
// server shows may present before the window manager reports the size it asked for (and, on a
// shrink, need no present after it): the order of the two is not asked for.
bool ShownAt(int W, int H, uint64_t PresentsAtStart) {
    return Reported.Width == W && Reported.Height == H && Counters->Presents > PresentsAtStart &&
           Form1->ClientWidth() == W && Form1->ClientHeight() == H;
}

int Resize(int Width, int Height, bool Shaped, int WarmUp, int Steps) {
    if (!Shaped) Form1->SetTransparentColor(false);
    Form1->Show();
    Settle(300);
    Form1->SetBounds(0, 0, Width, Height);
    // A loaded machine's window manager may take a while to place the window.
    for (int Waited = 0; Waited < 5000 && Form1->Handle()->Bounds() != Bounds(0, 0, Width, Height);
         Waited += 100)
        Settle(100);
    Settle(300);
    if (const TRect Got = Form1->Handle()->Bounds(); Got != Bounds(0, 0, Width, Height)) {
        std::fprintf(stderr, "the window did not take %dx%d at the origin (it is %dx%d at %d,%d)\n",
                     Width, Height, Got.Width(), Got.Height(), Got.Left, Got.Top);
        return 1;
    }
    PushPointer(TWindowEventKind::MouseDown, Width - 2, Height - 2, true);
    Application->ProcessMessages();
    if (!TKorvel::Resizing()) {
        std::fprintf(stderr, "the press did not land in the resize grip\n");
        return 1;
    }
    const char* ServerVariable = std::getenv(ServerPidVariable);
    const pid_t Server = ServerVariable != nullptr ? std::atoi(ServerVariable) : -1;
    std::optional<double> ProgramBefore, ServerBefore;
    for (int Step = 1; Step <= WarmUp + Steps; ++Step) {
        if (Step == WarmUp + 1 && Server > 0) {
            ProgramBefore = CpuMs(getpid());
            ServerBefore = CpuMs(Server);
        }
        const TStepSize Size = ResizeStepSize(Width, Height, Step);
        const uint64_t Presents = Counters->Presents, Masks = Counters->MaskUploads,
                       Pixels = Counters->PresentedPixels;
        const int64_t Start = MonotonicNs();
        PushPointer(TWindowEventKind::MouseMove, Size.Width, Size.Height, true);
        while (!ShownAt(Size.Width, Size.Height, Presents)) {
            if (MonotonicNs() - Start > StepTimeoutNs) {
                std::fprintf(stderr, "the window did not show %dx%d\n", Size.Width, Size.Height);
                return 1;
            }
            Application->ProcessMessages();
            // The application's own wait has no time limit: wait here, a little at a time, so
            // that a window that never shows the size ends the step.
            if (!ShownAt(Size.Width, Size.Height, Presents)) System->Wait(100);
        }
        Application->ProcessMessages();
        const int64_t End = MonotonicNs();
        if (Step > WarmUp)
            std::printf("%lld %llu %llu %.4f\n", static_cast<long long>(End - Start),
                        static_cast<unsigned long long>(Counters->Presents - Presents),
                        static_cast<unsigned long long>(Counters->MaskUploads - Masks),
                        static_cast<double>(Counters->PresentedPixels - Pixels) /
                            (static_cast<double>(Size.Width) * Size.Height));
    }
    if (ProgramBefore && ServerBefore) {
        const auto ProgramAfter = CpuMs(getpid()), ServerAfter = CpuMs(Server);
        if (ProgramAfter && ServerAfter) {
            Counters->StepsProgramCpuUs = std::llround((*ProgramAfter - *ProgramBefore) * 1e3);
            Counters->StepsServerCpuUs = std::llround((*ServerAfter - *ServerBefore) * 1e3);
        }
    }
    PushPointer(TWindowEventKind::MouseUp, ResizeStepSize(Width, Height, WarmUp + Steps).Width - 2,
                ResizeStepSize(Width, Height, WarmUp + Steps).Height - 2, false);
    Application->ProcessMessages();
    return 0;
}

int Hover(int Moves) {
    Form1->Show();
    Settle(500);
    const TRect Close = Form1->Korvel1->CloseRect();
    const TBitmap* Strip = Form1->Korvel1->SkinBitmaps(spClose);
    const int Y = (Close.Top + Close.Bottom) / 2;
    const int PerPass = (Form1->ClientWidth() + HoverStep - 1) / HoverStep;
    PushPointer(TWindowEventKind::MouseMove, 0, Y, false);
    Settle(100);
    uint64_t QuietMoves = 0, QuietPixels = 0;
    const uint64_t Presents = Counters->Presents, Pixels = Counters->PresentedPixels,
                   Changed = Counters->ChangedPixels;
    for (int I = 0; I < Moves; ++I) {
        const int Along = I % PerPass * HoverStep;
        const int X = I / PerPass % 2 == 0 ? Along : Form1->ClientWidth() - 1 - Along;
        const uint64_t MovePixels = Counters->PresentedPixels,
                       MoveChanged = Counters->ChangedPixels;
        PushPointer(TWindowEventKind::MouseMove, X, Y, false);
        Application->ProcessMessages();
        if (Counters->ChangedPixels == MoveChanged) {
            ++QuietMoves;
            QuietPixels += Counters->PresentedPixels - MovePixels;
        }
    }
    std::printf("%d %llu %llu %llu %llu %llu %d %d\n", Moves,
                static_cast<unsigned long long>(Counters->Presents - Presents),
                static_cast<unsigned long long>(Counters->PresentedPixels - Pixels),
                static_cast<unsigned long long>(Counters->ChangedPixels - Changed),
                static_cast<unsigned long long>(QuietMoves),
                static_cast<unsigned long long>(QuietPixels), Strip->Width() / 3, Strip->Height());
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    SetCommandLine(argc, argv);
    Counters = MapCounters();
    const std::string Mode = argc > 1 ? argv[1] : "";
    if (Counters == nullptr ||
        !((Mode == "resize" && argc == 7) || (Mode == "hover" && argc == 3))) {
        std::fprintf(stderr, "usage (from side_by_side, with the present counter loaded):\n"
                             "  korvel_drive resize <width> <height> <shaped|plain> <warm-up> "
                             "<steps>\n  korvel_drive hover <moves>\n");
        return 2;
    }
    // The window system Application->Initialize would install, behind the drive's hand.
    std::string Error;
    std::unique_ptr<IWindowSystem> Real = CreateWindowSystem(Error);
    if (!Real) {
        std::fprintf(stderr, "korvel_drive: %s\n", Error.c_str());
        return 1;
    }
    auto Drive = std::make_unique<TDriveWindowSystem>(std::move(Real));
    System = Drive.get();
    SetWindowSystem(std::move(Drive));
    Application->Initialize();
    PrepareFonts();
    Application->CreateForm(&Form1);
    const int Result = Mode == "resize" ? Resize(std::atoi(argv[2]), std::atoi(argv[3]),
                                                 std::string(argv[4]) == "shaped",
                                                 std::atoi(argv[5]), std::atoi(argv[6]))
                                        : Hover(std::atoi(argv[2]));
    std::fflush(stdout);
    return Result;
}
