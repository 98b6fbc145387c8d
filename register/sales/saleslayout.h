// The sales window's layout, one form per build of the register: the controls that only that build's
// window has (the touch form: the button bar across the top, the letter keys, the number column, the
// product keys and the touch menu panel), where every control stands for the screen and the display
// mode, and the colours and greying of the keys. CR makes its controls common to both builds and hands
// the rest to the form of its build; its layout procedures keep their names and forward.
//
//   CR::CR(st, ...) : layout_(MakeSalesLayout(st)) { build(); }   // the keyboard form: not built yet
//   void CR::sizeadjust() { layout_->sizeadjust(*this); }
//
// The keyboard register's form comes with the keyboard register's window; until then asking for it fails
// loudly (std::logic_error) instead of giving the touch form.
#pragma once

#include <memory>

#include "register/core/state.h"

class CR;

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

// What asking for the keyboard form says.
inline constexpr const char* kKeyboardLayoutNotBuilt =
    "The sales window of the keyboard register is not built into this version yet.";

// The form of the state's build (st.Build). The keyboard build throws std::logic_error.
std::unique_ptr<SalesLayout> MakeSalesLayout(RegisterState& st);
