/*
 * Shows one product in a modal window: its data as a list of text lines, its picture, its two
 * alternates and its editable notes. ShowInfo builds the window and runs it; activation picks the
 * product code, then showproduct has the records read and fills the controls. Buttons, keys and
 * the title-bar close all pass through askToSave before the window closes or turns to an
 * alternate, and that may write the notes in a transaction. Two baselines make this work:
 * LoadedNotes holds the box's text as loaded and shows whether the cashier typed, while
 * recordRead_ and notesRead_ hold the database's state and show whether another station wrote.
 * DialogExchange.DialogResult is both the mode on entry and the answer on return.
 */
#include "platform/ui/picturefile.h"
#include "platform/ui/qtext.h"
#include "register/accounts/info.h"

#include <QCloseEvent>
#include <QPixmap>
#include <QTimer>
#include <utility>

#include "common/fieldhelpers.h"
#include "common/pictures.h"
#include "common/posboth.h"
#include "common/transaction.h"
#include "platform/db/dao.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"
#include "platform/ui/touchdialog.h"
#include "register/core/dbretry.h"
#include "register/core/lockretry.h"
#include "register/core/lookup.h"
#include "register/core/rights.h"

namespace {

// Both the notes save and the move to an alternate report their errors with this lead-in.
constexpr const char* kActionLeadIn = "In Sub INFO, vaBTN1-Click.  ERROR: ";

using ui::Q;

// A text field as shown: no longer than its size.
std::string Text(const db::Recordset& rs, std::string_view field) { return suite::ShownText(rs, field); }
// A Null field counts as zero here and in Whole, so a product with gaps in its record can still be
// listed.
Money Amount(const db::Recordset& rs, std::string_view field) { return suite::NullToZero(rs(field)).toMoney(); }
int16_t Whole(const db::Recordset& rs, std::string_view field) { return suite::NullToZero(rs(field)).toInt(); }

std::string YesNo(bool yes) { return yes ? "Yes" : "No"; }

// The notes as the database keeps them: lines ended by CR LF, as the other programs write them.
std::string StoredNotes(const QString& box) {
    // The order matters: existing CR LF pairs are first reduced to LF, otherwise the second
    // replacement would turn them into CR CR LF. "a\r\nb\nc" becomes "a\nb\nc" and then
    // "a\r\nb\r\nc".
    QString text = box;
    text.replace("\r\n", "\n");
    text.replace("\n", "\r\n");
    return text.toStdString();
}

}  // namespace

// Any code outside 1 to 4 is named a product, including the 0 that a Null type code is read as.
std::string InfoTypeName(int16_t typeCode) {
    switch (typeCode) {
        case 1: return "Service";
        case 2: return "Rental";
        case 3: return "Payment";
        case 4: return "Gift Certificate";
        default: return "Product";
    }
}

// Builds the list from two sources: descriptions and selling prices from st.CurrentProduct, the
// rest from `v`. Both must already describe the same product, or the list mixes two.
std::vector<std::string> InfoLines(RegisterState& st, const InfoProductValues& v) {
    const CurrentProductRecord& cp = st.CurrentProduct;
    const std::string& money = st.Station.MoneyFormat;
    auto m = [&](Money amount) { return rt::Format(amount, money); };
    auto plain = [](Money amount) { return rt::CStr(amount); };
    // An answer of 0 is taken as permission. The same right governs the stock line here and the
    // cost lines near the end; without it the lines are left out altogether, so row numbers are
    // not fixed.
    const bool seesStock = CheckAuthorization(st, AuthFunction::ShowInventoryCost, 1) == 0;
    // One field holds both marks, "K" or "C", so at most one of the two lines below says Yes;
    // upper case lets "k" count as well.
    const std::string kit = rt::UCase(v.KittedCarryAlong);

    std::vector<std::string> lines;
    lines.push_back("DESCRIPTION:  " + cp.DescriptionOne);
    lines.push_back("DESCRIPTION:  " + v.DescriptionTwo);
    lines.push_back("UNIT:  " + cp.SalesUnit);
    if (seesStock) lines.push_back("CURRENT INVENTORY:  " + plain(v.InventoryQty));
    lines.push_back("DUE IN:  " + plain(v.DueIn));
    lines.push_back("STANDARD PRICE:  " + m(cp.StandardPrice));
    lines.push_back("TAX CODE:  " + rt::CStr(v.TaxCode));
    lines.push_back("TYPE:  " + InfoTypeName(v.TypeCode) + "  (CODE:  " + rt::Str(v.TypeCode) + ")");
    lines.push_back("SERIAL NUMBER RECORDED:  " + YesNo(v.SerialNumber != 0));
    lines.push_back("FOOD STAMP QUALIFIED ITEM:  " + YesNo(v.FoodStamp != 0));
    lines.push_back("PROMOTIONAL SALE PRICE:  " + m(cp.PromotionalPrice));
    lines.push_back("PROMOTIONAL OVERRIDE:  " + YesNo(cp.PromotionalOR != 0));
    lines.push_back("LOCATION:  " + v.Location);
    lines.push_back("DEPARTMENT:  " + v.Department);
    lines.push_back("SKU:  " + v.SKU);
    lines.push_back("OPEN INDEXED:  " + v.OpenIndexed);
    lines.push_back("VENDOR:  " + v.VendorCode);
    lines.push_back("KITTED:  " + YesNo(kit == "K"));
    lines.push_back("CARRY ALONG:  " + YesNo(kit == "C"));
    // A product without a sale date keeps the line, with nothing after the label.
    lines.push_back("DATE OF LAST SALE:  " + (v.DateOfLastSale ? rt::Format(*v.DateOfLastSale, "d mmm yyyy") : ""));
    lines.push_back("TRANSACTION NO. OF LAST SALE:  " + v.LastTransaction);
    lines.push_back("PRIMARY ALTERNATE:  " + v.Alternate1);
    lines.push_back("SECONDARY ALTERNATE:  " + v.Alternate2);
    lines.push_back("BULK ITEM PRODUCT CODE:  " + v.BulkProductCode);
    lines.push_back("BULK BREAKDOWN QUANTITY:  " + plain(v.BulkBrkdwnQty));
    lines.push_back("ORDER IN QUANTITIES OF:  " + plain(v.OrderInQtyOf));
    lines.push_back("LIST PRICE:  " + plain(v.ListPrice));
    // Each pair is the price first, then the quantity. The rows must stay in the order A to E,
    // because the loop takes the letter from the position: row 2 is printed as "C".
    const std::pair<Money, Money> breaks[] = {{cp.QtyAPrice, cp.QtyA},
                                              {cp.QtyBPrice, cp.QtyB},
                                              {cp.QtyCPrice, cp.QtyC},
                                              {cp.QtyDPrice, cp.QtyD},
                                              {cp.QtyEPrice, cp.QtyE}};
    for (size_t i = 0; i < 5; ++i) {
        const std::string letter(1, static_cast<char>('A' + i));
        lines.push_back("QUANTITY " + letter + " PRICE:  " + m(breaks[i].first));
        lines.push_back("ABOVE QUANTITY " + letter + ":  " + plain(breaks[i].second));
    }
    const Money customer[] = {cp.CustomerAPrice, cp.CustomerBPrice, cp.CustomerCPrice, cp.CustomerDPrice,
                              cp.CustomerEPrice};
    for (size_t i = 0; i < 5; ++i)
        lines.push_back("CUSTOMER PRICE " + std::string(1, static_cast<char>('A' + i)) + ":  " + m(customer[i]));
    lines.push_back("COMMISSION CODE:  " + rt::CStr(v.CommissionCode));
    lines.push_back("COMMISSIONED EMPLOYEE'S ID:  " + v.EmployeeID);
    lines.push_back("OPEN TEXT 1:  " + v.OpenText1);
    lines.push_back("OPEN TEXT 2:  " + v.OpenText2);
    if (CheckAuthorization(st, AuthFunction::ShowInventoryCost, 1) == 0) {
        lines.push_back("CURRENT COST:  " + m(v.CurrentCost));
        // The average cost needs both the right to see costs and a zero in this setting.
        if (st.Settings.cell(SysDefCell::NoAverageCost) == 0) lines.push_back("AVERAGE COST:  " + m(v.AverageCost));
    }
    lines.push_back("IMAGE FILE NAME:  " + v.ProductImage);
    return lines;
}

std::string InfoPicturePath(const RegisterState& st, const std::string& name) {
    return suite::ImagesPicturePath(st.Station.RootPath, name);
}

// ---- info -----------------------------------------------------------------------------------------------

info::info(RegisterState& st, std::string entryText, QWidget* parent)
    : ui::Dialog(parent), st_(st), entryText_(std::move(entryText)) {
    setObjectName("info");
    KeyPreview = true;
    setWindowTitle("Product Information");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    ui::Resize(*this, 9720, 6720);
    // Takes the size just set, so it has to follow the Resize.
    setFixedSize(size());

    Label2 = new QLabel(this);
    touch::SetFont(Label2, 0, true, true);
    ui::Move(*Label2, 120, 60, 5400, 330);

    List1 = new QListWidget(this);
    touch::SetFont(List1, 0, true);
    ui::Move(*List1, 120, 420, 5640, 3900);

    Label1 = new QLabel("Notes:  (PageDown/PageUp to Enter/Exit Notes)", this);
    ui::Move(*Label1, 120, 4380, 5640, 255);
    Text1 = new QPlainTextEdit(this);
    // Tab leaves the notes instead of typing a tab character into them.
    Text1->setTabChangesFocus(true);
    ui::Move(*Text1, 120, 4650, 5640, 1860);
    // This signal also fires when the program fills the box, not only when the cashier types.
    QObject::connect(Text1, &QPlainTextEdit::textChanged, this, [this] { Text1_Change(); });
    ui::On(Text1).GotFocus = [this] { Text1_GotFocus(); };
    ui::On(Text1).LostFocus = [this] { Text1_LostFocus(); };
    setTabOrder(List1, Text1);

    SSFrame1 = new ui::Frame3D("Product  Image", this);
    ui::Move(*SSFrame1, 5940, 360, 3600, 3000);
    Image1 = new QLabel(SSFrame1);
    Image1->setFrameShape(QFrame::Box);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setScaledContents(false);
    ui::Move(*Image1, 120, 300, 3360, 2580);

    static const char* captions[] = {"Enter Product", "Close", "Primary Alternate", "Secondary Alternate"};
    for (int i = 0; i < 4; ++i) {
        auto* b = new ui::ColorButton(captions[i], this);
        // Without this a button of the dialog could take the Return key, which Form_KeyDown has to
        // judge by mode and focus.
        b->setAutoDefault(false);
        // A click leaves the focus in the list or the notes, so pressing a button does not itself
        // trigger Text1_LostFocus.
        b->setFocusPolicy(Qt::NoFocus);
        QObject::connect(b, &QPushButton::clicked, this, [this, i] { vaBtn1_Click(i); });
        vaBtn1[static_cast<size_t>(i)] = b;
    }
    ui::Move(*vaBtn1[0], 5940, 3600, 1680, 600);
    ui::Move(*vaBtn1[1], 7800, 3600, 1680, 600);
    // The alternates get only their size here; Form_Load places them.
    ui::Resize(*vaBtn1[2], 1680, 600);
    ui::Resize(*vaBtn1[3], 1680, 600);
    for (size_t i : {2, 3}) touch::WrapCaption(vaBtn1[i]);

    // Has to come last, since it positions buttons made above.
    Form_Load();
}

info::~info() = default;

void info::Form_Load() {
    suite::CenterFullScreen(static_cast<QWidget&>(*this), 0);
    // Close, then the two alternates, one below the other.
    for (size_t i = 2; i <= 3; ++i) {
        // Each button is placed from the one before it, so the loop must run upwards. Close stands
        // at 3600 and is 600 high, which puts the first alternate at 3600 + 600 + 120 = 4320 and
        // the second at 5040 twips.
        const QWidget& above = *vaBtn1[i - 1];
        ui::Move(*vaBtn1[i], ui::Left(above), ui::Top(above) + ui::Height(above) + 120);
    }
}

void info::Form_Activate() {
    // While this is set, leave() puts off the closing, because the modal loop may not be running
    // yet.
    activating_ = true;
    // readproduct fills in only what it finds, so values of an earlier product must be gone before
    // it runs.
    Product = InfoProductValues{};
    // In mode 0 the product is the one already in CurrentProduct; in the other modes it is that of
    // the current sale line. A line number of 0 or less, or of kLineSlots or more, leaves the code
    // as it was.
    if (st_.DialogExchange.DialogResult != 0) {
        const int line = st_.TransHeader.CurrentLine;
        if (line > 0 && line < kLineSlots)
            st_.CurrentProduct.ProductCode = st_.SaleLine.ProductCode[static_cast<size_t>(line)];
    }
    try {
        if (showproduct()) List1->setFocus();
    } catch (const rt::RuntimeError& e) {
        // The product could not be read: said, and nothing is entered.
        ui::Beep();
        ui::MsgBox(suite::DbErrorText(e.description(), "In Sub INFO, Form_Activate.  ERROR: ", e.number(), true),
                   ui::vbOKOnly + ui::vbInformation, RegisterTitle(st_));
        leave();
    }
    InNotes = 0;
    activating_ = false;
}

// Gives up on the product and closes as the Close button does. Taking the box's present text as
// the loaded one first keeps askToSave from asking about notes that do not belong to a product
// shown.
void info::leave() {
    NotesChanges = 0;
    LoadedNotes = Text1->toPlainText();
    st_.DialogExchange.DialogResult = -1;
    if (activating_) {
        // The window is still being shown: it goes once its modal loop runs.
        QTimer::singleShot(0, this, [this] { vaBtn1_Click(1); });
    } else {
        vaBtn1_Click(1);
    }
}

// Returns false when the product does not exist; the message has then been shown and leave()
// called, so the caller must not touch the focus or start another close.
bool info::showproduct() {
    NotesChanges = 0;
    // Entering the product into the sale is offered only in mode 0.
    vaBtn1[0]->setVisible(st_.DialogExchange.DialogResult == 0);
    // getproduct answers in the string it is given, where "1" is taken as not found. The copy
    // keeps that answer out of CurrentProduct, whose code is still needed for the message and for
    // reading the records.
    std::string copy = st_.CurrentProduct.ProductCode;
    getproduct(st_, copy, 1);
    if (copy == "1") {
        // The entry box names what the cashier typed; without it (an alternate) the code sought.
        const std::string named = entryText_.empty() ? st_.CurrentProduct.ProductCode : entryText_;
        ui::MsgBox(named + " does not exist.", ui::vbOKOnly + ui::vbInformation, RegisterTitle(st_));
        leave();
        return false;
    }
    // Must run before InfoLines, which prints the values it puts into Product.
    readproduct(st_.CurrentProduct.ProductCode);
    Label2->setText(Q("Product Code:  " + st_.CurrentProduct.ProductCode));
    List1->clear();
    for (const std::string& line : InfoLines(st_, Product)) List1->addItem(Q(line));
    List1->setCurrentRow(0);
    return true;
}

// Fills Product from the product1 record and then the product2 record of the code, and sets the
// notes, the alternate buttons and the picture from the latter. The caller empties Product
// beforehand.
void info::readproduct(const std::string& code) {
    db::Recordset& p1 = st_.DbHandles.Product1;
    db::Recordset& p2 = st_.DbHandles.Product2;
    // Cleared before the first search, so that an early return cannot leave the previous product's
    // state as the baseline for a save.
    recordRead_ = false;
    notesRead_.clear();
    p1.Seek("=", {code});
    if (p1.NoMatch()) return;
    InfoProductValues& v = Product;
    v.DescriptionTwo = Text(p1, "Description Two");
    v.VendorCode = Text(p1, "Vendor Code");
    v.SKU = Text(p1, "SKU");
    v.OpenIndexed = Text(p1, "Open Indexed");
    v.Location = Text(p1, "Location");
    v.Department = Text(p1, "Department");
    v.LastTransaction = Text(p1, "Last Transaction");
    v.BulkProductCode = Text(p1, "Bulk Product Code");
    v.KittedCarryAlong = Text(p1, "Kitted/Carry Along");
    v.EmployeeID = Text(p1, "Employee ID");
    v.OpenText1 = Text(p1, "Open Text 1");
    v.InventoryQty = Amount(p1, "Inventory Qty");
    v.CurrentCost = Amount(p1, "Current Cost");
    v.BulkBrkdwnQty = Amount(p1, "Bulk Brkdwn Qty");
    v.ListPrice = Amount(p1, "List Price");
    v.OrderInQtyOf = Amount(p1, "Order In Qty Of");
    v.DueIn = Amount(p1, "Due In");
    v.AverageCost = Amount(p1, "Average Cost");
    v.TaxCode = Whole(p1, "Tax Code");
    v.TypeCode = Whole(p1, "Type Code");
    v.CommissionCode = Whole(p1, "Commission Code");
    v.SerialNumber = Whole(p1, "Serial Number");
    v.FoodStamp = Whole(p1, "Food Stamp");
    const db::Variant lastSale = p1("Date of Last Sale");
    // A Null date leaves the value unset, which InfoLines prints as blank.
    if (!lastSale.IsNull()) v.DateOfLastSale = lastSale.toDate();

    p2.Seek("=", {code});
    // The database's side of the comparison in saveNotes: whether the record existed and what
    // notes it held, exactly as stored and not as the box shows them.
    recordRead_ = !p2.NoMatch();
    notesRead_ = recordRead_ ? suite::NullToText(p2("Notes")) : std::string();
    // Without a product2 record there are no alternates and no notes, and the substitute picture
    // is shown. Notes can still be typed; saving them adds the record.
    if (p2.NoMatch()) {
        vaBtn1[2]->setEnabled(false);
        vaBtn1[3]->setEnabled(false);
        ui::ShowMemo(*Text1, "");
        LoadedNotes = Text1->toPlainText();
        loadPicture("", false);
        return;
    }
    v.Alternate1 = Text(p2, "Alternate 1");
    v.Alternate2 = Text(p2, "Alternate 2");
    v.OpenText2 = Text(p2, "Open Text 2");
    v.ProductImage = Text(p2, "Product Image");
    const db::Variant notes = p2("Notes");
    const std::string loaded = notes.IsNull() ? std::string() : notes.toText();
    // Notes too long for the box show their beginning, read only.
    if (Text1->isReadOnly() || Q(loaded) != Text1->toPlainText()) ui::ShowMemo(*Text1, loaded);
    // Read back from the box rather than taken from `loaded`, because the box keeps line ends in
    // its own form and may show only the beginning. Comparing with the stored text would report
    // changes nobody made.
    LoadedNotes = Text1->toPlainText();

    // An alternate button works only when its product has a product2 record.
    const std::pair<const std::string*, ui::ColorButton*> alternates[] = {{&v.Alternate1, vaBtn1[2]},
                                                                         {&v.Alternate2, vaBtn1[3]}};
    for (const auto& [alternate, button] : alternates) {
        const std::string wanted = rt::Trim(*alternate);
        bool enabled = !wanted.empty();
        if (enabled) {
            // This moves Product2 off the shown product's record, so every field needed from it
            // has to be read before this loop.
            p2.Seek("=", {wanted});
            enabled = !p2.NoMatch();
        }
        button->setEnabled(enabled);
    }
    loadPicture(v.ProductImage, true);
}

// Tries the product's own picture and, if it has no record or the file gives no image,
// "nofile.bmp". PictureFile follows what is actually displayed.
void info::loadPicture(const std::string& name, bool productHasRecord) {
    if (productHasRecord) {
        const std::string file = InfoPicturePath(st_, name);
        const QPixmap picture = QPixmap::fromImage(ui::ReadPicture(file));
        if (!picture.isNull()) {
            // Scaled to fit inside the label with its proportions kept, so a wide picture leaves
            // space above and below.
            Image1->setPixmap(picture.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
            PictureFile = file;
            return;
        }
    }
    const std::string fallback = InfoPicturePath(st_, "nofile.bmp");
    const QPixmap picture = QPixmap::fromImage(ui::ReadPicture(fallback));
    if (!picture.isNull()) {
        Image1->setPixmap(picture.scaled(Image1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
        PictureFile = fallback;
    }
    // Neither could be loaded: the picture stays as it was.
}

void info::Text1_Change() {
    ++NotesChanges;
    // The count goes from 1000 to 10 and not to 0, so it stays bounded without ever looking
    // unchanged. The question about saving does not use it; it compares the texts.
    if (NotesChanges > 1000) NotesChanges = 10;
}

// Form_KeyDown reads this flag: while the notes have the focus, Return belongs to them and does
// not enter the product.
void info::Text1_GotFocus() { InNotes = 1; }

void info::Text1_LostFocus() { InNotes = 0; }

// Compares content, so text typed and then removed again raises no question.
bool info::notesChanged() const { return Text1->toPlainText() != LoadedNotes; }

std::string ProductNotesChangedText(const std::string& code) {
    return "The notes of product " + code +
           " were changed at another station.  Your changes were not saved; the notes are shown as they stand now.";
}

std::string ProductNotesDeletedText(const std::string& code) {
    return "The record of product " + code + " was deleted at another station.  The notes were not saved.";
}

// Writes the notes in a transaction and tells the caller which of four ways it ended. The record
// is read again inside the transaction and compared with what the window read; only if both agree
// is it edited or added.
info::NotesSave info::saveNotes() {
    const std::string code = st_.CurrentProduct.ProductCode;
    const std::string notes = StoredNotes(Text1->toPlainText());
    // Written only over the record as the window read it (there with the notes read, or not there), which
    // is decided again on the record as it stands inside the transaction, under the store's write lock.
    suite::TransactionForm form = suite::TransactionForm::Tagged(RegisterTitle(st_), "  (INFO-1)",
                                                                 suite::OtherErrorBox::LeadIn, suite::box::kNotice);
    form.leadIn = kActionLeadIn;
    suite::PostingNotes kept;
    db::Recordset t;
    NotesSave elsewhere = NotesSave::Saved;
    bool found = false;
    std::string stored;
    // Drops an unfinished edit and closes the recordset. Its errors are swallowed so that tidying
    // up cannot replace the real outcome, and the isOpen test lets it run when nothing was opened.
    // It runs once more after the transaction.
    auto letGo = [&] {
        try {
            if (t.isOpen() && t.EditMode() != db::dbEditNone) t.CancelUpdate();
        } catch (const rt::RuntimeError&) {
        }
        suite::CloseQuietly(t);
    };
    const suite::TransactionOutcome outcome = suite::RunTransaction(
        form, kept,
        [&] {
            // Resets the verdict, so that a conflict found in an earlier pass could not be taken
            // for the result of this one.
            elsewhere = NotesSave::Saved;
            return true;
        },
        [&] {
            DbStepRule rule(st_, "  (INFO-1)", kActionLeadIn, &kept);
            if (!rule.Step([&] {
                    t = st_.DbHandles.ProductsDb.OpenRecordset("product2", db::dbOpenTable);
                    t.setIndex("Product Code");
                    t.Seek("=", {code});
                    found = !t.NoMatch();
                    stored = found ? suite::NullToText(t("Notes")) : std::string();
                }))
                return false;
            // Three conflicts are caught. A record read with "Blue" that now holds "Red" is
            // changed; one that was missing and now exists is also changed; one that was read and
            // is now gone is deleted.
            if (found != recordRead_ || stored != notesRead_) {
                elsewhere = recordRead_ && !found ? NotesSave::DeletedElsewhere : NotesSave::ChangedElsewhere;
                // The message is handed to `kept` instead of opening a box here, which would hold
                // the transaction open until the cashier answered.
                kept.Keep({elsewhere == NotesSave::DeletedElsewhere ? ProductNotesDeletedText(code)
                                                                    : ProductNotesChangedText(code),
                           ui::vbOKOnly + ui::vbExclamation, RegisterTitle(st_), false, false});
                return false;
            }
            return rule.Step([&] {
                // After the check above, a missing record was missing at reading too, so adding it
                // cannot bring back one deleted elsewhere.
                if (found) {
                    t.Edit();
                } else {
                    t.AddNew();
                    t.Fields("Product Code").setValue(code);
                }
                t.Fields("Notes").setValue(notes);
                t.Update();
            });
        },
        letGo);
    letGo();
    if (outcome == suite::TransactionOutcome::Succeeded) {
        // The text just written becomes the new baseline on both sides; otherwise the next save
        // from this window would take its own earlier write for another station's.
        recordRead_ = true;
        notesRead_ = notes;
        LoadedNotes = Text1->toPlainText();
        return NotesSave::Saved;
    }
    if (elsewhere == NotesSave::ChangedElsewhere) {
        // The notes as they stand now, for the cashier's changes again.
        recordRead_ = found;
        // The other station's notes replace the typed text and become the baseline, so that a
        // second attempt is compared with what the cashier now sees.
        notesRead_ = stored;
        ui::ShowMemo(*Text1, stored);
        LoadedNotes = Text1->toPlainText();
        return elsewhere;
    }
    if (elsewhere == NotesSave::DeletedElsewhere) return elsewhere;
    // Reached when the save failed for a reason other than a conflict; the typed notes stay in the
    // box and LoadedNotes is unchanged, so they still count as unsaved.
    st_.DialogExchange.PostFailed = 1;
    return NotesSave::Failed;
}

// True means the caller may go on: nothing was changed, the answer was No, the save worked, or the
// record is gone. Cancel, a failed save and a conflicting change return false and keep the window
// on this product.
bool info::askToSave() {
    if (!notesChanged()) return true;
    const int answer = ui::MsgBox("Save changes to Product Notes?", ui::vbYesNoCancel + ui::vbQuestion,
                                  RegisterTitle(st_));
    if (answer == ui::vbCancel) return false;
    if (answer != ui::vbYes) return true;
    // Notes changed at another station stay in the window as they stand; a record deleted there is told
    // and the way out goes on.
    const NotesSave saved = saveNotes();
    return saved == NotesSave::Saved || saved == NotesSave::DeletedElsewhere;
}

// Restores the hourglass if the register itself is showing it, and the normal pointer otherwise,
// rather than ending a wait that began outside this window.
void info::pointerBack() {
    ui::SetMousePointer(RegisterPointer(st_) == ui::vbHourglass ? ui::vbHourglass : ui::vbDefault);
}

// Carries out a button: 0 enters the product, 1 closes, 2 and 3 turn to an alternate. The notes
// are settled first, and a refusal leaves the window as it was. F2, F3, Return, Escape and leave()
// come through here too.
void info::vaBtn1_Click(int index) {
    ui::SetMousePointer(ui::vbHourglass);
    if (!askToSave()) {
        pointerBack();
        return;
    }
    switch (index) {
        case 0:
            // DialogResult is left alone: this is reached only in mode 0, so the caller gets 0
            // back.
            unload();
            break;
        case 1:
            st_.DialogExchange.DialogResult = -1;
            unload();
            break;
        case 2:
        case 3: {
            ui::ColorButton* button = vaBtn1[static_cast<size_t>(index)];
            // F2 and F3 arrive here whether or not the button is enabled, so the state is tested
            // again.
            if (!button->isEnabled()) break;
            // Copied now, because Product is emptied a few lines below.
            const std::string alternate = rt::Trim(index == 2 ? Product.Alternate1 : Product.Alternate2);
            List1->clear();
            Text1->clear();
            // Cleared together with the box; if the read below fails, the empty box would
            // otherwise pass for an edit and could be saved as one.
            LoadedNotes.clear();
            NotesChanges = 0;
            st_.CurrentProduct.ProductCode = alternate;
            Product = InfoProductValues{};
            try {
                showproduct();
            } catch (const rt::RuntimeError& e) {
                ui::Beep();
                ui::MsgBox(suite::DbErrorText(e.description(), kActionLeadIn, e.number(), true),
                           ui::vbOKOnly + ui::vbInformation, RegisterTitle(st_));
                // The window stays open with an empty list, and the cashier can still close it.
                st_.DialogExchange.PostFailed = 1;
            }
            break;
        }
        default:
            break;
    }
    pointerBack();
}

// Setting KeyCode to 0 marks a key as used up, so that the list or the notes box does not act on
// it as well.
void info::Form_KeyDown(int& KeyCode, int /*Shift*/) {
    switch (KeyCode) {
        case ui::vbKeyPageDown:
            KeyCode = 0;
            // The list can be empty after an alternate failed to load, hence the count.
            if (List1->count() > 0) List1->item(0)->setSelected(false);
            Text1->setFocus();
            break;
        case ui::vbKeyPageUp:
            KeyCode = 0;
            List1->setFocus();
            List1->setCurrentRow(0);
            break;
        case ui::vbKeyF2:
            KeyCode = 0;
            vaBtn1_Click(2);
            break;
        case ui::vbKeyF3:
            KeyCode = 0;
            vaBtn1_Click(3);
            break;
        case ui::vbKeyReturn:
            // In the notes, or in a mode other than 0, Return is passed on untouched; in the notes
            // it starts a new line.
            if (InNotes == 0 && st_.DialogExchange.DialogResult == 0) {
                KeyCode = 0;
                vaBtn1_Click(0);
            }
            break;
        case ui::vbKeyEscape:
            KeyCode = 0;
            // Escape counts as Close and returns -1, unlike the title-bar close.
            vaBtn1_Click(1);
            break;
        default:
            break;
    }
}

void info::unload() {
    // A close put off by leave() may arrive after the window has already been closed another way;
    // it then does nothing.
    if (unloaded_) return;
    unloaded_ = true;
    pointerBack();
    // The dialog's own code is always Accepted and carries no meaning; callers go by DialogResult.
    QDialog::done(QDialog::Accepted);
}

void info::closeEvent(QCloseEvent* e) {
    // The title-bar close: typed notes are offered for saving like on every other way out; the mode's
    // result stays as it was.
    e->ignore();
    reject();
}

void info::reject() {
    // After unload() there is nothing left to ask, so the base class handles it directly.
    if (unloaded_) {
        QDialog::reject();
        return;
    }
    if (!askToSave()) return;
    unload();
}

// The caller sets DialogResult beforehand: 0 shows CurrentProduct's code and allows entering it,
// any other value shows the current sale line. The result is -1 after Close, Escape or a product
// that could not be shown at opening; entering the product or closing by the title bar returns the
// value as it stood.
int16_t ShowInfo(RegisterState& st, const std::string& entryText, QWidget* parent) {
    info window(st, entryText, parent);
    ui::RunModal(window);
    return st.DialogExchange.DialogResult;
}
