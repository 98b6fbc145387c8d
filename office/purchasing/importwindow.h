// The back office's product import window `import`: ten position boxes, the field count, Replace or
// Merge, and the run (office::importproducts) with its counters. While the run works the three buttons
// are disabled and the close box is ignored.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <string>

#include "office/purchasing/productimport.h"
#include "platform/files/filetable.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

class import : public ui::Dialog, public office::ProductImportScreen {
public:
    explicit import(OfficeState& st, QWidget* parent = nullptr);

    void Form_Load();
    void Text1_GotFocus(int Index);
    void Text1_LostFocus(int Index);
    void vaBtn1_Click(int Index);
    bool importproducts();

    void ShowCounts(int32_t imported, int32_t duplicates) override;
    void LetEventsRun() override;

    QLabel* Label2 = nullptr;
    std::array<QLabel*, office::kImportFields> Label1{};
    std::array<QLineEdit*, office::kImportFields> Text1{};
    QLabel* Label3 = nullptr;
    QLineEdit* Text2 = nullptr;
    ui::Frame3D* SSFrame1 = nullptr;
    std::array<ui::Option3D*, 2> SSOption1{};
    std::array<QPushButton*, 3> vaBtn1{};
    ui::Frame3D* SSFrame2 = nullptr;
    QLabel *Label4 = nullptr, *Label5 = nullptr, *Label6 = nullptr, *Label7 = nullptr;

protected:
    void closeEvent(QCloseEvent* e) override;
    void reject() override;

private:
    void openImportFile();
    void beginImport();

    OfficeState& st_;
    files::FileTable files_;
    int fileNo_ = 0;
    std::string path_;  // the import file open as fileNo_
    bool fileOpen_ = false;
    bool running_ = false;
    int16_t fieldCount_ = 0;
    bool heading_ = false;  // the open file's first record is a heading line, passed over by the run
    std::array<int16_t, office::kImportFields> positions_{};
};
