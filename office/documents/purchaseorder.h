// The purchase-order document (`POPrint`): the lines of one PO number with an ordered quantity above 0,
// in the template's order, under the vendor's heading block, the order's number, date and vendor code
// and the vendor's address; with or without the cost columns. A single subject: no Next or Previous.
//
//   office::PurchaseOrderDocument doc(st, screen, printer);   // FormArgs as the dialog "Print Purchase
//   doc.Open();                                               // Order" left them
//   doc.Command1_Click(0);                                    // Print: one job per press
//   doc.Command1_Click(3);                                    // Exit (the close box does the same)
//   st.FormArgs.ModeWord                                      // 3 unless printed, else the due-in choice
//
// The PO number and the vendor code are bound values: a number holding "'" or "|" selects its lines.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "office/documents/documentjob.h"

namespace office {

inline constexpr int kVendorAddressLines = 5;

// The vendor's five address lines, trimmed and closed up in one pass (a single empty line moves up; of
// two neighbouring empty lines one gap stays).
std::array<std::string, kVendorAddressLines> VendorAddress(const std::string& company, const std::string& contact,
                                                            const std::string& address1, const std::string& address2,
                                                            const std::string& city, const std::string& state,
                                                            const std::string& postalCode);

class PurchaseOrderDocument : public DocumentJob {
public:
    PurchaseOrderDocument(OfficeState& st, DocumentScreen& screen, prn::Printer& printer);

    int16_t POTemplate = 0;  // 0 product code, 1 SKU, 2 open indexed
    int16_t HideCost = 0;
    int16_t Printed = 0;

    // Form_Load: the quantity format, the template, the number and date boxes, the preview.
    void Open();
    // Print (0) and Exit (3).
    void Command1_Click(int index);
    // The window's close box: as Exit.
    void QueryUnload();

    bool SumAR() override;

private:
    struct Line {
        std::string item, description, unit;
        Money quantity, cost, total;
    };
    struct Vendor {
        bool found = false;
        std::string heading;
        std::array<std::string, kVendorAddressLines> address;
    };
    bool ReadOrder(std::vector<Line>& lines, std::string& vendorCode, bool& vendorTableEmpty, Vendor& vendor);
    std::string PreviewLine(const Line& line) const;
    void PrintLine(const Line& line);
    void printtop() override;
    void printcolumnheads() override;
    void Exit();
};

}  // namespace office
