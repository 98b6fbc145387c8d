// The row of command buttons at the foot of the office's setup windows: plain buttons named
// "<name>_<index>", placed left to right in twips, none pressed by Enter (a window's Enter never acts
// before the check of the box being left), each click handed to the window's handler with its index.
#pragma once

#include <QPushButton>
#include <array>
#include <functional>
#include <string>

namespace office {

struct ButtonRowPlace {
    int left, top, width, height, step;  // twips; step: from one button's left to the next
};

QPushButton* RowButton(QWidget* parent, const std::string& name, int index, const char* caption,
                       const ButtonRowPlace& at, const std::function<void(int)>& click);

template <size_t N>
std::array<QPushButton*, N> ButtonRow(QWidget* parent, const std::string& name, const std::array<const char*, N>& captions,
                                      const ButtonRowPlace& at, const std::function<void(int)>& click) {
    std::array<QPushButton*, N> row{};
    for (size_t i = 0; i < N; ++i) row[i] = RowButton(parent, name, static_cast<int>(i), captions[i], at, click);
    return row;
}

}  // namespace office
