#pragma once
// What a backend module gives the library. A backend that needs libraries of its own (SDL's) is
// built as a module, korvel-backend-<name>.so, which the library loads only when that backend is
// chosen (Backends.cpp), so a program maps those libraries only when it runs on it. The module
// exports one symbol, KorvelBackendModule; everything else in it stays its own.
#include <memory>
#include <string>

#include "WindowSystem.h"

// Raised whenever the seam changes in a way a module built before would misread: the library
// refuses a module of another number.
inline constexpr int BackendModuleAbi = 1;

struct TBackendModule {
    int Abi;          // BackendModuleAbi of the library the module was built with
    const char* Name; // the backend, as KORVEL_BACKEND names it
    // Starts the backend: null when it cannot start here, with Error (when given) saying why.
    std::unique_ptr<IWindowSystem> (*Create)(std::string* Error);
};

extern "C" __attribute__((visibility("default"))) const TBackendModule KorvelBackendModule;
