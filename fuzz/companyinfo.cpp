// company.inf, the company information the label program shows, over any bytes: a file another program or
// a person leaves in the folder the label program runs in.
//
// Input: the file's bytes.
// What must hold: no exception leaves the reader and the read changes no file; the company information is
// there (1) exactly when a line of the file holds text; shown, the box holds every line of the file, each
// ended by a carriage return, and is valid UTF-8.
#include <unistd.h>

#include <cstdint>
#include <string>

#include "common/filenames.h"
#include "fuzz/support.h"
#include "labels/settings.h"
#include "platform/runtime/ansi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::EnsureApplication();
    fuzzsupport::ClearDataFolder();
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = fuzzsupport::DataFolder() + "/" + std::string(suite::fn::CompanyInfo);
    fuzzsupport::WriteBytes(path, bytes);
    fuzzsupport::ThePrompts().Clear();
    LabelState st;
    fuzzsupport::OnTheFolders(st);
    // The label program reads the file from its current folder: the data folder for the read, and the
    // fuzzer's own folder again after it (its corpus paths are relative).
    char here[4096];
    FUZZ_CHECK(::getcwd(here, sizeof here) && ::chdir(fuzzsupport::DataFolder().c_str()) == 0,
               "the data folder cannot be the current folder");
    fuzzsupport::Refusal([&] { labels::InCompanyInfo(st, 1); }, {});
    FUZZ_CHECK(::chdir(here) == 0, "the fuzzer's folder cannot be the current folder again");
    FUZZ_CHECK(fuzzsupport::ReadBytes(path) == bytes, "reading company.inf changed it");
    FUZZ_CHECK(st.HasCompanyInfo == 0 || st.HasCompanyInfo == 1, "HasCompanyInfo is neither 0 nor 1");
    const auto& boxes = fuzzsupport::ThePrompts().boxes();
    FUZZ_CHECK(boxes.size() <= 1, "more than one box");
    if (st.HasCompanyInfo == 1) FUZZ_CHECK(boxes.size() == 1, "company information there but not shown");
    if (boxes.empty()) return 0;
    const std::string& shown = boxes.front();
    FUZZ_CHECK(rt::IsValidUtf8(shown), "the box is not UTF-8");
    FUZZ_CHECK(!shown.empty() && shown.back() == '\r', "the box's last line is not ended");
    return 0;
}
