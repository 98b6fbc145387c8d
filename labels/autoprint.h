// Automatic label printing: one label per unit of a purchase order's quantity ordered or received, or
// as many per product as its "Bar Code Labels" field asks for, laid one after another in
// LabelState.PreparedLabels. A sheet is printed (automatic route, sheetprint.h) the moment it is full;
// the labels of the last, partial sheet are handed to the editor that started the run, whose refill
// takes them once (PageEditor::resetafterselvo).
//
// The connection window selvodata chooses what to print; its printing window prntform runs the whole
// run once it is shown and reaches it only through AutoPrintScreen:
//
//   if (labels::AutomaticPrintChosen(st, boxes)) {        // asks for the purchase order where needed
//       ... prntform shown modally: labels::RunAutoPrint(st, *this, printer); then PrintWindowUnload ...
//   }
//
// A run is counted first (nothing prints when it would pass 3000 labels), then placed. Cancel is looked
// at after every row counted and every label placed, never while a sheet prints; pending events run at
// most every 50 ms (rt::Pacer). A cancelled run, and one that fails, end with the printer's job aborted,
// the tables closed and nothing handed over; a failure then shows its "Print Error" box.
#pragma once

#include <string>

#include "labels/barcode.h"
#include "labels/state.h"
#include "platform/print/printer.h"

namespace labels {

// What the run asks of its window, prntform.
class AutoPrintScreen {
public:
    virtual ~AutoPrintScreen();
    // Label5: where the quantities come from.
    virtual void ShowDataSource(const std::string& text) = 0;
    // Label3: the running total of the counting pass; Label4: the labels placed so far (both " 12").
    virtual void ShowTotal(const std::string& text) = 0;
    virtual void ShowPlaced(const std::string& text) = 0;
    // Barcode1: shows each code while it is prepared, and draws the printed bars.
    virtual Barcod& BarCode() = 0;
    // Redraws the counters and the code, and takes a click on Cancel.
    virtual void LetEventsRun() = 0;
    // Cancel was clicked.
    virtual bool CancelRequested() const = 0;
};

inline constexpr const char* kBarCodeLabelsTitle = "Bar Code Labels";
inline constexpr const char* kPartialPageTitle = "Partial Label Page";
inline constexpr const char* kLimitText = "Labels exceed 3000 limit, reduce the number to print and retry.";
inline constexpr int kRunLimit = 3000;

// The boxes of selvodata that Print takes.
struct AutomaticBoxes {
    int dollarSign = 0;  // Check2
    int content = 0;     // the first selected content option, 0 to 3
    int source = 3;      // the selected source option, 1 to 3
};

// Print's steps before the run. For a purchase-order source: AutoPrintRequest.PONumber emptied, then the
// input box "Select Purchase Order"; an empty answer (or Cancel) gives false and the window stays open.
// "ALL" in any case asks for every purchase order; another answer, trimmed, is the number (bound by
// OpenPO, never joined into the query). Then the source, the content mode, the dollar sign and the price
// format are taken from the boxes.
bool AutomaticPrintChosen(LabelState& st, const AutomaticBoxes& boxes);

// The data-source line of a source: "PO -" number "- 'Quanity Ordered' field." and so on; "" for none.
std::string DataSourceText(const LabelState& st);

// Empties Code, ReadableText and TopLine of the prepared slots of the sheet in use (80 on 80-up sheets,
// else 30); Price keeps what was last written.
void clearalllabels(LabelState& st);

// The window's activation: the control's symbology, the data-source line, then the run of the source
// (multipos or multiprods); any other source does nothing. Returns when the run has ended.
void RunAutoPrint(LabelState& st, AutoPrintScreen& screen, prn::Printer& printer);
void multipos(LabelState& st, AutoPrintScreen& screen, prn::Printer& printer);
void multiprods(LabelState& st, AutoPrintScreen& screen, prn::Printer& printer);

// The printing window's unload: the products' look-up is off, since the run closed the product table.
void PrintWindowUnload(LabelState& st);

}  // namespace labels
