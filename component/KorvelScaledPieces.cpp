// The pieces and the icon as drawn at the display scale: at scale 1 the pieces themselves; above
// it the file skin's Name@Sx.bmp pieces and the enlargements, made on first use after their
// source changed and kept until it changes again.
#include "Korvel.h"

#include <algorithm>
#include <cstdint>

#include "ui/Scale.h"

TKorvel::TScaledPieces::TScaledPieces() {
    for (auto& P : Pieces) P = std::make_unique<TBitmap>();
}

TBitmap* TKorvel::DrawnPiece(bool Picture, int Index) {
    TBitmap* Source = Picture ? FPictImage->Picture(Index)->Bitmap() : SkinBitmaps(Index);
    const int S = DisplayScale();
    if (S == 1) return Source;
    TScaledPieces& Set = Picture ? FPictureScaled : FFileScaled;
    if (Set.Scale != S) {
        Set.Made.fill(false);
        Set.Scale = S;
        // The file skin's Name@Sx.bmp pieces are read for the scale they are drawn at.
        if (!Picture && FTypeSkin == tsFile) SetImageForSkin(tsFile);
    }
    const auto I = static_cast<size_t>(Index);
    TBitmap& Drawn = *Set.Pieces[I];
    if (Set.Made[I]) return &Drawn;
    // The caps bound the pieces as drawn, as for the files read (where they were checked on
    // reading): a picture whose enlargement would pass them is not drawn at this scale.
    int64_t Left = SkinMaxPixels;
    for (size_t J = 0; J < Set.Pieces.size(); ++J)
        if (J != I && Set.Made[J])
            Left -= int64_t{Set.Pieces[J]->Width()} * Set.Pieces[J]->Height();
    const int64_t Area = int64_t{S} * S;
    const bool Fits =
        int64_t{Source->Width()} * Source->Height() <= std::min(SkinPieceMaxPixels, Left) / Area;
    if (Fits)
        Drawn.AssignEnlarged(*Source, S);
    else
        Drawn.Assign(nullptr);
    Set.Made[I] = true;
    return &Drawn;
}

TIcon* TKorvel::DrawnIcon() {
    const int S = DisplayScale();
    if (S == 1) return FIcon.get();
    if (!FScaledIconMade || FScaledIconScale != S) {
        // The icon file's own image S times the one drawn at scale 1, where it holds one (the
        // 64x64 beside the 32x32 at scale 2); else that one enlarged.
        const int64_t Area = int64_t{S} * S;
        const int W = FIcon->Width(), H = FIcon->Height();
        if (!FScaledIcon->AssignImageOfSize(*FIcon, W * S, H * S)) {
            if (int64_t{W} * H <= SkinPieceMaxPixels / Area)
                FScaledIcon->AssignEnlarged(*FIcon, S);
            else
                FScaledIcon->Assign(nullptr);
        }
        FScaledIconMade = true;
        FScaledIconScale = S;
    }
    return FScaledIcon.get();
}

// ---------------------------------------------------------------------------------------------
// The sources as drawn

TKorvel::TSkinSource TKorvel::FileSource() {
    TSkinSource S{};
    for (int I = 0; I < SkinPieceCount; ++I)
        S.Pieces[static_cast<size_t>(I)] = DrawnPiece(false, I);
    S.Picture = false;
    return S;
}

TKorvel::TSkinSource TKorvel::PictureSource() {
    TSkinSource S{};
    // Taking a picture as a bitmap is lasting: a picture without a bitmap gets an empty one.
    for (int I = 0; I < SkinPieceCount; ++I) S.Pieces[static_cast<size_t>(I)] = DrawnPiece(true, I);
    S.Picture = true;
    return S;
}
