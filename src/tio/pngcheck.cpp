/*
 * Screens PNG files before decoding and finishes their pixels afterwards. openPicture ends the
 * process on a bad file, while the size checks only answer and leave the refusal to the caller.
 * toDrawingWords runs last, on decoded words.
 */
#include "tio/pngcheck.h"

#include <string>

#include "services/errormanager.h"
#include "tio/regularfile.h"
#include "tio/video.h"

namespace tio::png {

namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

[[noreturn]] void fileError(const char* path, const char* what)
{
    ts::error.add(std::string("[tio::texture::load_png] File ") + path + what);
}

}  // namespace

std::FILE* openPicture(const char* path, long long* size)
{
    std::FILE* file = openRegularFile(path, size);
    if (!file) fileError(path, " could not be opened for reading.");
    unsigned char header[8] = {};
    // A file shorter than 8 bytes fails on the count. On success the position stays just past the
    // signature.
    if (std::fread(header, 1, sizeof header, file) != sizeof header ||
        std::char_traits<char>::compare(reinterpret_cast<const char*>(header),
                                        reinterpret_cast<const char*>(kSignature), sizeof header) != 0) {
        // Closed first, since fileError does not return.
        std::fclose(file);
        fileError(path, " is not recognized as a PNG file.");
    }
    return file;
}

bool fitsSurface(std::uint32_t width, std::uint32_t height)
{
    // The area needs its own limit: 16383 x 65535 passes both side limits but exceeds 2^26 pixels.
    return width <= kMaxWidth && height <= kMaxHeight && std::uint64_t(width) * height <= kMaxPixels;
}

bool holdsItsPixels(long long fileSize, std::uint32_t width, std::uint32_t height, int bitDepth, int channels)
{
    // For 1000 x 1000 with four 8-bit channels this is 4000000 bytes, so the file needs at least
    // 3875.
    const std::uint64_t pixelBytes = std::uint64_t(width) * height * std::uint64_t(bitDepth) * std::uint64_t(channels) / 8;
    return fileSize >= 0 && std::uint64_t(fileSize) >= pixelBytes / kDeflateMaxRatio;
}

bool withinBudget(std::uint64_t held, std::uint32_t width, std::uint32_t height)
{
    // Testing held first keeps the unsigned subtraction from wrapping.
    return held <= kBudgetPixels && std::uint64_t(width) * height <= kBudgetPixels - held;
}

std::string overBudget(const char* path, std::uint32_t width, std::uint32_t height, std::uint64_t held)
{
    const std::uint64_t pixels = std::uint64_t(width) * height;
    return std::string("[tio::texture::load_png] File ") + path + " is " + std::to_string(width) + " x " +
           std::to_string(height) + " pixels: with the " + std::to_string(held) + " pixels read before it, " +
           std::to_string(held + pixels) + " pixels, over the budget of " + std::to_string(kBudgetPixels) +
           " pixels (" + std::to_string(kBudgetPixels * 4 >> 20) + " MiB) for all pictures.";
}

void toDrawingWords(std::uint32_t* words, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint32_t p = words[i];
        // Alpha is the top byte, so one comparison tests it: 0x7FFFFFFF becomes kTransparent,
        // 0x80123456 becomes 0x00123456.
        words[i] = p < 0x80000000u ? kTransparent : (p & 0x00FFFFFFu);
    }
}

}  // namespace tio::png
