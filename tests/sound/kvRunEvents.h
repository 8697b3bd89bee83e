#pragma once
// Runs the main thread's event loop in short steps until a condition holds, within a bound: the
// sound tests wait so for what JACK's threads and the device watch report.

#include <QCoreApplication>
#include <QElapsedTimer>

// True when aDone holds, at the latest after aMs.
template <class F>
bool RunEventsUntil(F aDone, int aMs = 3000)
{
  QElapsedTimer timer;
  timer.start();
  while (!aDone() && timer.elapsed() < aMs)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return aDone();
}
