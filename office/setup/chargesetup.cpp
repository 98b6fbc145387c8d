/*
 * Keeps the card-processing settings moving between the station's charge file, the shared
 * ChargeSettings record and the values the setup windows hold. ReadChargeFile fills the record and
 * a separate processor index, the small rule functions turn them into button positions, list
 * entries and check boxes and back again, and WriteChargeFile puts the result on disk. The
 * processor index is not part of the record, so callers carry it from the read to the write
 * themselves. TakeChargeScreen2 changes memory only, so its values reach the file at the next
 * WriteChargeFile.
 */
#include "office/setup/chargesetup.h"

#include <cmath>

#include "common/damagedfile.h"
#include "common/enums.h"
#include "common/filenames.h"
#include "common/settingsfiles.h"
#include "office/core/settings.h"
#include "platform/files/filetable.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/prompts.h"

namespace office {
namespace {

// Index "0" and code "CES" belong together as entry 0 of kChargeProcessors, so change both or
// neither. The result test and the slip masking are not touched here: ReadChargeFile clears the
// first itself and leaves the second as it was.
void ChargeDefaults(ChargeSettingsRecord& c, std::string& processorIndex) {
    c.SlipPrinter = kReceiptPrinterEntry;
    c.SlipPort.clear();
    c.ProgramFolder.clear();
    c.BaseName = "User1";
    processorIndex = "0";
    c.ProcessorCode = "CES";
    for (auto& h : c.SlipHeadings) h.clear();
    c.MerchantNumber.clear();
    c.SlipCopies = 1;
}

}  // namespace

// Each folder ends in a backslash, so WriteChargeFile adds nothing to it. None and any unknown
// number give an empty string.
std::string DefaultChargeFolder(int program) {
    switch (program) {
        case ChargeProgramKind::PcCharge: return "C:\\Progra~1\\Pccw\\";
        case ChargeProgramKind::XCharge: return "C:\\Progra~1\\X-Charge\\LocalTran\\";
        case ChargeProgramKind::MultiCharge: return "C:\\MCharge\\";
        default: return "";
    }
}

// Device and port must both match entry 0 for the short form; the same device name with another
// port is shown with that port.
std::string SlipPrinterEntry::caption() const {
    return device == kReceiptPrinterEntry && port == kReceiptPrinterPort ? device : device + " on " + port;
}

std::vector<SlipPrinterEntry> SlipPrinterList(const std::vector<prn::PrinterInfo>& installed) {
    std::vector<SlipPrinterEntry> list = {{kReceiptPrinterEntry, kReceiptPrinterPort}};
    for (const prn::PrinterInfo& p : installed) {
        // The size counts entry 0 too, so the loop stops at 26 entries: with 30 printers
        // installed, entry 0 and the first 25 are listed.
        if (list.size() > kMostSlipPrinters) break;
        list.push_back({p.deviceName, p.port});
    }
    return list;
}

int SlipPrinterIndex(const std::vector<SlipPrinterEntry>& list, const std::string& device, const std::string& port) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].device == device && list[i].port == port) return static_cast<int>(i);
    // Falling back to 0 also serves the defaults: ChargeDefaults leaves the port empty, which does
    // not equal entry 0's "N/A", yet the receipt printer is still selected. A caller cannot tell
    // this from a real match.
    return 0;
}

// Reads in three stages, and the handler decides by the stage reached how much to keep. Item order
// and count must stay in step with the file's layout, since nothing in the file names its items.
void ReadChargeFile(OfficeState& st, std::string& processorIndex) {
    auto& c = st.ChargeSettings;
    files::FileTable t;
    const int n = 1;
    const std::string path = suite::StationFilePath(st, suite::fn::Charge);
    int stage = 0;  // 0 lines 1 to 13, 1 lines 14 and 15, 2 line 16
    int itemsRead = 0;
    try {
        t.Open(path, files::Mode::Input, n);
        // Starts as a copy of the current record, not an empty one, so that the assignment after
        // item 13 leaves the result test and slip masking as they were. A failure before that
        // point never leaves a half-read record behind.
        ChargeSettingsRecord read = c;
        std::string index;
        const auto line = [&](std::string& place) {
            place = t.LineInput(n);
            // Counted only after the read succeeded, so in the handler itemsRead + 1 is the item
            // that failed.
            ++itemsRead;
        };
        line(read.SlipPrinter);
        line(read.SlipPort);
        line(read.ProgramFolder);
        line(read.BaseName);
        line(index);
        line(read.ProcessorCode);
        for (auto& h : read.SlipHeadings) line(h);
        line(read.MerchantNumber);
        read.SlipCopies = t.InputInt16(n);
        ++itemsRead;
        // The first 13 items are complete here and are taken over together; from now on a failure
        // no longer brings back the defaults.
        c = read;
        processorIndex = index;
        stage = 1;
        line(c.ResultText);
        c.ResultTest = t.InputInt16(n);
        ++itemsRead;
        stage = 2;
        // Assigned only when the read succeeds, so a file without this item leaves the masking in
        // memory unchanged.
        c.SlipMasking = t.InputInt16(n);
        t.Close(n);
    } catch (const rt::RuntimeError& e) {
        t.CloseAll();
        if (stage == 0) ChargeDefaults(c, processorIndex);
        // The result text may have been read before its flag failed; both are cleared so that one
        // is never kept without the other.
        if (stage < 2) {
            c.ResultText.clear();
            c.ResultTest = 0;
        }
        // A station without card settings has no file; an older file ends before its masking line.
        if (e.number() == rt::err::kFileNotFound || e.number() == rt::err::kPathNotFound || stage == 2) return;
        // One there that does not read whole is told, as the register tells it: OK in the window would
        // save what it shows over it.
        std::string problem;
        // With 13 items read and the end reached, the message names item 14. An itemsRead of 0
        // means not even the first line was there.
        if (e.number() == rt::err::kInputPastEnd)
            problem = itemsRead == 0 ? "it is empty"
                                     : "it ends before its 15 items (at item " + std::to_string(itemsRead + 1) + ")";
        else if (suite::IsDamage(e.number()))
            problem = "item " + std::to_string(itemsRead + 1) + " is not of its kind";
        else
            problem = rt::WithNumber(e);
        suite::ReportUnusableFile(path, suite::IsDamage(e.number()) ? 0 : e.number(), problem,
                                  std::string(stage == 0 ? "The window shows the usual card settings"
                                                         : "The window shows its first 13 items and no result test") +
                                      ": OK saves them over it, Cancel leaves it as it is.",
                                  suite::BoxTitle(st));
    }
}

// The range is tested before the cast, so the cast cannot overflow. "8" gives 8, while "30" and
// "3.5" give -1.
int ProcessorButton(const std::string& processorIndex) {
    const double index = rt::Val(processorIndex);
    if (index >= 0 && index <= kOtherProcessor && index == static_cast<int>(index)) return static_cast<int>(index);
    return -1;
}

// Index and code are set together so that they cannot drift apart: button 8 stores "8" and "VISA".
// Only button 25 uses otherCode.
void SetProcessor(int button, const std::string& otherCode, std::string& processorIndex, std::string& code) {
    if (button < 0 || button > kOtherProcessor) return;
    processorIndex = std::to_string(button);
    code = button == kOtherProcessor ? rt::UCase(rt::Trim(otherCode)) : kChargeProcessors[button].code;
}

// The backslash is added to the record itself before the write, so it stays in memory even when
// the write fails or is cancelled. An empty folder becomes a lone backslash.
bool WriteChargeFile(OfficeState& st, const std::string& processorIndex) {
    auto& c = st.ChargeSettings;
    // A folder typed with this machine's separator at its end ("/mnt/card/") ends in one already.
    if (c.ProgramFolder.empty() || (c.ProgramFolder.back() != '\\' && c.ProgramFolder.back() != '/'))
        c.ProgramFolder += '\\';
    const std::string path = suite::StationFilePath(st, suite::fn::Charge);
    try {
        // Held by another program of the station: the office's lock retry, then Retry or Cancel.
        if (suite::RetryFileStatement(st, OfficeRetryLimits(st), "  (Sub: writechargefile)",
                                      [&] { suite::WriteChargeFile(path, c, processorIndex); }) ==
            suite::RetryOutcome::Cancelled)
            return false;
    } catch (const rt::RuntimeError& e) {
        ui::MsgBox(suite::ShownPath(path) + " could not be written: " + e.description() + " (error " +
                       std::to_string(e.number()) + ").  It keeps what it held; the card settings are not saved.",
                   ui::vbOKOnly + ui::vbExclamation, suite::BoxTitle(st));
        return false;
    }
    return true;
}

// A number that passes is rounded for copies, but the text goes back as typed. "0" is accepted,
// and "-1" falls to 1 by the range test.
std::string LeaveSlipCopies(const std::string& text, int16_t& copies) {
    if (rt::Len(text) > 2 || !rt::IsNumeric(text)) {
        copies = 1;
        return "1";
    }
    const double n = std::nearbyint(rt::Val(text));
    if (n < 0 || n > 99) {
        copies = 1;
        return "1";
    }
    copies = static_cast<int16_t>(n);
    return text;
}

// The comparison is exact, so "user1" differs from "User1". Ask before TakeChargeScreen2, which
// overwrites the kept name with the typed one.
bool UserChanges(const ChargeSettingsRecord& c, const std::string& typedUser) {
    std::string kept = rt::Trim(c.BaseName);
    if (kept.empty()) kept = "User1";
    return rt::Trim(typedUser) != kept;
}

void TakeChargeScreen2(OfficeState& st, const ChargeScreen2Values& v) {
    auto& c = st.ChargeSettings;
    // Trimmed before it is cut, so leading blanks do not use up the 40 characters. The loop runs
    // over the record's headings, so v.headings must have at least as many.
    for (size_t i = 0; i < c.SlipHeadings.size(); ++i) c.SlipHeadings[i] = rt::Left(rt::Trim(v.headings[i]), 40);
    c.MerchantNumber = rt::Trim(v.merchant);
    c.BaseName = rt::Trim(v.user);
    if (c.BaseName.empty()) c.BaseName = "User1";
    c.BaseName = rt::Left(c.BaseName, 8);
    c.ResultText = rt::Trim(v.result);
    c.ResultTest = v.resultTest ? 1 : 0;
    st.Settings.Cells[SysDefCell::UseAvs] = v.avs ? 1 : 0;
    // The expiry box counts 2 and the last-four box 1, so both give 3; SlipMaskingBoxes is the
    // reverse and must change with it.
    c.SlipMasking = v.noExpiry && v.lastFour ? 3 : v.noExpiry ? 2 : v.lastFour ? 1 : 0;
}

std::array<bool, 2> SlipMaskingBoxes(int16_t masking) {
    switch (masking) {
        case 1: return {false, true};
        case 2: return {true, false};
        case 3: return {true, true};
        default: return {false, false};
    }
}

}  // namespace office
