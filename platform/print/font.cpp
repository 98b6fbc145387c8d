#include "platform/print/font.h"

#include <cctype>
#include <cmath>
#include <algorithm>
#include <map>
#include <memory>
#include <vector>
#include <utility>
#include <mutex>
#include <unordered_map>

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QString>

namespace prn {
namespace {

std::string Lower(std::string_view s) {
    std::string r(s);
    for (char& c : r) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return r;
}

std::string Trim(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return std::string(s);
}

constexpr const char* kMono = "Liberation Mono";

// A paint device of 1440 dots to the inch: font metrics on it come out in twips.
class TwipDevice : public QPaintDevice {
public:
    QPaintEngine* paintEngine() const override { return nullptr; }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY: return 1440;
            case PdmWidth: return 12240;
            case PdmHeight: return 15840;
            case PdmWidthMM: return 216;
            case PdmHeightMM: return 279;
            case PdmNumColors: return 256;
            case PdmDepth: return 32;
            case PdmDevicePixelRatio: return 1;
            case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
            default: return QPaintDevice::metric(m);
        }
    }
};

const TwipDevice& Device() {
    static TwipDevice device;
    return device;
}

// Advance of one character of the fixed-pitch font, as a share of its point size in twips.
double MonoAdvancePerTwip() {
    static double ratio = [] {
        QFont f(kMono);
        f.setPointSizeF(100);
        f.setHintingPreference(QFont::PreferNoHinting);
        QFontMetricsF m(f, &Device());
        double advance = m.horizontalAdvance(QLatin1Char('0'));
        return advance > 0 ? advance / 2000.0 : 0.6;
    }();
    return ratio;
}

}  // namespace

double DevicePitchTwips(std::string_view name) {
    std::string n = Lower(Trim(name));
    if (n == "ank 12dot") return 1440.0 * 12 / 203;  // 12 dots at 203 dots to the inch
    if (n == "control") return 144;                   // the command font: 10 characters to the inch
    // "15 cpi", "16 cpi": characters per inch
    if (n.size() > 4 && n.compare(n.size() - 4, 4, " cpi") == 0) {
        std::string digits = n.substr(0, n.size() - 4);
        if (digits.empty() || digits.size() > 3) return 0;
        for (char c : digits)
            if (c < '0' || c > '9') return 0;
        int cpi = std::stoi(digits);
        if (cpi > 0) return 1440.0 / cpi;
    }
    return 0;
}

ResolvedFont Resolve(const Font& font) {
    ResolvedFont r;
    r.pointSize = font.size > 0 ? font.size : 10;
    if (double pitch = DevicePitchTwips(font.name); pitch > 0) {
        r.family = kMono;
        r.deviceFont = true;
        r.pitchTwips = pitch;
        r.pointSize = pitch / MonoAdvancePerTwip() / 20.0;
        return r;
    }
    static const std::map<std::string, std::string> twins = {
        {"arial", "Liberation Sans"},        {"helvetica", "Liberation Sans"},
        {"ms sans serif", "Liberation Sans"}, {"times new roman", "Liberation Serif"},
        {"times", "Liberation Serif"},       {"ms serif", "Liberation Serif"},
        {"courier new", kMono},              {"courier", kMono},
    };
    std::string key = Lower(Trim(font.name));
    auto it = twins.find(key);
    r.family = it != twins.end() ? it->second : (key.empty() ? std::string("Liberation Sans") : Trim(font.name));
    return r;
}

QFont ToQFont(const Font& font) {
    ResolvedFont r = Resolve(font);
    QFont f(QString::fromStdString(r.family));
    f.setPointSizeF(r.pointSize);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

namespace {

// Windows gives a TrueType font's character column the weighted average width of the lower-case letters
// and the space (the classic OS/2 xAvgCharWidth: 904 units of 2048 for Arial). Qt reads the font's own
// table, which newer fonts such as Liberation Sans fill with the mean of every glyph (1208 units): columns a
// third wider, which pushed a report's last columns off the page.
double WindowsAverageCharWidth(const QFontMetricsF& m) {
    static constexpr std::pair<char, int> kWeights[] = {
        {'a', 64}, {'b', 14}, {'c', 27}, {'d', 35}, {'e', 100}, {'f', 20}, {'g', 14}, {'h', 42}, {'i', 63},
        {'j', 3},  {'k', 6},  {'l', 35}, {'m', 20}, {'n', 56},  {'o', 56}, {'p', 17}, {'q', 4},  {'r', 49},
        {'s', 56}, {'t', 71}, {'u', 31}, {'v', 10}, {'w', 18},  {'x', 3},  {'y', 18}, {'z', 2},  {' ', 166}};
    double sum = 0;
    for (const auto& [c, weight] : kWeights) sum += weight * m.horizontalAdvance(QChar(c));
    return sum / 1000;
}

// The printable ASCII characters, from the space to the tilde.
constexpr int kPlainFirst = 0x20, kPlainCount = 0x7F - 0x20;

// The metrics of the few fonts a document uses, kept: a report measures every text it prints, and
// finding a font in the font database for each measure took most of a large print's time.
struct KeptMetrics {
    Font font;
    QFontMetricsF metrics;
    FontMeasure measure;
    // The widths of the texts measured lately (a report's cells repeat: amounts, codes, Yes and No): each
    // shaped once. Emptied when it holds many.
    std::unordered_map<std::string, double> widths;
    // Texts of the printable ASCII characters alone (most of a table's cells, product codes that never
    // repeat among them) are measured as the sum of their characters' widths, each character shaped once
    // alone, wherever that sum is the width the shaping of the whole text gives: for each pair of
    // characters side by side it is checked once, the pair shaped whole against its two characters' sum
    // (a ligature, or any spacing the font puts between two characters, fails the check, and texts with
    // that pair are shaped whole as before). The widths are exact sums of the font's advances (1/64 of a
    // twip apart), so adding them up in any order gives the same sum as the shaping does.
    bool singlesRead = false;
    double singles[kPlainCount] = {};
    unsigned char pairs[kPlainCount * kPlainCount] = {};  // 0 not checked yet, 1 the sum holds, 2 it does not
};

KeptMetrics& MetricsOf(const Font& font) {
    // The last used first. Never destroyed: fonts outlive nothing of the program's end.
    thread_local auto& kept = *new std::vector<std::unique_ptr<KeptMetrics>>;
    for (size_t i = 0; i < kept.size(); ++i) {
        if (kept[i]->font == font) {
            if (i > 0) std::rotate(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(i),
                                   kept.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            return *kept.front();
        }
    }
    auto made = std::make_unique<KeptMetrics>(KeptMetrics{font, QFontMetricsF(ToQFont(font), &Device()), {}, {}});
    const QFontMetricsF& m = made->metrics;
    made->measure.ascent = m.ascent();
    made->measure.lineHeight = m.lineSpacing();
    const ResolvedFont rf = Resolve(font);
    made->measure.columnWidth = rf.deviceFont ? rf.pitchTwips : WindowsAverageCharWidth(m);
    constexpr size_t kFonts = 16;
    if (kept.size() >= kFonts) kept.pop_back();
    kept.insert(kept.begin(), std::move(made));
    return *kept.front();
}

// The width of a text of printable ASCII characters as the sum of its characters' widths; false where the
// text holds another character or a pair of characters whose shaping differs from that sum.
bool PlainWidth(KeptMetrics& kept, std::string_view text, double& width) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) < kPlainFirst || static_cast<unsigned char>(c) >= kPlainFirst + kPlainCount)
            return false;
    if (!kept.singlesRead) {
        for (int i = 0; i < kPlainCount; ++i)
            kept.singles[i] = kept.metrics.horizontalAdvance(QString(QChar(static_cast<char16_t>(kPlainFirst + i))));
        kept.singlesRead = true;
    }
    double sum = 0;
    int before = -1;
    for (const char c : text) {
        const int at = static_cast<unsigned char>(c) - kPlainFirst;
        if (before >= 0) {
            unsigned char& pair = kept.pairs[before * kPlainCount + at];
            if (pair == 0) {
                const QChar both[2] = {QChar(static_cast<char16_t>(kPlainFirst + before)),
                                       QChar(static_cast<char16_t>(kPlainFirst + at))};
                const double shaped = kept.metrics.horizontalAdvance(QString(both, 2));
                pair = shaped == kept.singles[before] + kept.singles[at] ? 1 : 2;
            }
            if (pair != 1) return false;
        }
        sum += kept.singles[at];
        before = at;
    }
    width = sum;
    return true;
}

}  // namespace

FontMeasure Measure(const Font& font) { return MetricsOf(font).measure; }

double MeasureWidth(const Font& font, std::string_view utf8) {
    KeptMetrics& kept = MetricsOf(font);
    if (double plain = 0; PlainWidth(kept, utf8, plain)) return plain;
    constexpr size_t kTexts = 16384;
    const std::string text(utf8);
    if (const auto it = kept.widths.find(text); it != kept.widths.end()) return it->second;
    const double width =
        kept.metrics.horizontalAdvance(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    if (kept.widths.size() >= kTexts) kept.widths.clear();
    kept.widths.emplace(text, width);
    return width;
}

}  // namespace prn
