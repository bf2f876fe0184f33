#include "Korvel.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <iterator>
#include <utility>
#include <vector>

#include "core/Exception.h"
#include "core/IniFile.h"
#include "core/PropInfo.h"
#include "core/Registration.h"
#include "core/SysUtils.h"
#include "ui/Application.h"
#include "ui/Form.h"
#include "ui/Scale.h"

const std::array<const char*, SkinPieceCount> SkinPieceNames = {
    "LeftTop",    "CenterTop", "RightTop",   "CenterLeft", "CenterRight", "LeftDown",
    "CenterDown", "RightDown", "Background", "Minimize",   "Maximize",    "Close"};

const char* const SkinSettingsSection = "SKIN";
const std::array<TSkinSetting, SkinSettingCount> SkinSettings = {{
    {"CAPTION_HEIGHT", 0},
    {"CAPTION_HPOS", 0},
    {"CAPTION_VPOS", 0},
    {"STABLEHEIGHT", 600},
    {"STABLEWIDTH", 800},
    {"ICONLEFT", 600},
    {"ICONTOP", 600},
    {"LOCKSIZE", 0},
    {"IMGCLOSEPOS_RIGHT", 0},
    {"IMGCLOSEPOS_TOP", 0},
    {"IMGMAXIMIZEPOS_RIGHT", 0},
    {"IMGMAXIMIZEPOS_TOP", 0},
    {"IMGMINIMIZEPOS_RIGHT", 0},
    {"IMGMINIMIZEPOS_TOP", 0},
}};

// The skin's files are named "\LeftTop.bmp" ... "\skin.ini" (above scale 1 also
// "\LeftTop@2x.bmp" ...) and joined to the directory by plain concatenation; the joined path is
// handed out with its backslashes made '/'.
std::string SkinPiecePath(const std::string& Dir, int Index, int Scale) {
    const std::string Name = SkinPieceNames[static_cast<size_t>(Index)];
    return NativePath(Dir + "\\" + Name + (Scale > 1 ? "@" + std::to_string(Scale) + "x" : "") +
                      ".bmp");
}

std::string SkinSettingsPath(const std::string& Dir) { return NativePath(Dir + "\\skin.ini"); }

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

namespace {
// One flag for every instance: a press in any component's grip starts a resize that any
// component's release ends.
bool GResizing = false;

// A point is on a button when it lies inside its hit rectangle or on any of its four edges.
bool InHitRect(const TRect& R, int X, int Y) {
    return R.Left <= X && X <= R.Right && R.Top <= Y && Y <= R.Bottom;
}

const std::vector<std::string> TypeSkinNames = {"tsFile", "tsPicture", "tsNone"};
const std::vector<std::string> BackgroundStyleNames = {"bsFill", "bsGradient", "bsDraw"};

enum TOwnPosition {
    opImgMinimize,
    opImgClose,
    opImgMaximize,
    opPicMinimize,
    opPicClose,
    opPicMaximize
};
} // namespace

// ---------------------------------------------------------------------------------------------
// TButtonPosition

const TClassInfo& TButtonPosition::StaticClassInfo() {
    using C = TButtonPosition;
    using P = TPublished<C>;
    static const TClassInfo Info{
        "TButtonPosition",
        &TPersistent::StaticClassInfo(),
        {P::Integer("Right", &C::Right, &C::SetRight), P::Integer("Top", &C::Top, &C::SetTop)}};
    return Info;
}

TButtonPosition::TButtonPosition(TKorvel* AComponent) : FComponent(AComponent) {
    if (FComponent != nullptr) FComponent->LinkPosition(this);
}

TButtonPosition::~TButtonPosition() {
    while (!FComponents.empty()) FComponents.back()->PositionDestroyed(this);
}

void TButtonPosition::SetRight(int32_t Value) {
    FRight = Value;
    for (TKorvel* C : FComponents) C->Invalidate();
}

void TButtonPosition::SetTop(int32_t Value) {
    FTop = Value;
    for (TKorvel* C : FComponents) C->Invalidate();
}

// ---------------------------------------------------------------------------------------------
// TPictures

const TClassInfo& TPictures::StaticClassInfo() {
    static const TClassInfo Info = [] {
        TClassInfo I{"TPictures", &TPersistent::StaticClassInfo()};
        for (int Index = 0; Index < SkinPieceCount; ++Index)
            I.Props.push_back(
                TPublished<TPictures>::Class(SkinPieceNames[static_cast<size_t>(Index)],
                                             [Index](TPictures* P) { return P->Picture(Index); }));
        return I;
    }();
    return Info;
}

TPictures::TPictures(TKorvel* AComponent) : FComponent(AComponent) {
    for (size_t I = 0; I < FPictures.size(); ++I) {
        FPictures[I] = std::make_unique<TPicture>();
        // Whatever changes a picture (a write, the form's reader filling it in) makes its
        // enlargement again when it is next drawn.
        FPictures[I]->OnChange = [this, I] {
            if (FComponent != nullptr) FComponent->FPictureScaled.Made[I] = false;
        };
    }
}

TPictures::~TPictures() = default;

void TPictures::Assign(TPersistent* Source) {
    if (auto* Other = dynamic_cast<TPictures*>(Source)) {
        for (int Index = 0; Index < SkinPieceCount; ++Index)
            SetPicture(Index, Other->Picture(Index));
        return;
    }
    TPersistent::Assign(Source);
}

void TPictures::SetPicture(int Index, TPicture* Value) {
    FPictures[static_cast<size_t>(Index)]->Assign(Value);
    if (FComponent != nullptr) FComponent->Invalidate();
}

// ---------------------------------------------------------------------------------------------
// TKorvel: class information and construction

const TClassInfo& TKorvel::StaticClassInfo() {
    static const TClassInfo Info = [] {
        using K = TKorvel;
        using P = TPublished<K>;
        TClassInfo I{"TKorvel", &TPaintBox::StaticClassInfo()};
        I.Props = {
            // First, so that a stored handler is bound before the stored folder is read.
            P::Event("OnSkinLoadError", &K::OnSkinLoadError),
            P::String("DirImage", &K::DirImage, &K::SetBitmapDir),
            P::Integer("Caption_Height", &K::Caption_Height, &K::SetAC),
            P::Color("TransparentColorValue", &K::TransparentColorValue, &K::SetATranspColor),
            P::Bool("TransparentColor", &K::TransparentColor, &K::SetATC),
            P::String("Caption", &K::Caption, &K::SetACaption),
            P::Integer("Caption_Hpos", &K::Caption_Hpos, &K::SetATp),
            P::Integer("Caption_Vpos", &K::Caption_Vpos, &K::SetATv),
            P::Enum("TypeSkin", &K::TypeSkin, &K::SetATypeSkin, &TypeSkinNames, tsFile),
            P::Enum("BackgroundStyle", &K::BackgroundStyle, &K::SetABackStyle,
                    &BackgroundStyleNames, bsFill),
            P::Color("Gradient", &K::Gradient, &K::SetAGradient),
            P::Class("ImgMinimizePos", &K::ImgMinimizePos),
            P::Class("ImgClosePos", &K::ImgClosePos),
            P::Class("ImgMaximizePos", &K::ImgMaximizePos),
            P::Class("PicMinimizePos", &K::PicMinimizePos),
            P::Class("PicClosePos", &K::PicClosePos),
            P::Class("PicMaximizePos", &K::PicMaximizePos),
            P::Class("PictImage", &K::PictImage),
            P::Bool("LockSizes", &K::LockSizes, &K::SetALockSize),
            P::Integer("StableWidth", &K::StableWidth, &K::SetAStableWidth),
            P::Integer("StableHeight", &K::StableHeight, &K::SetAStableHeight),
            P::Class("Icon", &K::Icon),
            P::Integer("IconLeft", &K::IconLeft, &K::SetAIconLeft),
            P::Integer("IconTop", &K::IconTop, &K::SetAIconTop),
            P::Bool("CaptionDblClickMaximize", &K::CaptionDblClickMaximize,
                    &K::SetACaptionDblClickMaximize),
            P::Bool("CloseClosesForm", &K::CloseClosesForm, &K::SetACloseClosesForm),
            P::Bool("MinimizeForm", &K::MinimizeForm, &K::SetAMinimizeForm),
            P::Integer("ResizeBorder", &K::ResizeBorder, &K::SetAResizeBorder),
            P::Bool("SkinMinSize", &K::SkinMinSize, &K::SetASkinMinSize),
        };
        I.Create = [](TComponent* Owner) -> TComponent* { return new TKorvel(Owner); };
        return I;
    }();
    return Info;
}

static TClassRegistrar KorvelRegistrar(TKorvel::StaticClassInfo());

TKorvel::TKorvel(TComponent* AOwner) : TPaintBox(AOwner) {
    if (auto* Win = dynamic_cast<TWinControl*>(AOwner)) SetParent(Win);
    if (TCustomForm* Form = OwnerForm()) {
        Form->Constraints()->SetMaxHeight(Screen->WorkAreaHeight());
        Form->SetBorderStyle(::bsNone);
        Form->SetDoubleBuffered(true);
    }
    SetAlign(alClient);
    if (TCustomForm* Form = OwnerForm()) FCaption = Form->GetText();
    FTransparentColor = true;
    FCaption_Height = CaptionButtonHeight();
    FCaption_Hpos = 20;
    FCaption_Vpos = -2;
    for (size_t I = 0; I < FSkinBitmaps.size(); ++I) {
        FSkinBitmaps[I] = std::make_unique<TBitmap>();
        FSkinBitmaps[I]->OnChange = [this, I] { FFileScaled.Made[I] = false; };
    }
    FPictImage = std::make_unique<TPictures>(this);
    FIcon = std::make_unique<TIcon>();
    // The window shows the title bar's icon where neither the form nor the program has one.
    FIcon->OnChange = [this] {
        FScaledIconMade = false;
        if (TCustomForm* Form = OwnerForm()) Form->WindowIconChanged();
    };
    if (TCustomForm* Form = OwnerForm()) Form->SetChromeIcon(FIcon.get());
    const int32_t Defaults[6][2] = {{53, 8}, {23, 8}, {38, 8}, {53, 8}, {23, 8}, {38, 8}};
    for (size_t I = 0; I < FOwnPositions.size(); ++I) {
        FOwnPositions[I] = std::make_unique<TButtonPosition>(this);
        FOwnPositions[I]->SetRight(Defaults[I][0]);
        FOwnPositions[I]->SetTop(Defaults[I][1]);
    }
    FImgMinimizePos = FOwnPositions[opImgMinimize].get();
    FImgClosePos = FOwnPositions[opImgClose].get();
    FImgMaximizePos = FOwnPositions[opImgMaximize].get();
    FPicMinimizePos = FOwnPositions[opPicMinimize].get();
    FPicClosePos = FOwnPositions[opPicClose].get();
    FPicMaximizePos = FOwnPositions[opPicMaximize].get();
    FAutoAnchor = false;
}

TKorvel::~TKorvel() {
    while (!FLinkedPositions.empty()) UnlinkPosition(FLinkedPositions.back());
    if (TCustomForm* Form = OwnerForm(); Form != nullptr && Form->ChromeIcon() == FIcon.get())
        Form->SetChromeIcon(nullptr);
    if (TCustomForm* Form = OwnerForm(); Form != nullptr && FSkinMinSize)
        Form->SetChromeMinSize(0, 0);
}

TKorvel::TScaledPieces::TScaledPieces() {
    for (auto& P : Pieces) P = std::make_unique<TBitmap>();
}

TCustomForm* TKorvel::OwnerForm() const { return dynamic_cast<TCustomForm*>(Owner()); }

int TKorvel::DeviceLength(int32_t Value) {
    const int S = DisplayScale();
    return S == 1 ? Value : ClampCoord(int64_t{Value} * S);
}

bool TKorvel::InGrip(int X, int Y) const {
    const int Zone = 9 * DisplayScale();
    return X > Width() - 1 - Zone && Y > Height() - 1 - Zone;
}

bool TKorvel::Resizing() { return GResizing; }

// ---------------------------------------------------------------------------------------------
// Property writes. None of them compares with the old value: a write repeats its whole effect.

void TKorvel::SetBitmapDir(const std::string& Value) {
    FDirImage = Value;
    SkinRepaint();
}

void TKorvel::SetAC(int Value) {
    FCaption_Height = Value;
    SkinRepaint();
}

void TKorvel::SetATranspColor(TColor Value) {
    FTransparentColorValue = Value;
    SkinRepaint();
}

void TKorvel::SetATC(bool Value) {
    FTransparentColor = Value;
    SkinRepaint();
}

void TKorvel::SetACaption(const std::string& Value) {
    FCaption = Value;
    SkinRepaint();
}

void TKorvel::SetATp(int Value) {
    FCaption_Hpos = Value;
    SkinRepaint();
}

void TKorvel::SetATv(int Value) {
    FCaption_Vpos = Value;
    SkinRepaint();
}

void TKorvel::SetATypeSkin(TTypeSkin Value) {
    FTypeSkin = Value;
    SetImageForSkin(Value);
    Invalidate();
}

void TKorvel::SetABackStyle(TBackgroundStyle Value) {
    FBackgroundStyle = Value;
    SkinRepaint();
}

void TKorvel::SetAGradient(TColor Value) {
    FGradient = Value;
    SkinRepaint();
}

void TKorvel::InstallPosition(TButtonPosition*& Field, int OwnIndex, TButtonPosition* Value) {
    TButtonPosition* Old = Field;
    Field = Value != nullptr ? Value : FOwnPositions[static_cast<size_t>(OwnIndex)].get();
    LinkPosition(Field);
    const auto Fields = PositionFields();
    const bool StillHeld =
        std::any_of(Fields.begin(), Fields.end(), [Old](TButtonPosition** F) { return *F == Old; });
    if (!StillHeld && Old->FComponent != this) UnlinkPosition(Old);
    SkinRepaint();
}

std::array<TButtonPosition**, 6> TKorvel::PositionFields() {
    return {&FImgMinimizePos, &FImgClosePos, &FImgMaximizePos,
            &FPicMinimizePos, &FPicClosePos, &FPicMaximizePos};
}

void TKorvel::LinkPosition(TButtonPosition* Position) {
    if (std::find(FLinkedPositions.begin(), FLinkedPositions.end(), Position) !=
        FLinkedPositions.end())
        return;
    FLinkedPositions.push_back(Position);
    Position->FComponents.push_back(this);
}

void TKorvel::UnlinkPosition(TButtonPosition* Position) {
    std::erase(FLinkedPositions, Position);
    std::erase(Position->FComponents, this);
    if (Position->FComponent == this) Position->FComponent = nullptr;
}

void TKorvel::PositionDestroyed(TButtonPosition* Position) {
    UnlinkPosition(Position);
    const auto Fields = PositionFields();
    for (size_t I = 0; I < Fields.size(); ++I)
        if (*Fields[I] == Position) {
            *Fields[I] = FOwnPositions[I].get();
            Invalidate();
        }
}

void TKorvel::SetAMini(TButtonPosition* Value) {
    InstallPosition(FImgMinimizePos, opImgMinimize, Value);
}
void TKorvel::SetAClose(TButtonPosition* Value) {
    InstallPosition(FImgClosePos, opImgClose, Value);
}
void TKorvel::SetAMaxi(TButtonPosition* Value) {
    InstallPosition(FImgMaximizePos, opImgMaximize, Value);
}
void TKorvel::SetAPMini(TButtonPosition* Value) {
    InstallPosition(FPicMinimizePos, opPicMinimize, Value);
}
void TKorvel::SetAPClose(TButtonPosition* Value) {
    InstallPosition(FPicClosePos, opPicClose, Value);
}
void TKorvel::SetAPMaxi(TButtonPosition* Value) {
    InstallPosition(FPicMaximizePos, opPicMaximize, Value);
}

void TKorvel::SetPictures(TPictures* Value) { FPictImage->Assign(Value); }

void TKorvel::SetALockSize(bool Value) { FLockSizes = Value; }
void TKorvel::SetAStableWidth(int Value) { FStableWidth = Value; }
void TKorvel::SetAStableHeight(int Value) { FStableHeight = Value; }

void TKorvel::SetAIcon(TIcon* Value) {
    FIcon->Assign(Value);
    DrawIcon(FIconLeft, FIconTop);
}

void TKorvel::SetAIconLeft(int Value) {
    FIconLeft = Value;
    DrawIcon(FIconLeft, FIconTop);
}

void TKorvel::SetAIconTop(int Value) {
    FIconTop = Value;
    DrawIcon(FIconLeft, FIconTop);
}

void TKorvel::SetACaptionDblClickMaximize(bool Value) { FCaptionDblClickMaximize = Value; }

void TKorvel::SetACloseClosesForm(bool Value) { FCloseClosesForm = Value; }

void TKorvel::SetAMinimizeForm(bool Value) { FMinimizeForm = Value; }
void TKorvel::SetAResizeBorder(int Value) { FResizeBorder = Value; }

void TKorvel::SetASkinMinSize(bool Value) {
    FSkinMinSize = Value;
    if (TCustomForm* Form = OwnerForm(); Form != nullptr && !Value) Form->SetChromeMinSize(0, 0);
    KeepOwnerMinSize(FTypeSkin == tsPicture ? PictureSource() : FileSource());
}

// ---------------------------------------------------------------------------------------------
// Skin sources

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

TBitmap* TKorvel::DrawnPiece(bool Picture, int Index) {
    TBitmap* Source = Picture ? FPictImage->Picture(Index)->Bitmap() : SkinBitmaps(Index);
    const int S = DisplayScale();
    if (S == 1) return Source;
    TScaledPieces& Set = Picture ? FPictureScaled : FFileScaled;
    if (Set.Scale != S) {
        Set.Made.fill(false);
        Set.Scale = S;
        // The file skin's Name@Sx.bmp pieces are read for the scale they are drawn at.
        if (!Picture && FTypeSkin == tsFile) SetImageForSkin(tsFile);
    }
    const auto I = static_cast<size_t>(Index);
    TBitmap& Drawn = *Set.Pieces[I];
    if (Set.Made[I]) return &Drawn;
    // The caps bound the pieces as drawn, as for the files read (where they were checked on
    // reading): a picture whose enlargement would pass them is not drawn at this scale.
    int64_t Left = SkinMaxPixels;
    for (size_t J = 0; J < Set.Pieces.size(); ++J)
        if (J != I && Set.Made[J])
            Left -= int64_t{Set.Pieces[J]->Width()} * Set.Pieces[J]->Height();
    const int64_t Area = int64_t{S} * S;
    const bool Fits =
        int64_t{Source->Width()} * Source->Height() <= std::min(SkinPieceMaxPixels, Left) / Area;
    if (Fits)
        Drawn.AssignEnlarged(*Source, S);
    else
        Drawn.Assign(nullptr);
    Set.Made[I] = true;
    return &Drawn;
}

TIcon* TKorvel::DrawnIcon() {
    const int S = DisplayScale();
    if (S == 1) return FIcon.get();
    if (!FScaledIconMade || FScaledIconScale != S) {
        // The icon file's own image S times the one drawn at scale 1, where it holds one (the
        // 64x64 beside the 32x32 at scale 2); else that one enlarged.
        const int64_t Area = int64_t{S} * S;
        const int W = FIcon->Width(), H = FIcon->Height();
        if (!FScaledIcon->AssignImageOfSize(*FIcon, W * S, H * S)) {
            if (int64_t{W} * H <= SkinPieceMaxPixels / Area)
                FScaledIcon->AssignEnlarged(*FIcon, S);
            else
                FScaledIcon->Assign(nullptr);
        }
        FScaledIconMade = true;
        FScaledIconScale = S;
    }
    return FScaledIcon.get();
}

void TKorvel::LoadPositionFromIni() {
    const std::string Path = SkinSettingsPath(FDirImage);
    if (!FileExists(Path)) return;
    TIniFile Ini(Path);
    // Each value is applied before the next one is read.
    auto Read = [&Ini](TSkinSettingKey Key) {
        const TSkinSetting& S = SkinSettings[Key];
        return Ini.ReadInteger(SkinSettingsSection, S.Key, S.Default);
    };
    SetAC(Read(skCaptionHeight));
    SetATp(Read(skCaptionHpos));
    SetATv(Read(skCaptionVpos));
    SetAStableHeight(Read(skStableHeight));
    SetAStableWidth(Read(skStableWidth));
    SetAIconLeft(Read(skIconLeft));
    SetAIconTop(Read(skIconTop));
    SetALockSize(Ini.ReadBool(SkinSettingsSection, SkinSettings[skLockSize].Key,
                              SkinSettings[skLockSize].Default != 0));
    FImgClosePos->SetRight(Read(skImgClosePosRight));
    FImgClosePos->SetTop(Read(skImgClosePosTop));
    FImgMaximizePos->SetRight(Read(skImgMaximizePosRight));
    FImgMaximizePos->SetTop(Read(skImgMaximizePosTop));
    FImgMinimizePos->SetRight(Read(skImgMinimizePosRight));
    FImgMinimizePos->SetTop(Read(skImgMinimizePosTop));
}

// ---------------------------------------------------------------------------------------------
// Painting

void TKorvel::SkinRepaint() {
    SetImageForSkin(FTypeSkin);
    Paint();
    Invalidate();
    SendToBack();
}

void TKorvel::Paint() {
    // The hold on the owner form, asserted again on every pass.
    if (TCustomForm* Form = OwnerForm()) {
        const int WorkHeight = Screen->WorkAreaHeight();
        if (Form->Constraints()->MaxHeight() != WorkHeight)
            Form->Constraints()->SetMaxHeight(WorkHeight);
        if (Form->BorderStyle() != ::bsNone) Form->SetBorderStyle(::bsNone);
    }
    if (Align() != alClient) SetAlign(alClient);
    TPaintBox::Paint();
    DrawImage();
    DrawTextA(FCaption);
}

void TKorvel::DrawImage() {
    if (FTypeSkin == tsPicture) {
        DrawPicture();
        return;
    }
    DrawSkin(FileSource(), false);
}

void TKorvel::DrawPicture() { DrawSkin(PictureSource(), true); }

TKorvel::TSkinSource TKorvel::FileSource() {
    TSkinSource S{};
    for (int I = 0; I < SkinPieceCount; ++I)
        S.Pieces[static_cast<size_t>(I)] = DrawnPiece(false, I);
    S.MinimizePos = FImgMinimizePos;
    S.ClosePos = FImgClosePos;
    S.MaximizePos = FImgMaximizePos;
    return S;
}

TKorvel::TSkinSource TKorvel::PictureSource() {
    TSkinSource S{};
    // Taking a picture as a bitmap is lasting: a picture without a bitmap gets an empty one.
    for (int I = 0; I < SkinPieceCount; ++I) S.Pieces[static_cast<size_t>(I)] = DrawnPiece(true, I);
    S.MinimizePos = FPicMinimizePos;
    S.ClosePos = FPicClosePos;
    S.MaximizePos = FPicMaximizePos;
    return S;
}

void TKorvel::DrawSkin(const TSkinSource& Source, bool Picture) {
    TCanvas* C = Canvas();
    const int W = Width(), H = Height();
    auto Piece = [&](TSkinPiece P) { return Source.Pieces[static_cast<size_t>(P)]; };

    C->Brush()->SetStyle(bsClear);
    for (TBitmap* B : Source.Pieces) {
        B->SetTransparent(FTransparentColor);
        B->SetTransparentColor(FTransparentColorValue);
    }

    TBitmap* Background = Piece(spBackground);
    switch (FBackgroundStyle) {
    case bsFill:
        C->Brush()->SetBitmap(Background);
        C->FillRect(Rect(0, 0, W, H));
        C->Brush()->SetBitmap(nullptr);
        break;
    case bsGradient:
        DrawGradient(C);
        break;
    case bsDraw:
        C->Draw(0, 0, Background);
        break;
    }

    TBitmap* LT = Piece(spLeftTop);
    TBitmap* CT = Piece(spCenterTop);
    TBitmap* RT = Piece(spRightTop);
    TBitmap* CL = Piece(spCenterLeft);
    TBitmap* CR = Piece(spCenterRight);
    TBitmap* LD = Piece(spLeftDown);
    TBitmap* CD = Piece(spCenterDown);
    TBitmap* RD = Piece(spRightDown);
    auto Stretch = [C](TBitmap* B, const TRect& R) {
        B->SetPixelFormat(pf24bit);
        C->StretchDraw(R, B);
    };
    C->Draw(0, 0, LT);
    C->Draw(W - RT->Width(), 0, RT);
    Stretch(CT, Rect(LT->Width(), 0, W - RT->Width(), CT->Height()));
    C->Draw(0, H - LD->Height(), LD);
    C->Draw(W - RD->Width(), H - RD->Height(), RD);
    Stretch(CD, Rect(LD->Width(), H - CD->Height(), W - RD->Width(), H));
    Stretch(CL, Rect(0, LT->Height(), CL->Width(), H - LD->Height()));
    Stretch(CR, Rect(W - CR->Width(), RT->Height(), W, H - RD->Height()));

    // Buttons: minimize, close, maximize. A hidden maximize button keeps its rectangle.
    const TButtonDrawers& Draw = ButtonDrawers(Picture);
    (this->*Draw.Minimize)(FMinimizeState);
    (this->*Draw.Close)(FCloseState);
    if (!FLockSizes)
        (this->*Draw.Maximize)(FMaximizeState);
    else
        FMaximizeRect = ButtonRect(Piece(spMaximize), ButtonStripFrames(TCaptionButton::Maximize),
                                   Source.MaximizePos, W);
    DrawIcon(FIconLeft, FIconTop);
    KeepOwnerMinSize(Source);
}

void TKorvel::DrawGradient(TCanvas* C) {
    const TColor RGBValue = ColorToRGB(FGradient);
    const int R = GetRValue(RGBValue), G = GetGValue(RGBValue), B = GetBValue(RGBValue);
    const int N = B == 0 ? 127 : B;
    const int W = Width(), H = Height();
    const int BandHeight = (H + N) / (N + 1);
    for (int I = 0; I <= N; ++I) {
        // Giving the brush a colour makes it solid again.
        C->Brush()->SetColor(R + 256 * G + 65536 * (N - I));
        C->FillRect(Rect(0, I * BandHeight, W, (I + 1) * BandHeight));
    }
}

void TKorvel::DrawTextA(const std::string& Text) {
    TCanvas* C = Canvas();
    C->Brush()->SetStyle(bsClear);
    // Points against pixels, as the title bar has always been measured: a font taller than the
    // bar less two is lowered for good. A bar of 0 or 1 pixels asks for a negative size, which
    // the font keeps as a cell height and reads back, so the rule holds from then on.
    const int BarHeight = ClampCoord(int64_t{FCaption_Height} * DisplayScale());
    if (Font()->Size() > BarHeight - 2) {
        C->Font()->SetSize(BarHeight - 2);
        Font()->SetSize(BarHeight - 2);
    } else {
        C->Font()->SetSize(Font()->Size());
    }
    C->TextRect(Rect(0, 0, Width(), BarHeight), DeviceLength(FCaption_Hpos),
                DeviceLength(FCaption_Vpos), Text);
}

void TKorvel::DrawIcon(int X, int Y) {
    Canvas()->Draw(DeviceLength(X), DeviceLength(Y), DrawnIcon());
}

// ---------------------------------------------------------------------------------------------
// Caption buttons

// A strip as drawn at scale S is S times its 1x strip, and so is each of its frames: the frames
// stand where the 1x strip's stand, enlarged, even when its width is no multiple of the frames.
static int StripFrameWidth(const TBitmap* Strip, int Frames) {
    const int S = DisplayScale();
    return S * (Strip->Width() / S / Frames);
}

TRect TKorvel::ButtonRect(TBitmap* Strip, int Frames, const TButtonPosition* Pos, int Width) {
    // A position beyond what a screen can hold puts the button there, out of sight and reach.
    const int64_t S = DisplayScale();
    return Bounds(ClampCoord(int64_t{Width} - S * Pos->Right()), ClampCoord(S * Pos->Top()),
                  StripFrameWidth(Strip, Frames), Strip->Height());
}

void TKorvel::DrawButton(TBitmap* Strip, int Frames, const TButtonPosition* Pos, TRect& HitRect,
                         int State) {
    HitRect = ButtonRect(Strip, Frames, Pos, Width());
    const int FrameWidth = StripFrameWidth(Strip, Frames), StripHeight = Strip->Height();
    TBitmap Frame;
    Frame.SetSize(FrameWidth, StripHeight);
    if (State >= 0 && State < Frames && !Frame.Empty()) {
        Frame.Canvas()->CopyRect(
            Rect(0, 0, FrameWidth, StripHeight), Strip->Canvas(),
            Rect(State * FrameWidth, 0, (State + 1) * FrameWidth, StripHeight));
        Frame.SetTransparent(FTransparentColor);
        Frame.SetTransparentColor(FTransparentColorValue);
        Canvas()->Draw(HitRect.Left, HitRect.Top, &Frame);
    }
}

void TKorvel::DrawMinimize(int State) {
    DrawButton(DrawnPiece(false, spMinimize), ButtonStripFrames(TCaptionButton::Minimize),
               FImgMinimizePos, FMinimizeRect, State);
}
void TKorvel::DrawMaximize(int State) {
    DrawButton(DrawnPiece(false, spMaximize), ButtonStripFrames(TCaptionButton::Maximize),
               FImgMaximizePos, FMaximizeRect, State);
}
void TKorvel::DrawClose(int State) {
    DrawButton(DrawnPiece(false, spClose), ButtonStripFrames(TCaptionButton::Close), FImgClosePos,
               FCloseRect, State);
}
void TKorvel::DrawMinimizePic(int State) {
    DrawButton(DrawnPiece(true, spMinimize), ButtonStripFrames(TCaptionButton::Minimize),
               FPicMinimizePos, FMinimizeRect, State);
}
void TKorvel::DrawMaximizePic(int State) {
    DrawButton(DrawnPiece(true, spMaximize), ButtonStripFrames(TCaptionButton::Maximize),
               FPicMaximizePos, FMaximizeRect, State);
}
void TKorvel::DrawClosePic(int State) {
    DrawButton(DrawnPiece(true, spClose), ButtonStripFrames(TCaptionButton::Close), FPicClosePos,
               FCloseRect, State);
}

// ---------------------------------------------------------------------------------------------
// The least size of the skin

namespace {
// Where a part of the chrome lies along one side of the component: FromEnd, its start Offset
// pixels before the far edge (a right or bottom anchor); else Offset pixels after the near one.
struct TChromeSpan {
    bool FromEnd;
    int64_t Offset, Length;
    int64_t WholeFrom() const { return FromEnd ? Offset : Offset + Length; } // the least side
};

struct TChromePart {
    TChromeSpan X, Y;
};

// Along one side: 0 when two spans lie apart at every length, -1 when they overlap at every
// length, else the least length that puts them apart.
int64_t ApartFrom(const TChromeSpan& A, const TChromeSpan& B) {
    if (A.FromEnd == B.FromEnd) {
        // Both move together: measured from the edge they keep to, apart or not at any length.
        const int64_t AStart = A.FromEnd ? -A.Offset : A.Offset;
        const int64_t BStart = B.FromEnd ? -B.Offset : B.Offset;
        return AStart + A.Length <= BStart || BStart + B.Length <= AStart ? 0 : -1;
    }
    // The far one clears the near one once the side is long enough.
    const TChromeSpan& Near = A.FromEnd ? B : A;
    const TChromeSpan& Far = A.FromEnd ? A : B;
    return std::max<int64_t>(0, Near.Offset + Near.Length + Far.Offset);
}
} // namespace

TPoint TKorvel::SkinMinimum() {
    return SkinMinimum(FTypeSkin == tsPicture ? PictureSource() : FileSource());
}

TPoint TKorvel::SkinMinimum(const TSkinSource& Source) {
    const int64_t S = DisplayScale();
    auto Piece = [&](TSkinPiece P) { return Source.Pieces[static_cast<size_t>(P)]; };
    std::vector<TChromePart> Parts;
    auto Add = [&Parts](TChromePart P) {
        if (P.X.Length > 0 && P.Y.Length > 0) Parts.push_back(P);
    };
    auto Corner = [&](TSkinPiece P, bool Right, bool Bottom) {
        const int64_t W = Piece(P)->Width(), H = Piece(P)->Height();
        Add({{Right, Right ? W : 0, W}, {Bottom, Bottom ? H : 0, H}});
    };
    Corner(spLeftTop, false, false);
    Corner(spRightTop, true, false);
    Corner(spLeftDown, false, true);
    Corner(spRightDown, true, true);
    auto Button = [&](TSkinPiece P, TCaptionButton B, const TButtonPosition* Pos) {
        TBitmap* Strip = Piece(P);
        Add({{true, S * Pos->Right(), StripFrameWidth(Strip, ButtonStripFrames(B))},
             {false, S * Pos->Top(), Strip->Height()}});
    };
    Button(spMinimize, TCaptionButton::Minimize, Source.MinimizePos);
    Button(spClose, TCaptionButton::Close, Source.ClosePos);
    if (!FLockSizes) Button(spMaximize, TCaptionButton::Maximize, Source.MaximizePos);
    const int64_t Grip = 9 * S; // InGrip's square
    Add({{true, Grip, Grip}, {true, Grip, Grip}});

    int64_t W = 0, H = 0;
    for (const TChromePart& P : Parts) {
        W = std::max(W, P.X.WholeFrom());
        H = std::max(H, P.Y.WholeFrom());
    }
    // Two parts lie apart when they do along either side. Where only one side can part them it
    // must; where both can (two parts at opposite corners), the side that grows less does.
    std::vector<std::pair<int64_t, int64_t>> Either;
    for (size_t I = 0; I < Parts.size(); ++I)
        for (size_t J = I + 1; J < Parts.size(); ++J) {
            const int64_t AX = ApartFrom(Parts[I].X, Parts[J].X);
            const int64_t AY = ApartFrom(Parts[I].Y, Parts[J].Y);
            if (AX == 0 || AY == 0 || (AX < 0 && AY < 0)) continue;
            if (AY < 0)
                W = std::max(W, AX);
            else if (AX < 0)
                H = std::max(H, AY);
            else
                Either.emplace_back(AX, AY);
        }
    for (const auto& [AX, AY] : Either) {
        if (W >= AX || H >= AY) continue;
        if (AX - W < AY - H)
            W = AX;
        else
            H = AY;
    }
    return {static_cast<int>(std::clamp<int64_t>(W, 0, MaxCoord)),
            static_cast<int>(std::clamp<int64_t>(H, 0, MaxCoord))};
}

void TKorvel::KeepOwnerMinSize(const TSkinSource& Source) {
    if (!FSkinMinSize) return;
    if (TCustomForm* Form = OwnerForm()) {
        const TPoint Least = SkinMinimum(Source);
        Form->SetChromeMinSize(Least.X, Least.Y);
    }
}

// ---------------------------------------------------------------------------------------------
// Mouse handling and window control
//
// The caption buttons are tested in the order minimize, close, maximize (rectangles inclusive);
// the first that holds the point is the one under the pointer. What each pointer event does to
// them is the table below; the handlers run it and add the rest:
//   press in the caption area      -> window move (left button only)
//   press in the resize grip       -> resizing, whatever else the press did
//   left press within ResizeBorder -> the owner resizes from that side or corner, through the
//   of a side (not on a button,       window system; nothing else happens to the press
//   not in the grip)
//   move  while resizing           -> the owner's bottom-right corner follows the pointer; a
//                                     maximized owner first leaves that state where it stands
//   release anywhere               -> resizing ends
//   move with no button held, or   -> resizing ends (a release that never reached the window),
//   the pointer lost                  and nothing else of a release happens
//   the pointer leaves             -> as a move off all three buttons
// LockSizes hides the maximize button and stops every size change; under tsNone the states
// change but nothing is drawn. With CaptionDblClickMaximize on, the second press of a left double
// click is a DoublePress and the release after it a DoubleRelease; the first press was a plain
// one and may have handed a move over, which that release has ended. CloseClosesForm and
// MinimizeForm narrow the deeds of the close and minimize buttons to the owner form.

namespace {
using TPointerEvent = TKorvel::TPointerEvent;

// On a button, the other two keep their looks: a button stays hot after the pointer moved
// straight from it onto another one.
struct TPointerRule {
    TButtonLook OnButton;   // the look the button under the pointer takes
    bool OffButtonsNormal;  // off all three buttons, all three go back to normal
    bool OffButtonsMoves;   // off all three buttons, in the caption area: a window move
    bool OffButtonsToggles; // off all three buttons, in the caption area: the owner switches
                            // between maximized and normal (unless LockSizes)
    bool ButtonActs;        // the button under the pointer does its deed: minimize the
                            // application (or the owner), end it (or close the owner), or switch
                            // the owner between maximized and normal (unless LockSizes)
};

constexpr TPointerRule PointerRules[] = {
    /* Move          */ {TButtonLook::Hot, true, false, false, false},
    /* Press         */ {TButtonLook::Pressed, false, true, false, false},
    /* Release       */ {TButtonLook::Hot, false, true, false, true},
    /* DoublePress   */ {TButtonLook::Pressed, false, false, true, false},
    /* DoubleRelease */ {TButtonLook::Hot, false, false, false, true},
};

const TPointerRule& RuleFor(TPointerEvent Event) {
    return PointerRules[static_cast<size_t>(Event)];
}
} // namespace

int ButtonStripFrame(TCaptionButton Button, TButtonLook Look, bool Maximized) {
    const int L = static_cast<int>(Look);
    return Button == TCaptionButton::Maximize ? 2 * L + (Maximized ? 1 : 0) : L;
}

int ButtonStripFrames(TCaptionButton Button) {
    return Button == TCaptionButton::Maximize ? 2 * ButtonLookCount : ButtonLookCount;
}

bool TKorvel::OwnerMaximized() const {
    const TCustomForm* Form = OwnerForm();
    return Form != nullptr && Form->WindowState() == wsMaximized;
}

const TKorvel::TButtonDrawers& TKorvel::ButtonDrawers(bool Picture) {
    static const TButtonDrawers File{&TKorvel::DrawMinimize, &TKorvel::DrawClose,
                                     &TKorvel::DrawMaximize};
    static const TButtonDrawers Pic{&TKorvel::DrawMinimizePic, &TKorvel::DrawClosePic,
                                    &TKorvel::DrawMaximizePic};
    return Picture ? Pic : File;
}

void TKorvel::ShowMinimize(int State) {
    FMinimizeState = State;
    if (FTypeSkin != tsNone) (this->*ButtonDrawers(FTypeSkin == tsPicture).Minimize)(State);
}

void TKorvel::ShowClose(int State) {
    FCloseState = State;
    if (FTypeSkin != tsNone) (this->*ButtonDrawers(FTypeSkin == tsPicture).Close)(State);
}

void TKorvel::ShowMaximize(int State) {
    FMaximizeState = State;
    if (FTypeSkin != tsNone && !FLockSizes)
        (this->*ButtonDrawers(FTypeSkin == tsPicture).Maximize)(State);
}

void TKorvel::ShowLook(TCaptionButton Button, TButtonLook Look, bool Maximized) {
    const int State = ButtonStripFrame(Button, Look, Maximized);
    switch (Button) {
    case TCaptionButton::Minimize:
        ShowMinimize(State);
        break;
    case TCaptionButton::Close:
        ShowClose(State);
        break;
    case TCaptionButton::Maximize:
        ShowMaximize(State);
        break;
    case TCaptionButton::None:
        break;
    }
}

TCaptionButton TKorvel::ButtonAt(int X, int Y) const {
    if (InHitRect(FMinimizeRect, X, Y)) return TCaptionButton::Minimize;
    if (InHitRect(FCloseRect, X, Y)) return TCaptionButton::Close;
    if (InHitRect(FMaximizeRect, X, Y)) return TCaptionButton::Maximize;
    return TCaptionButton::None;
}

void TKorvel::PointerOnButtons(TPointerEvent Event, TCaptionButton Under, int Y,
                               TMouseButton Button) {
    const TPointerRule& Rule = RuleFor(Event);
    const bool Maximized = OwnerMaximized();
    if (Under == TCaptionButton::None) {
        if (Rule.OffButtonsNormal)
            for (TCaptionButton B :
                 {TCaptionButton::Minimize, TCaptionButton::Close, TCaptionButton::Maximize})
                ShowLook(B, TButtonLook::Normal, Maximized);
        if (int64_t{Y} > int64_t{FCaption_Height} * DisplayScale()) return;
        if (Rule.OffButtonsMoves) Przesun(Button);
        if (Rule.OffButtonsToggles) ToggleMaximized();
        return;
    }
    if (!Rule.ButtonActs) {
        ShowLook(Under, Rule.OnButton, Maximized);
        return;
    }
    switch (Under) {
    case TCaptionButton::Minimize:
        ShowLook(Under, Rule.OnButton, Maximized);
        if (TCustomForm* Form = OwnerForm(); Form != nullptr && FMinimizeForm)
            Form->SetWindowState(wsMinimized);
        else
            Application->Minimize();
        break;
    case TCaptionButton::Close:
        // As the window manager's close: OnCloseQuery may refuse, OnClose decides.
        ShowLook(Under, Rule.OnButton, Maximized);
        if (TCustomForm* Form = OwnerForm(); Form != nullptr && FCloseClosesForm)
            Form->Close();
        else
            Application->Terminate();
        break;
    case TCaptionButton::Maximize:
        // The owner changes first; the button takes the look of the state it was sent to.
        ToggleMaximized();
        ShowLook(Under, Rule.OnButton, !Maximized);
        break;
    case TCaptionButton::None:
        break;
    }
}

void TKorvel::ToggleMaximized() {
    if (TCustomForm* Form = OwnerForm(); Form != nullptr && !FLockSizes)
        Form->SetWindowState(OwnerMaximized() ? wsNormal : wsMaximized);
}

// The class layer marks the second press of a double click with ssDouble (DblClick has fired
// just before, without a position); only the left button's counts.
std::optional<TWindowEdge> TKorvel::EdgeAt(int X, int Y) const {
    const TCustomForm* Form = OwnerForm();
    if (Form == nullptr || FResizeBorder <= 0 || FLockSizes || OwnerMaximized() ||
        ButtonAt(X, Y) != TCaptionButton::None || InGrip(X, Y))
        return std::nullopt;
    // In the owner's client area: the component may not fill it.
    const int FX = Left() + X, FY = Top() + Y, N = FResizeBorder;
    const int W = Form->ClientWidth(), H = Form->ClientHeight();
    if (FX < 0 || FY < 0 || FX >= W || FY >= H) return std::nullopt;
    const bool L = FX < N, R = FX >= W - N, T = FY < N, B = FY >= H - N;
    // A window narrower than two borders resizes from the side nearer the pointer.
    const bool Left = L && (!R || FX < W - FX), Right = R && !Left;
    const bool Top = T && (!B || FY < H - FY), Bottom = B && !Top;
    if (Top && Left) return TWindowEdge::TopLeft;
    if (Top && Right) return TWindowEdge::TopRight;
    if (Bottom && Left) return TWindowEdge::BottomLeft;
    if (Bottom && Right) return TWindowEdge::BottomRight;
    if (Left) return TWindowEdge::Left;
    if (Right) return TWindowEdge::Right;
    if (Top) return TWindowEdge::Top;
    if (Bottom) return TWindowEdge::Bottom;
    return std::nullopt;
}

// The class layer marks the second press of a double click with ssDouble (DblClick has fired
// just before, without a position); only the left button's counts.
void TKorvel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TPaintBox::MouseDown(Button, Shift, X, Y);
    if (const std::optional<TWindowEdge> Edge = Button == mbLeft ? EdgeAt(X, Y) : std::nullopt) {
        FDoublePressed = false;
        FEdgeResizing = true;
        OwnerForm()->BeginWindowResize(*Edge);
        return;
    }
    FDoublePressed = FCaptionDblClickMaximize && Button == mbLeft && (Shift & ssDouble);
    PointerOnButtons(FDoublePressed ? TPointerEvent::DoublePress : TPointerEvent::Press,
                     ButtonAt(X, Y), Y, Button);
    if (InGrip(X, Y)) GResizing = true;
}

void TKorvel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TPaintBox::MouseUp(Button, Shift, X, Y);
    if (FEdgeResizing && Button == mbLeft) {
        FEdgeResizing = false;
        return;
    }
    PointerOnButtons(FDoublePressed ? TPointerEvent::DoubleRelease : TPointerEvent::Release,
                     ButtonAt(X, Y), Y, Button);
    GResizing = false;
}

// A press whose release never comes (the window was unmapped during it) ends the resizes it
// started, and nothing else of a release happens.
void TKorvel::CaptureLost() {
    TPaintBox::CaptureLost();
    GResizing = false;
    FEdgeResizing = false;
}

void TKorvel::MouseMove(TShiftState Shift, int X, int Y) {
    TPaintBox::MouseMove(Shift, X, Y);
    // A move with no button held comes after a release that did not reach the window.
    if (!(Shift & (ssLeft | ssRight | ssMiddle))) GResizing = false;
    // While the window follows an edge the pointer keeps that edge's cursor.
    if (FEdgeResizing) return;
    if (GResizing && !FLockSizes && OwnerMaximized()) {
        TCustomForm* Form = OwnerForm();
        const TRect Where = Form->BoundsRect();
        Form->SetWindowState(wsNormal);
        Form->SetBounds(Where.Left, Where.Top, Where.Width(), Where.Height());
    }
    PointerOnButtons(TPointerEvent::Move, ButtonAt(X, Y), Y, mbLeft);
    const bool Maximized = OwnerMaximized();
    SetCursor(crDefault);
    if (!Maximized && InGrip(X, Y) && !FLockSizes) SetCursor(crSizeNWSE);
    if (!GResizing)
        if (const std::optional<TWindowEdge> Edge = EdgeAt(X, Y))
            SetCursor(CursorOf(EdgeCursor(*Edge)));
    if (GResizing && !FLockSizes) {
        if (TCustomForm* Form = OwnerForm()) {
            Form->SetWidth(X);
            Form->SetHeight(Y);
            Invalidate();
            Form->Repaint();
        }
    }
}

// Leaving the component (onto a sibling control or out of the window) counts as a move off all
// three buttons. A hidden component keeps its new states undrawn.
void TKorvel::MouseLeave() {
    TPaintBox::MouseLeave();
    if (Visible()) {
        PointerOnButtons(TPointerEvent::Move, TCaptionButton::None, 0, mbLeft);
        return;
    }
    const bool Maximized = OwnerMaximized();
    FMinimizeState = ButtonStripFrame(TCaptionButton::Minimize, TButtonLook::Normal, Maximized);
    FCloseState = ButtonStripFrame(TCaptionButton::Close, TButtonLook::Normal, Maximized);
    FMaximizeState = ButtonStripFrame(TCaptionButton::Maximize, TButtonLook::Normal, Maximized);
}

void TKorvel::FormWindowStateChanged() {
    TPaintBox::FormWindowStateChanged();
    const TCustomForm* Form = OwnerForm();
    if (Form == nullptr || Form->WindowState() == wsMinimized) return;
    if (FMaximizeState >= 0 && FMaximizeState < ButtonStripFrames(TCaptionButton::Maximize))
        FMaximizeState =
            ButtonStripFrame(TCaptionButton::Maximize, static_cast<TButtonLook>(FMaximizeState / 2),
                             OwnerMaximized());
    if (!Visible()) return;
    ShowMinimize(FMinimizeState);
    ShowClose(FCloseState);
    ShowMaximize(FMaximizeState);
}

void TKorvel::Click() { TPaintBox::Click(); }

void TKorvel::DblClick() { TPaintBox::DblClick(); }

void TKorvel::Przesun(TMouseButton Button) {
    if (Button != mbLeft) return;
    // The window system takes the move over from here; the pointer grab ends without a release
    // being sent through this component, so nothing re-enters MouseUp.
    if (TCustomForm* Form = OwnerForm()) Form->BeginWindowMove();
}

void TKorvel::StableSize() {
    TCustomForm* Form = OwnerForm();
    if (Form != nullptr) {
        const TRect Was = Form->BoundsRect();
        if (FStableWidth > 0) Form->SetClientWidth(DeviceLength(FStableWidth));
        if (FStableHeight > 0) Form->SetClientHeight(DeviceLength(FStableHeight));
        if (Form->WindowState() == wsMaximized) Form->SetWindowState(wsNormal);
        // On a desktop of several monitors the window stays on the one it was on.
        const TRect Now = Form->BoundsRect();
        const TRect Kept = KeptOnMonitor(WindowSystem().Monitors(), Was, Now);
        if (Kept != Now) Form->SetBounds(Kept.Left, Kept.Top, Kept.Width(), Kept.Height());
    }
    ShowMaximize(0);
}

// ---------------------------------------------------------------------------------------------
// Anchoring of sibling controls

void TKorvel::SetACAS(bool Value) {
    FAutoAnchor = Value;
    ComponentAutoSize(FAutoAnchor);
}

void TKorvel::ComponentAutoSize(bool) {
    static const char* const Excluded[] = {"TEdit",        "TPicture",  "TPictures",    "TButton",
                                           "TForm",        "TCheckBox", "TRadioButton", "TBitBtn",
                                           "TSpeedButton", "TMaskEdit"};
    TComponent* Form = Owner();
    if (Form == nullptr) return;
    const TAnchors Anchors = FAutoAnchor ? akLeft | akTop | akRight | akBottom : akLeft | akTop;
    for (int I = Form->ComponentCount() - 1; I >= 0; --I) {
        TComponent* C = Form->Components(I);
        if (std::any_of(std::begin(Excluded), std::end(Excluded),
                        [C](const char* Name) { return C->ClassNameIs(Name); }))
            continue;
        if (auto* Control = dynamic_cast<TControl*>(C);
            Control != nullptr && Control->Align() == alCustom)
            Control->SetAnchors(Anchors);
    }
}

// ---------------------------------------------------------------------------------------------
// Design-time registration

extern "C" const unsigned char KorvelPaletteBitmap[];
extern "C" const unsigned char KorvelPaletteBitmapEnd[];

namespace {
struct TPaletteResource {
    TPaletteResource() {
        RegisterResource("TKORVEL", KorvelPaletteBitmap,
                         static_cast<size_t>(KorvelPaletteBitmapEnd - KorvelPaletteBitmap));
    }
} PaletteResource;
} // namespace

void Register() { RegisterComponents("Osmira", {&TKorvel::StaticClassInfo()}); }
