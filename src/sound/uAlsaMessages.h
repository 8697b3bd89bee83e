#pragma once
// The ALSA library writes its complaints (a missing card, an unknown PCM) straight to the
// terminal. While the sound libraries look at the devices, those lines go to the log category
// "korvane.alsa" instead (off unless QT_LOGGING_RULES="korvane.alsa.debug=true" turns it on);
// the program's own notices about missing devices are unaffected.

#include <cstdint>

// While one lives, the ALSA library's messages are set aside; the handler that was in place
// before the first of them comes back when the last one ends. Any thread.
class tAlsaMessagesAside
{
public:
  tAlsaMessagesAside();
  ~tAlsaMessagesAside();
  tAlsaMessagesAside(const tAlsaMessagesAside&) = delete;
  tAlsaMessagesAside& operator=(const tAlsaMessagesAside&) = delete;

  // How many of the library's messages were set aside since the process started (tests).
  static uint64_t SetAsideCount();
};
