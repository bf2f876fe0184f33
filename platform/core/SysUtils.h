#pragma once
// String, number and path helpers.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

bool SameText(const std::string& A, const std::string& B); // ASCII letters compared without case
std::string UpperCase(const std::string& S);               // ASCII letters only
std::string Trim(const std::string& S);
std::string IntToStr(int64_t Value);
// Appends the UTF-8 form of one code point (at most 0x10FFFF).
void AppendUtf8(std::string& Out, uint32_t Code);
// The code points of a UTF-8 text. A byte that does not begin a well-formed sequence (a stray
// continuation byte, a cut, overlong or surrogate sequence, a value past 0x10FFFF) becomes one
// U+FFFD, and decoding goes on with the next byte.
std::u32string DecodeUtf8(const std::string& S);

// Text to int32 by the profile-file rules: "0x"/"0X" followed by hex digits (a text longer than
// two characters), or leading spaces, then an optional sign and decimal digits, or "$" and hex
// digits. Hex may use all 32 bits ("0xFFFFFFFF" is -1); decimal must fit int32. Anything else,
// including an empty text, gives no value.
std::optional<int32_t> TryStrToInt(const std::string& S);
int32_t StrToIntDef(const std::string& S, int32_t Default);

// Paths. Skin paths are joined by plain concatenation with names that start with a backslash,
// the separator of the format's home platform; NativePath maps every backslash to '/'.
std::string NativePath(const std::string& Path);
bool FileExists(const std::string& Path);

// A file opened for reading that is known to be a regular file. Opening never waits: a named
// pipe, a device or a directory is refused before anything is read from it, and the type is
// checked on the opened file itself, so a file swapped in between cannot slip through.
class TRegularFile {
public:
    // Path is mapped with NativePath. When the file cannot be opened or is not a regular file,
    // IsOpen() is false and Error() says why.
    explicit TRegularFile(const std::string& Path);
    ~TRegularFile();
    TRegularFile(const TRegularFile&) = delete;
    TRegularFile& operator=(const TRegularFile&) = delete;

    bool IsOpen() const { return FFd >= 0; }
    const std::string& Error() const { return FError; }
    // The size when the file was opened.
    uint64_t Size() const { return FSize; }
    // Reads Count bytes, fewer only at the end of the file: the number read, or -1 on an error
    // (Error() says which).
    ptrdiff_t Read(void* Buffer, size_t Count);

private:
    int FFd = -1;
    uint64_t FSize = 0;
    std::string FError;
};
// Sets a flag for the length of a scope and gives it back its earlier value at the end, so
// that guards of the same flag can nest.
class TFlagGuard {
public:
    explicit TFlagGuard(bool& Flag) : FFlag(Flag), FOld(Flag) { FFlag = true; }
    ~TFlagGuard() { FFlag = FOld; }
    TFlagGuard(const TFlagGuard&) = delete;
    TFlagGuard& operator=(const TFlagGuard&) = delete;

private:
    bool& FFlag;
    bool FOld;
};

// The directory part of Path including its trailing separator; "" when there is none.
std::string ExtractFilePath(const std::string& Path);
// ParamStr(0) is the full path of the running executable; higher indexes the arguments.
std::string ParamStr(int Index);
// Called once by the process entry so that ParamStr can answer.
void SetCommandLine(int Argc, char** Argv);
