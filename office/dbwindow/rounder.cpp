#include "office/dbwindow/rounder.h"

#include <algorithm>
#include <cmath>

#include "common/transactionbatches.h"
#include "platform/db/dao.h"
#include "platform/runtime/errors.h"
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
    if (type != db::FieldType::Currency && type != db::FieldType::Single && type != db::FieldType::Double) more = false;

    // The rows of the query from the current one on; each value is read after Edit, inside the batch's
    // transaction, so that a sale another station records between two batches is in what is rounded.
    class Rounding final : public suite::RecordsetBatch<> {
    public:
        Rounding(GridScreen& screen, db::Recordset& rows, db::Recordset& writer, bool separate, db::FieldType type,
                 const std::string& name, int places)
            : RecordsetBatch(rows), screen_(screen), writer_(writer), separate_(separate), type_(type), name_(name),
              places_(places) {}
        void step() override {
            if (separate_) writer_.setBookmark(rows_.Bookmark());
            writer_.Edit();
            const db::Variant v = writer_.Fields(name_).Value();
            db::Variant rounded = v;
            if (!v.IsNull()) {
                if (type_ == db::FieldType::Currency) {
                    rounded = RoundCurrency(v.toMoney(), places_);
                } else if (type_ == db::FieldType::Single) {
                    rounded = RoundSingle(static_cast<float>(v.toDouble()), places_);
                } else {
                    rounded = RoundDouble(v.toDouble(), places_);
                }
            }
            if (v.IsNull() || rounded == v) {  // empty or already rounded: nothing to write
                writer_.CancelUpdate();
                return;
            }
            writer_.Fields(name_).setValue(rounded);
            writer_.Update();
        }
        void release() override { suite::DropEditQuietly(writer_); }
        // A value rounded already is left as it is: a rounding run again goes on with those left.
        bool runsAgainWhole() const override { return true; }
        bool between(bool more) override {
            screen_.LetEventsRun();
            if (screen_.stopcalc() != 0) return false;
            // Other stations waiting for the store get their turn before the next batch takes it again
            // (their waits poll every few milliseconds and would otherwise never find it free).
            if (more) rt::RandomWait(kTurnMin, kTurnMax);
            return true;
        }

    private:
        GridScreen& screen_;
        db::Recordset& writer_;
        const bool separate_;
        const db::FieldType type_;
        const std::string& name_;
        const int places_;
    };

    if (more) {
        suite::BatchForm form;
        form.transaction = suite::TransactionForm::Tagged(st.Station.MessageTitle, "  (Rounder)",
                                                          suite::OtherErrorBox::LeadIn, suite::box::kNotice);
        form.transaction.otherBeep = true;
        form.transaction.leadIn = kLeadIn;
        form.doubt = &suite::KeptDoubt(st, "Round Column");
        form.doubtTold = "the rounding of " + name;
        form.doubtAdvice = "look at the column, then round it again if it is still to be done.";
        Rounding steps(screen, rows, writer, separate, type, name, places);
        if (suite::RunBatches(form, steps).outcome == suite::BatchOutcome::Failed) {
            if (separate) suite::CloseQuietly(writer);
            finish();
            return false;
        }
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
