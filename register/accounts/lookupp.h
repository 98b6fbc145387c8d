// The product look-up list `lookupP`: 15 rows of the products table in the order of one of its four
// indexes, starting at the first product at or after a search text, paged and scrolled circularly (after
// the last product comes the first), with four tag boxes. It hands codes back in
// DialogExchange.ProdSelCodes: slots 0 to 3 the tagged products (slot i from tag box i), slot 4 the
// highlighted product.
//
// It is opened only by the product chooser (ProdSel, register/sales/prodsel.h), which owns it:
//
//   auto list = std::make_unique<lookupP>(st, chooser);   // Form_Load: codes emptied, single-product mode
//   list->Terminated = [&] { chooser.done(0); };           // the list's end closes the chooser too
//   ui::RunModal(*list);                                    // positioned at DialogExchange.LookupResult
//   if (list->hiddenBySearch()) ...                         // Search: back to the chooser, list kept
//
// Mode: DialogExchange.LookupMode (-3 product code, -4 description, -5 SKU, -6 open indexed);
// DialogExchange.DialogResult = 1 opens it in single-product mode (no tagging buttons).
// The paging itself is ProductPager, usable without the window.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "register/core/state.h"

inline constexpr int kLookupRows = 15;

// One row of the list as it is shown.
struct LookupRow {
    std::string Key;           // column 1: the key field (the product code in the description order)
    std::string Descriptions;  // column 2
    std::string Price;         // column 3
    std::string OnHand;        // column 4 ("" without the inventory and cost right)
    std::string Code;          // the row's product code
    std::string IndexKey;      // the row's value in the current index (to find the place again)
};

// The look-up modes and what each uses.
struct LookupModeInfo {
    int16_t Mode;
    const char* Heading;  // Label1
    const char* KeyField; // field of column 1 and the index
    const char* Caption;  // the window's caption
};
// The mode's entry; an unknown mode is taken as the product-code mode.
const LookupModeInfo& LookupModeOf(int16_t mode);

// Pages through DbHandles.Product1 on the index of a mode, 15 rows at a time, from a saved bookmark.
// Every move starts again from the bookmark, reads only the rows it shows and takes no locks. Database
// errors (an empty table, a bookmark whose record another station deleted) are thrown to the caller.
class ProductPager {
public:
    explicit ProductPager(RegisterState& st) : st_(st) {}

    // Puts the products table on the mode's index.
    void setMode(int16_t mode);
    // Mode 0: a new search from `searchText` (the first product at or after it; the first of the table
    // when none is). Mode 1: the next page, after the last row shown.
    void seekproducts(const std::string& searchText, int16_t mode);
    // The page before the first row shown.
    void pageup();
    // One row down (a new bottom row) and one row up (a new top row).
    void scrolldown();
    void scrollup();

    const std::array<LookupRow, kLookupRows>& rows() const { return Rows; }

    std::string KeyField = "Product Code";
    int16_t Mode = -3;
    // 0: the table stands on the record of row 14; 1: on that of row 0; 2: on a record just found.
    int16_t CursorAt = 0;
    std::string PageBookmark;
    std::array<LookupRow, kLookupRows> Rows{};

private:
    LookupRow readRow(bool blankBetween) const;
    void nextWithWrap();
    void previousWithWrap();
    RegisterState& st_;
};

class lookupP : public ui::Dialog {
public:
    lookupP(RegisterState& st, QWidget* parent = nullptr);
    ~lookupP() override;

    // Runs when the list has been unloaded (Enter, Enter Tagged Only, Cancel, a failed search): the
    // chooser closes with it, so control goes straight back to the chooser's opener.
    std::function<void()> Terminated;

    // True when the last close was Search (the window is hidden and kept with its rows and tags).
    bool hiddenBySearch() const { return hiddenBySearch_; }
    bool unloaded() const { return unloaded_; }
    // The next activation shows the rows as they were instead of searching again (the chooser's
    // Cancel after a Search).
    void resumeAsItWas() { resume_ = true; }

    // Controls.
    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr, *Label5 = nullptr;
    std::array<QLineEdit*, kLookupRows> Text1{}, Text2{}, Text3{}, Text4{};
    std::array<QLineEdit*, 4> Text5{};
    std::array<ui::ColorButton*, 4> Command1{};
    std::array<ui::ColorButton*, 9> vaBtn1{};
    QLabel* Picture1 = nullptr;

    // Members of the window.
    int16_t KeyLatch = 0;
    int16_t CurrentRow = 0;
    long HighlightColour = 0x00FFFF;
    ProductPager Pager;

    void Form_Load();
    void Form_Activate() override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Form_KeyUp(int& KeyCode, int Shift) override;
    void Form_KeyPress(int& KeyAscii) override;
    void Form_Unload();
    // Esc reaching the dialog, or a driver closing it: the list's Cancel.
    void reject() override;
    void Row_Click(int index);     // Text1_Click ... Text4_Click
    void Row_DblClick(int index);  // Text1_DblClick ... Text4_DblClick
    void command1_Click(int index);
    void vaBtn1_Click(int index);

    void clearpasslookups();
    void seekproducts(const std::string& searchText, int16_t mode);
    void pageup();
    void scrolldown();
    void scrollup();
    void resetcolors();
    void normalcolors();

    // The actions of the buttons and keys.
    void Tag();
    void EnterAll();
    void EnterTaggedOnly();
    void CancelList();
    void Search();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showRows();
    void unload();
    // Runs a move of the list; a failure unloads the window (`refind`: first try to find the place of
    // the top row again).
    void guarded(const std::function<void()>& move, bool refind);
    void colourRow(int row, bool highlighted);

    RegisterState& st_;
    bool hiddenBySearch_ = false;
    bool unloaded_ = false;
    bool resume_ = false;
};

// The codes handed back by the list, in the order the sales screen enters them (slots 0 to 4, empty
// slots left out).
std::vector<std::string> HandedBackCodes(const RegisterState& st);
