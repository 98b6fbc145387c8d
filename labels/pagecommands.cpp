// The label page editor's page file commands (New, Open, Save, Save As, Close) and its readpage and
// writepage: the file's bytes are pagefile.h's, the boxes, captions and messages are here.
#include "common/damagedfile.h"
#include "common/filenames.h"
#include "labels/pageeditor.h"
#include "labels/pagefile.h"
#include "labels/settings.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/cursor.h"
#include "platform/ui/prompts.h"

namespace labels {
namespace {

constexpr const char* kPageCaption = "Code Name: VIXEL - ";
constexpr const char* kUntitled = "(Untitled)";
constexpr const char* kClosedCaption = "Code Name: VIXEL";
constexpr const char* kPageFileErrorTitle = "Code Name Vixel";
constexpr const char* kEightyReaderErrorTitle = "Volmere Partner";

// An error as the page files show it: the number with its blank in front, a blank, the description.
void ShowPageFileError(int number, const std::string& description, const char* title) {
    // The file commands run under the hourglass, so the pointer is set back before the box waits
    // for an answer.
    ui::SetMousePointer(ui::vbDefault);
    ui::MsgBox(rt::Str(number) + " " + description, ui::vbOKOnly, title);
}

// A box about the page file just chosen: the file, then what is to be said of it.
std::string Named(const std::string& path, const std::string& text) { return suite::ShownPath(path) + "\n\n" + text; }

// An error of reading a page, naming the file where the error's own words do not.
std::string WithFile(const std::string& path, const std::string& description) {
    const std::string shown = suite::ShownPath(path);
    // With no separator in the path, find_last_of gives npos and adding 1 wraps to 0, so the whole
    // text is taken as the name.
    const std::string name = shown.substr(shown.find_last_of("\\/") + 1);
    return description.find(name) != std::string::npos ? description : description + ": " + shown;
}

std::string OpenFilter(const SheetLayout& layout) {
    return layout.hasPrice ? "Label Page Files (*.v80)|*.v80|All Files (*.*)|*.*"
                           : "Label Page Files (*.plx)|*.plx|All Files (*.*)|*.*";
}

std::string SaveAsFilter(const SheetLayout& layout) {
    return layout.hasPrice ? "Label Page Files (*.v80)|*.v80" : "Label Page Files (*.plx)|*.plx";
}

}  // namespace

// Where the file dialogs start: the label page folder if it exists, else the program's own folder.
// An empty result means that an error was already shown, so callers stop without another message.
std::string PageEditor::pageFolder() {
    try {
        const std::string folder =
            files::ResolvePath(st_.Station.AppPath + "\\" + std::string(suite::fn::LabelPages));
        return files::FolderExists(folder) ? folder : files::ResolvePath(st_.Station.AppPath);
    } catch (const rt::RuntimeError& e) {
        ShowPageFileError(e.number(), e.description(), kPageFileErrorTitle);
        return {};
    }
}

// Returns true on failure, as readpage does. The caption and FileName change only after the file
// is written, so a failed save leaves the page under its earlier name. Clearing Changed is left to
// the callers.
bool PageEditor::writepage(const std::string& path) {
    try {
        WritePageFile(st_, path, Layout().sheet, page_.Labels);
    } catch (const rt::RuntimeError& e) {
        ShowPageFileError(e.number(), e.description(), kPageFileErrorTitle);
        return true;
    }
    screen_.SetWindowCaption(kPageCaption + path);
    // On a plain Save, path refers to FileName itself, so FileName must not be cleared while path
    // is still needed.
    page_.FileName = path;
    return false;
}

// Puts the labels already read into page_ on the screen and makes the first one current. Expects
// clearpage to have run, because only labels with text get a caption here and the others must
// already show the blank one.
void PageEditor::showReadPage(const std::string& path) {
    // Activation hands the size just read to the bar-code controls and sets the type back to 3.
    activationStep();
    for (int i = 0; i < Layout().labels; ++i)
        if (!page_.BlankTrimmed(i)) screen_.SetCaption(i, NumberedCaption(i));
    // Has to follow activationStep, which still needs the size that came with the page.
    st_.LabelSettings.BarCodeSize = 0;
    st_.LabelSettings.BarCodeType = kCode39;
    page_.CurrentLabel = 0;
    screen_.SetLabelNumber("1");
    const PageLabel& first = page_.Labels[0];
    screen_.SetText(Box::Code, first.Code);
    // The line under the bars starts with the code as stored, not with the label's saved readable
    // text.
    screen_.SetReadableLine(first.Code);
    screen_.SetText(Box::TopLine, first.TopLine);
    if (Layout().hasPrice) screen_.SetText(Box::Price, first.Price);
    screen_.SetWindowCaption(kPageCaption + path);
    page_.FileName = path;
    screen_.SetFocus(Box::Code);
}

// Empties the page, reads the file into it and shows the result if it is complete or the user
// accepts a file that was cut short. The result is true only for the Failed outcome, whose error
// has then been shown.
bool PageEditor::readpage(const std::string& path) {
    // Blanks the captions and boxes as well as the labels, which showReadPage relies on.
    clearpage();
    const PageFileRead r = ReadPageFile(st_, path, Layout().sheet, page_.Labels);
    bool failure = false;
    bool shown = false;
    switch (r.outcome) {
        case PageFileRead::Outcome::Read:
            showReadPage(path);
            shown = true;
            break;
        case PageFileRead::Outcome::NotEightySheet:
            ui::MsgBox(Named(path, "File is not an 80-sheet Code Name: Vixel File"), ui::vbCritical, "File Error");
            break;
        case PageFileRead::Outcome::CutShort:
            // The labels read before the end of the file are still in page_, so a Yes shows those
            // and a No drops them below.
            if (ui::MsgBox(Named(path, "This file may not be a Code Name Vixel File or may be corrupted.  "
                                       "Do you wish to attempt to load the file anyway?"),
                           ui::vbYesNo + ui::vbQuestion, "File Input Past End") == ui::vbYes) {
                showReadPage(path);
                shown = true;
            }
            break;
        case PageFileRead::Outcome::Failed:
            failure = true;
            ShowPageFileError(r.errorNumber, WithFile(path, r.errorDescription),
                              Layout().hasPrice ? kEightyReaderErrorTitle : kPageFileErrorTitle);
            break;
    }
    // What was read of a page that is not shown goes: the page stays as the reader emptied it.
    if (!shown) page_.Labels.assign(page_.Labels.size(), PageLabel{});
    // Done for every outcome, so that the type and size of the file just read do not carry over
    // into the settings.
    DefaultBarCode(st_);
    st_.LabelSettings.BarCodeSize = 0;
    return failure;
}

// Asks for a name and writes the page there. A cancelled dialog raises a runtime error that passes
// through to mfileoption_click; a failed write has shown its own message and gives false.
bool PageEditor::saveAs() {
    const std::string folder = pageFolder();
    if (folder.empty()) return false;
    ui::FileDialogRequest request;
    request.filter = SaveAsFilter(Layout());
    request.initDir = folder;
    request.overwritePrompt = false;
    const std::string path = ui::Prompts().ShowSave(request);
    if (writepage(path)) return false;
    // Reached only after a successful write, so a failed one keeps the page marked as changed.
    page_.Changed = false;
    return true;
}

// Runs the page file command of the menu index, 1 to 5, and tells whether it was carried out; any
// other index does nothing and gives false. Command5_Click calls it with 3 and stays in the editor
// on false, so a save that did not happen must not return true.
bool PageEditor::mfileoption_click(int index) {
    ui::SetMousePointer(ui::vbHourglass);
    bool done = false;
    try {
        switch (index) {
            case 1:  // New
                if (page_.CurrentLabel == 0) {
                    clearpage();
                } else {
                    Command4_Click();
                }
                page_.PageOpen = true;
                page_.FileName.clear();
                screen_.SetWindowCaption(std::string(kPageCaption) + kUntitled);
                done = true;
                break;
            case 2: {  // Open
                const std::string folder = pageFolder();
                if (folder.empty()) break;
                ui::FileDialogRequest request;
                request.filter = OpenFilter(Layout());
                request.initDir = folder;
                request.fileMustExist = false;
                const std::string path = ui::Prompts().ShowOpen(request);
                // False means no failure, so the flags change on that result; after a failed read
                // they keep their values.
                if (!readpage(path)) {
                    page_.PageOpen = true;
                    page_.Changed = false;
                    done = true;
                }
                break;
            }
            case 3:  // Save
                // An untitled page has no file to write to, so Save turns into Save As.
                if (page_.FileName.empty()) {
                    done = saveAs();
                } else if (!writepage(page_.FileName)) {
                    page_.Changed = false;
                    done = true;
                }
                break;
            case 4: done = saveAs(); break;
            case 5:  // Close
                Command4_Click();
                page_.FileName.clear();
                screen_.SetWindowCaption(kClosedCaption);
                page_.PageOpen = false;
                done = true;
                break;
            default: break;
        }
    } catch (const rt::RuntimeError&) {
        // A cancelled dialog ends the command without a word.
        done = false;
    }
    // A cancelled dialog comes through here too, which ends the hourglass set at the start.
    ui::SetMousePointer(ui::vbDefault);
    screen_.SetFocus(Box::Code);
    return done;
}

}  // namespace labels
