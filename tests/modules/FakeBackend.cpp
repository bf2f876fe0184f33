// Modules in the place of the SDL backend's that the library must refuse: one that exports no
// entry point (FAKE_BACKEND_NO_ENTRY), and one built for another interface (FAKE_BACKEND_STALE).
#include "window/BackendModule.h"

#ifdef FAKE_BACKEND_STALE
namespace {
std::unique_ptr<IWindowSystem> Refuse(std::string* Error) {
    if (Error != nullptr) *Error = "a stale module was started";
    return nullptr;
}
} // namespace
const TBackendModule KorvelBackendModule{BackendModuleAbi + 1, "sdl", Refuse};
#else
extern "C" {
__attribute__((visibility("default"))) int KorvelNotABackend = 1;
}
#endif
