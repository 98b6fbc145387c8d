// Lines of fixed-pitch text, each in one colour, laid out as a window's Print and Tab lay them: texts
// placed at character columns (counted from 1), a column the line has already passed moving to that
// column of the next line. No widget: the reports compose into it and tests read it back; a
// ui::TextSurface (textsurface.h) shows it.
//
//   ui::TextLines t;
//   t.SetForeColor(255);                  // stored colour value (colors.h): red
//   t.PrintAt(40, "DAY");  t.PrintAt(53, "MONTH");  t.EndLine();
//   t.PrintLine(" ");                     // a line holding one blank
//   t.Lines()[0] == ui::ColouredLine{std::string(39, ' ') + "DAY" + ..., 255}
//
// A line takes the colour in force when its first text is placed (a line ended with nothing on it: the
// colour in force at its end). Texts are UTF-8, one character a column.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

struct ColouredLine {
    std::string text;
    long colour = 0;
    bool operator==(const ColouredLine&) const = default;
};

// The stored values of the report colours.
inline constexpr long kReportRed = 255;
inline constexpr long kReportBlue = 255L * 65536;
inline constexpr long kReportWhite = 0xFFFFFF;
inline constexpr long kReportBlack = 0;

class TextLines {
public:
    void SetForeColor(long colour) { colour_ = colour; }
    long ForeColor() const { return colour_; }

    // `text` from `column` of the line being written; when the line already reaches that column, the
    // line ends and the text goes to that column of the next one. The line stays open.
    void PrintAt(int column, std::string_view text);
    // `text` right-aligned in a field of `width` characters from `column`; a wider text keeps all its
    // characters and starts as far left as it needs (placed as PrintAt places it).
    void PrintField(int column, int width, std::string_view text);
    // Ends the line being written (an empty line when nothing was placed on it).
    void EndLine();
    // A whole line: `text` from column 1, then the line ends.
    void PrintLine(std::string_view text);
    void Clear();

    // The lines ended so far, and the one being written when it holds anything.
    std::vector<ColouredLine> Lines() const;
    // The lines as text only, each ended by '\n'.
    std::string Text() const;

private:
    std::vector<ColouredLine> lines_;
    ColouredLine open_;
    bool started_ = false;
    long colour_ = 0;
};

// Width in characters of a UTF-8 text.
int TextColumns(std::string_view text);

}  // namespace ui
