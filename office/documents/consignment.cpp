/*
 * Settles one consignor's sales: finds the consignor's row, lists the products sold for them, and
 * takes a flat fee and a percentage from the total. SumAR drives a run: Read fetches the data,
 * each product becomes a preview or printed line according to PrintMode, and Totals closes the
 * account. The terms and screen boxes are loaded only by a preview run and reused by a print, so a
 * preview must come first. Read also leaves the row's key in shownRow_, from which Move steps to a
 * neighbour.
 */
#include "office/documents/consignment.h"

#include <cmath>
#include <optional>

#include "common/dbretry.h"
#include "common/fieldhelpers.h"
#include "office/documents/statement.h"
#include "office/core/settings.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/cursor.h"
#include "platform/ui/prompts.h"

namespace office {

// Accepts a rate stored as a percentage or as a fraction: 25 gives 0.25 and 0.25 stays as it is.
// The limit belongs to the percentages, so 1 means 1 % and a full 100 % has to be stored as 100.
double ConsignRate(double stored) { return stored >= 1 ? stored / 100 : stored; }

// A break amount of zero means there is no break. With a fee of 20, a break at 500 and 10 beyond
// it, a total of 499.99 costs 20 and a total of 500 costs 10. Once the break is reached its fee
// counts even when it is zero.
Money flatfee(const ConsignTermsRecord& terms, Money total) {
    const bool reached = terms.FlatFeeBreakAmount > Money() && total >= terms.FlatFeeBreakAmount;
    return (reached ? terms.FlatFeeIfBreak : terms.FlatFee).roundedToCents();
}

// Besides returning the fee, this leaves the rate it used in terms.Percent, which Totals shows on
// the percentage line. With 0.30, a break at 500 and 0.25 beyond it, sales of 1000 give 250.00 and
// Percent becomes 0.25. A break rate of zero is passed over and the ordinary rate applies; a break
// amount of zero counts as reached for any total from zero up.
Money percentfee(ConsignTermsRecord& terms, Money total) {
    double fee = 0;
    if (total >= terms.PercentBreakAmount && terms.PercentIfBreak > 0) {
        fee = total.toDouble() * terms.PercentIfBreak;
        terms.Percent = terms.PercentIfBreak;
    } else if (terms.Percent > 0) {
        fee = total.toDouble() * terms.Percent;
    } else {
        // A negative rate charges nothing, and the percentage line must then show zero too.
        terms.Percent = 0;
    }
    // The product in double precision, then the money type's four decimals, then cents.
    return Money::fromDouble(fee).roundedToCents();
}

ConsignmentDocument::ConsignmentDocument(OfficeState& st, DocumentScreen& screen, prn::Printer& printer)
    : DocumentJob(st, screen, printer) {}

void ConsignmentDocument::Open(const std::string& code) {
    SetQuantityFormat(st_);
    screen_.SetBoxText(kDateBox, rt::Format(rt::Today(), "mmmm dd, yyyy"));
    // Set before Show, since Read looks up the consignor by this code.
    NextCode = code;
    Show("products.mdb", "consign.mdb");
}

ConsignmentDocument::Outcome ConsignmentDocument::Read(std::vector<Product>& products) {
    Outcome outcome = Outcome::Shown;
    suite::DbStepRule rule(st_, OfficeRetryLimits(st_), "  (SumAR)", "In Sub SumAR.  ERROR: ");
    const bool ran = rule.Step([&] {
        // If the step is run again after a database error it starts here, so products from a
        // broken-off read must not be counted twice.
        products.clear();
        outcome = Outcome::Shown;
        // The consignors in the table's own order (its row keys'); the first row with the code is the one
        // shown. Each is read by its key or the code's index: no read of the whole table.
        db::Recordset key =
            NextCode.empty()
                ? subjectsDb_.OpenRecordset("SELECT TOP 1 rowid FROM [consign] WHERE [Consignor Code] IS NULL "
                                            "OR [Consignor Code] = '' ORDER BY rowid",
                                            db::dbOpenSnapshot)
                : subjectsDb_.OpenRecordset("SELECT TOP 1 rowid FROM [consign] WHERE [Consignor Code] = ? ORDER BY rowid",
                                            {NextCode}, db::dbOpenSnapshot);
        // The code is not in the table; looking for any row at all tells an empty table from an
        // unknown code.
        if (key.Eof()) {
            key.Close();
            db::Recordset first =
                subjectsDb_.OpenRecordset("SELECT TOP 1 rowid FROM [consign] ORDER BY rowid", db::dbOpenSnapshot);
            if (first.Eof()) {
                outcome = Outcome::TableEmpty;
                return;
            }
            // Next and Previous move on from the first consignor.
            shownRow_ = first.Fields(0).Value().toInt64();
            outcome = Outcome::NotFound;
            return;
        }
        // The key serves twice: for the full row just below, and later as the place Move steps
        // from.
        shownRow_ = key.Fields(0).Value().toInt64();
        key.Close();
        db::Recordset all = subjectsDb_.OpenRecordset("SELECT * FROM [consign] WHERE rowid = ?", {db::Variant(shownRow_)},
                                                      db::dbOpenSnapshot);
        // Printing skips this block and relies on the terms and boxes the preview left behind.
        if (PrintMode == 0) {
            auto text = [&](const char* field) { return suite::NullToText(all(field)); };
            auto money = [&](const char* field) { return suite::NullToZero(all(field)).toMoney(); };
            HeadingCode = text("Heading Code");
            LoadHeading(infoDb_, HeadingCode, screen_);
            screen_.SetHeadingLabel(HeadingCode);
            screen_.SetBoxText(kSubjectBox, NextCode);
            screen_.SetBoxText(kNumberBox, StatementNumber(NextCode, rt::Today()));
            // Reading the rate afresh also undoes the change percentfee made to Percent for the
            // consignor shown before.
            ConsignTerms.Percent = ConsignRate(suite::NullToZero(all("Percent")).toDouble());
            ConsignTerms.PercentIfBreak = ConsignRate(suite::NullToZero(all("Percent If Break Reached")).toDouble());
            ConsignTerms.FlatFee = money("Flat Fee");
            ConsignTerms.FlatFeeIfBreak = money("Flat Fee If Break Reached");
            ConsignTerms.PercentBreakAmount = money("Percent Break Amount");
            ConsignTerms.FlatFeeBreakAmount = money("Flat Fee Break Amount");
            std::string lines[4] = {
                rt::Trim(text("First Name")) + " " + rt::Trim(text("Last Name")),
                text("Address 1"),
                text("Address 2"),
                rt::Trim(text("City")) + ", " + rt::Trim(text("State")) + "  " + rt::Trim(text("Postal Code")),
            };
            // Removes the blank left by a missing first or last name, so " Jones" becomes "Jones".
            for (std::string& l : lines) l = rt::Trim(l);
            // With city, state and postal code all empty the joined text trims down to a lone
            // comma; it is cleared before the closing up so that it counts as an empty line.
            if (lines[3] == ",") lines[3].clear();
            CloseUpOnePass(lines, 4);
            for (int i = 0; i < 4; ++i) screen_.SetBoxText(kAddressBox + i, lines[i]);
        }
        all.Close();
        // A product belongs to the consignor whose code stands in its Department. Products with
        // zero, negative or Null consignment sales are left out, whatever their quantity.
        db::Recordset rows = rowsDb_.OpenRecordset(
            "SELECT * FROM [product1] WHERE [Department] = ? AND [Consignment Sales] > 0 ORDER BY [Product Code]",
            {NextCode}, db::dbOpenSnapshot);
        for (; !rows.Eof(); rows.MoveNext()) {
            products.push_back({suite::NullToText(rows("Product Code")), suite::NullToText(rows("Description One")),
                                suite::NullToZero(rows("Consignment Qty")).toMoney(),
                                suite::NullToZero(rows("Consignment Sales")).toMoney()});
        }
    });
    // A step that did not complete overrides any outcome set inside it.
    return ran ? outcome : Outcome::Failed;
}

// The fields and gaps add up to 3 + 16 + 4 + 25 + 2 + 12 + 5 = 67 characters, so the amount starts
// after 67. Totals pads its labels to the same place; change a width here and the indents there
// must follow.
std::string ConsignmentDocument::PreviewLine(const Product& p) const {
    // The quantity right-aligned in 12; a longer text keeps its first 12 characters.
    std::string quantity = rt::Format(p.quantity, st_.Station.QuantityFormat);
    quantity = quantity.size() >= 12 ? quantity.substr(0, 12) : RightField(quantity, 12);
    return "   " + LeftField(p.code, 16) + "    " + LeftField(p.description, 25) + "  " + quantity + "     " +
           MoneyText(st_, p.sales) + "\r\n";
}

// The printed counterpart of PreviewLine, with the same field widths but columns set by position;
// the closing Print ends the line.
void ConsignmentDocument::PrintLine(const Product& p) {
    std::string quantity = rt::Format(p.quantity, st_.Station.QuantityFormat);
    quantity = quantity.size() >= 12 ? quantity.substr(0, 12) : RightField(quantity, 12);
    PrintAt(printer_, 7, LeftField(p.code, 16));
    PrintAt(printer_, 27, LeftField(p.description, 25));
    PrintAt(printer_, 66, quantity);
    PrintAt(printer_, 81, MoneyText(st_, p.sales));
    printer_.Print();
}

// Both fees are worked out on the full sales, not one on what the other leaves. Sales of 1000 with
// a flat fee of 20 and a rate of 0.25 give 1000 - 20 - 250 = 730.
void ConsignmentDocument::Totals(Money sales, std::string& preview) {
    const Money flat = flatfee(ConsignTerms, sales);
    const Money percent = percentfee(ConsignTerms, sales);
    const Money net = sales - flat - percent;
    // Must come after percentfee, which may have replaced Percent with the break rate.
    const double rate = ConsignTerms.Percent * 100;
    if (PrintMode == 0) {
        preview += std::string(67, ' ') + "----------\r\n";
        preview += std::string(54, ' ') + "TOTAL SALES: " + MoneyText(st_, sales) + "\r\n";
        // The indent of 54, "LESS ", five characters of rate and "%: " make 67. The format pads
        // 5.5 to "05.50" to hold that width; the printed line is placed by column and needs no
        // padding.
        preview += std::string(54, ' ') + "LESS " + rt::Format(rate, "00.00") + "%: " + MoneyText(st_, percent) + "\r\n";
        preview += std::string(57, ' ') + "LESS FEE: " + MoneyText(st_, flat) + "\r\n";
        preview += std::string(67, ' ') + "----------\r\n";
        // The fees exceed the sales, so the consignor owes the difference; the amount is passed on
        // with its minus sign.
        if (net < Money()) preview += std::string(55, ' ') + "PLEASE PAY: " + MoneyText(st_, net) + "\r\n";
        else preview += std::string(47, ' ') + "TOTAL TO CONSIGNOR: " + MoneyText(st_, net) + "\r\n";
        return;
    }
    printer_.SetFontBold(true);
    PrintAt(printer_, 81, "----------");
    printer_.Print();
    PrintAt(printer_, 66, "TOTAL SALES:");
    PrintAt(printer_, 81, MoneyText(st_, sales));
    printer_.Print();
    PrintAt(printer_, 66, "LESS " + rt::Format(rate, "#0.00") + "%:");
    PrintAt(printer_, 81, MoneyText(st_, percent));
    printer_.Print();
    PrintAt(printer_, 66, "LESS FEE:");
    PrintAt(printer_, 81, MoneyText(st_, flat));
    printer_.Print();
    PrintAt(printer_, 81, "----------");
    printer_.Print();
    if (net < Money()) PrintAt(printer_, 66, "PLEASE PAY:");
    else PrintAt(printer_, 59, "TOTAL TO CONSIGNOR:");
    PrintAt(printer_, 81, MoneyText(st_, net));
    printer_.Print();
}

void ConsignmentDocument::NotFoundBox() const {
    ui::MsgBox("Consignor " + NextCode +
                   " is not in the Consignment Database Table, you may select Next/Previous to locate a consignor.",
               ui::vbOKOnly + ui::vbCritical, "Empty Database");
}

// One run for both modes. The result is false after a failed read, and also when a print finds no
// consignor; a preview that ends with a message instead of a settlement still returns true.
bool ConsignmentDocument::SumAR() {
    screen_.SetButtonsEnabled(false, false);
    if (PrintMode == 0) screen_.SetPreview("");
    ui::SetMousePointer(ui::vbHourglass);
    std::vector<Product> products;
    const Outcome outcome = Read(products);
    // Kept for PrintSettlement, and set anew by each run, so a later successful lookup clears it.
    notFound_ = outcome == Outcome::NotFound;
    if (outcome == Outcome::Failed) {
        // Events run while the buttons are still disabled, so clicks made during the read do not
        // start another run. The normal end below keeps the same order.
        screen_.LetEventsRun();
        screen_.SetButtonsEnabled(true, true);
        ui::SetMousePointer(ui::vbDefault);
        return false;
    }
    if (outcome == Outcome::TableEmpty) {
        screen_.SetPreview("No Consignors is Consign Database Table.");
        ui::SetMousePointer(ui::vbDefault);
        ui::MsgBox("No Consignors in the Consign Database Table, select OK then Exit.", ui::vbOKOnly + ui::vbCritical,
                   "Empty Database");
        screen_.SetButtonsEnabled(false, true);
        return PrintMode == 0;  // a print has nothing to print
    }
    if (outcome == Outcome::NotFound) {
        // Only the not-found text until Next or Previous finds a consignor of the table.
        screen_.SetPreview("Consigner Not in Consignment Database Table.");
        ui::SetMousePointer(ui::vbDefault);
        NotFoundBox();
        screen_.SetButtonsEnabled(true, true);
        return PrintMode == 0;  // a print has nothing to print
    }
    std::string preview;
    Money sales;
    // There is no early return here: Totals still runs on zero sales. A flat fee of 20 then gives
    // a net of -20 and the "PLEASE PAY" line.
    if (products.empty()) {
        if (PrintMode == 0) preview = "No Sales for this Consignor\r\n";
        else printer_.Print("No Sales");
    }
    StartBody();
    for (const Product& p : products) {
        sales += p.sales;
        if (PrintMode == 0) {
            preview += PreviewLine(p);
            continue;
        }
        PrintLine(p);
        LineDone();
    }
    Totals(sales, preview);
    if (PrintMode == 0) screen_.SetPreview(preview);
    screen_.LetEventsRun();
    screen_.SetButtonsEnabled(true, true);
    ui::SetMousePointer(ui::vbDefault);
    return true;
}

// The texts come from the screen's boxes and not from the database, so the page carries the
// heading, number, date and address of the last preview.
void ConsignmentDocument::printtop() {
    auto box = [&](int i) { return rt::Trim(screen_.BoxText(i)); };
    SetDocumentFont(printer_, 6);
    printer_.SetFontBold(true);
    // Heading line 1 is the title, centred on X 7000.
    const std::string title = box(kHeadingBox);
    const double half = std::nearbyint(printer_.TextWidth(title) / 2);
    // A title 3000 wide starts at 7000 - 1500 = 5500. One of 14000 or more would start at or left
    // of the edge, so it begins at 1.
    PrintAtTwips(printer_, half >= 7000 ? 1 : 7000 - half, 100, title);
    SetDocumentFont(printer_, 4);
    printer_.SetFontBold(true);
    PrintAtTwips(printer_, 7000, 900, "Reference Number:");
    PrintAtTwips(printer_, 7000, 1500, "Date:");
    PrintAtTwips(printer_, 7000, 2100, "Consignor Number:");
    SetDocumentFont(printer_, 0);
    PrintAtTwips(printer_, 7200, 1180, box(kNumberBox));
    PrintAtTwips(printer_, 7200, 1780, box(kDateBox));
    PrintAtTwips(printer_, 7200, 2380, box(kSubjectBox));
    SetDocumentFont(printer_, 1);
    PrintAtTwips(printer_, 1300, 900, box(kHeadingBox + 1));
    SetDocumentFont(printer_, 0);
    for (int i = 1; i <= 8; ++i) PrintAtTwips(printer_, 1300, 910 + 230 * i, box(kHeadingBox + i + 1));
    SetDocumentFont(printer_, 7);
    // The consignment address window's offsets move the address into a window envelope's window.
    const double left = st_.SptOnlyData.ConsignLeft;
    const double top = st_.SptOnlyData.ConsignTop;
    // Without offsets the four lines stand at 3480, 3710, 3940 and 4170; a positive offset moves
    // them right or down.
    for (int i = 0; i < 4; ++i) PrintAtTwips(printer_, 1300 + left, 3480 + 230 * i + top, box(kAddressBox + i));
    printer_.SetCurrentX(0);
    // What follows starts at this fixed height, whatever the address offsets are.
    printer_.SetCurrentY(4900);
}

void ConsignmentDocument::printcolumnheads() {
    SetDocumentFont(printer_, 0);
    PrintHeadLine(printer_, {{10, "Item No."}, {36, "Item Description"}, {88, "Quantity"}, {106, "Amount"}});
    printer_.Print(" ");
}

void ConsignmentDocument::PrintSettlement() {
    // Read returned before loading anything for the unknown code, so the terms and boxes may still
    // be those of the consignor shown earlier; the message is repeated and no job is started.
    if (notFound_) {
        NotFoundBox();
        return;
    }
    PrintJob();
}

// Gaps between keys do not matter: with rows 3, 7 and 9 and row 7 shown, Next finds 9 and Previous
// finds 3.
void ConsignmentDocument::Move(int step) {
    // The consignor next to the one shown in the table's order: one row read by its key.
    std::optional<std::string> code;
    suite::DbStepRule rule(st_, OfficeRetryLimits(st_), "  (SumAR)", "In Sub SumAR.  ERROR: ");
    if (!rule.Step([&] {
            code.reset();
            db::Recordset next =
                step > 0 ? subjectsDb_.OpenRecordset(
                               "SELECT TOP 1 [Consignor Code] FROM [consign] WHERE rowid > ? ORDER BY rowid",
                               {db::Variant(shownRow_)}, db::dbOpenSnapshot)
                         : subjectsDb_.OpenRecordset(
                               "SELECT TOP 1 [Consignor Code] FROM [consign] WHERE rowid < ? ORDER BY rowid DESC",
                               {db::Variant(shownRow_)}, db::dbOpenSnapshot);
            // A Null code becomes an empty text, which still counts as a consignor found; only a
            // missing row leaves `code` unset.
            if (!next.Eof()) code = suite::NullToText(next("Consignor Code"));
        }))
        return;
    // At either end NextCode and shownRow_ keep their values, so the settlement on the screen
    // stays current.
    if (!code) {
        if (step > 0) ui::MsgBox("Bottom of File", ui::vbOKOnly + ui::vbInformation, "Bottom of File");
        else ui::MsgBox("Top of File", ui::vbOKOnly + ui::vbInformation, "Top of File");
        return;
    }
    NextCode = *code;
    // A preview run is needed to load the new consignor's terms and boxes, even if the last run
    // was a print.
    PrintMode = 0;
    SumAR();
}

void ConsignmentDocument::Command1_Click(int index) {
    switch (index) {
        case 0: PrintSettlement(); return;
        case 1: Move(1); return;
        case 2: Move(-1); return;
        case 3: screen_.CloseWindow(); return;
        default: return;
    }
}

}  // namespace office
