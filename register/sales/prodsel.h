// The product look-up chooser `ProdSel` ("Product Lookup "): the cashier chooses what to search by
// (product code, description, SKU or the open-indexed field), types the first characters and presses
// Enter; the chooser then shows the look-up list lookupP positioned there. The list hands its codes back
// in DialogExchange.ProdSelCodes (slots 0 to 3 the tagged products, 4 the picked one) and closes the
// chooser with it.
//
// The sales screen opens it for an empty Enter in its entry box and for F9, with its touch keys greyed:
//
//   cr.greykeys(1);
//   ShowProdSel(st, cr.Text1, &cr);                 // DialogExchange.DialogResult = 0 is set for you
//   cr.greykeys(0);
//   EnterHandedBackCodes(st, cr);                   // the lines, tagged ones first (salesflows.h)
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "register/core/state.h"

class lookupP;
namespace touch {
class TouchPads;
}

// The chooser's modes: the mode a settings-cell-1 value starts in (0 product code, 1 description, 2 SKU,
// 3 open indexed, anything else product code), and the caption of Label4 for a mode.
int16_t StartingLookupMode(uint8_t cell);
std::string LookupModeCaption(int16_t mode);

class ProdSel : public ui::Dialog {
public:
    // `entryBox`: the sales screen's entry box (CR.Text1), whose text becomes the search text; nullptr
    // when the caller has none.
    ProdSel(RegisterState& st, QLineEdit* entryBox, QWidget* parent = nullptr);
    ~ProdSel() override;

    // Controls.
    QLineEdit* Text2 = nullptr;
    QLabel *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr;
    QPushButton *command1 = nullptr, *command2 = nullptr, *command3 = nullptr, *command4 = nullptr,
                *command5 = nullptr, *command6 = nullptr;
    // The touch build's Erase button and keys (none in the keyboard build).
    QPushButton* command7 = nullptr;
    std::array<ui::ColorButton*, 28> Letters1{};
    std::array<ui::ColorButton*, 14> Tnumber1{};

    void Form_Load();
    void Form_Activate() override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_KeyPress(int& KeyAscii) override;
    void command1_Click();  // OK
    void command2_Click();  // Cancel
    void command3_Click();  // by product code
    void command4_Click();  // by description
    void command5_Click();  // by SKU
    void command6_Click();  // by open indexed
    void command7_Click();  // Erase
    void Letters1_Click(int index);
    void Tnumber1_Click(int index);

    // The list while it is loaded (hidden behind the chooser after its Search), else nullptr.
    lookupP* list() const { return list_.get(); }

    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void chooseMode(int16_t mode);
    void showList();
    void dropList();

    RegisterState& st_;
    touch::TouchPads* pads_ = nullptr;
    QLineEdit* entryBox_;
    std::unique_ptr<lookupP> list_;
    bool closing_ = false;
    // The mode and text of the search that the hidden list shows, to bring it back as it was.
    int16_t listMode_ = -3;
    std::string listText_;
};

// Opens the chooser modally and returns when it has closed; the codes are then in
// DialogExchange.ProdSelCodes. `singleProduct` (the quick inventory window) switches tagging off: only
// slot 4 is filled.
void ShowProdSel(RegisterState& st, QLineEdit* entryBox, QWidget* parent = nullptr, bool singleProduct = false);

