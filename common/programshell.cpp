#include "common/programshell.h"

#include <filesystem>

#include "platform/db/dao.h"

namespace suite {

std::string ExecutableFolder(const char* argv0) {
    std::error_code ec;
    std::string folder = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
    if (ec || folder.empty()) folder = std::filesystem::absolute(argv0).parent_path().string();
    return folder;
}

ProgramShell::ProgramShell(int& argc, char** argv, const std::string& applicationName, void (&registerStore)())
    : programFolder_(ExecutableFolder(argv[0])), app_(argc, argv), usePrompts_(prompts_) {
    QApplication::setApplicationName(QString::fromStdString(applicationName));
    // No box waits for a person while this program holds the store's write lock or keeps a table from
    // the other stations (deny-read, exclusive): one that comes then is logged with its caller and
    // shown once the lock is let go (a debug build aborts).
    ui::PromptService::setBusyCheck(&db::HoldsStoreFromOthers);
    registerStore();
}

int ProgramShell::Run() {
    QApplication::setQuitOnLastWindowClosed(true);
    return QApplication::exec();
}

}  // namespace suite
