#pragma once
// The device monitor's real source: the system's own notifications of sound cards (udev's monitor
// of the "sound" subsystem), of ALSA sequencer ports (the sequencer's announce port) and of JACK
// ports (JACK's port-registration callback, when a JACK server runs), all watched on the main
// thread. A port list is read again only when one of them reports a change. Where udev or the
// sequencer cannot be opened (a container, a machine without the sequencer module), the kind
// they would cover falls back to a cheap poll: the card list or the sequencer's port list, which
// open no PCM, every few seconds, and the port list only when that changed. A JACK server may
// start after the program or end and start again: while none is watched, whether one answers is
// asked at the poll's interval (on a thread of its own: a client that finds no server takes some
// milliseconds), and the port watch opens when one does.

#include "foundation/uWINutils.h"
#include "sound/uJackClient.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

class QSocketNotifier;

// One message of udev's monitor about a device of the sound subsystem.
struct tUdevSoundEvent
{
  QString Action;   // "add", "remove", "change", ...
  QString SysName;  // "card1", "controlC1", "pcmC1D0c", ...
};

// Delivers udev's messages: its descriptor becomes readable when one waits.
class tUdevEventReader
{
public:
  virtual ~tUdevEventReader() = default;
  virtual int Fd() const = 0;
  // The next waiting message; False when none waits.
  virtual bool Next(tUdevSoundEvent& aEvent) = 0;
};

// libudev's monitor of the sound subsystem; nullptr when udev does not run here (its monitor
// would never report anything).
std::unique_ptr<tUdevEventReader> OpenUdevSoundMonitor();

// Follows the sound cards through udev's messages. A card is announced before ALSA has opened its
// devices, so an added card counts once it has settled: at its "change" message, or cSettleMS after
// its "add" when no change comes. A removed card counts at once. aOnCardsChanged is called once
// for each burst of such messages (cCoalesceMS), on the main thread.
class tUdevCardWatch
{
public:
  static constexpr int cSettleMS = 1000;
  static constexpr int cCoalesceMS = 50;

  tUdevCardWatch(std::unique_ptr<tUdevEventReader> aReader, std::function<void()> aOnCardsChanged);
  ~tUdevCardWatch();
  tUdevCardWatch(const tUdevCardWatch&) = delete;
  tUdevCardWatch& operator=(const tUdevCardWatch&) = delete;

  // Reads every waiting message (the descriptor's notifier calls it).
  void Receive();

private:
  void Take(const tUdevSoundEvent& aEvent);

  std::unique_ptr<tUdevEventReader> fReader;
  std::function<void()> fOnCardsChanged;
  std::unique_ptr<QSocketNotifier> fNotifier;
  QTimer fSettle;
  QTimer fCoalesce;
  QSet<QString> fUnsettled;
};

// A sequencer client of the monitor's own, subscribed to the announce port of the system client:
// calls aOnPortsChanged on the main thread after ports of other clients started, ended or changed.
class tSequencerPortWatch
{
public:
  // nullptr when there is no sequencer.
  static std::unique_ptr<tSequencerPortWatch> Open(std::function<void()> aOnPortsChanged);
  ~tSequencerPortWatch();
  tSequencerPortWatch(const tSequencerPortWatch&) = delete;
  tSequencerPortWatch& operator=(const tSequencerPortWatch&) = delete;

  void Receive();

private:
  struct tImpl;
  explicit tSequencerPortWatch(std::unique_ptr<tImpl> aImpl);
  std::unique_ptr<tImpl> fImpl;
};

// A JACK client of the monitor's own (never starting a server): calls aOnPortsChanged on the main
// thread after a MIDI or audio port of another client was registered or unregistered, and once
// when the server goes away (ServerGone is then True, and the watch hears nothing more).
class tJackPortWatch
{
public:
  // nullptr when no JACK server runs.
  static std::unique_ptr<tJackPortWatch> Open(std::function<void()> aOnPortsChanged);
  ~tJackPortWatch();
  tJackPortWatch(const tJackPortWatch&) = delete;
  tJackPortWatch& operator=(const tJackPortWatch&) = delete;

  bool ServerGone() const;
  // The ports of other clients, of JACK's MIDI or audio type ("kvKeys:out"); empty once the
  // server is gone.
  QStringList MidiPorts() const;
  QStringList AudioPorts() const;

private:
  struct tImpl;
  explicit tJackPortWatch(std::unique_ptr<tImpl> aImpl);
  std::unique_ptr<tImpl> fImpl;
};

// The cheap summaries the fallback poll compares: the sound cards ("0 PCH", from snd_card_next and
// the card's control device), and the ports of the sequencer's other clients ("20:0 Keystation").
// Neither opens a PCM; both are empty without ALSA devices.
QStringList AlsaCardSummary();
QStringList SequencerPortSummary();

// The device source the program uses: the notification sources above where they open, the poll of
// its base for the kinds they leave uncovered (MIDI without the sequencer, audio without udev).
class tSoundDeviceSource : public tPollingDeviceSource
{
public:
  // What the source opens; tests replace parts of it.
  struct tSystem
  {
    std::function<std::unique_ptr<tUdevEventReader>()> OpenUdev = &OpenUdevSoundMonitor;
    std::function<std::unique_ptr<tSequencerPortWatch>(std::function<void()>)> OpenSequencer =
        &tSequencerPortWatch::Open;
    std::function<std::unique_ptr<tJackPortWatch>(std::function<void()>)> OpenJack = &tJackPortWatch::Open;
    tPortList CardSummary = &AlsaCardSummary;
    tPortList SequencerSummary = &SequencerPortSummary;
    // Asked off the main thread, at the poll's interval, while no JACK server is watched.
    std::function<bool()> JackAnswers = &JackServerAnswers;
    int PollIntervalMS = tPollingDeviceSource::cDefaultIntervalMS;
  };

  // Port changes that the sequencer or JACK report within this time of each other are read at
  // once.
  static constexpr int cPortCoalesceMS = 20;

  tSoundDeviceSource();
  explicit tSoundDeviceSource(tSystem aSystem);
  ~tSoundDeviceSource() override;

  // Opens the notification sources (this needs the application object), then reads the starting
  // lists once; the kinds no source covers are polled.
  void SetPortLists(tPortList aMidiPorts, tPortList aAudioInputs) override;

  bool WatchesCards() const { return fCards != nullptr; }
  bool WatchesSequencer() const { return fSequencer != nullptr; }
  bool WatchesJack() const { return fJack != nullptr; }

private:
  void Close();
  bool OpenJack();
  void CheckJack();
  void JackAnswered(bool aAnswers);
  void WaitForJackCheck();
  void PortsChanged();

  tSystem fSystem;
  bool fMidiWanted = false;
  bool fAudioWanted = false;
  std::unique_ptr<tUdevCardWatch> fCards;
  std::unique_ptr<tSequencerPortWatch> fSequencer;
  std::unique_ptr<tJackPortWatch> fJack;
  // JACK's port lists when they were last compared, to tell which kind a JACK report concerns.
  QStringList fJackMidi;
  QStringList fJackAudio;
  bool fSequencerChanged = false;
  // A JACK server is watched again after none was: the MIDI devices are told.
  bool fJackCameBack = false;
  QTimer fPortCoalesce;
  // The check for a JACK server while none is watched: the timer starts it, the thread asks, and
  // its answer comes back to the main thread through the context (a check runs while the thread
  // is joinable).
  QTimer fJackCheck;
  std::thread fJackChecker;
  std::unique_ptr<QObject> fJackCheckContext;
};
