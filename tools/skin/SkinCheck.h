#pragma once
// The checks of `korvel-skin check`: a file skin's twelve pieces and its settings file, loaded by
// the component's own loaders, and every problem a skin author would otherwise only see as a
// wrong or missing part of the window.
#include <optional>
#include <string>
#include <vector>

#include "graphics/Color.h"

struct TSkinProblem {
    std::string File; // the file's name in the skin directory: "Close.bmp", "skin.ini"
    int Line = 0;     // a line of the settings file, from 1; 0 where none applies
    std::string Code; // what kind of problem: "piece-missing", "key-unknown", ...
    std::string Message;
    std::vector<std::string> Related; // other files the problem concerns
};

// The colour that key-coloured pixels of the skin images have in the host program: the demo's.
constexpr TColor DefaultSkinKey = clLime;

// Every problem of the file skin in Dir, by file (the pieces in the fixed order, then the
// settings file) and by line, a whole file's after its lines. A folder that cannot be read is
// the one problem (File empty). The findings that follow from a bad value of the settings file
// are told once, with that value's finding.
std::vector<TSkinProblem> CheckSkin(const std::string& Dir, TColor Key = DefaultSkinKey);
// The problem of a skin folder that cannot be read (missing, no directory, a looping link), or
// none.
std::optional<TSkinProblem> SkinFolderProblem(const std::string& Dir);

// "DIR/File:Line: Message" lines ("DIR: Message" for the folder) and a closing count, or a line
// saying the skin is clean. Paths are native; messages show control bytes as \xNN.
std::string FormatProblems(const std::string& Dir, const std::vector<TSkinProblem>& Problems);
// A JSON document: {"directory", "clean", "problems": [{"file", "line", "code", "message",
// "related"}]}; "line" only where there is one.
std::string ProblemsToJson(const std::string& Dir, const std::vector<TSkinProblem>& Problems);

// "#RRGGBB", or a colour identifier such as clLime; false when Text is neither.
bool ParseColor(const std::string& Text, TColor& Color);
std::string ColorText(TColor Color); // "#RRGGBB"
