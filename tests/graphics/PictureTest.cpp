/*
 * Checks that TPicture holds one bitmap or icon at a time, reports its changes, and stores it as a
 * class name followed by the graphic's own stream. Fill and Pattern make images with known pixels,
 * and Prefixed builds the stored form by hand, so that writing and reading are checked apart. The
 * parameterised test assigns each kind of source to a bitmap, an icon and a brush. The last test
 * writes temporary files to show that loading goes by content, and that a failed load leaves the
 * picture empty.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TestPixels.h"
#include "core/Exception.h"
#include "core/PropInfo.h"
#include "graphics/Brush.h"
#include "graphics/Picture.h"

using TestPixels::PixelsMatch;

namespace {

// Red grows with the column and green with the row: Pattern(2, 1) is 0x465C70. At the sizes used
// here no channel carries into the next.
uint32_t Pattern(int X, int Y) {
    return 0x305070u + uint32_t(X) * 0x0B0000u + uint32_t(Y) * 0x0C00u;
}

void Fill(TBitmap& B, int W, int H) {
    std::vector<uint32_t> Pixels;
    // Pixels are listed row by row from the top, the order in which Pattern is compared later.
    for (int Y = 0; Y < H; ++Y)
        for (int X = 0; X < W; ++X) Pixels.push_back(Pattern(X, Y));
    B.SetImage(TestPixels::ImageFrom(W, H, Pixels), pf24bit);
}

std::vector<uint8_t> Prefixed(const std::string& Name, const std::vector<uint8_t>& Stream) {
    // Built by appending to a reserved vector: GCC 12 at -O2 takes an insert into a vector
    // made from one byte for a write past that byte (-Warray-bounds).
    std::vector<uint8_t> B;
    B.reserve(1 + Name.size() + Stream.size());
    // The length is a single byte, so a name may have at most 255 characters: "TIcon" is stored as
    // 5 and its five letters, with no terminator.
    B.push_back(uint8_t(Name.size()));
    B.insert(B.end(), Name.begin(), Name.end());
    B.insert(B.end(), Stream.begin(), Stream.end());
    return B;
}

TEST(Picture, BitmapReplacesAnyOtherGraphicAndStays) {
    TPicture P;
    EXPECT_EQ(P.Graphic(), nullptr);
    EXPECT_EQ(P.Width(), 0);
    EXPECT_EQ(P.Height(), 0);
    // Asking for the bitmap creates an empty one when the picture holds none. While it is held,
    // further calls return the same object, so its contents stay.
    TBitmap* B = P.Bitmap();
    ASSERT_NE(B, nullptr);
    EXPECT_EQ(P.Graphic(), B);
    EXPECT_TRUE(B->Empty());
    EXPECT_EQ(P.Bitmap(), B);
    B->SetSize(4, 3);
    EXPECT_EQ(P.Width(), 4);
    EXPECT_EQ(P.Height(), 3);

    // Asking for an icon replaces the bitmap, so B is not used after this. The width of 0 shows
    // that the 4x3 image is no longer counted.
    TIcon* I = P.Icon();
    EXPECT_EQ(P.Graphic(), I);
    EXPECT_EQ(P.Width(), 0);
    // Going back to a bitmap gives a new, empty one; the earlier size is not restored.
    TBitmap* Fresh = P.Bitmap();
    EXPECT_EQ(P.Graphic(), Fresh);
    EXPECT_TRUE(Fresh->Empty());
}

TEST(Picture, ReportsChangesOfTheGraphicItHolds) {
    TPicture P;
    int Changes = 0;
    P.OnChange = [&] { ++Changes; };
    TBitmap* B = P.Bitmap();
    // Creating the bitmap may report more than one change, so the count is noted here and the test
    // asks for a further rise, not for a fixed number.
    const int AfterReplace = Changes;
    EXPECT_GE(AfterReplace, 1);
    B->SetSize(2, 2);
    EXPECT_GT(Changes, AfterReplace);
}

TEST(Picture, DataCarriesTheClassNameThenTheGraphicsOwnStream) {
    TPicture P;
    EXPECT_TRUE(P.Data().empty()); // nothing to store without a graphic
    Fill(*P.Bitmap(), 5, 3);
    std::vector<uint8_t> Bmp;
    P.Bitmap()->SaveToStream(Bmp);
    const std::vector<uint8_t> Data = P.Data();
    EXPECT_EQ(Data, Prefixed("TBitmap", Bmp));

    TPicture Q;
    // Q starts without a graphic, so its class comes from the name in the data. The type is
    // checked on Graphic(), because calling Bitmap() would replace a graphic of another class and
    // hide the mistake.
    Q.SetData(Data);
    ASSERT_NE(dynamic_cast<TBitmap*>(Q.Graphic()), nullptr);
    EXPECT_TRUE(TestPixels::ImagesEqual(Q.Bitmap()->Pixels(), P.Bitmap()->Pixels()));

    // The same through the published property.
    const TPropInfo* Prop = TPicture::StaticClassInfo().FindProp("Data");
    TPicture R;
    Prop->SetData(&R, Prop->GetData(&P));
    EXPECT_TRUE(TestPixels::ImagesEqual(R.Bitmap()->Pixels(), P.Bitmap()->Pixels()));

    // An icon.
    TBitmap Image;
    Fill(Image, 4, 4);
    std::vector<uint8_t> Mask(16, 0);
    // Entry 5 of a 4x4 mask is pixel (1, 1).
    Mask[5] = 1;
    // P held a bitmap until now; Icon() replaces it, so the next Data() has to carry the other
    // class name.
    P.Icon()->SetImage(Image, Mask);
    std::vector<uint8_t> Ico;
    P.Icon()->SaveToStream(Ico);
    EXPECT_EQ(P.Data(), Prefixed("TIcon", Ico));
    Q.SetData(P.Data());
    ASSERT_NE(dynamic_cast<TIcon*>(Q.Graphic()), nullptr);
    EXPECT_EQ(Q.Icon()->Mask(), Mask);
}

TEST(Picture, AClassNameWithoutAStreamIsAnEmptyGraphicOfThatClass) {
    // The lower-case name shows that the class is looked up without regard to case.
    for (const std::string Name : {"TBitmap", "TIcon", "tbitmap"}) {
        TPicture P;
        P.SetData(Prefixed(Name, {}));
        ASSERT_NE(P.Graphic(), nullptr) << Name;
        EXPECT_TRUE(P.Graphic()->ClassNameIs(Name));
        EXPECT_TRUE(P.Graphic()->Empty());
        // Written back as it was read (with the class's own spelling).
        EXPECT_EQ(P.Data(), Prefixed(P.Graphic()->ClassName(), {}));
    }
    TPicture P;
    P.Bitmap();
    // No data at all removes the graphic, whereas a name with an empty stream, as above, leaves an
    // empty graphic of that class.
    P.SetData({});
    EXPECT_EQ(P.Graphic(), nullptr);
}

TEST(Picture, BadDataIsAReadErrorAndLeavesThePictureEmpty) {
    TBitmap Good;
    Fill(Good, 2, 2);
    std::vector<uint8_t> Bmp;
    Good.SaveToStream(Bmp);
    std::vector<uint8_t> Truncated = Prefixed("TBitmap", Bmp);
    // The name and the headers stay whole; the stream just ends three bytes early.
    Truncated.resize(Truncated.size() - 3);
    // The second case announces nine letters and supplies four. The others fail later, at the
    // class lookup or in the graphic's own reader.
    const std::vector<std::vector<uint8_t>> Cases{
        Prefixed("TJPEGImage", Bmp),           // a class a picture cannot hold
        {9, 'T', 'B', 'i', 't'},               // the name runs past the end
        Prefixed("TBitmap", {'B', 'M', 0, 1}), // a broken stream
        Truncated,
        Prefixed("TIcon", Bmp), // a bitmap stream under the icon's name
    };
    for (size_t I = 0; I < Cases.size(); ++I) {
        TPicture P;
        // The picture starts with a good bitmap, so finding no graphic afterwards shows that the
        // failed read removed it.
        P.Bitmap()->Assign(&Good);
        // Broken graphic streams surface here as EReadError too, while LoadFromFile reports
        // unknown content as EInvalidGraphic.
        EXPECT_THROW(P.SetData(Cases[I]), EReadError) << I;
        EXPECT_EQ(P.Graphic(), nullptr) << I;
    }
}

TEST(Picture, AssignCopiesTheGraphic) {
    TPicture P;
    Fill(*P.Bitmap(), 3, 2);
    P.Bitmap()->SetTransparent(true);
    TPicture Q;
    Q.Assign(&P);
    ASSERT_NE(Q.Graphic(), P.Graphic());
    EXPECT_TRUE(TestPixels::ImagesEqual(Q.Bitmap()->Pixels(), P.Bitmap()->Pixels()));
    EXPECT_TRUE(Q.Bitmap()->Transparent());
    // Changes the source after the copy: Q must still have Pattern(0, 0), 0x305070, so the two
    // share no pixels that a change could reach.
    P.Bitmap()->Canvas()->SetPixel(0, 0, clWhite);
    EXPECT_EQ(TestPixels::GetPixel(Q.Bitmap()->Pixels(), 0, 0), Pattern(0, 0));

    TBitmap B;
    B.Assign(&P); // a bitmap takes a picture's bitmap
    EXPECT_TRUE(TestPixels::ImagesEqual(B.Pixels(), P.Bitmap()->Pixels()));

    TBitmap Loose;
    Fill(Loose, 6, 1);
    // A picture also accepts a graphic directly, without another picture around it.
    Q.Assign(&Loose);
    EXPECT_EQ(Q.Width(), 6);
    Q.SetGraphic(nullptr);
    EXPECT_EQ(Q.Graphic(), nullptr);
    P.Assign(nullptr);
    EXPECT_EQ(P.Graphic(), nullptr);
}

// A bitmap or an icon assigned a picture takes the picture's graphic; a bitmap assigned an icon
// takes its image. Each source is 3x2 pixels of Pattern; the icon's mask hides its first pixel.
struct ImageSource {
    std::string Name;
    // A function instead of an object, because test parameters are copied and a unique_ptr cannot
    // be. Each test makes its own source.
    std::function<std::unique_ptr<TPersistent>()> Make;
    bool Empty;
    std::vector<uint8_t> IconMask; // what an icon assigned the source holds
};

void PrintTo(const ImageSource& C, std::ostream* Out) { *Out << C.Name; }

class PictureAssignTo : public ::testing::TestWithParam<ImageSource> {};

TEST_P(PictureAssignTo, AGraphicTakesTheImage) {
    const ImageSource& C = GetParam();
    const std::unique_ptr<TPersistent> Source = C.Make();
    // Both targets start with this 6x1 image, so an Assign that did nothing would be noticed by
    // the width or by not being empty.
    TBitmap Wide;
    Fill(Wide, 6, 1);

    TBitmap B;
    B.Assign(&Wide);
    B.Assign(Source.get());
    if (C.Empty) {
        EXPECT_TRUE(B.Empty());
    } else {
        EXPECT_EQ(B.Width(), 3);
        EXPECT_TRUE(PixelsMatch(B.Pixels(), Pattern));
    }

    TIcon I;
    I.SetImage(Wide);
    I.Assign(Source.get());
    if (C.Empty) {
        EXPECT_TRUE(I.Empty());
    } else {
        EXPECT_EQ(I.Width(), 3);
        EXPECT_TRUE(PixelsMatch(I.Image()->Pixels(), Pattern));
        // A source without a mask gives six zeros, so the icon shows all its pixels; an icon as
        // source passes its mask on.
        EXPECT_EQ(I.Mask(), C.IconMask);
    }

    TBrush Brush; // neither side knows the other
    EXPECT_THROW(Brush.Assign(Source.get()), EConvertError);
}

// One entry for each pixel of a 3x2 image, row by row; the 1 hides (0, 0).
const std::vector<uint8_t> FirstHidden{1, 0, 0, 0, 0, 0};

std::unique_ptr<TIcon> MaskedIcon() {
    TBitmap Image;
    Fill(Image, 3, 2);
    auto I = std::make_unique<TIcon>();
    I->SetImage(Image, FirstHidden);
    return I;
}

INSTANTIATE_TEST_SUITE_P(
    Sources, PictureAssignTo,
    ::testing::Values(ImageSource{"PictureOfABitmap",
                                  [] {
                                      auto P = std::make_unique<TPicture>();
                                      Fill(*P->Bitmap(), 3, 2);
                                      return std::unique_ptr<TPersistent>(std::move(P));
                                  },
                                  false, std::vector<uint8_t>(6, 0)},
                      ImageSource{"PictureOfAnIcon",
                                  [] {
                                      auto P = std::make_unique<TPicture>();
                                      // The icon is a temporary destroyed at the end of this
                                      // statement, so the picture must have its own copy by then.
                                      P->SetGraphic(MaskedIcon().get());
                                      return std::unique_ptr<TPersistent>(std::move(P));
                                  },
                                  false, FirstHidden},
                      ImageSource{"Icon", [] { return std::unique_ptr<TPersistent>(MaskedIcon()); },
                                  false, FirstHidden},
                      ImageSource{"EmptyPicture",
                                  [] { return std::unique_ptr<TPersistent>(new TPicture); },
                                  true,
                                  {}}),
    [](const auto& Info) { return Info.param.Name; });

TEST(Picture, LoadFromFileTakesTheClassFromTheContent) {
    // The process number keeps test runs that share a temporary directory from overwriting each
    // other's files.
    const std::string Base =
        ::testing::TempDir() + "korvel_picture_" + std::to_string(::getpid()) + "_";
    TBitmap Source;
    Fill(Source, 3, 3);
    std::vector<uint8_t> Bmp, Ico;
    Source.SaveToStream(Bmp);
    TIcon Icon;
    Icon.SetImage(Source);
    Icon.SaveToStream(Ico);
    auto Write = [](const std::string& Path, const std::vector<uint8_t>& Bytes) {
        // The stream is a temporary, so the file is flushed and closed when the statement ends and
        // is complete before it is loaded.
        std::ofstream(Path, std::ios::binary)
            .write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
    };
    Write(Base + "a.bmp", Bmp);
    Write(Base + "b.ico", Ico);
    Write(Base + "c.ico", Bmp); // the name does not decide
    // The signature of a GIF, which is neither of the two formats, under a name that suggests a
    // bitmap.
    Write(Base + "d.bmp", {'G', 'I', 'F', '8', '9', 'a'});

    TPicture P;
    P.LoadFromFile(Base + "a.bmp");
    ASSERT_NE(dynamic_cast<TBitmap*>(P.Graphic()), nullptr);
    EXPECT_TRUE(PixelsMatch(P.Bitmap()->Pixels(), Pattern));
    P.LoadFromFile(Base + "b.ico");
    ASSERT_NE(dynamic_cast<TIcon*>(P.Graphic()), nullptr);
    EXPECT_EQ(P.Width(), 3);
    P.LoadFromFile(Base + "c.ico");
    EXPECT_NE(dynamic_cast<TBitmap*>(P.Graphic()), nullptr);
    EXPECT_THROW(P.LoadFromFile(Base + "d.bmp"), EInvalidGraphic);
    EXPECT_EQ(P.Graphic(), nullptr);
    // Puts a graphic back, so that the next check can show that a file that cannot be opened
    // empties the picture as well.
    P.LoadFromFile(Base + "a.bmp");
    EXPECT_THROW(P.LoadFromFile(Base + "missing.bmp"), EFOpenError);
    EXPECT_EQ(P.Graphic(), nullptr);

    // Removes the four files written above; missing.bmp was never created.
    for (const char* Name : {"a.bmp", "b.ico", "c.ico", "d.bmp"})
        std::remove((Base + Name).c_str());
}

} // namespace
