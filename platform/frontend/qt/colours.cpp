#include "frontend/qt/colours.h"

#include <array>

namespace qpm::qtfe {

namespace {

struct PaletteEntry {
    LONG index;
    QRgb rgb;
};

// The system's sixteen default colours by index, plus white and black below them.
constexpr std::array<PaletteEntry, 18> kPalette{{
    {-2, 0xFFFFFF}, // white
    {-1, 0x000000}, // black
    {0, 0xFFFFFF},  // background
    {1, 0x0000FF},  // blue
    {2, 0xFF0000},  // red
    {3, 0xFF00FF},  // pink
    {4, 0x00FF00},  // green
    {5, 0x00FFFF},  // cyan
    {6, 0xFFFF00},  // yellow
    {7, 0x000000},  // neutral
    {8, 0x808080},  // dark grey
    {9, 0x000080},  // dark blue
    {10, 0x800000}, // dark red
    {11, 0x800080}, // dark pink
    {12, 0x008000}, // dark green
    {13, 0x008080}, // dark cyan
    {14, 0x808000}, // brown
    {15, 0xCCCCCC}, // pale grey
}};

} // namespace

std::optional<QColor> colourOf(LONG index) {
    for (const PaletteEntry& entry : kPalette) {
        if (entry.index == index) {
            return QColor{entry.rgb};
        }
    }
    return std::nullopt;
}

} // namespace qpm::qtfe
