// What a window of another room asks of the back office's main window. The main window `Main`
// (office/main) implements it; a window that needs it takes it when it is made, so it cannot be left unset.
#pragma once

class QWidget;

namespace office {

class MainWindow {
public:
    virtual ~MainWindow() = default;
    // Help > "&About ...": the About window, modally, over `parent`.
    virtual void ShowAbout(QWidget* parent) = 0;
};

}  // namespace office
