/*
 * Builds the label page editor's window and joins it to editor_, which runs the steps behind it.
 * Widget signals, menu entries and toolbar keys mostly call editor_, and the EditorScreen
 * overrides let it read and write the boxes, the label grid and the preview. The sheet layout
 * given at construction decides which widgets exist; from then on a null Text4 marks a sheet
 * without prices. Form_Load comes after construction, and a close runs the Exit step first unless
 * Unload has set unloading_.
 */
#include "labels/editorwindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QMenuBar>

#include "common/contextids.h"
#include "common/posboth.h"
#include "labels/about.h"
#include "labels/form2.h"
#include "labels/selvodata.h"
#include "labels/selvodmp.h"
#include "labels/settings.h"
#include "labels/windowparts.h"
#include "platform/runtime/errors.h"
#include "platform/ui/captions.h"
#include "platform/ui/colors.h"
#include "platform/ui/geometry.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"

using labels::Box;

namespace {

constexpr const char* kWindowStatus = " Code Name: Vixel Bar Code Printing";

QLabel* BoxCaption(QWidget* parent, const char* text, QRect twips) {
    return labels::TextLabel(parent, text, {"MS Sans Serif", 8.25, true, false}, Qt::black, twips);
}

QLineEdit* EntryBox(QWidget* parent, QRect twips, Qt::Alignment alignment = Qt::AlignLeft) {
    auto* box = new QLineEdit(parent);
    ui::Move(*box, twips.x(), twips.y(), twips.width(), twips.height());
    QFont f = box->font();
    f.setBold(true);
    box->setFont(f);
    // setAlignment replaces the horizontal and vertical flags together, so the vertical centring
    // is added here for whatever side the caller asks for.
    box->setAlignment(alignment | Qt::AlignVCenter);
    return box;
}

// A background colour, with the text in white on a dark one (the default blue) and black otherwise.
void Paint(QWidget* w, QPalette::ColorRole role, long colour, bool text = false) {
    const QColor c = ui::ToQColor(colour);
    QPalette p = w->palette();
    p.setColor(role, c);
    w->setPalette(p);
    w->setAttribute(Qt::WA_TranslucentBackground, false);
    w->setAttribute(Qt::WA_NoSystemBackground, false);
    w->setAutoFillBackground(true);
    // A style sheet takes precedence over the palette in Qt, so the colour is given in both.
    // setStyleSheet replaces the earlier sheet, so painting again with a new colour leaves nothing
    // of the old one.
    QString sheet = QString("background-color: %1;").arg(c.name());
    // Weighted brightness from 0 to 255. Pure blue gives 0.114 * 255, about 29, and gets white
    // text; yellow gives about 226 and gets black. Without the text flag the sheet names no text
    // colour at all.
    const double luminance = 0.299 * c.red() + 0.587 * c.green() + 0.114 * c.blue();
    if (text) sheet += QString(" color: %1;").arg(luminance < 128 ? "white" : "black");
    w->setStyleSheet(sheet);
}

}  // namespace

// editor_ receives this window as its screen while every widget pointer is still null. The
// constructor itself asks it only for its layout, in buildMenus; the steps that use the boxes have
// to wait until the widgets are built.
LabelEditorWindow::LabelEditorWindow(LabelState& st, labels::LabelScreen& screen, prn::Printer& printer,
                                     labels::Sheet sheet)
    : ui::MainWindow(nullptr), st_(st), screen_(screen), editor_(st, *this, printer, sheet) {
    const labels::SheetLayout& layout = labels::LayoutOf(sheet);
    setObjectName(layout.windowName);
    setWindowTitle("Code Name:  VIXEL");
    setWindowFlags(Qt::Window | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    buildMenus();
    central_ = new QWidget(this);
    // Without tracking, central_ would get MouseMove only while a button is held, and eventFilter
    // could not bring back the standing status text as the pointer moves over the bare window.
    central_->setMouseTracking(true);
    central_->installEventFilter(this);
    setCentralWidget(central_);
    // Positions and sizes here are in twips, 1440 to the inch, so the area is nominally 4.125
    // inches high. The status bar below starts at 5640 and is 300 high, which ends exactly at
    // 5940.
    ui::Resize(*central_, 9465, 5940);
    buildToolBar();

    Label8 = labels::TextLabel(central_, "Editing Label Number:", {"MS Sans Serif", 12, true, false}, Qt::black,
                               {120, 540, 3180, 330});
    Label9 = labels::TextLabel(central_, "1", {"MS Sans Serif", 12, true, false}, Qt::black, {3360, 540, 600, 330});
    BoxCaption(central_, "Bar Code Information:", {120, 1020, 2200, 255});
    Text1 = EntryBox(central_, {2340, 975, 2760, 345});
    BoxCaption(central_, "Quantity:", {120, 1440, 2200, 255});
    Text2 = EntryBox(central_, {2340, 1395, 900, 345}, Qt::AlignRight);
    BoxCaption(central_, "Top Line Information:", {120, 1860, 2200, 255});
    Text3 = EntryBox(central_, {2340, 1815, 2760, 345});
    if (layout.hasPrice) {
        BoxCaption(central_, "Price:", {120, 2280, 2200, 255});
        Text4 = EntryBox(central_, {2340, 2235, 1400, 345});
    }

    Shape1 = new QFrame(central_);
    Shape1->setFrameShape(QFrame::Box);
    ui::Move(*Shape1, 120, 2760, 4980, 1380);
    Label5 = labels::TextLabel(Shape1, "", {"MS Sans Serif", 11, true, false}, Qt::black, {60, 45, 4860, 300},
                               Qt::AlignHCenter | Qt::AlignVCenter);
    Barcode2 = new BarcodePreview(Shape1);
    ui::Move(*Barcode2, 300, 375, 4380, 600);
    Label1 = labels::TextLabel(Shape1, "", {"MS Sans Serif", 8.25, false, false}, Qt::black, {300, 1020, 2400, 255});
    // Label7 has a different parent in each case. As the price line it lies inside Shape1 and its
    // position counts from that frame's corner; as the code name it lies below the frame and
    // counts from central_.
    if (layout.hasPrice) {
        Label7 = labels::TextLabel(Shape1, "", {"MS Sans Serif", 8.25, true, false}, Qt::black, {2700, 1020, 1980, 255},
                                   Qt::AlignRight | Qt::AlignVCenter);
    } else {
        BoxCaption(central_, "Code Name:", {120, 4260, 1200, 255});
        Label7 = labels::TextLabel(central_, "", {"MS Sans Serif", 8.25, true, false}, Qt::black,
                                   {1380, 4260, 3000, 255});
    }

    // These are the same left edges as the first entries of the two kLeft tables below. Move a
    // grid and its caption together.
    const int gridLeft = layout.hasPrice ? 5265 : 6168;
    Label11 = BoxCaption(central_, "Click on Label to Edit:", {gridLeft, layout.hasPrice ? 495 : 660, 2800, 255});
    // Labels run across each row first. The loop index is zero-based and equals the button's place
    // in Command1, which Caption, SetCaption and SetBold rely on, so the buttons must be appended
    // in this order.
    for (int i = 0; i < layout.labels; ++i) {
        auto* b = new QPushButton(labels::kBlankCaption, central_);
        if (layout.hasPrice) {
            static constexpr std::array<int, 4> kLeft = {5265, 6210, 7155, 8100};
            // Index 5 falls in column 1, row 1: left 6210, top 765 + 195 = 960. Buttons are 960 by
            // 205 on steps of 945 by 195, so neighbours overlap slightly and share their borders.
            ui::Move(*b, kLeft[static_cast<size_t>(i % 4)], 765 + 195 * (i / 4), 960, 205);
            QFont f("Small Fonts");
            f.setPointSizeF(6.75);
            b->setFont(f);
        } else {
            static constexpr std::array<int, 3> kLeft = {6168, 7080, 7992};
            // Index 5 falls in column 2, row 1 here: left 7992, top 960 + 240 = 1200. The last
            // row, for index 29, ends at 3372, just above the page caption at 3420.
            ui::Move(*b, kLeft[static_cast<size_t>(i % 3)], 960 + 240 * (i / 3), 924, 252);
        }
        b->installEventFilter(this);
        connect(b, &QPushButton::clicked, this, [this, i] { editor_.command1_Click(i); });
        Command1.push_back(b);
    }
    if (!layout.hasPrice)
        Label10 = labels::TextLabel(central_, "30-Label Page", {"MS Sans Serif", 8.25, true, false}, Qt::black,
                                    {7080, 3420, 1800, 255}, Qt::AlignHCenter | Qt::AlignTop);

    // The handler is a pointer to a PageEditor member and is captured by value, because the
    // parameter is gone by the time a click arrives.
    auto button = [this](const char* text, QRect twips, void (labels::PageEditor::*handler)()) {
        auto* b = new QPushButton(text, central_);
        ui::Move(*b, twips.x(), twips.y(), twips.width(), twips.height());
        connect(b, &QPushButton::clicked, this, [this, handler] { (editor_.*handler)(); });
        return b;
    };
    Command2 = button("Add Label(s) to Page", {120, 4620, 2400, 420}, &labels::PageEditor::Command2_Click);
    Command3 = button("Print Labels", {2700, 4620, 2400, 420}, &labels::PageEditor::Command3_Click);
    Command4 = button("Clear  All Labels", {120, 5100, 2400, 420}, &labels::PageEditor::Command4_Click);
    Command5 = button("Exit", {2700, 5100, 2400, 420}, &labels::PageEditor::Command5_Click);

    Panel3D2 = new ui::StatusBar(central_);
    Panel3D2->addPanel(0, "");
    ui::Move(*Panel3D2, 0, 5640, 9465, 300);

    // The handlers are attached after all the widgets exist, so building the window runs none of
    // them, and a handler that writes to the preview finds it there.
    connect(Text1, &QLineEdit::textChanged, this, [this] { editor_.Text1_Change(); });
    // The key is passed by reference, so the editor's step can change it for the caller.
    ui::On(Text1).KeyPress = [this](int& k) { editor_.Text1_KeyPress(k); };
    ui::On(Text1).LostFocus = [this] { editor_.Text1_LostFocus(); };
    // Selecting the whole quantity on entry lets the first digit typed replace the old number.
    ui::On(Text2).GotFocus = [this] { Text2->selectAll(); };
    ui::On(Text2).KeyPress = [this](int& k) { editor_.Text2_KeyPress(k); };
    ui::On(Text2).LostFocus = [this] { editor_.Text2_LostFocus(); };
    connect(Text3, &QLineEdit::textChanged, this, [this] { editor_.Text3_Change(); });
    ui::On(Text3).KeyPress = [this](int& k) { editor_.text3_KeyPress(k); };
    if (Text4) {
        connect(Text4, &QLineEdit::textChanged, this, [this] { editor_.Text4_Change(); });
        ui::On(Text4).GotFocus = [this] { Text4->selectAll(); };
        ui::On(Text4).KeyPress = [this](int& k) { editor_.Text4_KeyPress(k); };
        ui::On(Text4).LostFocus = [this] { editor_.Text4_LostFocus(); };
    }
    // The fixed size is the larger, in each direction, of the layout's own hint and the drawn area
    // with the menu bar's height added. Without that addition the menu bar would take its room
    // from the bottom of the form.
    setFixedSize(sizeHint().expandedTo(QSize(ui::tw(9465), central_->height() + menuBar()->sizeHint().height())));
}

// Defined here, not in the header, because the header only declares Form2 and unique_ptr needs the
// complete class to delete it.
LabelEditorWindow::~LabelEditorWindow() = default;

void LabelEditorWindow::buildMenus() {
    const bool price = labels::LayoutOf(editor_.Layout().sheet).hasPrice;
    QMenu* file = menuBar()->addMenu("&File");
    const char* pageCommands[] = {"&New Label Page", "&Open Label Page", "&Save Label Page", "Save Label Page &As...",
                                  "&Close Label Page"};
    // The commands are numbered from 1 while the array starts at 0. The toolbar uses the same
    // numbers: 1 for New, 2 for Open and 3 for Save.
    for (int i = 1; i <= 5; ++i)
        ui::AddMenuItem(file, pageCommands[i - 1], "", [this, i] { mfileoption_click(i); });
    file->addSeparator();
    ui::AddMenuItem(file, "Print &Media (select labels)", "", [this] { editor_.mnumedia_Click(); });
    ui::AddMenuItem(file, "Printer &Offset Adjustments", "", [this] { microadjust_Click(); });
    file->addSeparator();
    ui::AddMenuItem(file, "&Print", "", [this] { editor_.Command3_Click(); });
    ui::AddMenuItem(file, "Print Set&up...", "", [this] { printsetup_Click(); });
    file->addSeparator();
    ui::AddMenuItem(file, "E&xit", "", [this] { editor_.Command5_Click(); });

    QMenu* edit = menuBar()->addMenu("&Edit");
    ui::AddMenuItem(edit, "Cu&t", "", [this] { mnuCut_Click(); });
    ui::AddMenuItem(edit, "&Copy", "", [this] { mnuCopy_Click(); });
    ui::AddMenuItem(edit, "&Paste", "", [this] { mnuPaste_Click(); });

    QMenu* configure = menuBar()->addMenu("&Configure");
    ui::AddMenuItem(configure, "&Default Quantity", "", [this] { editor_.Qty_Click(); });
    if (price) {
        // The lambda reaches the action through the member when the entry is chosen; the pointer
        // is not yet set while the lambda is being made.
        dollarsign = ui::AddMenuItem(configure, "Print Dollar &Sign with Price", "", [this] {
            editor_.dollarsign_Click(dollarsign->isChecked());
        });
        dollarsign->setCheckable(true);
        dollarsign->setChecked(true);
    }

    selvodb = menuBar()->addMenu("&Database");
    ui::AddMenuItem(selvodb, "&Selvo 2000 Automatic Printing", "", [this] { selvodb_Click(0); });
    ui::AddMenuItem(selvodb, "Selvo 2000 &Manual", "", [this] { selvodb_Click(1); });

    mnuinfo = labels::AddOptionsInfoHelpMenus(
        menuBar(), "&Bar Code Box Color", [this](int i) { editor_.mnuColors_Click(i); }, [this] { mnuInfo_Click(); },
        [this](int i) { mhelp_Click(i); });
}

void LabelEditorWindow::buildToolBar() {
    Panel3D1 = new ui::ToolBar(central_);
    ui::Move(*Panel3D1, 0, 0, 9465, 420);
    // The first string of each pair is the key that ButtonClick compares below, so a renamed
    // button needs the same change there. The status bar does not exist yet at this point, so the
    // text callback must not run before the constructor ends.
    labels::AddToolButtons(Panel3D1,
                           {{"New", " New label page."},
                            {"Open", " Open label page."},
                            {"Save", " Save label page."},
                            {"Print", " Print labels."},
                            {"Clear", " Clear all labels."},
                            {"Cut", " Cut selected text to clipboard."},
                            {"Copy", " Copy selected text to clipboard."},
                            {"Paste", " Paste text from clipboard."},
                            {"Help", " Help."}},
                           [this](const std::string& text) { status(text); });
    Panel3D1->installEventFilter(this);
    Panel3D1->ButtonClick = [this](const std::string& key, int) {
        if (key == "New") mfileoption_click(1);
        else if (key == "Open") mfileoption_click(2);
        else if (key == "Save") mfileoption_click(3);
        else if (key == "Print") editor_.Command3_Click();
        else if (key == "Clear") editor_.Command4_Click();
        else if (key == "Cut") mnuCut_Click();
        else if (key == "Copy") mnuCopy_Click();
        else if (key == "Paste") mnuPaste_Click();
        else if (key == "Help") {
            suite::HelpContents(st_.Help);
            // Puts the cursor back in the code box, so that typing can go on after help was asked
            // for.
            SetFocus(Box::Code);
        }
    };
}

void LabelEditorWindow::Form_Load() {
    screen_.ShowBackdrop();
    mnuinfo->setVisible(st_.HasCompanyInfo != 0);
    suite::CenterForm(*this);
    editor_.Form_Load();
    status(kWindowStatus);
}

void LabelEditorWindow::Form_Activate() { editor_.Form_Activate(); }

void LabelEditorWindow::Unload() {
    // Must be set before close(), or closeEvent would take this for the user's close box and run
    // Exit. The other windows are constructed without being given this one, so they are closed
    // explicitly.
    unloading_ = true;
    if (offsets_) offsets_->close();
    if (manual_) manual_->close();
    if (automatic_) automatic_->close();
    close();
}

void LabelEditorWindow::mfileoption_click(int index) { editor_.mfileoption_click(index); }

void LabelEditorWindow::microadjust_Click() {
    // The new window is made before the assignment deletes the one from an earlier click, so at
    // most one offsets window is kept. Closing it leaves the object in place, which is why Offsets
    // also checks that it is visible.
    offsets_ = std::make_unique<Form2>(st_);
    offsets_->Form_Load();
    offsets_->show();
}

Form2* LabelEditorWindow::Offsets() const { return offsets_ && offsets_->isVisible() ? offsets_.get() : nullptr; }

void LabelEditorWindow::printsetup_Click() { editor_.printsetup_Click(); }

// Index 0 opens automatic printing and first clears the hand-over state; any other index opens the
// manual connection and leaves prepared labels alone.
void LabelEditorWindow::selvodb_Click(int index) {
    if (index == 0) {
        // No hand-over stands while a new run is being chosen.
        st_.PreparedLabels.LastIndex = 0;
        st_.PreparedLabels.HandedOver = false;
    }
    LetEventsRun();
    if (index == 0) {
        ShowAutomaticPrinting();
    } else {
        ShowManualConnection();
    }
    LetEventsRun();
}

void LabelEditorWindow::mnuInfo_Click() { labels::InCompanyInfo(st_, 1); }

void LabelEditorWindow::mhelp_Click(int index) { labels::ShowHelp(st_, this, index); }

void LabelEditorWindow::mnuCut_Click() { labels::CutSelection(); }
void LabelEditorWindow::mnuCopy_Click() { labels::CopySelection(); }
void LabelEditorWindow::mnuPaste_Click() { labels::PasteClipboard(); }

// Gives nullptr for the price on a sheet without prices. Text, SetText and SetFocus each check for
// it, so the editor may name that box on either sheet.
QLineEdit* LabelEditorWindow::BoxOf(Box box) const {
    switch (box) {
        case Box::Code: return Text1;
        case Box::Quantity: return Text2;
        case Box::TopLine: return Text3;
        case Box::Price: return Text4;
    }
    return nullptr;
}

std::string LabelEditorWindow::Text(Box box) const {
    const QLineEdit* b = BoxOf(box);
    // A missing price box reads as an empty string, just as an empty one does.
    return b ? b->text().toStdString() : std::string();
}

void LabelEditorWindow::SetText(Box box, const std::string& text) {
    // QLineEdit sends textChanged for changes made by the program too. When the new text differs,
    // the editor's Change step for the code, top line or price box therefore runs before this call
    // returns.
    if (QLineEdit* b = BoxOf(box)) b->setText(QString::fromStdString(text));
}

void LabelEditorWindow::SetFocus(Box box) {
    if (QLineEdit* b = BoxOf(box)) b->setFocus(Qt::OtherFocusReason);
}

std::string LabelEditorWindow::Caption(int index) const {
    // at() throws std::out_of_range for an index past the grid, and for a negative one as well,
    // since the cast turns it into a very large number.
    return Command1.at(static_cast<size_t>(index))->text().toStdString();
}

void LabelEditorWindow::SetCaption(int index, const std::string& caption) {
    QPushButton* b = Command1.at(static_cast<size_t>(index));
    b->setText(QString::fromStdString(caption));
    ui::FitCaption(*b);
}

void LabelEditorWindow::SetBold(int index, bool bold) {
    QPushButton* b = Command1.at(static_cast<size_t>(index));
    QFont f = b->font();
    // Leaves early when the weight is already right, which spares the font change and the refit of
    // the caption.
    if (f.bold() == bold) return;
    f.setBold(bold);
    b->setFont(f);
    ui::FitCaption(*b);  // a bold "Label 10" is wider than the button
}

void LabelEditorWindow::SetLabelNumber(const std::string& text) { Label9->setText(QString::fromStdString(text)); }
void LabelEditorWindow::SetReadableLine(const std::string& text) { Label1->setText(QString::fromStdString(text)); }

void LabelEditorWindow::SetTopLinePreview(const std::string& text, double points) {
    QFont f = Label5->font();
    // The size must be above zero, as Qt refuses other point sizes.
    f.setPointSizeF(points);
    Label5->setFont(f);
    Label5->setText(QString::fromStdString(text));
}

void LabelEditorWindow::SetPriceLine(const std::string& text) {
    // Label7 is the price line only when the price box exists; otherwise it holds the code name,
    // which this must not overwrite. SetCodeNameText makes the opposite test.
    if (Text4) Label7->setText(QString::fromStdString(text));
}

void LabelEditorWindow::SetCodeNameText(const std::string& text) {
    if (!Text4) Label7->setText(QString::fromStdString(text));
}

void LabelEditorWindow::PaintColours(long entryBoxColour, long barCodeBoxColour) {
    for (QWidget* w : {static_cast<QWidget*>(Text1), static_cast<QWidget*>(Text2), static_cast<QWidget*>(Text3)})
        Paint(w, QPalette::Base, entryBoxColour, true);
    if (Text4) Paint(Text4, QPalette::Base, entryBoxColour, true);
    Paint(Label9, QPalette::Window, entryBoxColour, true);
    // Without prices Label7 stands on the window's own background, so the entry colour becomes its
    // text colour. With prices it is part of the preview and gets the bar code box's background
    // below.
    if (!Text4) {
        QPalette p = Label7->palette();
        p.setColor(QPalette::WindowText, ui::ToQColor(entryBoxColour));
        Label7->setPalette(p);
    }
    for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(Label5), static_cast<QWidget*>(Shape1)})
        Paint(w, QPalette::Window, barCodeBoxColour);
    if (Text4) Paint(Label7, QPalette::Window, barCodeBoxColour);
}

void LabelEditorWindow::LetEventsRun() { ui::DoEvents(); }

void LabelEditorWindow::SetWindowCaption(const std::string& caption) { setWindowTitle(QString::fromStdString(caption)); }

void LabelEditorWindow::ShowPrintMediaAndUnload() {
    screen_.ShowPrintMedia();
    // Unload marks the close as the program's own, so going to the print media window does not run
    // the Exit step.
    Unload();
}

void LabelEditorWindow::EndProgram() {
    screen_.EndProgram();
    Unload();
}

void LabelEditorWindow::ShowManualConnection() {
    manual_ = std::make_unique<selvodmp>(st_);
    // The member is a plain QWidget pointer, so the cast is needed to reach Form_Load. It holds
    // because the line above has just stored a selvodmp there.
    static_cast<selvodmp&>(*manual_).Form_Load();
    manual_->show();
}

void LabelEditorWindow::ShowAutomaticPrinting() {
    // This window is also handed editor_ itself. automatic_ is declared after editor_ in the class
    // and so is destroyed before it.
    automatic_ = std::make_unique<selvodata>(st_, editor_);
    static_cast<selvodata&>(*automatic_).Form_Load();
    automatic_->show();
}

void LabelEditorWindow::closeEvent(QCloseEvent* event) {
    // The close box runs Exit; an unload the program asks for goes through.
    if (unloading_) {
        event->accept();
        return;
    }
    // Refused first, so the window stays open if Exit does not lead to an unload. If Exit does
    // reach Unload, unloading_ is set by the time it returns, and accepting the same event lets
    // the close finish.
    event->ignore();
    editor_.Command5_Click();
    if (unloading_) event->accept();
}

void LabelEditorWindow::changeEvent(QEvent* event) {
    ui::MainWindow::changeEvent(event);
    labels::FollowMinimise(*this, event, screen_);
}

bool LabelEditorWindow::eventFilter(QObject* watched, QEvent* event) {
    // Qt sends a parent no new Enter when the pointer comes back from one of its children, so
    // MouseMove is watched as well.
    if (event->type() == QEvent::Enter || event->type() == QEvent::MouseMove) {
        if (watched == central_ || watched == Panel3D1) {
            status(kWindowStatus);
        } else if (auto* b = qobject_cast<QPushButton*>(watched); b && b->parent() == central_ &&
                                                                   std::find(Command1.begin(), Command1.end(), b) !=
                                                                       Command1.end()) {
            status(" Click on label to edit.");
        }
    }
    // The events are only observed here; the base class decides whether they go on to the widget.
    return ui::MainWindow::eventFilter(watched, event);
}
