// The lock tests' other station and cashier, for every test program. The other station is a child process of the test program
// (a POS_TEST_CHILD entry) that says "held" once it holds a file of the data folder and lets go on "go";
// while it holds, the database layer's own wait for the store is shortened (it would otherwise wait its
// bound out). The cashier answers the boxes as scripted and, before a Retry, has the other station let
// go, as a cashier waits for it before pressing Retry.
//
//   struct Locked : SomeStoreTest, OtherStation {};
//   Hold("tender_write_holder", data, suite::fn::Products);
//   RetryOnceLetGo script;
//   script.beforeRetry = [this] { LetGo(); };
//   script.ExpectBox(lockText).answer(ui::vbRetry);
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/dao.h"
#include "platform/ui/prompt_script.h"
#include "tests/support/support.h"

// What the database layer says once it has waited its bound for the store another station holds: at a
// BeginTrans or a statement, and at a CommitTrans that a long read keeps from finishing.
inline const std::string kStoreLockedText =
    "Couldn't update; currently locked by user 'Admin' on machine 'another station'.";
inline const std::string kCommitBlockedText =
    "The database engine stopped the process because you and another user are attempting to change the same data "
    "at the same time.";

class OtherStation {
public:
    ~OtherStation() { db::ResetWaitBounds(); }

    void Hold(const char* child, const std::string& dataFolder, std::string_view file) {
        other.emplace(child, std::vector<std::string>{dataFolder + "/" + std::string(file)});
        ASSERT_EQ(other->readLine(), "held");
        db::SetWaitBounds(std::chrono::milliseconds(50), std::chrono::milliseconds(50));
    }
    void LetGo() {
        other->writeLine("go");
        EXPECT_EQ(other->wait(), 0);
        other.reset();
    }

    std::optional<testsupport::Child> other;
};

class RetryOnceLetGo : public ui::test::PromptScript {
public:
    std::function<void()> beforeRetry;

protected:
    int doMsgBox(const BoxRequest& box) override {
        const int answer = ui::test::PromptScript::doMsgBox(box);
        if (answer == ui::vbRetry && beforeRetry) {
            auto letGo = std::move(beforeRetry);
            beforeRetry = nullptr;
            letGo();
        }
        return answer;
    }
};
