#include "office/dbwindow/loadquery.h"

#include <QItemSelectionModel>

#include "office/dbwindow/gridlogic.h"
#include "office/dbwindow/querybuilder.h"
#include "office/dbwindow/querybuttons.h"
#include "office/core/placement.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/cursor.h"
#include "platform/ui/geometry.h"
#include "platform/ui/prompts.h"

loadquery::loadquery(OfficeState& st, office::QueryScreen& grid, QWidget* parent)
    : ui::Dialog(parent), st_(st), grid_(grid), list_(st, st.FormArgs.ModeWord) {
    setObjectName("loadquery");
    setWindowTitle("Load Query");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ui::Resize(*this, 7200, 5400);
    Label1 = new QLabel("Saved Query List:", this);
    ui::Move(*Label1, 120, 120, 2600, 255);
    DBList1 = new ui::BoundList(this);
    DBList1->setObjectName("DBList1");
    ui::Move(*DBList1, 120, 420, 2600, 4320);
    DBList1->CurrentChanged = [this] { DBList1_Choose(); };
    connect(DBList1, &QListView::doubleClicked, this, [this] { Command1_Click(); });
    const char* heads[3] = {"SELECT", "WHERE", "ORDER BY"};
    for (int i = 0; i < 3; ++i) {
        auto* t = new QPlainTextEdit(this);
        t->setObjectName(QString("Text1_%1").arg(i));
        t->setToolTip(heads[i]);
        ui::Move(*t, 2880, 420 + i * 1480, 4200, 1360);
        Text1[static_cast<size_t>(i)] = t;
    }
    office::QueryButtons(*this, "&Delete", 4860);
    Command1->setDefault(true);
    office::CenterFullScreen(*this, 0);
    saved_ = grid_.Query();
}

void loadquery::showClauses(const std::string& name) {
    office::StoredClauses c;
    if (!office::ReadStoredClauses(st_, name, c)) return;
    Text1[0]->setPlainText(QString::fromStdString(c.Select));
    Text1[1]->setPlainText(QString::fromStdString(c.Where));
    Text1[2]->setPlainText(QString::fromStdString(c.Order));
    shownName_ = name;
    shown_ = std::move(c);
}

void loadquery::Form_Activate() {
    try {
        DBList1->setSource(&list_);
        // The first name is highlighted with its parts shown: OK takes it as it stands.
        if (DBList1->loadedRows() > 0) {
            DBList1->setCurrentRow(0);
            showClauses(DBList1->row(0).Key);
        }
    } catch (const rt::RuntimeError&) {
    }
}

void loadquery::DBList1_Choose() {
    const std::string name = chosen();
    if (!name.empty()) showClauses(name);
}

std::string loadquery::chosen() const {
    // The list may hold a current row the user never picked (given with the focus): only a selection counts.
    return DBList1->selectionModel()->hasSelection() ? DBList1->BoundText() : std::string();
}

void loadquery::Command1_Click() {
    const std::string name = chosen();
    if (name.empty()) return Command2_Click();
    const std::array<std::string, 3> boxes = {Text1[0]->toPlainText().toStdString(),
                                              Text1[1]->toPlainText().toStdString(),
                                              Text1[2]->toPlainText().toStdString()};
    if (office::RunSelectQuery(st_, grid_, boxes, saved_) != office::QueryRun::Ran) return;
    grid_.SetCaption(name);
    ui::SetMousePointer(ui::vbDefault);
    done(QDialog::Accepted);
}

void loadquery::Command2_Click() {
    grid_.Query().SelectPart = saved_.SelectPart;
    grid_.Query().WherePart = saved_.WherePart;
    grid_.Query().OrderPart = saved_.OrderPart;
    // The query the grid had, run again as every re-run is (its bounds and Esc); one stopped is said, and
    // the grid keeps its rows.
    try {
        grid_.runquery();
    } catch (const rt::RuntimeError& e) {
        if (office::IsStoppedQuery(e.number())) office::ShowQueryError(st_, e.number(), e.description());
    }
    done(QDialog::Rejected);
}

void loadquery::Command3_Click() {
    const std::string name = chosen();
    if (name.empty()) return;
    if (ui::MsgBox("Are you sure you want to delete this query: " + name, ui::vbYesNoCancel, suite::BoxTitle(st_)) !=
        ui::vbYes)
        return;
    // The row is deleted only as the list showed it; one whose parts could not be shown is read now.
    if (name != shownName_) showClauses(name);
    if (name != shownName_) return;
    office::DeleteStoredQuery(st_, name, shown_);
    try {
        DBList1->setSource(&list_);
    } catch (const rt::RuntimeError&) {
    }
}
