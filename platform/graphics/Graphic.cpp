/*
 * Reads image files and carries a graphic's bytes in and out of its published Data property.
 * LoadFromFile runs LoadFileWith, which gets the bytes through ReadGraphicFile and hands them to
 * the class's own LoadFromStream; the property goes through the same stream methods. A failed or
 * empty read empties the graphic before the exception leaves.
 */
#include "graphics/Graphic.h"

#include <algorithm>

#include "core/Exception.h"
#include "core/PropInfo.h"
#include "core/SysUtils.h"

// Every graphic is stored as its own file format: a BMP file for a bitmap, an ICO file for an icon.
const TClassInfo& TGraphic::StaticClassInfo() {
    static const TClassInfo Info = [] {
        TPropInfo Data;
        Data.Name = "Data";
        Data.Kind = TPropKind::Binary;
        Data.GetData = [](TObject* O) {
            std::vector<uint8_t> Bytes;
            static_cast<TGraphic*>(O)->SaveToStream(Bytes);
            return Bytes;
        };
        // Bad image data surfaces as EReadError here, the same type TPicture::SetData raises;
        // other exceptions pass unchanged.
        Data.SetData = [](TObject* O, std::vector<uint8_t> Bytes) {
            try {
                static_cast<TGraphic*>(O)->LoadFromStream(std::move(Bytes));
            } catch (const EInvalidGraphic& E) {
                throw EReadError(E.Message());
            }
        };
        return TClassInfo{"TGraphic", &TPersistent::StaticClassInfo(), {Data}};
    }();
    return Info;
}

std::vector<uint8_t> ReadGraphicFile(const std::string& FileName) {
    // No head to look at first: the whole file is needed.
    return ReadGraphicFile(FileName, 0,
                           [](const std::vector<uint8_t>&, uint64_t FileSize) { return FileSize; });
}

std::vector<uint8_t> ReadGraphicFile(const std::string& FileName, size_t HeadSize,
                                     const TGraphicBytesNeeded& Needed) {
    TRegularFile File(FileName);
    if (!File.IsOpen()) throw EFOpenError("Cannot open file \"" + FileName + "\". " + File.Error());
    // Grows Data to Until bytes and fills the new part, then cuts it to what was read; Until must
    // be no less than the present size.
    auto ReadMore = [&](std::vector<uint8_t>& Data, uint64_t Until) {
        const size_t From = Data.size();
        Data.resize(static_cast<size_t>(Until));
        // A file that shrank while it was read gives what it still holds.
        const ptrdiff_t N = File.Read(Data.data() + From, Data.size() - From);
        if (N < 0) throw EFOpenError("Cannot read file \"" + FileName + "\". " + File.Error());
        Data.resize(From + static_cast<size_t>(N));
    };
    std::vector<uint8_t> Data;
    ReadMore(Data, std::min<uint64_t>(HeadSize, File.Size()));
    if (Data.empty() && HeadSize > 0) return Data; // nothing to judge the rest by
    // Needed may ask for more than the file has, so its answer is capped; the limit below then
    // applies to the bytes wanted, not to the file's size.
    const uint64_t Until = std::min(Needed(Data, File.Size()), File.Size());
    if (Until > static_cast<uint64_t>(MaxGraphicFileSize))
        throw EInvalidGraphic("The image file \"" + FileName + "\" is too large");
    if (Until > Data.size()) ReadMore(Data, Until);
    return Data;
}

void TGraphic::LoadFromFile(const std::string& FileName) {
    LoadFileWith(
        FileName, [](const std::string& Name) { return ReadGraphicFile(Name); },
        [this](std::vector<uint8_t> Data) { LoadFromStream(std::move(Data)); });
}

void TGraphic::LoadFileWith(const std::string& FileName,
                            const std::function<std::vector<uint8_t>(const std::string&)>& Read,
                            const std::function<void(std::vector<uint8_t>)>& Load) {
    std::vector<uint8_t> Data;
    try {
        Data = Read(FileName);
    } catch (...) {
        // Empty data leaves the graphic empty, the state LoadFromFile promises after a failure.
        // Errors from Load itself are not caught here, so Load must see to that.
        LoadFromStream({});
        throw;
    }
    if (Data.empty()) {
        LoadFromStream({});
        throw EInvalidGraphic("The image file \"" + FileName + "\" is empty");
    }
    Load(std::move(Data));
}
