// A JACK server that ends and comes back while PortAudio has an ALSA stream open: the device watch,
// the server's MIDI ports and the synthesiser's output all come back, however many device polls
// the server was away for; while it is away the synthesiser plays through the library's own ALSA
// driver. A closing client of an ended server never holds an open elsewhere. Wave devices of a
// server at another rate than the program's are never listed, and a chosen device that does not
// open is told to the user. A client closed inside a Use callback stops a debug build.

#include "foundation/uProgStr.h"
#include "sound/uAudioDef.h"
#include "sound/uAudioDevices.h"
#include "sound/uAudioInput.h"
#include "sound/uAudioOutput.h"
#include "sound/uDeviceWatch.h"
#include "sound/uFluidsynth.h"
#include "sound/uJackClient.h"
#include "sound/uMidiDevices.h"
#include "sound/uMidiSystem.h"
#include "support/kvAlsaFileDevice.h"
#include "support/kvJackServer.h"
#include "support/kvProgStrLines.h"
#include "support/kvReports.h"
#include "support/kvTempRoot.h"
#include "kvRunEvents.h"
#include "kvSmallBankDevices.h"

#include <fluidsynth.h>
#include <jack/jack.h>
#include <portaudio.h>

#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace kvJackRestartTest {
namespace {

constexpr int cHeardWithinMS = 5000;

// A JACK client that hears audio on one input port ("kvEars:in") and keeps the loudest sample, and
// optionally has a MIDI input port to be listed ("kvEars:midi"). Opened through the program's
// client owner, as every client of the process.
class tEars
{
public:
  explicit tEars(bool aMidiPort = false)
  {
    fClient = tJackClient::Open("kvEars");
    if (!fClient)
      return;
    fClient->Use([&](jack_client_t* aClient) {
      fIn = jack_port_register(aClient, "in", JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0);
      if (aMidiPort)
        jack_port_register(aClient, "midi", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
      jack_set_process_callback(aClient, &tEars::Process, this);
    });
    fClient->Activate();
  }
  ~tEars() { fClient.reset(); }
  bool Ok() const { return fClient && fIn; }
  float Loudest() const { return fLoudest.load(); }
  void Forget() { fLoudest = 0.0f; }

  // Connects every output port whose name ends in aSuffix (the synthesiser's "out_l") to the ear.
  bool HearPortsEndingIn(const char* aSuffix)
  {
    bool connected = false;
    fClient->Use([&](jack_client_t* aClient) {
      const QByteArray pattern = QByteArray(aSuffix) + "$";
      const char** ports = jack_get_ports(aClient, pattern.constData(), JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
      for (const char** port = ports; port && *port; ++port)
        connected = jack_connect(aClient, *port, jack_port_name(fIn)) == 0 || connected;
      jack_free(ports);
    });
    return connected;
  }

private:
  static int Process(jack_nframes_t aFrames, void* aSelf)
  {
    const tJackCallbackScope scope;
    auto* self = static_cast<tEars*>(aSelf);
    const auto* samples = static_cast<const float*>(jack_port_get_buffer(self->fIn, aFrames));
    JackBufferToRead(samples);
    float loudest = self->fLoudest.load();
    for (jack_nframes_t i = 0; i < aFrames; ++i)
      loudest = std::max(loudest, std::fabs(samples[i]));
    self->fLoudest = loudest;
    JackBufferWritten(samples);
    return 0;
  }

  std::unique_ptr<tJackClient> fClient;
  jack_port_t* fIn = nullptr;
  std::atomic<float> fLoudest{0.0f};
};

// PortAudio's output stream on the ALSA file device, open (and started) while it lives: the state
// of a program whose wave output has its ALSA device open. PortAudio is initialised while the JACK
// server runs.
class tOpenAlsaStream
{
public:
  tOpenAlsaStream()
  {
    if (!fSession.IsOk())
      return;
    for (int index = 0; index < Pa_GetDeviceCount(); ++index) {
      const PaDeviceInfo* info = Pa_GetDeviceInfo(index);
      if (!info || QLatin1String(info->name) != QLatin1String(tAlsaFileDevice::cOutputName))
        continue;
      const PaStreamParameters parameters{index, 2, paInt16, 0.2, nullptr};
      if (Pa_OpenStream(&fStream, nullptr, &parameters, 44100, 1024, paClipOff, nullptr, nullptr) != paNoError)
        fStream = nullptr;
      else if (Pa_StartStream(fStream) != paNoError)
        Close();
      break;
    }
  }
  ~tOpenAlsaStream() { Close(); }
  bool IsOpen() const { return fStream != nullptr; }
  bool IsActive() const { return fStream && Pa_IsStreamActive(fStream) == 1; }

private:
  void Close()
  {
    if (!fStream)
      return;
    Pa_AbortStream(fStream);
    Pa_CloseStream(fStream);
    fStream = nullptr;
  }
  tPortAudioSession fSession;
  PaStream* fStream = nullptr;
};

bool RawHasSound(const QByteArray& aBytes)
{
  const auto* samples = reinterpret_cast<const int16_t*>(aBytes.constData());
  const qsizetype count = aBytes.size() / 2;
  return std::any_of(samples, samples + count, [](int16_t aSample) { return std::abs(aSample) > 30; });
}

}  // namespace

// The server ends and stays away over several device polls while an ALSA stream of PortAudio's is
// open, then starts again: meanwhile the synthesiser plays through the library's ALSA driver (into
// the file device), and afterwards the device watch watches the new server, its MIDI ports are
// listed, and the synthesiser's frames reach the new server's ports.
TEST(tJackRestartTest, WithAnAlsaStreamOpenEverythingComesBackAfterTheServerWasAwayOverSeveralPolls)
{
  if (!QFileInfo::exists(cSmallBankFile))
    GTEST_SKIP() << "no sound bank: " << cSmallBankFile.toStdString();
  tAlsaFileDevice alsa(tAlsaFileDevice::cOutput);
  ASSERT_TRUE(alsa.IsValid());
  tJackServer server;
  if (!server.Running())
    GTEST_SKIP() << "no private JACK server: " << server.Reason().toStdString();
  tOpenAlsaStream stream;
  ASSERT_TRUE(stream.IsOpen());

  tSoundDeviceSource::tSystem system;
  system.OpenUdev = nullptr;
  system.OpenSequencer = nullptr;
  system.CardSummary = nullptr;
  system.SequencerSummary = nullptr;
  system.PollIntervalMS = 50;
  tSoundDeviceSource watch(system);
  watch.SetPortLists(&MidiPortNames, nullptr);
  ASSERT_TRUE(watch.WatchesJack());

  tTempRoot root;
  auto devices = MidiDevicesWithSmallBank(root.Path());
  ASSERT_NE(devices, nullptr);
  ASSERT_NE(gSoundFonts, nullptr);
  ASSERT_NE(gSoundFonts->FluidSynth(), nullptr);
  ASSERT_FALSE(gSoundFonts->PlaysThroughDriver());
  // The library's driver plays into the file device while the server is away.
  fluid_settings_setstr(gSoundFonts->Settings(), "audio.alsa.device", tAlsaFileDevice::cOutputName);

  server.Stop();
  EXPECT_TRUE(RunEventsUntil([&] { return gSoundFonts->AudioOutputGone(); }, cHeardWithinMS));
  EXPECT_TRUE(RunEventsUntil([&] { return !watch.WatchesJack(); }, cHeardWithinMS));
  // Several device polls while no server answers: the synthesiser stays ready to go back.
  for (int poll = 0; poll < 4; ++poll) {
    devices->DoDevicesChanged(nullptr);
    EXPECT_TRUE(gSoundFonts->AudioOutputGone()) << "poll " << poll;
    EXPECT_TRUE(gSoundFonts->PlaysThroughDriver()) << "poll " << poll;
  }
  gSoundFonts->NoteOn(0, 69, 127);
  EXPECT_TRUE(RunEventsUntil([&] { return RawHasSound(alsa.OutputBytes()); }, cHeardWithinMS));
  gSoundFonts->NoteOff(0, 69);

  ASSERT_TRUE(server.Start());
  // The watch finds the new server at its poll (PortAudio holds no client of the ended one).
  EXPECT_TRUE(RunEventsUntil([&] { return watch.WatchesJack(); }, cHeardWithinMS));
  tEars ears(true);
  ASSERT_TRUE(ears.Ok());
  EXPECT_TRUE(RunEventsUntil(
      [&] {
        devices->DoDevicesChanged(nullptr);
        return !gSoundFonts->AudioOutputGone();
      },
      cHeardWithinMS));
  EXPECT_FALSE(gSoundFonts->PlaysThroughDriver());
  EXPECT_NE(devices->Output()->DeviceByName("kvEars:midi"), nullptr);
  ASSERT_TRUE(ears.HearPortsEndingIn(":out_l"));
  ears.Forget();
  gSoundFonts->NoteOn(0, 69, 127);
  EXPECT_TRUE(RunEventsUntil([&] { return ears.Loudest() > 0.001f; }, cHeardWithinMS)) << "loudest " << ears.Loudest();
  gSoundFonts->NoteOff(0, 69);
  EXPECT_TRUE(stream.IsActive());
}

// A client whose gone hook holds the library's thread that heard its server end until the test
// says an open elsewhere has returned (or aBound passes, so that a regression does not hang the
// suite).
struct tSlowHearer
{
  std::mutex Lock;
  std::condition_variable Changed;
  bool HookEntered = false;
  bool OpenReturned = false;
  bool HookGaveUp = false;
  std::unique_ptr<tJackClient> Client;

  explicit tSlowHearer(std::chrono::seconds aBound)
  {
    Client = tJackClient::Open("kvSlowHearer", [this, aBound] {
      std::unique_lock held(Lock);
      HookEntered = true;
      Changed.notify_all();
      HookGaveUp = !Changed.wait_for(held, aBound, [&] { return OpenReturned; });
    });
  }
  bool WaitUntilHeld()
  {
    std::unique_lock held(Lock);
    return Changed.wait_for(held, std::chrono::seconds(10), [&] { return HookEntered; });
  }
  void TellOpenReturned()
  {
    {
      std::lock_guard held(Lock);
      OpenReturned = true;
    }
    Changed.notify_all();
  }
};

// The library's thread that heard a server end may take its time before it ends (here: a gone
// hook that waits). A client of that server cannot be closed meanwhile, so nothing opens; but an
// open asked for meanwhile answers at once (as with no server) instead of waiting for that thread
// under the owner's lock, which would hold every other open and the window with it.
TEST(tJackRestartTest, AnOpenWhileAnEndedServersThreadRunsOnAnswersAtOnce)
{
  tJackServer server;
  if (!server.Running())
    GTEST_SKIP() << "no private JACK server: " << server.Reason().toStdString();
  tSlowHearer slow(std::chrono::seconds(20));
  ASSERT_NE(slow.Client, nullptr);
  ASSERT_TRUE(slow.Client->Activate());

  server.Stop();
  ASSERT_TRUE(slow.WaitUntilHeld());
  // The hearing thread is held in the hook now.
  const auto refused = tJackClient::Open("kvMeanwhile");
  slow.TellOpenReturned();
  EXPECT_EQ(refused, nullptr);
  EXPECT_FALSE(JackServerAnswers());

  // Once the thread has ended the ended server's client closes, and a new server's clients open.
  ASSERT_TRUE(server.Start());
  EXPECT_TRUE(RunEventsUntil([] { return JackServerAnswers(); }, cHeardWithinMS));
  EXPECT_FALSE(slow.HookGaveUp);
  slow.Client.reset();
  EXPECT_EQ(JackOpenClientCount(), 0);
}

// A client whose server has ended is closed only after the thread that heard the end, which it
// waits for without the owner's lock. That holds also when the closing thread holds the lock more
// than once (a library's client closed under the library's guard): an open asked for meanwhile on
// another thread answers at once instead of waiting out the close.
TEST(tJackRestartTest, AClosingClientWaitsForItsHearerWithoutTheLockHoweverOftenItIsHeld)
{
  tJackServer server;
  if (!server.Running())
    GTEST_SKIP() << "no private JACK server: " << server.Reason().toStdString();
  // Within the owner's wait for the hearing thread (5 s), so that a close that keeps the lock is seen.
  tSlowHearer slow(std::chrono::seconds(3));
  ASSERT_NE(slow.Client, nullptr);
  ASSERT_TRUE(slow.Client->Activate());
  std::thread opener;
  {
    const tJackLibraryGuard guard;
    server.Stop();
    ASSERT_TRUE(slow.WaitUntilHeld());
    opener = std::thread([&] {
      const auto refused = tJackClient::Open("kvMeanwhile");
      EXPECT_EQ(refused, nullptr);
      slow.TellOpenReturned();
    });
    slow.Client.reset();
  }
  opener.join();
  EXPECT_FALSE(slow.HookGaveUp) << "the open waited for the close";
  EXPECT_EQ(JackOpenClientCount(), 0);
}

// A client is never closed inside a Use callback: the close may release every hold of the owner's
// lock on its thread, the Use's among them, while the callback still works with its client. Debug
// builds stop there; a close after the callback has ended (also by an exception) goes on.
// The death is forked from this process ("fast"), which holds the private server: a child that
// started a server of its own would leave it running when it dies. The dying child opens its own
// clients: the fork is made while this process has no client, so no thread of a client (nor a
// lock one of them held at that moment) is copied into the child half-way.
TEST(tJackClientDeathTest, AClientClosedInsideAUseCallbackStopsADebugBuild)
{
#ifdef NDEBUG
  GTEST_SKIP() << "a debug build's check";
#endif
  GTEST_FLAG_SET(death_test_style, "fast");
  tJackServer server;
  if (!server.Running())
    GTEST_SKIP() << "no private JACK server: " << server.Reason().toStdString();
  ASSERT_EQ(JackOpenClientCount(), 0);
  // Another client closed inside a Use, then the client itself (a child that cannot open its
  // clients exits without the message, which fails the expectation).
  EXPECT_DEATH(
      {
        auto outer = tJackClient::Open("kvOuter");
        auto inner = tJackClient::Open("kvInner");
        if (!outer || !inner)
          std::_Exit(3);
        outer->Use([&](jack_client_t*) { inner.reset(); });
      },
      "closed inside a Use callback");
  EXPECT_DEATH(
      {
        auto outer = tJackClient::Open("kvOuter");
        if (!outer)
          std::_Exit(3);
        outer->Use([&](jack_client_t*) { outer.reset(); });
      },
      "closed inside a Use callback");

  auto outer = tJackClient::Open("kvOuter");
  auto inner = tJackClient::Open("kvInner");
  ASSERT_NE(outer, nullptr);
  ASSERT_NE(inner, nullptr);
  EXPECT_THROW(outer->Use([](jack_client_t*) { throw std::runtime_error("left by an exception"); }),
               std::runtime_error);
  bool used = false;
  EXPECT_TRUE(outer->Use([&](jack_client_t*) { used = true; }));
  EXPECT_TRUE(used);
  inner.reset();
  EXPECT_EQ(JackOpenClientCount(), 1);
  outer.reset();
  EXPECT_EQ(JackOpenClientCount(), 0);
}

// Wave devices of a JACK server are listed only when the server runs at the program's rate (its
// streams open at no other); a device chosen that does not open (its server restarted at another
// rate) is told to the user.
TEST(tJackRestartTest, JackWaveDevicesAreListedOnlyAtTheProgramsRateAndAFailedOpenIsTold)
{
  ASSERT_EQ(tAudioDef::SampleRate(), 44100);
  tAlsaFileDevice alsa(tAlsaFileDevice::cNoDevices);
  const tPortAudioSession session;  // one device scan for the whole test
  const tProgStrLines lines({{229, "The sound output could not be started."}, {232, "Check the device."}});
  tReports reports;
  struct tCase
  {
    int Rate;
    bool Listed;
  };
  for (const tCase& tried : {tCase{44100, true}, tCase{48000, false}}) {
    SCOPED_TRACE(tried.Rate);
    tJackServer server(tried.Rate);
    if (!server.Running())
      GTEST_SKIP() << "no private JACK server: " << server.Reason().toStdString();
    tEars ears;
    ASSERT_TRUE(ears.Ok());
    tAudioOutputWin output;
    QStringList names;
    output.ListDevices(names);
    EXPECT_EQ(names.contains("kvEars"), tried.Listed) << names.join(", ").toStdString();
    auto input = NewPortAudioWaveIn();
    QStringList inputs;
    for (const auto& device : input->Devices())
      inputs << device.Name;
    // The dummy driver's capture ports ("system").
    EXPECT_EQ(inputs.contains("system"), tried.Listed) << inputs.join(", ").toStdString();
  }
  EXPECT_EQ(reports.fDialogs.Count(), 0);

  // Chosen at 44 100 Hz; the server comes back at 48 000 Hz before the output opens again.
  auto server = std::make_unique<tJackServer>(44100);
  if (!server->Running())
    GTEST_SKIP() << "no private JACK server: " << server->Reason().toStdString();
  auto ears = std::make_unique<tEars>();
  ASSERT_TRUE(ears->Ok());
  tAudioOutputWin output;
  output.SetOutputDeviceName(QStringLiteral("kvEars"));
  output.WaitIdle();
  ASSERT_TRUE(output.IsDeviceOpen());
  output.StopAudio();
  output.WaitIdle();
  ears.reset();
  server.reset();
  server = std::make_unique<tJackServer>(48000);
  if (!server->Running())
    GTEST_SKIP() << "no private JACK server: " << server->Reason().toStdString();
  ears = std::make_unique<tEars>();
  ASSERT_TRUE(ears->Ok());
  output.StartAudio();
  output.WaitIdle();
  EXPECT_FALSE(output.IsDeviceOpen());
  EXPECT_TRUE(RunEventsUntil([&] { return reports.fDialogs.Count() > 0; }, cHeardWithinMS));
  ASSERT_EQ(reports.fDialogs.Count(), 1);
  EXPECT_TRUE(reports.fDialogs.Last().Text.contains("The sound output could not be started."))
      << reports.fDialogs.Last().Text.toStdString();
  // Told once: asking again for the same device says nothing new.
  output.StartAudio();
  output.WaitIdle();
  RunEventsUntil([] { return false; }, 300);
  EXPECT_EQ(reports.fDialogs.Count(), 1);
  ears.reset();
}

}  // namespace kvJackRestartTest
