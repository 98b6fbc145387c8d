// The lock tests' cashier: answers the boxes as scripted, and before a Retry has the other station let
// go, as a cashier waits for it before pressing Retry.
//
//   RetryOnceLetGo script;
//   script.beforeRetry = [&] { LetGo(); };
//   script.ExpectBox(lockText).answer(ui::vbRetry);
#pragma once

#include <functional>
#include <utility>

#include "platform/ui/prompt_script.h"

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
