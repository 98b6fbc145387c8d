// The register as a flow of the sweeps meets it: the touch register (or the keyboard one) on the
// installed sample store, started as its main starts it (the sales window's start-up, the sample cashier
// signing on at the sign-on window), with a recording printer and raw sink standing in for the station's
// devices, on a screen of 1024 x 768 pixels.
//
//   sweep::Flow{.name = "Sale", .lay = register_sweep::Lay, .run = [](sweep::Places& at, sweep::Person& p) {
//       register_sweep::Station r(at, p);
//       if (!r.up()) return;
//       r.enter("1002");
//       r.tender("4.00");
//   }}
#pragma once

#include <sqlite3.h>

#include <QDialog>
#include <QLineEdit>
#include <QRect>
#include <memory>
#include <string>
#include <string_view>

#include "platform/print/raw.h"
#include "platform/print/recording.h"
#include "platform/ui/geometry.h"
#include "platform/ui/keys.h"
#include "register/core/signon.h"
#include "register/core/state.h"
#include "register/payments/regclosewin.h"
#include "register/sales/cr.h"
#include "register/sales/recall.h"
#include "register/tender/tender.h"
#include "common/enums.h"
#include "common/programshell.h"
#include "common/settingsfiles.h"
#include "tests/support/store_template.h"
#include "tests/support/sweep/sweep.h"
#include "tests/support/support.h"

namespace register_sweep {

// The rows a query of the run's store gives, "a|b;" each (a Null as "Null"); the engine's error text when
// the query fails.
inline std::string StoreRows(const sweep::Places& at, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2((at.data / "store.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW) {
                for (int i = 0; i < sqlite3_column_count(st); ++i) {
                    const unsigned char* v = sqlite3_column_text(st, i);
                    out += (i ? "|" : "") + std::string(v ? reinterpret_cast<const char*>(v) : "Null");
                }
                out += ";";
            }
        else
            out = sqlite3_errmsg(db);
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(db);
    return out;
}

// The installed sample store in the run's program folder.
inline void Lay(sweep::Places& at) { testsupport::CopyStore(testsupport::StoreKind::Installed, at.program); }

// The station's devices as its register meets them: a recording receipt printer and raw sink.
inline RegisterEnvironment Environment(const sweep::Places& at) {
    RegisterEnvironment env;
    env.ProgramFolder = at.program.string();
    env.MakePrinter = [] {
        return std::make_unique<prn::Printer>(std::make_unique<prn::RecordingBackend>(std::make_shared<prn::Recording>()),
                                              prn::PrinterInfo{"Receipt", "usb://receipt", "Local Raw Printer", true});
    };
    env.MakeRawSink = []() -> std::unique_ptr<prn::RawSink> { return std::make_unique<prn::RecordingRawSink>(); };
    return env;
}

class Station {
public:
    Station(sweep::Places& at, sweep::Person& person, RegisterBuild build = RegisterBuild::Touch)
        : screens_({{QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768), "screen"}}) {
        SetRegisterBuild(st, build);
        person.window("password", [](QDialog& d) {
            auto& w = static_cast<password&>(d);
            w.Text1->setText("CASH");
            w.Text2->setText("1234");
            w.FirstEnterPending = 0;
            w.Command1_Click();
        });
        // As the register's main starts it: a failure that escapes the start is its box, and the register
        // does not come up.
        bool failed = false;
        up_ = suite::StartProgram(RegisterTitle(st), [&] {
            cr = std::make_unique<CR>(st, Environment(at));
            return cr->Form_Load();
        }, failed);
    }
    ~Station() {
        if (cr) cr->Form_Unload();
    }
    Station(const Station&) = delete;
    Station& operator=(const Station&) = delete;

    bool up() const { return up_; }

    // Types into the entry box and presses Enter.
    void enter(const std::string& text) {
        cr->Text1->setFocus();
        cr->Text1->clear();
        ui::TypeText(cr->Text1, text);
        ui::SendKey(cr->Text1, ui::vbKeyReturn);
    }
    // F8, the amount tendered in cash typed into the tender window, and OK.
    void tender(sweep::Person& person, const std::string& cash) {
        person.window("Tender", [cash](QDialog& d) {
            auto& t = static_cast<Tender&>(d);
            QLineEdit* box = t.Text1[0];
            box->setFocus();
            box->setText(QString::fromStdString(cash));
            t.Text1[1]->setFocus();
            t.command1_Click();
        });
        ui::SendKey(cr->Text1, ui::vbKeyF8);
    }

    RegisterState st;
    std::unique_ptr<CR> cr;

private:
    ui::ScopedScreens screens_;
    bool up_ = false;
};

// Flow::allows for a sale whose receipt was not filed in the receipt store (the Receipt table lacks the row
// of the clean run), which the sale's recording does not wait for: a filing or a composition that failed says
// so in its box, and the sale is recorded all the same.
inline bool ReceiptUnfiled(const std::string& what, const std::string& left, const std::string& clean) {
    if (what.size() < 8 || what.compare(what.size() - 8, 8, "|Receipt") != 0) return false;
    if (clean.size() <= left.size()) return false;
    // The rows are sorted: the clean run's one more row stands before or after the rows left.
    const bool after = clean.compare(0, left.size(), left) == 0;
    const bool before = clean.compare(clean.size() - left.size(), left.size(), left) == 0;
    const std::string row = after ? clean.substr(left.size()) : before ? clean.substr(0, clean.size() - left.size()) : "";
    return !row.empty() && row.front() == '\'' && row.back() == '\n';
}

// The settings files of cells (sysdef.tvy, Localdef.tvy) are read and written by position: another
// program's save that holds more than the cells keeps what lies beyond them, with the register's changed
// cells written over the file as it stands. Such a file begins with the cells the clean run wrote.
inline bool CellsOverAnotherSave(const std::string& what, const std::string& left, const std::string& clean) {
    return (what == "app/posdata/sysdef.tvy" || what == "app/posdata/Localdef.tvy") && clean.size() == 30000 &&
           left.size() > clean.size() && left.compare(0, clean.size(), clean) == 0;
}

// The log without the blocks of a tender window closed unrecorded ("Canceled Tender Window"): the way
// out of a sale that a fault stopped before anything was recorded, which its box told.
inline std::string WithoutCanceledTenders(const std::string& log) {
    static const std::string kCanceled = "Canceled Tender Window\r\n";
    static const std::string kBlock = " \r\nDate: ";
    std::string out;
    for (size_t at = 0; at < log.size();) {
        size_t next = log.find(kBlock, at + 1);
        if (next == std::string::npos) next = log.size();
        const std::string_view block(log.data() + at, next - at);
        if (!(block.starts_with(kBlock) && block.ends_with(kCanceled))) out.append(block);
        at = next;
    }
    return out;
}

// The audit log is the store's history: the work run again after a fault signs the cashier on (and so on) a
// second time, a true event the log keeps; a block the log could not take is given up, which its box tells;
// a tender window that a fault closed unrecorded leaves its true cancel. Accepted: what is left (less its
// cancelled tenders) and the clean run's log are whole lines, the lines of one all among the other's in
// their order.
inline bool AuditLogHistory(const std::string& what, const std::string& logLeft, const std::string& clean) {
    if (what != "app/posdata/auditlog.txt" || logLeft == clean) return false;
    const std::string left = WithoutCanceledTenders(logLeft);
    if (left == clean) return true;
    const auto whole = [](const std::string& s) { return s.empty() || s.back() == '\n'; };
    if (!whole(left) || !whole(clean)) return false;
    // Whether every line of `part` stands in `all`, in order.
    const auto among = [](const std::string& part, const std::string& all) {
        size_t at = 0;
        for (size_t from = 0; from < part.size();) {
            const size_t end = part.find('\n', from);
            const std::string_view line(part.data() + from, end + 1 - from);
            for (;;) {
                if (at >= all.size()) return false;
                const size_t e = all.find('\n', at);
                const std::string_view there(all.data() + at, e + 1 - at);
                at = e + 1;
                if (there == line) break;
            }
            from = end + 1;
        }
        return true;
    };
    return left.size() > clean.size() ? among(clean, left) : among(left, clean);
}

// The transaction-number file one number on from the clean run's, as the take left it (its sequence at
// bytes 1-2 one more, the day's open mark at bytes 13-14 set): a number the disk would not take back (the
// give-back's write refused after a sale not recorded) is skipped, never handed out twice; the register
// stops, told, and the run again takes the next one.
inline bool NumberSkipped(const std::string& what, const std::string& left, const std::string& clean) {
    if (what != "app/posdata/Ndata.tvy" || left.size() != clean.size() || left.size() < 14) return false;
    const auto cell = [](const std::string& b, size_t at) {
        return static_cast<int>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
    };
    std::string taken = clean;
    taken[0] = static_cast<char>((cell(clean, 0) + 1) & 0xFF);
    taken[1] = static_cast<char>(((cell(clean, 0) + 1) >> 8) & 0xFF);
    taken[12] = 1;
    taken[13] = 0;
    return left == taken;
}

// The audit log where memory ran out in the register's work: what the work could not finish is taken back
// and logged as such, true events of the run: an entry's line taken back as any failed entry's ("Deleted All
// Lines From Transaction" where it was the only line), a sign-on window closed unfinished ("Failed or
// Canceled Identification Attempt"). Accepted: the log less those blocks is the audit log's history.
inline bool AuditLogAfterMemoryRanOut(const std::string& what, const std::string& logLeft, const std::string& clean) {
    if (what != "app/posdata/auditlog.txt") return false;
    static const std::string kBlock = " \r\nDate: ";
    std::string left;
    for (size_t at = 0; at < logLeft.size();) {
        size_t next = logLeft.find(kBlock, at + 1);
        if (next == std::string::npos) next = logLeft.size();
        const std::string_view block(logLeft.data() + at, next - at);
        const bool takenBack = block.starts_with(kBlock) &&
                               (block.ends_with("Deleted All Lines From Transaction\r\n") ||
                                block.ends_with("Failed or Canceled Identification Attempt\r\n"));
        if (!takenBack) left.append(block);
        at = next;
    }
    return left == clean || AuditLogHistory(what, left, clean);
}

// A flow as the memory sweep runs it: its own Flow::allows with the audit log after memory ran out.
inline sweep::Flow UnderMemory(sweep::Flow flow) {
    flow.allows = [own = flow.allows](const std::string& what, const std::string& left, const std::string& clean) {
        return AuditLogAfterMemoryRanOut(what, left, clean) || (own && own(what, left, clean));
    };
    return flow;
}

// A flow's own Flow::allows with the audit log's history.
template <class Allows>
auto WithAuditLog(Allows allows) {
    return [allows](const std::string& what, const std::string& left, const std::string& clean) {
        return AuditLogHistory(what, left, clean) || allows(what, left, clean);
    };
}

// The installed sample store with one sale made before the flow (000001: 1002 tendered in cash).
inline void LaySale(sweep::Places& at) {
    Lay(at);
    sweep::Person person;
    Station r(at, person);
    if (!r.up()) return;
    r.enter("1002");
    r.tender(person, "4.00");
}

// ------------------------------------------------------------------------------------ the card exchange

// The card folder of a run: root/card, the register's user's alone.
inline sweep::fs::path CardFolder(const sweep::Places& at) { return at.root / "card"; }

// The card settings name the run's card folder, under a root of its own each run: charge.tvy differs from
// run to run (Flow::varying).
inline constexpr const char* kChargeFile = "app/posdata/charge.tvy";

// The installed sample store with a card program: station cell 41 at `mode` (1 the fixed-record exchange,
// 2 the one-line one), charge.tvy naming the run's card folder ("POS1", processor PC01, one slip on the
// receipt printer, an answer approved when its result reads APPROVED).
inline void LayCardProgram(sweep::Places& at, int mode) {
    Lay(at);
    sweep::fs::create_directories(CardFolder(at));
    sweep::fs::permissions(CardFolder(at), sweep::fs::perms::owner_all);
    ChargeSettingsRecord c;
    c.SlipPrinter = "Default to Receipt Printer";
    c.ProgramFolder = CardFolder(at).string() + "/";
    c.BaseName = "POS1";
    c.ProcessorCode = "PC01";
    c.MerchantNumber = "M0000123";
    c.SlipCopies = 1;
    c.ResultText = "APPROVED";
    c.ResultTest = 1;
    suite::WriteChargeFile((at.data / "charge.tvy").string(), c, "0");
    // A station cell: the station's Localdef.tvy holds it.
    const sweep::fs::path local = at.data / "Localdef.tvy";
    std::string cells = testsupport::ReadBytes(local);
    cells.at(SysDefCell::ChargeProgram - 1) = static_cast<char>(mode);
    testsupport::WriteBytes(local, cells);
}

// The stand-in card program (tests/support/fakecard.h) approving every request on the run's card folder
// while it lives, ended and reaped with it; the steady clock a second on at each reading, so that a wait
// for an answer that never comes reaches its question in a few seconds. The test program declares the
// stand-in's child: POS_TEST_CHILD(fakecard) { return fakecard::Run(args); }.
class CardProgram {
public:
    explicit CardProgram(const sweep::Places& at)
        : program_("fakecard", {CardFolder(at).string() + "/", "approve"}) {
        ready_ = program_.readLine() == "ready";
    }
    ~CardProgram() {
        program_.kill();
        (void)program_.wait();
    }
    CardProgram(const CardProgram&) = delete;
    CardProgram& operator=(const CardProgram&) = delete;
    bool ready() const { return ready_; }

private:
    testsupport::SteppedSteadyClock clock_{1.0};
    testsupport::Child program_;
    bool ready_ = false;
};

// A person who has waited a minute for the card program does not wait longer.
inline void WaitNoLonger(sweep::Person& person) {
    person.answer("Do you need additional time to finish processing the card?", ui::vbNo);
}

// F8, `amount` typed into the tender window's box `box` (2: VISA), and OK.
inline void TenderIn(Station& r, sweep::Person& person, int box, const std::string& amount) {
    person.window("Tender", [box, amount](QDialog& d) {
        auto& t = static_cast<Tender&>(d);
        QLineEdit* in = t.Text1[static_cast<size_t>(box)];
        in->setFocus();
        in->setText(QString::fromStdString(amount));
        t.Text1[box == 0 ? 1 : 0]->setFocus();
        t.command1_Click();
    });
    ui::SendKey(r.cr->Text1, ui::vbKeyF8);
}

}  // namespace register_sweep

namespace register_sweep {

// F6, the recall menu, and its button `choice` (RecallChoice's order: 0 recall an open transaction, 1
// reprint the last receipt, 2 a past receipt, 3 void then restore the last, 4 void the last, 5 void a past
// one, 6 return a past one).
inline void Recall(Station& r, sweep::Person& person, int choice) {
    person.window("Recall", [choice](QDialog& d) { static_cast<::Recall&>(d).vaBtn1_Click(choice); });
    ui::SendKey(r.cr->Text1, ui::vbKeyF6);
}

// The close window answered with every choice on: the master sales report in 40 columns, every drawer's
// totals, the products' day totals cleared.
inline void EveryCloseChoice(sweep::Person& person) {
    person.window("regclose", [](QDialog& d) {
        auto& w = static_cast<RegClose&>(d);
        w.Option1[1]->setChecked(true);
        w.Check1->setChecked(true);
        w.Check2->setChecked(true);
        w.command1_Click(0);
    });
}

}  // namespace register_sweep

// ------------------------------------------------------------------------------------ sales and payments

#include "register/sales/tpast.h"
#include "register/sales/wo.h"

namespace register_sweep {

// The past-number window given `number` and Enter, each time it opens.
inline void PastNumber(sweep::Person& person, const std::string& number) {
    person.window("TPast", [number](QDialog& d) {
        auto& w = static_cast<TPast&>(d);
        ui::TypeText(w.Text1, number);
        ui::SendKey(w.Text1, ui::vbKeyReturn);
    });
}

// F8, then F7 in the tender window: the open transaction stored without a printed ticket.
inline void StoreOpen(Station& r, sweep::Person& person) {
    person.window("WO", [](QDialog& d) { static_cast<WO&>(d).vaBtn1_Click(1); });
    person.window("Tender", [](QDialog& d) {
        auto& t = static_cast<Tender&>(d);
        t.Text1[0]->setFocus();
        ui::SendKey(t.Text1[0], ui::vbKeyF7);
    });
    ui::SendKey(r.cr->Text1, ui::vbKeyF8);
}

}  // namespace register_sweep

// ------------------------------------------------------------------------------------------- accounts

#include <functional>
#include <initializer_list>
#include <utility>

#include "register/accounts/cstmrmngr.h"
#include "register/accounts/custsel.h"
#include "register/sales/crqty.h"

namespace register_sweep {

// F3 with no customer: the selection window given `code` and OK, then the customer manager on it, `act`
// done there (boxes changed, the notes opened ...) and OK, which identifies the customer.
inline void Identify(Station& r, sweep::Person& person, const std::string& code,
                     std::function<void(cstmrMngr&)> act = {}) {
    person.window("CustSel", [code](QDialog& d) {
        auto& w = static_cast<CustSel&>(d);
        w.Text1->setText(QString::fromStdString(code));
        w.command1_Click();
    });
    person.window("cstmrMngr", [act](QDialog& d) {
        auto& w = static_cast<cstmrMngr&>(d);
        if (act) act(w);
        w.command1_Click();
    });
    ui::SendKey(r.cr->Text1, ui::vbKeyF3);
}

// A code whose line asks for its amount (a payment on account): the code entered, `amount` typed into the
// keypad window and Enter.
inline void EnterAmount(Station& r, sweep::Person& person, const std::string& code, const std::string& amount) {
    person.window("CRQty", [amount](QDialog& d) {
        auto& w = static_cast<CRQty&>(d);
        w.Text1->setText(QString::fromStdString(amount));
        ui::SendKey(w.Text1, ui::vbKeyReturn);
    });
    r.enter(code);
}

// F8, each amount typed into its box of the tender window (0 cash, 6 in-house credit ...), and OK.
inline void TenderSplit(Station& r, sweep::Person& person, std::vector<std::pair<int, std::string>> amounts) {
    person.window("Tender", [amounts](QDialog& d) {
        auto& t = static_cast<Tender&>(d);
        for (const auto& [box, amount] : amounts) {
            QLineEdit* in = t.Text1[static_cast<size_t>(box)];
            in->setFocus();
            in->setText(QString::fromStdString(amount));
            t.Text1[box == 0 ? 1 : 0]->setFocus();
        }
        t.command1_Click();
    });
    ui::SendKey(r.cr->Text1, ui::vbKeyF8);
}

}  // namespace register_sweep
