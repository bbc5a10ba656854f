#include "engine/render/Image.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_WRITE_NO_STDIO
#include "stb_image.h"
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
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!f) {
        Log::error("PNG '", path, "': cannot write");
        return false;
    }
    return true;
}

std::optional<Image> Image::decode(const uint8_t* bytes, size_t size) {
    if (!bytes || size == 0 || size > size_t(INT32_MAX)) return std::nullopt;
    int w = 0, h = 0, n = 0;
    stbi_uc* data = stbi_load_from_memory(bytes, int(size), &w, &h, &n, 4);
    if (!data) return std::nullopt;
    Image img;
    img.width_ = w;
    img.height_ = h;
    img.pixels_.resize(size_t(w) * size_t(h) * 4);
    const size_t row = size_t(w) * 4;
    for (int y = 0; y < h; ++y) std::memcpy(&img.pixels_[size_t(h - 1 - y) * row], data + size_t(y) * row, row);
    stbi_image_free(data);
    return img;
}

std::optional<Image> Image::loadPng(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return std::nullopt;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return decode(bytes);
}

} // namespace zelvar
