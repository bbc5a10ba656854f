/*
 * Holds RGBA8 pictures with the bottom row first and converts them to and from PNG, which stores
 * the top row first. Colours pass through toByte() on the way in, and the coordinate-checked
 * accessors sit on top of the raw pixel() ones. Encoding uses stb, while decoding uses libpng or
 * stb depending on the build, both behind the same size and signature checks. Either decoder reads
 * the dimensions and compares them with the limits before pixel memory is allocated. Refusals come
 * back as nullopt with an optional message.
 */
#include "engine/render/Image.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/platform/Files.h"

#if ZELVAR_HAVE_LIBPNG
#include <png.h>
#endif

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
// Decoding goes through libpng where the platform has it (see decode); elsewhere (the browser
// build) through stb's decoder compiled for PNG alone, within the same limits.
#if !ZELVAR_HAVE_LIBPNG
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
// Equal to the default maxWidth and maxHeight of ImageDecodeLimits. Raising those limits for this
// build has no effect beyond this value.
#define STBI_MAX_DIMENSIONS 8192
#define STB_IMAGE_IMPLEMENTATION
#include "stb_image.h"
#endif
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include "stb_image_write.h"
#pragma GCC diagnostic pop

namespace zelvar {

uint8_t Image::toByte(float channel) {
    // Adding a half rounds to nearest, as the cast cuts off: 0.5 gives 128, and 1 gives 255.5,
    // stored as 255. The clamp keeps the cast within a byte.
    float v = std::clamp(channel, 0.0f, 1.0f) * 255.0f + 0.5f;
    return static_cast<uint8_t>(v);
}

Image::Image(int width, int height, Rgba fill) { resize(width, height, fill); }

// Does not keep the old picture: everything is overwritten with c. Negative sizes count as 0 and
// give an empty image.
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
    // Undoes toByte() closely enough that a byte read and written back is unchanged: 128 reads as
    // about 0.502 and is stored as 128 again.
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
    // Swaps rows from both ends towards the middle. With an odd height the middle row stays where
    // it is.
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
    // stb takes a plain function pointer, so the lambda captures nothing and gets the output
    // vector through ctx. It appends, so the data may arrive in pieces.
    auto sink = [](void* ctx, void* data, int size) {
        auto* v = static_cast<std::vector<uint8_t>*>(ctx);
        auto* d = static_cast<const uint8_t*>(data);
        v->insert(v->end(), d, d + size);
    };
    // A negative stride hands stb the rows top first without copying the picture.
    const int stride = width_ * 4;
    // Start of the last row in memory, which is the top of the picture. For 2 x 3 pixels the
    // stride is 8, and the rows are read at offsets 16, 8 and 0.
    const uint8_t* top = pixels_.data() + size_t(height_ - 1) * size_t(stride);
    // Drops partial output on failure, so callers need only test for an empty result.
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

// Lets each failing check return in one statement, whether or not the caller wants the message.
std::optional<Image> refuse(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return std::nullopt;
}

bool hasPngSignature(const uint8_t* bytes, size_t size) {
    static constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The length is tested first, so memcmp never reads past a shorter buffer.
    return size >= 8 && std::memcmp(bytes, kSignature, 8) == 0;
}

std::string sizeRefusal(unsigned w, unsigned h, const ImageDecodeLimits& limits) {
    return "a " + std::to_string(w) + " x " + std::to_string(h) + " picture is beyond the " +
           std::to_string(limits.maxWidth) + " x " + std::to_string(limits.maxHeight) + " limit";
}

#if ZELVAR_HAVE_LIBPNG
/// Frees libpng's reading state on every way out.
struct PngReader {
    png_image image{};
    PngReader() {
        // libpng's simplified reader needs a zeroed structure with the version filled in before
        // the first call.
        image.version = PNG_IMAGE_VERSION;
    }
    ~PngReader() { png_image_free(&image); }
};
#endif

} // namespace

// The checks run from cheap to costly: length, signature, dimensions, then the pixels. A small
// file can declare a huge picture; at the default limits the pixels take at most 8192 * 8192 * 4
// bytes, or 256 MiB.
std::optional<Image> Image::decode(const uint8_t* bytes, size_t size, const DecodeLimits& limits, std::string* error) {
    if (!bytes || size == 0) return refuse(error, "no data");
    if (size > limits.maxBytes) return refuse(error, "larger than " + std::to_string(limits.maxBytes) + " bytes");
    if (!hasPngSignature(bytes, size)) return refuse(error, "not a PNG file");
#if ZELVAR_HAVE_LIBPNG
    PngReader reader;
    // libpng's simplified reader: no longjmp through our frames, errors come back as 0.
    if (!png_image_begin_read_from_memory(&reader.image, bytes, size))
        return refuse(error, std::string("damaged PNG: ") + reader.image.message);
    const png_uint_32 w = reader.image.width, h = reader.image.height;
    if (w == 0 || h == 0 || w > png_uint_32(limits.maxWidth) || h > png_uint_32(limits.maxHeight))
        return refuse(error, sizeRefusal(w, h, limits));
    // Has libpng convert whatever the file holds, such as grey or palette, to four bytes per
    // pixel, matching the buffer size below.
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
#else
    // stb takes the length as an int, and maxBytes may be set higher than that can hold.
    if (size > size_t(INT32_MAX)) return refuse(error, "too large");
    int w = 0, h = 0, n = 0;
    // Reads only the header, so the limits apply before stb allocates the picture.
    if (!stbi_info_from_memory(bytes, int(size), &w, &h, &n))
        return refuse(error, std::string("damaged PNG: ") + stbi_failure_reason());
    if (w <= 0 || h <= 0 || w > limits.maxWidth || h > limits.maxHeight)
        return refuse(error, sizeRefusal(unsigned(w), unsigned(h), limits));
    // The 4 asks for RGBA whatever the file holds; n only reports the file's own channel count.
    stbi_uc* data = stbi_load_from_memory(bytes, int(size), &w, &h, &n, 4);
    if (!data) return refuse(error, std::string("damaged PNG: ") + stbi_failure_reason());
    Image img;
    img.width_ = w;
    img.height_ = h;
    img.pixels_.resize(size_t(w) * size_t(h) * 4);
    const size_t row = size_t(w) * 4;
    // stb returns the top row first, so rows are copied in reverse: with h = 3, row 0 goes to row
    // 2.
    for (int y = 0; y < h; ++y) std::memcpy(&img.pixels_[size_t(h - 1 - y) * row], data + size_t(y) * row, row);
    stbi_image_free(data);
    return img;
#endif
}

std::optional<Image> Image::loadPng(const std::string& path, const DecodeLimits& limits, std::string* error) {
    // A local message is needed even when the caller passes no error, since the path is put in
    // front of the decoder's reason.
    std::string why;
    auto bytes = Files::readBytes(path, &why);
    if (!bytes) return refuse(error, why);
    auto img = decode(*bytes, limits, &why);
    if (!img) return refuse(error, "\"" + path + "\": " + why);
    return img;
}

} // namespace zelvar
