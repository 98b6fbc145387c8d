/*
 * Builds the conversion window, gives the run its choices and shows its progress. The constructor
 * lays out the widgets, Form_Load takes the lock and shows the window, and a click on Begin
 * Conversion calls the run, which gets this object as its screen for reading the boxes and driving
 * the meter. The run works inside that click's call, so events delivered by LetEventsRun come in
 * the middle of it; running_ makes the click handlers and closeEvent turn them away.
 */
#include "convert/mainform.h"

#include <QCloseEvent>
#include <QFont>
#include <QPalette>

#include "common/filenames.h"
#include "common/onecopy.h"
#include "common/workdoubt.h"
#include "platform/ui/geometry.h"
#include "platform/ui/modal.h"
#include "platform/ui/qtext.h"

namespace {

using ui::Q;

QLabel* RightLabel(QWidget* parent, const char* text, int left, int top, int width, int height) {
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setPointSizeF(9.75);
    label->setFont(f);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    ui::Move(*label, left, top, width, height);
    return label;
}

}  // namespace

// An empty lockFolder is replaced by a folder worked out from programFolder_, the member: the
// parameter has been moved from by then. This needs programFolder_ to stay declared before
// lockFolder_, since members are filled in the order of declaration.
mainform::mainform(ConvertState& st, std::string programFolder, std::string lockFolder)
    : ui::Window(nullptr),
      st_(st),
      programFolder_(std::move(programFolder)),
      lockFolder_(lockFolder.empty() ? dev::InstanceLock::StationLockFolder(programFolder_) : std::move(lockFolder)) {
    // The station's folder: a batch whose save the server did not tell about is kept there across the
    // program's end (each run ends it), and asked about at its next start.
    st_.Station.AppPath = programFolder_;
    setObjectName("mainform");
    setWindowTitle(convert::kCaption);
    ui::Resize(*this, 7575, 6630);
    QFont small = font();
    small.setPointSizeF(8.25);
    setFont(small);

    Label1 = new QLabel("Convert Volmere to Selvo 2000", this);
    QFont big = Label1->font();
    big.setPointSizeF(13.5);
    big.setBold(true);
    Label1->setFont(big);
    Label1->setAlignment(Qt::AlignCenter);
    QPalette blue = Label1->palette();
    blue.setColor(QPalette::WindowText, QColor(0, 0, 255));
    Label1->setPalette(blue);
    ui::Move(*Label1, 360, 300, 6924, 372);

    Label2 = RightLabel(this, "Path to Volmere Files:", 312, 1080, 3012, 312);
    Text1Box = new QLineEdit(Q(convert::DefaultOldFolder()), this);
    ui::Move(*Text1Box, 3432, 1080, 2964, 312);
    Label3 = RightLabel(this, "Path to Selvo 2000 Files:", 312, 1620, 3036, 312);
    Text2Box = new QLineEdit(Q(convert::DefaultNewFolder(programFolder_)), this);
    ui::Move(*Text2Box, 3432, 1620, 2964, 312);

    Frame1 = new QGroupBox("Select Databases:", this);
    QPalette red = Frame1->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    Frame1->setPalette(red);
    ui::Move(*Frame1, 1800, 2160, 4476, 3132);
    // The position here is the index that Check1 answers for: 0 is sales totals, 5 layaways. It is
    // not the number in OldTable, where products are 1 and sales totals 6.
    const char* const captions[] = {"Convert Sales Totals Database ", "Convert Products Database ",
                                    "Convert Employee Database ", "Convert Customer Database ",
                                    "Convert Accounts Receivable Database", "Convert Layaway Database "};
    const int lefts[] = {2016, 2016, 2016, 1992, 2016, 2016};
    const int tops[] = {2460, 2880, 3360, 3840, 4320, 4800};
    for (int i = 0; i < 6; ++i) {
        Check1Box[static_cast<size_t>(i)] = new QCheckBox(captions[i], Frame1);
        // The frame's caption is red, its boxes are not.
        QPalette plain = Check1Box[static_cast<size_t>(i)]->palette();
        // A box takes on the frame's red as its child, so the plain colour is fetched from the
        // window's own palette.
        plain.setColor(QPalette::WindowText, palette().color(QPalette::WindowText));
        Check1Box[static_cast<size_t>(i)]->setPalette(plain);
        Check1Box[static_cast<size_t>(i)]->setChecked(true);
        // The arrays hold positions in the window, but a child is placed within its frame, so the
        // frame's corner is taken off: the first box goes to 2016 - 1800 = 216 and 2460 - 2160 =
        // 300.
        ui::Move(*Check1Box[static_cast<size_t>(i)], lefts[i] - 1800, tops[i] - 2160, 3836, 312);
    }
    Check2Box = new QCheckBox("Volmere POS Version is 2.2a (Uncheck for older Versions)", this);
    Check2Box->setChecked(true);
    ui::Move(*Check2Box, 1992, 5460, 5220, 312);

    Command1 = new QPushButton("&Begin Conversion", this);
    ui::Move(*Command1, 3048, 6060, 1908, 372);
    Command2 = new QPushButton("&Cancel", this);
    ui::Move(*Command2, 5280, 6060, 1908, 372);
    connect(Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });
}

mainform::~mainform() = default;

bool mainform::Form_Load() {
    // Taken before anything is shown or asked, so a refused copy ends without a window. The lock
    // is held as long as this object lives.
    lock_ = suite::TakeProgramLock(suite::fn::ConversionProgram, lockFolder_);
    if (!lock_) return false;
    ui::CenterForm(*this);
    show();
    // A conversion whose save the server did not tell about when the program last ran is asked about now,
    // and what became of it told: not only when the same table is converted again.
    suite::SettleKept(st_, convert::kCaption, {{"convert ", {}}});
    return true;
}

void mainform::Command1_Click() {
    // The run lets window events through between its batches: a second click, Cancel or the close box
    // must not start another run or unload the window under it.
    if (running_) return;
    running_ = true;
    // Disabling Frame1 disables the six check boxes inside it too.
    for (QWidget* w : std::initializer_list<QWidget*>{Text1Box, Text2Box, Frame1, Check2Box, Command1, Command2})
        w->setEnabled(false);
    const bool ended = convert::Command1_Click(st_, *this);
    // Must be cleared before close() below: closeEvent ignores the close while it is set, and the
    // window would stay open.
    running_ = false;
    for (QWidget* w : std::initializer_list<QWidget*>{Text1Box, Text2Box, Frame1, Check2Box, Command1, Command2})
        w->setEnabled(true);
    if (ended) close();
}

void mainform::Command2_Click() {
    if (running_) return;
    close();
}

void mainform::closeEvent(QCloseEvent* e) {
    if (running_) {
        e->ignore();
        return;
    }
    Meter.reset();
    e->accept();
}

std::string mainform::Text1() { return Text1Box->text().toStdString(); }
std::string mainform::Text2() { return Text2Box->text().toStdString(); }
// Takes 0 to 5; at() throws for anything else, a negative index included, as the cast makes it
// huge.
bool mainform::Check1(int index) { return Check1Box.at(static_cast<size_t>(index))->isChecked(); }
bool mainform::Check2() { return Check2Box->isChecked(); }

void mainform::ShowMeter(const std::string& title, const std::string& message) {
    // Meter owns the window although this form is its Qt parent. Members are destroyed before the
    // QWidget base, so the meter has left the list of children before the base deletes them.
    if (!Meter) Meter = std::make_unique<METER>(this);
    Meter->Show(title, message);
}

void mainform::DrawMeter(int32_t percent) {
    if (Meter) Meter->Draw(percent);
}

void mainform::HideMeter() {
    // Destroyed, not hidden, so the next ShowMeter builds a new one whose bar starts at 0.
    if (Meter && Meter->isVisible()) Meter.reset();
}

void mainform::LetEventsRun() { ui::DoEvents(); }
