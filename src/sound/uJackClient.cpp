#include "sound/uJackClient.h"

#include "foundation/uThreadSanitizer.h"
#include "sound/uMidiSystem.h"

#include <jack/jack.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

struct tJackClient::tState
{
  // Open while not null; read and written under gLock.
  jack_client_t* Client = nullptr;
  // The server's life the client was opened in (see gServerLife).
  uint64_t ServerLife = 0;
  std::atomic<bool> Gone{false};
  // Raised as the library's thread that heard the client's server end has ended (see
  // tLibraryThreadEnd).
  std::shared_ptr<std::atomic<bool>> HearerEnded = std::make_shared<std::atomic<bool>>(false);
  // Under gLock: when the owner first found the client's server gone while its hearing thread had
  // not ended yet (that thread is given cHearerWait before the client is closed without it).
  std::optional<std::chrono::steady_clock::time_point> GoneSeen;

  bool IsGone() const;

  void Tell()
  {
    if (!Told.exchange(true, std::memory_order_acq_rel) && OnGone)
      OnGone();
  }

  tGoneHook OnGone;

private:
  std::atomic<bool> Told{false};
};

namespace {

// Held while a client is opened or closed, and while one is used outside its own callbacks.
// Recursive: a library's client is registered under the guard that its opening holds. It counts
// how often the calling thread holds it, so that a wait that must not hold it can release it fully.
class tOwnerLock
{
public:
  void lock()
  {
    fMutex.lock();
    ++tDepth;
  }
  void unlock()
  {
    --tDepth;
    fMutex.unlock();
  }
  // Releases every hold of the calling thread; answers how many to take again.
  int ReleaseAll()
  {
    const int depth = tDepth;
    for (int i = 0; i < depth; ++i)
      unlock();
    return depth;
  }
  void Retake(int aDepth)
  {
    for (int i = 0; i < aDepth; ++i)
      lock();
  }

private:
  std::recursive_mutex fMutex;
  static thread_local int tDepth;
};
thread_local int tOwnerLock::tDepth = 0;
tOwnerLock gLock;

#ifndef NDEBUG
// Debug builds: how many Use callbacks the calling thread is inside now. A client is never closed
// inside one (see ~tJackClient).
thread_local int tInsideUse = 0;
#endif

tJackOpenFunction gOpenForTests;
// The clients open now, and the libraries' clients held now.
std::vector<tJackClient::tState*> gOpen;
std::vector<const tJackLibraryClient*> gLibraryClients;
// Counts the servers that ended while clients were open: the process talks to one server at a
// time, so when one client hears its server end, every client opened before is of that server.
std::atomic<uint64_t> gServerLife{0};
// Raised when the library has freed every client of a server that ended (it says so through its
// error function while a client is being opened).
std::atomic<bool> gFreedByLibrary{false};

void JackMessage(const char* aText)
{
  // The library frees every client it still holds of a server that ended, when the next client
  // is opened.
  if (aText && std::strstr(aText, "clients are still allocated"))
    gFreedByLibrary.store(true, std::memory_order_release);
}

void SilenceJack()
{
  static std::once_flag silenced;
  std::call_once(silenced, [] {
    jack_set_error_function(&JackMessage);
    jack_set_info_function(&JackMessage);
  });
}

// The library's thread that hears a client's server end (the client's notification thread) runs
// on through the library's own error path and then ends; meanwhile it may hold a lock of the C
// library (its messages ask strerror, under the locale lock). A client closed before that thread
// has ended would cancel it there and leave the lock held for good, so a client of an ended server
// is closed only after its hearing thread has ended: this thread-local object raises the flags of
// the clients its thread heard as the thread ends (thread-local objects are destroyed then, also
// when the thread is cancelled).
struct tLibraryThreadEnd
{
  std::vector<std::shared_ptr<std::atomic<bool>>> Flags;
  ~tLibraryThreadEnd()
  {
    for (const auto& flag : Flags)
      flag->store(true, std::memory_order_release);
  }
};
thread_local tLibraryThreadEnd tThreadEnd;

// How long the owner lets the hearing thread of a client of an ended server run on before it
// closes the client without it (a client whose thread never hears the end).
constexpr auto cHearerWait = std::chrono::seconds(5);

// Under gLock: whether aState may be closed now: its hearing thread has ended, or was given its
// time. Nothing waits here: a client that may not be closed yet is closed by a later call.
bool HearerDone(tJackClient::tState& aState)
{
  if (aState.HearerEnded->load(std::memory_order_acquire))
    return true;
  const auto now = std::chrono::steady_clock::now();
  if (!aState.GoneSeen)
    aState.GoneSeen = now;
  return now - *aState.GoneSeen >= cHearerWait;
}

void HeardServerEnd(void* aState)
{
  const tJackCallbackScope scope;
  auto* state = static_cast<tJackClient::tState*>(aState);
  tThreadEnd.Flags.push_back(state->HearerEnded);
  state->Gone.store(true, std::memory_order_release);
  // The first client to hear it ends the server's life (the others of that server follow it).
  uint64_t life = state->ServerLife;
  gServerLife.compare_exchange_strong(life, life + 1, std::memory_order_acq_rel);
  state->Tell();
}

// Under gLock: the library has freed the clients: they are forgotten, never closed.
void ForgetFreedLocked()
{
  if (!gFreedByLibrary.exchange(false, std::memory_order_acq_rel))
    return;
  gServerLife.fetch_add(1, std::memory_order_acq_rel);
  for (tJackClient::tState* state : gOpen) {
    state->Client = nullptr;
    state->Gone.store(true, std::memory_order_release);
    state->Tell();
  }
  gOpen.clear();
}

// Under gLock: when the server of the open clients has gone (one of them heard it), all of them
// are closed now, before anything opens a client that would make the library free them. False,
// closing nothing, while the hearing thread of one of them still runs: nothing may open then.
bool CloseGoneLocked()
{
  ForgetFreedLocked();
  const bool gone =
      std::any_of(gOpen.begin(), gOpen.end(), [](const tJackClient::tState* aState) { return aState->IsGone(); });
  if (!gone)
    return true;
  bool ready = true;
  for (tJackClient::tState* state : gOpen)
    ready = HearerDone(*state) && ready;
  if (!ready)
    return false;
  const std::vector<tJackClient::tState*> open = std::exchange(gOpen, {});
  for (tJackClient::tState* state : open) {
    state->Gone.store(true, std::memory_order_release);
    jack_client_close(state->Client);
    state->Client = nullptr;
    state->Tell();
  }
  return true;
}

// The hearing threads' flags of the open clients of an ended server (to be waited for without
// the lock).
std::vector<std::shared_ptr<std::atomic<bool>>> HearersToWaitFor()
{
  std::lock_guard lock(gLock);
  std::vector<std::shared_ptr<std::atomic<bool>>> flags;
  if (std::any_of(gOpen.begin(), gOpen.end(), [](const tJackClient::tState* aState) { return aState->IsGone(); }))
    for (const tJackClient::tState* state : gOpen)
      flags.push_back(state->HearerEnded);
  return flags;
}

// Without gLock: waits until aFlag is raised or aDeadline has passed.
void WaitForFlagUntil(const std::atomic<bool>& aFlag, std::chrono::steady_clock::time_point aDeadline)
{
  while (!aFlag.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < aDeadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// Without gLock (other threads open and close meanwhile): waits, within cHearerWait, until the
// hearing threads of the clients of an ended server have ended.
void WaitForHearersUnlocked()
{
  const auto flags = HearersToWaitFor();
  const auto deadline = std::chrono::steady_clock::now() + cHearerWait;
  for (const auto& flag : flags)
    WaitForFlagUntil(*flag, deadline);
}

// A running server that is busy (just started, or under load) may answer an open with a
// communication error where a moment later it opens: such an open is tried again a few times,
// within about a tenth of a second, with Open's own hold of the lock released for the pauses. A
// caller that holds the lock already keeps it over them: tJackLibraryClient's constructor opens its
// sentinel under its own hold, inside the tJackLibraryGuard it is constructed in, so there the
// pauses hold every other open and close. Only a quick refusal is
// tried again: one that came only after a while (a server that does not answer, the library's
// timeout) would multiply that wait. No server (or any other failure) answers at once.
constexpr int cRetryPausesMS[] = {10, 30, 60};
constexpr auto cQuickRefusal = std::chrono::milliseconds(50);

bool LibraryHoldsGoneLocked()
{
  return std::any_of(gLibraryClients.begin(), gLibraryClients.end(),
                     [](const tJackLibraryClient* aClient) { return aClient->ServerGone(); });
}

}  // namespace

bool tJackClient::tState::IsGone() const
{
  return Gone.load(std::memory_order_acquire) || ServerLife < gServerLife.load(std::memory_order_acquire);
}

tJackCallbackScope::tJackCallbackScope()
{
  pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, &fPrevious);
}

tJackCallbackScope::~tJackCallbackScope() noexcept(false)
{
  // A cancellation that waited for the callback to end starts here: never from a frame that may
  // not throw (the unwinding would end the program).
  pthread_setcancelstate(fPrevious, nullptr);
}

tJackClient::tJackClient(std::shared_ptr<tState> aState) : fState(std::move(aState)) {}

tJackClient::~tJackClient()
{
  // Never inside a Use callback (of this client or another): the wait below releases every hold
  // of this thread, the Use's among them, and another thread's open could then close the client
  // that callback is still working with.
  assert(tInsideUse == 0 && "tJackClient closed inside a Use callback");
  std::unique_lock lock(gLock);
  if (!fState->Client)
    return;
  if (fState->IsGone() && !HearerDone(*fState)) {
    // Its server's thread still runs on through the library's error path. The client is closed
    // after it (the close joins the library's threads, which may still read the holder's objects),
    // waited for without the lock, however often this thread holds it: other threads' opens answer
    // meanwhile.
    const auto heard = fState->HearerEnded;
    lock.unlock();
    const int held = gLock.ReleaseAll();
    WaitForFlagUntil(*heard, std::chrono::steady_clock::now() + cHearerWait);
    gLock.Retake(held);
    lock.lock();
    if (!fState->Client)
      return;  // closed meanwhile with the other clients of its server
  }
  jack_client_close(fState->Client);
  fState->Client = nullptr;
  gOpen.erase(std::remove(gOpen.begin(), gOpen.end(), fState.get()), gOpen.end());
}

std::unique_ptr<tJackClient> tJackClient::Open(const QByteArray& aName, tGoneHook aOnServerGone)
{
  SilenceJack();
  auto state = std::make_shared<tState>();
  state->OnGone = std::move(aOnServerGone);
  for (int attempt = 0;; ++attempt) {
    {
      std::lock_guard lock(gLock);
      // While a client of an ended server cannot be closed yet, nothing opens: as with no server
      // (the callers ask again at their next device change or poll).
      if (!CloseGoneLocked() || LibraryHoldsGoneLocked())
        return nullptr;
      const auto began = std::chrono::steady_clock::now();
      jack_status_t status{};
      if (gOpenForTests) {
        int testStatus = 0;
        state->Client = gOpenForTests(aName.constData(), &testStatus);
        status = jack_status_t(testStatus);
      } else {
        state->Client = jack_client_open(aName.constData(), JackNoStartServer, &status);
      }
      ForgetFreedLocked();
      state->ServerLife = gServerLife.load(std::memory_order_acquire);
      if (state->Client) {
        jack_on_shutdown(state->Client, &HeardServerEnd, state.get());
        gOpen.push_back(state.get());
        return std::unique_ptr<tJackClient>(new tJackClient(std::move(state)));
      }
      const bool busy = (status & JackServerError) && !(status & JackServerFailed);
      const bool quick = std::chrono::steady_clock::now() - began < cQuickRefusal;
      if (!busy || !quick || attempt == int(std::size(cRetryPausesMS)))
        return nullptr;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(cRetryPausesMS[attempt]));
  }
}

bool tJackClient::ServerGone() const
{
  return fState->IsGone();
}

bool tJackClient::Use(const std::function<void(jack_client_t*)>& aUse) const
{
  std::lock_guard lock(gLock);
  if (!fState->Client || fState->IsGone())
    return false;
#ifndef NDEBUG
  struct tInside
  {
    tInside() { ++tInsideUse; }
    ~tInside() { --tInsideUse; }
  } inside;
#endif
  aUse(fState->Client);
  return true;
}

bool tJackClient::Activate()
{
  int result = -1;
  Use([&](jack_client_t* aClient) { result = jack_activate(aClient); });
  return result == 0;
}

void JackBufferWritten([[maybe_unused]] const void* aBuffer)
{
#if defined(KV_TSAN_ACTIVE)
  __tsan_release(const_cast<void*>(aBuffer));
#endif
}

void JackBufferToRead([[maybe_unused]] const void* aBuffer)
{
#if defined(KV_TSAN_ACTIVE)
  __tsan_acquire(const_cast<void*>(aBuffer));
#endif
}

bool JackServerAnswers()
{
  return tJackClient::Open(QByteArray(tRtMidiSystem::cClientName) + "Probe") != nullptr;
}

void SetJackOpenForTests(tJackOpenFunction aOpen)
{
  std::lock_guard lock(gLock);
  gOpenForTests = std::move(aOpen);
}

int JackOpenClientCount()
{
  WaitForHearersUnlocked();
  std::lock_guard lock(gLock);
  CloseGoneLocked();
  return int(gOpen.size());
}

// ---------------------------------------------------------------------------------------------
// A library's client

tJackLibraryClient::tJackLibraryClient()
{
  std::lock_guard lock(gLock);
  fSentinel = tJackClient::Open(tRtMidiSystem::cClientName);
  if (fSentinel)
    fSentinel->Activate();
  gLibraryClients.push_back(this);
}

tJackLibraryClient::~tJackLibraryClient()
{
  std::unique_ptr<tJackClient> sentinel;
  {
    std::lock_guard lock(gLock);
    gLibraryClients.erase(std::remove(gLibraryClients.begin(), gLibraryClients.end(), this), gLibraryClients.end());
    sentinel = std::move(fSentinel);
  }
  // Its close may wait for the thread that heard its server end: never under the lock.
  sentinel.reset();
}

bool tJackLibraryClient::ServerGone() const
{
  return !fSentinel || fSentinel->ServerGone();
}

tJackLibraryGuard::tJackLibraryGuard()
{
  SilenceJack();
  // The library's call may open a client (which would make the JACK library free the clients of
  // an ended server): those are closed first, after their hearing threads, which are waited for
  // without the lock (a thread that only reads or opens elsewhere is never held by it).
  for (;;) {
    gLock.lock();
    if (CloseGoneLocked())
      break;
    gLock.unlock();
    WaitForHearersUnlocked();
  }
  fMayOpen = !LibraryHoldsGoneLocked();
}

tJackLibraryGuard::~tJackLibraryGuard()
{
  ForgetFreedLocked();
  gLock.unlock();
}
