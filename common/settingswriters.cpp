/*
 * Saves changed settings by weighing three versions of a value: what this program last knew, what
 * it holds now and what the file holds at the moment of writing. Text files go through
 * UpdateTextFile, which hands the old bytes to an edit function and turns what is thrown into a
 * WriteOutcome; the edit parses, merges and returns the whole new text. Files of the sysdef layout
 * are patched byte by byte in place instead. A parser that throws DamagedSettings stops the edit
 * before there is new text to write. The caller's record takes the merged values only after
 * Written, so its unsaved changes survive a failure.
 */
#include "common/settingswriters.h"

#include "common/damagedfile.h"
#include "common/filenames.h"
#include "common/settingsfiles.h"
#include "common/sysdef.h"
#include "platform/files/cells.h"
#include "platform/files/folders.h"
#include "platform/files/values.h"
#include "platform/runtime/ansi.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"

namespace suite {
namespace {

// The ending of a damaged file's box when the caller gives no consequence of its own; a failed
// write does not get it.
const char* kLeftAsItWas = "Nothing was saved to it.";

// One value a line; a text the line cannot keep is refused (files::KeptText), naming its field.
std::string Line(const files::Value& v) { return files::LineBytes(v); }

// Numbers are written with blanks around them (" 7.25 "), so the line is trimmed before it is
// converted.
files::InputItem Item(const std::string& line) { return {files::InputItem::Kind::Text, rt::Trim(line)}; }

// The first `count` lines of a settings file that must give them, each ended by its line break as the
// writers end it: a file with fewer, or whose last line is cut short, is damaged.
std::vector<std::string> WholeLines(const std::string& bytes, size_t count) {
    std::vector<std::string> lines = SettingsLines(bytes);
    // The missing line break matters only up to the last line needed: with `count` 9, an unended
    // ninth line may have lost its end, while an unended tenth is not used and does no harm.
    const bool cut = !bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r' && lines.size() <= count;
    if (lines.size() < count)
        throw DamagedSettings{"it holds " + std::to_string(lines.size()) + " lines of " + std::to_string(count)};
    if (cut) throw DamagedSettings{"its line " + std::to_string(count) + " is cut short (it ends without its line break)"};
    return lines;
}

// A value changed here wins, even over one that another station changed too; a value unchanged
// here leaves the disk's. With last known 5, now 5 and disk 7, the 7 stays; with now 6, the disk
// gets 6.
template <typename T>
void Merge(const T& lastKnown, const T& now, T& onDisk) {
    if (!(now == lastKnown)) onDisk = now;
}

}  // namespace

// Splits the raw bytes first and converts each line afterwards. Empty lines count, since a value's
// place is its line number: "a", CR LF, CR LF, "b" gives "a", "" and "b". A break at the very end
// adds no further line.
std::vector<std::string> SettingsLines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(rt::FromAnsi(line));
            line.clear();
            // Steps over the LF of a CR LF pair, which would otherwise count as an empty line and
            // shift every value after it.
            if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(rt::FromAnsi(line));
    return lines;
}

WriteOutcome UpdateCellFile(SuiteState& st, const RetryLimits& limits, const std::string& path, files::Share share,
                            const std::string& tag, const std::vector<std::pair<int64_t, uint8_t>>& cells,
                            const std::string& title) {
    try {
        files::CellFile f;
        // Kept as a function so that RetryFileStatement can run the opening again while another
        // station holds the file.
        auto open = [&] {
            f = files::CellFile::Open(path, {SysDefFile::Size, SysDefFile::MarkerPosition, SysDefFile::Marker},
                                      files::Access::ReadWrite, share, true);
        };
        if (tag.empty()) {
            open();
        } else if (RetryFileStatement(st, limits, tag, open) == RetryOutcome::Cancelled) {
            return WriteOutcome::Cancelled;
        }
        if (f.damaged()) {
            // Closed before the box is shown, so that the other stations are not kept waiting
            // until someone answers it.
            f.Close();
            ReportDamagedFile(path,
                              f.state() == files::CellState::Short
                                  ? "it is " + std::to_string(f.bytes().size()) + " bytes long instead of 30000"
                                  : "its marker is missing",
                              kLeftAsItWas, title);
            return WriteOutcome::Damaged;
        }
        // Compares with what the file holds now and writes just the cells that differ; cells not
        // in the list keep what other stations put there.
        for (const auto& [position, value] : cells)
            if (f.Byte(position) != value) f.SetByte(position, value);
        f.Close();
        return WriteOutcome::Written;
    } catch (const rt::RuntimeError& e) {
        ReportUnsavedFile(path, e.number(), e.description(), "", title);
        return WriteOutcome::Failed;
    }
}

WriteOutcome UpdateTextFile(SuiteState& st, const RetryLimits* limits, const std::string& path, files::Share share,
                            const std::string& tag, const std::function<std::string(const std::string&)>& edit,
                            const std::string& title, const std::string& consequence) {
    try {
        // The whole read, edit and replace is the unit that is retried, so `edit` may run more
        // than once and must start afresh from the bytes it is given.
        auto update = [&] { files::UpdateFile(path, edit, share); };
        if (!limits) {
            update();
        } else if (RetryFileStatement(st, *limits, tag, update) == RetryOutcome::Cancelled) {
            return WriteOutcome::Cancelled;
        }
        return WriteOutcome::Written;
    } catch (const DamagedSettings& d) {
        ReportDamagedFile(path, d.problem, consequence.empty() ? kLeftAsItWas : consequence, title);
        return WriteOutcome::Damaged;
    } catch (const rt::RuntimeError& e) {
        ReportUnsavedFile(path, e.number(), e.description(), consequence, title);
        return WriteOutcome::Failed;
    }
}

TaxTableRecord TaxFileOf(const std::string& bytes) {
    const std::vector<std::string> lines = SettingsLines(bytes);
    constexpr size_t kItems = 18;
    // A last line without its line break is cut short: not an item as the writer left it.
    const bool cut = !bytes.empty() && bytes.back() != '\n' && bytes.back() != '\r' && lines.size() <= kItems;
    if (lines.size() < kItems || cut) {
        // An unended last line is not counted as whole: 18 lines with the last one cut give 17
        // whole and "at item 18", and an empty file gives "at item 1". A cut file has at least one
        // line, so the subtraction cannot wrap.
        const size_t whole = cut ? lines.size() - 1 : lines.size();
        throw DamagedSettings{"it ends before its 18 items (at item " + std::to_string(whole + 1) + ")"};
    }
    TaxTableRecord t;
    size_t at = 0;
    // Converts the line at `at` into its place and steps on only after success, so the number in
    // the error is that of the failing item, counted from 1.
    const auto item = [&](auto& place, auto read) {
        try {
            place = read(Item(lines[at]));
        } catch (const rt::RuntimeError&) {
            throw DamagedSettings{"item " + std::to_string(at + 1) + " is not of its kind"};
        }
        ++at;
    };
    // The loops from here on follow the file's order, and their sequence is the format: rates are
    // items 1 to 3, rounding and methods 4 to 8, names 9 to 11, limits 12 to 14, the switches 15
    // to 18. Moving one would read values into the wrong fields.
    for (float* rate : {&t.Rate1, &t.Rate2, &t.Rate3}) item(*rate, files::ItemToSingle);
    for (int16_t* v : {&t.Rounding1, &t.Rounding2, &t.Rounding3, &t.Method2, &t.Method3}) item(*v, files::ItemToInt16);
    for (std::string* name : {&t.Name1, &t.Name2, &t.Name3}) {
        // Names skip Item and its trimming, so their blanks stay as they are in the file.
        if (lines[at].find('\0') != std::string::npos)
            throw DamagedSettings{"item " + std::to_string(at + 1) + " holds a zero byte"};
        *name = lines[at++];
    }
    for (Money* limit : {&t.Limit1, &t.Limit2, &t.Limit3}) item(*limit, files::ItemToMoney);
    for (int16_t* v : {&t.DiscountTaxSet, &t.On1, &t.On2, &t.On3}) item(*v, files::ItemToInt16);
    return t;
}

std::array<std::string, 10> CaptionsFileOf(const std::string& bytes) {
    constexpr size_t kLines = 9;
    const std::vector<std::string> lines = WholeLines(bytes, kLines);
    std::array<std::string, 10> captions;
    for (size_t i = 0; i < kLines; ++i) {
        if (lines[i].find('\0') != std::string::npos)
            throw DamagedSettings{"line " + std::to_string(i + 1) + " holds a zero byte"};
        // The file's first line goes to index 1; index 0 stays empty.
        captions[i + 1] = lines[i];
    }
    return captions;
}

WriteOutcome UpdateCaptionsFile(SuiteState& st, const RetryLimits& limits, const std::array<std::string, 10>* lastKnown,
                                std::array<std::string, 10>& now, const std::string& tag, const std::string& title) {
    // Carries the merged lines out of `edit`, so that `now` is untouched until the outcome is
    // known.
    std::array<std::string, 10> written = now;
    const auto edit = [&](const std::string& old) {
        std::array<std::string, 10> lines = now;
        if (!old.empty()) {
            lines = CaptionsFileOf(old);
            // Slot 0 is not in the file; without this, taking `written` over at the end would
            // empty the caller's slot.
            lines[0] = now[0];
            // Without `lastKnown` every line is replaced, yet the old file has still been parsed
            // above, so a damaged one is refused in that case too.
            for (size_t i = 1; i <= 9; ++i)
                if (lastKnown) Merge((*lastKnown)[i], now[i], lines[i]);
                else lines[i] = now[i];
        }
        written = lines;
        std::string out;
        for (size_t i = 1; i <= 9; ++i) out += Line(files::Field{"receipt caption line " + std::to_string(i), lines[i]});
        return out;
    };
    const WriteOutcome r = UpdateTextFile(st, &limits, DataFilePath(st, fn::Captions), files::Share::Exclusive, tag,
                                          edit, title, "The receipt captions were not saved.");
    if (r == WriteOutcome::Written) now = written;
    return r;
}

WriteOutcome UpdateMiscFile(SuiteState& st, const RetryLimits& limits, const MiscTextRecord& lastKnown,
                            MiscTextRecord& now, const std::string& tag, const std::string& title) {
    using Texts = std::array<std::string MiscTextRecord::*, 10>;
    // The texts in file order, after the two amounts. This must match the order of MiscTexts,
    // which writes them: the lines are read by this table and written by that one.
    static constexpr Texts kTexts = {&MiscTextRecord::CommonCity,       &MiscTextRecord::CommonState,
                                     &MiscTextRecord::CommonZip,        &MiscTextRecord::OpenText1Caption,
                                     &MiscTextRecord::OpenText2Caption, &MiscTextRecord::PoleLine1,
                                     &MiscTextRecord::PoleLine2,        &MiscTextRecord::UserTender1,
                                     &MiscTextRecord::UserTender2,      &MiscTextRecord::UserTender3};
    MiscTextRecord written = now;
    const auto edit = [&](const std::string& old) {
        // Starts from `now`, which serves as the content for a missing or empty file.
        MiscTextRecord disk = now;
        if (!old.empty()) {
            const std::vector<std::string> lines = WholeLines(old, 12);
            try {
                disk.DrawerCash = files::ItemToMoney(Item(lines[0]));
                disk.NewCustomerCredit = files::ItemToMoney(Item(lines[1]));
            } catch (const rt::RuntimeError&) {
                throw DamagedSettings{"an amount is not a number"};
            }
            for (size_t i = 0; i < kTexts.size(); ++i) disk.*kTexts[i] = lines[i + 2];
            Merge(lastKnown.DrawerCash, now.DrawerCash, disk.DrawerCash);
            Merge(lastKnown.NewCustomerCredit, now.NewCustomerCredit, disk.NewCustomerCredit);
            // Merged only after the whole file has been read, so the comparison works on complete
            // disk values.
            for (auto member : kTexts) Merge(lastKnown.*member, now.*member, disk.*member);
        }
        written = disk;
        std::string out = Line(disk.DrawerCash) + Line(disk.NewCustomerCredit);
        for (const auto& [field, text] : MiscTexts(disk)) out += Line(files::Field{field, *text});
        return out;
    };
    const WriteOutcome r =
        UpdateTextFile(st, &limits, DataFilePath(st, fn::Misc), files::Share::Exclusive, tag, edit, title);
    if (r == WriteOutcome::Written) now = written;
    return r;
}

WriteOutcome UpdateFontsFile(SuiteState& st, const FontSettingsRecord& lastKnown, FontSettingsRecord& now,
                             const std::string& title) {
    FontSettingsRecord written = now;
    const auto edit = [&](const std::string& old) {
        FontSettingsRecord disk = now;
        if (!old.empty()) {
            // The name is the first line and is kept as it stands; the size is the second and must
            // convert to a number.
            const std::vector<std::string> lines = WholeLines(old, 2);
            disk.FontName = lines[0];
            try {
                disk.FontSize = files::ItemToSingle(Item(lines[1]));
            } catch (const rt::RuntimeError&) {
                throw DamagedSettings{"the size is not a number"};
            }
            Merge(lastKnown.FontName, now.FontName, disk.FontName);
            Merge(lastKnown.FontSize, now.FontSize, disk.FontSize);
        }
        written = disk;
        return Line(files::Field{"font name", disk.FontName}) + Line(disk.FontSize);
    };
    const WriteOutcome r =
        UpdateTextFile(st, nullptr, StationFilePath(st, fn::Fonts), files::Share::Default, "", edit, title);
    if (r == WriteOutcome::Written) now = written;
    return r;
}

}  // namespace suite
