/*
 * Builds the record window in code and links it to office::RecordForm, which does the work on
 * records while the window supplies boxes, focus and scrolling. The constructor reads the mode,
 * creates the RecordForm to learn the field count, then makes a box for each field and the button
 * panels of all three modes; layout() shows the one panel that fits. The first activation fills or
 * clears the boxes. From then on handlers pass the buttons and keys to the form, and CurrentField
 * remembers the box last entered, even while a button has the focus.
 */
#include "office/dbwindow/schemaform.h"

#include <QApplication>
#include <QFont>

#include "platform/runtime/errors.h"
#include "platform/ui/captions.h"
#include "platform/ui/cursor.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keycodes.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"

namespace {

constexpr int kFormWidth = 6345;   // the inner size of the designed 6465 x 5205 window
constexpr int kFormHeight = 4800;
// Labels and boxes are placed inside Background, which itself starts kAreaLeft from the window's
// edge, so a box begins 360 + 3384 = 3744 twips into the window.
constexpr int kAreaLeft = 360;
constexpr int kBoxLeft = 3384, kBoxTop = 60, kBoxWidth = 2955, kBoxHeight = 315;
constexpr int kLabelLeft = 1152, kLabelTop = 156, kLabelWidth = 2100, kLabelHeight = 252;
constexpr int kScrollWidth = 255;

// A dialog's push buttons are auto-default unless told otherwise, and Enter could then press
// whichever one Qt picks. With that off, Enter reaches only a button given setDefault(true).
QPushButton* FormButton(const char* caption, QWidget* parent, int left, int top, int width, int height) {
    auto* b = new QPushButton(caption, parent);
    b->setAutoDefault(false);
    ui::Move(*b, left, top, width, height);
    return b;
}

}  // namespace

SchemaForm::SchemaForm(OfficeState& st, office::QueryScreen& grid, QWidget* parent) : ui::Dialog(parent), st_(st) {
    setObjectName("SchemaForm");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    KeyPreview = true;
    QFont f = font();
    f.setBold(true);
    setFont(f);
    ui::SetMousePointer(ui::vbHourglass);
    setFixedSize(ui::tw(kFormWidth), ui::tw(kFormHeight));
    Mode = st_.FormArgs.ModeWord;
    // Made before the boxes because it supplies their number. It is handed this window while
    // FieldText is still empty, so its constructor must not read, set or focus a box.
    form = std::make_unique<office::RecordForm>(st_, grid, *this, Mode);
    FieldCount = form->FieldCount;

    // The field area and its rows: made first, so that the tab order runs down the boxes.
    Background = new QWidget(this);
    ui::Move(*Background, kAreaLeft, 3960, 4500, 972);
    // Slot 0 only fills the place, so that box i belongs to field i counted from 1. It stays
    // hidden and takes no focus, which keeps it out of the tab order.
    FieldLabel.push_back(new QLabel(Background));
    FieldText.push_back(new QLineEdit(Background));
    FieldLabel[0]->hide();
    FieldText[0]->hide();
    FieldText[0]->setFocusPolicy(Qt::NoFocus);
    RowPitch = office::RowPitchOf(kBoxHeight);
    // One pitch above the first row, so that i = 1 lands exactly on kBoxTop (60) and kLabelTop
    // (156). Each row is rounded from i * RowPitch, not from the row before, so rounding errors do
    // not add up down a long form.
    const double labelTop0 = kLabelTop - RowPitch;
    const double boxTop0 = kBoxTop - RowPitch;
    for (int i = 1; i <= FieldCount; ++i) {
        const office::FormField& field = form->Fields()[static_cast<size_t>(i - 1)];
        auto* label = new QLabel(QString::fromStdString(field.name), Background);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        ui::Move(*label, kLabelLeft, office::RoundEven(labelTop0 + i * RowPitch), kLabelWidth, kLabelHeight);
        auto* box = new QLineEdit(Background);
        box->setObjectName(QString("FieldText_%1").arg(i));
        ui::Move(*box, kBoxLeft, office::RoundEven(boxTop0 + i * RowPitch), kBoxWidth, kBoxHeight);
        if (field.password) box->setEchoMode(QLineEdit::Password);
        ui::On(box).GotFocus = [this, i] { FieldText_GotFocus(i); };
        ui::On(box).LostFocus = [this, i] { FieldText_LostFocus(i); };
        FieldLabel.push_back(label);
        FieldText.push_back(box);
    }
    ScrollBar = new QScrollBar(Qt::Vertical, this);
    ScrollBar->setFocusPolicy(Qt::NoFocus);
    ui::Move(*ScrollBar, 6048, 0, kScrollWidth, 2895);
    ScrollBar->hide();
    connect(ScrollBar, &QScrollBar::valueChanged, this, [this] { ScrollBar_Change(); });

    // All three panels are made whatever the mode, so every button pointer is set and can be
    // connected below. ClearButton and DoneButton hold one copy for each panel that has such a
    // button, and the copies share a handler.
    AddPanel = new QWidget(this);
    ui::Move(*AddPanel, 1656, 144, 1524, 3120);
    AddButton = FormButton("&Add (F2)", AddPanel, 216, 240, 1260, 372);
    ClearButton[1] = FormButton("&Clear", AddPanel, 216, 792, 1260, 372);
    Command1 = FormButton("C&opy All", AddPanel, 216, 1368, 1284, 372);
    Command2 = FormButton("&Paste All", AddPanel, 216, 1944, 1260, 372);
    DoneButton[1] = FormButton("E&xit", AddPanel, 216, 2520, 1260, 372);

    UpdatePanel = new QWidget(this);
    ui::Move(*UpdatePanel, 4080, 180, 1500, 3192);
    UpdateButton = FormButton("&Update", UpdatePanel, 408, 96, 975, 315);
    DoneButton[2] = FormButton("E&xit", UpdatePanel, 408, 612, 975, 315);
    // The index k ties a button's place, its label and its caption together, and is also what
    // Navigate receives: 0 First, 1 Last, 2 Prev, 3 Next. The order of these arrays must stay the
    // same.
    const int navPlaces[4][2] = {{420, 1284}, {1020, 1296}, {420, 2076}, {1020, 2076}};
    const int navLabels[4][2] = {{300, 1800}, {885, 1800}, {285, 2580}, {900, 2580}};
    const char* navCaptions[4] = {"First", "Last", "Prev", "Next"};
    for (int k = 0; k < 4; ++k) {
        auto* b = FormButton("", UpdatePanel, navPlaces[k][0], navPlaces[k][1], 480, 480);
        b->setFlat(true);
        connect(b, &QPushButton::clicked, this, [this, k] { NavigationButton_Click(k); });
        NavigationButton[static_cast<size_t>(k)] = b;
        auto* l = new QLabel(navCaptions[k], UpdatePanel);
        l->setAlignment(Qt::AlignCenter);
        QFont plain = l->font();
        plain.setBold(false);
        l->setFont(plain);
        ui::Move(*l, navLabels[k][0], navLabels[k][1], 615, 210);
        NavigationLabel[static_cast<size_t>(k)] = l;
        // While a navigation button has the focus, its label turns italic and Update stops being
        // the default, so that Enter there does not write the record. Losing the focus undoes
        // both.
        ui::On(b).GotFocus = [this, l] {
            QFont italic = l->font();
            italic.setItalic(true);
            l->setFont(italic);
            UpdateButton->setDefault(false);
        };
        ui::On(b).LostFocus = [this, l] {
            QFont upright = l->font();
            upright.setItalic(false);
            l->setFont(upright);
            UpdateButton->setDefault(true);
        };
    }

    FindPanel = new QWidget(this);
    ui::Move(*FindPanel, 0, 0, 1452, 3204);
    // The buttons as wide as the panel's room up to the field labels, so that their captions show whole.
    FindButton[0] = FormButton("&Find", FindPanel, 300, 72, 1080, 315);
    FindButton[1] = FormButton("Find &Also", FindPanel, 300, 480, 1080, 315);
    ClearButton[0] = FormButton("&Clear", FindPanel, 300, 876, 1080, 315);
    DoneButton[0] = FormButton("E&xit", FindPanel, 300, 1260, 1080, 315);
    // These captions are also the text QueryButton_Click puts in the box, so a change of caption
    // changes the condition typed.
    const char* ops[6] = {"=", "<>", ">", ">=", "<", "<="};
    const int opPlaces[6][2] = {{300, 1680}, {900, 1680}, {300, 2160}, {900, 2160}, {300, 2640}, {900, 2640}};
    for (int k = 0; k < 6; ++k) {
        QueryButton[static_cast<size_t>(k)] = FormButton(ops[k], FindPanel, opPlaces[k][0], opPlaces[k][1], 480, 375);
        connect(QueryButton[static_cast<size_t>(k)], &QPushButton::clicked, this, [this, k] { QueryButton_Click(k); });
    }
    ui::FitCaptions(*FindPanel);

    connect(AddButton, &QPushButton::clicked, this, [this] { AddButton_Click(); });
    connect(UpdateButton, &QPushButton::clicked, this, [this] { UpdateButton_Click(); });
    for (QPushButton* b : ClearButton) connect(b, &QPushButton::clicked, this, [this] { ClearButton_Click(); });
    connect(Command1, &QPushButton::clicked, this, [this] { form->CopyAll(); });
    connect(Command2, &QPushButton::clicked, this, [this] { form->PasteAll(); });
    for (QPushButton* b : DoneButton) connect(b, &QPushButton::clicked, this, [this] { DoneButton_Click(); });
    for (int k = 0; k < 2; ++k)
        connect(FindButton[static_cast<size_t>(k)], &QPushButton::clicked, this, [this, k] { FindButton_Click(k); });

    ui::CenterForm(*this);
    // Comes last: layout() needs the panels, the boxes and the bar, and its FocusBox call can run
    // FieldText_GotFocus, which reads ScrollBar.
    layout();
}

// Qt measures in pixels and the layout in twips, at 15 to the pixel: 423 pixels are 6345 twips.
int SchemaForm::innerWidth() const { return width() * 15; }
int SchemaForm::innerHeight() const { return height() * 15; }

// Looks only at the last box, the lowest one. Its position is relative to Background, so the
// answer does not depend on how far the area is scrolled.
bool SchemaForm::needscroll() const {
    if (FieldCount < 1) return false;
    const QLineEdit* last = FieldText[static_cast<size_t>(FieldCount)];
    return (last->y() + last->height()) * 15 > innerHeight();
}

void SchemaForm::layout() {
    AddPanel->hide();
    UpdatePanel->hide();
    FindPanel->hide();
    Background->hide();
    ScrollBar->hide();
    ui::Move(*Background, kAreaLeft, 0, Background->width() * 15, 32768);
    // Room for the bar is left free even when there is none. At the designed width this gives 6345
    // - 3384 - 360 - 255 = 2346 twips; a visible bar takes off another 255, leaving 2091.
    int w = office::RoundEven(static_cast<double>(innerWidth() - kBoxLeft - kAreaLeft - kScrollWidth));
    const bool scroll = needscroll();
    if (scroll) {
        ui::Move(*ScrollBar, innerWidth() - kScrollWidth, 0, kScrollWidth, innerHeight());
        // Raising the minimum to 1 can move the value and so call ScrollBar_Change halfway through
        // the setup. Background already stands at the top, which is what value 1 means, so no
        // signal is needed.
        ScrollBar->blockSignals(true);
        ScrollBar->setMinimum(1);
        ScrollBar->setMaximum(office::ScrollMaxOf(FieldCount, innerHeight(), RowPitch));
        ScrollBar->setValue(1);
        ScrollBar->blockSignals(false);
        w -= kScrollWidth;
        ui::Resize(*Background, innerWidth() - kScrollWidth - kAreaLeft, 32768);
    } else {
        ui::Resize(*Background, innerWidth() - kAreaLeft, 32768);
    }
    if (w > 0)
        for (int i = 1; i <= FieldCount; ++i)
            ui::Resize(*FieldText[static_cast<size_t>(i)], w, kBoxHeight);
    ScrollBar->setVisible(scroll);
    Background->show();
    QWidget* panel = nullptr;
    if (Mode == office::kAddMode) {
        panel = AddPanel;
        setWindowTitle("Add New Records");
    } else if (Mode == office::kUpdateMode) {
        panel = UpdatePanel;
        UpdateButton->setDefault(true);
        setWindowTitle("Update Records");
    } else if (Mode == office::kFindMode) {
        panel = FindPanel;
        FindButton[0]->setDefault(true);
        setWindowTitle("Find...");
    }
    // The places given in the constructor are dropped here: the chosen panel goes to the top left
    // corner. It is raised because Background starts at 360 and would otherwise compete for the
    // same area.
    if (panel) {
        ui::Move(*panel, 0, 0);
        panel->show();
        panel->raise();
    }
    FocusBox(1);
}

// The bar counts rows, not twips: its value is the row shown at the top. Value 1 puts Background
// at 0, and value 3 moves it up by two pitches.
void SchemaForm::ScrollBar_Change() {
    ui::Move(*Background, kAreaLeft, -office::RoundEven(RowPitch * (ScrollBar->value() - 1)));
}

void SchemaForm::Form_Activate() {
    // Only the first activation loads or clears the boxes. Without the flag, a later one would
    // overwrite what the user has typed.
    if (!Painted) {
        Painted = true;
        if (Mode == office::kUpdateMode) form->getrecord();
        else form->Clear();
    }
    ui::SetMousePointer(ui::vbDefault);
    FocusBox(1);
}

void SchemaForm::FieldText_GotFocus(int i) {
    CurrentField = static_cast<int16_t>(i);
    // The constructor focuses box 1 before the window is on screen, when isVisible() is still
    // false. isHidden() tells whether layout() chose to show the bar.
    if (ScrollBar->isVisible() || !ScrollBar->isHidden()) {
        const int v = ScrollBar->value();
        const int m = ScrollBar->maximum();
        // Rows v to v + FieldCount - m count as in view. With 20 fields and a maximum of 8, value
        // 1 shows rows 1 to 13; entering box 15 sets the value to 15 + 8 - 20 = 3, which shows
        // rows 3 to 15.
        if (i < v) ScrollBar->setValue(i < 1 ? 1 : i);
        else if (i > v + FieldCount - m) ScrollBar->setValue(i + m - FieldCount);
    }
    // Selecting the text lets typing replace an old value. Find mode leaves it unselected, so that
    // a value typed after an operator button does not wipe the operator.
    if (Mode != office::kFindMode) FieldText[static_cast<size_t>(i)]->selectAll();
}

void SchemaForm::FieldText_LostFocus(int i) { form->LeaveBox(i); }

std::string SchemaForm::BoxText(int i) const { return FieldText[static_cast<size_t>(i)]->text().toStdString(); }

void SchemaForm::SetBoxText(int i, const std::string& text) {
    FieldText[static_cast<size_t>(i)]->setText(QString::fromStdString(text));
}

void SchemaForm::SetCaption(const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); }

// Indexes outside the rows are ignored, which also covers a form without fields, where even
// FocusBox(1) has no box to go to.
void SchemaForm::FocusBox(int i) {
    if (i < 1 || i > FieldCount) return;
    QLineEdit* box = FieldText[static_cast<size_t>(i)];
    box->setFocus();
    // Without a window system the focus may not move at once: the handler runs as the focus would.
    if (QApplication::focusWidget() != box) FieldText_GotFocus(i);
}

// F2 leaves the focus in the box, so its LostFocus has not run and LeaveBox is called here. After
// a mouse click it may run a second time for the same box, so it must bear being repeated.
void SchemaForm::AddButton_Click() {
    form->LeaveBox(CurrentField);
    form->Add();
}

// Enter presses this default button with the focus still in the box, hence the same explicit
// LeaveBox.
void SchemaForm::UpdateButton_Click() {
    form->LeaveBox(CurrentField);
    form->UpdateRecord();
}

void SchemaForm::ClearButton_Click() { form->Clear(); }

void SchemaForm::flashbutton(int k) {
    QPushButton* b = NavigationButton[static_cast<size_t>(k)];
    // An even number of turns leaves the button as it was. repaint() draws at once; update() would
    // merge the four changes into one.
    for (int n = 0; n < 4; ++n) {
        b->setDown(!b->isDown());
        b->repaint();
    }
    ++flashes;
}

void SchemaForm::NavigationButton_Click(int k) {
    flashbutton(k);
    form->Navigate(k);
}

// The click has moved the focus to the button, so CurrentField says which box is meant. The
// operator goes at the end of the text, not at the caret, and the caret is set behind it for the
// value to follow.
void SchemaForm::QueryButton_Click(int k) {
    if (CurrentField < 1) return;
    QLineEdit* box = FieldText[static_cast<size_t>(CurrentField)];
    box->setText(box->text() + QueryButton[static_cast<size_t>(k)]->text());
    box->setFocus();
    box->deselect();
    box->end(false);
}

void SchemaForm::FindButton_Click(int k) { form->Find(k == 0 ? " AND " : " OR "); }

// Esc and the close box arrive here through reject(), so this must call done(): calling reject()
// would come straight back.
void SchemaForm::DoneButton_Click() {
    ui::SetMousePointer(ui::vbDefault);
    done(QDialog::Rejected);
}

void SchemaForm::Form_KeyDown(int& KeyCode, int) {
    switch (KeyCode) {
        case 113:
            if (Mode == office::kAddMode) {
                KeyCode = 0;
                AddButton_Click();
            }
            break;
        // Up and Down walk the tab order, which is the order the boxes were made in. The tests
        // against the first and last box stop the focus from running on into the buttons; the key
        // is used up even when nothing moves.
        case ui::vbKeyUp:
            if (CurrentField != 1) {
                focusPreviousChild();
                ui::DoEvents();
            }
            KeyCode = 0;
            break;
        case ui::vbKeyDown:
            if (CurrentField != FieldCount) {
                focusNextChild();
                ui::DoEvents();
            }
            KeyCode = 0;
            break;
        case ui::vbKeyPageUp:
            FocusBox(1);
            KeyCode = 0;
            break;
        case ui::vbKeyPageDown:
            FocusBox(FieldCount);
            KeyCode = 0;
            break;
    }
}

void SchemaForm::Form_KeyPress(int& KeyAscii) {
    // Add mode has no default button, so Enter serves as Tab. From the last box it goes on to the
    // Add button, the next child that takes the focus.
    if (KeyAscii == 13 && Mode == office::kAddMode) {
        KeyAscii = 0;
        focusNextChild();
        ui::DoEvents();
    }
}
