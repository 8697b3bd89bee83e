/*
 * Shortens a text through Qt's elidedText and, only when the result differs from the text, reports
 * it to the observer held in a function-local static.
 */
#include "foundation/uElidedText.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {
tElisionObserver& Observer()
{
  static tElisionObserver observer;
  return observer;
}
} // namespace

QString ElidedText(const QFontMetrics& aMetrics, const QFont& aFont, const QString& aText, Qt::TextElideMode aMode,
                   double aRoom)
{
  // Fractional room is floored and negative room clamped: 12.7 gives 12, -3 gives 0.
  const int room = std::max(0, int(std::floor(aRoom)));
  QString shortened = aMetrics.elidedText(aText, aMode, room);
  if (shortened != aText && Observer())
    Observer()(tElision{aText, shortened, aFont, aRoom, aMode});
  return shortened;
}

void SetElisionObserver(tElisionObserver aObserver)
{
  Observer() = std::move(aObserver);
}
