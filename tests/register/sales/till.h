// A touch register signed on to a temporary copy of the sample store, driven as a cashier drives it:
// codes typed into the entry box, the keypad and serial windows answered, rows added to the databases.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <string>
#include <vector>

#include "common/filenames.h"
#include "platform/db/dao.h"
#include "platform/ui/keys.h"
#include "register/sales/crqty.h"
#include "register/sales/serial.h"
#include "tests/register/sales/fixture.h"

namespace till {

inline Money M(const char* text) { return *Money::parse(text); }

struct Till : SalesStore {
    std::unique_ptr<WatchedCR> cr;
    std::vector<int> commands;  // command keys that reached the dispatcher

    void SetUp() override {
        expectSignOn();
        cr = std::make_unique<WatchedCR>(st, env());
        ASSERT_TRUE(cr->Form_Load());
    }
    void TearDown() override {
        if (cr) cr->Form_Unload();
    }
    // Types into the entry box and presses Enter.
    void enter(const std::string& text) {
        cr->Text1->setFocus();
        cr->Text1->clear();
        ui::TypeText(cr->Text1, text);
        ui::SendKey(cr->Text1, ui::vbKeyReturn);
    }
    void recordCommands() {
        cr->onCommandKey = [this](int key) { commands.push_back(key); };
    }
    // The keypad answers with a typed amount.
    void keypad(const std::string& typed) {
        modals.Expect("CRQty", [typed](QDialog& d) {
            auto& w = static_cast<CRQty&>(d);
            ui::TypeText(w.Text1, typed);
            ui::SendKey(w.Text1, ui::vbKeyReturn);
        });
    }
    void serialNumber(const std::string& typed) {
        modals.Expect("serial", [typed](QDialog& d) {
            auto& w = static_cast<serial&>(d);
            ui::TypeText(w.Text1, typed);
            ui::SendKey(w.Text1, ui::vbKeyReturn);
        });
    }
    void addRow(std::string_view file, const std::string& table,
                const std::vector<std::pair<std::string, db::Variant>>& fields) {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(this->file(std::string(file)));
        db::Recordset rs = d.OpenRecordset(table, db::dbOpenTable);
        rs.AddNew();
        for (const auto& [name, value] : fields) rs.Fields(name).setValue(value);
        rs.Update();
        d.Close();
    }
    // Product 3020, a carry-along kit of 1005 without a quantity (the keypad asks it) and one 6001 (a serial
    // number is asked).
    void addWorkshopKit() {
        addRow(suite::fn::Products, "product1",
               {{"Product Code", "3020"}, {"Description One", "Workshop Set"}, {"Standard Price", M("10")},
                {"Standard Sales Qty", M("1")}, {"Inventory Qty", M("5")}, {"Kitted/Carry Along", "C"}});
        addRow(suite::fn::Kits, "Kits",
               {{"Product Code", "3020"}, {"Product 1", "1005"}, {"Qty 1", Money()}, {"Product 2", "6001"},
                {"Qty 2", M("1")}});
    }
    std::string cell(int row, int col) const { return cr->Grid1->textMatrix(row, col); }
    const std::string& code(int line) const { return st.SaleLine.ProductCode[static_cast<size_t>(line)]; }
    Money qty(int line) const { return st.SaleLine.Quantity[static_cast<size_t>(line)]; }
    Money price(int line) const { return st.SaleLine.Price[static_cast<size_t>(line)]; }
    int lines() const { return st.TransHeader.LineCount; }
};

}  // namespace till
