#include "store/startup.h"

#include "platform/db/dao.h"
#include "platform/ui/prompts.h"
#include "store/maker.h"

namespace store {

void SetUpSuite() {
    // No box waits for a person while this process holds the store's write lock or keeps a table from
    // the other stations (deny-read, exclusive).
    ui::PromptService::setBusyCheck(&db::HoldsStoreFromOthers);
    RegisterWithLayer();
}

}  // namespace store
