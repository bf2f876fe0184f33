#include "graphics/Graphic.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
        Data.SetData = [](TObject* O, const std::vector<uint8_t>& Bytes) {
            try {
                static_cast<TGraphic*>(O)->LoadFromStream(Bytes);
            } catch (const EInvalidGraphic& E) {
                throw EReadError(E.Message());
            }
        };
        return TClassInfo{"TGraphic", &TPersistent::StaticClassInfo(), {Data}};
    }();
    return Info;
}

std::vector<uint8_t> ReadGraphicFile(const std::string& FileName) {
    const std::string Path = NativePath(FileName);
    const int Fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0) throw EFOpenError("Cannot open file \"" + FileName + "\". " + std::strerror(errno));
    struct Closer {
        int Fd;
        ~Closer() { ::close(Fd); }
    } Close{Fd};
    struct stat St {};
    if (::fstat(Fd, &St) != 0 || !S_ISREG(St.st_mode))
        throw EFOpenError("Cannot open file \"" + FileName + "\". Not a regular file");
    if (St.st_size > MaxGraphicFileSize)
        throw EInvalidGraphic("The image file \"" + FileName + "\" is too large");
    std::vector<uint8_t> Data(static_cast<size_t>(St.st_size));
    size_t Done = 0;
    while (Done < Data.size()) {
        const ssize_t N = ::read(Fd, Data.data() + Done, Data.size() - Done);
        if (N < 0 && errno == EINTR) continue;
        if (N < 0)
            throw EFOpenError("Cannot read file \"" + FileName + "\". " + std::strerror(errno));
        if (N == 0) break; // the file shrank while it was read
        Done += static_cast<size_t>(N);
    }
    Data.resize(Done);
    return Data;
}

void TGraphic::LoadFromFile(const std::string& FileName) {
    std::vector<uint8_t> Data;
    try {
        Data = ReadGraphicFile(FileName);
    } catch (...) {
        LoadFromStream({});
        throw;
    }
    if (Data.empty()) {
        LoadFromStream({});
        throw EInvalidGraphic("The image file \"" + FileName + "\" is empty");
    }
    LoadFromStream(Data);
}
