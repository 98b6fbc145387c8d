// The label page editors Form80 and Form1 on screen with a recording printer and a fake backdrop, and
// the steps a person takes in them (typing into a box, leaving it, storing a label, selecting one).
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "labels/editorwindow.h"
#include "labels/labeldb.h"
#include "labels/prntform.h"
#include "labels/selvodata.h"
#include "labels/selvodmp.h"
#include "platform/print/printer.h"
#include "platform/print/recording.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "platform/ui/testing.h"
#include "tests/labels/fixture.h"

namespace labeltest {

using labels::Sheet;

// The backdrop as the editors see it: what they asked of it.
class FakeLabelScreen : public labels::LabelScreen {
public:
    void ShowBackdrop() override { ++backdropShown; }
    void HideBackdrop() override { ++backdropHidden; }
    void ShowSplash() override {}
    void ShowPrintMedia() override { ++printMedia; }
    void EndProgram() override { ended = true; }
    void ShowEditor(labels::Media) override {}

    int backdropShown = 0;
    int backdropHidden = 0;
    int printMedia = 0;
    bool ended = false;
};

// A work window's surroundings: the fake backdrop, the recording printer, the message title and colours.
class WorkWindowTest : public LabelTest {
protected:
    FakeLabelScreen screen;
    std::shared_ptr<prn::Recording> recording = std::make_shared<prn::Recording>();
    prn::Printer printer{std::make_unique<prn::RecordingBackend>(recording)};

    WorkWindowTest() {
        st.Station.MessageTitle = "Code Name: Vixel";
        st.LabelSettings.EntryBoxColour = 16711680;
        st.LabelSettings.BarCodeBoxColour = 65535;
    }
};

class Editor : public WorkWindowTest {
protected:
    ui::test::ModalScript modals;
    std::unique_ptr<LabelEditorWindow> w;

    ~Editor() override {
        if (w) w->Unload();
    }

    void open(Sheet sheet) {
        st.PrintMedia = sheet == Sheet::Up80 ? 4 : 1;
        if (sheet == Sheet::Up80) {
            w = std::make_unique<Form80>(st, screen, printer);
        } else {
            w = std::make_unique<Form1>(st, screen, printer);
        }
        w->Form_Load();
        ASSERT_TRUE(ui::ShowActive(*w));
        focus(w->Text1);
    }
    // The sample store's products, connected.
    void connectProducts() {
        testsupport::CopyStore(testsupport::StoreKind::SampleData, app);
        st.LabelSettings.ProductDbConnected = 1;
        st.PriceFormat = "########0.00";
        ASSERT_TRUE(labels::OpenProducts(st));
    }
    labels::LabelPage& page() { return w->Editor().Page(); }
    const labels::PageLabel& label(int i) { return page().Labels.at(static_cast<size_t>(i)); }
    std::string caption(int i) const { return w->Command1.at(static_cast<size_t>(i))->text().toStdString(); }
    static std::string text(const QWidget* box) { return static_cast<const QLineEdit*>(box)->text().toStdString(); }

    static void focus(QWidget* box) {
        box->setFocus(Qt::OtherFocusReason);
        ui::DoEvents();
    }
    // Typed into a box as keys, then left for the top-line box (or the code box when leaving that one).
    void type(QLineEdit* box, const std::string& keys) {
        focus(box);
        box->selectAll();
        ui::TypeText(box, keys);
    }
    void leave(QLineEdit* box) { focus(box == w->Text1 ? static_cast<QWidget*>(w->Text3) : w->Text1); }
    void quantity(const std::string& q) {
        focus(w->Text2);
        w->Text2->setText(QString::fromStdString(q));
        leave(w->Text2);
    }
    void add() { ui::Click(w->Command2); }
    // The manual connection window on screen, or nullptr.
    static selvodmp* manual() {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "selvodmp" && top->isVisible()) return static_cast<selvodmp*>(top);
        return nullptr;
    }
    // The automatic connection window on screen, or nullptr.
    static selvodata* automatic() {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "selvodata" && top->isVisible()) return static_cast<selvodata*>(top);
        return nullptr;
    }
    // Products with their "Bar Code Labels", and purchase-order rows with their quantity ordered.
    void products(const std::vector<std::tuple<const char*, const char*, int>>& rows) {
        for (const auto& [code, description, labels] : rows)
            addRow("products.mdb", "product1",
                   {{"Product Code", code}, {"Description One", description}, {"Standard Price", Money::fromWhole(1)},
                    {"Bar Code Labels", labels}});
    }
    void orders(const std::vector<std::tuple<const char*, const char*, int>>& rows) {
        for (const auto& [number, code, ordered] : rows)
            addRow("PO.mdb", "PO",
                   {{"PO Number", number}, {"Product Code", code}, {"Quantity Ordered", Money::fromWhole(ordered)}});
    }
    // prntform's run, from its own activation, to its unload; a second activation on the way.
    void runPrintWindow(std::function<void(prntform&)> after = nullptr) {
        modals.Expect("prntform", [after](QDialog& d) {
            auto& p = static_cast<prntform&>(d);
            EXPECT_EQ(p.windowTitle().toStdString(), "Printing...");
            p.activate();
            for (int i = 0; i < 200 && p.isVisible(); ++i) ui::DoEvents();
            if (after) after(p);
        });
    }
    void select(int i) { ui::Click(w->Command1.at(static_cast<size_t>(i))); }
    // A label stored through the boxes: code, top line (and price), then Add.
    void store(const std::string& code, const std::string& top, const std::string& price = "") {
        type(w->Text1, code);
        type(w->Text3, top);
        if (w->Text4) type(w->Text4, price);
        add();
    }
};

}  // namespace labeltest
