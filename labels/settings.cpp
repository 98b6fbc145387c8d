/*
 * Loads and saves the label settings, reads the company text and picks the price format.
 * InLabelSettings fills st.LabelSettings from the station's file, and OutLabelSettings writes the
 * same fourteen values back in the same order. A failed read sets SettingsFileDamaged, which
 * SaveSettingsAtExit weighs against SettingsChangedByUser before it overwrites anything. Run-time
 * errors from the files are caught here and turned into a report, a flag or a return value.
 */
#include "labels/settings.h"

#include <exception>
#include <functional>
#include <vector>

#include "common/damagedfile.h"
#include "common/filenames.h"
#include "common/settingsfiles.h"
#include "platform/files/filetable.h"
#include "platform/files/folders.h"
#include "platform/runtime/errors.h"
#include "platform/ui/prompts.h"

namespace labels {
namespace {

std::string SettingsPath(const LabelState& st) { return suite::StationFilePath(st, suite::fn::LabelSettings); }

std::string Problem(const rt::RuntimeError& e) {
    switch (e.number()) {
        case rt::err::kInputPastEnd: return "it ends before its 14 values";
        case rt::err::kTypeMismatch:
        case rt::err::kOverflow: return "a value is not a whole number of its kind";
        default: return rt::WithNumber(e);
    }
}

// A stored 0 counts as no colour chosen, so black cannot be kept as a box colour: an entry box
// colour of 0 becomes 16711680.
void DefaultColours(LabelSettingsRecord& s) {
    if (s.EntryBoxColour == 0) s.EntryBoxColour = kDefaultEntryBoxColour;
    if (s.BarCodeBoxColour == 0) s.BarCodeBoxColour = kDefaultBarCodeBoxColour;
}

}  // namespace

void DefaultBarCode(LabelState& st) {
    st.LabelSettings.BarCodeType = kCode39;
    st.BarCodeName = kBarCodeName;
}

void InLabelSettings(LabelState& st) {
    LabelSettingsRecord& s = st.LabelSettings;
    // Only the first five items get a value here. The other nine keep what st already held when
    // the file does not supply them, apart from the colours, which DefaultColours fills when they
    // are 0.
    s.DefaultQuantity = 1;
    s.BarCodeSize = 0;
    s.BarCodeType = kCode39;
    s.HorizontalOffset = 0;
    s.VerticalOffset = 0;
    DefaultBarCode(st);
    const std::string path = SettingsPath(st);
    files::FileTable t;
    const int n = 1;
    // Each value is kept once it has been read whole.
    const std::vector<std::function<void()>> items = {
        [&] { s.DefaultQuantity = t.InputInt16(n); },  [&] { s.BarCodeSize = t.InputInt16(n); },
        [&] { s.BarCodeType = t.InputInt16(n); },      [&] { s.HorizontalOffset = t.InputInt16(n); },
        [&] { s.VerticalOffset = t.InputInt16(n); },   [&] { s.BarCodeDirection = t.InputInt16(n); },
        [&] { s.DistanceFromTop = t.InputInt16(n); },  [&] { s.DistanceFromLeft = t.InputInt16(n); },
        [&] { s.EntryBoxColour = t.InputInt32(n); },   [&] { s.BarCodeBoxColour = t.InputInt32(n); },
        [&] { s.ProductDbConnected = t.InputInt16(n); }, [&] { s.DollarSign = t.InputInt16(n); },
        [&] { s.ContentMode = t.InputInt16(n); },      [&] { s.AutoEnter = t.InputInt16(n); },
    };
    try {
        t.Open(path, files::Mode::Input, n);
        // An empty file is passed over and leaves the defaults. Reading from it would run past the
        // end and mark it as damaged.
        if (t.Lof(n) > 0) {
            // The items are read in turn, and the first failure throws out of the loop. A file
            // that ends after seven values has set items 1 to 7, leaves 8 to 14 alone and goes on
            // to the handler.
            for (const auto& item : items) item();
        }
        t.Close(n);
    } catch (const rt::RuntimeError& e) {
        t.CloseAll();
        // A file or folder that is not there is the normal first start: nothing is reported and
        // the flag stays clear, so SaveSettingsAtExit will create the file.
        if (e.number() != rt::err::kFileNotFound && e.number() != rt::err::kPathNotFound) {
            st.SettingsFileDamaged = true;
            suite::ReportUnusableFile(
                path, e.number(), Problem(e),
                "The label settings it gave are used, and the usual settings for the rest.  It is written "
                "again only when you change a setting.",
                suite::BoxTitle(st));
        }
    }
    // Runs whether or not the read succeeded. The type and size in the file are read only to keep
    // the later items in place: a stored type of 5 still ends as 3, and a stored size of 2 as 0.
    DefaultBarCode(st);
    DefaultColours(s);
    s.BarCodeSize = 0;
    s.BarCodeType = kCode39;
}

bool OutLabelSettings(const LabelState& st) {
    const LabelSettingsRecord& s = st.LabelSettings;
    try {
        const std::string folder = st.Station.AppPath + "\\" + std::string(suite::fn::StationFolder);
        // The folder must exist before the file is written in it. A failure to make it lands in
        // the same handler as a failed write.
        if (!files::FolderExists(folder)) files::MkDir(folder);
        suite::ReplaceFile(SettingsPath(st), files::Share::Exclusive, [&](files::FileTable& t, int n) {
            // The file holds no names, so this order must match the items in InLabelSettings. A
            // field added in one place only would shift each value after it.
            t.Write(n, {s.DefaultQuantity, s.BarCodeSize, s.BarCodeType, s.HorizontalOffset, s.VerticalOffset,
                        s.BarCodeDirection, s.DistanceFromTop, s.DistanceFromLeft, s.EntryBoxColour,
                        s.BarCodeBoxColour, s.ProductDbConnected, s.DollarSign, s.ContentMode, s.AutoEnter});
        });
        return true;
    } catch (const rt::RuntimeError& e) {
        suite::ReportUnsavedFile(SettingsPath(st), e.number(), e.description(),
                                 "The label settings of this session were not kept.", suite::BoxTitle(st));
        return false;
    }
}

void SaveSettingsAtExit(LabelState& st) {
    // A damaged file is left alone until the user changes a setting; after that the write replaces
    // it whole.
    if (st.SettingsFileDamaged && !st.SettingsChangedByUser) return;
    OutLabelSettings(st);
}

void InCompanyInfo(LabelState& st, int mode) {
    files::FileTable t;
    const int n = 1;
    std::string text;
    bool lineWithText = false;
    try {
        files::OpenOptions o;
        o.encoding = files::Encoding::UserText;
        t.Open(suite::fn::CompanyInfo, files::Mode::Input, n, o);
        while (!t.Eof(n)) {
            std::string line = t.LineInput(n);
            if (!line.empty()) lineWithText = true;
            text += line + "\r";
        }
        t.Close(n);
    } catch (const rt::RuntimeError&) {
        t.CloseAll();
        // Text gathered before the error is dropped, so a file that fails halfway counts as none.
        st.HasCompanyInfo = 0;
        return;
    }
    // Each line adds a carriage return, so text alone does not prove content. Two empty lines give
    // two carriage returns and still yield 0.
    st.HasCompanyInfo = !text.empty() && lineWithText ? 1 : 0;
    if (!text.empty() && mode == 1) ui::MsgBox(text, ui::vbInformation, "Company Information");
}

std::string PriceFormatFor(const LabelState& st) {
    return st.LabelSettings.DollarSign != 0 ? "$########0.00" : "########0.00";
}

}  // namespace labels
