/*
 * Builds the three-tab sales tax window and carries its entries between the controls and the tax
 * file. Form_Load has to succeed before the window is shown: it reads the file through
 * inandout(0), which fills the controls and keeps two records, read_ with the values as read and
 * shown_ with the values as the controls gave them back. OK checks the six number boxes and calls
 * inandout(1), which uses both records to tell the user's changes from untouched entries.
 * Meanwhile the event filter and the spin buttons keep the number boxes in range and in format,
 * and enabletab leaves only the front tab's controls enabled.
 */
#include "office/setup/taxform.h"

#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTabBar>
#include <QVBoxLayout>

#include "common/posboth.h"
#include "office/core/helpers.h"
#include "platform/ui/prompts.h"
#include "office/core/setupwindow.h"
#include "platform/ui/cursor.h"

namespace {

// A template because the lists differ in length. The index is cleared last, since a combo box
// selects its first entry as soon as one is added; the list then stays without a choice until
// setView sets one.
template <size_t N>
QComboBox* List(QWidget* parent, const char* name, const std::array<const char*, N>& entries) {
    auto* c = new QComboBox(parent);
    c->setObjectName(name);
    for (const char* e : entries) c->addItem(QString::fromUtf8(e));
    c->setCurrentIndex(-1);
    return c;
}

QLineEdit* Box(QWidget* parent, const char* name) {
    auto* b = new QLineEdit(parent);
    b->setObjectName(name);
    return b;
}

using office::SetText;
using office::Text;

}  // namespace

// Only builds and wires the controls; their values come with Form_Load. Every widget gets a
// parent, so Qt deletes them with the window.
TaxForm::TaxForm(OfficeState& st, QWidget* parent) : QDialog(parent), st_(st) {
    setObjectName("TaxForm");
    setWindowTitle("Sales Tax Setup ");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    auto* outer = new QVBoxLayout(this);
    SSTab1 = new ui::TabStrip(this);
    SSTab1->setObjectName("SSTab1");
    outer->addWidget(SSTab1);

    struct Page {
        const char* tab;
        const char* heading;
        const char* applyLabel;
        const char* check;
    };
    // The marked letters of the check boxes (A, T and X) differ from one another and from those of
    // OK and Cancel.
    const Page pages[3] = {
        {"Tax One", "Sales Tax  One", "Apply Tax One:", "&Apply tax one to discounts"},
        {"Tax Two", "Sales Tax Two", "Apply Tax Two:", "Apply &tax two to discounts"},
        {"Tax Three", "Sales Tax Three", "Apply Tax Three:", "Apply ta&x three to discounts"},
    };
    std::array<QWidget*, 3> w{};
    for (int i = 0; i < 3; ++i) w[i] = new QWidget(SSTab1);
    // The control numbers do not follow the tabs: Combo3 and Combo4 belong to tax two, and Text4
    // and Text7 are the receipt names of taxes two and three. This block, the table below, view,
    // setView and enabletab must agree on who belongs where.
    Combo1 = List(w[0], "Combo1", office::kTaxOnList);
    Combo4 = List(w[1], "Combo4", office::kTaxOnList);
    Combo6 = List(w[2], "Combo6", office::kTaxOnList);
    Combo2 = List(w[0], "Combo2", office::kTaxRoundingList);
    Combo3 = List(w[1], "Combo3", office::kTaxRoundingList);
    Combo5 = List(w[2], "Combo5", office::kTaxRoundingList);
    Combo7 = List(w[1], "Combo7", office::kTaxMethod2List);
    Combo8 = List(w[2], "Combo8", office::kTaxMethod3List);
    Text1 = Box(w[0], "Text1");
    Text2 = Box(w[0], "Text2");
    Text3 = Box(w[0], "Text3");
    Text5 = Box(w[1], "Text5");
    Text6 = Box(w[1], "Text6");
    Text4 = Box(w[1], "Text4");
    Text8 = Box(w[2], "Text8");
    Text9 = Box(w[2], "Text9");
    Text7 = Box(w[2], "Text7");
    SpinButton1 = new ui::SpinButton(w[0]);
    SpinButton2 = new ui::SpinButton(w[0]);
    SpinButton3 = new ui::SpinButton(w[1]);
    SpinButton4 = new ui::SpinButton(w[1]);
    SpinButton5 = new ui::SpinButton(w[2]);
    SpinButton6 = new ui::SpinButton(w[2]);
    SSCheck1 = new ui::Check3D(pages[0].check, w[0]);
    SSCheck2 = new ui::Check3D(pages[1].check, w[1]);
    SSCheck3 = new ui::Check3D(pages[2].check, w[2]);

    // Gives each control its role, so that one loop can lay out all three tabs. Tax one has no
    // application method, hence its null entry, which the loop tests for.
    const struct {
        QComboBox* on;
        QLineEdit* percent;
        ui::SpinButton* percentSpin;
        QLineEdit* minimum;
        ui::SpinButton* minimumSpin;
        QLineEdit* name;
        QComboBox* rounding;
        QComboBox* method;
        ui::Check3D* check;
    } taxes[3] = {
        {Combo1, Text1, SpinButton1, Text2, SpinButton2, Text3, Combo2, nullptr, SSCheck1},
        {Combo4, Text5, SpinButton3, Text6, SpinButton4, Text4, Combo3, Combo7, SSCheck2},
        {Combo6, Text8, SpinButton5, Text9, SpinButton6, Text7, Combo5, Combo8, SSCheck3},
    };
    for (int i = 0; i < 3; ++i) {
        const auto& t = taxes[i];
        auto* grid = new QGridLayout(w[i]);
        auto* heading = new QLabel(pages[i].heading, w[i]);
        QFont f = heading->font();
        f.setBold(true);
        f.setPointSizeF(f.pointSizeF() * 1.3);
        heading->setFont(f);
        heading->setAlignment(Qt::AlignCenter);
        grid->addWidget(heading, 0, 0, 1, 3);
        int row = 1;
        // Adds one labelled row and moves `row` on, so the order of the calls is the order on the
        // screen.
        const auto line = [&](const char* label, QWidget* control, QWidget* spin = nullptr) {
            grid->addWidget(new QLabel(label, w[i]), row, 0);
            grid->addWidget(control, row, 1);
            if (spin) {
                spin->setFixedWidth(20);
                grid->addWidget(spin, row, 2);
            }
            ++row;
        };
        line(pages[i].applyLabel, t.on);
        line("Sales Tax Percent:", t.percent, t.percentSpin);
        line("Minimum Taxed:", t.minimum, t.minimumSpin);
        line("Display on Receipts:", t.name);
        line("Rounding Method:", t.rounding);
        if (t.method) line("Application Method:", t.method);
        // The increment leaves `row` on the first empty row, which takes the spare height and
        // keeps the others packed at the top. The check box lands in row 6 for tax one and in row
        // 7 for the other two, which have the method row.
        grid->addWidget(t.check, row++, 0, 1, 3);
        grid->setRowStretch(row, 1);
        SSTab1->addTab(w[i], pages[i].tab);
        // The receipt name box is left out, so its text is never reformatted.
        for (QLineEdit* box : {t.percent, t.minimum}) box->installEventFilter(this);
        // The box pointer is captured by value because `t` refers to a table that ends with the
        // constructor.
        t.percentSpin->SpinUp = [this, box = t.percent] { spin(box, true); };
        t.percentSpin->SpinDown = [this, box = t.percent] { spin(box, false); };
        t.minimumSpin->SpinUp = [this, box = t.minimum] { spin(box, true); };
        t.minimumSpin->SpinDown = [this, box = t.minimum] { spin(box, false); };
    }
    // Both the strip and its bar are watched, because the chord's key press goes to whichever of
    // them has the focus.
    SSTab1->tabBar()->installEventFilter(this);
    SSTab1->installEventFilter(this);
    SSTab1->Click = [this](int) { enabletab(); };

    auto* buttons = new QHBoxLayout;
    SSCommand1 = new QPushButton("&OK", this);
    SSCommand2 = new QPushButton("&Cancel", this);
    SSCommand1->setObjectName("SSCommand1");
    SSCommand2->setObjectName("SSCommand2");
    for (QPushButton* b : {SSCommand1, SSCommand2}) {
        // Without this, Enter in a box could press a button, as push buttons in a dialog are
        // auto-default unless told otherwise.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);
    connect(SSCommand1, &QPushButton::clicked, this, [this] { SSCommand1_Click(); });
    connect(SSCommand2, &QPushButton::clicked, this, [this] { SSCommand2_Click(); });
    adjustSize();
}

bool TaxForm::Form_Load() {
    suite::CenterForm(*this);
    // A file that stays held by another station, its box answered Cancel, leaves nothing to set up.
    if (!office::TestTaxFile(st_) || !inandout(0)) return false;
    SSTab1->setTab(0);
    // Called outright, so the right controls are enabled whether or not setTab raises a click.
    enabletab();
    for (ui::Check3D* c : {SSCheck1, SSCheck2, SSCheck3}) c->setEnabled(false);
    ui::SetMousePointer(ui::vbDefault);
    return true;
}

// Index 0 to 2 stands for taxes one to three throughout. A list without a choice gives -1.
office::TaxSetupView TaxForm::view() const {
    office::TaxSetupView v;
    v.percent = {Text(Text1), Text(Text5), Text(Text8)};
    v.minimum = {Text(Text2), Text(Text6), Text(Text9)};
    v.name = {Text(Text3), Text(Text4), Text(Text7)};
    v.rounding = {Combo2->currentIndex(), Combo3->currentIndex(), Combo5->currentIndex()};
    v.on = {Combo1->currentIndex(), Combo4->currentIndex(), Combo6->currentIndex()};
    v.method2 = Combo7->currentIndex();
    v.method3 = Combo8->currentIndex();
    v.discount = {SSCheck1->value() == 1, SSCheck2->value() == 1, SSCheck3->value() == 1};
    return v;
}

// Expects positions that the lists have; ReadTaxSetup has already put defaults in place of others.
void TaxForm::setView(const office::TaxSetupView& v) {
    SetText(Text1, v.percent[0]);
    SetText(Text5, v.percent[1]);
    SetText(Text8, v.percent[2]);
    Combo2->setCurrentIndex(v.rounding[0]);
    Combo3->setCurrentIndex(v.rounding[1]);
    Combo5->setCurrentIndex(v.rounding[2]);
    Combo1->setCurrentIndex(v.on[0]);
    Combo4->setCurrentIndex(v.on[1]);
    Combo6->setCurrentIndex(v.on[2]);
    SetText(Text3, v.name[0]);
    SetText(Text4, v.name[1]);
    SetText(Text7, v.name[2]);
    SetText(Text2, v.minimum[0]);
    SetText(Text6, v.minimum[1]);
    SetText(Text9, v.minimum[2]);
    Combo7->setCurrentIndex(v.method2);
    Combo8->setCurrentIndex(v.method3);
    SSCheck1->setValue(v.discount[0] ? 1 : 0);
    SSCheck2->setValue(v.discount[1] ? 1 : 0);
    SSCheck3->setValue(v.discount[2] ? 1 : 0);
}

bool TaxForm::inandout(int inorout) {
    if (inorout == 0) {
        TaxTableRecord tax;
        // Only a cancelled read stops the loading. A file read in part still fills the window,
        // with defaults for the items that are lacking.
        if (office::ReadTaxSetup(st_, tax) == office::TaxFileOutcome::Cancelled) return false;
        // Must be set before TaxesOfView below, which uses it to recognise boxes that still show
        // what was read.
        read_ = tax;
        setView(office::ViewOfTaxes(tax));
        // Taken back from the controls and not copied from `tax`, so that a value the window
        // cannot show does not look like an edit. A discount set of 9 checks no box and comes back
        // as 0; OK then finds 0 again, sees no change and leaves the 9 in the file.
        shown_ = office::TaxesOfView(view(), read_);
        return true;
    }
    // A rate of 8.2541 is shown as 8.254; untouched, it comes back from read_ as 8.2541, equals
    // shown_ and so is not written over the file's own rate. A cancelled and a failed write both
    // give false.
    return office::WriteTaxSetup(st_, office::TaxesOfView(view(), read_), &shown_) == office::TaxFileOutcome::Done;
}

// Disables everything first and then enables the front tab's controls. The check boxes are in none
// of the three lists, so each tab change ends what the chord enabled.
void TaxForm::enabletab() {
    for (QComboBox* c : {Combo1, Combo2, Combo3, Combo4, Combo5, Combo6, Combo7, Combo8}) c->setEnabled(false);
    for (ui::Check3D* c : {SSCheck1, SSCheck2, SSCheck3}) c->setEnabled(false);
    for (QLineEdit* b : {Text1, Text2, Text3, Text4, Text5, Text6, Text7, Text8, Text9}) b->setEnabled(false);
    // Named variables, because the array behind an initializer_list lasts only as long as the list
    // first made from it.
    std::initializer_list<QWidget*> tab0 = {Combo1, Combo2, Text1, Text2, Text3};
    std::initializer_list<QWidget*> tab1 = {Combo7, Combo3, Combo4, Text4, Text5, Text6};
    std::initializer_list<QWidget*> tab2 = {Combo5, Combo6, Combo8, Text7, Text8, Text9};
    const int tab = SSTab1->tab();
    for (QWidget* c : tab == 0 ? tab0 : tab == 1 ? tab1 : tab2) c->setEnabled(true);
}

void TaxForm::SSCommand1_Click() {
    // The box being edited is checked first, whether or not the button took the focus.
    if (auto* box = qobject_cast<QLineEdit*>(focusWidget())) leave(box);
    // A box that holds no number is refused, never written as 0.
    for (QLineEdit* box : {Text1, Text5, Text8, Text2, Text6, Text9}) {
        if (office::TaxBoxNumber(Text(box), isPercent(box))) continue;
        ui::MsgBox(office::TaxNotANumberText(Text(box)), ui::vbOKOnly + ui::vbExclamation, "Illegal Numeric Expression");
        box->setFocus();
        return;
    }
    if (!inandout(1)) return;  // reported; the entries stay on the screen
    accept();
}

void TaxForm::SSCommand2_Click() { reject(); }

bool TaxForm::isPercent(const QLineEdit* box) const { return box == Text1 || box == Text5 || box == Text8; }
bool TaxForm::isMinimum(const QLineEdit* box) const { return box == Text2 || box == Text6 || box == Text9; }

// Brings a number box into range and format: in a percent box 120 becomes 99.750 and -1 becomes
// 0.000, and in a minimum box 12345 becomes 9999.99. Text that is no number is reported and stays
// as typed. Name boxes are neither kind and are left alone.
void TaxForm::leave(QLineEdit* box) {
    if (isPercent(box)) SetText(box, office::LeavePercent(Text(box)));
    else if (isMinimum(box)) SetText(box, office::LeaveMinimum(Text(box)));
    else return;
    // Removes the highlight that the box was given when the focus came in.
    box->setSelection(0, 0);
    box->deselect();
}

void TaxForm::spin(QLineEdit* box, bool up) {
    SetText(box, isPercent(box) ? office::SpinPercent(Text(box), up) : office::SpinMinimum(Text(box), up));
    box->setFocus();
    // Needed for a box that already has the focus, since setFocus then sends no focus event to
    // select the text.
    box->selectAll();
    box->update();
}

bool TaxForm::eventFilter(QObject* watched, QEvent* e) {
    if ((watched == SSTab1 || watched == SSTab1->tabBar()) && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // The modifiers must be exactly Shift, so Ctrl+Shift+D does nothing here. Returning true
        // keeps the key from the tab strip.
        if (k->key() == kChordKey && k->modifiers() == Qt::ShiftModifier) {
            for (ui::Check3D* c : {SSCheck1, SSCheck2, SSCheck3}) c->setEnabled(true);
            return true;
        }
    }
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && e->type() == QEvent::FocusIn) {
        box->selectAll();
        box->update();
    } else if (box && e->type() == QEvent::FocusOut) {
        // Only a move to another control of this window is leaving the box.
        const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
        // Switching to another window or opening the box's context menu must not reformat a
        // half-typed entry. The test also keeps the message box that leave may open from setting
        // off a second check when it takes the focus.
        if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason) leave(box);
    }
    // The focus events are passed on, so the box still does its own handling of them.
    return QDialog::eventFilter(watched, e);
}
