// Dictation: what the answer voices report, evaluating and recording the answer, the correct
// voice shown under a wrong answer, the voices that limit the instruments and the texts.

#include "exercises/uExcDictation.h"

#include "engine/uAnswerEvaluators.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Text.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "input/uMngr.h"
#include "score/uSheet.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceLists.h"
#include "sound/uMidiPlayer.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cmath>
#include <stdexcept>

namespace {

using enum tControlledSetting;
using enum tVoiceRole;
using enum tLabelStyle;

const QString cCRLF = QStringLiteral("\r\n");

}  // namespace

// ---------------------------------------------------------------------------------------------
// Manager events

void tExcDictation::ManagerEvent(QObject* aSender, tManagerEvent aEvent, tInstData aDataObject, int aDataInteger)
{
  // The base runs first for every event, so the dictation reactions below see the state after the
  // base has handled the event.
  tExcBase::ManagerEvent(aSender, aEvent, aDataObject, aDataInteger);
  // Events of another manager were refused by the base (and the manager may have gone).
  if (!fManager || aSender != static_cast<QObject*>(fManager))
    return;
  // An exception from any handler is caught here and reported with the event's ordinal, so it does
  // not escape back into the manager that sent the event.
  try {
    switch (aEvent) {
      case tManagerEvent::meVoiceChanged:
        // Melodic answers are rechecked on each edit until the question is answered; rhythm edits
        // and edits after evaluation trigger nothing here.
        if (IsMelodic() && !fAnswered)
          DoAnswerVoiceChanged();
        break;
      case tManagerEvent::mePlayLeadIn:
        // The lead-in plays the tonic only in melodic dictation; in rhythm dictation this event
        // does nothing here.
        if (IsMelodic())
          DoPlayTonic();
        break;
      case tManagerEvent::meSoloSelectedVoiceChanged: SoloSelectedVoiceChanged(); break;
      case tManagerEvent::meStopPlaybackAnswer: StopPlaybackAnswer(); break;
      default: break;
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException,
                    OSFormat(QStringLiteral("tExcDictation.ManagerEvent: Event:%d"), {int(Ord(aEvent))}), e);
  }
}

// Keeps button 3 enabled exactly while an answer is entered and moves focus between buttons 1 and
// 3. In melodic dictation with auto-evaluation on, it then evaluates once the evaluator accepts
// the selected answer voice against its question voice.
void tExcDictation::DoAnswerVoiceChanged()
{
  if (!IsMelodic())
    return;
  UpdateInfoText();
  const bool entered = AnswerEntered();
  UpdateControlButtons();
  // This is read before enabling so that focus jumps to button 3 only when it changes from
  // disabled to enabled, not on every edit.
  const bool wasEnabled = fGUIState->CtrlBtnSettings().ButtonSettings[3].Enabled;
  fGUIState->SetCtrlBtnEnabled(3, entered);
  // Focus cannot stay on a button that has just been disabled, so button 1 takes it.
  if (!entered && fGUIState->CtrlBtnSettings().FocusedButtonIndex == 3)
    fGUIState->SetCtrlBtnFocus(1);
  if (entered && !wasEnabled)
    fGUIState->SetCtrlBtnFocus(3);
  // Auto-evaluation stops here when HasRhythm() holds, when the auto-evaluate type is disabled, or
  // when there is no voice list.
  if (HasRhythm() || fControlSettings->AutoEvaluateType() == tAutoAnswerFileV6::aaDisabled || !fVoiceList)
    return;
  tVoiceEdit* answer = fVoiceList->AnswerVoiceSelected();
  if (!answer) {
    kvWarnInternal(QStringLiteral("tExcDictation.DoAnswerVoiceChanged: AnswerVoice not assigned"));
    return;
  }
  tVoiceStaff* question = GetQuestionVoice(answer);
  if (!question) {
    kvWarnInternal(QStringLiteral("tExcDictation.DoAnswerVoiceChanged: QuestionVoice not assigned"));
    return;
  }
  // The evaluator decides, from the auto-evaluate type, whether this answer voice should be
  // evaluated now against its question voice.
  if (!fAnswerEvaluator || !fAnswerEvaluator->CheckAutoEvaluation(fControlSettings->AutoEvaluateType(), answer, question))
    return;
  // When per-question evaluation display is not forced off, evaluation runs at once; otherwise it
  // is queued as described below.
  if (!fControlSettings->GetForcedOff(lsShowEvalEachQuestion)) {
    EvaluateAnswer();
    return;
  }
  // After the current manager event; only while this exercise is still selected and the same
  // question is still waiting for its answer.
  const std::weak_ptr<char> alive = fAlive;
  // The serial captured here lets the queued call drop out if a new question was made in between:
  // serial 7 is captured, fQuestionSerial becomes 8 before the call runs, and no evaluation
  // happens.
  const int serial = fQuestionSerial;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [this, alive, serial] {
        // The weak pointer is checked before anything touches this. If the exercise has been
        // destroyed, fAlive's owner is gone and the lambda must not use this.
        if (alive.expired())
          return;
        if (fExerciseState == tExerciseState::esNotSelected || fAnswered || fQuestionSerial != serial)
          return;
        EvaluateAnswer();
      },
      Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------------
// Evaluation

void tExcDictation::EvaluateAnswer()
{
  if (!fAnswerEvaluator) {
    kvWarnInternal(QStringLiteral("tExcDictation.EvaluateAnswer: AnswerEvaluator not assigned"));
    return;
  }
  // Both kinds share one evaluator member. This check that its dynamic type matches the kind keeps
  // the static_casts in EvaluateMelodic and EvaluateRhythm valid.
  const bool rightType = IsMelodic() ? dynamic_cast<tAEMelodyDictation*>(fAnswerEvaluator.get()) != nullptr
                                     : dynamic_cast<tAERhythmDictation*>(fAnswerEvaluator.get()) != nullptr;
  if (!rightType) {
    kvWarnInternal(QStringLiteral("tExcDictation.EvaluateAnswer: AnswerEvaluator wrong type"));
    return;
  }
  ResetPlayCursor();
  if (IsMelodic())
    EvaluateMelodic();
  else
    EvaluateRhythm();
}

// Playback, the timers and any drag are stopped even when the question is already answered, and
// scoring happens only once. The step variable records the stage reached so that a failure message
// names it.
void tExcDictation::EvaluateMelodic()
{
  auto& evaluator = static_cast<tAEMelodyDictation&>(*fAnswerEvaluator);
  int step = 0;
  bool answeredHere = false;
  bool recorded = false;
  try {
    step = 1;
    if (gMidiPlayer)
      gMidiPlayer->ClearAll(true, true);
    step = 2;
    if (fFlow)
      fFlow->PlayingStopped();
    fSharedRes->SetAnswerTimeLimitTimerEnabled(false);
    fSharedRes->SetAutoRepeatQuestionTimerEnabled(false);
    step = 3;
    if (tMngrTimedCursor* manager = GetManager())
      manager->ForceEndDrag(true);
    // A repeated call ends here, after playback, the timers and the drag have already been
    // cleared.
    if (fAnswered)
      return;
    step = 4;
    fGUIState->SetCtrlBtnEnabled(0, true);
    // Button 1 stays usable only while per-question evaluation display is not forced off.
    fGUIState->SetCtrlBtnEnabled(1, !fControlSettings->GetForcedOff(lsShowEvalEachQuestion));
    fGUIState->SetCtrlBtnEnabled(3, false);
    fGUIState->SetCtrlBtnFocus(0);
    UpdateControlButtons();
    step = 5;
    evaluator.SkipFirstTone = false;
    // Melodic answers are compared by absolute pitch, and the first tone is included.
    evaluator.NoteIdentification = tNoteIdentificationFileV6::niAbsolute;
    const int score = evaluator.Evaluate(*fVoiceList);
    // Only a score of exactly 100 counts as correct; 99 does not.
    fCorrectAnswer = score == 100;
    fEvaluationText = evaluator.EvaluationMessage;
    step = 6;
    // This is set before SetAnswered so that the catch block knows whether it has to undo the
    // answered state.
    answeredHere = true;
    SetAnswered(true);
    if (fSharedRes->AutoRepeatQuestionTimerEnabled())
      kvWarnInternal(QStringLiteral("tExcDictation.EvaluateAnswer: fSharedRes.AutoRepeatQuestionTimerEnabled: true"));
    fSharedRes->SetAutoRepeatQuestionTimerEnabled(false);
    step = 7;
    // Once the statistics hold the result, the answer counts as recorded, and a later failure no
    // longer reopens it.
    fExerciseStatistics->QuestionIsNowAnswered(float(score), GetTempo(false));
    recorded = true;
    step = 8;
    UpdateInfoText();
    step = 9;
    ShowEvaluationFeedback();
    step = 10;
    NotifyQuestionAndScoreChanged();
    step = 11;
    SetShowAnswer(true);
    if (fExerciseStatistics->AnswerIsStored)
      fExerciseStatistics->StoreAnswerDetails(*fVoiceList, fControlSettings->UpperInstrument(),
                                              fControlSettings->LowerInstrument(), fEvaluationText);
    // With per-question display forced off, the voice list is prepared again; otherwise only the
    // sheet options are refreshed.
    if (fControlSettings->GetForcedOff(lsShowEvalEachQuestion))
      PrepareVoiceList(nullptr, false, {});
    else
      UpdateSheetOptions();
    step = 12;
    RefreshInstruments(true);
    step = 13;
    fSharedRes->SetAutoNewQuestionTimerEnabled(CanAutoNewQuestion());
    step = 14;
    UpdateQuestionProgressResult();
  } catch (const std::exception& e) {
    // An answer that was not recorded is still open: the user can evaluate it again.
    if (!recorded) {
      fCorrectAnswer = false;
      if (answeredHere)
        SetAnswered(false);
      fGUIState->SetCtrlBtnEnabled(3, true);
    }
    OSShowException(tOSMessageType::omtException,
                    OSFormat(QStringLiteral("tExcDictation.EvaluateAnswer: Step:%d failed"), {step}), e);
  }
}

// Follows the same flow as the melodic evaluation in a different order. The answered state is set
// before scoring, note length is evaluated according to the setting, and the base EvaluateAnswer
// runs only after the result is recorded.
void tExcDictation::EvaluateRhythm()
{
  if (fAnswered)
    return;
  auto& evaluator = static_cast<tAERhythmDictation&>(*fAnswerEvaluator);
  bool recorded = false;
  try {
    fSharedRes->SetAnswerTimeLimitTimerEnabled(false);
    fSharedRes->SetAutoRepeatQuestionTimerEnabled(false);
    fGUIState->SetCtrlBtnEnabled(1, !fControlSettings->GetForcedOff(lsShowEvalEachQuestion));
    fGUIState->SetCtrlBtnEnabled(2, true);
    fGUIState->SetCtrlBtnEnabled(3, false);
    fGUIState->SetCtrlBtnEnabled(0, true);
    fGUIState->SetCtrlBtnFocus(0);
    // Because the answered state is set before scoring, a failure before recording undoes it in
    // the catch block.
    SetAnswered(true);
    evaluator.EvaluateNoteLength = fControlSettings->GetChecked(lsEvaluateLength);
    const int score = evaluator.Evaluate(*fVoiceList);
    fEvaluationText = evaluator.EvaluationMessage;
    fExerciseStatistics->QuestionIsNowAnswered(float(score), GetTempo(false));
    recorded = true;
    tExcBase::EvaluateAnswer();
    UpdateInfoText();
    SetShowAnswer(true);
    RefreshInstruments(false);
    if (fExerciseStatistics->AnswerIsStored)
      fExerciseStatistics->StoreAnswerDetails(*fVoiceList, fControlSettings->UpperInstrument(),
                                              fControlSettings->LowerInstrument(), fEvaluationText);
    UpdateSheetOptions();
    ShowEvaluationFeedback();
    NotifyQuestionAndScoreChanged();
    if (CanAutoNewQuestion())
      fSharedRes->SetAutoNewQuestionTimerEnabled(true);
  } catch (const std::exception& e) {
    if (!recorded) {
      SetAnswered(false);
      fGUIState->SetCtrlBtnEnabled(3, true);
    }
    // This path has no step counter, so the message always reports step 0.
    OSShowException(tOSMessageType::omtException,
                    OSFormat(QStringLiteral("tExcDictation.EvaluateAnswer: Step:%d failed"), {0}), e);
  }
}

// Melodic correctness comes from the base. Rhythm correctness comes from the last recorded score
// rounded to the nearest integer, so 99.6 counts as correct and 99.4 does not.
bool tExcDictation::GetCorrectAnswer(tVoiceEdit* aAnswerVoice)
{
  if (IsMelodic())
    return tExcBase::GetCorrectAnswer(aAnswerVoice);
  return std::nearbyint(fExerciseStatistics->LastResult.Score) == 100;
}

// ---------------------------------------------------------------------------------------------
// Showing the answer

void tExcDictation::SetShowAnswer(bool aValue)
{
  // Showing is refused before the answer is evaluated; hiding is allowed at any time.
  if (aValue && !fAnswered) {
    kvWarnInternal(QStringLiteral("tExcDictation.SetShowAnswer: not Answered"));
    return;
  }
  try {
    // Applies the show action to every answer-role voice. Melodic exercises then recompute which
    // voices limit the instruments.
    DoIterateAllVoiceRole(vrAnswer, cIterShowAnswerVoice, aValue);
    if (IsMelodic())
      SetLimitedVoice();
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tExcDictation.SetShowAnswer"), e);
  }
}

// On hide, removes the labels of both staves and hides the question voice. On show, labels a
// correct answer's staff, or inserts a staff under a wrong answer and moves the question voice
// into it. Last, the answer voice is set to modify-only according to aValue.
void tExcDictation::SetShowAnswerVoice(bool aValue, tVoiceEdit* aVoice)
{
  if (!aVoice) {
    kvWarnInternal(QStringLiteral("tExcDictation.SetShowAnswerVoice: AnswerVoice not assigned"));
    return;
  }
  tVoiceStaff* question = GetQuestionVoice(aVoice);
  if (!question) {
    kvWarnInternal(QStringLiteral("tExcDictation.SetShowAnswerVoice: QuestionVoice not assigned"));
    return;
  }
  try {
    tSheetParams& sheet = fVoiceList->SheetParams();
    tSystem& staves = sheet.Staves();
    if (!aValue) {
      // Stave indices outside 0 to Count()-1 are skipped, so no label removal is attempted on a
      // stave that does not exist.
      for (const int stave : {int(aVoice->StaffDestStave()), int(question->StaffDestStave())})
        if (stave >= 0 && stave < staves.Count())
          sheet.RemoveStaveLabel(tStaveVoiceType::svtNormal, stave);
      question->SetVisible(false);
    } else if (GetCorrectAnswer(aVoice)) {
      sheet.SetStaveLabel(aVoice->StaffDestStave(), gProgStr.Lines(1816), lsCorrect);
    } else {
      const int index = aVoice->StaffDestStave();
      // The new staff takes the answer staff's clef for a melody, a percussion line for a clapped
      // rhythm, and the G clef otherwise.
      tClefType clef = tClefType::ctG;
      if (IsMelodic()) {
        if (index >= 0 && index < staves.Count()) {
          if (staves.Items(index)->IsPartOfGrandStaff())
            kvWarnInternal(QStringLiteral("tExcDictation.SetShowAnswerVoice: IsPartOfGrandStaff not supported"));
          clef = staves.Items(index)->ClefType();
        }
      } else if (question->MidiProfile() == tVoiceMidiProfile::vmpClap) {
        clef = tClefType::ctPercussionLine;
      }
      // With the answer on stave 2, the correct voice goes to stave 3, and visible voices that
      // were on stave 3 or lower move down by one.
      staves.InsertStave(index + 1, clef, tStaveGroupType::sgtNotGrouped);
      // The correct voice goes directly below the answer; the lower visible voices move down.
      for (int i = 0; i < fVoiceList->Count(); ++i) {
        tVoiceStaff* voice = fVoiceList->Items(i);
        // The question voice is excluded because it is placed on the new stave next, rather than
        // being shifted.
        if (voice != question && voice->Visible() && voice->StaffDestStave() >= index + 1)
          voice->SetStaffDestStave(voice->StaffDestStave() + 1);
      }
      question->SetStaffDestStave(index + 1);
      // For a rhythm that is not clapped, the staff contents are refreshed and the voice list
      // chooses the clefs, which replaces the G clef set at insertion.
      if (!IsMelodic() && question->MidiProfile() != tVoiceMidiProfile::vmpClap) {
        fVoiceList->UpdateStavesContentsInfo(true);
        fVoiceList->AutoSetClefOfStaves(tClefType::ctNoClef, -1);
      }
      question->SetVisible(true);
      if (IsMelodic() && aVoice->Sorted())
        kvWarnInternal(QStringLiteral("tExcDictation.SetShowAnswerVoice: AnswerVoice is Sorted"));
      sheet.SetStaveLabel(index, gProgStr.Lines(1815), lsWrong);
      sheet.SetStaveLabel(index + 1, gProgStr.Lines(1816), lsCorrect);
    }
    aVoice->SetModifyOnly(aValue);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tExcDictation.SetShowAnswerVoice"), e);
  }
}

// Answer voices always limit the instruments. Question voices join only after a wrong answer,
// which is when they are shown as the correct voice.
void tExcDictation::SetLimitedVoice()
{
  if (!IsMelodic() || !fVoiceList)
    return;
  const bool answeredWrong = fAnswered && !fCorrectAnswer;
  for (int i = 0; i < fVoiceList->Count(); ++i) {
    tVoiceStaff* voice = fVoiceList->Items(i);
    voice->SetIncludeInLimited(voice->VoiceRole() == vrAnswer ||
                               (voice->VoiceRole() == vrQuestion && answeredWrong));
  }
}

// ---------------------------------------------------------------------------------------------
// Texts

void tExcDictation::UpdateInfoText()
{
  try {
    tExcBase::UpdateInfoText();
    // Before the first question the start text stands: the hints speak of a question.
    if (NoQuestionAskedYet() || IsQuestionAnswered())
      return;
    SetInfoText(GetInfoText());
    if (IsMelodic()) {
      // The melodic sub text is set only when there is no flow or the flow is playing nothing.
      if (!fFlow || fFlow->IsPlaying() == tPlayItem::piNothing)
        SetInfoTextSub(GetQuestionExtraText());
    } else {
      SetInfoTextSub(gProgStr.Lines(1106) + cCRLF + gProgStr.Lines(1807));
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tExcDictation.UpdateInfoText"), e);
  }
}

QString tExcDictation::GetInfoText()
{
  // Once the question is answered, the exercise title replaces the instruction.
  if (fAnswered)
    return gProgStr.ExerciseTitle(fExerciseID);
  return gProgStr.Lines(IsMelodic() ? 1811 : 1104);
}

QString tExcDictation::GetQuestionExtraText()
{
  return IsMelodic() ? gProgStr.Lines(1807) : QString();
}

QString tExcDictation::GetQuestionPlayText()
{
  if (!IsMelodic())
    return QString();
  QString text = gProgStr.Lines(1802);
  const QString extra = GetQuestionExtraText();
  // The extra text is appended on its own line only when it is non-empty, so an empty extra adds
  // no line break.
  if (!extra.isEmpty())
    text += cCRLF + extra;
  return text;
}

QString tExcDictation::GetSelectedToneNameList()
{
  // Only an editable voice list has an edit voice; any other list type produces the warning and an
  // empty string.
  auto* list = dynamic_cast<tVoiceListEdit*>(fVoiceList.get());
  tVoiceEdit* edit = list ? list->EditVoice() : nullptr;
  if (!edit) {
    kvWarnInternal(QStringLiteral("tExcDictation.GetSelectedToneNameList: EditVoice not assigned"));
    return QString();
  }
  const QString names = edit->GetToneNameList();
  // Name lists shorter than 70 characters are wrapped in a formatted text; longer ones are
  // returned as they are.
  if (names.length() < 70)
    return OSFormat(gProgStr.Lines(269), {names});
  return names;
}
