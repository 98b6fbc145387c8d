/*
 * Draws the conversion's progress meter. Show sets the texts and Draw stores a percent in the bar
 * widget; both repaint at once, without waiting for the event loop.
 */
#include "convert/meter.h"

#include <QFont>
#include <QPainter>
#include <QPaintEvent>

#include "platform/ui/geometry.h"

namespace {

// Picture2 and its bar Meterbox in one widget: the bar is drawn `percent` units of 100 wide, and the
// percent text once dark over the background and once white over the bar.
class MeterBar : public QWidget {
public:
    explicit MeterBar(QWidget* parent) : QWidget(parent) {}
    int32_t percent = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), palette().color(QPalette::Window));
        // Multiplied in 64 bits and rounded down: 45 percent of a width of 310 is 13950 / 100 =
        // 139.
        const int barWidth = static_cast<int>(int64_t(width()) * percent / 100);
        const QRect bar(0, 0, barWidth, height());
        p.fillRect(bar, QColor(0, 0, 255));
        if (percent <= 0) return;
        const QString text = QString(" %1%").arg(percent);
        p.setFont(font());
        p.setPen(palette().color(QPalette::WindowText));
        // The same text is drawn twice in the same place, each time clipped to one side of the
        // bar's edge, so a digit across the edge changes colour there.
        p.setClipRect(QRect(barWidth, 0, width() - barWidth, height()));
        p.drawText(rect(), Qt::AlignCenter, text);
        p.setPen(Qt::white);
        p.setClipRect(bar);
        p.drawText(rect(), Qt::AlignCenter, text);
    }
};

}  // namespace

// These flags give a title bar without a close button.
METER::METER(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName("METER");
    setWindowTitle("METER");
    ui::Resize(*this, 4680, 1320);
    setFixedSize(size());
    QFont f = font();
    f.setPointSizeF(8.25);
    f.setBold(true);
    setFont(f);
    Label1 = new QLabel("Working...", this);
    Label1->setWordWrap(true);
    ui::Move(*Label1, 60, 60, 4572, 756);
    Picture2 = new MeterBar(this);
    ui::Move(*Picture2, 60, 840, 4572, 432);
}

void METER::Show(const std::string& title, const std::string& message) {
    setWindowTitle(QString::fromStdString(title));
    Label1->setText(QString::fromStdString(message));
    // Centred only when hidden, so a later message leaves the window where the user moved it.
    if (!isVisible()) {
        ui::CenterForm(*this);
        show();
    }
    repaint();
}

void METER::Draw(int32_t percent) {
    // The cast holds because the constructor always makes Picture2 a MeterBar.
    static_cast<MeterBar*>(Picture2)->percent = percent;
    Picture2->repaint();
}

int32_t METER::Percent() const { return static_cast<const MeterBar*>(Picture2)->percent; }
