// Opening the native backend's display: the visual the windows draw on, the atoms, whether
// MIT-SHM can be used, RandR's monitors and the keyboard's repeats.
#include "window/X11Native.h"

#include <X11/XKBlib.h>
#include <X11/extensions/Xrandr.h>
#include <sys/ipc.h>

#include <string>

namespace x11native {

const char* const AtomNames[AtomCount] = {
    "WM_PROTOCOLS",
    "WM_DELETE_WINDOW",
    "WM_STATE",
    "_NET_WM_PING",
    "_NET_SUPPORTING_WM_CHECK",
    "_NET_WM_NAME",
    "_NET_WM_PID",
    "_NET_WM_ICON",
    "_NET_WM_STATE",
    "_NET_WM_STATE_MAXIMIZED_VERT",
    "_NET_WM_STATE_MAXIMIZED_HORZ",
    "_NET_WM_STATE_HIDDEN",
    "_NET_WM_WINDOW_TYPE",
    "_NET_WM_WINDOW_TYPE_NORMAL",
    "_MOTIF_WM_HINTS",
    "UTF8_STRING",
};

} // namespace x11native

using namespace x11native;

std::unique_ptr<IWindowSystem> CreateX11WindowSystem(std::string* Error) {
    const auto Fail = [Error](std::string Why) -> std::unique_ptr<IWindowSystem> {
        if (Error != nullptr) *Error = std::move(Why);
        return nullptr;
    };
    if (std::string Why = x11::CannotStart(true); !Why.empty()) return Fail(std::move(Why));
    x11::InstallErrorHandlers();
    auto Context = std::make_shared<TX11Context>();
    Context->D = XOpenDisplay(nullptr);
    if (Context->D == nullptr) {
        return Fail("cannot open display \"" + std::string(XDisplayName(nullptr)) + "\"");
    }
    Display* D = Context->D;
    Context->Screen = DefaultScreen(D);
    Context->Root = RootWindow(D, Context->Screen);
    // The store paints 32-bit XRGB; a true-colour visual of another layout (16-bit displays of
    // remote sessions, 30-bit ones of colour-managed monitors) gets them converted as they go out.
    const std::string Shown = XDisplayName(nullptr);
    XVisualInfo Want{};
    Want.screen = Context->Screen;
    int Count = 0;
    XVisualInfo* Found = XGetVisualInfo(D, VisualScreenMask, &Want, &Count);
    std::vector<TVisualCandidate> Candidates;
    for (int I = 0; I < Count; ++I)
        Candidates.push_back({Found[I].c_class == TrueColor,
                              Found[I].visual == DefaultVisual(D, Context->Screen), Found[I].depth,
                              Found[I].red_mask, Found[I].green_mask, Found[I].blue_mask});
    const int Chosen = ChooseVisual(Candidates);
    TVisualLayout Layout;
    if (Chosen >= 0) {
        const XVisualInfo& V = Found[Chosen];
        Context->TheVisual = V.visual;
        Context->Depth = V.depth;
        Layout = {V.red_mask, V.green_mask, V.blue_mask,
                  V.depth,    32,           ImageByteOrder(D) == MSBFirst};
        int Formats = 0;
        if (XPixmapFormatValues* F = XListPixmapFormats(D, &Formats)) {
            for (int I = 0; I < Formats; ++I)
                if (F[I].depth == V.depth) Layout.BitsPerPixel = F[I].bits_per_pixel;
            XFree(F);
        }
        // A visual other than the screen's default one needs a colour map of its own.
        if (V.visual != DefaultVisual(D, Context->Screen))
            Context->ColourMap = XCreateColormap(D, Context->Root, V.visual, AllocNone);
    }
    if (Found != nullptr) XFree(Found);
    if (Context->TheVisual == nullptr)
        return Fail("cannot use display \"" + Shown + "\": " + NoTrueColourAdvice());
    if (Layout.BitsPerPixel != 8 && Layout.BitsPerPixel != 16 && Layout.BitsPerPixel != 24 &&
        Layout.BitsPerPixel != 32)
        return Fail("cannot use display \"" + Shown + "\": its pixels take " +
                    std::to_string(Layout.BitsPerPixel) + " bits each");
    Context->Converter = TPixelConverter(Layout);
    XInternAtoms(D, const_cast<char**>(AtomNames), AtomCount, False, Context->Atoms);
    int Major = 0, Minor = 0;
    Bool Pixmaps = False;
    int Opcode = 0, FirstEvent = 0, FirstError = 0;
    if (XQueryExtension(D, "MIT-SHM", &Opcode, &FirstEvent, &FirstError) &&
        XShmQueryVersion(D, &Major, &Minor, &Pixmaps)) {
        // A server on another machine has the extension and cannot attach our memory: one
        // small segment tells, before any window counts on it.
        Context->Shm = true;
        Context->CompletionType = XShmGetEventBase(D) + ShmCompletion;
        XShmSegmentInfo Info{};
        Info.shmid = shmget(IPC_PRIVATE, 4096, IPC_CREAT | 0600);
        Info.shmaddr = Info.shmid >= 0 ? static_cast<char*>(shmat(Info.shmid, nullptr, 0))
                                       : reinterpret_cast<char*>(-1);
        if (Info.shmaddr == reinterpret_cast<char*>(-1)) {
            Context->Shm = false;
        } else {
            static bool Refused;
            Refused = false;
            XSync(D, False);
            const auto Previous = XSetErrorHandler([](Display*, XErrorEvent*) {
                Refused = true;
                return 0;
            });
            XShmAttach(D, &Info);
            XSync(D, False);
            XSetErrorHandler(Previous);
            if (!Refused) XShmDetach(D, &Info);
            XSync(D, False);
            Context->Shm = !Refused;
            shmdt(Info.shmaddr);
        }
        if (Info.shmid >= 0) shmctl(Info.shmid, IPC_RMID, nullptr);
    }
    // The monitors come from RandR 1.5; an older server is one screen.
    int Events = 0, Errors = 0, RandRMajor = 0, RandRMinor = 0;
    if (XRRQueryExtension(D, &Events, &Errors) && XRRQueryVersion(D, &RandRMajor, &RandRMinor) &&
        (RandRMajor > 1 || (RandRMajor == 1 && RandRMinor >= 5))) {
        Context->RandREvents = Events;
        XRRSelectInput(D, Context->Root, RRScreenChangeNotifyMask);
    }
    // The root's configure events tell of changed monitors, its property changes of a window
    // manager that starts.
    XSelectInput(D, Context->Root, StructureNotifyMask | PropertyChangeMask);
    // A display whose screen has no output switched on shows nothing.
    if (Context->PrimaryMonitor().IsEmpty())
        return Fail("cannot use display \"" + Shown + "\": its screen has no output switched on");
    // Keys held down repeat as presses alone, without a release before each.
    XkbSetDetectableAutoRepeat(D, True, nullptr);
    return std::make_unique<TX11WindowSystem>(std::move(Context));
}
