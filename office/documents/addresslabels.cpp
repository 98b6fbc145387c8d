#include "office/documents/addresslabels.h"

#include "common/fieldhelpers.h"
#include "office/documents/docframe.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/cursor.h"
#include "platform/ui/prompts.h"

namespace office {

std::vector<db::Variant> LabelSelectionValues(const LabelSelection& selection) {
    return {db::Variant(static_cast<int16_t>(selection.selected ? 1 : 0)), db::Variant(selection.sortCode)};
}

std::string LabelQuery(const LabelSelection& selection, std::vector<db::Variant>& values) {
    values = LabelSelectionValues(selection);
    const std::string sql =
        "SELECT [Customer Code], [Last Name], [First Name], [Company], [Address], [City], [State], [Postal Code], "
        "[Sort Code] FROM [Customer] WHERE ? = 0 OR [Sort Code] = ?";
    switch (selection.order) {
        case LabelOrder::LastName: return sql + " ORDER BY [Last Name]";
        case LabelOrder::PostalCode: return sql + " ORDER BY [Postal Code]";
        case LabelOrder::CustomerCode: return sql + " ORDER BY [Customer Code]";
    }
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
    font.size = number == 3 ? 8 : 10;
    printer.SetFont(font);
}

bool PrintLabels(const OfficeState& st, prn::Printer& printer, db::Recordset& rows) {
    if (!rows.Bof() || !rows.Eof()) rows.MoveFirst();
    if (rows.Eof()) {
        ui::MsgBox("No Addresses have been selected to print.", ui::vbOKOnly + ui::vbCritical, "Nothing to Print");
        return false;
    }
    ui::Hourglass busy;
    prn::AbortOnFailure abort(printer);
    try {
        const double left = st.SptOnlyData.LabelLeft + kLabelLeft;
        const double top = st.SptOnlyData.LabelTop + kLabelTop;
        int onPage = 0;
        for (; !rows.Eof(); rows.MoveNext()) {
            if (onPage == kLabelsAcross * kLabelsDown) {
                printer.NewPage();
                onPage = 0;
            }
            auto text = [&](const char* field) { return suite::NullToText(rows(field)); };
            const std::array<std::string, 4> lines =
                LabelLines(text("First Name"), text("Last Name"), text("Company"), text("Address"), text("City"),
                           text("State"), text("Postal Code"));
            setlabelfont(printer, 4);
            for (const std::string& l : lines)
                if (printer.TextWidth(l) > kLabelWidthLimit) setlabelfont(printer, 3);
            const double x = left + kLabelColumnPitch * (onPage % kLabelsAcross);
            double y = top + kLabelRowPitch * (onPage / kLabelsAcross);
            if (lines[3].empty()) y += kLabelDropWithoutLine4;
            for (int k = 0; k < 4; ++k)
                if (k < 3 || !lines[3].empty()) PrintAtTwips(printer, x, y + kLabelLinePitch * k, lines[static_cast<size_t>(k)]);
            ++onPage;
        }
        printer.EndDoc();
        return true;
    } catch (const rt::RuntimeError& e) {
        printer.KillDoc();
        ui::SetMousePointer(ui::vbDefault);
        ShowPrintingError(st, e.number(), e.description());
        return false;
    }
}

}  // namespace office
