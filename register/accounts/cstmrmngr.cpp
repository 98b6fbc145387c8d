/*
 * Shows one customer's record for editing and ends by identifying that customer for the sale or
 * releasing it. The controls hold only text and positions; they are copied into a CustomerBoxes,
 * handed to Record, which does the checking and storing, and copied back where Record changed
 * them. FieldState holds the number of the field last entered, and the check of the code or credit
 * box runs when another field is entered, not when the box loses the focus. The build picks one of
 * two layouts, and after construction pads_ being null stands for the keyboard form. closed_ stops
 * handlers that run once the window has ended.
 */
#include "platform/ui/qtext.h"
#include "register/accounts/cstmrmngr.h"

#include <QApplication>
#include <QEvent>

#include "common/contextids.h"
#include "common/posboth.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/cursor.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"
#include "platform/ui/touchdialog.h"
#include "platform/ui/touchpads.h"
#include "register/accounts/layaway.h"
#include "register/accounts/notes.h"
#include "register/core/enums.h"
#include "register/core/rights.h"
#include "register/sales/salesflows.h"

namespace {

using ui::Q;
std::string S(const QString& s) { return s.toStdString(); }

// The position in the list is the tax code itself for 0 to 8. Position 9 stands for no code and is
// what setTaxListEnabled selects when the list is off, so the order must not change.
const char* const kTaxItems[10] = {"0-Nontaxable",    "1-Tax 1",          "2-Tax 2",
                                   "3-Tax 3",         "4-Tax 1 & Tax 2",  "5-Tax 1 & Tax 3",
                                   "6-Tax 2 & Tax 3", "7-Tax 1, Tax 2, & Tax 3", "8-Tax Exempt",
                                   "Not Applicable"};
const char* const kPriceItems[6] = {"S-Standard Price ", "A-Customer Price", "B-Customer Price",
                                    "C-Customer Price",  "D-Customer Price", "E-Customer Price"};

}  // namespace

// Creates and places the controls and connects them, without reading the record; Form_Load does
// that later. Positions are in twips. A running `top` moves down row by row, so inserting a row
// shifts those below it in that column.
cstmrMngr::cstmrMngr(RegisterState& st, QWidget* parent) : ui::Dialog(parent), Record(st), st_(st) {
    setObjectName("cstmrMngr");
    setWindowTitle("Customer ");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint);
    KeyPreview = true;
    // The keyboard form is smaller: no keys, the history panel at the lower right.
    const bool keyboard = st.Build == RegisterBuild::Keyboard;
    const int formWidth = keyboard ? kKeyboardWidth : 10335;
    ui::Resize(*this, formWidth, keyboard ? kKeyboardHeight : 8175);

    // The buttons along the top. The keyboard form's take the focus when clicked, so that the box being
    // left runs its check first.
    Panel3D1 = new ui::Panel3D(this);
    ui::Move(*Panel3D1, 0, 0, formWidth, 600);
    auto barButton = [this, keyboard](const char* caption, int i) {
        auto* b = new ui::ColorButton(caption, Panel3D1);
        b->setAutoDefault(false);
        b->setFocusPolicy(keyboard ? Qt::ClickFocus : Qt::NoFocus);
        // Buttons 1260 wide at steps of 1320 leave a gap of 60: button 3 starts at 60 + 3 * 1320 =
        // 4020.
        ui::Move(*b, 60 + i * 1320, 60, 1260, 480);
        return b;
    };
    vaBtn1 = barButton("Help", 0);
    vaBtn3 = barButton("Notes", 1);
    vaBtn4 = barButton("Rented", 2);
    vaBtn6 = barButton("Account", 3);
    vaBtn9 = barButton("Layaway", 4);
    if (!keyboard) vaBtn10 = barButton("History", 5);

    auto caption = [this](const QString& text, int left, int top, int width) {
        auto* l = new QLabel(text, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        ui::Move(*l, left, top, width, 345);
        return l;
    };
    auto textBox = [this](const char* name, int left, int top, int width) {
        auto* t = new QLineEdit(this);
        t->setObjectName(name);
        ui::Move(*t, left, top, width, 345);
        return t;
    };
    // The code, name and address boxes down the left half (the keyboard form's rows are closer).
    const int kRow = keyboard ? 360 : 390;
    int top = 720;
    caption(" Customer Code:", 0, top, 1500);
    Text1 = textBox("Text1", 1560, top, 2880);
    top += kRow;
    caption(" Last Name:", 0, top, 1500);
    Text2 = textBox("Text2", 1560, top, 2880);
    top += kRow;
    caption("First:", 0, top, 1500);
    Text25 = textBox("Text25", 1560, top, 2000);
    top += kRow;
    caption("Company:", 0, top, 1500);
    Text3 = textBox("Text3", 1560, top, 2880);
    top += kRow;
    caption("Address:", 0, top, 1500);
    Text4 = textBox("Text4", 1560, top, 2880);
    top += kRow;
    caption("City:", 0, top, 1500);
    Text5 = textBox("Text5", 1560, top, 2400);
    top += kRow;
    caption("State:", 0, top, 1500);
    Text6 = textBox("Text6", 1560, top, 900);
    top += kRow;
    caption("Postal Code:", 0, top, 1500);
    Text7 = textBox("Text7", 1560, top, 1800);
    top += kRow;
    caption("Phone:", 0, top, 1500);
    Text8 = textBox("Text8", 1560, top, 2400);
    top += kRow;
    caption("Message:", 0, top, 1500);
    Text9 = textBox("Text9", 1560, top, 2880);

    // The open texts, the check box, the lists and the credit limit to their right. The keyboard form
    // keeps the tax number and sort code under the message, and its right column above the history panel.
    constexpr int kRightLabel = 4560, kRightBox = 5940, kRightWidth = 2700;
    if (keyboard) {
        // The ten rows above end at 720 + 9 * 360 = 3960, so the tax number comes at 4320 and the
        // sort code at 4680, ending above the command buttons at 5160.
        top += kRow;
        caption("Tax Nmbr:", 0, top, 1500);
        Text10 = textBox("Text10", 1560, top, kRightWidth);
        top += kRow;
        caption("Sort Code:", 0, top, 1500);
        Text15 = textBox("Text15", 1560, top, 900);
        top = 700;
    } else {
        top = 720;
        caption("Tax Nmbr:", kRightLabel, top, 1320);
        Text10 = textBox("Text10", kRightBox, top, kRightWidth);
        top += kRow;
        caption("Sort Code:", kRightLabel, top, 1320);
        Text15 = textBox("Text15", kRightBox, top, 900);
        top += kRow;
    }
    // From 700 in steps of 350 the credit limit row comes at 2450, which is as far down as the
    // column can go before the history panel at 2790.
    const int rightRow = keyboard ? 350 : kRow;
    Label16 = caption("", kRightLabel, top, 1320);
    Text11 = textBox("Text11", kRightBox, top, kRightWidth);
    top += rightRow;
    Label17 = caption("", kRightLabel, top, 1320);
    Text12 = textBox("Text12", kRightBox, top, kRightWidth);
    top += rightRow;
    SSCheck1 = new ui::Check3D("&Auto Select Tax Code", this);
    SSCheck1->setObjectName("SSCheck1");
    ui::Move(*SSCheck1, kRightBox, top, kRightWidth, 345);
    top += rightRow;
    Label10 = caption("Tax Code:", kRightLabel, top, 1320);
    Combo2 = new QComboBox(this);
    Combo2->setObjectName("Combo2");
    for (const char* item : kTaxItems) Combo2->addItem(item);
    ui::Move(*Combo2, kRightBox, top, kRightWidth, 345);
    top += rightRow;
    Label11 = caption("Price Code:", kRightLabel, top, 1320);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    for (const char* item : kPriceItems) Combo1->addItem(item);
    ui::Move(*Combo1, kRightBox, top, kRightWidth, 345);
    top += rightRow;
    Label12 = caption("Credit Limit:", kRightLabel, top, 1320);
    Text18 = textBox("Text18", kRightBox, top, 1800);
    Text18->setAlignment(Qt::AlignRight);
    // In the touch form the credit limit stands at 720 + 7 * 390 = 3450, so the command buttons
    // come at 3960 and end at 4560, above the letter keys at 4800.
    top += kRow + 120;

    auto command = [this](const char* text, int left, int width, int at) {
        auto* b = new ui::ColorButton(text, this);
        b->setAutoDefault(false);
        ui::Move(*b, left, at, width, 600);
        // Called after the button is placed, because the wrapping label takes its size from the
        // button.
        touch::WrapCaption(b);
        return b;
    };
    if (keyboard) {
        command2 = command("Cancel  -  Release Customer", 120, 2100, 5160);
        command1 = command("OK - Identify Customer", 2340, 2100, 5160);
    } else {
        command2 = command("Cancel  -  Release Customer", kRightLabel, 2010, top);
        command1 = command("OK - Identify Customer", kRightLabel + 2070, 2010, top);
    }

    // The letter keypad across the lower left, the number keypad as a column along the right edge.
    if (st.Build == RegisterBuild::Touch) {
        pads_ = new touch::TouchPads(this);
        constexpr int kKey = 660;
        constexpr int kLetterTop = 4800;
        for (int i = 0; i < 28; ++i)
            Letters1[static_cast<size_t>(i)] = pads_->boldKey(touch::LetterCaption(i), 0, [this, i] { Letters1_Click(i); });
        touch::PlaceLetterKeys({Letters1[0],  Letters1[1],  Letters1[2],  Letters1[3],  Letters1[4],  Letters1[5],
                                Letters1[6],  Letters1[7],  Letters1[8],  Letters1[9],  Letters1[10], Letters1[11],
                                Letters1[12], Letters1[13], Letters1[14], Letters1[15], Letters1[16], Letters1[17],
                                Letters1[18], Letters1[19], Letters1[20], Letters1[21], Letters1[22], Letters1[23],
                                Letters1[24], Letters1[25], Letters1[26], Letters1[27]},
                               {60, kLetterTop, kKey, 220, 630, 630, 3000, 1260, 60});
        // The row of SPACE and "<<", three pitches below the first: 4800 + 1980 = 6780.
        const int lastRow = kLetterTop + 3 * kKey;
        Letters1[28] = pads_->boldKey("Erase", 0, [this] { Letters1_Click(28); });
        // The sum is 5100. SPACE starts at 720, so "<<" runs from 3780 to 5040 and Erase follows
        // after a gap of 60.
        ui::Move(*Letters1[28], 660 + 3000 + 60 + 1260 + 120, lastRow, 1260, 630);
        Letters1[29] = pads_->boldKey("Caps On", 0, [this] { Letters1_Click(29); });
        touch::ShowCaseKey(Letters1[29], 0);
        ui::Move(*Letters1[29], 660 + 3000 + 60 + 1260 + 120 + 1320, lastRow, 1260, 630);

        const char* keys[16] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "%", "^", "v", "<", ">"};
        struct Place {
            int col, row;
        };
        // Two columns: 1 2 / 3 4 / 5 6 / 7 8 / 9 0 / . % / previous next / left right.
        const Place places[16] = {{1, 4}, {0, 0}, {1, 0}, {0, 1}, {1, 1}, {0, 2}, {1, 2}, {0, 3},
                                  {1, 3}, {0, 4}, {0, 5}, {1, 5}, {0, 6}, {1, 6}, {0, 7}, {1, 7}};
        for (int i = 0; i < 16; ++i) {
            ui::ColorButton* b = pads_->boldKey(keys[i], 0, [this, i] { Tnumber1_Click(i); });
            // Key 0 has place {1, 4}, so it stands at 8880 + 660 = 9540 across and 720 + 4 * 660 =
            // 3360 down.
            ui::Move(*b, 8880 + places[i].col * kKey, 720 + places[i].row * kKey, 630, 630);
            Tnumber1[static_cast<size_t>(i)] = b;
        }
        Tnumber1[12]->setToolTip("Previous field");
        Tnumber1[13]->setToolTip("Next field");
        Tnumber1[14]->setToolTip("Cursor left");
        Tnumber1[15]->setToolTip("Cursor right");
    }

    // The history panel and the two help panels, over the boxes.
    SSFrame1 = new ui::Frame3D("Customer History", this);
    SSFrame1->setObjectName("SSFrame1");
    // The frame lies over entry boxes in the touch form, and a filled background keeps them from
    // showing through.
    SSFrame1->setAutoFillBackground(true);
    if (keyboard) ui::Move(*SSFrame1, 5040, 2790, 3615, 2790);
    else ui::Move(*SSFrame1, 1500, 1500, 5400, 2800);
    for (int i = 0; i < 6; ++i) {
        auto* l = new QLabel(SSFrame1);
        l->setAlignment(Qt::AlignCenter);
        // The width comes from the frame, so the frame has to be placed before its labels. The
        // last label starts at 400 + 5 * 380 = 2300 and ends at 2645, inside either frame height.
        ui::Move(*l, 60, 400 + 380 * i, ui::Width(*SSFrame1) - 120, 345);
        Label9[static_cast<size_t>(i)] = l;
    }
    Label9[0]->setText("No History");
    SSFrame1->hide();
    auto panel = [this](const std::string& text) {
        auto* p = new ui::Panel3D(this);
        p->setCaption(text);
        p->setAlignment(ui::kAlignLeft);
        p->hide();
        return p;
    };
    SSPanel1 = panel(std::string("Price Codes...\n") + "S - Standard Price\n" + "A - Customer Price A\n" +
                     "B - Customer Price B \n" + "C - Customer Price C\n" + "D - Customer Price D\n" +
                     "E - Customer Price E");
    SSPanel2 = panel(std::string("Tax Codes...\n") + "0 - Nontaxable Item\n" + "1 - Apply Tax 1 Only\n" +
                     "2 - Apply Tax 2 Only \n" + "3 - Apply Tax 3 Only\n" + "4 - Apply Tax 1 and 2\n" +
                     "5 - Apply Tax 1 and 3\n" + "6 - Apply Tax 2 and 3\n" + "7 - Apply Tax 1, 2, 3\n" +
                     "8 - Tax Exempt 1, 2, 3");
    ui::Move(*SSPanel1, 3000, 1000, 3300, 2400);
    ui::Move(*SSPanel2, 3000, 1000, 3300, 3300);

    // Down the left column, then the right, with the command buttons last.
    touch::TabChain({Text1, Text2, Text25, Text3, Text4, Text5, Text6, Text7, Text8, Text9, Text10, Text15, Text11,
                     Text12, SSCheck1, Combo2, Combo1, Text18, command2, command1});

    // The numbers are those in the boxes' names, and box() must return a control for each one, as
    // the handlers use it without a null test. 13 and 14 are left out because they stand for the
    // two lists.
    for (int field : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 18, 25}) {
        ui::On(box(field)).GotFocus = [this, field] { boxGotFocus(field); };
        ui::On(box(field)).LostFocus = [this, field] { boxLostFocus(field); };
    }
    ui::On(Combo2).GotFocus = [this] { listGotFocus(13); };
    ui::On(Combo2).LostFocus = [this] {
        SSPanel2->hide();
        // Auto tax needs a real code from 0 to 8. Leaving the list at position 9, or with nothing
        // chosen, turns the check box off and greys the list.
        if ((Combo2->currentIndex() < 0 || Combo2->currentIndex() > 8) && SSCheck1->value() == 1) {
            SSCheck1->setValue(0);
            setTaxListEnabled(false);
        }
    };
    ui::On(Combo1).GotFocus = [this] { listGotFocus(14); };
    ui::On(Combo1).LostFocus = [this] { SSPanel1->hide(); };
    // The check box only changes colour here and does not touch FieldState. Going from the code
    // box to the check box therefore leaves the code check waiting until a numbered field is
    // entered.
    ui::On(SSCheck1).GotFocus = [this] { touch::PaintText(SSCheck1, st_.StationSettings.TextColour); };
    ui::On(SSCheck1).LostFocus = [this] { touch::PaintText(SSCheck1, 0); };
    QObject::connect(SSCheck1, &QAbstractButton::clicked, this, [this] { SSCheck1_Click(); });
    QObject::connect(command1, &QPushButton::clicked, this, [this] { command1_Click(); });
    QObject::connect(command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    QObject::connect(vaBtn1, &QPushButton::clicked, this, [this] { vaBtn1_Click(); });
    QObject::connect(vaBtn3, &QPushButton::clicked, this, [this] { vaBtn3_Click(); });
    QObject::connect(vaBtn4, &QPushButton::clicked, this, [this] { vaBtn4_Click(); });
    QObject::connect(vaBtn6, &QPushButton::clicked, this, [this] { vaBtn6_Click(); });
    QObject::connect(vaBtn9, &QPushButton::clicked, this, [this] { vaBtn9_Click(); });
    if (keyboard) {
        keyboardHandlers();
        // Must come before the lines below: the keyboard form has no History button to connect,
        // and its history panel does not close on a click.
        return;
    }
    QObject::connect(vaBtn10, &QPushButton::clicked, this, [this] { vaBtn10_Click(); });
    Panel3D1->installEventFilter(this);
    SSFrame1->installEventFilter(this);
}

bool cstmrMngr::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        if (watched == Panel3D1) {
            // A click on the bar between the buttons gives the focus back to the field being
            // edited.
            refocus();
        } else if (watched == SSFrame1) {
            Text1->setFocus();
            hideHistory();
        }
    }
    // The press is passed on as usual; the filter acts on it but does not swallow it.
    return ui::Dialog::eventFilter(watched, event);
}

// Maps a field number to its box. The lists (13 and 14) and any other number give nullptr, and
// refocus and focusTarget rely on that to tell boxes from lists.
QLineEdit* cstmrMngr::box(int field) const {
    switch (field) {
        case 1: return Text1;
        case 2: return Text2;
        case 3: return Text3;
        case 4: return Text4;
        case 5: return Text5;
        case 6: return Text6;
        case 7: return Text7;
        case 8: return Text8;
        case 9: return Text9;
        case 10: return Text10;
        case 11: return Text11;
        case 12: return Text12;
        case 15: return Text15;
        case 18: return Text18;
        case 25: return Text25;
        default: return nullptr;
    }
}

// Takes a snapshot of the controls. Record's methods may change the copy, but nothing reaches the
// screen until the caller writes it back.
CustomerBoxes cstmrMngr::boxes() const {
    CustomerBoxes b;
    b.Code = S(Text1->text());
    b.LastName = S(Text2->text());
    b.FirstName = S(Text25->text());
    b.Company = S(Text3->text());
    b.Address = S(Text4->text());
    b.City = S(Text5->text());
    b.State = S(Text6->text());
    b.PostalCode = S(Text7->text());
    b.Phone = S(Text8->text());
    b.Message = S(Text9->text());
    b.TaxNumber = S(Text10->text());
    b.OpenText1 = S(Text11->text());
    b.OpenText2 = S(Text12->text());
    b.SortCode = S(Text15->text());
    b.AutoTax = SSCheck1->value() == 1;
    b.TaxPosition = Combo2->currentIndex();
    // A list without a selection reports -1, which is raised to 0, the standard price. The tax
    // position above is passed on unchanged, -1 included.
    b.PricePosition = std::max(0, Combo1->currentIndex());
    b.CreditText = S(Text18->text());
    return b;
}

void cstmrMngr::showBoxes(const CustomerBoxes& b) {
    Text1->setText(Q(b.Code));
    Text2->setText(Q(b.LastName));
    Text25->setText(Q(b.FirstName));
    Text3->setText(Q(b.Company));
    Text4->setText(Q(b.Address));
    Text5->setText(Q(b.City));
    Text6->setText(Q(b.State));
    Text7->setText(Q(b.PostalCode));
    Text8->setText(Q(b.Phone));
    Text9->setText(Q(b.Message));
    Text10->setText(Q(b.TaxNumber));
    Text11->setText(Q(b.OpenText1));
    Text12->setText(Q(b.OpenText2));
    Text15->setText(Q(b.SortCode));
    SSCheck1->setValue(b.AutoTax ? 1 : 0);
    // Without auto tax the stored position is not shown; the caller's setTaxListEnabled(false)
    // puts the list on "Not Applicable".
    if (b.AutoTax) Combo2->setCurrentIndex(b.TaxPosition);
    Combo1->setCurrentIndex(b.PricePosition);
    Text18->setText(Q(b.CreditText));
}

// Fills the window in a fixed order: record or new-customer defaults first, then the store's
// settings, then the cashier's rights, so that a right that is refused has the last word.
// ShowCstmrMngr calls it before the window is shown, and loaded_ keeps Form_Activate from running
// it again.
void cstmrMngr::Form_Load() {
    const RegisterState& s = st_;
    // Placed over the sales window, or at its top on a small screen.
    const int mainTop = parentWidget() ? ui::Top(*parentWidget()->window()) : 0;
    if (s.Station.ScreenHeight > 480) suite::CenterFullScreen(*this, mainTop);
    else suite::CenterAtCRTop(*this, mainTop);
    // Whether the lines carry the customer's tax code as the window opens.
    Record.EntryAutoTax = s.CurrentCustomer.AutoTaxCode;
    // All boxes and lists in the text colour.
    setcolors();
    // The record, when the customer database opens.
    st_.DialogExchange.PostFailed = 0;
    if (Record.opencustomer()) {
        CustomerBoxes b = boxes();
        CustomerHistory history;
        for (size_t i = 0; i < history.size(); ++i) history[i] = S(Label9[i]->text());
        // The record is read into the local copies, and they reach the screen only when the read
        // succeeds and the customer is not a new one.
        if (Record.getcustrecs(b, history) && Record.NewCustomer == 0) {
            showBoxes(b);
            for (size_t i = 0; i < history.size(); ++i) Label9[i]->setText(Q(history[i]));
        }
    }
    // A new customer: the code, the standard price and the store's usual credit, city, state and postal code.
    if (Record.NewCustomer == -1) {
        Text1->setText(Q(s.CurrentCustomer.CustomerCode));
        Combo1->setCurrentIndex(0);
        // The amount is kept as a number beside the formatted text that the box shows.
        Record.CreditHeld = s.MiscText.NewCustomerCredit;
        Text18->setText(Q(rt::Format(s.MiscText.NewCustomerCredit, s.Station.MoneyFormat)));
        Text5->setText(Q(s.MiscText.CommonCity));
        Text6->setText(Q(s.MiscText.CommonState));
        Text7->setText(Q(s.MiscText.CommonZip));
    }
    // The history lines are placed with the panel.
    // Life sales greyed when the store keeps none.
    if (s.Settings.cell(SysDefCell::NoLifeSales) != 0) Label9[4]->setEnabled(false);
    // No credit limit without the credit limit setting.
    if (s.Settings.cell(SysDefCell::UseCreditLimit) == 0) {
        Label12->hide();
        Text18->hide();
    }
    // The tax-code list only with auto tax.
    setTaxListEnabled(SSCheck1->value() == 1);
    // The open texts' captions.
    Label16->setText(Q(s.MiscText.OpenText1Caption));
    Label17->setText(Q(s.MiscText.OpenText2Caption));
    // The rights, asked quietly: each hides or disables its controls.
    if (CheckAuthorization(st_, AuthFunction::ShowCreditLimits, 1) != 0) {
        Text18->hide();
        Label12->hide();
    }
    Text18->setEnabled(CheckAuthorization(st_, AuthFunction::ChangeCreditLimits, 1) == 0);
    Combo1->setEnabled(CheckAuthorization(st_, AuthFunction::ChangePriceCode, 1) == 0);
    // Has to follow setTaxListEnabled above, which would otherwise enable the list again. With the
    // check box disabled, a click cannot bring it back either.
    if (CheckAuthorization(st_, AuthFunction::SetAutoCustomerTax, 1) != 0) {
        SSCheck1->setEnabled(false);
        Combo2->setEnabled(false);
    }
    // The key colours; the case key keeps its own.
    const auto& t = s.TouchSettings;
    // Keys 0 to 10, the digits and the point, take the letter colour; "%", the arrows and the
    // caret keys take the function colour.
    touch::ColourKeys(Tnumber1, 16, 10, t.LetterKeyColour, t.FunctionKeyColour);
    // A count of 29 covers indexes 0 to 28, which leaves out the case key at 29.
    touch::ColourKeys(Letters1, 29, 25, t.LetterKeyColour, t.FunctionKeyColour);
    // A message beginning with "%" is an alert to the cashier.
    const std::string message = rt::Trim(S(Text9->text()));
    // "%Ask for ID" shows "Ask for ID", while a lone "%" has nothing to show and is passed over.
    if (message.size() > 1 && message[0] == '%') {
        ui::Beep();
        ui::MsgBox(message.substr(1), ui::vbOKOnly + ui::vbCritical, "Alert Message");
    }
    if (pads_) {
        // The history panel, hidden until asked for.
        ui::Move(*SSFrame1, 1500, 1500);
        SSFrame1->hide();
    } else {
        // The keyboard form shows it for as long as the window is open, to a cashier with the right.
        SSFrame1->setVisible(CheckAuthorization(st_, AuthFunction::ShowCustomerHistory, 1) == 0);
    }
    loaded_ = true;
}

// Runs on activation, which can happen more than once, so it returns early when the window is
// closed and loads only if that has not been done.
void cstmrMngr::Form_Activate() {
    if (!loaded_) Form_Load();
    if (closed_) return;
    if (st_.DialogExchange.PostFailed == 1) {
        rollbackexit();
        return;
    }
    if (!pads_) {
        keyboardActivate();
        return;
    }
    // Set before the focus moves: boxGotFocus(1) then finds the field unchanged and runs no leave
    // check.
    FieldState = 1;
    Text1->setFocus();
    // The window system may not hand the focus over while the window is inactive: the code box is
    // entered all the same.
    if (QApplication::focusWidget() != Text1) boxGotFocus(1);
}

void cstmrMngr::done(int result) {
    // Set before the base class closes the window, so that focus and click handlers running during
    // the close find it and stop.
    closed_ = true;
    // Set for OK, Cancel and failure alike; the accepted or rejected result is what tells them
    // apart.
    st_.DialogExchange.Confirmed = -1;
    ui::Dialog::done(result);
}

void cstmrMngr::setcolors() {
    for (int field : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 18, 25}) paintBox(box(field), false);
    touch::PaintText(Combo1, st_.StationSettings.TextColour);
    touch::PaintText(Combo2, st_.StationSettings.TextColour);
}

void cstmrMngr::paintBox(QWidget* b, bool focused) {
    touch::PaintBox(b, st_.StationSettings.FocusColour, st_.StationSettings.TextColour, focused);
}

// Switching off also moves the list to "Not Applicable". Switching on keeps the position, so after
// off and on the list still stands at 9 until a code is picked, and leaving it there turns auto
// tax off again.
void cstmrMngr::setTaxListEnabled(bool on) {
    if (!on) Combo2->setCurrentIndex(9);
    Combo2->setEnabled(on);
    Label10->setEnabled(on);
}

// Acts in the touch form only; the keyboard form keeps its panel in view.
void cstmrMngr::hideHistory() {
    if (pads_ && SSFrame1->isVisible()) SSFrame1->hide();
}

// Has Record check the code box and shows the outcome. True means the focus may move on; false
// means it went back to the code box or the window closed.
bool cstmrMngr::runCheckcode() {
    CustomerBoxes b = boxes();
    const CustomerRecord::CodeCheck result = Record.checkcode(b);
    paintBox(Text1, false);
    // Written back whatever the result, since the check may have changed the code in the copy.
    Text1->setText(Q(b.Code));
    switch (result) {
        case CustomerRecord::CodeCheck::Unchanged: return true;
        case CustomerRecord::CodeCheck::Rekeyed:
            // The copy came back without auto tax while the box is still ticked, so the screen is
            // brought into line.
            if (!b.AutoTax && SSCheck1->value() == 1) {
                SSCheck1->setValue(0);
                setTaxListEnabled(false);
            }
            // The keyboard build shows the last name highlighted after a confirmed change.
            if (!pads_) paintBox(Text2, true);
            return true;
        case CustomerRecord::CodeCheck::Restored:
            // Names the code box as current before it takes the focus, so that entering it does
            // not start the same check again.
            if (pads_) FieldState = 1;
            Text1->setFocus();
            if (QApplication::focusWidget() != Text1) paintBox(Text1, true);
            return false;
        case CustomerRecord::CodeCheck::Failed: rollbackexit(); return false;
    }
    return false;
}

// Record gets the text by reference and may rewrite it, so the box is filled again from the
// result.
void cstmrMngr::runLeavecredit() {
    std::string text = S(Text18->text());
    Record.leavecredit(text);
    Text18->setText(Q(text));
    paintBox(Text18, false);
}

// Called by the field being entered, while FieldState still names the one being left. Going from 1
// to 2 checks the code; if the old code is restored, the result is false and field 2 must not make
// itself current.
bool cstmrMngr::leaveCheck(int comingTo) {
    // Only a move from another field: a keypad key that gives the focus back to the box being edited
    // leaves nothing.
    if (FieldState == comingTo) return true;
    if (FieldState == 18) runLeavecredit();
    else if (FieldState == 1 && comingTo != 1) return runCheckcode() && !closed_;
    // The credit check may have ended the window, and then the new field must not be entered.
    return !closed_;
}

// The order matters: leaveCheck needs the old FieldState, so the new number is stored only after
// the check allows the move.
void cstmrMngr::boxGotFocus(int field) {
    hideHistory();
    if (!leaveCheck(field)) return;
    FieldState = static_cast<int16_t>(field);
    paintBox(box(field), true);
}

void cstmrMngr::boxLostFocus(int field) {
    // They also keep their focus colour until then, as runCheckcode and runLeavecredit repaint
    // them.
    if (field == 1 || field == 18) return;  // their checks run from the next field
    QLineEdit* b = box(field);
    const std::string text = S(b->text());
    const std::string cut = CutToLimit(text, CustomerEntryLimit(field));
    // Set only when something was cut, because setText moves the cursor and drops the undo
    // history.
    if (cut != text) b->setText(Q(cut));
    paintBox(b, false);
}

// Entering a list runs the same leave check as entering a box, and a refusal shows no help panel.
// 13 is the tax list, anything else the price list.
void cstmrMngr::listGotFocus(int field) {
    if (!leaveCheck(field)) return;
    ui::Panel3D* help = field == 13 ? SSPanel2 : SSPanel1;
    help->show();
    help->raise();
    FieldState = static_cast<int16_t>(field);
}

void cstmrMngr::SSCheck1_Click() {
    setTaxListEnabled(SSCheck1->value() == 1);
    if (pads_) refocus();  // the keyboard build leaves the focus on the check box
}

// Puts the focus back on the field FieldState names, for touches that are not an entry of their
// own. A disabled list is passed over, and other values move nothing.
void cstmrMngr::refocus() {
    if (QLineEdit* b = box(FieldState)) {
        b->setFocus();
    } else if (FieldState == 13 || FieldState == 14) {
        QComboBox* list = FieldState == 13 ? Combo2 : Combo1;
        if (list->isEnabled()) list->setFocus();
    }
    // Lets the handlers set off by the focus change run before the caller reads FieldState or
    // types.
    ui::DoEvents();
}

QWidget* cstmrMngr::focusTarget() const {
    if (FieldState == 13) return Combo2;
    if (FieldState == 14) return Combo1;
    return box(FieldState);
}

// Record undoes its work first, then the window closes as rejected. The closed_ test keeps done
// from running twice when a check has already ended the window.
void cstmrMngr::rollbackexit() {
    Record.rollbackexit();
    if (!closed_) done(QDialog::Rejected);
}

// Finishes the field being left, then stores and closes. A leave check can close the window, so
// closed_ is tested again after each step that may run one.
void cstmrMngr::command1_Click() {
    if (closed_) return;
    ui::Hourglass busy;
    // The leave check of the field being left (the keyboard build's boxes check themselves as they lose
    // the focus to OK below).
    if (pads_ && FieldState == 18) runLeavecredit();
    else if (pads_ && FieldState == 1) runCheckcode();
    if (closed_) return;
    // The focus on OK, so that any pending leave check has run before the write.
    command1->setFocus();
    ui::DoEvents();
    if (closed_) return;
    // Write and identify.
    CustomerBoxes b = boxes();
    if (!Record.IdentifyCustomer(b)) {
        done(QDialog::Rejected);
        return;
    }
    // Close.
    done(QDialog::Accepted);
}

void cstmrMngr::Command2_Click() {
    // Without this test the customer would be released and the window closed a second time.
    if (closed_) return;  // a leave check before the click closed the window
    ui::Hourglass busy;
    CustomerBoxes b = boxes();
    Record.ReleaseCustomer(b);
    done(QDialog::Rejected);
}

void cstmrMngr::vaBtn1_Click() { suite::HelpContents(st_.Help, RegisterTitle(st_)); }

void cstmrMngr::vaBtn3_Click() {
    if (closed_) return;
    if (CheckAuthorization(st_, AuthFunction::CustomerNotes, 0) != 0) return;
    // The notes belong to a stored record under the code in the code box.
    CustomerBoxes b = boxes();
    // The update is tried only when the database opens; either failure ends the window.
    if (!Record.opencustomer() || !Record.updatecust(b)) {
        rollbackexit();
        return;
    }
    // Storing the record can drop auto tax from the copy, and the check box and list then follow
    // it.
    if (!b.AutoTax && SSCheck1->value() == 1) {
        SSCheck1->setValue(0);
        setTaxListEnabled(false);
    }
    ShowNotes(st_, this);
}

void cstmrMngr::vaBtn4_Click() {
    if (closed_) return;
    if (CheckAuthorization(st_, AuthFunction::ShowRentals, 0) != 0) return;
    // The view to show is passed through the shared DialogExchange, not as an argument, so it must
    // be set before the call.
    st_.DialogExchange.DialogResult = LayawayView::CustomerRented;
    ShowLayaway(st_, this);
}

void cstmrMngr::vaBtn6_Click() {
    if (closed_) return;
    if (CheckAuthorization(st_, AuthFunction::ShowAccount, 0) != 0) return;
    st_.DialogExchange.DialogResult = LayawayView::Account;
    ShowLayaway(st_, this);
}

void cstmrMngr::vaBtn9_Click() {
    if (closed_) return;
    if (CheckAuthorization(st_, AuthFunction::ShowLayaways, 0) != 0) return;
    st_.DialogExchange.DialogResult = LayawayView::Layaways;
    ShowLayaway(st_, this);
}

// Shows or hides the panel, asking for the right either way. Only hiding returns the focus to the
// field, as the panel then no longer covers the boxes.
void cstmrMngr::vaBtn10_Click() {
    if (CheckAuthorization(st_, AuthFunction::ShowCustomerHistory, 0) != 0) return;
    if (SSFrame1->isVisible()) {
        SSFrame1->hide();
        refocus();
    } else {
        SSFrame1->show();
        SSFrame1->raise();
    }
}

void cstmrMngr::Form_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    if (!pads_) {
        keyboardKeyDown(KeyCode);
        return;
    }
    // Handled before hideHistory below; otherwise the panel would already be hidden here and F10
    // could open it but never close it.
    if (KeyCode == ui::vbKeyF10) {
        KeyCode = 0;
        if (SSFrame1->isVisible()) {
            vaBtn10_Click();
        } else if (CheckAuthorization(st_, AuthFunction::ShowCustomerHistory, 0) == 0) {
            SSFrame1->show();
            SSFrame1->raise();
        }
        return;
    }
    // Any other key puts the panel away before it does its own work.
    hideHistory();
    if (touch::ArrowKeys(KeyCode)) return;
    switch (KeyCode) {
        // KeyCode is set to 0 before each action, since the action may open or close a window.
        case ui::vbKeyF1: KeyCode = 0; break;
        case ui::vbKeyF2: KeyCode = 0; command1_Click(); break;
        case ui::vbKeyF3: KeyCode = 0; vaBtn3_Click(); break;
        case ui::vbKeyF4: KeyCode = 0; vaBtn4_Click(); break;
        case ui::vbKeyF6: KeyCode = 0; vaBtn6_Click(); break;
        case ui::vbKeyF9: KeyCode = 0; vaBtn9_Click(); break;
        case ui::vbKeyEscape: KeyCode = 0; Command2_Click(); break;
        default: break;
    }
}

void cstmrMngr::Form_KeyPress(int& KeyAscii) {
    // Enter moves on to the next control instead of pressing OK; in the touch form F2 is the key
    // for OK.
    if (KeyAscii == 13) {
        KeyAscii = 0;
        suite::TabFocus(1);
    } else if (KeyAscii == 27) {
        KeyAscii = 0;
        Command2_Click();
    }
}

// Runs a letter key on the current field: refocus first settles where the focus is, and only then
// is the target read, as pending events may change FieldState.
void cstmrMngr::Letters1_Click(int index) {
    if (index < 0 || index > 29) return;
    hideHistory();
    refocus();
    QWidget* target = focusTarget();
    if (index == 29) {
        // The case is kept in the shared DialogExchange, so it outlasts this window.
        touch::SwitchCase(Letters1[29], st_.DialogExchange.LetterCase);
        return;
    }
    if (index == 28) {
        // Erase empties text boxes only; on a list box() gives nullptr and nothing happens.
        if (QLineEdit* b = box(FieldState)) b->clear();
        return;
    }
    if (!target) return;
    touch::TypeLetter(target, index, st_.DialogExchange.LetterCase);
}

void cstmrMngr::Tnumber1_Click(int index) {
    if (index < 0 || index > 15) return;
    hideHistory();
    refocus();
    QWidget* target = focusTarget();
    // Previous and next are handled before the target test because they move the focus and type
    // nothing.
    if (index == 12 || index == 13) {
        suite::TabFocus(index == 12 ? 0 : 1);
        return;
    }
    if (!target) return;
    // Only 0 to 10 mean the same here as in TypeDigit. There 11 types "-" and 12 and 13 move the
    // caret, while on this pad 11 is "%" and the caret keys are 14 and 15.
    if (index <= 10) touch::TypeDigit(target, index);
    else if (index == 11) ui::SendChar(target, "%");
    else ui::SendKey(target, index == 14 ? ui::vbKeyLeft : ui::vbKeyRight);
}

// Opens the window and waits until it closes. What it decided is left in `st`, as nothing is
// returned.
void ShowCstmrMngr(RegisterState& st, QWidget* parent) {
    cstmrMngr w(st, parent);
    // Loaded before the window is shown, so a failed load ends here without the modal loop ever
    // starting.
    w.Form_Load();
    if (st.DialogExchange.PostFailed == 1) {
        // The record could not be opened or read: the window closes as it would when activated.
        w.rollbackexit();
        return;
    }
    ui::RunModal(w);
}
