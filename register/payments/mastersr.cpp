/*
 * Turns the sales figures of a close into the master sales report and either prints it or appends
 * it to a file in the data folder. Both ways copy the figures, take the station's options and call
 * Compose; the steps are then played on the printer or flattened to text. SaveMasterSR returns a
 * record of what it appended and where the file then ended, and TakeBackMasterSR needs that record
 * to remove the same bytes if the close falls through.
 */
#include "register/payments/mastersr.h"

#include "common/filenames.h"
#include "platform/files/handle.h"
#include "platform/print/printer.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"
#include "platform/ui/prompts.h"
#include "register/core/enums.h"
#include "register/core/lockretry.h"
#include "register/receipts/devices.h"
#include "register/receipts/printer.h"

suite::msr::Options MasterSalesOptions(const RegisterState& st) {
    suite::msr::Options o;
    o.moneyFormat = st.Station.MoneyFormat;
    o.taxOn = {st.TaxTable.On1 != 0, st.TaxTable.On2 != 0, st.TaxTable.On3 != 0};
    o.userTenders = {st.MiscText.UserTender1, st.MiscText.UserTender2, st.MiscText.UserTender3};
    o.printerDriver = st.Settings.Cells[SysDefCell::PrinterDriver];
    o.today = rt::Now();
    return o;
}

namespace {

std::string ReportPath(const RegisterState& st) {
    // Nothing is put between the two parts, so the folder separator has to come with one of them.
    return st.Station.DataPath + std::string(suite::fn::MasterSalesReport);
}

void Print(RegisterState& st, StationDevices& devices, const std::vector<suite::msr::Step>& steps) {
    try {
        prn::Printer& printer = StationPrinter(devices);
        // Declared inside the try, so that on an error the guard is unwound before the handler
        // below notes the failure.
        prn::AbortOnFailure guard(printer);
        suite::msr::Play(printer, steps, [&](int16_t kind) { PrinterFont(st, devices, kind); });
    } catch (const rt::RuntimeError& e) {
        NotePrintFailure(st, e.description());
    }
}

}  // namespace

void MasterSR(RegisterState& st, StationDevices& devices, const CloseSalesArray& totals, int16_t mode) {
    if (mode == suite::msr::Mode::File) {
        (void)SaveMasterSR(st, totals);
        return;
    }
    suite::msr::Figures figures{};
    for (size_t i = 0; i < figures.size(); ++i) figures[i] = totals[i];
    Print(st, devices, suite::msr::Compose(figures, MasterSalesOptions(st), mode));
}

SavedReport SaveMasterSR(RegisterState& st, const CloseSalesArray& totals) {
    suite::msr::Figures figures{};
    for (size_t i = 0; i < figures.size(); ++i) figures[i] = totals[i];
    // The text is complete before the file is opened, so the exclusive hold on it lasts only for
    // the append.
    const std::string text =
        suite::msr::FileText(suite::msr::Compose(figures, MasterSalesOptions(st), suite::msr::Mode::File));
    SavedReport saved;
    saved.path = ReportPath(st);
    try {
        files::FileHandle file;
        const suite::RetryOutcome opened = RetryFileStatement(st, "  (Sub: MasterSR-DMSR.TXT)", [&] {
            // Only added to: whatever the file holds stays as it stands, and the report goes after it.
            file = files::FileHandle::Open(saved.path, files::Access::Write, files::Share::Exclusive,
                                           files::Create::IfMissing);
        });
        // Leaves saved false with an empty failure, which is how a caller tells Cancel from an
        // error.
        if (opened == suite::RetryOutcome::Cancelled) return saved;
        saved.path = file.path();
        saved.end = file.append(text);
        saved.text = text;
        file.close();
        // Set last, so an error in the append or the close still returns a record that
        // TakeBackMasterSR ignores.
        saved.saved = true;
    } catch (const rt::RuntimeError& e) {
        // The box names the file itself: the reason alone.
        saved.failure = files::Reason(e, saved.path);
    }
    return saved;
}


void TakeBackMasterSR(RegisterState& st, const SavedReport& saved) {
    if (!saved.saved || saved.text.empty()) return;
    const auto length = static_cast<int64_t>(saved.text.size());
    std::string why;
    try {
        files::FileHandle file;
        const suite::RetryOutcome opened = RetryFileStatement(st, "  (Sub: MasterSR-DMSR.TXT)", [&] {
            // A file that has gone missing is an error to report, not one to create empty.
            file = files::FileHandle::Open(saved.path, files::Access::ReadWrite, files::Share::Exclusive,
                                           files::Create::MustExist);
        });
        if (opened == suite::RetryOutcome::Cancelled) {
            why = "it was held by another station";
        } else {
            std::string tail(static_cast<size_t>(length), '\0');
            // The order of the tests matters: the length check keeps the read offset from going
            // below 0. If a 1200-byte report took the file from 5000 to 6200, the bytes from 5000
            // on are compared and the file is cut back to 5000; at any other size it is left
            // alone.
            const bool last = file.size() == saved.end && saved.end >= length &&
                              file.readAt(saved.end - length, tail.data(), tail.size()) == tail.size() &&
                              tail == saved.text;
            if (last) {
                file.truncate(saved.end - length);
                file.sync();
            } else {
                why = "more was written to the file since";
            }
            file.close();
        }
    } catch (const rt::RuntimeError& e) {
        why = files::Reason(e, saved.path);
    }
    // An empty reason means the report was taken out.
    if (why.empty()) return;
    ui::MsgBox("The master sales report of this close stays in " + saved.path + " (" + why +
                   "), though the registers were not closed.  Closing them again adds it once more.",
               ui::vbOKOnly + ui::vbExclamation, RegisterTitle(st));
}
