// The quick product window `QwikProd` ("Quick Product Add/Edit Utility"): a code typed or scanned into
// the code box is looked up in product1 and shown in the station's chosen fields (or prepared as a new
// product); F2 saves it, Esc abandons it, and the window clears itself for the next code. The Select menu
// chooses the fields shown, kept in the station's QwikProd.tvy. The look-up, save and delete are the
// procedures of office/purchasing/quickproduct.h. Opened from Utilities > "&Quick Product Add/Edit":
//
//   ShowQwikProd(st, this);
#pragma once

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <array>

#include "office/purchasing/quickproduct.h"
#include "office/core/state.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

class QwikProd : public ui::Dialog, public office::QwikProdScreen {
public:
    explicit QwikProd(OfficeState& st, QWidget* parent = nullptr);

    void Form_Load();
    void Form_Activate() override;
    void Form_Unload();

    void Text1_GotFocus();
    void Text1_KeyPress(int& KeyAscii);
    void Text1_LostFocus();
    void Text2_GotFocus(int index);
    void Text2_Change(int index);
    void Text2_KeyDown(int index, int& KeyCode, int Shift);
    void Text2_KeyPress(int index, int& KeyAscii);
    void Text2_LostFocus(int index);
    void Check1_Click();
    void Check2_Click();
    void Command1_Click();
    void Command2_Click();
    void farray_Click(int index);
    void mnuEdit_Click(int index);
    void Sarray_Click(int index);
    void arrangefields();

    // QwikProdScreen
    std::string CodeText() const override;
    std::string FieldText(int field) const override;
    void SetFieldText(int field, const std::string& text) override;
    bool FieldShown(int field) const override;
    bool SerialTicked() const override;
    void SetSerialTicked(bool ticked) override;
    bool Product2Ticked() const override;
    bool InCodeEntry() const override;
    void EnterFieldEntry() override;
    void FocusFirstField() override;
    void FocusCode() override;
    void SetStatusPanel(int panel, const std::string& text) override;
    void Reset() override;

    QMenuBar* MenuBar = nullptr;
    QMenu *mnuFile = nullptr, *editor = nullptr, *mnuSelect = nullptr;
    std::array<QAction*, 3> farray{};
    std::array<QAction*, 6> mnuEdit{};
    std::array<QAction*, 18> sarray{};
    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    std::array<QLabel*, office::kQuickFieldCount> Label2{};
    std::array<QLineEdit*, office::kQuickFieldCount> Text2{};
    ui::Check3D* Check1 = nullptr;
    ui::Check3D* Check2 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    ui::StatusBar* StatusBar1 = nullptr;

    office::QwikProdChoice Choice;  // HiddenFields and the Check2 value read at load
    std::array<std::string, office::kQuickFieldCount> CopyBuffer{};
    int16_t CopiedAll = 0;
    office::QwikProdSession Session;
    bool Unloaded() const { return unloaded_; }

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void copyAll(bool ask);
    void pasteAll();
    void focusFirstShown();
    void setFieldsEnabled(bool enabled);
    void paintBox(QLineEdit* box, bool focused);
    void unload();

    OfficeState& st_;
    QWidget* body_ = nullptr;
    office::ChoiceRead read_ = office::ChoiceRead::Missing;
    bool choiceChanged_ = false;
    bool unloaded_ = false;
    bool closing_ = false;
};

// Utilities > "&Quick Product Add/Edit" after its rights check: the window, modally, released after it
// has closed.
void ShowQwikProd(OfficeState& st, QWidget* parent);
