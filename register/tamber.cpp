// tamber: the touch-screen register. It starts on its splash window, which refuses a second copy on the
// machine, and runs the sales window's start-up on the data folder beside the program
// (<program folder>/posdata, or the server path of a station's Sdata.tvy). It reads no command line.
#include <QApplication>
#include <filesystem>

#include "platform/db/dao.h"
#include "platform/ui/prompts.h"
#include "platform/ui/qtprompts.h"
#include "register/core/state.h"
#include "register/sales/imagefrm.h"
#include "store/maker.h"

int main(int argc, char** argv) {
    // The program folder is the folder of the executable.
    std::error_code ec;
    std::string programFolder = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
    if (ec || programFolder.empty()) programFolder = std::filesystem::absolute(argv[0]).parent_path().string();

    QApplication app(argc, argv);
    // Every box and dialog of the program is Qt's.
    ui::QtPromptService prompts;
    ui::ScopedPromptService usePrompts(prompts);
    RegisterState st;
    SetRegisterBuild(st, RegisterBuild::Touch);
    QApplication::setApplicationName(QString::fromStdString(RegisterTitle(st)));
    // No box waits for a person while this register holds the store's write lock or keeps a table from
    // the other stations (deny-read, exclusive): one that comes then
    // is logged with its caller and shown once the lock is let go (a debug build aborts).
    ui::PromptService::setBusyCheck(&db::HoldsStoreFromOthers);

    store::RegisterWithLayer();
    RegisterEnvironment env;
    env.ProgramFolder = programFolder;
    imagefrm splash(st, env);
    if (!splash.Form_Load()) return 0;
    QApplication::setQuitOnLastWindowClosed(true);
    return app.exec();
}
