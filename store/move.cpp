#include "store/move.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <signal.h>
#include <sodium.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

#include "platform/db/create.h"
#include "platform/db/dbfiles.h"
#include "platform/db/db_errors.h"
#include "platform/db/storefiles.h"
#include "platform/files/create.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/files/reading.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"
#include "store/maker.h"
#include "store/serverstore.h"
#include "store/workfolder.h"

namespace store {

namespace moving {

namespace fs = std::filesystem;

std::function<void()>& BeforeSwitch() {
    static std::function<void()> hook;
    return hook;
}

constexpr std::string_view kWorkPrefix = "~move-";

fs::path DataFolderOf(const std::string& folder) {
    std::string resolved;
    try {
        resolved = files::ResolvePath(folder);
    } catch (const rt::RuntimeError&) {
        throw MoveFailed("The folder " + folder + " cannot be reached; nothing was changed.", 0);
    }
    while (resolved.size() > 1 && resolved.back() == '/') resolved.pop_back();
    std::error_code ec;
    if (!fs::is_directory(resolved, ec)) throw MoveFailed("There is no folder " + folder + "; nothing was changed.", 0);
    return fs::path(resolved);
}

// The file of that name in the folder whatever its case, when there is one.
std::optional<fs::path> FileIn(const fs::path& folder, std::string_view name) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (entry.is_regular_file(ec) && files::SameName(entry.path().filename().string(), name)) return entry.path();
    }
    return std::nullopt;
}

// Puts the finished file `from` (in the move's own folder) in place as `to` only when nothing is there:
// synced, renamed in, its folder synced.
void PutNew(const fs::path& from, const fs::path& to) {
    int error = 0;
    try {
        if (files::PlaceNew(files::Folder::Open(from.parent_path().string()), from.filename().string(),
                            files::Folder::Open(to.parent_path().string()), to.filename().string(), true))
            return;
        error = EEXIST;
    } catch (const rt::RuntimeError& e) {
        throw MoveFailed("The file " + to.string() + " could not be laid (" + e.description() + ").", 0);
    }
    throw MoveFailed("The file " + to.string() + " could not be laid (" + std::strerror(error) + ").", 0);
}

// The file of the store to move (`file`, whatever its case), refused when there is none or when the folder
// holds the other kind (`other`: the store is `where` already).
fs::path StoreToMove(const fs::path& data, const char* file, const char* kind, const char* other, const char* where) {
    RegisterWithLayer();
    const std::optional<fs::path> found = FileIn(data, file);
    if (found && FileIn(data, other))
        throw MoveFailed("The folder " + data.string() + " holds both " + db::kStoreFileName + " and " +
                             db::kServerFileName +
                             ", as a move stopped at its switch leaves it (each then holds the whole store, as it "
                             "was checked). The stations refuse the folder until one of them goes: rename " +
                             db::kStoreFileName + " aside to keep the store on the server, or " + db::kServerFileName +
                             " aside to keep the store file. Nothing was changed.",
                         0);
    if (FileIn(data, other))
        throw MoveFailed("The store in " + data.string() + " is " + where + " already (" + other +
                             "); nothing was changed.",
                         0);
    if (!found)
        throw MoveFailed("The folder " + data.string() + " holds no store" + kind + "; nothing was changed.", 0);
    return *found;
}

// The old store's file renamed aside, the last step of a switch: the new store (`where`) is in use already.
void SetAside(const fs::path& file, const fs::path& moved, const std::string& where) {
    const auto failed = [&](const std::string& reason) {
        return MoveFailed("The store is " + where + ", but " + file.string() + " could not be renamed (" + reason +
                              "): rename it to " + moved.filename().string() +
                              " by hand; until then the stations refuse the folder.",
                          0);
    };
    try {
        const files::Folder folder = files::Folder::Open(file.parent_path().string());
        if (const int error = files::RenameNoReplace(folder.fd(), file.filename().string(), folder.fd(),
                                                     moved.filename().string());
            error != 0)
            throw failed(std::strerror(error));
        folder.sync();
    } catch (const rt::RuntimeError& e) {
        throw failed(e.description());
    }
}

// `<name>.moved-<yyyymmdd-hhmmss>` beside it, a name no file has yet.
fs::path MovedName(const fs::path& file) {
    const rt::DateParts p = rt::SplitDate(rt::Now());
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", p.year, p.month, p.day, p.hour, p.minute,
                  p.second);
    fs::path moved = file.string() + ".moved-" + stamp;
    std::error_code ec;
    for (int n = 2; fs::exists(moved, ec); ++n) moved = file.string() + ".moved-" + stamp + "-" + std::to_string(n);
    return moved;
}

// The move's own folder inside the data folder (one file system, so the new store file is renamed into
// place): the copies and the new store until the switch. Folders of moves that were stopped go first.
class MoveWork {
public:
    explicit MoveWork(const fs::path& data) {
        detail::RemoveStaleWork(data, kWorkPrefix);
        std::error_code ec;
        path_ = data / (std::string(kWorkPrefix) + std::to_string(::getpid()));
        fs::remove_all(path_, ec);
        for (const fs::path& folder : {path_, copies(), store()}) {
            try {
                files::MkDir(folder.string());
            } catch (const rt::RuntimeError& e) {
                // What was made of it goes: the destructor of an object not made does not run.
                fs::remove_all(path_, ec);
                throw MoveFailed("The folder " + folder.string() + " could not be made (" +
                                     files::Reason(e, folder.string()) + "); nothing was changed.",
                                 0);
            }
        }
    }
    ~MoveWork() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    MoveWork(const MoveWork&) = delete;
    MoveWork& operator=(const MoveWork&) = delete;
    fs::path copies() const { return path_ / "copies"; }
    fs::path store() const { return path_ / "store"; }

private:
    fs::path path_;
};

std::string Hex(const unsigned char* bytes, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

std::string LayerText(const rt::RuntimeError& e) {
    return e.description() + " (error " + std::to_string(e.number()) + ")";
}

// A station still has a database of the store open: the move is refused, naming the machines connected to
// the store when they are known (a store on a server knows its sessions' station names).
class StoreInUse : public MoveFailed {
public:
    StoreInUse(const std::string& database, const std::vector<std::string>& machines)
        : MoveFailed(Text(database, machines), db::err::kFileInUse), database_(database) {}
    const std::string& database() const { return database_; }

private:
    static std::string Text(const std::string& database, const std::vector<std::string>& machines) {
        std::string text =
            "The store is in use: " + database + " is open at a station or in another program (error 3045)";
        for (size_t i = 0; i < machines.size(); ++i)
            text += (i ? ", " : "; connected to the store's server: ") + machines[i];
        return text + ". Close the programs on every station, then move the store again. Nothing was changed.";
    }
    std::string database_;
};

// The station names of the sessions on the store's server database (other than the one asking), read with
// the server file's own keys; none when the server cannot be asked.
std::vector<std::string> ServerSessions(const fs::path& serverFile) {
    std::vector<std::string> keys, values;
    std::string bytes;
    try {
        bytes = files::ReadWholeFile(serverFile.string(), 64 * 1024);
    } catch (const rt::RuntimeError&) {
        return {};  // a server file that cannot be read names no server to ask
    }
    for (size_t at = 0; at < bytes.size();) {
        size_t end = bytes.find('\n', at);
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        if (key == "host" || key == "port" || key == "dbname" || key == "user" || key == "sslmode") {
            keys.push_back(key);
            values.push_back(line.substr(eq + 1));
        }
    }
    keys.push_back("connect_timeout");
    values.push_back("10");
    std::vector<const char*> k, v;
    for (size_t i = 0; i < keys.size(); ++i) {
        k.push_back(keys[i].c_str());
        v.push_back(values[i].c_str());
    }
    k.push_back(nullptr);
    v.push_back(nullptr);
    std::unique_ptr<PGconn, void (*)(PGconn*)> c(PQconnectdbParams(k.data(), v.data(), 0), PQfinish);
    std::vector<std::string> names;
    if (PQstatus(c.get()) != CONNECTION_OK) return names;
    PGresult* r = PQexec(c.get(), "SELECT DISTINCT application_name FROM pg_stat_activity WHERE datname = "
                                  "current_database() AND pid <> pg_backend_pid() AND application_name <> '' "
                                  "ORDER BY 1");
    if (PQresultStatus(r) == PGRES_TUPLES_OK)
        for (int i = 0; i < PQntuples(r); ++i) names.emplace_back(PQgetvalue(r, i, 0));
    PQclear(r);
    return names;
}

// Every logical database of the old store, held exclusively (read-only: the old store is never written)
// from the start of the move to its end.
std::vector<std::pair<std::string, db::Database>> HoldStore(db::Workspace& ws, const fs::path& data,
                                                            std::ostream& out) {
    std::vector<std::pair<std::string, db::Database>> held;
    for (const db::DatabaseDef& def : db::SharedDatabases()) {
        try {
            held.emplace_back(def.fileName, ws.OpenDatabase((data / def.fileName).string(), true, true));
        } catch (const rt::RuntimeError& e) {
            for (auto& [name, d] : held) d.Close();
            if (e.number() == db::err::kFileInUse) throw StoreInUse(def.fileName, {});
            throw MoveFailed("The store's " + def.fileName + " cannot be opened: " + LayerText(e) +
                                 ". Nothing was changed.",
                             e.number());
        }
    }
    out << "The store's " << held.size() << " databases are held: no station can open them until the move ends.\n";
    return held;
}

// Copies every held database through the layer (its copy in `copies`) into the new store of the folder
// `into`, then compares
// each table of both. Throws MoveFailed at the first failure or difference.
std::vector<TableSum> CopyAndCheck(db::Workspace& ws, std::vector<std::pair<std::string, db::Database>>& held,
                                   const fs::path& copies, const fs::path& into, std::ostream& out) {
    for (auto& [name, d] : held) {
        const std::string copy = (copies / (name + ".copy")).string();
        try {
            ws.CopyDatabase(d, copy);
            db::RestoreDatabase(copy, (into / name).string());
        } catch (const rt::RuntimeError& e) {
            throw MoveFailed("The store's " + name + " could not be copied: " + LayerText(e) + ".", e.number());
        }
        out << "Copied " << name << ".\n";
    }
    db::Workspace fresh;
    std::vector<TableSum> all;
    for (auto& [name, d] : held) {
        std::vector<TableSum> before, after;
        try {
            before = DatabaseSums(d);
            db::Database moved = fresh.OpenDatabase((into / name).string(), false, true);
            after = DatabaseSums(moved);
            moved.Close();
        } catch (const rt::RuntimeError& e) {
            throw MoveFailed("The store's " + name + " could not be read to check it: " + LayerText(e) + ".",
                             e.number());
        }
        if (before.size() != after.size())
            throw MoveFailed("The new " + name + " holds " + std::to_string(after.size()) + " tables, the old " +
                                 std::to_string(before.size()) + ".",
                             0);
        for (size_t i = 0; i < before.size(); ++i) {
            const TableSum& a = before[i];
            const TableSum& b = after[i];
            if (!files::SameName(a.table, b.table) || a.rows != b.rows || a.sha256 != b.sha256)
                throw MoveFailed("The table " + a.table + " of " + name + " differs after the copy: " +
                                     std::to_string(a.rows) + " rows (SHA-256 " + a.sha256 + ") before, " +
                                     std::to_string(b.rows) + " rows (SHA-256 " + b.sha256 + ") after.",
                                 0);
            out << "  " << name << " " << a.table << ": " << a.rows << " rows, SHA-256 " << a.sha256 << ", equal\n";
            all.push_back(a);
        }
    }
    out << "Every table of the new store is equal to the old (" << all.size() << " tables).\n";
    return all;
}

void RunBeforeSwitch() {
    if (!BeforeSwitch()) return;
    try {
        BeforeSwitch()();
    } catch (const MoveFailed&) {
        throw;
    } catch (const std::exception& e) {
        throw MoveFailed(rt::DescriptionOf(e), 0);
    }
}

// The move back into a store file, under the hold of every database of the store on the server.
std::vector<TableSum> ToFileUnderHold(const fs::path& data, const fs::path& serverFile, std::ostream& out);

}  // namespace moving

std::string CanonicalText(const db::Variant& v) {
    using db::VarKind;
    char tag = '?';
    std::string body;
    char buf[64];
    switch (v.kind()) {
        case VarKind::Null: return "N;";
        case VarKind::Boolean: tag = 'B'; body = v.toBool() ? "-1" : "0"; break;
        case VarKind::Byte: tag = 'b'; body = std::to_string(v.toInt64()); break;
        case VarKind::Integer: tag = 'i'; body = std::to_string(v.toInt64()); break;
        case VarKind::Long: tag = 'l'; body = std::to_string(v.toInt64()); break;
        // Ten-thousandths, exactly as the Currency holds them.
        case VarKind::Currency: tag = 'C'; body = std::to_string(v.toMoney().raw()); break;
        case VarKind::Single:
            tag = 'S';
            std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(static_cast<float>(v.toDouble())));
            body = buf;
            break;
        case VarKind::Double:
            tag = 'D';
            std::snprintf(buf, sizeof buf, "%.17g", v.toDouble());
            body = buf;
            break;
        case VarKind::Date: {
            tag = 'T';
            try {
                const rt::DateParts p = rt::SplitDate(v.toDate());
                std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour,
                              p.minute, p.second);
            } catch (const rt::RuntimeError&) {
                // Outside the calendar the serial itself.
                std::snprintf(buf, sizeof buf, "#%.17g", v.toDate().serial);
            }
            body = buf;
            break;
        }
        case VarKind::Binary: tag = 'X'; body = v.toBytes().data; break;
        case VarKind::Text: tag = 'A'; body = v.toText(); break;
    }
    // The length first: no text can pass for the end of a value and the start of the next.
    return std::string(1, tag) + std::to_string(body.size()) + ":" + body;
}

std::vector<TableSum> DatabaseSums(db::Database& database) {
    if (sodium_init() < 0) throw std::runtime_error("The hash library cannot start.");
    std::vector<TableSum> sums;
    const std::string name = std::filesystem::path(database.Name()).filename().string();
    std::vector<db::TableDef> defs = database.TableDefs();
    // By name: the two engines may list a database's tables in different orders.
    std::sort(defs.begin(), defs.end(), [](const db::TableDef& a, const db::TableDef& b) {
        std::string x = a.name, y = b.name;
        for (char& c : x) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (char& c : y) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return x < y;
    });
    for (const db::TableDef& def : defs) {
        TableSum sum{name, def.name, 0, {}};
        crypto_hash_sha256_state state;
        crypto_hash_sha256_init(&state);
        db::Recordset rs = database.OpenRecordset(def.name, db::dbOpenTable, db::dbReadOnly);
        const int fields = rs.FieldCount();
        std::string row;
        for (; !rs.Eof(); rs.MoveNext()) {
            row.clear();
            for (int i = 0; i < fields; ++i) row += CanonicalText(rs.Fields(i).Value());
            row += '\n';
            crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(row.data()), row.size());
            ++sum.rows;
        }
        rs.Close();
        unsigned char digest[crypto_hash_sha256_BYTES];
        crypto_hash_sha256_final(&state, digest);
        sum.sha256 = moving::Hex(digest, sizeof digest);
        sums.push_back(std::move(sum));
    }
    return sums;
}

std::vector<TableSum> StoreSums(const std::string& dataFolder) {
    RegisterWithLayer();
    db::Workspace ws;
    std::vector<TableSum> all;
    for (const db::DatabaseDef& def : db::SharedDatabases()) {
        db::Database d = ws.OpenDatabase(dataFolder + "/" + def.fileName, false, true);
        for (TableSum& s : DatabaseSums(d)) all.push_back(std::move(s));
        d.Close();
    }
    return all;
}

std::vector<TableSum> MoveToServer(const std::string& dataFolder, const std::string& conninfo, std::ostream& out) {
    namespace fs = std::filesystem;
    const fs::path data = moving::DataFolderOf(dataFolder);
    const fs::path storeFile =
        moving::StoreToMove(data, db::kStoreFileName, "", db::kServerFileName, "on a database server");

    db::Workspace ws;
    auto held = moving::HoldStore(ws, data, out);
    std::vector<TableSum> sums;
    {
        moving::MoveWork work(data);
        // Laid, filled and checked in the work folder; a store that could not be filled is dropped again.
        try {
            LayServerStore(conninfo, work.store().string(), [&](const std::string& stage) {
                out << "The store's tables are laid on the server.\n";
                sums = moving::CopyAndCheck(ws, held, work.copies(), stage, out);
                moving::RunBeforeSwitch();
            });
        } catch (const rt::RuntimeError& e) {
            if (e.number() == rt::err::kFileAlreadyExists)
                throw MoveFailed("The server's database already holds a store: a store moves only into an empty "
                                 "database. Nothing was changed.",
                                 e.number());
            throw MoveFailed("The store could not be laid on the server: " + moving::LayerText(e) +
                                 ". Nothing was changed.",
                             e.number());
        }

        // The switch. Stations find the server file first; the store file goes last (between the two a
        // station sees both and is refused with 3049, never a folder without a store).
        const fs::path moved = moving::MovedName(storeFile);
        try {
            moving::PutNew(work.store() / db::kServerFileName, data / db::kServerFileName);
        } catch (const MoveFailed&) {
            try {
                DropServerStore(conninfo);
            } catch (const rt::RuntimeError& e) {
                out << "The tables laid on the server could not be dropped: " << moving::LayerText(e) << ".\n";
            }
            throw;
        }
        moving::SetAside(storeFile, moved, "on the server");
        out << "The store in " << data.string() << " is on the server now; the store file is kept as "
            << moved.filename().string() << ".\n";
    }
    return sums;  // the holds go with `held`, after the switch
}

std::vector<TableSum> MoveToFile(const std::string& dataFolder, std::ostream& out) {
    namespace fs = std::filesystem;
    const fs::path data = moving::DataFolderOf(dataFolder);
    const fs::path serverFile =
        moving::StoreToMove(data, db::kServerFileName, " on a server", db::kStoreFileName, "in its store file");
    try {
        return moving::ToFileUnderHold(data, serverFile, out);
    } catch (const moving::StoreInUse& e) {
        // Asked once this program's own connections to the store are closed: the sessions left are others'.
        throw moving::StoreInUse(e.database(), moving::ServerSessions(serverFile));
    }
}

namespace moving {

std::vector<TableSum> ToFileUnderHold(const fs::path& data, const fs::path& serverFile, std::ostream& out) {
    db::Workspace ws;
    auto held = moving::HoldStore(ws, data, out);
    std::vector<TableSum> sums;
    {
        moving::MoveWork work(data);
        try {
            db::CreateStore(work.store().string());
        } catch (const rt::RuntimeError& e) {
            throw MoveFailed("The store file could not be laid: " + moving::LayerText(e) + ". Nothing was changed.",
                             e.number());
        }
        sums = moving::CopyAndCheck(ws, held, work.copies(), work.store(), out);
        moving::RunBeforeSwitch();

        // The switch: the store file first, then the server file renamed (between the two a station sees
        // both and is refused with 3049, never a folder without a store). The server's database is kept.
        const fs::path moved = moving::MovedName(serverFile);
        moving::PutNew(work.store() / db::kStoreFileName, data / db::kStoreFileName);
        SetAside(serverFile, moved, "in " + (data / db::kStoreFileName).string());
        out << "The store in " << data.string() << " is in its store file now; the server file is kept as "
            << moved.filename().string() << " and the server's database as it was.\n";
    }
    return sums;  // the holds go with `held`, after the switch
}

}  // namespace moving

namespace testing {
void SetBeforeSwitch(std::function<void()> hook) { moving::BeforeSwitch() = std::move(hook); }
}  // namespace testing

}  // namespace store
