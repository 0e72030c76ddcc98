// One image of an icon resource as a picture of its own, for the desktop's icon theme: the
// program's icon is drawn once, in the resource script, and the theme's files are made from it.
#pragma once

#include "rc/script.h"

#include <cstdint>
#include <optional>
#include <string>

namespace qvrc {

struct IconPicture {
    int side = 0;
    std::vector<std::uint32_t> pixels; // 0xAARRGGBB row by row from the top
};

struct IconPictureResult {
    std::optional<IconPicture> picture;
    std::string error;
};

// The `from` x `from` image of ICON `id` (the one with the most colours, when there are
// several), scaled up to `side` x `side` by whole pixels: every pixel of the picture is one
// pixel of the image, the one under its centre, so no colour is blended or added.
IconPictureResult exportIcon(const Script& script, std::uint16_t id, int from, int side);

} // namespace qvrc
