#pragma once
// The window backends a program can run on, in one table: each one's name (as KORVEL_BACKEND
// names it), whether it is the one taken here when none is asked for, and how it is made, built
// into the library or loaded from its module.
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "WindowSystem.h"

// The environment as the choice reads it: a variable's value, null when it is not set.
using TEnvironment = std::function<const char*(const char* Name)>;

struct TBackend {
    const char* Name;
    // Taken when KORVEL_BACKEND asks for none: the first backend of the table that says so here.
    bool (*TakenUnasked)(const TEnvironment& Env);
    // Makes a backend built into the library; null for one loaded from its module,
    // korvel-backend-<Name>.so.
    std::unique_ptr<IWindowSystem> (*BuiltIn)(std::string* Error);
};

// The table, in the order in which the backends are considered when none is asked for.
std::span<const TBackend> Backends();
// The backend KORVEL_BACKEND names or, unset or empty, the first of the table taken here. Null,
// with Error set, when KORVEL_BACKEND names none of them.
const TBackend* ChooseBackend(const TEnvironment& Env, std::string& Error);
// Starts the backend, loading its module first when it has one. Null when its module cannot be
// loaded or the backend cannot start here, with Error (when given) saying why as a line for the
// user, e.g. `cannot load the sdl backend: <the loader's reason>`.
std::unique_ptr<IWindowSystem> StartBackend(const TBackend& Backend, std::string* Error);

// The folders searched for a backend's module, in order: those KORVEL_BACKEND_PATH lists
// (colon-separated) when it is set; else, for a program inside the build tree the library was
// built in, the build tree's korvel/backends, and for any other program the installed
// <libdir>/korvel/backends.
std::vector<std::string> BackendModuleFolders(const char* BackendPath,
                                              const std::string& Executable,
                                              const std::string& BuildDir,
                                              const std::string& InstallFolder);
