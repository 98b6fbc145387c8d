// Net1, the network setup's one window: whether this computer holds the data (SERVER) or reaches the
// server's data folder (STATION), and that folder, found through the net.id file lying in it. OK writes
// the station file and ends the program; Cancel and the close box end it without writing.
#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <array>
#include <memory>
#include <string>

#include "common/stationfile.h"
#include "network/state.h"
#include "platform/devices/instance.h"
#include "platform/ui/form.h"

class Net1 : public ui::Window {
public:
    // `programFolder`: the folder of the running program; `lockFolder`: where the one-copy lock lives;
    // `currentPrinter`: the printer items 16 and 17 take when the station file does not give them.
    Net1(NetworkState& st, std::string programFolder, std::string lockFolder = {},
         suite::CurrentPrinterFn currentPrinter = suite::DefaultPrinterInfo);
    ~Net1() override;

    // Start-up: refuses a second copy, reads the station settings, shows the window with the option of
    // the file's data mode. False when the program is to end.
    bool Form_Load();

    // The option handler: it looks at whether Option1(0) is selected, not at which button was clicked.
    void Option1_Click(int Index);
    void Command1_Click();  // Identify Path To Server
    void Command2_Click();  // OK
    void Command3_Click();  // Cancel

    QLabel* Label1 = nullptr;
    QLabel* Label4 = nullptr;
    QGroupBox* Frame1 = nullptr;
    std::array<QRadioButton*, 2> Option1{};
    QLabel* Picture1 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command3 = nullptr;

private:
    void SelectOption(int Index);

    NetworkState& st_;
    std::string programFolder_;
    std::string lockFolder_;
    suite::CurrentPrinterFn currentPrinter_;
    std::unique_ptr<dev::InstanceLock> lock_;
};
