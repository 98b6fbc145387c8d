// The register's receipts under the files sweep: the last receipt printed again after a sale (the register
// started again in between, so that the layout is read from beside the kept receipt), an earlier receipt
// printed again from the receipt window, and a tape receipt that ends with the station's statement text.
#include <QCoreApplication>
#include <QComboBox>
#include <QLineEdit>
#include <fstream>

#include "register/core/numbering.h"
#include "register/receipts/rcptselect.h"
#include "register/receipts/receiptwin.h"
#include "register/sales/tpast.h"
#include "tests/register/sweep/station.h"

namespace {

using register_sweep::Lay;
using register_sweep::ReceiptUnfiled;
using register_sweep::Station;

// A sale of one item, paid in cash.
void Sale(Station& r, sweep::Person& person) {
    r.enter("1002");
    r.tender(person, "4.00");
}

const sweep::Flow kReprintLastReceipt{
    .name = "ReprintLastReceipt",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            {
                Station r(at, person);
                if (!r.up()) return;
                Sale(r, person);
            }
            // The register closed and started again: File > Print Last Receipt.
            Station again(at, person);
            if (!again.up()) return;
            again.cr->menufilearray_Click(1);
        },
    .armOwnReads = true,  // the kept receipt and its layout, read after the restart
    .allows = register_sweep::WithAuditLog(ReceiptUnfiled),
};

const sweep::Flow kReprintPastReceipt{
    .name = "ReprintPastReceipt",
    .lay = Lay,
    .run =
        [](sweep::Places& at, sweep::Person& person) {
            Station r(at, person);
            if (!r.up()) return;
            Sale(r, person);
            // The number printed on the receipt just given, typed into File > View or Print Past Receipts.
            const std::string number = TransNumber(r.st.Numbering.LastBlock, r.st.Numbering.LastSequence);
            person.window("TPast", [number](QDialog& d) {
                auto& w = static_cast<TPast&>(d);
                w.Text1->setText(QString::fromStdString(number));
                w.Command1_Click();
            });
            person.window("receipt", [](QDialog& d) { static_cast<receipt&>(d).vaBtn1_Click(); });
            r.cr->menufilearray_Click(2);
        },
    .armOwnReads = true,  // the receipt the window wrote, read to print it
    .allows = register_sweep::WithAuditLog(ReceiptUnfiled),
};

// A sale whose tape receipt ends with statement text `letter` (Modify Receipt, the tender window's F6).
void StatementSale(sweep::Places& at, sweep::Person& person, const char* letter) {
    Station r(at, person);
    if (!r.up()) return;
    r.enter("1002");
    person.window("Rcptselect", [letter](QDialog& d) {
        auto& w = static_cast<Rcptselect&>(d);
        w.SSOption[3]->click();  // the tape printer
        w.Combo1->setFocus();
        w.Combo1->setCurrentIndex(w.Combo1->findText(letter));
        w.Combo1_LostFocus();
        w.command1_Click(0);
    });
    person.window("Tender", [](QDialog& d) {
        auto& t = static_cast<Tender&>(d);
        int f6 = ui::vbKeyF6;
        t.Form_KeyDown(f6, 0);
        QLineEdit* box = t.Text1[0];
        box->setFocus();
        box->setText("4.00");
        t.Text1[1]->setFocus();
        t.command1_Click();
    });
    ui::SendKey(r.cr->Text1, ui::vbKeyF8);
}

// Statement text C, which the station keeps in its data folder as a text file of its own.
const sweep::Flow kStatementReceipt{
    .name = "StatementReceipt",
    .lay =
        [](sweep::Places& at) {
            Lay(at);
            std::ofstream(at.data / "RCPT40C.TXT", std::ios::binary) << "Thank you for shopping with us\r\n"
                                                                        "Returns within 30 days\r\n";
        },
    .run = [](sweep::Places& at, sweep::Person& person) { StatementSale(at, person, "C"); },
    .freeText = {"app/posdata/RCPT40C.TXT"},
    .allows = register_sweep::WithAuditLog(ReceiptUnfiled),
};

// Statement text D, not written yet: the receipt makes its file, empty, for the station to fill.
const sweep::Flow kNewStatementReceipt{
    .name = "NewStatementReceipt",
    .lay = Lay,
    .run = [](sweep::Places& at, sweep::Person& person) { StatementSale(at, person, "D"); },
    .allows = register_sweep::WithAuditLog(ReceiptUnfiled),
};

SWEEP_FILES(kReprintLastReceipt, kReprintPastReceipt, kStatementReceipt, kNewStatementReceipt);

}  // namespace
