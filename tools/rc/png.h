// Writing a picture as a PNG file: 8-bit RGBA, no interlace. The zlib stream uses stored (not
// compressed) deflate blocks, which every PNG reader accepts; icons are a few kilobytes either
// way, and the build needs no compression library.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace qvrc {

// CRC-32 as PNG chunks carry it (ISO 3309, the polynomial of zlib and gzip).
std::uint32_t crc32(std::span<const unsigned char> bytes, std::uint32_t crc = 0);

// Adler-32 as a zlib stream ends with it.
std::uint32_t adler32(std::span<const unsigned char> bytes);

// The PNG file of a `width` x `height` picture whose pixels are 0xAARRGGBB row by row from the
// top; `pixels` holds exactly width * height of them.
std::string encodePng(int width, int height, std::span<const std::uint32_t> pixels);

} // namespace qvrc
