// Every way out of the register ends its process, so that the register starts again at once on the
// machine. Each run is a real process of its own (this test program run as a child): the splash, the
// start-up on a temporary copy of the sample store, the event loop, and a way out taken inside it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWindow>
#include <string>
#include <vector>

#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompt_script.h"
#include "register/sales/imagefrm.h"
#include "tests/register/sales/till.h"

namespace {

// A register run in this process, as the program runs: args are the program folder, the lock folder and
// the way out ("escape": Esc on the empty entry box and Yes; "close": the title bar's close; "signon":
// Exit at the start-up sign-on). It says "up" when the sales screen waits for the first entry, "failure:
// ..." for each box or window that differs from the script, and "ended" once the event loop has returned.
POS_TEST_CHILD(run_register) {
    const std::string way = args.at(2);
    rt::SetClock(rt::MakeDate(2026, 12, 13, 9, 30, 0));
    store::RegisterWithLayer();
    auto fail = [](const std::string& m) { testsupport::ChildSay("failure: " + m); };
    ui::ScriptedPrompts prompts(fail);
    ui::ScopedPromptService promptScope(prompts);
    ui::ScriptedModals modals(fail);
    ui::ScopedModalDriver modalScope(modals);
    modals.Expect("password", [way](QDialog& d) {
        auto& w = static_cast<password&>(d);
        if (way == "signon") {
            w.Command2_Click();
            return;
        }
        w.Text1->setText("CASH");
        w.Text2->setText("1234");
        w.FirstEnterPending = 0;
        w.Command1_Click();
    });

    RegisterState st;
    RegisterEnvironment env;
    env.ProgramFolder = args.at(0);
    imagefrm splash(st, env, args.at(1));
    if (!splash.Form_Load()) {
        testsupport::ChildSay("ended");
        return 0;
    }
    testsupport::ChildSay("up");
    CR& cr = *splash.register_window();
    QTimer::singleShot(0, &cr, [&] {
        if (way == "escape") {
            prompts.ExpectBox("Exit Cash Register?").answer(ui::vbYes);
            cr.Text1->setFocus();
            ui::SendKey(cr.Text1, ui::vbKeyEscape);
        } else {
            // What the window manager sends when the title bar's close is pressed.
            cr.windowHandle()->close();
        }
    });
    const int code = QApplication::exec();
    testsupport::ChildSay("ended");
    return code;
}

using till::Till;

struct Exit : SalesStore {
    std::string locks = (tmp.path() / "locks").string();
    Exit() { std::filesystem::create_directories(locks); }

    // Runs the register by `way` and gives what it said; the process must have ended with 0.
    std::vector<std::string> run(const std::string& way) {
        testsupport::Child child("run_register", {app, locks, way});
        std::vector<std::string> said;
        for (;;) {
            const std::string line = child.readLine();
            if (line.empty()) break;
            said.push_back(line);
            if (line == "<timeout>") {
                child.kill();
                break;
            }
        }
        EXPECT_EQ(child.wait(), 0) << way;
        return said;
    }
};

TEST_F(Exit, EveryWayOutEndsTheProcessAndTheRegisterStartsAgain) {
    const std::pair<const char*, std::vector<std::string>> ways[] = {
        {"escape", {"up", "ended"}},
        {"close", {"up", "ended"}},
        {"signon", {"ended"}},
    };
    for (const auto& [way, said] : ways) {
        SCOPED_TRACE(way);
        EXPECT_EQ(run(way), said);
        // The next start is not refused as a second copy: it comes up, and goes again.
        EXPECT_EQ(run("escape"), (std::vector<std::string>{"up", "ended"}));
    }
}

// The title bar's close asks what the File menu's Exit asks before a sale in progress is lost.
TEST_F(Till, TheTitleBarCloseAsksBeforeASaleInProgressIsLost) {
    enter("1001");
    ASSERT_EQ(lines(), 1);
    for (int answer : {ui::vbNo, ui::vbCancel}) {
        prompts.ExpectBox("Exit Selvo Cash Register? - Current Transaction Will Be Lost!")
            .title("Selvo\u00ae Cash Register")
            .icon(ui::Icon::Question)
            .buttons(ui::vbYesNoCancel)
            .answer(answer);
        cr->windowHandle()->close();
        EXPECT_FALSE(cr->unloaded());
        EXPECT_TRUE(cr->isVisible());
        EXPECT_EQ(lines(), 1);
    }
    prompts.ExpectBox("Exit Selvo Cash Register? - Current Transaction Will Be Lost!").answer(ui::vbYes);
    cr->windowHandle()->close();
    EXPECT_TRUE(cr->unloaded());
    EXPECT_FALSE(cr->isVisible());
}

TEST_F(Till, TheTitleBarCloseWithNoSaleInProgressAsksNothing) {
    cr->windowHandle()->close();
    EXPECT_TRUE(cr->unloaded());
    EXPECT_FALSE(cr->isVisible());
}

}  // namespace
