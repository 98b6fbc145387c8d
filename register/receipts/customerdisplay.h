// The customer display on a second monitor: what its rows show of the open transaction and of the
// tender window's summary, the scrolling message, the slide and picture files, and what the display asks
// of the sales window (the check marks of its Preferences items). The window is Multimon (multimon.h);
// everything here runs without it.
#pragma once

#include <array>
#include <string>

#include "register/core/state.h"

// The sales window's Preferences items of the display: "Show Register &Open", "Show &Register Closed"
// and "S&how Slide Show", read when the display is refreshed, and the state of the four items once the
// display window has closed. The sales window implements it.
class CustomerDisplayMenu {
public:
    virtual ~CustomerDisplayMenu() = default;
    virtual bool ShowOpenChecked() const = 0;
    virtual bool ShowClosedChecked() const = 0;
    virtual bool SlideShowChecked() const = 0;
    // The display window closed, however: "&Show Second Monitor" and the three unchecked, the three
    // disabled.
    virtual void CustomerDisplayClosed() = 0;
};

// One of the twelve content rows: quantity, description and price captions. A summary row (a line of
// the tender window's summary) is bold with its description right-aligned.
struct CustomerDisplayRow {
    std::string Qty;
    std::string Description;
    std::string Price;
    bool Summary = false;

    bool operator==(const CustomerDisplayRow&) const = default;
};
inline constexpr int kCustomerDisplayRows = 12;
using CustomerDisplayRows = std::array<CustomerDisplayRow, kCustomerDisplayRows>;

// The rows for the transaction (lines 1 to TransHeader.LineCount) and the summary (TenderState.SummaryText
// and SummaryAmount 0 to SummaryShown; none while SummaryShown is 0). The summary keeps the bottom rows
// and the last lines that fit stand above it; without one the last twelve lines show.
CustomerDisplayRows CustomerDisplayRowsFor(const RegisterState& st);

// The 15 blanks the register puts before the message, so that the scrolling text starts off to the right.
inline constexpr int kMessageLeadBlanks = 15;
// What the scrolling band shows at a 1-based position of the text: the text from there to its end, then
// the whole text again.
std::string ScrollLine(const std::string& text, int position);

// The customer display's pictures under the program folder: "\images\open.bmp", "\images\closed.bmp"
// and "\images\Slide" + n + ".bmp".
std::string DisplayPicturePath(const RegisterState& st, const std::string& name);
std::string SlidePicturePath(const RegisterState& st, int number);

// The display window's title: receipt caption line 1 when the settings ask for it, else
// "Selvo® Point-of-Sale", followed by "    (", the date as "d mmm yyyy" and ")".
std::string CustomerDisplayTitle(const RegisterState& st, rt::Date day);
