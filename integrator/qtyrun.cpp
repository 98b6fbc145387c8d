#include "integrator/qtyrun.h"

#include <new>
#include <utility>

#include "common/filenames.h"
#include "integrator/batch.h"
#include "integrator/startup.h"
#include "integrator/updaterun.h"
#include "platform/db/dao.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/cursor.h"

namespace integrator {

QtyScreen::~QtyScreen() = default;

QtyTexts TextsFor(QtyUtility utility) {
    if (utility == QtyUtility::Combine)
        return {"combnqty", "Combine Duplicate Records", "ASCII Utility - Combine Duplicate Records",
                "ASCII Utility - Combine Duplicate Records"};
    return {"makeqty", "Create Quantity Fields", "ASCII Utility - Create Quantity Fields", "Create Quantity Fields"};
}

std::optional<std::string> BeginQtyRefusal(QtyUtility utility, const std::array<int16_t, 2>& positions, bool fileOpen,
                                           std::string_view outputPath, int16_t fieldCount, int64_t fileBytes) {
    const char* const positionRefusal = utility == QtyUtility::Combine ? "Both field locations must be identified!"
                                                                        : "Field location must be identified!";
    const bool positionsSet = positions[0] != 0 && (utility == QtyUtility::Create || positions[1] != 0);
    if (!positionsSet) return positionRefusal;
    if (!fileOpen) return "Must open existing database!";
    if (rt::Trim(std::string(outputPath)).empty())
        return "Must first select the 'Save New Database As...' button, then provide a Path\\File Name for the new "
               "database.";
    // A position the records do not reach would leave every code or quantity unread (a tab-separated
    // file holds one field a record). An empty file is no record at all.
    const bool reached = positions[0] <= fieldCount && (utility == QtyUtility::Create || positions[1] <= fieldCount);
    if ((fieldCount > 0 || fileBytes > 0) && !reached) return positionRefusal;
    return std::nullopt;
}

namespace {

bool Run(IntegratorState& st, QtyUtility utility, const QtyRequest& request, files::FileTable& files, int fileNo,
         QtyScreen& screen) {
    const bool combine = utility == QtyUtility::Combine;
    std::string code;  // the last code read, for the failure box
    int32_t rows = 0;  // records gathered, then lines written
    std::optional<rt::RuntimeError> failure;
    bool outputFailed = false;
    bool cancelled = false;
    int out = 0;  // the output while it is being written
    // An output at a name of the store's own files is refused before anything is gathered into the
    // scratch table: nothing is started.
    if (const std::string why = files::OutputRefusal(request.outputPath); !why.empty()) {
        files.CloseAll();  // the external file
        ShowErrorBox(rt::err::kPathFileAccess, why);
        return false;
    }
    {
        ui::Hourglass busy;
        db::Workspace ws = db::DBEngine::Workspaces(0);
        db::Database scratch;
        db::Recordset working;
        try {
            scratch = ws.OpenDatabase(st.Station.DataPath + std::string(suite::fn::InvData), true);
            working = scratch.OpenRecordset("working", db::dbOpenTable);
            working.setIndex("Item Number");
            scratch.Execute("DELETE from [working]", db::dbFailOnError);
            if (request.skipFirstLine) (void)files.LineInput(fileNo);

            // Each record adds to its code's row as the batch finds it.
            class Gathering final : public suite::FileBatch<int32_t> {
            public:
                Gathering(files::FileTable& files, int fileNo, const QtyRequest& request, bool combine,
                          std::string& code, int32_t& rows, db::Recordset& working, QtyScreen& screen)
                    : FileBatch(files, fileNo, request.fieldCount, rows), request_(request), combine_(combine),
                      code_(code), rows_(rows), working_(working), screen_(screen) {}
                void step() override {
                    for (int k = 1; k <= request_.fieldCount; ++k) {
                        std::string item = files_.InputText(fileNo_);
                        if (k == request_.positions[0]) code_ = rt::Trim(item);
                        else if (combine_ && k == request_.positions[1])
                            quantity_ = QuantityValue(item).value_or(Money());
                    }
                    const Money by = combine_ ? quantity_ : Money::fromWhole(1);
                    working_.Seek("=", {code_});
                    if (working_.NoMatch()) {
                        working_.AddNew();
                        working_.Fields("Item Number").setValue(code_);
                        working_.Fields("Product1 Qty").setValue(by);
                    } else {
                        working_.Edit();
                        const Money sum = CheckedSum(working_("Product1 Qty").moneyOr(Money()), by);
                        working_.Fields("Product1 Qty").setValue(sum);
                    }
                    working_.Update();
                    ++rows_;
                }
                void release() override { suite::DropEditQuietly(working_); }
                bool between(bool) override {
                    screen_.ShowGathered(rows_);
                    screen_.LetEventsRun();
                    return true;
                }

            private:
                const QtyRequest& request_;
                const bool combine_;
                std::string& code_;
                int32_t& rows_;
                db::Recordset& working_;
                QtyScreen& screen_;
                Money quantity_;  // a record without it adds the one before's
            };
            Gathering steps(files, fileNo, request, combine, code, rows, working, screen);
            const suite::BatchResult result = suite::RunBatches(RunBatchForm({scratch}), steps);
            // The codes gathered before a failure stay in working, as the output keeps its lines.
            if (result.failure) throw *result.failure;
            cancelled = result.outcome == suite::BatchOutcome::Failed;  // a lock the user cancelled: told
            if (!cancelled) {
                screen.ShowGathered(rows);
                rows = 0;
                // Replaced whole, never written through a link planted at the name; put in place at its close,
                // once every line is written: a run that fails on the way leaves what the name held.
                OutputStep([&] {
                    out = files.FreeFile();
                    files.Open(request.outputPath, files::Mode::Output, out, {.replaceWhole = true});
                });
                try {
                    working.MoveFirst();
                } catch (const rt::RuntimeError&) {
                }
                for (; !working.Eof(); working.MoveNext()) {
                    const std::string item = rt::Trim(working("Item Number").textOr(""));
                    const Money quantity = working("Product1 Qty").moneyOr(Money());
                    // A code the file cannot give back as one item (a line break, a character Windows-1252
                    // has not) ends the run naming it (the box gives the code), and the name keeps what it held.
                    OutputStep([&] {
                        files.Write(out, {files::Field{"Item Number", item}, quantity});
                    });
                    ++rows;
                }
                OutputStep([&] { files.Close(std::exchange(out, 0)); });
                screen.ShowWritten(rows);
            }
        } catch (const OutputNotSaved& e) {
            failure = e.error;
            outputFailed = true;
        } catch (const rt::RuntimeError& e) {
            failure = e;
        } catch (const std::bad_alloc&) {
            failure = rt::RuntimeError(7);  // memory run out: the run's box, as any failure
        }
        if (out != 0 && files.IsOpen(out)) Quietly([&] { files.Abandon(out); });
        Quietly([&] { working.Close(); });
        Quietly([&] { scratch.Close(); });
        Quietly([&] { files.CloseAll(); });  // the external file
    }
    if (failure) {
        const std::string description =
            outputFailed ? NotSavedText(request.outputPath, *failure) : failure->description();
        ShowRunErrorBox(failure->number(), description, "Product Code: ", code, rows + 1);
        return false;
    }
    return !cancelled;
}

}  // namespace

bool docreateqty(IntegratorState& st, const QtyRequest& request, files::FileTable& files, int fileNo,
                 QtyScreen& screen) {
    return Run(st, QtyUtility::Create, request, files, fileNo, screen);
}

bool docombine(IntegratorState& st, const QtyRequest& request, files::FileTable& files, int fileNo, QtyScreen& screen) {
    return Run(st, QtyUtility::Combine, request, files, fileNo, screen);
}

}  // namespace integrator
