// Helpers that every test program shares: a temporary folder per test and child processes for the
// sharing, locking and crash tests (a test program re-runs itself with `--pos-child NAME ARGS...`).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace testsupport {

// A fresh folder under the system's temporary folder, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    // Path of a name inside the folder.
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Whole-file helpers with exact bytes.
std::string ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, const std::string& bytes);

// A function that a child process runs: it gets the arguments after its name and returns the exit code.
using ChildMain = std::function<int(const std::vector<std::string>& args)>;

// Registers a child entry point by name; use through POS_TEST_CHILD.
bool RegisterChild(const std::string& name, ChildMain fn);

// Runs in main(): when argv holds `--pos-child NAME ...` runs that child and gives its exit code in *code.
bool MaybeRunChild(int argc, char** argv, int* code);

// A child process of this test program, running the registered entry NAME.
class Child {
public:
    Child(const std::string& name, const std::vector<std::string>& args = {});
    ~Child();  // kills the child if it still runs
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    // Reads one line the child wrote to its standard output (without the newline); "" at the end.
    // Gives up after timeoutMs and returns "<timeout>".
    std::string readLine(int timeoutMs = 30000);
    // Waits for the child to end; its exit code, or 128 + signal.
    int wait();
    void kill(int signal = 9);
    // Writes a line to the child's standard input.
    void writeLine(const std::string& line);

private:
    pid_t pid_ = -1;
    int out_ = -1;
    int in_ = -1;
    std::string buffer_;
    bool reaped_ = false;
    int status_ = 0;
};

// While it lives, the steady clock moves on by `step` seconds at each reading, so a run paced by it ends
// its batches by the count of its records, however fast the machine writes them.
class SteppedSteadyClock {
public:
    explicit SteppedSteadyClock(double step);
    ~SteppedSteadyClock();
    SteppedSteadyClock(const SteppedSteadyClock&) = delete;
    SteppedSteadyClock& operator=(const SteppedSteadyClock&) = delete;

private:
    int64_t ticks_ = 0;
};

// Inside a child: one line to the parent (flushed at once), and one line from it.
void ChildSay(const std::string& line);
std::string ChildHear();

}  // namespace testsupport

#define POS_TEST_CHILD_CAT2(a, b) a##b
#define POS_TEST_CHILD_CAT(a, b) POS_TEST_CHILD_CAT2(a, b)
// POS_TEST_CHILD(name) { ... use args ...; return 0; }
#define POS_TEST_CHILD(name)                                                                               \
    static int POS_TEST_CHILD_CAT(posChild_, name)(const std::vector<std::string>& args);                  \
    static const bool POS_TEST_CHILD_CAT(posChildReg_, name) =                                             \
        ::testsupport::RegisterChild(#name, &POS_TEST_CHILD_CAT(posChild_, name));                         \
    static int POS_TEST_CHILD_CAT(posChild_, name)([[maybe_unused]] const std::vector<std::string>& args)
