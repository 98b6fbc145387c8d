#include "store/maker.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/filenames.h"
#include "platform/db/create.h"
#include "platform/db/dao.h"
#include "platform/db/storefiles.h"
#include "platform/files/access.h"
#include "platform/files/create.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/runtime/errors.h"
#include "store/catalogue.h"
#include "store/sample.h"
#include "store/serverstore.h"
#include "store/workfolder.h"

namespace store {

namespace {

namespace fs = std::filesystem;
namespace fn = suite::fn;

using detail::RemoveStaleWork;
using detail::WorkFolder;

constexpr const char* kStoreWork = "store.db.work-";
constexpr const char* kKeysWork = "pkeys.mdb.work-";

// The name in `folder` that matches `name` ignoring case, or `name` itself when there is none.
fs::path Existing(const fs::path& folder, std::string_view name) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (files::SameName(entry.path().filename().string(), name)) return entry.path();
    }
    return folder / std::string(name);
}

bool Exists(const fs::path& folder, std::string_view name) {
    std::error_code ec;
    return fs::exists(Existing(folder, name), ec);
}

// Syncs a folder's names to the disk (TakeAway's removals); a folder gone meanwhile has nothing to sync.
void SyncFolder(const fs::path& folder) {
    try {
        files::Folder::Open(folder.string()).sync();
    } catch (const rt::RuntimeError& e) {
        if (e.number() != rt::err::kPathNotFound) throw;
    }
}

// Puts a finished file of the work folder in place without ever replacing one that is there: false when
// one is (anything at the name, a link included).
bool LinkInto(const fs::path& made, const fs::path& target) {
    try {
        return files::PlaceNew(files::Folder::Open(made.parent_path().string()), made.filename().string(),
                               files::Folder::Open(target.parent_path().string()), target.filename().string(),
                               true);
    } catch (const rt::RuntimeError& e) {
        throw rt::RuntimeError(rt::err::kPathFileAccess,
                               "Cannot put " + target.string() + " in place: " + files::Reason(e, target.string()) + ".");
    }
}

// What a run put in place in the data folder and beside it, the order it did: a run that fails takes it
// away again (TakeAway), so that it leaves the folder as it found it.
struct Laid {
    std::vector<fs::path> files;
    std::vector<fs::path> folders;
};

// True when the folder was made here.
bool MakeFolder(const fs::path& folder) {
    if (fs::exists(Existing(folder.parent_path(), folder.filename().string()))) return false;
    try {
        files::MakeFolders(folder.string());
    } catch (const rt::RuntimeError& e) {
        throw rt::RuntimeError(rt::err::kPathFileAccess, "Cannot make the folder " + folder.string() + ": " +
                                                             files::Reason(e, folder.string()) + ".");
    }
    return true;
}

void MakeFolder(const fs::path& folder, Laid& laid) {
    if (MakeFolder(folder)) laid.folders.push_back(folder);
}

// Removes what `laid` holds, the last first (a folder only when empty); the names that could not be
// removed, joined by ", " (empty when everything went).
std::string TakeAway(const Laid& laid) {
    std::string left;
    auto leftBehind = [&](const fs::path& p) { left += (left.empty() ? "" : ", ") + p.string(); };
    for (auto f = laid.files.rbegin(); f != laid.files.rend(); ++f) {
        std::error_code ec;
        if (!fs::remove(*f, ec) && fs::exists(*f)) leftBehind(*f);
        else if (ec) leftBehind(*f);
    }
    for (auto d = laid.folders.rbegin(); d != laid.folders.rend(); ++d) {
        std::error_code ec;
        if (fs::is_empty(*d, ec) && !ec) fs::remove(*d, ec);
        if (fs::exists(*d, ec)) leftBehind(*d);
    }
    for (const fs::path& f : laid.files) SyncFolder(f.parent_path());
    return left;
}

// Inside a catch: takes away what the run laid and throws again, or says what could not be taken away.
[[noreturn]] void TakeAwayAndRethrow(const Laid& laid) {
    const std::string left = TakeAway(laid);
    if (!left.empty()) {
        throw rt::RuntimeError(rt::err::kPathFileAccess, "The store was not laid, and what it had made could "
                                                         "not be removed: " + left + ".");
    }
    throw;
}

// Folders the programs expect: "archives" and "posbakup" beside the data folder (under the root),
// "Backup", "reports" and "images" under the program folder.
void MakeProgramFolders(const fs::path& programFolder, bool withRootFolders, Laid& laid) {
    if (withRootFolders) {
        MakeFolder(programFolder / std::string(fn::Archives), laid);
        MakeFolder(programFolder / std::string(fn::PosBackup), laid);
    }
    MakeFolder(programFolder / std::string(fn::Backup), laid);
    MakeFolder(programFolder / std::string(fn::Reports), laid);
    MakeFolder(programFolder / std::string(fn::Images), laid);
}

// A marker file that is missing or empty gets the text, put in place whole; one with content is kept.
void WriteMarker(const fs::path& folder, std::string_view name, const std::string& text, Laid& laid) {
    fs::path file = Existing(folder, name);
    std::error_code ec;
    if (fs::exists(file, ec) && fs::file_size(file, ec) > 0) return;
    const bool wasThere = fs::exists(file, ec);
    try {
        files::CreatedFile out =
            files::CreatedFile::At(file.string(), {.way = files::Way::ReplaceWhole, .storeFile = true});
        out.write(text);
        out.commit();
    } catch (const rt::RuntimeError& e) {
        throw rt::RuntimeError(rt::err::kPathFileAccess,
                               "Cannot write " + file.string() + ": " + files::Reason(e, file.string()) + ".");
    }
    if (!wasThere) laid.files.push_back(file);
}

const db::DatabaseDef& Def(std::string_view fileName) { return *FindDatabase(fileName); }

// Builds a standalone database in the work folder (filled by `fill`) and links it in as `target`,
// unless a file of that name is there already. True when it was laid.
bool LayStandalone(const fs::path& workFolder, const fs::path& targetFolder, std::string_view fileName,
                   const std::function<void(db::Workspace&, const std::string&)>& fill) {
    if (Exists(targetFolder, fileName)) return false;
    fs::path made = workFolder / std::string(fileName);
    db::CreateDatabaseFile(made.string(), Def(fileName));
    if (fill) {
        db::Workspace ws;
        fill(ws, made.string());
    }
    return LinkInto(made, targetFolder / std::string(fileName));
}

// The rows of a new store, or of the sample store, into the store of `dataFolder`.
void FillStore(const std::string& dataFolder, bool sample) {
    db::Workspace ws;
    detail::FillNewStore(ws, dataFolder);
    if (sample) detail::FillSampleStore(ws, dataFolder);
}

// What a data folder holds beside its store: the product keys (on the machine that holds the data the
// station folder is the data folder: the product keys of its register live beside the store), the
// integrator's database, server.ini and net.id; and the program folders.
void LayBesideTheStore(const fs::path& folder, const fs::path& work, bool sample, Laid& laid) {
    if (LayStandalone(work, folder, fn::PKeys, [sample](db::Workspace& ws, const std::string& path) {
            detail::FillProductKeys(ws, path, sample);
        }))
        laid.files.push_back(folder / std::string(fn::PKeys));
    if (LayStandalone(work, folder, fn::InvData, nullptr)) laid.files.push_back(folder / std::string(fn::InvData));

    WriteMarker(folder, fn::ServerMarker, "This machine holds the data of the store.\r\n", laid);
    WriteMarker(folder, fn::NetId, "Data folder of the store.\r\n", laid);
    MakeProgramFolders(folder.parent_path(), true, laid);
}

// The names that stand in a folder now (none when it cannot be read).
std::set<std::string> NamesIn(const fs::path& folder) {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) names.insert(entry.path().filename().string());
    return names;
}

// Runs a store's finish (FinishStore): when it fails, the names it put in the data folder and in the
// images folder beside it go again before the failure goes on.
void Finish(const FinishStore& finish, const fs::path& folder, const std::string& storeFolder) {
    if (!finish) return;
    const std::vector<fs::path> folders = {folder, folder.parent_path() / std::string(fn::Images)};
    std::vector<std::set<std::string>> before;
    for (const fs::path& f : folders) before.push_back(NamesIn(f));
    try {
        finish(folder.string(), storeFolder);
    } catch (...) {
        for (size_t i = 0; i < folders.size(); ++i) {
            for (const std::string& name : NamesIn(folders[i])) {
                std::error_code ec;
                if (!before[i].count(name) && !fs::is_directory(fs::symlink_status(folders[i] / name, ec)))
                    fs::remove(folders[i] / name, ec);
            }
            SyncFolder(folders[i]);
        }
        throw;
    }
}

fs::path ResolveFolder(const std::string& folder) {
    std::string resolved = files::ResolvePath(folder);
    while (resolved.size() > 1 && resolved.back() == '/') resolved.pop_back();
    return fs::path(resolved);
}

}  // namespace

void RegisterWithLayer() {
    db::RegisterSharedDatabases(SharedDatabases());
    files::SetStoreFiles(suite::StoreFolderKinds());
}

bool holds_store(const std::string& dataFolder) {
    fs::path folder = ResolveFolder(dataFolder);
    std::error_code ec;
    return fs::is_directory(folder, ec) && db::HoldsStore(folder.string());
}

int add_missing_indexes(const std::string& dataFolder) {
    const std::string folder =
        !dataFolder.empty() && (dataFolder.back() == '/' || dataFolder.back() == '\\') ? dataFolder : dataFolder + "/";
    int made = 0;
    db::Workspace ws = db::DBEngine::Workspaces(0);
    for (const db::DatabaseDef& def : Catalogue()) {
        if (!def.shared) continue;
        db::Database d = ws.OpenDatabase(folder + def.fileName);
        try {
            for (const db::TableDef& want : def.tables) {
                db::TableDef held;
                try {
                    held = d.TableDef(want.name);
                } catch (const rt::RuntimeError& e) {
                    if (e.number() == 3265) continue;  // a table the store lacks is no index's to mend
                    throw;
                }
                for (const db::IndexDef& index : want.indexes)
                    if (!FindIndex(held, index.name) && d.AddIndex(want.name, index)) ++made;
            }
        } catch (...) {
            d.Close();
            throw;
        }
        d.Close();
    }
    return made;
}

namespace {

// A data or station folder users other than the store's can write would hand them the store as it is
// laid (its work folder, its files) and no program would use it: refused, with the programs' own text,
// before anything is laid in it (a folder this run made goes again). Else its group is the store's: what
// is laid there is for its users.
void RefuseFolderOthersCanWrite(const fs::path& folder, Laid& laid) {
    if (const std::string why = files::DataFolderRefusal(folder.string()); !why.empty()) {
        const std::string text = files::DataFolderRefusalText(folder.string(), why);
        TakeAway(laid);
        throw rt::RuntimeError(rt::err::kPathFileAccess, text);
    }
    files::TakeStoreGroupOf(folder.string());
}

// The data folder a store is laid into: made when missing, StoreExists when it holds a store.
fs::path NewStoreFolder(const std::string& dataFolder, Laid& laid) {
    fs::path folder = ResolveFolder(dataFolder);
    if (holds_store(folder.string())) {
        throw StoreExists("The folder " + folder.string() + " already holds a store; nothing was changed.");
    }
    MakeFolder(folder, laid);
    RegisterWithLayer();
    RefuseFolderOthersCanWrite(folder, laid);
    // A maker that was stopped half-way leaves only its work folder: nothing of it is in use.
    RemoveStaleWork(folder, kStoreWork);
    RemoveStaleWork(folder, detail::kServerWork);  // LayServerStore's
    return folder;
}

}  // namespace

void make_data_folder(const std::string& dataFolder, Contents contents, const FinishStore& finish) {
    Laid laid;
    const fs::path folder = NewStoreFolder(dataFolder, laid);
    const bool sample = contents == Contents::Sample;

    bool linked = false;
    std::optional<WorkFolder> work;
    try {
        work.emplace(folder, kStoreWork);
        db::CreateStore(work->path().string());
        FillStore(work->path().string(), sample);
        LayBesideTheStore(folder, work->path(), sample, laid);
        Finish(finish, folder, work->path().string());
        // Last, the store itself: while it is missing the folder holds no store, and a new run starts over.
        linked = LinkInto(work->path() / std::string(fn::Store), Existing(folder, fn::Store));
    } catch (...) {
        // What this run laid beside a store it could not lay goes with it, its work folder first (a data
        // folder this run made is then empty, and goes too).
        work.reset();
        TakeAwayAndRethrow(laid);
    }
    if (!linked) {
        // Another run laid its store meanwhile: what stands beside it is that store's.
        throw StoreExists("The folder " + folder.string() + " already holds a store; nothing was changed.");
    }
}

void make_server_data_folder(const std::string& dataFolder, const std::string& conninfo, Contents contents,
                             const FinishStore& finish) {
    CheckConnectionText(conninfo);  // a text that cannot be a server file leaves no folder behind
    Laid laid;
    const fs::path folder = NewStoreFolder(dataFolder, laid);
    const bool sample = contents == Contents::Sample;
    // The server file comes last, once the store on the server is whole and the folder's own files are
    // there; a database that holds a store is refused before the folder gets anything. A run that fails
    // after it laid files beside the store takes them away (the store on the server is dropped by
    // LayServerStore), so that the folder is as it was; what it cannot take away, it names.
    try {
        LayServerStore(conninfo, folder.string(), [&](const std::string& serverWork) {
            FillStore(serverWork, sample);
            WorkFolder work(folder, kStoreWork);
            LayBesideTheStore(folder, work.path(), sample, laid);
            Finish(finish, folder, serverWork);
        });
    } catch (const rt::RuntimeError& e) {
        // Another run that laid a store in the folder meanwhile: what stands beside it is that store's.
        if (e.number() == rt::err::kFileAlreadyExists && holds_store(folder.string()))
            throw StoreExists("The folder " + folder.string() + " already holds a store; nothing was changed.");
        const std::string left = TakeAway(laid);
        const std::string told =
            left.empty() ? std::string() : " It could not remove what it had made: " + left + ".";
        if (e.number() != rt::err::kFileAlreadyExists) throw rt::RuntimeError(e.number(), e.description() + told);
        throw rt::RuntimeError(rt::err::kFileAlreadyExists,
                               "The database that \"" + conninfo + "\" names already holds a store; " +
                                   (left.empty() ? "nothing was changed." : "the store was not laid." + told));
    } catch (...) {
        TakeAwayAndRethrow(laid);
    }
}

bool make_station_folder(const std::string& programFolder) {
    fs::path program = ResolveFolder(programFolder);
    Laid kept;  // a station folder's run keeps what it made
    MakeFolder(program);
    fs::path station = Existing(program, fn::StationFolder);
    Laid made;
    MakeFolder(station, made);
    RefuseFolderOthersCanWrite(station, made);
    MakeProgramFolders(program, false, kept);
    if (Exists(station, fn::PKeys)) return false;
    RemoveStaleWork(station, kKeysWork);
    WorkFolder work(station, kKeysWork);
    return LayStandalone(work.path(), station, fn::PKeys, [](db::Workspace& ws, const std::string& path) {
        detail::FillProductKeys(ws, path, false);
    });
}

}  // namespace store
