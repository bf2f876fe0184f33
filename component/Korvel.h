#pragma once
// TKorvel: a window-skinning component. Placed on a form, it makes the form borderless, fills its
// client area and paints the whole window from a skin: a background, an eight-piece frame, three
// caption buttons, an icon and the caption text. It moves, resizes, maximizes, restores,
// minimizes and closes the window through its painted chrome.
#include <array>
#include <cstdint>
#include <ctime>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/GraphicControl.h"
#include "window/WindowSystem.h"
#include "graphics/Bitmap.h"
#include "graphics/Icon.h"
#include "graphics/Picture.h"

// The caption buttons and their looks. A button strip holds its looks side by side: normal, hot,
// pressed; the maximize strip holds each look twice, for a restored and then for a maximized
// window (normal, normal maximized, hot, hot maximized, ...). A button's state is the frame of its
// strip that it shows.
enum class TCaptionButton { Minimize, Close, Maximize, None };
enum class TButtonLook { Normal, Hot, Pressed };
constexpr int ButtonLookCount = 3;
int ButtonStripFrame(TCaptionButton Button, TButtonLook Look, bool Maximized);
int ButtonStripFrames(TCaptionButton Button);

class TKorvel;
class TCustomForm;
// Where the chrome lies (KorvelLayout.h, the component's own).
struct TChromeSkin;
struct TChromeLayout;

enum TTypeSkin : uint8_t { tsFile, tsPicture, tsNone };
enum TBackgroundStyle : uint8_t { bsFill, bsGradient, bsDraw };

// The skin pieces, in the fixed order shared by the skin files, TPictures and SkinBitmaps.
enum TSkinPiece {
    spLeftTop,
    spCenterTop,
    spRightTop,
    spCenterLeft,
    spCenterRight,
    spLeftDown,
    spCenterDown,
    spRightDown,
    spBackground,
    spMinimize,
    spMaximize,
    spClose
};
constexpr int SkinPieceCount = 12;
// The names of the pieces: "LeftTop" ... "Close".
extern const std::array<const char*, SkinPieceCount> SkinPieceNames;
// The most pixels one skin piece may hold as drawn, in device pixels; a larger one leaves its
// piece empty. Every repaint-type property write decodes all twelve files again, so a file that
// is small on disk but codes a huge image would cost its whole decoding each time. 4096 x 4096
// is more than a 5K screen (5120 x 2880) shows. At display scale S the cap bounds the piece as
// drawn: a 1x piece is taken when its S-fold enlargement fits (at most 1/S^2 of the cap), and
// its Name@Sx.bmp is read only up to S^2 times the 1x piece's pixels, the one size it may have.
constexpr int64_t SkinPieceMaxPixels = 4096ll * 4096;

// The most pixels the twelve pieces of a file skin may hold together as drawn: twice the largest
// piece, room for a background larger than a 5K screen and as much again for the rest (about
// four 4K screens, 128 MiB decoded). Twelve small files that each code a piece at the cap would
// otherwise cost 805 MB. The pieces take their share in the fixed order; a piece that would go
// past what is left stays empty, refused as a piece over the cap is. At scale S the share is
// counted in device pixels (S^2 for each pixel of a 1x piece); the 1x pieces kept beside the
// drawn ones add at most 1/S^2 of it.
constexpr int64_t SkinMaxPixels = 2 * SkinPieceMaxPixels;

// The file of piece Index in the skin directory Dir, and the skin's settings file: the
// directory and "\LeftTop.bmp" ... "\skin.ini" joined, as a native path ('/' for every
// backslash). Above scale 1, the piece drawn at that scale: "\LeftTop@2x.bmp", ...
std::string SkinPiecePath(const std::string& Dir, int Index, int Scale = 1);
std::string SkinSettingsPath(const std::string& Dir);

// What the loads of a file skin keep of the piece files they read, so that a file read once and
// unchanged since is neither read nor decoded again: for each piece (and each piece drawn above
// scale 1), the file's identity on disk, the cap it was read under, and what the read gave: the
// decoded image, or the refusal of the file's content. A file is the same, unchanged, while its
// device, inode, size and the times of its last change and modification (to the nanosecond)
// stay as they were, by whichever path it is named; the identity is taken before the file is read,
// so a file written while it is read is read again at the next load. Failures that are not the
// content's (a file that cannot be opened, want of memory) are not kept: the next load tries again.
// The images kept are a second copy of the pieces, within the same caps.
class TSkinPieceMemo {
public:
    // Clock gives the time files are dated by (the real-time clock when not given).
    explicit TSkinPieceMemo(std::function<timespec()> Clock = {});
    ~TSkinPieceMemo();
    TSkinPieceMemo(const TSkinPieceMemo&) = delete;
    TSkinPieceMemo& operator=(const TSkinPieceMemo&) = delete;

    // The image of the file at Path, holding at most MaxPixels pixels, for slot Slot (a piece's
    // index, plus SkinPieceCount for the piece drawn above scale 1): the one kept when the slot
    // holds that file unchanged (by this path or another), read under the same cap; else the file
    // is read and decoded now. Raises what the load raised (a refusal kept is raised again).
    const TBitmap& Read(int Slot, const std::string& Path, int64_t MaxPixels);
    // How many files were read through it.
    int64_t FilesRead() const { return FFilesRead; }

    // Whether a file last changed at Changed (its status change time, which only the system
    // sets) has settled at Now: file times move in ticks of a coarser clock than their
    // nanoseconds (the kernel's, 10 ms at most; whole seconds on file systems that keep no more,
    // two on FAT), and two writes of the same size within one tick leave the same identity. A
    // file that has not settled is not kept: it is read at each load until it has. Whole
    // seconds, a time without nanoseconds, stand for a file system of whole seconds.
    static bool Settled(const timespec& Changed, const timespec& Now);

private:
    struct TEntry;
    std::vector<TEntry> FEntries;
    std::function<timespec()> FClock;
    int64_t FFilesRead = 0;
};

// Loads the twelve pieces of the file skin in Dir into Pieces as the component does: each on its
// own, so that a piece that fails for any reason (a missing or broken file, a piece past the
// caps, want of memory) stays empty and the next one is still loaded. Failed, when given, hears
// of each failure with the file's scale (1 for Name.bmp, S for Name@Sx.bmp) and what the loader
// raised. With a Memo, a file it holds unchanged is taken from it instead of being read again.
using TSkinPieceFailed = std::function<void(int Index, int Scale, const std::exception_ptr& Error)>;
void LoadSkinPieces(const std::array<TBitmap*, SkinPieceCount>& Pieces, const std::string& Dir,
                    const TSkinPieceFailed& Failed = {}, TSkinPieceMemo* Memo = nullptr);
// The same for drawing at display scale Scale (above 1): Pieces get the 1x pieces, each taken
// only when its Scale-fold enlargement fits the caps; Native[I] gets Name@<Scale>x.bmp where the
// folder has one whose size is exactly Scale times its 1x piece, and stays empty otherwise (the
// 1x piece is then drawn enlarged). An @Sx file beside a 1x piece that is missing or failed is
// not used: without the 1x piece there is no size to check it against, and no 1x window to be
// the enlargement of. Failed hears of the @Sx files that are not used (a wrong size, no 1x
// piece, a broken file) as well; a missing @Sx file is no failure.
void LoadSkinPieces(const std::array<TBitmap*, SkinPieceCount>& Pieces,
                    const std::array<TBitmap*, SkinPieceCount>& Native, const std::string& Dir,
                    int Scale, const TSkinPieceFailed& Failed = {}, TSkinPieceMemo* Memo = nullptr);

// A file of the file skin that could not be loaded: FileName is the file as it was opened (or
// the skin folder, when that cannot be read), Reason what the loader said.
using TSkinLoadErrorEvent =
    std::function<void(TObject* Sender, const std::string& FileName, const std::string& Reason)>;

// The keys of the settings file, in the order in which LoadPositionFromIni reads and applies them,
// each with the value it gives when it is missing or holds no valid number. LOCKSIZE is a
// boolean: any number but 0 is true.
enum TSkinSettingKey {
    skCaptionHeight,
    skCaptionHpos,
    skCaptionVpos,
    skStableHeight,
    skStableWidth,
    skIconLeft,
    skIconTop,
    skLockSize,
    skImgClosePosRight,
    skImgClosePosTop,
    skImgMaximizePosRight,
    skImgMaximizePosTop,
    skImgMinimizePosRight,
    skImgMinimizePosTop
};
constexpr int SkinSettingCount = 14;
struct TSkinSetting {
    const char* Key;
    int32_t Default;
};
extern const char* const SkinSettingsSection; // "SKIN"
extern const std::array<TSkinSetting, SkinSettingCount> SkinSettings;

// Where a caption button goes: Right is the distance from the component's right edge to the
// button's left edge, Top the distance from its top edge.
//
// A position is linked with the component that created it and with every component it is
// installed in. Each write invalidates those components. Whichever side of a link is destroyed
// first tells the other, as a free notification does between components: a component whose
// installed position is destroyed falls back to its own.
class TButtonPosition : public TPersistent {
    KORVEL_CLASS_INFO
public:
    explicit TButtonPosition(TKorvel* AComponent);
    ~TButtonPosition() override;

    int32_t Right() const { return FRight; }
    int32_t Top() const { return FTop; }
    // Each write stores the value and invalidates the component; nothing is reloaded.
    void SetRight(int32_t Value);
    void SetTop(int32_t Value);

private:
    friend class TKorvel;
    TKorvel* FComponent;               // the one that created it, while it exists; not owned
    std::vector<TKorvel*> FComponents; // every linked component, not owned
    int32_t FRight = 0;
    int32_t FTop = 0;
};

// The twelve pictures of a picture skin.
class TPictures : public TPersistent {
    KORVEL_CLASS_INFO
public:
    explicit TPictures(TKorvel* AComponent);
    ~TPictures() override;
    // Copies the twelve pictures of another TPictures, each as its own property write does.
    void Assign(TPersistent* Source) override;

    TPicture* Picture(int Index) const { return FPictures[static_cast<size_t>(Index)].get(); }
    // Copies Value into the held picture (which is never replaced), then invalidates the component.
    void SetPicture(int Index, TPicture* Value);

    TPicture* LeftTop() const { return Picture(spLeftTop); }
    TPicture* CenterTop() const { return Picture(spCenterTop); }
    TPicture* RightTop() const { return Picture(spRightTop); }
    TPicture* CenterLeft() const { return Picture(spCenterLeft); }
    TPicture* CenterRight() const { return Picture(spCenterRight); }
    TPicture* LeftDown() const { return Picture(spLeftDown); }
    TPicture* CenterDown() const { return Picture(spCenterDown); }
    TPicture* RightDown() const { return Picture(spRightDown); }
    TPicture* Background() const { return Picture(spBackground); }
    TPicture* Minimize() const { return Picture(spMinimize); }
    TPicture* Maximize() const { return Picture(spMaximize); }
    TPicture* Close() const { return Picture(spClose); }
    void SetLeftTop(TPicture* Value) { SetPicture(spLeftTop, Value); }
    void SetCenterTop(TPicture* Value) { SetPicture(spCenterTop, Value); }
    void SetRightTop(TPicture* Value) { SetPicture(spRightTop, Value); }
    void SetCenterLeft(TPicture* Value) { SetPicture(spCenterLeft, Value); }
    void SetCenterRight(TPicture* Value) { SetPicture(spCenterRight, Value); }
    void SetLeftDown(TPicture* Value) { SetPicture(spLeftDown, Value); }
    void SetCenterDown(TPicture* Value) { SetPicture(spCenterDown, Value); }
    void SetRightDown(TPicture* Value) { SetPicture(spRightDown, Value); }
    void SetBackground(TPicture* Value) { SetPicture(spBackground, Value); }
    void SetMinimize(TPicture* Value) { SetPicture(spMinimize, Value); }
    void SetMaximize(TPicture* Value) { SetPicture(spMaximize, Value); }
    void SetClose(TPicture* Value) { SetPicture(spClose, Value); }

private:
    TKorvel* FComponent; // not owned
    std::array<std::unique_ptr<TPicture>, SkinPieceCount> FPictures;
};

class TKorvel : public TPaintBox {
    KORVEL_CLASS_INFO
public:
    explicit TKorvel(TComponent* AOwner);
    ~TKorvel() override;

    // Published properties.
    const std::string& DirImage() const { return FDirImage; }
    void SetBitmapDir(const std::string& Value);
    int Caption_Height() const { return FCaption_Height; }
    void SetAC(int Value);
    TColor TransparentColorValue() const { return FTransparentColorValue; }
    void SetATranspColor(TColor Value);
    bool TransparentColor() const { return FTransparentColor; }
    void SetATC(bool Value);
    const std::string& Caption() const { return FCaption; }
    void SetACaption(const std::string& Value);
    // The component has one caption, the text of its title bar, whichever name it is written by.
    void SetCaption(const std::string& Value) { SetACaption(Value); }
    int Caption_Hpos() const { return FCaption_Hpos; }
    void SetATp(int Value);
    int Caption_Vpos() const { return FCaption_Vpos; }
    void SetATv(int Value);
    TTypeSkin TypeSkin() const { return FTypeSkin; }
    void SetATypeSkin(TTypeSkin Value);
    TBackgroundStyle BackgroundStyle() const { return FBackgroundStyle; }
    void SetABackStyle(TBackgroundStyle Value);
    TColor Gradient() const { return FGradient; }
    void SetAGradient(TColor Value);
    TButtonPosition* ImgMinimizePos() const { return FImgMinimizePos; }
    TButtonPosition* ImgClosePos() const { return FImgClosePos; }
    TButtonPosition* ImgMaximizePos() const { return FImgMaximizePos; }
    TButtonPosition* PicMinimizePos() const { return FPicMinimizePos; }
    TButtonPosition* PicClosePos() const { return FPicClosePos; }
    TButtonPosition* PicMaximizePos() const { return FPicMaximizePos; }
    // The position setters install the given object itself (a null one puts back the position
    // the component created), then repaint. The component frees only the positions it created;
    // when an installed one is destroyed, the component's own takes its place again.
    void SetAMini(TButtonPosition* Value);
    void SetAClose(TButtonPosition* Value);
    void SetAMaxi(TButtonPosition* Value);
    void SetAPMini(TButtonPosition* Value);
    void SetAPClose(TButtonPosition* Value);
    void SetAPMaxi(TButtonPosition* Value);
    TPictures* PictImage() const { return FPictImage.get(); }
    void SetPictures(TPictures* Value);
    bool LockSizes() const { return FLockSizes; }
    void SetALockSize(bool Value);
    int StableWidth() const { return FStableWidth; }
    void SetAStableWidth(int Value);
    int StableHeight() const { return FStableHeight; }
    void SetAStableHeight(int Value);
    TIcon* Icon() const { return FIcon.get(); }
    void SetAIcon(TIcon* Value);
    int IconLeft() const { return FIconLeft; }
    void SetAIconLeft(int Value);
    int IconTop() const { return FIconTop; }
    void SetAIconTop(int Value);
    // Published event, nil by default: a file of the file skin that cannot be loaded (missing,
    // unreadable, no valid BMP, past the caps; a Name@Sx.bmp that is not used), or the skin
    // folder, when it is missing or no folder (then its files are not told one by one). Each
    // failure (the file, its identity on disk and the reason) is told once while it lasts: the
    // reloads of the skin at each repaint-type write tell it again only when the file has
    // changed, or after a load in which it did not fail (another folder, the file mended for a
    // while). Nothing is told while DirImage is empty, and a load without a handler keeps
    // nothing, so the first load after a handler is set tells what fails then.
    TSkinLoadErrorEvent OnSkinLoadError;
    // Opt-in window behaviours, each stored only when on; off, the component acts as it always
    // has. CaptionDblClickMaximize: a left double click in the caption area switches the owner
    // between maximized and normal (unless LockSizes) and starts no window move. CloseClosesForm:
    // the close button closes the owner form (OnCloseQuery, OnClose; the main form's ends the
    // application) instead of ending the application. MinimizeForm: the minimize button
    // minimizes the owner form instead of every window of the application. Each write only
    // stores.
    bool CaptionDblClickMaximize() const { return FCaptionDblClickMaximize; }
    void SetACaptionDblClickMaximize(bool Value);
    bool CloseClosesForm() const { return FCloseClosesForm; }
    void SetACloseClosesForm(bool Value);
    bool MinimizeForm() const { return FMinimizeForm; }
    void SetAMinimizeForm(bool Value);
    // ResizeBorder: with N > 0, a left press within N device pixels of a side or a corner of the
    // owner's client area (and not on a caption button nor in the resize grip) resizes the owner
    // from there, through the window system; the pointer shows the matching cursor over it.
    // LockSizes and a maximized owner switch it off. 0, the default, is none. Each write only
    // stores.
    int ResizeBorder() const { return FResizeBorder; }
    void SetAResizeBorder(int Value);
    // SkinMinSize: the owner form is kept no smaller than the skin needs (SkinMinimum), by the
    // grip, the window manager and the program alike; the owner's Constraints still win. Off,
    // the default, the skin sets no least size. Follows the skin as it is drawn.
    bool SkinMinSize() const { return FSkinMinSize; }
    void SetASkinMinSize(bool Value);
    // The least size, in device pixels, at which the four corner pieces, the three buttons at
    // their places (the maximize button only while shown) and the resize grip each lie whole in
    // the component and none overlaps another; parts that overlap at every size (a button
    // drawn on a corner piece, the grip in the bottom-right corner) are left as the skin has them.
    TPoint SkinMinimum();
    // The side or corner a press at (X, Y) would resize the owner from; none where it would not.
    std::optional<TWindowEdge> EdgeAt(int X, int Y) const;

    // Run-time state.
    bool AutoAnchor() const { return FAutoAnchor; }
    const TRect& MinimizeRect() const { return FMinimizeRect; }
    const TRect& CloseRect() const { return FCloseRect; }
    const TRect& MaximizeRect() const { return FMaximizeRect; }
    int MinimizeState() const { return FMinimizeState; }
    int CloseState() const { return FCloseState; }
    int MaximizeState() const { return FMaximizeState; }
    // The file skin's pieces as read, at scale 1.
    TBitmap* SkinBitmaps(int Index) const { return FSkinBitmaps[static_cast<size_t>(Index)].get(); }
    // Piece Index of the file skin (Picture false) or of the picture skin as drawn at the display
    // scale: at scale 1 the piece itself; above it, the piece's Name@Sx.bmp (file skin) or the
    // piece enlarged, made on first use after the piece changed and kept until it changes again.
    TBitmap* DrawnPiece(bool Picture, int Index);
    // The icon as drawn at the display scale: the icon itself at scale 1, else enlarged.
    TIcon* DrawnIcon();
    // Whether any component's press landed in its resize grip and no release followed yet.
    static bool Resizing();

    // Skin sources. Above scale 1, SetImageForSkin also reads the file skin's Name@Sx.bmp pieces.
    void SetImageForSkin(TTypeSkin Skin);
    void ClearBitmap();
    // The skin settings file of the skin directory.
    void LoadPositionFromIni();

    // Painting.
    void SkinRepaint();
    void Paint() override;
    // What the skin's paint covers (the background, the opaque parts of the pieces) and where it
    // may draw a colour (the pieces, the gradient's bands, the buttons, icon and caption that may
    // hold it), from each piece as drawn, read once while it does not change.
    void PaintCovers(std::vector<TRect>& Areas) override;
    void PaintMayHold(uint32_t Pixel, std::vector<TRect>& Areas) override;
    void DrawImage();
    void DrawPicture();
    // The caption text, at the caption place and in the title bar as the display scale makes
    // them. The text is drawn in Font as it is: the font's height is not a skin length, and a
    // form read from its description has had its fonts' heights multiplied by the scale already
    // (the form's reader is the one owner of font scaling, as for every control's font); a
    // program that sets a font in code gives its height in device pixels, as it gives bounds.
    void DrawTextA(const std::string& Text);
    // The icon at (X, Y) in skin pixels.
    void DrawIcon(int X, int Y);

    // Caption buttons: each draws frame State of its strip at its position and records its hit
    // rectangle.
    void DrawMinimize(int State);
    void DrawMaximize(int State);
    void DrawClose(int State);
    void DrawMinimizePic(int State);
    void DrawMaximizePic(int State);
    void DrawClosePic(int State);

    // Mouse handling and window control.
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void CaptureLost() override;
    void MouseLeave() override;
    // Whatever changed the owner's state (a button, a double click in the caption, the window
    // manager, a task bar), the buttons are drawn again and the maximize button shows the
    // state the owner is in, keeping its look; a minimized owner keeps them as they were.
    void FormWindowStateChanged() override;
    void Click() override;
    void DblClick() override;
    void Przesun(TMouseButton Button);
    void StableSize();

    // Anchoring of the owner's custom-aligned controls.
    void SetACAS(bool Value);
    void ComponentAutoSize(bool Value);

    // DoublePress is the second press of a left double click and DoubleRelease the release after
    // it, told apart only while CaptionDblClickMaximize is on.
    enum class TPointerEvent { Move, Press, Release, DoublePress, DoubleRelease };

private:
    friend class TButtonPosition;
    friend class TPictures;
    TCustomForm* OwnerForm() const;
    // A length in skin pixels (a stored value) in device pixels at the display scale; unchanged
    // at scale 1.
    static int DeviceLength(int32_t Value);
    // Whether a point is in the resize grip, the 9 x 9 skin pixels at the bottom-right corner,
    // or in the caption area's rows, as the layout puts them at the component's size now.
    bool InGrip(int X, int Y) const;
    bool InCaptionArea(int Y) const;
    // The pieces of the current source, in the fixed order, as drawn; Picture for the picture
    // skin, whose button positions are the Pic ones.
    struct TSkinSource {
        std::array<TBitmap*, SkinPieceCount> Pieces;
        bool Picture;
    };
    TSkinSource FileSource();
    TSkinSource PictureSource();

    // The chrome for the layout: the places of the file skin (Picture false) or of the picture
    // skin, no piece measured; Chrome adds the sizes of Source's button strips. MeasureStrip
    // puts one strip's size in.
    TChromeSkin ChromePlaces(bool Picture) const;
    TChromeSkin Chrome(const TSkinSource& Source) const;
    static void MeasureStrip(TChromeSkin& Skin, TCaptionButton Button, const TBitmap* Strip);
    // Where the layout puts Skin's chrome at the component's size and the display scale.
    TChromeLayout Layout(const TChromeSkin& Skin) const;
    // The layout of the current source's places alone: the title bar, the caption and the grip,
    // which need no piece.
    TChromeLayout Places() const;

    // The paint's hold on the owner form, asserted again on every pass: no taller than the work
    // area, no border, and the component filling its client area.
    void HoldOwner();
    void DrawSkin(const TSkinSource& Source);
    TPoint SkinMinimum(const TSkinSource& Source);
    // Hands the owner the least size the skin needs while SkinMinSize is on.
    void KeepOwnerMinSize(const TSkinSource& Source);
    void DrawGradient(TCanvas* C);

    // The strip piece, the hit rectangle and the stored state of a caption button (not None).
    static TSkinPiece StripPiece(TCaptionButton Button);
    TRect& HitRect(TCaptionButton Button);
    int ButtonState(TCaptionButton Button) const;
    // Frame State of Button's strip drawn at At, one frame wide; a state outside the strip
    // draws nothing.
    void DrawButtonFrame(TCaptionButton Button, TBitmap* Strip, const TRect& At, int State);
    // A drawer: the button of the file skin (Picture false) or of the picture skin in frame
    // State, where the layout puts it, which becomes its hit rectangle.
    void DrawButton(bool Picture, TCaptionButton Button, int State);
    // Stores the state and draws the button of the current skin source.
    void ShowMinimize(int State);
    void ShowClose(int State);
    void ShowMaximize(int State);
    void ShowLook(TCaptionButton Button, TButtonLook Look, bool Maximized);
    // The button under a point, tested in the order minimize, close, maximize.
    TCaptionButton ButtonAt(int X, int Y) const;
    // What a pointer event does to the buttons (the table above the handlers in
    // KorvelPointer.cpp).
    void PointerOnButtons(TPointerEvent Event, TCaptionButton Under, int Y, TMouseButton Button);
    bool OwnerMaximized() const;
    // Switches the owner between maximized and normal, unless LockSizes.
    void ToggleMaximized();
    void InstallPosition(TButtonPosition*& Field, int OwnIndex, TButtonPosition* Value);
    // The six fields, in the order of FOwnPositions.
    std::array<TButtonPosition**, 6> PositionFields();
    void LinkPosition(TButtonPosition* Position);
    void UnlinkPosition(TButtonPosition* Position);
    void PositionDestroyed(TButtonPosition* Position);

    // The pieces of one source (the file skin's or the picture skin's) as drawn above scale 1;
    // declared before the sources, whose change notices reach them, so they outlive those.
    struct TScaledPieces {
        TScaledPieces();
        std::array<std::unique_ptr<TBitmap>, SkinPieceCount> Pieces;
        std::array<bool, SkinPieceCount> Made{}; // made since its source piece last changed
        int Scale = 0;                           // the scale they were made for
    };
    TScaledPieces FFileScaled;
    TScaledPieces FPictureScaled;
    // What one piece as drawn leaves undrawn and where it holds a colour (KorvelCoverage.cpp),
    // with what it was read from.
    struct TPieceLook {
        const TBitmap* Piece = nullptr;
        uint64_t Changes = ~uint64_t{0};
        int Scale = 0, Width = 0, Height = 0;
        bool Keyed = false;
        uint32_t OwnKey = 0, Pixel = 0;
        std::vector<TRect> Covers; // only pixels the piece draws
        std::vector<TRect> Holds;  // every drawn pixel of the colour Pixel
        bool Whole = false;        // it draws every pixel
    };
    const TPieceLook& PieceLook(bool Picture, int Index, TBitmap* Piece, uint32_t Pixel);
    std::array<TPieceLook, 2 * SkinPieceCount> FPieceLooks;
    uint64_t FPieceChanges = 0; // counts the changes of the pieces, which the looks follow
    uint32_t FLookPixel = 0;    // the colour the looks were last read for
    std::unique_ptr<TIcon> FScaledIcon = std::make_unique<TIcon>();
    bool FScaledIconMade = false;
    int FScaledIconScale = 0;

    std::unique_ptr<TPictures> FPictImage;
    bool FAutoAnchor = false;
    TButtonPosition* FImgMinimizePos = nullptr;
    TButtonPosition* FImgMaximizePos = nullptr;
    TButtonPosition* FImgClosePos = nullptr;
    TButtonPosition* FPicMinimizePos = nullptr;
    TButtonPosition* FPicMaximizePos = nullptr;
    TButtonPosition* FPicClosePos = nullptr;
    std::string FDirImage;
    std::string FCaption;
    int32_t FCaption_Height = 0;
    TColor FTransparentColorValue = 0;
    bool FTransparentColor = false;
    TTypeSkin FTypeSkin = tsFile;
    TBackgroundStyle FBackgroundStyle = bsFill;
    TColor FGradient = 0;
    bool FLockSizes = false;
    int32_t FCaption_Hpos = 0;
    int32_t FCaption_Vpos = 0;
    int32_t FStableWidth = 0;
    int32_t FStableHeight = 0;
    std::unique_ptr<TIcon> FIcon;
    int32_t FIconLeft = 0;
    int32_t FIconTop = 0;
    bool FCaptionDblClickMaximize = false;
    bool FCloseClosesForm = false;
    bool FMinimizeForm = false;
    int32_t FResizeBorder = 0;
    bool FSkinMinSize = false;
    // The last left press began a resize from an edge, and no release followed yet.
    bool FEdgeResizing = false;
    // The last press was a DoublePress: its release starts no window move.
    bool FDoublePressed = false;
    TRect FMinimizeRect;
    int32_t FMinimizeState = 0;
    TRect FCloseRect;
    int32_t FCloseState = 0;
    TRect FMaximizeRect;
    int32_t FMaximizeState = 0;
    std::array<std::unique_ptr<TBitmap>, SkinPieceCount> FSkinBitmaps;
    // The piece files read, with what they gave: an unchanged file is not read again.
    TSkinPieceMemo FPieceMemo;
    // A failure of the file skin's load as OnSkinLoadError tells it.
    struct TSkinFailure {
        std::string FileName;
        std::string Identity; // the file's identity on disk; empty when it has none
        std::string Reason;
        bool operator==(const TSkinFailure&) const = default;
    };
    // Tells the failures of a load that were not told since they last did not occur.
    void TellSkinFailures(std::vector<TSkinFailure> Failures);
    std::vector<TSkinFailure> FToldFailures; // the failures of the last load told
    uint64_t FFailureRounds = 0;             // a load's telling ends when a handler loads again
    // The six positions the component created, in the order ImgMinimize, ImgClose, ImgMaximize,
    // PicMinimize, PicClose, PicMaximize; they live as long as the component whatever is installed.
    std::array<std::unique_ptr<TButtonPosition>, 6> FOwnPositions;
    // The positions linked with this component (its own among them); not owned.
    std::vector<TButtonPosition*> FLinkedPositions;
};

// Registers TKorvel on the design palette page "Osmira". Outside a design environment the
// registration is refused with EComponentError.
void Register();
