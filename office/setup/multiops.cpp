/*
 * Builds the second monitor's setup window, fills it from the station's file and saves it again.
 * The constructor makes the controls and then runs Form_Load, which reads the file into m_ and
 * shows it. Colours chosen through Command1_Click go into m_ at once, while the message, options
 * and interval stay in their controls until Command2_Click collects them and writes the file.
 */
#include "office/setup/multiops.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/enums.h"
#include "common/posboth.h"
#include "office/core/setupwindow.h"
#include "platform/runtime/errors.h"
#include "platform/ui/colors.h"
#include "platform/ui/prompts.h"

multiops::multiops(OfficeState& st, QWidget* parent) : ui::Dialog(parent), st_(st) {
    setObjectName("multiops");
    setWindowTitle("Second Monitor Setup");
    auto* layout = new QVBoxLayout(this);
    auto* messageRow = new QHBoxLayout;
    messageRow->addWidget(new QLabel("Message Text:", this));
    Text1 = new QLineEdit(this);
    Text1->setObjectName("Text1");
    Text1->setMinimumWidth(420);
    messageRow->addWidget(Text1);
    layout->addLayout(messageRow);

    Frame1 = new ui::Frame3D("Color Selection:", this);
    Frame1->setObjectName("Frame1");
    Frame1->setAutoFillBackground(true);
    auto* colours = new QGridLayout(Frame1);
    Label3 = new QLabel("Message Text", Frame1);
    Label4 = new QLabel("Transaction Text", Frame1);
    for (QLabel* l : {Label3, Label4}) {
        l->setAlignment(Qt::AlignCenter);
        l->setAutoFillBackground(true);
    }
    colours->addWidget(Label3, 0, 0);
    colours->addWidget(Label4, 0, 1);
    const char* buttons[] = {"Message Color", "Text Color", "Background Color"};
    for (int i = 0; i < 3; ++i) {
        auto* b = new QPushButton(buttons[i], Frame1);
        b->setObjectName(QString("Command1_%1").arg(i));
        b->setAutoDefault(false);
        // The lambda holds i by value, so a button still passes its own index, 0 to 2, after the
        // loop has ended.
        connect(b, &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
        Command1[static_cast<size_t>(i)] = b;
        colours->addWidget(b, 1, i);
    }
    layout->addWidget(Frame1);

    Check1 = new ui::Check3D("&Scroll Message", this);
    Check2 = new ui::Check3D("O&nly Show Slide Show ", this);
    Check3 = new ui::Check3D("&Don't Total Food Stamp Transactions", this);
    Check4 = new ui::Check3D("&Title Bar = Info on 1st Line of Receipt", this);
    int n = 1;
    for (ui::Check3D* c : {Check1, Check2, Check3, Check4}) {
        c->setObjectName(QString("Check%1").arg(n++));
        office::EnterToggles(c);
        layout->addWidget(c);
    }
    auto* intervalRow = new QHBoxLayout;
    intervalRow->addWidget(new QLabel("Slide Show Interval:", this));
    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    intervalRow->addWidget(Combo1);
    layout->addLayout(intervalRow);

    auto* row = new QHBoxLayout;
    Command2 = new QPushButton("&OK/Save", this);
    Command3 = new QPushButton("&Cancel", this);
    for (QPushButton* b : {Command2, Command3}) {
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
    connect(Command3, &QPushButton::clicked, this, [this] { Command3_Click(); });
    layout->addLayout(row);
    // The controls must exist by now: Form_Load fills them without checking for null.
    Form_Load();
}

void multiops::Form_Load() {
    for (const char* interval : office::IntervalCaptions()) Combo1->addItem(interval);
    m_ = office::InMonitorFile(st_);
    showColours();
    const suite::MonitorFile& v = m_.Values;
    Text1->setText(QString::fromStdString(v.MessageText));
    // An interval outside the list shows no entry and is written back as it was read.
    Combo1->setCurrentIndex(v.SlideInterval >= 0 && v.SlideInterval < Combo1->count() ? v.SlideInterval : -1);
    Check1->setChecked(v.ScrollMessage != 0);
    Check2->setChecked(v.SlideShowOnly != 0);
    // InMonitorFile has taken the title bar's 10 off, so a nonzero number here means the
    // food-stamp option alone.
    Check3->setChecked(v.FoodStampTitle != 0);
    Check4->setChecked(m_.TitleBar);
    // The hidden box keeps its check mark, so Command2_Click still writes back the loaded option
    // (any nonzero number as 1).
    if (st_.Settings.cell(SysDefCell::UseFoodStamps) == 0) Check3->hide();
    // The size is settled once the food-stamp box may have been hidden, and before the window is
    // centred.
    adjustSize();
    suite::CenterForm(*this);
}

void multiops::showColours() {
    const QColor back = ui::ToQColor(office::ColourValue(m_.Values.BackColour));
    auto paint = [&](QWidget* w, const QColor& fore) {
        QPalette p = w->palette();
        p.setColor(QPalette::Window, back);
        p.setColor(QPalette::WindowText, fore);
        w->setPalette(p);
    };
    paint(Label3, ui::ToQColor(office::ColourValue(m_.Values.MessageColour)));
    paint(Label4, ui::ToQColor(office::ColourValue(m_.Values.TextColour)));
    // The frame takes the new background but gets its own text colour passed back in, so that
    // colour stays.
    paint(Frame1, Frame1->palette().color(QPalette::WindowText));
}

void multiops::Command1_Click(int index) {
    // Index 0 edits the message colour, 1 the transaction text and any other the background. The
    // pointer lets one call read the old colour for the dialog and store the new one in the same
    // place.
    int32_t* value = index == 0 ? &m_.Values.MessageColour : index == 1 ? &m_.Values.TextColour : &m_.Values.BackColour;
    try {
        *value = office::StoredColour(ui::Prompts().ShowColor(office::ColourValue(*value)));
    } catch (const rt::RuntimeError&) {
        return;  // cancelled: nothing changes
    }
    showColours();
}

void multiops::Command2_Click() {
    suite::MonitorFile& v = m_.Values;
    v.ScrollMessage = Check1->isChecked() ? 1 : 0;
    v.SlideShowOnly = Check2->isChecked() ? 1 : 0;
    v.FoodStampTitle = Check3->isChecked() ? 1 : 0;
    m_.TitleBar = Check4->isChecked();
    // With no entry selected the index is -1 and the interval read from the file stays. The index
    // is what is stored: "10 Seconds" is saved as 4, not as 10.
    if (Combo1->currentIndex() >= 0) v.SlideInterval = static_cast<int16_t>(Combo1->currentIndex());
    v.MessageText = Text1->text().toStdString();
    // A failed write is reported and the window stays, so that nothing typed is lost.
    if (office::OutMonitorFile(st_, m_)) accept();
}

void multiops::Command3_Click() { reject(); }
