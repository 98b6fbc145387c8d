/*
 * Shows a modal list of printers and, on OK, stores the chosen device and port in StationSettings
 * and has SelectPrinter make it current. The constructor fills the list and the vectors devices_
 * and ports_ in step, so one row number serves all three, and entries must be added to them
 * together. The OK button, a double click and the Enter key share command1_Click, which may return
 * early and leave the list open. Nothing is written to the settings before its checks have passed.
 */
#include "register/receipts/printselect.h"

#include <QApplication>
#include <QStyle>
#include <filesystem>

#include "platform/print/printers.h"
#include "platform/runtime/errors.h"
#include "platform/ui/geometry.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"
#include "platform/ui/touchdialog.h"
#include "register/receipts/printerselect.h"

// `printer` may be null: the list then holds just "Printer Not Selected", and OK stores the choice
// without selecting a printer.
printselect::printselect(RegisterState& st, prn::Printer* printer, QWidget* parent)
    : ui::Dialog(parent), st_(st), printer_(printer) {
    setObjectName("printselect");
    setWindowTitle("Select Printer");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint);
    KeyPreview = true;
    ui::Resize(*this, 6735, 3180);

    List1 = new QListWidget(this);
    ui::Move(*List1, 315, 180, 3615, 2790);
    // The double click has already made its row current, so the OK handler reads the right entry.
    QObject::connect(List1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { command1_Click(); });

    command1 = touch::CommandButton(this, "OK");
    ui::Move(*command1, 4815, 225, 1455, 615);
    command2 = touch::CommandButton(this, "Cancel");
    ui::Move(*command2, 4815, 1170, 1455, 615);
    QObject::connect(command1, &QPushButton::clicked, this, [this] { command1_Click(); });
    QObject::connect(command2, &QPushButton::clicked, this, [this] { command2_Click(); });

    if (st_.Build == RegisterBuild::Keyboard)
        keyboardForm();
    else
        touchArrows();

    // Load: entry 0, then the installed printers.
    List1->addItem("Printer Not Selected");
    // The ending "ected" matters: SelectPrinter and CurrentPrinterText recognise this entry by it.
    // With another ending SelectPrinter would take the text for a printer that has been deleted.
    devices_.push_back("Printer Not Selected");
    ports_.push_back("N/A");
    if (printer_) {
        for (const prn::PrinterInfo& p : printer_->Printers()) {
            // Entry 0 counts in the size, so the loop stops after kMaxPrinters printers: with a
            // limit of 3 it breaks at size 4. The PDF entry comes after the loop and is added
            // regardless.
            if (devices_.size() > kMaxPrinters) break;
            List1->addItem(QString::fromStdString(p.deviceName + " on " + p.port));
            devices_.push_back(p.deviceName);
            ports_.push_back(p.port);
        }
        // Last, a PDF file: the one chosen before, or a file asked for at OK.
        const bool pdf = st_.StationSettings.PrinterDevice == prn::kPdfFileDevice;
        // Stored as the entry's port, so a PDF file chosen before matches the settings in the
        // search below and is offered again in the save dialog.
        const std::string file = pdf ? st_.StationSettings.PrinterPort : std::string();
        QString entry = QString::fromUtf8(prn::kPdfFileDevice);
        if (pdf) entry += QString::fromStdString(" on " + file);
        List1->addItem(entry);
        devices_.push_back(prn::kPdfFileDevice);
        ports_.push_back(file);
    }
    // Row 0 stays current when no entry matches. Name and port must both agree, as one device name
    // may be listed on several ports.
    List1->setCurrentRow(0);
    for (size_t i = 0; i < devices_.size(); ++i) {
        if (devices_[i] == st_.StationSettings.PrinterDevice && ports_[i] == st_.StationSettings.PrinterPort) {
            List1->setCurrentRow(static_cast<int>(i));
            break;
        }
    }
}

// The touch build's two arrow buttons below the OK and Cancel buttons, in the function keys' colour.
void printselect::touchArrows() {
    const QStyle* style = QApplication::style();
    // The index is the one Tnumber1_Click reads: 1 moves up and 0 moves down.
    const struct {
        int index, left;
        QStyle::StandardPixmap picture;
    } arrows[] = {{1, 4455, QStyle::SP_ArrowUp}, {0, 5580, QStyle::SP_ArrowDown}};
    for (const auto& a : arrows) {
        auto* b = new ui::ColorButton("", this);
        // Without this a tap on an arrow would take the keyboard focus from the list.
        b->setFocusPolicy(Qt::NoFocus);
        b->setFont(QFont("Times New Roman", 18, QFont::Bold));
        b->setPicture(style->standardIcon(a.picture).pixmap(32, 32));
        ui::Move(*b, a.left, 2115, 760, 840);
        // Copied so that the handler holds the number itself; `a` refers to a local array that is
        // gone when a button is clicked.
        const int index = a.index;
        QObject::connect(b, &QPushButton::clicked, this, [this, index] { Tnumber1_Click(index); });
        Tnumber1[static_cast<size_t>(a.index)] = b;
    }
    for (ui::ColorButton* b : Tnumber1) b->setBackColor(st_.TouchSettings.FunctionKeyColour);
}

void printselect::Form_KeyPress(int& KeyAscii) {
    touch::EnterEscape(KeyAscii, {command1, [this] { command1_Click(); }}, {command2, [this] { command2_Click(); }});
}

void printselect::command1_Click() {
    const int row = List1->currentRow();
    // With no current row the settings are left alone and the window still closes as accepted.
    if (row >= 0 && static_cast<size_t>(row) < devices_.size()) {
        // A copy, so a cancelled or refused file name does not change the entry, and the next OK
        // offers the same name as before.
        std::string port = ports_[static_cast<size_t>(row)];
        if (devices_[static_cast<size_t>(row)] == prn::kPdfFileDevice) {
            ui::FileDialogRequest ask;
            ask.title = prn::kPdfFileDevice;
            ask.filter = "PDF Files (*.pdf)|*.pdf";
            ask.fileName = port;
            ask.overwritePrompt = false;  // a file of that name is kept: the receipts go beside it
            try {
                port = ui::Prompts().ShowSave(ask);
            } catch (const rt::RuntimeError&) {
                return;  // Cancel: the list stays open and nothing changes
            }
            // A file in a folder that is not there could never be written: refused, the list stays open.
            const std::filesystem::path folder = std::filesystem::path(port).parent_path();
            // With the error code the check does not throw; a folder that cannot be examined
            // counts as missing. A bare "receipts.pdf" has no folder part, so the current folder
            // is tested.
            std::error_code ec;
            if (!std::filesystem::is_directory(folder.empty() ? std::filesystem::path(".") : folder, ec)) {
                ui::MsgBox("The folder " + folder.string() + " does not exist.  Choose a PDF file in a folder that exists.",
                           ui::vbOKOnly + ui::vbExclamation, prn::kPdfFileDevice);
                return;
            }
        }
        // Both settings must be in place before SelectPrinter runs, because it searches by them.
        // It may also replace them with the current printer's name and port if the search fails
        // with an error.
        st_.StationSettings.PrinterDevice = devices_[static_cast<size_t>(row)];
        st_.StationSettings.PrinterPort = port;
        if (printer_) SelectPrinter(st_, *printer_);
    }
    done(QDialog::Accepted);
}

void printselect::command2_Click() { done(QDialog::Rejected); }

void printselect::Tnumber1_Click(int index) {
    List1->setFocus();
    // A step past either end is dropped: in a list of 5, up from row 0 gives -1 and down from row
    // 4 gives 5, and the selection stays.
    const int row = List1->currentRow() + (index == 1 ? -1 : 1);
    if (row >= 0 && row < List1->count()) List1->setCurrentRow(row);
}

// Returns nothing, so a caller finds the outcome in StationSettings. The window lives on the stack
// and is gone before its owner can be destroyed.
void ShowPrintSelect(RegisterState& st, prn::Printer* printer, QWidget* owner) {
    printselect w(st, printer, owner);
    ui::CenterFullScreen(w, owner ? ui::Top(*owner->window()) : 0);
    ui::RunModal(w);
}
