// The record form `SchemaForm`: the grid's columns as labelled boxes, one a row, in add (0), update (1)
// or find (2) mode, as FormArgs.ModeWord says when it opens. The procedures are office::RecordForm
// (office/dbwindow/recordform.h); the window lays the rows out, scrolls them with the focus, and takes
// the keys: F2 adds, Up and Down move a box, Page Up and Page Down go to the first and the last box,
// Enter moves on in add mode and presses the mode's default button otherwise, Esc leaves.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <array>
#include <memory>
#include <vector>

#include "office/dbwindow/queryscreen.h"
#include "office/dbwindow/recordform.h"
#include "office/core/state.h"
#include "platform/ui/form.h"

class SchemaForm : public ui::Dialog, public office::RecordFormScreen {
public:
    SchemaForm(OfficeState& st, office::QueryScreen& grid, QWidget* parent = nullptr);

    void Form_Activate() override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_KeyPress(int& KeyAscii) override;
    void FieldText_GotFocus(int i);
    void FieldText_LostFocus(int i);
    void ScrollBar_Change();
    void AddButton_Click();
    void UpdateButton_Click();
    void ClearButton_Click();
    void NavigationButton_Click(int k);
    void QueryButton_Click(int k);
    void FindButton_Click(int k);
    void DoneButton_Click();

    // RecordFormScreen
    std::string BoxText(int i) const override;
    void SetBoxText(int i, const std::string& text) override;
    void SetCaption(const std::string& caption) override;
    void FocusBox(int i) override;

    int16_t Mode = 0;
    int16_t FieldCount = 0;
    double RowPitch = 0;
    bool Painted = false;
    int16_t CurrentField = 0;
    int flashes = 0;  // navigation pictures flashed (each inverted four times)

    QWidget* Background = nullptr;
    std::vector<QLabel*> FieldLabel;     // 0 is the template
    std::vector<QLineEdit*> FieldText;   // 0 is the template
    QScrollBar* ScrollBar = nullptr;
    QWidget *AddPanel = nullptr, *UpdatePanel = nullptr, *FindPanel = nullptr;
    QPushButton *AddButton = nullptr, *UpdateButton = nullptr, *Command1 = nullptr, *Command2 = nullptr;
    std::array<QPushButton*, 2> ClearButton{};
    std::array<QPushButton*, 3> DoneButton{};
    std::array<QPushButton*, 4> NavigationButton{};
    std::array<QLabel*, 4> NavigationLabel{};
    std::array<QPushButton*, 6> QueryButton{};
    std::array<QPushButton*, 2> FindButton{};
    std::unique_ptr<office::RecordForm> form;

    // The inner size, in twips.
    int innerWidth() const;
    int innerHeight() const;

protected:
    void reject() override { DoneButton_Click(); }

private:
    void layout();
    bool needscroll() const;
    void flashbutton(int k);
    OfficeState& st_;
};
