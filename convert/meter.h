// METER, the conversion's progress window: a caption, a message and a blue bar that grows in whole
// percents, its " n%" text dark on the background and white on the bar. The arithmetic (when the bar
// moves) is the run's (convertrun.h); this window only draws what it is given.
#pragma once

#include <QLabel>
#include <QWidget>
#include <cstdint>
#include <string>

class METER : public QWidget {
public:
    explicit METER(QWidget* owner = nullptr);

    // MeterShow: the caption and the message, the window shown (modeless) and drawn at once.
    void Show(const std::string& title, const std::string& message);
    // The bar `percent` wide (of 100), redrawn at once.
    void Draw(int32_t percent);
    int32_t Percent() const;

    QLabel* Label1 = nullptr;
    QWidget* Picture2 = nullptr;  // the bar area; its bar is Meterbox
};
