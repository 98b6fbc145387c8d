// The data integrator on a temporary program folder: "app" with its posdata folder holding an empty
// store, a lock folder of its own, scripted prompts, and helpers for the rows of product1 and customer.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "integrator/startup.h"
#include "integrator/state.h"
#include "platform/db/dao.h"
#include "platform/ui/testing.h"
#include "store/maker.h"
#include "tests/support/store_template.h"
#include "tests/support/support.h"
#include "tests/support/table_rows.h"

class IntegratorTest : public ::testing::Test {
protected:
    testsupport::TempDir tmp;
    std::string app = (tmp.path() / "app").string();
    std::string data = (tmp.path() / "app" / "posdata").string() + "/";
    std::string locks = (tmp.path() / "locks").string();
    ui::test::PromptScript prompts;
    IntegratorState st;

    void SetUp() override {
        store::RegisterWithLayer();
        std::filesystem::create_directories(locks);
        testsupport::CopyStore(testsupport::StoreKind::Empty, app);
        integrator::SetDataPath(st, app);
    }

    std::string file(const std::string& name, const std::string& bytes) const {
        testsupport::WriteBytes(tmp / name, bytes);
        return tmp / name;
    }

    // The database's path as the integrator names it in its messages.
    std::string dbPath(const std::string& name) const { return app + "\\posdata\\" + name; }

    db::Database open(const std::string& name) const {
        return db::DBEngine::Workspaces(0).OpenDatabase(data + name);
    }

    // Every row of a table as field -> text, in key order.
    std::vector<std::map<std::string, std::string>> rows(const std::string& database, const std::string& table,
                                                         const std::string& key,
                                                         const std::vector<std::string>& fields) const {
        db::Database d = open(database);
        auto out = testsupport::TableRows(d, "SELECT * FROM [" + table + "] ORDER BY [" + key + "]", fields);
        d.Close();
        return out;
    }

    void addProduct(const std::string& code, const std::string& description, Money price) const {
        db::Database d = open("products.mdb");
        d.Execute("INSERT INTO [product1] ([Product Code], [Description One], [Standard Price]) VALUES (?, ?, ?)",
                  {code, description, price});
        d.Execute("INSERT INTO [product2] ([Product Code]) VALUES (?)", {code});
        d.Close();
    }

    void addCustomer(const std::string& code, const std::string& first, const std::string& last,
                     const std::string& company = "", const std::string& sort = "") const {
        db::Database d = open("customer.mdb");
        d.Execute("INSERT INTO [customer] ([Customer Code], [First Name], [Last Name], [Company], [Address], [City], "
                  "[State], [Postal Code], [Sort Code]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                  {code, first, last, company, "1 Main St", "Springfield", "IL", "62701", sort});
        d.Close();
    }
};
