// The purchasing dialogs of the grid window: `POname` (number and vendor of a new purchase order),
// `merch` (how received merchandise updates due-in and costs) and `poorder` (how a purchase order is
// printed and what it does to due-in). Each is loaded afresh for one modal showing and leaves its answer
// in FormArgs.
//
//   const std::string proposed = ShowPOname(st, this);   // FormArgs.PONumber and VendorCode, or both ""
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <string>

#include "office/core/state.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

class POname : public ui::Dialog {
public:
    explicit POname(OfficeState& st, QWidget* parent = nullptr);

    // Centred, the proposed number in the number box.
    void Form_Load();
    void Form_Activate() override;
    void Text1_KeyPress(int index, int& KeyAscii);
    void Command1_Click(int index);

    std::array<QLabel*, 2> Label1{};
    std::array<QLineEdit*, 2> text1{};  // 0 the number, 1 the vendor code
    std::array<QPushButton*, 2> Command1{};
    std::string proposed;  // the number the load put in the box

protected:
    void reject() override;

private:
    OfficeState& st_;
};

// Shows POname modally; the number it proposed.
std::string ShowPOname(OfficeState& st, QWidget* parent);

class merch : public ui::Dialog {
public:
    explicit merch(OfficeState& st, QWidget* parent = nullptr);

    void Form_Load();
    void Command1_Click(int index);

    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    ui::Frame3D* Frame2 = nullptr;
    std::array<ui::Option3D*, 2> Option2{};
    ui::Frame3D* Frame1 = nullptr;
    std::array<ui::Option3D*, 2> Option1{};
    std::array<QPushButton*, 2> Command1{};

private:
    OfficeState& st_;
};

class poorder : public ui::Dialog {
public:
    explicit poorder(OfficeState& st, QWidget* parent = nullptr);

    void Form_Load();
    void Command1_Click(int index);

    QLabel* Label1 = nullptr;
    QLineEdit* Text1 = nullptr;
    ui::Frame3D* SSFrame3 = nullptr;
    std::array<ui::Option3D*, 3> SSOption3{};
    ui::Check3D* Check1 = nullptr;
    ui::Frame3D* SSFrame2 = nullptr;
    std::array<ui::Option3D*, 3> SSOption2{};
    std::array<QPushButton*, 2> Command1{};

protected:
    void reject() override;

private:
    OfficeState& st_;
};
