// The real prompt service: Qt's message boxes, input boxes and common dialogs. A program with windows
// installs it in its main, for its whole run; procedures see only the PromptService of prompts.h.
//
//   QApplication app(argc, argv);
//   ui::QtPromptService prompts;
//   ui::ScopedPromptService usePrompts(prompts);
#pragma once

#include <memory>

#include "platform/ui/prompts.h"

class QFileDialog;

namespace ui {

// Every file dialog of the program is read-only: it renames, deletes and makes nothing (no Rename or
// Delete in its menu, no Delete key, no New Folder, no drop), and it is Qt's own, since a dialog of the
// desktop's would not keep to that. Set on a dialog made here, and on any other that shows while the guard
// lives (the one Qt's print dialog opens to choose its output file).
void MakeFileDialogReadOnly(QFileDialog& dialog);
class FileDialogGuard {
public:
    FileDialogGuard();
    ~FileDialogGuard();
    FileDialogGuard(const FileDialogGuard&) = delete;
    FileDialogGuard& operator=(const FileDialogGuard&) = delete;

private:
    class Filter;
    std::unique_ptr<Filter> filter_;
};

// The real boxes and dialogs of Qt, parented on the active window; every file dialog read-only while it
// lives.
class QtPromptService : public PromptService {
private:
    FileDialogGuard fileDialogs_;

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
    // Kept for the box about to show: it runs from the box's event loop once the box is up.
    void workUnderBox(WorkUnderBox& work) override { underBox_ = &work; }

private:
    // The work handed for the box now shown, started on the box's first turn of its event loop.
    class UnderBox;
    WorkUnderBox* underBox_ = nullptr;
};

}  // namespace ui
