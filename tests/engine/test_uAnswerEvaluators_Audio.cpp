// A sung answer end to end: a melody rendered by the synthesiser is captured through PortAudio
// from an ALSA file device, goes through the microphone input's buffer callback and message path,
// is turned into pitches by the detector and scored by the pitch evaluator.

#include "engine/uAnswerEvaluators.h"

#include "engine/kvEngineVoiceText.h"
#include "score/uSheet.h"
#include "score/uVoiceGenericItems.h"
#include "score/uVoiceLists.h"
#include "sound/uAudioInput.h"
#include "sound/uFluidsynth.h"
#include "sound/uMidiOut.h"
#include "foundation/uOSCommon_Notify.h"
#include "sound/uAudioDevices.h"
#include "support/kvAlsaFileDevice.h"
#include "foundation/uClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <fluidsynth.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

constexpr int cRate = 44100;
constexpr int cBufferFrames = 2048;
constexpr double cBufferMs = cBufferFrames * 1000.0 / cRate;
constexpr uint32_t cClockBase = 200000;

// A file device is not paced (its second of audio passes in milliseconds), so the microphone's
// clock follows the captured audio instead: the PortAudio capture is wrapped so that each buffer
// moves the clock by one buffer before the input sees it, and the capture waits while the main
// thread is more than a few buffers behind, as a sound card's pace would let it keep up (the input
// keeps the last 32 buffers for the main thread). Other threads read the clock without moving it.
class tCapturePacedClock final : public tClock
{
public:
  explicit tCapturePacedClock(uint32_t aBase) : fBase(aBase) { SetClock(this); }
  ~tCapturePacedClock() override { SetClock(nullptr); }
  tCapturePacedClock(const tCapturePacedClock&) = delete;
  tCapturePacedClock& operator=(const tCapturePacedClock&) = delete;

  double Now() const override { return 45000.5 + TickCount() / 86400000.0; }
  uint32_t TickCount() const override { return fBase + uint32_t(std::lround(fCaptured.load() * cBufferMs)); }
  // On the capture thread, before the input gets the buffer: nothing is captured before the
  // input records (it would drop those buffers), and never more than 8 buffers ahead of the
  // main thread.
  void BufferCaptured()
  {
    while (!fRecording.load() && !fReleased.load())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const int captured = ++fCaptured;
    while (captured - fHandled.load() > 8 && !fReleased.load())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  void Recording() { fRecording = true; }
  void Handled() { ++fHandled; }
  // The capture runs freely again (before the input stops).
  void Release() { fReleased = true; }

private:
  uint32_t fBase;
  std::atomic<int> fCaptured{0};
  std::atomic<int> fHandled{0};
  std::atomic<bool> fRecording{false};
  std::atomic<bool> fReleased{false};
};

class tPacedWaveIn final : public tWaveInBackend
{
public:
  tPacedWaveIn(std::unique_ptr<tWaveInBackend> aCapture, tCapturePacedClock& aClock)
      : fCapture(std::move(aCapture)), fClock(aClock)
  {
  }
  tAudioDeviceInfoList Devices() override { return fCapture->Devices(); }
  bool Open(uint32_t aDeviceID, int aSampleRate, int aFrames, tBufferProc aOnBuffer, QString& aErrorText) override
  {
    return fCapture->Open(aDeviceID, aSampleRate, aFrames,
                          [this, onBuffer = std::move(aOnBuffer)](const int16_t* aSamples, int aCount) {
                            fClock.BufferCaptured();
                            onBuffer(aSamples, aCount);
                          },
                          aErrorText);
  }
  bool Start(QString& aErrorText) override { return fCapture->Start(aErrorText); }
  void Reset() override { fCapture->Reset(); }
  void Close() override { fCapture->Close(); }

private:
  std::unique_ptr<tWaveInBackend> fCapture;
  tCapturePacedClock& fClock;
};

// 16-bit mono at 44.1 kHz: aLeadMs of silence, then each tone for aNoteMs, then a tail.
QByteArray RenderFlute(const std::vector<int>& aTones, int aLeadMs, int aNoteMs)
{
  tSoundFonts fonts(QStringLiteral("libfluidsynth-2.dll"));
  fonts.Open();
  if (fonts.FluidSynth() == nullptr)
    return {};
  tSF2MidiOutWindows out(&fonts, QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2"),
                         tMidiOutType::mtSoundFontDefault);
  if (!out.Open() || int(fonts.SampleRate()) != cRate)
    return {};
  fluid_synth_set_gain(fonts.FluidSynth(), 3.0f);
  out.ProgramChange(0, 73);  // flute
  QByteArray bytes;
  const auto render = [&](int aMs) {
    const int frames = aMs * cRate / 1000;
    std::vector<float> left(static_cast<size_t>(frames));
    std::vector<float> right(static_cast<size_t>(frames));
    fluid_synth_write_float(fonts.FluidSynth(), frames, left.data(), 0, 1, right.data(), 0, 1);
    for (int i = 0; i < frames; ++i) {
      const double v = std::clamp((left[size_t(i)] + right[size_t(i)]) * 0.5 * 32767.0, -32768.0, 32767.0);
      const auto sample = int16_t(std::lround(v));
      bytes.append(reinterpret_cast<const char*>(&sample), 2);
    }
  };
  render(aLeadMs);
  for (int tone : aTones) {
    out.NoteOn(0, tone, 100);
    render(aNoteMs);
    out.NoteOff(0, tone);
  }
  render(600);
  return bytes;
}

TEST(tAEPitchAudioTest, ARenderedMelodyCapturedAndDetectedScoresFull)
{
  const std::vector<int> tones{72, 76, 74, 79};
  constexpr int cLeadMs = 400;
  constexpr int cNoteMs = 500;  // quarter notes at 120
  const QByteArray audio = RenderFlute(tones, cLeadMs, cNoteMs);
  ASSERT_FALSE(audio.isEmpty());

  // The melody goes into the capture file of an ALSA file device and comes back through
  // PortAudio. The synthesiser's audio driver has read the system's ALSA configuration by now:
  // PortAudio must scan the file device's own.
  tAlsaFileDevice device(tAlsaFileDevice::cInput, audio);
  ASSERT_TRUE(device.IsValid());
  AlsaForgetCachedConfiguration();
  const tPortAudioSession session;  // one device scan for the whole test

  // The wave input posts message 1281 per buffer; the handler (the kernel's part) runs the
  // detector on the copy of that buffer. Buffers after the melody's (the file device reads on
  // past the end of its file) are left out.
  const int buffers = int(audio.size() / 2 / cBufferFrames);
  tCapturePacedClock clock(cClockBase);
  tAudioInputProcess input(std::make_unique<tPacedWaveIn>(NewPortAudioWaveIn(), clock));
  // Whatever stops the test, the capture thread is let go before the input stops it.
  struct tReleaseOnExit
  {
    tCapturePacedClock& Clock;
    ~tReleaseOnExit() { Clock.Release(); }
  } release{clock};
  input.SetUserChosenDeviceName(tAlsaFileDevice::cInputName);
  std::vector<tPitchData> samples;
  int handled = 0;
  tOSMessageHandler handler([&](int, int aData1, intptr_t aData2) {
    tArrayOfPitchData detected;
    if (handled < buffers && input.GetMidiTone(aData1, aData2, detected))
      samples.insert(samples.end(), detected.begin(), detected.end());
    ++handled;
    clock.Handled();
  });
  SetAudioInputMessageHandler(&handler);
  ASSERT_TRUE(input.Start(tAudioProcessingType::aptPitchRealTime, false));
  ASSERT_EQ(input.DeviceName(), tAlsaFileDevice::cInputName);
  clock.Recording();
  QElapsedTimer timer;
  timer.start();
  while (handled < buffers && timer.elapsed() < 20000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  clock.Release();
  input.Stop();
  SetAudioInputMessageHandler(nullptr);
  ASSERT_GE(handled, buffers);

  // The score, its reference at the melody's first sound.
  tVoiceListPitch list;
  list.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  list.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
  auto* voice = new tVoiceStaff(true, tVoiceRole::vrQuestion, QStringLiteral("question"));
  list.Add(voice);
  kvEngineTest::FillVoice(*voice, "q72 q76 q74 q79");
  list.SetWaitingForAnswer(false);
  // Buffer k arrives at cClockBase plus the audio up to its end; the detector places that end a
  // sub-buffer (23 ms) before the stamp.
  const uint32_t audioStart = cClockBase - 23;
  // (A pitch score takes its reference 30 ms later, for the singer's reaction.)
  list.SetReferenceTimeStamp(audioStart + cLeadMs, 120);
  tVoiceItemPitchList* pitches = list.AddRelatedPitchList(voice);
  pitches->SetOctaveIndependent(false);
  ASSERT_GT(samples.size(), 8u);
  for (size_t i = 0; i + 1 < samples.size(); ++i)
    pitches->ListOfPitch().Add(
        std::make_unique<tPitchItem>(samples[i], samples[i + 1].Timestamp - samples[i].Timestamp));

  tAEPitch evaluator;
  const int score = evaluator.Evaluate(voice, list);
  for (size_t n = 0; n < evaluator.PitchStats().size(); ++n) {
    const tPitchStats& st = evaluator.PitchStats()[n];
    EXPECT_GE(st.Exact, 50) << "note " << n << " high " << st.High << " low " << st.Low << " too high " << st.TooHigh
                            << " too low " << st.TooLow << " none " << st.NoAnswer;
  }
  EXPECT_EQ(score, 100);
  EXPECT_EQ(evaluator.CorrectNotes, 4);

  // The same sound heard against a melody a semitone higher misses every note.
  kvEngineTest::FillVoice(*voice, "q73 q77 q75 q80");
  EXPECT_LT(evaluator.Evaluate(voice, list), 10);  // the odd onset frame reads within 90 cents
  EXPECT_EQ(evaluator.CorrectNotes, 0);
}

}  // namespace
