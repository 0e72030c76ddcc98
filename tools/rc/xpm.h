// Reading the pictures of icon images, kept as XPM (version 3) text images.
#pragma once

#include "rc/diagnostic.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvrc {

struct XpmImage {
    int width = 0;
    int height = 0;
    int colours = 0;                   // distinct opaque colours the image defines
    std::vector<std::uint32_t> pixels; // 0xAARRGGBB row by row from the top; None is 0
};

struct XpmResult {
    std::optional<XpmImage> image;
    std::optional<Diagnostic> error;
};

// Images larger than this on either side are refused; icons are far smaller.
inline constexpr int kMaxXpmSide = 256;

// `file` only names the image in diagnostics.
XpmResult parseXpm(std::string_view text, const std::string& file);

} // namespace qvrc
