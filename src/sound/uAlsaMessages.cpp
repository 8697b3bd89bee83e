#include "sound/uAlsaMessages.h"

#include <QLoggingCategory>

#include <alsa/asoundlib.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

Q_LOGGING_CATEGORY(lcAlsa, "korvane.alsa", QtWarningMsg)

std::atomic<int> gAsideUsers{0};
std::atomic<uint64_t> gSetAside{0};

// The message's text, as the library's format and arguments make it.
std::string FormatMessage(const char* aFormat, va_list aArgs)
{
  if (!aFormat)
    return {};
  va_list sizing;
  va_copy(sizing, aArgs);
  const int size = std::vsnprintf(nullptr, 0, aFormat, sizing);
  va_end(sizing);
  if (size <= 0)
    return {};
  std::string text(static_cast<size_t>(size) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), aFormat, aArgs);
  text.resize(static_cast<size_t>(size));
  return text;
}

void Route(const char* aFile, int aLine, const char* aFunction, int aError, const char* aFormat, ...);

// The routing handler, installed once; Previous is the handler it passes messages on to.
struct tRouting
{
  snd_lib_error_handler_t Previous = nullptr;
  tRouting()
  {
    Previous = snd_lib_error;
    snd_lib_error_set_handler(&Route);
  }
};

const tRouting& Routing()
{
  static const tRouting routing;
  return routing;
}

// Installed while the program starts, before any thread of the sound libraries runs.
[[maybe_unused]] const tRouting& gRoutingAtStart = Routing();

void Route(const char* aFile, int aLine, const char* aFunction, int aError, const char* aFormat, ...)
{
  const bool aside = gAsideUsers.load(std::memory_order_acquire) > 0;
  if (aside) {
    gSetAside.fetch_add(1, std::memory_order_relaxed);
    if (!lcAlsa().isDebugEnabled())
      return;
  }
  va_list args;
  va_start(args, aFormat);
  const std::string text = FormatMessage(aFormat, args);
  va_end(args);
  if (aside) {
    qCDebug(lcAlsa, "%s:%d:(%s) %s%s%s", aFile ? aFile : "?", aLine, aFunction ? aFunction : "?", text.c_str(),
            aError ? ": " : "", aError ? snd_strerror(aError) : "");
    return;
  }
  // The text is complete: the previous handler only prints it.
  if (const snd_lib_error_handler_t previous = Routing().Previous; previous && previous != &Route)
    previous(aFile, aLine, aFunction, aError, "%s", text.c_str());
}

}  // namespace

tAlsaMessagesAside::tAlsaMessagesAside()
{
  (void)Routing();
  gAsideUsers.fetch_add(1, std::memory_order_acq_rel);
}

tAlsaMessagesAside::~tAlsaMessagesAside()
{
  gAsideUsers.fetch_sub(1, std::memory_order_acq_rel);
}

uint64_t tAlsaMessagesAside::SetAsideCount()
{
  return gSetAside.load(std::memory_order_relaxed);
}
