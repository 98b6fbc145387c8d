// The back office's log-in window `password`: an employee ID and a password, OK and Exit. It closes
// only on a matching ID and password (OfficeUser.Level set) or through Exit (Rejected: the program
// ends). The check itself is office::CheckLogIn.
#pragma once

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

#include "office/core/state.h"

class password : public QDialog {
public:
    explicit password(OfficeState& st, QWidget* parent = nullptr);

    QLineEdit* Text1 = nullptr;  // employee ID, at most 11
    QLineEdit* Text2 = nullptr;  // password, at most 10, shown as "*"
    QPushButton* command3d1 = nullptr;  // "&OK"
    QPushButton* command3d2 = nullptr;  // "E&xit"

    void Command3D1_Click();
    void command3d2_Click();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    OfficeState& st_;
    int16_t justLoaded_ = 1;
};
