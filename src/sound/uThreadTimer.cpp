#include "sound/uThreadTimer.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_OS.h"
#include "foundation/uOSDialogs.h"

#include <chrono>
#include <pthread.h>
#include <sched.h>
#include <exception>

int32_t TickDiff(uint32_t aTo, uint32_t aFrom)
{
  // The difference on a 31-bit circle, sign-extended from bit 30.
  const uint32_t diff = (aTo - aFrom) & 0x7FFFFFFFu;
  return int32_t(diff << 1) >> 1;
}

tTimerThread::tTimerThread(bool aCreateSuspended)
{
  fTimerEventList.reserve(16);
  if (!aCreateSuspended)
    Start();
}

tTimerThread::~tTimerThread()
{
  Terminate();
  WaitFor();
}

void tTimerThread::Start()
{
  if (!fThread.joinable())
    fThread = std::thread([this] { Execute(); });
}

int32_t tTimerThread::SetTimeEvent(int32_t aDelay, uint64_t aTag, tTagProcedure aEventProc)
{
  if (fTerminated.load())
    return -1;
  const uint32_t due = (OSTickCount() + uint32_t(aDelay)) & 0x7FFFFFFFu;
  int32_t id = 0;
  {
    std::lock_guard lock(fLock);
    auto pos = fTimerEventList.end();
    while (pos != fTimerEventList.begin() && TickDiff(due, std::prev(pos)->EventTime) < 0)
      --pos;
    id = ++fTimerEventID;
    fTimerEventList.insert(pos, tTimerEvent{id, due, aTag, std::move(aEventProc)});
    fWakeRequested = true;
  }
  fWake.notify_one();
  return id;
}

void tTimerThread::ClearTimerEvents()
{
  std::lock_guard lock(fLock);
  fTimerEventList.clear();
}

void tTimerThread::SetEnabled(bool aValue)
{
  fEnabled = aValue;
  Wake();
}

void tTimerThread::Terminate()
{
  fTerminated = true;
  Wake();
}

void tTimerThread::WaitFor()
{
  if (fThread.joinable() && fThread.get_id() != std::this_thread::get_id())
    fThread.join();
}

void tTimerThread::Wake()
{
  {
    std::lock_guard lock(fLock);
    fWakeRequested = true;
  }
  fWake.notify_one();
}

int tTimerThread::PendingCount() const
{
  std::lock_guard lock(fLock);
  return int(fTimerEventList.size());
}

bool tTimerThread::PeekNext(uint32_t& aDueTime) const
{
  std::lock_guard lock(fLock);
  if (fTimerEventList.empty())
    return false;
  aDueTime = fTimerEventList.front().EventTime;
  return true;
}

bool tTimerThread::RunNext()
{
  tTimerEvent event;
  {
    std::lock_guard lock(fLock);
    if (fTimerEventList.empty())
      return false;
    event = std::move(fTimerEventList.front());
    fTimerEventList.erase(fTimerEventList.begin());
  }
  DoEventTime(event);
  return true;
}

void tTimerThread::DoEventTime(tTimerEvent& aEvent)
{
  try {
    aEvent.EventProc(aEvent.EventTag);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtExceptionInternal,
                    OSFormat("tTimerThread.DoEventTime: EventID:%d", {aEvent.EventID}), e);
  }
}

void tTimerThread::Execute()
{
  using namespace std::chrono;
  // Steps are due to the millisecond: ask for real-time scheduling where the system grants it
  // (it usually does not to an ordinary user; the thread then runs at normal priority).
  sched_param param{};
  param.sched_priority = 10;
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
  try {
    while (!fTerminated.load()) {
      int32_t sleepMs = 0;
      {
        std::unique_lock lock(fLock);
        if (fTimerEventList.empty() && !fEnabled.load()) {
          // Nothing to do until an event is scheduled, the thread is enabled or told to end: each
          // of them wakes it, so an idle program never wakes this thread.
          fWakeRequested = false;
          fWake.wait(lock, [this] { return fWakeRequested || fTerminated.load(); });
          ++fIdleWakeups;
          continue;
        }
        if (fTimerEventList.empty()) {
          sleepMs = 4;
        } else {
          const uint32_t now = OSTickCount();
          const int32_t wait = TickDiff(fTimerEventList.front().EventTime, now);
          if (wait <= 0) {
            // Due: run it without the lock, so that it may schedule its successor.
            tTimerEvent event = std::move(fTimerEventList.front());
            fTimerEventList.erase(fTimerEventList.begin());
            lock.unlock();
            DoEventTime(event);
            continue;
          }
          sleepMs = wait;
        }
        // Sleep to the start of the millisecond the tick clock reaches next, so that an event
        // runs as soon as its tick is due rather than up to a millisecond late.
        const auto now = steady_clock::now();
        const auto until = floor<milliseconds>(now) + milliseconds(sleepMs);
        const bool idle = fTimerEventList.empty();
        fWakeRequested = false;
        fWake.wait_until(lock, until, [this] { return fWakeRequested || fTerminated.load(); });
        if (idle)
          ++fIdleWakeups;
      }
    }
  } catch (...) {
    // An exception that is not an ordinary one ends the thread.
    fTerminated = true;
  }
}
