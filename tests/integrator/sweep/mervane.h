// The data integrator as a flow of the sweeps meets it: mervane on the installed sample store, started as
// its main starts it (the main window's load: the data folder, the one-copy lock, the report options, the
// quantity format, the runs left in doubt and the backup offer), its utility windows opened from its menus
// and worked as a person works them, the files the person brings laid in a folder of their own.
//
//   sweep::Flow{.name = "PriceUpdate", .lay = integrator_sweep::Lay, .run = [](sweep::Places& at, sweep::Person& p) {
//       integrator_sweep::Mervane m(at, p);
//       if (!m.up()) return;
//       p.window("costprice", [&](QDialog& d) { ... open the file, the positions, Begin Update ... });
//       m.main->mprice_Click();
//   }}
#pragma once

#include <sqlite3.h>

#include <QDialog>
#include <QLineEdit>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "integrator/comparewin.h"
#include "integrator/mainwin.h"
#include "integrator/qtywin.h"
#include "integrator/state.h"
#include "tests/support/store_template.h"
#include "tests/support/support.h"
#include "tests/support/sweep/sweep.h"

namespace integrator_sweep {

// The installed sample store in the run's program folder.
inline void Lay(sweep::Places& at) { testsupport::CopyStore(testsupport::StoreKind::Installed, at.program); }

// The folder of the files a person brings to the integrator (a count, a price list, a spreadsheet's
// export), beside the program folder.
inline std::filesystem::path Brought(const sweep::Places& at) { return at.root / "in"; }

// Lays a file the person brings, with its exact bytes; its path.
inline std::string Bring(const sweep::Places& at, const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(Brought(at));
    testsupport::WriteBytes(Brought(at) / name, bytes);
    return (Brought(at) / name).string();
}

// Where the person's file lies, as the open dialog hands it.
inline std::string BroughtFile(const sweep::Places& at, const std::string& name) { return (Brought(at) / name).string(); }

// Position boxes typed one after the other and left, as a person tabs through them: `leave(i)` is the
// window's leave check of box i.
template <class Boxes, class Leave>
void TypePositions(Boxes& boxes, std::initializer_list<const char*> texts, Leave leave) {
    int i = 0;
    for (const char* text : texts) {
        boxes[static_cast<size_t>(i)]->setText(text);
        leave(i);
        ++i;
    }
}

// The copies a Replace makes of a table ("product1~new~1") and the rows it replaced ("product1~old~1"), which
// the store clears by itself (at the next Replace of the table where a failure left them): set aside with the
// rows of the store's catalog that describe them, and the copies' numbers in the catalog's names read as one
// (a table switched in keeps its copy's index names).
inline void SetAsideTableCopies(std::map<std::string, std::string>& tables) {
    static const std::regex copy(R"(~(new|old)~[0-9]+)");
    for (auto it = tables.begin(); it != tables.end();) {
        const std::string table = it->first.substr(it->first.find('|') + 1);
        if (std::regex_search(table, copy)) {
            it = tables.erase(it);
            continue;
        }
        if (table.rfind("~pos_", 0) == 0) {
            // Rows end at a line end outside their quoted values (an index's definition holds line ends).
            std::vector<std::string> rows;
            std::string row;
            bool quoted = false;
            for (const char c : it->second) {
                if (c == '\'') quoted = !quoted;
                if (c == '\n' && !quoted) {
                    const std::string first = row.substr(0, row.find(','));
                    if (!std::regex_search(first, copy)) rows.push_back(std::regex_replace(row, copy, "~$1~#"));
                    row.clear();
                } else {
                    row += c;
                }
            }
            std::sort(rows.begin(), rows.end());
            std::string text;
            for (const std::string& r : rows) text += r + "\n";
            it->second = text;
        }
        ++it;
    }
}

// The rows of a table of the store as they stand, read past the file layer (no event of the run).
inline int64_t StoreRows(const sweep::Places& at, const std::string& table) {
    sqlite3* h = nullptr;
    int64_t rows = -1;
    if (sqlite3_open_v2((at.data / "store.db").c_str(), &h, SQLITE_OPEN_READONLY, "unix") == SQLITE_OK) {
        sqlite3_busy_timeout(h, 5000);
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(h, ("SELECT COUNT(*) FROM \"" + table + "\"").c_str(), -1, &s, nullptr) == SQLITE_OK &&
            sqlite3_step(s) == SQLITE_ROW)
            rows = sqlite3_column_int64(s, 0);
        sqlite3_finalize(s);
    }
    sqlite3_close(h);
    return rows;
}

// The integrator started as its main starts it. The backup offer is answered No unless `backup`.
class Mervane {
public:
    Mervane(sweep::Places& at, sweep::Person& person, bool backup = false) {
        if (!backup) person.answer("BACKUP", ui::vbNo);
        main = std::make_unique<Main>(st, at.program.string(), std::string(), std::chrono::milliseconds(0));
        up_ = main->Form_Load();
    }
    ~Mervane() {
        if (main) main->close();
    }
    Mervane(const Mervane&) = delete;
    Mervane& operator=(const Mervane&) = delete;

    bool up() const { return up_; }

    IntegratorState st;
    std::unique_ptr<Main> main;

private:
    bool up_ = false;
};

// The count in the person's file `name` (code at 1, quantity at 2) compared with the products from
// Inventory > Compare: the file opened, the positions typed, Begin Compare.
inline void Compare(sweep::Places& at, sweep::Person& person, const std::string& name) {
    Mervane m(at, person);
    if (!m.up()) return;
    person.choose("", BroughtFile(at, name));
    person.window("compareInv", [](QDialog& d) {
        auto& w = static_cast<compareInv&>(d);
        w.Command1_Click(0);
        TypePositions(w.Text1, {"1", "2"}, [&](int i) { w.Text1_LostFocus(i); });
        w.Command1_Click(1);
    });
    m.main->menuInv_Click(0);
}

// Create Quantity Fields (index 1) or Combine Duplicate Records (2): the scanner's file opened, the new
// file chosen in the person's folder, Begin.
inline void Quantities(sweep::Places& at, sweep::Person& person, int index, const char* window) {
    Mervane m(at, person);
    if (!m.up()) return;
    const std::string input = BroughtFile(at, "scans.txt");
    const std::string output = (at.out / "counts.txt").string();
    person.window(window, [&person, input, output](QDialog& d) {
        auto& w = static_cast<makeqty&>(d);
        person.choose("", input);
        w.Command1_Click(0);
        person.choose("", output);
        w.Command1_Click(1);
        w.Command1_Click(2);
    });
    m.main->mAscii_Click(index);
}

}  // namespace integrator_sweep
