// Reads arbitrary text as a form description into a small form class that has every property
// kind, nested held objects, a published field and a published method. Text that does not read
// must end in EReadError, never in another error, a crash or a leak. Text that reads must write
// back to a text that reads again, and by the stored-default rule:
// - every value written reads back as written (a value equal to its stored default is not
//   written, so a new form keeps its constructor's value there, which may differ);
// - the second writing, of a form read from the first, reads back to a third writing equal to it.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/Component.h"
#include "core/Exception.h"
#include "core/PropInfo.h"
#include "graphics/Color.h"
#include "streaming/FormStream.h"

namespace {

// The innermost of two levels of held objects: its N is reached from a component as Held.Inner.N,
// so nested paths are exercised as well as plain names.
class TFzInner : public TPersistent {
    KORVEL_CLASS_INFO
public:
    int N = 0;
    std::vector<uint8_t> Data;
};

// Text starts as "held", but an empty string is not written. A form whose Text was read as empty
// therefore gives a copy that still says "held", and CompareWritten passes over that difference.
class TFzHeld : public TPersistent {
    KORVEL_CLASS_INFO
public:
    int Charset = 1;
    std::string Text = "held";
    TFzInner Inner;
};

class TFzControl : public TComponent {
    KORVEL_CLASS_INFO
public:
    explicit TFzControl(TComponent* Owner) : TComponent(Owner) {}
    // Only the pointer is recorded: the parent keeps no list of its children here, and lifetime
    // stays with the owner.
    void SetParentComponent(TComponent* Value) override { Parent = Value; }
    TComponent* GetParentComponent() const override { return Parent; }

    TComponent* Parent = nullptr;
    // Starts away from its stored default on purpose. If the input sets Num to 0, the first
    // writing omits it and the copy keeps -2; the second writing then states -2, and the third
    // form reads the same -2.
    int Num = -2; // stored default 0
    bool Flag = true;
    int Kind = 0;
    unsigned Bits = 0;
    TColor Color = clBtnFace;
    std::string Caption;
    std::vector<uint8_t> Data;
    TFzHeld Held;
    TNotifyEvent OnClick;
};

// Adds no property of its own. It gives the reader a second class to create, so that the class
// comparison after reading back has two names to tell apart.
class TFzPanel : public TFzControl {
    KORVEL_CLASS_INFO
public:
    using TFzControl::TFzControl;
};

// The root of each reading. It is constructed directly by the fuzz entry, so its class info has no
// Create and it is not registered.
class TFzForm : public TFzControl {
    KORVEL_CLASS_INFO
public:
    using TFzControl::TFzControl;
    TFzControl* Child1 = nullptr;
    int Clicks = 0;
};

// Makes a binary property from one accessor that returns a reference to the field. The getter's
// lambda returns a copy of the bytes, while the setter replaces the whole field through the same
// reference.
TPropInfo BinProp(const char* Name, std::vector<uint8_t>& (*Field)(TObject*)) {
    TPropInfo P;
    P.Name = Name;
    P.Kind = TPropKind::Binary;
    P.GetData = [Field](TObject* O) { return Field(O); };
    P.SetData = [Field](TObject* O, const std::vector<uint8_t>& V) { Field(O) = V; };
    return P;
}

const TClassInfo& TFzInner::StaticClassInfo() {
    static const TClassInfo Info{"TFzInner",
                                 &TPersistent::StaticClassInfo(),
                                 {TPublished<TFzInner>::Ordinal(
                                      "N", TPropKind::Integer, [](TFzInner* I) { return I->N; },
                                      [](TFzInner* I, int64_t V) { I->N = static_cast<int>(V); }),
                                  BinProp("Data", [](TObject* O) -> std::vector<uint8_t>& {
                                      return static_cast<TFzInner*>(O)->Data;
                                  })}};
    return Info;
}

const TClassInfo& TFzHeld::StaticClassInfo() {
    static const TClassInfo Info{
        "TFzHeld",
        &TPersistent::StaticClassInfo(),
        {TPublished<TFzHeld>::Ordinal(
             "Charset", TPropKind::Integer, [](TFzHeld* P) { return P->Charset; },
             [](TFzHeld* P, int64_t V) { P->Charset = static_cast<int>(V); }, 1),
         TPublished<TFzHeld>::String(
             "Text", [](TFzHeld* P) { return P->Text; },
             [](TFzHeld* P, const std::string& V) { P->Text = V; }),
         TPublished<TFzHeld>::Class("Inner", [](TFzHeld* P) { return &P->Inner; })}};
    return Info;
}

const TClassInfo& TFzControl::StaticClassInfo() {
    // Both lists are static because the properties take their addresses: they must live as long as
    // Info does. Declared before it, they are also destroyed after it.
    static const std::vector<std::string> Kinds{"kNone", "kOne", "kTwo"};
    static const std::vector<std::string> BitNames{"bA", "bB", "bC", "bD", "bE"};
    static const TClassInfo Info = [] {
        using C = TFzControl;
        TClassInfo I{"TFzControl", &TComponent::StaticClassInfo()};
        I.Props = {
            TPublished<C>::Ordinal(
                "Num", TPropKind::Integer, [](C* X) { return X->Num; },
                [](C* X, int64_t V) { X->Num = static_cast<int>(V); }),
            TPublished<C>::Ordinal(
                "Flag", TPropKind::Bool, [](C* X) { return X->Flag; },
                [](C* X, int64_t V) { X->Flag = V != 0; }, 1),
            TPublished<C>::Ordinal(
                "Kind", TPropKind::Enum, [](C* X) { return X->Kind; },
                [](C* X, int64_t V) { X->Kind = static_cast<int>(V); }, 0, &Kinds),
            TPublished<C>::Ordinal(
                "Bits", TPropKind::Set, [](C* X) { return X->Bits; },
                [](C* X, int64_t V) { X->Bits = static_cast<unsigned>(V); }, 0, &BitNames),
            TPublished<C>::Ordinal(
                "Color", TPropKind::Color, [](C* X) { return X->Color; },
                [](C* X, int64_t V) { X->Color = static_cast<TColor>(V); }, clBtnFace),
            TPublished<C>::String(
                "Caption", [](C* X) { return X->Caption; },
                [](C* X, const std::string& V) { X->Caption = V; }),
            BinProp("Data",
                    [](TObject* O) -> std::vector<uint8_t>& { return static_cast<C*>(O)->Data; }),
            TPublished<C>::Class("Held", [](C* X) { return &X->Held; }),
            TPublished<C>::Event("OnClick",
                                 [](C* X, TNotifyEvent E) { X->OnClick = std::move(E); }),
        };
        I.Create = [](TComponent* Owner) -> TComponent* { return new TFzControl(Owner); };
        return I;
    }();
    return Info;
}

const TClassInfo& TFzPanel::StaticClassInfo() {
    static const TClassInfo Info = [] {
        TClassInfo I{"TFzPanel", &TFzControl::StaticClassInfo()};
        I.Create = [](TComponent* Owner) -> TComponent* { return new TFzPanel(Owner); };
        return I;
    }();
    return Info;
}

const TClassInfo& TFzForm::StaticClassInfo() {
    static const TClassInfo Info = [] {
        TClassInfo I{"TFzForm", &TFzControl::StaticClassInfo()};
        // The cast is unchecked, so V must be a TFzControl or a descendant such as TFzPanel, as
        // the class stated beside the name says.
        I.Fields = {{"Child1", &TFzControl::StaticClassInfo(), [](TObject* Self, TComponent* V) {
                         static_cast<TFzForm*>(Self)->Child1 = static_cast<TFzControl*>(V);
                     }}};
        I.Methods = {
            {"Clicked", [](TObject* Self, TObject*) { ++static_cast<TFzForm*>(Self)->Clicks; }}};
        return I;
    }();
    return Info;
}

// These run during static initialization, before the first input. StaticClassInfo builds its
// record on first call, so registering a class does not depend on the order in which other globals
// are built.
const TClassRegistrar RegControl(TFzControl::StaticClassInfo());
const TClassRegistrar RegPanel(TFzPanel::StaticClassInfo());

// Aborting makes the fuzzer keep the input as a failure. Since this never returns, callers can
// rely on the condition they tested from there on.
[[noreturn]] void Fault(const std::string& What, const std::string& Text) {
    std::fprintf(stderr, "%s\n%s", What.c_str(), Text.c_str());
    std::abort();
}

// For text the writer produced, a read error is a failure, whereas for the raw input it is an
// expected end. Other exceptions are left to escape and end the process.
void ReadOrFault(TComponent* Root, const std::string& Text) {
    try {
        ReadComponentText(Root, Text);
    } catch (const EReadError& E) {
        Fault(std::string("written text does not read: ") + E.what(), Text);
    }
}

// Each property of Original the writer writes (as it decides: not equal to its stored default,
// not empty) holds the same value in Copy. Held objects are compared part by part.
void CompareWritten(TObject* Original, TObject* Copy, TComponent* OriginalOwner,
                    TComponent* CopyOwner, const std::string& Prefix, const std::string& Text) {
    // The name is recognized by its property record, not by its spelling, so a held object's
    // property called Name would not be mistaken for it.
    const TPropInfo* NameProp = TComponent::StaticClassInfo().FindProp("Name");
    for (const TPropInfo* P : Original->ClassInfo().AllProps()) {
        const std::string Name = Prefix + P->Name;
        bool Same = true;
        switch (P->Kind) {
        case TPropKind::Integer:
        case TPropKind::Bool:
        case TPropKind::Enum:
        case TPropKind::Set:
        case TPropKind::Color: {
            // A property that lacks a getter or a setter cannot make the round trip, so it is left
            // out of the comparison; the other kinds do likewise.
            if (!P->GetOrd || !P->SetOrd) break;
            const int64_t V = P->GetOrd(Original);
            // Flag has the stored default 1: when it is false, V is 0, differs from the default
            // and must read back as 0. When it is true it is not written, so the copy's value is
            // not examined.
            if (!P->HasDefault || V != P->Default) Same = P->GetOrd(Copy) == V;
            break;
        }
        case TPropKind::String: {
            if (!P->GetStr || !P->SetStr) break;
            const std::string V = P->GetStr(Original);
            // The name is in the object's header line, written even when empty.
            if (!V.empty() || P == NameProp) Same = P->GetStr(Copy) == V;
            break;
        }
        case TPropKind::Binary: {
            if (!P->GetData || !P->SetData) break;
            const std::vector<uint8_t> V = P->GetData(Original);
            if (!V.empty()) Same = P->GetData(Copy) == V;
            break;
        }
        case TPropKind::Class:
            if (P->GetObject && P->GetObject(Original) != nullptr)
                CompareWritten(P->GetObject(Original), P->GetObject(Copy), OriginalOwner, CopyOwner,
                               Name + ".", Text);
            break;
        case TPropKind::Event: {
            // Handlers cannot be compared with each other, so their names are. The component keeps
            // these under the full dotted path, which is why both owners are passed down unchanged
            // through held objects.
            const auto& Events = OriginalOwner->EventNames();
            const auto It = Events.find(Name);
            if (It == Events.end() || It->second.empty()) break;
            const auto Back = CopyOwner->EventNames().find(Name);
            Same = Back != CopyOwner->EventNames().end() && Back->second == It->second;
            break;
        }
        case TPropKind::Component:
            // A reference is written as a name and resolved once the whole text is read; the
            // test classes here publish none.
            break;
        }
        if (!Same) Fault(Name + " does not read back as written:", Text);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const std::string Text(reinterpret_cast<const char*>(Data), Size);
    // A new form for each input keeps one run from affecting the next; being a local, it is
    // destroyed on every return, including after a failed read.
    TFzForm Form(nullptr);
    try {
        ReadComponentText(&Form, Text);
    } catch (const EReadError&) {
        return 0;
    }
    const std::string First = WriteComponentText(&Form);
    TFzForm Copy(nullptr);
    ReadOrFault(&Copy, First);
    // Must come before the loop below, which uses one index for both forms.
    if (Copy.ComponentCount() != Form.ComponentCount())
        Fault("the components do not read back:", First);
    CompareWritten(&Form, &Copy, &Form, &Copy, "", First);
    for (int I = 0; I < Form.ComponentCount(); ++I) {
        TComponent *A = Form.Components(I), *B = Copy.Components(I);
        // The classes must match before the properties are compared, because accessors such as the
        // one for Data cast the object to their own class without a check.
        if (A->ClassInfo().Name != B->ClassInfo().Name)
            Fault("component " + A->Name() + " reads back as another class:", First);
        CompareWritten(A, B, A, B, "", First);
    }

    // The second text is not compared with the first: a value omitted there may appear here, as
    // Num does when it was 0 and the copy holds -2. From this writing on, the text must be stable.
    const std::string Second = WriteComponentText(&Copy);
    TFzForm Third(nullptr);
    ReadOrFault(&Third, Second);
    if (WriteComponentText(&Third) != Second)
        Fault("the third writing differs from the second:", Second);
    // Calls the handlers that reading attached to the copy's components, so a binding that is set
    // but cannot be called shows up. Copy is still alive here, as a handler such as Clicked
    // changes the form it is bound to.
    for (int I = 0; I < Copy.ComponentCount(); ++I)
        if (auto* C = dynamic_cast<TFzControl*>(Copy.Components(I)); C != nullptr && C->OnClick)
            C->OnClick(C);
    return 0;
}
