/*
 * Builds a small fixed-size dialog in code and runs it modally; the register state is read only
 * for the window title.
 */
#include "register/payments/aboutwin.h"

#include <QFont>
#include <QHBoxLayout>
#include <QStyle>

#include "platform/ui/geometry.h"
#include "platform/ui/modal.h"

About::About(const RegisterState& st, QWidget* parent) : ui::Dialog(parent) {
    setObjectName("About");
    setWindowTitle(QString::fromStdString(RegisterTitle(st)));
    // A fixed dialog frame, without minimize and maximize buttons.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    QFont font("MS Sans Serif");
    font.setPointSizeF(8.25);
    font.setBold(true);
    setFont(font);

    const int side = ui::tw(480);
    // Each label is a child of the dialog, so Qt deletes it with the window and the pointer kept
    // in the member needs no delete.
    auto picture = [&](QStyle::StandardPixmap which) {
        auto* l = new QLabel(this);
        l->setFixedSize(side, side);
        l->setPixmap(style()->standardIcon(which).pixmap(side, side));
        return l;
    };
    Image1 = picture(QStyle::SP_ComputerIcon);
    Image2 = picture(QStyle::SP_MessageBoxInformation);
    OK = new QPushButton("&OK", this);
    OK->setDefault(true);
    OK->setAutoDefault(true);
    QObject::connect(OK, &QPushButton::clicked, this, [this] { OK_Click(); });
    auto* row = new QHBoxLayout(this);
    row->addWidget(Image1);
    // This stretch and the one after OK have the same factor, so they share the spare width
    // equally and, with pictures of equal width, keep the button centred.
    row->addStretch(1);
    row->addWidget(OK);
    row->addStretch(1);
    row->addWidget(Image2);
    setFixedSize(ui::tw(4800), ui::tw(3375));
    ui::CenterForm(*this);
}

void About::OK_Click() { accept(); }

void ShowAbout(const RegisterState& st, QWidget* parent) {
    // A local object is enough because the modal run finishes before it goes out of scope; its
    // destructor also detaches it from the parent.
    About window(st, parent);
    ui::RunModal(window);
}
