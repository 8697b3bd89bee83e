#include "support/kvJackServer.h"

#include "support/kvChildProcess.h"

#include <jack/jack.h>

#include <QStandardPaths>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>
#include <unistd.h>

namespace {

void SilentJack(const char*) {}

// Asked by another process: a JACK client this process opened after a server ended would make the
// library free the process's clients of that server (the program's own clients are opened through
// its client owner, which knows that; the fixture stays out of its way). jack_wait answers
// "running" or "not running".
bool ServerAnswers(const QString& aName)
{
  const QString check = QStandardPaths::findExecutable(QStringLiteral("jack_wait"));
  if (check.isEmpty())
    return false;
  tChildProcess::tOptions options;
  options.fCaptureOutput = true;
  tChildProcess process({check, QStringLiteral("-s"), aName, QStringLiteral("-c")}, options);
  const QByteArray answer = process.ReadOutput(64);
  process.WaitFor(std::chrono::seconds(10));
  return answer.trimmed() == "running";
}

}  // namespace

tJackServer::tJackServer(int aSampleRate, int aPeriod) : fSampleRate(aSampleRate), fPeriod(aPeriod)
{
  static std::atomic<int> counter{0};
  fName = QStringLiteral("kvtest_%1_%2").arg(getpid()).arg(counter++);
  fHadPreviousServer = qEnvironmentVariableIsSet("JACK_DEFAULT_SERVER");
  fPreviousServer = qgetenv("JACK_DEFAULT_SERVER");
  Start();
}

bool tJackServer::Start()
{
  if (fServer)
    return true;
  const QString jackd = QStandardPaths::findExecutable(QStringLiteral("jackd"));
  if (jackd.isEmpty()) {
    fReason = QStringLiteral("jackd is not installed");
    return false;
  }
  jack_set_error_function(&SilentJack);
  jack_set_info_function(&SilentJack);

  // Synchronous, with a long client timeout: on a loaded machine a client that is late waits its
  // turn instead of losing that cycle's MIDI, and is never dropped from the graph.
  auto server = std::make_unique<tChildProcess>(
      QStringList{jackd, QStringLiteral("--no-realtime"), QStringLiteral("-S"), QStringLiteral("-t"),
                  QStringLiteral("10000"), QStringLiteral("-n"), fName, QStringLiteral("-d"), QStringLiteral("dummy"),
                  QStringLiteral("-r"), QString::number(fSampleRate), QStringLiteral("-p"), QString::number(fPeriod)});
  if (!server->Started()) {
    fReason = QStringLiteral("jackd could not be started (error %1)").arg(server->SpawnError());
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    if (server->Ended()) {
      fReason = QStringLiteral("jackd ended at start (status %1)").arg(server->Status());
      return false;
    }
    if (ServerAnswers(fName)) {
      fServer = std::move(server);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!fServer) {
    server->Stop(SIGKILL, std::chrono::milliseconds(0));
    fReason = QStringLiteral("jackd did not answer within 10 s");
    return false;
  }
  qputenv("JACK_DEFAULT_SERVER", fName.toLocal8Bit());
  return true;
}

tJackServer::~tJackServer()
{
  if (!fServer)
    return;
  if (fHadPreviousServer)
    qputenv("JACK_DEFAULT_SERVER", fPreviousServer);
  else
    qunsetenv("JACK_DEFAULT_SERVER");
  Stop();
}

void tJackServer::Stop()
{
  if (!fServer)
    return;
  fServer->Stop(SIGTERM, std::chrono::seconds(5));
  fServer.reset();
}
