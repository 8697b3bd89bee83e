/*
 * Supplies the program's time source and converts between QDateTime and a floating day count.
 * gClock returns the clock installed with SetClock, or a built-in system clock while none is
 * installed. The pointer is shared across threads through an atomic that is stored with release
 * and loaded with acquire. In the day count, the integer part counts whole days from a fixed epoch
 * and the fraction holds the local time of day.
 */
#include "foundation/uClock.h"

#include <QDateTime>
#include <QTimeZone>
#include <atomic>
#include <chrono>
#include <cmath>

namespace {
tClock gSystemClock;
// Read from any thread (the timer and audio threads stamp times), set by the main thread.
std::atomic<tClock*> gCurrentClock{nullptr};

const QDate kEpoch(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
}  // namespace

double tClock::Now() const
{
  return QDateTimeToDateTime(QDateTime::currentDateTime());
}

uint32_t tClock::TickCount() const
{
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count();
  // The mask keeps 31 bits, so the count is never negative when read as a signed 32-bit value; it
  // wraps after 2^31 ms, about 24.8 days.
  return static_cast<uint32_t>(ms) & 0x7FFFFFFFu;
}

tClock& gClock()
{
  tClock* clock = gCurrentClock.load(std::memory_order_acquire);
  // SetClock(nullptr) therefore restores the system clock. The installed clock is not owned or
  // freed here, so it has to outlive its installation.
  return clock ? *clock : gSystemClock;
}

void SetClock(tClock* aClock)
{
  gCurrentClock.store(aClock, std::memory_order_release);
}

double QDateTimeToDateTime(const QDateTime& aValue)
{
  // An invalid value gives 0.0, the same number as midnight at the epoch.
  if (!aValue.isValid())
    return 0.0;
  const QDateTime local = aValue.toLocalTime();
  // For example, 06:00 one day after the epoch gives 1.25, and 06:00 one day before gives -1.25.
  const double days = static_cast<double>(kEpoch.daysTo(local.date()));
  const double ms = static_cast<double>(local.time().msecsSinceStartOfDay());
  // Before the epoch the fraction counts forward from the (negative) day, as the stored form does.
  return days >= 0 ? days + ms / kMsPerDay : days - ms / kMsPerDay;
}

QDateTime DateTimeToQDateTime(double aValue)
{
  // The value is split at zero the way QDateTimeToDateTime builds it, so -1.25 gives day -1 plus 6
  // hours, not day -2 plus 18 hours.
  const double whole = std::trunc(aValue);
  const double frac = std::fabs(aValue - whole);
  qint64 ms = static_cast<qint64>(std::llround(frac * kMsPerDay));
  qint64 days = static_cast<qint64>(whole);
  // Rounding can reach a whole day, e.g. a fraction of 0.9999999999 becomes 86400000 ms; that day
  // is carried onward, away from zero.
  if (ms >= static_cast<qint64>(kMsPerDay)) {
    ms -= static_cast<qint64>(kMsPerDay);
    days += aValue >= 0 ? 1 : -1;
  }
  return QDateTime(kEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms)));
}
