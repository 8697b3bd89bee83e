// The login user's settings record and the process-wide sound profiles: loading after a login,
// applying it to profiles, devices and microphone, writing it back; the UI language.

#include "kernel/uKorKernel.h"

#include "controls/uCtrlBase.h"
#include "exercises/uExcBase.h"
#include "exercises/uExcList.h"
#include "foundation/uClock.h"
#include "foundation/uOSCommon_OS.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "input/uMngr.h"
#include "setup/uExSetup.h"
#include "setup/uExSetupPresets.h"
#include "sound/uAudioAnalysis.h"
#include "sound/uAudioInput.h"
#include "sound/uAudioOutput.h"
#include "sound/uFluidsynth.h"
#include "sound/uMidi.h"
#include "sound/uMidiDevices.h"
#include "sound/uMidiOut.h"
#include "sound/uProfiles.h"
#include "theory/uToneLibrary.h"
#include "theory/uToneLibrary_Definitions.h"
#include "users/uLogin.h"
#include "users/uRecentFiles.h"

#include <QDir>

#include <cmath>

namespace {

// Returns null without a local-user registry; every adapter and loader below handles that case.
tLoginUser* LoginUser()
{
  return gLocalUsers ? gLocalUsers->LoginUser() : nullptr;
}

// Which word of Midi.StringGroupInstruments keeps a string instrument's program (the mandolin
// is not stored).
constexpr std::array<std::pair<tSoundProfileID, int>, 6> cStringGroupWords{{{tSoundProfileID::spCustomString, 0},
                                                                            {tSoundProfileID::spGuitar, 1},
                                                                            {tSoundProfileID::spBass, 2},
                                                                            {tSoundProfileID::spViolin, 3},
                                                                            {tSoundProfileID::spCello, 4},
                                                                            {tSoundProfileID::spBanjo, 5}}};

// A linear search of the table: spViolin gives 3, and any profile not listed gives -1, which both
// profile loops skip.
int StringGroupWord(tSoundProfileID aID)
{
  for (const auto& [id, word] : cStringGroupWords)
    if (id == aID)
      return word;
  return -1;
}

// The exercises read the logged-in user's settings and preferences through this.
class tKernelExcLoginUser final : public iExcLoginUser
{
public:
  // Creates the shared settings record on first use, so exercises get a record even before
  // LoadUserSettings has run.
  tUserSettings& Settings() override
  {
    if (!gUserSettings)
      gUserSettings = std::make_unique<tUserSettings>();
    return *gUserSettings;
  }
  tUserPreferences& Preferences() override
  {
    // Without a login user, the adapter's own default preferences are returned. Changes made to
    // them stay in the adapter.
    if (tLoginUser* user = LoginUser())
      return user->Preferences();
    return fNoUser;
  }

private:
  tUserPreferences fNoUser;
};

// The setups read the logged-in user's voice range through this.
class tKernelExSetupLoginUser final : public iExSetupLoginUser
{
public:
  tToneRangeOption VoiceRange() const override
  {
    tLoginUser* user = LoginUser();
    const tToneRangeOption range = user ? user->VoiceRange() : tToneRangeOption::tr2octaves;
    // trUserVoice becomes two octaves, as does the case with no login user; every other range
    // passes through unchanged.
    return range == tToneRangeOption::trUserVoice ? tToneRangeOption::tr2octaves : range;
  }
  tPitchRangeFileV6 CustomRange() const override
  {
    tLoginUser* user = LoginUser();
    return user ? user->CustomRange() : tPitchRangeFileV6{};
  }
  tCleffSettingV6 CustomClef() const override
  {
    tLoginUser* user = LoginUser();
    return user ? user->CustomClef() : tCleffSettingV6::csAutoGF;
  }
};

}  // namespace

// The adapters are created once and reused across logins, but are installed again on every call.
// LoadUserSettings calls this before loading.
void tKorKernel::InstallLoginUserAdapters()
{
  if (!fExcLoginUser)
    fExcLoginUser = std::make_unique<tKernelExcLoginUser>();
  if (!fExSetupLoginUser)
    fExSetupLoginUser = std::make_unique<tKernelExSetupLoginUser>();
  SetExcLoginUser(fExcLoginUser.get());
  SetExSetupLoginUser(fExSetupLoginUser.get());
}

void tKorKernel::RemoveLoginUserAdapters()
{
  // A logout removed them already when the kernel is freed afterwards: an empty slot is fine.
  if (fExcLoginUser) {
    // The slot is emptied even when it held another adapter; that case only adds a warning.
    const auto* previous = SetExcLoginUser(nullptr);
    if (previous != nullptr && previous != fExcLoginUser.get())
      kvWarnInternal(QStringLiteral("tKorKernel.RemoveLoginUserAdapters: another login user was installed"));
  }
  if (fExSetupLoginUser) {
    const auto* previous = SetExSetupLoginUser(nullptr);
    if (previous != nullptr && previous != fExSetupLoginUser.get())
      kvWarnInternal(QStringLiteral("tKorKernel.RemoveLoginUserAdapters: another setup login user was installed"));
  }
}

bool tKorKernel::LoadLanguage(const QString& aLanguageFolder, const QString& aLanguageFilename, bool aSetSystemText)
{
  // Predefined tone texts are refreshed only after the language file loaded.
  const bool loaded = gProgStr.LoadLanguage(aLanguageFolder, aLanguageFilename, aSetSystemText);
  if (loaded)
    gPredefinedTones().UpdateLanguageText();
  return loaded;
}

// ---------------------------------------------------------------------------------------------
// Loading after a login

void tKorKernel::LoadUserSettings()
{
  tLoginUser* user = LoginUser();
  kvAssert(user, QStringLiteral("tKorKernel.LoadUserSettings: LoginUser not assigned"));
  if (!gUserSettings)
    gUserSettings = std::make_unique<tUserSettings>();
  tUserSettings& settings = *gUserSettings;
  // Installed before the load, because the screen update below reads settings and preferences
  // through the adapters.
  InstallLoginUserAdapters();

  try {
    // A failure anywhere in this block resets the record to defaults in the handler below; the
    // device step after it still runs.
    settings.LoadFromFile(user->UserID());
    user->PostProcessLoginUserLoad();
    fRecentFiles->LoadFromSettings(settings);
    int width = 0;
    int height = 0;
    ScreenMetrics.GetDesktopSize(width, height);
    // Window positions are pulled within the desktop only when its size is known; a zero width or
    // height leaves them untouched.
    if (width > 0 && height > 0)
      for (tWindowPosition& position : settings.D.WindowPositions)
        position.KeepWithin(width, height);
    if (iExerciseScreen* screen = ExerciseScreen())
      screen->UpdateFromSettings();
    // An empty path or a folder that no longer exists counts as missing, and both load/save
    // folders then fall back to the documents path.
    auto missing = [](const QString& aFolder) { return aFolder.isEmpty() || !QDir(aFolder).exists(); };
    if (missing(settings.D.GetLastExSetupLoadSaveDir()))
      settings.D.SetLastExSetupLoadSaveDir(OSGetDocumentsPath());
    if (missing(settings.D.GetLastTutorLoadSaveDir()))
      settings.D.SetLastTutorLoadSaveDir(OSGetDocumentsPath());
    // The language is reloaded only when the user's differs from the current one. Course IDs are
    // updated whatever LoadLanguage returned.
    if (user->Preferences().Language() != gProgStr.Language()) {
      (void)LoadLanguage(gPath.LanguageFolder(), user->Preferences().Language(), true);
      user->UpdateCourseIDs();
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException,
                    QStringLiteral("tKorKernel.LoadUserSettings: Error loading settings\r\n") + gPath.SettingFile(), e);
    settings.ResetToDefault();
  }

  // A separate block, so devices and profiles are applied even after settings loading failed and
  // fell back to defaults.
  try {
    if (gToneLibrary) {
      (void)gToneLibrary->LoadFromFile(gPath.ChordFile());
      // Custom definitions of an older library would need their ids remapped in the presets,
      // which is not done: that is reported, and the user's devices and profiles are applied
      // all the same (skipping them would let the next save write the previous user's values).
      if (gToneLibrary->UpgradedIdMap() != nullptr) {
        try {
          OSAssertHandler(QStringLiteral("tKorKernel.LoadUserSettings: Remapping not implemented in new presets class"),
                          __FILE__, __LINE__);
        } catch (const eAssertionFailed&) {
        }
      }
    }
    // Presets are post-processed after the tone library has been loaded.
    if (tCustomExSetupPresets* presets = user->CustomExPresets())
      presets->PostProcessPresetLoad();
    if (gMidi && gClientSettings) {
      if (gMidi->Input())
        gMidi->Input()->SetUserChosenDevice(gClientSettings->MidiInDeviceName);
      if (gMidi->Output()) {
        gMidi->Output()->SetUserChosenPitchDevice(gClientSettings->MidiOutPitchDeviceName);
        gMidi->Output()->SetUserChosenPercussionDevice(gClientSettings->MidiOutPercussionDeviceName);
      }
    }
    // Profiles are set from the record before the audio devices and volume.
    UpdateProfilesFromSettings(settings);
    if (gAudioOutput) {
      if (gClientSettings)
        gAudioOutput->SetOutputDeviceName(gClientSettings->AudioOutputDeviceName);
      gAudioOutput->SetVolume(settings.D.Wave.VolumeOut);
    }
    if (gAudioInput) {
      if (gClientSettings)
        gAudioInput->SetUserChosenDeviceName(gClientSettings->AudioInputDeviceName);
      if (gAudioInput->RhythmDetect)
        gAudioInput->RhythmDetect->SetClapSensitivity(settings.D.Wave.RhythmSensitiv);
    }
    if (gSoundFonts && gClientSettings)
      gSoundFonts->SetAudioPeriodSize(gClientSettings->FluidBufferSize);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("Error setting devices"), e);
  }
}

// ---------------------------------------------------------------------------------------------
// Settings record <-> profiles

void tKorKernel::UpdateProfilesFromSettings(tUserSettings& aSettings)
{
  if (!gProfiles)
    return;
  tProfiles& profiles = *gProfiles;
  const tFileSettingsV6& d = aSettings.D;
  profiles.SetStringsProfile(d.GuitarTuningSelection);
  profiles.Piano()->SetInstrumentSoundV6(d.Midi.Piano);
  profiles.UpdateStringsProfile(d.Midi.Guitar);
  profiles.Metronome()->SetInstrumentSoundV6(d.Midi.Metro);
  profiles.MetronomeFirstBeat()->SetInstrumentSoundV6(d.Midi.Metro1beat);
  profiles.ClapShort()->SetInstrumentSoundV6(d.Midi.RhythmInstr[0]);
  profiles.ClapSustained()->SetInstrumentSoundV6(d.Midi.RhythmInstr[1]);
  // The chords profile takes the piano's sound record, instrument 0 and a channel from
  // GetAvailableMidichannel.
  profiles.Chords()->SetInstrumentSoundV6(d.Midi.Piano);
  profiles.Chords()->SetInstrument(0);
  profiles.Chords()->SetChannel(int16_t(profiles.GetAvailableMidichannel()));
  for (int i = 0; i < profiles.Count(); ++i) {
    tProfile* profile = profiles.Items(i);
    const int word = StringGroupWord(profile->ProfileID());
    // Only string profiles found in the table get a program, taken from the matching word of
    // StringGroupInstruments.
    if (word >= 0 && profile->AsProfileString())
      profile->SetInstrument(int16_t(d.Midi.StringGroupInstruments[size_t(word)]));
  }
  // Bit 0 of GuitarOptions is the left-handed flag; the other bits are not read here.
  profiles.SetLeftHanded((d.GuitarOptions & 1) != 0);
  tProfileStringCustom* custom = profiles.Custom();
  // Element 0 holds the string count and elements 1 onward the tunings, with the count capped at
  // cMaxStrings. For [4, a, b, c, d], strings 0 to 3 are tuned to a to d.
  const int strings = std::min<int>(d.GuitarCustomStringTones[0], tProfileStringCustom::cMaxStrings);
  custom->SetNumberOfStrings(strings);
  for (int i = 0; i < strings; ++i)
    custom->SetStringTuning(i, d.GuitarCustomStringTones[size_t(i + 1)]);
  // The octave-lower flag becomes a screen transposition of -12; it is read back at the end of
  // UpdateSettingsFromProfiles.
  custom->SetScreenTransposition(d._GuitarCustomPlayOctaveLower ? -12 : 0);
  profiles.SetPrimary(d.PrimaryProfileIsStrings ? static_cast<tProfile*>(profiles.Strings()) : profiles.Piano());
  if (iExerciseScreen* screen = ExerciseScreen())
    screen->UpdateGUIfromProfiles();
  profiles.SetSoundTransposition(d._TransposingInstrument);
}

// Writes the profiles back into the record, mirroring UpdateProfilesFromSettings; the chords
// profile is not written back.
void tKorKernel::UpdateSettingsFromProfiles(tUserSettings& aSettings)
{
  if (!gProfiles)
    return;
  const tProfiles& profiles = *gProfiles;
  tFileSettingsV6& d = aSettings.D;
  d.GuitarTuningSelection = profiles.Strings()->StringScheme();
  d.Midi.Piano = profiles.Piano()->AsInstrumentSoundV6();
  d.Midi.Guitar = profiles.Strings()->AsInstrumentSoundV6();
  d.Midi.Metro = profiles.Metronome()->AsInstrumentSoundV6();
  d.Midi.Metro1beat = profiles.MetronomeFirstBeat()->AsInstrumentSoundV6();
  d.Midi.RhythmInstr[0] = profiles.ClapShort()->AsInstrumentSoundV6();
  d.Midi.RhythmInstr[1] = profiles.ClapSustained()->AsInstrumentSoundV6();
  for (int i = 0; i < profiles.Count(); ++i) {
    const tProfile* profile = profiles.Items(i);
    const int word = StringGroupWord(profile->ProfileID());
    if (word >= 0 && profile->AsProfileString())
      d.Midi.StringGroupInstruments[size_t(word)] = uint16_t(profile->Instrument());
  }
  // Keeps every bit but bit 0: 0b110 with a left-handed profile becomes 0b111.
  d.GuitarOptions = uint8_t((d.GuitarOptions & ~1u) | (profiles.LeftHanded() ? 1u : 0u));
  const tProfileStringCustom* custom = profiles.Custom();
  // Clamped to 0..cMaxStrings so the count and tunings fit the array the loader reads back.
  const int strings = std::clamp(custom->NumberOfStrings(), 0, tProfileStringCustom::cMaxStrings);
  d.GuitarCustomStringTones[0] = uint8_t(strings);
  for (int i = 0; i < strings; ++i)
    d.GuitarCustomStringTones[size_t(i + 1)] = custom->GetStringTuning(i);
  // Any screen transposition other than exactly -12 stores false.
  d._GuitarCustomPlayOctaveLower = custom->ScreenTransposition() == -12;
}

// Returns false without a settings record, and also without a login user unless saving as default.
bool tKorKernel::SaveUserSettings(bool aSaveAsDefault)
{
  tLoginUser* user = LoginUser();
  if (!gUserSettings || (!user && !aSaveAsDefault))
    return false;
  tUserSettings& settings = *gUserSettings;
  if (gToneLibrary && gToneLibrary->IsChanged())
    gToneLibrary->SaveToFile(gPath.ChordFile());
  fRecentFiles->SaveToSettings(settings);
  // The record gets the whole part of the clock value plus the durations summed over all
  // exercises.
  settings.D.DateAndDurationSum = std::floor(gClock().Now()) + CalculateTotalDuration();
  UpdateSettingsFromProfiles(settings);
  if (gAudioOutput)
    settings.D.Wave.VolumeOut = gAudioOutput->GetVolume();
  // Default settings are written under ID 1; the user check above keeps the UserID branch from
  // running with no user.
  return settings.SaveToFile(aSaveAsDefault ? 1 : user->UserID());
}

double tKorKernel::CalculateTotalDuration()
{
  double sum = 0;
  if (!fExercises)
    return sum;
  // Declared outside the try, so an exception ends the loop and the sum of the kinds read so far
  // is returned.
  int kind = Ord(tExerciseID::excChordId);
  try {
    for (; kind <= Ord(tExerciseID::excMelodyImit); ++kind)
      if (tExcBase* exercise = fExercises->GetItem(tExerciseID(kind)))
        sum += exercise->Stats().GetTodaysDurationSum();
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tKorKernel.CalculateTotalDuration"), e);
  }
  return sum;
}

void tKorKernel::LoadClapSoundToMemory()
{
  if (!gUserSettings || !gProfiles)
    return;
  // Index 1 is the sustained clap sound and 0 the short one; an empty name loads nothing.
  const QString name = gUserSettings->D.Wave.GetClapSound(gProfiles->SustainClaps() ? 1 : 0);
  if (name.isEmpty())
    return;
  const QString path = gPath.MediaFolder() + name;
  // The clap path is recorded even when there is no audio output to preload it.
  gClapWaveFile = path;
  if (gAudioOutput)
    gAudioOutput->PreloadFile(path);
}
