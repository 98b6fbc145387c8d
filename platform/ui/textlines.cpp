/*
 * Builds coloured lines of text from pieces printed at columns counted from 1. Pieces gather in
 * one open line, which EndLine moves to the finished ones.
 */
#include "platform/ui/textlines.h"

namespace ui {

int TextColumns(std::string_view text) {
    int n = 0;
    // Skips UTF-8 continuation bytes, so a two-byte letter counts as one column.
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

void TextLines::PrintAt(int column, std::string_view text) {
    if (column < 1) column = 1;
    // Text already at or past the column starts a new line: after "abc", column 3 does, column 4
    // carries on.
    if (started_ && TextColumns(open_.text) >= column) EndLine();
    if (!started_) {
        // A line keeps the colour current at its start.
        open_.colour = colour_;
        started_ = true;
    }
    const int have = TextColumns(open_.text);
    if (have < column - 1) open_.text.append(static_cast<size_t>(column - 1 - have), ' ');
    open_.text += text;
}

// Aligns right: "1.50" at column 10, width 6, fills 10..15. Text too wide grows leftwards, keeping
// its right edge.
void TextLines::PrintField(int column, int width, std::string_view text) {
    const int have = TextColumns(text);
    if (have >= width) {
        PrintAt(column + width - have, text);
    } else {
        PrintAt(column, std::string(static_cast<size_t>(width - have), ' ') + std::string(text));
    }
}

void TextLines::EndLine() {
    if (!started_) open_.colour = colour_;
    lines_.push_back(std::move(open_));
    open_ = {};
    started_ = false;
}

void TextLines::PrintLine(std::string_view text) {
    PrintAt(1, text);
    EndLine();
}

void TextLines::Clear() {
    lines_.clear();
    open_ = {};
    started_ = false;
}

std::vector<ColouredLine> TextLines::Lines() const {
    std::vector<ColouredLine> all = lines_;
    // The open line is included but stays open.
    if (started_) all.push_back(open_);
    return all;
}

std::string TextLines::Text() const {
    std::string out;
    for (const ColouredLine& l : Lines()) out += l.text + "\n";
    return out;
}

}  // namespace ui
