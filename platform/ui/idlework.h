// Work the windows' thread does on its idle turns: each time its event loop (the program's, a modal
// window's, a box's) has nothing left to do and would wait for the next event, it calls the work first;
// while the work says more remains, the loop turns again at once, handling what came meanwhile before
// calling it again. A slice of work is short, so the windows answer between slices.
//
//   ui::SetIdleWork(&ReadOnAWhile);   // by the suite's start-up (store::SetUpSuite)
//
// One work for the program: a second call puts its work in the first one's place. Without an application
// object (a test program without one) the work is kept and never called: its callers do it themselves.
#pragma once

namespace ui {

void SetIdleWork(bool (*work)());

}  // namespace ui
