// The data integrator's windows opened from the main window: Main (the menus, the splash panel and the
// start-up steps) and About. The work is in the procedures of startup.h, importrun.h, asciirun.h,
// updaterun.h, comparerun.h, qtyrun.h and exportrun.h; the windows forward to them.
#pragma once

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "integrator/state.h"
#include "platform/devices/help.h"
#include "platform/devices/instance.h"
#include "platform/ui/form.h"

class Main : public ui::MainWindow {
public:
    // `lockFolder`: where the one-copy lock lives; `splashWait`: how long the splash panel stays after
    // start-up (tests give 0).
    Main(IntegratorState& st, std::string programFolder, std::string lockFolder = {},
         std::chrono::milliseconds splashWait = std::chrono::milliseconds(2000));
    ~Main() override;

    // The start-up steps; false when the program is to end (a second copy).
    bool Form_Load();
    void Form_Activate() override;

    void backupproducts();
    void menuFile_Click(int Index);
    void menuInv_Click(int Index);
    void mprice_Click();
    void mcost_Click();
    void menuImport_Click(int Index);
    void mAscii_Click(int Index);
    void mexport_Click();
    void mnuhelp_Click(int Index);

    bool splashShowing() const { return splash_; }

    QFrame* Frame1 = nullptr;
    std::array<QAction*, 1> menuFile{};
    std::array<QAction*, 4> menuInv{};
    QAction* mprice = nullptr;
    QAction* mcost = nullptr;
    std::array<QAction*, 2> menuImport{};
    std::array<QAction*, 3> mAscii{};
    QAction* mexport = nullptr;
    std::array<QAction*, 4> mnuhelp{};

private:
    void HideSplash();

    IntegratorState& st_;
    std::string programFolder_;
    std::string lockFolder_;
    std::chrono::milliseconds splashWait_;
    std::unique_ptr<dev::InstanceLock> lock_;
    dev::Help help_;
    bool splash_ = false;
};

class About : public ui::Dialog {
public:
    explicit About(QWidget* parent);
    void OK_Click();
    QPushButton* OK = nullptr;
};
