#include "core/IniFile.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <memory>

#include "core/PropInfo.h"
#include "core/SysUtils.h"

namespace {
struct TFileCloser {
    void operator()(std::FILE* F) const { std::fclose(F); }
};

// The whole file, or "" when it is not a regular file, cannot be read or is larger than Limit.
// Reads in chunks so that a file that grows never costs more than Limit bytes.
std::string ReadWholeFile(const std::string& Path, size_t Limit) {
    struct stat St {};
    if (::stat(Path.c_str(), &St) != 0 || !S_ISREG(St.st_mode) ||
        static_cast<uint64_t>(St.st_size) > Limit)
        return {};
    std::unique_ptr<std::FILE, TFileCloser> F(std::fopen(Path.c_str(), "rb"));
    if (!F) return {};
    std::string Text;
    char Buf[16384];
    for (;;) {
        const size_t N = std::fread(Buf, 1, sizeof Buf, F.get());
        if (N == 0) break;
        if (Text.size() + N > Limit) return {};
        Text.append(Buf, N);
    }
    if (std::ferror(F.get())) return {};
    return Text;
}

std::string Unquote(const std::string& S) {
    if (S.size() >= 2 && (S.front() == '"' || S.front() == '\'') && S.back() == S.front())
        return S.substr(1, S.size() - 2);
    return S;
}
} // namespace

const TClassInfo& TIniFile::StaticClassInfo() {
    static const TClassInfo Info{"TIniFile", &TObject::StaticClassInfo()};
    return Info;
}

TIniFile::TIniFile(const std::string& FileName) : FFileName(FileName) {
    Parse(ReadWholeFile(NativePath(FileName), MaxFileSize));
}

void TIniFile::Parse(const std::string& Text) {
    size_t Pos = 0;
    if (Text.compare(0, 3, "\xEF\xBB\xBF") == 0) Pos = 3;
    // Keys before the first section header belong to no section and cannot be read.
    TSection* Current = nullptr;
    while (Pos < Text.size()) {
        size_t End = Text.find('\n', Pos);
        if (End == std::string::npos) End = Text.size();
        const std::string Line = Trim(Text.substr(Pos, End - Pos));
        Pos = End + 1;
        if (Line.empty() || Line[0] == ';' || Line[0] == '#') continue;
        if (Line[0] == '[') {
            const size_t Close = Line.find(']');
            const std::string Name =
                Trim(Line.substr(1, Close == std::string::npos ? std::string::npos : Close - 1));
            Current = &FSections[UpperCase(Name)];
            continue;
        }
        const size_t Eq = Line.find('=');
        if (Eq == std::string::npos || Current == nullptr) continue;
        const std::string Key = Trim(Line.substr(0, Eq));
        if (Key.empty()) continue;
        Current->try_emplace(UpperCase(Key), Unquote(Trim(Line.substr(Eq + 1))));
    }
}

const std::string* TIniFile::Find(const std::string& Section, const std::string& Ident) const {
    const auto S = FSections.find(UpperCase(Section));
    if (S == FSections.end()) return nullptr;
    const auto K = S->second.find(UpperCase(Ident));
    return K == S->second.end() ? nullptr : &K->second;
}

std::string TIniFile::ReadString(const std::string& Section, const std::string& Ident,
                                 const std::string& Default) const {
    const std::string* Value = Find(Section, Ident);
    return Value != nullptr ? *Value : Default;
}

int TIniFile::ReadInteger(const std::string& Section, const std::string& Ident, int Default) const {
    const std::string* Value = Find(Section, Ident);
    if (Value == nullptr) return Default;
    return StrToIntDef(*Value, Default);
}

bool TIniFile::ReadBool(const std::string& Section, const std::string& Ident, bool Default) const {
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

bool TIniFile::SectionExists(const std::string& Section) const {
    return FSections.count(UpperCase(Section)) != 0;
}

bool TIniFile::ValueExists(const std::string& Section, const std::string& Ident) const {
    return Find(Section, Ident) != nullptr;
}
