#pragma once
// The program's display scale: one whole number of device pixels for each pixel of a 96-dpi
// screen, chosen once for the whole program. Forms and skins are designed at scale 1; at scale S
// a form's stored lengths and a skin's lengths and pieces are S times larger in device pixels.
#include <string>
#include <vector>

// The most scale a program takes.
constexpr int MaxDisplayScale = 4;

// The scale its sources give, first match wins: KorvelScale (the environment variable
// KORVEL_SCALE, a whole number above 0), XftDpi (the text of the X resource Xft.dpi, a number
// above 0: the whole number nearest to dpi/96, a half rounding down, at least 1), GdkScale (the
// environment variable GDK_SCALE, a whole number above 0); else 1. Null strings are unset. A value
// of another kind is refused with a line in Warnings naming it, and the next source is asked; a
// scale above MaxDisplayScale (for Xft.dpi, a dpi above 96 x MaxDisplayScale) is taken as
// MaxDisplayScale, with a line saying so.
int ChooseScale(const char* KorvelScale, const char* XftDpi, const char* GdkScale,
                std::vector<std::string>& Warnings);

// The program's scale: chosen on first use from the environment and the installed window
// system's resources, and kept from then on (each warning goes to stderr once).
int DisplayScale();
// Sets the program's scale (tools that draw at a scale of their choice, tests); 0 forgets it, so
// the next DisplayScale chooses again.
void SetDisplayScale(int Scale);

// A length designed at scale 1, in device pixels at the program's scale.
inline int Scaled(int Length) { return Length * DisplayScale(); }
