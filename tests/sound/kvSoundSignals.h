#pragma once
// Test signals for the sound tests: sines, silence and clap-like bursts as recording buffers.

#include "sound/uAudioDef_Params.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

// A sine of aFrequency Hz at aRmsDb dB below full scale (RMS), starting at sample aStart of the
// whole signal (so consecutive buffers continue the phase).
inline tRecBuf SineBuffer(double aFrequency, double aRmsDb, int64_t aStart, int aRate = 44100)
{
  tRecBuf buffer{};
  const double amplitude = 32767.0 * std::sqrt(2.0) * std::pow(10.0, aRmsDb / 20.0);
  for (size_t i = 0; i < buffer.size(); ++i)
    buffer[i] = static_cast<int16_t>(
        std::lround(amplitude * std::sin(2.0 * std::numbers::pi * aFrequency *
                                         static_cast<double>(aStart + static_cast<int64_t>(i)) / aRate)));
  return buffer;
}

// Deterministic white noise over samples [aFrom, aTo) of the buffer, peak aAmplitude.
inline void AddNoise(tRecBuf& aBuffer, int aFrom, int aTo, int aAmplitude, uint32_t aSeed = 12345)
{
  uint32_t state = aSeed;
  for (int i = aFrom; i < aTo; ++i) {
    state = state * 1664525u + 1013904223u;
    const int noise = static_cast<int>((state >> 16) % static_cast<uint32_t>(2 * aAmplitude + 1)) - aAmplitude;
    aBuffer[static_cast<size_t>(i)] = static_cast<int16_t>(noise);
  }
}

// A clap-like burst over samples [aFrom, aTo): noise between 1 and 4.5 kHz (where clap energy
// lies), RMS about aRms.
inline void AddBurst(tRecBuf& aBuffer, int aFrom, int aTo, double aRms, int aRate = 44100)
{
  constexpr int cPartials = 24;
  uint32_t state = 777;
  double phases[cPartials];
  for (double& phase : phases) {
    state = state * 1664525u + 1013904223u;
    phase = (state >> 8) * (2.0 * std::numbers::pi / 16777216.0);
  }
  const double amplitude = aRms * std::sqrt(2.0 / cPartials);
  for (int i = aFrom; i < aTo; ++i) {
    double value = 0.0;
    for (int k = 0; k < cPartials; ++k)
      value += std::sin(2.0 * std::numbers::pi * (1000.0 + 150.0 * k) * i / aRate + phases[k]);
    aBuffer[static_cast<size_t>(i)] = static_cast<int16_t>(std::clamp(amplitude * value, -32768.0, 32767.0));
  }
}
