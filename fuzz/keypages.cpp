// The product-key pages: the rows of "Programmable Key Matrix" in the station's pkeys.mdb, read key by
// key for every page. The file is a good one whose rows another program wrote: any kind of value in
// any column, the file's own checks switched off, as a foreign writer could leave them.
//
// Input: a run of values, five to a row (Number, Position, Key Label, icon, Product Code). Each value
// is a tag byte (0 Null, 1 a 64-bit whole number, 2 a double, 3 a text, 4 bytes) and its payload (eight
// bytes for the numbers, a length byte and that many bytes for a text or bytes).
// What must hold: no exception leaves the reader; a key gives UTF-8 texts, its icon and product code
// trimmed; the database opens (the file itself is good) and nothing else is asked of the cashier.
#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/support.h"
#include "platform/db/create.h"
#include "platform/runtime/ansi.h"
#include "platform/runtime/strings.h"
#include "register/core/opendb.h"
#include "register/sales/keypages.h"
#include "store/catalogue.h"

namespace {

// The bytes of an empty product-key file, made once.
const std::string& EmptyKeysFile() {
    static const std::string bytes = [] {
        const std::string path = fuzzsupport::Folder() + "/empty-pkeys.mdb";
        const db::DatabaseDef* def = store::FindDatabase("pkeys.mdb");
        if (!def) fuzzsupport::Fail("no product-key database in the catalogue");
        db::CreateDatabaseFile(path, *def);
        return fuzzsupport::ReadBytes(path);
    }();
    return bytes;
}

class Values {
public:
    explicit Values(std::string_view in) : in_(in) {}
    bool more() const { return at_ < in_.size(); }
    void bindNext(sqlite3_stmt* s, int column) {
        const uint8_t tag = Byte() % 5;
        switch (tag) {
        case 0: sqlite3_bind_null(s, column); break;
        case 1: {
            int64_t v = 0;
            const std::string b = Take(8);
            std::memcpy(&v, b.data(), b.size());
            sqlite3_bind_int64(s, column, v);
            break;
        }
        case 2: {
            double v = 0;
            const std::string b = Take(8);
            std::memcpy(&v, b.data(), b.size());
            sqlite3_bind_double(s, column, v);
            break;
        }
        case 3: {
            const std::string t = Take(Byte());
            sqlite3_bind_text(s, column, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const std::string t = Take(Byte());
            sqlite3_bind_blob(s, column, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }

private:
    uint8_t Byte() { return at_ < in_.size() ? static_cast<uint8_t>(in_[at_++]) : 0; }
    std::string Take(size_t n) {
        std::string out(n, '\0');
        for (size_t i = 0; i < n; ++i) out[i] = static_cast<char>(Byte());
        return out;
    }
    std::string_view in_;
    size_t at_ = 0;
};

void WriteRows(const std::string& path, std::string_view input) {
    sqlite3* c = nullptr;
    if (sqlite3_open(path.c_str(), &c) != SQLITE_OK) fuzzsupport::Fail("cannot open the product-key file");
    sqlite3_exec(c, "PRAGMA ignore_check_constraints = ON; BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(c,
                       "INSERT OR REPLACE INTO [Programmable Key Matrix] ([Number], [Position], [Key Label], [icon], "
                       "[Product Code]) VALUES (?, ?, ?, ?, ?)",
                       -1, &s, nullptr);
    if (!s) fuzzsupport::Fail(std::string("no insert: ") + sqlite3_errmsg(c));
    Values v(input);
    for (int row = 0; row < 100 && v.more(); ++row) {
        for (int col = 1; col <= 5; ++col) v.bindNext(s, col);
        sqlite3_step(s);  // a row the file refuses (a Null key) is left out
        sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(c, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(c);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::EnsureApplication();
    const std::string path = fuzzsupport::DataFolder() + "/pkeys.mdb";
    fuzzsupport::WriteBytes(path, EmptyKeysFile());
    WriteRows(path, std::string_view(reinterpret_cast<const char*>(data), size));

    auto& prompts = fuzzsupport::ThePrompts();
    prompts.Clear();
    RegisterState st;
    fuzzsupport::OnTheFolders(st);
    bool open = false;
    fuzzsupport::Refusal([&] { open = OpenDb(st, DbNumber::PKeys); }, {});
    FUZZ_CHECK(open && prompts.boxes().empty(), "a good product-key file did not open");
    // Page 0 (page keys and product keys), the first page of product keys and the last: every row the
    // inputs reach, and each kind of page, at a speed that lets the fuzzer go deep.
    for (int page : {0, 1, kLastKeyPage}) {
        const int first = KeyPageFirstRow(page);
        for (int number = first; number < first + KeyPageRowCount(page); ++number) {
            std::optional<KeyRow> key;
            fuzzsupport::Refusal([&] { key = ReadKeyRow(st, number); }, {});
            if (!key) continue;
            FUZZ_CHECK(rt::IsValidUtf8(key->Label) && rt::IsValidUtf8(key->Icon) && rt::IsValidUtf8(key->ProductCode),
                       "a key's text is not UTF-8");
            FUZZ_CHECK(rt::Trim(key->Icon) == key->Icon && rt::Trim(key->ProductCode) == key->ProductCode,
                       "a key's icon or product code is not trimmed");
        }
    }
    FUZZ_CHECK(prompts.boxes().empty(), "reading the keys asked something of the cashier");
    st.DbHandles.PKeys.Close();
    st.DbHandles.PKeysDb.Close();
    return 0;
}
