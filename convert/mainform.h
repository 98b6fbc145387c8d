// mainform, the conversion program's one window: the old folder and the store's folder, the tables to
// convert and the version box. Begin Conversion hands the run to convertrun.h through ConvertScreen and
// ends the program once the run has shown its results; Cancel ends it at once. The window takes the
// program's one-copy lock as it loads.
#pragma once

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <memory>
#include <string>

#include "convert/convertrun.h"
#include "convert/meter.h"
#include "platform/devices/instance.h"
#include "platform/ui/form.h"

class QCloseEvent;

class mainform : public ui::Window, public convert::ConvertScreen {
public:
    mainform(ConvertState& st, std::string programFolder, std::string lockFolder = {});
    ~mainform() override;

    // Refuses a second copy, centres the window and shows it. False when the program is to end.
    bool Form_Load();

    void Command1_Click();  // Begin Conversion
    void Command2_Click();  // Cancel

    // ConvertScreen.
    std::string Text1() override;
    std::string Text2() override;
    bool Check1(int index) override;
    bool Check2() override;
    void ShowMeter(const std::string& title, const std::string& message) override;
    void DrawMeter(int32_t percent) override;
    void HideMeter() override;
    void LetEventsRun() override;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Text1Box = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Text2Box = nullptr;
    QGroupBox* Frame1 = nullptr;
    std::array<QCheckBox*, 6> Check1Box{};
    QCheckBox* Check2Box = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    std::unique_ptr<METER> Meter;  // loaded while a table's records are converted

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    ConvertState& st_;
    std::string programFolder_;
    std::string lockFolder_;
    std::unique_ptr<dev::InstanceLock> lock_;
    bool running_ = false;
};
