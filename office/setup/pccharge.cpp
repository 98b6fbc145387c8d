/*
 * Runs the two charge card setup windows: pccharge picks the card program, processor, folder and
 * slip printer, and pccharge2 holds the slip's comment lines and options. Their constructors only
 * build the controls, so Form_Load must be called before a window is shown. Both work on st_
 * directly; pccharge writes the charge file on OK, and pccharge2 hands its values over whichever
 * way it closes. Both override done, so that Form_Unload runs on accept and reject alike: in
 * pccharge it makes the slip printer current, in pccharge2 it collects the boxes.
 */
#include "office/setup/pccharge.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "common/enums.h"
#include "office/core/placement.h"
#include "office/core/setupwindow.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"

namespace {

constexpr int kTw = 15;  // twips per pixel

using office::SetText;
using office::Text;

// The top edge of the parent's window in twips, as CenterFullScreen is given it: a window 40
// pixels down gives 600, no parent gives 0.
int MainTop(const QWidget* parent) { return parent ? parent->window()->y() * kTw : 0; }

// A stand-in picture of a card program: its name on a panel in the frame's place.
QLabel* ProgramPicture(const char* name, QWidget* parent) {
    // The picture starts hidden because it shares a grid place with the frame; Form_Load and
    // Option1_Click choose which of them shows.
    auto* p = new QLabel(name, parent);
    p->setAlignment(Qt::AlignCenter);
    p->setFrameShape(QFrame::Panel);
    p->setFrameShadow(QFrame::Sunken);
    p->setStyleSheet("QLabel { background: #1f3f7f; color: white; font-size: 28pt; font-weight: bold; }");
    p->hide();
    return p;
}

}  // namespace

// ---- pccharge ----

pccharge::pccharge(OfficeState& st, prn::Printer& printer, QWidget* parent)
    : QDialog(parent), st_(st), printer_(printer) {
    setObjectName("pccharge");
    setWindowTitle("Charge Card Setup");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(9135 / kTw, 5640 / kTw);
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel("Charge Slip Printer:", this), 0, 0);
    Combo1 = new QComboBox(this);
    Combo1->setObjectName("Combo1");
    grid->addWidget(Combo1, 0, 1, 1, 2);
    grid->addWidget(new QLabel("Path to Charge Program:", this), 1, 0);
    Text1 = new QLineEdit(this);
    Text1->setObjectName("Text1");
    // Text1_LostFocus is run from eventFilter, which sees the box's events only once it is
    // installed here.
    Text1->installEventFilter(this);
    grid->addWidget(Text1, 1, 1);
    Command2 = new QPushButton("Default Path", this);
    Command2->setAutoDefault(false);
    grid->addWidget(Command2, 1, 2);
    connect(Command2, &QPushButton::clicked, this, [this] { Command2_Click(); });

    // Radio buttons with the same parent exclude one another. The programs therefore get a widget
    // of their own while the processors sit in Frame1, so that one choice in each group can stand.
    auto* programs = new QWidget(this);
    auto* programRow = new QHBoxLayout(programs);
    programRow->setContentsMargins(0, 0, 0, 0);
    const char* programCaptions[4] = {"No Processing", "PC-Charge", "X-Charge", "MultiCharge"};
    for (int i = 0; i < 4; ++i) {
        Option1[i] = new ui::Option3D(programCaptions[i], programs);
        programRow->addWidget(Option1[i]);
        // The clicked signal comes from the user, not from setChecked, so Form_Load does not set
        // this off and arranges the frame and pictures itself.
        connect(Option1[i], &QRadioButton::clicked, this, [this] { Option1_Click(); });
    }
    grid->addWidget(programs, 2, 0, 1, 3);

    Frame1 = new ui::Frame3D("Charge Card Processors", this);
    Frame1->setStyleSheet("QGroupBox::title { color: blue; }");
    auto* processors = new QGridLayout(Frame1);
    processors->setVerticalSpacing(0);
    for (int i = 0; i < 26; ++i) {
        OptCCcompany[i] = new ui::Option3D(office::kChargeProcessors[i].caption, Frame1);
        processors->addWidget(OptCCcompany[i], i % 13, i / 13);
        connect(OptCCcompany[i], &QRadioButton::clicked, this, [this] { OptCCcompany_Click(); });
    }
    Text2 = new QLineEdit(Frame1);
    Text2->setObjectName("Text2");
    processors->addWidget(Text2, 12, 2);
    grid->addWidget(Frame1, 3, 0, 1, 3);
    Image1[0] = ProgramPicture("X-Charge", this);
    Image1[1] = ProgramPicture("MultiCharge", this);
    grid->addWidget(Image1[0], 3, 0, 1, 3);
    grid->addWidget(Image1[1], 3, 0, 1, 3);

    auto* buttons = new QHBoxLayout;
    const char* buttonCaptions[3] = {"&OK / Save", "&More", "&Cancel"};
    for (int i = 0; i < 3; ++i) {
        Command1[i] = new QPushButton(buttonCaptions[i], this);
        Command1[i]->setAutoDefault(false);
        buttons->addWidget(Command1[i]);
        connect(Command1[i], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    }
    grid->addLayout(buttons, 4, 0, 1, 3);
}

// The button's index is the number stored in the ChargeProgram cell; -1 means that no button is
// checked, which must be tested before storing it.
int pccharge::program() const {
    for (int i = 0; i < 4; ++i)
        if (Option1[i]->isChecked()) return i;
    return -1;
}

int pccharge::processor() const {
    for (int i = 0; i < 26; ++i)
        if (OptCCcompany[i]->isChecked()) return i;
    return -1;
}

void pccharge::Form_Load() {
    office::CenterFullScreen(*this, MainTop(parentWidget()));
    office::ReadChargeFile(st_, processorIndex_);
    const auto& c = st_.ChargeSettings;
    SetText(Text1, c.ProgramFolder);
    // A negative button means there is no processor to mark, and this line then checks none.
    if (const int button = office::ProcessorButton(processorIndex_); button >= 0) OptCCcompany[button]->setChecked(true);
    const bool other = OptCCcompany[office::kOtherProcessor]->isChecked();
    Text2->setVisible(other);
    SetText(Text2, other ? c.ProcessorCode : "");
    const int chargeProgram = st_.Settings.Cells[SysDefCell::ChargeProgram];
    // A stored number above 3 has no button. program() then gives -1, and saving without a choice
    // keeps the stored number.
    if (chargeProgram <= 3) Option1[chargeProgram]->setChecked(true);
    // Screen 2 is handed this cell's new value before OK or Cancel is pressed here; reject puts
    // the old one back.
    useAvsAtLoad_ = st_.Settings.Cells[SysDefCell::UseAvs];

    // The entries of Combo1 follow printers_ one for one, so the selected index finds device and
    // port again on saving.
    printers_ = office::SlipPrinterList(printer_.Printers());
    Combo1->clear();
    for (const auto& p : printers_) Combo1->addItem(QString::fromStdString(p.caption()));
    Combo1->setCurrentIndex(office::SlipPrinterIndex(printers_, c.SlipPrinter, c.SlipPort));

    using namespace office::ChargeProgramKind;
    // For No Processing the frame hidden here is shown again by the last branch below, but its
    // buttons stay disabled.
    if (chargeProgram != PcCharge) {
        Frame1->hide();
        for (auto* b : OptCCcompany) b->setEnabled(false);
    }
    if (chargeProgram == XCharge) {
        Image1[0]->show();
        Image1[1]->hide();
    } else if (chargeProgram == MultiCharge) {
        Image1[0]->hide();
        Image1[1]->show();
    } else {
        Frame1->show();
        Image1[0]->hide();
        Image1[1]->hide();
    }
    if (chargeProgram == None) Command2->hide();
}

void pccharge::Option1_Click() {
    using namespace office::ChargeProgramKind;
    const int p = program();
    // Choosing No Processing leaves the frame or picture as it was and just hides the Default Path
    // button.
    if (p != None) {
        for (auto* b : OptCCcompany) b->setEnabled(false);
        if (p == PcCharge) {
            Frame1->show();
            Image1[0]->hide();
            Image1[1]->hide();
            for (auto* b : OptCCcompany) b->setEnabled(true);
        } else if (p == XCharge) {
            Frame1->hide();
            Image1[0]->show();
            Image1[1]->hide();
        } else if (p == MultiCharge) {
            Frame1->hide();
            Image1[0]->hide();
            Image1[1]->show();
        }
    }
    Command2->setVisible(p != None);
}

void pccharge::OptCCcompany_Click() { Text2->setVisible(OptCCcompany[office::kOtherProcessor]->isChecked()); }

// Saving does not read the box itself: an edited folder reaches ChargeSettings here or in
// Command2_Click.
void pccharge::Text1_LostFocus() { st_.ChargeSettings.ProgramFolder = rt::Trim(Text(Text1)); }

void pccharge::Command2_Click() {
    const int p = program();
    // With No Processing or no program checked (-1) the text stays. A text set from code causes no
    // loss of focus, so the next line stores the folder itself.
    if (p > office::ChargeProgramKind::None) SetText(Text1, office::DefaultChargeFolder(p));
    st_.ChargeSettings.ProgramFolder = Text(Text1);
}

void pccharge::setprocessor() {
    auto& c = st_.ChargeSettings;
    office::SetProcessor(processor(), Text(Text2), processorIndex_, c.ProcessorCode);
}

void pccharge::Command1_Click(int index) {
    switch (index) {
        case 0: {
            // The path being edited is taken first, whether or not the button took the focus.
            if (focusWidget() == Text1) Text1_LostFocus();
            auto& cells = st_.Settings.Cells;
            // Kept because the cell is changed before the write, which is given st_, and must go
            // back if the write fails.
            const uint8_t programBefore = cells[SysDefCell::ChargeProgram];
            // Without the test, -1 would be stored as 255.
            if (program() >= 0) cells[SysDefCell::ChargeProgram] = static_cast<uint8_t>(program());
            const int entry = Combo1->currentIndex();
            // With nothing selected the index is -1, and the stored printer and port stay.
            if (entry >= 0 && static_cast<size_t>(entry) < printers_.size()) {
                st_.ChargeSettings.SlipPrinter = printers_[static_cast<size_t>(entry)].device;
                st_.ChargeSettings.SlipPort = printers_[static_cast<size_t>(entry)].port;
            }
            // This must come before the write, which is passed processorIndex_ and the settings
            // handed over here.
            setprocessor();
            if (!office::WriteChargeFile(st_, processorIndex_)) {
                // Reported; nothing is saved and the window stays for another try or Cancel.
                cells[SysDefCell::ChargeProgram] = programBefore;
                return;
            }
            accept();
            return;
        }
        case 1: {
            // Screen 2 goes by the button checked now, not by the saved cell, so a PC-Charge
            // choice just made already opens its fields.
            pccharge2 more(st_, program() == office::ChargeProgramKind::PcCharge, this);
            // The constructor leaves the boxes empty, and closing collects whatever they hold, so
            // they must be loaded before the window runs.
            more.Form_Load();
            ui::RunModal(more);
            return;
        }
        default:
            reject();
            return;
    }
}

void pccharge::reject() {
    // The Cancel button, Esc and the close box all pass through here, since closeEvent calls this
    // method too.
    st_.Settings.Cells[SysDefCell::UseAvs] = useAvsAtLoad_;
    QDialog::reject();
}

void pccharge::closeEvent(QCloseEvent* e) {
    // The close box: as Cancel.
    e->accept();
    reject();
}

void pccharge::done(int result) {
    // Both accept and reject end here, so the printer is looked up after Cancel as well, from the
    // settings as they then stand.
    Form_Unload();
    QDialog::done(result);
}

void pccharge::Form_Unload() {
    const auto& c = st_.ChargeSettings;
    if (c.SlipPrinter == office::kReceiptPrinterEntry) return;
    for (const prn::PrinterInfo& p : printer_.Printers()) {
        // Name and port must both match, so a device of the same name on another port is passed
        // over. With no match the current printer stays.
        if (p.deviceName != c.SlipPrinter || p.port != c.SlipPort) continue;
        try {
            printer_.SetCurrent(p);
        } catch (const std::exception&) {
            // A printer whose back end cannot be made is not adopted; the current one stays.
        }
        return;
    }
}

bool pccharge::eventFilter(QObject* watched, QEvent* e) {
    if (watched == Text1 && e->type() == QEvent::FocusOut) {
        const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
        // Switching to another program or opening the box's context menu takes the focus too, but
        // the user has not left the box, so the folder is not taken then.
        if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason) Text1_LostFocus();
    }
    return QDialog::eventFilter(watched, e);
}

// ---- pccharge2 ----

pccharge2::pccharge2(OfficeState& st, bool pcCharge, QWidget* parent) : QDialog(parent), st_(st), pcCharge_(pcCharge) {
    setObjectName("pccharge2");
    setWindowTitle("Charge Card Setup  (Screen 2)");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(7365 / kTw, 6090 / kTw);
    auto* outer = new QVBoxLayout(this);
    auto* comments = new ui::Frame3D("Comment Lines:", this);
    auto* commentLines = new QVBoxLayout(comments);
    for (auto*& box : Text1) {
        box = new QLineEdit(comments);
        commentLines->addWidget(box);
    }
    outer->addWidget(comments);
    auto* resultRow = new QHBoxLayout;
    Check1 = new ui::Check3D("&Don't print slip if RESULT does not equal:", this);
    Text5 = new QLineEdit(this);
    resultRow->addWidget(Check1);
    resultRow->addWidget(Text5);
    outer->addLayout(resultRow);
    auto* options = new ui::Frame3D("Other Options:", this);
    auto* grid = new QGridLayout(options);
    grid->addWidget(new QLabel("Copies of Charge Slips:", options), 0, 0);
    Text2 = new QLineEdit(options);
    grid->addWidget(Text2, 0, 1);
    Label3 = new QLabel("Mechant Number:", options);
    Text3 = new QLineEdit(options);
    grid->addWidget(Label3, 1, 0);
    grid->addWidget(Text3, 1, 1);
    Label4 = new QLabel("PC Charge User:", options);
    Text4 = new QLineEdit(options);
    grid->addWidget(Label4, 2, 0);
    grid->addWidget(Text4, 2, 1);
    Check3 = new ui::Check3D("Enable Address Verification System (AVS)", options);
    Check2 = new ui::Check3D("Don't Print Expiration Date On Charge Card Slip", options);
    Check4 = new ui::Check3D("Only Print Last Four Digits of Account Number", options);
    grid->addWidget(Check3, 3, 0, 1, 2);
    grid->addWidget(Check2, 4, 0, 1, 2);
    grid->addWidget(Check4, 5, 0, 1, 2);
    outer->addWidget(options);
    vaBtn1 = new QPushButton("Close", this);
    vaBtn1->setAutoDefault(false);
    outer->addWidget(vaBtn1, 0, Qt::AlignHCenter);
    // There is no Cancel here: the button, Esc and the close box all go through done, which hands
    // the values over.
    connect(vaBtn1, &QPushButton::clicked, this, [this] { accept(); });
    for (QLineEdit* box : {Text2, Text3, Text4}) box->installEventFilter(this);
}

void pccharge2::Form_Load() {
    office::CenterFullScreen(*this, MainTop(parentWidget()));
    const auto& c = st_.ChargeSettings;
    Check1->setValue(c.ResultTest != 0 ? 1 : 0);
    const auto masking = office::SlipMaskingBoxes(c.SlipMasking);
    Check2->setValue(masking[0] ? 1 : 0);
    Check4->setValue(masking[1] ? 1 : 0);
    Check3->setValue(st_.Settings.Cells[SysDefCell::UseAvs] != 0 ? 1 : 0);
    SetText(Text2, std::to_string(c.SlipCopies));
    SetText(Text3, c.MerchantNumber);
    SetText(Text4, c.BaseName);
    SetText(Text5, c.ResultText);
    for (size_t i = 0; i < Text1.size(); ++i) SetText(Text1[i], c.SlipHeadings[i]);
    // A disabled box still holds its loaded text, so Form_Unload collects these values as they
    // were loaded.
    if (!pcCharge_)
        for (QWidget* w : std::initializer_list<QWidget*>{Text3, Text4, Label3, Label4, Check1, Text5})
            w->setEnabled(false);
}

// The slip copies are handled here and are not among the values that Form_Unload collects. The box
// then shows what LeaveSlipCopies returns for the typed text.
void pccharge2::Text2_LostFocus() { SetText(Text2, office::LeaveSlipCopies(Text(Text2), st_.ChargeSettings.SlipCopies)); }

void pccharge2::done(int result) {
    Form_Unload();
    QDialog::done(result);
}

void pccharge2::Form_Unload() {
    if (unloaded_) return;
    // Set before the message below, which lets events run while it is open, so that a second close
    // meanwhile neither repeats the message nor takes the values twice. The flag is not cleared,
    // so an object serves for one showing; pccharge makes a new one each time.
    unloaded_ = true;
    // The copies being edited are checked first, whether the window goes by its button or its close box.
    if (focusWidget() == Text2) Text2_LostFocus();
    office::ChargeScreen2Values v;
    for (size_t i = 0; i < Text1.size(); ++i) v.headings[i] = Text(Text1[i]);
    v.merchant = Text(Text3);
    v.user = Text(Text4);
    v.result = Text(Text5);
    v.resultTest = Check1->value() == 1;
    v.avs = Check3->value() == 1;
    v.noExpiry = Check2->value() == 1;
    v.lastFour = Check4->value() == 1;
    // Compared before TakeChargeScreen2 is given the new values, while the settings still hold the
    // old user.
    if (office::UserChanges(st_.ChargeSettings, v.user))
        ui::MsgBox(office::kUserChangeText, ui::vbOKOnly + ui::vbInformation, office::kUserChangeTitle);
    office::TakeChargeScreen2(st_, v);
}

bool pccharge2::eventFilter(QObject* watched, QEvent* e) {
    // The cast gives null for an object that is not a line edit, and both branches are then
    // skipped.
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (box && e->type() == QEvent::FocusIn) {
        box->selectAll();
    } else if (box == Text2 && e->type() == QEvent::FocusOut) {
        const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
        if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason) Text2_LostFocus();
    }
    return QDialog::eventFilter(watched, e);
}
