#pragma once
// Waits in the event loop until every closure delayed (tDelayProcThread) by at most aDelayMs
// from the main thread before this call has run. Delayed closures run in the order of their due
// times, so a closure of this helper, delayed a little longer, follows them all: no test has to
// guess how long a loaded machine needs. False when that did not happen within ten seconds.

#include "foundation/uBaseUtils.h"

#include <QTest>

#include <atomic>
#include <memory>

inline bool RunDelayedCalls(int aDelayMs)
{
  auto ran = std::make_shared<std::atomic<bool>>(false);
  tDelayProcThread::Create(aDelayMs + 1, [ran] { *ran = true; });
  return QTest::qWaitFor([&] { return ran->load(); }, 10000);
}
