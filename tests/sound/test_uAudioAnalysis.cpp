/*
 * Feeds synthetic recording buffers to the clap detector and the pitch detector. The times, tones
 * and levels they report are compared with values worked out from buffer and section sizes.
 * Buffers are stamped in milliseconds, 46 ms apart at 44.1 kHz. One test switches the process-wide
 * 48 kHz setting: it first asserts the 44.1 kHz default and sets it back at its end. The pitch
 * channel functions are also called directly to check which sizes they refuse.
 */
#include "sound/uAudioAnalysis.h"

#include "sound/uAudioDef.h"
#include "sound/uPitchChannel.h"
#include "support/kvReports.h"
#include "kvSoundSignals.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// Starts a stream, feeds the buffers with stamps rising from aFirstStamp, and collects every
// reported clap time. Each call installs a new callback on aDetect. The event loop runs once
// before returning, so reports delivered through it are counted too.
std::vector<int32_t> ClapsOf(tAudioRhythmDetect& aDetect, const std::vector<tRecBuf>& aBuffers, int32_t aFirstStamp)
{
  std::vector<int32_t> claps;
  aDetect.fOnClapDetected1 = [&](tSender, int32_t aTime) { claps.push_back(aTime); };
  aDetect.StartStream();
  int32_t stamp = aFirstStamp;
  for (const auto& buffer : aBuffers) {
    aDetect.Findclap(buffer, stamp);
    // One 2048-sample buffer at 44.1 kHz lasts 2048 / 44100 ≈ 46.4 ms.
    stamp += 46;
  }
  QCoreApplication::processEvents();
  return claps;
}

}  // namespace

TEST(tAudioRhythmDetectTest, SensitivityIsBoundedAndChoosesTheEdge)
{
  tAudioRhythmDetect detect;
  EXPECT_EQ(detect.ClapSensitivity(), 2);
  EXPECT_EQ(detect.MinDetectEdge(), 700);
  // Sensitivity and expected edge pairs: 7 behaves as 6 and −1 behaves as 0, so the edge stays
  // within 20..2800.
  const std::pair<int, int> cases[] = {{7, 20}, {6, 20}, {3, 360}, {0, 2800}, {-1, 2800}};
  for (const auto& [sensitivity, edge] : cases) {
    detect.SetClapSensitivity(sensitivity);
    EXPECT_EQ(detect.MinDetectEdge(), edge) << sensitivity;
  }
}

TEST(tAudioRhythmDetectTest, ClapsAreTimedBySectionAndRearmAfterQuiet)
{
  tAudioRhythmDetect detect;
  tRecBuf quiet{};
  AddNoise(quiet, 0, 2048, 30);  // room noise: the floor
  tRecBuf clapInSection3 = quiet;
  // The tests treat a buffer as eight 256-sample sections; this burst fills section 3, samples
  // 768..1023.
  AddBurst(clapInSection3, 3 * 256, 4 * 256, 8000);
  // Precondition for the timing check below: the burst section must exceed the floor by more than
  // the default edge of 700.
  EXPECT_GT(detect.SectionLevel(clapInSection3.data() + 3 * 256), 700 + detect.SectionLevel(quiet.data()));
  // A clap in section 3 of the buffer stamped 10000 ms: 10000 + 18 - 46 - 23.
  EXPECT_EQ(ClapsOf(detect, {quiet, clapInSection3}, 9954), std::vector<int32_t>{9949});

  // Two bursts 20 ms apart are one clap; bursts six sections apart with quiet between are two.
  tRecBuf close = quiet;
  AddBurst(close, 0, 256, 8000);
  // The second burst starts 896 samples (≈20 ms) after the first one starts.
  AddBurst(close, 3 * 256 + 128, 4 * 256 + 128, 8000);
  EXPECT_EQ(ClapsOf(detect, {quiet, close}, 1000).size(), 1u);
  tRecBuf apart = quiet;
  AddBurst(apart, 0, 256, 8000);
  AddBurst(apart, 6 * 256, 7 * 256, 8000);
  // The times follow stamp − 46 − 23 + 6 ms × section. In the buffer stamped 1046, section 0 gives
  // 977 and section 6 gives 1013. The same rule gives 9949 for section 3 of the buffer stamped
  // 10000 above.
  EXPECT_EQ(ClapsOf(detect, {quiet, apart}, 1000), (std::vector<int32_t>{1046 - 69, 1046 - 69 + 36}));

  // Starting during a loud sound keeps the floor high until a quieter section comes.
  tRecBuf loud{};
  AddBurst(loud, 0, 2048, 8000);
  // Both buffers are loud in every section, so nothing lowers the floor.
  EXPECT_TRUE(ClapsOf(detect, {loud, loud}, 1000).empty());
}

TEST(tAudioPitchDetectTest, TheTriggerOpensAboveMinus5AndHoldsDownToMinus25)
{
  tBelvoroPitchDetect detect;
  struct tStep
  {
    double fLogPower;
    double fFrequency;
    bool fOn;
  };
  // Walks the hysteresis. −10 stays off and −3 opens. −20 keeps it open, but frequency 0 closes it
  // even at −20. After reopening, −30 closes it, and −10 then does not reopen it.
  const tStep steps[] = {{-10, 440, false}, {-3, 440, true},   {-20, 440, true}, {-20, 0, false},
                         {-3, 440, true},   {-30, 440, false}, {-10, 440, false}};
  for (const auto& step : steps) {
    detect.UpdateTrigger(step.fLogPower, step.fFrequency);
    EXPECT_EQ(detect.NoteIsOn(), step.fOn) << step.fLogPower << " " << step.fFrequency;
  }
}

TEST(tAudioPitchDetectTest, RealTimeDetectionOfASineGivesTwoStampedSamplesPerBuffer)
{
  tBelvoroPitchDetect detect;
  // StartStream is what creates the channel, as the channel test below shows; InitAudio comes
  // first.
  detect.InitAudio();
  detect.SetRealTimeDetection(true);
  EXPECT_EQ(detect.SubBufferSize(), 1024);
  detect.StartStream();
  tArrayOfPitchData samples;
  for (int b = 0; b < 3; ++b)
    ASSERT_TRUE(detect.GetMidiTone(SineBuffer(440.0, -20.0, b * 2048), 10000, samples));
  ASSERT_EQ(samples.size(), 2u);
  for (const auto& sample : samples) {
    EXPECT_EQ(sample.Tone, 69);
    EXPECT_LE(std::abs(sample.Precision), 10);
    EXPECT_NEAR(sample.LogPower, 20.0, 0.5);  // -20 dB below full scale
    EXPECT_GT(sample.Confidence, 0.9f);
    EXPECT_TRUE(sample.TriggerIsOpen);
    EXPECT_EQ(sample.Audio.size(), 1024u);
  }
  // Sections lie 1024 samples (23 ms) apart; the second describes audio 23 ms (the input
  // latency) plus the channel's delay before the buffer's stamp.
  EXPECT_EQ(samples[1].Timestamp - samples[0].Timestamp, 23);
  // Converts the channel's delay for a 2048 window at 440 Hz from samples into milliseconds.
  const double delayMs = PitchChannelDelaySamples(2048, 440.0, 44100) * 1000.0 / 44100;
  EXPECT_NEAR(samples[1].Timestamp, 10000 - 23 - delayMs, 1.0);

  // Silence: no pitch, and power and confidence read 0.
  ASSERT_TRUE(detect.GetMidiTone(tRecBuf{}, 10046, samples));
  // The second silent buffer leaves no sine in the window.
  ASSERT_TRUE(detect.GetMidiTone(tRecBuf{}, 10092, samples));
  for (const auto& sample : samples) {
    EXPECT_EQ(sample.Tone, -1);
    EXPECT_EQ(sample.Frequency, 0.0f);
    EXPECT_EQ(sample.LogPower, 0.0f);
    EXPECT_EQ(sample.Confidence, 0.0f);
    EXPECT_FALSE(sample.TriggerIsOpen);
  }
}

TEST(tAudioPitchDetectTest, TheStampOfAPitchChangeMatchesTheAudio)
{
  // 440 Hz until sample 20000, then 660 Hz; buffers stamped at their end plus the 23 ms latency.
  tBelvoroPitchDetect detect;
  detect.InitAudio();
  detect.SetRealTimeDetection(true);
  detect.StartStream();
  const int change = 20000;
  // 20000 samples is about 453.5 ms at 44.1 kHz.
  const double changeMs = change * 1000.0 / 44100;
  tArrayOfPitchData samples;
  int firstHigh = -1;
  // Stops at the first 660 Hz reading (MIDI 76); 20 buffers reach sample 40960, well past the
  // change.
  for (int b = 0; b < 20 && firstHigh < 0; ++b) {
    tRecBuf buffer = SineBuffer(440.0, -20.0, b * 2048);
    const tRecBuf high = SineBuffer(660.0, -20.0, b * 2048);
    for (int i = 0; i < 2048; ++i)
      if (b * 2048 + i >= change)
        buffer[static_cast<size_t>(i)] = high[static_cast<size_t>(i)];
    // A buffer is stamped with its end time plus 23 ms. For example, b = 9 ends at 20480 samples,
    // which rounds to 464 ms and is stamped 487; this buffer also holds the change.
    const int stamp = static_cast<int>(std::lround((b + 1) * 2048 * 1000.0 / 44100)) + 23;
    detect.GetMidiTone(buffer, stamp, samples);
    for (const auto& sample : samples)
      if (sample.Tone == 76 && firstHigh < 0)
        firstHigh = sample.Timestamp;
  }
  // The first section that reads the new tone is stamped at most one section (23 ms) after the
  // change (stamped by the buffer's end instead, it would read about 20 ms later still).
  ASSERT_GE(firstHigh, 0);
  EXPECT_GE(firstHigh, changeMs - 6.0);
  EXPECT_LE(firstHigh, changeMs + 23.0 + 6.0);
}

TEST(tAudioPitchDetectTest, SlowDetectionAveragesFourBuffers)
{
  struct tCase
  {
    std::array<double, 4> fHertz;  // 0: silence
    int fTone;
    double fMean;
  };
  // The cases are 440, 445, silence, 450, which averages to A4; alternating 440 and 470, which
  // gives no tone; and one tone followed by silence, which gives no tone and 0 Hz.
  const tCase cases[] = {{{440, 445, 0, 450}, 69, 445}, {{440, 470, 440, 470}, -1, 0}, {{440, 0, 0, 0}, -1, 0}};
  for (const auto& c : cases) {
    tBelvoroPitchDetect detect;
    detect.InitAudio();
    detect.StartStream();
    tArrayOfPitchData samples;
    for (int b = 0; b < 4; ++b) {
      // Each buffer is analysed on its own (window = step = 2048): a steady tone throughout.
      const tRecBuf buffer =
          c.fHertz[static_cast<size_t>(b)] > 0 ? SineBuffer(c.fHertz[static_cast<size_t>(b)], -20.0, 0) : tRecBuf{};
      // Slow detection reports on every fourth buffer only. The first three calls return false,
      // and the fourth returns one sample stamped like that buffer.
      EXPECT_EQ(detect.GetMidiTone(buffer, 1000 + 46 * b, samples), b == 3);
    }
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_EQ(samples[0].Tone, c.fTone) << c.fHertz[1];
    EXPECT_NEAR(samples[0].Frequency, c.fMean, 1.0);
    EXPECT_EQ(samples[0].Timestamp, 1000 + 46 * 3);
  }
  // The average itself: 440, 445, 0, 450 is 445 Hz, A4 about 20 cents sharp.
  tBelvoroPitchDetect detect;
  tPitchData data;
  // The zero entry is left out of the mean: (440 + 445 + 450) / 3 = 445. Also, 1200 × log2(445 /
  // 440) ≈ 19.6 cents, which rounds to a precision of 20.
  detect.AverageHistory({440, 445, 0, 450}, data);
  EXPECT_FLOAT_EQ(data.Frequency, 445.0f);
  EXPECT_EQ(data.Tone, 69);
  EXPECT_EQ(data.Precision, 20);
}

TEST(tAudioPitchDetectTest, LowRangeWindowsSpanTwoBuffersWithoutReadingPastOne)
{
  for (const bool realTime : {false, true}) {
    tBelvoroPitchDetect detect;
    detect.InitAudio();
    detect.SetRealTimeDetection(realTime);
    detect.SetLowRangeDetection(true);
    // Low range doubles both sizes: a 4096 window stepped by 2048 spans two recording buffers.
    EXPECT_EQ(detect.ProcessBufferSize(), 4096);
    EXPECT_EQ(detect.SubBufferSize(), 2048);
    detect.StartStream();
    tArrayOfPitchData samples;
    std::vector<int> tones;
    for (int b = 0; b < 8; ++b) {
      detect.GetMidiTone(SineBuffer(55.0, -20.0, b * 2048), 1000, samples);
      for (const auto& sample : samples)
        tones.push_back(sample.Tone);
    }
    ASSERT_FALSE(tones.empty());
    // 55 Hz is A1 (MIDI 33). Only the last tone is checked.
    EXPECT_EQ(tones.back(), 33) << realTime;  // A1
  }
}

TEST(tAudioPitchDetectTest, ChannelsFollowTheStreamAndTheDebugText)
{
  tBelvoroPitchDetect detect;
  EXPECT_FALSE(detect.HasChannel());
  EXPECT_EQ(detect.GetDebugInfo(), "Object=0,ChannelObject=0,Count=-1");
  detect.InitAudio();
  detect.StartStream();
  EXPECT_TRUE(detect.HasChannel());
  tArrayOfPitchData samples;
  detect.GetMidiTone(tRecBuf{}, 0, samples);
  EXPECT_TRUE(detect.GetDebugInfo().endsWith(",Count=1"));
  detect.StopStream();
  EXPECT_FALSE(detect.HasChannel());
  // Without a channel nothing is found: each slow group of four gives Tone -1.
  int produced = 0;
  for (int b = 0; b < 4; ++b)
    if (detect.GetMidiTone(SineBuffer(440.0, -20.0, 0), 0, samples)) {
      ++produced;
      ASSERT_EQ(samples.size(), 1u);
      EXPECT_EQ(samples[0].Tone, -1);
    }
  // In slow mode four buffers still yield exactly one result when there is no channel.
  EXPECT_EQ(produced, 1);
}

TEST(tPitchChannelTest, RefusesSizesItCannotServe)
{
  // Each of these returns nullptr: a step larger than the window, the 32/16 pair, and a zero
  // sample rate.
  EXPECT_EQ(NewBelvoroChannel(2048, 4096, 44100, true, -1), nullptr);
  EXPECT_EQ(NewBelvoroChannel(32, 16, 44100, true, -1), nullptr);
  EXPECT_EQ(NewBelvoroChannel(2048, 1024, 0, true, -1), nullptr);
  tBelvoroChannel* channel = NewBelvoroChannel(2048, 1024, 48000, true, -1);
  ASSERT_NE(channel, nullptr);
  EXPECT_EQ(getBufferSizeChannel(channel), 2048);
  EXPECT_EQ(getStepSizeChannel(channel), 1024);
  EXPECT_NE(getBelvoroCoreChannel(channel), nullptr);
  double frequency = 1;
  double power = 1;
  float confidence = 1;
  // A null data pointer fails the step.
  EXPECT_FALSE(processDataStepChannel(channel, nullptr, &frequency, &power, &confidence));
  FreeBelvoroChannel(channel);
  // A null channel also fails.
  EXPECT_FALSE(processDataStepChannel(nullptr, nullptr, &frequency, &power, &confidence));
}

TEST(tAudioDefParamsTest, FortyEightKilohertzChangesTheParametersClapTimesAndPitchChannel)
{
  EXPECT_EQ(GetSampleRateIndex(), 0);
  // At index 0 the buffer length is 46 ms.
  EXPECT_EQ(GetSampleRateParameters().BufferLength, 46);
  tAudioDef::SetUseSamplerate48000(true);
  const tSampleRateParameters& parameters = GetSampleRateParameters();
  EXPECT_EQ(GetSampleRateIndex(), 1);
  EXPECT_EQ(parameters.SampleRate, 48000);
  // At 48 kHz a 2048-sample buffer lasts about 42.7 ms, which is given as 42, and half a buffer as
  // 21.
  EXPECT_EQ(parameters.BufferLength, 42);
  EXPECT_EQ(parameters.SubBufferLength, 21);
  EXPECT_EQ(parameters.LastIndex2Analyze, 27);
  EXPECT_FLOAT_EQ(parameters.SectionFraction, 1.0f / 22.0f);

  tAudioRhythmDetect claps;
  tRecBuf quiet{};
  AddNoise(quiet, 0, 2048, 30);
  tRecBuf clap = quiet;
  AddBurst(clap, 3 * 256, 4 * 256, 8000, 48000);
  // The same clap as in the first rhythm test, with 42 and 21 in place of 46 and 23: 10000 + 18 −
  // 42 − 21 = 9955.
  EXPECT_EQ(ClapsOf(claps, {quiet, clap}, 9954), std::vector<int32_t>{10000 + 18 - 42 - 21});

  tBelvoroPitchDetect pitch;
  pitch.InitAudio();
  pitch.SetRealTimeDetection(true);
  pitch.StartStream();
  tArrayOfPitchData samples;
  for (int b = 0; b < 3; ++b)
    pitch.GetMidiTone(SineBuffer(440.0, -20.0, b * 2048, 48000), 10000, samples);
  ASSERT_EQ(samples.size(), 2u);
  EXPECT_EQ(samples[1].Tone, 69);
  EXPECT_LE(std::abs(samples[1].Precision), 10);
  // Restores the 44.1 kHz default that this test asserted at its start.
  tAudioDef::SetUseSamplerate48000(false);
}

TEST(tAudioDefParamsTest, RecordingBuffersBecomeFloatsOverFullScale)
{
  tRecBuf buffer{};
  buffer[0] = -32768;
  buffer[1] = 16384;
  buffer[2] = 32767;
  // The scale is 1/32768: −32768 gives −1, 16384 gives 0.5, 32767 gives just under 1, and
  // untouched samples stay 0.
  const tFloatBuffer floats = RecBufToFloatBuf(buffer);
  ASSERT_EQ(floats.size(), 2048u);
  EXPECT_EQ(floats[0], -1.0f);
  EXPECT_EQ(floats[1], 0.5f);
  EXPECT_FLOAT_EQ(floats[2], 32767.0f / 32768.0f);
  EXPECT_EQ(floats[3], 0.0f);
}
