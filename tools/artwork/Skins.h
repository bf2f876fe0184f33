// The demo's artwork: the file skin "pak2", the picture skin, the form's icon, the component's
// palette image, and the image data in the form description. Each is drawn in a file of its own;
// these are what the program's main asks of them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "Canvas.h"
#include "Quantizer.h"

namespace artwork {

namespace pak2 {

// The frame's outline and border colours, which the component's palette image shares.
constexpr TFloatColor Outline = Hex(0x0A142A);
constexpr TFloatColor Border = Hex(0x31558F);

// Draws the twelve pieces, checks them and writes them with skin.ini into `Dir`.
void Write(const std::filesystem::path& Dir);

} // namespace pak2

namespace picture {

// The picture skin's 800x600 picture, checked: its margin, one pure red entry, no lime; with
// its pixels.
struct TCheckedPicture {
    TIndexed Image;
    TPixels Pixels;
};
TCheckedPicture CheckedLeftTop();

// The mean colour of the picture around the close button's edge, where the seat shows.
TFloatColor SeatColor(const TPixels& P);

// The close button's strip, checked: no pure red, and a button of about 68x67 in each of its
// three 83x83 frames.
TPixels CheckedClose(TFloatColor Seat);

} // namespace picture

// The form's icon, checked: 16x16 without the key colours.
TPixels CheckedIcon();

// The component's palette image.
TIndexed MakeComponentImage();

// Replaces the image data of the picture skin's LeftTop and Close and of the form's icon in the
// form description at `Path`, keeping its line ends.
void PatchFormDescription(const std::filesystem::path& Path,
                          const std::vector<std::uint8_t>& LeftTop,
                          const std::vector<std::uint8_t>& Close,
                          const std::vector<std::uint8_t>& Icon);

} // namespace artwork
