#include "office/main/startup.h"

#include <chrono>
#include <exception>
#include <thread>

#include "common/contextids.h"
#include "common/damagedfile.h"
#include "common/datafolder.h"
#include "common/fieldhelpers.h"
#include "common/filenames.h"
#include "common/officerules.h"
#include "common/onecopy.h"
#include "common/rights.h"
#include "common/settingsfiles.h"
#include "common/stationfile.h"
#include "common/workdoubt.h"
#include "office/close/periodclose.h"
#include "office/close/qbexport.h"
#include "office/dbwindow/querybuilder.h"
#include "office/dbwindow/recordform.h"
#include "office/purchasing/quickproduct.h"
#include "office/documents/docframe.h"
#include "office/core/settings.h"
#include "platform/db/dao.h"
#include "platform/db/db_errors.h"
#include "platform/files/folders.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/prompts.h"
#include "store/maker.h"
#include "store/passwords.h"

namespace office {
namespace {

// A step whose run-time error is not worth ending the program for: it is skipped. Memory run out is not:
// the start stops with its box (the program's start tells it), never going on half done.
template <typename F>
void Skip(F&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        if (rt::NumberOf(e) == rt::err::kOutOfMemory) throw;
    }
}

const char* kEnds = "The back office will close.";

// The indexes the store lacks made (store::add_missing_indexes). One that cannot be made now because
// another station holds the store is made at a later start, without a word; any other failure (a full
// disk, a folder or store that cannot be written, a damaged file) is told, and the office goes on without
// it. A data folder that holds no store has none to mend (what needs the store says so when it is used).
void MakeMissingIndexes(OfficeState& st) {
    std::string why;
    try {
        if (!store::holds_store(st.Station.DataPath)) return;
        store::add_missing_indexes(st.Station.DataPath);
        return;
    } catch (const rt::RuntimeError& e) {
        const int n = e.number();
        if (db::IsLockError(n) || n == db::err::kFileInUse || n == db::err::kTableExclusive ||
            n == db::err::kCouldNotLockFile)
            return;
        why = rt::DescriptionOf(e);
    } catch (const std::exception& e) {
        why = rt::DescriptionOf(e);
    }
    ui::MsgBox("The indexes the store's tables lack were not made: " + why +
                   "\n\nThe back office goes on without them and tries again at its next start.",
               ui::vbOKOnly + ui::vbExclamation, suite::BoxTitle(st));
}

}  // namespace

StartResult StartUp(OfficeState& st, OfficeScreen& screen, const std::string& lockFolder) {
    StartResult r;
    // 1. The program folder, without a trailing backslash.
    auto& app = st.Station.AppPath;
    if (!app.empty() && (app.back() == '\\' || app.back() == '/') && app.size() > 1) app.pop_back();
    // 2. One copy per station.
    r.lock = suite::TakeProgramLock(suite::fn::OfficeProgram,
                                    lockFolder.empty() ? dev::InstanceLock::StationLockFolder(st.Station.AppPath)
                                                       : lockFolder,
                                    "Selvo POS");
    if (!r.lock) return r;
    // 5. The station file's first three items, when it exists.
    Skip([&] {
        const std::string sdata = suite::StationFilePath(st, suite::fn::StationSettings);
        if (!files::FileExists(sdata)) return;
        StationSettingsRecord s = st.StationSettings;
        const suite::StationFileRead read = suite::ReadStationFile(sdata, s);
        suite::NoteStationFileRead(st, sdata, read);  // named if the station is left without a server path
        if (read.Items >= 1) st.StationSettings.ServerMode = s.ServerMode;
        if (read.Items >= 2) st.StationSettings.ServerPath = s.ServerPath;
        if (read.Items >= 3) st.StationSettings.RetryCount = s.RetryCount;
    });
    // 6 to 9. The data folder.
    if (!suite::FindDataFolder(st, "Selvo Station Identified")) return r;
    // 10. misc32.tvy; a data folder that cannot be reached ends the program.
    st.FormArgs.ModeWord = 0;
    if (!InMiscInfo(st) || st.FormArgs.ModeWord == 99) return r;
    // 11.
    st.Station.PlatformId = 2;
    // 12. The settings cells and levels: without them nobody may enter.
    try {
        if (!GetSystemDefaults(st, 0)) return r;
    } catch (const std::exception& e) {
        ui::MsgBox(rt::DescriptionOf(e) + "\n\n" + kEnds, ui::vbOKOnly + ui::vbCritical, suite::BoxTitle(st));
        return r;
    }
    // 13.
    Skip([&] { InSptOnlyFile(st); });
    // 14.
    st.Station.MessageTitle = kMessageTitle;
    st.ProgramTitle = kMessageTitle;
    // 15.
    Skip([&] { screen.ShowSplash(true); });
    // 16.
    Skip([&] {
        suite::HelpInit(st.Help, st.Station.AppPath, suite::kRegisterHelpFile);
        suite::HelpWindowPos(st.Help, 374, 1, 650, 1023);
    });
    // 17.
    SetQuantityFormat(st);
    st.Station.MoneyFormat = st.Settings.cell(5) == 0 ? "$########0.00" : "########0.00";
    // 18. From here on, shut-down writes back what was changed.
    Skip([&] { InQBVendor(st); });
    suite::InFontsFile(st);
    st.Saved.FontSettings = st.FontSettings;
    // 19.
    Skip([&] {
        screen.ShowMain();
        screen.LetEventsRun();
    });
    r.outcome = StartOutcome::Ended;
    try {
        // 20 and 21: an error here ends the program rather than letting somebody in.
        if (st.Settings.AuthLevels[0] != 0 && !screen.LogIn()) return r;
        if (CheckAuthorization(st, AuthFunction::AccessOffice) != 0) return r;
    } catch (const std::exception& e) {
        ui::MsgBox(rt::DescriptionOf(e) + "\n\n" + kEnds, ui::vbOKOnly + ui::vbCritical, suite::BoxTitle(st));
        return r;
    }
    // A store made before indexes its tables now carry gets them, once (a large transaction log takes
    // some seconds); a store that has them is only read.
    MakeMissingIndexes(st);
    // 22.
    Skip([&] {
        screen.LetEventsRun();
        InGridDefs(st);
    });
    // Work whose save the server did not tell about when the office last ran (a close, a clearing, a
    // purchase order received, a batch run) is asked about now, and what became of it told: not only when
    // the same work is run again.
    Skip([&] {
        suite::SettleKept(st, suite::BoxTitle(st),
                          {PeriodCloseInDoubt(st), {"clearing ", {}}, {"Round Column", {}}, {"account maintenance ", {}},
                           {"office product import", {}}, {"receiving ", {}}, {"purchase orders made", {}},
                           {"ordering", {}}, TypedUpdateInDoubt(), RecordAddInDoubt(), {kQuickSaveWork, {}},
                           QBMarksInDoubt()});
    });
    // 23.
    st.StartupFlag = 1;
    r.outcome = StartOutcome::Running;
    return r;
}

int16_t CheckAuthorization(const OfficeState& st, int16_t function, const suite::rights::Site& site) {
    return suite::CheckAuthorization(st, st.OfficeUser.Level, function, 0, site);
}

bool LockSystem(OfficeState& st, OfficeScreen& screen) {
    try {
        if (!screen.LogIn()) return false;
        return CheckAuthorization(st, AuthFunction::AccessOffice) == 0;
    } catch (const std::exception& e) {
        ui::MsgBox(rt::DescriptionOf(e) + "\n\n" + kEnds, ui::vbOKOnly + ui::vbCritical, suite::BoxTitle(st));
        return false;
    }
}

void Activate(OfficeState& st, OfficeScreen& screen) {
    if (st.StartupFlag == 1) {
        const double start = rt::SteadySeconds();
        // While the splash shows, the store is opened once and let go: its connection waits idle with the
        // store's definitions read, so the first window that opens a table (the product grid from the
        // toolbar) takes it up without reading them again.
        Skip([&] { db::DBEngine::Workspaces(0).OpenDatabase(suite::DataFilePath(st, suite::fn::Products)).Close(); });
        while (rt::SteadySeconds() - start < 2.0) {
            screen.LetEventsRun();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        screen.ShowSplash(false);
        screen.LetEventsRun();
        st.StartupFlag = 0;
    }
    screen.SetCaption(st.Station.MessageTitle);
}

void ShutDown(OfficeState& st) {
    if (st.FontSettings.FontSize > 0) {
        Skip([&] { OutFontsFile(st); });
        Skip([&] { GetSystemDefaults(st, 1); });
        Skip([&] { OutMiscInfo(st); });
        Skip([&] { OutSptOnlyFile(st); });
    }
    Skip([&] { suite::HelpQuit(st.Help); });
}

LogInResult CheckLogIn(OfficeState& st, const std::string& typedId, std::string& typedPassword) {
    struct Wipe {
        std::string& s;
        ~Wipe() {
            std::fill(s.begin(), s.end(), '\0');
            s.clear();
        }
    } wipe{typedPassword};
    const std::string id = rt::UCase(rt::Trim(typedId));
    std::string stored;
    bool found = false;
    try {
        db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(suite::DataFilePath(st, suite::fn::Employee));
        db::Recordset rs = d.OpenRecordset("employee", db::dbOpenTable);
        rs.setIndex("Employee ID");
        rs.Seek("=", {id});
        if (!rs.NoMatch()) {
            found = true;
            stored = suite::NullToText(rs("Password"));
            const int64_t level = suite::NullToZero(rs("Level")).toInt64();
            st.OfficeUser.Level = level < 0 || level > 99 ? int16_t{0} : static_cast<int16_t>(level);
        }
        rs.Close();
        d.Close();
    } catch (const rt::RuntimeError& e) {
        ui::MsgBox(e.description() + "\n\nThe employee database " +
                       suite::ShownPath(suite::DataFilePath(st, suite::fn::Employee)) + " cannot be read.",
                   ui::vbOKOnly + ui::vbCritical, suite::BoxTitle(st));
        return LogInResult::NoDatabase;
    }
    if (!found) {
        ui::MsgBox("Employee ID not found for:\r" + id, ui::vbOKOnly + ui::vbCritical, suite::BoxTitle(st));
        return LogInResult::NotFound;
    }
    const bool match = store::PasswordMatches(stored, typedPassword);
    std::fill(stored.begin(), stored.end(), '\0');
    if (!match) {
        ui::MsgBox("Invalid Password", ui::vbOKOnly + ui::vbCritical, "Access Denied");
        return LogInResult::WrongPassword;
    }
    return LogInResult::LoggedIn;
}

}  // namespace office
