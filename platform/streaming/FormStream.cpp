/*
 * Turns a tree of components into indented text of object blocks and properties, and such text
 * back into components. Reading goes through the text once: it creates each component under the
 * block that is open, checks each value against its property's kind and assigns it, but holds
 * component references back until the names can be found. Components stay in their loading state
 * until the end, also when reading fails. Writing first settles under which parent each owned
 * component goes, then prints the blocks from the root down. Both sides work from class
 * information: property names, kinds, getters and setters.
 */
#include "streaming/FormStream.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <exception>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "core/Component.h"
#include "core/Exception.h"
#include "core/PropInfo.h"
#include "core/SysUtils.h"
#include "graphics/Color.h"
#include "graphics/Font.h"

namespace {

// Bytes per line of a written binary value, and the longest quoted piece of a written string.
constexpr size_t BinaryLineBytes = 64;
// Compared with the length of a piece as written, quotes and character codes included, before the
// next character is added.
constexpr size_t StringPieceLength = 64;
// Held objects that hold objects: the writer follows at most this many levels.
constexpr int MaxHeldDepth = 16;

// Integer properties named Charset take character-set identifiers as well as numbers.
bool IsCharsetProp(const TPropInfo& P) {
    return P.Kind == TPropKind::Integer && SameText(P.Name, "Charset");
}

bool IsIdentStart(char C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C == '_'; }
bool IsIdentChar(char C) { return IsIdentStart(C) || (C >= '0' && C <= '9'); }

// Gives -1 for anything else, including the '\0' that Peek returns at the end, so digit loops stop
// there by themselves.
constexpr int HexValue(char C) {
    if (C >= '0' && C <= '9') return C - '0';
    if (C >= 'A' && C <= 'F') return C - 'A' + 10;
    if (C >= 'a' && C <= 'f') return C - 'a' + 10;
    return -1;
}

// What each character inside a binary value's braces is: a hex digit's value, or one of these.
constexpr uint8_t HexBlank = 16, HexLineEnd = 17, HexInvalid = 18;
// The three markers have bit 4 set and the digits do not, so ReadBinary can test two characters
// with one OR: A and F give 10 | 15 = 15, A and a blank give 10 | 16 = 26.
constexpr std::array<uint8_t, 256> HexClasses = [] {
    std::array<uint8_t, 256> Classes{};
    for (size_t C = 0; C < Classes.size(); ++C) {
        const int D = HexValue(static_cast<char>(C));
        Classes[C] = D >= 0 ? static_cast<uint8_t>(D) : HexInvalid;
    }
    Classes[' '] = Classes['\t'] = Classes['\r'] = HexBlank;
    Classes['\n'] = HexLineEnd;
    return Classes;
}();

bool InInt32(int64_t V) { return V >= INT32_MIN && V <= INT32_MAX; }

// Messages fall back on the class name for a component without a name.
std::string DisplayName(const TComponent* C) {
    return C->Name().empty() ? C->ClassName() : C->Name();
}

// A value as the text writes it, before it meets its property.
struct TValue {
    // Type tells which fields count: Int and InRange for Integer, Text for Ident and String, Items
    // for Set, Data for Binary.
    enum TType { Integer, Ident, String, Set, Binary } Type = Integer;
    int64_t Int = 0;
    // False when the digits ran past what ReadNumber gathers. The error is left to Convert, which
    // can name the property.
    bool InRange = true;
    std::string Text;
    std::vector<std::string> Items;
    std::vector<uint8_t> Data;
};

// What a property gets once its value has been checked against its kind.
struct TConverted {
    // Ord carries integers, colours, booleans, enum positions and set bits alike. Text holds a
    // string or the name of a component still to be found.
    int64_t Ord = 0;
    std::string Text;
    std::vector<uint8_t> Data;
    const TMethodInfo* Method = nullptr;
};

// A component reference waits for the end of the text: it may name a component read later.
struct TReference {
    const TPropInfo* Prop;
    // The object that has the property. For a dotted path this is a held object, not Comp, which
    // serves the messages.
    TObject* Obj;
    const TComponent* Comp;
    std::string Canon;
    std::string Name;
    int Line;
};

// A single cursor, FPos, moves forward through the text and FLine follows it for the messages. The
// text is viewed, not copied, so it has to outlive the reader.
class TReader {
public:
    TReader(TComponent* Root, std::string_view Text) : FRoot(Root), FText(Text) {}

    void Read() {
        // The root goes in first, so it is also the first to leave the loading state.
        FLoading.push_back(FRoot);
        FRoot->BeginLoading();
        try {
            ReadAll();
            ResolveReferences();
        } catch (...) {
            // Passing true keeps an error from EndLoading from replacing the one being handled.
            // Components created before the error are not removed; they stay with the root.
            FinishLoading(true);
            throw;
        }
        FinishLoading(false);
    }

private:
    struct TFrame {
        TComponent* Comp;
        // The line of the block's header, named when the text stops before the block's end.
        int Line;
    };

    [[noreturn]] void Fail(const std::string& Msg, int AtLine) const {
        throw EReadError(Msg + " (line " + IntToStr(AtLine) + ")");
    }
    [[noreturn]] void PropFail(const TComponent* C, const std::string& Path, const std::string& Msg,
                               int AtLine) const {
        Fail("Error reading " + DisplayName(C) + "." + Path + ": " + Msg, AtLine);
    }

    bool AtEnd() const { return FPos >= FText.size(); }
    // '\0' matches no token, so callers can compare without asking AtEnd first. Where the end
    // needs a message of its own, AtEnd is asked as well.
    char Peek() const { return AtEnd() ? '\0' : FText[FPos]; }

    // Blanks within a line.
    void SkipBlanks() {
        // A line end is left in place, so that ExpectLineEnd and ReadProperty can see it. '\r'
        // counts as a blank, which makes CRLF text work.
        while (!AtEnd() && (FText[FPos] == ' ' || FText[FPos] == '\t' || FText[FPos] == '\r'))
            ++FPos;
    }
    // Blanks and line ends.
    void SkipSpace() {
        // Code that moves past a line end has to count it in FLine; besides this loop, ReadBinary
        // does so for itself.
        for (; !AtEnd(); ++FPos) {
            const char C = FText[FPos];
            if (C == '\n')
                ++FLine;
            else if (C != ' ' && C != '\t' && C != '\r')
                break;
        }
    }
    void ExpectLineEnd(const std::string& After) {
        SkipBlanks();
        if (!AtEnd() && FText[FPos] != '\n') Fail("End of line expected after " + After, FLine);
    }

    std::string ReadIdent() {
        // Takes a leading digit as readily as a letter, so callers test IsIdentStart first.
        // Without an identifier at the cursor the result is empty.
        const size_t Start = FPos;
        while (!AtEnd() && IsIdentChar(FText[FPos])) ++FPos;
        return std::string(FText.substr(Start, FPos - Start));
    }
    // Name(.Name)*, no blanks inside.
    std::string ReadPath() {
        std::string Path = ReadIdent();
        while (Peek() == '.') {
            ++FPos;
            if (!IsIdentStart(Peek())) Fail("Property name expected after '.'", FLine);
            Path += '.';
            Path += ReadIdent();
        }
        return Path;
    }

    // After the word "object": "Name: TClass" or just "TClass".
    void ReadHeader(std::string& Name, std::string& ClassName) {
        SkipBlanks();
        if (!IsIdentStart(Peek())) Fail("Object name expected", FLine);
        std::string First = ReadIdent();
        SkipBlanks();
        if (Peek() == ':') {
            ++FPos;
            SkipBlanks();
            if (!IsIdentStart(Peek())) Fail("Class name expected", FLine);
            Name = std::move(First);
            ClassName = ReadIdent();
        } else {
            // The caller reuses its Name variable from one header to the next, so a header without
            // a name has to clear it.
            Name.clear();
            ClassName = std::move(First);
        }
        ExpectLineEnd("the object header");
    }

    void ReadAll() {
        // A UTF-8 byte order mark is skipped; it would otherwise fail the test for the first word.
        if (FText.compare(0, 3, "\xEF\xBB\xBF") == 0) FPos = 3;
        SkipSpace();
        // Taken before the header is read, so the messages name the line where it starts.
        const int HeaderLine = FLine;
        if (!IsIdentStart(Peek()) || !SameText(ReadIdent(), "object"))
            Fail("Stream does not start with an object", HeaderLine);
        std::string Name, ClassName;
        ReadHeader(Name, ClassName);
        if (!SameText(ClassName, FRoot->ClassName()))
            Fail("Object of class " + ClassName + " cannot be read into a " + FRoot->ClassName(),
                 HeaderLine);
        if (!Name.empty()) {
            // Turns an error from the component into a read error that gives the name and the
            // line.
            try {
                FRoot->SetName(Name);
            } catch (const Exception& E) {
                Fail("Error reading " + Name + ": " + E.Message(), HeaderLine);
            }
        }

        // The open object blocks, innermost last; nesting never recurses.
        std::vector<TFrame> Stack{{FRoot, HeaderLine}};
        while (!Stack.empty()) {
            SkipSpace();
            if (AtEnd())
                Fail("Object " + DisplayName(Stack.back().Comp) + " from line " +
                         IntToStr(Stack.back().Line) + " has no end",
                     FLine);
            const int Line = FLine;
            if (!IsIdentStart(Peek())) Fail("Property name, object or end expected", Line);
            // The first word decides what the line is. A dotted path such as Font.Size equals
            // neither keyword, so it goes on to ReadProperty.
            const std::string Path = ReadPath();
            if (SameText(Path, "end")) {
                ExpectLineEnd("end");
                Stack.pop_back();
            } else if (SameText(Path, "object")) {
                ReadHeader(Name, ClassName);
                // Stack counts the root too, so at most MaxFormNesting blocks are open at once.
                // The test comes before the creation, so a block that is too deep makes no
                // component.
                if (Stack.size() >= static_cast<size_t>(MaxFormNesting))
                    Fail("Objects nested too deeply", Line);
                // The component exists as soon as its header is read; its properties and children
                // then find it on top of the stack.
                Stack.push_back({CreateComponent(Name, ClassName, Stack.back().Comp, Line), Line});
            } else {
                ReadProperty(Stack.back().Comp, Path, Line);
            }
        }
        SkipSpace();
        if (!AtEnd()) Fail("Text after the end of the root object", FLine);
    }

    TComponent* CreateComponent(const std::string& Name, const std::string& ClassName,
                                TComponent* Parent, int Line) {
        // A field of the root's class with the component's name supplies the class when the class
        // names agree, without a lookup by FindClass.
        const TFieldInfo* Field = Name.empty() ? nullptr : FRoot->ClassInfo().FindField(Name);
        const TClassInfo* Class = nullptr;
        if (Field != nullptr && Field->Class != nullptr && SameText(Field->Class->Name, ClassName))
            Class = Field->Class;
        else
            Class = FindClass(ClassName);
        const std::string Where = "Error reading " + (Name.empty() ? ClassName : Name) + ": ";
        if (Class == nullptr) Fail(Where + "Class " + ClassName + " not found", Line);
        // The field will point to the component, so a class found by name has to be the field's
        // class or a descendant of it.
        if (Field != nullptr && Field->Class != nullptr && !Class->InheritsFrom(*Field->Class))
            Fail(Where + "Class " + ClassName + " does not match field " + Field->Name +
                     " of class " + Field->Class->Name,
                 Line);
        if (!Class->Create) Fail(Where + "Class " + ClassName + " cannot be created", Line);

        TComponent* Comp = nullptr;
        try {
            // The root is asked to own each component, however deep its block; nesting is
            // expressed by the parent set below.
            Comp = Class->Create(FRoot);
        } catch (const Exception& E) {
            Fail(Where + E.Message(), Line);
        }
        if (Comp == nullptr) Fail(Where + "Class " + ClassName + " cannot be created", Line);
        // Covers a creator that did not make the root the owner. ResolveReferences looks names up
        // through the root.
        if (Comp->Owner() != FRoot) FRoot->InsertComponent(Comp);
        // Listed before the calls that may fail, so FinishLoading also reaches a component whose
        // name or parent was refused.
        FLoading.push_back(Comp);
        Comp->BeginLoading();
        try {
            if (!Name.empty()) Comp->SetName(Name);
            Comp->SetParentComponent(Parent);
            // The field comes last, so it does not receive a component whose name or parent was
            // refused.
            if (Field != nullptr && Field->Set) Field->Set(FRoot, Comp);
        } catch (const Exception& E) {
            Fail(Where + E.Message(), Line);
        }
        return Comp;
    }

    void ReadProperty(TComponent* Comp, const std::string& Path, int Line) {
        // Every name in the path but the last is an object held by the one before it.
        TObject* Obj = Comp;
        const TClassInfo* Class = &Comp->ClassInfo();
        std::string Canon;
        const TPropInfo* Prop = nullptr;
        // For Font.Style the first round finds Font and moves to the object it holds, and the
        // second finds Style in that object's class. Canon is rebuilt from the declared names, so
        // the spelling in the text does not matter afterwards.
        for (size_t Start = 0;;) {
            const size_t Dot = Path.find('.', Start);
            Prop =
                Class->FindProp(Path.substr(Start, Dot == std::string::npos ? Dot : Dot - Start));
            if (Prop == nullptr) PropFail(Comp, Path, "Property " + Path + " does not exist", Line);
            Canon += Prop->Name;
            if (Dot == std::string::npos) break;
            if (Prop->Kind != TPropKind::Class || !Prop->GetObject)
                PropFail(Comp, Path, "Property " + Canon + " does not hold an object", Line);
            TPersistent* Held = Prop->GetObject(Obj);
            if (Held == nullptr) PropFail(Comp, Path, "Property " + Canon + " is empty", Line);
            Obj = Held;
            // Taken from the object itself, so properties of its actual class are found even when
            // the property is declared with a base class.
            Class = &Held->ClassInfo();
            Canon += '.';
            Start = Dot + 1;
        }

        SkipBlanks();
        if (Peek() != '=') PropFail(Comp, Canon, "'=' expected", FLine);
        ++FPos;
        // Line ends are allowed here, because WriteString starts a value of several pieces on the
        // line below.
        SkipSpace();
        if (AtEnd()) PropFail(Comp, Canon, "Value expected", FLine);
        TValue Value = ReadValue(Comp, Canon);
        SkipBlanks();
        if (!AtEnd() && FText[FPos] != '\n')
            PropFail(Comp, Canon, "End of line expected after the value", FLine);

        TConverted V = Convert(*Prop, std::move(Value), {Comp, Canon, Line});
        // The setter and the form of the value are already checked; the name itself has to wait
        // for ResolveReferences.
        if (Prop->Kind == TPropKind::Component) {
            FReferences.push_back({Prop, Obj, Comp, Canon, V.Text, Line});
            return;
        }
        try {
            Assign(*Prop, Obj, V);
        } catch (const Exception& E) {
            PropFail(Comp, Canon, E.Message(), Line);
        }
        // WriteProps looks handlers up by this same dotted name. It is recorded after the
        // assignment, so a refused handler leaves no name behind.
        if (Prop->Kind == TPropKind::Event) Comp->SetEventName(Canon, V.Method->Name);
    }

    TValue ReadValue(const TComponent* Comp, const std::string& Canon) {
        // The first character settles the form of the value. Identifiers stay undecided here:
        // True, an enum name, a colour, a method and a component look alike until Convert knows
        // the property.
        const char C = Peek();
        if (C == '\'' || C == '#') return ReadString();
        if (C == '[') return ReadSet();
        if (C == '{') return ReadBinary();
        if (C == '+' || C == '-' || C == '$' || (C >= '0' && C <= '9')) return ReadNumber();
        if (IsIdentStart(C)) {
            TValue V;
            V.Type = TValue::Ident;
            V.Text = ReadIdent();
            return V;
        }
        PropFail(Comp, Canon, "Invalid property value", FLine);
    }

    TValue ReadNumber() {
        TValue V;
        V.Type = TValue::Integer;
        const int Line = FLine;
        bool Negative = false;
        if (Peek() == '+' || Peek() == '-') Negative = FText[FPos++] == '-';
        uint64_t N = 0;
        size_t Digits = 0;
        if (Peek() == '$') {
            ++FPos;
            for (int D; (D = HexValue(Peek())) >= 0; ++FPos, ++Digits) {
                N = N * 16 + static_cast<uint64_t>(D);
                // Starting again from 0 keeps N from wrapping while the remaining digits are still
                // consumed; InRange remembers the overflow.
                if (N > 0xFFFFFFFFull) {
                    V.InRange = false;
                    N = 0;
                }
            }
            // Hex gives the 32 bits of the value.
            V.Int = static_cast<int32_t>(static_cast<uint32_t>(N));
        } else {
            for (; Peek() >= '0' && Peek() <= '9'; ++FPos, ++Digits) {
                N = N * 10 + static_cast<uint64_t>(Peek() - '0');
                // Far above the 32-bit range and far below the 64-bit one, so the next step cannot
                // overflow. Convert applies the exact limits.
                if (N > 0xFFFFFFFFFFull) {
                    V.InRange = false;
                    N = 0;
                }
            }
            V.Int = static_cast<int64_t>(N);
        }
        // A number must end cleanly: a lone sign or $, 12ab and 1.5 are refused rather than read
        // in part.
        if (Digits == 0 || IsIdentChar(Peek()) || Peek() == '.') Fail("Invalid number", Line);
        // Int has 64 bits, so this cannot overflow: -$80000000 gives 2147483648, which Convert
        // then refuses.
        if (Negative) V.Int = -V.Int;
        return V;
    }

    TValue ReadString() {
        TValue V;
        V.Type = TValue::String;
        // Quoted parts and character codes that touch or have blanks between them join without a
        // sign, so 'a'#10'b' is three bytes. A part on another line needs a '+' before it.
        for (;;) {
            if (Peek() == '\'')
                ReadQuoted(V.Text);
            else if (Peek() == '#')
                ReadCharCode(V.Text);
            else
                Fail("String expected after '+'", FLine);
            SkipBlanks();
            if (Peek() == '\'' || Peek() == '#') continue;
            if (Peek() != '+') break;
            ++FPos;
            SkipSpace();
        }
        return V;
    }

    void ReadQuoted(std::string& Out) {
        const int Line = FLine;
        ++FPos;
        for (;;) {
            // A line end inside quotes is an error, so no line has to be counted here.
            const size_t Stop = FText.find_first_of("'\n", FPos);
            if (Stop == std::string_view::npos || FText[Stop] == '\n')
                Fail("Unterminated string", Line);
            Out.append(FText.substr(FPos, Stop - FPos));
            FPos = Stop + 1;
            // A quote followed by another stands for one quote: 'It''s' adds It, then the quote,
            // then s, and the next single quote ends the string.
            if (Peek() != '\'') return;
            Out += '\'';
            ++FPos;
        }
    }

    void ReadCharCode(std::string& Out) {
        const int Line = FLine;
        ++FPos;
        // #8364 and #$20AC are the same character.
        const bool Hex = Peek() == '$';
        if (Hex) ++FPos;
        uint32_t Code = 0;
        size_t Digits = 0;
        bool Valid = true;
        for (;; ++FPos, ++Digits) {
            const int D =
                Hex ? HexValue(Peek()) : (Peek() >= '0' && Peek() <= '9' ? Peek() - '0' : -1);
            if (D < 0) break;
            Code = Code * (Hex ? 16 : 10) + static_cast<uint32_t>(D);
            // Checked after each digit, so Code stays small enough for the next step to fit in 32
            // bits. Valid remembers the overflow after Code starts again from 0.
            if (Code > 0x10FFFF) {
                Valid = false;
                Code = 0;
            }
        }
        if (Digits == 0 || !Valid || (Code >= 0xD800 && Code <= 0xDFFF))
            Fail("Invalid character code", Line);
        AppendUtf8(Out, Code);
    }

    TValue ReadSet() {
        TValue V;
        V.Type = TValue::Set;
        const int Line = FLine;
        ++FPos;
        // A set may run over several lines, since line ends are skipped around its elements.
        SkipSpace();
        if (Peek() == ']') {
            ++FPos;
            return V;
        }
        for (;;) {
            if (AtEnd()) Fail("Unterminated set", Line);
            // An identifier is required after each comma, so a comma right before the closing
            // bracket is refused.
            if (!IsIdentStart(Peek())) Fail("Invalid set element", FLine);
            V.Items.push_back(ReadIdent());
            SkipSpace();
            if (Peek() == ',') {
                ++FPos;
                SkipSpace();
            } else if (Peek() == ']') {
                ++FPos;
                return V;
            } else if (AtEnd()) {
                Fail("Unterminated set", Line);
            } else {
                Fail("',' or ']' expected in set", FLine);
            }
        }
    }

    TValue ReadBinary() {
        TValue V;
        V.Type = TValue::Binary;
        const int Line = FLine;
        ++FPos;
        // The value ends at the first closing brace; every two digits before it make a byte.
        const auto* const Begin = reinterpret_cast<const unsigned char*>(FText.data()) + FPos;
        const auto* const TextEnd =
            reinterpret_cast<const unsigned char*>(FText.data()) + FText.size();
        const void* Close = std::memchr(Begin, '}', static_cast<size_t>(TextEnd - Begin));
        const auto* const End =
            Close != nullptr ? static_cast<const unsigned char*>(Close) : TextEnd;
        // Half the characters is the most bytes there can be; blanks and line ends make it fewer,
        // and the size is cut at the end. Out stays valid because the vector does not grow in
        // between.
        V.Data.resize(static_cast<size_t>(End - Begin) / 2);
        uint8_t* Out = V.Data.data();
        // The first digit of a byte still waiting for its second, or -1. It lets blanks or a line
        // end stand between the two.
        int High = -1;
        for (const unsigned char* P = Begin; P != End;) {
            // Runs of digit pairs are most of the picture data.
            if (High < 0) {
                for (; End - P >= 2; P += 2) {
                    const uint8_t A = HexClasses[P[0]], B = HexClasses[P[1]];
                    // Stops at the first pair that is not two digits. The code below takes one
                    // character of it, and this loop resumes once no digit is waiting.
                    if ((A | B) >= 16) break;
                    *Out++ = static_cast<uint8_t>(A << 4 | B);
                }
                // The pairs may have used up the text, and the next line would read past End.
                if (P == End) break;
            }
            const uint8_t C = HexClasses[*P++];
            if (C < 16) {
                if (High < 0) {
                    High = C;
                } else {
                    *Out++ = static_cast<uint8_t>(High << 4 | C);
                    High = -1;
                }
            } else if (C == HexLineEnd) {
                ++FLine;
            } else if (C == HexInvalid) {
                Fail("Invalid character in binary value", FLine);
            }
        }
        // FPos catches up in one step; the line ends on the way were counted in the loop.
        FPos += static_cast<size_t>(End - Begin);
        if (Close == nullptr) Fail("Unterminated binary value", Line);
        ++FPos;
        if (High >= 0) Fail("Odd number of hex digits in binary value", Line);
        V.Data.resize(static_cast<size_t>(Out - V.Data.data()));
        return V;
    }

    // Where a value goes, for the messages about it.
    struct TTarget {
        const TComponent* Comp;
        // A reference, so a target must not outlive the path it was made with.
        const std::string& Canon;
        int Line;
    };

    [[noreturn]] void BadValue(const TTarget& T, const std::string& Why) const {
        PropFail(T.Comp, T.Canon,
                 Why.empty() ? "Invalid property value" : "Invalid property value: " + Why, T.Line);
    }

    // An identifier's position in EnumNames is its value, compared without regard to case. -1
    // stands for an unknown name and for a property without names.
    static int64_t IndexOf(const TPropInfo& P, const std::string& Ident) {
        if (P.EnumNames != nullptr)
            for (size_t I = 0; I < P.EnumNames->size(); ++I)
                if (SameText((*P.EnumNames)[I], Ident)) return static_cast<int64_t>(I);
        return -1;
    }

    static bool HasSetter(const TPropInfo& P) {
        switch (P.Kind) {
        case TPropKind::String:
            return static_cast<bool>(P.SetStr);
        case TPropKind::Binary:
            return static_cast<bool>(P.SetData);
        case TPropKind::Event:
            return static_cast<bool>(P.SetEvent);
        case TPropKind::Component:
            return static_cast<bool>(P.SetRef);
        case TPropKind::Class:
            // Lets Convert go on to its own message, that the held object's properties are set one
            // by one.
            return true;
        default:
            return static_cast<bool>(P.SetOrd);
        }
    }

    // Checks and converts without touching the object, so a refused value changes nothing. V is
    // taken by value so that its text and data can be moved on.
    TConverted Convert(const TPropInfo& P, TValue V, const TTarget& T) const {
        if (!HasSetter(P))
            PropFail(T.Comp, T.Canon, "Property " + T.Canon + " is read-only", T.Line);
        TConverted R;
        switch (P.Kind) {
        case TPropKind::Integer:
        case TPropKind::Color:
            if (V.Type == TValue::Integer) {
                if (!V.InRange || !InInt32(V.Int)) BadValue(T, "number out of range");
                R.Ord = V.Int;
            } else if (V.Type == TValue::Ident && P.Kind == TPropKind::Color) {
                const auto C = IdentToColor(V.Text);
                if (!C) BadValue(T, "unknown colour " + V.Text);
                R.Ord = *C;
            } else if (V.Type == TValue::Ident && IsCharsetProp(P)) {
                const auto C = IdentToCharset(V.Text);
                if (!C) BadValue(T, "unknown character set " + V.Text);
                R.Ord = *C;
            } else {
                BadValue(T, "number expected");
            }
            break;
        case TPropKind::Bool:
            if (V.Type == TValue::Ident && SameText(V.Text, "True"))
                R.Ord = 1;
            else if (V.Type == TValue::Ident && SameText(V.Text, "False"))
                R.Ord = 0;
            else
                BadValue(T, "True or False expected");
            break;
        case TPropKind::Enum:
            if (V.Type != TValue::Ident) BadValue(T, "identifier expected");
            R.Ord = IndexOf(P, V.Text);
            if (R.Ord < 0) BadValue(T, "unknown identifier " + V.Text);
            break;
        case TPropKind::Set: {
            if (V.Type != TValue::Set) BadValue(T, "set expected");
            uint64_t Bits = 0;
            for (const std::string& Item : V.Items) {
                const int64_t I = IndexOf(P, Item);
                // A set is kept in 64 bits, so an element beyond position 63 has no bit to take.
                if (I < 0 || I >= 64) BadValue(T, "unknown set element " + Item);
                // Elements at positions 0 and 2 give 1 | 4 = 5. Naming an element twice changes
                // nothing.
                Bits |= uint64_t{1} << I;
            }
            R.Ord = static_cast<int64_t>(Bits);
            break;
        }
        case TPropKind::String:
            if (V.Type != TValue::String) BadValue(T, "string expected");
            R.Text = std::move(V.Text);
            break;
        case TPropKind::Binary:
            if (V.Type != TValue::Binary) BadValue(T, "binary data expected");
            R.Data = std::move(V.Data);
            break;
        case TPropKind::Class:
            // BadValue does not return, so this case needs no break.
            BadValue(T, "the properties of " + T.Canon + " are set one by one");
        case TPropKind::Event:
            if (V.Type != TValue::Ident) BadValue(T, "method name expected");
            // Handlers are methods of the root's class, whichever component has the event.
            R.Method = FRoot->ClassInfo().FindMethod(V.Text);
            if (R.Method == nullptr)
                BadValue(T, "method " + V.Text + " not found in " + FRoot->ClassName());
            // A method or an event without a registered type is refused too, since nothing then
            // shows that the parameters agree.
            if (R.Method->Type == nullptr || P.EventType == nullptr ||
                *R.Method->Type != *P.EventType)
                BadValue(T,
                         "method " + R.Method->Name + " does not take the parameters of " + P.Name);
            break;
        case TPropKind::Component:
            if (V.Type != TValue::Ident) BadValue(T, "component name expected");
            R.Text = V.Text;
            break;
        }
        return R;
    }

    // Binary data is handed on, not copied: a form's pictures are most of its description.
    void Assign(const TPropInfo& P, TObject* Obj, TConverted& V) {
        switch (P.Kind) {
        case TPropKind::Integer:
        case TPropKind::Color:
        case TPropKind::Bool:
        case TPropKind::Enum:
        case TPropKind::Set:
            P.SetOrd(Obj, V.Ord);
            break;
        case TPropKind::String:
            P.SetStr(Obj, V.Text);
            break;
        case TPropKind::Binary:
            // Empties V.Data; ReadProperty uses nothing but V.Method after this call.
            P.SetData(Obj, std::move(V.Data));
            break;
        case TPropKind::Event:
            P.SetEvent(Obj, V.Method->Bind(FRoot));
            break;
        // Not reached from ReadProperty: Convert refuses a value for the first kind, and the
        // second is set in ResolveReferences.
        case TPropKind::Class:
        case TPropKind::Component:
            break;
        }
    }

    // The root by its name, or one of the components it owns; nil for none.
    void ResolveReferences() {
        for (const TReference& R : FReferences) {
            TComponent* Found = nullptr;
            // nil needs no lookup and no class check; the setter gets a null pointer.
            if (!SameText(R.Name, "nil")) {
                Found = SameText(R.Name, FRoot->Name()) ? FRoot : FRoot->FindComponent(R.Name);
                const TTarget T{R.Comp, R.Canon, R.Line};
                if (Found == nullptr) BadValue(T, "component " + R.Name + " not found");
                // A property without a RefClass takes any component.
                if (R.Prop->RefClass != nullptr && !Found->InheritsFrom(R.Prop->RefClass()))
                    BadValue(T, R.Name + " is not a " + R.Prop->RefClass().Name);
            }
            try {
                // The setter runs after the whole text is read, so it sees components whose other
                // properties are already assigned.
                R.Prop->SetRef(R.Obj, Found);
            } catch (const Exception& E) {
                PropFail(R.Comp, R.Canon, E.Message(), R.Line);
            }
        }
    }

    // Ends the loading state of everything read, in creation order. After an error the first
    // error stays the one reported.
    void FinishLoading(bool Failed) {
        // One failing EndLoading does not keep the rest from being called; the first error is kept
        // and thrown after the loop.
        std::exception_ptr First;
        for (TComponent* C : FLoading) {
            try {
                C->EndLoading();
            } catch (...) {
                if (!First) First = std::current_exception();
            }
        }
        if (First && !Failed) std::rethrow_exception(First);
    }

    TComponent* FRoot;
    std::string_view FText;
    size_t FPos = 0;
    int FLine = 1;
    // Creation order, the root first. The pointers are borrowed.
    std::vector<TComponent*> FLoading;
    std::vector<TReference> FReferences;
};

class TWriter {
public:
    explicit TWriter(TComponent* Root) : FRoot(Root) {}

    std::string Write() {
        PlaceChildren();
        WriteObject(FRoot, 0);
        // Moves the text out of the member, so a writer serves for one call.
        return std::move(FOut);
    }

private:
    // Each owned component goes inside the block of its parent component when that is another
    // owned component, else directly under the root. A parent chain that never reaches the root
    // (a cycle) is cut where it is found, so every owned component is written exactly once.
    void PlaceChildren() {
        std::map<TComponent*, TComponent*> Place;
        const int Count = FRoot->ComponentCount();
        // Each starts directly under the root and is moved below if its parent is an owned
        // component too. A parent that is the root itself is not in Place, so nothing changes for
        // it.
        for (int I = 0; I < Count; ++I) Place[FRoot->Components(I)] = FRoot;
        for (auto& [C, Where] : Place) {
            TComponent* P = C->GetParentComponent();
            if (P != nullptr && P != C && Place.count(P) != 0) Where = P;
        }
        for (int I = 0; I < Count; ++I) {
            TComponent* C = FRoot->Components(I);
            TComponent* P = C;
            // Without a cycle a chain reaches the root within Count steps, so running out of steps
            // proves a cycle. If A and B are each other's parent, A is put under the root, and B,
            // checked next, reaches the root through A and stays there.
            for (int Steps = 0; P != FRoot && Steps <= Count; ++Steps) P = Place[P];
            if (P != FRoot) Place[C] = FRoot;
        }
        for (int I = 0; I < Count; ++I) {
            // Goes by the root's component order, not the map's pointer order, so siblings come
            // out in the same order each time.
            TComponent* C = FRoot->Components(I);
            FChildren[Place[C]].push_back(C);
        }
    }

    void Line(int Indent, const std::string& Text) {
        FOut.append(static_cast<size_t>(Indent), ' ');
        FOut += Text;
        FOut += '\n';
    }

    void WriteObject(TComponent* C, int Indent) {
        // A component without a name gets the class alone, the short header form that ReadHeader
        // accepts.
        Line(Indent,
             "object " + (C->Name().empty() ? std::string() : C->Name() + ": ") + C->ClassName());
        WriteProps(C, C->ClassInfo(), "", C, Indent + 2, 0);
        // Looking up a component without children adds an empty entry. Insertion into a std::map
        // leaves references valid, so the loops further up are not disturbed.
        for (TComponent* Child : FChildren[C]) WriteObject(Child, Indent + 2);
        Line(Indent, "end");
    }

    // Prefix grows by one name for each held object, giving the dotted paths ReadProperty takes
    // apart. Comp stays the component throughout, as it keeps the event names.
    void WriteProps(TObject* Obj, const TClassInfo& Class, const std::string& Prefix,
                    TComponent* Comp, int Indent, int Depth) {
        // The component's name is in its object header.
        const TPropInfo* NameProp = TComponent::StaticClassInfo().FindProp("Name");
        for (const TPropInfo* P : Class.AllProps()) {
            if (P == NameProp && Obj == Comp) continue;
            const std::string Name = Prefix + P->Name;
            switch (P->Kind) {
            case TPropKind::Integer:
            case TPropKind::Bool:
            case TPropKind::Enum:
            case TPropKind::Set:
            case TPropKind::Color: {
                // A value is written when it can be both fetched and set again; the reader refuses
                // a property without a setter.
                if (!P->GetOrd || !P->SetOrd) break;
                const int64_t V = P->GetOrd(Obj);
                // A value equal to the declared default is left out. Without a declared default
                // the value is written whatever it is.
                if (P->HasDefault && V == P->Default) break;
                Line(Indent, Name + " = " + OrdText(*P, V));
                break;
            }
            case TPropKind::String:
                if (!P->GetStr || !P->SetStr) break;
                WriteString(Indent, Name, P->GetStr(Obj));
                break;
            case TPropKind::Binary:
                if (!P->GetData || !P->SetData) break;
                WriteBinary(Indent, Name, P->GetData(Obj));
                break;
            case TPropKind::Class:
                // The limit ends the descent where held objects hold each other in a circle. No
                // setter is asked for, as the held object's own properties are what gets set.
                if (!P->GetObject || Depth >= MaxHeldDepth) break;
                if (TPersistent* Held = P->GetObject(Obj))
                    WriteProps(Held, Held->ClassInfo(), Name + ".", Comp, Indent, Depth + 1);
                break;
            case TPropKind::Component: {
                if (!P->GetRef || !P->SetRef) break;
                // A null reference is left out rather than written as nil.
                const TComponent* Ref = P->GetRef(Obj);
                // Only what the text can name again: the root and the components it owns.
                if (Ref != nullptr && !Ref->Name().empty() &&
                    (Ref == FRoot || Ref->Owner() == FRoot))
                    Line(Indent, Name + " = " + Ref->Name());
                break;
            }
            case TPropKind::Event: {
                if (!P->SetEvent) break;
                // The handler's name comes from the component's list, filled by the reader under
                // the same dotted path, and not from the event itself.
                const auto It = Comp->EventNames().find(Name);
                if (It != Comp->EventNames().end() && !It->second.empty())
                    Line(Indent, Name + " = " + It->second);
                break;
            }
            }
        }
    }

    static std::string OrdText(const TPropInfo& P, int64_t V) {
        switch (P.Kind) {
        case TPropKind::Bool:
            return V != 0 ? "True" : "False";
        case TPropKind::Enum:
            if (P.EnumNames != nullptr && V >= 0 && static_cast<uint64_t>(V) < P.EnumNames->size())
                return (*P.EnumNames)[static_cast<size_t>(V)];
            return IntToStr(V);
        case TPropKind::Set: {
            std::string S = "[";
            // Shifting a 64-bit value by 64 or more is undefined, so at most 64 names are looked
            // at.
            const size_t N = P.EnumNames != nullptr ? std::min<size_t>(P.EnumNames->size(), 64) : 0;
            for (size_t I = 0; I < N; ++I) {
                // With V 5 the elements at positions 0 and 2 are written. The cast lets bit 63,
                // which makes V negative, be tested like the others.
                if ((static_cast<uint64_t>(V) >> I & 1) == 0) continue;
                // More than the opening bracket means an element is already there.
                if (S.size() > 1) S += ", ";
                S += (*P.EnumNames)[I];
            }
            return S + "]";
        }
        case TPropKind::Color: {
            const std::string Ident = ColorToString(static_cast<TColor>(V));
            // The name is used when it is an identifier that reads back as this very value;
            // otherwise the number is written, so that no colour changes on the way.
            const auto Back =
                Ident.empty() || !IsIdentStart(Ident[0]) ? std::nullopt : IdentToColor(Ident);
            return Back && *Back == V ? Ident : IntToStr(V);
        }
        default:
            // The range is checked first, so the narrowing cast loses nothing.
            if (IsCharsetProp(P) && InInt32(V)) return CharsetToIdent(static_cast<int>(V));
            return IntToStr(V);
        }
    }

    // Printable bytes go between quotes, control characters as #nnn; a long string is split
    // into pieces joined by '+', one per line, never inside a UTF-8 sequence.
    void WriteString(int Indent, const std::string& Name, const std::string& S) {
        if (S.empty()) return;
        std::vector<std::string> Pieces(1);
        bool Quoted = false;
        for (const char Ch : S) {
            const auto B = static_cast<unsigned char>(Ch);
            // Checked before a byte is added and not at a continuation byte, so a piece can run a
            // little past the limit. For a long run of plain letters the first piece is a quote,
            // 63 letters and the closing quote.
            if (Pieces.back().size() >= StringPieceLength && (B & 0xC0) != 0x80) {
                if (Quoted) Pieces.back() += '\'';
                Pieces.emplace_back();
                Quoted = false;
            }
            if (B < 32 || B == 127) {
                // A code stands outside the quotes, so an open run is closed first: a, line feed
                // and b come out as 'a'#10'b'.
                if (Quoted) Pieces.back() += '\'';
                Quoted = false;
                Pieces.back() += '#' + IntToStr(B);
            } else {
                // A digit that follows a code opens new quotes like other characters, so the
                // reader cannot take it for part of the number.
                if (!Quoted) Pieces.back() += '\'';
                Quoted = true;
                Pieces.back() += Ch;
                // Doubled, which ReadQuoted turns back into one quote.
                if (Ch == '\'') Pieces.back() += '\'';
            }
        }
        if (Quoted) Pieces.back() += '\'';
        if (Pieces.size() == 1) {
            Line(Indent, Name + " = " + Pieces[0]);
            return;
        }
        Line(Indent, Name + " =");
        // The '+' ends each line but the last, and ReadString skips the line end after it.
        for (size_t I = 0; I < Pieces.size(); ++I)
            Line(Indent + 2, Pieces[I] + (I + 1 < Pieces.size() ? " +" : ""));
    }

    void WriteBinary(int Indent, const std::string& Name, const std::vector<uint8_t>& Data) {
        if (Data.empty()) return;
        static const char Digits[] = "0123456789ABCDEF";
        Line(Indent, Name + " = {");
        // 100 bytes make two lines: 64 bytes as 128 digits, then 36 bytes as 72 digits with the
        // closing brace right after them.
        for (size_t At = 0; At < Data.size(); At += BinaryLineBytes) {
            const size_t End = std::min(Data.size(), At + BinaryLineBytes);
            std::string Hex;
            Hex.reserve((End - At) * 2 + 1);
            for (size_t I = At; I < End; ++I) {
                Hex += Digits[Data[I] >> 4];
                Hex += Digits[Data[I] & 15];
            }
            if (End == Data.size()) Hex += '}';
            Line(Indent + 2, Hex);
        }
    }

    TComponent* FRoot;
    std::map<TComponent*, std::vector<TComponent*>> FChildren;
    std::string FOut;
};

} // namespace

void ReadComponentText(TComponent* Root, std::string_view Text) {
    // Reading into nothing is an error, whereas writing nothing gives an empty text.
    if (Root == nullptr) throw EReadError("No component to read into");
    TReader(Root, Text).Read();
}

std::string WriteComponentText(TComponent* Root) {
    if (Root == nullptr) return {};
    return TWriter(Root).Write();
}
