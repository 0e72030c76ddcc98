// The icon theme's pictures: the PNG encoding (read back by a small stored-block reader here),
// and the choice and scaling of the icon image they are made from.
#include "memory_files.h"
#include "rc/icon_export.h"
#include "rc/parser.h"
#include "rc/png.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qvrc {
namespace {

// The span borrows the text's memory, so the text must outlive it. A literal passed here ends at
// its first zero byte, and its terminator is not counted.
std::span<const unsigned char> bytesOf(std::string_view text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// Needs four bytes from `at` on. Each goes through unsigned char first, because a plain char may
// be signed and a byte such as 0x89 would then widen to a negative value. The bytes 00 00 00 0D
// give 13.
std::uint32_t bigEndian(std::string_view bytes, std::size_t at) {
    return std::uint32_t{static_cast<unsigned char>(bytes[at])} << 24 |
           std::uint32_t{static_cast<unsigned char>(bytes[at + 1])} << 16 |
           std::uint32_t{static_cast<unsigned char>(bytes[at + 2])} << 8 |
           std::uint32_t{static_cast<unsigned char>(bytes[at + 3])};
}

// Keeps the file's structure beside its pixels, so a test can check the chunk order and the number
// of stored blocks as well as the picture.
struct DecodedPng {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::string header; // bit depth, colour type, compression, filter, interlace
    std::vector<std::string> chunkTypes;
    int storedBlocks = 0;
    std::vector<std::uint32_t> pixels; // back to 0xAARRGGBB
};

// Reads what encodePng writes, checking every length, CRC, block header and the Adler-32.
DecodedPng decodePng(const std::string& file) {
    DecodedPng png;
    EXPECT_EQ(file.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    std::string idat;
    // A chunk takes 12 bytes besides its data: four each for length, type and CRC. IEND has no
    // data, so it is exactly 12 bytes and still passes this bound.
    for (std::size_t at = 8; at + 12 <= file.size();) {
        const std::uint32_t length = bigEndian(file, at);
        // The CRC covers the type and the data but not the length field before them.
        const std::string_view typeAndData = std::string_view(file).substr(at + 4, 4 + length);
        EXPECT_EQ(bigEndian(file, at + 8 + length), crc32(bytesOf(typeAndData)));
        const std::string type(typeAndData.substr(0, 4));
        const std::string data(typeAndData.substr(4));
        png.chunkTypes.push_back(type);
        if (type == "IHDR") {
            png.width = bigEndian(data, 0);
            png.height = bigEndian(data, 4);
            png.header = data.substr(8);
        } else if (type == "IDAT") {
            // The compressed stream may be divided among several IDAT chunks, so their data is
            // joined before any of it is read.
            idat += data;
        }
        at += 12 + length;
    }
    // The two-byte zlib header: deflate with a 32K window and no preset dictionary. Read as one
    // number, 0x7801 is 30721 = 31 * 991, and zlib requires a multiple of 31.
    EXPECT_EQ(idat.substr(0, 2), "\x78\x01");
    std::string raw;
    std::size_t at = 2;
    bool last = false;
    // A stored block starts with five bytes: one for the flags, two for the length and two for its
    // complement. The loop stops at the block marked last, or when too few bytes remain for
    // another block header.
    while (!last && at + 5 <= idat.size()) {
        // Bit 0 marks the last block and bits 1 and 2 give its type, zero meaning stored. Stored
        // data ends on a byte boundary, so the next block's flags are again in the low bits of a
        // whole byte.
        last = (idat[at] & 1) != 0;
        EXPECT_EQ(idat[at] & 6, 0) << "not a stored block";
        // Deflate writes this length low byte first, unlike the big-endian numbers of the PNG
        // chunks and the Adler-32.
        const unsigned length = static_cast<unsigned char>(idat[at + 1]) |
                                static_cast<unsigned char>(idat[at + 2]) << 8;
        const unsigned complement = static_cast<unsigned char>(idat[at + 3]) |
                                    static_cast<unsigned char>(idat[at + 4]) << 8;
        EXPECT_EQ(length ^ complement, 0xFFFFu);
        raw += idat.substr(at + 5, length);
        at += 5 + length;
        ++png.storedBlocks;
    }
    EXPECT_TRUE(last);
    // After the last block exactly the four bytes of the Adler-32 may remain. That sum is taken
    // over the unpacked rows, not over the stored blocks.
    EXPECT_EQ(at + 4, idat.size());
    EXPECT_EQ(bigEndian(idat, at), adler32(bytesOf(raw)));
    // A row is one filter byte and four bytes for each pixel, so a picture 3 pixels wide has rows
    // of 13 bytes.
    const std::size_t stride = 1 + std::size_t{png.width} * 4;
    EXPECT_EQ(raw.size(), stride * png.height);
    for (std::size_t row = 0; row * stride < raw.size(); ++row) {
        // Filter 0 leaves the samples as they are, which is why the pixels below are read without
        // undoing any prediction.
        EXPECT_EQ(raw[row * stride], 0) << "filter of row " << row;
        for (std::size_t x = 0; x < png.width; ++x) {
            const auto byte = [&](std::size_t i) {
                return std::uint32_t{static_cast<unsigned char>(raw[row * stride + 1 + x * 4 + i])};
            };
            // The file holds red, green, blue, alpha in that order, and alpha moves to the top
            // byte: 0A 0B 0C 7F becomes 0x7F0A0B0C.
            png.pixels.push_back(byte(3) << 24 | byte(0) << 16 | byte(1) << 8 | byte(2));
        }
    }
    return png;
}

TEST(Png, ChecksumsMatchTheirPublishedCheckValues) {
    EXPECT_EQ(crc32(bytesOf("123456789")), 0xCBF43926u);
    // IEND has no data, so its CRC covers the four type letters alone.
    EXPECT_EQ(crc32(bytesOf("IEND")), 0xAE426082u); // the CRC every PNG file ends with
    EXPECT_EQ(adler32(bytesOf("Wikipedia")), 0x11E60398u);
    // With no input the result is 1, since the low half of Adler-32 starts at 1 and the high half
    // at 0.
    EXPECT_EQ(adler32({}), 1u);
}

TEST(Png, SmallPictureReadsBackPixelForPixel) {
    // Clear, partly clear and opaque pixels, with channels that differ, so swapped channels or
    // colours multiplied by alpha would show. The two rows of 13 bytes make 26, well within one
    // stored block.
    const std::vector<std::uint32_t> pixels = {0x00000000u, 0xFF102030u, 0x80FFFFFFu,
                                               0xFF000080u, 0x7F0A0B0Cu, 0xFFFFFF00u};
    const DecodedPng png = decodePng(encodePng(3, 2, pixels));
    EXPECT_EQ(png.chunkTypes, (std::vector<std::string>{"IHDR", "IDAT", "IEND"}));
    EXPECT_EQ(png.width, 3u);
    EXPECT_EQ(png.height, 2u);
    EXPECT_EQ(png.header, std::string("\x08\x06\x00\x00\x00", 5)); // 8-bit RGBA
    EXPECT_EQ(png.storedBlocks, 1);
    EXPECT_EQ(png.pixels, pixels);
}

TEST(Png, PictureLargerThanOneStoredBlockIsSplitAcrossBlocks) {
    // 200 rows of 1 + 800 bytes: 160200 bytes, three blocks of at most 65535.
    std::vector<std::uint32_t> pixels(std::size_t{200} * 200);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // The multiplier is odd, so keeping the low 32 bits still gives every pixel a different
        // value. Bytes lost or repeated where two blocks meet would therefore change the picture.
        // The blocks hold 65535, 65535 and 29130 bytes.
        pixels[i] = static_cast<std::uint32_t>(i * 2654435761u);
    }
    const DecodedPng png = decodePng(encodePng(200, 200, pixels));
    EXPECT_EQ(png.storedBlocks, 3);
    EXPECT_EQ(png.pixels, pixels);
}

// A 32x32 XPM whose pixel (x, y) is colour `(x + y) % colours` of `palette`.
std::string xpm32(const std::vector<std::string>& palette) {
    // The XPM header gives width, height, number of colours and characters per pixel. The palette
    // must not be empty, since its size divides below, and with one letter per colour it should
    // stay within 26 entries.
    std::string text = "/* XPM */\nstatic const char* x[] = {\n\"32 32 " +
                       std::to_string(palette.size()) + " 1\",\n";
    // Appended piece by piece: GCC 12 at -O3 takes `"\"" + std::string(...)` for an overlapping
    // copy (-Wrestrict), a false warning that would fail a Release build.
    for (std::size_t i = 0; i < palette.size(); ++i) {
        text += '"';
        text += static_cast<char>('a' + i);
        text += " c ";
        text += palette[i];
        text += "\",\n";
    }
    for (int y = 0; y < 32; ++y) {
        std::string row;
        for (int x = 0; x < 32; ++x) {
            // Each row starts one colour further on than the row above. With four colours row 0
            // begins abcd and row 1 begins bcda, so a picture shifted either way differs from its
            // source.
            row += static_cast<char>('a' + (x + y) % palette.size());
        }
        text += "\"" + row + "\"" + (y < 31 ? ",\n" : "\n");
    }
    return text + "};\n";
}

// Builds an icon with two 32x32 images that differ in colour count and one 16x16 image. The images
// keep the script's order, so the tests find the 16-colour one at index 1.
Script iconScript() {
    const std::string script = "ICON 1\n"
                               "    IMAGE \"two.xpm\" SIZE 32 32 COLOURS 2\n"
                               "    IMAGE \"four.xpm\" SIZE 32 32 COLOURS 16\n"
                               "    IMAGE \"small.xpm\" SIZE 16 16 COLOURS 2\n"
                               "END\n";
    ParseResult result = parseScript(
        "/p/main.rc",
        test::memoryReader(
            {{"/p/main.rc", script},
             {"/p/two.xpm", xpm32({"#000000", "#FFFFFF"})},
             {"/p/four.xpm", xpm32({"None", "#FF0000", "#00FF00", "#0000FF"})},
             {"/p/small.xpm", test::xpm16("\"k c #000000\",\n\"w c #FFFFFF\",\n", 2)}}));
    EXPECT_FALSE(result.error) << result.error->text();
    return result.script;
}

TEST(IconExport, TakesTheImageOfThatSideWithTheMostColoursAsItIs) {
    const Script script = iconScript();
    const IconPictureResult same = exportIcon(script, 1, 32, 32);
    ASSERT_TRUE(same.picture) << same.error;
    EXPECT_EQ(same.picture->pixels, script.icons[0].images[1].pixels);
    const IconPictureResult small = exportIcon(script, 1, 16, 16);
    ASSERT_TRUE(small.picture) << small.error;
    // The small image is filled with k, its black, which comes out as opaque 0xFF000000.
    EXPECT_EQ(small.picture->pixels, std::vector<std::uint32_t>(std::size_t{16} * 16, 0xFF000000u));
}

TEST(IconExport, ScalesUpByWholePixelsWithoutNewColours) {
    const Script script = iconScript();
    const std::vector<std::uint32_t>& image = script.icons[0].images[1].pixels;
    // Pixels are stored row by row, 32 to a row.
    const auto source = [&](int x, int y) {
        return image[static_cast<std::size_t>(y) * 32 + static_cast<std::size_t>(x)];
    };
    for (int side : {48, 64}) {
        SCOPED_TRACE(side);
        const IconPictureResult result = exportIcon(script, 1, 32, side);
        ASSERT_TRUE(result.picture) << result.error;
        ASSERT_EQ(result.picture->side, side);
        ASSERT_EQ(result.picture->pixels.size(), static_cast<std::size_t>(side * side));
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                // Integer division picks the source pixel. At side 48, x = 0 to 5 gives 0, 0, 1,
                // 2, 2, 3. Asserting stops at the first wrong pixel instead of reporting
                // thousands.
                ASSERT_EQ(result.picture->pixels[static_cast<std::size_t>(y * side + x)],
                          source(x * 32 / side, y * 32 / side))
                    << x << "," << y;
            }
        }
    }
    // At 64 every image pixel is a 2x2 block; at 48 image pixels 0, 2, 4... span two picture
    // pixels and the odd ones one, so the picture's first row starts a a b c c d.
    const IconPictureResult wide = exportIcon(script, 1, 32, 48);
    ASSERT_TRUE(wide.picture);
    EXPECT_EQ(
        std::vector<std::uint32_t>(wide.picture->pixels.begin(), wide.picture->pixels.begin() + 6),
        (std::vector<std::uint32_t>{source(0, 0), source(0, 0), source(1, 0), source(2, 0),
                                    source(2, 0), source(3, 0)}));
}

TEST(IconExport, RefusesWhatItCannotMake) {
    const Script script = iconScript();
    // One case for each reason to refuse: an unknown icon, no image of the source size, a picture
    // smaller than the image, and one above the limit. Each must leave the picture empty and give
    // exactly this text.
    struct Case {
        std::uint16_t id;
        int from;
        int side;
        const char* error;
    };
    for (const Case& c : {
             Case{2, 32, 32, "the script has no ICON 2"},
             Case{1, 20, 40, "ICON 1 has no 20x20 image"},
             Case{1, 32, 16,
                  "cannot make a 16x16 picture from the 32x32 image (only larger, up to 1024)"},
             Case{1, 32, 2048,
                  "cannot make a 2048x2048 picture from the 32x32 image (only larger, up to "
                  "1024)"},
         }) {
        const IconPictureResult result = exportIcon(script, c.id, c.from, c.side);
        EXPECT_FALSE(result.picture);
        EXPECT_EQ(result.error, c.error);
    }
}

} // namespace
} // namespace qvrc
