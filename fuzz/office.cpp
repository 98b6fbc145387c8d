// The back office's text settings files over any bytes: misc32.tvy and sptdata.tvy read at start-up and
// written back through the writers that re-read the file under its hold; tax.tvy and charge.tvy as their
// setup windows read them and write them whole.
//
// Input: the file's bytes, used as misc32.tvy, sptdata.tvy, tax.tvy, charge.tvy and QBVendor.tvy in turn.
// What must hold: no exception leaves a reader or a writer; reading changes no file; a writer that
// refuses the file (damaged) leaves it byte for byte; one that writes leaves a file whose next read gives
// the value this office changed. The tax window shows only positions its lists have, and what it writes
// reads back as it was shown; what the card setup writes reads back as written; a vendor name changed here
// and written to QBVendor.tvy reads back, the other two as they were read.
#include <cstdint>
#include <string>

#include "fuzz/support.h"
#include "office/setup/chargesetup.h"
#include "office/core/settings.h"
#include "office/setup/taxsetup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::EnsureApplication();
    fuzzsupport::ThePrompts();
    fuzzsupport::ClearDataFolder();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string misc = fuzzsupport::DataFolder() + "/misc32.tvy";
    const std::string spt = fuzzsupport::DataFolder() + "/sptdata.tvy";
    fuzzsupport::WriteBytes(misc, bytes);
    fuzzsupport::WriteBytes(spt, bytes);

    OfficeState st;
    fuzzsupport::OnTheFolders(st);
    fuzzsupport::Refusal([&] { office::InMiscInfo(st); }, {});
    fuzzsupport::Refusal([&] { office::InSptOnlyFile(st); }, {});
    FUZZ_CHECK(fuzzsupport::ReadBytes(misc) == bytes, "reading misc32.tvy changed it");
    FUZZ_CHECK(fuzzsupport::ReadBytes(spt) == bytes, "reading sptdata.tvy changed it");

    st.MiscText.PoleLine1 = "Changed here";
    st.SptOnlyData.LabelTop = static_cast<int16_t>(st.SptOnlyData.LabelTop == 77 ? 78 : 77);
    const int16_t labelTop = st.SptOnlyData.LabelTop;
    bool miscWritten = false, sptWritten = false;
    fuzzsupport::Refusal([&] { miscWritten = office::OutMiscInfo(st); }, {});
    fuzzsupport::Refusal([&] { sptWritten = office::OutSptOnlyFile(st); }, {});
    if (!miscWritten) FUZZ_CHECK(fuzzsupport::ReadBytes(misc) == bytes, "a refused misc32.tvy was changed");
    if (!sptWritten) FUZZ_CHECK(fuzzsupport::ReadBytes(spt) == bytes, "a refused sptdata.tvy was changed");

    OfficeState again;
    fuzzsupport::OnTheFolders(again);
    fuzzsupport::Refusal([&] { office::InMiscInfo(again); }, {});
    fuzzsupport::Refusal([&] { office::InSptOnlyFile(again); }, {});
    if (miscWritten) FUZZ_CHECK(again.MiscText.PoleLine1 == "Changed here", "misc32.tvy lost this office's change");
    if (sptWritten) FUZZ_CHECK(again.SptOnlyData.LabelTop == labelTop, "sptdata.tvy lost this office's change");

    const std::string tax = fuzzsupport::DataFolder() + "/tax.tvy";
    fuzzsupport::WriteBytes(tax, bytes);
    TaxTableRecord read;
    fuzzsupport::Refusal([&] { office::ReadTaxSetup(st, read); }, {});
    FUZZ_CHECK(fuzzsupport::ReadBytes(tax) == bytes, "reading tax.tvy changed it");
    const office::TaxSetupView shown = office::ViewOfTaxes(read);
    for (int i = 0; i < 3; ++i)
        FUZZ_CHECK(shown.rounding[i] >= 0 && shown.rounding[i] <= 2 && shown.on[i] >= 0 && shown.on[i] <= 1,
                   "the tax window shows a list position its list does not have");
    FUZZ_CHECK(shown.method2 >= 0 && shown.method2 <= 1 && shown.method3 >= 0 && shown.method3 <= 2,
               "the tax window shows an application method its list does not have");
    office::TaxFileOutcome wrote = office::TaxFileOutcome::Failed;
    fuzzsupport::Refusal([&] { wrote = office::WriteTaxSetup(st, office::TaxesOfView(shown)); }, {});
    if (wrote == office::TaxFileOutcome::Done) {
        TaxTableRecord back;
        fuzzsupport::Refusal([&] { office::ReadTaxSetup(st, back); }, {});
        FUZZ_CHECK(office::ViewOfTaxes(back) == shown, "tax.tvy does not read back as the window showed it");
    }

    const std::string charge = fuzzsupport::DataFolder() + "/charge.tvy";
    fuzzsupport::WriteBytes(charge, bytes);
    std::string index;
    fuzzsupport::Refusal([&] { office::ReadChargeFile(st, index); }, {});
    FUZZ_CHECK(fuzzsupport::ReadBytes(charge) == bytes, "reading charge.tvy changed it");
    bool chargeWritten = false;
    fuzzsupport::Refusal([&] { chargeWritten = office::WriteChargeFile(st, index); }, {});
    if (chargeWritten) {
        OfficeState card;
        fuzzsupport::OnTheFolders(card);
        std::string indexBack;
        fuzzsupport::Refusal([&] { office::ReadChargeFile(card, indexBack); }, {});
        const auto& a = st.ChargeSettings;
        const auto& b = card.ChargeSettings;
        FUZZ_CHECK(indexBack == index && b.SlipPrinter == a.SlipPrinter && b.SlipPort == a.SlipPort &&
                       b.ProgramFolder == a.ProgramFolder && b.BaseName == a.BaseName &&
                       b.ProcessorCode == a.ProcessorCode && b.SlipHeadings == a.SlipHeadings &&
                       b.MerchantNumber == a.MerchantNumber && b.SlipCopies == a.SlipCopies &&
                       b.ResultText == a.ResultText && b.ResultTest == a.ResultTest && b.SlipMasking == a.SlipMasking,
                   "charge.tvy does not read back as written");
    }

    const std::string vendors = fuzzsupport::DataFolder() + "/QBVendor.tvy";
    fuzzsupport::WriteBytes(vendors, bytes);
    fuzzsupport::Refusal([&] { office::InQBVendor(st); }, {});
    FUZZ_CHECK(fuzzsupport::ReadBytes(vendors) == bytes, "reading QBVendor.tvy changed it");
    const QBVendorNamesRecord asRead = st.QBVendorNames;
    st.QBVendorNames.Tax2Vendor = asRead.Tax2Vendor == "County" ? "State" : "County";
    bool vendorsWritten = false;
    fuzzsupport::Refusal([&] { vendorsWritten = office::OutQBVendor(st); }, {});
    if (!vendorsWritten) {
        FUZZ_CHECK(fuzzsupport::ReadBytes(vendors) == bytes, "a QBVendor.tvy not written was changed");
    } else {
        OfficeState next;
        fuzzsupport::OnTheFolders(next);
        fuzzsupport::Refusal([&] { office::InQBVendor(next); }, {});
        FUZZ_CHECK(next.QBVendorNames.Tax2Vendor == st.QBVendorNames.Tax2Vendor &&
                       next.QBVendorNames.Tax1Vendor == asRead.Tax1Vendor &&
                       next.QBVendorNames.Tax3Vendor == asRead.Tax3Vendor,
                   "QBVendor.tvy does not read back as written");
    }
    return 0;
}
