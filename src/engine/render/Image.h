#pragma once
#include "engine/math/Rgba.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelvar {

/// A picture of RGBA8 pixels on the CPU. Row 0 is the bottom row, as in textures and frame
/// read-backs; PNG files store the top row first, which load and save take care of.
class Image {
public:
    Image() = default;
    /// A width x height picture filled with one colour.
    Image(int width, int height, Rgba fill = Rgba::clear());

    int width() const { return width_; }
    int height() const { return height_; }
    bool empty() const { return width_ <= 0 || height_ <= 0; }
    /// width * height * 4 bytes, rows bottom first.
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    std::vector<uint8_t>& pixels() { return pixels_; }
    uint8_t* data() { return pixels_.data(); }
    const uint8_t* data() const { return pixels_.data(); }

    /// Out-of-range coordinates read transparent black and write nothing.
    Rgba getPixel(int x, int y) const;
    void setPixel(int x, int y, Rgba c);
    /// The four bytes of a pixel (r, g, b, a); coordinates must be in range.
    const uint8_t* pixel(int x, int y) const { return &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4]; }
    uint8_t* pixel(int x, int y) { return &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4]; }
    void fill(Rgba c);
    void resize(int width, int height, Rgba fill = Rgba::clear());
    void flipVertically();

    /// PNG bytes of the picture; empty when the picture is empty.
    std::vector<uint8_t> encodePng() const;
    /// Writes a PNG file; false (with a log line) on failure.
    bool savePng(const std::string& path) const;
    /// Decodes PNG (or any format stb reads) bytes into RGBA8; nullopt when they are not a picture.
    static std::optional<Image> decode(const uint8_t* bytes, size_t size);
    static std::optional<Image> decode(const std::vector<uint8_t>& bytes) { return decode(bytes.data(), bytes.size()); }
    static std::optional<Image> loadPng(const std::string& path);

    static uint8_t toByte(float channel);

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
};

} // namespace zelvar
