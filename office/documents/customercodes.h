// The customer codes the A/R window's two lists offer, in code order, read a page at a time from
// customer.mdb (the lists' data source). Close lets go of the database, as the backup copy needs.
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

private:
    db::Database db_;
};

}  // namespace office
