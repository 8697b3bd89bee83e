// The preferences' actions: test tones, the button rows (microphone wizard, resets, deleting the
// results, the cloud cache, update checks) and the information texts of About and Developer.
#include "screens/setup/uVMPreferences.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uClock.h"
#include "foundation/uDeveloperSettings.h"
#include "foundation/uOSCommon_Notify.h"
#include "foundation/uOSCommon_OS.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "kernel/uKorKernel.h"
#include "online/uCheckForUpdates.h"
#include "setup/uExSetupPresets.h"
#include "sound/uAudioInput.h"
#include "sound/uFluidsynth.h"
#include "sound/uMidi.h"
#include "sound/uMidiDevices.h"
#include "sound/uMidiOut.h"
#include "sound/uMidiPlayer.h"
#include "users/uLogin.h"
#include "users/uLoginUser.h"
#include "users/uResults_Lists.h"
#include "users/uUserInfo.h"
#include "users/uUserLists.h"
#include "users/uUserPreferences.h"

#include <QtGlobal>

#include <cmath>

namespace {

using enum tPreferenceSettingID;

// Every information text separates its lines with a carriage return and line feed, never with a
// bare line feed.
const QString cCRLF = QStringLiteral("\r\n");

QString VersionLine(const QString& aLabel, const QString& aValue)
{
  // The printf-style "%-12s" left-aligns the label and pads it to 12 characters, so the values
  // line up in one column; for example "Qt:" is followed by nine spaces, then the value and a line
  // break.
  return OSFormat(QStringLiteral("%-12s%s"), {aLabel, aValue}) + cCRLF;
}

}  // namespace

void tVMPreferences::PlayProfileExample(tSoundProfileID aProfileID)
{
  // Does nothing without a MIDI player or for spNone.
  if (!gMidiPlayer || aProfileID == tSoundProfileID::spNone)
    return;
  gMidiPlayer->SetTempo(120, tNoteValue::nvQuarter);
  // The sound comes from the working settings (fSettings), so an edit not yet applied is already
  // heard. A pitched sound is forced to tone 60, while a percussive one keeps its own Tone, since
  // that selects the drum sound.
  tInstrumentSoundV6 sound = fSettings.GetSoundProfile(aProfileID);
  if (!sound.IsPercussive())
    sound.Tone = 60;
  // fProfile is a scratch profile reused by every example. Each call overwrites its instrument
  // sound before playing.
  fProfile->SetInstrumentSoundV6(sound);
  gMidiPlayer->PlayTestTone(fProfile.get(), -1, tNoteValue::nvQuarter);
}

void tVMPreferences::PlayPrimaryProfile()
{
  // fSilence lets callers change the primary profile through the setters without a test tone.
  if (!fSilence)
    PlayProfileExample(fPrimaryProfileID);
}

void tVMPreferences::PlayMidiPitchExample()
{
  if (gMidiPlayer)
    gMidiPlayer->PlayTestChordProgression();
}

void tVMPreferences::PlayMidiPercExample()
{
  if (!gMidiPlayer)
    return;
  // The clap sound is played with the metronome-beat tone and the metronome tone, both taken from
  // the working settings.
  fProfile->SetInstrumentSoundV6(fSettings.GetSoundProfile(tSoundProfileID::spClap));
  gMidiPlayer->PlayTestDrums(fProfile.get(), fSettings.GetSoundProfile(tSoundProfileID::spMetronomeBeat).Tone,
                             fSettings.GetSoundProfile(tSoundProfileID::spMetronome).Tone);
}

bool tVMPreferences::ResetDeveloperSettings(bool aShowMessage)
{
  // Reset reports whether a developer settings file existed. The hint appears only when the caller
  // asks for it and a file was really removed.
  const bool existed = gDeveloperSettings.Reset();
  if (aShowMessage && existed)
    OSShowMessageHint(tOSMessageType::omtGeneral, gProgStr[5019], QString());
  return existed;
}

void tVMPreferences::ShowMicWizard()
{
  // A running recording is stopped before the kernel opens the wizard. Without a kernel nothing is
  // shown.
  if (gAudioInput && gAudioInput->IsRecording())
    StopAudioRecording();
  if (KorKernel)
    KorKernel->ShowPreferencesMicWizard();
}

void tVMPreferences::RequestMicPermission()
{
  // Returns at once when there is no audio input or permission is already granted.
  if (!gAudioInput || gAudioInput->GetPermissionState() == tAudioInputPermission::aipGranted)
    return;
  gAudioInput->StartAudioCheckPermission(tAudioProcessingType::aptNone,
                                         [](tSender, tAudioInputPermission aPermissionState) {
                                           // Only a grant notifies the views. A denial leaves
                                           // everything as it was and shows nothing.
                                           if (aPermissionState == tAudioInputPermission::aipGranted)
                                             tGUINotify::NotifyAll(tGUINotifyEventType::gnyRecordingStateChanged);
                                         });
}

void tVMPreferences::ManualCheckForUpdates()
{
  tUpdateCheck::CheckForUpdates();
}

void tVMPreferences::ClearCloudCache()
{
  // A failure is reported as an alert rather than a general hint.
  if (gPath.ClearCloudCache())
    OSShowMessageHint(tOSMessageType::omtGeneral, gProgStr[4833], QString());
  else
    OSShowMessageHint(tOSMessageType::omtAlert, gProgStr[4834], QString());
}

void tVMPreferences::ResetDeviceSettings()
{
  // Without client settings, the working latency values in fLatencyCompensate are left untouched.
  if (gClientSettings) {
    tClientSettings& client = *gClientSettings;
    client.MidiInDeviceName.clear();
    client.MidiOutPitchDeviceName.clear();
    client.MidiOutPercussionDeviceName.clear();
    client.AudioInputDeviceName.clear();
    // The device names become empty and the buffer size becomes -1.
    client.FluidBufferSize = -1;
    for (int t = 0; t < EnumCount<tLatencyCompensateType>(); ++t) {
      const auto type = tLatencyCompensateType(t);
      // The reset value the client settings return is also written into the working copy
      // fLatencyCompensate, one entry per latency type.
      fLatencyCompensate[type] = client.ResetLatencyCompensate(type);
    }
    client.ResetAppRate();
    client.ResetNotifications();
  }
  // The user choices held by the live MIDI lists and by the audio input are cleared as well, not
  // only the stored names.
  if (gMidi) {
    if (tMidiInList* inputs = gMidi->Input())
      inputs->SetUserChosenDevice(QString());
    if (tMidiOutList* outputs = gMidi->Output()) {
      outputs->SetUserChosenPitchDevice(QString());
      outputs->SetUserChosenPercussionDevice(QString());
    }
  }
  if (gAudioInput)
    gAudioInput->SetUserChosenDeviceName(QString());
  if (gSoundFonts)
    gSoundFonts->SetAudioPeriodSize(256);
}

void tVMPreferences::ResetSettings()
{
  // Devices are reset first, then the developer file, the working settings, the user and its
  // preferences, and the custom exercise presets. Only then does SaveApplyChanges(false) run,
  // which is the on-close path.
  ResetDeviceSettings();
  const bool developerFile = ResetDeveloperSettings(false);
  fSettings.ResetToDefault();
  fUser->ResetToDefault();
  fUser->Preferences().ResetToDefault();
  if (tLoginUser* user = gLocalUsers ? gLocalUsers->LoginUser() : nullptr) {
    if (tCustomExSetupPresets* presets = user->CustomExPresets())
      presets->SetDefaultValues();
  }
  SaveApplyChanges(false);
  // Only one hint is shown: 5019 when a developer file existed, otherwise 4825.
  OSShowMessageHint(tOSMessageType::omtGeneral, gProgStr[developerFile ? 5019 : 4825], QString());
  // The profiles are derived from the freshly reset settings. The strings profile follows the
  // guitar tuning scheme and falls back to spGuitar. The primary profile is the strings profile
  // only when PrimaryProfileIsStrings is set, otherwise spPiano. Both go through the setters,
  // which pass aUpdateSettings as true.
  tSoundProfileID strings = tSoundProfileID::spGuitar;
  if (gProfiles) {
    if (tProfileString* profile = gProfiles->GetProfileFromStringScheme(fSettings.D.GuitarTuningSelection))
      strings = profile->ProfileID();
  }
  SetStringsProfileID(strings);
  SetPrimaryProfileID(fSettings.D.PrimaryProfileIsStrings ? strings : tSoundProfileID::spPiano);
}

void tVMPreferences::DeleteResults()
{
  tResultsLoginUser* results = gResultsLoginUser.get();
  // Every result up to and including today.
  const double limit = std::floor(gClock().Now()) + 1;
  // The first DeleteResults call passes true, and only its count is used, for the question text.
  // Without a results object the count stays 0 and the question is still asked.
  int count = 0;
  if (results)
    results->DeleteResults(limit, count, true);
  OSMessageDialog(tOSMessageType::omtGeneral, OSFormat(gProgStr[4829], {count}) + cCRLF + gProgStr[5090],
                  gProgStr[5092], {tMsgDlgBtn::mbYes, tMsgDlgBtn::mbNo}, tMsgDlgType::mtConfirmation,
                  [this, limit](tModalResult aModalResult) {
                    // The lambda captures the same limit, so the confirmed deletion uses the
                    // cut-off the count was made with.
                    if (aModalResult == mrYes)
                      DeleteResultsConfirmed(limit);
                  });
}

void tVMPreferences::DeleteResultsConfirmed(double aLimit)
{
  tResultsLoginUser* results = gResultsLoginUser.get();
  if (!results)
    return;
  int deleted = 0;
  // If deleting up to the limit fails, the whole result file is deleted instead. In that case the
  // hint reports the count from the failed call.
  bool done = results->DeleteResults(aLimit, deleted, false);
  if (!done)
    done = results->DeleteResultFile();
  // When neither way removed the results from the files, the list keeps them: they are still
  // stored and would come back with the next load.
  if (!done)
    return;
  OSShowMessageHint(tOSMessageType::omtGeneral, OSFormat(gProgStr[4523], {deleted}), QString());
  // The in-memory list is cleared only after the files were changed.
  results->Clear();
}

void tVMPreferences::FunctionButtonClick(int aSettingID, bool& aRefresh)
{
  // Only the two reset buttons ask for a refresh. Ids without an action leave aRefresh false and
  // do nothing.
  aRefresh = false;
  switch (tPreferenceSettingID(aSettingID)) {
    case MidiOutDevicePitch: PlayMidiPitchExample(); return;
    case MidiOutDevicePerc: PlayMidiPercExample(); return;
    // The qualified names are needed because, inside a member function, the unqualified
    // ShowMicWizard and the other same-named members would name the member functions, not the
    // enumerators brought in by the using enum.
    case tPreferenceSettingID::ShowMicWizard: ShowMicWizard(); return;
    case tPreferenceSettingID::RequestMicPermission: RequestMicPermission(); return;
    case SendFeedbackEmail: OSSendFeedbackMail(); return;
    case tPreferenceSettingID::ResetSettings:
      ResetSettings();
      aRefresh = true;
      return;
    case tPreferenceSettingID::DeleteResults: DeleteResults(); return;
    case tPreferenceSettingID::ClearCloudCache: ClearCloudCache(); return;
    case tPreferenceSettingID::ManualCheckForUpdates: ManualCheckForUpdates(); return;
    case tPreferenceSettingID::ResetDeveloperSettings:
      ResetDeveloperSettings(true);
      aRefresh = true;
      return;
    default: return;
  }
}

void tVMPreferences::RunAction(int aSettingID)
{
  // The refresh flag is discarded, so callers of RunAction must refresh the rows themselves if
  // needed.
  bool refresh = false;
  FunctionButtonClick(aSettingID, refresh);
}

// ---- information texts ----

QString tVMPreferences::GetCreditsStr() const
{
  QString text = cCRLF;
  // The four lines are each followed by a blank line. Then come a heading line, two items
  // beginning with "- ", and two closing line breaks.
  for (int line : {4846, 4848, 4842, 4844})
    text += gProgStr[line] + cCRLF + cCRLF;
  text += gProgStr[4850] + cCRLF;
  text += QStringLiteral("- ") + gProgStr[4851] + cCRLF;
  text += QStringLiteral("- ") + gProgStr[4852];
  return text + cCRLF + cCRLF;
}

QString tVMPreferences::GetVersionInfoStr() const
{
  // The run-time library: the toolkit the program is built on, major and minor version.
  const QStringList parts = QString::fromLatin1(qVersion()).split(QLatin1Char('.'));
  // Only the major and minor parts of the run-time Qt version are kept; for example "6.5.3"
  // becomes "6.5". A string with fewer than two parts gives "-".
  const QString toolkit = parts.size() >= 2 ? parts[0] + QLatin1Char('.') + parts[1] : QStringLiteral("-");
  QString text = cCRLF;
  text += VersionLine(QStringLiteral("Qt:"), toolkit);
  text += VersionLine(QStringLiteral("Skia:"), QStringLiteral("6.3.0"));
  // Without a sound font engine the FluidSynth line shows "-".
  text += VersionLine(QStringLiteral("FluidSynth:"),
                      gSoundFonts ? gSoundFonts->FluidSynthVersionStr() : QStringLiteral("-"));
  return text + cCRLF + cCRLF;
}

QString tVMPreferences::GetAboutBuildStr() const
{
  // The build text always ends with " BETA 64bit", whatever the platform.
  return gProgramVersion.AsText() + QStringLiteral(" BETA") + QStringLiteral(" 64bit");
}

QString tVMPreferences::GetAboutOSStr() const
{
  return OSVersionText(true);
}
