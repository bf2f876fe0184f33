// What the skin's paint covers and where it may draw a colour: the form fills with its colour only
// what the skin leaves, and a shaped window looks for its key colour only where it may be.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <tuple>
#include <utility>
#include <vector>

#include "Korvel.h"
#include "KorvelLayout.h"
#include "core/SysUtils.h"
#include "ui/Scale.h"

namespace {
// Rows of runs are gathered into rectangles: a run joins the rectangle above it when both ends
// lie within this many pixels of its ends.
constexpr int Slack = 8;
// Past this many rectangles of a colour, a piece's look keeps one around them all.
constexpr size_t MostHoldRects = 1024;

// Gathers the rectangles where a piece holds a colour: every run of each row inside one of them.
class THoldGatherer {
public:
    explicit THoldGatherer(std::vector<TRect>& Out) : FOut(Out) {}
    void Row(int Y, const std::vector<std::pair<int, int>>& Runs) {
        FNext.clear();
        for (const auto& [L, R] : Runs) {
            size_t Found = FOpen.size();
            for (size_t I = 0; I < FOpen.size(); ++I) {
                const TRect& O = FOut[FOpen[I]];
                if (O.Bottom == Y && std::abs(O.Left - L) <= Slack &&
                    std::abs(O.Right - R) <= Slack) {
                    Found = I;
                    break;
                }
            }
            if (Found < FOpen.size()) {
                TRect& O = FOut[FOpen[Found]];
                O = Rect(std::min(O.Left, L), O.Top, std::max(O.Right, R), Y + 1);
                FNext.push_back(FOpen[Found]);
            } else {
                FOut.push_back(Rect(L, Y, R, Y + 1));
                FNext.push_back(FOut.size() - 1);
            }
        }
        std::swap(FOpen, FNext);
    }

private:
    std::vector<TRect>& FOut;
    std::vector<size_t> FOpen, FNext; // the rectangles that reach the row being read
};

// Gathers rectangles that the pieces draw whole from each row's longest run: a run joins the
// rectangle above it, narrowing it, while that costs at most Slack pixels of the widest run in it.
class TCoverGatherer {
public:
    explicit TCoverGatherer(std::vector<TRect>& Out) : FOut(Out) {}
    void Row(int Y, int L, int R) {
        if (FOpen && FRect.Bottom == Y) {
            const int NewL = std::max(FRect.Left, L), NewR = std::min(FRect.Right, R);
            if (NewR - NewL >= std::max(FWidest, R - L) - Slack) {
                FRect = Rect(NewL, FRect.Top, NewR, Y + 1);
                FWidest = std::max(FWidest, R - L);
                return;
            }
        }
        Close();
        if (R - L < 2 * Slack) return; // too short to be worth a rectangle
        FOpen = true;
        FRect = Rect(L, Y, R, Y + 1);
        FWidest = R - L;
    }
    void Close() {
        if (FOpen) FOut.push_back(FRect);
        FOpen = false;
    }

private:
    std::vector<TRect>& FOut;
    bool FOpen = false;
    TRect FRect;
    int FWidest = 0;
};

void AddOffset(std::vector<TRect>& Areas, const std::vector<TRect>& Rects, int X, int Y) {
    for (const TRect& R : Rects) Areas.push_back(OffsetRect(R, X, Y));
}

// Where the frame's pieces are drawn on a component W x H: the four corners at their places
// (LeftTop, RightTop, LeftDown, RightDown) and the four edges stretched between them (top,
// bottom, left, right), as the paint puts them.
struct TFramePlaces {
    std::array<std::pair<TSkinPiece, TPoint>, 4> Corners;
    std::array<std::pair<TSkinPiece, TRect>, 4> Edges;
};

template <typename TPieceOf> TFramePlaces FramePlaces(TPieceOf Piece, int W, int H) {
    const TBitmap *LT = Piece(spLeftTop), *RT = Piece(spRightTop), *LD = Piece(spLeftDown),
                  *RD = Piece(spRightDown), *CT = Piece(spCenterTop), *CD = Piece(spCenterDown),
                  *CL = Piece(spCenterLeft), *CR = Piece(spCenterRight);
    return {{{{spLeftTop, TPoint{0, 0}},
              {spRightTop, TPoint{W - RT->Width(), 0}},
              {spLeftDown, TPoint{0, H - LD->Height()}},
              {spRightDown, TPoint{W - RD->Width(), H - RD->Height()}}}},
            {{{spCenterTop, Rect(LT->Width(), 0, W - RT->Width(), CT->Height())},
              {spCenterDown, Rect(LD->Width(), H - CD->Height(), W - RD->Width(), H)},
              {spCenterLeft, Rect(0, LT->Height(), CL->Width(), H - LD->Height())},
              {spCenterRight, Rect(W - CR->Width(), RT->Height(), W, H - RD->Height())}}}};
}
} // namespace

const TKorvel::TPieceLook& TKorvel::PieceLook(bool Picture, int Index, TBitmap* Piece,
                                              uint32_t Pixel) {
    TPieceLook& Look = FPieceLooks[static_cast<size_t>((Picture ? SkinPieceCount : 0) + Index)];
    const TPixelView Pixels = Piece->Empty() ? TPixelView{} : Piece->Pixels();
    // The key the paint gives the piece: a key of clDefault is its bottom-left pixel.
    const bool Keyed = FTransparentColor && !Pixels.Empty();
    const uint32_t OwnKey = !Keyed ? 0
                            : FTransparentColorValue == clDefault
                                ? Pixels.Row(Pixels.Height - 1)[0] & 0xFFFFFF
                                : ColorToPixel(FTransparentColorValue) & 0xFFFFFF;
    Pixel &= 0xFFFFFF;
    const int W = Pixels.Empty() ? 0 : Pixels.Width, H = Pixels.Empty() ? 0 : Pixels.Height;
    if (Look.Piece == Piece && Look.Changes == FPieceChanges && Look.Scale == DisplayScale() &&
        Look.Width == W && Look.Height == H && Look.Keyed == Keyed && Look.OwnKey == OwnKey &&
        Look.Pixel == Pixel)
        return Look;
    Look = TPieceLook{Piece, FPieceChanges, DisplayScale(), W, H, Keyed, OwnKey, Pixel, {},
                      {},    W > 0 && H > 0};
    TCoverGatherer Covers(Look.Covers);
    THoldGatherer Holds(Look.Holds);
    std::vector<std::pair<int, int>> Runs;
    TRect Around; // around every drawn pixel of the colour
    for (int Y = 0; Y < H; ++Y) {
        const uint32_t* Line = Pixels.Row(Y);
        int Longest = 0, LongestAt = 0, RunAt = -1;
        Runs.clear();
        for (int X = 0; X <= W; ++X) {
            const uint32_t P = X < W ? Line[X] & 0xFFFFFF : 0;
            const bool Drawn = X < W && !(Keyed && P == OwnKey);
            if (Drawn && RunAt < 0) RunAt = X;
            if (!Drawn && RunAt >= 0) {
                if (X - RunAt > Longest) {
                    Longest = X - RunAt;
                    LongestAt = RunAt;
                }
                RunAt = -1;
            }
            if (X < W && !Drawn) Look.Whole = false;
            if (!Drawn || P != Pixel) continue;
            // Runs of the colour a few pixels apart are one.
            if (!Runs.empty() && X - Runs.back().second <= Slack)
                Runs.back().second = X + 1;
            else
                Runs.emplace_back(X, X + 1);
        }
        Covers.Row(Y, LongestAt, LongestAt + Longest);
        Holds.Row(Y, Runs);
        for (const auto& [L, R] : Runs) Around = UnionRect(Around, Rect(L, Y, R, Y + 1));
    }
    Covers.Close();
    if (Look.Holds.size() > MostHoldRects) Look.Holds = {Around};
    FLookPixel = Pixel;
    return Look;
}

void TKorvel::PaintCovers(std::vector<TRect>& Areas) {
    const int W = Width(), H = Height();
    if (W <= 0 || H <= 0) return;
    const bool Picture = FTypeSkin == tsPicture;
    const TSkinSource Source = Picture ? PictureSource() : FileSource();
    auto Piece = [&](TSkinPiece P) { return Source.Pieces[static_cast<size_t>(P)]; };
    auto Look = [&](TSkinPiece P) -> const TPieceLook& {
        return PieceLook(Picture, P, Piece(P), FLookPixel);
    };
    // A tiled background and the gradient's bands cover everything.
    if (FBackgroundStyle == bsGradient ||
        (FBackgroundStyle == bsFill && !Piece(spBackground)->Empty())) {
        Areas.push_back(Rect(0, 0, W, H));
        return;
    }
    if (FBackgroundStyle == bsDraw) AddOffset(Areas, Look(spBackground).Covers, 0, 0);
    // The corners at their places, the edges where their whole rows or columns are drawn.
    const TFramePlaces Frame = FramePlaces(Piece, W, H);
    for (const auto& [P, At] : Frame.Corners) AddOffset(Areas, Look(P).Covers, At.X, At.Y);
    for (const auto& [P, R] : Frame.Edges)
        if (!R.IsEmpty() && Look(P).Whole) Areas.push_back(R);
}

void TKorvel::PaintMayHold(uint32_t Pixel, std::vector<TRect>& Areas) {
    const int W = Width(), H = Height();
    if (W <= 0 || H <= 0) return;
    if (OnPaint) { // what the program draws beneath the skin may show anywhere
        Areas.push_back(Rect(0, 0, W, H));
        return;
    }
    Pixel &= 0xFFFFFF;
    const bool Picture = FTypeSkin == tsPicture;
    const TSkinSource Source = Picture ? PictureSource() : FileSource();
    auto Piece = [&](TSkinPiece P) { return Source.Pieces[static_cast<size_t>(P)]; };
    auto Look = [&](TSkinPiece P) -> const TPieceLook& {
        return PieceLook(Picture, P, Piece(P), Pixel);
    };
    switch (FBackgroundStyle) {
    case bsFill:
        if (!Look(spBackground).Holds.empty()) Areas.push_back(Rect(0, 0, W, H));
        break;
    case bsGradient: {
        // The bands of DrawGradient that have the colour.
        const TColor RGBValue = ColorToRGB(FGradient);
        const int R = GetRValue(RGBValue), G = GetGValue(RGBValue), B = GetBValue(RGBValue);
        const int N = B == 0 ? 127 : B;
        const int BandHeight = (H + N) / (N + 1);
        for (int I = 0; I <= N; ++I)
            if ((ColorToPixel(R + 256 * G + 65536 * (N - I)) & 0xFFFFFF) == Pixel)
                Areas.push_back(Rect(0, I * BandHeight, W, (I + 1) * BandHeight));
        break;
    }
    case bsDraw:
        AddOffset(Areas, Look(spBackground).Holds, 0, 0);
        break;
    }
    // A stretched edge that holds the colour anywhere may hold it anywhere it is drawn.
    const TFramePlaces Frame = FramePlaces(Piece, W, H);
    for (const auto& [P, At] : Frame.Corners) AddOffset(Areas, Look(P).Holds, At.X, At.Y);
    for (const auto& [P, R] : Frame.Edges)
        if (!R.IsEmpty() && !Look(P).Holds.empty()) Areas.push_back(R);
    // A button, the icon and the caption wherever they are drawn: a button that holds the
    // colour anywhere in its strip, the icon and the text always (they blend).
    const TChromeLayout Where = Layout(Chrome(Source));
    for (TCaptionButton B :
         {TCaptionButton::Minimize, TCaptionButton::Close, TCaptionButton::Maximize})
        if (!(B == TCaptionButton::Maximize && FLockSizes) && !Look(StripPiece(B)).Holds.empty())
            Areas.push_back(Where.Buttons[static_cast<size_t>(B)]);
    if (const TIcon* Icon = DrawnIcon(); Icon != nullptr && !Icon->Empty())
        Areas.push_back(Where.Icon);
    if (!FCaption.empty())
        Areas.push_back(Rect(0, 0, W, ClampCoord(int64_t{FCaption_Height} * DisplayScale())));
}
