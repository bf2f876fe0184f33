// Reads arbitrary text as a form description into a small form class that has every property
// kind, nested held objects, a published field and a published method. Text that reads must
// write back to a text that reads again, and from its second writing on writes the same; text
// that does not read must end in EReadError, never in another error, a crash or a leak.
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

class TFzInner : public TPersistent {
    KORVEL_CLASS_INFO
public:
    int N = 0;
    std::vector<uint8_t> Data;
};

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
    void SetParentComponent(TComponent* Value) override { Parent = Value; }
    TComponent* GetParentComponent() const override { return Parent; }

    TComponent* Parent = nullptr;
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

class TFzPanel : public TFzControl {
    KORVEL_CLASS_INFO
public:
    using TFzControl::TFzControl;
};

class TFzForm : public TFzControl {
    KORVEL_CLASS_INFO
public:
    using TFzControl::TFzControl;
    TFzControl* Child1 = nullptr;
    int Clicks = 0;
};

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
                                 {OrdProp<TFzInner>(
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
        {OrdProp<TFzHeld>(
             "Charset", TPropKind::Integer, [](TFzHeld* P) { return P->Charset; },
             [](TFzHeld* P, int64_t V) { P->Charset = static_cast<int>(V); }, 1),
         StrProp<TFzHeld>(
             "Text", [](TFzHeld* P) { return P->Text; },
             [](TFzHeld* P, const std::string& V) { P->Text = V; }),
         ClassProp<TFzHeld>("Inner", [](TFzHeld* P) { return &P->Inner; })}};
    return Info;
}

const TClassInfo& TFzControl::StaticClassInfo() {
    static const std::vector<std::string> Kinds{"kNone", "kOne", "kTwo"};
    static const std::vector<std::string> BitNames{"bA", "bB", "bC", "bD", "bE"};
    static const TClassInfo Info = [] {
        using C = TFzControl;
        TClassInfo I{"TFzControl", &TComponent::StaticClassInfo()};
        I.Props = {
            OrdProp<C>(
                "Num", TPropKind::Integer, [](C* X) { return X->Num; },
                [](C* X, int64_t V) { X->Num = static_cast<int>(V); }),
            OrdProp<C>(
                "Flag", TPropKind::Bool, [](C* X) { return X->Flag; },
                [](C* X, int64_t V) { X->Flag = V != 0; }, 1),
            OrdProp<C>(
                "Kind", TPropKind::Enum, [](C* X) { return X->Kind; },
                [](C* X, int64_t V) { X->Kind = static_cast<int>(V); }, 0, &Kinds),
            OrdProp<C>(
                "Bits", TPropKind::Set, [](C* X) { return X->Bits; },
                [](C* X, int64_t V) { X->Bits = static_cast<unsigned>(V); }, 0, &BitNames),
            OrdProp<C>(
                "Color", TPropKind::Color, [](C* X) { return X->Color; },
                [](C* X, int64_t V) { X->Color = static_cast<TColor>(V); }, clBtnFace),
            StrProp<C>(
                "Caption", [](C* X) { return X->Caption; },
                [](C* X, const std::string& V) { X->Caption = V; }),
            BinProp("Data",
                    [](TObject* O) -> std::vector<uint8_t>& { return static_cast<C*>(O)->Data; }),
            ClassProp<C>("Held", [](C* X) { return &X->Held; }),
            EventProp<C>("OnClick", [](C* X, TNotifyEvent E) { X->OnClick = std::move(E); }),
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
        I.Fields = {{"Child1", &TFzControl::StaticClassInfo(), [](TObject* Self, TComponent* V) {
                         static_cast<TFzForm*>(Self)->Child1 = static_cast<TFzControl*>(V);
                     }}};
        I.Methods = {
            {"Clicked", [](TObject* Self, TObject*) { ++static_cast<TFzForm*>(Self)->Clicks; }}};
        return I;
    }();
    return Info;
}

const TClassRegistrar RegControl(TFzControl::StaticClassInfo());
const TClassRegistrar RegPanel(TFzPanel::StaticClassInfo());

// Reads a written text into a fresh form and writes that form; a written text must read.
std::string ReadWritten(const std::string& Written) {
    TFzForm Copy(nullptr);
    try {
        ReadComponentText(&Copy, Written);
    } catch (const EReadError& E) {
        std::fprintf(stderr, "written text does not read: %s\n%s", E.what(), Written.c_str());
        std::abort();
    }
    for (int I = 0; I < Copy.ComponentCount(); ++I)
        if (auto* C = dynamic_cast<TFzControl*>(Copy.Components(I)); C != nullptr && C->OnClick)
            C->OnClick(C);
    return WriteComponentText(&Copy);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const std::string Text(reinterpret_cast<const char*>(Data), Size);
    TFzForm Form(nullptr);
    try {
        ReadComponentText(&Form, Text);
    } catch (const EReadError&) {
        return 0;
    }
    // A value equal to its stored default is not written, and a component read again starts
    // from its constructed value, which may differ (Num: -2, stored default 0). So the second
    // writing may differ from the first; from then on the text stays the same.
    const std::string Second = ReadWritten(WriteComponentText(&Form));
    if (ReadWritten(Second) != Second) {
        std::fprintf(stderr, "third writing differs from the second:\n%s", Second.c_str());
        std::abort();
    }
    return 0;
}
