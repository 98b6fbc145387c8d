// The values that the sequential file statements write and read, and their texts on disk.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/runtime/dates.h"
#include "platform/runtime/money.h"

namespace files {

struct Null {};
inline constexpr Null kNull{};

// A text and the field of a window or table it holds, for a file that cannot keep every text: the name
// tells the user which value was refused ("the Tax 1 name").
struct Field {
    std::string name;
    std::string text;
};

// A text the suite's own files cannot keep as one item or one line (KeptText).
inline constexpr int kTextNotKept = 521;

// One item of a Write # or Print # list. Whole numbers, single and double floats, money, dates,
// booleans, texts (UTF-8), Null and Empty (nothing).
class Value {
public:
    using Storage = std::variant<std::monostate, Null, bool, int64_t, float, double, Money, rt::Date, std::string>;

    Value() = default;
    Value(Null) : v_(Null{}) {}
    Value(bool b) : v_(b) {}
    Value(int i) : v_(int64_t{i}) {}
    Value(long i) : v_(int64_t{i}) {}
    Value(long long i) : v_(int64_t{i}) {}
    Value(short i) : v_(int64_t{i}) {}
    Value(unsigned char i) : v_(int64_t{i}) {}
    Value(float f) : v_(f) {}
    Value(double d) : v_(d) {}
    Value(Money m) : v_(m) {}
    Value(rt::Date d) : v_(d) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(Field f) : v_(std::move(f.text)), field_(std::move(f.name)) {}

    const Storage& storage() const { return v_; }
    // The field a text holds, when the writer named it ("" when not).
    const std::string& field() const { return field_; }

private:
    Storage v_;
    std::string field_;
};

// What an item of a Windows-1252 text file can keep besides the code page's characters.
enum class Keeps {
    // One value a line, or a Write # item, read back by Line Input # and Input #: no line end.
    OneLine,
    // A quoted item of comma-delimited text, read back by the delimited forms (ItemForm::Delimited): its
    // line ends are its own, but no zero byte (a file with one is taken for a damaged one).
    DelimitedItem,
    // An item of a comma-delimited file whose every line is a record: neither.
    DelimitedLine,
};

// The Windows-1252 bytes of a text that a file keeps as one item or one line. kTextNotKept when the file
// cannot keep it as it is, the description naming `field`: a line end (CR or LF) where a line is a value or
// a record would end the value there and move every value after it to the next one's place, a zero byte
// makes a delimited file unreadable, and a character Windows-1252 has not would come back as "?".
std::string KeptText(std::string_view utf8, std::string_view field, Keeps keeps = Keeps::OneLine);

// The bytes of one value on a line of its own, CR LF included, as a file of one value a line keeps it:
// a text through KeptText (named by the value's field), a number in its print form (" 7.25 "), anything
// else as Print # writes it.
std::string LineBytes(const Value& v);

// Number texts as the platform wrote them (Str without its blank for the sign): no zero before the
// point (".5", "-.25"), at most 15 significant digits for doubles and 7 for singles, the exponent form
// past those ("1E+15", "1.5E-07").
std::string NumberText(double value);
std::string NumberText(float value);
std::string NumberText(Money value);
std::string NumberText(int64_t value);

// Print # form of a number: a blank in place of the sign when not negative, and a blank after (" 5 ",
// "-2.5 ").
std::string PrintNumberText(const Value& number);

// Write # form of one item: texts in double quotes, a quote inside doubled, numbers plain, dates
// "#yyyy-mm-dd hh:mm:ss#" (a zero date or time part left out), #TRUE#, #FALSE#, #NULL#, Empty as
// nothing. UTF-8 in, UTF-8 out (the caller converts to the code page).
std::string WriteItemText(const Value& v);

// Print # form of a non-number item: texts as they stand, "True"/"False", "Null", dates as the US
// station showed them ("12/13/2026", "10:30:00 AM", "12/13/2026 10:30:00 AM").
std::string PrintItemText(const Value& v);

// One item as Input # read it.
struct InputItem {
    enum class Kind { Empty, Text, Quoted, Hash } kind = Kind::Empty;
    std::string text;  // UTF-8; for Hash the text between the # signs
};

// Conversions of an item to what the statement reads into. A non-number read into a number gives 13;
// a whole number out of its type's range 6. An empty item is 0, "" or false.
std::string ItemToText(const InputItem& item);
double ItemToDouble(const InputItem& item);
// A number beyond a single's range (about 3.4E+38) gives 6.
float ItemToSingle(const InputItem& item);
Money ItemToMoney(const InputItem& item);
int16_t ItemToInt16(const InputItem& item);
int32_t ItemToInt32(const InputItem& item);
rt::Date ItemToDate(const InputItem& item);
bool ItemToBool(const InputItem& item);

// A number as the file statements read it ("12", "-.5", "1.5E+20", "&H1F", blanks round it); nothing
// when the text is not one.
std::optional<double> ParseNumber(std::string_view text);

}  // namespace files
