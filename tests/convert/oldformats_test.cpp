// Old tables as other writers lay them down, through Begin Conversion: the table formats of other
// families, headers longer than their fields need or cut short, empty dates and memo fields with their
// memo files. Every file is laid down byte for byte here or by the dBase test writer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/files/seam.h"
#include "tests/convert/fixture.h"

namespace {

using namespace converttest;
using dbftest::BE;
using dbftest::LE;

// The table laid out as a dBase 7 table: the first 32 bytes as every dBase table has them (version 04 and
// its own header length), a language driver name of 32 bytes and 4 reserved ones, then one 48-byte
// descriptor per field (name in 32 bytes, type, length, decimal count, 13 more bytes), 0D, the records.
std::string Level7(const dbftest::DbfFile& f) {
    std::string out = f.bytes().substr(0, 32);
    out[0] = '\x04';
    out.replace(8, 2, LE(static_cast<uint32_t>(68 + 48 * f.fields.size() + 1), 2));
    out += std::string("DB437US0") + std::string(24, '\0') + std::string(4, '\0');
    for (const dbftest::Field& field : f.fields) {
        std::string d(48, '\0');
        d.replace(0, field.name.size(), field.name);
        d[32] = field.type;
        d[33] = static_cast<char>(field.length);
        d[34] = static_cast<char>(field.decimals);
        out += d;
    }
    out += '\r';
    for (const std::string& r : f.records) out += r;
    return out + '\x1a';
}

class OldFormats : public ConvertTest {
protected:
    std::string line(const std::string& results, const std::string& caption) {
        const size_t at = results.find(caption);
        if (at == std::string::npos) return "<no line " + caption + ">";
        return results.substr(at, results.find('\n', at) - at);
    }
};

// Each shape of CUSTOMER.DBF and PRODUCTS.DBF, read or refused with the file's name and the reason; a
// products file that is there is never "File Not Found!".
TEST_F(OldFormats, ATableThatCannotBeReadSaysWhyAndOneOtherReadersReadIsRead) {
    struct Case {
        const char* what;
        std::function<std::string(dbftest::DbfFile)> bytes;
        const char* why;  // empty: the table is read
    };
    const Case cases[] = {
        {"FoxPro 2 with memo, version F5", [](dbftest::DbfFile f) { f.version = 0xF5; return f.bytes(); }, ""},
        {"Visual FoxPro, version 30, with the 263-byte backlink after the descriptors",
         [](dbftest::DbfFile f) {
             f.version = 0x30;
             f.terminator = "\r" + std::string(263, '\0');
             return f.bytes();
         },
         ""},
        {"dBase 7, version 04, with 48-byte descriptors", [](dbftest::DbfFile f) { return Level7(f); }, ""},
        {"a header 64 bytes longer than its fields need",
         [](dbftest::DbfFile f) {
             f.terminator = "\r" + std::string(64, '\0');
             return f.bytes();
         },
         ""},
        {"a header 7 bytes longer, padded with blanks",
         [](dbftest::DbfFile f) {
             f.terminator = "\r" + std::string(7, ' ');
             return f.bytes();
         },
         ""},
        {"cut inside its sixth field descriptor",
         [](dbftest::DbfFile f) { return f.bytes().substr(0, 32 + 5 * 32 + 10); }, "the file ends inside its header"},
        {"cut inside its first 32 bytes", [](dbftest::DbfFile f) { return f.bytes().substr(0, 20); },
         "the file ends inside its header"},
        {"cut before the end mark of its descriptors",
         [](dbftest::DbfFile f) { return f.bytes().substr(0, 32 + 32 * f.fields.size()); },
         "the file ends inside its header"},
        {"version 02, a dBase II table", [](dbftest::DbfFile f) { f.version = 0x02; return f.bytes(); },
         "its version byte, hex 02, is not one of a table format the conversion reads"},
        {"Visual FoxPro with an integer field last",
         [](dbftest::DbfFile f) {
             f.version = 0x30;
             f.fields.push_back({"COUNT", 'I', 4});
             for (std::string& r : f.records) r += LE(7, 4);
             f.terminator = "\r" + std::string(263, '\0');
             return f.bytes();
         },
         "field @ (COUNT) is of type I, which the conversion does not read"},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++round;
        const std::string n = (round < 10 ? "0" : "") + std::to_string(round), p = "P" + n, k = "K" + n;
        std::vector<std::string> product(34);
        product[0] = p + "A";
        std::vector<std::string> second = product;
        second[0] = p + "B";
        testsupport::WriteBytes(old + "/PRODUCTS.DBF", c.bytes(OldProducts({product, second})));
        testsupport::WriteBytes(old + "/CUSTOMER.DBF", c.bytes(OldCustomers({{k + "A", "Smith"}, {k + "B", "Jones"}})));
        only({1, 3});
        st = ConvertState();
        const std::string results = run();  // no folder prompt: the products file is there
        std::string why = c.why;
        if (why.empty()) {
            EXPECT_EQ(line(results, "Product Records:"),
                      "Product Records:  2 records converted,  0 existing records skipped.");
            EXPECT_EQ(line(results, "Customer Records:"),
                      "Customer Records:  2 records converted,  0 existing records skipped.");
            const auto customers = rows("customer.mdb", "customer", "[Customer Code]", {"Customer Code", "Last Name"});
            using Row = std::map<std::string, std::string>;
            EXPECT_EQ(customers.empty() ? Row() : customers.back(), (Row{{"Customer Code", k + "B"}, {"Last Name", "Jones"}}));
        } else {
            std::string productWhy = why, customerWhy = why;
            if (const size_t at = why.find('@'); at != std::string::npos) {
                productWhy.replace(at, 1, "35");
                customerWhy.replace(at, 1, "19");
            }
            EXPECT_EQ(line(results, "Product Records:"),
                      "Product Records:  0 records converted,  0 existing records skipped. PRODUCTS.DBF could not be "
                      "read (error 115): " + productWhy + ".");
            EXPECT_EQ(line(results, "Customer Records:"),
                      "Customer Records:  0 records converted,  0 existing records skipped. CUSTOMER.DBF could not "
                      "be read (error 115): " + customerWhy + ".");
        }
    }
}

// Every table the run reads names the file that is there but could not be read; the sales totals say it
// after "Failed". A file that is not there, or holds no records, is skipped without a word.
TEST_F(OldFormats, EveryTableNamesTheFileItCouldNotRead) {
    write(OldProducts({}), "PRODUCTS.DBF");
    dbftest::DbfFile bad = OldEmployees({{"Ames", "Al", "AL"}});
    bad.version = 0x02;
    write(bad, "EMPLOYEE.DBF");
    write(bad, "LAYAWAY.DBF");
    write(bad, "RECEIVE.DBF");
    testsupport::WriteBytes(old + "/SALES.TVY", "");
    EXPECT_EQ(run(),
              "Product Records:  0 records converted,  0 existing records skipped.\n"
              "Employee Records:  0 records converted,  0 existing records skipped. EMPLOYEE.DBF could not be read "
              "(error 115): its version byte, hex 02, is not one of a table format the conversion reads.\n"
              "Customer Records:  0 records converted,  0 existing records skipped.\n"
              "A/R Records:  0 records added. RECEIVE.DBF could not be read (error 115): its version byte, hex 02, is "
              "not one of a table format the conversion reads.\n"
              "Layaway Records:  0 records added. LAYAWAY.DBF could not be read (error 115): its version byte, hex "
              "02, is not one of a table format the conversion reads.\n"
              "Sales Totals: Failed. SALES.TVY could not be read (error 115): the file is empty.");

    // A sales file of no records gives the totals nothing to be converted from, and the results say so.
    write(OldSalesFile({}), "SALES.TVY");
    only({0});
    st = ConvertState();
    const std::string results = run();
    EXPECT_EQ(results.substr(results.rfind('\n') + 1),
              "Sales Totals: Failed. SALES.TVY was not converted: it holds no values.  No sales total was changed.");
}

// The products file with a memo field at position 2 (the description) and a date field at position 12.
dbftest::DbfFile MemoProducts(const std::vector<std::vector<std::string>>& rows, int memoLength = 10) {
    std::vector<Col> cols(34, Col{'C', 12});
    cols[1] = {'M', memoLength};
    cols[11] = {'D', 8};
    return OldTable(cols, rows);
}

std::vector<std::string> MemoProduct(const std::string& code, const std::string& memo, const std::string& date) {
    std::vector<std::string> row(34);
    row[0] = code;
    row[1] = memo;
    row[11] = date;
    return row;
}

// 00000000 and blanks are empty dates; a memo field gives its text from the memo file in each of its
// forms, decoded from the table's code page; an empty reference gives nothing. A missing memo file gives
// no text: the products whose memo it holds are not converted (never without their descriptions), and
// the results say so and name the file.
TEST_F(OldFormats, EmptyDatesAreEmptyAndMemoFieldsGiveTheirText) {
    // The classic .DBT: 512-byte blocks, block 0 the header (the next free block first), each text
    // ending at 1A.
    const std::string classic = LE(3, 4) + std::string(508, '\0') +                                   //
                                std::string("Oak shelf\x1a\x1a") + std::string(512 - 11, '\0') +     // block 1
                                std::string("Caf\x82 table\r\nsecond line\x1a\x1a");                 // block 2
    // The .DBT with its block size (64) at byte 20 of its header; a block begins FF FF 08 00 and the
    // length of the text with those 8 bytes.
    const std::string sized = LE(10, 4) + std::string(4, '\0') + "PRODUCTS" + std::string(4, '\0') + LE(64, 2) +
                              std::string(512 - 22, '\0') +                                          //
                              std::string("\xff\xff\x08\x00", 4) + LE(8 + 9, 4) + "Oak shelf" +     // block 8
                              std::string(64 - 17, '\0') +                                           //
                              std::string("\xff\xff\x08\x00", 4) + LE(8 + 23, 4) + "Caf\xe9 table\r\nsecond line";
    // The .FPT: block size (64) big-endian at byte 6; a block gives its type (1, text) and length
    // big-endian.
    const std::string fpt = BE(10, 4) + std::string(2, '\0') + BE(64, 2) + std::string(504, '\0') +   //
                            BE(1, 4) + BE(9, 4) + "Oak shelf" + std::string(64 - 17, '\0') +           // block 8
                            BE(1, 4) + BE(23, 4) + "Caf\x82 table\r\nsecond line";                   // block 9
    struct Case {
        const char* what;
        uint8_t version, driver;
        const char* memoFile;  // nullptr: none
        std::string memoBytes;
        std::string first, second;  // the memo references of products 1 and 2
        int memoLength;
        const char* tail;
    };
    const Case cases[] = {
        {"dBase III, the classic .DBT, code page 437", 0x83, 0x00, "PRODUCTS.DBT", classic, "         1", "         2",
         10, ""},
        {"dBase IV, a .DBT with its block size, Windows-1252", 0x8B, 0x57, "PRODUCTS.DBT", sized, "         8",
         "0000000009", 10, ""},
        {"FoxPro 2, an .FPT, code page 437", 0xF5, 0x01, "PRODUCTS.FPT", fpt, "         8", "         9", 10, ""},
        {"Visual FoxPro, binary references into an .FPT", 0x30, 0x01, "PRODUCTS.FPT", fpt, LE(8, 4), LE(9, 4), 4, ""},
        {"the memo file missing", 0x83, 0x00, nullptr, "", "         1", "         2", 10,
         "  2 records not converted, their memo texts not read: PRODUCTS.DBT was not found. Convert again once the "
         "memo file can be read: the records converted are skipped."},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ++round;
        const std::string p = "M" + std::to_string(round);
        const std::string empty = c.memoLength == 4 ? LE(0, 4) : "          ";
        dbftest::DbfFile f = MemoProducts({MemoProduct(p + "A", c.first, "00000000"),    //
                                           MemoProduct(p + "B", c.second, "        "),   //
                                           MemoProduct(p + "C", empty, "19980512")},     //
                                          c.memoLength);
        f.version = c.version;
        f.languageDriver = c.driver;
        if (c.version == 0x30) f.terminator = "\r" + std::string(263, '\0');
        std::filesystem::remove(old + "/PRODUCTS.DBT");
        std::filesystem::remove(old + "/PRODUCTS.FPT");
        write(f, "PRODUCTS.DBF");
        if (c.memoFile) testsupport::WriteBytes(old + "/" + c.memoFile, c.memoBytes);
        only({1});
        st = ConvertState();
        const std::string results = run();
        const bool texts = c.memoFile != nullptr;
        EXPECT_EQ(line(results, "Product Records:"),
                  std::string("Product Records: ") + (texts ? " 3" : " 1") +
                      " records converted,  0 existing records skipped." + c.tail);
        std::vector<std::map<std::string, std::string>> got;
        for (const auto& row : rows("products.mdb", "product1", "[Product Code]",
                                    {"Product Code", "Description One", "Date of Last Sale"}))
            if (row.at("Product Code").rfind(p, 0) == 0) got.push_back(row);
        std::vector<std::map<std::string, std::string>> want = {
            {{"Product Code", p + "C"}, {"Description One", ""}, {"Date of Last Sale", "5/12/1998"}}};
        if (texts) {
            want.insert(want.begin(),
                        {{{"Product Code", p + "A"}, {"Description One", "Oak shelf"}, {"Date of Last Sale", "<null>"}},
                         {{"Product Code", p + "B"},
                          {"Description One", "Caf\u00e9 table\r\nsecond line"},
                          {"Date of Last Sale", "<null>"}}});
        }
        EXPECT_EQ(got, want);
    }
}

// A dBase IV memo file whose header gives a block size its memos do not have: 1024 for blocks of 512 would
// hand each product the next one's memo, 64 would read the header as texts. Only a block that begins FF FF
// 08 00 is a memo; a marked block inside the header's own block shows the size lies, and no memo of the file
// is read. No product goes in without its memo: each is counted and the reason named.
// A products file cut short between the read of a record and the read of its memo references again: the
// record is no longer there whole, so it is not converted (never a product without its description), and
// the table stops naming the file and why.
TEST_F(OldFormats, ARecordCutFromItsFileBeforeItsMemoIsReadIsNotConverted) {
    class CutOnSecondRead : public files::seam::Watcher {
    public:
        explicit CutOnSecondRead(std::string path) : path_(std::move(path)) {}
        int at(files::seam::Event event, const std::string& path, int64_t offset, const files::seam::Site&) override {
            if (event == files::seam::Event::Read && path == path_ && offset > 0 && ++reads_[offset] == 2)
                (void)::truncate(path.c_str(), offset);
            return 0;
        }

    private:
        std::string path_;
        std::map<int64_t, int> reads_;
    };
    write(MemoProducts({MemoProduct("M1", "         1", "        ")}), "PRODUCTS.DBF");
    testsupport::WriteBytes(old + "/PRODUCTS.DBT", LE(2, 4) + std::string(508, '\0') + "Oak shelf\x1a");
    only({1});
    CutOnSecondRead cut(std::filesystem::canonical(old + "/PRODUCTS.DBF").string());
    files::seam::Watch(&cut);
    const std::string results = run();
    files::seam::Watch(nullptr);
    EXPECT_EQ(results.substr(0, results.find('\n')),
              "Product Records:  0 records converted,  0 existing records skipped. Reading stopped at record 1. "
              "PRODUCTS.DBF could not be read (error 62): the file ends before record 1, which it held when the "
              "conversion began.");
    EXPECT_EQ(count("products.mdb", "product1"), 0);
}

// A product whose memo text the memo file does not give is left out, the file named: run again once the
// memo file is whole, it goes in with its description, and the products converted the first time are
// skipped. Whether the file is cut short before the run (its header counts blocks it no longer holds, or
// a text lacks its end) or is not a memo file at all.
TEST_F(OldFormats, AProductWhoseMemoCannotBeReadIsConvertedWholeByARunAgain) {
    const std::string whole = LE(3, 4) + std::string(508, '\0') +                           //
                              std::string("Oak shelf\x1a\x1a") + std::string(512 - 11, '\0') +  // block 1
                              std::string("Pine bench\x1a\x1a");                              // block 2
    struct Case {
        const char* what;
        std::string memo;
        const char* notConverted;  // the results' sentence
        int converted;
    } cases[] = {
        {"cut inside the second text", whole.substr(0, 1024 + 4),
         "  1 records not converted, their memo texts not read: PRODUCTS.DBT could not be read (error 113): the memo "
         "in block 2 runs to the file's end without its end mark (1A): the file is cut short.",
         2},
        {"cut inside the first block", whole.substr(0, 700),
         "  2 records not converted, their memo texts not read: PRODUCTS.DBT could not be read (error 113): its header "
         "counts memo blocks up to block 2, of 512 bytes, but the file ends after 700 bytes, before that block: it is "
         "cut short, or it is no memo file of this table.",
         1},
        {"another file's bytes", std::string("\x7f\x45\x4c\x46") + std::string(1200, 'x'),
         "  2 records not converted, their memo texts not read: PRODUCTS.DBT could not be read (error 113): its header "
         "counts memo blocks up to block 1179403646, of 512 bytes, but the file ends after 1204 bytes, before that "
         "block: it is cut short, or it is no memo file of this table.",
         1},
        {"an empty file", "",
         "  2 records not converted, their memo texts not read: PRODUCTS.DBT could not be read (error 113): the file "
         "is empty.",
         1},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string p = "W" + std::to_string(++round);
        write(MemoProducts({MemoProduct(p + "A", "         1", "        "), MemoProduct(p + "B", "         2", "        "),
                            MemoProduct(p + "C", "          ", "        ")}),
              "PRODUCTS.DBF");
        testsupport::WriteBytes(old + "/PRODUCTS.DBT", c.memo);
        only({1});
        st = ConvertState();
        EXPECT_EQ(line(run(), "Product Records:"), "Product Records:  " + std::to_string(c.converted) +
                                                       " records converted,  0 existing records skipped." +
                                                       c.notConverted +
                                                       " Convert again once the memo file can be read: the records "
                                                       "converted are skipped.");

        testsupport::WriteBytes(old + "/PRODUCTS.DBT", whole);
        st = ConvertState();
        EXPECT_EQ(line(run(), "Product Records:"),
                  "Product Records:  " + std::to_string(3 - c.converted) + " records converted,  " +
                      std::to_string(c.converted) + " existing records skipped.");
        std::map<std::string, std::string> described;
        for (const auto& row : rows("products.mdb", "product1", "[Product Code]", {"Product Code", "Description One"}))
            if (row.at("Product Code").rfind(p, 0) == 0) described[row.at("Product Code")] = row.at("Description One");
        EXPECT_EQ(described, (std::map<std::string, std::string>{
                                 {p + "A", "Oak shelf"}, {p + "B", "Pine bench"}, {p + "C", ""}}));
    }
}

TEST_F(OldFormats, AMemoHeaderWhoseBlockSizeLiesGivesNoMemoToTheWrongProduct) {
    auto block = [](const std::string& text) {
        const std::string b = std::string("\xff\xff\x08\x00", 4) + LE(static_cast<uint32_t>(8 + text.size()), 4) + text;
        return b + std::string(512 - b.size(), '\0');
    };
    // Blocks of 512: the header (block 0), then the memos of P1, P2 and P3 in blocks 1, 2 and 3.
    auto memoFile = [&](uint32_t size) {
        return LE(4, 4) + std::string(4, '\0') + "PRODUCTS" + std::string(4, '\0') + LE(size, 2) +
               std::string(512 - 22, '\0') + block("First memo") + block("Second memo") + block("Third memo");
    };
    struct Case {
        uint32_t size;
        std::string tail;
    } cases[] = {
        {1024, "  3 records not converted, their memo texts not read: PRODUCTS.DBT could not be read (error 113): its "
               "header gives blocks of 1024 bytes, but a memo begins at byte 512, inside the header's block: the "
               "header's block size is not the file's, and no memo of it is read. Convert again once the memo file "
               "can be read: the records converted are skipped."},
        {64, "  3 records not converted, their memo texts not read: PRODUCTS.DBT could not be read (error 113): block 3 "
             "holds no memo (it does not begin FF FF 08 00). Convert again once the memo file can be read: the records "
             "converted are skipped."},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string p = "L" + std::to_string(++round);
        dbftest::DbfFile f = MemoProducts({MemoProduct(p + "1", "         1", "        "),
                                           MemoProduct(p + "2", "         2", "        "),
                                           MemoProduct(p + "3", "         3", "        ")},
                                          10);
        f.version = 0x8B;
        write(f, "PRODUCTS.DBF");
        testsupport::WriteBytes(old + "/PRODUCTS.DBT", memoFile(c.size));
        only({1});
        st = ConvertState();
        const std::string results = run();
        EXPECT_EQ(line(results, "Product Records:"),
                  "Product Records:  0 records converted,  0 existing records skipped." + c.tail);
        const auto got = rows("products.mdb", "product1", "[Product Code]", {"Product Code", "Description One"});
        for (const auto& row : got) EXPECT_NE(row.at("Product Code").rfind(p, 0), 0u) << row.at("Product Code");
    }
    // The file as it is, its size right: each its own.
    dbftest::DbfFile f = MemoProducts({MemoProduct("R1", "         1", "        "), MemoProduct("R2", "         2", "        ")}, 10);
    f.version = 0x8B;
    write(f, "PRODUCTS.DBF");
    testsupport::WriteBytes(old + "/PRODUCTS.DBT", memoFile(512));
    only({1});
    st = ConvertState();
    EXPECT_EQ(line(run(), "Product Records:"), "Product Records:  2 records converted,  0 existing records skipped.");
    const auto got = rows("products.mdb", "product1", "[Product Code]", {"Product Code", "Description One"});
    std::map<std::string, std::string> memo;
    for (const auto& row : got) memo[row.at("Product Code")] = row.at("Description One");
    EXPECT_EQ(memo["R1"], "First memo");
    EXPECT_EQ(memo["R2"], "Second memo");
}

}  // namespace
