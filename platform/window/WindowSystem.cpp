#include "window/WindowSystem.h"

#include "window/Headless.h"

namespace {
struct TInstalled {
    std::unique_ptr<IWindowSystem> System;
    bool Chosen = false; // set by SetWindowSystem; the fallback does not count
};

TInstalled& Installed() {
    static TInstalled I;
    return I;
}
} // namespace

IWindowSystem& WindowSystem() {
    TInstalled& I = Installed();
    if (!I.System) I.System = std::make_unique<THeadlessWindowSystem>();
    return *I.System;
}

void SetWindowSystem(std::unique_ptr<IWindowSystem> System) {
    Installed().System = std::move(System);
    Installed().Chosen = Installed().System != nullptr;
}

bool WindowSystemInstalled() { return Installed().Chosen; }
