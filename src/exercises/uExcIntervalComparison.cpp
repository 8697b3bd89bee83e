// Interval comparison: question cycle, playback of both intervals or one of them, the answer from
// a multiple-choice click and its evaluation.

#include "exercises/uExcIntervalComparison.h"

#include "engine/uAnswerEvaluators.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "input/uMngr.h"
#include "score/uSheet.h"
#include "score/uVoiceLists.h"
#include "setup/uExSetup.h"
#include "sound/uMidiPlayer.h"
#include "theory/uKey.h"
#include "theory/uNote.h"
#include "theory/uNote_ChordDef.h"
#include "theory/uNote_PlayType.h"
#include "theory/uTimeSignature.h"

#include <stdexcept>

namespace {

using enum tControlledSetting;
using enum tExerciseProperty;
using enum tFlowSectionIdentifier;
using enum tOptionIndex;

// One quarter note of the player's ticks between the two intervals.
constexpr int cPauseBetweenIntervals = 1680;

}  // namespace

// Builds the exercise from an interval-comparison question generator, its evaluator and the
// non-real-time flow, with a multiple-choice answer, play style, defined chords and input sound
// when answered; the body then caches the typed generator and evaluator and sets up the four
// buttons and the hidden group.
tExcIntervalComparison::tExcIntervalComparison()
    : tExcBase(tExcDefine::Create(tExerciseID::excIntvalComp, tExcDefine::Generator<tVGIntervalComparison>(),
                                  tExcDefine::Evaluator<tAEIntervalComparison>(),
                                  tExcDefine::Flow<tExcNonRealTimeFlow>()),
               {epMultipleChoiceExercise, epUsesPlayStyle, epUsesDefinedChords, epAlwaysInputSoundWhenAnswered})
{
  // Either cast yields null if the definition holds another type, so every later use of
  // fVGIntvComp or fAEIntvComp checks it first.
  fVGIntvComp = dynamic_cast<tVGIntervalComparison*>(QuestionGenerator());
  fAEIntvComp = dynamic_cast<tAEIntervalComparison*>(AnswerEvaluator());
  if (Flow()) {
    // Ties the flow's question start marker to choice 0 and its second section to choice 1;
    // PlayQuestion sets exactly these two markers before interval A and interval B.
    Flow()->SetSelectMultipleChoiceAtID(fbiQuestionPlayStart, 0);
    Flow()->SetSelectMultipleChoiceAtID(fbiQuestionSection2, 1);
  }
  fWantedManager = tManagerID::mIdBasic;
  auto& buttons = GUIState().CtrlBtnSettings().ButtonSettings;
  buttons[0].ImageIndex = tCtrlBtnImageKind::cbiNewQuestion;
  buttons[1].ImageIndex = tCtrlBtnImageKind::cbiPlayQuestion;
  buttons[2].ImageIndex = tCtrlBtnImageKind::cbiPlayA;
  buttons[3].ImageIndex = tCtrlBtnImageKind::cbiPlayB;
  // Staff, guitar, piano and solfege are hidden together behind a question mark while a question
  // is open; SetShowAnswer switches this group through egpTempGroupVisible.
  GUIState().TempHiddenGroup = {tVisibleElement::ewStaff, tVisibleElement::ewGuitar, tVisibleElement::ewPiano,
                                tVisibleElement::ewSolfege};
  GUIState().TempHiddenGroupPlaceholder = tVisibleElement::ewQuestionMark;
  GUIState().SetBooleanValue(tExcGuiProperty::egpTempGroupVisible, true);
}

tChordExSetup* tExcIntervalComparison::ExerciseSetupChord() const
{
  return dynamic_cast<tChordExSetup*>(ExerciseSetup());
}

void tExcIntervalComparison::InitControlButtonTexts()
{
  tExcBase::InitControlButtonTexts();
  // Buttons 0 and 1 keep the base captions; buttons 2 and 3 play interval A and interval B.
  SetControlButtonCaption(2, gProgStr.Lines(605));
  SetControlButtonCaption(3, gProgStr.Lines(607));
}

void tExcIntervalComparison::InstrumentManagerAssigned()
{
  tExcBase::InstrumentManagerAssigned();
  // The multiple-choice instrument must accept input, since the user's A/B click reaches
  // ManagerEvent as meRequestEvaluate.
  if (tMngrBase* manager = InstrumentManager())
    manager->SetReadOnly(false);
}

void tExcIntervalComparison::DoPrepareExercise()
{
  tExcBase::DoPrepareExercise();
  GUIState().SetStringValue(tExcGuiProperty::egpTimeLimitText, QString());
}

std::unique_ptr<tVoiceListQuestion> tExcIntervalComparison::CreateVoicelist()
{
  return std::make_unique<tVoiceListQuestion>(true);
}

// Shared by the exercise's own list and by MakeExample: no time signature, C major, half notes as
// the shortest value and one G-clef stave holding a single question voice drawn as block chords. A
// null list is ignored.
void tExcIntervalComparison::ConfigAVoicelist(tVoiceListQuestion* aVoiceList)
{
  if (!aVoiceList)
    return;
  aVoiceList->SetSwingOptions(false, false);
  aVoiceList->Key().SetSignature(0);
  aVoiceList->Key().SetScale(tScaleMode::roMajor);
  aVoiceList->TimeSignature().SetTimeSignatureIndex(tTimeSignatureIndex::tsNoTime);
  aVoiceList->Playtype().SetDoubleTempoOnArpeggio(true);
  tSheetParams& sheet = aVoiceList->SheetParams();
  sheet.SetShortestNoteValue(tNoteValue::nvHalf);
  sheet.SetBarMarginLeftScaled(800);
  sheet.SetBarMarginRightScaled(50);
  sheet.Staves().Clear();
  sheet.Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  // The question voice carries both intervals: note range 0 to 1 is interval A and 2 to 3 is
  // interval B, as PlayQuestion and PlayOption play them.
  auto* question =
      new tVoiceStaff(true, tVoiceRole::vrQuestion, QStringLiteral("QuestionVoice(tExcIntervalComparison)"));
  question->SetStaffDestStave(0);
  question->SetStaffBlockChords(true);
  aVoiceList->Add(question);
}

void tExcIntervalComparison::UpdateExerciseFromExSetup()
{
  tExcBase::UpdateExerciseFromExSetup();
  UpdateMultipleChoice(false);
  tChordExSetup* setup = ExerciseSetupChord();
  if (setup && VoiceList()) {
    // The setup's ascending and descending options decide the order in which each interval's two
    // tones are played.
    VoiceList()->Playtype().SetAscOrder(setup->GetPlayMethodOption(tPlayMethodFileV6::pcAscending));
    VoiceList()->Playtype().SetDescOrder(setup->GetPlayMethodOption(tPlayMethodFileV6::pcDescending));
  }
}

void tExcIntervalComparison::UpdateGUIfromExSetup()
{
  tExcBase::UpdateGUIfromExSetup();
  if (tMngrBase* manager = InstrumentManager())
    manager->RegenerateMultipleChoiceInstrument();
}

// The generator rebuilds the A/B options from the list; names are hidden during a question unless
// the setup asks for them, and are always shown after EvaluateAnswer.
void tExcIntervalComparison::UpdateMultipleChoice(bool aShowIntervalNames)
{
  if (fVGIntvComp && VoiceList())
    fVGIntvComp->UpdateMultipleChoice(*VoiceList(), aShowIntervalNames);
  if (tMngrBase* manager = InstrumentManager())
    manager->RegenerateMultipleChoiceInstrument();
}

void tExcIntervalComparison::NewQuestion()
{
  tChordExSetup* setup = ExerciseSetupChord();
  // Comparing needs at least two checked intervals; without them (or without a chord setup) the
  // New button is disabled and nothing else changes.
  if (!setup || setup->CheckedIDlist().Count() < 2) {
    GUIState().SetCtrlBtnEnabled(0, false);
    return;
  }
  try {
    // The order matters: the auto timer is stopped, the answer hidden, the question made, the
    // choices rebuilt and the play count reset to 0 before playback starts.
    SharedRes().SetAutoNewQuestionTimerEnabled(false);
    SetShowAnswer(false);
    MakeQuestion();
    UpdateMultipleChoice(setup->GetOption(tChordExSetupOption::olIntvComp_ShowIntervalNames));
    RefreshInstruments(false);
    if (Flow())
      Flow()->SetPlayQuestionCount(0);
    PlayQuestion();
    UpdateInfoText();
    // Outside customized exercises New stays disabled until EvaluateAnswer enables all four
    // buttons again.
    GUIState().SetCtrlBtnEnabled(0, IsCustomizedExercise());
    tExcBase::NewQuestion();
  } catch (const std::exception& e) {
    // Exceptions are shown to the user and not passed on, so a failed question leaves the exercise
    // running.
    OSShowException(tOSMessageType::omtException, QStringLiteral("tExcIntervalComparison.NewQuestion"), e);
  }
}

void tExcIntervalComparison::MakeQuestion()
{
  tVoiceStaff* question = VoiceList() ? VoiceList()->QuestionVoiceSelected() : nullptr;
  if (fVGIntvComp && question)
    fVGIntvComp->GenerateNew(question, *VoiceList());
  // A fresh question starts unanswered with no choice, so EvaluateAnswer reports biNone if the
  // user never clicks.
  SetAnswered(false);
  fUserAnswerOption = biNone;
  tExcBase::MakeQuestion();
}

void tExcIntervalComparison::PlayQuestion()
{
  SharedRes().SetAutoNewQuestionTimerEnabled(false);
  SharedRes().SetAutoRepeatQuestionTimerEnabled(false);
  tVoiceListQuestion* list = VoiceList();
  tVoiceStaff* question = list ? list->QuestionVoiceSelected() : nullptr;
  if (!Flow() || !gMidiPlayer || !question)
    return;
  // Flow markers and the player buffer are both cleared so that the markers set next line up with
  // this buffer's beats.
  Flow()->Clear();
  gMidiPlayer->ClearAll(true, true);
  Flow()->SetBeatFromPlayer(fbiQuestionPlayStart);
  gMidiPlayer->AddSingleVoice(question, &list->Playtype(), nullptr, 0, 1);
  // The pause separates A from B by one quarter note of player ticks.
  gMidiPlayer->AddPauseToBuffer(cPauseBetweenIntervals);
  Flow()->SetBeatFromPlayer(fbiQuestionSection2);
  gMidiPlayer->AddSingleVoice(question, &list->Playtype(), nullptr, 2, 3);
  Flow()->SetIsPlaying(tPlayItem::piQuestionAsk);
  gMidiPlayer->PlayBuffer(true);
  GUIState().SetCtrlBtnEnabled(1, true);
  GUIState().SetCtrlBtnPlaying(1, true);
}

// Option buttons stay off during a full replay; StopQuestion enables them again when the rules
// allow it.
void tExcIntervalComparison::RepeatQuestion()
{
  PlayQuestion();
  GUIState().SetCtrlBtnEnabled(2, false);
  GUIState().SetCtrlBtnEnabled(3, false);
}

bool tExcIntervalComparison::IsOptionButtonEnabled(tOptionIndex aOption) const
{
  // biButtonA maps to button 2; any other option, biNone included, maps to button 3.
  const int button = aOption == biButtonA ? 2 : 3;
  return GUIState().CtrlBtnSettings().ButtonSettings[size_t(button)].Enabled;
}

void tExcIntervalComparison::PlayOption(tOptionIndex aOption)
{
  // An option plays only if a choice is named, the flow allows a replay and that option's button
  // is enabled.
  if (aOption == biNone || !Flow() || !Flow()->CheckAllowReplay() || !IsOptionButtonEnabled(aOption))
    return;
  tVoiceListQuestion* list = VoiceList();
  tVoiceStaff* question = list ? list->QuestionVoiceSelected() : nullptr;
  SharedRes().SetAutoNewQuestionTimerEnabled(false);
  SharedRes().SetAutoRepeatQuestionTimerEnabled(false);
  GUIState().SetCtrlBtnEnabled(1, false);
  GUIState().SetCtrlBtnPlaying(aOption == biButtonA ? 2 : 3, true);
  if (!gMidiPlayer || !question)
    return;
  Flow()->Clear();
  gMidiPlayer->ClearAll(true, true);
  const bool a = aOption == biButtonA;
  Flow()->SetBeatFromPlayer(a ? fbiQuestionPlayStart : fbiQuestionSection2);
  gMidiPlayer->AddSingleVoice(question, &list->Playtype(), nullptr, a ? 0 : 2, a ? 1 : 3);
  Flow()->SetIsPlaying(tPlayItem::piMultipleChoiceOption);
  gMidiPlayer->PlayBuffer(true);
}

void tExcIntervalComparison::Button2Function()
{
  PlayOption(biButtonA);
}

void tExcIntervalComparison::Button3Function()
{
  PlayOption(biButtonB);
}

void tExcIntervalComparison::AutoNewQuestionTimerTimer(tExcTimer*)
{
  NewQuestion();
}

// Runs when playback ends or the user stops it. An unanswered question starts the answer time
// limit and possibly the auto-repeat timer.
void tExcIntervalComparison::StopQuestion(bool aStoppedByUser, bool aEndOfPlayback)
{
  try {
    tExcBase::StopQuestion(aStoppedByUser, aEndOfPlayback);
    SharedRes().SetAutoRepeatQuestionTimerEnabled(false);
    auto* flow = dynamic_cast<tExcNonRealTimeFlow*>(Flow());
    // A user stop with MaxPlayQuestion 0 sets UserHasPausedReplay on the flow.
    if (aStoppedByUser && MaxPlayQuestion() == 0 && flow)
      flow->UserHasPausedReplay = true;
    if (!Answered()) {
      StartAnswerTimeLimit();
      if (flow)
        flow->CheckStartAutoRepeatTimer();
    }
    GUIState().SetCtrlBtnEnabled(1, Flow() && Flow()->CheckAllowReplay());
    // The single options may be heard before answering only when MaxPlayQuestion is 0; after the
    // answer they are always available.
    const bool options = Answered() || MaxPlayQuestion() == 0;
    GUIState().SetCtrlBtnEnabled(2, options);
    GUIState().SetCtrlBtnEnabled(3, options);
    UpdateChoiceMarks();
    // Focus goes to New after an answer and to Play question while one is open.
    GUIState().SetCtrlBtnFocus(Answered() ? 0 : 1);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tExcIntervalComparison.StopQuestion"), e);
  }
}

void tExcIntervalComparison::ManagerEvent(QObject* aSender, tManagerEvent aEvent, tInstData aDataObject,
                                          int aDataInteger)
{
  if (aEvent == tManagerEvent::meRequestEvaluate) {
    // Only a non-null tMultipleChoiceOption is accepted; any other payload is reported and the
    // event is dropped without reaching the base.
    tMultipleChoiceOption* const* option = std::get_if<tMultipleChoiceOption*>(&aDataObject);
    if (!option || !*option) {
      kvWarnInternal(QStringLiteral("tExcIntervalComparison.ManagerEvent: aDataObject not tMultipleChoiceOption"));
      return;
    }
    if ((*option)->Count() == 0)
      return;
    UserShowedActivity();
    // Option ID 1 means B and every other ID means A. After the answer a click just replays that
    // interval; before it the choice is stored for EvaluateAnswer.
    const tOptionIndex choice = (*option)->OptionID() == 1 ? biButtonB : biButtonA;
    if (Answered())
      PlayOption(choice);
    else
      fUserAnswerOption = choice;
  }
  tExcBase::ManagerEvent(aSender, aEvent, aDataObject, aDataInteger);
}

void tExcIntervalComparison::EvaluateAnswer()
{
  if (!fAEIntvComp) {
    kvWarnInternal(QStringLiteral("tExcIntervalComparison.EvaluateAnswer: fAEIntvComp not assigned"));
    return;
  }
  // Returning when already answered keeps one question from being scored twice.
  if (Answered() || !fVGIntvComp || !VoiceList())
    return;
  bool recorded = false;
  try {
    if (gMidiPlayer)
      gMidiPlayer->ClearAll(true, true);
    if (Flow())
      Flow()->SetIsPlaying(tPlayItem::piNothing);
    SharedRes().SetAnswerTimeLimitTimerEnabled(false);
    SharedRes().SetAutoRepeatQuestionTimerEnabled(false);
    // All four buttons come back on after the answer, New included.
    for (int i = 0; i < 4; ++i)
      GUIState().SetCtrlBtnEnabled(i, true);
    GUIState().SetCtrlBtnFocus(0);
    fAEIntvComp->QuestionOption = fVGIntvComp->LargestInterval();
    fAEIntvComp->UserAnswerOption = fUserAnswerOption;
    // The evaluator compares the generator's larger interval with the user's choice; a score above
    // 50 counts as correct.
    const float score = float(fAEIntvComp->Evaluate(VoiceList()->QuestionVoiceSelected(), *VoiceList()));
    const int index1 = fVGIntvComp->QuestionChord1ID();
    const int index2 = fVGIntvComp->QuestionChord2ID();
    const bool aLarger = fVGIntvComp->LargestInterval() == biButtonA;
    const int questionID = aLarger ? index1 : index2;
    const bool correct = score > 50;
    // questionID is the larger interval's ID. Example: index1 7, index2 4, A larger gives
    // questionID 7; a wrong answer gives answerID 4, a right one 7.
    const int answerID = correct ? questionID : (aLarger ? index2 : index1);
    // Recorded and answered together: a failure before this point leaves the question open.
    Stats().QuestionIsNowAnswered(score, questionID, answerID, tArrayOfInt{index1, index2});
    recorded = true;
    SetCorrectAnswer(correct);
    fEvaluationText = fAEIntvComp->EvaluationMessage;
    SetAnswered(true);
    ShowEvaluationFeedback();
    UpdateInfoText();
    NotifyQuestionAndScoreChanged();
    // The answer is shown only after SetAnswered, so SetShowAnswer limits the list to the question
    // voice and UpdateChoiceMarks marks correct and wrong.
    SetShowAnswer(true);
    if (Stats().AnswerIsStored)
      Stats().StoreAnswerDetails(*VoiceList(), ControlSettings().UpperInstrument(),
                                 ControlSettings().LowerInstrument(), fEvaluationText);
    UpdateMultipleChoice(true);
    RefreshInstruments(false);
    SharedRes().SetAutoNewQuestionTimerEnabled(CanAutoNewQuestion());
    UpdateQuestionProgressResult();
  } catch (const std::exception& e) {
    // If a later step throws after the score was stored, the question is still marked answered, so
    // the early return above stops a second stats entry.
    if (recorded && !Answered())
      SetAnswered(true);
    OSShowException(tOSMessageType::omtException, QStringLiteral("tExcIntervalComparison.EvaluateAnswer"), e);
  }
}

void tExcIntervalComparison::SetShowAnswer(bool aValue)
{
  GUIState().SetBooleanValue(tExcGuiProperty::egpTempGroupVisible, aValue);
  tVoiceListQuestion* list = VoiceList();
  tVoiceStaff* question = list ? list->QuestionVoiceSelected() : nullptr;
  // The list is limited to the question voice only once answered, independent of aValue.
  if (list)
    list->SetLimitedVoice(Answered() ? question : nullptr);
  if (question)
    question->SetVisible(aValue);
  UpdateChoiceMarks();
}

void tExcIntervalComparison::UpdateChoiceMarks()
{
  tMultipleChoiceOptionList* options = VoiceList() ? VoiceList()->MultipleChoice() : nullptr;
  // Marks are set only when there are exactly two options. Both are first cleared; after an answer
  // the larger interval is marked correct and, on a wrong answer, the other one wrong.
  if (options && options->Count() == 2) {
    tMultipleChoiceOption* a = options->Items(0);
    tMultipleChoiceOption* b = options->Items(1);
    a->SetQuestionRelation(tQuestionRelation::qrNotSelected);
    b->SetQuestionRelation(tQuestionRelation::qrNotSelected);
    if (Answered() && fVGIntvComp && fVGIntvComp->LargestInterval() != biNone) {
      const bool aLarger = fVGIntvComp->LargestInterval() == biButtonA;
      (aLarger ? a : b)->SetQuestionRelation(tQuestionRelation::qrCorrect);
      if (!CorrectAnswer())
        (aLarger ? b : a)->SetQuestionRelation(tQuestionRelation::qrWrong);
    }
  }
  RefreshInstruments(false);
}

void tExcIntervalComparison::UpdateInfoText()
{
  tExcBase::UpdateInfoText();
  // Nothing is added after the answer or before the first question; the base text stays.
  if (Answered() || NoQuestionAskedYet())
    return;
  tChordExSetup* setup = ExerciseSetupChord();
  // With names enabled the prompt names both intervals (A first), otherwise a generic prompt is
  // shown.
  if (setup && setup->GetOption(tChordExSetupOption::olIntvComp_ShowIntervalNames) && fVGIntvComp)
    SetInfoText(OSFormat(gProgStr.Lines(616), {fVGIntvComp->QuestionChord1().Name, fVGIntvComp->QuestionChord2().Name}));
  else
    SetInfoText(gProgStr.Lines(615));
  if (AnswerTimeLimit() == 0)
    SetInfoTextSub(gProgStr.Lines(620));
}

void tExcIntervalComparison::UpdateTimeLimitText()
{
  if (Answered() || AnswerTimeLimit() <= 0)
    return;
  // The timer's Tag holds the seconds left while it runs; when it is stopped the full limit is
  // shown.
  int remaining = AnswerTimeLimit();
  tExerciseSharedRessources* shared = SharedRes().SharedRessource();
  if (shared && shared->AnswerTimeLimitTimer->Enabled())
    remaining = int(shared->AnswerTimeLimitTimer->Tag);
  SetInfoTextSub(OSFormat(gProgStr.Lines(420), {remaining}));
}

void tExcIntervalComparison::MakeExample(tVoiceListQuestion* aVoicelist, int aSelectedIndex)
{
  // Fills the given list instead of the exercise's own, with the exercise's play type and a random
  // play choice.
  tExcBase::MakeExample(aVoicelist, aSelectedIndex);
  if (!aVoicelist)
    return;
  ConfigAVoicelist(aVoicelist);
  tVoiceStaff* question = aVoicelist->QuestionVoiceSelected();
  if (!question)
    return;
  question->SetVisible(true);
  if (VoiceList())
    aVoicelist->Playtype().Assign(&VoiceList()->Playtype());
  if (fVGIntvComp)
    aVoicelist->Playtype().SetPlayChoice(fVGIntvComp->GetRandomPlayType());
  // The selected defined interval's tones are added at an offset of 60; an index out of range
  // leaves the voice empty.
  if (fVGIntvComp && aSelectedIndex >= 0 && aSelectedIndex < int(fVGIntvComp->DefinedChords().size())) {
    const tChordDefinitionStatic& interval = fVGIntvComp->DefinedChords()[size_t(aSelectedIndex)];
    for (int i = 0; i < interval.UsedCount(); ++i)
      question->AddNote(new tNote(interval.Tones[size_t(i)].Tone + 60, 0, 0, tNoteEvaluation::neNotEvaluated));
  }
}

void tExcIntervalComparison::ResetExercise()
{
  tExcBase::ResetExercise();
  // Only New stays enabled; the play and option buttons wait for a question.
  GUIState().SetCtrlBtnEnabled(0, true);
  for (int i = 1; i <= 3; ++i)
    GUIState().SetCtrlBtnEnabled(i, false);
  GUIState().SetCtrlBtnFocus(0);
  // Marking the empty state answered makes EvaluateAnswer ignore clicks and UpdateInfoText skip
  // the prompt until NewQuestion.
  SetAnswered(true);
  tVoiceListQuestion* list = VoiceList();
  if (!list)
    return;
  if (tVoiceStaff* question = list->QuestionVoiceSelected())
    question->Clear();
  tMultipleChoiceOptionList* options = list->MultipleChoice();
  if (options && options->Count() == 2) {
    options->Items(0)->SetQuestionRelation(tQuestionRelation::qrNotSelected);
    options->Items(1)->SetQuestionRelation(tQuestionRelation::qrNotSelected);
    // Titles are reset to A and B because UpdateMultipleChoice may have replaced them with
    // interval names.
    options->Items(0)->SetTitle(QStringLiteral("A"));
    options->Items(1)->SetTitle(QStringLiteral("B"));
  }
}
