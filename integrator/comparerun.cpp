#include "integrator/comparerun.h"

#include <new>
#include <algorithm>
#include <utility>

#include "common/damagedfile.h"
#include "common/delimited.h"
#include "common/filenames.h"
#include "integrator/batch.h"
#include "integrator/startup.h"
#include "integrator/updaterun.h"
#include "platform/db/dao.h"
#include "platform/files/handle.h"
#include "platform/files/paths.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/runtime/pacer.h"
#include "platform/runtime/strings.h"
#include "platform/ui/cursor.h"
#include "platform/ui/prompts.h"

namespace integrator {

CompareScreen::~CompareScreen() = default;

void InReportOptions(IntegratorState& st) {
    ReportChoices& o = st.ReportOptions;
    files::FileTable t;
    try {
        t.Open(st.Station.DataPath + std::string(suite::fn::ReportOptions), files::Mode::Input, 1);
        for (int16_t* value : {&o.Scope, &o.ShowEqual, &o.MarkerField}) *value = t.InputInt16(1);
    } catch (const rt::RuntimeError&) {
    }
    t.CloseAll();
    if (o.Scope < 0 || o.Scope > 2) o.Scope = 0;
    if (o.ShowEqual < 0 || o.ShowEqual > 1) o.ShowEqual = 0;
    if (o.MarkerField < 0 || o.MarkerField > 2) o.MarkerField = 0;
}

void OutReportOptions(const IntegratorState& st) {
    const ReportChoices& o = st.ReportOptions;
    files::FileTable t;
    const std::string path = st.Station.DataPath + std::string(suite::fn::ReportOptions);
    try {
        t.Open(path, files::Mode::Output, 1, {.replaceWhole = true, .storeFile = true});
        for (int16_t value : {o.Scope, o.ShowEqual, o.MarkerField}) t.Print(1, {value});
        t.Close(1);
    } catch (const rt::RuntimeError& e) {
        t.CloseAll();  // a replacement not closed is dropped: the file keeps what it had
        suite::ReportUnsavedFile(path, e.number(), e.description(),
                                 "The report options are used in this session only.", kBoxTitle);
    }
}

std::optional<std::string> BeginCompareRefusal(const std::array<int16_t, 2>& positions, std::string_view codeBoxText,
                                               bool fileOpen, int16_t fieldCount, int64_t fileBytes) {
    const char* const bothFields = "Both field locations must be identified!";
    if (positions[0] == 0 || positions[1] == 0) return bothFields;
    if (rt::Trim(std::string(codeBoxText)).empty()) return "Product Code is a required field.";
    if (!fileOpen) return "Must open external file before continuing!";
    // A position the records do not reach would leave every code or quantity unread (a tab-separated
    // file holds one field a record). An empty file is no record at all.
    if ((fieldCount > 0 || fileBytes > 0) && (positions[0] > fieldCount || positions[1] > fieldCount)) return bothFields;
    return std::nullopt;
}

namespace {

constexpr int kFieldWidth = 9;
constexpr int kFirstColumn = 18;
constexpr int kSecondColumn = 30;

// Lines being put together: a value placed at a column the text before it has reached goes to the next
// line at that column.
class ReportLines {
public:
    explicit ReportLines(std::string_view text) : line_(text) {}
    void placeAt(const std::string& value, int column) {
        if (rt::Len(line_) > column - 1) {
            done_ += line_ + "\r\n";
            line_.clear();
        }
        line_ += std::string(static_cast<size_t>(column - 1 - rt::Len(line_)), ' ') + value;
    }
    std::string text() const { return done_ + line_; }

private:
    std::string done_;
    std::string line_;
};

// A quantity field's column: where it stands at its normal width, less what a wider text needs.
int FieldColumn(const std::string& field, int column) {
    return column - static_cast<int>(std::max<int64_t>(0, rt::Len(field) - kFieldWidth));
}

}  // namespace

std::string QuantityField(Money quantity, std::string_view qtyFormat) {
    const std::string text = rt::Format(quantity, qtyFormat);
    return rt::Len(text) >= kFieldWidth ? text : std::string(static_cast<size_t>(kFieldWidth - rt::Len(text)), ' ') + text;
}

std::string ReportRow(std::string_view text, Money first, std::string_view qtyFormat) {
    ReportLines lines(text);
    const std::string field = QuantityField(first, qtyFormat);
    lines.placeAt(field, FieldColumn(field, kFirstColumn));
    return lines.text();
}

std::string ReportRow(std::string_view text, Money first, Money second, std::string_view qtyFormat) {
    ReportLines lines(text);
    const std::string one = QuantityField(first, qtyFormat);
    lines.placeAt(one, FieldColumn(one, kFirstColumn));
    const std::string two = QuantityField(second, qtyFormat);
    lines.placeAt(two, FieldColumn(two, kSecondColumn));
    return lines.text();
}

std::string RecordsPrinted(int64_t rows) {
    std::string count = rt::FormatWhole(rows, "#########0");
    if (rt::Len(count) < kFieldWidth) count += std::string(static_cast<size_t>(kFieldWidth - rt::Len(count)), ' ');
    return "Records printed: " + count;
}

std::string ReportPath(const IntegratorState& st) {
    return files::ResolvePath(st.Station.DataPath + std::string(suite::fn::InventoryReport));
}

std::string ReportQuestion(const IntegratorState& st) {
    return "Your Inventory Report is available in:  " + ReportPath(st) +
           "\rYou may use Windows Notepad or Windows Wordpad to veiw/print it.\r\rDo you want to see it now?";
}

void ShowReport(const IntegratorState& st, const dev::FileOpener& opener) {
    const std::string path = ReportPath(st);
    const dev::ViewStatus status = dev::OpenTextFile(path, opener);
    if (status != dev::ViewStatus::Shown)
        ui::MsgBox(dev::ViewMessage(status, path), ui::vbOKOnly + ui::vbExclamation, st.Station.MessageTitle);
}

namespace {

// One record of the external file: the code and the quantity, each kept from the record before when
// its position is not read.
void ReadRecord(files::FileTable& files, int fileNo, const CompareRequest& request, std::string& code,
                Money& quantity) {
    for (int k = 1; k <= request.fieldCount; ++k) {
        std::string item = files.InputText(fileNo);
        if (k == request.positions[0]) code = rt::Trim(item);
        else if (k == request.positions[1]) quantity = QuantityValue(item).value_or(Money());
    }
}

}  // namespace

bool docompare(IntegratorState& st, const CompareRequest& request, files::FileTable& files, int fileNo,
               CompareScreen& screen) {
    const ReportChoices options = st.ReportOptions;
    const std::string& format = st.QtyFormat;
    std::string code;  // the last external code, for the failure box
    int32_t rows = 0;  // rows written in the current step
    // The file's record under way in the current step (0 in none), which a failure's box names.
    int32_t record = 0;
    std::optional<rt::RuntimeError> failure, reportFailure;
    bool cancelled = false;
    {
        ui::Hourglass busy;
        db::Workspace ws = db::DBEngine::Workspaces(0);
        db::Database products, scratch;
        db::Recordset product1, working;
        int reportNo = 0;
        // The report is made beside its file and takes its place whole once every line is written: a run
        // that fails or is cancelled, or a disk that cannot take the report, leaves the report made before.
        struct ReportNotSaved {
            rt::RuntimeError error;
        };
        auto print = [&](const std::string& text) {
            try {
                size_t at = 0;
                for (size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
                    files.Print(reportNo, {text.substr(at, end - at)});
                files.Print(reportNo, {text.substr(at)});
            } catch (const rt::RuntimeError& e) {
                throw ReportNotSaved{e};
            }
        };
        try {
            products = ws.OpenDatabase(st.Station.DataPath + std::string(suite::fn::Products), true);
            product1 = products.OpenRecordset("product1", db::dbOpenTable);
            product1.setIndex(request.matchSku ? "SKU" : "Product Code");
            scratch = ws.OpenDatabase(st.Station.DataPath + std::string(suite::fn::InvData), true);
            working = scratch.OpenRecordset("working", db::dbOpenTable);
            working.setIndex("Item Number");

            reportNo = files.FreeFile();
            try {
                files.Open(st.Station.DataPath + std::string(suite::fn::InventoryReport), files::Mode::Output,
                           reportNo, {.replaceWhole = true, .storeFile = true});
            } catch (const rt::RuntimeError& e) {
                reportNo = 0;
                throw ReportNotSaved{e};
            }
            const rt::Date now = rt::Now();
            print("Date/Time: " + rt::Format(now, "mm-dd-yyyy") + "  " + rt::Format(now, "hh:nn:ss"));
            print(" ");
            print("INVENTORY COMPARISON - The first column represents the Selvo 2000 Product database quantities,  "
                  "the second column is the External database quantities.");
            print(" ");
            scratch.Execute("DELETE from [working]", db::dbFailOnError);

            // Step 1: the pairs of matched items, through working; the matched products are remembered, in a
            // plain list sorted once before step 3 (a code a product: a third of a tree's memory).
            std::vector<std::string> matched;
            Money quantity;
            screen.BeginStep(CompareStep::Matched);
            if (request.skipFirstLine) (void)files.LineInput(fileNo);
            // Each record's product and its quantity read inside the batch's transaction.
            struct MatchCounts {
                int32_t rows = 0;
                int32_t records = 0;  // read, the one under way included
            };
            MatchCounts counts;
            class Matching final : public suite::FileBatch<MatchCounts> {
            public:
                Matching(files::FileTable& files, int fileNo, const CompareRequest& request,
                         const ReportChoices& options, std::string& code, MatchCounts& rows, db::Recordset& product1,
                         db::Recordset& working, std::vector<std::string>& matched, Money& quantity,
                         CompareScreen& screen)
                    : FileBatch(files, fileNo, request.fieldCount, rows), request_(request), options_(options),
                      code_(code), rows_(rows), product1_(product1), working_(working), matched_(matched),
                      quantity_(quantity), screen_(screen) {}
                void step() override {
                    ++rows_.records;
                    ReadRecord(files_, fileNo_, request_, code_, quantity_);
                    if (code_.empty()) return;
                    product1_.Seek("=", {code_});
                    if (product1_.NoMatch()) return;
                    const Money inventory = product1_("Inventory Qty").moneyOr(Money());
                    matched_.push_back(product1_("Product Code").textOr(""));
                    // A product matched by many records is kept once: the list is closed up whenever it doubled.
                    if (matched_.size() >= closeUpAt_) {
                        std::sort(matched_.begin(), matched_.end());
                        matched_.erase(std::unique(matched_.begin(), matched_.end()), matched_.end());
                        closeUpAt_ = std::max<size_t>(closeUpAt_, 2 * matched_.size());
                    }
                    if (quantity_ == inventory && options_.ShowEqual != 1) return;
                    working_.AddNew();
                    working_.Fields("Item Number").setValue(code_);
                    working_.Fields("Product1 Qty").setValue(inventory);
                    working_.Fields("External Qty").setValue(quantity_);
                    working_.Update();
                    ++rows_.rows;
                }
                void release() override { suite::DropEditQuietly(working_); }
                bool between(bool) override {
                    screen_.ShowRowCount(CompareStep::Matched, rows_.rows);
                    screen_.LetEventsRun();
                    return true;
                }

            private:
                const CompareRequest& request_;
                const ReportChoices& options_;
                std::string& code_;
                MatchCounts& rows_;
                db::Recordset& product1_;
                db::Recordset& working_;
                std::vector<std::string>& matched_;
                size_t closeUpAt_ = 1 << 16;
                Money& quantity_;  // a record without it compares the one before's
                CompareScreen& screen_;
            };
            Matching steps(files, fileNo, request, options, code, counts, product1, working, matched, quantity, screen);
            const suite::BatchResult result = suite::RunBatches(RunBatchForm({products, scratch}), steps);
            rows = counts.rows;
            record = counts.records;
            // The working rows added before a failure stay, as the report keeps its lines.
            if (result.failure) throw *result.failure;
            if (result.outcome == suite::BatchOutcome::Failed) cancelled = true;  // a lock cancelled: told
            rt::Pacer pacer;
            if (!cancelled) {
                screen.ShowRowCount(CompareStep::Matched, rows);
                try {
                    working.MoveFirst();
                } catch (const rt::RuntimeError&) {
                }
                for (; !working.Eof(); working.MoveNext())
                    print(ReportRow(rt::Trim(working("Item Number").textOr("")),
                                    working("Product1 Qty").moneyOr(Money()), working("External Qty").moneyOr(Money()),
                                    format));
                print(RecordsPrinted(rows));

                // Step 2: the external file's records that no product matches, read again from its start.
                if (options.Scope == 0 || options.Scope == 1) {
                    rows = 0;
                    record = 0;
                    // The file of step 1 (never its name again: what it holds now may be another file).
                    const files::ReadAgain again(files, fileNo, files::Mode::Input, suite::kDelimitedReading);
                    const int external = again.fileNo();
                    for (int i = 0; i < 3; ++i) print(" ");
                    print("The following records exist in the External database but not in the Product database:");
                    print(" ");
                    screen.BeginStep(CompareStep::ExternalOnly);
                    if (request.skipFirstLine) (void)files.LineInput(external);
                    while (request.fieldCount > 0 && !files.Eof(external)) {
                        ++record;
                        ReadRecord(files, external, request, code, quantity);
                        product1.Seek("=", {code});
                        if (product1.NoMatch()) {
                            print(ReportRow(code, quantity, format));
                            ++rows;
                        }
                        if (pacer.Due()) {
                            screen.ShowRowCount(CompareStep::ExternalOnly, rows);
                            screen.LetEventsRun();
                        }
                    }
                    screen.ShowRowCount(CompareStep::ExternalOnly, rows);
                    print(RecordsPrinted(rows));
                }

                // Step 3: the products that no record matched, in the order of the run's index.
                if (options.Scope == 0) {
                    rows = 0;
                    record = 0;
                    for (int i = 0; i < 3; ++i) print(" ");
                    print("The following records exist in the Product database but not in the External database:");
                    print(" ");
                    screen.BeginStep(CompareStep::ProductsOnly);
                    std::sort(matched.begin(), matched.end());
                    matched.erase(std::unique(matched.begin(), matched.end()), matched.end());
                    bool any = true;
                    try {
                        product1.MoveFirst();
                    } catch (const rt::RuntimeError&) {
                        any = false;  // no product at all
                    }
                    for (; any && !product1.Eof(); product1.MoveNext()) {
                        const std::string productCode = product1("Product Code").textOr("");
                        if (!std::binary_search(matched.begin(), matched.end(), productCode)) {
                            print(ReportRow(productCode, product1("Inventory Qty").moneyOr(Money()), format));
                            ++rows;
                        }
                        if (pacer.Due()) {
                            screen.ShowRowCount(CompareStep::ProductsOnly, rows);
                            screen.LetEventsRun();
                        }
                    }
                    screen.ShowRowCount(CompareStep::ProductsOnly, rows);
                    print(RecordsPrinted(rows));
                }
                try {
                    const int n = std::exchange(reportNo, 0);
                    files.Close(n);  // the report in its place
                } catch (const rt::RuntimeError& e) {
                    throw ReportNotSaved{e};
                }
            }
        } catch (const ReportNotSaved& e) {
            reportFailure = e.error;
        } catch (const rt::RuntimeError& e) {
            failure = e;
        } catch (const std::bad_alloc&) {
            failure = rt::RuntimeError(7);  // memory run out: the run's box, as any failure
        }
        if (reportNo != 0) Quietly([&] { files.Abandon(reportNo); });
        Quietly([&] { product1.Close(); });
        Quietly([&] { working.Close(); });
        Quietly([&] { products.Close(); });
        Quietly([&] { scratch.Close(); });
        Quietly([&] { files.CloseAll(); });
    }
    if (reportFailure) {
        ui::MsgBox("The Inventory Report was not saved in " + ReportPath(st) + ": " +
                       files::Reason(*reportFailure, files::ResolvePath(ReportPath(st))) + ".",
                   ui::vbOKOnly + ui::vbExclamation, st.Station.MessageTitle);
        return false;
    }
    if (failure) {
        ShowRunErrorBox(failure->number(), failure->description(), "Product Code: ", code, record > 0 ? record : rows + 1);
        return false;
    }
    return !cancelled;
}

}  // namespace integrator
