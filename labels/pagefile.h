// Label page files: ".v80" for 80-up sheets, ".plx" for 30-up sheets. Windows-1252 text, one value a
// line written unchanged, every line ending in CR LF, numbers in the print form (" 0 ").
//
//   .v80 (323 lines): "80plxfile", the bar-code size, the bar-code type, then per label (80 of them)
//                     its code, readable text, top line and price.
//   .plx (94 lines):  "newplxfile", the bar-code name, size and type, then per label (30) its code,
//                     readable text and top line.
//   older .plx:       no header word; 93 delimited items (an item ends at a comma or a line end, quotes
//                     may hold commas): the bar-code name, size and type, then code, readable text and
//                     top line of each label. Read, never written.
//
// A page whose values a line of Windows-1252 text cannot hold as they are (a line break or another control
// character, a character the code page lacks: a description imported from a two-line spreadsheet cell, a
// name in another script) is written with the header word followed by "%" ("80plxfile%", "newplxfile%"):
// the same lines, each value with every byte of its UTF-8 text that is "%", a control character or not
// ASCII written as "%" and two hexadecimal digits, so that each value is one line of plain ASCII and reads
// back as it was. Every other page is written as above, byte for byte as before. A page that would hold a
// line or a file longer than the reader reads is refused before anything is written.
//
// These are the file's bytes alone; the editor's readpage and writepage (pageeditor.h) add the boxes,
// the captions and the messages:
//   labels::WritePageFile(st, path, Sheet::Up80, page.Labels);          // throws rt::RuntimeError
//   labels::PageFileRead r = labels::ReadPageFile(st, path, Sheet::Up80, page.Labels);
#pragma once

#include <string>
#include <vector>

#include "labels/labelpage.h"
#include "labels/state.h"

namespace labels {

inline constexpr const char* kHeader80 = "80plxfile";
inline constexpr const char* kHeader30 = "newplxfile";
// The header words of a page whose values are written with their "%" codes.
inline constexpr const char* kHeader80Coded = "80plxfile%";
inline constexpr const char* kHeader30Coded = "newplxfile%";

// What reading a page file came to.
struct PageFileRead {
    enum class Outcome {
        Read,             // the whole page was read
        NotEightySheet,   // an 80-up read of a file whose first item is not "80plxfile": nothing read
        CutShort,         // the file ended early: the labels read so far are in the page
        Failed,           // another error: errorNumber and errorDescription
    };
    Outcome outcome = Outcome::Read;
    int errorNumber = 0;
    std::string errorDescription;
};

// Reads a page file into `labels` (30 or 80 of them, emptied first). The header's bar-code size and
// type go into st.LabelSettings and, on 30-up sheets, the bar-code name into st.BarCodeName, as the
// file holds them; the caller sets them back. Never throws; the file is closed on return.
PageFileRead ReadPageFile(LabelState& st, const std::string& path, Sheet sheet, std::vector<PageLabel>& labels);

// Writes the page file of `labels` with the settings' bar-code size and type (and on 30-up sheets
// st.BarCodeName). The new contents replace the file whole only once every line is written: a failure
// leaves a file that existed as it was. Throws rt::RuntimeError: the file layer's, or files::kItemTooLong
// (a value longer than a line the reader reads) and files::kFileTooLarge (a page longer than the reader
// reads) before anything is written, naming the label and its value.
void WritePageFile(const LabelState& st, const std::string& path, Sheet sheet, const std::vector<PageLabel>& labels);

}  // namespace labels
