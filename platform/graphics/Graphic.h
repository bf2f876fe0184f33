#pragma once
// TGraphic: the abstract image class behind TPicture (bitmaps and icons).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "../core/Object.h"
#include "Rect.h"

class TCanvas;

class TGraphic : public TPersistent {
    KORVEL_CLASS_INFO
public:
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual bool Empty() const { return Width() <= 0 || Height() <= 0; }
    virtual bool Transparent() const { return FTransparent; }
    virtual void SetTransparent(bool Value) { FTransparent = Value; }

    // Draws the image into Rect of Canvas, scaled when Rect differs from its size.
    virtual void Draw(TCanvas* Canvas, const TRect& Rect) = 0;

    // Loading raises EFOpenError when the file cannot be opened and EInvalidGraphic when its
    // content is not a valid image; the object is then left empty.
    void LoadFromFile(const std::string& FileName);
    virtual void LoadFromStream(const std::vector<uint8_t>& Data) = 0;
    // The same, taking the bytes over where the graphic keeps them.
    virtual void LoadFromStream(std::vector<uint8_t>&& Data) {
        LoadFromStream(static_cast<const std::vector<uint8_t>&>(Data));
    }
    virtual void SaveToStream(std::vector<uint8_t>& Data) const = 0;

    // Called after the image is loaded, replaced, resized or converted, or gets a new colour
    // key; drawing on a bitmap's canvas does not call it.
    std::function<void()> OnChange;

protected:
    // LoadFromFile with Read in place of ReadGraphicFile and Load in place of LoadFromStream for
    // the file's bytes.
    void LoadFileWith(const std::string& FileName,
                      const std::function<std::vector<uint8_t>(const std::string&)>& Read,
                      const std::function<void(std::vector<uint8_t>)>& Load);
    void NotifyChange() {
        if (OnChange) OnChange();
    }

private:
    bool FTransparent = false;
};

// Files larger than this are refused before they are read.
constexpr int64_t MaxGraphicFileSize = 512ll * 1024 * 1024;
// The bytes of an image file (backslashes in the name count as '/'). Raises EFOpenError when the
// file cannot be opened or read or is no regular file (a named pipe is refused without waiting
// for a writer), and EInvalidGraphic when it is larger than MaxGraphicFileSize.
std::vector<uint8_t> ReadGraphicFile(const std::string& FileName);
// The same, reading the file's first HeadSize bytes (fewer when it is shorter) and then only as
// far as Needed(those bytes, the file's size) says the image can reach; Needed raises when the
// head shows the file is no valid image, and nothing more is read then.
using TGraphicBytesNeeded =
    std::function<uint64_t(const std::vector<uint8_t>& Head, uint64_t FileSize)>;
std::vector<uint8_t> ReadGraphicFile(const std::string& FileName, size_t HeadSize,
                                     const TGraphicBytesNeeded& Needed);
