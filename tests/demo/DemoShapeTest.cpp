// The demo's two skins at its sizes and odd ones, at scale 1 and 2: every pixel is painted by the
// cycle as when the form's colour went everywhere first, and the window's shape, built from where
// the key colour may be, is the shape of every pixel.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Unit1.h"
#include "core/SysUtils.h"
#include "ui/Application.h"
#include "ui/Scale.h"
#include "window/Headless.h"
#include "window/ShapeMask.h"

namespace fs = std::filesystem;

namespace {
constexpr TColor Poison = static_cast<TColor>(0x563412);

class DemoShape : public ::testing::Test {
protected:
    void SetUp() override {
        SetWindowSystem(std::make_unique<THeadlessWindowSystem>(Rect(0, 0, 3840, 2160),
                                                                Rect(0, 0, 3840, 2160)));
        Saved = Application;
        Application = &App;
        OldDir = fs::current_path();
        // The start-up reads "pak2" from the current directory: the one beside the program.
        fs::current_path(fs::path(ParamStr(0)).parent_path());
    }
    void TearDown() override {
        while (App.ComponentCount() > 0) delete App.Components(App.ComponentCount() - 1);
        Application = Saved;
        fs::current_path(OldDir);
        SetDisplayScale(0);
    }
    TApplication App{nullptr};
    TApplication* Saved = nullptr;
    fs::path OldDir;
};

std::vector<uint32_t> Pixels(const THeadlessWindow& W) {
    const TPixelView V = W.Shown();
    std::vector<uint32_t> Out;
    for (int Y = 0; Y < V.Height; ++Y)
        for (int X = 0; X < V.Width; ++X) Out.push_back(V.At(X, Y) & 0xFFFFFF);
    return Out;
}
} // namespace

TEST_F(DemoShape, EverySkinSizeAndScalePaintsEachPixelAsBeforeAndCutsTheSameShape) {
    for (const int S : {1, 2}) {
        SetDisplayScale(S);
        TForm1* F = nullptr;
        App.CreateForm(&F);
        F->Show();
        App.ProcessMessages();
        THeadlessWindow& W = HeadlessWindow(F->Handle());
        ASSERT_TRUE(W.Shaped());
        for (const bool Picture : {false, true}) {
            if (Picture) F->ChangeSkinClick(F->ChangeSkin);
            // Each a new size: the skin switch gives the window its stable size back.
            for (const TPoint Size : {TPoint{801, 599}, TPoint{800 * S, 600 * S}, TPoint{1033, 771},
                                      TPoint{3840, 2160}}) {
                SCOPED_TRACE("scale " + std::to_string(S) + (Picture ? ", picture" : ", file") +
                             " skin, " + std::to_string(Size.X) + "x" + std::to_string(Size.Y));
                F->SetClientWidth(Size.X);
                F->SetClientHeight(Size.Y);
                App.ProcessMessages();
                const int Width = F->ClientWidth(), Height = F->ClientHeight();
                ASSERT_EQ(W.Bounds().Width(), Width);

                // The shape of the new size against one read from every pixel.
                const TShapeMask& Mask = W.ShapeMask();
                TShapeMask Full;
                Full.Rebuild(W.Shown(), ColorToPixel(clRed));
                ASSERT_EQ(Mask.Width(), Width);
                EXPECT_TRUE(Mask.Bits() == Full.Bits()) << "the shapes differ";
                EXPECT_LT(Mask.PixelsRead(), int64_t{Width} * Height);
                std::printf("  [ scale %d %s %dx%d: the shape read %.1f %% of the pixels ]\n", S,
                            Picture ? "picture" : "file", Width, Height,
                            100.0 * Mask.PixelsRead() / (double(Width) * Height));

                // A cycle over pixels that held something else paints them all, as the form's
                // colour everywhere and then the controls over it do.
                TCanvas* C = F->Canvas();
                C->Brush()->SetColor(Poison);
                C->FillRect(F->ClientRect());
                F->Repaint();
                const std::vector<uint32_t> Cycle = Pixels(W);
                C = F->Canvas();
                C->Brush()->SetColor(F->Color());
                C->FillRect(F->ClientRect());
                for (int I = 0; I < F->ControlCount(); ++I)
                    if (TControl* Child = F->Controls(I); Child->Visible())
                        Child->PaintControl(IntersectRect(Child->BoundsRect(), F->ClientRect()));
                F->FlushPresent();
                const std::vector<uint32_t> Twice = Pixels(W);
                ASSERT_EQ(Cycle.size(), Twice.size());
                for (size_t I = 0; I < Cycle.size(); ++I)
                    ASSERT_EQ(Cycle[I], Twice[I])
                        << "first difference at (" << I % Width << ", " << I / Width << ")";
            }
        }
        delete F;
    }
}
