/*
 * Checks PNG writing and reading, and pixel access on images. The round trips encode a generated
 * pattern, decode it and compare the bytes; other tests feed damaged data, other formats or
 * pictures beyond the given limits and expect no image back. Row 0 is the bottom of a picture,
 * while a PNG stores the top row first, so encoding and decoding both turn the rows over.
 */
#include "engine/render/Image.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace zelvar;

namespace {

// Each channel depends on the position in its own way, so swapped channels, rows or columns show
// up, and alpha varies too. Values wrap at 256: red at x = 7, y = 0 is 259, stored as 3.
Image pattern(int w, int h) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = img.pixel(x, y);
            p[0] = uint8_t(x * 37 + y);
            p[1] = uint8_t(y * 11);
            p[2] = uint8_t((x ^ y) * 5);
            p[3] = uint8_t(255 - x * 3);
        }
    return img;
}

TEST(ImageTest, PngRoundTripKeepsEveryByte) {
    for (auto [w, h] : {std::pair{1, 1}, {7, 3}, {64, 65}}) {
        Image img = pattern(w, h);
        std::vector<uint8_t> png = img.encodePng();
        ASSERT_GT(png.size(), 8u);
        EXPECT_EQ(png[1], 'P');
        auto back = Image::decode(png);
        ASSERT_TRUE(back);
        ASSERT_EQ(back->width(), w);
        ASSERT_EQ(back->height(), h);
        EXPECT_EQ(back->pixels(), img.pixels());
    }
}

TEST(ImageTest, PngFilesStoreTheTopRowFirst) {
    // A 1 x 2 PNG made by another encoder: red above blue.
    const std::vector<uint8_t> redOverBlue = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
        0x00, 0x01, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x99, 0x81, 0xb6, 0x27, 0x00, 0x00, 0x00,
        0x11, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x44, 0x0c, 0xff, 0xff, 0x03, 0x00,
        0x11, 0xf8, 0x03, 0xfd, 0x75, 0x02, 0x2e, 0x48, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42,
        0x60, 0x82};
    auto img = Image::decode(redOverBlue);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->getPixel(0, 1), Rgba::red());  // row 1 is the top
    EXPECT_EQ(img->getPixel(0, 0), Rgba::blue());
    // Our own encoding reads the same way round.
    Image ours(1, 2);
    ours.setPixel(0, 1, Rgba::red());
    ours.setPixel(0, 0, Rgba::blue());
    auto back = Image::decode(ours.encodePng());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->getPixel(0, 1), Rgba::red());
}

TEST(ImageTest, FileRoundTrip) {
    // The process id keeps test runs side by side from using the same file.
    auto path = std::filesystem::temp_directory_path() / ("zelvar_image_" + std::to_string(::getpid()) + ".png");
    Image img = pattern(16, 9);
    ASSERT_TRUE(img.savePng(path.string()));
    auto back = Image::loadPng(path.string());
    // Removed before the assertion, so that a failed load leaves no file behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->pixels(), img.pixels());
    EXPECT_FALSE(Image::loadPng(path.string())); // gone now
}

TEST(ImageTest, DamagedBytesAreNotAPicture) {
    std::vector<uint8_t> png = pattern(20, 20).encodePng();
    std::vector<std::vector<uint8_t>> bad = {
        {},
        {0x89, 'P', 'N', 'G'},
        std::vector<uint8_t>(png.begin(), png.begin() + long(png.size() / 2)),
        std::vector<uint8_t>(300, 0xAB),
    };
    auto flipped = png;
    // The 8 signature bytes stay intact, so the refusal has to come from reading what follows
    // them.
    for (size_t i = 8; i < 40 && i < flipped.size(); ++i) flipped[i] ^= 0x5A; // the header chunk
    bad.push_back(flipped);
    for (auto& b : bad) EXPECT_FALSE(Image::decode(b)) << b.size() << " bytes";
    EXPECT_TRUE(Image().encodePng().empty());
}

TEST(ImageTest, PixelsOutsideReadClearAndIgnoreWrites) {
    Image img(2, 2, Rgba::red());
    EXPECT_EQ(img.getPixel(-1, 0), Rgba::clear());
    EXPECT_EQ(img.getPixel(2, 1), Rgba::clear());
    img.setPixel(5, 5, Rgba::blue());
    img.setPixel(1, 0, Rgba(0, 1, 0, 0.5f));
    EXPECT_EQ(img.getPixel(0, 0), Rgba::red());
    // 0.5 * 255 = 127.5 is rounded up to 128. With two rows, the flip below moves it from row 0 to
    // row 1.
    EXPECT_EQ(img.pixel(1, 0)[3], 128);
    img.flipVertically();
    EXPECT_EQ(img.pixel(1, 1)[3], 128);
}

} // namespace

// Thumbnails come from a folder anyone can write to: only PNG is decoded, within limits.
TEST(ImageTest, OnlyPngWithinTheLimitsIsDecoded) {
    // zeros counts the extra bytes at the end, and they are 0x40. The BMP below has an explicit
    // length because a plain literal would end at its first zero byte. Its 16 extra bytes are two
    // rows of 2 * 3 bytes, each padded to 8, which makes 54 + 16 = 70 = 0x46, the size in its
    // header.
    const auto bytes = [](std::string_view head, std::size_t zeros = 0) {
        std::vector<uint8_t> out(head.begin(), head.end());
        out.resize(out.size() + zeros, 0x40);
        return out;
    };
    // Small, well-formed pictures of other formats that a decoder of every format would read.
    std::vector<uint8_t> bmp = bytes(std::string_view("BM\x46\0\0\0\0\0\0\0\x36\0\0\0" // file header
                                                      "\x28\0\0\0\x02\0\0\0\x02\0\0\0\x01\0\x18\0\0\0\0\0"
                                                      "\x10\0\0\0\x13\x0b\0\0\x13\x0b\0\0\0\0\0\0\0\0\0\0",
                                                      54),
                                     16);
    const struct {
        const char* what;
        std::vector<uint8_t> data;
    } others[] = {
        {"BMP", bmp},
        {"PNM", bytes("P6\n2 2\n255\n", 12)},
        {"16-bit PNM", bytes("P6\n2 2\n65535\n", 24)},
        {"TGA 65535 x 65535", bytes(std::string_view("\0\0\x02\0\0\0\0\0\0\0\0\0\xff\xff\xff\xff\x20\0", 18), 53)},
        {"HDR", bytes("#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 1 +X 1\n", 4)},
        {"GIF", bytes(std::string_view("GIF89a\x01\0\x01\0\x80\0\0\xff\xff\xff\0\0\0,\0\0\0\0\x01\0\x01\0\0\x02\x02\x44\x01\0;", 35))},
        {"JPEG", bytes("\xff\xd8\xff\xe0\0\x10JFIF\0", 40)},
    };
    // The message is checked as well: a decoder that took up the format and then failed on the
    // data would refuse the row too.
    for (const auto& c : others) {
        std::string error;
        EXPECT_FALSE(Image::decode(c.data, Image::kThumbnailLimits, &error)) << c.what;
        EXPECT_NE(error.find("not a PNG"), std::string::npos) << c.what << ": " << error;
    }

    // A real PNG larger than a thumbnail may be: refused as a thumbnail, read as a picture.
    const std::vector<uint8_t> wide = Image(2000, 2).encodePng();
    std::string error;
    EXPECT_FALSE(Image::decode(wide, Image::kThumbnailLimits, &error));
    // The message names the picture's own size, which shows that the refusal came from the
    // dimensions and not the format.
    EXPECT_NE(error.find("2000 x 2"), std::string::npos) << error;
    EXPECT_TRUE(Image::decode(wide));
    const std::vector<uint8_t> thumb = pattern(256, 256).encodePng();
    EXPECT_TRUE(Image::decode(thumb, Image::kThumbnailLimits));
    // The byte limit is one less than the file, while 256 x 256 fits easily in 1024 x 1024, so
    // only the byte count can cause the refusal.
    EXPECT_FALSE(Image::decode(thumb, Image::DecodeLimits{thumb.size() - 1, 1024, 1024}, &error));
    EXPECT_NE(error.find("larger than"), std::string::npos) << error;
}
