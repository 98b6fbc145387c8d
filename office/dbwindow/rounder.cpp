#include "office/dbwindow/rounder.h"

#include <algorithm>
#include <cmath>

#include "common/transaction.h"
#include "platform/db/dao.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/pacer.h"
#include "platform/runtime/waits.h"
#include "platform/ui/cursor.h"
#include "platform/ui/prompts.h"

namespace office {

namespace {

constexpr double kRoundHalf[3] = {0.5, 0.05, 0.005};
constexpr double kRoundScale[3] = {1, 10, 100};
// The pause between two batches, in microseconds.
constexpr int64_t kTurnMin = 8000;
constexpr int64_t kTurnMax = 12000;

// The greatest whole number not above a fixed-point value.
Money FloorWhole(Money v) {
    int64_t units = v.raw() / Money::kScale;
    if (v.raw() % Money::kScale != 0 && v.raw() < 0) --units;
    return Money::fromWhole(units);
}

}  // namespace

std::optional<int> RoundingPlaces(const std::string& answer) {
    if (answer == "0") return 0;
    if (answer == "1") return 1;
    if (answer == "2") return 2;
    return std::nullopt;
}

Money RoundCurrency(Money v, int places) {
    const Money added = v + Money::fromDouble(kRoundHalf[places]);
    const Money scaled = Money::fromDouble(added.toDouble() * kRoundScale[places]);
    return Money::fromDouble(FloorWhole(scaled).toDouble() / kRoundScale[places]);
}

float RoundSingle(float v, int places) {
    const float added = v + static_cast<float>(kRoundHalf[places]);
    const float scaled = added * static_cast<float>(kRoundScale[places]);
    return std::floor(scaled) / static_cast<float>(kRoundScale[places]);
}

double RoundDouble(double v, int places) {
    // A product that lies within a hair of a whole number is that number: -1.235 is stored a little below
    // itself, and its half added must reach -123.0, not fall just under it.
    double scaled = (v + kRoundHalf[places]) * kRoundScale[places];
    const double whole = std::round(scaled);
    if (std::fabs(scaled - whole) <= 1e-9 * std::max(1.0, std::fabs(whole))) scaled = whole;
    return std::floor(scaled) / kRoundScale[places];
}

bool Rounder(OfficeState& st, GridScreen& screen, int field, int places) {
    screen.stopcalc() = 0;
    ui::SetMousePointer(ui::vbHourglass);
    constexpr const char* kLeadIn = "In Sub Rounder.  ERROR: ";
    const auto showError = [&](const rt::RuntimeError& e) {
        ui::Beep();
        ui::MsgBox(suite::DbErrorText(e.description(), kLeadIn, e.number(), true), suite::box::kNotice,
                   st.Station.MessageTitle);
    };
    const auto finish = [&] {
        ui::SetMousePointer(ui::vbDefault);
        screen.stopcalc() = 1;
    };
    db::Recordset rows;
    db::Recordset writer;
    db::FieldType type = db::FieldType::Text;
    std::string name;
    bool more = false;
    try {
        db::Recordset& grid = screen.GridRecordset();
        type = grid.Fields(field).Type();
        name = grid.Fields(field).Name();
        rows = grid.Clone();
        more = !(rows.Bof() && rows.Eof());
        if (more) rows.MoveFirst();
        more = more && !rows.Eof();
        // A query's recordset is read-only: its rows are written through the table, found by the
        // bookmarks the query keeps (the row keys of its one table).
        writer = rows.Updatable() ? rows
                                  : screen.GridDatabase().OpenRecordset(screen.GridQuery().TableName, db::dbOpenTable);
    } catch (const rt::RuntimeError& e) {
        showError(e);
        finish();
        return false;
    }
    const bool separate = !rows.Updatable();
    const auto roundRow = [&] {
        if (type != db::FieldType::Currency && type != db::FieldType::Single && type != db::FieldType::Double)
            return;
        if (separate) writer.setBookmark(rows.Bookmark());
        const db::Variant v = writer.Fields(name).Value();
        if (v.IsNull()) return;
        db::Variant rounded;
        if (type == db::FieldType::Currency) {
            rounded = RoundCurrency(v.toMoney(), places);
        } else if (type == db::FieldType::Single) {
            rounded = RoundSingle(static_cast<float>(v.toDouble()), places);
        } else {
            rounded = RoundDouble(v.toDouble(), places);
        }
        if (rounded == v) return;  // already rounded: nothing to write
        writer.Edit();
        writer.Fields(name).setValue(rounded);
        writer.Update();
    };

    suite::TransactionForm form =
        suite::TransactionForm::Tagged(st.Station.MessageTitle, "  (Rounder)", suite::OtherErrorBox::LeadIn, suite::box::kNotice);
    form.otherBeep = true;
    form.leadIn = kLeadIn;
    rt::Pacer pacer;
    while (more) {
        const std::string batchStart = rows.Bookmark();
        suite::PostingNotes notes;
        const suite::TransactionOutcome outcome = suite::RunTransaction(
            form, notes, [] { return true; },
            [&] {
                for (;;) {
                    roundRow();
                    rows.MoveNext();
                    if (rows.Eof()) {
                        more = false;
                        return true;
                    }
                    if (pacer.Due()) return true;
                }
            },
            [&] {
                // Rolled back: the batch is run again from its first row when the user says Retry.
                try {
                    if (writer.EditMode() != db::dbEditNone) writer.CancelUpdate();
                    rows.setBookmark(batchStart);
                    more = true;
                } catch (const rt::RuntimeError&) {
                    more = false;
                }
            });
        if (outcome != suite::TransactionOutcome::Succeeded) {
            if (separate) suite::CloseQuietly(writer);
            finish();
            return false;
        }
        screen.LetEventsRun();
        if (screen.stopcalc() != 0) break;
        // Other stations waiting for the store get their turn before the next batch takes it again (their
        // waits poll every few milliseconds and would otherwise never find it free).
        if (more) rt::RandomWait(kTurnMin, kTurnMax);
    }
    if (separate) suite::CloseQuietly(writer);
    try {
        screen.requery();
    } catch (const rt::RuntimeError& e) {
        showError(e);
    }
    finish();
    return true;
}

}  // namespace office
