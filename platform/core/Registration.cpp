/*
 * Holds one replaceable procedure that receives component registrations, and a table of named byte
 * blocks keyed by upper-cased name. The procedure must be installed before RegisterComponents is
 * called, or that call throws.
 */
#include "core/Registration.h"

#include <map>

#include "core/Exception.h"
#include "core/SysUtils.h"

namespace {
TRegisterComponentsProc& Proc() {
    static TRegisterComponentsProc P;
    return P;
}
std::map<std::string, TResource>& Resources() {
    static std::map<std::string, TResource> R;
    return R;
}
} // namespace

void SetRegisterComponentsProc(TRegisterComponentsProc P) { Proc() = std::move(P); }

void RegisterComponents(const std::string& Page, const std::vector<const TClassInfo*>& Classes) {
    if (!Proc()) throw EComponentError("Invalid component registration");
    Proc()(Page, Classes);
}

void RegisterResource(const std::string& Name, const uint8_t* Data, size_t Size) {
    // Stores the pointer without copying the bytes, so they must stay alive; registering a name
    // again replaces its entry.
    Resources()[UpperCase(Name)] = TResource{Data, Size};
}

const TResource* FindResource(const std::string& Name) {
    auto It = Resources().find(UpperCase(Name));
    return It == Resources().end() ? nullptr : &It->second;
}
