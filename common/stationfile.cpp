/*
 * Moves the station settings between a StationSettingsRecord and a text file in which an item is
 * known by its position alone. The item lists of ReadStationFile and WriteStationFile must
 * therefore stay in the same order, and a new item also needs its line in UpdateStationFile and a
 * higher kStationItems. UpdateStationFile joins the two: it reads the file as it stands, lays this
 * program's changes over it and hands the result to the writer. The reader reports failures in its
 * result, while the writer lets them reach the caller.
 */
#include "common/stationfile.h"

#include <filesystem>
#include <functional>
#include <vector>

#include "common/settingsfiles.h"
#include "platform/files/filetable.h"
#include "platform/files/paths.h"
#include "platform/runtime/errors.h"
#include "platform/ui/colors.h"

namespace suite {
namespace {

// Whether a file exists here with at least one byte.
bool HasContent(const std::string& path) {
    // The error code takes the file system's own failures and the catch those raised as
    // rt::RuntimeError; either way the answer is false.
    try {
        std::error_code ec;
        const auto size = std::filesystem::file_size(files::ResolvePath(path), ec);
        return !ec && size > 0;
    } catch (const rt::RuntimeError&) {
        return false;
    }
}

}  // namespace

StationFileRead ReadStationFile(const std::string& path, StationSettingsRecord& s) {
    StationFileRead r;
    files::FileTable t;
    const int n = 1;
    // One reader per item, in file order; each assigns only once its item has been read whole.
    const std::vector<std::function<void()>> items = {
        [&] { s.ServerMode = t.InputInt16(n); },
        [&] { s.ServerPath = t.InputText(n); },
        [&] { s.RetryCount = t.InputInt32(n); },
        [&] { s.TextColour = t.InputInt32(n); },
        [&] { s.BoxBackColour = t.InputInt32(n); },
        [&] { s.BoxTextColour = t.InputInt32(n); },
        [&] { s.FocusColour = t.InputInt32(n); },
        [&] { s.RentalDue = t.InputDate(n); },
        [&] { s.RentalTime = t.InputInt16(n); },
        [&] { s.RentalKeep = t.InputInt16(n); },
        [&] { s.CustomerDisplayBackColour = t.InputInt32(n); },
        [&] { s.CustomerDisplayTextColour = t.InputInt32(n); },
        [&] { s.CustomerDisplayFrameColour = t.InputInt32(n); },
        [&] { s.Layout800 = t.InputInt16(n); },
        [&] { s.MouseToolbar = t.InputInt16(n); },
        [&] { s.PrinterDevice = t.InputText(n); },
        [&] { s.PrinterPort = t.InputText(n); },
    };
    // Tells a failed Open from a failed item. Once the file has opened, its size alone decides
    // HadContent, so an empty file does not count as damaged.
    bool opened = false;
    try {
        t.Open(path, files::Mode::Input, n);
        opened = true;
        for (const auto& item : items) {
            item();
            // Counted after the item is stored: a failure at item 9 leaves Items at 8, with items
            // 1 to 8 in the record.
            ++r.Items;
        }
        t.Close(n);
    } catch (const rt::RuntimeError& e) {
        t.CloseAll();
        // When only the Close fails, all the items are already in, so the read still counts as
        // complete and Error stays 0.
        if (!r.Complete()) {
            r.Error = e.number();
            r.Description = e.description();
            // A name that holds what cannot be opened (a FIFO, a file this station may not read) is there
            // as much as a file with content is: never taken for a station without its file.
            r.HadContent = HasContent(path) || (!opened && e.number() != rt::err::kFileNotFound &&
                                                e.number() != rt::err::kPathNotFound);
        }
    }
    return r;
}

std::string StationFileProblem(const StationFileRead& read) {
    if (read.Error == rt::err::kInputPastEnd) return "it ends before its 17 items";
    if (IsDamage(read.Error)) return "an item is not of its kind";
    return read.Description;
}

void UpdateStationFile(const std::string& path, const StationSettingsRecord& asRead, const StationSettingsRecord& now) {
    // A complete read replaces the copied values with the file's, so `merged` then holds the file
    // as it stands. After a short read it would be a mixture, so it is dropped and `now` is
    // written instead.
    StationSettingsRecord merged = now;
    if (!ReadStationFile(path, merged).Complete()) return WriteStationFile(path, now);
    // With RetryCount read as 5 and now still 5, a 9 saved meanwhile by another program stays; had
    // this program changed it to 7, the 7 would win.
    const auto take = [&](auto member) {
        if (!(now.*member == asRead.*member)) merged.*member = now.*member;
    };
    take(&StationSettingsRecord::ServerMode);
    take(&StationSettingsRecord::ServerPath);
    take(&StationSettingsRecord::RetryCount);
    take(&StationSettingsRecord::TextColour);
    take(&StationSettingsRecord::BoxBackColour);
    take(&StationSettingsRecord::BoxTextColour);
    take(&StationSettingsRecord::FocusColour);
    // The date is compared through its serial rather than as a whole like the other members.
    if (now.RentalDue.serial != asRead.RentalDue.serial) merged.RentalDue = now.RentalDue;
    take(&StationSettingsRecord::RentalTime);
    take(&StationSettingsRecord::RentalKeep);
    take(&StationSettingsRecord::CustomerDisplayBackColour);
    take(&StationSettingsRecord::CustomerDisplayTextColour);
    take(&StationSettingsRecord::CustomerDisplayFrameColour);
    take(&StationSettingsRecord::Layout800);
    take(&StationSettingsRecord::MouseToolbar);
    take(&StationSettingsRecord::PrinterDevice);
    take(&StationSettingsRecord::PrinterPort);
    WriteStationFile(path, merged);
}

void DefaultColors(StationSettingsRecord& s, int32_t item13) {
    // Red is the lowest byte: RGB(255,255,0) gives 65535 and RGB(0,0,255) gives 16711680.
    auto colour = [](int red, int green, int blue) { return static_cast<int32_t>(ui::RGB(red, green, blue)); };
    s.TextColour = colour(0, 0, 255);
    s.BoxBackColour = colour(0, 0, 255);
    s.BoxTextColour = colour(255, 255, 255);
    s.FocusColour = colour(255, 255, 0);
    s.CustomerDisplayBackColour = colour(0, 0, 0);
    s.CustomerDisplayTextColour = colour(0, 255, 0);
    s.CustomerDisplayFrameColour = item13;
}

prn::PrinterInfo DefaultPrinterInfo() {
    auto p = prn::DefaultPrinter(prn::InstalledPrinters());
    // Without a default printer the caller gets a blank record, not an error.
    return p ? *p : prn::PrinterInfo{};
}

void WriteStationFile(const std::string& path, const StationSettingsRecord& s) {
    ReplaceFile(path, files::Share::Default, [&](files::FileTable& t, int n) {
        // The two texts carry a name so that a failure to keep one can say which it was.
        const std::vector<files::Value> items = {
            s.ServerMode,
            files::Field{"path to the data files", s.ServerPath},
            s.RetryCount,
            s.TextColour,
            s.BoxBackColour,
            s.BoxTextColour,
            s.FocusColour,
            s.RentalDue,
            s.RentalTime,
            s.RentalKeep,
            s.CustomerDisplayBackColour,
            s.CustomerDisplayTextColour,
            s.CustomerDisplayFrameColour,
            s.Layout800,
            s.MouseToolbar,
            files::Field{"receipt printer", s.PrinterDevice},
            files::Field{"receipt printer's port", s.PrinterPort},
        };
        for (const auto& item : items) t.Write(n, {item});
    });
}

}  // namespace suite
