// The file skin: the paths of its files, the loading of its twelve pieces (each on its own, under
// the caps, through the memo of the files read), and the component's load of its current source
// with the failures it tells.
#include "Korvel.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

#include "core/Exception.h"
#include "core/SysUtils.h"
#include "ui/Scale.h"

const std::array<const char*, SkinPieceCount> SkinPieceNames = {
    "LeftTop",    "CenterTop", "RightTop",   "CenterLeft", "CenterRight", "LeftDown",
    "CenterDown", "RightDown", "Background", "Minimize",   "Maximize",    "Close"};

// The skin's files are named "\LeftTop.bmp" ... "\skin.ini" (above scale 1 also
// "\LeftTop@2x.bmp" ...) and joined to the directory by plain concatenation; the joined path is
// handed out with its backslashes made '/'.
std::string SkinPiecePath(const std::string& Dir, int Index, int Scale) {
    const std::string Name = SkinPieceNames[static_cast<size_t>(Index)];
    return NativePath(Dir + "\\" + Name + (Scale > 1 ? "@" + std::to_string(Scale) + "x" : "") +
                      ".bmp");
}

namespace {
std::string SizeText(int W, int H) { return std::to_string(W) + "x" + std::to_string(H); }

// What makes a file the same file holding the same bytes: its device and inode, its size, and
// the times of its last change and modification to the nanosecond (a write in place changes
// both times, a file put in its place by a rename the inode). None for a file stat cannot see.
struct TFileIdentity {
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    timespec Modified{}, Changed{};
    bool operator==(const TFileIdentity& O) const {
        auto Same = [](const timespec& A, const timespec& B) {
            return A.tv_sec == B.tv_sec && A.tv_nsec == B.tv_nsec;
        };
        return Device == O.Device && Inode == O.Inode && Size == O.Size &&
               Same(Modified, O.Modified) && Same(Changed, O.Changed);
    }
};

std::optional<TFileIdentity> IdentityOf(const std::string& Path) {
    struct stat St {};
    if (::stat(NativePath(Path).c_str(), &St) != 0) return std::nullopt;
    return TFileIdentity{St.st_dev, St.st_ino, St.st_size, St.st_mtim, St.st_ctim};
}

// The identity as text, to compare; empty for none.
std::string IdentityText(const std::string& Path) {
    const auto I = IdentityOf(Path);
    if (!I) return {};
    auto Time = [](const timespec& T) {
        return std::to_string(T.tv_sec) + "." + std::to_string(T.tv_nsec);
    };
    return std::to_string(I->Device) + ":" + std::to_string(I->Inode) + ":" +
           std::to_string(I->Size) + ":" + Time(I->Modified) + ":" + Time(I->Changed);
}

// The piece file Path into Target, holding at most MaxPixels pixels; through Memo's slot Slot
// when there is a memo. Check, when given, judges the image before Target takes it and raises
// when it is not to be used. Target is empty after a failure.
void LoadPieceFile(TBitmap& Target, const std::string& Path, int64_t MaxPixels,
                   TSkinPieceMemo* Memo, int Slot,
                   const std::function<void(const TBitmap&)>& Check = {}) {
    try {
        if (Memo == nullptr) {
            Target.LoadFromFile(Path, MaxPixels);
            if (Check) Check(Target);
            return;
        }
        const TBitmap& Image = Memo->Read(Slot, Path, MaxPixels);
        if (Check) Check(Image);
        Target.Assign(const_cast<TBitmap*>(&Image));
    } catch (...) {
        Target.Assign(nullptr);
        throw;
    }
}

// Name@Sx.bmp of piece Index into Native when it is exactly Scale times Piece, the loaded 1x
// piece; Native stays empty otherwise. It is read only up to the one size it may have.
void LoadNativePiece(TBitmap& Native, const TBitmap& Piece, const std::string& Dir, int Index,
                     int Scale, const TSkinPieceFailed& Failed, TSkinPieceMemo* Memo) {
    Native.Assign(nullptr);
    const std::string Path = SkinPiecePath(Dir, Index, Scale);
    if (!FileExists(Path)) return;
    const std::string Name = std::string(SkinPieceNames[static_cast<size_t>(Index)]);
    const std::string Label = Name + "@" + std::to_string(Scale) + "x.bmp";
    try {
        if (Piece.Empty())
            throw EInvalidGraphic(
                Label + " is not used: " + Name +
                ".bmp, the piece it is the larger copy of, is missing or refused");
        const int W = Piece.Width() * Scale, H = Piece.Height() * Scale;
        LoadPieceFile(
            Native, Path, int64_t{W} * H, Memo, SkinPieceCount + Index, [&](const TBitmap& Image) {
                if (Image.Width() == W && Image.Height() == H) return;
                throw EInvalidGraphic(Label + " is " + SizeText(Image.Width(), Image.Height()) +
                                      ", not " + std::to_string(Scale) + " times " + Name +
                                      ".bmp's " + SizeText(Piece.Width(), Piece.Height()) +
                                      "; not used");
            });
    } catch (...) {
        if (Failed) Failed(Index, Scale, std::current_exception());
    }
}

void LoadPieces(const std::array<TBitmap*, SkinPieceCount>& Pieces,
                const std::array<TBitmap*, SkinPieceCount>* Native, const std::string& Dir,
                int Scale, const TSkinPieceFailed& Failed, TSkinPieceMemo* Memo) {
    // The caps count the pieces as drawn: Scale^2 device pixels for each pixel of a 1x piece.
    const int64_t Area = int64_t{Scale} * Scale;
    int64_t Left = SkinMaxPixels;
    for (int I = 0; I < SkinPieceCount; ++I) {
        TBitmap& Piece = *Pieces[static_cast<size_t>(I)];
        try {
            LoadPieceFile(Piece, SkinPiecePath(Dir, I), std::min(SkinPieceMaxPixels, Left) / Area,
                          Memo, I);
            Left -= Area * Piece.Width() * Piece.Height();
        } catch (...) {
            // The bitmap is empty again, whatever its load raised.
            if (Failed) Failed(I, 1, std::current_exception());
        }
        if (Native != nullptr)
            LoadNativePiece(*(*Native)[static_cast<size_t>(I)], Piece, Dir, I, Scale, Failed, Memo);
    }
}
} // namespace

struct TSkinPieceMemo::TEntry {
    bool Kept = false; // Image or Refusal is what the file below gave
    TFileIdentity Identity;
    int64_t MaxPixels = 0;
    TBitmap Image;
    std::exception_ptr Refusal;
};

TSkinPieceMemo::TSkinPieceMemo(std::function<timespec()> Clock)
    : FEntries(2 * SkinPieceCount), FClock(std::move(Clock)) {
    if (!FClock)
        FClock = [] {
            timespec Now{};
            ::clock_gettime(CLOCK_REALTIME, &Now);
            return Now;
        };
}
TSkinPieceMemo::~TSkinPieceMemo() = default;

bool TSkinPieceMemo::Settled(const timespec& Changed, const timespec& Now) {
    const int64_t Age = (int64_t{Now.tv_sec} - Changed.tv_sec) * 1'000'000'000 +
                        (int64_t{Now.tv_nsec} - Changed.tv_nsec);
    const int64_t Tick = Changed.tv_nsec == 0 ? 2'000'000'000 : 20'000'000;
    return Age >= Tick;
}

const TBitmap& TSkinPieceMemo::Read(int Slot, const std::string& Path, int64_t MaxPixels) {
    TEntry& E = FEntries.at(static_cast<size_t>(Slot));
    // Taken before the file is read: a file that changes while it is read is read again.
    const std::optional<TFileIdentity> Identity = IdentityOf(Path);
    // The file's identity, not its path: the same file by another path (a relative folder
    // made absolute, a link) holds the same bytes.
    const bool Same = Identity && E.Kept && E.Identity == *Identity && E.MaxPixels == MaxPixels;
    if (!Same) {
        E.Kept = false;
        E.Image.Assign(nullptr);
        E.Refusal = nullptr;
        if (Identity) ++FFilesRead;
        try {
            E.Image.LoadFromFile(Path, MaxPixels);
            E.Image.Pixels(); // decoded here, once
        } catch (const EInvalidGraphic&) {
            // The content is refused: so it stays until the file changes.
            E.Image.Assign(nullptr);
            E.Refusal = std::current_exception();
        } catch (...) {
            E.Image.Assign(nullptr);
            throw;
        }
        if (Identity && Settled(Identity->Changed, FClock())) {
            E.Kept = true;
            E.Identity = *Identity;
            E.MaxPixels = MaxPixels;
        }
    }
    if (E.Refusal) std::rethrow_exception(E.Refusal);
    return E.Image;
}

void LoadSkinPieces(const std::array<TBitmap*, SkinPieceCount>& Pieces, const std::string& Dir,
                    const TSkinPieceFailed& Failed, TSkinPieceMemo* Memo) {
    LoadPieces(Pieces, nullptr, Dir, 1, Failed, Memo);
}

void LoadSkinPieces(const std::array<TBitmap*, SkinPieceCount>& Pieces,
                    const std::array<TBitmap*, SkinPieceCount>& Native, const std::string& Dir,
                    int Scale, const TSkinPieceFailed& Failed, TSkinPieceMemo* Memo) {
    LoadPieces(Pieces, Scale > 1 ? &Native : nullptr, Dir, std::max(Scale, 1), Failed, Memo);
}

// ---------------------------------------------------------------------------------------------
// The component's load of its source

void TKorvel::ClearBitmap() {
    TBitmap Empty;
    for (auto& B : FSkinBitmaps) B->Assign(&Empty);
}

void TKorvel::SetImageForSkin(TTypeSkin Skin) {
    ClearBitmap();
    if (Skin != tsFile) return;
    std::array<TBitmap*, SkinPieceCount> Pieces{};
    for (int I = 0; I < SkinPieceCount; ++I) Pieces[static_cast<size_t>(I)] = SkinBitmaps(I);
    std::vector<TSkinFailure> Failures;
    // What failed is gathered only when someone is told.
    TSkinPieceFailed Failed;
    if (OnSkinLoadError && !FDirImage.empty())
        Failed = [&](int Index, int Scale, const std::exception_ptr& Error) {
            std::string Reason = "cannot be loaded";
            try {
                std::rethrow_exception(Error);
            } catch (const std::exception& E) {
                Reason = E.what();
            } catch (...) {
            }
            const std::string File = SkinPiecePath(FDirImage, Index, Scale);
            Failures.push_back({File, IdentityText(File), std::move(Reason)});
        };
    const int S = DisplayScale();
    if (S == 1) {
        LoadSkinPieces(Pieces, FDirImage, Failed, &FPieceMemo);
    } else {
        // The Name@Sx.bmp pieces go straight to the drawn set; the others are enlarged when
        // drawn.
        std::array<TBitmap*, SkinPieceCount> Native{};
        for (size_t I = 0; I < Native.size(); ++I) Native[I] = FFileScaled.Pieces[I].get();
        LoadSkinPieces(Pieces, Native, FDirImage, S, Failed, &FPieceMemo);
        FFileScaled.Scale = S;
        for (size_t I = 0; I < Native.size(); ++I) FFileScaled.Made[I] = !Native[I]->Empty();
    }
    if (!Failed) return;
    // A folder that cannot be read is one failure, not one for each of its files.
    const std::string Folder = NativePath(FDirImage);
    struct stat St {};
    const int Error =
        ::stat(Folder.c_str(), &St) == 0 ? (S_ISDIR(St.st_mode) ? 0 : ENOTDIR) : errno;
    if (Error != 0)
        Failures = {{Folder, IdentityText(Folder),
                     std::string("cannot read the skin folder: ") + std::strerror(Error)}};
    TellSkinFailures(std::move(Failures));
}

void TKorvel::TellSkinFailures(std::vector<TSkinFailure> Failures) {
    const std::vector<TSkinFailure> Told = std::exchange(FToldFailures, Failures);
    // A handler that makes the skin load again (another folder, say) ends this load's telling:
    // the later load has told what fails now.
    const uint64_t Round = ++FFailureRounds;
    for (const TSkinFailure& F : Failures) {
        if (std::find(Told.begin(), Told.end(), F) != Told.end()) continue;
        if (OnSkinLoadError) OnSkinLoadError(this, F.FileName, F.Reason);
        if (FFailureRounds != Round) return;
    }
}
