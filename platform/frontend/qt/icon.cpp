#include "frontend/qt/icon.h"

#include <QImage>
#include <QPixmap>

namespace qpm::qtfe {

QIcon makeIcon(const res::Icon& icon) {
    QIcon result;
    for (const res::IconImage& image : icon.images) {
        const std::size_t count = std::size_t{image.width} * image.height;
        // An image with fewer pixels than its size says is damaged; showing it would read
        // past its table.
        if (count == 0 || image.pixels.size() < count) {
            continue;
        }
        QImage picture(image.width, image.height, QImage::Format_ARGB32);
        for (int y = 0; y < image.height; ++y) {
            for (int x = 0; x < image.width; ++x) {
                picture.setPixel(x, y, image.pixels[std::size_t(y) * image.width + std::size_t(x)]);
            }
        }
        result.addPixmap(QPixmap::fromImage(picture));
    }
    return result;
}

} // namespace qpm::qtfe
