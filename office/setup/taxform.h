// The back office's tax setup window `TaxForm` ("Sales Tax Setup "): three tabs, one a tax, with its
// in-use list, percent and minimum boxes with their spin buttons, receipt name, rounding and application
// lists and the "to discounts" check box; OK writes tax.tvy whole, Cancel and the close box write nothing.
// The discount check boxes are enabled by Shift+D while the tab strip has the focus, until the next tab
// change. The rules are office/setup/taxsetup.h.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <array>

#include "office/core/state.h"
#include "office/setup/taxsetup.h"
#include "platform/ui/controls.h"

class TaxForm : public QDialog {
public:
    explicit TaxForm(OfficeState& st, QWidget* parent = nullptr);

    // Centres the window, makes tax.tvy readable, reads it and enables the first tab. False when the
    // file stayed held by another station and a box about it was answered Cancel: the window is not to
    // be shown.
    bool Form_Load();
    // 0 reads tax.tvy into the controls; any other value writes the controls to it (false when the file
    // could not be written).
    bool inandout(int inorout);
    void enabletab();
    void SSCommand1_Click();  // "&OK"
    void SSCommand2_Click();  // "&Cancel"

    // The controls as the window shows them, and back.
    office::TaxSetupView view() const;
    void setView(const office::TaxSetupView& v);

    ui::TabStrip* SSTab1 = nullptr;
    QComboBox *Combo1, *Combo2, *Combo3, *Combo4, *Combo5, *Combo6, *Combo7, *Combo8;
    QLineEdit *Text1, *Text2, *Text3, *Text4, *Text5, *Text6, *Text7, *Text8, *Text9;
    ui::SpinButton *SpinButton1, *SpinButton2, *SpinButton3, *SpinButton4, *SpinButton5, *SpinButton6;
    ui::Check3D *SSCheck1, *SSCheck2, *SSCheck3;
    QPushButton* SSCommand1 = nullptr;
    QPushButton* SSCommand2 = nullptr;

    // The chord that enables the three check boxes: this letter with Shift alone.
    static constexpr Qt::Key kChordKey = Qt::Key_D;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool isPercent(const QLineEdit* box) const;
    bool isMinimum(const QLineEdit* box) const;
    void leave(QLineEdit* box);
    void spin(QLineEdit* box, bool up);

    OfficeState& st_;
    TaxTableRecord read_;  // the items as read: a box left as it showed them writes them back unrounded
    // The items as the window showed them once loaded: OK writes only what differs from them.
    TaxTableRecord shown_;
};
