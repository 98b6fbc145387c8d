#include "register/sales/imagefrm.h"

#include <QApplication>

#include "common/posboth.h"
#include "platform/runtime/errors.h"
#include "platform/runtime/strings.h"
#include "platform/ui/geometry.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"

namespace {
constexpr const char* kSplashTitle = "Selvo Point of Sale";
constexpr const char* kProgram = "tamber";  // this register's name in the registers' lock
}

imagefrm::imagefrm(RegisterState& st, RegisterEnvironment env, std::string lockFolder)
    : ui::Window(nullptr), st_(st), env_(std::move(env)), lockFolder_(std::move(lockFolder)) {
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
    // 1. One register per machine (the keyboard register shares the lock).
    try {
        lock_ = dev::InstanceLock::TryAcquire(kProgram, lockFolder_);
    } catch (const rt::RuntimeError&) {
        lock_.reset();
    }
    // 2. The keyboard register's sales window is found through the same lock: both registers take it,
    // and the lock file names the one that holds it.
    if (!lock_) {
        const bool otherRegister = rt::UCase(dev::InstanceLock::Holder(kProgram, lockFolder_)) == "SELVO";
        ui::MsgBox(otherRegister ? "Selvo POS Cash Register is running." : "Selvo POS Cash Register is already running.",
                   ui::vbInformation, kSplashTitle);
        return false;
    }
    // 3.
    suite::CenterFullScreen(static_cast<QWidget&>(*this), 0);
    show();
    ui::DoEvents();
    cr_ = std::make_unique<CR>(st_, env_);
    cr_->SetSplash(this);
    bool up = false;
    try {
        up = cr_->Form_Load();
    } catch (const std::exception&) {
        up = false;
    }
    hide();
    return up;
}
