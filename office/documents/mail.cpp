/*
 * Lets the user choose customers and a sort order, lists them in a grid with their count, and
 * prints their address labels. Changes of options or Sort Code end in requery, which closes the
 * old recordset, opens a new one and binds it to the grid. Printing builds its selection from the
 * same options and SortCodeFilter as the list. The count may arrive later than the rows, so
 * counting_ ties each awaited count to its list.
 */
#include "office/documents/mail.h"

#include <QCoreApplication>
#include <QFont>
#include <QPointer>

#include "common/printsetup.h"
#include "office/documents/addoff.h"
#include "office/core/settings.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/captions.h"
#include "platform/ui/geometry.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"
#include "platform/ui/qtext.h"

mail::mail(OfficeState& st, prn::Printer& printer, QWidget* parent)
    : ui::Dialog(parent), st_(st), printer_(printer) {
    setObjectName("mail");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    ui::Resize(*this, 8910, 6030);
    auto font = [](double size, bool bold) {
        QFont f("MS Sans Serif");
        f.setPointSizeF(size);
        f.setBold(bold);
        return f;
    };
    Label2 = new QLabel("Address Labels", this);
    Label2->setFont(font(13.5, true));
    Label2->setStyleSheet("color: #0000ff;");
    ui::Move(*Label2, 4320, 225, 2420, 400);
    Picture1 = new QLabel(this);
    ui::Move(*Picture1, 6750, 135, 2040, 948);
    Label3 = new QLabel("Number of Labels Selected to Print:", this);
    Label3->setFont(font(9.75, false));
    Label3->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label3->setWordWrap(true);
    Label3->setStyleSheet("QLabel { background: #ffffc0; border: 1px solid black; }");
    ui::Move(*Label3, 660, 135, 2355, 870);
    Label4 = new QLabel(this);
    Label4->setObjectName("Label4");
    Label4->setFont(font(9.75, true));
    Label4->setAlignment(Qt::AlignCenter);
    // Label4 lies inside the area of Label3 and is created after it, so the count is drawn on top
    // of the yellow box.
    ui::Move(*Label4, 1230, 675, 1215, 255);
    Frame1[0] = new ui::Frame3D("Print Selection", this);
    ui::Move(*Frame1[0], 300, 1296, 4050, 1395);
    // Radio buttons exclude each other within one parent, so the two frames keep the selection and
    // the sort order as separate groups.
    Option2[0] = new ui::Option3D("Print a Label for &Every Customer", Frame1[0]);
    ui::Move(*Option2[0], 180, 270, 3700, 285);
    Option2[1] = new ui::Option3D("Pri&nt Selected Labels", Frame1[0]);
    ui::Move(*Option2[1], 180, 585, 3700, 285);
    Label1 = new QLabel("Where Sort Code Equals:", Frame1[0]);
    ui::Move(*Label1, 240, 960, 2370, 285);
    Text1 = new QLineEdit(Frame1[0]);
    Text1->setObjectName("Text1");
    Text1->setFont(font(9.75, false));
    ui::Move(*Text1, 2640, 930, 1290, 330);
    Frame2 = new ui::Frame3D("Sort Order", this);
    ui::Move(*Frame2, 4590, 1305, 4044, 1395);
    const char* sorts[] = {"Sort by &Last Name", "Sort by P&ostal Code", "Sort by &Customer Code"};
    for (int i = 0; i < 3; ++i) {
        Option1[static_cast<size_t>(i)] = new ui::Option3D(sorts[i], Frame2);
        ui::Move(*Option1[static_cast<size_t>(i)], 240, 270 + 330 * i, 3600, 285);
    }
    grdDataGrid = new ui::BoundGrid(this);
    grdDataGrid->setObjectName("grdDataGrid");
    grdDataGrid->setToolTip("Selected Mailing List");
    ui::Move(*grdDataGrid, 300, 2970, 8340, 2370);
    const char* buttons[] = {"&Print", "Print &Setup...", "E&xit", "&Apply", "Align La&bels"};
    // The positions follow the index, not the screen order: from left to right the buttons are
    // Print, Print Setup, Align Labels, Exit and Apply.
    const int x[] = {480, 2145, 5460, 7125, 3780};
    for (int i = 0; i < 5; ++i) {
        auto* b = new QPushButton(buttons[i], this);
        b->setObjectName(QString("Command1_%1").arg(i));
        b->setAutoDefault(false);
        ui::Move(*b, x[i], 5535, 1365, 375);
        connect(b, &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        Command1[static_cast<size_t>(i)] = b;
    }
    for (int i = 0; i < 2; ++i)
        connect(Option2[static_cast<size_t>(i)], &QRadioButton::clicked, this, [this, i] { Option2_Click(i); });
    for (int i = 0; i < 3; ++i)
        connect(Option1[static_cast<size_t>(i)], &QRadioButton::clicked, this, [this, i] { Option1_Click(i); });
    // textEdited fires only for the user's typing, so setting the text from code would not enable
    // Apply.
    connect(Text1, &QLineEdit::textEdited, this, [this] { Text1_Change(); });
    ui::On(Text1).LostFocus = [this] { Text1_LostFocus(); };
    ui::FitCaptions(*this);
}

// The grid is a child widget and outlives the members, so it must let go of rows_ before they are
// destroyed.
mail::~mail() { closeRows(); }

void mail::closeRows() {
    // The order matters: the grid drops its source before the rows are deleted, and the rows go
    // before the recordset they were built on is closed.
    grdDataGrid->setSource(nullptr);
    rows_.reset();
    try {
        if (rs_.isOpen()) rs_.Close();
        if (customers_.isOpen()) customers_.Close();
    } catch (const rt::RuntimeError&) {
    }
}

void mail::Form_Load() {
    ui::CenterForm(*this);
    setWindowTitle("Print Address Labels");
    // setChecked does not emit clicked, so no handler runs here and the first list needs its own
    // requery. The options must be set before it, because Selection reads them.
    Option2[0]->setChecked(true);
    Option1[0]->setChecked(true);
    requery(0);
    Label1->setEnabled(false);
    Text1->setEnabled(false);
    Command1[3]->setEnabled(false);
}

int mail::sortIndex() const {
    for (int i = 0; i < 3; ++i)
        if (Option1[static_cast<size_t>(i)]->isChecked()) return i;
    return 0;
}

office::LabelSelection mail::Selection(int sort) const {
    office::LabelSelection sel;
    sel.selected = Option2[1]->isChecked();
    sel.sortCode = SortCodeFilter;
    // The cast relies on LabelOrder having the same numbering as Option1: 0 last name, 1 postal
    // code, 2 customer code.
    sel.order = static_cast<office::LabelOrder>(sort);
    return sel;
}

// Replaces the list with one in the given order. The old rows are closed before the new ones are
// opened, so after a failed opening the grid stays without a source and the count shows 0.
void mail::requery(int sort) {
    const office::LabelSelection sel = Selection(sort);
    std::vector<db::Variant> values;
    const std::string sql = office::LabelQuery(sel, values);
    closeRows();
    try {
        customers_ = db::DBEngine::Workspaces(0).OpenDatabase(st_.Station.DataPath + "customer.mdb");
        // The first labels show at once; the keys of the rest are read on the window's later turns, and
        // the count of the labels is shown once they are all there: the rows the list holds.
        rs_ = customers_.OpenRecordset(sql, values, db::dbOpenSnapshot, db::dbKeysOnLaterTurns);
        rows_ = std::make_unique<RecordsetRows>(rs_);
        grdDataGrid->setSource(rows_.get());
        // Suppose list 1 is still being counted when list 2 opens: counting_ is then 2, and the
        // late notice carrying 1 is ignored.
        const int counting = ++counting_;
        if (!rs_.KeysUnderWay()) {
            showCount();
            return;
        }
        // Clears the previous list's count, which would otherwise stand beside the new rows until
        // their keys are read.
        Label4->clear();
        const QPointer<mail> window(this);
        // The notice is queued to the application object, so the label is set from its event loop
        // and not inside the recordset's callback. The QPointer turns null if the window is gone
        // by then.
        rs_.WhenKeysRead([window, counting] {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [window, counting] {
                    if (window && window->counting_ == counting) window->showCount();
                },
                Qt::QueuedConnection);
        });
    } catch (const rt::RuntimeError& e) {
        ui::MsgBox(e.description(), ui::vbOKOnly + ui::vbExclamation, suite::BoxTitle(st_));
        Label4->setText("0");
    }
}

void mail::showCount() {
    try {
        Label4->setText(QString::number(rs_.isOpen() ? rs_.RecordCount() : 0));
    } catch (const rt::RuntimeError& e) {
        ui::MsgBox(e.description(), ui::vbOKOnly + ui::vbExclamation, suite::BoxTitle(st_));
        Label4->setText("0");
    }
}

void mail::Option1_Click(int index) { requery(index); }

void mail::Option2_Click(int index) {
    const bool selected = index == 1;
    Label1->setEnabled(selected);
    Text1->setEnabled(selected);
    if (selected) Text1->setFocus();
    ui::DoEvents();
    // sortIndex is read after DoEvents, so a sort option clicked in the meantime is respected.
    requery(sortIndex());
}

// Typing alone changes neither SortCodeFilter nor the list; leaving the box or pressing Apply
// takes the text over.
void mail::Text1_Change() { Command1[3]->setEnabled(true); }

void mail::Text1_LostFocus() {
    SortCodeFilter = rt::Trim(Text1->text().toStdString());
    Command1[3]->setEnabled(false);
    ui::DoEvents();
    requery(sortIndex());
}

void mail::Command1_Click(int index) {
    switch (index) {
        case 0:
            // The labels read forward from the store as they are placed, not through the list's rows.
            if (rs_.isOpen() && office::PrintLabels(st_, printer_, customers_, Selection(sortIndex()))) {
                ui::DoEvents();
                requery(sortIndex());
                Command1[3]->setEnabled(false);
            }
            return;
        case 1:
            try {
                suite::PrintSetup(printer_);
            } catch (const rt::RuntimeError&) {
                // Cancel ends the click without a word.
            }
            return;
        case 2:
            reject();
            return;
        case 3:
            SortCodeFilter = rt::Trim(Text1->text().toStdString());
            requery(sortIndex());
            Command1[3]->setEnabled(false);
            return;
        case 4:
            // Mode 1 selects the address label offsets and must be set before the offsets window
            // opens.
            st_.FormArgs.ModeWord = 1;
            office::ShowAddOff(st_, this);
            return;
        default:
            return;
    }
}

namespace office {

// Form_Load fills the list before the modal loop starts. The window lives on the stack, so its
// destructor closes the recordset and database on return.
void ShowMail(OfficeState& st, prn::Printer& printer, QWidget* owner) {
    mail w(st, printer, owner);
    w.Form_Load();
    ui::RunModal(w);
}

}  // namespace office
