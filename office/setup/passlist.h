// The rights table editor `passlist`: the level cells of the register's functions on one page and of
// the back office's on the other, and the protection switch, edited in a working copy that "OK / Save"
// writes (GetSystemDefaults) and "Cancel" drops. The rules are office/setup/passlistrules.h.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <string>
#include <cstdint>

#include "office/setup/passlistrules.h"
#include "office/core/state.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

class passlist : public ui::Dialog {
public:
    explicit passlist(OfficeState& st, QWidget* parent = nullptr);

    std::array<QLineEdit*, office::kLevelBoxes> Text1{};
    std::array<QLabel*, office::kLevelBoxes> label1{};
    ui::Check3D* SSCheck1 = nullptr;
    QLabel* Label2 = nullptr;
    std::array<QPushButton*, 3> Command1{};  // "OK / Save", "Cancel", "More Passwords"

    void Text1_GotFocus(int index);
    void Text1_LostFocus(int index);
    void Command1_Click(int index);

    // 0 while the register page is shown.
    int16_t page() const { return page_; }

private:
    void Form_Load();
    void showregistercaptions();
    void showregisterlevels();
    void showofficecaptions();
    void showofficelevels();
    void takeregisterlevels();
    void takeofficelevels();
    void showlevels(const std::array<office::LevelBox, office::kLevelBoxes>& boxes, bool officePage);
    void takelevels(const std::array<office::LevelBox, office::kLevelBoxes>& boxes);

    OfficeState& st_;
    std::array<uint8_t, 101> levels_{};
    // What each box showed when its page was shown (a box that still shows it keeps its level as it is, a
    // level above 99 read from the file included), and what it held when it was last left (a refused text
    // gives way to it).
    std::array<std::string, office::kLevelBoxes> shown_{};
    std::array<std::string, office::kLevelBoxes> kept_{};
    int16_t page_ = 0;
};
