// Stored values at their extremes, and what a window opened over them must keep to: it opens within a
// hang guard, shows each value bounded, and left unchanged writes nothing.
//
//   const std::string before = testsupport::StoreBytes(data);
//   testsupport::OpenTimer timer;                 // started
//   ... open the window; in it:
//   EXPECT_EQ(testsupport::Unbounded(w), std::vector<std::string>{});
//   EXPECT_LT(timer.seconds(), testsupport::kOpenGuardSeconds);
//   ... OK with nothing typed, then:
//   EXPECT_TRUE(testsupport::SameBytes(before, testsupport::StoreBytes(data)));
#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "platform/runtime/dates.h"
#include "platform/runtime/money.h"

namespace testsupport {

// The amounts at the ends of what an amount field of the store holds (a fraction is kept as a double,
// exact to the half at this size), and a plain negative one.
inline Money LargestAmount() { return Money::fromRaw(9223372036854775000); }    //  922337203685477.5
inline Money SmallestAmount() { return Money::fromRaw(-9223372036854775000); }  // -922337203685477.5
inline Money NegativeAmount() { return Money::fromRaw(-12345678); }  // -1234.5678

// The dates at the ends of what the store holds, and its zero date (30 Dec 1899).
inline rt::Date EarliestDate() { return rt::DateSerial(100, 1, 1); }
inline rt::Date LatestDate() { return rt::DateSerial(9999, 12, 31); }
inline rt::Date ZeroDate() { return rt::Date{0}; }

// A text of `characters` characters, odd ones among the letters: a tab, a line break, both quotes, a
// right-to-left mark (U+200F) and an accented letter.
inline std::string OddText(int characters) {
    static const char* const kPieces[] = {"A", "\t", "\"", "b", "\n", "'", "\xE2\x80\x8F", "\xC3\xA9", "Z", "\r"};
    std::string s;
    for (int i = 0; i < characters; ++i) s += kPieces[i % 10];
    return s;
}

// A memo of 10 MB: lines of letters.
inline std::string TenMegabyteMemo() {
    std::string line(99, 'm');
    line += '\n';
    std::string s;
    s.reserve(10u << 20);
    while (s.size() < (10u << 20)) s += line;
    s.resize(10u << 20);
    return s;
}

// The most characters a control may be given to show: a window shows the beginning of a long value.
inline constexpr int kShownCharacters = 32767;
// A window opens within a second; a test waits ten before it calls the opening hung (a guard against a
// hang on a loaded machine, not a measure of speed: that is the benchmarks').
inline constexpr double kOpenGuardSeconds = 10.0;

// The controls of a window given more than they can show: "name: length" for each label, box, list or
// button holding more than kShownCharacters, and each line box holding more than its own room.
inline std::vector<std::string> Unbounded(QWidget& w) {
    std::vector<std::string> found;
    auto note = [&](const QWidget& c, qsizetype length, qsizetype room) {
        if (length > room)
            found.push_back((c.objectName().isEmpty() ? std::string(c.metaObject()->className())
                                                      : c.objectName().toStdString()) +
                            ": " + std::to_string(length));
    };
    for (QLabel* c : w.findChildren<QLabel*>()) note(*c, c->text().size(), kShownCharacters);
    for (QLineEdit* c : w.findChildren<QLineEdit*>()) note(*c, c->text().size(), std::min(c->maxLength(), kShownCharacters));
    for (QAbstractButton* c : w.findChildren<QAbstractButton*>()) note(*c, c->text().size(), kShownCharacters);
    for (QComboBox* c : w.findChildren<QComboBox*>())
        for (int i = 0; i < c->count(); ++i) note(*c, c->itemText(i).size(), kShownCharacters);
    return found;
}

// The bytes of the store's files in a data folder (its database and any journal beside it).
inline std::string StoreBytes(const std::string& dataFolder) {
    std::string all;
    for (const char* name : {"store.db", "store.db-wal", "store.db-journal"}) {
        const std::filesystem::path p = std::filesystem::path(dataFolder) / name;
        if (!std::filesystem::exists(p)) continue;
        std::ifstream in(p, std::ios::binary);
        all += std::string(name) + ":" + std::string(std::istreambuf_iterator<char>(in), {});
    }
    return all;
}

// Runs a statement on the store's file itself with its values bound as texts, its checks of field
// sizes off: how a text past its field's size comes to be stored (another program's write).
inline bool WritePastChecks(const std::string& dataFolder, const std::string& sql, const std::vector<std::string>& texts) {
    sqlite3* h = nullptr;
    bool ok = sqlite3_open((dataFolder + "/store.db").c_str(), &h) == SQLITE_OK &&
              sqlite3_exec(h, "PRAGMA ignore_check_constraints = 1", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt* st = nullptr;
    ok = ok && sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) == SQLITE_OK;
    for (size_t i = 0; ok && i < texts.size(); ++i)
        ok = sqlite3_bind_text(st, static_cast<int>(i + 1), texts[i].data(), static_cast<int>(texts[i].size()),
                               SQLITE_TRANSIENT) == SQLITE_OK;
    ok = ok && sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    sqlite3_close(h);
    return ok;
}

// Every file of a data folder (the store and the settings files beside it) with its bytes, by name.
inline std::map<std::string, std::string> FolderBytes(const std::string& dataFolder) {
    std::map<std::string, std::string> all;
    for (const auto& e : std::filesystem::directory_iterator(dataFolder)) {
        // A lock file is made and let go by every use of the store: it holds no data.
        if (!e.is_regular_file() || e.path().filename().string().ends_with("-lock")) continue;
        std::ifstream in(e.path(), std::ios::binary);
        all[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return all;
}

// The names of the files of the first reading of a folder that the second finds changed or gone (a file
// made since, as a settings file missing from a store is laid on its first use, is not among them).
inline std::vector<std::string> Changed(const std::map<std::string, std::string>& before,
                                        const std::map<std::string, std::string>& after) {
    std::vector<std::string> names;
    for (const auto& [name, bytes] : after)
        if (const auto was = before.find(name); was != before.end() && was->second != bytes) names.push_back(name);
    for (const auto& [name, bytes] : before)
        if (!after.count(name)) names.push_back(name + " (gone)");
    return names;
}

// Seconds since it was made.
class OpenTimer {
public:
    OpenTimer() { t_.start(); }
    double seconds() const { return static_cast<double>(t_.nsecsElapsed()) / 1e9; }

private:
    QElapsedTimer t_;
};

}  // namespace testsupport
