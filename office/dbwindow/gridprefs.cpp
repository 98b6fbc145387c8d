/*
 * Lets the user choose how the grid looks on screen and on paper, and edits the grid preferences
 * in the shared OfficeState. gridpref shows the record through showsettings and writes its options
 * and check boxes back on Save/Apply. Row Colors opens gridcolor, which keeps its choices in
 * working copies and puts them in the same record on its own Save/Exit. That may happen before
 * gridpref is closed, so gridpref notes the four row colours when it opens and puts them back on
 * Cancel.
 */
#include "office/dbwindow/gridprefs.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include "common/posboth.h"
#include "office/core/settings.h"
#include "platform/runtime/errors.h"
#include "platform/ui/colors.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"

namespace {

// The order matters: a button's index is turned into a point size as 8 + 2 * index, and SizeIndex
// turns it back.
const std::array<const char*, 4> kSizes = {"8 (Small)", "10", "12", "14 (Large)"};

// Fills `options` with the new buttons for the caller to read later. The frame is their parent and
// deletes them, so the array does not own them.
QGroupBox* SizeFrame(QWidget* parent, std::array<QRadioButton*, 4>& options) {
    auto* frame = new QGroupBox("Font Size", parent);
    auto* l = new QVBoxLayout(frame);
    auto* group = new QButtonGroup(frame);
    for (size_t i = 0; i < options.size(); ++i) {
        options[i] = new QRadioButton(kSizes[i], frame);
        group->addButton(options[i]);
        l->addWidget(options[i]);
    }
    return frame;
}

// Gives -1 when no button is checked, as after opening with a stored value that has no button;
// Command1_Click then leaves that member as it was.
template <size_t N>
int Selected(const std::array<QRadioButton*, N>& options) {
    for (size_t i = 0; i < N; ++i)
        if (options[i]->isChecked()) return static_cast<int>(i);
    return -1;
}

template <size_t N>
void Select(std::array<QRadioButton*, N>& options, int index) {
    // No option at all for a value outside the buttons (a damaged file's).
    for (QRadioButton* o : options) o->setAutoExclusive(false), o->setChecked(false), o->setAutoExclusive(true);
    // The test lets callers pass SizeIndex's -1, or a stored mode that has no button, without
    // reaching outside the array.
    if (index >= 0 && index < static_cast<int>(N)) options[static_cast<size_t>(index)]->setChecked(true);
}

// The inverse of the formula in Command1_Click: 12 gives index 2, and 8 + 2 * 2 is 12 again. A
// size without a button gives -1.
int SizeIndex(int16_t size) {
    switch (size) {
        case 8: return 0;
        case 10: return 1;
        case 12: return 2;
        case 14: return 3;
        default: return -1;
    }
}

}  // namespace

gridpref::gridpref(OfficeState& st, QWidget* parent) : ui::Dialog(parent), st_(st) {
    setObjectName("gridpref");
    setWindowTitle("Grid Preferences");
    auto* top = new QVBoxLayout(this);
    auto* frames = new QHBoxLayout;
    top->addLayout(frames);

    auto* screen = new QGroupBox("Screen Settings", this);
    screen->setStyleSheet("QGroupBox { color: red; }");
    auto* sl = new QVBoxLayout(screen);
    auto* looks = new QButtonGroup(screen);
    // The index of each name is the value saved as ScreenColourMode, so the order must match what
    // ScreenLook expects: 0 for coloured rows, 1 for all white, 2 for white rows on the system's
    // background colour.
    const std::array<const char*, 3> lookNames = {"Color Even/Odd Rows", "Black and White", "Windows Color Scheme"};
    for (size_t i = 0; i < Option1.size(); ++i) {
        Option1[i] = new QRadioButton(lookNames[i], screen);
        looks->addButton(Option1[i]);
        sl->addWidget(Option1[i]);
    }
    Check1 = new QCheckBox("Show &Gridlines ", screen);
    sl->addWidget(Check1);
    sl->addWidget(SizeFrame(screen, Option2));
    frames->addWidget(screen);

    // The decoration between the frames: four overlapping circles, red, yellow, green and blue from the top.
    auto* circles = new QLabel(this);
    QPixmap picture(40, 130);
    picture.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the label; a pixmap
        // should not be copied while it is still being painted on.
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor colours[] = {Qt::red, Qt::yellow, Qt::green, Qt::blue};
        for (int i = 0; i < 4; ++i) {
            p.setBrush(colours[i]);
            // Circles 36 high placed 30 apart overlap by 6. The last starts at 92 and ends at 128,
            // inside the pixmap's height of 130.
            p.drawEllipse(2, 2 + i * 30, 36, 36);
        }
    }
    circles->setPixmap(picture);
    frames->addWidget(circles);

    auto* printer = new QGroupBox("Printer Settings", this);
    printer->setStyleSheet("QGroupBox { color: blue; }");
    auto* pl = new QVBoxLayout(printer);
    auto* plooks = new QButtonGroup(printer);
    // As on the screen side, the index is the stored value: 0 or 1 in PrintColourMode.
    Option3[0] = new QRadioButton("Color/Shaded", printer);
    Option3[1] = new QRadioButton("Black and White", printer);
    for (QRadioButton* o : Option3) plooks->addButton(o), pl->addWidget(o);
    Check2 = new QCheckBox("&Print Gridlines ", printer);
    pl->addWidget(Check2);
    pl->addWidget(SizeFrame(printer, Option4));
    frames->addWidget(printer);

    auto* buttons = new QHBoxLayout;
    Command1 = new QPushButton("&Save/Apply", this);
    Command4 = new QPushButton("&Row Colors", this);
    Command3 = new QPushButton("Reset &Defaults", this);
    Command2 = new QPushButton("&Cancel", this);
    // The order on screen differs from the numbers in the names: Command4 stands second and
    // Command2, Cancel, last.
    for (QPushButton* b : {Command1, Command4, Command3, Command2}) buttons->addWidget(b);
    top->addLayout(buttons);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    connect(Command4, &QPushButton::clicked, this, [this] { Command4_Click(); });

    // Noted before Row Colors can be pressed, since gridcolor writes its result straight into
    // st_.GridPrefs and the earlier colours would be gone by the time Cancel needs them.
    evenBack_ = st_.GridPrefs.EvenRowBackColour;
    oddBack_ = st_.GridPrefs.OddRowBackColour;
    evenText_ = st_.GridPrefs.EvenRowTextColour;
    oddText_ = st_.GridPrefs.OddRowTextColour;
    showsettings();
    adjustSize();
    suite::CenterForm(*this);
}

// Copies the record to the controls and changes nothing in it. It runs at opening and again after
// Reset Defaults, so both show the stored state in the same way.
void gridpref::showsettings() {
    const GridPrefsRecord& g = st_.GridPrefs;
    Select(Option1, g.ScreenColourMode);
    Select(Option3, g.PrintColourMode);
    Select(Option2, SizeIndex(g.ScreenFontSize));
    Select(Option4, SizeIndex(g.PrintFontSize));
    Check1->setChecked(g.ShowGridlines == 1);
    Check2->setChecked(g.PrintGridlines == 1);
}

void gridpref::Command1_Click() {
    GridPrefsRecord& g = st_.GridPrefs;
    // Index 0 to 3 gives 8, 10, 12 or 14. With no button checked the assignment is skipped, so an
    // unlisted size survives a save.
    if (const int i = Selected(Option2); i >= 0) g.ScreenFontSize = static_cast<int16_t>(8 + 2 * i);
    if (const int i = Selected(Option4); i >= 0) g.PrintFontSize = static_cast<int16_t>(8 + 2 * i);
    g.ShowGridlines = Check1->isChecked() ? 1 : 0;
    g.PrintGridlines = Check2->isChecked() ? 1 : 0;
    if (const int i = Selected(Option1); i >= 0) g.ScreenColourMode = static_cast<int16_t>(i);
    if (const int i = Selected(Option3); i >= 0) g.PrintColourMode = static_cast<int16_t>(i);
    accept();
}

// The colours go back even if gridcolor was closed with its own Save/Exit, because that save
// counts only as part of this dialog.
void gridpref::Command2_Click() {
    GridPrefsRecord& g = st_.GridPrefs;
    g.EvenRowBackColour = evenBack_;
    g.OddRowBackColour = oddBack_;
    g.EvenRowTextColour = evenText_;
    g.OddRowTextColour = oddText_;
    reject();
}

void gridpref::Command3_Click() {
    // The defaults go into the shared record at once, without waiting for Save/Apply, and must be
    // there before showsettings reads them.
    office::GridDefaults(st_.GridPrefs);
    showsettings();
}

void gridpref::Command4_Click() {
    gridcolor w(st_, this);
    // Nothing needs to be read from the closed window: on Save/Exit it has already stored its
    // colours in the shared record.
    ui::RunModal(w);
}

gridcolor::gridcolor(OfficeState& st, QWidget* parent) : ui::Dialog(parent), st_(st) {
    setObjectName("gridcolor");
    setWindowTitle("Grid Colors");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* top = new QHBoxLayout(this);
    auto* left = new QGridLayout;
    // The first four captions must keep the order of `target` in Command1_Click, and Save/Exit and
    // Cancel must stay at 4 and 5, because the handler knows a button only by its index.
    const std::array<const char*, 6> captions = {"Odd Background", "Even Background", "Odd Text Color",
                                                 "Even Text Color", "Save/E&xit", "&Cancel"};
    for (size_t i = 0; i < Command1.size(); ++i) {
        Command1[i] = new QPushButton(captions[i], this);
        // Two buttons to a row: index 3 lands in row 1, column 1.
        left->addWidget(Command1[i], static_cast<int>(i / 2), static_cast<int>(i % 2));
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(static_cast<int>(i)); });
    }
    top->addLayout(left);
    auto* example = new QGroupBox("Example", this);
    auto* el = new QVBoxLayout(example);
    Text1 = new QLineEdit("Odd Row Text", example);
    Text2 = new QLineEdit("Even Row Text", example);
    for (QLineEdit* t : {Text1, Text2}) t->setAlignment(Qt::AlignCenter), el->addWidget(t);
    top->addWidget(example);
    // Working copies, with text1 for the odd rows and text2 for the even ones. The record is not
    // touched until Save/Exit, so Cancel has nothing to undo.
    text1Back = st_.GridPrefs.OddRowBackColour;
    text1Fore = st_.GridPrefs.OddRowTextColour;
    text2Back = st_.GridPrefs.EvenRowBackColour;
    text2Fore = st_.GridPrefs.EvenRowTextColour;
    paintExample();
    adjustSize();
    suite::CenterForm(*this);
}

// Builds both style sheets anew from the working copies, so it has to run after each change to
// them for the example to match.
void gridcolor::paintExample() {
    const auto style = [](long fore, long back) {
        return QString("QLineEdit { color: %1; background-color: %2; }")
            .arg(ui::ToQColor(fore).name(), ui::ToQColor(back).name());
    };
    Text1->setStyleSheet(style(text1Fore, text1Back));
    Text2->setStyleSheet(style(text2Fore, text2Back));
}

// Buttons 4 and 5 close the window and return early; only 0 to 3 go on to choose a colour.
void gridcolor::Command1_Click(int index) {
    if (index == 4) {
        st_.GridPrefs.OddRowBackColour = static_cast<int32_t>(text1Back);
        st_.GridPrefs.EvenRowBackColour = static_cast<int32_t>(text2Back);
        st_.GridPrefs.OddRowTextColour = static_cast<int32_t>(text1Fore);
        st_.GridPrefs.EvenRowTextColour = static_cast<int32_t>(text2Fore);
        accept();
        return;
    }
    if (index == 5) {
        reject();
        return;
    }
    try {
        // The dialog starts from the colour chosen last, whichever button that was for. Cancelling
        // throws before the assignment, so dialogColor_ also keeps its value.
        dialogColor_ = ui::Prompts().ShowColor(dialogColor_);
    } catch (const rt::RuntimeError&) {
        return;  // Cancel: the example stays
    }
    // Only 0 to 3 reach this array. Button 2, "Odd Text Color", changes text1Fore, and so the text
    // colour of the odd example.
    long* target[] = {&text1Back, &text2Back, &text1Fore, &text2Fore};
    *target[index] = dialogColor_;
    paintExample();
}
