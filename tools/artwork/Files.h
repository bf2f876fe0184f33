// Checks and file output: the artwork's images become files through the project's own encoders.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "Canvas.h"
#include "Quantizer.h"

namespace artwork {

// Throws with `What` unless `Ok`.
void Require(bool Ok, const std::string& What);

// A BMP file of 24 bits per pixel, written by the project's encoder.
std::vector<std::uint8_t> EncodeBmp24(const TPixels& P);

// A BMP file of 8 bits per pixel with the image's own 256-entry colour table.
std::vector<std::uint8_t> EncodeBmp8(const TIndexed& Img);

// An icon file of one opaque image in 24 bits, written by TIcon.
std::vector<std::uint8_t> EncodeIcon(const TPixels& P);

void WriteFile(const std::filesystem::path& Path, const std::vector<std::uint8_t>& Bytes);
void WriteText(const std::filesystem::path& Path, const std::string& Text);
std::string ReadText(const std::filesystem::path& Path);

int CountColor(const TPixels& P, TRgb8 C);

// Checks a BMP file's headers: W x H pixels of `Bits` bits, uncompressed, sizes that add up.
void RequireBmp(const std::vector<std::uint8_t>& File, int W, int H, int Bits,
                const std::string& Name);

} // namespace artwork
