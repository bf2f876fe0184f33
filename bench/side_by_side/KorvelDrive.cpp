// Drives the demo's form as a hand would, through the library's real code paths: the SDL backend
// on the display, pointer events put into SDL's own queue, the application's event handling,
// the component's mouse handlers. Started by side_by_side with the present counter loaded.
//
//   korvel_drive resize <width> <height> <shaped|plain> <warm-up steps> <timed steps>
//     The window is placed at the screen's origin with the given size, the resize grip is pressed
//     and the pointer moves it step by step (the sizes of ResizeStepSize). One step: the pointer
//     move, until the window has reported its new size and a frame of that size has been shown,
//     and then whatever events the step left queued. Prints one line per timed step:
//     "<nanoseconds> <presents> <mask uploads> <presented pixels / the window's pixels>".
//   korvel_drive hover <moves>
//     The pointer sweeps along the title bar, through the caption buttons, back and forth, four
//     pixels per move. Prints "<moves> <presents> <presented pixels> <changed pixels>
//     <moves that changed nothing> <their presented pixels> <button width> <button height>".
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Unit1.h"
#include "core/SysUtils.h"
#include "ui/Application.h"
#include "side_by_side/BenchShared.h"
#include "window/WindowSystem.h"

namespace {

constexpr int64_t StepTimeoutNs = 10'000'000'000;
constexpr int HoverStep = 4;

TBenchCounters* Counters = nullptr;

// The newest size the window reported, and the presents made before that report.
struct TSizeReport {
    int Width = -1, Height = -1;
    uint64_t PresentsBefore = 0;
} Reported;

int WatchSize(void*, SDL_Event* E) {
    if (E->type == SDL_WINDOWEVENT && E->window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        Reported = {E->window.data1, E->window.data2, Counters->Presents.load()};
    return 0;
}

void PushPointer(Uint32 Type, int X, int Y, bool ButtonHeld) {
    SDL_Event E{};
    E.type = Type;
    if (Type == SDL_MOUSEMOTION) {
        E.motion.windowID = Form1->Handle()->Id();
        E.motion.x = X;
        E.motion.y = Y;
        E.motion.state = ButtonHeld ? SDL_BUTTON_LMASK : 0;
    } else {
        E.button.windowID = Form1->Handle()->Id();
        E.button.button = SDL_BUTTON_LEFT;
        E.button.state = Type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        E.button.clicks = 1;
        E.button.x = X;
        E.button.y = Y;
    }
    SDL_PushEvent(&E);
}

// Handles events for a while: what showing or placing the window leaves to do.
void Settle(int Ms) {
    const int64_t End = MonotonicNs() + int64_t{Ms} * 1'000'000;
    while (MonotonicNs() < End) {
        Application->ProcessMessages();
        SDL_Delay(5);
    }
}

bool ShownAt(int W, int H) {
    return Reported.Width == W && Reported.Height == H &&
           Counters->Presents > Reported.PresentsBefore && Counters->LastWidth == W &&
           Counters->LastHeight == H;
}

int Resize(int Width, int Height, bool Shaped, int WarmUp, int Steps) {
    if (!Shaped) Form1->SetTransparentColor(false);
    Form1->Show();
    Settle(300);
    Form1->SetBounds(0, 0, Width, Height);
    Settle(500);
    if (Form1->Handle()->Bounds() != Bounds(0, 0, Width, Height)) {
        std::fprintf(stderr, "the window did not take %dx%d at the origin\n", Width, Height);
        return 1;
    }
    PushPointer(SDL_MOUSEBUTTONDOWN, Width - 2, Height - 2, true);
    Application->ProcessMessages();
    if (!TKorvel::Resizing()) {
        std::fprintf(stderr, "the press did not land in the resize grip\n");
        return 1;
    }
    for (int Step = 1; Step <= WarmUp + Steps; ++Step) {
        const TStepSize Size = ResizeStepSize(Width, Height, Step);
        const uint64_t Presents = Counters->Presents, Masks = Counters->MaskUploads,
                       Pixels = Counters->PresentedPixels;
        const int64_t Start = MonotonicNs();
        PushPointer(SDL_MOUSEMOTION, Size.Width, Size.Height, true);
        while (!ShownAt(Size.Width, Size.Height)) {
            if (MonotonicNs() - Start > StepTimeoutNs) {
                std::fprintf(stderr, "the window did not show %dx%d\n", Size.Width, Size.Height);
                return 1;
            }
            Application->ProcessMessages();
            // The application's own wait has no time limit: wait here, a little at a time, so
            // that a window that never shows the size ends the step.
            if (!ShownAt(Size.Width, Size.Height)) SDL_WaitEventTimeout(nullptr, 100);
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
    PushPointer(SDL_MOUSEBUTTONUP, ResizeStepSize(Width, Height, WarmUp + Steps).Width - 2,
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
    PushPointer(SDL_MOUSEMOTION, 0, Y, false);
    Settle(100);
    uint64_t QuietMoves = 0, QuietPixels = 0;
    const uint64_t Presents = Counters->Presents, Pixels = Counters->PresentedPixels,
                   Changed = Counters->ChangedPixels;
    for (int I = 0; I < Moves; ++I) {
        const int Along = I % PerPass * HoverStep;
        const int X = I / PerPass % 2 == 0 ? Along : Form1->ClientWidth() - 1 - Along;
        const uint64_t MovePixels = Counters->PresentedPixels,
                       MoveChanged = Counters->ChangedPixels;
        PushPointer(SDL_MOUSEMOTION, X, Y, false);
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
    Application->Initialize();
    Application->CreateForm(&Form1);
    SDL_AddEventWatch(WatchSize, nullptr);
    const int Result = Mode == "resize" ? Resize(std::atoi(argv[2]), std::atoi(argv[3]),
                                                 std::string(argv[4]) == "shaped",
                                                 std::atoi(argv[5]), std::atoi(argv[6]))
                                        : Hover(std::atoi(argv[2]));
    std::fflush(stdout);
    return Result;
}
