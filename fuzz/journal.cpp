// The past-transaction journal read back by number: a record of lines in TF<block>.TVY that the index
// TF<block>.NDX points at.
//
// Input: a first byte (bit 0: read for a void; bits 1-2: the sequence read, 1, 999, 0 or 500; bit 3: the
// index points past a leading line of the file), then the journal file's bytes.
// What must hold: no exception leaves the reader; the outcome is found, not found or voided; a record
// that is read gives amounts within the transaction limits, at most the lines a sale holds and a
// percent that is a number; a damaged record is reported as damaged; nothing is written.
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/support.h"
#include "platform/runtime/ansi.h"
#include "register/core/journal.h"
#include "register/core/state.h"

namespace {

std::string IndexWith(int slot, int32_t at) {
    std::string ndx(4000, '\0');
    const auto u = static_cast<uint32_t>(at);
    for (int i = 0; i < 4; ++i) ndx[static_cast<size_t>((slot - 1) * 4 + i)] = static_cast<char>((u >> (8 * i)) & 0xFF);
    return ndx;
}

bool Within(Money m) { return m >= kLowestAmount && m <= kHighestAmount; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::EnsureApplication();
    const auto [flags, rest] = fuzzsupport::Choose(data, size, 16);
    const bool forVoid = flags & 1;
    const int sequences[] = {1, 999, 0, 500};
    const int sequence = sequences[(flags >> 1) & 3];
    const std::string tvy(rest);
    int32_t at = 1;
    if (flags & 8) {
        const size_t eol = tvy.find('\n');
        at = eol == std::string::npos ? 1 : static_cast<int32_t>(eol + 2);
    }
    const std::string ndx = IndexWith(JournalSlot(sequence), at);
    fuzzsupport::ClearDataFolder();
    const std::string tvyPath = fuzzsupport::DataFolder() + "/TF0.TVY";
    const std::string ndxPath = fuzzsupport::DataFolder() + "/TF0.NDX";
    fuzzsupport::WriteBytes(tvyPath, tvy);
    fuzzsupport::WriteBytes(ndxPath, ndx);

    auto& prompts = fuzzsupport::ThePrompts();
    prompts.Clear();
    RegisterState st;
    fuzzsupport::OnTheFolders(st);
    st.Numbering.PastBlock = 0;
    st.Numbering.PastSequence = static_cast<int16_t>(sequence);
    st.DialogExchange.DialogResult = 0;
    fuzzsupport::Refusal([&] { TFILE(st, 0, forVoid); }, {});

    const int result = st.DialogExchange.DialogResult;
    FUZZ_CHECK(result == 0 || result == -1 || result == -2, "outcome " + std::to_string(result));
    FUZZ_CHECK(fuzzsupport::ReadBytes(tvyPath) == tvy && fuzzsupport::ReadBytes(ndxPath) == ndx,
               "reading the journal wrote it");
    if (result != 0) {
        FUZZ_CHECK(prompts.boxes().empty() || prompts.Shown("TF0.TVY is damaged: the record of transaction"),
                   "a box other than the damaged-journal report");
        return 0;
    }
    FUZZ_CHECK(prompts.boxes().empty(), "a record that was read was reported");
    const TransHeaderRecord& th = st.TransHeader;
    FUZZ_CHECK(th.LineCount >= 0 && th.LineCount <= kMaxLines, "line count " + std::to_string(th.LineCount));
    FUZZ_CHECK(Within(th.ManualTax1) && Within(th.ManualTax2) && Within(th.ManualTax3), "a manual tax beyond the limits");
    FUZZ_CHECK(Within(th.TransDollarDiscount), "a discount beyond the limits");
    FUZZ_CHECK(std::isfinite(th.TransPercentDiscount), "a percent discount that is no number");
    for (const Money& m : st.TenderState.Amount) FUZZ_CHECK(Within(m), "a tender beyond the limits");
    for (int i = 1; i <= th.LineCount; ++i) {
        const auto s = static_cast<size_t>(i);
        const SaleLineRecord& l = st.SaleLine;
        FUZZ_CHECK(Within(l.Price[s]) && Within(l.DollarDiscount[s]) && Within(l.Quantity[s]), "a line beyond the limits");
        FUZZ_CHECK(std::isfinite(l.PercentDiscount[s]), "a line's percent that is no number");
        FUZZ_CHECK(rt::IsValidUtf8(l.ProductCode[s]) && rt::IsValidUtf8(l.DescriptionOne[s]), "a line's text is not UTF-8");
    }
    // The record read is journalled again in the same form: reading that gives the same transaction.
    const std::string record = JournalRecordText(st);
    RegisterState again;
    again.Station = st.Station;
    again.StationSettings.RetryCount = 3;
    fuzzsupport::WriteBytes(tvyPath, record);
    fuzzsupport::WriteBytes(ndxPath, IndexWith(JournalSlot(sequence), 1));
    again.Numbering.PastSequence = static_cast<int16_t>(sequence);
    again.DialogExchange.DialogResult = 0;
    fuzzsupport::Refusal([&] { TFILE(again, 0, forVoid); }, {});
    FUZZ_CHECK(again.DialogExchange.DialogResult == 0 && prompts.boxes().empty(), "a journalled record does not read back");
    FUZZ_CHECK(JournalRecordText(again) == record, "a journalled record reads back otherwise");
    return 0;
}
