// The layout of the chrome, and the least size of the skin that holds its parts apart.
#include "KorvelLayout.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "Korvel.h"
#include "ui/Form.h"
#include "ui/Scale.h"

int ScaledLength(int32_t Value, int Scale) {
    return Scale == 1 ? Value : ClampCoord(int64_t{Value} * Scale);
}

// A strip as drawn at scale S is S times its 1x strip, and so is each of its frames: the frames
// stand where the 1x strip's stand, enlarged, even when its width is no multiple of the frames.
int StripFrameWidth(int StripWidth, int Frames, int Scale) {
    return Scale * (StripWidth / Scale / Frames);
}

TChromeLayout ChromeLayout(const TChromeSkin& Skin, int Width, int Height, int Scale) {
    TChromeLayout L;
    const int64_t S = Scale;
    for (size_t I = 0; I < L.Buttons.size(); ++I) {
        const TChromeSkin::TButton& B = Skin.Buttons[I];
        const int Frames = ButtonStripFrames(static_cast<TCaptionButton>(I));
        L.Buttons[I] = Bounds(ClampCoord(int64_t{Width} - S * B.Right), ClampCoord(S * B.Top),
                              StripFrameWidth(B.StripWidth, Frames, Scale), B.StripHeight);
    }
    L.TitleBar = Rect(0, 0, Width, ClampCoord(S * Skin.CaptionHeight));
    L.Caption = {ScaledLength(Skin.CaptionHpos, Scale), ScaledLength(Skin.CaptionVpos, Scale)};
    L.Icon = Bounds(ScaledLength(Skin.IconLeft, Scale), ScaledLength(Skin.IconTop, Scale),
                    Skin.IconWidth, Skin.IconHeight);
    const int Grip = 9 * Scale;
    L.Grip = Rect(Width - Grip, Height - Grip, Width, Height);
    return L;
}

// ---------------------------------------------------------------------------------------------
// The component's chrome

int TKorvel::DeviceLength(int32_t Value) { return ScaledLength(Value, DisplayScale()); }

TChromeSkin TKorvel::ChromePlaces(bool Picture) const {
    const TButtonPosition* Positions[] = {Picture ? FPicMinimizePos : FImgMinimizePos,
                                          Picture ? FPicClosePos : FImgClosePos,
                                          Picture ? FPicMaximizePos : FImgMaximizePos};
    TChromeSkin Skin;
    for (size_t I = 0; I < Skin.Buttons.size(); ++I) {
        Skin.Buttons[I].Right = Positions[I]->Right();
        Skin.Buttons[I].Top = Positions[I]->Top();
    }
    Skin.CaptionHeight = FCaption_Height;
    Skin.CaptionHpos = FCaption_Hpos;
    Skin.CaptionVpos = FCaption_Vpos;
    Skin.IconLeft = FIconLeft;
    Skin.IconTop = FIconTop;
    return Skin;
}

void TKorvel::MeasureStrip(TChromeSkin& Skin, TCaptionButton Button, const TBitmap* Strip) {
    TChromeSkin::TButton& B = Skin.Buttons[static_cast<size_t>(Button)];
    B.StripWidth = Strip->Width();
    B.StripHeight = Strip->Height();
}

TChromeSkin TKorvel::Chrome(const TSkinSource& Source) const {
    TChromeSkin Skin = ChromePlaces(Source.Picture);
    for (TCaptionButton B :
         {TCaptionButton::Minimize, TCaptionButton::Close, TCaptionButton::Maximize})
        MeasureStrip(Skin, B, Source.Pieces[StripPiece(B)]);
    return Skin;
}

TChromeLayout TKorvel::Layout(const TChromeSkin& Skin) const {
    return ChromeLayout(Skin, Width(), Height(), DisplayScale());
}

TChromeLayout TKorvel::Places() const { return Layout(ChromePlaces(FTypeSkin == tsPicture)); }

// ---------------------------------------------------------------------------------------------
// The least size of the skin

namespace {
// Where a part of the chrome lies along one side of the component: FromEnd, its start Offset
// pixels before the far edge (a right or bottom anchor); else Offset pixels after the near one.
struct TChromeSpan {
    bool FromEnd;
    int64_t Offset, Length;
    int64_t WholeFrom() const { return FromEnd ? Offset : Offset + Length; } // the least side
};

struct TChromePart {
    TChromeSpan X, Y;
};

// Along one side: 0 when two spans lie apart at every length, -1 when they overlap at every
// length, else the least length that puts them apart.
int64_t ApartFrom(const TChromeSpan& A, const TChromeSpan& B) {
    if (A.FromEnd == B.FromEnd) {
        // Both move together: measured from the edge they keep to, apart or not at any length.
        const int64_t AStart = A.FromEnd ? -A.Offset : A.Offset;
        const int64_t BStart = B.FromEnd ? -B.Offset : B.Offset;
        return AStart + A.Length <= BStart || BStart + B.Length <= AStart ? 0 : -1;
    }
    // The far one clears the near one once the side is long enough.
    const TChromeSpan& Near = A.FromEnd ? B : A;
    const TChromeSpan& Far = A.FromEnd ? A : B;
    return std::max<int64_t>(0, Near.Offset + Near.Length + Far.Offset);
}
} // namespace

TPoint TKorvel::SkinMinimum() {
    return SkinMinimum(FTypeSkin == tsPicture ? PictureSource() : FileSource());
}

TPoint TKorvel::SkinMinimum(const TSkinSource& Source) {
    const int64_t S = DisplayScale();
    auto Piece = [&](TSkinPiece P) { return Source.Pieces[static_cast<size_t>(P)]; };
    std::vector<TChromePart> Parts;
    auto Add = [&Parts](TChromePart P) {
        if (P.X.Length > 0 && P.Y.Length > 0) Parts.push_back(P);
    };
    auto Corner = [&](TSkinPiece P, bool Right, bool Bottom) {
        const int64_t W = Piece(P)->Width(), H = Piece(P)->Height();
        Add({{Right, Right ? W : 0, W}, {Bottom, Bottom ? H : 0, H}});
    };
    Corner(spLeftTop, false, false);
    Corner(spRightTop, true, false);
    Corner(spLeftDown, false, true);
    Corner(spRightDown, true, true);
    // The buttons and the grip at the sizes the layout gives them, each as far from the edges
    // it keeps to as the skin puts it.
    const TChromeSkin Skin = Chrome(Source);
    const TChromeLayout At = ChromeLayout(Skin, 0, 0, static_cast<int>(S));
    for (TCaptionButton B :
         {TCaptionButton::Minimize, TCaptionButton::Close, TCaptionButton::Maximize}) {
        if (B == TCaptionButton::Maximize && FLockSizes) continue;
        const auto I = static_cast<size_t>(B);
        Add({{true, S * Skin.Buttons[I].Right, At.Buttons[I].Width()},
             {false, S * Skin.Buttons[I].Top, At.Buttons[I].Height()}});
    }
    Add({{true, -At.Grip.Left, At.Grip.Width()}, {true, -At.Grip.Top, At.Grip.Height()}});

    int64_t W = 0, H = 0;
    for (const TChromePart& P : Parts) {
        W = std::max(W, P.X.WholeFrom());
        H = std::max(H, P.Y.WholeFrom());
    }
    // Two parts lie apart when they do along either side. Where only one side can part them it
    // must; where both can (two parts at opposite corners), the side that grows less does.
    std::vector<std::pair<int64_t, int64_t>> Either;
    for (size_t I = 0; I < Parts.size(); ++I)
        for (size_t J = I + 1; J < Parts.size(); ++J) {
            const int64_t AX = ApartFrom(Parts[I].X, Parts[J].X);
            const int64_t AY = ApartFrom(Parts[I].Y, Parts[J].Y);
            if (AX == 0 || AY == 0 || (AX < 0 && AY < 0)) continue;
            if (AY < 0)
                W = std::max(W, AX);
            else if (AX < 0)
                H = std::max(H, AY);
            else
                Either.emplace_back(AX, AY);
        }
    for (const auto& [AX, AY] : Either) {
        if (W >= AX || H >= AY) continue;
        if (AX - W < AY - H)
            W = AX;
        else
            H = AY;
    }
    return {static_cast<int>(std::clamp<int64_t>(W, 0, MaxCoord)),
            static_cast<int>(std::clamp<int64_t>(H, 0, MaxCoord))};
}

void TKorvel::KeepOwnerMinSize(const TSkinSource& Source) {
    if (!FSkinMinSize) return;
    if (TCustomForm* Form = OwnerForm()) {
        const TPoint Least = SkinMinimum(Source);
        Form->SetChromeMinSize(Least.X, Least.Y);
    }
}
