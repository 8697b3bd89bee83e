// The device monitor's real source: sound cards from udev's messages (recorded ones, through a
// descriptor of the test's own), MIDI ports from the ALSA sequencer's announce port and from JACK's
// port registration (a private JACK server, also one that starts after the source or again after
// it ended), audio inputs on JACK, the cheap poll where neither opens, and the ALSA library's
// messages kept off the terminal while PortAudio looks at the devices.

#include "sound/uAlsaMessages.h"
#include "sound/uAudioDevices.h"
#include "sound/uDeviceWatch.h"
#include "sound/uMidiDevices.h"
#include "support/kvJackServer.h"
#include "support/kvStderrCapture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <gtest/gtest.h>

#include <thread>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <mutex>

namespace {

using enum tDeviceClass;
using enum tDeviceEvent;

// Runs the event loop until aDone holds or aTimeoutMS passed; the time it took (ms), -1 on timeout.
qint64 RunUntil(const std::function<bool()>& aDone, int aTimeoutMS)
{
  QElapsedTimer clock;
  clock.start();
  while (!aDone()) {
    if (clock.elapsed() > aTimeoutMS)
      return -1;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
  }
  return clock.elapsed();
}

void RunFor(int aMS)
{
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < aMS)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// The events a source raises, as "0 + name" (class, arrival or removal, name).
struct tEventLog
{
  QStringList Events;
  void Attach(tDeviceChangeSource& aSource)
  {
    aSource.SetOnDeviceChange([this](tDeviceClass aClass, tDeviceEvent aEvent, const QString& aName) {
      Events.append(QString("%1 %2 %3").arg(Ord(aClass)).arg(aEvent == deArrived ? "+" : "-", aName));
    });
  }
  bool Has(const QString& aEvent) const { return Events.contains(aEvent); }
};

// A port list the test changes, counting how often it is read.
struct tCountedList
{
  QStringList Names;
  int Reads = 0;
  tDeviceChangeSource::tPortList Function()
  {
    return [this] {
      ++Reads;
      return Names;
    };
  }
};

// ---------------------------------------------------------------------------------------------
// Sound cards through udev

// What `udevadm monitor --udev --property --subsystem-match=sound` printed while a USB headset
// was plugged in (card 1) and pulled out again, cut to the properties that matter, plus a jack
// sensing change of the built-in card 0 that had settled long before.
const char* const cUsbHeadsetArrival[] = {
    "ACTION=add\nDEVPATH=/devices/pci0000:00/0000:00:14.0/usb1/1-3/1-3:1.0/sound/card1\nSUBSYSTEM=sound\n"
    "SEQNUM=5120\nID_VENDOR=Plantronics\nID_MODEL=Headset\n",
    "ACTION=add\nDEVPATH=/devices/pci0000:00/0000:00:14.0/usb1/1-3/1-3:1.0/sound/card1/pcmC1D0p\n"
    "SUBSYSTEM=sound\nDEVNAME=/dev/snd/pcmC1D0p\nSEQNUM=5122\nMAJOR=116\nMINOR=10\n",
    "ACTION=add\nDEVPATH=/devices/pci0000:00/0000:00:14.0/usb1/1-3/1-3:1.0/sound/card1/pcmC1D0c\n"
    "SUBSYSTEM=sound\nDEVNAME=/dev/snd/pcmC1D0c\nSEQNUM=5123\nMAJOR=116\nMINOR=11\n",
    "ACTION=add\nDEVPATH=/devices/pci0000:00/0000:00:14.0/usb1/1-3/1-3:1.0/sound/card1/controlC1\n"
    "SUBSYSTEM=sound\nDEVNAME=/dev/snd/controlC1\nSEQNUM=5124\nMAJOR=116\nMINOR=9\n",
};
const char* const cUsbHeadsetSettled =
    "ACTION=change\nDEVPATH=/devices/pci0000:00/0000:00:14.0/usb1/1-3/1-3:1.0/sound/card1\nSUBSYSTEM=sound\n"
    "SEQNUM=5126\nSOUND_INITIALIZED=1\nID_VENDOR=Plantronics\n";
const char* const cUsbHeadsetRemoval[] = {
    "ACTION=remove\nDEVPATH=/devices/pci0000:00/0000:00:14.0/usb1/1-3/1-3:1.0/sound/card1/controlC1\n"
    "SUBSYSTEM=sound\nDEVNAME=/dev/snd/controlC1\nSEQNUM=5140\n",
    "ACTION=remove\nDEVPATH=/devices/pci0000:00/0000:00:14.0/usb1/1-3/1-3:1.0/sound/card1/pcmC1D0p\n"
    "SUBSYSTEM=sound\nDEVNAME=/dev/snd/pcmC1D0p\nSEQNUM=5141\n",
    "ACTION=remove\nDEVPATH=/devices/pci0000:00/0000:00:14.0/usb1/1-3/1-3:1.0/sound/card1/pcmC1D0c\n"
    "SUBSYSTEM=sound\nDEVNAME=/dev/snd/pcmC1D0c\nSEQNUM=5142\n",
    "ACTION=remove\nDEVPATH=/devices/pci0000:00/0000:00:14.0/usb1/1-3/1-3:1.0/sound/card1\nSUBSYSTEM=sound\n"
    "SEQNUM=5143\n",
};
const char* const cBuiltInJackSensed =
    "ACTION=change\nDEVPATH=/devices/pci0000:00/0000:00:1f.3/sound/card0\nSUBSYSTEM=sound\nSEQNUM=5150\n";

// udev's messages through a socket pair: the test writes recorded messages into one end, the watch
// reads the other, one message per datagram as udev's own socket delivers them.
class tRecordedUdev final : public tUdevEventReader
{
public:
  explicit tRecordedUdev(int aFd) : fFd(aFd) {}
  ~tRecordedUdev() override { ::close(fFd); }
  int Fd() const override { return fFd; }
  bool Next(tUdevSoundEvent& aEvent) override
  {
    char buffer[4096];
    const ssize_t size = ::recv(fFd, buffer, sizeof(buffer), MSG_DONTWAIT);
    if (size <= 0)
      return false;
    aEvent = {};
    for (const QByteArray& line : QByteArray(buffer, size).split('\n')) {
      if (line.startsWith("ACTION="))
        aEvent.Action = QString::fromUtf8(line.mid(7));
      else if (line.startsWith("DEVPATH="))
        aEvent.SysName = QString::fromUtf8(line.mid(line.lastIndexOf('/') + 1));
    }
    return true;
  }

private:
  int fFd;
};

class tUdevCardsTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK, 0, fds), 0);
    fSend = fds[0];
    tSoundDeviceSource::tSystem system;
    system.OpenUdev = [fd = fds[1]] { return std::make_unique<tRecordedUdev>(fd); };
    system.OpenSequencer = nullptr;
    system.OpenJack = nullptr;
    system.SequencerSummary = nullptr;
    auto source = std::make_unique<tSoundDeviceSource>(system);
    fSource = source.get();
    fMonitor = std::make_unique<tWindowsWndMsg>(std::move(source));
    fMonitor->fOnAudioInputDeviceChange = [this](tSender) { fCalls.append("input changed"); };
    fMonitor->fOnAudioInputDeviceRemoved = [this](tSender, const QString& aName) { fCalls.append("removed:" + aName); };
    fInputs.Names = {"HDA Intel PCH: ALC892 Analog (hw:0,0)"};
    fSource->SetPortLists(fMidi.Function(), fInputs.Function());
  }
  void TearDown() override
  {
    fMonitor.reset();
    ::close(fSend);
  }
  void Send(const char* aMessage) { ASSERT_GT(::send(fSend, aMessage, strlen(aMessage), 0), 0); }

  int fSend = -1;
  tSoundDeviceSource* fSource = nullptr;
  std::unique_ptr<tWindowsWndMsg> fMonitor;
  tCountedList fMidi;
  tCountedList fInputs;
  QStringList fCalls;
};

TEST_F(tUdevCardsTest, AnArrivingCardIsReadOnceWhenItHasSettledAndItsRemovalAtOnce)
{
  EXPECT_TRUE(fSource->WatchesCards());
  EXPECT_FALSE(fSource->Polls());
  EXPECT_EQ(fInputs.Reads, 1);  // the starting list

  // udev announces the card and its devices before ALSA has opened them: nothing is read yet.
  for (const char* message : cUsbHeadsetArrival)
    Send(message);
  fInputs.Names << "USB Headset: Audio (hw:1,0)";
  RunFor(300);
  EXPECT_EQ(fInputs.Reads, 1);
  EXPECT_TRUE(fCalls.isEmpty());

  // The card's change message says it is ready: the list is read once, the change raised 100 ms later.
  Send(cUsbHeadsetSettled);
  EXPECT_GE(RunUntil([&] { return fCalls.contains("input changed"); }, 2000), 0);
  EXPECT_EQ(fInputs.Reads, 2);
  EXPECT_EQ(fCalls, QStringList({"input changed"}));
  RunFor(tUdevCardWatch::cSettleMS + 200);  // no second read when the settling time ends
  EXPECT_EQ(fInputs.Reads, 2);

  // A change of a card that settled long ago is no new device.
  Send(cBuiltInJackSensed);
  RunFor(200);
  EXPECT_EQ(fInputs.Reads, 2);

  // Pulling the headset out: its devices go, then the card; one read, the removal reported at once.
  fCalls.clear();
  fInputs.Names.removeLast();
  for (const char* message : cUsbHeadsetRemoval)
    Send(message);
  EXPECT_GE(RunUntil([&] { return fCalls.contains("input changed"); }, 2000), 0);
  EXPECT_EQ(fInputs.Reads, 3);
  EXPECT_EQ(fCalls, QStringList({"removed:USB Headset: Audio (hw:1,0)", "input changed"}));
  EXPECT_EQ(fMidi.Reads, 1);  // cards never read the MIDI ports
}

TEST_F(tUdevCardsTest, ACardThatNeverReportsReadyIsReadOnceAfterTheSettlingTime)
{
  Send(cUsbHeadsetArrival[0]);
  fInputs.Names << "USB Headset: Audio (hw:1,0)";
  RunFor(tUdevCardWatch::cSettleMS / 2);
  EXPECT_EQ(fInputs.Reads, 1);
  EXPECT_GE(RunUntil([&] { return fInputs.Reads == 2; }, tUdevCardWatch::cSettleMS + 1000), 0);
  RunFor(300);
  EXPECT_EQ(fInputs.Reads, 2);
  EXPECT_EQ(fCalls, QStringList({"input changed"}));
}

// ---------------------------------------------------------------------------------------------
// MIDI ports through the sequencer and JACK

// The notification sources are shown to work without a poll: the source is made with a poll
// interval far longer than the wait for the event, so only a notification can bring it in time.
constexpr int cHeardWithinMS = 20000;
constexpr int cPollFarAfterMS = 100 * cHeardWithinMS;

// Whether the source raised aEvent after aChange, within cHeardWithinMS.
bool HeardAfter(const tEventLog& aLog, const QString& aEvent, const std::function<void()>& aChange)
{
  aChange();
  return RunUntil([&] { return aLog.Has(aEvent); }, cHeardWithinMS) >= 0;
}

TEST(tMidiPortWatchTest, AJackMidiPortIsHeardArrivingAndLeavingWithoutAPoll)
{
  tJackServer server;
  if (!server.Running())
    GTEST_SKIP() << server.Reason().toStdString();
  tSoundDeviceSource::tSystem system;
  system.OpenUdev = nullptr;
  system.OpenSequencer = nullptr;
  system.CardSummary = nullptr;
  system.SequencerSummary = nullptr;
  system.PollIntervalMS = cPollFarAfterMS;
  tSoundDeviceSource source(system);
  tEventLog log;
  log.Attach(source);
  source.SetPortLists(&MidiPortNames, nullptr);
  ASSERT_TRUE(source.WatchesJack());
  EXPECT_FALSE(source.Polls());

  jack_status_t status{};
  jack_client_t* peer = jack_client_open("kvKeys", jack_options_t(JackNoStartServer | JackServerName), &status,
                                         server.Name().toLocal8Bit().constData());
  ASSERT_NE(peer, nullptr);
  ASSERT_EQ(jack_activate(peer), 0);
  RunFor(100);  // the client alone is no port
  EXPECT_TRUE(log.Events.isEmpty()) << log.Events.join(", ").toStdString();

  jack_port_t* port = nullptr;
  EXPECT_TRUE(HeardAfter(log, "0 + in:kvKeys:out", [&] {
    port = jack_port_register(peer, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0);
  })) << log.Events.join(", ").toStdString();
  ASSERT_NE(port, nullptr);

  EXPECT_TRUE(HeardAfter(log, "0 - in:kvKeys:out", [&] { jack_port_unregister(peer, port); }))
      << log.Events.join(", ").toStdString();
  EXPECT_EQ(log.Events, QStringList({"0 + in:kvKeys:out", "0 - in:kvKeys:out"}));
  jack_client_close(peer);
}

TEST(tMidiPortWatchTest, ASequencerPortIsHeardArrivingAndLeavingWithoutAPoll)
{
  if (!QFileInfo::exists("/dev/snd/seq"))
    GTEST_SKIP() << "no ALSA sequencer on this machine (/dev/snd/seq is absent)";
  tSoundDeviceSource::tSystem system;
  system.OpenUdev = nullptr;
  system.OpenJack = nullptr;
  system.CardSummary = nullptr;
  system.SequencerSummary = nullptr;
  system.PollIntervalMS = cPollFarAfterMS;
  tSoundDeviceSource source(system);
  tEventLog log;
  log.Attach(source);
  source.SetPortLists(&MidiPortNames, nullptr);
  ASSERT_TRUE(source.WatchesSequencer());
  EXPECT_FALSE(source.Polls());

  snd_seq_t* peer = nullptr;
  ASSERT_GE(snd_seq_open(&peer, "default", SND_SEQ_OPEN_DUPLEX, 0), 0);
  snd_seq_set_client_name(peer, "kvKeys");
  int port = -1;
  EXPECT_TRUE(HeardAfter(log, "0 + in:kvKeys:keys out", [&] {
    port = snd_seq_create_simple_port(peer, "keys out", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ,
                                      SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_HARDWARE);
  })) << log.Events.join(", ").toStdString();
  ASSERT_GE(port, 0);
  EXPECT_TRUE(HeardAfter(log, "0 - in:kvKeys:keys out", [&] { snd_seq_delete_simple_port(peer, port); }))
      << log.Events.join(", ").toStdString();
  snd_seq_close(peer);
}

// The server fixture sets JACK_DEFAULT_SERVER as it starts and ends, while the source asks on a
// thread of its own whether a server answers (libjack reads the variable): the two take turns.
std::mutex gJackEnvironment;

std::unique_ptr<tJackServer> StartJackServer()
{
  const std::lock_guard lock(gJackEnvironment);
  return std::make_unique<tJackServer>();
}

void EndJackServer(std::unique_ptr<tJackServer>& aServer)
{
  const std::lock_guard lock(gJackEnvironment);
  aServer.reset();
}

// A JACK server that starts after the program, and another that starts after the first one ended,
// are watched: their MIDI ports are heard arriving, and leaving when the server goes.
TEST(tMidiPortWatchTest, AJackServerStartedLaterOrAgainIsWatched)
{
  tSoundDeviceSource::tSystem system;
  system.OpenUdev = nullptr;
  system.OpenSequencer = nullptr;
  system.CardSummary = nullptr;
  system.SequencerSummary = nullptr;
  system.JackAnswers = [] {
    const std::lock_guard lock(gJackEnvironment);
    return JackServerAnswers();
  };
  system.PollIntervalMS = 100;
  tSoundDeviceSource source(system);
  tEventLog log;
  log.Attach(source);
  source.SetPortLists(&MidiPortNames, nullptr);
  if (source.WatchesJack())
    GTEST_SKIP() << "a JACK server runs here already";
  EXPECT_FALSE(source.Polls());

  for (int round = 1; round <= 2; ++round) {
    SCOPED_TRACE(round == 1 ? "a server started after the source" : "a server started after the first ended");
    std::unique_ptr<tJackServer> server = StartJackServer();
    if (!server->Running())
      GTEST_SKIP() << server->Reason().toStdString();
    // Through the client owner, as every client of the process: it stays open when the server
    // ends, and the owner closes it at the next open (the source's check).
    std::unique_ptr<tJackClient> peer = tJackClient::Open("kvKeys");
    ASSERT_NE(peer, nullptr);
    ASSERT_TRUE(peer->Activate());
    bool registered = false;
    peer->Use([&](jack_client_t* aClient) {
      registered = jack_port_register(aClient, "out", JACK_DEFAULT_MIDI_TYPE, JackPortIsOutput, 0) != nullptr;
    });
    ASSERT_TRUE(registered);
    EXPECT_GE(RunUntil([&] { return log.Has("0 + in:kvKeys:out"); }, cHeardWithinMS), 0)
        << log.Events.join(", ").toStdString();
    EXPECT_TRUE(source.WatchesJack());

    // The server ends under its client: the port goes with it.
    EndJackServer(server);
    EXPECT_GE(RunUntil([&] { return log.Has("0 - in:kvKeys:out"); }, cHeardWithinMS), 0)
        << log.Events.join(", ").toStdString();
    EXPECT_GE(RunUntil([&] { return !source.WatchesJack(); }, 1000), 0);
    EXPECT_EQ(log.Events, QStringList({"0 + in:kvKeys:out", "0 - in:kvKeys:out"}));
    log.Events.clear();
  }
}

// When a server ends, the library frees its clients as soon as the process opens another client
// (the MIDI port list does, on the very change the end reports): dropping the watch afterwards
// must not close its client again.
TEST(tMidiPortWatchTest, AWatchWhoseServerEndedIsDroppedSafelyAfterAnotherClientOpened)
{
  std::unique_ptr<tJackServer> server = StartJackServer();
  if (!server->Running())
    GTEST_SKIP() << server->Reason().toStdString();
  int reports = 0;
  std::unique_ptr<tJackPortWatch> watch = tJackPortWatch::Open([&] { ++reports; });
  ASSERT_NE(watch, nullptr);
  EXPECT_FALSE(watch->ServerGone());
  EndJackServer(server);
  EXPECT_GE(RunUntil([&] { return reports > 0 && watch->ServerGone(); }, 5000), 0);
  EXPECT_TRUE(watch->MidiPorts().isEmpty());
  EXPECT_FALSE(JackServerAnswers());
  watch.reset();
}

// A watch freed the moment it is seen to have lost its server (before its report is handled) is
// freed only after the JACK thread has left its callback, and the report it queued is dropped.
TEST(tMidiPortWatchTest, AWatchFreedAsSoonAsItsServerIsSeenGoneLeavesNoCallBehind)
{
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    std::unique_ptr<tJackServer> server = StartJackServer();
    if (!server->Running())
      GTEST_SKIP() << server->Reason().toStdString();
    int reports = 0;
    std::unique_ptr<tJackPortWatch> watch = tJackPortWatch::Open([&] { ++reports; });
    ASSERT_NE(watch, nullptr);
    EndJackServer(server);
    QElapsedTimer clock;
    clock.start();
    while (!watch->ServerGone() && clock.elapsed() < 5000)
      std::this_thread::yield();
    ASSERT_TRUE(watch->ServerGone());
    watch.reset();
    RunFor(50);
    EXPECT_EQ(reports, 0);
  }
}

// PortAudio lists each JACK client with audio ports as an input device: with udev watching the
// cards (so no poll runs), the audio inputs are read again when such ports come and go, and the
// MIDI ports are not.
TEST(tMidiPortWatchTest, JackAudioPortsReReadTheAudioInputsBesideUdev)
{
  tJackServer server;
  if (!server.Running())
    GTEST_SKIP() << server.Reason().toStdString();
  jack_status_t status{};
  jack_client_t* peer = jack_client_open("kvMic", jack_options_t(JackNoStartServer | JackServerName), &status,
                                         server.Name().toLocal8Bit().constData());
  ASSERT_NE(peer, nullptr);
  ASSERT_EQ(jack_activate(peer), 0);

  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK, 0, fds), 0);
  tSoundDeviceSource::tSystem system;
  system.OpenUdev = [fd = fds[1]] { return std::make_unique<tRecordedUdev>(fd); };
  system.OpenSequencer = nullptr;
  system.CardSummary = nullptr;
  system.SequencerSummary = nullptr;
  tSoundDeviceSource source(system);
  tEventLog log;
  log.Attach(source);
  tCountedList midi;
  // The clients whose audio ports can be recorded from, as JACK lists them now.
  int inputReads = 0;
  const auto inputs = [&] {
    ++inputReads;
    QStringList clients;
    const char** ports = jack_get_ports(peer, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput);
    for (const char** port = ports; port && *port; ++port) {
      const QString client = QString::fromUtf8(*port).section(QLatin1Char(':'), 0, 0);
      if (!clients.contains(client))
        clients << client;
    }
    jack_free(ports);
    return clients;
  };
  source.SetPortLists(midi.Function(), inputs);
  ASSERT_TRUE(source.WatchesCards());
  ASSERT_TRUE(source.WatchesJack());
  EXPECT_FALSE(source.Polls());

  jack_port_t* port = jack_port_register(peer, "capture_1", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
  ASSERT_NE(port, nullptr);
  EXPECT_GE(RunUntil([&] { return log.Has("1 + kvMic"); }, 2000), 0) << log.Events.join(", ").toStdString();
  jack_port_unregister(peer, port);
  EXPECT_GE(RunUntil([&] { return log.Has("1 - kvMic"); }, 2000), 0) << log.Events.join(", ").toStdString();
  RunFor(100);
  EXPECT_EQ(log.Events, QStringList({"1 + kvMic", "1 - kvMic"}));
  EXPECT_EQ(inputReads, 3);  // the starting list, then once for each change
  EXPECT_EQ(midi.Reads, 1);
  jack_client_close(peer);
  ::close(fds[0]);
}

// ---------------------------------------------------------------------------------------------
// The fallback poll on this machine

// Without udev and the sequencer (a container) the source polls the card and sequencer summaries;
// at rest that reads no port list and never initialises PortAudio. Where they exist, the kinds
// they cover are not polled.
TEST(tSoundDeviceSourceTest, WhereNoNotificationOpensTheCheapPollReadsNoListAtRest)
{
  tSoundDeviceSource source;
  tCountedList midi, inputs;
  source.SetPortLists(midi.Function(), inputs.Function());
  const bool cards = source.WatchesCards(), sequencer = source.WatchesSequencer();
  EXPECT_EQ(source.Polls(), !cards || !sequencer);
  if (!source.Polls())
    GTEST_SKIP() << "udev and the sequencer both report changes here: nothing is polled";
  const uint64_t paBefore = PaInitializeCount();
  for (int i = 0; i < 5; ++i)
    source.Poll();
  EXPECT_EQ(midi.Reads, 1);
  EXPECT_EQ(inputs.Reads, 1);
  EXPECT_EQ(PaInitializeCount(), paBefore);
}

TEST(tSoundDeviceSourceTest, AChangedSummaryIsReadAndReportedOnce)
{
  QStringList cards = {"0 HDA Intel PCH"};
  tSoundDeviceSource::tSystem system;
  system.OpenUdev = nullptr;
  system.OpenSequencer = nullptr;
  system.OpenJack = nullptr;
  system.CardSummary = [&] { return cards; };
  system.SequencerSummary = [] { return QStringList(); };
  tSoundDeviceSource source(system);
  tEventLog log;
  log.Attach(source);
  tCountedList midi, inputs;
  inputs.Names = {"Built-in"};
  source.SetPortLists(midi.Function(), inputs.Function());
  source.Poll();
  inputs.Names << "USB Headset";
  cards << "1 USB Headset";
  source.Poll();
  source.Poll();
  EXPECT_EQ(inputs.Reads, 2);
  EXPECT_EQ(midi.Reads, 1);
  EXPECT_EQ(log.Events, QStringList({"1 + USB Headset"}));
}

// ---------------------------------------------------------------------------------------------
// The ALSA library's messages

// An ALSA error the library reports through its handler: a PCM no configuration defines.
void OpenUnknownPcm()
{
  snd_pcm_t* pcm = nullptr;
  if (snd_pcm_open(&pcm, "kvNoSuchPcm", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) >= 0)
    snd_pcm_close(pcm);
}

TEST(tAlsaMessagesTest, TheLibrarysMessagesAreSetAsideWhileAGuardLivesAndShownAgainAfterwards)
{
  tStderrCapture capture;
  const uint64_t before = tAlsaMessagesAside::SetAsideCount();
  {
    const tAlsaMessagesAside outer;
    {
      const tAlsaMessagesAside inner;
      OpenUnknownPcm();
    }
    OpenUnknownPcm();  // still inside the outer guard
  }
  EXPECT_EQ(tAlsaMessagesAside::SetAsideCount(), before + 2);
  OpenUnknownPcm();  // the library's own handler again
  const QByteArray text = capture.Text();
  EXPECT_EQ(text.count("ALSA lib"), 1) << text.toStdString();
  EXPECT_TRUE(text.contains("kvNoSuchPcm"));
}

// The synthesiser's and PortAudio's audio threads call the library's handler at any time, without a
// lock of ours: the handler in place never changes while guards come and go, and a message outside
// every guard still reaches the terminal.
TEST(tAlsaMessagesTest, TheLibrarysHandlerIsNeverSwapped)
{
  tStderrCapture capture;
  const snd_lib_error_handler_t installed = snd_lib_error;
  {
    const tAlsaMessagesAside outer;
    EXPECT_EQ(snd_lib_error, installed);
    {
      const tAlsaMessagesAside inner;
      EXPECT_EQ(snd_lib_error, installed);
    }
    EXPECT_EQ(snd_lib_error, installed);
  }
  EXPECT_EQ(snd_lib_error, installed);
  OpenUnknownPcm();
  const QByteArray text = capture.Text();
  EXPECT_EQ(text.count("ALSA lib"), 1) << text.toStdString();
  EXPECT_TRUE(text.contains("kvNoSuchPcm"));
}

// PortAudio's look at the devices of a machine without a sound card made the ALSA library print
// its complaints (an unknown default PCM, no card 0) to the terminal.
TEST(tAlsaMessagesTest, ReadingPortAudiosDeviceListsPrintsNoAlsaLines)
{
  tStderrCapture capture;
  (void)PaListDevices(true, 44100);
  (void)PaListDevices(false, 44100);
  {
    const tPortAudioSession session;
  }
  (void)AlsaCardSummary();
  (void)SequencerPortSummary();
  const QByteArray text = capture.Text();
  EXPECT_FALSE(text.contains("ALSA lib")) << text.toStdString();
}

}  // namespace
