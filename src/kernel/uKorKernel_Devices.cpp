// Events of the microphone, the MIDI input, the MIDI player and the device monitor, routed to
// the exercise that asked for them, the exercise screen or the preferences screen; MIDI remote
// control, latency compensation and the microphone wizard.

#include "kernel/uKorKernel.h"

#include "exercises/uExcBase.h"
#include "exercises/uExcList.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Notify.h"
#include "foundation/uOSDialogs.h"
#include "input/uMngr.h"
#include "sound/uAudioAnalysis.h"
#include "sound/uAudioInput.h"
#include "sound/uAudioOutput.h"
#include "sound/uMidi.h"
#include "sound/uMidiDevices.h"
#include "sound/uMidiPlayer.h"
#include "sound/uProfiles.h"

namespace {

// These flags are ORed into bits 8 to 11 of a converted remote message. The 0xFFF000 mask in
// MatchRemoteMessage ignores those bits, so a stored note matches both pressing and releasing.
constexpr uint32_t cRemotePressed = 0x200;
constexpr uint32_t cRemoteReleased = 0x100;
// The value of gMidiInIndex that sends MIDI input to the preferences callbacks instead of an
// exercise.
constexpr int cPreferencesMidiInIndex = 15;

// True for the ordinals from excChordId to excMelodyImit. Only an index in this range sends input
// to an exercise.
bool IsExerciseIndex(int aIndex)
{
  return aIndex >= Ord(tExerciseID::excChordId) && aIndex <= Ord(tExerciseID::excMelodyImit);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Posted messages and the microphone

void tKorKernel::MessageCallBack(int aMessageID, int aData1, intptr_t aData2)
{
  // Posted messages are dropped while no exercise screen exists. This includes sound buffers.
  if (!ExerciseScreen())
    return;
  switch (aMessageID) {
    case cWaveSoundMessage: WaveSoundCallBack(aData1, aData2); break;
    case 1285:
      // Network activity: nothing shows it on this platform.
      break;
    default: break;
  }
}

void tKorKernel::WaveSoundCallBack(int aBufferIndex, intptr_t aTimeStamp)
{
  // GetMidiTone fills this list with the pitches found in the buffer. It is used only when
  // GetMidiTone returns true.
  tArrayOfPitchData pitches;
  bool detected = false;
  try {
    // A failure in pitch detection stops recording without asking for a state change. The error is
    // shown with the detector's debug text, when there is a detector.
    detected = gAudioInput && gAudioInput->GetMidiTone(aBufferIndex, aTimeStamp, pitches);
  } catch (const std::exception& e) {
    const QString debug =
        gAudioInput && gAudioInput->PitchDetect ? gAudioInput->PitchDetect->GetDebugInfo() : QString();
    SetWaveRecording(false, false);
    OSShowException(
        tOSMessageType::omtException,
        QStringLiteral("Recording stopped due to an error!\r\ntKorKernel.WaveSoundCallBack: GetMidiTone ") + debug, e);
    return;
  }
  if (!detected)
    return;
  try {
    kvAssert(gProfiles && gProfiles->Primary(), QStringLiteral("gProfiles.Primary not assigned"));
    const tProfile* primary = gProfiles->Primary();
    // Tones 0..11 carry no pitch: they pass as they are.
    for (tPitchData& item : pitches)
      if (item.Tone > 11) {
        // The tone and the frequency are both mapped through the primary profile, so the screen
        // gets notation values and not sounding values.
        item.Tone = primary->SoundToNotation(int(item.Tone));
        item.Frequency = primary->SoundToNotation(float(item.Frequency));
      }
    // Pitches reach the screen only while the microphone belongs to an exercise index. Otherwise
    // the work above is done and then dropped.
    if (IsExerciseIndex(gWaveInIndex))
      if (iExerciseScreen* screen = ExerciseScreen())
        screen->AudioInData(pitches);
  } catch (const std::exception& e) {
    // A failure while mapping or delivering stops recording in the same way as a detection
    // failure.
    SetWaveRecording(false, false);
    OSShowException(
        tOSMessageType::omtException,
        QStringLiteral(
            "Recording stopped due to an error!\r\ntKorKernel.WaveSoundCallBack: Error processing Microphone pitches"),
        e);
  }
}

void tKorKernel::WaveRhythmCallBack(tSender /*aSender*/, int aTimeStamp)
{
  // Claps are used only while the microphone belongs to rhythm imitation or rhythm reading. Claps
  // for any other owner are ignored.
  if (gWaveInIndex != Ord(tExerciseID::excRhythmImit) && gWaveInIndex != Ord(tExerciseID::excRhythmRead))
    return;
  try {
    tExcBase* exercise = fExercises ? fExercises->GetItem(tExerciseID(gWaveInIndex)) : nullptr;
    // Only a clap manager takes the clap, with the audio input method. The screen is told of the
    // clap even when the exercise has no such manager.
    if (auto* manager = exercise ? dynamic_cast<tMngrClap*>(exercise->InstrumentManager()) : nullptr)
      manager->ClapDown(aTimeStamp, 0, tAnswerInputMethod::aipAudio);
    if (iExerciseScreen* screen = ExerciseScreen())
      screen->MicrophoneDoClapDetected();
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("Error using Microphone claps"), e);
  }
}

// The second flag is ignored. The microphone lock on the screen is cleared on every path,
// including the one that calls itself.
void tKorKernel::SetWaveRecording(bool aTurnOn, bool /*aAllowChangeExerciseState*/)
{
  iExerciseScreen* screen = ExerciseScreen();
  tExcBase* selected = fExercises ? fExercises->Selected() : nullptr;
  if (aTurnOn && selected) {
    // Asking to turn on while already recording changes nothing but the lock.
    if (!(gAudioInput && gAudioInput->IsRecording())) {
      const tAudioProcessingType type = selected->AudioProcessingType();
      const bool started =
          type != tAudioProcessingType::aptNone && StartAudioRecording(fExercises->SelectedIndex(), type);
      if (started) {
        if (screen)
          screen->SetMicrophoneClapMode(type == tAudioProcessingType::aptClaps);
        if (fOnAllowMicWizardChange)
          fOnAllowMicWizardChange(this, true);
      } else
        SetWaveRecording(false, false);
    }
  } else {
    StopAudioRecording();
    if (fOnAllowMicWizardChange)
      fOnAllowMicWizardChange(this, false);
  }
  if (screen)
    screen->SetMicrophoneLocked(false);
}

// ---------------------------------------------------------------------------------------------
// MIDI input

void tKorKernel::SetMidiInEnabled(bool aEnabled)
{
  // The screen is updated even when the input device cannot be started or stopped.
  if (iExerciseScreen* screen = ExerciseScreen())
    screen->SetMidiInputEnabled(aEnabled);
  if (!fExercises || !fExercises->Selected() || !gMidi || !gMidi->Input())
    return;
  // The input stays running while every remote message type is enabled, so remote control still
  // gets through when answer input is disabled.
  if (aEnabled || MidiInRemoteMessagesEnabled())
    gMidi->Input()->Start(fExercises->SelectedIndex());
  else
    gMidi->Input()->Stop();
}

void tKorKernel::DoMidiInEvent(tSender /*aSender*/, uint32_t aEvent)
{
  // Only note off, note on, control change and program change (the high nibble of the status byte)
  // go on. Any other message is dropped here.
  const uint32_t status = aEvent & 0xF0;
  if (status != 0x80 && status != 0x90 && status != 0xB0 && status != 0xC0)
    return;
  // 1.-2. The held notes and controllers.
  bool hasTurnedCtrlOn = false;
  try {
    const tMidiDataType kind = tMidiDataHelper::GetDataType(aEvent);
    // The note number is rewritten in place to its notation value. The held-note list, the remote
    // matching and the screen all see the converted note.
    if (tMidiDataHelper::IsNote(aEvent) && gProfiles && gProfiles->Primary())
      tMidiDataHelper::SetNote(aEvent, gProfiles->Primary()->SoundToNotation(tMidiDataHelper::GetNote(aEvent)));
    tMidiInList* input = gMidi ? gMidi->Input() : nullptr;
    if (input) {
      // This tracks which notes and controllers are held. SetMidiCtrlsOn reports whether the
      // controller has just turned on, and that changes how a control change is coded for remote
      // matching.
      if (kind == tMidiDataType::mtNoteOn)
        input->AddNotesOn(uint8_t(tMidiDataHelper::GetNote(aEvent)));
      else if (kind == tMidiDataType::mtNoteOff)
        input->RemoveNotesOn(uint8_t(tMidiDataHelper::GetNote(aEvent)));
      else if (kind == tMidiDataType::mtControlChange)
        hasTurnedCtrlOn = input->SetMidiCtrlsOn(uint8_t(tMidiDataHelper::GetController(aEvent)),
                                                uint8_t(tMidiDataHelper::GetControllerValue(aEvent)));
    }
  } catch (const std::exception& e) {
    // A conversion error is shown, but the event is still matched and routed.
    OSShowException(tOSMessageType::omtException,
                    QStringLiteral("tKorKernel.DoMidiInEvent: Error converting Midi in data"), e);
  }
  // 3.
  tMidiInRemoteMessageType messageType = tMidiInRemoteMessageType::mrtNewQuestion;
  tMidiInRemoteMessage remoteMessage;
  // Remote matching is done before routing. An event that matches a remote message is never sent
  // to the screen as answer data.
  const bool isRemote = GetMidiInRemoteMessage(aEvent, hasTurnedCtrlOn, messageType, remoteMessage);
  // 4.-6. By owner.
  tExcBase* selected = fExercises ? fExercises->Selected() : nullptr;
  if (IsExerciseIndex(gMidiInIndex) && selected) {
    // If the input owner does not match the selected exercise, a warning is given and the event is
    // dropped.
    if (Ord(selected->ExerciseID()) != gMidiInIndex) {
      kvWarnInternal(QStringLiteral("tKorKernel.DoMidiInEvent: gMidiInIndex <> Exercises.Selected"));
      return;
    }
    try {
      if (isRemote)
        DoMidiInRemoteMessage(messageType, remoteMessage, gMidiInIndex);
      else if (iExerciseScreen* screen = ExerciseScreen())
        screen->MidiInData(aEvent);
    } catch (const std::exception& e) {
      OSShowException(
          tOSMessageType::omtException,
          OSFormat(QStringLiteral("tKorKernel.DoMidiInEvent: Error Exercises DoRemoteMessage:%d"), {isRemote ? 1 : 0}),
          e);
    }
  } else if (gMidiInIndex == cPreferencesMidiInIndex) {
    try {
      if (isRemote) {
        if (fOnMidiInActivityRemoteMessage)
          fOnMidiInActivityRemoteMessage(this, aEvent, messageType, remoteMessage);
      } else if (fOnMidiInActivity)
        fOnMidiInActivity(this, int32_t(aEvent));
    } catch (const std::exception& e) {
      // The activity hook is cleared even if it was the remote-message hook that threw. No later
      // event will call that hook again.
      fOnMidiInActivity = nullptr;
      OSShowException(
          tOSMessageType::omtException,
          OSFormat(QStringLiteral("tKorKernel.DoMidiInEvent: Error Preferences OnMidiInActivity DoRemoteMessage:%d"),
                   {isRemote ? 1 : 0}),
          e);
    }
  }
}

tMidiInRemoteMessage tKorKernel::ConvertMidiIn(uint32_t aMidiData, bool aHasTurnedCtrlOn)
{
  tMidiInRemoteMessage message;
  // Keeps the channel in bits 0 to 3, puts the first data byte in bits 16 to 23 and the second in
  // bits 24 to 31. For example, 0x00643C91 becomes 0x643C0001. If GetDataType gives mtNoteOn, that
  // value then becomes 0x643C0201.
  message.Data = (aMidiData & 0x0F) | (((aMidiData >> 8) & 0xFF) << 16) | (((aMidiData >> 16) & 0xFF) << 24);
  switch (tMidiDataHelper::GetDataType(aMidiData)) {
    case tMidiDataType::mtNoteOn: message.Data |= cRemotePressed; break;
    case tMidiDataType::mtNoteOff: message.Data |= cRemoteReleased; break;
    // Bits 12 and 13 code the message family, and the 0xFFF000 mask compares them. A controller
    // therefore never matches a stored note, and a controller turned on never matches one turned
    // off.
    case tMidiDataType::mtControlChange: message.Data |= aHasTurnedCtrlOn ? 0x1200 : 0x1100; break;
    case tMidiDataType::mtProgramChange: message.Data |= 0x2300; break;
    default: break;
  }
  return message;
}

bool tKorKernel::MatchRemoteMessage(const std::array<tMidiInRemoteMessage, 10>& aStored, uint32_t aMidiData,
                                    bool aHasTurnedCtrlOn, tMidiInRemoteMessageType& aMessageType,
                                    tMidiInRemoteMessage& aRemoteMessage)
{
  aRemoteMessage = ConvertMidiIn(aMidiData, aHasTurnedCtrlOn);
  aMessageType = tMidiInRemoteMessageType::mrtNewQuestion;
  // Types are tried in enum order and the first enabled match wins. Indexes above mrtInsertTone in
  // the array of ten are never read.
  for (int type = 0; type <= Ord(tMidiInRemoteMessageType::mrtInsertTone); ++type) {
    const tMidiInRemoteMessage& stored = aStored[size_t(type)];
    // Entries must agree on the family bits and on the first data byte. The second data byte and
    // the channel are ignored at this step.
    if (!stored.GetEnabled() || ((stored.Data ^ aRemoteMessage.Data) & 0xFFF000) != 0)
      continue;
    if (stored.GetAllChannels() || stored.GetChannel() == aRemoteMessage.GetChannel()) {
      aMessageType = tMidiInRemoteMessageType(type);
      return true;
    }
  }
  return false;
}

bool tKorKernel::GetMidiInRemoteMessage(uint32_t aMidiData, bool aHasTurnedCtrlOn,
                                        tMidiInRemoteMessageType& aMessageType,
                                        tMidiInRemoteMessage& aRemoteMessage) const
{
  // When no user settings exist, the event is matched against default-built entries instead.
  static const std::array<tMidiInRemoteMessage, 10> none{};
  return MatchRemoteMessage(gUserSettings ? gUserSettings->D.Midi.MidiInRemoteMessages : none, aMidiData,
                            aHasTurnedCtrlOn, aMessageType, aRemoteMessage);
}

bool tKorKernel::MidiInRemoteMessagesEnabled(tMidiInRemoteMessageType aMessageType) const
{
  return gUserSettings && gUserSettings->D.Midi.MidiInRemoteMessages[size_t(Ord(aMessageType))].GetEnabled();
}

// True only if every type up to mrtInsertTone is enabled. A single disabled type makes it false.
bool tKorKernel::MidiInRemoteMessagesEnabled() const
{
  for (int type = 0; type <= Ord(tMidiInRemoteMessageType::mrtInsertTone); ++type)
    if (!MidiInRemoteMessagesEnabled(tMidiInRemoteMessageType(type)))
      return false;
  return true;
}

bool tKorKernel::DoMidiInRemoteMessage(tMidiInRemoteMessageType aMessageType, tMidiInRemoteMessage aRemoteMessage,
                                       int aExerciseID)
{
  using enum tMidiInRemoteMessageType;
  // Messages that are not "on" are refused and return false. Every other message returns true,
  // even an unsupported one.
  if (!fExercises || !aRemoteMessage.GetIsOn())
    return false;
  iExerciseScreen* screen = ExerciseScreen();
  switch (aMessageType) {
    case mrtNewQuestion:
    case mrtRepeatQuestion:
    case mrtButton3:
    case mrtButton4:
      if (screen)
        screen->ExecuteControlButton(Ord(aMessageType));
      break;
    case mrtStop:
      if (screen)
        screen->StopPlaying();
      break;
    case mrtUndo: fExercises->Action_UndoExecute(nullptr); break;
    case mrtInsertTone: {
      // A tone can be inserted only by ending a drag in a voice-editing manager, and only in an
      // exercise that does not take clap input.
      tExcBase* exercise = IsExerciseIndex(aExerciseID) ? fExercises->GetItem(tExerciseID(aExerciseID)) : nullptr;
      if (exercise && !exercise->GetExerciseProperty(tExerciseProperty::epUsesClapInput))
        if (auto* manager = dynamic_cast<tMngrEditVoice*>(exercise->InstrumentManager()))
          manager->ForceEndDrag(true);
      break;
    }
    default:
      kvWarnInternal(OSFormat(QStringLiteral("tKorKernel.DoMidiInRemoteMessages: Unsupported value of aMessageType:%s"),
                              {QString::number(Ord(aMessageType))}));
      break;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// The player's callbacks

void tKorKernel::MidiPlayerCallback(tSender /*aSender*/, uint64_t aData, int32_t aTimestamp)
{
  if (!fExercises)
    return;
  // A callingID of 1 or more names the exercise that asked for the timing.
  int32_t callingID = 0, barNum = 0, beatsInBar = 0, currentBeat = 0, currentTicks = 0;
  tMidiPlayer::UnpackCallbackData(aData, callingID, barNum, beatsInBar, currentBeat, currentTicks);
  try {
    const int selectedIndex = fExercises->SelectedIndex();
    tExcBase* selected = fExercises->Selected();
    const bool active = selected && fExercises->GetSelectedState() == tExerciseState::esSelectedActive;
    if (callingID >= 1) {
      // Timing goes to the selected exercise only if it is the one that asked and it is active. A
      // mismatch only gives a warning.
      if (selectedIndex != callingID || selectedIndex < 1)
        kvWarnInternal(OSFormat(
            QStringLiteral("tKorKernel.MidiPlayerCallback: lCallingID:%d <> KorKernel.Exercises.SelectedIndex:%d"),
            {callingID, selectedIndex}));
      else if (active)
        selected->ReceiveTiming(uint32_t(aTimestamp), barNum, beatsInBar, currentBeat, currentTicks);
    } else if (callingID == 0 && currentBeat == -3) {
      if (selectedIndex < 1)
        kvWarnInternal(OSFormat(
            QStringLiteral("tKorKernel.MidiPlayerCallback: lCallingID:%d KorKernel.Exercises.SelectedIndex:%d"),
            {callingID, selectedIndex}));
      else if (active)
        selected->ReceiveTiming(uint32_t(aTimestamp), barNum, beatsInBar, currentBeat, currentTicks);
    } else if (gMidiPlayer && gMidiPlayer->OnPlayerNotification()) {
      if (active)
        kvWarnInternal(
            OSFormat(QStringLiteral("tKorKernel.MidiPlayerCallback: Exercise:%d is active"), {selectedIndex}));
      // A copy: the receiver may remove itself.
      const tPlayerNotification notify = gMidiPlayer->OnPlayerNotification();
      notify(aTimestamp, barNum, beatsInBar, currentBeat);
    }
  } catch (const std::exception& e) {
    // After an error, the player's queued data is cleared before the error is shown.
    if (gMidiPlayer)
      gMidiPlayer->ClearAll(true, true);
    OSShowException(tOSMessageType::omtException,
                    OSFormat(QStringLiteral("tKorKernel.MidiPlayerCallback: CallingID:%d"), {callingID}), e);
  }
}

// ---------------------------------------------------------------------------------------------
// Latency compensation and device changes

int tKorKernel::GetLatencyCompensate() const
{
  // Gives 0 when there is no buffer player, so the value reported for settings is 0 there.
  return gMidiPlayer && gMidiPlayer->BufferPlayer() ? gMidiPlayer->BufferPlayer()->CallbackDelay() : 0;
}

void tKorKernel::SetLatencyCompensate(int aValue)
{
  if (gMidiPlayer && gMidiPlayer->BufferPlayer())
    gMidiPlayer->BufferPlayer()->SetCallbackDelay(aValue);
}

bool tKorKernel::UpdateLatencyCompensate(const QString& /*aCaller*/)
{
  const tLatencyCompensateType type = GetLatencyCompensateType();
  // The stored value for the current output kind is used. Without client settings, the default for
  // that kind is used.
  const int value = gClientSettings ? gClientSettings->GetLatencyCompensate(type)
                                    : tClientSettings::GetDefaultLatencyCompensate(type);
  // An unchanged value returns false without touching the screen or analytics.
  if (value == GetLatencyCompensate())
    return false;
  SetLatencyCompensate(value);
  if (iExerciseScreen* screen = ExerciseScreen())
    screen->UpdateClapIsAudible();
  // This must come after SetLatencyCompensate, because the settings report reads the delay back
  // through GetLatencyCompensate.
  AppStateChanged(tAppStateChanged::ascSettings);
  return true;
}

void tKorKernel::CheckLatencyCompensate()
{
  tExcBase* selected = fExercises ? fExercises->Selected() : nullptr;
  // The delay is updated only for exercises with clap or real-time pitch input. The Bluetooth
  // warning is checked in every case.
  if (selected && (selected->GetExerciseProperty(tExerciseProperty::epUsesClapInput) ||
                   selected->GetExerciseProperty(tExerciseProperty::epRealTimePitchInput)))
    UpdateLatencyCompensate(QStringLiteral("tKorKernel.CheckLatencyCompensate"));
  CheckShowBluetoothWarning();
}

bool tKorKernel::IsOutputBluetooth() const
{
  return gAudioOutput && gAudioOutput->IsOutputBluetooth();
}

void tKorKernel::DoAudioInputDevicesChanged(tSender /*aSender*/)
{
  tGUINotify::NotifyAll(tGUINotifyEventType::gnyAudioDevicesChanged);
}

void tKorKernel::DoAudioOutputDevicesChanged(tSender /*aSender*/)
{
  UpdateLatencyCompensate(QStringLiteral("tKorKernel.DoOutputDevicesChanged"));
}

void tKorKernel::DoMidiOutOpen(tSender /*aSender*/, tMidiOut* /*aDevice*/)
{
  // The buffer player's timer is set up again before the delay is worked out for the new device.
  if (gMidiPlayer && gMidiPlayer->BufferPlayer())
    gMidiPlayer->BufferPlayer()->TimerInit();
  UpdateLatencyCompensate(QStringLiteral("tKorKernel.DoMidiOutOpen"));
}

// ---------------------------------------------------------------------------------------------
// Clap control and the microphone wizard

bool tKorKernel::IsClapControlActive() const
{
  tExcBase* selected = fExercises ? fExercises->Selected() : nullptr;
  iExerciseScreen* screen = ExerciseScreen();
  // Clap control counts only when the exercise takes clap input and its pad is visible. Otherwise
  // the settings report says "Mic".
  return selected && selected->GetExerciseProperty(tExerciseProperty::epUsesClapInput) && screen &&
         screen->ClapPadVisible();
}

bool tKorKernel::CheckShowMicWizard()
{
  if (!fOnShowMicWizard) {
    kvWarnInternal(QStringLiteral("tKorKernel.CheckShowMicWizard: OnShowMicWizard not assigned"));
    return false;
  }
  if (!fExercises)
    return false;
  tExcBase* selected = fExercises->Selected();
  // Returns false when the selected exercise has its wave setting unchecked. With no selection,
  // the check goes on as for a pitch exercise.
  if (selected && !selected->ControlSettings().GetChecked(tControlledSetting::lsWave))
    return false;
  const bool percussive = selected && selected->GetExerciseProperty(tExerciseProperty::epUsesClapInput);
  const tAudioInputPermission permission =
      gAudioInput ? gAudioInput->GetPermissionState() : tAudioInputPermission::aipNotSupported;
  // The wizard is shown when the permission has not been asked for or was denied. It is also shown
  // when the wizard has never succeeded for this kind: rhythm for clap exercises, pitch for the
  // others.
  bool show = permission == tAudioInputPermission::aipDidNotAskYet || permission == tAudioInputPermission::aipDenied ||
              !(percussive ? fMicWizShownWithSuccessRhythm : fMicWizShownWithSuccessPitch);
  // The hook is called only when showing, and show is tested again after it returns.
  if (show && fOnCanShowMicWizard)
    fOnCanShowMicWizard(this, show);
  if (show) {
    if (gAudioInput && gAudioInput->IsRecording())
      kvWarnInternal(QStringLiteral("tKorKernel.CheckShowMicWizard: Already recording"));
    // An active exercise is paused before the wizard opens.
    if (selected && fExercises->GetSelectedState() == tExerciseState::esSelectedActive)
      fExercises->SetSelectedState(tExerciseState::esSelectedPaused);
    fOnShowMicWizard(this, percussive, true, tMicWizardConfigMode::mcmLessonIntro);
  }
  return show;
}

void tKorKernel::ShowPreferencesMicWizard()
{
  if (!fOnShowMicWizard) {
    kvWarnInternal(QStringLiteral("tKorKernel.ShowMicWizard: OnShowMicWizard not assigned"));
    return;
  }
  // The preferences wizard is always set up for pitch, not claps.
  fOnShowMicWizard(this, false, false, tMicWizardConfigMode::mcmPreferences);
}
