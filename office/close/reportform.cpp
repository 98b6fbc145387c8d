/*
 * Builds the sales report window and forwards its menus to the report and printing procedures.
 * Form_Load fills the totals of the current column, and Form_Activate then draws the kind of
 * report the opener left in FormArgs.ModeWord2. Each drawing goes through draw, which has
 * office::DrawReport fill a ReportView and passes its title, note and lines to the widgets.
 * ReportType remembers the kind shown, so that choosing another month can draw it again from the
 * newly loaded totals.
 */
#include "office/close/reportform.h"

#include <QTimer>

#include "common/printsetup.h"
#include "office/close/mastersales.h"
#include "platform/runtime/errors.h"
#include "platform/ui/colors.h"
#include "platform/ui/geometry.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"
#include "platform/ui/qtext.h"

namespace {

// Red, green and blue are each 128, packed one byte apart (8421504), to match the rgb(128,128,128)
// of the form's style sheet.
constexpr long kGrey = 128 + 128 * 256 + 128 * 65536L;

// The style hint lets Qt pick another sans-serif face where the named one is not installed; the
// size is fractional because a label asks for 9.75 points.
QFont SansFont(double size, bool bold) {
    QFont f("MS Sans Serif");
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(size);
    f.setBold(bold);
    return f;
}

}  // namespace

ReportForm::ReportForm(OfficeState& st, prn::Printer& printer, QWidget* parent)
    : ui::Dialog(parent), st_(st), printer_(printer) {
    setObjectName("ReportForm");
    setWindowTitle(ui::Q("Selvo 2000\u00ae Sales Reports"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setStyleSheet("ReportForm { background-color: rgb(128,128,128); }");

    MenuBar = new QMenuBar(this);
    mnureports = MenuBar->addMenu("&Reports");
    const char* items[] = {"Sales &Report", "&Tax Report", "Tender &Accounts", "&Miscellaneous Sales Information",
                           "&General Journal Entry", "", "Print &Setup...", "&Print Master Sales Report", "",
                           "&Close"};
    // An empty text makes a separator that still takes a slot, so the number handed to
    // rptsarray_Click is the position in `items`. Adding or moving an entry shifts the numbers
    // tested there: Print Setup is 6, the master report 7, Close 9.
    for (int i = 0; i < 10; ++i) {
        rptsarray[static_cast<size_t>(i)] = *items[i] ? mnureports->addAction(items[i]) : mnureports->addSeparator();
        connect(rptsarray[static_cast<size_t>(i)], &QAction::triggered, this, [this, i] { rptsarray_Click(i); });
    }
    Month = MenuBar->addMenu("&Month");
    const char* months[] = {"&Current Month", "&January", "&February", "&March", "&April", "M&ay", "J&une",
                            "Ju&ly", "Au&gust", "&September", "&October", "&November", "&December"};
    // Entry 0 is the current month and 1 to 12 are January to December, the numbering
    // office::ChooseMonth expects.
    for (int i = 0; i < 13; ++i) {
        QAction* a = Month->addAction(months[i]);
        a->setCheckable(true);
        a->setChecked(i == 0);
        Months[static_cast<size_t>(i)] = a;
        connect(a, &QAction::triggered, this, [this, i] { months_Click(i); });
    }
    const int top = MenuBar->sizeHint().height();
    MenuBar->setGeometry(0, 0, ui::tw(9168), top);

    // The surface starts under the menu bar and gives up that height, so both together fill the
    // form.
    Surface = new ui::TextSurface(this);
    Surface->setBackColor(kGrey);
    Surface->setGeometry(0, top, ui::tw(9168), ui::tw(5956) - top);

    Label1 = new QLabel(Surface);
    Label1->setGeometry(ui::tw(600), ui::tw(60), ui::tw(7455), ui::tw(375));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setFont(SansFont(12, true));
    Label1->setStyleSheet("color: rgb(0,0,255); background: transparent;");
    Label2 = new QLabel("(All Sales Reports  have been adjusted to account for sales returns.)", Surface);
    Label2->setGeometry(ui::tw(180), ui::tw(4200), ui::tw(7695), ui::tw(315));
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setFont(SansFont(9.75, true));
    Label2->setStyleSheet("color: rgb(255,255,255); background: transparent;");
    Label2->hide();

    vaBtn1[0] = new ui::ColorButton("Close", Surface);
    vaBtn1[0]->resize(ui::tw(1032), ui::tw(312));
    connect(vaBtn1[0], &QPushButton::clicked, this, [this] { vaBtn1_Click(0); });
    setFixedSize(ui::tw(9168), ui::tw(5956));
}

void ReportForm::Form_Load() {
    setFixedSize(ui::tw(9168), ui::tw(5956));
    vaBtn1[0]->move(ui::tw(6060), ui::tw(4730));
    ui::CenterForm(*this);
    // The result is not tested here: a failed load leaves kCloseAtActivation in FormArgs.ModeWord,
    // and Form_Activate closes the window on seeing it.
    office::LoadReportWindow(st_);
}

void ReportForm::Form_Activate() {
    ui::DoEvents();
    if (st_.FormArgs.ModeWord == office::kCloseAtActivation) {
        // The zero timer puts the closing off until the event loop runs again, so the dialog is
        // not rejected from inside its own activation.
        QTimer::singleShot(0, this, [this] { reject(); });
        return;
    }
    ReportType = st_.FormArgs.ModeWord2;
    draw(ReportType);
    if (ReportType == office::ReportKind::SalesAndMaster) MasterSR(2);
}

void ReportForm::draw(int16_t kind) {
    office::ReportView v;
    office::DrawReport(st_, kind, v);
    Label1->setText(ui::Q(v.title));
    Label2->setVisible(v.note);
    Surface->showLines(v.lines);
}

// These forwarders leave ReportType alone, so a month chosen afterwards redraws the kind set last
// by the menu or by the activation, not the one drawn here.
void ReportForm::salesreport() { draw(office::ReportKind::Sales); }
void ReportForm::taxrpt() { draw(office::ReportKind::Tax); }
void ReportForm::tenderaccounts() { draw(office::ReportKind::Tenders); }
void ReportForm::miscinfo() { draw(office::ReportKind::Misc); }
void ReportForm::journalentry() { draw(office::ReportKind::Journal); }
void ReportForm::gettaxflags() { office::gettaxflags(st_); }
void ReportForm::MasterSR(int16_t mode) { office::MasterSR(st_, printer_, mode); }

void ReportForm::rptsarray_Click(int index) {
    // Menu positions 0 to 4 are used directly as ReportKind values, so the menu's order and those
    // constants must agree.
    if (index >= 0 && index <= 4) {
        Surface->Cls();
        ReportType = static_cast<int16_t>(index);
        draw(ReportType);
    } else if (index == 6) {
        printSetup();
    } else if (index == 7) {
        Surface->Cls();
        // Remembering this kind makes a later month change redraw the sales report, but print
        // nothing, as months_Click only draws.
        ReportType = office::ReportKind::SalesAndMaster;
        salesreport();
        MasterSR(2);
    } else if (index == 9) {
        reject();
    }
}

void ReportForm::printSetup() {
    try {
        suite::PrintSetup(printer_);
    } catch (const rt::RuntimeError&) {
        // Cancelled, or the printer could not be made current: nothing changes.
    }
}

void ReportForm::months_Click(int index) {
    // A checkable action flips its own mark when clicked; setting all thirteen again leaves
    // exactly one marked, even when the marked month is clicked once more.
    for (size_t i = 0; i < Months.size(); ++i) Months[i]->setChecked(static_cast<int>(i) == index);
    if (!office::ChooseMonth(st_, index)) return;
    Surface->Cls();
    draw(ReportType);
}

void ReportForm::vaBtn1_Click(int index) {
    if (index == 0) reject();
}

void ShowReportForm(OfficeState& st, prn::Printer& printer, QWidget* parent) {
    ReportForm w(st, printer, parent);
    // Must come before RunModal: the activation draws from the totals loaded here.
    w.Form_Load();
    ui::RunModal(w);
}
