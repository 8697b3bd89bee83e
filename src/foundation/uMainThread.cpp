#include "foundation/uMainThread.h"

#include "foundation/uThreadSanitizer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QThread>

namespace {

// The call travels as an event built whole before it is posted: the sanitizer's release follows
// the last write of the handing thread, and the acquire comes before the first read on the main
// thread.
class tCallEvent final : public QEvent
{
public:
  static QEvent::Type EventType()
  {
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
  }

  tCallEvent(QObject* aContext, std::function<void()> aProc)
      : QEvent(EventType()), fContext(aContext), fProc(std::move(aProc))
  {}

  void Run()
  {
    if (fContext && fProc)
      fProc();
  }

private:
  QPointer<QObject> fContext;
  std::function<void()> fProc;
};

class tMainThreadReceiver final : public QObject
{
public:
  bool event(QEvent* aEvent) override
  {
#if defined(KV_TSAN_ACTIVE)
    // Before the event is read at all (its type included).
    __tsan_acquire(aEvent);
#endif
    if (aEvent->type() != tCallEvent::EventType())
      return QObject::event(aEvent);
    static_cast<tCallEvent*>(aEvent)->Run();
    return true;
  }
};

// One receiver on the main thread for each application object (a test may make a new one).
QObject* Receiver(QCoreApplication* aApp)
{
  static QMutex mutex;
  static QCoreApplication* owner = nullptr;
  static QObject* receiver = nullptr;
  QMutexLocker lock(&mutex);
  if (owner != aApp) {
    // A receiver of an application object that has gone stays unused (a process has one or two).
    receiver = new tMainThreadReceiver;
    receiver->moveToThread(aApp->thread());
    owner = aApp;
  }
  return receiver;
}

}  // namespace

void RunOnMainThread(QObject* aContext, std::function<void()> aProc)
{
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || !aContext)
    return;
  QObject* receiver = Receiver(app);
  auto* event = new tCallEvent(aContext, std::move(aProc));
#if defined(KV_TSAN_ACTIVE)
  __tsan_release(event);
#endif
  QCoreApplication::postEvent(receiver, event);
}

void RunOnMainThread(std::function<void()> aProc)
{
  RunOnMainThread(QCoreApplication::instance(), std::move(aProc));
}
