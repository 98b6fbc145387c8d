/*
 * Runs the two system preferences windows, which edit working copies in the shared OfficeState
 * instead of the live settings. The first page calls BeginPreferences to fill those copies, shows
 * the options as ticks, and on OK reads the ticks back and calls SavePreferences. The second page
 * is opened from the first and relies on the copies being filled already; it leaves its amounts,
 * number, texts and list choices in the same state, so they are there when the first page compares
 * or saves.
 */
#include "office/setup/sysprefs.h"

#include <QCloseEvent>
#include <QFont>

#include "office/core/buttonrow.h"
#include "office/core/placement.h"
#include "office/setup/sysprefsrules.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/geometry.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"

namespace {
constexpr int kPrefsWidth = 9600;  // twips
}

// The widgets are all created before Form_Load runs, because it places and fills them through the
// member pointers.
sysprefs::sysprefs(OfficeState& st, QWidget* parent) : ui::Dialog(parent), st_(st) {
    setObjectName("sysprefs");
    setWindowTitle("System Preferences");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setFixedSize(ui::tw(kPrefsWidth), ui::tw(5700));
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    ui::Move(*Label1, 0, 150, kPrefsWidth, 450);
    for (size_t i = 0; i < SSCheck1.size(); ++i) {
        auto* box = new ui::Check3D("", this);
        box->setObjectName(QString("SSCheck1_%1").arg(i));
        SSCheck1[i] = box;
        // Copied into the handler by value, since the handler is called long after the loop
        // variable is gone.
        const int index = static_cast<int>(i);
        ui::On(box).KeyPress = [this, index](int& KeyAscii) { SSCheck1_KeyPress(index, KeyAscii); };
    }
    Command1 = office::ButtonRow(this, "Command1", std::array{"&OK / Save", "&Cancel", "&More"},
                                 {1800, 5000, 1800, 450, 2200}, [this](int i) { Command1_Click(i); });
    Form_Load();
}

void sysprefs::Form_Load() {
    office::CenterFullScreen(*this, 0);
    // Step 2 (the working copies) and steps 6, 8 and 9 are BeginPreferences, below.
    for (int k = 0; k < 14; ++k) {
        // Two columns of fourteen: for k = 3 box 3 stands on the left and box 17 on the right,
        // both at 720 + 900 = 1620. The last row ends at 4920, just above the buttons at 5000.
        ui::Move(*SSCheck1[static_cast<size_t>(k)], 200, 720 + 300 * k, kPrefsWidth / 2 - 300, 300);
        ui::Move(*SSCheck1[static_cast<size_t>(k + 14)], kPrefsWidth / 2 + 200, 720 + 300 * k, kPrefsWidth / 2 - 300,
                 300);
    }
    Label1->setText("System Preferences");
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setStyleSheet("color: rgb(64, 0, 0);");
    QFont f = Label1->font();
    f.setBold(true);
    f.setPointSizeF(13.5);
    Label1->setFont(f);
    setcaptions();
    // Must come before showoptions, which reads the working cells filled here. The returned text
    // is kept because both saving and the check for changes need it.
    keptNumberText_ = office::BeginPreferences(st_);
    keptSequence_ = st_.Numbering.Sequence;
    keptBlock_ = st_.Numbering.Block;
    showoptions();
}

// One index ties together the check box, its caption and its cell, here and in showoptions and
// readoptions, so the order of PrefOptions decides the place on the window.
void sysprefs::setcaptions() {
    for (size_t i = 0; i < SSCheck1.size(); ++i) SSCheck1[i]->setText(office::PrefOptions()[i].caption);
}

// Any nonzero cell shows as ticked.
void sysprefs::showoptions() {
    for (size_t i = 0; i < SSCheck1.size(); ++i)
        SSCheck1[i]->setValue(st_.Settings.EditCells[static_cast<size_t>(office::PrefOptions()[i].cell)] != 0 ? 1 : 0);
}

// The ticks reach the working cells only through this method, so it must run before anything
// compares or saves them. Each cell becomes exactly 1 or 0.
void sysprefs::readoptions() {
    for (size_t i = 0; i < SSCheck1.size(); ++i)
        st_.Settings.EditCells[static_cast<size_t>(office::PrefOptions()[i].cell)] = SSCheck1[i]->value() == 1 ? 1 : 0;
}

void sysprefs::SSCheck1_KeyPress(int index, int& KeyAscii) {
    // 13 is the Enter key, which toggles the box here; other keys pass through unchanged.
    if (KeyAscii != 13) return;
    ui::Check3D* box = SSCheck1[static_cast<size_t>(index)];
    box->setValue(box->value() == 1 ? 0 : 1);
    // Goes back to the caller through the reference, so the Enter is not passed on as a key.
    KeyAscii = 0;
}

void sysprefs::Command1_Click(int index) {
    switch (index) {
        case 0:
            readoptions();
            office::SavePreferences(st_, keptNumberText_);
            accept();
            return;
        case 1:
            // Needed on Cancel as well: without it changed ticks would not be in the working
            // cells, and the comparison below would miss them.
            readoptions();
            // The question appears only when something changed, and any answer but OK leaves the
            // window open with its entries.
            if (office::PreferencesChanged(st_, keptNumberText_) &&
                ui::MsgBox("Your changes will be lost.   Select OK to abandon your changes.",
                           ui::vbOKCancel + ui::vbExclamation, st_.Station.MessageTitle) != ui::vbOK)
                return;
            reject();
            return;
        case 2: {
            // A local object that lives only while RunModal runs. Its entries outlast it because
            // it writes them into the shared state.
            sysprefs2 page(st_, this);
            ui::RunModal(page);
            return;
        }
    }
}

// Closing by the title bar does not go through Command1_Click, so there is no question and the
// ticks are never read back.
void sysprefs::closeEvent(QCloseEvent* e) { e->accept(); }

// Builds two columns from a running top position. The left one has 3 + 5 + 4 = 12 rows and ends at
// 200 + 12 * 420 = 5240; the right one has 9 rows and ends at 3980, with the button below it.
sysprefs2::sysprefs2(OfficeState& st, QWidget* parent) : ui::Dialog(parent), st_(st) {
    setObjectName("sysprefs2");
    setWindowTitle("System Preferences Page Two");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    constexpr int kRow = 420, kLabelWidth = 2900, kBoxWidth = 2400;
    // A left label ends at 2900 before its box at 3000; that box ends at 5400 before the right
    // label at 5450, which in turn ends at 8350 before the box at 8450.
    constexpr int kLeftBox = 3000, kRightLabel = 5450, kRightBox = 8450;
    const auto label = [this](const char* text, int left, int top) {
        auto* l = new QLabel(text, this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        ui::Move(*l, left, top, kLabelWidth, 315);
    };
    const char* amountLabels[] = {"Cleared Cash Drawer Cash:", "New Customer Credit:", "Last Transaction Number:"};
    int top = 200;
    for (int i = 0; i < 3; ++i, top += kRow) {
        label(amountLabels[i], 0, top);
        auto* box = new QLineEdit(this);
        box->setObjectName(QString("Text1_%1").arg(i));
        ui::Move(*box, kLeftBox, top, kBoxWidth, 315);
        ui::On(box).GotFocus = [this, i] { Text1_GotFocus(i); };
        ui::On(box).LostFocus = [this, i] { Text1_LostFocus(i); };
        Text1[static_cast<size_t>(i)] = box;
    }
    const auto& texts = office::PrefTextLabels();
    const auto& lists = office::PrefLists();
    // Capturing by reference is fine for this helper because it is only called inside the
    // constructor; the focus handler it installs lives on and so copies the box pointer.
    const auto textBox = [&](int i, int left, int boxLeft, int at) {
        label(texts[static_cast<size_t>(i)], left, at);
        auto* box = new QLineEdit(this);
        box->setObjectName(QString("Text2_%1").arg(i));
        ui::Move(*box, boxLeft, at, kBoxWidth, 315);
        ui::On(box).GotFocus = [box] { box->selectAll(); };
        Text2[static_cast<size_t>(i)] = box;
    };
    const auto list = [&](int i, int left, int boxLeft, int at) {
        label(lists[static_cast<size_t>(i)].label, left, at);
        auto* combo = new QComboBox(this);
        combo->setObjectName(QString("Combo2_%1").arg(i));
        ui::Move(*combo, boxLeft, at, kBoxWidth, 315);
        Combo2[static_cast<size_t>(i)] = combo;
    };
    // Together the loops must cover each text and list index once. One left out would have no
    // widget, yet Form_Load, filllists and Command1_Click walk them all.
    for (int i = 0; i <= 4; ++i, top += kRow) textBox(i, 0, kLeftBox, top);
    for (int i = 0; i <= 3; ++i, top += kRow) list(i, 0, kLeftBox, top);
    // Taken before top starts again for the right column: 5440 here against 3980 + 750 = 4730
    // there, so the left column sets the window height.
    const int height = top + 200;
    top = 200;
    for (int i = 5; i <= 7; ++i, top += kRow) textBox(i, kRightLabel, kRightBox, top);
    for (int i = 4; i <= 6; ++i, top += kRow) list(i, kRightLabel, kRightBox, top);
    for (int i = 8; i <= 10; ++i, top += kRow) textBox(i, kRightLabel, kRightBox, top);
    Command1 = office::RowButton(this, "Command1", 0, "&Close", {kRightBox, top + 100, kBoxWidth, 450, 0},
                                 [this](int) { Command1_Click(); });
    setFixedSize(ui::tw(kRightBox + kBoxWidth + 200), ui::tw(std::max(height, top + 750)));
    Form_Load();
}

// Nothing is reloaded from the settings here: the page shows the working values, so amounts
// entered on an earlier visit appear again.
void sysprefs2::Form_Load() {
    office::CenterFullScreen(*this, 0);
    filllists();
    Text1[0]->setText(QString::fromStdString(rt::Format(st_.PrefsEdit.DrawerCash, st_.Station.MoneyFormat)));
    Text1[1]->setText(QString::fromStdString(rt::Format(st_.PrefsEdit.NewCustomerCredit, st_.Station.MoneyFormat)));
    Text1[2]->setText(QString::fromStdString(st_.Numbering.NumberText));
    // Yields pointers into PrefsEdit in the order of the Text2 boxes; Command1_Click writes
    // through the same pointers.
    const auto texts = office::PrefTexts(st_.PrefsEdit);
    for (size_t i = 0; i < Text2.size(); ++i) Text2[i]->setText(QString::fromStdString(*texts[i]));
}

// Combo2 follows the order of PrefLists, which Command1_Click relies on to find the cell for each
// list.
void sysprefs2::filllists() {
    for (size_t i = 0; i < Combo2.size(); ++i) {
        const office::PrefList& l = office::PrefLists()[i];
        for (const char* entry : l.entries) Combo2[i]->addItem(QString::fromUtf8(entry));
        Combo2[i]->setCurrentIndex(
            office::ListEntryOf(st_.Settings.EditCells[static_cast<size_t>(l.cell)], l.entries.size()));
    }
}

void sysprefs2::Text1_GotFocus(int index) { Text1[static_cast<size_t>(index)]->selectAll(); }

// Amounts and the transaction number take effect when their box is left, not when the page is
// closed.
void sysprefs2::Text1_LostFocus(int index) {
    QLineEdit* box = Text1[static_cast<size_t>(index)];
    const std::string typed = box->text().toStdString();
    // A text that is no number for the box is said, and the box shows again what it holds: never 0.
    if (index == 2) {
        // Taken before CheckNumberText, which is handed the whole state, so the old number is at
        // hand for the box and the message.
        const std::string kept = st_.Numbering.NumberText;
        if (const std::optional<std::string> shown = office::CheckNumberText(st_, typed)) {
            box->setText(QString::fromStdString(*shown));
            return;
        }
        box->setText(QString::fromStdString(kept));
        ui::MsgBox(office::NumberRefusedText(typed, kept), ui::vbOKOnly + ui::vbExclamation,
                   office::kIllegalNumberTitle);
        return;
    }
    // A reference into PrefsEdit, so the assignment below changes the working amount directly.
    Money& value = index == 0 ? st_.PrefsEdit.DrawerCash : st_.PrefsEdit.NewCustomerCredit;
    if (const std::optional<office::AmountEntry> entry = office::CheckAmountText(st_, typed, value)) {
        value = entry->value;
        box->setText(QString::fromStdString(entry->shown));
        return;
    }
    // A refused entry has not touched the value, so formatting it gives back the last accepted
    // amount. The box is reset before the message, and shows that amount while the message is up.
    const std::string kept = rt::Format(value, st_.Station.MoneyFormat);
    box->setText(QString::fromStdString(kept));
    ui::MsgBox(office::AmountRefusedText(typed, index == 0 ? "Cleared Cash Drawer Cash" : "New Customer Credit", kept), ui::vbOKOnly + ui::vbExclamation,
               office::kIllegalNumberTitle);
}

// Texts and lists are taken over only here, the texts without surrounding blanks. Nothing is
// written to a file; the entries wait in the shared state for the first page.
void sysprefs2::Command1_Click() {
    const auto texts = office::PrefTexts(st_.PrefsEdit);
    for (size_t i = 0; i < Text2.size(); ++i) *texts[i] = rt::Trim(Text2[i]->text().toStdString());
    for (size_t i = 0; i < Combo2.size(); ++i) {
        auto& cell = st_.Settings.EditCells[static_cast<size_t>(office::PrefLists()[i].cell)];
        // The index is -1 when no entry is picked, so the present cell value is passed along with
        // it.
        cell = office::ListValueOf(Combo2[i]->currentIndex(), cell);
    }
    accept();
}
