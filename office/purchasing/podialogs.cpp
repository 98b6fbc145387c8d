/*
 * Builds three fixed-size modal dialogs and carries their answers through the shared FormArgs. The
 * constructors lay out the controls and wire the buttons; Form_Load then fills in the defaults and
 * the order number, so it has to run before the dialog is shown. OK writes the trimmed boxes and
 * the chosen options to FormArgs and closes with accept(). Callers read the outcome from FormArgs,
 * which is why POname and poorder override reject() to wipe the field that would otherwise look
 * like an answer.
 */
#include "office/purchasing/podialogs.h"

#include <QFont>

#include "common/enums.h"
#include "common/posboth.h"
#include "office/purchasing/purchaseorders.h"
#include "platform/runtime/strings.h"
#include "platform/ui/captions.h"
#include "platform/ui/geometry.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"

namespace {

// A fixed window of the given size in twips, its borders left out (the title bar is the window system's).
void FixedPOWindow(QDialog& w, const char* name, const char* caption, int width, int height) {
    w.setObjectName(name);
    w.setWindowTitle(caption);
    w.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // For POname, 5145 by 2580 becomes 5085 by 2520 twips before ui::tw converts it. The controls
    // sit at absolute positions, so the window is not resizable.
    w.setFixedSize(ui::tw(width - 60), ui::tw(height - 60));
}

QLabel* POLabel(QWidget* parent, const char* name, const char* text, double points, bool bold, const char* colour) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f("MS Sans Serif");
    f.setPointSizeF(points);
    f.setBold(bold);
    l->setFont(f);
    // A null colour leaves the label in its default text colour, as merch and poorder want.
    if (colour) l->setStyleSheet(QString("color: %1;").arg(colour));
    return l;
}

QPushButton* POButton(QWidget* parent, const QString& name, const char* text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Push buttons in a QDialog are auto-default, so Enter in a text box would otherwise press one
    // of them; in POname that key belongs to Text1_KeyPress.
    b->setAutoDefault(false);
    return b;
}

// Trimming makes a box holding nothing but blanks count as empty in the checks on OK.
std::string BoxText(const QLineEdit* box) { return rt::Trim(box->text().toStdString()); }

}  // namespace

// ---- POname ----

POname::POname(OfficeState& st, QWidget* parent) : ui::Dialog(parent), st_(st) {
    FixedPOWindow(*this, "POname", "Creating Purchase Order", 5145, 2580);
    Label1[0] = POLabel(this, "Label1_0", "PO Number:", 9.75, false, "blue");
    ui::Move(*Label1[0], 120, 420, 1752, 312);
    Label1[1] = POLabel(this, "Label1_1", "Vendor Code:", 9.75, false, "blue");
    ui::Move(*Label1[1], 60, 1140, 1812, 312);
    for (int i = 0; i < 2; ++i) {
        // A reference to the array slot, so that the assignment below fills the member itself.
        QLineEdit*& box = text1[static_cast<size_t>(i)];
        box = new QLineEdit(this);
        box->setObjectName(QString("text1_%1").arg(i));
        ui::Move(*box, 2040, i == 0 ? 420 : 1140, 2352, 312);
        // The index is captured by value because the handler outlives the loop variable.
        ui::On(box).KeyPress = [this, i](int& KeyAscii) { Text1_KeyPress(i, KeyAscii); };
    }
    Command1[0] = POButton(this, "Command1_0", "&OK");
    ui::Move(*Command1[0], 840, 1800, 1392, 492);
    Command1[1] = POButton(this, "Command1_1", "&Cancel");
    ui::Move(*Command1[1], 2940, 1800, 1392, 492);
    for (int i = 0; i < 2; ++i)
        connect(Command1[static_cast<size_t>(i)], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
}

void POname::Form_Load() {
    suite::CenterForm(*this);
    // Leaves the new number in FormArgs.PONumber, where the next line picks it up. The copy in
    // `proposed` is needed because OK and reject() both overwrite that field.
    office::NextPONumber(st_);
    proposed = st_.FormArgs.PONumber;
    text1[0]->setText(QString::fromStdString(proposed));
}

// The number is already proposed, so typing starts at the vendor code.
void POname::Form_Activate() { text1[1]->setFocus(); }

void POname::Text1_KeyPress(int index, int& KeyAscii) {
    // 13 is Enter: from the number box it moves on to the vendor code, and from there it acts as
    // OK. Other keys pass through untouched.
    if (KeyAscii != 13) return;
    KeyAscii = 0;
    if (index == 0)
        text1[1]->setFocus();
    else
        Command1_Click(0);
}

void POname::Command1_Click(int index) {
    if (index == 1) {
        reject();
        return;
    }
    // Stored before the checks, so a refused OK leaves its values in FormArgs while the dialog
    // stays open; the next OK or reject() replaces them.
    st_.FormArgs.PONumber = BoxText(text1[0]);
    st_.FormArgs.VendorCode = BoxText(text1[1]);
    const std::string title = suite::BoxTitle(st_);
    if (st_.FormArgs.PONumber.empty()) {
        ui::MsgBox("Invalid PO Number!  ", ui::vbOKOnly + ui::vbCritical, title);
        return;
    }
    if (st_.FormArgs.VendorCode.empty()) {
        ui::MsgBox("Invalid Vendor Code!  ", ui::vbOKOnly + ui::vbCritical, title);
        return;
    }
    accept();
}

// Cancel, Esc and the close box.
void POname::reject() {
    // Form_Load has already put the proposed number in FormArgs, so without this a cancelled
    // dialog would look like an order to create.
    st_.FormArgs.PONumber.clear();
    st_.FormArgs.VendorCode.clear();
    ui::Dialog::reject();
}

// The proposed number is returned after a cancel too, so the result does not tell whether the user
// agreed; an empty FormArgs.PONumber does.
std::string ShowPOname(OfficeState& st, QWidget* parent) {
    POname w(st, parent);
    w.Form_Load();
    ui::RunModal(w);
    return w.proposed;
}

// ---- merch ----

merch::merch(OfficeState& st, QWidget* parent) : ui::Dialog(parent), st_(st) {
    FixedPOWindow(*this, "merch", "Receive Merchandise -- Update Inventory", 7125, 4950);
    Label1 = POLabel(this, "Label1", "PO Number:", 8.25, true, nullptr);
    ui::Move(*Label1, 90, 420, 1875, 255);
    Text1 = new QLineEdit(this);
    Text1->setObjectName("Text1");
    ui::Move(*Text1, 2010, 360, 1695, 288);
    Frame2 = new ui::Frame3D("Update Due-In", this);
    Frame2->setObjectName("Frame2");
    Frame2->setStyleSheet("QGroupBox { color: red; }");
    ui::Move(*Frame2, 420, 1020, 6285, 1215);
    Option2[0] = new ui::Option3D("BackOrdered  (Due-In = Due-In - Quantity Received)", Frame2);
    // Positions inside a frame count from the frame, its parent, which is why both pairs of
    // options use the same 180, 270 and 180, 690.
    ui::Move(*Option2[0], 180, 270, 5595, 405);
    Option2[1] = new ui::Option3D("Not BackOrdered  (Due-In = Due-In - Quantity Ordered)", Frame2);
    ui::Move(*Option2[1], 180, 690, 5595, 405);
    Frame1 = new ui::Frame3D("Update Item Cost Fields", this);
    Frame1->setObjectName("Frame1");
    Frame1->setStyleSheet("QGroupBox { color: blue; }");
    ui::Move(*Frame1, 420, 2580, 6285, 1215);
    Option1[0] = new ui::Option3D("No Change to Cost Fields", Frame1);
    ui::Move(*Option1[0], 180, 270, 5895, 405);
    Option1[1] = new ui::Option3D("Replace Current Cost with PO Cost and Update Average Cost", Frame1);
    ui::Move(*Option1[1], 180, 690, 5985, 405);
    for (int i = 0; i < 2; ++i) {
        Option2[static_cast<size_t>(i)]->setObjectName(QString("Option2_%1").arg(i));
        Option1[static_cast<size_t>(i)]->setObjectName(QString("Option1_%1").arg(i));
    }
    Command1[0] = POButton(this, "Command1_0", "&OK");
    ui::Move(*Command1[0], 3420, 4170, 1335, 465);
    Command1[1] = POButton(this, "Command1_1", "&Cancel");
    ui::Move(*Command1[1], 5340, 4170, 1335, 465);
    for (int i = 0; i < 2; ++i)
        connect(Command1[static_cast<size_t>(i)], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
}

void merch::Form_Load() {
    suite::CenterForm(*this);
    // Both modes start at 0 and are set again only by OK, so a cancelled dialog leaves no choice
    // from an earlier showing.
    st_.FormArgs.DueInMode = 0;
    st_.FormArgs.CostMode = 0;
    Option1[0]->setValue(true);
    Option2[0]->setValue(true);
    // Only the caption changes with this setting; the option still yields CostMode 1.
    if (st_.Settings.cell(SysDefCell::NoAverageCost) == 1) Option1[1]->setText("Replace Current Cost with PO Cost");
    Text1->setText(QString::fromStdString(st_.FormArgs.PONumber));
    // Comes after the caption change so that the final texts are the ones fitted.
    ui::FitCaptions(*this);
}

void merch::Command1_Click(int index) {
    if (index == 0) {
        // DueInMode runs opposite to the option index: BackOrdered (index 0) gives 1, Not
        // BackOrdered gives 0. CostMode follows the index, 0 for no change and 1 for replacing the
        // cost.
        st_.FormArgs.DueInMode = Option2[0]->value() ? 1 : 0;
        st_.FormArgs.CostMode = Option1[0]->value() ? 0 : 1;
        st_.FormArgs.PONumber = BoxText(Text1);
        // 1 marks an OK. Cancel does not touch ModeWord, so the caller has to zero it before the
        // showing, as the menu's receive item does.
        st_.FormArgs.ModeWord = 1;
        accept();
        return;
    }
    reject();
}

// ---- poorder ----

poorder::poorder(OfficeState& st, QWidget* parent) : ui::Dialog(parent), st_(st) {
    FixedPOWindow(*this, "poorder", "Print Purchase Order", 5805, 5025);
    Label1 = POLabel(this, "Label1", "PO Number:", 8.25, true, nullptr);
    ui::Move(*Label1, 600, 420, 1872, 252);
    Text1 = new QLineEdit(this);
    Text1->setObjectName("Text1");
    ui::Move(*Text1, 2520, 360, 1692, 288);
    SSFrame3 = new ui::Frame3D("Select Purchase Order Template:", this);
    SSFrame3->setObjectName("SSFrame3");
    ui::Move(*SSFrame3, 840, 900, 4050, 1710);
    const std::array<const char*, 3> templates = {"Product Code Template", "SKU Template", "Open Indexed Template"};
    for (int i = 0; i < 3; ++i) {
        auto*& o = SSOption3[static_cast<size_t>(i)];
        o = new ui::Option3D(templates[static_cast<size_t>(i)], SSFrame3);
        o->setObjectName(QString("SSOption3_%1").arg(i));
        // The three options stand at 300, 600 and 900 twips within the frame.
        ui::Move(*o, 420, 300 + 300 * i, 2652, 312);
    }
    // Check1 is a child of the dialog, yet at 2160 it lies within SSFrame3, which spans 900 to
    // 2610. Created after the frame, it is stacked above it and stays visible.
    Check1 = new ui::Check3D("Don't Show Item Cost on PO", this);
    Check1->setObjectName("Check1");
    ui::Move(*Check1, 1560, 2160, 2655, 330);
    SSFrame2 = new ui::Frame3D("Update Due-In", this);
    SSFrame2->setObjectName("SSFrame2");
    ui::Move(*SSFrame2, 540, 2895, 4695, 1335);
    const std::array<const char*, 3> dueIn = {"Replace Due-In (Due In = Order Quantity)",
                                              "Add to Due-In (Due-In = Due-In + Quantity Ordered)",
                                              "Do Not Update Due-In"};
    for (int i = 0; i < 3; ++i) {
        auto*& o = SSOption2[static_cast<size_t>(i)];
        o = new ui::Option3D(dueIn[static_cast<size_t>(i)], SSFrame2);
        o->setObjectName(QString("SSOption2_%1").arg(i));
        ui::Move(*o, 180, 300 + 300 * i, 4452, 312);
    }
    Command1[0] = POButton(this, "Command1_0", "&OK");
    ui::Move(*Command1[0], 1230, 4455, 1332, 372);
    Command1[1] = POButton(this, "Command1_1", "&Cancel");
    ui::Move(*Command1[1], 3120, 4455, 1332, 372);
    for (int i = 0; i < 2; ++i)
        connect(Command1[static_cast<size_t>(i)], &QPushButton::clicked, this, [this, i] { Command1_Click(i); });
    ui::FitCaptions(*this);
}

void poorder::Form_Load() {
    suite::CenterForm(*this);
    SSOption3[0]->setValue(true);
    SSOption2[0]->setValue(true);
    Check1->setValue(0);
    Text1->setText(QString::fromStdString(st_.FormArgs.PONumber));
    // 0 means no answer yet, and the menu neither prints nor updates anything while it stands.
    st_.FormArgs.ModeWord = 0;
}

void poorder::Command1_Click(int index) {
    if (index != 0) {
        reject();
        return;
    }
    st_.FormArgs.PONumber = BoxText(Text1);
    // The template's index as text; the first template is the fallback when neither of the others
    // is set.
    st_.FormArgs.Pick2 = SSOption3[2]->value() ? "2" : SSOption3[1]->value() ? "1" : "0";
    st_.FormArgs.Pick1 = Check1->value() == 0 ? "0" : "1";
    // 2 replaces due-in, 1 adds to it and 3 leaves it alone. The menu subtracts one after
    // printing, giving 1 for replace and 0 for add, the same codes its own due-in item uses, and
    // 2, on which it stops.
    st_.FormArgs.ModeWord = SSOption2[0]->value() ? 2 : SSOption2[1]->value() ? 1 : 3;
    // OK with an empty number counts as a cancel: the dialog still closes through accept(), but
    // the menu sees 0 and prints nothing.
    if (st_.FormArgs.PONumber.empty()) st_.FormArgs.ModeWord = 0;
    accept();
}

void poorder::reject() {
    // Callers look at ModeWord and not at the dialog's result, so cancelling has to put it back to
    // 0.
    st_.FormArgs.ModeWord = 0;
    ui::Dialog::reject();
}
