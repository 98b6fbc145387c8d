#include "store/startup.h"

#include "platform/db/dao.h"
#include "platform/ui/idlework.h"
#include "platform/ui/prompts.h"
#include "store/maker.h"

namespace store {

void SetUpSuite() {
    // No box waits for a person while this process holds the store's write lock or keeps a table from
    // the other stations (deny-read, exclusive).
    ui::PromptService::setBusyCheck(&db::HoldsStoreFromOthers);
    // The keys of a window's query read on after its first rows show (db::dbKeysOnLaterTurns): a slice
    // on each idle turn of the windows' thread, until the last.
    ui::SetIdleWork([] { return db::ReadKeysAWhile(std::chrono::milliseconds(25)); });
    RegisterWithLayer();
}

}  // namespace store
