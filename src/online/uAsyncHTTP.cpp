#include "online/uAsyncHTTP.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Notify.h"
#include "foundation/uOSCommon_OS.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QUrl>

#include <curl/curl.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <exception>

std::unique_ptr<tAsyncHTTPManager> gAsyncHTTPManager;

namespace {

// Moves the items aMatch selects from aFrom to the end of aTo, keeping the order of both.
template <class tItem, class tMatch>
void MoveOutIf(std::vector<tItem>& aFrom, std::vector<tItem>& aTo, tMatch aMatch)
{
  for (auto it = aFrom.begin(); it != aFrom.end();)
    if (aMatch(*it)) {
      aTo.push_back(std::move(*it));
      it = aFrom.erase(it);
    } else {
      ++it;
    }
}

std::atomic<tOSMessageHandler*> gHTTPMessageHandler{nullptr};

std::mutex gAddressLock;
QString gAddressOverride;

void GlobalInit()
{
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// What one exchange collects from libcurl's callbacks.
struct tTransfer
{
  QBuffer* Body = nullptr;
  qint64 Received = 0;
  bool TooLarge = false;
  const std::atomic<bool>* Abort = nullptr;
  std::shared_ptr<tHTTPResponse> Response;
};

size_t WriteBody(char* aData, size_t aSize, size_t aCount, void* aUser)
{
  auto* transfer = static_cast<tTransfer*>(aUser);
  const size_t bytes = aSize * aCount;
  if (transfer->Received + qint64(bytes) > tAsyncHTTPSend::cMaxResponseBytes) {
    transfer->TooLarge = true;
    return 0;  // libcurl ends the transfer with a write error
  }
  transfer->Received += qint64(bytes);
  if (transfer->Body)
    transfer->Body->write(aData, qint64(bytes));
  return bytes;
}

// Status lines start a new response (an interim answer is replaced by the final one); other
// lines are kept as headers.
size_t ReadHeader(char* aData, size_t aSize, size_t aCount, void* aUser)
{
  auto* transfer = static_cast<tTransfer*>(aUser);
  const size_t bytes = aSize * aCount;
  QByteArray line(aData, qsizetype(bytes));
  while (line.endsWith('\n') || line.endsWith('\r'))
    line.chop(1);
  if (line.startsWith("HTTP/")) {
    transfer->Response = std::make_shared<tHTTPResponse>();
    const qsizetype first = line.indexOf(' ');
    if (first > 0) {
      const qsizetype second = line.indexOf(' ', first + 1);
      bool ok = false;
      const int code = line.mid(first + 1, second < 0 ? -1 : second - first - 1).toInt(&ok);
      transfer->Response->StatusCode = ok ? code : -1;
      if (second > 0)
        transfer->Response->StatusText = QString::fromUtf8(line.mid(second + 1));
    }
  } else if (!line.isEmpty() && transfer->Response && transfer->Response->Headers.size() < 1000) {
    transfer->Response->Headers.append(line);
  }
  return bytes;
}

int Progress(void* aUser, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
  const auto* transfer = static_cast<const tTransfer*>(aUser);
  return transfer->Abort && transfer->Abort->load() ? 1 : 0;
}

}  // namespace

// The reason an address may not be used: only https, and plain http on 127.0.0.1; with the
// loopback-only switch only 127.0.0.1.
QString RefusedAddress(const QString& aURL)
{
  const QUrl url(aURL);
  const QString scheme = url.scheme().toLower();
  const bool loopback = url.host() == QLatin1String("127.0.0.1");
  if (scheme != QLatin1String("https") && !(scheme == QLatin1String("http") && loopback))
    return QStringLiteral("unsupported address: ") + aURL;
  if (!loopback && HTTPLoopbackOnly())
    return QStringLiteral("only the loopback address may be reached here: ") + url.host();
  return QString();
}

// ---------------------------------------------------------------------------------------------
// tAsyncHTTPSend

tAsyncHTTPSend::tAsyncHTTPSend(const QString& aURL, tHTTPRequestMethod aRequestMethod)
    : fURL(aURL), fRequestMethod(aRequestMethod)
{
  GlobalInit();
  fRequestNative = curl_easy_init();
  if (fRequestNative) {
    curl_easy_setopt(fRequestNative, CURLOPT_USERAGENT, gProgramVersion.FullText().toUtf8().constData());
    curl_easy_setopt(fRequestNative, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(fRequestNative, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(fRequestNative, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(fRequestNative, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(fRequestNative, CURLOPT_NOPROXY, "127.0.0.1");
    curl_easy_setopt(fRequestNative, CURLOPT_PROTOCOLS_STR, "http,https");
  }
  if (fRequestMethod == tHTTPRequestMethod::hrmPost) {
    fRequestDocument = std::make_unique<QBuffer>();
    fRequestDocument->open(QIODevice::ReadWrite);
    fResponseDocument = std::make_unique<QBuffer>();
    fResponseDocument->open(QIODevice::ReadWrite);
  }
}

tAsyncHTTPSend::~tAsyncHTTPSend()
{
  if (fRequestNative)
    curl_easy_cleanup(fRequestNative);
}

void tAsyncHTTPSend::Execute(const std::atomic<bool>* aAbort)
{
  fResponse.reset();
  tTransfer transfer;
  transfer.Abort = aAbort;
  if (fResponseDocument) {
    fResponseDocument->buffer().clear();
    fResponseDocument->seek(0);
    transfer.Body = fResponseDocument.get();
  }

  QString failure = RefusedAddress(fURL);
  if (failure.isEmpty() && !fRequestNative)
    failure = QStringLiteral("the HTTP client could not be created");
  if (failure.isEmpty()) {
    CURL* curl = fRequestNative;
    const QByteArray url = fURL.toUtf8();
    QByteArray body;
    curl_slist* headers = nullptr;
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &ReadHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    if (fRequestMethod == tHTTPRequestMethod::hrmPost) {
      fRequestDocument->seek(0);
      body = fRequestDocument->readAll();
      curl_easy_setopt(curl, CURLOPT_NOBODY, 0L);
      curl_easy_setopt(curl, CURLOPT_POST, 1L);
      curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
      curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
      // No header of our own: the two that libcurl adds to a POST are taken away.
      headers = curl_slist_append(headers, "Content-Type:");
      headers = curl_slist_append(headers, "Expect:");
    } else {
      curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    const CURLcode code = curl_easy_perform(curl);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, nullptr);
    curl_slist_free_all(headers);
    if (code != CURLE_OK) {
      if (transfer.TooLarge)
        failure = QStringLiteral("the answer is larger than %1 bytes").arg(cMaxResponseBytes);
      else if (aAbort && aAbort->load())
        failure = QStringLiteral("the exchange was stopped");
      else
        failure = errorBuffer[0] ? QString::fromUtf8(errorBuffer) : QString::fromUtf8(curl_easy_strerror(code));
    }
  }

  if (!failure.isEmpty()) {
    fExceptionText = QStringLiteral("Socket error: ") + failure;
    if (fResponseDocument) {
      fResponseDocument->buffer().clear();
      fResponseDocument->seek(0);
    }
    return;
  }
  if (transfer.Response) {
    fResponse = transfer.Response;
    fResponseCode = fResponse->StatusCode;
    fResponseText = fResponse->StatusText;
  }
  if (fResponseDocument)
    fResponseDocument->seek(0);
}

// ---------------------------------------------------------------------------------------------
// tAsyncHTTPManager

// One synchronised call: the worker waits until the main thread has run it, or until the
// table's stop abandons it before it started.
struct tAsyncHTTPManager::tHandshake
{
  std::mutex Lock;
  std::condition_variable Signal;
  const std::function<void()>* Proc = nullptr;  // on the waiting worker's stack
  bool Started = false;
  bool Done = false;
  bool Abandoned = false;
};

namespace {

// The calls queued to the main thread, oldest first. The main thread takes each call from here,
// under this lock, so that every hand-over between the threads goes through locks of our own.
std::mutex gDeliveryLock;
std::deque<std::shared_ptr<tAsyncHTTPManager::tHandshake>> gDeliveries;

// Runs the oldest call that was not abandoned (an abandoned one is only dropped); False when
// none was waiting.
bool DeliverNext()
{
  std::shared_ptr<tAsyncHTTPManager::tHandshake> handshake;
  const std::function<void()>* proc = nullptr;
  while (!proc) {
    {
      std::lock_guard lock(gDeliveryLock);
      if (gDeliveries.empty())
        return false;
      handshake = std::move(gDeliveries.front());
      gDeliveries.pop_front();
    }
    std::lock_guard lock(handshake->Lock);
    if (!handshake->Abandoned) {
      handshake->Started = true;
      proc = handshake->Proc;
    }
  }
  try {
    (*proc)();
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtExceptionInternal, QStringLiteral("tAsyncHTTPManager.Synchronize"), e);
  }
  std::lock_guard lock(handshake->Lock);
  handshake->Done = true;
  handshake->Signal.notify_all();
  return true;
}

// Every waiting call, oldest first. A call may run a nested event loop, which delivers the
// calls queued meanwhile (and possibly the rest of these): each is taken from the queue once.
void DeliverAll()
{
  while (DeliverNext()) {
  }
}

// The main thread's receiver of the calls. A worker never calls into Qt to wake the main thread
// (posting an event from several threads goes through Qt's own locks, which the thread
// sanitizer cannot see): it writes a byte into a pipe whose reading end a socket notifier of the
// main thread watches. Made on the main thread once the application object exists, and kept for
// the process (a wake may still arrive after a table has gone).
class tDeliveryReceiver : public QObject
{
public:
  tDeliveryReceiver()
  {
    if (::pipe2(fPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
      fPipe[0] = fPipe[1] = -1;
      return;
    }
    auto* notifier = new QSocketNotifier(fPipe[0], QSocketNotifier::Read, this);
    QObject::connect(notifier, &QSocketNotifier::activated, this, [this] { Drain(); });
  }
  ~tDeliveryReceiver() override
  {
    for (int fd : fPipe)
      if (fd >= 0)
        ::close(fd);
  }
  tDeliveryReceiver(const tDeliveryReceiver&) = delete;
  tDeliveryReceiver& operator=(const tDeliveryReceiver&) = delete;

  bool IsValid() const { return fPipe[1] >= 0; }
  // Any thread. A full pipe already holds a wake the main thread has yet to read.
  void Wake() const
  {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(fPipe[1], &byte, 1);
  }

private:
  void Drain()
  {
    char buffer[256];
    while (::read(fPipe[0], buffer, sizeof buffer) > 0) {
    }
    DeliverAll();
  }

  int fPipe[2] = {-1, -1};
};

std::mutex gReceiverLock;
tDeliveryReceiver* gReceiver = nullptr;
QCoreApplication* gReceiverApp = nullptr;

// On the main thread of an existing application object: makes its receiver when there is none.
void EnsureDeliveryReceiver()
{
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread())
    return;
  std::lock_guard lock(gReceiverLock);
  if (gReceiverApp == app && gReceiver)
    return;
  auto* receiver = new tDeliveryReceiver;
  if (!receiver->IsValid()) {
    delete receiver;
    return;
  }
  gReceiver = receiver;  // kept for the process
  gReceiverApp = app;
}

const tDeliveryReceiver* DeliveryReceiver(QCoreApplication* aApp)
{
  std::lock_guard lock(gReceiverLock);
  return gReceiverApp == aApp ? gReceiver : nullptr;
}

}  // namespace

tAsyncHTTPManager::tAsyncHTTPManager()
{
  GlobalInit();
  EnsureDeliveryReceiver();
  fWorkers.reserve(cWorkerCount);
  for (int i = 0; i < cWorkerCount; ++i)
    fWorkers.emplace_back([this] { WorkerLoop(); });
}

tAsyncHTTPManager::~tAsyncHTTPManager()
{
  std::vector<tAsyncHTTPSend*> pending;
  std::vector<std::shared_ptr<tHandshake>> handshakes;
  {
    std::lock_guard lock(fLock);
    fStop = true;
    fAbort.store(true);
    for (auto& slot : fSlots)
      if (slot && slot->ExecutionState() == tExecutionState::esPending) {
        slot->SetCancelled(true);
        pending.push_back(slot);
        slot = nullptr;
      }
    handshakes = fHandshakes;
  }
  for (tAsyncHTTPSend* request : pending)
    delete request;
  // A delivery that has not started on the main thread never will.
  for (const auto& handshake : handshakes) {
    std::lock_guard lock(handshake->Lock);
    if (!handshake->Started)
      handshake->Abandoned = true;
    handshake->Signal.notify_all();
  }
  fWorkerSignal.notify_all();
  for (std::thread& worker : fWorkers)
    worker.join();
  for (auto& slot : fSlots) {
    delete slot;
    slot = nullptr;
  }
}

std::unique_ptr<tAsyncHTTPSend> tAsyncHTTPManager::GetNewRequest(const QString& aURL, tHTTPRequestMethod aRequestMethod)
{
  return std::make_unique<tAsyncHTTPSend>(aURL, aRequestMethod);
}

bool tAsyncHTTPManager::Start(std::unique_ptr<tAsyncHTTPSend>& aRequest)
{
  if (!aRequest)
    return false;
  // The table may have been made before the application object.
  EnsureDeliveryReceiver();
  bool started = false;
  bool changed = false;
  {
    std::lock_guard lock(fLock);
    if (!fStop)
      for (auto& slot : fSlots)
        if (!slot) {
          aRequest->SetExecutionState(tExecutionState::esPending);
          slot = aRequest.release();
          started = true;
          break;
        }
    SetActivityLocked(true, changed);
  }
  // Wakes the idle workers (all: the signal is shared with a worker's slot hold, which would
  // swallow a single wake).
  if (started)
    fWorkerSignal.notify_all();
  if (changed)
    PostActivity(true);
  return started;
}

bool tAsyncHTTPManager::Cancel(const tAsyncHTTPSend* aRequest)
{
  std::vector<tKeptBackCompletion> dropped;
  std::lock_guard lock(fLock);
  const int slot = SlotOfLocked(aRequest);
  if (slot < 0)
    return false;
  fSlots[slot]->SetCancelled(true);
  // Its events are no longer wanted, also those kept back.
  MoveOutIf(fKeptBack, dropped, [aRequest](const auto& aKept) { return aKept.Origin == aRequest; });
  return true;
}

void tAsyncHTTPManager::CancelAll(int aRequestType)
{
  std::vector<tAsyncHTTPSend*> freed;
  std::vector<tKeptBackCompletion> dropped;
  std::vector<tKeptBackCompletion> orphaned;
  bool changed = false;
  bool activity = false;
  {
    std::lock_guard lock(fLock);
    for (auto& slot : fSlots)
      if (slot && (aRequestType < 0 || slot->RequestType() == aRequestType)) {
        slot->SetCancelled(true);
        if (slot->ExecutionState() == tExecutionState::esPending) {
          freed.push_back(slot);
          slot = nullptr;
        }
      }
    // Kept-back events of that purpose go too: their handlers' owners cancel before they go.
    MoveOutIf(fKeptBack, dropped,
              [aRequestType](const auto& aKept) { return aRequestType < 0 || aKept.RequestType == aRequestType; });
    // The events of other purposes that waited for the requests just freed: a freed request never
    // ends, so where no request of that kind is left unfinished, nothing else would raise them
    // (and a wait for them would end only when cancelled). They are raised below, commands first
    // as a worker raises them.
    if (!freed.empty()) {
      int unfinished = 0;
      int unfinishedCommands = 0;
      CountUnfinishedLocked(unfinished, unfinishedCommands);
      if (unfinishedCommands == 0)
        MoveOutIf(fKeptBack, orphaned, [](const auto& aKept) { return aKept.Commands; });
      if (unfinished == 0)
        MoveOutIf(fKeptBack, orphaned, [](const auto& aKept) { return !aKept.Commands; });
    }
    changed = UpdateActivityLocked();
    activity = fNetworkActivity;
  }
  for (tAsyncHTTPSend* request : freed)
    delete request;
  if (changed)
    PostActivity(activity);
  // No request is left to stand as the sender.
  for (const tKeptBackCompletion& kept : orphaned)
    kept.Event(nullptr);
}

bool tAsyncHTTPManager::IsCommandPending(int aRequestType) const
{
  std::lock_guard lock(fLock);
  for (const tAsyncHTTPSend* slot : fSlots)
    if (slot && slot->RequestType() == aRequestType)
      return true;
  return false;
}

int tAsyncHTTPManager::RequestCount() const
{
  std::lock_guard lock(fLock);
  int count = 0;
  for (const tAsyncHTTPSend* slot : fSlots)
    count += slot ? 1 : 0;
  return count;
}

int tAsyncHTTPManager::RequestCountPending() const
{
  std::lock_guard lock(fLock);
  int count = 0;
  for (const tAsyncHTTPSend* slot : fSlots)
    if (slot &&
        (slot->ExecutionState() == tExecutionState::esPending || slot->ExecutionState() == tExecutionState::esRunning))
      ++count;
  return count;
}

int tAsyncHTTPManager::RequestCountAwaitingDelivery() const
{
  std::lock_guard lock(fLock);
  int count = 0;
  for (const tAsyncHTTPSend* slot : fSlots)
    if (slot && slot->ExecutionState() == tExecutionState::esProcessing && !slot->DeliveryStarted() &&
        slot->OnResponse && !slot->Cancelled())
      ++count;
  return count;
}

bool tAsyncHTTPManager::NetworkActivity() const
{
  std::lock_guard lock(fLock);
  return fNetworkActivity;
}

bool tAsyncHTTPManager::RemoveFromList(const tAsyncHTTPSend* aRequest)
{
  bool changed = false;
  bool activity = false;
  {
    std::lock_guard lock(fLock);
    const int slot = SlotOfLocked(aRequest);
    if (slot < 0) {
      kvAssert(false,
               OSFormat(QStringLiteral("_WARNHTTP_tAsyncHTTPManager.RemoveFromList: error RequestType:%d not found"),
                        {aRequest ? aRequest->RequestType() : -1}));
      return false;
    }
    fSlots[slot] = nullptr;
    // Its address may be used again by a later request.
    for (tKeptBackCompletion& kept : fKeptBack)
      if (kept.Origin == aRequest)
        kept.Origin = nullptr;
    changed = UpdateActivityLocked();
    activity = fNetworkActivity;
  }
  if (changed)
    PostActivity(activity);
  return true;
}

bool tAsyncHTTPManager::SetExecutionState(tAsyncHTTPSend* aRequest, tExecutionState aState)
{
  std::lock_guard lock(fLock);
  if (SlotOfLocked(aRequest) < 0) {
    kvAssert(false,
             OSFormat(QStringLiteral("_WARNHTTP_tAsyncHTTPManager.SetExecutionState: error RequestType:%d not found"),
                      {aRequest ? aRequest->RequestType() : -1}));
    return false;
  }
  aRequest->SetExecutionState(aState);
  return true;
}

tAsyncHTTPSend* tAsyncHTTPManager::TakeNextPending()
{
  std::lock_guard lock(fLock);
  if (fStop)
    return nullptr;
  for (tAsyncHTTPSend* slot : fSlots)
    if (slot && slot->ExecutionState() == tExecutionState::esPending) {
      slot->SetExecutionState(tExecutionState::esRunning);
      return slot;
    }
  return nullptr;
}

void tAsyncHTTPManager::CountUnfinished(int& aUnfinished, int& aUnfinishedCommands) const
{
  std::lock_guard lock(fLock);
  CountUnfinishedLocked(aUnfinished, aUnfinishedCommands);
}

void tAsyncHTTPManager::CountUnfinishedLocked(int& aUnfinished, int& aUnfinishedCommands) const
{
  aUnfinished = 0;
  aUnfinishedCommands = 0;
  for (const tAsyncHTTPSend* slot : fSlots)
    if (slot && slot->ExecutionState() != tExecutionState::esFinished) {
      ++aUnfinished;
      if (slot->RequestType() >= 0 && slot->RequestType() <= cLastCommandRequestType)
        ++aUnfinishedCommands;
    }
}

bool tAsyncHTTPManager::HasKeptBackLocked(bool aCommands) const
{
  return std::any_of(fKeptBack.begin(), fKeptBack.end(),
                     [aCommands](const tKeptBackCompletion& aKept) { return aKept.Commands == aCommands; });
}

void tAsyncHTTPManager::RaiseCompletion(tAsyncHTTPSend* aRequest, bool aCommands)
{
  const tAsyncHTTPSend::tRequestEvent& own =
      aCommands ? aRequest->OnAllCommandRequestsComplete : aRequest->OnAllRequestsComplete;
  const bool raisesOwn = own && !aRequest->Cancelled();
  std::vector<tKeptBackCompletion> taken;
  {
    std::lock_guard lock(fLock);
    int unfinished = 0;
    int unfinishedCommands = 0;
    CountUnfinishedLocked(unfinished, unfinishedCommands);
    if ((aCommands ? unfinishedCommands : unfinished) != 0) {
      // A request started since this one ended: the event waits for it.
      if (raisesOwn)
        fKeptBack.push_back({aRequest, aRequest->RequestType(), aCommands, own});
      return;
    }
    MoveOutIf(fKeptBack, taken, [aCommands](const auto& aKept) { return aKept.Commands == aCommands; });
  }
  if (raisesOwn) {
    own(aRequest);
    return;
  }
  // This request raises nothing of its own (cancelled, or without a handler): the events kept
  // back for it are raised now, or no wait for them would ever end.
  for (const tKeptBackCompletion& kept : taken)
    kept.Event(aRequest);
}

int tAsyncHTTPManager::SlotOfLocked(const tAsyncHTTPSend* aRequest) const
{
  if (!aRequest)
    return -1;
  for (int i = 0; i < cSlotCount; ++i)
    if (fSlots[i] == aRequest)
      return i;
  return -1;
}

void tAsyncHTTPManager::SetActivityLocked(bool aValue, bool& aChanged)
{
  aChanged = fNetworkActivity != aValue;
  fNetworkActivity = aValue;
}

bool tAsyncHTTPManager::UpdateActivityLocked()
{
  bool occupied = false;
  for (const tAsyncHTTPSend* slot : fSlots)
    occupied = occupied || slot != nullptr;
  bool changed = false;
  SetActivityLocked(occupied, changed);
  return changed;
}

void tAsyncHTTPManager::PostActivity(bool aValue)
{
  if (tOSMessageHandler* handler = gHTTPMessageHandler.load())
    handler->PostMessage(cMessageNetworkActivity, aValue ? 1 : 0, 0);
}

int tAsyncHTTPManager::DeliveriesWaiting()
{
  std::lock_guard lock(gDeliveryLock);
  return int(gDeliveries.size());
}

bool tAsyncHTTPManager::Synchronize(const std::function<void()>& aProc)
{
  QCoreApplication* app = QCoreApplication::instance();
  if (!app)
    return false;
  if (QThread::currentThread() == app->thread()) {
    try {
      aProc();
    } catch (const std::exception& e) {
      OSShowException(tOSMessageType::omtExceptionInternal, QStringLiteral("tAsyncHTTPManager.Synchronize"), e);
    }
    return true;
  }
  auto handshake = std::make_shared<tHandshake>();
  handshake->Proc = &aProc;
  {
    std::lock_guard lock(fLock);
    if (fStop)
      return false;
    fHandshakes.push_back(handshake);
  }
  {
    std::lock_guard lock(gDeliveryLock);
    gDeliveries.push_back(handshake);
  }
  // A call abandoned by the stop may still be queued after the table is gone: it finds its
  // handshake abandoned and runs nothing.
  if (const tDeliveryReceiver* receiver = DeliveryReceiver(app))
    receiver->Wake();
  else
    QMetaObject::invokeMethod(
        app, [] { DeliverAll(); }, Qt::QueuedConnection);
  bool delivered = false;
  {
    std::unique_lock lock(handshake->Lock);
    handshake->Signal.wait(lock, [&] { return handshake->Done || handshake->Abandoned; });
    delivered = handshake->Done;
  }
  std::lock_guard lock(fLock);
  std::erase(fHandshakes, handshake);
  return delivered;
}

void tAsyncHTTPManager::WorkerLoop()
{
  // The name under which the workers show in the process's thread list.
  pthread_setname_np(pthread_self(), cWorkerThreadName);
  for (;;) {
    tAsyncHTTPSend* request = TakeNextPending();
    if (!request) {
      // Idle: sleeps, with no periodic wake, until Start queues a request or the table stops.
      std::unique_lock lock(fLock);
      fWorkerSignal.wait(lock, [this] {
        return fStop || std::any_of(fSlots.begin(), fSlots.end(), [](const tAsyncHTTPSend* aSlot) {
                 return aSlot && aSlot->ExecutionState() == tExecutionState::esPending;
               });
      });
      if (fStop)
        return;
      continue;
    }

    request->Execute(&fAbort);

    bool stopped = fAbort.load();
    if (!stopped && !request->Cancelled()) {
      SetExecutionState(request, tExecutionState::esProcessing);
      if (request->OnResponse && !request->Cancelled())
        stopped = !Synchronize([request] {
          request->SetDeliveryStarted();
          if (request->OnResponse && !request->Cancelled())
            request->OnResponse(request);
        });
    }
    SetExecutionState(request, tExecutionState::esFinished);

    // The completion events. The count taken here may no longer hold when the call runs on the
    // main thread: a request started there meanwhile is unfinished. So the count is taken again
    // as the call runs; otherwise a wait for the new request (which ends on these events) would
    // end on this earlier completion. The event is then kept back for the request that ends last,
    // which raises it even when it raises nothing of its own (cancelled, or without a handler):
    // else a wait for the earlier request would never end.
    if (!stopped) {
      int unfinished = 0;
      int unfinishedCommands = 0;
      bool keptBackCommands = false;
      bool keptBackAll = false;
      {
        std::lock_guard lock(fLock);
        CountUnfinishedLocked(unfinished, unfinishedCommands);
        keptBackCommands = HasKeptBackLocked(true);
        keptBackAll = HasKeptBackLocked(false);
      }
      const bool cancelled = request->Cancelled();
      if (unfinishedCommands == 0 && ((request->OnAllCommandRequestsComplete && !cancelled) || keptBackCommands))
        stopped = !Synchronize([this, request] { RaiseCompletion(request, true); });
      if (!stopped && unfinished == 0 && ((request->OnAllRequestsComplete && !cancelled) || keptBackAll))
        stopped = !Synchronize([this, request] { RaiseCompletion(request, false); });
    }

    if (!stopped) {
      std::unique_lock lock(fLock);
      fWorkerSignal.wait_for(lock, std::chrono::milliseconds(fSlotHoldMS.load(std::memory_order_relaxed)),
                             [this] { return fStop; });
    }
    RemoveFromList(request);
    delete request;
  }
}

void SetAsyncHTTPMessageHandler(tOSMessageHandler* aHandler)
{
  gHTTPMessageHandler.store(aHandler);
}

// ---------------------------------------------------------------------------------------------
// Addresses

QString OnlineApiAddress()
{
  const QString base = OnlineAddressOverride();
  if (base.isEmpty())
    return gContactInfo.UrlKorvaneCloudApi();
  return base + QStringLiteral("api/") + gContactInfo.fKorvaneCloudUrlVersion;
}

void SetOnlineAddressOverride(const QString& aBase)
{
  std::lock_guard lock(gAddressLock);
  gAddressOverride = aBase;
  if (!gAddressOverride.isEmpty() && !gAddressOverride.endsWith(u'/'))
    gAddressOverride += u'/';
}

QString OnlineAddressOverride()
{
  std::lock_guard lock(gAddressLock);
  return gAddressOverride;
}

bool HTTPLoopbackOnly()
{
  return qgetenv("KV_HTTP_LOOPBACK_ONLY") == "1";
}
