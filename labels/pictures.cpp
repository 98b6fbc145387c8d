/*
 * Draws a small sheet of Code 39 labels, tilted over a warm gradient, into a new image. Positions
 * are fractions of the requested size, so the picture scales with it; only the shadow's offset and
 * the tilt are fixed.
 */
#include "labels/pictures.h"

#include <QLinearGradient>
#include <QPainter>

#include "labels/barcode.h"

namespace labels {

QImage ProductPicture(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(255, 250, 230));
    sky.setColorAt(1, QColor(225, 200, 150));
    // A new QImage's pixels are uninitialised, so this fill must cover the whole image.
    p.fillRect(image.rect(), sky);
    // A dark band along the bottom edge, for a line of light text.
    const double w = size.width(), h = size.height();
    p.fillRect(QRectF(0, h * 0.925, w, h * 0.075), QColor(90, 50, 20));
    // A sheet of labels in the lower right, tilted a little, each label with its bars.
    p.translate(w * 0.74, h * 0.62);
    p.rotate(-8);
    // Centred on the translated origin, so the rotation turns the sheet about its own middle.
    const QRectF sheet(-w * 0.22, -h * 0.24, w * 0.44, h * 0.48);
    p.fillRect(sheet.translated(5, 5), QColor(0, 0, 0, 50));
    p.fillRect(sheet, Qt::white);
    const char* codes[] = {"VIXEL", "30-UP", "80-UP", "A1", "CODE 39", "LABEL"};
    const int columns = 2, rows = 3;
    const double cw = sheet.width() / columns, ch = sheet.height() / rows;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const QRectF cell(sheet.left() + c * cw + cw * 0.12, sheet.top() + r * ch + ch * 0.2, cw * 0.76, ch * 0.55);
            const std::vector<int> elements = Code39Elements(codes[r * columns + c]);
            int modules = 0;
            for (int e : elements) modules += e;
            // A fractional module makes codes of different lengths fill the same cell width.
            const double module = cell.width() / modules;
            double x = cell.left();
            for (size_t i = 0; i < elements.size(); ++i) {
                // Elements alternate bar and space, starting with a bar: even indexes are painted,
                // odd ones only advance x.
                if (i % 2 == 0) p.fillRect(QRectF(x, cell.top(), elements[i] * module, cell.height()), QColor(70, 70, 70));
                x += elements[i] * module;
            }
        }
    }
    return image;
}

}  // namespace labels
