/*
 * Turns message codes and error numbers into modal boxes and, for some codes, into a change of
 * state that the caller reads afterwards. RegisterMessage runs the switch in ShowMessage, swallows
 * its standard exceptions and then hands the focus back to the entry box.
 * DialogExchange.BulkInfoText carries text both ways: it must be filled before the
 * customer-required and stock messages, and the rented-out message answers through it. The error
 * boxes share EntryErrorText, while RecordChanged can leave its box with the posting notes instead
 * of showing it.
 */
#include "register/core/messages.h"

#include <QCoreApplication>

#include "platform/db/db_errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/prompts.h"
#include "register/core/lockretry.h"
#include "register/core/numbering.h"
#include "register/core/rights.h"

namespace {

constexpr char kCR = '\r';

// A line number outside the slots gives an empty code, so a box that names the product still
// opens, just without it.
std::string CurrentLineCode(const RegisterState& st) {
    const int line = st.TransHeader.CurrentLine;
    if (line < 0 || line >= kLineSlots) return {};
    return rt::RTrim(st.SaleLine.ProductCode[static_cast<size_t>(line)]);
}

int Box(const RegisterState& st, const std::string& text, int flags) {
    return ui::MsgBox(text, flags, RegisterTitle(st));
}

// Message 9: the current line is short of stock or already rented; shown once a line.
void ShowNotAvailable(RegisterState& st) {
    const int line = st.TransHeader.CurrentLine;
    if (line < 0 || line >= kLineSlots) return;
    auto& flags = st.SaleLine.LineFlags[static_cast<size_t>(line)];
    if (flags & LineFlag::AvailabilityWarned) return;
    // Marked before the box opens, so a repeated call for this line returns above, even while the
    // box is still up. getproduct in mode 0 rewrites the line's flags and so drops the mark: a
    // product looked up again on this line can warn again.
    flags = static_cast<int16_t>(flags | LineFlag::AvailabilityWarned);
    std::string text;
    if (st.SaleLine.TypeCode[static_cast<size_t>(line)] == LineType::Rental) {
        text = CurrentLineCode(st) + " is rented.";
    } else {
        text = CurrentLineCode(st) + " is not available in this quantity. ";
        // Zero from CheckAuthorization means allowed. The figure is the one AvailableQty left:
        // with 10 wanted and levels of 2 and then 5, it shows 5.
        if (CheckAuthorization(st, AuthFunction::ShowInventoryCost, 1) == 0)
            text += std::string(1, kCR) + "Current Inventory: " + st.DialogExchange.BulkInfoText;
    }
    Box(st, text, ui::vbOKOnly + ui::vbExclamation);
}

// Message 10: the product of the current line is recorded as rented out.
void ShowRentedOut(RegisterState& st) {
    // Emptied first, since a stock check may have left a quantity here; afterwards "Cancel" means
    // no rental and an empty text means go ahead.
    st.DialogExchange.BulkInfoText.clear();
    if (CheckAuthorization(st, AuthFunction::RentOut, 1) != 0) {
        Box(st,
            "Item is recorded as rented.  Current authorization level will not allow renting this item until it "
            "has been turned in.",
            ui::vbOKOnly + ui::vbCritical);
        st.DialogExchange.BulkInfoText = "Cancel";
        return;
    }
    const int answer = Box(st,
                           CurrentLineCode(st) +
                               " is recorded as being already rented out.  Press OK to update"
                               " records and rent the item in this transaction.  Press Cancel to cancel rental"
                               " of this item.",
                           ui::vbOKCancel + ui::vbExclamation);
    if (answer == ui::vbCancel) st.DialogExchange.BulkInfoText = "Cancel";
}

void ShowMessage(RegisterState& st, SalesScreen& screen, int16_t code) {
    using namespace RegisterMessageCode;
    switch (code) {
    case LineLimit:
        Box(st, "Transactions are limited to 250 line items.", ui::vbOKOnly + ui::vbInformation);
        screen.ClearEntryBox();
        break;
    case NoProduct:
        Box(st, "A Product must first be entered into the transaction!", ui::vbOKOnly + ui::vbExclamation);
        break;
    case NothingToDelete:
        Box(st, "Nothing to Delete!", ui::vbOKOnly + ui::vbExclamation);
        break;
    // The text speaks of the discount as already gone; nothing is removed here.
    case ReturnWithDiscount:
        Box(st,
            "A negative quantity (trade-in/exchange/return) and a Transaction Discount may"
            " not be used in the same transaction.  The Transaction Discount has been deleted.",
            ui::vbOKOnly + ui::vbExclamation);
        break;
    case GiftCertSold:
        Box(st,
            "This Gift Certificate has been sold.  It cannot be resold until it has been "
            "removed/deleted from the GIFT.MDB database.",
            ui::vbOKOnly + ui::vbExclamation);
        break;
    case GiftDbMissing:
        Box(st, "Unable to Find/Open GIFT.MDB", ui::vbOKOnly + ui::vbExclamation);
        break;
    // BulkInfoText is printed on a line of its own below the sentence, so whatever it holds at the
    // call is what the cashier reads.
    case CustomerRequired:
        Box(st,
            "This transaction requires that the customer be identified.  " + std::string(1, kCR) +
                st.DialogExchange.BulkInfoText,
            ui::vbOKOnly + ui::vbCritical);
        break;
    case LimitsExceeded:
        Box(st, "Exceeded System Limits -- This Transaction will be aborted.", ui::vbOKOnly + ui::vbCritical);
        break;
    case NotAvailable:
        ShowNotAvailable(st);
        break;
    case RentedOut:
        ShowRentedOut(st);
        break;
    // The number is built from the same two fields that TFILE mode 0 reads by, so they must still
    // hold the failed request.
    case PastNotFound:
        Box(st,
            "Could not Find Past Transaction: " +
                TransNumber(st.Numbering.PastBlock, st.Numbering.PastSequence),
            ui::vbOKOnly + ui::vbExclamation);
        break;
    case IdRequired:
        ui::MsgBox("THIS PURCHASE REQUIRES THAT YOU CHECK THE CUSTOMER'S IDENTIFICATION!",
                   ui::vbOKOnly + ui::vbCritical, "ID REQUIRED");
        break;
    default:
        break;
    }
}

}  // namespace

void RegisterMessage(RegisterState& st, SalesScreen& screen, int16_t code) {
    try {
        ShowMessage(st, screen, code);
    } catch (const std::exception&) {
        // A failure inside a message ends it silently.
    }
    // Handlers of waiting events run here and again after the focus change, so the current line
    // and other state may differ once this call returns.
    QCoreApplication::processEvents();
    try {
        screen.FocusEntryBox();
    } catch (const std::exception&) {
        // The entry box may not take the focus (the window is hidden): the message is still done.
    }
    QCoreApplication::processEvents();
}

namespace {
std::string EntryErrorText(int16_t number, const std::string& description) {
    std::string text = description;
    // The caller's description wins. Without one, numbers from 3000 up take the database text and
    // lower ones the runtime text: 3043 goes to db::ErrorText, 9 to RuntimeError::ErrorText.
    if (text.empty()) text = number >= 3000 ? db::ErrorText(number) : rt::RuntimeError::ErrorText(number);
    return "Error " + std::to_string(number) + ": " + text + std::string(1, kCR) + std::string(1, kCR) +
           "The entry was not completed.";
}
}  // namespace

void ErrorBox(RegisterState& st, int16_t number, const std::string& description) {
    Box(st, EntryErrorText(number, description), ui::vbOKOnly + ui::vbCritical);
}

bool ErrorBoxOrRetry(RegisterState& st, int16_t number, const std::string& description) {
    if (number != db::err::kDiskError) {
        ErrorBox(st, number, description);
        return false;
    }
    // True only tells the caller to run the step again; nothing is repeated here. Any answer but
    // Retry counts as giving up.
    return Box(st, EntryErrorText(number, description), ui::vbRetryCancel + ui::vbCritical) == ui::vbRetry;
}

void RecordChanged(RegisterState& st, int16_t code) { RecordChanged(st, code, nullptr); }

void RecordChanged(RegisterState& st, int16_t code, suite::PostingNotes* notes) {
    if (code != 1) return;
    const char* const text = "A record within this transaction has been deleted or changed by another user!";
    if (notes) {
        // A modal box would keep the database transaction open until the cashier answers, so it is
        // only noted. The title is taken now, from the state as it stands before the rollback.
        notes->Keep({text, ui::vbOKOnly + ui::vbExclamation, RegisterTitle(st), false, false});
        return;
    }
    Box(st, text, ui::vbOKOnly + ui::vbExclamation);
}
