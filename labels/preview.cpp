/*
 * Paints the Code 39 bars of Control's caption across the widget's full height; after changing
 * Control, call Refresh to show it.
 */
#include "labels/preview.h"

#include <QPainter>

#include "platform/ui/colors.h"

BarcodePreview::BarcodePreview(QWidget* parent) : QWidget(parent) {}

void BarcodePreview::Refresh() {
    setVisible(Control.Visible);
    update();
}

void BarcodePreview::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), ui::ToQColor(static_cast<long>(Control.BackColor)));
    const std::vector<int> elements = labels::Code39Elements(Control.Caption);
    int modules = 0;
    for (int e : elements) modules += e;
    if (modules == 0) return;
    // A quiet zone of ten modules on either side when the widget has room for it.
    const double room = width();
    // Whole pixels keep bar widths even, with one as the minimum: 100 modules in 300 pixels give
    // floor(300 / 120) = 2, starting at x = 50.
    const double module = std::max(1.0, std::floor(room / (modules + 20)));
    double x = std::max(0.0, (room - module * modules) / 2);
    const int direction = Control.Number(3);
    for (size_t i = 0; i < elements.size(); ++i) {
        const double w = elements[i] * module;
        if (i % 2 == 0) {
            // Direction 1 mirrors the bars by measuring x from the right edge.
            const double at = direction == 1 ? room - x - w : x;
            p.fillRect(QRectF(at, 0, w, height()), Qt::black);
        }
        x += w;
    }
}
