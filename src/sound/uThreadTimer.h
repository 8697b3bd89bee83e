#pragma once
// A worker thread that runs tagged procedures at due times on the millisecond tick clock
// (OSTickCount: 31 bits, wrapping). The buffer player steps its tracks on it and delivers
// delayed callbacks from it.
//
// Pending events are kept in due order (equal due times in scheduling order) under a lock that
// is not held while a procedure runs, so procedures may schedule their successors. The list
// grows beyond its 16 reserved places rather than drop an event. Due times are compared as
// 31-bit differences, so scheduling across the wrap of the clock keeps its order. Between events
// the thread sleeps until the earliest is due; with none pending it wakes every 4 ms while
// enabled, and sleeps until it is woken otherwise (scheduling, enabling and ending wake it).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// A procedure run on the timer thread with the caller's tag.
using tTagProcedure = std::function<void(uint64_t aTag)>;

// The signed distance from aFrom to aTo on the 31-bit tick clock (positive: aTo is later).
int32_t TickDiff(uint32_t aTo, uint32_t aFrom);

class tTimerThread
{
public:
  struct tTimerEvent
  {
    int32_t EventID = 0;
    uint32_t EventTime = 0;
    uint64_t EventTag = 0;
    tTagProcedure EventProc;
  };

  // Starts the thread at once unless aCreateSuspended (then Start() runs it).
  explicit tTimerThread(bool aCreateSuspended = false);
  ~tTimerThread();
  tTimerThread(const tTimerThread&) = delete;
  tTimerThread& operator=(const tTimerThread&) = delete;

  void Start();
  // Schedules aEventProc(aTag) aDelay ms from now; the event id, or -1 once terminating.
  int32_t SetTimeEvent(int32_t aDelay, uint64_t aTag, tTagProcedure aEventProc);
  // Forgets every pending event (the id counter goes on).
  void ClearTimerEvents();
  bool Enabled() const { return fEnabled.load(); }
  void SetEnabled(bool aValue);

  // Tells the thread to end: no event is accepted from now on.
  void Terminate();
  bool Terminated() const { return fTerminated.load(); }
  // Waits until the thread has ended (after Terminate).
  void WaitFor();
  // Makes the thread look at the clock again now (after a test moved its clock).
  void Wake();

  int PendingCount() const;
  // Manual stepping of a thread that was never started: the due time of the earliest pending
  // event (False when none), and running it on the caller's thread.
  bool PeekNext(uint32_t& aDueTime) const;
  bool RunNext();
  // How often the thread has woken up while nothing was pending (idle polls).
  uint64_t IdleWakeups() const { return fIdleWakeups.load(); }

private:
  void Execute();
  void DoEventTime(tTimerEvent& aEvent);

  mutable std::mutex fLock;
  std::condition_variable fWake;
  std::vector<tTimerEvent> fTimerEventList;
  std::atomic<int32_t> fTimerEventID{0};
  std::atomic<bool> fEnabled{false};
  std::atomic<bool> fTerminated{false};
  std::atomic<uint64_t> fIdleWakeups{0};
  bool fWakeRequested = false;
  std::thread fThread;
};
