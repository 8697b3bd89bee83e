// Melody reading (sight-singing).

#include "exercises/uExcMelodicReading.h"

#include "engine/uAnswerEvaluators.h"
#include "engine/uExcBaseFlow.h"
#include "engine/uVoiceGeneratorMelody.h"
#include "foundation/uBaseUtils.h"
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
#include "users/uUserPreferences.h"

#include <QObject>

#include <stdexcept>

namespace {

using enum tExcGuiProperty;
using enum tControlledSetting;
using enum tExerciseProperty;
using enum tPlayItem;
using enum tFlowSectionIdentifier;
using enum tCtrlBtnImageKind;

}  // namespace

// The definition pairs the melody generator, the pitch evaluator and the real-time flow. The base
// constructor adds the real-time pitch input properties to the list given here. fQueueContext
// exists from construction on, so the queued next-question call in EvaluateAnswer always has a
// context.
tExcMelodicReading::tExcMelodicReading()
    : ExcMelodicRealTime(
          tExcDefine::Create(tExerciseID::excMelodyRead, tExcDefine::Generator<tVGMelody>(),
                             tExcDefine::Evaluator<tAEPitch>(), tExcDefine::Flow<tExcRealTimeFlow>()),
          {epCanPlayTonic, epCanPlayFirstTone, epCanAutoBeginRecord, epPresentQuestionOnShow, epUsesMidiInVelocity}),
      fQueueContext(std::make_unique<QObject>())
{
  auto& buttons = fGUIState->CtrlBtnSettings().ButtonSettings;
  // The images match the button functions: 1 records, 2 replays the user's answer (base PlayData
  // piUserAnswer), and 3 plays the written melody (piQuestionCorrectAnswer).
  buttons[1].ImageIndex = cbiBeginRecord;
  buttons[2].ImageIndex = cbiPlayAnswer;
  buttons[3].ImageIndex = cbiPlayQuestion;
  fGUIState->SetVisibleElement(tVisibleElement::ewStaff, true);
  fGUIState->SetVisibleElement(tVisibleElement::ewBarLights, true);
}

tExcMelodicReading::~tExcMelodicReading() = default;

tAnswerWaitTiming tExcMelodicReading::AnswerWaitTiming()
{
  // With rhythm, the answer is recorded in time right after the lead-in. Without rhythm,
  // BeginRecording adds one timed metronome bar of waiting.
  return HasRhythm() ? tAnswerWaitTiming::uatNoWaiting : tAnswerWaitTiming::uatTimedWaitForBars;
}

void tExcMelodicReading::InitControlButtonTexts()
{
  ExcMelodicRealTime::InitControlButtonTexts();
  // Only captions 1 and 3 replace the base texts; the others stay as the base sets them.
  SetControlButtonCaption(1, gProgStr.Lines(1012));
  SetControlButtonCaption(3, gProgStr.Lines(1010));
}

void tExcMelodicReading::DoPrepareExercise()
{
  ExcMelodicRealTime::DoPrepareExercise();
  fGUIState->SetStringValue(egpFlowAnswerText, gProgStr.Lines(1140));
  // With no voice list, the flow gets no time signature.
  fGUIState->SetFlowTimeSignature(fVoiceList ? &fVoiceList->TimeSignature() : nullptr);
  fGUIState->SetBooleanValue(egpFlowLargeIcons, false);
  fGUIState->SetIntegerValue(egpFlowRepetitionSign, 0);
  fGUIState->SetBooleanValue(egpFlowContinousSign, false);
  fGUIState->SetIntegerValue(egpFlowBarsQuestion, 0);
}

void tExcMelodicReading::UpdateInfoText()
{
  ExcMelodicRealTime::UpdateInfoText();
  // After an answer, or before the first question, the base text stays. Otherwise the sub-line is
  // formatted with button 1's current caption.
  if (fAnswered || NoQuestionAskedYet())
    return;
  SetInfoText(ReadingInfoText());
  SetInfoTextSub(OSFormat(gProgStr.Lines(1014), {fGUIState->CtrlBtnSettings().ButtonSettings[1].Caption}));
}

void tExcMelodicReading::AutoNewQuestionTimerTimer(tExcTimer* /*aSender*/)
{
  // Before any question has been answered, the timer replays the current question instead of
  // moving on.
  if (Stats().QuestionsAnswered > 0)
    NewQuestion();
  else
    RepeatQuestion();
}

void tExcMelodicReading::UpdateExerciseFromExSetup()
{
  ExcMelodicRealTime::UpdateExerciseFromExSetup();
  auto* pitchSetup = dynamic_cast<tPitchExSetup*>(fExerciseSetup);
  // The flag is true only for a pitch setup that reports a single key. BeginRecording reads it to
  // leave out the tonic on automatic new questions.
  fIsSingleKey = pitchSetup && pitchSetup->GetIsSingleKey();
}

void tExcMelodicReading::ResetExercise()
{
  ExcMelodicRealTime::ResetExercise();
  // Clearing fIsAutomaticNewQuestion means the next recording's lead-in includes the tonic again.
  if (fVoiceList)
    if (tVoiceStaff* question = fVoiceList->QuestionVoiceSelected())
      question->Clear();
  fCorrectAnswer = false;
  fIsAutomaticNewQuestion = false;
}

void tExcMelodicReading::RepeatQuestion()
{
  // Solo is switched off before the base repeat, which counts the repeat and calls
  // BeginRecording(false), this class's override.
  if (fVoiceList)
    fVoiceList->SetSoloSelectedVoice(false);
  ExcMelodicRealTime::RepeatQuestion();
}

void tExcMelodicReading::MakeQuestion()
{
  // The order matters. The list is rebuilt and the melody is generated into the question voice
  // before the base MakeQuestion, because the base warns on an empty question and takes the tone
  // range from its notes.
  SetAnswered(false);
  PrepareVoiceList(fVoiceList.get(), true, {});
  tVoiceStaff* question = fVoiceList ? fVoiceList->QuestionVoiceSelected() : nullptr;
  if (fQuestionGenerator && question)
    fQuestionGenerator->GenerateNew(question, *fVoiceList);
  ExcMelodicRealTime::MakeQuestion();
  if (!question)
    return;
  tSheetParams& sheet = fVoiceList->SheetParams();
  // With one voice the stave selection is cleared (-1). With more than one, the question's stave
  // is selected.
  const bool severalVoices = fVoiceList->CountRealVoices(false) > 1;
  sheet.Staves().SetSelectedStaveIndex(severalVoices ? question->StaffDestStave() : -1);
  const QString label = gProgStr.Lines(1122);
  const bool chords = fVoiceList->EvaluatedVoiceIsChords();
  // Labels are set only when the label text is longer than two characters, and only for scores
  // with several voices or chords.
  if ((severalVoices || chords) && label.size() > 2) {
    sheet.SetStaveLabel(tStaveVoiceType::svtNormal, question->StaffDestStave(), label, tLabelStyle::lsNone);
    if (tLabelStave* questionLabel = sheet.GetStaveLabel(tStaveVoiceType::svtNormal, question->StaffDestStave()))
      questionLabel->SetTextSize(150);
  }
  if (chords && label.size() > 2) {
    sheet.SetStaveLabel(tStaveVoiceType::svtChords, 0, label, tLabelStyle::lsNone);
    if (tLabelStave* chordLabel = sheet.GetStaveLabel(tStaveVoiceType::svtChords, 0))
      chordLabel->SetTextSize(150);
  }
  // This hides the question label and shows the chord label, but only for chord scores; see
  // ShowStaveLabels.
  ShowStaveLabels(false);
  question->SetVisible(true);
  fVoiceList->SetSelectedVoice(question);
  // In example mode the GUI gets no text refresh.
  if (!(fQuestionGenerator && fQuestionGenerator->ExampleMode()))
    fGUIState->NotifyGUI(egpTextRefresh);
}

void tExcMelodicReading::SetAnswered(bool aValue)
{
  ExcMelodicRealTime::SetAnswered(aValue);
  // The stave labels follow the answered state every time it is set.
  ShowStaveLabels(aValue);
}

void tExcMelodicReading::ShowStaveLabels(bool aAnswered)
{
  // Scores whose evaluated voice is not chords keep their labels as MakeQuestion left them.
  if (!fVoiceList || fVoiceList->SheetParams().Staves().Count() == 0 || !fVoiceList->EvaluatedVoiceIsChords())
    return;
  tSheetParams& sheet = fVoiceList->SheetParams();
  if (const tVoiceStaff* question = fVoiceList->QuestionVoiceSelected())
    if (tLabelStave* label = sheet.GetStaveLabel(tStaveVoiceType::svtNormal, question->StaffDestStave()))
      label->SetVisible(aAnswered);
  if (tLabelStave* label = sheet.GetStaveLabel(tStaveVoiceType::svtChords, 0))
    label->SetVisible(!aAnswered);
}

void tExcMelodicReading::NewQuestion()
{
  // Read before MakeQuestion and the base NewQuestion run, so it reflects the state from before
  // this question.
  const bool first = NoQuestionAskedYet();
  MakeQuestion();
  if (fVoiceList)
    fVoiceList->SetSoloSelectedVoice(false);
  // Until an answer exists, button 0 works only in a customized exercise, and both playback
  // buttons are off.
  fGUIState->SetCtrlBtnEnabled(0, IsCustomizedExercise());
  fGUIState->SetCtrlBtnEnabled(1, true);
  SetControlButton(1, gProgStr.Lines(1012), cbiBeginRecord);
  fGUIState->SetCtrlBtnEnabled(3, false);
  fGUIState->SetCtrlBtnEnabled(2, false);
  // The text depends on lsWave, which also picks audio or MIDI recording in the base class.
  fGUIState->SetStringValue(egpFlowAnswerText, gProgStr.Lines(fControlSettings->GetChecked(lsWave) ? 1140 : 1141));
  ExcMelodicRealTime::NewQuestion();
  // The staff auto-zoom happens only on the first question asked.
  if (Stats().QuestionsAsked == 1)
    fGUIState->NotifyGUI(egpStaffAutoZoom2rows);
  RefreshInstruments(false);
  // The first question always waits for the Start button. Later ones wait only when automatic new
  // questions are disabled and the user's auto-begin-record option is off. For example, on
  // question 2 with auto-begin on, recording starts at once.
  const bool waitForButton =
      first || (fControlSettings->AutoNewQuestionType() == tAutoNewQuestionType::anqDisabled &&
                !ExcLoginUser().Preferences().GetOption(tUserSettingBoolean::usbAutoBeginRecord));
  if (waitForButton) {
    UpdateInfoText();
    // The question waits for Start, which the information names: the focus goes to it, as in
    // rhythm reading.
    fGUIState->SetCtrlBtnFocus(1);
  } else {
    // aIsNewQuestion is true here because the base NewQuestion has already counted this question,
    // so BeginRecording does not call it again.
    BeginRecording(true);
  }
}

void tExcMelodicReading::BeginRecording(bool aIsNewQuestion)
{
  tExcRealTimeFlow* flow = RealTimeFlow();
  tVoiceListPitch* list = VoiceListPitch();
  // Nothing happens unless the flow and the voice list have the real-time and pitch types.
  if (!flow || !list)
    return;
  // The automatic-new-question timer is stopped so it cannot fire in the middle of a recording.
  fSharedRes->SetAutoNewQuestionTimerEnabled(false);
  SetAnswered(false);
  tVoiceStaff* question = list->QuestionVoiceSelected();
  // Marks left over from a previous evaluation are cleared before the new take.
  MarkNotEvaluated(question);

  fGUIState->SetCtrlBtnEnabled(0, false);
  fGUIState->SetCtrlBtnEnabled(1, true);
  fGUIState->SetCtrlBtnPlaying(1, true);
  fGUIState->SetCtrlBtnEnabled(3, false);
  fGUIState->SetCtrlBtnEnabled(2, false);

  const tAnswerWaitTiming timing = AnswerWaitTiming();
  list->SetWaitingForAnswer(timing != tAnswerWaitTiming::uatNoWaiting);
  list->ResetReferenceTimeStamp();
  list->SetOctaveIndependent(true);
  if (tVoiceItemPitchList* pitches = list->GetRelatedPitchList(nullptr))
    pitches->ClearContent();
  RefreshInstruments(false);
  SetInfoTextSub(gProgStr.Lines(HasRhythm() ? 842 : 1121));

  // The tonic is left out only on an automatic new question in a single key. The flag is used up
  // here, so a later manual start plays the tonic again.
  bool skipTonic = false;
  if (fIsAutomaticNewQuestion) {
    fIsAutomaticNewQuestion = false;
    skipTonic = fIsSingleKey;
  }
  // Without a player the buttons and texts are still updated, but nothing plays. On a repeat,
  // tExcBase::NewQuestion is then not reached.
  if (!gMidiPlayer)
    return;
  gMidiPlayer->ClearAll(true, true);
  flow->Clear();
  flow->SetIsPlaying(piQuestionRecordAnswer);
  if (GetHasLeadInBars()) {
    // Lead-in without count-in suppression. Whether it also skips the tonic depends on skipTonic.
    AddLeadInSections(false, skipTonic);
    if (flow->GetHasCountInBar(false))
      flow->CountInText = CountInText();
  }
  gMidiPlayer->SetMetronome(flow->GetRecordWithMetronome());
  gMidiPlayer->SetMetronomeSound(true);
  flow->SetBeatFromPlayer(fbiAnswerRecordStart);
  // Both waiting modes show the wait text. Only the timed mode adds one metronome bar before
  // recording.
  if (timing != tAnswerWaitTiming::uatNoWaiting) {
    if (timing == tAnswerWaitTiming::uatTimedWaitForBars)
      gMidiPlayer->AddBarsMetro(1, &list->TimeSignature(), true);
    flow->AnswerRecordText = WaitForAnswerText();
  } else {
    flow->AnswerRecordText = AnswerPrompt();
    // For polyphonic answering the question voice is muted and the rest of the list plays as
    // accompaniment. Otherwise only metronome bars are played, as many as the question has.
    if (list->PolyphonicAnswering() && question) {
      question->SetMute(true);
      PlayData(aIsNewQuestion ? piQuestionAsk : piQuestionAskRepeat);
      gMidiPlayer->AddVoiceList(list, 0, -1);
    } else {
      gMidiPlayer->AddBarsMetro(flow->BarsInQuestion, &list->TimeSignature(), true);
    }
  }
  flow->AutoBarPlaying = true;
  gMidiPlayer->PlayBuffer(true);
  // On a repeat, the base NewQuestion runs after playback has started.
  if (!aIsNewQuestion)
    tExcBase::NewQuestion();
}

void tExcMelodicReading::EvaluateAnswer()
{
  try {
    if (fFlow)
      fFlow->PlayingStopped();
    // ScoreAndRecord returns false when the question was already answered, so a second evaluation
    // does nothing.
    if (!ScoreAndRecord())
      return;
    if (Stats().AnswerIsStored && fVoiceList)
      Stats().StoreAnswerDetails(*fVoiceList, fControlSettings->UpperInstrument(), fControlSettings->LowerInstrument(),
                                 fEvaluationText);
    fGUIState->SetIntegerValue(egpFlowBarHighlight, -1);
    fGUIState->SetCtrlBtnEnabled(3, true);
    fGUIState->SetCtrlBtnEnabled(2, true);
    // Button 1 becomes Try Again unless the lesson's last question has been answered, in which
    // case it is disabled.
    const bool button1 = !Stats().IsLastQuestionAnswered();
    fGUIState->SetCtrlBtnEnabled(1, button1);
    if (button1)
      SetControlButton(1, gProgStr.Lines(808), cbiTryAgain);
    ShowEvaluationFeedback();
    NotifyQuestionAndScoreChanged();
    RefreshInstruments(true);
    UpdateInfoText();
    // A nonzero delay, or the end of the lesson, goes through the shared timer, whose handler
    // finishes the lesson after the last answer. A zero delay queues the next question instead.
    if (CanAutoNewQuestion()) {
      fIsAutomaticNewQuestion = true;
      if (fControlSettings->AutoNewQuestionDelay() != 0 || Stats().IsLastQuestionAnswered()) {
        fSharedRes->SetAutoNewQuestionTimerEnabled(true);
      } else {
        // After this evaluation has finished, and only while this exercise is still selected,
        // active and on the question just answered.
        const int asked = Stats().QuestionsAsked;
        QMetaObject::invokeMethod(
            fQueueContext.get(),
            [this, asked] {
              if (fExerciseState != tExerciseState::esSelectedActive || !fAnswered || Stats().QuestionsAsked != asked)
                return;
              try {
                // The queued call has no caller to catch for it, so its exceptions are shown here.
                NewQuestion();
              } catch (const std::exception& e) {
                OSShowException(tOSMessageType::omtException, QStringLiteral("tExcMelodicReading.NewQuestion"), e);
              }
            },
            Qt::QueuedConnection);
      }
    }
    fGUIState->SetCtrlBtnEnabled(0, true);
    // After a correct answer the focus goes to button 0. Otherwise it goes to button 1 (Try
    // Again), falling back to 0 when button 1 cannot take the focus.
    if (fCorrectAnswer || !fGUIState->SetCtrlBtnFocus(1))
      fGUIState->SetCtrlBtnFocus(0);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tExcMelodicReading.EvaluateAnswer"), e);
  }
}

void tExcMelodicReading::StopQuestion(bool aStoppedByUser, bool aEndOfPlayback)
{
  // Read before the base stop runs, so the choice below depends on what was playing when the stop
  // came.
  const tPlayItem played = fFlow ? fFlow->IsPlaying() : piNothing;
  ExcMelodicRealTime::StopQuestion(aStoppedByUser, aEndOfPlayback);
  UpdateInfoText();
  // Button 0 is enabled once the question is answered, after more than one repetition, or in a
  // customized exercise.
  fGUIState->SetCtrlBtnEnabled(0, fAnswered || Stats().QuestionRepeatedAsked > 1 || IsCustomizedExercise());
  fGUIState->SetCtrlBtnEnabled(1, !(fAnswered && Stats().IsLastQuestionAnswered()));
  fGUIState->SetBooleanValue(egpFlowControlVisible, fGUIState->IsVisible(tVisibleElement::ewBarLights, false));
  fGUIState->SetIntegerValue(egpFlowBarHighlight, -1);
  // After replaying the written melody or the user's answer, both playback buttons come back. Any
  // other stop moves the focus to record, or to button 0.
  if (played == piQuestionCorrectAnswer || played == piUserAnswer) {
    fGUIState->SetCtrlBtnEnabled(3, true);
    fGUIState->SetCtrlBtnEnabled(2, true);
  } else if (!fGUIState->SetCtrlBtnFocus(1)) {
    fGUIState->SetCtrlBtnFocus(0);
  }
}

void tExcMelodicReading::MakeExample(tVoiceListQuestion* aVoicelist, int aSelectedIndex)
{
  ExcMelodicRealTime::MakeExample(aVoicelist, aSelectedIndex);
  if (!aVoicelist)
    return;
  // The example list gets its question voice from ConfigAVoicelist before the melody is generated
  // into it.
  ConfigAVoicelist(aVoicelist);
  if (fQuestionGenerator && aVoicelist->QuestionVoiceSelected())
    fQuestionGenerator->GenerateNew(aVoicelist->QuestionVoiceSelected(), *aVoicelist);
}

void tExcMelodicReading::Button3Function()
{
  PlayData(piQuestionCorrectAnswer);
}

void tExcMelodicReading::Button2Function()
{
  try {
    // A bar still playing is only reported, and the button still runs.
    if (fFlow && fFlow->BarPlaying != -1)
      kvWarnInternal(
          OSFormat(QStringLiteral("tExcMelodicReading.Button2Function: BarPlaying:%d"), {fFlow->BarPlaying}));
    fSharedRes->SetAutoNewQuestionTimerEnabled(false);
    ExcMelodicRealTime::Button2Function();
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tExcMelodicReading.Button2Function"), e);
  }
}

void tExcMelodicReading::ControlSettingChanged(tControlledSetting aControlSetting, bool aAllowGUIupdate)
{
  ExcMelodicRealTime::ControlSettingChanged(aControlSetting, aAllowGUIupdate);
  // Only the first-tone and count-in settings change whether there is a lead-in. The bar lights
  // follow that, and the work area is refreshed only when their visibility changed and updates are
  // allowed.
  if (aControlSetting != lsPlayFirstTone && aControlSetting != lsPlayCountIn)
    return;
  const bool leadIn = GetHasLeadInBars();
  if (leadIn != fGUIState->IsVisible(tVisibleElement::ewBarLights, false)) {
    fGUIState->SetVisibleElement(tVisibleElement::ewBarLights, leadIn);
    if (aAllowGUIupdate)
      fGUIState->NotifyGUI(egpUpdateWorkarea);
  }
}
