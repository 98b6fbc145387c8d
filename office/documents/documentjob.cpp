/*
 * Opens a document's three databases, runs its body once as a preview, and runs it again for the
 * printer. Show and PrintJob both end in the derived class's SumAR. Its printed run must begin
 * with StartBody, because the line count stays in the object between runs.
 */
#include "office/documents/documentjob.h"

#include "office/core/settings.h"
#include "platform/runtime/errors.h"
#include "platform/ui/cursor.h"
#include "platform/ui/prompts.h"

namespace office {

DocumentJob::DocumentJob(OfficeState& st, DocumentScreen& screen, prn::Printer& printer)
    : st_(st), screen_(screen), printer_(printer) {}

DocumentJob::~DocumentJob() { Close(); }

void DocumentJob::Show(const char* rows, const char* subjects) {
    PrintMode = 0;
    ui::SetMousePointer(ui::vbHourglass);
    try {
        Close();
        db::Workspace ws = db::DBEngine::Workspaces(0);
        rowsDb_ = ws.OpenDatabase(st_.Station.DataPath + rows);
        subjectsDb_ = ws.OpenDatabase(st_.Station.DataPath + subjects);
        infoDb_ = ws.OpenDatabase(st_.Station.DataPath + "info.mdb");
    } catch (const rt::RuntimeError& e) {
        ui::SetMousePointer(ui::vbDefault);
        ui::MsgBox(e.description(), ui::vbOKOnly + ui::vbCritical, suite::BoxTitle(st_));
        // Exit stays enabled so that the user can still leave. Databases opened before the failure
        // stay open until the next Close.
        screen_.SetButtonsEnabled(false, true);
        return;
    }
    SumAR();
    ui::SetMousePointer(ui::vbDefault);
}

bool DocumentJob::PrintJob() {
    return PrintOneJob(st_, printer_, PrintMode, [this] { printtop(); }, [this] { printcolumnheads(); },
                       [this] { return SumAR(); }, [this] { screen_.SetButtonsEnabled(true, true); });
}

void DocumentJob::StartBody() {
    lineCount_ = 0;
    pageLimit_ = DocumentFrame::kFirstPageLines;
}

void DocumentJob::LineDone() {
    // With a limit of 42, the first 41 calls return here and the 42nd starts a new page, which
    // then takes 63 lines.
    if (++lineCount_ < pageLimit_) return;
    printer_.NewPage();
    lineCount_ = 0;
    pageLimit_ = DocumentFrame::kLaterPageLines;
    printer_.Print(" ");
    printcolumnheads();
    SetDocumentFont(printer_, 5);
}

void DocumentJob::Close() {
    ui::SetMousePointer(ui::vbDefault);
    for (db::Database* d : {&rowsDb_, &subjectsDb_, &infoDb_}) {
        // Each database has its own try, so a failure in one does not keep the others open and no
        // RuntimeError leaves the destructor.
        try {
            if (d->isOpen()) d->Close();
        } catch (const rt::RuntimeError&) {
        }
    }
}

}  // namespace office
