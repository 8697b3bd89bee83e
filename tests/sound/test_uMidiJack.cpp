// MIDI through a private JACK server: the program's outputs and inputs on JACK ports of its own;
// a server that ends and comes back while every kind of JACK client is open.

#include "sound/uAudioDevices.h"
#include "sound/uAudioInput.h"
#include "sound/uFluidsynth.h"
#include "sound/uJackClient.h"
#include "sound/uMidiDevices.h"
#include "sound/uMidiSystem.h"
#include "support/kvAlsaFileDevice.h"
#include "support/kvJackServer.h"
#include "support/kvTempRoot.h"
#include "kvRunEvents.h"
#include "kvSmallBankDevices.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include <pthread.h>

namespace {

// A JACK client with one MIDI input that records what arrives and one MIDI output that sends
// what the test queues. It is opened through the program's client owner, as every client of the
// process must be (see sound/uJackClient.h), on the server JACK_DEFAULT_SERVER names.
class tJackPeer
{
public:
  tJackPeer()
  {
    fClient = tJackClient::Open("kvPeer");
    if (!fClient)
      return;
    fClient->Use([&](jack_client_t* aClient) {
      fIn = jack_port_register(aClient, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
      fOut = jack_port_register(aClient, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
      jack_set_process_callback(aClient, &tJackPeer::Process, this);
    });
    fClient->Activate();
  }
  ~tJackPeer() { fClient.reset(); }
  bool Ok() const { return fClient && fIn && fOut; }
  bool InConnected() const { return fIn && jack_port_connected(fIn) > 0; }
  bool OutConnected() const { return fOut && jack_port_connected(fOut) > 0; }
  std::vector<uint32_t> Received()
  {
    std::lock_guard lock(fLock);
    return fReceived;
  }
  void Queue(uint32_t aWord)
  {
    std::lock_guard lock(fLock);
    fToSend.push_back(aWord);
  }

private:
  static int Process(jack_nframes_t aFrames, void* aArg)
  {
    auto* self = static_cast<tJackPeer*>(aArg);
    ++self->fCycles;
    std::lock_guard lock(self->fLock);
    void* in = jack_port_get_buffer(self->fIn, aFrames);
    JackBufferToRead(in);
    const uint32_t count = jack_midi_get_event_count(in);
    for (uint32_t i = 0; i < count; ++i) {
      jack_midi_event_t event;
      if (jack_midi_event_get(&event, in, i) == 0) {
        uint32_t word = 0;
        for (size_t b = 0; b < event.size && b < 3; ++b)
          word |= uint32_t(event.buffer[b]) << (8 * b);
        self->fReceived.push_back(word);
      }
    }
    JackBufferWritten(in);
    void* out = jack_port_get_buffer(self->fOut, aFrames);
    JackBufferToRead(out);
    jack_midi_clear_buffer(out);
    // All at the start of the cycle, as a chord from a keyboard may come.
    for (uint32_t word : self->fToSend) {
      const unsigned char bytes[3] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16)};
      jack_midi_event_write(out, 0, bytes, 3);
    }
    JackBufferWritten(out);
    self->fWritten += int(self->fToSend.size());
    self->fToSend.clear();
    return 0;
  }

  std::unique_ptr<tJackClient> fClient;
  jack_port_t* fIn = nullptr;
  jack_port_t* fOut = nullptr;

public:
  std::atomic<int> fCycles{0};
  std::atomic<int> fWritten{0};

private:
  std::mutex fLock;
  std::vector<uint32_t> fReceived;
  std::vector<uint32_t> fToSend;
};

TEST(tMidiJackTest, NotesTravelBothWaysInOrder)
{
  tJackServer server;
  if (!server.Running())
    GTEST_SKIP() << "no private JACK server: " << server.Reason().toStdString();
  tJackPeer peer;
  ASSERT_TRUE(peer.Ok());
  tTempRoot root;
  tMidiDevices devices(root.Path() + "/", root.Path() + "/", QString(), nullptr);
  ASSERT_NE(devices.Output()->DeviceByName("kvPeer:in"), nullptr);
  ASSERT_NE(devices.Input()->DeviceByName("kvPeer:out"), nullptr);

  devices.Output()->SetUserChosenPitchDevice("kvPeer:in");
  ASSERT_NE(devices.Output()->PitchDevice(), nullptr);
  tMidiOut* out = devices.Output()->PitchDevice();
  ASSERT_TRUE(RunEventsUntil([&] { return peer.InConnected(); }));
  const std::vector<uint32_t> sent = {0x643C90, 0x644090, 0x644390, 0x003C80, 0x004080, 0x004380, 0x0028C0, 0x7F07B0};
  for (uint32_t word : sent) {
    out->SendMidiEvent(word);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(RunEventsUntil([&] { return peer.Received().size() >= sent.size(); }));
  EXPECT_EQ(peer.Received(), sent);

  std::vector<tMidiData> received;
  devices.Input()->fOnMidiInEvent = [&](tMidiInList*, tMidiData aEvent) { received.push_back(aEvent); };
  devices.Input()->SetUserChosenDevice("kvPeer:out");
  devices.Input()->Start(1);
  ASSERT_TRUE(devices.Input()->SelectedDevice()->Started());
  ASSERT_TRUE(RunEventsUntil([&] { return peer.OutConnected(); }));
  for (uint32_t word : {0x503C90u, 0x003C90u, 0x2000E0u, 0x7F40B0u})
    peer.Queue(word);
  const int cycles = peer.fCycles;
  EXPECT_TRUE(RunEventsUntil([&] { return received.size() >= 3; }))
      << "peer cycles " << cycles << " -> " << peer.fCycles << ", written " << peer.fWritten;
  EXPECT_EQ(received, (std::vector<tMidiData>{0x503C90u, 0x003C80u, 0x7F40B0u}));
  // The program's own ports, one output and one input open now, are never listed.
  for (const auto& port : gMidiSystem().OutputPorts())
    EXPECT_FALSE(port.Name.startsWith("Korvane")) << port.Name.toStdString();
  for (const auto& port : gMidiSystem().InputPorts())
    EXPECT_FALSE(port.Name.startsWith("Korvane")) << port.Name.toStdString();
  devices.Input()->Stop();
}

// A JACK server that ends while a MIDI output, a MIDI input, the synthesiser and a microphone are
// open through it, and starts again: nothing is freed twice (the address sanitizer watches), the
// devices are closed as gone, the chosen MIDI devices and the synthesiser's output come back with
// the server, a microphone chosen again records, and closing everything leaves no client open.
TEST(tMidiJackTest, AServerThatEndsAndComesBackWithEveryKindOfClientOpen)
{
  if (!QFileInfo::exists(cSmallBankFile))
    GTEST_SKIP() << "no sound bank: " << cSmallBankFile.toStdString();
  // PortAudio's ALSA devices: none that opens (the microphone is JACK's).
  tAlsaFileDevice alsa(tAlsaFileDevice::cNoDevices);
  tJackServer server;
  if (!server.Running())
    GTEST_SKIP() << "no private JACK server: " << server.Reason().toStdString();
  auto peer = std::make_unique<tJackPeer>();
  ASSERT_TRUE(peer->Ok());
  tTempRoot root;
  auto devices = MidiDevicesWithSmallBank(root.Path());
  ASSERT_NE(devices, nullptr);
  ASSERT_NE(gSoundFonts, nullptr);
  ASSERT_NE(gSoundFonts->FluidSynth(), nullptr);
  EXPECT_FALSE(gSoundFonts->AudioOutputGone());

  // Every kind of client: a MIDI output, a MIDI input started, the synthesiser's output, and a
  // microphone (PortAudio's JACK device of the server's capture ports).
  devices->Output()->SetUserChosenPitchDevice("kvPeer:in");
  ASSERT_NE(devices->Output()->PitchDevice(), nullptr);
  ASSERT_EQ(devices->Output()->PitchDevice()->DeviceName(), "kvPeer:in");
  std::vector<tMidiData> received;
  devices->Input()->fOnMidiInEvent = [&](tMidiInList*, tMidiData aEvent) { received.push_back(aEvent); };
  devices->Input()->SetUserChosenDevice("kvPeer:out");
  devices->Input()->Start(1);
  ASSERT_TRUE(RunEventsUntil([&] { return peer->InConnected() && peer->OutConnected(); }));

  std::atomic<int> buffers{0};
  const auto openMicrophone = [&](tWaveInBackend& aBackend) {
    QString error;
    for (const auto& device : aBackend.Devices())
      if (device.Name == QLatin1String("system"))
        return aBackend.Open(
                   device.ID, 44100, 1024, [&](const int16_t*, int) { ++buffers; }, error) &&
               aBackend.Start(error);
    return false;
  };
  auto microphone = NewPortAudioWaveIn();
  ASSERT_TRUE(openMicrophone(*microphone));
  ASSERT_TRUE(RunEventsUntil([&] { return buffers > 2; }));

  // The server ends under all of them.
  server.Stop();
  EXPECT_TRUE(RunEventsUntil([&] { return gSoundFonts->AudioOutputGone(); }));
  // The device lists are read again, as the device monitor does on the change: the peer's ports
  // are gone, and so are the devices open on them.
  devices->DoDevicesChanged(nullptr);
  EXPECT_EQ(devices->Output()->DeviceByName("kvPeer:in"), nullptr);
  EXPECT_EQ(devices->Input()->DeviceByName("kvPeer:out"), nullptr);
  EXPECT_FALSE(JackServerAnswers());
  // Sounds sent meanwhile go nowhere.
  devices->Output()->PitchDevice()->SendMidiEvent(0x643C90);
  // The microphone's device is no longer listed: the program closes it as unplugged.
  for (const auto& device : microphone->Devices())
    EXPECT_NE(device.Name, "system");
  microphone->Close();
  peer.reset();

  // The server starts again, with the peer.
  ASSERT_TRUE(server.Start());
  ASSERT_TRUE(JackServerAnswers());
  peer = std::make_unique<tJackPeer>();
  ASSERT_TRUE(peer->Ok());
  devices->DoDevicesChanged(nullptr);
  EXPECT_FALSE(gSoundFonts->AudioOutputGone());
  ASSERT_NE(devices->Output()->PitchDevice(), nullptr);
  EXPECT_EQ(devices->Output()->PitchDevice()->DeviceName(), "kvPeer:in");
  ASSERT_NE(devices->Input()->SelectedDevice(), nullptr);
  EXPECT_EQ(devices->Input()->SelectedDevice()->DeviceName(), "kvPeer:out");
  ASSERT_TRUE(RunEventsUntil([&] { return peer->InConnected() && peer->OutConnected(); }));
  devices->Output()->PitchDevice()->SendMidiEvent(0x643C90);
  EXPECT_TRUE(RunEventsUntil([&] { return !peer->Received().empty(); }));
  EXPECT_EQ(peer->Received(), std::vector<uint32_t>{0x643C90u});
  received.clear();
  peer->Queue(0x503C90u);
  EXPECT_TRUE(RunEventsUntil([&] { return !received.empty(); }));
  EXPECT_EQ(received, std::vector<tMidiData>{0x503C90u});
  // The user chooses the microphone again.
  buffers = 0;
  microphone = NewPortAudioWaveIn();
  EXPECT_TRUE(openMicrophone(*microphone));
  EXPECT_TRUE(RunEventsUntil([&] { return buffers > 2; }));

  // Everything closes (the devices open on the ended server were closed while it was gone).
  devices->Input()->Stop();
  microphone.reset();
  devices.reset();
  peer.reset();
  EXPECT_EQ(JackOpenClientCount(), 0);
}

// The library ends a client's threads by cancelling them at once (asynchronous cancellation) and
// waiting for them. A cancellation asked for while a callback runs waits for the callback's end,
// and the thread then ends there: the callback finishes, nothing after it runs, and the program
// goes on.
struct tHeldCallback
{
  std::atomic<bool> Entered{false};
  std::atomic<bool> Cancelled{false};
  std::atomic<bool> Finished{false};
  std::atomic<bool> RanOn{false};

  void Callback()
  {
    const tJackCallbackScope scope;
    Entered = true;
    while (!Cancelled)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Finished = true;
  }
};

TEST(tJackCallbackScopeDeathTest, ACancellationAskedForDuringACallbackEndsTheThreadAfterIt)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        tHeldCallback held;
        pthread_t thread{};
        pthread_create(
            &thread, nullptr,
            [](void* aHeld) -> void* {
              pthread_setcanceltype(PTHREAD_CANCEL_ASYNCHRONOUS, nullptr);
              auto* held = static_cast<tHeldCallback*>(aHeld);
              held->Callback();
              held->RanOn = true;
              return nullptr;
            },
            &held);
        while (!held.Entered)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        pthread_cancel(thread);
        held.Cancelled = true;
        pthread_join(thread, nullptr);
        std::exit(held.Finished && !held.RanOn ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
