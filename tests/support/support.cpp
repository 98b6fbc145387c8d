/*
 * Scratch folders, exact-byte files, a stepped clock and child processes for tests. A Child forks
 * and executes the test's own program again with `--pos-child NAME ARGS`; there MaybeRunChild
 * looks NAME up in the registry, which static initialisers fill through RegisterChild, and runs
 * it. Parent and child then talk in lines over two pipes: readLine receives what ChildSay prints,
 * and ChildHear receives what writeLine sends. Each child is a fresh program image, so it shares
 * no memory with the test.
 */
#include "tests/support/support.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/runtime/dates.h"

namespace testsupport {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "postest-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's, so it needs a writable, null-terminated copy.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    path_ = buf.data();
}

TempDir::~TempDir() {
    // With an error code a failed removal is dropped; an exception leaving a destructor would end
    // the program.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Built on first use, so static initialisers in other sources can register whatever order they run
// in.
static std::map<std::string, ChildMain>& Registry() {
    static std::map<std::string, ChildMain> r;
    return r;
}

bool RegisterChild(const std::string& name, ChildMain fn) {
    // Two children of one name in a program: one of the tests would run the other's child.
    if (!Registry().emplace(name, std::move(fn)).second) {
        std::fprintf(stderr, "two test children are named %s in this program\n", name.c_str());
        std::abort();
    }
    return true;
}

// True means argv asked for a child and *code is set, even for an unknown name (99); false leaves
// *code untouched.
bool MaybeRunChild(int argc, char** argv, int* code) {
    if (argc < 3 || std::string(argv[1]) != "--pos-child") return false;
    auto it = Registry().find(argv[2]);
    if (it == Registry().end()) {
        std::cerr << "no child entry named " << argv[2] << "\n";
        *code = 99;
        return true;
    }
    // For `prog --pos-child NAME a b`, argc is 5 and args becomes {a, b}.
    std::vector<std::string> args(argv + 3, argv + argc);
    *code = it->second(args);
    return true;
}

static std::string SelfExe() {
    std::vector<char> buf(4096);
    ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) throw std::runtime_error("cannot find the test program");
    return std::string(buf.data(), static_cast<size_t>(n));
}

Child::Child(const std::string& name, const std::vector<std::string>& args) {
    int outPipe[2], inPipe[2];
    if (pipe(outPipe) != 0 || pipe(inPipe) != 0) throw std::runtime_error("pipe failed");
    std::string exe = SelfExe();
    std::vector<std::string> all = {exe, "--pos-child", name};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers reach into the strings of `all`, which must stay unchanged until execv.
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::fflush(nullptr);
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        dup2(outPipe[1], 1);
        dup2(inPipe[0], 0);
        // The originals would stay open across execv, and a child holding the write end of its own
        // input would never see that input end.
        close(outPipe[0]);
        close(outPipe[1]);
        close(inPipe[0]);
        close(inPipe[1]);
        execv(exe.c_str(), argv.data());
        // Reached only when execv fails; wait() then gives 127.
        _exit(127);
    }
    // While the parent held this write end, readLine could not see the end of the child's output.
    close(outPipe[1]);
    close(inPipe[0]);
    out_ = outPipe[0];
    in_ = inPipe[1];
}

Child::~Child() {
    // Killing first keeps wait() from blocking on a child that would not end by itself.
    if (!reaped_) {
        ::kill(pid_, SIGKILL);
        wait();
    }
    if (out_ >= 0) close(out_);
    if (in_ >= 0) close(in_);
}

// One read may bring part of a line or several: after "a\nb" this returns "a" and keeps "b" in
// buffer_ for the next call. The deadline is fixed once, so partial reads and signals don't extend
// it.
std::string Child::readLine(int timeoutMs) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        auto nl = buffer_.find('\n');
        if (nl != std::string::npos) {
            std::string line = buffer_.substr(0, nl);
            buffer_.erase(0, nl + 1);
            return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return "<timeout>";
        pollfd p{out_, POLLIN, 0};
        int r = poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) continue;
        char buf[4096];
        ssize_t n = read(out_, buf, sizeof buf);
        if (n <= 0) {
            // An unfinished last line is returned once; later calls give "".
            std::string rest = buffer_;
            buffer_.clear();
            return rest;
        }
        buffer_.append(buf, static_cast<size_t>(n));
    }
}

int Child::wait() {
    if (!reaped_) {
        while (waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
        }
        // The status is kept, so later calls answer without another waitpid. A child ended by
        // signal 9 gives 137.
        reaped_ = true;
    }
    if (WIFEXITED(status_)) return WEXITSTATUS(status_);
    if (WIFSIGNALED(status_)) return 128 + WTERMSIG(status_);
    return -1;
}

void Child::kill(int signal) {
    // A reaped pid may already belong to another process.
    if (!reaped_) ::kill(pid_, signal);
}

void Child::writeLine(const std::string& line) {
    std::string l = line + "\n";
    ssize_t ignored = write(in_, l.data(), l.size());
    (void)ignored;
}

SteppedSteadyClock::SteppedSteadyClock(double step) {
    // The step in whole units of 2^-30 s, and the time a whole count of them: every reading and every
    // difference of two is exact, so that a run ends its batches at the same record whenever the clock is
    // read (a sum of 0.001s drifts, and a batch of 50 records becomes one of 51 further on).
    const auto units = static_cast<int64_t>(std::llround(std::ldexp(step, 30)));
    // A step of 0.001 becomes 1073742 units; ticks_ rises before use, so the first reading is one
    // step, not zero.
    rt::SetSteadyClock([this, units] { return std::ldexp(static_cast<double>(++ticks_ * units), -30); });
}

// The installed function holds `this`, so it must go before the object does.
SteppedSteadyClock::~SteppedSteadyClock() { rt::ResetSteadyClock(); }

void ChildSay(const std::string& line) {
    std::cout << line << std::endl;
}

// An empty line and the end of input both give "".
std::string ChildHear() {
    std::string line;
    std::getline(std::cin, line);
    return line;
}

}  // namespace testsupport
