// Configuring an exercise from its setup, its lesson and the logged-in user, setting up the MIDI
// player for it, and the entry actions of its states.

#include "exercises/uExcBase.h"

#include "engine/uVoiceGeneratorMelody.h"
#include "engine/uVoiceGeneratorRhythm.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Text.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "input/uMngr.h"
#include "score/uVoiceLists.h"
#include "setup/uExSetup.h"
#include "sound/uAudioInput.h"
#include "sound/uAudioOutput.h"
#include "sound/uMidi.h"
#include "sound/uMidiDevices.h"
#include "sound/uMidiOut.h"
#include "sound/uMidiPlayer.h"
#include "sound/uProfiles.h"
#include "theory/uKey.h"
#include "theory/uTimeSignature.h"
#include "users/uUserPreferences.h"
#include "users/uUserSettings.h"

#include <stdexcept>

namespace {

using enum tExcGuiProperty;
using enum tControlledSetting;
using enum tExerciseProperty;

// The kinds that may run with adaptive questions. SetLesson also needs the lesson's adaptive
// option; SetCustomExSetup turns adaptive questions on for these kinds alone.
bool IsAdaptiveKind(tExerciseID aExerciseID)
{
  using enum tExerciseID;
  return aExerciseID == excChordId || aExerciseID == excIntvalId || aExerciseID == excChordInv ||
         aExerciseID == excScaleId || aExerciseID == excChordProg;
}

// Generators whose questions play in time with a metronome: the melody and rhythm generators
// and their descendants.
bool IsMelodyOrRhythmGenerator(const tBasicVoiceGenerator* aGenerator)
{
  // A null generator matches neither cast, so ConfigureMidiPlayer then turns the metronome and its
  // sound off.
  return dynamic_cast<const tVGMelody*>(aGenerator) != nullptr ||
         dynamic_cast<const tVGRhythm*>(aGenerator) != nullptr;
}

// True only for a non-null output of either sound-font type. SendMidiProgramChanges uses it to
// send program changes even when the user's setting forbids them.
bool IsSoundFontOutput(const tMidiOut* aOut)
{
  return aOut &&
         (aOut->DeviceType() == tMidiOutType::mtSoundFontDefault || aOut->DeviceType() == tMidiOutType::mtSoundFont);
}

// A missing profile is skipped, so callers may pass profiles such as MetronomeFirstBeat without
// checking them.
void SendProgramChange(const tProfile* aProfile)
{
  if (aProfile)
    aProfile->SendMidiProgramChange();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Configuration

void tExcBase::UpdateExerciseFromExSetup()
{
  // Only a pitch setup carries the tonic and solfege settings read below. A null or other setup
  // leaves the exercise unchanged apart from the warning.
  auto* pitchSetup = dynamic_cast<tPitchExSetup*>(fExerciseSetup);
  if (!pitchSetup) {
    kvWarnInternal(QStringLiteral("tExcBase.UpdateExerciseFromExSetup: fExerciseSetup not tPitchExSetup"));
    return;
  }
  tUserSettings& settings = ExcLoginUser().Settings();
  tUserPreferences& preferences = ExcLoginUser().Preferences();
  tExControlSettings& control = *fControlSettings;
  // An exception here shows the error and returns, so the articulation, metronome and count-in
  // steps after the block are skipped.
  try {
    // The solfege keyboard size is estimated only for kinds with this property, and only once the
    // voice list exists.
    if (GetExerciseProperty(epEstimatesSolfegeKeyboardSize) && fVoiceList)
      fVoiceList->SetSolfegeSettings(pitchSetup->EstimateSolfegeKeyboardSettings());
    if (fFlow)
      fFlow->HasTonicLeadIn = pitchSetup->PlayTonic();
    if (fVoiceList)
      fVoiceList->Key().SetTonicType(pitchSetup->PlayTonicTypeResolved());
    if (fQuestionGenerator)
      fQuestionGenerator->SetExerciseSetup(fExerciseSetup);
    if (fAnswerEvaluator)
      fAnswerEvaluator->Init(fExerciseSetup);
    // The setup's permissions go into the control settings first, so every GetEnabled check below
    // reflects this setup.
    control.Assign(fExerciseSetup->Permissions(), true);
    control.UpdatePermissions();
    // The user's stored choice for this kind, else the preferences, else unchecked.
    for (int i = 0; i <= Ord(lsNoteArticulationSustained); ++i) {
      // Settings are walked by ordinal up to lsNoteArticulationSustained. A disabled one keeps its
      // current checked state.
      const auto setting = tControlledSetting(i);
      if (!control.GetEnabled(setting))
        continue;
      bool checked = false;
      // The preferences are asked only when the user settings hold no value for this kind. When
      // neither has one, the box ends up unchecked.
      if (!settings.GetControlledSettingBool(setting, fExerciseID, checked) &&
          !preferences.GetControlledSettingBool(setting, fExerciseID, checked))
        checked = false;
      control.SetChecked(setting, checked);
    }
    // The tablet element order is applied only when the preferences hold one for this kind.
    if (const tGUIelementOrder* order = preferences.GetTabletGUIorder(fExerciseID))
      control.UpdateInstruments(*order);
    if (control.GetEnabled(lsAutoAnswer))
      control.SetAutoEvaluateType(preferences.GetAutoEvaluate(fExerciseID));
    // Integer values are read per kind and only for enabled settings; a disabled setting keeps
    // whatever value it had.
    if (control.GetEnabled(lsToneNaming))
      control.ToneNaming = tToneNamingFileV6(settings.GetControlledSettingInt(lsToneNaming, fExerciseID));
    if (control.GetEnabled(lsMaxPlayQuestion))
      control.SetIntegerValue(lsMaxPlayQuestion, settings.GetControlledSettingInt(lsMaxPlayQuestion, fExerciseID));
    if (control.GetEnabled(lsAnswerTimeLimit))
      control.SetIntegerValue(lsAnswerTimeLimit, settings.GetControlledSettingInt(lsAnswerTimeLimit, fExerciseID));
    // The enabled check uses lsAutoReplayQuestion, but the value read is the stored
    // lsAutoReplayQuestionDelay.
    if (control.GetEnabled(lsAutoReplayQuestion))
      control.SetAutoReplayQuestionDelay(settings.GetControlledSettingInt(lsAutoReplayQuestionDelay, fExerciseID));
    if (control.GetEnabled(lsAutoNewQuestion)) {
      control.SetAutoNewQuestionType(
          tAutoNewQuestionType(settings.GetControlledSettingInt(lsAutoNewQuestion, fExerciseID)));
      control.SetAutoNewQuestionDelay(settings.GetControlledSettingInt(lsAutoNewQuestionDelay, fExerciseID));
      // Unlike the type and delay, the threshold comes from a user option that is not stored per
      // kind.
      control.SetAutoNewQuestionThreshold(preferences.GetOptionInt(tUserSettingInteger::usiAutoNewQuestionThreshold));
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tExcBase.UpdateExerciseFromExSetup"), e);
    return;
  }
  // A setup that leaves the articulation to the user gets the user's stored choice for this kind.
  // This runs only when the block above finished without an exception.
  if (control.NoteArticulation == tNoteArticulationFileV6::naUserChoice)
    control.NoteArticulation =
        tNoteArticulationFileV6(settings.GetControlledSettingInt(lsNoteArticulation, fExerciseID));
  if (control.GetEnabled(lsMetronome))
    control.MetronomeClickType = settings.D.MetronomeClickType;
  if (control.GetEnabled(lsPlayCountIn)) {
    // Whenever count-in is enabled, it is reset to one bar before both question and answer,
    // whatever was stored before.
    control.SetCountInBars(1);
    control.SetCountInPosition(tCountInPositionFileV71::cipQuestionAndAnswer);
  }
}

void tExcBase::SetLesson(iCourseLesson* aLesson)
{
  // The setup pointer follows the lesson even when the lesson is unchanged. A null lesson clears
  // the setup.
  fExerciseSetup = aLesson ? aLesson->ExerciseSetup() : nullptr;
  // For the same lesson, the statistics, the adaptive flag and the control settings are left as
  // they are.
  if (aLesson == fCurrentLesson)
    return;
  fCurrentLesson = aLesson;
  // After a null lesson, IsCustomizedExercise is true, but the statistics keep the old lesson's
  // values.
  if (!aLesson)
    return;
  try {
    tSaveResultOptions options;
    if (aLesson->HasOption(cLessonOptionSaveVoiceList))
      options.Include(tSaveResultOption::sroIncludeVoiceList);
    // The question counts and the correct and fail levels come from the lesson; saving the voice
    // list is added only when the lesson asks for it.
    fExerciseStatistics->SetLessonValues(aLesson->QuestionCount(), aLesson->SupplementalQuestionCount(),
                                         aLesson->ResultCorrectLevel(), aLesson->ResultFailLevel(), options);
    fAdaptiveQuestions = aLesson->HasOption(cLessonOptionAdaptiveQuestions) && IsAdaptiveKind(fExerciseID);
    // The configuration runs only after the statistics and adaptive flag are set.
    UpdateExerciseFromExSetup();
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tExcBase.SetLesson"), e);
  }
}

void tExcBase::SetCustomExSetup(tExSetupBase* aExSetup)
{
  // Clearing the lesson makes IsCustomizedExercise true; the later checks use it to choose custom
  // behaviour.
  fCurrentLesson = nullptr;
  // In argument order these are the question count (0 for a null setup), no supplemental
  // questions, correct level 90 and fail level 50.
  fExerciseStatistics->SetLessonValues(aExSetup ? aExSetup->QuestionCount() : 0, 0, 90, 50, {});
  fAdaptiveQuestions = IsAdaptiveKind(fExerciseID);
  // The setup must be stored before UpdateExerciseFromExSetup reads it. A null one makes that
  // update warn and return.
  fExerciseSetup = aExSetup;
  UpdateExerciseFromExSetup();
}

void tExcBase::SetExampleMode(bool aExampleMode)
{
  try {
    // Without a generator nothing changes.
    if (fQuestionGenerator)
      fQuestionGenerator->SetExampleMode(aExampleMode);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tExcBase.SetExampleMode"), e);
  }
}

void tExcBase::ConfigureMidiPlayer(bool aAllowMetronome)
{
  // Without a player, the metronome and profile settings are not applied.
  if (!gMidiPlayer)
    return;
  if (IsMelodyOrRhythmGenerator(fQuestionGenerator.get())) {
    gMidiPlayer->SetMetronomeSound(true);
    // The metronome clicks only when the caller allows it and the user checked playing the
    // question with the metronome. DoActivateExercise passes true.
    gMidiPlayer->SetMetronome(aAllowMetronome && fControlSettings->GetChecked(lsPlayQuestionWithMetro));
  } else {
    gMidiPlayer->SetMetronome(false);
    gMidiPlayer->SetMetronomeSound(false);
  }
  // Percussive kinds play through the clap profile; all others through the primary profile.
  gMidiPlayer->SetDefaultMainProfile(GetExerciseProperty(epPercussiveExercise) ? tMainProfileID::ptClap
                                                                               : tMainProfileID::ptPrimary);
  gMidiPlayer->SetPlayTonicTones(false);
  gMidiPlayer->SetCallingExerciseID(fExerciseID);
}

void tExcBase::SendMidiProgramChanges()
{
  const bool allowByUser = ExcLoginUser().Settings().D.Midi.AllowProgramChange;
  const tMidiOutList* outputs = gMidi ? gMidi->Output() : nullptr;
  // Example: the user forbids program changes, the pitch device is a sound font and the percussion
  // device is not. Then only the piano, strings and chords programs are sent.
  const bool pitchAllowed = allowByUser || (outputs && IsSoundFontOutput(outputs->PitchDevice()));
  const bool percussionAllowed = allowByUser || (outputs && IsSoundFontOutput(outputs->PercussionDevice()));
  try {
    // This return is inside the try, so a missing profile set sends nothing and reports nothing.
    if (!gProfiles)
      return;
    // Metronome programs are sent only when the metronome is available here and its profile is not
    // on channel 9. The first-beat profile follows the same test.
    if (percussionAllowed && fControlSettings->GetAvailable(lsMetronome) && gProfiles->Metronome() &&
        gProfiles->Metronome()->Channel() != 9) {
      SendProgramChange(gProfiles->Metronome());
      SendProgramChange(gProfiles->MetronomeFirstBeat());
    }
    // A percussive kind sends only the clap program; every other kind sends the three pitched
    // programs.
    if (GetExerciseProperty(epPercussiveExercise)) {
      if (percussionAllowed && gProfiles->Clap() && gProfiles->Clap()->Channel() != 9)
        SendProgramChange(gProfiles->Clap());
    } else if (pitchAllowed) {
      SendProgramChange(gProfiles->Piano());
      SendProgramChange(gProfiles->Strings());
      SendProgramChange(gProfiles->Chords());
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tExcBase.SendMidiProgramChanges"), e);
  }
}

// ---------------------------------------------------------------------------------------------
// Entry actions

void tExcBase::DoPrepareExercise()
{
  // The step reached is put into the error message, so a failure with step 0 means EnsureVoiceList
  // threw.
  int step = 0;
  try {
    EnsureVoiceList();
    step = 2;
    tExerciseSharedRessources* shared = fSharedRes->SharedRessource();
    // The host's assign callback runs before the GUI texts are set, with this exercise as its
    // argument.
    if (shared && shared->OnAssignManager)
      shared->OnAssignManager(this);
    fGUIState->SetBooleanValue(egpSolfegeReduceHeight, GetExerciseProperty(epUsesSmallSolfegeKeyboard));
    fGUIState->SetStringValue(egpInfoText, gProgStr.ExerciseTitle(fExerciseID));
    fGUIState->SetStringValue(egpInfoTextSub, gProgStr.Lines(406));
    if (shared) {
      // The two timers belong to the shared resources, so preparing points their callbacks at this
      // exercise's handlers.
      shared->AutoRepeatQuestionTimer->SetOnTimer(
          [this](tExcTimer* aSender) { Timer_AutoRepeatQuestionTimer(aSender); });
      shared->AnswerTimeLimitTimer->SetOnTimer([this](tExcTimer* aSender) { Timer_QuestionTimeLimitEvent(aSender); });
    }
    if (fVoiceList)
      fVoiceList->SetAllAutoCalcNotesStave(true);
    step = 3;
    if (gAudioOutput) {
      const tWaveV6file& wave = ExcLoginUser().Settings().D.Wave;
      // The audio cache is cleared, then the user's correct and wrong sounds are preloaded from
      // the media folder. Empty names are skipped.
      gAudioOutput->ClearCache();
      for (const QString& name : {wave.GetCorrectSound(), wave.GetWrongSound()})
        if (!name.isEmpty())
          gAudioOutput->PreloadFile(gPath.MediaFolder() + name);
    }
    step = 4;
    SendMidiProgramChanges();
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException,
                    OSFormat(QStringLiteral("tExcBase.DoPrepareExercise: Step:%d failed"), {step}), e);
  }
}

void tExcBase::DoActivateExercise()
{
  // Without a voice list, activation does nothing, because the tempo below needs its time
  // signature.
  if (!fVoiceList) {
    kvWarnInternal(QStringLiteral("tExcBase.DoActivateExercise: VoiceList not assigned"));
    return;
  }
  // Each stage has its own try block, so a failure in one still lets the later stages run.
  try {
    RefreshInstruments(false);
    ConfigureMidiPlayer(true);
    if (gMidiPlayer)
      gMidiPlayer->SetTempo(GetTempo(false), fVoiceList->TimeSignature().GetTempoBaseBeat());
    const int focused = fGUIState->CtrlBtnSettings().FocusedButtonIndex;
    // Focus goes to the stored button when its index is at least 0 and the GUI accepts it, else to
    // button 0, else to 1. Example: stored −1 and button 0 refused gives button 1.
    if (!(focused >= 0 && fGUIState->SetCtrlBtnFocus(focused)) && !fGUIState->SetCtrlBtnFocus(0))
      fGUIState->SetCtrlBtnFocus(1);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException,
                    QStringLiteral("tExcBase.DoActivateExercise: error initializing exercise setup"), e);
  }
  try {
    SendMidiProgramChanges();
    // The MIDI input's count of held notes starts again from zero for this exercise.
    if (gMidi && gMidi->Input())
      gMidi->Input()->MidiNotesOnCount = 0;
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException,
                    QStringLiteral("tExcBase.DoActivateExercise: error sending midi program changes"), e);
  }
  try {
    if (fControlSettings->GetChecked(lsWave))
      if (iExcKernel* kernel = ExcKernel())
        kernel->SetWaveRecording(true, false);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException,
                    QStringLiteral("tExcBase.DoActivateExercise: error starting audio recording"), e);
  }
  // The flag is read outside the try blocks because both of the last two blocks use it.
  const bool midiIn = fControlSettings->GetChecked(lsMidiIn);
  try {
    // Only true is set here; DoPauseExercise sets it back to false.
    if (midiIn)
      fGUIState->SetBooleanValue(egpMidiInEnabled, true);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException,
                    QStringLiteral("tExcBase.DoActivateExercise: error setting GUIState[egpMidiInEnabled]: true"), e);
  }
  try {
    // The kernel is told the state either way; TimeStart runs last, once setup is done.
    if (iExcKernel* kernel = ExcKernel())
      kernel->SetMidiInEnabled(midiIn);
    TimeStart();
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException,
                    QStringLiteral("tExcBase.DoActivateExercise: error finalizing exercise setup"), e);
  }
}

void tExcBase::DoPauseExercise()
{
  // A playing button index of 0 or more means something is playing. It is stopped as neither
  // user-stopped nor end of playback.
  if (fGUIState->GetIntegerValue(egpPlayingButtonIndex) >= 0) {
    try {
      StopQuestion(false, false);
    } catch (const std::exception& e) {
      OSShowException(tOSMessageType::omtException, QStringLiteral("tExcBase.DoPauseExercise: error stopping question"),
                      e);
    }
  }
  fSharedRes->SetAutoNewQuestionTimerEnabled(false);
  fSharedRes->SetAutoRepeatQuestionTimerEnabled(false);
  // In a lesson the answer time limit runs on while paused.
  if (IsCustomizedExercise())
    fSharedRes->SetAnswerTimeLimitTimerEnabled(false);
  // Working time stops before recording and MIDI input are shut down.
  TimeStop();
  if (gAudioInput && gAudioInput->IsRecording()) {
    try {
      if (iExcKernel* kernel = ExcKernel())
        kernel->SetWaveRecording(false, false);
      // Only an edit-voice manager has a drag to end; other managers are skipped by the cast.
      if (auto* editManager = dynamic_cast<tMngrEditVoice*>(fManager))
        editManager->ForceEndDrag(false);
    } catch (const std::exception& e) {
      OSShowException(tOSMessageType::omtException,
                      QStringLiteral("tExcBase.DoPauseExercise: error stopping audio recording"), e);
    }
  }
  if (gMidiInIndex >= 1) {
    // The global MIDI input index is expected to equal this kind's ordinal. A mismatch only warns,
    // and the GUI flag is still cleared.
    if (gMidiInIndex != Ord(fExerciseID))
      kvWarnInternal(QStringLiteral("tExcBase.DoPauseExercise: Wrong value of gMidiInIndex"));
    try {
      fGUIState->SetBooleanValue(egpMidiInEnabled, false);
    } catch (const std::exception& e) {
      OSShowException(tOSMessageType::omtException,
                      QStringLiteral("tExcBase.DoPauseExercise: error setting GUIState[egpMidiInEnabled]: false"), e);
    }
  }
}

void tExcBase::DoUnselectExercise()
{
  // An unfinished timed question of a lesson counts.
  if (!IsCustomizedExercise() && fSharedRes->AnswerTimeLimitTimerEnabled() && !fAnswered)
    EvaluateAnswer();
  fSharedRes->SetAutoRepeatQuestionTimerEnabled(false);
  fSharedRes->SetAnswerTimeLimitTimerEnabled(false);
  if (gMidiInIndex > 0 && gMidi && gMidi->Input())
    gMidi->Input()->Stop();
  // Leaving the exercise clears the flow's time signature and turns off the play cursor.
  fGUIState->SetFlowTimeSignature(nullptr);
  SetPlayCursorEnabled(false);
}
