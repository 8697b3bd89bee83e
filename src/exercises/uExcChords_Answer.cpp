// tExcTonesId: the answer from the edit-voice manager, evaluation and recording, the answer shown
// against the question, and the texts of the exercise screen.

#include "exercises/uExcChords.h"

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
#include "theory/uKey.h"
#include "theory/uNote.h"
#include "theory/uNote_PlayType.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <stdexcept>
#include <typeinfo>

namespace {

using enum tControlledSetting;
using enum tExerciseID;

}  // namespace

void tExcTonesId::ManagerEvent(QObject* aSender, tManagerEvent aEvent, tInstData aDataObject, int aDataInteger)
{
  // Any exception from the base handler or from the reactions is shown in a message and stops
  // here; it never reaches the manager that raised the event. The base handler always runs first.
  // After that, a voice change matters only while the question is unanswered, and a lead-in
  // request plays the tonic.
  try {
    tExcBase::ManagerEvent(aSender, aEvent, aDataObject, aDataInteger);
    if (aEvent == tManagerEvent::meVoiceChanged && !Answered())
      DoEditVoiceChanged();
    else if (aEvent == tManagerEvent::mePlayLeadIn)
      DoPlayTonic();
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException,
                    OSFormat(QStringLiteral("tExcTonesId.ManagerEvent: Event:%d"), {int(Ord(aEvent))}), e);
  }
}

void tExcTonesId::DoEditVoiceChanged()
{
  // The index is checked and reset first, so EditVoice below refers to the current answer voice or
  // returns nullptr.
  CheckEditVoiceIndex(QStringLiteral("tExcTonesId.DoEditVoiceChanged"), true, true);
  tVoiceEdit* answer = EditVoice();
  if (!answer)
    return;
  UpdateInfoText();
  const bool empty = answer->Count() == 0;
  // Button 2 plays the entered tones, so it needs tones and a manager that plays them. Without a
  // manager it keeps its state.
  if (tMngrEditVoice* manager = InstrumentManager())
    GUIState().SetCtrlBtnEnabled(2, manager->PlayTones() && !empty);
  const auto& buttons = GUIState().CtrlBtnSettings();
  // Taken before button 3 changes, so focus moves to button 3 only at the moment it turns from
  // disabled to enabled. An emptied answer takes focus off button 3 and onto button 1.
  const bool wasEnabled = buttons.ButtonSettings[3].Enabled;
  GUIState().SetCtrlBtnEnabled(3, !empty);
  if (empty && buttons.FocusedButtonIndex == 3)
    GUIState().SetCtrlBtnFocus(1);
  else if (!wasEnabled && !empty)
    GUIState().SetCtrlBtnFocus(3);
  // Auto-evaluation runs only when the evaluator reports that this answer against its question
  // voice meets the chosen auto type. When per-question evaluation is forced off, the call is
  // queued, so it runs after this manager event has returned.
  const tAutoAnswerFileV6 autoType = ControlSettings().AutoEvaluateType();
  if (autoType != tAutoAnswerFileV6::aaDisabled && AnswerEvaluator() &&
      AnswerEvaluator()->CheckAutoEvaluation(autoType, answer, GetQuestionVoice(answer))) {
    if (ControlSettings().GetForcedOff(lsShowEvalEachQuestion))
      QueueEvaluateAnswer();
    else
      EvaluateAnswer();
  }
}

void tExcTonesId::QueueEvaluateAnswer()
{
  if (!qApp) {
    kvWarnInternal(QStringLiteral("tExcTonesId.DoEditVoiceChanged: no application to queue the evaluation"));
    return;
  }
  // The lambda keeps only a weak reference and a copy of the question serial. It does nothing once
  // fLifeToken is released or its pointer cleared, or once a later question has changed
  // fQuestionSerial.
  std::weak_ptr<tExcTonesId*> token = fLifeToken;
  const uint64_t question = fQuestionSerial;
  QMetaObject::invokeMethod(
      qApp,
      [token, question] {
        const std::shared_ptr<tExcTonesId*> alive = token.lock();
        if (!alive || !*alive)
          return;
        tExcTonesId* exercise = *alive;
        // The state is checked again when the call runs, because the user may have deselected the
        // exercise or answered in the meantime.
        if (exercise->ExerciseState() == tExerciseState::esNotSelected || exercise->Answered() ||
            exercise->fQuestionSerial != question)
          return;
        exercise->EvaluateAnswer();
      },
      Qt::QueuedConnection);
}

void tExcTonesId::EvaluateAnswer()
{
  tBasicAnswerEvaluator* evaluator = AnswerEvaluator();
  if (!evaluator) {
    kvWarnInternal(QStringLiteral("tExcTonesId.EvaluateAnswer: AnswerEvaluator not assigned"));
    return;
  }
  // step names the last stage reached, for the failure message. recorded and buttonsChanged decide
  // what the handler undoes.
  int step = 0;
  bool recorded = false;
  bool buttonsChanged = false;
  try {
    CheckEditVoiceIndex(QStringLiteral("tExcTonesId.EvaluateAnswer"), true, true);
    step = 1;
    // Playback, the flow and both question timers are stopped even when the question turns out to
    // be answered already.
    if (gMidiPlayer)
      gMidiPlayer->ClearAll(true, true);
    step = 2;
    if (Flow())
      Flow()->PlayingStopped();
    SharedRes().SetAnswerTimeLimitTimerEnabled(false);
    SharedRes().SetAutoRepeatQuestionTimerEnabled(false);
    step = 3;
    tMngrEditVoice* manager = InstrumentManager();
    if (manager)
      manager->ForceEndDrag(true);
    // Returning here after the stops makes a repeated or late call harmless.
    if (Answered())
      return;
    // Checked before anything changes, so that a wrong evaluator leaves the question open.
    auto* listEvaluator = dynamic_cast<tAEQuestionList*>(evaluator);
    kvAssert(listEvaluator != nullptr, QStringLiteral("AnswerEvaluator is not tAEQuestionList"));
    tVoiceListEdit* list = GetVoiceList();
    tVoiceEdit* answer = EditVoice();
    if (!list || !answer)
      return;
    step = 4;
    const bool evalOff = ControlSettings().GetForcedOff(lsShowEvalEachQuestion);
    buttonsChanged = true;
    // Button 1 stays enabled only when evaluation is shown per question. Button 3 is disabled so
    // the same answer cannot be submitted again, and focus goes to button 0.
    GUIState().SetCtrlBtnEnabled(0, true);
    GUIState().SetCtrlBtnEnabled(1, !evalOff);
    if (!evalOff)
      GUIState().SetCtrlBtnEnabled(2, answer->Count() > 0);
    GUIState().SetCtrlBtnEnabled(3, false);
    GUIState().SetCtrlBtnFocus(0);
    step = 5;
    const float score = float(evaluator->Evaluate(answer, *list));
    // Only a score above 99 counts as correct. For example, 100 and 99.5 count, 99 does not.
    SetCorrectAnswer(score > 99.0f);
    fEvaluationText = evaluator->EvaluationMessage;
    step = 6;
    // Answered and recorded together: a failure before the recording leaves the question open.
    SetAnswered(true);
    step = 7;
    try {
      // The statistics take the chord ID of the question and the ID of the identified answer from
      // the list evaluator checked above. If this throws, Answered is cleared again before the
      // exception is rethrown.
      Stats().QuestionIsNowAnswered(score, listEvaluator->QuestionChordID, listEvaluator->AnswerID);
    } catch (...) {
      SetAnswered(false);
      throw;
    }
    recorded = true;
    // The repeat timer was switched off at the start, so finding it on here is reported and it is
    // switched off again.
    if (SharedRes().AutoRepeatQuestionTimerEnabled()) {
      kvWarnInternal(QStringLiteral("tExcTonesId.EvaluateAnswer: fSharedRes.AutoRepeatQuestionTimerEnabled: true"));
      SharedRes().SetAutoRepeatQuestionTimerEnabled(false);
    }
    step = 8;
    UpdateInfoText();
    step = 9;
    ShowEvaluationFeedback();
    step = 10;
    NotifyQuestionAndScoreChanged();
    step = 11;
    SetShowAnswer(true);
    if (Stats().AnswerIsStored)
      Stats().StoreAnswerDetails(*list, ControlSettings().UpperInstrument(), ControlSettings().LowerInstrument(),
                                 fEvaluationText);
    step = 12;
    // With per-question evaluation off, the answer is hidden again right after being shown, and
    // the staves are reset for the next question.
    if (evalOff) {
      SetShowAnswerVoice(false, answer);
      PrepareVoiceList(nullptr, true, {});
    }
    RefreshInstruments(true);
    step = 13;
    SharedRes().SetAutoNewQuestionTimerEnabled(CanAutoNewQuestion());
    step = 14;
    UpdateQuestionProgressResult();
  } catch (const std::exception& e) {
    // This applies only when the buttons were already switched but the answer was not recorded.
    // Button 0 goes back to its customised-exercise state and button 3 is re-enabled for a
    // non-empty answer, so the user can evaluate again.
    if (!recorded && buttonsChanged) {
      // The answer can still be evaluated.
      tVoiceEdit* answer = EditVoice();
      GUIState().SetCtrlBtnEnabled(0, IsCustomizedExercise());
      GUIState().SetCtrlBtnEnabled(3, answer && answer->Count() > 0);
    }
    OSShowException(tOSMessageType::omtException,
                    OSFormat(QStringLiteral("tExcTonesId.EvaluateAnswer: Step:%d failed AnswerEvaluator:%s"),
                             {step, QString::fromLatin1(typeid(*evaluator).name())}),
                    e);
  }
}

void tExcTonesId::SetShowAnswer(bool aValue)
{
  // Showing requires an answered question. Hiding is always allowed.
  if (aValue && !Answered()) {
    kvWarnInternal(QStringLiteral("tExcTonesId.SetShowAnswer: not Answered"));
    return;
  }
  try {
    CheckEditVoiceIndex(QStringLiteral("tExcTonesId.SetShowAnswer"), false, true);
    SetShowAnswerVoice(aValue, EditVoice());
    // SetLimitedVoice does nothing in this class. Subclasses use it to restrict the voice after it
    // is shown or hidden.
    SetLimitedVoice();
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tExcTonesId.SetShowAnswer"), e);
  }
}

void tExcTonesId::SetShowAnswerVoice(bool aValue, tVoiceEdit* aVoice)
{
  try {
    CheckEditVoiceIndex(QStringLiteral("tExcTonesId.SetShowAnswerVoice"), false, true);
    tVoiceListEdit* list = GetVoiceList();
    if (!list || !aVoice)
      return;
    tVoiceStaff* question = GetQuestionVoice(aVoice);
    // The result voice is looked up only for exercises that have one (fHasResultVoice).
    tVoiceStaff* result = fHasResultVoice ? GetRelatedResultVoice(aVoice) : nullptr;
    tSheetParams& sheet = list->SheetParams();
    const int staveCount = sheet.Staves().Count();
    if (!aValue) {
      if (result) {
        result->SetVisible(false);
        result->Clear();
      }
      sheet.SetStaveLabel(aVoice->StaffDestStave(), QString(), tLabelStyle::lsNone);
      if (question) {
        // The question's stave label is cleared only when its stave index lies inside the sheet's
        // staves.
        if (question->StaffDestStave() < staveCount)
          sheet.SetStaveLabel(question->StaffDestStave(), QString(), tLabelStyle::lsNone);
        question->SetVisible(false);
      }
      return;
    }
    if (!question)
      return;
    // For a correct answer the answer stave is labelled with the question's name. The result
    // voice, when there is one, gets a copy of the question.
    if (GetCorrectAnswer(aVoice)) {
      sheet.SetStaveLabel(aVoice->StaffDestStave(), GetQuestionName(true, true), tLabelStyle::lsCorrect);
      if (result) {
        result->Clear();
        result->AddVoice(question);
      }
      return;
    }
    // For the chord progression, the answer and question are shown combined whenever a result
    // voice exists. For the other exercises this depends on whether the question voice is set as
    // block chords.
    const bool combined = ExerciseID() == excChordProg ? result != nullptr : question->StaffBlockChords();
    if (!combined) {
      question->SetVisible(true);
      // The result voice combines the two voices only when the answer is sorted. Its automatic
      // calculation is switched off first.
      if (aVoice->Sorted() && result) {
        result->SetAutoCalculateEnabled(false);
        result->CombineVoices(aVoice, question, QString(), QString());
      }
      if (aVoice->Count() > 0) {
        QString name = GetUseranswerName(false, true, true);
        // That text is the default returned by tExcTonesId::GetUseranswerName, which names no
        // chord. It is replaced by "?" so the label under the chord does not repeat the stave
        // label.
        if (name == gProgStr.Lines(1815))
          name = QStringLiteral("?");
        tNote* first = aVoice->Items(0);
        // Centred under the chord it names.
        first->SetNoteLabel(name, tLabelStyle::lsWrong, tVerticalAlignment::vaBottom, tHorizontalAlignment::haCenter);
        if (first->NoteLabel())
          first->NoteLabel()->SetAlignOnStave(true);
      }
      if (question->Count() > 0) {
        tNote* first = question->Items(0);
        first->SetNoteLabel(GetQuestionName(true, true), tLabelStyle::lsCorrect, tVerticalAlignment::vaBottom,
                            tHorizontalAlignment::haCenter);
        if (first->NoteLabel())
          first->NoteLabel()->SetAlignOnStave(true);
      }
      sheet.SetStaveLabel(aVoice->StaffDestStave(), gProgStr.Lines(1815), tLabelStyle::lsWrong);
      sheet.SetStaveLabel(question->StaffDestStave(), gProgStr.Lines(1816), tLabelStyle::lsCorrect);
    } else if (result) {
      // In the combined view both names go into the result voice. The answer voice is hidden and
      // the result takes its place.
      result->BeginUpdate();
      result->CombineVoices(aVoice, question, GetUseranswerName(false, true, true), GetQuestionName(true, true));
      result->EndUpdate();
      aVoice->SetVisible(false);
      result->SetVisible(true);
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tExcTonesId.SetShowAnswerVoice"), e);
  }
}

// ---------------------------------------------------------------------------------------------
// Texts

void tExcTonesId::UpdateInfoText()
{
  try {
    // The base text is set first. The returns below keep it when there is no open question.
    tExcBase::UpdateInfoText();
    // Before the first question the start text stands: the hints speak of a question.
    if (NoQuestionAskedYet() || IsQuestionAnswered())
      return;
    SetInfoText(GetInfoText());
    // The sub-line with hints or entered tones is shown only while nothing is playing, or when
    // there is no flow.
    if (!Flow() || Flow()->IsPlaying() == tPlayItem::piNothing)
      SetInfoTextSub(GetQuestionExtraText());
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tExcTonesId.UpdateInfoText"), e);
  }
}

QString tExcTonesId::GetInfoText()
{
  // Once answered, the line shows the exercise title. Exercise IDs without a hint of their own
  // fall through to "ERROR".
  if (Answered())
    return gProgStr.ExerciseTitle(ExerciseID());
  switch (ExerciseID()) {
    case excChordId: return gProgStr.Lines(211);
    case excIntvalId: return gProgStr.Lines(411);
    case excChordInv: return gProgStr.Lines(1411);
    case excScaleId: return gProgStr.Lines(1611);
    case excMelodyDict: return gProgStr.Lines(1811);
    case excChordProg: return gProgStr.Lines(2008);
    default: return QStringLiteral("ERROR");
  }
}

QString tExcTonesId::GetQuestionExtraText()
{
  CheckEditVoiceIndex(QStringLiteral("tExcTonesId.GetQuestionExtraText"), true, true);
  tVoiceEdit* answer = EditVoice();
  if (!answer)
    return QString();
  // While the user has entered no tones beyond the preselected ones, a first-tone hint appears. It
  // needs lsShowFirstTone checked and answer instruments other than multiple choice alone, and its
  // text depends on whether the question plays harmonically.
  if (answer->GetNonPreSelectedCount() <= 0) {
    const tAnswerInstruments instruments = ControlSettings().GetAnswerInstruments();
    if (ControlSettings().GetChecked(lsShowFirstTone) &&
        instruments != tAnswerInstruments{tAnswerInstrument::aiMultipleChoice}) {
      const bool harmonic = VoiceList() && VoiceList()->Playtype().PlayChoice() == tPlayMethodFileV6::pcHarmonic;
      return gProgStr.Lines(harmonic ? 213 : 212);
    }
    return QString();
  }
  return GetSelectedToneNameList(true);
}

QString tExcTonesId::GetQuestionPlayText()
{
  return gProgStr.Lines(833);
}

QString tExcTonesId::GetSelectedToneNameList(bool /*aFormatted*/)
{
  // aFormatted is ignored here. The names are produced inside TextWithToneNamesShown.
  CheckEditVoiceIndex(QStringLiteral("tExcTonesId.GetSelectedToneNameList"), false, true);
  tVoiceEdit* answer = EditVoice();
  if (!answer) {
    kvWarnInternal(QStringLiteral("tExcTonesId.GetSelectedToneNameList: EditVoice not assigned"));
    return QString();
  }
  return TextWithToneNamesShown([&] { return answer->GetToneNameList(); });
}

// Returns an empty name, so correct-answer and question labels stay blank unless a subclass names
// the question.
QString tExcTonesId::GetQuestionName(bool, bool)
{
  return QString();
}

// This default text is also what SetShowAnswerVoice compares against to decide on "?".
QString tExcTonesId::GetUseranswerName(bool, bool, bool)
{
  return gProgStr.Lines(1815);
}
