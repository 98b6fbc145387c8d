/*
 * Reads a station's platform.ini into a table of ports and a list of printers, and answers which
 * device file or print queue a port stands for. ForProgramFolder, ForStationFolder and LoadFile
 * lead step by step to Parse, which keeps going past bad lines and notes them in problems_. Keys
 * of the port table pass through NormalisePort when stored and when looked up, so both sides agree
 * on spelling. Resolve and SerialDevice put an entry of the table before the built-in Linux names.
 */
#include "platform/devices/devicemap.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sstream>

#include "platform/files/folders.h"
#include "platform/files/reading.h"
#include "platform/runtime/errors.h"

namespace dev {
namespace {


std::string Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return std::string(s.substr(b, e - b));
}

std::string Upper(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

// "COM3" -> 3 for prefix "COM"; 0 when the name is not the prefix followed by a number.
int PortNumber(const std::string& normalised, std::string_view prefix) {
    // The name must be longer than the prefix: "COM" alone gives 0, as does "COM0", so callers
    // take 0 as no port.
    if (normalised.size() <= prefix.size() || normalised.compare(0, prefix.size(), prefix) != 0) return 0;
    int n = 0;
    for (size_t i = prefix.size(); i < normalised.size(); ++i) {
        char c = normalised[i];
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
        // Stopping above 9999 keeps n from overflowing on a long run of digits.
        if (n > 9999) return 0;
    }
    return n;
}

// A leading slash means a device file. Anything else is a queue, with or without the prefix:
// "cups:Front" and "Front" both name the queue Front.
PortTarget TargetOf(const std::string& value) {
    if (!value.empty() && value[0] == '/') return {PortTarget::Kind::Device, value};
    std::string upper = Upper(value.substr(0, 5));
    if (upper == "CUPS:") return {PortTarget::Kind::Queue, Trim(value.substr(5))};
    return {PortTarget::Kind::Queue, value};
}

std::string Lower(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

// Gives at least one field, even for empty text, so ParsePrinter may read fields[0] unchecked.
// Empty fields are kept: a trailing comma leaves an empty option, which ApplyOption refuses.
std::vector<std::string> SplitFields(std::string_view value) {
    std::vector<std::string> fields;
    for (;;) {
        auto comma = value.find(',');
        fields.push_back(Trim(value.substr(0, comma)));
        if (comma == std::string_view::npos) break;
        value.remove_prefix(comma + 1);
    }
    return fields;
}

std::optional<Translation> TranslationOf(const std::string& word) {
    const std::string w = Lower(word);
    if (w == "none") return Translation::None;
    if (w == "cut") return Translation::Cut;
    if (w == "drawer") return Translation::Drawer;
    if (w == "reverse") return Translation::ReverseFeed;
    return std::nullopt;
}

// One option of a [printers] line; false when it is not one.
bool ApplyOption(PrinterEntry& entry, const std::string& option) {
    const std::string o = Lower(option);
    if (o == "receipt") {
        entry.receipt = true;
        return true;
    }
    if (o == "feed at end") {
        entry.options.feedAtEnd = true;
        return true;
    }
    auto eq = o.find('=');
    if (eq == std::string::npos) return false;
    const std::string key = Trim(std::string_view(o).substr(0, eq));
    auto t = TranslationOf(Trim(std::string_view(o).substr(eq + 1)));
    if (!t) return false;
    if (key == "130") {
        entry.options.char130 = *t;
        return true;
    }
    // A tilde takes none or drawer only; "tilde = cut" falls through to false and so costs the
    // whole line.
    if (key == "tilde" && (*t == Translation::None || *t == Translation::Drawer)) {
        entry.options.tilde = *t;
        return true;
    }
    return false;
}

// A [printers] line: "name = port, device file, options" or "name = cups:queue, options".
std::optional<PrinterEntry> ParsePrinter(const std::string& line) {
    // The first equals sign ends the name; later ones belong to options. "Slip = COM1, /dev/ttyS0,
    // 130=cut" gives port COM1, that device file and char130 Cut.
    auto eq = line.find('=');
    if (eq == std::string::npos) return std::nullopt;
    PrinterEntry entry;
    entry.deviceName = Trim(std::string_view(line).substr(0, eq));
    if (entry.deviceName.empty() || entry.deviceName.find(',') != std::string::npos) return std::nullopt;
    std::vector<std::string> fields = SplitFields(std::string_view(line).substr(eq + 1));
    size_t next = 0;
    if (Upper(fields[0].substr(0, 5)) == "CUPS:") {
        entry.queue = Trim(std::string_view(fields[0]).substr(5));
        if (entry.queue.empty()) return std::nullopt;
        next = 1;
    } else {
        if (fields.size() < 2 || fields[0].empty() || fields[1].empty() || fields[1][0] != '/') return std::nullopt;
        entry.port = fields[0];
        entry.deviceFile = fields[1];
        next = 2;
    }
    // One unknown option refuses the entry, so Parse reports a misspelling instead of dropping it
    // unseen.
    for (size_t i = next; i < fields.size(); ++i)
        if (!ApplyOption(entry, fields[i])) return std::nullopt;
    return entry;
}

}  // namespace

// Turns " lpt1: " into "LPT1". Entries are stored and looked up under this form, so a change here
// affects both.
std::string DeviceMap::NormalisePort(std::string_view port) {
    std::string p = Upper(Trim(port));
    while (!p.empty() && p.back() == ':') p.pop_back();
    return p;
}

DeviceMap DeviceMap::Parse(std::string_view text) {
    DeviceMap map;
    // An editor's byte-order mark before the first line is no part of it.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::istringstream in{std::string(text)};
    std::string line;
    int number = 0;
    enum class Section { Ports, Printers, Other };
    Section section = Section::Ports;  // lines before any section count as ports
    while (std::getline(in, line)) {
        ++number;
        // Trimming also removes the carriage return that getline leaves on CRLF lines.
        std::string t = Trim(line);
        if (t.empty() || t[0] == '#' || t[0] == ';') continue;
        if (t.front() == '[') {
            // A broken header leaves the section before it in force for the lines that follow.
            if (t.back() != ']') {
                map.problems_.push_back("line " + std::to_string(number) + ": " + t);
                continue;
            }
            // A lone "[" was refused above, so t has at least two characters and the size cannot
            // wrap.
            const std::string name = Upper(Trim(std::string_view(t).substr(1, t.size() - 2)));
            section = name == "PORTS" ? Section::Ports : name == "PRINTERS" ? Section::Printers : Section::Other;
            continue;
        }
        // Lines of unknown sections are skipped without a problem noted.
        if (section == Section::Other) continue;
        if (section == Section::Printers) {
            if (auto entry = ParsePrinter(t)) map.printers_.push_back(std::move(*entry));
            else map.problems_.push_back("line " + std::to_string(number) + ": " + t);
            continue;
        }
        auto eq = t.find('=');
        std::string key = eq == std::string::npos ? "" : NormalisePort(t.substr(0, eq));
        std::string value = eq == std::string::npos ? "" : Trim(t.substr(eq + 1));
        if (key.empty() || value.empty()) {
            map.problems_.push_back("line " + std::to_string(number) + ": " + t);
            continue;
        }
        // A port given twice keeps its last value.
        map.entries_[key] = value;
    }
    return map;
}

DeviceMap DeviceMap::LoadFile(const std::string& path) {
    std::string bytes;
    try {
        bytes = files::ReadWholeFile(path);
    } catch (const rt::RuntimeError& e) {
        DeviceMap empty;
        // A missing file is a normal state and gives a plain empty map; another RuntimeError also
        // gives an empty map but leaves its text in unreadable_.
        if (e.number() != rt::err::kFileNotFound && e.number() != rt::err::kPathNotFound)
            empty.unreadable_ = rt::WithNumber(e);
        return empty;
    }
    return Parse(bytes);
}

DeviceMap DeviceMap::ForStationFolder(const std::string& stationFolder) {
    std::string file = FindInFolder(stationFolder, "platform.ini");
    if (file.empty()) return {};
    return LoadFile(file);
}

DeviceMap DeviceMap::ForProgramFolder(const std::string& programFolder) {
    std::string station = FindInFolder(programFolder, "POSDATA");
    if (station.empty()) return {};
    return ForStationFolder(station);
}

void DeviceMap::Set(std::string_view port, std::string_view target) {
    entries_[NormalisePort(port)] = Trim(target);
}

std::optional<std::string> DeviceMap::Lookup(std::string_view port) const {
    auto it = entries_.find(NormalisePort(port));
    if (it == entries_.end()) return std::nullopt;
    return it->second;
}

// An entry wins over the built-in names; a port with neither gives nullopt.
std::optional<PortTarget> DeviceMap::Resolve(std::string_view port) const {
    std::string key = NormalisePort(port);
    if (auto v = Lookup(key)) return TargetOf(*v);
    // Ports count from 1 and Linux devices from 0: COM3 is /dev/ttyS2, LPT1 is /dev/lp0.
    if (int n = PortNumber(key, "COM"); n > 0) return PortTarget{PortTarget::Kind::Device, "/dev/ttyS" + std::to_string(n - 1)};
    if (int n = PortNumber(key, "LPT"); n > 0) return PortTarget{PortTarget::Kind::Device, "/dev/lp" + std::to_string(n - 1)};
    return std::nullopt;
}

// A COM port mapped to a queue has no serial device, so that entry is passed over for the built-in
// name. n counts from 1 and is not checked.
std::string DeviceMap::SerialDevice(int n) const {
    if (auto v = Lookup("COM" + std::to_string(n))) {
        PortTarget t = TargetOf(*v);
        if (t.kind == PortTarget::Kind::Device) return t.name;
    }
    return "/dev/ttyS" + std::to_string(n - 1);
}

// Tries the exact spelling first, then a listing that ignores case. The result is the path inside
// the folder, or an empty string when nothing matches or the listing fails with a RuntimeError;
// callers cannot tell those two apart.
std::string FindInFolder(const std::string& folder, std::string_view name) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path exact = fs::path(folder) / std::string(name);
    if (fs::exists(exact, ec)) return exact.string();
    // Listed through the file layer, which matches names ignoring case: memory run out while listing throws
    // as it does anywhere (the library's own listing ends the program on it).
    std::string found;
    try {
        found = files::Dir((fs::path(folder) / std::string(name)).string(), files::DirKind::Both);
    } catch (const rt::RuntimeError&) {
        return "";
    }
    return found.empty() ? "" : (fs::path(folder) / found).string();
}

}  // namespace dev
