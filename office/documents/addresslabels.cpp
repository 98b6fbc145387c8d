/*
 * Selects customers and prints their addresses on sheets of 30 labels. The two PrintLabels
 * functions differ only in where the rows come from, an open recordset or a query read row by row;
 * both pass each customer to a LabelPlacer inside RunLabelPrint, which owns the course of the
 * print job and its error messages. The placer builds the text with LabelLines, chooses the font,
 * and keeps count of the position on the sheet.
 */
#include "office/documents/addresslabels.h"

#include "common/fieldhelpers.h"
#include "office/documents/docframe.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/cursor.h"
#include "platform/ui/prompts.h"

namespace office {

std::vector<db::Variant> LabelSelectionValues(const LabelSelection& selection) {
    // The order follows the two question marks in LabelQuery's WHERE: the flag first, then the
    // code.
    return {db::Variant(static_cast<int16_t>(selection.selected ? 1 : 0)), db::Variant(selection.sortCode)};
}

std::string LabelQuery(const LabelSelection& selection, std::vector<db::Variant>& values) {
    values = LabelSelectionValues(selection);
    // One statement serves both selections. With the flag 0 the first test reads 0 = 0 and every
    // customer passes; with 1 it reads 1 = 0, so only an equal Sort Code lets a row through.
    const std::string sql =
        "SELECT [Customer Code], [Last Name], [First Name], [Company], [Address], [City], [State], [Postal Code], "
        "[Sort Code] FROM [Customer] WHERE ? = 0 OR [Sort Code] = ?";
    switch (selection.order) {
        case LabelOrder::LastName: return sql + " ORDER BY [Last Name]";
        case LabelOrder::PostalCode: return sql + " ORDER BY [Postal Code]";
        case LabelOrder::CustomerCode: return sql + " ORDER BY [Customer Code]";
    }
    // Reached only by an order outside the three named ones; the rows then come unsorted.
    return sql;
}

std::array<std::string, 4> LabelLines(const std::string& firstName, const std::string& lastName,
                                      const std::string& company, const std::string& address,
                                      const std::string& city, const std::string& state,
                                      const std::string& postalCode) {
    std::array<std::string, 4> lines = {rt::Trim(firstName) + " " + rt::Trim(lastName), company, address,
                                        rt::Trim(city) + ", " + rt::Trim(state) + "  " + rt::Trim(postalCode)};
    for (std::string& l : lines) l = rt::Trim(l);
    if (lines[3] == ",") lines[3].clear();
    CloseUpOnePass(lines.data(), lines.size());
    return lines;
}

void setlabelfont(prn::Printer& printer, int number) {
    prn::Font font;
    font.name = "Times New Roman";
    // Only 3 selects the small size; any other number gives 10 point.
    font.size = number == 3 ? 8 : 10;
    printer.SetFont(font);
}

namespace {

// The fields of a label, in the order LabelQuery selects them.
struct LabelFields {
    // The first name stands before the last name here, while LabelQuery selects Last Name first.
    // Both PrintLabels fill this struct by position, so a change of order here must be made there
    // too.
    std::string firstName, lastName, company, address, city, state, postalCode;
};

// Places the labels of one print as each customer's address comes: a new page after each 30.
class LabelPlacer {
public:
    // The station's offsets are added to the sheet's own origin: a LabelLeft of 50 puts the first
    // column at 50 + 100 = 150 twips.
    LabelPlacer(const OfficeState& st, prn::Printer& printer)
        : printer_(printer),
          left_(st.SptOnlyData.LabelLeft + kLabelLeft),
          top_(st.SptOnlyData.LabelTop + kLabelTop) {}

    void Place(const LabelFields& f) {
        // The page is turned when the 31st label arrives, not after the 30th, so a run of exactly
        // 30 does not end with a blank sheet.
        if (onPage_ == kLabelsAcross * kLabelsDown) {
            printer_.NewPage();
            onPage_ = 0;
        }
        const std::array<std::string, 4> lines =
            LabelLines(f.firstName, f.lastName, f.company, f.address, f.city, f.state, f.postalCode);
        // Each label starts again in the large font, which must be set before the widths are
        // measured. One line wider than the limit switches the whole label to the small font,
        // since all lines are printed after this loop.
        setlabelfont(printer_, 4);
        for (const std::string& l : lines)
            if (printer_.TextWidth(l) > kLabelWidthLimit) setlabelfont(printer_, 3);
        // Labels run across, then down. With 7 already on the page, the next has column 7 % 3 = 1
        // and row 7 / 3 = 2, so it starts 3960 twips right of and 2880 below the first.
        const double x = left_ + kLabelColumnPitch * (onPage_ % kLabelsAcross);
        double y = top_ + kLabelRowPitch * (onPage_ / kLabelsAcross);
        // A label without its fourth line starts 90 twips lower.
        if (lines[3].empty()) y += kLabelDropWithoutLine4;
        for (int k = 0; k < 4; ++k)
            if (k < 3 || !lines[3].empty()) PrintAtTwips(printer_, x, y + kLabelLinePitch * k, lines[static_cast<size_t>(k)]);
        // onPage_ starts again with each sheet, while placed_ runs through the whole job and tells
        // RunLabelPrint whether anything was printed.
        ++onPage_;
        ++placed_;
    }
    int64_t placed() const { return placed_; }

private:
    prn::Printer& printer_;
    const double left_, top_;
    int onPage_ = 0;
    int64_t placed_ = 0;
};

void NothingToPrint() {
    ui::MsgBox("No Addresses have been selected to print.", ui::vbOKOnly + ui::vbCritical, "Nothing to Print");
}

// Runs one print: `place` places every label; true when the job was delivered. A printer or a read that
// fails aborts the job and says so under "Printing Error".
template <class Place>
bool RunLabelPrint(const OfficeState& st, prn::Printer& printer, Place&& place) {
    ui::Hourglass busy;
    prn::AbortOnFailure abort(printer);
    try {
        LabelPlacer placer(st, printer);
        place(placer);
        // The job is already open when an empty selection shows itself here, so it is dropped
        // before the message.
        if (placer.placed() == 0) {
            printer.KillDoc();
            ui::SetMousePointer(ui::vbDefault);
            NothingToPrint();
            return false;
        }
        // Kept inside the try so that a runtime error while finishing the job is reported like one
        // during printing.
        printer.EndDoc();
        return true;
    } catch (const rt::RuntimeError& e) {
        printer.KillDoc();
        ui::SetMousePointer(ui::vbDefault);
        ShowPrintingError(st, e.number(), e.description());
        return false;
    }
}

}  // namespace

bool PrintLabels(const OfficeState& st, prn::Printer& printer, db::Recordset& rows) {
    // MoveFirst on an empty recordset is an error in DAO, and Bof and Eof both true mean empty.
    // Otherwise printing begins at the first row, wherever the caller left the cursor.
    if (!rows.Bof() || !rows.Eof()) rows.MoveFirst();
    if (rows.Eof()) {
        NothingToPrint();
        return false;
    }
    return RunLabelPrint(st, printer, [&](LabelPlacer& placer) {
        for (; !rows.Eof(); rows.MoveNext()) {
            auto text = [&](const char* field) { return suite::NullToText(rows(field)); };
            placer.Place({text("First Name"), text("Last Name"), text("Company"), text("Address"), text("City"),
                          text("State"), text("Postal Code")});
        }
    });
}

bool PrintLabels(const OfficeState& st, prn::Printer& printer, db::Database& customers,
                 const LabelSelection& selection) {
    std::vector<db::Variant> values;
    const std::string sql = LabelQuery(selection, values);
    // Whether there are rows is not known before reading, so the message for an empty selection
    // comes from RunLabelPrint's count.
    return RunLabelPrint(st, printer, [&](LabelPlacer& placer) {
        // [Customer Code], [Last Name], [First Name], [Company], [Address], [City], [State], [Postal Code]
        customers.ForEachRow(sql, values, [&](const db::QueryRow& r) {
            // The indexes follow LabelQuery's column list: r[2] is the first name and r[1] the
            // last, while r[0] and r[8], the two codes, are not printed. Reordering that list
            // would put the wrong text on the labels.
            placer.Place({suite::NullToText(r[2]), suite::NullToText(r[1]), suite::NullToText(r[3]),
                          suite::NullToText(r[4]), suite::NullToText(r[5]), suite::NullToText(r[6]),
                          suite::NullToText(r[7])});
        });
    });
}

}  // namespace office
