// The request table against the fake service on the loopback: slots, cancelling, completion
// events, what an exchange brings back, the size bound, message 1285 and shutdown.
#include "online/uAsyncHTTP.h"

#include "foundation/uOSCommon_Notify.h"
#include "foundation/uOSCommon_OS.h"
#include "support/kvFakeCloudService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <thread>

namespace {

using tScript = tFakeCloudService::tScript;

// The table's worker threads as the process's thread list shows them: whether each is asleep, and
// how often it has gone to sleep so far.
struct tWorkerThreads
{
  int Count = 0;
  int Sleeping = 0;
  long Sleeps = 0;
};

tWorkerThreads SampleWorkerThreads()
{
  tWorkerThreads threads;
  const QDir tasks(QStringLiteral("/proc/self/task"));
  for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
    if (!comm.open(QIODevice::ReadOnly) || comm.readAll().trimmed() != tAsyncHTTPManager::cWorkerThreadName)
      continue;
    ++threads.Count;
    QFile status(tasks.filePath(tid + QStringLiteral("/status")));
    if (!status.open(QIODevice::ReadOnly))
      continue;
    for (const QByteArray& line : status.readAll().split('\n')) {
      if (line.startsWith("State:") && line.mid(6).trimmed().startsWith('S'))
        ++threads.Sleeping;
      if (line.startsWith("voluntary_ctxt_switches:"))
        threads.Sleeps += line.mid(24).trimmed().toLong();
    }
  }
  return threads;
}

tScript Held(const QString& aTag = QString())
{
  tScript script;
  script.Hold = true;
  script.HoldTag = aTag;
  script.Times = -1;
  return script;
}

class tAsyncHTTPTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    qputenv("KV_HTTP_LOOPBACK_ONLY", "1");
    gAsyncHTTPManager = std::make_unique<tAsyncHTTPManager>();
  }
  void TearDown() override
  {
    fService.ReleaseHeld();
    gAsyncHTTPManager.reset();
  }

  tAsyncHTTPManager& Table() { return *gAsyncHTTPManager; }

  // A POST of aBody to the fake's API address (a raw body: not an envelope).
  std::unique_ptr<tAsyncHTTPSend> NewPost(int aType, const QByteArray& aBody = QByteArrayLiteral("raw"))
  {
    auto request = Table().GetNewRequest(fService.ApiUrl(), tHTTPRequestMethod::hrmPost);
    request->SetRequestType(aType);
    request->RequestDocument()->write(aBody);
    return request;
  }
  // An envelope of a command, so that the fake's per-command scripts apply.
  std::unique_ptr<tAsyncHTTPSend> NewCommand(int aType, const char* aCommand)
  {
    return NewPost(aType, QByteArray("<request method=\"") + aCommand + "\" />");
  }
  static bool WaitFor(const std::function<bool()>& aCondition, int aTimeoutMS = 10000)
  {
    return QTest::qWaitFor(aCondition, aTimeoutMS);
  }

  tFakeCloudService fService;
};

// A full table refuses the 101st request; CancelAll(-1) frees the pending ones at once, and the
// running ones end without events.
TEST_F(tAsyncHTTPTest, FullTableAndCancelAll)
{
  fService.Script(QString(), Held());
  int responses = 0;
  std::vector<tAsyncHTTPSend*> started;
  for (int i = 0; i < tAsyncHTTPManager::cSlotCount; ++i) {
    auto request = NewPost(7);
    request->OnResponse = [&](tAsyncHTTPSend*) { ++responses; };
    started.push_back(request.get());
    ASSERT_TRUE(Table().Start(request));
    EXPECT_EQ(request, nullptr);
  }
  auto extra = NewPost(7);
  EXPECT_FALSE(Table().Start(extra));
  ASSERT_NE(extra, nullptr);  // still the caller's
  EXPECT_TRUE(Table().NetworkActivity());
  EXPECT_EQ(Table().RequestCount(), 100);
  EXPECT_TRUE(Table().IsCommandPending(7));
  EXPECT_FALSE(Table().IsCommandPending(8));

  ASSERT_TRUE(fService.WaitForHeld(tAsyncHTTPManager::cWorkerCount));
  Table().CancelAll(-1);
  EXPECT_EQ(Table().RequestCount(), tAsyncHTTPManager::cWorkerCount);
  EXPECT_TRUE(Table().NetworkActivity());

  fService.ReleaseHeld();
  ASSERT_TRUE(WaitFor([&] { return Table().RequestCount() == 0; }));
  EXPECT_FALSE(Table().NetworkActivity());
  EXPECT_EQ(responses, 0);
  EXPECT_EQ(fService.RequestCount(), tAsyncHTTPManager::cWorkerCount);
  // A request that left the table cannot be cancelled.
  EXPECT_FALSE(Table().Cancel(started.front()));
}

// Two command requests and an analytics hit: only the command that finishes last raises the
// command-completion event; the hit still running delays only the all-requests event, which it
// raises itself. During a response the request no longer counts as pending.
TEST_F(tAsyncHTTPTest, CompletionEventsOfTheLastRequest)
{
  fService.Script(QStringLiteral("listclasses"), Held(QStringLiteral("b")));
  fService.Script(QString(), Held(QStringLiteral("c")));
  QStringList events;
  int pendingDuringResponse = -1;
  tExecutionState stateDuringResponse = tExecutionState::esPending;

  auto a = NewCommand(14, "getaccountinfo");
  auto b = NewCommand(14, "listclasses");
  auto c = NewPost(cRequestTypeAnalytics);
  tAsyncHTTPSend* pa = a.get();
  tAsyncHTTPSend* pb = b.get();
  tAsyncHTTPSend* pc = c.get();
  const auto name = [&](tAsyncHTTPSend* aSender) {
    return aSender == pa ? QStringLiteral("a") : aSender == pb ? QStringLiteral("b") : QStringLiteral("c");
  };
  for (auto* request : {pa, pb, pc}) {
    request->OnResponse = [&](tAsyncHTTPSend* aSender) {
      events << QStringLiteral("response ") + name(aSender);
      if (aSender == pa) {
        pendingDuringResponse = Table().RequestCountPending();
        stateDuringResponse = aSender->ExecutionState();
      }
    };
    request->OnAllRequestsComplete = [&](tAsyncHTTPSend* aSender) { events << QStringLiteral("all ") + name(aSender); };
  }
  for (auto* request : {pa, pb})
    request->OnAllCommandRequestsComplete = [&](tAsyncHTTPSend* aSender) {
      events << QStringLiteral("commands ") + name(aSender);
    };
  ASSERT_TRUE(Table().Start(c));
  ASSERT_TRUE(Table().Start(b));
  ASSERT_TRUE(Table().Start(a));

  ASSERT_TRUE(WaitFor([&] { return events.contains(QStringLiteral("response a")); }));
  EXPECT_EQ(pendingDuringResponse, 2);
  EXPECT_EQ(stateDuringResponse, tExecutionState::esProcessing);
  ASSERT_TRUE(WaitFor([&] { return Table().RequestCount() == 2; }));
  ASSERT_TRUE(fService.WaitForHeld(2));

  fService.ReleaseHeld(QStringLiteral("b"));
  ASSERT_TRUE(WaitFor([&] { return events.contains(QStringLiteral("commands b")); }));
  ASSERT_TRUE(WaitFor([&] { return Table().RequestCount() == 1; }));

  fService.ReleaseHeld(QStringLiteral("c"));
  ASSERT_TRUE(WaitFor([&] { return Table().RequestCount() == 0; }));
  EXPECT_EQ(events, QStringList({"response a", "response b", "commands b", "response c", "all c"}));
}

// "Every command request is complete" still holds when its handler runs: a command started
// after the last one finished, but before that completion reached the main thread, holds the
// event back, and raises it itself when it ends. (A synchronous wait ends on this event: an
// earlier command's completion must not end the wait for a later one.)
TEST_F(tAsyncHTTPTest, AnEarlierCompletionDoesNotEndALaterCommand)
{
  fService.Script(QStringLiteral("listclasses"), Held());
  QStringList events;
  auto a = NewCommand(14, "getaccountinfo");
  auto b = NewCommand(15, "listclasses");
  tAsyncHTTPSend* pa = a.get();
  const auto name = [&](tAsyncHTTPSend* aSender) { return aSender == pa ? QStringLiteral("a") : QStringLiteral("b"); };
  for (auto* request : {a.get(), b.get()}) {
    request->OnAllCommandRequestsComplete = [&](tAsyncHTTPSend* aSender) {
      events << QStringLiteral("commands ") + name(aSender);
    };
    request->OnAllRequestsComplete = [&](tAsyncHTTPSend* aSender) { events << QStringLiteral("all ") + name(aSender); };
  }
  b->OnResponse = [&](tAsyncHTTPSend*) { events << QStringLiteral("response b"); };

  // a has no response handler: it finishes without the main thread, and its completion waits
  // in the queue (no events are processed here) while b starts.
  ASSERT_TRUE(Table().Start(a));
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (tAsyncHTTPManager::DeliveriesWaiting() == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(tAsyncHTTPManager::DeliveriesWaiting(), 1);
  ASSERT_TRUE(Table().Start(b));
  ASSERT_TRUE(fService.WaitForHeld(1));

  // a's completion reaches the main thread while b is held by the service, and a leaves the table.
  ASSERT_TRUE(WaitFor([&] { return Table().RequestCount() == 1; }));
  EXPECT_EQ(events, QStringList());

  fService.ReleaseHeld();
  ASSERT_TRUE(WaitFor([&] { return Table().RequestCount() == 0; }));
  EXPECT_EQ(events, QStringList({"response b", "commands b", "all b"}));
}

// A completion held back for a later request is still raised when that request raises none of
// its own: it was cancelled while it ran, or it has no handler of that kind. A wait for the
// earlier request (which ends on these events) must end by itself. Cancelling the earlier
// request's purpose drops the event (its handler's owner may be gone).
TEST_F(tAsyncHTTPTest, AHeldBackCompletionIsRaisedWhenTheLaterRequestRaisesNone)
{
  enum class tThen : uint8_t { CancelSecond, SecondEnds, CancelFirstsPurpose };
  struct tCase
  {
    const char* What;
    bool SecondHasHandlers;
    tThen Then;
    QStringList Expected;
  };
  const tCase cases[] = {
      {"the second is cancelled while it runs", true, tThen::CancelSecond, {"commands of a from b", "all of a from b"}},
      {"the second has no completion handler", false, tThen::SecondEnds, {"commands of a from b", "all of a from b"}},
      {"the first's purpose is cancelled meanwhile", false, tThen::CancelFirstsPurpose, {}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.What);
    fService.ClearScripts();
    fService.Script(QStringLiteral("listclasses"), Held());
    QStringList events;
    auto a = NewCommand(14, "getaccountinfo");
    auto b = NewCommand(15, "listclasses");
    tAsyncHTTPSend* pa = a.get();
    tAsyncHTTPSend* pb = b.get();
    const auto name = [&](tAsyncHTTPSend* aSender) {
      return aSender == pa ? QStringLiteral("a") : aSender == pb ? QStringLiteral("b") : QStringLiteral("?");
    };
    const auto handlers = [&](tAsyncHTTPSend* aRequest, const QString& aOwner) {
      aRequest->OnAllCommandRequestsComplete = [&, aOwner](tAsyncHTTPSend* aSender) {
        events << QStringLiteral("commands of ") + aOwner + QStringLiteral(" from ") + name(aSender);
      };
      aRequest->OnAllRequestsComplete = [&, aOwner](tAsyncHTTPSend* aSender) {
        events << QStringLiteral("all of ") + aOwner + QStringLiteral(" from ") + name(aSender);
      };
    };
    handlers(pa, QStringLiteral("a"));
    if (c.SecondHasHandlers)
      handlers(pb, QStringLiteral("b"));

    // a's completion waits in the queue (no events are processed here) while b starts; when it
    // reaches the main thread, b is running, so it is held back.
    ASSERT_TRUE(Table().Start(a));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (tAsyncHTTPManager::DeliveriesWaiting() == 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(tAsyncHTTPManager::DeliveriesWaiting(), 1);
    ASSERT_TRUE(Table().Start(b));
    ASSERT_TRUE(fService.WaitForHeld(1));
    ASSERT_TRUE(WaitFor([&] { return Table().RequestCount() == 1; }));
    ASSERT_EQ(events, QStringList());

    if (c.Then == tThen::CancelSecond)
      EXPECT_TRUE(Table().Cancel(pb));
    else if (c.Then == tThen::CancelFirstsPurpose)
      Table().CancelAll(14);
    fService.ReleaseHeld();
    // b raises its events, if any, before it leaves the table.
    ASSERT_TRUE(WaitFor([&] { return Table().RequestCount() == 0; }));
    EXPECT_EQ(events, c.Expected);
  }
}

// A completion held back for a request that never started: cancelling that request's purpose
// frees it at once, so it never ends and cannot raise the event, and no other request is left to
// end. The cancel raises it (with no sender), or a wait for the earlier request would end only
// when the user cancels it. The workers are kept busy handing completions of finished requests to
// the main thread, so the later request waits in the table until it is cancelled; the cancel
// comes from a completion handler of the last of them. The finished requests keep their slots (and
// their workers) until the table stops: however slow the machine, no worker is free to start the
// later request before the cancel.
TEST_F(tAsyncHTTPTest, ACompletionHeldBackForARequestThatNeverStartedIsRaisedWhenItIsCancelled)
{
  Table().SetSlotHoldMS(std::numeric_limits<int>::max());
  const auto waitForDeliveries = [](int aCount) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (tAsyncHTTPManager::DeliveriesWaiting() < aCount && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return tAsyncHTTPManager::DeliveriesWaiting();
  };
  QCoreApplication::processEvents();  // nothing left queued by an earlier table
  QStringList events;
  tAsyncHTTPSend* later = nullptr;
  bool laterPendingWhenCancelled = false;
  // Each request ends alone (no events are processed here), so its completion waits in the queue
  // and holds its worker: three commands, and between them a, whose all-requests completion is
  // the one to be held back. The later request (not a command, so the commands' completions run
  // while it is pending) takes the last slot.
  const std::vector<QString> names = {"x", "y", "a", "z"};
  for (size_t i = 0; i < names.size(); ++i) {
    const QString name = names[i];
    auto request = NewCommand(14 + int(i), "getaccountinfo");
    if (name == QLatin1String("a")) {
      request->OnAllRequestsComplete = [&](tAsyncHTTPSend* aSender) {
        events << QStringLiteral("all of a from ") + (aSender ? QStringLiteral("a request") : QStringLiteral("none"));
      };
    } else {
      request->OnAllCommandRequestsComplete = [&, name](tAsyncHTTPSend*) {
        events << QStringLiteral("commands of ") + name;
        // z's completion comes after a's was held back for the later request.
        if (name == QLatin1String("z")) {
          laterPendingWhenCancelled = later->ExecutionState() == tExecutionState::esPending;
          Table().CancelAll(cRequestTypeLiveInfo);
        }
      };
    }
    ASSERT_TRUE(Table().Start(request));
    ASSERT_EQ(waitForDeliveries(int(i) + 1), int(i) + 1);
  }
  auto hit = NewPost(cRequestTypeLiveInfo);
  later = hit.get();
  ASSERT_TRUE(Table().Start(hit));
  EXPECT_EQ(later->ExecutionState(), tExecutionState::esPending);  // no worker is free

  // The later request leaves the table at the cancel; the finished ones hold their slots.
  ASSERT_TRUE(WaitFor([&] { return events.size() == 4 && Table().RequestCount() == int(names.size()); }));
  EXPECT_TRUE(laterPendingWhenCancelled);
  EXPECT_EQ(fService.RequestCount(), int(names.size()));
  EXPECT_EQ(events, QStringList({"commands of x", "commands of y", "commands of z", "all of a from none"}));
}

// A table without requests wakes no thread: its idle workers sleep until a request is queued,
// which one of them takes up at once; the stop still ends them.
TEST_F(tAsyncHTTPTest, IdleWorkersSleepUntilARequestComes)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (SampleWorkerThreads().Sleeping < tAsyncHTTPManager::cWorkerCount &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  const tWorkerThreads before = SampleWorkerThreads();
  ASSERT_EQ(before.Count, tAsyncHTTPManager::cWorkerCount);
  ASSERT_EQ(before.Sleeping, tAsyncHTTPManager::cWorkerCount);
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  const tWorkerThreads after = SampleWorkerThreads();
  EXPECT_EQ(after.Sleeps, before.Sleeps) << "idle workers woke up";

  bool responded = false;
  auto request = NewPost(1);
  request->OnResponse = [&](tAsyncHTTPSend*) { responded = true; };
  ASSERT_TRUE(Table().Start(request));
  ASSERT_TRUE(WaitFor([&] { return responded; }));
  gAsyncHTTPManager.reset();
  EXPECT_EQ(SampleWorkerThreads().Count, 0);
}

// What an exchange brings back, by the answer's kind.
TEST_F(tAsyncHTTPTest, ExchangeResults)
{
  struct tCase
  {
    const char* What;
    tHTTPRequestMethod Method;
    tScript Script;
    int Code;
    QString Text;
    QByteArray Body;
    bool SocketError;
  };
  tScript failing;
  failing.Status = 500;
  failing.Body = "oops";
  failing.UseBody = true;
  tScript ok;
  ok.Body = "fine";
  ok.UseBody = true;
  tScript dropped;
  dropped.Drop = true;
  tScript huge;
  huge.StreamBytes = tAsyncHTTPSend::cMaxResponseBytes + 1;
  const tCase cases[] = {
      {"500 keeps code, text and body", tHTTPRequestMethod::hrmPost, failing, 500, "Internal Server Error", "oops",
       false},
      {"200", tHTTPRequestMethod::hrmPost, ok, 200, "OK", "fine", false},
      {"HEAD", tHTTPRequestMethod::hrmHead, ok, 200, "OK", {}, false},
      {"dropped connection", tHTTPRequestMethod::hrmPost, dropped, -1, "", {}, true},
      {"answer beyond the bound", tHTTPRequestMethod::hrmPost, huge, -1, "", {}, true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.What);
    fService.ClearScripts();
    fService.ScriptRaw(c.Script);
    auto request = Table().GetNewRequest(fService.ApiUrl(), c.Method);
    if (c.Method == tHTTPRequestMethod::hrmHead) {
      EXPECT_EQ(request->RequestDocument(), nullptr);
      EXPECT_EQ(request->ResponseDocument(), nullptr);
    } else {
      request->RequestDocument()->write("raw");
    }
    bool done = false;
    int code = 0;
    QString text;
    QString exception;
    QByteArray body;
    request->OnResponse = [&](tAsyncHTTPSend* aSender) {
      done = true;
      code = aSender->ResponseCode();
      text = aSender->ResponseText();
      exception = aSender->ExceptionText();
      if (aSender->ResponseDocument())
        body = aSender->ResponseDocument()->data();
    };
    ASSERT_TRUE(Table().Start(request));
    ASSERT_TRUE(WaitFor([&] { return done; }, 60000));
    EXPECT_EQ(code, c.Code);
    EXPECT_EQ(text, c.Text);
    EXPECT_EQ(body, c.Body);
    if (c.SocketError)
      EXPECT_TRUE(exception.startsWith(QStringLiteral("Socket error: "))) << exception.toStdString();
    else
      EXPECT_EQ(exception, QString());
  }
  // The posts carried the program's user agent and none of the headers libcurl adds of itself.
  const auto requests = fService.Requests();
  ASSERT_FALSE(requests.empty());
  const auto& post = requests.front();
  EXPECT_FALSE(post.HeaderPresent("Content-Type"));
  EXPECT_FALSE(post.HeaderPresent("Expect"));
  bool agent = false;
  for (const auto& header : post.Headers)
    if (header.first.compare("User-Agent", Qt::CaseInsensitive) == 0)
      agent = header.second == gProgramVersion.FullText().toUtf8();
  EXPECT_TRUE(agent);
}

// A port nobody listens on, an address off the machine and plain http elsewhere than the
// loopback all end as transport failures.
TEST_F(tAsyncHTTPTest, TransportFailures)
{
  QString closedPort;
  {
    tFakeCloudService gone;
    closedPort = gone.ApiUrl();
  }
  const QString urls[] = {closedPort, QStringLiteral("https://cloud.korvane.example/api/1.2"),
                          QStringLiteral("http://cloud.korvane.example/api/1.2"),
                          QStringLiteral("ftp://127.0.0.1/file")};
  for (const QString& url : urls) {
    SCOPED_TRACE(url.toStdString());
    auto request = Table().GetNewRequest(url, tHTTPRequestMethod::hrmPost);
    bool done = false;
    request->OnResponse = [&](tAsyncHTTPSend* aSender) {
      done = true;
      EXPECT_EQ(aSender->ResponseCode(), -1);
      EXPECT_EQ(aSender->ResponseText(), QString());
      EXPECT_EQ(aSender->Response(), nullptr);
      EXPECT_TRUE(aSender->ExceptionText().startsWith(QStringLiteral("Socket error: ")))
          << aSender->ExceptionText().toStdString();
    };
    ASSERT_TRUE(Table().Start(request));
    ASSERT_TRUE(WaitFor([&] { return done; }));
  }
}

// Message 1285 carries the network-activity flag, and only when it changes.
TEST_F(tAsyncHTTPTest, NetworkActivityMessages)
{
  std::vector<std::pair<int, int>> messages;
  tOSMessageHandler handler([&](int aMessageID, int aData1, intptr_t) { messages.emplace_back(aMessageID, aData1); });
  SetAsyncHTTPMessageHandler(&handler);
  fService.Script(QString(), Held());
  auto first = NewPost(3);
  auto second = NewPost(3);
  ASSERT_TRUE(Table().Start(first));
  ASSERT_TRUE(Table().Start(second));
  ASSERT_TRUE(fService.WaitForHeld(2));
  fService.ReleaseHeld();
  ASSERT_TRUE(WaitFor([&] { return Table().RequestCount() == 0; }));
  ASSERT_TRUE(WaitFor([&] { return messages.size() >= 2; }));
  QCoreApplication::processEvents();
  SetAsyncHTTPMessageHandler(nullptr);
  EXPECT_EQ(messages, (std::vector<std::pair<int, int>>{{1285, 1}, {1285, 0}}));
}

// Shutdown while the server still holds an exchange open: the table returns, nothing is delivered.
TEST_F(tAsyncHTTPTest, ShutdownDuringAnOpenExchange)
{
  fService.Script(QString(), Held());
  bool responded = false;
  auto request = NewPost(1);
  request->OnResponse = [&](tAsyncHTTPSend*) { responded = true; };
  auto pending = std::vector<std::unique_ptr<tAsyncHTTPSend>>();
  ASSERT_TRUE(Table().Start(request));
  ASSERT_TRUE(fService.WaitForHeld(1));
  for (int i = 0; i < 10; ++i) {  // more than the workers take: some stay pending
    auto more = NewPost(1);
    more->OnResponse = [&](tAsyncHTTPSend*) { responded = true; };
    ASSERT_TRUE(Table().Start(more));
  }
  gAsyncHTTPManager.reset();
  EXPECT_EQ(fService.HeldCount() > 0, true);  // still held: the table did not wait for the server
  fService.ReleaseHeld();
  QCoreApplication::processEvents();
  EXPECT_FALSE(responded);
}

// Shutdown while a delivery is queued to the main thread and no event loop runs: the table
// returns, and the abandoned handler never runs.
TEST_F(tAsyncHTTPTest, ShutdownWithAQueuedDelivery)
{
  bool responded = false;
  auto request = NewPost(1);
  request->OnResponse = [&](tAsyncHTTPSend*) { responded = true; };
  tAsyncHTTPSend* raw = request.get();
  ASSERT_TRUE(Table().Start(request));
  // No events are processed here: the worker waits in its synchronised call.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (raw->ExecutionState() != tExecutionState::esProcessing && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_EQ(raw->ExecutionState(), tExecutionState::esProcessing);
  gAsyncHTTPManager.reset();
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_FALSE(responded);
}

}  // namespace
