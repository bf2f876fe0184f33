#pragma once
// Published-property tables and the class registry.
//
// Each class that takes part in stored form descriptions describes its published properties in
// a TClassInfo, in published order. The form-description reader assigns values through these
// entries (and so through the class's setters); the writer reads them back and leaves out values
// equal to the stored default.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/Object.h"

enum class TPropKind {
    Integer, // int32 value
    Bool,    // False / True
    Enum,    // one identifier of EnumNames, stored as its ordinal
    Set,     // [a, b]: bit i stands for EnumNames[i]
    Color,   // TColor: an identifier such as clRed or a number
    String,  // quoted text, UTF-8
    Class,   // an object held by the owner; stored as its parts (Name.Part = value)
    Binary,  // bytes, stored as {hex}
    Event,   // the name of a published method of the root form
};

struct TPropInfo {
    std::string Name;
    TPropKind Kind = TPropKind::Integer;
    // Enum: the identifier of each ordinal. Set: the identifier of each bit.
    const std::vector<std::string>* EnumNames = nullptr;
    // Ordinal kinds: a value equal to Default is not written. Strings: an empty one is not.
    int64_t Default = 0;
    // When false, the value is written whatever it is.
    bool HasDefault = true;

    std::function<int64_t(TObject*)> GetOrd;
    std::function<void(TObject*, int64_t)> SetOrd;
    std::function<std::string(TObject*)> GetStr;
    std::function<void(TObject*, const std::string&)> SetStr;
    std::function<TPersistent*(TObject*)> GetObject;
    std::function<std::vector<uint8_t>(TObject*)> GetData;
    std::function<void(TObject*, const std::vector<uint8_t>&)> SetData;
    std::function<void(TObject*, TNotifyEvent)> SetEvent;
};

// A published method of a form class, bound by name to event properties of the form's components.
struct TMethodInfo {
    std::string Name;
    std::function<void(TObject* Self, TObject* Sender)> Call;
};

// A published field of a form class: the reader stores each created component whose name
// matches into it. Class tells the reader which class that name stands for.
struct TFieldInfo {
    std::string Name;
    const TClassInfo* Class = nullptr;
    std::function<void(TObject* Self, TComponent* Value)> Set;
};

struct TClassInfo {
    std::string Name;
    const TClassInfo* Parent = nullptr;
    std::vector<TPropInfo> Props;     // own published properties, in published order
    std::vector<TMethodInfo> Methods; // own published methods
    std::vector<TFieldInfo> Fields;   // own published fields
    // Creates an instance with the given owner; empty for classes that are not components.
    std::function<TComponent*(TComponent* Owner)> Create;

    bool InheritsFrom(const TClassInfo& Other) const;
    // Looks a name up in this class and its bases, letter case ignored.
    const TPropInfo* FindProp(const std::string& PropName) const;
    const TMethodInfo* FindMethod(const std::string& MethodName) const;
    const TFieldInfo* FindField(const std::string& FieldName) const;
    // All published properties, those of the base classes first.
    std::vector<const TPropInfo*> AllProps() const;
};

// The class registry: stored descriptions name classes, and the reader finds them here (or among
// the root form's field classes).
void RegisterClass(const TClassInfo& Class);
const TClassInfo* FindClass(const std::string& Name);

// Registers a class during static initialization: static TClassRegistrar
// Reg(TFoo::StaticClassInfo());
struct TClassRegistrar {
    explicit TClassRegistrar(const TClassInfo& Class) { RegisterClass(Class); }
};

// Builders for the common property shapes. C is the class that declares the property.
template <class C, class Get, class Set>
TPropInfo OrdProp(std::string Name, TPropKind Kind, Get G, Set S, int64_t Default = 0,
                  const std::vector<std::string>* Names = nullptr) {
    TPropInfo P;
    P.Name = std::move(Name);
    P.Kind = Kind;
    P.Default = Default;
    P.EnumNames = Names;
    P.GetOrd = [G](TObject* O) { return static_cast<int64_t>(G(static_cast<C*>(O))); };
    P.SetOrd = [S](TObject* O, int64_t V) { S(static_cast<C*>(O), V); };
    return P;
}

template <class C, class Get, class Set> TPropInfo StrProp(std::string Name, Get G, Set S) {
    TPropInfo P;
    P.Name = std::move(Name);
    P.Kind = TPropKind::String;
    P.GetStr = [G](TObject* O) { return std::string(G(static_cast<C*>(O))); };
    P.SetStr = [S](TObject* O, const std::string& V) { S(static_cast<C*>(O), V); };
    return P;
}

template <class C, class Get> TPropInfo ClassProp(std::string Name, Get G) {
    TPropInfo P;
    P.Name = std::move(Name);
    P.Kind = TPropKind::Class;
    P.GetObject = [G](TObject* O) -> TPersistent* { return G(static_cast<C*>(O)); };
    return P;
}

template <class C, class Set> TPropInfo EventProp(std::string Name, Set S) {
    TPropInfo P;
    P.Name = std::move(Name);
    P.Kind = TPropKind::Event;
    P.SetEvent = [S](TObject* O, TNotifyEvent E) { S(static_cast<C*>(O), std::move(E)); };
    return P;
}
