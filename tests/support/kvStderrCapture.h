#pragma once
// Collects what the process writes to its standard error while it lives (or until Text()). A
// sanitizer's report still reaches the real standard error meanwhile: a report that ends the
// process would otherwise be lost in the file, and the test would die without a word.

#include <QByteArray>
#include <QFile>
#include <QTemporaryFile>

#include <cstdint>
#include <cstdio>
#include <unistd.h>

// The sanitizers' own: where their reports go (a file descriptor). Weak: absent without them.
extern "C" void __sanitizer_set_report_fd(void* aFd) __attribute__((weak));

class tStderrCapture
{
public:
  tStderrCapture()
  {
    fFile.open();
    fflush(stderr);
    fSaved = ::dup(STDERR_FILENO);
    if (__sanitizer_set_report_fd)
      __sanitizer_set_report_fd(reinterpret_cast<void*>(intptr_t(fSaved)));
    ::dup2(fFile.handle(), STDERR_FILENO);
  }
  ~tStderrCapture() { Restore(); }
  tStderrCapture(const tStderrCapture&) = delete;
  tStderrCapture& operator=(const tStderrCapture&) = delete;

  // Ends the capture and returns what was written.
  QByteArray Text()
  {
    Restore();
    QFile file(fFile.fileName());
    file.open(QIODevice::ReadOnly);
    return file.readAll();
  }

private:
  void Restore()
  {
    if (fSaved < 0)
      return;
    fflush(stderr);
    ::dup2(fSaved, STDERR_FILENO);
    if (__sanitizer_set_report_fd)
      __sanitizer_set_report_fd(reinterpret_cast<void*>(intptr_t(STDERR_FILENO)));
    ::close(fSaved);
    fSaved = -1;
  }
  QTemporaryFile fFile;
  int fSaved = -1;
};
