#pragma once
// TIniFile: read access to a settings file of [Section] headers and Key=Value lines, in UTF-8
// (with or without a byte order mark) or in UTF-16 of either byte order with its byte order mark.
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "Object.h"

class TIniFile : public TObject {
    KORVEL_CLASS_INFO
public:
    // Lines longer than this (in UTF-8 bytes) are skipped whole; the lines around them count.
    static constexpr size_t MaxLineLength = 64 * 1024;
    // Reading stops after this many bytes of the file, as if the file ended at the last line
    // break before them, so that no file can stall the reader for long.
    static constexpr uint64_t MaxReadSize = 64ull * 1024 * 1024;
    // What the sections and keys kept may cost: their text and EntryCost bytes for each (about
    // what a map node and its strings take). The rest of the file after the line that reaches the
    // limit is ignored, as later duplicates would be.
    static constexpr size_t MaxKeptSize = 16 * 1024 * 1024;
    static constexpr size_t EntryCost = 128;

    // Reads the file once. Backslashes in FileName are taken as path separators. A missing or
    // unreadable file, and anything that is not a regular file, behaves as an empty one.
    explicit TIniFile(const std::string& FileName);

    const std::string& FileName() const { return FFileName; }
    // A whole settings file's bytes as the reader takes them: UTF-8 without its byte order mark
    // (UTF-16 is turned into UTF-8). For tools that show the file's lines as written.
    static std::string DecodeText(const std::string& Bytes);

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
    // Takes one line into the sections; false once MaxKeptSize is reached.
    bool AddLine(const std::string& Text, TSection*& Current, size_t& Kept);
    const std::string* Find(const std::string& Section, const std::string& Ident) const;

    std::string FFileName;
    std::unordered_map<std::string, TSection> FSections; // upper-cased section name -> keys
};
