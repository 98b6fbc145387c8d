/*
 * Turns Qt key and focus events into calls of the windows' handlers, and builds key events for the
 * keys the program sends itself. An event filter on the application object sees a key before its
 * control does, runs the window's preview and the control's handlers, and then lets the key pass,
 * swallows it or types another character. A sent key is offered to the window's accelerators first
 * and then goes through the same filter, so both kinds meet the same handlers. The two halves
 * share the router's target and flags, which keep one key from being handled or matched twice.
 */
#include "platform/ui/keys.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QKeySequence>
#include <QPointer>
#include <algorithm>
#include <cctype>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/runtime/ansi.h"
#include "platform/runtime/errors.h"
#include "platform/ui/application.h"
#include "platform/ui/form.h"
#include "platform/ui/modal.h"

namespace ui {

// ---- key codes ----

namespace {

// The table is read both ways: KeyCodeOf searches by qtKey, FromCode by code, where the first
// match wins. Codes listed twice, such as 186 for ; and :, are settled in FromCode before it gets
// to this table.
struct KeyMap {
    int qtKey;
    int code;
};

// Keys whose code does not follow from the key itself.
constexpr KeyMap kKeys[] = {
    {Qt::Key_Backspace, 8},   {Qt::Key_Tab, 9},          {Qt::Key_Backtab, 9},     {Qt::Key_Clear, 12},
    {Qt::Key_Return, 13},     {Qt::Key_Enter, 13},       {Qt::Key_Shift, 16},      {Qt::Key_Control, 17},
    {Qt::Key_Alt, 18},        {Qt::Key_Pause, 19},       {Qt::Key_CapsLock, 20},   {Qt::Key_Escape, 27},
    {Qt::Key_Space, 32},      {Qt::Key_PageUp, 33},      {Qt::Key_PageDown, 34},   {Qt::Key_End, 35},
    {Qt::Key_Home, 36},       {Qt::Key_Left, 37},        {Qt::Key_Up, 38},         {Qt::Key_Right, 39},
    {Qt::Key_Down, 40},       {Qt::Key_Print, 42},       {Qt::Key_Insert, 45},     {Qt::Key_Delete, 46},
    {Qt::Key_Help, 47},       {Qt::Key_NumLock, 144},    {Qt::Key_ScrollLock, 145},
    // Shifted digits and punctuation of a US keyboard give the code of their key.
    {Qt::Key_Exclam, 49},     {Qt::Key_At, 50},          {Qt::Key_NumberSign, 51}, {Qt::Key_Dollar, 52},
    {Qt::Key_Percent, 53},    {Qt::Key_AsciiCircum, 54}, {Qt::Key_Ampersand, 55},  {Qt::Key_Asterisk, 56},
    {Qt::Key_ParenLeft, 57},  {Qt::Key_ParenRight, 48},  {Qt::Key_Semicolon, 186}, {Qt::Key_Colon, 186},
    {Qt::Key_Equal, 187},     {Qt::Key_Plus, 187},       {Qt::Key_Comma, 188},     {Qt::Key_Less, 188},
    {Qt::Key_Minus, 189},     {Qt::Key_Underscore, 189}, {Qt::Key_Period, 190},    {Qt::Key_Greater, 190},
    {Qt::Key_Slash, 191},     {Qt::Key_Question, 191},   {Qt::Key_QuoteLeft, 192}, {Qt::Key_AsciiTilde, 192},
    {Qt::Key_BracketLeft, 219}, {Qt::Key_BraceLeft, 219}, {Qt::Key_Backslash, 220}, {Qt::Key_Bar, 220},
    {Qt::Key_BracketRight, 221}, {Qt::Key_BraceRight, 221}, {Qt::Key_Apostrophe, 222}, {Qt::Key_QuoteDbl, 222},
};

// Returns 0 for a key with no keypad code of its own, and KeyCodeOf then goes on with the general
// rules: Home on the keypad is 36, Enter 13.
int KeypadCode(int key) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return 96 + (key - Qt::Key_0);
    switch (key) {
        case Qt::Key_Asterisk: return 106;
        case Qt::Key_Plus: return 107;
        case Qt::Key_Minus: return 109;
        // The decimal key of the keypad types a comma on some keyboard layouts; both forms give
        // 110.
        case Qt::Key_Period:
        case Qt::Key_Comma: return 110;
        case Qt::Key_Slash: return 111;
        default: return 0;
    }
}

}  // namespace

// The keypad is asked first, because Qt uses the same key constants for both places: 5 is 101 from
// the keypad but 53 from the upper row, and * is 106 but 56.
int KeyCodeOf(const QKeyEvent& e) {
    const int key = e.key();
    if (e.modifiers() & Qt::KeypadModifier)
        if (int c = KeypadCode(key)) return c;
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 65 + (key - Qt::Key_A);
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return 48 + (key - Qt::Key_0);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F16) return 112 + (key - Qt::Key_F1);
    for (const auto& k : kKeys)
        if (k.qtKey == key) return k.code;
    return 0;
}

// The keypad and Meta modifiers have no bit here and are dropped.
int ShiftOf(Qt::KeyboardModifiers m) {
    return ((m & Qt::ShiftModifier) ? vbShiftMask : 0) | ((m & Qt::ControlModifier) ? vbCtrlMask : 0) |
           ((m & Qt::AltModifier) ? vbAltMask : 0);
}

// A result of 0 means that no KeyPress handler runs and the control acts on the key by itself. The
// keys in the switch are settled before the modifiers are looked at, so Alt+Enter still gives 13.
int KeyAsciiOf(const QKeyEvent& e) {
    switch (e.key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Delete: return 0;
        case Qt::Key_Return:
        case Qt::Key_Enter: return 13;
        case Qt::Key_Escape: return 27;
        case Qt::Key_Backspace: return 8;
        default: break;
    }
    if (e.modifiers() & Qt::AltModifier) return 0;
    // Taken from the key and not from the event's text: Ctrl+C gives 1 + 2 = 3.
    if ((e.modifiers() & Qt::ControlModifier) && e.key() >= Qt::Key_A && e.key() <= Qt::Key_Z)
        return 1 + (e.key() - Qt::Key_A);
    const QString text = e.text();
    if (text.isEmpty()) return 0;
    const ushort u = text.at(0).unicode();
    if (u < 32) return u;
    if (u == 127) return 0;
    return rt::AnsiCode(QString(text.at(0)).toStdString());
}

// ---- the router ----

namespace {

// Built on first use. Inserting into an unordered_map does not move its elements, so a reference
// handed out by On stays good while other controls are added.
std::unordered_map<QWidget*, Handlers>& HandlerMap() {
    static std::unordered_map<QWidget*, Handlers> map;
    return map;
}

// A key event for a character code: the Qt key that types it and its text.
QKeyEvent MakeCharEvent(QEvent::Type type, int ascii, Qt::KeyboardModifiers mods) {
    switch (ascii) {
        case 8: return QKeyEvent(type, Qt::Key_Backspace, mods, QString(QChar(8)));
        case 13: return QKeyEvent(type, Qt::Key_Return, mods, QString(QChar(13)));
        case 27: return QKeyEvent(type, Qt::Key_Escape, mods, QString(QChar(27)));
        default: break;
    }
    const QString text = QString::fromStdString(rt::AnsiChar(ascii));
    int key = Qt::Key_unknown;
    if (!text.isEmpty()) {
        // Qt's constants for Latin-1 keys are the codes of the capital characters: 97 gives key 65
        // (Key_A) with the text "a". Beyond 0xFF the key stays unknown and the text alone carries
        // the character.
        const QChar c = text.at(0).toUpper();
        if (c.unicode() >= 0x20 && c.unicode() <= 0xFF) key = c.unicode();
    }
    return QKeyEvent(type, key, mods, text);
}

// Runs a handler from a copy, so that a handler may drop its own control.
template <class Fn, class... Args>
void Call(const Fn& handler, Args&... args) {
    Fn copy = handler;
    // The arguments are passed as the caller's own variables, so a handler that takes them by
    // reference can set a code to 0 or change it, and keyDown sees the result.
    copy(args...);
}

// Returning true from the filter ends the event there; false lets it go on to its receiver.
// Handlers may send keys themselves, so whoever sets sendTarget or blockShortcuts saves the old
// value and puts it back.
class KeyRouter : public QObject {
public:
    QWidget* sendTarget = nullptr;  // the control a sent key goes to
    bool replaying = false;          // a replacement character is being typed
    bool blockShortcuts = false;     // the sent key has been past the accelerators already

    bool eventFilter(QObject* obj, QEvent* e) override {
        switch (e->type()) {
            case QEvent::KeyPress:
            case QEvent::KeyRelease: {
                // Qt hands a typed key to the window object before the widget, and an application
                // filter sees both; the widget's turn is the one that counts. While a replacement
                // is typed, key events pass untouched, or the new character would run the handlers
                // again.
                if (replaying || !obj->isWidgetType()) return false;
                auto* w = static_cast<QWidget*>(obj);
                if (!firstReceiver(w, e)) return false;
                auto* ke = static_cast<QKeyEvent*>(e);
                return e->type() == QEvent::KeyPress ? keyDown(w, ke) : keyUp(w, ke);
            }
            case QEvent::ShortcutOverride:
                // Qt looks for shortcuts again when a key is sent; a sent key has had its turn.
                if (blockShortcuts && obj == sendTarget) {
                    // An accepted override tells Qt that the control claims the key, so no
                    // shortcut starts and the plain key press follows.
                    e->accept();
                    return true;
                }
                return false;
            case QEvent::FocusIn:
                // Focus events are watched and not stopped: the handlers run before the control's
                // own focus handling, which follows in either case.
                if (obj->isWidgetType()) focusIn(static_cast<QWidget*>(obj), static_cast<QFocusEvent*>(e));
                return false;
            case QEvent::FocusOut:
                if (obj->isWidgetType()) focusOut(static_cast<QWidget*>(obj));
                return false;
            default: return false;
        }
    }

private:
    // Key events travel up to the parents when a control leaves them; the handlers run once, for the
    // control the key was meant for.
    bool firstReceiver(QWidget* w, const QEvent* e) {
        // A sent key counts at its target alone, not at the parents it may travel up to. A key
        // typed meanwhile comes from the window system, is spontaneous, and is judged by the rule
        // below.
        if (sendTarget && !e->spontaneous()) return w == sendTarget;
        // A control never gets one event twice on its way up: the same address at the same control is a
        // new key (Qt reuses the address).
        if (e == lastEvent_ && lastReceiver_ && w != lastReceiver_ && w != QApplication::focusWidget() &&
            w->isAncestorOf(lastReceiver_))
            return false;  // travelling up from the control it was meant for
        lastEvent_ = e;
        lastReceiver_ = w;
        return true;
    }

    // Shift does not matter here: Shift+Tab is still a focus move, while Ctrl+Tab is an ordinary
    // key for the handlers.
    static bool isTab(const QKeyEvent* e) {
        return (e->key() == Qt::Key_Tab || e->key() == Qt::Key_Backtab) &&
               !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    }

    // Order: the window's KeyDown, the control's KeyDown, the window's KeyPress, the control's
    // KeyPress, then the control's own action. A 0 left by one of them skips the rest. A handler
    // may also destroy the control, hence the guard checks after each step.
    bool keyDown(QWidget* w, QKeyEvent* e) {
        if (isTab(e)) return false;
        QPointer<QWidget> guard(w);
        FormHooks* form = FormOf(w);
        bool swallowed = false;
        if (int code = KeyCodeOf(*e)) {
            const int shift = ShiftOf(e->modifiers());
            if (form && form->KeyPreview) form->Form_KeyDown(code, shift);
            if (code && guard) {
                Handlers* h = HandlersOf(w);
                if (h && h->KeyDown) Call(h->KeyDown, code, shift);
            }
            // Just the 0 matters for what follows. A handler that changes the code to another key
            // does not change what is typed, as the character is taken from the event.
            swallowed = code == 0;
        }
        if (!guard || swallowed) return true;  // the control sees nothing of a swallowed key
        const int original = KeyAsciiOf(*e);
        // Arrows, function keys and the like have no character, so they go straight to the control
        // after KeyDown.
        if (original == 0) return false;
        int ascii = original;
        // Looked up again, since the KeyDown handlers may have put the control into another
        // window.
        form = FormOf(w);
        if (form && form->KeyPreview) form->Form_KeyPress(ascii);
        if (!guard) return true;
        if (ascii) {
            Handlers* h = HandlersOf(w);
            if (h && h->KeyPress) Call(h->KeyPress, ascii);
        }
        if (!guard || ascii == 0) return true;
        // With "a" typed, a handler that leaves 97 ends here and the control types it; one that
        // sets 65 goes on below, where "A" is sent and the "a" is consumed.
        if (ascii == original) return false;  // the control's own action
        // The handler changed the character: type that one instead.
        QKeyEvent replacement = MakeCharEvent(QEvent::KeyPress, ascii, e->modifiers() & Qt::ShiftModifier);
        QWidget* savedTarget = sendTarget;
        const bool savedBlock = blockShortcuts;
        replaying = true;
        sendTarget = w;
        blockShortcuts = true;
        QCoreApplication::sendEvent(w, &replacement);
        // keyDown is not entered while replaying is set, so false is the value it had before. The
        // other two may belong to an outer sent key and get their saved values back.
        replaying = false;
        sendTarget = savedTarget;
        blockShortcuts = savedBlock;
        return true;
    }

    bool keyUp(QWidget* w, QKeyEvent* e) {
        // A held key can deliver a release with each repeat; those are skipped, so KeyUp runs for
        // the real release. Repeated presses do run KeyDown.
        if (e->isAutoRepeat() || isTab(e)) return false;
        int code = KeyCodeOf(*e);
        if (!code) return false;
        const int shift = ShiftOf(e->modifiers());
        QPointer<QWidget> guard(w);
        FormHooks* form = FormOf(w);
        if (form && form->KeyPreview) form->Form_KeyUp(code, shift);
        if (code && guard) {
            Handlers* h = HandlersOf(w);
            if (h && h->KeyUp) Call(h->KeyUp, code, shift);
        }
        return code == 0;
    }

    void focusIn(QWidget* w, QFocusEvent* e) {
        QWidget* window = w->window();
        const auto before = lastFocus_.find(window);
        // Coming back to the window, or closing a popup over it, is no move of the focus: the
        // control that had it last gets no second GotFocus.
        const bool returning = before != lastFocus_.end() && before->second == w &&
                               (e->reason() == Qt::ActiveWindowFocusReason ||
                                e->reason() == Qt::PopupFocusReason);
        // Connected once per window, when its entry is first made. Without the erase, a later
        // window at the same address would inherit the old entry.
        if (before == lastFocus_.end())
            QObject::connect(window, &QObject::destroyed, this, [this, window] { lastFocus_.erase(window); });
        // Recorded before the handler runs, because GotFocus may move the focus and so lead back
        // into this method.
        lastFocus_[window] = w;
        if (returning) return;
        if (Handlers* h = HandlersOf(w); h && h->GotFocus) Call(h->GotFocus);
    }

    void focusOut(QWidget* w) {
        QWidget* next = QApplication::focusWidget();
        // Qt has already set the new focus widget when FocusOut arrives. LostFocus therefore runs
        // when the focus goes to another control of the same window, and not when the user
        // switches windows or the focus goes nowhere.
        if (!next || next == w || next->window() != w->window()) return;
        if (Handlers* h = HandlersOf(w); h && h->LostFocus) Call(h->LostFocus);
    }

    std::unordered_map<QWidget*, QWidget*> lastFocus_;  // per window, compared only
    const QEvent* lastEvent_ = nullptr;                  // the last key event handled, compared only
    // Reads as null once the control is destroyed, so the next key is not taken for one travelling
    // up from it.
    QPointer<QWidget> lastReceiver_;
};

// Gives null until there is an application object, and tries again on the next call. The
// application owns the router as its child.
KeyRouter* Router() {
    static KeyRouter* router = nullptr;
    if (!router && QCoreApplication::instance()) {
        router = new KeyRouter;
        router->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(router);
    }
    return router;
}

}  // namespace

void InstallKeyRouter() { Router(); }

FormHooks::~FormHooks() = default;

void FormHooks::activate() {
    // RunModal calls activate on the opener when a modal window closes. If Form_Activate itself
    // opened that window, this inner call does nothing instead of starting Form_Activate again.
    if (activating_) return;
    activating_ = true;
    ++activations_;
    try {
        Form_Activate();
    } catch (...) {
        // Without this reset, one exception would block the later activations of the window.
        activating_ = false;
        throw;
    }
    activating_ = false;
}

FormHooks* FormOf(QWidget* widget) {
    if (!widget) return nullptr;
    // A cast across from the widget side of the object to its hooks; it gives null for a window
    // that is not a form. A form passed in itself is found too, as a window is its own window().
    return dynamic_cast<FormHooks*>(widget->window());
}

// Makes the entry on the first call for a control and returns the same one later. The reference is
// valid until the control is destroyed.
Handlers& On(QWidget* control) {
    InstallKeyRouter();
    auto& map = HandlerMap();
    auto it = map.find(control);
    if (it == map.end()) {
        it = map.emplace(control, Handlers{}).first;
        // The entry goes with the control, or a new control at the same address would answer with
        // the old one's handlers.
        QObject::connect(control, &QObject::destroyed, [control] { HandlerMap().erase(control); });
    }
    return it->second;
}

// Unlike On, this makes no entry; null means that no handlers were ever set for the control.
Handlers* HandlersOf(QWidget* control) {
    auto& map = HandlerMap();
    auto it = map.find(control);
    return it == map.end() ? nullptr : &it->second;
}

// ---- sending keys ----

namespace {

// Without a focused control, for instance while another program is in front, a modal window comes
// before the active one, and within it the child that would take the focus before the window
// itself.
QWidget* DefaultTarget() {
    if (QWidget* w = QApplication::focusWidget()) return w;
    QWidget* win = QApplication::activeModalWidget();
    if (!win) win = QApplication::activeWindow();
    if (!win) return nullptr;
    if (QWidget* f = win->focusWidget()) return f;
    return win;
}

Qt::KeyboardModifiers QtMods(int shift) {
    Qt::KeyboardModifiers m;
    if (shift & vbShiftMask) m |= Qt::ShiftModifier;
    if (shift & vbCtrlMask) m |= Qt::ControlModifier;
    if (shift & vbAltMask) m |= Qt::AltModifier;
    return m;
}

// Key 0 stands for a code without a Qt key, and an empty text for a key that types nothing.
struct QtKey {
    int key = 0;
    Qt::KeyboardModifiers mods;
    QString text;
};

// Builds the key as a US keyboard would type it. Ranges and tables that carry a character come
// first, kKeys last for keys without one. Ctrl or Alt leaves the text empty for character keys,
// apart from Ctrl with a letter.
QtKey FromCode(int code, int shift) {
    QtKey k;
    k.mods = QtMods(shift);
    const bool sh = shift & vbShiftMask, ctrl = shift & vbCtrlMask, alt = shift & vbAltMask;
    auto plainText = [&](QChar c) {
        if (!ctrl && !alt) k.text = QString(c);
    };
    if (code >= 65 && code <= 90) {
        k.key = Qt::Key_A + (code - 65);
        // Ctrl+C: code 67 gives the control character 67 - 64 = 3.
        if (ctrl && !alt)
            k.text = QString(QChar(code - 64));
        else
            plainText(QChar(sh ? code : code + 32));
        return k;
    }
    if (code >= 48 && code <= 57) {
        k.key = Qt::Key_0 + (code - 48);
        // Shift+4: code 52 picks index 4, "$". The key remains Key_4, which KeyCodeOf turns back
        // into 52.
        plainText(QChar(sh ? ")!@#$%^&*("[code - 48] : code));
        return k;
    }
    if (code >= 96 && code <= 105) {
        k.key = Qt::Key_0 + (code - 96);
        // This modifier is what makes KeyCodeOf return the keypad code: 101 becomes Key_5 with the
        // text "5", and 101 again in the handler.
        k.mods |= Qt::KeypadModifier;
        plainText(QChar('0' + (code - 96)));
        return k;
    }
    if (code >= 112 && code <= 127) {
        k.key = Qt::Key_F1 + (code - 112);
        return k;
    }
    struct Keypad { int code; int key; char c; };
    static const Keypad keypad[] = {{106, Qt::Key_Asterisk, '*'}, {107, Qt::Key_Plus, '+'},
                                    {109, Qt::Key_Minus, '-'},    {110, Qt::Key_Period, '.'},
                                    {111, Qt::Key_Slash, '/'}};
    for (const auto& p : keypad)
        if (p.code == code) {
            k.key = p.key;
            k.mods |= Qt::KeypadModifier;
            plainText(QChar(p.c));
            return k;
        }
    struct Oem { int code; char plain; char shifted; };
    static const Oem oem[] = {{186, ';', ':'}, {187, '=', '+'}, {188, ',', '<'},  {189, '-', '_'},
                              {190, '.', '>'}, {191, '/', '?'}, {192, '`', '~'},  {219, '[', '{'},
                              {220, '\\', '|'}, {221, ']', '}'}, {222, '\'', '"'}};
    for (const auto& o : oem)
        if (o.code == code) {
            const char c = sh ? o.shifted : o.plain;
            // Qt's constants for these ASCII characters equal the character codes, so the
            // character serves as the key.
            k.key = c;
            plainText(QChar(c));
            return k;
        }
    switch (code) {
        case 8: k.key = Qt::Key_Backspace; k.text = QString(QChar(8)); return k;
        // Qt reports Shift+Tab as a key of its own, Key_Backtab.
        case 9: k.key = sh ? Qt::Key_Backtab : Qt::Key_Tab; k.text = QString(QChar(9)); return k;
        case 13: k.key = Qt::Key_Return; k.text = QString(QChar(13)); return k;
        case 27: k.key = Qt::Key_Escape; k.text = QString(QChar(27)); return k;
        case 32: k.key = Qt::Key_Space; plainText(QChar(' ')); return k;
        default: break;
    }
    for (const auto& m : kKeys)
        if (m.code == code && m.qtKey != Qt::Key_Backtab) {
            k.key = m.qtKey;
            return k;
        }
    return k;
}

// A menu accelerator or a button's access key (Alt + the underlined letter) of the window that matches
// the key takes it before the window's handlers, as with a typed key, unless the focused control claims
// the key for itself (a box claims Ctrl+C, Home, Delete ...). An item whose action is running (its action
// sends the same key on to the control) is passed over.
bool TriggerAccelerator(QWidget* target, const QtKey& k) {
    static std::vector<QAction*> running;
    if (!target) return false;
    // Shortcuts are written without the keypad modifier, so Ctrl with the keypad's 5 matches
    // Ctrl+5.
    const Qt::KeyboardModifiers mods = k.mods & ~Qt::KeypadModifier;
    // Without a modifier just the function keys can be accelerators; a plain letter goes on to the
    // control.
    if (k.key == 0 || (mods == Qt::NoModifier && !(k.key >= Qt::Key_F1 && k.key <= Qt::Key_F35))) return false;
    KeyRouter* router = Router();
    const bool blocking = router->blockShortcuts;
    // When a handler sends a key to the control that is already the target, the router would
    // accept the claim event itself and the accelerator would be missed. The block is lifted for
    // this one question.
    router->blockShortcuts = false;
    QKeyEvent claim(QEvent::ShortcutOverride, k.key, k.mods, k.text);
    // Events start out accepted as a rule; ignored first, an accepted event afterwards means that
    // the control claimed the key.
    claim.ignore();
    QCoreApplication::sendEvent(target, &claim);
    router->blockShortcuts = blocking;
    if (claim.isAccepted()) return false;
    const QKeySequence seq(QKeyCombination(mods, static_cast<Qt::Key>(k.key)));
    QWidget* window = target->window();
    QList<QAction*> actions = window->findChildren<QAction*>();
    // Adds actions that were put on the window but belong to another parent. Duplicates do no
    // harm, as the first match ends the search.
    actions += window->actions();
    for (QAction* a : actions) {
        if (!a->isEnabled() || !a->shortcuts().contains(seq)) continue;
        // Such a shortcut is valid just while its own widget has the focus, so it must not match
        // for the whole window.
        if (a->shortcutContext() == Qt::WidgetShortcut) continue;
        if (std::find(running.begin(), running.end(), a) != running.end()) continue;
        running.push_back(a);
        QPointer<QAction> guard(a);
        RunWork(a, [a] { a->trigger(); });
        // Found by address alone, without touching the action, which its own work may have
        // deleted.
        running.erase(std::find(running.begin(), running.end(), a));
        return true;
    }
    if (mods == Qt::AltModifier) {
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
            if (!b->isEnabled() || !b->isVisibleTo(window)) continue;
            // A button labelled "&Save" has the mnemonic Alt+S. Buttons on a hidden page were
            // passed over above, so two pages may use the same letter.
            if (QKeySequence::mnemonic(b->text()) != seq) continue;
            Click(b);
            return true;
        }
    }
    return false;
}

// A key taken by an accelerator sends neither press nor release. True means that there was a
// target, not that the key had an effect.
bool Deliver(QWidget* target, const QtKey& k) {
    if (!target) target = DefaultTarget();
    if (!target) return false;
    if (TriggerAccelerator(target, k)) return true;
    KeyRouter* router = Router();
    QPointer<QWidget> guard(target);
    QWidget* saved = router->sendTarget;
    const bool savedBlock = router->blockShortcuts;
    router->sendTarget = target;
    // TriggerAccelerator has already tried the shortcuts; Qt's own search during the press must
    // not run them a second time.
    router->blockShortcuts = true;
    QKeyEvent down(QEvent::KeyPress, k.key, k.mods, k.text);
    QCoreApplication::sendEvent(target, &down);
    router->sendTarget = saved;
    router->blockShortcuts = savedBlock;
    // The release goes to whatever has the focus now (Tab or Enter may have moved it).
    QWidget* upTarget = guard ? guard.data() : nullptr;
    if (QWidget* f = QApplication::focusWidget()) upTarget = f;
    if (upTarget) {
        router->sendTarget = upTarget;
        QKeyEvent up(QEvent::KeyRelease, k.key, k.mods, k.text);
        QCoreApplication::sendEvent(upTarget, &up);
        router->sendTarget = saved;
    }
    return true;
}

}  // namespace

bool SendKey(QWidget* target, int keyCode, int shift) { return Deliver(target, FromCode(keyCode, shift)); }

bool SendChar(QWidget* target, const std::string& utf8Char) {
    const QString s = QString::fromStdString(utf8Char);
    if (s.isEmpty()) return false;
    const QChar c = s.at(0);
    QtKey k;
    // These characters stand for keys and need the key constant, which their character code also
    // names here: 9 is Tab, 13 Enter.
    if (c.unicode() == 13 || c.unicode() == 8 || c.unicode() == 27 || c.unicode() == 9)
        return SendKey(target, c.unicode());
    const QChar up = c.toUpper();
    k.key = up.unicode() <= 0xFF ? static_cast<int>(up.unicode()) : static_cast<int>(Qt::Key_unknown);
    // Capitals alone get Shift. "%" goes out as Key_Percent without it, and KeyDown sees code 53
    // with shift 0.
    if (c.isUpper()) k.mods = Qt::ShiftModifier;
    k.text = QString(c);
    return Deliver(target, k);
}

void TypeText(QWidget* target, const std::string& utf8) {
    const QString s = QString::fromStdString(utf8);
    // With a null target the focus is asked again for each character, so text follows a focus that
    // moves. A given target gets the whole text and must live until its end.
    for (QChar c : s) SendChar(target, QString(c).toStdString());
}

namespace {

int NamedKey(const std::string& upper) {
    static const std::pair<const char*, int> names[] = {
        {"BACKSPACE", 8}, {"BS", 8},      {"BKSP", 8},       {"BREAK", 19},    {"CAPSLOCK", 20},
        {"CLEAR", 12},    {"DELETE", 46}, {"DEL", 46},       {"DOWN", 40},     {"END", 35},
        {"ENTER", 13},    {"ESC", 27},    {"ESCAPE", 27},    {"HELP", 47},     {"HOME", 36},
        {"INSERT", 45},   {"INS", 45},    {"LEFT", 37},      {"NUMLOCK", 144}, {"PGDN", 34},
        {"PGUP", 33},     {"PRTSC", 42},  {"RIGHT", 39},     {"SCROLLLOCK", 145}, {"TAB", 9},
        {"UP", 38},       {"ADD", 107},   {"SUBTRACT", 109}, {"MULTIPLY", 106}, {"DIVIDE", 111}};
    for (const auto& [n, c] : names)
        if (upper == n) return c;
    // F5 gives 111 + 5 = 116. F17, or a name with another letter after the F, gives 0, which
    // SendKeys reports as an error.
    if (upper.size() >= 2 && upper[0] == 'F') {
        int n = 0;
        for (std::size_t i = 1; i < upper.size(); ++i) {
            if (!std::isdigit(static_cast<unsigned char>(upper[i]))) return 0;
            n = n * 10 + (upper[i] - '0');
        }
        if (n >= 1 && n <= 16) return 111 + n;
    }
    return 0;
}

[[noreturn]] void BadKeys() { throw rt::RuntimeError(5, "Invalid procedure call or argument"); }

// One key of a key text: a named key code, or a character.
struct SentKey {
    int code = 0;        // named key, or 0 for a character
    std::string chr;     // UTF-8 character
    int shift = 0;
};

void SendOne(const SentKey& k) {
    if (k.code || k.shift) {
        int code = k.code;
        if (!code) {
            // A character with modifiers: the key that types it.
            const QString s = QString::fromStdString(k.chr);
            const QChar c = s.isEmpty() ? QChar() : s.at(0).toUpper();
            // The key code is that of the capital letter whatever the case in the text: "^c"
            // becomes code 67 with Ctrl.
            if (c >= 'A' && c <= 'Z')
                code = c.unicode();
            else if (c >= '0' && c <= '9')
                code = c.unicode();
            else if (c == ' ')
                code = 32;
            else {
                SendChar(nullptr, k.chr);
                DoEvents();
                return;
            }
        }
        SendKey(nullptr, code, k.shift);
    } else {
        SendChar(nullptr, k.chr);
    }
    // Lets posted work and focus changes finish first, as the next key looks up its target anew.
    DoEvents();
}

}  // namespace

// The whole text is read into a list before the first key goes out, so a malformed text throws
// without having sent part of it. In "+(ab)c" the group takes over the Shift, a and b get it, and
// c does not.
void SendKeys(const std::string& keys) {
    const QString s = QString::fromStdString(keys);
    std::vector<SentKey> out;
    int pending = 0;            // modifiers for the next key or group
    std::vector<int> groups;    // modifiers of open groups
    auto groupShift = [&] {
        int m = 0;
        // Nested groups add up: in "^(+(a))" the a gets Ctrl and Shift.
        for (int g : groups) m |= g;
        return m;
    };
    auto push = [&](SentKey k, int count = 1) {
        k.shift |= pending | groupShift();
        // A modifier is used up by one push, repeats included: "+{TAB 2}" is Shift+Tab twice.
        pending = 0;
        for (int i = 0; i < count; ++i) out.push_back(k);
    };
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == '+') { pending |= vbShiftMask; continue; }
        if (c == '^') { pending |= vbCtrlMask; continue; }
        if (c == '%') { pending |= vbAltMask; continue; }
        if (c == '(') { groups.push_back(pending); pending = 0; continue; }
        if (c == ')') {
            if (groups.empty()) BadKeys();
            groups.pop_back();
            continue;
        }
        if (c == '~') { push(SentKey{13, "", 0}); continue; }
        if (c == '}') BadKeys();
        if (c == '{') {
            // The search skips one character after the brace, so "{{}" ends at the last one and
            // names "{". An empty "{}" is an error.
            int close = s.indexOf('}', i + 2);  // "{}}" is a brace
            if (i + 1 < s.size() && s.at(i + 1) == '}') close = i + 2 < s.size() && s.at(i + 2) == '}' ? i + 2 : -1;
            if (close < 0) BadKeys();
            QString inner = s.mid(i + 1, close - i - 1);
            i = close;
            int count = 1;
            const int sp = inner.lastIndexOf(' ');
            // A space in first place is the key itself, so "{ }" is a space. In "{LEFT 3}" the
            // space at 4 splits off the count 3; a count of 0 sends nothing.
            if (sp > 0) {
                bool ok = false;
                count = inner.mid(sp + 1).toInt(&ok);
                if (!ok || count < 0) BadKeys();
                inner = inner.left(sp);
            }
            if (inner.size() == 1) {
                push(SentKey{0, QString(inner.at(0)).toStdString(), 0}, count);
                continue;
            }
            const int code = NamedKey(inner.toUpper().toStdString());
            if (!code) BadKeys();
            push(SentKey{code, "", 0}, count);
            continue;
        }
        push(SentKey{0, QString(c).toStdString(), 0});
    }
    if (!groups.empty()) BadKeys();
    for (const auto& k : out) SendOne(k);
}

void Click(QAbstractButton* button) {
    if (!button) return;
    // Asked twice, because the focus change can run the other control's leave check, and that may
    // disable or hide this button; then it is not clicked.
    auto usable = [button] { return button->isEnabled() && button->isVisibleTo(button->window()); };
    if (usable() && (button->focusPolicy() & Qt::ClickFocus) && !button->hasFocus()) {
        button->setFocus(Qt::MouseFocusReason);
        DoEvents();
    }
    if (usable()) RunWork(button, [button] { button->click(); });
}

void TabFocus(int mode) {
    if (mode != 0 && mode != 1) return;
    QWidget* focus = QApplication::focusWidget();
    if (!focus) return;
    // The router lets this press through without handlers, and Qt's own Tab handling moves the
    // focus.
    QKeyEvent press(QEvent::KeyPress, mode == 1 ? Qt::Key_Tab : Qt::Key_Backtab,
                    mode == 1 ? Qt::NoModifier : Qt::ShiftModifier);
    QApplication::sendEvent(focus, &press);
}

}  // namespace ui
