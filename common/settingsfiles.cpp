#include "common/settingsfiles.h"

#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

#include "common/damagedfile.h"
#include "common/filenames.h"
#include "common/officerules.h"
#include "common/stationfile.h"
#include "common/sysdef.h"
#include "platform/files/filetable.h"
#include "platform/files/handle.h"
#include "platform/files/paths.h"
#include "platform/runtime/ansi.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/cursor.h"
#include "platform/ui/prompts.h"

namespace suite {
namespace {

// The 18 items of tax.tvy in file order, the names with the fields a refusal names.
std::vector<files::Value> TaxItems(const TaxTableRecord& tax) {
    return {tax.Rate1,     tax.Rate2,     tax.Rate3,     tax.Rounding1, tax.Rounding2, tax.Rounding3,
            tax.Method2,   tax.Method3,
            files::Field{"name of Tax One", tax.Name1}, files::Field{"name of Tax Two", tax.Name2},
            files::Field{"name of Tax Three", tax.Name3},
            tax.Limit1,    tax.Limit2,    tax.Limit3,    tax.DiscountTaxSet, tax.On1,  tax.On2,       tax.On3};
}

// Opens a store file of the data folder exclusively for reading, under the lock-retry rule.
RetryOutcome OpenStoreFile(SuiteState& st, const RetryLimits& limits, files::FileTable& t, int n,
                           const std::string& path, const std::string& tag) {
    files::OpenOptions o;
    o.share = files::Share::Exclusive;
    return RetryFileStatement(st, limits, tag, [&] { t.Open(path, files::Mode::Input, n, o); });
}


enum class StoreRead { Read, Cancelled, Missing, Failed };

// Reads a store file of the data folder (see OpenStoreFile) through `read`. Read when it was read
// through and closed; Cancelled when the file stayed held and the box was answered Cancel; Missing when
// there is no such file; Failed on any other failure, whose error is left in `failure`. Either way the
// file is closed and what was read so far stays.
StoreRead ReadStoreFile(SuiteState& st, const RetryLimits& limits, const std::string& path, const std::string& tag,
                        const FileBody& read, std::optional<rt::RuntimeError>* failure = nullptr) {
    files::FileTable t;
    const int n = 1;
    try {
        // A file that is not there fails as its open would, without raising the open's error: a store
        // without captions.tvy asks for it at every sale.
        struct stat s;
        if (::stat(files::ResolvePath(path).c_str(), &s) != 0 && errno == ENOENT) return StoreRead::Missing;
        if (OpenStoreFile(st, limits, t, n, path, tag) != RetryOutcome::Done) return StoreRead::Cancelled;
        read(t, n);
        t.Close(n);
        return StoreRead::Read;
    } catch (const rt::RuntimeError& e) {
        t.CloseAll();
        if (failure) *failure = e;
        return e.number() == rt::err::kFileNotFound ? StoreRead::Missing : StoreRead::Failed;
    }
}

// Why a settings file of lines could not be read whole: "it is empty", "it ends before its <n> items (at
// item <k>)", "item <k> is not of its kind", or the file layer's error.
std::string UnreadProblem(const rt::RuntimeError& e, int items, int itemsRead, bool empty) {
    if (e.number() == rt::err::kInputPastEnd)
        return empty ? "it is empty"
                     : "it ends before its " + std::to_string(items) + " items (at item " +
                           std::to_string(itemsRead + 1) + ")";
    if (IsDamage(e.number())) return "item " + std::to_string(itemsRead + 1) + " is not of its kind";
    return rt::WithNumber(e);
}

// One value a line, as the readers take them back by Line Input # and Input #: a text the line cannot keep
// is refused naming `field`, and the file keeps what it had.
void PrintLine(files::FileTable& t, int n, const files::Value& v) { t.PrintLine(n, v); }
void PrintLine(files::FileTable& t, int n, std::string field, const std::string& text) {
    t.PrintLine(n, files::Field{std::move(field), text});
}

}  // namespace

bool IsDamage(int number) {
    return number == rt::err::kInputPastEnd || number == rt::err::kTypeMismatch || number == rt::err::kOverflow;
}

void ReadTaxItems(files::FileTable& f, int n, TaxTableRecord& t) {
    int read = 0;
    ReadTaxItems(f, n, t, read);
}

void ReadTaxItems(files::FileTable& f, int n, TaxTableRecord& t, int& itemsRead) {
    itemsRead = 0;
    const auto item = [&](auto& place, auto read) {
        place = read();
        ++itemsRead;
    };
    for (float* rate : {&t.Rate1, &t.Rate2, &t.Rate3}) item(*rate, [&] { return f.InputSingle(n); });
    for (int16_t* v : {&t.Rounding1, &t.Rounding2, &t.Rounding3, &t.Method2, &t.Method3})
        item(*v, [&] { return f.InputInt16(n); });
    for (std::string* name : {&t.Name1, &t.Name2, &t.Name3}) item(*name, [&] { return f.LineInput(n); });
    for (Money* limit : {&t.Limit1, &t.Limit2, &t.Limit3}) item(*limit, [&] { return f.InputMoney(n); });
    for (int16_t* v : {&t.DiscountTaxSet, &t.On1, &t.On2, &t.On3}) item(*v, [&] { return f.InputInt16(n); });
}

void ReplaceFile(const std::string& path, files::Share share, const FileBody& write) {
    files::FileTable t;
    const int n = 1;
    try {
        t.Open(path, files::Mode::Output, n, {.share = share, .replaceWhole = true, .storeFile = true});
        write(t, n);
        t.Close(n);
    } catch (const rt::RuntimeError&) {
        if (t.IsOpen(n)) t.Abandon(n);
        throw;
    }
}


std::string TaxFileBytes(const TaxTableRecord& tax) {
    std::string out;
    for (const files::Value& v : TaxItems(tax)) out += files::LineBytes(v);
    return out;
}

TaxTableRecord DefaultTaxTable() {
    TaxTableRecord t;
    t.Name1 = "Sales Tax";
    return t;
}

void WriteTaxFile(const std::string& path, const TaxTableRecord& tax) {
    ReplaceFile(path, files::Share::Exclusive, [&](files::FileTable& t, int n) {
        for (const files::Value& v : TaxItems(tax)) PrintLine(t, n, v);
    });
}

void WriteChargeFile(const std::string& path, const ChargeSettingsRecord& c, const std::string& processorIndex) {
    ReplaceFile(path, files::Share::Exclusive, [&](files::FileTable& t, int n) {
        PrintLine(t, n, "Charge Slip Printer", c.SlipPrinter);
        PrintLine(t, n, "charge slip printer's port", c.SlipPort);
        PrintLine(t, n, "Path to Charge Program", c.ProgramFolder);
        PrintLine(t, n, "name of the card program's files", c.BaseName);
        PrintLine(t, n, "processor", processorIndex);
        PrintLine(t, n, "processor's code", c.ProcessorCode);
        for (size_t i = 0; i < c.SlipHeadings.size(); ++i)
            PrintLine(t, n, "Comment Line " + std::to_string(i + 1), c.SlipHeadings[i]);
        PrintLine(t, n, "merchant number", c.MerchantNumber);
        PrintLine(t, n, c.SlipCopies);
        PrintLine(t, n, "approval text", c.ResultText);
        PrintLine(t, n, c.ResultTest);
        PrintLine(t, n, c.SlipMasking);
    });
}

namespace {

// The problem of a file of `items` items a line read by `read`: as the readers report it, or that lines
// with anything on them follow the last item.
std::string ItemsProblem(const std::string& path, int items,
                         const std::function<void(files::FileTable&, int, int&)>& read) {
    files::FileTable t;
    const int n = 1;
    int itemsRead = 0;
    bool empty = false;
    try {
        t.Open(path, files::Mode::Input, n);
        empty = t.Lof(n) == 0;
        read(t, n, itemsRead);
        while (!t.Eof(n))
            if (!rt::Trim(t.LineInput(n)).empty()) {
                t.Close(n);
                return "it holds more than its " + std::to_string(items) + " items";
            }
        t.Close(n);
        return "";
    } catch (const rt::RuntimeError& e) {
        t.CloseAll();
        return UnreadProblem(e, items, itemsRead, empty);
    }
}

}  // namespace

std::string SettingsFileProblem(std::string_view name, const std::string& path) {
    if (rt::UCase(std::string(name)) == rt::UCase(std::string(fn::Tax)))
        return ItemsProblem(path, 18, [](files::FileTable& t, int n, int& itemsRead) {
            TaxTableRecord work = DefaultTaxTable();
            ReadTaxItems(t, n, work, itemsRead);
        });
    if (rt::UCase(std::string(name)) == rt::UCase(std::string(fn::Misc)))
        return ItemsProblem(path, 12, [](files::FileTable& t, int n, int& itemsRead) {
            for (; itemsRead < 2; ++itemsRead) (void)t.InputMoney(n);
            for (; itemsRead < 12; ++itemsRead) (void)t.LineInput(n);
        });
    if (rt::UCase(std::string(name)) == rt::UCase(std::string(fn::Captions)))
        return ItemsProblem(path, 9, [](files::FileTable& t, int n, int& itemsRead) {
            for (; itemsRead < 9; ++itemsRead) (void)t.LineInput(n);
        });
    if (rt::UCase(std::string(name)) == rt::UCase(std::string(fn::StationSettings))) {
        // The station file's items are one a line, as its writer puts them.
        StationSettingsRecord s;
        const StationFileRead read = ReadStationFile(path, s);
        if (!read.Complete())
            return read.Items == 0 && read.Error == rt::err::kInputPastEnd ? "it is empty" : StationFileProblem(read);
        return ItemsProblem(path, kStationItems, [](files::FileTable& t, int n, int& itemsRead) {
            for (; itemsRead < kStationItems; ++itemsRead) (void)t.LineInput(n);
        });
    }
    if (rt::UCase(std::string(name)) == rt::UCase(std::string(fn::SysDef)) ||
        rt::UCase(std::string(name)) == rt::UCase(std::string(fn::LocalDef))) {
        try {
            const files::FileHandle fh =
                files::FileHandle::Open(path, files::Access::Read, files::Share::Default, files::Create::MustExist);
            const int64_t size = fh.size();
            if (size == 0) return "it is empty";
            if (size != SysDefFile::Size)
                return "it is " + std::to_string(size) + " bytes long instead of " + std::to_string(SysDefFile::Size);
            char mark[2] = {};
            if (fh.readAt(SysDefFile::MarkerPosition - 1, mark, 2) != 2 ||
                !SysDefFile::HasMarker(std::string_view(mark, 2), 1))
                return "its marker is missing";
            return "";
        } catch (const rt::RuntimeError& e) {
            return rt::WithNumber(e);
        }
    }
    return "";
}

bool TestTaxFile(SuiteState& st, const RetryLimits& limits) { return TestTaxFile(st, limits, nullptr); }

bool TestTaxFile(SuiteState& st, const RetryLimits& limits, const std::string* damaged) {
    const std::string path = DataFilePath(st, suite::fn::Tax);
    const std::string tag = "  (Sub: TestTaxFile)";
    {
        files::FileTable t;
        const int n = 1;
        int itemsRead = 0;
        bool empty = false;
        try {
            if (OpenStoreFile(st, limits, t, n, path, tag) == RetryOutcome::Cancelled) return false;
            if (damaged) {
                empty = t.Lof(n) == 0;
                TaxTableRecord work = DefaultTaxTable();
                ReadTaxItems(t, n, work, itemsRead);
            }
            t.Close(n);
            return true;
        } catch (const rt::RuntimeError& e) {
            t.CloseAll();
            if (e.number() != rt::err::kFileNotFound) {
                if (damaged)
                    ReportUnusableFile(path, IsDamage(e.number()) ? 0 : e.number(),
                                       UnreadProblem(e, 18, itemsRead, empty), *damaged, BoxTitle(st));
                return true;
            }
        }
    }
    try {
        // Created under the file's own lock, and only while it is still missing, so that a file the back
        // office wrote in the meantime is never replaced by the defaults. A creation that fails takes back
        // the empty file it made: a store without the file has every tax off, as the defaults have.
        const auto createIfStillMissing = [&] {
            auto f = files::FileHandle::Open(path, files::Access::ReadWrite, files::Share::Exclusive,
                                             files::Create::IfMissing);
            if (!f.made()) return;
            try {
                f.writeAt(0, TaxFileBytes(DefaultTaxTable()));
                f.sync();
            } catch (const rt::RuntimeError&) {
                f.close();
                try {
                    files::Kill(path);
                } catch (const rt::RuntimeError&) {
                }
                throw;
            }
        };
        if (RetryFileStatement(st, limits, tag, createIfStillMissing) == RetryOutcome::Cancelled) return false;
    } catch (const rt::RuntimeError& e) {
        ReportUnsavedFile(path, e.number(), e.description(),
                          "Every tax is off, as in a store without it, until the taxes are set up in Selvo Office.",
                          BoxTitle(st));
    }
    return true;
}

TaxFileRead InTaxFile(SuiteState& st, const RetryLimits& limits) {
    auto& tax = st.TaxTable;
    const std::string path = DataFilePath(st, suite::fn::Tax);
    TaxTableRecord read = DefaultTaxTable();
    int itemsRead = 0;
    bool empty = false;
    std::optional<rt::RuntimeError> failure;
    const StoreRead outcome = ReadStoreFile(
        st, limits, path, "  (Sub: InTaxFile)",
        [&](files::FileTable& t, int n) {
            empty = t.Lof(n) == 0;
            ReadTaxItems(t, n, read, itemsRead);
        },
        &failure);
    if (outcome == StoreRead::Cancelled) return TaxFileRead::Held;
    // A file there that does not read whole is never taken in part nor replaced by the defaults, and a data
    // folder out of reach is no store without taxes: sales would carry wrong taxes. What was in effect
    // stays, and the caller does not sell on it.
    const std::string consequence = "Sales would carry wrong taxes without it: the register does not sell until "
                                    "it is repaired or the taxes are set up again in Selvo Office.";
    if (outcome == StoreRead::Failed) {
        ReportUnusableFile(path, IsDamage(failure->number()) ? 0 : failure->number(),
                           UnreadProblem(*failure, 18, itemsRead, empty), consequence, BoxTitle(st));
        return TaxFileRead::Unusable;
    }
    if (outcome == StoreRead::Missing && !FolderReachable(st.Station.DataPath)) {
        ui::MsgBox(DataFolderUnreachableText(st.Station.DataPath) + "\n\n" + ShownPath(path) +
                       " cannot be read.  " + consequence,
                   ui::vbOKOnly + ui::vbExclamation, BoxTitle(st));
        return TaxFileRead::Unusable;
    }
    // Missing: what was in effect stays (every tax off at start-up).
    if (outcome == StoreRead::Read) tax = read;
    if (tax.On1 == 0) tax.Rate1 = 0;
    if (tax.On2 == 0) tax.Rate2 = 0;
    if (tax.On3 == 0) tax.Rate3 = 0;
    if (tax.On1 != 0 && rt::Trim(tax.Name1).empty()) tax.Name1 = "Tax One";
    if (tax.On2 != 0 && rt::Trim(tax.Name2).empty()) tax.Name2 = "Tax Two";
    if (tax.On3 != 0 && rt::Trim(tax.Name3).empty()) tax.Name3 = "Tax Three";
    return TaxFileRead::Read;
}

std::array<std::pair<const char*, const std::string*>, 10> MiscTexts(const MiscTextRecord& m) {
    return {{{"Common City", &m.CommonCity},
             {"Common State", &m.CommonState},
             {"Common Zip", &m.CommonZip},
             {"Customer Open1 Caption", &m.OpenText1Caption},
             {"Customer Open2 Caption", &m.OpenText2Caption},
             {"Pole Display Line 1", &m.PoleLine1},
             {"Pole Display Line 2", &m.PoleLine2},
             {"User Defined Tender 1", &m.UserTender1},
             {"User Defined Tender 2", &m.UserTender2},
             {"User Defined Tender 3", &m.UserTender3}}};
}

void WriteMiscFile(const std::string& path, const MiscTextRecord& m) {
    ReplaceFile(path, files::Share::Exclusive, [&](files::FileTable& t, int n) {
        PrintLine(t, n, m.DrawerCash);
        PrintLine(t, n, m.NewCustomerCredit);
        for (const auto& [field, text] : MiscTexts(m)) PrintLine(t, n, field, *text);
    });
}

bool InMiscInfo(SuiteState& st, const RetryLimits& limits) { return InMiscInfo(st, limits, true); }

bool InMiscInfo(SuiteState& st, const RetryLimits& limits, bool cutPlaces) {
    auto& m = st.MiscText;
    const std::string path = DataFilePath(st, suite::fn::Misc);
    MiscTextRecord read = m;
    int itemsRead = 0;
    bool empty = false;
    std::optional<rt::RuntimeError> failure;
    const StoreRead outcome = ReadStoreFile(
        st, limits, path, "  (Sub: InMiscInfo)",
        [&](files::FileTable& t, int n) {
            empty = t.Lof(n) == 0;
            read.DrawerCash = t.InputMoney(n);
            ++itemsRead;
            read.NewCustomerCredit = t.InputMoney(n);
            ++itemsRead;
            for (std::string* s : {&read.CommonCity, &read.CommonState, &read.CommonZip, &read.OpenText1Caption,
                                   &read.OpenText2Caption, &read.PoleLine1, &read.PoleLine2, &read.UserTender1,
                                   &read.UserTender2, &read.UserTender3}) {
                *s = t.LineInput(n);
                ++itemsRead;
            }
        },
        &failure);
    // A file that does not read whole is taken in no part: what was in effect stays, and the person hears
    // what is missing.
    if (outcome != StoreRead::Cancelled) st.SettingsHealth.MiscUnread = outcome == StoreRead::Failed;
    if (outcome == StoreRead::Read) {
        m = read;
    } else if (outcome == StoreRead::Failed) {
        const std::string consequence = "What it holds (the drawer's starting cash, the credit limit of new "
                                        "customers, the store's city, state and zip, the pole display's lines, the "
                                        "open text captions and the names of the user defined tenders) is not in "
                                        "effect until it is repaired.";
        ReportUnusableFile(path, IsDamage(failure->number()) ? 0 : failure->number(),
                           UnreadProblem(*failure, 12, itemsRead, empty), consequence, BoxTitle(st));
    }
    auto caption = [](std::string& c, const char* empty) {
        c = rt::Trim(c);
        if (c.empty()) c = empty;
        if (c.back() != ':') c += ':';
    };
    caption(m.OpenText1Caption, "Open Text 1:");
    caption(m.OpenText2Caption, "Open Text 2:");
    for (std::string* label : {&m.UserTender1, &m.UserTender2, &m.UserTender3}) caption(*label, "User defined:");
    if (!cutPlaces) return outcome != StoreRead::Cancelled;
    m.CommonCity = rt::Left(m.CommonCity, 20);
    m.CommonState = rt::Left(m.CommonState, 5);
    m.CommonZip = rt::Left(m.CommonZip, 15);
    return outcome != StoreRead::Cancelled;
}

void WriteCaptionsFile(const std::string& path, const std::array<std::string, 10>& captions) {
    ReplaceFile(path, files::Share::Exclusive, [&](files::FileTable& t, int n) {
        for (size_t i = 1; i <= 9; ++i) PrintLine(t, n, "receipt caption line " + std::to_string(i), captions[i]);
    });
}

bool InInvoiceLines(SuiteState& st, const RetryLimits& limits) { return InInvoiceLines(st, limits, false); }

bool InInvoiceLines(SuiteState& st, const RetryLimits& limits, bool keepUnread) {
    return InInvoiceLines(st, limits, keepUnread,
                          "The heading and footer lines read before stay in effect until it is repaired.");
}

bool InInvoiceLines(SuiteState& st, const RetryLimits& limits, bool keepUnread, const std::string& unreadConsequence) {
    const std::string path = DataFilePath(st, suite::fn::Captions);
    StoreRead outcome = StoreRead::Failed;
    int linesRead = 0;
    bool empty = false;
    std::optional<rt::RuntimeError> failure;
    std::array<std::string, 10> lines = st.Settings.Captions;
    {
        ui::Hourglass busy;
        if (!keepUnread)
            for (auto& c : lines) c.clear();
        outcome = ReadStoreFile(
            st, limits, path, "  (Sub: InInvoiceLines)",
            [&](files::FileTable& t, int n) {
                empty = t.Lof(n) == 0;
                for (size_t i = 1; i <= 9; ++i) {
                    lines[i] = t.LineInput(n);
                    ++linesRead;
                }
            },
            &failure);
    }
    // The back office's receipt setup shows what a short file gives and the rest from memory, and tells at
    // its save. The registers take the file whole or not at all: one there that does not give its nine
    // lines is told, once while it stays so (they read it again at each transaction), and the lines in
    // effect stay.
    auto& unread = st.SettingsHealth.CaptionsUnread;
    if (keepUnread || outcome == StoreRead::Read || outcome == StoreRead::Missing) {
        if (outcome != StoreRead::Cancelled) st.Settings.Captions = lines;
        if (outcome == StoreRead::Read || outcome == StoreRead::Missing) unread = false;
    } else if (outcome == StoreRead::Failed && !unread) {
        unread = true;
        ReportUnusableFile(path, IsDamage(failure->number()) ? 0 : failure->number(),
                           failure->number() == rt::err::kInputPastEnd && !empty
                               ? "it ends before its 9 lines (at line " + std::to_string(linesRead + 1) + ")"
                               : UnreadProblem(*failure, 9, linesRead, empty),
                           unreadConsequence, BoxTitle(st));
    }
    return outcome != StoreRead::Cancelled;
}

void InFontsFile(SuiteState& st) {
    files::FileTable t;
    const int n = 1;
    auto& f = st.FontSettings;
    const std::string path = StationFilePath(st, suite::fn::Fonts);
    FontSettingsRecord read = f;
    int itemsRead = 0;
    try {
        t.Open(path, files::Mode::Input, n);
        read.FontName = t.LineInput(n);
        ++itemsRead;
        read.FontSize = t.InputSingle(n);
        ++itemsRead;
        t.Close(n);
        f = read;
    } catch (const rt::RuntimeError& e) {
        t.CloseAll();
        // A file that is not there is a station with the usual font; one there that does not read whole
        // (unreadable, cut short, a size that is no number, not a plain file) is told, and taken in no part.
        f.FontName.clear();
        f.FontSize = 0;
        if (e.number() != rt::err::kFileNotFound && e.number() != rt::err::kPathNotFound) {
            const bool empty = e.number() == rt::err::kInputPastEnd && itemsRead == 0;
            ReportUnusableFile(path, IsDamage(e.number()) ? 0 : e.number(), UnreadProblem(e, 2, itemsRead, empty),
                               "Receipts and reports print in Courier New, size 12, until it is repaired.",
                               BoxTitle(st));
        }
    }
    f.FontName = rt::Trim(f.FontName);
    if (f.FontName.empty()) f.FontName = "Courier New";
    if (f.FontSize < 2 || f.FontSize > 20) f.FontSize = 12;
}

void InChargeFile(SuiteState& st) {
    files::FileTable t;
    const int n = 1;
    auto& c = st.ChargeSettings;
    const std::string path = StationFilePath(st, suite::fn::Charge);
    int itemsRead = 0;
    auto giveUp = [&](const rt::RuntimeError& e) {
        const bool empty = e.number() == rt::err::kInputPastEnd && itemsRead == 0;
        t.CloseAll();
        c.ResultText.clear();
        c.ResultTest = 0;
        // A file that is not there is a station without card settings; one there that does not read whole
        // is told, and names no card folder: no request is sent on settings read in part (the exchange
        // refuses a station without one, naming the file).
        if (e.number() == rt::err::kFileNotFound) return;
        c.ProgramFolder.clear();
        ReportUnusableFile(path, IsDamage(e.number()) ? 0 : e.number(), UnreadProblem(e, 15, itemsRead, empty),
                           "No card payment is approved until it is repaired.", BoxTitle(st));
    };
    try {
        t.Open(path, files::Mode::Input, n);
        const auto line = [&](std::string& place) {
            place = t.LineInput(n);
            ++itemsRead;
        };
        line(c.SlipPrinter);
        line(c.SlipPort);
        line(c.ProgramFolder);
        line(c.BaseName);
        std::string processor;
        line(processor);
        line(c.ProcessorCode);
        for (auto& h : c.SlipHeadings) line(h);
        line(c.MerchantNumber);
        c.SlipCopies = t.InputInt16(n);
        ++itemsRead;
        line(c.ResultText);
        c.ResultTest = t.InputInt16(n);
        ++itemsRead;
    } catch (const rt::RuntimeError& e) {
        giveUp(e);
        return;
    }
    try {
        c.SlipMasking = t.InputInt16(n);
    } catch (const rt::RuntimeError&) {
        // An older file without the masking line keeps the value it had.
    }
    t.CloseAll();
    c.ResultText = rt::UCase(rt::Trim(c.ResultText));
}

void InOpenFile(SuiteState& st) {
    int16_t codes[6] = {-1, -1, -1, -1, -1, -1};
    files::FileTable t;
    const int n = 1;
    const std::string path = StationFilePath(st, suite::fn::DrawerCodes);
    int read = 0;
    try {
        t.Open(path, files::Mode::Input, n);
        for (auto& code : codes) {
            code = t.InputInt16(n);
            ++read;
        }
    } catch (const rt::RuntimeError& e) {
        // Up to six codes: a file that ends sooner holds fewer. One that cannot be read, or holds what is no
        // code, is told; the codes before it are sent.
        if (e.number() != rt::err::kInputPastEnd && e.number() != rt::err::kFileNotFound) {
            t.CloseAll();
            ReportUnusableFile(path, IsDamage(e.number()) ? 0 : e.number(),
                               IsDamage(e.number()) ? "code " + std::to_string(read + 1) + " is not of its kind"
                                                    : rt::WithNumber(e),
                               read == 0 ? "The cash drawer does not open until it is repaired."
                                         : "The cash drawer is sent the codes before it until it is repaired.",
                               BoxTitle(st));
        }
    }
    t.CloseAll();
    // A code above 255 has no character and adds nothing.
    for (int16_t code : codes)
        if (code >= 0 && code <= 255) st.DrawerOpenString += rt::Chr(code);
}

}  // namespace suite
