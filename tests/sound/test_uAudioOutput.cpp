/*
 * Tests the sound layer's playback side. tSoundObject parses PCM WAV bytes and raw floats. The
 * tAudioOutputApi mixer is driven directly through RenderAudio on a subclass with no device
 * thread, which also covers its file and stream cache and its device selection. tAudioOutputWin is
 * then run through PortAudio into an ALSA file device, and into a JACK client of the test's own on
 * a private server that is stopped mid-play. WAV images are built in memory from small byte
 * helpers, so each malformed case differs from a valid file in one field.
 */
#include "sound/uAudioOutput.h"

#include "sound/uAudioDevices.h"
#include "sound/uJackClient.h"

#include "foundation/uOSDialogs.h"
#include "support/kvAlsaFileDevice.h"
#include "support/kvJackServer.h"
#include "support/kvReports.h"
#include "support/kvTempRoot.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <jack/jack.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>

namespace {

// Writes the low byte first. Masking keeps two's-complement bits, so -1 gives FF FF and 0x1234
// gives 34 12.
QByteArray Le16(int aValue)
{
  QByteArray bytes;
  bytes.append(static_cast<char>(aValue & 0xFF));
  bytes.append(static_cast<char>((aValue >> 8) & 0xFF));
  return bytes;
}

// Low 16 bits first, then the high 16. For example, 44100 (0xAC44) becomes 44 AC 00 00.
QByteArray Le32(uint32_t aValue)
{
  return Le16(static_cast<int>(aValue & 0xFFFF)) + Le16(static_cast<int>(aValue >> 16));
}

// The size field counts the content only. An odd-sized content gets one zero pad byte so the next
// chunk starts on an even offset: "odd" gives size 3 plus a pad.
QByteArray Chunk(const char* aId, const QByteArray& aContent)
{
  QByteArray chunk = QByteArray(aId, 4) + Le32(static_cast<uint32_t>(aContent.size())) + aContent;
  if (aContent.size() % 2)
    chunk += '\0';
  return chunk;
}

// Builds the 16-byte PCM format body at a fixed 44100 Hz. For stereo 16-bit, the byte rate is
// 44100*2*16/8 = 176400 and the block align is 4. aExtra lengthens the block, and Le16(0) gives
// the 18-byte form.
QByteArray Format(int aTag, int aChannels, int aBits, const QByteArray& aExtra = {})
{
  return Le16(aTag) + Le16(aChannels) + Le32(44100) + Le32(44100 * aChannels * aBits / 8) +
         Le16(aChannels * aBits / 8) + Le16(aBits) + aExtra;
}

QByteArray Samples(std::initializer_list<int> aValues)
{
  QByteArray bytes;
  for (const int value : aValues)
    bytes += Le16(value);
  return bytes;
}

QByteArray Riff(const QByteArray& aChunks)
{
  return "RIFF" + Le32(static_cast<uint32_t>(4 + aChunks.size())) + "WAVE" + aChunks;
}

// Works on a copy because QBuffer needs a non-const QByteArray. The QBuffer is destroyed on
// return, so only what the tSoundObject constructor took from it remains.
std::unique_ptr<tSoundObject> Read(const QByteArray& aBytes, bool aRaw = false)
{
  QByteArray bytes = aBytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  return std::make_unique<tSoundObject>(&buffer, false, aRaw);
}

// An output without a device thread doing anything: the mixer and the cache alone.
class tMixerOnly final : public tAudioOutputApi
{
public:
  bool StartAudio() override { return true; }
  void StopAudio() override {}
  bool IsOutputBluetooth() override { return false; }
  tAudioDeviceInfoList GetDeviceList() override { return fDevices; }
  tAudioDeviceInfoList fDevices;
};

// Prefills with 12345, so any output sample the mixer leaves unwritten shows up in the comparison.
// The buffer holds aFrames interleaved stereo frames.
std::vector<int16_t> Render(tAudioOutputApi& aOutput, int aFrames)
{
  std::vector<int16_t> out(static_cast<size_t>(aFrames) * 2, 12345);
  aOutput.RenderAudio(out.data(), aFrames, 2);
  return out;
}

// Builds a sound with no device. The sample count comes from the first channel, so every channel
// passed in needs that same length.
tSoundObjectPtr SoundOf(std::vector<std::vector<int16_t>> aChannels)
{
  auto sound = std::make_shared<tSoundObject>(nullptr, false, false);
  sound->SetChannelCount(static_cast<int>(aChannels.size()));
  sound->SetSampleCount(static_cast<int>(aChannels[0].size()));
  for (size_t c = 0; c < aChannels.size(); ++c)
    const_cast<tSoundBufferInt16&>(sound->SoundBuffer())[c] = aChannels[c];
  return sound;
}

}  // namespace

TEST(tSoundObjectTest, ReadsPcmWavesAndRefusesWhatItCannotPlay)
{
  const QByteArray stereo = Samples({1, -1, 2, -2, 3, -3});
  struct tCase
  {
    const char* fName;
    QByteArray fBytes;
    int fChannels;
    std::vector<int16_t> fFirstChannel;  // empty: refused (one silent sample)
    const char* fReport;
  };
  // In the rows, the WAV cases differ from a valid file in one chunk or field. A non-null fReport
  // must appear in the single report text.
  const tCase cases[] = {
      {"stereo after other chunks",
       "JUNK" + Le32(3) + "abc" + Riff(Chunk("LIST", "odd") + Chunk("fmt ", Format(1, 2, 16)) + Chunk("data", stereo)),
       2,
       {1, 2, 3},
       nullptr},
      {"format block of 18 bytes",
       Riff(Chunk("fmt ", Format(1, 1, 16, Le16(0))) + Chunk("data", Samples({7, 8}))),
       1,
       {7, 8},
       nullptr},
      {"trailing odd byte ignored",
       Riff(Chunk("fmt ", Format(1, 1, 16)) + Chunk("data", Samples({5}) + "x")),
       1,
       {5},
       nullptr},
      {"8-bit samples", Riff(Chunk("fmt ", Format(1, 1, 8)) + Chunk("data", "abcd")), 1, {}, "BitsPerSample:8 <> 16"},
      {"not PCM", Riff(Chunk("fmt ", Format(3, 1, 16)) + Chunk("data", Samples({1}))), 1, {}, "AudioFormat:3 <> pcm:1"},
      {"no channels", Riff(Chunk("fmt ", Format(1, 0, 16)) + Chunk("data", Samples({1}))), 1, {}, "NumChannels:0"},
      {"data beyond the file",
       Riff(Chunk("fmt ", Format(1, 1, 16))) + "data" + Le32(1000) + Samples({1, 2}),
       1,
       {},
       "data size 1000, 4 bytes present"},
      {"no data chunk", Riff(Chunk("fmt ", Format(1, 1, 16))), 1, {}, nullptr},
      {"not a wave", QByteArray("RIFX") + Le32(4) + "WAVE", 1, {}, nullptr},
      {"chunk size below 4", QByteArray("ABCD") + Le32(0) + "WAVE" + QByteArray(20, 'z'), 1, {}, nullptr},
      {"empty", QByteArray(), 1, {}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fName);
    tReports reports;
    const auto sound = Read(c.fBytes);
    const QStringList texts = reports.Take();
    // A refused sound still holds one channel with a single zero sample, which the assertions rely
    // on.
    if (c.fFirstChannel.empty()) {
      EXPECT_FALSE(sound->ValidData());
      EXPECT_EQ(sound->ChannelCount(), 1);
      EXPECT_EQ(sound->SoundBuffer()[0], std::vector<int16_t>{0});
    } else {
      EXPECT_TRUE(sound->ValidData());
      EXPECT_EQ(sound->ChannelCount(), c.fChannels);
      EXPECT_EQ(sound->SoundBuffer()[0], c.fFirstChannel);
    }
    if (c.fReport) {
      ASSERT_EQ(texts.size(), 1);
      EXPECT_TRUE(texts[0].contains(c.fReport)) << texts[0].toStdString();
    } else {
      EXPECT_TRUE(texts.isEmpty()) << texts.join('\n').toStdString();
    }
  }
  // The second channel takes the odd interleaved positions of {1,-1,2,-2,3,-3}.
  EXPECT_EQ(Read(Riff(Chunk("fmt ", Format(1, 2, 16)) + Chunk("data", stereo)))->SoundBuffer()[1],
            (std::vector<int16_t>{-1, -2, -3}));
}

TEST(tSoundObjectTest, RawFloatsAreBoundedAndNaNIsSilence)
{
  // Expected results: 0.5 gives 16384 and -0.25 gives -8192; 2.0 clamps to 32767 and -2.0 to
  // -32767, not -32768; NaN becomes 0.
  const float values[] = {0.5f, std::numeric_limits<float>::quiet_NaN(), 2.0f, -2.0f, -0.25f};
  const auto sound = Read(QByteArray(reinterpret_cast<const char*>(values), sizeof(values)), true);
  EXPECT_TRUE(sound->ValidData());
  EXPECT_EQ(sound->SoundBuffer()[0], (std::vector<int16_t>{16384, 0, 32767, -32767, -8192}));
  EXPECT_FALSE(Read(QByteArray(), true)->ValidData());
}

TEST(tAudioOutputTest, TheMixerPlaysMonoOnBothSidesSumsSaturatesAndEnds)
{
  tMixerOnly output;
  const auto mono = output.PlaySoundObject(SoundOf({{1000, 2000, 3000}}), true);
  const auto stereo = output.PlaySoundObject(SoundOf({{10, 20}, {-10, -20}}), false);
  // Trace: frame 1 is mono 1000 on both sides plus stereo 10/-10, giving 1010/990. Frame 2 gives
  // 2020/1980. Frame 3 has only mono left, giving 3000/3000. Frame 4 overwrites the 12345 fill
  // with 0/0 once both entries have ended.
  EXPECT_EQ(Render(output, 4), (std::vector<int16_t>{1010, 990, 2020, 1980, 3000, 3000, 0, 0}));
  EXPECT_EQ(output.PlaylistCount(), 0);
  EXPECT_EQ(stereo->Index, 2);  // the owner's entry stays valid after it ended

  // Two loud sounds clip at full scale instead of wrapping round.
  output.PlaySoundObject(SoundOf({{30000, -30000}}), true);
  output.PlaySoundObject(SoundOf({{30000, -30000}}), true);
  // 30000+30000 = 60000 clamps to 32767, and -60000 clamps to -32768.
  EXPECT_EQ(Render(output, 2), (std::vector<int16_t>{32767, 32767, -32768, -32768}));

  // Master volume 50 is a gain of 0.25; entry volume multiplies; a paused entry stands still.
  output.SetVolume(50);
  EXPECT_EQ(output.GetVolume(), 50);
  const auto held = output.PlaySoundObject(SoundOf({{4000, 8000}}), false);
  held->Volume = 0.5f;
  tAudioOutputApi::Pause(*held);
  // The paused entry adds silence and its Index stays at 0.
  EXPECT_EQ(Render(output, 1), (std::vector<int16_t>{0, 0}));
  EXPECT_EQ(held->Index, 0);
  tAudioOutputApi::Resume(*held);
  // 4000 * 0.25 * 0.5 = 500 and 8000 * 0.25 * 0.5 = 1000, on both sides because the entry was
  // queued as mono.
  EXPECT_EQ(Render(output, 2), (std::vector<int16_t>{500, 500, 1000, 1000}));
}

TEST(tAudioOutputTest, StreamsAreSingleUseAndFilesAreReadOnce)
{
  tTempRoot root;
  const QString path = root.FilePath("Tap.wav");
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Riff(Chunk("fmt ", Format(1, 1, 16)) + Chunk("data", Samples({100, 200}))));
  }
  tMixerOnly output;
  const auto first = output.PlayFile(path, false);
  // The file is deleted before the second play, so that play can only succeed from the cache, and
  // both entries share one sound.
  ASSERT_TRUE(QFile::remove(path));
  const auto second = output.PlayFile(path, false);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->SoundObject, second->SoundObject);
  EXPECT_EQ(output.CacheCount(), 1);
  EXPECT_EQ(output.PlaylistCount(), 2);

  QByteArray bytes = Riff(Chunk("fmt ", Format(1, 1, 16)) + Chunk("data", Samples({1})));
  QBuffer stream(&bytes);
  stream.open(QIODevice::ReadOnly);
  // The stream's sound joins the cache (count 2). After 3 rendered frames, the stream entry (1
  // sample) and both file entries (2 samples) have ended. Only the file's sound stays cached.
  const auto streamed = output.PlayStream(stream, false);
  EXPECT_EQ(output.CacheCount(), 2);
  Render(output, 3);
  EXPECT_EQ(output.CacheCount(), 1);  // the stream's sound went with its entry
  EXPECT_FALSE(streamed->SoundObject);

  tReports reports;
  // A missing file gives nullptr and exactly one report. An empty path also gives nullptr.
  EXPECT_EQ(output.PlayFile(root.FilePath("Missing.wav"), true), nullptr);
  const QStringList texts = reports.Take();
  ASSERT_EQ(texts.size(), 1);
  EXPECT_TRUE(texts[0].contains("tAudioOutputApi.PreloadFile: Error loading file:" + root.FilePath("Missing.wav")));
  EXPECT_EQ(output.PlayFile(QString(), true), nullptr);

  // ClearCache empties the playlist as well as the cache.
  output.ClearCache();
  EXPECT_EQ(output.CacheCount(), 0);
  EXPECT_EQ(output.PlaylistCount(), 0);
}

TEST(tAudioOutputTest, DeviceSelectionFallsBackToTheFirstDevice)
{
  tMixerOnly output;
  EXPECT_EQ(output.PrintDeviceStr(), "DeviceName: DeviceID:0 - NoDevice");
  // The middle entry has no name. Asking for "Gone" selects the first device in the list.
  output.fDevices = {{"Speakers", 3}, {}, {"Headset", 5}};
  output.SetOutputDeviceName("Headset");
  EXPECT_EQ(output.PrintDeviceStr(), "DeviceName:Headset DeviceID:5");
  output.SetOutputDeviceName("Gone");
  EXPECT_EQ(output.OutputDeviceName(), "Speakers");
  QStringList names;
  output.ListDevices(names);
  EXPECT_EQ(names, (QStringList{"Speakers", "", "Headset"}));

  int changes = 0;
  output.fOnDevicesChanged = [&](tSender) { ++changes; };
  output.fDevices = {{"Headset", 0}};
  // The first call changes the list and moves the selection to Headset. The second sees the same
  // list, and the expected count of one shows it raises no event.
  output.DoDevicesChanged(&output);
  output.DoDevicesChanged(&output);
  EXPECT_EQ(output.OutputDeviceName(), "Headset");
  EXPECT_EQ(changes, 1);
}

TEST(tAudioOutputWinTest, PlaysThroughPortAudioIntoAFileDevice)
{
  tAlsaFileDevice device(tAlsaFileDevice::cOutput);
  ASSERT_TRUE(device.IsValid());
  const tPortAudioSession session;  // one device scan for the whole test
  tAudioOutputWin output;
  output.SetOutputDeviceName(tAlsaFileDevice::cOutputName);
  ASSERT_EQ(output.OutputDeviceName(), tAlsaFileDevice::cOutputName);
  // WaitIdle lets the device thread finish opening before IsDeviceOpen is checked.
  output.WaitIdle();
  ASSERT_TRUE(output.IsDeviceOpen());

  std::vector<int16_t> left(3000), right(3000);
  for (size_t i = 0; i < left.size(); ++i) {
    // Left runs over 1..20000 and right over -1..-20000, so no sample of the sound is zero. The
    // first non-zero value written therefore marks its start.
    left[i] = static_cast<int16_t>(1 + i * 7 % 20000);
    right[i] = static_cast<int16_t>(-1 - static_cast<int>(i * 3 % 20000));
  }
  const auto entry = output.PlaySoundObject(SoundOf({left, right}), false);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (output.PlaylistCount() > 0 && std::chrono::steady_clock::now() < deadline)
    QThread::msleep(1);
  output.StopAudio();
  output.WaitIdle();
  EXPECT_FALSE(output.IsDeviceOpen());

  const QByteArray bytes = device.OutputBytes();
  ASSERT_GE(bytes.size(), 3000 * 4);
  std::vector<int16_t> written(static_cast<size_t>(bytes.size()) / 2);
  std::memcpy(written.data(), bytes.constData(), written.size() * 2);
  // Align by content: the first non-zero frame starts the sound.
  const auto first = std::find_if(written.begin(), written.end(), [](int16_t aSample) { return aSample != 0; });
  ASSERT_NE(first, written.end());
  const auto start = static_cast<size_t>(first - written.begin());
  // An even start means the left sample begins a frame, so the channels are not swapped.
  ASSERT_EQ(start % 2, 0u);
  ASSERT_GE(written.size(), start + 6000);
  for (size_t i = 0; i < left.size(); ++i) {
    ASSERT_EQ(written[start + 2 * i], left[i]) << i;
    ASSERT_EQ(written[start + 2 * i + 1], right[i]) << i;
  }
  // Silence follows the sound, so the mixer wrote nothing past its end.
  EXPECT_EQ(written[start + 6000], 0);

  // A new buffer size and a removed device each restart the output on the selected device.
  output.SetBufferFrameCount(1024);
  output.WaitIdle();
  EXPECT_TRUE(output.IsDeviceOpen());
  output.DoDeviceRemoved(&output, tAlsaFileDevice::cOutputName);
  output.WaitIdle();
  EXPECT_TRUE(output.IsDeviceOpen());
  EXPECT_EQ(output.OutputDeviceName(), tAlsaFileDevice::cOutputName);
}

TEST(tAudioOutputWinTest, WithoutDevicesNothingOpensAndPlayingStillEnds)
{
  tAlsaFileDevice device(tAlsaFileDevice::cNoDevices);
  tAudioOutputWin output;
  QStringList names;
  output.ListDevices(names);
  EXPECT_TRUE(names.isEmpty());
  output.SetOutputDeviceName(QString());
  output.WaitIdle();
  EXPECT_FALSE(output.IsDeviceOpen());
  EXPECT_EQ(output.PrintDeviceStr(), "DeviceName: DeviceID:0 - NoDevice");
  // With no device open, RenderAudio still advances the playlist, so the entry ends after 4
  // frames.
  ASSERT_TRUE(output.PlaySoundObject(SoundOf({{1, 2}}), true));
  std::vector<int16_t> out(8);
  output.RenderAudio(out.data(), 4, 2);
  EXPECT_EQ(output.PlaylistCount(), 0);
}

TEST(tAudioOutputTest, TheShippedAnswerAndTapSoundsAreShortPcmSounds)
{
  tMixerOnly output;
  for (const char* name : {"Correct.wav", "Wrong.wav", "TapClap.wav", "TapPiano.wav"}) {
    const auto sound =
        output.PreloadFile(QDir::cleanPath(QStringLiteral(KV_TEST_DATA_DIR "/../../resources/Media/") + name));
    ASSERT_TRUE(sound) << name;
    EXPECT_TRUE(sound->ValidData()) << name;
    EXPECT_EQ(sound->ChannelCount(), 1) << name;
    // At 44100 Hz the bounds are 2205 samples (1/20 s) and one second. The peak must lie above
    // 8000 and below full scale.
    EXPECT_GT(sound->SampleCount(), 44100 / 20) << name;
    EXPECT_LT(sound->SampleCount(), 44100) << name;
    const auto [low, high] = std::minmax_element(sound->SoundBuffer()[0].begin(), sound->SoundBuffer()[0].end());
    EXPECT_GT(std::max(-*low, static_cast<int>(*high)), 8000) << name;   // audible
    EXPECT_LT(std::max(-*low, static_cast<int>(*high)), 32767) << name;  // never clipped
  }
}

namespace {

// A JACK client of the test's with two audio inputs that keeps the highest and lowest sample each
// input heard; opened through the program's client owner, as every client of the process is.
class tJackSpeakers
{
public:
  // If Open fails, the ports stay null and Ok reports false. The ports and the process callback
  // are set up before Activate, so the first cycle finds them.
  tJackSpeakers()
  {
    fClient = tJackClient::Open("kvSpeakers");
    if (!fClient)
      return;
    fClient->Use([&](jack_client_t* aClient) {
      fIn[0] = jack_port_register(aClient, "in_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
      fIn[1] = jack_port_register(aClient, "in_2", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
      jack_set_process_callback(aClient, &tJackSpeakers::Process, this);
    });
    fClient->Activate();
  }
  ~tJackSpeakers() { fClient.reset(); }
  bool Ok() const { return fClient && fIn[0] && fIn[1]; }
  float Highest(int aSide) const { return fHigh[aSide].load(); }
  float Lowest(int aSide) const { return fLow[aSide].load(); }

private:
  // High and low start at 0, so they record only swings away from zero. Each value is loaded and
  // then stored, not changed in one atomic step; only this callback writes them.
  static int Process(jack_nframes_t aFrames, void* aSelf)
  {
    const tJackCallbackScope scope;
    auto* self = static_cast<tJackSpeakers*>(aSelf);
    for (int side = 0; side < 2; ++side) {
      const auto* samples = static_cast<const float*>(jack_port_get_buffer(self->fIn[side], aFrames));
      JackBufferToRead(samples);
      for (jack_nframes_t i = 0; i < aFrames; ++i) {
        if (samples[i] > self->fHigh[side].load())
          self->fHigh[side] = samples[i];
        if (samples[i] < self->fLow[side].load())
          self->fLow[side] = samples[i];
      }
      JackBufferWritten(samples);
    }
    return 0;
  }

  std::unique_ptr<tJackClient> fClient;
  jack_port_t* fIn[2] = {nullptr, nullptr};
  std::atomic<float> fHigh[2] = {0.0f, 0.0f};
  std::atomic<float> fLow[2] = {0.0f, 0.0f};
};

// Ends the test program with a message when a step does not return within a minute (a step that
// waits for a JACK cycle that never comes would otherwise hold the suite until its time-out).
class tHangWatch
{
public:
  // wait_for with a predicate returns false only when the minute passes with fDone still false.
  // std::_Exit then ends the process without running destructors.
  tHangWatch()
  {
    fThread = std::thread([this] {
      std::unique_lock lock(fLock);
      if (!fChanged.wait_for(lock, std::chrono::minutes(1), [this] { return fDone; })) {
        std::fprintf(stderr, "hung at: %s\n", fStep);
        std::_Exit(3);
      }
    });
  }
  // fDone is set under the lock before notifying, so the watch thread cannot miss the wake-up and
  // time out.
  ~tHangWatch()
  {
    {
      std::lock_guard lock(fLock);
      fDone = true;
    }
    fChanged.notify_all();
    fThread.join();
  }
  // Guarded by the lock because the watch thread reads fStep when it times out.
  void Step(const char* aStep)
  {
    std::lock_guard lock(fLock);
    fStep = aStep;
  }

private:
  std::mutex fLock;
  std::condition_variable fChanged;
  bool fDone = false;
  const char* fStep = "";
  std::thread fThread;
};

// Polls every 2 ms. It checks the condition once more after the deadline, so a condition met at
// the last moment still counts.
template <class F>
bool WaitFor(F aDone, int aMs)
{
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(aMs);
  while (!aDone() && std::chrono::steady_clock::now() < deadline)
    QThread::msleep(2);
  return aDone();
}

}  // namespace

// Wave output to a JACK server's client plays what the mixer renders; a server that ends while the
// output plays closes the output as a device that went away, and stopping, reading the devices
// again and ending the output all return, with no JACK client left open and nothing the address
// sanitizer reports.
TEST(tAudioOutputWinTest, PlaysToAJackClientAndLetsGoWhenItsServerEnds)
{
  // PortAudio's ALSA devices: none that opens (the output is JACK's).
  tAlsaFileDevice alsa(tAlsaFileDevice::cNoDevices);
  tJackServer server;
  if (!server.Running())
    GTEST_SKIP() << "no private JACK server: " << server.Reason().toStdString();
  auto speakers = std::make_unique<tJackSpeakers>();
  ASSERT_TRUE(speakers->Ok());
  tHangWatch watch;
  auto output = std::make_unique<tAudioOutputWin>();
  watch.Step("opening the output");
  output->SetOutputDeviceName(QStringLiteral("kvSpeakers"));
  ASSERT_EQ(output->OutputDeviceName(), "kvSpeakers");
  output->WaitIdle();
  ASSERT_TRUE(output->IsDeviceOpen());

  // Two seconds of half scale on the left and a quarter below zero on the right.
  const std::vector<int16_t> left(88200, 16384), right(88200, -8192);
  output->PlaySoundObject(SoundOf({left, right}), false);
  EXPECT_TRUE(WaitFor([&] { return speakers->Highest(0) > 0.45f && speakers->Lowest(1) < -0.2f; }, 10000));
  EXPECT_NEAR(speakers->Highest(0), 0.5f, 0.01f);
  EXPECT_NEAR(speakers->Lowest(1), -0.25f, 0.01f);
  // Each side stays near zero in the other direction, so left and right are not mixed or crossed.
  EXPECT_NEAR(speakers->Lowest(0), 0.0f, 0.01f);
  EXPECT_NEAR(speakers->Highest(1), 0.0f, 0.01f);

  // The server ends while the sound plays.
  watch.Step("the server ending under the output");
  // The server stops while the two-second sound is still playing. The output must then close as a
  // device that went away.
  server.Stop();
  EXPECT_TRUE(WaitFor([&] { return !output->IsDeviceOpen(); }, 10000));
  watch.Step("stopping the output");
  output->StopAudio();
  output->WaitIdle();
  watch.Step("reading the devices again");
  // Once the server is gone, rereading the devices must select something other than kvSpeakers.
  output->DoDevicesChanged(output.get());
  EXPECT_NE(output->OutputDeviceName(), "kvSpeakers");
  output->WaitIdle();
  watch.Step("ending the output");
  // The output is released before the speakers client. Afterwards no JACK client may remain open.
  output.reset();
  speakers.reset();
  EXPECT_EQ(JackOpenClientCount(), 0);
}
