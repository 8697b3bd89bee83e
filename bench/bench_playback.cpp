// How exactly playback keeps time: 30 s of sixteenth notes at tempo 120 with a metronome, played
// by the buffer player on its timer thread,
//   (a) into an output that stamps the steady clock at each send call, and
//   (b) through RtMidi into a private JACK dummy server, stamped where a JACK MIDI input client
//       receives it (its process cycle: one period of 256 frames at 44.1 kHz is 5.8 ms),
// against the reference measured in the same run: a bare loop sleeping until each due time.
// Each reports the onset error against the scheduled time: median, p99 and maximum in
// microseconds (counters). Run: build/rel/bench/bench_playback (about 100 s).

#include "score/uSheet.h"
#include "score/uVoices.h"
#include "sound/uMidiDevices.h"
#include "sound/uMidiPlayer.h"
#include "sound/uProfiles.h"
#include "support/kvJackServer.h"
#include "theory/uNote_PlayType.h"
#include "theory/uTimeSignature.h"

#include <jack/jack.h>
#include <jack/midiport.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using tClockPoint = std::chrono::steady_clock::time_point;
// A note-on as measured: its key and when it was seen.
struct tOnset
{
  int Key;
  tClockPoint At;
};
constexpr int cNotes = 240;        // 30 s of sixteenths at 120
constexpr double cStepMs = 125.0;  // one sixteenth at 120

void Report(benchmark::State& aState, std::vector<double> aErrorsUs)
{
  if (aErrorsUs.empty()) {
    aState.SkipWithError("no onsets measured");
    return;
  }
  for (double& e : aErrorsUs)
    e = std::abs(e);
  std::sort(aErrorsUs.begin(), aErrorsUs.end());
  const auto at = [&](double aQuantile) { return aErrorsUs[size_t(aQuantile * double(aErrorsUs.size() - 1))]; };
  aState.counters["median_us"] = at(0.5);
  aState.counters["p99_us"] = at(0.99);
  aState.counters["max_us"] = aErrorsUs.back();
  aState.counters["onsets"] = double(aErrorsUs.size());  // of 240 sent
}

// Collects note-on send times.
class tStampingOut : public tMidiOut
{
public:
  tStampingOut() : tMidiOut(7, 0, QStringLiteral("Stamp"), tMidiOutType::mtDeviceOutport) {}
  using tMidiOut::SendMidiEvent;
  bool GetOpened() const override { return true; }
  bool Open() override { return true; }
  void ListBanks(tStringObjectList*) override {}
  void SendMidiEvent(uint8_t aStatus, uint8_t aKey, uint8_t) override
  {
    if (aStatus == 0x90)  // voice note-ons on channel 0 (the metronome plays on channel 9)
      fOnsets.push_back({aKey, std::chrono::steady_clock::now()});
  }
  std::vector<tOnset> fOnsets;
};

struct tScene
{
  tTimeSignature Time;
  tSystem Staves;
  std::unique_ptr<tVoiceStaff> Voice;
  tScene()
  {
    Time.SetIndex(tTimeSignatureIndex::ts4_4);
    SetScreenScale(1.0);
    Staves.AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
    Voice = std::make_unique<tVoiceStaff>(true, tVoiceRole::vrQuestion, QStringLiteral("sixteenths"));
    Voice->SetSystem(&Staves);
    Voice->SetTimeSignature(&Time);
    Voice->BeginUpdate();
    for (int i = 0; i < cNotes; ++i) {
      auto* note = new tNote();
      note->SetRhythmProperties(tNoteValue::nv16th, tNoteType::ntNormal, false);
      note->SetTone(60 + i % 12);
      Voice->AddMonophonicNote(note);
    }
    Voice->EndUpdate();
  }
};

// Plays the scene and returns the start of tick 0 on the steady clock.
tClockPoint Play(tMidiPlayer& aPlayer, tScene& aScene)
{
  tPlayType legato(tPlayMethodFileV6::pcAscending, tPlayCombinationFileV6::poForw, tPlayCombinationFileV6::poForw,
                   false, tNoteArticulationFileV6::naLegato);
  aPlayer.ClearAll(false, true);
  aPlayer.SetTempo(120, tNoteValue::nvQuarter);
  aPlayer.SetMetronome(true);
  aPlayer.SetMetronomeSound(true);
  aPlayer.SetMetronomeClickType(tMetronomeClickTypeFileV6::mcAll);
  aPlayer.AddSingleVoice(aScene.Voice.get(), &legato, nullptr, 0, -1);
  // Tick 0 is the start of the millisecond in which playback starts (the player's tick clock).
  const tClockPoint start = std::chrono::floor<std::chrono::milliseconds>(std::chrono::steady_clock::now());
  aPlayer.PlayBuffer(false);
  while (aPlayer.IsPlaying())
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return start;
}

// Each onset against the nearest scheduled note of its key (note i plays key 60 + i mod 12), so
// that a message lost on the way does not shift the ones after it.
std::vector<double> Errors(const std::vector<tOnset>& aOnsets, tClockPoint aStart)
{
  std::vector<double> errors;
  for (const tOnset& onset : aOnsets) {
    double best = 1e12;
    for (int i = (onset.Key - 60) % 12; i >= 0 && i < cNotes; i += 12) {
      const auto scheduled = aStart + std::chrono::microseconds(int64_t(std::llround(double(i) * cStepMs * 1000.0)));
      const double error = std::chrono::duration<double, std::micro>(onset.At - scheduled).count();
      if (std::abs(error) < std::abs(best))
        best = error;
    }
    errors.push_back(best);
  }
  return errors;
}

void BM_SleepLoopReference(benchmark::State& aState)
{
  for (auto _ : aState) {
    std::vector<double> errors;
    const tClockPoint start = std::chrono::steady_clock::now();
    for (int i = 0; i < cNotes; ++i) {
      const auto due = start + std::chrono::microseconds(int64_t(double(i) * cStepMs * 1000.0));
      std::this_thread::sleep_until(due);
      errors.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - due).count());
    }
    Report(aState, errors);
  }
}
BENCHMARK(BM_SleepLoopReference)->Iterations(1)->Unit(benchmark::kSecond);

void BM_BufferPlayerAtTheSendCall(benchmark::State& aState)
{
  QTemporaryDir root;
  tMidiDevices devices(root.path() + "/", root.path() + "/", QString(), nullptr);
  auto* out = static_cast<tStampingOut*>(devices.Output()->Add(std::make_unique<tStampingOut>()));
  devices.Output()->SetPitchDevice(out);
  devices.Output()->SetPercussionDevice(out);
  tProfiles profiles;
  tMidiPlayer player;
  tScene scene;
  for (auto _ : aState) {
    out->fOnsets.clear();
    const tClockPoint start = Play(player, scene);
    Report(aState, Errors(out->fOnsets, start));
  }
}
BENCHMARK(BM_BufferPlayerAtTheSendCall)->Iterations(1)->Unit(benchmark::kSecond);

// A JACK client whose MIDI input stamps each note-on in its process callback.
class tJackStamp
{
public:
  explicit tJackStamp(const QString& aServer)
  {
    jack_status_t status{};
    fClient = jack_client_open("kvStamp", jack_options_t(JackNoStartServer | JackServerName), &status,
                               aServer.toLocal8Bit().constData());
    if (!fClient)
      return;
    fIn = jack_port_register(fClient, "in", JACK_DEFAULT_MIDI_TYPE, JackPortIsInput, 0);
    jack_set_process_callback(fClient, &tJackStamp::Process, this);
    jack_activate(fClient);
  }
  ~tJackStamp()
  {
    if (fClient)
      jack_client_close(fClient);
  }
  bool Connected() const { return fIn && jack_port_connected(fIn) > 0; }
  std::vector<tOnset> Onsets()
  {
    std::lock_guard lock(fLock);
    return fOnsets;
  }

private:
  static int Process(jack_nframes_t aFrames, void* aArg)
  {
    auto* self = static_cast<tJackStamp*>(aArg);
    void* in = jack_port_get_buffer(self->fIn, aFrames);
    const uint32_t count = jack_midi_get_event_count(in);
    const tClockPoint now = std::chrono::steady_clock::now();
    std::lock_guard lock(self->fLock);
    for (uint32_t i = 0; i < count; ++i) {
      jack_midi_event_t event;
      if (jack_midi_event_get(&event, in, i) == 0 && event.size == 3 && event.buffer[0] == 0x90)
        self->fOnsets.push_back({event.buffer[1], now});
    }
    return 0;
  }

  jack_client_t* fClient = nullptr;
  jack_port_t* fIn = nullptr;
  std::mutex fLock;
  std::vector<tOnset> fOnsets;
};

void BM_BufferPlayerThroughJack(benchmark::State& aState)
{
  tJackServer server;
  if (!server.Running()) {
    aState.SkipWithError(("no private JACK server: " + server.Reason()).toStdString().c_str());
    return;
  }
  tJackStamp stamp(server.Name());
  QTemporaryDir root;
  tMidiDevices devices(root.path() + "/", root.path() + "/", QString(), nullptr);
  devices.Output()->SetUserChosenPitchDevice("kvStamp:in");
  devices.Output()->SetUserChosenPercussionDevice("kvStamp:in");
  for (int i = 0; i < 300 && !stamp.Connected(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!stamp.Connected()) {
    aState.SkipWithError("the JACK MIDI input was not connected");
    return;
  }
  tProfiles profiles;
  tMidiPlayer player;
  tScene scene;
  for (auto _ : aState) {
    const tClockPoint start = Play(player, scene);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Report(aState, Errors(stamp.Onsets(), start));
  }
}
BENCHMARK(BM_BufferPlayerThroughJack)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv)
{
  qputenv("JACK_NO_START_SERVER", "1");
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
