/*
 * Exercises the component base class, the tables that describe published properties, and the
 * helpers for integers, paths and text. The component tests build small ownership trees or pairs
 * of watchers, delete parts of them, and compare what destructors and notifications recorded. The
 * property test compares addresses, which shows that a lookup returns the table's own entry and
 * not a copy. The helper tests run plain tables of input and expected result.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Component.h"
#include "core/Exception.h"
#include "core/PropInfo.h"
#include "core/SysUtils.h"

namespace {

// One list shared by the whole process, kept outside the components because the names are read
// after the last component is gone. A test that uses it has to clear it first.
std::vector<std::string>& Destroyed() {
    static std::vector<std::string> D;
    return D;
}

class TTracked : public TComponent {
public:
    TTracked(TComponent* Owner, const std::string& Name) : TComponent(Owner) { SetName(Name); }
    // The name is still readable here, since the base part that holds it is torn down only after
    // this body.
    ~TTracked() override { Destroyed().push_back(Name()); }
};

TEST(ComponentTest, OwnerFreesOwnedLastInFirstOut) {
    Destroyed().clear();
    auto* Root = new TTracked(nullptr, "Root");
    new TTracked(Root, "A");
    auto* B = new TTracked(Root, "B");
    new TTracked(B, "B1");
    auto* C = new TTracked(Root, "C");
    new TTracked(Root, "D");
    // A component freed first leaves its owner's list.
    delete C;
    // A, B and D are left; B1 belongs to B and does not count as Root's.
    EXPECT_EQ(Root->ComponentCount(), 3);
    EXPECT_EQ(Root->FindComponent("c"), nullptr);
    EXPECT_EQ(Root->FindComponent("b"), B);
    // Root records itself, then its list is emptied from the back: D, then B, which frees B1
    // before A gets its turn. C stands first because it was deleted by hand, and it must not
    // appear twice.
    delete Root;
    // Each destructor body runs before its base frees what it owns.
    EXPECT_EQ(Destroyed(), (std::vector<std::string>{"C", "Root", "D", "B", "B1", "A"}));
}

// Remembers the components whose free notification reached it.
class TWatcher : public TComponent {
public:
    using TComponent::TComponent;
    std::vector<TComponent*> Gone;

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override {
        // The pointer is kept for comparison only; the component it names is on its way out and
        // must not be followed.
        if (Operation == opRemove) Gone.push_back(AComponent);
    }
};

TEST(ComponentTest, FreeNotificationTellsWhicheverSideIsLeft) {
    auto Watcher = std::make_unique<TWatcher>(nullptr);
    auto* Target = new TWatcher(nullptr);
    Target->FreeNotification(Watcher.get());
    Target->FreeNotification(Watcher.get()); // asking twice is asking once
    delete Target;
    EXPECT_EQ(Watcher->Gone, std::vector<TComponent*>{Target});

    // The other way round, the target learns of the watcher, and nothing of the gone watcher
    // is left with it.
    auto* Second = new TWatcher(nullptr);
    Second->FreeNotification(Watcher.get());
    // The address is saved before reset(), because the expectation below needs it once the watcher
    // is gone.
    TWatcher* Old = Watcher.get();
    Watcher.reset();
    EXPECT_EQ(Second->Gone, std::vector<TComponent*>{Old});
    delete Second;

    // Taken back, it tells nothing.
    TWatcher A(nullptr);
    auto* B = new TWatcher(nullptr);
    B->FreeNotification(&A);
    B->RemoveFreeNotification(&A);
    delete B;
    EXPECT_TRUE(A.Gone.empty());
}

TEST(ComponentTest, NamesAreCheckedAndUniqueAmongSiblings) {
    // Root is declared first so that it is destroyed last. A and B then leave its list by
    // themselves; in the other order Root would try to delete objects that live on the stack.
    TComponent Root(nullptr);
    TComponent A(&Root), B(&Root);
    A.SetName("Button1");
    // A leading digit, a space, a hyphen and a letter outside ASCII. Each refusal must leave the
    // earlier name, here the empty one, in place.
    for (const char* Bad : {"1abc", "a b", "a-b", "\xC5\x84"}) {
        SCOPED_TRACE(Bad);
        EXPECT_THROW(B.SetName(Bad), EComponentError);
        EXPECT_EQ(B.Name(), "");
    }
    EXPECT_THROW(B.SetName("BUTTON1"), EComponentError);
    B.SetName("_Button_2");
    A.SetName("Button1"); // its own name again is no clash
    // Giving the name up makes it free for B, which was refused it a moment ago.
    A.SetName("");
    B.SetName("Button1");
    EXPECT_EQ(Root.FindComponent("button1"), &B);
    EXPECT_THROW(Root.Components(2), EListError);
}

TEST(PropInfoTest, LookupGoesThroughBaseClassesWithoutCase) {
    // Static, because Derived points to it as its parent and is itself registered beyond the end
    // of this test.
    static const TClassInfo Base{
        "TBaseX",
        &TComponent::StaticClassInfo(),
        {TPublished<TComponent>::String(
            "Caption", [](TComponent*) { return ""; }, [](TComponent*, const std::string&) {})}};
    static const TClassInfo Derived = [] {
        TClassInfo I{"TDerivedX", &Base};
        I.Props = {TPublished<TComponent>::Ordinal(
            "Width", TPropKind::Integer, [](TComponent*) { return 0; },
            [](TComponent*, int64_t) {})};
        I.Methods = {{"DoIt", [](TObject*, TObject*) {}}};
        I.Fields = {{"Field1", &Base, nullptr}};
        return I;
    }();
    EXPECT_EQ(Derived.FindProp("caption"), &Base.Props[0]);
    EXPECT_EQ(Derived.FindProp("TAG"), TComponent::StaticClassInfo().FindProp("Tag"));
    EXPECT_EQ(Base.FindProp("Width"), nullptr);
    EXPECT_NE(Derived.FindMethod("doit"), nullptr);
    EXPECT_EQ(Derived.FindField("FIELD1")->Class, &Base);
    EXPECT_TRUE(Derived.InheritsFrom(TComponent::StaticClassInfo()));
    EXPECT_FALSE(Base.InheritsFrom(Derived));

    std::vector<std::string> Names;
    for (const TPropInfo* P : Derived.AllProps()) Names.push_back(P->Name);
    // Properties come from the root class downwards: TComponent's two, then the one of Base, then
    // the one of Derived.
    EXPECT_EQ(Names, (std::vector<std::string>{"Name", "Tag", "Caption", "Width"}));

    RegisterClass(Derived);
    EXPECT_EQ(FindClass("tderivedx"), &Derived);
    EXPECT_EQ(FindClass("TNotRegisteredX"), nullptr);
}

TEST(SysUtilsTest, TextToInteger) {
    // Hexadecimal input may fill all 32 bits, so 0xFFFFFFFF gives -1, while decimal input must lie
    // in the signed range and 2147483648 is refused. Leading spaces pass, but a trailing space or
    // any other leftover text rejects the whole value.
    const struct {
        const char* Text;
        std::optional<int32_t> Expected;
    } Cases[] = {
        {"0", 0},
        {"-3", -3},
        {"+3", 3},
        {"  42", 42},
        {"0x10", 16},
        {"0X1f", 31},
        {"$10", 16},
        {" $ff", 255},
        {"0xFFFFFFFF", -1},
        {"$80000000", -2147483647 - 1},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"0x100000000", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"0x", std::nullopt},
        {"$", std::nullopt},
        {"16px", std::nullopt},
        {"4 ", std::nullopt},
        {"1.5", std::nullopt},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        EXPECT_EQ(TryStrToInt(Case.Text), Case.Expected);
    }
}

TEST(SysUtilsTest, PathsAndText) {
    EXPECT_EQ(NativePath("pak2\\skin.ini"), "pak2/skin.ini");
    EXPECT_EQ(ExtractFilePath("/usr/bin/demo"), "/usr/bin/");
    EXPECT_EQ(ExtractFilePath("C:\\dir\\x.bmp"), "C:\\dir\\");
    EXPECT_EQ(ExtractFilePath("plain"), "");
    EXPECT_TRUE(SameText("clBtnFace", "CLBTNFACE"));
    EXPECT_FALSE(SameText("abc", "abcd"));
    EXPECT_EQ(Trim(" \t x y \r\n"), "x y");
    // Only ASCII letters change; the two bytes between them are one UTF-8 letter and must come
    // through untouched.
    EXPECT_EQ(UpperCase("a\xC5\x84z"), "A\xC5\x84Z");
}

} // namespace
