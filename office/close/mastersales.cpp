/*
 * Turns the stored sales column totals into print steps and plays them on the printer. MasterSR
 * copies the totals, has them composed with options taken from the office state, and runs
 * PlaySteps inside PrintTrapped, which turns a runtime error into a message box and a false
 * result. PlaySteps and PrintTrapped know nothing of this report, so the management reports window
 * prints through them too.
 */
#include "office/close/mastersales.h"

#include "office/close/salesreports.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"
#include "platform/ui/cursor.h"
#include "platform/ui/prompts.h"

namespace office {

suite::msr::Options OfficeMasterOptions(const OfficeState& st) {
    suite::msr::Options o;
    o.moneyFormat = st.Station.MoneyFormat;
    o.taxOn = {st.TaxTable.On1 != 0, st.TaxTable.On2 != 0, st.TaxTable.On3 != 0};
    o.userTenders = {st.MiscText.UserTender1, st.MiscText.UserTender2, st.MiscText.UserTender3};
    o.today = rt::Now();
    if (st.FormArgs.SalesColumn != "Current") o.titlePeriod = st.FormArgs.SalesColumn;
    return o;
}

void PlaySteps(const OfficeState& st, prn::Printer& printer, const std::vector<suite::msr::Step>& steps) {
    prn::AbortOnFailure guard(printer);
    // The callback ignores the font number it is given, so each font step selects the one
    // configured name and size.
    suite::msr::Play(printer, steps, [&](int16_t) {
        printer.SetFontName(st.FontSettings.FontName);
        printer.SetFontSize(st.FontSettings.FontSize);
    });
}

bool PrintTrapped(prn::Printer& printer, const std::function<void()>& print) {
    ui::SetMousePointer(ui::vbHourglass);
    try {
        // The guard lives inside the try block, so it is destroyed before the handler runs: the
        // document is dealt with before the box waits for an answer.
        prn::AbortOnFailure guard(printer);
        print();
    } catch (const rt::RuntimeError& e) {
        ui::SetMousePointer(ui::vbDefault);
        ui::MsgBox(PrintingErrorText(e.number(), e.description()), ui::vbOKOnly + ui::vbExclamation,
                   kPrintingErrorTitle);
        return false;
    }
    ui::SetMousePointer(ui::vbDefault);
    return true;
}

void MasterSR(OfficeState& st, prn::Printer& printer, int16_t mode) {
    if (mode != 2) return;
    suite::msr::Figures figures{};
    // The loop runs to the size of Figures, so SalesColumnTotals must hold at least that many
    // entries.
    for (size_t i = 0; i < figures.size(); ++i) figures[i] = st.SalesColumnTotals[i];
    const auto steps = suite::msr::Compose(figures, OfficeMasterOptions(st), suite::msr::Mode::Office80);
    PrintTrapped(printer, [&] { PlaySteps(st, printer, steps); });
}

}  // namespace office
