// The sales window CR of the touch register: its start-up (Form_Load) and shutdown (Form_Unload), the
// line grid, the information boxes, and the product-key pages. The layout for the screen and the touch
// display mode, the colours and the greying of the touch keys are the form of its build (saleslayout.h),
// which the window makes for the state's build when it is made.
//
//   RegisterState st;
//   CR cr(st, env);
//   if (!cr.Form_Load()) return 0;   // the program ends (what it told the cashier has been shown)
//   app.exec();                      // closing the window runs Form_Unload
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/print/printer.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/geometry.h"
#include "platform/ui/textgrid.h"
#include "register/core/salesscreen.h"
#include "register/core/state.h"
#include "register/receipts/customerdisplay.h"
#include "register/receipts/devices.h"
#include "register/sales/entertext.h"
#include "register/sales/salesflows.h"
#include "register/sales/startup.h"
#include "register/sales/touchdefs.h"

class QAction;
class Multimon;
class SalesLayout;
class KeyboardSalesLayout;
namespace ui {
class ToolBar;
}

// What the register's start-up takes from the program around it.
struct RegisterEnvironment {
    // The program folder (the folder of the executable).
    std::string ProgramFolder;
    // Makes the printer object; unset: the system's printers.
    std::function<std::unique_ptr<prn::Printer>()> MakePrinter;
    // Makes where raw printer bytes go (raw jobs, ports written as files); unset: the system's queues
    // and device files.
    std::function<std::unique_ptr<prn::RawSink>()> MakeRawSink;
};

// The left edge of the right-hand key column, and the width of the totals frame (left at 7612), which
// ends before it (twips).
inline constexpr int kKeyColumnLeft = 10890;
inline constexpr int kTotalsFrameWidth = kKeyColumnLeft - 60 - 7612;

// The title of the start-up's boxes and the caption of the sales window for a day.
std::string SalesWindowCaption(rt::Date day);

// The sales window is the screen the register's procedures draw on (SalesScreen).
class CR : public ui::MainWindow, public SalesScreen, public CustomerDisplayMenu {
public:
    CR(RegisterState& st, RegisterEnvironment env, QWidget* parent = nullptr);
    ~CR() override;

    // The start-up sequence (RegisterStartUp, on the devices this window holds). True when the register
    // is up and waits for the first entry; false when the program is to end (the window has been unloaded
    // where the sequence says so).
    bool Form_Load();
    // The splash window that the start-up takes away once the ports are open (none: nothing to take away).
    void SetSplash(QWidget* splash) { splash_ = splash; }
    // The shutdown: station and touch settings written, pole display cleared, help closed, files and
    // ports closed, every window unloaded, and the program's event loop ended. Runs once; later calls do
    // nothing.
    void Form_Unload();
    // The File menu's Exit: with lines in the transaction, the cashier is asked whether they may be lost
    // (anything but Yes keeps the register); then the window unloads and the program ends. False when
    // the register stays.
    bool FileExit();
    bool unloaded() const { return unloaded_; }
    // The step of the start-up that stopped it (0 when none did).
    int failedStep() const { return failedStep_; }

    // Line grid and information boxes.
    void showit() override;
    void moveline(int direction);
    void redisplaylines();
    void Grid1_Click();
    void updateproductbox() override;
    void updatetransbox() override;
    // The layout, colours and greying of the register's build (SalesLayout, saleslayout.h).
    void setcolors(int mode);
    void greykeys(int grey) override;
    void sizeadjust() override;
    void placeframes();
    void SysInfo1_DisplayChanged();
    // The keyboard build's layout procedures (KeyboardSalesLayout); the touch build has none of them and
    // asking its window for them fails loudly (std::logic_error).
    void toolbaradjust();
    void customerdisplay();
    void drawframeon(const QWidget& topLeft, const QWidget& lowestRight, const std::string& style, int framewidth);
    KeyboardSalesLayout& keyboard() const;
    // True when the window was made with the keyboard build's form.
    bool keyboardForm() const;
    // The mouse-controlled toolbar (cr_keyboard.cpp): made by the keyboard form; a button's position
    // (1 to 19) picks its action.
    void buildToolbar();
    void Toolbar1_ButtonClick(int position);

    // Product keys.
    void getpkeys();
    void PButton_Click(int index);
    void Tnumber1_Click(int index);
    void Letters1_Click(int index);
    void command1_Click();

    // The menus (menus.cpp): one handler a menu, given the item's position in it (separators count);
    // other code runs an item by calling its menu's handler.
    virtual void menufilearray_Click(int index);
    virtual void menuEditArray_Click(int index);
    virtual void mnuoptionarray_Click(int index);
    virtual void menuviewarray_Click(int index);
    virtual void securearray_Click(int index);
    virtual void menuParray_Click(int index);
    virtual void mhelparray_Click(int index);
    // The touch menu panel: "Menu" and F2 show it; a heading lists its items (99: none); an item (its
    // button or its caption) hides the panel and runs the menu item of its row.
    void vaBtn2_Click();
    void Label29_Click(int index);
    void vaBtn12_Click(int index);
    void Label28_Click(int index);
    // Makes the touch menu panel Frame2 with Command1 (the touch build's layout places it).
    void buildMenuPanel();
    // The command buttons across the top (1 to 11) and the display cycle of the touch keys.
    void vaBtn_Click(int index);
    void vaBtn10_Click();

    // The entry box: Enter processing (EnterText on the box's text: a product code, "=" quantity, "$"
    // price, "XXYZ" command number, or an empty box for the product chooser), Escape, the refresh when the
    // focus comes back after a window that confirmed a change (EntryBoxRefresh), and the command keys.
    void Text1_Click();
    void Text1_KeyPress(int& KeyAscii);
    void Text1_GotFocus();
    void Text1_KeyDown(int& KeyCode, int Shift);
    // The command keys (the procedures of salesflows.h on this window).
    void deleteRow();      // F5, Shift+Delete: the highlighted line
    void abortTransaction();  // Ctrl/Alt + F5 or Delete
    void totalKey();       // F8
    void productLookup();  // F9 and an empty Enter: the chooser, then its codes entered one by one
    // Takes line `line` back without asking (a line that failed a check, a kit that would not fit).
    void removeLine(int line) override;

    // The rest of what the procedures ask of the window (SalesScreen).
    // Text1_Click; the product keys call it after putting a code into Text1.
    void EnterLine() override;
    // Text1_KeyDown with no modifier.
    void CommandKey(int keyCode) override;
    // Until the tender window is built, a box says so and the number taken is given back, as a cancelled
    // tender does.
    void OpenTender() override;
    void OpenCustomerSelection() override;
    void OpenLookUp() override;
    void OpenCloseRegisters() override;
    void FocusEntryBox() override;
    void ClearEntryBox() override;
    void ShowTotals(const TotalTexts& texts) override;
    void ClearLines(int oldLineCount) override;
    void HideProductInformation() override;
    void SetMousePointer(int pointer) override;
    void ShowLine() override;
    void EnsureGridRow(int line) override;
    void ShowOnPole(int mode, Money amount) override;
    void ShowIdRequired(bool shown) override;
    void AskQuantity() override;
    void AskSerial() override;
    void SetEntryText(const std::string& text) override;
    void DoEvents() override;
    bool ProductInformationFirst() override;
    void ShowProductInformation(const std::string& code) override;
    bool MakeProductOnTheFly() override;
    void ChooseProducts() override;
    void RemoveOnlyGridRow() override;
    void RemoveGridRow(int line) override;
    void RedrawLinesFrom(int from) override;
    void RestoreRowHeights(int row) override;
    void RestoreWindow() override;
    void ColourWindow() override;
    int ScreenHeight() override;
    void LayOutWindow() override;
    void SetRowMoneyFormat(const std::string& format) override;
    void LoadQuantityKeypad() override;
    void LoadCustomerSelection() override;
    void ShowWindow() override;
    void CloseSplash() override;
    bool SignOn() override;
    void Unload() override;
    void StopRegister() override;
    void DrawRow(int line) override;
    void ScrollUpTo(int line) override;
    void ScrollDownTo(int line) override;
    // The keyboard build's preferences restored at start-up (cr_keyboard.cpp).
    void RestoreMouseToolbar() override;
    void CheckCustomerDisplay(bool checked) override;

    // The customer display on the second monitor (Preferences items 8 to 11, menus.cpp): the check marks
    // it reads, and the items' state once it has closed.
    bool ShowOpenChecked() const override;
    bool ShowClosedChecked() const override;
    bool SlideShowChecked() const override;
    void CustomerDisplayClosed() override;
    // The display window while it is loaded, else nullptr.
    Multimon* customerDisplay() const;

    // The devices held for the run.
    StationDevices& devices() { return *devices_; }
    // The last receipt printed again in the station's receipt type (cell 100), and the last charge slip,
    // each under the "Printing...." notice (File items 1 and 3, recall choice 3; menus.cpp).
    void PrintLastReceipt();
    void PrintLastSlip();
    TouchFileHealth TouchHealth;

    // Window-level values.
    int GridRowHeight = 0;
    // The lines' amount format.
    std::string ExtendedFormat = "#########.00  ";
    std::array<std::string, 27> PKeyCodes{};

    // Controls.
    QWidget* Body = nullptr;
    ui::Panel3D* Panel3D1 = nullptr;
    std::array<ui::ColorButton*, 12> vaBtn{};  // 1 to 11 (touch build), 1 and 3 to 9 (keyboard build)
    ui::ToolBar* Toolbar1 = nullptr;            // keyboard build
    QLineEdit* Text1 = nullptr;
    QLabel* Label25 = nullptr;  // banner: sales return, or the cashier
    QLabel* Image1 = nullptr;   // product-information indicator
    QLabel* Image2 = nullptr;   // beside the sales-return banner
    ui::TextGrid* Grid1 = nullptr;
    ui::Frame3D* SSFrame1 = nullptr;
    ui::Frame3D* SSFrame2 = nullptr;
    ui::Frame3D* SSFrame3 = nullptr;
    QLabel *Label10 = nullptr, *Label11 = nullptr, *Label12 = nullptr, *Label13 = nullptr, *Label14 = nullptr;
    QLabel *Label15 = nullptr, *Label17 = nullptr, *Label18 = nullptr, *Label19 = nullptr, *Label20 = nullptr,
           *Label26 = nullptr;
    QLabel *Label16 = nullptr, *Label8 = nullptr, *Label9 = nullptr, *Label24 = nullptr;
    QLabel *Label1 = nullptr, *Label21 = nullptr, *Label22 = nullptr, *Label23 = nullptr;
    QLabel *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr;  // "Subtotal:", "Tax:", "Total:"
    QLabel *Label2 = nullptr, *Label6 = nullptr, *label7 = nullptr, *Label30 = nullptr;
    ui::Frame3D* Frame1 = nullptr;  // "Printing...."
    QLabel* Label27 = nullptr;
    QFrame* Frame2 = nullptr;       // the touch menu panel (the keyboard build's display is its layout's)
    ui::ColorButton* Command1 = nullptr;
    QFrame* Frame3 = nullptr;       // letter keys
    std::array<ui::ColorButton*, 39> Letters1{};
    QFrame* Frame4 = nullptr;       // number-column keys
    std::array<ui::ColorButton*, 10> Tnumber1{};
    QFrame* Frame5 = nullptr;       // product keys
    std::array<ui::ColorButton*, 28> PButton{};
    // The menu bar's items by their positions in their menus, separators counted (menus.cpp); a position
    // a menu does not use stays nullptr.
    std::array<QAction*, 9> menufilearray{};
    std::array<QAction*, 6> menuEditArray{};   // 1 to 5
    std::array<QAction*, 16> mnuoptionarray{};
    std::array<QAction*, 15> menuviewarray{};  // 1 to 14
    std::array<QAction*, 6> securearray{};
    std::array<QAction*, 19> menuParray{};     // 1 to 13 (touch build), 1 to 18 (keyboard build)
    std::array<QAction*, 4> mhelparray{};      // contents, search, separator, About
    // The touch menu panel Frame2: the six headings, the 48 item buttons and their captions.
    std::array<QLabel*, 6> Label29{};
    std::array<ui::ColorButton*, 48> vaBtn12{};
    std::array<QLabel*, 48> Label28{};

    // A modal window this window opened has closed: the entry box's refresh.
    void Form_Activate() override;

protected:
    void closeEvent(QCloseEvent* e) override;
    // The window manager frames the window some time after it is shown: its size is set again then.
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    // A click into the entry box runs its Enter processing on what it holds.
    bool eventFilter(QObject* watched, QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    // Text1_KeyDown's keys; a failure goes up to it.
    void runKey(int& KeyCode, int Shift);
    void build();
    // The menu bar (menus.cpp).
    void buildMenus();
    // A dialog window of a menu item, opened over the greyed touch keys.
    void greyedAround(const std::function<void()>& open);
    // The View menu's ending: the information indicator shows while "(Next)" or "(Always)" is checked.
    void viewEnding();
    // The Preferences menu's customer display items: "&Show Second Monitor" (secondMonitorItem) switches
    // the display on or off, true when it is now on; the three after it choose what it shows between
    // sales, false when the chosen picture is missing (its box shown, nothing changed).
    bool showSecondMonitor();
    bool displayItem(int index);
    // The keyboard build's Preferences menu (cr_keyboard.cpp), and the position of its first
    // second-monitor item ("&Show Second Monitor": 8 in the touch build, 13 in the keyboard build).
    void keyboardPreferences(int index);
    // Runs a Preferences item: `item` gives false when it ended on its own (a cancelled colour, a refusal,
    // an item that is no colour change); otherwise the window takes the new colours. A stop of the register
    // ends it, any other failure ends the item, and the focus goes back to the entry box.
    void runPreference(const std::function<bool()>& item);
    int secondMonitorItem() const;
    void drawRow(int row, bool withReadBack);
    // The window's size and place of sizeadjust (its outer size, frame included, which is known only
    // once the window is shown and framed).
    void placeWindow();
    // At start-up: placeWindow once more, as soon as the shown window has its frame.
    void placeWhenFramed();
    // Command keys (commandkeys.cpp).
    void pageUp();
    void pageDown();
    void afterMove();
    // Asks "Exit Selvo Cash Register? - Current Transaction Will Be Lost!" when the transaction has lines;
    // true when it has none or the cashier answers Yes.
    bool mayLoseTransaction();

    RegisterState& st_;
    RegisterEnvironment env_;
    // The layout of the register's build (made before the controls, which it helps to build).
    std::unique_ptr<SalesLayout> layout_;
    std::unique_ptr<StationDevices> devices_;
    std::unique_ptr<ui::DisplayWatch> displayWatch_;
    // Deletes itself when it closes.
    QPointer<Multimon> multimon_;
    QWidget* splash_ = nullptr;
    bool unloaded_ = false;
    bool placeOnFrame_ = false;
    int failedStep_ = 0;
};
