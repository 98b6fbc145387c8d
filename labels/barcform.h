// barcform, the splash window: shown modally once at start-up; its load opens the products when the
// connection is on and sets the message title and price format (labels::SplashLoad); its timer closes
// it after 4000 ms.
#pragma once

#include <QLabel>
#include <QTimer>

#include "labels/state.h"
#include "platform/ui/form.h"

class barcform : public ui::Dialog {
public:
    barcform(LabelState& st, QWidget* parent, int intervalMs = 4000);

    void Timer1_Timer();

    QLabel* Picture = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label3 = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    LabelState& st_;
};
