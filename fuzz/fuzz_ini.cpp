// Reads arbitrary bytes as a settings file. Every read must end in a defined value, and the
// reading functions must agree with each other.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/IniFile.h"
#include "core/SysUtils.h"

namespace {

void Check(bool Condition) {
    if (!Condition) std::abort();
}

// Section and key names worth asking for: those the input's own lines suggest.
void Candidates(const std::string& Text, std::vector<std::string>& Sections,
                std::vector<std::string>& Keys) {
    size_t Pos = 0;
    // Each line adds at most one name, so the loop stops at 32 names. With the two empty names
    // added below, the caller tries at most 17 sections with 17 keys, 289 pairs.
    while (Pos < Text.size() && Sections.size() + Keys.size() < 32) {
        size_t End = Text.find('\n', Pos);
        if (End == std::string::npos) End = Text.size();
        const std::string Line = Trim(Text.substr(Pos, End - Pos));
        Pos = End + 1;
        // Cuts the name as the reader does: "[a] x" gives "a", and a header without its bracket,
        // "[a", gives the rest of the line.
        if (!Line.empty() && Line[0] == '[')
            Sections.push_back(Trim(Line.substr(
                1, Line.find(']') == std::string::npos ? std::string::npos : Line.find(']') - 1)));
        else if (Line.find('=') != std::string::npos)
            Keys.push_back(Trim(Line.substr(0, Line.find('='))));
    }
    // A "[]" line makes a section with an empty name, while the reader drops empty keys, so both
    // lookups are worth trying.
    Sections.push_back("");
    Keys.push_back("");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    static const int Fd = memfd_create("fuzz_ini", 0);
    static const std::string Path = "/proc/self/fd/" + std::to_string(Fd);
    // The descriptor is reused between runs. Emptying the file first keeps the tail of a longer
    // earlier input out of this one.
    if (Fd < 0 || ftruncate(Fd, 0) != 0) return 0;
    if (Size > 0 && pwrite(Fd, Data, Size, 0) != static_cast<ssize_t>(Size)) return 0;

    const TIniFile Ini(Path);
    const std::string Text(reinterpret_cast<const char*>(Data), Size);
    std::vector<std::string> Sections, Keys;
    Candidates(Text, Sections, Keys);
    for (const std::string& S : Sections) {
        for (const std::string& K : Keys) {
            const bool Exists = Ini.ValueExists(S, K);
            Check(!Exists || Ini.SectionExists(S));
            // Two different defaults tell a stored value from a missing one: a stored value comes
            // back the same twice, a missing one gives back each default.
            const std::string A = Ini.ReadString(S, K, "\x01"), B = Ini.ReadString(S, K, "\x02");
            Check(Exists ? A == B : (A == "\x01" && B == "\x02"));
            Check(Ini.ReadString(UpperCase(S), UpperCase(K), "\x01") == A);
            const int N = Ini.ReadInteger(S, K, 7);
            Check(Ini.ReadBool(S, K, false) == (Ini.ReadInteger(S, K, 0) != 0));
            // A missing key is left out, since N is then the default 7 and A is the marker.
            if (const auto Parsed = TryStrToInt(A); Exists && Parsed) Check(N == *Parsed);
        }
    }
    return 0;
}
