#pragma once
// TBackingStore: the pixels of one window, apart from what paints them. It keeps a pixel store of
// at least the window's client size (premultiplied ARGB, as canvases draw), a canvas on it, and the
// rectangles to show, and hands them to its native window after each batch of events: rectangles
// painted or exposed whole, rectangles drawn outside a paint cycle only where their pixels changed.
//
// The store grows with a quarter more room, up to the screen, and is kept when the client shrinks
// (unless it holds over four times what the client needs), so a live-resize step costs no
// allocation or copy; it is allocated when the pixels are first asked for. It never holds more
// than the screen can show: of a client larger than the screen, the top-left part of the
// screen's size is painted and shown. A window may lend the memory (INativeWindow::LendPixels): the
// store then paints into the window's memory, and otherwise into its own.
#include <cstdint>
#include <memory>
#include <vector>

#include "../graphics/Canvas.h"
#include "../graphics/Rect.h"
#include "../graphics/Pixels.h"

class INativeWindow;
struct TPixelMemory;

class TBackingStore {
public:
    TBackingStore();
    ~TBackingStore();
    TBackingStore(const TBackingStore&) = delete;
    TBackingStore& operator=(const TBackingStore&) = delete;

    // The window the pixels are shown in (not owned; null for none). Pixels already allocated
    // move into the window's memory when it lends some.
    void SetWindow(INativeWindow* Window);

    // The client size. The pixels take it when they are next asked for, and not during a paint
    // cycle: a cycle paints on the pixels it began with.
    void Resize(int Width, int Height);
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // The client-size pixels (at most the screen's size); empty for an empty size.
    TMutablePixelView Pixels();
    // A canvas on the whole of the pixels, clipped to the cycle's area during a paint cycle;
    // what it draws outside a cycle is marked drawn. Without pixels it draws nothing.
    TCanvas* Canvas();
    // The same canvas bound to no pixels: for a window that must not draw (nor allocate) yet.
    TCanvas* UnboundCanvas();

    // A paint cycle over Clip for as long as one lives, on pixels of the size it begins with;
    // cycles do not nest.
    class TPaintCycle {
    public:
        TPaintCycle(TBackingStore& Store, const TRect& Clip);
        ~TPaintCycle();
        TPaintCycle(const TPaintCycle&) = delete;
        TPaintCycle& operator=(const TPaintCycle&) = delete;

    private:
        TBackingStore& FStore;
    };
    bool Painting() const { return FPainting; }
    // A finished cycle painted Clip: it is shown whole. False, with nothing to show, when the
    // size changed during the cycle: the pixels take the new size and want a paint of their own.
    bool Painted(const TRect& Clip);

    // Drawn outside a paint cycle: shown where it differs from what the window shows. Ignored
    // during a cycle, which shows its whole area.
    void MarkDrawn(const TRect& R);
    // The window lost what it showed there: shown whole.
    void MarkExposed(const TRect& R);
    // Where a paint cycle over Clip may have left the key colour Key (24 bits) of a shaped
    // window: outside Areas it drew no pixel of it. Kept with what is drawn outside cycles (which
    // may leave it anywhere it draws) and handed to the window before the next present, for the
    // shape of a new size.
    void PaintedKeyAreas(const TRect& Clip, uint32_t Key, std::vector<TRect> Areas);
    // Hands what was painted, exposed or changed since the last present to the window; kept
    // until there are a window and pixels to show.
    void Present();
    // Forgets what waits for a present (a hidden window shows everything again when shown).
    void Discard();

    // While one lives, a paint cycle run by a handler leaves the present to whoever holds it:
    // the application presents each window once, after a whole batch of events.
    class THeldPresents {
    public:
        THeldPresents();
        ~THeldPresents();
        THeldPresents(const THeldPresents&) = delete;
        THeldPresents& operator=(const THeldPresents&) = delete;
    };
    static bool PresentsHeld();

private:
    // Gives the pixels the client size.
    void Fit();
    // Makes Lent's memory, when given, or else Own the store, with the top-left KeepW x KeepH
    // of the pixels as they were.
    void Replace(TPixelImage Own, std::unique_ptr<TPixelMemory> Lent, int KeepW, int KeepH);
    // Memory of the window's for at least W x H pixels, or null.
    std::unique_ptr<TPixelMemory> Borrow(int W, int H) const;
    // The part of the client the pixels cover: all of it, up to what the screen can show.
    TRect Client() const { return Rect(0, 0, FViewWidth, FViewHeight); }

    INativeWindow* FWindow = nullptr;
    int FWidth = 0, FHeight = 0;
    int FViewWidth = 0, FViewHeight = 0; // the client size, bounded by the screen's
    bool FStale = false;                 // the pixels are not of the client size yet
    // Declared in the order they depend on each other: a view goes before its store, a store
    // before the memory under it.
    std::unique_ptr<TPixelMemory> FLent; // the window's memory under FStore, or null
    TPixelImage FOwn;                    // the store's own memory under FStore, when none is lent
    TMutablePixelView FStore;            // at least the client size; it only grows
    TMutablePixelView FView;             // the client size of FStore's pixels, at its pitch
    std::unique_ptr<TCanvas> FCanvas;
    bool FPainting = false;
    TRect FPaintClip;
    // Since the last present, neither list overlapping much: painted or exposed (shown whole),
    // and drawn outside a paint cycle (shown where it differs from what the window shows).
    std::vector<TRect> FShowRects, FDrawnRects;
    // Where a window keeps no copy of what it shows (it shows the store's own pixels), what it
    // shows in small areas drawn outside paint cycles, kept current by every present; forgotten
    // with the size.
    struct TShownArea {
        TRect Area;
        std::vector<uint32_t> Pixels; // Area's rows, one after the other
    };
    std::vector<TShownArea> FShownAreas;
    // Where the pixels may be the key colour FKey, since a cycle painted them all at the size
    // FKeyWidth x FKeyHeight (known only then), and whether the window has been told so.
    std::vector<TRect> FKeyAreas;
    uint32_t FKey = 0;
    int FKeyWidth = 0, FKeyHeight = 0;
    bool FKeyAreasKnown = false, FKeyAreasTold = true;
    void AddKeyArea(const TRect& R);
    // The part of R (drawn outside a cycle) whose pixels differ from what the window shows, by
    // the areas remembered; all of R where none holds it.
    TRect ChangedSinceShown(const TPixelView& View, const TRect& R);
};
