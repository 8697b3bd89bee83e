#include "sound/uPitchChannel.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

struct tBelvoroChannel
{
  aubio_pitch_t* fPitch = nullptr;
  fvec_t* fIn = nullptr;
  fvec_t* fOut = nullptr;
  int32_t fBufferSize = 0;
  int32_t fStepSize = 0;
  double fSampleRate = 0.0;
  bool fGate = true;
  std::vector<float> fWindow;  // the last fBufferSize samples, oldest first
};

tBelvoroChannel* NewBelvoroChannel(int32_t aBufferSize, int32_t aStepSize, double aSampleRate, bool aGate,
                                   int32_t aReserved)
{
  if (aBufferSize < 64 || aBufferSize > 16384 || aStepSize < 1 || aStepSize > aBufferSize || !(aSampleRate > 0.0) ||
      aReserved != -1)
    return nullptr;
  auto* channel = new tBelvoroChannel;
  char method[] = "yinfast";
  char unit[] = "Hz";
  channel->fPitch = new_aubio_pitch(method, static_cast<uint_t>(aBufferSize), static_cast<uint_t>(aStepSize),
                                    static_cast<uint_t>(std::lround(aSampleRate)));
  channel->fIn = new_fvec(static_cast<uint_t>(aStepSize));
  channel->fOut = new_fvec(1);
  if (!channel->fPitch || !channel->fIn || !channel->fOut) {
    FreeBelvoroChannel(channel);
    return nullptr;
  }
  aubio_pitch_set_unit(channel->fPitch, unit);
  // Levels are judged by the caller from the log power; only digital silence is skipped here.
  aubio_pitch_set_silence(channel->fPitch, -120.0f);
  channel->fBufferSize = aBufferSize;
  channel->fStepSize = aStepSize;
  channel->fSampleRate = aSampleRate;
  channel->fGate = aGate;
  channel->fWindow.assign(static_cast<size_t>(aBufferSize), 0.0f);
  return channel;
}

void FreeBelvoroChannel(tBelvoroChannel* aChannel)
{
  if (!aChannel)
    return;
  if (aChannel->fPitch)
    del_aubio_pitch(aChannel->fPitch);
  if (aChannel->fIn)
    del_fvec(aChannel->fIn);
  if (aChannel->fOut)
    del_fvec(aChannel->fOut);
  delete aChannel;
}

void* getBelvoroCoreChannel(tBelvoroChannel* aChannel)
{
  return aChannel ? aChannel->fPitch : nullptr;
}

namespace {

// The normalised squared difference of the older half of the window with itself aLag samples
// later: 0 for a period of aLag, about 1 for unrelated audio, 2 for opposite phase.
double NormalisedDifference(const std::vector<float>& aWindow, size_t aLag)
{
  const size_t half = aWindow.size() / 2;
  double difference = 0.0;
  double energy = 0.0;
  for (size_t j = 0; j < half; ++j) {
    const double a = aWindow[j];
    const double b = aWindow[j + aLag];
    difference += (a - b) * (a - b);
    energy += a * a + b * b;
  }
  return energy > 0.0 ? difference / energy : 1.0;
}

// While a note starts, the periodicity search sometimes settles on a multiple of the period
// (the estimate an octave or a twelfth too low). When the window repeats just as well after a
// half or a third of the period found, that shorter period is the pitch.
double PreferShorterPeriod(const std::vector<float>& aWindow, double aFrequency, double aSampleRate)
{
  const double period = aSampleRate / aFrequency;
  const double found = NormalisedDifference(aWindow, static_cast<size_t>(std::lround(period)));
  for (const int divisor : {3, 2}) {
    const double lag = period / divisor;
    if (aFrequency * divisor > cPitchChannelMaxFrequency || lag < 2.0)
      continue;
    const double shorter = NormalisedDifference(aWindow, static_cast<size_t>(std::lround(lag)));
    if (shorter < cPitchChannelShorterPeriodLimit && shorter < found + 0.05)
      return aFrequency * divisor;
  }
  return aFrequency;
}

}  // namespace

bool processDataStepChannel(tBelvoroChannel* aChannel, const float* aData, double* aFrequency, double* aLogPower,
                            float* aConfidence)
{
  if (!aChannel || !aData || !aFrequency || !aLogPower || !aConfidence)
    return false;
  const auto step = static_cast<size_t>(aChannel->fStepSize);
  std::vector<float>& window = aChannel->fWindow;
  std::memmove(window.data(), window.data() + step, (window.size() - step) * sizeof(float));
  std::memcpy(window.data() + window.size() - step, aData, step * sizeof(float));
  std::memcpy(aChannel->fIn->data, aData, step * sizeof(float));

  aubio_pitch_do(aChannel->fPitch, aChannel->fIn, aChannel->fOut);
  double frequency = aChannel->fOut->data[0];
  if (std::isfinite(frequency) && frequency >= cPitchChannelMinFrequency && frequency <= cPitchChannelMaxFrequency)
    frequency = PreferShorterPeriod(window, frequency, aChannel->fSampleRate);
  const float confidence = std::clamp(aubio_pitch_get_confidence(aChannel->fPitch), 0.0f, 1.0f);

  double sum = 0.0;
  const size_t half = window.size() / 2;
  for (size_t i = 0; i < half; ++i)
    sum += static_cast<double>(window[i]) * window[i];
  const double meanSquare = sum / static_cast<double>(half);
  *aLogPower = meanSquare > 1e-12 ? 10.0 * std::log10(meanSquare) + cPitchChannelLogPowerOffset
                                  : -120.0 + cPitchChannelLogPowerOffset;

  if (!std::isfinite(frequency) || frequency < cPitchChannelMinFrequency || frequency > cPitchChannelMaxFrequency ||
      (aChannel->fGate && confidence < cPitchChannelConfidenceGate))
    frequency = 0.0;
  *aFrequency = frequency;
  *aConfidence = confidence;
  return true;
}

int32_t getBufferSizeChannel(tBelvoroChannel* aChannel)
{
  return aChannel ? aChannel->fBufferSize : 0;
}

int32_t getStepSizeChannel(tBelvoroChannel* aChannel)
{
  return aChannel ? aChannel->fStepSize : 0;
}

double PitchChannelDelaySamples(int32_t aBufferSize, double aFrequency, double aSampleRate)
{
  // The difference function compares the older half of the window with the samples one period
  // later, so the audio it describes is centred half a period after the middle of that half.
  const double period = aFrequency > 0.0 ? aSampleRate / aFrequency : 0.0;
  return 0.75 * aBufferSize - 0.5 * std::min(period, 0.5 * aBufferSize);
}
