#pragma once
// The process-wide table of asynchronous HTTP requests: callers create a request, fill its body,
// purpose number and events, and hand it to the table; four worker threads perform the
// exchanges over libcurl, and the events run on the main thread while the worker waits.
//
// Ownership: the caller owns a request from GetNewRequest until Start returns True; from then on
// the table owns it and frees it (a worker after delivery, CancelAll while it is still pending,
// or the table's destructor). The caller may keep the raw pointer only to compare it with an
// event's sender or to pass it to Cancel while the request is in the table.
//
// Shutdown: the destructor stops the workers, frees pending requests, aborts running exchanges
// and delivers nothing more (a delivery already queued to the main thread is abandoned and its
// handler never runs); then it joins the workers. It never waits for the main thread.

#include "foundation/uBasicDef.h"

#include <QBuffer>
#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class tOSMessageHandler;
typedef void CURL;

enum class tHTTPRequestMethod : uint8_t { hrmPost, hrmHead };
KV_ENUM_LAST(tHTTPRequestMethod, hrmHead)

enum class tExecutionState : uint8_t { esPending, esRunning, esProcessing, esFinished };
KV_ENUM_LAST(tExecutionState, esFinished)

// Request purposes outside the online service's commands (0 to 26).
inline constexpr int cRequestTypeAnalytics = 101;
inline constexpr int cRequestTypeLiveInfo = 103;
inline constexpr int cRequestTypeUpdateCheck = 104;
inline constexpr int cRequestTypeDownloadList = 106;
// Purposes 0 to 100 count as command requests.
inline constexpr int cLastCommandRequestType = 100;

// The message posted when the network-activity flag changes (data 1: the flag as 0 or 1).
inline constexpr int cMessageNetworkActivity = 1285;

// The status line and header lines of an exchange's last response.
struct tHTTPResponse
{
  int StatusCode = -1;
  QString StatusText;
  QList<QByteArray> Headers;
};

class tAsyncHTTPSend
{
public:
  using tRequestEvent = std::function<void(tAsyncHTTPSend* aSender)>;

  // An answer body larger than this ends the exchange as a transport failure.
  static constexpr qint64 cMaxResponseBytes = 64 * 1024 * 1024;

  tAsyncHTTPSend(const QString& aURL, tHTTPRequestMethod aRequestMethod);
  ~tAsyncHTTPSend();
  tAsyncHTTPSend(const tAsyncHTTPSend&) = delete;
  tAsyncHTTPSend& operator=(const tAsyncHTTPSend&) = delete;

  const QString& URL() const { return fURL; }
  tHTTPRequestMethod RequestMethod() const { return fRequestMethod; }
  tExecutionState ExecutionState() const { return fExecutionState.load(); }
  void SetExecutionState(tExecutionState aValue) { fExecutionState.store(aValue); }
  // The request's own libcurl handle; callers may set options on it before Start.
  CURL* RequestNative() const { return fRequestNative; }
  int RequestType() const { return fRequestType.load(); }
  void SetRequestType(int aValue) { fRequestType.store(aValue); }
  // The POST body; nullptr for HEAD.
  QBuffer* RequestDocument() const { return fRequestDocument.get(); }
  bool Cancelled() const { return fCancelled.load(); }
  void SetCancelled(bool aValue) { fCancelled.store(aValue); }
  // Empty before the exchange and after a transport failure.
  const std::shared_ptr<const tHTTPResponse>& Response() const { return fResponse; }
  // The answer body; nullptr for HEAD.
  QBuffer* ResponseDocument() const { return fResponseDocument.get(); }
  int ResponseCode() const { return fResponseCode; }
  const QString& ResponseText() const { return fResponseText; }
  const QString& ExceptionText() const { return fExceptionText; }
  // The status of the exchange: Execute sets it; a harness that plays an answer without an
  // exchange sets it too.
  void SetResponseStatus(int aCode, const QString& aText)
  {
    fResponseCode = aCode;
    fResponseText = aText;
  }
  double Timestamp() const { return fTimestamp; }
  void SetTimestamp(double aValue) { fTimestamp = aValue; }
  // True once the main thread has begun handing the answer to OnResponse.
  bool DeliveryStarted() const { return fDeliveryStarted.load(); }
  void SetDeliveryStarted() { fDeliveryStarted.store(true); }

  tRequestEvent OnResponse;
  // After this request has ended (and its OnResponse has run): raised on the main thread when, as
  // the event runs, no request of the table (no command request) is unfinished. A request
  // started meanwhile keeps the event back, and the table raises it when the last of those ends:
  // that request's own event stands for it; one that raises none of its own (it was cancelled,
  // or it has no handler of that kind) raises the kept-back event, with itself as the sender.
  // Cancelling the request (or its purpose) drops a kept-back event. When CancelAll frees the
  // requests it waits for before they started and leaves nothing of that kind unfinished, it
  // raises the event itself, with no sender (nullptr).
  tRequestEvent OnAllRequestsComplete;
  tRequestEvent OnAllCommandRequestsComplete;

  // Performs the exchange (on a worker). aAbort, when given and set, ends a running exchange
  // early as a transport failure (the table's shutdown).
  void Execute(const std::atomic<bool>* aAbort = nullptr);

private:
  QString fURL;
  tHTTPRequestMethod fRequestMethod;
  std::atomic<tExecutionState> fExecutionState{tExecutionState::esPending};
  CURL* fRequestNative = nullptr;
  std::atomic<int> fRequestType{-1};
  std::unique_ptr<QBuffer> fRequestDocument;
  std::atomic<bool> fCancelled{false};
  std::atomic<bool> fDeliveryStarted{false};
  std::shared_ptr<const tHTTPResponse> fResponse;
  std::unique_ptr<QBuffer> fResponseDocument;
  int fResponseCode = -1;
  QString fResponseText;
  QString fExceptionText;
  double fTimestamp = 0;
};

class tAsyncHTTPManager
{
public:
  static constexpr int cSlotCount = 100;
  static constexpr int cWorkerCount = 4;
  static constexpr const char* cWorkerThreadName = "kv-http";
  // A finished request keeps its slot this long. An idle worker sleeps until a request is
  // pending or the table stops: a table without requests wakes no thread.
  static constexpr int cSlotHoldMS = 100;
  // Tests: how long a finished request keeps its slot (cSlotHoldMS unless set), so that a test can
  // hold every worker until its own step, whatever the machine's speed.
  void SetSlotHoldMS(int aMS) { fSlotHoldMS.store(aMS, std::memory_order_relaxed); }

  // Empties the slots and starts the workers.
  tAsyncHTTPManager();
  ~tAsyncHTTPManager();
  tAsyncHTTPManager(const tAsyncHTTPManager&) = delete;
  tAsyncHTTPManager& operator=(const tAsyncHTTPManager&) = delete;

  // A new request, not yet in the table.
  std::unique_ptr<tAsyncHTTPSend> GetNewRequest(const QString& aURL, tHTTPRequestMethod aRequestMethod);
  // Puts the request into the lowest free slot: True, and the table owns it (aRequest becomes
  // empty). False when every slot is occupied (aRequest keeps it). Either way the
  // network-activity flag becomes True.
  bool Start(std::unique_ptr<tAsyncHTTPSend>& aRequest);
  // Sets Cancelled of a request in the table: True; False when it is not in the table.
  bool Cancel(const tAsyncHTTPSend* aRequest);
  // Cancels every request of that purpose (every request when negative); pending ones leave the
  // table and are freed at once. Completion events of other purposes that were kept back for the
  // freed requests are raised here (main thread) when nothing of their kind is left unfinished.
  void CancelAll(int aRequestType);
  bool IsCommandPending(int aRequestType) const;
  int RequestCount() const;
  // Requests waiting for a worker or in an exchange.
  int RequestCountPending() const;
  // Requests whose answer has arrived but has not yet been handed to the main thread's
  // OnResponse (a handler that is running does not count itself).
  int RequestCountAwaitingDelivery() const;
  bool NetworkActivity() const;

  // Internal steps of the workers (public for the tests).
  bool RemoveFromList(const tAsyncHTTPSend* aRequest);
  bool SetExecutionState(tAsyncHTTPSend* aRequest, tExecutionState aState);
  tAsyncHTTPSend* TakeNextPending();
  // The requests not yet finished, and how many of them have a command purpose (0 to 100).
  void CountUnfinished(int& aUnfinished, int& aUnfinishedCommands) const;
  // Synchronised calls queued to the main thread and not yet taken (of every table).
  static int DeliveriesWaiting();

  struct tHandshake;

private:
  void WorkerLoop();
  // Runs aProc on the main thread while this worker waits (directly on the main thread).
  // False when the table stopped before the call started: aProc then never runs.
  bool Synchronize(const std::function<void()>& aProc);
  // Under fLock: the flag from the slots; returns whether it changed.
  bool UpdateActivityLocked();
  void SetActivityLocked(bool aValue, bool& aChanged);
  void PostActivity(bool aValue);
  int SlotOfLocked(const tAsyncHTTPSend* aRequest) const;
  void CountUnfinishedLocked(int& aUnfinished, int& aUnfinishedCommands) const;
  bool HasKeptBackLocked(bool aCommands) const;
  // On the main thread: raises aRequest's completion event of one kind, or the events kept back
  // for it, when the table has nothing unfinished of that kind; otherwise keeps aRequest's own
  // event back.
  void RaiseCompletion(tAsyncHTTPSend* aRequest, bool aCommands);

  // A completion event that found the table busy when it ran. Origin is the request whose event
  // it is while that request is in the table (nullptr once it has left).
  struct tKeptBackCompletion
  {
    const tAsyncHTTPSend* Origin = nullptr;
    int RequestType = -1;
    bool Commands = false;
    tAsyncHTTPSend::tRequestEvent Event;
  };

  mutable std::mutex fLock;
  std::array<tAsyncHTTPSend*, cSlotCount> fSlots{};
  std::vector<std::thread> fWorkers;
  bool fNetworkActivity = false;
  bool fStop = false;
  std::atomic<bool> fAbort{false};
  std::atomic<int> fSlotHoldMS{cSlotHoldMS};
  // Signalled when a request becomes pending (Start) and when the table stops; what it stands
  // for is read under fLock.
  std::condition_variable fWorkerSignal;
  std::vector<std::shared_ptr<tHandshake>> fHandshakes;
  std::vector<tKeptBackCompletion> fKeptBack;
};

// The process-wide table: created and freed by the program block's unit steps.
extern std::unique_ptr<tAsyncHTTPManager> gAsyncHTTPManager;

// The handler through which message 1285 is posted; the kernel installs its message handler
// when it creates it and clears it before freeing it.
void SetAsyncHTTPMessageHandler(tOSMessageHandler* aHandler);

// ---------------------------------------------------------------------------------------------
// Addresses

// The online service's request address: the contact information's API address, or, under a
// test's override, the override base followed by "api/" and the interface version.
QString OnlineApiAddress();
// A base such as "http://127.0.0.1:8080/" under which the online addresses are placed (plain
// http is accepted only for 127.0.0.1); empty restores the real addresses.
void SetOnlineAddressOverride(const QString& aBase);
QString OnlineAddressOverride();

// With the environment variable KV_HTTP_LOOPBACK_ONLY=1 (set for every test), an exchange with
// any host other than 127.0.0.1 fails before libcurl runs.
bool HTTPLoopbackOnly();
// Why an address may not be reached (empty when it may): only https, and plain http on
// 127.0.0.1; under the loopback-only switch only 127.0.0.1.
QString RefusedAddress(const QString& aURL);
