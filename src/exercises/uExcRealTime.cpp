// The base of the sung or played real-time exercises (melody reading, melody imitation).

#include "exercises/uExcRealTime.h"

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
#include "theory/uKey.h"
#include "theory/uNote_PlayType.h"
#include "theory/uTimeSignature.h"

#include <cmath>
#include <stdexcept>

namespace {

using enum tExcGuiProperty;
using enum tControlledSetting;
using enum tExerciseProperty;
using enum tPlayItem;
using enum tFlowSectionIdentifier;

}  // namespace

QString MelodicEvaluationText(int aRoundedResult, int aCorrectNotes, int aEvaluatedNotes)
{
  // The tiers are checked in order: 100 and over, 95 and over, no correct note, all evaluated
  // notes correct, then the counted form. For example, a rounded 80 with 6 of 8 correct formats
  // Lines(814) with 6 and 8.
  if (aRoundedResult >= 100)
    return gProgStr.Lines(250);
  if (aRoundedResult >= 95)
    return gProgStr.Lines(251);
  if (aCorrectNotes == 0)
    return gProgStr.Lines(816);
  if (aCorrectNotes == aEvaluatedNotes)
    return gProgStr.Lines(815);
  return OSFormat(gProgStr.Lines(814), {aCorrectNotes, aEvaluatedNotes});
}

void AddNotCountedNote(const tExerciseStatistics& aStats, QString& aEvaluationText)
{
  // Nothing is added when the answer was stored, or when the note text is empty.
  if (aStats.AnswerIsStored)
    return;
  const QString note = gProgStr.Lines(818);
  if (note.isEmpty())
    return;
  // On the rating's own line: the info area under the stars holds two lines, and the second is
  // taken by "Continue when you are ready" after a good answer.
  aEvaluationText += aEvaluationText.isEmpty() ? note : QStringLiteral(" ") + note;
}

int FirstSoundingTone(const tVoiceStaff* aVoice)
{
  // Gives the tone of the first note that is not a rest, or -1 for a null voice, an empty voice or
  // a voice of only rests.
  if (!aVoice)
    return -1;
  for (const tNote* note : *aVoice)
    if (!note->IsRest())
      return note->GetTone();
  return -1;
}

void MarkNotEvaluated(tVoiceStaff* aVoice)
{
  // Every note of the voice, rests included, goes back to not evaluated.
  if (!aVoice)
    return;
  for (tNote* note : *aVoice)
    note->SetEvaluation(tNoteEvaluation::neNotEvaluated);
}

// ---------------------------------------------------------------------------------------------
// Construction and typed views

ExcMelodicRealTime::ExcMelodicRealTime(const tExcDefine& aExerciseDefinition, tExerciseProperties aExerciseProperties)
    : tExcBase(aExerciseDefinition, [&] {
        // The lambda runs at once inside the initializer list, because the base constructor needs
        // the full property set. Every real-time exercise gets these two properties.
        tExerciseProperties properties = aExerciseProperties;
        properties.Include(epAlwaysInputSoundWhenAnswered);
        properties.Include(epRealTimePitchInput);
        return properties;
      }())
{
  using enum tVisibleElement;
  // GetManager expects this manager kind and fails an assertion on any other.
  fWantedManager = tManagerID::mIdPitch;
  fGUIState->SetVisibleElement(ewStaff, true);
  fGUIState->SetVisibleElement(ewInfoText2, true);
  fControlSettings->AllowedUpper = tVisibleElements{ewStaff, ewInstToneNames, ewInstToneLadder};
  fStaffZoomIndex = tStaffZoomIndex::zixMultiOneSingleLine;
}

tVGMelody* ExcMelodicRealTime::VGMelody() const
{
  // These typed views give nullptr when the owned object has another type.
  return dynamic_cast<tVGMelody*>(fQuestionGenerator.get());
}

tAEPitch* ExcMelodicRealTime::AEPitch() const
{
  return dynamic_cast<tAEPitch*>(fAnswerEvaluator.get());
}

tExcRealTimeFlow* ExcMelodicRealTime::RealTimeFlow() const
{
  return dynamic_cast<tExcRealTimeFlow*>(fFlow.get());
}

tVoiceListPitch* ExcMelodicRealTime::VoiceListPitch() const
{
  return dynamic_cast<tVoiceListPitch*>(fVoiceList.get());
}

tMngrPitch* ExcMelodicRealTime::GetManager() const
{
  // No manager gives nullptr quietly. A manager of another type fails the assertion.
  if (!fManager)
    return nullptr;
  auto* manager = dynamic_cast<tMngrPitch*>(fManager);
  kvAssert(manager != nullptr, QStringLiteral("ExcMelodicRealTime.GetManager: fManager not tMngrPitch"));
  return manager;
}

tMelodyExSetup* ExcMelodicRealTime::ExerciseSetupMelody() const
{
  return dynamic_cast<tMelodyExSetup*>(fExerciseSetup);
}

bool ExcMelodicRealTime::FirstToneWanted()
{
  // The setting counts only when it is both available and checked.
  return fControlSettings->GetAvailable(lsPlayFirstTone) && fControlSettings->GetChecked(lsPlayFirstTone);
}

// ---------------------------------------------------------------------------------------------
// Overrides

void ExcMelodicRealTime::ManagerEvent(QObject* aSender, tManagerEvent aEvent, tInstData aDataObject, int aDataInteger)
{
  // The base handles the event first. A first-pitch event is passed on to the flow only when its
  // kind, audio or MIDI, matches what the manager is recording.
  tExcBase::ManagerEvent(aSender, aEvent, aDataObject, aDataInteger);
  switch (aEvent) {
    case tManagerEvent::meFirstPitchAudio:
    case tManagerEvent::meFirstPitchMidi: {
      const bool isAudio = aEvent == tManagerEvent::meFirstPitchAudio;
      tMngrPitch* manager = GetManager();
      if (manager && manager->RecordingIsAudio() == isAudio && RealTimeFlow())
        RealTimeFlow()->FirstPitchReceived(uint32_t(aDataInteger), isAudio);
      break;
    }
    // The end of audio playback stops as an end of playback. A change of solo voice stops without
    // that flag.
    case tManagerEvent::meAudioPlaybackEnd: StopQuestion(false, true); break;
    case tManagerEvent::meSoloSelectedVoiceChanged: StopQuestion(false, false); break;
    case tManagerEvent::mePlayLeadIn: DoPlayTonic(); break;
    default: break;
  }
}

bool ExcMelodicRealTime::GetHasLeadInBars()
{
  // A wanted first tone alone is enough to make a lead-in.
  return tExcBase::GetHasLeadInBars() || FirstToneWanted();
}

void ExcMelodicRealTime::SetAnswered(bool aValue)
{
  tExcBase::SetAnswered(aValue);
  // The pitch curve stays visible after an answer even when the setting is off.
  fGUIState->SetBooleanValue(egpShowPitchCurve, fControlSettings->GetChecked(lsShowPitchCurve) || fAnswered);
  // On answering, the question voice is shown and selected, and solo is switched off.
  if (aValue && fVoiceList) {
    if (tVoiceStaff* question = fVoiceList->QuestionVoiceSelected()) {
      question->SetVisible(true);
      fVoiceList->SetSelectedVoice(question);
    }
    fVoiceList->SetSoloSelectedVoice(false);
  }
}

std::unique_ptr<tVoiceListQuestion> ExcMelodicRealTime::CreateVoicelist()
{
  // Because the list is a tVoiceListPitch, VoiceListPitch() succeeds for lists made here.
  return std::make_unique<tVoiceListPitch>();
}

void ExcMelodicRealTime::ConfigAVoicelist(tVoiceListQuestion* aVoiceList)
{
  if (!aVoiceList)
    return;
  aVoiceList->Key().SetPreferedAccidentalMethod(tPreferedAccidentalMethod::pamMelodic);
  aVoiceList->SheetParams().SetOption(tSheetParamsOption::soUseArrowCursor, true);
  aVoiceList->Playtype().SetNoteArticulation(tNoteArticulationFileV6::naMelodic);
  tSystem& staves = aVoiceList->SheetParams().Staves();
  // In example mode the staves are kept. Otherwise they are rebuilt as a grand staff or a single G
  // stave.
  if (!(fQuestionGenerator && fQuestionGenerator->ExampleMode())) {
    staves.Clear();
    if (fStaffClefSetting == tCleffSettingV6::csGrandStaff)
      staves.AddGrandStaff();
    else
      staves.AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  }
  // A question voice is added on every call, on stave 0. For pitch lists it also gets a related
  // pitch list, which BeginRecording clears and PlayData plays back.
  auto* question = new tVoiceStaff(true, tVoiceRole::vrQuestion, QStringLiteral("QuestionVoice(ExcMelodicRealTime)"));
  question->SetStaffDestStave(0);
  question->SetVisible(true);
  question->SetStaffBlockChords(false);
  aVoiceList->Add(question);
  if (auto* pitchList = dynamic_cast<tVoiceListPitch*>(aVoiceList))
    pitchList->AddRelatedPitchList(question);
}

void ExcMelodicRealTime::UpdateGUIfromExSetup()
{
  tExcBase::UpdateGUIfromExSetup();
  tMngrPitch* manager = GetManager();
  // Without a manager the base update has already run, but the recording settings below are left
  // as they were.
  if (!manager) {
    kvWarnInternal(QStringLiteral("ExcMelodicRealTime.UpdateGUIfromExSetup: InstrumentManager not assigned"));
    return;
  }
  // The recording is stored so that button 2 can replay the audio through PlayRecordedAudioStream.
  manager->SetStoreRecording(true);
  manager->SetRecordingIsAudio(fControlSettings->GetChecked(lsWave));
  fGUIState->SetBooleanValue(egpShowPitchCurve, true);
  fGUIState->SetIntegerValue(egpFlowBarsTonality, fFlow && fFlow->HasTonicLeadIn ? 1 : 0);
  fGUIState->SetIntegerValue(egpFlowBarsFirstTone, FirstToneWanted() ? 1 : 0);
}

void ExcMelodicRealTime::ResetExercise()
{
  tExcBase::ResetExercise();
  if (!fVoiceList)
    return;
  // A reset leaves one G stave with no time signature, only button 0 enabled, and the manager
  // read-only. SetAnswered is virtual, so the reading exercise also updates its labels.
  PrepareVoiceList(fVoiceList.get(), true, {});
  tSystem& staves = fVoiceList->SheetParams().Staves();
  staves.Clear();
  staves.AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  fVoiceList->TimeSignature().SetIndex(tTimeSignatureIndex::tsNoTime);
  fGUIState->SetCtrlBtnEnabled(0, true);
  for (int i = 1; i <= 3; ++i)
    fGUIState->SetCtrlBtnEnabled(i, false);
  if (fManager)
    fManager->SetReadOnly(true);
  SetAnswered(false);
  fGUIState->SetIntegerValue(egpFlowBarHighlight, -1);
}

void ExcMelodicRealTime::MakeQuestion()
{
  tVoiceStaff* question = fVoiceList ? fVoiceList->QuestionVoiceSelected() : nullptr;
  // An empty question is reported, but the question is still made.
  if (!question || question->Count() == 0)
    kvWarnInternal(QStringLiteral("ExcMelodicRealTime.MakeQuestion: Questionvoice is empty"));
  tExcBase::MakeQuestion();
  if (question)
    SetToneRangeLimits(question->GetHighestAndLowestTone());
  if (auto* list = VoiceListPitch())
    list->SetAnswerWaitTiming(AnswerWaitTiming());
}

void ExcMelodicRealTime::RepeatQuestion()
{
  // The repeat is counted before recording starts. BeginRecording(false) is the subclass's
  // version.
  Stats().QuestionIsNowRepeated();
  BeginRecording(false);
}

void ExcMelodicRealTime::Button2Function()
{
  try {
    PlayData(piUserAnswer);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("ExcMelodicRealTime.Button2Function"), e);
  }
}

void ExcMelodicRealTime::EvaluateAnswer()
{
  SetAnswered(true);
  // Rounded to the nearest integer before choosing the text. For example, 94.6 becomes 95 and
  // takes the second tier.
  const int rounded = int(std::nearbyint(Stats().LastResult.Score));
  const tAEPitch* evaluator = AEPitch();
  fEvaluationText = MelodicEvaluationText(rounded, evaluator ? evaluator->CorrectNotes : 0,
                                          evaluator ? evaluator->EvaluatedNotes : 0);
  tExcBase::EvaluateAnswer();
}

bool ExcMelodicRealTime::ScoreAndRecord()
{
  // A second call on the same question returns false without scoring again.
  if (fAnswered)
    return false;
  tAEPitch* evaluator = AEPitch();
  // The callers catch this, for example tExcMelodicReading::EvaluateAnswer.
  if (!evaluator || !fVoiceList)
    throw std::runtime_error("ExcMelodicRealTime: no pitch evaluator or voice list");
  const int result = evaluator->Evaluate(fVoiceList->QuestionVoiceSelected(), *fVoiceList);
  Stats().QuestionIsNowAnswered(float(result), GetTempo(false));
  // The qualified call keeps to this class's version. The subclass's EvaluateAnswer calls
  // ScoreAndRecord, so a virtual call would enter it again.
  ExcMelodicRealTime::EvaluateAnswer();
  // The not-counted note is appended after the rating text has been built.
  AddNotCountedNote(Stats(), fEvaluationText);
  return true;
}

void ExcMelodicRealTime::StopQuestion(bool aStoppedByUser, bool aEndOfPlayback)
{
  // The recorded audio stream is stopped only while the user's answer is being replayed.
  if (fFlow && fFlow->IsPlaying() == piUserAnswer) {
    tMngrPitch* manager = GetManager();
    if (manager && manager->RecordedAudioStreamIsPlaying())
      manager->StopRecordedAudioStream();
  }
  tExcBase::StopQuestion(aStoppedByUser, aEndOfPlayback);
}

void ExcMelodicRealTime::DoPlayTonic()
{
  // The tonic plays only when a player and a flow exist and nothing is playing.
  if (!fFlow || !gMidiPlayer || fFlow->IsPlaying() != piNothing)
    return;
  const tMelodyExSetup* setup = ExerciseSetupMelody();
  // It also needs the first tone or the setup's tonic, and a question that has been asked.
  if (!FirstToneWanted() && !(setup && setup->GetPlayTonic()))
    return;
  if (NoQuestionAskedYet())
    return;
  gMidiPlayer->ClearAll(true, true);
  fFlow->Clear();
  // No count-in is added here, but the tonic is allowed.
  AddLeadInSections(true, false);
  fFlow->SetIsPlaying(piLeadIn);
  gMidiPlayer->PlayBuffer(true);
}

void ExcMelodicRealTime::ControlSettingChanged(tControlledSetting aControlSetting, bool aAllowGUIupdate)
{
  tExcBase::ControlSettingChanged(aControlSetting, aAllowGUIupdate);
  switch (aControlSetting) {
    case lsWave:
      if (tMngrPitch* manager = GetManager())
        manager->SetRecordingIsAudio(fControlSettings->GetChecked(lsWave));
      break;
    case lsShowPitchCurve:
      fGUIState->SetBooleanValue(egpShowPitchCurve, fControlSettings->GetChecked(lsShowPitchCurve) || fAnswered);
      break;
    case lsPlayFirstTone:
    case lsPlayCountIn:
    case lsMaxPlayQuestion: {
      fGUIState->SetIntegerValue(egpFlowBarsFirstTone, FirstToneWanted() ? 1 : 0);
      // With rhythm the flow gives the count-in bars. Without rhythm there is 1 bar when the
      // question may play more than once, for example MaxPlayQuestion 3, and 0 otherwise.
      int countInQuestion = 0;
      if (HasRhythm())
        countInQuestion = fFlow ? fFlow->GetCountInBarsQuestion() : 0;
      else if (MaxPlayQuestion() > 1)
        countInQuestion = 1;
      fGUIState->SetIntegerValue(egpFlowBarsCountInQuestion, countInQuestion);
      auto* imitation = dynamic_cast<tExcImitationFlow*>(fFlow.get());
      // Only an imitation flow has count-in bars for the answer; any other flow shows 0.
      fGUIState->SetIntegerValue(egpFlowBarsCountInAnswer, imitation ? imitation->GetCountInBarsAnswer() : 0);
      if (aAllowGUIupdate)
        fGUIState->NotifyGUI(egpFlowRefresh);
      break;
    }
    default: break;
  }
}

// ---------------------------------------------------------------------------------------------
// Playing

void ExcMelodicRealTime::AddLeadInSections(bool aNoCountIn, bool aNoTonic)
{
  // A setup that is not a melody setup only gets a warning, and no lead-in is added.
  tMelodyExSetup* setup = ExerciseSetupMelody();
  if (!setup) {
    kvWarnInternal(QStringLiteral("ExcMelodicRealTime.AddLeadInSections: ExerciseSetupMelody not assigned"));
    return;
  }
  if (!gMidiPlayer || !fFlow || !fVoiceList)
    return;
  // -1 means no first tone, because the test below needs a tone above 0.
  const int firstTone = FirstToneWanted() ? FirstSoundingTone(fVoiceList->QuestionVoiceSelected()) : -1;
  gMidiPlayer->SetMetronome(HasRhythm() && fFlow->GetHasCountInBar(false));
  const bool tonic = setup->GetPlayTonic() && !aNoTonic;
  // The tonic-tones switch is on only while the lead-in is added, and it goes off again right
  // after.
  gMidiPlayer->SetPlayTonicTones(tonic && setup->GetPlayTonicType() != tTonicType::tncNone);
  const bool countIn = fFlow->GetHasCountInBar(false) && !aNoCountIn;
  // A lead-in is added only when there is something to play: the tonic, a first tone or a
  // count-in.
  if (tonic || firstTone > 0 || countIn)
    fFlow->MidiPlayerAddLeadIn(&fVoiceList->TimeSignature(), true, &fVoiceList->Key(), firstTone);
  gMidiPlayer->SetPlayTonicTones(false);
}

void ExcMelodicRealTime::AddContentsToMidiPlayer()
{
  if (!fVoiceList) {
    kvWarnInternal(QStringLiteral("ExcMelodicRealTime.AddContentsToMidiPlayer: VoiceList not assigned"));
    return;
  }
  auto* scoreLib = dynamic_cast<tScoreLibExSetup*>(fExerciseSetup);
  // Attack offsets are updated only for melodies from the score library.
  if (scoreLib && scoreLib->MelodySource() == tMelodySource::msScoreLibrary)
    fVoiceList->UpdateMidiAttackOffset(scoreLib->GetReduceAccompaniment());
}

void ExcMelodicRealTime::PlayData(tPlayItem aPlayItem)
{
  tExcRealTimeFlow* flow = RealTimeFlow();
  // Replaying the written melody switches off buttons 0 to 2 and the flow controls. Button 3 is
  // set as not playing.
  if (aPlayItem == piQuestionCorrectAnswer) {
    if (!fVoiceList) {
      kvWarnInternal(QStringLiteral("ExcMelodicRealTime.PlayData: VoiceList not assigned"));
      return;
    }
    if (flow->BarPlaying != -1)
      kvWarnInternal(OSFormat(QStringLiteral("tExcMelodicReading.Button3Function: BarPlaying:%d"), {flow->BarPlaying}));
    fSharedRes->SetAutoNewQuestionTimerEnabled(false);
    flow->SetIsPlaying(piQuestionCorrectAnswer);
    fGUIState->SetCtrlBtnEnabled(0, false);
    fGUIState->SetCtrlBtnEnabled(1, false);
    fGUIState->SetCtrlBtnPlaying(3, false);
    fGUIState->SetCtrlBtnEnabled(2, false);
    fGUIState->SetBooleanValue(egpFlowControlVisible, false);
    if (!gMidiPlayer)
      return;
    gMidiPlayer->ClearAll(true, true);
    flow->Clear();
    tVoiceStaff* question = fVoiceList->QuestionVoiceSelected();
    // The question voice may have been muted for polyphonic answering. It is unmuted while it is
    // added to the player, and the earlier mute is restored afterwards.
    const bool muted = question && question->Mute();
    if (question)
      question->SetMute(false);
    // The count-in is a metronome lead-in with no key and no first tone.
    if (flow->GetHasCountInBar(false)) {
      gMidiPlayer->SetMetronome(true);
      flow->MidiPlayerAddLeadIn(&fVoiceList->TimeSignature(), true, nullptr, -1);
    }
    flow->SetBeatFromPlayer(fbiQuestionPlayStart);
    gMidiPlayer->SetMetronome(flow->GetPlayWithMetronome());
    AddContentsToMidiPlayer();
    gMidiPlayer->AddVoiceList(fVoiceList.get(), 0, -1);
    flow->AutoBarPlaying = true;
    gMidiPlayer->PlayBuffer(true);
    if (question)
      question->SetMute(muted);
    return;
  }
  if (aPlayItem == piUserAnswer) {
    flow->SetIsPlaying(piUserAnswer);
    fGUIState->SetCtrlBtnEnabled(0, false);
    fGUIState->SetCtrlBtnEnabled(1, false);
    fGUIState->SetCtrlBtnPlaying(2, false);
    fGUIState->SetCtrlBtnEnabled(3, false);
    fGUIState->SetIntegerValue(egpFlowBarHighlight, -1);
    if (gMidiPlayer)
      gMidiPlayer->ClearAll(true, true);
    flow->Clear();
    fGUIState->SetBooleanValue(egpFlowControlVisible, false);
    tMngrPitch* manager = GetManager();
    // A recorded audio take is preferred. Without one, the recorded MIDI pitch list is played
    // after an optional one-bar count-in.
    if (manager && manager->RecordedAudioDuration() > 0) {
      manager->PlayRecordedAudioStream();
      SetInfoText(gProgStr.Lines(832));
      return;
    }
    if (!gMidiPlayer || !fVoiceList)
      return;
    if (flow->GetHasCountInBar(false)) {
      flow->SetBeatFromPlayer(fbiCountInQuestion);
      gMidiPlayer->SetMetronome(true);
      gMidiPlayer->AddBarsMetro(1, &fVoiceList->TimeSignature(), true);
    }
    flow->SetBeatFromPlayer(fbiQuestionPlayStart);
    gMidiPlayer->SetMetronome(flow->GetPlayWithMetronome());
    tVoiceItemPitchList* pitches = VoiceListPitch() ? VoiceListPitch()->GetRelatedPitchList(nullptr) : nullptr;
    if (pitches)
      gMidiPlayer->AddMidiPitchList(pitches);
    else
      kvWarnInternal(QStringLiteral("ExcMelodicRealTime.PlayData: lVoiceItemPitchList not assigned"));
    flow->AutoBarPlaying = true;
    gMidiPlayer->PlayBuffer(true);
    return;
  }
  // Any other item only updates the score-library offsets and plays nothing.
  AddContentsToMidiPlayer();
}

// ---------------------------------------------------------------------------------------------
// Prompts

QString ExcMelodicRealTime::VoiceShapedText(int aOneNote, int aSeveral, int aTitled, int aChords)
{
  auto* scoreLib = dynamic_cast<tScoreLibExSetup*>(fExerciseSetup);
  // The checks run in order: a chord score from the library, then polyphonic answering with a
  // titled question, then a question with fewer than two notes (or none), then several notes.
  if (scoreLib && scoreLib->MelodySource() == tMelodySource::msScoreLibrary && fVoiceList &&
      fVoiceList->EvaluatedVoiceIsChords())
    return gProgStr.Lines(aChords);
  tVoiceStaff* question = fVoiceList ? fVoiceList->QuestionVoiceSelected() : nullptr;
  auto* list = dynamic_cast<tVoiceListRealTime*>(fVoiceList.get());
  if (list && list->PolyphonicAnswering() && question && !question->GetTitle().isEmpty())
    return OSFormat(gProgStr.Lines(aTitled), {question->GetTitle()});
  if (!question || question->Count() < 2)
    return gProgStr.Lines(aOneNote);
  return gProgStr.Lines(aSeveral);
}

QString ExcMelodicRealTime::AnswerPrompt()
{
  // Audio input (lsWave) and MIDI input each have their own set of texts.
  if (fControlSettings->GetChecked(lsWave))
    return VoiceShapedText(1138, 1140, 1150, 1158);
  return VoiceShapedText(1139, 1141, 1151, 1159);
}

QString ExcMelodicRealTime::ReadingInfoText()
{
  if (fControlSettings->GetChecked(lsWave))
    return VoiceShapedText(1148, 1143, 1153, 1158);
  return VoiceShapedText(1149, 1144, 1154, 1159);
}

QString ExcMelodicRealTime::CountInText()
{
  // The count-in text and the wait text both wrap the current answer prompt.
  return OSFormat(gProgStr.Lines(1116), {AnswerPrompt()});
}

QString ExcMelodicRealTime::WaitForAnswerText()
{
  return OSFormat(gProgStr.Lines(1114), {AnswerPrompt()});
}
