/*
 * Builds the equipment window and keeps it in step with one set of working values, v_. The
 * constructor creates the controls, then Form_Load copies the stored settings into v_ and fills
 * the lists. From there each click or box left changes v_, and showchoices writes v_ back to the
 * controls of the tab in front. The settings behind st_ are changed only by the save button, which
 * hands v_ and the list positions to SaveEquipment.
 */
#include "office/setup/equipment.h"

#include <QVBoxLayout>

#include "office/core/buttonrow.h"
#include "office/core/placement.h"
#include "platform/ui/geometry.h"

namespace {

// The buttons of one group share a frame as their parent, and Qt makes radio buttons with the same
// parent exclude each other. Two groups in one frame would therefore act as one. The frame also
// owns the buttons and the layout.
template <size_t N>
void AddOptions(std::array<ui::Option3D*, N>& options, const std::array<const char*, N>& captions, QWidget* frame,
                const char* name) {
    auto* layout = new QVBoxLayout(frame);
    for (size_t i = 0; i < N; ++i) {
        options[i] = new ui::Option3D(captions[i], frame);
        options[i]->setObjectName(QString("%1_%2").arg(name).arg(i));
        layout->addWidget(options[i]);
    }
}

}  // namespace

Equipment::Equipment(OfficeState& st, QWidget* parent) : ui::Dialog(parent), st_(st) {
    setObjectName("Equipment");
    setWindowTitle("Equipment Connections");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    SSTab1 = new ui::TabStrip(this);
    SSTab1->setObjectName("SSTab1");
    auto* drawer = new QWidget;
    auto* pole = new QWidget;
    SSTab1->addTab(drawer, "Cash Drawer");
    SSTab1->addTab(pole, "Pole Display");
    ui::Move(*SSTab1, 120, 120, 8800, 5600);

    // The empty first caption keeps the positions equal to the frame numbers, which start at 1.
    const char* frameCaptions[] = {"", "Cash Drawer Connection", "Serial Port", "Select ASCII ",
                                   "Unique Cash Drawer Signals", "Pole Display Type", "Serial Port",
                                   "Serial Port Settings", "Between Transactions", "Serial Port Baud Rate"};
    for (int i = 1; i <= 9; ++i) {
        // Frames 5 to 8 go on the pole page, while 1 to 4 and 9 go on the drawer page. The lists
        // in showtab name the same groups and must change along with this test.
        Frame[static_cast<size_t>(i)] = new ui::Frame3D(frameCaptions[i], i >= 5 && i <= 8 ? pole : drawer);
        Frame[static_cast<size_t>(i)]->setObjectName(QString("Frame%1").arg(i));
    }
    std::array<const char*, 7> methods{};
    // Only the first seven method names have a button; filllists puts the rest into Combo1.
    for (size_t i = 0; i < 7; ++i) methods[i] = office::DrawerMethodNames()[i];
    AddOptions(Option1, methods, Frame[1], "Option1");
    const std::array<const char*, 4> ports = {"COM&1", "COM&2", "COM&3", "COM&4"};
    AddOptions(Option2, ports, Frame[2], "Option2");
    AddOptions(Option3, office::PoleTypeNames(), Frame[5], "Option3");
    AddOptions(Option5, ports, Frame[6], "Option5");
    ui::Move(*Frame[1], 150, 150, 4200, 2900);
    ui::Move(*Frame[4], 150, 3150, 4200, 800);
    ui::Move(*Frame[9], 150, 4050, 4200, 800);
    ui::Move(*Frame[3], 4500, 150, 3900, 1500);
    ui::Move(*Frame[2], 4500, 1750, 3900, 1900);
    ui::Move(*Frame[5], 150, 150, 4200, 2400);
    ui::Move(*Frame[6], 4500, 150, 3900, 1900);
    ui::Move(*Frame[7], 4500, 2150, 3900, 800);
    ui::Move(*Frame[8], 150, 2700, 8250, 1400);

    Combo1 = new QComboBox(Frame[4]);
    Combo1->setObjectName("Combo1");
    ui::Move(*Combo1, 150, 300, 3900, 330);
    Combo3 = new QComboBox(Frame[9]);
    Combo3->setObjectName("Combo3");
    ui::Move(*Combo3, 150, 300, 3900, 330);
    Combo2 = new QComboBox(Frame[7]);
    Combo2->setObjectName("Combo2");
    ui::Move(*Combo2, 150, 300, 3600, 330);

    const char* asciiLabels[] = {"ASCII N&umber", "&Times to Send"};
    // One loop builds two unrelated pairs: the number boxes side by side (left edges 150 and 2000)
    // and the pole lines one above the other (tops 300 and 750). The handlers capture i by value
    // because they run long after the loop has ended.
    for (int i = 0; i < 2; ++i) {
        auto* label = new QLabel(asciiLabels[i], Frame[3]);
        ui::Move(*label, 150 + 1850 * i, 300, 1700, 300);
        auto* box = new QLineEdit(Frame[3]);
        box->setObjectName(QString("Text1_%1").arg(i));
        label->setBuddy(box);
        ui::Move(*box, 150 + 1850 * i, 650, 1500, 330);
        ui::On(box).GotFocus = [this, i] { Text1_GotFocus(i); };
        ui::On(box).LostFocus = [this, i] { Text1_LostFocus(i); };
        Text1[static_cast<size_t>(i)] = box;

        auto* line = new QLineEdit(Frame[8]);
        line->setObjectName(QString("Text2_%1").arg(i));
        ui::Move(*line, 150, 300 + 450 * i, 7900, 330);
        ui::On(line).LostFocus = [this, i] { Text2_LostFocus(i); };
        Text2[static_cast<size_t>(i)] = line;
    }
    vaBtn1 = office::ButtonRow(this, "vaBtn1", std::array{"&OK / Save", "&Cancel"}, {2400, 5850, 2000, 450, 2600},
                               [this](int i) { vaBtn1_Click(i); });
    // Uses clicked because toggled would also report the button being switched off, whose index is
    // not the choice made.
    for (int i = 0; i < 7; ++i)
        connect(Option1[static_cast<size_t>(i)], &QRadioButton::clicked, this, [this, i] { Option1_Click(i); });
    for (int i = 0; i < 4; ++i) {
        connect(Option2[static_cast<size_t>(i)], &QRadioButton::clicked, this, [this, i] { Option2_Click(i); });
        connect(Option5[static_cast<size_t>(i)], &QRadioButton::clicked, this, [this, i] { Option5_Click(i); });
    }
    for (int i = 0; i < 5; ++i)
        connect(Option3[static_cast<size_t>(i)], &QRadioButton::clicked, this, [this, i] { Option3_Click(i); });
    setFixedSize(ui::tw(9040), ui::tw(6450));
    // Needs every control above to exist, since it fills the lists and sets buttons and boxes
    // through the member pointers.
    Form_Load();
    // Attached last because Form_Load has already shown the starting tab through showtab.
    SSTab1->Click = [this](int) { SSTab1_Click(); };
}

// The order matters: v_ is loaded first, the lists are filled before an entry is selected in them,
// and showtab comes last because it displays v_.
void Equipment::Form_Load() {
    v_ = office::LoadEquipment(st_);
    Text2[0]->setText(QString::fromStdString(v_.line1));
    Text2[1]->setText(QString::fromStdString(v_.line2));
    office::CenterFullScreen(*this, 0);
    filllists();
    // Uses loadedMethod because method has already been folded to 4 for any list entry: a stored
    // 12 selects entry 5.
    Combo1->setCurrentIndex(office::SignalEntryOf(v_.loadedMethod));
    const int poleSettings = st_.Settings.cell(SysDefCell::PoleSettings);
    // A stored position beyond the list selects nothing, for instance 7 with four entries.
    // SaveEquipment then receives -1 and leaves the cell alone.
    Combo2->setCurrentIndex(poleSettings < Combo2->count() ? poleSettings : -1);
    Combo3->setCurrentIndex(v_.speed < Combo3->count() ? v_.speed : -1);
    showtab();
}

// Entry p of Combo1 stands for method 7 + p, so the list must not be sorted or added to in front.
// The entries are appended, so a second call would list them twice.
void Equipment::filllists() {
    for (size_t i = office::kFirstSignal; i < office::DrawerMethodNames().size(); ++i)
        Combo1->addItem(office::DrawerMethodNames()[i]);
    for (const char* e : office::PoleSettingsEntries()) Combo2->addItem(e);
    for (const char* e : office::DrawerSpeedEntries()) Combo3->addItem(e);
}

void Equipment::SSTab1_Click() { showtab(); }

// Enables all frames of the tab in front and then lets showchoices switch off those the drawer
// method does not use. With the two steps swapped, those frames would be enabled again.
void Equipment::showtab() {
    for (size_t i = 1; i <= 9; ++i) Frame[i]->setEnabled(false);
    if (SSTab1->tab() == 0) {
        for (int i : {1, 2, 3, 4, 9}) Frame[static_cast<size_t>(i)]->setEnabled(true);
        for (auto* o : Option1) o->setVisible(true);
        for (auto* o : Option2) o->setVisible(true);
    } else {
        for (int i : {5, 6, 7, 8}) Frame[static_cast<size_t>(i)]->setEnabled(true);
        for (auto* o : Option3) o->setVisible(true);
        for (auto* o : Option5) o->setVisible(true);
    }
    showchoices();
}

void Equipment::showchoices() {
    const int tab = SSTab1->tab();
    // Must come before the array lookups below: a stored port of 0 would otherwise index position
    // -1. Only the tab in front is settled, so a tab never shown keeps its loaded values.
    office::SettleTab(v_, tab);
    if (tab == 1) {
        Option5[static_cast<size_t>(v_.polePort - 1)]->setValue(true);
        Option3[static_cast<size_t>(v_.poleType)]->setValue(true);
        return;
    }
    // The method is never above 6 here, because loading folds larger ones to 4 and the buttons
    // give 0 to 6, so the option fits Option1.
    const office::DrawerChoices c = office::DrawerChoicesOf(v_.method);
    Option1[static_cast<size_t>(c.option)]->setValue(true);
    Frame[4]->setEnabled(c.signalList);
    Combo1->setStyleSheet(c.signalList ? "color: black;" : "color: #808080;");
    Frame[2]->setEnabled(c.portAndSpeed);
    Frame[9]->setEnabled(c.portAndSpeed);
    Frame[3]->setEnabled(c.ascii);
    // Only the boxes are emptied, v_ keeps its numbers: going from method 2 to method 1 and back
    // shows them again.
    if (c.ascii) {
        Text1[0]->setText(QString::number(v_.ascii));
        Text1[1]->setText(QString::number(v_.times));
    } else {
        Text1[0]->clear();
        Text1[1]->clear();
    }
    Option2[static_cast<size_t>(v_.port - 1)]->setValue(true);
}

// Unlike the other option handlers this one refreshes the tab, since the method decides which
// frames can be used.
void Equipment::Option1_Click(int index) {
    v_.method = static_cast<int16_t>(index);
    showchoices();
}

// Ports count from 1 and buttons from 0, so "COM3" is button 2 and stored as 3; showchoices
// subtracts the 1 again.
void Equipment::Option2_Click(int index) { v_.port = static_cast<int16_t>(index + 1); }

void Equipment::Option3_Click(int index) { v_.poleType = static_cast<int16_t>(index); }

void Equipment::Option5_Click(int index) { v_.polePort = static_cast<int16_t>(index + 1); }

void Equipment::Text1_GotFocus(int index) { Text1[static_cast<size_t>(index)]->selectAll(); }

// The box is corrected before it is read, so v_ gets what the box then shows: "300" becomes "1"
// and gives 1. "2.6" stays in the box but gives 3. Both boxes are read again, whichever was left.
void Equipment::Text1_LostFocus(int index) {
    QLineEdit* box = Text1[static_cast<size_t>(index)];
    box->setText(QString::fromStdString(office::CheckDrawerNumberText(box->text().toStdString())));
    v_.ascii = office::DrawerNumberOf(Text1[0]->text().toStdString());
    v_.times = office::DrawerNumberOf(Text1[1]->text().toStdString());
}

// The line is taken as typed, with no trimming or length limit here.
void Equipment::Text2_LostFocus(int index) {
    (index == 0 ? v_.line1 : v_.line2) = Text2[static_cast<size_t>(index)]->text().toStdString();
}

void Equipment::vaBtn1_Click(int index) {
    if (index == 0) {
        // The three list positions are all plain ints, so the compiler would not notice a swap:
        // pole settings, speed, then signal. They are read from the lists because v_ does not
        // follow changes made there.
        office::SaveEquipment(st_, v_, Combo2->currentIndex(), Combo3->currentIndex(), Combo1->currentIndex());
        accept();
    } else {
        // Nothing needs undoing, as the changes so far went only into v_.
        reject();
    }
}
