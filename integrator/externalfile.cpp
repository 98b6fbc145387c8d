/*
 * Opens a delimited file the user picks, counts its fields and builds a short sample for display,
 * leaving the file open in the caller's table. It also asks for the name of a file to write and
 * tells an open file's length. Results go back through the returned struct, the fieldCount
 * argument and CountFailed in the shared state.
 */
#include "integrator/externalfile.h"

#include "common/delimited.h"
#include "integrator/startup.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/prompts.h"

namespace integrator {

namespace {

constexpr const char* kFilter =
    "All Files (*.*)|*.*|Text files (*.txt)|*.txt|ASCII files (*.asc)|*.asc|Comma separated (*.csv)|*.csv";

}  // namespace

ExternalFile OpenExternalFile(IntegratorState& st, files::FileTable& files, int fileNo, int16_t& fieldCount) {
    ExternalFile out;
    // Runs before the dialog, so a cancel also leaves the caller without the file it had open.
    files.CloseAll();
    ui::FileDialogRequest r;  // read-only box hidden, path and file must exist
    r.filter = kFilter;
    try {
        out.path = rt::Trim(ui::Prompts().ShowOpen(r));
    } catch (const rt::RuntimeError& e) {
        // The dialog reports Cancel as a runtime error; other errors are passed on to the caller.
        if (e.number() != rt::err::kCancel) throw;
        return out;
    }
    if (out.path.empty()) return out;
    // One open of the file: its count, its sample and the run all read it, whatever its name holds later.
    st.CountFailed = 0;
    try {
        suite::OpenDelimited(files, out.path, fileNo);
    } catch (const std::bad_alloc&) {
        files.CloseAll();
        suite::FieldCountFailed(rt::RuntimeError(7), st.Station.MessageTitle);
        st.CountFailed = -1;
        return out;
    } catch (const rt::RuntimeError& e) {
        files.CloseAll();
        suite::FieldCountFailed(e, st.Station.MessageTitle);
        st.CountFailed = -1;
        return out;
    }
    suite::fieldcount(files, fileNo, st.Station.MessageTitle, fieldCount, st.CountFailed);
    if (st.CountFailed) {
        files.CloseAll();
        return out;
    }

    // The sample: the first three records (a cell of two lines shows its two) and the count.
    std::string sample;
    try {
        const files::ReadAgain again(files, fileNo, files::Mode::Input,
                                     suite::kDelimitedReading);
        // Past the end of the file an empty line is added, so the count stays on the fourth line
        // when the records are single lines: a one-record file gives that record, two blank lines
        // and the count. A read error ends the sample early, but the file still counts as open.
        for (int i = 0; i < 3; ++i)
            sample += (files.Eof(again.fileNo()) ? std::string() : files.LineInput(again.fileNo())) + "\r\n";
    } catch (const rt::RuntimeError&) {
    } catch (const std::bad_alloc&) {
    }
    out.sample = sample + "NUMBER OF FIELDS PER RECORD: " + rt::Str(fieldCount);
    out.open = true;
    return out;
}

std::optional<std::string> ChooseNewFile() {
    ui::FileDialogRequest r;
    r.filter = kFilter;
    r.fileMustExist = false;
    r.overwritePrompt = false;
    try {
        return rt::Trim(ui::Prompts().ShowSave(r));
    } catch (const rt::RuntimeError& e) {
        if (e.number() != rt::err::kCancel) throw;
        return std::nullopt;
    }
}

int64_t FileBytes(files::FileTable& files, int fileNo) {
    try {
        return files.Lof(fileNo);
    } catch (const rt::RuntimeError&) {
        // Not 0, which is what an empty file would give.
        return 1;
    }
}

}  // namespace integrator
