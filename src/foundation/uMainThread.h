#pragma once
// Hands a call to the main thread: the one way a worker thread (a timer, a driver's callback, a
// check on a thread of its own) queues work for the main thread.
//
// The call runs on the main thread's event loop, in the order calls were handed over, and only
// while aContext still exists (a call queued for an object that is gone is dropped). Everything
// the handing thread did before handing the call over is seen by the call; the thread sanitizer
// is told so (it cannot see into Qt's own queue).

#include <functional>

class QObject;

// aContext must exist when the call is handed over (the caller keeps it alive at least that long);
// nullptr drops the call. Any thread.
void RunOnMainThread(QObject* aContext, std::function<void()> aProc);
// The application object is the context: the call is dropped only when there is none.
void RunOnMainThread(std::function<void()> aProc);
