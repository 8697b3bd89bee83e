// The base of the clapped real-time exercises and rhythm reading.

#include "exercises/uExcRealTime.h"

#include "engine/uAnswerEvaluators.h"
#include "engine/uExcBaseFlow.h"
#include "engine/uVoiceGeneratorRhythm.h"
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

#include <stdexcept>

namespace {

using enum tExcGuiProperty;
using enum tControlledSetting;
using enum tExerciseProperty;
using enum tPlayItem;
using enum tFlowSectionIdentifier;
using enum tCtrlBtnImageKind;

}  // namespace

// ---------------------------------------------------------------------------------------------
// tExcRhythmRealTime

tExcRhythmRealTime::tExcRhythmRealTime(const tExcDefine& aExerciseDefinition, tExerciseProperties aExerciseProperties)
    : tExcBase(aExerciseDefinition, [&] {
        // The caller's properties are copied and widened inside a lambda, so the base constructor
        // already receives the percussive and clap-input flags; every subclass gets both whatever
        // it passes.
        tExerciseProperties properties = aExerciseProperties;
        properties.Include(epPercussiveExercise);
        properties.Include(epUsesClapInput);
        return properties;
      }())
{
  // The exercise asks for the clap manager; GetManager casts fManager to tMngrClap to match this.
  fWantedManager = tManagerID::mIdClap;
  fStaffZoomIndex = tStaffZoomIndex::zixMultiOneSingleLine;
}

// Each typed view is a dynamic_cast of the held object, so it gives nil when the object is absent
// or of another class.
tVGRhythm* tExcRhythmRealTime::VGRhythm() const
{
  return dynamic_cast<tVGRhythm*>(fQuestionGenerator.get());
}

tAERhythmClaps* tExcRhythmRealTime::AERhythmClaps() const
{
  return dynamic_cast<tAERhythmClaps*>(fAnswerEvaluator.get());
}

tExcRealTimeFlow* tExcRhythmRealTime::RealTimeFlow() const
{
  // Nil when there is no flow or the flow is not a real-time one; BeginRecording returns early in
  // that case.
  return dynamic_cast<tExcRealTimeFlow*>(fFlow.get());
}

tVoiceListRhythm* tExcRhythmRealTime::VoiceListRhythm() const
{
  return dynamic_cast<tVoiceListRhythm*>(fVoiceList.get());
}

tMngrClap* tExcRhythmRealTime::GetManager() const
{
  if (!fManager)
    return nullptr;
  // A manager that is present but of another class is reported through kvWarnInternal and still
  // gives nil, so callers see the same nil as with no manager.
  auto* manager = dynamic_cast<tMngrClap*>(fManager);
  if (!manager)
    kvWarnInternal(QStringLiteral("tExcRhythmRealTime.GetManager: Manager is wrong type"));
  return manager;
}

void tExcRhythmRealTime::ClapActivity(int /*aTimeStamp*/)
{
  // The base reaction only registers that the user was active; the time stamp is not used here.
  UserShowedActivity();
}

void tExcRhythmRealTime::RecordingClapActivity(int aTimeStamp)
{
  // Before the answer section a clap is not even activity.
  if (!fManager || fManager->IsReadOnly())
    return;
  // Only a real-time list knows whether it waits for an answer. While it waits, the clap is passed
  // to the flow as the first received pitch, with its time stamp cast to 32 unsigned bits, and
  // that starts the answer. With any other list the clap still counts as activity.
  auto* list = dynamic_cast<tVoiceListRealTime*>(fVoiceList.get());
  if (list && list->WaitingForAnswer() && RealTimeFlow())
    RealTimeFlow()->FirstPitchReceived(uint32_t(aTimeStamp), false);
  // The qualified call reaches the base version directly. tExcRhythmReading overrides ClapActivity
  // to come here, so a virtual call would recurse without end.
  tExcRhythmRealTime::ClapActivity(aTimeStamp);
}

void tExcRhythmRealTime::ManagerEvent(QObject* aSender, tManagerEvent aEvent, tInstData aDataObject, int aDataInteger)
{
  switch (aEvent) {
    // Clap down carries its time stamp in aDataInteger and goes through the virtual ClapActivity,
    // so rhythm reading routes it into RecordingClapActivity; clap up is ignored.
    case tManagerEvent::meClapDown: ClapActivity(aDataInteger); return;
    case tManagerEvent::meClapUp: return;
    // A change of the solo voice stops the question as neither stopped by the user nor ended by
    // playback.
    case tManagerEvent::meSoloSelectedVoiceChanged: StopQuestion(false, false); return;
    default: tExcBase::ManagerEvent(aSender, aEvent, aDataObject, aDataInteger);
  }
}

void tExcRhythmRealTime::SetAnswered(bool aValue)
{
  tExcBase::SetAnswered(aValue);
  // Once answered, the question voice is selected again and solo is switched off. Claps show after
  // an answer, and at any time while the Show claps setting is checked.
  if (aValue && fVoiceList) {
    if (tVoiceStaff* question = fVoiceList->QuestionVoiceSelected())
      fVoiceList->SetSelectedVoice(question);
    fVoiceList->SetSoloSelectedVoice(false);
  }
  fGUIState->SetBooleanValue(egpStaffShowClaps, aValue || fControlSettings->GetChecked(lsShowClaps));
}

std::unique_ptr<tVoiceListQuestion> tExcRhythmRealTime::CreateVoicelist()
{
  return std::make_unique<tVoiceListRhythm>();
}

void tExcRhythmRealTime::ConfigAVoicelist(tVoiceListQuestion* aVoiceList)
{
  using enum tSheetParamsOption;
  // The base configures first; the options set here then replace its sheet options.
  tExcBase::ConfigAVoicelist(aVoiceList);
  if (!aVoiceList)
    return;
  aVoiceList->SheetParams().SetOptions({soShowKeySignatures, soShowTimeSignatures, soShowBarPlaying, soShowClaps,
                                        soUseArrowCursor, soEnsureBarPlayingIsVisible, soShowBarlines});
  tSystem& staves = aVoiceList->SheetParams().Staves();
  // The staves are cleared and a single percussion line is added, so stave 0, which the question
  // voice targets, is the only stave.
  staves.Clear();
  staves.AddStave(tClefType::ctPercussionLine, tStaveGroupType::sgtNotGrouped);
  auto* question = new tVoiceStaff(true, tVoiceRole::vrQuestion, QStringLiteral("QuestionVoice(tExcRhythmRealTime)"));
  question->SetStaffDestStave(0);
  question->SetStemDirectionSetting(tStemDirectionSetting(0));
  question->SetVisible(true);
  // The new question voice is handed to the list with Add. Its related clap list is added only for
  // a tVoiceListRhythm; PlayData and BeginRecording look it up with GetRelatedClapList.
  aVoiceList->Add(question);
  if (auto* rhythmList = dynamic_cast<tVoiceListRhythm*>(aVoiceList))
    rhythmList->AddRelatedClapList(question);
}

void tExcRhythmRealTime::RepeatQuestion()
{
  // The repeat is marked in the statistics before recording again. aIsNewQuestion false makes
  // tExcRhythmReading::BeginRecording end with tExcBase::NewQuestion.
  Stats().QuestionIsNowRepeated();
  BeginRecording(false);
}

void tExcRhythmRealTime::ControlSettingChanged(tControlledSetting aControlSetting, bool aAllowGUIupdate)
{
  tExcBase::ControlSettingChanged(aControlSetting, aAllowGUIupdate);
  // Uses the same rule as SetAnswered for showing claps. A count-in change refreshes the count-in
  // bars shown for the question.
  if (aControlSetting == lsShowClaps)
    fGUIState->SetBooleanValue(egpStaffShowClaps, fControlSettings->GetChecked(lsShowClaps) || fAnswered);
  else if (aControlSetting == lsPlayCountIn && fFlow)
    fGUIState->SetIntegerValue(egpFlowBarsCountInQuestion, fFlow->GetCountInBarsQuestion());
}

void tExcRhythmRealTime::SetProfileByClef()
{
  if (!gMidiPlayer || !fVoiceList)
    return;
  // The percussion line is the fallback when the stave index is out of range; without a question
  // voice, stave 0 is used. Either percussion clef selects the clap profile, and any other clef
  // selects the primary profile.
  tClefType clef = tClefType::ctPercussionLine;
  tVoiceStaff* question = fVoiceList->QuestionVoiceSelected();
  const tSystem& staves = fVoiceList->SheetParams().Staves();
  const int stave = question ? question->StaffDestStave() : 0;
  if (stave >= 0 && stave < staves.Count())
    clef = staves.Items(stave)->ClefType();
  const bool percussion = clef == tClefType::ctPercussionLine || clef == tClefType::ctPercussionStaff;
  gMidiPlayer->SetDefaultMainProfile(percussion ? tMainProfileID::ptClap : tMainProfileID::ptPrimary);
}

void tExcRhythmRealTime::AddCountInLeadIn()
{
  // The lead-in is added only when the flow has a count-in bar, with the metronome switched on
  // first. Each caller sets the metronome again afterwards for the content that follows.
  if (gMidiPlayer && fFlow && fVoiceList && fFlow->GetHasCountInBar(false)) {
    gMidiPlayer->SetMetronome(true);
    fFlow->MidiPlayerAddLeadIn(&fVoiceList->TimeSignature(), true, nullptr, -1);
  }
}

void tExcRhythmRealTime::AddContentsToMidiPlayer()
{
  if (!fVoiceList) {
    kvWarnInternal(QStringLiteral("tExcRhythmRealTime.AddContentsToMidiPlayer: VoiceList not assigned"));
    return;
  }
  // Only a setup whose melody comes from the score library adjusts the MIDI attack offset, using
  // its reduce-accompaniment setting; otherwise nothing is added here.
  auto* scoreLib = dynamic_cast<tScoreLibExSetup*>(fExerciseSetup);
  if (scoreLib && scoreLib->MelodySource() == tMelodySource::msScoreLibrary)
    fVoiceList->UpdateMidiAttackOffset(scoreLib->GetReduceAccompaniment());
}

void tExcRhythmRealTime::PlayData(tPlayItem aPlayItem)
{
  if (!fVoiceList) {
    kvWarnInternal(QStringLiteral("tExcRhythmRealTime.PlayData: VoiceList not assigned"));
    return;
  }
  tExcRealTimeFlow* flow = RealTimeFlow();
  const bool withMetro = fControlSettings->GetChecked(lsPlayQuestionWithMetro);
  if (aPlayItem == piQuestionCorrectAnswer) {
    // Playing the correct answer disables the auto-new-question timer and all four buttons and
    // hides the flow control. The question voice is unmuted while the buffer is filled and then
    // set back to its previous mute state after PlayBuffer, since BeginRecording mutes it for
    // polyphonic answering.
    fSharedRes->SetAutoNewQuestionTimerEnabled(false);
    flow->SetIsPlaying(piQuestionCorrectAnswer);
    fGUIState->SetCtrlBtnEnabled(0, false);
    fGUIState->SetCtrlBtnEnabled(1, false);
    fGUIState->SetCtrlBtnPlaying(3, false);
    fGUIState->SetCtrlBtnEnabled(2, false);
    fGUIState->SetBooleanValue(egpFlowControlVisible, false);
    flow->Clear();
    // Without a player the GUI is already locked and the flow cleared, but nothing plays.
    if (!gMidiPlayer)
      return;
    gMidiPlayer->ClearAll(true, true);
    tVoiceStaff* question = fVoiceList->QuestionVoiceSelected();
    const bool muted = question && question->Mute();
    if (question)
      question->SetMute(false);
    // Order: profile, lead-in, metronome setting, beat mark where the question section begins,
    // contents, then the voice list itself.
    SetProfileByClef();
    AddCountInLeadIn();
    gMidiPlayer->SetMetronome(withMetro);
    flow->SetBeatFromPlayer(fbiQuestionPlayStart);
    AddContentsToMidiPlayer();
    gMidiPlayer->AddVoiceList(fVoiceList.get(), 0, -1);
    flow->AutoBarPlaying = true;
    gMidiPlayer->PlayBuffer(true);
    if (question)
      question->SetMute(muted);
    return;
  }
  if (aPlayItem == piUserAnswer) {
    // Playing the user's answer sends the recorded clap list after the lead-in, not the voice
    // list. A missing clap list is reported, and playback still starts with only the lead-in.
    flow->SetIsPlaying(piUserAnswer);
    fGUIState->SetCtrlBtnEnabled(0, false);
    fGUIState->SetCtrlBtnEnabled(1, false);
    fGUIState->SetCtrlBtnPlaying(2, false);
    fGUIState->SetCtrlBtnEnabled(3, false);
    fGUIState->SetIntegerValue(egpFlowBarHighlight, -1);
    fGUIState->SetBooleanValue(egpFlowControlVisible, false);
    if (!gMidiPlayer)
      return;
    gMidiPlayer->ClearAll(true, true);
    flow->Clear();
    AddCountInLeadIn();
    flow->SetBeatFromPlayer(fbiQuestionPlayStart);
    gMidiPlayer->SetMetronome(withMetro);
    tVoiceStaff* question = fVoiceList->QuestionVoiceSelected();
    tVoiceItemClapList* claps = question ? fVoiceList->GenericItemList().GetRelatedClapList(question) : nullptr;
    if (claps)
      gMidiPlayer->AddClapList(claps);
    else
      kvWarnInternal(QStringLiteral("tExcRhythmRealTime.PlayData: lVoiceItemClapList not assigned"));
    flow->AutoBarPlaying = true;
    gMidiPlayer->PlayBuffer(true);
    return;
  }
  // Any other item, such as the ask items BeginRecording passes, only adjusts the attack offset;
  // BeginRecording adds the voice list itself.
  AddContentsToMidiPlayer();
}

bool tExcRhythmRealTime::ScoreAndRecord()
{
  // An already answered question returns false without scoring, so a second evaluation neither
  // records it again nor changes the text.
  if (fAnswered)
    return false;
  tAERhythmClaps* evaluator = AERhythmClaps();
  // The throw happens before any statistics change, so a failure leaves the question neither
  // recorded nor answered; EvaluateAnswer catches it.
  if (!evaluator || !fVoiceList)
    throw std::runtime_error("tExcRhythmRealTime: no clap evaluator or voice list");
  // The evaluator is set up again from the current setup on each call, and note length is
  // evaluated according to the setting at that moment.
  evaluator->Init(fExerciseSetup);
  evaluator->EvaluateNoteLength = fControlSettings->GetChecked(lsEvaluateLength);
  const int result = evaluator->Evaluate(nullptr, *fVoiceList);
  // Recorded and answered together.
  Stats().QuestionIsNowAnswered(float(result), GetTempo(false));
  SetAnswered(true);
  // The evaluator's message is copied first, and then the not-counted note is appended when the
  // statistics did not store the answer.
  fEvaluationText = evaluator->EvaluationMessage;
  AddNotCountedNote(Stats(), fEvaluationText);
  return true;
}

// ---------------------------------------------------------------------------------------------
// tExcRhythmReading

tExcRhythmReading::tExcRhythmReading()
    : tExcRhythmRealTime(tExcDefine::Create(tExerciseID::excRhythmRead, tExcDefine::Generator<tVGRhythm>(),
                                            tExcDefine::Evaluator<tAERhythmClaps>(), tExcDefine::Flow<tExcRealTimeFlow>()),
                         {epCanAutoBeginRecord, epPresentQuestionOnShow, epUsesMidiInVelocity})
{
  // Button 1 begins recording, button 2 plays the user's answer and button 3 plays the question,
  // matching Button2Function and Button3Function.
  auto& buttons = fGUIState->CtrlBtnSettings().ButtonSettings;
  buttons[1].ImageIndex = cbiBeginRecord;
  buttons[2].ImageIndex = cbiPlayAnswer;
  buttons[3].ImageIndex = cbiPlayQuestion;
  fGUIState->SetVisibleElement(tVisibleElement::ewBarLights, true);
}

void tExcRhythmReading::InitControlButtonTexts()
{
  tExcRhythmRealTime::InitControlButtonTexts();
  SetControlButtonCaption(1, gProgStr.Lines(1012));
  SetControlButtonCaption(3, gProgStr.Lines(1010));
}

void tExcRhythmReading::DoPrepareExercise()
{
  tExcRhythmRealTime::DoPrepareExercise();
  // The answer's card says what the user does there, as in the other kinds: clap the rhythm.
  fGUIState->SetStringValue(egpFlowAnswerText, gProgStr.Lines(823));
  // The flow card shows one count-in bar before the question; first-tone, tonality, question and
  // answer count-in bars are all zero.
  fGUIState->SetBooleanValue(egpFlowLargeIcons, false);
  fGUIState->SetIntegerValue(egpFlowRepetitionSign, 0);
  fGUIState->SetBooleanValue(egpFlowContinousSign, false);
  fGUIState->SetIntegerValue(egpFlowBarsFirstTone, 0);
  fGUIState->SetIntegerValue(egpFlowBarsTonality, 0);
  fGUIState->SetIntegerValue(egpFlowBarsCountInQuestion, 1);
  fGUIState->SetIntegerValue(egpFlowBarsQuestion, 0);
  fGUIState->SetIntegerValue(egpFlowBarsCountInAnswer, 0);
  fGUIState->SetFlowTimeSignature(fVoiceList ? &fVoiceList->TimeSignature() : nullptr);
}

void tExcRhythmReading::UpdateExerciseFromExSetup()
{
  tExcRhythmRealTime::UpdateExerciseFromExSetup();
  // Bar lights are shown only while the count-in is played.
  fGUIState->SetVisibleElement(tVisibleElement::ewBarLights, fControlSettings->GetChecked(lsPlayCountIn));
}

void tExcRhythmReading::UpdateInfoText()
{
  tExcRhythmRealTime::UpdateInfoText();
  // After an answer, or before any question, the base info text stays. Otherwise the sub-text
  // inserts button 1's current caption.
  if (fAnswered || NoQuestionAskedYet())
    return;
  SetInfoText(gProgStr.Lines(1002));
  SetInfoTextSub(OSFormat(gProgStr.Lines(1014), {fGUIState->CtrlBtnSettings().ButtonSettings[1].Caption}));
}

void tExcRhythmReading::MakeExample(tVoiceListQuestion* aVoicelist, int aSelectedIndex)
{
  tExcRhythmRealTime::MakeExample(aVoicelist, aSelectedIndex);
  if (!aVoicelist)
    return;
  // ConfigAVoicelist clears the staves and adds a fresh question voice; the example rhythm is then
  // generated into the selected question voice.
  ConfigAVoicelist(aVoicelist);
  if (fQuestionGenerator && aVoicelist->QuestionVoiceSelected())
    fQuestionGenerator->GenerateNew(aVoicelist->QuestionVoiceSelected(), *aVoicelist);
}

void tExcRhythmReading::MakeQuestion()
{
  // Order: unanswered, list prepared, rhythm generated, base MakeQuestion, then the no-waiting
  // timing set on the rhythm list.
  SetAnswered(false);
  PrepareVoiceList(fVoiceList.get(), true, {});
  tVoiceStaff* question = fVoiceList ? fVoiceList->QuestionVoiceSelected() : nullptr;
  if (fQuestionGenerator && question)
    fQuestionGenerator->GenerateNew(question, *fVoiceList);
  tExcRhythmRealTime::MakeQuestion();
  if (auto* list = VoiceListRhythm())
    list->SetAnswerWaitTiming(tAnswerWaitTiming::uatNoWaiting);
  if (question)
    question->SetVisible(true);
}

void tExcRhythmReading::NewQuestion()
{
  // Read before MakeQuestion and the base NewQuestion run, so it tells whether this is the
  // session's first question.
  const bool first = NoQuestionAskedYet();
  MakeQuestion();
  if (fVoiceList)
    fVoiceList->SetSoloSelectedVoice(false);
  fGUIState->SetCtrlBtnEnabled(0, IsCustomizedExercise());
  fGUIState->SetCtrlBtnEnabled(1, true);
  SetControlButton(1, gProgStr.Lines(1012), cbiBeginRecord);
  fGUIState->SetCtrlBtnEnabled(3, false);
  fGUIState->SetCtrlBtnEnabled(2, false);
  tExcRhythmRealTime::NewQuestion();
  // Auto zoom is requested only when exactly one question has been asked.
  if (Stats().QuestionsAsked == 1)
    fGUIState->NotifyGUI(egpStaffAutoZoom2rows);
  RefreshInstruments(false);
  // The first question always waits for button 1. Later questions wait only when auto new question
  // is disabled and the user's auto-begin-record option is off; otherwise recording starts at once
  // as a new question.
  if (first || (fControlSettings->AutoNewQuestionType() == tAutoNewQuestionType::anqDisabled &&
                !ExcLoginUser().Preferences().GetOption(tUserSettingBoolean::usbAutoBeginRecord))) {
    UpdateInfoText();
    fGUIState->SetCtrlBtnFocus(1);
  } else {
    BeginRecording(true);
  }
}

void tExcRhythmReading::RepeatQuestion()
{
  if (fVoiceList)
    fVoiceList->SetSoloSelectedVoice(false);
  tExcRhythmRealTime::RepeatQuestion();
}

void tExcRhythmReading::BeginRecording(bool aIsNewQuestion)
{
  tExcRealTimeFlow* flow = RealTimeFlow();
  tVoiceListRhythm* list = VoiceListRhythm();
  if (!flow || !list)
    return;
  // Recording begins unanswered with the timer off and the question's evaluations reset.
  fSharedRes->SetAutoNewQuestionTimerEnabled(false);
  SetAnswered(false);
  tVoiceStaff* question = list->QuestionVoiceSelected();
  MarkNotEvaluated(question);
  fGUIState->SetCtrlBtnEnabled(0, false);
  fGUIState->SetCtrlBtnPlaying(1, false);
  fGUIState->SetCtrlBtnEnabled(3, false);
  fGUIState->SetCtrlBtnEnabled(2, false);

  flow->SetIsPlaying(piQuestionRecordAnswer);
  // The list starts out not waiting, the reference stamp is reset and the old claps are cleared,
  // so the new answer is not mixed with the previous one.
  list->SetWaitingForAnswer(false);
  list->ResetReferenceTimeStamp();
  if (tVoiceItemClapList* claps = question ? list->GenericItemList().GetRelatedClapList(question) : nullptr)
    claps->ClearContent();
  RefreshInstruments(false);
  SetInfoTextSub(gProgStr.Lines(842));

  flow->Clear();
  if (!gMidiPlayer)
    return;
  gMidiPlayer->ClearAll(true, true);
  SetProfileByClef();
  AddCountInLeadIn();
  flow->SetBeatFromPlayer(fbiAnswerRecordStart);
  gMidiPlayer->SetMetronome(flow->GetRecordWithMetronome());
  // With polyphonic answering, the question voice is muted and the whole list is added, so the
  // other voices sound without the user's part. Otherwise only metronome bars are played, one per
  // bar in the question.
  if (list->PolyphonicAnswering() && question) {
    question->SetMute(true);
    PlayData(aIsNewQuestion ? piQuestionAsk : piQuestionAskRepeat);
    gMidiPlayer->AddVoiceList(list, 0, -1);
  } else {
    gMidiPlayer->AddBarsMetro(flow->BarsInQuestion, &list->TimeSignature(), true);
  }
  // Without a count-in the reference stamp is set to 0 at the player's tempo, so claps are timed
  // from the start of playback; with a count-in it stays reset here.
  if (!flow->GetHasCountInBar(false))
    list->SetReferenceTimeStamp(0, gMidiPlayer->GetTempo(false));
  flow->AutoBarPlaying = true;
  flow->AnswerRecordText = gProgStr.Lines(1002);
  gMidiPlayer->PlayBuffer(true);
  fGUIState->SetIntegerValue(egpSetButtonFocus, -1);
  // A new question got the base NewQuestion in NewQuestion before recording; a repeat gets it only
  // here.
  if (!aIsNewQuestion)
    tExcBase::NewQuestion();
}

void tExcRhythmReading::EvaluateAnswer()
{
  try {
    // The flow is told that playback stopped before scoring; when ScoreAndRecord returns false,
    // nothing else changes.
    if (fFlow)
      fFlow->PlayingStopped();
    if (!ScoreAndRecord())
      return;
    fGUIState->SetCtrlBtnEnabled(3, true);
    fGUIState->SetCtrlBtnEnabled(2, true);
    // Answer details are stored only when the statistics stored the answer.
    if (Stats().AnswerIsStored && fVoiceList)
      Stats().StoreAnswerDetails(*fVoiceList, fControlSettings->UpperInstrument(), fControlSettings->LowerInstrument(),
                                 fEvaluationText);
    tExcRhythmRealTime::EvaluateAnswer();
    fGUIState->SetIntegerValue(egpFlowBarHighlight, -1);
    UpdateInfoText();
    ShowEvaluationFeedback();
    NotifyQuestionAndScoreChanged();
    RefreshInstruments(true);
    if (CanAutoNewQuestion())
      fSharedRes->SetAutoNewQuestionTimerEnabled(true);
    fGUIState->SetCtrlBtnEnabled(0, true);
    // Button 1, now Try again, stays enabled unless the last question is answered. When the clap
    // element is hidden, focus goes to button 0 if the answer was correct or button 1 cannot take
    // focus.
    const bool button1 = !Stats().IsLastQuestionAnswered();
    fGUIState->SetCtrlBtnEnabled(1, button1);
    if (!fGUIState->IsVisible(tVisibleElement::ewClap, false)) {
      if (fCorrectAnswer || !fGUIState->SetCtrlBtnFocus(1))
        fGUIState->SetCtrlBtnFocus(0);
    }
    SetControlButton(1, gProgStr.Lines(808), cbiTryAgain);
  } catch (const std::exception& e) {
    // Exceptions, including ScoreAndRecord's runtime_error, are shown as a message, and the GUI
    // steps after the throw are skipped.
    OSShowException(tOSMessageType::omtException, QStringLiteral("tExcRhythmReading.EvaluateAnswer"), e);
  }
}

void tExcRhythmReading::StopQuestion(bool aStoppedByUser, bool aEndOfPlayback)
{
  // The play item is read before the base stop runs, so the button choice below uses what was
  // playing.
  const tPlayItem played = fFlow ? fFlow->IsPlaying() : piNothing;
  tExcRhythmRealTime::StopQuestion(aStoppedByUser, aEndOfPlayback);
  UpdateInfoText();
  fGUIState->SetIntegerValue(egpFlowBarHighlight, -1);
  fGUIState->SetBooleanValue(egpFlowControlVisible, fGUIState->IsVisible(tVisibleElement::ewBarLights, false));
  // Button 0 is enabled once answered, after more than one repeat, or in a customized exercise.
  // Button 1 is disabled only when answered and the last question is answered.
  fGUIState->SetCtrlBtnEnabled(0, fAnswered || Stats().QuestionRepeatedAsked > 1 || IsCustomizedExercise());
  fGUIState->SetCtrlBtnEnabled(1, !(fAnswered && Stats().IsLastQuestionAnswered()));
  // After replaying the answer or the correct answer, both play buttons return. After a recording,
  // focus goes to button 1, or to button 0 if button 1 cannot take it.
  if (played == piQuestionCorrectAnswer || played == piUserAnswer) {
    fGUIState->SetCtrlBtnEnabled(3, true);
    fGUIState->SetCtrlBtnEnabled(2, true);
  } else if (!fGUIState->SetCtrlBtnFocus(1)) {
    fGUIState->SetCtrlBtnFocus(0);
  }
}

void tExcRhythmReading::Button2Function()
{
  // The timer and the play-question button are disabled while the user's answer plays; PlayData
  // disables the rest.
  fSharedRes->SetAutoNewQuestionTimerEnabled(false);
  fGUIState->SetCtrlBtnEnabled(3, false);
  PlayData(piUserAnswer);
}

void tExcRhythmReading::Button3Function()
{
  PlayData(piQuestionCorrectAnswer);
}

void tExcRhythmReading::AutoNewQuestionTimerTimer(tExcTimer* /*aSender*/)
{
  // Until an answer is recorded, the timer repeats the question instead of asking a new one.
  if (Stats().QuestionsAnswered > 0)
    NewQuestion();
  else
    RepeatQuestion();
}

void tExcRhythmReading::ResetExercise()
{
  tExcRhythmRealTime::ResetExercise();
  fGUIState->SetCtrlBtnEnabled(0, true);
  // Only button 0 stays enabled. The question is cleared and the list prepared again.
  for (int i = 1; i <= 3; ++i)
    fGUIState->SetCtrlBtnEnabled(i, false);
  if (fVoiceList) {
    if (tVoiceStaff* question = fVoiceList->QuestionVoiceSelected())
      question->Clear();
    PrepareVoiceList(fVoiceList.get(), true, {});
  }
  fCorrectAnswer = false;
  SetAnswered(false);
  // The manager becomes read-only, so RecordingClapActivity ignores claps until recording begins
  // again.
  if (fManager)
    fManager->SetReadOnly(true);
  fGUIState->SetIntegerValue(egpFlowBarHighlight, -1);
}
