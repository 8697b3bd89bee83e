#include "sound/uDeviceWatch.h"

#include "foundation/uMainThread.h"
#include "sound/uAlsaMessages.h"
#include "sound/uJackClient.h"
#include "sound/uMidiSystem.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>
#include <QSocketNotifier>

#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <libudev.h>
#include <poll.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <utility>

namespace {

const QString cSequencerDevice = QStringLiteral("/dev/snd/seq");

// The names of the program's own sequencer and JACK clients ("Korvane", "Korvane-01", ...).
bool IsOwnClientName(const char* aName)
{
  return aName && QLatin1String(aName).startsWith(QLatin1String(tRtMidiSystem::cClientName));
}

// A card's name in udev's messages: "card" and its number.
bool IsCardName(const QString& aSysName)
{
  if (!aSysName.startsWith(QLatin1String("card")) || aSysName.size() == 4)
    return false;
  for (qsizetype i = 4; i < aSysName.size(); ++i)
    if (!aSysName[i].isDigit())
      return false;
  return true;
}

// ---------------------------------------------------------------------------------------------
// libudev

class tLibUdevReader final : public tUdevEventReader
{
public:
  tLibUdevReader(udev* aUdev, udev_monitor* aMonitor) : fUdev(aUdev), fMonitor(aMonitor) {}
  ~tLibUdevReader() override
  {
    udev_monitor_unref(fMonitor);
    udev_unref(fUdev);
  }
  int Fd() const override { return udev_monitor_get_fd(fMonitor); }
  bool Next(tUdevSoundEvent& aEvent) override
  {
    // The monitor's socket does not block: nullptr when nothing waits.
    udev_device* device = udev_monitor_receive_device(fMonitor);
    if (!device)
      return false;
    const char* action = udev_device_get_action(device);
    const char* sysName = udev_device_get_sysname(device);
    aEvent.Action = QString::fromUtf8(action ? action : "");
    aEvent.SysName = QString::fromUtf8(sysName ? sysName : "");
    udev_device_unref(device);
    return true;
  }

private:
  udev* fUdev;
  udev_monitor* fMonitor;
};

}  // namespace

std::unique_ptr<tUdevEventReader> OpenUdevSoundMonitor()
{
  // Without a running udev daemon the library opens a monitor that never receives anything.
  if (!QFileInfo::exists(QStringLiteral("/run/udev/control")))
    return nullptr;
  udev* context = udev_new();
  if (!context)
    return nullptr;
  udev_monitor* monitor = udev_monitor_new_from_netlink(context, "udev");
  if (!monitor || udev_monitor_filter_add_match_subsystem_devtype(monitor, "sound", nullptr) < 0 ||
      udev_monitor_enable_receiving(monitor) < 0 || udev_monitor_get_fd(monitor) < 0) {
    if (monitor)
      udev_monitor_unref(monitor);
    udev_unref(context);
    return nullptr;
  }
  return std::make_unique<tLibUdevReader>(context, monitor);
}

// ---------------------------------------------------------------------------------------------
// tUdevCardWatch

tUdevCardWatch::tUdevCardWatch(std::unique_ptr<tUdevEventReader> aReader, std::function<void()> aOnCardsChanged)
    : fReader(std::move(aReader)), fOnCardsChanged(std::move(aOnCardsChanged))
{
  fSettle.setSingleShot(true);
  fSettle.setInterval(cSettleMS);
  QObject::connect(&fSettle, &QTimer::timeout, [this] {
    // No "change" came: the cards are taken as they are now.
    fUnsettled.clear();
    fCoalesce.start();
  });
  fCoalesce.setSingleShot(true);
  fCoalesce.setInterval(cCoalesceMS);
  QObject::connect(&fCoalesce, &QTimer::timeout, [this] {
    if (fOnCardsChanged)
      fOnCardsChanged();
  });
  fNotifier = std::make_unique<QSocketNotifier>(fReader->Fd(), QSocketNotifier::Read);
  QObject::connect(fNotifier.get(), &QSocketNotifier::activated, [this] { Receive(); });
}

tUdevCardWatch::~tUdevCardWatch()
{
  fNotifier.reset();
}

void tUdevCardWatch::Receive()
{
  tUdevSoundEvent event;
  // Bounded: a flood of messages is read in later rounds of the event loop.
  for (int i = 0; i < 256 && fReader->Next(event); ++i)
    Take(event);
}

void tUdevCardWatch::Take(const tUdevSoundEvent& aEvent)
{
  // The devices of a card (control, PCMs, MIDI) come and go with it: only the card counts.
  if (!IsCardName(aEvent.SysName))
    return;
  if (aEvent.Action == QLatin1String("add")) {
    fUnsettled.insert(aEvent.SysName);
    fSettle.start();
  } else if (aEvent.Action == QLatin1String("change")) {
    // A change of a card that settled long ago (a jack sensed, a mixer) is no new device.
    if (!fUnsettled.remove(aEvent.SysName))
      return;
    if (fUnsettled.isEmpty())
      fSettle.stop();
    fCoalesce.start();
  } else if (aEvent.Action == QLatin1String("remove")) {
    fUnsettled.remove(aEvent.SysName);
    if (fUnsettled.isEmpty())
      fSettle.stop();
    fCoalesce.start();
  }
}

// ---------------------------------------------------------------------------------------------
// tSequencerPortWatch

struct tSequencerPortWatch::tImpl
{
  snd_seq_t* Seq = nullptr;
  int OwnClient = -1;
  std::function<void()> OnPortsChanged;
  std::vector<std::unique_ptr<QSocketNotifier>> Notifiers;

  ~tImpl()
  {
    Notifiers.clear();
    if (Seq)
      snd_seq_close(Seq);
  }

  // True for the ports of other programs (those of a client that is gone are not known: True).
  bool IsOthers(int aClient)
  {
    if (aClient == OwnClient || aClient == SND_SEQ_CLIENT_SYSTEM)
      return false;
    snd_seq_client_info_t* info = nullptr;
    snd_seq_client_info_alloca(&info);
    if (snd_seq_get_any_client_info(Seq, aClient, info) < 0)
      return true;
    return !IsOwnClientName(snd_seq_client_info_get_name(info));
  }
};

tSequencerPortWatch::tSequencerPortWatch(std::unique_ptr<tImpl> aImpl) : fImpl(std::move(aImpl)) {}

tSequencerPortWatch::~tSequencerPortWatch() = default;

std::unique_ptr<tSequencerPortWatch> tSequencerPortWatch::Open(std::function<void()> aOnPortsChanged)
{
  if (!QFileInfo::exists(cSequencerDevice))
    return nullptr;
  const tAlsaMessagesAside aside;
  auto impl = std::make_unique<tImpl>();
  impl->OnPortsChanged = std::move(aOnPortsChanged);
  if (snd_seq_open(&impl->Seq, "default", SND_SEQ_OPEN_INPUT, SND_SEQ_NONBLOCK) < 0) {
    impl->Seq = nullptr;
    return nullptr;
  }
  snd_seq_set_client_name(impl->Seq, tRtMidiSystem::cClientName);
  impl->OwnClient = snd_seq_client_id(impl->Seq);
  // A port that only the monitor itself may connect to, and nobody lists as a MIDI output.
  const int port = snd_seq_create_simple_port(
      impl->Seq, "device monitor", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT, SND_SEQ_PORT_TYPE_APPLICATION);
  if (impl->OwnClient < 0 || port < 0 ||
      snd_seq_connect_from(impl->Seq, port, SND_SEQ_CLIENT_SYSTEM, SND_SEQ_PORT_SYSTEM_ANNOUNCE) < 0)
    return nullptr;
  const int count = snd_seq_poll_descriptors_count(impl->Seq, POLLIN);
  if (count <= 0)
    return nullptr;
  std::vector<pollfd> descriptors(static_cast<size_t>(count));
  if (snd_seq_poll_descriptors(impl->Seq, descriptors.data(), static_cast<unsigned>(count), POLLIN) <= 0)
    return nullptr;
  std::unique_ptr<tSequencerPortWatch> watch(new tSequencerPortWatch(std::move(impl)));
  for (const pollfd& descriptor : descriptors) {
    auto notifier = std::make_unique<QSocketNotifier>(descriptor.fd, QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [raw = watch.get()] { raw->Receive(); });
    watch->fImpl->Notifiers.push_back(std::move(notifier));
  }
  return watch;
}

void tSequencerPortWatch::Receive()
{
  bool changed = false;
  // Bounded: a flood of announcements is read in later rounds of the event loop.
  for (int i = 0; i < 1024; ++i) {
    snd_seq_event_t* event = nullptr;
    const int result = snd_seq_event_input(fImpl->Seq, &event);
    if (result == -ENOSPC) {
      // Announcements were lost: something changed.
      changed = true;
      continue;
    }
    if (result < 0 || !event)
      break;
    switch (event->type) {
      case SND_SEQ_EVENT_PORT_START:
      case SND_SEQ_EVENT_PORT_EXIT:
      case SND_SEQ_EVENT_PORT_CHANGE:
        if (fImpl->IsOthers(event->data.addr.client))
          changed = true;
        break;
      default: break;
    }
  }
  if (changed && fImpl->OnPortsChanged)
    fImpl->OnPortsChanged();
}

// ---------------------------------------------------------------------------------------------
// tJackPortWatch

struct tJackPortWatch::tImpl
{
  std::function<void()> OnPortsChanged;
  // Lives on the main thread: the JACK thread's reports are queued to it, and dropped once it is
  // gone.
  std::unique_ptr<QObject> Context = std::make_unique<QObject>();
  // Declared last, so closed first: the client is closed (and the JACK thread has left its
  // callbacks) before the context its reports go to is freed.
  std::unique_ptr<tJackClient> Client;
  // The client as its own callbacks use it: they run on its thread, which its closing waits for,
  // so they never take the owner's lock.
  jack_client_t* CallbackClient = nullptr;

  void Post()
  {
    QObject* context = Context.get();
    RunOnMainThread(context, [this] {
      if (OnPortsChanged)
        OnPortsChanged();
    });
  }

  static void Registration(jack_port_id_t aPort, int aRegistered, void* aImpl)
  {
    const tJackCallbackScope scope;
    auto* self = static_cast<tImpl*>(aImpl);
    // A port being unregistered has already given up its slot (its type reads as audio): every
    // unregistration is looked at, and the port lists tell what changed.
    if (const jack_port_t* port = aRegistered ? jack_port_by_id(self->CallbackClient, aPort) : nullptr) {
      const char* type = jack_port_type(port);
      if (type && QLatin1String(type) != QLatin1String(JACK_DEFAULT_MIDI_TYPE) &&
          QLatin1String(type) != QLatin1String(JACK_DEFAULT_AUDIO_TYPE))
        return;
      if (IsOwnClientName(jack_port_name(port)))
        return;
    }
    self->Post();
  }

  QStringList Ports(const char* aType) const
  {
    QStringList names;
    Client->Use([&](jack_client_t* aClient) {
      const char** ports = jack_get_ports(aClient, nullptr, aType, 0);
      for (const char** port = ports; port && *port; ++port)
        if (!IsOwnClientName(*port))
          names << QString::fromUtf8(*port);
      jack_free(ports);
    });
    return names;
  }
};

tJackPortWatch::tJackPortWatch(std::unique_ptr<tImpl> aImpl) : fImpl(std::move(aImpl)) {}

tJackPortWatch::~tJackPortWatch() = default;

bool tJackPortWatch::ServerGone() const
{
  return fImpl->Client->ServerGone();
}

QStringList tJackPortWatch::MidiPorts() const
{
  return fImpl->Ports(JACK_DEFAULT_MIDI_TYPE);
}

QStringList tJackPortWatch::AudioPorts() const
{
  return fImpl->Ports(JACK_DEFAULT_AUDIO_TYPE);
}

std::unique_ptr<tJackPortWatch> tJackPortWatch::Open(std::function<void()> aOnPortsChanged)
{
  auto impl = std::make_unique<tImpl>();
  impl->OnPortsChanged = std::move(aOnPortsChanged);
  // The server's going is reported once the client knows it (ServerGone is True by then).
  impl->Client =
      tJackClient::Open(QByteArray(tRtMidiSystem::cClientName) + "Monitor", [raw = impl.get()] { raw->Post(); });
  if (!impl->Client)
    return nullptr;
  int registered = -1;
  impl->Client->Use([&](jack_client_t* aClient) {
    impl->CallbackClient = aClient;
    registered = jack_set_port_registration_callback(aClient, &tImpl::Registration, impl.get());
  });
  if (registered != 0 || !impl->Client->Activate())
    return nullptr;
  return std::unique_ptr<tJackPortWatch>(new tJackPortWatch(std::move(impl)));
}

// ---------------------------------------------------------------------------------------------
// The poll's summaries

QStringList AlsaCardSummary()
{
  QStringList cards;
  const tAlsaMessagesAside aside;
  int card = -1;
  while (snd_card_next(&card) >= 0 && card >= 0) {
    char* name = nullptr;
    // The card's control device, never a PCM.
    if (snd_card_get_name(card, &name) < 0)
      name = nullptr;
    cards << QString::number(card) + QLatin1Char(' ') + QString::fromUtf8(name ? name : "");
    free(name);
  }
  return cards;
}

QStringList SequencerPortSummary()
{
  QStringList ports;
  if (!QFileInfo::exists(cSequencerDevice))
    return ports;
  const tAlsaMessagesAside aside;
  snd_seq_t* seq = nullptr;
  if (snd_seq_open(&seq, "default", SND_SEQ_OPEN_OUTPUT, SND_SEQ_NONBLOCK) < 0)
    return ports;
  const int own = snd_seq_client_id(seq);
  snd_seq_client_info_t* client = nullptr;
  snd_seq_port_info_t* port = nullptr;
  snd_seq_client_info_alloca(&client);
  snd_seq_port_info_alloca(&port);
  snd_seq_client_info_set_client(client, -1);
  while (snd_seq_query_next_client(seq, client) >= 0) {
    const int id = snd_seq_client_info_get_client(client);
    if (id == own || id == SND_SEQ_CLIENT_SYSTEM || IsOwnClientName(snd_seq_client_info_get_name(client)))
      continue;
    snd_seq_port_info_set_client(port, id);
    snd_seq_port_info_set_port(port, -1);
    while (snd_seq_query_next_port(seq, port) >= 0)
      ports << QStringLiteral("%1:%2 %3 %4")
                   .arg(id)
                   .arg(snd_seq_port_info_get_port(port))
                   .arg(snd_seq_port_info_get_capability(port))
                   .arg(QString::fromUtf8(snd_seq_port_info_get_name(port)));
  }
  snd_seq_close(seq);
  return ports;
}

// ---------------------------------------------------------------------------------------------
// tSoundDeviceSource

tSoundDeviceSource::tSoundDeviceSource() : tSoundDeviceSource(tSystem()) {}

tSoundDeviceSource::tSoundDeviceSource(tSystem aSystem)
    : tPollingDeviceSource(aSystem.PollIntervalMS), fSystem(std::move(aSystem)),
      fJackCheckContext(std::make_unique<QObject>())
{
  fPortCoalesce.setSingleShot(true);
  fPortCoalesce.setInterval(cPortCoalesceMS);
  QObject::connect(&fPortCoalesce, &QTimer::timeout, [this] { PortsChanged(); });
  fJackCheck.setInterval(fSystem.PollIntervalMS);
  QObject::connect(&fJackCheck, &QTimer::timeout, [this] { CheckJack(); });
}

tSoundDeviceSource::~tSoundDeviceSource()
{
  Close();
  WaitForJackCheck();
}

void tSoundDeviceSource::Close()
{
  fPortCoalesce.stop();
  fJackCheck.stop();
  fSequencerChanged = false;
  fJackCameBack = false;
  fJack.reset();
  fSequencer.reset();
  fCards.reset();
  fJackMidi.clear();
  fJackAudio.clear();
}

bool tSoundDeviceSource::OpenJack()
{
  // JACK's port changes may concern either kind; an unregistered port's kind is known only from
  // the lists, so both are compared after each burst.
  fJack = fSystem.OpenJack([this] { fPortCoalesce.start(); });
  return fJack != nullptr;
}

void tSoundDeviceSource::CheckJack()
{
  // A check still running (its thread not yet joined) is waited for, not doubled.
  if (fJack || fJackChecker.joinable() || !fSystem.OpenJack || !fSystem.JackAnswers)
    return;
  QObject* context = fJackCheckContext.get();
  // The thread ends before the context does (WaitForJackCheck); an answer still queued when the
  // source goes is dropped with the context.
  fJackChecker = std::thread([this, answers = fSystem.JackAnswers, context] {
    const bool answered = answers();
    RunOnMainThread(context, [this, answered] { JackAnswered(answered); });
  });
}

void tSoundDeviceSource::JackAnswered(bool aAnswers)
{
  WaitForJackCheck();
  if (!aAnswers || fJack || !fJackCheck.isActive())
    return;
  if (OpenJack()) {
    fJackCheck.stop();
    // The server's ports are new to the lists; and the MIDI devices are told even when it has
    // none: the synthesiser that played through the server before plays through it again.
    fJackCameBack = true;
    fPortCoalesce.start();
  }
}

void tSoundDeviceSource::WaitForJackCheck()
{
  if (fJackChecker.joinable())
    fJackChecker.join();
}

void tSoundDeviceSource::PortsChanged()
{
  bool midi = std::exchange(fSequencerChanged, false) || std::exchange(fJackCameBack, false);
  if (fJack && fJack->ServerGone()) {
    // The server ended: its ports are gone, and the next server is looked for. The MIDI devices
    // are told even when it had no MIDI ports (the synthesiser's output went with it).
    fJack.reset();
    fJackCheck.start();
    midi = true;
  }
  QStringList jackMidi = fJack ? fJack->MidiPorts() : QStringList();
  QStringList jackAudio = fJack ? fJack->AudioPorts() : QStringList();
  midi = midi || jackMidi != fJackMidi;
  const bool audio = jackAudio != fJackAudio;
  fJackMidi = std::move(jackMidi);
  fJackAudio = std::move(jackAudio);
  if (midi && fMidiWanted)
    Refresh(tDeviceClass::dcMidi);
  // PortAudio lists the JACK server's clients with audio ports as devices of its own.
  if (audio && fAudioWanted)
    Refresh(tDeviceClass::dcAudioCapture);
}

void tSoundDeviceSource::SetPortLists(tPortList aMidiPorts, tPortList aAudioInputs)
{
  Close();
  fMidiWanted = aMidiPorts != nullptr;
  fAudioWanted = aAudioInputs != nullptr;
  if (aAudioInputs && fSystem.OpenUdev)
    if (auto reader = fSystem.OpenUdev())
      fCards = std::make_unique<tUdevCardWatch>(std::move(reader), [this] { Refresh(tDeviceClass::dcAudioCapture); });
  if (aMidiPorts && fSystem.OpenSequencer)
    fSequencer = fSystem.OpenSequencer([this] {
      fSequencerChanged = true;
      fPortCoalesce.start();
    });
  if ((aMidiPorts || aAudioInputs) && fSystem.OpenJack) {
    if (OpenJack()) {
      fJackMidi = fJack->MidiPorts();
      fJackAudio = fJack->AudioPorts();
    } else {
      fJackCheck.start();
    }
  }
  SetSummaries(fSequencer ? tPortList() : fSystem.SequencerSummary, fCards ? tPortList() : fSystem.CardSummary);
  tPollingDeviceSource::SetPortLists(std::move(aMidiPorts), std::move(aAudioInputs));
}
