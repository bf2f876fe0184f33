/*
 * Walks the Parent links of class tables to answer lookups, and keeps a registry of classes by
 * upper-cased name. The finders start at the object's own class and stop at the first match, while
 * AllProps gathers the same chain and reads it backwards.
 */
#include "core/PropInfo.h"

#include <map>

#include "core/SysUtils.h"

bool TClassInfo::InheritsFrom(const TClassInfo& Other) const {
    // Compares addresses, not names, which works because StaticClassInfo returns one static object
    // per class. A class counts as inheriting from itself.
    for (const TClassInfo* C = this; C != nullptr; C = C->Parent)
        if (C == &Other) return true;
    return false;
}

const TPropInfo* TClassInfo::FindProp(const std::string& PropName) const {
    // A property redeclared in a derived class hides the base entry of that name.
    for (const TClassInfo* C = this; C != nullptr; C = C->Parent)
        for (const TPropInfo& P : C->Props)
            if (SameText(P.Name, PropName)) return &P;
    return nullptr;
}

const TMethodInfo* TClassInfo::FindMethod(const std::string& MethodName) const {
    for (const TClassInfo* C = this; C != nullptr; C = C->Parent)
        for (const TMethodInfo& M : C->Methods)
            if (SameText(M.Name, MethodName)) return &M;
    return nullptr;
}

const TFieldInfo* TClassInfo::FindField(const std::string& FieldName) const {
    for (const TClassInfo* C = this; C != nullptr; C = C->Parent)
        for (const TFieldInfo& F : C->Fields)
            if (SameText(F.Name, FieldName)) return &F;
    return nullptr;
}

std::vector<const TPropInfo*> TClassInfo::AllProps() const {
    std::vector<const TClassInfo*> Chain;
    for (const TClassInfo* C = this; C != nullptr; C = C->Parent) Chain.push_back(C);
    std::vector<const TPropInfo*> Result;
    // A name published by both base and derived class is listed twice.
    for (auto It = Chain.rbegin(); It != Chain.rend(); ++It)
        for (const TPropInfo& P : (*It)->Props) Result.push_back(&P);
    return Result;
}

namespace {
// Built on first use, so registrars running during static initialization find it ready.
std::map<std::string, const TClassInfo*>& Registry() {
    static std::map<std::string, const TClassInfo*> Classes;
    return Classes;
}
} // namespace

// Keeps only the address, so Class must outlive the registry; a later class of the same name
// replaces the earlier.
void RegisterClass(const TClassInfo& Class) { Registry()[UpperCase(Class.Name)] = &Class; }

const TClassInfo* FindClass(const std::string& Name) {
    auto It = Registry().find(UpperCase(Name));
    return It == Registry().end() ? nullptr : It->second;
}
