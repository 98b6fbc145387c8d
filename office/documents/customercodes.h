// The customer codes the A/R window's two lists offer, in code order, read a page at a time from
// customer.mdb (the lists' data source) by keyed reads on the code, never the whole table. Close lets go
// of the database, as the backup copy needs.
//
//   office::CustomerCodes codes;
//   codes.Open(st);                 // errors thrown
//   combo.setSource(&codes);
#pragma once

#include <string>
#include <vector>

#include "office/core/state.h"
#include "platform/db/dao.h"
#include "platform/ui/boundsource.h"

namespace office {

class CustomerCodes : public ui::BoundSource {
public:
    void Open(const OfficeState& st);
    void Close();
    bool isOpen() const { return db_.isOpen(); }
    std::vector<ui::BoundRow> Page(const ui::BoundRow* after, int count) override;
    std::vector<ui::BoundRow> Before(const ui::BoundRow* before, int count) override;
    std::vector<ui::BoundRow> From(const std::string& shown, int count) override;

private:
    std::vector<ui::BoundRow> Read(const char* where, const std::string* code, bool backwards, int count);
    db::Database db_;
};

}  // namespace office
