#include "sound/uAudioInput.h"

#include "foundation/uOSCommon_Notify.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "sound/uAudioDevices.h"
#include "sound/uAudioOutput.h"
#include "support/kvAlsaFileDevice.h"
#include "support/kvFakeClock.h"
#include "support/kvReports.h"
#include "kvSoundSignals.h"
#include "sound/kvFakeWaveIn.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace {

struct tInputFixture
{
  tInputFixture()
  {
    auto backend = std::make_unique<tFakeWaveIn>();
    fDevice = backend.get();
    fInput = std::make_unique<tAudioInputProcess>(std::move(backend));
  }
  // Delivers a buffer 46 ms after the one before.
  void Deliver(const tRecBuf& aBuffer)
  {
    fClock.AdvanceMs(46);
    fDevice->Deliver(aBuffer);
  }

  tFakeClock fClock{45000.5, 100000};
  tFakeWaveIn* fDevice = nullptr;
  std::unique_ptr<tAudioInputProcess> fInput;
};

// A mono 16-bit WAV file at 44.1 kHz around the little-endian samples.
QByteArray WaveFile(const QByteArray& aSamples)
{
  const auto le32 = [](uint32_t aValue) {
    QByteArray bytes;
    for (int i = 0; i < 4; ++i)
      bytes.append(static_cast<char>((aValue >> (8 * i)) & 0xFF));
    return bytes;
  };
  const QByteArray format = QByteArray::fromHex("0100 0100 44ac0000 88580100 0200 1000");
  const QByteArray body = "fmt " + le32(16) + format + "data" + le32(static_cast<uint32_t>(aSamples.size())) + aSamples;
  return "RIFF" + le32(static_cast<uint32_t>(4 + body.size())) + "WAVE" + body;
}

void ProcessEventsFor(int aMs)
{
  QElapsedTimer timer;
  timer.start();
  do
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  while (timer.elapsed() < aMs);
}

}  // namespace

TEST(tAudioInputTest, PitchBuffersArePostedWithTheirIndexAndAnalysedFromACopy)
{
  tInputFixture f;
  struct tMessage
  {
    int fIndex;
    intptr_t fStamp;
    int fLastTone;
  };
  std::vector<tMessage> messages;
  tOSMessageHandler handler([&](int aId, int aData1, intptr_t aData2) {
    ASSERT_EQ(aId, cWaveSoundMessage);
    tArrayOfPitchData samples;
    f.fInput->GetMidiTone(aData1, aData2, samples);
    messages.push_back({aData1, aData2, samples.empty() ? -2 : samples.back().Tone});
  });
  SetAudioInputMessageHandler(&handler);
  ASSERT_TRUE(f.fInput->Start(tAudioProcessingType::aptPitchRealTime, false));
  EXPECT_EQ(f.fDevice->fOpenedID, 0u);

  // A WAV of two buffers of A4 and four of E5, played into the capture: buffers 0 and 1 are
  // filled again before the main thread gets to the first messages.
  QByteArray pcm;
  for (int b = 0; b < 6; ++b) {
    const tRecBuf buffer = SineBuffer(b < 2 ? 440.0 : 659.26, -20.0, b * 2048);
    pcm.append(reinterpret_cast<const char*>(buffer.data()), 4096);
  }
  QByteArray wav = WaveFile(pcm);
  QBuffer stream(&wav);
  stream.open(QIODevice::ReadOnly);
  const tSoundObject sound(&stream, false, false);
  ASSERT_EQ(sound.SampleCount(), 6 * 2048);
  for (int b = 0; b < 6; ++b) {
    tRecBuf buffer;
    std::copy_n(sound.SoundBuffer()[0].begin() + b * 2048, 2048, buffer.begin());
    f.Deliver(buffer);
  }
  QCoreApplication::processEvents();
  SetAudioInputMessageHandler(nullptr);

  ASSERT_EQ(messages.size(), 6u);
  const int expectedIndexes[] = {0, 1, 2, 3, 0, 1};
  for (size_t i = 0; i < messages.size(); ++i)
    EXPECT_EQ(messages[i].fIndex, expectedIndexes[i]);
  EXPECT_EQ(messages[1].fLastTone, 69);
  EXPECT_EQ(messages[5].fLastTone, 76);
  // The first buffer takes the clock; later ones follow it smoothed (0.8 / 0.2, 46 ms steps).
  EXPECT_EQ(messages[0].fStamp, 100046);
  EXPECT_EQ(messages[1].fStamp, 100092);
  // A message whose copy is gone gives nothing.
  tArrayOfPitchData samples;
  EXPECT_FALSE(f.fInput->GetMidiTone(0, 12345, samples));
  EXPECT_TRUE(samples.empty());
}

TEST(tAudioInputTest, TheLevelIsComputedPerBufferAndTheMeterFallsTwoDbPerBuffer)
{
  tRecBuf square{};
  for (size_t i = 0; i < square.size(); ++i)
    square[i] = (i / 50) % 2 ? 32767 : -32767;
  EXPECT_EQ(tAudioInputProcess::BufferLevelDB(tRecBuf{}), -100);
  EXPECT_EQ(tAudioInputProcess::BufferLevelDB(square), 3);
  EXPECT_EQ(tAudioInputProcess::BufferLevelDB(SineBuffer(440, -20.0, 0)), -17);  // the sum is over 1024

  tInputFixture f;
  std::vector<int> shown;
  f.fInput->fOnPeakMeter1 = [&](tSender, int aLevel) { shown.push_back(aLevel); };
  ASSERT_TRUE(f.fInput->Start(tAudioProcessingType::aptNone, false));
  std::vector<int> peaks;
  for (const auto& buffer : {square, tRecBuf{}, tRecBuf{}, SineBuffer(440, -20.0, 0), tRecBuf{}}) {
    f.Deliver(buffer);
    peaks.push_back(f.fInput->PeakmeterDB());
  }
  EXPECT_EQ(peaks, (std::vector<int>{3, 1, -1, -3, -5}));
  QCoreApplication::processEvents();
  EXPECT_FALSE(shown.empty());
  f.fInput->Stop();
  EXPECT_EQ(f.fInput->PeakmeterDB(), -100);
}

TEST(tAudioInputTest, ClapsFromTheInputReachTheMainThread)
{
  tInputFixture f;
  std::vector<int32_t> claps;
  f.fInput->RhythmDetect->fOnClapDetected1 = [&](tSender, int32_t aTime) { claps.push_back(aTime); };
  ASSERT_TRUE(f.fInput->Start(tAudioProcessingType::aptClaps, false));
  tRecBuf quiet{};
  AddNoise(quiet, 0, 2048, 30);
  tRecBuf clap = quiet;
  AddBurst(clap, 512, 768, 8000);
  f.Deliver(quiet);  // stamped 100046
  f.Deliver(clap);   // stamped 100092: section 2
  QCoreApplication::processEvents();
  EXPECT_EQ(claps, std::vector<int32_t>{100092 + 12 - 46 - 23});
}

TEST(tAudioInputTest, StartingAgainWhileRecordingChangesTheTypeInPlaceOrStopsFirst)
{
  tInputFixture f;
  ASSERT_TRUE(f.fInput->Start(tAudioProcessingType::aptPitchSlow, false));
  {
    tReports reports;
    EXPECT_TRUE(f.fInput->Start(tAudioProcessingType::aptClaps, false));
    const QStringList texts = reports.Take();
    ASSERT_EQ(texts.size(), 1);
    EXPECT_TRUE(texts[0].contains("Do not set audio processing type while recording"));
  }
  EXPECT_EQ(f.fInput->ProcessingType(), tAudioProcessingType::aptClaps);
  EXPECT_FALSE(f.fInput->PitchDetect->RealTimeDetection());
  {
    tReports reports;
    EXPECT_TRUE(f.fInput->Start(tAudioProcessingType::aptPitchRealTime, true));
    EXPECT_TRUE(reports.Take().isEmpty());
  }
  EXPECT_TRUE(f.fInput->PitchDetect->RealTimeDetection());
  EXPECT_TRUE(f.fInput->IsRecording());
}

TEST(tAudioInputTest, ChoosingAnotherDeviceRestartsTheRecordingThere)
{
  tInputFixture f;
  tFakeWaveIn* device = f.fDevice;
  gAudioInput = std::move(f.fInput);
  ASSERT_TRUE(StartAudioRecording(4, tAudioProcessingType::aptClaps));
  EXPECT_EQ(gAudioInput->DeviceName(), "Mic A");
  gAudioInput->SetUserChosenDeviceName("Mic B");
  EXPECT_EQ(gAudioInput->DeviceName(), "Mic B");
  EXPECT_EQ(device->fOpenedID, 1u);
  EXPECT_TRUE(gAudioInput->IsRecording());
  EXPECT_EQ(gWaveInIndex, 4);
  EXPECT_EQ(gAudioInput->ProcessingType(), tAudioProcessingType::aptClaps);

  // Removal closes the device; the next device-list change starts recording again.
  gAudioInput->DoDeviceRemoved(nullptr, "Mic B");
  EXPECT_FALSE(device->fOpen);
  device->fDevices = {{"Mic A", 0}};
  gAudioInput->DoDevicesChanged(nullptr);
  EXPECT_EQ(gAudioInput->DeviceName(), "Mic A");
  EXPECT_TRUE(gAudioInput->IsRecording());
  EXPECT_EQ(gWaveInIndex, 4);
  StopAudioRecording();
  EXPECT_EQ(gWaveInIndex, 0);
  gAudioInput.reset();
}

TEST(tAudioInputTest, WithoutAMicrophoneTheUserIsToldALittleLater)
{
  tInputFixture f;
  f.fDevice->fDevices.clear();
  gProgStr.SetLines(227, "No microphone");
  tReports reports;
  // Timed from before the start: the delay runs from the moment the start fails, and a loaded
  // machine may take a while to return from it.
  QElapsedTimer timer;
  timer.start();
  EXPECT_FALSE(f.fInput->Start(tAudioProcessingType::aptClaps, false));
  EXPECT_EQ(reports.fDialogs.Count(), 0);
  while (reports.fDialogs.Count() == 0 && timer.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_GE(timer.elapsed(), 90);
  ProcessEventsFor(50);
  ASSERT_EQ(reports.fDialogs.Count(), 1);
  EXPECT_TRUE(reports.fDialogs.Last().Text.contains("No microphone"));
  EXPECT_FALSE(f.fDevice->fOpen);
  gProgStr.SetLines(227, {});
}

// Once the user interface has installed the program's own message box, the missing microphone is
// told there (a title, the advice and one button), a little later, and no plain information box
// comes up.
TEST(tAudioInputTest, WithoutAMicrophoneTheProgramsOwnMessageBoxTellsTheUser)
{
  tInputFixture f;
  f.fDevice->fDevices.clear();
  gProgStr.SetLines(227, "No microphone");
  gProgStr.SetLines(228, "Connect one");
  tReports reports;
  struct tShown
  {
    QString Title, Text;
    QStringList Buttons;
  };
  std::vector<tShown> shown;
  gShowCustomMessageBox = [&shown](const QString& aTitle, const QString& aText, const QStringList& aButtons,
                                   tRefProcInteger) {
    shown.push_back({aTitle, aText, aButtons});
  };
  QElapsedTimer timer;
  timer.start();
  EXPECT_FALSE(f.fInput->Start(tAudioProcessingType::aptClaps, false));
  EXPECT_TRUE(shown.empty());
  while (shown.empty() && timer.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_GE(timer.elapsed(), 90);
  ProcessEventsFor(50);
  gShowCustomMessageBox = nullptr;
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].Title, "No microphone");
  EXPECT_EQ(shown[0].Text, "Connect one");
  EXPECT_EQ(shown[0].Buttons.size(), 1);
  EXPECT_EQ(reports.fDialogs.Count(), 0);
  gProgStr.SetLines(227, {});
  gProgStr.SetLines(228, {});
}

TEST(tAudioInputTest, CapturesThroughPortAudioFromAnAlsaFileDevice)
{
  QByteArray capture;
  for (int b = 0; b < 24; ++b) {
    const tRecBuf buffer = SineBuffer(440.0, -20.0, b * 2048);
    capture.append(reinterpret_cast<const char*>(buffer.data()), static_cast<qsizetype>(buffer.size() * 2));
  }
  tAlsaFileDevice device(tAlsaFileDevice::cInput, capture);
  ASSERT_TRUE(device.IsValid());
  const tPortAudioSession session;  // one device scan for the whole test
  tAudioInputProcess input;
  input.SetUserChosenDeviceName(tAlsaFileDevice::cInputName);
  std::vector<tPitchData> samples;
  input.fOnPitchData = [&](tSender, const tArrayOfPitchData& aSamples) {
    samples.insert(samples.end(), aSamples.begin(), aSamples.end());
  };
  ASSERT_TRUE(input.Start(tAudioProcessingType::aptPitchRealTime, false));
  EXPECT_EQ(input.DeviceName(), tAlsaFileDevice::cInputName);
  QElapsedTimer timer;
  timer.start();
  while (samples.size() < 20 && timer.elapsed() < 10000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  input.Stop();
  ASSERT_GE(samples.size(), 20u);
  // The file holds 24 buffers of A4; the first section has no full window yet. (A loaded
  // machine may drop a little input now and then: a window across such a gap reads a few cents
  // off or no pitch at all, never another tone.)
  std::vector<int> cents;
  for (size_t i = 1; i < 20; ++i) {
    EXPECT_TRUE(samples[i].Tone == 69 || samples[i].Tone == -1) << i << ": " << samples[i].Tone;
    if (samples[i].Tone == 69)
      cents.push_back(std::abs(samples[i].Precision));
  }
  ASSERT_GE(cents.size(), 15u);  // most windows read A4
  std::sort(cents.begin(), cents.end());
  EXPECT_LE(cents[cents.size() / 2], 10);
}
