// Where the skin pieces come from: the skin directory, the stored pictures, or nothing.
#include "KorvelFixture.h"

#include <sys/stat.h>

#include <fstream>
#include <functional>

#include "NamedPipe.h"
#include "graphics/ImageFiles.h"
#include "graphics/Picture.h"
#include "streaming/FormStream.h"

TEST_F(KorvelTest, ADirectoryWithSomePiecesLoadsJustThose) {
    WritePiece(spLeftTop, *SolidBitmap(4, 3, clBlue));
    WritePiece(spClose, *SolidBitmap(30, 10, clGreen));
    K->SetBitmapDir(DirPath());
    for (int I = 0; I < SkinPieceCount; ++I) {
        const bool Expected = I == spLeftTop || I == spClose;
        EXPECT_EQ(!K->SkinBitmaps(I)->Empty(), Expected) << SkinPieceNames[static_cast<size_t>(I)];
    }
    EXPECT_EQ(K->SkinBitmaps(spClose)->Width(), 30);
}

TEST_F(KorvelTest, ABrokenPieceStaysEmptyAndTheRestStillLoad) {
    for (int I = 0; I < SkinPieceCount; ++I)
        WritePiece(static_cast<TSkinPiece>(I), *SolidBitmap(I + 1, 2, clBlue));
    // Not a bitmap at all, and a bitmap cut short.
    std::ofstream(Dir / "CenterTop.bmp") << "this is no bitmap";
    std::vector<uint8_t> Data;
    SolidBitmap(40, 40, clBlue)->SaveToStream(Data);
    std::ofstream(Dir / "Background.bmp", std::ios::binary)
        .write(reinterpret_cast<const char*>(Data.data()), 200);
    K->SetBitmapDir(DirPath());
    for (int I = 0; I < SkinPieceCount; ++I) {
        const bool Broken = I == spCenterTop || I == spBackground;
        EXPECT_EQ(K->SkinBitmaps(I)->Empty(), Broken) << SkinPieceNames[static_cast<size_t>(I)];
        if (!Broken) {
            EXPECT_EQ(K->SkinBitmaps(I)->Width(), I + 1);
        }
    }
}

TEST_F(KorvelTest, ANamedPipePieceStaysEmptyWithoutBlockingTheOthers) {
    for (int I = 0; I < SkinPieceCount; ++I)
        WritePiece(static_cast<TSkinPiece>(I), *SolidBitmap(I + 1, 2, clBlue));
    const std::string Pipe = (Dir / "CenterTop.bmp").string();
    std::filesystem::remove(Pipe);
    ASSERT_EQ(::mkfifo(Pipe.c_str(), 0600), 0);
    EXPECT_TRUE(NamedPipe::ReturnsWithoutAWriter(Pipe, [&] { K->SetBitmapDir(DirPath()); }));
    for (int I = 0; I < SkinPieceCount; ++I)
        EXPECT_EQ(K->SkinBitmaps(I)->Width(), I == spCenterTop ? 0 : I + 1)
            << SkinPieceNames[static_cast<size_t>(I)];
}

TEST_F(KorvelTest, APieceOverThePixelCapStaysEmpty) {
    // Small files that code large images: one at the cap, one a row over it.
    const int W = 4096, H = int(SkinPieceMaxPixels / W);
    auto Write = [&](TSkinPiece Piece, const ImageFiles::Bytes& File) {
        std::ofstream(Dir / (std::string(SkinPieceNames[Piece]) + ".bmp"), std::ios::binary)
            .write(reinterpret_cast<const char*>(File.data()), std::streamsize(File.size()));
    };
    Write(spBackground, ImageFiles::RleSkipFile(W, H));
    Write(spCenterTop, ImageFiles::RleSkipFile(W, H + 1));
    WritePiece(spClose, *SolidBitmap(30, 10, clGreen));
    K->SetBitmapDir(DirPath());
    EXPECT_EQ(K->SkinBitmaps(spBackground)->Height(), H);
    EXPECT_TRUE(K->SkinBitmaps(spCenterTop)->Empty());
    EXPECT_EQ(K->SkinBitmaps(spClose)->Width(), 30);
}

TEST_F(KorvelTest, AMissingDirectoryGivesTwelveEmptyPieces) {
    WritePiece(spLeftTop, *SolidBitmap(4, 3, clBlue));
    K->SetBitmapDir(DirPath());
    ASSERT_FALSE(K->SkinBitmaps(spLeftTop)->Empty());
    K->SetBitmapDir(DirPath() + "/no-such-directory");
    for (int I = 0; I < SkinPieceCount; ++I) EXPECT_TRUE(K->SkinBitmaps(I)->Empty());
}

TEST_F(KorvelTest, PiecesAreJoinedToTheDirectoryWithABackslash) {
    // The directory is followed directly by "\LeftTop.bmp"; the backslash is the separator.
    WritePiece(spLeftTop, *SolidBitmap(4, 3, clBlue));
    K->SetBitmapDir(DirPath() + "\\.");
    EXPECT_EQ(K->SkinBitmaps(spLeftTop)->Width(), 4);
}

TEST_F(KorvelTest, OtherSourcesEmptyTheFilePiecesAndLeaveThePictures) {
    WritePiece(spLeftTop, *SolidBitmap(4, 3, clBlue));
    K->SetBitmapDir(DirPath());
    SetPiece(spClose, *SolidBitmap(9, 9, clGreen));
    for (TTypeSkin Skin : {tsPicture, tsNone}) {
        K->SetATypeSkin(Skin);
        for (int I = 0; I < SkinPieceCount; ++I) EXPECT_TRUE(K->SkinBitmaps(I)->Empty());
        EXPECT_EQ(K->PictImage()->Close()->Width(), 9);
    }
    // Back to the file skin: every file is read again, from the directory as it is now.
    WritePiece(spLeftTop, *SolidBitmap(6, 3, clBlue));
    K->SetATypeSkin(tsFile);
    EXPECT_EQ(K->SkinBitmaps(spLeftTop)->Width(), 6);
}

TEST_F(KorvelTest, SetImageForSkinActsOnItsArgumentOnly) {
    WritePiece(spLeftTop, *SolidBitmap(4, 3, clBlue));
    K->SetBitmapDir(DirPath());
    K->SetImageForSkin(tsPicture);
    EXPECT_TRUE(K->SkinBitmaps(spLeftTop)->Empty());
    EXPECT_EQ(K->TypeSkin(), tsFile);
    K->SetImageForSkin(tsFile);
    EXPECT_EQ(K->SkinBitmaps(spLeftTop)->Width(), 4);
}

TEST_F(KorvelTest, ClearBitmapKeepsTheObjectsAndResetsTheirTransparency) {
    WritePiece(spLeftTop, *SolidBitmap(4, 3, clBlue));
    K->SetBitmapDir(DirPath());
    TBitmap* Piece = K->SkinBitmaps(spLeftTop);
    Piece->SetTransparent(true);
    Piece->SetTransparentColor(clLime);
    K->ClearBitmap();
    EXPECT_EQ(K->SkinBitmaps(spLeftTop), Piece);
    EXPECT_TRUE(Piece->Empty());
    TBitmap Fresh;
    EXPECT_EQ(Piece->Transparent(), Fresh.Transparent());
    EXPECT_EQ(Piece->TransparentMode(), Fresh.TransparentMode());
}

TEST_F(KorvelTest, AFileChangedOnDiskShowsOnlyAfterTheNextRepaintTypeWrite) {
    WritePiece(spLeftTop, *SolidBitmap(10, 10, clBlue));
    K->SetACaption("");
    K->SetBitmapDir(DirPath());
    Show();
    ASSERT_EQ(Px(9, 9), clBlue);
    WritePiece(spLeftTop, *SolidBitmap(12, 12, clGreen));
    // Paint cycles of every kind draw what was loaded.
    using Cycle = std::function<void()>;
    const std::vector<std::pair<const char*, Cycle>> Cycles = {
        {"queued paint", [&] { K->Invalidate(); }},
        {"form repaint", [&] { Form->Repaint(); }},
        {"direct paint", [&] { K->Paint(); }},
        {"resize", [&] { SetClientSize(700, 500); }},
        {"position write", [&] { K->ImgClosePos()->SetRight(K->ImgClosePos()->Right()); }},
    };
    for (const auto& [Name, Run] : Cycles) {
        Run();
        Settle();
        EXPECT_EQ(K->SkinBitmaps(spLeftTop)->Width(), 10) << Name << " reloaded the skin";
        EXPECT_EQ(Px(9, 9), clBlue) << Name;
        EXPECT_EQ(Px(11, 11), clRed) << Name;
    }
    K->SetATp(K->Caption_Hpos());
    EXPECT_EQ(K->SkinBitmaps(spLeftTop)->Width(), 12);
    EXPECT_EQ(Px(11, 11), clGreen);
}

TEST_F(KorvelTest, AStoredPictureIsReadIntoItsBitmapWithoutCopies) {
    // A picture is most of a stored form: its bytes go from the description's text into the
    // bitmap in one buffer, and are decoded only when shown.
    auto Source = StripBitmap(100, 400, {clBlue, clLime, clYellow, clNavy}, 30, clFuchsia);
    Source->SetPixelFormat(pf24bit);
    K->PictImage()->Picture(spLeftTop)->Assign(Source.get());
    const size_t Size = K->PictImage()->Picture(spLeftTop)->Data().size();
    ASSERT_GT(Size, size_t(400) * 430 * 3);
    const std::string Text = WriteComponentText(K);
    auto* Reader = new TKorvel(Form);

    ImageFiles::AllocationWatch Watch(Size / 2);
    ReadComponentText(Reader, Text);
    if (Watch.Supported()) {
        EXPECT_EQ(Watch.LargeAllocations(), 1u);
    }

    TBitmap* Read = Reader->PictImage()->Picture(spLeftTop)->Bitmap();
    ASSERT_EQ(Read->Width(), 430);
    ASSERT_EQ(Read->Height(), 400);
    for (const TPoint& P : {TPoint{0, 0}, TPoint{150, 399}, TPoint{399, 10}, TPoint{429, 200}}) {
        EXPECT_EQ(Read->Canvas()->Pixel(P.X, P.Y), Source->Canvas()->Pixel(P.X, P.Y))
            << P.X << "," << P.Y;
    }
}
