// The card entry window's test fixture: a register state with a card folder, a data folder and a recording
// receipt printer, the stand-in card program (tests/support/fakecard.h) started on the card folder as a
// real process, and the window opened through ShowCardWindow with a script of what is done in it.
// A test program that uses it declares the stand-in's child once: POS_TEST_CHILD(fakecard).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/enums.h"
#include "platform/print/recording.h"
#include "platform/runtime/dates.h"
#include "platform/ui/keys.h"
#include "platform/ui/testing.h"
#include "register/payments/cardexchange.h"
#include "register/payments/cardwindow.h"
#include "tests/support/support.h"

namespace cardtest {

namespace fs = std::filesystem;

inline const std::string kCard = "4111111111111111";
inline const std::string kExpiry = "0704";

// A swipe as a card reader types it: track 1 then track 2.
inline std::string Swipe(const std::string& member = "JONES/PAT") {
    return "%B" + kCard + "^" + member + "^0407101000000000000000?;" + kCard + "=04071010000000000?";
}

// The bytes the stand-in program reported after "read NAME ".
inline std::string Reported(const std::string& line) {
    const size_t at = line.find(' ', 5);
    std::string shown = at == std::string::npos ? "" : line.substr(at + 1);
    std::string bytes;
    for (size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] == '\\' && i + 1 < shown.size()) {
            const char c = shown[++i];
            bytes += c == '0' ? '\0' : c == 'r' ? '\r' : c == 'n' ? '\n' : c;
        } else {
            bytes += shown[i];
        }
    }
    return bytes;
}

struct Card : ::testing::Test {
    testsupport::TempDir tmp;
    RegisterState st;
    StationDevices devices;
    std::shared_ptr<prn::Recording> rec = std::make_shared<prn::Recording>();
    ui::test::PromptScript prompts;
    ui::test::ModalScript modals;
    std::string folder;  // the card folder, ending in "/"
    std::unique_ptr<testsupport::Child> program;
    std::vector<std::string> made;  // the printers made current, in order

    Card() {
        const fs::path app = tmp.path() / "app";
        fs::create_directories(app / "POSDATA");
        fs::create_directories(app / "posdata");
        fs::create_directories(tmp.path() / "card");
        fs::permissions(tmp.path() / "card", fs::perms::owner_all);  // the store's own, whatever the umask
        folder = (tmp.path() / "card").string() + "/";
        st.Build = RegisterBuild::Touch;
        st.Station.AppPath = app.string();
        st.Station.DataPath = (app / "posdata").string() + "/";
        st.Station.StationName = "REG2";
        st.Station.MoneyFormat = "$#,##0.00";
        st.Settings.Cells[SysDefCell::ChargeProgram] = 1;
        st.Settings.Captions[1] = "CORNER STORE";
        st.Settings.Captions[2] = "12 High Street";
        st.Numbering.NumberText = "001042";
        st.Cashier.ReceiptName = "Pat";
        st.TransHeader.RecordTime = "14:05:09";
        auto& c = st.ChargeSettings;
        c.ProgramFolder = folder;
        c.BaseName = "POS1";
        c.ProcessorCode = "PC01";
        c.MerchantNumber = "M0000123";
        c.SlipCopies = 1;
        c.SlipPrinter = "Default to Receipt Printer";
        c.ResultText = "APPROVED";
        c.ResultTest = 1;
        st.StationSettings.PrinterDevice = "Receipt";
        st.StationSettings.PrinterPort = "usb://r";
        auto recording = rec;
        devices.Printer = std::make_unique<prn::Printer>(
            [this, recording](const prn::PrinterInfo& p) {
                made.push_back(p.deviceName);
                return std::make_unique<prn::RecordingBackend>(recording);
            },
            std::vector<prn::PrinterInfo>{{"Receipt", "usb://r", "", true}, {"Slip", "usb://s", "", false}});
        rt::SetClock(rt::MakeDate(2026, 12, 13, 14, 5, 9));
    }
    ~Card() override {
        rt::ResetClock();
        rt::ResetSteadyClock();
    }

    void mode(int m) { st.Settings.Cells[SysDefCell::ChargeProgram] = static_cast<uint8_t>(m); }
    // Starts the stand-in card program on the card folder.
    void start(std::vector<std::string> answers) {
        answers.insert(answers.begin(), folder);
        program = std::make_unique<testsupport::Child>("fakecard", answers);
        ASSERT_EQ(program->readLine(), "ready");
    }
    // Opens the window (caller 0: the tender window, 1: a stand-alone charge) and acts on it.
    int16_t open(int16_t caller, Money amount, const std::function<void(Transaction&)>& act) {
        st.DialogExchange.DialogResult = caller;
        if (caller == 0) st.DialogExchange.ChargeAmount = amount;
        modals.Expect("Transaction", [&](QDialog& d) { act(static_cast<Transaction&>(d)); });
        return ShowCardWindow(st, devices, nullptr);
    }
    // Keys a number and confirms it with Enter, then keys the expiry.
    static void key(Transaction& w, const std::string& number, const std::string& expiry) {
        w.CCNumber->setFocus();
        ui::TypeText(w.CCNumber, number);
        ui::SendKey(w.CCNumber, ui::vbKeyReturn);
        ui::TypeText(w.CCDate, expiry);
    }
    static void process(Transaction& w) { ui::Click(w.TransOK1); }
    // A sale from the tender window: the card keyed with its expiry, and Process.
    int16_t keyedSale(Money amount = Money::fromCents(1250)) {
        return open(0, amount, [](Transaction& w) {
            key(w, kCard, kExpiry);
            process(w);
        });
    }
    // The time passes 30 seconds at each look at the clock: the 59-second question comes at once.
    void fastClock() {
        auto t = std::make_shared<double>(0);
        rt::SetSteadyClock([t] { return *t += 30; });
    }
    int delivered() const { return static_cast<int>(rec->Delivered().size()); }
    // Every file under the card, data and station folders holding the text.
    std::vector<std::string> filesHolding(const std::string& text) const {
        std::vector<std::string> found;
        for (const auto& e : fs::recursive_directory_iterator(tmp.path()))
            if (e.is_regular_file() && testsupport::ReadBytes(e.path()).find(text) != std::string::npos)
                found.push_back(e.path().filename().string());
        return found;
    }
    std::string slipText() const { return testsupport::ReadBytes(fs::path(st.Station.AppPath) / "POSDATA" / "Tempslip.tvy"); }
    std::string approvalBox(const std::string& result = "APPROVED") const {
        std::string r = result;
        r.resize(21, ' ');
        return " Result: " + r + "\nAUTH #: AUTH01          \n  REF #: REF0001         \r\rPress OK to Print Charge Slip.";
    }
};

}  // namespace cardtest
