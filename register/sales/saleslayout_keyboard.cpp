// The keyboard register's form of the sales window's layout: no keys, the button bar or the mouse-controlled
// toolbar across the top, a layout for any screen, and the on-screen customer display framed on the
// window's persistent drawing.
#include <QAction>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "platform/ui/colors.h"
#include "platform/ui/controls.h"
#include "platform/ui/geometry.h"
#include "register/sales/cr.h"
#include "register/sales/saleslayout.h"

namespace {

// Twips to the drawing's pixels.
int Px(int twips) { return static_cast<int>(std::lround(twips / static_cast<double>(ui::kTwipsPerPixel))); }

QColor Colour(long value) { return ui::ToQColor(value); }

// The three layouts (twips, and the grid's row counts).
struct Layout {
    int width, height;
    int gridWidth, gridHeight;
    int frameOffset, frameStep, framesTop;
    int16_t shown, sizedRows, rows, heightRows;
    double numberShare;
};
constexpr Layout kSmall{9600, 7180, 9000, 3628, 120, 2990, 4860, 13, 14, 15, 16, 0.06};
constexpr Layout kDisplayOn{12000, 8980, 11240, 3628, 292, 3900, 4860, 13, 14, 15, 16, 0.07};
constexpr Layout kDisplayOff{12000, 8980, 11240, 5368, 292, 3900, 6600, 19, 20, 21, 22, 0.07};

// The design places (twips) of the information frames and of the controls about the entry box.
constexpr int kFrameWidth = 2820, kFrameHeight = 1290;
constexpr int kGridTop = 1140;
constexpr int kDisplayTop = 6450, kDisplayHeight = 1245;

const Layout& LayoutFor(const RegisterState& st, const CR& cr) {
    if (st.Station.ScreenHeight <= 480) return kSmall;
    return cr.menuParray[8]->isChecked() ? kDisplayOn : kDisplayOff;
}

// The labels of an information frame laid out again for the keyboard form's narrower frames, in the
// grid's 8 points: captions at the left, values from `valueLeft` or just after the widest caption, when
// that is further right; a label across the whole frame (the quantity total) stays so. A caption in
// `ownRow` (with the widest text it shows) is left out of that measure: its row's value follows it.
void FitFrameLabels(ui::Frame3D& frame, int valueLeft, const std::map<const QLabel*, QString>& ownRow = {}) {
    const int captionLeft = 90, rowHeight = 225, firstTop = 150;
    auto rowOf = [](const QLabel& l) { return (ui::Top(l) - 120) / 240; };
    auto after = [&](const QFont& f, const QString& caption) {
        return captionLeft + QFontMetrics(f).horizontalAdvance(caption.trimmed()) * ui::kTwipsPerPixel + 30;
    };
    std::map<int, int> ownLefts;  // by row
    for (QObject* o : frame.children()) {
        auto* l = qobject_cast<QLabel*>(o);
        if (!l) continue;
        QFont f = l->font();
        f.setPointSize(8);
        l->setFont(f);
        if (ui::Left(*l) >= 600 || ui::Width(*l) > 2500) continue;
        if (const auto own = ownRow.find(l); own != ownRow.end())
            ownLefts[rowOf(*l)] = std::max({valueLeft, after(f, l->text()), after(f, own->second)});
        else
            valueLeft = std::max(valueLeft, after(f, l->text()));
    }
    for (QObject* o : frame.children()) {
        auto* l = qobject_cast<QLabel*>(o);
        if (!l) continue;
        const int row = rowOf(*l);
        const int top = firstTop + row * rowHeight;
        const int left = ownLefts.contains(row) ? ownLefts[row] : valueLeft;
        if (ui::Width(*l) > 2500) {
            ui::Move(*l, captionLeft, top, kFrameWidth - 2 * captionLeft, rowHeight);
        } else if (ui::Left(*l) > 2500) {
            ui::Move(*l, kFrameWidth - 490, top, 400, rowHeight);  // a marker at the right
        } else if (ui::Left(*l) < 600) {
            ui::Move(*l, captionLeft, top, left - captionLeft, rowHeight);
        } else {
            ui::Move(*l, left, top, kFrameWidth - left - 30, rowHeight);
        }
    }
}

Qt::Alignment Align(PoleAlign a) {
    switch (a) {
    case PoleAlign::Left: return Qt::AlignLeft | Qt::AlignVCenter;
    case PoleAlign::Right: return Qt::AlignRight | Qt::AlignVCenter;
    case PoleAlign::Centre: break;
    }
    return Qt::AlignCenter;
}

}  // namespace

// ---- the persistent drawing ----------------------------------------------------------------------------

DrawingLayer::DrawingLayer(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    picture_ = QImage(1, 1, QImage::Format_ARGB32_Premultiplied);
    picture_.fill(Qt::transparent);
}

void DrawingLayer::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    grow();
}

void DrawingLayer::grow() {
    // The picture grows with the layer (a hidden window's layer has its size before it is told of it)
    // and keeps what was drawn on it.
    if (width() <= picture_.width() && height() <= picture_.height()) return;
    QImage bigger(std::max(width(), picture_.width()), std::max(height(), picture_.height()),
                  QImage::Format_ARGB32_Premultiplied);
    bigger.fill(Qt::transparent);
    QPainter p(&bigger);
    p.drawImage(0, 0, picture_);
    p.end();
    picture_ = bigger;
}

void DrawingLayer::box(int x1, int y1, int x2, int y2, long colour, bool filled) {
    grow();
    const QRect r = QRect(QPoint(Px(x1), Px(y1)), QPoint(Px(x2), Px(y2))).normalized();
    QPainter p(&picture_);
    if (filled) {
        p.fillRect(r, Colour(colour));
    } else {
        p.setPen(QPen(Colour(colour), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    update();
}

void DrawingLayer::line(int x1, int y1, int x2, int y2, long colour) {
    grow();
    QPainter p(&picture_);
    p.setPen(QPen(Colour(colour), 1));
    p.drawLine(Px(x1), Px(y1), Px(x2), Px(y2));
    update();
}

void DrawingLayer::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    p.drawImage(e->rect(), picture_, e->rect());
}

// ---- the keyboard form ---------------------------------------------------------------------------------

void KeyboardSalesLayout::build(CR& cr) {
    // The window's background is the button colour of the palette, which an erased frame paints.
    cr.Body->setAutoFillBackground(true);
    QPalette bp = cr.Body->palette();
    bp.setColor(QPalette::Window, Colour(ui::vbButtonFace));
    cr.Body->setPalette(bp);
    layer_ = new DrawingLayer(cr.Body);
    layer_->resize(ui::tw(12000), ui::tw(9000));
    layer_->lower();

    // The button bar: Help, then the command keys F3 to F9.
    cr.Panel3D1 = new ui::Panel3D(cr.Body);
    cr.Panel3D1->setObjectName("Panel3D1");
    ui::Move(*cr.Panel3D1, 0, 0, 9480, 585);
    const char* captions[10] = {"", "Help", "", "Customer", "Trnsactn", "Delete", "ReCall", "Product", "Tender", "LookUp"};
    int left = 0;
    for (int k : {1, 3, 4, 5, 6, 7, 8, 9}) {
        auto* b = new ui::ColorButton(captions[k], cr.Panel3D1);
        if (k == 3)
            ui::Move(*b, left, 0, 915, 585);
        else
            ui::Move(*b, left, 0, 912, 588);
        b->setFocusPolicy(Qt::NoFocus);
        QObject::connect(b, &QPushButton::clicked, &cr, [&cr, k] { cr.vaBtn_Click(k); });
        cr.vaBtn[static_cast<size_t>(k)] = b;
        left += 900;
    }

    // The mouse-controlled toolbar, hidden until Preferences item 6 asks for it.
    cr.buildToolbar();
    ui::Move(*cr.Toolbar1, 0, 585, 9480, 420);
    cr.Toolbar1->hide();

    // The common controls at the keyboard form's places.
    SSPanel1 = new ui::Panel3D(cr.Body);
    SSPanel1->setObjectName("SSPanel1");
    ui::Move(*SSPanel1, 765, 650, 4620, 435);
    QFont entryFont = cr.Text1->font();
    entryFont.setPointSize(10);
    cr.Text1->setFont(entryFont);
    ui::Move(*cr.Text1, 3120, 720, 2175, 300);
    cr.Text1->raise();
    ui::Move(*cr.Image1, 180, 620, 420, 420);
    ui::Move(*cr.Image2, 5475, 650, 390, 390);
    ui::Move(*cr.Label25, 5880, 720, 3435, 300);
    QFont bannerFont = cr.Label25->font();
    bannerFont.setPointSizeF(9.75);
    bannerFont.setBold(true);
    cr.Label25->setFont(bannerFont);
    QPalette red = cr.Label25->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    cr.Label25->setPalette(red);
    ui::Move(*cr.Grid1, 210, kGridTop, 9015, 3630);
    ui::Move(*cr.SSFrame1, 180, 4830, kFrameWidth, kFrameHeight);
    ui::Move(*cr.SSFrame2, 3240, 4830, kFrameWidth, kFrameHeight);
    ui::Move(*cr.SSFrame3, 6390, 4830, kFrameWidth, kFrameHeight);
    FitFrameLabels(*cr.SSFrame1, 1050);
    // The number's caption reads "Open Transaction #:" while a recalled transaction is on screen.
    FitFrameLabels(*cr.SSFrame2, 1500, {{cr.Label16, QStringLiteral("Open Transaction #:")}});
    FitFrameLabels(*cr.SSFrame3, 1050);

    // The on-screen customer display, hidden until the layout shows it.
    Frame2 = new QFrame(cr.Body);
    Frame2->setObjectName("Frame2");
    Frame2->setFrameShape(QFrame::NoFrame);
    Frame2->setAutoFillBackground(true);
    QPalette fp = Frame2->palette();
    fp.setColor(QPalette::Window, Colour(ui::vbWindowBackground));
    Frame2->setPalette(fp);
    ui::Move(*Frame2, 210, kDisplayTop, 11565, kDisplayHeight);
    QFont big("Courier New");
    big.setPointSizeF(27.75);
    big.setBold(true);
    Label28 = new QLabel(Frame2);
    Label28->setObjectName("Label28");
    Label28->setFont(big);
    Label28->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Label28->setAutoFillBackground(true);
    ui::Move(*Label28, 300, 90, 5025, 525);
    Label29 = new QLabel(Frame2);
    Label29->setObjectName("Label29");
    Label29->setFont(big);
    Label29->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label29->setAutoFillBackground(true);
    ui::Move(*Label29, 300, 650, 4995, 500);
    Frame2->hide();
}

void KeyboardSalesLayout::placeWindow(CR& cr) {
    const Layout& l = LayoutFor(st_, cr);
    ui::Resize(cr, l.width, l.height);
    if (st_.Station.ScreenHeight > 600) {
        ui::CenterForm(cr);
    } else {
        ui::Move(cr, (ui::ScreenWidth() - l.width) / 2, 0);
    }
    // Never above the work area (a task bar along the top of the screen).
    const int workTop = ui::WorkArea().top();
    if (workTop > ui::Top(cr)) ui::Move(cr, ui::Left(cr), workTop);
    // The bars reach across the window.
    const int inner = ui::ToTwips(cr.Body->width());
    ui::Resize(*cr.Panel3D1, std::max(inner, 9480), 585);
    ui::Resize(*cr.Toolbar1, std::max(inner, 9480), 420);
}

void KeyboardSalesLayout::sizeadjust(CR& cr) {
    RegisterState& s = st_;
    // 1. The small layout has no room for the on-screen display.
    if (s.Station.ScreenHeight <= 480) s.StationSettings.CustomerDisplayScreen() = 0;
    const Layout& l = LayoutFor(s, cr);
    // 2. The grid's width is read back: what the grid took is what the rest is measured by.
    ui::Resize(cr, l.width, l.height);
    cr.Grid1->setWidthTwips(l.gridWidth);
    const int gridWidth = cr.Grid1->widthTwips();
    // 3, 4.
    gridLeft_ = (l.width - gridWidth) / 2 - 45;
    const int f1 = gridLeft_ + l.frameOffset, f2 = f1 + l.frameStep, f3 = f2 + l.frameStep;
    // 5.
    s.Station.GridShown = l.shown;
    s.Station.GridLastRow = l.sizedRows;
    s.Station.GridRows = l.rows;
    s.Station.GridRowsPlusOne = l.heightRows;
    ui::Move(*cr.Grid1, gridLeft_, kGridTop, gridWidth, l.gridHeight);
    ui::Move(*cr.SSFrame1, f1, l.framesTop, kFrameWidth, kFrameHeight);
    ui::Move(*cr.SSFrame2, f2, l.framesTop, kFrameWidth, kFrameHeight);
    ui::Move(*cr.SSFrame3, f3, l.framesTop, kFrameWidth, kFrameHeight);
    // 6.
    customerdisplay(cr);
    // 7.
    placeWindow(cr);
    // 8. Rows 1 to the last sized row take the line height; the header row keeps its own.
    cr.Grid1->setRows(s.Station.GridRows);
    cr.Grid1->setRow(0);
    cr.GridRowHeight = static_cast<int>(std::nearbyint(static_cast<double>(l.gridHeight) / l.heightRows));
    for (int r = 1; r <= s.Station.GridLastRow && r < cr.Grid1->rows(); ++r) cr.Grid1->setRowHeight(r, cr.GridRowHeight);
    // 9.
    SetGridColumns(cr, gridWidth, l.numberShare);
}

void KeyboardSalesLayout::toolbaradjust(CR& cr) {
    const bool toolbar = cr.menuParray[6]->isChecked();
    cr.Panel3D1->setVisible(!toolbar);
    cr.Toolbar1->setVisible(toolbar);
    // The toolbar stands at the top in the button bar's place.
    ui::Move(*cr.Toolbar1, 0, toolbar ? 0 : 585);
    const int by = toolbar ? -75 : 75;
    for (QWidget* w : {static_cast<QWidget*>(SSPanel1), static_cast<QWidget*>(cr.Image1),
                       static_cast<QWidget*>(cr.Image2), static_cast<QWidget*>(cr.Label25),
                       static_cast<QWidget*>(cr.Text1)}) {
        ui::Move(*w, ui::Left(*w), ui::Top(*w) + by);
    }
}

void KeyboardSalesLayout::setcolors(CR& cr, int) { ColourCommonControls(cr, st_.StationSettings); }

void KeyboardSalesLayout::customerdisplay(CR& cr) {
    const auto& ss = st_.StationSettings;
    const bool on = cr.menuParray[8]->isChecked();
    // 1, 2. Frames drawn before stay on the window: switching the display off erases them.
    for (int i : {9, 10, 11}) cr.menuParray[static_cast<size_t>(i)]->setEnabled(on);
    if (!on) {
        Frame2->hide();
        return;
    }
    // 3.
    const int width = cr.Grid1->widthTwips() - 620;
    ui::Move(*Frame2, gridLeft_ + 310, kDisplayTop, width, kDisplayHeight);
    QPalette fp = Frame2->palette();
    fp.setColor(QPalette::Window, Colour(ss.CustomerDisplayBackColour));
    Frame2->setPalette(fp);
    Frame2->show();
    // 4.
    for (QLabel* l : {Label28, Label29}) {
        QPalette lp = l->palette();
        lp.setColor(QPalette::Window, Colour(ss.CustomerDisplayBackColour));
        lp.setColor(QPalette::WindowText, Colour(ss.CustomerDisplayTextColour));
        l->setPalette(lp);
        ui::Move(*l, 300, ui::Top(*l), width - 600, ui::Height(*l));
    }
    // 5. A raised edge at 100 twips with its outline, a sunken one at 40, a raised one at 20.
    drawframeon(cr, *Frame2, *Frame2, "outward", 100);
    drawframeon(cr, *Frame2, *Frame2, "inward", 40);
    drawframeon(cr, *Frame2, *Frame2, "outward", 20);
}

void KeyboardSalesLayout::drawframeon(CR& cr, const QWidget& topLeft, const QWidget& lowestRight,
                                      const std::string& style, int framewidth) {
    // 1. Width 1, transparent fill and twips are the layer's own.
    // 2.
    const char letter = style.empty() ? '\0' : static_cast<char>(std::tolower(static_cast<unsigned char>(style[0])));
    const long background = ui::FromQColor(cr.Body->palette().color(QPalette::Window));
    long fill = st_.StationSettings.CustomerDisplayFrameColour, outline = ui::RGB(0, 0, 0);
    if (letter == 'e') fill = outline = background;
    // 3.
    const auto L = static_cast<int16_t>(ui::Left(topLeft)), T = static_cast<int16_t>(ui::Top(topLeft));
    const auto R = static_cast<int16_t>(ui::Left(lowestRight) + ui::Width(lowestRight));
    const auto B = static_cast<int16_t>(ui::Top(lowestRight) + ui::Height(lowestRight));
    const int F = framewidth;
    // 4.
    layer_->box(L - F, T - F, R + F, B + F, fill, true);
    // 5.
    long light = ui::RGB(255, 255, 255), dark = ui::RGB(128, 128, 128);
    if (letter == 'i') std::swap(light, dark);
    if (letter == 'e') {
        light = ui::FromQColor(Colour(ui::vbButtonFace));
        dark = background;
    }
    // 6.
    layer_->line(L - F, T - F, R + F, T - F, light);
    layer_->line(L - F, T - F, L - F, B + F, light);
    layer_->line(R + F, T - F, R + F, B + F, dark);
    layer_->line(R + F, B + F, L - F, B + F, dark);
    // 7.
    if (letter != 'i') layer_->box(L - F - 17, T - F - 16, R + F + 10, B + F + 10, outline, false);
}

void KeyboardSalesLayout::ShowPoleLines(const PoleScreenLines& lines) {
    Label28->setAlignment(Align(lines.UpperAlign));
    Label29->setAlignment(Align(lines.LowerAlign));
    if (lines.Upper) Label28->setText(QString::fromStdString(*lines.Upper));
    if (lines.Lower) Label29->setText(QString::fromStdString(*lines.Lower));
}
