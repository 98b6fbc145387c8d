// The server file storeserver.ini, which names the store's server for every station of the data folder,
// from both sides.
//
// Input: a first byte that picks the side, then the bytes. Even: the file's bytes, read as a station reads
// them. Odd: a connection text as the store maker's box hands it, written into the file and read back.
// What must hold: no exception but the reader's own refusal (the file damaged, a key it may not name, the
// text refused) leaves the reader or the writer; reading changes no file; what is read names a database
// and holds no line end and no blank at either edge of a value. A connection text the writer takes reads
// back as the very host, port, database, user and SSL mode the text gives.
#include <libpq-fe.h>

#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/support.h"
#include "platform/db/db_errors.h"
#include "platform/db/pg_backend.h"
#include "platform/db/storefiles.h"
#include "store/serverstore.h"

namespace {

void CheckRead(const db::detail::ServerAddress& a) {
    FUZZ_CHECK(!a.dbname.empty(), "a server file read without a database");
    for (const std::string* v : {&a.host, &a.port, &a.dbname, &a.user, &a.sslmode}) {
        FUZZ_CHECK(v->find_first_of("\r\n") == std::string::npos, "a value read holds a line end");
        if (!v->empty())
            FUZZ_CHECK(v->front() != ' ' && v->front() != '\t' && v->back() != ' ' && v->back() != '\t',
                       "a value read has a blank at its edge");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::EnsureApplication();
    fuzzsupport::ClearDataFolder();
    const auto [side, rest] = fuzzsupport::Choose(data, size, 2);
    const std::string bytes(rest);
    const std::string folder = fuzzsupport::DataFolder();
    const std::string path = folder + "/" + db::kServerFileName;
    db::detail::ServerAddress read;
    if (side == 0) {
        fuzzsupport::WriteBytes(path, bytes);
        const auto refused = fuzzsupport::Refusal([&] { read = db::detail::ReadServerFile(path); },
                                                  {db::err::kDatabaseDamaged, 3029});
        FUZZ_CHECK(fuzzsupport::ReadBytes(path) == bytes, "reading the server file changed it");
        if (!refused) CheckRead(read);
        return 0;
    }
    if (bytes.find('\0') != std::string::npos) return 0;  // a box hands no zero byte
    const auto refused = fuzzsupport::Refusal([&] { store::WriteServerFile(folder, bytes); },
                                              {db::err::kInvalidArgument, 3029});
    if (refused) {
        FUZZ_CHECK(!fuzzsupport::Exists(path), "a refused connection text left a server file");
        return 0;
    }
    FUZZ_CHECK(!fuzzsupport::Refusal([&] { read = db::detail::ReadServerFile(path); }, {}),
               "the server file written does not read");
    CheckRead(read);
    char* error = nullptr;
    std::unique_ptr<PQconninfoOption, void (*)(PQconninfoOption*)> options(PQconninfoParse(bytes.c_str(), &error),
                                                                           PQconninfoFree);
    PQfreemem(error);
    FUZZ_CHECK(options != nullptr, "a text libpq cannot read was written");
    const auto given = [&](const char* key) {
        for (PQconninfoOption* o = options.get(); o->keyword; ++o)
            if (o->val && std::string(o->keyword) == key) return std::string(o->val);
        return std::string();
    };
    FUZZ_CHECK(read.host == given("host") && read.port == given("port") && read.dbname == given("dbname") &&
                   read.user == given("user") && read.sslmode == given("sslmode"),
               "the server file does not read back as the connection text gave it");
    return 0;
}
