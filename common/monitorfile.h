// Monitor.tvy, the customer display's settings in the station's own folder (AppPath + "\POSDATA\"):
// nine items on lines of their own, CR LF. The register reads it each time its customer display
// window loads; the back office's second-monitor setup reads it and writes it back.
//
//   suite::MonitorFile m;                              // the defaults
//   if (!suite::ReadMonitorFile(path, m)) { ... }      // missing, or damaged and told: m keeps the defaults
//   suite::WriteMonitorFile(path, m);
//
// Line 1 is the message, taken whole less its leading blanks (commas and quotation marks are part of
// it); lines 2 to 9 are decimal numbers with blanks around them, a line without a number reading 0.
// Written, the message stands as it is and each number has one blank before it when it is not
// negative and one blank after it.
#pragma once

#include <cstdint>
#include <string>

namespace suite {

// The message that a station without settings shows.
inline constexpr const char* kMonitorWelcome = "Welcome . . . . . .Thanks for Shopping With Us!";

struct MonitorFile {
    std::string MessageText = kMonitorWelcome;  // item 1
    int32_t TextColour = 0;                     // item 2: the rows' text (black)
    int32_t MessageColour = 155;                // item 3: RGB 155, 0, 0
    int32_t BackColour = -2147483633;           // item 4: the system button face, 0x8000000F
    int16_t ScrollMessage = 1;                  // item 5: 1 the message scrolls, 0 it stands centred
    int16_t SlideShowOnly = 0;                  // item 6: 1 the slide show runs all the time
    int16_t FoodStampTitle = 0;                 // item 7: food-stamp option + 10 x title option
    int16_t SlideInterval = 0;                  // item 8: index into the slide intervals
    int16_t LastItem = 0;                       // item 9: not 0, the heading row stays blank

    bool operator==(const MonitorFile&) const = default;
};

// What the register's customer display does with a file it cannot use.
inline constexpr const char* kMonitorDefaultsShown = "The customer display shows the usual settings.";

// Reads the file into `m`. False, with every item at its default, when the file is missing (said by no
// one: a station that never set its display has none), or when it is there but cannot be used: it cannot
// be read (a FIFO, a device, an error of the disk), holds fewer than nine lines, or gives a number outside
// its item's range; that is told in a box naming the file and why ("… is damaged: its line 5 holds no
// number from -32768 to 32767.  It has been left as it is."), then `consequence`, under `title` (the
// program's own where it is empty).
bool ReadMonitorFile(const std::string& path, MonitorFile& m, const std::string& consequence = kMonitorDefaultsShown,
                     const std::string& title = "");
// Replaces the file whole (a failure leaves what it held and throws rt::RuntimeError).
void WriteMonitorFile(const std::string& path, const MonitorFile& m);

// Item 7 split: the title from receipt caption line 1 (10 or more), and the food-stamp option.
struct MonitorOptions {
    int16_t TitleFromReceipt = 0;
    int16_t NoFoodStampTotals = 0;
};
MonitorOptions SplitFoodStampTitle(int16_t item7);

// The timer ticks (250 ms each) between two slides for a slide interval index: 3 to 8 give
// (index - 2) x 20, 9 gives 180, 10 gives 240, any other value (index + 2) x 4.
int SlideTicks(int16_t interval);

}  // namespace suite
