/*
 * Holds the main window's menus and toolbar as tables and carries out an entry when it is chosen.
 * RunEntry checks the entry's guard, puts its argument into FormArgs where the target window needs
 * one, and then calls the screen, a utility procedure or one of the database tools here. What only
 * the main window can do, such as ending the program or showing the grid, goes back to it as an
 * EntryResult. Main keeps references to the entries, so both tables are built once and then stay
 * unchanged.
 */
#include "office/main/menus.h"

#include <optional>

#include "common/contextids.h"
#include "common/enums.h"
#include "common/filenames.h"
#include "common/officerules.h"
#include "office/close/periodclose.h"
#include "office/close/utilities.h"
#include "office/core/helpers.h"
#include "office/main/startup.h"
#include "platform/db/dao.h"
#include "platform/db/dbfiles.h"
#include "platform/runtime/errors.h"
#include "platform/ui/cursor.h"
#include "platform/ui/prompts.h"

namespace office {
namespace {

using A = EntryAction;
namespace F = AuthFunction;

// Each path must equal the parent's path, a "/" and the parent's caption, "&" included, because
// Main finds the parent menu by this text. Changing "Close &Month" in the tree, for example, means
// changing kMonths too.
const char* kFile = "&File";
const char* kTables = "&File/&Open Database Table";
const char* kUtilities = "&Utilities";
const char* kMonths = "&Utilities/Close &Month";
const char* kReports = "&Reports";
const char* kSalesReports = "&Reports/&Sales Reports";
const char* kSetup = "&Setup";
const char* kAlign = "&Setup/&Align Addresses";
const char* kHelp = "&Help";

// On the toolbar the path is empty; in the menu tree it must name a submenu.
MenuEntry Sep(const char* path) { return {path, "", kNoGuard, A::Separator, 0, ""}; }

// Entries are listed in display order, and every submenu must stand before its children, since the
// menu bar is built in a single pass.
std::vector<MenuEntry> BuildTree() {
    std::vector<MenuEntry> m = {
        {"", "&File", kNoGuard, A::Submenu, 0, ""},
        {kFile, "&Open Database Table", kNoGuard, A::Submenu, 0, ""},
    };
    // The position in this list becomes the table number, so a line inserted or moved renumbers
    // the tables after it.
    const std::pair<const char*, int16_t> tables[] = {
        {"&Product 1", F::AccessProductDbs},     {"Product &2", F::AccessProductDbs},
        {"P&urchase Orders", F::AccessPoDb},     {"&Customer", F::AccessCustomerDb},
        {"Emplo&yee", F::AccessEmployeeDb},      {"&Vendor", F::AccessVendorDb},
        {"Laya&way", F::AccessLayawayDb},        {"&A/R Transactions", F::AccessArDb},
        {"&Rental", F::AccessRentalDb},          {"Customer &History", F::AccessHistoryDb},
        {"&Kits", F::AccessKitsDb},              {"&Sales Totals", F::AccessSalesDb},
        {"O&pen Transactions", F::AccessOpenTranDb}, {"&Tax Exempt", F::AccessTaxExemptDb},
        {"Serial &Numbers", F::AccessSerialDb},  {"&Gift Certificates", F::AccessGiftDb},
        {"Pai&d Out", F::AccessPaidOutDb},       {"Company In&fo", F::AccessInfoDb},
        {"C&onsignor ", F::AccessConsignorDb},   {"Transaction &Log", F::AccessTransLogDb},
        {"Draw&ers", F::AccessDrawersDb},        {"Arch&ived Data", F::AccessArchives},
        {"&QuickBooks Import Data", F::QuickBooksFiles}, {"Touch Programmable Ke&ys", kNoGuard},
    };
    int16_t i = 0;
    // i counts from 0: "&Product 1" gets 0, "&Customer" 3, "&Sales Totals" 11 and the last of the
    // 24 entries 23. The number reaches the grid window through FormArgs.TableNumber.
    for (const auto& [caption, guard] : tables) m.push_back({kTables, caption, guard, A::OpenTable, i++, "DBMain"});
    m.insert(m.end(), {
        {kFile, "&Compact Database...", F::CompactRepair, A::Compact, 0, ""},
        {kFile, "&Repair Database...", F::CompactRepair, A::Repair, 0, ""},
        Sep(kFile),
        {kFile, "&Print Setup...", kNoGuard, A::PrintSetup, 0, ""},
        Sep(kFile),
        {kFile, "&Lock System", kNoGuard, A::LockSystem, 0, ""},
        Sep(kFile),
        {kFile, "E&xit", kNoGuard, A::Exit, 0, ""},

        {"", "&Utilities", kNoGuard, A::Submenu, 0, ""},
        {kUtilities, "Close &Month", kNoGuard, A::Submenu, 0, ""},
    });
    const char* months[] = {"&January", "&February", "&March", "&April", "Ma&y", "Jun&e",
                            "J&uly", "Au&gust", "&September", "&October", "&November", "&December"};
    // January is 0 and December 11, so the argument is one less than the calendar month.
    int16_t monthIndex = 0;
    for (const char* month : months)
        m.push_back({kMonths, std::string("Archive as ") + month, F::CloseMonth, A::Window, monthIndex++, "months"});
    // Arguments in the month and utilities menus are positions that count separators too. After
    // the months 0 to 11 the separator takes 12, so closing without archiving is 13. Under
    // Utilities the Close Month submenu takes 0, Close Year is 1, a separator takes 2 and "Zero
    // &Life Sales Totals" is 3. Adding a line in the middle must not shift these numbers, because
    // months_Click and utilarray_Click are called with them.
    m.insert(m.end(), {
        Sep(kMonths),
        {kMonths, "&Close Month Without Archiving", F::CloseMonth, A::Window, 13, "months"},
        {kUtilities, "Close &Year", F::CloseYear, A::Window, 1, "utilarray"},
        Sep(kUtilities),
        {kUtilities, "Zero &Life Sales Totals", F::ZeroLifeSales, A::Window, 3, "utilarray"},
        {kUtilities, "Clear Past &Receipts", F::ClearReceipts, A::Window, 4, "utilarray"},
        {kUtilities, "Clear &Transaction Log", F::ClearReceipts, A::Window, 5, "utilarray"},
        Sep(kUtilities),
        {kUtilities, "&Pay Period Commission Report", F::Commissions, A::Window, 7, "utilarray"},
        {kUtilities, "&Zero Pay Period Commission Totals", F::Commissions, A::Window, 8, "utilarray"},
        Sep(kUtilities),
        {kUtilities, "&Consignment Report", F::Consignments, A::Window, 10, "utilarray"},
        {kUtilities, "&Zero Consignment Totals", F::Consignments, A::Window, 11, "utilarray"},
        Sep(kUtilities),
        {kUtilities, "&Quick Product Add/Edit", F::AccessProductDbs, A::Window, 13, "QwikProd"},
        {kUtilities, "M&atch Product Dasebase Records", F::MatchProducts, A::Window, 14, "utilarray"},
        {kUtilities, "&Import Product Records", kNoGuard, A::Window, 15, "utilarray"},
        {kUtilities, "C&ustomer Address Labels", F::CustomerLabels, A::Window, 16, "utilarray"},
        Sep(kUtilities),
        {kUtilities, "Create &QuickBooks Import File", F::QuickBooksFiles, A::Window, 18, "utilarray"},

        {"", "&Reports", kNoGuard, A::Submenu, 0, ""},
        {kReports, "&Sales Reports", kNoGuard, A::Submenu, 0, ""},
        {kSalesReports, "&Sales Report", F::SalesReports, A::SalesReport, 0, "ReportForm"},
        {kSalesReports, "&Tax Report", F::SalesReports, A::SalesReport, 1, "ReportForm"},
        {kSalesReports, "Tender &Accounts", F::SalesReports, A::SalesReport, 2, "ReportForm"},
        {kSalesReports, "&Miscellaneous Sales Info", F::SalesReports, A::SalesReport, 3, "ReportForm"},
        {kSalesReports, "&General Journal Entry", F::SalesReports, A::SalesReport, 4, "ReportForm"},
        {kReports, "Print &Master Sales Report", F::SalesReports, A::SalesReport, 5, "ReportForm"},
        Sep(kReports),
        {kReports, "Sales/&Cost/Profit Report", F::MgtReports, A::MgtReport, 0, "mgntrpts"},
        {kReports, "&Inventory Value Report", F::MgtReports, A::MgtReport, 1, "mgntrpts"},

        {"", "&A/R", F::AccountsReceivable, A::AccountsReceivable, 0, "ARForm"},

        {"", "&Setup", kNoGuard, A::Submenu, 0, ""},
        {kSetup, "&System Setup", F::ModifyPreferences, A::Window, 0, "sysprefs"},
        {kSetup, "Sales &Tax Setup", F::ModifyTaxes, A::Window, 0, "TaxForm"},
        {kSetup, "&Receipt/Invoice Setup", F::ModifyReceiptDefaults, A::Window, 0, "rcptinpt"},
        {kSetup, "&Equipment Setup", F::ModifyEquipment, A::Window, 0, "Equipment"},
        {kSetup, "&Charge Card Setup", kNoGuard, A::Window, 0, "pccharge"},
        {kSetup, "Second &Monitor Setup", kNoGuard, A::Window, 0, "multiops"},
        {kSetup, "&Align Addresses", kNoGuard, A::Submenu, 0, ""},
        {kAlign, "Address &Labels", kNoGuard, A::AddressOffsets, 1, "addoff"},
        {kAlign, "&A/R Addresses", kNoGuard, A::AddressOffsets, 2, "addoff"},
        {kAlign, "&PO Addresses", kNoGuard, A::AddressOffsets, 0, "addoff"},
        {kAlign, "&Consignor Addresses", kNoGuard, A::AddressOffsets, 3, "addoff"},

        {"", "&Password", F::ModifyPasswordLevels, A::Window, 0, "passlist"},

        {"", "&Help", kNoGuard, A::Submenu, 0, ""},
        {kHelp, "&Contents", kNoGuard, A::HelpContents, 0, ""},
        {kHelp, "&Search For Help On...", kNoGuard, A::HelpSearch, 0, ""},
        Sep(kHelp),
        {kHelp, "&About Selvo 2000 Point-of-Sale", kNoGuard, A::About, 0, ""},
    });
    return m;
}

// Buttons repeat the guard, action and argument of their menu entries, so a change to one usually
// belongs in the other: Product1 has table number 0 here as in the tree. Of the key strings only
// "%FO" is acted on, by Main; the Print Setup and Lock System buttons run through their action.
std::vector<MenuEntry> BuildToolbar() {
    return {
        Sep(""),
        {"", "Open Database Table", kNoGuard, A::SendKeys, 0, "%FO"},
        {"", "Open Product1 DB Table", F::AccessProductDbs, A::OpenTable, 0, "DBMain"},
        {"", "Print Setup...", kNoGuard, A::PrintSetup, 0, "%FP"},
        Sep(""),
        {"", "Lock System", kNoGuard, A::LockSystem, 0, "%FL"},
        {"", "Password Setup", F::ModifyPasswordLevels, A::Window, 0, "passlist"},
        Sep(""),
        {"", "Sales Reports", F::SalesReports, A::SalesReport, 0, "ReportForm"},
        {"", "Accounts Receivable", F::AccountsReceivable, A::AccountsReceivable, 0, "ARForm"},
        {"", "Mailing Labels", F::CustomerLabels, A::Window, 0, "mail"},
        Sep(""),
        {"", "Equipment Setup", F::ModifyEquipment, A::Window, 0, "Equipment"},
        {"", "Receipt Setup", F::ModifyReceiptDefaults, A::Window, 0, "rcptinpt"},
        Sep(""),
        {"", "Help", kNoGuard, A::HelpContents, 0, ""},
    };
}

// Reached only after the rights check has passed and the window's name was not recognised, so a
// user without rights does not see this box.
void NotBuiltYet(const OfficeState& st, const MenuEntry& e) {
    ui::MsgBox("\"" + PlainCaption(e.caption) + "\" opens a window that is not built yet.",
               ui::vbOKOnly + ui::vbInformation, suite::BoxTitle(st));
}

// The error's text comes first and its number last: "Disk full" with number 61 reads "File Error:
// Disk full 61".
void FileError(const OfficeState& st, const rt::RuntimeError& e) {
    ui::MsgBox("File Error:  " + e.description() + " " + std::to_string(e.number()), ui::vbOKOnly + ui::vbInformation,
               suite::BoxTitle(st));
}

// A folder that cannot be listed is not reported: the chooser opens with an empty list, and a file
// can still be picked through "Other File...".
std::optional<std::string> ChooseDatabase(OfficeState& st, OfficeScreen& screen, const std::string& title) {
    std::vector<std::string> names;
    try {
        names = db::ListFiles(st.Station.DataPath, "*.mdb");
    } catch (const rt::RuntimeError&) {
    }
    return screen.ChooseDatabase(title, st.Station.DataPath, names);
}

}  // namespace

// Built on the first call and kept until the program ends. The entries' addresses must not change,
// because the menu actions hold references to them.
const std::vector<MenuEntry>& MenuTree() {
    static const std::vector<MenuEntry> tree = BuildTree();
    return tree;
}

// Kept as a static for the same reason: the buttons' click handlers refer to these entries.
const std::vector<MenuEntry>& Toolbar() {
    static const std::vector<MenuEntry> bar = BuildToolbar();
    return bar;
}

// CheckAuthorization returns 0 when the user may go on; any other value ends the request with
// Done, so the main window does nothing more.
EntryResult RunEntry(OfficeState& st, OfficeScreen& screen, const MenuEntry& e, bool fromToolbar) {
    // Handled before the general check, because the busy flag has to be set while the rights check
    // itself is still running.
    if (e.action == A::AccountsReceivable) {
        // The menu entry and the button have separate flags, so each blocks a repeat of itself but
        // not a request from the other.
        int16_t& busy = fromToolbar ? st.ARButtonBusy : st.ARMenuBusy;
        if (busy != 0) return EntryResult::Done;
        // Cleared however the request ends, a refusal included, so the entry never goes dead.
        busy = 1;
        // The destructor resets the flag on each return below and also when an exception leaves
        // the function, which a plain assignment at the end would miss.
        struct Clear {
            int16_t& flag;
            ~Clear() { flag = 0; }
        } clear{busy};
        if (CheckAuthorization(st, e.guard) != 0) return EntryResult::Done;
        if (!screen.OpenWindow(e.window)) NotBuiltYet(st, e);
        return EntryResult::Done;
    }
    // kNoGuard is -1 and means that no right is asked for, so such entries go straight to their
    // action.
    if (e.guard != kNoGuard && CheckAuthorization(st, e.guard) != 0) return EntryResult::Done;
    switch (e.action) {
        // Nothing to run for these. AccountsReceivable has already returned above and is listed so
        // that the switch names every action; with no default, a compiler can warn when a new one
        // is added.
        case A::Submenu:
        case A::Separator:
        case A::SendKeys:
        case A::AccountsReceivable:
            return EntryResult::Done;
        case A::OpenTable:
            // Only the number is stored here; Main opens the grid when it receives ShowTable, so
            // the number must be in place before the return.
            st.FormArgs.TableNumber = e.arg;
            // The notice depends on the caption's exact text, so renaming that entry in the tree
            // would silently drop it.
            if (e.caption == "&Sales Totals")
                ui::MsgBox("The Sales Database defaults to Read Only.  Select 'Allow Editing' from the 'Records' "
                           "menu to edit values.",
                           ui::vbOKOnly + ui::vbInformation, suite::BoxTitle(st));
            // Set after the notice has been answered, so the hourglass covers the opening of the
            // table and not the wait for the user.
            ui::SetMousePointer(ui::vbHourglass);
            return EntryResult::ShowTable;
        case A::SalesReport:
            // Sales reports pass their choice in ModeWord2, unlike the two cases below, which use
            // ModeWord: "&Tax Report" sets it to 1. It has to be set first, because OpenWindow
            // receives only the window's name.
            st.FormArgs.ModeWord2 = e.arg;
            if (!screen.OpenWindow(e.window)) NotBuiltYet(st, e);
            return EntryResult::Done;
        case A::MgtReport:
            st.FormArgs.ModeWord = e.arg;
            if (!screen.OpenWindow(e.window)) NotBuiltYet(st, e);
            return EntryResult::Done;
        case A::AddressOffsets:
            // The argument is not the menu position here: labels are 1, A/R 2, PO 0 and consignors
            // 3.
            st.FormArgs.ModeWord = e.arg;
            if (!screen.OpenWindow(e.window)) NotBuiltYet(st, e);
            return EntryResult::Done;
        // Three names are handled by procedures of their own; the rest go to the screen by name.
        // "QwikProd" makes no use of its argument, while "months" and "utilarray" need theirs to
        // tell their entries apart.
        case A::Window:
            if (e.window == "QwikProd") {
                screen.ShowQwikProd();
                return EntryResult::Done;
            }
            if (e.window == "months") {
                months_Click(st, screen, e.arg);
                return EntryResult::Done;
            }
            if (e.window == "utilarray") {
                // A false result means the procedure did not take up this number, and the user is
                // told so in the box.
                if (!utilarray_Click(st, screen, e.arg)) NotBuiltYet(st, e);
                return EntryResult::Done;
            }
            if (!screen.OpenWindow(e.window)) NotBuiltYet(st, e);
            return EntryResult::Done;
        case A::Compact:
            CompactDatabase(st, screen);
            return EntryResult::Done;
        case A::Repair:
            RepairDatabase(st, screen);
            return EntryResult::Done;
        case A::PrintSetup:
            return EntryResult::ShowPrintSetup;
        case A::LockSystem:
            // A false from LockSystem ends the program instead of returning to the menus.
            return LockSystem(st, screen) ? EntryResult::Done : EntryResult::EndProgram;
        case A::Exit:
            return EntryResult::EndProgram;
        case A::HelpContents:
            suite::HelpContents(st.Help, suite::BoxTitle(st));
            return EntryResult::Done;
        case A::HelpSearch:
            suite::HelpSearch(st.Help, suite::BoxTitle(st));
            return EntryResult::Done;
        case A::About:
            return EntryResult::ShowAbout;
    }
    // Every named action returns inside the switch, so this serves only a value outside the
    // enumeration.
    return EntryResult::Done;
}

// Asks for a file, compacts it by one of two ways and reports the result in a box. The rights
// check belongs to RunEntry, so a direct caller has to make its own.
void CompactDatabase(OfficeState& st, OfficeScreen& screen) {
    const std::optional<std::string> chosen = ChooseDatabase(st, screen, "Compact Database");
    // Covers a cancelled chooser as well as an accepted but empty path; neither shows a message.
    if (!chosen || chosen->empty()) return;
    // Held in an optional so that the hourglass can be ended before a message box opens, and not
    // only when the function returns.
    std::optional<ui::Hourglass> busy;
    busy.emplace();
    try {
        // Shared databases go through the engine because other stations may have them open; any
        // other file is rebuilt by way of work files.
        if (db::IsSharedDatabase(*chosen)) {
            // A database of the store: compacted in place while the stations work.
            db::DBEngine::CompactDatabase(*chosen);
        } else {
            // Through "temp.mdb" and "temp.bak" beside it, the file's folder opened once.
            db::CompactFileInPlace(*chosen, suite::fn::CompactWork, suite::fn::CompactKept, st.Station.DataPath);
        }
    } catch (const rt::RuntimeError& e) {
        // The hourglass goes first, so the error box does not appear under a busy pointer. The
        // return keeps the success message from following a failure.
        busy.reset();
        FileError(st, e);
        return;
    }
    busy.reset();
    ui::MsgBox("Database Compacted.", ui::vbOKOnly + ui::vbInformation, suite::BoxTitle(st));
}

// Follows the same steps as CompactDatabase but hands shared and other files alike to the engine,
// with no work files named here.
void RepairDatabase(OfficeState& st, OfficeScreen& screen) {
    const std::optional<std::string> chosen = ChooseDatabase(st, screen, "Repair Database");
    if (!chosen || chosen->empty()) return;
    std::optional<ui::Hourglass> busy;
    busy.emplace();
    try {
        db::DBEngine::RepairDatabase(*chosen);
    } catch (const rt::RuntimeError& e) {
        // As when compacting, the busy pointer ends before the box, and a failed repair returns
        // without the completion message.
        busy.reset();
        FileError(st, e);
        return;
    }
    busy.reset();
    ui::MsgBox("Repair Completed. You should Compact Database following attempted repairs.",
               ui::vbOKOnly + ui::vbInformation, suite::BoxTitle(st));
}

}  // namespace office
