#include "platform/files/paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/lookup.h"
#include "platform/runtime/errors.h"

namespace files {

namespace {

// UTF-8 to code points; a byte that does not start a valid sequence stands for itself above 0x110000
// so that it only ever matches itself.
std::u32string Decode(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = len > 0 && i + len <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0x110000 + c);
            ++i;
        } else {
            out.push_back(cp);
            i += len;
        }
    }
    return out;
}

char32_t Fold(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    switch (c) {
        case 0x160: return 0x161;  // Š
        case 0x152: return 0x153;  // Œ
        case 0x17D: return 0x17E;  // Ž
        case 0x178: return 0xFF;   // Ÿ
        default: return c;
    }
}

std::u32string Folded(std::string_view s) {
    std::u32string u = Decode(s);
    for (auto& c : u) c = Fold(c);
    return u;
}

bool Match(const std::u32string& name, size_t n, const std::u32string& pat, size_t p) {
    // Iterative wildcard match with backtracking to the last star.
    size_t starP = std::u32string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pat.size() && (pat[p] == U'?' || pat[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pat.size() && pat[p] == U'*') {
            starP = p++;
            starN = n;
        } else if (starP != std::u32string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pat.size() && pat[p] == U'*') ++p;
    return p == pat.size();
}

bool Exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

bool IsDir(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The spelling on disk of `name` inside `folder`: "" when no entry matches, nothing when the folder
// cannot be read as one.
std::optional<std::string> FindEntry(const std::string& folder, const std::string& name) {
    const int fd = ::open(folder.empty() ? "/" : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    // Folding keeps ASCII within ASCII and everything else outside it: an ASCII name can only match an
    // ASCII entry of its length, compared without decoding.
    auto ascii = [](std::string_view s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    };
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    const bool wantAscii = ascii(name);
    const std::u32string want = wantAscii ? std::u32string() : Folded(name);
    std::string best;
    alignas(dirent64) char buf[32768];
    for (;;) {
        const ssize_t n = ::getdents64(fd, buf, sizeof buf);
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const dirent64*>(buf + at);
            at += e->d_reclen;
            std::string_view entry = e->d_name;
            if (entry == "." || entry == "..") continue;
            const bool match = wantAscii ? entry.size() == name.size() &&
                                               std::equal(entry.begin(), entry.end(), name.begin(),
                                                          [&](char a, char b) { return lower(a) == lower(b); })
                                         : !ascii(entry) && Folded(entry) == want;
            if (match && (best.empty() || entry < best)) best = entry;
        }
    }
    ::close(fd);
    return best;
}

}  // namespace

bool SameName(std::string_view a, std::string_view b) { return Folded(a) == Folded(b); }

bool MatchesPattern(std::string_view name, std::string_view pattern) {
    if (pattern == "*.*") pattern = "*";
    return Match(Folded(name), 0, Folded(pattern), 0);
}

std::string ResolvePath(std::string_view path) { return ResolvePath(path, nullptr); }

std::string ResolvePath(std::string_view path, Lookup* lookup) {
    Lookup ignored;
    Lookup& met = lookup ? *lookup : ignored;
    met.what = Lookup::Unknown;
    if (path.empty()) return {};
    std::string p(path);
    for (auto& c : p)
        if (c == '\\') c = '/';
    if (p.size() >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z')))
        throw rt::RuntimeError(rt::err::kPathNotFound);
    if (p.size() >= 2 && p[0] == '/' && p[1] == '/') throw rt::RuntimeError(rt::err::kPathNotFound);

    const bool trailing = p.back() == '/';
    std::string base = p[0] == '/' ? std::string() : CurDir();
    if (base == "/") base.clear();

    // Split into components; empty ones (doubled separators) and "." are dropped.
    std::vector<std::string> parts;
    size_t i = 0;
    while (i <= p.size()) {
        size_t j = p.find('/', i);
        if (j == std::string::npos) j = p.size();
        std::string part = p.substr(i, j - i);
        if (!part.empty() && part != ".") parts.push_back(std::move(part));
        i = j + 1;
    }

    // A name spelled as it is on disk is found by one look-up. On a miss its folder, as spelled, is read
    // entry by entry: a folder that opens is there with every folder above it, as a walk from the top
    // would find them. When it does not open, the longest leading part that is on disk as spelled is
    // found looking up from the end, and only the names below it are looked for entry by entry.
    std::string out = base;  // "" stands for the root
    size_t from = 0;         // the first part below `out` not yet matched
    bool missed = false;     // parts[from] is known not to be on disk as spelled
    if (!parts.empty() && std::find(parts.begin(), parts.end(), "..") == parts.end()) {
        std::string direct = base;
        std::vector<size_t> ends;
        ends.reserve(parts.size());
        for (const auto& part : parts) {
            direct += "/" + part;
            ends.push_back(direct.size());
        }
        if (::lstat(direct.c_str(), &met.st) == 0) {
            met.what = Lookup::Stat;
            if (trailing) direct += '/';
            return direct;
        }
        from = parts.size() - 1;
        std::string folder = from == 0 ? base : direct.substr(0, ends[from - 1]);
        if (std::optional<std::string> found = FindEntry(folder, parts.back())) {
            if (found->empty()) met.what = Lookup::Missing;
            folder += "/" + (found->empty() ? parts.back() : *found);
            if (trailing) folder += '/';
            return folder;
        }
        while (from > 0 && !Exists(direct.substr(0, ends[from - 1]))) --from;
        out = from == 0 ? base : direct.substr(0, ends[from - 1]);
        missed = true;
    }

    bool searching = true;  // false once a component does not exist: the rest is taken as given
    for (size_t k = from; k < parts.size(); ++k) {
        const std::string& part = parts[k];
        if (part == "..") {
            size_t cut = out.rfind('/');
            out = cut == std::string::npos ? std::string() : out.substr(0, cut);
            searching = IsDir(out.empty() ? "/" : out);
            continue;
        }
        std::string candidate = out + "/" + part;
        if (searching && ((missed && k == from) || !Exists(candidate))) {
            std::string found = FindEntry(out, part).value_or(std::string());
            if (found.empty()) {
                searching = false;
            } else {
                candidate = out + "/" + found;
            }
        }
        out = std::move(candidate);
    }
    if (!searching) met.what = Lookup::Missing;
    if (out.empty()) return "/";
    if (trailing) out += '/';
    return out;
}

bool InResolvedForm(std::string_view path) {
    if (path.size() < 2 || path[0] != '/' || path.back() == '/' || path.find('\\') != std::string_view::npos)
        return false;
    for (size_t i = 1; i <= path.size(); ++i) {
        const size_t end = std::min(path.find('/', i), path.size());
        const std::string_view name = path.substr(i, end - i);
        if (name.empty() || name == "." || name == "..") return false;
        i = end;
    }
    return true;
}

std::string SpelledPath(std::string_view path) {
    if (path.empty() || path.back() == '/' || path.back() == '\\') return {};
    if (path.size() >= 2 && path[1] == ':') return {};
    std::string p(path);
    for (auto& c : p)
        if (c == '\\') c = '/';
    if (p.size() >= 2 && p[0] == '/' && p[1] == '/') return {};
    std::string out = p[0] == '/' ? std::string() : CurDir();
    if (out == "/") out.clear();
    size_t i = 0;
    while (i <= p.size()) {
        size_t j = p.find('/', i);
        if (j == std::string::npos) j = p.size();
        const std::string_view part = std::string_view(p).substr(i, j - i);
        if (part == "..") return {};
        if (!part.empty() && part != ".") {
            out += '/';
            out += part;
        }
        i = j + 1;
    }
    return out;
}

void ChDir(std::string_view path) {
    std::string resolved = ResolvePath(path);
    if (resolved.empty() || ::chdir(resolved.c_str()) != 0) throw rt::RuntimeError(rt::err::kPathNotFound);
}

std::string CurDir() {
    std::vector<char> buf(4096);
    while (::getcwd(buf.data(), buf.size()) == nullptr) {
        if (errno != ERANGE) throw rt::RuntimeError(rt::err::kPathNotFound);
        buf.resize(buf.size() * 2);
    }
    return buf.data();
}

}  // namespace files
