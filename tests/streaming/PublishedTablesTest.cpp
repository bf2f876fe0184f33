// Every published table of the class layer, the component and the demo, written out whole and
// compared with PublishedTables.txt: names, order, kinds, identifiers, defaults, whether a value
// is always stored, which accessors are there, event and reference types, published methods and
// fields. A table that changes by accident (a default, a kind, a lost setter) shows up here as a
// changed line; a deliberate change rewrites the file (KORVEL_PUBLISHED_TABLES_OUT=folder
// writes what the tests find there). PublishedValues.txt does the same for the values that
// every getter gives after every setter was called once.
#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "Unit1.h"
#include "ui/HeadlessFixture.h"
#include "component/Korvel.h"
#include "core/Component.h"
#include "core/IniFile.h"
#include "core/PropInfo.h"
#include "graphics/Bitmap.h"
#include "graphics/Brush.h"
#include "graphics/Canvas.h"
#include "graphics/Font.h"
#include "graphics/Graphic.h"
#include "graphics/Icon.h"
#include "graphics/Picture.h"
#include "ui/Application.h"
#include "ui/Control.h"
#include "ui/Form.h"
#include "ui/GraphicControl.h"
#include "ui/SpeedButton.h"
#include "ui/WinControl.h"

namespace {

const char* KindName(TPropKind Kind) {
    switch (Kind) {
    case TPropKind::Integer:
        return "Integer";
    case TPropKind::Bool:
        return "Bool";
    case TPropKind::Enum:
        return "Enum";
    case TPropKind::Set:
        return "Set";
    case TPropKind::Color:
        return "Color";
    case TPropKind::String:
        return "String";
    case TPropKind::Class:
        return "Class";
    case TPropKind::Binary:
        return "Binary";
    case TPropKind::Event:
        return "Event";
    case TPropKind::Component:
        return "Component";
    }
    return "?";
}

std::string TypeName(const std::type_info* Type) {
    if (Type == nullptr) return "none";
    int Status = 0;
    std::unique_ptr<char, void (*)(void*)> Name(
        abi::__cxa_demangle(Type->name(), nullptr, nullptr, &Status), std::free);
    return Status == 0 ? Name.get() : Type->name();
}

// One line per property; the accessors listed are those that are set.
void WriteProp(std::ostream& Out, const TPropInfo& P) {
    Out << "  " << P.Name << " " << KindName(P.Kind) << " default " << P.Default
        << (P.HasDefault ? "" : " always-stored");
    if (P.EnumNames != nullptr) {
        Out << " [";
        for (size_t I = 0; I < P.EnumNames->size(); ++I)
            Out << (I == 0 ? "" : " ") << (*P.EnumNames)[I];
        Out << "]";
    }
    const std::pair<const char*, bool> Accessors[] = {
        {"GetOrd", static_cast<bool>(P.GetOrd)},       {"SetOrd", static_cast<bool>(P.SetOrd)},
        {"GetStr", static_cast<bool>(P.GetStr)},       {"SetStr", static_cast<bool>(P.SetStr)},
        {"GetObject", static_cast<bool>(P.GetObject)}, {"GetData", static_cast<bool>(P.GetData)},
        {"SetData", static_cast<bool>(P.SetData)},     {"SetEvent", static_cast<bool>(P.SetEvent)},
        {"GetRef", static_cast<bool>(P.GetRef)},       {"SetRef", static_cast<bool>(P.SetRef)}};
    for (const auto& [Name, Set] : Accessors)
        if (Set) Out << " " << Name;
    if (P.EventType != nullptr) Out << " handler " << TypeName(P.EventType);
    if (P.RefClass != nullptr) Out << " refers to " << P.RefClass().Name;
    Out << "\n";
}

void WriteClass(std::ostream& Out, const TClassInfo& C) {
    Out << C.Name << " : " << (C.Parent != nullptr ? C.Parent->Name : "none")
        << (C.Create ? " creatable" : "") << "\n";
    for (const TPropInfo& P : C.Props) WriteProp(Out, P);
    for (const TMethodInfo& M : C.Methods)
        Out << "  method " << M.Name << " " << TypeName(M.Type) << (M.Bind ? " bound" : "") << "\n";
    for (const TFieldInfo& F : C.Fields)
        Out << "  field " << F.Name << " " << (F.Class != nullptr ? F.Class->Name : "none")
            << (F.Set ? " settable" : "") << "\n";
}

std::string AllTables() {
    const TClassInfo* Classes[] = {
        &TObject::StaticClassInfo(),         &TPersistent::StaticClassInfo(),
        &TComponent::StaticClassInfo(),      &TIniFile::StaticClassInfo(),
        &TFont::StaticClassInfo(),           &TBrush::StaticClassInfo(),
        &TCanvas::StaticClassInfo(),         &TGraphic::StaticClassInfo(),
        &TBitmap::StaticClassInfo(),         &TIcon::StaticClassInfo(),
        &TPicture::StaticClassInfo(),        &TSizeConstraints::StaticClassInfo(),
        &TControl::StaticClassInfo(),        &TWinControl::StaticClassInfo(),
        &TGraphicControl::StaticClassInfo(), &TPaintBox::StaticClassInfo(),
        &TSpeedButton::StaticClassInfo(),    &TCustomForm::StaticClassInfo(),
        &TForm::StaticClassInfo(),           &TApplication::StaticClassInfo(),
        &TScreen::StaticClassInfo(),         &TButtonPosition::StaticClassInfo(),
        &TPictures::StaticClassInfo(),       &TKorvel::StaticClassInfo(),
        &TForm1::StaticClassInfo()};
    std::ostringstream Out;
    for (const TClassInfo* C : Classes) WriteClass(Out, *C);
    return Out.str();
}

// Writes a value of its own to every ordinal, string and reference property of Obj and of the
// objects it holds, in published order, and notes what each reads back at once: numbers count
// down and colours up, flags flip, enumerations step to the next identifier, sets flip their
// first element, strings are the class and property name, references point to Ref.
void WriteEach(std::ostream& Out, TObject* Obj, const std::string& Prefix, TComponent* Ref,
               int& Count) {
    for (const TPropInfo* P : Obj->ClassInfo().AllProps()) {
        ++Count;
        int64_t Ord = 0;
        switch (P->Kind) {
        case TPropKind::Integer:
            Ord = 1000 - Count;
            break;
        case TPropKind::Color:
            Ord = 0x10000 + Count;
            break;
        case TPropKind::Bool:
            Ord = P->GetOrd(Obj) == 0 ? 1 : 0;
            break;
        case TPropKind::Enum:
            Ord = (P->GetOrd(Obj) + 1) % static_cast<int64_t>(P->EnumNames->size());
            break;
        case TPropKind::Set:
            Ord = P->GetOrd(Obj) ^ 1;
            break;
        case TPropKind::String:
            P->SetStr(Obj, Obj->ClassName() + P->Name);
            Out << Prefix << P->Name << " := '" << P->GetStr(Obj) << "'\n";
            continue;
        case TPropKind::Class:
            if (TPersistent* Held = P->GetObject(Obj))
                WriteEach(Out, Held, Prefix + P->Name + ".", Ref, Count);
            continue;
        case TPropKind::Component: {
            P->SetRef(Obj, Ref);
            const TComponent* R = P->GetRef(Obj);
            Out << Prefix << P->Name << " := " << (R != nullptr ? R->Name() : "nil") << "\n";
            continue;
        }
        case TPropKind::Binary:
        case TPropKind::Event:
            continue;
        }
        P->SetOrd(Obj, Ord);
        Out << Prefix << P->Name << " := " << Ord << " -> " << P->GetOrd(Obj) << "\n";
    }
}

// Every ordinal, string and reference value of Obj and the objects it holds, one a line.
void ReadEach(std::ostream& Out, TObject* Obj, const std::string& Prefix) {
    for (const TPropInfo* P : Obj->ClassInfo().AllProps()) {
        switch (P->Kind) {
        case TPropKind::Integer:
        case TPropKind::Color:
        case TPropKind::Bool:
        case TPropKind::Enum:
        case TPropKind::Set:
            Out << Prefix << P->Name << " = " << P->GetOrd(Obj) << "\n";
            break;
        case TPropKind::String:
            Out << Prefix << P->Name << " = '" << P->GetStr(Obj) << "'\n";
            break;
        case TPropKind::Class:
            if (TPersistent* Held = P->GetObject(Obj)) ReadEach(Out, Held, Prefix + P->Name + ".");
            break;
        case TPropKind::Component: {
            const TComponent* R = P->GetRef(Obj);
            Out << Prefix << P->Name << " = " << (R != nullptr ? R->Name() : "nil") << "\n";
            break;
        }
        case TPropKind::Binary:
        case TPropKind::Event:
            break;
        }
    }
}

std::string ReadFile(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream Text;
    Text << In.rdbuf();
    return Text.str();
}

std::string Expected(const char* Name) {
    return ReadFile(std::string(KORVEL_SOURCE_DIR "/tests/streaming/") + Name);
}

// With KORVEL_PUBLISHED_TABLES_OUT=folder, the tests write what they found there.
void Record(const char* Name, const std::string& Actual) {
    if (const char* Folder = std::getenv("KORVEL_PUBLISHED_TABLES_OUT"))
        std::ofstream(std::string(Folder) + "/" + Name, std::ios::binary) << Actual;
}

} // namespace

TEST(PublishedTables, EveryTableIsAsRecorded) {
    const std::string Actual = AllTables();
    Record("PublishedTables.txt", Actual);
    EXPECT_EQ(Actual, Expected("PublishedTables.txt"));
}

// Each property reaches its own getter and setter: what each reads back right after it is written,
// and all values after every property was written once, are as recorded.
using PublishedValues = HeadlessTest;

TEST_F(PublishedValues, EveryPropertyIsWiredToItsOwnAccessors) {
    auto* Form = new TForm(&App);
    auto* Menu = new TComponent(&App);
    Menu->SetName("Menu");
    TObject* Objects[] = {Form, new TKorvel(Form), new TSpeedButton(Form), new TPaintBox(Form)};
    TBrush Brush;
    std::ostringstream Out;
    int Count = 0;
    for (TObject* Obj : Objects) WriteEach(Out, Obj, Obj->ClassName() + ".", Menu, Count);
    WriteEach(Out, &Brush, "TBrush.", Menu, Count);
    Out << "after all writes:\n";
    for (TObject* Obj : Objects) ReadEach(Out, Obj, Obj->ClassName() + ".");
    ReadEach(Out, &Brush, "TBrush.");
    Record("PublishedValues.txt", Out.str());
    EXPECT_EQ(Out.str(), Expected("PublishedValues.txt"));
}
