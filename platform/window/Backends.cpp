#include "window/Backends.h"

#include "window/BackendModule.h"
#include "window/Headless.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {
bool Never(const TEnvironment&) { return false; }
bool Always(const TEnvironment&) { return true; }
// SDL_VIDEODRIVER names a driver of SDL's other than X11 (wayland, kmsdrm, ...): only SDL can
// show a window there.
bool SdlDriverChosen(const TEnvironment& Env) {
    const char* Driver = Env("SDL_VIDEODRIVER");
    return Driver != nullptr && *Driver != '\0' && std::strcmp(Driver, "x11") != 0;
}
std::unique_ptr<IWindowSystem> Headless(std::string*) {
    return std::make_unique<THeadlessWindowSystem>();
}

// In the order they are considered when none is asked for. The native backend, the default
// wherever there is an X display, is built in, and so is the headless one; a backend that needs
// libraries of its own comes from its module. The native backend is taken unasked wherever no
// other is, so that it says why when there is no display to use.
constexpr std::array BackendTable{
    TBackend{"sdl", SdlDriverChosen, nullptr},
    TBackend{"x11", Always, CreateX11WindowSystem},
    TBackend{"headless", Never, Headless},
};

const TBackend* Named(const std::string& Name) {
    for (const TBackend& B : BackendTable)
        if (Name == B.Name) return &B;
    return nullptr;
}

std::string Names() {
    std::string Text;
    for (size_t I = 0; I < BackendTable.size(); ++I) {
        if (I > 0) Text += I + 1 == BackendTable.size() ? " or " : ", ";
        Text += BackendTable[I].Name;
    }
    return Text;
}

std::string ExecutablePath() {
    std::string Path(4096, '\0');
    const ssize_t N = ::readlink("/proc/self/exe", Path.data(), Path.size());
    Path.resize(N > 0 ? static_cast<size_t>(N) : 0);
    return Path;
}

// Loads the backend's module, once: a module stays loaded for the life of the program (its code
// runs the windows and its libraries keep state of their own). Null, with Why set, when it
// cannot be loaded.
const TBackendModule* LoadModule(const TBackend& Backend, std::string& Why) {
    static std::map<std::string, const TBackendModule*> Loaded;
    if (auto It = Loaded.find(Backend.Name); It != Loaded.end()) return It->second;
    const std::string File = std::string("korvel-backend-") + Backend.Name + ".so";
    const std::vector<std::string> Folders =
        BackendModuleFolders(std::getenv("KORVEL_BACKEND_PATH"), ExecutablePath(), KORVEL_BUILD_DIR,
                             KORVEL_INSTALL_BACKEND_DIR);
    // The first folder that holds the file has the module; when none does, the loader's answer
    // for the first one says where it was looked for.
    if (Folders.empty()) {
        Why = "KORVEL_BACKEND_PATH names no folder";
        return nullptr;
    }
    std::string Path = Folders.front() + "/" + File;
    for (const std::string& Folder : Folders)
        if (::access((Folder + "/" + File).c_str(), F_OK) == 0) {
            Path = Folder + "/" + File;
            break;
        }
    void* Handle = ::dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (Handle == nullptr) {
        Why = ::dlerror();
        return nullptr;
    }
    const auto* Module = static_cast<const TBackendModule*>(::dlsym(Handle, "KorvelBackendModule"));
    if (Module == nullptr) {
        Why = ::dlerror();
    } else if (Module->Abi != BackendModuleAbi) {
        Why = Path + ": built for another version of Korvel (its interface " +
              std::to_string(Module->Abi) + ", this program's " + std::to_string(BackendModuleAbi) +
              ")";
    } else if (Module->Name == nullptr || Backend.Name != std::string(Module->Name) ||
               Module->Create == nullptr) {
        Why = Path + ": holds the backend \"" + (Module->Name ? Module->Name : "") +
              "\", not this one";
    } else {
        Loaded.emplace(Backend.Name, Module);
        return Module;
    }
    ::dlclose(Handle);
    return nullptr;
}
} // namespace

std::span<const TBackend> Backends() { return BackendTable; }

const TBackend* ChooseBackend(const TEnvironment& Env, std::string& Error) {
    const char* Asked = Env("KORVEL_BACKEND");
    if (Asked != nullptr && *Asked != '\0') {
        if (const TBackend* B = Named(Asked)) return B;
        Error = "KORVEL_BACKEND is \"" + std::string(Asked) + "\"; it names " + Names();
        return nullptr;
    }
    for (const TBackend& B : BackendTable)
        if (B.TakenUnasked(Env)) return &B;
    Error = "no window backend can start here";
    return nullptr;
}

std::unique_ptr<IWindowSystem> StartBackend(const TBackend& Backend, std::string* Error) {
    if (Backend.BuiltIn != nullptr) return Backend.BuiltIn(Error);
    std::string Why;
    const TBackendModule* Module = LoadModule(Backend, Why);
    if (Module == nullptr) {
        if (Error != nullptr)
            *Error = "cannot load the " + std::string(Backend.Name) + " backend: " + Why;
        return nullptr;
    }
    return Module->Create(Error);
}

std::vector<std::string> BackendModuleFolders(const char* BackendPath,
                                              const std::string& Executable,
                                              const std::string& BuildDir,
                                              const std::string& InstallFolder) {
    std::vector<std::string> Folders;
    if (BackendPath != nullptr && *BackendPath != '\0') {
        const std::string List = BackendPath;
        for (size_t Start = 0; Start <= List.size();) {
            size_t End = List.find(':', Start);
            if (End == std::string::npos) End = List.size();
            if (End > Start) Folders.push_back(List.substr(Start, End - Start));
            Start = End + 1;
        }
        return Folders;
    }
    if (!BuildDir.empty() && Executable.starts_with(BuildDir + "/"))
        return {BuildDir + "/korvel/backends"};
    return {InstallFolder};
}

std::unique_ptr<IWindowSystem> CreateWindowSystem(std::string& Error) {
    const TBackend* Backend =
        ChooseBackend([](const char* Name) { return std::getenv(Name); }, Error);
    return Backend != nullptr ? StartBackend(*Backend, &Error) : nullptr;
}

std::unique_ptr<IWindowSystem> CreateSdlWindowSystem(std::string* Error) {
    return StartBackend(*Named("sdl"), Error);
}
