// A touch register on a temporary copy of the sample store: the program folder with its "posdata"
// folder (station folder and data folder in one), the sample settings files, a fixed clock, a screen
// of 1024 x 768 pixels, scripted prompts and modal windows, and a recording printer and raw sink.
#pragma once

#include <QDialog>
#include <QRect>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/print/raw.h"
#include "platform/print/recording.h"
#include "platform/runtime/dates.h"
#include "platform/ui/geometry.h"
#include "platform/ui/testing.h"
#include "register/core/settingsfiles.h"
#include "register/core/signon.h"
#include "register/core/state.h"
#include "register/sales/cr.h"
#include "store/maker.h"
#include "tests/support/store_template.h"
#include "tests/support/support.h"

inline std::vector<ui::ScreenInfo> Pixels(int width, int height) {
    return {{QRect(0, 0, width, height), QRect(0, 0, width, height), "screen"}};
}

struct SalesStore : ::testing::Test {
    testsupport::TempDir tmp;
    std::string app, data;
    RegisterState st;
    ui::test::PromptScript prompts;
    ui::test::ModalScript modals;
    std::unique_ptr<ui::ScopedScreens> screens;
    std::shared_ptr<prn::Recording> recording = std::make_shared<prn::Recording>();
    // The raw jobs and port writes of the register (paper cut, drawer kick).
    std::shared_ptr<prn::RecordingRawSink> rawJobs = std::make_shared<prn::RecordingRawSink>();

    SalesStore() {
        rt::SetClock(rt::MakeDate(2026, 12, 13, 9, 30, 0));
        store::RegisterWithLayer();
        app = (tmp.path() / "app").string();
        data = (tmp.path() / "app" / "posdata").string();
        testsupport::CopySampleStore(app);
        screens = std::make_unique<ui::ScopedScreens>(Pixels(1024, 768));
    }
    ~SalesStore() override { rt::ResetClock(); }

    std::string file(const std::string& name) const { return data + "/" + name; }
    std::string read(const std::string& name) const { return testsupport::ReadBytes(file(name)); }
    void write(const std::string& name, const std::string& bytes) const { testsupport::WriteBytes(file(name), bytes); }

    RegisterEnvironment env() {
        RegisterEnvironment e;
        e.ProgramFolder = app;
        auto rec = recording;
        e.MakePrinter = [rec] {
            return std::make_unique<prn::Printer>(std::make_unique<prn::RecordingBackend>(rec),
                                                  prn::PrinterInfo{"Receipt", "usb://receipt", "Local Raw Printer", true});
        };
        e.MakeRawSink = [raw = rawJobs]() -> std::unique_ptr<prn::RawSink> {
            struct Shared : prn::RawSink {
                std::shared_ptr<prn::RecordingRawSink> to;
                void SendToQueue(const std::string& q, const std::string& t, std::string_view b) override {
                    to->SendToQueue(q, t, b);
                }
                void WriteToDevice(const std::string& p, std::string_view b) override { to->WriteToDevice(p, b); }
            };
            auto sink = std::make_unique<Shared>();
            sink->to = raw;
            return sink;
        };
        return e;
    }

    // Station cells of Localdef.tvy (the rest 0).
    void stationCells(std::initializer_list<std::pair<int, int>> cells) {
        std::string bytes = suite::SysDefFile::Blank();
        for (auto [n, v] : cells) bytes[static_cast<size_t>(n - 1)] = static_cast<char>(v);
        write("Localdef.tvy", bytes);
    }

    // The sample cashier signs on at the sign-on window.
    void expectSignOn(const std::string& id = "CASH", const std::string& pw = "1234") {
        modals.Expect("password", [=](QDialog& d) {
            auto& w = static_cast<password&>(d);
            w.Text1->setText(QString::fromStdString(id));
            w.Text2->setText(QString::fromStdString(pw));
            w.FirstEnterPending = 0;
            w.Command1_Click();
        });
    }
};

// The sales window with its own Enter, command keys and tender opening watched: a test that sets one of
// these sees the calls in place of what the window would run (the window's own runs while it is unset).
class WatchedCR : public CR {
public:
    using CR::CR;
    std::function<void()> onEnter;
    std::function<void(int)> onCommandKey;
    std::function<void()> onTender;

    void EnterLine() override { onEnter ? onEnter() : CR::EnterLine(); }
    void CommandKey(int keyCode) override { onCommandKey ? onCommandKey(keyCode) : CR::CommandKey(keyCode); }
    void OpenTender() override { onTender ? onTender() : CR::OpenTender(); }
};
