// The product information window `info` ("Product Information"): up to 49 lines about one product,
// its notes (which the cashier may edit and save to product2), its picture, and moves to its primary and
// secondary alternates.
//
// The sales screen shows it in two modes, told apart by DialogExchange.DialogResult:
//   current-line mode (-1): the product of TransHeader.CurrentLine; the caller has checked that there is
//     a line and CheckAuthorization(st, AuthFunction::ProductInfo, 0) before;
//   before-entry mode (0): CurrentProduct.ProductCode holds the typed code (trimmed); "Enter Product"
//     lets it go in. The entry asks CheckAuthorization(st, AuthFunction::ProductInfo, 0) first too: the
//     View menu's switch may have been set by another cashier.
//
//   st.DialogExchange.DialogResult = 0;
//   st.CurrentProduct.ProductCode = rt::Trim(typed);
//   cr.greykeys(1);
//   const int16_t r = ShowInfo(st, cr.Text1->text().toStdString(), &cr);
//   cr.greykeys(0);
//   if (r == 0) ... enter CurrentProduct.ProductCode (the typed code, the code found for it, or an
//                   alternate moved to); -1: clear the entry box and enter nothing.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/dates.h"
#include "platform/runtime/money.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "register/core/state.h"

// What the window reads of a product from product1 and product2 (texts trimmed, Null as "" or 0).
struct InfoProductValues {
    // product1
    std::string DescriptionTwo, VendorCode, SKU, OpenIndexed, Location, Department, LastTransaction,
        BulkProductCode, KittedCarryAlong, EmployeeID, OpenText1;
    Money InventoryQty, CurrentCost, BulkBrkdwnQty, ListPrice, OrderInQtyOf, DueIn, AverageCost;
    int16_t TaxCode = 0, TypeCode = 0, CommissionCode = 0, SerialNumber = 0, FoodStamp = 0;
    std::optional<rt::Date> DateOfLastSale;
    // product2
    std::string Alternate1, Alternate2, OpenText2, ProductImage;
};

// The name of a product's type code: 1 "Service", 2 "Rental", 3 "Payment", 4 "Gift Certificate",
// "Product" for every other code.
std::string InfoTypeName(int16_t typeCode);

// The information lines of the product in CurrentProduct with the values read for it. The inventory
// and cost lines need AuthFunction::ShowInventoryCost (checked quietly); the average cost also needs
// settings cell 15 at 0.
std::vector<std::string> InfoLines(RegisterState& st, const InfoProductValues& v);

// The picture file of a product: RootPath + "\images\" + name on this machine; "" for a blank name or
// one that would leave the program folder of the machine that holds the data (ImagesPicturePath).
std::string InfoPicturePath(const RegisterState& st, const std::string& name);

// The boxes of a save of the notes that another station's change stopped.
std::string ProductNotesChangedText(const std::string& code);
std::string ProductNotesDeletedText(const std::string& code);

class info : public ui::Dialog {
public:
    // `entryText`: the text of the sales screen's entry box, named in the not-found message.
    info(RegisterState& st, std::string entryText, QWidget* parent = nullptr);
    ~info() override;

    // Controls.
    QLabel* Label2 = nullptr;          // "Product Code:  " and the code
    QListWidget* List1 = nullptr;      // the information lines
    QLabel* Label1 = nullptr;          // "Notes:  (PageDown/PageUp to Enter/Exit Notes)"
    QPlainTextEdit* Text1 = nullptr;   // the notes
    ui::Frame3D* SSFrame1 = nullptr;   // "Product  Image"
    QLabel* Image1 = nullptr;          // the picture
    std::array<ui::ColorButton*, 4> vaBtn1{};  // Enter Product, Close, Primary / Secondary Alternate

    // Window state.
    InfoProductValues Product;
    int16_t NotesChanges = 0;
    int16_t InNotes = 0;
    // The notes as the product brought them into the box: a way out asks to save when the box differs.
    QString LoadedNotes;
    // The picture file shown ("" while none is).
    std::string PictureFile;

    void Form_Load();
    void Form_Activate() override;
    void Form_KeyDown(int& KeyCode, int Shift) override;
    void Text1_Change();
    void Text1_GotFocus();
    void Text1_LostFocus();
    void vaBtn1_Click(int index);

    void reject() override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    // False when the product was not found (the window is then on its way out). Database errors are
    // thrown to the caller.
    bool showproduct();
    // Ends the window with nothing to enter (a product not found or not readable).
    void leave();
    void readproduct(const std::string& code);
    void loadPicture(const std::string& name, bool productHasRecord);
    bool notesChanged() const;
    // Asks to save changed notes: true to go on (saved, not wanted, or their record deleted at another
    // station), false to stay.
    bool askToSave();
    // The notes over the record as the window read it, in one transaction; notes changed (or a record
    // added) at another station since are told and shown as they stand, a record deleted there is told,
    // and neither is written (ProductNotesChangedText, ProductNotesDeletedText). A failure sets PostFailed.
    enum class NotesSave { Saved, ChangedElsewhere, DeletedElsewhere, Failed };
    NotesSave saveNotes();
    void unload();
    void pointerBack();

    RegisterState& st_;
    std::string entryText_;
    // The product's second record as the window read it: whether it was there, and its notes (Null as "").
    bool recordRead_ = false;
    std::string notesRead_;
    bool activating_ = false;
    bool unloaded_ = false;
};

// Shows the window modally in the mode the caller put in DialogExchange.DialogResult and returns
// DialogExchange.DialogResult afterwards (0: enter CurrentProduct.ProductCode; otherwise nothing).
int16_t ShowInfo(RegisterState& st, const std::string& entryText, QWidget* parent = nullptr);
