// The About window of the Help menu: two pictures either side of OK, the default button.
#pragma once

#include <QLabel>
#include <QPushButton>

#include "platform/ui/form.h"
#include "register/core/state.h"

class About : public ui::Dialog {
public:
    explicit About(const RegisterState& st, QWidget* parent = nullptr);

    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QPushButton* OK = nullptr;  // "&OK"

    void OK_Click();
};

void ShowAbout(const RegisterState& st, QWidget* parent);
