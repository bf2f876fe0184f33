#pragma once
// TIniFile: read access to a settings file of [Section] headers and Key=Value lines.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Object.h"

class TIniFile : public TObject {
    KORVEL_CLASS_INFO
public:
    // Files larger than this are treated as empty; nothing more is ever read into memory.
    static constexpr size_t MaxFileSize = 4 * 1024 * 1024;

    // Reads the file once. Backslashes in FileName are taken as path separators. A missing or
    // unreadable file behaves as an empty one.
    explicit TIniFile(const std::string& FileName);

    const std::string& FileName() const { return FFileName; }

    // Section and key names match without regard to letter case; the first of duplicate keys in
    // a section wins, and a section that appears twice is read as one.
    std::string ReadString(const std::string& Section, const std::string& Ident,
                           const std::string& Default) const;
    // The value as TryStrToInt reads it; Default when it is missing or not a valid number.
    int ReadInteger(const std::string& Section, const std::string& Ident, int Default) const;
    // Any non-zero number is true.
    bool ReadBool(const std::string& Section, const std::string& Ident, bool Default) const;
    bool SectionExists(const std::string& Section) const;
    bool ValueExists(const std::string& Section, const std::string& Ident) const;

private:
    using TSection = std::unordered_map<std::string, std::string>; // upper-cased key -> value
    void Parse(const std::string& Text);
    const std::string* Find(const std::string& Section, const std::string& Ident) const;

    std::string FFileName;
    std::unordered_map<std::string, TSection> FSections; // upper-cased section name -> keys
};
