// office/main/: start-up, log-in, the main window, its menus and toolbar; the one room that opens the others.
//
// The back office's main window `Main`: the menu bar and toolbar of office/main/menus.h, the splash
// picture during start-up, the hidden "Clearing Data..." panel, the receipt-font key (Ctrl+Alt+Shift+F).
// Every handler forwards to the procedures of startup.h and menus.h.
#pragma once

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QToolBar>
#include <QFrame>
#include <map>

#include "office/main/menus.h"
#include "office/main/rooms.h"
#include "office/core/screen.h"
#include "office/main/startup.h"
#include "office/core/state.h"
#include "platform/print/printer.h"

class Main : public QMainWindow, public office::OfficeScreen, public OfficeRooms {
public:
    explicit Main(OfficeState& st);

    // Start-up (steps 1 to 23); false when the program ends at once.
    bool Form_Load(const std::string& lockFolder = {});
    void Form_Activate();
    // Shut-down: the settings back, then the window goes.
    void Form_Unload();

    // A menu entry or toolbar button, as its click runs it.
    void Run(const office::MenuEntry& entry, bool fromToolbar);
    // The action of a menu entry by its path and caption ("&File", "E&xit"); nullptr when none.
    QAction* MenuAction(const std::string& path, const std::string& caption) const;
    QToolBar* Toolbar1 = nullptr;
    bool Ended() const { return ended_; }

    // OfficeScreen
    void ShowSplash(bool shown) override;
    void ShowClearingData(bool shown) override;
    void SetCaption(const std::string& caption) override;
    void ShowMain() override;
    bool LogIn() override;
    void LetEventsRun() override;
    std::optional<std::string> ChooseDatabase(const std::string& title, const std::string& folder,
                                              const std::vector<std::string>& names) override;
    void ShowQwikProd() override;
    bool OpenWindow(const std::string& window) override;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;

private:
    void buildMenus();
    void buildToolbar();
    void fontKey();
    void printSetup();
    void about();
    void end();

    OfficeState& st_;
    QLabel* Picture1 = nullptr;
    QFrame* Frame1 = nullptr;
    std::map<std::string, QAction*> actions_;
    office::StartResult start_;
    bool ended_ = false;
    bool unloaded_ = false;
    // The office's printer object, made when a window first needs it.
    std::unique_ptr<prn::Printer> printer_;
    prn::Printer& officePrinter();
};

// The About window, modally (the main window's Help menu and the grid window's).
void ShowAbout(OfficeState& st, QWidget* parent);
