/*
 * Reads and writes the customer display's nine settings and turns two of them into usable values.
 * Reading fills a separate copy line by line, and the caller's struct receives it only when every
 * line was usable; otherwise it is reset to the defaults, with a box unless the file is simply
 * absent. The numbers carry no names in the file, so the reader and the writer must keep the same
 * order of items.
 */
#include "common/monitorfile.h"

#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

#include "common/damagedfile.h"
#include "common/settingsfiles.h"
#include "platform/files/filetable.h"
#include "platform/files/handle.h"
#include "platform/files/paths.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"

namespace suite {
namespace {

// A number line: blanks around it are ignored, a line without a number is 0; a number with a
// fraction is rounded to the nearest whole number (halves to even). nullopt when it lies outside
// [low, high].
std::optional<int64_t> NumberLine(const std::string& line, int64_t low, int64_t high) {
    const std::string t = rt::Trim(line);
    if (t.empty()) return 0;
    size_t used = 0;
    double v = 0;
    try {
        v = std::stod(t, &used);
    } catch (const std::exception&) {
        return 0;
    }
    // The text "nan" parses without an exception, and a NaN would slip through both comparisons
    // below and reach the integer cast, which is undefined for it.
    if (!std::isfinite(v)) return std::nullopt;
    // Rounding comes before the range test: for a 16-bit item 32767.4 becomes 32767 and is kept,
    // while 32767.5 becomes 32768 and is refused.
    const double r = std::nearbyint(v);
    if (r < static_cast<double>(low) || r > static_cast<double>(high)) return std::nullopt;
    return static_cast<int64_t>(r);
}

// An error of the file layer as the box's problem: without the file's name, which the box says first.
std::string Said(const rt::RuntimeError& e, const std::string& path) {
    std::string resolved;
    try {
        resolved = files::ResolvePath(path);
    } catch (const rt::RuntimeError&) {
        return e.description();
    }
    const std::string reason = files::Reason(e, resolved);
    // A reason that opens with the resolved path and a blank has the path replaced by "it", the
    // blank staying: "/a/b is x" becomes "it is x".
    if (reason.size() > resolved.size() && reason.compare(0, resolved.size() + 1, resolved + " ") == 0)
        return "it" + reason.substr(resolved.size());
    return reason;
}

std::string NumberText(int64_t v) { return (v >= 0 ? " " : "") + std::to_string(v) + " "; }

}  // namespace

bool ReadMonitorFile(const std::string& path, MonitorFile& m, const std::string& consequence,
                     const std::string& title) {
    files::FileTable t;
    const int n = 1;
    MonitorFile read;
    int error = 0;
    std::string problem;
    int64_t lineNumber = 0;
    try {
        t.Open(path, files::Mode::Input, n);
        read.MessageText = rt::LTrim(t.LineInput(n));
        lineNumber = 1;
        // Takes the next line into one item, within the limits of that item's own type. The count
        // goes up after the read, so at the end of the file it tells how many lines were obtained.
        // A bad number does not stop the reading, and only the first one is kept for the box.
        auto item = [&](auto& out) {
            using Item = std::remove_reference_t<decltype(out)>;
            const std::string line = t.LineInput(n);
            ++lineNumber;
            auto v = NumberLine(line, std::numeric_limits<Item>::min(), std::numeric_limits<Item>::max());
            if (!v) {
                if (problem.empty())
                    problem = "its line " + std::to_string(lineNumber) + " holds no number from " +
                              std::to_string(std::numeric_limits<Item>::min()) + " to " +
                              std::to_string(std::numeric_limits<Item>::max());
            } else {
                out = static_cast<Item>(*v);
            }
        };
        item(read.TextColour);
        item(read.MessageColour);
        item(read.BackColour);
        item(read.ScrollMessage);
        item(read.SlideShowOnly);
        item(read.FoodStampTitle);
        item(read.SlideInterval);
        item(read.LastItem);
        t.Close(n);
    } catch (const rt::RuntimeError& e) {
        t.CloseAll();
        // A station that never set its display has no file: the defaults, said by no one.
        if (e.number() == rt::err::kFileNotFound || e.number() == rt::err::kPathNotFound) {
            m = MonitorFile{};
            return false;
        }
        error = e.number();
        // This overwrites a bad number noted earlier, so a file with both troubles is reported as
        // too short.
        problem = e.number() == rt::err::kInputPastEnd
                      ? "it ends after " + std::to_string(lineNumber) + " of its nine lines"
                      : Said(e, path);
    }
    if (problem.empty()) {
        m = read;
        return true;
    }
    m = MonitorFile{};
    ReportUnusableFile(path, error, problem, consequence, title);
    return false;
}

void WriteMonitorFile(const std::string& path, const MonitorFile& m) {
    ReplaceFile(path, files::Share::Default, [&](files::FileTable& t, int n) {
        t.PrintLine(n, files::Field{"welcome message", m.MessageText});
        for (int64_t v : {int64_t{m.TextColour}, int64_t{m.MessageColour}, int64_t{m.BackColour},
                          int64_t{m.ScrollMessage}, int64_t{m.SlideShowOnly}, int64_t{m.FoodStampTitle},
                          int64_t{m.SlideInterval}, int64_t{m.LastItem}})
            t.Print(n, {NumberText(v)});
    });
}

// 12 splits into title 1 and option 2, 10 into 1 and 0, and 7 into 0 and 7.
MonitorOptions SplitFoodStampTitle(int16_t item7) {
    if (item7 >= 10) return {1, static_cast<int16_t>(item7 - 10)};
    return {0, item7};
}

// At 250 ms a tick, index 3 gives 20 ticks or 5 seconds, and 8 gives 120 or 30 seconds; index 0
// reaches the last line and gives 8, or 2 seconds.
int SlideTicks(int16_t interval) {
    if (interval >= 3 && interval <= 8) return (interval - 2) * 20;
    if (interval == 9) return 180;
    if (interval == 10) return 240;
    return (interval + 2) * 4;
}

}  // namespace suite
