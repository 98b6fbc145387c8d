#include "common/recordsetrows.h"

#include <optional>

#include "common/boxstyles.h"
#include "common/transaction.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"

ui::GridValue GridValueOf(const db::Variant& v) {
    ui::GridValue g;
    switch (v.kind()) {
        case db::VarKind::Null: break;
        case db::VarKind::Date:
            g.kind = ui::GridValue::Kind::Date;
            g.date = v.toDate();
            break;
        case db::VarKind::Text:
        case db::VarKind::Binary: {
            g.kind = ui::GridValue::Kind::Text;
            // A long value is kept by its beginning: the grid shows and edits no more of it.
            const std::string& whole = *v.bytesIn();
            g.text = rt::Left(whole, ui::kGridHeldCharacters);
            g.cut = g.text.size() < whole.size();
            break;
        }
        case db::VarKind::Single:
        case db::VarKind::Double:
            g.kind = ui::GridValue::Kind::Number;
            g.number = v.toMoney();
            g.text = v.toText();
            break;
        default:
            g.kind = ui::GridValue::Kind::Number;
            g.number = v.toMoney();
            break;
    }
    return g;
}

std::vector<std::string> RecordsetRows::FieldNames() {
    std::vector<std::string> names;
    for (int i = 0; i < rs_.FieldCount(); ++i) names.push_back(rs_.Fields(i).Name());
    return names;
}

db::FieldType RecordsetRows::FieldType(int field) const { return rs_.Fields(field).Type(); }
int RecordsetRows::FieldSize(int field) const { return rs_.Fields(field).Size(); }

int64_t RecordsetRows::Position(const std::string& key) {
    try {
        rs_.setBookmark(key);
        return rs_.AbsolutePosition();
    } catch (const rt::RuntimeError&) {
        return -1;
    }
}

ui::GridValue RecordsetRows::Shown(int, const db::Variant& value) const { return GridValueOf(value); }

ui::GridRow RecordsetRows::current() const {
    ui::GridRow row;
    row.Key = rs_.Bookmark();
    for (int i = 0; i < rs_.FieldCount(); ++i) row.Cells.push_back(Shown(i, rs_.Fields(i).Value()));
    return row;
}

std::vector<ui::GridRow> RecordsetRows::Next(int count) {
    std::vector<ui::GridRow> rows;
    if (ended_) return rows;
    if (!started_) {
        started_ = true;
        try {
            rs_.MoveFirst();
        } catch (const rt::RuntimeError& e) {
            if (e.number() != 3021) throw;
            ended_ = true;  // no rows at all
            return rows;
        }
    } else {
        rs_.setBookmark(last_);
        rs_.MoveNext();
    }
    while (!rs_.Eof()) {
        rows.push_back(current());
        last_ = rows.back().Key;
        if (static_cast<int>(rows.size()) >= count) return rows;
        rs_.MoveNext();
    }
    ended_ = true;
    return rows;
}

int64_t RecordsetRows::Count() {
    if (!positional) return count_ = -1;
    if (few_ >= 0) {
        count_ = few_;
        few_ = -1;
        return count_;
    }
    if (apart_ && !apartTaken_) {
        // (kept while it marks positions in the order)
        apartTaken_ = true;
        try {
            return count_ = apart_->result();
        } catch (...) {
        }
    }
    count_ = rs_.RecordCount();
    // Counted at once where the grid could not wait: a large table's positions are still marked apart.
    if (!apart_ && rs_.Type() == db::dbOpenTable && count_ >= db::RowCount::ApartFrom()) {
        try {
            apart_ = std::make_unique<db::RowCount>(rs_, [] {}, count_);
            apartTaken_ = true;
        } catch (...) {
        }
    }
    return count_;
}

int64_t RecordsetRows::CountNow() {
    if (!positional) return count_ = -1;
    // A count still on its way apart is the one to take.
    if (few_ >= 0 || (apart_ && !apartTaken_)) return Count();
    if (rs_.Type() == db::dbOpenTable)
        if (const std::optional<int64_t> known = rs_.CountAsItStands()) return count_ = *known;
    return count_ = rs_.RecordCount();
}

bool RecordsetRows::CountApart(std::function<void()> arrived) {
    // A query whose keys are still read on later turns is counted once they are all there.
    if (positional && rs_.Type() != db::dbOpenTable && rs_.KeysUnderWay()) {
        rs_.WhenKeysRead(std::move(arrived));
        return true;
    }
    if (!positional || rs_.Type() != db::dbOpenTable) return false;
    try {
        if (const std::optional<int64_t> few = db::RowCount::Below(rs_, db::RowCount::ApartFrom())) {
            few_ = *few;
            return false;
        }
        apart_ = std::make_unique<db::RowCount>(rs_, std::move(arrived));
        apartTaken_ = false;
    } catch (...) {
        return false;
    }
    return true;
}

std::vector<ui::GridRow> RecordsetRows::ReadAt(int64_t first, int count) {
    std::vector<ui::GridRow> rows;
    // The page's rows as the store stands at its first, under one read of the store.
    const db::HeldRead held(rs_);
    try {
        // A table's rows are found by position from its first row on, one after another: the rows near
        // its end are counted back from the last one instead.
        // Only from a count that still stands: after another station's deletes or additions, a count back
        // from the last row would land on other rows than those at the position asked.
        const int64_t fromEnd = count_ - 1 - first;
        if (rs_.Type() == db::dbOpenTable && fromEnd >= 0 && fromEnd < kCountBackRows &&
            rs_.CountAsItStands() == count_) {
            rs_.MoveLast();
            for (int64_t i = 0; i < fromEnd && !rs_.Bof(); ++i) rs_.MovePrevious();
            if (rs_.Bof()) return rows;  // the rows went meanwhile
        } else {
            rs_.setAbsolutePosition(first);
        }
    } catch (const rt::RuntimeError& e) {
        if (e.number() == 3001 || e.number() == 3021) return rows;  // past the end: the rows went meanwhile
        throw;
    }
    while (!rs_.Eof() && static_cast<int>(rows.size()) < count) {
        rows.push_back(current());
        rs_.MoveNext();
    }
    return rows;
}

void RecordsetRows::Store(int field, const std::string& text) {
    db::Field f = rs_.Fields(field);
    if (rt::Trim(text).empty()) {
        f.setValue(db::Variant());
    } else if (f.Type() == db::FieldType::Date) {
        auto d = rt::ParseDate(rt::Trim(text));
        if (!d) throw rt::RuntimeError(3421, "Data type conversion error.");
        f.setValue(*d);
    } else {
        f.setValue(text);
    }
}

ui::GridRow RecordsetRows::Write(const std::string& key, int field, const std::string& text) {
    rs_.setBookmark(key);
    try {
        rs_.Edit();  // the row as it stands now: only this field is written over it
        Store(field, text);
        rs_.Update();
    } catch (...) {
        if (rs_.EditMode() != db::dbEditNone) rs_.CancelUpdate();
        throw;
    }
    return current();
}

suite::Work AddsInMemory::Row(const std::string& table, const std::string& field, const std::string& typed) {
    return {table + "\n" + field + "=" + typed, "the record " + rt::Trim(typed) + " added to " + table};
}

std::string RecordsetRows::tableOf(int field) const {
    if (rs_.Type() == db::dbOpenTable) return rs_.Name();
    const std::string source = rs_.Fields(field).SourceTable();
    return source.empty() ? rs_.Name() : source;
}

ui::GridRow RecordsetRows::Add(int field, const std::string& text, const std::string& title) {
    const std::string table = tableOf(field);
    const suite::Work work = adds_.Row(table, rs_.Fields(field).Name(), text);
    suite::WorkInDoubt& doubt = adds_.Doubt(table);
    // Errors of the row itself (a duplicate key, a required field, a lost link) are the grid's to show;
    // the transaction's own (the store held, the save not known) are shown here.
    const suite::TransactionForm form =
        suite::TransactionForm::Tagged(title, "", suite::OtherErrorBox::Text, ui::vbOKOnly + ui::vbCritical);
    suite::PostingNotes notes;
    std::optional<rt::RuntimeError> failed;
    const suite::TransactionOutcome outcome = suite::RunTransaction(
        form, notes, doubt, work, [] { return true; },
        [&] {
            failed.reset();
            try {
                rs_.AddNew();
                Store(field, text);
                rs_.Update();
            } catch (const rt::RuntimeError& e) {
                failed = e;
                return false;
            }
            return true;
        },
        [&] {
            try {
                if (rs_.EditMode() != db::dbEditNone) rs_.CancelUpdate();
            } catch (const rt::RuntimeError&) {
            }
        });
    switch (outcome) {
    case suite::TransactionOutcome::Succeeded: break;
    case suite::TransactionOutcome::SavedBefore:
        // That earlier row is in the store: told, and the rows are read again with it; nothing is added now.
        suite::SavedBeforeIsThis(doubt, work.what, title);
        started_ = ended_ = false;
        last_.clear();
        throw ui::GridAddTold{true};
    case suite::TransactionOutcome::StepFailed:
        if (failed) throw *failed;
        throw ui::GridAddTold{};
    case suite::TransactionOutcome::Untrapped:
    case suite::TransactionOutcome::NotKnown: throw ui::GridAddTold{};
    }
    if (count_ >= 0) ++count_;
    rs_.setBookmark(rs_.LastModified());
    return current();
}

void RecordsetRows::DeleteRow(const std::string& key) {
    rs_.setBookmark(key);
    rs_.Delete();
    if (count_ > 0) --count_;
}

bool RecordsetRows::DeleteAsShown(const ui::GridRow& shown) {
    rs_.setBookmark(shown.Key);
    const ui::GridRow now = current();
    if (now.Cells.size() != shown.Cells.size()) return false;
    for (size_t i = 0; i < now.Cells.size(); ++i)
        if (!SameGridValue(now.Cells[i], shown.Cells[i])) return false;
    rs_.Delete();
    if (count_ > 0) --count_;
    return true;
}

bool SameGridValue(const ui::GridValue& a, const ui::GridValue& b) {
    if (a.kind != b.kind) return false;
    switch (a.kind) {
        case ui::GridValue::Kind::Null: return true;
        case ui::GridValue::Kind::Text: return a.text == b.text && a.cut == b.cut;
        case ui::GridValue::Kind::Number: return a.number == b.number && a.text == b.text;
        case ui::GridValue::Kind::Date: return a.date == b.date;
    }
    return false;
}
