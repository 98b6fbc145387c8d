// The grid window's export ("E&xport" of the File menu): the rows of the current query as delimited
// text in the data folder's data.csv, replaced whole at every export.
//
// The file: a heading line of the visible columns' captions, then one line per row of the query in the
// grid's order, the visible columns in display order, "," between fields, CR LF after each line, in
// Windows-1252. Texts are in double quotes (a quote inside is doubled); dates are m/d/yyyy, followed by
// h:mm:ss (24 hours) when the time is not midnight; numbers are plain, with a point and every digit; Yes/No
// is True or False; Null is an empty field. A password column is masked as the grid shows it.
#pragma once

#include <string>
#include <vector>

#include "platform/db/dao.h"

namespace office {

struct ExportColumn {
    int field = 0;        // its position in the recordset (columns of one name are told apart)
    std::string caption;  // the heading
    bool masked = false;  // a password: "********" for any value that is not empty
};

// The file's bytes for the rows of `rows` (a clone: it is moved), from its first record.
std::string ExportText(db::Recordset rows, const std::vector<ExportColumn>& columns);

// One field as the file writes it (UTF-8; the file converts the whole).
std::string ExportField(const db::Variant& value);

// Writes the file at `path` (through a temporary file beside it, so a failure leaves the earlier file, or
// nothing where there was none), its lines as they are made, never the whole file in memory.
void ExportGrid(db::Recordset rows, const std::vector<ExportColumn>& columns, const std::string& path);

}  // namespace office
