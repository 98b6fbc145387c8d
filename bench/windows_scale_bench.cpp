// Every window of the back office, the label program, the integrator, the conversion and the network setup
// at a large store, each opened by its door and timed from the click to the window drawn, with the
// program's memory over its idle size (bench/windows_scale.h). Each program's walk is a process of its own
// (windows_scale_office, _labels, _integrator, _convert, _network beside this program), run one after the
// other on the same folder. The table: window, ms, MB over idle when drawn and at the most since the
// click; the rows over a goal flagged (300 ms; 150 MB).
// Run by hand, never by ctest:
//   build/bench/windows_scale_bench --store /work/scale/walk126/app [--out windows_scale.txt]
//   ... --store SERVER-FOLDER   (a program folder whose posdata holds the server file: the store on a server)
//   build/bench/windows_scale_bench --scale 0.02     (the large store at 2 % laid in a temporary folder)
//   ... --office OTHER-BUILD/windows_scale_office   (the office's walk of another build, for a before/after)
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr double kGoalMs = 300;
constexpr double kGoalMb = 150;

struct Line {
    std::string program, door, window;
    double ms = 0, mbNow = 0, mbPeak = 0;
};

std::vector<std::string> Split(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream in(s);
    std::string part;
    while (std::getline(in, part, '\t')) out.push_back(part);
    return out;
}

// The program run with the arguments, its standard output read whole (a few hundred short lines).
bool RunChild(const std::string& program, const std::vector<std::string>& args, std::string& output) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return false;
    }
    char buf[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buf, sizeof buf)) > 0) output.append(buf, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path here = std::filesystem::canonical("/proc/self/exe").parent_path();
    std::vector<std::string> args;
    std::string outFile;
    std::map<std::string, std::string> instead;  // a walk's program given in place of the one built here
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--out" && i + 1 < argc) {
            outFile = argv[++i];
            continue;
        }
        if (std::string(argv[i]) == "--office" && i + 1 < argc) {
            instead["windows_scale_office"] = argv[++i];
            continue;
        }
        args.push_back(argv[i]);
    }
    std::vector<Line> lines;
    std::vector<std::string> idles, failed;
    for (const char* program : {"windows_scale_office", "windows_scale_labels", "windows_scale_integrator",
                                "windows_scale_convert", "windows_scale_network"}) {
        std::string output;
        const std::string path = instead.count(program) ? instead[program] : (here / program).string();
        const bool ok = RunChild(path, args, output);
        if (!ok) failed.push_back(program);
        std::stringstream in(output);
        std::string text;
        while (std::getline(in, text)) {
            const std::vector<std::string> f = Split(text);
            if (f.size() == 3 && f[0] == "idle") idles.push_back(f[1] + " idle " + f[2] + " MB");
            if (f.size() != 7 || f[0] != "row") continue;
            lines.push_back({f[1], f[2], f[3], std::atof(f[4].c_str()), std::atof(f[5].c_str()), std::atof(f[6].c_str())});
        }
    }
    std::string table;
    auto add = [&](const char* format, auto... values) {
        char buf[1024];
        std::snprintf(buf, sizeof buf, format, values...);
        table += buf;
    };
    add("%-9s %-72s %-22s %9s %8s %8s  %s\n", "program", "door", "window", "ms", "MB now", "MB peak", "over");
    int overTime = 0, overMemory = 0;
    double worstMs = 0, worstMb = 0;
    for (const Line& l : lines) {
        std::string over;
        if (l.ms > kGoalMs) over += " TIME", ++overTime;
        if (l.mbPeak > kGoalMb || l.mbNow > kGoalMb) over += " MEMORY", ++overMemory;
        worstMs = std::max(worstMs, l.ms);
        worstMb = std::max(worstMb, std::max(l.mbNow, l.mbPeak));
        add("%-9s %-72s %-22s %9.1f %8.1f %8.1f %s\n", l.program.c_str(), l.door.substr(0, 72).c_str(),
            l.window.substr(0, 22).c_str(), l.ms, l.mbNow, l.mbPeak, over.c_str());
    }
    for (const std::string& i : idles) add("%s\n", i.c_str());
    add("%zu doors; %d over %g ms (the slowest %.0f ms); %d over %g MB (the most %.1f MB)\n", lines.size(), overTime,
        kGoalMs, worstMs, overMemory, kGoalMb, worstMb);
    for (const std::string& f : failed) add("%s did not end well: its rows are those it printed\n", f.c_str());
    std::fputs(table.c_str(), stdout);
    if (!outFile.empty()) std::ofstream(outFile) << table;
    return failed.empty() ? 0 : 1;
}
