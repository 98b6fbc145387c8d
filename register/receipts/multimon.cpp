/*
 * Paints the open transaction, a message band and pictures on the customer's window, driven from
 * two sides. Form_Load must run first: it reads the settings, hooks MultiMonitorDisplay into the
 * station devices and starts Timer1. Each call of the hook then shows a picture, fills the rows or
 * only sets Station.SlideShowOn. That flag links the hook to the timer: Timer1_Timer sees it go
 * from 0 to 1 and loads the slides through changeslide. Form_Unload takes back the hook and stops
 * the timer.
 */
#include "platform/ui/picturefile.h"
#include "platform/ui/qtext.h"
#include "register/receipts/multimon.h"

#include <QCloseEvent>
#include <QPixmap>
#include <QResizeEvent>

#include "common/filenames.h"
#include "platform/files/paths.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/strings.h"
#include "platform/ui/colors.h"
#include "platform/ui/geometry.h"

namespace {

using ui::Q;

QFont CourierNew(double points, bool bold) {
    QFont f("Courier New");
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

void Colour(QWidget& w, long fore, long back) {
    QPalette p = w.palette();
    p.setColor(QPalette::WindowText, ui::ToQColor(fore));
    p.setColor(QPalette::Window, ui::ToQColor(back));
    w.setPalette(p);
    w.setAutoFillBackground(true);
}

}  // namespace

Multimon::Multimon(RegisterState& st, StationDevices& devices, CustomerDisplayMenu& menu, QWidget* parent)
    : ui::Window(parent), st_(st), devices_(devices), menu_(menu) {
    setObjectName("Multimon");
    setWindowFlag(Qt::Window);
    // Qt deletes the window after an accepted close, so a pointer to it must not be used past that
    // point.
    setAttribute(Qt::WA_DeleteOnClose);

    Picture1 = new QLabel(this);
    Picture1->setObjectName("Picture1");
    Picture1->setFont(CourierNew(36, true));
    Picture1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label4 = new QLabel(this);
    Label4->setObjectName("Label4");
    Label4->setFont(CourierNew(36, true));
    Label4->setAlignment(Qt::AlignCenter);
    Picture2 = new QLabel(this);
    Picture2->setObjectName("Picture2");
    Picture2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Colour(*Picture2, ui::vbWindowText, ui::vbDesktop);
    Picture2->hide();
    for (int i = 0; i <= 12; ++i) {
        const auto k = static_cast<size_t>(i);
        Label1[k] = new QLabel(this);
        Label1[k]->setAlignment(Qt::AlignCenter);
        Label2[k] = new QLabel(this);
        Label2[k]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        Label3[k] = new QLabel(this);
        Label3[k]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        for (QLabel* l : {Label1[k], Label2[k], Label3[k]}) l->setFont(CourierNew(15.75, i == 12));
    }
    // Over the rows, under nothing but the pictures.
    Label5 = new QLabel(this);
    Label5->setObjectName("Label5");
    Label5->setFont(CourierNew(36, true));
    Label5->setAlignment(Qt::AlignCenter);
    Colour(*Label5, ui::vbRed, ui::vbBlack);
    Label5->hide();
    Picture2->raise();

    Timer1.setInterval(250);
    Timer1.setEnabled(false);
    Timer1.OnTimer = [this] { Timer1_Timer(); };
}

// Covers a window destroyed without a close event, for example by its parent; the hook would
// otherwise go on calling into a dead object. After a normal close this does nothing.
Multimon::~Multimon() { Form_Unload(); }

void Multimon::getsettings() {
    suite::MonitorFile m;
    suite::ReadMonitorFile(suite::StationFilePath(st_, suite::fn::Monitor), m);  // failed: the defaults
    const suite::MonitorOptions o = suite::SplitFoodStampTitle(m.FoodStampTitle);
    st_.MonitorSettings.SlideShowOnly = m.SlideShowOnly;
    st_.MonitorSettings.TitleFromReceipt = o.TitleFromReceipt;
    st_.MonitorSettings.NoFoodStampTotals = o.NoFoodStampTotals;
    // The blanks also keep the scroll text from being empty when no message is set, so showmessage
    // has a length to wrap at.
    m.MessageText = std::string(kMessageLeadBlanks, ' ') + m.MessageText;
    Settings = m;
}

void Multimon::Form_Load() {
    // 1.
    getsettings();
    SlideTicks = suite::SlideTicks(Settings.SlideInterval);
    ui::Move(*this, 1230, 1020, 9450, 6765);
    const int width = ui::ToTwips(this->width());
    const int height = ui::ToTwips(this->height());
    // 2. The message band: scrolling or still.
    for (QLabel* band : {Picture1, Label4}) {
        ui::Move(*band, 0, 100, width, 915);
        Colour(*band, Settings.MessageColour, Settings.BackColour);
    }
    if (Settings.ScrollMessage != 0) {
        Picture1->show();
        Label4->hide();
    } else {
        Picture1->hide();
        // Trim takes off the blanks getsettings put in front, which would push the centred text to
        // the right.
        Label4->setText(Q(rt::Trim(Settings.MessageText)));
        Label4->show();
    }
    // 3.
    ui::Move(*Label5, 1000, height / 2 - 500, width - 2000, 915);
    Label5->setText("ID Required");
    Label5->hide();
    // 4.
    Colour(*this, Settings.TextColour, Settings.BackColour);
    ui::Move(*Picture2, 500, 0, width - 1000, height);
    // 5. and 6. The content rows 0 to 11 and the heading row 12.
    const int lefts[3] = {60, 1560, 7100};
    const int widths[3] = {1275, 5295, 2115};
    for (int i = 0; i <= 12; ++i) {
        const auto k = static_cast<size_t>(i);
        // In twips: the heading ends at 1020 + 405 = 1425, where row 0 begins; row 11 starts at
        // 1425 + 405 * 11 = 5880 and ends at 6285, inside the window's 6765.
        const int top = i == 12 ? 1020 : 1425 + 405 * i;
        QLabel* cols[3] = {Label1[k], Label2[k], Label3[k]};
        for (int c = 0; c < 3; ++c) {
            ui::Move(*cols[c], lefts[c], top, widths[c], 405);
            Colour(*cols[c], Settings.TextColour, Settings.BackColour);
        }
    }
    const bool heading = Settings.LastItem == 0;
    Label1[12]->setText(heading ? "QTY" : "");
    Label2[12]->setText(heading ? " DESCRIPTION" : "");
    Label3[12]->setText(heading ? "PRICE " : "");
    // 7.
    setWindowTitle(Q(CustomerDisplayTitle(st_, rt::Today())));
    // 8.
    loaded_ = true;
    // loaded_ is set before this because showing can deliver resize events, which resizeEvent
    // drops until then.
    show();
    Timer1.setEnabled(true);
    // The lambda holds a bare this, so Form_Unload has to empty the hook before the object goes.
    devices_.MultiMonitorDisplay = [this] { MultiMonitorDisplay(); };
    // 9.
    if (st_.MonitorSettings.SlideShowOnly == 1) st_.Station.SlideShowOn = 1;
}

void Multimon::Form_Resize() {
    const int width = ui::ToTwips(this->width());
    const int height = ui::ToTwips(this->height());
    ui::Move(Settings.ScrollMessage != 0 ? *Picture1 : *Label4, 0, 100, width, 915);
    ui::Move(*Picture2, 0, 0, width, height);
}

void Multimon::resizeEvent(QResizeEvent* e) {
    ui::Window::resizeEvent(e);
    if (loaded_) Form_Resize();
}

void Multimon::closeEvent(QCloseEvent* e) {
    Form_Unload();
    ui::Window::closeEvent(e);
}

void Multimon::Form_Unload() {
    // A window that was not loaded leaves the hook, the flag and the menu alone. unloaded_ is set
    // before the calls that follow, so a close, the destructor and a callback that closes again
    // run them only once.
    if (!loaded_ || unloaded_) return;
    unloaded_ = true;
    Timer1.setEnabled(false);
    devices_.MultiMonitorDisplay = nullptr;
    st_.Station.CustomerDisplayOn = 0;
    menu_.CustomerDisplayClosed();
}

bool Multimon::showPicture(const std::string& path) {
    const QPixmap picture = QPixmap::fromImage(ui::ReadPicture(files::ResolvePath(path)));
    // Leaves before Picture2 is touched, so what it showed stays and the caller can try another
    // file.
    if (picture.isNull()) return false;
    Picture2->setText("");
    Picture2->setPixmap(picture);
    Picture2->show();
    Picture2->raise();
    return true;
}

void Multimon::MultiMonitorDisplay() {
    if (!loaded()) return;
    // 1.
    if (st_.MonitorSettings.SlideShowOnly != 0) {
        // No slide is loaded here; the next tick of Timer1 notices the flag and does it.
        st_.Station.SlideShowOn = 1;
        return;
    }
    // 2. Between sales: a picture or the slide show, as the menu's items say.
    if (st_.TransHeader.LineCount == 0) {
        // Tried in the order open, closed, slide show. A ticked picture that fails to load does
        // not return, so the next item gets its turn, and the rows come last.
        if (menu_.ShowOpenChecked() && showPicture(DisplayPicturePath(st_, "open.bmp"))) return;
        if (menu_.ShowClosedChecked() && showPicture(DisplayPicturePath(st_, "closed.bmp"))) return;
        if (menu_.SlideShowChecked()) {
            st_.Station.SlideShowOn = 1;
            return;
        }
    }
    // 3. and 4.
    Picture2->hide();
    // With the flag left at 1, the next slide due would bring Picture2 back over the rows.
    st_.Station.SlideShowOn = 0;
    showRows(CustomerDisplayRowsFor(st_));
}

void Multimon::showRows(const CustomerDisplayRows& rows) {
    for (int r = 0; r < kCustomerDisplayRows; ++r) {
        const auto k = static_cast<size_t>(r);
        const CustomerDisplayRow& row = rows[k];
        Label1[k]->setText(Q(row.Qty));
        Label2[k]->setText(Q(row.Description));
        Label3[k]->setText(Q(row.Price));
        Label2[k]->setAlignment((row.Summary ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        // Bold is set both ways, since a row that held a summary may hold a sale line at the next
        // refresh.
        for (QLabel* l : {Label2[k], Label3[k]}) {
            QFont f = l->font();
            f.setBold(row.Summary);
            l->setFont(f);
        }
    }
}

// A tick either changes the slide or moves the message, not both. At 250 ms a tick, a SlideTicks
// of 8 gives a new slide every 2 seconds.
void Multimon::Timer1_Timer() {
    // 1.
    if (++TickCount > 240) TickCount = 0;
    const int16_t slideShow = st_.Station.SlideShowOn;
    if (WasSlideShow == 0 && slideShow == 1) {
        // 2. The slide show has just begun.
        TickCount = 0;
        WasSlideShow = 1;
        changeslide();
    } else if (TickCount == SlideTicks && slideShow == 1) {
        // 3.
        changeslide();
        TickCount = 0;
        WasSlideShow = 1;
    } else {
        // 4.
        WasSlideShow = slideShow;
        if (Settings.ScrollMessage != 0) showmessage();
    }
}

void Multimon::showmessage() {
    if (ScrollText.empty()) {
        ScrollPosition = 1;
        ScrollText = Settings.MessageText;
    }
    Picture1->setText(Q(ScrollLine(ScrollText, ScrollPosition)));
    // Positions start at 1 and wrap past the end: 15 blanks and "Welcome" make 22 characters, so
    // one round takes 22 steps, about 5.5 seconds.
    if (++ScrollPosition > static_cast<int>(rt::Len(ScrollText))) ScrollPosition = 1;
}

void Multimon::changeslide() {
    for (;;) {
        // 1.
        for (int tries = 0; tries < 10; ++tries) {
            SlideNumber = SlideNumber >= 999 ? 1 : SlideNumber + 1;
            if (showPicture(SlidePicturePath(st_, SlideNumber))) return;
        }
        // 2. A gap of ten numbers after slides were found: the search starts again at Slide1.
        if (SlideNumber > 10) {
            // With slides 1 to 12, the call after Slide12 fails on 13 to 22, goes back to 0 here
            // and shows Slide1. The loop ends because a failed round from 0 leaves SlideNumber at
            // 10, which is not above 10.
            SlideNumber = 0;
            continue;
        }
        break;
    }
    // 3.
    SlideNumber = 0;
    Picture2->setPixmap(QPixmap());
    Picture2->setText("No Slides Found");
    Picture2->show();
    Picture2->raise();
}
