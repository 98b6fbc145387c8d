/*
 * Lets the ordering run drive the grid window through an adapter that lives for one menu click.
 * The first LetEventsRun locks the menu bar and the close box, and the destructor unlocks them
 * when the adapter goes out of scope.
 */
#include "office/purchasing/orderingwindow.h"

#include <QEvent>

#include "office/dbwindow/dbmain.h"
#include "office/purchasing/podialogs.h"
#include "platform/ui/modal.h"

DBMainOrdering::DBMainOrdering(OfficeState& st, DBMain& w) : st_(st), w_(w) {}

DBMainOrdering::~DBMainOrdering() {
    if (!running_) return;
    w_.removeEventFilter(this);
    w_.MenuBar->setEnabled(true);
}

office::GridScreen& DBMainOrdering::Grid() { return w_; }

void DBMainOrdering::reselect() {
    w_.Data1.RecordSource = w_.GridQuery().Source();
    refresh();
}

void DBMainOrdering::refresh() {
    w_.Data1.Refresh();
    // Set again after every refresh, so the grid shows the rows just read.
    w_.TDBGrid1->setSource(&w_.Data1.Rows());
    w_.TDBGrid1->setCurrentRow(0);
}

void DBMainOrdering::LetEventsRun() {
    if (!running_) {
        running_ = true;
        w_.MenuBar->setEnabled(false);
        w_.installEventFilter(this);
    }
    ui::DoEvents();
}

bool DBMainOrdering::eventFilter(QObject* watched, QEvent* e) {
    if (watched == &w_ && e->type() == QEvent::Close) {
        // Closing is swallowed because the run still holds a reference to the window.
        e->ignore();
        return true;
    }
    return QObject::eventFilter(watched, e);
}

std::string DBMainOrdering::ShowPOname() { return ::ShowPOname(st_, &w_); }

void ShowOrderingMenu(OfficeState& st, DBMain& w, int index) {
    DBMainOrdering screen(st, w);
    office::OrderingMenu(st, screen, index);
}
