/*
 * Turns recorded audio buffers into clap events and pitch readings. tAudioRhythmDetect splits each
 * buffer into 256-sample sections and measures each one's level from a 256-point FFT. It reports a
 * clap when a level jumps above the quietest level seen, and passes the clap to the main thread.
 * tAudioPitchDetect supplies note-on hysteresis and MIDI/frequency conversion. tBelvoroPitchDetect
 * runs a pitch channel object guarded by fCriticalSection: StartStream builds the channel, size or
 * rule changes rebuild it, StopStream frees it, and GetMidiTone turns each buffer into pitch data.
 */
#include "sound/uAudioAnalysis.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uMainThread.h"
#include "foundation/uOSDialogs.h"
#include "sound/uAudioDef.h"
#include "sound/uPitchChannel.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <cmath>
#include <numbers>

// ---------------------------------------------------------------------------------------------
// tAudioRhythmDetect

namespace {

// Tables for a 256-point radix-2 FFT, built once on first use. They hold each input's bit-reversed
// index and the 128 twiddle factors e^(-2πik/256). For example, index 1 reverses to 128 and index
// 3 to 192.
struct tFFT256Tables
{
  std::array<uint8_t, 256> fBitReversed{};
  std::array<std::complex<double>, 128> fTwiddle{};

  tFFT256Tables()
  {
    for (int i = 0; i < 256; ++i) {
      int r = 0;
      for (int bit = 0; bit < 8; ++bit)
        if (i & (1 << bit))
          r |= 1 << (7 - bit);
      fBitReversed[static_cast<size_t>(i)] = static_cast<uint8_t>(r);
    }
    for (int k = 0; k < 128; ++k)
      fTwiddle[static_cast<size_t>(k)] = std::polar(1.0, -2.0 * std::numbers::pi * k / 256.0);
  }
};

const tFFT256Tables& FFT256Tables()
{
  static const tFFT256Tables tables;
  return tables;
}

}  // namespace

tAudioRhythmDetect::tAudioRhythmDetect()
{
  SetClapSensitivity(2);
}

// Clamps to 0..6 to stay inside cDetectEdge, so a value of 9 uses entry 6.
void tAudioRhythmDetect::SetClapSensitivity(int32_t aValue)
{
  const int32_t sensitivity = std::clamp(aValue, 0, 6);
  fClapSensitivity = sensitivity;
  fMinDetectEdge = cDetectEdge[static_cast<size_t>(sensitivity)];
}

void tAudioRhythmDetect::StartStream()
{
  fNewClapsAllowed = true;
  // Starts high so the first section's level becomes the minimum.
  fMinRecordedSum = 65535;
  fBuffersBelowSquelch = 0;
}

// Loads the 256 samples in bit-reversed order and runs eight butterfly stages in place. It keeps
// the magnitudes of bins 0 to 128, sums the bins from FirstIndex2Analyze to LastIndex2Analyze,
// scales the sum by SectionFraction, and the shift divides by 256.
int32_t tAudioRhythmDetect::SectionLevel(const int16_t* aSection)
{
  const tFFT256Tables& tables = FFT256Tables();
  for (size_t i = 0; i < 256; ++i)
    fFFTbuffer[tables.fBitReversed[i]] = std::complex<double>(aSection[i], 0.0);
  for (size_t size = 2; size <= 256; size *= 2) {
    const size_t halfSize = size / 2;
    // A stage of size s uses every (256/s)-th twiddle, so size 2 uses only the factor 1 and size
    // 256 uses all 128.
    const size_t twiddleStep = 256 / size;
    for (size_t start = 0; start < 256; start += size)
      for (size_t k = 0; k < halfSize; ++k) {
        const std::complex<double> t = tables.fTwiddle[k * twiddleStep] * fFFTbuffer[start + k + halfSize];
        fFFTbuffer[start + k + halfSize] = fFFTbuffer[start + k] - t;
        fFFTbuffer[start + k] += t;
      }
  }
  for (size_t bin = 0; bin <= 128; ++bin)
    fSpectrum[bin] = std::abs(fFFTbuffer[bin]);
  const tSampleRateParameters& parameters = GetSampleRateParameters();
  double sum = 0.0;
  for (int bin = parameters.FirstIndex2Analyze; bin <= parameters.LastIndex2Analyze; ++bin)
    sum += fSpectrum[static_cast<size_t>(bin)];
  const auto scaled = static_cast<int64_t>(std::nearbyint(static_cast<double>(parameters.SectionFraction) * sum));
  return static_cast<int32_t>(scaled >> 8);
}

// Scans eight 256-sample sections, the first 2048 samples of the buffer. A clap fires when a level
// exceeds the lowest level since StartStream by more than the edge. Claps then stay blocked until
// more than four sections in a row, counted across calls, fall below the minimum plus half the
// edge plus 2.
void tAudioRhythmDetect::Findclap(const tRecBuf& aRecBuf, int32_t aTimestamp)
{
  const tSampleRateParameters& parameters = GetSampleRateParameters();
  const int32_t edge = fMinDetectEdge.load();
  for (int i = 0; i < 8; ++i) {
    const int32_t level = SectionLevel(aRecBuf.data() + 256 * i);
    if (level < fMinRecordedSum)
      fMinRecordedSum = level;
    if (fNewClapsAllowed && level > fMinRecordedSum + edge) {
      // The time moves back one and a half buffer lengths and forward 6 per section index, so i =
      // 3 adds 18.
      SendClap(aTimestamp + 6 * i - parameters.BufferLength - parameters.BufferLength / 2);
      fBuffersBelowSquelch = 0;
      fNewClapsAllowed = false;
    }
    if (!fNewClapsAllowed) {
      if (level < fMinRecordedSum + edge / 2 + 2)
        ++fBuffersBelowSquelch;
      else
        fBuffersBelowSquelch = 0;
      // For example, with edge 10 and minimum 40, sections below 47 count, and the fifth in a row
      // re-enables claps.
      if (fBuffersBelowSquelch > 4)
        fNewClapsAllowed = true;
    }
  }
}

void tAudioRhythmDetect::SendClap(int32_t aTimeStamp)
{
  // The queued call holds only a weak reference to fAlive. If that shared object is gone when the
  // call runs, it returns without using this.
  std::weak_ptr<int> alive = fAlive;
  RunOnMainThread([this, alive, aTimeStamp] {
    if (!alive.lock())
      return;
    if (fOnClapDetected1)
      fOnClapDetected1(this, aTimeStamp);
    if (fOnClapDetected2)
      fOnClapDetected2(this, aTimeStamp);
  });
}

// ---------------------------------------------------------------------------------------------
// tAudioPitchDetect

void tAudioPitchDetect::StartStream()
{
  fNoteIsOn = false;
  fToneHistory = {};
  fNextHistoryBuffer = 0;
}

int32_t tAudioPitchDetect::FreqToMidi(float aFrequency, int32_t& aCents) const
{
  int32_t tone = -1;
  tPitchData::FreqToMidi(aFrequency, fConcertPitch, tone, aCents);
  return tone;
}

float tAudioPitchDetect::MidiToFreq(int32_t aMiditone) const
{
  float frequency = 0.0f;
  tPitchData::MidiToFreq(aMiditone, frequency, fConcertPitch);
  return frequency;
}

void tAudioPitchDetect::UpdateTrigger(double aLogPower, double aFrequency)
{
  // Hysteresis: a note starts above -5 and stays on down to -25, so a tone fading between those
  // levels remains on. A zero frequency always turns it off.
  if (fNoteIsOn)
    fNoteIsOn = aLogPower > -25.0 && aFrequency > 0.0;
  else
    fNoteIsOn = aLogPower > -5.0 && aFrequency > 0.0;
}

// ---------------------------------------------------------------------------------------------
// tBelvoroPitchDetect

tBelvoroPitchDetect::~tBelvoroPitchDetect()
{
  FreeChannel();
}

bool tBelvoroPitchDetect::HasChannel()
{
  std::lock_guard lock(fCriticalSection);
  return fBelvoroChannelObject != nullptr;
}

void tBelvoroPitchDetect::InitAudio()
{
  SetProcessBufferSize(cRecBufSampleCount);
}

void tBelvoroPitchDetect::SetProcessBufferSize(int32_t aValue)
{
  // NewChannel and FreeChannel lock fCriticalSection again while callers already hold it, so the
  // mutex must allow the same thread to lock it more than once.
  std::lock_guard lock(fCriticalSection);
  fBufferSize = aValue;
  // A window longer than a recording buffer is filled from the buffers before: the step never
  // exceeds one recording buffer, so nothing reads beyond it.
  fSubBufferSize = std::min(fRealTime ? aValue / 2 : aValue, cRecBufSampleCount);
  // The channel is rebuilt only when its window or step differs, so repeated calls with the same
  // sizes keep the current channel.
  if (!fBelvoroChannelObject || getBufferSizeChannel(fBelvoroChannelObject) != fBufferSize ||
      getStepSizeChannel(fBelvoroChannelObject) != fSubBufferSize)
    NewChannel();
}

void tBelvoroPitchDetect::NewChannel()
{
  std::lock_guard lock(fCriticalSection);
  FreeChannel();
  // Built with the current voicing rule and room rules, which is why changing either one rebuilds
  // the channel.
  fBelvoroChannelObject =
      NewBelvoroChannel(fBufferSize, fSubBufferSize, tAudioDef::SampleRate(), true, -1, fVoicingRule, fRoomRules);
  if (fBelvoroChannelObject)
    fBelvoroObject = getBelvoroCoreChannel(fBelvoroChannelObject);
  fDebugProcessCount = 0;
  kvAssert(fBelvoroChannelObject,
           QStringLiteral("_WARNINTERNAL_tBelvoroPitchDetect.NewChannel: NewBelvoroChannel not assigned"));
  kvAssert(!fBelvoroChannelObject || fBelvoroObject,
           QStringLiteral("_WARNINTERNAL_tBelvoroPitchDetect.NewChannel: getBelvoroCoreChannel not assigned"));
}

void tBelvoroPitchDetect::SetVoicingRule(tPitchVoicingRule aRule)
{
  std::lock_guard lock(fCriticalSection);
  fVoicingRule = std::move(aRule);
  if (fBelvoroChannelObject)
    NewChannel();
}

void tBelvoroPitchDetect::SetRoomRules(bool aValue)
{
  std::lock_guard lock(fCriticalSection);
  fRoomRules = aValue;
  if (fBelvoroChannelObject)
    NewChannel();
}

void tBelvoroPitchDetect::FreeChannel()
{
  std::lock_guard lock(fCriticalSection);
  FreeBelvoroChannel(fBelvoroChannelObject);
  fBelvoroChannelObject = nullptr;
  fBelvoroObject = nullptr;
  // -1 marks in GetDebugInfo that no channel exists, and NewChannel resets it to 0.
  fDebugProcessCount = -1;
}

void tBelvoroPitchDetect::ProcessChannel(const float* aData, double* aFrequency, double* aLogPower, float* aConfidence)
{
  std::lock_guard lock(fCriticalSection);
  *aFrequency = 0.0;
  if (!fBelvoroChannelObject)
    return;
  if (!processDataStepChannel(fBelvoroChannelObject, aData, aFrequency, aLogPower, aConfidence))
    *aFrequency = 0.0;
  ++fDebugProcessCount;
}

void tBelvoroPitchDetect::SetRealTimeDetection(bool aValue)
{
  if (aValue == fRealTime)
    return;
  fRealTime = aValue;
  // In real time, a window W gives a step of min(W/2, cRecBufSampleCount). Leaving real time sets
  // the window back to one recording buffer.
  SetProcessBufferSize(fRealTime ? fBufferSize : cRecBufSampleCount);
}

void tBelvoroPitchDetect::SetLowRangeDetection(bool aValue)
{
  fLowRangeDetection = aValue;
  // Without real time, the doubled window still has a step of one recording buffer, and the
  // earlier buffers fill the rest of the window.
  SetProcessBufferSize(aValue ? 2 * cRecBufSampleCount : cRecBufSampleCount);
}

void tBelvoroPitchDetect::StartStream()
{
  tAudioPitchDetect::StartStream();
  NewChannel();
}

void tBelvoroPitchDetect::StopStream()
{
  FreeChannel();
}

// Averages the voiced entries, skipping non-positive and NaN values, only if at least two remain
// and they lie within a semitone. For example, 440 and 462 average to 451 because 440*1.0594631 ≈
// 466.2. 440 and 470 give tone -1.
void tBelvoroPitchDetect::AverageHistory(const std::array<double, 4>& aHistory, tPitchData& aPitchData) const
{
  int count = 0;
  double sum = 0.0;
  double smallest = 0.0;
  double largest = 0.0;
  for (const double value : aHistory) {
    if (!(value > 0.0))
      continue;
    smallest = count == 0 ? value : std::min(smallest, value);
    largest = count == 0 ? value : std::max(largest, value);
    sum += value;
    ++count;
  }
  if (count >= 2 && smallest * 1.0594631 > largest) {
    const double mean = sum / count;
    aPitchData.Tone = FreqToMidi(static_cast<float>(mean), aPitchData.Precision);
    aPitchData.Frequency = static_cast<float>(mean);
  } else {
    aPitchData.Tone = -1;
  }
}

bool tBelvoroPitchDetect::GetMidiTone(const tRecBuf& aRecBuf, int32_t aTimeStamp, tArrayOfPitchData& aPitchDataBuffer)
{
  // fDebugStep records how far GetMidiTone has got, for GetDebugInfo, and returns to 0 on exit.
  fDebugStep = 1;
  aPitchDataBuffer.clear();
  const tFloatBuffer samples = RecBufToFloatBuf(aRecBuf);
  const tSampleRateParameters& parameters = GetSampleRateParameters();
  const double rate = parameters.SampleRate;
  int32_t step = 0;
  int32_t window = 0;
  {
    std::lock_guard lock(fCriticalSection);
    // Both sizes are read once under the lock, and the loops below use these copies.
    step = fSubBufferSize;
    window = fBufferSize;
  }
  if (step <= 0) {
    fDebugStep = 0;
    return false;
  }

  // In real time, each step yields its own pitch with its own time stamp.
  if (fRealTime) {
    fDebugStep = 20;
    const int32_t sections = cRecBufSampleCount / step;
    for (int32_t e = 0; e < sections; ++e) {
      fDebugStep = 30 + e;
      tPitchData data;
      data.Audio.assign(samples.begin() + e * step, samples.begin() + (e + 1) * step);
      double frequency = 0.0;
      double logPower = 0.0;
      float confidence = 0.0f;
      ProcessChannel(data.Audio.data(), &frequency, &logPower, &confidence);
      fDebugStep = 40 + e;
      if (frequency == 0.0) {
        logPower = 0.0;
        confidence = 0.0f;
      }
      UpdateTrigger(logPower, frequency);
      fDebugStep = 50 + e;
      data.Tone = FreqToMidi(static_cast<float>(frequency), data.Precision);
      data.TriggerIsOpen = fNoteIsOn;
      // The buffer ends SubBufferLength before its time stamp (the input's latency); the pitch
      // describes the audio the channel's delay before the end of this section.
      const double delay = (cRecBufSampleCount - (e + 1) * step) + PitchChannelDelaySamples(window, frequency, rate);
      data.Timestamp =
          aTimeStamp - parameters.SubBufferLength - static_cast<int32_t>(std::nearbyint(delay * 1000.0 / rate));
      data.Frequency = static_cast<float>(frequency);
      data.LogPower = static_cast<float>(logPower);
      data.Confidence = confidence;
      aPitchDataBuffer.push_back(std::move(data));
    }
    fDebugStep = 0;
    return true;
  }

  fDebugStep = 2;
  bool produced = false;
  // Otherwise each step fills one of four history slots, storing 0 while the note is off, and
  // every fourth step emits one averaged pitch. The history carries over between calls, so with a
  // whole-buffer step a pitch comes every fourth call and the other calls return false.
  for (int32_t offset = 0; offset + step <= cRecBufSampleCount; offset += step) {
    double frequency = 0.0;
    double logPower = 0.0;
    float confidence = 0.0f;
    ProcessChannel(samples.data() + offset, &frequency, &logPower, &confidence);
    UpdateTrigger(logPower, frequency);
    fDebugStep = 3;
    fToneHistory[static_cast<size_t>(fNextHistoryBuffer)] = fNoteIsOn ? frequency : 0.0;
    if (++fNextHistoryBuffer > 3) {
      tPitchData data;
      AverageHistory(fToneHistory, data);
      data.Timestamp = aTimeStamp;
      data.TriggerIsOpen = fNoteIsOn;
      aPitchDataBuffer.push_back(std::move(data));
      fNextHistoryBuffer = 0;
      produced = true;
    }
  }
  fDebugStep = 0;
  return produced;
}

QString tBelvoroPitchDetect::GetDebugInfo()
{
  QString text;
  {
    std::lock_guard lock(fCriticalSection);
    text = OSFormat(QStringLiteral("Object=%d,ChannelObject=%d,Count=%d"),
                    {static_cast<int64_t>(reinterpret_cast<intptr_t>(fBelvoroObject)),
                     static_cast<int64_t>(reinterpret_cast<intptr_t>(fBelvoroChannelObject)), fDebugProcessCount});
  }
  // fDebugStep is non-zero only while GetMidiTone runs, and it is read here outside the lock.
  if (fDebugStep > 0)
    text += QStringLiteral(",Step=") + QString::number(fDebugStep);
  return text;
}
