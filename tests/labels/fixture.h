// The label program on a temporary program folder: "app" with its "posdata" folder, which is the
// station folder (kdata.tvy) and the data folder; the store copied in when a test asks for one.
#pragma once

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "labels/state.h"
#include "platform/ui/testing.h"
#include "tests/support/store_template.h"
#include "tests/support/support.h"

class LabelTest : public ::testing::Test {
protected:
    testsupport::TempDir tmp;
    std::string app = (tmp.path() / "app").string();
    std::string posdata = (tmp.path() / "app" / "posdata").string();
    std::string kdata = posdata + "/kdata.tvy";
    LabelState st;
    ui::test::PromptScript prompts;

    LabelTest() {
        std::filesystem::create_directories(posdata);
        st.Station.AppPath = app;
        st.Station.DataPath = posdata + "/";
        st.ProgramTitle = "Code Name: Vixel";
    }

    void copyStore() { testsupport::CopyStore(testsupport::StoreKind::Empty, app); }
    void writeKdata(const std::string& bytes) const { testsupport::WriteBytes(kdata, bytes); }
    std::string kdataBytes() const {
        return std::filesystem::exists(kdata) ? testsupport::ReadBytes(kdata) : std::string("<none>");
    }
};
