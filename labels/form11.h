// Form11, the full-page window: bar codes placed anywhere on a sheet of paper. Its handlers forward to
// labels::FullPage; it shows what the steps set (labels::FullPageScreen) and adds the menus, the toolbar
// and the status line. Its close box runs Exit; any unload ends a page holding placed bar codes.
#pragma once

#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <array>
#include <memory>

#include "labels/fullpage.h"
#include "labels/preview.h"
#include "labels/startup.h"
#include "labels/state.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

class Form2;

class Form11 : public ui::MainWindow, public labels::FullPageScreen {
public:
    Form11(LabelState& st, labels::LabelScreen& screen, prn::Printer& printer);
    ~Form11() override;

    labels::FullPage& Page() { return page_; }

    void Form_Load();
    void Form_Activate() override;
    // An unload the program asks for: a pending page is ended, then the window closes.
    void Unload();

    void microadjust_Click();  // Printer Options: the printer offsets, not modal
    void mnuInfo_Click();
    void mhelp_Click(int index);
    // The printer offsets window while it is shown, or nullptr.
    Form2* Offsets() const;

    // labels::FullPageScreen
    std::string Data() const override;
    void SetData(const std::string& text) override;
    void FocusData() override;
    labels::Barcod& Preview() override { return Barcode2->Control; }
    void RefreshPreview() override;
    void SetReadableText(const std::string& text) override;
    void SetCodeName(const std::string& text) override;
    std::string DistanceText(labels::Distance d) const override;
    void SetDistanceText(labels::Distance d, const std::string& text) override;
    void SetBar(labels::Distance d, int tenths) override;
    void ShowDirection(int direction) override;
    void PaintColours(long entryBoxColour, long barCodeBoxColour) override;
    void ShowPrintMediaAndUnload() override;
    void EndProgram() override;

    ui::ToolBar* Panel3D2 = nullptr;  // Print, Clear, Cut, Copy, Paste, Help
    ui::StatusBar* Panel3D3 = nullptr;
    QLineEdit* Text1 = nullptr;       // the bar-code data
    QScrollBar* VScroll1 = nullptr;   // distance from the top, tenths
    QLineEdit* Text2 = nullptr;
    QLabel* Label5 = nullptr;         // "inches"
    QScrollBar* HScroll1 = nullptr;   // distance from the left, tenths
    QLineEdit* Text3 = nullptr;
    QLabel* Label8 = nullptr;         // "inches"
    QLabel* Label7 = nullptr;         // the symbology's name
    QFrame* Shape1 = nullptr;
    BarcodePreview* Barcode2 = nullptr;
    QLabel* Label1 = nullptr;         // the readable text under the preview
    QGroupBox* Frame3D1 = nullptr;
    std::array<QRadioButton*, 4> Option3D{};
    QLabel* Picture1 = nullptr;
    QPushButton* Command3 = nullptr;  // Place On Page
    QPushButton* Command2 = nullptr;  // Print Page
    QPushButton* Command1 = nullptr;  // Clear
    QPushButton* Command5 = nullptr;  // Exit
    QAction* mnuInfo = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenus();
    void buildToolBar();
    void status(const std::string& text) { Panel3D3->setPanelText(1, text); }
    QLineEdit* DistanceBox(labels::Distance d) const { return d == labels::Distance::FromTop ? Text2 : Text3; }

    LabelState& st_;
    labels::LabelScreen& screen_;
    labels::FullPage page_;
    QWidget* central_ = nullptr;
    std::unique_ptr<Form2> offsets_;
    bool unloading_ = false;
};
