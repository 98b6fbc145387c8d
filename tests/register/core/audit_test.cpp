// Every audit event code with the header line and the event line of its block, as the log file gets them.
#include <gtest/gtest.h>

#include "platform/runtime/dates.h"
#include "platform/ui/testing.h"
#include "register/core/audit.h"
#include "tests/register/core/fixture.h"

namespace {

// T: the third line names the transaction; C: the cashier only; L: one line and no block.
enum class Head { T, C, L };

// `line` is the complete event text, trailing blanks included. The food stamp mode matters for
// codes 10 and 11 only: a sale is 10.00 + 2.50 = 12.5, or 12 in mode 1, where the .50 of tax is
// taken off. A return stays at 12.5 in mode 1 and shows just the qualified 3.25 in mode 3.
struct EventCase {
    int16_t code;
    int16_t foodStampMode;
    Head head;
    const char* line;
};

// The transaction on screen is 000130; the voided one 004012; the sale 10.00 with 2.50 tax, of which
// .50 fell to food stamps; 3.25 qualified for food stamps.
const EventCase kEvents[] = {
    {1, 0, Head::C, "Manager Override of Authorization Level"},
    {2, 0, Head::C, "Started Cash Register/Successful Identification"},
    {3, 0, Head::C, "Failed or Canceled Identification Attempt"},
    {4, 0, Head::C, "Opened Cash Drawer--NoSale"},
    {5, 0, Head::C, "Aborted Transaction"},
    {6, 0, Head::T, "Voided Transaction: 004012 - Drawer Totals were ADJUSTED."},
    {7, 0, Head::C, "Deleted All Lines From Transaction"},
    {8, 0, Head::C, "Changed or Cleared Drawer Totals"},
    {9, 0, Head::T, "Canceled Tender Window"},
    {10, 0, Head::T, "Sale Recorded. Transaction Total:  12.5"},
    {10, 1, Head::T, "Sale Recorded. Transaction Total:  12"},
    {11, 0, Head::T, "Sales Return. Total Returned:  12.5"},
    {11, 1, Head::T, "Sales Return. Total Returned:  12.5"},
    {11, 3, Head::T, "Food Stamp Return. Total Returned:  3.25"},
    {12, 0, Head::T, "Open Transaction Stored (Work/Repair/Claim Ticket/Order)."},
    {13, 0, Head::T, "Voided Transaction: 004012 - Drawer Totals were NOT ADJUSTED."},
    {14, 0, Head::C, "Cash Paid Out."},
    {15, 0, Head::C, "Opened Cash Drawer from Cash Paid Out Window."},
    {16, 0, Head::C, "Entered the Quick Products Adjustments Window -- Adjustments follow."},
    {17, 0, Head::L, "Product Code: AB1  Adjustment: -2.5 "},
    {0, 0, Head::C, ""},
    {18, 0, Head::C, ""},
    {-1, 0, Head::C, ""},
};

// Builds each block by hand, compares it with AuditBlockText, then has AuditLog write it and
// compares the whole file at the end. Codes outside 1 to 17 still get a cashier header, followed
// by an empty event line.
TEST(AuditEvents, EachCodeWritesItsHeaderAndEventLine) {
    RegisterFolders f;
    RegisterState st;
    f.prepare(st);
    ui::test::PromptScript prompts;  // none expected
    st.Settings.Cells[SysDefCell::AuditLogOn] = 1;
    st.Cashier.EmployeeId = "CASH";
    st.Station.ComputerName = "REG1";
    st.Numbering.NumberText = "000130";
    // Block 4 and sequence 12 are each padded to three digits, giving the voided number "004012".
    st.Numbering.PastBlock = 4;
    st.Numbering.PastSequence = 12;
    st.TransTotals.SaleTotal = Money::fromCents(1000);
    st.TransTotals.TaxTotal = Money::fromCents(250);
    st.FoodStampTotals.TaxTotal = Money::fromCents(50);
    st.FoodStampTotals.Qualified = Money::fromCents(325);
    // Code 17 takes its product and quantity from the scratch line; -250 cents is printed as "-2.5
    // ".
    st.SaleLine.ProductCode[kScratchLine] = "AB1";
    st.SaleLine.Quantity[kScratchLine] = Money::fromCents(-250);
    // The clock is fixed so that the time passed in here and the time AuditLog reads itself give
    // the same header.
    rt::SetClock(rt::MakeDate(2026, 3, 7, 21, 4, 5));

    std::string want;
    for (const EventCase& c : kEvents) {
        SCOPED_TRACE(c.code);
        // Set for every case, because a mode left over from an earlier one would change the
        // totals.
        st.TransHeader.FoodStampMode = c.foodStampMode;
        std::string block;
        if (c.head == Head::L) {
            block = std::string(c.line) + "\r\n";
        } else {
            // A block opens with a line holding a single blank, and lines end in CR LF.
            block = " \r\nDate: 03-07-2026   Time: 21:04:05\r\n";
            if (c.head == Head::T) {
                // The two void events name the transaction that was voided; the other T events
                // name the one on screen.
                const bool voided = c.code == 6 || c.code == 13;
                block += std::string("Transaction #: ") + (voided ? "004012" : "000130") + "     Cashier ID: CASH\r\n";
            } else {
                block += "Cashier ID: CASH\r\n";
            }
            block += "Computer:  REG1\r\n" + std::string(c.line) + "\r\n";
        }
        EXPECT_EQ(AuditBlockText(st, c.code, rt::Now()), block);
        AuditLog(st, c.code);
        want += block;
    }
    rt::ResetClock();
    // Comparing the entire file also proves that blocks are appended in call order with nothing
    // between them.
    EXPECT_EQ(f.read("auditlog.txt"), want);
}

}  // namespace
