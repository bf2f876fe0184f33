#pragma once
// Design-time registration of component classes on palette pages, and named resources compiled
// into the program (palette images among them).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TClassInfo;

// A design environment installs the procedure that puts classes on its palette. Without one,
// RegisterComponents raises EComponentError: a running application has no palette.
using TRegisterComponentsProc =
    std::function<void(const std::string& Page, const std::vector<const TClassInfo*>& Classes)>;
void SetRegisterComponentsProc(TRegisterComponentsProc Proc);
void RegisterComponents(const std::string& Page, const std::vector<const TClassInfo*>& Classes);

// Resources: bytes registered under a name, looked up without regard to case.
struct TResource {
    const uint8_t* Data = nullptr;
    size_t Size = 0;
};
void RegisterResource(const std::string& Name, const uint8_t* Data, size_t Size);
const TResource* FindResource(const std::string& Name);
