// The "Query Builder" window `SQLmaker`: the grid's query as three boxes (select mode,
// FormArgs.ModeWord 0) or an update statement and its WHERE part (update mode, 1), with the grid's
// fields and the SQL words to insert at the caret of the box last in use. OK runs it
// (office/dbwindow/querybuilder.h); Cancel, Esc and the close box ask "Cancel Query?" once a key was
// pressed, then put the grid's query back.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <array>

#include "office/dbwindow/queryscreen.h"
#include "office/core/state.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

class SQLmaker : public ui::Dialog {
public:
    SQLmaker(OfficeState& st, office::QueryScreen& grid, QWidget* parent = nullptr);

    void Form_Activate() override;
    void Form_KeyPress(int& KeyAscii) override;
    void Text1_GotFocus(int index);
    void List1_DblClick();
    void List2_DblClick();
    void List_KeyPress(QListWidget* list, int& KeyAscii);
    void Command1_Click();  // OK
    void Command2_Click();  // Cancel
    void Command3_Click();  // Clear

    // The text of box i, and setting it.
    std::string BoxText(int i) const;
    void SetBoxText(int i, const std::string& text);

    std::array<QLabel*, 3> Label1{};
    QPlainTextEdit* Text0 = nullptr;          // Text1(0)
    std::array<QLineEdit*, 3> Text1{};        // Text1(1) and Text1(2); [0] unused
    ui::Panel3D *Panel3D3 = nullptr, *Panel3D1 = nullptr;
    QListWidget *List1 = nullptr, *List2 = nullptr;
    QPushButton *Command1 = nullptr, *Command2 = nullptr, *Command3 = nullptr;

    int16_t mode = 0;
    int16_t keyed = 0;
    int16_t lastbox = 0;
    office::GridQueryRecord savedparts;

protected:
    void reject() override { Command2_Click(); }

private:
    void insertAtCaret(const std::string& text);
    void refuseLongText();
    bool refusing_ = false, settingText_ = false;
    void caretend();
    QWidget* box(int i) const;
    OfficeState& st_;
    office::QueryScreen& grid_;
};
