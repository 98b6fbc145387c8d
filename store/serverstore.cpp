/*
 * Lays a store into a PostgreSQL database, writes the small key=value file that points a data
 * folder at it, and drops such a store again. Each entry point first runs the connection text
 * through one parser, so a bad text fails before any file or connection is touched. Laying works
 * in a temporary folder whose own server file lets the database layer and the fill callback reach
 * the new store; the real folder gets its file as the last step. A failure after the store is
 * created drops it again through the same function that callers use.
 */
#include "store/serverstore.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/db/create.h"
#include "platform/db/db_errors.h"
#include "platform/db/pg_backend.h"
#include "platform/db/storefiles.h"
#include "platform/files/create.h"
#include "platform/files/handle.h"
#include "platform/runtime/errors.h"
#include "store/maker.h"
#include "store/workfolder.h"

namespace store {

namespace {

namespace sfs = std::filesystem;

// The keys a server file may hold, in the order it holds them.
constexpr const char* kServerKeys[] = {"host", "port", "dbname", "user", "sslmode"};

using ServerKeys = std::vector<std::pair<std::string, std::string>>;

// The five keys of a connection text, in file order; anything else refused before a connection is made.
ServerKeys ParseConnectionText(const std::string& conninfo) {
    // libpq sets this only on a failed parse, and it may stay null when memory runs out. The text
    // is the caller's to free, so it is copied before PQfreemem.
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &error);
    if (!options) {
        std::string why = error ? error : "out of memory";
        PQfreemem(error);
        while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
        throw rt::RuntimeError(db::err::kInvalidArgument,
                               "The connection text \"" + conninfo + "\" cannot be read: " + why + ".");
    }
    // Frees the option array on the throws below as well as on return.
    std::unique_ptr<PQconninfoOption, void (*)(PQconninfoOption*)> held(options, PQconninfoFree);
    ServerKeys keys;
    // Looping over the allowed keys on the outside gives file order whatever the order of the
    // text: "dbname=shop host=db1" yields host, then dbname.
    for (const char* name : kServerKeys) {
        for (PQconninfoOption* o = options; o->keyword; ++o) {
            if (!o->val || std::string(o->keyword) != name) continue;
            const std::string value = o->val;
            // An empty value counts as not given, so "dbname=''" ends at the check for a missing
            // database name.
            if (value.empty()) break;
            if (value.find_first_of("\r\n") != std::string::npos || value.front() == ' ' || value.front() == '\t' ||
                value.back() == ' ' || value.back() == '\t') {
                throw rt::RuntimeError(db::err::kInvalidArgument, "The connection text's " + std::string(name) +
                                                                      " holds a line break or starts or ends "
                                                                      "with a blank: a server file cannot hold it.");
            }
            keys.emplace_back(name, value);
        }
    }
    // The parser lists every option libpq knows; those the text did not name have a null value and
    // are passed over. A named key outside the five is refused even when its value is empty.
    for (PQconninfoOption* o = options; o->keyword; ++o) {
        if (!o->val) continue;
        bool known = false;
        for (const char* name : kServerKeys) known = known || std::string(o->keyword) == name;
        if (!known) {
            throw rt::RuntimeError(3029, db::ErrorText(3029) + " The connection text names '" + o->keyword +
                                             "': it may name only host, port, dbname, user and sslmode (a "
                                             "password never goes in a shared file).");
        }
    }
    bool named = false;
    for (auto& [key, value] : keys) named = named || key == "dbname";
    if (!named) {
        throw rt::RuntimeError(db::err::kInvalidArgument,
                               "The connection text \"" + conninfo + "\" names no database (dbname=).");
    }
    return keys;
}

// For host db1 and dbname shop this gives "host=db1\r\ndbname=shop\r\n".
std::string ServerFileText(const ServerKeys& keys) {
    std::string text;
    for (auto& [key, value] : keys) text += key + "=" + value + "\r\n";
    return text;
}

// The file written whole and synced through the one creating helper (`way`): a server file that is in place
// survives a power cut.
void WriteWhole(const sfs::path& file, const std::string& text, files::Way way) {
    // Any runtime error from creating, writing or committing is turned into one error number, with
    // the file and the reason in its text.
    try {
        files::CreatedFile out = files::CreatedFile::At(file.string(), {.way = way, .storeFile = true});
        out.write(text);
        out.commit();
    } catch (const rt::RuntimeError& e) {
        throw rt::RuntimeError(rt::err::kPathFileAccess,
                               "Cannot write " + file.string() + ": " + files::Reason(e, file.string()) + ".");
    }
}

}  // namespace

// The text is parsed before the file is opened, so a refused one leaves the present server file as
// it was.
void WriteServerFile(const std::string& folder, const std::string& conninfo) {
    const std::string text = ServerFileText(ParseConnectionText(conninfo));
    WriteWhole(sfs::path(folder) / db::kServerFileName, text, files::Way::ReplaceWhole);
}

void CheckConnectionText(const std::string& conninfo) { ParseConnectionText(conninfo); }

// The order matters: parse, check the folder, register the databases, then create the store.
// CreateStore stands outside the try block, so when it fails nothing is dropped, which protects a
// store that was in the database before. From then on any failure, one thrown by `fill` included,
// undoes the store. The work folder is removed by its destructor on every way out.
void LayServerStore(const std::string& conninfo, const std::string& folder,
                    const std::function<void(const std::string& workFolder)>& fill) {
    const std::string text = ServerFileText(ParseConnectionText(conninfo));
    if (db::HoldsStore(folder)) throw rt::RuntimeError(rt::err::kFileAlreadyExists);
    RegisterWithLayer();
    detail::WorkFolder work(folder, detail::kServerWork);
    WriteWhole(work.path() / db::kServerFileName, text, files::Way::New);
    // A store the database held already is never dropped: only one this call laid.
    db::CreateStore(work.path().string());
    // Stays empty until the server file is in place, which tells the handler below whether there
    // is one to remove.
    sfs::path linked;
    try {
        if (fill) fill(work.path().string());
        // Last, and never over one that is there: until then the folder names no store.
        const sfs::path target = sfs::path(folder) / db::kServerFileName;
        // Something of the name that is no file (a folder, a link to nowhere) names no store: it is
        // told as it is, never taken for one.
        auto taken = [&] {
            if (db::HoldsStore(folder)) return rt::RuntimeError(rt::err::kFileAlreadyExists);
            return rt::RuntimeError(rt::err::kPathFileAccess, "Cannot write " + target.string() +
                                                                  ": something that is not a file has that name.");
        };
        bool placed = false;
        try {
            placed = files::PlaceNew(files::Folder::Open(work.path().string()), db::kServerFileName,
                                     files::Folder::Open(folder), db::kServerFileName, true);
        } catch (const rt::RuntimeError&) {
            throw rt::RuntimeError(rt::err::kPathFileAccess, "Cannot write " + target.string() + ".");
        }
        // PlaceNew reports a taken name by returning false, so a server file that appeared since
        // the first check is refused and not replaced.
        if (!placed) throw taken();
        linked = target;
    } catch (...) {
        // The server file this call put in place names the store that goes: it goes first.
        if (!linked.empty()) {
            std::error_code ec;
            sfs::remove(linked, ec);
        }
        // The inner handler keeps a failed drop from replacing the exception in flight, so the
        // bare throw below passes on the first one.
        try {
            DropServerStore(conninfo);
        } catch (...) {
            // The first failure is the one to report.
        }
        throw;
    }
}

void DropServerStore(const std::string& conninfo) {
    const ServerKeys keys = ParseConnectionText(conninfo);
    // These hold pointers into `keys`, which must stay alive and unchanged until the connect call
    // returns. Both lists end with a null, as libpq requires.
    std::vector<const char*> names, values;
    for (auto& [key, value] : keys) {
        names.push_back(key.c_str());
        values.push_back(value.c_str());
    }
    // Added here because the parser refuses this key in the text; an unreachable server gives up
    // after 10 seconds per host tried.
    names.push_back("connect_timeout");
    values.push_back("10");
    names.push_back(nullptr);
    values.push_back(nullptr);
    // The final 0 makes libpq take dbname as a plain name and not expand it as a connection
    // string.
    PGconn* c = PQconnectdbParams(names.data(), values.data(), 0);
    std::unique_ptr<PGconn, void (*)(PGconn*)> held(c, PQfinish);
    if (PQstatus(c) != CONNECTION_OK) {
        std::string why = c ? PQerrorMessage(c) : "";
        while (!why.empty() && (why.back() == '\n' || why.back() == ' ')) why.pop_back();
        throw rt::RuntimeError(db::err::kDiskError, db::ErrorText(db::err::kDiskError) + " " + why);
    }
    // DROP SCHEMA sends notices for missing schemas and cascaded objects, which libpq would
    // otherwise print to stderr.
    PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
    std::vector<std::string> schemas = {"pos_meta", "pos_fn"};
    // Registration comes before the loop, which reads the list of shared databases.
    RegisterWithLayer();
    for (const db::DatabaseDef& d : db::SharedDatabases()) {
        schemas.push_back(db::detail::PgSchemaOf(d.fileName));
    }
    // One transaction covers all the drops: if one fails, the COMMIT is not reached and closing
    // the connection rolls the rest back.
    std::string sql = "BEGIN;";
    for (const std::string& s : schemas) {
        // Schema names cannot be passed as query parameters, so each is quoted as an identifier.
        // The result belongs to the caller and is freed with PQfreemem.
        char* quoted = PQescapeIdentifier(c, s.c_str(), s.size());
        if (!quoted) throw rt::RuntimeError(db::err::kInvalidArgument, PQerrorMessage(c));
        sql += std::string(" DROP SCHEMA IF EXISTS ") + quoted + " CASCADE;";
        PQfreemem(quoted);
    }
    sql += " COMMIT;";
    PGresult* r = PQexec(c, sql.c_str());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    // The message belongs to the result, so it is copied before PQclear.
    std::string why = PQresultErrorMessage(r);
    PQclear(r);
    if (!ok) throw rt::RuntimeError(db::err::kDiskError, db::ErrorText(db::err::kDiskError) + " " + why);
}

}  // namespace store
