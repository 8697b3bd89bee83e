#include "sound/uThreadTimer.h"

#include "kvAtomicClock.h"
#include "support/kvReports.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

class tRecorder
{
public:
  tTagProcedure Proc()
  {
    return [this](uint64_t aTag) {
      std::lock_guard lock(fLock);
      fRan.push_back(aTag);
    };
  }
  std::vector<uint64_t> Ran()
  {
    std::lock_guard lock(fLock);
    return fRan;
  }
  bool WaitFor(size_t aCount)
  {
    for (int i = 0; i < 500 && Ran().size() < aCount; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return Ran().size() >= aCount;
  }

private:
  std::mutex fLock;
  std::vector<uint64_t> fRan;
};

TEST(tTimerThreadTest, EventsRunByDueTimeAndEqualTimesInSchedulingOrder)
{
  tAtomicClock clock(5000);
  tTimerThread timer;
  tRecorder rec;
  EXPECT_EQ(timer.SetTimeEvent(50, 50, rec.Proc()), 1);
  EXPECT_EQ(timer.SetTimeEvent(10, 10, rec.Proc()), 2);
  EXPECT_EQ(timer.SetTimeEvent(30, 30, rec.Proc()), 3);
  EXPECT_EQ(timer.SetTimeEvent(30, 31, rec.Proc()), 4);
  timer.Wake();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_TRUE(rec.Ran().empty());  // nothing is due while the clock stands still
  clock.Advance(60);
  timer.Wake();
  ASSERT_TRUE(rec.WaitFor(4));
  EXPECT_EQ(rec.Ran(), (std::vector<uint64_t>{10, 30, 31, 50}));
  timer.ClearTimerEvents();
  EXPECT_EQ(timer.SetTimeEvent(1000, 0, rec.Proc()), 5);  // ids go on after a clear
  timer.ClearTimerEvents();
  timer.Terminate();
  EXPECT_EQ(timer.SetTimeEvent(0, 99, rec.Proc()), -1);
  timer.WaitFor();
  EXPECT_EQ(rec.Ran().size(), 4u);
}

TEST(tTimerThreadTest, OrderSurvivesTheWrapOfTheTickClock)
{
  tAtomicClock clock(0x7FFFFFF0u);
  tTimerThread timer(true);  // stepped by hand
  tRecorder rec;
  timer.SetTimeEvent(40, 40, rec.Proc());  // due after the wrap
  timer.SetTimeEvent(5, 5, rec.Proc());    // due before it
  timer.SetTimeEvent(20, 20, rec.Proc());  // due after it
  uint32_t due = 0;
  ASSERT_TRUE(timer.PeekNext(due));
  EXPECT_EQ(due, 0x7FFFFFF5u);
  while (timer.RunNext()) {
  }
  EXPECT_EQ(rec.Ran(), (std::vector<uint64_t>{5, 20, 40}));
  EXPECT_EQ(TickDiff(0x00000010u, 0x7FFFFFF0u), 32);
  EXPECT_EQ(TickDiff(0x7FFFFFF0u, 0x00000010u), -32);
}

TEST(tTimerThreadTest, ARaisingProcedureIsReportedAndTheNextEventStillRuns)
{
  tReports reports;
  tTimerThread timer;
  tRecorder rec;
  timer.SetTimeEvent(0, 1, [](uint64_t) { throw std::runtime_error("broken step"); });
  // A procedure that schedules a successor due at once: it runs before the thread sleeps.
  timer.SetTimeEvent(0, 2, [&](uint64_t aTag) {
    rec.Proc()(aTag);
    timer.SetTimeEvent(0, 3, rec.Proc());
  });
  ASSERT_TRUE(rec.WaitFor(2));
  EXPECT_EQ(rec.Ran(), (std::vector<uint64_t>{2, 3}));
  for (int i = 0; i < 50; ++i)
    QCoreApplication::processEvents();
  const QStringList texts = reports.Take();
  ASSERT_FALSE(texts.isEmpty());
  EXPECT_TRUE(texts.join("\n").contains("tTimerThread.DoEventTime: EventID:1")) << texts.join("\n").toStdString();
  EXPECT_TRUE(texts.join("\n").contains("broken step"));
}

TEST(tTimerThreadTest, ManyPendingEventsAreKept)
{
  tAtomicClock clock;
  tTimerThread timer(true);
  tRecorder rec;
  for (int i = 40; i > 0; --i)
    timer.SetTimeEvent(i, uint64_t(i), rec.Proc());
  EXPECT_EQ(timer.PendingCount(), 40);
  while (timer.RunNext()) {
  }
  const auto ran = rec.Ran();
  ASSERT_EQ(ran.size(), 40u);
  EXPECT_TRUE(std::is_sorted(ran.begin(), ran.end()));
}

// A disabled thread with nothing to do sleeps until it is given something: it used to wake every
// 10 ms for ever, the largest part of what the program cost at rest.
TEST(tTimerThreadTest, AnIdleThreadSleepsUntilAnEventIsScheduled)
{
  tTimerThread timer;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_LE(timer.IdleWakeups(), 2u);
  tRecorder rec;
  timer.SetTimeEvent(0, 7, rec.Proc());
  ASSERT_TRUE(rec.WaitFor(1));
  timer.SetEnabled(true);  // playing: it looks every 4 ms
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_GE(timer.IdleWakeups(), 10u);
  timer.SetEnabled(false);
  const uint64_t stopped = timer.IdleWakeups();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_LE(timer.IdleWakeups(), stopped + 2);
}

}  // namespace
