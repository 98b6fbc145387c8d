// The customer table of a data folder's customer.mdb read and changed behind the windows' backs, by code.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/db/dao.h"

namespace customer_rows {

// The stored field `name` of a code (Null when there is none); `found` tells which.
inline db::Variant Field(const std::string& dataFolder, const std::string& code, const std::string& name,
                         bool* found = nullptr) {
    db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(dataFolder + "/customer.mdb");
    db::Recordset rs = d.OpenRecordset("customer", db::dbOpenTable);
    rs.setIndex("Customer Code");
    rs.Seek("=", {code});
    if (found) *found = !rs.NoMatch();
    return rs.NoMatch() ? db::Variant() : rs(name);
}

inline bool Stored(const std::string& dataFolder, const std::string& code) {
    bool found = false;
    Field(dataFolder, code, "Customer Code", &found);
    return found;
}

inline void SetField(const std::string& dataFolder, const std::string& code, const std::string& name,
                     const db::Variant& value) {
    db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(dataFolder + "/customer.mdb");
    db::Recordset rs = d.OpenRecordset("customer", db::dbOpenTable);
    rs.setIndex("Customer Code");
    rs.Seek("=", {code});
    ASSERT_FALSE(rs.NoMatch()) << code;
    rs.Edit();
    rs.Fields(name).setValue(value);
    rs.Update();
}

// A test fixture `Base` (with its data folder in `data`) that reads and changes its customer rows by code.
template <class Base>
struct Reading : Base {
    db::Variant field(const std::string& code, const std::string& name, bool* found = nullptr) {
        return Field(this->data, code, name, found);
    }
    bool stored(const std::string& code) { return Stored(this->data, code); }
    void setField(const std::string& code, const std::string& name, const db::Variant& value) {
        SetField(this->data, code, name, value);
    }
};

}  // namespace customer_rows
