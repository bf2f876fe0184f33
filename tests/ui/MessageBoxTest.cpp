// The message box the application draws for a window system without one of its own: what it
// shows, where, how it ends, the modal loop it runs, and the text wrapped into it.
#include "ui/HeadlessFixture.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/Canvas.h"
#include "ui/MessageBox.h"
#include "ui/SpeedButton.h"

namespace {
// A headless window system with no message box: the application draws its own. With
// RefuseWindows set it can create no window either.
class TNoBoxWindowSystem : public THeadlessWindowSystem {
public:
    bool ShowMessage(const std::string&, const std::string&, INativeWindow*) override {
        ++Asked;
        return false;
    }
    std::unique_ptr<INativeWindow> CreateWindow(const std::string& Title, const TRect& Bounds,
                                                bool Borderless) override {
        if (RefuseWindows) return nullptr;
        return THeadlessWindowSystem::CreateWindow(Title, Bounds, Borderless);
    }
    int Asked = 0;
    bool RefuseWindows = false;
};

// The drawn box, when one exists.
TMessageForm* Box() {
    for (TCustomForm* F : TCustomForm::Forms())
        if (auto* B = dynamic_cast<TMessageForm*>(F)) return B;
    return nullptr;
}

TPoint Centre(const TRect& R) { return {R.Left + R.Width() / 2, R.Top + R.Height() / 2}; }

constexpr unsigned XK_Return = 0xff0d, XK_Escape = 0xff1b;
} // namespace

class MessageBoxTest : public HeadlessTest {
public:
    void SetUp() override {
        auto Owned = std::make_unique<TNoBoxWindowSystem>();
        NoBox = Owned.get();
        SetWindowSystem(std::move(Owned));
        System = &Headless();
        App.SetTitle("Probe");
    }

    // Shows an error for Text; while the box is up, Act runs once with it (when nothing else is
    // queued). Act is to end the box; if it does not, the loop drains and the application ends.
    void ShowError(const std::string& Text, const std::function<void(TMessageForm&)>& Act) {
        bool Acted = false;
        System->OnIdle = [&] {
            if (Acted) return;
            Acted = true;
            TMessageForm* B = Box();
            ASSERT_NE(B, nullptr);
            Act(*B);
        };
        const EInvalidOperation E(Text);
        App.ShowException(&E);
        System->OnIdle = nullptr;
        EXPECT_TRUE(Acted);
    }

    // Sends E to the box's window.
    void Post(TMessageForm& B, TWindowEvent E) {
        E.WindowId = B.Handle()->Id();
        System->Push(E);
    }
    void Click(TMessageForm& B, TControl* C) {
        const TRect R = C->BoundsRect();
        TWindowEvent E;
        E.X = R.Left + R.Width() / 2;
        E.Y = R.Top + R.Height() / 2;
        E.Kind = TWindowEventKind::MouseDown;
        Post(B, E);
        E.Kind = TWindowEventKind::MouseUp;
        Post(B, E);
    }

    TNoBoxWindowSystem* NoBox = nullptr;
};

TEST_F(MessageBoxTest, TheBoxShowsTheTitleTheTextAndAnOkButtonCentredOverTheMainForm) {
    TForm* Main = nullptr;
    App.CreateForm(&Main);
    Main->SetBounds(400, 300, 600, 400);
    Main->Show();
    Pump();
    ShowError("Cannot open the file", [&](TMessageForm& B) {
        EXPECT_EQ(B.Caption(), "Probe");
        THeadlessWindow& W = Window(&B);
        EXPECT_EQ(W.Title(), "Probe");
        EXPECT_TRUE(W.Visible());
        EXPECT_FALSE(W.Borderless());
        EXPECT_EQ(B.Lines(), (std::vector<std::string>{"Cannot open the file"}));
        EXPECT_EQ(B.OkButton()->Caption(), "OK");
        const TPoint Over = Centre(Main->BoundsRect()), Box = Centre(W.Bounds());
        EXPECT_LE(std::abs(Over.X - Box.X), 1);
        EXPECT_LE(std::abs(Over.Y - Box.Y), 1);
        // A fixed size: the limits are the size.
        EXPECT_EQ(W.SizeLimits(), (TSizeLimits{W.Bounds().Width(), W.Bounds().Height(),
                                               W.Bounds().Width(), W.Bounds().Height()}));

        // The face is the button face; the text is drawn in its rectangle and nowhere else
        // above the button, with a margin all round.
        const TRect T = B.TextRect();
        const uint32_t Face = ColorToPixel(clBtnFace);
        EXPECT_GE(T.Left, TMessageForm::Margin);
        EXPECT_GE(T.Top, TMessageForm::Margin);
        int Dark = 0;
        for (int Y = 0; Y < B.OkButton()->Top(); ++Y)
            for (int X = 0; X < W.Bounds().Width(); ++X) {
                const uint32_t P = W.PixelAt(X, Y);
                if (P == Face) continue;
                ASSERT_TRUE(PtInRect(T, {X, Y})) << PixelText(X, Y, PixelToColor(P));
                if ((P & 0xFF) < 0x60) ++Dark;
            }
        EXPECT_GT(Dark, 20); // the letters, in the window text colour
        Click(B, B.OkButton());
    });
    EXPECT_EQ(NoBox->Asked, 1);
    EXPECT_EQ(Box(), nullptr); // freed when it ended
    EXPECT_FALSE(App.Terminated());
    EXPECT_EQ(System->DrainedWaits(), 0); // the button ended the loop, not the drained queue
}

TEST_F(MessageBoxTest, EnterEscapeTheButtonAndTheWindowsCloseEachEndTheBox) {
    struct TCase {
        const char* Name;
        std::function<void(MessageBoxTest&, TMessageForm&)> End;
    } Cases[] = {
        {"OK button", [](MessageBoxTest& T, TMessageForm& B) { T.Click(B, B.OkButton()); }},
        {"Enter",
         [](MessageBoxTest& T, TMessageForm& B) {
             TWindowEvent E;
             E.Kind = TWindowEventKind::KeyDown;
             E.Key = XK_Return;
             E.Text = "\r";
             T.Post(B, E);
         }},
        {"Escape",
         [](MessageBoxTest& T, TMessageForm& B) {
             TWindowEvent E;
             E.Kind = TWindowEventKind::KeyDown;
             E.Key = XK_Escape;
             E.Text = "\x1b";
             T.Post(B, E);
         }},
        {"close",
         [](MessageBoxTest& T, TMessageForm& B) {
             TWindowEvent E;
             E.Kind = TWindowEventKind::CloseRequest;
             T.Post(B, E);
         }},
    };
    TForm* Main = nullptr;
    App.CreateForm(&Main);
    Main->Show();
    Pump();
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        ShowError("Refused", [&](TMessageForm& B) { C.End(*this, B); });
        EXPECT_EQ(Box(), nullptr);
        EXPECT_FALSE(App.Terminated());
        EXPECT_EQ(System->DrainedWaits(), 0);
        EXPECT_TRUE(Main->Showing()); // closing the box is not closing the main form
    }
}

TEST_F(MessageBoxTest, WhileTheBoxIsUpTheOtherFormsGetNoInputButStillRepaint) {
    TForm* Main = nullptr;
    App.CreateForm(&Main);
    Main->SetBounds(100, 100, 300, 200);
    int Heard = 0;
    Main->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++Heard; };
    Main->OnKeyDown = [&](TObject*, WORD&, TShiftState) { ++Heard; };
    Main->OnMouseWheel = [&](TObject*, TShiftState, int, TPoint, bool&) { ++Heard; };
    Main->Show();
    Pump();
    const uint32_t MainId = Main->Handle()->Id();
    int Step = 0;
    System->OnIdle = [&] {
        TMessageForm* B = Box();
        ASSERT_NE(B, nullptr);
        TWindowEvent E;
        E.WindowId = MainId;
        switch (Step++) {
        case 0:
            for (const TWindowEventKind K :
                 {TWindowEventKind::MouseDown, TWindowEventKind::MouseUp, TWindowEventKind::KeyDown,
                  TWindowEventKind::MouseWheel, TWindowEventKind::CloseRequest}) {
                E.Kind = K;
                E.Key = XK_Escape;
                System->Push(E);
            }
            Window(Main).ClearPresents();
            E.Kind = TWindowEventKind::Exposed;
            System->Push(E);
            break;
        default:
            EXPECT_EQ(Heard, 0);
            EXPECT_TRUE(Main->Showing());                  // its close request went nowhere
            EXPECT_FALSE(Window(Main).Presents().empty()); // the expose was shown again
            E.WindowId = B->Handle()->Id();
            E.Kind = TWindowEventKind::CloseRequest;
            System->Push(E);
            System->OnIdle = nullptr;
        }
    };
    const EInvalidOperation E("Busy");
    App.ShowException(&E);
    EXPECT_EQ(Step, 2);
    EXPECT_EQ(Box(), nullptr);
    // With the box gone, the main form hears again.
    Down(Main, 5, 5);
    EXPECT_EQ(Heard, 1);
}

TEST_F(MessageBoxTest, WithoutAShownMainFormTheBoxIsCentredOnTheScreen) {
    ShowError("Nothing shown yet", [&](TMessageForm& B) {
        const TPoint Screen = Centre(System->ScreenRect()), Box = Centre(Window(&B).Bounds());
        EXPECT_LE(std::abs(Screen.X - Box.X), 1);
        EXPECT_LE(std::abs(Screen.Y - Box.Y), 1);
        Click(B, B.OkButton());
    });
}

TEST_F(MessageBoxTest, AnErrorWhileTheBoxIsUpAndABoxThatCannotBeShownGoToStandardError) {
    testing::internal::CaptureStderr();
    ShowError("First", [&](TMessageForm& B) {
        const EInvalidOperation Second("Second");
        App.ShowException(&Second);
        EXPECT_EQ(Box(), &B); // no box over the box
        Click(B, B.OkButton());
    });
    NoBox->RefuseWindows = true;
    const EInvalidOperation Third("Third");
    App.ShowException(&Third);
    EXPECT_EQ(Box(), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Probe: Second\nProbe: Third\n");
}

class WrapTextTest : public ::testing::Test {
protected:
    int Width(const std::string& S) { return Measure.TextWidth(S); }
    TCanvas Measure;
};

TEST_F(WrapTextTest, BreaksAtLineBreaksBetweenWordsAndInsideLongWords) {
    // Short text stays whole; line breaks stand; spaces and breaks at the end add nothing.
    EXPECT_EQ(WrapText("One line", Measure, 400, 10), (std::vector<std::string>{"One line"}));
    EXPECT_EQ(WrapText("First\r\n\nThird\n \n", Measure, 400, 10),
              (std::vector<std::string>{"First", "", "Third"}));
    EXPECT_EQ(WrapText("", Measure, 400, 10), (std::vector<std::string>{""}));

    // Words fill each line as far as it goes, and no further.
    std::string Text;
    for (int I = 0; I < 40; ++I) Text += "word" + std::to_string(I) + " ";
    const int Limit = 200;
    const std::vector<std::string> Lines = WrapText(Text, Measure, Limit, 100);
    ASSERT_GT(Lines.size(), 3u);
    std::string Joined;
    for (size_t I = 0; I < Lines.size(); ++I) {
        EXPECT_LE(Width(Lines[I]), Limit) << Lines[I];
        if (I + 1 < Lines.size()) {
            const std::string Next = Lines[I + 1].substr(0, Lines[I + 1].find(' '));
            EXPECT_GT(Width(Lines[I] + " " + Next), Limit) << "room left on " << Lines[I];
        }
        Joined += Lines[I] + " ";
    }
    EXPECT_EQ(Joined, Text);

    // A word longer than a line is cut at characters (whole UTF-8 sequences), each piece as long
    // as fits.
    std::string Long;
    for (int I = 0; I < 60; ++I) Long += "\xC3\xA9"; // é
    const std::vector<std::string> Pieces = WrapText("x " + Long, Measure, 100, 100);
    ASSERT_GE(Pieces.size(), 3u);
    EXPECT_EQ(Pieces[0], "x");
    std::string Rejoined;
    for (size_t I = 1; I < Pieces.size(); ++I) {
        EXPECT_LE(Width(Pieces[I]), 100);
        if (I + 1 < Pieces.size()) {
            EXPECT_GT(Width(Pieces[I] + "\xC3\xA9"), 100);
        }
        Rejoined += Pieces[I];
    }
    EXPECT_EQ(Rejoined, Long);
}

TEST_F(WrapTextTest, TextBeyondTheLastLineIsCutWithAnEllipsis) {
    EXPECT_EQ(WrapText("a\nb\nc\nd", Measure, 400, 2), (std::vector<std::string>{"a", "b\u2026"}));
    EXPECT_EQ(WrapText("a\nb", Measure, 400, 2), (std::vector<std::string>{"a", "b"}));
    // A huge text is cut.
    const std::vector<std::string> Lines = WrapText(std::string(4 << 20, 'x'), Measure, 100, 3);
    ASSERT_EQ(Lines.size(), 3u);
    EXPECT_EQ(Lines[2].substr(Lines[2].size() - 3), "\u2026");
}

TEST_F(MessageBoxTest, ALongMessageMakesATallerBoxThatStaysInTheWorkArea) {
    std::string Text;
    for (int I = 0; I < 5000; ++I) Text += "error ";
    ShowError(Text, [&](TMessageForm& B) {
        EXPECT_GT(B.Lines().size(), 5u);
        const TRect R = Window(&B).Bounds();
        EXPECT_LE(R.Width(), TMessageForm::MaxTextWidth + 2 * TMessageForm::Margin);
        const TRect Work = System->WorkArea();
        EXPECT_EQ(IntersectRect(R, Work), R);
        // The button lies below the last line, inside the window.
        EXPECT_GE(B.OkButton()->Top(), B.TextRect().Bottom);
        EXPECT_LE(B.OkButton()->BoundsRect().Bottom, R.Height());
        Click(B, B.OkButton());
    });
}
