/*
 * Draws recorded print pages on screen, one at a time, in a dialog with paging buttons. A page
 * change runs through showPage, which has load fetch the page from the page source and then shown
 * hand it to the view and refresh the label and buttons. The view keeps only a pointer to the
 * dialog's page_, so shown must follow every load for the new content to be painted.
 */
#include "office/dbwindow/gridpreview.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>
#include <new>
#include <variant>

#include "office/core/state.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/colors.h"
#include "platform/ui/prompts.h"

void GridPreviewPage::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!page_) return;
    // Twips to the widget: the page fills the widget's width.
    const double scale = width() / 12240.0;
    // At the dialog's 612 pixels the scale is 612 / 12240 = 0.05, so 20 twips make one pixel and
    // an 8 point font (160 twips) comes out 8 pixels high.
    p.scale(scale, scale);
    for (const prn::RecordedItem& item : page_->items) {
        if (const auto* t = std::get_if<prn::RecordedText>(&item)) {
            QFont f(QString::fromStdString(t->resolved.family.empty() ? t->font.name : t->resolved.family));
            // The painter counts in twips: a font of n points is n * 20 of them high.
            f.setPixelSize(std::max(1, static_cast<int>(std::lround(t->font.size * 20.0))));
            f.setBold(t->font.bold);
            f.setItalic(t->font.italic);
            f.setUnderline(t->font.underline);
            p.setFont(f);
            p.setPen(Qt::black);
            const QFontMetricsF m(f);
            // The recorded y is the top of the text, while drawText takes the baseline, hence the
            // ascent.
            p.drawText(QPointF(t->x, t->y + m.ascent()), QString::fromStdString(t->text));
        } else if (const auto* l = std::get_if<prn::RecordedLine>(&item)) {
            const QColor c = ui::ToQColor(static_cast<long>(l->color));
            // The two corners may come in either order; normalized() below turns a negative width
            // or height positive before the box is drawn.
            const QRectF r(QPointF(l->x1, l->y1), QPointF(l->x2, l->y2));
            if (l->style == prn::LineStyle::FilledBox) {
                p.fillRect(r.normalized(), c);
            } else {
                p.setPen(QPen(c, 15.0 * l->drawWidth));
                if (l->style == prn::LineStyle::Box)
                    p.drawRect(r.normalized());
                else
                    p.drawLine(QPointF(l->x1, l->y1), QPointF(l->x2, l->y2));
            }
        }
    }
}

GridPreview::GridPreview(GridPreviewPages& pages, double pageWidth, double pageHeight, std::string boxTitle,
                         QWidget* parent)
    : QDialog(parent), pages_(pages), boxTitle_(std::move(boxTitle)) {
    setObjectName("GridPreview");
    setWindowTitle("Print Preview");
    auto* layout = new QVBoxLayout(this);
    view_ = new GridPreviewPage(this);
    // A page width of zero or less falls back to the 11 by 8.5 proportion, which also avoids
    // dividing by zero: 612 wide gives 792 high.
    const double ratio = pageWidth > 0 ? pageHeight / pageWidth : 11.0 / 8.5;
    view_->setFixedSize(612, static_cast<int>(612 * ratio));
    layout->addWidget(view_, 0, Qt::AlignHCenter);
    auto* row = new QHBoxLayout();
    cmdPrev = new QPushButton("&Previous", this);
    cmdNext = new QPushButton("&Next", this);
    lblPage = new QLabel(this);
    cmdClose = new QPushButton("&Close", this);
    row->addWidget(cmdPrev);
    row->addWidget(lblPage, 1, Qt::AlignCenter);
    row->addWidget(cmdNext);
    row->addWidget(cmdClose);
    layout->addLayout(row);
    connect(cmdPrev, &QPushButton::clicked, this, [this] { showPage(current_ - 1); });
    connect(cmdNext, &QPushButton::clicked, this, [this] { showPage(current_ + 1); });
    connect(cmdClose, &QPushButton::clicked, this, [this] { accept(); });
    // Calls load directly, not showPage, so that a failure leaves the constructor instead of
    // ending in a message box.
    load(1);
    shown();
}

void GridPreview::load(int page) {
    int count = 1;
    // Made into a local first: if Make throws, page_, pageCount_ and current_ still describe the
    // page on view.
    prn::RecordedPage made = pages_.Make(std::max(1, page), count);
    page_ = std::move(made);
    // At least 1, since std::clamp below needs its upper bound not to be under its lower one.
    pageCount_ = std::max(1, count);
    current_ = std::clamp(page, 1, pageCount_);
}

void GridPreview::shown() {
    view_->setPage(&page_);
    lblPage->setText(QString::fromStdString(pageText()));
    cmdPrev->setEnabled(current_ > 1);
    cmdNext->setEnabled(current_ < pageCount_);
}

void GridPreview::showPage(int page) {
    page = std::clamp(page, 1, pageCount_);
    try {
        load(page);
    } catch (const rt::RuntimeError& e) {
        ui::MsgBox(e.description() + "\rError: " + rt::Str(e.number()), ui::vbOKOnly, boxTitle_);
    } catch (const std::bad_alloc&) {
        // bad_alloc carries no number or description of its own, so both are taken from runtime
        // error 7.
        ui::MsgBox(rt::RuntimeError(7).description() + "\rError: " + rt::Str(7), ui::vbOKOnly, boxTitle_);
    }
    // Reached after a failure too, where it shows the unchanged page again.
    shown();
}

std::string GridPreview::pageText() const {
    return "Page " + std::to_string(current_) + " of " + std::to_string(pageCount_);
}
