/*
 * Puts three receipt-heading cells of the setup's working copy into two check boxes and a number
 * box, and puts them back when the window unloads. The constructor reads the cells once, so from
 * then on the controls hold the values. Leaving the number box tidies its text, and unloading
 * turns that text into the cell's number.
 */
#include "office/setup/tm88printer.h"

#include <QGridLayout>
#include <QLabel>

#include "common/enums.h"
#include "common/posboth.h"
#include "office/setup/receiptsetup.h"

namespace C = SysDefCell;

TM88Printer::TM88Printer(OfficeState& st, QWidget* parent) : office::UnloadingDialog(parent), st_(st) {
    setObjectName("TM88Printer");
    setWindowTitle("Logo and Heading");
    auto* grid = new QGridLayout(this);
    Check1[0] = new ui::Check3D("Use Standard Fonts for Receipt Heading (Default=Proportional Fonts)", this);
    Check1[1] = new ui::Check3D("Place Logo On Receipt (\\dorvan32\\images\\poslogo.bmp)", this);
    for (int i = 0; i < 2; ++i) {
        Check1[static_cast<size_t>(i)]->setObjectName(QString("Check1_%1").arg(i));
        office::EnterToggles(Check1[static_cast<size_t>(i)]);
    }
    grid->addWidget(Check1[0], 0, 0, 1, 2);
    grid->addWidget(Check1[1], 1, 0, 1, 2);
    grid->addWidget(new QLabel("Lines to advance after printing logo:", this), 2, 0);
    Text1 = new QLineEdit(this);
    Text1->setObjectName("Text1");
    grid->addWidget(Text1, 2, 1);
    Command1 = new QPushButton("Close", this);
    // Qt makes a dialog's push buttons auto-default, so without this Enter in the number box could
    // press Close.
    Command1->setAutoDefault(false);
    grid->addWidget(Command1, 3, 0, 1, 2, Qt::AlignCenter);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    ui::On(Text1).LostFocus = [this] { Text1_LostFocus(); };

    const auto& cells = st_.Settings.EditCells;
    // Nonzero counts as checked, yet unloading writes 1: a cell holding -1 comes back as 1.
    Check1[0]->setChecked(cells[C::TapeStandardHeadingFont] != 0);
    Check1[1]->setChecked(cells[C::TapeLogo] != 0);
    Text1->setText(QString::number(cells[C::LogoAdvance]));
    adjustSize();
    suite::CenterForm(*this);
}

void TM88Printer::Text1_LostFocus() {
    const std::string checked = office::LogoAdvanceCheck(Text1->text().toStdString());
    // The text is set only when the check changed it, since setText moves the cursor and clears
    // the undo history.
    if (checked != Text1->text().toStdString()) Text1->setText(QString::fromStdString(checked));
}

void TM88Printer::Command1_Click() { accept(); }

void TM88Printer::Form_Unload() {
    auto& cells = st_.Settings.EditCells;
    cells[C::TapeStandardHeadingFont] = Check1[0]->isChecked() ? 1 : 0;
    cells[C::TapeLogo] = Check1[1]->isChecked() ? 1 : 0;
    cells[C::LogoAdvance] = office::LogoAdvanceValue(Text1->text().toStdString());
}
