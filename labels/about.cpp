/*
 * Builds a fixed-size box of five labels with constant texts and an OK button that closes it with
 * accept.
 */
#include "labels/about.h"

#include "common/posboth.h"
#include "labels/windowparts.h"
#include "platform/ui/geometry.h"

About::About(QWidget* parent) : ui::Dialog(parent) {
    setObjectName("About");
    setWindowTitle("Code Name: Vixel ");
    // CustomizeWindowHint drops the default title bar hints, so the bar carries a title but no
    // close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    ui::Resize(*this, 4695, 2115);
    // Must follow the resize, because it locks whatever size the dialog has at that moment.
    setFixedSize(size());
    const QColor text = palette().color(QPalette::WindowText);
    Label1 = labels::TextLabel(this, "Code Name: ", {"Arial", 8.25, true, false}, text, {945, 210, 1500, 255},
                               Qt::AlignRight | Qt::AlignVCenter);
    Label4 = labels::TextLabel(this, "Vixel", {"Arial", 18, true, false}, text, {2460, 105, 1500, 435});
    Label2 = labels::TextLabel(this, "Tavrin Systems", {"Arial", 8.25, false, false}, text, {1065, 600, 2535, 255},
                               Qt::AlignCenter);
    Label3 = labels::TextLabel(this, "Copyright Tavrin Systems.  All rights reserved.", {"Arial", 8.25, false, false},
                               text, {0, 1410, 4695, 255}, Qt::AlignCenter);
    Label5 = labels::TextLabel(this, "Release 1.0", {"Arial", 8.25, false, false}, text, {0, 1725, 4695, 255},
                               Qt::AlignCenter);
    OK = new QPushButton("&OK", this);
    // Centred: 4695 less the width of 1095 leaves 1800 on either side.
    ui::Move(*OK, 1800, 960, 1095, 375);
    // Lets Enter press OK.
    OK->setDefault(true);
    connect(OK, &QPushButton::clicked, this, [this] { OK_Click(); });
    suite::CenterForm(*this);
}

void About::OK_Click() { accept(); }
