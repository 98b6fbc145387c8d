// Every file and folder the suite reads or writes, with its one spelling on disk. Code takes names from
// here, never from its own literals; the path resolver (platform/files) finds a file whatever case it
// was given on disk, so a name here is also the spelling a new file gets.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/db/storefiles.h"
#include "platform/files/access.h"

namespace suite {

// Where a file lies.
enum class FilePlace {
    DataFolder,     // the shared data folder (the "posdata" folder of the machine that holds the data)
    StationFolder,  // the station's own POSDATA folder under the program folder
    ProgramFolder,  // the folder of the running program
    RootFolder,     // the parent of the data folder (the program folder of the machine holding the data)
    ImagesFolder,   // "images" under the program folder or the root folder, as the reader says
    ReportsFolder,  // "reports" under the program folder
    CardFolder,     // the outside card program's folder
    CurrentFolder,  // the process's current folder
    ChosenByUser,   // a name or folder the user picks in a dialog
    OldDataFolder,  // the older product family's folder that the conversion reads
};

enum class FileKind {
    Database,   // a database of the catalogue (shared ones live inside the store file)
    Store,      // the one SQLite file that holds the shared databases
    Settings,   // a settings file the programs read and write
    State,      // a state file: numbers, last receipt, last slip
    Log,        // an appended log
    Report,     // a report text written for a person
    Exchange,   // a file another program or the user hands over or takes
    Marker,     // a file whose existence or length is what counts
    Picture,
    Help,
    Backup,     // a copy kept for safety or a compaction's work file
    Folder,
    Program,    // a program of the suite, in the program folder
};

struct FileName {
    std::string_view name;  // spelling on disk
    FilePlace place;
    FileKind kind;
    std::string_view use;   // what it holds, in a few words
};

// The whole table, one entry per file or folder (name patterns such as the journal files are listed
// once with their pattern in angle brackets and built by the functions below).
const std::vector<FileName>& FileNames();

// The entry of a name, compared without regard to case; nullptr when the suite has no such file.
const FileName* FindFileName(std::string_view name);

// The store's own files as the file layer refuses them to every output (files::SetStoreFiles), from the
// table: in a folder holding the store file or the server file, and in a station folder (a POSDATA folder
// holding the station file), every database, settings, state, marker, log, report and copy of the data
// folder and of the station folder, and every database's lock file and journal: the data machine's station
// folder is its data folder, and a station takes its own folder for the data folder by the server file
// found there; in a folder holding a station folder (the program folder), its settings, help files and
// their pages, the label program's company information, the programs and the folders of the table; in the
// "images" beside a station folder every file, and in the "reports" beside one the grids' column widths.
// The copies and work files the programs keep count as their own, made yet or not. A name pattern in angle
// brackets stands for any text.
std::vector<files::StoreFolderNames> StoreFolderKinds();

namespace fn {
// The registers and the store's maker, in the program folder (the keyboard register may be installed as
// "Selvo": names of the program folder are compared in any case).
inline constexpr std::string_view TouchRegisterProgram = "tamber";
inline constexpr std::string_view KeyboardRegisterProgram = "selvo";
inline constexpr std::string_view StoreMakerProgram = "makestore";
// The four small programs, each in the program folder (the label program counts the network setup as
// installed when it lies beside it).
inline constexpr std::string_view NetworkSetupProgram = "lanfix";
inline constexpr std::string_view LabelProgram = "pellum";
inline constexpr std::string_view IntegratorProgram = "mervane";
inline constexpr std::string_view ConversionProgram = "convert";

// Folders.
inline constexpr std::string_view DataFolder = "posdata";     // under the program folder of the data machine
inline constexpr std::string_view StationFolder = "POSDATA";  // under every program folder
inline constexpr std::string_view Archives = "archives";      // beside the data folder
inline constexpr std::string_view PosBackup = "posbakup";     // beside the data folder
inline constexpr std::string_view Backup = "Backup";          // under the program folder
inline constexpr std::string_view Reports = "reports";        // under the program folder
inline constexpr std::string_view Images = "images";          // under the program folder
inline constexpr std::string_view LabelPages = "barcode";     // under the program folder

// The store and the databases.
inline constexpr std::string_view Store = db::kStoreFileName;
inline constexpr std::string_view Products = "products.mdb";
inline constexpr std::string_view Kits = "kits.mdb";
inline constexpr std::string_view Gift = "gift.mdb";
inline constexpr std::string_view Customer = "customer.mdb";
inline constexpr std::string_view History = "history.mdb";
inline constexpr std::string_view SerialNo = "serialno.mdb";
inline constexpr std::string_view TaxExempt = "taxexmpt.mdb";
inline constexpr std::string_view Employee = "employee.mdb";
inline constexpr std::string_view OpenTran = "OPENTRAN.mdb";
inline constexpr std::string_view Drawers = "Drawers.mdb";
inline constexpr std::string_view QBImport = "QBImport.mdb";
inline constexpr std::string_view PKeys = "pkeys.mdb";
inline constexpr std::string_view Receipt = "Receipt.mdb";
inline constexpr std::string_view Sales = "Sales.mdb";
inline constexpr std::string_view TransactionLog = "TACTION.mdb";
inline constexpr std::string_view PaidOut = "paidout.mdb";
inline constexpr std::string_view POSQuery = "POSQuery.mdb";
inline constexpr std::string_view PO = "PO.mdb";
inline constexpr std::string_view Info = "info.mdb";
inline constexpr std::string_view Vendor = "vendor.mdb";
inline constexpr std::string_view Consign = "consign.mdb";
inline constexpr std::string_view InvData = "invdata.mdb";
// A store on a database server: the file a data folder holds in place of store.db.
inline constexpr std::string_view ServerStore = db::kServerFileName;

// Database copies and work files.
inline constexpr std::string_view GridBackup = "backup.MDB";
inline constexpr std::string_view CompactWork = "temp.mdb";
inline constexpr std::string_view CompactKept = "temp.bak";
inline constexpr std::string_view ProductsCopy = "products.bak";

// Settings files.
inline constexpr std::string_view StationSettings = "Sdata.tvy";
inline constexpr std::string_view SysDef = "sysdef.tvy";
inline constexpr std::string_view LocalDef = "Localdef.tvy";
inline constexpr std::string_view Tax = "tax.tvy";
inline constexpr std::string_view Misc = "misc32.tvy";
inline constexpr std::string_view Captions = "captions.tvy";
inline constexpr std::string_view Fonts = "Fonts.tvy";
inline constexpr std::string_view Charge = "charge.tvy";
inline constexpr std::string_view TouchDefs = "touchdef.tvy";
inline constexpr std::string_view Monitor = "Monitor.tvy";
inline constexpr std::string_view SptData = "sptdata.tvy";
inline constexpr std::string_view QBVendor = "QBVendor.tvy";
inline constexpr std::string_view GridDefs = "griddefs.tvy";
inline constexpr std::string_view QwikProd = "QwikProd.tvy";
inline constexpr std::string_view LabelSettings = "kdata.tvy";
inline constexpr std::string_view ReportOptions = "rdiopts.tvy";
inline constexpr std::string_view EData = "edata.tvy";
inline constexpr std::string_view DeviceMap = "platform.ini";
inline constexpr std::string_view PrinterChoices = "printers.ini";  // the Print Setups' choices (office, pellum)
inline constexpr std::string_view DrawerCodes = "open.txt";
inline constexpr std::string_view CutCodes = "cut.txt";

// State files.
inline constexpr std::string_view Numbers = "Ndata.tvy";
inline constexpr std::string_view LastReceipt = "Temprcpt.tvy";
inline constexpr std::string_view LastReceiptLayout = "Temprcpt.lay";  // the layout the last receipt was written in
inline constexpr std::string_view LastSlip = "Tempslip.tvy";
// Work of this station whose save on the store's server is not known yet (common/workdoubt.h).
inline constexpr std::string_view Doubts = "doubts.tvy";

// A program's lock of one copy per station, in the station folder ("pos-register.lock").
inline constexpr std::string_view ProgramLocks = "pos-<program>.lock";

// Markers.
inline constexpr std::string_view ServerMarker = "server.ini";
inline constexpr std::string_view NetId = "net.id";
inline constexpr std::string_view PcChargeRunning = "Sys.PCC";
inline constexpr std::string_view MultiChargeRunning = "mcup.txt";

// Logs and reports.
inline constexpr std::string_view AuditLog = "auditlog.txt";
inline constexpr std::string_view MasterSalesReport = "DMSR.TXT";
inline constexpr std::string_view InventoryReport = "InvReprt.txt";
inline constexpr std::string_view PriceLog = "pricelog.txt";
inline constexpr std::string_view CostLog = "costlog.txt";
inline constexpr std::string_view InventoryLog = "Invlog.txt";
inline constexpr std::string_view AddLog = "Addlog.txt";
inline constexpr std::string_view SubtractLog = "Sublog.txt";

// Exchange files.
inline constexpr std::string_view CardRequestCopy = "copyinp.txt";
inline constexpr std::string_view GridExport = "data.csv";
inline constexpr std::string_view CompanyInfo = "company.inf";
inline constexpr std::string_view OldSales = "SALES.TVY";

// Pictures and help.
inline constexpr std::string_view TapeLogo = "poslogo.bmp";
inline constexpr std::string_view LaserLogo = "logo.bmp";
inline constexpr std::string_view DisplayOpen = "open.bmp";
inline constexpr std::string_view DisplayClosed = "closed.bmp";
inline constexpr std::string_view NoPicture = "nofile.bmp";
inline constexpr std::string_view RegisterHelp = "SELVO.HLP";
inline constexpr std::string_view LabelHelp = "VIXEL.HLP";
inline constexpr std::string_view IntegratorHelp = "SELVODI.HLP";
}  // namespace fn

// Names built from a number or a letter.
std::string JournalFile(int block);                // "TF17.TVY"
std::string JournalIndex(int block);               // "TF17.NDX"
std::string JournalNotes(std::string_view station);  // "JNOTE-REG1.TVY"
std::string GridWidths(int table);                 // "width3.wdt"
std::string ReceiptStatement(int width, char letter);  // width 40 or 80: "RCPT40A.TXT", "RCPT80C.TXT"
std::string Slide(int number);                     // "Slide1.bmp"

}  // namespace suite
