/*
 * Keeps one table of the suite's files and folders and derives the other answers from it. The
 * table is built on first use and then shared unchanged, so lookups can hand out pointers into it.
 * StoreFolderKinds sorts its rows by place and kind into five groups of name patterns for the file
 * layer, which makes a row's place and kind matter beyond documentation. The small functions at
 * the end spell the numbered names, and their results must keep fitting the angle-bracket patterns
 * in the table.
 */
#include "common/filenames.h"
#include "common/officerules.h"

#include <algorithm>
#include <cctype>

namespace suite {

namespace {

using P = FilePlace;
using K = FileKind;

// Name and use are string views, so a row must point at text that outlives the table, as string
// literals do. Place and kind decide whether StoreFolderKinds lists the name: a data folder row of
// kind Log is listed there, one of kind Picture would not be. Row order matters only where two
// names differ by case alone, as "posdata" and "POSDATA" do.
std::vector<FileName> BuildTable() {
    return {
        // The programs.
        {fn::TouchRegisterProgram, P::ProgramFolder, K::Program, "the touch register"},
        {fn::KeyboardRegisterProgram, P::ProgramFolder, K::Program, "the keyboard register"},
        {fn::StoreMakerProgram, P::ProgramFolder, K::Program, "lays a new store, the sample store or a station's folder"},
        {fn::NetworkSetupProgram, P::ProgramFolder, K::Program, "network setup: the station's data mode and server path"},
        {fn::LabelProgram, P::ProgramFolder, K::Program, "bar-code labels"},
        {fn::IntegratorProgram, P::ProgramFolder, K::Program, "the data integrator"},
        {fn::ConversionProgram, P::ProgramFolder, K::Program, "converts the older product family's data"},
        {fn::OfficeProgram, P::ProgramFolder, K::Program, "the back office"},

        // Folders.
        {fn::DataFolder, P::ProgramFolder, K::Folder, "the shared data folder on the machine that holds the data"},
        {fn::StationFolder, P::ProgramFolder, K::Folder, "the station's own files (the same folder as the data folder on the data machine)"},
        {fn::Archives, P::RootFolder, K::Folder, "year archives of the sales totals"},
        {fn::PosBackup, P::RootFolder, K::Folder, "where the A/R backup dialog starts"},
        {fn::Backup, P::ProgramFolder, K::Folder, "where the register's backup dialog starts"},
        {fn::Reports, P::ProgramFolder, K::Folder, "the grid window's column-width files"},
        {fn::Images, P::ProgramFolder, K::Folder, "logos, key pictures, product pictures and slides"},
        {fn::LabelPages, P::ProgramFolder, K::Folder, "the label program's page files, where its file dialogs open"},

        // The store and the databases.
        {fn::Store, P::DataFolder, K::Store, "the shared databases in one SQLite file"},
        {fn::Products, P::DataFolder, K::Database, "product1 and product2"},
        {fn::Kits, P::DataFolder, K::Database, "Kits"},
        {fn::Gift, P::DataFolder, K::Database, "Gift"},
        {fn::Customer, P::DataFolder, K::Database, "customer, Rent, layaway, receive"},
        {fn::History, P::DataFolder, K::Database, "History"},
        {fn::SerialNo, P::DataFolder, K::Database, "serialno"},
        {fn::TaxExempt, P::DataFolder, K::Database, "taxexempt"},
        {fn::Employee, P::DataFolder, K::Database, "employee"},
        {fn::OpenTran, P::DataFolder, K::Database, "OpenTran"},
        {fn::Drawers, P::DataFolder, K::Database, "Drawers"},
        {fn::QBImport, P::DataFolder, K::Database, "QBImport"},
        {fn::Receipt, P::DataFolder, K::Database, "Receipt"},
        {fn::Sales, P::DataFolder, K::Database, "sales"},
        {fn::TransactionLog, P::DataFolder, K::Database, "Transaction Log"},
        {fn::PaidOut, P::DataFolder, K::Database, "PaidOut"},
        {fn::POSQuery, P::DataFolder, K::Database, "POSQuery"},
        {fn::PO, P::DataFolder, K::Database, "PO"},
        {fn::Info, P::DataFolder, K::Database, "info"},
        {fn::Vendor, P::DataFolder, K::Database, "vendor"},
        {fn::Consign, P::DataFolder, K::Database, "consign"},
        {fn::PKeys, P::StationFolder, K::Database, "Programmable Key Matrix, the touch register's product keys"},
        {fn::InvData, P::DataFolder, K::Database, "working, the data integrator's scratch table"},
        {fn::ServerStore, P::DataFolder, K::Store, "names the store on a database server, in place of store.db"},

        {"<database>-lock", P::DataFolder, K::State, "the database layer's lock file beside a database or the store"},

        // Copies and work files.
        {fn::GridBackup, P::DataFolder, K::Backup, "the database last backed up from a grid window"},
        {fn::CompactWork, P::DataFolder, K::Backup, "a compaction's copy, beside the database compacted"},
        {fn::CompactKept, P::DataFolder, K::Backup, "the database a compaction could not put back, beside it"},
        {fn::ProductsCopy, P::DataFolder, K::Backup, "the data integrator's copy of the products database"},

        // Settings.
        {fn::StationSettings, P::StationFolder, K::Settings, "station settings: data mode, server path, retries, colours"},
        {fn::SysDef, P::DataFolder, K::Settings, "settings cells, level cells, close options"},
        {fn::LocalDef, P::StationFolder, K::Settings, "the station's overrides of settings cells"},
        {fn::Tax, P::DataFolder, K::Settings, "the three taxes"},
        {fn::Misc, P::DataFolder, K::Settings, "drawer cash, common city, captions, pole lines, tender names"},
        {fn::Captions, P::DataFolder, K::Settings, "receipt captions"},
        {fn::Fonts, P::StationFolder, K::Settings, "receipt font"},
        {fn::Charge, P::StationFolder, K::Settings, "card-processing settings"},
        {fn::TouchDefs, P::StationFolder, K::Settings, "touch key colours and display options"},
        {fn::Monitor, P::StationFolder, K::Settings, "customer display settings"},
        {fn::SptData, P::DataFolder, K::Settings, "purchase-order counter and address offsets"},
        {fn::QBVendor, P::DataFolder, K::Settings, "accounting export vendor names"},
        {fn::GridDefs, P::ProgramFolder, K::Settings, "grid display preferences"},
        {fn::QwikProd, P::StationFolder, K::Settings, "quick product window options"},
        {fn::LabelSettings, P::StationFolder, K::Settings, "label program settings"},
        {fn::ReportOptions, P::DataFolder, K::Settings, "inventory comparison report options"},
        {fn::EData, P::DataFolder, K::Settings, "copied by the backup"},
        {fn::DeviceMap, P::StationFolder, K::Settings, "device for a port name"},
        {fn::PrinterChoices, P::StationFolder, K::Settings, "the printer or PDF file each Print Setup chose"},
        {fn::DrawerCodes, P::StationFolder, K::Settings, "character codes that open the drawer"},
        {fn::CutCodes, P::StationFolder, K::Settings, "paper-cut codes (kept by the user, not sent)"},
        {"width<n>.wdt", P::ReportsFolder, K::Settings, "column widths of grid table n"},

        // State.
        {fn::Numbers, P::DataFolder, K::State, "transaction numbers, register-open word, last close date"},
        {"TF<block>.TVY", P::DataFolder, K::State, "past-transaction journal of a block"},
        {"TF<block>.NDX", P::DataFolder, K::State, "journal index of a block"},
        {"JNOTE-<station>.TVY", P::DataFolder, K::State,
         "a station's journal entries laid ahead of their recording, not yet pointed at"},
        {fn::LastReceipt, P::StationFolder, K::State, "last receipt text"},
        {fn::LastReceiptLayout, P::StationFolder, K::State, "the layout the last receipt text was written in"},
        {fn::LastSlip, P::StationFolder, K::State, "last charge slip text"},
        {fn::Doubts, P::StationFolder, K::State, "work whose save on the server is not known yet, until it is asked about"},
        {fn::ProgramLocks, P::StationFolder, K::State, "a program's lock of one copy per station"},

        // Markers.
        {fn::ServerMarker, P::DataFolder, K::Marker, "this machine holds the data when it is not empty"},
        {fn::NetId, P::DataFolder, K::Marker, "the network setup finds the data folder by it"},
        {fn::PcChargeRunning, P::CardFolder, K::Marker, "PC-Charge is not running when not empty"},
        {fn::MultiChargeRunning, P::CardFolder, K::Marker, "MultiCharge is running when not empty"},

        // Logs and reports.
        {fn::AuditLog, P::DataFolder, K::Log, "the registers' audit log"},
        {fn::MasterSalesReport, P::DataFolder, K::Report, "master sales report of every close"},
        {fn::InventoryReport, P::DataFolder, K::Report, "inventory comparison report"},
        {fn::PriceLog, P::DataFolder, K::Log, "price update log"},
        {fn::CostLog, P::DataFolder, K::Log, "cost update log"},
        {fn::InventoryLog, P::DataFolder, K::Log, "inventory replace log"},
        {fn::AddLog, P::DataFolder, K::Log, "inventory add log"},
        {fn::SubtractLog, P::DataFolder, K::Log, "inventory subtract log"},

        // Exchange files.
        {"<request>.INP", P::CardFolder, K::Exchange, "fixed-record card request"},
        {"<request>.OUT", P::CardFolder, K::Exchange, "fixed-record card answer"},
        {"<request>.PRO", P::CardFolder, K::Exchange, "card program's work file"},
        {"<station>_<hhmmss>.REQ", P::CardFolder, K::Exchange, "one-line card request"},
        {"<station>_<hhmmss>.ANS", P::CardFolder, K::Exchange, "one-line card answer"},
        {fn::CardRequestCopy, P::DataFolder, K::Exchange, "copy of the last fixed-record card request"},
        {fn::GridExport, P::DataFolder, K::Exchange, "grid window's comma-delimited export"},
        {"RCPT40<letter>.TXT", P::DataFolder, K::Exchange, "statement text of the tape receipt"},
        {"RCPT80<letter>.TXT", P::DataFolder, K::Exchange, "statement text of the tractor and laser receipts"},
        {"<chosen>.iif", P::ChosenByUser, K::Exchange, "accounting program's import file"},
        {"<chosen>.plx", P::ChosenByUser, K::Exchange, "30-up label page"},
        {"<chosen>.v80", P::ChosenByUser, K::Exchange, "80-up label page"},
        {fn::CompanyInfo, P::CurrentFolder, K::Exchange, "company information shown by the label program"},
        {"PRODUCTS.<DBF|TVY>", P::OldDataFolder, K::Exchange, "older family's products"},
        {"CUSTOMER.<DBF|TVY>", P::OldDataFolder, K::Exchange, "older family's customers"},
        {"EMPLOYEE.<DBF|TVY>", P::OldDataFolder, K::Exchange, "older family's employees"},
        {"LAYAWAY.<DBF|TVY>", P::OldDataFolder, K::Exchange, "older family's layaways"},
        {"RECEIVE.<DBF|TVY>", P::OldDataFolder, K::Exchange, "older family's receivables"},
        {fn::OldSales, P::OldDataFolder, K::Exchange, "older family's sales totals"},

        // Pictures and help.
        {fn::TapeLogo, P::ImagesFolder, K::Picture, "tape receipt logo (under the root folder)"},
        {fn::LaserLogo, P::ImagesFolder, K::Picture, "laser receipt logo (under the root folder)"},
        {fn::DisplayOpen, P::ImagesFolder, K::Picture, "customer display while open"},
        {fn::DisplayClosed, P::ImagesFolder, K::Picture, "customer display while closed"},
        {"Slide<n>.bmp", P::ImagesFolder, K::Picture, "customer display slides"},
        {fn::NoPicture, P::ImagesFolder, K::Picture, "shown for a missing product picture"},
        {fn::RegisterHelp, P::ProgramFolder, K::Help, "help of the registers and the back office"},
        {fn::LabelHelp, P::ProgramFolder, K::Help, "help of the label program"},
        {fn::IntegratorHelp, P::ProgramFolder, K::Help, "help of the data integrator"},
    };
}

// Compares byte by byte with the C library's tolower, so which letters beyond ASCII count as equal
// depends on the process's locale.
bool SameNoCase(std::string_view a, std::string_view b) {
    // The size test must come first: std::equal is given no end for b and reads as many characters
    // from it as a has, so a shorter b would be read past its end.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is defined for unsigned char values and EOF; a plain char may be negative
               // for a byte above 127, hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

const std::vector<FileName>& FileNames() {
    // A function-local static is built once, at the first call, even when several threads arrive
    // together. Being const afterwards, it never reallocates, which keeps references and row
    // pointers valid until the program's statics are destroyed.
    static const std::vector<FileName> table = BuildTable();
    return table;
}

// A linear scan that returns the first match as a pointer into the shared table, so the caller
// must not delete it. Patterns are compared as written: "sysdef.TVY" finds the sysdef.tvy row,
// while "TF17.TVY" gives nullptr, because the row's name is the literal "TF<block>.TVY". An empty
// name gives nullptr too, since no row has one.
const FileName* FindFileName(std::string_view name) {
    for (const FileName& f : FileNames()) {
        if (SameNoCase(f.name, name)) return &f;
    }
    return nullptr;
}

// Builds fresh lists on each call. The first braces of a group name the files or folders that mark
// a folder as its kind, the second the names listed for it; a third entry is the folder's own name
// and a fourth what must lie beside it.
std::vector<files::StoreFolderNames> StoreFolderKinds() {
    // "TF<block>.TVY" stands for "TF*.TVY".
    const auto pattern = [](std::string_view name) {
        std::string out;
        // Each closed bracket pair becomes one star and the rest is copied: "pos-<program>.lock"
        // gives "pos-*.lock", and "<database>-lock" gives "*-lock". A name without brackets comes
        // out unchanged.
        for (size_t i = 0; i < name.size(); ++i) {
            if (name[i] == '<') {
                const size_t end = name.find('>', i);
                // A '<' with no '>' after it is not a placeholder; it falls through and is copied
                // like any other character.
                if (end != std::string_view::npos) {
                    out += '*';
                    // Stops on the '>' itself, since the loop's own increment then steps past it.
                    i = end;
                    continue;
                }
            }
            out += name[i];
        }
        return out;
    };
    // Either name marks a data folder, because a store on a database server has its server file
    // there in place of the store file. The list of names starts empty and is filled from the
    // table below.
    files::StoreFolderNames data{{std::string(fn::Store), std::string(fn::ServerStore)}, {}};
    // A station's own folder is its POSDATA: a backup's folder holds a copy of the station file too. One
    // the maker laid that the network setup has not yet given its station file holds the product keys.
    files::StoreFolderNames station{{std::string(fn::StationSettings), std::string(fn::PKeys)}, {}, std::string(fn::StationFolder)};
    files::StoreFolderNames program{{std::string(fn::StationFolder)}, {}};
    // The tests below are independent, so one row can add several names: a help file adds its own
    // and two pages. Rows in the card program's folder, the user's choice or the older family's
    // folder match none of them. Picture rows add nothing either, as the images group takes every
    // name, and rows for the reports folder wait for the second loop.
    for (const FileName& f : FileNames()) {
        // Every name a program keeps there, whether it is there yet or not: its copies and work files too
        // (the grid's backup, the products' copy, a compaction's two names).
        const bool kept = f.kind == FileKind::Store || f.kind == FileKind::Database || f.kind == FileKind::Settings ||
                          f.kind == FileKind::State || f.kind == FileKind::Marker || f.kind == FileKind::Log ||
                          f.kind == FileKind::Report || f.kind == FileKind::Backup;
        // The receipts' statement texts, which the registers print, the card request's copy and the grid's
        // export.
        const bool read = f.kind == FileKind::Exchange && f.place == FilePlace::DataFolder;
        // The data machine's station folder is its data folder, and a station takes its own folder for the
        // data folder where it finds the server file there: each holds the other's names.
        if ((f.place == FilePlace::DataFolder || f.place == FilePlace::StationFolder) && (kept || read)) {
            // Both lists get every name whichever of the two folders its row gives: Sdata.tvy, a
            // station file, is listed for the data folder too. Patterns are widened on the way, so
            // "RCPT40<letter>.TXT" goes in as "RCPT40*.TXT".
            data.names.push_back(pattern(f.name));
            station.names.push_back(pattern(f.name));
        }
        // The root folder counts here because it is the program folder of the machine holding the
        // data, so "archives" and "posbakup" join the list. Other kinds are left out: a log or
        // state file given the program folder as its place would need its kind added to this test.
        if ((f.place == FilePlace::ProgramFolder || f.place == FilePlace::RootFolder) &&
            (f.kind == FileKind::Settings || f.kind == FileKind::Program || f.kind == FileKind::Help ||
             f.kind == FileKind::Folder))
            program.names.push_back(pattern(f.name));
        // A help file's pages ("SELVO.html" for "SELVO.HLP"), and the label program's company information,
        // read from its folder.
        if (f.kind == FileKind::Help) {
            // Cuts at the last dot: "SELVO.HLP" has it at index 5, so the stem is "SELVO" and the
            // pages are "SELVO.htm" and "SELVO.html". For a name without a dot rfind gives npos,
            // and substr then keeps the whole name.
            const std::string stem(f.name.substr(0, f.name.rfind('.')));
            program.names.push_back(stem + ".htm");
            program.names.push_back(stem + ".html");
        }
        // The place test matters: exchange files of the data folder were taken above, and those of
        // the card program, the user's choice and the older family belong to no group. In the
        // table this picks company.inf alone.
        if (f.kind == FileKind::Exchange && f.place == FilePlace::CurrentFolder) program.names.push_back(pattern(f.name));
    }
    // SQLite's journals beside the store and every database (and a commit's super-journal, a write-ahead
    // log and its index).
    for (files::StoreFolderNames* kind : {&data, &station})
        for (const char* journal : {"*-journal", "*-mj????????", "*-wal", "*-shm"}) kind->names.push_back(journal);
    // What the programs read under the program folder (a folder beside a POSDATA: the data machine's holds
    // its posdata): every picture of "images" (logos, slides, and the pictures records name, whatever their
    // names) and the grids' column widths in "reports" (where a person may keep reports of his own).
    files::StoreFolderNames images{{}, {"*"}, std::string(fn::Images), {std::string(fn::StationFolder)}};
    // Unlike the images group, this one starts with no names and no star, so a person's own
    // reports in the same folder stay outside it.
    files::StoreFolderNames reports{{}, {}, std::string(fn::Reports), {std::string(fn::StationFolder)}};
    // A second pass, because the reports group is created after the first loop. It adds the one
    // row placed there, "width<n>.wdt", as "width*.wdt".
    for (const FileName& f : FileNames())
        if (f.place == FilePlace::ReportsFolder) reports.names.push_back(pattern(f.name));
    // The order is data, station, program, images, reports. The locals are moved from, so nothing
    // may read them after this point.
    return {std::move(data), std::move(station), std::move(program), std::move(images), std::move(reports)};
}

// The number is written without padding, so block 7 gives "TF7.TVY" and block 17 "TF17.TVY". Both
// fit the "TF*.TVY" that StoreFolderKinds makes from the table; a changed spelling here must be
// changed in the table's row too.
std::string JournalFile(int block) { return "TF" + std::to_string(block) + ".TVY"; }
// The same block number gives the same stem, which is what pairs an index with its journal.
std::string JournalIndex(int block) { return "TF" + std::to_string(block) + ".NDX"; }
// The station's name goes in as given, neither trimmed nor checked, so the caller must pass one
// that can stand in a file name. An empty one gives "JNOTE-.TVY".
std::string JournalNotes(std::string_view station) { return "JNOTE-" + std::string(station) + ".TVY"; }
// Table 3 gives "width3.wdt", which the reports group covers through "width*.wdt".
std::string GridWidths(int table) { return "width" + std::to_string(table) + ".wdt"; }

// The table has rows for widths 40 and 80 alone. Another width would still build a name, but one
// that no row and no pattern from StoreFolderKinds covers.
std::string ReceiptStatement(int width, char letter) {
    return "RCPT" + std::to_string(width) + std::string(1, letter) + ".TXT";
}

// Slide files need no pattern of their own in StoreFolderKinds, as the star of the images group
// covers them.
std::string Slide(int number) { return "Slide" + std::to_string(number) + ".bmp"; }

}  // namespace suite
