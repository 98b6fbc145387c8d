// The catalogue against the field lists kept in tests/fixtures/store_fields.txt, and the rules every
// table of it must keep for the database layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/filenames.h"
#include "store/catalogue.h"
#include "tests/store/longest.h"

namespace {

using db::FieldType;

// Strips spaces, tabs and carriage returns from both ends, so a fixture saved with CRLF line ends
// reads the same as one with LF. A blank string returns early because substr would throw when
// started at npos.
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// The cast to unsigned char matters: std::tolower is undefined for a negative char, which a byte
// above 127 can be.
std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// One field line of the fixture. The type is a word that TypeFits interprets, and the line number
// serves only to point a failure message back at the fixture.
struct ExpectedField {
    std::string name;
    std::string type;
    int size = 0;  // 0: no width given
    int line = 0;
};

struct ExpectedTable {
    std::string name;
    std::vector<ExpectedField> fields;
};

struct ExpectedDb {
    std::string file;
    bool shared = false;
    std::string place;
    std::vector<ExpectedTable> tables;
};

// Reads the fixture from top to bottom, where each line belongs to the header last seen above it:
// a table joins the latest db, a field the latest table. So a db line must come before the first
// table and a table line before the first field, since back() needs a non-empty vector.
std::vector<ExpectedDb> LoadFixture() {
    std::ifstream in(std::string(POS_FIXTURES_DIR) + "/store_fields.txt");
    // An ASSERT can't be used in a function that returns a value, so a file that won't open
    // records a failure here and yields an empty list.
    EXPECT_TRUE(in.good()) << "fixture missing";
    std::vector<ExpectedDb> dbs;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        // rfind with position 0 tests only the start of the line, so a field whose name began with
        // "db " or "table " would be taken for a header.
        if (line.rfind("db ", 0) == 0) {
            std::istringstream words(line.substr(3));
            ExpectedDb d;
            std::string sharing;
            // The three words are split at white space, so a file name here can't hold a space.
            // Any sharing word other than "shared" leaves the flag false.
            words >> d.file >> sharing >> d.place;
            d.shared = sharing == "shared";
            dbs.push_back(d);
        } else if (line.rfind("table ", 0) == 0) {
            // The whole rest of the line is the name, which keeps names with spaces such as
            // "Programmable Key Matrix" in one piece.
            dbs.back().tables.push_back(ExpectedTable{Trim(line.substr(6)), {}});
        } else {
            // Cells are split at the bar and trimmed: "Some Name | text | 15" gives the name, the
            // type word and size 15, while "Some Name | date" leaves size 0. A line without a bar
            // makes at(1) throw, and a width that isn't a number makes stoi throw.
            std::vector<std::string> parts;
            std::istringstream cells(line);
            std::string cell;
            while (std::getline(cells, cell, '|')) parts.push_back(Trim(cell));
            ExpectedField f;
            f.name = parts.at(0);
            f.type = parts.at(1);
            f.size = parts.size() > 2 ? std::stoi(parts[2]) : 0;
            f.line = number;
            dbs.back().tables.back().fields.push_back(f);
        }
    }
    return dbs;
}

// Several words admit more than one catalogue type: "int16" takes Integer or Boolean, "whole"
// takes Integer or Long, and "number" takes every numeric type listed but not Boolean. A word not
// known here fails the test instead of passing unnoticed.
bool TypeFits(const std::string& word, FieldType t) {
    if (word == "text") return t == FieldType::Text;
    if (word == "memo") return t == FieldType::Memo;
    if (word == "money") return t == FieldType::Currency;
    if (word == "int16") return t == FieldType::Integer || t == FieldType::Boolean;
    if (word == "yesno") return t == FieldType::Boolean;
    if (word == "whole") return t == FieldType::Integer || t == FieldType::Long;
    if (word == "double") return t == FieldType::Double;
    if (word == "date") return t == FieldType::Date;
    if (word == "number")
        return t == FieldType::Byte || t == FieldType::Integer || t == FieldType::Long || t == FieldType::Currency ||
               t == FieldType::Single || t == FieldType::Double;
    ADD_FAILURE() << "unknown type word " << word;
    return false;
}

// Fields the catalogue carries beyond the lists: each has its reason beside its definition.
const std::set<std::pair<std::string, std::string>> kExtraFields = {
    {"Programmable Key Matrix", "Position"},
};

// Checks one direction, that everything listed is in the catalogue; HoldsNothingTheListsDoNotName
// checks the other. The ASSERTs end the test at the first missing item because the lines after
// them dereference the pointer found.
TEST(Catalogue, MatchesTheFieldLists) {
    const auto fixture = LoadFixture();
    ASSERT_FALSE(fixture.empty());
    for (const auto& d : fixture) {
        const db::DatabaseDef* def = store::FindDatabase(d.file);
        ASSERT_NE(def, nullptr) << d.file;
        // The look-up ignores case, so the exact spelling needs a comparison of its own; the same
        // goes for the table and field names below.
        EXPECT_EQ(def->fileName, d.file) << "spelling on disk";
        EXPECT_EQ(def->shared, d.shared) << d.file;
        EXPECT_EQ(def->place, d.place == "station" ? db::Place::StationFolder : db::Place::DataFolder) << d.file;
        for (const auto& t : d.tables) {
            const db::TableDef* table = store::FindTable(*def, t.name);
            ASSERT_NE(table, nullptr) << d.file << " " << t.name;
            EXPECT_EQ(table->name, t.name);
            for (const auto& f : t.fields) {
                SCOPED_TRACE("fixture line " + std::to_string(f.line) + ": " + t.name + "." + f.name);
                const db::FieldDef* field = store::FindField(*table, f.name);
                ASSERT_NE(field, nullptr);
                EXPECT_EQ(field->name, f.name) << "names are used exactly as written";
                EXPECT_TRUE(TypeFits(f.type, field->type)) << "type " << static_cast<int>(field->type);
                // A width is compared only where the list gives one.
                if (f.size > 0) {
                    EXPECT_EQ(field->size, f.size);
                }
            }
        }
    }
}

// Gathers the fixture's names into sets, then looks up every catalogue entry in them. Fields are
// keyed by table and field without the file, which is enough as long as no two databases share a
// table name. A field missing from the lists passes only through kExtraFields.
TEST(Catalogue, HoldsNothingTheListsDoNotName) {
    const auto fixture = LoadFixture();
    std::set<std::string> files;
    std::set<std::pair<std::string, std::string>> fields;
    std::set<std::string> tables;
    for (const auto& d : fixture) {
        files.insert(d.file);
        for (const auto& t : d.tables) {
            tables.insert(t.name);
            for (const auto& f : t.fields) fields.insert({t.name, f.name});
        }
    }
    for (const auto& d : store::Catalogue()) {
        EXPECT_TRUE(files.count(d.fileName)) << d.fileName;
        for (const auto& t : d.tables) {
            EXPECT_TRUE(tables.count(t.name)) << t.name;
            for (const auto& f : t.fields) {
                EXPECT_TRUE(fields.count({t.name, f.name}) || kExtraFields.count({t.name, f.name}))
                    << t.name << "." << f.name;
            }
        }
    }
}

// FindTableAnywhere takes a table name without its database, so a name used twice would be
// ambiguous. Names are compared in lower case because look-ups ignore case.
TEST(Catalogue, TableNamesAreUniqueAcrossTheStore) {
    std::map<std::string, std::string> owner;
    for (const auto& d : store::Catalogue()) {
        for (const auto& t : d.tables) {
            // emplace keeps the first entry when the key exists, so the message can name both
            // files that hold the table.
            auto [it, fresh] = owner.emplace(Lower(t.name), d.fileName);
            EXPECT_TRUE(fresh) << t.name << " in " << d.fileName << " and " << it->second;
        }
    }
}

TEST(Catalogue, EveryTableIsWellFormed) {
    std::set<std::string> files;
    for (const auto& d : store::Catalogue()) {
        EXPECT_TRUE(files.insert(Lower(d.fileName)).second) << d.fileName;
        // A database is shared exactly when it lives in the data folder, except InvData, which
        // must not be shared wherever it lives.
        EXPECT_EQ(d.shared, d.place == db::Place::DataFolder && d.fileName != suite::fn::InvData) << d.fileName;
        for (const auto& t : d.tables) {
            SCOPED_TRACE(d.fileName + " " + t.name);
            std::set<std::string> names;
            for (const auto& f : t.fields) {
                EXPECT_TRUE(names.insert(Lower(f.name)).second) << "field twice: " << f.name;
                EXPECT_EQ(f.name, Trim(f.name));
                // Only text carries a width, from 1 to 255; every other type must leave it at 0.
                if (f.type == FieldType::Text) {
                    EXPECT_GE(f.size, 1) << f.name;
                    EXPECT_LE(f.size, 255) << f.name;
                } else {
                    EXPECT_EQ(f.size, 0) << f.name;
                }
                // A field can't both demand a value and supply one by itself.
                if (f.required) {
                    EXPECT_FALSE(f.defaultValue.has_value()) << f.name;
                }
            }
            int primaries = 0;
            std::set<std::string> indexNames;
            for (const auto& i : t.indexes) {
                EXPECT_TRUE(indexNames.insert(Lower(i.name)).second) << "index twice: " << i.name;
                ASSERT_FALSE(i.fields.empty()) << i.name;
                for (const auto& f : i.fields) EXPECT_NE(store::FindField(t, f.name), nullptr) << i.name;
                // A primary index must be unique and built on required fields only, so each row
                // has a key of its own. A table may do without one but can't have two.
                if (i.primary) {
                    ++primaries;
                    EXPECT_TRUE(i.unique) << i.name;
                    for (const auto& f : i.fields) EXPECT_TRUE(store::FindField(t, f.name)->required) << i.name;
                }
            }
            EXPECT_LE(primaries, 1);
        }
    }
}

struct IndexCase {
    const char* table;
    const char* index;
    bool unique;
};

// The indexes the programs seek on and the uniqueness they count on, and the ones added for look-ups
// that would otherwise read a whole table.
const IndexCase kIndexes[] = {
    {"product1", "Product Code", true},      {"product1", "SKU", false},
    {"product1", "Description One", false},  {"product1", "Open Indexed", false},
    {"product2", "Product Code", true},      {"Kits", "Product Code", true},
    {"Gift", "Certificate SN", true},        {"Gift", "Redeem Trns Number", false},
    {"customer", "Customer Code", true},     {"customer", "Last Name", false},
    {"customer", "Company", false},          {"Rent", "Product Code", true},
    {"Rent", "Customer Code", false},        {"layaway", "Customer Code", false},
    {"layaway", "Transaction", false},       {"receive", "Customer Code", false},
    {"serialno", "Transaction", false},      {"employee", "Employee ID", true},
    {"OpenTran", "Transaction Number", true}, {"Drawers", "Computer Name", true},
    {"Receipt", "Transaction", true},        {"sales", "Record", true},
    {"POSQuery", "Query Name", true},        {"PO", "PO Number", false},
    {"info", "Heading Code", false},         {"vendor", "Vendor Code", false},
    {"consign", "Consignor Code", false},    {"Programmable Key Matrix", "Number", true},
    {"working", "Item Number", false},      {"serialno", "Serial Number", false},
    {"Transaction Log", "Transaction Number", false},
};

// Each index listed covers a single field and bears that field's name, so one string in the table
// above serves for both checks. The size is asserted first because fields[0] needs an element.
TEST(Catalogue, CarriesTheIndexesTheProgramsSeekOn) {
    for (const auto& c : kIndexes) {
        const db::TableDef* t = store::FindTableAnywhere(c.table);
        ASSERT_NE(t, nullptr) << c.table;
        const db::IndexDef* i = store::FindIndex(*t, c.index);
        ASSERT_NE(i, nullptr) << c.table << " " << c.index;
        EXPECT_EQ(i->unique, c.unique) << c.table << " " << c.index;
        ASSERT_EQ(i->fields.size(), 1u);
        EXPECT_EQ(i->fields[0].name, c.index);
    }
    // Tables the programs only append to and never seek keep no index of their own.
    for (const char* name : {"History", "taxexempt", "QBImport", "PaidOut"}) {
        EXPECT_TRUE(store::FindTableAnywhere(name)->indexes.empty()) << name;
    }
}

TEST(Catalogue, LookUpsIgnoreCaseAndFindTheOwner) {
    const db::DatabaseDef* owner = nullptr;
    const db::TableDef* t = store::FindTableAnywhere("RECEIVE", &owner);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->name, "receive");
    EXPECT_EQ(owner->fileName, "customer.mdb");
    EXPECT_NE(store::FindDatabase("PRODUCTS.MDB"), nullptr);
    EXPECT_EQ(store::FindDatabase("nothing.mdb"), nullptr);
    EXPECT_NE(store::FindField(*t, "customer code"), nullptr);
    // The table is named "customer": case is ignored, but the rest of the name must match in full.
    EXPECT_EQ(store::FindTableAnywhere("Customers"), nullptr);
    // Exactly two databases are not shared; adding another of that kind means changing this
    // number.
    EXPECT_EQ(store::SharedDatabases().size(), store::Catalogue().size() - 2);
}

// Holds each sample value against the width of its field, counted in bytes: a value of 12 bytes
// needs a size of at least 12. The type is asserted first because only text fields have a width.
TEST(Catalogue, LongestValuesFitTheirFields) {
    for (const auto& v : storetest::Longest()) {
        const db::TableDef* t = store::FindTableAnywhere(v.table);
        ASSERT_NE(t, nullptr) << v.table;
        const db::FieldDef* f = store::FindField(*t, v.field);
        ASSERT_NE(f, nullptr) << v.table << "." << v.field;
        ASSERT_EQ(f->type, FieldType::Text) << v.field;
        EXPECT_GE(f->size, static_cast<int>(v.value.size())) << v.table << "." << v.field;
    }
}

// Keeps the list of file names and the catalogue in step, so a database added to one must be added
// to the other with the same spelling and folder.
TEST(FileNames, NameEveryDatabaseOnceWithItsSpelling) {
    for (const auto& d : store::Catalogue()) {
        const suite::FileName* f = suite::FindFileName(d.fileName);
        ASSERT_NE(f, nullptr) << d.fileName;
        EXPECT_EQ(f->name, d.fileName);
        EXPECT_EQ(f->kind, suite::FileKind::Database);
        // The two place enums are different types, so each is reduced to "is it the station
        // folder" before comparing.
        EXPECT_EQ(f->place == suite::FilePlace::StationFolder, d.place == db::Place::StationFolder) << d.fileName;
    }
    std::set<std::string> seen;
    for (const auto& f : suite::FileNames()) {
        bool fresh = seen.insert(Lower(std::string(f.name))).second;
        // The data folder and the station folder share a name: on the data machine they are one folder.
        if (Lower(std::string(f.name)) != "posdata") {
            EXPECT_TRUE(fresh) << f.name;
        }
        EXPECT_FALSE(f.use.empty()) << f.name;
    }
    EXPECT_EQ(suite::FindFileName("SYSDEF.TVY")->name, "sysdef.tvy");
    EXPECT_EQ(suite::FindFileName("nothing.tvy"), nullptr);
}

// Numbers go in without padding, and the case of each name is part of what is checked: 0 gives
// "TF0.TVY" in capitals, 3 gives "width3.wdt" in small letters.
TEST(FileNames, BuildNumberedNames) {
    EXPECT_EQ(suite::JournalFile(0), "TF0.TVY");
    EXPECT_EQ(suite::JournalIndex(17), "TF17.NDX");
    EXPECT_EQ(suite::GridWidths(3), "width3.wdt");
    EXPECT_EQ(suite::ReceiptStatement(40, 'A'), "RCPT40A.TXT");
    EXPECT_EQ(suite::ReceiptStatement(80, 'Z'), "RCPT80Z.TXT");
    EXPECT_EQ(suite::Slide(12), "Slide12.bmp");
}

}  // namespace
