// The "Load Query" window `loadquery`: the queries stored on the grid's table (FormArgs.ModeWord), in
// name order, with the three parts of the one chosen; OK runs it on the grid (the parts as the boxes
// hold them, edits included; nothing typed there is stored), Cancel and the close box put the grid's
// query back, Delete removes the chosen query after a question, as the list showed it (one changed at
// another station since is kept, and told).
#pragma once

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <array>

#include "office/dbwindow/queryscreen.h"
#include "office/dbwindow/storedqueries.h"
#include "office/core/state.h"
#include "platform/ui/boundlist.h"
#include "platform/ui/form.h"

class loadquery : public ui::Dialog {
public:
    loadquery(OfficeState& st, office::QueryScreen& grid, QWidget* parent = nullptr);

    void Form_Activate() override;
    void DBList1_Choose();  // a mouse button or key released in the list
    void Command1_Click();  // OK
    void Command2_Click();  // Cancel
    void Command3_Click();  // Delete
    // The name chosen in the list ("" with none).
    std::string chosen() const;

    QLabel* Label1 = nullptr;
    ui::BoundList* DBList1 = nullptr;
    std::array<QPlainTextEdit*, 3> Text1{};
    QPushButton *Command1 = nullptr, *Command2 = nullptr, *Command3 = nullptr;

protected:
    void reject() override { Command2_Click(); }

private:
    void showClauses(const std::string& name);
    OfficeState& st_;
    office::QueryScreen& grid_;
    office::GridQueryRecord saved_;
    office::StoredQueryList list_;
    // The query whose parts the boxes show, as read.
    std::string shownName_;
    office::StoredClauses shown_;
};
