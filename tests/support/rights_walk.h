// The walk of every right by every door: what a test needs around the rights check (common/rights.h).
//
//   rightswalk::Checks checks;                 // every check asked while it lives, with its site
//   ... walk the doors ...
//   rightswalk::Leave("office.walk", checks);  // the sites met, for the coverage test after the walks
//
// The coverage test (tests/sweep/rights_coverage_test.cpp) lists every call of the rights check in the
// program sources and names each one that no walk met.
#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/rights.h"
#include "tests/support/sweep/coverage.h"
#include "tests/support/sweep/runner_internal.h"

namespace rightswalk {

// A check as the walk saw it: the function asked, refused or not, and the place that asked.
struct Asked {
    int function = 0;
    bool refused = false;
    std::string site;  // "register/sales/menus.cpp:398"
};

class Checks : public suite::rights::Watcher {
public:
    Checks() : before_(suite::rights::Watch(this)) {}
    ~Checks() override { suite::rights::Watch(before_); }
    Checks(const Checks&) = delete;
    Checks& operator=(const Checks&) = delete;

    void asked(int16_t function, bool refused, const suite::rights::Site& site) override {
        Asked a{function, refused, sweep::detail::SiteText(site.file_name(), site.line())};
        met.insert(a.site);
        since.push_back(std::move(a));
    }
    // The checks asked since the last call, and forgets them (the sites met stay).
    std::vector<Asked> take() {
        std::vector<Asked> out;
        out.swap(since);
        return out;
    }

    std::set<std::string> met;  // every site met while this lived

private:
    suite::rights::Watcher* before_;
    std::vector<Asked> since;
};

// The lists the walks leave: one a walk, beside the test programs (sweep-sites/<name>.rights).
// A test's name may hold "/" (a parameter's): it becomes ".".
inline std::filesystem::path ListOf(std::string name) {
    std::replace(name.begin(), name.end(), '/', '.');
    return sweep::ReachedFolder() / (name + ".rights");
}

inline void Leave(const std::string& name, const std::set<std::string>& sites) {
    std::filesystem::create_directories(sweep::ReachedFolder());
    std::ofstream out(ListOf(name), std::ios::trunc);
    for (const std::string& site : sites) out << site << "\n";
    if (!out.flush())
        throw std::runtime_error("the list of the rights checks met cannot be written: " + ListOf(name).string());
}

// Every site some walk met, from the lists they left.
inline std::set<std::string> Met() {
    std::set<std::string> sites;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(sweep::ReachedFolder(), ec)) {
        if (entry.path().extension() != ".rights") continue;
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);)
            if (!line.empty()) sites.insert(line);
    }
    return sites;
}

}  // namespace rightswalk
