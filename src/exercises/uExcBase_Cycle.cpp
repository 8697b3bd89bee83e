// One question of an exercise: asking it, the answer time limit and the automatic replay, the
// answer manager's events, evaluation, feedback and the automatic new question.

#include "exercises/uExcBase.h"

#include "foundation/uOSCommon_Paths.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Text.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "input/uMngr.h"
#include "score/uSheet.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceLists.h"
#include "setup/uExSetup.h"
#include "sound/uAudioOutput.h"
#include "sound/uMidiPlayer.h"
#include "theory/uKey.h"
#include "theory/uTimeSignature.h"
#include "users/uUserSettings.h"

#include <stdexcept>

namespace {

using enum tExcGuiProperty;
using enum tControlledSetting;
using enum tExerciseProperty;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Asking

void tExcBase::NewQuestion()
{
  // Each new question turns the play cursor on, refreshes the selection, voice and solo states,
  // and clears the thumbs display.
  SetPlayCursorEnabled(true);
  UpdateSelectedItemEnabled();
  UpdateSelectedVoiceEnabled();
  UpdateSoloEnabled();
  fGUIState->SetIntegerValue(egpThumpsUpDown, 0);
  NotifyQuestionAndScoreChanged();
  // The initial hints are hidden only while the exercise is active; a paused exercise keeps them.
  if (fExerciseState == tExerciseState::esSelectedActive)
    fGUIState->SetBooleanValue(egpInitialHintsVisible, false);
  fGUIState->NotifyGUI(egpStaffScrollToStart);
}

void tExcBase::MakeQuestion()
{
  using enum tExerciseID;
  // Outside new-exercise mode the question voice is hidden. Its bar count goes to the flow, or 0
  // when there is no question voice.
  if (!fNewExerciseMode && fFlow) {
    fFlow->BarsInQuestion = 0;
    if (tVoiceStaff* question = GetQuestionVoice()) {
      question->SetVisible(false);
      fFlow->BarsInQuestion = question->GetBarCount();
    }
  }
  UpdateSheetOptions();
  fExerciseStatistics->QuestionIsNowAsked(IsCustomizedExercise());
  // The selected progress cell is zero-based, so with QuestionsAsked at 3, cell 2 is selected.
  fGUIState->SetIntegerValue(egpQuestionProgSelected, fExerciseStatistics->QuestionsAsked - 1);
  // Only the three melody kinds refresh count-in and metronome availability for each question.
  if (fExerciseID == excMelodyDict || fExerciseID == excMelodyRead || fExerciseID == excMelodyImit)
    UpdateRhythmSettings();
  // With question tempo, a tempo change from the generator drops the user's override (−1) and
  // tells the kernel. Otherwise the player tempo is set again for each question.
  if (fExerciseSetup && fExerciseSetup->TempoControl() == tExSetupTempoControl::tclQuestionTempo) {
    if (fQuestionGenerator && fQuestionGenerator->TempoChanged()) {
      fUserModifiedTempo = -1;
      if (iExcKernel* kernel = ExcKernel())
        kernel->ChangeTempo(GetTempo(false), 0);
    }
  } else if (gMidiPlayer) {
    // Without a voice list, the tempo is given in quarter-note beats.
    const tNoteValue baseBeat = fVoiceList ? fVoiceList->TimeSignature().GetTempoBaseBeat() : tNoteValue::nvQuarter;
    gMidiPlayer->SetTempo(GetTempo(false), baseBeat);
  }
}

// ---------------------------------------------------------------------------------------------
// Answering

void tExcBase::EvaluateAnswer()
{
  // In this base form, correctness comes from whether the statistics consider the last answer
  // correct.
  fCorrectAnswer = fExerciseStatistics->IsLastAnswerConsideredCorrect();
  UpdateQuestionProgressResult();
}

void tExcBase::UpdateQuestionProgressResult()
{
  // Nothing is drawn when the progress bar is hidden or the exercise is not selected.
  if (!fGUIState->IsVisible(tVisibleElement::ewQuestionProgress, false))
    return;
  if (fExerciseState == tExerciseState::esNotSelected)
    return;
  // A question asked again after its answer keeps the cell of its first asking.
  if (fExerciseStatistics->QuestionRepeatedAsked > 1)
    return;
  // Once the last question is answered, no supplemental question cells remain.
  if (fExerciseStatistics->IsLastQuestionAnswered())
    fGUIState->SetIntegerValue(egpQuestionProgSupplQuestions, 0);
  // The codes are 3 when per-question evaluation is forced off, 2 when correct, and otherwise 0.
  // In a customized exercise a wrong answer scoring at least the fail level gives 1; example:
  // score 60 with fail level 50 gives 1.
  int result = 0;
  if (fControlSettings->GetForcedOff(lsShowEvalEachQuestion))
    result = 3;
  else if (fCorrectAnswer)
    result = 2;
  else if (IsCustomizedExercise())
    result = fExerciseStatistics->LastResult.Score >= fExerciseStatistics->ResultFailLevel ? 1 : 0;
  fGUIState->SetIntegerValue(egpQuestionProgSetResult, result);
}

void tExcBase::SetAnswered(bool aValue)
{
  fAnswered = aValue;
  if (fManager) {
    // The manager gets IsQuestionAnswered rather than aValue. Undo is allowed only after answering
    // in kinds that can undo, and the undo history is cleared on each call.
    fManager->SetIsAnswered(IsQuestionAnswered());
    fManager->SetUndoEnabled(aValue && GetExerciseProperty(epCanUndo));
    fManager->ClearUndo();
    fManager->SetMidiInUseVelocity(GetExerciseProperty(epUsesMidiInVelocity));
  }
  if (fFlow) {
    // The flow's flag changes before its play-limit text is updated, so that text reflects the new
    // state.
    fFlow->QuestionIsAnswered = aValue;
    fFlow->UpdatePlayQuestionLimitText();
  }
  // The time limit text, input sounds and the selection, voice and solo states all depend on the
  // answered state.
  UpdateTimeLimitText();
  UpdatePlayTones();
  UpdateSelectedItemEnabled();
  UpdateSelectedVoiceEnabled();
  UpdateSoloEnabled();
}

bool tExcBase::CanAutoNewQuestion()
{
  switch (fControlSettings->AutoNewQuestionType()) {
    case tAutoNewQuestionType::anqDisabled: return false;
    case tAutoNewQuestionType::anqIfAboveThreshold:
      // With a threshold, the score decides. Example: score 75 against threshold 80 gives no new
      // question. Without the threshold setting, only a correct answer counts.
      if (fControlSettings->GetAvailable(lsAutoNewQuestionThreshold))
        return double(fExerciseStatistics->LastResult.Score) >=
               fControlSettings->GetIntegerValue(lsAutoNewQuestionThreshold);
      return fCorrectAnswer;
    case tAutoNewQuestionType::anqAlways: return true;
  }
  // A type value outside the three cases gives no automatic question.
  return false;
}

bool tExcBase::GetCorrectAnswer(tVoiceEdit* aAnswerVoice)
{
  // In new-exercise mode, an answer voice marked as correct counts as correct whatever
  // fCorrectAnswer holds.
  if (fNewExerciseMode && aAnswerVoice && aAnswerVoice->GetQuestionRelation() == tQuestionRelation::qrCorrect)
    return true;
  return fCorrectAnswer;
}

void tExcBase::StopQuestion(bool /*aStoppedByUser*/, bool aEndOfPlayback)
{
  // The first flag is true unless playback ended by itself.
  if (gMidiPlayer)
    gMidiPlayer->ClearAll(!aEndOfPlayback, true);
  if (fFlow)
    fFlow->PlayingStopped();
  // The automatic new question starts only when active, not a continuous kind, already answered
  // and allowed by CanAutoNewQuestion.
  if (fExerciseState == tExerciseState::esSelectedActive && !GetExerciseProperty(epCanContinousQuestions) &&
      fAnswered && CanAutoNewQuestion())
    fSharedRes->SetAutoNewQuestionTimerEnabled(true);
}

// ---------------------------------------------------------------------------------------------
// Timers

void tExcBase::StartAnswerTimeLimit()
{
  // No limit, or a timer already running, leaves it alone, so restarting never resets the count.
  if (AnswerTimeLimit() <= 0 || fSharedRes->AnswerTimeLimitTimerEnabled())
    return;
  // Tag holds the ticks left, counted down by Timer_QuestionTimeLimitEvent. Example: limit 10 runs
  // out on the tenth tick.
  if (tExerciseSharedRessources* shared = fSharedRes->SharedRessource())
    shared->AnswerTimeLimitTimer->Tag = AnswerTimeLimit();
  fSharedRes->SetAnswerTimeLimitTimerEnabled(true);
}

void tExcBase::Timer_QuestionTimeLimitEvent(tExcTimer* aSender)
{
  if (!aSender) {
    kvWarnInternal(QStringLiteral("tExcBase.Timer_QuestionTimeLimitEvent: Sender is wrong type"));
    return;
  }
  try {
    // The text is updated on every tick; the timer stops only when Tag reaches 0 or below.
    aSender->Tag -= 1;
    UpdateTimeLimitText();
    if (aSender->Tag > 0)
      return;
    aSender->SetEnabled(false);
    // Running out of time evaluates an unanswered question as it stands.
    if (!fAnswered)
      EvaluateAnswer();
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tExcBase.Timer_QuestionTimeLimitEvent"), e);
  }
}

void tExcBase::UpdateTimeLimitText()
{
  if (fExerciseState == tExerciseState::esNotSelected)
    return;
  QString text;
  const int limit = AnswerTimeLimit();
  if (limit > 0) {
    int remaining = limit;
    tExerciseSharedRessources* shared = fSharedRes->SharedRessource();
    // The running count is shown only while the timer is on and the question unanswered; otherwise
    // the full limit is shown.
    if (shared && shared->AnswerTimeLimitTimer->Enabled() && !fAnswered)
      remaining = int(shared->AnswerTimeLimitTimer->Tag);
    // A count of 0 leaves the text empty, which also clears it when there is no limit.
    if (remaining > 0)
      text = OSFormat(gProgStr.Lines(421), {remaining});
  }
  fGUIState->SetStringValue(egpTimeLimitText, text);
}

void tExcBase::Timer_AutoRepeatQuestionTimer(tExcTimer* aSender)
{
  try {
    // Real-time kinds warn and return, but their timer stays enabled.
    if (GetExerciseProperty(epUsesClapInput) || (GetExerciseProperty(epRealTimePitchInput) && HasQuestionItems(2))) {
      kvWarnInternal(QStringLiteral("tExcBase.Timer_AutoRepeatQuestionTimer: Auto repeat of question does not make "
                                    "sense in real-time exercises"));
      return;
    }
    // Replay ends for good once answered, with no flow, or past the flow's replay limit; the timer
    // is switched off.
    if (fAnswered || !fFlow || !fFlow->CheckAllowReplay()) {
      if (aSender)
        aSender->SetEnabled(false);
      return;
    }
    // The manager may have unregistered meanwhile (meManagerUnregister empties it).
    if (GetExerciseProperty(epRealTimePitchInput) && fManager)
      fManager->SetReadOnly(true);
    // RepeatQuestion is implemented by each kind.
    RepeatQuestion();
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tExcBase.Timer_AutoRepeatQuestionTimer"), e);
  }
}

// ---------------------------------------------------------------------------------------------
// Working time

void tExcBase::TimeStart()
{
  try {
    // Statistics start timing, then the user-activity timer is reset and enabled.
    fExerciseStatistics->TimeStart();
    if (tExerciseSharedRessources* shared = fSharedRes->SharedRessource()) {
      shared->ResetActivityTimer();
      shared->UserActivityTimer->SetEnabled(true);
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tExcBase.TimeStart"), e);
  }
}

void tExcBase::TimeStop()
{
  // A start time of 0 or less means working time is not running, so there is nothing to stop.
  if (fExerciseStatistics->LastStartDateTime <= 0)
    return;
  if (tExerciseSharedRessources* shared = fSharedRes->SharedRessource())
    shared->UserActivityTimer->SetEnabled(false);
  else
    kvWarnInternal(QStringLiteral("tExcBase.TimeStop: fSharedRes.SharedRessource not assigned"));
  // The statistics stop even without shared resources; only the activity timer is then left alone.
  fExerciseStatistics->TimeStop();
}

void tExcBase::UserShowedActivity()
{
  tExerciseSharedRessources* shared = fSharedRes->SharedRessource();
  if (!shared) {
    kvWarnInternal(QStringLiteral("tExcBase.UserShowedActivity: fSharedRes.SharedRessource not assigned"));
    return;
  }
  shared->ResetActivityTimer();
  // Activity restarts working time only when no start time is recorded.
  if (fExerciseStatistics->LastStartDateTime == 0)
    TimeStart();
}

// ---------------------------------------------------------------------------------------------
// The answer manager's events

void tExcBase::ManagerEvent(QObject* aSender, tManagerEvent aEvent, tInstData /*aDataObject*/, int /*aDataInteger*/)
{
  // Events from any other sender are ignored, including those from a manager already unregistered.
  if (!fManager || aSender != static_cast<QObject*>(fManager)) {
    kvWarnInternal(QStringLiteral("tExcBase.ManagerEvent: Received an event from unregistered manager"));
    return;
  }
  switch (aEvent) {
    case tManagerEvent::meManagerUnregister:
      // The pointer is dropped here and in the flow so neither calls the departed manager again.
      fManager = nullptr;
      if (fFlow)
        fFlow->SetInstrumentManager(nullptr);
      break;
    case tManagerEvent::meVoiceChanged:
    // Both a voice edit and plain activity reset the inactivity timer.
    case tManagerEvent::meUserIsActive: UserShowedActivity(); break;
    case tManagerEvent::meRequestEvaluate: EvaluateAnswer(); break;
    case tManagerEvent::meDragStart:
      // The drag hint appears only before an answer; stopping a drag always clears it.
      if (!fAnswered)
        fGUIState->SetStringValue(egpInfoTextSubTmp, gProgStr.Lines(267));
      break;
    case tManagerEvent::meDragStop: fGUIState->SetStringValue(egpInfoTextSubTmp, QString()); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------------------------
// Feedback and texts

void tExcBase::ShowEvaluationFeedback()
{
  // When per-question evaluation is forced off, there are no stars, thumbs, sound or caption
  // change.
  if (fControlSettings->GetForcedOff(lsShowEvalEachQuestion))
    return;
  const float score = fExerciseStatistics->LastResult.Score;
  // Percent-evaluated kinds show stars with neutral thumbs. Others show thumbs up only above 50,
  // so a score of exactly 50 gives thumbs down.
  if (GetExerciseOption(tExerciseOption::eoUsesPercentEvaluation)) {
    fGUIState->SetIntegerValue(egpStarRating, fExerciseStatistics->LastResultStars());
    fGUIState->SetIntegerValue(egpThumpsUpDown, 0);
  } else {
    fGUIState->SetIntegerValue(egpThumpsUpDown, score > 50 ? 1 : -1);
  }
  // No answer sound when the next question follows at once.
  const bool skipSound = CanAutoNewQuestion() && fFlow && !fFlow->GetHasCountInBar(false) &&
                         (!fControlSettings->GetAvailable(lsAutoNewQuestionDelay) ||
                          fControlSettings->GetIntegerValue(lsAutoNewQuestionDelay) == 0);
  const tWaveV6file& wave = ExcLoginUser().Settings().D.Wave;
  if (wave.SoundeffectsEnabled && !skipSound) {
    const QString name =
        fExerciseStatistics->IsLastAnswerConsideredCorrect() ? wave.GetCorrectSound() : wave.GetWrongSound();
    // A configured sound without an audio output is skipped silently.
    if (!name.isEmpty() && gAudioOutput)
      gAudioOutput->PlayFile(gPath.MediaFolder() + name, true);
  }
  // After the last question, button 0 gets a different caption; ResetExercise restores string 205.
  if (fExerciseStatistics->IsLastQuestionAnswered())
    SetControlButtonCaption(0, gProgStr.Lines(206));
}

void tExcBase::UpdateInfoText()
{
  QString subText;
  // Before any question the title and the starting line are shown. An unanswered question leaves
  // both texts unchanged.
  if (NoQuestionAskedYet()) {
    SetInfoText(gProgStr.ExerciseTitle(fExerciseID));
    subText = gProgStr.Lines(406);
  } else if (fAnswered) {
    if (fControlSettings->GetForcedOff(lsShowEvalEachQuestion)) {
      SetInfoText(gProgStr.Lines(231));
      subText = gProgStr.Lines(407);
    } else {
      SetInfoText(QString());
      // The evaluation names notes and chords in their plain written form; shown, they take flat signs.
      subText = FlatSignsForDisplay(fEvaluationText);
      // Some evaluators end their text with this line already (interval comparison): never twice.
      const QString ready = gProgStr.Lines(407);
      // The ready line is added only after a correct answer.
      if (fCorrectAnswer && !subText.endsWith(ready))
        subText += QStringLiteral("\n") + ready;
    }
  }
  // The sub text is not shown while the flow is playing something, or when it is empty.
  if (!subText.isEmpty() && (!fFlow || fFlow->IsPlaying() == tPlayItem::piNothing))
    SetInfoTextSub(subText);
}

void tExcBase::NotifyQuestionAndScoreChanged()
{
  fSharedRes->QuestionAndScoreChanged();
}

void tExcBase::UpdateGUIfromExSetup()
{
  // Playing the tonic is offered only when the key has a tonic type other than none.
  fGUIState->SetBooleanValue(egpCanPlayTonic, fVoiceList && fVoiceList->Key().TonicType() != tTonicType::tncNone);
  if (fExerciseState != tExerciseState::esNotSelected)
    NotifyQuestionAndScoreChanged();
  // The question counts are put in the progress bar only before the first question.
  if (NoQuestionAskedYet()) {
    fGUIState->SetIntegerValue(egpQuestionProgSupplQuestions, fExerciseStatistics->SupplementalQuestions);
    fGUIState->SetIntegerValue(egpQuestionProgFixedQuestions, fExerciseStatistics->QuestionsInLesson);
  }
  fGUIState->SetIntegerValue(egpStaffZoom, StaffZoom());
  if (fGUIState->IsVisible(tVisibleElement::ewBarLights, false))
    fGUIState->SetBooleanValue(egpFlowBarIsTone, !HasRhythm());
  // A kind that asks on show does so unless the lesson forbids it. Example mode only warns and
  // still asks.
  if (GetExerciseProperty(epPresentQuestionOnShow) && NoQuestionAskedYet() &&
      !(fCurrentLesson && fCurrentLesson->HasOption(cLessonOptionNoQuestionOnShow))) {
    if (fQuestionGenerator && fQuestionGenerator->ExampleMode())
      kvWarnInternal(QStringLiteral("tExcBase.UpdateGUIfromExSetup: NewQuestion called in ExampleMode"));
    NewQuestion();
  }
}

void tExcBase::ResetExercise()
{
  // Read before Clear so that working time can be restarted for a selected exercise.
  const bool wasTiming = fExerciseStatistics->LastStartDateTime > 0;
  try {
    fExerciseStatistics->Clear();
    fGUIState->NotifyGUI(egpQuestionProgReset);
    fGUIState->NotifyGUI(egpStopPlaying);
    if (fExerciseState != tExerciseState::esNotSelected) {
      NotifyQuestionAndScoreChanged();
      if (wasTiming)
        TimeStart();
    }
    fGUIState->SetIntegerValue(egpThumpsUpDown, 0);
    SetControlButtonCaption(0, gProgStr.Lines(205));
    // The setup is dropped, so UpdateExerciseFromExSetup warns until SetLesson or SetCustomExSetup
    // sets one again.
    fExerciseSetup = nullptr;
    if (fQuestionGenerator)
      fQuestionGenerator->Reset();
    // The user's tempo override is dropped along with the statistics.
    fUserModifiedTempo = -1;
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tExcBase.ResetExercise"), e);
  }
}

void tExcBase::ControlSettingChanged(tControlledSetting aControlSetting, bool aAllowGUIupdate)
{
  switch (aControlSetting) {
    case lsPlayToneOnClick: UpdatePlayTones(); break;
    case lsPlayCountIn:
      // A change to count-in reconfigures the player only while active. The play cursor shows
      // during count-in only for play-cursor kinds with count-in checked.
      if (fExerciseState == tExerciseState::esSelectedActive)
        ConfigureMidiPlayer(true);
      if (fVoiceList)
        fVoiceList->SheetParams().SetOption(tSheetParamsOption::soPlayCursorAtCountIn,
                                            GetExerciseProperty(epUsesPlayCursor) &&
                                                fControlSettings->GetChecked(lsPlayCountIn));
      break;
    case lsMaxPlayQuestion:
      // Button 1 is enabled only while the flow still allows a replay and the question has at
      // least one item.
      if (fControlSettings->GetAvailable(lsMaxPlayQuestion) && !GetExerciseProperty(epCanContinousQuestions) && fFlow)
        fGUIState->SetCtrlBtnEnabled(1, fFlow->CheckAllowReplay() && HasQuestionItems(1));
      break;
    case lsToneNaming:
      // Instruments are redrawn for the new tone naming only when the caller allows GUI updates.
      if (aAllowGUIupdate)
        RefreshInstruments(false);
      break;
    default: break;
  }
}

void tExcBase::UpdatePlayTones()
{
  if (fManager) {
    // Tones play on click when checked, or after an answer in kinds that always sound answers,
    // unless per-question evaluation is forced off.
    const bool playTones = fControlSettings->GetChecked(lsPlayToneOnClick) ||
                           (GetExerciseProperty(epAlwaysInputSoundWhenAnswered) && fAnswered &&
                            !fControlSettings->GetForcedOff(lsShowEvalEachQuestion));
    fManager->SetPlayTones(playTones);
    // The silent symbol follows the manager's own PlayTones value, read back after setting it.
    fGUIState->SetBooleanValue(egpSilentModeSymbol, !fManager->PlayTones());
  }
  // The control buttons are updated even without a manager.
  UpdateControlButtons();
}

void tExcBase::UpdateRhythmSettings()
{
  const bool hasRhythm = HasRhythm();
  // Without rhythm, count-in is unchecked. With rhythm, the user's stored choice is used, and true
  // when none is stored.
  if (!hasRhythm) {
    fControlSettings->SetChecked(lsPlayCountIn, false);
  } else if (fControlSettings->GetEnabled(lsPlayCountIn)) {
    bool checked = true;
    if (!ExcLoginUser().Settings().GetControlledSettingBool(lsPlayCountIn, fExerciseID, checked))
      checked = true;
    fControlSettings->SetChecked(lsPlayCountIn, checked);
  }
  // Count-in and playing the question with the metronome are available exactly when the metronome
  // is, which follows rhythm.
  fControlSettings->SetAvailable(lsMetronome, hasRhythm);
  const bool metronome = fControlSettings->GetAvailable(lsMetronome);
  fControlSettings->SetAvailable(lsPlayCountIn, metronome);
  fControlSettings->SetAvailable(lsPlayQuestionWithMetro, metronome);
  if (fGUIState->IsVisible(tVisibleElement::ewBarLights, false))
    fGUIState->SetBooleanValue(egpFlowBarIsTone, !hasRhythm);
}

void tExcBase::RefreshInstruments(bool aShowEvaluationAnimation)
{
  try {
    // Without a manager there is nothing to refresh; errors are shown rather than passed to the
    // caller.
    if (fManager)
      fManager->Refresh(aShowEvaluationAnimation);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tExcBase.RefreshInstruments"), e);
  }
}
