// The sales window's layout, one form per build of the register: the controls that only that build's
// window has (the touch form: the button bar across the top, the letter keys, the number column, the
// product keys and the touch menu panel), where every control stands for the screen and the display
// mode, and the colours and greying of the keys. CR makes its controls common to both builds and hands
// the rest to the form of its build; its layout procedures keep their names and forward.
//
//   CR::CR(st, ...) : layout_(MakeSalesLayout(st)) { build(); }
//   void CR::sizeadjust() { layout_->sizeadjust(*this); }
//
// The keyboard form (KeyboardSalesLayout) has the button bar and the mouse-controlled toolbar in place of
// the keys, and the on-screen customer display; it fits the window to any screen. Places are in twips.
#pragma once

#include <QFrame>
#include <QImage>
#include <memory>
#include <string>

#include "register/core/state.h"
#include "register/receipts/pole.h"

class CR;
class QLabel;
class QWidget;
namespace ui {
class Panel3D;
}

class SalesLayout {
public:
    virtual ~SalesLayout() = default;

    // Makes the build's own controls into the window's members (once, while the window is built).
    virtual void build(CR& cr) = 0;
    // Lays the window out for the screen and the display mode: its size and place, the grid's rows and
    // columns, the information frames and the key panels.
    virtual void sizeadjust(CR& cr) = 0;
    // The window's size and place alone (the first steps of sizeadjust), again once the window manager
    // has framed the shown window.
    virtual void placeWindow(CR& cr) = 0;
    // The key panels' places.
    virtual void placeframes(CR& cr) = 0;
    // The keys dimmed (grey not 0) while a window of the register is up over them, or in their colours.
    virtual void greykeys(CR& cr, int grey) = 0;
    // The station's colours on the entry box, the grid, the information boxes and the keys.
    virtual void setcolors(CR& cr, int mode) = 0;
};

// The grid's six column heads, alignments and widths: each column its share of `gridWidth` (twips), the
// number column `numberShare`.
void SetGridColumns(CR& cr, double gridWidth, double numberShare);

// The touch register's form.
class TouchSalesLayout final : public SalesLayout {
public:
    explicit TouchSalesLayout(RegisterState& st) : st_(st) {}

    void build(CR& cr) override;
    void sizeadjust(CR& cr) override;
    void placeWindow(CR& cr) override;
    void placeframes(CR& cr) override;
    void greykeys(CR& cr, int grey) override;
    void setcolors(CR& cr, int mode) override;

private:
    void placeButtonsColumn(CR& cr);
    void colourLetterKeys(CR& cr);

    RegisterState& st_;
};

// A picture kept on the window under its controls, drawn on in twips (the window's persistent drawing):
// what is drawn stays until it is drawn over.
class DrawingLayer : public QWidget {
public:
    explicit DrawingLayer(QWidget* parent);
    // A box from (x1, y1) to (x2, y2), filled or outlined, and a line, in twips, one pixel wide.
    void box(int x1, int y1, int x2, int y2, long colour, bool filled);
    void line(int x1, int y1, int x2, int y2, long colour);
    const QImage& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void grow();
    QImage picture_;
};

// The keyboard register's form: the button bar Panel3D1 (vaBtn1, vaBtn3 to vaBtn9), the hidden toolbar
// Toolbar1, the panel SSPanel1 round the entry box, and the on-screen customer display Frame2 with its
// two lines Label28 (upper) and Label29 (lower), which the pole display writes (OnScreenPole).
class KeyboardSalesLayout final : public SalesLayout, public OnScreenPole {
public:
    explicit KeyboardSalesLayout(RegisterState& st) : st_(st) {}

    void build(CR& cr) override;
    // Small (480 pixels or less), large with the display (Preferences item 8 checked) or large without
    // it; then the display, the window's place (centred above 600 pixels, else at the top) and the grid.
    void sizeadjust(CR& cr) override;
    void placeWindow(CR& cr) override;
    // The keyboard form has no key panels: nothing to place or grey.
    void placeframes(CR&) override {}
    void greykeys(CR&, int) override {}
    void setcolors(CR& cr, int mode) override;
    // By Preferences item 6: checked, the toolbar in place of the button bar and the entry box with its
    // neighbours 75 twips up; not checked, the other way round. Each call moves them.
    void toolbaradjust(CR& cr);
    // The on-screen customer display laid out, coloured, framed and shown, or hidden while Preferences
    // item 8 is not checked (items 9 to 11 enabled with it).
    void customerdisplay(CR& cr);
    // A 3-D frame of `framewidth` twips round the controls from `topLeft` to `lowestRight`: style
    // beginning "i" sunken, "e" erased in the window's background, any other raised with an outline.
    void drawframeon(CR& cr, const QWidget& topLeft, const QWidget& lowestRight, const std::string& style,
                     int framewidth);

    void ShowPoleLines(const PoleScreenLines& lines) override;

    ui::Panel3D* SSPanel1 = nullptr;
    QFrame* Frame2 = nullptr;
    QLabel* Label28 = nullptr;
    QLabel* Label29 = nullptr;
    DrawingLayer* drawing() const { return layer_; }

private:
    RegisterState& st_;
    DrawingLayer* layer_ = nullptr;
    // The grid's left edge as the layout set it (twips).
    int gridLeft_ = 210;
};

// The colours both forms give the entry box, the grid and the information boxes.
void ColourCommonControls(CR& cr, const StationSettingsRecord& settings);

// The form of the state's build (st.Build).
std::unique_ptr<SalesLayout> MakeSalesLayout(RegisterState& st);
