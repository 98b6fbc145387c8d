/*
 * Ends a run on a broken rule, answers prompts without a user, and keeps a scratch folder for the
 * file under test. The shared objects are function statics built on first use, so successive
 * inputs in one process meet the same ones. Files and box texts carry over to the next input
 * unless ClearDataFolder and Prompts::Clear are called.
 */
#include "fuzz/support.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/runtime/errors.h"

namespace fuzzsupport {

namespace fs = std::filesystem;

// Aborts instead of throwing, so no catch block in the code under test can swallow a failed check.
// Static destructors do not run on an abort, so the temporary folder stays behind.
void Fail(const std::string& what) {
    std::fprintf(stderr, "\n*** fuzz check failed: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}

std::optional<int> Refusal(const std::function<void()>& fn, std::initializer_list<int> allowed) {
    try {
        fn();
        return std::nullopt;
    } catch (const rt::RuntimeError& e) {
        for (int n : allowed)
            if (n == e.number()) return n;
        Fail("refused with error " + std::to_string(e.number()) + " (" + e.description() + ")");
    } catch (const std::exception& e) {
        Fail(std::string("an exception other than the layer's error: ") + e.what());
    } catch (...) {
        Fail("an exception of no known type");
    }
}

// The upper bound is exclusive so that every time on the last day passes: 2958465.99 is inside,
// 2958466.0 is not. A NaN serial fails the comparisons and counts as outside.
bool InCalendar(rt::Date d) {
    // 1 Jan 100 and the end of 31 Dec 9999 as serials.
    return d.serial >= -657434.0 && d.serial < 2958466.0;
}

bool Prompts::Shown(std::string_view text) const {
    for (const std::string& b : boxes_)
        if (b.find(text) != std::string::npos) return true;
    return false;
}

int Prompts::doMsgBox(const BoxRequest& box) {
    boxes_.push_back(box.text);
    return box.style.safeAnswer;
}

std::optional<std::string> Prompts::doInputBox(const std::string& prompt, const std::string&, const std::string&) {
    boxes_.push_back(prompt);
    return std::nullopt;
}

Prompts& ThePrompts() {
    static Prompts prompts;
    // Declared after prompts, so it is destroyed first, while the service it refers to still
    // exists.
    static ui::ScopedPromptService scope(prompts);
    return prompts;
}

void EnsureApplication() {
    // Made once and never destroyed: the process ends with it (its destruction after other statics'
    // would touch what they already let go).
    static QApplication* app = nullptr;
    if (app) return;
    // Must precede the constructor below, which is when Qt picks its platform plugin.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // QApplication holds on to argc and argv for its whole life, so they cannot be plain locals.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    app = new QApplication(argc, argv);
}

namespace {

struct TempFolder {
    std::string path;
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "pos-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) Fail("no temporary folder");
        path = pattern;
        fs::create_directories(path + "/app/posdata");
    }
    ~TempFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

TempFolder& Temp() {
    static TempFolder t;
    return t;
}

}  // namespace

const std::string& Folder() { return Temp().path; }

const std::string& AppFolder() {
    static const std::string app = Folder() + "/app";
    return app;
}

const std::string& DataFolder() {
    static const std::string data = Folder() + "/app/posdata";
    return data;
}

void ClearDataFolder() {
    for (const auto& entry : fs::directory_iterator(DataFolder())) {
        std::error_code ec;
        fs::remove_all(entry.path(), ec);
    }
}

void WriteBytes(const std::string& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) Fail("cannot write " + path);
}

// A file that cannot be opened gives an empty string, just as an empty file does.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path) { return fs::exists(path); }

Split Choose(const uint8_t* data, size_t size, unsigned choices) {
    if (size == 0) return {0, {}};
    // With nine choices a first byte of 200 gives 200 % 9 = 2. The rest is a view into data, valid
    // only while the input buffer is.
    return {data[0] % choices, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1)};
}

}  // namespace fuzzsupport
