/*
 * Finds one square image of an icon in the script and enlarges it by repeating pixels. exportIcon
 * checks the id, then the source size, then the wanted size, and each failure returns a message
 * without a picture.
 */
#include "rc/icon_export.h"

namespace qvrc {
namespace {

// The largest picture made; the theme's sizes go up to 512.
constexpr int kMaxExportSide = 1024;

// Comparing the width is enough because the icon parser accepts square images only. On equal
// depths the earlier image stays.
const ImageResource* findImage(const IconResource& icon, int side) {
    const ImageResource* best = nullptr;
    for (const ImageResource& image : icon.images) {
        if (image.width == side && (!best || image.colours > best->colours)) {
            best = &image;
        }
    }
    return best;
}

} // namespace

IconPictureResult exportIcon(const Script& script, std::uint16_t id, int from, int side) {
    const IconResource* icon = nullptr;
    for (const IconResource& candidate : script.icons) {
        if (candidate.id == id) {
            icon = &candidate;
        }
    }
    const std::string name = "ICON " + std::to_string(id);
    if (!icon) {
        return {std::nullopt, "the script has no " + name};
    }
    const ImageResource* image = findImage(*icon, from);
    if (!image) {
        return {std::nullopt,
                name + " has no " + std::to_string(from) + "x" + std::to_string(from) + " image"};
    }
    // With `side` at least `from`, every source pixel appears in the picture at least once.
    if (side < from || side > kMaxExportSide) {
        return {std::nullopt, "cannot make a " + std::to_string(side) + "x" + std::to_string(side) +
                                  " picture from the " + std::to_string(from) + "x" +
                                  std::to_string(from) + " image (only larger, up to " +
                                  std::to_string(kMaxExportSide) + ")"};
    }
    IconPicture picture;
    picture.side = side;
    picture.pixels.reserve(static_cast<std::size_t>(side) * static_cast<std::size_t>(side));
    for (int y = 0; y < side; ++y) {
        // Division rounds down, so the result stays below `from`. Going from 32 to 48, rows 0, 1,
        // 2, 3 come from source rows 0, 0, 1, 2, and row 47 from 31.
        const int sourceY = y * from / side;
        for (int x = 0; x < side; ++x) {
            const int sourceX = x * from / side;
            picture.pixels.push_back(
                image->pixels[static_cast<std::size_t>(sourceY) * image->width +
                              static_cast<std::size_t>(sourceX)]);
        }
    }
    return {std::move(picture), {}};
}

} // namespace qvrc
