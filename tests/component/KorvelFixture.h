#pragma once
// A shown 800x600 form (headless window system) with a skin component on it, and helpers to build
// skin pieces and read what the form's buffer holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Korvel.h"
#include "ui/Application.h"
#include "ui/Form.h"
#include "graphics/Bitmap.h"
#include "window/Headless.h"

// A bitmap of one colour; Key pixels listed as (x, y) get KeyColor.
inline std::unique_ptr<TBitmap> SolidBitmap(int W, int H, TColor Color) {
    auto B = std::make_unique<TBitmap>();
    B->SetSize(W, H);
    if (W > 0 && H > 0) {
        B->Canvas()->Brush()->SetColor(Color);
        B->Canvas()->FillRect(Rect(0, 0, W, H));
    }
    return B;
}

// A strip of Frames frames of FrameWidth columns, frame k in Colors[k]; Extra columns at the
// right end in ExtraColor.
inline std::unique_ptr<TBitmap> StripBitmap(int FrameWidth, int H,
                                            const std::vector<TColor>& Colors, int Extra = 0,
                                            TColor ExtraColor = clWhite) {
    const int Frames = static_cast<int>(Colors.size());
    auto B = SolidBitmap(FrameWidth * Frames + Extra, H, ExtraColor);
    for (int K = 0; K < Frames; ++K) {
        B->Canvas()->Brush()->SetColor(Colors[static_cast<size_t>(K)]);
        B->Canvas()->FillRect(Rect(K * FrameWidth, 0, (K + 1) * FrameWidth, H));
    }
    return B;
}

inline void SaveBitmap(const TBitmap& B, const std::filesystem::path& Path) {
    std::vector<uint8_t> Data;
    B.SaveToStream(Data);
    FILE* F = std::fopen(Path.c_str(), "wb");
    ASSERT_NE(F, nullptr);
    std::fwrite(Data.data(), 1, Data.size(), F);
    std::fclose(F);
}

class KorvelTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetWindowSystem(std::make_unique<THeadlessWindowSystem>());
        Form = new TForm(nullptr);
        Form->SetCaption("Form1");
        Form->SetColor(clRed);
        Form->SetClientWidth(800);
        Form->SetClientHeight(600);
        K = new TKorvel(Form);
        Dir = std::filesystem::temp_directory_path() /
              ("korvel-test-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(Dir);
        std::filesystem::create_directories(Dir);
    }
    void TearDown() override {
        delete Form;
        std::filesystem::remove_all(Dir);
    }

    void Show() {
        Form->Show();
        Settle();
    }
    // Runs the paint cycle that is due and shows it.
    void Settle() {
        Form->Update();
        Form->FlushPresent();
    }
    void SetClientSize(int W, int H) {
        Form->SetClientWidth(W);
        Form->SetClientHeight(H);
        Settle();
    }

    // A pixel of the form's buffer as a colour.
    TColor Px(int X, int Y) const { return PixelToColor(Form->Buffer().At(X, Y)); }
    std::vector<uint32_t> Snapshot() const {
        const TPixelView S = Form->Buffer();
        std::vector<uint32_t> V;
        for (int Y = 0; Y < S.Height; ++Y) V.insert(V.end(), S.Row(Y), S.Row(Y) + S.Width);
        return V;
    }
    THeadlessWindow& Window() const { return HeadlessWindow(Form->Handle()); }
    // A pointer event at (X, Y) in the form's window, as the window system reports it.
    TWindowEvent PointerEvent(TWindowEventKind Kind, int X, int Y, int Button = wbLeft,
                              unsigned Buttons = 0, int Clicks = 1) const {
        TWindowEvent E;
        E.Kind = Kind;
        E.WindowId = Form->Handle()->Id();
        E.X = X;
        E.Y = Y;
        E.Button = Button;
        E.Buttons = Buttons;
        E.Clicks = Clicks;
        return E;
    }
    // The colour the window shows at (X, Y).
    TColor Shown(int X, int Y) const { return PixelToColor(Window().PixelAt(X, Y)); }

    // Puts a picture-skin piece in place.
    void SetPiece(TSkinPiece Piece, const TBitmap& B) {
        K->PictImage()->Picture(Piece)->Assign(const_cast<TBitmap*>(&B));
    }
    void WritePiece(TSkinPiece Piece, const TBitmap& B) {
        SaveBitmap(B, Dir / (std::string(SkinPieceNames[Piece]) + ".bmp"));
    }
    std::string DirPath() const { return Dir.string(); }

    // Compares the buffer with an expected picture, reporting the first mismatching pixel.
    void ExpectBuffer(const std::vector<TColor>& Expected, int W, int H) const {
        for (int Y = 0; Y < H; ++Y)
            for (int X = 0; X < W; ++X)
                if (Px(X, Y) != Expected[static_cast<size_t>(Y * W + X)]) {
                    ADD_FAILURE() << "first mismatch at (" << X << ", " << Y << "): got "
                                  << std::hex << Px(X, Y) << ", expected "
                                  << Expected[static_cast<size_t>(Y * W + X)];
                    return;
                }
    }

    TForm* Form = nullptr;
    TKorvel* K = nullptr;
    std::filesystem::path Dir;
};

// An expected picture: a colour everywhere, then rectangles painted over it in order.
struct TExpected {
    int W, H;
    std::vector<TColor> Pixels;
    TExpected(int AW, int AH, TColor Fill)
        : W(AW), H(AH), Pixels(static_cast<size_t>(AW * AH), Fill) {}
    void Fill(const TRect& R, TColor C) {
        for (int Y = std::max(R.Top, 0); Y < std::min(R.Bottom, H); ++Y)
            for (int X = std::max(R.Left, 0); X < std::min(R.Right, W); ++X)
                Pixels[static_cast<size_t>(Y * W + X)] = C;
    }
};
