// The office's windows over stored values at their extremes: the sample store's customers, A/R rows,
// products, layaways, rentals, purchase orders and gift certificates laid with negative and the largest
// amounts, empty fields, dates at the ends of what the store holds and its zero date, texts to their size
// and past it with odd characters, and memos of 10 MB. Every window the menus and the tool bar open (each
// table's grid among them) is looked at: it opens within a hang guard, gives no control more than it can
// show, and left by its way out (Cancel, No) or by OK with nothing typed leaves the store byte for byte as
// it was.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>

#include <set>
#include <string>
#include <vector>

#include "common/enums.h"
#include "tests/office/setup/setupwindow_fixture.h"
#include "tests/support/caption_walk.h"
#include "tests/support/extremes.h"

namespace {

using testsupport::OddText;

// The walk's windows, each checked as it opens: how long since the entry or the last window, and what
// it was given to show.
class ExtremesWalker : public testsupport::Walker {
public:
    std::vector<std::string> faults;
    testsupport::OpenTimer since;

    void check(QWidget& w) {
        const double seconds = since.seconds();
        if (seconds > testsupport::kOpenGuardSeconds)
            faults.push_back(entry + " > " + testsupport::NameOf(w) + ": opened in " + std::to_string(seconds) + " s");
        for (const std::string& c : testsupport::Unbounded(w))
            faults.push_back(entry + " > " + testsupport::NameOf(w) + ": " + c);
    }
    void opened(QDialog& d) override {
        check(d);
        if (ok) pressOk(d);
        else testsupport::Walker::opened(d);
        since = testsupport::OpenTimer();
    }
    // Left by OK (its button drawn "OK", "OK / Save", "OK (Enter)") with nothing typed, rather than by its
    // way out.
    bool ok = false;
    std::set<std::string> okPressed;

private:
    void pressOk(QDialog& d) {
        QPointer<QDialog> guard(&d);
        QTimer::singleShot(20, &d, [this, guard] {
            if (!guard) return;
            testsupport::Look(*guard, entry, cut, seen);
            for (QAbstractButton* b : guard->findChildren<QAbstractButton*>()) {
                const QString drawn = QString(b->text()).remove('&').trimmed();
                if (!drawn.startsWith("OK") || !b->isEnabled() || !b->isVisible()) continue;
                okPressed.insert(testsupport::NameOf(*guard));
                b->click();
                ui::DoEvents();
                break;
            }
            if (guard && guard->isVisible()) guard->reject();
            if (guard && guard->isVisible()) guard->QDialog::done(QDialog::Rejected);
        });
    }
};

// One set of extremes laid into every row of a table: the field and its value.
struct Laid {
    const char* file;
    const char* table;
    std::vector<std::pair<const char*, db::Variant>> fields;
};

struct Variant {
    const char* name;
    std::vector<Laid> rows;
};

std::vector<Variant> Variants() {
    const Money neg = testsupport::NegativeAmount(), big = testsupport::LargestAmount(),
                small = testsupport::SmallestAmount();
    const rt::Date early = testsupport::EarliestDate(), late = testsupport::LatestDate(), zero = testsupport::ZeroDate();
    const db::Variant null;
    return {
        {"negative amounts, the earliest date, texts to their size",
         {{"customer.mdb", "customer",
           {{"Last Name", OddText(25)}, {"Company", OddText(30)}, {"Credit Limit", neg}, {"Last Date", early},
            {"Month to Date", neg}, {"Year to Date", neg}}},
          {"customer.mdb", "receive",
           {{"Last Name", OddText(50)}, {"Transaction Date", early}, {"Payment", neg}, {"Charge", neg},
            {"Reference", OddText(50)}}},
          {"customer.mdb", "layaway", {{"Description", OddText(50)}, {"Total", neg}, {"Date", early}, {"Quantity", neg}}},
          {"customer.mdb", "Rent", {{"Description", OddText(50)}, {"Date Rented", early}, {"Date Due", early}}},
          {"products.mdb", "product1",
           {{"Description One", OddText(25)}, {"Standard Price", neg}, {"Inventory Qty", neg}, {"Current Cost", neg},
            {"Date of Last Sale", early}}},
          {"gift.mdb", "Gift", {{"Face Value", neg}, {"Sold Date", early}, {"Sold Last Name", OddText(50)}}},
          {"PO.mdb", "PO", {{"Quantity Ordered", neg}, {"Cost Per Item", neg}, {"Description One", OddText(50)}}}}},
        {"the largest amounts, the latest date, memos of 10 MB",
         {{"customer.mdb", "customer",
           {{"Credit Limit", big}, {"Last Date", late}, {"Month to Date", big}, {"Year to Date", small},
            {"Notes", testsupport::TenMegabyteMemo()}}},
          {"customer.mdb", "receive", {{"Transaction Date", late}, {"Payment", small}, {"Charge", big}}},
          {"customer.mdb", "layaway", {{"Total", big}, {"Date", late}, {"Quantity", small}}},
          {"customer.mdb", "Rent", {{"Date Rented", late}, {"Date Due", late}}},
          {"products.mdb", "product1",
           {{"Standard Price", big}, {"Inventory Qty", small}, {"Current Cost", big}, {"Date of Last Sale", late}}},
          {"products.mdb", "product2", {{"Notes", testsupport::TenMegabyteMemo()}}},
          {"gift.mdb", "Gift", {{"Face Value", big}, {"Sold Date", late}}},
          {"PO.mdb", "PO", {{"Quantity Ordered", big}, {"Cost Per Item", small}}}}},
        {"empty fields and the zero date",
         {{"customer.mdb", "customer",
           {{"Last Name", null}, {"First Name", null}, {"Credit Limit", null}, {"Last Date", zero}, {"Notes", null}}},
          {"customer.mdb", "receive", {{"Last Name", null}, {"Transaction Date", zero}, {"Payment", null}, {"Charge", null}}},
          {"customer.mdb", "layaway", {{"Description", null}, {"Total", null}, {"Date", zero}}},
          {"customer.mdb", "Rent", {{"Description", null}, {"Date Rented", zero}, {"Date Due", null}}},
          {"products.mdb", "product1",
           {{"Description One", null}, {"Standard Price", null}, {"Date of Last Sale", zero}}},
          {"gift.mdb", "Gift", {{"Face Value", null}, {"Sold Date", zero}}},
          {"PO.mdb", "PO", {{"Quantity Ordered", null}, {"Cost Per Item", null}}}}},
    };
}

class Extremes : public SetupWindowTest {
protected:
    void lay(const Variant& v) {
        for (const Laid& l : v.rows) {
            std::string sql = std::string("UPDATE [") + l.table + "] SET ";
            std::vector<db::Variant> values;
            for (const auto& [field, value] : l.fields) {
                sql += std::string(values.empty() ? "" : ", ") + "[" + field + "] = ?";
                values.push_back(value);
            }
            db::Database d = db::DBEngine::Workspaces(0).OpenDatabase(data + "/" + l.file);
            d.Execute(sql, values, db::dbFailOnError);
            d.Close();
        }
    }
};

TEST_F(Extremes, EveryWindowOfTheMenusShowsStoredExtremesBoundedQuicklyAndLeftByOkOrItsWayOutWritesNothing) {
    for (const Variant& v : Variants())
      for (bool ok : {false, true}) {
        SCOPED_TRACE(std::string(v.name) + (ok ? ", OK" : ", the way out"));
        std::filesystem::remove_all(app);
        testsupport::CopyStore(testsupport::StoreKind::Sample, app);
        Load();
        lay(v);
        // Texts past their fields' sizes, as another program may leave them.
        if (std::string(v.name).find("10 MB") != std::string::npos)
            ASSERT_TRUE(testsupport::WritePastChecks(
                data, "UPDATE customer SET [Last Name] = ?, [Company] = ?, [Address] = ?", {OddText(300), OddText(300), OddText(40000)}));
        const std::map<std::string, std::string> before = testsupport::FolderBytes(data);
        testsupport::WayOut answers;
        ui::ScopedPromptService useAnswers{answers};
        ExtremesWalker walker;
        walker.ok = ok;
        ui::ScopedModalDriver useWalker{walker};
        Main window(st);
        auto run = [&](const office::MenuEntry& e, bool toolbar) {
            using A = office::EntryAction;
            if (e.action != A::Window && e.action != A::OpenTable && e.action != A::SalesReport &&
                e.action != A::MgtReport && e.action != A::AccountsReceivable)
                return;
            walker.entry = e.path + "/" + e.caption;
            walker.since = testsupport::OpenTimer();
            const QWidgetList shown = QApplication::topLevelWidgets();
            testsupport::LookAtNewWindows(walker, &window, [&] {
                window.Run(e, toolbar);
                ui::DoEvents();
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (w->isVisible() && !shown.contains(w) && w != &window) walker.check(*w);
            });
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        };
        for (const office::MenuEntry& e : office::MenuTree()) run(e, false);
        for (const office::MenuEntry& e : office::Toolbar()) run(e, true);
        EXPECT_EQ(walker.faults, std::vector<std::string>{});
        EXPECT_GE(walker.seen.size(), 20u);
        // The extremes are laid into the store's tables: the store is as it was, by OK too. Left by its way
        // out no window writes any file of the data folder either (the settings windows' OK over the
        // ordinary settings is the left-unchanged walk's).
        const std::map<std::string, std::string> after = testsupport::FolderBytes(data);
        EXPECT_TRUE(after.at("store.db") == before.at("store.db"));
        if (!ok) EXPECT_EQ(testsupport::Changed(before, after), std::vector<std::string>{});
        else
            EXPECT_EQ(walker.okPressed, (std::set<std::string>{"Equipment", "QwikProd", "TaxForm", "multiops", "passlist",
                                                              "pccharge", "rcptinpt", "sysprefs"}));
      }
}

}  // namespace
