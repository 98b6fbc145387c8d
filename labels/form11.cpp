/*
 * Builds the window for placing bar codes on a full page and joins it to page_, which runs the
 * steps behind it. Boxes, scroll bars, direction options, menus and toolbar call page_, and page_
 * writes back through methods such as SetData, SetDistanceText, SetBar and ShowDirection. Each
 * distance appears twice, as text in a box and as a scroll bar position, and page_ stands between
 * the two. Form_Load follows construction; a close goes through the exit step unless Unload has
 * set unloading_.
 */
#include "labels/form11.h"

#include <QCloseEvent>
#include <QEvent>
#include <QMenuBar>
#include <QPixmap>

#include "common/contextids.h"
#include "common/posboth.h"
#include "labels/form2.h"
#include "labels/pictures.h"
#include "labels/settings.h"
#include "labels/windowparts.h"
#include "platform/ui/colors.h"
#include "platform/ui/geometry.h"

using labels::Distance;

namespace {

constexpr const char* kFullPageStatus = " Code Name: Vixel Bar Code Printing";

QLineEdit* FullPageBox(QWidget* parent, QRect twips, Qt::Alignment alignment = Qt::AlignLeft) {
    auto* box = new QLineEdit(parent);
    ui::Move(*box, twips.x(), twips.y(), twips.width(), twips.height());
    box->setAlignment(alignment | Qt::AlignVCenter);
    return box;
}

QLabel* RedCaption(QWidget* parent, const char* text, QRect twips) {
    return labels::TextLabel(parent, text, {"MS Sans Serif", 8.25, false, false}, Qt::red, twips,
                             Qt::AlignRight | Qt::AlignVCenter);
}

void SetBackground(QWidget* w, long colour) {
    const QColor c = ui::ToQColor(colour);
    w->setAutoFillBackground(true);
    w->setAttribute(Qt::WA_TranslucentBackground, false);
    QPalette p = w->palette();
    // Both roles are set because the function serves two kinds of widget: line edits fill their
    // background from Base, frames and labels from Window.
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::Base, c);
    w->setPalette(p);
    // The weights add up to 1, so the result stays between 0 and 255. Pure red gives about 76 and
    // gets white text; pure green gives about 150 and gets black.
    const double luminance = 0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue();
    w->setStyleSheet(QString("background-color: %1; color: %2;").arg(c.name(), luminance < 128 ? "white" : "black"));
}

void SetTextColour(QLabel* label, long colour) {
    QPalette p = label->palette();
    // Only the text colour changes, so the label keeps whatever background it stands on.
    p.setColor(QPalette::WindowText, ui::ToQColor(colour));
    label->setPalette(p);
}

}  // namespace

Form11::Form11(LabelState& st, labels::LabelScreen& screen, prn::Printer& printer)
    : ui::MainWindow(nullptr), st_(st), screen_(screen), page_(st, *this, printer) {
    setObjectName("Form11");
    setWindowTitle("Code Name: VIXEL");
    setWindowFlags(Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    buildMenus();
    central_ = new QWidget(this);
    // Makes MouseMove arrive with no button pressed, which eventFilter needs to reset the status
    // text.
    central_->setMouseTracking(true);
    central_->installEventFilter(this);
    setCentralWidget(central_);
    ui::Resize(*central_, 9285, 6240);
    buildToolBar();

    RedCaption(central_, "Bar Code Information:", {240, 1080, 1935, 255});
    Text1 = FullPageBox(central_, {2280, 1080, 2535, 285});
    RedCaption(central_, "Distance From Top:", {360, 1920, 2055, 255});
    VScroll1 = new QScrollBar(Qt::Vertical, central_);
    ui::Move(*VScroll1, 2760, 1680, 255, 615);
    Text2 = FullPageBox(central_, {3000, 1800, 615, 375}, Qt::AlignRight);
    Text2->setText("0.0");
    Label5 = labels::TextLabel(central_, "inches", {"MS Sans Serif", 8.25, true, false}, Qt::black, {3720, 1920, 700, 255});
    RedCaption(central_, "Distance From Left:", {480, 2880, 1935, 255});
    HScroll1 = new QScrollBar(Qt::Horizontal, central_);
    ui::Move(*HScroll1, 2760, 2670, 615, 255);
    Text3 = FullPageBox(central_, {2760, 2910, 615, 360}, Qt::AlignRight);
    Text3->setText("0.0");
    Label8 = labels::TextLabel(central_, "inches", {"MS Sans Serif", 8.25, true, false}, Qt::black, {3480, 3000, 700, 255});
    for (QScrollBar* bar : {VScroll1, HScroll1}) {
        // The bars count in tenths of an inch: position 25 stands for 2.5 inches, and the end at
        // 140 for 14.0. An arrow click moves 0.1 inch and a page step a whole inch.
        bar->setRange(0, 140);
        bar->setSingleStep(1);
        bar->setPageStep(10);
    }
    RedCaption(central_, "Code Name:", {720, 3600, 1695, 375});
    Label7 = labels::TextLabel(central_, "Code 3 of 9", {"MS Sans Serif", 8.25, true, false}, Qt::black,
                               {2760, 3600, 2655, 255});
    // Shape1 is a backdrop, not a parent. The preview and its text are later children of central_,
    // so they are drawn above it, and their positions count from central_, not from the frame.
    Shape1 = new QFrame(central_);
    ui::Move(*Shape1, 480, 4230, 4095, 1455);
    Barcode2 = new BarcodePreview(central_);
    ui::Move(*Barcode2, 720, 4680, 3615, 495);
    Label1 = labels::TextLabel(central_, "", {"Arial", 7.5, true, false}, Qt::black, {720, 5280, 3255, 255});

    Frame3D1 = new QGroupBox("BarCode Direction", central_);
    ui::Move(*Frame3D1, 6000, 720, 2292, 1932);
    // The order fixes the direction numbers, 0 for left to right up to 3 for bottom to top.
    // ShowDirection and the number given to Option3D_Click both depend on it.
    const char* directions[] = {"Left to Right", "Right to Left", "Top to Bottom", "Bottom to Top"};
    for (int i = 0; i < 4; ++i) {
        // Radio buttons with the same parent exclude one another in Qt, so sharing Frame3D1 is
        // what keeps a single direction selected.
        auto* o = new QRadioButton(directions[i], Frame3D1);
        ui::Move(*o, 240, 240 + 360 * i, 1900, 300);
        connect(o, &QRadioButton::clicked, this, [this] {
            int selected = -1;
            // The search stops at the first checked option; selected would stay at -1 if none were
            // checked.
            for (int k = 0; k < 4 && selected < 0; ++k)
                if (Option3D[static_cast<size_t>(k)]->isChecked()) selected = k;
            page_.Option3D_Click(selected);
        });
        Option3D[static_cast<size_t>(i)] = o;
    }
    Picture1 = new QLabel(central_);
    ui::Move(*Picture1, 6960, 3210, 1332, 864);
    // The picture is made for the label's current size, so the label has to be placed before this
    // line.
    Picture1->setPixmap(QPixmap::fromImage(labels::ProductPicture(Picture1->size())));

    // Made before the buttons so that it lies behind them; they are its siblings on central_, not
    // its children.
    auto* panel = new QFrame(central_);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    ui::Move(*panel, 5640, 4080, 3132, 1692);
    // One helper for all four buttons: each passes the page_ step to run, and the click lambda
    // keeps its own copy of that member pointer.
    auto button = [this](const char* text, QRect twips, void (labels::FullPage::*handler)()) {
        auto* b = new QPushButton(text, central_);
        ui::Move(*b, twips.x(), twips.y(), twips.width(), twips.height());
        QFont f = b->font();
        f.setPointSizeF(8.25);
        b->setFont(f);
        connect(b, &QPushButton::clicked, this, [this, handler] { (page_.*handler)(); });
        return b;
    };
    // Each as wide as the panel gives two side by side, so that "Place On Page" shows whole.
    Command3 = button("Place On Page", {5760, 4320, 1400, 495}, &labels::FullPage::Command3_Click);
    Command2 = button("Print Page", {7260, 4320, 1400, 495}, &labels::FullPage::Command2_Click);
    Command1 = button("Clear", {5760, 5040, 1400, 492}, &labels::FullPage::Command1_Click);
    Command5 = button("Exit", {7260, 5040, 1400, 495}, &labels::FullPage::Command5_Click);

    Panel3D3 = new ui::StatusBar(central_);
    Panel3D3->addPanel(0, "Code Name: Vixel Bar Code Printing");
    ui::Move(*Panel3D3, 0, 5964, 9288, 276);

    connect(Text1, &QLineEdit::textChanged, this, [this] { page_.Text1_Change(); });
    ui::On(Text1).KeyPress = [this](int& k) { page_.Text1_KeyPress(k); };
    // The two distances are handed on only when their box loses focus, so a half-typed number such
    // as "1." is not acted on. The code box above reports every change.
    ui::On(Text2).LostFocus = [this] { page_.Text2_LostFocus(); };
    ui::On(Text3).LostFocus = [this] { page_.Text3_LostFocus(); };
    connect(VScroll1, &QScrollBar::valueChanged, this, [this](int v) { page_.VScroll1_Change(v); });
    connect(HScroll1, &QScrollBar::valueChanged, this, [this](int v) { page_.HScroll1_Change(v); });
    // The menu bar's height is added to the drawn area; otherwise it would push the status bar at
    // the bottom out of sight.
    setFixedSize(sizeHint().expandedTo(QSize(ui::tw(9285), central_->height() + menuBar()->sizeHint().height())));
}

Form11::~Form11() = default;

void Form11::buildMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    ui::AddMenuItem(file, "Print &Media (select labels)", "", [this] { page_.mnumedia_Click(); });
    ui::AddMenuItem(file, "Printer &Options", "", [this] { microadjust_Click(); });
    ui::AddMenuItem(file, "&Print", "", [this] { page_.Command2_Click(); });
    ui::AddMenuItem(file, "Print Set&up...", "", [this] { page_.printsetup_Click(); });
    file->addSeparator();
    ui::AddMenuItem(file, "E&xit", "", [this] { page_.Command5_Click(); });

    QMenu* edit = menuBar()->addMenu("&Edit");
    ui::AddMenuItem(edit, "Cu&t", "", [] { labels::CutSelection(); });
    ui::AddMenuItem(edit, "&Copy", "", [] { labels::CopySelection(); });
    ui::AddMenuItem(edit, "&Paste", "", [] { labels::PasteClipboard(); });

    QMenu* configure = menuBar()->addMenu("&Configure");
    for (const char* hidden : {"&Size", "&Code Name"}) {
        QAction* a = ui::AddMenuItem(configure, hidden, "", [] {});
        a->setVisible(false);
        a->setEnabled(false);
    }
    ui::AddMenuItem(configure, "&Default Quantity", "", [this] { page_.Qty_Click(); });

    // The returned entry is kept because Form_Load shows or hides it, depending on whether there
    // is company information.
    mnuInfo = labels::AddOptionsInfoHelpMenus(
        menuBar(), "&Bar Code Box Colors", [this](int i) { page_.mnuColors_Click(i); }, [this] { mnuInfo_Click(); },
        [this](int i) { mhelp_Click(i); });
}

void Form11::buildToolBar() {
    Panel3D2 = new ui::ToolBar(central_);
    ui::Move(*Panel3D2, 0, 0, 9288, 420);
    labels::AddToolButtons(Panel3D2,
                           {{"Print", " Print page."},
                            {"Clear", " Clear current bar code."},
                            {"Cut", " Cut selected text to clipboard."},
                            {"Copy", " Copy selected text to clipboard."},
                            {"Paste", " Paste text from clipboard."},
                            {"Help", " Help"}},
                           [this](const std::string& text) { status(text); });
    Panel3D2->installEventFilter(this);
    // The keys must match the names in the list above; a key with no branch here does nothing.
    Panel3D2->ButtonClick = [this](const std::string& key, int) {
        if (key == "Print") page_.Command2_Click();
        else if (key == "Clear") page_.Command1_Click();
        else if (key == "Cut") labels::CutSelection();
        else if (key == "Copy") labels::CopySelection();
        else if (key == "Paste") labels::PasteClipboard();
        else if (key == "Help") {
            suite::HelpContents(st_.Help);
            FocusData();
        }
    };
}

void Form11::Form_Load() {
    suite::CenterForm(*this);
    screen_.ShowBackdrop();
    mnuInfo->setVisible(st_.HasCompanyInfo != 0);
    page_.Form_Load();
}

void Form11::Form_Activate() { page_.Form_Activate(); }

void Form11::Unload() {
    // page_ is told first, while the window and its boxes are still up. The flag then has to be
    // set before close(), or closeEvent would start the exit step again.
    page_.Form_Unload();
    unloading_ = true;
    if (offsets_) offsets_->close();
    close();
}

void Form11::microadjust_Click() {
    // Replaces, and so deletes, the offsets window of an earlier click.
    offsets_ = std::make_unique<Form2>(st_);
    offsets_->Form_Load();
    offsets_->show();
}

// The pointer stays owned by this window and is good only until the offsets window is next
// replaced, so callers should not keep it.
Form2* Form11::Offsets() const { return offsets_ && offsets_->isVisible() ? offsets_.get() : nullptr; }

void Form11::mnuInfo_Click() { labels::InCompanyInfo(st_, 1); }

void Form11::mhelp_Click(int index) { labels::ShowHelp(st_, this, index); }

// toStdString gives UTF-8, so a character outside ASCII takes more than one byte and the string
// can be longer than the text on screen.
std::string Form11::Data() const { return Text1->text().toStdString(); }
// When the text differs from what the box holds, textChanged runs page_'s Text1_Change before this
// returns.
void Form11::SetData(const std::string& text) { Text1->setText(QString::fromStdString(text)); }
void Form11::FocusData() { Text1->setFocus(Qt::OtherFocusReason); }
void Form11::RefreshPreview() { Barcode2->Refresh(); }
void Form11::SetReadableText(const std::string& text) { Label1->setText(QString::fromStdString(text)); }
void Form11::SetCodeName(const std::string& text) { Label7->setText(QString::fromStdString(text)); }

std::string Form11::DistanceText(Distance d) const { return DistanceBox(d)->text().toStdString(); }

void Form11::SetDistanceText(Distance d, const std::string& text) {
    // Runs no step of page_, since these boxes are connected only for losing focus. That lets
    // page_ write a distance while it is handling a scroll bar.
    DistanceBox(d)->setText(QString::fromStdString(text));
}

// The bar limits the value to its range, so 155 becomes 140. A changed position calls page_'s
// Change step from inside this call; an unchanged one sends nothing, which stops box and bar from
// setting each other without end.
void Form11::SetBar(Distance d, int tenths) { (d == Distance::FromTop ? VScroll1 : HScroll1)->setValue(tenths); }

void Form11::ShowDirection(int direction) {
    // A number outside 0 to 3 leaves the selection as it is. setChecked does not send clicked, so
    // showing a direction does not come back to page_ as a user's choice.
    if (direction >= 0 && direction <= 3) Option3D[static_cast<size_t>(direction)]->setChecked(true);
}

void Form11::PaintColours(long entryBoxColour, long barCodeBoxColour) {
    for (QLineEdit* box : {Text1, Text2, Text3}) SetBackground(box, entryBoxColour);
    // These three labels stand on the window's own background, so the entry colour is used for
    // their text and not behind it.
    for (QLabel* label : {Label5, Label7, Label8}) SetTextColour(label, entryBoxColour);
    for (QWidget* w : {static_cast<QWidget*>(Shape1), static_cast<QWidget*>(Label1)}) SetBackground(w, barCodeBoxColour);
}

void Form11::ShowPrintMediaAndUnload() {
    screen_.ShowPrintMedia();
    Unload();
}

void Form11::EndProgram() {
    screen_.EndProgram();
    Unload();
}

void Form11::closeEvent(QCloseEvent* event) {
    // The close box runs Exit; an unload the program asks for goes through.
    if (unloading_) {
        event->accept();
        return;
    }
    // Ignored first, so the window stays if the exit step is not carried through. When that step
    // ends in Unload, the flag is set on return and the event is accepted after all.
    event->ignore();
    page_.Command5_Click();
    if (unloading_) event->accept();
}

void Form11::changeEvent(QEvent* event) {
    ui::MainWindow::changeEvent(event);
    labels::FollowMinimise(*this, event, screen_);
}

bool Form11::eventFilter(QObject* watched, QEvent* event) {
    // Pointing at the bare window or the toolbar's own surface brings back the standing text after
    // a button's hint.
    if ((event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) &&
        (watched == central_ || watched == Panel3D2))
        status(kFullPageStatus);
    return ui::MainWindow::eventFilter(watched, event);
}
