// The component's published side: TButtonPosition and TPictures, the class information, the
// registration, construction, the property writes and the links with the button positions.
#include "Korvel.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/PropInfo.h"
#include "core/Registration.h"
#include "ui/Application.h"
#include "ui/Form.h"

namespace {
// Both name lists stand above KorvelRegistrar, whose initialiser builds the class information that
// holds their addresses. Statics of one file are built from top to bottom, so the lists are filled
// by then.
const std::vector<std::string> TypeSkinNames = {"tsFile", "tsPicture", "tsNone"};
const std::vector<std::string> BackgroundStyleNames = {"bsFill", "bsGradient", "bsDraw"};

// Indexes into FOwnPositions. The order must match PositionFields() and the Defaults table in the
// constructor, because PositionDestroyed uses a field's place in PositionFields() as the index of
// its own position.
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

// Linking enters the position in the component's list and the component in this one's. With a null
// component the position stands alone until InstallPosition links it.
TButtonPosition::TButtonPosition(TKorvel* AComponent) : FComponent(AComponent) {
    if (FComponent != nullptr) FComponent->LinkPosition(this);
}

// PositionDestroyed takes its component off FComponents, which is what ends the loop, and puts the
// component's own position into the fields that held this one.
TButtonPosition::~TButtonPosition() {
    while (!FComponents.empty()) FComponents.back()->PositionDestroyed(this);
}

// One position can serve several components, so a write repaints those in FComponents and not just
// FComponent.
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
        // Index is captured by value, so each getter keeps its own piece: 0 publishes LeftTop, 11
        // publishes Close.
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
            // A set made without a component has no enlargements to mark.
            if (FComponent == nullptr) return;
            FComponent->FPictureScaled.Made[I] = false;
            ++FComponent->FPieceChanges;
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
    // A null Source ends up here too, since dynamic_cast gives null for it.
    TPersistent::Assign(Source);
}

// The picture object stays in place and is assigned from Value, so the OnChange handler set in the
// constructor remains with it. Index must lie from 0 to SkinPieceCount - 1, as the array access
// does not check it.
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

// Fields are written directly here and not through their setters: most of those call SkinRepaint,
// while the bitmaps, pictures and positions are made only further down. Without an owner form the
// component is still built, just without the form's settings.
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
        // Drops the enlargement of this one piece, so that DrawnPiece makes it again at a scale
        // above 1. SetImageForSkin sets its marks after the load, where this handler can no longer
        // clear them.
        FSkinBitmaps[I]->OnChange = [this, I] {
            FFileScaled.Made[I] = false;
            ++FPieceChanges;
        };
    }
    FPictImage = std::make_unique<TPictures>(this);
    FIcon = std::make_unique<TIcon>();
    // The window shows the title bar's icon where neither the form nor the program has one.
    FIcon->OnChange = [this] {
        FScaledIconMade = false;
        if (TCustomForm* Form = OwnerForm()) Form->WindowIconChanged();
    };
    // The form gets a bare pointer while FIcon stays the owner, so the destructor has to take it
    // back.
    if (TCustomForm* Form = OwnerForm()) Form->SetChromeIcon(FIcon.get());
    // Right and Top pairs in TOwnPosition order. Close has 23, maximize 38 and minimize 53, so
    // neighbours lie 15 apart; the Img and Pic sets start alike.
    const int32_t Defaults[6][2] = {{53, 8}, {23, 8}, {38, 8}, {53, 8}, {23, 8}, {38, 8}};
    for (size_t I = 0; I < FOwnPositions.size(); ++I) {
        FOwnPositions[I] = std::make_unique<TButtonPosition>(this);
        FOwnPositions[I]->SetRight(Defaults[I][0]);
        FOwnPositions[I]->SetTop(Defaults[I][1]);
    }
    // The fields only point at positions. FOwnPositions owns these six, so there is one to fall
    // back on when a position from elsewhere is replaced by null or destroyed.
    FImgMinimizePos = FOwnPositions[opImgMinimize].get();
    FImgClosePos = FOwnPositions[opImgClose].get();
    FImgMaximizePos = FOwnPositions[opImgMaximize].get();
    FPicMinimizePos = FOwnPositions[opPicMinimize].get();
    FPicClosePos = FOwnPositions[opPicClose].get();
    FPicMaximizePos = FOwnPositions[opPicMaximize].get();
    FAutoAnchor = false;
}

// Unlinking comes first, while the lists are still whole. When the members go, the component's own
// positions no longer find it in FComponents and do not call back into it, and a position from
// elsewhere no longer repaints it.
TKorvel::~TKorvel() {
    while (!FLinkedPositions.empty()) UnlinkPosition(FLinkedPositions.back());
    // Another icon may have been set on the form since; only this component's own is taken back,
    // before FIcon is destroyed.
    if (TCustomForm* Form = OwnerForm(); Form != nullptr && Form->ChromeIcon() == FIcon.get())
        Form->SetChromeIcon(nullptr);
    if (TCustomForm* Form = OwnerForm(); Form != nullptr && FSkinMinSize)
        Form->SetChromeMinSize(0, 0);
}

// Null when there is no owner or the owner is not a form, so callers have to test the result.
TCustomForm* TKorvel::OwnerForm() const { return dynamic_cast<TCustomForm*>(Owner()); }

// ---------------------------------------------------------------------------------------------
// Property writes. None of them compares with the old value: a write repeats its whole effect.

void TKorvel::SetBitmapDir(const std::string& Value) {
    // Kept as written; NativePath is applied only where a path is built from it.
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
    // Stored before the load, because a failed load can call OnSkinLoadError, whose handler may
    // read TypeSkin.
    FTypeSkin = Value;
    // Clears the file pieces in any case and reads them again only for tsFile; the pictures in
    // FPictImage are left alone.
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

// Puts Value itself into Field, without copying it or taking ownership; null brings back the
// component's own position. A position may sit in several of the six fields but is linked once, so
// its link may go only when the last field lets go. With P in ImgClosePos and PicClosePos,
// replacing the first keeps P linked and replacing the second unlinks it.
void TKorvel::InstallPosition(TButtonPosition*& Field, int OwnIndex, TButtonPosition* Value) {
    TButtonPosition* Old = Field;
    Field = Value != nullptr ? Value : FOwnPositions[static_cast<size_t>(OwnIndex)].get();
    LinkPosition(Field);
    const auto Fields = PositionFields();
    // Field is already overwritten here, so writing the same position again finds Old still held
    // and keeps its link.
    const bool StillHeld =
        std::any_of(Fields.begin(), Fields.end(), [Old](TButtonPosition** F) { return *F == Old; });
    // A position made for this component stays linked even when no field holds it, so that the
    // destructor still finds it and clears its FComponent.
    if (!StillHeld && Old->FComponent != this) UnlinkPosition(Old);
    SkinRepaint();
}

std::array<TButtonPosition**, 6> TKorvel::PositionFields() {
    return {&FImgMinimizePos, &FImgClosePos, &FImgMaximizePos,
            &FPicMinimizePos, &FPicClosePos, &FPicMaximizePos};
}

// Keeps the two lists in step with one entry per pair, however many fields hold the position.
void TKorvel::LinkPosition(TButtonPosition* Position) {
    if (std::find(FLinkedPositions.begin(), FLinkedPositions.end(), Position) !=
        FLinkedPositions.end())
        return;
    FLinkedPositions.push_back(Position);
    Position->FComponents.push_back(this);
}

// Removes both sides of the link. A position made for this component also loses its back pointer,
// so it can outlive the component without pointing at it.
void TKorvel::UnlinkPosition(TButtonPosition* Position) {
    std::erase(FLinkedPositions, Position);
    std::erase(Position->FComponents, this);
    if (Position->FComponent == this) Position->FComponent = nullptr;
}

// Reached from the position's destructor, for instance when the position belongs to another
// TKorvel that is destroyed first. If two fields held it, both are replaced, each by its own
// default position.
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

// This write and the next two only store the value; they neither repaint nor resize.
void TKorvel::SetALockSize(bool Value) { FLockSizes = Value; }
void TKorvel::SetAStableWidth(int Value) { FStableWidth = Value; }
void TKorvel::SetAStableHeight(int Value) { FStableHeight = Value; }

void TKorvel::SetAIcon(TIcon* Value) {
    // Assigned into the existing icon, since the form holds a pointer to that object from
    // SetChromeIcon.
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
    // Only tsPicture takes the pictures. With tsNone the file source is used, whose pieces
    // SetATypeSkin has left empty.
    KeepOwnerMinSize(FTypeSkin == tsPicture ? PictureSource() : FileSource());
}

// ---------------------------------------------------------------------------------------------
// Design-time registration

extern "C" const unsigned char KorvelPaletteBitmap[];
// A label just behind the image's last byte. Only its address counts: subtracting the start gives
// the size, and the zero byte stored there is not part of the image.
extern "C" const unsigned char KorvelPaletteBitmapEnd[];

namespace {
// The constructor of the one static object registers the image during static initialisation,
// without a call from elsewhere.
struct TPaletteResource {
    TPaletteResource() {
        RegisterResource("TKORVEL", KorvelPaletteBitmap,
                         static_cast<size_t>(KorvelPaletteBitmapEnd - KorvelPaletteBitmap));
    }
} PaletteResource;
} // namespace

// Unlike KorvelRegistrar, which runs by itself at static initialisation, this takes effect only
// when it is called.
void Register() { RegisterComponents("Osmira", {&TKorvel::StaticClassInfo()}); }
