#include "platform/ui/qtext.h"
#include "register/tender/tender.h"

#include <QEvent>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "common/contextids.h"
#include "common/enums.h"
#include "common/posboth.h"
#include "platform/db/dao.h"
#include "platform/db/db_errors.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keycodes.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"
#include "platform/ui/touchdialog.h"
#include "platform/ui/touchpads.h"
#include "register/accounts/lookup.h"
#include "register/core/enums.h"
#include "register/core/fatal.h"
#include "register/core/rights.h"
#include "register/payments/cardwindow.h"
#include "register/payments/foodstamp.h"
#include "register/receipts/drawer.h"
#include "register/receipts/laser.h"
#include "register/receipts/pole.h"
#include "register/receipts/printer.h"
#include "register/receipts/printerselect.h"
#include "register/receipts/rcptselect.h"
#include "register/receipts/receiptwin.h"
#include "register/receipts/tapereceipt.h"
#include "register/receipts/tractor.h"
#include "register/sales/adjustpad.h"
#include "register/core/journal.h"
#include "register/core/newtrans.h"
#include "register/core/numbering.h"
#include "register/core/opendb.h"
#include "register/core/signon.h"
#include "register/sales/salesflows.h"
#include "register/sales/wo.h"
#include "register/tender/keptwindow.h"
#include "register/tender/openTran.h"
#include "register/tender/recordsale.h"
#include "register/tender/translog.h"
#include "register/tender/trecorded.h"

namespace {

using ui::Q;

// Window size and the places of its parts, in twips.
constexpr int kWidth = 9960;
constexpr int kHeight = 8025;
constexpr int kPanelHeight = 585;
constexpr int kFrameTop = 660;
constexpr int kAmountLeft = 90, kAmountWidth = 4380, kAmountHeight = 5760;
constexpr int kSummaryLeft = 4560, kSummaryWidth = 3060, kSummaryHeight = 4140;
constexpr int kPadLeft = 7710, kPadWidth = 1650;
constexpr int kKeyWidth = 760, kKeyHeight = 840;

// The function buttons on the panel, left to right: index, caption and the key they press.
struct FunctionButton {
    int index;
    const char* caption;
    int key;
};
constexpr FunctionButton kFunctionButtons[] = {
    {1, "Help", 0},           {2, "Balance", ui::vbKeyF2},    {3, "Cash", ui::vbKeyF3},
    {4, "Check", ui::vbKeyF4}, {6, "Receipt", ui::vbKeyF6},   {7, "Save Trns", ui::vbKeyF7},
    {9, "Gift Cert", ui::vbKeyF9}, {10, "Fd Stamp", ui::vbKeyF10},
};

// The tender boxes: caption and the right that must allow the box (-1 none).
struct SlotRow {
    const char* caption;
    int16_t right;
};
constexpr SlotRow kSlots[10] = {
    {"Cash:", -1},
    {"Check:", AuthFunction::AcceptChecks},
    {"VISA:", AuthFunction::AcceptCards},
    {"MasterCard:", AuthFunction::AcceptCards},
    {"AMEX:", AuthFunction::AcceptCards},
    {"Discover/Novus:", AuthFunction::AcceptCards},
    {"In-House Credit:", AuthFunction::AcceptInHouseCredit},
    {"", AuthFunction::AcceptUserDefined1},
    {"", AuthFunction::AcceptUserDefined2},
    {"", AuthFunction::AcceptUserDefined3},
};

// The keypad: key index by place, two columns, rows "1" "2", "3" "4", "5" "6", "7" "8", "9" "0", "." "<<",
// previous and next, caret left and right.
constexpr int kPadOrder[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 10, 11, 12, 13, 14, 15};
const char* const kPadCaptions[16] = {"0", "1", "2", "3", "4", "5", "6", "7",
                                      "8", "9", ".", "<<", "\u25B2", "\u25BC", "\u25C4", "\u25BA"};

QLabel* TenderLabel(QWidget* parent, const std::string& text, int left, int top, int width, bool right, bool bold) {
    auto* l = new QLabel(Q(text), parent);
    ui::Move(*l, left, top, width, 285);
    l->setAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    if (bold) touch::SetFont(l, 0, true);
    return l;
}

std::string PlainNumber(Money amount) { return rt::Trim(rt::Str(amount)); }

}  // namespace

Tender::Tender(RegisterState& st, SalesScreen& screen, StationDevices& devices, QWidget* parent)
    : ui::Dialog(parent), st_(st), screen_(screen), devices_(devices) {
    setObjectName("Tender");
    KeyPreview = true;
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    ui::Resize(*this, kWidth, kHeight);

    Panel3D1 = new ui::Panel3D(this);
    Panel3D1->setBevel(ui::Panel3D::Raised);
    Panel3D1->installEventFilter(this);
    ui::Move(*Panel3D1, 0, 0, kWidth, kPanelHeight + 30);
    int left = 30;
    for (const FunctionButton& b : kFunctionButtons) {
        auto* button = new ui::ColorButton(b.caption, Panel3D1);
        ui::Move(*button, left, 0, 912, 588);
        button->setAutoDefault(false);
        const int key = b.key;
        if (key == 0) {
            QObject::connect(button, &QPushButton::clicked, this, [this] {
                if (!inputHeld()) suite::HelpContents(st_.Help, RegisterTitle(st_));
            });
        } else {
            QObject::connect(button, &QPushButton::clicked, this, [this, key] { functionKey(key); });
        }
        vaBtn[static_cast<size_t>(b.index)] = button;
        left += 900;
    }
    // Quick cash at the right end: the rounded total, "$10", "$20" (touch build).
    const int quickIndex[3] = {2, 0, 1};
    for (int i = 0; i < (keyboard() ? 0 : 3); ++i) {
        const int idx = quickIndex[i];
        auto* button = new ui::ColorButton(idx == 0 ? "$10" : idx == 1 ? "$20" : "", Panel3D1);
        ui::Move(*button, left + 60 + i * 640, 0, 630, 588);
        button->setAutoDefault(false);
        QObject::connect(button, &QPushButton::clicked, this, [this, idx] { Command3_Click(idx); });
        Command3[static_cast<size_t>(idx)] = button;
    }

    SSFrame1 = new ui::Frame3D("Amount Tendered:", this);
    ui::Move(*SSFrame1, kAmountLeft, kFrameTop, kAmountWidth, kAmountHeight);
    Label5 = TenderLabel(SSFrame1, "", 90, 250, 2200, true, true);
    Label6 = TenderLabel(SSFrame1, "", 2400, 250, 1800, true, true);
    for (int i = 0; i < 10; ++i) {
        const auto k = static_cast<size_t>(i);
        Label1[k] = TenderLabel(SSFrame1, kSlots[i].caption, 90, 652, 2200, true, true);
        Text1[k] = new QLineEdit(SSFrame1);
        Text1[k]->setAlignment(Qt::AlignRight);
        touch::SetFont(Text1[k], 0, true);
        Text1[k]->installEventFilter(this);
        ui::On(Text1[k]).GotFocus = [this, i] { Text1_GotFocus(i); };
    }
    Label3 = TenderLabel(SSFrame1, "Tendered:", 90, 4752, 2200, true, true);
    Label4 = TenderLabel(SSFrame1, "", 2400, 4752, 1800, true, true);
    Label10 = TenderLabel(SSFrame1, "Due:", 90, 5162, 2200, true, true);
    Label11 = TenderLabel(SSFrame1, "", 2400, 5162, 1800, true, true);

    SSFrame3 = new ui::Frame3D("Transaction Totals:", this);
    ui::Move(*SSFrame3, kSummaryLeft, kFrameTop, kSummaryWidth, kSummaryHeight);
    DesArray.push_back(TenderLabel(SSFrame3, "", 72, 460, 1704, true, true));
    AmtArray.push_back(TenderLabel(SSFrame3, "", 1836, 460, 1092, true, true));
    auto* line = new QFrame(SSFrame3);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setLineWidth(2);
    ui::Move(*line, 1944, 460, 972, 30);
    Line1.push_back(line);

    command1 = touch::CommandButton(this, "&OK");
    command2 = touch::CommandButton(this, "&Cancel");
    ui::Move(*command1, kSummaryLeft, kFrameTop + kSummaryHeight + 150, 1470, 700);
    ui::Move(*command2, kSummaryLeft + 1590, kFrameTop + kSummaryHeight + 150, 1470, 700);
    QObject::connect(command1, &QPushButton::clicked, this, [this] { command1_Click(); });
    QObject::connect(command2, &QPushButton::clicked, this, [this] { Command2_Click(); });

    Label8 = TenderLabel(this, "Receipt:", kAmountLeft, kFrameTop + kAmountHeight + 150, 900, false, true);
    Label9 = TenderLabel(this, "", kAmountLeft + 900, kFrameTop + kAmountHeight + 150, 6600, false, false);

    Frame1 = new ui::Panel3D(this);
    Frame1->setCaption("Printing....");
    Frame1->setBevel(ui::Panel3D::Raised);
    ui::Move(*Frame1, 1890, 1260, 3000, 900);
    Frame1->hide();

    // The touch build's keypad and Erase button; the keyboard build's comment boxes.
    if (keyboard()) {
        keyboardForm();
    } else {
        pads_ = new touch::TouchPads(this);
        Frame2 = new QFrame(this);
        Frame2->setFrameShape(QFrame::StyledPanel);
        ui::Move(*Frame2, kPadLeft, kFrameTop, kPadWidth, 8 * kKeyHeight + 120);
        for (int place = 0; place < 16; ++place) {
            const int i = kPadOrder[place];
            ui::ColorButton* key = pads_->boldKey(kPadCaptions[i], 14, [this, i] { Tnumber1_Click(i); });
            key->setParent(Frame2);
            const int keyLeft = 60 + (place % 2) * (kKeyWidth + 10), keyTop = 60 + (place / 2) * kKeyHeight;
            ui::Move(*key, keyLeft, keyTop, kKeyWidth, kKeyHeight - 30);
            Tnumber1[static_cast<size_t>(i)] = key;
        }
        auto* erase = new ui::ColorButton("&Erase", this);
        erase->setAutoDefault(false);
        ui::Move(*erase, kSummaryLeft, kFrameTop + kSummaryHeight + 950, kSummaryWidth, 600);
        vaBtn[5] = pads_->erase(erase, [this] { vaBtn5_Click(); });
    }

    setFixedSize(size());

    // The tab order; hidden and disabled controls are passed over, and it wraps.
    std::vector<QWidget*> order(Text1.begin(), Text1.end());
    order.insert(order.end(), Text2.begin(), Text2.end());
    for (int i : {3, 1, 4, 2, 6, 7, 9}) order.push_back(vaBtn[static_cast<size_t>(i)]);
    order.push_back(command1);
    order.push_back(command2);
    order.push_back(vaBtn[10]);
    order.push_back(vaBtn[5]);
    for (int i : {0, 1, 2}) order.push_back(Command3[static_cast<size_t>(i)]);
    QWidget* previous = nullptr;
    for (QWidget* w : order) {
        if (!w) continue;
        if (previous) QWidget::setTabOrder(previous, w);
        previous = w;
    }
    Form_Load();
}

int Tender::cell(int n) const { return st_.Settings.cell(n); }

void Tender::placeWindow(bool loading) {
    QWidget* main = parentWidget() ? parentWidget()->window() : nullptr;
    const int mainTop = main ? ui::Top(*main) : 0;
    const int height = st_.Station.ScreenHeight;
    const int16_t layout800 = st_.StationSettings.Layout800;
    if (loading) {
        if (height < 481 || (height == 600 && layout800 == 1)) {
            suite::CenterAtCRTop(*this, mainTop);
        } else {
            suite::CenterFullScreen(*this, mainTop);
        }
    } else if (height >= 600) {
        if (layout800 == 1) suite::CenterAtCRTop(*this, mainTop);
        if (layout800 == 0) suite::CenterFullScreen(*this, mainTop);
    }
}

void Tender::Form_Load() {
    setWindowTitle(Q(" Transaction Number:  " + st_.Numbering.NumberText + "     (" +
                     rt::Format(rt::Today(), "d mmm yyyy") + ")"));
    placeWindow(true);
    if (keyboard()) {
        placeKeyboardRows();
    } else {
        for (int i = 0; i < 10; ++i) {
            const auto k = static_cast<size_t>(i);
            ui::Move(*Text1[k], 2400, 606 + 410 * i, 1800, 345);
            ui::Move(*Label1[k], 90, 652 + 410 * i, 2200, 285);
        }
    }
    if (cell(SysDefCell::UseFoodStamps) == 0) vaBtn[10]->hide();
    Label1[7]->setText(Q(st_.MiscText.UserTender1));
    Label1[8]->setText(Q(st_.MiscText.UserTender2));
    Label1[9]->setText(Q(st_.MiscText.UserTender3));
    for (QLabel* l : {Label4, Label5, Label6, Label9, Label11}) touch::PaintText(l, st_.StationSettings.TextColour);
    LoadReceiptLogos(st_);
    // Without dollar signs the two fixed quick-cash buttons stay hidden until the next sale-mode showing.
    if (!keyboard() && cell(SysDefCell::NoDollarSigns) != 0) {
        Command3[0]->hide();
        Command3[1]->hide();
    }
    DesArray[0]->hide();
    AmtArray[0]->hide();
    Line1[0]->hide();
}

void Tender::Form_Activate() {
    auto& d = st_.DialogExchange;
    if (d.DialogMessage == "done") {
        d.DialogMessage.clear();
        return;
    }
    // A modal window closing in the middle of OK (a card window) leaves the busy flag alone.
    if (!recordingRuns_) m_.Recording = 0;
    placeWindow(false);

    const bool returning = st_.TransHeader.SalesReturn != 0;
    SSFrame1->setCaption(returning ? "Amount Returning:" : "Amount Tendered:");
    SSFrame3->setCaption(returning ? "Return Totals:" : "Transaction Totals:");
    vaBtn[9]->setEnabled(!returning);
    Label10->setVisible(!returning);
    Label11->setVisible(!returning);
    Label3->setText(returning ? "Returning:" : "Tendered:");
    for (ui::ColorButton* b : Command3)
        if (b) b->setVisible(!returning);
    setWindowTitle(Q(std::string(returning ? "Return" : "Tendering") + " Transaction Number:  " +
                     st_.Numbering.NumberText + "     (" + rt::Format(rt::Today(), "d mmm yyyy") + ")"));

    if (m_.DialogOpen == 0) showsummary();
    if (st_.TenderState.GiftCertCount == 0) m_.GiftCertNumbers.clear();
    for (int i = 0; i < 10; ++i) {
        const auto k = static_cast<size_t>(i);
        touch::PaintBox(Text1[k], st_.StationSettings.FocusColour, st_.StationSettings.TextColour, false);
        Text1[k]->setText(Q(rt::Format(st_.TenderState.Amount[k], st_.Station.MoneyFormat)));
        Text1[k]->setEnabled(true);
        // Each showing (also after a window opened here closes) shows the comments kept so far, so that
        // what the boxes show is what prints and what leaving a box stores.
        if (QLineEdit* comment = Text2[k]) {
            touch::PaintBox(comment, st_.StationSettings.FocusColour, st_.StationSettings.TextColour, false);
            comment->setText(Q(st_.TenderState.Comments[k]));
            comment->setEnabled(true);
        }
    }
    int first = 0;
    sumtenders(first);

    const int receiptType = cell(SysDefCell::DefaultReceiptType);
    const int copies = receiptType == 0   ? cell(SysDefCell::TapeCopies)
                       : receiptType == 1 ? cell(SysDefCell::TractorCopies)
                                          : cell(SysDefCell::LaserCopies);
    st_.ReceiptCopies = static_cast<int16_t>(copies);
    if (cell(SysDefCell::PrintReceipts) == 0) {
        Label9->setText("Receipt Printing = OFF");
    } else {
        // Fitted to its place: a long printer name gives up its middle, never running into the buttons.
        const QString text = Q(std::to_string(copies) + " copy(s)  " + " (currently " + CurrentPrinterText(st_) + ")");
        Label9->setText(Label9->fontMetrics().elidedText(text, Qt::ElideMiddle, Label9->width()));
    }
    if (!keyboard()) ui::Move(*Frame1, 1890, 1260);
    Frame1->hide();

    const Money total = st_.TransTotals.SaleTotal + st_.TransTotals.TaxTotal;
    if (!keyboard()) {
        m_.QuickCashDollars = QuickCashDollars(total);
        if (m_.QuickCashDollars != 0) {
            Command3[2]->setCaption("$" + std::to_string(m_.QuickCashDollars));
        } else {
            Command3[2]->hide();
        }
    }

    for (int i = 0; i < 10; ++i) {
        const auto k = static_cast<size_t>(i);
        if (kSlots[i].right < 0 || CheckAuthorization(st_, kSlots[i].right, 1) == 0) continue;
        Text1[k]->setEnabled(false);
        if (Text2[k]) Text2[k]->setEnabled(false);
    }

    screen_.ShowOnPole(PoleKind::TotalDue,
                       st_.TransHeader.FoodStampMode != 0 ? total - st_.FoodStampTotals.TaxTotal : total);
    m_.ClearOnCancel = 0;
    touch::ColourKeys(Tnumber1, 16, 10, st_.TouchSettings.LetterKeyColour, st_.TouchSettings.FunctionKeyColour);
    Text1[0]->setFocus();
}

// ---- entering amounts ------------------------------------------------------------------------------------

void Tender::Text1_GotFocus(int index) {
    if (keyboard()) return keyboardAmountEntered(index);
    const auto cur = static_cast<size_t>(m_.CurrentSlot);
    const int32_t focus = st_.StationSettings.FocusColour, text = st_.StationSettings.TextColour;
    if (index != m_.CurrentSlot) {
        touch::PaintBox(Text1[cur], focus, text, false);
        int slot = m_.CurrentSlot;
        sumtenders(slot);
    }
    m_.CurrentSlot = static_cast<int16_t>(index);
    QLineEdit* box = Text1[static_cast<size_t>(index)];
    touch::PaintBox(box, focus, text, true);
    if (box->text() == "$0.00" || box->text() == "0.00") box->clear();
}

void Tender::sumtenders(int& slot) {
    if (st_.TransHeader.FoodStampMode == 3) {
        showSums(SumTenders(st_, -1, Money()), -1);
        return;
    }
    std::string text;
    if (slot == 99) {
        slot = 0;
        text = PlainNumber(st_.TenderState.Amount[TenderSlot::Cash]);
    } else if (slot == 98) {
        slot = 1;
        text = PlainNumber(st_.TenderState.Amount[TenderSlot::Check]);
    } else if (slot >= 0 && slot < 10) {
        text = Text1[static_cast<size_t>(slot)]->text().toStdString();
    } else {
        showSums(SumTenders(st_, -1, Money()), -1);
        return;
    }
    const Money amount = adjustpad::CheckedAmount(text, kTenderBoxMask);
    showSums(SumTenders(st_, slot, amount), slot);
    // A card result kept for an amount the slot no longer holds is dropped.
    DropCardResults(st_, m_, false);
}

void Tender::showSums(const TenderSums& sums, int slot) {
    if (slot >= 0 && slot < 10) Text1[static_cast<size_t>(slot)]->setText(Q(sums.box));
    Label4->setText(Q(sums.tendered));
    Label3->setText(sums.cleared ? "" : (st_.TransHeader.SalesReturn != 0 ? "Returning:" : "Tendered:"));
    Label10->setText(Q(sums.dueCaption));
    Label11->setText(Q(sums.due));
    Label5->setText(Q(sums.giftCaption));
    Label6->setText(Q(sums.gift));
}

// ---- the summary panel -----------------------------------------------------------------------------------

void Tender::showsummary() {
    if (m_.SummaryBuilt == 1 && st_.TransHeader.SalesReturn != 0) return;
    // A fresh build starts from element 0 again; the tendered and change rows go below the rows there.
    const int16_t mode = st_.TransHeader.FoodStampMode;
    const bool appending = m_.SummaryBuilt == 1 && (mode == 0 || mode == 2);
    if (!appending) removePanelControls();
    const std::vector<SummaryItem> items = ShowSummary(st_, m_);
    DesArray[0]->show();
    AmtArray[0]->show();
    Line1[0]->show();
    const int32_t colour = st_.StationSettings.TextColour;
    for (const SummaryItem& item : items) {
        const auto k = static_cast<size_t>(item.index);
        if (item.line) {
            while (Line1.size() <= k) {
                auto* l = new QFrame(SSFrame3);
                l->setFrameShape(QFrame::HLine);
                l->setFrameShadow(QFrame::Plain);
                l->setLineWidth(2);
                Line1.push_back(l);
            }
            ui::Move(*Line1[k], 1944, item.top - 15, 972, 30);
            touch::PaintText(Line1[k], colour);
            Line1[k]->show();
            continue;
        }
        while (DesArray.size() <= k) {
            DesArray.push_back(TenderLabel(SSFrame3, "", 72, 460, 1704, true, true));
            AmtArray.push_back(TenderLabel(SSFrame3, "", 1836, 460, 1092, true, true));
        }
        ui::Move(*DesArray[k], 72, item.top);
        ui::Move(*AmtArray[k], 1836, item.top);
        DesArray[k]->setText(Q(item.caption));
        AmtArray[k]->setText(Q(item.amount));
        touch::PaintText(AmtArray[k], colour);
        DesArray[k]->show();
        AmtArray[k]->show();
    }
}

void Tender::removePanelControls() {
    // Hidden, not deleted: the next summary shows them again with its own texts and places, so that a
    // sale does not build its panel's controls anew.
    for (auto* d : DesArray) d->hide();
    for (auto* a : AmtArray) a->hide();
    for (QFrame* l : Line1) l->hide();
}

void Tender::clearsummary() {
    removePanelControls();
    ClearSummary(st_, m_);
}

void Tender::tendermessage(int n) {
    TenderMessage(st_, m_, n);
    Text1[static_cast<size_t>(m_.CurrentSlot)]->setFocus();
}

// ---- keys ------------------------------------------------------------------------------------------------

void Tender::Form_KeyDown(int& KeyCode, int Shift) {
    if (inputHeld()) {
        KeyCode = 0;
        return;
    }
    if (keyboard() && keyboardKey(KeyCode, Shift)) return;
    switch (KeyCode) {
        case ui::vbKeyUp:
            suite::TabFocus(0);
            KeyCode = 0;
            return;
        case ui::vbKeyDown:
            suite::TabFocus(1);
            KeyCode = 0;
            return;
        case ui::vbKeyF2:
            balanceKey(KeyCode);
            return;
        case ui::vbKeyF3:
        case ui::vbKeyF4:
            if (st_.TransHeader.FoodStampMode != 0) {
                ui::Beep();
                KeyCode = 0;
                return;
            }
            if (KeyCode == ui::vbKeyF4 && CheckAuthorization(st_, AuthFunction::AcceptChecks, 0) != 0) return;
            {
                const bool check = KeyCode == ui::vbKeyF4;
                KeyCode = 0;
                exactTender(check);
            }
            return;
        case ui::vbKeyF5:
            // Erase, where the touch build has it.
            if (pads_ && pads_->EraseKey(KeyCode)) KeyCode = 0;
            return;
        case ui::vbKeyF6:
            KeyCode = 0;
            if (CheckAuthorization(st_, AuthFunction::ChangeDefaultReceipt, 0) != 0) return;
            // The activation that follows the window's closing shows the copies and printing line anew.
            m_.DialogOpen = 1;
            st_.DialogExchange.DialogResult = 0;
            ShowRcptselect(st_, devices_.Printer.get(), this);
            ui::DoEvents();
            return;
        case ui::vbKeyF7:
            storeTransaction(KeyCode);
            return;
        case ui::vbKeyF8:
            KeyCode = 0;
            return;
        case ui::vbKeyF9:
            giftCertificate(KeyCode);
            return;
        case ui::vbKeyF10:
            foodStamps(KeyCode);
            return;
        case ui::vbKeyF11:
            presetCash(KeyCode, cell(SysDefCell::TenderF11));
            return;
        case ui::vbKeyF12:
            presetCash(KeyCode, cell(SysDefCell::TenderF12));
            return;
        default:
            return;
    }
}

void Tender::functionKey(int keyCode) {
    if (inputHeld()) return;
    int code = keyCode;
    Form_KeyDown(code, 0);
}

void Tender::balanceKey(int& KeyCode) {
    const int slot = m_.CurrentSlot;
    const std::optional<Money> amount = BalanceFor(st_, slot);
    if (!amount) {
        ui::Beep();
        KeyCode = 0;
        return;
    }
    st_.TenderState.Amount[static_cast<size_t>(slot)] = *amount;
    Text1[static_cast<size_t>(slot)]->setText(Q(PlainNumber(*amount)));
    int s = slot;
    sumtenders(s);
}

void Tender::exactTender(bool check) {
    DropCardResults(st_, m_, true);
    auto& t = st_.TenderState;
    t.Amount.fill(Money());
    for (QLineEdit* box : Text1) box->setText(Q(rt::Format(Money(), st_.Station.MoneyFormat)));
    t.GiftCertCount = 0;
    Label5->clear();
    Label6->clear();
    const Money total = st_.TransTotals.SaleTotal + st_.TransTotals.TaxTotal;
    int slot = check ? 98 : 99;
    t.Amount[check ? TenderSlot::Check : TenderSlot::Cash] = total;
    sumtenders(slot);
    if (cell(check ? SysDefCell::EnterAfterExactCheck : SysDefCell::EnterAfterExactCash) == 0) {
        command1_Click();
    } else {
        Text1[check ? 1 : 0]->setFocus();
    }
}

void Tender::presetCash(int& KeyCode, int cellValue) {
    KeyCode = 0;
    const PresetCash preset = PresetCashFor(cellValue);
    if (!preset.act) return;
    if (preset.amount) st_.TenderState.Amount[TenderSlot::Cash] = *preset.amount;
    Text1[0]->setText(Q(PlainNumber(st_.TenderState.Amount[TenderSlot::Cash])));
    Text1[0]->setFocus();
    int slot = 0;
    sumtenders(slot);
    if (cell(SysDefCell::EnterAfterExactCash) == 0) {
        command1_Click();
    } else {
        Text1[0]->setFocus();
    }
}

void Tender::giftCertificate(int& KeyCode) {
    if (st_.TransHeader.SalesReturn != 0) {
        ui::Beep();
        Text1[0]->setFocus();
        return;
    }
    m_.DialogOpen = 1;
    auto& d = st_.DialogExchange;
    d.LookupResult.clear();
    d.LookupMode = -7;
    chooseGiftCertificate();
    KeyCode = 0;
    if (!TakeGiftCertificate(st_, m_)) return;
    int none = -1;
    sumtenders(none);
}

void Tender::chooseGiftCertificate() { ShowLookUp(st_, this); }

void Tender::foodStamps(int& KeyCode) {
    if (cell(SysDefCell::UseFoodStamps) == 0) {
        KeyCode = 0;
        return;
    }
    const FoodStampStep step = FoodStampChecks(st_, m_);
    if (step == FoodStampStep::Nothing) {
        Text1[static_cast<size_t>(m_.CurrentSlot)]->setFocus();
        return;
    }
    removePanelControls();
    if (step == FoodStampStep::Foodstamp) {
        ShowFoodstamp(st_, screen_, this);
        if (st_.TransHeader.FoodStampMode == 1) command1_Click();
    } else {
        ShowFSReturn(st_, this);
        if (st_.TransHeader.FoodStampMode == 3) command1_Click();
    }
}

void Tender::Form_KeyPress(int& KeyAscii) {
    if (inputHeld()) {
        KeyAscii = 0;
        return;
    }
    if (KeyAscii != ui::vbKeyReturn && KeyAscii != ui::vbKeyEscape) return;
    const bool ok = KeyAscii == ui::vbKeyReturn;
    KeyAscii = 0;
    if (keyBusy_) return;
    keyBusy_ = true;
    struct Release {
        bool& flag;
        ~Release() { flag = false; }
    } release{keyBusy_};
    ui::DoEvents();
    if (ok) {
        command1_Click();
    } else {
        Command2_Click();
    }
}

// ---- buttons ---------------------------------------------------------------------------------------------

void Tender::Tnumber1_Click(int index) {
    if (inputHeld() || index < 0 || index > 15) return;
    Text1[static_cast<size_t>(m_.CurrentSlot)]->setFocus();
    touch::NumberPadAction(index, false);
}

void Tender::Command3_Click(int index) {
    if (inputHeld()) return;
    const std::string text = index == 0 ? "10" : index == 1 ? "20" : std::to_string(m_.QuickCashDollars);
    Text1[0]->setText(Q(text));
    int slot = 0;
    sumtenders(slot);
    Text1[0]->setFocus();
    ui::DoEvents();
    if (cell(SysDefCell::EnterAfterExactCash) == 0) {
        command1_Click();
    } else {
        Text1[0]->setFocus();
    }
}

void Tender::vaBtn5_Click() {
    if (inputHeld()) return;
    QLineEdit* box = Text1[static_cast<size_t>(m_.CurrentSlot)];
    box->setFocus();
    box->clear();
}

void Tender::Panel3D1_Click() {
    if (!inputHeld()) Text1[static_cast<size_t>(m_.CurrentSlot)]->setFocus();
}

namespace {

// What a person does to a box: typing (and the shortcuts that cut, paste or undo), clicking, selecting,
// pasting with the middle button, the box's menu and dropping.
bool IsBoxInput(QEvent::Type type) {
    switch (type) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::InputMethod:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        default:
            return false;
    }
}

}  // namespace

bool Tender::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Panel3D1 && event->type() == QEvent::MouseButtonRelease) Panel3D1_Click();
    // While input is held the boxes take none; they are not made read-only, which would repaint every
    // box (and the frames behind them) in the middle of the recording.
    if (inputHeld() && IsBoxInput(event->type()) && isBox(watched)) return true;
    return ui::Dialog::eventFilter(watched, event);
}

bool Tender::isBox(const QObject* o) const {
    for (const std::array<QLineEdit*, 10>* boxes : {&Text1, &Text2})
        for (const QLineEdit* box : *boxes)
            if (box && box == o) return true;
    return false;
}

bool Tender::event(QEvent* e) {
    // A modal window over this one (the recorded-sale window, a box) blocks it and lets it go again. The
    // window takes the news for itself; passed on to each of its eighty controls, none of which does
    // anything with it, it was a tenth of the recorded-sale window's showing.
    if (e->type() == QEvent::WindowBlocked || e->type() == QEvent::WindowUnblocked) return true;
    return ui::Dialog::event(e);
}

void Tender::reject() { Command2_Click(); }

void Tender::done(int r) { HideAsDone(*this, r); }

namespace {

// Set while OK runs, whatever way it leaves.
struct RunningFlag {
    explicit RunningFlag(bool& f) : flag(f), was(f) { flag = true; }
    ~RunningFlag() { flag = was; }
    bool& flag;
    bool was;
};

// The receipt a sale prints, as far as the sale decides it: its number, layout and copies, its lines,
// customer and discounts (the journal's record), every tender with its comment, the change, the totals and
// the certificates. Two OKs that give the same text print the same receipt.
std::string ReceiptPrintedFingerprint(const RegisterState& st, const TenderMembers& m, int receiptType) {
    std::string what = st.Numbering.NumberText + '\x1f' + std::to_string(receiptType) + '\x1f' +
                       std::to_string(st.ReceiptCopies) + '\x1f' + JournalRecordText(st);
    const auto& t = st.TenderState;
    for (size_t slot = 0; slot < t.Amount.size(); ++slot) {
        what += '\x1f' + rt::Format(t.Amount[slot], "0.0000");
        if (slot < t.Comments.size()) what += '\x1e' + t.Comments[slot];
    }
    what += '\x1f' + rt::Format(t.ChangeDue, "0.0000") + '\x1f' + rt::Format(st.TransTotals.SaleTotal, "0.0000") +
            '\x1f' + rt::Format(st.TransTotals.TaxTotal, "0.0000");
    for (const std::string& certificate : m.GiftCertNumbers) what += '\x1d' + certificate;
    return what;
}

template <class F>
void Quietly(F&& step) {
    try {
        step();
    } catch (const rt::RuntimeError&) {
    }
}

}  // namespace

void Tender::command1_Click() {
    auto& t = st_.TenderState;
    auto& d = st_.DialogExchange;
    // A second OK while one runs (a pending event) leaves its printer outcome alone.
    if (m_.Recording != 0) return;
    t.PrinterFailed = 0;
    m_.Recording = 1;
    RunningFlag running(recordingRuns_);
    // An OK that leaves by an exception (memory run out before the sale is recorded: the door's box tells
    // it) leaves the window taking OK and Cancel again, the sale as it stood.
    struct Released {
        TenderMembers& m;
        const int leaving = std::uncaught_exceptions();
        ~Released() {
            if (std::uncaught_exceptions() > leaving) m.Recording = 0;
        }
    } released{m_};
    auto backToTender = [this] {
        Text1[0]->setFocus();
        ui::DoEvents();
        m_.Recording = 0;
    };
    if (keyboard()) {
        // The box being edited checks and stores its entry as leaving it would, comment box 0 is always
        // taken, and amount box 0 is entered. Done in place: moving the focus through comment box 0 and
        // back restyled both boxes twice on every sale.
        QWidget* focused = focusWidget();
        if (focused == Text1[0]) {
            int slot = 0;
            sumtenders(slot);
        } else {
            takeFocusedEntry();
        }
        if (focused != Text2[0]) Text2_LostFocus(0);
        if (focused == Text1[0]) keyboardAmountEntered(0);
        else Text1[0]->setFocus();
    } else {
        int slot = m_.CurrentSlot;
        sumtenders(slot);
        Text1[0]->setFocus();
    }
    ui::DoEvents();
    // An earlier recording or storing of this transaction whose save was not known is asked about first:
    // one the server saved goes on as it was saved (its receipt printed then), never recorded twice.
    switch (SettleRecordingDoubt(st_)) {
    case RecordingDoubtOutcome::NotKnown: return backToTender();
    case RecordingDoubtOutcome::Recorded: return recorded(false);
    case RecordingDoubtOutcome::Stored: return recorded(true);
    case RecordingDoubtOutcome::None: break;
    }
    DropLastReceipt(st_);  // a receipt an earlier try composed and did not record
    if (!RecordingChecks(st_, m_)) return backToTender();
    // The statement text every receipt of this sale ends with, read once before anything is charged,
    // printed or recorded.
    SaleStatement statement(st_);
    if (!statement.Read(cell(SysDefCell::DefaultReceiptType))) return backToTender();
    st_.TransHeader.RecordTime = rt::Format(rt::Now(), "hh:mm:ss");
    if (!cardStep()) return backToTender();
    // The tenders are final from here: the change that the pole, the drawer, the receipt, the journal and
    // the drawer totals share.
    t.ChangeDue = ChangeFor(st_);
    const int16_t stamps = st_.TransHeader.FoodStampMode;
    if (stamps != 1 && stamps != 3) showsummary();
    screen_.ShowOnPole(PoleKind::Change, t.ChangeDue);
    screen_.SetMousePointer(SalesScreen::HourglassPointer);

    const int receiptType = cell(SysDefCell::DefaultReceiptType);
    const bool printing = cell(SysDefCell::PrintReceipts) != 0;
    d.DialogResult = 0;
    // A drawer kick through the tape printer goes out with the receipt's first copy, in its one job.
    std::optional<prn::OneJob> kickWithReceipt;
    if (printing && receiptType == 0) {
        d.DialogResult = -12;
        kickWithReceipt.emplace(devices_.Printer.get());
    }
    if (!(cell(SysDefCell::DrawerOnlyCash) == 1 && !CashChangesHands(st_))) openDrawer();
    d.DialogResult = 0;
    SetAutoInvoice(st_);
    // A receipt printed for this sale as it stands at an OK that did not record it (a full disk, a held
    // store) is the sale's receipt: it is not printed twice, and the sale is recorded at the time it shows.
    auto& printedBefore = st_.ReceiptPrinted;
    const std::string printedNow = printing ? ReceiptPrintedFingerprint(st_, m_, receiptType) : std::string();
    if (printing && !printedBefore.what.empty() && printedBefore.what == printedNow) {
        st_.TransHeader.RecordTime = printedBefore.time;
        d.PrintError.clear();
        if (kickWithReceipt) {
            try {
                kickWithReceipt->Send();  // the drawer's kick alone
            } catch (const rt::RuntimeError& e) {
                NotePrintFailure(st_, e.description());
            }
            kickWithReceipt.reset();
        }
        ui::MsgBox(WithPrintFailure(st_, "The receipt of this transaction was printed when it was first tendered; it "
                                         "is not printed again.  Print Last Receipt prints it once the transaction is "
                                         "recorded."),
                   ui::vbOKOnly + ui::vbInformation, RegisterTitle(st_));
    } else if (printing) {
        printedBefore = {};
        Frame1->show();
        ui::DoEvents();
        d.PrintError.clear();
        printReceipt(receiptType);
        if (kickWithReceipt) {
            // What the receipt did not take with it (a receipt that failed: the kick alone).
            try {
                kickWithReceipt->Send();
            } catch (const rt::RuntimeError& e) {
                NotePrintFailure(st_, e.description());
            }
            kickWithReceipt.reset();
        }
        if (d.DialogResult != 0) {
            screen_.SetMousePointer(RegisterPointer(st_));
            Frame1->hide();
            t.PrinterFailed = 1;
            if (ui::MsgBox(WithPrintFailure(st_, "A printer error occurred which may have prevented a receipt from being "
                                                 "printed.  Do you want to record this transaction anyway?"),
                           ui::vbYesNo + ui::vbQuestion, RegisterTitle(st_)) != ui::vbYes) {
                m_.Recording = 0;
                Command2_Click();
                return;
            }
        } else {
            printedBefore = {printedNow, st_.TransHeader.RecordTime};
        }
    }
    if (receiptType >= 0 && receiptType <= 2) fileReceipt(receiptType, false);
    record();
}

bool Tender::cardStep() {
    if (cell(SysDefCell::ChargeProgram) == 0) return true;
    auto& d = st_.DialogExchange;
    bool signature = false;
    for (int slot : CardSlots(st_)) {
        const Money amount = st_.TenderState.Amount[static_cast<size_t>(slot)];
        if (!(amount > Money())) continue;
        if (st_.TransHeader.SalesReturn != 0) {
            ui::MsgBox("The charge card return must also be processed as a return/refund within the Charge Card "
                       "Program",
                       ui::vbOKOnly + ui::vbInformation, "Sales Return with Credit Card");
            return true;
        }
        // A slot already authorised for this amount is not charged again.
        if (CardAlreadyTaken(st_, m_, slot)) continue;
        d.DialogResult = 0;
        m_.DialogOpen = 1;
        d.ChargeAmount = amount;
        const int16_t result = chargeCard(slot);
        ui::DoEvents();
        KeptCard& kept = m_.Cards[static_cast<size_t>(slot)];
        kept = KeptCard{};
        if (result > 0) kept = KeptCard{result, amount};
        signature = signature || result == 2;
    }
    ui::DoEvents();
    for (int slot : CardSlots(st_)) {
        const auto k = static_cast<size_t>(slot);
        if (st_.TenderState.Amount[k] > Money() && !CardAlreadyTaken(st_, m_, slot)) return false;
    }
    if (signature &&
        ui::MsgBox("Remove the Charge Slip and have the customer sign it.  Then Press OK to record transaction & "
                   "print receipt.",
                   ui::vbOKCancel + ui::vbInformation, "Remind Customer to Sign Charge Slip") != ui::vbOK)
        return false;
    return true;
}

void Tender::record() {
    auto& d = st_.DialogExchange;
    PostingRun run;
    const auto count = static_cast<size_t>(std::max<int>(0, st_.TenderState.GiftCertCount));
    run.giftCertNumbers.assign(m_.GiftCertNumbers.begin(),
                               m_.GiftCertNumbers.begin() + static_cast<std::ptrdiff_t>(
                                                                std::min(count, m_.GiftCertNumbers.size())));
    bool recorded = false;
    try {
        recorded = PostRecording(st_, run);
    } catch (const RegisterStop&) {
        RollbackRecording(st_);
        throw;
    } catch (const std::exception& e) {
        // An error no step traps: rolled back first, then its text, then the rollback's box.
        RollbackRecording(st_);
        d.PostFailed = 1;
        ui::Beep();
        ui::MsgBox(rt::DescriptionOf(e), ui::vbOKOnly + ui::vbInformation, RegisterTitle(st_));
    }
    if (!recorded) {
        d.PostFailed = 1;
        if (st_.TransHeader.Recalled != 0) m_.ClearOnCancel = 1;
        notRecorded(!st_.RecordingDoubt.open());
        return;
    }
    this->recorded(false);
    if (run.afterSaved) std::rethrow_exception(run.afterSaved);
}

void Tender::recorded(bool stored) {
    Frame1->hide();
    screen_.SetMousePointer(RegisterPointer(st_));
    ForgetCardResults(m_);
    m_.MessageText = stored ? kStoredText : kRecordedText;
    commonexit();
    if (!stored && cell(SysDefCell::LockBetweenTransactions) != 0) {
        st_.DialogExchange.DialogResult = 0;
        lockRegister();
        screen_.updatetransbox();
    }
}

void Tender::notRecorded(bool told) {
    // A recording whose save is in doubt has said so in its own box: it is not told as not recorded, and its
    // receipt waits for the answer. One not recorded keeps the last receipt of the one before.
    if (told) DropLastReceipt(st_);
    if (told) {
        ui::Beep();
        m_.MessageText = NotRecordedText();
        ui::MsgBox(m_.MessageText, ui::vbOKOnly + ui::vbInformation, "Transaction Rollback");
    }
    screen_.SetMousePointer(RegisterPointer(st_));
    Frame1->hide();
    m_.Recording = 0;
    Command2_Click();
}

void Tender::lockRegister() {
    if (ShowSignOn(st_, SignOnMode::RegisterLocked, this) == SignOnOutcome::EndProgram)
        stop_ = std::make_exception_ptr(RegisterStop("The register was not signed on again."));
}

void Tender::commonexit() {
    // The sale is recorded (or stored): memory run out in a step of the exit stops none of the others, and
    // the window ends as recorded, never left open to be tendered again; the box of it comes after (the
    // door's). The lines are cleared for the next sale on a second try where the first ran out.
    std::exception_ptr outOfMemory;
    const auto step = [&](auto&& f) {
        try {
            Quietly(f);
        } catch (const std::bad_alloc&) {
            if (!outOfMemory) outOfMemory = std::current_exception();
        }
    };
    // Recorded or stored: its receipt is the last receipt now.
    step([&] { KeepLastReceipt(st_); });
    auto& n = st_.Numbering;
    const bool stored = m_.MessageText == kStoredText;
    st_.TransHeader.Stored = stored ? 1 : 0;
    step([&] { TFILE(st_, 1); });
    n.LastSequence = n.Sequence;
    n.LastBlock = n.Block;
    step([&] { CloseAll(st_); });
    step([&] { st_.DialogExchange.DialogMessage = m_.MessageText; });
    step([&] { ShowTrecorded(st_, this); });
    if (stored) n.LastSequence = -1;
    if (st_.TenderState.PrinterFailed == 0) step([&] { reversePaper(); });
    st_.TenderState.SummaryShown = 0;
    ForgetCardResults(m_);
    try {
        Quietly([&] { NewTransaction(st_, screen_, 0); });
    } catch (const std::bad_alloc&) {
        if (!outOfMemory) outOfMemory = std::current_exception();
        step([&] { NewTransaction(st_, screen_, 0); });
    }
    m_.DialogOpen = 0;
    // The window is hidden before its summary rows: hidden with it, they are let go of without each one
    // marking the window for a repaint that nobody sees (no event runs between the two).
    done(QDialog::Accepted);
    step([&] { clearsummary(); });
    if (outOfMemory) std::rethrow_exception(outOfMemory);
}

void Tender::storeTransaction(int& KeyCode) {
    auto& d = st_.DialogExchange;
    auto& t = st_.TenderState;
    KeyCode = 0;
    // An earlier recording or storing whose save was not known is asked about first, as OK asks.
    switch (SettleRecordingDoubt(st_)) {
    case RecordingDoubtOutcome::NotKnown: return;
    case RecordingDoubtOutcome::Recorded: return recorded(false);
    case RecordingDoubtOutcome::Stored: return recorded(true);
    case RecordingDoubtOutcome::None: break;
    }
    DropLastReceipt(st_);
    m_.DialogOpen = 1;
    d.DialogResult = 0;
    const int16_t choice = ShowWO(st_, this);
    ui::DoEvents();
    st_.TransHeader.RecordTime = rt::Format(rt::Now(), "hh:mm:ss");
    if (choice != 2 && choice != 3) {
        t.PrinterFailed = 1;
        return;
    }
    const int receiptType = cell(SysDefCell::DefaultReceiptType);
    // The statement text the stored receipt ends with, read before anything is stored, as OK reads it: one
    // that cannot be read stores nothing, and the transaction stays in the tender window.
    SaleStatement statement(st_);
    if (!statement.Read(receiptType, SaleStatement::Work::Storing)) {
        Text1[static_cast<size_t>(m_.CurrentSlot)]->setFocus();
        return;
    }
    if (choice == 2 && receiptType == 1) t.PrinterFailed = 0;
    if (receiptType >= 0 && receiptType <= 2) fileReceipt(receiptType, true);
    if (choice == 3 && receiptType == 1) t.PrinterFailed = 1;
    // The open-transaction row and its receipt's row in a transaction of their own; its boxes wait until the
    // store is let go. The journal record is laid first and counts once the rows are committed (commonexit's
    // TFILE).
    st_.LaidJournal = LayJournal(st_, JournalEntryRecord::Stored, rt::Trim(st_.Numbering.NumberText));
    if (!PostStored(st_)) {
        // Nothing was stored (or whether it was is not known: its entry is kept with the doubt, and the next
        // OK or Store asks the server first): the transaction stays in the tender window.
        DropJournal(st_, st_.LaidJournal);
        st_.LaidJournal = JournalEntryRecord{};
        Text1[static_cast<size_t>(m_.CurrentSlot)]->setFocus();
        return;
    }
    // The receipt window opens on the receipt filed with the stored transaction.
    if (choice == 2) {
        d.DialogResult = 0;
        m_.DialogOpen = 1;
        st_.Numbering.PastBlock = st_.Numbering.Block;
        st_.Numbering.PastSequence = st_.Numbering.Sequence;
        previewReceipt();
        ui::DoEvents();
        if (d.DialogResult == -12) t.PrinterFailed = 1;
    }
    m_.MessageText = kStoredText;
    commonexit();
}

// ---- the station's services ------------------------------------------------------------------------------

int16_t Tender::chargeCard(int slot) {
    (void)slot;
    return ShowCardWindow(st_, devices_, this);
}

void Tender::openDrawer() { OpenDrawer(st_, devices_); }

void Tender::printReceipt(int type) {
    if (type == 0) return Print40(st_, devices_);
    if (type == 1) return Print55(st_, devices_);
    Print80(st_, devices_);
}

void Tender::fileReceipt(int type, bool openTransaction) {
    if (type < 0 || type > 2) return;  // no receipt is filed for any other layout
    if (openTransaction) st_.OpenTransactionReceipt = 1;
    if (type == 1) return File55(st_, devices_);
    if (type == 2) return File80(st_, devices_);
    File40(st_, devices_);
}

void Tender::reversePaper() { ReversePaper(st_, devices_); }

void Tender::previewReceipt() { ShowReceiptWindow(st_, devices_, this); }

void Tender::Command2_Click() {
    // While OK records, Cancel (and the close that comes here) would give back the number being recorded.
    if (inputHeld()) return;
    DropCardResults(st_, m_, true);
    done(QDialog::Rejected);
    removePanelControls();
    try {
        CancelTender(st_, screen_, m_);
    } catch (const RegisterStop&) {
        stop_ = std::current_exception();
    }
}

std::exception_ptr Tender::takeStop() {
    std::exception_ptr e = stop_;
    stop_ = nullptr;
    return e;
}

void ShowTender(RegisterState& st, SalesScreen& screen, StationDevices& devices, QWidget* owner) {
    std::unique_ptr<Tender> own;
    Tender* t = owner ? owner->findChild<Tender*>("Tender", Qt::FindDirectChildrenOnly) : nullptr;
    if (!t) {
        try {
            t = new Tender(st, screen, devices, owner);
        } catch (...) {
            // The window never came up (memory ran out making it): the number taken for it goes back, as its
            // cancel gives it back.
            if (!KeepsItsNumber(st)) BumpTNum(st, BumpMode::GiveBack, TransactionLogRows());
            throw;
        }
        if (!owner) own.reset(t);
    }
    ui::RunModal(*t);
    if (std::exception_ptr stop = t->takeStop()) std::rethrow_exception(stop);
}
