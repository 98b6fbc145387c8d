/*
 * Lets the cashier enter a product that is not on file and puts it on the current sale line. The
 * window tracks the box in use in FieldState; typed price and quantity stay pending until another
 * box is entered or OK is pressed, and are then cleaned, checked and shown again. OK gathers the
 * entries and hands them to AddOnTheFlyProduct, which writes the product row first and fills the
 * sale line after that. The outcome travels back through DialogExchange.DialogResult, where 0
 * means entered. The touch build adds letter and number keys that act on the box FieldState names,
 * and pads_ tells the two builds apart.
 */
#include "platform/ui/qtext.h"
#include "register/accounts/onthefly.h"

#include <QApplication>
#include <algorithm>
#include <iterator>

#include "common/moneytext.h"
#include "common/posboth.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/colors.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"
#include "platform/ui/touchdialog.h"
#include "platform/ui/touchpads.h"
#include "register/core/dbretry.h"
#include "register/core/enums.h"
#include "register/core/lockretry.h"
#include "register/core/totals.h"

namespace {

using ui::Q;

// The mask forces no digit before the point: a half shows as ".50" and zero as ".00".
// FinishOnTheFlyPrice therefore writes "0.00" for zero by itself.
constexpr const char* kPriceMask = "#########.00";
constexpr const char* kDepartment = "On-The-Fly";

// Counts characters as QString does, not bytes, so an accented letter in UTF-8 is not cut in half.
std::string Left(const std::string& text, int n) { return QString::fromStdString(text).left(n).toStdString(); }

// The position in this list is the tax code that gets stored, so the order must not change. The
// same holds for the type codes below, which are compared with LineType values.
const char* const kTaxItems[8] = {"0-Nontaxable",     "1-Tax 1",          "2-Tax 2",          "3-Tax 3",
                                  "4-Tax 1 & Tax 2",  "5-Tax 1 & Tax 3",  "6-Tax 2 & Tax 3",  "7-Tax 1, Tax 2, & Tax 3"};
const char* const kTypeItems[6] = {"0-Product", "1-Service",          "2-Rental",
                                   "3-Payment", "4-Gift Certificate", "5-Special Charge"};

}  // namespace

// Turns the typed text into a price and rewrites the text to match. "2.5" becomes "2.50" and gives
// 2.50; a negative entry is told to the cashier and becomes zero, shown as "0.00".
Money FinishOnTheFlyPrice(std::string& boxText) {
    std::string t = boxText;
    suite::CleanMoneyText(t);
    // Formatting and reading back limits the price to the two decimals the box can show, so that
    // the amount stored is the amount seen.
    std::string shown = rt::Format(suite::MoneyOfText(t), kPriceMask);
    Money price = suite::MoneyOfText(shown);
    price = NumberCheck(price);
    if (price.isNegative()) {
        ui::MsgBox(std::string("Negative prices are not allowed.  To enter a negative amount into a transaction, ") +
                       "first enter the quantity as negative, then adjust to the desired price.",
                   ui::vbOKOnly + ui::vbInformation, "Negative Price");
        price = Money();
    }
    // The text is made from the checked price and not from the typed one, so the box and the
    // returned value agree even when a check has changed the price.
    boxText = price.isZero() ? std::string("0.00") : rt::Format(price, kPriceMask);
    return price;
}

Money FinishOnTheFlyQuantity(const RegisterState& st, std::string& boxText) {
    std::string t = boxText;
    suite::CleanMoneyText(t);
    Money quantity = suite::MoneyOfText(t);
    quantity = NumberCheck(quantity);
    // Negative quantities pass unless the setting forbids them. A refused one becomes zero, which
    // the OK button then asks about.
    if (quantity.isNegative() && st.Settings.cell(SysDefCell::NoNegativeQty) != 0) {
        ui::MsgBox("System Options are set to disallow negative quantities.", ui::vbOKOnly + ui::vbInformation,
                   "Negative Quantity");
        quantity = Money();
    }
    boxText = rt::Format(quantity, st.Station.QuantityFormat);
    // Only the decimals shown are kept. The quantity masks carry no thousands separators; the cleaning
    // drops any that a mask might add.
    std::string back = boxText;
    // The quantity returned is read back from the formatted text: with a format of two decimals,
    // 1.239 is shown and kept as 1.24.
    suite::CleanMoneyText(back);
    return suite::MoneyOfText(back);
}

// Expects CurrentProduct.ProductCode and TransHeader.CurrentLine to be set and the Product1 table
// to be open. On failure it sets PostFailed and returns false; it does not clear PostFailed on
// success.
bool AddOnTheFlyProduct(RegisterState& st, SalesScreen& screen, const OnTheFlyEntry& e) {
    const std::string code = st.CurrentProduct.ProductCode;
    // The texts are cut once, here, so that the product row and the sale line hold the same 25, 25
    // and 2 characters.
    const std::string one = Left(e.DescriptionOne, 25);
    const std::string two = Left(e.DescriptionTwo, 25);
    const std::string unit = Left(e.SalesUnit, 2);
    const int line = st.TransHeader.CurrentLine;
    // The line is used below as an index counted from 1, so a value outside the range is refused
    // before anything is written.
    if (line < 1 || line > kMaxLines) {
        st.DialogExchange.PostFailed = 1;
        return false;
    }

    // The row first: when it cannot be written, the line and CurrentProduct stay as they were.
    DbStepRule rule(st, "  (on-th-fly-1)", "In On-the-fly-1.  ERROR: ");
    bool written = false;
    {
        // The block ends the hourglass before SetMousePointer below sets the register's own
        // pointer.
        ui::Hourglass busy;
        written = rule.Step([&] {
            db::Recordset& t = st.DbHandles.Product1;
            try {
                t.AddNew();
                t.Fields("Product Code").setValue(code);
                t.Fields("Description One").setValue(one);
                t.Fields("Description Two").setValue(two);
                t.Fields("Sales Unit").setValue(unit);
                t.Fields("Tax Code").setValue(e.TaxCode);
                t.Fields("Type Code").setValue(e.TypeCode);
                t.Fields("Standard Price").setValue(e.Price);
                t.Fields("Standard Sales Qty").setValue(Money::fromWhole(1));
                t.Fields("Department").setValue(kDepartment);
                // A rental starts with one piece in stock; for the other types the field is left
                // as AddNew made it.
                if (e.TypeCode == LineType::Rental) t.Fields("Inventory Qty").setValue(Money::fromWhole(1));
                t.Fields("Serial Number").setValue(e.SerialNumbered);
                t.Fields("Food Stamp").setValue(e.FoodStamp);
                t.Update();
            } catch (...) {
                // A half-made record is given up before the error goes on to the step rule, so the
                // shared recordset is not left in edit mode. An error of the cancelling itself is
                // swallowed, because the first one is the one to report.
                try {
                    if (t.isOpen() && t.EditMode() != 0) t.CancelUpdate();
                } catch (const rt::RuntimeError&) {
                }
                throw;
            }
        });
    }
    screen.SetMousePointer(RegisterPointer(st));
    if (!written) {
        st.DialogExchange.PostFailed = 1;
        return false;
    }

    const auto l = static_cast<size_t>(line);
    auto& lines = st.SaleLine;
    // The level is set to standard because the entered price is stored as the standard price.
    lines.PriceLevel[l] = PriceLevel::Standard;
    st.CurrentProduct.StandardPrice = e.Price;
    lines.Quantity[l] = e.Quantity;
    st.CurrentProduct.TaxCode = e.TaxCode;
    lines.TypeCode[l] = e.TypeCode;
    st.CurrentProduct.DescriptionOne = one;
    lines.DescriptionTwo[l] = two;
    st.CurrentProduct.SalesUnit = unit;
    // The flags are built anew and replace whatever the line held before. AvailabilityWarned is
    // set for each on-the-fly line.
    int16_t flags = LineFlag::AvailabilityWarned;
    if (e.SerialNumbered) flags |= LineFlag::SerialNumber;
    if (e.FoodStamp) flags |= LineFlag::FoodStamp;
    lines.LineFlags[l] = flags;
    return true;
}

// ---- the window ----------------------------------------------------------------------------------------

Onthefly::Onthefly(RegisterState& st, SalesScreen& screen, QWidget* parent)
    : ui::Dialog(parent), st_(st), screen_(screen) {
    setObjectName("Onthefly");
    setWindowTitle("On-The-Fly");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    KeyPreview = true;
    ui::Resize(*this, 9600, 6720);

    Label1 = new QLabel(this);
    touch::SetFont(Label1, 12, true, true);
    Label1->setAlignment(Qt::AlignCenter);
    ui::Move(*Label1, 120, 60, 9360, 360);

    auto caption = [](QWidget* parent, const char* text, int left, int top, int width) {
        auto* l = new QLabel(text, parent);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        ui::Move(*l, left, top, width, 360);
        return l;
    };
    auto textBox = [](QWidget* parent, const char* name, int left, int top, int width) {
        auto* t = new QLineEdit(parent);
        t->setObjectName(name);
        ui::Move(*t, left, top, width, 360);
        return t;
    };

    SSFrame1 = new ui::Frame3D("Required Entries:", this);
    ui::Move(*SSFrame1, 120, 480, 4560, 2520);
    caption(SSFrame1, "Price:", 60, 360, 1380);
    Text1 = textBox(SSFrame1, "Text1", 1500, 360, 1500);
    caption(SSFrame1, "Tax Code:", 60, 900, 1380);
    Combo1 = new QComboBox(SSFrame1);
    Combo1->setObjectName("Combo1");
    for (const char* item : kTaxItems) Combo1->addItem(item);
    ui::Move(*Combo1, 1500, 900, 2940, 360);
    caption(SSFrame1, "Type Code:", 60, 1440, 1380);
    Combo2 = new QComboBox(SSFrame1);
    Combo2->setObjectName("Combo2");
    for (const char* item : kTypeItems) Combo2->addItem(item);
    ui::Move(*Combo2, 1500, 1440, 2940, 360);
    caption(SSFrame1, "Quantity:", 60, 1980, 1380);
    Text2 = textBox(SSFrame1, "Text2", 1500, 1980, 1500);

    SSFrame2 = new ui::Frame3D("Optional Entries:", this);
    ui::Move(*SSFrame2, 4788, 480, 4692, 2520);
    caption(SSFrame2, "Description 1:", 60, 360, 1380);
    Text3 = textBox(SSFrame2, "Text3", 1500, 360, 3060);
    caption(SSFrame2, "Description 2:", 60, 840, 1380);
    Text4 = textBox(SSFrame2, "Text4", 1500, 840, 3060);
    caption(SSFrame2, "Unit:", 60, 1320, 1380);
    Text5 = textBox(SSFrame2, "Text5", 1500, 1320, 600);
    SSCheck2 = new ui::Check3D("&Serial Numbered Item  (F9)", SSFrame2);
    ui::Move(*SSCheck2, 600, 1800, 3900, 300);
    SSCheck1 = new ui::Check3D("&Food Stamp Item  (F10)", SSFrame2);
    ui::Move(*SSCheck1, 600, 2130, 3900, 300);

    auto button = [this](const char* text, int left) {
        auto* b = new ui::ColorButton(text, this);
        b->setAutoDefault(false);
        ui::Move(*b, left, 3120, 1440, 540);
        return b;
    };
    command1 = button("&OK", 2280);
    command2 = button("&Cancel", 3960);

    // The help panels start hidden and without a place; Form_Load puts them over the optional
    // entries, and the two lists show them while they have the focus.
    auto panel = [this](const std::string& text) {
        auto* p = new ui::Panel3D(this);
        p->setCaption(text);
        p->setAlignment(ui::kAlignLeft);
        p->hide();
        return p;
    };
    SSPanel1 = panel(std::string("Tax Codes.....\n") + "0 - Nontaxable Item\n" + "1 - Apply Tax 1 Only\n" +
                     "2 - Apply Tax 2 Only \n" + "3 - Apply Tax 3 Only\n" + "4 - Apply Tax 1 and 2\n" +
                     "5 - Apply Tax 1 and 3\n" + "6 - Apply Tax 2 and 3\n" + "7 - Apply Tax 1, 2, 3");
    SSPanel2 = panel(std::string("Type Codes...\n") + "0 - Product\n" + "1 - Service\n" + "2 - Rental\n" +
                     "3 - Payment\n" + "4 - Gift Certificate\n" + "5 - Special Charge");

    // pads_ is created in this branch alone, and later code tests it to know which build is
    // running.
    if (st.Build == RegisterBuild::Touch) {
        // The touch build's Erase button and its keys: the letters on the left, the number pad on the right.
        pads_ = new touch::TouchPads(this);
        command3 = pads_->erase(button("&Erase", 5640), [this] { command3_Click(); });
        constexpr int kKey = 630;
        constexpr int kTop = 3840;
        // Each key hands its index to Letters1_Click, where 27 is the backspace key; the loop and
        // that handler must keep the same numbering.
        for (int i = 0; i < 28; ++i)
            Letters1[static_cast<size_t>(i)] =
                pads_->boldKey(touch::LetterCaption(i), 0, [this, i] { Letters1_Click(i); });
        touch::PlaceLetterKeys(Letters1, {120, kTop, kKey, 210, 600, 600, 3120, 1230, 30});
        const char* keys[16] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "-", "^", "v", "<", ">"};
        struct Place {
            int col, row;
        };
        // Column and row of each key, in the order of the captions above. The "5" is entry 5, {1,
        // 1}, and lands at 6840 + 630 = 7470 across and 3840 + 630 = 4470 down.
        const Place places[16] = {{0, 3}, {0, 2}, {1, 2}, {2, 2}, {0, 1}, {1, 1}, {2, 1}, {0, 0},
                                  {1, 0}, {2, 0}, {1, 3}, {2, 3}, {3, 0}, {3, 1}, {3, 2}, {3, 3}};
        for (int i = 0; i < 16; ++i) {
            ui::ColorButton* b = pads_->boldKey(keys[i], 0, [this, i] { Tnumber1_Click(i); });
            ui::Move(*b, 6840 + places[i].col * kKey, kTop + places[i].row * kKey, 600, 600);
            Tnumber1[static_cast<size_t>(i)] = b;
        }
        Tnumber1[12]->setToolTip("Previous box");
        Tnumber1[13]->setToolTip("Next box");
        Tnumber1[14]->setToolTip("Cursor left");
        Tnumber1[15]->setToolTip("Cursor right");
    } else {
        // The keyboard form: no keys under the buttons, and narrow enough for a 640 by 480 screen with
        // the window's frame.
        ui::Resize(*this, 9480, 3840);
        // The frame now ends at 4788 + 4572 = 9360, which leaves 120 at the right of the 9480 wide
        // window, the same margin as at the left.
        ui::Move(*SSFrame2, 4788, 480, 4572, 2520);
        for (QLineEdit* box : {Text3, Text4}) ui::Move(*box, 1500, ui::Top(*box), 2940, 360);
    }

    // Tab order: the seven boxes first, then the check boxes and the buttons.
    touch::TabChain({Text1, Combo1, Combo2, Text2, Text3, Text4, Text5, SSCheck2, SSCheck1, command1, command2, command3});

    // The price and quantity boxes get no LostFocus handler. Moving to a button or a touch key
    // leaves their text pending, and it is finished when another box is entered or OK is pressed.
    ui::On(Text1).GotFocus = [this] { Text1_GotFocus(); };
    ui::On(Combo1).GotFocus = [this] { Combo1_GotFocus(); };
    ui::On(Combo1).LostFocus = [this] { Combo1_LostFocus(); };
    ui::On(Combo2).GotFocus = [this] { Combo2_GotFocus(); };
    ui::On(Combo2).LostFocus = [this] { Combo2_LostFocus(); };
    ui::On(Text2).GotFocus = [this] { Text2_GotFocus(); };
    ui::On(Text3).GotFocus = [this] { text3_GotFocus(); };
    ui::On(Text3).LostFocus = [this] { text3_LostFocus(); };
    ui::On(Text4).GotFocus = [this] { text4_GotFocus(); };
    ui::On(Text4).LostFocus = [this] { text4_LostFocus(); };
    ui::On(Text5).GotFocus = [this] { text5_GotFocus(); };
    ui::On(Text5).LostFocus = [this] { text5_LostFocus(); };
    QObject::connect(command1, &QPushButton::clicked, this, [this] { command1_Click(); });
    QObject::connect(command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    QObject::connect(SSCheck1, &QAbstractButton::clicked, this, [this] { SSCheck1_Click(); });
    QObject::connect(SSCheck2, &QAbstractButton::clicked, this, [this] { SSCheck2_Click(); });
    // Index changes made before the form is loaded are not taken as a choice by the cashier.
    QObject::connect(Combo2, &QComboBox::currentIndexChanged, this, [this](int) {
        if (loaded_) Combo2_Click();
    });
    if (!pads_) keyboardHandlers();
}

// Sets the starting values and must run before the window is used. ShowOnthefly calls it directly,
// and loaded_ keeps Form_Activate from running it a second time.
void Onthefly::Form_Load() {
    // 1.
    suite::CenterFullScreen(*this, parentWidget() ? ui::Top(*parentWidget()->window()) : 0);
    // 2.
    Price = Money();
    Quantity = Money::fromWhole(1);
    FieldState = 0;
    // Starts as not entered, so Cancel and the title-bar close need not set it; a successful OK is
    // what turns it to 0.
    st_.DialogExchange.DialogResult = 1;
    // 3. The help panels cover the optional entries.
    SSPanel1->hide();
    SSPanel2->hide();
    ui::Move(*SSPanel1, 4788, 548, ui::Width(*SSFrame2), 2400);
    ui::Move(*SSPanel2, 4788, 612, ui::Width(*SSFrame2), 2340);
    SSPanel1->raise();
    SSPanel2->raise();
    // 4.
    Label1->setText(Q("Entering Product:  " + st_.CurrentProduct.ProductCode));
    // 5. A tax code cell outside 0 to 7 falls back on nontaxable.
    const int tax = st_.Settings.cell(SysDefCell::OtfTaxCode);
    Combo1->setCurrentIndex(tax >= 0 && tax <= 7 ? tax : 0);
    Combo2->setCurrentIndex(0);
    // 6.
    Text2->setText(Q(rt::Format(Money::fromWhole(1), st_.Station.QuantityFormat)));
    // The touch build shows a zero price as "0.00", the keyboard build as its mask gives it (".00").
    Text1->setText(pads_ ? QString("0.00") : Q(rt::Format(Price, kPriceMask)));
    // 7.
    SSCheck1->setVisible(st_.Settings.cell(SysDefCell::UseFoodStamps) != 0);
    // 8.
    const auto& t = st_.TouchSettings;
    touch::ColourKeys(Tnumber1, 16, 10, t.LetterKeyColour, t.FunctionKeyColour);
    touch::ColourKeys(Letters1, 28, 25, t.LetterKeyColour, t.FunctionKeyColour);
    for (QLineEdit* box : {Text1, Text2, Text3, Text4, Text5}) paintBox(box, false);
    loaded_ = true;
    Text1->setFocus();
}

// State 0 means no box has been entered yet. Coming back to the window later leaves the cashier in
// the box he was in.
void Onthefly::Form_Activate() {
    if (!loaded_) Form_Load();
    if (!pads_) {
        keyboardActivate();
        return;
    }
    if (FieldState == 0) {
        Text1->setFocus();
        // The window system may not hand the focus over while the window is inactive: the price box is
        // entered all the same.
        if (QApplication::focusWidget() != Text1) Text1_GotFocus();
    }
}

// Maps FieldState to its box, numbered in tab order from 1 to 7. State 0 gives nullptr, which
// callers have to allow for.
QWidget* Onthefly::fieldBox(int state) const {
    switch (state) {
        case 1: return Text1;
        case 2: return Combo1;
        case 3: return Combo2;
        case 4: return Text2;
        case 5: return Text3;
        case 6: return Text4;
        case 7: return Text5;
        default: return nullptr;
    }
}

void Onthefly::paintBox(QWidget* box, bool focused) {
    touch::PaintBox(box, st_.StationSettings.FocusColour, st_.StationSettings.TextColour, focused);
}

// Finishes the price box: stores Price and shows the text as it was understood. FieldState is left
// alone, so callers set the new state afterwards.
void Onthefly::losttext1() {
    std::string t = Text1->text().toStdString();
    Price = FinishOnTheFlyPrice(t);
    Text1->setText(Q(t));
    paintBox(Text1, false);
}

void Onthefly::losttext2() {
    std::string t = Text2->text().toStdString();
    Quantity = FinishOnTheFlyQuantity(st_, t);
    Text2->setText(Q(t));
    paintBox(Text2, false);
}

// Only the price and quantity states hold text that still has to be turned into a number. Each
// handler calls this before it changes FieldState, since the old state says what is pending.
void Onthefly::finishPending() {
    if (FieldState == 1) losttext1();
    else if (FieldState == 4) losttext2();
}

void Onthefly::Text1_GotFocus() {
    // Only a pending quantity is finished here. The touch keys set the focus back to this box
    // before each key, and finishing the price then would turn a typed "1" into "1.00" before the
    // next digit.
    if (FieldState == 4) losttext2();
    FieldState = 1;
    // An untouched zero is cleared so that typing starts in an empty box; if nothing is typed, the
    // finishing puts "0.00" back.
    if (Text1->text() == "0.00") Text1->clear();
    paintBox(Text1, true);
}

void Onthefly::Combo1_GotFocus() {
    finishPending();
    FieldState = 2;
    SSPanel1->show();
    SSPanel1->raise();
}

void Onthefly::Combo1_LostFocus() { SSPanel1->hide(); }

// Choosing a gift certificate sets the tax code to nontaxable. The tax list is not locked, and
// leaving the gift type does not bring the earlier code back.
void Onthefly::Combo2_Click() {
    if (Combo2->currentIndex() == LineType::GiftCertificate) Combo1->setCurrentIndex(0);
}

void Onthefly::Combo2_GotFocus() {
    finishPending();
    FieldState = 3;
    SSPanel2->show();
    SSPanel2->raise();
}

void Onthefly::Combo2_LostFocus() { SSPanel2->hide(); }

void Onthefly::Text2_GotFocus() {
    // As in the price box, a quantity being typed is not finished when the focus returns to it.
    if (FieldState == 1) losttext1();
    FieldState = 4;
    paintBox(Text2, true);
}

void Onthefly::text3_GotFocus() {
    finishPending();
    FieldState = 5;
    paintBox(Text3, true);
}
void Onthefly::text3_LostFocus() { paintBox(Text3, false); }

void Onthefly::text4_GotFocus() {
    finishPending();
    FieldState = 6;
    paintBox(Text4, true);
}
void Onthefly::text4_LostFocus() { paintBox(Text4, false); }

void Onthefly::text5_GotFocus() {
    finishPending();
    FieldState = 7;
    paintBox(Text5, true);
}
void Onthefly::text5_LostFocus() { paintBox(Text5, false); }

void Onthefly::SSCheck1_Click() { refocus(); }
void Onthefly::SSCheck2_Click() { refocus(); }

// Returns the focus from a button, check box or touch key to the box last in use. DoEvents lets
// the focus change take effect before the caller goes on to send keys.
void Onthefly::refocus() {
    if (QWidget* box = fieldBox(FieldState)) box->setFocus();
    ui::DoEvents();
}

void Onthefly::command1_Click() {
    // 1.
    finishPending();
    // 2.
    if (Price.isZero() || Quantity.isZero()) {
        const int answer = ui::MsgBox("Price and/or Quantity are zero!   Enter Item Anyway?",
                                      ui::vbYesNoCancel + ui::vbQuestion, RegisterTitle(st_));
        if (answer != ui::vbYes) return;
    }
    // 3. and 4.
    OnTheFlyEntry e;
    e.Price = Price;
    e.Quantity = Quantity;
    // A list with nothing selected has index -1, which is stored as code 0.
    e.TaxCode = static_cast<int16_t>(std::max(0, Combo1->currentIndex()));
    e.TypeCode = static_cast<int16_t>(std::max(0, Combo2->currentIndex()));
    e.DescriptionOne = Text3->text().toStdString();
    e.DescriptionTwo = Text4->text().toStdString();
    e.SalesUnit = Text5->text().toStdString();
    e.SerialNumbered = SSCheck2->value() == 1;
    e.FoodStamp = SSCheck1->value() == 1;
    if (AddOnTheFlyProduct(st_, screen_, e)) {
        // 5. and 6.
        st_.DialogExchange.DialogResult = 0;
        done(QDialog::Accepted);
        return;
    }
    // The row could not be written: the box has been shown; the sales screen takes the line back.
    done(QDialog::Rejected);
}

void Onthefly::Command2_Click() { done(QDialog::Rejected); }

void Onthefly::command3_Click() {
    // The cast yields nothing for the two lists and for state 0, so Erase clears text boxes and
    // leaves a chosen code alone.
    if (QLineEdit* box = qobject_cast<QLineEdit*>(fieldBox(FieldState))) box->clear();
    refocus();
}

// Setting KeyCode to 0 uses the key up, so the control with the focus does not act on it as well.
// Keys that ArrowKeys takes are done with before the switch.
void Onthefly::Form_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    if (touch::ArrowKeys(KeyCode)) return;
    switch (KeyCode) {
        case ui::vbKeyF5:
            if (pads_) pads_->EraseKey(KeyCode);  // the key goes on to the control
            break;
        case ui::vbKeyF9:
            KeyCode = 0;
            SSCheck2->setValue(SSCheck2->value() == 1 ? 0 : 1);
            break;
        case ui::vbKeyF10:
            KeyCode = 0;
            SSCheck1->setValue(SSCheck1->value() == 1 ? 0 : 1);
            break;
        case ui::vbKeyReturn:
            KeyCode = 0;
            touch::Press({command1, [this] { command1_Click(); }});
            break;
        case ui::vbKeyEscape:
            KeyCode = 0;
            touch::Press({command2, [this] { Command2_Click(); }});
            break;
        default: break;
    }
}

void Onthefly::Form_KeyPress(int& KeyAscii) {
    // Enter and Escape are handled as keys; their characters go no further.
    if (KeyAscii == 13 || KeyAscii == 27) KeyAscii = 0;
}

// Keys 0 to 11 type into the box, 12 and 13 move to the previous or next box, 14 and 15 move the
// cursor. The focus is put back first because pressing the key may have taken it, and TabFocus
// steps from the box that has it.
void Onthefly::Tnumber1_Click(int index) {
    if (index < 0 || index > 15) return;
    refocus();
    // Looked up after refocus, as the focus handlers run there may set FieldState.
    QWidget* target = fieldBox(FieldState);
    if (index <= 11) {
        touch::TypeDigit(target, index);
    } else if (index == 12 || index == 13) {
        suite::TabFocus(index == 12 ? 0 : 1);
    } else {
        ui::SendKey(target, index == 14 ? ui::vbKeyLeft : ui::vbKeyRight);
    }
}

void Onthefly::Letters1_Click(int index) {
    if (index < 0 || index > 27) return;
    QWidget* target = fieldBox(FieldState);
    if (index == 27) {
        refocus();
        // Backspace goes to text boxes only; in the tax and type lists it does nothing but return
        // the focus.
        if (qobject_cast<QLineEdit*>(target)) ui::SendKey(target, ui::vbKeyBack);
        return;
    }
    // States 1 to 4 are price, tax, type and quantity, so letters reach just the two descriptions
    // and the unit. With state 0 there is no target and nothing is typed.
    if (FieldState >= 1 && FieldState <= 4) {
        // Letters have no place in the price, the quantity or the lists.
        if (target) target->setFocus();
        return;
    }
    refocus();
    if (target) touch::TypeLetter(target, index);
}

// Runs the window modally and returns true when the product row was written and the sale line
// filled. The result is read from DialogExchange after the window closes, so Form_Load must have
// set it beforehand.
bool ShowOnthefly(RegisterState& st, SalesScreen& screen, QWidget* owner) {
    Onthefly w(st, screen, owner);
    w.Form_Load();
    ui::RunModal(w);
    return st.DialogExchange.DialogResult == 0;
}
