#include "ui/BackingStore.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "core/Exception.h"
#include "window/WindowSystem.h"

namespace {
// More rectangles than this waiting for a present are merged into one.
constexpr size_t MaxDrawnRects = 16;

// Adds R (clipped to Limit) to rectangles waiting for a present: one that holds it already
// takes it, ones it holds go.
void AddRect(std::vector<TRect>& Rects, const TRect& Area, const TRect& Limit) {
    const TRect R = IntersectRect(Area, Limit);
    if (R.IsEmpty()) return;
    for (const TRect& Old : Rects)
        if (IntersectRect(Old, R) == R) return;
    Rects.erase(std::remove_if(Rects.begin(), Rects.end(),
                               [&](const TRect& Old) { return IntersectRect(Old, R) == Old; }),
                Rects.end());
    Rects.push_back(R);
    if (Rects.size() > MaxDrawnRects) {
        TRect All;
        for (const TRect& Old : Rects) All = UnionRect(All, Old);
        Rects.assign(1, All);
    }
}

// A window that keeps no copy of what it shows has the store remember it for this many areas
// drawn outside paint cycles (caption buttons and the like), each at most this share of the
// client area.
constexpr size_t MaxShownAreas = 16;
constexpr int ShownAreaShare = 8;

// The part R of View, as a view of its own.
TPixelView SubView(const TPixelView& View, const TRect& R) {
    return View.Part(R.Left, R.Top, R.Width(), R.Height());
}

// A store that holds more than this many times the pixels its view needs is given back for a
// smaller one, when it holds at least MinShrinkPixels.
constexpr long ShrinkFactor = 4;
constexpr long MinShrinkPixels = 1L << 20;

// The far corner of what the window system can show: a window's pixels past it in either
// direction are never seen (the union of the monitors; the primary one when none is listed).
TPoint VisibleExtent() {
    TRect All;
    for (const TMonitorInfo& M : WindowSystem().Monitors()) All = UnionRect(All, M.Bounds);
    if (All.IsEmpty()) All = WindowSystem().ScreenRect();
    return {All.Right, All.Bottom};
}

// How many THeldPresents live.
int PresentsHeldCount = 0;

// The pixels of memory a window lent.
TMutablePixelView ViewOver(const TPixelMemory& Memory) {
    return {Memory.Pixels, Memory.Width, Memory.Height, Memory.Pitch};
}
} // namespace

TBackingStore::TBackingStore() : FCanvas(std::make_unique<TCanvas>()) {}

TBackingStore::~TBackingStore() = default;

void TBackingStore::SetWindow(INativeWindow* Window) {
    FWindow = Window;
    FShownAreas.clear(); // a window of its own shows nothing of what the areas hold
    if (FStore.Empty() || FPainting) return;
    auto Lent = Borrow(FStore.Width, FStore.Height);
    if (!Lent) return;
    const int W = FView.Width, H = FView.Height;
    Replace(TPixelImage(), std::move(Lent), W, H);
    if (W > 0) FView = FStore.Part(0, 0, W, H);
}

std::unique_ptr<TPixelMemory> TBackingStore::Borrow(int W, int H) const {
    if (FWindow == nullptr) return nullptr;
    auto Lent = FWindow->LendPixels(W, H);
    // Memory that cannot hold the pixels is not taken.
    if (Lent && (Lent->Pixels == nullptr || Lent->Width < W || Lent->Height < H ||
                 Lent->Pitch < Lent->Width))
        Lent.reset();
    return Lent;
}

void TBackingStore::Replace(TPixelImage Own, std::unique_ptr<TPixelMemory> Lent, int KeepW,
                            int KeepH) {
    const TMutablePixelView Store = Lent ? ViewOver(*Lent) : Own.View();
    for (int Y = 0; Y < KeepH; ++Y)
        std::memcpy(Store.Row(Y), FStore.Row(Y), static_cast<size_t>(KeepW) * 4);
    FView = {};
    FStore = Store;
    FOwn = std::move(Own);
    FLent = std::move(Lent);
}

void TBackingStore::Resize(int Width, int Height) {
    FWidth = std::max(0, Width);
    FHeight = std::max(0, Height);
    // A client larger than the screen shows at most the screen's size of it: its top-left part
    // where the window's origin is on the screen. Only that is painted and presented.
    const TPoint Most = VisibleExtent();
    FViewWidth = Most.X > 0 ? std::min(FWidth, Most.X) : FWidth;
    FViewHeight = Most.Y > 0 ? std::min(FHeight, Most.Y) : FHeight;
    FStale = true;
}

void TBackingStore::Fit() {
    FStale = false;
    if (FLent) FLent->BeforeWrite();
    const int W = FViewWidth, H = FViewHeight;
    if (W <= 0 || H <= 0) {
        FView = {};
        return;
    }
    if (!FView.Empty() && FView.Width == W && FView.Height == H) return;
    FShownAreas.clear();
    // A live resize changes the size at every step: the pixels are allocated only when the
    // client outgrows them, then with room to grow (up to the screen), and kept when it shrinks,
    // unless they are far more than it needs (a window back from a maximize on a large screen,
    // or from a size set from outside): then the memory goes back.
    const int OldW = FView.Empty() ? 0 : FView.Width, OldH = FView.Empty() ? 0 : FView.Height;
    const bool Grows = FStore.Empty() || FStore.Width < W || FStore.Height < H;
    const long Held = FStore.Empty() ? 0 : static_cast<long>(FStore.Width) * FStore.Height;
    const bool Shrinks = !Grows && Held >= MinShrinkPixels && Held > ShrinkFactor * W * H;
    bool Black = false; // all that the old size did not cover is black already
    if (Grows || Shrinks) {
        const TPoint Most = VisibleExtent();
        const auto Room = [Shrinks](int Need, int Had, int Most) {
            if (Shrinks) return std::max(Need, std::min(Need + Need / 4, Most));
            return std::max(Need, std::min(Had + Had / 4, Most));
        };
        const int StoreW = FStore.Empty() ? W : Room(W, FStore.Width, Most.X);
        const int StoreH = FStore.Empty() ? H : Room(H, FStore.Height, Most.Y);
        auto Lent = Borrow(StoreW, StoreH);
        TPixelImage Own = Lent ? TPixelImage() : TPixelImage(StoreW, StoreH);
        Black = !Lent; // new pixels of our own are 0; lent memory holds anything
        Replace(std::move(Own), std::move(Lent), std::min(W, OldW), std::min(H, OldH));
    }
    // What the old size did not cover is 0, as in a new store.
    for (int Y = 0; !Black && Y < H; ++Y) {
        const int From = Y < OldH ? std::min(OldW, W) : 0;
        std::fill(FStore.Row(Y) + From, FStore.Row(Y) + W, 0u);
    }
    FView = FStore.Part(0, 0, W, H);
}

TMutablePixelView TBackingStore::Pixels() {
    // Whoever asks for the pixels may write them: not while the display server reads them.
    if (FLent) FLent->BeforeWrite();
    if (FStale && !FPainting) Fit();
    return FView;
}

TCanvas* TBackingStore::Canvas() {
    if (Pixels().Empty()) return UnboundCanvas();
    TRect Clip = Client();
    if (FPainting) Clip = IntersectRect(Clip, FPaintClip);
    FCanvas->Bind(FView, {0, 0}, Clip);
    FCanvas->OnDrawn = [this](const TRect& R) { MarkDrawn(R); };
    return FCanvas.get();
}

TCanvas* TBackingStore::UnboundCanvas() {
    FCanvas->Unbind();
    FCanvas->OnDrawn = nullptr;
    return FCanvas.get();
}

TBackingStore::TPaintCycle::TPaintCycle(TBackingStore& Store, const TRect& Clip) : FStore(Store) {
    FStore.Pixels(); // the pixels take the size the cycle begins with
    FStore.FPainting = true;
    FStore.FPaintClip = Clip;
}

TBackingStore::TPaintCycle::~TPaintCycle() { FStore.FPainting = false; }

bool TBackingStore::Painted(const TRect& Clip) {
    if (FStale) { // resized by the cycle itself
        Fit();
        return false;
    }
    AddRect(FShowRects, Clip, Client());
    return true;
}

void TBackingStore::MarkDrawn(const TRect& R) {
    if (FPainting) return; // the cycle shows its whole clip
    AddRect(FDrawnRects, R, Client());
    AddKeyArea(R);
}

namespace {
// Past this many key areas the list costs more than it saves: the window reads all of the pixels.
constexpr size_t MostKeyAreas = 4096;
} // namespace

void TBackingStore::PaintedKeyAreas(const TRect& Clip, uint32_t Key, std::vector<TRect> Areas) {
    FKeyAreasTold = false;
    const TRect All = Client();
    if (IntersectRect(Clip, All) == All) {
        FKeyAreas.clear();
        FKeyAreasKnown = true;
        FKey = Key & 0xFFFFFF;
        FKeyWidth = FViewWidth;
        FKeyHeight = FViewHeight;
    } else if (!FKeyAreasKnown || FKey != (Key & 0xFFFFFF) || FKeyWidth != FViewWidth ||
               FKeyHeight != FViewHeight) {
        FKeyAreasKnown = false;
        return;
    }
    // A cycle's own areas go in as they are: looking each up among the others would cost the
    // square of their number.
    for (const TRect& R : Areas)
        if (const TRect A = IntersectRect(R, All); !A.IsEmpty()) FKeyAreas.push_back(A);
    if (FKeyAreas.size() > MostKeyAreas) FKeyAreas = {All};
}

void TBackingStore::AddKeyArea(const TRect& R) {
    if (!FKeyAreasKnown) return;
    const TRect A = IntersectRect(R, Client());
    if (A.IsEmpty()) return;
    FKeyAreasTold = false;
    // Drawing outside cycles repeats its rectangles (a caption button's looks): one is enough.
    if (std::any_of(FKeyAreas.begin(), FKeyAreas.end(),
                    [&](const TRect& Old) { return IntersectRect(Old, A) == A; }))
        return;
    if (FKeyAreas.size() >= MostKeyAreas)
        FKeyAreas = {Client()};
    else
        FKeyAreas.push_back(A);
}

void TBackingStore::MarkExposed(const TRect& R) { AddRect(FShowRects, R, Client()); }

void TBackingStore::Discard() {
    FShownAreas.clear();
    FShowRects.clear();
    FDrawnRects.clear();
}

void TBackingStore::Present() {
    if ((FShowRects.empty() && FDrawnRects.empty()) || FWindow == nullptr || FView.Empty()) return;
    const TPixelView View = FView;
    // Drawing outside a paint cycle repeats much of what is shown already (a caption button
    // drawn again in the look it has): only the pixels that differ go to the window.
    std::vector<TRect> Rects = std::move(FShowRects);
    FShowRects.clear();
    const size_t Whole = Rects.size();
    const TPixelView Shown = FWindow->Shown();
    for (const TRect& R : FDrawnRects) {
        if (std::any_of(Rects.begin(), Rects.begin() + static_cast<ptrdiff_t>(Whole),
                        [&](const TRect& Old) { return IntersectRect(Old, R) == R; }))
            continue;
        const TRect Changed =
            Shown.Pixels != nullptr ? DifferingArea(View, Shown, R) : ChangedSinceShown(View, R);
        if (!Changed.IsEmpty()) Rects.push_back(Changed);
    }
    FDrawnRects.clear();
    if (Rects.empty()) return;
    if (!FKeyAreasTold) {
        FKeyAreasTold = true;
        FWindow->SetKeyAreas(FKeyAreasKnown ? TKeyAreas{FKeyWidth, FKeyHeight, FKey, FKeyAreas}
                                            : TKeyAreas{});
    }
    FWindow->Present(View, Rects);
    // What the window now shows in the areas the store remembers for it.
    for (TShownArea& A : FShownAreas)
        for (const TRect& R : Rects) {
            const TRect Both = IntersectRect(A.Area, R);
            for (int Y = Both.Top; Y < Both.Bottom; ++Y)
                std::memcpy(A.Pixels.data() + static_cast<size_t>(Y - A.Area.Top) * A.Area.Width() +
                                (Both.Left - A.Area.Left),
                            View.Pixels + static_cast<size_t>(Y) * View.Pitch + Both.Left,
                            static_cast<size_t>(Both.Width()) * sizeof(uint32_t));
        }
}

TRect TBackingStore::ChangedSinceShown(const TPixelView& View, const TRect& R) {
    for (const TShownArea& A : FShownAreas)
        if (IntersectRect(A.Area, R) == R) {
            const TPixelView Then{A.Pixels.data(), A.Area.Width(), A.Area.Height(), A.Area.Width()};
            const TRect Found = DifferingArea(SubView(View, A.Area), Then,
                                              OffsetRect(R, -A.Area.Left, -A.Area.Top));
            return Found.IsEmpty() ? Found : OffsetRect(Found, A.Area.Left, A.Area.Top);
        }
    // Shown whole this time; a small area is remembered from now on, as the present leaves it.
    const long Area = static_cast<long>(R.Width()) * R.Height();
    if (FShownAreas.size() < MaxShownAreas &&
        Area * ShownAreaShare <= static_cast<long>(View.Width) * View.Height)
        FShownAreas.push_back({R, std::vector<uint32_t>(static_cast<size_t>(Area))});
    return R;
}

TBackingStore::THeldPresents::THeldPresents() { ++PresentsHeldCount; }
TBackingStore::THeldPresents::~THeldPresents() { --PresentsHeldCount; }

bool TBackingStore::PresentsHeld() { return PresentsHeldCount > 0; }
