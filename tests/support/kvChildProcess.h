#pragma once
// A program started by a test or by the test material, and waited for: the private JACK server,
// the JACK client that asks whether it answers, and the shell that runs espeak-ng and sox.
//
// Started with posix_spawn, never QProcess: QProcess's way of starting a process stops the thread
// sanitizer's runtime (a failed internal check, no report). Header-only, so that the test support
// (kv_testsupport) and the sung material (kv_sungmaterial, a library of the tools that the tests
// and benchmarks link) share it without either linking the other.
//
// Standard input reads /dev/null; standard output and error go to /dev/null, to a file, or (the
// output) to a pipe that ReadOutput reads. A child still running when the object goes is killed and
// reaped.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <chrono>
#include <csignal>
#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

struct tChildProcessOptions
{
  bool fCaptureOutput = false;  // standard output into a pipe (ReadOutput); else /dev/null
  QString fErrorPath;           // standard error into this file (made or emptied); empty: /dev/null
  bool fOwnGroup = false;       // a process group of its own: Signal reaches what it started too
};

class tChildProcess
{
public:
  using tOptions = tChildProcessOptions;

  // aCommand: the program (looked up in PATH) and its arguments.
  explicit tChildProcess(const QStringList& aCommand, const tOptions& aOptions = {}) : fOwnGroup(aOptions.fOwnGroup)
  {
    if (aCommand.isEmpty())
      return;
    std::vector<QByteArray> arguments;
    for (const QString& argument : aCommand)
      arguments.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& argument : arguments)
      argv.push_back(argument.data());
    argv.push_back(nullptr);
    int output[2] = {-1, -1};
    if (aOptions.fCaptureOutput && pipe2(output, O_CLOEXEC) != 0) {
      fError = errno;
      return;
    }
    const QByteArray errorPath = aOptions.fErrorPath.toLocal8Bit();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (aOptions.fCaptureOutput)
      posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    else
      posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (errorPath.isEmpty())
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    else
      posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorPath.constData(), O_WRONLY | O_CREAT | O_TRUNC,
                                       0600);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (fOwnGroup) {
      posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
      posix_spawnattr_setpgroup(&attributes, 0);
    }
    pid_t pid = -1;
    fError = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (aOptions.fCaptureOutput) {
      close(output[1]);
      if (fError == 0)
        fOutput = output[0];
      else
        close(output[0]);
    }
    if (fError == 0)
      fPid = pid;
  }

  ~tChildProcess()
  {
    if (fPid > 0 && !Ended()) {
      Signal(SIGKILL);
      waitpid(fPid, &fStatus, 0);
    }
    if (fOutput >= 0)
      close(fOutput);
  }

  tChildProcess(const tChildProcess&) = delete;
  tChildProcess& operator=(const tChildProcess&) = delete;

  bool Started() const { return fPid > 0; }
  // posix_spawn's error when it could not be started.
  int SpawnError() const { return fError; }

  // Its standard output (fCaptureOutput) until it closes it, at most aMaxBytes.
  QByteArray ReadOutput(qsizetype aMaxBytes = 1 << 20)
  {
    QByteArray answer;
    char buffer[4096];
    ssize_t count = 0;
    while (fOutput >= 0 && answer.size() < aMaxBytes && (count = read(fOutput, buffer, sizeof(buffer))) != 0) {
      if (count < 0) {
        if (errno == EINTR)
          continue;
        break;
      }
      answer.append(buffer, count);
    }
    return answer;
  }

  // Whether it has ended (never waits).
  bool Ended()
  {
    if (fEnded || fPid <= 0)
      return true;
    const pid_t ended = waitpid(fPid, &fStatus, WNOHANG);
    fEnded = ended == fPid || (ended < 0 && errno != EINTR);
    return fEnded;
  }

  // Waits until it has ended, at most aLimit (in short steps); True when it has.
  bool WaitFor(std::chrono::milliseconds aLimit)
  {
    const auto deadline = std::chrono::steady_clock::now() + aLimit;
    while (!Ended()) {
      if (std::chrono::steady_clock::now() > deadline)
        return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  // aSignal to the child (and, with fOwnGroup, to its whole group) while it runs.
  void Signal(int aSignal)
  {
    if (fPid > 0 && !fEnded)
      kill(fOwnGroup ? -fPid : fPid, aSignal);
  }

  // Ends it: aSignal, and SIGKILL when it has not ended within aGrace; returns once it has ended.
  void Stop(int aSignal, std::chrono::milliseconds aGrace)
  {
    Signal(aSignal);
    if (WaitFor(aGrace))
      return;
    Signal(SIGKILL);
    if (fPid > 0 && !fEnded && waitpid(fPid, &fStatus, 0) == fPid)
      fEnded = true;
  }

  // Once ended: its exit code; -3 when a signal ended it.
  int ExitCode() const { return WIFEXITED(fStatus) ? WEXITSTATUS(fStatus) : -3; }
  // Once ended: waitpid's status.
  int Status() const { return fStatus; }

private:
  pid_t fPid = -1;
  int fError = 0;
  int fOutput = -1;
  int fStatus = 0;
  bool fEnded = false;
  bool fOwnGroup = false;
};
