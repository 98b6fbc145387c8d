// The batches of a run that writes a table's new rows into the copy of a db::TableReplacement (a Replace
// import): each batch is one transaction through RunTransaction, as long as the pacer allows (at most
// 50 ms of holding the store), then the run's turn between batches (counts shown, window events let run)
// and a pause longer than a waiting station's retry, so that other stations record between batches.
//
//   std::optional<rt::RuntimeError> failure;
//   if (suite::WriteCopyInBatches(form, [&] { return !files.Eof(n); }, [&] { OneRecord(); },
//                                 [&] { screen.ShowCounts(...); screen.LetEventsRun(); }, failure))
//       next.Switch();
//
// `record` reads its record as it writes it, so a batch rolled back after it read records cannot be run
// again: the run ends there, and the table keeps its rows (the copy goes with the replacement). A lock at
// a batch's BeginTrans, before anything is read, gets the form's Retry/Cancel box.
#pragma once

#include <functional>
#include <optional>

#include "common/transaction.h"
#include "platform/runtime/errors.h"

namespace suite {

// True once `more` says no record is left, every batch committed. False after a failure: `failure` holds
// the error a record threw (for the run's own box); it stays empty when the transaction runner's box has
// told the user already (a lock answered Cancel).
bool WriteCopyInBatches(const TransactionForm& form, const std::function<bool()>& more,
                        const std::function<void()>& record, const std::function<void()>& betweenBatches,
                        std::optional<rt::RuntimeError>& failure);

}  // namespace suite
