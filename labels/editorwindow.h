// The label page editor window, one class for both sheet sizes: Form1 (30 labels, 3 by 10) and Form80
// (80 labels, 4 by 20, with a price per label). Its handlers forward to labels::PageEditor; it shows
// what the steps set (labels::EditorScreen) and adds the menus, the toolbar and the status line.
#pragma once

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <array>
#include <memory>
#include <vector>

#include "labels/labelpage.h"
#include "labels/pageeditor.h"
#include "labels/preview.h"
#include "labels/startup.h"
#include "labels/state.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

class Form2;

class LabelEditorWindow : public ui::MainWindow, public labels::EditorScreen {
public:
    LabelEditorWindow(LabelState& st, labels::LabelScreen& screen, prn::Printer& printer, labels::Sheet sheet);
    ~LabelEditorWindow() override;

    labels::PageEditor& Editor() { return editor_; }

    void Form_Load();
    void Form_Activate() override;
    // An unload the program asks for: the window closes.
    void Unload();

    // The File, Database and Help menus' entries that open other windows.
    void mfileoption_click(int index);
    void microadjust_Click();
    // The printer offsets window while it is shown, or nullptr.
    Form2* Offsets() const;
    void printsetup_Click();
    void selvodb_Click(int index);
    void mnuInfo_Click();
    void mhelp_Click(int index);
    void mnuCut_Click();
    void mnuCopy_Click();
    void mnuPaste_Click();

    // labels::EditorScreen
    std::string Text(labels::Box box) const override;
    void SetText(labels::Box box, const std::string& text) override;
    void SetFocus(labels::Box box) override;
    std::string Caption(int index) const override;
    void SetCaption(int index, const std::string& caption) override;
    void SetBold(int index, bool bold) override;
    void SetLabelNumber(const std::string& text) override;
    labels::Barcod& Preview() override { return Barcode2->Control; }
    void RefreshPreview() override { Barcode2->Refresh(); }
    void SetReadableLine(const std::string& text) override;
    void SetTopLinePreview(const std::string& text, double points) override;
    void SetPriceLine(const std::string& text) override;
    void SetCodeNameText(const std::string& text) override;
    void PaintColours(long entryBoxColour, long barCodeBoxColour) override;
    void LetEventsRun() override;
    void ShowPrintMediaAndUnload() override;
    void EndProgram() override;
    void ShowManualConnection() override;
    void SetWindowCaption(const std::string& caption) override;
    // The automatic connection window, shown not modal.
    void ShowAutomaticPrinting();

    ui::ToolBar* Panel3D1 = nullptr;  // New, Open, Save, Print, Clear, Cut, Copy, Paste, Help
    ui::StatusBar* Panel3D2 = nullptr;
    QLabel* Label8 = nullptr;  // "Editing Label Number:"
    QLabel* Label9 = nullptr;  // the number
    QLineEdit* Text1 = nullptr;
    QLineEdit* Text2 = nullptr;
    QLineEdit* Text3 = nullptr;
    QLineEdit* Text4 = nullptr;  // 80-up sheets
    QFrame* Shape1 = nullptr;
    QLabel* Label5 = nullptr;  // the top line's preview
    BarcodePreview* Barcode2 = nullptr;
    QLabel* Label1 = nullptr;  // the readable line
    QLabel* Label7 = nullptr;  // 80-up: the price line; 30-up: the bar code's name
    QLabel* Label11 = nullptr;
    QLabel* Label10 = nullptr;  // 30-up: "30-Label Page"
    std::vector<QPushButton*> Command1;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;
    QPushButton* Command4 = nullptr;
    QPushButton* Command5 = nullptr;
    QAction* dollarsign = nullptr;  // 80-up sheets
    QAction* mnuinfo = nullptr;
    QMenu* selvodb = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* BoxOf(labels::Box box) const;
    void buildMenus();
    void buildToolBar();
    void status(const std::string& text) { Panel3D2->setPanelText(1, text); }

    LabelState& st_;
    labels::LabelScreen& screen_;
    labels::PageEditor editor_;
    QWidget* central_ = nullptr;
    std::unique_ptr<QWidget> manual_;
    std::unique_ptr<QWidget> automatic_;
    std::unique_ptr<Form2> offsets_;
    bool unloading_ = false;
};

class Form1 : public LabelEditorWindow {
public:
    Form1(LabelState& st, labels::LabelScreen& screen, prn::Printer& printer)
        : LabelEditorWindow(st, screen, printer, labels::Sheet::Up30) {}
};

class Form80 : public LabelEditorWindow {
public:
    Form80(LabelState& st, labels::LabelScreen& screen, prn::Printer& printer)
        : LabelEditorWindow(st, screen, printer, labels::Sheet::Up80) {}
};
