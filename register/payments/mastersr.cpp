#include "register/payments/mastersr.h"

#include "common/filenames.h"
#include "platform/files/handle.h"
#include "platform/print/printer.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"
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

void AppendToFile(RegisterState& st, const std::string& text) {
    const std::string path = st.Station.DataPath + std::string(suite::fn::MasterSalesReport);
    try {
        files::FileHandle file;
        const suite::RetryOutcome opened = RetryFileStatement(st, "  (Sub: MasterSR-DMSR.TXT)", [&] {
            file = files::FileHandle::Open(path, files::Access::ReadWrite, files::Share::Exclusive,
                                           files::Create::IfMissing);
        });
        if (opened == suite::RetryOutcome::Cancelled) return;
        file.writeAt(file.size(), text);
        file.close();
    } catch (const rt::RuntimeError& e) {
        NotePrintFailure(st, e.description());
    }
}

void Print(RegisterState& st, StationDevices& devices, const std::vector<suite::msr::Step>& steps) {
    try {
        prn::Printer& printer = StationPrinter(devices);
        prn::AbortOnFailure guard(printer);
        suite::msr::Play(printer, steps, [&](int16_t kind) { PrinterFont(st, devices, kind); });
    } catch (const rt::RuntimeError& e) {
        NotePrintFailure(st, e.description());
    }
}

}  // namespace

void MasterSR(RegisterState& st, StationDevices& devices, const CloseSalesArray& totals, int16_t mode) {
    suite::msr::Figures figures{};
    for (size_t i = 0; i < figures.size(); ++i) figures[i] = totals[i];
    const std::vector<suite::msr::Step> steps = suite::msr::Compose(figures, MasterSalesOptions(st), mode);
    if (mode == suite::msr::Mode::File) {
        AppendToFile(st, suite::msr::FileText(steps));
    } else {
        Print(st, devices, steps);
    }
}
