// startup, the label program's backdrop: the first window, behind all others, maximized, borderless and
// disabled, with one rectangle (Shape1). Its load refuses a second copy and runs the start-up; it is the
// LabelScreen through which the start-up and the print-media window show the program's other windows.
#pragma once

#include <QFrame>
#include <memory>
#include <string>

#include "labels/startup.h"
#include "labels/state.h"
#include "platform/devices/instance.h"
#include "platform/ui/form.h"

class Form9;
class Form11;
class LabelEditorWindow;
namespace prn {
class Printer;
}

class startup : public ui::Window, public labels::LabelScreen {
public:
    // `splashMs`: the splash window's time (4000 in the program).
    startup(LabelState& st, std::string programFolder, std::string lockFolder = {},
            int splashMs = 4000);
    ~startup() override;

    // Start-up: false when the program is to end (a second copy, or no data folder).
    bool Form_Load();

    void ShowBackdrop() override;
    void HideBackdrop() override { hide(); }
    void ShowSplash() override;
    void ShowPrintMedia() override;
    void EndProgram() override;
    void ShowEditor(labels::Media media) override;

    QFrame* Shape1 = nullptr;
    Form9* PrintMedia() const { return form9_.get(); }
    // The editor shown, or nullptr.
    LabelEditorWindow* Editor() const { return editor_; }
    // The full-page window shown, or nullptr.
    Form11* FullPage() const { return fullPage_; }
    // The program's printer: the installed printers, the default one current (made when first needed).
    prn::Printer& Printer();
    // Replaces the printer (tests).
    void SetPrinter(std::unique_ptr<prn::Printer> printer);
    bool Ended() const { return ended_; }

private:
    LabelState& st_;
    std::string programFolder_;
    std::string lockFolder_;
    int splashMs_;
    std::unique_ptr<dev::InstanceLock> lock_;
    std::unique_ptr<Form9> form9_;
    std::unique_ptr<prn::Printer> printer_;
    bool printerMade_ = false;  // Printer() made it: its choice is kept when the program ends
    // Owned here; deleted once its own handler that unloads it has returned.
    LabelEditorWindow* editor_ = nullptr;
    Form11* fullPage_ = nullptr;
    void unloadEditor();
    bool ended_ = false;
};
