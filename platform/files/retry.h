// The quiet part of the lock-retry rule for files: a step that fails because another open holds the
// file (error 70) is repeated after a random wait while the conflict count stays below the limit; at
// the limit the error goes to the caller, whose box offers Retry (count back to 0) and Cancel.
//
//   int64_t conflicts = 0;   // one count per procedure call
//   files::RetryWhileInUse(conflicts, station.RetryCount + 1001, [&] {
//       table.Open(dataPath + "tax.tvy", files::Mode::Input, n, {.share = files::Share::Exclusive});
//   });
#pragma once

#include <cstdint>
#include <utility>

#include "platform/runtime/errors.h"
#include "platform/runtime/waits.h"

namespace files {

template <class Step>
decltype(auto) RetryWhileInUse(int64_t& count, int64_t limit, Step&& step,
                               int64_t minWaitMicros = rt::kRegisterWaitMin,
                               int64_t maxWaitMicros = rt::kRegisterWaitMax) {
    for (;;) {
        try {
            return std::forward<Step>(step)();
        } catch (const rt::RuntimeError& e) {
            if (e.number() != rt::err::kPermissionDenied || ++count >= limit) throw;
            rt::RandomWait(minWaitMicros, maxWaitMicros);
        }
    }
}

}  // namespace files
