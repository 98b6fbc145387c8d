/*
 * Builds and drives the dialog for two management reports, chosen by FormArgs.ModeWord. The
 * constructor creates the controls with the detail box and buttons hidden; the first activation
 * starts the tally through the Preparing panel, whose second callback shows the report and the
 * buttons that fit the mode. The sums stay in tallies_, so the print buttons compose their pages
 * from the same figures as the screen without reading the database again.
 */
#include "office/close/mgntrpts.h"

#include "office/close/mastersales.h"
#include "platform/ui/captions.h"
#include "platform/ui/cursor.h"
#include "platform/ui/geometry.h"
#include "platform/ui/modal.h"
#include "platform/ui/qtext.h"

namespace {

// Colour packed as red + green * 256 + blue * 65536; 128 for each gives 8421504.
constexpr long kMgtGrey = 128 + 128 * 256 + 128 * 65536L;

}  // namespace

mgntrpts::mgntrpts(OfficeState& st, prn::Printer& printer, QWidget* parent)
    : ui::Dialog(parent), st_(st), printer_(printer) {
    setObjectName("mgntrpts");
    setWindowTitle("Management Reports");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(ui::tw(9105), ui::tw(6000));

    Surface = new ui::TextSurface(this);
    Surface->setBackColor(kMgtGrey);
    Surface->setGeometry(0, 0, ui::tw(9105), ui::tw(6000));

    Label1 = new QLabel(Surface);
    Label1->setGeometry(ui::tw(660), ui::tw(120), ui::tw(7755), ui::tw(375));
    Label1->setAlignment(Qt::AlignCenter);
    QFont title("MS Sans Serif");
    title.setStyleHint(QFont::SansSerif);
    title.setPointSizeF(12);
    title.setBold(true);
    Label1->setFont(title);
    Label1->setStyleSheet("color: rgb(0,0,255); background: transparent;");

    Text1 = new QPlainTextEdit(Surface);
    Text1->setGeometry(ui::tw(180), ui::tw(3060), ui::tw(8655), ui::tw(2235));
    Text1->setReadOnly(true);
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont small("MS Sans Serif");
    small.setStyleHint(QFont::SansSerif);
    small.setPointSizeF(8.25);
    Text1->setFont(small);
    // Stays hidden until showReport has text for it, so no empty box stands there during the
    // tally.
    Text1->hide();

    preparing_ = std::make_unique<ui::Preparing>(*this);
    Preparing = preparing_.get();

    const char* captions[] = {"Print Day", "Print Month", "Print Year", "Close"};
    const int lefts[] = {1260, 2880, 4500, 6120};
    // The indexes 0 to 2 double as the period numbers day, month and year that PrintSales takes; 3
    // closes. The handler captures i by value because the loop variable is gone by the time of a
    // click.
    for (int i = 0; i < 4; ++i) {
        auto* b = new ui::ColorButton(captions[i], Surface);
        b->setGeometry(ui::tw(lefts[i]), ui::tw(5580), ui::tw(1560), ui::tw(312));
        b->hide();
        connect(b, &QPushButton::clicked, this, [this, i] { vaBtn1_Click(i); });
        vaBtn1[static_cast<size_t>(i)] = b;
    }
    ui::FitCaptions(*this);
}

void mgntrpts::Form_Load() { ui::CenterFullScreen(*this); }

void mgntrpts::Form_Activate() {
    // The figures are added up once per opening, after the window is drawn.
    if (tallied_) return;
    // Set before the pass starts: events run between its slices, and another activation arriving
    // then would start a second pass.
    tallied_ = true;
    Label1->setText(st_.FormArgs.ModeWord == office::MgtMode::SalesCostProfit ? "Sales, Cost, and Profit Report"
                                                                                : "Inventory Value Report");
    preparing_->Start([this](const ui::StopCheck& stop) { return Tally(stop); }, [this] { ShowReport(); });
}

bool mgntrpts::Tally(const ui::StopCheck& stop) {
    ui::Hourglass busy;
    return office::Tally(st_, st_.FormArgs.ModeWord, tallies_, stop);
}

void mgntrpts::ShowReport() {
    if (st_.FormArgs.ModeWord == office::MgtMode::SalesCostProfit)
        ShowSales();
    else
        ShowInventory();
}

void mgntrpts::showReport(const office::MgtScreen& screen) {
    Label1->setText(ui::Q(screen.title));
    Surface->showLines(screen.summary);
    Text1->show();
    // Only the family changes; the size set in the constructor stays. The detail lines are padded
    // with blanks, so their columns line up only in a fixed-width font.
    QFont f = Text1->font();
    f.setFamily(ui::Q(st_.FontSettings.FontName));
    Text1->setFont(f);
    QString text = ui::Q(screen.detail);
    // The composed text ends its lines with CR LF, while the text box is given plain line feeds.
    text.replace("\r\n", "\n");
    Text1->setPlainText(text);
}

void mgntrpts::ShowSales() {
    for (ui::ColorButton* b : vaBtn1) b->show();
    // With the focus on Close, a key that presses the focused button closes the window instead of
    // printing.
    vaBtn1[3]->setFocus();
    showReport(office::ShowSales(st_, tallies_));
}

void mgntrpts::ShowInventory() {
    // The Print Year button serves as the single print button here. Print Day and Print Month stay
    // hidden because the inventory figures have no period.
    vaBtn1[2]->setCaption("Print");
    vaBtn1[2]->show();
    vaBtn1[3]->show();
    vaBtn1[3]->setFocus();
    // This summary has two lines against six in the sales report, so the box starts higher and is
    // taller. Its bottom edge, 1888 + 3284 = 5172, still clears the buttons at 5580.
    Text1->setGeometry(ui::tw(180), ui::tw(1888), ui::tw(8655), ui::tw(3284));
    showReport(office::ShowInventory(st_, tallies_));
}

void mgntrpts::PrintSales(int period) {
    // The steps are complete before the printer is touched; PrintTrapped covers only their
    // playing.
    const auto steps = office::PrintSales(st_, tallies_, period);
    office::PrintTrapped(printer_, [&] { office::PlaySteps(st_, printer_, steps); });
}

void mgntrpts::PrintInventory() {
    const auto steps = office::PrintInventory(st_, tallies_);
    office::PrintTrapped(printer_, [&] { office::PlaySteps(st_, printer_, steps); });
}

void mgntrpts::vaBtn1_Click(int index) {
    const int16_t mode = st_.FormArgs.ModeWord;
    // Index 2 prints in both modes, while 0 and 1 do nothing outside the sales mode.
    switch (index) {
        case 0:
        case 1:
            if (mode == office::MgtMode::SalesCostProfit) PrintSales(index);
            break;
        case 2:
            if (mode == office::MgtMode::SalesCostProfit)
                PrintSales(2);
            else if (mode == office::MgtMode::InventoryValue)
                PrintInventory();
            break;
        case 3: reject(); break;
        default: break;
    }
}

void ShowMgntrpts(OfficeState& st, prn::Printer& printer, QWidget* parent) {
    mgntrpts w(st, printer, parent);
    w.Form_Load();
    ui::RunModal(w);
}
