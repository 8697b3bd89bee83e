#pragma once
// The ALSA library writes its complaints (a missing card, an unknown PCM) straight to the
// terminal. While the sound libraries look at the devices, those lines go to the log category
// "korvane.alsa" instead (off unless QT_LOGGING_RULES="korvane.alsa.debug=true" turns it on);
// the program's own notices about missing devices are unaffected.
//
// The library keeps one process-wide handler, which the audio threads of the synthesiser and
// PortAudio call at any time without a lock. So the handler is never swapped: one of ours is
// installed once, before main runs, for the program's life, and decides per message by a flag
// read atomically: set aside while a guard lives, otherwise passed on to the handler that was in
// place before it (the library's own, which prints the line).

#include <cstdint>

// While one lives, the ALSA library's messages are set aside. Any thread; guards nest.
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
