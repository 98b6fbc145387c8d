// The account statement (`ARStatement`): every `receive` row of one customer, oldest first, with the
// running balance and the total due, under the company heading, the statement number and date and the
// customer's address. Browse mode steps through the customers with rows in code order; range mode asks
// for copies and prints the statement of every customer with rows from the first code to the last.
//
//   office::StatementDocument doc(st, screen, printer);
//   doc.Open(office::StatementArgs{false, "C1001", ""});   // Form_Load in browse mode
//   doc.Command1_Click(1);                                 // Next
#pragma once

#include <string>
#include <vector>

#include "office/documents/docframe.h"

namespace office {

// What the A/R window hands the statement window.
struct StatementArgs {
    bool range = false;      // range mode (FormArgs.ModeWord 1)
    std::string first;       // the customer to open on, or the first of the range (FormArgs.Pick2)
    std::string last;        // the last of the range (FormArgs.Pick1)
};

// The statement number of a customer on a day: the code's first 12 characters, "-", yymmdd.
std::string StatementNumber(const std::string& code, rt::Date day);

// The four address lines of a customer, closed up in one pass.
std::vector<std::string> StatementAddress(const std::string& firstName, const std::string& lastName,
                                          const std::string& company, const std::string& address,
                                          const std::string& city, const std::string& state,
                                          const std::string& postalCode);

class StatementDocument : public DocumentFrame {
public:
    StatementDocument(OfficeState& st, DocumentScreen& screen, prn::Printer& printer);

    // Form_Load: the date box, then the first statement (browse) or the copies frame (range).
    void Open(const StatementArgs& args);
    // The window's caption for the arguments.
    static std::string Caption(const StatementArgs& args);

    void printbatch() override;

protected:
    const DocumentSource& Source() const override;
    void ClearRows() override { rows_.clear(); }
    void ReadRow(const db::Recordset& row) override;
    size_t RowCount() const override { return rows_.size(); }
    std::string PreviewLine(size_t row) const override;
    void PrintLine(size_t row) override;
    std::string PreviewTotals() const override;
    void PrintTotals() override;
    void FillTop(const db::Recordset* subject, const std::string& code) override;
    std::string HeadingOf(const db::Recordset& subject) const override;
    void PrintTopBlock() override;
    void PrintHeadsLine() override;

private:
    struct Row {
        std::string date, transaction, reference;
        Money payment, charge, balance;
    };
    std::vector<Row> rows_;
    StatementArgs args_;
};

}  // namespace office
