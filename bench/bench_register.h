// Another station beside a benchmark's long run: the benchmark program itself started again with
// --writer <data folder>, writing one row every 200 ms through the database layer (BeginTrans, an insert,
// CommitTrans, as a register's tender OK records) until its standard input closes; it then prints its
// longest wait in milliseconds, its rows written and its writes refused (a lock number past the layer's
// bound). A benchmark program's main answers --writer with RunWriter (MainBesideRegister does both):
//
//   int main(int argc, char** argv) {
//       if (argc == 3 && std::string(argv[1]) == "--writer") return benchstore::RunWriter(argv[2]);
//       ...
//   }
#pragma once

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_store.h"
#include "platform/db/dao.h"
#include "platform/runtime/dates.h"
#include "platform/runtime/errors.h"
#include "store/maker.h"

extern char** environ;

namespace benchstore {

struct RegisterWrites {
    double longestWaitMs = -1;
    int rows = 0;
    int refused = 0;
};

class Register {
public:
    explicit Register(const std::string& data) {
        int toChild[2], fromChild[2];
        if (pipe(toChild) != 0 || pipe(fromChild) != 0) std::exit(1);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
        posix_spawn_file_actions_addclose(&actions, toChild[1]);
        posix_spawn_file_actions_addclose(&actions, fromChild[0]);
        std::string self = "/proc/self/exe", flag = "--writer";
        char* argv[] = {self.data(), flag.data(), const_cast<char*>(data.c_str()), nullptr};
        if (posix_spawn(&pid_, "/proc/self/exe", &actions, nullptr, argv, environ) != 0) std::exit(1);
        posix_spawn_file_actions_destroy(&actions);
        close(toChild[0]);
        close(fromChild[1]);
        in_ = toChild[1];
        out_ = fromChild[0];
    }
    Register(const Register&) = delete;
    Register& operator=(const Register&) = delete;
    ~Register() {
        if (pid_ > 0) stop();
    }

    // Stops it and gives what it saw.
    RegisterWrites stop() {
        close(in_);
        char buf[128] = {};
        const ssize_t n = read(out_, buf, sizeof buf - 1);
        close(out_);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        RegisterWrites w;
        if (n > 0) std::sscanf(buf, "%lf %d %d", &w.longestWaitMs, &w.rows, &w.refused);
        return w;
    }

private:
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
};

inline int RunWriter(const std::string& data) {
    store::RegisterWithLayer();
    db::Workspace ws = db::DBEngine::Workspaces(0);
    db::Database d = ws.OpenDatabase(data + "/QBImport.MDB");
    RegisterWrites w;
    w.longestWaitMs = 0;
    for (;;) {
        pollfd p{0, POLLIN, 0};
        if (poll(&p, 1, 200) != 0) break;  // input closed: the end
        const auto t0 = std::chrono::steady_clock::now();
        try {
            ws.BeginTrans();
            d.Execute("INSERT INTO [QBImport] ([Date], [Exported], [Sales]) VALUES (?, ?, ?)",
                      {rt::MakeDate(2026, 12, 14), std::string(""), Money::fromWhole(w.rows)});
            ws.CommitTrans();
            ++w.rows;
        } catch (const rt::RuntimeError&) {
            if (ws.InTransaction()) ws.Rollback();
            ++w.refused;
        }
        w.longestWaitMs = std::max(w.longestWaitMs, MsSince(t0));
    }
    d.Close();
    std::printf("%.1f %d %d\n", w.longestWaitMs, w.rows, w.refused);
    std::fflush(stdout);
    return 0;
}

// The main of a benchmark program whose benchmarks start a Register: the writer, or the benchmarks.
inline int MainBesideRegister(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--writer") return RunWriter(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

}  // namespace benchstore
