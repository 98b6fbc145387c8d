/*
 * Turns product or purchase-order rows into bar-code labels and prints them sheet by sheet.
 * RunAutoPrint chooses multiprods or multipos by the stored source. Both walk their recordset
 * twice through an AutoPrintRun: a counting pass that prints nothing, then a placing pass that
 * fills PreparedLabels.Slots and prints when the sheet is full. AutomaticPrintChosen has to store
 * the source, content mode and price format beforehand. PreparedLabels.LastIndex changes meaning:
 * during the run it is the number of filled slots, after finish() it is the index of the last
 * filled one.
 */
#include "labels/autoprint.h"

#include <vector>

#include "labels/labeldb.h"
#include "labels/labelpage.h"
#include "labels/settings.h"
#include "labels/sheetprint.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/pacer.h"
#include "platform/runtime/strings.h"
#include "platform/ui/cursor.h"
#include "platform/ui/prompts.h"

namespace labels {

AutoPrintScreen::~AutoPrintScreen() = default;

namespace {

constexpr const char* kSelectPOTitle = "Select Purchase Order";
constexpr const char* kSelectPOPrompt =
    "Select Purchase Order\n\nEnter the Purchase Order Number to Select.  Enter 'ALL' for all Purchase Orders.";

// The top line and the price text of a prepared label.
struct PreparedTexts {
    std::string topLine;
    std::string price;
};

// Media 4 is the 80-up sheet and every other value falls to 30-up. clearalllabels makes the same
// choice by itself, so a new medium has to be added in both places.
Sheet SheetInUse(const LabelState& st) { return st.PrintMedia == 4 ? Sheet::Up80 : Sheet::Up30; }

// The texts of the current product by content mode and sheet; content mode 3 (or one the settings file
// made up) gives none.
PreparedTexts TextsOfProduct(const LabelState& st, const db::Recordset& product) {
    const int16_t mode = st.LabelSettings.ContentMode;
    if (mode < 0 || mode > 2) return {};
    const std::string description = ProductDescription(product);
    const std::string price = ProductPriceText(st, product);
    PreparedTexts t;
    if (SheetInUse(st) == Sheet::Up30) {
        // With price "2.50" and description "Tea", mode 0 gives the top line "2.50     Tea", mode
        // 1 "Tea" and mode 2 "2.50". The price text is filled in all three modes here.
        t = {mode == 0 ? price + "     " + description : mode == 1 ? description : price, price};
    } else {
        // On 80-up sheets the two texts stay apart: mode 0 gives both, mode 1 the description
        // alone and mode 2 the price alone.
        t = {mode == 2 ? std::string() : description, mode == 1 ? std::string() : price};
    }
    // Trimming also takes away the five joining blanks when the price or the description in mode 0
    // is empty.
    return {rt::Trim(t.topLine), rt::Trim(t.price)};
}

// One run of automatic printing: the number placed, the pace of the events, and the ways it ends.
class AutoPrintRun {
public:
    // The sheet kind is fixed here for the whole run. `where` is kept as a pointer, so the text
    // passed must outlive the run; the callers pass literals.
    AutoPrintRun(LabelState& st, AutoPrintScreen& screen, prn::Printer& printer, const char* where)
        : st_(st), screen_(screen), printer_(printer), where_(where), sheet_(SheetInUse(st)) {
        // LastIndex starts as a count of zero, and the hand-over mark of an earlier run is
        // cleared, so a run that ends early leaves nothing marked for the editor.
        st_.PreparedLabels.LastIndex = 0;
        st_.PreparedLabels.HandedOver = false;
    }

    // Multiprods: number 2 of the control goes back to this after every printed sheet, and events run
    // once more after each row's code went to the control.
    void keepSize(int size) {
        keptSize_ = size;
        // A flag of its own is needed because 0 is itself a valid size setting.
        hasKeptSize_ = true;
    }

    // Events at most every 50 ms.
    void paced() {
        if (pacer_.Due()) screen_.LetEventsRun();
    }

    // The counting pass's step for one row: false when the run ended (the limit, or Cancel).
    bool count(int labels) {
        // A row that asks for no labels adds nothing and shows nothing, but Cancel is still looked
        // at below.
        if (labels > 0) {
            total_ += labels;
            screen_.ShowTotal(rt::Str(total_));
            paced();
            // The test comes after the addition and lets exactly 3000 pass: 2990 and a row of 20
            // make 3010, which ends the run. Nothing has been placed yet, so there is no print job
            // to abort.
            if (total_ > kRunLimit) {
                closeTables();
                ui::MsgBox(kLimitText, ui::vbCritical, kBarCodeLabelsTitle);
                return false;
            }
        }
        if (screen_.CancelRequested()) {
            cancel();
            return false;
        }
        return true;
    }
    int total() const { return total_; }

    // Places one row's labels; a full sheet prints at once. False when Cancel ended the run.
    bool place(const std::string& code, const PreparedTexts& texts, int labels) {
        // Expects LastIndex below the sheet's label count on entry. That holds because printSheet
        // sets it back to 0 as soon as the sheet is full.
        Barcod& control = screen_.BarCode();
        // The caption must be set first, since the readable text is derived from it.
        control.Caption = code;
        const std::string readable = control.ReadableText();
        if (hasKeptSize_) paced();
        PreparedLabelsRecord& p = st_.PreparedLabels;
        const int perSheet = LayoutOf(sheet_).labels;
        for (int k = 0; k < labels; ++k) {
            // LastIndex is still the count before this label, which makes it the index of the next
            // free slot.
            p.Slots[static_cast<size_t>(p.LastIndex)] = {code, readable, texts.topLine, texts.price};
            ++p.LastIndex;
            ++placed_;
            screen_.ShowPlaced(rt::Str(placed_));
            paced();
            // The full sheet is printed before Cancel is looked at, so the index never runs past
            // the sheet. A row of 35 labels on an empty 30-up sheet prints 30 and leaves 5 in
            // slots 0 to 4, with LastIndex 5.
            if (p.LastIndex >= perSheet) printSheet(perSheet);
            if (screen_.CancelRequested()) {
                cancel();
                return false;
            }
        }
        return true;
    }

    // One list serves both sources, so multiprods also closes the purchase-order recordset and
    // database that it did not open itself.
    void closeTables() {
        LabelDbRecord& d = st_.LabelDb;
        d.ProductTable.Close();
        d.Products.Close();
        d.PORecordset.Close();
        d.PODatabase.Close();
    }

    // After the placing pass: the partial sheet is said and handed over, all of it (one label too).
    void finish() {
        closeTables();
        PreparedLabelsRecord& p = st_.PreparedLabels;
        if (p.LastIndex <= 0) {
            // From here on LastIndex is an index, so -1 stands for no label at all. HandedOver
            // stays false.
            p.LastIndex = -1;
            return;
        }
        // rt::Str puts a blank before a positive number, so "The last" needs none of its own: 5
        // gives "The last 5 labels". The box needs the count, so it comes before the step down to
        // an index.
        ui::MsgBox("The last" + rt::Str(p.LastIndex) +
                       " labels were placed on the current label page.  They may be printed, additional labels "
                       "may be added to complete the page, or they may be saved.",
                   ui::vbInformation, kPartialPageTitle);
        // Count to index: 5 labels become LastIndex 4, for slots 0 to 4.
        --p.LastIndex;
        p.HandedOver = true;
    }

    // A failure of the run: the job aborted and the tables closed before the box, nothing handed over.
    void fail(const rt::RuntimeError& e) {
        abortlabels();
        closeTables();
        st_.PreparedLabels.LastIndex = 0;
        st_.PreparedLabels.HandedOver = false;
        ui::MsgBox(e.description() + " in " + where_ + ". (ERROR: " + rt::Str(e.number()) + ")", ui::vbInformation,
                   kPrintErrorTitle);
    }

private:
    void printSheet(int perSheet) {
        PreparedLabelsRecord& p = st_.PreparedLabels;
        // The sheet is printed from a copy of its slots, taken from the first slot on.
        std::vector<PageLabel> sheet(p.Slots.begin(), p.Slots.begin() + perSheet);
        PrintSheet(st_, printer_, screen_.BarCode(), sheet, sheet_, PrintRoute::Automatic, st_.PriceFormat);
        if (hasKeptSize_) screen_.BarCode().SetNumber(2, keptSize_);
        // The next label starts again at slot 0. clearalllabels leaves Price alone, but place()
        // assigns the whole slot, so an old price is replaced when the slot is used again.
        p.LastIndex = 0;
        clearalllabels(st_);
    }

    // Nothing of the job reaches the printer; a printer that fails here is ignored.
    void abortlabels() {
        // An error must not leave this method: cancel() and fail() still have to close the tables
        // after it, and fail() already runs inside a catch block.
        try {
            printer_.KillDoc();
        } catch (const rt::RuntimeError&) {
        }
    }

    // Ends without a message box. HandedOver needs no reset, as it has been false since the
    // constructor.
    void cancel() {
        abortlabels();
        closeTables();
        st_.PreparedLabels.LastIndex = 0;
    }

    LabelState& st_;
    AutoPrintScreen& screen_;
    prn::Printer& printer_;
    const char* where_;
    Sheet sheet_;
    rt::Pacer pacer_;
    int total_ = 0;
    int placed_ = 0;
    int keptSize_ = 0;
    bool hasKeptSize_ = false;
};

}  // namespace

bool AutomaticPrintChosen(LabelState& st, const AutomaticBoxes& boxes) {
    if (boxes.source == 1 || boxes.source == 2) {
        // Emptied before the question, so an answer left empty also leaves the request without a
        // number, while LabelDb.PONumber keeps its old value.
        st.AutoPrintRequest.PONumber.clear();
        const std::string answer = rt::Trim(ui::InputBox(kSelectPOPrompt, kSelectPOTitle, ""));
        if (answer.empty()) return false;
        if (rt::UCase(answer) == "ALL") {
            // For "ALL" both numbers end up empty, and the data-source line then reads "PO --"
            // before the field's name.
            st.LabelDb.PONumber.clear();
        } else {
            st.LabelDb.PONumber = answer;
            st.AutoPrintRequest.PONumber = answer;
        }
    }
    // Reached for source 3 without a question, in which case both purchase-order numbers stay as
    // they were.
    st.AutoPrintRequest.Source = static_cast<int16_t>(boxes.source);
    st.LabelSettings.ContentMode = static_cast<int16_t>(boxes.content);
    st.LabelSettings.DollarSign = static_cast<int16_t>(boxes.dollarSign);
    // Worked out after the dollar sign and content mode are stored, because PriceFormatFor is
    // given the whole state.
    st.PriceFormat = PriceFormatFor(st);
    st.SettingsChangedByUser = true;
    return true;
}

std::string DataSourceText(const LabelState& st) {
    switch (st.AutoPrintRequest.Source) {
        case 1: return "PO -" + st.AutoPrintRequest.PONumber + "- 'Quanity Ordered' field.";
        case 2: return "PO -" + st.AutoPrintRequest.PONumber + "- 'Quanity Received' field.";
        case 3: return "Product1 database 'Bar Code Labels' field.";
        default: return "";
    }
}

void clearalllabels(LabelState& st) {
    const size_t n = st.PrintMedia == 4 ? 80 : 30;
    for (size_t i = 0; i < n; ++i) {
        PageLabel& slot = st.PreparedLabels.Slots[i];
        slot.Code.clear();
        slot.ReadableText.clear();
        slot.TopLine.clear();
    }
}

void RunAutoPrint(LabelState& st, AutoPrintScreen& screen, prn::Printer& printer) {
    // The symbology is set before the source is checked, so it takes effect even when no run
    // follows.
    screen.BarCode().SetNumber(11, st.LabelSettings.BarCodeType);
    const int16_t source = st.AutoPrintRequest.Source;
    if (source < 1 || source > 3) return;
    screen.ShowDataSource(DataSourceText(st));
    if (source == 3) {
        multiprods(st, screen, printer);
    } else {
        multipos(st, screen, printer);
    }
}

void multipos(LabelState& st, AutoPrintScreen& screen, prn::Printer& printer) {
    // Events run once before the tables open, so the window can show the data-source line first.
    screen.LetEventsRun();
    const char* field = st.AutoPrintRequest.Source == 1 ? "Quantity Ordered" : "Quantity Received";
    // Built outside the try block so that the catch block can still call fail() on it.
    AutoPrintRun run(st, screen, printer, "Multipos");
    try {
        // Each opener reports its own failure; the run then fails at the first step that needs the table.
        OpenProducts(st);
        OpenPO(st);
        db::Recordset& rows = st.LabelDb.PORecordset;
        // Both marks set at once mean an empty recordset, on which MoveFirst has no row to go to.
        if (rows.Bof() && rows.Eof()) {
            run.closeTables();
            ui::MsgBox("Purchase Order: " + st.AutoPrintRequest.PONumber + " was not found.", ui::vbCritical,
                       kBarCodeLabelsTitle);
            return;
        }
        // count() has already closed the tables and shown its message when it returns false, so
        // the caller just returns.
        for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext())
            if (!run.count(POLabelCount(rows(field)))) return;
        if (run.total() == 0) {
            run.closeTables();
            ui::MsgBox("Zero records idenfified in PO's quantity field.", ui::vbCritical, kBarCodeLabelsTitle);
            return;
        }
        db::Recordset& products = st.LabelDb.ProductTable;
        for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext()) {
            const int labels = POLabelCount(rows(field));
            if (labels <= 0) continue;
            // Upper case matters because Code 39 has no lower-case letters: "ab-1" would get no
            // bars, "AB-1" does.
            const std::string code = rt::UCase(NullToTextRaw(rows("Product Code")));
            products.Seek("=", {code});
            // A code missing from the product table still gets its labels, with the code but an
            // empty top line and price.
            const PreparedTexts texts = products.NoMatch() ? PreparedTexts{} : TextsOfProduct(st, products);
            if (!run.place(code, texts, labels)) return;
        }
        run.finish();
    } catch (const rt::RuntimeError& e) {
        run.fail(e);
    }
}

void multiprods(LabelState& st, AutoPrintScreen& screen, prn::Printer& printer) {
    // Read before a sheet is printed, so that the value put back later is the one the window had.
    const int size = screen.BarCode().Number(2);
    screen.LetEventsRun();
    AutoPrintRun run(st, screen, printer, "Multiprods");
    run.keepSize(size);
    try {
        OpenProducts(st);
        db::Recordset& rows = st.LabelDb.ProductTable;
        if (rows.Bof() && rows.Eof()) {
            run.closeTables();
            ui::MsgBox("Product1 database table is empty.", ui::vbCritical, kBarCodeLabelsTitle);
            return;
        }
        // The same two passes as in multipos, but over the product table itself.
        for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext())
            if (!run.count(POLabelCount(rows("Bar Code Labels")))) return;
        if (run.total() < 1) {
            run.closeTables();
            ui::MsgBox("Zero records idenfified in Bar Code Labels field.", ui::vbCritical, kBarCodeLabelsTitle);
            return;
        }
        for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext()) {
            const int labels = POLabelCount(rows("Bar Code Labels"));
            if (labels <= 0) continue;
            const std::string code = rt::UCase(NullToTextRaw(rows("Product Code")));
            // The current row is already the product, so no Seek is needed for its texts.
            if (!run.place(code, TextsOfProduct(st, rows), labels)) return;
        }
        run.finish();
    } catch (const rt::RuntimeError& e) {
        run.fail(e);
    }
}

void PrintWindowUnload(LabelState& st) {
    ui::SetMousePointer(ui::vbDefault);
    st.LabelSettings.ProductDbConnected = 0;
}

}  // namespace labels
