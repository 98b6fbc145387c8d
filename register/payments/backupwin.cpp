/*
 * Builds the modal backup window and carries the chosen destination to backup::Run. Picking a
 * drive or opening a list entry goes through setPath, which changes path_, the folder list and the
 * path box together, so path_ names the last folder that could be listed. The destination handed
 * to the backup is the text of the path box, so a path typed there counts without having been
 * listed first. ShowBackup keeps the window for the length of one modal run.
 */
#include "register/payments/backupwin.h"

#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QStorageInfo>
#include <QVBoxLayout>
#include <filesystem>

#include "platform/files/paths.h"
#include "platform/runtime/errors.h"
#include "platform/ui/geometry.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"
#include "platform/ui/touchdialog.h"
#include "register/payments/backup.h"

backit::backit(RegisterState& st, QWidget* parent) : ui::Dialog(parent), st_(st) {
    setObjectName("backit");
    setWindowTitle("Backup ");

    Drive1 = new QComboBox(this);
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes())
        if (volume.isValid() && volume.isReady()) Drive1->addItem(volume.rootPath());
    Dir1 = new QListWidget(this);
    Dir1->setMinimumSize(ui::tw(4200), ui::tw(2400));
    Text1 = new QLineEdit(this);
    Text1->setMinimumWidth(ui::tw(4200));
    Frame1 = new QGroupBox(this);
    auto* progress = new QVBoxLayout(Frame1);
    auto* caption = new QLabel("Backing Up:", Frame1);
    touch::SetFont(caption, 0, true);
    Label5 = new QLabel(Frame1);
    progress->addWidget(caption);
    progress->addWidget(Label5);
    Frame1->setVisible(false);
    Command1[0] = touch::CommandButton(this, "&Backup");
    Command1[1] = touch::CommandButton(this, "&Exit");

    auto* form = new QGridLayout;
    form->addWidget(new QLabel("Drive:", this), 0, 0);
    form->addWidget(Drive1, 0, 1);
    form->addWidget(Dir1, 1, 1);
    form->addWidget(new QLabel("Backup To:", this), 2, 0);
    form->addWidget(Text1, 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(Command1[0]);
    buttons->addWidget(Command1[1]);
    auto* top = new QVBoxLayout(this);
    top->addLayout(form);
    top->addWidget(Frame1);
    top->addLayout(buttons);
    touch::TabChain({Drive1, Dir1, Text1, Command1[0], Command1[1]});

    QObject::connect(Command1[0], &QPushButton::clicked, this, [this] { command1_Click(0); });
    QObject::connect(Command1[1], &QPushButton::clicked, this, [this] { command1_Click(1); });
    QObject::connect(Dir1, &QListWidget::itemActivated, this, [this](QListWidgetItem*) { Dir1_Change(); });

    // Loading: the drive of the program folder, the folder "Backup" under it (made when missing).
    adjustSize();
    ui::CenterForm(*this);
    const std::string start = backup::StartFolder(st);
    Drive1->setCurrentText(QString::fromStdString(driveOf(start)));
    setPath(start);
    // Connected last on purpose: setting the drive above would otherwise fire Drive1_Change, which
    // lists the drive's root and would replace the start folder.
    QObject::connect(Drive1, &QComboBox::currentTextChanged, this, [this] { Drive1_Change(); });
}

// Gives the mount point of the volume that holds the folder, in the same form as the entries of
// Drive1, so the result can be selected there.
std::string backit::driveOf(const std::string& folder) const {
    return QStorageInfo(QString::fromStdString(folder)).rootPath().toStdString();
}

bool backit::setPath(const std::string& folder) {
    try {
        const std::string resolved = files::ResolvePath(folder);
        QDir dir(QString::fromStdString(resolved));
        // Thrown before path_ or a widget is touched, so a refused folder leaves the former one on
        // show. A RuntimeError from ResolvePath ends in the same message box.
        if (!dir.exists() || !dir.isReadable()) throw rt::RuntimeError(rt::err::kPathNotFound);
        path_ = dir.absolutePath().toStdString();
        Dir1->clear();
        if (!dir.isRoot()) Dir1->addItem("..");
        for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase))
            Dir1->addItem(name);
        Text1->setText(QString::fromStdString(path_));
        return true;
    } catch (const rt::RuntimeError& e) {
        ui::MsgBox(e.description() + ". (ERROR: " + " " + std::to_string(e.number()) + ")",
                   ui::vbOKOnly + ui::vbInformation, RegisterTitle(st_));
        return false;
    }
}

void backit::Form_Activate() { Text1->setFocus(); }

void backit::Drive1_Change() {
    if (!setPath(Drive1->currentText().toStdString())) {
        // The combo box already shows the refused drive while path_ still holds the last good
        // folder. Without the blocker, setting the drive back would call Drive1_Change again and
        // list that drive's root instead of path_.
        const QSignalBlocker quiet(Drive1);
        Drive1->setCurrentText(QString::fromStdString(driveOf(path_)));
    }
}

void backit::Dir1_Change() {
    QListWidgetItem* item = Dir1->currentItem();
    if (!item) return;
    // Normalising resolves the ".." entry: from "/data/Backup" it gives "/data/". The argument is
    // complete before setPath clears the list, which deletes the item.
    setPath((std::filesystem::path(path_) / item->text().toStdString()).lexically_normal().string());
}

void backit::command1_Click(int index) {
    if (index == 1) {
        ui::SetMousePointer(RegisterPointer(st_));
        reject();
        return;
    }
    // The callback shows the name being backed up, and an empty name hides the frame. DoEvents
    // lets the window repaint while this click handler is still busy.
    const auto outcome = backup::Run(st_, Text1->text().toStdString(), [this](const std::string& name) {
        Frame1->setVisible(!name.empty());
        Label5->setText(QString::fromStdString(name));
        ui::DoEvents();
    });
    // With another outcome the window stays open, and the path can be changed for a further try.
    if (outcome == backup::Outcome::Closes) accept();
}

void ShowBackup(RegisterState& st, QWidget* parent) {
    backit window(st, parent);
    ui::RunModal(window);
}
