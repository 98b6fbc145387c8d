#include "platform/db/query_bounds.h"

#include <mutex>
#include <utility>

namespace db {

namespace {

std::mutex gBoundsMutex;
QueryBounds gBounds;
thread_local const std::function<bool()>* tStop = nullptr;

}  // namespace

QueryBounds TypedQueryBounds() {
    std::lock_guard<std::mutex> lock(gBoundsMutex);
    return gBounds;
}

void SetTypedQueryBounds(const QueryBounds& bounds) {
    std::lock_guard<std::mutex> lock(gBoundsMutex);
    gBounds = bounds;
}

QueryStopCheck::QueryStopCheck(std::function<bool()> stop) : stop_(std::move(stop)), outer_(tStop) { tStop = &stop_; }

QueryStopCheck::~QueryStopCheck() { tStop = outer_; }

const std::function<bool()>* QueryStopCheck::Current() { return tStop; }

}  // namespace db
