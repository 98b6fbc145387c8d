/*
 * Builds one purchase order, as preview text or as printed lines, from the order rows and the
 * vendor table. Open takes the choices from FormArgs and starts the display; SumAR then reads
 * everything through ReadOrder before it formats a line, so a failed read leaves no half-built
 * body. PrintMode 0 fills the screen's boxes and preview, other modes send the lines to the
 * printer. printtop takes its text from those boxes, so a preview pass has to fill them before a
 * print.
 */
#include "office/documents/purchaseorder.h"

#include "common/dbretry.h"
#include "common/fieldhelpers.h"
#include "office/core/settings.h"
#include "platform/db/sql_text.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/cursor.h"
#include "platform/ui/prompts.h"

namespace office {

// Each part is trimmed before the closing up, so a field holding only blanks counts as empty. With
// a blank contact the result is company, address 1, address 2, the city line and an empty fifth
// line. There are five entries whatever is blank, and callers index them without a size check.
std::array<std::string, kVendorAddressLines> VendorAddress(const std::string& company, const std::string& contact,
                                                            const std::string& address1, const std::string& address2,
                                                            const std::string& city, const std::string& state,
                                                            const std::string& postalCode) {
    std::array<std::string, kVendorAddressLines> lines = {
        company, contact, address1, address2, rt::Trim(city) + ", " + rt::Trim(state) + "  " + rt::Trim(postalCode)};
    for (std::string& line : lines) line = rt::Trim(line);
    CloseUpOnePass(lines.data(), lines.size());
    return lines;
}

PurchaseOrderDocument::PurchaseOrderDocument(OfficeState& st, DocumentScreen& screen, prn::Printer& printer)
    : DocumentJob(st, screen, printer) {}

// Both choices arrive as text and go through Val. The template, the cost switch and the number box
// are set before Show, because the reading and the formatting of the lines depend on them.
void PurchaseOrderDocument::Open() {
    Printed = 0;
    SetQuantityFormat(st_);
    POTemplate = static_cast<int16_t>(rt::Val(st_.FormArgs.Pick2));
    HideCost = static_cast<int16_t>(rt::Val(st_.FormArgs.Pick1));
    screen_.SetBoxText(kNumberBox, st_.FormArgs.PONumber);
    screen_.SetBoxText(kDateBox, rt::Format(rt::Today(), "mmmm dd, yyyy"));
    Show("po.mdb", "vendor.mdb");
}

bool PurchaseOrderDocument::ReadOrder(std::vector<Line>& lines, std::string& vendorCode, bool& vendorTableEmpty,
                                      Vendor& vendor) {
    static const char* const kItems[] = {"Product Code", "SKU", "Open Indexed"};
    // A template outside 0 to 2 falls back to Product Code, so 7 sorts and labels the lines like
    // 0. The name goes into the SQL text, since a column name cannot be a bound value, and it can
    // only come from this fixed list.
    const char* item = kItems[POTemplate >= 0 && POTemplate <= 2 ? POTemplate : 0];
    suite::DbStepRule rule(st_, OfficeRetryLimits(st_), "  (SumAR)", "In Sub SumAR.  ERROR: ");
    return rule.Step([&] {
        // The step may be run again after a database error, so each run starts from empty results;
        // otherwise lines read before the error would appear twice.
        lines.clear();
        vendor = Vendor();
        db::Recordset rows = rowsDb_.OpenRecordset(
            "SELECT * FROM [PO] WHERE [PO Number] = ? AND [Quantity Ordered] > 0 ORDER BY " + db::SqlName(item),
            {st_.FormArgs.PONumber}, db::dbOpenSnapshot);
        for (; !rows.Eof(); rows.MoveNext()) {
            Line l;
            l.item = suite::NullToText(rows(item));
            l.quantity = suite::NullToZero(rows("Quantity Ordered")).toMoney();
            l.cost = suite::NullToZero(rows("Cost Per Item")).toMoney();
            l.description = suite::NullToText(rows("Description One"));
            l.unit = suite::NullToText(rows("Sales Unit"));
            // Each line is rounded to cents before it is added up, so the total agrees with the
            // line amounts shown: 3 at 1.333 gives 3.999, which counts as 4.00.
            l.total = (l.quantity * l.cost).roundedToCents();
            // The first row in the template's order decides the vendor for the whole document;
            // vendor codes on later rows are not looked at.
            if (lines.empty()) vendorCode = suite::NullToText(rows("Vendor Code"));
            lines.push_back(std::move(l));
        }
        rows.Close();
        // An early return still counts as a successful step. SumAR tells the cases apart by the
        // empty lines, vendorTableEmpty and vendor.found.
        if (lines.empty()) return;
        // This probe separates an empty vendor table from an unknown code, because SumAR reports a
        // missing vendor only when the table has rows.
        db::Recordset any = subjectsDb_.OpenRecordset("SELECT TOP 1 [Vendor Code] FROM [vendor]", db::dbOpenSnapshot);
        vendorTableEmpty = any.Eof();
        any.Close();
        if (vendorTableEmpty) return;
        db::Recordset v =
            subjectsDb_.OpenRecordset("SELECT * FROM [vendor] WHERE [Vendor Code] = ?", {vendorCode}, db::dbOpenSnapshot);
        if (v.Eof()) return;
        vendor.found = true;
        // A print pass needs only to know that the vendor exists: heading and address are printed
        // from the boxes, so they are neither read nor loaded again here.
        if (PrintMode != 0) return;
        auto text = [&](const char* field) { return suite::NullToText(v(field)); };
        vendor.heading = text("Heading Code");
        vendor.address = VendorAddress(text("Company Name"), text("Contact"), text("Address 1"), text("Address 2"),
                                       text("City"), text("State"), text("Postal Code"));
        HeadingCode = vendor.heading;
        LoadHeading(infoDb_, HeadingCode, screen_);
    });
}

// The fields before the money take 20 + 25 + 2 + 2 + 1 + 10 = 60 characters. SumAR's total line is
// spaced to match, so a changed width here must be changed there too.
std::string PurchaseOrderDocument::PreviewLine(const Line& l) const {
    std::string out = LeftField(l.item, 20) + LeftField(l.description, 25) + "  " + LeftField(l.unit, 2) + " " +
                      RightField(rt::Format(l.quantity, st_.Station.QuantityFormat), 10);
    if (HideCost == 0) out += MoneyText(st_, l.cost) + MoneyText(st_, l.total);
    return out + "\r\n";
}

// The positions are print columns and do not follow from the preview's widths. The closing Print
// without text ends the line that the PrintAt calls filled piece by piece.
void PurchaseOrderDocument::PrintLine(const Line& l) {
    PrintAt(printer_, 1, LeftField(l.item, 20));
    PrintAt(printer_, 21, LeftField(l.description, 25));
    PrintAt(printer_, 47, LeftField(l.unit, 2));
    PrintAt(printer_, 52, RightField(rt::Format(l.quantity, st_.Station.QuantityFormat), 10));
    if (HideCost == 0) {
        PrintAt(printer_, 68, MoneyText(st_, l.cost));
        PrintAt(printer_, 87, MoneyText(st_, l.total));
    }
    printer_.Print();
}

// The result tells whether the reading finished, not whether there was anything to show: an order
// without lines also returns true, after its message. Each way out sets the buttons and the mouse
// pointer again, since both are changed at the top; a new return must do the same.
bool PurchaseOrderDocument::SumAR() {
    screen_.SetButtonsEnabled(false, false);
    if (PrintMode == 0) screen_.SetPreview("");
    ui::SetMousePointer(ui::vbHourglass);
    std::vector<Line> lines;
    std::string vendorCode;
    bool vendorTableEmpty = false;
    Vendor vendor;
    if (!ReadOrder(lines, vendorCode, vendorTableEmpty, vendor)) {
        // Left after an error: the preview keeps what it had.
        screen_.LetEventsRun();
        screen_.SetButtonsEnabled(true, true);
        ui::SetMousePointer(ui::vbDefault);
        return false;
    }
    if (lines.empty()) {
        ui::MsgBox("No Items for this Purchase Order Number, select OK then Exit.", ui::vbOKOnly + ui::vbCritical,
                   "Empty Database");
        st_.FormArgs.ModeWord = 0;
        ui::SetMousePointer(ui::vbDefault);
        screen_.SetButtonsEnabled(false, true);
        return true;
    }
    if (!vendorTableEmpty && !vendor.found)
        ui::MsgBox("Vendor " + vendorCode + " is not in the Vendor Database Table.", ui::vbOKOnly + ui::vbCritical,
                   "Vendor Missing");
    // The code and address boxes change only when the vendor was found. Otherwise they keep their
    // contents, and a later print takes what stands in them.
    if (vendor.found && PrintMode == 0) {
        screen_.SetHeadingLabel(HeadingCode);
        screen_.SetBoxText(kSubjectBox, vendorCode);
        for (int i = 0; i < kVendorAddressLines; ++i)
            screen_.SetBoxText(kAddressBox + i, vendor.address[static_cast<size_t>(i)]);
    }
    Money total;
    std::string preview;
    StartBody();
    for (const Line& l : lines) {
        // The total grows before the mode is tested, because the preview branch leaves the loop
        // body early and both modes need the sum.
        total += l.total;
        if (PrintMode == 0) {
            preview += PreviewLine(l);
            continue;
        }
        PrintLine(l);
        LineDone();
    }
    if (HideCost == 0) {
        const std::string totalText = MoneyText(st_, total);
        if (PrintMode == 0) {
            // The dashes follow 70 blanks, and 63 blanks plus the seven characters of "TOTAL: "
            // also make 70, so the amount starts right under the rule.
            preview += std::string(70, ' ') + "----------\r\n" + std::string(63, ' ') + "TOTAL: " + totalText + "\r\n";
        } else {
            printer_.SetFontBold(true);
            PrintAt(printer_, 87, "----------");
            printer_.Print();
            PrintAt(printer_, 72, "TOTAL:");
            PrintAt(printer_, 87, totalText);
            printer_.Print();
        }
    }
    if (PrintMode == 0) screen_.SetPreview(preview);
    screen_.LetEventsRun();
    screen_.SetButtonsEnabled(true, true);
    ui::SetMousePointer(ui::vbDefault);
    return true;
}

// Positions are in twips, 1440 to the inch. The nine heading lines below the name step by 230,
// from 1140 for the first to 2980 for the ninth.
void PurchaseOrderDocument::printtop() {
    auto box = [&](int i) { return rt::Trim(screen_.BoxText(i)); };
    SetDocumentFont(printer_, 6);
    printer_.SetFontBold(true);
    PrintAtTwips(printer_, 5600, 100, "PURCHASE ORDER");
    SetDocumentFont(printer_, 4);
    printer_.SetFontBold(true);
    PrintAtTwips(printer_, 7000, 900, "PO Number:");
    PrintAtTwips(printer_, 7000, 1500, "Date:");
    PrintAtTwips(printer_, 7000, 2100, "Vendor Code:");
    SetDocumentFont(printer_, 0);
    PrintAtTwips(printer_, 7350, 1180, box(kNumberBox));
    PrintAtTwips(printer_, 7350, 1780, box(kDateBox));
    PrintAtTwips(printer_, 7350, 2380, box(kSubjectBox));
    SetDocumentFont(printer_, 1);
    printer_.SetFontUnderline(true);
    PrintAtTwips(printer_, 900, 500, "SHIP TO:");
    printer_.SetFontUnderline(false);
    SetDocumentFont(printer_, 1);
    PrintAtTwips(printer_, 1300, 900, box(kHeadingBox));
    SetDocumentFont(printer_, 0);
    for (int i = 1; i <= 9; ++i) PrintAtTwips(printer_, 1300, 910 + 230 * i, box(kHeadingBox + i));
    SetDocumentFont(printer_, 7);
    // The purchase order's address window offsets move the vendor's address into a window envelope's window.
    const double left = st_.SptOnlyData.POAddressLeft;
    const double top = st_.SptOnlyData.POAddressTop;
    for (int i = 0; i < kVendorAddressLines; ++i)
        PrintAtTwips(printer_, 1300 + left, 3480 + 200 * i + top, box(kAddressBox + i));
    // The body starts at 4900 whatever the address offsets are. With a top offset of 0 the fifth
    // address line is placed at 3480 + 800 = 4280, so a large offset uses up the room in between.
    printer_.SetCurrentX(0);
    printer_.SetCurrentY(4900);
}

void PurchaseOrderDocument::printcolumnheads() {
    SetDocumentFont(printer_, 0);
    // This is the same HideCost test as in PrintLine and PreviewLine; the three must agree, or
    // headings would stand over missing columns.
    if (HideCost == 0)
        PrintHeadLine(printer_, {{3, "Item No."}, {28, "Item Description"}, {58, "Unit"}, {68, "Quantity"},
                                 {92, "Cost"}, {115, "Total"}});
    else
        PrintHeadLine(printer_, {{3, "Item No."}, {28, "Item Description"}, {58, "Unit"}, {68, "Quantity"}});
    printer_.Print(" ");
}

void PurchaseOrderDocument::Exit() {
    if (Printed == 0) st_.FormArgs.ModeWord = 3;
}

void PurchaseOrderDocument::Command1_Click(int index) {
    if (index == 0) {
        // Set before the job starts, so Exit treats the order as printed from the first press on,
        // whatever PrintJob does.
        Printed = 1;
        PrintJob();
    } else if (index == 3) {
        // Exit comes before CloseWindow, so the hand-back in ModeWord is settled before the window
        // goes. The window's own closing path calls QueryUnload for the same purpose.
        Exit();
        screen_.CloseWindow();
    }
}

void PurchaseOrderDocument::QueryUnload() { Exit(); }

}  // namespace office
