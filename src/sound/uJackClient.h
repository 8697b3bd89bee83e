#pragma once
// The process's JACK clients, opened and closed in one place.
//
// After a JACK server has ended, the JACK library frees every client of that server when the
// process opens its next client (even one that finds no server); a client closed after that would
// be freed twice. So every client the program opens comes from tJackClient::Open, which knows
// whether the server of the clients it holds has gone: before it opens a new one, it closes
// every client of a server that has gone, and tells their holders (their gone hook). A client of
// a library that cannot be handed to us (PortAudio's, while PortAudio is initialised) is
// registered with tJackLibraryClient: while it belongs to a server that has gone, no new client is
// opened (Open answers nullptr, as when no server runs) until the library has closed it.
//
// A client of a server that has gone is closed only after the library's thread that heard the
// server go has ended: closing cancels the client's threads, and that thread goes on through the
// library's error path (its locks, the C library's locale lock) after the gone hook.
//
// Nothing here ever starts a server. The library's own messages are silenced: no server is the
// ordinary case.

#include <QByteArray>

#include <functional>
#include <memory>

typedef struct _jack_client jack_client_t;

class tJackClient
{
public:
  // Called once when the client's server has gone: on a JACK thread, or on the thread of the
  // open that closed the client. Set a flag or queue a call; never call into JACK from it.
  using tGoneHook = std::function<void()>;

  // A client of the running server; nullptr when none answers (or while a library still holds a
  // client of a server that has gone).
  static std::unique_ptr<tJackClient> Open(const QByteArray& aName, tGoneHook aOnServerGone = {});
  // Closes the client. Never inside a Use callback (debug builds assert it): a close may wait
  // with every hold of the owner's lock on its thread released.
  ~tJackClient();
  tJackClient(const tJackClient&) = delete;
  tJackClient& operator=(const tJackClient&) = delete;

  // Whether the client's server has gone: the client is then closed, or about to be.
  bool ServerGone() const;

  // Runs aUse with the client while it is open (under the owner's lock, so that no open elsewhere
  // closes it meanwhile); False, without calling aUse, once it is closed. The client's callbacks
  // are set through this, before Activate. aUse closes no client.
  bool Use(const std::function<void(jack_client_t*)>& aUse) const;
  bool Activate();

  struct tState;

private:
  explicit tJackClient(std::shared_ptr<tState> aState);
  std::shared_ptr<tState> fState;
};

// Held for the length of a callback of a client of ours: a client being closed elsewhere waits for
// the callback to end instead of cutting it short (the library ends a client's threads by
// cancelling them), so a callback never stops halfway, with a lock of ours or Qt's held.
// The library's threads take a cancellation at once (asynchronously): one asked for while the
// callback ran is acted on as the scope ends, by unwinding the thread from there. So the scope's
// end may throw that unwinding: it is the first thing a callback declares, and the callback's
// other objects are gone by then.
class tJackCallbackScope
{
public:
  tJackCallbackScope();
  ~tJackCallbackScope() noexcept(false);
  tJackCallbackScope(const tJackCallbackScope&) = delete;
  tJackCallbackScope& operator=(const tJackCallbackScope&) = delete;

private:
  int fPrevious = 0;
};

// A port buffer handed from one client's cycle to another's: the JACK server orders the cycles
// (from its own process), which the thread sanitizer cannot see. A cycle calls JackBufferToRead
// before it touches a port buffer and JackBufferWritten when it is done with it (a connected
// input's buffer is the output's own). Nothing outside that sanitizer.
void JackBufferWritten(const void* aBuffer);
void JackBufferToRead(const void* aBuffer);

// Whether a JACK server answers a client that never starts one. Any thread.
bool JackServerAnswers();

// Holds a library's own JACK client as registered (see above) while it lives. Construct it under
// tJackLibraryGuard, right after the library opened its client.
class tJackLibraryClient
{
public:
  tJackLibraryClient();
  ~tJackLibraryClient();
  tJackLibraryClient(const tJackLibraryClient&) = delete;
  tJackLibraryClient& operator=(const tJackLibraryClient&) = delete;

  // Whether the server of the library's client has gone (the library's client must be closed).
  bool ServerGone() const;

private:
  // A client of our own beside the library's, which hears the server go; none when the server
  // was gone already.
  std::unique_ptr<tJackClient> fSentinel;
};

// Held around a library call that opens or closes a JACK client (PortAudio's initialisation and
// termination): no other client is opened or closed meanwhile. True when the library may open
// a client now: no library client of a gone server is held any more, and the clients of a gone
// server have been closed.
class tJackLibraryGuard
{
public:
  tJackLibraryGuard();
  ~tJackLibraryGuard();
  tJackLibraryGuard(const tJackLibraryGuard&) = delete;
  tJackLibraryGuard& operator=(const tJackLibraryGuard&) = delete;
  bool MayOpen() const { return fMayOpen; }

private:
  bool fMayOpen = false;
};

// Tests: stands in for the JACK library's client open (a server that refuses an open while busy,
// or answers only after the library's timeout, cannot be made to order). aStatus takes the
// library's status bits. An empty function restores the library's own open.
using tJackOpenFunction = std::function<jack_client_t*(const char* aName, int* aStatus)>;
void SetJackOpenForTests(tJackOpenFunction aOpen);

// How many clients the owner holds open now (tests: nothing is left behind).
int JackOpenClientCount();
