// The longest texts that the programs write into text fields, for the catalogue check and for writing
// them through the database layer into a made store.
#pragma once

#include <string>
#include <vector>

namespace storetest {

// Hands out a fixed list of table, field and text triples, built once and returned by reference.
// The maker test walks it in order: it finds each table in the catalogue, writes the text into a
// new row, reads it back, and then tries a text one character longer than the field's size. An
// entry therefore has to name a table and a field that the catalogue knows. The same field may
// come more than once, where it takes texts of different shapes.
struct LongestValue {
    // The two names are bare pointers to string literals, which live as long as the program;
    // characters taken from a temporary string would dangle here.
    const char* table;
    const char* field;
    // Owns its text, since many entries are built by repetition. The parentheses matter:
    // std::string(25, 'D') is 25 letters, while braces would make a string of two characters.
    std::string value;
};

// Inline, so every source file that includes the header shares one list. The list is built on the
// first call, and the reference stays good until the program ends.
inline const std::vector<LongestValue>& Longest() {
    static const std::vector<LongestValue> values = {
        {"Transaction Log", "Transaction Number", "000123 (Open/Close)"},
        {"Transaction Log", "Transaction Number", "000123 (Not Used)"},
        {"Transaction Log", "Transaction Time", "23:59:59"},
        {"Transaction Log", "Cashier ID", std::string(11, 'E')},
        {"Transaction Log", "Computer Name", std::string(15, 'S')},
        {"History", "Transaction", "000123(R)"},
        {"History", "Description", std::string(25, 'D')},
        {"serialno", "Transaction", "000123(R)"},
        {"serialno", "Serial Number", std::string(25, '9')},
        {"taxexempt", "Transaction Number", "000123(V)"},
        {"taxexempt", "Tax Code", "TE123"},
        {"taxexempt", "Tax Number", std::string(25, 'T')},
        {"receive", "Reference", "Sales Return"},
        {"receive", "Reference", "Balance Forward"},
        {"receive", "Transaction", "000123"},
        {"Gift", "Certificate SN", std::string(25, 'G')},
        {"Gift", "Redeem Trns Number", "Voided"},
        {"OpenTran", "Transaction Number", "000123"},
        {"layaway", "Status", "On Layaway"},
        {"layaway", "Transaction", "Converted"},
        {"Rent", "Reserve For", std::string(25, 'R')},
        {"Rent", "Time Rented", "23:59:59"},
        {"PaidOut", "Explanation", std::string(40, 'x')},
        {"PaidOut", "Time", "23:59:59"},
        {"QBImport", "Exported", "E"},
        {"Receipt", "Transaction", "000123"},
        {"POSQuery", "Query Name", "Startup 23"},
        {"PO", "PO Number", "2612111000"},
        {"product1", "Department", "On-The-Fly"},
        {"product1", "Product Code", std::string(16, 'P')},
        {"product1", "Description One", std::string(25, 'D')},
        {"product1", "Description Two", std::string(25, 'D')},
        {"product1", "Sales Unit", "EA"},
        {"product1", "SKU", std::string(16, '0')},
        {"product1", "Open Indexed", std::string(16, 'O')},
        {"product1", "Vendor Code", std::string(16, 'V')},
        {"product1", "Location", std::string(25, 'L')},
        {"product1", "Open Text 1", std::string(25, 'T')},
        {"product1", "Kitted/Carry Along", " k "},
        {"customer", "Customer Code", std::string(25, 'C')},
        {"customer", "Last Name", std::string(25, 'L')},
        {"customer", "First Name", std::string(15, 'F')},
        {"customer", "Company", std::string(30, 'O')},
        {"customer", "Address", std::string(30, 'A')},
        {"customer", "City", std::string(20, 'Y')},
        {"customer", "State", std::string(5, 'S')},
        {"customer", "Postal Code", std::string(15, '9')},
        {"customer", "Phone", std::string(20, '5')},
        {"customer", "Price Code", "S"},
        {"employee", "Employee ID", std::string(11, 'E')},
        // crypto_pwhash_str gives at most 127 characters
        {"employee", "Password", std::string(127, '$')},
        {"Drawers", "Computer Name", std::string(15, 'S')},
        {"Programmable Key Matrix", "Product Code", std::string(16, 'P')},
        {"working", "Item Number", std::string(16, 'I')},
    };
    return values;
}

}  // namespace storetest
