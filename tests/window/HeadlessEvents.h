#pragma once
// The events a headless window system has queued, taken out of it.
#include <vector>

#include "window/Headless.h"

// Their kinds in order; with All, the events themselves too.
inline std::vector<TWindowEventKind> Drain(THeadlessWindowSystem& S,
                                           std::vector<TWindowEvent>* All = nullptr) {
    std::vector<TWindowEventKind> Kinds;
    TWindowEvent E;
    while (S.PollEvent(E)) {
        Kinds.push_back(E.Kind);
        if (All != nullptr) All->push_back(E);
    }
    return Kinds;
}
