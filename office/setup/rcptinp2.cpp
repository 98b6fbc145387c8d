/*
 * Shows 21 receipt options as tick boxes for one printer type and carries the ticks back to the
 * working settings when the window closes. The constructor runs Form_Load, which builds the boxes,
 * lays them out in two columns and fills them from office::PageTwoTicks; Form_Unload hands the
 * ticks to office::StorePageTwoTicks. Both read the type from FormArgs.ModeWord, so the caller
 * sets it before constructing the window and it must hold until the window goes. A box's index is
 * its identity throughout: caption, tick and cell table are all looked up by it.
 */
#include "office/setup/rcptinp2.h"

#include "office/setup/receiptsetup.h"
#include "office/setup/tm88printer.h"
#include "platform/ui/colors.h"
#include "platform/ui/modal.h"
#include "common/posboth.h"

namespace {

constexpr int kTwips = 15;  // twips to a pixel

const char* const kCaptions[21] = {
    "Customer &Name and Address on Receipt",
    "Customer Code on &Receipt",
    "Custo&mer Phone Number on Receipt",
    "&Salesperson on Receipt",
    "&Authorization Signature Line on Orders",
    "Authorization Signature &Line on Credit Cards",
    "Authorization Signature on &In-House Credit",
    "Show &Tax indicator on Receipt",
    "Show &Price Selection Method on Receipt",
    "Show &Food Stamp Qualified Indicator",
    "Show List Price vs &Your Price Summary ",
    "Pause &Between Multiple Receipt Printing",
    "Place 'RENTAL-' on Rental's &Description Line",
    "Si&gnature Line If any Rental is on Receipt",
    "Show D&ue Date and Time on Rentals",
    "Al&ways Default to Invoice-Type Receipt",
    "Place L&ogo on Receipt",
    "Place Tax N&o. on Tax-Exempt Receipts",
    "Automatic Invoice-Type Receipt with Cr&edit",
    "Print Quantity Line Only When >1 (Format A/B)",
    "Set Printwidth to 42 Columns (Default is 40)",
};

}  // namespace

rcptinp2::rcptinp2(OfficeState& st, int driverRow, QWidget* parent) : office::UnloadingDialog(parent), st_(st) {
    setObjectName("rcptinp2");
    setWindowTitle("Receipt Preferences");
    Form_Load(driverRow);
}

void rcptinp2::Form_Load(int driverRow) {
    const int width = 10200;  // twips: the longest caption of the right column whole
    // An out-of-range mode, such as 3, is shown as the tape page (0). Form_Unload tests the raw
    // mode instead, so nothing is stored in that case.
    const int type = st_.FormArgs.ModeWord >= 0 && st_.FormArgs.ModeWord <= 2 ? st_.FormArgs.ModeWord : 0;
    setFixedSize(width / kTwips, 5300 / kTwips);
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->setAlignment(Qt::AlignCenter);
    QFont big = Label1->font();
    big.setBold(true);
    big.setPointSize(14);
    Label1->setFont(big);
    Label1->setGeometry(0, 200 / kTwips, width / kTwips, 400 / kTwips);
    for (int k = 0; k < 21; ++k) {
        auto* c = new ui::Check3D(kCaptions[k], this);
        c->setObjectName(QString("SSCheck1_%1").arg(k));
        c->resize(width / 2 / kTwips - 20, 330 / kTwips);
        office::EnterToggles(c);
        SSCheck1[static_cast<size_t>(k)] = c;
    }
    // Takes twips and divides by 15: the right column at 10200 / 2 + 200 = 5300 twips lands at
    // pixel 353, and row 7 at 720 + 2450 = 3170 twips at pixel 211.
    auto at = [&](int box, int left, int top) { SSCheck1[static_cast<size_t>(box)]->move(left / kTwips, top / kTwips); };
    for (int k = 0; k <= 7; ++k) {
        at(k, 200, 720 + 350 * k);
        at(k + 8, width / 2 + 200, 720 + 350 * k);
    }
    at(17, 200, 3520);
    at(18, 200, 3870);
    // Boxes 16 and 19 share this spot, so 16 is moved here for the laser type alone and 19,
    // further down, for the tape type alone.
    if (type == 2) at(16, width / 2 + 200, 3520);

    const char* names[] = {"Close", ""};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(names[i], this);
        b->setObjectName(QString("Command1_%1").arg(i));
        b->setAutoDefault(false);
        b->resize(1800 / kTwips, 450 / kTwips);
        connect(b, &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        Command1[static_cast<size_t>(i)] = b;
    }
    Command1[0]->move(width / 2 / kTwips, 4500 / kTwips);
    Command1[1]->setEnabled(false);
    Command1[1]->hide();
    if (office::OffersLogoAndHeading(driverRow)) {
        Command1[1]->setEnabled(true);
        Command1[1]->setText("Logo and Heading");
        Command1[1]->move(Command1[0]->x() + Command1[0]->width() + 400 / kTwips, 4500 / kTwips);
        Command1[1]->show();
    }

    struct Heading {
        const char* text;
        long colour;
    };
    const Heading headings[] = {{"POS (Tape) Printer", ui::RGB(64, 0, 0)},
                                {"Tractor Fed Printer (DMP)", ui::RGB(0, 64, 0)},
                                {"Laser / Ink Jet Printer (Single Sheets)", ui::RGB(0, 0, 255)}};
    const Heading& h = headings[type >= 0 && type <= 2 ? type : 0];
    Label1->setText(h.text);
    Label1->setStyleSheet(QString("color: %1;").arg(ui::ToQColor(h.colour).name()));
    const std::array<bool, 21> ticks = office::PageTwoTicks(st_, type);
    for (size_t k = 0; k < 21; ++k) {
        SSCheck1[k]->setChecked(ticks[k]);
        // A zero in the table hides the box for this type, but the box stays in the array that
        // Form_Unload collects.
        SSCheck1[k]->setVisible(office::PageTwoCells()[k][static_cast<size_t>(type)] != 0);
    }
    if (type == 0) {
        at(19, width / 2 + 200, 3520);
        at(20, width / 2 + 200, 3870);
    }
    suite::CenterForm(*this);
}

int rcptinp2::shownBoxes() const {
    int n = 0;
    // isVisibleTo rather than isVisible, so the count is right even before the window itself is on
    // screen.
    for (const auto* c : SSCheck1) n += c->isVisibleTo(this) ? 1 : 0;
    return n;
}

void rcptinp2::Command1_Click(int index) {
    if (index == 0) {
        accept();
        return;
    }
    TM88Printer w(st_, this);
    ui::RunModal(w);
}

void rcptinp2::Form_Unload() {
    std::array<bool, 21> ticks{};
    for (size_t k = 0; k < 21; ++k) ticks[k] = SSCheck1[k]->isChecked();
    const int type = st_.FormArgs.ModeWord;
    if (type >= 0 && type <= 2) office::StorePageTwoTicks(st_, type, ticks);
}
