// The network setup's window shows its captions whole as the server and as a station, before and after
// "Identify Path To Server" (its explanation box answered, the open dialog answered with a net.id in a
// server's data folder).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "network/net1.h"
#include "tests/support/caption_walk.h"
#include "tests/support/support.h"

namespace {

// The way out, but the open dialog chooses `chosen`.
class ChooseNetId : public testsupport::WayOut {
public:
    std::string chosen;

protected:
    std::optional<std::string> doOpen(const ui::FileDialogRequest&) override { return chosen; }
};

TEST(NetworkCaptions, TheSetupWindowShowsItsCaptionsWholeAsServerAndAsStation) {
    testsupport::TempDir tmp;
    const std::string app = (tmp.path() / "app").string();
    const std::string locks = (tmp.path() / "locks").string();
    const std::string server = (tmp.path() / "server" / "DORVAN32" / "POSDATA").string() + "/";
    std::filesystem::create_directories(app);
    std::filesystem::create_directories(locks);
    std::filesystem::create_directories(server);
    testsupport::WriteBytes(server + "net.id", "");
    ChooseNetId answers;
    answers.chosen = server + "net.id";
    ui::ScopedPromptService useAnswers(answers);
    testsupport::Walker walker;
    ui::ScopedModalDriver useWalker(walker);
    NetworkState st;
    Net1 w(st, app, locks, [] {
        prn::PrinterInfo printer;
        printer.deviceName = "Receipts";
        return printer;
    });
    ASSERT_TRUE(w.Form_Load());
    testsupport::Look(w, "server", walker.cut, walker.seen);
    w.Option1[1]->click();
    testsupport::Look(w, "station", walker.cut, walker.seen);
    w.Command1->click();
    ASSERT_EQ(w.Label2->text().toStdString(), server);
    testsupport::Look(w, "station with a path", walker.cut, walker.seen);
    w.Command3->click();
    EXPECT_EQ(walker.seen.count("Net1"), 1u);
    EXPECT_EQ(walker.cut, std::vector<std::string>{});
}

}  // namespace
