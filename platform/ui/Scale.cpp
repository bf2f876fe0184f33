#include "Scale.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "window/WindowSystem.h"

namespace {
// A whole number in [Low, High] written alone, without sign or spaces; false otherwise.
bool WholeNumber(const char* Text, int Low, int High, int& Value) {
    if (Text == nullptr || *Text == '\0') return false;
    long N = 0;
    for (const char* P = Text; *P != '\0'; ++P) {
        if (*P < '0' || *P > '9' || N > High) return false;
        N = N * 10 + (*P - '0');
    }
    if (N < Low || N > High) return false;
    Value = static_cast<int>(N);
    return true;
}

int GScale = 0; // 0 until chosen or set
} // namespace

int ChooseScale(const char* KorvelScale, double XftDpi, const char* GdkScale,
                std::string& Warning) {
    int Scale = 0;
    if (KorvelScale != nullptr) {
        if (WholeNumber(KorvelScale, 1, MaxDisplayScale, Scale)) return Scale;
        Warning = std::string("KORVEL_SCALE=\"") + KorvelScale +
                  "\" is not a whole number from 1 to " + std::to_string(MaxDisplayScale) +
                  "; ignored";
    }
    if (XftDpi > 0 && std::isfinite(XftDpi)) {
        // Nearest to dpi/96, a half rounding down: 144 dpi is 1, 168 is 2.
        const double Ratio = XftDpi / 96.0;
        const double Nearest = std::ceil(Ratio - 0.5);
        return static_cast<int>(std::clamp(Nearest, 1.0, double(MaxDisplayScale)));
    }
    if (WholeNumber(GdkScale, 1, MaxDisplayScale, Scale)) return Scale;
    return 1;
}

int DisplayScale() {
    if (GScale == 0) {
        std::string Warning;
        GScale = ChooseScale(std::getenv("KORVEL_SCALE"), WindowSystem().ResourceDpi(),
                             std::getenv("GDK_SCALE"), Warning);
        if (!Warning.empty()) std::fprintf(stderr, "korvel: %s\n", Warning.c_str());
    }
    return GScale;
}

void SetDisplayScale(int Scale) { GScale = Scale; }
