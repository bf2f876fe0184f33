#include "graphics/Graphic.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "core/Exception.h"
#include "core/PropInfo.h"
#include "core/SysUtils.h"

const TClassInfo& TGraphic::StaticClassInfo() {
    static const TClassInfo Info{"TGraphic", &TPersistent::StaticClassInfo()};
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
