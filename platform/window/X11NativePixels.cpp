// The native backend's pixels: the MIT-SHM segments a window lends its store and puts from, the
// presents (shared-memory puts, converted into the visual's layout where it differs, plain puts
// without MIT-SHM), and the shape cut from the key colour.
#include "window/X11Native.h"

#include <sys/ipc.h>
#include <sys/mman.h>

namespace x11native {

void TNativeWindow::Present(const TPixelView& Buffer, const std::vector<TRect>& Rects) {
    if (Buffer.Pixels == nullptr) return;
    const TRect Limit =
        IntersectRect(Rect(0, 0, FSize.X, FSize.Y), Rect(0, 0, Buffer.Width, Buffer.Height));
    std::vector<TRect> Done;
    for (const TRect& Area : Rects)
        if (const TRect R = IntersectRect(Area, Limit); !R.IsEmpty()) Done.push_back(R);
    if (Done.empty()) return;
    Display* D = FContext->D;
    // The mask goes first, so that newly shown key pixels never flash up.
    if (FShaped && FMask.Update(Buffer, Done, FKey)) x11::ApplyShape(D, FWindow, FMask);
    const unsigned long FirstRequest = NextRequest(D);
    std::shared_ptr<TSegment> Segment = FSegment.lock();
    if (Segment && Buffer.Pixels >= Segment->Begin() && Buffer.Pixels < Segment->End() &&
        Buffer.Pitch * 4 == Segment->Image->bytes_per_line) {
        const auto Offset = static_cast<size_t>(Buffer.Pixels - Segment->Begin());
        const int X0 = static_cast<int>(Offset % static_cast<size_t>(Buffer.Pitch));
        const int Y0 = static_cast<int>(Offset / static_cast<size_t>(Buffer.Pitch));
        for (size_t I = 0; I < Done.size(); ++I) {
            const TRect& R = Done[I];
            // The last put asks for the completion event: the server takes requests in order.
            XShmPutImage(D, FWindow, FGc, Segment->Image, X0 + R.Left, Y0 + R.Top, R.Left, R.Top,
                         static_cast<unsigned>(R.Width()), static_cast<unsigned>(R.Height()),
                         I + 1 == Done.size());
        }
        Segment->Busy = true;
    } else if (!PutConverted(Buffer, Limit, Done)) {
        PutPlain(Buffer, Done);
    }
    XFlush(D);
    // The exposes that these pixels answer would only have them shown again: those already
    // queued go now, those still on their way when they come.
    x11::DropAnsweredExposes(D, FWindow, FirstRequest, Done);
    if (FPuts.size() == MaxPutsKept) FPuts.pop_front();
    FPuts.push_back({FirstRequest, std::move(Done)});
}

void TNativeWindow::SetShape(bool Enabled, uint32_t KeyPixel) {
    if (!Enabled) {
        if (FShaped) {
            FMask.Clear();
            x11::ApplyShape(FContext->D, FWindow, FMask);
        }
        FShaped = false;
        return;
    }
    FShaped = true;
    FKey = KeyPixel;
    // The window keeps no copy of its pixels: the next present of the whole window builds
    // the mask, and sets it before its pixels go out.
    FMask.Clear();
}

bool TNativeWindow::PutConverted(const TPixelView& Buffer, const TRect& Limit,
                                 const std::vector<TRect>& Rects) {
    const TPixelConverter& Converter = FContext->Converter;
    if (!FContext->Shm || Converter.Identity()) return false;
    // The segment holds the part of the window the store paints; one far larger than that
    // (the window shrank, as the store gives its own back) goes, as one too small does.
    const long Need = static_cast<long>(Limit.Width()) * Limit.Height();
    const long Held = FOut ? static_cast<long>(FOut->Image->width) * FOut->Image->height : 0;
    if (FOut && (FOut->Image->width < Limit.Width() || FOut->Image->height < Limit.Height() ||
                 (Held >= 1L << 20 && Held > 4 * Need))) {
        FContext->WaitIdle(*FOut);
        FOut.reset();
    }
    if (!FOut) FOut = MakeSegment(Limit.Width(), Limit.Height());
    if (!FOut) return false;
    FContext->WaitIdle(*FOut);
    const size_t Pitch = static_cast<size_t>(FOut->Image->bytes_per_line);
    auto* Out = reinterpret_cast<uint8_t*>(FOut->Info.shmaddr);
    for (const TRect& R : Rects)
        Converter.Convert(Buffer.Pixels + static_cast<size_t>(R.Top) * Buffer.Pitch + R.Left,
                          Buffer.Pitch, R.Width(), R.Height(),
                          Out + static_cast<size_t>(R.Top) * Pitch +
                              static_cast<size_t>(R.Left) * Converter.BytesPerPixel(),
                          Pitch);
    for (size_t I = 0; I < Rects.size(); ++I) {
        const TRect& R = Rects[I];
        XShmPutImage(FContext->D, FWindow, FGc, FOut->Image, R.Left, R.Top, R.Left, R.Top,
                     static_cast<unsigned>(R.Width()), static_cast<unsigned>(R.Height()),
                     I + 1 == Rects.size());
    }
    FOut->Busy = true;
    return true;
}

void TNativeWindow::PutPlain(const TPixelView& Buffer, const std::vector<TRect>& Rects) {
    const TPixelConverter& Converter = FContext->Converter;
    if (!Converter.Identity()) {
        for (const TRect& R : Rects) {
            const int Bytes = Converter.BytesPerPixel();
            const size_t Pitch = (static_cast<size_t>(R.Width()) * Bytes + 3) & ~size_t{3};
            std::vector<uint8_t> Pixels(Pitch * static_cast<size_t>(R.Height()));
            Converter.Convert(Buffer.Pixels + static_cast<size_t>(R.Top) * Buffer.Pitch + R.Left,
                              Buffer.Pitch, R.Width(), R.Height(), Pixels.data(), Pitch);
            XImage* Image = XCreateImage(
                FContext->D, FContext->TheVisual, static_cast<unsigned>(FContext->Depth), ZPixmap,
                0, reinterpret_cast<char*>(Pixels.data()), static_cast<unsigned>(R.Width()),
                static_cast<unsigned>(R.Height()), 32, static_cast<int>(Pitch));
            if (Image == nullptr) continue;
            XPutImage(FContext->D, FWindow, FGc, Image, 0, 0, R.Left, R.Top,
                      static_cast<unsigned>(R.Width()), static_cast<unsigned>(R.Height()));
            Image->data = nullptr; // the vector's
            XDestroyImage(Image);
        }
        return;
    }
    XImage* Image =
        XCreateImage(FContext->D, FContext->TheVisual, static_cast<unsigned>(FContext->Depth),
                     ZPixmap, 0, reinterpret_cast<char*>(const_cast<uint32_t*>(Buffer.Pixels)),
                     static_cast<unsigned>(Buffer.Width), static_cast<unsigned>(Buffer.Height), 32,
                     Buffer.Pitch * 4);
    if (Image == nullptr) return;
    for (const TRect& R : Rects)
        XPutImage(FContext->D, FWindow, FGc, Image, R.Left, R.Top, R.Left, R.Top,
                  static_cast<unsigned>(R.Width()), static_cast<unsigned>(R.Height()));
    Image->data = nullptr; // the buffer is not Xlib's to free
    XDestroyImage(Image);
}

std::shared_ptr<TSegment> TNativeWindow::MakeSegment(int Width, int Height) {
    Display* D = FContext->D;
    auto Segment = std::make_unique<TSegment>();
    Segment->D = D;
    XImage* Image = XShmCreateImage(D, FContext->TheVisual, static_cast<unsigned>(FContext->Depth),
                                    ZPixmap, nullptr, &Segment->Info, static_cast<unsigned>(Width),
                                    static_cast<unsigned>(Height));
    if (Image == nullptr) return nullptr;
    const size_t Bytes = static_cast<size_t>(Image->bytes_per_line) * Image->height;
    Segment->Info.shmid = shmget(IPC_PRIVATE, Bytes, IPC_CREAT | 0600);
    Segment->Info.shmaddr = Segment->Info.shmid >= 0
                                ? static_cast<char*>(shmat(Segment->Info.shmid, nullptr, 0))
                                : reinterpret_cast<char*>(-1);
    if (Segment->Info.shmaddr == reinterpret_cast<char*>(-1)) {
        if (Segment->Info.shmid >= 0) shmctl(Segment->Info.shmid, IPC_RMID, nullptr);
        XDestroyImage(Image);
        return nullptr;
    }
    Image->data = Segment->Info.shmaddr;
    // The pages are put in place at once: the first paint into them would otherwise take a page
    // fault for every 4 KB. A kernel without the request leaves them to those faults.
#ifdef MADV_POPULATE_WRITE
    madvise(Segment->Info.shmaddr, Bytes, MADV_POPULATE_WRITE);
#endif
    Segment->Info.readOnly = True;
    XShmAttach(D, &Segment->Info);
    Segment->Image = Image;
    // Once the server has attached it, the segment goes when the last of the two lets go, even
    // when this process ends without a word.
    XSync(D, False);
    shmctl(Segment->Info.shmid, IPC_RMID, nullptr);
    FContext->Segments[Segment->Info.shmseg] = Segment.get();
    return std::shared_ptr<TSegment>(Segment.release(), [Context = FContext](TSegment* S) {
        Context->Segments.erase(S->Info.shmseg);
        delete S;
    });
}

} // namespace x11native
