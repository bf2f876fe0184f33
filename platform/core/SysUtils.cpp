/*
 * Gives the rest of the program its text, number, path, file and command-line helpers. The parsers
 * report bad input as an empty optional instead of throwing, and the functions that open or test a
 * file pass the name through NativePath first. The command line is kept in one shared list that
 * SetCommandLine fills and ParamStr reads.
 */
#include "core/SysUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

namespace {
std::vector<std::string>& Args() {
    static std::vector<std::string> A;
    return A;
}

int HexDigit(char C) {
    if (C >= '0' && C <= '9') return C - '0';
    if (C >= 'a' && C <= 'f') return C - 'a' + 10;
    if (C >= 'A' && C <= 'F') return C - 'A' + 10;
    return -1;
}

// Reads hex digits from Pos to the end of S; no digits at all, or any other character, gives no
// value.
std::optional<int32_t> ParseHex(const std::string& S, size_t Pos) {
    if (Pos >= S.size()) return std::nullopt;
    uint64_t V = 0;
    for (; Pos < S.size(); ++Pos) {
        const int D = HexDigit(S[Pos]);
        if (D < 0) return std::nullopt;
        V = V * 16 + static_cast<uint64_t>(D);
        // Checked after each digit, so V cannot overflow 64 bits however long the text is; leading
        // zeros do no harm.
        if (V > 0xFFFFFFFFull) return std::nullopt;
    }
    // The 32 bits are reinterpreted as signed: FFFFFFFF gives -1 and 80000000 gives the lowest
    // int32.
    return static_cast<int32_t>(static_cast<uint32_t>(V));
}
} // namespace

bool SameText(const std::string& A, const std::string& B) {
    // Letters are compared byte by byte, so texts of different length can never match.
    if (A.size() != B.size()) return false;
    for (size_t I = 0; I < A.size(); ++I)
        if (std::toupper(static_cast<unsigned char>(A[I])) !=
            std::toupper(static_cast<unsigned char>(B[I])))
            return false;
    return true;
}

// Changes only a to z, which leaves the bytes of multi-byte UTF-8 characters intact.
std::string UpperCase(const std::string& S) {
    std::string R = S;
    for (char& C : R)
        if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 'a' + 'A');
    return R;
}

// Strips control characters such as tabs and line breaks as well as blanks. The unsigned cast
// keeps UTF-8 bytes from 0x80 up from comparing as negative and being cut off.
std::string Trim(const std::string& S) {
    size_t B = 0, E = S.size();
    while (B < E && static_cast<unsigned char>(S[B]) <= ' ') ++B;
    while (E > B && static_cast<unsigned char>(S[E - 1]) <= ' ') --E;
    return S.substr(B, E - B);
}

void AppendUtf8(std::string& Out, uint32_t Code) {
    if (Code < 0x80) {
        Out += static_cast<char>(Code);
    } else if (Code < 0x800) {
        Out += static_cast<char>(0xC0 | (Code >> 6));
        Out += static_cast<char>(0x80 | (Code & 0x3F));
    } else if (Code < 0x10000) {
        Out += static_cast<char>(0xE0 | (Code >> 12));
        Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (Code & 0x3F));
    } else {
        Out += static_cast<char>(0xF0 | (Code >> 18));
        Out += static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
        Out += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (Code & 0x3F));
    }
}

// Never fails: each byte that does not begin a valid sequence becomes one U+FFFD, and decoding
// resumes at the next byte.
std::u32string DecodeUtf8(const std::string& S) {
    std::u32string Out;
    const auto Byte = [&](size_t I) { return static_cast<unsigned char>(S[I]); };
    for (size_t I = 0; I < S.size();) {
        const unsigned Lead = Byte(I);
        // The length of the sequence that Lead begins, and the smallest code it may hold.
        const size_t Length = Lead < 0x80   ? 1
                              : Lead < 0xC2 ? 0
                              : Lead < 0xE0 ? 2
                              : Lead < 0xF0 ? 3
                              : Lead < 0xF5 ? 4
                                            : 0;
        static constexpr uint32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
        // Masks off the length bits of the lead byte: for Length 3 the mask is 0x7F >> 3 = 0x0F,
        // so E2 contributes 2.
        uint32_t Code = Length == 1 ? Lead : Lead & (0x7Fu >> Length);
        // Zero marks a bad lead byte or a sequence that runs past the end of S, and keeps the loop
        // from reading there.
        size_t Taken = Length != 0 && I + Length <= S.size() ? 1 : 0;
        for (; Taken != 0 && Taken < Length && (Byte(I + Taken) & 0xC0) == 0x80; ++Taken)
            Code = (Code << 6) | (Byte(I + Taken) & 0x3F);
        // Least rejects overlong forms: E0 80 80 decodes to 0, below 0x800, and so yields three
        // U+FFFD, one per byte. Surrogates and codes above 10FFFF are refused too.
        const bool Good = Taken != 0 && Taken == Length && Code >= Least[Length] &&
                          Code <= 0x10FFFF && (Code < 0xD800 || Code > 0xDFFF);
        Out += Good ? static_cast<char32_t>(Code) : U'\uFFFD';
        I += Good ? Length : 1;
    }
    return Out;
}

std::string IntToStr(int64_t Value) { return std::to_string(Value); }

std::optional<int32_t> TryStrToInt(const std::string& S) {
    // The 0x form is accepted only at the very start, whereas $ and decimal numbers may follow
    // blanks. Trailing blanks make any form invalid.
    if (S.size() > 2 && S[0] == '0' && (S[1] == 'x' || S[1] == 'X')) return ParseHex(S, 2);
    size_t Pos = 0;
    while (Pos < S.size() && S[Pos] == ' ') ++Pos;
    if (Pos < S.size() && S[Pos] == '$') return ParseHex(S, Pos + 1);
    bool Negative = false;
    if (Pos < S.size() && (S[Pos] == '+' || S[Pos] == '-')) Negative = S[Pos++] == '-';
    if (Pos >= S.size()) return std::nullopt;
    int64_t V = 0;
    for (; Pos < S.size(); ++Pos) {
        if (S[Pos] < '0' || S[Pos] > '9') return std::nullopt;
        V = V * 10 + (S[Pos] - '0');
        // Lets 2147483648 through because the sign is applied later: with a minus it is the lowest
        // int32, without one the range check below refuses it. Stopping here also keeps V from
        // overflowing on long input.
        if (V > static_cast<int64_t>(INT32_MAX) + 1) return std::nullopt;
    }
    if (Negative) V = -V;
    if (V < INT32_MIN || V > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(V);
}

int32_t StrToIntDef(const std::string& S, int32_t Default) {
    const auto V = TryStrToInt(S);
    return V ? *V : Default;
}

std::string NativePath(const std::string& Path) {
    std::string R = Path;
    for (char& C : R)
        if (C == '\\') C = '/';
    return R;
}

bool FileExists(const std::string& Path) {
    struct stat St {};
    return ::stat(NativePath(Path).c_str(), &St) == 0 && S_ISREG(St.st_mode);
}

// On failure the reason is left in FError and no descriptor is kept, so Read returns -1.
TRegularFile::TRegularFile(const std::string& Path) {
    // Without O_NONBLOCK, opening a named pipe waits for a writer.
    const int Fd = ::open(NativePath(Path).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (Fd < 0) {
        FError = std::strerror(errno);
        return;
    }
    struct stat St {};
    // Checks the opened descriptor, not the path, so the answer holds for the very file that will
    // be read. O_NONBLOCK served only the open and is cleared again.
    if (::fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode) ||
        ::fcntl(Fd, F_SETFL, ::fcntl(Fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        FError = "Not a regular file";
        ::close(Fd);
        return;
    }
    FFd = Fd;
    // The size at opening; the file may grow or shrink afterwards.
    FSize = static_cast<uint64_t>(St.st_size);
}

TRegularFile::~TRegularFile() {
    if (FFd >= 0) ::close(FFd);
}

// Loops because one read may deliver less than asked. A result below Count therefore means the end
// of the file, and an error gives -1 even when some bytes had already arrived.
ptrdiff_t TRegularFile::Read(void* Buffer, size_t Count) {
    if (FFd < 0) return -1;
    size_t Done = 0;
    while (Done < Count) {
        const ssize_t N = ::read(FFd, static_cast<char*>(Buffer) + Done, Count - Done);
        if (N < 0 && errno == EINTR) continue;
        if (N < 0) {
            FError = std::strerror(errno);
            return -1;
        }
        if (N == 0) break;
        Done += static_cast<size_t>(N);
    }
    return static_cast<ptrdiff_t>(Done);
}

// Keeps the last separator, so a file name can be appended directly; a bare name gives an empty
// string.
std::string ExtractFilePath(const std::string& Path) {
    const size_t P = Path.find_last_of("/\\");
    return P == std::string::npos ? std::string() : Path.substr(0, P + 1);
}

void SetCommandLine(int Argc, char** Argv) {
    Args().assign(Argv, Argv + Argc);
    char Buf[4096];
    // The link gives the running program's path, which replaces the first argument; if it cannot
    // be read, that argument stays as passed. readlink writes no terminator, hence the explicit
    // length N.
    const ssize_t N = ::readlink("/proc/self/exe", Buf, sizeof Buf - 1);
    if (N > 0) {
        if (Args().empty()) Args().emplace_back();
        Args()[0].assign(Buf, static_cast<size_t>(N));
    }
}

std::string ParamStr(int Index) {
    // Without an earlier SetCommandLine, only the program's path, index 0, can be supplied.
    if (Args().empty()) SetCommandLine(0, nullptr);
    return Index >= 0 && static_cast<size_t>(Index) < Args().size() ? Args()[Index] : std::string();
}
