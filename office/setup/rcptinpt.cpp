/*
 * Edits the receipt settings on four tabs, one universal and one for each of the three printer
 * types, working on the cells and captions in st_.Settings until the user saves or cancels. The
 * constructor builds the controls and ties most of them to a cell number, then Form_Load opens the
 * working copy and fills them. From then on a toggled button or tick writes its cell at once,
 * while a text box is checked and stored when it loses focus. The two combo boxes have no such
 * handler; their rows are read when saving. While loading_ is set the toggle handlers write
 * nothing, so filling the window cannot alter the cells.
 */
#include "office/setup/rcptinpt.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <tuple>

#include "common/enums.h"
#include "office/core/setupwindow.h"
#include "office/core/placement.h"
#include "office/setup/rcptinp2.h"
#include "office/setup/universe.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"

namespace C = SysDefCell;

namespace {

QLabel* Note(const std::string& text, QWidget* parent) { return new QLabel(QString::fromStdString(text), parent); }

}  // namespace

rcptinpt::rcptinpt(OfficeState& st, QWidget* parent) : ui::Dialog(parent), st_(st) {
    setObjectName("rcptinpt");
    setWindowTitle("Receipt Preferences");
    auto* layout = new QVBoxLayout(this);
    SSTab1 = new ui::TabStrip(this);
    SSTab1->setObjectName("SSTab1");
    layout->addWidget(SSTab1);
    // A page's position here is also its tab number and the number recorded in frames_, which
    // enablepage compares.
    std::array<QWidget*, 4> pages{};
    const char* captions[] = {"Universal Settings", "POS (Tape) Printer ", "Tractor Fed ", "Laser/Ink Jet "};
    for (int p = 0; p < 4; ++p) {
        pages[static_cast<size_t>(p)] = new QWidget(SSTab1);
        // A layout constructed with a widget installs itself on it, which is what lets `more` and
        // `place` fetch it back as a QGridLayout.
        new QGridLayout(pages[static_cast<size_t>(p)]);
        SSTab1->addTab(pages[static_cast<size_t>(p)], captions[p]);
    }
    // The index is not the page number: pages 1, 2 and 3 use 0, 1 and 2, the receipt type that
    // vaBtn2_Click passes on, and page 0 uses 3. Row 9 keeps the button below the frames. The
    // morePage table in enablepage is the reverse of this mapping and has to change with it.
    auto more = [&](int page, int index) {
        auto* b = new QPushButton("&More Settings", pages[static_cast<size_t>(page)]);
        b->setAutoDefault(false);
        b->setObjectName(QString("vaBtn2_%1").arg(index));
        static_cast<QGridLayout*>(pages[static_cast<size_t>(page)]->layout())->addWidget(b, 9, 0, 1, 2);
        connect(b, &QPushButton::clicked, this, [this, index] { vaBtn2_Click(index); });
        vaBtn2[static_cast<size_t>(index)] = b;
    };
    auto place = [&](int page, QWidget* w, int row, int column) {
        static_cast<QGridLayout*>(pages[static_cast<size_t>(page)]->layout())->addWidget(w, row, column);
    };

    // Page 0: universal settings.
    {
        QWidget* p = pages[0];
        ui::Frame3D* type = frame(0, "Default Receipt Type:", p);
        auto* tl = new QVBoxLayout(type);
        const char* types[] = {"&POS (Tape) Printer", "&Tractor Fed (DMPs)", "&Laser/Ink Jet Printer (Single Sheets)"};
        for (int i = 0; i < 3; ++i) {
            Option1[static_cast<size_t>(i)] = option(types[i], type, C::DefaultReceiptType, static_cast<uint8_t>(i));
            tl->addWidget(Option1[static_cast<size_t>(i)]);
        }
        auto* printRow = new QHBoxLayout;
        Check3 = check("Default = Print Receipts", type, C::PrintReceipts);
        printRow->addWidget(Check3);
        auto* important = Note("Important!", type);
        important->setStyleSheet("color: red;");
        printRow->addWidget(important);
        tl->addLayout(printRow);
        place(0, type, 0, 0);
        ui::Frame3D* heading = frame(0, "Receipt Heading:", p);
        auto* hl = new QVBoxLayout(heading);
        for (int i = 0; i < 4; ++i) {
            QLineEdit* b = box(heading);
            b->setObjectName(QString("Text1_%1").arg(i));
            ui::On(b).LostFocus = [this, i] { Text1_LostFocus(i); };
            Text1[static_cast<size_t>(i)] = b;
            hl->addWidget(b);
        }
        place(0, heading, 1, 0);
        more(0, 3);
    }

    // Pages 1 to 3 share their first frames: format, invoice-type receipts, statement file, copies.
    struct Common {
        // Addresses of the member pointers rather than their values, because the controls do not
        // exist until the loop below creates them and stores them through these.
        QLineEdit** format;
        ui::Option3D** amountDue;
        ui::Option3D** onAccount;
        QLineEdit** statement;
        QLineEdit** copies;
        const char* formatRange;
        int formatCell, onAccountCell, statementCell, copiesCell;
        char highest;
    };
    // The range shown to the user and the highest letter accepted are separate entries in a row,
    // so "A to H" and 'H' have to be changed together.
    const Common printers[] = {
        {&Text2, &Option2, &Option3, &Text3, &Text4, "A to H", C::TapeFormat, C::TapeOnAccount, C::TapeStatementFile,
         C::TapeCopies, 'H'},
        {&Text6, &Option6, &Option7, &Text7, &Text8, "A to D", C::TractorFormat, C::TractorOnAccount,
         C::TractorStatementFile, C::TractorCopies, 'D'},
        {&Text11, &Option8, &Option10, &Text12, &Text13, "A to D", C::LaserFormat, C::LaserOnAccount,
         C::LaserStatementFile, C::LaserCopies, 'D'},
    };
    for (int k = 0; k < 3; ++k) {
        const int page = k + 1;
        QWidget* p = pages[static_cast<size_t>(page)];
        const Common& c = printers[k];
        ui::Frame3D* f = frame(page, "Receipt Format:", p);
        auto* fl = new QHBoxLayout(f);
        *c.format = box(f, 1);
        fl->addWidget(*c.format);
        fl->addWidget(Note(c.formatRange, f));
        formatBox(*c.format, c.formatCell, c.highest);
        place(page, f, 0, 0);
        f = frame(page, "Invoice-Type Receipts:", p);
        fl = new QHBoxLayout(f);
        *c.amountDue = option("Show as &Amount Due", f, c.onAccountCell, 0);
        *c.onAccount = option("S&how as On Account", f, c.onAccountCell, 1);
        fl->addWidget(*c.amountDue);
        fl->addWidget(*c.onAccount);
        place(page, f, 0, 1);
        f = frame(page, "Statement File:", p);
        fl = new QHBoxLayout(f);
        *c.statement = box(f);
        fl->addWidget(*c.statement);
        fl->addWidget(Note("A to Z or None", f));
        statementBox(*c.statement, c.statementCell);
        place(page, f, 1, 0);
        f = frame(page, "Default # of Receipts:", p);
        fl = new QHBoxLayout(f);
        *c.copies = box(f);
        fl->addWidget(*c.copies);
        fl->addWidget(Note("1 to 99 Copies", f));
        numberBox(*c.copies, c.copiesCell, office::kCopiesBox);
        place(page, f, 1, 1);
    }
    // The list copies the pointers, so it has to come after the loop that fills them in.
    for (auto [b, name] : {std::pair{Text2, "Text2"}, {Text3, "Text3"}, {Text4, "Text4"}, {Text6, "Text6"},
                           {Text7, "Text7"}, {Text8, "Text8"}, {Text11, "Text11"}, {Text12, "Text12"},
                           {Text13, "Text13"}})
        b->setObjectName(name);

    // Page 1: tape.
    {
        QWidget* p = pages[1];
        ui::Frame3D* f = frame(1, "Advance after Print:", p);
        auto* fl = new QHBoxLayout(f);
        Text5 = box(f);
        Text5->setObjectName("Text5");
        fl->addWidget(Text5);
        fl->addWidget(Note("0 to 20 Lines", f));
        numberBox(Text5, C::TapeAdvance, office::kAdvanceBox);
        place(1, f, 2, 0);
        f = frame(1, "Printer Paper Cut Commands:", p);
        fl = new QHBoxLayout(f);
        // Neither this combo nor Combo1 writes a cell when changed. vaBtn1_Click passes both rows
        // to the save, and vaBtn2_Click passes the driver row to the second page.
        Combo2 = new QComboBox(f);
        Combo2->setObjectName("Combo2");
        fl->addWidget(Combo2);
        place(1, f, 2, 1);
        f = frame(1, "Printer Driver:", p);
        fl = new QHBoxLayout(f);
        Combo1 = new QComboBox(f);
        Combo1->setObjectName("Combo1");
        fl->addWidget(Combo1);
        place(1, f, 3, 0);
        more(1, 0);
    }

    // Page 2: tractor-fed.
    {
        QWidget* p = pages[2];
        ui::Frame3D* f = frame(2, "Advance after Print:", p);
        auto* fl = new QGridLayout(f);
        Text9 = box(f);
        Text9->setObjectName("Text9");
        numberBox(Text9, C::TractorAdvance, office::kAdvanceBox);
        fl->addWidget(Text9, 0, 0);
        fl->addWidget(Note("0 to 20 Lines", f), 1, 0);
        fl->addWidget(Note("Then Reverse:", f), 0, 1);
        Text10 = box(f);
        Text10->setObjectName("Text10");
        numberBox(Text10, C::TractorReverse, office::kReverseBox);
        fl->addWidget(Text10, 1, 1);
        fl->addWidget(Note("0 to 20 Lines", f), 2, 1);
        place(2, f, 2, 0);
        f = frame(2, "Printer Paper:", p);
        auto* vl = new QVBoxLayout(f);
        const char* papers[] = {"Letter Size -- &11 inch", "Half Sheet -- &5.5 inch", "Special -- 7 inch",
                                "&Continuous (Ignor Perferations)"};
        for (int i = 0; i < 4; ++i) {
            Option9[static_cast<size_t>(i)] = option(papers[i], f, C::TractorPaper, static_cast<uint8_t>(i));
            vl->addWidget(Option9[static_cast<size_t>(i)]);
        }
        Check2 = check("Skip Extra Lines at Perferations", f, C::TractorSkipPerf);
        vl->addWidget(Check2);
        place(2, f, 2, 1);
        more(2, 1);
    }

    // Page 3: laser.
    {
        QWidget* p = pages[3];
        ui::Frame3D* f = frame(3, "Line Format on Receipt:", p);
        auto* fl = new QHBoxLayout(f);
        // The values run against the button order here: button 4 stores 1 and button 5 stores 0,
        // whereas in the heading frame button 6 stores 0 and button 7 stores 1. Form_Load picks
        // the buttons by the same values.
        Option9[4] = option("&Solid Lines", f, C::LaserLineFormat, 1);
        Option9[5] = option("&Broken Lines", f, C::LaserLineFormat, 0);
        fl->addWidget(Option9[4]);
        fl->addWidget(Option9[5]);
        place(3, f, 2, 0);
        f = frame(3, "Receipt Heading:", p);
        fl = new QHBoxLayout(f);
        Option9[6] = option("Standard &Fonts", f, C::LaserHeadingFont, 0);
        Option9[7] = option("&Proportional Fonts", f, C::LaserHeadingFont, 1);
        fl->addWidget(Option9[6]);
        fl->addWidget(Option9[7]);
        place(3, f, 2, 1);
        more(3, 2);
    }
    for (int i = 0; i < 8; ++i) {
        Option9[static_cast<size_t>(i)]->setObjectName(QString("Option9_%1").arg(i));
        // A second handler beside the one option() connected: that one stores the value, this one
        // adjusts the controls that depend on it.
        connect(Option9[static_cast<size_t>(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on && !loading_) Option9_Click(i);
        });
    }

    auto* buttons = new QHBoxLayout;
    const char* names[] = {"&OK / Save", "&Cancel"};
    for (int i = 0; i < 2; ++i) {
        auto* b = new QPushButton(names[i], this);
        b->setAutoDefault(false);
        b->setObjectName(QString("vaBtn1_%1").arg(i));
        connect(b, &QPushButton::clicked, this, [this, i] { vaBtn1_Click(i); });
        vaBtn1[static_cast<size_t>(i)] = b;
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    // Set once the pages, frames and buttons exist, since enablepage walks through all of them.
    SSTab1->Click = [this](int) { enablepage(); };
    Form_Load();
}

// Makes a frame and records its page in frames_. A frame made without this would not be switched
// on and off by enablepage.
ui::Frame3D* rcptinpt::frame(int page, const std::string& caption, QWidget* pageWidget) {
    auto* f = new ui::Frame3D(caption, pageWidget);
    frames_.emplace_back(page, f);
    return f;
}

// Selects the whole text on entry, so that typing replaces it. A maxLength of 0 or less leaves
// QLineEdit's own limit in place.
QLineEdit* rcptinpt::box(QWidget* parent, int maxLength) {
    auto* b = new QLineEdit(parent);
    if (maxLength > 0) b->setMaxLength(maxLength);
    ui::On(b).GotFocus = [b] { b->selectAll(); };
    return b;
}

// Gives a reference into the working cells, so assigning to the result changes the setting being
// edited. n must be a valid index.
uint8_t& rcptinpt::cell(int n) { return st_.Settings.EditCells[static_cast<size_t>(n)]; }

// Ties one radio button to one value of cell n. Choosing a button also toggles the previous one
// off, and the test of `on` keeps that one from writing its value. Buttons with the same parent
// exclude each other in Qt, so each group needs a frame of its own.
ui::Option3D* rcptinpt::option(const std::string& caption, QWidget* parent, int n, uint8_t value) {
    auto* o = new ui::Option3D(caption, parent);
    connect(o, &QRadioButton::toggled, this, [this, n, value](bool on) {
        if (on && !loading_) cell(n) = value;
    });
    return o;
}

// Ties a tick box to cell n as 1 or 0. Unlike option(), both directions of the toggle are stored.
ui::Check3D* rcptinpt::check(const std::string& caption, QWidget* parent, int n) {
    auto* c = new ui::Check3D(caption, parent);
    connect(c, &QCheckBox::toggled, this, [this, n](bool on) {
        if (!loading_) cell(n) = on ? 1 : 0;
    });
    office::EnterToggles(c);  // the toggle writes the cell
    return c;
}

// Assigns the box's one LostFocus handler, so a second call for the same box would replace the
// first check.
void rcptinpt::leaveCheck(QLineEdit* b, const std::function<void()>& check) {
    ui::On(b).LostFocus = check;
}

// Checks the letter when the box is left, then takes both the cell value and the text to show from
// the same result, so that box and cell agree. Until the box loses focus the cell keeps its
// earlier value.
void rcptinpt::formatBox(QLineEdit* b, int n, char highest) {
    leaveCheck(b, [this, b, n, highest] {
        const office::BoxEntry e = office::FormatLetterCheck(b->text().toStdString(), highest);
        cell(n) = e.cell;
        b->setText(QString::fromStdString(e.text));
    });
}

void rcptinpt::statementBox(QLineEdit* b, int n) {
    leaveCheck(b, [this, b, n] {
        const office::BoxEntry e = office::StatementFileCheck(b->text().toStdString());
        cell(n) = e.cell;
        b->setText(QString::fromStdString(e.text));
    });
}

// The rule is captured by value, because the handler runs long after this call has returned.
void rcptinpt::numberBox(QLineEdit* b, int n, const office::NumberBox& rule) {
    leaveCheck(b, [this, b, n, rule] {
        const office::BoxEntry e = office::NumberBoxCheck(b->text().toStdString(), rule);
        cell(n) = e.cell;
        // Setting the text clears QLineEdit's undo history, so it is done only when the check
        // changed the entry.
        if (b->text().toStdString() != e.text) b->setText(QString::fromStdString(e.text));
    });
}

void rcptinpt::Text1_LostFocus(int index) {
    QLineEdit* b = Text1[static_cast<size_t>(index)];
    const std::string line = office::CutLine(b->text().toStdString(), office::kHeadingLength);
    if (b->text().toStdString() != line) b->setText(QString::fromStdString(line));
    // The heading lines sit one place further on in the captions: box 0 is stored in caption 1 and
    // box 3 in caption 4. Form_Load reads them with the same shift.
    st_.Settings.EditCaptions[static_cast<size_t>(index + 1)] = line;
}

// Indexes 0 to 3 are the paper choices, and 3, continuous paper, disables the skip-perforations
// box. Its tick and cell are left as they are, so choosing another paper brings the earlier
// setting back. Indexes 4 to 7 belong to the laser page and need nothing here.
void rcptinpt::Option9_Click(int index) {
    if (index <= 3) Check2->setEnabled(index != 3);
}

void rcptinpt::Form_Load() {
    // Checking buttons below fires their toggled handlers, which would otherwise write to the
    // cells while they are being read.
    loading_ = true;
    // Has to run before the cells are read, as it prepares the working copy that the rest of this
    // method shows.
    office::OpenReceiptPreferences(st_);
    const auto& c = st_.Settings.EditCells;
    auto at = [&](int n) { return c[static_cast<size_t>(n)]; };
    Check3->setChecked(at(C::PrintReceipts) != 0);
    // Guards the array index: a stored value of 3 or more selects no button, and the cell keeps it
    // until the user chooses one. The paper choice below is guarded in the same way at 4.
    if (at(C::DefaultReceiptType) < 3) Option1[at(C::DefaultReceiptType)]->setChecked(true);
    for (int i = 0; i < 4; ++i)
        Text1[static_cast<size_t>(i)]->setText(
            QString::fromStdString(st_.Settings.EditCaptions[static_cast<size_t>(i + 1)]));
    // Any nonzero cell counts as On Account, so exactly one button of each pair is selected
    // whatever the cell holds.
    for (auto [amountDue, onAccount, n] : {std::tuple{Option2, Option3, C::TapeOnAccount},
                                           {Option6, Option7, C::TractorOnAccount},
                                           {Option8, Option10, C::LaserOnAccount}})
        (at(n) != 0 ? onAccount : amountDue)->setChecked(true);
    for (auto [b, n] : {std::pair{Text2, C::TapeFormat}, {Text6, C::TractorFormat}, {Text11, C::LaserFormat}})
        b->setText(QString::fromStdString(office::FormatLetter(at(n))));
    for (auto [b, n] : {std::pair{Text3, C::TapeStatementFile}, {Text7, C::TractorStatementFile},
                        {Text12, C::LaserStatementFile}})
        b->setText(QString::fromStdString(office::StatementLetter(at(n))));
    // The cell is a byte, which QString::number takes as an int, so 12 appears as "12" and not as
    // a character.
    for (auto [b, n] : {std::pair{Text4, C::TapeCopies}, {Text8, C::TractorCopies}, {Text13, C::LaserCopies},
                        {Text5, C::TapeAdvance}, {Text9, C::TractorAdvance}, {Text10, C::TractorReverse}})
        b->setText(QString::number(at(n)));
    if (at(C::TractorPaper) < 4) Option9[at(C::TractorPaper)]->setChecked(true);
    Check2->setChecked(at(C::TractorSkipPerf) != 0);
    // Done directly because Option9_Click is held back while loading.
    Check2->setEnabled(at(C::TractorPaper) != 3);
    (at(C::LaserLineFormat) != 0 ? Option9[4] : Option9[5])->setChecked(true);
    (at(C::LaserHeadingFont) != 0 ? Option9[7] : Option9[6])->setChecked(true);
    // The rows go in before the current one is chosen, since an index into an empty combo box
    // selects nothing.
    for (const char* row : office::DriverCaptions()) Combo1->addItem(row);
    Combo1->setCurrentIndex(office::DriverRow(c));
    for (const char* row : office::CutMethodCaptions()) Combo2->addItem(row);
    Combo2->setCurrentIndex(office::CutRow(c));
    // The window opens on the tape page, not on the universal settings.
    SSTab1->setTab(1);
    loading_ = false;
    enablepage();
    adjustSize();
    office::CenterFullScreen(*this, 0);
}

// Leaves only the shown page's frames and its "&More Settings" button enabled. With tab 1 shown,
// morePage[0] is 1, so button 0 is enabled and buttons 1 to 3 are disabled. Runs at the end of
// Form_Load and on tab clicks.
void rcptinpt::enablepage() {
    const int shown = SSTab1->tab();
    for (auto [page, f] : frames_) f->setEnabled(page == shown);
    const int morePage[] = {1, 2, 3, 0};  // the page of each "&More Settings" button
    for (size_t i = 0; i < vaBtn2.size(); ++i) vaBtn2[i]->setEnabled(morePage[i] == shown);
}

void rcptinpt::vaBtn1_Click(int index) {
    if (index == 0) {
        // A save that failed has been reported; the window stays, so that OK can try again.
        if (office::SaveReceiptPreferences(st_, Combo2->currentIndex(), Combo1->currentIndex())) accept();
        return;
    }
    // The question appears only when there are changes, and any answer other than OK keeps the
    // window open with the edits intact.
    if (office::ReceiptChanges(st_) &&
        ui::MsgBox("Your changes will be lost.   Select OK to abandon your changes.", ui::vbOKCancel + ui::vbExclamation,
                   suite::BoxTitle(st_)) != ui::vbOK)
        return;
    reject();
}

// OK and Cancel are disabled while the second window is open and enabled again once it has closed.
// RunModal has to return only then, since the window is a local object.
void rcptinpt::vaBtn2_Click(int index) {
    for (QPushButton* b : vaBtn1) b->setEnabled(false);
    // Set before the window is constructed, because rcptinp2 reads the mode in its constructor to
    // choose which boxes to show.
    st_.FormArgs.ModeWord = static_cast<int16_t>(index);
    if (index < 3) {
        // Passes the driver row as it is now selected, so an unsaved change of driver already
        // decides whether "Logo and Heading" is offered.
        rcptinp2 w(st_, Combo1->currentIndex(), this);
        ui::RunModal(w);
    } else {
        Universe w(st_, this);
        ui::RunModal(w);
    }
    for (QPushButton* b : vaBtn1) b->setEnabled(true);
}

void rcptinpt::keyPressEvent(QKeyEvent* e) {
    // Esc asks as "&Cancel" does, rather than dropping the edits unasked.
    if (e->key() == Qt::Key_Escape) {
        // Cancel is disabled while a "&More Settings" window is open, and Esc is then swallowed
        // here without effect instead of reaching the base class.
        if (vaBtn1[1]->isEnabled()) vaBtn1_Click(1);
        return;
    }
    ui::Dialog::keyPressEvent(e);
}
