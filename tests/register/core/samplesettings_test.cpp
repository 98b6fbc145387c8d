#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/ui/testing.h"
#include "register/core/names.h"
#include "register/core/settingsfiles.h"
#include "store/samplesettings.h"

TEST(SampleSettings, ARegisterReadsAConfiguredStore) {
    RegisterFolders folders;
    ui::test::PromptScript prompts;
    store::WriteSampleSettings(folders.data, folders.data);
    RegisterState st;
    folders.prepare(st);
    ASSERT_TRUE(GetSystemDefaults(st, 0));
    TestTaxFile(st);
    InTaxFile(st);
    InMiscInfo(st);
    InInvoiceLines(st);
    EXPECT_EQ(st.Settings.cell(SysDefCell::TrySku), 1);
    EXPECT_EQ(st.Settings.cell(SysDefCell::RequireCashierId), 1);
    EXPECT_EQ(st.Settings.cell(SysDefCell::NotifyZeroInventory), 1);
    EXPECT_EQ(st.Settings.cell(SysDefCell::TapeCopies), 1);
    EXPECT_EQ(st.Settings.AuthLevels[AuthFunction::ProtectionOn], 0);
    EXPECT_FLOAT_EQ(st.TaxTable.Rate1, 7.25f);
    EXPECT_EQ(st.TaxTable.Name1, "Sales Tax");
    EXPECT_TRUE(st.WindowHints.TaxLabelsEnabled);
    EXPECT_EQ(st.Settings.Captions[1], "Maple Street Goods");
    EXPECT_EQ(st.TenderState.Names[TenderSlot::UserDefined1], "STORE CREDIT");
    BuildTaxSetNames(st.Settings, st.TaxTable);
    EXPECT_EQ(st.Settings.TaxSetNames[TaxSet::All], "1");
    EXPECT_TRUE(prompts.shown().empty());
}
