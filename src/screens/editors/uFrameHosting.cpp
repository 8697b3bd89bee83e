// Panels shown inside a host control.
#include "screens/editors/uFrameHosting.h"

#include <QEvent>

tFrameHosting::tFrameHosting(QWidget* aFrame, QWidget* aMain, tPlacement aPlacement)
    : QObject(aFrame), fFrame(aFrame), fMain(aMain), fPlacement(aPlacement)
{}

void tFrameHosting::Host(QWidget* aHost)
{
  // Drops the filter from the previous host first, so a host that was replaced no longer moves
  // this panel when it resizes.
  if (fHost)
    fHost->removeEventFilter(this);
  fHost = aHost;
  if (!aHost) {
    Park();
    return;
  }
  // The rectangle is reparented before the filter is installed and before Place, which reads the
  // new host's size; show and raise then put it above the host's other children.
  fMain->setParent(aHost);
  aHost->installEventFilter(this);
  Place();
  fMain->show();
  fMain->raise();
}

void tFrameHosting::Park()
{
  if (fHost)
    fHost->removeEventFilter(this);
  fHost = nullptr;
  fMain->hide();
  fMain->setParent(fFrame);
}

void tFrameHosting::Place()
{
  if (!fHost)
    return;
  // fpFill covers the whole host. Otherwise the rectangle keeps its size and is centred: a host
  // 400 wide with a main 100 wide gives x = 150, and a main wider than its host gets a negative
  // offset.
  if (fPlacement == tPlacement::fpFill)
    fMain->setGeometry(0, 0, fHost->width(), fHost->height());
  else
    fMain->move((fHost->width() - fMain->width()) / 2, (fHost->height() - fMain->height()) / 2);
}

bool tFrameHosting::eventFilter(QObject* aWatched, QEvent* aEvent)
{
  // Reacts only to resizes of the current host, and never consumes the event.
  if (aWatched == fHost && aEvent->type() == QEvent::Resize)
    Place();
  return QObject::eventFilter(aWatched, aEvent);
}
