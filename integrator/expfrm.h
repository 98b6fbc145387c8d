// expfrm: the customer export's progress window. It runs ExportCustomers (exportrun.h) once it is
// shown, reports the total and closes; after a failure only the error box shows.
#pragma once

#include <QGroupBox>
#include <QLabel>

#include "integrator/exportrun.h"
#include "integrator/state.h"
#include "platform/ui/form.h"

class expfrm : public ui::Dialog, public integrator::ExportScreen {
public:
    expfrm(IntegratorState& st, QWidget* parent);

    void Form_Activate() override;

    void ShowRecordNumber(int32_t number) override;
    void LetEventsRun() override;

    QLabel* Label1 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label13 = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void RunExport();

    IntegratorState& st_;
    bool started_ = false;
    bool running_ = false;
};
