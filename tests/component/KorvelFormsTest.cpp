// The close and minimize buttons of a second window: a main form and another form, each with its
// own skin component, with CloseClosesForm and MinimizeForm off (the whole application) and on
// (the button's own form).
#include <filesystem>
#include <string>

#include "KorvelFixture.h"

namespace {
// Minimize at (347, 8)-(357, 18) and close at (377, 8)-(387, 18) of a 400-pixel-wide component.
constexpr int MinimizeX = 350, CloseX = 380, ButtonY = 10;
} // namespace

class KorvelFormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetWindowSystem(std::make_unique<THeadlessWindowSystem>());
        Saved = Application;
        Dir = std::filesystem::temp_directory_path() /
              ("korvel-forms-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(Dir);
        for (TSkinPiece Piece : {spMinimize, spClose, spMaximize})
            SaveBitmap(*SolidBitmap(30, 10, clGray),
                       Dir / (std::string(SkinPieceNames[Piece]) + ".bmp"));
        Open();
    }
    void TearDown() override {
        Application = Saved;
        App.reset();
        std::filesystem::remove_all(Dir);
    }

    // A fresh application (the actions of the buttons go to it) with its main form and a second
    // form, each 400 x 300 with a skin component, both shown.
    void Open() {
        App = std::make_unique<TApplication>(nullptr);
        Application = App.get();
        App->CreateForm(&Main);
        Second = new TForm(App.get());
        for (TForm* F : {Main, Second}) {
            F->SetClientWidth(400);
            F->SetClientHeight(300);
            auto* K = new TKorvel(F);
            K->SetAC(30);
            K->SetBitmapDir(Dir.string());
            (F == Main ? MainSkin : SecondSkin) = K;
            F->Show();
        }
        App->ProcessMessages();
    }

    TKorvel* Skin(TForm* F) const { return F == Main ? MainSkin : SecondSkin; }
    void Send(TForm* F, TWindowEventKind Kind, int X, int Y) {
        TWindowEvent E;
        E.Kind = Kind;
        E.WindowId = F->Handle()->Id();
        E.X = X;
        E.Y = Y;
        E.Button = wbLeft;
        Headless().Push(E);
        App->ProcessMessages();
    }
    void Click(TForm* F, int X, int Y) {
        Send(F, TWindowEventKind::MouseDown, X, Y);
        Send(F, TWindowEventKind::MouseUp, X, Y);
    }
    static bool Minimized(TForm* F) {
        return HeadlessWindow(F->Handle()).State() == TNativeWindowState::Minimized;
    }

    std::unique_ptr<TApplication> App;
    TForm* Main = nullptr;
    TForm* Second = nullptr;
    TKorvel* MainSkin = nullptr;
    TKorvel* SecondSkin = nullptr;
    TApplication* Saved = nullptr;
    std::filesystem::path Dir;
};

TEST_F(KorvelFormsTest, TheCloseButtonEndsTheApplicationOrClosesItsOwnForm) {
    struct TCase {
        const char* Name;
        bool CloseClosesForm;
        bool OnMain;    // the main form's close button, else the second form's
        bool Refuse;    // the form's OnCloseQuery refuses
        int Queries;    // OnCloseQuery asked
        int Closes;     // OnClose ran
        bool Ended;     // the application ends
        bool MainShown; // after the click
        bool SecondShown;
    };
    const TCase Cases[] = {
        {"off, second form", false, false, false, 0, 0, true, true, true},
        {"off, refusing second form", false, false, true, 0, 0, true, true, true},
        {"on, second form", true, false, false, 1, 1, false, true, false},
        {"on, refusing second form", true, false, true, 1, 0, false, true, true},
        {"on, main form", true, true, false, 1, 1, true, true, true},
        {"on, refusing main form", true, true, true, 1, 0, false, true, true},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Name);
        Open();
        TForm* F = C.OnMain ? Main : Second;
        Skin(F)->SetACloseClosesForm(C.CloseClosesForm);
        int Queries = 0, Closes = 0;
        F->OnCloseQuery = [&](TObject*, bool& CanClose) {
            ++Queries;
            CanClose = !C.Refuse;
        };
        F->OnClose = [&](TObject*, TCloseAction&) { ++Closes; };

        Click(F, CloseX, ButtonY);
        EXPECT_EQ(Queries, C.Queries);
        EXPECT_EQ(Closes, C.Closes);
        EXPECT_EQ(App->Terminated(), C.Ended);
        EXPECT_EQ(Main->Showing(), C.MainShown);
        EXPECT_EQ(Second->Showing(), C.SecondShown);
        EXPECT_EQ(Skin(F)->CloseState(), 1);
    }
}

TEST_F(KorvelFormsTest, TheMinimizeButtonMinimizesEveryWindowOrItsOwnForm) {
    // Off, the second form's button minimizes both windows; on, only its own.
    Click(Second, MinimizeX, ButtonY);
    EXPECT_TRUE(Minimized(Main));
    EXPECT_TRUE(Minimized(Second));

    for (TForm* F : {Main, Second}) F->SetWindowState(wsNormal);
    App->ProcessMessages();
    ASSERT_FALSE(Minimized(Main));
    Skin(Second)->SetAMinimizeForm(true);
    Click(Second, MinimizeX, ButtonY);
    EXPECT_FALSE(Minimized(Main));
    EXPECT_TRUE(Minimized(Second));
    EXPECT_EQ(Second->WindowState(), wsMinimized);
    EXPECT_EQ(Skin(Second)->MinimizeState(), 1);
}
