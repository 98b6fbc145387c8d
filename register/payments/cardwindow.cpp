/*
 * Asks the cashier for a card, sends the charge to the card program as a file, waits for its
 * answer file and prints the slip. ShowCardWindow runs it modally: Form_Load takes the caller's
 * mode and amount from the shared DialogExchange, keys or a swipe fill the boxes, and
 * TransOk1_Click checks them and builds the request. One of two exchanges, chosen by the charge
 * program setting, then frees the answer's name, marks the time, writes the request and polls in
 * waitForAnswer. While that wait runs, waiting_ shuts out keys, buttons and closing. An approval
 * goes through authorised to the slip, and finish hands the result back in the same
 * DialogExchange.
 */
#include "register/payments/cardwindow.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFrame>
#include <QPainter>
#include <QPixmap>
#include <exception>

#include "common/damagedfile.h"
#include "common/enums.h"
#include "common/filenames.h"
#include "common/posboth.h"
#include "platform/files/filetable.h"
#include "platform/files/folders.h"
#include "platform/files/handle.h"
#include "platform/files/paths.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"
#include "platform/ui/touchdialog.h"
#include "platform/ui/touchpads.h"
#include "register/payments/cardfolder.h"
#include "register/receipts/printer.h"
#include "register/receipts/printerselect.h"

namespace {

const std::string kCrCr = "\r\r";

// Deletes a name of the exchange, never opening what holds it; a name that cannot be freed is no matter here.
void Remove(const std::string& path) { (void)FreeCardName(path); }

// Frees the answer's name before the request is sent; says so when an old answer cannot be removed (nothing
// is sent then: it would be taken as this request's answer).
bool AnswerNameFreed(const std::string& answer) {
    if (FreeCardName(answer)) return true;
    ui::MsgBox("Unable to send the card request: the answer " + answer +
                   " of an earlier request is in the way and cannot be removed.",
               ui::vbCritical, "Path Error");
    return false;
}

// Says why a request was not written: a name held by what cannot be removed, or a folder not reached.
// A card request (or the data folder's copy of it) that could not be written: nothing was sent, and the box
// names the file, or the folder that holds it where that is not there.
void RequestNotWritten(const std::exception& e, const std::string& file, const std::string& folder) {
    // The cast gives null for an exception that is not a RuntimeError; such a failure has no
    // number to judge by, so it gets the folder message below.
    const auto* error = dynamic_cast<const rt::RuntimeError*>(&e);
    if (error && error->number() == rt::err::kFileAlreadyExists)
        ui::MsgBox("Unable to write the card request " + file +
                       ": something of that name is in the way and cannot be removed.",
                   ui::vbCritical, "Path Error");
    else if (!error || error->number() == rt::err::kPathNotFound || !suite::FolderReachable(folder))
        ui::MsgBox("Unable to find path: " + folder, ui::vbCritical, "Path Error");
    else
        ui::MsgBox("Unable to write " + suite::ShownPath(file) + ": " + files::Reason(*error, files::ResolvePath(file)) +
                       ".  The card was not charged.",
                   ui::vbCritical, "Path Error");
}

// Boxes and captions share the height 324, so a caption and a box given the same top stand on one
// line.
QLineEdit* Box(QWidget* parent, int left, int top, int width) {
    auto* b = new QLineEdit(parent);
    b->setGeometry(ui::tw(left), ui::tw(top), ui::tw(width), ui::tw(324));
    return b;
}

// A caption ends at 120 + 2800 = 2920 and the boxes start at 3000, so the right-aligned text stops
// just short of its box.
QLabel* Caption(QWidget* parent, const char* text, int top) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setGeometry(ui::tw(120), ui::tw(top), ui::tw(2800), ui::tw(324));
    return l;
}

}  // namespace

// The pictures shown in place of the address-verification boxes: a card's face or its back.
QPixmap Transaction::CardPicture(bool back, int width, int height) {
    // A new QPixmap holds undefined pixels, so it is made transparent before the rounded card is
    // drawn; otherwise the corners outside the card would show them.
    QPixmap pixmap(width, height);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card(2, 2, width - 4, height - 4);
    p.setPen(QPen(QColor(40, 40, 90), 1.5));
    p.setBrush(QColor(210, 220, 245));
    p.drawRoundedRect(card, 6, 6);
    // All parts are placed as shares of the width and height, so the picture keeps its look at
    // another size. The back gets a dark band and a white strip, the face a chip and a row of #
    // signs in place of a number.
    if (back) {
        p.fillRect(QRectF(2, height * 0.2, width - 4, height * 0.22), QColor(30, 30, 30));
        p.fillRect(QRectF(width * 0.1, height * 0.58, width * 0.6, height * 0.14), Qt::white);
    } else {
        p.setBrush(QColor(220, 190, 90));
        p.drawRoundedRect(QRectF(width * 0.12, height * 0.3, width * 0.18, height * 0.22), 2, 2);
        p.setPen(QColor(40, 40, 90));
        p.drawText(QRectF(width * 0.1, height * 0.62, width * 0.85, height * 0.25), "#### #### #### ####");
    }
    return pixmap;
}

// Builds the boxes common to both forms first, then the touch keys or the keyboard form, then the
// key handlers. Form_Load comes last because it clears, fills and focuses the widgets made here.
Transaction::Transaction(RegisterState& st, StationDevices& devices, QWidget* parent)
    : ui::Dialog(parent), st_(st), devices_(devices) {
    setObjectName("Transaction");
    setWindowTitle("Process Charge Card Transaction");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(ui::tw(9810), ui::tw(7650));
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);

    const bool touchForm = st.Build == RegisterBuild::Touch;
    Caption(this, "Card Number:", 480);
    CCNumber = Box(this, 3000, 480, 2412);
    Caption(this, "Card Issuer:", 960);
    CCIssuer = Box(this, 3000, 960, 1212);
    Caption(this, "Card Member:", 1440);
    CCMember = Box(this, 3000, 1440, 2412);
    Caption(this, "Expiration Date (mmyy):", 1920);
    CCDate = Box(this, 3000, 1920, 1212);
    Caption(this, "Amount:", 2400);
    CCAmount = Box(this, 3000, 2400, 1212);
    CCAmount->setText("0.00");
    Label6 = Caption(this, "Zip Code:", 2880);
    Text1 = Box(this, 3000, 2880, 1212);
    Label7 = Caption(this, "Address:", 3360);
    Text2 = Box(this, 3000, 3360, 2412);
    // The address boxes start hidden and disabled; showAddress switches both states together, so a
    // hidden box cannot take the focus.
    for (QWidget* w : {static_cast<QWidget*>(Label6), static_cast<QWidget*>(Label7), static_cast<QWidget*>(Text1),
                       static_cast<QWidget*>(Text2)})
        w->hide();
    Text1->setEnabled(false);
    Text2->setEnabled(false);
    auto button = [this](const char* caption, int top, int width, int height) {
        QPushButton* b = touch::CommandButton(this, caption);
        b->setGeometry(ui::tw(6195), ui::tw(top), ui::tw(width), ui::tw(height));
        return b;
    };
    TransOK1 = button("&Process", 420, 1305, 735);
    TransCancel = button("&Cancel", 1296, 1308, 732);
    vaBtn1 = button("&AVS", 3045, 1305, 735);
    QObject::connect(TransOK1, &QPushButton::clicked, this, [this] { TransOk1_Click(); });
    QObject::connect(TransCancel, &QPushButton::clicked, this, [this] { TransCancel_Click(); });
    QObject::connect(vaBtn1, &QPushButton::clicked, this, [this] { vaBtn1_Click(); });

    if (touchForm) {
        // Index 0 is the card's face and 1 its back. Both lie where the address boxes open, which
        // is why showAddress hides one set when it shows the other.
        const int pictureLeft[2] = {2112, 3864};
        for (size_t i = 0; i < 2; ++i) {
            Picture1[i] = new QLabel(this);
            Picture1[i]->setGeometry(ui::tw(pictureLeft[i]), ui::tw(3120), ui::tw(1284), ui::tw(792));
            Picture1[i]->setPixmap(CardPicture(i == 1, ui::tw(1284), ui::tw(792)));
        }
        pads_ = new touch::TouchPads(this);
        vaBtn2 = pads_->erase(button("&Erase", 2169, 1305, 735), [this] { vaBtn2_Click(); });
        auto* frame2 = new QFrame(this);
        frame2->setGeometry(ui::tw(7875), ui::tw(225), ui::tw(1860), ui::tw(7320));
        frame2->setStyleSheet("background-color: rgb(128, 128, 128);");
        frame2->lower();
        // Rows are 880 apart and keys 840 high, which leaves a gap of 40 between them.
        const int rows[8] = {200, 1080, 1960, 2840, 3720, 4600, 5480, 6360};
        // 1 2 / 3 4 / 5 6 / 7 8 / 9 0 / . << / previous, next / caret left, right
        const int order[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 10, 11, 12, 13, 14, 15};
        // k is the place on the two-column grid and i the key's own number. For k = 9, order gives
        // key 0, placed in the right column (960) of row 4 (3720). The key is stored and its click
        // reported under i, so moving keys about means changing order alone.
        for (int k = 0; k < 16; ++k) {
            const int i = order[k];
            QPushButton* key = pads_->plainKey(touch::NumberPadCaption(i, false), [this, i] { Tnumber1_Click(i); });
            // The parent is changed before the geometry is set: Qt moves a widget to the corner of
            // its new parent, and the coordinates below count from the frame.
            key->setParent(frame2);
            key->setGeometry(ui::tw(k % 2 == 0 ? 120 : 960), ui::tw(rows[k / 2]), ui::tw(760), ui::tw(840));
            touch::SetFont(key, i == 10 ? 24 : 18, true);
            Tnumber1[static_cast<size_t>(i)] = key;
        }
        auto* frame1 = new QFrame(this);
        frame1->setGeometry(ui::tw(90), ui::tw(4050), ui::tw(7740), ui::tw(3480));
        frame1->setStyleSheet("background-color: rgb(128, 128, 128);");
        frame1->lower();
        // Keys stand nine to a row. Key 9 is slot 9, so column 0 of row 1: left 120, top 1080. Key
        // 27 takes slot 26, column 8 of row 2: left 6840, top 1960. Key 26 is the wide bar below
        // the three rows and uses no slot.
        for (int i = 0; i < 28; ++i) {
            ui::ColorButton* key = pads_->boldKey(touch::LetterCaption(i), i == 26 ? 12 : 18, [this, i] { Letters1_Click(i); });
            key->setParent(frame1);
            if (i == 26) {
                key->setGeometry(ui::tw(1485), ui::tw(2925), ui::tw(4680), ui::tw(435));
            } else {
                const int slot = i == 27 ? 26 : i;  // "<<" closes the third row after Z
                key->setGeometry(ui::tw(120 + 840 * (slot % 9)), ui::tw(200 + 880 * (slot / 9)), ui::tw(760), ui::tw(840));
            }
            Letters1[static_cast<size_t>(i)] = key;
        }
    }
    touch::TabChain({CCNumber, CCIssuer, CCMember, CCDate, CCAmount, Text1, Text2, TransOK1, TransCancel, vaBtn2, vaBtn1});

    // These numbers are the indexes that box() looks up, so the two lists must keep the same
    // order.
    if (touchForm) {
        ui::On(CCNumber).GotFocus = [this] { gotFocus(0); };
        ui::On(CCIssuer).GotFocus = [this] { gotFocus(1); };
        ui::On(CCMember).GotFocus = [this] { gotFocus(2); };
        ui::On(CCDate).GotFocus = [this] { gotFocus(3); };
        ui::On(CCAmount).GotFocus = [this] { gotFocus(4); };
        ui::On(Text1).GotFocus = [this] { gotFocus(5); };
        ui::On(Text2).GotFocus = [this] { gotFocus(6); };
    } else {
        keyboardForm();
    }
    // The number box needs handlers of its own because gotFocus turns KeyPreview off while it has
    // the focus. Its KeyDown passes on to the form's, so the arrows and function keys work there
    // too.
    ui::On(CCNumber).KeyDown = [this](int& KeyCode, int Shift) { CCNumber_KeyDown(KeyCode, Shift); };
    ui::On(CCNumber).KeyPress = [this](int& KeyAscii) { CCNumber_KeyPress(KeyAscii); };

    Form_Load();
}

// Covers a window destroyed without finish; after finish, the unloaded_ flag makes this second
// call do nothing.
Transaction::~Transaction() { Form_Unload(); }

// Read from the settings at each call, not kept from the opening of the window.
int Transaction::mode() const { return st_.Settings.cell(SysDefCell::ChargeProgram); }

// Turns a field number into its box. A number outside 0 to 6 gives the card-number box, so callers
// always get a box to focus.
QLineEdit* Transaction::box(int16_t field) const {
    const std::array<QLineEdit*, 7> boxes = {CCNumber, CCIssuer, CCMember, CCDate, CCAmount, Text1, Text2};
    return field >= 0 && field < 7 ? boxes[static_cast<size_t>(field)] : CCNumber;
}

void Transaction::Form_Load() {
    suite::CenterFullScreen(*this, parentWidget() ? ui::Top(*parentWidget()->window()) : 0);
    CardEntry = CardEntryRecord{};
    // DialogResult carries the caller's mode in and the window's result out. It is read first and
    // then zeroed, so a window that ends without setting a result reads as 0.
    CardEntry.CallerMode = st_.DialogExchange.DialogResult;
    st_.DialogExchange.DialogResult = 0;
    ClearChargeRequest(ChargeRequest);
    CardEntry.AvsShown = false;
    PlaceMultiChargeFolder(st_);
    vaBtn1->setEnabled(st_.Settings.cell(SysDefCell::UseAvs) != 0);
    processorCode_ = st_.ChargeSettings.ProcessorCode;
    merchantNumber_ = st_.ChargeSettings.MerchantNumber;
    CCNumber->clear();
    CCIssuer->clear();
    CCMember->clear();
    CCDate->clear();
    CardEntry.SentinelCount = 0;
    CardEntry.SwipeMode = false;
    // The amount always shows two decimals and at least one digit before the point: 12.5 becomes
    // 12.50.
    CCAmount->setText(QString::fromStdString(rt::Format(st_.DialogExchange.ChargeAmount, "#####0.00")));
    // Folder and base name are joined with nothing between them, so ProgramFolder must already end
    // in a separator. The .INP, .OUT and .PRO names of the fixed-record exchange are built on this
    // base.
    CardEntry.RequestBase = st_.ChargeSettings.ProgramFolder + st_.ChargeSettings.BaseName;
    // The last exchange's files: a request left behind and an answer that came after the wait ended.
    SweepCardExchangeFiles(st_);
    // Image2 is used on the strength of this test of Label8, so a form that makes the label must
    // make the image as well.
    if (Label8) {
        const bool multiCharge = mode() == ChargeMode::MultiCharge;
        Label8->setVisible(multiCharge);
        Image2->setVisible(multiCharge);
    }
    WarnCardProgramNotRunning(st_);
    ChargeRequest.ConstantCode = "1";
    if (pads_) {
        touch::ColourKeys(Tnumber1, 16, 10, st_.TouchSettings.LetterKeyColour, st_.TouchSettings.FunctionKeyColour);
        touch::ColourKeys(Letters1, 28, 25, st_.TouchSettings.LetterKeyColour, st_.TouchSettings.FunctionKeyColour);
    }
    CCNumber->setFocus();
}

// Runs its work once, from finish or from the destructor. The request and the swipe text hold the
// card's data, so both are emptied here. The printer has to be chosen again because
// chooseSlipPrinter may have switched to another one for the slip.
void Transaction::Form_Unload() {
    if (unloaded_) return;
    unloaded_ = true;
    ClearChargeRequest(ChargeRequest);
    CardEntry.SwipeText.clear();
    // The receipt printer becomes the current printer again.
    if (devices_.Printer) SelectPrinter(st_, *devices_.Printer);
}

// The one way out for Process, Cancel and reject. closing_ is set before the dialog is ended, so
// any of those three reached while it closes returns at once and cannot overwrite the result. 0
// ends the dialog as rejected, any other result as accepted.
void Transaction::finish(int16_t result) {
    st_.DialogExchange.DialogResult = result;
    closing_ = true;
    Form_Unload();
    QDialog::done(result == 0 ? QDialog::Rejected : QDialog::Accepted);
}

// ---- focus and keys ------------------------------------------------------------------------------------

void Transaction::gotFocus(int16_t field) {
    if (field == 0) {
        KeyPreview = false;  // the card-number box takes its own keys
    } else if (CardEntry.FocusField == 0) {
        // The move away from the number box is noticed only here, when another box gets the focus
        // while FocusField is still 0. If CardNumberLeft opens the address boxes, vaBtn1_Click
        // sends the focus back to the number box. The return below then keeps FocusField at 0;
        // storing the new field would send the touch keys to the wrong box.
        const bool avs = CardEntry.AvsShown;
        CardNumberLeft();
        if (CardEntry.AvsShown != avs) return;  // the address boxes opened and the focus went back
    }
    CardEntry.FocusField = field;
}

void Transaction::CardNumberLeft() {
    KeyPreview = true;
    CCIssuer->setText(QString::fromStdString(CardIssuer(rt::Trim(CCNumber->text().toStdString()))));
    // Only a number confirmed with Enter has SwipeFlag "0", so a swiped card does not open the
    // address boxes by itself. The AvsShown test matters because vaBtn1_Click is a toggle: without
    // it, leaving the number box a second time would close them again.
    if (ChargeRequest.SwipeFlag == "0" && !CCNumber->text().isEmpty() &&
        st_.Settings.cell(SysDefCell::UseAvs) != 0 && !CardEntry.AvsShown)
        vaBtn1_Click();
}

// Setting KeyCode to 0 marks the key as used, so the box with the focus does not act on it too.
// During the wait every key is swallowed this way.
void Transaction::Form_KeyDown(int& KeyCode, int Shift) {
    if (waiting_) {
        KeyCode = 0;
        return;
    }
    (void)Shift;
    switch (KeyCode) {
        case ui::vbKeyUp: KeyCode = 0; ui::TabFocus(0); return;
        case ui::vbKeyDown: KeyCode = 0; ui::TabFocus(1); return;
        case ui::vbKeyF3: KeyCode = 0; vaBtn1_Click(); return;
        case ui::vbKeyF5:
            if (!vaBtn2) return;  // no Erase button in the keyboard build
            KeyCode = 0;
            vaBtn2_Click();
            return;
        default: return;
    }
}

void Transaction::CCNumber_KeyDown(int& KeyCode, int Shift) { Form_KeyDown(KeyCode, Shift); }

void Transaction::Form_KeyPress(int& KeyAscii) {
    if (waiting_) {
        KeyAscii = 0;
        return;
    }
    // Enter (13) stands for Process and Escape (27) for Cancel. Process disables its button while
    // it works, and the test keeps Enter from starting it a second time.
    if (KeyAscii == 13) {
        KeyAscii = 0;
        if (TransOK1->isEnabled()) TransOk1_Click();
    } else if (KeyAscii == 27) {
        KeyAscii = 0;
        TransCancel_Click();
    }
}

// Tells a keyed number from a swipe, which arrives as fast typing into the same box. A % starts
// swipe mode and each ? after it is counted and still typed. Once two are counted and the box
// holds at least 70 characters, the next key hands the text to readSwipe and is itself dropped.
void Transaction::CCNumber_KeyPress(int& KeyAscii) {
    if (waiting_) {
        KeyAscii = 0;
        return;
    }
    if (KeyAscii == 27) {
        KeyAscii = 0;
        TransCancel_Click();
        return;
    }
    // This is the text before the current key is added. At the first key of an entry it is
    // therefore still empty.
    const std::string text = CCNumber->text().toStdString();
    // Enter confirms a keyed number and then still runs Process when the expiry is in: the key is
    // consumed at the first step but remains the key pressed.
    const bool enter = KeyAscii == 13;
    try {
        // An empty box means a new entry, so the marks of a broken-off swipe are dropped. This
        // must come before the % test below: the % is itself the first key, and a later reset
        // would switch swipe mode off again.
        if (rt::Trim(text).empty()) {
            CardEntry.SwipeMode = false;
            CardEntry.SentinelCount = 0;
            CCDate->clear();
        }
        if (KeyAscii == '%') CardEntry.SwipeMode = true;
        if (KeyAscii == '?' && CardEntry.SwipeMode) {
            ++CardEntry.SentinelCount;
            return;
        }
        if (KeyAscii == 13 && !CardEntry.SwipeMode) {
            KeyAscii = 0;
            // Set before the focus moves to the expiry box, because on the touch form that move
            // runs CardNumberLeft, which reads the flag to decide on the address boxes.
            ChargeRequest.SwipeFlag = "0";
            const std::string number = rt::Trim(text);
            if (!CardNumberValid(number)) {
                ui::Beep();
                ui::MsgBox("Invalid Card Number", ui::vbCritical, "Error");
                CCNumber->setFocus();
                return;
            }
            ChargeRequest.CardNumber = number;
            CCIssuer->setText(QString::fromStdString(CardIssuer(number)));
            CCDate->setFocus();
        }
        if (CardEntry.SentinelCount >= 2 && text.size() >= 70) {
            KeyAscii = 0;
            readSwipe(text);
            return;
        }
        if (enter) {
            KeyAscii = 0;  // Enter types nothing into the box
            // With four characters already in the expiry box, the Enter that confirmed the number
            // also starts Process. With an empty one it has only moved the focus there.
            if (rt::Trim(CCDate->text().toStdString()).size() == 4 && TransOK1->isEnabled()) TransOk1_Click();
        }
    } catch (const std::exception&) {
        KeyAscii = 0;
        entryError();
    }
}

// Splits the swiped text and fills the boxes from it. TransOk1_Click later takes number, member
// and expiry from the boxes again, so a correction by hand counts; the track data comes from here
// alone. Text that ReadSwipe cannot take apart clears the entry instead.
void Transaction::readSwipe(const std::string& text) {
    CardEntry.SwipeText = rt::Trim(text);
    ChargeRequest.SwipeFlag = "1";
    const std::optional<SwipeData> swipe = ReadSwipe(text);
    if (!swipe) {
        entryError();
        return;
    }
    ChargeRequest.TrackData = swipe->TrackData;
    ChargeRequest.CardNumber = swipe->CardNumber;
    CCIssuer->setText(QString::fromStdString(CardIssuer(swipe->CardNumber)));
    ChargeRequest.CardMember = swipe->CardMember;
    ChargeRequest.ExpiryDate = swipe->ExpiryDate;
    // Brings the text to exactly 20 characters: a 16-digit number gains four spaces, and a longer
    // member name is cut. Readers of these boxes must trim, as TransOk1_Click does.
    auto padded = [](std::string s) {
        s.resize(20, ' ');
        return QString::fromStdString(s);
    };
    CCNumber->setText(padded(ChargeRequest.CardNumber));
    CCMember->setText(padded(ChargeRequest.CardMember));
    CCDate->setText(QString::fromStdString(ChargeRequest.ExpiryDate));
    CCAmount->setFocus();
    ui::DoEvents();
}

// Emptying the number box also ends swipe mode, since CCNumber_KeyPress resets its marks at the
// next key when it finds the box empty.
void Transaction::entryError() {
    ui::MsgBox("Card Number Entry Error, Please try again", ui::vbExclamation, "Card Error");
    CCIssuer->clear();
    CCNumber->clear();
    CCDate->clear();
    CCMember->clear();
    CCNumber->setFocus();
    ui::DoEvents();
}

void Transaction::Tnumber1_Click(int index) {
    if (waiting_) return;
    // NumberPadAction is given no box, so the focus must first be back in the one last used.
    // DoEvents lets that focus change run its handlers before the key acts.
    box(CardEntry.FocusField)->setFocus();
    ui::DoEvents();
    touch::NumberPadAction(index, false);
}

void Transaction::Letters1_Click(int index) {
    if (waiting_) return;
    QLineEdit* target = box(CardEntry.FocusField);
    target->setFocus();
    ui::DoEvents();
    touch::TypeLetter(target, index);
}

void Transaction::vaBtn1_Click() {
    if (waiting_) return;
    // The flag is turned before the focus moves, because gotFocus compares it before and after to
    // learn that the address boxes opened.
    CardEntry.AvsShown = !CardEntry.AvsShown;
    showAddress(CardEntry.AvsShown);
    CCNumber->setFocus();
}

// Text typed into the address boxes stays when they are hidden, but TransOk1_Click reads it only
// while AvsShown is set. Pictures a form does not have are null and passed over.
void Transaction::showAddress(bool on) {
    for (QWidget* w : {static_cast<QWidget*>(Label6), static_cast<QWidget*>(Label7), static_cast<QWidget*>(Text1),
                       static_cast<QWidget*>(Text2)})
        w->setVisible(on);
    Text1->setEnabled(on);
    Text2->setEnabled(on);
    for (QLabel* picture : {Picture1[0], Picture1[1], Image1})
        if (picture) picture->setVisible(!on);
}

void Transaction::vaBtn2_Click() {
    if (waiting_) return;
    QLineEdit* target = box(CardEntry.FocusField);
    target->setFocus();
    target->clear();
    ui::DoEvents();
}

// ---- Process ---------------------------------------------------------------------------------------------

void Transaction::TransOk1_Click() {
    if (waiting_ || closing_) return;
    // Stays disabled through the message boxes and the wait, whose event loops could deliver
    // another click. Only refuse enables it again; after an exchange the window closes whatever
    // the outcome.
    TransOK1->setEnabled(false);
    auto refuse = [this](const char* text, int icon, const char* title, QLineEdit* focus) {
        ui::Beep();
        ui::MsgBox(text, icon, title);
        focus->setFocus();
        TransOK1->setEnabled(true);
    };
    // Trimmed because readSwipe pads the number with spaces.
    const std::string number = rt::Trim(CCNumber->text().toStdString());
    if (number.empty())
        return refuse("Invalid Card Number, Please try again!", ui::vbExclamation, "Card Error", CCNumber);
    if (!CardNumberValid(number)) return refuse("Invalid Card Number!", ui::vbCritical, "Error", CCNumber);
    if (rt::Trim(CCDate->text().toStdString()).size() != 4)
        return refuse("Invalid Expiration Date, Please enter in MMYY format!", ui::vbExclamation, "Date Error", CCDate);
    // The amount box becomes money once: this value is checked, sent and printed.
    amount_ = TypedChargeAmount(CCAmount->text().toStdString());
    // Zero, a negative amount and one that ChargeAmountFits turns down all stop here, before any
    // part of the request is filled in.
    if (!(amount_ > Money()) || !ChargeAmountFits(amount_))
        return refuse("Invalid Amount, Please try again!", ui::vbExclamation, "Amount Error", CCAmount);
    if (CardEntry.AvsShown) {
        const size_t zip = rt::Trim(Text1->text().toStdString()).size();
        // Only the length counts, after trimming. An empty zip code passes, and 12345-6789 is
        // refused because the hyphen makes it ten characters long.
        if (zip != 0 && zip != 1 && zip != 5 && zip != 9)
            return refuse("Invalid Zip Code, Please try again!", ui::vbExclamation, "Amount Error", Text1);
    }

    // The request.
    ChargeRequest.ProcessorCode = processorCode_;
    ChargeRequest.MerchantNumber = merchantNumber_;
    ChargeRequest.CardNumber = number;
    ChargeRequest.CardMember = rt::Trim(CCMember->text().toStdString());
    ChargeRequest.ExpiryDate = rt::Trim(CCDate->text().toStdString());
    ChargeRequest.Reserved1.clear();
    // A caller mode of 0 sends the current transaction's number. Any other mode sends none and
    // stamps the time into the transaction header instead.
    if (CardEntry.CallerMode != 0) {
        ChargeRequest.TransactionNumber.clear();
        st_.TransHeader.RecordTime = rt::Format(rt::Now(), "hh:mm:ss");
    } else {
        ChargeRequest.TransactionNumber = st_.Numbering.NumberText;
    }
    // With the address boxes closed, the zip code and address stay as ClearChargeRequest left them
    // at opening.
    if (CardEntry.AvsShown) {
        ChargeRequest.ZipCode = rt::Trim(Text1->text().toStdString());
        ChargeRequest.Address = rt::Trim(Text2->text().toStdString());
    }
    ChargeRequest.Amount = ChargeAmountText(amount_);
    // Any mode but these two takes the fixed-record exchange. Both exchanges return 0 for no
    // charge and 2 for an authorised one, and finish closes the window either way, so a declined
    // card is entered again from the caller.
    const bool line = mode() == ChargeMode::XCharge || mode() == ChargeMode::MultiCharge;
    finish(line ? LineExchange() : fixedRecordExchange());
}

// Polls for the answer every 100 ms in an event loop of its own, so the window keeps repainting.
// After 59 seconds it asks for more time: Yes starts a fresh 59 seconds, No ends the wait. True
// means that answered() has succeeded.
bool Transaction::waitForAnswer(const std::function<bool()>& answered, const std::string& title) {
    // The loop below still delivers clicks and keys. This flag makes the handlers drop them, so
    // nothing changes the entry or closes the window under a running exchange.
    waiting_ = true;
    bool taken = false;
    double start = rt::SteadySeconds();
    bool asking = false;
    QEventLoop loop;
    ui::Timer timer;
    timer.setInterval(100);
    timer.OnTimer = [&] {
        if (asking) return;  // the question's own event loop lets the timer tick
        // Once an answer is taken it is not asked for again: a later poll could find the name
        // empty or replace the bytes already stored.
        if (!taken) taken = answered();
        const double now = rt::SteadySeconds();
        if (now - start >= 59) {
            asking = true;
            const int answer = ui::MsgBox("Do you need additional time to finish processing the card?",
                                          ui::vbYesNo + ui::vbQuestion, title);
            asking = false;
            if (answer == ui::vbNo) {
                loop.quit();
                return;
            }
            start = rt::SteadySeconds();
            return;
        }
        if (now - start >= 60 || taken) loop.quit();
    };
    timer.setEnabled(true);
    loop.exec();
    timer.setEnabled(false);
    waiting_ = false;
    return taken;
}

// Sends the request as one fixed record in .INP and reads a fixed record from .OUT. The steps must
// keep their order: folder judged, old answer removed, time marked, request written. A request
// written before the mark could be answered by a file that then counts as too old.
int16_t Transaction::fixedRecordExchange() {
    const std::string folder = st_.ChargeSettings.ProgramFolder;
    const std::string inp = CardEntry.RequestBase + ".INP";
    const std::string out = CardEntry.RequestBase + ".OUT";
    if (RefuseCardFolder(folder) || !AnswerNameFreed(out)) return 0;
    const CardSendMark sent = MarkCardSend();
    // The request is made afresh in the card folder, never written through a link planted at its name.
    const std::string copy = st_.Station.DataPath + std::string(suite::fn::CardRequestCopy);
    // Tells the handler below which of the two writes failed, so the message names either the
    // request and the card folder, or the copy and the data folder.
    bool copying = false;
    try {
        WriteCardRequest(inp, ChargeRequestBytes(ChargeRequest));
        copying = true;
        // The copy of the last request is that request alone, whatever the file held before.
        files::ReplaceFile(copy, ChargeRequestBytes(MaskedChargeRequest(ChargeRequest)));
    } catch (const std::exception& e) {
        Remove(inp);  // the request carries the card: it does not wait for the next opening
        if (copying) RequestNotWritten(e, copy, st_.Station.DataPath);
        else RequestNotWritten(e, inp, folder);
        return 0;
    }
    std::string bytes;
    std::string refused;  // why what stood at the answer's name was not taken
    const bool answered = waitForAnswer(
        [&] {
            // Least and most are the same length, so a record still being written is not taken at
            // this poll; a later one finds it whole.
            std::optional<std::string> taken = TakeCardAnswer(out, kChargeAnswerLength, kChargeAnswerLength, sent, &refused);
            if (taken) bytes = std::move(*taken);
            return taken.has_value();
        },
        "PC-Charge Timeout");
    // Done before the outcome is looked at, so the request is gone after a timeout as well and
    // does not lie there while a message box waits.
    Remove(inp);
    if (!answered) {
        ui::Beep();
        ui::MsgBox("Charge system timed Out!" + (refused.empty() ? std::string() : "\n\n" + refused),
                   ui::vbExclamation, "Charge Card");
        return 0;
    }
    Remove(out);
    answer_ = ChargeAnswerFromBytes(bytes);
    std::string text = " Result: " + answer_.Result + "\n" + "AUTH #: " + answer_.Authorization + "\n" +
                       "  REF #: " + answer_.Reference;
    if (CardEntry.AvsShown) text += kCrCr + "AVS Response: " + AvsMeaning(answer_.AvsCode);
    // With ResultTest on, the result must equal the configured text, ignoring case and outer
    // spaces: " approved" matches "Approved". With it off, no result is turned down here, and the
    // cashier judges it from the next box.
    if (st_.ChargeSettings.ResultTest != 0 &&
        rt::UCase(rt::Trim(answer_.Result)) != rt::UCase(rt::Trim(st_.ChargeSettings.ResultText))) {
        ui::MsgBox(text + kCrCr + "Press OK to ReEnter Tender Catagory.", ui::vbOKOnly, "Credit Card Not Approved");
        return 0;
    }
    // Cancel returns 0, which the caller cannot tell from a declined card; only OK leads to the
    // slip and to 2.
    if (ui::MsgBox(text + kCrCr + "Press OK to Print Charge Slip.", ui::vbOKCancel + ui::vbInformation, "") !=
        ui::vbOK)
        return 0;
    authorised();
    return 2;
}

// Works in the same order as fixedRecordExchange, but sends one line of items under a name made
// for this exchange and keeps no copy in the data folder.
int16_t Transaction::LineExchange() {
    const std::string folder = st_.ChargeSettings.ProgramFolder;
    const std::vector<std::string> items = ChargeRequestLineItems(st_, ChargeRequest, CardEntry.SwipeText);
    // Station REG1 at 14:05:09 gives REG1_140509, with .REQ and .ANS added below. The base is kept
    // in CardEntry so that Cancel and reject can find the request.
    CardEntry.LineBase = st_.Station.StationName + "_" + rt::Format(rt::Now(), "hhnnss");
    const std::string req = folder + CardEntry.LineBase + ".REQ";
    const std::string ans = folder + CardEntry.LineBase + ".ANS";
    if (RefuseCardFolder(folder) || !AnswerNameFreed(ans)) return 0;
    const CardSendMark sent = MarkCardSend();
    try {
        WriteCardRequest(req, ChargeRequestLine(items));
    } catch (const std::exception& e) {
        Remove(req);  // a part written carries the card
        RequestNotWritten(e, req, folder);
        return 0;
    }
    std::string bytes;
    std::string refused;  // why what stood at the answer's name was not taken
    const bool answered = waitForAnswer(
        [&] {
            // An answer line has no fixed length, so one byte is enough to take it, and the bound
            // limits how much is read.
            std::optional<std::string> taken = TakeCardAnswer(ans, 1, kChargeAnswerLineBound, sent, &refused);
            if (taken) bytes = std::move(*taken);
            return taken.has_value();
        },
        "Timeout");
    Remove(req);
    if (!answered) {
        ui::Beep();
        ui::MsgBox("Charge system timed Out!" + (refused.empty() ? std::string() : "\n\n" + refused),
                   ui::vbExclamation, "Charge Card");
        return 0;
    }
    Remove(ans);
    const std::string item = ChargeAnswerLineItem(bytes);
    // Approval rests on this judgement alone; the ResultTest settings of the other exchange are
    // not consulted.
    const ChargeLineAnswer a = JudgeChargeAnswerLine(item);
    if (!a.approved) {
        ui::Beep();
        ui::MsgBox("Credit Card NOT Authorized." + kCrCr + a.extra, ui::vbCritical, "Transaction NOT Authorized");
        ui::MsgBox(kCrCr + "Press OK to ReEnter Tender Catagory.", ui::vbOKOnly, "Credit Card NOT Approved");
        return 0;
    }
    // The slip takes its approval code from here, as this exchange does not fill answer_.
    CardEntry.ApprovalCode = a.approvalCode;
    std::string text = "Credit Card Accepted and Authorized." + kCrCr + "Approval Code: " + a.approvalCode;
    if (!a.extra.empty()) text += kCrCr + a.extra;
    // This box has only OK, so an approved charge always goes on to the slip, unlike in the
    // fixed-record exchange.
    ui::MsgBox(text + kCrCr + "Press OK to Print Charge Slip.", ui::vbOKOnly + ui::vbInformation,
               "Transaction Authorized");
    authorised();
    return 2;
}

// ---- the slip --------------------------------------------------------------------------------------------

void Transaction::authorised() {
    // The text is saved before any printing, so a printer failure later does not cost the saved
    // slip. With SlipCopies at 0 the file is all that is made.
    WriteSlipText();
    chooseSlipPrinter();
    ui::DoEvents();
    if (st_.ChargeSettings.SlipCopies > 0) PrintChargeSlip();
}

namespace {

// Reads the number, issuer and member straight from the boxes, so they must not be cleared before
// the slip is printed. The answer record serves the fixed-record exchange and the approval code
// the line exchange; both are passed whichever one ran.
SlipEntry EntryOf(const Transaction& w, Money amount, const ChargeAnswerRecord& answer) {
    SlipEntry e;
    e.cardNumber = w.CCNumber->text().toStdString();
    e.issuer = w.CCIssuer->text().toStdString();
    e.member = w.CCMember->text().toStdString();
    e.amount = amount;
    e.answer = answer;
    e.approvalCode = w.CardEntry.ApprovalCode;
    return e;
}

}  // namespace

void Transaction::WriteSlipText() {
    // The card is already authorised at this point, so a font that cannot be set is passed over
    // and the slip file is written all the same.
    try {
        if (devices_.Printer) {
            int16_t kind = st_.Settings.cell(SysDefCell::PrinterDriver) == 2 ||
                                   st_.Settings.cell(SysDefCell::PrinterDriver) == 5
                               ? PrinterFontKind::Device
                               : PrinterFontKind::Receipt;
            PrinterFont(st_, devices_, kind);
        }
    } catch (const std::exception&) {
    }
    try {
        WriteSlipFile(st_, ChargeSlipLines(st_, EntryOf(*this, amount_, answer_)));
    } catch (const rt::RuntimeError& e) {
        // Nothing is kept under the name (never the slip of the card before): told, naming the file.
        const std::string slip = files::ResolvePath(suite::StationFilePath(st_, suite::fn::LastSlip));
        ui::MsgBox("The charge slip was not saved in " + slip + ": " + files::Reason(e, slip) +
                       ".  It is printed now, but Print Last Charge Slip cannot print it again.",
                   ui::vbOKOnly + ui::vbExclamation, "Charge Card");
    } catch (const std::exception&) {
    }
}

void Transaction::chooseSlipPrinter() {
    const auto& c = st_.ChargeSettings;
    if (c.SlipPrinter != "Default to Receipt Printer" && devices_.Printer) {
        try {
            for (const prn::PrinterInfo& p : devices_.Printer->Printers()) {
                // Port and device name must both match. If no printer does, or the list cannot be
                // read, the current printer stays and the slip comes out there.
                if (p.port == c.SlipPort && p.deviceName == c.SlipPrinter) {
                    devices_.Printer->SetCurrent(p);
                    break;
                }
            }
        } catch (const std::exception&) {
        }
    }
    ui::DoEvents();
}

// Prints each copy as its own job and counts down. With SlipCopies at 2, the first pass leaves 1
// and may ask before going on; the second leaves 0 and returns.
void Transaction::PrintChargeSlip() {
    const std::vector<SlipLine> lines = ChargeSlipLines(st_, EntryOf(*this, amount_, answer_));
    int copies = st_.ChargeSettings.SlipCopies;
    while (copies > 0) {
        try {
            prn::Printer& p = StationPrinter(devices_);
            prn::OneJob slip(&p);  // the slip and its cut as one job
            const int driver = st_.Settings.cell(SysDefCell::PrinterDriver);
            int16_t kind = driver == 2 || driver == 5 ? PrinterFontKind::Device : PrinterFontKind::Receipt;
            PrinterFont(st_, devices_, kind);
            for (const SlipLine& l : lines) {
                // A blank line is sent as one space so that the paper still moves on by a line.
                if (l.blank) {
                    p.Print(" ");
                    continue;
                }
                if (l.column > 1) p.Tab(l.column);
                // Continue leaves the printed line open, so the second text lands on the same line
                // at column2.
                if (l.column2 > 0) {
                    p.Print(l.text, prn::PrintEnd::Continue);
                    p.Tab(l.column2);
                    p.Print(l.text2);
                } else {
                    p.Print(l.text);
                }
            }
            // Feeds the configured number of lines before the cut, so that the last printed lines
            // are clear of it.
            for (int i = 0; i < st_.Settings.cell(SysDefCell::TapeAdvance); ++i) p.Print(" ");
            p.EndDoc();
            ui::DoEvents();
            CutPaper(st_, devices_);
            slip.Send();
        } catch (const std::exception& e) {
            // The failed job was aborted by the printer object; Retry prints every copy again.
            if (ui::MsgBox(rt::DescriptionOf(e), ui::vbRetryCancel, "Printer Error") != ui::vbRetry) return;
            copies = st_.ChargeSettings.SlipCopies;
            continue;
        }
        // Returning here after the last copy keeps the question below between copies: it is never
        // asked when none is left.
        if (--copies <= 0) return;
        if (st_.Settings.cell(SysDefCell::TapePause) != 0 &&
            ui::MsgBox("Print Another Charge Slip?", ui::vbOKCancel + ui::vbQuestion, "Mutiple Charge Slips") ==
                ui::vbCancel)
            return;
    }
}

// ---- Cancel and closing ----------------------------------------------------------------------------------

void Transaction::TransCancel_Click() {
    if (waiting_ || closing_) return;
    const bool line = mode() == ChargeMode::XCharge || mode() == ChargeMode::MultiCharge;
    // LineBase is empty until LineExchange has named a request. Without the test the name would
    // shrink to the folder and a bare .REQ.
    if (line && !CardEntry.LineBase.empty()) Remove(st_.ChargeSettings.ProgramFolder + CardEntry.LineBase + ".REQ");
    int16_t result = 0;
    // Only caller mode 0 is asked whether to record: Yes returns 1, No returns 0, and Cancel
    // leaves the window open for more entry. Other modes end with 0 without a question.
    if (CardEntry.CallerMode == 0) {
        const int answer = ui::MsgBox("Record Transaction?", ui::vbYesNoCancel + ui::vbQuestion, "Charge Card Processing");
        if (answer == ui::vbCancel) return;
        result = answer == ui::vbYes ? 1 : 0;
    }
    if (mode() == ChargeMode::PcCharge) {
        Remove(CardEntry.RequestBase + ".INP");
        Remove(CardEntry.RequestBase + ".PRO");
    }
    finish(result);
}

// Qt calls this when a dialog is dismissed by Escape or its close button. It removes the same
// request files as Cancel but ends with 0 and never asks about recording.
void Transaction::reject() {
    if (waiting_ || closing_) return;  // an exchange in progress ends with its own result
    if (mode() == ChargeMode::PcCharge) {
        Remove(CardEntry.RequestBase + ".INP");
        Remove(CardEntry.RequestBase + ".PRO");
    } else if ((mode() == ChargeMode::XCharge || mode() == ChargeMode::MultiCharge) && !CardEntry.LineBase.empty()) {
        Remove(st_.ChargeSettings.ProgramFolder + CardEntry.LineBase + ".REQ");
    }
    finish(0);
}

void Transaction::closeEvent(QCloseEvent* event) {
    // The event is ignored because waitForAnswer and the exchange that called it are still running
    // on this window and need it until they return.
    if (waiting_) {
        event->ignore();
        return;
    }
    ui::Dialog::closeEvent(event);
}

// The caller sets the mode in DialogResult and the amount in ChargeAmount beforehand. It gets back
// 0 for no charge, 1 for a transaction to be recorded after Cancel, or 2 for an authorised card.
// The window is destroyed on return, which also covers an unload not yet done.
int16_t ShowCardWindow(RegisterState& st, StationDevices& devices, QWidget* parent) {
    Transaction window(st, devices, parent);
    ui::RunModal(window);
    return st.DialogExchange.DialogResult;
}
