// Round trips: a writer of a file the suite reads back is handed, in each of its text fields in turn, the
// values a window box or the store hands it (line ends, quotes, commas, tabs, a zero byte, Windows-1252 and
// other characters, 64 KB), and the file's reader (the other program's, where another program reads it)
// must give back each value as it was and every other value unmoved; or the writer refuses the value,
// naming the field, and the file keeps its bytes.
//
//   roundtrip::Trip trip;
//   trip.name = "misc32.tvy: office -> register";
//   trip.fields = {{"city", "the City"}, ...};
//   trip.write = [&](const roundtrip::Values& v) { ...; return roundtrip::Written{}; };   // or Refused{text}
//   trip.read = [&] { ...; return roundtrip::Values{...}; };
//   trip.file = path;
//   EXPECT_EQ(roundtrip::Run(trip, reset), "");
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/prompt_script.h"
#include "tests/support/support.h"

namespace roundtrip {

struct Odd {
    const char* name;
    std::string text;
};

// The values a box or the store hands a writer, each between plain letters so that a reader that trims
// or cuts at them shows it.
inline const std::vector<Odd>& OddValues() {
    static const std::vector<Odd> values = {
        {"CR", "North\rSouth"},
        {"LF", "North\nSouth"},
        {"CR LF", "North\r\nSouth"},
        {"quotes", "\"Big\" \"\"Tom\"\""},
        {"quote alone", "6\" nails"},
        {"commas", "Smith, John,,"},
        {"tab", "Col\tumn"},
        {"zero byte", std::string("A\0B", 3)},
        {"Windows-1252", "Caf\xc3\xa9 \xe2\x82\xac" "5 \xe2\x80\x9cq\xe2\x80\x9d"},
        {"beyond Windows-1252", "\xc5\x81\xc3\xb3" "d\xc5\xba \xe4\xb8\xad"},
        {"64 KB", [] {
             std::string s;
             while (s.size() < 65536) s += "0123456789abcdef";
             return s;
         }()},
    };
    return values;
}

using Values = std::map<std::string, std::string>;

struct Field {
    std::string key;      // the key in Values
    std::string caption;  // what a refusal names, as the user reads it ("the City")
    // The value the reader gives for what was written, by its own rule (a cut to the box's length, a
    // trim); the value itself when not given.
    std::function<std::string(const std::string&)> expect{};
    // Values this field is never handed: a box that cannot hold them (its length) or a value of a set the
    // window offers; by name of OddValues.
    std::vector<std::string> never{};
    // The most characters the field holds (a column's size): a longer value is never handed to the writer.
    size_t longest = SIZE_MAX;
    // False for a value that is only looked at (a number, a value beside the texts): it must stay as it
    // was whatever the texts hold.
    bool fed = true;
};

// A value looked at, never fed.
inline Field Kept(std::string key, std::string caption) {
    Field f{std::move(key), std::move(caption)};
    f.fed = false;
    return f;
}

// The boxes a writer shows, answered as their safe button: what a person who reads them would press to
// leave things as they are.
class Boxes : public ui::ScriptedPrompts {
public:
    Boxes() : ui::ScriptedPrompts([](const std::string&) {}), scope_(*this) {}
    // The texts of the boxes shown since the last call, one a line.
    std::string told() {
        std::string out;
        for (; seen_ < shown().size(); ++seen_) out += shown()[seen_].text + "\n";
        return out;
    }

private:
    ui::ScopedPromptService scope_;
    size_t seen_ = 0;
};

// What a writer did: wrote, or refused with the text the user read (a box, or the message of the error
// the writer's caller shows).
struct Outcome {
    bool refused = false;
    std::string told;
};

struct Trip {
    std::string name;
    std::vector<Field> fields;
    std::function<Outcome(const Values&)> write;
    std::function<Values()> read;
    // The files the writer writes: a refusal leaves them byte for byte.
    std::vector<std::string> files;
    // The plain values each field holds before the odd one is written (distinct, so a moved value shows).
    Values plain{};
};

// Runs every odd value in every field of the trip; `fresh` lays the store anew before each. The faults, one
// a line ("misc32.tvy, Common City, LF: read back as ...", "... LF: moved Common State, Common Zip"); empty
// when every round trip held.
inline std::string Run(const Trip& trip, const std::function<void()>& fresh) {
    auto shown = [](const std::string& s) {
        std::string out;
        for (const char c : s.substr(0, 160)) {
            if (c == '\r') out += "\\r";
            else if (c == '\n') out += "\\n";
            else if (c == '\t') out += "\\t";
            else if (c == '\0') out += "\\0";
            else out += c;
        }
        return "\"" + out + (s.size() > 160 ? "...(" + std::to_string(s.size()) + " bytes)" : "") + "\"";
    };
    Values plain = trip.plain;
    for (size_t i = 0; i < trip.fields.size(); ++i)
        if (!plain.count(trip.fields[i].key)) plain[trip.fields[i].key] = "Plain" + std::to_string(i + 1);
    std::string faults;
    for (const Field& field : trip.fields) {
        if (!field.fed) continue;
        for (const Odd& odd : OddValues()) {
            if (std::find(field.never.begin(), field.never.end(), odd.name) != field.never.end()) continue;
            size_t characters = 0;
            for (const char c : odd.text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
            if (characters > field.longest) continue;
            const std::string where = trip.name + ", " + field.caption + ", " + odd.name + ": ";
            fresh();
            Outcome first = trip.write(plain);
            if (first.refused) {
                faults += where + "the plain values were refused: " + shown(first.told) + "\n";
                continue;
            }
            std::map<std::string, std::string> before;
            for (const std::string& f : trip.files) before[f] = testsupport::ReadBytes(f);
            Values values = plain;
            values[field.key] = odd.text;
            const Outcome outcome = trip.write(values);
            if (outcome.refused) {
                for (const std::string& f : trip.files)
                    if (testsupport::ReadBytes(f) != before[f]) faults += where + "refused, yet " + f + " changed\n";
                if (outcome.told.find(field.caption) == std::string::npos)
                    faults += where + "refused without naming the field: " + shown(outcome.told) + "\n";
                continue;
            }
            const Values read = trip.read();
            std::string moved;
            for (const Field& f : trip.fields) {
                const std::string& written = values[f.key];
                const std::string want = f.expect ? f.expect(written) : written;
                const auto got = read.find(f.key);
                if (f.key == field.key) {
                    if (got == read.end()) faults += where + "not read back\n";
                    else if (got->second != want) faults += where + "read back as " + shown(got->second) + "\n";
                } else if (got == read.end() || got->second != want) {
                    moved += (moved.empty() ? "" : ", ") + f.caption;
                }
            }
            if (!moved.empty()) faults += where + "moved " + moved + "\n";
        }
    }
    return faults;
}

}  // namespace roundtrip
