/*
 * Shows five caption lines of the receipt setup's working copy for editing. Box i stands for
 * caption i + 5 throughout: when it is filled, when it is cut on leaving and when it is written
 * back on unloading.
 */
#include "office/setup/universe.h"

#include <QVBoxLayout>

#include "common/posboth.h"
#include "office/setup/receiptsetup.h"
#include "platform/ui/controls.h"

Universe::Universe(OfficeState& st, QWidget* parent) : office::UnloadingDialog(parent), st_(st) {
    setObjectName("Universe");
    setWindowTitle("Universal Receipt Settings");
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < 5; ++i) {
        auto* b = new QLineEdit(QString::fromStdString(st_.Settings.EditCaptions[static_cast<size_t>(i + 5)]));
        b->setObjectName(QString("Text1_%1").arg(i));
        ui::On(b).GotFocus = [b] { b->selectAll(); };
        ui::On(b).LostFocus = [this, i] { Text1_LostFocus(i); };
        Text1[static_cast<size_t>(i)] = b;
    }
    // The boxes are made without a parent; here each gets its frame as parent, which then owns and
    // deletes it. The frames follow the window's order, not the captions': the first one, {3, 4},
    // shows captions 8 and 9.
    auto frame = [&](const char* caption, std::initializer_list<int> boxes, int width) {
        auto* f = new ui::Frame3D(caption, this);
        auto* fl = new QVBoxLayout(f);
        for (int i : boxes) {
            Text1[static_cast<size_t>(i)]->setParent(f);
            Text1[static_cast<size_t>(i)]->setMinimumWidth(width);
            fl->addWidget(Text1[static_cast<size_t>(i)]);
        }
        layout->addWidget(f);
    };
    frame("Bottom Lines:", {3, 4}, 320);
    frame("*Work Order/Repair Order/Claim Ticket/Ect.:", {2}, 320);
    frame("Default Invoice Lines:", {0, 1}, 620);
    vaBtn1 = new QPushButton("&Close", this);
    vaBtn1->setAutoDefault(false);
    connect(vaBtn1, &QPushButton::clicked, this, [this] { vaBtn1_Click(); });
    layout->addWidget(vaBtn1, 0, Qt::AlignCenter);
    adjustSize();
    suite::CenterForm(*this);
}

void Universe::Text1_LostFocus(int index) {
    QLineEdit* b = Text1[static_cast<size_t>(index)];
    // CutStoreText takes the caption's number, not the box's, so box 2 is cut as caption 7.
    const std::string cut = office::CutStoreText(index + 5, b->text().toStdString());
    if (cut != b->text().toStdString()) b->setText(QString::fromStdString(cut));
}

void Universe::vaBtn1_Click() { accept(); }

void Universe::Form_Unload() {
    for (size_t i = 0; i < 5; ++i) st_.Settings.EditCaptions[i + 5] = Text1[i]->text().toStdString();
}
