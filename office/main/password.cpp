/*
 * Runs the log-in dialog from key press to result. The constructor builds two text boxes and two
 * buttons and watches the boxes through eventFilter, which colours the focused one. Enter and the
 * OK button both end in Command3D1_Click, which hands the typed values to office::CheckLogIn and
 * accepts the dialog only on LoggedIn; Escape and Exit reject it. The flag justLoaded_ links the
 * two paths: while it is still 1, OK only moves on to the password box.
 */
#include "office/main/password.h"

#include <QCloseEvent>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>

#include "common/posboth.h"
#include "office/main/startup.h"
#include "platform/ui/modal.h"

password::password(OfficeState& st, QWidget* parent) : QDialog(parent), st_(st) {
    setObjectName("password");
    setWindowTitle(QString::fromStdString(st.Station.MessageTitle));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* grid = new QGridLayout(this);
    auto* heading = new QLabel("Identification Required", this);
    heading->setAlignment(Qt::AlignCenter);
    QFont f = heading->font();
    f.setBold(true);
    heading->setFont(f);
    grid->addWidget(heading, 0, 0, 1, 2);
    grid->addWidget(new QLabel("Enter User ID:", this), 1, 0);
    Text1 = new QLineEdit(this);
    Text1->setObjectName("Text1");
    Text1->setMaxLength(11);
    grid->addWidget(Text1, 1, 1);
    grid->addWidget(new QLabel("Enter Password:", this), 2, 0);
    Text2 = new QLineEdit(this);
    Text2->setObjectName("Text2");
    Text2->setMaxLength(10);
    Text2->setEchoMode(QLineEdit::Password);
    grid->addWidget(Text2, 2, 1);
    command3d1 = new QPushButton("&OK", this);
    command3d2 = new QPushButton("E&xit", this);
    // With autoDefault off, a focused button does not take Enter itself; the key reaches
    // keyPressEvent, which treats it as OK even when Exit has the focus.
    command3d1->setAutoDefault(false);
    command3d2->setAutoDefault(false);
    grid->addWidget(command3d1, 3, 0);
    grid->addWidget(command3d2, 3, 1);
    connect(command3d1, &QPushButton::clicked, this, [this] { Command3D1_Click(); });
    connect(command3d2, &QPushButton::clicked, this, [this] { command3d2_Click(); });
    for (QLineEdit* box : {Text1, Text2}) box->installEventFilter(this);
    adjustSize();
    suite::CenterForm(*this);
    Text1->setFocus();
}

bool password::eventFilter(QObject* watched, QEvent* e) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && e->type() == QEvent::FocusIn) {
        box->setStyleSheet("color: black; background: yellow;");
        box->selectAll();
    } else if (box && e->type() == QEvent::FocusOut) {
        box->setStyleSheet("color: black; background: white;");
        // Once the ID box has lost the focus, the next OK is a real check and no longer a move to
        // Text2.
        if (box == Text1) justLoaded_ = 0;
    }
    return QDialog::eventFilter(watched, e);
}

void password::keyPressEvent(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: Command3D1_Click(); return;
        // Goes through the Exit handler because QDialog's own Escape handling would reject without
        // clearing Text2.
        case Qt::Key_Escape: command3d2_Click(); return;
        case Qt::Key_Up: suite::TabFocus(0); return;
        case Qt::Key_Down: suite::TabFocus(1); return;
        default: QDialog::keyPressEvent(e);
    }
}

// QDialog's handler would turn a close request such as Alt+F4 into a reject; ignoring the event
// keeps the window open.
void password::closeEvent(QCloseEvent* e) { e->ignore(); }

void password::Command3D1_Click() {
    if (justLoaded_ == 1) {
        justLoaded_ = 0;
        Text2->setFocus();
        ui::DoEvents();
        return;
    }
    std::string typed = Text2->text().toStdString();
    const office::LogInResult r = office::CheckLogIn(st_, Text1->text().toStdString(), typed);
    if (r == office::LogInResult::LoggedIn) {
        Text2->clear();
        accept();
        return;
    }
    // CheckLogIn has already shown its message. Text2 still holds the refused password, and
    // eventFilter selects it as the focus arrives, so typing replaces it. After the other failures
    // the focus is not moved.
    if (r == office::LogInResult::WrongPassword) {
        Text2->setFocus();
        ui::DoEvents();
    }
}

void password::command3d2_Click() {
    Text2->clear();
    reject();
}
