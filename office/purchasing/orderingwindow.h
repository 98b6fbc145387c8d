// The grid window as the ordering menu sees it (office::OrderingScreen over DBMain): DBMain.PO_Click
// hands its clicks to office::OrderingMenu through it.
#pragma once

#include <QObject>

#include "office/purchasing/ordering.h"

class DBMain;

class DBMainOrdering : public QObject, public office::OrderingScreen {
public:
    DBMainOrdering(OfficeState& st, DBMain& w);
    ~DBMainOrdering() override;

    office::GridScreen& Grid() override;
    void reselect() override;
    void refresh() override;
    // While the rows are worked through, the window's menus and its close box do nothing: only Escape
    // and a click on the grid reach it.
    void LetEventsRun() override;
    std::string ShowPOname() override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    OfficeState& st_;
    DBMain& w_;
    bool running_ = false;
};

// DBMain.PO_Click.
void ShowOrderingMenu(OfficeState& st, DBMain& w, int index);
