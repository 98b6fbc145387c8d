// About, the label program's About window: the program's name, the maker, its notice and release.
#pragma once

#include <QLabel>
#include <QPushButton>

#include "platform/ui/form.h"

class About : public ui::Dialog {
public:
    explicit About(QWidget* parent = nullptr);

    void OK_Click();

    QLabel* Label1 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;  // the notice
    QLabel* Label5 = nullptr;  // the release
    QPushButton* OK = nullptr;
};
