/*
 * Encodes 32-bit ARGB pixels as a complete PNG file in memory. encodePng writes the signature and
 * three chunks; the picture data passes through scanlines, which reorders it into filtered RGBA
 * rows, then zlibStored, which wraps the rows in uncompressed blocks, then putChunk, which frames
 * the result. Two checksums cover different spans: Adler-32 the raw rows inside the zlib stream,
 * CRC-32 the type and data of each chunk.
 */
#include "rc/png.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace qvrc {
namespace {

// A stored deflate block holds at most this many bytes.
constexpr std::size_t kStoredBlockMax = 65535;

// Entry n is what eight shifts make of byte n, low bit first, so crc32 can take a whole byte per
// step. For n = 128, seven shifts bring the bit down to 1 and the eighth leaves 0xEDB88320.
constexpr std::array<std::uint32_t, 256> makeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) {
            c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        table[n] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = makeCrcTable();

void putBigEndian(std::vector<unsigned char>& out, std::uint32_t value) {
    out.push_back(static_cast<unsigned char>(value >> 24));
    out.push_back(static_cast<unsigned char>(value >> 16));
    out.push_back(static_cast<unsigned char>(value >> 8));
    out.push_back(static_cast<unsigned char>(value));
}

// One chunk: length, type, data, and the CRC over type and data.
void putChunk(std::vector<unsigned char>& out, std::string_view type,
              std::span<const unsigned char> data) {
    putBigEndian(out, static_cast<std::uint32_t>(data.size()));
    // Marks the place after the length field, which the CRC must leave out.
    const std::size_t typeAt = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    // Taken only after both inserts, since they may reallocate the buffer; the CRC is computed
    // before putBigEndian appends to it.
    const std::span<const unsigned char> covered(out.data() + typeAt, out.size() - typeAt);
    putBigEndian(out, crc32(covered));
}

// The scanlines as PNG filters them: a filter byte (0, none) before each row of RGBA bytes.
std::vector<unsigned char> scanlines(int width, int height, std::span<const std::uint32_t> pixels) {
    std::vector<unsigned char> raw;
    // One filter byte and four bytes per pixel in each row: a 2 x 2 picture takes 2 * (1 + 8) = 18
    // bytes.
    raw.reserve(static_cast<std::size_t>(height) * (1 + static_cast<std::size_t>(width) * 4));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);
        for (int x = 0; x < width; ++x) {
            const std::uint32_t argb = pixels[static_cast<std::size_t>(y) * width + x];
            // Alpha moves from the front to the end: 0x80FF0000 becomes FF 00 00 80.
            raw.push_back(static_cast<unsigned char>(argb >> 16));
            raw.push_back(static_cast<unsigned char>(argb >> 8));
            raw.push_back(static_cast<unsigned char>(argb));
            raw.push_back(static_cast<unsigned char>(argb >> 24));
        }
    }
    return raw;
}

// A zlib stream of stored deflate blocks around `raw`.
std::vector<unsigned char> zlibStored(std::span<const unsigned char> raw) {
    std::vector<unsigned char> out = {0x78, 0x01}; // deflate, 32K window, no preset dictionary
    std::size_t at = 0;
    // The body runs at least once, so empty input still gets the final block that a deflate stream
    // must end with.
    do {
        const std::size_t length = std::min(kStoredBlockMax, raw.size() - at);
        const bool last = at + length == raw.size();
        out.push_back(last ? 1 : 0); // BFINAL, BTYPE 00 (stored)
        // The length and then its complement, low byte first. 70000 bytes make a block of 65535
        // and a last one of 4465 (0x1171), whose four bytes are 71 11 8E EE.
        out.push_back(static_cast<unsigned char>(length));
        out.push_back(static_cast<unsigned char>(length >> 8));
        out.push_back(static_cast<unsigned char>(~length));
        out.push_back(static_cast<unsigned char>(~length >> 8));
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                   raw.begin() + static_cast<std::ptrdiff_t>(at + length));
        at += length;
    } while (at < raw.size());
    // Over the uncompressed bytes, and high byte first, unlike the block lengths.
    putBigEndian(out, adler32(raw));
    return out;
}

} // namespace

std::uint32_t crc32(std::span<const unsigned char> bytes, std::uint32_t crc) {
    // Inverted here and again on return, so passing an earlier result as `crc` continues it over
    // further bytes, and empty input gives `crc` back.
    crc = ~crc;
    for (unsigned char byte : bytes) {
        crc = kCrcTable[(crc ^ byte) & 0xFFu] ^ (crc >> 8);
    }
    return ~crc;
}

std::uint32_t adler32(std::span<const unsigned char> bytes) {
    constexpr std::uint32_t kModulus = 65521;
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (unsigned char byte : bytes) {
        // Both sums are reduced at each byte and so cannot overflow. Bytes 1 and 2 give a = 2, b =
        // 2, then a = 4, b = 6, hence 0x00060004; empty input gives 1.
        a = (a + byte) % kModulus;
        b = (b + a) % kModulus;
    }
    return (b << 16) | a;
}

std::string encodePng(int width, int height, std::span<const std::uint32_t> pixels) {
    std::vector<unsigned char> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header;
    putBigEndian(header, static_cast<std::uint32_t>(width));
    putBigEndian(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0}); // 8 bits, RGBA, deflate, filter 0, no interlace
    putChunk(out, "IHDR", header);
    putChunk(out, "IDAT", zlibStored(scanlines(width, height, pixels)));
    putChunk(out, "IEND", {});
    // The string holds binary data with zero bytes in it, so its size counts, not a terminator.
    return std::string(out.begin(), out.end());
}

} // namespace qvrc
