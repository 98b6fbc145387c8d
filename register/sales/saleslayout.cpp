/*
 * Chooses the sales window's layout form for the register build and carries out the touch one; the
 * grid-column and common-colour helpers serve the keyboard form too. build stores the controls it
 * creates in the window's members, so it has to run before the sizing and colouring procedures,
 * which use those pointers unchecked. sizeadjust then turns the display mode into grid counts,
 * written to the shared station state, and shows either the letter keys or the product keys. The
 * colouring procedures read the settings afresh, so a changed colour appears at their next call.
 */
#include "platform/ui/qtext.h"
#include "register/sales/saleslayout.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "platform/ui/colors.h"
#include "platform/ui/geometry.h"
#include "platform/ui/modal.h"
#include "register/sales/cr.h"

namespace {

using ui::Q;

// Halves go to the even neighbour under the default rounding mode: 2.5 gives 2 and 3.5 gives 4,
// where std::lround would give 3 and 4.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }


struct GridColumn {
    const char* header;
    double share;
    int alignment;
};
// The shares add up to 1.00, so a wider column needs a narrower one elsewhere. The first share is
// a default that SetGridColumns replaces with its numberShare.
constexpr GridColumn kColumns[6] = {
    {"No.", 0.07, ui::kAlignCenter},         {"Product Code", 0.19, ui::kAlignLeft},
    {"Product Description", 0.35, ui::kAlignLeft}, {"Quantity", 0.13, ui::kAlignRight},
    {"Price", 0.13, ui::kAlignRight},        {"Extended", 0.13, ui::kAlignRight},
};

}  // namespace

// With a width of 10600 and a number share of 0.07 the columns come to 742, 2014, 3710 and three
// times 1378, which is 10600 exactly. Other widths may miss the total slightly, as each column is
// rounded by itself.
void SetGridColumns(CR& cr, double gridWidth, double numberShare) {
    for (int c = 0; c < 6; ++c) {
        cr.Grid1->setFixedAlignment(c, ui::kAlignCenter);
        cr.Grid1->setTextMatrix(0, c, kColumns[c].header);
        cr.Grid1->setColAlignment(c, kColumns[c].alignment);
        const double share = c == 0 ? numberShare : kColumns[c].share;
        cr.Grid1->setColWidth(c, RoundEven(share * gridWidth));
    }
}

namespace {

void SetFore(QWidget* w, long colour) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, ui::ToQColor(colour));
    p.setColor(QPalette::Text, ui::ToQColor(colour));
    w->setPalette(p);
}

// Product-key places (twips): three rows of eight, and the column at the right.
constexpr int kKeyLefts[8] = {135, 1328, 2520, 3713, 4905, 6098, 7290, 8483};
constexpr int kKeyTops[3] = {180, 1060, 1940};

}  // namespace

// The form keeps a reference to st, so the state must outlive it.
std::unique_ptr<SalesLayout> MakeSalesLayout(RegisterState& st) {
    switch (st.Build) {
        case RegisterBuild::Touch: return std::make_unique<TouchSalesLayout>(st);
        case RegisterBuild::Keyboard: return std::make_unique<KeyboardSalesLayout>(st);
    }
    // A build value that matches neither case ends here, so the caller gets an exception and not a
    // null layout.
    throw std::logic_error("no sales window layout for this register build");
}

// ---- the touch form -------------------------------------------------------------------------------------

void TouchSalesLayout::build(CR& cr) {
    // The command buttons across the top.
    cr.Panel3D1 = new ui::Panel3D(cr.Body);
    ui::Move(*cr.Panel3D1, 60, 30, 11190, 600);
    const char* captions[12] = {"",        "Help",    "Menu",    "Customer", "Trnsactn", "Delete",
                                "ReCall",  "Product", "Tender    ", "LookUp", "Keys . . .", "Enter"};
    // Left-to-right order of the buttons. The number k also picks the caption, the vaBtn slot and
    // the argument of vaBtn_Click, so reordering this list moves a button without changing what it
    // calls. Slot 0 gets no button here.
    const int order[11] = {1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 8};
    int left = 45;
    for (int k : order) {
        auto* b = new ui::ColorButton(captions[k], cr.Panel3D1);
        const int width = k == 8 ? 1950 : 915;
        ui::Move(*b, left, 45, width, 510);
        // Without focus of its own, a tapped button leaves the keyboard focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        QObject::connect(b, &QPushButton::clicked, &cr, [&cr, k] { cr.vaBtn_Click(k); });
        cr.vaBtn[static_cast<size_t>(k)] = b;
        left += width + 10;
    }


    // The letter keys.
    cr.Frame3 = new QFrame(cr.Body);
    cr.Frame3->setFrameShape(QFrame::NoFrame);
    for (int i = 0; i < 39; ++i) {
        // Keys 0 to 25 are A to Z and 29 to 38 the digits: key 30 reads "1" and lands in row 2,
        // column 4. colourLetterKeys relies on 26 and 27 being "Space" and "<<".
        std::string caption = i < 26 ? std::string(1, static_cast<char>('A' + i))
                              : i == 26 ? "Space"
                              : i == 27 ? "<<"
                              : i == 28 ? "."
                                        : std::string(1, static_cast<char>('0' + (i - 29)));
        auto* b = new ui::ColorButton(caption, cr.Frame3);
        // The rows sit where the product keys' rows do, so that the one-row strip of the layout
        // without a touch keypad shows the first row whole.
        const int row = i / 13, col = i % 13;
        ui::Move(*b, 20 + col * 812, kKeyTops[row], 790, 820);
        b->setFocusPolicy(Qt::NoFocus);
        QObject::connect(b, &QPushButton::clicked, &cr, [&cr, i] { cr.Letters1_Click(i); });
        cr.Letters1[static_cast<size_t>(i)] = b;
    }

    // The number column at the right.
    cr.Frame4 = new QFrame(cr.Body);
    const char* numberCaptions[10] = {"\u25b2", "\u25bc", "\u25c0", "\u25b6", "=", "$", "-", "Erase", "+ 1", "- 1"};
    for (int i = 0; i < 10; ++i) {
        auto* b = new ui::ColorButton(numberCaptions[i], cr.Frame4);
        b->setFocusPolicy(Qt::NoFocus);
        QObject::connect(b, &QPushButton::clicked, &cr, [&cr, i] { cr.Tnumber1_Click(i); });
        cr.Tnumber1[static_cast<size_t>(i)] = b;
    }
    // Places all ten number keys through their pointers, so it must follow the loop that makes
    // them.
    placeButtonsColumn(cr);

    // The product keys.
    cr.Frame5 = new QFrame(cr.Body);
    for (int i = 0; i < 28; ++i) {
        auto* b = new ui::ColorButton("", cr.Frame5);
        b->setFocusPolicy(Qt::NoFocus);
        b->setWordWrap(true);
        // Keys 0 to 23 fill the three rows of eight: key 13 is row 1, column 5, at 6098, 1060.
        // Keys 24 to 26 stand in the column at the right, and key 27, "Up", has the same place as
        // key 24.
        if (i < 24) {
            ui::Move(*b, kKeyLefts[i % 8], kKeyTops[i / 8], 1125, 820);
        } else if (i < 27) {
            ui::Move(*b, 9675, kKeyTops[i - 24], 760, 820);
            QFont small = b->font();
            small.setPointSize(7);
            b->setFont(small);
        } else {
            ui::Move(*b, 9675, 180, 760, 820);
            b->setCaption("Up");
        }
        QObject::connect(b, &QPushButton::clicked, &cr, [&cr, i] { cr.PButton_Click(i); });
        cr.PButton[static_cast<size_t>(i)] = b;
    }
    cr.Frame5->hide();

    // The touch menu panel, shown by the Menu button.
    cr.buildMenuPanel();
}

void TouchSalesLayout::placeButtonsColumn(CR& cr) {
    // Keys 2 and 3 share their places with 8 and 9: the layout shows one pair or the other.
    const int slot[10] = {0, 1, 2, 3, 4, 5, 6, 7, 2, 3};
    ui::Resize(*cr.Frame4, 1020, 8 * 880 + 40);
    // Key 9 takes slot 3 and so sits at 20 + 3 * 880 = 2660, the same as key 3. sizeadjust shows
    // one pair and hides the other.
    for (int i = 0; i < 10; ++i) ui::Move(*cr.Tnumber1[static_cast<size_t>(i)], 20, 20 + slot[i] * 880, 980, 840);
}

void TouchSalesLayout::colourLetterKeys(CR& cr) {
    const auto& t = st_.TouchSettings;
    for (int i = 0; i < 39; ++i) {
        cr.Letters1[At(i)]->setBackColor(i == 26 || i == 27 ? t.FunctionKeyColour : t.LetterKeyColour);
    }
}

void ColourCommonControls(CR& cr, const StationSettingsRecord& ss) {
    // setStyleSheet replaces the box's whole sheet, so any other style for it has to be added to
    // this string.
    cr.Text1->setStyleSheet(Q("QLineEdit { color: " + ui::ColorName(ss.BoxTextColour) +
                              "; background-color: " + ui::ColorName(ss.BoxBackColour) + "; }"));
    cr.Grid1->setForeColor(ss.TextColour);
    for (QLabel* l : {cr.Label1, cr.Label2, cr.Label6, cr.label7, cr.Label15, cr.Label17, cr.Label18, cr.Label19,
                      cr.Label20, cr.Label21, cr.Label22, cr.Label23, cr.Label26}) {
        SetFore(l, ss.TextColour);
    }
}

// Ignores whether the keys are greyed and puts their colours back. The product keys are left out;
// greykeys colours those.
void TouchSalesLayout::setcolors(CR& cr, int) {
    ColourCommonControls(cr, st_.StationSettings);
    for (auto* b : cr.Tnumber1) b->setBackColor(st_.TouchSettings.FunctionKeyColour);
    colourLetterKeys(cr);
}

// Nothing is remembered when greying: the colours are worked out again from the settings. The
// display mode picks which panel is touched, so it should be the same at the greying call and the
// one that undoes it.
void TouchSalesLayout::greykeys(CR& cr, int grey) {
    const auto& t = st_.TouchSettings;
    if (grey != 0) {
        for (auto* b : cr.Tnumber1) b->setBackColor(ui::vbButtonFace);
        if (t.DisplayMode == 2) {
            for (auto* b : cr.PButton) b->setBackColor(ui::vbButtonFace);
        } else {
            for (auto* b : cr.Letters1) b->setBackColor(ui::vbButtonFace);
        }
        return;
    }
    for (auto* b : cr.Tnumber1) b->setBackColor(t.FunctionKeyColour);
    if (t.DisplayMode != 2) {
        colourLetterKeys(cr);
    } else {
        const long c = t.KeyPage != 0 ? t.PageKeyColour : t.PageZeroKeyColour;
        for (auto* b : cr.PButton) b->setBackColor(c);
    }
}

void TouchSalesLayout::placeWindow(CR& cr) {
    // 1, 2.
    int winLeft = ui::Left(cr), winTop = ui::Top(cr);
    int winHeight = 8600;
    // On a low screen the window is centred across and put at the top: a screen 15360 twips wide
    // gives a left of 1680. On a taller one it keeps its present place.
    if (st_.Station.ScreenHeight <= 600) {
        winLeft = static_cast<int>(std::lround(static_cast<double>(ui::ScreenWidth() - 12000))) / 2;
        winTop = 0;
        winHeight = 8980;
    }
    ui::Move(cr, winLeft, winTop, 12000, winHeight);
    // 6. Below a task bar at the top of the screen.
    const int workTop = ui::WorkArea().top();
    if (workTop > ui::Top(cr)) ui::Move(cr, ui::Left(cr), workTop);
}

void TouchSalesLayout::sizeadjust(CR& cr) {
    RegisterState& s = st_;
    auto& t = s.TouchSettings;
    // 1, 2 and 6.
    placeWindow(cr);
    // 3.
    const int gridLeft = 160, gridTop = 1140, frameWidth = 3400, frameHeight = 1340;
    // Gives lefts of 452, 4032 and 7612; frames 3400 wide on a step of 3580 leave gaps of 180.
    const int f1 = gridLeft + 292, f2 = f1 + 3580, f3 = f2 + 3580;
    int gridHeight = 0, framesTop = 0;
    // 4.
    if (t.DisplayMode == 0) {
        s.Station.GridShown = 13;
        s.Station.GridLastRow = 14;
        s.Station.GridRows = 15;
        s.Station.GridRowsPlusOne = 16;
        gridHeight = 4228;
        framesTop = 5460;
        ui::Move(*cr.Frame3, ui::Left(*cr.Frame3), 6830, 10600, 1060);
    } else {
        s.Station.GridShown = 8;
        s.Station.GridLastRow = 9;
        s.Station.GridRows = 10;
        s.Station.GridRowsPlusOne = 11;
        gridHeight = 2428;
        framesTop = 3660;
    }
    cr.Grid1->setWidthTwips(10600);
    ui::Move(*cr.Grid1, gridLeft, gridTop, 10600, gridHeight);
    ui::Move(*cr.SSFrame1, f1, framesTop, frameWidth, frameHeight);
    ui::Move(*cr.SSFrame2, f2, framesTop, frameWidth, frameHeight);
    ui::Move(*cr.SSFrame3, f3, framesTop, kTotalsFrameWidth, frameHeight);
    bool keysPage = false;
    if (t.DisplayMode == 1) {
        ui::Move(*cr.Frame3, ui::Left(*cr.Frame3), 5070, 10600, 2820);
    } else if (t.DisplayMode != 0) {
        ui::Move(*cr.Frame5, 160, 5070, 10600, 2820);
        cr.Frame3->hide();
        cr.Frame5->show();
        cr.Tnumber1[8]->show();
        cr.Tnumber1[9]->show();
        cr.Tnumber1[2]->hide();
        cr.Tnumber1[3]->hide();
        cr.getpkeys();
        keysPage = true;
    }
    // 5.
    if (!keysPage) {
        // Both branches set the visibility of panels and paired keys in full, so a change of
        // display mode while the window is up leaves nothing over from the other mode.
        cr.Frame5->hide();
        cr.Frame3->show();
        cr.Tnumber1[2]->show();
        cr.Tnumber1[3]->show();
        cr.Tnumber1[8]->hide();
        cr.Tnumber1[9]->hide();
    }
    // 7.
    cr.Grid1->setRows(s.Station.GridRows);
    cr.Grid1->setRow(0);
    // 8.
    cr.GridRowHeight = RoundEven(static_cast<double>(gridHeight) / s.Station.GridRowsPlusOne);
    // Needs setRows first, as the loop stops at the grid's real row count. In mode 0 the height is
    // 4228 / 16, rounded to 264; fourteen such rows take 3696 and leave 532 for the header, which
    // keeps its own height.
    for (int r = 1; r <= s.Station.GridLastRow && r < cr.Grid1->rows(); ++r)
        cr.Grid1->setRowHeight(r, cr.GridRowHeight);
    // 9.
    SetGridColumns(cr, cr.Grid1->widthTwips(), kColumns[0].share);
    // 10.
    ui::DoEvents();
}

void TouchSalesLayout::placeframes(CR& cr) {
    // Sets the left and keeps the top, while sizeadjust sets the top and keeps the left, so the
    // two can run in either order.
    ui::Move(*cr.Frame3, 160, ui::Top(*cr.Frame3));
    ui::Move(*cr.Frame4, kKeyColumnLeft, 670);
    ui::Move(*cr.Frame2, 520, 0);
}

