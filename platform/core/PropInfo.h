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
#include <type_traits>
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
    std::function<void(TObject*, std::vector<uint8_t>)> SetData; // takes the bytes over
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

// ---------------------------------------------------------------------------------------------
// Declaring published properties, methods and fields
//
// A table is written with TPublished<C>, C being the class it describes:
//
//     using P = TPublished<TControl>;
//     P::Integer("Left", &TControl::Left, &TControl::SetLeft, AlwaysStored()),
//     P::Enum("Align", &TControl::Align, &TControl::SetAlign, &AlignNames, alNone),
//     P::Class("Font", &TControl::Font),
//     P::Event("OnClick", &TControl::OnClick),
//
// A getter or setter is a member function of C or of a base, or a callable that takes C* first
// where one call does not do (a clamp, an index). An ordinal setter that is a member function
// gets the value as its parameter's type (a bool: not zero); a callable gets it as int64_t.
// Enum and set identifiers are given by the address of a list that lives as long as the table.

// Ordinal properties: the value that is left out when written, or "always stored".
struct TPropDefault {
    int64_t Value = 0;
    bool Has = true; // false: written whatever the value

    constexpr TPropDefault() = default;
    template <class T>
    requires(std::is_integral_v<T> || std::is_enum_v<T>) constexpr TPropDefault(T V)
        : Value(static_cast<int64_t>(V)) {}
};

// A property written whatever its value. Start, when given, is the value a new object has; it
// only documents it.
constexpr TPropDefault AlwaysStored(int64_t Start = 0) {
    TPropDefault D(Start);
    D.Has = false;
    return D;
}

namespace PropDetail {
// The value type of a one-parameter member function.
template <class M> struct TMemberArg;
template <class R, class B, class A> struct TMemberArg<R (B::*)(A)> {
    using Type = std::remove_cvref_t<A>;
};

template <class C, class S> void SetOrdinal(const S& Setter, C* Obj, int64_t V) {
    if constexpr (std::is_member_function_pointer_v<S>) {
        using A = typename TMemberArg<S>::Type;
        if constexpr (std::is_same_v<A, bool>)
            (Obj->*Setter)(V != 0);
        else
            (Obj->*Setter)(static_cast<A>(V));
    } else {
        std::invoke(Setter, Obj, V);
    }
}

// The class a component reference setter takes, when it is a member function.
template <class S> struct TRefArg { using Type = void; };
template <class R, class B, class A> struct TRefArg<R (B::*)(A*)> { using Type = A; };
} // namespace PropDetail

template <class C> struct TPublished {
    template <class G, class S>
    static TPropInfo Integer(std::string Name, G Getter, S Setter, TPropDefault Default = {}) {
        return Ordinal(std::move(Name), TPropKind::Integer, Getter, Setter, Default);
    }
    template <class G, class S>
    static TPropInfo Bool(std::string Name, G Getter, S Setter, TPropDefault Default = {}) {
        return Ordinal(std::move(Name), TPropKind::Bool, Getter, Setter, Default);
    }
    template <class G, class S>
    static TPropInfo Color(std::string Name, G Getter, S Setter, TPropDefault Default = {}) {
        return Ordinal(std::move(Name), TPropKind::Color, Getter, Setter, Default);
    }
    template <class G, class S>
    static TPropInfo Enum(std::string Name, G Getter, S Setter,
                          const std::vector<std::string>* Names, TPropDefault Default = {}) {
        return Ordinal(std::move(Name), TPropKind::Enum, Getter, Setter, Default, Names);
    }
    // Bit i of the value stands for (*Names)[i].
    template <class G, class S>
    static TPropInfo Set(std::string Name, G Getter, S Setter,
                         const std::vector<std::string>* Names, TPropDefault Default = {}) {
        return Ordinal(std::move(Name), TPropKind::Set, Getter, Setter, Default, Names);
    }

    // Any ordinal kind.
    template <class G, class S>
    static TPropInfo Ordinal(std::string Name, TPropKind Kind, G Getter, S Setter,
                             TPropDefault Default = {},
                             const std::vector<std::string>* Names = nullptr) {
        TPropInfo P = Named(std::move(Name), Kind);
        P.Default = Default.Value;
        P.HasDefault = Default.Has;
        P.EnumNames = Names;
        P.GetOrd = [Getter](TObject* O) {
            return static_cast<int64_t>(std::invoke(Getter, static_cast<C*>(O)));
        };
        P.SetOrd = [Setter](TObject* O, int64_t V) {
            PropDetail::SetOrdinal(Setter, static_cast<C*>(O), V);
        };
        return P;
    }

    // The writer leaves out an empty string whatever Default says; AlwaysStored() marks a string
    // that belongs to a whole that is always stored (the font's name).
    template <class G, class S>
    static TPropInfo String(std::string Name, G Getter, S Setter, TPropDefault Default = {}) {
        TPropInfo P = Named(std::move(Name), TPropKind::String);
        P.HasDefault = Default.Has;
        P.GetStr = [Getter](TObject* O) {
            return std::string(std::invoke(Getter, static_cast<C*>(O)));
        };
        P.SetStr = [Setter](TObject* O, const std::string& V) {
            std::invoke(Setter, static_cast<C*>(O), V);
        };
        return P;
    }

    // An object the owner holds, stored as its own properties.
    template <class G> static TPropInfo Class(std::string Name, G Getter) {
        TPropInfo P = Named(std::move(Name), TPropKind::Class);
        P.GetObject = [Getter](TObject* O) -> TPersistent* {
            return std::invoke(Getter, static_cast<C*>(O));
        };
        return P;
    }

    template <class G, class S> static TPropInfo Binary(std::string Name, G Getter, S Setter) {
        TPropInfo P = Named(std::move(Name), TPropKind::Binary);
        P.GetData = [Getter](TObject* O) -> std::vector<uint8_t> {
            return std::invoke(Getter, static_cast<C*>(O));
        };
        P.SetData = [Setter](TObject* O, std::vector<uint8_t> V) {
            std::invoke(Setter, static_cast<C*>(O), std::move(V));
        };
        return P;
    }

    // Handler is the handler member (a std::function taking the sender first), or a callable
    // taking C* and the handler; either way its type is the event's type.
    template <class H> static TPropInfo Event(std::string Name, H Handler) {
        using THandler = typename THandlerOf<H>::Type;
        TPropInfo P = Named(std::move(Name), TPropKind::Event);
        P.EventType = &typeid(THandler);
        P.SetEvent = [Handler](TObject* O, const std::any& E) {
            const auto& Value = std::any_cast<const THandler&>(E);
            if constexpr (std::is_member_object_pointer_v<H>)
                static_cast<C*>(O)->*Handler = Value;
            else
                std::invoke(Handler, static_cast<C*>(O), Value);
        };
        return P;
    }

    // A reference to a component of class R or a descendant. R is what a member function setter
    // takes; with a callable setter it is given.
    template <class R = void, class G, class S>
    static TPropInfo Component(std::string Name, G Getter, S Setter) {
        using TRef =
            std::conditional_t<std::is_void_v<R>, typename PropDetail::TRefArg<S>::Type, R>;
        static_assert(!std::is_void_v<TRef>, "name the referenced class");
        TPropInfo P = Named(std::move(Name), TPropKind::Component);
        P.RefClass = &TRef::StaticClassInfo;
        P.GetRef = [Getter](TObject* O) -> TComponent* {
            return std::invoke(Getter, static_cast<C*>(O));
        };
        P.SetRef = [Setter](TObject* O, TComponent* V) {
            std::invoke(Setter, static_cast<C*>(O), static_cast<TRef*>(V));
        };
        return P;
    }

    // A published method of a form class: a member function taking the event's parameters.
    template <class... A> static TMethodInfo Method(std::string Name, void (C::*Call)(A...)) {
        return TMethodInfo(std::move(Name), [Call](TObject* Self, A... Args) {
            (static_cast<C*>(Self)->*Call)(std::forward<A>(Args)...);
        });
    }

    // A published field of a form class: a pointer to a component of class R.
    template <class R> static TFieldInfo Field(std::string Name, R* C::*Member) {
        return TFieldInfo{std::move(Name), &R::StaticClassInfo(),
                          [Member](TObject* Self, TComponent* V) {
                              static_cast<C*>(Self)->*Member = static_cast<R*>(V);
                          }};
    }

private:
    static TPropInfo Named(std::string Name, TPropKind Kind) {
        TPropInfo P;
        P.Name = std::move(Name);
        P.Kind = Kind;
        return P;
    }

    template <class H> struct THandlerOf {
        using Type = std::decay_t<std::tuple_element_t<1, typename PropDetail::TParams<H>::Types>>;
    };
    template <class T, class B> struct THandlerOf<T B::*> { using Type = T; };
};
