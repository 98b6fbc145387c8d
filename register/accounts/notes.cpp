#include "register/accounts/notes.h"

#include "common/posboth.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/format.h"
#include "platform/ui/controls.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "platform/ui/modal.h"
#include "register/core/customer.h"
#include "register/core/opendb.h"

std::string NotesDateStamp() {
    const rt::Date now = rt::Now();
    return rt::Format(now, "medium date") + " / " + rt::Format(now, "hh:nn:ss AMPM");
}

Notes::Notes(RegisterState& st, QWidget* parent) : ui::Dialog(parent), st_(st) {
    setObjectName("Notes");
    setWindowTitle("Customer Notes");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    KeyPreview = true;
    ui::Resize(*this, 5805, 5985);

    Text1 = new QPlainTextEdit(this);
    Text1->setObjectName("Text1");
    Text1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Text1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1->setTabChangesFocus(true);
    ui::Move(*Text1, 240, 120, 5196, 4845);

    auto button = [this](const char* caption, int left) {
        auto* b = new QPushButton(caption, this);
        b->setAutoDefault(false);
        ui::Move(*b, left, 5100, 1800, 420);
        return b;
    };
    command2 = button("&Date Stamp", 960);
    command1 = button("&Close", 3000);
    QObject::connect(command1, &QPushButton::clicked, this, [this] { command1_Click(); });
    QObject::connect(command2, &QPushButton::clicked, this, [this] { command2_Click(); });
}

void Notes::Form_Load() {
    suite::CenterFullScreen(*this, parentWidget() ? ui::Top(*parentWidget()->window()) : 0);
    // A failure of the opening or the read leaves PostFailed at 1 as the caller knew it; the window
    // keeps its own note of it.
    const int16_t before = st_.DialogExchange.PostFailed;
    st_.DialogExchange.PostFailed = 0;
    std::string notes;
    if (OpenDb(st_, DbNumber::Customer)) getnotes(st_, notes);
    readFailed_ = st_.DialogExchange.PostFailed != 0;
    if (before != 0) st_.DialogExchange.PostFailed = before;
    read_ = notes;
    // Notes too long for the box show their beginning, read only: nothing is written over them here.
    const bool cut = ui::ShowMemo(*Text1, notes);
    command2->setEnabled(!cut);
    setWindowTitle(cut ? QString::fromStdString("Customer Notes - " + ui::MemoCutText()) : QString("Customer Notes"));
    shown_ = Text1->toPlainText();
}

void Notes::command1_Click() {
    if (!readFailed_ && Text1->toPlainText() != shown_) {
        std::string notes = Text1->toPlainText().toStdString();
        // Written only over the notes as they were read; notes changed at another station meanwhile are
        // told and shown as they stand, the window staying open for the cashier's changes again.
        if (OpenDb(st_, DbNumber::Customer) && putnotes(st_, read_, notes) == NotesWrite::ChangedElsewhere) {
            Form_Load();
            return;
        }
    }
    done(QDialog::Accepted);
}

void Notes::command2_Click() {
    ui::SetClipboardText("");
    ui::SetClipboardText(NotesDateStamp());
    Text1->setFocus();
    Text1->insertPlainText(QString::fromStdString(ui::ClipboardText()));
}

void Notes::Form_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    if (KeyCode == ui::vbKeyF2) {
        KeyCode = 0;
        command2_Click();
    }
}

void Notes::Form_KeyPress(int& KeyAscii) {
    if (KeyAscii == 27) {
        KeyAscii = 0;
        command1_Click();
    }
}

void ShowNotes(RegisterState& st, QWidget* parent) {
    Notes w(st, parent);
    w.Form_Load();
    ui::RunModal(w);
}
