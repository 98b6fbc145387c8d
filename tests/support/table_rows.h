// What a query of a test's store gives, row by row: each named field as text, "<null>" for Null.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/db/dao.h"

namespace testsupport {

inline std::vector<std::map<std::string, std::string>> TableRows(db::Database& d, const std::string& sql,
                                                                 const std::vector<std::string>& fields) {
    db::Recordset rs = d.OpenRecordset(sql, db::dbOpenSnapshot);
    std::vector<std::map<std::string, std::string>> out;
    for (; !rs.Eof(); rs.MoveNext()) {
        std::map<std::string, std::string> row;
        for (const std::string& f : fields) row[f] = rs(f).textOr("<null>");
        out.push_back(row);
    }
    rs.Close();
    return out;
}

}  // namespace testsupport
