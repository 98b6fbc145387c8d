#include "integrator/qtyrun.h"

#include "common/filenames.h"
#include "integrator/batch.h"
#include "integrator/startup.h"
#include "integrator/updaterun.h"
#include "platform/db/dao.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/pacer.h"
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
    // A file whose first line counts no field, but that holds data, has no record the run could read.
    if (fieldCount == 0 && fileBytes > 0) return positionRefusal;
    return std::nullopt;
}

namespace {

bool Run(IntegratorState& st, QtyUtility utility, const QtyRequest& request, files::FileTable& files, int fileNo,
         QtyScreen& screen) {
    const bool combine = utility == QtyUtility::Combine;
    std::string code;  // the last code read, for the failure box
    int32_t rows = 0;  // records gathered, then lines written
    std::optional<rt::RuntimeError> failure;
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

            ws.BeginTrans();
            rt::Pacer pacer;
            Money quantity;
            // A record of no field would read nothing and never reach the end (Begin refuses it).
            while (request.fieldCount > 0 && !files.Eof(fileNo)) {
                for (int k = 1; k <= request.fieldCount; ++k) {
                    std::string item = files.InputText(fileNo);
                    if (k == request.positions[0]) code = rt::Trim(item);
                    else if (combine && k == request.positions[1]) quantity = QuantityValue(item);
                }
                const Money by = combine ? quantity : Money::fromWhole(1);
                working.Seek("=", {code});
                if (working.NoMatch()) {
                    working.AddNew();
                    working.Fields("Item Number").setValue(code);
                    working.Fields("Product1 Qty").setValue(by);
                } else {
                    const Money sum = CheckedSum(working("Product1 Qty").moneyOr(Money()), by);
                    working.Edit();
                    working.Fields("Product1 Qty").setValue(sum);
                }
                working.Update();
                ++rows;
                // A batch holds the scratch file as long as the pacer allows, no longer.
                if (pacer.Due()) {
                    ws.CommitTrans();
                    screen.ShowGathered(rows);
                    screen.LetEventsRun();
                    ws.BeginTrans();
                }
            }
            ws.CommitTrans();
            screen.ShowGathered(rows);

            rows = 0;
            const int out = files.FreeFile();
            files.Open(request.outputPath, files::Mode::Output, out);
            try {
                working.MoveFirst();
            } catch (const rt::RuntimeError&) {
            }
            for (; !working.Eof(); working.MoveNext()) {
                files.Write(out, {rt::Trim(working("Item Number").textOr("")), working("Product1 Qty").moneyOr(Money())});
                ++rows;
            }
            screen.ShowWritten(rows);
        } catch (const rt::RuntimeError& e) {
            failure = e;
            // The codes gathered before the failure stay in working, as the output keeps its lines.
            KeepSavedRows(ws, working);
        }
        Quietly([&] { working.Close(); });
        Quietly([&] { scratch.Close(); });
        files.CloseAll();
    }
    if (failure) {
        ShowRunErrorBox(failure->number(), failure->description(), "Product Code: ", code, rows + 1);
        return false;
    }
    return true;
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
