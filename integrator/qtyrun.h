// The quantity utilities' runs: docreateqty (makeqty) counts the records of each code of a scanner
// file, docombine (combnqty) adds up the quantities of each code. The codes are gathered in the scratch
// table working of invdata.mdb (opened for exclusive use, committed in batches), then written in its
// "Item Number" order to the output file, one Write # line each ("A",5.5), which the update windows and
// the comparison read as code and quantity. A failure keeps the lines written before it, lets go of the
// database, and then shows the box ("Error", with the last code and the record's number in its phase).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "integrator/state.h"
#include "platform/files/filetable.h"

namespace integrator {

enum class QtyUtility { Create, Combine };  // makeqty, combnqty

struct QtyTexts {
    std::string name;             // the window
    std::string caption;          // its caption
    std::string messageTitle;     // stored as Station.MessageTitle at load
    std::string completionTitle;  // the title of the completion message
};
QtyTexts TextsFor(QtyUtility utility);

// What a run asks of its window.
class QtyScreen {
public:
    virtual ~QtyScreen();
    // Label6: the records gathered so far.
    virtual void ShowGathered(int32_t rows) = 0;
    // Label7: the lines written.
    virtual void ShowWritten(int32_t rows) = 0;
    // Let pending window events run (the store is not held by a transaction then).
    virtual void LetEventsRun() = 0;
};

struct QtyRequest {
    std::array<int16_t, 2> positions{};  // 0 the code, 1 the quantity (combnqty)
    int16_t fieldCount = 0;
    bool skipFirstLine = false;  // Check1
    std::string outputPath;
};

// Begin's checks in their order; the message to show (critical icon), or nothing. `fileBytes` is the
// open file's length (a file that holds data but whose first record counts no field, or fewer than a
// position, cannot feed the positions).
std::optional<std::string> BeginQtyRefusal(QtyUtility utility, const std::array<int16_t, 2>& positions, bool fileOpen,
                                           std::string_view outputPath, int16_t fieldCount, int64_t fileBytes);

// The runs over the input file open as `fileNo` in `files`; every file is closed at the end. False after
// a failure, whose box has been shown.
bool docreateqty(IntegratorState& st, const QtyRequest& request, files::FileTable& files, int fileNo,
                 QtyScreen& screen);
bool docombine(IntegratorState& st, const QtyRequest& request, files::FileTable& files, int fileNo, QtyScreen& screen);

}  // namespace integrator
