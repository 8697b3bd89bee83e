#pragma once
// A private JACK server for one test: `jackd --no-realtime -S -t 10000 -n <unique name> -d dummy
// -r 44100 -p 256`, started in the constructor, waited for until clients can connect, and ended by its
// process id in the destructor. While it lives JACK_DEFAULT_SERVER names it, so every JACK
// client of the process (the program's own, PortAudio's) talks to it. When jackd cannot
// start, Running() is False and Reason() says why (the test skips with it). Stop ends the server
// and Start starts it again under the same name (a server that ends and comes back).
// Whether the server answers is asked by another process (jack_wait), never by a client of this
// one.

#include <QByteArray>
#include <QString>

#include <memory>

class tChildProcess;

class tJackServer
{
public:
  explicit tJackServer(int aSampleRate = 44100, int aPeriod = 256);
  ~tJackServer();
  tJackServer(const tJackServer&) = delete;
  tJackServer& operator=(const tJackServer&) = delete;

  bool Running() const { return fServer != nullptr; }
  // Ends the server and waits until it has ended.
  void Stop();
  // Starts it again (after Stop); False when it did not answer.
  bool Start();
  const QString& Reason() const { return fReason; }
  const QString& Name() const { return fName; }

private:
  int fSampleRate;
  int fPeriod;
  std::unique_ptr<tChildProcess> fServer;
  QString fName;
  QString fReason;
  QByteArray fPreviousServer;
  bool fHadPreviousServer = false;
};
