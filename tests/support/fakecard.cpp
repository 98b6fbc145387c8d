/*
 * Polls a card folder and its action subfolder, and answers each finished request file with an
 * answer file beside it. Each pass of the loop in Run finds requests, reports them on standard
 * output, takes the next scripted answer and hands its bytes to WriteAnswer. Two things last from
 * pass to pass: the set of requests already answered and the count of answers used, which both
 * folders and both kinds of request share.
 */
#include "tests/support/fakecard.h"

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <thread>

namespace fakecard {

namespace fs = std::filesystem;

namespace {

// The cast to unsigned char matters: toupper is undefined for a negative char, which a byte above
// 127 can be.
std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A file that cannot be opened gives an empty string, which Run takes for an unfinished request
// and tries again on the next pass.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Written whole under a temporary name, then renamed: the register sees the answer at once or not at all
// (except for the answer that stops short on purpose).
void WriteAnswer(const fs::path& p, const std::string& bytes) {
    // In the answer's own folder, so that the rename stays within one file system; the scan passes
    // over its .tmp extension.
    const fs::path tmp = p.parent_path() / (".fakecard.tmp");
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    std::error_code ec;
    fs::rename(tmp, p, ec);
}

// Pads with spaces or cuts to exactly `width`, so a long text cannot shift the fields after it.
std::string Field(std::string text, size_t width) {
    text.resize(width, ' ');
    return text;
}

// The widths add up to the 128 bytes of a record: 21 + 16 + 16 + 2 + 4 + 10 + 10 + 49. The
// authorisation thus starts at offset 21 and the reference at 37.
std::string Record(const std::string& result, const std::string& auth) {
    std::string r;
    r += Field(result, 21);
    r += Field(auth, 16);
    r += Field("REF0001", 16);
    r += Field("Y", 2);
    r += Field("", 4);
    r += Field("T0001", 10);
    r += Field("S0001", 10);
    r += Field("", 49);
    return r;
}

std::string Shown(const std::string& bytes) {
    std::string s;
    for (char c : bytes) {
        if (c == '\0') s += "\\0";
        else if (c == '\r') s += "\\r";
        else if (c == '\n') s += "\\n";
        else s += c;
    }
    return s;
}

}  // namespace

int Run(const std::vector<std::string>& args) {
    if (args.empty()) {
        std::cerr << "usage: fakecard CARDFOLDER [approve|decline|empty|short|long|never|text:XYZ ...] "
                     "[late=SECONDS] [markers=0] [modes=1]\n";
        return 2;
    }
    const fs::path folder = args[0];
    std::vector<std::string> answers;
    double late = 0;
    bool markers = true;
    bool modes = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("late=", 0) == 0) late = std::stod(a.substr(5));
        else if (a == "markers=0") markers = false;
        else if (a == "modes=1") modes = true;
        else answers.push_back(a);
    }
    // The choice of an answer below uses size() - 1, which would wrap round on an empty list.
    if (answers.empty()) answers.push_back("approve");
    if (markers) {
        std::ofstream(folder / "Sys.PCC", std::ios::binary | std::ios::trunc);
        std::ofstream(folder / "mcup.txt", std::ios::binary | std::ios::trunc) << "1";
    }
    // Said once the markers are laid, and flushed by endl, so whoever waits for this line finds
    // them in place.
    std::cout << "ready" << std::endl;

    size_t next = 0;
    std::set<std::string> answered;
    for (;;) {
        std::set<std::string> present;
        for (const fs::path& dir : {folder, folder / "action"}) {
            // Looked at afresh on each pass: a missing action folder is skipped without an
            // exception and picked up once it exists.
            std::error_code ec;
            if (!fs::is_directory(dir, ec)) continue;
            for (const auto& entry : fs::directory_iterator(dir, ec)) {
                const fs::path p = entry.path();
                const std::string ext = Upper(p.extension().string());
                if (ext != ".INP" && ext != ".REQ") continue;
                if (!fs::is_regular_file(entry.symlink_status(ec))) continue;  // a FIFO would hold it
                // A request is known by its name and the time it was written: one written again under the
                // same name is a new request.
                const auto written = fs::last_write_time(p, ec).time_since_epoch().count();
                const std::string id = p.string() + "@" + std::to_string(written);
                present.insert(id);
                if (answered.count(id)) continue;
                const std::string bytes = ReadAll(p);
                // A request may be seen half written. It is then not marked as answered, so a
                // later pass reads it again.
                const bool complete = ext == ".INP" ? bytes.size() >= 256
                                                    : bytes.size() >= 2 && bytes.substr(bytes.size() - 2) == "\r\n";
                if (!complete) continue;
                // Marked before the answer is chosen, so a request left without one uses a single
                // turn instead of one on each pass.
                answered.insert(id);
                if (modes) {
                    struct stat sb {};
                    ::lstat(p.c_str(), &sb);
                    char bits[8];
                    std::snprintf(bits, sizeof bits, "%o", static_cast<unsigned>(sb.st_mode & 07777));
                    std::cout << "mode " << p.filename().string() << " " << bits << std::endl;
                }
                std::cout << "read " << p.filename().string() << " " << Shown(bytes) << std::endl;
                // With approve and decline given, the third request has next = 2, min(2, 1) = 1,
                // and is declined again.
                const std::string answer = answers[std::min(next, answers.size() - 1)];
                ++next;
                // Holds up the whole loop: other requests wait too.
                if (late > 0) std::this_thread::sleep_for(std::chrono::duration<double>(late));
                const fs::path base = p.parent_path() / p.stem();
                // A missing .ahead file only sets ec, and the request goes unanswered.
                if (answer == "ahead") {
                    // The answer another user made before the request, renamed into the answer's name.
                    fs::rename(folder / (".ahead" + std::string(ext == ".INP" ? ".OUT" : ".ANS")),
                               base.string() + (ext == ".INP" ? ".OUT" : ".ANS"), ec);
                } else if (ext == ".INP") {
                    // Any word not matched below, empty included, ends as a decline.
                    const fs::path out = base.string() + ".OUT";
                    if (answer == "approve") WriteAnswer(out, Record("APPROVED", "AUTH01"));
                    else if (answer == "long") WriteAnswer(out, Record("APPROVED", "AUTH01") + "XYZ");
                    else if (answer == "short") WriteAnswer(out, Record("APPROVED", "AUTH01").substr(0, 127));
                    else if (answer.rfind("text:", 0) == 0) WriteAnswer(out, Record(answer.substr(5), "AUTH01"));
                    else if (answer != "never") WriteAnswer(out, Record("DECLINED", ""));
                } else {
                    // No final else: short, long, never and unknown words leave the request
                    // unanswered.
                    const fs::path ans = base.string() + ".ANS";
                    if (answer == "approve") WriteAnswer(ans, "\"Y123456\"\r\n");
                    else if (answer == "decline") WriteAnswer(ans, "\"NCard declined\"\r\n");
                    else if (answer == "empty") WriteAnswer(ans, "\"\"\r\n");
                    else if (answer.rfind("text:", 0) == 0) WriteAnswer(ans, "\"" + answer.substr(5) + "\"\r\n");
                }
            }
        }
        // A request the register took away may come again under the same name.
        for (auto it = answered.begin(); it != answered.end();)
            it = present.count(*it) ? std::next(it) : answered.erase(it);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace fakecard
