// Where the skin pieces come from: the skin directory, the stored pictures, or nothing.
#include "KorvelFixture.h"

#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <new>
#include <stdexcept>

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

TEST_F(KorvelTest, APieceThatFailsForAnyReasonStaysEmptyAndTheRestStillLoad) {
    // A fault injected into the load of CenterTop once its image is read: want of memory above
    // all, or any other exception.
    const std::pair<const char*, std::function<void()>> Faults[] = {
        {"bad_alloc", [] { throw std::bad_alloc(); }},
        {"runtime_error", [] { throw std::runtime_error("injected"); }},
    };
    for (int I = 0; I < SkinPieceCount; ++I)
        WritePiece(static_cast<TSkinPiece>(I), *SolidBitmap(I + 1, 2, clBlue));
    TBitmap* Failing = K->SkinBitmaps(spCenterTop);
    for (const auto& [Name, Throw] : Faults) {
        SCOPED_TRACE(Name);
        Failing->OnChange = [Failing, Throw = Throw] {
            if (!Failing->Empty()) Throw();
        };
        EXPECT_NO_THROW(K->SetBitmapDir(DirPath()));
        for (int I = 0; I < SkinPieceCount; ++I)
            EXPECT_EQ(K->SkinBitmaps(I)->Width(), I == spCenterTop ? 0 : I + 1)
                << SkinPieceNames[static_cast<size_t>(I)];
    }
    Failing->OnChange = nullptr;
}

TEST_F(KorvelTest, AWholeSkinHoldsAtMostSkinMaxPixels) {
    // Small files that code pieces at the cap: the pieces take their share in the fixed order,
    // and one that would go past what is left stays empty; a piece that fails takes none.
    const int W = 4096, H = int(SkinPieceMaxPixels / W);
    ASSERT_EQ(SkinMaxPixels, 2 * SkinPieceMaxPixels) << "the cases below are built for it";
    auto Write = [&](TSkinPiece Piece, const ImageFiles::Bytes& File) {
        std::ofstream(Dir / (std::string(SkinPieceNames[Piece]) + ".bmp"),
                      std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(File.data()), std::streamsize(File.size()));
    };
    for (int I = 0; I < SkinPieceCount; ++I)
        Write(static_cast<TSkinPiece>(I), ImageFiles::RleSkipFile(W, H));
    Write(spLeftTop, ImageFiles::RleSkipFile(W, H - 1));
    Write(spRightTop, ImageFiles::RleSkipFile(W, 1)); // exactly what is left
    K->SetBitmapDir(DirPath());
    EXPECT_EQ(K->SkinBitmaps(spLeftTop)->Height(), H - 1);
    EXPECT_EQ(K->SkinBitmaps(spCenterTop)->Height(), H);
    EXPECT_EQ(K->SkinBitmaps(spRightTop)->Height(), 1);
    for (int I = spRightTop + 1; I < SkinPieceCount; ++I)
        EXPECT_TRUE(K->SkinBitmaps(I)->Empty()) << SkinPieceNames[static_cast<size_t>(I)];

    // LeftTop broken: its share goes to the next pieces; one pixel more than is left is refused.
    std::ofstream(Dir / "LeftTop.bmp", std::ios::trunc) << "no bitmap";
    Write(spRightTop, ImageFiles::RleSkipFile(W, H));
    Write(spCenterLeft, ImageFiles::RleSkipFile(1, 1));
    K->SetBitmapDir(DirPath());
    EXPECT_TRUE(K->SkinBitmaps(spLeftTop)->Empty());
    EXPECT_EQ(K->SkinBitmaps(spCenterTop)->Height(), H);
    EXPECT_EQ(K->SkinBitmaps(spRightTop)->Height(), H);
    EXPECT_TRUE(K->SkinBitmaps(spCenterLeft)->Empty());
}

TEST_F(KorvelTest, AHugePieceFileIsReadNoFurtherThanItsImageCanReach) {
    // 500 MB on paper (a sparse file): a header within the caps and one past them. A piece is
    // read as far as its head says the image can need, so the rest of the file is never read.
    const std::string Path = (Dir / "Background.bmp").string();
    const int W = 4096, OverCap = int(SkinPieceMaxPixels / W) + 1;
    for (const int Height : {16, OverCap}) {
        SCOPED_TRACE(Height);
        ImageFiles::Dib D;
        D.Width = W;
        D.Height = Height;
        D.Pixels.assign(size_t(W * 3) * 16, 0x40); // the rest of the rows are the file's hole
        const ImageFiles::Bytes File = ImageFiles::BmpFile(D);
        std::ofstream(Path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(File.data()), std::streamsize(File.size()));
        ASSERT_EQ(::truncate(Path.c_str(), 500ll << 20), 0);
        const int64_t Before = ImageFiles::ProcessBytesRead();
        K->SetBitmapDir(DirPath());
        EXPECT_LT(ImageFiles::ProcessBytesRead() - Before, 1 << 20);
        EXPECT_EQ(K->SkinBitmaps(spBackground)->Height(), Height == 16 ? 16 : 0);
    }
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

TEST_F(KorvelTest, ThePathsHandedOutAreNative) {
    // Joined with a backslash inside, handed out as the system names the files: a program
    // opens the very file the component reads, and creates none named "pak2\LeftTop.bmp".
    EXPECT_EQ(SkinPiecePath("skins\\pak2", spLeftTop), "skins/pak2/LeftTop.bmp");
    EXPECT_EQ(SkinPiecePath("pak2", spClose), "pak2/Close.bmp");
    EXPECT_EQ(SkinSettingsPath("pak2"), "pak2/skin.ini");
    EXPECT_EQ(SkinSettingsPath(""), "/skin.ini"); // the bare name "\skin.ini"
    WritePiece(spCenterTop, *SolidBitmap(7, 3, clBlue));
    std::ifstream In(SkinPiecePath(DirPath(), spCenterTop), std::ios::binary);
    EXPECT_TRUE(In.good());
    K->SetBitmapDir(DirPath());
    EXPECT_EQ(K->SkinBitmaps(spCenterTop)->Width(), 7);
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
