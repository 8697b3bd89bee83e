#include "sound/uPitchChannel.h"

#include <aubio/aubio.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <numbers>
#include <utility>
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
  tPitchVoicingRule fRule;     // in place of the channel's own decision
  bool fRoomRules = true;      // the own decision takes the room's ringing for no tone

  // The voicing decision's state.
  bool fToneOpen = false;
  double fToneFrequency = 0.0;  // of the last step reported as a tone
  std::vector<double> fLevels;  // older-half levels (dB) of the last steps without a tone
  size_t fNextLevel = 0;
  // The last steps, oldest first (at most 2 * cPitchChannelTailSteps + 1 of them): older-half
  // level, newer-half level (dB) and whether the window shows the sound stopping.
  struct tStepLevels
  {
    double fOlder = 0.0;
    double fNewer = 0.0;
    bool fStop = false;
  };
  std::deque<tStepLevels> fRecent;
  bool fRoomTone = false;    // the open tone opened in a decay (see the header, room tail)
  double fRoomToneDb = 0.0;  // the older half's level where it opened
  size_t fSamplesIn = 0;     // samples fed in, counted up to the window's length
  // Spectral flatness of the older half (made on first need).
  aubio_fft_t* fFFT = nullptr;
  fvec_t* fFFTIn = nullptr;
  cvec_t* fSpectrum = nullptr;
  std::vector<float> fHann;
};

tBelvoroChannel* NewBelvoroChannel(int32_t aBufferSize, int32_t aStepSize, double aSampleRate, bool aGate,
                                   int32_t aReserved, tPitchVoicingRule aRule, bool aRoomRules)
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
  const auto steps = static_cast<size_t>(std::ceil(cPitchChannelFloorSeconds * aSampleRate / aStepSize));
  channel->fLevels.assign(std::max<size_t>(steps, 1), std::numeric_limits<double>::infinity());
  channel->fRule = std::move(aRule);
  channel->fRoomRules = aRoomRules;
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
  if (aChannel->fFFT)
    del_aubio_fft(aChannel->fFFT);
  if (aChannel->fFFTIn)
    del_fvec(aChannel->fFFTIn);
  if (aChannel->fSpectrum)
    del_cvec(aChannel->fSpectrum);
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

// How the newer half of the window goes on with the period of aFrequency: the normalised squared
// difference of each of its samples with the sample one period before (0: it repeats exactly,
// about 1: it does not). The result looks ahead of the moment the step describes (the older half)
// without waiting for a later step.
double LookAheadDifference(const std::vector<float>& aWindow, double aFrequency, double aSampleRate)
{
  const size_t half = aWindow.size() / 2;
  const auto lag = std::min(half, static_cast<size_t>(std::lround(aSampleRate / aFrequency)));
  double difference = 0.0;
  double energy = 0.0;
  for (size_t j = half; j < aWindow.size(); ++j) {
    const double a = aWindow[j];
    const double b = aWindow[j - lag];
    difference += (a - b) * (a - b);
    energy += a * a + b * b;
  }
  return energy > 0.0 ? difference / energy : 1.0;
}

// Spectral flatness (geometric over arithmetic mean of the power, 100 Hz to 4 kHz) of the middle
// of the older half, Hann-windowed: near 0 for a harmonic sound, towards 1 for noise.
double OlderHalfFlatness(tBelvoroChannel& aChannel)
{
  const size_t half = aChannel.fWindow.size() / 2;
  size_t size = 1;
  while (size * 2 <= half)
    size *= 2;
  if (!aChannel.fFFT) {
    aChannel.fFFT = new_aubio_fft(static_cast<uint_t>(size));
    aChannel.fFFTIn = new_fvec(static_cast<uint_t>(size));
    aChannel.fSpectrum = new_cvec(static_cast<uint_t>(size));
    aChannel.fHann.resize(size);
    for (size_t i = 0; i < size; ++i)
      aChannel.fHann[i] =
          static_cast<float>(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * (static_cast<double>(i) + 0.5) / size));
  }
  if (!aChannel.fFFT || !aChannel.fFFTIn || !aChannel.fSpectrum)
    return 0.0;
  const size_t from = (half - size) / 2;
  for (size_t i = 0; i < size; ++i)
    aChannel.fFFTIn->data[i] = aChannel.fWindow[from + i] * aChannel.fHann[i];
  aubio_fft_do(aChannel.fFFT, aChannel.fFFTIn, aChannel.fSpectrum);
  const double binHertz = aChannel.fSampleRate / static_cast<double>(size);
  const auto first = static_cast<size_t>(std::ceil(100.0 / binHertz));
  const auto last = std::min(size / 2, static_cast<size_t>(4000.0 / binHertz));
  double logSum = 0.0;
  double sum = 0.0;
  size_t count = 0;
  for (size_t bin = first; bin <= last; ++bin) {
    const double power = static_cast<double>(aChannel.fSpectrum->norm[bin]) * aChannel.fSpectrum->norm[bin] + 1e-20;
    logSum += std::log(power);
    sum += power;
    ++count;
  }
  return count > 0 && sum > 0.0 ? std::exp(logSum / static_cast<double>(count)) / (sum / static_cast<double>(count))
                                : 1.0;
}

double MeanSquareDb(const float* aFrom, size_t aCount, double aSilentDb)
{
  double sum = 0.0;
  for (size_t i = 0; i < aCount; ++i)
    sum += static_cast<double>(aFrom[i]) * aFrom[i];
  const double meanSquare = sum / static_cast<double>(aCount);
  return meanSquare > std::pow(10.0, aSilentDb / 10.0) ? 10.0 * std::log10(meanSquare) : aSilentDb;
}

// Records the levels of the window just moved in (see the header, room tail): aOlderDb is the
// level of its older half.
void RecordStepLevels(tBelvoroChannel& aChannel, double aOlderDb)
{
  const std::vector<float>& window = aChannel.fWindow;
  const size_t half = window.size() / 2;
  tBelvoroChannel::tStepLevels step;
  step.fOlder = aOlderDb;
  step.fNewer = MeanSquareDb(window.data() + half, window.size() - half, -120.0);
  // The sound stops within the window: the newer half falls well below the older one, or one
  // eighth of the window well below the eighth before it.
  step.fStop = step.fOlder - step.fNewer >= cPitchChannelStopHalfDb;
  const size_t eighth = window.size() / 8;
  double previous = 0.0;
  for (size_t part = 0; part < 8 && !step.fStop; ++part) {
    const double level = MeanSquareDb(window.data() + part * eighth, eighth, -140.0);
    step.fStop = part > 0 && previous - level >= cPitchChannelStopEighthDb;
    previous = level;
  }
  aChannel.fRecent.push_back(step);
  if (aChannel.fRecent.size() > 2 * static_cast<size_t>(cPitchChannelTailSteps) + 1)
    aChannel.fRecent.pop_front();
}

// Whether the last step recorded is a room's reverberation ringing on after the sound stopped:
// the sound stopped (see RecordStepLevels) at least cPitchChannelTailAfterSteps steps ago and
// within cPitchChannelTailSteps, the older half lies cPitchChannelTailDropDb or more below the
// loudest of the steps up to that stop, and the level is still falling from the older half to
// the newer one. A note that is still sung, however softly, shows its own end within the window
// (a stop at this step) or holds its level; the steps right after a stop are kept, as the voice's
// last, faded periods may still lie in them.
bool IsTailAfterStop(const tBelvoroChannel& aChannel)
{
  const auto& recent = aChannel.fRecent;
  const auto steps = static_cast<size_t>(cPitchChannelTailSteps);
  if (recent.size() < steps + 3)
    return false;
  const size_t last = recent.size() - 1;
  size_t stop = 0;
  bool found = false;
  for (size_t back = 0; back <= steps && !found; ++back)
    if (recent[last - back].fStop) {
      stop = last - back;
      found = true;
    }
  if (!found || last - stop < static_cast<size_t>(cPitchChannelTailAfterSteps))
    return false;
  double loudest = -std::numeric_limits<double>::infinity();
  for (size_t i = stop >= steps ? stop - steps : 0; i <= stop; ++i)
    loudest = std::max(loudest, recent[i].fOlder);
  return recent[last].fOlder <= loudest - cPitchChannelTailDropDb &&
         recent[last].fOlder - recent[last].fNewer >= cPitchChannelTailFallDb;
}

// How far aFrequency lies from the tone the channel holds (or held last), in cents either way.
double CentsFromTone(const tBelvoroChannel& aChannel, double aFrequency)
{
  return 1200.0 * std::abs(std::log2(aFrequency / aChannel.fToneFrequency));
}

// How far the last step recorded falls into a decay: the older half lies cPitchChannelTailDropDb
// or more below the loudest of the recent steps and the sound does not stop within the window (a
// voice ending there is still heard); the result is the fall in dB from the older half to the
// newer one, or -infinity where the step lies in no decay.
double DecayFallDb(const tBelvoroChannel& aChannel)
{
  const auto& recent = aChannel.fRecent;
  if (recent.empty() || recent.back().fStop)
    return -std::numeric_limits<double>::infinity();
  double loudest = -std::numeric_limits<double>::infinity();
  for (const tBelvoroChannel::tStepLevels& step : recent)
    loudest = std::max(loudest, step.fOlder);
  const tBelvoroChannel::tStepLevels& last = recent.back();
  return last.fOlder <= loudest - cPitchChannelTailDropDb ? last.fOlder - last.fNewer
                                                          : -std::numeric_limits<double>::infinity();
}

// Whether a tone opening at aFrequency with the last step recorded is the room ringing on after
// the sound stopped (see the header, room tail): the window before this one or the one before
// that shows the sound stopping, this one does not, its older half lies cPitchChannelTailDropDb
// or more below the loudest of the steps up to that stop and does not rise into the newer half,
// and the tone lies within cPitchChannelRoomReopenCents of the last tone reported.
bool IsRoomReopening(const tBelvoroChannel& aChannel, double aFrequency)
{
  const auto& recent = aChannel.fRecent;
  const auto steps = static_cast<size_t>(cPitchChannelTailSteps);
  if (recent.size() < steps + 3 || recent.back().fStop || !(aChannel.fToneFrequency > 0.0) ||
      CentsFromTone(aChannel, aFrequency) > cPitchChannelRoomReopenCents)
    return false;
  const size_t last = recent.size() - 1;
  size_t stop = 0;
  for (size_t back = 1; back <= static_cast<size_t>(cPitchChannelRoomReopenSteps) && stop == 0; ++back)
    if (recent[last - back].fStop)
      stop = last - back;
  if (stop == 0)
    return false;
  double loudest = -std::numeric_limits<double>::infinity();
  for (size_t i = stop >= steps ? stop - steps : 0; i <= stop; ++i)
    loudest = std::max(loudest, recent[i].fOlder);
  return recent[last].fOlder <= loudest - cPitchChannelTailDropDb && recent[last].fOlder >= recent[last].fNewer;
}

// Whether a step the voicing decision found a tone in is the room ringing on rather than the voice
// (see the header, room tail). aOpening: the step opens a tone; aHeld: it holds the open one within
// cPitchChannelJumpCents; aLevelDb: the older half's level.
bool IsRoomSound(tBelvoroChannel& aChannel, bool aOpening, bool aHeld, double aFrequency, float aConfidence,
                 double aLevelDb)
{
  if (aOpening) {
    aChannel.fRoomTone =
        DecayFallDb(aChannel) >= cPitchChannelRoomToneFallDb || IsRoomReopening(aChannel, aFrequency);
    aChannel.fRoomToneDb = aLevelDb;
  } else if (aLevelDb > aChannel.fRoomToneDb) {
    aChannel.fRoomTone = false;  // the level rose again: a voice
  }
  if (aChannel.fRoomTone || IsTailAfterStop(aChannel))
    return true;
  if (!aHeld || aConfidence >= cPitchChannelFadingConfidence)
    return false;
  const double floor = *std::min_element(aChannel.fLevels.begin(), aChannel.fLevels.end());
  return (std::isinf(floor) || aLevelDb >= floor + cPitchChannelFadingFloorDb) &&
         DecayFallDb(aChannel) >= cPitchChannelTailFallDb &&
         LookAheadDifference(aChannel.fWindow, aFrequency, aChannel.fSampleRate) > cPitchChannelLookAheadLimit;
}

// The channel's voicing decision for a step with a pitch in range (see the header); aLevelDb is
// the older half's level. Before any step without a tone was heard the floor is unknown (+inf)
// and does not count.
bool DecideVoicing(tBelvoroChannel& aChannel, double aFrequency, float aConfidence, double aLevelDb)
{
  const double floor = *std::min_element(aChannel.fLevels.begin(), aChannel.fLevels.end());
  const bool aboveFloor = std::isinf(floor) || aLevelDb >= floor + cPitchChannelFloorMarginDb;
  if (!aChannel.fToneOpen)
    return aConfidence >= cPitchChannelConfidenceGate && aboveFloor &&
           LookAheadDifference(aChannel.fWindow, aFrequency, aChannel.fSampleRate) <= cPitchChannelLookAheadLimit;
  if (CentsFromTone(aChannel, aFrequency) <= cPitchChannelJumpCents)
    return aConfidence >= cPitchChannelHoldConfidence;
  return aConfidence >= cPitchChannelConfidenceGate && aboveFloor &&
         OlderHalfFlatness(aChannel) <= cPitchChannelJumpFlatness;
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
  aChannel->fSamplesIn = std::min(aChannel->fSamplesIn + step, window.size());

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

  if (!std::isfinite(frequency) || frequency < cPitchChannelMinFrequency || frequency > cPitchChannelMaxFrequency)
    frequency = 0.0;
  if (aChannel->fGate) {
    const double levelDb = *aLogPower - cPitchChannelLogPowerOffset;
    bool voiced = false;
    bool ringing = false;
    if (frequency > 0.0 && aChannel->fRule)
      voiced = aChannel->fRule({frequency, confidence, *aLogPower});
    else if (!aChannel->fRule) {
      RecordStepLevels(*aChannel, levelDb);
      if (frequency > 0.0) {
        const bool opening = !aChannel->fToneOpen;
        const bool held =
            !opening && CentsFromTone(*aChannel, frequency) <= cPitchChannelJumpCents;
        voiced = DecideVoicing(*aChannel, frequency, confidence, levelDb);
        ringing = voiced && aChannel->fRoomRules &&
                  IsRoomSound(*aChannel, opening, held, frequency, confidence, levelDb);
      }
      if (!voiced)
        aChannel->fRoomTone = false;
    }
    // The noise floor is learnt from the steps without a tone (a long note does not raise it),
    // once the older half holds input rather than the zeros the window starts with.
    if (!voiced && aChannel->fSamplesIn >= aChannel->fWindow.size()) {
      aChannel->fLevels[aChannel->fNextLevel] = levelDb;
      aChannel->fNextLevel = (aChannel->fNextLevel + 1) % aChannel->fLevels.size();
    }
    // A room's tail keeps the tone open (a note sung on within it holds as before) but is
    // reported as no tone.
    aChannel->fToneOpen = voiced;
    if (voiced)
      aChannel->fToneFrequency = frequency;
    if (!voiced || ringing)
      frequency = 0.0;
  }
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
