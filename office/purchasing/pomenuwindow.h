// The grid window as the purchase-order menu sees it (office::PurchaseOrderScreen over DBMain):
// DBMain.po2_Click hands its clicks to office::PurchaseOrderMenu through it.
#pragma once

#include "office/purchasing/pomenu.h"

class DBMain;

class DBMainPurchaseOrders : public office::PurchaseOrderScreen {
public:
    DBMainPurchaseOrders(OfficeState& st, DBMain& w) : st_(st), w_(w) {}

    office::GridScreen& Grid() override;
    office::ShownGrid Shown() override;
    void reselect() override;
    void refresh() override;
    void resetquery() override;
    void EnableZeroReceived(bool enabled) override;
    void ShowPoorder() override;
    void ShowMerch() override;
    // The purchase-order window; FormArgs.ModeWord holds its hand-back afterwards.
    void ShowPOPrint() override;

private:
    OfficeState& st_;
    DBMain& w_;
};

// DBMain.po2_Click.
void ShowPurchaseOrderMenu(OfficeState& st, DBMain& w, int index);
