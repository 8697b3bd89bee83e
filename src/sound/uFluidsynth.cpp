/*
 * Drives the soundfont synthesiser. The constructor fills one settings object through
 * ConfigLibrary; Open builds the synthesiser from it and picks an audio output, and Close tears
 * them down in reverse. Output goes first to a JACK client of the program's own, whose Process
 * callback renders the synthesiser straight into two port buffers each cycle. When that client
 * does not open or start, the library's ALSA driver plays instead. fJackWanted remembers that JACK
 * was chosen, so AudioOutputGone and ReopenAudioOutput can move back to JACK after its server ends
 * and returns.
 */
#include "sound/uFluidsynth.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Notify.h"
#include "foundation/uOSDialogs.h"
#include "sound/uAlsaMessages.h"
#include "sound/uAudioDef.h"
#include "sound/uJackClient.h"
#include "sound/uMidiSystem.h"

#include <fluidsynth.h>
#include <jack/jack.h>

#include <QFileInfo>

#include <algorithm>
#include <mutex>

// The synthesiser's JACK output: a client of the program's own whose cycle renders the synthesiser
// into its two ports.
struct tSoundFonts::tJackOutput
{
  // Left and Right stay null until registered. Synth is only borrowed: tSoundFonts deletes it,
  // after this output is gone.
  std::unique_ptr<tJackClient> Client;
  jack_port_t* Left = nullptr;
  jack_port_t* Right = nullptr;
  fluid_synth_t* Synth = nullptr;
  // The server's rate, which Open adopts and ReopenAudioOutput compares with the synthesiser's.
  double SampleRate = 0;

  ~tJackOutput()
  {
    // Closed first: no cycle runs after this.
    Client.reset();
  }

  // Runs on JACK's processing thread once per cycle; returning 0 keeps the client running.
  static int Process(jack_nframes_t aFrames, void* aOutput)
  {
    const tJackCallbackScope scope;
    auto* self = static_cast<tJackOutput*>(aOutput);
    auto* left = static_cast<float*>(jack_port_get_buffer(self->Left, aFrames));
    auto* right = static_cast<float*>(jack_port_get_buffer(self->Right, aFrames));
    // Non-interleaved: offset 0 and increment 1 into each buffer, so a 256-frame cycle fills 256
    // floats per port.
    fluid_synth_write_float(self->Synth, int(aFrames), left, 0, 1, right, 0, 1);
    return 0;
  }
};

tSoundFonts::tSoundFonts(const QString& aLibFileName) : fFileName(aLibFileName)
{
  // LibraryLoaded is always true, so the settings exist from construction on.
  if (LibraryLoaded())
    ConfigLibrary();
}

tSoundFonts::~tSoundFonts()
{
  // Close runs first because the synthesiser and driver were created from fSettings.
  Close();
  if (fSettings)
    delete_fluid_settings(fSettings);
  fSettings = nullptr;
}

void tSoundFonts::ConfigLibrary()
{
  int major = 0, minor = 0, micro = 0;
  fluid_version(&major, &minor, &micro);
  fSynthVersionStr = QString::fromLatin1(fluid_version_str());
  if (fSettings)
    kvWarnInternal(QStringLiteral("tSoundFonts.ConfigLibrary: fSettings already assigned"));
  fSettings = new_fluid_settings();
  if (!fSettings) {
    kvWarnInternal(QStringLiteral("tSoundFonts.ConfigLibrary: Getting Settings Failed"));
    return;
  }
  // The setters skip values equal to their cached field; fAudioPeriods starts at 0, so 8 is
  // written.
  SetAudioPeriods(8);
  // -1 is never a stored size (SetAudioPeriodSize raises anything below 128), so the next
  // SetAudioPeriodSize always writes.
  fAudioPeriodSize = -1;
  // The synthesiser takes its rate from these settings when Open creates it.
  SetSampleRate(tAudioDef::SampleRate());
  SetSynthGain(0.9);
  const int result = fluid_settings_setint(fSettings, "synth.reverb.active", 1);
  // The library answers FLUID_OK (0) or FLUID_FAILED (-1).
  if (result != FLUID_OK)
    kvWarnInternal(OSFormat("tSoundFonts.ConfigLibrary: setting \"synth.reverb.active\" Failed, result:%d", {result}));
  SetReverb(0.4, 0.1, 0.1, 40.0);
  // The library's own driver is ALSA's: its JACK driver would open a client that the program's
  // client owner does not know (sound/uJackClient.h); JACK is played to by a client of our own.
  fluid_settings_setstr(fSettings, "audio.driver", "alsa");
}

std::unique_ptr<tSoundFonts::tJackOutput> tSoundFonts::OpenJackOutput()
{
  // Returns nullptr when no client opens or either port fails to register; the partial output's
  // destructor then closes the client.
  auto output = std::make_unique<tJackOutput>();
  output->Client = tJackClient::Open(tRtMidiSystem::cClientName);
  if (!output->Client)
    return nullptr;
  output->Client->Use([&](jack_client_t* aClient) {
    output->SampleRate = jack_get_sample_rate(aClient);
    output->Left = jack_port_register(aClient, "out_l", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
    output->Right = jack_port_register(aClient, "out_r", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
  });
  if (!output->Left || !output->Right)
    return nullptr;
  return output;
}

bool tSoundFonts::StartJackOutput(std::unique_ptr<tJackOutput> aOutput)
{
  // Set before the callback is installed and the client activated, so no cycle sees a null
  // synthesiser.
  aOutput->Synth = fSynth;
  int set = -1;
  aOutput->Client->Use(
      [&](jack_client_t* aClient) { set = jack_set_process_callback(aClient, &tJackOutput::Process, aOutput.get()); });
  // On failure aOutput is destroyed on return, closing its client; the callers then fall back to
  // the library's driver.
  if (set != 0 || !aOutput->Client->Activate())
    return false;
  aOutput->Client->Use([&](jack_client_t* aClient) {
    // The server's first two playback ports (one port plays both sides).
    const char** playback =
        jack_get_ports(aClient, nullptr, JACK_DEFAULT_AUDIO_TYPE, JackPortIsPhysical | JackPortIsInput);
    // With one playback port both sides go to it; with none the ports stay unconnected, yet the
    // output still counts as started.
    if (playback && playback[0]) {
      jack_connect(aClient, jack_port_name(aOutput->Left), playback[0]);
      jack_connect(aClient, jack_port_name(aOutput->Right), playback[1] ? playback[1] : playback[0]);
    }
    jack_free(playback);
  });
  // Stored only after activation, so a non-null fJackOutput always holds an activated client.
  fJackOutput = std::move(aOutput);
  return true;
}

bool tSoundFonts::AudioOutputGone() const
{
  // Example: output opened through the driver (fJackWanted false) gives False forever; JACK chosen
  // and its server ended gives True until a new output starts.
  return fJackWanted && (!fJackOutput || fJackOutput->Client->ServerGone());
}

bool tSoundFonts::ReopenAudioOutput()
{
  if (!AudioOutputGone() || !fSynth)
    return false;
  // The dead client is closed before a new one opens under the same client name.
  fJackOutput.reset();
  auto output = OpenJackOutput();
  // A server at another rate would play every note out of tune.
  if (output && output->SampleRate == fSampleRate) {
    // The driver stops first, so only one output renders the synthesiser at a time.
    StopAudioDriver();
    if (StartJackOutput(std::move(output)))
      return true;
  }
  // No server yet, or none at a usable rate: the library's own driver plays meanwhile, and the
  // next device change asks again.
  output.reset();
  // Returns at once when the driver already plays, so repeated failed reopens never stack drivers;
  // fJackOutput stays null, so AudioOutputGone stays True.
  StartAudioDriver();
  return false;
}

bool tSoundFonts::StartAudioDriver()
{
  if (fAudioDriver)
    return true;
  {
    const tAlsaMessagesAside aside;  // a machine without a card: the driver's ALSA complaints
    fAudioDriver = new_fluid_audio_driver(fSettings, fSynth);
  }
  if (!fAudioDriver) {
    // Static: one warning per process, across every instance and every call.
    static std::once_flag reported;
    std::call_once(reported, [] {
      kvWarnInternal(
          QStringLiteral("tSoundFonts.Open: no audio driver could be started: the soundfont synthesiser is silent"));
    });
    return false;
  }
  return true;
}

void tSoundFonts::StopAudioDriver()
{
  if (fAudioDriver)
    delete_fluid_audio_driver(fAudioDriver);
  fAudioDriver = nullptr;
}

int tSoundFonts::Open()
{
  // Open may be repeated: the earlier synthesiser, its banks and its output go first.
  Close();
  if (!LibraryLoaded() || !fSettings)
    return -1;
  // A running JACK server gets the sound; the synthesiser then renders at its rate.
  auto jack = OpenJackOutput();
  // Must precede new_fluid_synth, which reads the rate from the settings.
  if (jack)
    SetSampleRate(jack->SampleRate);
  fSynth = new_fluid_synth(fSettings);
  if (!fSynth)
    return -1;
  // If starting fails, the rate stays the server's and the driver plays at it; fJackWanted stays
  // false on the driver path.
  if (jack && StartJackOutput(std::move(jack))) {
    fJackWanted = true;
    return 0;
  }
  return StartAudioDriver() ? 0 : -1;
}

int tSoundFonts::Close()
{
  // The JACK output goes before the synthesiser it renders.
  fJackOutput.reset();
  fJackWanted = false;
  if (LibraryLoaded())
    StopAudioDriver();
  // Banks leave newest first; the synthesiser is deleted right after, so presets are not reset.
  while (!fLoadedSFonts.empty()) {
    if (fSynth)
      fluid_synth_sfunload(fSynth, unsigned(fLoadedSFonts.back().second), 0);
    fLoadedSFonts.pop_back();
  }
  if (LibraryLoaded() && fSynth)
    delete_fluid_synth(fSynth);
  fSynth = nullptr;
  return 0;
}

int tSoundFonts::LoadSoundFont(const QString& aFileName, int aSFdeviceID)
{
  Q_UNUSED(aSFdeviceID);
  // An empty name skips both checks and goes to the library as it is.
  if (!aFileName.isEmpty()) {
    if (!QFileInfo::exists(aFileName))
      return 0;
    for (const auto& loaded : fLoadedSFonts)
      if (loaded.first == aFileName)
        return 0;
  }
  if (!fSynth)
    return 0;
  // The last argument asks for a preset reset only once a bank is already loaded; the program
  // reset below covers every case anyway.
  const int result = fluid_synth_sfload(fSynth, aFileName.toLocal8Bit().constData(), fLoadedSFonts.empty() ? 0 : 1);
  if (result >= 0) {
    // The library's id is kept with the path: Close and UnloadSoundFont unload by it.
    fLoadedSFonts.emplace_back(aFileName, result);
    fluid_synth_program_reset(fSynth);
  }
  return result;
}

int tSoundFonts::UnloadSoundFont(const QString& aFileName)
{
  for (auto it = fLoadedSFonts.begin(); it != fLoadedSFonts.end(); ++it)
    if (it->first == aFileName) {
      // Copied before erase invalidates the iterator.
      const int id = it->second;
      fLoadedSFonts.erase(it);
      if (fSynth)
        fluid_synth_sfunload(fSynth, unsigned(id), 1);
      return id;
    }
  return -1;
}

_fluid_sfont_t* tSoundFonts::GetSoundFont(uint32_t aSFontID) const
{
  if (!fSynth)
    return nullptr;
  // Linear scan of the synthesiser's banks by library id, not by the index into fLoadedSFonts.
  const int count = fluid_synth_sfcount(fSynth);
  for (int i = 0; i < count; ++i) {
    fluid_sfont_t* sfont = fluid_synth_get_sfont(fSynth, unsigned(i));
    if (sfont && uint32_t(fluid_sfont_get_id(sfont)) == aSFontID)
      return sfont;
  }
  return nullptr;
}

int tSoundFonts::GetSoundFontCount() const
{
  return fSynth ? fluid_synth_sfcount(fSynth) : 0;
}

void tSoundFonts::NoteOn(int aChannel, int aTone, int aVelocity)
{
  if (fSynth)
    fluid_synth_noteon(fSynth, aChannel, aTone, aVelocity);
}

void tSoundFonts::NoteOff(int aChannel, int aTone)
{
  if (fSynth)
    fluid_synth_noteoff(fSynth, aChannel, aTone);
}

void tSoundFonts::ControlChange(int aChannel, int aKey, int aValue)
{
  if (fSynth)
    fluid_synth_cc(fSynth, aChannel, aKey, aValue);
}

void tSoundFonts::PitchBend(int aChannel, int aValue)
{
  if (fSynth)
    fluid_synth_pitch_bend(fSynth, aChannel, aValue);
}

void tSoundFonts::ProgramChange(int aChannel, int aProgram)
{
  if (fSynth)
    fluid_synth_program_change(fSynth, aChannel, aProgram);
}

void tSoundFonts::ProgramSelect(int aChannel, uint32_t aSFontID, uint32_t aBankNum, uint32_t aPresetNum)
{
  if (fSynth)
    fluid_synth_program_select(fSynth, aChannel, aSFontID, aBankNum, aPresetNum);
}

void tSoundFonts::GetProgram(int aChannel, uint32_t& aSFontID, uint32_t& aBankNum, uint32_t& aPresetNum) const
{
  if (!fSynth)
    return;
  // The caller's values seed the locals; the library overwrites them with the channel's current
  // program.
  int sfont = int(aSFontID), bank = int(aBankNum), preset = int(aPresetNum);
  fluid_synth_get_program(fSynth, aChannel, &sfont, &bank, &preset);
  aSFontID = uint32_t(sfont);
  aBankNum = uint32_t(bank);
  aPresetNum = uint32_t(preset);
}

void tSoundFonts::SetReverb(double aDamp, double aLevel, double aRoomSize, double aWidth)
{
  if (!fSettings)
    return;
  fluid_settings_setnum(fSettings, "synth.reverb.damp", aDamp);
  fluid_settings_setnum(fSettings, "synth.reverb.level", aLevel);
  fluid_settings_setnum(fSettings, "synth.reverb.room-size", aRoomSize);
  fluid_settings_setnum(fSettings, "synth.reverb.width", aWidth);
}

void tSoundFonts::SetAudioPeriods(int aValue)
{
  // Each setter writes, then reads the value back, so the cached field holds what the settings
  // report rather than what was asked.
  if (!fSettings || aValue == fAudioPeriods)
    return;
  fluid_settings_setint(fSettings, "audio.periods", aValue);
  fluid_settings_getint(fSettings, "audio.periods", &fAudioPeriods);
}

void tSoundFonts::SetAudioPeriodSize(int aValue)
{
  // Example: 64 becomes 256, while 128 and 512 stay as given.
  if (aValue < 128)
    aValue = 256;
  if (!fSettings || aValue == fAudioPeriodSize)
    return;
  fluid_settings_setint(fSettings, "audio.period-size", aValue);
  fluid_settings_getint(fSettings, "audio.period-size", &fAudioPeriodSize);
}

void tSoundFonts::SetSampleRate(double aValue)
{
  if (!fSettings || aValue == fSampleRate)
    return;
  fluid_settings_setnum(fSettings, "synth.sample-rate", aValue);
  fluid_settings_getnum(fSettings, "synth.sample-rate", &fSampleRate);
}

void tSoundFonts::SetSynthGain(double aValue)
{
  if (!fSettings || aValue == fSynthGain)
    return;
  fluid_settings_setnum(fSettings, "synth.gain", aValue);
  fluid_settings_getnum(fSettings, "synth.gain", &fSynthGain);
}

void tSoundFonts::ListBanks(_fluid_sfont_t* aPFluidSFont, tStringObjectList* aList)
{
  if (!aList)
    return;
  aList->clear();
  if (!aPFluidSFont)
    return;
  // Distinct bank numbers in preset order, then sorted: presets in banks 128, 0, 8, 0 give "0",
  // "8", "128".
  std::vector<int> banks;
  fluid_sfont_iteration_start(aPFluidSFont);
  while (fluid_preset_t* preset = fluid_sfont_iteration_next(aPFluidSFont)) {
    const int bank = fluid_preset_get_banknum(preset);
    if (std::find(banks.begin(), banks.end(), bank) == banks.end())
      banks.push_back(bank);
  }
  std::stable_sort(banks.begin(), banks.end());
  for (int bank : banks)
    aList->push_back({QString::number(bank), nullptr});
}

void tSoundFonts::ListInstruments(_fluid_sfont_t* aPFluidSFont, int aBankNum, tStringObjectList* aList)
{
  if (!aList)
    return;
  aList->clear();
  if (!aPFluidSFont)
    return;
  fluid_sfont_iteration_start(aPFluidSFont);
  while (fluid_preset_t* preset = fluid_sfont_iteration_next(aPFluidSFont)) {
    if (fluid_preset_get_banknum(preset) != aBankNum)
      continue;
    const int num = fluid_preset_get_num(preset);
    // Shown one-based, while the attached object holds the zero-based number: program 0 shows as
    // "1 - Name" and carries 0.
    aList->push_back(
        {QString::number(num + 1) + QStringLiteral(" - ") + QString::fromLocal8Bit(fluid_preset_get_name(preset)),
         gIntegerObjects().IntObj(num)});
  }
}

QString tSoundFonts::InstrumentNameByProgram(_fluid_sfont_t* aPFluidSFont, int aBank, int aProgram)
{
  // Negative numbers return an empty string without asking the library; so does a bank or program
  // the font lacks.
  if (!aPFluidSFont || aBank < 0 || aProgram < 0)
    return {};
  fluid_preset_t* preset = fluid_sfont_get_preset(aPFluidSFont, aBank, aProgram);
  if (!preset)
    return {};
  return QString::number(fluid_preset_get_num(preset) + 1) + QStringLiteral(" - ") +
         QString::fromLocal8Bit(fluid_preset_get_name(preset));
}
