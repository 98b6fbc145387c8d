#include "office/purchasing/pomenu.h"

#include <cmath>
#include <functional>
#include <optional>

#include "common/boxstyles.h"
#include "common/dbretry.h"
#include "office/dbwindow/columnsum.h"
#include "office/purchasing/receiving.h"
#include "office/core/settings.h"
#include "platform/db/sql_text.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/cursor.h"
#include "platform/ui/prompts.h"

namespace office {

void ShowColumnTotal(GridScreen& grid, const std::string& field) {
    db::Recordset& rows = grid.GridRecordset();
    const ColumnTotal total = SumColumn(grid.GridDatabase(), rows, field, rows.Fields(field).Type());
    ui::MsgBox(SumText(total), ui::vbOKOnly + ui::vbInformation, "Addition Results");
}

std::optional<int16_t> ResetCounterFor(const std::string& answer) {
    if (!rt::IsNumeric(answer)) return std::nullopt;
    const double next = std::trunc(rt::Val(answer) - 1);
    if (next < 0 || next > 998) return int16_t{0};
    return static_cast<int16_t>(next);
}

namespace {

std::string PoPrompt(const std::string& title, const std::string& request) { return title + "\n\n" + request; }

std::string WhereNumber(const char* lead, const std::string& number) {
    return std::string(lead) + "[PO Number] = " + db::SqlLiteral(db::Variant(number)) + " ";
}

struct PoMenuRun {
    OfficeState& st;
    PurchaseOrderScreen& screen;
    suite::DbStepRule rule;
    GridQueryRecord& q;
    // The grid as the user saw it when he chose the item (for the items that update the order's products or delete
    // the order).
    std::optional<ShownGrid> shown;
    // Where the grid was too large to copy: the order it last selected, as the store held it at the choice.
    std::string selected;
    std::optional<OrderSeen> selectedSeen;

    PoMenuRun(OfficeState& s, PurchaseOrderScreen& sc)
        : st(s), screen(sc), rule(s, OfficeRetryLimits(s), "  (PO2_Click)", "In Sub PO2_Click.  ERROR: "),
          q(sc.Grid().GridQuery()) {}

    std::string ask(const std::string& title, const std::string& request) {
        return ui::InputBox(PoPrompt(title, request), "", st.FormArgs.PONumber);
    }
    bool execute(const std::string& sql, const std::vector<db::Variant>& values) {
        return rule.Step([&] { screen.Grid().GridDatabase().Execute(sql, values, db::dbFailOnError); });
    }
    bool step(const std::function<void()>& f) { return rule.Step(f); }

    // Order `number` as the grid showed it when the item was chosen: nothing when the grid did not show the
    // whole of it (another order, or its query holds more than an order's number) or none of it.
    std::optional<OrderSeen> seenOf(const std::string& number, const GridQueryRecord& saved) const {
        if (!shown) return std::nullopt;
        const std::string where = rt::UCase(rt::Trim(saved.WherePart));
        // Every order is seen only where the grid shows the whole table.
        if (number == kEveryOrder && !where.empty()) return std::nullopt;
        if (!where.empty() && where != rt::UCase(rt::Trim(WhereNumber(" where ", number)))) return std::nullopt;
        if (shown->whole) return OrderAsShown(shown->fields, shown->rows, number);
        // Not copied: the order as it stood at the choice, or (another order) as it stands now.
        if (!selected.empty() && number == selected) return selectedSeen;
        return StoodIn(st, number);
    }
    // Order `number` as the store holds it now; nothing, as for an order a grid does not show, when it has
    // no row or cannot be read.
    static std::optional<OrderSeen> StoodIn(OfficeState& st, const std::string& number) {
        try {
            OrderSeen seen = OrderRowsSeen(st, number);
            if (seen.rows.empty()) return std::nullopt;
            return seen;
        } catch (const rt::RuntimeError&) {
            return std::nullopt;
        }
    }

    // The due-in step for `number` under FormArgs.ModeWord, on the order as the grid showed it. False: the
    // handler ends without its finish.
    bool dueIn(const std::string& typed, const GridQueryRecord& saved) {
        const std::string number = rt::Trim(typed);
        if (number.empty()) return true;
        ui::Hourglass busy;
        const std::optional<OrderSeen> seen = seenOf(number, saved);
        const DueInResult r = UpdateDueIn(st, number, seen ? &*seen : nullptr);
        // Refused or failed, it was told: the grid keeps what the user saw.
        if (!r.succeeded) return true;
        if (!r.found) {
            ui::MsgBox("Cannot find any records for Purchase Order: " + number, ui::vbOKOnly + ui::vbExclamation,
                       suite::BoxTitle(st));
            q.SelectPart = saved.SelectPart;
            q.WherePart = saved.WherePart;
            q.OrderPart = saved.OrderPart;
            return step([&] { screen.Grid().requery(); });
        }
        // The order as it stands after the update.
        q.WherePart = WhereNumber(" where ", number);
        q.OrderPart.clear();
        if (!step([&] { screen.reselect(); })) return false;
        ui::MsgBox("Due-In Updating Completed.\rNumber of Items Updated: " + rt::Str(r.itemsupdated),
                   ui::vbOKOnly + ui::vbInformation, suite::BoxTitle(st));
        return true;
    }

    // False: the handler ends without its finish.
    bool item(int index, const GridQueryRecord& saved) {
        switch (index) {
            case 0: {
                const std::string answer = rt::Trim(ask("Select Purchase Order",
                    "Enter the Purchase Order Number to Select.  Enter 'ALL' for all Purchase Orders."));
                if (answer.empty()) return true;
                if (rt::UCase(answer) == "ALL") {
                    q.WherePart.clear();
                    st.FormArgs.PONumber.clear();
                } else {
                    q.WherePart = WhereNumber(" WHERE ", answer);
                    st.FormArgs.PONumber = answer;
                }
                ui::Hourglass busy;
                return step([&] { screen.reselect(); });
            }
            case 1: {
                screen.ShowPoorder();
                if (st.FormArgs.ModeWord == 0) return true;
                screen.ShowPOPrint();
                st.FormArgs.ModeWord = static_cast<int16_t>(st.FormArgs.ModeWord - 1);
                if (st.FormArgs.ModeWord == 2 || st.FormArgs.ModeWord < 0) return true;
                if (ui::MsgBox("Due-In quantities will now be updated.  Continue?", ui::vbOKCancel + ui::vbQuestion,
                               suite::BoxTitle(st)) != ui::vbOK)
                    return true;
                return dueIn(st.FormArgs.PONumber, saved);
            }
            case 2: {
                const int a = ui::MsgBox(
                    "Updating the due-in quantity is normally done with the PRINT PURCHASE ORDER function.  "
                    "Select 'CANCEL' to cancel this update.\r\r"
                    "Select 'Yes' to update the existing due-in quantities by adding quantities being ordered, "
                    "or select 'No' to replace the existing due-in quantities with quantities being ordered.",
                    ui::vbYesNoCancel + ui::vbQuestion, "Update or Replace Due-in Quantities");
                if (a == ui::vbYes) st.FormArgs.ModeWord = 0;
                else if (a == ui::vbNo) st.FormArgs.ModeWord = 1;
                else return true;
                const std::string answer = ask("Update Due-In Quantities",
                    "Enter the Purchase Order Number to use to Update Due-In Quantities.");
                return dueIn(answer, saved);
            }
            case 3: {
                const std::string answer =
                    rt::Trim(ask("Calculate Purchase Order Cost", "Enter the Purchase Order Number to Calculate."));
                if (answer.empty()) return true;
                st.FormArgs.PONumber = answer;
                if (!execute("UPDATE [PO] SET [Derived] = [Cost Per Item] * [Quantity Ordered] Where [PO Number] = ?",
                             {db::Variant(answer)}))
                    return false;
                q.WherePart = WhereNumber(" WHERE ", answer);
                {
                    ui::Hourglass busy;
                    if (!step([&] { screen.reselect(); })) return false;
                }
                return step([&] { ShowColumnTotal(screen.Grid(), "Derived"); });
            }
            case 5: {
                const std::string answer = ask("Delete Purchase Order",
                    "Enter the PO Number of the Purchase Order to Delete.  Enter 'ALL' to Delete all Purchase Orders.");
                if (answer.empty()) return true;
                ui::Hourglass busy;
                // The order (or every order) as the grid showed it when the user chose the item: the deletion
                // asks the store again, inside its transaction, whether another station changed, deleted or
                // added a row since, and then deletes nothing.
                const bool every = rt::UCase(answer) == "ALL";
                const std::string number = every ? kEveryOrder : answer;
                const std::optional<OrderSeen> seen = seenOf(number, saved);
                if (!DeleteOrder(st, number, seen ? &*seen : nullptr)) {
                    // Told; the whole table is shown again as it stands, one order keeps what the user saw.
                    return !every || step([&] { screen.refresh(); });
                }
                return step([&] { screen.refresh(); });
            }
            case 7: {
                // The selected order's rows as the grid shows them when the user chooses to receive it (as
                // they stand then, where the grid does not show the order): the receipt asks the store again,
                // inside its transaction, whether another office received it since or changed, deleted or
                // added a row.
                const std::string chosen = st.FormArgs.PONumber;
                std::optional<OrderSeen> seen;
                if (!chosen.empty()) {
                    seen = seenOf(chosen, saved);
                    if (!seen) {
                        try {
                            seen = OrderRowsSeen(st, chosen);
                        } catch (const rt::RuntimeError&) {
                        }
                    }
                }
                st.FormArgs.ModeWord = 0;
                screen.ShowMerch();
                if (st.FormArgs.PONumber.empty() || st.FormArgs.ModeWord != 1) return false;
                q.WherePart = WhereNumber(" where ", st.FormArgs.PONumber);
                q.OrderPart.clear();
                if (!step([&] { screen.reselect(); })) return false;
                const ReceiptResult r =
                    UpdateInventory(st, seen && st.FormArgs.PONumber == chosen ? &*seen : nullptr);
                if (r.succeeded)
                    ui::MsgBox("Inventory Updating Completed.\rNumber of Items Updated: " + rt::Str(r.itemsupdated),
                               ui::vbOKOnly + ui::vbInformation, suite::BoxTitle(st));
                ui::Hourglass busy;
                return step([&] { screen.resetquery(); });
            }
            case 9: {
                const std::string answer = ui::InputBox(
                    PoPrompt("Reset PO Number", "Enter the Next PO Number (1 to 999)."), "",
                    " " + std::to_string(st.SptOnlyData.PoCounter + 1));
                if (answer.empty()) return true;
                if (const std::optional<int16_t> counter = ResetCounterFor(answer)) {
                    if (TakeSptCounter(st, [&](int16_t) { return *counter; })) st.SptOnlyData.PoCounter = *counter;
                }
                ui::MsgBox("The next PO Number assigned will be the date ( YYMMDD) plus:  " +
                               rt::FormatWhole(static_cast<int64_t>(st.SptOnlyData.PoCounter) + 1, "000"),
                           ui::vbOKOnly, suite::BoxTitle(st));
                return true;
            }
            case 11: {
                if (st.FormArgs.PONumber.empty()) return true;
                if (!execute("UPDATE [PO] SET [Quantity Received] = 0 Where [PO Number] = ?",
                             {db::Variant(st.FormArgs.PONumber)}))
                    return false;
                if (!step([&] { screen.refresh(); })) return false;
                q.WherePart = WhereNumber(" WHERE ", st.FormArgs.PONumber);
                ui::Hourglass busy;
                return step([&] { screen.reselect(); });
            }
            default:
                return true;
        }
    }
};

}  // namespace

void PurchaseOrderMenu(OfficeState& st, PurchaseOrderScreen& screen, int index) {
    PoMenuRun run(st, screen);
    const GridQueryRecord saved = run.q;
    if (index == 1 || index == 2 || index == 5 || index == 7) {
        try {
            run.shown = screen.Shown();
        } catch (const rt::RuntimeError&) {
        }
        const std::string selected = rt::Trim(st.FormArgs.PONumber);
        if (run.shown && !run.shown->whole && !selected.empty()) {
            run.selected = selected;
            run.selectedSeen = PoMenuRun::StoodIn(st, selected);
        }
    }
    run.q.SelectPart = "SELECT * FROM [PO]";
    if (!run.item(index, saved)) return;
    screen.EnableZeroReceived(!rt::Trim(st.FormArgs.PONumber).empty());
}

}  // namespace office
