/*
 * Draws block-letter pictures in memory as 24-bit BMP files and writes a fixed set of them into
 * the images folder under a program folder. WriteSamplePictures goes through its table and skips a
 * picture whose file is already there. For the others SamplePicture lays out the text, paints it
 * with the letters from Glyphs and returns the whole file as a string of bytes. Put16 and Put32
 * build the header's numbers. A character without a glyph stops the run with an exception.
 */
#include "store/samplepictures.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "common/filenames.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/runtime/errors.h"

namespace fs = std::filesystem;

namespace {

// A 5 x 7 pixel font: seven rows a letter, the leftmost pixel in bit 4.
const std::map<char, std::array<uint8_t, 7>>& Glyphs() {
    // Built once, on the first call, and shared after that. A set bit is ink: the top row of 'A',
    // 0x0E, is 01110, so its three middle pixels are painted. There are capitals only, and not the
    // whole alphabet, so new wording may need new entries here.
    static const std::map<char, std::array<uint8_t, 7>> glyphs = {
        {' ', {0, 0, 0, 0, 0, 0, 0}},
        {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
        {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
        {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
        {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
        {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
        {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
        {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
        {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
        {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
        {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
        {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
        {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}},
        {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
        {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
        {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
        {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
        {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
        {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
        {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x1B, 0x11}},
        {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}},
        {'%', {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03}},
        {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
        {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
        {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
        {'3', {0x1E, 0x01, 0x01, 0x0E, 0x01, 0x01, 0x1E}},
    };
    return glyphs;
}

// Low byte first, as BMP needs, whatever the machine's own byte order: 24 becomes 18 00 in hex.
void Put16(std::string& s, uint16_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, static_cast<uint16_t>(v & 0xFFFF));
    Put16(s, static_cast<uint16_t>(v >> 16));
}

}  // namespace

namespace store {

// Colours are 0xRRGGBB. Width, height and scale must be positive. Empty text gives a plain sheet
// of paper colour.
std::string SamplePicture(int width, int height, const std::string& text, int scale, uint32_t ink, uint32_t paper) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), paper);
    // Lines of the text are separated by '\n'; each letter takes six columns, each line nine rows.
    std::vector<std::string> lines{""};
    for (char c : text) {
        if (c == '\n') lines.emplace_back();
        else lines.back().push_back(c);
    }
    const int lineHeight = 9 * scale;
    // The last line's two blank rows are not counted, so the visible letters are centred. Two
    // lines at scale 8 on 320 rows: (320 - 144 + 16) / 2 = 96, which leaves 96 rows above and
    // below.
    int top = (height - static_cast<int>(lines.size()) * lineHeight + 2 * scale) / 2;
    for (const std::string& line : lines) {
        // Likewise leaves out the blank column after the last letter: "WE ARE" at scale 8 on 480
        // columns starts at (480 - 288 + 8) / 2 = 100.
        int left = (width - static_cast<int>(line.size()) * 6 * scale + scale) / 2;
        for (char c : line) {
            auto g = Glyphs().find(c);
            if (g == Glyphs().end()) throw std::invalid_argument(std::string("no letter drawn for '") + c + "'");
            {
                for (int row = 0; row < 7; ++row)
                    for (int col = 0; col < 5; ++col) {
                        // 0x10 is the leftmost pixel; shifting it right by col tests the pixels
                        // from left to right.
                        if (!(g->second[static_cast<size_t>(row)] & (0x10 >> col))) continue;
                        for (int y = 0; y < scale; ++y)
                            for (int x = 0; x < scale; ++x) {
                                const int px = left + col * scale + x, py = top + row * scale + y;
                                // Text too large for the picture is cut off at the edges; without
                                // this test it would write outside the pixel buffer.
                                if (px >= 0 && px < width && py >= 0 && py < height)
                                    pixels[static_cast<size_t>(py) * static_cast<size_t>(width) + static_cast<size_t>(px)] = ink;
                            }
                    }
            }
            left += 6 * scale;
        }
        top += lineHeight;
    }
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and gets 16.
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const uint32_t imageSize = static_cast<uint32_t>(rowBytes * height);
    std::string bmp = "BM";
    // The pixels start at byte 54, after a 14-byte file header and a 40-byte info header. The
    // order and size of these fields are fixed by the format.
    Put32(bmp, 54 + imageSize);
    Put32(bmp, 0);
    Put32(bmp, 54);
    Put32(bmp, 40);
    Put32(bmp, static_cast<uint32_t>(width));
    // A positive height tells readers that the rows are stored bottom up, so it must agree with
    // the loop below.
    Put32(bmp, static_cast<uint32_t>(height));
    Put16(bmp, 1);
    Put16(bmp, 24);
    Put32(bmp, 0);
    Put32(bmp, imageSize);
    Put32(bmp, 2835);  // 72 dots an inch
    Put32(bmp, 2835);
    Put32(bmp, 0);
    Put32(bmp, 0);
    for (int y = height - 1; y >= 0; --y) {  // bottom row first
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            // BMP stores blue, green, red: 0x2E7D32 goes out as 32 7D 2E.
            bmp.push_back(static_cast<char>(p & 0xFF));
            bmp.push_back(static_cast<char>((p >> 8) & 0xFF));
            bmp.push_back(static_cast<char>((p >> 16) & 0xFF));
        }
        bmp.append(static_cast<size_t>(rowBytes - width * 3), '\0');
    }
    return bmp;
}

void WriteSamplePictures(const std::string& programFolder) {
    // The folder the maker lays beside the store (store/maker.h).
    const fs::path images = fs::path(files::ResolvePath(programFolder)) / std::string(suite::fn::Images);
    std::error_code ec;
    struct Picture {
        const char* name;
        int width, height;
        const char* text;
        int scale;
        uint32_t ink, paper;
    };
    // Choose the scale so the longest line fits: 12 letters at scale 4 take 12 * 24 - 4 = 284 of
    // the 320 columns in logo.bmp, but at scale 5 they would take 355 and be cut.
    const Picture pictures[] = {
        {"open.bmp", 480, 320, "WE ARE\nOPEN", 8, 0xFFFFFF, 0x2E7D32},
        {"closed.bmp", 480, 320, "SORRY\nCLOSED", 8, 0xFFFFFF, 0x8E1B1B},
        {"Slide1.bmp", 480, 320, "FRESH\nCOFFEE", 7, 0x3E2723, 0xFFE0B2},
        {"Slide2.bmp", 480, 320, "GARDEN\nTOOLS\n20% OFF", 6, 0xFFFFFF, 0x1565C0},
        {"Slide3.bmp", 480, 320, "THANK YOU\nFOR SHOPPING\nWITH US", 4, 0x000000, 0xFFF59D},
        {"poslogo.bmp", 240, 64, "MAPLE STREET", 3, 0x000000, 0xFFFFFF},
        {"logo.bmp", 320, 96, "MAPLE STREET\nGOODS", 4, 0x1B5E20, 0xFFFFFF},
    };
    for (const Picture& p : pictures) {
        const fs::path file = files::ResolvePath((images / p.name).string());
        // Looks at the name itself and does not follow a link, so even a link to nothing counts as
        // present. A changed table entry therefore doesn't replace a picture written earlier.
        if (fs::exists(fs::symlink_status(file, ec))) continue;
        try {
            files::WriteNewFile(file.string(), SamplePicture(p.width, p.height, p.text, p.scale, p.ink, p.paper), true);
        } catch (const rt::RuntimeError& e) {
            // Keeps the failure an rt::RuntimeError but names the file and the reason. The
            // std::invalid_argument for an undrawn letter is not caught here and reaches the
            // caller as it is.
            throw rt::RuntimeError(rt::err::kPathFileAccess,
                                   "Cannot write " + file.string() + ": " + files::Reason(e, file.string()) + ".");
        }
    }
}

}  // namespace store
