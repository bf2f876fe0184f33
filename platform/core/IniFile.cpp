/*
 * Reads a settings file once, in the constructor, into sections of upper-case keys and answers
 * lookups from memory. Each block read passes through the UTF-16 decoder if the byte order mark
 * asks for it, then through the line splitter, and each whole line goes to AddLine. The decoder
 * and the splitter keep their unfinished remainder between blocks, so a block may end anywhere.
 * Limits on the bytes read, the line length and the size kept bound the memory used for any file.
 */
#include "core/IniFile.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "core/PropInfo.h"
#include "core/SysUtils.h"

namespace {

// UTF-16 to UTF-8, fed in pieces that may split a code unit or a surrogate pair. A surrogate
// without its partner, and an odd byte at the end, become U+FFFD.
class TUtf16Decoder {
public:
    explicit TUtf16Decoder(bool BigEndian) : FBigEndian(BigEndian) {}

    void Feed(const uint8_t* P, size_t N, std::string& Out) {
        for (size_t I = 0; I < N; ++I) {
            // The first byte of a pair waits, perhaps until the next call. Little-endian bytes 41
            // 00 become 00 << 8 | 41, which is the letter A.
            if (!FHasByte) {
                FByte = P[I];
                FHasByte = true;
                continue;
            }
            FHasByte = false;
            Unit(FBigEndian ? uint16_t(FByte << 8 | P[I]) : uint16_t(P[I] << 8 | FByte), Out);
        }
    }
    void Finish(std::string& Out) {
        // One U+FFFD stands for all that is left, even when both a high surrogate and a single
        // byte are waiting.
        if (FHigh != 0 || FHasByte) AppendUtf8(Out, 0xFFFD);
        FHigh = 0;
        FHasByte = false;
    }

private:
    void Unit(uint16_t U, std::string& Out) {
        const bool Low = U >= 0xDC00 && U <= 0xDFFF;
        if (FHigh != 0) {
            // Example: D83D then DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. If U is not
            // a low surrogate, the waiting one is replaced and U is then handled by itself below.
            AppendUtf8(Out, Low ? 0x10000 + ((FHigh - 0xD800u) << 10) + (U - 0xDC00u) : 0xFFFD);
            FHigh = 0;
            if (Low) return;
        }
        if (U >= 0xD800 && U <= 0xDBFF)
            FHigh = U;
        else
            AppendUtf8(Out, Low ? 0xFFFD : U);
    }

    bool FBigEndian;
    bool FHasByte = false;
    uint8_t FByte = 0;
    uint16_t FHigh = 0; // a high surrogate waiting for its low one
};

// Cuts text fed in pieces into lines of at most TIniFile::MaxLineLength bytes; a longer line
// is dropped whole.
class TLineSplitter {
public:
    // Calls OnLine for each line completed; stops and returns false when OnLine does.
    template <typename F> bool Feed(const char* P, size_t N, F&& OnLine) {
        while (N > 0) {
            const char* End = static_cast<const char*>(std::memchr(P, '\n', N));
            const size_t Take = End != nullptr ? size_t(End - P) : N;
            // Tested before appending, so FLine does not grow past the limit. The rest of a long
            // line is skipped up to its line break, where FTooLong is reset.
            if (!FTooLong && FLine.size() + Take > TIniFile::MaxLineLength) {
                FTooLong = true;
                FLine.clear();
            }
            if (!FTooLong) FLine.append(P, Take);
            // No line break yet: the piece stays in FLine for the next call or for Finish.
            if (End == nullptr) return true;
            const bool Go = FTooLong || OnLine(FLine);
            FLine.clear();
            FTooLong = false;
            if (!Go) return false;
            P += Take + 1;
            N -= Take + 1;
        }
        return true;
    }
    // The last line, which has no line break.
    template <typename F> void Finish(F&& OnLine) {
        if (!FTooLong && !FLine.empty()) OnLine(FLine);
    }

private:
    std::string FLine;
    bool FTooLong = false;
};

// Takes off one matching pair. A single quote character alone is kept, as the length test requires
// two.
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
    TRegularFile File(FileName);
    // A file that cannot be opened leaves no sections, so lookups give their defaults.
    if (!File.IsOpen()) return;
    // Keys before the first section header belong to no section and cannot be read.
    TSection* Current = nullptr;
    size_t Kept = 0;
    auto OnLine = [&](const std::string& Line) { return AddLine(Line, Current, Kept); };
    TLineSplitter Lines;
    std::optional<TUtf16Decoder> Utf16;
    std::string Text;
    uint8_t Buf[16384];
    uint64_t Read = 0;
    for (;;) {
        const size_t Want = static_cast<size_t>(std::min<uint64_t>(sizeof Buf, MaxReadSize - Read));
        ptrdiff_t N = Want != 0 ? File.Read(Buf, Want) : 0;
        // At the read limit one more byte tells a file that ends exactly there, which finishes
        // normally, from a longer one, whose unfinished last line is dropped.
        if (Want == 0) {
            // Cut where the limit falls: the line it splits does not count.
            uint8_t More;
            N = File.Read(&More, 1);
            if (N > 0) return;
        }
        // A failed read discards what was already stored, so half a file does not pass for the
        // whole settings.
        if (N < 0) {
            FSections.clear();
            return;
        }
        const uint8_t* P = Buf;
        size_t Count = static_cast<size_t>(N);
        // Read is still 0 only for the first block, so the same bytes further on are ordinary
        // text.
        if (Read == 0) {
            // The byte order mark, if any, says how the text is coded.
            if (Count >= 3 && std::memcmp(P, "\xEF\xBB\xBF", 3) == 0) {
                P += 3;
                Count -= 3;
            } else if (Count >= 2 &&
                       (std::memcmp(P, "\xFF\xFE", 2) == 0 || std::memcmp(P, "\xFE\xFF", 2) == 0)) {
                Utf16.emplace(P[0] == 0xFE);
                P += 2;
                Count -= 2;
            }
        }
        Read += static_cast<uint64_t>(N);
        Text.clear();
        if (!Utf16)
            Text.assign(reinterpret_cast<const char*>(P), Count);
        else if (N != 0)
            Utf16->Feed(P, Count, Text);
        else
            Utf16->Finish(Text);
        // False means that AddLine reached the size limit; what was stored before it stays.
        if (!Lines.Feed(Text.data(), Text.size(), OnLine)) return;
        if (N == 0) break;
    }
    // Takes in a last line that ends without a line break.
    Lines.Finish(OnLine);
}

// Applies the constructor's byte order mark rules to text already in memory. Text without a mark
// comes back unchanged.
std::string TIniFile::DecodeText(const std::string& Bytes) {
    const auto* P = reinterpret_cast<const uint8_t*>(Bytes.data());
    if (Bytes.size() >= 3 && std::memcmp(P, "\xEF\xBB\xBF", 3) == 0) return Bytes.substr(3);
    if (Bytes.size() < 2 ||
        (std::memcmp(P, "\xFF\xFE", 2) != 0 && std::memcmp(P, "\xFE\xFF", 2) != 0))
        return Bytes;
    TUtf16Decoder Utf16(P[0] == 0xFE);
    std::string Text;
    Utf16.Feed(P + 2, Bytes.size() - 2, Text);
    Utf16.Finish(Text);
    return Text;
}

// Returns false only when the kept size would pass MaxKeptSize; lines that hold nothing usable are
// skipped with true.
bool TIniFile::AddLine(const std::string& Text, TSection*& Current, size_t& Kept) {
    const std::string Line = Trim(Text);
    if (Line.empty() || Line[0] == ';' || Line[0] == '#') return true;
    if (Line[0] == '[') {
        const size_t Close = Line.find(']');
        const std::string Name = UpperCase(
            Trim(Line.substr(1, Close == std::string::npos ? std::string::npos : Close - 1)));
        // A repeated header continues the earlier section and costs nothing more. A new one is
        // charged before it is stored, with EntryCost added so that many tiny names count too.
        if (FSections.count(Name) == 0) {
            Kept += Name.size() + EntryCost;
            if (Kept > MaxKeptSize) return false;
        }
        Current = &FSections[Name];
        return true;
    }
    const size_t Eq = Line.find('=');
    if (Eq == std::string::npos || Current == nullptr) return true;
    // The first equals sign splits the line: "a=b=c" gives key A with the value "b=c".
    const std::string Key = UpperCase(Trim(Line.substr(0, Eq)));
    // The first value of a key wins; later ones are ignored and not charged.
    if (Key.empty() || Current->count(Key) != 0) return true;
    // Trimming comes before unquoting, so spaces inside the quotes survive.
    std::string Value = Unquote(Trim(Line.substr(Eq + 1)));
    Kept += Key.size() + Value.size() + EntryCost;
    if (Kept > MaxKeptSize) return false;
    Current->emplace(Key, std::move(Value));
    return true;
}

// Converts both names to upper case, as AddLine did when storing them. Null means missing, which
// keeps a stored empty value distinct.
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
    // A value that is there but is not a number gives Default as well.
    return StrToIntDef(*Value, Default);
}

bool TIniFile::ReadBool(const std::string& Section, const std::string& Ident, bool Default) const {
    // Only numbers count: 0 is false and any other number true, while a word such as "yes" gives
    // Default.
    return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

bool TIniFile::SectionExists(const std::string& Section) const {
    // A header is enough, even with no keys below it.
    return FSections.count(UpperCase(Section)) != 0;
}

bool TIniFile::ValueExists(const std::string& Section, const std::string& Ident) const {
    return Find(Section, Ident) != nullptr;
}
