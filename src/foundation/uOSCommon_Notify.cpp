/*
 * Queues callbacks onto the application's thread, keeps a list of app-wide notification listeners,
 * and hands out shared integer objects. A posted message carries only a weak reference to its
 * handler's state, so a handler that is disabled or destroyed silences everything still queued.
 * The notification hub is one function-level static holding two vectors that always share their
 * indexes: listener i was registered by caller i. A gnyAfterUserLogin notification sets a flag,
 * and any listener registered after it gets one login call at once. The integer objects are
 * created on first request and kept for the process's life.
 */
#include "foundation/uOSCommon_Notify.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <exception>

// ---------------------------------------------------------------------------------------------
// Posted messages

tOSMessageHandler::tOSMessageHandler(tOSMessage aMessageCallBack) : fState(std::make_shared<tState>())
{
  fState->fOnMessage = std::move(aMessageCallBack);
}

tOSMessageHandler::~tOSMessageHandler() = default;

// Owned here; whoever creates the kernel's handler also resets it, and PostMessage callers must
// check it for nullptr.
std::unique_ptr<tOSMessageHandler> gMessageHandler;

void tOSMessageHandler::PostMessage(int aMessageID, int aData1, intptr_t aData2)
{
  // Checked at post time and again at delivery, since the flag may change while the call waits in
  // the queue.
  if (!fState->fEnabled.load())
    return;
  // Before the application object exists, or after it is gone, there is no event loop to queue on,
  // so the message is dropped.
  QCoreApplication* app = QCoreApplication::instance();
  if (!app)
    return;
  // The queued call holds the handler's state weakly: a message that arrives after the handler
  // was destroyed or disabled is dropped.
  std::weak_ptr<tState> weak = fState;
  QMetaObject::invokeMethod(
      app,
      [weak, aMessageID, aData1, aData2] {
        // Locking fails once the handler and its shared state are gone; the callback then never
        // runs.
        const std::shared_ptr<tState> state = weak.lock();
        if (state && state->fEnabled.load() && state->fOnMessage)
          state->fOnMessage(aMessageID, aData1, aData2);
      },
      Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------------
// App-wide notifications

namespace {

// fListeners and fCallers grow and shrink together, so fCallers[i] names who registered
// fListeners[i] in error reports.
struct tHub
{
  std::vector<tGUINotifyEvent> fListeners;
  std::vector<QString> fCallers;
  bool fLoginNotified = false;
};

tHub& Hub()
{
  // A function-local static, built on first use, so its construction cannot depend on the order in
  // which global objects start up.
  static tHub hub;
  return hub;
}

}  // namespace

QString GUINotifyEventName(tGUINotifyEventType aEventType)
{
  // Listed in the enum's declaration order; the static_assert stops the build when a value is
  // added without a name.
  static const char* const kNames[] = {"AfterUserLogin",       "PreferencesChanged",     "BeforeLogOut",
                                       "AssignmentsUpdated",   "UpdateOrganizedResults", "AudioDevicesChanged",
                                       "RecordingStateChanged"};
  static_assert(std::size(kNames) == static_cast<size_t>(EnumCount<tGUINotifyEventType>()));
  return QString::fromLatin1(kNames[Ord(aEventType)]);
}

void tGUINotify::Init()
{
  tHub& hub = Hub();
  hub.fListeners.clear();
  hub.fCallers.clear();
  hub.fLoginNotified = false;
}

void tGUINotify::AddNotifyEvent(const tGUINotifyEvent& aNotify, const QString& aCaller)
{
  // The catch-up call happens before the listener is stored and goes only to the new listener,
  // with a null sender.
  if (Hub().fLoginNotified)
    aNotify(nullptr, tGUINotifyEventType::gnyAfterUserLogin);
  tHub& hub = Hub();
  hub.fListeners.push_back(aNotify);
  hub.fCallers.push_back(aCaller);
}

void tGUINotify::RemoveNotifyEvent(const tGUINotifyEvent& aNotify)
{
  tHub& hub = Hub();
  int found = 0;
  size_t i = 0;
  while (i < hub.fListeners.size()) {
    // Equality compares the object and method (or key), not the closure, so any listener built
    // from the same pair removes the registration.
    if (!(hub.fListeners[i] == aNotify)) {
      ++i;
      continue;
    }
    // Duplicates are still all removed; the assertion only reports the second and any later ones.
    ++found;
    if (found > 1)
      kvAssert(false, OSFormat("_WARNINTERNAL_tGUINotify.RemoveNotifyEvent: Event found twice, LastIndex:%d Caller:%s",
                               {static_cast<int>(i), hub.fCallers[i]}));
    // Swap-with-last removal: i is not advanced, so the item moved into slot i is tested on the
    // next pass. For example, removing B from [A,B,C] leaves [A,C].
    hub.fListeners[i] = std::move(hub.fListeners.back());
    hub.fCallers[i] = std::move(hub.fCallers.back());
    hub.fListeners.pop_back();
    hub.fCallers.pop_back();
  }
  if (found == 0)
    kvAssert(false, QStringLiteral("_WARNINTERNAL_tGUINotify.RemoveNotifyEvent: Event not found - EventListCount=") +
                        QString::number(hub.fListeners.size()));
}

void tGUINotify::NotifyAll(tGUINotifyEventType aEventType)
{
  tHub& hub = Hub();
  if (aEventType == tGUINotifyEventType::gnyAfterUserLogin)
    hub.fLoginNotified = true;
  // The count is taken once, so listeners added during the run are not called in this round.
  const int count = static_cast<int>(hub.fListeners.size());
  for (int i = 0; i < count; ++i) {
    // Listeners may add or remove listeners: never call past the list's current end, and call
    // a copy, since the list may reallocate while the listener runs.
    if (i >= static_cast<int>(hub.fListeners.size()))
      break;
    // Copies of the listener and caller outlive a listener that removes itself.
    const tGUINotifyEvent listener = hub.fListeners[static_cast<size_t>(i)];
    const QString caller = hub.fCallers[static_cast<size_t>(i)];
    try {
      listener(nullptr, aEventType);
    } catch (const std::exception& e) {
      OSShowException(tOSMessageType::omtException,
                      OSFormat("tGUINotify.NotifyAll: failed Index:%d Count:%d Event:%s Caller:%s",
                               {i, count, GUINotifyEventName(aEventType), caller}),
                      e);
      // The remaining listeners are skipped for this event once one of them throws.
      return;
    }
  }
}

void tGUINotify::NotifyAll(tGUINotifyEventType aEventType, bool aDeferredTask)
{
  if (!aDeferredTask) {
    NotifyAll(aEventType);
    return;
  }
  // The delay thread runs the call later; the event value is captured by copy.
  tDelayProcThread::Create(10, [aEventType] { NotifyAll(aEventType); });
}

int tGUINotify::Count()
{
  return static_cast<int>(Hub().fListeners.size());
}

// ---------------------------------------------------------------------------------------------
// Integer objects

tIntObject* tIntegerObjects::IntObj(int aInteger)
{
  // A linear search; each value gets one object. The unique_ptrs keep every returned pointer valid
  // when the vector grows.
  for (const auto& item : fItems)
    if (item->Value() == aInteger)
      return item.get();
  fItems.push_back(std::make_unique<tIntObject>(aInteger));
  return fItems.back().get();
}

bool tIntegerObjects::HoldsValue(const void* aObject, int aInteger) const
{
  // Identity test: a pointer that is not one of this list's objects never matches, even when it
  // holds the same number.
  if (!aObject)
    return false;
  for (const auto& item : fItems)
    if (item.get() == aObject)
      return item->Value() == aInteger;
  return false;
}

tIntegerObjects& gIntegerObjects()
{
  static tIntegerObjects objects;
  return objects;
}
