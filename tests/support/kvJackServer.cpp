#include "support/kvJackServer.h"

#include <jack/jack.h>

#include <QDir>
#include <QStandardPaths>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

void SilentJack(const char*) {}

// Asked by another process: a JACK client this process opened after a server ended would make the
// library free the process's clients of that server (the program's own clients are opened through
// its client owner, which knows that; the fixture stays out of its way).
bool ServerAnswers(const QString& aName)
{
  const QString check = QStandardPaths::findExecutable(QStringLiteral("jack_wait"));
  if (check.isEmpty())
    return false;
  // Spawned (QProcess forks in a way the thread sanitizer cannot follow); its answer is read from a
  // pipe: "running" or "not running".
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0)
    return false;
  const QByteArray program = check.toLocal8Bit();
  const QByteArray name = aName.toLocal8Bit();
  const char* argv[] = {program.constData(), "-s", name.constData(), "-c", nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned =
      posix_spawn(&pid, program.constData(), &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  QByteArray answer;
  if (spawned == 0) {
    char buffer[64];
    ssize_t count = 0;
    while ((count = read(fds[0], buffer, sizeof(buffer))) > 0)
      answer.append(buffer, count);
    waitpid(pid, nullptr, 0);
  }
  close(fds[0]);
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
  if (fPid > 0)
    return true;
  const int aSampleRate = fSampleRate;
  const int aPeriod = fPeriod;
  const QString jackd = QStandardPaths::findExecutable(QStringLiteral("jackd"));
  if (jackd.isEmpty()) {
    fReason = QStringLiteral("jackd is not installed");
    return false;
  }
  jack_set_error_function(&SilentJack);
  jack_set_info_function(&SilentJack);

  const QByteArray program = jackd.toLocal8Bit();
  const QByteArray name = fName.toLocal8Bit();
  const QByteArray rate = QByteArray::number(aSampleRate);
  const QByteArray period = QByteArray::number(aPeriod);
  // Synchronous, with a long client timeout: on a loaded machine a client that is late waits its
  // turn instead of losing that cycle's MIDI, and is never dropped from the graph.
  const char* argv[] = {program.constData(),
                        "--no-realtime",
                        "-S",
                        "-t",
                        "10000",
                        "-n",
                        name.constData(),
                        "-d",
                        "dummy",
                        "-r",
                        rate.constData(),
                        "-p",
                        period.constData(),
                        nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int spawned =
      posix_spawn(&pid, program.constData(), &actions, nullptr, const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    fReason = QStringLiteral("jackd could not be started (error %1)").arg(spawned);
    return false;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      fReason = QStringLiteral("jackd ended at start (status %1)").arg(status);
      return false;
    }
    if (ServerAnswers(fName)) {
      fPid = pid;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (fPid <= 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    fReason = QStringLiteral("jackd did not answer within 10 s");
    return false;
  }
  qputenv("JACK_DEFAULT_SERVER", name);
  return true;
}

tJackServer::~tJackServer()
{
  if (fPid <= 0)
    return;
  if (fHadPreviousServer)
    qputenv("JACK_DEFAULT_SERVER", fPreviousServer);
  else
    qunsetenv("JACK_DEFAULT_SERVER");
  Stop();
}

void tJackServer::Stop()
{
  if (fPid <= 0)
    return;
  kill(fPid, SIGTERM);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int status = 0;
  while (waitpid(fPid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(fPid, SIGKILL);
      waitpid(fPid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  fPid = -1;
}
