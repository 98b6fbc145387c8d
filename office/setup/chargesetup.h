// What the card-processing setup windows do besides showing their controls: the processor buttons and
// their stored codes, the charge program's default folders, the slip printer list, the reading and
// writing of the station's charge.tvy, and the rules of the second window's boxes. The settings live in
// ChargeSettings (and the settings cells ChargeProgram and UseAvs) while the back office runs; only
// "&OK / Save" of the first window writes the file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "office/core/state.h"
#include "platform/print/printers.h"

namespace office {

struct ChargeProcessor {
    const char* caption;
    const char* code;  // what charge.tvy stores ("Other:" stores its code box's text)
};
inline constexpr int kOtherProcessor = 25;
inline constexpr std::array<ChargeProcessor, 26> kChargeProcessors = {{
    {"Card Establishment Services (CES)", "CES"},
    {"First Data  Corporation (FDC)", "FDC"},
    {"MasterCard International (MAPP)", "MAPP"},
    {"Nabanco (NB)", "NB"},
    {"National Data Corporation (NDC)", "NDC"},
    {"Gensar Technologies (GSAR)", "GSAR"},
    {"Natinal Processing Company (NPC)", "NPC"},
    {"First National Bank of Omaha (FNBO)", "FNBO"},
    {"VisaNet (VISA)", "VISA"},
    {"FDC Nashville, Envoy (FDCN)", "FDCN"},
    {"Royal Bank of Canda (RBOC)", "RBOC"},
    {"Telemoney (TELM)", "TELM"},
    {"Modular Data Inc. (MDI)", "MDI"},
    {"Electronic Clearing House (ECHO)", "ECHO"},
    {"American Express (AMEX)", "AMEX"},
    {"First US Paymentech (FUSA)", "FUSA"},
    {"Electronic Authorization Systems (EAS)", "ESA"},
    {"National City Processing Co. (NPC)", "NCP"},
    {"TeleMoney Host (TMH)", "TMH"},
    {"NOVA Information Systems (NOVA)", "NOVA"},
    {"NOVUS Services (NVUS)", "NVUS"},
    {"Banctec Payment System (BPS)", "BPS"},
    {"Access Services Inc. (ASI)", "ASI"},
    {"Concord/EFS (CCRD)", "CCRD"},
    {"Maverick (MVRK)", "MVRK"},
    {"Other:", ""},
}};

// The card programs, as the program buttons and settings cell ChargeProgram number them.
namespace ChargeProgramKind {
inline constexpr int None = 0;
inline constexpr int PcCharge = 1;
inline constexpr int XCharge = 2;
inline constexpr int MultiCharge = 3;
}  // namespace ChargeProgramKind

// "Default Path": the folder where each card program installs itself on its own system; "" for none.
std::string DefaultChargeFolder(int program);

// Entry 0 of the slip printer list and the port it stands for.
inline constexpr const char* kReceiptPrinterEntry = "Default to Receipt Printer";
inline constexpr const char* kReceiptPrinterPort = "N/A";
inline constexpr size_t kMostSlipPrinters = 25;

struct SlipPrinterEntry {
    std::string device;
    std::string port;
    std::string caption() const;  // device, " on ", port (entry 0: its device alone)
};
// Entry 0, then the installed printers in their order, at most 25.
std::vector<SlipPrinterEntry> SlipPrinterList(const std::vector<prn::PrinterInfo>& installed);
// The first entry whose device and port are the stored ones; 0 when none is.
int SlipPrinterIndex(const std::vector<SlipPrinterEntry>& list, const std::string& device, const std::string& port);

// Reads the station's charge.tvy into ChargeSettings and the processor index ("0" to "25"); a file that
// is missing or unreadable in its first thirteen items gives the defaults, one that fails at its
// fourteenth or fifteenth clears the result test, one without its sixteenth keeps the masking in memory.
// A file that is there but does not read to its fifteenth item is told in a box naming it and why.
void ReadChargeFile(OfficeState& st, std::string& processorIndex);
// The processor button a stored index selects: 0 to 25, or -1 for a hand-edited index outside the buttons
// (OK then keeps the stored index and code).
int ProcessorButton(const std::string& processorIndex);
// The processor index and code of processor button `button` ("Other:" takes the code box's text, trimmed
// and upper-cased); no button (-1) leaves both as they are.
void SetProcessor(int button, const std::string& otherCode, std::string& processorIndex, std::string& code);
// Writes the station's charge.tvy whole (a folder that does not end in "\" or "/" first gets a "\"),
// under the office's lock retry ("  (Sub: writechargefile)"). A file that cannot be written is reported
// and keeps what it held: false, as when it stayed held and its box was answered Cancel.
bool WriteChargeFile(OfficeState& st, const std::string& processorIndex);

// The slip copies box once left: the text it then shows; `copies` takes the number (1 for a text longer
// than two characters, one that is not a number, or a number outside 0 to 99).
std::string LeaveSlipCopies(const std::string& text, int16_t& copies);

// What the second window's controls hold when it closes.
struct ChargeScreen2Values {
    std::array<std::string, 5> headings;
    std::string merchant, user, result;
    bool resultTest = false, avs = false, noExpiry = false, lastFour = false;
};
// Whether the user typed differs from the one kept (the "User Change" advice is due).
bool UserChanges(const ChargeSettingsRecord& c, const std::string& typedUser);
// Takes the second window's values into ChargeSettings and the UseAvs cell.
void TakeChargeScreen2(OfficeState& st, const ChargeScreen2Values& v);
// The two slip-masking boxes ("Don't Print Expiration Date", "Only Print Last Four Digits") from
// SlipMasking: 0 neither, 1 the last-four box, 2 the expiry box, 3 both; any other value neither.
std::array<bool, 2> SlipMaskingBoxes(int16_t masking);  // {noExpiry, lastFour}

inline constexpr const char* kUserChangeTitle = "User Change";
inline constexpr const char* kUserChangeText =
    "The PC Charge User must match a user identified in PC Charge User Setup.  If PC Charge is a single-user "
    "version the user User specified here must be USER1 or the system will not process transactions.";

}  // namespace office
