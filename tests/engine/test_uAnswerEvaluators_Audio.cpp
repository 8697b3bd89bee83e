// A sung answer end to end: a melody rendered by the synthesiser goes through the microphone
// input's buffer callback and message path, is turned into pitches by the detector and scored by
// the pitch evaluator.

#include "engine/uAnswerEvaluators.h"

#include "engine/kvEngineVoiceText.h"
#include "score/uSheet.h"
#include "score/uVoiceGenericItems.h"
#include "score/uVoiceLists.h"
#include "sound/uAudioInput.h"
#include "sound/uFluidsynth.h"
#include "sound/uMidiOut.h"
#include "foundation/uOSCommon_Notify.h"
#include "support/kvFakeClock.h"

#include <QCoreApplication>

#include <fluidsynth.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int cRate = 44100;
constexpr int cBufferFrames = 2048;
constexpr double cBufferMs = cBufferFrames * 1000.0 / cRate;
constexpr uint32_t cClockBase = 200000;

// The microphone as the sound card hands it over: buffer by buffer, each one stamped when it
// arrives (the clock moves by the audio's own time).
class tDrivenWaveIn final : public tWaveInBackend
{
public:
  tAudioDeviceInfoList Devices() override { return {{"Mic", 0}}; }
  bool Open(uint32_t, int, int, tBufferProc aOnBuffer, QString&) override
  {
    fOnBuffer = std::move(aOnBuffer);
    return true;
  }
  bool Start(QString&) override { return fStarted = true; }
  void Reset() override { fStarted = false; }
  void Close() override { fStarted = false; }
  void Deliver(const int16_t* aSamples)
  {
    if (fStarted)
      fOnBuffer(aSamples, cBufferFrames);
  }

private:
  bool fStarted = false;
  tBufferProc fOnBuffer;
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

  // The wave input posts message 1281 per buffer; the handler (the kernel's part) runs the
  // detector on the copy of that buffer.
  tFakeClock clock(45000.5, cClockBase);
  auto backend = std::make_unique<tDrivenWaveIn>();
  tDrivenWaveIn* mic = backend.get();
  tAudioInputProcess input(std::move(backend));
  std::vector<tPitchData> samples;
  tOSMessageHandler handler([&](int, int aData1, intptr_t aData2) {
    tArrayOfPitchData detected;
    input.GetMidiTone(aData1, aData2, detected);
    samples.insert(samples.end(), detected.begin(), detected.end());
  });
  SetAudioInputMessageHandler(&handler);
  ASSERT_TRUE(input.Start(tAudioProcessingType::aptPitchRealTime, false));
  const auto* pcm = reinterpret_cast<const int16_t*>(audio.constData());
  const int buffers = int(audio.size() / 2 / cBufferFrames);
  for (int k = 0; k < buffers; ++k) {
    clock.AdvanceMs(uint32_t(std::lround((k + 1) * cBufferMs) - std::lround(k * cBufferMs)));
    mic->Deliver(pcm + size_t(k) * cBufferFrames);
    QCoreApplication::processEvents();
  }
  input.Stop();
  SetAudioInputMessageHandler(nullptr);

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
