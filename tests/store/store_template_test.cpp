// The stores the test programs copy for each test: laid once for many processes that ask at the same
// time, whole when they find it, and copied into folders of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/filenames.h"
#include "store/maker.h"
#include "tests/support/store_template.h"
#include "tests/support/support.h"

namespace {

namespace fs = std::filesystem;

// Says "ready", waits for the word, then asks for the empty store's template and says where it is.
POS_TEST_CHILD(ask_template) {
    testsupport::ChildSay("ready");
    testsupport::ChildHear();
    testsupport::ChildSay(testsupport::StoreTemplate(testsupport::StoreKind::Empty).string());
    return 0;
}

// The cache folder named for the test's processes, and forgotten again when the test ends however it ends.
struct CacheFolderNamed {
    explicit CacheFolderNamed(const std::string& folder) { ::setenv("POS_TEST_STORE_CACHE", folder.c_str(), 1); }
    ~CacheFolderNamed() { ::unsetenv("POS_TEST_STORE_CACHE"); }
};

std::vector<std::string> TemplateNames(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(StoreTemplate, ProcessesAskingAtOnceShareOneWholeTemplateAndAnEarlierBuildsGoes) {
    testsupport::TempDir cache;
    CacheFolderNamed named(cache.str());
    const fs::path programCache =
        cache.path() / (fs::read_symlink("/proc/self/exe").filename().string() + ".stores");
    fs::create_directories(programCache / "1-2-3.000000000" / "empty-20261213" / "posdata");

    std::vector<std::unique_ptr<testsupport::Child>> children;
    for (int i = 0; i < 4; ++i) {
        children.push_back(std::make_unique<testsupport::Child>("ask_template"));
        ASSERT_EQ(children.back()->readLine(), "ready");
    }
    for (auto& child : children) child->writeLine("go");
    std::vector<std::string> answers;
    for (auto& child : children) {
        answers.push_back(child->readLine());
        EXPECT_EQ(child->wait(), 0);
    }
    const std::string laid = testsupport::StoreTemplate(testsupport::StoreKind::Empty).string();

    for (const std::string& answer : answers) EXPECT_EQ(answer, laid);
    EXPECT_TRUE(store::holds_store(laid + "/posdata"));
    // This build's folder with its one template, no work folder left; the earlier build's is gone.
    const fs::path keyed = fs::path(laid).parent_path();
    EXPECT_EQ(TemplateNames(programCache), (std::vector<std::string>{keyed.filename().string(), "lock"}));
    EXPECT_EQ(TemplateNames(keyed), (std::vector<std::string>{fs::path(laid).filename().string()}));
}

TEST(StoreTemplate, EachCopyIsAStoreOfItsOwnWithTheTemplatesBytes) {
    testsupport::TempDir tmp;
    const fs::path made = testsupport::StoreTemplate(testsupport::StoreKind::Empty);
    const fs::path a = tmp.path() / "a", b = tmp.path() / "b";
    testsupport::CopyStore(testsupport::StoreKind::Empty, a);
    fs::create_directories(b / "posdata");  // a data folder that is there and empty takes the copy too
    testsupport::CopyStore(testsupport::StoreKind::Empty, b);

    EXPECT_EQ(TemplateNames(a), TemplateNames(made));
    EXPECT_EQ(TemplateNames(a / "posdata"), TemplateNames(made / "posdata"));
    const std::string storeFile(suite::fn::Store);
    const std::string bytes = testsupport::ReadBytes(made / "posdata" / storeFile);
    EXPECT_EQ(testsupport::ReadBytes(a / "posdata" / storeFile), bytes);
    EXPECT_EQ(testsupport::ReadBytes(b / "posdata" / storeFile), bytes);
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(a / "posdata" / storeFile)));
    EXPECT_EQ(fs::hard_link_count(a / "posdata" / storeFile), 1u);

    // A write to one copy reaches neither the template nor the other copy.
    testsupport::WriteBytes(a / "posdata" / storeFile, "changed");
    EXPECT_EQ(testsupport::ReadBytes(made / "posdata" / storeFile), bytes);
    EXPECT_EQ(testsupport::ReadBytes(b / "posdata" / storeFile), bytes);
    // A folder that holds the store already is refused.
    EXPECT_THROW(testsupport::CopyStore(testsupport::StoreKind::Empty, a), fs::filesystem_error);
}

}  // namespace
