#pragma once
// What the two Xlib reference programs share: a borderless window on the default visual and one
// MIT-SHM image to put its frames from, made the plain way an Xlib program makes them.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdint>
#include <cstdio>

// A window without the window manager's frame, as the demo's, at (X, Y), of W x H; its
// background is left to what is put into it. Placed where asked (the position is the user's).
inline Window MakeBorderlessWindow(Display* D, int X, int Y, int W, int H) {
    const int Screen = DefaultScreen(D);
    XSetWindowAttributes A{};
    A.background_pixmap = None;
    A.event_mask = ExposureMask | StructureNotifyMask;
    const Window Win = XCreateWindow(D, RootWindow(D, Screen), X, Y, static_cast<unsigned>(W),
                                     static_cast<unsigned>(H), 0, CopyFromParent, InputOutput,
                                     CopyFromParent, CWBackPixmap | CWEventMask, &A);
    XSizeHints Hints{};
    Hints.flags = USPosition | USSize;
    Hints.x = X;
    Hints.y = Y;
    Hints.width = W;
    Hints.height = H;
    XSetWMNormalHints(D, Win, &Hints);
    XStoreName(D, Win, "reference");
    // _MOTIF_WM_HINTS: flags (decorations given), functions, decorations (none).
    const long Motif[5] = {2, 0, 0, 0, 0};
    const Atom MotifHints = XInternAtom(D, "_MOTIF_WM_HINTS", False);
    XChangeProperty(D, Win, MotifHints, MotifHints, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(Motif), 5);
    Atom Delete = XInternAtom(D, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(D, Win, &Delete, 1);
    return Win;
}

// An image of W x H in memory shared with the X server, 32 bits a pixel; null (with a message)
// when the server or the visual cannot have one.
inline XImage* MakeSharedImage(Display* D, XShmSegmentInfo& Info, int W, int H) {
    if (!XShmQueryExtension(D)) {
        std::fprintf(stderr, "the X server has no MIT-SHM\n");
        return nullptr;
    }
    const int Screen = DefaultScreen(D);
    XImage* Image = XShmCreateImage(
        D, DefaultVisual(D, Screen), static_cast<unsigned>(DefaultDepth(D, Screen)), ZPixmap,
        nullptr, &Info, static_cast<unsigned>(W), static_cast<unsigned>(H));
    if (Image == nullptr || Image->bits_per_pixel != 32) {
        std::fprintf(stderr, "no 32-bit shared image on this visual\n");
        return nullptr;
    }
    Info.shmid =
        shmget(IPC_PRIVATE, static_cast<size_t>(Image->bytes_per_line) * H, IPC_CREAT | 0600);
    Info.shmaddr = Info.shmid >= 0 ? static_cast<char*>(shmat(Info.shmid, nullptr, 0))
                                   : reinterpret_cast<char*>(-1);
    if (Info.shmaddr == reinterpret_cast<char*>(-1)) {
        std::perror("shared memory");
        return nullptr;
    }
    Info.readOnly = True;
    Image->data = Info.shmaddr;
    XShmAttach(D, &Info);
    XSync(D, False);
    // The segment goes when both sides have let go of it.
    shmctl(Info.shmid, IPC_RMID, nullptr);
    return Image;
}

// Waits for the completion of the last put of a shared image that asked for one; the other
// events stay queued.
inline void WaitForCompletion(Display* D) {
    const int Type = XShmGetEventBase(D) + ShmCompletion;
    XEvent E;
    XIfEvent(
        D, &E,
        [](Display*, XEvent* Ev, XPointer Arg) {
            return Ev->type == *reinterpret_cast<const int*>(Arg) ? True : False;
        },
        reinterpret_cast<XPointer>(const_cast<int*>(&Type)));
}
