// "Open External File" as every window that reads a delimited file has it (import, the update windows,
// the comparison, the quantity utilities): every file of the window closed, the open dialog (read-only box
// hidden, path and file must exist), then the file opened once, for the run: the field count and the
// sample of the first three records with "NUMBER OF FIELDS PER RECORD: " read that open file again from its
// start (a file saved over or moved away after Open is what the run reads; Begin refuses it).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "integrator/state.h"
#include "platform/files/filetable.h"

namespace integrator {

struct ExternalFile {
    bool open = false;                  // the file is open as `fileNo`, at its start
    std::string path;                   // as chosen, trimmed ("" when the dialog was cancelled)
    std::optional<std::string> sample;  // Text2's new text, when the count succeeded
};

// Cancel ends quietly; a file that cannot be opened or counted has shown the count's box
// (suite::fieldcount) and is closed.
ExternalFile OpenExternalFile(IntegratorState& st, files::FileTable& files, int fileNo, int16_t& fieldCount);

// A file to write, from the save dialog: a new name is welcome (its folder must exist), a chosen file
// is replaced without a question. Nothing when the dialog was cancelled; the name trimmed.
std::optional<std::string> ChooseNewFile();

// The open file's length in bytes; a length that cannot be told counts as a file that holds data.
int64_t FileBytes(files::FileTable& files, int fileNo);

}  // namespace integrator
