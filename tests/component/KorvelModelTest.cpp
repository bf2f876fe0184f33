// The component's properties, construction, ownership and stored form.
#include "KorvelFixture.h"

#include <algorithm>
#include <functional>
#include <utility>

#include "core/Exception.h"
#include "core/PropInfo.h"
#include "core/Registration.h"
#include "graphics/BmpCodec.h"
#include "streaming/FormStream.h"

// Drives the component through its setters, then checks getters, pixels of a headless window, or
// the text it is stored as. Three kinds of write are told apart: some reload the skin and paint
// before the setter returns, some leave the painting to the next cycle, which Settle runs, and
// some only store a value. The storage tests write the form to text and read it into a fresh
// TForm, so what comes back rests on construction plus the text. The later tests bind events by
// method name to a host form and check the registration hooks. Form, K and Dir belong to the
// fixture, so a test that deletes Form also sets it to null.
TEST_F(KorvelTest, ConstructionGivesTheDocumentedValues) {
    EXPECT_EQ(K->Caption(), "Form1");
    EXPECT_EQ(K->Caption_Hpos(), 20);
    EXPECT_EQ(K->Caption_Vpos(), -2);
    EXPECT_EQ(K->Caption_Height(), CaptionButtonHeight());
    EXPECT_TRUE(K->TransparentColor());
    EXPECT_EQ(K->TransparentColorValue(), 0);
    EXPECT_EQ(K->TypeSkin(), tsFile);
    EXPECT_EQ(K->BackgroundStyle(), bsFill);
    EXPECT_EQ(K->Gradient(), 0);
    EXPECT_FALSE(K->LockSizes());
    EXPECT_FALSE(K->CaptionDblClickMaximize());
    EXPECT_FALSE(K->CloseClosesForm());
    EXPECT_FALSE(K->MinimizeForm());
    EXPECT_EQ(K->ResizeBorder(), 0);
    EXPECT_FALSE(K->AutoAnchor());
    EXPECT_EQ(K->StableWidth(), 0);
    EXPECT_EQ(K->StableHeight(), 0);
    EXPECT_EQ(K->IconLeft(), 0);
    EXPECT_EQ(K->IconTop(), 0);
    EXPECT_EQ(K->DirImage(), "");
    // No window has been shown here, so the button states and rectangles still hold their starting
    // values.
    EXPECT_EQ(K->MinimizeState(), 0);
    EXPECT_EQ(K->CloseState(), 0);
    EXPECT_EQ(K->MaximizeState(), 0);
    EXPECT_EQ(K->MinimizeRect(), TRect{});
    EXPECT_EQ(K->CloseRect(), TRect{});
    EXPECT_EQ(K->MaximizeRect(), TRect{});
    // The file skin and the picture skin hold separate position objects that start with equal
    // values, so a mix-up of the two sets would not show in this test.
    struct {
        TButtonPosition* Pos;
        int Right;
    } Positions[] = {{K->ImgMinimizePos(), 53}, {K->ImgMaximizePos(), 38}, {K->ImgClosePos(), 23},
                     {K->PicMinimizePos(), 53}, {K->PicMaximizePos(), 38}, {K->PicClosePos(), 23}};
    for (auto& P : Positions) {
        EXPECT_EQ(P.Pos->Right(), P.Right);
        EXPECT_EQ(P.Pos->Top(), 8);
    }
    // The two stores are empty in different ways: a file piece is a bitmap object without an
    // image, while a picture has no graphic object at all and gives null.
    for (int I = 0; I < SkinPieceCount; ++I) {
        EXPECT_TRUE(K->SkinBitmaps(I)->Empty()) << SkinPieceNames[static_cast<size_t>(I)];
        EXPECT_EQ(K->PictImage()->Picture(I)->Graphic(), nullptr);
    }
    EXPECT_TRUE(K->Icon()->Empty());
}

// The form is first given values unlike those the component imposes, so each check on it proves a
// change made by the constructor. The height limit, for instance, has to come down from 5000 to
// the work area.
TEST_F(KorvelTest, ConstructionTakesTheOwnerFormOver) {
    TForm Other(nullptr);
    Other.SetBorderStyle(bsSizeable);
    Other.Constraints()->SetMaxHeight(5000);
    Other.SetDoubleBuffered(false);
    // Freed by Other, its owner, so there is no delete here.
    auto* C = new TKorvel(&Other);
    EXPECT_EQ(C->Parent(), &Other);
    EXPECT_EQ(C->Owner(), &Other);
    EXPECT_EQ(Other.BorderStyle(), ::bsNone);
    EXPECT_TRUE(Other.DoubleBuffered());
    EXPECT_EQ(Other.Constraints()->MaxHeight(), Screen->WorkAreaHeight());
    EXPECT_EQ(C->Align(), alClient);
}

// Undoes by hand what the constructor imposed on the form and on the alignment, then calls Paint
// directly: the hold is renewed by painting, so code that changes these properties on a live form
// loses its change at the next paint.
TEST_F(KorvelTest, EveryPaintAssertsTheHoldOnTheForm) {
    Show();
    Form->Constraints()->SetMaxHeight(0);
    Form->SetBorderStyle(bsSingle);
    K->SetAlign(alNone);
    K->Paint();
    EXPECT_EQ(Form->Constraints()->MaxHeight(), Screen->WorkAreaHeight());
    EXPECT_EQ(Form->BorderStyle(), ::bsNone);
    EXPECT_EQ(K->Align(), alClient);
    EXPECT_EQ(K->Width(), 800);
}

// The owner is a plain component, so there is neither a form to become the parent nor a title to
// take the caption from. Values that do not depend on a form, such as the caption offset of -2,
// are set all the same.
TEST_F(KorvelTest, AComponentWithoutAFormOwnerSkipsTheFormSteps) {
    TComponent Holder(nullptr);
    auto* C = new TKorvel(&Holder);
    EXPECT_EQ(C->Parent(), nullptr);
    EXPECT_EQ(C->Caption(), "");
    EXPECT_EQ(C->Caption_Vpos(), -2);
    C->SkinRepaint(); // nothing to draw on, nothing to hold: no failure either
}

TEST_F(KorvelTest, RepaintWritesReloadTheSkinAndPaintAtOnce) {
    WritePiece(spLeftTop, *SolidBitmap(10, 10, clBlue));
    K->SetBitmapDir(DirPath());
    Show();
    ASSERT_EQ(K->SkinBitmaps(spLeftTop)->Width(), 10);

    // Every repaint-type write, even of the value already held, reads the files again and
    // draws straight away, before any paint cycle.
    using Write = std::function<void()>;
    // Each entry writes back what its getter returns. A setter that returned early on an equal
    // value would leave the old piece loaded and fail the width check below.
    const std::vector<std::pair<const char*, Write>> Writes = {
        {"DirImage", [&] { K->SetBitmapDir(K->DirImage()); }},
        {"Caption_Height", [&] { K->SetAC(K->Caption_Height()); }},
        {"TransparentColorValue", [&] { K->SetATranspColor(K->TransparentColorValue()); }},
        {"TransparentColor", [&] { K->SetATC(K->TransparentColor()); }},
        {"Caption", [&] { K->SetACaption(K->Caption()); }},
        {"Caption_Hpos", [&] { K->SetATp(K->Caption_Hpos()); }},
        {"Caption_Vpos", [&] { K->SetATv(K->Caption_Vpos()); }},
        {"BackgroundStyle", [&] { K->SetABackStyle(K->BackgroundStyle()); }},
        {"Gradient", [&] { K->SetAGradient(K->Gradient()); }},
        {"ImgMinimizePos", [&] { K->SetAMini(K->ImgMinimizePos()); }},
        {"PicClosePos", [&] { K->SetAPClose(K->PicClosePos()); }},
    };
    // The piece grows by 2 each round and changes colour: 12 is blue, 14 green, 16 blue. The pixel
    // read at (Size - 1, Size - 1) lies just outside the previous, smaller piece, so it has the
    // new colour only if this round's write painted. There must be no Settle in the loop, or a
    // delayed paint would pass as well.
    int Size = 10;
    for (const auto& [Name, W] : Writes) {
        Size += 2;
        const TColor Color = Size % 4 == 0 ? clBlue : clGreen;
        WritePiece(spLeftTop, *SolidBitmap(Size, Size, Color));
        W();
        EXPECT_EQ(K->SkinBitmaps(spLeftTop)->Width(), Size) << Name;
        EXPECT_EQ(Px(Size - 1, Size - 1), Color) << Name << " did not paint at once";
    }
}

// Two separate checks: no presents means nothing was even invalidated, and the equal snapshot
// means the pixels did not change. Settle comes before both so that a delayed paint would be
// caught.
TEST_F(KorvelTest, StoreOnlyWritesChangeNothingOnScreen) {
    WritePiece(spLeftTop, *SolidBitmap(10, 10, clBlue));
    K->SetBitmapDir(DirPath());
    Show();
    const auto Before = Snapshot();
    Window().ClearPresents();
    K->SetALockSize(true);
    K->SetAStableWidth(640);
    K->SetAStableHeight(480);
    K->SetACaptionDblClickMaximize(true);
    K->SetACloseClosesForm(true);
    K->SetAMinimizeForm(true);
    K->SetAResizeBorder(6);
    Settle();
    EXPECT_TRUE(Window().Presents().empty());
    EXPECT_EQ(Snapshot(), Before);
    EXPECT_TRUE(K->LockSizes());
    EXPECT_EQ(K->StableWidth(), 640);
    EXPECT_EQ(K->StableHeight(), 480);
}

TEST_F(KorvelTest, TypeSkinWriteReloadsButPaintsOnlyInTheNextCycle) {
    WritePiece(spLeftTop, *SolidBitmap(10, 10, clBlue));
    K->SetBitmapDir(DirPath());
    Show();
    ASSERT_EQ(Px(0, 0), clBlue);
    K->SetATypeSkin(tsPicture);
    // The reload is immediate: the file pieces are emptied before the setter returns, while the
    // window still shows the old one.
    EXPECT_TRUE(K->SkinBitmaps(spLeftTop)->Empty());
    EXPECT_EQ(Px(0, 0), clBlue) << "painted at once";
    Settle();
    // No picture was assigned, so the corner shows the red found where no piece or icon is drawn.
    EXPECT_EQ(Px(0, 0), clRed);
    K->SetATypeSkin(tsFile);
    EXPECT_EQ(K->SkinBitmaps(spLeftTop)->Width(), 10);
    Settle();
    EXPECT_EQ(Px(0, 0), clBlue);
}

TEST_F(KorvelTest, PositionWritesOnlyInvalidate) {
    WritePiece(spLeftTop, *SolidBitmap(10, 10, clBlue));
    K->SetBitmapDir(DirPath());
    Show();
    // The file on disk changes but the loaded piece must not. A reload would show as a width of
    // 12, a plain repaint keeps 10.
    WritePiece(spLeftTop, *SolidBitmap(12, 12, clGreen));
    Window().ClearPresents();
    K->ImgClosePos()->SetRight(99);
    EXPECT_EQ(K->SkinBitmaps(spLeftTop)->Width(), 10) << "a position write reloaded the skin";
    EXPECT_EQ(Px(0, 0), clBlue);
    // Only now may the window present. The checks above have to run before this, while the
    // invalidation is still pending.
    Settle();
    EXPECT_FALSE(Window().Presents().empty()) << "the component was not invalidated";
}

TEST_F(KorvelTest, IconWritesDrawTheIconAtOnceAndLeaveTheOldPlace) {
    Show();
    TIcon Icon;
    Icon.SetImage(*SolidBitmap(16, 16, clYellow));
    K->SetAIcon(&Icon);
    EXPECT_EQ(Px(0, 0), clYellow);
    // The new place is 100 pixels to the right of a 16 pixel wide icon, so the two do not overlap
    // and the old one can be seen to remain.
    K->SetAIconLeft(100);
    EXPECT_EQ(Px(100, 0), clYellow);
    EXPECT_EQ(Px(0, 0), clYellow) << "the icon at the old place stays until the next paint";
    // A full repaint is what clears the old place; moving the icon only draws it again.
    Form->Repaint();
    Settle();
    EXPECT_EQ(Px(0, 0), clRed);
    EXPECT_EQ(Px(100, 0), clYellow);
}

TEST_F(KorvelTest, PicturesAreCopiedIntoTheHeldObjects) {
    // The held pointer is kept to show that the setter fills the existing picture and does not
    // replace it, so pointers taken earlier remain usable.
    TPicture* Held = K->PictImage()->LeftTop();
    TPicture Source;
    Source.Assign(SolidBitmap(7, 5, clBlue).get());
    K->PictImage()->SetLeftTop(&Source);
    EXPECT_EQ(K->PictImage()->LeftTop(), Held);
    EXPECT_EQ(Held->Width(), 7);
    // Shrinks the source after the assignment. Had the two shared one bitmap, the held width would
    // drop from 7 to 1.
    Source.Bitmap()->SetSize(1, 1);
    EXPECT_EQ(Held->Width(), 7) << "the picture was shared, not copied";

    TPictures Other(nullptr);
    Other.Picture(spClose)->Assign(SolidBitmap(9, 3, clGreen).get());
    // Assigning a whole set replaces every piece checked here: Close takes the width 9, and
    // LeftTop, empty in the source, loses the picture it was given above.
    K->SetPictures(&Other);
    EXPECT_EQ(K->PictImage()->Close()->Width(), 9);
    EXPECT_EQ(K->PictImage()->LeftTop()->Width(), 0);
}

// A position passed to a setter stays the caller's property. Mine is on the stack, so a component
// that freed it would corrupt memory; it also has to outlive the component, which is why Form is
// deleted inside the test.
TEST_F(KorvelTest, InstalledPositionsAreUsedButNotFreed) {
    Show();
    TButtonPosition Mine(K);
    Mine.SetRight(200);
    Mine.SetTop(3);
    K->SetAClose(&Mine);
    EXPECT_EQ(K->ImgClosePos(), &Mine);
    K->SetAClose(nullptr);
    EXPECT_EQ(K->ImgClosePos()->Right(), 23) << "null puts back the component's own position";
    // Installed again, in another slot, so that the component is destroyed while it still refers
    // to Mine.
    K->SetAPMini(&Mine);
    delete Form; // frees the component, which must leave Mine alone
    Form = nullptr;
    EXPECT_EQ(Mine.Right(), 200);
}

// The reverse order of destruction: the position goes first. The component has to notice, fall
// back to its own position in each slot that used it, and repaint.
TEST_F(KorvelTest, ADestroyedPositionGivesWayToTheComponentsOwn) {
    // Only the bitmaps' folder is set and LoadPositionFromIni is not called, so the close button's
    // own position stays at the constructor's 23.
    K->SetBitmapDir(std::string(KORVEL_SOURCE_DIR) + "/demo/pak2");
    Show();
    const TRect OwnClose = K->CloseRect();
    auto Mine = std::make_unique<TButtonPosition>(nullptr);
    Mine->SetRight(200);
    K->SetAClose(Mine.get());
    // One object serves two slots, so its destruction must be handled in both, not just in the
    // first one found: close returns to 23 and the picture skin's minimize to 53.
    K->SetAPMini(Mine.get());
    // The window is 800 wide and the position is 200 from the right edge, so the left side is at
    // 800 - 200 = 600. No Settle is needed because installing a position paints at once.
    EXPECT_EQ(K->CloseRect().Left, 600);
    // Drops the presents made so far, so that those found after Settle come from the destruction
    // alone.
    Window().ClearPresents();
    Mine.reset();
    EXPECT_EQ(K->ImgClosePos()->Right(), 23);
    EXPECT_EQ(K->PicMinimizePos()->Right(), 53);
    Settle();
    EXPECT_FALSE(Window().Presents().empty()) << "the fallback was not shown";
    EXPECT_EQ(K->CloseRect(), OwnClose);

    // A position made for a component that is destroyed first no longer reaches it.
    auto Orphan = std::make_unique<TButtonPosition>(K);
    K->SetAMaxi(Orphan.get());
    delete Form;
    Form = nullptr;
    // The component is gone by now. If the position still notified it, these two writes would
    // reach freed memory.
    Orphan->SetRight(5);
    Orphan->SetTop(6);
    EXPECT_EQ(Orphan->Right(), 5);
}

// The stored default of a property may differ from its value after construction. Caption_Vpos set
// to 0 is left out of the text as a default, so the reader never writes it and the new component
// keeps the constructor's -2. A 0 or false set here is therefore not preserved by storing; 640 and
// 31 are, since they are written.
TEST_F(KorvelTest, StoredDefaultsComeBackAsTheValuesAfterConstruction) {
    Form->SetName("Form1");
    K->SetName("Korvel1");
    K->SetATv(0);
    K->SetATp(0);
    K->SetATC(false);
    K->SetAC(0);
    K->SetAStableWidth(640);
    K->ImgClosePos()->SetRight(0);
    K->PicMaximizePos()->SetTop(31);
    K->SetATypeSkin(tsPicture);
    K->PictImage()->Close()->Assign(SolidBitmap(6, 2, clLime).get());
    const std::string Text = WriteComponentText(Form);
    EXPECT_EQ(Text.find("Caption_Vpos"), std::string::npos) << Text;
    EXPECT_EQ(Text.find("ImgClosePos.Right"), std::string::npos) << Text;

    TForm Copy(nullptr);
    ReadComponentText(&Copy, Text);
    ASSERT_EQ(Copy.ComponentCount(), 1);
    auto* Read = dynamic_cast<TKorvel*>(Copy.Components(0));
    ASSERT_NE(Read, nullptr);
    EXPECT_EQ(Read->Caption_Vpos(), -2);
    EXPECT_EQ(Read->Caption_Hpos(), 20);
    EXPECT_TRUE(Read->TransparentColor());
    EXPECT_EQ(Read->Caption_Height(), CaptionButtonHeight());
    EXPECT_EQ(Read->ImgClosePos()->Right(), 23);
    EXPECT_EQ(Read->StableWidth(), 640);
    EXPECT_EQ(Read->PicMaximizePos()->Top(), 31);
    EXPECT_EQ(Read->TypeSkin(), tsPicture);
    EXPECT_EQ(Read->PictImage()->Close()->Width(), 6);
    // Checks a pixel as well as the width, so the image data has to survive the text form, not
    // only its size.
    EXPECT_EQ(Read->PictImage()->Close()->Bitmap()->Canvas()->Pixel(0, 0), clLime);
}

// The opt-in window behaviours are left out of a stored form while off, so forms stored before
// they existed read back as they were; each one on is stored and read back on its own.
TEST_F(KorvelTest, TheWindowBehavioursAreStoredOnlyWhenOn) {
    // Gives each behaviour a common on/off shape. The lambdas capture nothing and so convert to
    // plain function pointers. ResizeBorder is a number and is mapped to 6 for on and 0 for off.
    struct TBehaviour {
        const char* Name;
        void (*Set)(TKorvel*, bool);
        bool (*Get)(const TKorvel*);
    };
    const TBehaviour Behaviours[] = {
        {"CaptionDblClickMaximize", [](TKorvel* C, bool V) { C->SetACaptionDblClickMaximize(V); },
         [](const TKorvel* C) { return C->CaptionDblClickMaximize(); }},
        {"CloseClosesForm", [](TKorvel* C, bool V) { C->SetACloseClosesForm(V); },
         [](const TKorvel* C) { return C->CloseClosesForm(); }},
        {"MinimizeForm", [](TKorvel* C, bool V) { C->SetAMinimizeForm(V); },
         [](const TKorvel* C) { return C->MinimizeForm(); }},
        {"ResizeBorder", [](TKorvel* C, bool V) { C->SetAResizeBorder(V ? 6 : 0); },
         [](const TKorvel* C) { return C->ResizeBorder() == 6; }},
        {"SkinMinSize", [](TKorvel* C, bool V) { C->SetASkinMinSize(V); },
         [](const TKorvel* C) { return C->SkinMinSize(); }},
    };
    Form->SetName("Form1");
    K->SetName("Korvel1");
    const std::string Off = WriteComponentText(Form);
    for (const TBehaviour& B : Behaviours) EXPECT_EQ(Off.find(B.Name), std::string::npos) << Off;

    for (const TBehaviour& On : Behaviours) {
        SCOPED_TRACE(On.Name);
        // Compares addresses within the one array, so exactly one behaviour is on in each round
        // and the one from the previous round is switched off again.
        for (const TBehaviour& B : Behaviours) B.Set(K, &B == &On);
        const std::string Text = WriteComponentText(Form);
        TForm Copy(nullptr);
        ReadComponentText(&Copy, Text);
        auto* Read = dynamic_cast<TKorvel*>(Copy.Components(0));
        ASSERT_NE(Read, nullptr);
        // All five are checked on the copy, so a property wired to a neighbour's setter or getter
        // would be found.
        for (const TBehaviour& B : Behaviours)
            EXPECT_EQ(B.Get(Read), &B == &On) << B.Name << " in\n" << Text;
    }
}

TEST_F(KorvelTest, TheOnlyCaptionIsTheTitleBarText) {
    const auto Props = TKorvel::StaticClassInfo().AllProps();
    EXPECT_EQ(std::count_if(Props.begin(), Props.end(),
                            [](const TPropInfo* P) { return P->Name == "Caption"; }),
              1);

    // Written by the name the platform's controls use, the text goes to the title bar at once.
    K->SetBitmapDir(std::string(KORVEL_SOURCE_DIR) + "/demo/pak2");
    Show();
    // The form's title is removed first, so the snapshot shows a bare title bar to compare with.
    K->SetACaption("");
    const auto Bare = Snapshot();
    // Uses the inherited setter name, where the line above used the component's own. The snapshot
    // that follows has no Settle before it, so the text must already be drawn.
    K->SetCaption("My app");
    EXPECT_EQ(K->Caption(), "My app");
    EXPECT_NE(Snapshot(), Bare) << "the caption drew nothing";

    // Stored once, and read back as the component's caption.
    Form->SetName("Form1");
    K->SetName("Korvel1");
    const std::string Text = WriteComponentText(Form);
    const size_t First = Text.find("Caption = 'My app'");
    ASSERT_NE(First, std::string::npos) << Text;
    // The search resumes one character past the first match, so it finds only a second copy.
    EXPECT_EQ(Text.find("Caption = 'My app'", First + 1), std::string::npos) << Text;
    TForm Copy(nullptr);
    ReadComponentText(&Copy, Text);
    auto* Read = dynamic_cast<TKorvel*>(Copy.Components(0));
    ASSERT_NE(Read, nullptr);
    EXPECT_EQ(Read->Caption(), "My app");
    // The text went to the component's caption and not also to the text held by the control base.
    EXPECT_EQ(Read->GetText(), "");
}

TEST(KorvelPublished, ThePaintBoxBaseKeepsItsThirtyNinePublishedProperties) {
    // Must stay in alphabetical order, because the names collected below are sorted before the
    // comparison.
    const std::vector<std::string> Expected = {
        "Align",       "Anchors",     "Color",          "Constraints",    "Cursor",
        "DragCursor",  "DragKind",    "DragMode",       "Enabled",        "Font",
        "Height",      "HelpContext", "HelpKeyword",    "HelpType",       "Hint",
        "Left",        "Name",        "OnClick",        "OnContextPopup", "OnDblClick",
        "OnDragDrop",  "OnDragOver",  "OnEndDock",      "OnEndDrag",      "OnMouseDown",
        "OnMouseMove", "OnMouseUp",   "OnPaint",        "OnStartDock",    "OnStartDrag",
        "ParentColor", "ParentFont",  "ParentShowHint", "PopupMenu",      "ShowHint",
        "Tag",         "Top",         "Visible",        "Width"};
    const TClassInfo& Info = TKorvel::StaticClassInfo();
    std::vector<std::string> Inherited;
    // AllProps gives pointers to the property records themselves. The class's own records lie
    // together in Info.Props, so a pointer outside that range belongs to a base class.
    for (const TPropInfo* P : Info.AllProps())
        if (P < Info.Props.data() || P >= Info.Props.data() + Info.Props.size())
            Inherited.push_back(P->Name);
    std::sort(Inherited.begin(), Inherited.end());
    EXPECT_EQ(Inherited, Expected);
    // Its own: the event of failed skin loads, the 23 of the skin, then the five opt-in window
    // behaviours.
    EXPECT_EQ(Info.Props.size(), 1u + 23u + 5u);
    EXPECT_EQ(Info.Props.front().Name, "OnSkinLoadError");
    EXPECT_EQ(Info.Props[1].Name, "DirImage");
    EXPECT_EQ(Info.Props.back().Name, "SkinMinSize");
}

namespace {
// A host form whose published methods take the parameters of the component's events.
class THostForm : public TForm {
    // Declares the class information that is defined below; the reader finds the published methods
    // through it.
    KORVEL_CLASS_INFO
public:
    using TForm::TForm;
    // One line per handler call, in the order of the calls, so both the arguments and the sequence
    // can be compared.
    std::vector<std::string> Log;
};

// Built once, on the first call, and kept for the life of the program. Each method is entered
// under the name used in a form description, and the parameters of its lambda decide which events
// it can be bound to.
const TClassInfo& THostForm::StaticClassInfo() {
    static const TClassInfo Info = [] {
        TClassInfo I{"THostForm", &TForm::StaticClassInfo()};
        // The cast is valid because these methods are listed for THostForm only, so Self is the
        // host form; the component that raised the event comes as Sender.
        auto Log = [](TObject* Self, std::string Line) {
            static_cast<THostForm*>(Self)->Log.push_back(std::move(Line));
        };
        I.Methods = {
            {"SkinMouseDown",
             [Log](TObject* Self, TObject* Sender, TMouseButton B, TShiftState S, int X, int Y) {
                 Log(Self, "down " + dynamic_cast<TComponent*>(Sender)->Name() + " " +
                               std::to_string(B) + " " + std::to_string(S) + " " +
                               std::to_string(X) + "," + std::to_string(Y));
             }},
            {"SkinMouseUp",
             [Log](TObject* Self, TObject*, TMouseButton B, TShiftState, int X, int Y) {
                 Log(Self,
                     "up " + std::to_string(B) + " " + std::to_string(X) + "," + std::to_string(Y));
             }},
            {"SkinMouseMove",
             [Log](TObject* Self, TObject*, TShiftState S, int X, int Y) {
                 Log(Self, "move " + std::to_string(S) + " " + std::to_string(X) + "," +
                               std::to_string(Y));
             }},
            {"SkinDragOver", [](TObject*, TObject*, TObject*, int, int, TDragState, bool&) {}},
            {"SkinStartDrag", [](TObject*, TObject*, TObject*&) {}},
            {"SkinClick", [Log](TObject* Self, TObject*) { Log(Self, "click"); }},
        };
        return I;
    }();
    return Info;
}

// The event lines name methods of the host form. OnStartDock is given SkinStartDrag on purpose:
// what counts is a matching parameter list, not a matching name.
const std::string HostDescription = R"(object Host: THostForm
  ClientWidth = 400
  ClientHeight = 300
  object Skin: TKorvel
    Hint = 'The window'
    ShowHint = True
    HelpKeyword = 'skin'
    DragKind = dkDock
    Constraints.MinWidth = 50
    OnClick = SkinClick
    OnDragOver = SkinDragOver
    OnMouseDown = SkinMouseDown
    OnMouseMove = SkinMouseMove
    OnMouseUp = SkinMouseUp
    OnStartDock = SkinStartDrag
  end
end
)";
} // namespace

TEST_F(KorvelTest, AStoredFormBindsTheMouseEventsOfTheComponent) {
    // The description as stored, then as written back.
    std::string Text = HostDescription;
    // The first round reads the description above, the second the text written by the first, so
    // what the writer produces must bind the same events as the original.
    for (int Round = 0; Round < 2; ++Round) {
        THostForm Host(nullptr);
        ReadComponentText(&Host, Text);
        auto* Skin = dynamic_cast<TKorvel*>(Host.FindComponent("Skin"));
        ASSERT_NE(Skin, nullptr);
        EXPECT_EQ(Skin->Hint(), "The window");
        EXPECT_TRUE(Skin->ShowHint());
        // The description has a HelpKeyword but no HelpType, and reading the keyword must not
        // change the type.
        EXPECT_EQ(Skin->HelpType(), htContext) << "a stored help type stays as stored";
        EXPECT_EQ(Skin->DragKind(), dkDock);
        EXPECT_EQ(Skin->Constraints()->MinWidth(), 50);
        EXPECT_TRUE(Skin->OnDragOver);
        EXPECT_TRUE(Skin->OnStartDock);

        // The events enter at the form and have to be routed to the component. The point is the
        // middle of the 400 by 300 client area, away from the grip, and the release is moved to
        // 201,152 so that its coordinates cannot be confused with those of the press.
        Host.DispatchMouseMove(0, 200, 150);
        Host.DispatchMouseDown(mbLeft, ssLeft, 200, 150, false);
        Host.DispatchMouseUp(mbLeft, 0, 201, 152);
        // The click comes first, then the mouse-up event.
        EXPECT_EQ(Host.Log, (std::vector<std::string>{"move 0 200,150", "down Skin 0 8 200,150",
                                                      "click", "up 0 201,152"}));

        Text = WriteComponentText(&Host);
        for (const char* Line : {"OnMouseDown = SkinMouseDown", "OnMouseUp = SkinMouseUp",
                                 "OnMouseMove = SkinMouseMove", "OnStartDock = SkinStartDrag",
                                 "Hint = 'The window'", "DragKind = dkDock"})
            EXPECT_NE(Text.find(Line), std::string::npos) << Line << " not in\n" << Text;
    }
}

// SkinMouseMove takes no mouse button, which OnMouseDown passes. The mismatch has to be reported
// while reading, with component, property, method and line, instead of at the first click.
TEST_F(KorvelTest, AMethodOfOtherParametersIsRefusedByName) {
    THostForm Host(nullptr);
    try {
        ReadComponentText(&Host, "object Host: THostForm\n  object Skin: TKorvel\n"
                                 "    OnMouseDown = SkinMouseMove\n  end\nend\n");
        FAIL() << "read";
    } catch (const EReadError& E) {
        EXPECT_EQ(std::string(E.Message()),
                  "Error reading Skin.OnMouseDown: Invalid property value: method SkinMouseMove "
                  "does not take the parameters of OnMouseDown (line 3)");
    }
}

TEST(KorvelRegister, OnlyADesignEnvironmentTakesTheComponent) {
    // With no registration procedure installed there is nowhere to register to, and the call
    // throws. This must run before the procedure is set below.
    EXPECT_THROW(Register(), EComponentError);

    std::string Page;
    std::vector<const TClassInfo*> Classes;
    SetRegisterComponentsProc([&](const std::string& P, const std::vector<const TClassInfo*>& C) {
        Page = P;
        Classes = C;
    });
    Register();
    // Has to be reset: the procedure captures Page and Classes by reference, and a later Register
    // would write to locals that no longer exist.
    SetRegisterComponentsProc(nullptr);
    EXPECT_EQ(Page, "Osmira");
    ASSERT_EQ(Classes.size(), 1u);
    EXPECT_EQ(Classes[0]->Name, "TKorvel");
}

TEST(KorvelRegister, ThePaletteImageIsA32By32EightBitBitmap) {
    const TResource* R = FindResource("TKorvel");
    ASSERT_NE(R, nullptr);
    // The file header and info header take 14 + 40 = 54 bytes and the colour table 256 x 4 = 1024.
    // An assertion, because the fixed offsets read below must lie inside the data.
    ASSERT_GE(R->Size, 54u + 1024u);
    // Puts a little-endian number together byte by byte, as the offsets are not aligned and the
    // host's byte order must not matter.
    auto U32 = [&](size_t At) {
        return uint32_t(R->Data[At]) | uint32_t(R->Data[At + 1]) << 8 |
               uint32_t(R->Data[At + 2]) << 16 | uint32_t(R->Data[At + 3]) << 24;
    };
    EXPECT_EQ(U32(18), 32u);                      // width
    EXPECT_EQ(U32(22), 32u);                      // height
    EXPECT_EQ(R->Data[28], 8);                    // bits per pixel
    EXPECT_EQ(U32(30), 0u);                       // uncompressed
    // In an 8 bit bitmap a count of 0 stands for the full table of 256 entries, so both forms are
    // accepted.
    EXPECT_TRUE(U32(46) == 0 || U32(46) == 256u); // colour table of 256 entries
    // The header was checked on the raw bytes; decoding then shows that the project's own codec
    // reads the image the same way.
    TBmpImage Image = DecodeBmp(R->Data, R->Size);
    EXPECT_EQ(Image.Format, pf8bit);
    EXPECT_EQ(Image.Palette.size(), 256u);
}

// Every repaint-type write sends the component behind its siblings, so a control created before
// it stays in front.
TEST_F(KorvelTest, EveryRepaintTypeWriteSendsTheComponentBehindItsSiblings) {
    // Owned by the form, which frees it. The list of controls runs from back to front, so index 0
    // is the rearmost and the last index the frontmost.
    auto* Sibling = new TPaintBox(Form);
    Sibling->SetParent(Form);
    const std::pair<const char*, std::function<void()>> Writes[] = {
        {"BitmapDir", [&] { K->SetBitmapDir(DirPath()); }},
        {"Caption_Height", [&] { K->SetAC(30); }},
        {"ATransparentColorValue", [&] { K->SetATranspColor(clLime); }},
        {"ATransparentColor", [&] { K->SetATC(true); }},
        {"Caption", [&] { K->SetACaption("x"); }},
        {"Caption_Hpos", [&] { K->SetATp(3); }},
        {"Caption_Vpos", [&] { K->SetATv(3); }},
        {"BackgroundStyle", [&] { K->SetABackStyle(bsGradient); }},
        {"Gradient", [&] { K->SetAGradient(clBlue); }},
        {"ImgClosePos", [&] { K->SetAClose(nullptr); }},
    };
    for (const auto& [Name, Write] : Writes) {
        // Repeated in each round, since the previous write left the component at the back and the
        // next would otherwise pass without doing anything.
        K->BringToFront();
        ASSERT_EQ(Form->Controls(Form->ControlCount() - 1), K) << Name;
        Write();
        EXPECT_EQ(Form->Controls(0), K) << Name;
        EXPECT_EQ(Form->Controls(Form->ControlCount() - 1), Sibling) << Name;
    }
}
