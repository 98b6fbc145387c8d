// The backup window "Backup ": a drive (a mounted volume), a folder list below it and the path box that
// decides the destination; "&Backup" runs backup::Run, "&Exit" closes.
#pragma once

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <array>
#include <string>

#include "platform/ui/form.h"
#include "register/core/state.h"

class backit : public ui::Dialog {
public:
    explicit backit(RegisterState& st, QWidget* parent = nullptr);

    QComboBox* Drive1 = nullptr;
    QListWidget* Dir1 = nullptr;
    QLineEdit* Text1 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QLabel* Label5 = nullptr;
    std::array<QPushButton*, 2> Command1{};  // "&Backup", "&Exit"

    // The folder list's folder.
    const std::string& path() const { return path_; }
    // Shows `folder` in the folder list and its path in the path box; false (with the box) when it cannot
    // be read.
    bool setPath(const std::string& folder);

    void Form_Activate() override;
    void Drive1_Change();
    void Dir1_Change();
    void command1_Click(int index);

private:
    std::string driveOf(const std::string& folder) const;
    RegisterState& st_;
    std::string path_;
};

void ShowBackup(RegisterState& st, QWidget* parent);
