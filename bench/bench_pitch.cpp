// Accuracy and cost of the microphone analysis.
//
// Pitch: monophonic melodies rendered with FluidSynth (flute, oboe, "voice oohs") and made as a
// pure sine, plus a sine sweep, each clean and with white noise at 20 dB SNR, normalised to
// -20 dB RMS below full scale; and sung-like takes (tools/kvSungMaterial: syllables spoken by
// espeak-ng and sung again at set pitches, 24 notes each with scoops, vibrato, glides, breaths,
// whispered note ends and beginnings, unvoiced consonants): a male and a female voice in a quiet
// room (pink noise at -60 dBFS), the male voice beside a fan (pink noise at -52 dBFS and a 120 Hz
// hum at -50 dBFS), the female voice clipped (12 dB over full scale), a quiet take (-36 dBFS),
// and the female voice in a reverberant room (0.35 s, the reverberation 16 dB below the direct
// sound); beside them more takes made the same way with other seeds. Which takes the voicing
// decision was made on:
//   - sets 5 to 10 are the bench's own: the decision was chosen on them;
//   - sets 11 to 27 (the five kinds of sets 5 to 9, and reverberant rooms of 0.25, 0.35 and 0.6 s
//     with a female and a male voice, two takes each) were made as a check on other takes, but
//     the room rules were then tuned while looking at sets 24, 26 and 27 (set 26 is also a take
//     of the pitch channel's test), and the figures of all of them were read after every change:
//     they are tuning sets now, not held out;
//   - sets 28 to 44 are the held-out group: the kinds of sets 11 to 27 in the same order, made
//     with seeds no earlier take used (52001 to 52017) after the rules were chosen; their figures
//     are reported apart, and nothing is tuned on them.
// A change of the voicing decision must not lower raw pitch accuracy, voicing recall or onset
// timing on takes other than those it is measured on. Each set goes through the whole input
// path: 2048-sample capture buffers delivered by a capture back-end, message 1281 on the main
// thread, the pitch detector in real-time mode, the items of a tListOfPitch. Each set is
// measured with the voicing decision as it was before the sung sets (argument decision 0:
// aubio's confidence of at least 0.6 alone, given to the detector's channel in place of its own)
// and with the pitch channel's own (decision 1), in the same run. Each item is judged at its time
// stamp against the truth (the note sounding then, the sweep's frequency, or the sung take's
// fundamental):
//   - raw pitch accuracy: share of truth-voiced items whose frequency is within 50 cents;
//   - settled pitch accuracy: the same for items more than 50 ms into a note (the attacks of the
//     sampled flute contain a strong component an octave or a twelfth below the note, and the
//     sung "ooh" scoops into its pitch; both are in the audio, not errors of the detector);
//   - voicing recall: share of truth-voiced items reported voiced (trigger open, tone found);
//   - false alarms: share of truth-silent items reported voiced; an item is truth-silent when no
//     note sounds at its stamp and the clean signal within 12 ms of it is more than 50 dB below
//     the voiced level (so release tails and windows that reach into a note are not judged); in
//     the sung takes, when the voice is unvoiced within 12 ms of it (silence, breath, unvoiced
//     consonants, whispered vowels, the room: all of these are judged);
//   - median absolute error in cents of the truth-voiced items with a frequency;
//   - timing: median of (stamp of a note's first voiced item within 50 cents - note start), of
//     the items stamped within the note; for the sung takes, of the notes after an unvoiced
//     stretch (not those sung legato), judged against the fundamental at the stamp;
//   - CPU share: thread CPU time of the pitch detection (the kernel's part of message 1281) over
//     the length of the audio.
// Claps: synthetic claps (band-limited noise with a 1 ms attack, a 15 ms decay and two room
// reflections, peaks 8000 to 30000) at known sample positions 230 to 700 ms apart, with and
// without background noise, through the same input path in clap mode: the onset error
// (median, 95th percentile of its magnitude), missed and extra claps at the default sensitivity
// (2) and at sensitivity 4.
// CPU: the detectors' cost per 2048-sample buffer; "times_realtime" is how many seconds of audio
// one second of CPU analyses (its inverse is the share of real time). The pitch detector's cost is
// measured on a steady 220 Hz sine (a held tone: the cheapest path of the voicing decision) and on
// a sung take fed buffer after buffer (set 10: breaths, consonants, pitch jumps that need the
// spectral check, tones fading into a reverberant room that need the look-ahead).
//
// Buffers are time-stamped as the input stamps them: the clock reads the end of the buffer plus
// the 23 ms input latency that the stamps allow for.

#include "foundation/uClock.h"
#include "foundation/uOSCommon_Notify.h"
#include "sound/uAudioAnalysis.h"
#include "sound/uAudioInput.h"
#include "kvSungMaterial.h"
#include "sound/uPitchChannel.h"
#include "theory/uNote_RealTime.h"

#include <QCoreApplication>
#include <QFile>

#include <benchmark/benchmark.h>
#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <map>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace {

constexpr int cRate = 44100;

class tBenchClock final : public tClock
{
public:
  uint32_t TickCount() const override { return fTicks; }
  uint32_t fTicks = 0;
};

class tDrivenWaveIn final : public tWaveInBackend
{
public:
  tAudioDeviceInfoList Devices() override { return {{"Bench", 0}}; }
  bool Open(uint32_t, int, int, tBufferProc aOnBuffer, QString&) override
  {
    fOnBuffer = std::move(aOnBuffer);
    return true;
  }
  bool Start(QString&) override { return true; }
  void Reset() override {}
  void Close() override {}
  tBufferProc fOnBuffer;
};

struct tNoteTruth
{
  double fStart;  // s
  double fEnd;    // s
  double fHertz;
};

struct tSignal
{
  std::vector<float> fSamples;
  std::vector<float> fClean;       // fSamples before the noise was added
  std::vector<tNoteTruth> fNotes;  // for a sweep: empty, fSweep set; for a sung take: its notes
  bool fSweep = false;
  double fSweepLow = 0, fSweepHigh = 0, fSweepSeconds = 0;
  std::shared_ptr<const tSungTake> fSung;  // a sung take: the truth is its fundamental

  // 0: no note, -1: do not judge, else the frequency sounding at aSeconds.
  double TruthAt(double aSeconds) const
  {
    if (fSung)
      return fSung->HertzAt(aSeconds);
    if (fSweep) {
      if (aSeconds < 0.05 || aSeconds > fSweepSeconds - 0.05)
        return -1;
      const double half = fSweepSeconds / 2;
      const double x = aSeconds < half ? aSeconds / half : (fSweepSeconds - aSeconds) / half;
      return fSweepLow * std::pow(fSweepHigh / fSweepLow, x);
    }
    for (const auto& note : fNotes)
      if (aSeconds >= note.fStart && aSeconds < note.fEnd)
        return note.fHertz;
    return 0;
  }
};

double MidiHertz(int aTone)
{
  return 440.0 * std::pow(2.0, (aTone - 69) / 12.0);
}

std::vector<tNoteTruth> Melody(int aLow, int aHigh, unsigned aSeed)
{
  std::mt19937 random(aSeed);
  std::vector<tNoteTruth> notes;
  double time = 0.2;
  for (int i = 0; i < 24; ++i) {
    const int tone = aLow + static_cast<int>(random() % static_cast<unsigned>(aHigh - aLow + 1));
    const double length = 0.25 + (random() % 350) / 1000.0;
    notes.push_back({time, time + length, MidiHertz(tone)});
    time += length + 0.06 + (random() % 140) / 1000.0;
  }
  return notes;
}

std::vector<float> RenderFluid(int aProgram, const std::vector<tNoteTruth>& aNotes)
{
  fluid_settings_t* settings = new_fluid_settings();
  fluid_settings_setnum(settings, "synth.sample-rate", cRate);
  fluid_settings_setnum(settings, "synth.gain", 1.0);
  fluid_settings_setint(settings, "synth.reverb.active", 0);
  fluid_settings_setint(settings, "synth.chorus.active", 0);
  fluid_synth_t* synth = new_fluid_synth(settings);
  const char* bank = QFile::exists("/usr/share/sounds/sf2/FluidR3_GM.sf2") ? "/usr/share/sounds/sf2/FluidR3_GM.sf2"
                                                                           : "/usr/share/sounds/sf2/TimGM6mb.sf2";
  fluid_synth_sfload(synth, bank, 1);
  fluid_synth_program_change(synth, 0, aProgram);
  const auto total = static_cast<size_t>((aNotes.back().fEnd + 0.6) * cRate);
  std::vector<float> left(total), right(total), out(total);
  size_t done = 0;
  const auto renderTo = [&](double aSeconds) {
    const auto until = std::min(total, static_cast<size_t>(aSeconds * cRate));
    if (until > done)
      fluid_synth_write_float(synth, static_cast<int>(until - done), left.data() + done, 0, 1, right.data() + done, 0,
                              1);
    done = std::max(done, until);
  };
  for (const auto& note : aNotes) {
    const int key = static_cast<int>(std::lround(69 + 12 * std::log2(note.fHertz / 440.0)));
    renderTo(note.fStart);
    fluid_synth_noteon(synth, 0, key, 100);
    renderTo(note.fEnd);
    fluid_synth_noteoff(synth, 0, key);
  }
  renderTo(static_cast<double>(total) / cRate);
  for (size_t i = 0; i < total; ++i)
    out[i] = 0.5f * (left[i] + right[i]);
  delete_fluid_synth(synth);
  delete_fluid_settings(settings);
  return out;
}

std::vector<float> RenderSines(const std::vector<tNoteTruth>& aNotes)
{
  std::vector<float> out(static_cast<size_t>((aNotes.back().fEnd + 0.6) * cRate));
  for (const auto& note : aNotes) {
    const auto from = static_cast<size_t>(note.fStart * cRate);
    const auto to = static_cast<size_t>(note.fEnd * cRate);
    for (size_t i = from; i < to; ++i) {
      const double t = static_cast<double>(i - from) / cRate;
      const double envelope = std::min({1.0, t / 0.01, (note.fEnd - note.fStart - t) / 0.01});
      out[i] = static_cast<float>(envelope * std::sin(2 * std::numbers::pi * note.fHertz * t));
    }
  }
  return out;
}

tSignal Sweep()
{
  tSignal signal;
  signal.fSweep = true;
  signal.fSweepLow = 82.4;     // E2
  signal.fSweepHigh = 1046.5;  // C6
  signal.fSweepSeconds = 8.0;
  signal.fSamples.resize(static_cast<size_t>(signal.fSweepSeconds * cRate));
  double phase = 0;
  for (size_t i = 0; i < signal.fSamples.size(); ++i) {
    phase += 2 * std::numbers::pi * std::max(0.0, signal.TruthAt(static_cast<double>(i) / cRate)) / cRate;
    if (signal.TruthAt(static_cast<double>(i) / cRate) < 0)
      phase += 2 * std::numbers::pi * signal.fSweepLow / cRate;
    signal.fSamples[i] = static_cast<float>(std::sin(phase));
  }
  return signal;
}

// Scales the signal to -20 dB RMS over its voiced parts and adds white noise aSnr dB below that
// (no noise for aSnr <= 0).
void Level(tSignal& aSignal, double aSnr)
{
  double sum = 0;
  size_t count = 0;
  for (size_t i = 0; i < aSignal.fSamples.size(); ++i)
    if (aSignal.TruthAt(static_cast<double>(i) / cRate) > 0) {
      sum += static_cast<double>(aSignal.fSamples[i]) * aSignal.fSamples[i];
      ++count;
    }
  const double gain = std::pow(10.0, -20.0 / 20) / std::sqrt(sum / std::max<size_t>(count, 1));
  std::mt19937 random(99);
  std::normal_distribution<double> noise(0.0, std::pow(10.0, (-20.0 - aSnr) / 20));
  aSignal.fClean = aSignal.fSamples;
  for (float& sample : aSignal.fClean)
    sample = static_cast<float>(sample * gain);
  aSignal.fSamples = aSignal.fClean;
  for (float& sample : aSignal.fSamples)
    sample = static_cast<float>(sample + (aSnr > 0 ? noise(random) : 0.0));
}

// The clean signal is more than 50 dB below the voiced level (-20 dB) within 12 ms of aSeconds
// (the trigger may hold a note down to 65 dB below full scale).
bool IsSilentAround(const tSignal& aSignal, double aSeconds)
{
  if (aSignal.fSung)
    return aSignal.fSung->UnvoicedAround(aSeconds, 0.012);
  const auto from = static_cast<size_t>(std::max(0.0, (aSeconds - 0.012) * cRate));
  const auto to = std::min(aSignal.fClean.size(), static_cast<size_t>(std::max(0.0, (aSeconds + 0.012) * cRate)));
  double sum = 0;
  for (size_t i = from; i < to; ++i)
    sum += static_cast<double>(aSignal.fClean[i]) * aSignal.fClean[i];
  return to <= from || sum / static_cast<double>(to - from) < std::pow(10.0, -70.0 / 10);
}

double ThreadCpuSeconds()
{
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct tRun
{
  tBenchClock fClock;
  tDrivenWaveIn* fDevice = nullptr;
  std::unique_ptr<tAudioInputProcess> fInput;
  std::unique_ptr<tOSMessageHandler> fHandler;
  tListOfPitch fPitches;
  std::vector<int32_t> fClaps;
  uint32_t fClockStart = 100000;
  double fPitchCpuSeconds = 0;  // thread CPU time of the pitch detection

  // aRule: a voicing decision the pitch detector's channel takes in place of its own.
  explicit tRun(tAudioProcessingType aType, const tPitchVoicingRule& aRule = {})
  {
    SetClock(&fClock);
    auto device = std::make_unique<tDrivenWaveIn>();
    fDevice = device.get();
    fInput = std::make_unique<tAudioInputProcess>(std::move(device));
    fHandler = std::make_unique<tOSMessageHandler>([this](int, int aData1, intptr_t aData2) {
      tArrayOfPitchData samples;
      const double before = ThreadCpuSeconds();
      const bool produced = fInput->GetMidiTone(aData1, aData2, samples);
      fPitchCpuSeconds += ThreadCpuSeconds() - before;
      if (produced)
        for (const auto& sample : samples)
          fPitches.Add(std::make_unique<tPitchItem>(sample, 0));
    });
    SetAudioInputMessageHandler(fHandler.get());
    fInput->RhythmDetect->fOnClapDetected1 = [this](tSender, int32_t aTime) { fClaps.push_back(aTime); };
    fInput->PitchDetect->SetVoicingRule(aRule);
    fInput->Start(aType, false);
  }
  ~tRun()
  {
    fInput.reset();
    SetAudioInputMessageHandler(nullptr);
    SetClock(nullptr);
  }

  void Feed(const std::vector<float>& aSamples)
  {
    std::vector<int16_t> buffer(2048);
    for (size_t b = 0; (b + 1) * 2048 <= aSamples.size(); ++b) {
      for (size_t i = 0; i < 2048; ++i)
        buffer[i] =
            static_cast<int16_t>(std::lround(std::clamp(aSamples[b * 2048 + i] * 32768.0f, -32768.0f, 32767.0f)));
      // The buffer arrives when it is full, 23 ms of input latency later.
      fClock.fTicks = fClockStart + static_cast<uint32_t>(std::lround((b + 1) * 2048 * 1000.0 / cRate)) + 23;
      fDevice->fOnBuffer(buffer.data(), 2048);
      QCoreApplication::processEvents();
    }
  }
  // Seconds of the signal that a stamp stands for.
  double Seconds(int32_t aStamp) const { return (aStamp - static_cast<double>(fClockStart)) / 1000.0; }
};

double Percentile(std::vector<double> aValues, double aShare)
{
  if (aValues.empty())
    return NAN;
  std::sort(aValues.begin(), aValues.end());
  return aValues[std::min(aValues.size() - 1, static_cast<size_t>(aShare * static_cast<double>(aValues.size())))];
}

// The held-out sung sets: cFirstHeldOutSet to cLastSet.
constexpr int cFirstHeldOutSet = 28;
constexpr int cLastSet = 44;

// How a sung set is made: the voice, the room and the seed of its melody and noise.
struct tSungSetRecipe
{
  uint32_t fSeed;
  bool fFemale;
  enum tKind { kQuietRoom, kFan, kClipped, kQuietTake, kReverberant } fKind;
  double fRoomSeconds = 0.0;  // reverberation time of a reverberant room
};

// The sung sets: 5 to 10 are the bench's own; 11 to 27 are takes made the same way with other
// seeds (11 to 15 as 5 to 9; 16 to 27 reverberant rooms of 0.25, 0.35 and 0.6 s, female and male,
// two takes each), tuning sets since the room rules were tuned on 24, 26 and 27; 28 to 44, the
// held-out group, are the kinds of 11 to 27 again with seeds no earlier take used.
tSungSetRecipe SungSetRecipe(int aSet)
{
  using enum tSungSetRecipe::tKind;
  if (aSet >= cFirstHeldOutSet) {
    tSungSetRecipe recipe = SungSetRecipe(aSet - cFirstHeldOutSet + 11);
    recipe.fSeed = static_cast<uint32_t>(52001 + aSet - cFirstHeldOutSet);
    return recipe;
  }
  switch (aSet) {
    case 5: return {11, false, kQuietRoom};
    case 6: return {12, true, kQuietRoom};
    case 7: return {13, false, kFan};
    case 8: return {14, true, kClipped};
    case 9: return {15, false, kQuietTake};
    case 10: return {16, true, kReverberant, 0.35};
    case 11: return {111, false, kQuietRoom};
    case 12: return {112, true, kQuietRoom};
    case 13: return {113, false, kFan};
    case 14: return {114, true, kClipped};
    case 15: return {115, false, kQuietTake};
    default: {
      const int index = aSet - 16;  // 0 to 11
      constexpr double cRooms[] = {0.25, 0.35, 0.6};
      return {static_cast<uint32_t>(116 + index), index < 6, kReverberant, cRooms[(index / 2) % 3]};
    }
  }
}

// The sung takes (sets 5 to cLastSet), each made once per run.
std::shared_ptr<const tSungTake> SungSet(int aSet)
{
  static std::map<int, std::shared_ptr<const tSungTake>> made;
  const auto found = made.find(aSet);
  if (found != made.end())
    return found->second;
  const tSungSetRecipe recipe = SungSetRecipe(aSet);
  tSungMelodyOptions melody;
  tSungTakeOptions take;
  melody.fSeed = take.fSeed = recipe.fSeed;
  take.fRoomNoiseDbfs = -60.0;
  melody.fLowTone = recipe.fFemale ? 57 : 45;  // A3 to F5, A2 to E4
  melody.fHighTone = recipe.fFemale ? 77 : 64;
  if (recipe.fFemale)
    take.fVoice = QStringLiteral("en+f3");
  switch (recipe.fKind) {
    case tSungSetRecipe::kFan:
      take.fRoomNoiseDbfs = -52.0;
      take.fHumDbfs = -50.0;
      take.fHumHertz = 120.0;
      break;
    case tSungSetRecipe::kClipped:
      melody.fLowTone = 52;
      melody.fHighTone = 72;
      take.fVoicedDbfs = -12.0;
      take.fOverdriveDb = 12.0;
      break;
    case tSungSetRecipe::kQuietTake:
      melody.fLowTone = 50;
      melody.fHighTone = 69;
      take.fVoicedDbfs = -36.0;
      take.fRoomNoiseDbfs = -70.0;
      take.fBreathDb = -14.0;
      break;
    case tSungSetRecipe::kReverberant:
      take.fReverbSeconds = recipe.fRoomSeconds;
      take.fReverbDb = -16.0;
      break;
    case tSungSetRecipe::kQuietRoom: break;
  }
  auto sung = std::make_shared<const tSungTake>(MakeSungTake(MakeSungMelody(melody), take));
  made.emplace(aSet, sung);
  return sung;
}

tSignal MakeSet(int aSet)
{
  tSignal signal;
  if (aSet >= 5) {
    signal.fSung = SungSet(aSet);
    signal.fSamples = signal.fSung->fSamples;
    signal.fClean = signal.fSamples;
    for (const tSungNote& note : signal.fSung->fNotes)
      if (note.fAfterGap)
        signal.fNotes.push_back({note.fVoicedStart, note.fVoicedEnd, note.fHertz});
    return signal;
  }
  switch (aSet) {
    case 0:
      signal.fNotes = Melody(72, 86, 1);
      signal.fSamples = RenderFluid(73, signal.fNotes);
      break;  // flute
    case 1:
      signal.fNotes = Melody(60, 79, 2);
      signal.fSamples = RenderFluid(68, signal.fNotes);
      break;  // oboe
    case 2:
      signal.fNotes = Melody(48, 67, 3);
      signal.fSamples = RenderFluid(53, signal.fNotes);
      break;  // voice oohs
    case 3:
      signal.fNotes = Melody(45, 84, 4);
      signal.fSamples = RenderSines(signal.fNotes);
      break;  // sine
    default: signal = Sweep(); break;
  }
  return signal;
}

// More than 50 ms into a note (past the attack of a sampled instrument) or anywhere in a sweep.
bool SettledNote(const tSignal& aSignal, double aSeconds)
{
  if (aSignal.fSweep)
    return true;
  if (aSignal.fSung) {
    for (const auto& note : aSignal.fSung->fNotes)
      if (aSeconds >= note.fVoicedStart + 0.05 && aSeconds < note.fVoicedEnd)
        return true;
    return false;
  }
  for (const auto& note : aSignal.fNotes)
    if (aSeconds >= note.fStart + 0.05 && aSeconds < note.fEnd)
      return true;
  return false;
}

// The voicing decision before the sung sets: aubio's confidence of at least 0.6 alone.
bool DecisionBefore(const tPitchChannelStep& aStep)
{
  return aStep.fConfidence >= 0.6f;
}

void PitchAccuracy(benchmark::State& aState)
{
  const int set = static_cast<int>(aState.range(0));
  tSignal signal = MakeSet(set);
  if (signal.fSung && !signal.fSung->fError.isEmpty()) {
    aState.SkipWithError(signal.fSung->fError.toStdString().c_str());
    return;
  }
  if (!signal.fSung)
    Level(signal, static_cast<double>(aState.range(1)));
  const bool before = aState.range(2) == 0;
  double correct = 0, voiced = 0, recalled = 0, silent = 0, falseAlarms = 0, settled = 0, settledCorrect = 0;
  double cpuSeconds = 0;
  std::vector<double> cents, offsets;
  for (auto _ : aState) {
    tRun run(tAudioProcessingType::aptPitchRealTime, before ? tPitchVoicingRule(DecisionBefore) : tPitchVoicingRule());
    run.Feed(signal.fSamples);
    cpuSeconds += run.fPitchCpuSeconds;
    std::vector<bool> noteFound(signal.fNotes.size(), false);
    for (int i = 0; i < run.fPitches.Count(); ++i) {
      const tPitchItem& item = run.fPitches[i];
      const double seconds = run.Seconds(item.TimeBegin());
      const double truth = signal.TruthAt(seconds);
      if (truth < 0)
        continue;
      if (truth == 0) {
        if (!IsSilentAround(signal, seconds))
          continue;
        ++silent;
        falseAlarms += item.IsVoiced();
        continue;
      }
      ++voiced;
      recalled += item.IsVoiced();
      if (item.Frequency() > 0) {
        const double error = 1200.0 * std::log2(item.Frequency() / truth);
        cents.push_back(std::abs(error));
        correct += std::abs(error) <= 50.0;
        if (SettledNote(signal, seconds)) {
          ++settled;
          settledCorrect += std::abs(error) <= 50.0;
        }
      }
    }
    // Onsets: a note's first voiced item within 50 cents of the truth, stamped within the note.
    for (int i = 0; i < run.fPitches.Count(); ++i) {
      const tPitchItem& item = run.fPitches[i];
      const double seconds = run.Seconds(item.TimeBegin());
      if (!item.IsVoiced() || item.Frequency() <= 0)
        continue;
      for (size_t n = 0; n < signal.fNotes.size(); ++n) {
        const tNoteTruth& note = signal.fNotes[n];
        if (noteFound[n] || seconds < note.fStart || seconds >= note.fEnd)
          continue;
        const double truth = signal.TruthAt(seconds);
        if (truth > 0 && std::abs(1200.0 * std::log2(item.Frequency() / truth)) <= 50.0) {
          noteFound[n] = true;
          offsets.push_back((seconds - note.fStart) * 1000.0);
        }
      }
    }
  }
  const double audioSeconds = static_cast<double>(signal.fSamples.size()) / cRate;
  aState.counters["raw_pitch_accuracy_%"] = 100.0 * correct / std::max(voiced, 1.0);
  aState.counters["settled_pitch_accuracy_%"] = 100.0 * settledCorrect / std::max(settled, 1.0);
  aState.counters["voicing_recall_%"] = 100.0 * recalled / std::max(voiced, 1.0);
  aState.counters["false_alarm_%"] = 100.0 * falseAlarms / std::max(silent, 1.0);
  aState.counters["median_abs_cents"] = Percentile(cents, 0.5);
  aState.counters["median_onset_offset_ms"] = Percentile(offsets, 0.5);
  aState.counters["cpu_share_%"] =
      100.0 * cpuSeconds /
      (audioSeconds * static_cast<double>(std::max<benchmark::IterationCount>(aState.iterations(), 1)));
  aState.counters["voiced_items"] = voiced;
  aState.counters["silent_items"] = silent;
}

struct tClapTruth
{
  size_t fSample;
};

std::vector<float> Claps(double aNoiseDb, std::vector<tClapTruth>& aTruth)
{
  std::mt19937 random(7);
  std::vector<float> out(static_cast<size_t>(30.0 * cRate));
  std::normal_distribution<double> noise(0.0, aNoiseDb < 0 ? std::pow(10.0, aNoiseDb / 20) : 0.0);
  for (float& sample : out)
    sample = static_cast<float>(noise(random));
  size_t at = static_cast<size_t>(0.5 * cRate);
  std::uniform_real_distribution<double> uniform(-1.0, 1.0);
  while (at + cRate / 2 < out.size()) {
    aTruth.push_back({at});
    const double peak = (12000 + random() % 20000) / 32768.0;
    // Band-pass around 1.8 kHz (two poles, Q 1.2).
    const double w = 2 * std::numbers::pi * 1800.0 / cRate;
    const double alpha = std::sin(w) / 2.4;
    const double a0 = 1 + alpha, a1 = -2 * std::cos(w), a2 = 1 - alpha;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    std::vector<double> clap(static_cast<size_t>(0.08 * cRate));
    double largest = 0;
    for (size_t i = 0; i < clap.size(); ++i) {
      const double t = static_cast<double>(i) / cRate;
      double envelope = std::min(1.0, t / 0.001) * std::exp(-t / 0.015);
      if (t >= 0.011)
        envelope += 0.25 * std::exp(-(t - 0.011) / 0.006);
      if (t >= 0.023)
        envelope += 0.12 * std::exp(-(t - 0.023) / 0.008);
      const double x = uniform(random) * envelope;
      const double y = (alpha * x - alpha * x2 - a1 * y1 - a2 * y2) / a0;
      x2 = x1, x1 = x, y2 = y1, y1 = y;
      clap[i] = y;
      largest = std::max(largest, std::abs(y));
    }
    for (size_t i = 0; i < clap.size(); ++i)
      out[at + i] += static_cast<float>(clap[i] * peak / largest);
    at += static_cast<size_t>((0.23 + (random() % 470) / 1000.0) * cRate);
  }
  return out;
}

void ClapAccuracy(benchmark::State& aState)
{
  const double noiseDb = -static_cast<double>(aState.range(0));  // 0: no background noise
  const auto sensitivity = static_cast<int32_t>(aState.range(1));
  std::vector<tClapTruth> truth;
  const std::vector<float> signal = Claps(aState.range(0) ? noiseDb : 1.0, truth);
  std::vector<double> errors;
  double missed = 0, extra = 0;
  for (auto _ : aState) {
    tRun run(tAudioProcessingType::aptClaps);
    run.fInput->RhythmDetect->SetClapSensitivity(sensitivity);
    run.Feed(signal);
    std::vector<bool> used(run.fClaps.size(), false);
    for (const auto& clap : truth) {
      const double onsetMs = clap.fSample * 1000.0 / cRate;
      int best = -1;
      for (size_t d = 0; d < run.fClaps.size(); ++d) {
        const double error = run.Seconds(run.fClaps[d]) * 1000.0 - onsetMs;
        if (!used[d] && std::abs(error) <= 30.0 &&
            (best < 0 ||
             std::abs(error) < std::abs(run.Seconds(run.fClaps[static_cast<size_t>(best)]) * 1000.0 - onsetMs)))
          best = static_cast<int>(d);
      }
      if (best < 0) {
        ++missed;
        continue;
      }
      used[static_cast<size_t>(best)] = true;
      errors.push_back(run.Seconds(run.fClaps[static_cast<size_t>(best)]) * 1000.0 - onsetMs);
    }
    extra = static_cast<double>(std::count(used.begin(), used.end(), false));
  }
  std::vector<double> magnitudes;
  for (const double error : errors)
    magnitudes.push_back(std::abs(error));
  aState.counters["claps"] = static_cast<double>(truth.size());
  aState.counters["median_error_ms"] = Percentile(errors, 0.5);
  aState.counters["p95_abs_error_ms"] = Percentile(magnitudes, 0.95);
  aState.counters["within_5ms_%"] =
      100.0 *
      static_cast<double>(std::count_if(magnitudes.begin(), magnitudes.end(), [](double e) { return e <= 5.0; })) /
      std::max<double>(1.0, static_cast<double>(magnitudes.size()));
  aState.counters["missed"] = missed;
  aState.counters["extra"] = extra;
}

// How well the time stamps match the audio: a sine steps up a fifth at 24 positions spread over
// a section; the midpoint between the last stamp that reads the old tone and the first that
// reads the new one should fall on the step. Counter: mean of (midpoint - step) in ms.
void StampBias(benchmark::State& aState)
{
  const double hertz = static_cast<double>(aState.range(0));
  const int oldTone = static_cast<int>(std::lround(69 + 12 * std::log2(hertz / 440.0)));
  double sum = 0;
  int count = 0;
  for (auto _ : aState)
    for (int position = 0; position < 24; ++position) {
      const int change = 30000 + position * 1024 / 24;
      tBelvoroPitchDetect detect;
      detect.InitAudio();
      detect.SetRealTimeDetection(true);
      detect.StartStream();
      tArrayOfPitchData samples;
      int lastLow = -1, firstHigh = -1;
      double phase = 0;
      for (int b = 0; b < 30 && firstHigh < 0; ++b) {
        tRecBuf buffer{};
        for (int i = 0; i < 2048; ++i) {
          phase += 2 * std::numbers::pi * (b * 2048 + i < change ? hertz : hertz * 1.5) / cRate;
          buffer[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(3000 * std::sin(phase)));
        }
        detect.GetMidiTone(buffer, static_cast<int>(std::lround((b + 1) * 2048 * 1000.0 / cRate)) + 23, samples);
        for (const auto& sample : samples) {
          if (sample.Tone == oldTone)
            lastLow = sample.Timestamp;
          else if (sample.Tone == oldTone + 7 && firstHigh < 0)
            firstHigh = sample.Timestamp;
        }
      }
      if (lastLow >= 0 && firstHigh >= 0) {
        sum += (lastLow + firstHigh) / 2.0 - change * 1000.0 / cRate;
        ++count;
      }
    }
  aState.counters["bias_ms"] = sum / std::max(count, 1);
}

void PitchCost(benchmark::State& aState)
{
  // The buffers fed one after the other, from the start again after the last.
  std::vector<tRecBuf> buffers;
  if (aState.range(2) == 0) {
    tRecBuf& buffer = buffers.emplace_back();
    for (size_t i = 0; i < buffer.size(); ++i)
      buffer[i] = static_cast<int16_t>(3000 * std::sin(2 * std::numbers::pi * 220.0 * static_cast<double>(i) / cRate));
  } else {
    const std::shared_ptr<const tSungTake> take = SungSet(10);
    if (!take->fError.isEmpty()) {
      aState.SkipWithError(take->fError.toStdString().c_str());
      return;
    }
    for (size_t b = 0; (b + 1) * cRecBufSampleCount <= take->fSamples.size(); ++b) {
      tRecBuf& buffer = buffers.emplace_back();
      for (size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = static_cast<int16_t>(
            std::lround(std::clamp(take->fSamples[b * cRecBufSampleCount + i] * 32768.0f, -32768.0f, 32767.0f)));
    }
  }
  tBelvoroPitchDetect detect;
  detect.SetVoicingRule(aState.range(1) == 0 ? tPitchVoicingRule(DecisionBefore) : tPitchVoicingRule());
  detect.InitAudio();
  detect.SetRealTimeDetection(aState.range(0) != 0);
  detect.StartStream();
  tArrayOfPitchData samples;
  size_t next = 0;
  int32_t stamp = 0;
  for (auto _ : aState) {
    detect.GetMidiTone(buffers[next], stamp, samples);
    benchmark::DoNotOptimize(samples.data());
    next = (next + 1) % buffers.size();
    stamp += 46;
  }
  aState.counters["times_realtime"] = benchmark::Counter(2048.0 / cRate, benchmark::Counter::kIsIterationInvariantRate);
}

void ClapCost(benchmark::State& aState)
{
  tAudioRhythmDetect detect;
  detect.StartStream();
  tRecBuf buffer{};
  std::mt19937 random(1);
  for (auto& sample : buffer)
    sample = static_cast<int16_t>(static_cast<int>(random() % 2001) - 1000);
  for (auto _ : aState)
    detect.Findclap(buffer, 0);
  aState.counters["times_realtime"] = benchmark::Counter(2048.0 / cRate, benchmark::Counter::kIsIterationInvariantRate);
}

}  // namespace

// Sets: 0 flute, 1 oboe, 2 voice oohs, 3 sine melody, 4 sine sweep (second argument: SNR in dB,
// 0 = clean); sung takes 5 male, 6 female, 7 male beside a fan, 8 female clipped, 9 quiet,
// 10 female in a reverberant room; more sung takes 11 to 27 (tuning sets) and the held-out group
// 28 to 44 (see SungSetRecipe). Third argument: the voicing decision, 0 before the sung sets, 1
// the channel's own.
BENCHMARK(PitchAccuracy)
    ->Apply([](benchmark::internal::Benchmark* aBenchmark) {
      for (int set = 0; set <= cLastSet; ++set)
        for (const int snr : {0, 20})
          for (const int decision : {0, 1})
            if (set < 5 || snr == 0)
              aBenchmark->Args({set, snr, decision});
    })
    ->ArgNames({"set", "snr", "decision"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
// Arguments: background noise in dB below full scale (0 = none), clap sensitivity.
BENCHMARK(ClapAccuracy)
    ->ArgsProduct({{0, 60, 45, 35}, {2, 4}})
    ->ArgNames({"noise_db", "sensitivity"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(StampBias)->Arg(110)->Arg(220)->Arg(440)->Arg(880)->ArgName("hz")->Iterations(1)->Unit(
    benchmark::kMillisecond);
// Arguments: 1 = real-time detection (two steps of 1024), 0 = slow detection (one of 2048); the
// voicing decision (0 before the sung sets, 1 the channel's own); the audio (0 a steady 220 Hz
// sine, 1 the sung take of set 10).
BENCHMARK(PitchCost)
    ->ArgsProduct({{1, 0}, {0, 1}, {0, 1}})
    ->ArgNames({"realtime", "decision", "audio"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(ClapCost)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
