#pragma once
// Published-property tables and the class registry.
//
// Each class that takes part in stored form descriptions describes its published properties in
// a TClassInfo, in published order. The form-description reader assigns values through these
// entries (and so through the class's setters); the writer reads them back and leaves out values
// equal to the stored default.
#include <any>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <typeinfo>
#include <vector>

#include "Object.h"

enum class TPropKind {
    Integer,   // int32 value
    Bool,      // False / True
    Enum,      // one identifier of EnumNames, stored as its ordinal
    Set,       // [a, b]: bit i stands for EnumNames[i]
    Color,     // TColor: an identifier such as clRed or a number
    String,    // quoted text, UTF-8
    Class,     // an object held by the owner; stored as its parts (Name.Part = value)
    Binary,    // bytes, stored as {hex}
    Event,     // the name of a published method of the root form
    Component, // a reference to another component, stored as its name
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
    // Events: the handler type (a std::function taking the sender first), and the setter, given
    // a std::any that holds a handler of that type.
    const std::type_info* EventType = nullptr;
    std::function<void(TObject*, const std::any&)> SetEvent;
    // Component references: the class the referenced component must descend from, asked for
    // when needed (a class may refer to its own descendants).
    const TClassInfo& (*RefClass)() = nullptr;
    std::function<TComponent*(TObject*)> GetRef;
    std::function<void(TObject*, TComponent*)> SetRef;
};

namespace PropDetail {
// The parameter types of a lambda or another callable with one operator().
template <class F> struct TParams : TParams<decltype(&F::operator())> {};
template <class L, class R, class... A> struct TParams<R (L::*)(A...) const> {
    using Types = std::tuple<A...>;
};
} // namespace PropDetail

// A published method of a form class, bound by name to event properties of the form's components
// whose handler type it fits.
struct TMethodInfo {
    std::string Name;
    const std::type_info* Type = nullptr; // the handler type: std::function of the parameters
    // The handler that calls the method on the given form.
    std::function<std::any(TObject* Self)> Bind;

    TMethodInfo() = default;
    // Call takes the form, then the event's parameters, the sender first:
    // {"FormShow", [](TObject* Self, TObject* Sender) { ... }}.
    template <class F> TMethodInfo(std::string AName, F Call) : Name(std::move(AName)) {
        SetCall(Call, static_cast<typename PropDetail::TParams<F>::Types*>(nullptr));
    }

private:
    template <class F, class... A> void SetCall(F Call, std::tuple<TObject*, A...>*) {
        using THandler = std::function<void(A...)>;
        Type = &typeid(THandler);
        Bind = [Call](TObject* Self) -> std::any {
            return THandler([Call, Self](A... Args) { Call(Self, std::forward<A>(Args)...); });
        };
    }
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

// S takes the object and the handler; the handler's type is the event's type.
template <class C, class Set> TPropInfo EventProp(std::string Name, Set S) {
    using THandler =
        std::decay_t<std::tuple_element_t<1, typename PropDetail::TParams<Set>::Types>>;
    TPropInfo P;
    P.Name = std::move(Name);
    P.Kind = TPropKind::Event;
    P.EventType = &typeid(THandler);
    P.SetEvent = [S](TObject* O, const std::any& E) {
        S(static_cast<C*>(O), std::any_cast<const THandler&>(E));
    };
    return P;
}

// A reference to a component of class R (or a descendant).
template <class C, class R, class Get, class Set>
TPropInfo RefProp(std::string Name, Get G, Set S) {
    TPropInfo P;
    P.Name = std::move(Name);
    P.Kind = TPropKind::Component;
    P.RefClass = &R::StaticClassInfo;
    P.GetRef = [G](TObject* O) -> TComponent* { return G(static_cast<C*>(O)); };
    P.SetRef = [S](TObject* O, TComponent* V) { S(static_cast<C*>(O), static_cast<R*>(V)); };
    return P;
}
