/*
 * Lets the cashier change the current sale line in a modal window: quantity, price, tax code,
 * texts, discounts and marks. Free functions at the top turn typed text into checked amounts and
 * write the result to the line; the window keeps its own working values meanwhile. Form_Activate
 * fills the boxes from the line, and the amount in a box is worked out when another box takes the
 * focus or OK is pressed. Each such step may price the line again through previewprice, which
 * borrows the line and puts it back. OK hands the working values to StoreLineEdits, while Cancel
 * closes without storing them.
 */
#include "platform/ui/qtext.h"
#include "register/sales/productscrn.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <utility>

#include "common/moneytext.h"
#include "common/posboth.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"
#include "platform/ui/touchdialog.h"
#include "platform/ui/touchpads.h"
#include "register/core/messages.h"
#include "register/core/pricing.h"
#include "register/core/rights.h"
#include "register/core/totals.h"
#include "register/sales/adjustpad.h"
#include "register/sales/salesflows.h"

namespace {

// Zero comes out as ".00" in this mask, without a leading digit. boxGotFocus compares with that
// exact text and priceTextChanged writes it, so a change of mask must be made there too.
constexpr const char* kPriceMask = "#########.00";
// Shows at least four decimals and up to eleven, so zero reads "0.0000", the text boxGotFocus
// looks for when it empties the percent box.
constexpr const char* kPercentMask = "##0.0000#######";

using ui::Q;

}  // namespace

// ---- the checks ----

AdjustedQuantity AdjustQuantity(std::string text, const std::string& quantityFormat) {
    // The text is taken by value because the cleaning changes it in place. With a quantity format
    // of "0.00", a typed 1.237 is shown as 1.24 and the quantity returned is 1.24 as well, so the
    // line never holds decimals the cashier can't see.
    suite::CleanMoneyText(text);
    Money value = suite::MoneyOfText(text);
    value = NumberCheck(value);
    AdjustedQuantity r;
    r.text = rt::Format(value, quantityFormat);
    // The shown text is read back, so the quantity takes the format's decimals.
    r.quantity = suite::MoneyOfText(rt::Trim(r.text));
    return r;
}

// A negative entry is answered with `previous` and the `negative` flag, and the caller shows the
// message. For example -5 typed over 12.50 gives back 12.50.
AdjustedPrice AdjustPrice(std::string text, Money previous) {
    AdjustedPrice r;
    r.price = adjustpad::CheckedAmount(std::move(text), kPriceMask);
    if (r.price.isNegative()) {
        r.price = previous;
        r.negative = true;
    }
    r.text = rt::Format(r.price, kPriceMask);
    return r;
}

// Takes a fraction, not a percentage: 0.125 becomes "12.5000". The line and the working values
// hold fractions too; just the box shows hundredths.
std::string LinePercentText(double percent) { return rt::Format(percent * 100.0, kPercentMask); }

// Works out the dollar discount from a typed percentage, then the percentage again from the
// rounded dollars. On a price of 10.00, 33.333 percent gives 3.3333, rounded to 3.33, so the
// percentage becomes 33.3. The two discount boxes therefore agree with each other to the cent.
LineDiscount DiscountFromPercent(std::string text, Money price) {
    // An entry of more than 15 characters counts as zero, as does one whose conversion raises a
    // runtime error.
    if (rt::Len(text) > 15) text.assign(1, '0');
    double percent = 0;
    try {
        percent = rt::Val(text) / 100.0;
    } catch (const rt::RuntimeError&) {
        percent = 0;
    }
    LineDiscount d;
    // Percentages outside 0 to 100 and prices of zero or less give no discount. The price test
    // also keeps the division below from a zero divisor.
    if (percent > 1.0 || percent < 0.0 || !(price > Money())) {
        percent = 0;
    } else if (percent > 0.0) {
        Money dollar = price.times(percent);  // held to four decimals
        RoundCents(dollar);
        d.dollar = dollar;
        percent = dollar.toDouble() / price.toDouble();
    }
    d.percent = percent;
    d.dollarText = rt::Format(d.dollar, kPriceMask);
    d.percentText = LinePercentText(d.percent);
    return d;
}

// The counterpart for the dollar box: 2.50 on 10.00 gives the fraction 0.25 and the text
// "25.0000". A discount equal to the price is accepted; a larger one, such as 12.00 on 10.00,
// drops to zero and sets exceedsPrice so that the caller can tell the cashier. A negative one
// drops to zero without that flag.
LineDiscount DiscountFromDollar(std::string text, Money price) {
    LineDiscount d;
    d.dollar = adjustpad::CheckedAmount(std::move(text), kPriceMask);
    if (d.dollar > Money() && d.dollar > price) {
        d.dollar = Money();
        d.exceedsPrice = true;
    } else if (d.dollar.isNegative()) {
        d.dollar = Money();
    }
    // Both amounts must be positive before dividing, otherwise the percentage is zero.
    d.percent = d.dollar > Money() && price > Money() ? d.dollar.toDouble() / price.toDouble() : 0.0;
    d.dollarText = rt::Format(d.dollar, kPriceMask);
    d.percentText = LinePercentText(d.percent);
    return d;
}

// Returns false in two different cases: the line number is out of range and nothing is stored, or
// a negative quantity was refused and everything except the quantity is stored.
bool StoreLineEdits(RegisterState& st, int line, const LineEdits& e) {
    if (line < 1 || line >= kLineSlots) return false;
    const auto l = static_cast<size_t>(line);
    auto& L = st.SaleLine;
    const bool refused = e.quantity.isNegative() && st.Settings.cell(SysDefCell::NoNegativeQty) != 0;
    if (!refused) L.Quantity[l] = e.quantity;
    // A tax list with nothing selected gives -1, which is out of range, so the line keeps the code
    // it had.
    if (e.taxCode >= TaxCode::Nontaxable && e.taxCode <= TaxCode::Exempt) L.TaxCode[l] = e.taxCode;
    // The texts are cut to the lengths the line holds here: 25 characters for descriptions and
    // serial number, 2 for the sales unit.
    L.DescriptionOne[l] = rt::Left(e.descriptionOne, 25);
    L.DescriptionTwo[l] = rt::Left(e.descriptionTwo, 25);
    L.SerialNumber[l] = rt::Left(e.serialNumber, 25);
    L.PercentDiscount[l] = e.percentDiscount;
    L.DollarDiscount[l] = e.dollarDiscount;
    L.SalesUnit[l] = rt::Left(e.salesUnit, 2);
    L.PriceLevel[l] = e.priceLevel;
    // Just the layaway and food-stamp bits are set or cleared; the other flags of the line, such
    // as the one for serial numbers, must survive the edit.
    int flags = L.LineFlags[l];
    flags = e.layaway ? (flags | LineFlag::Layaway) : (flags & ~LineFlag::Layaway);
    flags = e.foodStamp ? (flags | LineFlag::FoodStamp) : (flags & ~LineFlag::FoodStamp);
    L.LineFlags[l] = static_cast<int16_t>(flags);
    // The edits carry the price before the discount, while the line holds it after the discount.
    // Form_Activate does the reverse when it loads the line, so the two must stay a pair or each
    // OK would shift the price.
    L.Price[l] = PriceAfterDiscount(e.price, L.DollarDiscount[l]);
    return !refused;
}

// ---- the window ----

namespace {
constexpr int kKeyWidth = 44;
constexpr int kKeyHeight = 30;
constexpr int kKeyGap = 4;
}  // namespace

// Builds both forms of the window. The touch build gets `pads_` and its keys; elsewhere `pads_`
// stays null, and that null is what later methods test to choose the keyboard handling.
productscrn::productscrn(RegisterState& st, QWidget* parent) : ui::Dialog(parent), st_(st) {
    setObjectName("productscrn");
    KeyPreview = true;

    auto label = [this](const char* caption) { return new QLabel(QString::fromUtf8(caption), this); };
    LabelPrice = label("Price:");
    LabelQuantity = label("Quantity:");
    LabelTax = label("Tax Code:");
    LabelDescription1 = label("Description 1:");
    LabelDescription2 = label("Description  2:");
    LabelUnit = label("Sales Unit:");
    LabelSerial = label("Serial Number:");
    LabelPercent = label("Percent Discount:");
    LabelPercentSign = label("%");
    LabelDollar = label("Dollar Discount:");
    Text1 = new QLineEdit(this);
    Text2 = new QLineEdit(this);
    Text3 = new QLineEdit(this);
    Text4 = new QLineEdit(this);
    Text5 = new QLineEdit(this);
    Text6 = new QLineEdit(this);
    Text7 = new QLineEdit(this);
    Text8 = new QLineEdit(this);
    Combo1 = new QComboBox(this);
    for (const char* item : {"0-Nontaxable", "1-Tax 1", "2-Tax 2", "3-Tax 3", "4-Tax 1 & Tax 2", "5-Tax 1 & Tax 3",
                             "6-Tax 2 & Tax 3", "7-Tax 1, Tax 2, & Tax 3", "8-Tax Exempt"})
        Combo1->addItem(item);
    SSCheck1 = new ui::Check3D("Place Item on Layaway (F6)", this);
    SSCheck2 = new ui::Check3D("Food Stamp Item (F9)", this);
    Label1 = new QLabel(this);
    Label10 = new QLabel(this);
    Label13 = new QLabel(this);
    Label14 = new QLabel(this);
    SSPanel1 = new ui::Panel3D(this);
    SSPanel1->setCaption(
        "Tax Codes...\n0 - Nontaxable Item\n1 - Apply Tax 1 Only\n2 - Apply Tax 2 Only \n3 - Apply Tax 3 Only\n"
        "4 - Apply Tax 1 and 2\n5 - Apply Tax 1 and 3\n6 - Apply Tax 2 and 3\n7 - Apply Tax 1, 2, 3\n"
        "8 - Tax Exempt 1, 2, 3");
    SSPanel1->setAlignment(ui::kAlignLeft);
    command1 = touch::CommandButton(this, "&OK");
    command2 = touch::CommandButton(this, "&Cancel");

    auto* form = new QGridLayout;
    int row = 0;
    auto addRow = [&](QLabel* l, QWidget* box) {
        form->addWidget(l, row, 0);
        form->addWidget(box, row, 1);
        ++row;
    };
    addRow(LabelPrice, Text2);
    addRow(LabelQuantity, Text1);
    addRow(LabelTax, Combo1);
    addRow(LabelDescription1, Text3);
    addRow(LabelDescription2, Text4);
    addRow(LabelUnit, Text7);
    addRow(LabelSerial, Text8);
    addRow(LabelPercent, Text5);
    // addRow has already moved on to the next row, so row - 1 puts the sign beside the percent box
    // just added.
    form->addWidget(LabelPercentSign, row - 1, 2);
    addRow(LabelDollar, Text6);
    // The legend spans the nine box rows added above; another row needs a larger span.
    form->addWidget(SSPanel1, 0, 3, 9, 1);
    auto* checks = new QHBoxLayout;
    checks->addWidget(SSCheck1);
    checks->addWidget(SSCheck2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(command1);
    buttons->addWidget(command2);
    auto* top = new QVBoxLayout(this);
    top->addWidget(Label1);
    top->addLayout(form);
    top->addWidget(Label10);
    top->addWidget(Label13);
    top->addWidget(Label14);
    top->addLayout(checks);
    top->addLayout(buttons);
    if (st.Build == RegisterBuild::Touch) {
        // The touch build's keys under the buttons, and its Erase button. Fourteen keys across must fit
        // an 800-pixel screen: the keys take a touch size of their own rather than the width their
        // captions would ask; SPACE takes two places.
        pads_ = new touch::TouchPads(this);
        command3 = pads_->erase(touch::CommandButton(this, "&Erase"), [this] { command3_Click(); });
        buttons->addWidget(command3);
        QGridLayout* pad = pads_->numberPad(Tnumber1, true, [this](int i) { Tnumber1_Click(i); });
        for (int i = 0; i < 28; ++i)
            Letters1[static_cast<size_t>(i)] =
                pads_->plainKey(QString::fromStdString(touch::LetterCaption(i)), [this, i] { Letters1_Click(i); });
        for (QPushButton* key : Letters1) key->setFixedSize(kKeyWidth, kKeyHeight);
        for (QPushButton* key : Tnumber1) key->setFixedSize(kKeyWidth, kKeyHeight);
        // SPACE covers two columns, so its width is two keys plus the gap between them: 2 * 44 + 4
        // = 92.
        Letters1[26]->setFixedWidth(2 * kKeyWidth + kKeyGap);
        auto* letters = new QGridLayout;
        letters->setSpacing(kKeyGap);
        // Ten letters to a row: index 25 lands in row 2, column 5, which leaves columns 6 and 7
        // for SPACE and column 8 for the "<<" key.
        for (int i = 0; i < 26; ++i) letters->addWidget(Letters1[static_cast<size_t>(i)], i / 10, i % 10);
        letters->addWidget(Letters1[26], 2, 6, 1, 2);
        letters->addWidget(Letters1[27], 2, 8);
        pad->setSpacing(kKeyGap);
        auto* keys = new QHBoxLayout;
        keys->addLayout(letters);
        keys->addSpacing(2 * kKeyGap);
        keys->addLayout(pad);
        keys->addStretch();
        top->addLayout(keys);
    }

    // Price comes before quantity, although the quantity is Text1. Form_Activate looks for the
    // first usable box in this same order, so change both together.
    touch::TabChain({Text2, Text1, Combo1, Text3, Text4, Text7, Text8, Text5, Text6, SSCheck1, SSCheck2, command1,
                     command2, command3});

    for (int box = 1; box <= 9; ++box) {
        QWidget* c = boxControl(box);
        ui::On(c).GotFocus = [this, box] { boxGotFocus(box); };
    }
    // These four text boxes need nothing worked out, so losing the focus just repaints them. The
    // amount boxes are repainted by their own leave methods, which run later, when another box
    // gets the focus or OK is pressed.
    for (QLineEdit* t : {Text3, Text4, Text7, Text8})
        ui::On(t).LostFocus = [this, t] {
            touch::PaintBox(t, st_.StationSettings.FocusColour, st_.StationSettings.TextColour, false);
        };
    ui::On(Combo1).LostFocus = [this] {
        SSPanel1->hide();
        touch::PaintText(Combo1, st_.StationSettings.TextColour);
    };
    // This fires for text set by the program as well as for typing, so code that fills the price
    // box must set the discounts afterwards.
    QObject::connect(Text2, &QLineEdit::textChanged, this, [this](const QString& t) { priceTextChanged(t); });
    QObject::connect(command1, &QPushButton::clicked, this, [this] { command1_Click(); });
    QObject::connect(command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    QObject::connect(SSCheck1, &QCheckBox::clicked, this, [this] { SSCheck_Click(); });
    QObject::connect(SSCheck2, &QCheckBox::clicked, this, [this] { SSCheck_Click(); });
    if (!pads_) keyboardForm();

    // Loading: the legend waits beside the tax list until the list has the focus.
    SSPanel1->hide();
    suite::CenterFullScreen(*this, parent ? ui::Top(*parent->window()) : 0);
}

// Gives 0 when the current line number is out of range. Callers can index the line arrays with it,
// but 0 stands for no line: previewprice stops on it and StoreLineEdits refuses it.
size_t productscrn::slot() const {
    const int line = st_.TransHeader.CurrentLine;
    return line >= 1 && line < kLineSlots ? static_cast<size_t>(line) : 0;
}

// Maps the box numbers kept in ActiveBox to controls. 1 to 8 are line edits and 9 is the tax list,
// a difference the Erase button depends on; 0, meaning no box yet, gives nullptr.
QWidget* productscrn::boxControl(int box) const {
    switch (box) {
        case 1: return Text1;
        case 2: return Text2;
        case 3: return Text3;
        case 4: return Text4;
        case 5: return Text5;
        case 6: return Text6;
        case 7: return Text7;
        case 8: return Text8;
        case 9: return Combo1;
        default: return nullptr;
    }
}

// The messages by number: 1 from leavedollar, 2 from command1_Click, 3 from leaveprice.
void productscrn::mbox(int n) {
    switch (n) {
        case 1:
            ui::MsgBox("Discount can not exceed sale price.  Increase price or decrease discount!",
                       ui::vbOKOnly + ui::vbCritical, "Discount Exceeds Price");
            break;
        case 2:
            ui::MsgBox("System Options are set to disallow negative quantities--quantity was not changed.",
                       ui::vbOKOnly + ui::vbInformation, "Negative Quantity");
            break;
        case 3:
            ui::MsgBox("Negative prices are not allowed.  To enter a negative amount into a transaction, "
                       "first enter the quantity as negative, then adjust to the desired price.",
                       ui::vbOKOnly + ui::vbInformation, "Negative Price");
            break;
        default: break;
    }
}

void productscrn::setcolors() {
    const int32_t text = st_.StationSettings.TextColour;
    for (QWidget* w : {static_cast<QWidget*>(Text1), static_cast<QWidget*>(Text2), static_cast<QWidget*>(Text3),
                       static_cast<QWidget*>(Text4), static_cast<QWidget*>(Text5), static_cast<QWidget*>(Text6),
                       static_cast<QWidget*>(Text7), static_cast<QWidget*>(Text8), static_cast<QWidget*>(Label1),
                       static_cast<QWidget*>(Combo1), static_cast<QWidget*>(SSCheck1),
                       static_cast<QWidget*>(SSCheck2)})
        touch::PaintText(w, text);
    touch::ColourKeys(Tnumber1, 16, 10, st_.TouchSettings.LetterKeyColour, st_.TouchSettings.FunctionKeyColour);
    touch::ColourKeys(Letters1, 28, 25, st_.TouchSettings.LetterKeyColour, st_.TouchSettings.FunctionKeyColour);
}

// Loads the line into the boxes and working values. The steps depend on their order: the price box
// is filled before the discounts are set, and visibility and rights are settled before the first
// box is chosen.
void productscrn::Form_Activate() {
    const size_t l = slot();
    auto& L = st_.SaleLine;
    const int16_t type = L.TypeCode[l];
    const int16_t flags = L.LineFlags[l];

    // 1. The food-stamp box.
    if (st_.Settings.cell(SysDefCell::UseFoodStamps) != 0) {
        SSCheck2->show();
        SSCheck2->setValue((flags & LineFlag::FoodStamp) ? 1 : 0);
    } else {
        SSCheck2->hide();
        // With food stamps switched off the box holds 0, so OK also takes the food-stamp mark off
        // the line.
        SSCheck2->setValue(0);
    }
    // 2. and 3. Captions and boxes by the kind of line.
    const bool paymentOrGift = type == LineType::Payment || type == LineType::GiftCertificate;
    if (type == LineType::Payment) {
        LabelPrice->setText("Payment:");
        setWindowTitle("Payment");
    } else if (type == LineType::GiftCertificate) {
        LabelPrice->setText("Face Value:");
        setWindowTitle("Gift Certificate");
    } else {
        LabelPrice->setText("Price:");
        setWindowTitle(Q(RegisterTitle(st_)));
    }
    for (QWidget* w : {static_cast<QWidget*>(SSCheck1), static_cast<QWidget*>(Text5), static_cast<QWidget*>(Text6),
                       static_cast<QWidget*>(LabelPercent), static_cast<QWidget*>(LabelDollar),
                       static_cast<QWidget*>(LabelPercentSign), static_cast<QWidget*>(Label10)})
        w->setVisible(!paymentOrGift);
    // Must come after the first step, which may just have shown this box. Its value is left alone,
    // so a mark on the line is stored back unchanged.
    if (paymentOrGift) SSCheck2->hide();
    // 4. Colours.
    setcolors();
    // 5. The price before the dollar discount.
    WorkPrice = PriceBeforeDiscount(L.Price[l], L.DollarDiscount[l]);
    // 6. The boxes from the line (filling the price box clears the working discounts; 7 sets them).
    Label1->setText(Q("ITEM:  " + L.ProductCode[l]));
    adjustpad::SetText(Text1, rt::Format(L.Quantity[l], st_.Station.QuantityFormat));
    // A code outside 0 to 8 selects nothing in the list instead of a wrong entry.
    Combo1->setCurrentIndex(L.TaxCode[l] >= 0 && L.TaxCode[l] <= 8 ? L.TaxCode[l] : -1);
    showWorkPrice();
    adjustpad::SetText(Text3, L.DescriptionOne[l]);
    adjustpad::SetText(Text4, L.DescriptionTwo[l]);
    adjustpad::SetText(Text8, L.SerialNumber[l]);
    adjustpad::SetText(Text5, LinePercentText(L.PercentDiscount[l]));
    adjustpad::SetText(Text6, rt::Format(L.DollarDiscount[l], kPriceMask));
    adjustpad::SetText(Text7, L.SalesUnit[l]);
    SSCheck1->setValue((flags & LineFlag::Layaway) ? 1 : 0);
    // 7. The working values.
    WorkPercentDiscount = L.PercentDiscount[l];
    WorkDollarDiscount = L.DollarDiscount[l];
    WorkQuantity = L.Quantity[l];
    WorkPriceLevel = L.PriceLevel[l];
    // 8. The serial number only for lines that carry one.
    const bool serial = (flags & LineFlag::SerialNumber) != 0;
    Text8->setVisible(serial);
    LabelSerial->setVisible(serial);
    // 9.
    showprice();
    // 10. Rights.
    Text2->setEnabled(CheckAuthorization(st_, AuthFunction::ChangePrices, 1) == 0 || type == LineType::Payment);
    Combo1->setEnabled(CheckAuthorization(st_, AuthFunction::ChangeDefaultTax, 1) == 0);
    const bool discounts = CheckAuthorization(st_, AuthFunction::ApplyDiscounts, 1) == 0;
    Text5->setEnabled(discounts);
    Text6->setEnabled(discounts);
    SSCheck1->setEnabled(CheckAuthorization(st_, AuthFunction::AcceptLayaways, 1) == 0);
    // 11. The first enabled box in tab order.
    ActiveBox = 0;
    PriceTextAtFocus.clear();
    for (QWidget* w : {static_cast<QWidget*>(Text2), static_cast<QWidget*>(Text1), static_cast<QWidget*>(Combo1),
                       static_cast<QWidget*>(Text3), static_cast<QWidget*>(Text4), static_cast<QWidget*>(Text7),
                       static_cast<QWidget*>(Text8), static_cast<QWidget*>(Text5), static_cast<QWidget*>(Text6)}) {
        // isHidden asks whether the control itself was hidden, whereas isVisible would also depend
        // on whether its window is showing.
        if (w->isEnabled() && !w->isHidden()) {
            w->setFocus();
            if (!pads_) keyboardActivate(w);
            break;
        }
    }
}

// Does the leave work of the previous amount box at the moment the next box gets the focus. Moving
// to a button or check box thus works nothing out; the box stays active and can be returned to.
void productscrn::boxGotFocus(int box) {
    const bool returning = ActiveBox == box;  // the focus came back from a check box or a button
    // Must run before ActiveBox changes, and it may rewrite the price and discount boxes,
    // including the one being entered. The zero tests below then see the new text.
    if ((ActiveBox == 1 || ActiveBox == 2 || ActiveBox == 5 || ActiveBox == 6) && !returning) runLeaving(ActiveBox);
    ActiveBox = static_cast<int16_t>(box);
    touch::PaintBox(boxControl(box), st_.StationSettings.FocusColour, st_.StationSettings.TextColour, true);
    if (returning) return;
    switch (box) {
        case 1:
            if (Text1->text() == "0.00 ") Text1->clear();
            break;
        case 2:
            if (Text2->text() == ".00") Text2->clear();
            // leaveprice compares against this text to tell whether the price was changed by hand.
            PriceTextAtFocus = adjustpad::Text(Text2);
            break;
        case 5:
            if (Text5->text() == "0.0000") Text5->clear();
            break;
        case 6:
            if (Text6->text() == ".00") Text6->clear();
            break;
        case 9:
            SSPanel1->show();
            SSPanel1->raise();
            break;
        default: break;
    }
}

void productscrn::runLeaving(int box) {
    switch (box) {
        case 1: leaveqty(); break;
        case 2: leaveprice(); break;
        case 5: leavepercent(); break;
        case 6: leavedollar(); break;
        default: break;
    }
}

// A new price voids the discount, since both its dollars and its percentage belonged to the old
// one. The kept text makes a repeated signal for the same text do nothing, so a discount just set
// isn't wiped.
void productscrn::priceTextChanged(const QString& text) {
    if (text == lastPriceText_) return;
    lastPriceText_ = text;
    WorkDollarDiscount = Money();
    WorkPercentDiscount = 0;
    adjustpad::SetText(Text6, ".00");
    adjustpad::SetText(Text5, "0.0000");
}

void productscrn::showWorkPrice() { adjustpad::SetText(Text2, rt::Format(WorkPrice, kPriceMask)); }

// A new quantity can bring another price, so the price is decided again; previewprice leaves it
// alone when a discount or a typed price is in force.
void productscrn::leaveqty() {
    const AdjustedQuantity q = AdjustQuantity(adjustpad::Text(Text1), st_.Station.QuantityFormat);
    adjustpad::SetText(Text1, q.text);
    WorkQuantity = q.quantity;
    previewprice();
    touch::PaintBox(Text1, st_.StationSettings.FocusColour, st_.StationSettings.TextColour, false);
}

void productscrn::leaveprice() {
    // WorkPrice still holds the last accepted price here, which is what a negative entry falls
    // back to.
    const AdjustedPrice p = AdjustPrice(adjustpad::Text(Text2), WorkPrice);
    WorkPrice = p.price;
    adjustpad::SetText(Text2, p.text);
    if (p.negative) mbox(3);
    // Compares the formatted texts: 10.00 at focus and 9.5 typed, shown as 9.50, marks the price
    // as overridden. From then on previewprice no longer replaces it.
    if (adjustpad::Text(Text2) != PriceTextAtFocus) WorkPriceLevel = PriceLevel::OverRide;
    touch::PaintBox(Text2, st_.StationSettings.FocusColour, st_.StationSettings.TextColour, false);
    showprice();
}

void productscrn::leavepercent() {
    takeDiscount(DiscountFromPercent(adjustpad::Text(Text5), WorkPrice), Text5);
}

void productscrn::leavedollar() {
    const LineDiscount d = DiscountFromDollar(adjustpad::Text(Text6), WorkPrice);
    if (d.exceedsPrice) mbox(1);
    takeDiscount(d, Text6);
}

// Common end of both discount boxes: whichever was left, both are rewritten from the same result.
// When the discount has become zero, previewprice may select a price again and even bring a
// customer's discount back.
void productscrn::takeDiscount(const LineDiscount& d, QLineEdit* left) {
    WorkDollarDiscount = d.dollar;
    WorkPercentDiscount = d.percent;
    adjustpad::SetText(Text6, d.dollarText);
    adjustpad::SetText(Text5, d.percentText);
    previewprice();
    showprice();
    touch::PaintBox(left, st_.StationSettings.FocusColour, st_.StationSettings.TextColour, false);
}

void productscrn::previewprice() {
    // A discount or a price typed by hand fixes the price; deciding again would overwrite what the
    // cashier entered.
    if (!WorkDollarDiscount.isZero() || WorkPriceLevel == PriceLevel::OverRide) return;
    const size_t l = slot();
    if (l == 0) return;
    auto& L = st_.SaleLine;
    // The price decision runs on the line itself: it gets the working values for the time of the call and
    // everything it may touch is put back, so the line changes only on OK. Its own dollar discount is taken
    // off for the call: the price decision keeps the price of a line that carries one.
    const Money quantity = L.Quantity[l], price = L.Price[l], dollar = L.DollarDiscount[l];
    const int16_t level = L.PriceLevel[l];
    const double percent = L.PercentDiscount[l];
    // The current product is copied whole because the price decision may change it along with the
    // line.
    const CurrentProductRecord product = st_.CurrentProduct;
    auto restore = [&] {
        L.Quantity[l] = quantity;
        L.Price[l] = price;
        L.PriceLevel[l] = level;
        L.DollarDiscount[l] = dollar;
        L.PercentDiscount[l] = percent;
        st_.CurrentProduct = product;
    };
    L.Quantity[l] = WorkQuantity;
    L.PriceLevel[l] = WorkPriceLevel;
    L.DollarDiscount[l] = WorkDollarDiscount;
    L.PercentDiscount[l] = WorkPercentDiscount;
    try {
        Determineprice(st_);
    } catch (const rt::RuntimeError&) {
        // No product behind the line (a payment, a product removed meanwhile): the price stays as it is.
        restore();
        return;
    }
    // The results have to be read before restore(), which puts the line's old values back over
    // them.
    const Money newDollar = L.DollarDiscount[l];
    const double newPercent = L.PercentDiscount[l];
    WorkPrice = PriceBeforeDiscount(L.Price[l], newDollar);
    WorkPriceLevel = L.PriceLevel[l];
    restore();
    // Filling the price box can clear the working discounts through priceTextChanged, so a
    // discount that came with the price is set after this call.
    showWorkPrice();
    if (newDollar > Money()) {
        // A customer's percent-off price comes with its discount.
        WorkDollarDiscount = newDollar;
        WorkPercentDiscount = newPercent;
        adjustpad::SetText(Text6, rt::Format(newDollar, kPriceMask));
        adjustpad::SetText(Text5, LinePercentText(newPercent));
    }
    showprice();
}

// Refreshes the captions from the working values alone. At 10.00 with 2.50 off it shows 7.50 and
// 25.0%; without a discount both captions are hidden.
void productscrn::showprice() {
    if (WorkDollarDiscount > Money()) {
        Label13->setText(Q("Discounted Price:  " + rt::Format(WorkPrice - WorkDollarDiscount, "Currency")));
        Label14->setText(Q("Rounded Percent Discount: " + rt::Format(WorkPercentDiscount, "##0.0%")));
        Label13->show();
        Label14->show();
    } else {
        Label13->hide();
        Label14->hide();
    }
    const auto& names = st_.Settings.PriceLevelNames;
    // A price level with no entry in the name table leaves the name blank instead of reading past
    // its end.
    const std::string name =
        WorkPriceLevel >= 0 && static_cast<size_t>(WorkPriceLevel) < names.size() ? names[WorkPriceLevel] : "";
    Label10->setText(Q("Price selected using " + rt::Trim(name) + " option."));
}

// Puts the focus back in the active box and lets pending events run, so that a key sent right
// afterwards finds the focus already there. Without an active box it does nothing.
void productscrn::focusbox() {
    if (QWidget* c = boxControl(ActiveBox)) {
        c->setFocus();
        ui::DoEvents();
    }
}

void productscrn::command1_Click() {
    // Pressing OK doesn't move the focus to another box, so the last amount typed hasn't been
    // worked out yet. A message shown by this step doesn't stop the OK: the corrected value is
    // stored and the window closes.
    if (ActiveBox == 1 || ActiveBox == 2 || ActiveBox == 5 || ActiveBox == 6) runLeaving(ActiveBox);
    if (WorkQuantity.isNegative() && st_.Settings.cell(SysDefCell::NoNegativeQty) != 0) {
        mbox(2);
        // The line keeps its quantity: its price is decided again for that quantity, not for the refused one.
        WorkQuantity = st_.SaleLine.Quantity[slot()];
        previewprice();
    }
    // Amounts come from the checked working values, not from their boxes; the texts, tax code and
    // marks are read straight from the controls.
    LineEdits e;
    e.quantity = WorkQuantity;
    e.price = WorkPrice;
    e.dollarDiscount = WorkDollarDiscount;
    e.percentDiscount = WorkPercentDiscount;
    e.priceLevel = WorkPriceLevel;
    e.taxCode = static_cast<int16_t>(Combo1->currentIndex());
    e.descriptionOne = adjustpad::Text(Text3);
    e.descriptionTwo = adjustpad::Text(Text4);
    e.serialNumber = adjustpad::Text(Text8);
    e.salesUnit = adjustpad::Text(Text7);
    e.layaway = SSCheck1->value() != 0;
    e.foodStamp = SSCheck2->value() != 0;
    StoreLineEdits(st_, st_.TransHeader.CurrentLine, e);
    // Set on OK alone, so a caller can tell it from Cancel.
    st_.DialogExchange.Confirmed = -1;
    accept();
}

void productscrn::Command2_Click() { reject(); }

void productscrn::command3_Click() {
    // The range keeps the tax list, box 9, out of the cast to a line edit. Erasing the price box
    // also clears the discounts, through priceTextChanged.
    if (ActiveBox >= 1 && ActiveBox <= 8) static_cast<QLineEdit*>(boxControl(ActiveBox))->clear();
    focusbox();
}

void productscrn::Tnumber1_Click(int index) {
    // The key press took the focus to the button, so it has to return to the box before the pad's
    // key is sent. With no active box, just keys 12 and 13 go on.
    focusbox();
    if (ActiveBox == 0 && index != 12 && index != 13) return;
    touch::NumberPadAction(index, true);
}

// Letters and SPACE go to the descriptions, sales unit and serial number; the amount boxes and the
// tax list ignore them. The "<<" key works in whichever box is active.
void productscrn::Letters1_Click(int index) {
    if (index == 27) {  // "<<"
        focusbox();
        if (ActiveBox != 0) ui::SendKey(nullptr, ui::vbKeyBack);
        return;
    }
    focusbox();
    const bool textBox = ActiveBox == 3 || ActiveBox == 4 || ActiveBox == 7 || ActiveBox == 8;
    if (textBox) touch::TypeLetter(nullptr, index);
}

// The active box is the same as before, so boxGotFocus treats this as a return and runs no leave
// work.
void productscrn::SSCheck_Click() { focusbox(); }

// Returns whether the mark was changed, so that the keys move the focus back just when something
// happened.
bool productscrn::toggleShown(ui::Check3D* box) {
    // The marks only for the lines that show their boxes (payment and certificate lines carry neither).
    if (box->isHidden()) return false;
    box->setValue(box->value() != 0 ? 0 : 1);
    return true;
}

// Without the touch keys everything but the arrow keys goes to keyboardKeyDown. Setting KeyCode to
// 0 marks a key as used up; F6 and F9 are used up even when the right is missing or the check box
// is hidden.
void productscrn::Form_KeyDown(int& KeyCode, int /*Shift*/) {
    if (touch::ArrowKeys(KeyCode)) return;
    if (!pads_) {
        keyboardKeyDown(KeyCode);
        return;
    }
    switch (KeyCode) {
        case ui::vbKeyF5:
            if (pads_ && pads_->EraseKey(KeyCode)) KeyCode = 0;
            break;
        case ui::vbKeyF6:
            KeyCode = 0;
            if (CheckAuthorization(st_, AuthFunction::AcceptLayaways, 0) == 0 && toggleShown(SSCheck1)) focusbox();
            break;
        case ui::vbKeyF9:
            KeyCode = 0;
            if (toggleShown(SSCheck2)) focusbox();
            break;
        default: break;
    }
}

void productscrn::Form_KeyPress(int& KeyAscii) {
    touch::EnterEscape(KeyAscii, {command1, [this] { command1_Click(); }}, {command2, [this] { Command2_Click(); }});
}

// Opens nothing and returns false unless the current line is one of the sale's lines, 1 to
// LineCount.
bool ShowProductscrn(RegisterState& st, QWidget* parent) {
    const int line = st.TransHeader.CurrentLine;
    if (line < 1 || line > st.TransHeader.LineCount) return false;
    return touch::ShowModal<productscrn>(st, parent);
}

// Opens the window for the highlighted line with the sales screen's keys greyed meanwhile. The
// pole display gets the line's amount afterwards whether the cashier chose OK or Cancel.
void AdjustHighlightedLine(RegisterState& st, SalesScreen& screen, QWidget* parent) {
    if (st.TransHeader.LineCount < 1) {
        RegisterMessage(st, screen, RegisterMessageCode::NoProduct);
        return;
    }
    screen.greykeys(1);
    ShowProductscrn(st, parent);
    screen.greykeys(0);
    // Read again after the window has closed and checked before it is used as an index.
    const int line = st.TransHeader.CurrentLine;
    if (line < 1 || line >= kLineSlots) return;
    screen.ShowOnPole(1, LineAmount(st.SaleLine, line));
}
