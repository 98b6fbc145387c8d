/*
 * Offers three sheet layouts and an exit, and hands each choice to the shared label steps together
 * with the state and the screen. Each step answers with a bool, and the window unloads itself only
 * on true. Unload raises unloading_ before closing, and closeEvent reads that flag to tell the
 * program's own close from a click on the close box.
 */
#include "labels/form9.h"

#include <QCloseEvent>
#include <QPixmap>

#include "common/posboth.h"
#include "labels/pictures.h"
#include "labels/windowparts.h"
#include "platform/ui/geometry.h"

Form9::Form9(LabelState& st, labels::LabelScreen& screen) : ui::Window(nullptr), st_(st), screen_(screen) {
    setObjectName("Form9");
    setWindowTitle("Code Name: Vixel  --  Print Media");
    setWindowFlags(Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    ui::Resize(*this, 8040, 4515);
    Image1 = new QLabel(this);
    ui::Move(*Image1, 510, 480, 4365, 3435);
    Image1->setFrameShape(QFrame::Box);
    // The picture is made for the label's current size, so Image1 has to be placed before this
    // line.
    Image1->setPixmap(QPixmap::fromImage(labels::ProductPicture(Image1->size())));
    // The three texts lie inside Image1's area and are created after it, because Qt stacks later
    // siblings on top; made earlier, they would be hidden by the picture.
    Label2 = labels::TextLabel(this, "Code Name:", {"Arial", 18, true, false}, Qt::red, {765, 630, 2535, 735});
    Label3 = labels::TextLabel(this, "Vixel", {"Arial", 78, true, true}, Qt::red, {570, 1020, 4305, 1815}, Qt::AlignCenter);
    Label4 = labels::TextLabel(this, " Bar Code Printing for Windows", {"Arial", 8.25, false, false}, QColor(128, 0, 0),
                               {585, 3120, 1830, 630}, Qt::AlignCenter);
    Label4->setWordWrap(true);
    auto button = [this](const char* text, int top, void (Form9::*handler)()) {
        auto* b = new QPushButton(text, this);
        ui::Move(*b, 5100, top, 2745, 555);
        connect(b, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
        return b;
    };
    Command1 = button("30 Labels Per Page", 825, &Form9::Command1_Click);
    Command2 = button("80 Labels Per Page", 1575, &Form9::Command2_Click);
    Command3 = button("Full Page Any Coordinates", 2265, &Form9::Command3_Click);
    Command4 = button("Cancel/Exit", 3000, &Form9::Command4_Click);
}

void Form9::Form_Load() {
    screen_.ShowBackdrop();
    suite::CenterForm(*this);
    labels::PrintMediaLoad(st_);
}

void Form9::Command1_Click() {
    if (labels::ChooseMedia(st_, labels::Media::Sheet30, screen_)) Unload();
}
void Form9::Command2_Click() {
    if (labels::ChooseMedia(st_, labels::Media::Sheet80, screen_)) Unload();
}
void Form9::Command3_Click() {
    if (labels::ChooseMedia(st_, labels::Media::FullPage, screen_)) Unload();
}
void Form9::Command4_Click() {
    if (labels::CancelPrintMedia(st_, screen_)) Unload();
}

// close() delivers closeEvent before it returns, so the flag has to be set first; otherwise the
// event would be ignored and run Cancel/Exit instead. The flag is not lowered again.
void Form9::Unload() {
    unloading_ = true;
    close();
}

void Form9::closeEvent(QCloseEvent* event) {
    // The close box does what Cancel/Exit does and keeps the window from closing by itself; an unload
    // the program asks for goes through.
    if (unloading_) {
        event->accept();
        return;
    }
    // Refusing first makes staying open the default: when CancelPrintMedia returns false,
    // unloading_ is still false and the window remains.
    event->ignore();
    Command4_Click();
    // Cancel/Exit ended the program: the close in hand is the unload (a second close inside this one
    // would not go through).
    if (unloading_) event->accept();
}

void Form9::changeEvent(QEvent* event) {
    ui::Window::changeEvent(event);
    labels::FollowMinimise(*this, event, screen_);
}
