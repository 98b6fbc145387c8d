// A register's products on a temporary store: the program folder with its "posdata" data folder, the
// products database open into DbHandles as the sales screen holds it, and scripted prompts and modal
// windows.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/filenames.h"
#include "platform/db/dao.h"
#include "platform/ui/testing.h"
#include "register/core/opendb.h"
#include "register/core/state.h"
#include "store/maker.h"
#include "tests/support/store_template.h"
#include "tests/support/support.h"

struct ProductStore : ::testing::Test {
    using Fields = std::vector<std::pair<std::string, db::Variant>>;

    testsupport::TempDir tmp;
    std::string app, data;
    RegisterState st;
    ui::test::PromptScript prompts;
    ui::test::ModalScript modals;

    // Lays the store and opens the products (the sample store unless asked otherwise).
    void open(store::Contents contents = store::Contents::Sample) {
        store::RegisterWithLayer();
        app = (tmp.path() / "app").string();
        data = (tmp.path() / "app" / "posdata").string();
        testsupport::CopyStore(
            contents == store::Contents::Sample ? testsupport::StoreKind::SampleData : testsupport::StoreKind::Empty,
            app);
        st.Station.AppPath = app;
        st.Station.DataPath = data + "/";
        st.Station.RootPath = app;
        st.Station.QuantityFormat = "########0 ";
        st.Station.MoneyFormat = "$########0.00";
        st.StationSettings.RetryCount = 3;
        st.StationSettings.TextColour = 0;
        st.StationSettings.FocusColour = 0xFFFFFF;
        ASSERT_TRUE(OpenDb(st, DbNumber::Products));
    }

    // Adds a product1 row (and, when `second` is not empty, a product2 row).
    void addProduct(const std::string& code, Fields first, Fields second = {}) {
        auto add = [](db::Recordset& rs, const Fields& fields) {
            rs.AddNew();
            for (const auto& [name, value] : fields) rs.Fields(name).setValue(value);
            rs.Update();
        };
        first.insert(first.begin(), {"Product Code", code});
        add(st.DbHandles.Product1, first);
        if (!second.empty()) {
            second.insert(second.begin(), {"Product Code", code});
            add(st.DbHandles.Product2, second);
        }
    }

    // A field of a product2 row as stored (Null when there is no row).
    db::Variant product2(const std::string& code, const std::string& field) {
        db::Recordset& p2 = st.DbHandles.Product2;
        p2.Seek("=", {code});
        return p2.NoMatch() ? db::Variant() : p2(field);
    }
};
