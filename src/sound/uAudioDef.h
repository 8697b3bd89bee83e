#pragma once
// The sample rate shared by wave output and microphone input, and the audio switches that the
// developer settings mirror.
//
// Both switches are atomic: the audio callback and render threads read them while the main
// thread may change them.

#include <atomic>

class tAudioDef
{
public:
  // The 48 kHz switch: True selects 48000 Hz, False 44100 Hz for recording and playback.
  static void SetUseSamplerate48000(bool aValue);
  static bool UseSamplerate48000();
  // The shared sample rate in Hz (44100 until the 48 kHz switch is set).
  static int SampleRate();

  // The low-latency-input switch, read and written directly.
  static inline std::atomic<bool> fUseLowLatencyInput{false};

  tAudioDef() = delete;
};

// Connects the developer settings to the switches above; the program calls it at start-up,
// before the developer settings are loaded.
void InstallAudioDefDeveloperSwitches();
