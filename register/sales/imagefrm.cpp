#include "register/sales/imagefrm.h"

#include <stdexcept>

#include "common/posboth.h"
#include "common/programshell.h"
#include "register/core/fatal.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/geometry.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"
#include "store/startup.h"

namespace {
constexpr const char* kSplashTitle = "Selvo Point of Sale";
}

const char* imagefrm::ProgramName(RegisterBuild build) {
    return build == RegisterBuild::Keyboard ? "Selvo" : "tamber";
}

imagefrm::imagefrm(RegisterState& st, RegisterEnvironment env, std::string lockFolder)
    : ui::Window(nullptr),
      st_(st),
      env_(std::move(env)),
      lockFolder_(lockFolder.empty() ? dev::InstanceLock::StationLockFolder(env_.ProgramFolder)
                                     : std::move(lockFolder)) {
    setObjectName("imagefrm");
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setWindowTitle(kSplashTitle);
    ui::Resize(*this, 6000, 3600);
    setAutoFillBackground(true);
    QPalette p = palette();
    QLinearGradient g(0, 0, 0, ui::tw(3600));
    g.setColorAt(0, QColor(20, 60, 120));
    g.setColorAt(1, QColor(70, 140, 200));
    p.setBrush(QPalette::Window, QBrush(g));
    p.setColor(QPalette::WindowText, Qt::white);
    setPalette(p);
    auto label = [this](const char* text, int top, int height, int points, bool bold) {
        auto* l = new QLabel(text, this);
        QFont f("Times New Roman", points);
        f.setBold(bold);
        f.setItalic(!bold);
        l->setFont(f);
        l->setAlignment(Qt::AlignCenter);
        ui::Move(*l, 0, top, 6000, height);
        return l;
    };
    Label1 = label("Selvo Point-of-Sale", 600, 900, 26, true);
    Label2 = label("for Windows", 1500, 500, 14, false);
    Label3 = label("Selvo Cash Register", 2300, 700, 18, true);
}

imagefrm::~imagefrm() = default;

bool imagefrm::Form_Load() {
    // 1. One register per station (both registers take the one lock).
    const std::string program = ProgramName(st_.Build);
    const std::string other = ProgramName(st_.Build == RegisterBuild::Touch ? RegisterBuild::Keyboard : RegisterBuild::Touch);
    try {
        lock_ = dev::InstanceLock::TryAcquire(program, lockFolder_);
    } catch (const rt::RuntimeError& e) {
        // Not another register: the reason, never "already running".
        ui::MsgBox("Selvo POS Cash Register cannot start.  " + e.description(), ui::vbCritical, kSplashTitle);
        return false;
    }
    // 2. The other register's sales window is found through the same lock: the lock file names the
    // register that holds it.
    if (!lock_) {
        const bool otherRegister = rt::UCase(dev::InstanceLock::Holder(program, lockFolder_)) == rt::UCase(other);
        ui::MsgBox(otherRegister ? "Selvo POS Cash Register is running." : "Selvo POS Cash Register is already running.",
                   ui::vbInformation, kSplashTitle);
        return false;
    }
    // 3.
    suite::CenterFullScreen(static_cast<QWidget&>(*this), 0);
    show();
    ui::DoEvents();
    // A build whose sales window has no form yet says so and ends.
    try {
        cr_ = std::make_unique<CR>(st_, env_);
    } catch (const std::logic_error& e) {
        hide();
        ui::MsgBox(e.what(), ui::vbInformation, RegisterTitle(st_));
        return false;
    }
    cr_->SetSplash(this);
    bool up = false;
    try {
        up = cr_->Form_Load();
    } catch (const RegisterStop&) {
        up = false;  // told by its own box
    } catch (const std::exception& e) {
        // Never an exit without a word (a file grown huge, memory run out): the reason, in a box.
        hide();
        ui::MsgBox("Selvo POS Cash Register cannot start.  " + suite::StartFailureReason(e), ui::vbCritical,
                   kSplashTitle);
        up = false;
    }
    hide();
    return up;
}

int RegisterMain(int argc, char** argv, RegisterBuild build) {
    // The state goes before the application does: its title is taken from a state of the same build.
    const std::string title = [build] {
        RegisterState named;
        SetRegisterBuild(named, build);
        return RegisterTitle(named);
    }();
    suite::ProgramShell shell(argc, argv, title, store::SetUpSuite);
    RegisterState st;
    SetRegisterBuild(st, build);
    RegisterEnvironment env;
    env.ProgramFolder = shell.ProgramFolder();
    imagefrm splash(st, env);
    if (!shell.Start([&] { return splash.Form_Load(); })) return shell.ExitCode();
    return shell.Run();
}
