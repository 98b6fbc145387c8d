// The real prompt service: Qt's message boxes, input boxes and common dialogs. A program with windows
// installs it in its main, for its whole run; procedures see only the PromptService of prompts.h.
//
//   QApplication app(argc, argv);
//   ui::QtPromptService prompts;
//   ui::ScopedPromptService usePrompts(prompts);
#pragma once

#include "platform/ui/prompts.h"

namespace ui {

// The real boxes and dialogs of Qt, parented on the active window.
class QtPromptService : public PromptService {
protected:
    int doMsgBox(const BoxRequest& box) override;
    std::optional<std::string> doInputBox(const std::string& prompt, const std::string& title,
                                          const std::string& defaultText) override;
    void doBeep() override;
    std::optional<std::string> doOpen(const FileDialogRequest& request) override;
    std::optional<std::string> doSave(const FileDialogRequest& request) override;
    std::optional<PrinterChoice> doPrinter(const PrinterChoice& current) override;
    std::optional<FontChoice> doFont(const FontChoice& current) override;
    std::optional<long> doColor(long current) override;
    std::optional<std::string> doFolder(const std::string& title, const std::string& start) override;
};

}  // namespace ui
