// The sales window's screen: line grid, information boxes, layout, colours and the touch keys.
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QPixmap>
#include <algorithm>
#include <cmath>

#include "common/moneytext.h"
#include "common/pictures.h"
#include "platform/ui/picturefile.h"
#include "platform/runtime/format.h"
#include "platform/runtime/strings.h"
#include "platform/ui/colors.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"
#include "platform/ui/qtext.h"
#include "register/core/names.h"
#include "register/core/totals.h"
#include "register/receipts/pole.h"
#include "register/sales/cr.h"
#include "register/receipts/multimon.h"
#include "register/sales/crqty.h"
#include "register/sales/serial.h"
#include "register/sales/keypages.h"
#include "register/sales/saleslayout.h"

namespace {

using ui::Q;


}  // namespace

// ---- the line grid --------------------------------------------------------------------------------------

void CR::drawRow(int row, bool withReadBack) {
    // Fills the six columns from the sale line's arrays: number, code, description, quantity,
    // price and extended amount. The grid row and the array slot have the same number, as lines
    // start at 1. The grid's current row is left on this row.
    RegisterState& s = st_;
    auto& L = s.SaleLine;
    const size_t i = At(row);
    Grid1->setRow(row);
    Grid1->setCol(0);
    Grid1->setText(rt::Format(row, "###"));
    Grid1->setCol(1);
    Grid1->setText(L.ProductCode[i]);
    Grid1->setCol(2);
    Grid1->setText(L.DescriptionOne[i]);
    Grid1->setCol(3);
    Grid1->setText(rt::Format(L.Quantity[i], s.Station.QuantityFormat));
    // This has to come before column 5 is computed. With a quantity format of two decimals, 1.234
    // shows as 1.23, is stored as 1.23, and the extended amount is then worked out from the stored
    // line.
    if (withReadBack) {
        // The stored quantity takes the rounding of the quantity format: what is shown is what is sold.
        L.Quantity[i] = suite::MoneyOfText(Grid1->text());
    }
    Grid1->setCol(4);
    Grid1->setText(rt::Format(L.Price[i], "#########.00 "));
    Grid1->setCol(5);
    Grid1->setText(rt::Format(LineAmount(L, row), ExtendedFormat));
}

// Highlights and redraws the current line. The row must already exist in the grid, which is why
// ShowLine calls EnsureGridRow first. The redraw may change the stored quantity, since it asks for
// the read-back.
void CR::showit() {
    const int L = st_.TransHeader.CurrentLine;
    Grid1->setSelection(L, 0, L, 5);
    Grid1->setHighlight(true);
    Grid1->setRow(L);
    Grid1->setRowHeight(L, GridRowHeight);
    drawRow(L, true);
}

void CR::moveline(int direction) { MoveLine(st_, *this, direction); }

void CR::redisplaylines() {
    // The line number is taken before the lines are closed up, so the redraw starts where the gap
    // was, whatever closing up does to CurrentLine.
    const int from = st_.TransHeader.CurrentLine;
    CloseUpCurrentLine(st_);
    RedrawLinesFrom(from);
    ShowOnPole(PoleKind::Clear, Money());
}

// Makes the clicked row the current line, held to the lines in use. Each way out gives the focus
// back to the entry box, so that typing goes on there.
void CR::Grid1_Click() {
    auto& h = st_.TransHeader;
    const int r = Grid1->row();
    Grid1->setSelection(r, 0, r, 5);
    // A click on the heading row leaves CurrentLine alone.
    if (r <= 0) {
        Text1->setFocus();
        return;
    }
    Grid1->setRow(r);
    h.CurrentLine = static_cast<int16_t>(r);
    if (h.LineCount == 0) {
        Grid1->setHighlight(false);
    } else {
        if (r > h.LineCount) {
            Grid1->setSelection(h.LineCount, 0, h.LineCount, 5);
            h.CurrentLine = h.LineCount;
            Grid1->setHighlight(true);
        }
        updateproductbox();
    }
    Text1->setFocus();
}

// ---- information boxes ----------------------------------------------------------------------------------

void CR::updateproductbox() {
    RegisterState& s = st_;
    const auto& h = s.TransHeader;
    // CurrentLine is held to the array's slots before it is used as an index, so an odd value
    // cannot read outside them.
    const size_t L = At(std::clamp<int>(h.CurrentLine, 0, kLineSlots - 1));
    const auto& line = s.SaleLine;
    // A value of -1 puts the whole transaction on layaway; otherwise the current line's own flag
    // decides between "Item" and "No".
    if (h.Layaway == -1) {
        Label19->setText("Transaction");
    } else {
        Label19->setText((line.LineFlags[L] & LineFlag::Layaway) ? "Item" : "No");
    }
    // Without lines there is nothing to describe. Label19 is filled by now and is left out of the
    // clearing, because it also tells of the transaction.
    if (h.LineCount == 0) {
        for (QLabel* l : {Label15, Label17, Label18, Label26, Label20}) l->clear();
        return;
    }
    // The dollar discount decides whether there is one, and the percentage is what is shown. It is
    // stored as a fraction, so 0.1 appears as 10.0%.
    Label20->setText(line.DollarDiscount[L] > Money() ? Q(rt::Format(line.PercentDiscount[L], "##0.0%")) : "None");
    // The price level is held to 0 to 13 so that it can index the names.
    const int level = std::clamp<int>(line.PriceLevel[L], 0, 13);
    Label15->setText(Q(s.Settings.PriceLevelNames[At(level)]));
    Label17->setText(QString::number(line.TaxCode[L]));
    Label18->setText(Q(line.SalesUnit[L]));
    // The mark needs both the line's flag and the store's food stamp setting.
    Label26->setText((line.LineFlags[L] & LineFlag::FoodStamp) && s.Settings.cell(SysDefCell::UseFoodStamps) != 0 ? "FS"
                                                                                                                    : "");
}

void CR::updatetransbox() {
    RegisterState& s = st_;
    const auto& h = s.TransHeader;
    // 1.
    BuildTaxSetNames(s.Settings, s.TaxTable);
    // 2, 3.
    mnuoptionarray[7]->setEnabled(false);
    if (h.SalesReturn != 0) {
        Label25->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        Label25->setText("Sales Return Transaction");
        Image2->show();
        // The item was disabled above, so it is available only during a return, and then only if
        // the setting allows it.
        if (s.Settings.cell(SysDefCell::ReturnsOffCommissions) != 0) mnuoptionarray[7]->setEnabled(true);
    } else if (!s.Cashier.EmployeeId.empty()) {
        Image2->hide();
        Label25->setAlignment(Qt::AlignCenter);
        Label25->setText(Q(s.Cashier.ReceiptName));
    } else {
        Label25->clear();
        Image2->hide();
    }
    // 4.
    mnuoptionarray[6]->setChecked(h.SalesReturn != 0);
    mnuoptionarray[9]->setChecked(h.Layaway != 0);
    // 5.
    Label1->setText(Q(s.Numbering.NumberText));
    Label16->setText(h.Recalled != 0 ? "Open Transaction #:" : "Last Transaction #:");
    // 6.
    const bool identified = s.CurrentCustomer.Identified == -1;
    Label21->setText(identified ? Q(s.CurrentCustomer.CustomerCode) : "Not Identified");
    // These three view items can be chosen only while a customer is identified.
    for (int i : {9, 10, 11}) menuviewarray[At(i)]->setEnabled(identified);
    // 7. The touch menu closes, to open on its headings (the keyboard build has none).
    if (!keyboardForm()) {
        Frame2->hide();
        Label29_Click(99);
    }
    // 8.
    if (h.TransDollarDiscount > Money()) {
        // A dollar discount takes precedence; the percentage is shown only when there is none.
        Label22->setText(Q(rt::Format(h.TransDollarDiscount, s.Station.MoneyFormat)));
    } else if (h.TransPercentDiscount > 0) {
        // The transaction's discount is held in percent, not as a fraction like the line's. The %
        // format multiplies by 100, so 5 is divided to 0.05 and shows as 5.00%.
        Label22->setText(Q(rt::Format(static_cast<double>(h.TransPercentDiscount) / 100.0, "##0.00%")));
    } else {
        Label22->setText("None");
    }
    // 9.
    std::string tax;
    const auto& names = s.Settings.TaxSetNames;
    // A set number outside the 8 names gives an empty name, and an empty name leaves that set out
    // of the text.
    auto setName = [&](int set) -> std::string { return set >= 0 && set < 8 ? names[At(set)] : std::string(); };
    // The pieces are joined in a fixed order: a nontaxable set named "A" with manual taxes 1 and 3
    // gives "NTA  MT13".
    if (h.NontaxableSet != 0 && !setName(h.NontaxableSet).empty()) tax += "NT" + setName(h.NontaxableSet) + "  ";
    if (h.ExemptSet != 0 && !setName(h.ExemptSet).empty()) tax += "TE" + setName(h.ExemptSet) + "  ";
    if (!h.ManualTax1.isZero() || !h.ManualTax2.isZero() || !h.ManualTax3.isZero()) {
        tax += "MT";
        if (!h.ManualTax1.isZero()) tax += "1";
        if (!h.ManualTax2.isZero()) tax += "2";
        if (!h.ManualTax3.isZero()) tax += "3";
    }
    // Without an override the text tells where the tax comes from: the customer's automatic code,
    // or the default when that code is 0.
    if (tax.empty()) tax = s.CurrentCustomer.AutoTaxCode == 0 ? "Default" : "Customer";
    Label23->setText(Q(tax));
    // 10.
    setWindowTitle(Q(SalesWindowCaption(rt::Today())));
}

// ---- layout: the form of the register's build ------------------------------------------------------------

void CR::setcolors(int mode) { layout_->setcolors(*this, mode); }
// As with the colours, the window keeps no layout rules of its own; the layout object chosen for
// the build is given the window and does the work.
void CR::greykeys(int grey) { layout_->greykeys(*this, grey); }
void CR::placeWindow() { layout_->placeWindow(*this); }
void CR::sizeadjust() { layout_->sizeadjust(*this); }
void CR::placeframes() { layout_->placeframes(*this); }

// ---- product keys ---------------------------------------------------------------------------------------

void CR::getpkeys() {
    RegisterState& s = st_;
    auto& t = s.TouchSettings;
    // The stored page is held to the pages that exist before rows are looked up. Page 0 is the
    // main page and the higher ones are the product pages.
    const int page = std::clamp<int>(t.KeyPage, 0, kLastKeyPage);
    long c = 0;
    try {
        if (page > 0) {
            // A product page shows the key back to page zero and hides keys 24 to 26; page zero
            // does the reverse. The colour chosen here is used for the keys filled below.
            c = t.PageKeyColour;
            PButton[kUpKey]->setBackColor(c);
            PButton[kUpKey]->show();
            for (int k = 24; k < 27; ++k) PButton[At(k)]->hide();
        } else {
            c = t.PageZeroKeyColour;
            for (int k = 24; k < 27; ++k) PButton[At(k)]->show();
            PButton[kUpKey]->hide();
        }
    } catch (const std::exception& e) {
        ui::Beep();
        ui::MsgBox(KeyPageErrorText(e), ui::vbCritical, RegisterTitle(st_));
        // After a failure the method ends before any row is read, so captions and codes stay as
        // they were.
        return;
    }
    // The keys' rows lie one page after another, so key k of this page is row first + k.
    const int first = KeyPageFirstRow(page);
    for (int k = 0; k < KeyPageRowCount(page); ++k) {
        const std::optional<KeyRow> row = ReadKeyRow(s, first + k);
        if (!row) {
            ui::MsgBox("Structure of the PKEYS.MDB database has been altered.", ui::vbCritical, RegisterTitle(st_));
            return;
        }
        ui::ColorButton* b = PButton[At(k)];
        b->setBackColor(c);
        b->setCaption(row->Label);
        b->setToolTip(Q(row->Label));
        // A picture that cannot be loaded leaves the key without one, never with the last page's.
        const std::string pictureFile = suite::ImagesPicturePath(s.Station.AppPath, row->Icon);
        b->setPicture(QPixmap::fromImage(ui::ReadPicture(pictureFile)));
        // The code is stored under the same index as the button, which is where PButton_Click
        // looks it up. Caption and code must change together or a key would sell something other
        // than it shows.
        PKeyCodes[At(k)] = row->ProductCode;
    }
}

// What a key does depends on the page. On page zero the first kPageKeys keys open pages and the
// next kMainProductKeys keys sell. On any other page the first kPageKeys keys sell and kUpKey
// leads back.
void CR::PButton_Click(int index) {
    auto& t = st_.TouchSettings;
    Text1->setFocus();
    auto enter = [this](const std::string& code) {
        Text1->setText(Q(code));
        EnterLine();
    };
    if (t.KeyPage > 0) {
        if (index == kUpKey) {
            t.KeyPage = 0;
            getpkeys();
            return;
        }
        if (index < 0 || index >= kPageKeys) return;
        // A key without a product only beeps, and the page stays open.
        if (PKeyCodes[At(index)].empty()) {
            ui::Beep();
            return;
        }
        enter(PKeyCodes[At(index)]);
        // Going back comes after the entry, because getpkeys overwrites the codes the entry has
        // just used.
        if (t.ReturnToPageZero == 1) {
            t.KeyPage = 0;
            getpkeys();
        }
        return;
    }
    if (index >= kPageKeys && index < kPageKeys + kMainProductKeys) {
        enter(PKeyCodes[At(index)]);
        return;
    }
    // Page keys count from 0 and pages from 1: key 4 opens page 5.
    if (index >= 0 && index < kPageKeys) {
        t.KeyPage = static_cast<int16_t>(index + 1);
        getpkeys();
    }
}

void CR::Tnumber1_Click(int index) {
    Text1->setFocus();
    switch (index) {
    case 4: Text1->insert("="); break;
    case 5: Text1->insert("$"); break;
    case 6: Text1->insert("-"); break;
    case 7: Text1->clear(); break;
    case 2: Text1->cursorBackward(false); break;
    case 3: Text1->cursorForward(false); break;
    case 0:  // Up and Down move the highlight through the command keys
    case 1:
        // The codes 38 and 40 are the arrow keys, sent the same way as from a keyboard.
        CommandKey(index == 0 ? 38 : 40);
        break;
    case 8:  // "+ 1" and "- 1": the current line's quantity one up or down, entered as "="
    case 9: {
        const auto& h = st_.TransHeader;
        // Without a valid current line there is no quantity to change, and the key does nothing.
        if (h.LineCount < 1 || h.CurrentLine < 1 || h.CurrentLine > h.LineCount) break;
        // A quantity of 3 with "+ 1" is entered as "=4". Going through EnterLine instead of
        // writing the array gives the change the same handling as a typed quantity.
        const Money q = st_.SaleLine.Quantity[At(h.CurrentLine)] + Money::fromWhole(index == 8 ? 1 : -1);
        std::string number = rt::Str(q);
        // Blanks in the number text are removed, so that " 4" gives "=4" and not "= 4".
        number.erase(std::remove(number.begin(), number.end(), ' '), number.end());
        Text1->setText(Q("=" + number));
        EnterLine();
        break;
    }
    default: break;
    }
}

void CR::Letters1_Click(int index) {
    Text1->setFocus();
    // Indexes 0 to 25 are the letters, so 2 inserts C.
    if (index >= 0 && index < 26) {
        Text1->insert(QString(QChar('A' + index)));
    } else if (index == 26) {
        Text1->insert(" ");
    } else if (index == 27) {
        Text1->backspace();
    } else if (index == 28) {
        Text1->insert(".");
    } else if (index >= 29 && index <= 38) {
        // The digits follow from 29, so 33 inserts 4.
        Text1->insert(QString(QChar('0' + (index - 29))));
    }
}

// ---- what the register's procedures ask of the window ---------------------------------------------------

void CR::EnsureGridRow(int line) {
    const RegisterState& s = st_;
    if (line < 1) return;
    // A new row has the line rows' height before the grid scrolls to it.
    while (Grid1->rows() <= line) {
        Grid1->addItem("", -1);
        if (GridRowHeight > 0) Grid1->setRowHeight(Grid1->rows() - 1, GridRowHeight);
    }
    if (line > s.Station.GridShown && s.Station.GridShown > 0) Grid1->setTopRow(line - s.Station.GridShown);
}

void CR::FocusEntryBox() { Text1->setFocus(); }
void CR::ClearEntryBox() { Text1->clear(); }

// The box's click handler is what takes the entry, so keys and buttons that fill the box finish
// here.
void CR::EnterLine() { Text1_Click(); }

void CR::CommandKey(int keyCode) {
    // Text1_KeyDown can change the key it is given, so it works on a copy. The 0 means no Shift,
    // Ctrl or Alt.
    int k = keyCode;
    Text1_KeyDown(k, 0);
}

void CR::ShowTotals(const TotalTexts& t) {
    Label2->setText(Q(t.SubTotal));
    Label6->setText(Q(t.Tax));
    label7->setText(Q(t.Total));
    Label30->setText(Q(t.QuantityTotal));
}

void CR::ClearLines(int oldLineCount) {
    // The old line count comes from the caller, so the clearing does not depend on what the
    // transaction header holds by now. The second test keeps it inside the grid.
    for (int r = 1; r <= oldLineCount && r < Grid1->rows(); ++r) {
        for (int c = 0; c < 6; ++c) Grid1->setTextMatrix(r, c, "");
    }
    // Rows added by EnsureGridRow for a long transaction are dropped again.
    if (st_.Station.GridRows > 0) Grid1->setRows(st_.Station.GridRows);
    Grid1->setTopRow(1);
    Grid1->setHighlight(false);
    for (QLabel* l : {Label15, Label17, Label18, Label19, Label20}) l->clear();
}

void CR::HideProductInformation() {
    // Both ticks go together with the picture, so the view menu does not show information as on
    // when it is hidden.
    menuviewarray[4]->setChecked(false);
    menuviewarray[5]->setChecked(false);
    Image1->hide();
}

void CR::SetMousePointer(int pointer) {
    // The hourglass goes through the platform's pointer alone. Any other value first ends the
    // hourglass, and then sets the window's own cursor: a cross for 2, an arrow for the rest.
    ui::SetMousePointer(pointer == ui::vbHourglass ? ui::vbHourglass : ui::vbDefault);
    if (pointer != ui::vbHourglass) setCursor(pointer == 2 ? Qt::CrossCursor : Qt::ArrowCursor);
}

void CR::ShowLine() {
    // The row is made before showit selects it and writes to it.
    EnsureGridRow(st_.TransHeader.CurrentLine);
    showit();
}

void CR::ShowOnPole(int mode, Money amount) {
    // The form is tested first because keyboard() throws on the touch layout. The keyboard build
    // passes its layout along to the pole display; the touch build uses the call without one.
    if (keyboardForm())
        PoleDisplay(st_, *devices_, keyboard(), static_cast<int16_t>(mode), amount);
    else
        PoleDisplay(st_, *devices_, static_cast<int16_t>(mode), amount);
}

void CR::ShowIdRequired(bool shown) {
    // Without a second display the pointer is null and nothing is done.
    if (Multimon* display = customerDisplay()) display->Label5->setVisible(shown);
}

// A carry-along kit opens both windows without greying the touch keys; each build shows its own form.
void CR::AskQuantity() { ShowCRQty(st_, this); }
void CR::AskSerial() { ShowSerial(st_, this); }
