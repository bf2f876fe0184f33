// Draws the demo artwork and writes it into the repository: the file skin "pak2", the picture
// skin, the form's icon, the component's palette image, and the image data inside the demo's
// form description. Usage: make_artwork <repository root>. Every run writes the same bytes.
//
// The drawing is in rooms: Canvas (colours and a float canvas), Shapes (signed distances), Noise,
// Relief (lit height fields), Lettering, Quantizer (256-colour palettes), Files (checks and the
// project's encoders), and one file for each piece of artwork (Skins.h).
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <vector>

#include "Files.h"
#include "Skins.h"

namespace artwork {

namespace {

namespace fs = std::filesystem;

int Run(const fs::path& Root) {
    Require(fs::is_directory(Root / "demo"), "a repository root with a demo folder");
    pak2::Write(Root / "demo" / "pak2");

    const picture::TCheckedPicture LeftTop = picture::CheckedLeftTop();
    const std::vector<std::uint8_t> LeftTopBmp = EncodeBmp8(LeftTop.Image);
    RequireBmp(LeftTopBmp, 800, 600, 8, "LeftTop.bmp");

    const TFloatColor Seat = picture::SeatColor(LeftTop.Pixels);
    const std::vector<std::uint8_t> CloseBmp = EncodeBmp24(picture::CheckedClose(Seat));
    RequireBmp(CloseBmp, 249, 83, 24, "Close.bmp");

    const std::vector<std::uint8_t> IconFile = EncodeIcon(CheckedIcon());

    const std::vector<std::uint8_t> ComponentBmp = EncodeBmp8(MakeComponentImage());
    RequireBmp(ComponentBmp, 32, 32, 8, "TKORVEL.bmp");

    WriteFile(Root / "demo" / "picture" / "LeftTop.bmp", LeftTopBmp);
    WriteFile(Root / "demo" / "picture" / "Close.bmp", CloseBmp);
    WriteFile(Root / "demo" / "picture" / "Icon.ico", IconFile);
    WriteFile(Root / "component" / "TKORVEL.bmp", ComponentBmp);
    std::printf("picture: LeftTop.bmp, Close.bmp, Icon.ico written; seat colour #%02X%02X%02X\n",
                To8(Seat).R, To8(Seat).G, To8(Seat).B);

    PatchFormDescription(Root / "demo" / "Unit1.dfm", LeftTopBmp, CloseBmp, IconFile);
    std::printf("form description: image data of LeftTop, Close and the icon replaced\n");
    return 0;
}

} // namespace

} // namespace artwork

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_artwork <repository root>\n");
        return 2;
    }
    try {
        return artwork::Run(argv[1]);
    } catch (const std::exception& E) {
        std::fprintf(stderr, "make_artwork: %s\n", E.what());
        return 1;
    }
}
