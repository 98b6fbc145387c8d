/*
 * Keeps the touch settings in a text file of eight items and tracks the file's condition in
 * TouchFileHealth. gettouchdefs has to run before puttouchdefs, since a file that was not read is
 * not written, and a damaged one is rewritten only after the touch options were saved in this run.
 * Reading, writing and TouchDefsText share one item order: the four colours, DisplayMode,
 * ReturnToPageZero, DisplayCycle, MousePointer.
 */
#include "register/sales/touchdefs.h"

#include <filesystem>

#include "common/damagedfile.h"
#include "common/filenames.h"
#include "platform/files/filetable.h"
#include "platform/files/paths.h"
#include "platform/runtime/errors.h"
#include "register/core/lockretry.h"

namespace {

std::string TouchPath(const RegisterState& st) { return StationFilePath(st, suite::fn::TouchDefs); }

// A path that cannot be resolved and a size that cannot be had both give -1, which gettouchdefs
// treats like an empty file.
int64_t SizeOf(const std::string& path) {
    try {
        std::error_code ec;
        const auto size = std::filesystem::file_size(files::ResolvePath(path), ec);
        return ec ? -1 : static_cast<int64_t>(size);
    } catch (const rt::RuntimeError&) {
        return -1;
    }
}

}  // namespace

std::string TouchDefsText(const TouchSettingsRecord& t) {
    std::string out;
    for (int64_t v : {int64_t{t.LetterKeyColour}, int64_t{t.FunctionKeyColour}, int64_t{t.PageZeroKeyColour},
                      int64_t{t.PageKeyColour}, int64_t{t.DisplayMode}, int64_t{t.ReturnToPageZero},
                      int64_t{t.DisplayCycle}, int64_t{t.MousePointer}}) {
        out += std::to_string(v) + "\r\n";
    }
    return out;
}

void gettouchdefs(RegisterState& st, TouchFileHealth& health) {
    const std::string path = TouchPath(st);
    health.Damaged = false;
    health.Read = true;
    // KeyPage is not among the file's items, so it is set aside here and put back into whichever
    // record replaces the settings.
    const int16_t keyPage = st.TouchSettings.KeyPage;
    const int64_t size = SizeOf(path);
    if (size <= 0) {
        // Missing or empty: the defaults, and the file is written at shutdown.
        st.TouchSettings = TouchSettingsRecord{};
        st.TouchSettings.KeyPage = keyPage;
        return;
    }
    // Items go into a fresh record one by one, so that what was read before a damage stays.
    TouchSettingsRecord t;
    files::FileTable f;
    const int n = 1;
    try {
        f.Open(path, files::Mode::Input, n);
        t.LetterKeyColour = f.InputInt32(n);
        t.FunctionKeyColour = f.InputInt32(n);
        t.PageZeroKeyColour = f.InputInt32(n);
        t.PageKeyColour = f.InputInt32(n);
        t.DisplayMode = f.InputInt16(n);
        t.ReturnToPageZero = f.InputInt16(n);
        t.DisplayCycle = f.InputInt16(n);
        t.MousePointer = f.InputInt16(n);
        f.Close(n);
    } catch (const rt::RuntimeError& e) {
        f.CloseAll();
        health.Damaged = true;
        const std::string problem = e.number() == rt::err::kInputPastEnd ? "it ends before its 8 items"
                                    : e.number() == rt::err::kTypeMismatch || e.number() == rt::err::kOverflow
                                        ? "an item is not a number"
                                        : e.description();
        suite::ReportUnusableFile(path, e.number(), problem,
                          "The touch keys use what could be read and the defaults for the rest; the file is "
                          "written again only when the touch options are saved.",
                          RegisterTitle(st));
    }
    t.KeyPage = keyPage;
    // This runs after a failed read too: if the fifth item is text, the four colours read from the
    // file are kept, and DisplayMode and the items after it have the record's defaults.
    st.TouchSettings = t;
}

void puttouchdefs(RegisterState& st, const TouchFileHealth& health) {
    const TouchSettingsRecord& t = st.TouchSettings;
    if (t.LetterKeyColour == 0 && t.PageZeroKeyColour == 0) return;
    if (!health.Read) return;
    if (health.Damaged && !health.SavedThisRun) return;
    files::FileTable f;
    const int n = 1;
    try {
        f.Open(TouchPath(st), files::Mode::Output, n, {.replaceWhole = true, .storeFile = true});
        // The order must stay that of the reads in gettouchdefs, because the items carry no names
        // and are told apart by position alone.
        for (int32_t v : {t.LetterKeyColour, t.FunctionKeyColour, t.PageZeroKeyColour, t.PageKeyColour})
            f.Write(n, {files::Value(static_cast<long>(v))});
        for (int16_t v : {t.DisplayMode, t.ReturnToPageZero, t.DisplayCycle, t.MousePointer})
            f.Write(n, {files::Value(v)});
        f.Close(n);
    } catch (const rt::RuntimeError& e) {
        // When Open itself failed there is nothing to give up; otherwise the unfinished output is
        // abandoned instead of being closed like a complete file.
        if (f.IsOpen(n)) f.Abandon(n);
        suite::ReportUnsavedFile(TouchPath(st), e.number(), e.description(),
                                 "The touch key colours and display settings of this session were not kept.",
                                 RegisterTitle(st));
    }
}
