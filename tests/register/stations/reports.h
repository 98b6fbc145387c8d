// What a station in a child process tells the test, line by line: each sale ("sale START END RECORDED
// NUMBER", steady-clock milliseconds) and each box its cashier saw ("box AT RETRY BUSY TEXT", the text's line
// breaks, a carriage return's too, as " / "), then "end"; and the cashier that answers the boxes.
#pragma once

#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/strings.h"
#include "platform/ui/prompt_script.h"
#include "tests/register/stations/stations.h"
#include "tests/support/support.h"

namespace stationtest {

inline long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The cashier: every box kept with when it showed, whether it offered Retry and whether the station held
// the store as it showed; Retry where a box offers it (once `beforeRetry` has run: a pause, the link coming
// back), up to `retries` in a row, and the box's safe answer (OK) elsewhere.
class Cashier : public ui::ScriptedPrompts {
public:
    explicit Cashier(std::function<void()> beforeRetry = {}, int retries = 20)
        : ui::ScriptedPrompts([](const std::string&) {}), beforeRetry_(std::move(beforeRetry)), cap_(retries) {}
    struct Seen {
        std::string text;  // "text | title"
        bool retry = false, busy = false;
        long long at = 0;
    };
    std::vector<Seen> seen;

protected:
    int doMsgBox(const BoxRequest& box) override {
        Seen s{box.text + " | " + box.title, false, busy_, NowMs()};
        busy_ = false;
        for (int b : box.style.buttons) s.retry = s.retry || b == ui::vbRetry;
        seen.push_back(s);
        if (!s.retry || ++retries_ > cap_) {
            retries_ = 0;
            return box.style.safeAnswer;
        }
        if (beforeRetry_) beforeRetry_();
        return ui::vbRetry;
    }
    bool onBusyPrompt(ui::PromptKind, const std::string&, const std::string&, const ui::Caller&) override {
        busy_ = true;
        return true;
    }

private:
    std::function<void()> beforeRetry_;
    int cap_;
    bool busy_ = false;
    int retries_ = 0;
};

inline void SaySale(long long start, bool recorded, const std::string& number) {
    testsupport::ChildSay("sale " + std::to_string(start) + " " + std::to_string(NowMs()) + " " +
                          (recorded ? "1 " : "0 ") + rt::Trim(number));
}

inline void SayBoxes(const Cashier& cashier) {
    for (const Cashier::Seen& s : cashier.seen) {
        std::string text;
        for (size_t i = 0; i < s.text.size(); ++i) {
            if (s.text[i] == '\r' && i + 1 < s.text.size() && s.text[i + 1] == '\n') continue;
            text += s.text[i] == '\r' || s.text[i] == '\n' ? std::string(" / ") : std::string(1, s.text[i]);
        }
        testsupport::ChildSay("box " + std::to_string(s.at) + (s.retry ? " 1 " : " 0 ") + (s.busy ? "1 " : "0 ") +
                              text);
    }
}

struct Sale {
    long long start = 0, end = 0;
    bool recorded = false;
    std::string number;
};
struct Box {
    long long at = 0;
    bool retry = false, busy = false;
    std::string text;
};
struct Report {
    std::vector<Sale> sales;
    std::vector<Box> boxes;
    std::vector<std::string> other;  // any other line it said
    bool ended = false;
};

// Reads what a station says until its "end".
inline Report ReadReport(testsupport::Child& c) {
    Report r;
    for (std::string line = c.readLine(120000); line != "<timeout>" && !line.empty(); line = c.readLine(120000)) {
        if (line == "end") {
            r.ended = true;
            break;
        }
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "sale") {
            Sale s;
            int recorded = 0;
            in >> s.start >> s.end >> recorded >> s.number;
            s.recorded = recorded == 1;
            r.sales.push_back(s);
        } else if (word == "box") {
            Box b;
            int retry = 0, busy = 0;
            in >> b.at >> retry >> busy;
            b.retry = retry == 1;
            b.busy = busy == 1;
            std::getline(in, b.text);
            if (!b.text.empty() && b.text[0] == ' ') b.text.erase(0, 1);
            r.boxes.push_back(b);
        } else {
            r.other.push_back(line);
        }
    }
    return r;
}

// A station in a child process. args: program folder, station name, milliseconds to sell for. Opens the
// store and says "open"; from the test's next line sells a sale every 400 ms for that long, saying each;
// then its boxes and "end".
inline int PacedSales(const std::vector<std::string>& args, Cashier& cashier) {
    store::RegisterWithLayer();
    Register reg(args.at(0), args.at(1), &cashier);
    if (!reg.Open()) return 2;
    testsupport::ChildSay("open");
    testsupport::ChildHear();
    const long long until = NowMs() + std::stoll(args.at(2));
    while (NowMs() < until) {
        const long long start = NowMs();
        const bool recorded = reg.Sell();
        SaySale(start, recorded, reg.number);
        if (NowMs() < start + 400) std::this_thread::sleep_for(std::chrono::milliseconds(start + 400 - NowMs()));
    }
    SayBoxes(cashier);
    testsupport::ChildSay("end");
    return 0;
}

}  // namespace stationtest
