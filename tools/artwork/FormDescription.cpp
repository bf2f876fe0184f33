// Image data in the form description: the picture skin's pictures and the form's icon, written
// as the hex blocks of their properties.
#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "Files.h"
#include "Skins.h"

namespace artwork {

namespace fs = std::filesystem;

namespace {

// Replaces three hex blocks inside a text form description. PatchFormDescription splits the text
// into lines, lets ReplaceBlock swap one block after another, and joins the lines again. The two
// pictures get a class name in front of their bytes, while the icon goes in as it is. The file is
// written only at the end, so a block that is missing, doubled or unclosed throws while the file
// is still untouched.
std::vector<std::uint8_t> WithClassName(const std::vector<std::uint8_t>& Bmp) {
    // The escape ends before T, which is no hex digit, so the prefix is 8 bytes: the length 7 and
    // seven letters.
    const std::string Prefix = "\x07TBitmap";
    std::vector<std::uint8_t> Out(Prefix.size() + Bmp.size());
    std::copy(Prefix.begin(), Prefix.end(), Out.begin());
    std::copy(Bmp.begin(), Bmp.end(), Out.begin() + long(Prefix.size()));
    return Out;
}

// Replaces the hex block of one property, from its `Name = {` line to the line with `}`.
void ReplaceBlock(std::vector<std::string>& Lines, const std::string& Name,
                  const std::vector<std::uint8_t>& Data) {
    const std::string Opening = Name + " = {";
    // Lines.size() stands for "not found yet". The loop goes on after a match so that a second
    // block of the same name is noticed.
    std::size_t Found = Lines.size();
    for (std::size_t I = 0; I < Lines.size(); ++I) {
        const std::size_t First = Lines[I].find_first_not_of(' ');
        if (First != std::string::npos &&
            Lines[I].compare(First, std::string::npos, Opening) == 0) {
            Require(Found == Lines.size(), "one " + Name + " block in the form description");
            Found = I;
        }
    }
    Require(Found < Lines.size(), Name + " block in the form description");
    std::size_t Last = Found;
    while (Last < Lines.size() && Lines[Last].find('}') == std::string::npos) ++Last;
    Require(Last < Lines.size(), Name + " block is closed");

    static const char* Digits = "0123456789ABCDEF";
    std::vector<std::string> Block;
    // 64 bytes make a line of 128 digits; 150 bytes give lines of 64, 64 and 22 bytes.
    for (std::size_t At = 0; At < Data.size(); At += 64) {
        std::string Line(6, ' ');
        for (std::size_t I = At; I < std::min(At + 64, Data.size()); ++I) {
            Line += Digits[Data[I] >> 4];
            Line += Digits[Data[I] & 15];
        }
        Block.push_back(Line);
    }
    // The brace shares the last hex line, so Data must not be empty.
    Block.back() += '}';
    // The opening line stays; the lines after it go, up to and including the one with the brace.
    Lines.erase(Lines.begin() + long(Found) + 1, Lines.begin() + long(Last) + 1);
    Lines.insert(Lines.begin() + long(Found) + 1, Block.begin(), Block.end());
}

} // namespace

void PatchFormDescription(const fs::path& Path, const std::vector<std::uint8_t>& LeftTop,
                          const std::vector<std::uint8_t>& Close,
                          const std::vector<std::uint8_t>& Icon) {
    const std::string Text = ReadText(Path);
    const bool Crlf = Text.find("\r\n") != std::string::npos;
    std::vector<std::string> Lines;
    std::size_t At = 0;
    while (At < Text.size()) {
        std::size_t End = Text.find('\n', At);
        if (End == std::string::npos) End = Text.size();
        std::string Line = Text.substr(At, End - At);
        // ReplaceBlock compares the rest of the line exactly, so a \r left here would hide the
        // opening line.
        if (Crlf && !Line.empty() && Line.back() == '\r') Line.pop_back();
        Lines.push_back(Line);
        At = End + 1;
    }
    // Splitting loses whether the last line was ended, so this is kept for the joining below.
    const bool FinalNewline = !Text.empty() && Text.back() == '\n';
    ReplaceBlock(Lines, "PictImage.LeftTop.Data", WithClassName(LeftTop));
    ReplaceBlock(Lines, "PictImage.Close.Data", WithClassName(Close));
    ReplaceBlock(Lines, "Icon.Data", Icon);
    std::string Out;
    for (std::size_t I = 0; I < Lines.size(); ++I) {
        Out += Lines[I];
        if (I + 1 < Lines.size() || FinalNewline) Out += Crlf ? "\r\n" : "\n";
    }
    WriteText(Path, Out);
}

} // namespace artwork
