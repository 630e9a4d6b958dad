// The PNG writer: the pixels come back as written from either entry point,
// the file holds nothing but IHDR, IDAT and IEND, the same picture gives the
// same bytes, and the system's reason is kept when a file cannot be written.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pngfile.h"
#include "testsupport.h"

namespace {

constexpr int kW = 3;
constexpr int kH = 2;

// Decoded as 0x00RRGGBB words, row by row.
std::vector<uint32_t> decode(const std::string& path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
    EXPECT_EQ(image.format, uint32_t(PNG_FORMAT_RGB));
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << image.message;
    std::vector<uint32_t> words;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) words.push_back(uint32_t(rgb[i]) << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
    return words;
}

// The chunk types in file order, and the IHDR's bit depth and colour type.
std::vector<std::string> chunks(const std::string& bytes, int* depth, int* colourType)
{
    std::vector<std::string> types;
    size_t at = 8;  // the signature
    while (at + 12 <= bytes.size()) {
        const auto byte = [&](size_t i) { return uint32_t(uint8_t(bytes[i])); };
        const uint32_t length = byte(at) << 24 | byte(at + 1) << 16 | byte(at + 2) << 8 | byte(at + 3);
        types.push_back(bytes.substr(at + 4, 4));
        if (types.back() == "IHDR") {
            *depth = int(byte(at + 16));
            *colourType = int(byte(at + 17));
        }
        at += 12 + length;
    }
    EXPECT_EQ(at, bytes.size());
    return types;
}

TEST(PngFile, WritesThePixelsOfEitherLayoutAsTheSameBareRgbFile)
{
    testsupport::TempDir tmp;
    // 0x00RRGGBB words with a stray top byte, rows five words apart.
    const size_t pitchWords = 5;
    std::vector<uint32_t> xrgb(pitchWords * kH, 0xDEADBEEFu);
    const uint32_t picture[kH][kW] = {{0x00FF0000u, 0x0000FF00u, 0x000000FFu}, {0x00123456u, 0x00FFFFFFu, 0x00000000u}};
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) xrgb[y * pitchWords + x] = picture[y][x] | 0xA5000000u;
    std::string why;
    ASSERT_TRUE(pngfile::writeXrgb(tmp.file("xrgb.png"), xrgb.data(), kW, kH, pitchWords * 4, pngfile::kFast, &why))
        << why;

    std::vector<int> asked;
    const pngfile::RgbRows rows = [&](int y) {
        asked.push_back(y);
        static uint8_t row[kW * 3];
        for (int x = 0; x < kW; ++x) {
            row[3 * x] = uint8_t(picture[y][x] >> 16);
            row[3 * x + 1] = uint8_t(picture[y][x] >> 8);
            row[3 * x + 2] = uint8_t(picture[y][x]);
        }
        return static_cast<const uint8_t*>(row);
    };
    ASSERT_TRUE(pngfile::writeRgb(tmp.file("rgb.png"), kW, kH, pngfile::kFast, rows, &why)) << why;
    EXPECT_EQ(asked, (std::vector<int>{0, 1}));

    const std::vector<uint32_t> expected = {picture[0][0], picture[0][1], picture[0][2],
                                            picture[1][0], picture[1][1], picture[1][2]};
    EXPECT_EQ(decode(tmp.file("xrgb.png")), expected);
    const std::string bytes = testsupport::readFile(tmp.file("xrgb.png"));
    EXPECT_EQ(testsupport::readFile(tmp.file("rgb.png")), bytes);
    int depth = 0, colourType = -1;
    EXPECT_EQ(chunks(bytes, &depth, &colourType), (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    EXPECT_EQ(depth, 8);
    EXPECT_EQ(colourType, PNG_COLOR_TYPE_RGB);
}

TEST(PngFile, KeepsTheSystemsReason)
{
    const uint32_t pixels[kW * kH] = {};
    const struct {
        const char* what;
        std::string path;
        const char* reason;
    } cases[] = {
        {"no such directory", "/nonexistent-dir/x.png", "No such file or directory"},
        {"a full device", "/dev/full", "No space left on device"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        EXPECT_FALSE(pngfile::writeXrgb(c.path, pixels, kW, kH, kW * 4, pngfile::kFast, &why));
        EXPECT_EQ(why, c.reason);
    }
}

}  // namespace
