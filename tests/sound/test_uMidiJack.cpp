// MIDI through a private JACK server: the program's outputs and inputs on RtMidi's JACK ports.

#include "sound/uMidiDevices.h"
#include "sound/uMidiSystem.h"
#include "support/kvJackServer.h"
#include "support/kvTempRoot.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

// A JACK client with one MIDI input that records what arrives and one MIDI output that sends
// what the test queues.
class tJackPeer
{
public:
  explicit tJackPeer(const QString& aServer)
  {
    jack_status_t status{};
    fClient = jack_client_open("kvPeer", jack_options_t(JackNoStartServer | JackServerName), &status,
                               aServer.toLocal8Bit().constData());
    if (!fClient)
      return;
    fIn = jack_port_register(fClient, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    fOut = jack_port_register(fClient, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
    jack_set_process_callback(fClient, &tJackPeer::Process, this);
    jack_activate(fClient);
  }
  ~tJackPeer()
  {
    if (fClient) {
      jack_deactivate(fClient);
      jack_client_close(fClient);
    }
  }
  bool Ok() const { return fClient && fIn && fOut; }
  bool InConnected() const { return jack_port_connected(fIn) > 0; }
  bool OutConnected() const { return jack_port_connected(fOut) > 0; }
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
    void* out = jack_port_get_buffer(self->fOut, aFrames);
    jack_midi_clear_buffer(out);
    // All at the start of the cycle, as a chord from a keyboard may come.
    for (uint32_t word : self->fToSend) {
      const unsigned char bytes[3] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16)};
      jack_midi_event_write(out, 0, bytes, 3);
    }
    self->fWritten += int(self->fToSend.size());
    self->fToSend.clear();
    return 0;
  }

  jack_client_t* fClient = nullptr;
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

template <class F>
bool WaitUntil(F aDone, int aMs = 3000)
{
  QElapsedTimer timer;
  timer.start();
  while (!aDone() && timer.elapsed() < aMs)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  return aDone();
}

TEST(tMidiJackTest, NotesTravelBothWaysInOrder)
{
  tJackServer server;
  if (!server.Running())
    GTEST_SKIP() << "no private JACK server: " << server.Reason().toStdString();
  tJackPeer peer(server.Name());
  ASSERT_TRUE(peer.Ok());
  tTempRoot root;
  tMidiDevices devices(root.Path() + "/", root.Path() + "/", QString(), nullptr);
  ASSERT_NE(devices.Output()->DeviceByName("kvPeer:in"), nullptr);
  ASSERT_NE(devices.Input()->DeviceByName("kvPeer:out"), nullptr);

  devices.Output()->SetUserChosenPitchDevice("kvPeer:in");
  ASSERT_NE(devices.Output()->PitchDevice(), nullptr);
  tMidiOut* out = devices.Output()->PitchDevice();
  ASSERT_TRUE(WaitUntil([&] { return peer.InConnected(); }));
  const std::vector<uint32_t> sent = {0x643C90, 0x644090, 0x644390, 0x003C80, 0x004080, 0x004380, 0x0028C0, 0x7F07B0};
  for (uint32_t word : sent) {
    out->SendMidiEvent(word);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(WaitUntil([&] { return peer.Received().size() >= sent.size(); }));
  EXPECT_EQ(peer.Received(), sent);

  std::vector<tMidiData> received;
  devices.Input()->fOnMidiInEvent = [&](tMidiInList*, tMidiData aEvent) { received.push_back(aEvent); };
  devices.Input()->SetUserChosenDevice("kvPeer:out");
  devices.Input()->Start(1);
  ASSERT_TRUE(devices.Input()->SelectedDevice()->Started());
  ASSERT_TRUE(WaitUntil([&] { return peer.OutConnected(); }));
  for (uint32_t word : {0x503C90u, 0x003C90u, 0x2000E0u, 0x7F40B0u})
    peer.Queue(word);
  const int cycles = peer.fCycles;
  EXPECT_TRUE(WaitUntil([&] { return received.size() >= 3; }))
      << "peer cycles " << cycles << " -> " << peer.fCycles << ", written " << peer.fWritten;
  EXPECT_EQ(received, (std::vector<tMidiData>{0x503C90u, 0x003C80u, 0x7F40B0u}));
  // The program's own ports, one output and one input open now, are never listed.
  for (const auto& port : gMidiSystem().OutputPorts())
    EXPECT_FALSE(port.Name.startsWith("Korvane")) << port.Name.toStdString();
  for (const auto& port : gMidiSystem().InputPorts())
    EXPECT_FALSE(port.Name.startsWith("Korvane")) << port.Name.toStdString();
  devices.Input()->Stop();
}

}  // namespace
