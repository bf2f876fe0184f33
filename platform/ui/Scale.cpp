#include "Scale.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "window/WindowSystem.h"

namespace {
// A whole number above 0 written alone, without sign or blanks, as the scale it asks for: at
// most MaxDisplayScale + 1 however long it is. None for any other text.
std::optional<int> WholeScale(const char* Text) {
    if (Text == nullptr || *Text == '\0') return std::nullopt;
    int N = 0;
    for (const char* P = Text; *P != '\0'; ++P) {
        if (*P < '0' || *P > '9') return std::nullopt;
        N = std::min(N * 10 + (*P - '0'), MaxDisplayScale + 1);
    }
    if (N < 1) return std::nullopt;
    return N;
}

// Text as a line names it: NAME="text".
std::string Named(const char* Name, const char* Text) {
    return std::string(Name) + "=\"" + Text + "\"";
}

// A scale from a variable holding a whole number: none (and a line saying so) for any other
// text; more than the most is the most (and a line saying so).
std::optional<int> VariableScale(const char* Name, const char* Text,
                                 std::vector<std::string>& Warnings) {
    if (Text == nullptr) return std::nullopt;
    const std::optional<int> Scale = WholeScale(Text);
    if (!Scale) {
        Warnings.push_back(Named(Name, Text) + " is not a whole number above 0; ignored");
        return std::nullopt;
    }
    if (*Scale > MaxDisplayScale) {
        Warnings.push_back(Named(Name, Text) + " is a scale above " +
                           std::to_string(MaxDisplayScale) + "; taken as " +
                           std::to_string(MaxDisplayScale));
        return MaxDisplayScale;
    }
    return Scale;
}

// A scale from the resolution: the whole number nearest to dpi/96, a half rounding down (144 dpi
// is 1, 168 is 2), at least 1. Text that is no number above 0 gives none; more than the most
// scale's resolution is the most scale. Each with a line saying so.
std::optional<int> DpiScale(const char* Text, std::vector<std::string>& Warnings) {
    if (Text == nullptr) return std::nullopt;
    const char* End = Text + std::char_traits<char>::length(Text);
    double Dpi = 0;
    const auto [Past, Error] = std::from_chars(Text, End, Dpi);
    if (Error != std::errc{} || Past != End || !std::isfinite(Dpi) || Dpi <= 0) {
        Warnings.push_back(Named("Xft.dpi", Text) + " is not a number above 0; ignored");
        return std::nullopt;
    }
    const int MostDpi = 96 * MaxDisplayScale;
    if (Dpi > MostDpi) {
        Warnings.push_back(Named("Xft.dpi", Text) + " is above " + std::to_string(MostDpi) +
                           " dpi, a scale above " + std::to_string(MaxDisplayScale) +
                           "; taken as " + std::to_string(MaxDisplayScale));
        return MaxDisplayScale;
    }
    return std::max(1, static_cast<int>(std::ceil(Dpi / 96.0 - 0.5)));
}

int GScale = 0; // 0 until chosen or set
} // namespace

int ChooseScale(const char* KorvelScale, const char* XftDpi, const char* GdkScale,
                std::vector<std::string>& Warnings) {
    if (const std::optional<int> S = VariableScale("KORVEL_SCALE", KorvelScale, Warnings))
        return *S;
    if (const std::optional<int> S = DpiScale(XftDpi, Warnings)) return *S;
    if (const std::optional<int> S = VariableScale("GDK_SCALE", GdkScale, Warnings)) return *S;
    return 1;
}

int DisplayScale() {
    if (GScale == 0) {
        std::vector<std::string> Warnings;
        const std::optional<std::string> Dpi = WindowSystem().ResourceDpi();
        GScale = ChooseScale(std::getenv("KORVEL_SCALE"), Dpi ? Dpi->c_str() : nullptr,
                             std::getenv("GDK_SCALE"), Warnings);
        for (const std::string& W : Warnings) std::fprintf(stderr, "korvel: %s\n", W.c_str());
    }
    return GScale;
}

void SetDisplayScale(int Scale) { GScale = Scale; }
