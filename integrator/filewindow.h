// What the integrator's windows over a delimited file share (import, the update windows, the comparison,
// the quantity utilities): the sample of the file under its heading (Label3, Text2), the file kept open
// for the run, the position boxes' leave check, the counters of Frame2, and a run that nothing can start
// twice or close under it (while running() the window's buttons should do nothing; Esc and the close box
// do nothing here).
#pragma once

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>
#include <array>
#include <cstdint>
#include <string>

#include "integrator/state.h"
#include "platform/files/filetable.h"
#include "platform/ui/form.h"
#include "platform/ui/qtext.h"

namespace integrator {

class FileWindow : public ui::Dialog {
public:
    bool fileOpen() const { return fileOpen_; }
    bool running() const { return running_; }
    int16_t fieldCount() const { return fieldCount_; }

    QLabel* Label3 = nullptr;
    QTextEdit* Text2 = nullptr;
    QGroupBox* Frame2 = nullptr;

    void reject() override;

protected:
    FileWindow(IntegratorState& st, QWidget* parent);
    ~FileWindow() override;

    void closeEvent(QCloseEvent* e) override;

    // Label3 with `heading` and Text2 below it, `top` twips down, 8400 wide.
    void AddSample(const char* heading, int left, int top, int width, int height);
    // A label in Frame2 (a caption, or a counter in red).
    QLabel* FrameLabel(const char* caption, int left, int top, int width, bool counter = false);
    // The box's leave check: its text as the check leaves it, and the position it gives.
    static void LeavePositionBox(QLineEdit* box, int16_t& position);

    // "Open External File": the file chosen, counted, shown as a sample and kept open for the run.
    void OpenFile();
    // The open file's length, 0 without a file.
    int64_t OpenFileBytes();
    // Before a run: the open file is still the file its name held at Open, as it was then. False, after
    // the refusal's box titled `title` (suite::ImportFileChanged), when it is not: saved over, moved away,
    // deleted or written to since.
    bool OpenFileUnchanged(const std::string& title);
    // Before a run: every line of the open file makes one record of the field count (past a heading line
    // when `skipFirstLine`). False, after the refusal's box titled `title` (suite::RecordOutOfLine), when
    // a line holds fewer or more items: nothing of the file is applied then, never half of it.
    bool OpenFileRecordsInLine(const std::string& title, bool skipFirstLine);
    // A run begins: nothing may start a second one from here on (the events let run included).
    void BeginRun();
    // A run ended: its file is closed; after a failure Frame2 goes.
    void EndRun(bool failed);

    IntegratorState& st_;
    files::FileTable files_;
    static constexpr int kFileNo = 1;
    bool fileOpen_ = false;
    bool running_ = false;
    int16_t fieldCount_ = 0;
    std::string path_;  // the file open for the run
};

// The windows that read a code and a value from each record (the update windows, the comparison): the
// two position boxes with their names and "(required field)" marks, the choice of SKU matching and the
// heading line to skip.
class CodeValueWindow : public FileWindow {
public:
    void Text1_GotFocus(int Index);
    void Text1_LostFocus(int Index);
    void Check2_Click();

    std::array<QLabel*, 2> Label1{};
    std::array<QLineEdit*, 2> Text1{};
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QCheckBox* Check2 = nullptr;
    QCheckBox* Check1 = nullptr;

protected:
    // `valueLabel` names the second box (Label1(1)).
    CodeValueWindow(IntegratorState& st, const std::string& valueLabel, QWidget* parent);

    std::array<int16_t, 2> positions_{};
};

// A Qt text of ours, and a label's text colour.
using ui::Q;
void Colour(QWidget* w, const QColor& c);

}  // namespace integrator
