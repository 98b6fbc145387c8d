/*
 * Shows the splash picture with its labels, loads the start-up data and closes itself after a set
 * time. The constructor does the loading, and the timer starts when the window is shown, so
 * loading does not shorten the display.
 */
#include "labels/barcform.h"

#include <QPixmap>

#include "common/posboth.h"
#include "labels/pictures.h"
#include "labels/startup.h"
#include "labels/windowparts.h"
#include "platform/ui/geometry.h"

barcform::barcform(LabelState& st, QWidget* parent, int intervalMs) : ui::Dialog(parent), st_(st) {
    setObjectName("barcform");
    setWindowTitle("Code Name:  Vixel Bar Code Printing");
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    ui::Resize(*this, 8340, 6315);
    Picture = new QLabel(this);
    ui::Move(*Picture, 0, 0, 8340, 6315);
    // The label must have its size by now, since the picture is made to fit it. The text labels
    // are created afterwards and so lie above it.
    Picture->setPixmap(QPixmap::fromImage(labels::ProductPicture(Picture->size())));
    Label1 = labels::TextLabel(this, "Code Name: ", {"Arial", 36, true, true}, QColor(192, 0, 0), {360, 360, 4572, 972});
    Label2 = labels::TextLabel(this, "Vixel", {"Arial", 144, true, true}, Qt::red, {180, 900, 8175, 3015}, Qt::AlignCenter);
    Label4 = labels::TextLabel(this, "Bar Code Printing for Windows", {"Arial", 18, true, false}, QColor(128, 0, 0),
                               {240, 4980, 3255, 1095}, Qt::AlignHCenter | Qt::AlignTop);
    Label4->setWordWrap(true);
    Label3 = labels::TextLabel(this, "  Tavrin Systems", {"Times New Roman", 12, true, false}, Qt::yellow,
                               {0, 5850, 3495, 495});
    Timer1 = new QTimer(this);
    Timer1->setInterval(intervalMs);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
    // The load: centred, the products opened when connected, the title and price format set.
    suite::CenterForm(*this);
    labels::SplashLoad(st_);
}

void barcform::showEvent(QShowEvent* event) {
    ui::Dialog::showEvent(event);
    // A further show event while the timer runs does not restart the time.
    if (!Timer1->isActive()) Timer1->start();
}

void barcform::Timer1_Timer() {
    // A QTimer repeats by default, so it is stopped before accept() ends the modal loop.
    Timer1->stop();
    accept();
}
