#include "sound/uAlsaMessages.h"

#include <QLoggingCategory>

#include <alsa/asoundlib.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace {

Q_LOGGING_CATEGORY(lcAlsa, "korvane.alsa", QtWarningMsg)

std::mutex gAsideMutex;
int gAsideUsers = 0;
snd_lib_error_handler_t gPrevious = nullptr;
std::atomic<uint64_t> gSetAside{0};

void SetAside(const char* aFile, int aLine, const char* aFunction, int aError, const char* aFormat, ...)
{
  gSetAside.fetch_add(1, std::memory_order_relaxed);
  if (!lcAlsa().isDebugEnabled())
    return;
  char text[512];
  va_list args;
  va_start(args, aFormat);
  std::vsnprintf(text, sizeof(text), aFormat ? aFormat : "", args);
  va_end(args);
  qCDebug(lcAlsa, "%s:%d:(%s) %s%s%s", aFile ? aFile : "?", aLine, aFunction ? aFunction : "?", text,
          aError ? ": " : "", aError ? snd_strerror(aError) : "");
}

}  // namespace

tAlsaMessagesAside::tAlsaMessagesAside()
{
  std::lock_guard lock(gAsideMutex);
  if (gAsideUsers++ == 0) {
    gPrevious = snd_lib_error;
    snd_lib_error_set_handler(&SetAside);
  }
}

tAlsaMessagesAside::~tAlsaMessagesAside()
{
  std::lock_guard lock(gAsideMutex);
  if (--gAsideUsers == 0) {
    // A null handler is the library's own default.
    snd_lib_error_set_handler(gPrevious);
    gPrevious = nullptr;
  }
}

uint64_t tAlsaMessagesAside::SetAsideCount()
{
  return gSetAside.load(std::memory_order_relaxed);
}
