// Multimon: the customer display on a second monitor. One window for both registers. It shows the lines
// of the open transaction and the tender window's summary, a message that scrolls or stands at the top,
// and, between sales, the open or closed picture or a slide show; its look comes from Monitor.tvy, read
// each time it loads.
//
//   auto* w = new Multimon(st, devices, menu, salesWindow);   // deletes itself when it closes
//   w->Form_Load();                  // shown; PoleDisplay refreshes it from now on
//   ...
//   w->close();                      // Form_Unload: the menu's four items and the hook are reset
//
// The sales window switches it on and off ("&Show Second Monitor") and shows Label5 ("ID Required")
// while the total key announces a line that needs the buyer's identification.
#pragma once

#include <QLabel>
#include <array>
#include <string>

#include "common/monitorfile.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "register/core/state.h"
#include "register/receipts/customerdisplay.h"
#include "register/receipts/devices.h"

class Multimon : public ui::Window {
public:
    Multimon(RegisterState& st, StationDevices& devices, CustomerDisplayMenu& menu, QWidget* parent = nullptr);
    ~Multimon() override;

    // Reads the settings, lays out the controls, sets the title, shows the window (not modal) and makes
    // PoleDisplay refresh it (StationDevices::MultiMonitorDisplay).
    void Form_Load();
    void Form_Resize();
    // However the window closes: the hook emptied, Station.CustomerDisplayOn 0, the menu's items reset.
    // Runs once.
    void Form_Unload();
    void Timer1_Timer();
    // One step of the scrolling message.
    void showmessage();
    // The next slide that loads (Slide1.bmp upwards, up to ten numbers tried), or "No Slides Found".
    void changeslide();
    // Brings the window up to date with the open transaction: the open or closed picture or the slide
    // show while there are no lines (as the menu's items say), else the rows.
    void MultiMonitorDisplay();
    bool loaded() const { return loaded_ && !unloaded_; }

    // The window's own settings (Monitor.tvy); MessageText with its 15 leading blanks.
    suite::MonitorFile Settings;
    int ScrollPosition = 1;
    std::string ScrollText;
    int TickCount = 0;
    int WasSlideShow = 0;
    int SlideNumber = 0;
    int SlideTicks = 8;

    QLabel* Picture1 = nullptr;  // the scrolling message band
    QLabel* Label4 = nullptr;    // the still message
    QLabel* Picture2 = nullptr;  // the picture area
    QLabel* Label5 = nullptr;    // "ID Required"
    std::array<QLabel*, 13> Label1{};  // QTY; 12 is the heading
    std::array<QLabel*, 13> Label2{};  // DESCRIPTION
    std::array<QLabel*, 13> Label3{};  // PRICE
    ui::Timer Timer1;

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void getsettings();
    // Loads a picture file into Picture2 and shows it; false (nothing changed) when the file is missing
    // or is no picture that loads.
    bool showPicture(const std::string& path);
    void showRows(const CustomerDisplayRows& rows);

    RegisterState& st_;
    StationDevices& devices_;
    CustomerDisplayMenu& menu_;
    bool loaded_ = false;
    bool unloaded_ = false;
};
