/*
 * Describes the test classes to the form reader through hand-written tables: each
 * StaticClassInfo() builds one static TClassInfo on first use, with a link to the parent class and
 * the properties, fields, methods and factory that the class adds itself. The reader finds a
 * property by name and calls its setter, and most setters record the call in Log() before storing
 * the value, so tests can see order and timing. Registrars at the end make some classes known by
 * name.
 */
#include "streaming/StreamTestClasses.h"

#include "core/PropInfo.h"

namespace streamtest {

// Being local to the function, the vector is created at the first call and shared by everyone
// after that. The reference lets tests clear it and setters append to it.
std::vector<std::string>& Log() {
    static std::vector<std::string> L;
    return L;
}

// The setters of TStrControl call this before they store the value. The entry uses the current
// Name(), so a property set before the name is known would be logged without it.
void TStrControl::Note(const char* Prop) {
    Log().push_back(Name() + "." + Prop);
    // Works as a latch: one assignment outside loading turns the flag off, and later ones made
    // while loading do not turn it on again.
    if ((ComponentState() & csLoading) == 0) AllSetsWhileLoading = false;
}

// The table is filled in by a lambda that runs once, when the static is initialised. The binary
// entry is set up member by member, and its accessors take a TObject that they cast down, which
// holds because the table belongs to TStrImage alone.
const TClassInfo& TStrImage::StaticClassInfo() {
    static const TClassInfo Info = [] {
        TPropInfo Data;
        Data.Name = "Data";
        Data.Kind = TPropKind::Binary;
        // The lambda returns by value, so the caller gets a copy of the bytes.
        Data.GetData = [](TObject* O) { return static_cast<TStrImage*>(O)->Data; };
        Data.SetData = [](TObject* O, const std::vector<uint8_t>& V) {
            // An image has no component name to log, so LeftTop and Close leave the same entry.
            Log().push_back("Image.Data");
            static_cast<TStrImage*>(O)->Data = V;
        };
        return TClassInfo{"TStrImage", &TPersistent::StaticClassInfo(), {Data}};
    }();
    return Info;
}

// Both entries give the address of a member and have no setter. The reader goes through that
// pointer to the Data of the image, and the pointer is good for as long as the TStrImages that
// holds it.
const TClassInfo& TStrImages::StaticClassInfo() {
    static const TClassInfo Info{
        "TStrImages",
        &TPersistent::StaticClassInfo(),
        {TPublished<TStrImages>::Class("LeftTop", [](TStrImages* I) { return &I->LeftTop; }),
         TPublished<TStrImages>::Class("Close", [](TStrImages* I) { return &I->Close; })}};
    return Info;
}

// Setters receive every ordinal as int64_t and narrow it to the member's type, so the range has to
// be checked before they are called.
const TClassInfo& TStrPos::StaticClassInfo() {
    static const TClassInfo Info{
        "TStrPos",
        &TPersistent::StaticClassInfo(),
        {TPublished<TStrPos>::Ordinal(
             "Right", TPropKind::Integer, [](TStrPos* P) { return P->Right; },
             [](TStrPos* P, int64_t V) {
                 Log().push_back("Pos.Right");
                 P->Right = static_cast<int>(V);
             }),
         TPublished<TStrPos>::Ordinal(
             "Top", TPropKind::Integer, [](TStrPos* P) { return P->Top; },
             [](TStrPos* P, int64_t V) {
                 Log().push_back("Pos.Top");
                 P->Top = static_cast<int>(V);
             })}};
    return Info;
}

const TClassInfo& TStrFont::StaticClassInfo() {
    // The position of a name decides its bit: fsBold is 1, fsItalic 2, fsUnderline 4 and
    // fsStrikeOut 8. The table keeps the address of this vector, so it must be static and live as
    // long as Info.
    static const std::vector<std::string> StyleNames{"fsBold", "fsItalic", "fsUnderline",
                                                     "fsStrikeOut"};
    static const TClassInfo Info = [] {
        // Made ahead of the list because its HasDefault flag is changed after the call, which
        // cannot be done inside the braces.
        TPropInfo Height = TPublished<TStrFont>::Ordinal(
            "Height", TPropKind::Integer, [](TStrFont* F) { return F->Height; },
            [](TStrFont* F, int64_t V) {
                Log().push_back("Font.Height");
                F->Height = static_cast<int>(V);
            },
            -11);
        Height.HasDefault = false;
        return TClassInfo{
            "TStrFont",
            &TPersistent::StaticClassInfo(),
            {TPublished<TStrFont>::Ordinal(
                 "Charset", TPropKind::Integer, [](TStrFont* F) { return F->Charset; },
                 [](TStrFont* F, int64_t V) {
                     Log().push_back("Font.Charset");
                     F->Charset = static_cast<int>(V);
                 },
                 1),
             TPublished<TStrFont>::Ordinal(
                 "Color", TPropKind::Color, [](TStrFont* F) { return F->Color; },
                 [](TStrFont* F, int64_t V) {
                     Log().push_back("Font.Color");
                     F->Color = static_cast<TColor>(V);
                 },
                 clWindowText),
             Height,
             TPublished<TStrFont>::String(
                 "Name", [](TStrFont* F) { return F->Name; },
                 [](TStrFont* F, const std::string& V) {
                     Log().push_back("Font.Name");
                     F->Name = V;
                 }),
             TPublished<TStrFont>::Ordinal(
                 "Style", TPropKind::Set, [](TStrFont* F) { return F->Style; },
                 [](TStrFont* F, int64_t V) {
                     Log().push_back("Font.Style");
                     F->Style = static_cast<unsigned>(V);
                 },
                 0, &StyleNames)}};
    }();
    return Info;
}

const TClassInfo& TStrControl::StaticClassInfo() {
    // The index is the stored value, from alNone = 0 to alClient = 5, and must stay in step with
    // the sal constants that the tests compare with.
    static const std::vector<std::string> AlignNames{"alNone", "alTop",   "alBottom",
                                                     "alLeft", "alRight", "alClient"};
    // Used as bits in the same way as the font styles. The default of 3 passed for Anchors below
    // is akLeft (1) together with akTop (2).
    static const std::vector<std::string> AnchorNames{"akLeft", "akTop", "akRight", "akBottom"};
    static const TClassInfo Info = [] {
        using C = TStrControl;
        TPropInfo Data;
        Data.Name = "Data";
        Data.Kind = TPropKind::Binary;
        Data.GetData = [](TObject* O) { return static_cast<C*>(O)->Data; };
        Data.SetData = [](TObject* O, const std::vector<uint8_t>& V) {
            static_cast<C*>(O)->Note("Data");
            static_cast<C*>(O)->Data = V;
        };
        // Has a getter and no setter, which is what makes the reader refuse Handle = 5 as
        // read-only.
        TPropInfo Handle;
        Handle.Name = "Handle";
        Handle.HasDefault = false;
        Handle.GetOrd = [](TObject* O) { return static_cast<C*>(O)->Handle; };
        // Name and parent come first and the rest is added below. Properties missing from this
        // list, such as Tag, are looked for in the parent's table.
        TClassInfo I{"TStrControl", &TComponent::StaticClassInfo()};
        I.Props = {
            TPublished<C>::Ordinal(
                "Left", TPropKind::Integer, [](C* X) { return X->Left; },
                [](C* X, int64_t V) {
                    X->Note("Left");
                    X->Left = static_cast<int>(V);
                }),
            TPublished<C>::Ordinal(
                "Top", TPropKind::Integer, [](C* X) { return X->Top; },
                [](C* X, int64_t V) {
                    X->Note("Top");
                    X->Top = static_cast<int>(V);
                }),
            TPublished<C>::Ordinal(
                "Vpos", TPropKind::Integer, [](C* X) { return X->Vpos; },
                [](C* X, int64_t V) {
                    X->Note("Vpos");
                    X->Vpos = static_cast<int>(V);
                }),
            TPublished<C>::Ordinal(
                "Visible", TPropKind::Bool, [](C* X) { return X->Visible; },
                [](C* X, int64_t V) {
                    X->Note("Visible");
                    // Any value other than zero counts as true.
                    X->Visible = V != 0;
                },
                1),
            TPublished<C>::Ordinal(
                "Flat", TPropKind::Bool, [](C* X) { return X->Flat; },
                [](C* X, int64_t V) {
                    X->Note("Flat");
                    X->Flat = V != 0;
                }),
            TPublished<C>::Ordinal(
                "Align", TPropKind::Enum, [](C* X) { return X->Align; },
                [](C* X, int64_t V) {
                    X->Note("Align");
                    X->Align = static_cast<int>(V);
                },
                0, &AlignNames),
            TPublished<C>::Ordinal(
                "Anchors", TPropKind::Set, [](C* X) { return X->Anchors; },
                [](C* X, int64_t V) {
                    X->Note("Anchors");
                    X->Anchors = static_cast<unsigned>(V);
                },
                3, &AnchorNames),
            TPublished<C>::Ordinal(
                "Color", TPropKind::Color, [](C* X) { return X->Color; },
                [](C* X, int64_t V) {
                    X->Note("Color");
                    X->Color = static_cast<TColor>(V);
                },
                clBtnFace),
            TPublished<C>::String(
                "Caption", [](C* X) { return X->Caption; },
                [](C* X, const std::string& V) {
                    X->Note("Caption");
                    X->Caption = V;
                }),
            Data,
            TPublished<C>::Class("Font", [](C* X) { return &X->Font; }),
            TPublished<C>::Class("Pos", [](C* X) { return &X->Pos; }),
            TPublished<C>::Class("Pict", [](C* X) { return &X->Pict; }),
            TPublished<C>::Event("OnClick",
                                 [](C* X, TNotifyEvent E) {
                                     // Logged first, then the handler is moved in, as it was
                                     // passed by value and is not needed again.
                                     X->Note("OnClick");
                                     X->OnClick = std::move(E);
                                 }),
            TPublished<C>::Event("OnMove",
                                 [](C* X, TStrMoveEvent E) {
                                     X->Note("OnMove");
                                     X->OnMove = std::move(E);
                                 }),
            TPublished<C>::Component<TStrPanel>(
                "Buddy", [](C* X) { return X->Buddy; },
                [](C* X, TStrPanel* V) {
                    X->Note("Buddy");
                    X->Buddy = V;
                }),
            Handle,
        };
        // Makes the object that an object line asks for. It comes back as a raw pointer, and the
        // owner passed in is what keeps track of it.
        I.Create = [](TComponent* Owner) -> TComponent* { return new TStrControl(Owner); };
        return I;
    }();
    return Info;
}

// Adds no properties of its own; Left, Caption and the others are found through the parent link.
// It does need its own Create, or an object line naming TStrPanel could not yield a TStrPanel.
const TClassInfo& TStrPanel::StaticClassInfo() {
    static const TClassInfo Info = [] {
        TClassInfo I{"TStrPanel", &TStrControl::StaticClassInfo()};
        I.Create = [](TComponent* Owner) -> TComponent* { return new TStrPanel(Owner); };
        return I;
    }();
    return Info;
}

const TClassInfo& TStrHidden::StaticClassInfo() {
    static const TClassInfo Info = [] {
        TClassInfo I{"TStrHidden", &TStrControl::StaticClassInfo()};
        I.Create = [](TComponent* Owner) -> TComponent* { return new TStrHidden(Owner); };
        return I;
    }();
    return Info;
}

// Leaves Create unset on purpose of the test for classes that cannot be created: the parent's
// factory is not used in its place, since that would make a TStrControl under this name.
const TClassInfo& TStrAbstract::StaticClassInfo() {
    static const TClassInfo Info{"TStrAbstract", &TStrControl::StaticClassInfo()};
    return Info;
}

// The root class adds what the reader looks for in the root: fields that receive components by
// name, and methods that events can be bound to. It has no Create because the tests make the form
// themselves and pass it in.
const TClassInfo& TStrForm::StaticClassInfo() {
    static const TClassInfo Info = [] {
        using F = TStrForm;
        TClassInfo I{"TStrForm", &TStrControl::StaticClassInfo()};
        // This setter does not call Note(), so binding OnShow leaves no entry in the log.
        I.Props = {
            TPublished<F>::Event("OnShow", [](F* X, TNotifyEvent E) { X->OnShow = std::move(E); })};
        // Each entry holds the name, the class an object must have or derive from, and a setter.
        // The setters cast down unchecked and rely on that class having been compared first.
        I.Fields = {
            {"Button1", &TStrControl::StaticClassInfo(),
             [](TObject* Self, TComponent* V) {
                 static_cast<F*>(Self)->Button1 = static_cast<TStrControl*>(V);
             }},
            {"Panel1", &TStrPanel::StaticClassInfo(),
             [](TObject* Self, TComponent* V) {
                 static_cast<F*>(Self)->Panel1 = static_cast<TStrPanel*>(V);
             }},
            {"Hidden1", &TStrHidden::StaticClassInfo(),
             [](TObject* Self, TComponent* V) {
                 static_cast<F*>(Self)->Hidden1 = static_cast<TStrHidden*>(V);
             }},
        };
        // The parameters of each lambda fix the kind of event it can serve: the first two suit
        // TNotifyEvent, the last one TStrMoveEvent. Each records its call in the form given as
        // Self.
        I.Methods = {
            {"ButtonClick",
             [](TObject* Self, TObject* Sender) {
                 static_cast<F*>(Self)->Calls.push_back({"ButtonClick", Self, Sender});
             }},
            {"FormShow",
             [](TObject* Self, TObject* Sender) {
                 static_cast<F*>(Self)->Calls.push_back({"FormShow", Self, Sender});
             }},
            {"ButtonMove",
             [](TObject* Self, TObject* Sender, int X, int Y) {
                 static_cast<F*>(Self)->Calls.push_back(
                     {"ButtonMove " + std::to_string(X) + "," + std::to_string(Y), Self, Sender});
             }},
        };
        return I;
    }();
    return Info;
}

namespace {
// These run during static initialisation, before any test starts. TStrHidden is left out, so its
// name leads to a class through the Hidden1 field of TStrForm.
const TClassRegistrar RegControl(TStrControl::StaticClassInfo());
const TClassRegistrar RegPanel(TStrPanel::StaticClassInfo());
// Registered although it has no factory, so that its name is found and the error is about creating
// it, not about an unknown class.
const TClassRegistrar RegAbstract(TStrAbstract::StaticClassInfo());
} // namespace

} // namespace streamtest
