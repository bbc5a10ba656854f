#include "engine/render/Image.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/platform/Files.h"

#include <png.h>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
// Only the encoder of stb: decoding goes through libpng (see decode).
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include "stb_image_write.h"
#pragma GCC diagnostic pop

namespace zelvar {

uint8_t Image::toByte(float channel) {
    float v = std::clamp(channel, 0.0f, 1.0f) * 255.0f + 0.5f;
    return static_cast<uint8_t>(v);
}

Image::Image(int width, int height, Rgba fill) { resize(width, height, fill); }

void Image::resize(int width, int height, Rgba c) {
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    pixels_.assign(size_t(width_) * size_t(height_) * 4, 0);
    fill(c);
}

void Image::fill(Rgba c) {
    const uint8_t px[4] = {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
    for (size_t i = 0; i < pixels_.size(); i += 4) std::memcpy(&pixels_[i], px, 4);
}

Rgba Image::getPixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return Rgba::clear();
    const uint8_t* p = pixel(x, y);
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Image::setPixel(int x, int y, Rgba c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    uint8_t* p = pixel(x, y);
    p[0] = toByte(c.r);
    p[1] = toByte(c.g);
    p[2] = toByte(c.b);
    p[3] = toByte(c.a);
}

void Image::flipVertically() {
    const size_t row = size_t(width_) * 4;
    std::vector<uint8_t> tmp(row);
    for (int y = 0; y < height_ / 2; ++y) {
        uint8_t* a = &pixels_[size_t(y) * row];
        uint8_t* b = &pixels_[size_t(height_ - 1 - y) * row];
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
}

std::vector<uint8_t> Image::encodePng() const {
    std::vector<uint8_t> out;
    if (empty()) return out;
    auto sink = [](void* ctx, void* data, int size) {
        auto* v = static_cast<std::vector<uint8_t>*>(ctx);
        auto* d = static_cast<const uint8_t*>(data);
        v->insert(v->end(), d, d + size);
    };
    // A negative stride hands stb the rows top first without copying the picture.
    const int stride = width_ * 4;
    const uint8_t* top = pixels_.data() + size_t(height_ - 1) * size_t(stride);
    if (!stbi_write_png_to_func(sink, &out, width_, height_, 4, top, -stride)) out.clear();
    return out;
}

bool Image::savePng(const std::string& path) const {
    std::vector<uint8_t> bytes = encodePng();
    if (bytes.empty()) {
        Log::error("PNG '", path, "': nothing to write (empty picture)");
        return false;
    }
    if (auto written = Files::writeBytesAtomic(path, bytes); !written) {
        Log::error("PNG '", path, "': ", written.error);
        return false;
    }
    return true;
}

namespace {

std::optional<Image> refuse(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return std::nullopt;
}

/// Frees libpng's reading state on every way out.
struct PngReader {
    png_image image{};
    PngReader() {
        image.version = PNG_IMAGE_VERSION;
    }
    ~PngReader() { png_image_free(&image); }
};

} // namespace

std::optional<Image> Image::decode(const uint8_t* bytes, size_t size, const DecodeLimits& limits, std::string* error) {
    if (!bytes || size == 0) return refuse(error, "no data");
    if (size > limits.maxBytes) return refuse(error, "larger than " + std::to_string(limits.maxBytes) + " bytes");
    if (size < 8 || png_sig_cmp(bytes, 0, 8) != 0) return refuse(error, "not a PNG file");
    PngReader reader;
    // libpng's simplified reader: no longjmp through our frames, errors come back as 0.
    if (!png_image_begin_read_from_memory(&reader.image, bytes, size))
        return refuse(error, std::string("damaged PNG: ") + reader.image.message);
    const png_uint_32 w = reader.image.width, h = reader.image.height;
    if (w == 0 || h == 0 || w > png_uint_32(limits.maxWidth) || h > png_uint_32(limits.maxHeight))
        return refuse(error, "a " + std::to_string(w) + " x " + std::to_string(h) + " picture is beyond the " +
                                 std::to_string(limits.maxWidth) + " x " + std::to_string(limits.maxHeight) +
                                 " limit");
    reader.image.format = PNG_FORMAT_RGBA;
    Image img;
    img.width_ = int(w);
    img.height_ = int(h);
    img.pixels_.resize(size_t(w) * size_t(h) * 4);
    // A negative stride asks for the bottom row first, which is our row order.
    const png_int_32 stride = -png_int_32(w * 4);
    if (!png_image_finish_read(&reader.image, nullptr, img.pixels_.data(), stride, nullptr))
        return refuse(error, std::string("damaged PNG: ") + reader.image.message);
    return img;
}

std::optional<Image> Image::loadPng(const std::string& path, const DecodeLimits& limits, std::string* error) {
    std::string why;
    auto bytes = Files::readBytes(path, &why);
    if (!bytes) return refuse(error, why);
    auto img = decode(*bytes, limits, &why);
    if (!img) return refuse(error, "\"" + path + "\": " + why);
    return img;
}

} // namespace zelvar
