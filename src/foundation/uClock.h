#pragma once
// The program's clock: wall-clock date-time and the millisecond tick count. Everything that
// stamps times asks gClock(), so tests can install a fake clock.
//
// Date-times are double days since 1899-12-30 00:00 local time (the fraction is the time of day).

#include <cstdint>

class QDateTime;

class tClock
{
public:
  virtual ~tClock() = default;
  // The current local date-time.
  virtual double Now() const;
  // Milliseconds of a steady clock with the top bit cleared.
  virtual uint32_t TickCount() const;
};

// The process-wide clock; never null.
tClock& gClock();
// Installs a clock (not owned; nullptr restores the system clock).
void SetClock(tClock* aClock);

double QDateTimeToDateTime(const QDateTime& aValue);
QDateTime DateTimeToQDateTime(double aValue);
