// A PDF as a person would read it: its text through pdftotext, its bar codes through a scanner
// (the page drawn with pdftoppm, every symbol decoded with zbarimg). Both tools come with the
// package list (poppler-utils, zbar-tools).
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

// The text of every page in reading layout; pages end in a form feed. "<pdftotext failed>" when the
// file cannot be read.
inline std::string PdfText(const std::string& pdf) {
    QProcess p;
    p.start("pdftotext", {"-layout", QString::fromStdString(pdf), "-"});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) return "<pdftotext failed>";
    return p.readAllStandardOutput().toStdString();
}

// The lines of the text with their blanks at both ends trimmed, empty lines left out.
inline std::vector<std::string> PdfLines(const std::string& pdf) {
    std::vector<std::string> lines;
    std::istringstream in(PdfText(pdf));
    for (std::string line; std::getline(in, line);) {
        const auto first = line.find_first_not_of(" \f\r");
        if (first == std::string::npos) continue;
        lines.push_back(line.substr(first, line.find_last_not_of(" \r") - first + 1));
    }
    return lines;
}

// The cells of every line: the texts that two blanks or more keep apart (columns of one line).
inline std::vector<std::string> PdfCells(const std::string& pdf) {
    std::vector<std::string> cells;
    for (const std::string& line : PdfLines(pdf)) {
        size_t at = 0;
        while (at < line.size()) {
            size_t gap = line.find("  ", at);
            if (gap == std::string::npos) gap = line.size();
            cells.push_back(line.substr(at, gap - at));
            at = line.find_first_not_of(' ', gap);
            if (at == std::string::npos) break;
        }
    }
    return cells;
}

// What a scanner reads on the first page: every decoded symbol, sorted. The page is drawn at 300 dots to
// the inch in grey into `work`.pgm.
inline std::vector<std::string> ScanPdfPage(const std::string& pdf, const std::string& work) {
    QProcess render;
    render.start("pdftoppm", {"-r", "300", "-gray", "-singlefile", "-f", "1", "-l", "1", QString::fromStdString(pdf),
                              QString::fromStdString(work)});
    if (!render.waitForFinished(60000) || render.exitCode() != 0) return {"<pdftoppm failed>"};
    QProcess scan;
    scan.start("zbarimg", {"-q", "--raw", QString::fromStdString(work + ".pgm")});
    if (!scan.waitForFinished(60000)) return {"<zbarimg hung>"};
    std::vector<std::string> codes;
    for (const QString& line : QString::fromUtf8(scan.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        codes.push_back(line.trimmed().toStdString());
    std::sort(codes.begin(), codes.end());
    return codes;
}

// Where the ink lies on the first page drawn at `dpi` dots to the inch (into `work`.pgm): the first and
// last dark column and row, in dots from the paper's top-left corner; all -1 on a blank or unreadable page.
struct InkBox {
    int left = -1, top = -1, right = -1, bottom = -1;
};
inline InkBox PdfInk(const std::string& pdf, const std::string& work, int dpi = 100) {
    InkBox box;
    QProcess render;
    render.start("pdftoppm", {"-r", QString::number(dpi), "-gray", "-singlefile", "-f", "1", "-l", "1",
                              QString::fromStdString(pdf), QString::fromStdString(work)});
    if (!render.waitForFinished(60000) || render.exitCode() != 0) return box;
    std::ifstream in(work + ".pgm", std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxval = 0;
    in >> magic >> width >> height >> maxval;
    in.get();
    if (magic != "P5" || width <= 0 || height <= 0 || maxval != 255) return box;
    std::string row(static_cast<size_t>(width), '\0');
    for (int y = 0; y < height && in.read(row.data(), width); ++y) {
        for (int x = 0; x < width; ++x) {
            if (static_cast<unsigned char>(row[static_cast<size_t>(x)]) >= 128) continue;
            if (box.top < 0) box.top = y;
            box.bottom = y;
            if (box.left < 0 || x < box.left) box.left = x;
            if (x > box.right) box.right = x;
        }
    }
    return box;
}

}  // namespace testsupport
