#pragma once
#include "engine/math/Rgba.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelvar {

/// What a decode accepts: PNG only, no larger than this.
struct ImageDecodeLimits {
    size_t maxBytes = 64u << 20;
    int maxWidth = 8192;
    int maxHeight = 8192;
};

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
    using DecodeLimits = ImageDecodeLimits;
    /// Saved-design thumbnails are 256 x 256; a little room for pictures made by hand.
    static constexpr DecodeLimits kThumbnailLimits{4u << 20, 1024, 1024};

    /// Decodes PNG bytes into RGBA8 with a decoder made for untrusted input. Any other format,
    /// damaged data or a picture beyond `limits` gives nullopt and, when given, `error`.
    static std::optional<Image> decode(const uint8_t* bytes, size_t size, const DecodeLimits& limits = {},
                                       std::string* error = nullptr);
    static std::optional<Image> decode(const std::vector<uint8_t>& bytes, const DecodeLimits& limits = {},
                                       std::string* error = nullptr) {
        return decode(bytes.data(), bytes.size(), limits, error);
    }
    static std::optional<Image> loadPng(const std::string& path, const DecodeLimits& limits = {},
                                        std::string* error = nullptr);

    static uint8_t toByte(float channel);

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<uint8_t> pixels_;
};

} // namespace zelvar
