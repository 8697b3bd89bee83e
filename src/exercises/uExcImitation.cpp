// Melody and rhythm imitation.

#include "exercises/uExcImitation.h"

#include "controls/uCtrlImitationBars.h"
#include "engine/uAnswerEvaluators.h"
#include "engine/uExcBaseFlow.h"
#include "engine/uVoiceGeneratorMelody.h"
#include "engine/uVoiceGeneratorRhythm.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_OS.h"
#include "foundation/uOSCommon_Text.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "input/uMngr.h"
#include "score/uSheet.h"
#include "score/uVoiceGenericItems.h"
#include "score/uVoiceLists.h"
#include "setup/uExSetup.h"
#include "sound/uMidiPlayer.h"
#include "theory/uTimeSignature.h"
#include "users/uUserSettings.h"

#include <algorithm>
#include <stdexcept>

namespace {

using enum tExcGuiProperty;
using enum tControlledSetting;
using enum tExerciseProperty;
using enum tPlayItem;
using enum tFlowSectionIdentifier;
using enum tCtrlBtnImageKind;
using enum tAnswerWaitTiming;

// Sets a flag for the length of one call.
class tFlagScope
{
public:
  // Sets the flag to true on construction and back to false on destruction, even when an exception
  // leaves the scope. It never restores the earlier value, so a nested scope on the same flag
  // clears it when the inner one ends.
  explicit tFlagScope(bool& aFlag) : fFlag(aFlag) { fFlag = true; }
  ~tFlagScope() { fFlag = false; }
  tFlagScope(const tFlagScope&) = delete;
  tFlagScope& operator=(const tFlagScope&) = delete;

private:
  bool& fFlag;
};

// A missing setup counts as not showing the staff before the answer.
bool ShowStaffBefore(const tExSetupBase* aSetup)
{
  return aSetup && aSetup->GetSettingChecked(tExSetupSettingID::ecsImitShowStaffBefore);
}

// How many more times the question is put into the buffer: M - 1 - plays so far, never below 0.
int RepetitionsToAdd(int aMaxPlays, int aPlayQuestionCount)
{
  // Worked: with aMaxPlays 3 and no plays yet this returns 2, because the first play is queued
  // separately. With 2 plays so far it returns 0. A limit of 0 (no limit) or 1 adds nothing.
  if (aMaxPlays <= 1)
    return 0;
  return std::max(0, aMaxPlays - 1 - aPlayQuestionCount);
}

// Tells the bar display where the repeat sign goes. There is none when the question plays at most
// once or without a limit. Otherwise it goes before the count-in if the question has a count-in
// bar, and before the question itself if not.
int RepetitionSign(const tExcBaseFlow& aFlow, int aMaxPlays)
{
  if (aMaxPlays <= 1)
    return Ord(tFlowBarsQuestionRepetition::fbrNone);
  return Ord(aFlow.GetHasCountInBar(true) ? tFlowBarsQuestionRepetition::fbrBeforeCountIn
                                          : tFlowBarsQuestionRepetition::fbrBeforeQuestion);
}

// The array is indexed by the ordinal of tPlayItem, so its entries must follow that enum's
// declaration order one for one.
QString PlayItemName(tPlayItem aItem)
{
  static const char* const cNames[] = {"piNothing",          "piQuestionAsk",           "piQuestionAskVariant",
                                       "piQuestionAskRepeat", "piQuestionRecordAnswer", "piQuestionCorrectAnswer",
                                       "piUserAnswer",        "piMultipleChoiceOption", "piLeadIn"};
  return QString::fromLatin1(cNames[Ord(aItem)]);
}

// The instruction with what the replay limit allows: without a limit (0) the question comes again
// until the student answers, which the text of 0 says.
QString PlayLimitText(int aLine, int aMaxPlays)
{
  // A negative limit is clamped to 0 before the text for it is looked up.
  return OSFormat(gProgStr.Lines(aLine), {gProgStr.GetReplayQuestionLimit(std::max(0, aMaxPlays))});
}

}  // namespace

// =============================================================================================
// Shared by both imitations

template <class tBase>
tExcImitation<tBase>::tExcImitation(const char* aReportName, const tExcDefine& aExerciseDefinition,
                                    tExerciseProperties aExerciseProperties)
    : tBase(aExerciseDefinition, aExerciseProperties), fReportName(aReportName)
{
}

// Returns nullptr when there is no flow or when the flow is not a tExcImitationFlow; dynamic_cast
// of a null pointer gives null.
template <class tBase>
tExcImitationFlow* tExcImitation<tBase>::ImitationFlow() const
{
  return dynamic_cast<tExcImitationFlow*>(this->fFlow.get());
}

// After the base has applied the setup, forces the temporarily hidden group and the question voice
// visible when the setup shows the staff before the answer. Without this the base could leave them
// hidden.
template <class tBase>
void tExcImitation<tBase>::UpdateGUIfromExSetup()
{
  tBase::UpdateGUIfromExSetup();
  if (ShowStaffBefore(this->fExerciseSetup)) {
    this->fGUIState->SetBooleanValue(egpTempGroupVisible, true);
    if (this->fVoiceList && this->fVoiceList->QuestionVoiceSelected())
      this->fVoiceList->QuestionVoiceSelected()->SetVisible(true);
  }
}

// Buttons 1 and 3 get the imitation captions. Button 3's caption is changed again by UpdateButton3
// whenever its role switches.
template <class tBase>
void tExcImitation<tBase>::InitControlButtonTexts()
{
  tBase::InitControlButtonTexts();
  this->SetControlButtonCaption(1, gProgStr.Lines(808));
  this->SetControlButtonCaption(3, gProgStr.Lines(4335));
}

// Button 3 has two roles, chosen by its current image. With cbiPlayQuestion it plays the correct
// answer. Otherwise it reveals the answer.
template <class tBase>
void tExcImitation<tBase>::Button3Function()
{
  if (this->fGUIState->CtrlBtnSettings().ButtonSettings[3].ImageIndex == cbiPlayQuestion)
    this->PlayData(piQuestionCorrectAnswer);
  else
    this->SetShowAnswer(true);
}

// While solo is on, the question voice can also be soloed, but only until the question is
// answered.
template <class tBase>
tVoiceRoleSet tExcImitation<tBase>::GetSoloEnabledVoiceRoles()
{
  tVoiceRoleSet roles = tBase::GetSoloEnabledVoiceRoles();
  if (this->GetSoloEnabled() && !this->IsQuestionAnswered())
    roles.Include(tVoiceRole::vrQuestion);
  return roles;
}

// Once the last question of the lesson is answered, no automatic new question is started, whatever
// the base allows.
template <class tBase>
bool tExcImitation<tBase>::CanAutoNewQuestion()
{
  if (this->Stats().IsLastQuestionAnswered())
    return false;
  return tBase::CanAutoNewQuestion();
}

// The auto-new-question timer starts the next question directly.
template <class tBase>
void tExcImitation<tBase>::AutoNewQuestionTimerTimer(tExcTimer* /*aSender*/)
{
  this->NewQuestion();
}

// The example list is configured like the working lists and then filled with a freshly generated
// question, so it follows the current generator settings.
template <class tBase>
void tExcImitation<tBase>::MakeExample(tVoiceListQuestion* aVoicelist, int aSelectedIndex)
{
  tBase::MakeExample(aVoicelist, aSelectedIndex);
  if (!aVoicelist)
    return;
  this->ConfigAVoicelist(aVoicelist);
  if (this->fQuestionGenerator && aVoicelist->QuestionVoiceSelected())
    this->fQuestionGenerator->GenerateNew(aVoicelist->QuestionVoiceSelected(), *aVoicelist);
}

// A change of the play limit also moves the repeat sign in the bar display, because RepetitionSign
// depends on MaxPlayQuestion.
template <class tBase>
void tExcImitation<tBase>::ControlSettingChanged(tControlledSetting aControlSetting, bool aAllowGUIupdate)
{
  tBase::ControlSettingChanged(aControlSetting, aAllowGUIupdate);
  if (aControlSetting == lsMaxPlayQuestion && this->fFlow)
    this->fGUIState->SetIntegerValue(egpFlowRepetitionSign, RepetitionSign(*this->fFlow, this->MaxPlayQuestion()));
}

// Button 3 plays the question when the staff is already visible, or will be shown automatically.
// That happens when the setup shows it before, the user's AutoShowRhythm setting is on, or the
// hidden group is visible. Otherwise button 3 evaluates. If the image already matches, the method
// returns early and the GUI is not asked to redraw the button.
template <class tBase>
void tExcImitation<tBase>::UpdateButton3()
{
  const bool show = ShowStaffBefore(this->fExerciseSetup) || ExcLoginUser().Settings().D.AutoShowRhythm ||
                    this->fGUIState->GetBooleanValue(egpTempGroupVisible);
  const bool plays = this->fGUIState->CtrlBtnSettings().ButtonSettings[3].ImageIndex == cbiPlayQuestion;
  if (show == plays)
    return;
  if (show)
    this->SetControlButton(3, gProgStr.Lines(1010), cbiPlayQuestion);
  else
    this->SetControlButton(3, gProgStr.Lines(4335), cbiEvaluate);
  this->fGUIState->SetIntegerValue(egpUpdateCtrlBtn, 3);
}

// Exchanges ownership of the two lists, so the list generated in advance becomes current and the
// old one becomes the next buffer. Flow and manager receive the raw pointer, so they must be
// repointed or they keep using the swapped-out list. Callers only swap when fNextVoiceList is set,
// which keeps the dereference below non-null.
template <class tBase>
void tExcImitation<tBase>::SwapNextVoiceList()
{
  std::swap(this->fVoiceList, fNextVoiceList);
  if (this->fFlow)
    this->fFlow->SetVoiceList(this->fVoiceList.get());
  if (this->fManager)
    this->fManager->SetVoiceList(this->fVoiceList.get());
  this->fGUIState->SetFlowTimeSignature(&this->fVoiceList->TimeSignature());
}

// Creates and configures the second list only once; later calls keep the existing one.
template <class tBase>
void tExcImitation<tBase>::CreateNextVoiceList()
{
  if (!fNextVoiceList) {
    fNextVoiceList = this->CreateVoicelist();
    this->ConfigAVoicelist(fNextVoiceList.get());
  }
}

// Stops and clears both player buffers and the flow before the bar display is set up.
// aAnswerTextLine selects the answer caption from gProgStr. With no voice list the time signature
// is cleared.
template <class tBase>
void tExcImitation<tBase>::PrepareFlowDisplay(int aAnswerTextLine)
{
  if (gMidiPlayer)
    gMidiPlayer->ClearAll(true, true);
  if (this->fFlow)
    this->fFlow->Clear();
  this->fGUIState->SetStringValue(egpFlowAnswerText, gProgStr.Lines(aAnswerTextLine));
  this->fGUIState->SetFlowTimeSignature(this->fVoiceList ? &this->fVoiceList->TimeSignature() : nullptr);
  this->fGUIState->SetBooleanValue(egpFlowLargeIcons, true);
  this->fGUIState->SetIntegerValue(egpFlowBarsFirstTone, 0);
}

template <class tBase>
void tExcImitation<tBase>::ShowMaxPlayQuestion(int aLimitLine)
{
  // Every choice, no limit included, replaces what the line said of the one before.
  QString text = PlayLimitText(aLimitLine, this->MaxPlayQuestion());
  if (this->NoQuestionAskedYet())
    text = gProgStr.Lines(406) + QStringLiteral("\r\n") + text;
  this->SetInfoTextSub(text);
}

// Gives the real-time list only while the question-and-record pass is in its answer-recording
// section. It returns nullptr for a beat value of -2, with no flow, or for a list that is not
// real-time.
template <class tBase>
tVoiceListRealTime* tExcImitation<tBase>::RecordingAnswerList(int aCurrentBeat)
{
  auto* list = dynamic_cast<tVoiceListRealTime*>(this->fVoiceList.get());
  if (aCurrentBeat == -2 || !this->fFlow || !list || this->fFlow->IsPlaying() != piQuestionRecordAnswer ||
      this->fFlow->CurrentSection() != fbiAnswerRecordStart)
    return nullptr;
  return list;
}

// On the last bar of an answer, this queues the next question behind it so the questions follow
// without a gap. It happens only when auto new question is enabled and more questions remain. The
// check is BarPlaying + 1 == BarsInQuestion; with 4 bars it fires when BarPlaying is 3. It sets
// fIsGeneratedInAdvance, so MakeImitationQuestion swaps lists instead of generating again, and
// BeginRecording does not queue the question twice. The two callbacks choose the metronome for the
// count-in and for the question at the time of the call.
template <class tBase>
void tExcImitation<tBase>::CheckLastClickInAnswerBar(const std::function<bool()>& aCountInMetronome,
                                                     const std::function<bool()>& aQuestionMetronome)
{
  if (!gMidiPlayer || !this->fFlow || !fNextVoiceList)
    return;
  if (gMidiPlayer->GetUseEventList())
    kvWarnInternal(QLatin1String(fReportName) + QStringLiteral(".CheckLastClickInAnswerBar: UseEventList not tested"));
  if (this->fControlSettings->AutoNewQuestionType() == tAutoNewQuestionType::anqDisabled ||
      this->fFlow->BarPlaying + 1 != this->fFlow->BarsInQuestion || this->Stats().IsLastQuestionAsked())
    return;
  auto* flow = ImitationFlow();
  this->PrepareVoiceList(fNextVoiceList.get(), true, {});
  tVoiceStaff* next = fNextVoiceList->QuestionVoiceSelected();
  if (this->fQuestionGenerator && next)
    this->fQuestionGenerator->GenerateNew(next, *fNextVoiceList);
  fIsGeneratedInAdvance = true;
  const tTimeSignature& signature = fNextVoiceList->TimeSignature();
  flow->SetNextTimeSignature(signature.Index());
  // The tempo change is scheduled at the end of the longest track, so it takes effect where the
  // queued question starts, not in the middle of the answer.
  if (this->fExerciseSetup && this->fExerciseSetup->TempoControl() == tExSetupTempoControl::tclQuestionTempo)
    gMidiPlayer->SetScheduledTempo(this->GetTempo(false), signature.GetTempoBaseBeat(),
                                   gMidiPlayer->GetLongestTrackDuration());
  if (flow->GetHasCountInBar(true)) {
    flow->SetBeatFromPlayer(fbiCountInQuestion);
    gMidiPlayer->SetMetronome(aCountInMetronome());
    gMidiPlayer->AddBarsMetro(flow->GetCountInBarsQuestion(), &signature, true);
  }
  flow->SetBeatFromPlayer(fbiQuestionPlayStart);
  gMidiPlayer->SetMetronome(aQuestionMetronome());
  gMidiPlayer->AddVoiceList(fNextVoiceList.get(), 0, -1);
  // Leaves the player's metronome on the recording setting for what is queued after this.
  gMidiPlayer->SetMetronome(flow->GetRecordWithMetronome());
}

// Resets the play count before the question is made, so the limit counts from zero for each new
// question. Auto-zoom is requested only for the first question asked.
template <class tBase>
void tExcImitation<tBase>::ShowNewQuestion()
{
  if (this->fFlow)
    this->fFlow->SetPlayQuestionCount(0);
  this->SetShowAnswer(false);
  this->MakeQuestion();
  if (this->Stats().QuestionsAsked == 1)
    this->fGUIState->NotifyGUI(egpStaffAutoZoom2rows);
  if (this->fVoiceList)
    this->fVoiceList->SetSoloSelectedVoice(false);
  if (ShowStaffBefore(this->fExerciseSetup) && this->fVoiceList && this->fVoiceList->QuestionVoiceSelected()) {
    this->fVoiceList->QuestionVoiceSelected()->SetVisible(true);
    this->RefreshInstruments(false);
  }
}

// Takes the list generated in advance if there is one, else generates into the current list; then
// runs the base's MakeQuestion. aBarCountWarning is formatted with two numbers, the flow's bar
// count first and the generated question's bar count second. It is reported when the two differ.
template <class tBase>
void tExcImitation<tBase>::MakeImitationQuestion(const QString& aBarCountWarning)
{
  this->SetAnswered(false);
  this->PrepareVoiceList(this->fVoiceList.get(), true, {});
  if (fIsGeneratedInAdvance && fNextVoiceList) {
    SwapNextVoiceList();
  } else if (this->fQuestionGenerator && this->fVoiceList && this->fVoiceList->QuestionVoiceSelected()) {
    this->fQuestionGenerator->GenerateNew(this->fVoiceList->QuestionVoiceSelected(), *this->fVoiceList);
  }
  tBase::MakeQuestion();
  tVoiceStaff* question = this->fVoiceList ? this->fVoiceList->QuestionVoiceSelected() : nullptr;
  if (this->fFlow && question && this->fFlow->BarsInQuestion != question->GetBarCount())
    kvWarnInternal(OSFormat(aBarCountWarning, {this->fFlow->BarsInQuestion, question->GetBarCount()}));
  if (this->fFlow)
    this->fGUIState->SetIntegerValue(egpFlowBarsQuestion, this->fFlow->BarsInQuestion);
}

// Evaluates an unanswered question once the limit is reached. With a limit of 2 and 2 plays done,
// it evaluates; with a limit of 0 it never does. The flag held during the call makes
// EvaluateAnswer stop instead of starting a new question. EvaluateAnswer resets the play count
// before its own StopQuestion, so the nested call to this method does not evaluate again.
template <class tBase>
void tExcImitation<tBase>::EvaluateWhenPlaysUsedUp()
{
  const int maximum = this->MaxPlayQuestion();
  if (maximum > 0 && this->fFlow && this->fFlow->PlayQuestionCount() >= maximum && !this->fAnswered) {
    tFlagScope skip(fSkipAutoNewQuestion);
    this->EvaluateAnswer();
  }
}

// Clears the advance flag, so a later BeginRecording queues its question itself. Button 0 is
// enabled after an answer, when the question was repeated more than once, or in a customised
// exercise. Button 1 is disabled only when the last question is answered. Button 2 waits for an
// answer. Button 3 depends on the role UpdateButton3 gives it.
template <class tBase>
void tExcImitation<tBase>::UpdateControlsAfterStop()
{
  fIsGeneratedInAdvance = false;
  this->fSharedRes->SetAutoRepeatQuestionTimerEnabled(false);
  auto& gui = *this->fGUIState;
  gui.SetBooleanValue(egpFlowControlVisible, true);
  gui.SetIntegerValue(egpFlowBarHighlight, -1);
  gui.SetCtrlBtnEnabled(0, this->fAnswered || this->Stats().QuestionRepeatedAsked > 1 || this->IsCustomizedExercise());
  gui.SetCtrlBtnEnabled(1, !(this->fAnswered && this->Stats().IsLastQuestionAnswered()));
  gui.SetCtrlBtnEnabled(2, this->fAnswered);
  UpdateButton3();
  if (gui.CtrlBtnSettings().ButtonSettings[3].ImageIndex == cbiPlayQuestion)
    gui.SetCtrlBtnEnabled(3, this->fAnswered);
  else
    gui.SetCtrlBtnEnabled(3, !gui.GetBooleanValue(egpTempGroupVisible) &&
                                 (this->IsCustomizedExercise() || this->fAnswered));
}

// After the base reset, focus goes to button 0 and the answer is treated as correct. The answer is
// hidden only if a voice list exists.
template <class tBase>
void tExcImitation<tBase>::ResetImitation()
{
  tBase::ResetExercise();
  fIsGeneratedInAdvance = false;
  this->fGUIState->SetCtrlBtnFocus(0);
  this->fCorrectAnswer = true;
  if (this->fVoiceList)
    this->SetShowAnswer(false);
}

// The template is defined in this file, so only these two bases are instantiated and only they can
// be linked against.
template class tExcImitation<ExcMelodicRealTime>;
template class tExcImitation<tExcRhythmRealTime>;

// =============================================================================================
// Melody imitation

tExcMelodicImitation::tExcMelodicImitation()
    : tExcImitation("tExcMelodicImitation",
                    tExcDefine::Create(tExerciseID::excMelodyImit, tExcDefine::Generator<tVGMelody>(),
                                       tExcDefine::Evaluator<tAEPitch>(), tExcDefine::Flow<tExcImitationFlow>()),
                    {epCanPlayTonic, epCanContinousQuestions, epCanAutoShowStaff, epUsesMidiInVelocity})
{
  using enum tVisibleElement;
  // Buttons 1 to 3 start as try-again, play-answer and evaluate. The staff, tone names and tone
  // ladder stay hidden behind a question mark until the answer is shown.
  auto& buttons = fGUIState->CtrlBtnSettings().ButtonSettings;
  buttons[1].ImageIndex = cbiTryAgain;
  buttons[2].ImageIndex = cbiPlayAnswer;
  buttons[3].ImageIndex = cbiEvaluate;
  fGUIState->TempHiddenGroup = {ewStaff, ewInstToneNames, ewInstToneLadder};
  fGUIState->TempHiddenGroupPlaceholder = ewQuestionMark;
  fGUIState->SetVisibleElement(ewBarLights, true);
}

tExcMelodicImitation::~tExcMelodicImitation() = default;

// A question with rhythm is answered in time without waiting. A rhythm-free question whose Count()
// is 2 or more waits bar by bar on a timer. Otherwise the answer is awaited without timing.
tAnswerWaitTiming tExcMelodicImitation::AnswerWaitTiming()
{
  if (HasRhythm())
    return uatNoWaiting;
  tVoiceStaff* question = fVoiceList ? fVoiceList->QuestionVoiceSelected() : nullptr;
  return question && question->Count() >= 2 ? uatTimedWaitForBars : uatUntimedWait;
}

// Relies on CreateNextVoiceList having made the second list, which is dereferenced below without a
// check.
void tExcMelodicImitation::ConfigVoicelist()
{
  ExcMelodicRealTime::ConfigVoicelist();
  CreateNextVoiceList();
  if (fVoiceList)
    if (tVoiceStaff* question = fVoiceList->QuestionVoiceSelected())
      question->SetVoiceName(QStringLiteral("Exercise 1"));
  if (tVoiceStaff* question = fNextVoiceList->QuestionVoiceSelected())
    question->SetVoiceName(QStringLiteral("Exercise 2"));
}

void tExcMelodicImitation::DoPrepareExercise()
{
  ExcMelodicRealTime::DoPrepareExercise();
  PrepareFlowDisplay(1130);
}

void tExcMelodicImitation::UpdateInfoText()
{
  ExcMelodicRealTime::UpdateInfoText();
  if (fAnswered || NoQuestionAskedYet())
    return;
  SetInfoText(gProgStr.Lines(1842));
  SetInfoTextSub(QString());
}

void tExcMelodicImitation::SetMaxPlayQuestion(int aValue)
{
  ExcMelodicRealTime::SetMaxPlayQuestion(aValue);
  ShowMaxPlayQuestion(839);
}

// When the staff is not shown before the answer, the question voice and the hidden group follow
// aValue. A question without rhythm is laid out with a whole note as its shortest value.
void tExcMelodicImitation::SetShowAnswer(bool aValue)
{
  if (!ShowStaffBefore(fExerciseSetup)) {
    if (fVoiceList && fVoiceList->QuestionVoiceSelected())
      fVoiceList->QuestionVoiceSelected()->SetVisible(aValue);
    fGUIState->SetBooleanValue(egpTempGroupVisible, aValue);
    RefreshInstruments(false);
  }
  UpdateButton3();
  if (fVoiceList)
    fVoiceList->SheetParams().SetShortestNoteValue(HasRhythm() ? fVoiceList->GetShortestNoteValue(false)
                                                               : tNoteValue::nvWhole);
  fGUIState->NotifyGUI(egpStaffRecalculateAll);
}

// On the last beat of a recording bar, this may generate and queue the next question. It does
// nothing for untimed waiting. If the list is still waiting for an answer, it only checks that the
// mode is timed. Exceptions are reported here rather than passed back into the player's timing
// callback.
void tExcMelodicImitation::ReceiveTiming(uint32_t aTimeStamp, int aBarNum, int aBeatsInBar, int aCurrentBeat,
                                         int aPlayerTicks)
{
  ExcMelodicRealTime::ReceiveTiming(aTimeStamp, aBarNum, aBeatsInBar, aCurrentBeat, aPlayerTicks);
  tVoiceListRealTime* list = RecordingAnswerList(aCurrentBeat);
  if (!list || list->AnswerWaitTiming() == uatUntimedWait || !fFlow->IsLastBeatOfBar())
    return;
  // A waiting answer is normal only for timed waiting; the check is reported here, on the beat,
  // and nothing is thrown back to the player's callback.
  try {
    if (list->WaitingForAnswer()) {
      kvAssert(list->AnswerWaitTiming() == uatTimedWaitForBars, QStringLiteral("tExcMelodicImitation.ReceiveTiming"));
      return;
    }
    CheckLastClickInAnswerBar([this] { return HasRhythm(); },
                              [this] { return ImitationFlow()->GetPlayWithMetronome(); });
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tExcMelodicImitation.ReceiveTiming"), e);
  }
}

void tExcMelodicImitation::NewQuestion()
{
  ShowNewQuestion();
  fGUIState->SetStringValue(egpFlowAnswerText, gProgStr.Lines(fControlSettings->GetChecked(lsWave) ? 1130 : 1132));
  BeginRecording(true);
  fIsGeneratedInAdvance = false;
}

void tExcMelodicImitation::MakeQuestion()
{
  MakeImitationQuestion(QStringLiteral("tExcMelodicImitation.MakeQuestion: BarsInQuestion:%d BarCount:%d"));
}

// Fills the player buffer in order and then starts it. The order is: optional lead-in, the
// question, the remaining repeats (each after its count-in), the answer count-in, and the answer
// bars. From idle or lead-in it starts fresh. During an ongoing record pass the queued audio is
// kept, except for untimed waiting, which rebuilds the buffer.
void tExcMelodicImitation::BeginRecording(bool aIsNewQuestion)
{
  tExcImitationFlow* flow = ImitationFlow();
  tVoiceListPitch* list = VoiceListPitch();
  if (!flow || !list || !gMidiPlayer)
    return;
  fSharedRes->SetAutoNewQuestionTimerEnabled(false);
  fSharedRes->SetAutoRepeatQuestionTimerEnabled(false);
  MarkNotEvaluated(list->QuestionVoiceSelected());
  const tAnswerWaitTiming timing = list->AnswerWaitTiming();
  const tTimeSignature* signature = &list->TimeSignature();
  const QString questionText = VoiceShapedText(1147, 1146, 1156, 1160);
  const QString answerText = timing != uatNoWaiting ? WaitForAnswerText() : AnswerPrompt();

  const tPlayItem playing = flow->IsPlaying();
  if (playing == piNothing || playing == piLeadIn) {
    gMidiPlayer->ClearAll(false, true);
    flow->Clear();
    flow->SetIsPlaying(piQuestionRecordAnswer);
    flow->QuestionPlayText = questionText;
    flow->AnswerRecordText = answerText;
    fGUIState->SetCtrlBtnEnabled(3, false);
    fGUIState->SetCtrlBtnEnabled(2, false);
    // A new question keeps try-again disabled. A repeat instead disables New question and marks
    // try-again as playing.
    if (aIsNewQuestion) {
      fGUIState->SetCtrlBtnEnabled(1, false);
      fGUIState->SetCtrlBtnPlaying(0, false);
    } else {
      fGUIState->SetCtrlBtnEnabled(0, false);
      fGUIState->SetCtrlBtnEnabled(1, true);
      fGUIState->SetCtrlBtnPlaying(1, true);
    }
    if (GetHasLeadInBars())
      AddLeadInSections(false, false);
  } else {
    if (playing != piQuestionRecordAnswer)
      kvWarnInternal(OSFormat(QStringLiteral("tExcMelodicImitation.BeginRecording: IsPlaying:%s <> piQuestionRecordAnswer"),
                              {PlayItemName(playing)}));
    if (timing == uatUntimedWait) {
      gMidiPlayer->ClearAll(false, true);
      flow->Clear();
      flow->QuestionPlayText = questionText;
      flow->AnswerRecordText = WaitForAnswerText();
      if (GetHasLeadInBars())
        AddLeadInSections(false, false);
    }
  }
  gMidiPlayer->SetMetronomeSound(true);

  // When the question was queued in advance it is not added again. A beat count below 1 then means
  // nothing was queued.
  if (!fIsGeneratedInAdvance) {
    flow->SetBeatFromPlayer(fbiQuestionPlayStart);
    gMidiPlayer->SetMetronome(flow->GetPlayWithMetronome());
    PlayData(aIsNewQuestion ? piQuestionAsk : piQuestionAskRepeat);
    gMidiPlayer->AddVoiceList(list, 0, -1);
  } else if (flow->BeatCount < 1) {
    kvWarnInternal(QStringLiteral("tExcMelodicImitation.BeginRecording: fFlow.BeatCount=0"));
  }

  const int repetitions = RepetitionsToAdd(MaxPlayQuestion(), flow->PlayQuestionCount());
  for (int i = 0; i < repetitions; ++i) {
    // Without rhythm, one bar with the metronome off separates the plays. With rhythm, a count-in
    // is added only when the flow has one.
    if (flow->GetHasCountInBar(true) || !HasRhythm()) {
      flow->SetBeatFromPlayer(fbiCountInQuestion);
      if (HasRhythm()) {
        gMidiPlayer->SetMetronome(true);
        gMidiPlayer->AddBarsMetro(flow->GetCountInBarsQuestion(), signature, true);
      } else {
        gMidiPlayer->SetMetronome(false);
        gMidiPlayer->AddBarsMetro(1, signature, true);
      }
    }
    flow->SetBeatFromPlayer(fbiQuestionPlayStart);
    gMidiPlayer->SetMetronome(flow->GetPlayWithMetronome());
    gMidiPlayer->AddVoiceList(list, 0, -1);
  }

  if (const int countIn = flow->GetCountInBarsAnswer(); countIn > 0) {
    flow->SetBeatFromPlayer(fbiCountInAnswer);
    gMidiPlayer->SetMetronome(true);
    gMidiPlayer->AddBarsMetro(countIn, signature, true);
  }
  flow->SetBeatFromPlayer(fbiAnswerRecordStart);
  flow->AutoBarPlaying = true;
  list->SetWaitingForAnswer(timing != uatNoWaiting);
  list->SetOctaveIndependent(true);
  list->ResetReferenceTimeStamp();
  // Worked: a 4-bar question with no waiting records 4 bars in time. Timed waiting queues 1 bar.
  // Untimed waiting queues none, and the list waits for the answer without timing.
  int answerBars = 0;
  if (timing == uatNoWaiting)
    answerBars = flow->BarsInQuestion;
  else if (timing == uatTimedWaitForBars)
    answerBars = 1;
  if (answerBars > 0) {
    gMidiPlayer->SetMetronome(flow->GetRecordWithMetronome());
    gMidiPlayer->AddBarsMetro(answerBars, signature, true);
  }
  gMidiPlayer->PlayBuffer(true);
  SetInfoTextSub(PlayLimitText(839, MaxPlayQuestion()));
  RefreshInstruments(false);
  // Calls tExcBase's NewQuestion directly, bypassing the real-time bases' overrides.
  tExcBase::NewQuestion();
}

// Makes input read-only before scoring, so no notes arrive while the result is worked out. Nothing
// more happens when ScoreAndRecord returns false. After feedback, the exercise does one of three
// things: it stops and may show the answer, it finishes the lesson after the last question, or it
// asks the next question. Exceptions are shown, not rethrown.
void tExcMelodicImitation::EvaluateAnswer()
{
  try {
    if (fManager)
      fManager->SetReadOnly(true);
    if (!ScoreAndRecord())
      return;
    if (Stats().AnswerIsStored && fVoiceList) {
      if (tVoiceStaff* question = fVoiceList->QuestionVoiceSelected())
        question->SetVisible(true);
      Stats().StoreAnswerDetails(*fVoiceList, fControlSettings->UpperInstrument(), fControlSettings->LowerInstrument(),
                                 fEvaluationText);
    }
    // Resetting the play count here keeps the nested StopQuestion from evaluating a second time.
    if (fFlow)
      fFlow->SetPlayQuestionCount(0);
    fSharedRes->SetAutoRepeatQuestionTimerEnabled(false);
    UpdateInfoText();
    ShowEvaluationFeedback();
    NotifyQuestionAndScoreChanged();
    RefreshInstruments(true);
    const bool autoShow = ExcLoginUser().Settings().D.AutoShowRhythm;
    if (!CanAutoNewQuestion() || fSkipAutoNewQuestion) {
      // Passes end-of-playback only when auto new question is disabled.
      StopQuestion(false, fControlSettings->AutoNewQuestionType() == tAutoNewQuestionType::anqDisabled);
      if (!fGUIState->GetBooleanValue(egpTempGroupVisible) && autoShow)
        SetShowAnswer(true);
      return;
    }
    if (Stats().IsLastQuestionAnswered()) {
      if (iExcKernel* kernel = ExcKernel())
        kernel->LessonFinished();
      return;
    }
    NewQuestion();
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tExcMelodicImitation.EvaluateAnswer"), e);
  }
}

// Evaluation after used-up plays runs after the base stop, and before the buttons and info text
// are refreshed, so those reflect the evaluated state.
void tExcMelodicImitation::StopQuestion(bool aStoppedByUser, bool aEndOfPlayback)
{
  ExcMelodicRealTime::StopQuestion(aStoppedByUser, aEndOfPlayback);
  EvaluateWhenPlaysUsedUp();
  UpdateControlsAfterStop();
  UpdateInfoText();
}

// Besides the common reset, the next list is emptied down to one ungrouped G-clef staff with no
// time signature.
void tExcMelodicImitation::ResetExercise()
{
  ResetImitation();
  if (fNextVoiceList) {
    PrepareVoiceList(fNextVoiceList.get(), true, {});
    if (tVoiceStaff* question = fNextVoiceList->QuestionVoiceSelected())
      question->Clear();
    tSystem& staves = fNextVoiceList->SheetParams().Staves();
    staves.Clear();
    staves.AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
    fNextVoiceList->TimeSignature().SetIndex(tTimeSignatureIndex::tsNoTime);
  }
}

// =============================================================================================
// Rhythm imitation

tExcRhythmImitation::tExcRhythmImitation()
    : tExcImitation("tExcRhythmImitation",
                    tExcDefine::Create(tExerciseID::excRhythmImit, tExcDefine::Generator<tVGRhythm>(),
                                       tExcDefine::Evaluator<tAERhythmClaps>(), tExcDefine::Flow<tExcImitationFlow>()),
                    {epCanContinousQuestions, epCanAutoShowStaff, epUsesMidiInVelocity})
{
  using enum tVisibleElement;
  // A different evaluator is reported and construction goes on.
  if (!AERhythmClaps())
    kvWarnInternal(QStringLiteral("tExcRhythmImitation.Create: AnswerEvaluator is wrong type"));
  auto& buttons = fGUIState->CtrlBtnSettings().ButtonSettings;
  buttons[1].ImageIndex = cbiTryAgain;
  buttons[2].ImageIndex = cbiPlayAnswer;
  buttons[3].ImageIndex = cbiEvaluate;
  fGUIState->SetVisibleElement(ewBarLights, true);
  // Only the staff is hidden until the answer is shown.
  fGUIState->TempHiddenGroup = {ewStaff};
  fGUIState->TempHiddenGroupPlaceholder = ewQuestionMark;
}

tExcRhythmImitation::~tExcRhythmImitation() = default;

// Timed bar-by-bar waiting applies only to a generated rhythm in 4/4 alone. It must use only
// normal quarter notes, no rests of any type, and none of patterns 0 to 15. Worked: adding an
// eighth note or choosing 3/4 as well gives uatNoWaiting. A setup that is not a tRhythmExSetup
// also gives uatNoWaiting.
tAnswerWaitTiming tExcRhythmImitation::SetupWaitTiming() const
{
  const auto* setup = dynamic_cast<const tRhythmExSetup*>(fExerciseSetup);
  if (!setup || setup->MelodySource() != tMelodySource::msGeneratedRhythm ||
      setup->TimeSignatures() != tTimeSignatureIndexSet{tTimeSignatureIndex::ts4_4})
    return uatNoWaiting;
  for (int t = 0; t < EnumCount<tNoteType>(); ++t) {
    const auto type = EnumFromOrd<tNoteType>(t);
    const tNoteValueSet expected =
        type == tNoteType::ntNormal ? tNoteValueSet{tNoteValue::nvQuarter} : tNoteValueSet{};
    if (setup->GetSelectedNoteValues(type) != expected || !setup->GetSelectedRestValues(type).IsEmpty())
      return uatNoWaiting;
  }
  for (int id = 0; id < 16; ++id)
    if (setup->GetSelectedPattern(id))
      return uatNoWaiting;
  return uatTimedWaitForBars;
}

// Both lists get the setup's wait timing, so a question generated in advance is recorded the same
// way as the current one.
void tExcRhythmImitation::ConfigVoicelist()
{
  tExcRhythmRealTime::ConfigVoicelist();
  CreateNextVoiceList();
  // Lists made after the setup was read take its wait timing too.
  for (tVoiceListQuestion* list : {fVoiceList.get(), fNextVoiceList.get()})
    if (auto* rhythm = dynamic_cast<tVoiceListRhythm*>(list))
      rhythm->SetAnswerWaitTiming(SetupWaitTiming());
}

void tExcRhythmImitation::DoPrepareExercise()
{
  tExcRhythmRealTime::DoPrepareExercise();
  PrepareFlowDisplay(823);
  fGUIState->SetIntegerValue(egpFlowBarsTonality, 0);
}

// A changed setup updates the wait timing of both lists at once, not only at the next
// ConfigVoicelist.
void tExcRhythmImitation::UpdateExerciseFromExSetup()
{
  tExcRhythmRealTime::UpdateExerciseFromExSetup();
  const tAnswerWaitTiming timing = SetupWaitTiming();
  if (auto* list = VoiceListRhythm())
    list->SetAnswerWaitTiming(timing);
  if (auto* next = dynamic_cast<tVoiceListRhythm*>(fNextVoiceList.get()))
    next->SetAnswerWaitTiming(timing);
}

void tExcRhythmImitation::UpdateInfoText()
{
  tExcRhythmRealTime::UpdateInfoText();
  if (fAnswered || NoQuestionAskedYet())
    return;
  SetInfoText(gProgStr.Lines(802));
  SetInfoTextSub(QString());
}

void tExcRhythmImitation::SetMaxPlayQuestion(int aValue)
{
  tExcRhythmRealTime::SetMaxPlayQuestion(aValue);
  ShowMaxPlayQuestion(838);
}

// Same visibility rule as the melody version, but the instruments are not refreshed and the staff
// is not recalculated. The shortest value always comes from the list.
void tExcRhythmImitation::SetShowAnswer(bool aValue)
{
  if (!ShowStaffBefore(fExerciseSetup)) {
    if (fVoiceList && fVoiceList->QuestionVoiceSelected())
      fVoiceList->QuestionVoiceSelected()->SetVisible(aValue);
    fGUIState->SetBooleanValue(egpTempGroupVisible, aValue);
  }
  UpdateButton3();
  if (fVoiceList)
    fVoiceList->SheetParams().SetShortestNoteValue(fVoiceList->GetShortestNoteValue(false));
}

// Button 2 plays back what the student clapped.
void tExcRhythmImitation::Button2Function()
{
  PlayData(piUserAnswer);
}

// A change to the count-in setting refreshes the number of count-in bars shown before the answer.
void tExcRhythmImitation::ControlSettingChanged(tControlledSetting aControlSetting, bool aAllowGUIupdate)
{
  tExcImitation::ControlSettingChanged(aControlSetting, aAllowGUIupdate);
  if (aControlSetting == lsPlayCountIn && ImitationFlow())
    fGUIState->SetIntegerValue(egpFlowBarsCountInAnswer, ImitationFlow()->GetCountInBarsAnswer());
}

// Skipped while the list still waits for an answer. The count-in before a question queued in
// advance always has the metronome, and the question follows the play-with-metronome setting.
void tExcRhythmImitation::ReceiveTiming(uint32_t aTimeStamp, int aBarNum, int aBeatsInBar, int aCurrentBeat,
                                        int aPlayerTicks)
{
  tExcRhythmRealTime::ReceiveTiming(aTimeStamp, aBarNum, aBeatsInBar, aCurrentBeat, aPlayerTicks);
  tVoiceListRealTime* list = RecordingAnswerList(aCurrentBeat);
  if (!list || !fFlow->IsLastBeatOfBar() || list->WaitingForAnswer())
    return;
  try {
    CheckLastClickInAnswerBar([] { return true; },
                              [this] { return fControlSettings->GetChecked(lsPlayQuestionWithMetro); });
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tExcRhythmImitation.ReceiveTiming"), e);
  }
}

void tExcRhythmImitation::NewQuestion()
{
  ShowNewQuestion();
  BeginRecording(true);
  fIsGeneratedInAdvance = false;
}

void tExcRhythmImitation::MakeQuestion()
{
  MakeImitationQuestion(QStringLiteral("tExcRhythmImitation.MakeQuestion: BarCount %d <> %d"));
}

// Works like the melody version with three differences. Only an idle flow starts a fresh buffer,
// with a count-in lead-in. Each repeated question is padded with AlignTrackLengths on both sides.
// Any timing other than timed waiting records the question's full length. Worked: a 2-bar question
// with no waiting records 2 bars, and timed waiting records 1.
void tExcRhythmImitation::BeginRecording(bool aIsNewQuestion)
{
  tExcImitationFlow* flow = ImitationFlow();
  tVoiceListRhythm* list = VoiceListRhythm();
  if (!flow || !list || !gMidiPlayer)
    return;
  fSharedRes->SetAutoNewQuestionTimerEnabled(false);
  fSharedRes->SetAutoRepeatQuestionTimerEnabled(false);
  MarkNotEvaluated(list->QuestionVoiceSelected());
  const tAnswerWaitTiming timing = list->AnswerWaitTiming();
  const tTimeSignature* signature = &list->TimeSignature();
  const bool withMetro = fControlSettings->GetChecked(lsPlayQuestionWithMetro);

  const tPlayItem playing = flow->IsPlaying();
  if (playing == piNothing) {
    gMidiPlayer->ClearAll(false, true);
    flow->Clear();
    flow->SetIsPlaying(piQuestionRecordAnswer);
    flow->QuestionPlayText = gProgStr.Lines(825);
    flow->AnswerRecordText = gProgStr.Lines(826);
    fGUIState->SetCtrlBtnEnabled(3, false);
    fGUIState->SetCtrlBtnEnabled(2, false);
    if (aIsNewQuestion) {
      fGUIState->SetCtrlBtnEnabled(1, false);
      fGUIState->SetCtrlBtnPlaying(0, false);
    } else {
      fGUIState->SetCtrlBtnEnabled(0, false);
      fGUIState->SetCtrlBtnEnabled(1, true);
      fGUIState->SetCtrlBtnPlaying(1, false);
    }
    fGUIState->SetIntegerValue(egpSetButtonFocus, -1);
    SetProfileByClef();
    AddCountInLeadIn();
  } else if (playing != piQuestionRecordAnswer) {
    kvWarnInternal(
        OSFormat(QStringLiteral("tExcRhythmImitation.BeginRecording: IsPlaying:%d <> piQuestionRecordAnswer:%d"),
                 {Ord(playing), Ord(piQuestionRecordAnswer)}));
  }

  if (!fIsGeneratedInAdvance) {
    flow->SetBeatFromPlayer(fbiQuestionPlayStart);
    gMidiPlayer->SetMetronome(withMetro);
    PlayData(aIsNewQuestion ? piQuestionAsk : piQuestionAskRepeat);
    gMidiPlayer->AddVoiceList(list, 0, -1);
  } else if (flow->BeatCount < 1) {
    kvWarnInternal(QStringLiteral("tExcRhythmImitation.BeginRecording: fFlow.BeatCount=0"));
  }

  const int repetitions = RepetitionsToAdd(MaxPlayQuestion(), flow->PlayQuestionCount());
  for (int i = 0; i < repetitions; ++i) {
    if (flow->GetHasCountInBar(true)) {
      flow->SetBeatFromPlayer(fbiCountInQuestion);
      gMidiPlayer->SetMetronome(true);
      gMidiPlayer->AddBarsMetro(flow->GetCountInBarsQuestion(), signature, true);
    }
    gMidiPlayer->AlignTrackLengths(-1);
    flow->SetBeatFromPlayer(fbiQuestionPlayStart);
    gMidiPlayer->SetMetronome(withMetro);
    gMidiPlayer->AddVoiceList(list, 0, -1);
    gMidiPlayer->AlignTrackLengths(-1);
  }

  if (const int countIn = flow->GetCountInBarsAnswer(); countIn > 0) {
    flow->SetBeatFromPlayer(fbiCountInAnswer);
    gMidiPlayer->SetMetronome(true);
    gMidiPlayer->AddBarsMetro(countIn, signature, true);
  }
  flow->SetBeatFromPlayer(fbiAnswerRecordStart);
  flow->AutoBarPlaying = true;
  list->SetWaitingForAnswer(timing != uatNoWaiting);
  list->ResetReferenceTimeStamp();
  const int answerBars = timing == uatTimedWaitForBars ? 1 : flow->BarsInQuestion;
  if (answerBars > 0) {
    gMidiPlayer->SetMetronome(flow->GetRecordWithMetronome());
    gMidiPlayer->AddBarsMetro(answerBars, signature, true);
  }
  gMidiPlayer->PlayBuffer(true);
  SetInfoTextSub(PlayLimitText(838, MaxPlayQuestion()));
  RefreshInstruments(false);
  tExcBase::NewQuestion();
}

// The play count is reset first, so a StopQuestion reached later does not evaluate again. The
// real-time base evaluates only after ScoreAndRecord has succeeded.
void tExcRhythmImitation::EvaluateAnswer()
{
  try {
    if (fFlow)
      fFlow->SetPlayQuestionCount(0);
    if (fManager)
      fManager->SetReadOnly(true);
    fSharedRes->SetAutoRepeatQuestionTimerEnabled(false);
    if (!ScoreAndRecord())
      return;
    tExcRhythmRealTime::EvaluateAnswer();
    if (Stats().AnswerIsStored && fVoiceList) {
      if (tVoiceStaff* question = fVoiceList->QuestionVoiceSelected())
        question->SetVisible(true);
      Stats().StoreAnswerDetails(*fVoiceList, fControlSettings->UpperInstrument(), fControlSettings->LowerInstrument(),
                                 fEvaluationText);
    }
    UpdateInfoText();
    ShowEvaluationFeedback();
    NotifyQuestionAndScoreChanged();
    const bool autoShow = ExcLoginUser().Settings().D.AutoShowRhythm;
    // Without auto-showing the answer, the instruments are still refreshed.
    if (!CanAutoNewQuestion() || fSkipAutoNewQuestion) {
      StopQuestion(false, true);
      if (!fGUIState->GetBooleanValue(egpTempGroupVisible) && autoShow)
        SetShowAnswer(true);
      else
        RefreshInstruments(false);
      return;
    }
    // A clap held down across the question change is released now (without a count-in the next
    // question starts at once).
    if (!(ImitationFlow() && ImitationFlow()->GetHasCountInBar(true)))
      if (tMngrClap* manager = GetManager(); manager && manager->ClapIsDown())
        manager->ClapUp(int(OSTickCount()), tAnswerInputMethod::aipNotSet);
    if (Stats().IsLastQuestionAnswered()) {
      if (iExcKernel* kernel = ExcKernel())
        kernel->LessonFinished();
      return;
    }
    NewQuestion();
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tExcRhythmImitation.EvaluateAnswer"), e);
  }
}

// The play item is read before stopping, because the flow is cleared below. After a record pass
// with the clap control not visible, focus goes to New question after a correct answer. Otherwise
// it goes to try-again, or back to New question when button 1 cannot take focus. Evaluation for
// used-up plays runs last here, after the buttons are set.
void tExcRhythmImitation::StopQuestion(bool aStoppedByUser, bool aEndOfPlayback)
{
  const tPlayItem played = fFlow ? fFlow->IsPlaying() : piNothing;
  tExcRhythmRealTime::StopQuestion(aStoppedByUser, aEndOfPlayback);
  if (gMidiPlayer)
    gMidiPlayer->ClearAll(true, true);
  if (fFlow)
    fFlow->Clear();
  UpdateControlsAfterStop();
  if (played == piQuestionRecordAnswer && !fGUIState->IsVisible(tVisibleElement::ewClap, false)) {
    if (fCorrectAnswer || !fGUIState->SetCtrlBtnFocus(1))
      fGUIState->SetCtrlBtnFocus(0);
  }
  UpdateInfoText();
  EvaluateWhenPlaysUsedUp();
}

void tExcRhythmImitation::ResetExercise()
{
  // A fresh exercise offers New question only, as the melody twin's base does; the rhythm base
  // enables nothing, and without this a lesson could never ask its first question.
  fGUIState->SetCtrlBtnEnabled(0, true);
  for (int i = 1; i <= 3; ++i)
    fGUIState->SetCtrlBtnEnabled(i, false);
  ResetImitation();
  // Both lists are emptied and prepared again, so no question generated in advance survives the
  // reset.
  for (tVoiceListQuestion* list : {fVoiceList.get(), fNextVoiceList.get()})
    if (list) {
      if (tVoiceStaff* question = list->QuestionVoiceSelected())
        question->Clear();
      PrepareVoiceList(list, true, {});
    }
  // Input stays read-only and the question unanswered until the first question starts recording.
  if (fManager)
    fManager->SetReadOnly(true);
  SetAnswered(false);
  fGUIState->SetIntegerValue(egpFlowBarHighlight, -1);
}
