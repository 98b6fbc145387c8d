// The consignment settlement (`Consign`, "Consignment Report"): one consignor at a time, the consignor's
// products with consignment sales above 0 (products whose "Department" is the consignor code), their total,
// the percentage fee and the flat fee by the consignor's terms, and the net owed to the consignor ("TOTAL
// TO CONSIGNOR:") or by the consignor ("PLEASE PAY:"). Next and Previous step through the consignors in
// the table's order (its rows' keys), one row read at a time.
//
//   office::ConsignmentDocument doc(st, screen, printer);
//   doc.Open("SMITH");           // Form_Load with the code the Utilities menu asked for
//   doc.Command1_Click(1);       // Next consignor, or "Bottom of File"
//   doc.Command1_Click(0);       // Print: one job per settlement
//
// The consignor code is a bound value: a code holding "'" or "|" finds its products. A code that is not in
// the table shows only the not-found text (no products, no totals) until Next or Previous.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "office/documents/documentjob.h"

namespace office {

// A consignor's terms; rates are fractions.
struct ConsignTermsRecord {
    double Percent = 0;  // percentfee replaces it by the rate it applied
    double PercentIfBreak = 0;
    Money FlatFee;
    Money FlatFeeIfBreak;
    Money PercentBreakAmount;
    Money FlatFeeBreakAmount;
};

// A stored rate as a fraction: 1 or more is a percentage (15 and 0.15 are both 15 %, 1 is 1 %).
double ConsignRate(double stored);
// The flat fee of a sales total: the break fee from a break amount above 0 on, else the fee; in cents.
Money flatfee(const ConsignTermsRecord& terms, Money total);
// The percentage fee of a sales total, in cents; terms.Percent becomes the rate applied (the break rate,
// or 0 when no rate applies). A break rate above 0 applies from the break amount on (0: always).
Money percentfee(ConsignTermsRecord& terms, Money total);

class ConsignmentDocument : public DocumentJob {
public:
    ConsignmentDocument(OfficeState& st, DocumentScreen& screen, prn::Printer& printer);

    std::string NextCode;
    ConsignTermsRecord ConsignTerms;

    // Form_Load: the quantity format, the date box and the settlement of `code`.
    void Open(const std::string& code);
    // Print (0), Next (1), Previous (2), Exit (3).
    void Command1_Click(int index);

    bool SumAR() override;

private:
    struct Product {
        std::string code, description;
        Money quantity, sales;
    };
    enum class Outcome { Shown, TableEmpty, NotFound, Failed };
    Outcome Read(std::vector<Product>& products);
    std::string PreviewLine(const Product& p) const;
    void PrintLine(const Product& p);
    void Totals(Money sales, std::string& preview);
    void printtop() override;
    void printcolumnheads() override;
    void PrintSettlement();
    void Move(int step);
    void NotFoundBox() const;

    int64_t shownRow_ = 0;   // the row key of the consignor shown (the table's order is its keys')
    bool notFound_ = false;  // NextCode is not in the table
};

}  // namespace office
