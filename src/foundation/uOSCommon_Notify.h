#pragma once
// Posted messages from any thread to the main thread, the app-wide notification hub, and shared
// integer objects for the object slots of item lists.

#include "foundation/uBasicDef.h"
#include "foundation/uEnum.h"

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Posted messages

// The receiver of posted messages: message id and two data values.
using tOSMessage = std::function<void(int aMessageID, int aData1, intptr_t aData2)>;

class tOSMessageHandler
{
public:
  explicit tOSMessageHandler(tOSMessage aMessageCallBack);
  ~tOSMessageHandler();
  tOSMessageHandler(const tOSMessageHandler&) = delete;
  tOSMessageHandler& operator=(const tOSMessageHandler&) = delete;

  // Callable from any thread: while enabled, queues a call of the callback to the main thread
  // and returns at once; while disabled, drops the message. Messages still queued when the
  // handler is destroyed are dropped.
  void PostMessage(int aMessageID, int aData1, intptr_t aData2);

  bool Enabled() const { return fState->fEnabled.load(); }
  void SetEnabled(bool aValue) { fState->fEnabled.store(aValue); }

private:
  struct tState
  {
    tOSMessage fOnMessage;
    std::atomic<bool> fEnabled{true};
  };
  std::shared_ptr<tState> fState;
};

// The kernel's posted-message handler (nullptr outside the kernel's life).
extern std::unique_ptr<tOSMessageHandler> gMessageHandler;

// ---------------------------------------------------------------------------------------------
// App-wide notifications

enum class tGUINotifyEventType : uint8_t {
  gnyAfterUserLogin,
  gnyPreferencesChanged,
  gnyBeforeLogOut,
  gnyAssignmentsUpdated,
  gnyUpdateOrganizedResults,
  gnyAudioDevicesChanged,
  gnyRecordingStateChanged,
};
KV_ENUM_LAST(tGUINotifyEventType, gnyRecordingStateChanged)

// The value name without "gny", for example "AfterUserLogin".
QString GUINotifyEventName(tGUINotifyEventType aEventType);

// A listener: an object's method, or a closure named by a key of the caller's choice (usually
// the address of the object it belongs to). Two listeners are equal when they have the same
// object and the same method (closures: the same key).
class tGUINotifyEvent
{
public:
  using tProc = std::function<void(tSender aSender, tGUINotifyEventType aEventType)>;

  tGUINotifyEvent() = default;
  tGUINotifyEvent(const void* aKey, tProc aProc) : fObject(aKey), fProc(std::move(aProc)) {}
  template <class C>
  tGUINotifyEvent(C* aObject, void (C::*aMethod)(tSender, tGUINotifyEventType)) : fObject(aObject)
  {
    static_assert(sizeof(aMethod) <= sizeof(fMethod));
    std::memcpy(fMethod.data(), &aMethod, sizeof(aMethod));
    fProc = [aObject, aMethod](tSender aSender, tGUINotifyEventType aEventType) {
      (aObject->*aMethod)(aSender, aEventType);
    };
  }

  void operator()(tSender aSender, tGUINotifyEventType aEventType) const
  {
    if (fProc)
      fProc(aSender, aEventType);
  }
  bool operator==(const tGUINotifyEvent& aOther) const
  {
    return fObject == aOther.fObject && fMethod == aOther.fMethod;
  }

private:
  const void* fObject = nullptr;
  std::array<unsigned char, 2 * sizeof(void*)> fMethod{};
  tProc fProc;
};

// The hub: class-level state only, used on the main thread.
class tGUINotify
{
public:
  tGUINotify() = delete;

  // Empties the listener list and clears the login flag.
  static void Init();
  // Registers a listener; after a login notification it is first called once with
  // gnyAfterUserLogin.
  static void AddNotifyEvent(const tGUINotifyEvent& aNotify, const QString& aCaller);
  // Removes every registration of the listener; the last listener takes the place of a removed
  // one.
  static void RemoveNotifyEvent(const tGUINotifyEvent& aNotify);
  // Calls the listeners in list order; a listener's std::exception ends the notification and
  // is reported.
  static void NotifyAll(tGUINotifyEventType aEventType);
  // With aDeferredTask, the notification runs 10 ms later on the main thread.
  static void NotifyAll(tGUINotifyEventType aEventType, bool aDeferredTask);
  static int Count();
};

// ---------------------------------------------------------------------------------------------
// Integer objects

class tIntObject
{
public:
  explicit tIntObject(int aValue) : fValue(aValue) {}
  int Value() const { return fValue; }

private:
  int fValue;
};

class tIntegerObjects
{
public:
  // The held object of that value, created on first use; owned by this list.
  tIntObject* IntObj(int aInteger);
  // The index of the first item whose object is one of this list's objects with that value;
  // -1 when none. aObjects holds the object slots of a list's items in item order.
  template <class Range>
  int IndexOfInt(const Range& aObjects, int aInteger) const
  {
    int index = 0;
    for (const auto& object : aObjects) {
      if (HoldsValue(static_cast<const void*>(object), aInteger))
        return index;
      ++index;
    }
    return -1;
  }

private:
  bool HoldsValue(const void* aObject, int aInteger) const;

  std::vector<std::unique_ptr<tIntObject>> fItems;
};

// The process-wide integer objects.
tIntegerObjects& gIntegerObjects();
