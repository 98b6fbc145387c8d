// The record of the running program's station: its folders, its name, the display masks and the screen
// values that the windows share. Every program of the suite keeps one, in its state object.
#pragma once

#include <cstdint>
#include <string>

struct StationRecord {
    std::string AppPath;       // the program folder, never ending in "\"
    std::string DataPath;      // the data folder shared by the stations, ending in "\"
    std::string RootPath;      // DataPath without its last 9 characters ("\posdata\")
    std::string ComputerName;  // this station's name: key in the drawer table and the transaction log
    std::string StationName;   // a copy of the computer name for the card-processing request files
    int16_t PlatformId = 0;    // 2 = the NT family of the system the program was written for
    int32_t ScreenHeight = 0;  // pixels
    std::string QuantityFormat;
    std::string MoneyFormat;
    std::string MessageTitle;  // title of the program's message boxes

    // The sales grid's geometry.
    int16_t GridRows = 0;
    int16_t GridShown = 0;
    int16_t GridLastRow = 0;
    int16_t GridRowsPlusOne = 0;

    // The second-monitor customer display.
    int16_t CustomerDisplayOn = 0;
    int16_t SlideShowOn = 0;
};
