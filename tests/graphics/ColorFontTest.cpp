/*
 * Checks the value side of the graphics classes: colours and charsets as numbers and text, font
 * sizes, change reports, and the property tables through which objects are read and written by
 * name. Conversions are mostly run there and back, with a few results fixed by hand so that two
 * matching errors cannot hide each other. The tests share no state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Exception.h"
#include "core/PropInfo.h"
#include "graphics/Bitmap.h"
#include "graphics/Brush.h"
#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Icon.h"
#include "graphics/Picture.h"

namespace {

TEST(Colors, SystemColoursFollowTheFixedSchemeAndPlainOnesStay) {
    struct Case {
        TColor Color;
        uint32_t Pixel;
    };
    // The two number forms order their bytes differently: a pixel has red on top, a TColor has
    // blue there. RGB(1, 2, 3) must give pixel 0x010203. An index the scheme does not know, such
    // as 200, gives black.
    const Case Cases[] = {
        {clBtnFace, 0xD4D0C8},    {clBtnHighlight, 0xFFFFFF}, {clBtnShadow, 0x808080},
        {cl3DDkShadow, 0x404040}, {cl3DLight, 0xE8E8E8},      {clWindowText, 0x000000},
        {clWindow, 0xFFFFFF},     {clBtnText, 0x000000},      {clRed, 0xFF0000},
        {clBlue, 0x0000FF},       {RGB(1, 2, 3), 0x010203},   {SysColor(200), 0x000000},
    };
    // The pixel a canvas draws for the colour: opaque.
    for (const Case& C : Cases)
        EXPECT_EQ(ColorToPixel(C.Color), 0xFF000000u | C.Pixel) << ColorToString(C.Color);
    EXPECT_EQ(ColorToRGB(clBtnFace), RGB(0xD4, 0xD0, 0xC8));
    // A plain colour passes through unchanged; system colours alone are looked up.
    EXPECT_EQ(ColorToRGB(clPurple), clPurple);
    EXPECT_EQ(PixelToColor(0xFF8000), RGB(0xFF, 0x80, 0x00));
}

TEST(Colors, NamesAndNumbersReadBackToTheSameColour) {
    for (TColor C :
         {clBlack, clMaroon, clLime, clYellow, clWhite, clFuchsia, clAqua, clBtnFace, clWindowText,
          cl3DDkShadow, clInfoBk, clNone, clDefault, TColor(47031), TColor(-5), SysColor(99)}) {
        // Values with no name, such as 47031 and -5, have to come out as text that reads back as
        // the same number, negative ones included.
        const std::string Text = ColorToString(C);
        EXPECT_EQ(IdentToColor(Text), std::optional<TColor>(C)) << Text;
    }
    EXPECT_EQ(ColorToString(clRed), "clRed");
    EXPECT_EQ(ColorToString(clBtnFace), "clBtnFace");
    EXPECT_EQ(ColorToString(47031), "47031");
    // Names are matched without regard to case, and a number may be decimal or, after a dollar
    // sign, hexadecimal with or without leading zeros.
    EXPECT_EQ(IdentToColor("CLYELLOW"), clYellow);
    EXPECT_EQ(IdentToColor("$0000FF00"), clLime);
    EXPECT_EQ(IdentToColor("$00FF00"), clLime);
    // 16711680 is 0xFF0000, which is blue because a TColor keeps blue in its high byte.
    EXPECT_EQ(IdentToColor("16711680"), clBlue);
    EXPECT_EQ(IdentToColor("clNoSuchColour"), std::nullopt);
    EXPECT_EQ(IdentToColor(""), std::nullopt);
    // A dollar sign with no digits is no number, and must not be read as 0, which would be black.
    EXPECT_EQ(IdentToColor("$"), std::nullopt);
}

TEST(Fonts, CharsetIdentifiersAndNumbers) {
    EXPECT_EQ(IdentToCharset("DEFAULT_CHARSET"), DEFAULT_CHARSET);
    EXPECT_EQ(IdentToCharset("EASTEUROPE_CHARSET"), EASTEUROPE_CHARSET);
    EXPECT_EQ(IdentToCharset("ansi_charset"), ANSI_CHARSET);
    EXPECT_EQ(IdentToCharset("RUSSIAN_CHARSET"), 204);
    EXPECT_EQ(IdentToCharset("NO_CHARSET"), std::nullopt);
    // 123 has no identifier, so it travels as the text "123", and IdentToCharset has to accept
    // plain numbers as well as names.
    for (int C : {ANSI_CHARSET, DEFAULT_CHARSET, EASTEUROPE_CHARSET, 2, 204, 255, 123})
        EXPECT_EQ(IdentToCharset(CharsetToIdent(C)), C) << CharsetToIdent(C);
    EXPECT_EQ(CharsetToIdent(EASTEUROPE_CHARSET), "EASTEUROPE_CHARSET");
    EXPECT_EQ(CharsetToIdent(123), "123");
}

TEST(Fonts, SizeAndHeightConvertAtNinetySixDpi) {
    struct Case {
        int Height, Size;
    };
    // Size = -Height * 72 / 96, rounded: a positive Height (a cell height) is a negative size.
    for (const Case C : {Case{-11, 8}, Case{-13, 10}, Case{-15, 11}, Case{-16, 12}, Case{16, -12},
                         Case{-2, 2}, Case{3, -2}, Case{0, 0}}) {
        TFont F;
        F.SetHeight(C.Height);
        EXPECT_EQ(F.Size(), C.Size) << C.Height;
    }
    TFont F;
    F.SetSize(12);
    // The reverse is -Size * 96 / 72, rounded: 12 gives exactly -16, and 8 gives -10.67, hence
    // -11.
    EXPECT_EQ(F.Height(), -16);
    F.SetSize(8);
    EXPECT_EQ(F.Height(), -11);
    // Every size reads back as set, negative ones too.
    for (const int Size : {-1000000, -32769, -2, -1, 0, 1, 2, 11, 32765, 1000000}) {
        F.SetSize(Size);
        // Rounding the height shifts it by at most half a pixel, which is 0.375 of a size unit, so
        // rounding back finds the same size. Size 1 becomes height -1, and that is 0.75, rounded
        // to 1.
        EXPECT_EQ(F.Size(), Size);
    }
    // A negative size opens the face of its magnitude.
    F.SetName("DejaVu Sans");
    F.SetSize(-20);
    TFont G;
    G.SetName("DejaVu Sans");
    G.SetSize(20);
    // The handles themselves are compared, so two fonts with the same name and magnitude must
    // share one opened face.
    EXPECT_EQ(F.Handle(), G.Handle());
    // Absurd sizes still open a face, limited in size.
    F.SetName("DejaVu Sans");
    F.SetHeight(-2000000000);
    EXPECT_NE(F.Handle(), nullptr);
}

TEST(Fonts, EverySetterAndAssignReportAChange) {
    TFont F;
    int Changes = 0;
    F.OnChange = [&] { ++Changes; };
    F.SetName(F.Name()); // unchanged values count too
    F.SetHeight(-20);
    // Replaces the height set just before; the two are views of one value, yet each call counts as
    // a change.
    F.SetSize(10);
    F.SetStyle(fsItalic);
    F.SetColor(clRed);
    F.SetCharset(EASTEUROPE_CHARSET);
    // One report for each of the six calls, the first included although it sets the name the font
    // already had.
    EXPECT_EQ(Changes, 6);

    TFont G;
    G.Assign(&F);
    EXPECT_EQ(G.Name(), F.Name());
    EXPECT_EQ(G.Height(), F.Height());
    EXPECT_EQ(G.Style(), TFontStyles(fsItalic));
    EXPECT_EQ(G.Color(), clRed);
    EXPECT_EQ(G.Charset(), EASTEUROPE_CHARSET);
    // Null is an error here, not a request to reset the font.
    EXPECT_THROW(G.Assign(nullptr), Exception);
}

TEST(Brushes, AColourMakesAClearBrushSolid) {
    TBrush B;
    int Changes = 0;
    B.OnChange = [&] { ++Changes; };
    B.SetStyle(bsClear);
    B.SetColor(clRed);
    EXPECT_EQ(B.Style(), bsSolid);
    // SetColor changes both colour and style but reports once, so the two calls make two reports.
    EXPECT_EQ(Changes, 2);
    TBrush C;
    C.Assign(&B);
    EXPECT_EQ(C.Color(), clRed);
}

// The published properties that stored descriptions read and write.
TEST(GraphicsClassInfo, FontPropertiesAreWiredToTheirSetters) {
    const TClassInfo& Info = TFont::StaticClassInfo();
    std::vector<std::string> Names;
    for (const TPropInfo* P : Info.AllProps()) Names.push_back(P->Name);
    // The order counts in this comparison. Size is not among the names: Height stands for it, and
    // storing both would set one value twice.
    EXPECT_EQ(Names, (std::vector<std::string>{"Charset", "Color", "Height", "Name", "Style"}));
    for (const TPropInfo* P : Info.AllProps()) EXPECT_FALSE(P->HasDefault) << P->Name;

    TFont F;
    // Values go in through the table and are read below through the font's own methods, which
    // shows that each entry reaches the right setter.
    Info.FindProp("Charset")->SetOrd(&F, EASTEUROPE_CHARSET);
    Info.FindProp("Color")->SetOrd(&F, clYellow);
    Info.FindProp("Height")->SetOrd(&F, -15);
    Info.FindProp("Name")->SetStr(&F, "Verdana");
    const TPropInfo* Style = Info.FindProp("Style");
    // These two are ASSERTs because the lines below dereference EnumNames and index it up to 3.
    ASSERT_NE(Style->EnumNames, nullptr);
    ASSERT_EQ(Style->EnumNames->size(), 4u);
    // Bit i stands for EnumNames[i].
    Style->SetOrd(&F, int64_t(1) << 0 | int64_t(1) << 3);
    EXPECT_EQ((*Style->EnumNames)[0], "fsBold");
    EXPECT_EQ((*Style->EnumNames)[3], "fsStrikeOut");
    // Bits 0 and 3 make the number 9, which must arrive as bold and strike-out. The order of
    // EnumNames and the font's own flags have to agree for that.
    EXPECT_EQ(F.Style(), TFontStyles(fsBold | fsStrikeOut));
    EXPECT_EQ(F.Charset(), EASTEUROPE_CHARSET);
    EXPECT_EQ(F.Color(), clYellow);
    EXPECT_EQ(F.Height(), -15);
    EXPECT_EQ(F.Name(), "Verdana");
    EXPECT_EQ(Info.FindProp("Height")->GetOrd(&F), -15);
    EXPECT_EQ(Info.FindProp("Name")->GetStr(&F), "Verdana");
    // The kind is checked apart from the value, since Color is set through SetOrd just as Height
    // is.
    EXPECT_EQ(Info.FindProp("Color")->Kind, TPropKind::Color);
    EXPECT_EQ(Style->Kind, TPropKind::Set);
}

TEST(GraphicsClassInfo, GraphicsCarryTheirDataAsBinary) {
    for (const TClassInfo* Info :
         {&TPicture::StaticClassInfo(), &TBitmap::StaticClassInfo(), &TIcon::StaticClassInfo()}) {
        const TPropInfo* Data = Info->FindProp("Data");
        // Stops the test before a null Data is dereferenced; the message names the class that
        // lacks the property.
        ASSERT_NE(Data, nullptr) << Info->Name;
        EXPECT_EQ(Data->Kind, TPropKind::Binary);
        // Both directions must be present, or the data could be written and not read back, or the
        // reverse.
        EXPECT_TRUE(Data->GetData && Data->SetData);
    }
    EXPECT_TRUE(TBitmap::StaticClassInfo().InheritsFrom(TGraphic::StaticClassInfo()));
    EXPECT_TRUE(TIcon::StaticClassInfo().InheritsFrom(TGraphic::StaticClassInfo()));
    TBitmap B;
    EXPECT_EQ(B.ClassName(), "TBitmap");
}

} // namespace
