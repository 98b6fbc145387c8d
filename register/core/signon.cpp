#include "register/core/signon.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "common/posboth.h"
#include "platform/runtime/strings.h"
#include "platform/ui/colors.h"
#include "platform/ui/geometry.h"
#include "platform/ui/modal.h"
#include "platform/ui/prompts.h"
#include "platform/ui/touchpads.h"
#include "register/core/audit.h"
#include "register/core/lockretry.h"
#include "register/core/opendb.h"
#include "store/passwords.h"

namespace {

// A click on a label puts the focus in a box.
class FocusOnClick : public QObject {
public:
    FocusOnClick(QWidget* box, QObject* parent) : QObject(parent), box_(box) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) box_->setFocus();
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* box_;
};

std::string Text(const QLineEdit* box) { return box->text().toStdString(); }

using TypeFn = std::function<void(const std::string&)>;

// A key of the pads that types `text` (a backspace for "\b") through `type`.
QPushButton* TypingKey(touch::TouchPads& pads, const QString& caption, const std::string& text, const TypeFn& type) {
    return pads.plainKey(caption, [type, text] { type(text); });
}

// The touch keys both windows have, on their pads: the digits, the letters, the point, the minus and the
// backspace type through `type`; the arrows left and right run `left` and `right`. Digits, letters and the
// point take the letter-key colour; the minus, the arrows and the backspace the function-key colour.
template <class Window>
void MakeTouchKeys(Window& w, touch::TouchPads& pads, const RegisterState& st, const TypeFn& type,
                   std::function<void()> left, std::function<void()> right) {
    for (size_t d = 0; d <= 9; ++d) w.Digit[d] = TypingKey(pads, QString::number(d), std::to_string(d), type);
    for (size_t i = 0; i < 26; ++i) {
        const std::string letter(1, static_cast<char>('A' + i));
        w.Letter[i] = TypingKey(pads, QString::fromStdString(letter), letter, type);
    }
    w.KeyPoint = TypingKey(pads, ".", ".", type);
    w.KeyMinus = TypingKey(pads, "-", "-", type);
    w.KeyBack = TypingKey(pads, "<<", "\b", type);
    w.KeyLeft = pads.plainKey("\u25c0", std::move(left));
    w.KeyRight = pads.plainKey("\u25b6", std::move(right));
    for (QPushButton* b : w.Digit) touch::PaintKey(b, st.TouchSettings.LetterKeyColour);
    for (QPushButton* b : w.Letter) touch::PaintKey(b, st.TouchSettings.LetterKeyColour);
    touch::PaintKey(w.KeyPoint, st.TouchSettings.LetterKeyColour);
    for (QPushButton* b : {w.KeyMinus, w.KeyLeft, w.KeyRight, w.KeyBack})
        touch::PaintKey(b, st.TouchSettings.FunctionKeyColour);
}

// The Erase button of the touch build, made where it stands in the tab chain (after Cancel): touching
// it, or F5, runs the window's Erase.
template <class Window>
QPushButton* MakeEraseButton(Window& w, touch::TouchPads& pads) {
    return pads.erase(new QPushButton("&Erase", &w), [&w] { w.Command3_Click(); });
}

// OK and Cancel in a row, each to its click handler, and Erase after them where the window has one (the
// pads run its click).
template <class Window>
QHBoxLayout* CommandRow(Window& w) {
    auto* row = new QHBoxLayout;
    for (QPushButton* b : {w.Command1, w.Command2, w.Command3}) {
        if (!b) continue;
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    QObject::connect(w.Command1, &QPushButton::clicked, &w, [&w] { w.Command1_Click(); });
    QObject::connect(w.Command2, &QPushButton::clicked, &w, [&w] { w.Command2_Click(); });
    return row;
}

// Enter is OK and Escape is Cancel; the key is used up.
template <class Window>
void EnterOrEscape(Window& w, int& KeyAscii) {
    if (KeyAscii == 13) {
        KeyAscii = 0;
        w.Command1_Click();
    } else if (KeyAscii == 27) {
        KeyAscii = 0;
        w.Command2_Click();
    }
}

// The top of the register window that a sign-on or ID window opens over (twips): the outermost window
// of its opener, which is the sales window also when a dialog of it opens the sign-on. 0 without one.
int RegisterWindowTop(const QWidget* opener) {
    if (!opener) return 0;
    const QWidget* w = opener->window();
    while (w->parentWidget()) w = w->parentWidget()->window();
    return ui::Top(*w);
}

// The password box shows "*" for each character typed; the style sheet that colours the box keeps it.
constexpr const char* kPasswordCharacter = "lineedit-password-character: 42;";

// A touch key's text into a box: typed at the cursor, or "\b" for a backspace.
void TypeInto(QLineEdit* box, const std::string& text) {
    box->setFocus();
    ui::DoEvents();
    if (text == "\b")
        box->backspace();
    else
        box->insert(QString::fromStdString(text));
}

}  // namespace

// ---- password -------------------------------------------------------------------------------------------

password::password(RegisterState& st, QWidget* parent)
    : ui::Dialog(parent), st_(st), mode_(st.DialogExchange.DialogResult) {
    setObjectName("password");
    KeyPreview = true;

    // The start-up's sign-on carries the register's title.
    const std::string captions[] = {"Register Locked", "Identify Cashier", "Switch Cashier", "Manager OverRide",
                                    RegisterTitle(st)};
    const bool endsProgram = mode_ == SignOnMode::RegisterLocked || mode_ == SignOnMode::StartUp;
    setWindowTitle(mode_ >= 0 && mode_ <= 4 ? QString::fromStdString(captions[mode_]) : QString());

    Label1 = new QLabel("Identification Required", this);
    Label2 = new QLabel("Enter User ID:", this);
    Label3 = new QLabel("Enter Password:", this);
    Text1 = new QLineEdit(this);
    Text1->setMaxLength(11);
    Text2 = new QLineEdit(this);
    Text2->setMaxLength(10);
    Text2->setEchoMode(QLineEdit::Password);
    Text2->setStyleSheet(kPasswordCharacter);
    Command1 = new QPushButton("&OK", this);
    Command2 = new QPushButton(endsProgram ? "E&xit" : "&Cancel", this);
    auto* form = new QGridLayout;
    form->addWidget(Label2, 0, 0);
    form->addWidget(Text1, 0, 1);
    form->addWidget(Label3, 1, 0);
    form->addWidget(Text2, 1, 1);
    auto* top = new QVBoxLayout(this);
    top->addWidget(Label1);
    top->addLayout(form);

    // The touch build's keys and Erase button: the number pad with the arrows beside it, the letters
    // under it.
    if (st_.Build == RegisterBuild::Touch) {
        pads_ = new touch::TouchPads(this);
        Command3 = MakeEraseButton(*this, *pads_);
        MakeTouchKeys(
            *this, *pads_, st_, [this](const std::string& text) { typeKey(text); },
            [this] {
                activeBox()->setFocus();
                activeBox()->cursorBackward(false);
            },
            [this] {
                activeBox()->setFocus();
                activeBox()->cursorForward(false);
            });
        KeyPrevious = pads_->plainKey("\u25b2", [this] {
            activeBox()->setFocus();
            ui::DoEvents();
            suite::TabFocus(0);
        });
        KeyNext = pads_->plainKey("\u25bc", [this] {
            activeBox()->setFocus();
            ui::DoEvents();
            suite::TabFocus(1);
        });
        touch::PaintKey(KeyPrevious, st_.TouchSettings.FunctionKeyColour);
        touch::PaintKey(KeyNext, st_.TouchSettings.FunctionKeyColour);
    }
    top->addLayout(CommandRow(*this));

    if (pads_) {
        auto* grid = new QGridLayout;
        const int keypad[4][3] = {{7, 8, 9}, {4, 5, 6}, {1, 2, 3}, {0, -1, -2}};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c) {
                const int k = keypad[r][c];
                grid->addWidget(k >= 0 ? Digit[static_cast<size_t>(k)] : (k == -1 ? KeyPoint : KeyMinus), r, c);
            }
        grid->addWidget(KeyPrevious, 0, 3);
        grid->addWidget(KeyNext, 1, 3);
        grid->addWidget(KeyLeft, 2, 3);
        grid->addWidget(KeyRight, 3, 3);
        auto* letters = new QGridLayout;
        for (int i = 0; i < 26; ++i) letters->addWidget(Letter[static_cast<size_t>(i)], i / 9, i % 9);
        letters->addWidget(KeyBack, 2, 8);
        top->addLayout(grid);
        top->addLayout(letters);
    }

    // Entering a box: the touch build also records which box its keys type into.
    if (pads_) {
        ui::On(Text1).GotFocus = [this] {
            ActiveBox = 1;
            colourBox(Text1, true);
        };
        ui::On(Text2).GotFocus = [this] {
            ActiveBox = 2;
            colourBox(Text2, true);
        };
    } else {
        keyboardFocusHandlers();
    }
    ui::On(Text1).LostFocus = [this] {
        FirstEnterPending = 0;
        colourBox(Text1, false);
    };
    ui::On(Text2).LostFocus = [this] { colourBox(Text2, false); };
    auto* labelClick = new FocusOnClick(Text1, this);
    for (QLabel* l : {Label1, Label2, Label3}) l->installEventFilter(labelClick);

    SavedEmployeeId = st_.Cashier.EmployeeId;
    SavedLevel = st_.Cashier.Level;
    SavedReceiptName = st_.Cashier.ReceiptName;
    suite::CenterFullScreen(*this, RegisterWindowTop(parent));
    Text1->setFocus();
}

password::~password() {
    // No typed password outlives the window.
    Text2->clear();
}

QLineEdit* password::activeBox() const { return ActiveBox == 2 ? Text2 : Text1; }

void password::colourBox(QLineEdit* box, bool focused) {
    const QColor back = focused ? ui::ToQColor(st_.StationSettings.FocusColour) : QColor(Qt::white);
    const QColor fore = focused ? QColor(Qt::black) : ui::ToQColor(st_.StationSettings.TextColour);
    box->setStyleSheet(QString("background-color: %1; color: %2; %3").arg(back.name(), fore.name(), kPasswordCharacter));
}

void password::typeKey(const std::string& text) { TypeInto(activeBox(), text); }

void password::restoreSaved() {
    st_.Cashier.EmployeeId = SavedEmployeeId;
    st_.Cashier.ReceiptName = SavedReceiptName;
    st_.Cashier.Level = SavedLevel;
    st_.Cashier.Password.clear();
}

void password::Form_KeyPress(int& KeyAscii) { EnterOrEscape(*this, KeyAscii); }

void password::Form_KeyDown(int& KeyCode, int /*Shift*/) {
    if (KeyCode == 38) {
        KeyCode = 0;
        suite::TabFocus(0);
    } else if (KeyCode == 40) {
        KeyCode = 0;
        suite::TabFocus(1);
    } else if (pads_ && pads_->EraseKey(KeyCode)) {
        KeyCode = 0;
    }
}

void password::Command3_Click() {
    activeBox()->clear();
    activeBox()->setFocus();
}

void password::Command1_Click() {
    if (FirstEnterPending == 1) {
        Text2->setFocus();
        FirstEnterPending = 0;
        ui::DoEvents();
        return;
    }
    CashierRecord& c = st_.Cashier;
    c.EmployeeId = rt::UCase(rt::Trim(Text(Text1)));
    if (!OpenDb(st_, DbNumber::Employee)) {
        // Without the employee table nobody signs on: the cashier of before stays.
        restoreSaved();
        return;
    }
    getcashier(st_);
    if (c.EmployeeId == kNoMatch) return;

    std::string typed = Text(Text2);
    const bool match = store::PasswordMatches(c.Password, typed);
    std::fill(typed.begin(), typed.end(), '\0');
    c.Password.clear();
    if (!match) {
        ui::MsgBox("Invalid Password", ui::vbOKOnly + ui::vbCritical, "Access Denied");
        Text2->setFocus();  // the entry stays, to be corrected or erased
        return;
    }
    Text2->clear();
    if (c.Level > 99 || c.Level < 0) c.Level = 0;
    if (mode_ == SignOnMode::ManagerOverride) {
        AuditLog(st_, AuditEvent::ManagerOverride);
        c.OverrideLevel = c.Level;
        restoreSaved();
    } else if (mode_ == SignOnMode::StartUp) {
        AuditLog(st_, AuditEvent::CashierIdentified);
    }
    outcome_ = SignOnOutcome::SignedOn;
    accept();
}

void password::reject() {
    if (!leaving_) return Command2_Click();
    ui::Dialog::reject();
}

void password::Command2_Click() {
    leaving_ = true;
    AuditLog(st_, AuditEvent::IdentificationFailed);
    Text2->clear();
    if (mode_ == SignOnMode::RegisterLocked || mode_ == SignOnMode::StartUp) {
        st_.Cashier.Password.clear();
        outcome_ = SignOnOutcome::EndProgram;
    } else {
        restoreSaved();
        outcome_ = SignOnOutcome::Cancelled;
    }
    reject();
}

SignOnOutcome ShowSignOn(RegisterState& st, int16_t mode, QWidget* parent) {
    st.DialogExchange.DialogResult = mode;
    password window(st, parent);
    ui::RunModal(window);
    return window.outcome();
}

// ---- ID -------------------------------------------------------------------------------------------------

ID::ID(RegisterState& st, QWidget* parent) : ui::Dialog(parent), st_(st) {
    setObjectName("ID");
    KeyPreview = true;
    setWindowTitle(QString::fromStdString(RegisterTitle(st)));
    Label1 = new QLabel("Enter Employee ID:", this);
    Text1 = new QLineEdit(QString::fromStdString(st.TransHeader.CommissionId), this);
    Command1 = new QPushButton("&OK", this);
    Command2 = new QPushButton("&Cancel", this);
    auto* top = new QVBoxLayout(this);
    top->addWidget(Label1);
    top->addWidget(Text1);

    // The touch build's keys and Erase button: the digits, the letters and the rest in rows under OK.
    if (st_.Build == RegisterBuild::Touch) {
        pads_ = new touch::TouchPads(this);
        Command3 = MakeEraseButton(*this, *pads_);
        const TypeFn type = [this](const std::string& text) { typeKey(text); };
        MakeTouchKeys(
            *this, *pads_, st_, type, [this] { Text1->cursorBackward(false); },
            [this] { Text1->cursorForward(false); });
        KeySpace = TypingKey(*pads_, "SPACE", " ", type);
        touch::PaintKey(KeySpace, st_.TouchSettings.FunctionKeyColour);
    }
    top->addLayout(CommandRow(*this));

    if (pads_) {
        auto* keys = new QGridLayout;
        for (int d = 0; d <= 9; ++d) keys->addWidget(Digit[static_cast<size_t>(d)], 0, d);
        for (int i = 0; i < 26; ++i) keys->addWidget(Letter[static_cast<size_t>(i)], 1 + i / 10, i % 10);
        keys->addWidget(KeyPoint, 3, 6);
        keys->addWidget(KeyMinus, 3, 7);
        keys->addWidget(KeySpace, 3, 8);
        keys->addWidget(KeyBack, 3, 9);
        keys->addWidget(KeyLeft, 4, 0);
        keys->addWidget(KeyRight, 4, 1);
        top->addLayout(keys);
    }

    suite::CenterFullScreen(*this, RegisterWindowTop(parent));
    Text1->setFocus();
}

void ID::typeKey(const std::string& text) { TypeInto(Text1, text); }

void ID::Form_KeyPress(int& KeyAscii) { EnterOrEscape(*this, KeyAscii); }

void ID::Form_KeyDown(int& KeyCode, int /*Shift*/) {
    if (pads_ && pads_->EraseKey(KeyCode)) KeyCode = 0;
}

void ID::Command1_Click() {
    std::string& id = st_.TransHeader.CommissionId;
    id = rt::Trim(Text(Text1));
    if (id.empty()) return;
    if (!OpenDb(st_, DbNumber::Employee)) return;
    checkemployeeid(st_);
    if (id != kNoMatch) accept();
}

void ID::Command2_Click() { reject(); }

void ID::Command3_Click() {
    Text1->clear();
    Text1->setFocus();
}
