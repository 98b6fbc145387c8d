// The fixed-pitch text lines the reports draw: texts at character columns, a column already passed
// moving to the next line, one colour a line; the surface that shows them keeps them when covered.
#include <gtest/gtest.h>

#include <QImage>

#include "platform/ui/colors.h"
#include "platform/ui/textsurface.h"

namespace {

using ui::ColouredLine;

TEST(TextLines, TextsStandAtTheirColumnsAndAPassedColumnGoesToTheNextLine) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> parts;
        // The expected output, one string a line. In the fourth case "abcdef" fills columns 1 to
        // 6, so column 4 has passed and "x" opens a new line behind three spaces; column 8 is
        // still ahead there, so "y" follows after three more.
        std::vector<std::string> lines;
    } cases[] = {
        {"columns from 1", {{3, "Cash:"}, {34, "$12.50"}}, {"  Cash:" + std::string(26, ' ') + "$12.50"}},
        {"right after the text", {{1, "abc"}, {4, "d"}}, {"abcd"}},
        {"a column reached", {{1, "abcd"}, {4, "e"}}, {"abcd", "   e"}},
        {"the rest follows on the new line", {{1, "abcdef"}, {4, "x"}, {8, "y"}}, {"abcdef", "   x   y"}},
        {"column 0 is column 1", {{0, "a"}}, {"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::TextLines t;
        for (const auto& [column, text] : c.parts) t.PrintAt(column, text);
        t.EndLine();
        std::vector<std::string> got;
        for (const ColouredLine& l : t.Lines()) got.push_back(l.text);
        EXPECT_EQ(got, c.lines);
    }
}

TEST(TextLines, ALineTakesTheColourOfItsFirstText) {
    ui::TextLines t;
    t.SetForeColor(ui::kReportRed);
    t.PrintAt(40, "DAY");
    t.SetForeColor(ui::kReportWhite);
    t.PrintAt(53, "MONTH");
    t.EndLine();
    t.EndLine();  // an empty line, in the colour of its end
    t.SetForeColor(ui::kReportBlue);
    t.PrintAt(3, "Total Sales:");  // still open: read back all the same
    // 39 spaces put DAY in column 40. It ends in column 42, and ten more spaces put MONTH in
    // column 53.
    const std::string heading = "                                       DAY          MONTH";
    // Red stands in the low byte (255) and blue in the third (255 * 65536). White was set after
    // DAY, so it does not recolour the heading; it shows first on the empty line.
    EXPECT_EQ(t.Lines(), (std::vector<ColouredLine>{{heading, 255}, {"", 0xFFFFFF}, {"  Total Sales:", 255L * 65536}}));
    EXPECT_EQ(t.Text(), heading + "\n\n  Total Sales:\n");
    t.Clear();
    EXPECT_TRUE(t.Lines().empty());
}

TEST(TextLines, ColumnsCountCharactersNotBytes) {
    ui::TextLines t;
    // The sign takes two bytes in UTF-8 but one column, so the text ends in column 6 and column 7
    // stays blank. Counted in bytes, "x" would touch it.
    t.PrintAt(1, "Selvo\u00ae");
    t.PrintAt(8, "x");
    EXPECT_EQ(t.Lines()[0].text, "Selvo\u00ae x");
}

TEST(TextSurface, PaintsItsLinesInTheirColoursAgainEveryTime) {
    ui::TextSurface s;
    s.resize(300, 60);
    s.setBackColor(128 + 128 * 256 + 128 * 65536);
    s.lines().SetForeColor(ui::kReportRed);
    s.lines().PrintLine("XXXXXXXX");
    auto countRed = [&] {
        const QImage img = s.grab().toImage();
        int red = 0;
        // The grey background has 128 in each channel and fails the test for red above 180, so the
        // count covers the text's strong red pixels alone.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (const QColor c = img.pixelColor(x, y); c.red() > 180 && c.green() < 80 && c.blue() < 80) ++red;
        return red;
    };
    const int first = countRed();
    EXPECT_GT(first, 0);
    s.hide();
    s.show();
    EXPECT_EQ(countRed(), first);
    s.Cls();
    EXPECT_EQ(countRed(), 0);
}

}  // namespace
