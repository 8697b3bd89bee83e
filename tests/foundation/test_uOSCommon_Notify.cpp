/*
 * Tests the GUI notification hub tGUINotify, the handler that carries posted messages to the main
 * thread, and the per-value integer objects. The hub keeps one global list of listeners, each a
 * key pointer plus a callback. NotifyAll calls the listeners in list order, and removal fills the
 * gap with the last entry. Problems are written as reports that tReports collects. Every hub test
 * starts and ends with Init, so no listener or remembered login carries over between tests.
 */
#include "foundation/uOSCommon_Notify.h"

#include "foundation/uOSDialogs.h"
#include "support/kvReports.h"
#include "support/kvRecordingAnalytics.h"
#include "support/kvRecordingDialogs.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>
#include <thread>

namespace {

using enum tGUINotifyEventType;

// Reports made since the last call.
class tNotifyTest : public ::testing::Test
{
protected:
  void SetUp() override { tGUINotify::Init(); }
  void TearDown() override { tGUINotify::Init(); }

  // A listener named aName that records its calls in fCalls.
  tGUINotifyEvent Listener(const char* aName)
  {
    // A deque keeps earlier elements in place when it grows, so every listener gets a distinct,
    // lasting key pointer.
    fKeyStore.emplace_back();
    // aName is kept as a pointer; the callers pass string literals, which live for the whole run.
    return tGUINotifyEvent(&fKeyStore.back(), [this, aName](tSender, tGUINotifyEventType aEvent) {
      fCalls.append(QString::fromLatin1(aName) + QLatin1Char(':') + GUINotifyEventName(aEvent));
    });
  }
  void Add(const tGUINotifyEvent& aEvent, const char* aCaller)
  {
    tGUINotify::AddNotifyEvent(aEvent, QString::fromLatin1(aCaller));
  }

  tReports fReports;
  QStringList fCalls;
  std::deque<char> fKeyStore;  // one address per listener
  // Keys for listeners built inline in one test; as members, their addresses differ from this and
  // from every fKeyStore entry.
  char fRemoverKey = 0;
  char fAdderKey = 0;
};

TEST_F(tNotifyTest, ListenersRunInListOrderAndRemovalMovesTheLastIntoThePlace)
{
  const auto a = Listener("A"), b = Listener("B"), c = Listener("C");
  Add(a, "A");
  Add(b, "B");
  Add(c, "C");
  tGUINotify::NotifyAll(gnyPreferencesChanged);
  EXPECT_EQ(fCalls, QStringList({"A:PreferencesChanged", "B:PreferencesChanged", "C:PreferencesChanged"}));

  fCalls.clear();
  // Removing A at index 0 moves the last listener, C, into its place, so the order becomes C then
  // B.
  tGUINotify::RemoveNotifyEvent(a);
  tGUINotify::NotifyAll(gnyBeforeLogOut);
  EXPECT_EQ(fCalls, QStringList({"C:BeforeLogOut", "B:BeforeLogOut"}));
  EXPECT_TRUE(fReports.Take().isEmpty());
}

TEST_F(tNotifyTest, AFailingListenerEndsTheNotificationWithOneReport)
{
  Add(Listener("A"), "A");
  // The throwing listener sits at index 1 of 3. The report names that index, the count, the event
  // and the caller text given when it was added, and C after it is never called.
  Add(tGUINotifyEvent(this, [](tSender, tGUINotifyEventType) { throw std::runtime_error("broken"); }),
      "tScreen.OnNotify");
  Add(Listener("C"), "C");
  tGUINotify::NotifyAll(gnyPreferencesChanged);
  EXPECT_EQ(fCalls, QStringList({"A:PreferencesChanged"}));
  const QStringList reports = fReports.Take();
  ASSERT_EQ(reports.size(), 1);
  EXPECT_TRUE(reports[0].contains(
      "tGUINotify.NotifyAll: failed Index:1 Count:3 Event:PreferencesChanged Caller:tScreen.OnNotify"));
  EXPECT_TRUE(reports[0].contains("broken"));

  // The hub stays usable.
  fCalls.clear();
  // The list is still called through after a notification failed.
  tGUINotify::NotifyAll(gnyAudioDevicesChanged);
  EXPECT_EQ(fCalls.first(), "A:AudioDevicesChanged");
}

TEST_F(tNotifyTest, ALateListenerHearsOfTheLoginAtOnce)
{
  Add(Listener("A"), "A");
  // The hub keeps the login even after a later logout, and a listener added afterwards is called
  // with AfterUserLogin as it is added.
  tGUINotify::NotifyAll(gnyAfterUserLogin);
  tGUINotify::NotifyAll(gnyBeforeLogOut);
  fCalls.clear();
  Add(Listener("Late"), "Late");
  EXPECT_EQ(fCalls, QStringList({"Late:AfterUserLogin"}));

  // Init forgets the login.
  tGUINotify::Init();
  fCalls.clear();
  Add(Listener("Fresh"), "Fresh");
  EXPECT_TRUE(fCalls.isEmpty());
}

TEST_F(tNotifyTest, RemovingWarnsWhenTheListenerIsMissingOrRegisteredTwice)
{
  const auto a = Listener("A"), b = Listener("B");
  Add(a, "A");
  // Removing a listener that is not in the list leaves the list as is and reports its count.
  tGUINotify::RemoveNotifyEvent(b);
  EXPECT_EQ(tGUINotify::Count(), 1);
  QStringList reports = fReports.Take();
  ASSERT_EQ(reports.size(), 1);
  EXPECT_TRUE(reports[0].contains("tGUINotify.RemoveNotifyEvent: Event not found - EventListCount=1"));

  Add(b, "B");
  Add(a, "A again");
  // With a at indexes 0 and 2, one removal takes out both entries, leaving only b. The duplicate
  // is reported with the caller text of the second registration.
  tGUINotify::RemoveNotifyEvent(a);
  EXPECT_EQ(tGUINotify::Count(), 1);
  reports = fReports.Take();
  ASSERT_EQ(reports.size(), 1);
  EXPECT_TRUE(reports[0].contains("Event found twice, LastIndex:0 Caller:A again"));
  tGUINotify::NotifyAll(gnyPreferencesChanged);
  EXPECT_EQ(fCalls, QStringList({"B:PreferencesChanged"}));
}

// Two instances with two methods each, so a method listener can be told apart by object and by
// method.
struct tScreenWithTwoListeners
{
  QStringList* fCalls;
  void OnFirst(tSender, tGUINotifyEventType) { fCalls->append("first"); }
  void OnSecond(tSender, tGUINotifyEventType) { fCalls->append("second"); }
};

TEST_F(tNotifyTest, MethodListenersAreTellApartByObjectAndMethod)
{
  tScreenWithTwoListeners one{&fCalls}, two{&fCalls};
  Add(tGUINotifyEvent(&one, &tScreenWithTwoListeners::OnFirst), "one.first");
  Add(tGUINotifyEvent(&one, &tScreenWithTwoListeners::OnSecond), "one.second");
  Add(tGUINotifyEvent(&two, &tScreenWithTwoListeners::OnFirst), "two.first");
  // The event built here is a new object, so removal must match on object and method, not on the
  // event instance.
  tGUINotify::RemoveNotifyEvent(tGUINotifyEvent(&one, &tScreenWithTwoListeners::OnFirst));
  EXPECT_TRUE(fReports.Take().isEmpty());
  tGUINotify::NotifyAll(gnyPreferencesChanged);
  // two.first took the place of the removed one.first.
  EXPECT_EQ(fCalls, QStringList({"first", "second"}));
}

TEST_F(tNotifyTest, ListenersThatChangeTheListDuringANotificationAreSafe)
{
  // A removes B and C: the notification stops at the list's new end.
  const auto a = Listener("A"), b = Listener("B"), c = Listener("C");
  // The remover is at index 0 and deletes the two listeners after it while the notification runs,
  // so the notification ends without calling them.
  Add(tGUINotifyEvent(&fRemoverKey,
                      [&](tSender, tGUINotifyEventType) {
                        fCalls.append("remover");
                        tGUINotify::RemoveNotifyEvent(b);
                        tGUINotify::RemoveNotifyEvent(c);
                      }),
      "remover");
  Add(b, "B");
  Add(c, "C");
  tGUINotify::NotifyAll(gnyPreferencesChanged);
  EXPECT_EQ(fCalls, QStringList({"remover"}));
  EXPECT_TRUE(fReports.Take().isEmpty());

  // A listener that adds many (the list grows while it runs): the new ones wait for the next
  // notification.
  tGUINotify::Init();
  fCalls.clear();
  bool added = false;
  // On its first call the adder registers 64 listeners. Only the listeners present when the
  // notification began are called then, and all 66 (adder, B and 64 new ones) are called on the
  // next.
  Add(tGUINotifyEvent(&fAdderKey,
                      [&](tSender, tGUINotifyEventType) {
                        fCalls.append("adder");
                        if (added)
                          return;
                        added = true;
                        for (int i = 0; i < 64; ++i)
                          Add(Listener("New"), "New");
                      }),
      "adder");
  Add(Listener("B"), "B");
  tGUINotify::NotifyAll(gnyPreferencesChanged);
  EXPECT_EQ(fCalls, QStringList({"adder", "B:PreferencesChanged"}));
  fCalls.clear();
  tGUINotify::NotifyAll(gnyPreferencesChanged);
  EXPECT_EQ(fCalls.size(), 66);
}

TEST_F(tNotifyTest, ADeferredNotificationRunsLaterOnTheMainThread)
{
  QThread* thread = nullptr;
  Add(tGUINotifyEvent(this,
                      [&](tSender, tGUINotifyEventType aEvent) {
                        fCalls.append(GUINotifyEventName(aEvent));
                        thread = QThread::currentThread();
                      }),
      "deferred");
  // The true argument defers the call: nothing runs until the event loop turns, which qWaitFor
  // allows for up to 2000 ms.
  tGUINotify::NotifyAll(gnyPreferencesChanged, true);
  EXPECT_TRUE(fCalls.isEmpty());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !fCalls.isEmpty(); }, 2000));
  EXPECT_EQ(fCalls, QStringList({"PreferencesChanged"}));
  EXPECT_EQ(thread, QCoreApplication::instance()->thread());
}

TEST(tOSMessageHandlerTest, MessagesFromAWorkerReachTheCallbackOnTheMainThread)
{
  struct tReceived
  {
    int fId, fData1;
    intptr_t fData2;
    bool fOnMainThread;
  };
  std::vector<tReceived> received;
  // The callback gets the id and both data values unchanged; here the second data value needs more
  // than 32 bits.
  tOSMessageHandler handler([&](int aId, int aData1, intptr_t aData2) {
    received.push_back({aId, aData1, aData2, QThread::currentThread() == QCoreApplication::instance()->thread()});
  });
  // The post comes from another std::thread. After the join the callback still has not run,
  // because delivery waits for the main thread's event loop.
  std::thread worker([&] { handler.PostMessage(1281, 7, intptr_t(1) << 40); });
  worker.join();
  EXPECT_TRUE(received.empty());
  EXPECT_TRUE(QTest::qWaitFor([&] { return !received.empty(); }, 2000));
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].fId, 1281);
  EXPECT_EQ(received[0].fData1, 7);
  EXPECT_EQ(received[0].fData2, intptr_t(1) << 40);
  EXPECT_TRUE(received[0].fOnMainThread);
}

TEST(tOSMessageHandlerTest, DisabledOrDestroyedHandlersDropTheirMessages)
{
  int calls = 0;
  {
    tOSMessageHandler handler([&](int, int, intptr_t) { ++calls; });
    // A message posted while the handler is disabled is dropped.
    handler.SetEnabled(false);
    handler.PostMessage(1285, 1, 0);
    handler.SetEnabled(true);
    handler.PostMessage(1285, 1, 0);
    // Disabled after posting (the kernel's shutdown): still dropped.
    handler.SetEnabled(false);
  }
  {
    tOSMessageHandler handler([&](int, int, intptr_t) { ++calls; });
    // A handler destroyed with a message still queued drops it as well.
    handler.PostMessage(1285, 1, 0);
  }
  // Gives any queued delivery the chance to run before the count is checked.
  QCoreApplication::processEvents();
  QTest::qWait(20);
  EXPECT_EQ(calls, 0);
}

TEST(tIntegerObjectsTest, OneObjectPerValueAndItsIndexInAList)
{
  tIntegerObjects objects;
  tIntObject* five = objects.IntObj(5);
  // IntObj hands back the same object for a value on every call, so pointers can be compared.
  EXPECT_EQ(objects.IntObj(5), five);
  EXPECT_EQ(five->Value(), 5);
  const std::vector<const void*> items = {objects.IntObj(3), five};
  // IndexOfInt gives the position of the shared object for a value in a list of plain pointers, or
  // -1.
  EXPECT_EQ(objects.IndexOfInt(items, 5), 1);
  EXPECT_EQ(objects.IndexOfInt(items, 7), -1);
  // An object that is not one of ours never matches, whatever its bytes.
  tIntObject stranger(5);
  const std::vector<const void*> others = {&stranger, nullptr};
  EXPECT_EQ(objects.IndexOfInt(others, 5), -1);
}

}  // namespace
