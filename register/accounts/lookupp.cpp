/*
 * Shows a page of the products table, moves it in either direction and hands the chosen product
 * codes to the opener. ProductPager moves the shared Product1 recordset from a saved bookmark and
 * keeps the texts of the page in Rows; lookupP copies them into its boxes and turns keys, buttons
 * and clicks into pager moves or closing actions. The index has to be set before a search, and a
 * search has to come before any other move, which needs the bookmark. Enter, Enter Tagged Only and
 * Cancel end in unload(), while Search only hides the window. Results and requests pass through
 * st_.DialogExchange.
 */
#include "platform/ui/qtext.h"
#include "register/accounts/lookupp.h"

#include <QCloseEvent>
#include <QEvent>
#include <QTimer>

#include "common/fieldhelpers.h"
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
#include "register/core/rights.h"

namespace {

// The product-code entry has to stay first, because LookupModeOf falls back to it. KeyField serves
// both as an index name and as a field name, so it must be valid as both.
constexpr LookupModeInfo kModes[] = {
    {-3, "Product Code:", "Product Code", "Lookup by Product"},
    {-4, "Product Code:", "Description One", "Lookup Sorted by Description"},
    {-5, "Product SKU:", "SKU", "Lookup by SKU"},
    {-6, "Open Indexed:", "Open Indexed", "Lookup by Open Indexed"},
};

// Row 14, and also the number of steps between the records of the top and bottom rows, which is
// how the pager uses it.
constexpr int kLastRow = kLookupRows - 1;
// The done() code of a list hidden by its Search.
constexpr int kHiddenBySearch = 2;

// Casts without a check: a negative index would become a huge one, so callers test the range
// first.
size_t U(int i) { return static_cast<size_t>(i); }

using ui::Q;

}  // namespace

const LookupModeInfo& LookupModeOf(int16_t mode) {
    for (const LookupModeInfo& m : kModes)
        if (m.Mode == mode) return m;
    return kModes[0];
}

// Works on a copy and leaves the slots as they are. Slots "A", "", "C", "", "E" give A, C, E, and
// a code present in two slots comes out twice.
std::vector<std::string> HandedBackCodes(const RegisterState& st) {
    std::vector<std::string> codes;
    for (const std::string& c : st.DialogExchange.ProdSelCodes)
        if (!c.empty()) codes.push_back(c);
    return codes;
}

// ---- ProductPager ------------------------------------------------------------------------------------

void ProductPager::setMode(int16_t mode) {
    const LookupModeInfo& m = LookupModeOf(mode);
    // Takes the mode from the entry found, not from the argument, so an unknown mode is stored as
    // -3 and agrees with the key field and the index.
    Mode = m.Mode;
    KeyField = m.KeyField;
    st_.DbHandles.Product1.setIndex(KeyField);
}

// Reads the record the table stands on without moving it. Null fields become empty text or zero,
// so an incomplete product still gets a row.
LookupRow ProductPager::readRow(bool blankBetween) const {
    const db::Recordset& p = st_.DbHandles.Product1;
    LookupRow r;
    r.Code = suite::NullToText(p("Product Code"));
    r.IndexKey = suite::NullToText(p(KeyField));
    // In description order column 1 shows the product code while the table is sorted by
    // description. IndexKey therefore keeps the sort value separately, since only that can be used
    // to seek the row again.
    r.Key = Mode == -4 ? r.Code : r.IndexKey;
    const std::string one = suite::NullToText(p("Description One"));
    const std::string two = suite::NullToText(p("Description Two"));
    r.Descriptions = blankBetween ? one + " " + two : one + two;
    r.Price = rt::Format(suite::NullToZero(p("Standard Price")).toMoney(), "#########.00 ");
    // A result of 0 means the right is granted; with any other result OnHand stays empty.
    if (CheckAuthorization(st_, AuthFunction::ShowInventoryCost, 1) == 0)
        r.OnHand = rt::Format(suite::NullToZero(p("Inventory Qty")).toMoney(), st_.Station.QuantityFormat);
    return r;
}

// One step forward on the circle. If the table is already past its end, going to the first record
// is the whole step; otherwise it moves on and wraps at once, so the next read finds a record.
void ProductPager::nextWithWrap() {
    db::Recordset& p = st_.DbHandles.Product1;
    if (p.Eof()) {
        p.MoveFirst();
        return;
    }
    p.MoveNext();
    if (p.Eof()) p.MoveFirst();
}

// The mirror of nextWithWrap: one step back, with the last record following the first.
void ProductPager::previousWithWrap() {
    db::Recordset& p = st_.DbHandles.Product1;
    if (p.Bof()) {
        p.MoveLast();
        return;
    }
    p.MovePrevious();
    if (p.Bof()) p.MoveLast();
}

// Fills the rows from top to bottom and leaves the table on the record of row 14. A table with
// fewer than 15 products repeats on the page: with 4 products, row 4 shows the first one again and
// row 14 the third.
void ProductPager::seekproducts(const std::string& searchText, int16_t mode) {
    db::Recordset& p = st_.DbHandles.Product1;
    // Worked on copies: a failure leaves the list as it was shown.
    int16_t cursor = CursorAt;
    std::array<LookupRow, kLookupRows> rows = Rows;
    if (mode == 0) {
        p.Seek(">=", {searchText});
        if (p.NoMatch()) p.MoveFirst();
        // The record found is itself row 0, so the loop must read it before moving. The value 2
        // lives only in this local copy and is back at 0 after the first row.
        cursor = 2;
    } else {
        p.setBookmark(PageBookmark);
        // After an upward move the bookmark is on the top row. With records 16 to 30 shown and the
        // bookmark on 16, 14 steps reach 30, and the loop then reads 31 to 45.
        if (cursor == 1)
            for (int i = 0; i < kLastRow; ++i) nextWithWrap();
    }
    for (int i = 0; i < kLookupRows; ++i) {
        if (p.Eof()) {
            p.MoveFirst();
        } else if (cursor == 2) {
            cursor = 0;
        } else {
            p.MoveNext();
            if (p.Eof()) p.MoveFirst();
        }
        rows[U(i)] = readRow(false);
    }
    // Stored only after all 15 reads have succeeded, together with Rows and CursorAt. The three
    // must change together, because CursorAt says which row the bookmark belongs to.
    PageBookmark = p.Bookmark();
    Rows = rows;
    CursorAt = 0;
}

// Fills the rows from bottom to top. With records 31 to 45 shown and the bookmark on 45, 14 steps
// back reach 31; the loop then puts 30 into row 14 and so on up to 16 in row 0, where the new
// bookmark is taken.
void ProductPager::pageup() {
    db::Recordset& p = st_.DbHandles.Product1;
    std::array<LookupRow, kLookupRows> rows = Rows;
    p.setBookmark(PageBookmark);
    if (CursorAt == 0)
        for (int i = 0; i < kLastRow; ++i) previousWithWrap();
    for (int i = kLastRow; i >= 0; --i) {
        previousWithWrap();
        rows[U(i)] = readRow(false);
    }
    PageBookmark = p.Bookmark();
    Rows = rows;
    CursorAt = 1;
}

// Needs only one new row. If the bookmark is on the top row, it first walks 14 records to the
// bottom one, then one further. With records 16 to 30 shown, record 31 is read and the page
// becomes 17 to 31.
void ProductPager::scrolldown() {
    db::Recordset& p = st_.DbHandles.Product1;
    p.setBookmark(PageBookmark);
    if (CursorAt == 1)
        for (int i = 0; i < kLastRow; ++i) nextWithWrap();
    nextWithWrap();
    const LookupRow fresh = readRow(true);
    // The last call on the table that could throw comes before the rows are shifted, so a failure
    // leaves the old page and its bookmark matching.
    const std::string bookmark = p.Bookmark();
    for (int i = 0; i < kLastRow; ++i) Rows[U(i)] = Rows[U(i + 1)];
    Rows[U(kLastRow)] = fresh;
    PageBookmark = bookmark;
    CursorAt = 0;
}

void ProductPager::scrollup() {
    db::Recordset& p = st_.DbHandles.Product1;
    p.setBookmark(PageBookmark);
    if (CursorAt == 0)
        for (int i = 0; i < kLastRow; ++i) previousWithWrap();
    previousWithWrap();
    const LookupRow fresh = readRow(true);
    const std::string bookmark = p.Bookmark();
    // Runs from the bottom upwards so that each row is copied before it is overwritten; the other
    // direction would spread row 0 over the whole page.
    for (int i = kLastRow; i > 0; --i) Rows[U(i)] = Rows[U(i - 1)];
    Rows[0] = fresh;
    PageBookmark = bookmark;
    CursorAt = 1;
}

// ---- lookupP ------------------------------------------------------------------------------------------

lookupP::lookupP(RegisterState& st, QWidget* parent) : ui::Dialog(parent), Pager(st), st_(st) {
    setObjectName("lookupP");
    // Lets the form's key handlers see the keys before the focused control does.
    KeyPreview = true;
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    ui::Resize(*this, 9480, 6330);
    setFixedSize(size());

    // The labels, like the boxes and buttons below, are children of the dialog, so Qt deletes them
    // with it and the member pointers own nothing.
    auto label = [this](const char* text, int left, int width) {
        auto* l = new QLabel(text, this);
        ui::Move(*l, left, 25, width, 200);
        return l;
    };
    Label1 = label("", 0, 2280);
    Label2 = label("Description:", 2280, 4770);
    // "On Hand:" is wider than its column: it runs on over the empty space above the scroll column,
    // clear of "Price:".
    Label3 = label("Price:", 7050, 780);
    Label4 = label("On Hand:", 7890, 1500);
    Label3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label4->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    auto box = [this](int left, int top, int width, bool right) {
        auto* b = new QLineEdit(this);
        b->setReadOnly(true);
        b->setFocusPolicy(Qt::NoFocus);  // no box ever shows a caret
        if (right) b->setAlignment(Qt::AlignRight);
        ui::Move(*b, left, top, width, 300);
        // Clicks on the read-only boxes come to eventFilter, which turns them into row selections.
        b->installEventFilter(this);
        return b;
    };
    // The columns adjoin: -15 + 2295 = 2280, 2280 + 4770 = 7050, 7050 + 810 = 7860. Row 14 starts
    // at 4425 and ends at 4725, just above the "Tagged:" label at 4770, so another row would not
    // fit.
    for (int i = 0; i < kLookupRows; ++i) {
        const int top = 225 + 300 * i;
        Text1[U(i)] = box(-15, top, 2295, false);
        Text2[U(i)] = box(2280, top, 4770, false);
        Text3[U(i)] = box(7050, top, 810, true);
        Text4[U(i)] = box(7860, top, 810, true);
    }

    Label5 = new QLabel("Tagged:", this);
    ui::Move(*Label5, 360, 4770, 1950, 225);
    // The ampersand moves along the word so that each button has its own Alt key: C, L, E and A.
    static const char* clear[] = {"&Clear", "C&lear", "Cl&ear", "Cle&ar"};
    for (int i = 0; i < 4; ++i) {
        const int top = 4995 + 315 * i;
        Text5[U(i)] = box(360, top, 1950, false);
        Command1[U(i)] = new ui::ColorButton(clear[i], this);
        ui::Move(*Command1[U(i)], 2340, top, 855, 300);
        Command1[U(i)]->setFocusPolicy(Qt::NoFocus);
        QObject::connect(Command1[U(i)], &QPushButton::clicked, this, [this, i] { command1_Click(i); });
    }

    // The position of a caption is the button's index, and vaBtn1_Click chooses its action by that
    // index, so both have to be changed together.
    static const char* captions[] = {"\u25bc", "\u25b2", "Page   Up", "Page Down", "Enter",
                                     "Cancel",  "Tag",    "Enter Tagged Only", "Search"};
    for (int i = 0; i < 9; ++i) {
        vaBtn1[U(i)] = new ui::ColorButton(captions[i], this);
        vaBtn1[U(i)]->setFocusPolicy(Qt::NoFocus);
        // Otherwise Qt could make one of these buttons the dialog's default and click it on Enter.
        vaBtn1[U(i)]->setAutoDefault(false);
        QObject::connect(vaBtn1[U(i)], &QPushButton::clicked, this, [this, i] { vaBtn1_Click(i); });
    }
    // The scroll column at the right edge: Page Up at the top, the arrows, Page Down at the bottom.
    ui::Move(*vaBtn1[2], 8700, 225, 720, 1200);
    ui::Move(*vaBtn1[1], 8700, 1560, 720, 1000);
    ui::Move(*vaBtn1[0], 8700, 2640, 720, 1000);
    ui::Move(*vaBtn1[3], 8700, 3720, 720, 1200);
    // The actions beside the tag boxes.
    ui::Move(*vaBtn1[4], 3360, 5040, 1000, 900);
    ui::Move(*vaBtn1[5], 4440, 5040, 1000, 900);
    ui::Move(*vaBtn1[6], 5520, 5040, 1000, 900);
    ui::Move(*vaBtn1[7], 6600, 5040, 1000, 900);
    ui::Move(*vaBtn1[8], 7680, 5040, 1000, 900);
    for (size_t i : {2, 3, 7}) touch::WrapCaption(vaBtn1[i]);

    Picture1 = new QLabel(this);
    // The boxes and buttons refuse the focus, so this label takes it and gives key presses a
    // steady target.
    Picture1->setFocusPolicy(Qt::StrongFocus);
    Picture1->setFrameShape(QFrame::Box);
    Picture1->setText("\u2315");
    Picture1->setAlignment(Qt::AlignCenter);
    ui::Move(*Picture1, 8700, 5040, 720, 900);

    // Comes last because Form_Load colours the boxes and disables buttons, which must exist by
    // then.
    Form_Load();
}

// Calls Form_Unload directly and not unload(), so neither QDialog::done nor the Terminated
// callback runs during destruction.
lookupP::~lookupP() {
    // A list discarded while Search hid it: the products table back on its index, and nothing waits
    // behind the chooser any more.
    if (!unloaded_) Form_Unload();
}

void lookupP::Form_Load() {
    suite::CenterFullScreen(static_cast<QWidget&>(*this), 0);
    for (int i = 0; i < kLookupRows; ++i) colourRow(i, false);
    // Page Up and Page Down in the station's text colour (their captions are the wrapped labels).
    const QString text = QString("color: %1;").arg(ui::ToQColor(st_.StationSettings.TextColour).name());
    for (size_t i : {2, 3}) {
        vaBtn1[i]->setForeColor(st_.StationSettings.TextColour);
        if (auto* caption = vaBtn1[i]->findChild<QLabel*>()) caption->setStyleSheet(text);
    }
    // Empties the slots up front, because the Enter actions write only the slots they have a code
    // for and leave the others untouched.
    clearpasslookups();
    if (st_.DialogExchange.DialogResult == 1) {
        // One product only: no tagging.
        vaBtn1[6]->setEnabled(false);
        vaBtn1[7]->setEnabled(false);
        Label5->setEnabled(false);
        for (auto* b : Command1) b->setEnabled(false);
    }
}

void lookupP::Form_Activate() {
    hiddenBySearch_ = false;
    // Search by F9 hides the window with the latch still set, and the key's release may not reach
    // this window. Without the reset the first key after the return would be ignored.
    KeyLatch = 0;
    // The keyboard build shows the arrow, its default pointer (the touch build its touch settings' one),
    // and centres the window again now that its frame is known: the list is nearly as wide as a 640
    // pixel screen.
    ui::SetMousePointer(RegisterPointer(st_));
    if (st_.Build == RegisterBuild::Keyboard) suite::CenterFullScreen(static_cast<QWidget&>(*this), 0);
    Label2->setText("Description:");
    const LookupModeInfo& m = LookupModeOf(st_.DialogExchange.LookupMode);
    Label1->setText(m.Heading);
    setWindowTitle(m.Caption);
    // A white focus colour would not stand out from the white rows, so another colour replaces it.
    HighlightColour = st_.StationSettings.FocusColour == 0xFFFFFF ? 0x00FFFF : st_.StationSettings.FocusColour;
    Picture1->setFocus();
    if (resume_) {
        // Back from the chooser's Cancel: the rows, the highlight and the tags as they were.
        resume_ = false;
        resetcolors();
        return;
    }
    // Clears the highlight on the old row before CurrentRow changes; in the other order two rows
    // would stay highlighted.
    normalcolors();
    CurrentRow = 0;
    resetcolors();
    try {
        // The index must be set first, since the seek compares the search text with the current
        // index.
        Pager.setMode(st_.DialogExchange.LookupMode);
        seekproducts(st_.DialogExchange.LookupResult, 0);
    } catch (const rt::RuntimeError&) {
        // Nothing to show (an empty table, a failed read): the list goes without a word. The window is
        // still being shown here, so it goes once its modal loop runs.
        QTimer::singleShot(0, this, [this] {
            // If the list has ended in the meantime, CancelList would still empty the codes
            // already handed back, as only unload() checks for a second call.
            if (!unloaded_) CancelList();
        });
    }
}

// Handles one key per press: the latch is set by any key and released in Form_KeyUp. Handled keys
// are set to 0 so that no control acts on them too.
void lookupP::Form_KeyDown(int& KeyCode, int /*Shift*/) {
    if (KeyLatch == 1) {
        KeyCode = 0;  // no auto-repeat
        return;
    }
    KeyLatch = 1;
    switch (KeyCode) {
        case ui::vbKeyUp:
            KeyCode = 0;
            if (CurrentRow == 0) {
                // At the top row the highlight stays where it is and the list moves under it, so
                // row 0 then shows the preceding product. The Down key does the same at row 14.
                scrollup();
            } else {
                normalcolors();
                --CurrentRow;
                resetcolors();
            }
            break;
        case ui::vbKeyDown:
            KeyCode = 0;
            if (CurrentRow == kLastRow) {
                scrolldown();
            } else {
                normalcolors();
                ++CurrentRow;
                resetcolors();
            }
            break;
        case ui::vbKeyPageUp:
            KeyCode = 0;
            pageup();
            break;
        case ui::vbKeyPageDown:
            KeyCode = 0;
            seekproducts("", 1);
            break;
        case ui::vbKeyF2:
            KeyCode = 0;
            Tag();
            break;
        case ui::vbKeyF8:
            KeyCode = 0;
            EnterTaggedOnly();
            break;
        case ui::vbKeyF9:
            KeyCode = 0;
            Search();
            break;
        default:
            break;
    }
}

void lookupP::Form_KeyUp(int& /*KeyCode*/, int /*Shift*/) { KeyLatch = 0; }

void lookupP::Form_KeyPress(int& KeyAscii) {
    const int key = KeyAscii;
    KeyAscii = 0;  // nothing can be typed
    if (key == 13)
        EnterAll();
    else if (key == 27)
        CancelList();
}

// Sends the four movement buttons through Form_KeyDown so that they act exactly as the keys do. A
// click has no key release, so the latch is cleared before the call and again after it.
void lookupP::vaBtn1_Click(int index) {
    KeyLatch = 0;
    int key = 0;
    switch (index) {
        case 0: key = ui::vbKeyDown; break;
        case 1: key = ui::vbKeyUp; break;
        case 2: key = ui::vbKeyPageUp; break;
        case 3: key = ui::vbKeyPageDown; break;
        case 4: EnterAll(); break;
        case 5: CancelList(); break;
        case 6: Tag(); break;
        case 7: EnterTaggedOnly(); break;
        case 8: Search(); break;
        default: break;
    }
    if (key != 0) Form_KeyDown(key, 0);
    KeyLatch = 0;
}

// Empties only the box; the handed-back slots are written when an Enter action closes the list.
void lookupP::command1_Click(int index) {
    if (index >= 0 && index < 4) Text5[U(index)]->clear();
}

void lookupP::Row_Click(int index) {
    if (index < 0 || index >= kLookupRows) return;
    normalcolors();
    CurrentRow = static_cast<int16_t>(index);
    resetcolors();
    // Returns the focus to the label so that the keyboard goes on working after a click.
    Picture1->setFocus();
}

void lookupP::Row_DblClick(int index) {
    if (index < 0 || index >= kLookupRows) return;
    normalcolors();
    CurrentRow = static_cast<int16_t>(index);
    resetcolors();
    EnterAll();
}

// Finds the row by comparing the clicked box with the four columns. Returning true keeps the click
// from the line edit, so no text selection starts; other events go on to the base class.
bool lookupP::eventFilter(QObject* watched, QEvent* event) {
    const auto type = event->type();
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
        for (int i = 0; i < kLookupRows; ++i) {
            const size_t r = U(i);
            if (watched == Text1[r] || watched == Text2[r] || watched == Text3[r] || watched == Text4[r]) {
                if (type == QEvent::MouseButtonDblClick)
                    Row_DblClick(i);
                else
                    Row_Click(i);
                return true;
            }
        }
        for (QLineEdit* t : Text5)
            if (watched == t) {
                Picture1->setFocus();
                return true;
            }
    }
    return ui::Dialog::eventFilter(watched, event);
}

void lookupP::clearpasslookups() {
    for (std::string& c : st_.DialogExchange.ProdSelCodes) c.clear();
}

// Runs a pager move and redraws the rows. The pager leaves Rows unchanged when a move throws, so
// the old top row is still there to search for.
void lookupP::guarded(const std::function<void()>& move, bool refind) {
    try {
        move();
        showRows();
        return;
    } catch (const rt::RuntimeError&) {
    }
    if (refind) {
        // The record the page was kept by has gone (another station deleted it): the list starts again
        // at the place of its top row, with the tags kept.
        try {
            // Uses IndexKey and not Key: in description order Key holds the product code, which
            // would be sought among descriptions. If the top product is gone too, the search lands
            // on the next one in order.
            Pager.seekproducts(Pager.Rows[0].IndexKey, 0);
            showRows();
            return;
        } catch (const rt::RuntimeError&) {
        }
    }
    CancelList();
}

void lookupP::seekproducts(const std::string& searchText, int16_t mode) {
    if (mode == 0) {
        // A failed new search is reported to the activation, which ends the list.
        Pager.seekproducts(searchText, 0);
        // Reached only if the search did not throw, so a failed one leaves the boxes as they were.
        showRows();
        return;
    }
    guarded([&] { Pager.seekproducts(searchText, mode); }, false);
}

void lookupP::pageup() {
    guarded([this] { Pager.pageup(); }, true);
}

void lookupP::scrolldown() {
    guarded([this] { Pager.scrolldown(); }, true);
}

void lookupP::scrollup() {
    guarded([this] { Pager.scrollup(); }, true);
}

void lookupP::showRows() {
    for (int i = 0; i < kLookupRows; ++i) {
        const LookupRow& r = Pager.Rows[U(i)];
        Text1[U(i)]->setText(Q(r.Key));
        Text2[U(i)]->setText(Q(r.Descriptions));
        Text3[U(i)]->setText(Q(r.Price));
        Text4[U(i)]->setText(Q(r.OnHand));
    }
}

// Sets the colours only and leaves the texts alone, so the highlight belongs to a position and
// stays there while products scroll through it.
void lookupP::colourRow(int row, bool highlighted) {
    if (row < 0 || row >= kLookupRows) return;
    const QColor back = highlighted ? ui::ToQColor(HighlightColour) : QColor(Qt::white);
    const QColor fore = highlighted ? QColor(Qt::black) : ui::ToQColor(st_.StationSettings.TextColour);
    const QString sheet = QString("background-color: %1; color: %2;").arg(back.name(), fore.name());
    for (auto* column : {&Text1, &Text2, &Text3, &Text4}) (*column)[U(row)]->setStyleSheet(sheet);
}

void lookupP::resetcolors() { colourRow(CurrentRow, true); }

void lookupP::normalcolors() { colourRow(CurrentRow, false); }

// Takes the first empty box, so a cleared box is filled again before later ones. With all four
// full nothing happens, and a product may be tagged more than once.
void lookupP::Tag() {
    const std::string code = rt::Trim(Pager.Rows[U(CurrentRow)].Code);
    for (QLineEdit* t : Text5)
        if (t->text().isEmpty()) {
            t->setText(Q(code));
            return;
        }
}

// Hands back the tags and the highlighted product. With A in the first tag box and B highlighted,
// slot 0 gets A and slot 4 gets B; empty tag boxes leave their slots as they are.
void lookupP::EnterAll() {
    auto& codes = st_.DialogExchange.ProdSelCodes;
    for (int i = 0; i < 4; ++i)
        if (!Text5[U(i)]->text().isEmpty()) codes[U(i)] = Text5[U(i)]->text().toStdString();
    codes[4] = rt::Trim(Pager.Rows[U(CurrentRow)].Code);
    unload();
}

// Leaves slot 4 alone, so the highlighted product is not added. Without a tag it shows a message
// and the list stays open.
void lookupP::EnterTaggedOnly() {
    bool any = false;
    for (QLineEdit* t : Text5) any = any || !t->text().isEmpty();
    if (!any) {
        ui::MsgBox("No Items Are Tagged.", ui::vbOKOnly + ui::vbCritical, "No Tagged Items");
        return;
    }
    auto& codes = st_.DialogExchange.ProdSelCodes;
    for (int i = 0; i < 4; ++i)
        if (!Text5[U(i)]->text().isEmpty()) codes[U(i)] = Text5[U(i)]->text().toStdString();
    unload();
}

// Empties the slots before unload(), because Terminated may hand control on and the codes must be
// gone by then.
void lookupP::CancelList() {
    clearpasslookups();
    unload();
}

// Ends the modal loop without unload(): unloaded_ stays false, Terminated does not run, and the
// rows and tags are kept for a later showing. The highlight is taken off here and put back by
// Form_Activate.
void lookupP::Search() {
    normalcolors();
    st_.DialogExchange.LookupPending = 1;
    hiddenBySearch_ = true;
    QDialog::done(kHiddenBySearch);
}

void lookupP::Form_Unload() {
    ui::SetMousePointer(RegisterPointer(st_));
    try {
        // A failure is swallowed so that LookupPending is still cleared below. This also runs from
        // the destructor, where an escaping exception would end the program.
        st_.DbHandles.Product1.setIndex("Product Code");
    } catch (const rt::RuntimeError&) {
    }
    // The list is gone: the chooser's close no longer brings it back.
    st_.DialogExchange.LookupPending = 0;
}

// The one way out for Enter, Enter Tagged Only and Cancel. The flag is set first so that a further
// call, for instance from a close during Terminated, does nothing. Terminated runs last, with the
// index restored and the window closed; it must not destroy the list, as callers such as
// vaBtn1_Click still write members afterwards.
void lookupP::unload() {
    if (unloaded_) return;
    unloaded_ = true;
    hiddenBySearch_ = false;
    Form_Unload();
    QDialog::done(QDialog::Accepted);
    if (Terminated) Terminated();
}

void lookupP::closeEvent(QCloseEvent* e) {
    // The title-bar close is the list's Cancel.
    e->ignore();
    CancelList();
}

void lookupP::reject() { CancelList(); }
