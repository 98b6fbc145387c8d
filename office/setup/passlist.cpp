/*
 * Edits the password levels of the register and the office on two pages that share the same 45
 * boxes. Form_Load copies the saved levels into levels_; showlevels puts a page's cells into the
 * boxes, and takelevels brings them back. A page must be taken before the other is shown, since
 * until then the boxes alone hold what was typed. OK puts levels_ into the settings and saves
 * them, while Cancel leaves the settings untouched.
 */
#include "office/setup/passlist.h"

#include <QFont>

#include "office/core/buttonrow.h"
#include "office/core/placement.h"
#include "office/core/settings.h"
#include "platform/ui/geometry.h"
#include "platform/ui/prompts.h"

passlist::passlist(OfficeState& st, QWidget* parent) : ui::Dialog(parent), st_(st) {
    setObjectName("passlist");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // The labels' columns are narrow: a small, condensed font keeps the longest label whole.
    QFont small = font();
    small.setPointSizeF(7.5);
    small.setStretch(QFont::SemiCondensed);
    for (int i = 0; i < office::kLevelBoxes; ++i) {
        const auto at = static_cast<size_t>(i);
        const office::LevelBoxPlace p = office::PlaceOfLevelBox(i);
        label1[at] = new QLabel(this);
        label1[at]->setObjectName(QString("label1_%1").arg(i));
        label1[at]->setAlignment(Qt::AlignRight | Qt::AlignTop);
        label1[at]->setFont(small);
        ui::Move(*label1[at], p.labelLeft, p.labelTop, 2400, 270);
        Text1[at] = new QLineEdit(this);
        Text1[at]->setObjectName(QString("Text1_%1").arg(i));
        ui::Move(*Text1[at], p.boxLeft, p.boxTop, 540, 315);
        ui::On(Text1[at]).GotFocus = [this, i] { Text1_GotFocus(i); };
        ui::On(Text1[at]).LostFocus = [this, i] { Text1_LostFocus(i); };
    }
    SSCheck1 = new ui::Check3D("&&Password Protection On/Off   ( X=On )", this);
    SSCheck1->setObjectName("SSCheck1");
    ui::Move(*SSCheck1, 2540, 5700, 4200, 300);
    Label2 = new QLabel("Employee Level Must Equal or Exceed These Password Levels to Access the Function "
                        "(0=off/99=highest)",
                        this);
    Label2->setObjectName("Label2");
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setFont(small);
    ui::Move(*Label2, 80, 6100, 9200, 300);
    Command1 = office::ButtonRow(this, "Command1", std::array{"OK / Save", "Cancel", "More Passwords"},
                                 {1500, 6550, 2000, 450, 2400}, [this](int i) { Command1_Click(i); });
    setFixedSize(ui::tw(9450), ui::tw(7200));
    Form_Load();
}

void passlist::Form_Load() {
    office::CenterFullScreen(*this, 0);
    levels_ = st_.Settings.AuthLevels;
    page_ = 0;
    showregistercaptions();
    showregisterlevels();
}

void passlist::showlevels(const std::array<office::LevelBox, office::kLevelBoxes>& boxes, bool officePage) {
    for (size_t i = 0; i < boxes.size(); ++i) {
        // The cell number picks the level: box 3 shows levels_[17] on the register page and
        // levels_[53] on the office page.
        shown_[i] = office::LevelText(levels_[static_cast<size_t>(boxes[i].cell)], officePage);
        // Both copies start equal; kept_ then follows the accepted edits, while shown_ stays for
        // takelevels to tell an untouched box.
        kept_[i] = shown_[i];
        Text1[i]->setText(QString::fromStdString(shown_[i]));
    }
}

void passlist::takelevels(const std::array<office::LevelBox, office::kLevelBoxes>& boxes) {
    // The switch is stored in cell 0, which neither page's boxes edit, so it is taken with
    // whichever page is shown.
    levels_[0] = SSCheck1->value() == 1 ? 1 : 0;
    for (size_t i = 0; i < boxes.size(); ++i) {
        // A box as it was shown keeps its level; one that holds no level (never left) keeps it too.
        const std::string text = Text1[i]->text().toStdString();
        // An untouched 150 stays 150 here, where the check would cut it to 99. A box that still
        // has the focus may hold unchecked text, so the check is run again.
        if (text == shown_[i] || !office::CheckLevelText(text)) continue;
        // A typed 7.5 passes the check as it is and is stored as 8.
        levels_[static_cast<size_t>(boxes[i].cell)] = office::LevelOfText(*office::CheckLevelText(text));
    }
}

void passlist::showregistercaptions() {
    setWindowTitle(office::kRegisterLevelsCaption);
    Label2->setStyleSheet("color: blue;");
    for (size_t i = 0; i < label1.size(); ++i) label1[i]->setText(office::RegisterLevelBoxes()[i].label);
}

void passlist::showregisterlevels() {
    SSCheck1->setValue(levels_[0] != 0 ? 1 : 0);
    showlevels(office::RegisterLevelBoxes(), false);
}

void passlist::showofficecaptions() {
    setWindowTitle(QString::fromUtf8(office::kOfficeLevelsCaption));
    Label2->setStyleSheet("color: red;");
    for (size_t i = 0; i < label1.size(); ++i) label1[i]->setText(office::OfficeLevelBoxes()[i].label);
}

void passlist::showofficelevels() { showlevels(office::OfficeLevelBoxes(), true); }

void passlist::takeregisterlevels() { takelevels(office::RegisterLevelBoxes()); }

void passlist::takeofficelevels() { takelevels(office::OfficeLevelBoxes()); }

void passlist::Text1_GotFocus(int index) { Text1[static_cast<size_t>(index)]->selectAll(); }

void passlist::Text1_LostFocus(int index) {
    QLineEdit* box = Text1[static_cast<size_t>(index)];
    std::string& kept = kept_[static_cast<size_t>(index)];
    const std::string typed = box->text().toStdString();
    // This also keeps a level above 99 from being cut to 99 when its box is merely visited.
    if (typed == kept) return;
    if (const std::optional<std::string> level = office::CheckLevelText(typed)) {
        box->setText(QString::fromStdString(*level));
        // The checked text is the one to fall back on at the next refusal: after a typed 120 the
        // box and kept both hold 99.
        kept = *level;
        return;
    }
    // Refused: the box shows its level again, never 0 (off) in its place.
    box->setText(QString::fromStdString(kept));
    // The box is restored before the message opens, so leaving it again finds the kept text and
    // does not refuse twice.
    ui::MsgBox(office::LevelRefusedText(typed, kept), ui::vbOKOnly + ui::vbExclamation, "Illegal Numeric Expression");
}

void passlist::Command1_Click(int index) {
    switch (index) {
        case 0:
            // Only the page on the screen is still to be taken; the other one, if it was shown,
            // was taken when More Passwords turned from it.
            if (page_ == 0) takeregisterlevels(); else takeofficelevels();
            {
                // The office holds the levels it saved: a save that ends in a failure (memory run out)
                // leaves them as the file still has them, and the window open for OK again.
                const auto saved = st_.Settings.AuthLevels;
                // GetSystemDefaults is handed the levels through st_, so they are put there before
                // the call.
                st_.Settings.AuthLevels = levels_;
                try {
                    office::GetSystemDefaults(st_, 1);
                } catch (...) {
                    st_.Settings.AuthLevels = saved;
                    throw;
                }
            }
            accept();
            return;
        case 1:
            reject();
            return;
        case 2:
            if (page_ == 0) {
                // The order matters: takeregisterlevels reads the boxes against the register's
                // cells, and showofficelevels then overwrites both the boxes and shown_.
                takeregisterlevels();
                page_ = 1;
                showofficecaptions();
                showofficelevels();
            } else {
                takeofficelevels();
                page_ = 0;
                showregistercaptions();
                showregisterlevels();
            }
            return;
    }
}
