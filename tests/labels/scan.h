// A scanner's reading of a printed page, for the label tests: the PDF drawn with pdftoppm and the part
// round one symbol decoded with zbarimg.
#pragma once

#include <QProcess>
#include <QString>

#include <algorithm>
#include <cmath>
#include <string>

namespace labeltest {

// What a scanner reads from a printed page: the PDF drawn at 600 dots to the inch in grey, the part round
// the symbol cut out, and decoded. Empty when nothing decodes.
inline std::string Scan(const std::string& pdf, double left, double top, double width, double height, const std::string& work) {
    auto px = [](double twips) { return std::to_string(static_cast<long>(std::lround(twips * 600.0 / 1440.0))); };
    // A PDF page measures from the paper's edge; the cut keeps a quiet zone of 360 twips round the rectangle.
    const double quiet = 360;
    QProcess render;
    render.start("pdftoppm", {"-r", "600", "-gray", "-singlefile", "-x", QString::fromStdString(px(std::max(0.0, left - quiet))),
                              "-y", QString::fromStdString(px(std::max(0.0, top - quiet))), "-W",
                              QString::fromStdString(px(width + 2 * quiet)), "-H",
                              QString::fromStdString(px(height + 2 * quiet)), QString::fromStdString(pdf),
                              QString::fromStdString(work)});
    if (!render.waitForFinished(60000) || render.exitCode() != 0) return "<pdftoppm failed>";
    QProcess scan;
    scan.start("zbarimg", {"-q", "--raw", QString::fromStdString(work + ".pgm")});
    if (!scan.waitForFinished(60000)) return "<zbarimg hung>";
    std::string out = scan.readAllStandardOutput().toStdString();
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

}  // namespace labeltest
