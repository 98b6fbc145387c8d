// The name walks: every door of a name a person gives (sweep::NameDoorCalls: a file dialog, an output
// opened at a chosen or typed name) is given, in turn, every name on the disk of a whole installation, and
// each walk leaves the doors it met for the coverage test (tests/sweep/names_coverage_test.cpp).
//
//   sweep::Installation disk(root);                 // a data machine's program folder and a station's
//   sweep::NamesMet met("office");                  // writes office's list when it goes
//   for (const sweep::NameAim& a : disk.names()) {
//       prompts.ExpectSave().answer(a.chosen);  ...  office::utilarray_Click(st, screen, 18);
//       met.dialogs(prompts.shown());                // the dialogs the program showed, by their caller
//   }
//   met.opens([&] { ... the door once at a name of no one's ... });  // the file statements' opens it met
//   EXPECT_EQ(disk.changed(before), std::vector<std::string>{});
#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/files/seam.h"
#include "platform/ui/prompt_script.h"
#include "store/maker.h"
#include "tests/support/store_template.h"
#include "tests/support/support.h"
#include "tests/support/sweep/coverage.h"
#include "tests/support/sweep/runner_internal.h"

namespace sweep {

// A name as a person gives it, and the file the refusal names (the name as the disk spells it).
struct NameAim {
    std::string chosen, named;
};

// A whole installation as the programs leave it: the data machine's program folder (`app`: the programs,
// the folders the maker lays, its posdata, both its data folder and its station folder, holding the
// installed store) and a register station's program folder (`station`: the programs, its POSDATA naming
// the data machine's folder), each with the files the programs keep there as they run, the copies and
// work files beside the databases, the pictures and the column widths.
class Installation {
public:
    std::string app, data, station, linked;

    explicit Installation(const std::filesystem::path& root)
        : app((root / "app").string()),
          data(app + "/posdata"),
          station((root / "station").string()),
          linked((root / "linked").string()) {
        namespace fs = std::filesystem;
        testsupport::CopyStore(testsupport::StoreKind::Installed, app);
        store::make_station_folder(station);
        for (const std::string& folder : {app, station})
            for (const char* program : {"tamber", "selvo", "office", "pellum", "mervane", "convert", "lanfix", "makestore"}) {
                const fs::path p = fs::path(folder) / program;
                testsupport::WriteBytes(p, "#!/bin/sh\necho " + std::string(program) + "\n");
                fs::permissions(p, fs::perms(0755));
            }
        for (const char* folder : {"barcode", "Backup", "reports", "images", "archives", "posbakup"})
            fs::create_directories(fs::path(app) / folder);
        fs::create_directories(fs::path(station) / "barcode");
        fs::create_directories(fs::path(station) / "images");
        const std::initializer_list<const char*> stationFiles = {
            "Sdata.tvy",    "Localdef.tvy", "Temprcpt.tvy", "Temprcpt.lay", "Tempslip.tvy",
            "printers.ini", "platform.ini", "kdata.tvy",    "QwikProd.tvy", "Fonts.tvy",         "charge.tvy",
            "Monitor.tvy",  "touchdef.tvy", "open.txt",     "cut.txt",      "pos-register.lock", "pos-office.lock"};
        // (The station's doubts, which every program reads at its start, only where a station keeps them.)
        keep(data, stationFiles);
        keep(station + "/POSDATA", stationFiles);
        keep(station + "/POSDATA", {"doubts.tvy"});
        testsupport::WriteBytes(station + "/POSDATA/Sdata.tvy", "2\r\n\"" + app + "\"\r\n");
        keep(data, {"TF1.TVY", "TF1.NDX", "JNOTE-REG1.TVY", "auditlog.txt", "DMSR.TXT", "pricelog.txt",
                    "server.ini", "net.id", "store.db-lock", "RCPT40A.TXT", "sptdata.tvy", "edata.tvy", "backup.MDB",
                    "data.csv", "products.bak", "temp.mdb", "temp.bak", "copyinp.txt"});
        keep(app, {"griddefs.tvy", "SELVO.HLP", "SELVO.html", "company.inf"});
        keep(app + "/images", {"poslogo.bmp", "logo.bmp", "open.bmp", "Slide1.bmp", "nofile.bmp", "shirt.jpg"});
        keep(app + "/reports", {"width3.wdt"});
        keep(station + "/images", {"closed.bmp"});
        fs::create_directory_symlink(data, linked);
    }

    // Every name on the disk of the program folders, the data folder and the station folder, and of the
    // folders the programs read from under them, each in its own case, in upper and in lower case, through
    // ".." and its folder's name in another case; each folder's own name; a name in a folder above.
    std::vector<NameAim> names() const {
        namespace fs = std::filesystem;
        std::vector<NameAim> out;
        for (const std::string& folder : {app, data, station, station + "/POSDATA", app + "/images",
                                          app + "/reports", station + "/images"}) {
            const std::string own = fs::path(folder).filename().string();
            const std::string above = fs::path(folder).parent_path().string();
            for (const auto& e : fs::directory_iterator(folder)) {
                const std::string name = e.path().filename().string();
                const std::string named = folder + "/" + name;
                for (const std::string& as : {name, Cased(name, true), Cased(name, false)})
                    out.push_back({folder + "/" + as, named});
                out.push_back({folder + "/../" + own + "/" + name, named});
                if (folder != app && folder != station) out.push_back({above + "/" + Cased(own, true) + "/" + name, named});
                if (folder == data) out.push_back({linked + "/" + name, linked + "/" + name});
            }
        }
        out.push_back({app + "/POSDATA", data});
        out.push_back({app + "/barcode/../tamber", app + "/tamber"});
        out.push_back({station + "/barcode/../Selvo", station + "/selvo"});
        return out;
    }

    // Every file and folder under both program folders: what it holds and its mode.
    std::map<std::string, std::string> state() const {
        namespace fs = std::filesystem;
        std::map<std::string, std::string> out;
        for (const std::string& top : {app, station})
            for (const auto& e : fs::recursive_directory_iterator(top)) {
                const std::string mode = std::to_string(static_cast<unsigned>(e.symlink_status().permissions()));
                const std::string bytes = e.is_directory() ? std::string() : testsupport::ReadBytes(e.path());
                out[e.path().string()] =
                    (e.is_directory() ? std::string("<folder>")
                                      : std::to_string(bytes.size()) + " bytes, digest " +
                                            std::to_string(std::hash<std::string>{}(bytes))) +
                    ", mode " + mode;
            }
        return out;
    }
    // What differs from `before`, as "name: before -> after".
    std::vector<std::string> changed(const std::map<std::string, std::string>& before) const {
        std::map<std::string, std::pair<std::string, std::string>> both;
        for (const auto& [k, v] : before) both[k].first = v;
        for (const auto& [k, v] : state()) both[k].second = v;
        std::vector<std::string> out;
        for (const auto& [k, v] : both)
            if (v.first != v.second) out.push_back(k + ": " + v.first + " -> " + v.second);
        return out;
    }

    static std::string Cased(std::string s, bool upper) {
        for (char& c : s) c = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(c))
                                                      : std::tolower(static_cast<unsigned char>(c)));
        return s;
    }

private:
    static void keep(const std::string& folder, std::initializer_list<const char*> names) {
        namespace fs = std::filesystem;
        for (const char* n : names)
            if (!fs::exists(fs::path(folder) / n)) testsupport::WriteBytes(fs::path(folder) / n, std::string("kept ") + n);
    }
};

// A person at a door whose work differs by the name (an open dialog, which reads what it is given): the
// next open dialog is given `answer` once, every other dialog is cancelled, and every box is answered with
// its safe button (Cancel, else No, else Abort, else OK), its text kept. The current service while it lives.
class OpenWalkPrompts : public ui::PromptService {
public:
    OpenWalkPrompts() : scope_(*this) {}
    void give(std::string name) {
        answer_ = std::move(name);
        given_ = true;
        boxes.clear();
    }
    std::vector<std::string> boxes;  // the boxes since the last give()
    std::set<std::string> openSites;  // the calls that asked for an open dialog (as the compiler names them)

protected:
    int doMsgBox(const BoxRequest& box) override {
        boxes.push_back(box.text);
        switch (box.flags & 7) {
            case ui::vbOKCancel:
            case ui::vbYesNoCancel:
            case ui::vbRetryCancel: return ui::vbCancel;
            case ui::vbYesNo: return ui::vbNo;
            case ui::vbAbortRetryIgnore: return ui::vbAbort;
            default: return ui::vbOK;
        }
    }
    std::optional<std::string> doInputBox(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    void doBeep() override {}
    std::optional<std::string> doOpen(const ui::FileDialogRequest&) override {
        openSites.insert(std::string(showing().file_name()) + ":" + std::to_string(showing().line()));
        if (!given_) return std::nullopt;
        given_ = false;
        return answer_;
    }
    std::optional<std::string> doSave(const ui::FileDialogRequest&) override { return std::nullopt; }
    std::optional<ui::PrinterChoice> doPrinter(const ui::PrinterChoice&) override { return std::nullopt; }
    std::optional<ui::FontChoice> doFont(const ui::FontChoice&) override { return std::nullopt; }
    std::optional<long> doColor(long) override { return std::nullopt; }
    std::optional<std::string> doFolder(const std::string&, const std::string&) override { return std::nullopt; }

private:
    std::string answer_;
    bool given_ = false;
    ui::ScopedPromptService scope_;
};

// The doors a walk met, left for the coverage test when it goes.
class NamesMet {
public:
    explicit NamesMet(std::string walk) : walk_(std::move(walk)) {}
    ~NamesMet() { WriteNamesMet(walk_, sites_); }

    // The file dialogs among the prompts shown, by the program's call that asked for each.
    void dialogs(const std::vector<ui::ShownPrompt>& shown) {
        for (const ui::ShownPrompt& p : shown) {
            if (p.kind != ui::PromptKind::Open && p.kind != ui::PromptKind::Save && p.kind != ui::PromptKind::Printer &&
                p.kind != ui::PromptKind::Folder)
                continue;
            const size_t colon = p.site.rfind(':');
            if (colon == std::string::npos) continue;
            const std::string site = detail::SiteText(p.site.substr(0, colon).c_str(),
                                                      static_cast<unsigned>(std::stoul(p.site.substr(colon + 1))));
            if (!site.empty()) sites_.insert(site);
        }
    }
    // The open dialogs an OpenWalkPrompts answered.
    void dialogs(const OpenWalkPrompts& person) {
        for (const std::string& at : person.openSites) {
            const size_t colon = at.rfind(':');
            const std::string site =
                detail::SiteText(at.substr(0, colon).c_str(), static_cast<unsigned>(std::stoul(at.substr(colon + 1))));
            if (!site.empty()) sites_.insert(site);
        }
    }
    // The door `once` opens a name at, when it is given a name of no one's: the first file the program's
    // own calls make, by its site. Gives that site ("" when it made none).
    std::string opens(const std::function<void()>& once) {
        struct First : files::seam::Watcher {
            std::string site;
            int at(files::seam::Event event, const std::string&, int64_t, const files::seam::Site& s) override {
                if (!site.empty() || event != files::seam::Event::Create || !s.file_name() || !*s.file_name())
                    return 0;
                // A program's call, not the layers' own files (a database's lock file, its journal).
                const std::string text = detail::SiteText(s.file_name(), s.line());
                if (text.rfind("platform/", 0) != 0) site = text;
                return 0;
            }
        } first;
        files::seam::Watch(&first);
        try {
            once();
        } catch (...) {
            files::seam::Watch(nullptr);
            throw;
        }
        files::seam::Watch(nullptr);
        if (!first.site.empty()) sites_.insert(first.site);
        return first.site;
    }

private:
    std::string walk_;
    std::set<std::string> sites_;
};

}  // namespace sweep
