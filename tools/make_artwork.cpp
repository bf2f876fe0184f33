// Draws the demo artwork and writes it into the repository: the file skin "pak2", the picture
// skin, the form's icon, the component's palette image, and the image data inside the demo's
// form description. Usage: make_artwork <repository root>. Every run writes the same bytes.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr float kPi = 3.14159265358979f;

// ---------------------------------------------------------------------------------------------
// Colours and an RGBA float canvas.

struct Color {
    float r = 0, g = 0, b = 0; // 0..255
};

constexpr Color Hex(std::uint32_t v) {
    return {float((v >> 16) & 255), float((v >> 8) & 255), float(v & 255)};
}

constexpr Color kWhite = Hex(0xFFFFFF);
constexpr Color kBlack = Hex(0x000000);
constexpr Color kMetalSheen = Hex(0xFFEAB8);

Color Mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
Color Scale(Color c, float k) { return {c.r * k, c.g * k, c.b * k}; }
Color Add(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Color Lighten(Color c, float t) { return Mix(c, kWhite, t); }
Color Darken(Color c, float t) { return Mix(c, kBlack, t); }

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Smooth(float e0, float e1, float v) {
    const float t = Clamp01((v - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

struct Rgb8 {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb8&, const Rgb8&) = default;
};

constexpr Rgb8 kPureRed{255, 0, 0};
constexpr Rgb8 kLime{0, 255, 0};

std::uint8_t Channel8(float v) { return std::uint8_t(std::lround(std::clamp(v, 0.0f, 255.0f))); }
Rgb8 To8(Color c) { return {Channel8(c.r), Channel8(c.g), Channel8(c.b)}; }
Color FromRgb8(Rgb8 c) { return {float(c.r), float(c.g), float(c.b)}; }

class Canvas {
public:
    Canvas(int w, int h, Color fill = {}, float alpha = 0)
        : w_(w), h_(h), color_(std::size_t(w) * h, fill), alpha_(std::size_t(w) * h, alpha) {}

    int Width() const { return w_; }
    int Height() const { return h_; }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < w_ && y < h_; }
    Color& At(int x, int y) { return color_[Index(x, y)]; }
    Color At(int x, int y) const { return color_[Index(x, y)]; }
    float& Alpha(int x, int y) { return alpha_[Index(x, y)]; }
    float Alpha(int x, int y) const { return alpha_[Index(x, y)]; }

    // Composites colour c with coverage a over the pixel.
    void Blend(int x, int y, Color c, float a) {
        if (!Contains(x, y) || a <= 0) return;
        a = std::min(a, 1.0f);
        float& da = Alpha(x, y);
        Color& dc = At(x, y);
        const float oa = a + da * (1 - a);
        dc = Scale(Add(Scale(c, a), Scale(dc, da * (1 - a))), 1 / oa);
        da = oa;
    }
    void Set(int x, int y, Color c, float a = 1) {
        if (!Contains(x, y)) return;
        At(x, y) = c;
        Alpha(x, y) = a;
    }

private:
    std::size_t Index(int x, int y) const { return std::size_t(y) * w_ + x; }

    int w_, h_;
    std::vector<Color> color_;
    std::vector<float> alpha_;
};

// An image as stored in a file: 8 bits per channel, no alpha.
struct Pixels {
    int w = 0, h = 0;
    std::vector<Rgb8> px;
    Rgb8& At(int x, int y) { return px[std::size_t(y) * w + x]; }
    Rgb8 At(int x, int y) const { return px[std::size_t(y) * w + x]; }
};

Pixels MakePixels(int w, int h, Rgb8 fill = {}) {
    return {w, h, std::vector<Rgb8>(std::size_t(w) * h, fill)};
}

// An opaque canvas as 8-bit pixels.
Pixels Opaque(const Canvas& cv) {
    Pixels p = MakePixels(cv.Width(), cv.Height());
    for (int y = 0; y < cv.Height(); ++y)
        for (int x = 0; x < cv.Width(); ++x) p.At(x, y) = To8(cv.At(x, y));
    return p;
}

// Lime where a pixel is less than half covered, the pixel's own colour elsewhere. Used for edges
// whose partly covered pixels have already been blended against a dark outline.
Pixels KeyedHard(const Canvas& cv) {
    Pixels p = MakePixels(cv.Width(), cv.Height());
    for (int y = 0; y < cv.Height(); ++y)
        for (int x = 0; x < cv.Width(); ++x)
            p.At(x, y) = cv.Alpha(x, y) >= 0.5f ? To8(cv.At(x, y)) : kLime;
    return p;
}

// Lime where nothing is drawn; partly covered pixels are blended against the colour that will
// lie beneath them on screen.
Pixels KeyedOver(const Canvas& cv, const std::function<Color(int, int)>& beneath) {
    Pixels p = MakePixels(cv.Width(), cv.Height());
    for (int y = 0; y < cv.Height(); ++y)
        for (int x = 0; x < cv.Width(); ++x) {
            const float a = cv.Alpha(x, y);
            if (a < 0.02f) {
                p.At(x, y) = kLime;
                continue;
            }
            p.At(x, y) = To8(Mix(beneath(x, y), cv.At(x, y), Clamp01(a)));
        }
    return p;
}

// ---------------------------------------------------------------------------------------------
// Signed distance functions: negative inside, in pixels.

float SdCircle(float x, float y, float cx, float cy, float r) {
    return std::hypot(x - cx, y - cy) - r;
}

float SdBox(float x, float y, float x0, float y0, float x1, float y1, float r) {
    const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    const float qx = std::fabs(x - cx) - ((x1 - x0) / 2 - r);
    const float qy = std::fabs(y - cy) - ((y1 - y0) / 2 - r);
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) -
           r;
}

// Unsigned distance to the segment a-b.
float DistSegment(float x, float y, float ax, float ay, float bx, float by) {
    const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    const float len2 = dx * dx + dy * dy;
    const float t = len2 > 0 ? Clamp01((px * dx + py * dy) / len2) : 0;
    return std::hypot(px - dx * t, py - dy * t);
}

struct Point {
    float x, y;
};

// Signed distance to a closed polygon.
float SdPolygon(float x, float y, const std::vector<Point>& v) {
    float d = std::numeric_limits<float>::max();
    bool inside = false;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
        d = std::min(d, DistSegment(x, y, v[j].x, v[j].y, v[i].x, v[i].y));
        if ((v[i].y > y) != (v[j].y > y) &&
            x < (v[j].x - v[i].x) * (y - v[i].y) / (v[j].y - v[i].y) + v[i].x)
            inside = !inside;
    }
    return inside ? -d : d;
}

struct Box {
    int x0, y0, x1, y1;
};

// Fills the shape given by sdf, sampling the distance at pixel centres.
template <class Sdf, class Paint>
void Fill(Canvas& cv, Box box, const Sdf& sdf, const Paint& paint, float opacity = 1) {
    for (int y = std::max(box.y0, 0); y < std::min(box.y1, cv.Height()); ++y)
        for (int x = std::max(box.x0, 0); x < std::min(box.x1, cv.Width()); ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            const float cover = Clamp01(0.5f - sdf(px, py));
            if (cover > 0) cv.Blend(x, y, paint(px, py), cover * opacity);
        }
}

template <class Sdf> Point Gradient(const Sdf& sdf, float x, float y) {
    const float e = 0.25f;
    const float gx = sdf(x + e, y) - sdf(x - e, y), gy = sdf(x, y + e) - sdf(x, y - e);
    const float len = std::hypot(gx, gy);
    return len > 1e-6f ? Point{gx / len, gy / len} : Point{0, 0};
}

// Lightens a surface facing the light (from the top left) and darkens one facing away.
Color ShadeByNormal(Color c, Point n, float amount) {
    const float facing = (-n.x - n.y) * 0.70710678f;
    return facing > 0 ? Lighten(c, facing * amount) : Darken(c, -facing * amount);
}

// ---------------------------------------------------------------------------------------------
// Deterministic noise.

std::uint32_t MixBits(std::uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return h;
}

float Lattice(int x, int y, std::uint32_t seed) {
    const std::uint32_t h =
        MixBits(std::uint32_t(x) * 0x9E3779B1U ^ MixBits(std::uint32_t(y) + seed * 0x85EBCA77U));
    return float(h >> 8) / float(1 << 24);
}

// Value noise in 0..1; with a period it tiles every `period` lattice cells.
float ValueNoise(float x, float y, std::uint32_t seed, int period = 0) {
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    const float fx = x - ix, fy = y - iy;
    auto wrap = [period](int v) { return period > 0 ? ((v % period) + period) % period : v; };
    const float a = Lattice(wrap(ix), wrap(iy), seed), b = Lattice(wrap(ix + 1), wrap(iy), seed);
    const float c = Lattice(wrap(ix), wrap(iy + 1), seed);
    const float d = Lattice(wrap(ix + 1), wrap(iy + 1), seed);
    const float u = fx * fx * (3 - 2 * fx), v = fy * fy * (3 - 2 * fy);
    return (a + (b - a) * u) + ((c + (d - c) * u) - (a + (b - a) * u)) * v;
}

// Fractal noise in roughly -1..1.
float Fbm(float x, float y, std::uint32_t seed, int octaves, int period = 0) {
    float sum = 0, amp = 0.5f, norm = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amp * (ValueNoise(x, y, seed + i * 101, period) * 2 - 1);
        norm += amp;
        x *= 2;
        y *= 2;
        period *= 2;
        amp *= 0.5f;
    }
    return sum / norm;
}

// ---------------------------------------------------------------------------------------------
// Checks and file output.

void Require(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error("check failed: " + what);
}

void Put16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(std::uint8_t(v & 255));
    out.push_back(std::uint8_t((v >> 8) & 255));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

void PutInfoHeader(std::vector<std::uint8_t>& out, int w, int h, int bits, std::uint32_t imageSize,
                   std::uint32_t colorsUsed) {
    Put32(out, 40);
    Put32(out, std::uint32_t(w));
    Put32(out, std::uint32_t(h));
    Put16(out, 1);
    Put16(out, unsigned(bits));
    Put32(out, 0); // BI_RGB
    Put32(out, imageSize);
    Put32(out, 2835); // 72 dpi
    Put32(out, 2835);
    Put32(out, colorsUsed);
    Put32(out, 0);
}

void PutFileHeader(std::vector<std::uint8_t>& out, std::uint32_t fileSize, std::uint32_t offset) {
    out.push_back('B');
    out.push_back('M');
    Put32(out, fileSize);
    Put32(out, 0);
    Put32(out, offset);
}

std::uint32_t RowBytes(int w, int bits) { return std::uint32_t((w * bits + 31) / 32 * 4); }

// 24 bits per pixel, uncompressed, bottom-up.
std::vector<std::uint8_t> EncodeBmp24(const Pixels& p) {
    const std::uint32_t row = RowBytes(p.w, 24), image = row * p.h;
    std::vector<std::uint8_t> out;
    PutFileHeader(out, 54 + image, 54);
    PutInfoHeader(out, p.w, p.h, 24, image, 0);
    for (int y = p.h - 1; y >= 0; --y) {
        for (int x = 0; x < p.w; ++x) {
            const Rgb8 c = p.At(x, y);
            out.insert(out.end(), {c.b, c.g, c.r});
        }
        out.resize(out.size() + (row - p.w * 3), 0);
    }
    return out;
}

struct Indexed {
    int w = 0, h = 0;
    std::array<Rgb8, 256> palette{};
    std::vector<std::uint8_t> index;
    Rgb8 At(int x, int y) const { return palette[index[std::size_t(y) * w + x]]; }
};

// 8 bits per pixel with a 256-entry colour table, uncompressed, bottom-up.
std::vector<std::uint8_t> EncodeBmp8(const Indexed& img) {
    const std::uint32_t row = RowBytes(img.w, 8), image = row * img.h, offset = 54 + 256 * 4;
    std::vector<std::uint8_t> out;
    PutFileHeader(out, offset + image, offset);
    PutInfoHeader(out, img.w, img.h, 8, image, 256);
    for (const Rgb8& c : img.palette) out.insert(out.end(), {c.b, c.g, c.r, 0});
    for (int y = img.h - 1; y >= 0; --y) {
        const auto* first = img.index.data() + std::size_t(y) * img.w;
        out.insert(out.end(), first, first + img.w);
        out.resize(out.size() + (row - img.w), 0);
    }
    return out;
}

// One 16x16 image, 24 bits per pixel, fully opaque.
std::vector<std::uint8_t> EncodeIco24(const Pixels& p) {
    Require(p.w == 16 && p.h == 16, "icon size 16x16");
    const std::uint32_t xorBytes = RowBytes(16, 24) * 16, andBytes = RowBytes(16, 1) * 16;
    const std::uint32_t resource = 40 + xorBytes + andBytes;
    std::vector<std::uint8_t> out;
    Put16(out, 0);
    Put16(out, 1);
    Put16(out, 1);
    out.insert(out.end(), {16, 16, 0, 0});
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, resource);
    Put32(out, 22);
    Put32(out, 40);
    Put32(out, 16);
    Put32(out, 32); // the XOR image and the AND mask
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);
    Put32(out, xorBytes + andBytes);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);
    for (int y = 15; y >= 0; --y)
        for (int x = 0; x < 16; ++x) {
            const Rgb8 c = p.At(x, y);
            out.insert(out.end(), {c.b, c.g, c.r});
        }
    out.resize(out.size() + andBytes, 0);
    Require(out.size() == 22 + resource, "icon file size");
    return out;
}

void WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!f) throw std::runtime_error("cannot write " + path.string());
}

void WriteText(const fs::path& path, const std::string& text) {
    WriteFile(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::string ReadText(const fs::path& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

int CountColor(const Pixels& p, Rgb8 c) { return int(std::count(p.px.begin(), p.px.end(), c)); }

void RequireBmp(const std::vector<std::uint8_t>& file, int w, int h, int bits,
                const std::string& name) {
    auto u32 = [&](std::size_t at) {
        return std::uint32_t(file[at]) | std::uint32_t(file[at + 1]) << 8 |
               std::uint32_t(file[at + 2]) << 16 | std::uint32_t(file[at + 3]) << 24;
    };
    Require(file.size() >= 54 && file[0] == 'B' && file[1] == 'M', name + ": BMP header");
    Require(u32(2) == file.size(), name + ": file size field");
    Require(int(u32(18)) == w && int(u32(22)) == h,
            name + ": size " + std::to_string(w) + "x" + std::to_string(h));
    Require((file[28] | file[29] << 8) == bits,
            name + ": " + std::to_string(bits) + " bits per pixel");
    Require(u32(30) == 0, name + ": uncompressed");
    Require(u32(10) + RowBytes(w, bits) * h == file.size(), name + ": pixel data size");
}

// ---------------------------------------------------------------------------------------------
// Palette quantization for the 8-bit images.

float Dist2(Color a, Color b) {
    const float dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr * 0.30f + dg * dg * 0.59f + db * db * 0.11f;
}

struct WeightedColor {
    Color c;
    float weight;
};

// Median cut over a weighted colour list, refined by a few rounds of k-means.
std::vector<Color> BuildPalette(std::vector<WeightedColor> colors, int count) {
    struct Range {
        std::size_t begin, end;
        float error;
        int axis;
    };
    auto channel = [](const Color& c, int axis) { return axis == 0 ? c.r : axis == 1 ? c.g : c.b; };
    auto measure = [&](std::size_t begin, std::size_t end) {
        double sum[3] = {}, sq[3] = {}, weight = 0;
        for (std::size_t i = begin; i < end; ++i)
            for (int a = 0; a < 3; ++a) {
                const double v = channel(colors[i].c, a), w = colors[i].weight;
                sum[a] += v * w;
                sq[a] += v * v * w;
                if (a == 0) weight += w;
            }
        Range r{begin, end, 0, 0};
        double best = -1;
        for (int a = 0; a < 3; ++a) {
            const double var = sq[a] - sum[a] * sum[a] / std::max(weight, 1e-9);
            r.error += float(var);
            if (var > best) best = var, r.axis = a;
        }
        return r;
    };
    std::vector<Range> ranges{measure(0, colors.size())};
    while (int(ranges.size()) < count) {
        auto worst =
            std::max_element(ranges.begin(), ranges.end(),
                             [](const Range& a, const Range& b) { return a.error < b.error; });
        if (worst->end - worst->begin < 2 || worst->error <= 0) break;
        const Range r = *worst;
        std::sort(colors.begin() + long(r.begin), colors.begin() + long(r.end),
                  [&](const WeightedColor& a, const WeightedColor& b) {
                      return channel(a.c, r.axis) < channel(b.c, r.axis);
                  });
        double total = 0;
        for (std::size_t i = r.begin; i < r.end; ++i) total += colors[i].weight;
        double run = 0;
        std::size_t split = r.begin + 1;
        for (std::size_t i = r.begin; i < r.end - 1; ++i) {
            run += colors[i].weight;
            split = i + 1;
            if (run >= total / 2) break;
        }
        *worst = measure(r.begin, split);
        ranges.push_back(measure(split, r.end));
    }
    std::vector<Color> palette;
    for (const Range& r : ranges) {
        Color sum{};
        float weight = 0;
        for (std::size_t i = r.begin; i < r.end; ++i) {
            sum = Add(sum, Scale(colors[i].c, colors[i].weight));
            weight += colors[i].weight;
        }
        palette.push_back(Scale(sum, 1 / std::max(weight, 1e-9f)));
    }
    for (int round = 0; round < 6; ++round) {
        std::vector<Color> sum(palette.size());
        std::vector<float> weight(palette.size(), 0);
        for (const WeightedColor& wc : colors) {
            std::size_t best = 0;
            float bestDist = std::numeric_limits<float>::max();
            for (std::size_t i = 0; i < palette.size(); ++i) {
                const float d = Dist2(wc.c, palette[i]);
                if (d < bestDist) bestDist = d, best = i;
            }
            sum[best] = Add(sum[best], Scale(wc.c, wc.weight));
            weight[best] += wc.weight;
        }
        for (std::size_t i = 0; i < palette.size(); ++i)
            if (weight[i] > 0) palette[i] = Scale(sum[i], 1 / weight[i]);
    }
    return palette;
}

// Maps an opaque canvas to a 256-colour image. Pixels for which `reserved` is true get palette
// entry 0 (colour `reservedColor`) and nothing else does; no other entry is pure red or lime.
// Error diffusion keeps gradients smooth.
Indexed Quantize(const Canvas& cv, const std::function<bool(int, int)>& reserved,
                 Rgb8 reservedColor, bool dither) {
    Indexed out;
    out.w = cv.Width();
    out.h = cv.Height();
    out.index.assign(std::size_t(out.w) * out.h, 0);

    // Histogram over 5 bits per channel, each bin holding its mean colour.
    std::vector<Color> binSum(32768);
    std::vector<float> binCount(32768, 0);
    for (int y = 0; y < out.h; ++y)
        for (int x = 0; x < out.w; ++x) {
            if (reserved(x, y)) continue;
            const Rgb8 c = To8(cv.At(x, y));
            const int bin = (c.r >> 3) << 10 | (c.g >> 3) << 5 | (c.b >> 3);
            binSum[bin] = Add(binSum[bin], FromRgb8(c));
            binCount[bin] += 1;
        }
    std::vector<WeightedColor> colors;
    for (int i = 0; i < 32768; ++i)
        if (binCount[i] > 0) colors.push_back({Scale(binSum[i], 1 / binCount[i]), binCount[i]});
    std::vector<Color> built = BuildPalette(std::move(colors), 255);

    std::vector<Rgb8> entries;
    for (const Color& c : built) {
        Rgb8 e = To8(c);
        if (e == kPureRed) e.r = 254;
        if (e == kLime) e.g = 254;
        entries.push_back(e);
    }
    out.palette.fill(Rgb8{0, 0, 0});
    out.palette[0] = reservedColor;
    for (std::size_t i = 0; i < entries.size(); ++i) out.palette[i + 1] = entries[i];
    const int used = int(entries.size()) + 1;

    auto nearest = [&](Color c) {
        int best = 1;
        float bestDist = std::numeric_limits<float>::max();
        for (int i = 1; i < used; ++i) {
            const float d = Dist2(c, FromRgb8(out.palette[i]));
            if (d < bestDist) bestDist = d, best = i;
        }
        return best;
    };

    std::vector<Color> error(std::size_t(out.w + 2) * 2);
    auto err = [&](int row, int x) -> Color& {
        return error[std::size_t(row & 1) * (out.w + 2) + x + 1];
    };
    for (int y = 0; y < out.h; ++y) {
        for (int x = -1; x <= out.w; ++x) err(y + 1, x) = {};
        const bool forward = y % 2 == 0;
        for (int i = 0; i < out.w; ++i) {
            const int x = forward ? i : out.w - 1 - i, step = forward ? 1 : -1;
            if (reserved(x, y)) {
                out.index[std::size_t(y) * out.w + x] = 0;
                continue;
            }
            Color want = cv.At(x, y);
            if (dither) want = Add(want, err(y, x));
            want = {std::clamp(want.r, 0.0f, 255.0f), std::clamp(want.g, 0.0f, 255.0f),
                    std::clamp(want.b, 0.0f, 255.0f)};
            const int idx = nearest(want);
            out.index[std::size_t(y) * out.w + x] = std::uint8_t(idx);
            if (!dither) continue;
            const Color got = FromRgb8(out.palette[idx]);
            const Color e = Scale({want.r - got.r, want.g - got.g, want.b - got.b}, 0.85f);
            err(y, x + step) = Add(err(y, x + step), Scale(e, 7.0f / 16));
            err(y + 1, x - step) = Add(err(y + 1, x - step), Scale(e, 3.0f / 16));
            err(y + 1, x) = Add(err(y + 1, x), Scale(e, 5.0f / 16));
            err(y + 1, x + step) = Add(err(y + 1, x + step), Scale(e, 1.0f / 16));
        }
    }
    return out;
}

Pixels Expand(const Indexed& img) {
    Pixels p = MakePixels(img.w, img.h);
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) p.At(x, y) = img.At(x, y);
    return p;
}

// ---------------------------------------------------------------------------------------------
// Height-field rendering: a surface described by height, albedo and shininess, lit from the top
// left, supersampled.

struct Surface {
    float z = 0;
    Color albedo;
    float shine = 0;      // strength of the glossy highlight
    Color sheen = kWhite; // colour of the highlight
    bool covered = true;  // false where the object does not reach: the pixel's alpha drops
};

struct Light {
    float x, y, z;
};

Light Normalized(float x, float y, float z) {
    const float len = std::sqrt(x * x + y * y + z * z);
    return {x / len, y / len, z / len};
}

const Light kLight = Normalized(-0.5f, -0.65f, 0.75f);

Color ShadeSurface(const Surface& s, float dzdx, float dzdy, float power) {
    dzdx = std::clamp(dzdx, -2.5f, 2.5f);
    dzdy = std::clamp(dzdy, -2.5f, 2.5f);
    const float len = std::sqrt(dzdx * dzdx + dzdy * dzdy + 1);
    const float nx = -dzdx / len, ny = -dzdy / len, nz = 1 / len;
    const float diffuse = std::max(0.0f, nx * kLight.x + ny * kLight.y + nz * kLight.z);
    const float lit = 0.42f + 0.58f * diffuse / kLight.z;
    const Light half = Normalized(kLight.x, kLight.y, kLight.z + 1);
    const float nh = std::max(0.0f, nx * half.x + ny * half.y + nz * half.z);
    const float flat = std::pow(half.z, power);
    const float glint = std::max(0.0f, std::pow(nh, power) - flat) / (1 - flat);
    return Add(Scale(s.albedo, lit), Scale(s.sheen, glint * s.shine));
}

// Renders w x h pixels with `scale` x `scale` samples each. Heights are taken on the sample grid,
// so the slope at a sample comes from its neighbours. A pixel's alpha is the share of its samples
// that are covered, and its colour their mean.
template <class SurfaceFn>
Canvas RenderRelief(int w, int h, int scale, float power, const SurfaceFn& surface) {
    Canvas cv(w, h);
    const int sw = w * scale + 2;
    const float step = 1.0f / scale;
    std::array<std::vector<Surface>, 3> rows;
    auto sampleRow = [&](int j, std::vector<Surface>& row) {
        row.resize(std::size_t(sw));
        const float y = (j + 0.5f) * step;
        for (int i = 0; i < sw; ++i) row[std::size_t(i)] = surface((i - 1 + 0.5f) * step, y);
    };
    std::vector<Color> acc(static_cast<std::size_t>(w));
    std::vector<int> count(static_cast<std::size_t>(w));
    sampleRow(-1, rows[0]);
    sampleRow(0, rows[1]);
    for (int j = 0; j < h * scale; ++j) {
        sampleRow(j + 1, rows[2]);
        if (j % scale == 0) {
            std::fill(acc.begin(), acc.end(), Color{});
            std::fill(count.begin(), count.end(), 0);
        }
        for (int i = 0; i < w * scale; ++i) {
            const std::size_t k = std::size_t(i) + 1, x = std::size_t(i / scale);
            if (!rows[1][k].covered) continue;
            const float dzdx = (rows[1][k + 1].z - rows[1][k - 1].z) / (2 * step);
            const float dzdy = (rows[2][k].z - rows[0][k].z) / (2 * step);
            acc[x] = Add(acc[x], ShadeSurface(rows[1][k], dzdx, dzdy, power));
            ++count[x];
        }
        if (j % scale == scale - 1)
            for (int x = 0; x < w; ++x) {
                const int n = count[std::size_t(x)];
                if (n > 0)
                    cv.Set(x, j / scale, Scale(acc[std::size_t(x)], 1.0f / float(n)),
                           float(n) / float(scale * scale));
            }
        std::swap(rows[0], rows[1]);
        std::swap(rows[1], rows[2]);
    }
    return cv;
}

// Raises an object onto a surface: where the object stands higher, it replaces what is beneath.
void Raise(Surface& under, const Surface& object, float sdf) {
    if (sdf < 0 && object.z >= under.z) under = object;
}

// ---------------------------------------------------------------------------------------------
// Stroke lettering for engraved names: each glyph is a set of polylines in a box one unit high.

struct Glyph {
    float width;
    std::vector<std::vector<Point>> strokes;
};

std::vector<Point> Arc(float cx, float cy, float rx, float ry, float from, float to, int steps) {
    std::vector<Point> pts;
    for (int i = 0; i <= steps; ++i) {
        const float a = from + (to - from) * float(i) / float(steps);
        pts.push_back({cx + rx * std::cos(a), cy + ry * std::sin(a)});
    }
    return pts;
}

Glyph LetterGlyph(char c) {
    switch (c) {
    case 'K':
        return {0.62f, {{{0, 0}, {0, 1}}, {{0.6f, 0}, {0.02f, 0.6f}}, {{0.2f, 0.42f}, {0.62f, 1}}}};
    case 'O':
        return {0.74f, {Arc(0.37f, 0.5f, 0.37f, 0.5f, 0, 2 * kPi, 40)}};
    case 'R': {
        std::vector<Point> bowl{{0, 0}, {0.34f, 0}};
        for (const Point& p : Arc(0.34f, 0.25f, 0.24f, 0.25f, -kPi / 2, kPi / 2, 16))
            bowl.push_back(p);
        bowl.push_back({0, 0.5f});
        return {0.6f, {{{0, 0}, {0, 1}}, bowl, {{0.3f, 0.5f}, {0.6f, 1}}}};
    }
    case 'V':
        return {0.7f, {{{0, 0}, {0.35f, 1}, {0.7f, 0}}}};
    case 'E':
        return {0.54f, {{{0.54f, 0}, {0, 0}, {0, 1}, {0.54f, 1}}, {{0, 0.5f}, {0.44f, 0.5f}}}};
    case 'L':
        return {0.52f, {{{0, 0}, {0, 1}, {0.52f, 1}}}};
    default:
        return {0.5f, {}};
    }
}

// Line segments of a word set with cap height `height` and its top-left corner at (x, y).
std::vector<std::array<Point, 2>> WordSegments(const std::string& word, float x, float y,
                                               float height, float spacing) {
    std::vector<std::array<Point, 2>> segs;
    for (char ch : word) {
        const Glyph g = LetterGlyph(ch);
        for (const auto& stroke : g.strokes)
            for (std::size_t i = 1; i < stroke.size(); ++i)
                segs.push_back({Point{x + stroke[i - 1].x * height, y + stroke[i - 1].y * height},
                                Point{x + stroke[i].x * height, y + stroke[i].y * height}});
        x += (g.width + spacing) * height;
    }
    return segs;
}

float WordWidth(const std::string& word, float height, float spacing) {
    float w = 0;
    for (char ch : word) w += (LetterGlyph(ch).width + spacing) * height;
    return w - spacing * height;
}

float DistSegments(float x, float y, const std::vector<std::array<Point, 2>>& segs) {
    float d = std::numeric_limits<float>::max();
    for (const auto& s : segs) d = std::min(d, DistSegment(x, y, s[0].x, s[0].y, s[1].x, s[1].y));
    return d;
}

// =============================================================================================
// The file skin "pak2": a dark blue title bar, a slightly lighter border, a light background.

namespace pak2 {

constexpr int kBarHeight = 34;
constexpr int kSide = 6;
constexpr int kBottom = 6;
constexpr int kTopCornerWidth = 24;
constexpr int kBottomCorner = 16;
constexpr int kStretch = 8;
constexpr float kTopRadius = 7;
constexpr float kBottomRadius = 4;

constexpr int kButtonWidth = 26;
constexpr int kButtonHeight = 22;
constexpr int kButtonTop = 6;
constexpr int kCloseRight = 32;
constexpr int kMaximizeRight = 60;
constexpr int kMinimizeRight = 88;
constexpr int kIconLeft = 9;
constexpr int kIconTop = 9;
constexpr int kCaptionLeft = 32;
constexpr int kCaptionTop = 8;

constexpr Color kOutline = Hex(0x0A142A);
constexpr Color kBorder = Hex(0x31558F);
constexpr Color kInnerDark = Hex(0x132848);
constexpr Color kInnerLight = Hex(0x5A7DB5);
constexpr Color kSeparator = Hex(0x0D1B36);

// The title bar's colour in row y, before edge shading.
Color BarColor(int y) {
    const float t = Clamp01((y - 1.0f) / 32.0f);
    Color c = Mix(Hex(0x3A63A6), Hex(0x17315F), t);
    c = Lighten(c, 0.07f * (1 - Smooth(0, 16, float(y))));
    return c;
}

// The whole frame drawn at a small size; the pieces are cut from it.
Canvas RenderFrame(int w, int h) {
    Canvas cv(w, h);
    auto outer = [=](float x, float y) {
        return SdBox(x, y, 0, 0, float(w), float(h), y < h / 2.0f ? kTopRadius : kBottomRadius);
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float px = x + 0.5f, py = y + 0.5f, s = outer(px, py);
            const float coverOuter = Clamp01(0.5f - s);
            if (coverOuter <= 0) continue;
            cv.Blend(x, y, kOutline, coverOuter);
            const float coverInner = Clamp01(0.5f - (s + 1));
            if (coverInner <= 0) continue;
            Color c;
            if (y < kBarHeight) {
                c = BarColor(y);
                if (y == kBarHeight - 1 && x >= kSide - 1 && x <= w - kSide) c = kSeparator;
            } else {
                c = kBorder;
                if (y == h - kBottom && x >= kSide - 1 && x <= w - kSide)
                    c = kInnerLight;
                else if (x == kSide - 1 && y < h - kBottom)
                    c = kInnerDark;
                else if (x == w - kSide && y < h - kBottom)
                    c = kInnerLight;
            }
            const float rim = Clamp01(2.5f + s);
            if (rim > 0) c = ShadeByNormal(c, Gradient(outer, px, py), 0.42f * rim);
            cv.Blend(x, y, c, coverInner);
        }
    for (int y = kBarHeight; y < h - kBottom; ++y)
        for (int x = kSide; x < w - kSide; ++x) cv.Set(x, y, {}, 0);

    // Resize grip: a small gusset in the bottom-right corner with diagonal ridges.
    for (int v = 0; v < kBottomCorner; ++v)
        for (int u = 0; u < kBottomCorner; ++u) {
            const int x = w - kBottomCorner + u, y = h - kBottomCorner + v, sum = u + v;
            const bool inClient = x < w - kSide && y < h - kBottom;
            if (inClient && sum >= 16) cv.Set(x, y, sum == 16 ? kInnerLight : kBorder);
            if (cv.Alpha(x, y) < 1 || outer(x + 0.5f, y + 0.5f) > -2) continue;
            if (u < 6 || v < 6) continue;
            if (sum == 18 || sum == 22 || sum == 26) cv.Set(x, y, Hex(0x8FB0E0));
            if (sum == 19 || sum == 23 || sum == 27) cv.Set(x, y, Hex(0x0F1F3C));
        }
    return cv;
}

Canvas Crop(const Canvas& cv, int x0, int y0, int w, int h) {
    Canvas out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.Set(x, y, cv.At(x0 + x, y0 + y), cv.Alpha(x0 + x, y0 + y));
    return out;
}

enum class Glyph { Minimize, Maximize, Restore, Close };
enum class State { Normal, Hot, Pressed };

struct ButtonLook {
    Color outline, top, bottom, glyph;
};

ButtonLook LookFor(Glyph glyph, State state) {
    const bool close = glyph == Glyph::Close;
    switch (state) {
    case State::Normal:
        return {Hex(0x0B1730), Hex(0x4A6FA8), Hex(0x284A80), Hex(0xDCE6F5)};
    case State::Hot:
        if (close) return {Hex(0x3E0B06), Hex(0xEE6A52), Hex(0xB52A1C), Hex(0xFFFFFF)};
        return {Hex(0x0B1730), Hex(0x6B97DA), Hex(0x3B66AE), Hex(0xFFFFFF)};
    case State::Pressed:
        if (close) return {Hex(0x2E0804), Hex(0x7A170E), Hex(0x9E2B1C), Hex(0xE8C8C2)};
        return {Hex(0x081226), Hex(0x1A3360), Hex(0x294A7E), Hex(0xB9C9E2)};
    }
    return {};
}

// Fills a pixel-aligned rectangle of glyph ink.
void Ink(Canvas& cv, int x0, int y0, int x1, int y1, Color c, float a, int dx, int dy) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) cv.Blend(x + dx, y + dy, c, a);
}

// A square outline with a thick top, as on a window's maximize symbol.
void InkFrame(Canvas& cv, int x0, int y0, int x1, int y1, Color c, float a, int dx, int dy) {
    Ink(cv, x0, y0, x1, y0 + 2, c, a, dx, dy);
    Ink(cv, x0, y0 + 2, x0 + 1, y1, c, a, dx, dy);
    Ink(cv, x1 - 1, y0 + 2, x1, y1, c, a, dx, dy);
    Ink(cv, x0 + 1, y1 - 1, x1 - 1, y1, c, a, dx, dy);
}

void DrawGlyph(Canvas& cv, Glyph glyph, Color c, float a, int dx, int dy) {
    switch (glyph) {
    case Glyph::Minimize:
        Ink(cv, 8, 14, 18, 16, c, a, dx, dy);
        break;
    case Glyph::Maximize:
        InkFrame(cv, 8, 6, 18, 16, c, a, dx, dy);
        break;
    case Glyph::Restore: {
        // The back window shows only where the front one does not cover it.
        Canvas back(kButtonWidth, kButtonHeight);
        InkFrame(back, 11, 5, 19, 12, c, 1, 0, 0);
        for (int y = 0; y < kButtonHeight; ++y)
            for (int x = 0; x < kButtonWidth; ++x) {
                const bool covered = x >= 7 && x < 15 && y >= 9 && y < 17;
                if (back.Alpha(x, y) > 0 && !covered) cv.Blend(x + dx, y + dy, c, a);
            }
        InkFrame(cv, 7, 9, 15, 17, c, a, dx, dy);
        break;
    }
    case Glyph::Close: {
        auto cross = [](float x, float y) {
            return std::min(DistSegment(x, y, 8.5f, 6.5f, 17.5f, 15.5f),
                            DistSegment(x, y, 17.5f, 6.5f, 8.5f, 15.5f)) -
                   1.05f;
        };
        Fill(
            cv, {dx, dy, kButtonWidth + dx, kButtonHeight + dy},
            [&](float x, float y) { return cross(x - dx, y - dy); },
            [&](float, float) { return c; }, a);
        break;
    }
    }
}

Canvas RenderButton(Glyph glyph, State state) {
    Canvas cv(kButtonWidth, kButtonHeight);
    const ButtonLook look = LookFor(glyph, state);
    auto shape = [](float x, float y) {
        return SdBox(x, y, 0, 0, float(kButtonWidth), float(kButtonHeight), 4.5f);
    };
    const Box all{0, 0, kButtonWidth, kButtonHeight};
    Fill(cv, all, shape, [&](float, float) { return look.outline; });
    const bool pressed = state == State::Pressed;
    Fill(
        cv, all, [&](float x, float y) { return shape(x, y) + 1; },
        [&](float, float y) {
            Color c = Mix(look.top, look.bottom, Smooth(1, 21, y));
            if (!pressed && y < 2.5f) c = Lighten(c, 0.28f);
            if (pressed && y < 3.5f) c = Darken(c, 0.3f * (3.5f - y) / 2);
            return c;
        });
    const int shift = pressed ? 1 : 0;
    if (!pressed) DrawGlyph(cv, glyph, Hex(0x06101F), 0.55f, 0, 1);
    DrawGlyph(cv, glyph, look.glyph, 1, shift, shift);
    return cv;
}

// A strip of frames side by side, keyed against the title bar beneath.
Pixels ButtonStrip(const std::vector<std::pair<Glyph, State>>& frames, const Canvas& frame) {
    Pixels strip = MakePixels(kButtonWidth * int(frames.size()), kButtonHeight);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Canvas cv = RenderButton(frames[i].first, frames[i].second);
        const Pixels keyed = KeyedOver(cv, [&](int, int y) {
            return frame.At(kTopCornerWidth + 2, y + kButtonTop); // the bar under the buttons
        });
        for (int y = 0; y < kButtonHeight; ++y)
            for (int x = 0; x < kButtonWidth; ++x)
                strip.At(int(i) * kButtonWidth + x, y) = keyed.At(x, y);
    }
    return strip;
}

// A light tile that repeats without seams: linen-like threads over soft mottling.
Pixels Background() {
    Canvas cv(64, 64, {}, 1);
    std::array<float, 64> row{}, col{};
    for (int i = 0; i < 64; ++i) {
        row[std::size_t(i)] = Lattice(i, 0, 71) * 2 - 1;
        col[std::size_t(i)] = Lattice(0, i, 73) * 2 - 1;
    }
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const float mottle = Fbm(x / 16.0f, y / 16.0f, 17, 3, 4);
            const float grain = Lattice(x, y, 19) * 2 - 1;
            const float v =
                mottle * 2.6f + (row[std::size_t(y)] + col[std::size_t(x)]) * 1.1f + grain * 1.0f;
            cv.At(x, y) = Add(Hex(0xE6EBF1), {v, v, v * 0.9f});
        }
    return Opaque(cv);
}

struct Piece {
    const char* name;
    Pixels pixels;
};

std::vector<Piece> Make() {
    const int w = 80, h = 80;
    const Canvas frame = RenderFrame(w, h);
    auto piece = [&](int x, int y, int pw, int ph) { return KeyedHard(Crop(frame, x, y, pw, ph)); };
    std::vector<Piece> pieces;
    pieces.push_back({"LeftTop", piece(0, 0, kTopCornerWidth, kBarHeight)});
    pieces.push_back({"CenterTop", piece(kTopCornerWidth, 0, kStretch, kBarHeight)});
    pieces.push_back({"RightTop", piece(w - kTopCornerWidth, 0, kTopCornerWidth, kBarHeight)});
    pieces.push_back({"CenterLeft", piece(0, kBarHeight + 4, kSide, kStretch)});
    pieces.push_back({"CenterRight", piece(w - kSide, kBarHeight + 4, kSide, kStretch)});
    pieces.push_back({"LeftDown", piece(0, h - kBottomCorner, kBottomCorner, kBottomCorner)});
    pieces.push_back({"CenterDown", piece(kBottomCorner + 4, h - kBottom, kStretch, kBottom)});
    pieces.push_back(
        {"RightDown", piece(w - kBottomCorner, h - kBottomCorner, kBottomCorner, kBottomCorner)});
    pieces.push_back({"Background", Background()});
    pieces.push_back({"Minimize", ButtonStrip({{Glyph::Minimize, State::Normal},
                                               {Glyph::Minimize, State::Hot},
                                               {Glyph::Minimize, State::Pressed}},
                                              frame)});
    pieces.push_back({"Maximize", ButtonStrip({{Glyph::Maximize, State::Normal},
                                               {Glyph::Restore, State::Normal},
                                               {Glyph::Maximize, State::Hot},
                                               {Glyph::Restore, State::Hot},
                                               {Glyph::Maximize, State::Pressed},
                                               {Glyph::Restore, State::Pressed}},
                                              frame)});
    pieces.push_back({"Close", ButtonStrip({{Glyph::Close, State::Normal},
                                            {Glyph::Close, State::Hot},
                                            {Glyph::Close, State::Pressed}},
                                           frame)});
    return pieces;
}

// Edge pieces are stretched along their length, so every line across them must be the same.
bool UniformAlong(const Pixels& p, bool horizontal) {
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            if (!(p.At(x, y) == (horizontal ? p.At(0, y) : p.At(x, 0)))) return false;
    return true;
}

std::string SkinIni() {
    auto line = [](const char* key, int value) {
        return std::string(key) + "=" + std::to_string(value) + "\r\n";
    };
    return "[SKIN]\r\n" + line("CAPTION_HEIGHT", kBarHeight) + line("CAPTION_HPOS", kCaptionLeft) +
           line("CAPTION_VPOS", kCaptionTop) + line("STABLEHEIGHT", 600) +
           line("STABLEWIDTH", 800) + line("ICONLEFT", kIconLeft) + line("ICONTOP", kIconTop) +
           line("LOCKSIZE", 0) + line("IMGCLOSEPOS_RIGHT", kCloseRight) +
           line("IMGCLOSEPOS_TOP", kButtonTop) + line("IMGMAXIMIZEPOS_RIGHT", kMaximizeRight) +
           line("IMGMAXIMIZEPOS_TOP", kButtonTop) + line("IMGMINIMIZEPOS_RIGHT", kMinimizeRight) +
           line("IMGMINIMIZEPOS_TOP", kButtonTop);
}

void Write(const fs::path& dir) {
    for (const Piece& p : Make()) {
        const std::string name = std::string(p.name) + ".bmp";
        Require(CountColor(p.pixels, kPureRed) == 0, name + ": no pure red");
        if (std::string(p.name) == "CenterTop" || std::string(p.name) == "CenterDown")
            Require(UniformAlong(p.pixels, true), name + ": uniform along its length");
        if (std::string(p.name) == "CenterLeft" || std::string(p.name) == "CenterRight")
            Require(UniformAlong(p.pixels, false), name + ": uniform along its length");
        if (std::string(p.name) == "Background")
            Require(CountColor(p.pixels, kLime) == 0, name + ": no lime");
        const std::vector<std::uint8_t> bytes = EncodeBmp24(p.pixels);
        RequireBmp(bytes, p.pixels.w, p.pixels.h, 24, name);
        WriteFile(dir / name, bytes);
    }
    WriteText(dir / "skin.ini", SkinIni());
    std::printf("pak2: 12 images and skin.ini written to %s\n", dir.string().c_str());
}

} // namespace pak2

// =============================================================================================
// The picture skin: one 800x600 picture of the whole window in deep teal and bronze, whose pure
// red margin gives the window its outline, and a jewel close button.

namespace picture {

constexpr int kW = 800;
constexpr int kH = 600;

constexpr float kInsetX = 6;   // margin along the sides
constexpr float kInsetY = 5;   // margin along the top and bottom
constexpr float kBlock = 32;   // corner blocks reach from 2 px to here
constexpr float kNotch = 7;    // radius of the notch cut into three corner blocks
constexpr float kScallop = 21; // and where a scallop is cut into their outer edges

// The content area inside the frame.
constexpr float kHoleX0 = 26, kHoleY0 = 40, kHoleX1 = 774, kHoleY1 = 576;

// Profile of the frame: a bead along the outline, a flat field, a gilt fillet along the content.
constexpr float kBeadWidth = 7.5f;
constexpr float kFilletWidth = 5.5f;

// Middle lines of the field, where its pearls sit.
constexpr float kPearlTop = (kInsetY + kBeadWidth + kHoleY0 - kFilletWidth) / 2;
constexpr float kPearlBottom = (kInsetY + kBeadWidth + (kH - kHoleY1) - kFilletWidth) / 2;
constexpr float kPearlSide = (kInsetX + kBeadWidth + kHoleX0 - kFilletWidth) / 2;

// Seat of the close button, which the component draws at (685, 24) with 83x83 frames.
constexpr float kSeatX = 685 + 41.5f, kSeatY = 24 + 41.5f;
constexpr float kSeatOuter = 44, kSeatRecess = 37.5f;

// Title plate at the top centre.
constexpr float kPlateX0 = 264, kPlateY0 = 3, kPlateX1 = 536, kPlateY1 = 50;

constexpr Color kOutline = Hex(0x1A0F06);
constexpr Color kBronzeField = Hex(0x6E4A22);
constexpr Color kBronzeBead = Hex(0xA57A3E);
constexpr Color kGilt = Hex(0xC29A55);
constexpr Color kPlateBronze = Hex(0x9C7138);
constexpr Color kTealMid = Hex(0x175660);
constexpr Color kTealDeep = Hex(0x0B3239);
constexpr Color kPanelInner = Hex(0x0A2A30);
constexpr Color kRecess = Hex(0x0E1B1C);
constexpr Color kTealSheen = Hex(0xBFEFEA);

struct Rect {
    float x0, y0, x1, y1;
};

// The panel on the left and the three plates at the bottom right.
constexpr Rect kPanel{48, 74, 482, 552};
constexpr std::array<Rect, 3> kPlates{Rect{506, 455, 769, 499}, Rect{506, 504, 769, 536},
                                      Rect{506, 541, 769, 573}};
constexpr float kEmblemX = 637.5f, kEmblemY = 280, kEmblemR = 100;

float TitlePlate(float x, float y) {
    float d = SdBox(x, y, kPlateX0, kPlateY0, kPlateX1, kPlateY1, 12);
    // Concave notches at the lower corners give it the shape of a cartouche.
    d = std::max(d, -SdCircle(x, y, kPlateX0, kPlateY1, 10));
    d = std::max(d, -SdCircle(x, y, kPlateX1, kPlateY1, 10));
    return d;
}

// The window's outline: negative inside the window, positive in the margin.
float Silhouette(float x, float y) {
    float d = SdBox(x, y, kInsetX, kInsetY, kW - kInsetX, kH - kInsetY, 0);
    const bool left = x < kW / 2.0f, top = y < kH / 2.0f;
    const float u = left ? x : kW - x, v = top ? y : kH - y;
    float block = SdBox(u, v, 2, 2, kBlock, kBlock, 0);
    if (!(left && top)) {
        block = std::max(block, -SdCircle(u, v, 2, 2, kNotch));
        block = std::max(block, -SdCircle(u, v, kScallop, 1, 3.5f));
        block = std::max(block, -SdCircle(u, v, 1, kScallop, 3.5f));
    }
    d = std::min(d, block);
    d = std::min(d, TitlePlate(x, y));
    return d;
}

bool InMargin(int x, int y) { return Silhouette(x + 0.5f, y + 0.5f) > 0; }

float Hole(float x, float y) { return SdBox(x, y, kHoleX0, kHoleY0, kHoleX1, kHoleY1, 5); }

const std::vector<std::array<Point, 2>>& TitleSegments() {
    static const std::vector<std::array<Point, 2>> segs = [] {
        const float height = 17, spacing = 0.42f;
        const float width = WordWidth("KORVEL", height, spacing);
        return WordSegments("KORVEL", (kPlateX0 + kPlateX1) / 2 - width / 2, 12, height, spacing);
    }();
    return segs;
}

const std::vector<Point>& StarPolygon() {
    static const std::vector<Point> star = [] {
        std::vector<Point> pts;
        for (int i = 0; i < 16; ++i) {
            const float a = -kPi / 2 + i * kPi / 8;
            const float r = i % 4 == 0 ? 86.0f : i % 2 == 0 ? 56.0f : 20.0f;
            pts.push_back({kEmblemX + r * std::cos(a), kEmblemY + r * std::sin(a)});
        }
        return pts;
    }();
    return star;
}

// A groove cut into a surface along the zero line of some distance: depth at its middle.
float Groove(float dist, float halfWidth, float depth) {
    const float t = Clamp01(1 - std::fabs(dist) / halfWidth);
    return -depth * t * t * (3 - 2 * t);
}

// A dome of height h over a disc of radius r.
float Dome(float dist, float r, float h) {
    const float t = Clamp01(1 - dist / r);
    return h * std::sqrt(t * (2 - t));
}

// Shade of a cast shadow where the object's distance, moved towards the light, is inside it.
float ShadowFrom(float shiftedSdf, float softness) {
    return Clamp01((softness - shiftedSdf) / (2 * softness));
}

Surface Content(float x, float y) {
    Surface s;
    const float cx = (kHoleX0 + kHoleX1) / 2, cy = (kHoleY0 + kHoleY1) / 2;
    const float vx = (x - cx) / 420, vy = (y - cy) / 300;
    const float vignette = Clamp01(std::sqrt(vx * vx + vy * vy));
    s.albedo = Mix(kTealMid, kTealDeep, vignette * vignette);
    const float cloud = Fbm(x / 90, y / 90, 5, 4);
    s.albedo = Scale(s.albedo, 1 + 0.06f * cloud);
    // A faint damask: four-petalled flowers on a diamond grid, a shade lighter than the ground.
    const float gu = (x + y) / 36, gv = (x - y) / 36;
    const float fu = gu - std::round(gu), fv = gv - std::round(gv);
    const float r = std::hypot(fu, fv) * 36, a = std::atan2(fv, fu);
    const float petal = 11 * (0.4f + 0.6f * std::fabs(std::cos(2 * a)));
    const float flower = Smooth(-2.5f, 2.5f, petal - r) * Smooth(0, 3, r);
    s.albedo = Lighten(s.albedo, 0.035f * flower);
    s.shine = 0.08f;
    s.sheen = kTealSheen;
    return s;
}

// Distance to the nearest pearl of a row along the line `across` = c, one every `spacing` pixels.
float PearlDistance(float along, float across, float c, float spacing) {
    const float nearest = std::round(along / spacing) * spacing;
    return std::hypot(along - nearest, across - c);
}

Surface Frame(float x, float y, float depth, float fromHole) {
    Surface s;
    s.sheen = kMetalSheen;
    s.shine = 0.5f;
    // Brushed field: the strokes run along each side of the frame and meet in mitres.
    const float toSide = std::min(x, kW - x), toEnd = std::min(y, kH - y);
    const bool horizontal = toEnd / kHoleY0 < toSide / kHoleX0;
    const float streak = horizontal ? Fbm(x / 70, y / 0.9f, 13, 3) : Fbm(x / 0.9f, y / 70, 13, 3);
    s.albedo = Scale(kBronzeField, 1 + 0.09f * streak);
    s.z = 1.8f + 0.04f * streak;

    // A row of pearls along the middle of the field, with an engraved line either side.
    const float mid = horizontal ? (y < kH / 2.0f ? kPearlTop : kH - kPearlBottom)
                                 : (x < kW / 2.0f ? kPearlSide : kW - kPearlSide);
    const float along = horizontal ? x - kW / 2.0f : y - kH / 2.0f, across = horizontal ? y : x;
    const bool topBand = horizontal && y < kH / 2.0f; // the wide one
    const float pearlR = topBand ? 3.0f : 2.3f;
    const float pearl = PearlDistance(along, across, mid, topBand ? 11 : 9);
    if (topBand) s.z += Groove(std::fabs(across - mid) - 6.5f, 0.8f, 0.45f);
    if (pearl < pearlR) {
        s.z += Dome(pearl, pearlR, 1.5f);
        s.albedo = Mix(kBronzeBead, kGilt, 0.5f);
    }

    // Outer bead along the outline.
    if (depth < kBeadWidth) {
        const float t = Clamp01((depth - 1.2f) / (kBeadWidth - 1.2f));
        s.z = 1.0f + 2.2f * std::sin(kPi * t);
        s.albedo = kBronzeBead;
    }
    // Gilt fillet along the content area.
    if (fromHole < kFilletWidth) {
        const float t = Clamp01(fromHole / kFilletWidth);
        s.z = 0.8f + 1.4f * std::sin(kPi * t);
        s.albedo = kGilt;
    }
    return s;
}

Surface CornerBlock(float u, float v, bool ornament) {
    Surface s;
    s.sheen = kMetalSheen;
    s.shine = 0.5f;
    if (!ornament) {
        // A calm plate for the icon, bevelled only where it meets the frame.
        s.albedo = Hex(0x8A6232);
        s.z = 3.0f + 0.4f * Smooth(0, 3, kBlock - std::max(u, v));
        return s;
    }
    s.albedo = kPlateBronze;
    s.z = 3.0f + 0.6f * Smooth(0, 3, -SdBox(u, v, 2, 2, kBlock, kBlock, 0));
    // A rosette of eight petals around a boss.
    const float c = (2 + kBlock) / 2, dx = u - c, dy = v - c;
    const float r = std::hypot(dx, dy), a = std::atan2(dy, dx);
    const float petal = 11.5f * (0.7f + 0.3f * std::fabs(std::cos(4 * a)));
    if (r < petal) {
        s.z = 3.6f + Dome(r, petal, 2.6f) * (0.75f + 0.25f * std::fabs(std::cos(4 * a)));
        s.albedo = Mix(kGilt, kPlateBronze, r / petal * 0.6f);
    }
    if (r < 4) {
        s.z += Dome(r, 4, 1.6f);
        s.albedo = Hex(0xD8B46A);
    }
    return s;
}

Surface Plate(float x, float y) {
    Surface s;
    s.sheen = kMetalSheen;
    s.shine = 0.5f;
    const float d = TitlePlate(x, y);
    s.z = 3.2f + 1.2f * Smooth(0, 4, -d);
    // Brushed metal, streaks running along the plate.
    s.albedo = Scale(kPlateBronze, 1 + 0.08f * Fbm(x / 40, y / 1.3f, 23, 3));
    s.z += Groove(d + 6, 0.8f, 0.5f);
    if (x > kPlateX0 + 20 && x < kPlateX1 - 20 && y > 8 && y < 34) {
        const float dist = DistSegments(x, y, TitleSegments());
        if (dist < 2.4f) {
            s.z += Groove(dist, 2.4f, 1.3f);
            s.albedo = Mix(s.albedo, Hex(0x2A1A0A), Clamp01(1.4f - dist / 2.2f));
        }
    }
    return s;
}

Surface Seat(float x, float y) {
    Surface s;
    s.sheen = kMetalSheen;
    s.shine = 0.55f;
    const float r = std::hypot(x - kSeatX, y - kSeatY);
    if (r > kSeatRecess) {
        // A rim that rounds up from the outside and falls steeply into the recess.
        const float t = Clamp01((kSeatOuter - r) / (kSeatOuter - kSeatRecess));
        s.z = 2.0f + 2.4f * std::sin(kPi / 2 * std::min(t / 0.55f, 1.0f)) + 0.5f * t;
        s.albedo = Mix(kBronzeBead, kGilt, t * 0.5f);
        s.z += Groove(r - (kSeatOuter - 3), 0.7f, 0.4f);
    } else {
        s.z = -1.0f;
        s.albedo = kRecess;
        s.shine = 0.1f;
        // The recess's own rim throws a soft shadow into it.
        const float shadow =
            ShadowFrom(kSeatRecess - std::hypot(x - 2 - kSeatX, y - 2.6f - kSeatY), 1.5f);
        s.albedo = Darken(s.albedo, 0.4f * (1 - shadow) * Clamp01((r - 30) / 7));
    }
    return s;
}

Surface PanelFrame(float x, float y, const Rect& r, float width, float radius) {
    Surface s;
    s.sheen = kMetalSheen;
    s.shine = 0.5f;
    const float d = -SdBox(x, y, r.x0, r.y0, r.x1, r.y1, radius);
    const float t = Clamp01(d / width);
    s.z = 1.4f + 1.3f * std::sin(kPi * t);
    s.albedo = Mix(kBronzeBead, kGilt, 0.35f);
    return s;
}

Surface Emblem(float x, float y, Surface s) {
    const float r = std::hypot(x - kEmblemX, y - kEmblemY);
    if (r > kEmblemR + 3) return s;
    // Two engraved rings with ticks between them.
    s.z += Groove(r - kEmblemR, 1.0f, 0.6f) + Groove(r - (kEmblemR - 10), 0.8f, 0.5f);
    const float a = std::atan2(y - kEmblemY, x - kEmblemX);
    const float tick = std::fabs(std::remainder(a, kPi / 12)) * r;
    if (r > kEmblemR - 9 && r < kEmblemR - 1) s.z += Groove(tick, 0.8f, 0.45f);
    // A faceted compass star: height rises with the distance from its edge, which leaves ridges.
    const float d = SdPolygon(x, y, StarPolygon());
    if (d < 0) {
        // The four long points in bronze, the short ones in a lighter teal.
        const int spoke = int(std::lround((a + kPi / 2) / (kPi / 4))) & 7;
        s.z += std::min(-d, 12.0f) * 0.35f + 0.2f;
        s.albedo = spoke % 2 == 0 ? Hex(0xA8844A) : Hex(0x2A6E72);
        s.shine = spoke % 2 == 0 ? 0.5f : 0.2f;
        s.sheen = kMetalSheen;
    }
    if (r < 9) {
        s.z += Dome(r, 9, 3.0f);
        s.albedo = kGilt;
        s.shine = 0.6f;
        s.sheen = kMetalSheen;
    }
    return s;
}

Surface Picture(float x, float y) {
    const float sil = Silhouette(x, y);
    if (sil > 0) return {0, kOutline, 0, kWhite, true};
    const float depth = -sil;
    const float hole = Hole(x, y);
    Surface s = hole < 0 ? Content(x, y) : Frame(x, y, depth, hole);

    if (hole < 0) {
        // Shadow of the frame, the panel and the plates; ambient darkening along the frame.
        float shade = 0.55f * ShadowFrom(-Hole(x - 3, y - 4), 2.5f);
        shade = std::max(shade, 0.25f * Clamp01(1 + hole / 10));
        s = Emblem(x, y, s);
        const float panel = SdBox(x, y, kPanel.x0, kPanel.y0, kPanel.x1, kPanel.y1, 6);
        shade = std::max(shade, 0.45f * ShadowFrom(SdBox(x - 2, y - 3, kPanel.x0, kPanel.y0,
                                                         kPanel.x1, kPanel.y1, 6),
                                                   2));
        if (panel < -9) {
            // The panel's recessed field, shadowed under its top-left frame.
            const float glow = Clamp01(1 - std::hypot((x - (kPanel.x0 + kPanel.x1) / 2) / 260,
                                                      (y - kPanel.y0 - 126) / 330));
            s.albedo = Mix(kPanelInner, Hex(0x12434A), glow * glow * 0.8f);
            s.z = -0.6f;
            s.shine = 0.05f;
            const float inner = SdBox(x - 2.5f, y - 3.5f, kPanel.x0 + 9, kPanel.y0 + 9,
                                      kPanel.x1 - 9, kPanel.y1 - 9, 3);
            shade = 0.5f * ShadowFrom(-inner, 2.5f);
        }
        for (const Rect& p : kPlates) {
            const float d = SdBox(x - 2, y - 3, p.x0, p.y0, p.x1, p.y1, 6);
            shade = std::max(shade, 0.45f * ShadowFrom(d, 2));
        }
        s.albedo = Darken(s.albedo, shade);
        if (panel < 0 && panel >= -9) Raise(s, PanelFrame(x, y, kPanel, 9, 6), panel);
        for (const Rect& p : kPlates) {
            const float d = SdBox(x, y, p.x0, p.y0, p.x1, p.y1, 6);
            if (d >= 0) continue;
            Surface plate;
            plate.sheen = kMetalSheen;
            plate.shine = 0.5f;
            plate.z = 1.5f + 1.5f * Smooth(0, 3.5f, -d);
            plate.albedo = Scale(kPlateBronze, 1 + 0.07f * Fbm(x / 50, y / 1.2f, 29, 3));
            plate.z += Groove(d + 6, 0.7f, 0.4f);
            // Rivets at both ends.
            const float cy = (p.y0 + p.y1) / 2;
            const float rivet =
                std::min(std::hypot(x - (p.x0 + 5), y - cy), std::hypot(x - (p.x1 - 5), y - cy));
            if (rivet < 2.2f) {
                plate.z += Dome(rivet, 2.2f, 1.2f);
                plate.albedo = kGilt;
            }
            Raise(s, plate, d);
        }
    }

    // Shadows of the raised pieces on the frame band and the content.
    const float seatShadow = std::hypot(x - 3 - kSeatX, y - 4 - kSeatY) - kSeatOuter;
    const float plateShadow = TitlePlate(x - 2, y - 3);
    const float shadow = std::max(ShadowFrom(seatShadow, 3), ShadowFrom(plateShadow, 2.5f));
    s.albedo = Darken(s.albedo, 0.45f * shadow);

    // Corner blocks and their rosettes.
    const bool left = x < kW / 2.0f, top = y < kH / 2.0f;
    const float u = left ? x : kW - x, v = top ? y : kH - y;
    const float block = SdBox(u, v, 2, 2, kBlock, kBlock, 0);
    if (block < 0) s = CornerBlock(u, v, !(left && top));

    const float plate = TitlePlate(x, y);
    if (plate < 0) s = Plate(x, y);
    const float seat = std::hypot(x - kSeatX, y - kSeatY) - kSeatOuter;
    if (seat < 0) s = Seat(x, y);

    // A dark outline along the window's edge.
    if (depth < 1.6f) {
        s.albedo = Mix(kOutline, s.albedo, Smooth(0.6f, 1.6f, depth));
        s.shine *= Smooth(0.6f, 1.6f, depth);
    }
    return s;
}

// Checks the margin: pure red exactly on the margin, 2..8 px along every edge, no lime.
double CheckMargin(const Pixels& p) {
    int red = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const bool isRed = p.At(x, y) == kPureRed;
            Require(isRed == InMargin(x, y), "pure red exactly on the margin at (" +
                                                 std::to_string(x) + ", " + std::to_string(y) +
                                                 ")");
            Require(!(p.At(x, y) == kLime), "no lime in the picture");
            red += isRed;
        }
    auto run = [&](int x, int y, int dx, int dy) {
        int n = 0;
        while (x >= 0 && y >= 0 && x < kW && y < kH && p.At(x, y) == kPureRed)
            x += dx, y += dy, ++n;
        return n;
    };
    for (int x = 8; x < kW - 8; ++x) {
        const int t = run(x, 0, 0, 1), b = run(x, kH - 1, 0, -1);
        Require(t >= 2 && t <= 8 && b >= 2 && b <= 8,
                "margin 2..8 px at column " + std::to_string(x));
    }
    for (int y = 8; y < kH - 8; ++y) {
        const int l = run(0, y, 1, 0), r = run(kW - 1, y, -1, 0);
        Require(l >= 2 && l <= 8 && r >= 2 && r <= 8, "margin 2..8 px at row " + std::to_string(y));
    }
    for (int y = 2; y <= 28; ++y)
        for (int x = 2; x <= 28; ++x) Require(!InMargin(x, y), "icon corner clear of the margin");
    for (int i = 2; i < 30; ++i)
        Require(InMargin(i, 1) && InMargin(1, i) && !InMargin(i, 2) && !InMargin(2, i),
                "2 px margin at the icon corner");
    return 100.0 * red / (kW * kH);
}

Indexed MakeLeftTop() {
    const Canvas cv = RenderRelief(kW, kH, 3, 28, Picture);
    Indexed img = Quantize(cv, InMargin, kPureRed, true);
    return img;
}

// The close button: a garnet cabochon in a bronze bezel with a gilt X, on lime, for the seat.
Canvas RenderClose(int state, Color seat) {
    const int size = 83, scale = 4;
    const float shift = state == 2 ? 1.0f : 0.0f;
    const float cx = 41.5f + shift, cy = 41.5f + shift, radius = 34;
    const float glow = state == 1 ? 1.0f : 0.0f, dim = state == 2 ? 1.0f : 0.0f;
    auto surface = [&](float x, float y) {
        Surface s;
        const float dx = x - cx, dy = y - cy, r = std::hypot(dx, dy);
        if (r >= radius) return Surface{0, seat, 0, kWhite, false};
        s.sheen = kMetalSheen;
        if (r > 28.5f) {
            const float t = (radius - r) / (radius - 28.5f);
            s.z = 6 + 3 * std::sin(kPi * t);
            s.albedo = Mix(kBronzeBead, kGilt, 0.4f + 0.3f * glow);
            s.shine = 0.6f;
            return s;
        }
        s.z = 7 + Dome(r, 28.5f, 10) * 1.0f;
        // Light passing through the stone gathers opposite the highlight.
        const float through = Clamp01(0.5f + 0.5f * (dx * 0.6f + dy * 0.8f) / 28.5f);
        const Color deep = Mix(Hex(0x4A0710), Hex(0x7A0E18), glow);
        const Color bright = Mix(Hex(0xB0202E), Hex(0xF0485A), glow);
        s.albedo = Darken(Mix(deep, bright, through * through), 0.35f * dim);
        s.shine = 0.9f - 0.4f * dim;
        s.sheen = kWhite;
        const float cross = std::min(DistSegment(x, y, cx - 11, cy - 11, cx + 11, cy + 11),
                                     DistSegment(x, y, cx + 11, cy - 11, cx - 11, cy + 11));
        if (cross < 3.6f) {
            s.z += 1.2f * Smooth(0, 1.6f, 3.6f - cross);
            s.albedo = Mix(Hex(0xE2C07A), Hex(0xFFE6A8), glow);
            s.albedo = Darken(s.albedo, 0.25f * dim);
            s.shine = 0.7f;
            s.sheen = kMetalSheen;
        }
        return s;
    };
    return RenderRelief(size, size, scale, 40, surface);
}

Pixels MakeClose(Color seat) {
    Pixels strip = MakePixels(249, 83);
    for (int state = 0; state < 3; ++state) {
        const Pixels frame = KeyedOver(RenderClose(state, seat), [&](int, int) { return seat; });
        for (int y = 0; y < 83; ++y)
            for (int x = 0; x < 83; ++x) strip.At(state * 83 + x, y) = frame.At(x, y);
    }
    return strip;
}

// The mean colour of the picture around the button's edge, where the seat shows.
Color SeatColor(const Pixels& p) {
    Color sum{};
    int n = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const float r = std::hypot(x + 0.5f - kSeatX, y + 0.5f - kSeatY);
            if (r > 33 && r < 36) sum = Add(sum, FromRgb8(p.At(x, y))), ++n;
        }
    return Scale(sum, 1.0f / float(n));
}

} // namespace picture

// =============================================================================================
// The form's icon: a K on a square teal gem.

Pixels MakeIcon() {
    auto surface = [](float x, float y) {
        Surface s;
        const float edge = std::min(std::min(x, 16 - x), std::min(y, 16 - y));
        if (edge < 1) return Surface{0, Hex(0x0C1F22), 0, kWhite, true};
        s.z = std::min(edge - 1, 2.0f) * 1.2f;
        s.albedo = Mix(Hex(0x35B0B2), Hex(0x0E5961), Clamp01((x + y - 4) / 24));
        s.shine = 0.6f;
        s.sheen = kWhite;
        const float k = std::min({DistSegment(x, y, 5.0f, 3.8f, 5.0f, 12.2f),
                                  DistSegment(x, y, 11.0f, 3.8f, 6.2f, 8.6f),
                                  DistSegment(x, y, 7.6f, 7.6f, 11.2f, 12.2f)});
        if (k < 1.0f) {
            s.z = 2.4f + 0.5f * Smooth(0, 0.6f, 1.0f - k);
            s.albedo = Hex(0xF6E2A4);
            s.shine = 0.4f;
            s.sheen = kMetalSheen;
        }
        return s;
    };
    return Opaque(RenderRelief(16, 16, 6, 30, surface));
}

// =============================================================================================
// The component's palette image: a tiny window with a skinned title bar.

Indexed MakeComponentImage() {
    Canvas cv(32, 32, Hex(0xC0C0C0), 1);
    const Box all{0, 0, 32, 32};
    auto window = [](float x, float y) { return SdBox(x, y, 2, 3, 30, 29, y < 10 ? 3.0f : 1.0f); };
    Fill(cv, all, window, [](float, float) { return pak2::kOutline; });
    Fill(
        cv, all, [&](float x, float y) { return window(x, y) + 1; },
        [](float, float y) {
            if (y < 11) return Mix(Hex(0x4A74B8), Hex(0x17315F), Clamp01((y - 4) / 7));
            return pak2::kBorder;
        });
    for (int y = 11; y < 27; ++y)
        for (int x = 4; x < 28; ++x)
            cv.Set(x, y, Mix(Hex(0xF2F5F9), Hex(0xDDE3EB), (y - 11) / 16.0f));
    for (int x = 5; x < 14; ++x) cv.Set(x, 6, Hex(0xFFE24A)), cv.Set(x, 7, Hex(0xD9B21C));
    const std::array<Color, 3> buttons{Hex(0x5D84C2), Hex(0x5D84C2), Hex(0xD9442F)};
    for (int i = 0; i < 3; ++i)
        for (int y = 5; y < 9; ++y)
            for (int x = 0; x < 4; ++x)
                cv.Set(16 + i * 4 + x, y, x == 3 ? Hex(0x17315F) : buttons[std::size_t(i)]);
    for (int y = 21; y < 25; ++y)
        for (int x = 17; x < 26; ++x) {
            const bool light = y == 21 || x == 17, dark = y == 24 || x == 25;
            cv.Set(x, y, light ? kWhite : dark ? Hex(0x808080) : Hex(0xD4D0C8));
        }
    for (int y = 13; y < 19; y += 2)
        for (int x = 6; x < 20 - (y - 13) * 2; ++x) cv.Set(x, y, Hex(0x6E7F96));
    return Quantize(
        cv, [](int, int) { return false; }, Rgb8{0, 0, 0}, false);
}

// =============================================================================================
// Image data in the form description.

std::vector<std::uint8_t> WithClassName(const std::vector<std::uint8_t>& bmp) {
    const std::string prefix = "\x07TBitmap";
    std::vector<std::uint8_t> out(prefix.size() + bmp.size());
    std::copy(prefix.begin(), prefix.end(), out.begin());
    std::copy(bmp.begin(), bmp.end(), out.begin() + long(prefix.size()));
    return out;
}

// Replaces the hex block of one property, from its `Name = {` line to the line with `}`.
void ReplaceBlock(std::vector<std::string>& lines, const std::string& name,
                  const std::vector<std::uint8_t>& data) {
    const std::string opening = name + " = {";
    std::size_t found = lines.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::size_t first = lines[i].find_first_not_of(' ');
        if (first != std::string::npos &&
            lines[i].compare(first, std::string::npos, opening) == 0) {
            Require(found == lines.size(), "one " + name + " block in the form description");
            found = i;
        }
    }
    Require(found < lines.size(), name + " block in the form description");
    std::size_t last = found;
    while (last < lines.size() && lines[last].find('}') == std::string::npos) ++last;
    Require(last < lines.size(), name + " block is closed");

    static const char* digits = "0123456789ABCDEF";
    std::vector<std::string> block;
    for (std::size_t at = 0; at < data.size(); at += 64) {
        std::string line(6, ' ');
        for (std::size_t i = at; i < std::min(at + 64, data.size()); ++i) {
            line += digits[data[i] >> 4];
            line += digits[data[i] & 15];
        }
        block.push_back(line);
    }
    block.back() += '}';
    lines.erase(lines.begin() + long(found) + 1, lines.begin() + long(last) + 1);
    lines.insert(lines.begin() + long(found) + 1, block.begin(), block.end());
}

void PatchFormDescription(const fs::path& path, const std::vector<std::uint8_t>& leftTop,
                          const std::vector<std::uint8_t>& close,
                          const std::vector<std::uint8_t>& icon) {
    const std::string text = ReadText(path);
    const bool crlf = text.find("\r\n") != std::string::npos;
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (crlf && !line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        at = end + 1;
    }
    const bool finalNewline = !text.empty() && text.back() == '\n';
    ReplaceBlock(lines, "PictImage.LeftTop.Data", WithClassName(leftTop));
    ReplaceBlock(lines, "PictImage.Close.Data", WithClassName(close));
    ReplaceBlock(lines, "Icon.Data", icon);
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        out += lines[i];
        if (i + 1 < lines.size() || finalNewline) out += crlf ? "\r\n" : "\n";
    }
    WriteText(path, out);
}

int Run(const fs::path& root) {
    Require(fs::is_directory(root / "demo"), "a repository root with a demo folder");
    pak2::Write(root / "demo" / "pak2");

    const Indexed leftTop = picture::MakeLeftTop();
    const Pixels leftTopPixels = Expand(leftTop);
    const double share = picture::CheckMargin(leftTopPixels);
    for (int i = 1; i < 256; ++i) {
        Require(!(leftTop.palette[std::size_t(i)] == kPureRed), "one pure red palette entry");
        Require(!(leftTop.palette[std::size_t(i)] == kLime), "no lime palette entry");
    }
    const std::vector<std::uint8_t> leftTopBmp = EncodeBmp8(leftTop);
    RequireBmp(leftTopBmp, 800, 600, 8, "LeftTop.bmp");
    std::printf("picture: red margin %.3f %% of the pixels (%d of %d)\n", share,
                CountColor(leftTopPixels, kPureRed), 800 * 600);

    const Color seat = picture::SeatColor(leftTopPixels);
    const Pixels close = picture::MakeClose(seat);
    Require(CountColor(close, kPureRed) == 0, "Close.bmp: no pure red");
    for (int frame = 0; frame < 3; ++frame) {
        int x0 = 83, y0 = 83, x1 = 0, y1 = 0;
        for (int y = 0; y < 83; ++y)
            for (int x = 0; x < 83; ++x)
                if (!(close.At(frame * 83 + x, y) == kLime))
                    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1),
                    y1 = std::max(y1, y + 1);
        Require(x1 - x0 >= 66 && x1 - x0 <= 70 && y1 - y0 >= 66 && y1 - y0 <= 70,
                "Close.bmp: a button of about 68x67 in frame " + std::to_string(frame));
    }
    const std::vector<std::uint8_t> closeBmp = EncodeBmp24(close);
    RequireBmp(closeBmp, 249, 83, 24, "Close.bmp");

    const Pixels icon = MakeIcon();
    Require(CountColor(icon, kPureRed) == 0 && CountColor(icon, kLime) == 0,
            "icon: no key colours");
    const std::vector<std::uint8_t> iconFile = EncodeIco24(icon);

    const Indexed component = MakeComponentImage();
    const std::vector<std::uint8_t> componentBmp = EncodeBmp8(component);
    RequireBmp(componentBmp, 32, 32, 8, "TKORVEL.bmp");

    WriteFile(root / "demo" / "picture" / "LeftTop.bmp", leftTopBmp);
    WriteFile(root / "demo" / "picture" / "Close.bmp", closeBmp);
    WriteFile(root / "demo" / "picture" / "Icon.ico", iconFile);
    WriteFile(root / "component" / "TKORVEL.bmp", componentBmp);
    std::printf("picture: LeftTop.bmp, Close.bmp, Icon.ico written; seat colour #%02X%02X%02X\n",
                To8(seat).r, To8(seat).g, To8(seat).b);

    PatchFormDescription(root / "demo" / "Unit1.dfm", leftTopBmp, closeBmp, iconFile);
    std::printf("form description: image data of LeftTop, Close and the icon replaced\n");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_artwork <repository root>\n");
        return 2;
    }
    try {
        return Run(argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_artwork: %s\n", e.what());
        return 1;
    }
}
