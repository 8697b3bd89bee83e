#include "sound/uMidiSystem.h"

#include "foundation/uOSDialogs.h"

#include <rtmidi/RtMidi.h>

#include "sound/uJackClient.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <jack/midiport.h>

#include <QFileInfo>
#include <QRegularExpression>

#include <array>
#include <atomic>
#include <mutex>

namespace {

tMidiSystem* gInstalled = nullptr;

void SilentRtMidiError(RtMidiError::Type, const std::string&, void*) {}

bool SequencerPresent()
{
  static std::once_flag reported;
  const bool present = QFileInfo::exists(QStringLiteral("/dev/snd/seq"));
  if (!present)
    std::call_once(reported, [] {
      kvWarnInternal(QStringLiteral("tRtMidiSystem: no ALSA sequencer (/dev/snd/seq): its MIDI ports are not listed"));
    });
  return present;
}

// One port as RtMidi lists it: the API, RtMidi's full port name and the name shown.
struct tRtPort
{
  // JACK's ports are the program's own clients' (RtMidi's would be freed twice after their server
  // ended, see sound/uJackClient.h).
  static constexpr RtMidi::Api cJack = RtMidi::UNIX_JACK;
  RtMidi::Api Api;
  std::string FullName;
  tMidiPortInfo Info;
};

// ALSA names end with " client:port"; the shown name leaves that address out.
const QRegularExpression& AlsaAddress()
{
  static const QRegularExpression re(QStringLiteral(" (\\d+):(\\d+)$"));
  return re;
}

bool AlsaIsSynth(const QString& aFullName, bool& aOk)
{
  aOk = false;
  const auto match = AlsaAddress().match(aFullName);
  if (!match.hasMatch())
    return false;
  snd_seq_t* seq = nullptr;
  if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_DUPLEX, 0) < 0)
    return false;
  snd_seq_port_info_t* info = nullptr;
  snd_seq_port_info_alloca(&info);
  bool synth = false;
  if (snd_seq_get_any_port_info(seq, match.captured(1).toInt(), match.captured(2).toInt(), info) >= 0) {
    aOk = true;
    const unsigned type = snd_seq_port_info_get_type(info);
    synth = (type & (SND_SEQ_PORT_TYPE_SYNTH | SND_SEQ_PORT_TYPE_SYNTHESIZER | SND_SEQ_PORT_TYPE_DIRECT_SAMPLE |
                     SND_SEQ_PORT_TYPE_SAMPLE)) != 0;
  }
  snd_seq_close(seq);
  return synth;
}

// The program's own clients: "Korvane", and "Korvane-01" ... when JACK renames a second one.
bool IsOwnPort(const QString& aFullName)
{
  static const QRegularExpression own(QStringLiteral("^") + QLatin1String(tRtMidiSystem::cClientName) +
                                      QStringLiteral("(-\\d+)?:"));
  return own.match(aFullName).hasMatch();
}

template <class T>
void ListApi(RtMidi::Api aApi, bool aOutputs, std::vector<tRtPort>& aPorts)
{
  try {
    T midi(aApi, tRtMidiSystem::cClientName);
    midi.setErrorCallback(&SilentRtMidiError, nullptr);
    const unsigned count = midi.getPortCount();
    for (unsigned i = 0; i < count; ++i) {
      tRtPort port{aApi, midi.getPortName(i), {}};
      QString name = QString::fromStdString(port.FullName);
      if (name.isEmpty() || IsOwnPort(name))
        continue;
      if (aApi == RtMidi::LINUX_ALSA) {
        bool ok = false;
        if (aOutputs)
          port.Info.IsSoftSynth = AlsaIsSynth(name, ok);
        name.remove(AlsaAddress());
      }
      port.Info.Name = name;
      aPorts.push_back(std::move(port));
    }
  } catch (const RtMidiError&) {
    // No driver: no ports of this API.
  }
}

// The MIDI ports of a running JACK server, read by a client that never starts a server. The names
// and their order are those JACK lists: the other clients' outputs are our inputs and the other way
// round.
void ListJack(bool aOutputs, std::vector<tRtPort>& aPorts)
{
  const auto client = tJackClient::Open(QByteArray(tRtMidiSystem::cClientName) + "Probe");
  if (!client)
    return;
  client->Use([&](jack_client_t* aClient) {
    const char** names =
        jack_get_ports(aClient, nullptr, JACK_DEFAULT_MIDI_TYPE, aOutputs ? JackPortIsInput : JackPortIsOutput);
    for (const char** name = names; name && *name; ++name) {
      const QString shown = QString::fromUtf8(*name);
      if (shown.isEmpty() || IsOwnPort(shown))
        continue;
      aPorts.push_back({tRtPort::cJack, *name, {shown, false, true}});
    }
    jack_free(names);
  });
}

template <class T>
std::vector<tRtPort> ListPorts(bool aOutputs)
{
  std::vector<tRtPort> ports;
  if (SequencerPresent())
    ListApi<T>(RtMidi::LINUX_ALSA, aOutputs, ports);
  ListJack(aOutputs, ports);
  return ports;
}

std::vector<tMidiPortInfo> Infos(const std::vector<tRtPort>& aPorts)
{
  std::vector<tMidiPortInfo> result;
  result.reserve(aPorts.size());
  for (const auto& port : aPorts)
    result.push_back(port.Info);
  return result;
}

// Opens the port by its full name (indexes of RtMidi may differ from ours).
template <class T>
bool OpenByName(T& aMidi, const std::string& aFullName)
{
  const unsigned count = aMidi.getPortCount();
  for (unsigned i = 0; i < count; ++i)
    if (aMidi.getPortName(i) == aFullName) {
      aMidi.openPort(i, "port");
      return aMidi.isPortOpen();
    }
  return false;
}

class tRtOutPort : public tMidiOutPort
{
public:
  explicit tRtOutPort(std::unique_ptr<RtMidiOut> aMidi) : fMidi(std::move(aMidi)) {}
  void Send(uint8_t aStatus, uint8_t aData1, uint8_t aData2) override
  {
    unsigned char bytes[3] = {aStatus, aData1, aData2};
    // Program change and channel pressure carry one data byte.
    const size_t size = ((aStatus & 0xE0) == 0xC0) ? 2 : 3;
    try {
      fMidi->sendMessage(bytes, size);
    } catch (const RtMidiError&) {
    }
  }

private:
  std::unique_ptr<RtMidiOut> fMidi;
};

// An input port that hands messages on only while started; the driver's thread asks Started().
class tStartableInPort : public tMidiInPort
{
public:
  bool Start() override
  {
    fStarted.store(true, std::memory_order_release);
    return true;
  }
  bool Stop() override
  {
    fStarted.store(false, std::memory_order_release);
    return true;
  }

protected:
  bool Started() const { return fStarted.load(std::memory_order_acquire); }

private:
  std::atomic<bool> fStarted{false};
};

class tRtInPort : public tStartableInPort
{
public:
  tRtInPort(std::unique_ptr<RtMidiIn> aMidi, tMidiInCallback aCallback)
      : fMidi(std::move(aMidi)), fCallback(std::move(aCallback))
  {
    fMidi->setCallback(&tRtInPort::Receive, this);
  }
  RtMidiIn& Midi() { return *fMidi; }
  ~tRtInPort() override
  {
    Stop();
    fMidi->cancelCallback();
    fMidi->closePort();
  }

private:
  static void Receive(double, std::vector<unsigned char>* aMessage, void* aUserData)
  {
    auto* self = static_cast<tRtInPort*>(aUserData);
    if (!self->Started() || !aMessage || aMessage->empty() || aMessage->size() > 3)
      return;
    uint32_t word = 0;
    for (size_t i = 0; i < aMessage->size(); ++i)
      word |= uint32_t((*aMessage)[i]) << (8 * i);
    self->fCallback(word);
  }

  std::unique_ptr<RtMidiIn> fMidi;
  tMidiInCallback fCallback;
};

// ---------------------------------------------------------------------------------------------
// JACK ports on clients of the program's own

// A client of the program's own with one MIDI port, connected to the chosen port of another
// client. An output sends what Send queued at the start of the next cycle, in order (a queue of one
// writer and one reader, the cycle); an input hands
// every short message to the callback while started, on the client's thread. When the server ends,
// the client owner closes the client and the port says nothing more.
class tJackMidiPort final : public tMidiOutPort, public tStartableInPort
{
public:
  tJackMidiPort(bool aOutput, tMidiInCallback aCallback) : fOutput(aOutput), fCallback(std::move(aCallback)) {}
  ~tJackMidiPort() override
  {
    // Closed first: no cycle runs after this.
    fClient.reset();
  }

  bool Open(const std::string& aOtherPort)
  {
    fClient = tJackClient::Open(tRtMidiSystem::cClientName);
    if (!fClient)
      return false;
    bool ok = false;
    fClient->Use([&](jack_client_t* aClient) {
      fPort = jack_port_register(aClient, "port", JACK_DEFAULT_MIDI_TYPE,
                                 fOutput ? JackPortIsOutput : JackPortIsInput, 0);
      ok = fPort && jack_set_process_callback(aClient, &tJackMidiPort::Process, this) == 0;
    });
    if (!ok || !fClient->Activate())
      return false;
    fClient->Use([&](jack_client_t* aClient) {
      const char* ours = jack_port_name(fPort);
      ok = fOutput ? jack_connect(aClient, ours, aOtherPort.c_str()) == 0
                   : jack_connect(aClient, aOtherPort.c_str(), ours) == 0;
    });
    return ok;
  }

  void Send(uint8_t aStatus, uint8_t aData1, uint8_t aData2) override
  {
    // Program change and channel pressure carry one data byte.
    const uint32_t size = ((aStatus & 0xE0) == 0xC0) ? 2 : 3;
    const size_t head = fHead.load(std::memory_order_relaxed);
    // A full queue (no cycles run: the server has stopped) drops the message.
    if (head - fTail.load(std::memory_order_acquire) >= cQueueLength)
      return;
    fQueue[head % cQueueLength] = size << 24 | uint32_t(aData2) << 16 | uint32_t(aData1) << 8 | aStatus;
    fHead.store(head + 1, std::memory_order_release);
  }

private:
  // Room for a thousand messages between two cycles.
  static constexpr size_t cQueueLength = 1024;

  static int Process(jack_nframes_t aFrames, void* aSelf)
  {
    const tJackCallbackScope scope;
    auto* self = static_cast<tJackMidiPort*>(aSelf);
    void* buffer = jack_port_get_buffer(self->fPort, aFrames);
    if (self->fOutput)
      self->Write(buffer);
    else
      self->Read(buffer);
    return 0;
  }

  void Write(void* aBuffer)
  {
    JackBufferToRead(aBuffer);
    jack_midi_clear_buffer(aBuffer);
    size_t tail = fTail.load(std::memory_order_relaxed);
    const size_t head = fHead.load(std::memory_order_acquire);
    for (; tail != head; ++tail) {
      // A message: its bytes from the lowest, its length in the top byte.
      const uint32_t word = fQueue[tail % cQueueLength];
      const uint8_t bytes[3] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16)};
      jack_midi_event_write(aBuffer, 0, bytes, word >> 24);
    }
    fTail.store(tail, std::memory_order_release);
    JackBufferWritten(aBuffer);
  }

  void Read(void* aBuffer)
  {
    JackBufferToRead(aBuffer);
    const uint32_t count = jack_midi_get_event_count(aBuffer);
    for (uint32_t i = 0; i < count; ++i) {
      jack_midi_event_t event;
      // Sysex, timing and active sensing (status 0xF0 and above) are never wanted.
      if (jack_midi_event_get(&event, aBuffer, i) != 0 || event.size == 0 || event.size > 3 ||
          event.buffer[0] < 0x80 || event.buffer[0] >= 0xF0)
        continue;
      uint32_t word = 0;
      for (size_t b = 0; b < event.size; ++b)
        word |= uint32_t(event.buffer[b]) << (8 * b);
      if (Started() && fCallback)
        fCallback(word);
    }
    JackBufferWritten(aBuffer);
  }

  const bool fOutput;
  tMidiInCallback fCallback;
  // Outputs: the messages Send queued, written at fHead and read at fTail (counts that only grow).
  std::array<uint32_t, cQueueLength> fQueue{};
  std::atomic<size_t> fHead{0};
  std::atomic<size_t> fTail{0};
  std::unique_ptr<tJackClient> fClient;
  jack_port_t* fPort = nullptr;
};

}  // namespace

std::vector<tMidiPortInfo> tRtMidiSystem::OutputPorts()
{
  return Infos(ListPorts<RtMidiOut>(true));
}

std::vector<tMidiPortInfo> tRtMidiSystem::InputPorts()
{
  return Infos(ListPorts<RtMidiIn>(false));
}

std::unique_ptr<tMidiOutPort> tRtMidiSystem::OpenOutput(int aIndex)
{
  const auto ports = ListPorts<RtMidiOut>(true);
  if (aIndex < 0 || aIndex >= int(ports.size()))
    return nullptr;
  if (ports[size_t(aIndex)].Api == tRtPort::cJack) {
    auto port = std::make_unique<tJackMidiPort>(true, nullptr);
    if (!port->Open(ports[size_t(aIndex)].FullName))
      return nullptr;
    return port;
  }
  try {
    auto midi = std::make_unique<RtMidiOut>(ports[size_t(aIndex)].Api, cClientName);
    midi->setErrorCallback(&SilentRtMidiError, nullptr);
    if (!OpenByName(*midi, ports[size_t(aIndex)].FullName))
      return nullptr;
    return std::make_unique<tRtOutPort>(std::move(midi));
  } catch (const RtMidiError&) {
    return nullptr;
  }
}

std::unique_ptr<tMidiInPort> tRtMidiSystem::OpenInput(int aIndex, tMidiInCallback aCallback)
{
  const auto ports = ListPorts<RtMidiIn>(false);
  if (aIndex < 0 || aIndex >= int(ports.size()))
    return nullptr;
  if (ports[size_t(aIndex)].Api == tRtPort::cJack) {
    auto port = std::make_unique<tJackMidiPort>(false, std::move(aCallback));
    if (!port->Open(ports[size_t(aIndex)].FullName))
      return nullptr;
    return port;
  }
  try {
    auto midi = std::make_unique<RtMidiIn>(ports[size_t(aIndex)].Api, cClientName);
    midi->setErrorCallback(&SilentRtMidiError, nullptr);
    // Every short message is wanted; sysex, timing and active sensing never are.
    midi->ignoreTypes(true, true, true);
    auto port = std::make_unique<tRtInPort>(std::move(midi), std::move(aCallback));
    if (!OpenByName(port->Midi(), ports[size_t(aIndex)].FullName))
      return nullptr;
    return port;
  } catch (const RtMidiError&) {
    return nullptr;
  }
}

tMidiSystem& gMidiSystem()
{
  static tRtMidiSystem system;
  return gInstalled ? *gInstalled : system;
}

void SetMidiSystem(tMidiSystem* aSystem)
{
  gInstalled = aSystem;
}
