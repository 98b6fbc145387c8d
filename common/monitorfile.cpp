#include "common/monitorfile.h"

#include <cmath>
#include <limits>
#include <optional>

#include "common/settingsfiles.h"
#include "platform/files/filetable.h"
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
    if (!std::isfinite(v)) return std::nullopt;
    const double r = std::nearbyint(v);
    if (r < static_cast<double>(low) || r > static_cast<double>(high)) return std::nullopt;
    return static_cast<int64_t>(r);
}

std::string NumberText(int64_t v) { return (v >= 0 ? " " : "") + std::to_string(v) + " "; }

}  // namespace

bool ReadMonitorFile(const std::string& path, MonitorFile& m) {
    files::FileTable t;
    const int n = 1;
    MonitorFile read;
    bool ok = true;
    try {
        t.Open(path, files::Mode::Input, n);
        read.MessageText = rt::LTrim(t.LineInput(n));
        auto i32 = [&](int32_t& out) {
            auto v = NumberLine(t.LineInput(n), std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
            if (!v) ok = false;
            else out = static_cast<int32_t>(*v);
        };
        auto i16 = [&](int16_t& out) {
            auto v = NumberLine(t.LineInput(n), std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max());
            if (!v) ok = false;
            else out = static_cast<int16_t>(*v);
        };
        i32(read.TextColour);
        i32(read.MessageColour);
        i32(read.BackColour);
        i16(read.ScrollMessage);
        i16(read.SlideShowOnly);
        i16(read.FoodStampTitle);
        i16(read.SlideInterval);
        i16(read.LastItem);
        t.Close(n);
    } catch (const rt::RuntimeError&) {
        t.CloseAll();
        ok = false;
    }
    m = ok ? read : MonitorFile{};
    return ok;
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

MonitorOptions SplitFoodStampTitle(int16_t item7) {
    if (item7 >= 10) return {1, static_cast<int16_t>(item7 - 10)};
    return {0, item7};
}

int SlideTicks(int16_t interval) {
    if (interval >= 3 && interval <= 8) return (interval - 2) * 20;
    if (interval == 9) return 180;
    if (interval == 10) return 240;
    return (interval + 2) * 4;
}

}  // namespace suite
