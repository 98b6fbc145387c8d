// The definitions the database layer and the store's catalogue share: a database file with its tables,
// their fields and indexes. The field type codes are the object model's (Field.Type).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace db {

enum class FieldType : int {
    Boolean = 1,     // Yes/No, stored -1/0
    Byte = 2,
    Integer = 3,     // 16-bit
    Long = 4,        // 32-bit (an AutoNumber is a Long with autoIncrement)
    Currency = 5,    // read back as Money
    Single = 6,
    Double = 7,
    Date = 8,        // Date/Time
    Binary = 9,
    Text = 10,       // Text(size), size 1..255
    LongBinary = 11, // OLE object / picture
    Memo = 12,
};

struct FieldDef {
    std::string name;          // exactly as written, blanks and punctuation included
    FieldType type = FieldType::Text;
    int size = 0;              // Text: its length; 0 takes the type's own size
    bool required = false;
    bool autoIncrement = false;
    bool allowZeroLength = true;
    std::optional<std::string> defaultValue;  // as the engine's default expression: "0", "\"\"", "Now()"
};

struct IndexField {
    std::string name;
    bool descending = false;
};

struct IndexDef {
    std::string name;
    std::vector<IndexField> fields;
    bool unique = false;
    bool primary = false;
};

struct TableDef {
    std::string name;
    std::vector<FieldDef> fields;
    std::vector<IndexDef> indexes;
};

// Where a database file lives.
enum class Place {
    DataFolder,     // the shared data folder (shared databases live inside store.db there)
    StationFolder,  // the station's own POSDATA folder
    Anywhere,       // a scratch, backup or archive file named by the caller
};

struct DatabaseDef {
    std::string fileName;  // its one spelling on disk, e.g. "products.mdb"
    bool shared = false;   // a logical database inside store.db
    Place place = Place::DataFolder;
    std::vector<TableDef> tables;
};

}  // namespace db
