// The preferences' actions: test tones and the button rows.
#include "screens/setup/uVMPreferences.h"

#include "foundation/uDeveloperSettings.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "kernel/uKorKernel.h"
#include "sound/uMidiPlayer.h"

void tVMPreferences::PlayProfileExample(tSoundProfileID aProfileID)
{
  if (!gMidiPlayer || aProfileID == tSoundProfileID::spNone)
    return;
  gMidiPlayer->SetTempo(120, tNoteValue::nvQuarter);
  tInstrumentSoundV6 sound = fSettings.GetSoundProfile(aProfileID);
  if (!sound.IsPercussive())
    sound.Tone = 60;
  fProfile->SetInstrumentSoundV6(sound);
  gMidiPlayer->PlayTestTone(fProfile.get(), -1, tNoteValue::nvQuarter);
}

void tVMPreferences::PlayPrimaryProfile()
{
  if (!fSilence)
    PlayProfileExample(fPrimaryProfileID);
}

bool tVMPreferences::ResetDeveloperSettings(bool aShowMessage)
{
  const bool existed = gDeveloperSettings.Reset();
  if (aShowMessage && existed)
    OSShowMessageHint(tOSMessageType::omtGeneral, gProgStr[5019], QString());
  return existed;
}

void tVMPreferences::RunAction(int aSettingID)
{
  switch (tPreferenceSettingID(aSettingID)) {
    case tPreferenceSettingID::ShowMicWizard:
      if (KorKernel)
        KorKernel->ShowPreferencesMicWizard();
      return;
    case tPreferenceSettingID::ResetDeveloperSettings:
      ResetDeveloperSettings(true);
      return;
    default:
      kvWarnInternal(QStringLiteral("tVMPreferences.RunAction: Unsupported SettingID:%1")
                       .arg(PreferenceSettingIDNameOrNumber(aSettingID)));
      return;
  }
}
