/*
 * Reads and writes the back office's settings files and the transaction number file. For the
 * settings, each read leaves a copy of what it gave (in st.Saved, or GridPrefsAsRead for the
 * grid), and the matching save compares the live values with that copy to see what this run
 * changed; so the read must come before the save. The shared files are merged with what they hold
 * at that moment, so that another station's values survive. The copy moves on only after a
 * successful write, which leaves a failed save's changes pending. The number file has no such
 * copy: its cells are read and set directly under an exclusive hold.
 */
#include "office/core/settings.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include "common/damagedfile.h"
#include "common/filenames.h"
#include "common/officerules.h"
#include "common/ndatafile.h"
#include "common/settingsfiles.h"
#include "common/settingswriters.h"
#include "common/sysdef.h"
#include "platform/files/cells.h"
#include "platform/files/filetable.h"
#include "platform/files/folders.h"
#include "platform/files/values.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/runtime/waits.h"
#include "platform/ui/prompts.h"

namespace office {
namespace {

const char* kSysDefTag = "  (Get System Defaults)";

// Cells that are saved twice when they change, in the shared sysdef.tvy and in this station's
// Localdef.tvy: 25 goes to both, 30 to the shared file only.
bool StationCell(int n) { return (n >= 23 && n <= 29) || (n >= 40 && n <= 44) || (n >= 50 && n <= 250); }

std::string Title(const OfficeState& st) { return suite::BoxTitle(st); }

// Month first, ten characters for a four-digit year. FreshNdata lays exactly this many bytes into
// the number file's date cell, so the length matters as much as the form.
std::string DateText(rt::Date d) {
    const rt::DateParts p = rt::SplitDate(d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", p.month, p.day, p.year);
    return buf;
}

std::string PrintLine(const files::Value& v) {
    const auto* text = std::get_if<std::string>(&v.storage());
    return (text ? *text : files::PrintNumberText(v)) + "\r\n";
}

// The nine values of sptdata.tvy in file order.
std::array<int16_t SptOnlyDataRecord::*, 9> SptMembers() {
    // Reading, merging and writing all go through this one list, so its order is the file's
    // format: moving a member would put the values of existing files into the wrong fields.
    // PoCounter must stay first, because ReadPoCounter reads only the file's first value.
    return {&SptOnlyDataRecord::PoCounter,   &SptOnlyDataRecord::ARWindowLeft, &SptOnlyDataRecord::ARWindowTop,
            &SptOnlyDataRecord::ConsignLeft, &SptOnlyDataRecord::ConsignTop,   &SptOnlyDataRecord::LabelLeft,
            &SptOnlyDataRecord::LabelTop,    &SptOnlyDataRecord::POAddressLeft, &SptOnlyDataRecord::POAddressTop};
}

// The opens of Ndata.tvy share this layout, and FreshNdata lays the same size and marker; if the
// two differed, a newly laid file would be taken for a damaged one.
const files::CellLayout kNdataLayout{NdataCell::Size, NdataCell::Marker, NdataCell::MarkerValue};

// To be called only once damaged() has said so: any state other than Short is told as a missing
// marker.
void ReportNdata(const OfficeState& st, const files::CellFile& f, const std::string& consequence) {
    suite::ReportDamagedFile(suite::DataFilePath(st, suite::fn::Numbers),
                             f.state() == files::CellState::Short
                                 ? "it is " + std::to_string(f.bytes().size()) + " bytes long instead of 100"
                                 : "its marker is missing",
                             consequence, Title(st));
}

// A new Ndata.tvy: its marker, three journal blocks, today's date, no register open, number 000000.
std::string FreshNdata() {
    std::string bytes(static_cast<size_t>(NdataCell::Size), '\0');
    // Cell positions count from 1, so a cell at position p takes the bytes at p - 1 and p, low
    // byte first: the 3 journal blocks go in as bytes 3 and 0.
    const auto put16 = [&](int position, int16_t v) {
        bytes[static_cast<size_t>(position - 1)] = static_cast<char>(v & 0xFF);
        bytes[static_cast<size_t>(position)] = static_cast<char>((v >> 8) & 0xFF);
    };
    put16(NdataCell::JournalBlocks, 3);
    put16(NdataCell::Marker, NdataCell::MarkerValue);
    const std::string date = DateText(rt::Today());
    // As many bytes are replaced as the date has, so the file keeps its size.
    bytes.replace(static_cast<size_t>(NdataCell::Date - 1), date.size(), date);
    return bytes;
}

// Ndata.tvy held and read under the lock-retry rule with `tag`. A file missing or empty is laid whole with
// its first values, so that a failure on the way leaves it missing, empty or whole, never zeros that read
// as a number file without its journal blocks and date.
suite::RetryOutcome OpenNdata(OfficeState& st, const char* tag, files::CellFile& f) {
    const std::string path = suite::DataFilePath(st, suite::fn::Numbers);
    // The whole step is what gets repeated when the file is locked: the open, the laying of a new
    // file and the second open. After the outcome Done the file is still held exclusively, and the
    // caller closes it when its cells are read or set.
    return suite::RetryFileStatement(st, OfficeRetryLimits(st), tag, [&] {
        f = files::CellFile::Open(path, kNdataLayout, files::Access::ReadWrite, files::Share::Exclusive, false);
        if (f.state() != files::CellState::Missing) return;
        f.Close();
        // Between the close and this update another station may have laid the file. The content is
        // therefore looked at again under the hold, and anything already there is kept.
        files::UpdateFile(path, [](const std::string& old) { return old.empty() ? FreshNdata() : old; },
                          files::Share::Exclusive);
        f = files::CellFile::Open(path, kNdataLayout, files::Access::ReadWrite, files::Share::Exclusive, false);
    });
}

}  // namespace

// A RetryCount of 50 gives 1050 and 50 as the first two limits. The tax file check builds its own
// limits, whose first is one higher.
suite::RetryLimits OfficeRetryLimits(const OfficeState& st) {
    const int64_t allowance = st.StationSettings.RetryCount;
    return {allowance + 1000, allowance, rt::kOfficeWaitMin, rt::kOfficeWaitMax};
}

// Mode 0 reads the settings and any other mode saves the changes made since. The reading call must
// come first, for it sets the copies that the saving one compares with and decides whether saving
// is allowed at all.
bool GetSystemDefaults(OfficeState& st, int16_t mode) {
    if (mode == 0) {
        suite::SysDefReadRule rule;
        rule.lastLevel = 99;
        rule.startUpConsequence = "The back office cannot start without its settings and will close.";
        rule.reloadConsequence = "The back office goes on with the settings it read before.";
        rule.stationTenders = false;
        rule.layEmptyAnew = true;
        if (!suite::GetSystemDefaults(st, OfficeRetryLimits(st), 0, rule)) {
            // Saving is now refused until a later mode 0 call succeeds, so values that did not
            // come from the files cannot be written into them.
            st.Saved.CellsRefused = true;
            return false;
        }
        // A damaged station file left the station cells at 0: saving them would spread the zeros.
        st.Saved.CellsRefused = st.SettingsHealth.StationFileWarned;
        st.Saved.Cells = st.Settings.Cells;
        st.Saved.AuthLevels = st.Settings.AuthLevels;
        return true;
    }
    if (st.Saved.CellsRefused) {
        ui::MsgBox("The settings were not saved: sysdef.tvy or Localdef.tvy could not be used in this run, so the "
                   "values shown may not be the files'.",
                   ui::vbOKOnly + ui::vbExclamation, Title(st));
        return false;
    }
    std::vector<std::pair<int64_t, uint8_t>> shared, local;
    // Cells are numbered from 1, and entry 0 is neither compared nor saved. Only changed cells are
    // collected, so a cell another station has changed meanwhile is not set back to this station's
    // older value.
    for (int n = 1; n <= 250; ++n) {
        const uint8_t v = st.Settings.Cells[static_cast<size_t>(n)];
        if (v == st.Saved.Cells[static_cast<size_t>(n)]) continue;
        shared.emplace_back(n, v);
        if (StationCell(n)) local.emplace_back(n, v);
    }
    // The authorisation levels live in the same file behind the cells, level k at LevelBase + k,
    // so they join the cells' list and are written in the same update. They are never copied to
    // the station file.
    for (int k = 0; k <= 99; ++k) {
        const uint8_t v = st.Settings.AuthLevels[static_cast<size_t>(k)];
        if (v != st.Saved.AuthLevels[static_cast<size_t>(k)]) shared.emplace_back(suite::SysDefFile::LevelBase + k, v);
    }
    if (shared.empty()) return true;
    const auto wrote = suite::UpdateCellFile(st, OfficeRetryLimits(st), suite::DataFilePath(st, suite::fn::SysDef),
                                             files::Share::Exclusive, kSysDefTag, shared, Title(st));
    // A file found damaged during the save also blocks the later saves of this run. Other failures
    // leave the way open: the changes still differ from the saved copy and the next call collects
    // them again.
    if (wrote == suite::WriteOutcome::Damaged) st.Saved.CellsRefused = true;
    if (wrote != suite::WriteOutcome::Written) return false;
    st.Saved.AuthLevels = st.Settings.AuthLevels;
    // The levels were copied as a whole just before, so only the cells are left to copy. The test
    // tells the two apart by position and counts on the levels lying above 250.
    for (const auto& [n, v] : shared)
        if (n <= 250) st.Saved.Cells[static_cast<size_t>(n)] = v;
    // The station's file comes second: when the shared file could not be written, the function has
    // already returned, and both files wait for the next save.
    if (!local.empty())
        suite::UpdateCellFile(st, OfficeRetryLimits(st), suite::StationFilePath(st, suite::fn::LocalDef),
                              files::Share::Default, "", local, Title(st));
    return true;
}

bool InMiscInfo(OfficeState& st) {
    if (!suite::FolderReachable(st.Station.DataPath)) {
        ui::MsgBox("Path to data files unavailable!\n\nPATH:  " + st.Station.DataPath, ui::vbOKOnly + ui::vbCritical,
                   Title(st));
        // The caller learns of the failure from the result and from ModeWord 99. MiscText and its
        // saved copy stay as they were.
        st.FormArgs.ModeWord = 99;
        return false;
    }
    suite::InMiscInfo(st, OfficeRetryLimits(st), false);
    // OutMiscInfo measures its changes against this copy.
    st.Saved.MiscText = st.MiscText;
    return true;
}

bool OutMiscInfo(OfficeState& st) {
    // The fields are compared one by one, so a change in a field not listed here does not cause a
    // write by itself. A field added to the record for saving must be added to this test too.
    const bool pending = !(st.MiscText.DrawerCash == st.Saved.MiscText.DrawerCash) ||
                         st.MiscText.NewCustomerCredit != st.Saved.MiscText.NewCustomerCredit ||
                         st.MiscText.CommonCity != st.Saved.MiscText.CommonCity ||
                         st.MiscText.CommonState != st.Saved.MiscText.CommonState ||
                         st.MiscText.CommonZip != st.Saved.MiscText.CommonZip ||
                         st.MiscText.OpenText1Caption != st.Saved.MiscText.OpenText1Caption ||
                         st.MiscText.OpenText2Caption != st.Saved.MiscText.OpenText2Caption ||
                         st.MiscText.PoleLine1 != st.Saved.MiscText.PoleLine1 ||
                         st.MiscText.PoleLine2 != st.Saved.MiscText.PoleLine2 ||
                         st.MiscText.UserTender1 != st.Saved.MiscText.UserTender1 ||
                         st.MiscText.UserTender2 != st.Saved.MiscText.UserTender2 ||
                         st.MiscText.UserTender3 != st.Saved.MiscText.UserTender3;
    // A file that is missing is laid from memory, as a first exit lays it.
    if (!pending && files::FileExists(suite::DataFilePath(st, suite::fn::Misc))) return true;
    // The old and the new values both go along, so that the update can tell the fields changed
    // here from those to leave as the file has them.
    if (suite::UpdateMiscFile(st, OfficeRetryLimits(st), st.Saved.MiscText, st.MiscText, "  (Sub: OutMiscInfo)",
                              Title(st)) != suite::WriteOutcome::Written)
        return false;
    st.Saved.MiscText = st.MiscText;
    return true;
}

namespace {

// sptdata.tvy opened under its lock (error 70 retried, then Retry or Cancel) and `read` run on it;
// false when the open was cancelled or anything failed.
bool ReadSptOnlyFile(OfficeState& st, const std::function<void(files::FileTable&, int)>& read) {
    files::FileTable t;
    const int n = 1;
    try {
        files::OpenOptions o;
        o.share = files::Share::Exclusive;
        const auto open = [&] { t.Open(suite::DataFilePath(st, suite::fn::SptData), files::Mode::Input, n, o); };
        if (suite::RetryFileStatement(st, OfficeRetryLimits(st), "  (Sub: InSptOnlyFile)", open) ==
            suite::RetryOutcome::Cancelled)
            return false;
        // The file is still held while the callback runs. A value that is missing or is no number
        // throws from it and ends in the handler below.
        read(t, n);
        t.Close(n);
        return true;
    } catch (const rt::RuntimeError&) {
        // A missing file, a short one and a bad value all end alike: the file is closed and the
        // caller gets false without the reason, and chooses its own fallback.
        t.CloseAll();
        return false;
    }
}

}  // namespace

void InSptOnlyFile(OfficeState& st) {
    const auto all = [&](files::FileTable& t, int n) {
        for (auto member : SptMembers()) st.SptOnlyData.*member = t.InputInt16(n);
    };
    // Values read before a failure stay in place. A file that ends after three values gives the
    // first two window positions, leaves the other six members as they were and sets the counter
    // to 0.
    if (!ReadSptOnlyFile(st, all)) st.SptOnlyData.PoCounter = 0;
    // The fallback 0 goes into the copy as well, so that a later save does not take it for a
    // change and lay it over the counter in the file.
    st.Saved.SptOnlyData = st.SptOnlyData;
}

namespace {

// sptdata.tvy rewritten under its hold: the values this office changed over what the file holds, and
// the counter through `take` when given.
bool WriteSptOnlyFile(OfficeState& st, const std::function<int16_t(int16_t)>* take) {
    SptOnlyDataRecord written = st.SptOnlyData;
    // Works out the new text from the file's content as it is under the hold. Throwing
    // DamagedSettings leaves it before any new text is returned.
    const auto edit = [&](const std::string& old) {
        // With a missing or empty file there is nothing to merge, and all nine values come from
        // memory.
        SptOnlyDataRecord disk = st.SptOnlyData;
        if (!old.empty()) {
            const std::vector<std::string> lines = suite::SettingsLines(old);
            if (lines.size() < 9)
                throw suite::DamagedSettings{"it holds " + std::to_string(lines.size()) + " lines of 9"};
            const auto members = SptMembers();
            for (size_t i = 0; i < members.size(); ++i) {
                try {
                    // Every line must be a whole number, even one whose value is about to be
                    // replaced by a change made here.
                    disk.*members[i] = files::ItemToInt16({files::InputItem::Kind::Text, rt::Trim(lines[i])});
                } catch (const rt::RuntimeError&) {
                    throw suite::DamagedSettings{"line " + std::to_string(i + 1) + " is not a whole number"};
                }
                // If the copy and the live value are both 100 and the file now holds 200, the 200
                // stays; if the live value was changed from 100 to 150, 150 is written.
                if (st.SptOnlyData.*members[i] != st.Saved.SptOnlyData.*members[i])
                    disk.*members[i] = st.SptOnlyData.*members[i];
            }
        }
        // The counter is taken while the file is held, from the value just read, so two stations
        // cannot be given the same number. With 41 in the file and a function that adds one, 42 is
        // written.
        if (take) disk.PoCounter = (*take)(disk.PoCounter);
        written = disk;
        std::string out;
        for (auto member : SptMembers()) out += PrintLine(disk.*member);
        return out;
    };
    const auto limits = OfficeRetryLimits(st);
    if (suite::UpdateTextFile(st, &limits, suite::DataFilePath(st, suite::fn::SptData), files::Share::Exclusive,
                              "  (Sub: OutSptOnlyFile)", edit, Title(st)) != suite::WriteOutcome::Written)
        return false;
    // Memory takes over the merged values only now that they are in the file, including those that
    // another station had changed.
    st.SptOnlyData = written;
    st.Saved.SptOnlyData = written;
    // Only the live counter returns to 0, not the saved copy. After 1000 was written the two
    // differ, so the next save counts this as a change and writes the 0.
    if (st.SptOnlyData.PoCounter < 0 || st.SptOnlyData.PoCounter > 999) st.SptOnlyData.PoCounter = 0;
    return true;
}

}  // namespace

bool OutSptOnlyFile(OfficeState& st) {
    if (st.SptOnlyData == st.Saved.SptOnlyData && files::FileExists(suite::DataFilePath(st, suite::fn::SptData)))
        return true;
    return WriteSptOnlyFile(st, nullptr);
}

// Unlike OutSptOnlyFile this has no early return for unchanged values, since the counter has to be
// read and moved on in any case. Other pending changes of the record are written along with it.
bool TakeSptCounter(OfficeState& st, const std::function<int16_t(int16_t onDisk)>& take) {
    return WriteSptOnlyFile(st, &take);
}

int16_t ReadPoCounter(OfficeState& st) {
    int16_t counter = 0;
    // The counter is set to 0 again on failure because the close can still fail after the value
    // was read.
    if (!ReadSptOnlyFile(st, [&](files::FileTable& t, int n) { counter = t.InputInt16(n); })) counter = 0;
    st.SptOnlyData.PoCounter = counter;
    // Only the counter's copy is updated, so unsaved changes to the window positions still count
    // as changes.
    st.Saved.SptOnlyData.PoCounter = counter;
    return counter;
}

namespace {

// QBVendor.tvy's three names; nullopt when the file is not there. One there that does not give its three
// lines throws (rt::RuntimeError), and VendorProblem says why.
std::optional<QBVendorNamesRecord> ReadQBVendor(const OfficeState& st, int& linesRead) {
    // linesRead is an output of its own because a throw carries no result: the caller needs the
    // count to say where the file ended.
    files::FileTable t;
    const int n = 1;
    linesRead = 0;
    QBVendorNamesRecord q;
    try {
        t.Open(suite::DataFilePath(st, suite::fn::QBVendor), files::Mode::Input, n);
        for (auto member : {&QBVendorNamesRecord::Tax1Vendor, &QBVendorNamesRecord::Tax2Vendor,
                            &QBVendorNamesRecord::Tax3Vendor}) {
            q.*member = t.LineInput(n);
            ++linesRead;
        }
        t.Close(n);
    } catch (const rt::RuntimeError& e) {
        t.CloseAll();
        // Only an absent file gives "no names". Any other error goes on to the caller, so that an
        // unreadable file is not mistaken for a new one and written over.
        if (e.number() == rt::err::kFileNotFound || e.number() == rt::err::kPathNotFound) return std::nullopt;
        throw;
    }
    return q;
}

std::string VendorProblem(const rt::RuntimeError& e, int linesRead) {
    if (e.number() == rt::err::kInputPastEnd)
        return linesRead == 0 ? "it is empty"
                              : "it ends before its 3 lines (at line " + std::to_string(linesRead + 1) + ")";
    return rt::WithNumber(e);
}

QBVendorNamesRecord NoVendors() {
    QBVendorNamesRecord q;
    q.Tax1Vendor = q.Tax2Vendor = q.Tax3Vendor = "NONE";
    return q;
}

}  // namespace

void InQBVendor(OfficeState& st) {
    auto& q = st.QBVendorNames;
    int linesRead = 0;
    try {
        q = ReadQBVendor(st, linesRead).value_or(NoVendors());
    } catch (const rt::RuntimeError& e) {
        q = NoVendors();
        suite::ReportUnusableFile(suite::DataFilePath(st, suite::fn::QBVendor), suite::IsDamage(e.number()) ? 0 : e.number(),
                                  VendorProblem(e, linesRead),
                                  "The tax vendors show as NONE, and System Setup saves none over it.", Title(st));
    }
    // After a failed read the copy holds NONE too, so names left untouched do not count as changed
    // and the file stays as it is.
    st.Saved.QBVendorNames = q;
}

bool OutQBVendor(OfficeState& st) {
    auto& q = st.QBVendorNames;
    // Only the names changed here since the last read or write go over the file as it stands now.
    if (q.Tax1Vendor == st.Saved.QBVendorNames.Tax1Vendor && q.Tax2Vendor == st.Saved.QBVendorNames.Tax2Vendor &&
        q.Tax3Vendor == st.Saved.QBVendorNames.Tax3Vendor &&
        files::FileExists(suite::DataFilePath(st, suite::fn::QBVendor)))
        return true;
    const QBVendorNamesRecord was = st.Saved.QBVendorNames;
    const QBVendorNamesRecord now = q;
    // The file as it stands now; one that does not give its three names is not written over: the names
    // kept nowhere else would go.
    QBVendorNamesRecord disk;
    int linesRead = 0;
    try {
        disk = ReadQBVendor(st, linesRead).value_or(NoVendors());
    } catch (const rt::RuntimeError& e) {
        suite::ReportUnusableFile(suite::DataFilePath(st, suite::fn::QBVendor), suite::IsDamage(e.number()) ? 0 : e.number(),
                                  VendorProblem(e, linesRead),
                                  "The tax vendors changed in System Setup are not saved: repair it, or remove it "
                                  "to begin it anew, and save them again.",
                                  Title(st));
        // The names typed in stay in memory and the copy stays old, so the same save can be tried
        // again once the file is repaired.
        return false;
    }
    // If the file's second name was changed elsewhere and only the first was changed here, the
    // result has the first from here and the second from the file.
    for (auto member : {&QBVendorNamesRecord::Tax1Vendor, &QBVendorNamesRecord::Tax2Vendor,
                        &QBVendorNamesRecord::Tax3Vendor})
        if (now.*member != was.*member) disk.*member = now.*member;
    q = disk;
    try {
        suite::ReplaceFile(suite::DataFilePath(st, suite::fn::QBVendor), files::Share::Default,
                           [&](files::FileTable& t, int n) {
                               // One name a line: a name its line cannot keep is refused, naming it.
                               t.PrintLine(n, files::Field{"QB Tax1 Vendor", q.Tax1Vendor});
                               t.PrintLine(n, files::Field{"QB Tax2 Vendor", q.Tax2Vendor});
                               t.PrintLine(n, files::Field{"QB Tax3 Vendor", q.Tax3Vendor});
                           });
        st.Saved.QBVendorNames = q;
        return true;
    } catch (const rt::RuntimeError& e) {
        suite::ReportUnsavedFile(suite::DataFilePath(st, suite::fn::QBVendor), e.number(), e.description(), "",
                                 Title(st));
        return false;
    }
}

bool OutFontsFile(OfficeState& st) {
    // Only the name and the size decide whether to write, but a missing file is laid even when
    // neither changed.
    if (st.FontSettings.FontName == st.Saved.FontSettings.FontName &&
        st.FontSettings.FontSize == st.Saved.FontSettings.FontSize &&
        files::FileExists(suite::StationFilePath(st, suite::fn::Fonts)))
        return true;
    if (suite::UpdateFontsFile(st, st.Saved.FontSettings, st.FontSettings, Title(st)) != suite::WriteOutcome::Written)
        return false;
    st.Saved.FontSettings = st.FontSettings;
    return true;
}

void GridDefaults(GridPrefsRecord& g) {
    const int16_t remember = g.RememberWidths;
    // The values go in by position, so their order must follow the record's members.
    // RememberWidths is carried over: going back to the defaults does not touch that choice.
    g = GridPrefsRecord{1, 0, 10, 1, 0, 8, 8421440, 16777215, 8454016, 0, 12713921, 0, 1, remember};
}

void InGridDefs(OfficeState& st) {
    files::FileTable t;
    const int n = 1;
    // The file is read into a local record that becomes the live one only after all fourteen
    // values are in and the file is closed, so a file that breaks off never leaves a mixture.
    GridPrefsRecord g = st.GridPrefs;
    const std::string path = st.Station.AppPath + "\\" + std::string(suite::fn::GridDefs);
    st.GridDefsDamaged = false;
    try {
        t.Open(path, files::Mode::Input, n);
        // The order and the widths here are the file's format, and OutGridDefs must print in the
        // same order: six short values, six colours as long ones, then two short values.
        for (int16_t* m : {&g.PrintGridlines, &g.PrintColourMode, &g.PrintFontSize, &g.ShowGridlines,
                           &g.ScreenColourMode, &g.ScreenFontSize})
            *m = t.InputInt16(n);
        for (int32_t* m : {&g.HeadingBackColour, &g.HeadingTextColour, &g.EvenRowBackColour, &g.EvenRowTextColour,
                           &g.OddRowBackColour, &g.OddRowTextColour})
            *m = t.InputInt32(n);
        g.YesNoStyle = t.InputInt16(n);
        g.RememberWidths = t.InputInt16(n);
        t.Close(n);
        st.GridPrefs = g;
    } catch (const rt::RuntimeError& e) {
        t.CloseAll();
        GridDefaults(st.GridPrefs);
        // A missing or empty file is a new station's: the first close writes it. One that is there but
        // cannot be read is kept, so that a close writes no defaults over it.
        const int err = e.number();
        // Error 62 is a read past the end of the file. With length 0 the file is simply empty; a
        // file of thirteen values gives the same error with a length above 0 and is reported as
        // damaged.
        const bool absent = err == rt::err::kFileNotFound || err == rt::err::kPathNotFound ||
                            (err == 62 && files::FileLen(path) == 0);
        if (!absent) {
            st.GridDefsDamaged = true;
            suite::ReportDamagedFile(path, err == 62 ? "it holds fewer than fourteen values" : e.description(),
                                     "The grid shows its default colours and fonts.", Title(st));
        }
    }
    // Set after a failure too: defaults that nobody altered are then no change, and OutGridDefs
    // leaves a damaged file alone until a preference is really changed.
    st.GridPrefsAsRead = st.GridPrefs;
}

void OutGridDefs(OfficeState& st) {
    const GridPrefsRecord& g = st.GridPrefs;
    const std::string path = st.Station.AppPath + "\\" + std::string(suite::fn::GridDefs);
    // Written only where this run changed a preference, or where there is no file yet (a new station's
    // defaults): a file left unchanged keeps its bytes, in whatever form its values were written.
    if (g == st.GridPrefsAsRead && (st.GridDefsDamaged || files::FileExists(path))) return;
    try {
        suite::ReplaceFile(path, files::Share::Default,
                           [&](files::FileTable& t, int n) {
                               // RememberWidths is brought down to 1 or 0, whatever non-zero value
                               // the record holds.
                               for (int v : {int{g.PrintGridlines}, int{g.PrintColourMode}, int{g.PrintFontSize},
                                             int{g.ShowGridlines}, int{g.ScreenColourMode}, int{g.ScreenFontSize},
                                             int{g.HeadingBackColour}, int{g.HeadingTextColour},
                                             int{g.EvenRowBackColour}, int{g.EvenRowTextColour},
                                             int{g.OddRowBackColour}, int{g.OddRowTextColour}, int{g.YesNoStyle},
                                             g.RememberWidths ? 1 : 0})
                                   t.Print(n, {files::PrintItem(v)});
                           });
        // The file has just been written whole, so the earlier damage no longer counts.
        st.GridDefsDamaged = false;
        st.GridPrefsAsRead = g;
    } catch (const rt::RuntimeError& e) {
        // The error ends here with its report. The copy keeps its old values, so a later call
        // still sees the change and tries again.
        suite::ReportUnsavedFile(st.Station.AppPath + "\\" + std::string(suite::fn::GridDefs), e.number(),
                                 e.description(), "The grid's screen and print preferences were not kept.",
                                 Title(st));
    }
}

void TransNumberText(OfficeState& st) {
    char buf[24];
    // The block counts thousands: block 12 and sequence 345 give 012345.
    std::snprintf(buf, sizeof buf, "%06d", st.Numbering.Block * 1000 + st.Numbering.Sequence);
    st.Numbering.NumberText = buf;
}

namespace {

// FromDisk's read; `consequence` ends the report of a damaged file, and with `reportErrors` the report of
// any other error but Cancel.
bool ReadNumbers(OfficeState& st, const std::string& consequence, bool reportErrors) {
    bool ok = false;
    try {
        files::CellFile f;
        if (OpenNdata(st, "  (Sub: FromDisk)", f) == suite::RetryOutcome::Done) {
            if (f.damaged()) {
                // A damaged file is reported whatever reportErrors says; that flag only governs
                // the errors caught below.
                ReportNdata(st, f, consequence);
            } else {
                st.Numbering.Sequence = f.Int16(NdataCell::Sequence);
                st.Numbering.Block = f.Int16(NdataCell::Block);
                // ModeWord carries the file's register-open cell to the caller, so it must be
                // looked at before another procedure uses ModeWord.
                st.FormArgs.ModeWord = f.Int16(NdataCell::RegisterOpen);
                ok = true;
            }
            f.Close();
        }
    } catch (const rt::RuntimeError& e) {
        if (reportErrors)
            suite::ReportUnusableFile(suite::DataFilePath(st, suite::fn::Numbers), e.number(), e.description(),
                                      consequence, Title(st));
    }
    // A cancelled wait, a damaged file and an error before the cells are read all come here and
    // show as 000001 with no register open. Only the result tells this from a real reading.
    if (!ok) {
        st.FormArgs.ModeWord = 0;
        st.Numbering.Sequence = 1;
        st.Numbering.Block = 0;
    }
    TransNumberText(st);
    return ok;
}

}  // namespace

std::optional<int16_t> RegisterOpenNow(OfficeState& st, std::string& why) {
    constexpr int kTries = 20;
    const std::string path = suite::DataFilePath(st, suite::fn::Numbers);
    for (int tries = 1;; ++tries) {
        try {
            // Opened for reading only and without laying a missing file, so that asking changes
            // nothing. No box is shown either: the reason goes into why, which is set only when
            // there is no answer.
            files::CellFile f = files::CellFile::Open(path, kNdataLayout, files::Access::Read, files::Share::Default, false);
            const files::CellState state = f.state();
            // The cell is read only from a file that is there and undamaged; otherwise the 0 is a
            // filler that is never returned.
            const int16_t open = f.damaged() || state == files::CellState::Missing ? 0 : f.Int16(NdataCell::RegisterOpen);
            f.Close();
            if (state == files::CellState::Missing) {
                why = "it is missing";
            } else if (state == files::CellState::Short || state == files::CellState::NoMarker) {
                why = "it is damaged";
            } else {
                return open;
            }
            return std::nullopt;
        } catch (const rt::RuntimeError& e) {
            // Held for a moment by a register taking its number: asked again.
            if (e.number() == rt::err::kPermissionDenied && tries < kTries) {
                rt::OfficeWait();
                continue;
            }
            why = e.description();
            return std::nullopt;
        }
    }
}

// Errors other than damage stay silent in this form and show only in the result; the form that
// takes a consequence reports them as well.
bool FromDisk(OfficeState& st) {
    return ReadNumbers(st, "The transaction number cannot be shown or changed until it is repaired.", false);
}

bool FromDisk(OfficeState& st, const std::string& consequence) { return ReadNumbers(st, consequence, true); }

bool ToandFrompdata(OfficeState& st) {
    try {
        files::CellFile f;
        // A missing number file is laid by this open with its first values, and the number is then
        // set in it.
        if (OpenNdata(st, "  (Sub: ToandFrompdata)", f) == suite::RetryOutcome::Cancelled) return false;
        if (f.damaged()) {
            ReportNdata(st, f, "The transaction number was not changed.");
            return false;
        }
        // Only the sequence and the block are set. The journal blocks, the date and the
        // register-open cell keep what the file holds.
        f.SetInt16(NdataCell::Sequence, st.Numbering.Sequence);
        f.SetInt16(NdataCell::Block, st.Numbering.Block);
        f.Close();
        return true;
    } catch (const rt::RuntimeError& e) {
        suite::ReportUnsavedFile(suite::DataFilePath(st, suite::fn::Numbers), e.number(), e.description(),
                                 "The transaction number was not changed.", Title(st));
        return false;
    }
}

}  // namespace office
