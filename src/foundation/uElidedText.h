#pragma once
// Shortening a text with "…" to the room it is given. Every place that shortens a text the user
// reads goes through ElidedText, so that a tool watching the screens can tell a text shortened
// for want of room from one that had room to spare: an observer, when one is installed, hears
// each shortening with the whole text and the room that was given.

#include <QFont>
#include <QString>

#include <functional>

class QFontMetrics;

// One shortening: the whole text, what was drawn in its place, the font and the room (in
// device-independent pixels) it was given.
struct tElision
{
  QString FullText;
  QString Shortened;
  QFont Font;
  double Room = 0;
  Qt::TextElideMode Mode = Qt::ElideRight;
};

using tElisionObserver = std::function<void(const tElision&)>;

// aText shortened with "…" to fit aRoom pixels in aMetrics' font (aText itself when it fits).
// aFont is the font aMetrics measures (reported to the observer).
QString ElidedText(const QFontMetrics& aMetrics, const QFont& aFont, const QString& aText, Qt::TextElideMode aMode,
                   double aRoom);

// Installs the process-wide observer (an empty function removes it). Called from the GUI thread
// only; the program installs none.
void SetElisionObserver(tElisionObserver aObserver);
