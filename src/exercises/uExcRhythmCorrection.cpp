// Rhythm error detection: the question cycle, playing the changed and the unchanged rhythm, and
// scoring the user's marks against the generator's changes.

#include "exercises/uExcRhythmCorrection.h"

#include "engine/uVoiceGeneratorRhythm.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Text.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "input/uMngr.h"
#include "score/uSheet.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceLists.h"
#include "setup/uExSetup.h"
#include "sound/uMidiPlayer.h"
#include "theory/uNote_PlayType.h"
#include "theory/uTimeSignature.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

using enum tPlayItem;
using enum tControlledSetting;
using enum tVoiceRole;

// Runs the rhythm-correction exercise on top of tExcBase. The voice list holds an editable voice
// on stave 0 and a question voice named by the constant below. A new question fills both through
// the generator and plays the question voice at once. Control buttons 0 to 3 move through states
// set here: only button 0 after a reset, the play buttons while a question is open, evaluate once
// playback stops, and button 0 again after the evaluation. EvaluateAnswer scores the marks on the
// edit voice against the generator's change set, then moves the question voice onto a second
// stave. The answered flag also makes the edit voice read-only, so marks can change only while a
// question is open.
const QString cQuestionVoiceName = QStringLiteral("QuestionVoiceModified(tExcRhythmCorrection)");

}  // namespace

tExcRhythmCorrection::tExcRhythmCorrection()
    : tExcBase(tExcDefine::Create(tExerciseID::excRhythmCorr, tExcDefine::Generator<tVGRhythmCorrection>(), nullptr,
                                  tExcDefine::Flow<tExcNonRealTimeFlow>()),
               {tExerciseProperty::epPercussiveExercise})
{
  fWantedManager = tManagerID::mIdRhythmCorrection;
  tCtrlBtnSettings& buttons = GUIState().CtrlBtnSettings();
  // Buttons 1 to 3 get the images for the two playbacks and the evaluation; their captions are set
  // in InitControlButtonTexts.
  buttons.ButtonSettings[1].ImageIndex = tCtrlBtnImageKind::cbiPlayChanged;
  buttons.ButtonSettings[2].ImageIndex = tCtrlBtnImageKind::cbiPlayOriginal;
  buttons.ButtonSettings[3].ImageIndex = tCtrlBtnImageKind::cbiEvaluate;
  GUIState().SetVisibleElement(tVisibleElement::ewStaff, true);
  GUIState().SetVisibleElement(tVisibleElement::ewInfoText2, true);
  // The flow may be absent; every use of fFlow in this class is guarded the same way.
  if (fFlow) {
    fFlow->AutoBarPlaying = true;
    fFlow->FlowTextOnSubText = true;
  }
  fStaffZoomIndex = tStaffZoomIndex::zixMultiTwoSingleLineRhythm;
}

// ---------------------------------------------------------------------------------------------
// Voices

tVoiceListEdit* tExcRhythmCorrection::VoiceList()
{
  if (!fVoiceList)
    return nullptr;
  // Every list here comes from CreateVoicelist, so a list of another type is an internal error,
  // which the assertion reports.
  auto* list = dynamic_cast<tVoiceListEdit*>(fVoiceList.get());
  kvAssert(list != nullptr, QStringLiteral("tExcRhythmCorrection.GetVoiceList: fVoiceList not tVoiceListEdit"));
  return list;
}

tVGRhythmCorrection* tExcRhythmCorrection::Generator() const
{
  // Yields nullptr if the generator is absent or of another class; EvaluateAnswer then scores
  // against an empty change set.
  return dynamic_cast<tVGRhythmCorrection*>(fQuestionGenerator.get());
}

tVoiceEdit* tExcRhythmCorrection::EditVoice()
{
  tVoiceListEdit* list = VoiceList();
  return list ? list->EditVoice() : nullptr;
}

tVoiceStaff* tExcRhythmCorrection::QuestionVoice()
{
  return fVoiceList ? fVoiceList->QuestionVoiceFirst() : nullptr;
}

std::unique_ptr<tVoiceListQuestion> tExcRhythmCorrection::CreateVoicelist()
{
  return std::make_unique<tVoiceListEdit>(false);
}

void tExcRhythmCorrection::ConfigAVoicelist(tVoiceListQuestion* aVoiceList)
{
  if (!aVoiceList)
    return;
  using enum tSheetParamsOption;
  aVoiceList->SheetParams().SetOptions(
      {soShowTimeSignatures, soShowBarPlaying, soUseArrowCursor, soEnsureBarPlayingIsVisible, soShowBarlines});
  aVoiceList->SheetParams().Staves().AddStave(tClefType::ctPercussionLine, tStaveGroupType::sgtNotGrouped);
  // In example mode the first voice is a plain staff voice without the answer role, and the
  // question voice is shown at once. Otherwise the first voice is the editable answer voice,
  // registered as the list's edit voice and shown without an input cursor.
  const bool exampleMode = fQuestionGenerator && fQuestionGenerator->ExampleMode();
  tVoiceStaff* first = nullptr;
  if (exampleMode) {
    first = new tVoiceStaff(true, vrNone, QStringLiteral("ExampleVoiceOriginal(tExcRhythmCorrection)"));
    aVoiceList->Add(first);
  } else {
    auto* list = dynamic_cast<tVoiceListEdit*>(aVoiceList);
    kvAssert(list != nullptr, QStringLiteral("tExcRhythmCorrection.ConfigAVoicelist"));
    if (!list)
      return;
    auto* edit = new tVoiceEdit(true, vrAnswer, QStringLiteral("EditVoiceOriginal(tExcRhythmCorrection)"));
    list->Add(edit);
    edit->SetInputCursorVisible(false);
    list->SetEditVoice(edit);
    first = edit;
  }
  // The first voice is added before the question voice, so aVoiceList->First() in MakeExample
  // returns it; both voices start on stave 0 with stems up.
  first->SetStaffDestStave(0);
  first->SetStemDirectionSetting(tStemDirectionSetting::sdAlwaysUp);
  // Note marking is switched on for this voice only; EvaluateAnswer reads each of its notes'
  // Marked() state.
  first->SetNoteMarking(true);
  first->SetVisible(true);
  auto* question = new tVoiceStaff(true, vrQuestion, cQuestionVoiceName);
  aVoiceList->Add(question);
  question->SetStemDirectionSetting(tStemDirectionSetting::sdAlwaysUp);
  question->SetStaffDestStave(0);
  // Hidden during a live question, so only the first voice is seen until SetShowAnswer(true) moves
  // this voice to stave 1 and shows it.
  question->SetVisible(exampleMode);
}

void tExcRhythmCorrection::SetStaveLabels(tVoiceListQuestion* aVoiceList)
{
  if (!aVoiceList)
    return;
  // Stave 0 gets the same text PlayRhythm shows when it plays the edit voice. Stave 1 gets the
  // text shown when the question voice is played after the answer.
  aVoiceList->SheetParams().SetStaveLabel(0, gProgStr.Lines(1240), tLabelStyle::lsNone);
  aVoiceList->SheetParams().SetStaveLabel(1, gProgStr.Lines(1245), tLabelStyle::lsNone);
}

// ---------------------------------------------------------------------------------------------
// Configuration and state

void tExcRhythmCorrection::InitControlButtonTexts()
{
  tExcBase::InitControlButtonTexts();
  SetControlButtonCaption(1, gProgStr.Lines(1210));
  SetControlButtonCaption(2, gProgStr.Lines(1212));
  SetControlButtonCaption(3, gProgStr.Lines(265));
}

void tExcRhythmCorrection::SetAnswered(bool aValue)
{
  // Called with true at evaluation and with false for each new question or reset, so the edit
  // voice's marks are frozen from evaluation until the next question.
  tExcBase::SetAnswered(aValue);
  if (tVoiceEdit* edit = EditVoice())
    edit->SetIsReadOnly(aValue);
}

void tExcRhythmCorrection::UpdateExerciseFromExSetup()
{
  // Percussive mode is forced on a rhythm setup before the base class applies it, so that setup
  // always reaches the exercise as percussive.
  if (auto* rhythm = dynamic_cast<tRhythmExSetup*>(fExerciseSetup))
    rhythm->SetForcePercussive(true);
  tExcBase::UpdateExerciseFromExSetup();
  // A sheet without a shortest note value falls back to 32nds; a value set by the setup is kept.
  if (fVoiceList && fVoiceList->SheetParams().ShortestNoteValue() == tNoteValue::nvNotSet)
    fVoiceList->SheetParams().SetShortestNoteValue(tNoteValue::nv32nd);
}

void tExcRhythmCorrection::ResetExercise()
{
  tExcBase::ResetExercise();
  // After a reset only button 0 is usable; the play and evaluate buttons wait for a question.
  fGUIState->SetCtrlBtnEnabled(0, true);
  for (int i = 1; i <= 3; ++i)
    fGUIState->SetCtrlBtnEnabled(i, false);
  if (fVoiceList) {
    tVoiceStaff* question = QuestionVoice();
    tVoiceEdit* edit = EditVoice();
    if (!question)
      kvWarnInternal(QStringLiteral("tExcRhythmCorrection.ResetExercise: QuestionVoice not assigned"));
    if (!edit)
      kvWarnInternal(QStringLiteral("tExcRhythmCorrection.ResetExercise: EditVoice not assigned"));
    // Both voices are cleared together or not at all, and a missing one is only warned about.
    // Instruments are refreshed only once an exercise is selected.
    if (question && edit) {
      question->Clear();
      edit->Clear();
      SetShowAnswer(false);
      if (fExerciseState != tExerciseState::esNotSelected)
        RefreshInstruments(false);
    }
  }
  SetAnswered(false);
  fEvaluationText.clear();
}

void tExcRhythmCorrection::SetShowAnswer(bool aValue)
{
  tVoiceStaff* question = QuestionVoice();
  // Showing moves the question voice to its own stave 1 below the edit voice and labels both
  // staves. Hiding moves it back onto stave 0, where it stays invisible.
  if (aValue) {
    // The stave of the played rhythm stays between questions: it is made once.
    if (fVoiceList && fVoiceList->SheetParams().Staves().Count() < 2)
      CreateStaves();
    if (question)
      question->SetStaffDestStave(1);
    SetStaveLabels(fVoiceList.get());
  } else if (question) {
    question->SetStaffDestStave(0);
  }
  if (question)
    question->SetVisible(aValue);
  RefreshInstruments(false);
}

void tExcRhythmCorrection::UpdateInfoText()
{
  tExcBase::UpdateInfoText();
  // The base texts are replaced only from the moment a question is asked until it is evaluated.
  if (!fAnswered && !NoQuestionAskedYet()) {
    SetInfoText(gProgStr.Lines(1204));
    SetInfoTextSub(gProgStr.Lines(1223) + QStringLiteral("\r\n") + gProgStr.Lines(1206));
  }
}

// ---------------------------------------------------------------------------------------------
// The question cycle

void tExcRhythmCorrection::AutoNewQuestionTimerTimer(tExcTimer* /*aSender*/)
{
  NewQuestion();
}

void tExcRhythmCorrection::NewQuestion()
{
  // The auto timer is stopped first so it cannot start another question while this one is built.
  // SetShowAnswer(false) takes the previous question voice off stave 1 before the generator
  // refills the voices.
  fSharedRes->SetAutoNewQuestionTimerEnabled(false);
  SetShowAnswer(false);
  MakeQuestion();
  // Button states for an open question: new question off, both playbacks on, and evaluate off
  // until StopQuestion enables it after playback.
  fGUIState->SetCtrlBtnEnabled(0, false);
  fGUIState->SetCtrlBtnEnabled(1, true);
  fGUIState->SetCtrlBtnEnabled(2, true);
  fGUIState->SetCtrlBtnEnabled(3, false);
  // The two-row zoom is requested only when the statistics count the first question.
  if (fExerciseStatistics->QuestionsAsked == 1)
    fGUIState->NotifyGUI(tExcGuiProperty::egpStaffAutoZoom2rows);
  RefreshInstruments(false);
  fGUIState->SetCtrlBtnFocus(1);
  if (fFlow)
    fFlow->SetPlayQuestionCount(0);
  tExcBase::NewQuestion();
  // fAnswered is false here after MakeQuestion, so PlayCurrent plays the question voice as
  // piQuestionAsk.
  PlayCurrent();
}

void tExcRhythmCorrection::MakeQuestion()
{
  tVoiceListEdit* list = VoiceList();
  if (!list)
    return;
  // The list is prepared before the generator writes the rhythm into the edit voice; GenerateNew
  // also gets the whole list, which holds the question voice.
  PrepareVoiceList(list, true, {});
  tVoiceEdit* edit = list->EditVoice();
  if (!edit)
    kvWarnInternal(QStringLiteral("tExcRhythmCorrection.MakeQuestion: EditVoice not assigned"));
  else
    fQuestionGenerator->GenerateNew(edit, *list);
  // Cleared after generation so the newly filled edit voice is writable again.
  SetAnswered(false);
  tExcBase::MakeQuestion();
}

void tExcRhythmCorrection::MakeExample(tVoiceListQuestion* aVoicelist, int aSelectedIndex)
{
  if (!aVoicelist)
    return;
  tExcBase::MakeExample(aVoicelist, aSelectedIndex);
  ConfigAVoicelist(aVoicelist);
  // The generator fills the first voice of the example list, the plain voice ConfigAVoicelist
  // added first.
  fQuestionGenerator->GenerateNew(aVoicelist->First(), *aVoicelist);
  SetStaveLabels(aVoicelist);
}

void tExcRhythmCorrection::RepeatQuestion()
{
  PlayCurrent();
}

void tExcRhythmCorrection::Button2Function()
{
  // piQuestionAskVariant makes PlayRhythm play the edit voice, the rhythm shown on stave 0.
  PlayRhythm(piQuestionAskVariant);
}

void tExcRhythmCorrection::Button3Function()
{
  EvaluateAnswer();
}

void tExcRhythmCorrection::PlayCurrent()
{
  // Both items play the question voice; they differ only in the item passed to the flow and the
  // text shown during playback.
  PlayRhythm(fAnswered ? piQuestionCorrectAnswer : piQuestionAsk);
}

void tExcRhythmCorrection::PlayRhythm(tPlayItem aPlayItem)
{
  // Both auto timers stop so nothing starts or repeats a question during playback; evaluation
  // stays off until StopQuestion turns it back on.
  fSharedRes->SetAutoNewQuestionTimerEnabled(false);
  fSharedRes->SetAutoRepeatQuestionTimerEnabled(false);
  fGUIState->SetCtrlBtnEnabled(3, false);
  // The button that started playback is shown as playing, and the other playback button is
  // disabled.
  if (aPlayItem == piQuestionAskVariant) {
    fGUIState->SetCtrlBtnEnabled(1, false);
    fGUIState->SetCtrlBtnPlaying(2, true);
  } else {
    fGUIState->SetCtrlBtnPlaying(1, true);
    fGUIState->SetCtrlBtnEnabled(2, false);
  }
  if (!fFlow)
    return;
  fFlow->SetIsPlaying(aPlayItem);
  // Only piQuestionAsk and piQuestionCorrectAnswer play the question voice; every other item,
  // including piQuestionAskVariant, plays the edit voice.
  tVoiceStaff* voice =
      aPlayItem == piQuestionAsk || aPlayItem == piQuestionCorrectAnswer ? QuestionVoice() : EditVoice();
  fFlow->Clear();
  if (!gMidiPlayer || !fVoiceList)
    return;
  gMidiPlayer->ClearAll(true, true);
  // The metronome is on for the count-in bar, then set from the user's setting for the rhythm
  // itself. The lead-in uses the voice's time signature, or the list's when no voice is found.
  if (fFlow->GetHasCountInBar(false)) {
    gMidiPlayer->SetMetronome(true);
    fFlow->MidiPlayerAddLeadIn(voice ? voice->TimeSignature() : &fVoiceList->TimeSignature(), true, nullptr, -1);
  }
  gMidiPlayer->SetMetronome(fControlSettings->GetChecked(lsPlayQuestionWithMetro));
  fFlow->SetBeatFromPlayer(tFlowSectionIdentifier::fbiQuestionPlayStart);
  switch (aPlayItem) {
    case piQuestionCorrectAnswer: fFlow->QuestionPlayText = gProgStr.Lines(1245); break;
    case piQuestionAskVariant: fFlow->QuestionPlayText = gProgStr.Lines(1240); break;
    case piQuestionAsk: fFlow->QuestionPlayText = gProgStr.Lines(1225); break;
    default: break;
  }
  // With no voice the buffer holds at most the lead-in, and it is still started.
  if (voice)
    gMidiPlayer->AddSingleVoice(voice, &fVoiceList->Playtype(), nullptr, 0, -1);
  gMidiPlayer->PlayBuffer(true);
}

void tExcRhythmCorrection::StopQuestion(bool aStoppedByUser, bool aEndOfPlayback)
{
  tExcBase::StopQuestion(aStoppedByUser, aEndOfPlayback);
  fSharedRes->SetAutoRepeatQuestionTimerEnabled(false);
  auto* flow = dynamic_cast<tExcNonRealTimeFlow*>(fFlow.get());
  // A user stop while MaxPlayQuestion() is 0 is recorded on the flow as a paused replay.
  if (aStoppedByUser && MaxPlayQuestion() == 0 && flow)
    flow->UserHasPausedReplay = true;
  // While the question is unanswered, the answer time limit starts and the flow may start its
  // auto-repeat timer.
  if (!fAnswered) {
    StartAnswerTimeLimit();
    if (flow)
      flow->CheckStartAutoRepeatTimer();
  }
  // Button 1 depends on the flow allowing another replay; evaluation comes back only for an
  // unanswered question.
  fGUIState->SetCtrlBtnEnabled(1, fFlow && fFlow->CheckAllowReplay());
  fGUIState->SetCtrlBtnEnabled(2, true);
  if (!fAnswered)
    fGUIState->SetCtrlBtnEnabled(3, true);
  // Focus goes to button 3 when SetCtrlBtnFocus(1) reports failure.
  if (!fGUIState->SetCtrlBtnFocus(1))
    fGUIState->SetCtrlBtnFocus(3);
  UpdateInfoText();
}

// ---------------------------------------------------------------------------------------------
// Evaluation

void tExcRhythmCorrection::EvaluateAnswer()
{
  // The timers stop even on a repeated call. The early return then makes a second evaluation of
  // the same question do nothing.
  fSharedRes->SetAnswerTimeLimitTimerEnabled(false);
  fSharedRes->SetAutoRepeatQuestionTimerEnabled(false);
  if (fAnswered)
    return;
  bool recorded = false;
  try {
    SetAnswered(true);
    fGUIState->SetCtrlBtnEnabled(1, true);
    fGUIState->SetCtrlBtnEnabled(2, true);
    fGUIState->SetCtrlBtnEnabled(3, false);
    fGUIState->SetCtrlBtnEnabled(0, true);
    fGUIState->SetCtrlBtnFocus(0);

    // Each note of the edit voice is judged by its index. A changed note counts toward changes,
    // and toward hits if marked; it is shown correct or wrong. An unchanged marked note is a false
    // mark shown wrong, and any other note is left unevaluated. Indices beyond the change set's
    // size count as unchanged.
    int changes = 0;
    int hits = 0;
    int falseMarks = 0;
    tVoiceEdit* edit = EditVoice();
    if (!edit) {
      kvWarnInternal(QStringLiteral("tExcRhythmCorrection.EvaluateAnswer: EditVoice not assigned"));
    } else {
      const tSetOfByte changed = Generator() ? Generator()->GetChangeIndexSet() : tSetOfByte();
      for (int i = 0; i < edit->Count(); ++i) {
        tNote* note = edit->Items(i);
        const bool isChanged = i < int(changed.size()) && changed.test(size_t(i));
        if (isChanged) {
          ++changes;
          if (note->Marked())
            ++hits;
          note->SetEvaluation(note->Marked() ? tNoteEvaluation::neCorrect : tNoteEvaluation::neWrong);
        } else if (note->Marked()) {
          ++falseMarks;
          note->SetEvaluation(tNoteEvaluation::neWrong);
        } else {
          note->SetEvaluation(tNoteEvaluation::neNotEvaluated);
        }
      }
    }
    // Each hit is worth 100 and each false mark costs 50, floored at 0, then averaged over the
    // changes. Example: 4 changes, 3 hits and 1 false mark give 300 - 50 = 250 points and a score
    // of 62.5; 4 hits and no false marks give 100; with no changes the score is 0.
    const int points = std::max(0, 100 * hits - 50 * falseMarks);
    const float score = changes > 0 ? float(points) / float(changes) : 0.0f;
    fExerciseStatistics->QuestionIsNowAnswered(score, GetTempo(false));
    // From here the result is in the statistics; a later exception leaves the question answered,
    // so the result is not entered twice.
    recorded = true;
    tExcBase::EvaluateAnswer();

    // Only a score that rounds to 100 counts as a correct answer.
    const double rounded = std::nearbyint(double(fExerciseStatistics->LastResult.Score));
    fCorrectAnswer = rounded == 100;
    UpdateQuestionProgressResult();
    if (fCorrectAnswer) {
      fEvaluationText = gProgStr.Lines(230);
    } else {
      // Otherwise the text reports hits out of changes, and a score under 5 gets an extra line in
      // front.
      fEvaluationText = OSFormat(gProgStr.Lines(1235), {hits, changes});
      if (fExerciseStatistics->LastResult.Score < 5)
        fEvaluationText = gProgStr.Lines(816) + QStringLiteral("\r\n") + fEvaluationText;
    }
    UpdateInfoText();
    ShowEvaluationFeedback();
    NotifyQuestionAndScoreChanged();
    // The question voice now appears on stave 1, for comparison with the evaluated edit voice.
    SetShowAnswer(true);
    RefreshInstruments(false);
    // Answer details are stored only when the statistics ask for it.
    if (fExerciseStatistics->AnswerIsStored && fVoiceList)
      fExerciseStatistics->StoreAnswerDetails(*fVoiceList, fControlSettings->UpperInstrument(),
                                              fControlSettings->LowerInstrument(), fEvaluationText);
    if (CanAutoNewQuestion())
      fSharedRes->SetAutoNewQuestionTimerEnabled(true);
  } catch (const std::exception& e) {
    // An answer that was not recorded stays open: the marks can be evaluated again.
    if (!recorded) {
      SetAnswered(false);
      fGUIState->SetCtrlBtnEnabled(3, true);
    }
    OSShowException(tOSMessageType::omtException, QStringLiteral("tExcRhythmCorrection.EvaluateAnswer"), e);
  }
}
