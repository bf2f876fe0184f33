#include "skin/SkinCheck.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>
#include <tuple>
#include <utility>

#include "component/Korvel.h"
#include "core/Exception.h"
#include "core/IniFile.h"
#include "core/SysUtils.h"
#include "graphics/Bitmap.h"
#include "graphics/BmpCodec.h"
#include "graphics/Graphic.h"
#include "ui/Scale.h"

namespace {

const char* const SettingsFile = "skin.ini";

// Window sizes and coordinates the window system can take: X11 keeps them in 16 bits.
constexpr int32_t MaxSide = 32767;
constexpr int32_t MinCoord = -32768, MaxCoord = 32767;

// The values each setting may sensibly take, and what a value outside means.
struct TRange {
    int32_t Min, Max;
    const char* Meaning;
};
const std::array<TRange, SkinSettingCount> Ranges = {{
    {1, MaxSide, "the title bar must be at least one pixel high"},
    {MinCoord, MaxCoord, "it must be a window coordinate"},
    {MinCoord, MaxCoord, "it must be a window coordinate"},
    {1, MaxSide, "the window's stable height must be at least one pixel"},
    {1, MaxSide, "the window's stable width must be at least one pixel"},
    {MinCoord, MaxCoord, "it must be a window coordinate"},
    {MinCoord, MaxCoord, "it must be a window coordinate"},
    {0, 1, "it is 0 (the size can change) or 1 (it cannot)"},
    {MinCoord, MaxCoord, "it must be a window coordinate"},
    {MinCoord, MaxCoord, "it must be a window coordinate"},
    {MinCoord, MaxCoord, "it must be a window coordinate"},
    {MinCoord, MaxCoord, "it must be a window coordinate"},
    {MinCoord, MaxCoord, "it must be a window coordinate"},
    {MinCoord, MaxCoord, "it must be a window coordinate"},
}};

// The three caption buttons: their strip, frame count, settings keys and the names of the looks.
struct TButtonInfo {
    const char* Name;
    TSkinPiece Piece;
    int Frames;
    TSkinSettingKey RightKey, TopKey;
    std::array<const char*, 6> Looks;
};
const std::array<TButtonInfo, 3> Buttons = {{
    {"minimize",
     spMinimize,
     3,
     skImgMinimizePosRight,
     skImgMinimizePosTop,
     {"normal", "hot", "pressed"}},
    {"maximize",
     spMaximize,
     6,
     skImgMaximizePosRight,
     skImgMaximizePosTop,
     {"normal", "normal maximized", "hot", "hot maximized", "pressed", "pressed maximized"}},
    {"close", spClose, 3, skImgClosePosRight, skImgClosePosTop, {"normal", "hot", "pressed"}},
}};

// Where an edge meets a corner. Both lines are measured from the window's outside (Outside: the
// side of the window the edge runs along). The seam may lie in the band of the edge that runs
// across the corner the other way (the title bar's bottom row meets the left border): then the
// corner's line belongs to that band, and the edge need only fit within it.
enum TSide { sdTop, sdBottom, sdLeft, sdRight };
struct TSeam {
    TSkinPiece Corner, Edge, CrossEdge;
    TSide Outside;
};
const std::array<TSeam, 8> Seams = {{
    {spLeftTop, spCenterTop, spCenterLeft, sdTop},
    {spRightTop, spCenterTop, spCenterRight, sdTop},
    {spLeftDown, spCenterDown, spCenterLeft, sdBottom},
    {spRightDown, spCenterDown, spCenterRight, sdBottom},
    {spLeftTop, spCenterLeft, spCenterTop, sdLeft},
    {spLeftDown, spCenterLeft, spCenterDown, sdLeft},
    {spRightTop, spCenterRight, spCenterTop, sdRight},
    {spRightDown, spCenterRight, spCenterDown, sdRight},
}};

std::string PieceFile(int Piece) {
    return std::string(SkinPieceNames[static_cast<size_t>(Piece)]) + ".bmp";
}

std::string Str(int64_t V) { return std::to_string(V); }

// The name of a piece's file at a scale above 1: "LeftTop@2x.bmp".
std::string ScaledPieceFile(int Piece, int Scale) {
    return std::string(SkinPieceNames[static_cast<size_t>(Piece)]) + "@" + Str(Scale) + "x.bmp";
}

// The piece and scale a file of the skin directory stands for: "Close.bmp" is Close at 1,
// "Close@2x.bmp" Close at 2 (scales 2 to MaxDisplayScale, names matched in letter case, as the
// component reads them); nothing for any other file.
std::optional<std::pair<int, int>> PieceOfFile(const std::string& File) {
    for (int I = 0; I < SkinPieceCount; ++I) {
        if (File == PieceFile(I)) return std::make_pair(I, 1);
        for (int Scale = 2; Scale <= MaxDisplayScale; ++Scale)
            if (File == ScaledPieceFile(I, Scale)) return std::make_pair(I, Scale);
    }
    return std::nullopt;
}

std::string SizeText(int W, int H) { return Str(W) + "x" + Str(H); }

std::string Plural(size_t N, const char* One, const char* Many) {
    return Str(static_cast<int64_t>(N)) + " " + (N == 1 ? One : Many);
}

// Control bytes shown as \xNN, so that a byte of a file never acts on the terminal or hides in
// a message.
std::string VisibleText(const std::string& Text) {
    std::string Out;
    for (const char C : Text) {
        const auto B = static_cast<unsigned char>(C);
        if (B < 0x20 || B == 0x7F) {
            char Buf[5];
            std::snprintf(Buf, sizeof Buf, "\\x%02X", B);
            Out += Buf;
        } else {
            Out += C;
        }
    }
    return Out;
}

uint32_t PixelOf(const TBitmap& B, int X, int Y) { return B.Pixels().At(X, Y) & 0xFFFFFF; }

// The non-key pixels of one row or column of B as offsets from the window's outside:
// [From, To), empty (0, 0) when all are key-coloured.
struct TSpan {
    int From = 0, To = 0;
    int Thickness() const { return To - From; }
    bool operator==(const TSpan&) const = default;
};

// The line of a piece that lies at a seam: the corner's row or column nearest the edge, or the
// edge's end nearest the corner.
TSpan SeamSpan(const TBitmap& B, const TSeam& Seam, bool IsCorner, uint32_t Key) {
    const int W = B.Width(), H = B.Height();
    const bool Horizontal = Seam.Outside == sdTop || Seam.Outside == sdBottom;
    // The corner's line is the one nearest the edge; the edge's line is its end nearest the
    // corner.
    const bool CornerOnLeft = Seam.Corner == spLeftTop || Seam.Corner == spLeftDown;
    const bool CornerOnTop = Seam.Corner == spLeftTop || Seam.Corner == spRightTop;
    int Fixed;
    if (Horizontal)
        Fixed = IsCorner == CornerOnLeft ? W - 1 : 0;
    else
        Fixed = IsCorner == CornerOnTop ? H - 1 : 0;
    const int Length = Horizontal ? H : W;
    TSpan Span;
    bool Found = false;
    for (int Offset = 0; Offset < Length; ++Offset) {
        const int Along =
            Seam.Outside == sdBottom || Seam.Outside == sdRight ? Length - 1 - Offset : Offset;
        const uint32_t P = Horizontal ? PixelOf(B, Fixed, Along) : PixelOf(B, Along, Fixed);
        if (P == Key) continue;
        if (!Found) Span.From = Offset;
        Found = true;
        Span.To = Offset + 1;
    }
    return Span;
}

// The number of single-character edits between two names, letter case aside.
size_t EditDistance(const std::string& A, const std::string& B) {
    const std::string X = UpperCase(A), Y = UpperCase(B);
    std::vector<size_t> Row(Y.size() + 1);
    for (size_t J = 0; J <= Y.size(); ++J) Row[J] = J;
    for (size_t I = 1; I <= X.size(); ++I) {
        size_t Diagonal = Row[0];
        Row[0] = I;
        for (size_t J = 1; J <= Y.size(); ++J) {
            const size_t Above = Row[J];
            Row[J] = std::min({Row[J] + 1, Row[J - 1] + 1, Diagonal + (X[I - 1] != Y[J - 1])});
            Diagonal = Above;
        }
    }
    return Row[Y.size()];
}

// The known name nearest to Name, when it is near enough to be what was meant.
std::optional<std::string> Nearest(const std::string& Name, const std::vector<std::string>& Known) {
    std::optional<std::string> Best;
    size_t BestDistance = std::max<size_t>(2, Name.size() / 3) + 1;
    for (const std::string& K : Known) {
        const size_t D = EditDistance(Name, K);
        if (D < BestDistance) {
            BestDistance = D;
            Best = K;
        }
    }
    return Best;
}

// One line of the settings file as the profile-file format reads it.
struct TIniLine {
    enum TKind { Blank, Comment, Section, Entry, Other } Kind = Blank;
    int Number = 0;
    std::string Name; // the section's or the key's name
};

std::vector<TIniLine> ScanIni(const std::string& Text) {
    std::vector<TIniLine> Lines;
    size_t Pos = Text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    for (int Number = 1; Pos < Text.size(); ++Number) {
        size_t End = Text.find('\n', Pos);
        if (End == std::string::npos) End = Text.size();
        const std::string Line = Trim(Text.substr(Pos, End - Pos));
        Pos = End + 1;
        TIniLine L;
        L.Number = Number;
        if (Line.empty()) {
            L.Kind = TIniLine::Blank;
        } else if (Line[0] == ';' || Line[0] == '#') {
            L.Kind = TIniLine::Comment;
        } else if (Line[0] == '[') {
            L.Kind = TIniLine::Section;
            const size_t Close = Line.find(']');
            L.Name =
                Trim(Line.substr(1, Close == std::string::npos ? std::string::npos : Close - 1));
        } else if (const size_t Eq = Line.find('='); Eq != std::string::npos && Eq > 0) {
            L.Kind = TIniLine::Entry;
            L.Name = Trim(Line.substr(0, Eq));
        } else {
            L.Kind = TIniLine::Other;
        }
        Lines.push_back(L);
    }
    return Lines;
}

// What the component gets for one setting, and where the file sets it.
struct TSettingValue {
    int32_t Value = 0;
    int Line = 0;
};

class TChecker {
public:
    TChecker(const std::string& Dir, TColor Key) : FDir(Dir), FKey(ColorToPixel(Key) & 0xFFFFFF) {}

    std::vector<TSkinProblem> Run() {
        // A folder that cannot be read is the one finding: every file in it would be missing.
        if (auto Problem = SkinFolderProblem(FDir)) {
            FProblems.push_back(std::move(*Problem));
            return std::move(FProblems);
        }
        LoadPieces();
        CheckScaledPieces();
        CheckStrips();
        CheckFrameSizes();
        CheckSeams();
        for (int I = 0; I < SkinPieceCount; ++I)
            if (const TBitmap* B = Piece(I)) {
                CheckAlpha(I, *B);
                if (I != spBackground) CheckNearKey(I, *B);
            }
        if (CheckSettingsFile()) CheckGeometry();
        FoldConsequences();
        // By file, in the order the component reads them (a piece at 1x, then at 2x, 3x, ...),
        // then by line; what concerns a whole file comes after its lines.
        auto Rank = [](const TSkinProblem& P) {
            std::pair<int, int> File{SkinPieceCount + 1, 0};
            if (const auto Piece = PieceOfFile(P.File)) File = *Piece;
            if (P.File.empty()) File = {-1, 0};
            return std::make_tuple(File.first, File.second, P.Line == 0 ? INT_MAX : P.Line);
        };
        std::stable_sort(
            FProblems.begin(), FProblems.end(),
            [&](const TSkinProblem& A, const TSkinProblem& B) { return Rank(A) < Rank(B); });
        return std::move(FProblems);
    }

private:
    // Text from the files may hold any byte: control bytes are shown as \xNN.
    void Add(const std::string& File, int Line, const std::string& Code, const std::string& Message,
             std::vector<std::string> Related = {}) {
        FProblems.push_back({File, Line, Code, VisibleText(Message), std::move(Related)});
    }
    // A finding that follows from the settings Causes: when one of them holds a bad value, it is
    // told once, with the bad value's own finding (FoldConsequences).
    void AddConsequence(std::initializer_list<TSkinSettingKey> Causes, int Line,
                        const std::string& Code, const std::string& Message,
                        std::vector<std::string> Related = {}) {
        Add(SettingsFile, Line, Code, Message, std::move(Related));
        FCauses.emplace_back(FProblems.size() - 1, std::vector<TSkinSettingKey>(Causes));
    }
    void FoldConsequences() {
        std::vector<bool> Drop(FProblems.size(), false);
        std::map<size_t, std::vector<std::string>> Folded; // bad value's finding: codes
        for (const auto& [Index, Causes] : FCauses)
            for (const TSkinSettingKey K : Causes)
                if (const auto It = FBadValue.find(K); It != FBadValue.end()) {
                    Folded[It->second].push_back(FProblems[Index].Code);
                    Drop[Index] = true;
                    break;
                }
        for (auto& [Index, Codes] : Folded) {
            std::map<std::string, int> Count;
            for (const std::string& C : Codes) ++Count[C];
            std::string List;
            for (const auto& [C, N] : Count)
                List += (List.empty() ? "" : ", ") + C + (N > 1 ? " (" + Str(N) + ")" : "");
            FProblems[Index].Message +=
                "; " + Plural(Codes.size(), "more finding follows", "more findings follow") +
                (FSlips.count(Index) != 0 ? " from this slip" : " from this value") + " and " +
                (Codes.size() == 1 ? "is" : "are") + " left out until it is mended: " + List;
        }
        std::vector<TSkinProblem> Kept;
        for (size_t I = 0; I < FProblems.size(); ++I)
            if (!Drop[I]) Kept.push_back(std::move(FProblems[I]));
        FProblems = std::move(Kept);
    }
    const TBitmap* Piece(int I) const {
        return FLoaded[static_cast<size_t>(I)] ? &FPieces[static_cast<size_t>(I)] : nullptr;
    }

    void LoadPieces() {
        std::array<TBitmap*, SkinPieceCount> Pieces{};
        for (size_t I = 0; I < Pieces.size(); ++I) Pieces[I] = &FPieces[I];
        FLoaded.fill(true);
        LoadSkinPieces(Pieces, FDir, [this](int I, int, const std::exception_ptr& Error) {
            FLoaded[static_cast<size_t>(I)] = false;
            const std::string File = PieceFile(I);
            try {
                std::rethrow_exception(Error);
            } catch (const EFOpenError& E) {
                struct stat St {};
                if (::stat(SkinPiecePath(FDir, I).c_str(), &St) != 0 && errno == ENOENT)
                    Add(File, 0, "piece-missing", MissingPieceMessage(File));
                else
                    Add(File, 0, "piece-unreadable", E.Message() + "; the piece stays empty");
            } catch (const EInvalidGraphic& E) {
                Add(File, 0, "piece-invalid", E.Message() + "; the piece stays empty");
            } catch (const std::exception& E) {
                Add(File, 0, "piece-unreadable", std::string(E.what()) + "; the piece stays empty");
            } catch (...) {
                Add(File, 0, "piece-unreadable", "cannot be loaded; the piece stays empty");
            }
        });
    }

    // The pieces drawn for a scale above 1 (Name@2x.bmp): each must be exactly that many times
    // its 1x piece, which must be there. The component draws the 1x piece enlarged in place of
    // one that is not.
    void CheckScaledPieces() {
        std::error_code Error;
        std::vector<std::string> Names;
        for (const auto& Entry :
             std::filesystem::directory_iterator(std::filesystem::path(FDir), Error))
            Names.push_back(Entry.path().filename().string());
        std::sort(Names.begin(), Names.end());
        for (const std::string& File : Names) {
            const auto Of = PieceOfFile(File);
            if (!Of || Of->second == 1) continue;
            const auto [I, Scale] = *Of;
            const std::string Base = PieceFile(I), Times = Str(Scale) + " times";
            const std::string Instead = "the component draws " + Base + " enlarged " + Times +
                                        " in its place at scale " + Str(Scale);
            TBitmap Scaled;
            try {
                Scaled.LoadFromFile(NativePath(FDir + "\\" + File), SkinPieceMaxPixels);
            } catch (const EInvalidGraphic& E) {
                Add(File, 0, "piece-invalid", E.Message() + "; " + Instead);
                continue;
            } catch (const Exception& E) {
                Add(File, 0, "piece-unreadable", E.Message() + "; " + Instead);
                continue;
            } catch (const std::exception& E) {
                Add(File, 0, "piece-unreadable", std::string(E.what()) + "; " + Instead);
                continue;
            }
            struct stat St {};
            const bool BaseMissing =
                ::stat(SkinPiecePath(FDir, I).c_str(), &St) != 0 && errno == ENOENT;
            if (BaseMissing) {
                Add(File, 0, "scaled-alone",
                    "has no 1x piece " + Base + ": a window at scale 1 has none, and the " +
                        Str(Scale) + "x piece cannot be measured against it; draw " + Base +
                        " at " + SizeText(Scaled.Width() / Scale, Scaled.Height() / Scale),
                    {Base});
                continue;
            }
            const TBitmap* One = Piece(I);
            if (One == nullptr) continue; // the 1x piece's own finding tells why
            const int WantW = One->Width() * Scale, WantH = One->Height() * Scale;
            if (Scaled.Width() == WantW && Scaled.Height() == WantH) continue;
            Add(File, 0, "scaled-size",
                "is " + SizeText(Scaled.Width(), Scaled.Height()) + " pixels, not " + Times + " " +
                    Base + "'s " + SizeText(One->Width(), One->Height()) + " (" +
                    SizeText(WantW, WantH) + "): " + Instead,
                {Base});
        }
    }

    std::string MissingPieceMessage(const std::string& File) const {
        std::string Message = "missing: the piece stays empty";
        // Names are matched exactly here; a name in another letter case is a likely slip.
        std::error_code Error;
        for (const auto& Entry :
             std::filesystem::directory_iterator(std::filesystem::path(FDir), Error)) {
            const std::string Name = Entry.path().filename().string();
            if (Name != File && SameText(Name, File))
                return Message + " (there is " + Name + ": file names must match in letter case)";
        }
        return Message;
    }

    void CheckStrips() {
        for (const TButtonInfo& B : Buttons) {
            const TBitmap* Strip = Piece(B.Piece);
            if (Strip == nullptr) continue;
            const std::string File = PieceFile(B.Piece);
            const int W = Strip->Width(), Frame = W / B.Frames;
            if (Frame == 0) {
                Add(File, 0, "strip-frames",
                    "is " + Str(W) + " pixels wide, narrower than its " + Str(B.Frames) +
                        " frames: the " + B.Name + " button is never drawn");
                continue;
            }
            if (W % B.Frames != 0)
                Add(File, 0, "strip-frames",
                    "is " + Str(W) + " pixels wide, not a whole number of " + Str(B.Frames) +
                        " frames: each frame is " + Str(Frame) + " wide and the last " +
                        Str(W % B.Frames) + " columns are never shown");
            std::vector<std::string> Bare;
            for (int K = 0; K < B.Frames; ++K)
                if (!FrameHasKey(*Strip, K * Frame, Frame))
                    Bare.push_back(Str(K) + " (" + B.Looks[static_cast<size_t>(K)] + ")");
            if (Bare.empty()) continue;
            std::string List;
            for (const std::string& F : Bare) List += (List.empty() ? "" : ", ") + F;
            Add(File, 0, "key-missing",
                std::string(Bare.size() == 1 ? "frame " : "frames ") + List +
                    (Bare.size() == 1 ? " holds" : " hold") + " no pixel of the key colour " +
                    ColorText(PixelToColor(FKey)) +
                    ": the whole frame covers the title bar as a rectangle");
        }
    }

    // A strip whose frames are a whole factor narrower or wider than the other buttons' is most
    // likely drawn with another number of frames: a maximize strip of three frames, not six.
    void CheckFrameSizes() {
        for (const TButtonInfo& B : Buttons) {
            const TBitmap* Strip = Piece(B.Piece);
            if (Strip == nullptr || Strip->Width() % B.Frames != 0) continue;
            const int Frame = Strip->Width() / B.Frames;
            // The frame width the other buttons agree on.
            std::optional<int> Others;
            bool Agree = true;
            for (const TButtonInfo& O : Buttons) {
                const TBitmap* Other = Piece(O.Piece);
                if (&O == &B || Other == nullptr || Other->Width() % O.Frames != 0) continue;
                const int F = Other->Width() / O.Frames;
                if (Others && *Others != F) Agree = false;
                Others = F;
            }
            if (!Others || !Agree || Frame == 0 || *Others == Frame) continue;
            const int Big = std::max(Frame, *Others), Small = std::min(Frame, *Others);
            if (Big % Small != 0 || Strip->Width() % *Others != 0) continue;
            const std::string Factor =
                Frame < *Others ? "1/" + Str(Big / Small) + " of" : Str(Big / Small) + " times";
            Add(PieceFile(B.Piece), 0, "strip-frame-size",
                "likely holds the wrong number of frames: as " + Str(B.Frames) +
                    " frames, each is " + Str(Frame) + " pixels wide, " + Factor +
                    " the other buttons' " + Str(*Others) + "; it looks like " +
                    Str(Strip->Width() / *Others) + " frames of " + Str(*Others) + " where " +
                    Str(B.Frames) + " are needed (" + LooksList(B) + ")");
        }
    }

    static std::string LooksList(const TButtonInfo& B) {
        std::string List;
        for (int K = 0; K < B.Frames; ++K)
            List += (K == 0 ? "" : ", ") + std::string(B.Looks[static_cast<size_t>(K)]);
        return List;
    }

    // A 32-bit piece whose alpha channel gives it its shape: the component draws no alpha, so
    // what should not show is drawn in its own colour, mostly black.
    void CheckAlpha(int I, const TBitmap& B) {
        if (B.PixelFormat() != pf32bit) return;
        std::vector<uint8_t> File;
        try {
            File = ReadGraphicFile(SkinPiecePath(FDir, I));
        } catch (const Exception&) {
            return;
        }
        using BmpBytes::U16;
        using BmpBytes::U32;
        // The piece loaded, so its headers are sound.
        if (File.size() < 14 + 40) return;
        const uint32_t Offset = U32(&File[10]), HeaderSize = U32(&File[14]);
        const uint32_t Compression = HeaderSize >= 40 ? U32(&File[30]) : 0;
        uint32_t AlphaMask = 0;
        if (Compression == 0)
            AlphaMask = 0xFF000000;
        else if (HeaderSize >= 56)
            AlphaMask = U32(&File[14 + 52]);
        else if (Compression == 6 && File.size() >= 14 + 40 + 16)
            AlphaMask = U32(&File[14 + 40 + 12]);
        const int W = B.Width(), H = B.Height();
        // (A file changed since it was loaded is judged when it is checked again.)
        if (AlphaMask == 0 || U16(&File[28]) != 32 ||
            File.size() < Offset + uint64_t(W) * uint64_t(H) * 4)
            return;
        const bool TopDown = static_cast<int32_t>(U32(&File[22])) < 0;
        int64_t Shaped = 0, Black = 0, Opaque = 0, Clear = 0;
        for (int Line = 0; Line < H; ++Line)
            for (int X = 0; X < W; ++X) {
                const size_t At = Offset + (size_t(Line) * size_t(W) + size_t(X)) * 4;
                const uint32_t Alpha = U32(&File[At]) & AlphaMask;
                if (Alpha == AlphaMask) ++Opaque;
                if (Alpha == 0) ++Clear;
                const uint32_t P = PixelOf(B, X, TopDown ? Line : H - 1 - Line);
                if (Alpha == AlphaMask || P == FKey) continue;
                ++Shaped;
                if (P == 0) ++Black;
            }
        // An alpha channel that is all clear or all opaque is no shape (32-bit files often
        // leave it 0).
        const int64_t All = int64_t(W) * H;
        if (Shaped == 0 || Clear == All || Opaque == All) return;
        Add(PieceFile(I), 0, "alpha-shape",
            "has an alpha channel that shapes it, but the component draws no alpha: " +
                Plural(size_t(Shaped), "pixel", "pixels") +
                " meant to be transparent or partly so are drawn in their own colour (" +
                Str(Black) + " of them black); paint what must not show in the key colour " +
                ColorText(PixelToColor(FKey)) + " and save the piece without alpha (24 bits)");
    }

    // Pixels beside the key colour that are near it but not equal: an anti-aliased edge blended
    // with the key. They are drawn, a fringe of the key's hue around the cut-out. A blend lies
    // between the key and the colour it was blended with, which is on the other side of it from
    // the key: a pixel counts when some key pixel beside it faces, across it, a pixel of another
    // colour than its own whose every channel is on the far side of its own from the key's. A
    // solid fill that meets the key only at a corner of its outline faces more of itself.
    void CheckNearKey(int I, const TBitmap& B) {
        constexpr int Near = 96; // the most any channel may differ
        auto Channel = [](uint32_t P, int Shift) { return int((P >> Shift) & 0xFF); };
        auto IsNear = [&](uint32_t P) {
            if (P == FKey) return false;
            for (const int Shift : {0, 8, 16})
                if (std::abs(Channel(P, Shift) - Channel(FKey, Shift)) > Near) return false;
            return true;
        };
        // P lies between the key and Other, channel by channel.
        auto Between = [&](uint32_t P, uint32_t Other) {
            if (Other == P || Other == FKey) return false;
            for (const int Shift : {0, 8, 16}) {
                const int K = Channel(FKey, Shift), O = Channel(Other, Shift),
                          V = Channel(P, Shift);
                if (V < std::min(K, O) || V > std::max(K, O)) return false;
            }
            return true;
        };
        const int W = B.Width(), H = B.Height();
        auto Inside = [&](int X, int Y) { return X >= 0 && Y >= 0 && X < W && Y < H; };
        int64_t Count = 0;
        int FirstX = 0, FirstY = 0;
        uint32_t FirstPixel = 0;
        for (int Y = 0; Y < H; ++Y)
            for (int X = 0; X < W; ++X) {
                const uint32_t P = PixelOf(B, X, Y);
                if (!IsNear(P)) continue;
                bool Blend = false;
                for (int DY = -1; DY <= 1 && !Blend; ++DY)
                    for (int DX = -1; DX <= 1 && !Blend; ++DX) {
                        if ((DX == 0 && DY == 0) || !Inside(X + DX, Y + DY) ||
                            !Inside(X - DX, Y - DY) || PixelOf(B, X + DX, Y + DY) != FKey)
                            continue;
                        Blend = Between(P, PixelOf(B, X - DX, Y - DY));
                    }
                if (!Blend) continue;
                if (Count++ == 0) {
                    FirstX = X;
                    FirstY = Y;
                    FirstPixel = P;
                }
            }
        if (Count == 0) return;
        Add(PieceFile(I), 0, "key-near",
            Plural(size_t(Count), "pixel", "pixels") + " beside the key colour " +
                ColorText(PixelToColor(FKey)) + " are near it but not equal (such as " +
                ColorText(PixelToColor(FirstPixel)) + " at " + Str(FirstX) + ", " + Str(FirstY) +
                "), as an anti-aliased edge leaves them: they are drawn, a fringe around the "
                "cut-out; paint them exactly " +
                ColorText(PixelToColor(FKey)) +
                " or in the border's colour, and draw edges "
                "against the key without anti-aliasing");
    }

    bool FrameHasKey(const TBitmap& Strip, int Left, int Width) const {
        for (int Y = 0; Y < Strip.Height(); ++Y)
            for (int X = Left; X < Left + Width; ++X)
                if (PixelOf(Strip, X, Y) == FKey) return true;
        return false;
    }

    void CheckSeams() {
        for (const TSeam& S : Seams) {
            const TBitmap* Corner = Piece(S.Corner);
            const TBitmap* Edge = Piece(S.Edge);
            if (Corner == nullptr || Edge == nullptr) continue;
            const TSpan C = SeamSpan(*Corner, S, true, FKey);
            const TSpan E = SeamSpan(*Edge, S, false, FKey);
            if (C == E) continue;
            if (InCrossBand(S, *Corner) && C.From <= E.From && E.To <= C.To) continue;
            const std::string CornerFile = PieceFile(S.Corner), EdgeFile = PieceFile(S.Edge);
            std::string Message = "does not line up with " + CornerFile + ": where they meet, " +
                                  EdgeFile + " is " + SpanText(E) + " and " + CornerFile + " " +
                                  SpanText(C) + " (counted from the window's " +
                                  (S.Outside == sdTop      ? "top"
                                   : S.Outside == sdBottom ? "bottom"
                                   : S.Outside == sdLeft   ? "left"
                                                           : "right") +
                                  " edge, key-colour pixels left out), so the border steps at the "
                                  "corner";
            Add(EdgeFile, 0, "seam", Message, {CornerFile});
        }
    }

    // Whether the corner's line at the seam lies within the thickness of the edge that crosses
    // the corner the other way.
    bool InCrossBand(const TSeam& S, const TBitmap& Corner) const {
        const TBitmap* Cross = Piece(S.CrossEdge);
        if (Cross == nullptr) return false;
        const bool Horizontal = S.Outside == sdTop || S.Outside == sdBottom;
        const int CornerOffset = (Horizontal ? Corner.Width() : Corner.Height()) - 1;
        const int Band = Horizontal ? Cross->Width() : Cross->Height();
        return CornerOffset < Band;
    }

    static std::string Columns(const TRect& R) {
        return "columns " + Str(R.Left) + " to " + Str(R.Right - 1);
    }

    static std::string SpanText(const TSpan& S) {
        if (S.Thickness() == 0) return "all key colour";
        std::string T = Str(S.Thickness()) + " pixels thick";
        if (S.From > 0) T += " from pixel " + Str(S.From);
        return T;
    }

    // Checks the settings file line by line and records what the component gets for each key.
    // False when there is no readable file, so the geometry of the settings cannot be judged.
    bool CheckSettingsFile() {
        const std::string Path = SkinSettingsPath(FDir);
        struct stat St {};
        if (::stat(Path.c_str(), &St) != 0) {
            Add(SettingsFile, 0, "settings-missing",
                "missing: the title bar's height, the caption's, icon's and buttons' places and "
                "the window's stable size stay as the program set them");
            return false;
        }
        if (!S_ISREG(St.st_mode)) {
            Add(SettingsFile, 0, "settings-unreadable",
                "is not a regular file: the component ignores it");
            return false;
        }
        if (static_cast<uint64_t>(St.st_size) > TIniFile::MaxReadSize) {
            Add(SettingsFile, 0, "settings-unreadable",
                "is larger than " + Str(TIniFile::MaxReadSize) +
                    " bytes: the component reads only its beginning");
            return false;
        }
        std::ifstream In(Path, std::ios::binary);
        if (!In) {
            Add(SettingsFile, 0, "settings-unreadable",
                "cannot be opened: the component reads it as empty");
            return false;
        }
        const std::string Text = TIniFile::DecodeText(
            std::string((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>()));
        const TIniFile Ini(SkinSettingsPath(FDir));
        std::vector<std::string> Known;
        for (const TSkinSetting& S : SkinSettings) Known.emplace_back(S.Key);

        // The lines as written: sections, unknown and repeated keys, lines of no use.
        std::array<int, SkinSettingCount> FirstLine{};
        std::map<TSkinSettingKey, size_t> Misspelt; // a key: the first slip near it
        bool InSkin = false, InSection = false;
        for (const TIniLine& L : ScanIni(Text)) {
            switch (L.Kind) {
            case TIniLine::Blank:
            case TIniLine::Comment:
                break;
            case TIniLine::Section:
                InSection = true;
                InSkin = SameText(L.Name, SkinSettingsSection);
                if (!InSkin) {
                    std::string Message = "section [" + L.Name + "] is not read by the component";
                    if (auto Near = Nearest(L.Name, {SkinSettingsSection}))
                        Message += "; did you mean [" + *Near + "]?";
                    Add(SettingsFile, L.Number, "section-unknown", Message);
                }
                break;
            case TIniLine::Entry: {
                if (!InSection) {
                    Add(SettingsFile, L.Number, "line-syntax",
                        L.Name + " stands before any section: it is not read");
                    break;
                }
                if (!InSkin) break;
                const auto It = std::find_if(Known.begin(), Known.end(), [&](const std::string& K) {
                    return SameText(K, L.Name);
                });
                if (It == Known.end()) {
                    std::string Message = "unknown key " + L.Name;
                    const auto Near = Nearest(L.Name, Known);
                    if (Near) Message += "; did you mean " + *Near + "?";
                    Add(SettingsFile, L.Number, "key-unknown", Message);
                    // When the key it is near turns out missing, what follows from that is
                    // told with this slip.
                    if (Near) {
                        const auto K = static_cast<TSkinSettingKey>(
                            std::find(Known.begin(), Known.end(), *Near) - Known.begin());
                        Misspelt.emplace(K, FProblems.size() - 1);
                    }
                    break;
                }
                int& First = FirstLine[static_cast<size_t>(It - Known.begin())];
                if (First != 0)
                    Add(SettingsFile, L.Number, "key-duplicate",
                        *It + " is set again: the component uses the value on line " + Str(First));
                else
                    First = L.Number;
                break;
            }
            case TIniLine::Other:
                Add(SettingsFile, L.Number, "line-syntax",
                    "is not a KEY=value line, a [section] or a comment: it is ignored");
                break;
            }
        }

        // The values, as the component's reader gives them.
        if (!Ini.SectionExists(SkinSettingsSection)) {
            Add(SettingsFile, 0, "section-missing",
                std::string("has no [") + SkinSettingsSection +
                    "] section: every key takes its default");
            for (int I = 0; I < SkinSettingCount; ++I)
                FSettings[static_cast<size_t>(I)].Value =
                    SkinSettings[static_cast<size_t>(I)].Default;
            return true;
        }
        for (int I = 0; I < SkinSettingCount; ++I) {
            const TSkinSetting& S = SkinSettings[static_cast<size_t>(I)];
            TSettingValue& V = FSettings[static_cast<size_t>(I)];
            V.Line = FirstLine[static_cast<size_t>(I)];
            V.Value = S.Default;
            if (!Ini.ValueExists(SkinSettingsSection, S.Key)) {
                const auto Key = static_cast<TSkinSettingKey>(I);
                if (V.Line != 0) {
                    Add(SettingsFile, V.Line, "line-unread",
                        std::string(S.Key) + " is written here but the component cannot read it");
                } else if (const auto Slip = Misspelt.find(Key); Slip != Misspelt.end()) {
                    // Told with the slip, as what follows from a bad value is with it.
                    FBadValue[Key] = Slip->second;
                    FSlips.insert(Slip->second);
                    AddConsequence({Key}, 0, "key-missing",
                                   std::string(S.Key) +
                                       " is missing: the component uses the "
                                       "default " +
                                       Str(S.Default));
                } else {
                    Add(SettingsFile, 0, "key-missing",
                        std::string(S.Key) + " is missing: the component uses the default " +
                            Str(S.Default));
                }
                continue;
            }
            // A value the reader cannot take gives back whichever default it is asked with.
            const int A = Ini.ReadInteger(SkinSettingsSection, S.Key, 0);
            const int B = Ini.ReadInteger(SkinSettingsSection, S.Key, 1);
            const std::string Text = Ini.ReadString(SkinSettingsSection, S.Key, "");
            if (A != B) {
                FBadValue[static_cast<TSkinSettingKey>(I)] = FProblems.size();
                Add(SettingsFile, V.Line, "value-invalid",
                    std::string(S.Key) + "=" + Text + " " + InvalidReason(Text) +
                        ": the component uses the default " + Str(S.Default));
                continue;
            }
            V.Value = A;
            const TRange& R = Ranges[static_cast<size_t>(I)];
            if (A < R.Min || A > R.Max) {
                FBadValue[static_cast<TSkinSettingKey>(I)] = FProblems.size();
                Add(SettingsFile, V.Line, "value-range",
                    std::string(S.Key) + "=" + Text + " is " +
                        (A > R.Max ? "too large" : "too small") + ", out of range (" + Str(R.Min) +
                        " to " + Str(R.Max) + "): " + R.Meaning);
            }
        }
        return true;
    }

    // Why the reader takes no number from Text: a number written as the reader writes numbers
    // (decimal with a sign, or hexadecimal after 0x or $) is too large for 32 bits; anything
    // else is no number.
    static std::string InvalidReason(const std::string& Text) {
        const std::string T = Trim(Text);
        if (T.empty()) return "has no value";
        auto AllOf = [&](size_t From, auto Digit) {
            return From < T.size() &&
                   std::all_of(T.begin() + static_cast<ptrdiff_t>(From), T.end(), Digit);
        };
        const auto Decimal = [](char C) { return C >= '0' && C <= '9'; };
        const auto Hex = [](char C) { return std::isxdigit(static_cast<unsigned char>(C)) != 0; };
        const bool Number =
            AllOf(T[0] == '+' || T[0] == '-' ? 1 : 0, Decimal) ||
            (T.size() > 2 && T[0] == '0' && (T[1] == 'x' || T[1] == 'X') && AllOf(2, Hex)) ||
            (T[0] == '$' && AllOf(1, Hex));
        return Number ? "is too large, out of the 32-bit range (-2147483648 to 2147483647, or "
                        "0xFFFFFFFF)"
                      : "is not a number";
    }

    int32_t Value(TSkinSettingKey K) const { return FSettings[K].Value; }
    int Line(TSkinSettingKey K) const { return FSettings[K].Line; }
    std::string Setting(TSkinSettingKey K) const {
        return std::string(SkinSettings[K].Key) + "=" + Str(Value(K));
    }

    void CheckGeometry() {
        const int64_t W = Value(skStableWidth), H = Value(skStableHeight);
        const int64_t Bar = Value(skCaptionHeight);
        const std::string BarRows =
            Bar > 0
                ? "the title bar (rows 0 to " + Str(Bar - 1) + ", " + Setting(skCaptionHeight) + ")"
                : "the title bar, which has no rows (" + Setting(skCaptionHeight) + ")";

        if (const TBitmap* Top = Piece(spCenterTop); Top != nullptr && Top->Height() != Bar)
            AddConsequence(
                {skCaptionHeight}, Line(skCaptionHeight), "caption-height",
                Setting(skCaptionHeight) + ", but the title bar is drawn " + Str(Top->Height()) +
                    " pixels high (CenterTop.bmp): the caption's clip and the area that moves the "
                    "window do not match the drawn bar",
                {PieceFile(spCenterTop)});

        // The window at its stable size against its corners.
        const std::pair<TSkinPiece, TSkinPiece> Across[] = {{spLeftTop, spRightTop},
                                                            {spLeftDown, spRightDown}};
        for (const auto& [A, B] : Across)
            if (Piece(A) != nullptr && Piece(B) != nullptr &&
                W < Piece(A)->Width() + Piece(B)->Width())
                AddConsequence({skStableWidth}, Line(skStableWidth), "window-too-small",
                               Setting(skStableWidth) + " is narrower than " + PieceFile(A) +
                                   " and " + PieceFile(B) + " together (" + Str(Piece(A)->Width()) +
                                   " + " + Str(Piece(B)->Width()) + ")",
                               {PieceFile(A), PieceFile(B)});
        const std::pair<TSkinPiece, TSkinPiece> Down[] = {{spLeftTop, spLeftDown},
                                                          {spRightTop, spRightDown}};
        for (const auto& [A, B] : Down)
            if (Piece(A) != nullptr && Piece(B) != nullptr &&
                H < Piece(A)->Height() + Piece(B)->Height())
                AddConsequence({skStableHeight}, Line(skStableHeight), "window-too-small",
                               Setting(skStableHeight) + " is lower than " + PieceFile(A) +
                                   " and " + PieceFile(B) + " together (" +
                                   Str(Piece(A)->Height()) + " + " + Str(Piece(B)->Height()) + ")",
                               {PieceFile(A), PieceFile(B)});

        // The caption buttons, placed from the right edge of a window of the stable width.
        struct TPlaced {
            const TButtonInfo* Button;
            TRect R;
        };
        std::vector<TPlaced> Placed;
        for (const TButtonInfo& B : Buttons) {
            const TBitmap* Strip = Piece(B.Piece);
            if (Strip == nullptr || Strip->Width() / B.Frames == 0) continue;
            const int64_t Frame = Strip->Width() / B.Frames, Right = Value(B.RightKey),
                          Top = Value(B.TopKey);
            const std::string Name = std::string("the ") + B.Name + " button";
            if (Top < 0 || Top + Strip->Height() > Bar)
                AddConsequence({B.TopKey, skCaptionHeight}, Line(B.TopKey), "button-outside",
                               Name + " covers rows " + Str(Top) + " to " +
                                   Str(Top + Strip->Height() - 1) + ", outside " + BarRows,
                               {PieceFile(B.Piece)});
            if (Right < Frame)
                AddConsequence({B.RightKey}, Line(B.RightKey), "button-outside",
                               Name + " runs past the window's right edge: " + Setting(B.RightKey) +
                                   " is less than the button's width " + Str(Frame),
                               {PieceFile(B.Piece)});
            else if (Right > W)
                AddConsequence({B.RightKey, skStableWidth}, Line(B.RightKey), "button-outside",
                               Name + " lies left of the window: " + Setting(B.RightKey) +
                                   " is more than the window's width " + Str(W),
                               {PieceFile(B.Piece)});
            // A locked size hides the maximize button.
            if (B.Piece == spMaximize && Value(skLockSize) != 0) continue;
            const TRect R =
                Rect(static_cast<int>(W - Right), static_cast<int>(Top),
                     static_cast<int>(W - Right + Frame), static_cast<int>(Top + Strip->Height()));
            for (const TPlaced& P : Placed)
                if (!IntersectRect(P.R, R).IsEmpty())
                    AddConsequence({B.RightKey, B.TopKey, P.Button->RightKey, P.Button->TopKey},
                                   Line(B.RightKey), "buttons-overlap",
                                   Name + " (" + Setting(B.RightKey) + ", " + Columns(R) +
                                       ") overlaps the " + P.Button->Name + " button (" +
                                       Setting(P.Button->RightKey) + ", " + Columns(P.R) + ")",
                                   {PieceFile(B.Piece), PieceFile(P.Button->Piece)});
            Placed.push_back({&B, R});
        }

        // The caption text and the icon start inside the title bar.
        const std::pair<TSkinSettingKey, TSkinSettingKey> Starts[] = {
            {skCaptionHpos, skCaptionVpos}, {skIconLeft, skIconTop}};
        for (const auto& [X, Y] : Starts) {
            const bool Caption = X == skCaptionHpos;
            const std::string Name = Caption ? "the caption" : "the icon";
            const std::string Code = Caption ? "caption-outside" : "icon-outside";
            if (Value(Y) < 0 || Value(Y) >= Bar)
                AddConsequence({Y, skCaptionHeight}, Line(Y), Code,
                               Name + " starts at row " + Str(Value(Y)) + ", outside " + BarRows);
            if (Value(X) < 0 || Value(X) >= W)
                AddConsequence({X, skStableWidth}, Line(X), Code,
                               Name + " starts at column " + Str(Value(X)) + ", outside a window " +
                                   Str(W) + " wide (" + Setting(skStableWidth) + ")");
        }
    }

    std::string FDir;
    uint32_t FKey;
    std::array<TBitmap, SkinPieceCount> FPieces;
    std::array<bool, SkinPieceCount> FLoaded{};
    std::array<TSettingValue, SkinSettingCount> FSettings{};
    std::vector<TSkinProblem> FProblems;
    // A setting's value-invalid or -range finding, or the key-unknown finding of a slip near
    // it when it is missing (those are in FSlips).
    std::map<TSkinSettingKey, size_t> FBadValue;
    std::set<size_t> FSlips;
    std::vector<std::pair<size_t, std::vector<TSkinSettingKey>>> FCauses; // AddConsequence
};

} // namespace

std::optional<TSkinProblem> SkinFolderProblem(const std::string& Dir) {
    DIR* Folder = ::opendir(NativePath(Dir).c_str());
    if (Folder == nullptr)
        return TSkinProblem{"",
                            0,
                            "folder-unreadable",
                            std::string("cannot read the skin folder: ") + std::strerror(errno) +
                                "; every piece stays empty",
                            {}};
    ::closedir(Folder);
    return std::nullopt;
}

std::vector<TSkinProblem> CheckSkin(const std::string& Dir, TColor Key) {
    return TChecker(Dir, Key).Run();
}

std::string FormatProblems(const std::string& Dir, const std::vector<TSkinProblem>& Problems) {
    const std::string Folder = VisibleText(NativePath(Dir));
    if (Problems.empty()) return Folder + ": clean, no problems found\n";
    std::ostringstream Out;
    for (const TSkinProblem& P : Problems) {
        Out << Folder;
        if (!P.File.empty()) Out << "/" << P.File;
        if (P.Line > 0) Out << ":" << P.Line;
        Out << ": " << P.Message << "\n";
    }
    Out << Folder << ": " << Plural(Problems.size(), "problem", "problems") << "\n";
    return Out.str();
}

std::string ProblemsToJson(const std::string& Dir, const std::vector<TSkinProblem>& Problems) {
    nlohmann::ordered_json List = nlohmann::ordered_json::array();
    for (const TSkinProblem& P : Problems) {
        nlohmann::ordered_json J;
        J["file"] = P.File;
        if (P.Line > 0) J["line"] = P.Line;
        J["code"] = P.Code;
        J["message"] = P.Message;
        J["related"] = P.Related;
        List.push_back(std::move(J));
    }
    nlohmann::ordered_json Doc;
    Doc["directory"] = Dir;
    Doc["clean"] = Problems.empty();
    Doc["problems"] = std::move(List);
    // Messages quote file contents, which need not be valid UTF-8.
    return Doc.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n";
}

bool ParseColor(const std::string& Text, TColor& Color) {
    if (Text.size() == 7 && Text[0] == '#') {
        uint32_t V = 0;
        for (size_t I = 1; I < 7; ++I) {
            const char C = Text[I];
            const int D = C >= '0' && C <= '9'   ? C - '0'
                          : C >= 'a' && C <= 'f' ? C - 'a' + 10
                          : C >= 'A' && C <= 'F' ? C - 'A' + 10
                                                 : -1;
            if (D < 0) return false;
            V = V * 16 + static_cast<uint32_t>(D);
        }
        Color = PixelToColor(V);
        return true;
    }
    if (const auto C = IdentToColor(Text)) {
        Color = *C;
        return true;
    }
    return false;
}

std::string ColorText(TColor Color) {
    char Buf[8];
    std::snprintf(Buf, sizeof Buf, "#%06X", static_cast<unsigned>(ColorToPixel(Color) & 0xFFFFFF));
    return Buf;
}
