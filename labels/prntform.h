// prntform, the automatic printing window ("Printing..."), shown modally by selvodata. Once it is shown
// it runs the whole automatic printing run (labels/autoprint.h) and unloads itself; Cancel asks the run
// to stop at its next look. A later activation never starts a second run.
#pragma once

#include <QLabel>
#include <QPushButton>

#include "labels/autoprint.h"
#include "labels/preview.h"
#include "labels/state.h"
#include "platform/print/printer.h"
#include "platform/ui/form.h"

class prntform : public ui::Dialog, public labels::AutoPrintScreen {
public:
    prntform(LabelState& st, prn::Printer& printer, QWidget* parent);

    void Form_Load();
    void Form_Activate() override;
    void command1_Click();  // Cancel

    // labels::AutoPrintScreen
    void ShowDataSource(const std::string& text) override;
    void ShowTotal(const std::string& text) override;
    void ShowPlaced(const std::string& text) override;
    labels::Barcod& BarCode() override { return Barcode1->Control; }
    void LetEventsRun() override;
    bool CancelRequested() const override { return cancelRequested_; }

    QLabel* Label6 = nullptr;  // "Data Source:"
    QLabel* Label5 = nullptr;  // the source
    QLabel* Label1 = nullptr;  // "Number Of Labels to Print:"
    QLabel* Label3 = nullptr;  // the total
    QLabel* Label2 = nullptr;  // "Number Sent to Printer:"
    QLabel* Label4 = nullptr;  // the labels placed
    QLabel* Picture1 = nullptr;
    BarcodePreview* Barcode1 = nullptr;
    QPushButton* Command1 = nullptr;

    // Esc: ignored while the run goes (Cancel ends it).
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void run();

    LabelState& st_;
    prn::Printer& printer_;
    bool started_ = false;
    bool running_ = false;
    bool cancelRequested_ = false;
};
