#pragma once
// Stand-ins of the exercise tests: a kernel and a lesson that record what they are asked, a
// logged-in user whose settings come from a real settings file in a temporary data root, and a
// small chord-identification exercise on the engine's question-list generator and evaluator.

#include "engine/kvEngineTestEnv.h"
#include "engine/uAnswerEvaluators.h"
#include "engine/uExcBaseFlow.h"
#include "engine/uVoiceGeneratorQuestionList.h"
#include "exercises/uExcBase.h"
#include "exercises/uExcHooks.h"
#include "foundation/uOSCommon_Paths.h"
#include "input/uMngr.h"
#include "score/uSheet.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceLists.h"
#include "setup/uExSetup.h"
#include "sound/uMidiPlayer.h"
#include "support/kvTempRoot.h"
#include "theory/uNote_PlayType.h"
#include "users/uUserPreferences.h"
#include "users/uUserSettings.h"

#include <QDir>
#include <QFileInfo>

#include <functional>
#include <memory>
#include <vector>

namespace kvExcTest {

// A fixed screen work area for the user settings' default window places while it lives (the
// exercise tests need no screen).
class tFixedWorkArea
{
public:
  tFixedWorkArea() : fSaved(tUserSettings::fWorkAreaProvider)
  {
    tUserSettings::fWorkAreaProvider = [] { return QRect(0, 0, 1920, 1080); };
  }
  ~tFixedWorkArea() { tUserSettings::fWorkAreaProvider = fSaved; }
  tFixedWorkArea(const tFixedWorkArea&) = delete;
  tFixedWorkArea& operator=(const tFixedWorkArea&) = delete;

private:
  std::function<QRect()> fSaved;
};

struct tFakeKernel : iExcKernel
{
  void ChangeTempo(int aTempo, int aCallingComponent) override { Tempos.push_back({aTempo, aCallingComponent}); }
  void SetWaveRecording(bool aTurnOn, bool aAllowChangeExerciseState) override
  {
    WaveRecording.push_back({aTurnOn, aAllowChangeExerciseState});
  }
  void SetMidiInEnabled(bool aEnabled) override { MidiIn.push_back(aEnabled); }
  void LessonFinished() override { ++Finished; }
  void OnCtrlSettingTempForceValue(tControlledSetting, bool, bool) override {}

  std::vector<std::pair<int, int>> Tempos;
  std::vector<std::pair<bool, bool>> WaveRecording;
  std::vector<bool> MidiIn;
  int Finished = 0;
};

struct tFakeLesson : iCourseLesson
{
  tExSetupBase* ExerciseSetup() const override { return Setup; }
  int QuestionCount() const override { return Questions; }
  uint16_t SupplementalQuestionCount() const override { return Supplemental; }
  uint8_t ResultCorrectLevel() const override { return Correct; }
  uint8_t ResultFailLevel() const override { return Fail; }
  bool HasOption(int aBit) const override { return (Options >> aBit) & 1; }

  tExSetupBase* Setup = nullptr;
  int Questions = 3;
  uint16_t Supplemental = 1;
  uint8_t Correct = 75;
  uint8_t Fail = 40;
  uint32_t Options = 0;
};

// A user logged in for one test: the settings record is written to the user's settings file
// and read back from it, so what the exercise reads went through the stored format.
class tTestLoginUser : public iExcLoginUser
{
public:
  static constexpr int cUserID = 7;
  tUserSettings& Settings() override { return fSettings; }
  tUserPreferences& Preferences() override { return fPreferences; }
  // Saves the settings and loads them again from the file.
  bool StoreAndReload()
  {
    if (!fSettings.SaveToFile(cUserID))
      return false;
    tUserSettings reloaded;
    if (!reloaded.LoadFromFile(cUserID))
      return false;
    fSettings.Assign(reloaded);
    return true;
  }

private:
  tUserSettings fSettings;
  tUserPreferences fPreferences;
};

// Chord identification, reduced to what the base needs: the question voice is generated, the
// answer comes from a multiple-choice click and is scored by the question-list evaluator.
class tTestChordExc : public tExcBase
{
public:
  explicit tTestChordExc(tExerciseID aExerciseID = tExerciseID::excChordId,
                         tExerciseProperties aProperties = {tExerciseProperty::epMultipleChoiceExercise})
      : tExcBase(tExcDefine::Create(aExerciseID, tExcDefine::Generator<tVGQuestionList>(),
                                    tExcDefine::Evaluator<tAEQuestionList>(), tExcDefine::Flow<tExcNonRealTimeFlow>()),
                 aProperties)
  {
    fWantedManager = tManagerID::mIdUntimedCursor;
    GUIState().SetVisibleElement(tVisibleElement::ewQuestionProgress, true);
  }

  std::unique_ptr<tVoiceListQuestion> CreateVoicelist() override
  {
    auto list = std::make_unique<tVoiceListEdit>(true);
    list->SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
    Question = new tVoiceStaff(true, tVoiceRole::vrQuestion, QStringLiteral("question"));
    list->Add(Question);
    Answer = new tVoiceEdit(true, tVoiceRole::vrAnswer, QStringLiteral("answer"));
    Answer->SetSystem(&list->SheetParams().Staves());
    Answer->SetNewNotationInputMode(true);
    list->Add(Answer);
    list->SetSelectedVoiceIndex(1);
    return list;
  }
  void AutoNewQuestionTimerTimer(tExcTimer*) override { ++AutoNewQuestions; }
  void RepeatQuestion() override { ++Repeats; }
  void Button2Function() override {}
  void Button3Function() override {}

  // The clicked option becomes the answer.
  void ManagerEvent(QObject* aSender, tManagerEvent aEvent, tInstData aDataObject, int aDataInteger) override
  {
    if (aEvent == tManagerEvent::meRequestEvaluate && aSender == InstrumentManager()) {
      if (const auto option = std::get_if<tMultipleChoiceOption*>(&aDataObject)) {
        Answer->Clear();
        (*option)->ConvertToVoice(*Answer);
      }
    }
    tExcBase::ManagerEvent(aSender, aEvent, aDataObject, aDataInteger);
  }
  void MakeQuestion() override
  {
    Answer->Clear();
    Generator().GenerateNew(Question, *VoiceList());
    Generator().UpdateMultipleChoice(*VoiceList(), NoQuestionAskedYet());
    SetAnswered(false);
    tExcBase::MakeQuestion();
  }
  // Plays the question (after a count-in when asked) and ends with the base.
  void NewQuestion() override
  {
    SharedRes().SetAutoNewQuestionTimerEnabled(false);
    MakeQuestion();
    if (gMidiPlayer) {
      gMidiPlayer->ClearAll(false, false);
      gMidiPlayer->SetCallingExerciseID(ExerciseID());
      Flow()->Clear();
      Flow()->QuestionIsAnswered = false;
      Flow()->SetPlayQuestionCount(0);
      Flow()->SetIsPlaying(tPlayItem::piQuestionAsk);
      if (CountIn)
        Flow()->MidiPlayerAddLeadIn(&VoiceList()->TimeSignature(), true, nullptr, 0);
      Flow()->SetBeatFromPlayer(tFlowSectionIdentifier::fbiQuestionPlayStart);
      gMidiPlayer->AddSingleVoice(Question, &VoiceList()->Playtype(), Question->BackwardVoice(), 0, -1);
      gMidiPlayer->PlayBuffer(true);
    }
    tExcBase::NewQuestion();
  }
  void StopQuestion(bool aStoppedByUser, bool aEndOfPlayback) override
  {
    ++Stops;
    tExcBase::StopQuestion(aStoppedByUser, aEndOfPlayback);
    if (!Answered())
      StartAnswerTimeLimit();
  }
  void EvaluateAnswer() override
  {
    ++Evaluations;
    auto& evaluator = static_cast<tAEQuestionList&>(*AnswerEvaluator());
    evaluator.DefinedChords = &Generator().DefinedChords();
    evaluator.QuestionChordID = Generator().QuestionChordID();
    evaluator.QuestionChordVariant = Generator().QuestionChordVariant();
    evaluator.QuestionReversed = Generator().QuestionReversed();
    evaluator.AnyOctave = true;
    const int result = evaluator.Evaluate(Answer, *VoiceList());
    fEvaluationText = evaluator.EvaluationMessage;
    Stats().QuestionIsNowAnswered(float(result), Generator().QuestionChordID(), evaluator.AnswerID);
    tExcBase::EvaluateAnswer();
    ShowEvaluationFeedback();
    SetAnswered(true);
    UpdateInfoText();
    if (CanAutoNewQuestion())
      SharedRes().SetAutoNewQuestionTimerEnabled(true);
  }
  // A score recorded as the answer without generating (for the tests of the bookkeeping).
  void Answer_(float aScore)
  {
    Stats().QuestionIsNowAnswered(aScore, -1, -1);
    tExcBase::EvaluateAnswer();
  }

  tVGQuestionList& Generator() { return static_cast<tVGQuestionList&>(*QuestionGenerator()); }

  tVoiceStaff* Question = nullptr;
  tVoiceEdit* Answer = nullptr;
  bool CountIn = false;
  int AutoNewQuestions = 0;
  int Repeats = 0;
  int Stops = 0;
  int Evaluations = 0;
};

// The exercise screen's part: the manager of the wanted kind becomes the exercise's manager.
struct tManagerHost
{
  explicit tManagerHost(tExerciseSharedRessources& aShared)
  {
    aShared.OnAssignManager = [this](void* aSender) {
      auto* exercise = static_cast<tExcBase*>(aSender);
      ++Assignments;
      if (exercise->WantedManager() == tManagerID::mIdUntimedCursor)
        exercise->SetInstrumentManager(&Untimed);
      else if (exercise->WantedManager() == tManagerID::mIdBasic)
        exercise->SetInstrumentManager(&Basic);
    };
  }
  tMngrUntimedCursor Untimed;
  tMngrBase Basic;
  int Assignments = 0;
};

// A setup that offers only aNotes (plain values): no other value, no rest and no rhythm pattern.
template <class tSetup>
void SelectOnlyNoteValues(tSetup& aSetup, tNoteValueSet aNotes)
{
  for (int t = 0; t < EnumCount<tNoteType>(); ++t) {
    aSetup.SetSelectedNoteValues(EnumFromOrd<tNoteType>(t), {});
    aSetup.SetSelectedRestValues(EnumFromOrd<tNoteType>(t), {});
  }
  for (int id = 0; id < 16; ++id)
    aSetup.SetSelectedPattern(id, false);
  aSetup.SetSelectedNoteValues(tNoteType::ntNormal, aNotes);
}

// A generated 4/4 rhythm of two bars in quarters, halves and eighths (quarter rests), no ties,
// for rhythm error detection with at most aMaxChanges changes.
inline std::unique_ptr<tRhythmExSetup> CorrectionSetup(int aMaxChanges)
{
  auto setup = tRhythmExSetup::Create(tExerciseID::excRhythmCorr);
  setup->SetMelodySource(tMelodySource::msGeneratedRhythm);
  kvExcTest::SelectOnlyNoteValues(*setup, {tNoteValue::nvQuarter, tNoteValue::nvHalf, tNoteValue::nvEighth});
  setup->SetSelectedRestValues(tNoteType::ntNormal, {tNoteValue::nvQuarter});
  setup->SetTimeSignatures(tTimeSignatureIndexSet{tTimeSignatureIndex::ts4_4});
  setup->SetBarCount(2);
  setup->SetTies(false);
  setup->SetMaxChanges(aMaxChanges);
  return setup;
}

}  // namespace kvExcTest
