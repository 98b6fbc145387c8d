// The application object of every program (suite::ProgramShell makes it) and of every test program's
// main: the one door through which Qt hands a window its work (a key, a click, a menu's action, a timer,
// a queued call, a window shown).
//
// Memory that runs out in that work (std::bad_alloc, Qt's own included: qBadAlloc and Q_CHECK_PTR throw
// it; or the platform's error 7, as the file layer passes it on) ends that work and nothing more: the stack unwinds (a transaction in progress is rolled back by its
// guard, suite::RunTransaction), the wait pointer the work set goes back, the box "Out of memory (error
// 7)." is shown through the prompt layer, titled with the title of the work's window, and the event loop
// goes on with the window as the work left it. A dialog whose showing (its Form_Activate) ran out of
// memory is made unseen before the box and closed after it: nothing half made stays up as if done, and a
// test's modal script never gets it (ui::RunModal). Every other exception is the
// work's own to tell and passes as before.
//
// The work a program starts itself, outside an event (ui::Click, the accelerators of ui::SendKeys),
// passes the same door through RunWork.
#pragma once

#include <QApplication>
#include <functional>

namespace ui {

class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Runs one piece of a window's work as the door runs an event's: true when it came to its end, false
// when memory ran out in it (told as above; `receiver` names the work's window).
bool RunWork(QObject* receiver, const std::function<void()>& work);

// True for a dialog whose showing ran out of memory (it is being closed, and no one is to act on it).
bool OpeningFailed(const QWidget& window);

// The box of memory run out for the work of `receiver` (its window's title, else the program's name).
void TellOutOfMemory(QObject* receiver);

// How many pieces of work this thread is inside (the door's events, RunWork, a program's start, each one
// held by an InWork): 0 between them, where a program waits for its next event (a test drives its windows
// there).
int WorkDepth();

class InWork {
public:
    InWork();
    ~InWork();
    InWork(const InWork&) = delete;
    InWork& operator=(const InWork&) = delete;
};

}  // namespace ui
