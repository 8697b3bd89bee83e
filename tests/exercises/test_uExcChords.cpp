// The tone-identification exercises on the real question-list generator and evaluator, the
// untimed-cursor manager fed by a multiple-choice instrument, and the MIDI player writing into a
// recording output.

#include "engine/kvEnginePlayer.h"
#include "exercises/kvExcTestEnv.h"
#include "exercises/uExcChords.h"
#include "controls/uCtrlBtnHost.h"
#include "input/kvInputFakes.h"
#include "input/kvShownToneNames.h"
#include "input/uInstButtons.h"
#include "input/uInstGuitar.h"
#include "input/uVMNoteToolbar.h"
#include "foundation/uProgStr.h"
#include "foundation/uRandom.h"
#include "score/uVoiceEditable.h"
#include "score/uVoices_Derived.h"
#include "support/kvProgStrLines.h"
#include "support/kvWarnCatcher.h"
#include "theory/uKey.h"
#include "score/uSheet.h"
#include "theory/uNote_ChordDef.h"

#include <QCoreApplication>
#include <QDir>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>

namespace {

using namespace kvExcTest;
using enum tExerciseID;
using enum tExerciseState;
using enum tControlledSetting;

// An evaluator with a fixed score, or one that raises.
class tFixedEvaluator : public tAEQuestionList
{
public:
  int Evaluate(tVoiceStaff*, tVoiceListQuestion&) override
  {
    ++Calls;
    if (Raise)
      throw std::runtime_error("evaluation failed");
    EvaluationMessage = QStringLiteral("fixed");
    return Score;
  }
  using tAEQuestionList::Evaluate;
  int Score = 100;
  bool Raise = false;
  int Calls = 0;
};

class tIntervalIdWithEvaluator : public tExcIntervalId
{
public:
  tFixedEvaluator* UseFixedEvaluator()
  {
    auto evaluator = std::make_unique<tFixedEvaluator>();
    tFixedEvaluator* raw = evaluator.get();
    evaluator->DefinedChords = &fVGQuestionList->DefinedChords();
    fAnswerEvaluator = std::move(evaluator);
    return raw;
  }
};

class tAdaptiveIntervalId : public tExcIntervalId
{
public:
  void SetAdaptive(bool aValue) { fAdaptiveQuestions = aValue; }
};

class tExcChordsTest : public tToneLibraryTest
{
protected:
  void SetUp() override
  {
    tToneLibraryTest::SetUp();
    fPlayer = std::make_unique<tEnginePlayer>();
    gPath.Init();
    QDir().mkpath(QFileInfo(gPath.SettingFile()).path());
    ASSERT_TRUE(fUser.StoreAndReload());
    fSavedUser = SetExcLoginUser(&fUser);
    fSavedKernel = SetExcKernel(&fKernel);
    fHost = std::make_unique<tManagerHost>(fShared);
    fChoices.show();
    fChoices.SetBounds(0, 0, 600, 100);
    fChoices.SetInstrumentManager(&fHost->Untimed);
    fHost->Untimed.SetMultipleChoiceEvaluateEvents({tInstEvent::ieMultipleChoiceClickPrimary});
  }
  void TearDown() override
  {
    if (fPlayer)
      fPlayer->Player->BufferPlayer()->fOnPlayerCallback = nullptr;
    fHost.reset();
    SetExcKernel(fSavedKernel);
    SetExcLoginUser(fSavedUser);
    fPlayer.reset();
    tToneLibraryTest::TearDown();
  }

  // Selects the exercise with the setup (in a lesson when asked) and makes it active.
  template <class T>
  void Start(T& aExercise, tChordExSetup* aSetup, tFakeLesson* aLesson = nullptr)
  {
    aExercise.SetSharedRessources(&fShared);
    // The kernel's part: the player's beats reach the exercise being started.
    fCurrent = &aExercise;
    fPlayer->Player->BufferPlayer()->fOnPlayerCallback = [this](tSender, uint64_t aValue, int32_t aTimeStamp) {
      int32_t id = 0, bar = 0, inBar = 0, beat = 0, ticks = 0;
      tMidiPlayer::UnpackCallbackData(aValue, id, bar, inBar, beat, ticks);
      if (fCurrent && id == int32_t(Ord(fCurrent->ExerciseID())))
        fCurrent->ReceiveTiming(uint32_t(aTimeStamp), bar, inBar, beat, ticks);
    };
    if (aLesson) {
      aLesson->Setup = aSetup;
      aExercise.SetLesson(aLesson);
    } else {
      aExercise.SetCustomExSetup(aSetup);
    }
    aExercise.SetExerciseState(esSelectedPaused);
    aExercise.SetExerciseState(esSelectedActive);
  }

  // A chord-progression setup on the library's first aCount progressions, the chords entered
  // through aManager (the manager the exercise asks for).
  std::unique_ptr<tChordExSetup> ChordProgressionSetup(tMngrTimedChordProg& aManager, int aCount)
  {
    fShared.OnAssignManager = [&aManager](void* aSender) {
      auto* exercise = static_cast<tExcBase*>(aSender);
      if (exercise->WantedManager() == tManagerID::mIdChordProg)
        exercise->SetInstrumentManager(&aManager);
    };
    auto setup = kvEngineTest::ChordSetup(excChordProg, {}, {tPlayMethodFileV6::pcHarmonic});
    const tToneDefinitionList* progressions =
        gToneLibrary->GetToneDefinitionList(tToneDefinitionType::tdtChordProgression);
    EXPECT_GE(progressions->Count(), aCount);
    for (int i = 0; i < std::min(aCount, progressions->Count()); ++i)
      setup->SetCheckedID(progressions->GetDefinedByIndexStatic(i).ChordID, true);
    return setup;
  }

  tMultipleChoiceOption* Option(tExcQuestionList& aExercise, bool aRight)
  {
    tMultipleChoiceOptionList* options = aExercise.VoiceList()->MultipleChoice();
    for (int i = 0; i < options->Count(); ++i)
      if ((options->Items(i)->OptionID() == aExercise.VGQuestionList()->QuestionChordID()) == aRight)
        return options->Items(i);
    return nullptr;
  }

  std::set<int> SoundedTones()
  {
    std::set<int> sounded;
    for (uint32_t word : fPlayer->System.SentTo("Synth"))
      if ((word & 0xF0) == 0x90 && (word & 0x0F) != 9 && ((word >> 16) & 0x7F) > 0)
        sounded.insert(int((word >> 8) & 0x7F));
    return sounded;
  }

  tFixedWorkArea fWorkArea;
  std::unique_ptr<tEnginePlayer> fPlayer;
  tExcBase* fCurrent = nullptr;  // the exercise the player's beats go to
  tTestLoginUser fUser;
  iExcLoginUser* fSavedUser = nullptr;
  tFakeKernel fKernel;
  iExcKernel* fSavedKernel = nullptr;
  tExerciseSharedRessources fShared;
  std::unique_ptr<tManagerHost> fHost;
  // The answer buttons the student clicks.
  tInstMultipleChoice fChoices;
};

TEST_F(tExcChordsTest, IntervalIdentificationInALessonIsAnsweredOnTheButtons)
{
  tProgStrLines lines{{1815, "Unknown"}, {1816, "Correct answer"}};
  auto setup = kvEngineTest::ChordSetup(excIntvalId, {3, 4, 7}, {tPlayMethodFileV6::pcAscending});
  for (const bool right : {true, false}) {
    OSSetRandSeed(right ? 11 : 12);
    tFakeLesson lesson;
    auto exercise = tExcBase::Create<tExcIntervalId>();
    exercise->GUIState().SetVisibleElement(tVisibleElement::ewQuestionProgress, true);
    Start(*exercise, setup.get(), &lesson);
    ASSERT_EQ(exercise->InstrumentManager(), &fHost->Untimed);

    fPlayer->System.ClearSent();
    exercise->NewQuestion();
    ASSERT_EQ(exercise->VoiceList()->MultipleChoice()->Count(), 3);
    ASSERT_EQ(exercise->Stats().QuestionsAsked, 1);
    EXPECT_EQ(exercise->Flow()->IsPlaying(), tPlayItem::piQuestionAsk);
    const auto& buttons = exercise->GUIState().CtrlBtnSettings().ButtonSettings;
    EXPECT_FALSE(buttons[0].Enabled);  // in a lesson the question is answered first
    EXPECT_FALSE(buttons[3].Enabled);
    fPlayer->RunAll();

    // The question's two tones reached the output; the answer voice stayed silent.
    std::set<int> asked;
    tVoiceStaff* question = exercise->GetQuestionVoice();
    for (int i = 0; i < question->Count(); ++i)
      asked.insert(question->Items(i)->GetTone());
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(SoundedTones(), asked);
    EXPECT_FALSE(exercise->Answered());
    // The flow stopped the question at its end: replay allowed, the focus on replay.
    EXPECT_EQ(exercise->Flow()->IsPlaying(), tPlayItem::piNothing);
    EXPECT_TRUE(buttons[1].Enabled);
    EXPECT_EQ(exercise->GUIState().CtrlBtnSettings().FocusedButtonIndex, 1);

    // One button per option of the question (the options came with it: the screen has the buttons
    // rebuilt, as it does after the exercise's setup); the student clicks one.
    fHost->Untimed.RegenerateMultipleChoiceInstrument();
    tMultipleChoiceOption* clicked = Option(*exercise, right);
    ASSERT_NE(clicked, nullptr);
    ASSERT_EQ(fChoices.ButtonCount(), 3);
    auto buttonOf = [this](const tMultipleChoiceOption* aOption) -> tCtrlSkinBtnFramed* {
      for (int i = 0; i < fChoices.ButtonCount(); ++i)
        if (static_cast<tCtrlSkinBtnMultipleChoice*>(fChoices.Button(i))->MultipleChoiceOption() == aOption)
          return fChoices.Button(i);
      return nullptr;
    };
    tCtrlSkinBtnFramed* clickedButton = buttonOf(clicked);
    ASSERT_NE(clickedButton, nullptr);
    // The button reads the name with the signs ("b3" reads "♭3").
    EXPECT_EQ(clickedButton->Text(), AccidentalSignsForDisplay(clicked->Title()));
    QTest::mouseClick(clickedButton, Qt::LeftButton);

    EXPECT_TRUE(exercise->Answered());
    EXPECT_EQ(exercise->Stats().QuestionsAnswered, 1);
    EXPECT_FLOAT_EQ(exercise->Stats().LastResult.Score, right ? 100 : 0);
    EXPECT_EQ(exercise->CorrectAnswer(), right);
    EXPECT_TRUE(buttons[0].Enabled);
    EXPECT_FALSE(buttons[3].Enabled);
    EXPECT_EQ(fHost->Untimed.IsReadOnly(), true);
    tMultipleChoiceOption* correct = Option(*exercise, true);
    EXPECT_EQ(correct->QuestionRelation(), tQuestionRelation::qrCorrect);
    // The buttons show the evaluation as coloured frames.
    const QImage shown = fChoices.grab().toImage();
    auto band = [&shown](const QWidget* aButton) {
      return shown.pixel(aButton->x() - 2, aButton->y() + aButton->height() / 2);
    };
    EXPECT_EQ(band(buttonOf(correct)), 0xFF69B547u);
    if (!right) {
      EXPECT_EQ(band(clickedButton), 0xFFFF4F55u);
    }
    if (right) {
      EXPECT_EQ(exercise->GUIState().GetIntegerValue(tExcGuiProperty::egpQuestionProgSetResult), 2);
    } else {
      EXPECT_EQ(clicked->QuestionRelation(), tQuestionRelation::qrWrong);
      EXPECT_EQ(exercise->GUIState().GetIntegerValue(tExcGuiProperty::egpQuestionProgSetResult), 0);
      EXPECT_EQ(exercise->UserAnswerChordID(), clicked->OptionID());
    }
    // The definition's counters follow this evaluation only.
    const tDefinedTonesData* asked1 = exercise->VGQuestionList()->QuestionChord();
    EXPECT_EQ(asked1->QuestionCount, 1);
    EXPECT_EQ(asked1->TrueCount, right ? 1 : 0);

    // A second evaluation of the answered question changes nothing.
    exercise->GUIState().SetCtrlBtnEnabled(3, false);
    exercise->EvaluateAnswer();
    EXPECT_EQ(exercise->Stats().QuestionsAnswered, 1);
    EXPECT_EQ(asked1->QuestionCount, 1);
    EXPECT_TRUE(buttons[0].Enabled);

    exercise->SetExerciseState(esSelectedPaused);
    exercise->SetExerciseState(esNotSelected);
  }
}

TEST_F(tExcChordsTest, ScoresAbove99AreCorrectAndAFailedEvaluationLeavesTheQuestionOpen)
{
  auto setup = kvEngineTest::ChordSetup(excIntvalId, {3, 4, 7}, {tPlayMethodFileV6::pcAscending});
  auto exercise = tExcBase::Create<tIntervalIdWithEvaluator>();
  tFixedEvaluator* evaluator = exercise->UseFixedEvaluator();
  Start(*exercise, setup.get());
  for (const int score : {99, 100}) {
    exercise->NewQuestion();
    fPlayer->RunAll();
    fHost->Untimed.PostInstEvent(&fChoices, tInstEvent::ieMultipleChoiceClickPrimary, Option(*exercise, true));
    EXPECT_TRUE(exercise->Answered());
    (void)score;
  }
  // The score table: 99 wrong, 100 right.
  struct tCase
  {
    int Score;
    bool Correct;
  };
  for (const tCase c : {tCase{99, false}, tCase{100, true}, tCase{0, false}}) {
    evaluator->Score = c.Score;
    exercise->NewQuestion();
    fPlayer->RunAll();
    fHost->Untimed.PostInstEvent(&fChoices, tInstEvent::ieMultipleChoiceClickPrimary, Option(*exercise, true));
    EXPECT_EQ(exercise->CorrectAnswer(), c.Correct) << c.Score;
  }

  // An evaluator that raises: nothing is recorded, the question stays answerable, and a later
  // evaluation records it exactly once.
  evaluator->Raise = true;
  exercise->NewQuestion();
  fPlayer->RunAll();
  const int answered = exercise->Stats().QuestionsAnswered;
  const int counted = exercise->VGQuestionList()->QuestionChord()->QuestionCount;
  fHost->Untimed.PostInstEvent(&fChoices, tInstEvent::ieMultipleChoiceClickPrimary, Option(*exercise, true));
  EXPECT_FALSE(exercise->Answered());
  EXPECT_FALSE(fHost->Untimed.IsReadOnly());
  EXPECT_EQ(exercise->Stats().QuestionsAnswered, answered);
  EXPECT_EQ(exercise->VGQuestionList()->QuestionChord()->QuestionCount, counted);
  EXPECT_TRUE(exercise->GUIState().CtrlBtnSettings().ButtonSettings[3].Enabled);
  evaluator->Raise = false;
  exercise->Button3Function();
  EXPECT_TRUE(exercise->Answered());
  EXPECT_EQ(exercise->Stats().QuestionsAnswered, answered + 1);
  exercise->Button3Function();
  EXPECT_EQ(exercise->Stats().QuestionsAnswered, answered + 1);
  exercise->SetExerciseState(esNotSelected);
}

TEST_F(tExcChordsTest, WithoutCheckedDefinitionsNoQuestionIsAsked)
{
  auto setup = kvEngineTest::ChordSetup(excChordId, {}, {tPlayMethodFileV6::pcHarmonic});
  auto exercise = tExcBase::Create<tExcChordId>();
  Start(*exercise, setup.get());
  exercise->NewQuestion();
  EXPECT_EQ(exercise->Stats().QuestionsAsked, 0);
  EXPECT_EQ(exercise->Flow()->IsPlaying(), tPlayItem::piNothing);
  exercise->SetExerciseState(esNotSelected);
}

TEST_F(tExcChordsTest, EveryKindBuildsItsVoicesAndRunsAQuestion)
{
  struct tCase
  {
    tExerciseID ID;
    std::function<std::unique_ptr<tExcQuestionList>()> Make;
    std::initializer_list<int> IDs;
  };
  const tCase cases[] = {
      {excChordId, [] { return std::unique_ptr<tExcQuestionList>(tExcBase::Create<tExcChordId>()); }, {0, 1, 2}},
      {excIntvalId, [] { return std::unique_ptr<tExcQuestionList>(tExcBase::Create<tExcIntervalId>()); }, {3, 4}},
      {excChordInv, [] { return std::unique_ptr<tExcQuestionList>(tExcBase::Create<tExcChordInversion>()); }, {0, 1}},
      {excScaleId, [] { return std::unique_ptr<tExcQuestionList>(tExcBase::Create<tExcScaleId>()); }, {0, 1}},
  };
  for (const tCase& c : cases) {
    auto setup = kvEngineTest::ChordSetup(c.ID, c.IDs, {tPlayMethodFileV6::pcAscending});
    auto exercise = c.Make();
    EXPECT_EQ(exercise->ExerciseID(), c.ID);
    Start(*exercise, setup.get());
    auto* list = dynamic_cast<tVoiceListEdit*>(exercise->VoiceList());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(list->Items(0)->VoiceName(), "EditVoice(tExcTonesId)");
    EXPECT_EQ(list->Items(1)->VoiceName(), "QuestionVoice(tExcTonesId)");
    EXPECT_EQ(list->Items(2)->VoiceName(), "ResultVoice(tExcTonesId)");
    EXPECT_EQ(list->EditVoiceIndex(), 0);
    EXPECT_EQ(exercise->WantedManager(), tManagerID::mIdUntimedCursor);

    // An edit-voice index moved away is set back by the next question.
    list->SetSelectedVoiceIndex(1);
    exercise->NewQuestion();
    EXPECT_EQ(list->EditVoiceIndex(), 0) << int(Ord(c.ID));
    EXPECT_EQ(exercise->Stats().QuestionsAsked, 1);
    EXPECT_GT(exercise->GetQuestionVoice()->Count(), 0);
    fPlayer->RunAll();
    fHost->Untimed.PostInstEvent(&fChoices, tInstEvent::ieMultipleChoiceClickPrimary, Option(*exercise, false));
    EXPECT_TRUE(exercise->Answered());
    EXPECT_FALSE(exercise->CorrectAnswer());
    exercise->SetExerciseState(esNotSelected);
  }
}

TEST_F(tExcChordsTest, IntervalSingingPlaysTheRootAloneAndCompletesTheSungToneInTheSingersOctave)
{
  auto setup = kvEngineTest::ChordSetup(excIntvalSing, {4, 7}, {tPlayMethodFileV6::pcAscending});
  auto exercise = tExcBase::Create<tExcIntervalSinging>();
  Start(*exercise, setup.get());
  fPlayer->System.ClearSent();
  exercise->NewQuestion();
  fPlayer->RunAll();
  tVoiceStaff* question = exercise->GetQuestionVoice();
  ASSERT_EQ(question->Count(), 2);
  const int root = question->Items(0)->GetTone();
  const int target = question->Items(1)->GetTone();
  EXPECT_EQ(SoundedTones(), std::set<int>{root});

  auto* answer = dynamic_cast<tVoiceListEdit*>(exercise->VoiceList())->EditVoice();
  struct tCase
  {
    int Sung;
    int Moved;
  };
  for (const tCase c : {tCase{-12, -12}, tCase{-6, 0}, tCase{-18, -24}, tCase{0, 0}}) {
    answer->Clear();
    answer->InsertNote(0, new tNote(target + c.Sung, 0, 0, tNoteEvaluation::neNotEvaluated));
    std::unique_ptr<tNote> missing = exercise->GetMissingRootTone();
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->GetTone(), root + c.Moved) << c.Sung;
  }
  // A singer far below the MIDI range keeps the root within it.
  answer->Clear();
  answer->InsertNote(0, new tNote(0, 0, 0, tNoteEvaluation::neNotEvaluated));
  if (target >= 60) {
    const std::unique_ptr<tNote> low = exercise->GetMissingRootTone();
    ASSERT_NE(low, nullptr);
    EXPECT_GE(low->GetTone(), 0);
    EXPECT_LE(low->GetTone(), 127);
  }

  // The sung tone an octave low: the root is added, the answer is right, and the repeat after the
  // answer plays both tones.
  answer->Clear();
  answer->InsertNote(0, new tNote(target - 12, 0, 0, tNoteEvaluation::neNotEvaluated));
  exercise->Button3Function();
  EXPECT_TRUE(exercise->Answered());
  EXPECT_EQ(answer->Count(), 2);
  EXPECT_TRUE(exercise->CorrectAnswer());
  fPlayer->System.ClearSent();
  exercise->RepeatQuestion();
  fPlayer->RunAll();
  EXPECT_EQ(SoundedTones(), (std::set<int>{root, target}));
  exercise->SetExerciseState(esNotSelected);
}

TEST_F(tExcChordsTest, TheTonicAsRootTonesSoundsBeforeTheQuestion)
{
  // The key's root and its octave, one after the other, then the question's tones.
  const auto check = [&](tExcMultipleChoice& aExercise, tExerciseID aKind, std::initializer_list<int> aIDs,
                         tPlayMethodFileV6 aMethod) {
    SCOPED_TRACE(int(Ord(aKind)));
    auto setup = kvEngineTest::ChordSetup(aKind, aIDs, {aMethod});
    setup->SetPlayTonic(true);
    setup->SetPlayTonicType(tTonicType::tncRootTones);
    Start(aExercise, setup.get());
    fPlayer->System.ClearSent();
    aExercise.NewQuestion();
    fPlayer->RunAll();
    const tKey& key = aExercise.VoiceList()->Key();
    ASSERT_EQ(key.TonicType(), tTonicType::tncRootTones);
    ASSERT_GT(key.ScaleRootMidiTone(), 0);
    // The tonic sounds where the key chord is written: on the key's root, or an octave off it
    // where the chord then stands on the stave.
    ASSERT_GT(key.TonicTonesShown().Count(), 0);
    const int root = key.TonicTonesShown().First()->Tone();
    EXPECT_EQ(root % 12, key.ScaleRootMidiTone() % 12);
    EXPECT_LE(std::abs(root - key.ScaleRootMidiTone()), 12);
    std::vector<int> ons;
    for (uint32_t word : fPlayer->System.SentTo("Synth"))
      if ((word & 0xF0) == 0x90 && (word & 0x0F) != 9 && ((word >> 16) & 0x7F) > 0)
        ons.push_back(int((word >> 8) & 0x7F));
    tVoiceStaff* question = aExercise.GetQuestionVoice();
    ASSERT_EQ(int(ons.size()), 2 + question->Count());
    EXPECT_EQ(ons[0], root);
    EXPECT_EQ(ons[1], root + 12);
    std::multiset<int> questionTones;
    for (tNote* note : *question)
      questionTones.insert(note->GetTone());
    EXPECT_EQ(std::multiset<int>(ons.begin() + 2, ons.end()), questionTones);

    // The tonic asked for on its own, during the question and after it was stopped.
    for (const bool stopped : {false, true}) {
      SCOPED_TRACE(stopped);
      if (stopped) {
        // The question's staff selected, then the question stopped: the edit voice (empty) is
        // selected again.
        dynamic_cast<tVoiceListEdit*>(aExercise.VoiceList())->SetSelectedVoiceIndex(1);
        aExercise.StopQuestion(false, true);
      }
      fPlayer->System.ClearSent();
      aExercise.DoPlayTonic();
      EXPECT_EQ(aExercise.Flow()->IsPlaying(), tPlayItem::piLeadIn);
      fPlayer->RunAll();
      std::vector<int> tonic;
      for (uint32_t word : fPlayer->System.SentTo("Synth"))
        if ((word & 0xF0) == 0x90 && (word & 0x0F) != 9 && ((word >> 16) & 0x7F) > 0)
          tonic.push_back(int((word >> 8) & 0x7F));
      EXPECT_EQ(tonic, (std::vector<int>{root, root + 12}));
    }
    aExercise.SetExerciseState(esNotSelected);
  };
  auto intervals = tExcBase::Create<tExcIntervalId>();
  check(*intervals, excIntvalId, {4, 7}, tPlayMethodFileV6::pcAscending);
  auto chords = tExcBase::Create<tExcChordId>();
  check(*chords, excChordId, {0, 1}, tPlayMethodFileV6::pcHarmonic);
  auto inversions = tExcBase::Create<tExcChordInversion>();
  check(*inversions, excChordInv, {0, 1}, tPlayMethodFileV6::pcAscending);
}

TEST_F(tExcChordsTest, ASungToneIsSpelledByTheProgramWideNaming)
{
  auto setup = kvEngineTest::ChordSetup(excIntvalSing, {4, 7}, {tPlayMethodFileV6::pcAscending});
  auto exercise = tExcBase::Create<tExcIntervalSinging>();
  Start(*exercise, setup.get());
  exercise->NewQuestion();
  fPlayer->RunAll();
  auto* list = dynamic_cast<tVoiceListEdit*>(exercise->VoiceList());
  ASSERT_NE(list, nullptr);
  tVoiceEdit* answer = list->EditVoice();
  // The exercise's copy of the user's naming says movable do; the program-wide naming decides.
  exercise->ControlSettings().ToneNaming = tToneNamingFileV6::tnRelativeDo_LaMinor;
  exercise->ControlSettings().SetAutoEvaluateType(tAutoAnswerFileV6::aaDisabled);  // one sung tone stays one
  const tToneNamingFileV6 programNaming = gTonesNaming().CurrentToneNaming();
  for (const auto& [naming, method] :
       {std::pair{tToneNamingFileV6::tnStandard, tPreferedAccidentalMethod::pamCustom},
        std::pair{tToneNamingFileV6::tnFixedDo, tPreferedAccidentalMethod::pamCustom},
        std::pair{tToneNamingFileV6::tnRelativeDo_LaMinor, tPreferedAccidentalMethod::pamAllFlat}}) {
    SCOPED_TRACE(int(Ord(naming)));
    gTonesNaming().SetCurrentToneNaming(naming);
    answer->Clear();
    auto* sung = new tNote(66, 0, 0, tNoteEvaluation::neNotEvaluated);
    list->Key().CalculateScaleDegree(sung);
    answer->InsertNote(0, sung);
    exercise->DoEditVoiceChanged();
    EXPECT_EQ(list->Key().PreferedAccidentalMethod(), method);
  }
  gTonesNaming().SetCurrentToneNaming(programNaming);
  exercise->SetExerciseState(esNotSelected);
}

// The sentence that asks for the sung or entered tone says the interval's direction once: the
// interval's name ("Perfect 5th up") already carries it.
TEST_F(tExcChordsTest, AnIntervalToSingSaysItsDirectionOnce)
{
  // The shipped English sentences and interval names, read by the program's own loader.
  tProgStr english;
  ASSERT_TRUE(
      english.LoadLanguage(QDir::cleanPath(KV_TEST_DATA_DIR "/../../resources/Language") + "/", "English_US", false));
  tProgStrLines lines;
  for (int number = 453; number <= 456; ++number)
    lines.Set(number, english.Lines(number));
  for (int number = 3100; number <= 3196; ++number)
    lines.Set(number, english.Lines(number));
  // A fifth up and a fifth down.
  auto setup = kvEngineTest::ChordSetup(excIntvalSing, {7, 31}, {tPlayMethodFileV6::pcAscending});
  auto exercise = tExcBase::Create<tExcIntervalSinging>();
  Start(*exercise, setup.get());
  static const QRegularExpression cDirection(
      QStringLiteral("\\b(up|down|above|below|higher|lower|upwards|downwards)\\b"),
      QRegularExpression::CaseInsensitiveOption);
  std::set<bool> directions;
  for (int question = 0; question < 20 && directions.size() < 2; ++question) {
    exercise->NewQuestion();
    fPlayer->RunAll();
    const bool descending = tVGQuestionList::GetQuestionIsDescending(exercise->GetQuestionVoice());
    directions.insert(descending);
    for (const bool sung : {true, false}) {
      exercise->ControlSettings().SetChecked(lsWave, sung);
      exercise->UpdateInfoText();
      const QString text = exercise->GUIState().GetStringValue(tExcGuiProperty::egpInfoText);
      QStringList said;
      for (auto it = cDirection.globalMatch(text); it.hasNext();)
        said << it.next().captured(1).toLower();
      EXPECT_EQ(said, QStringList{descending ? "down" : "up"}) << text.toStdString();
    }
    exercise->StopQuestion(true, false);
  }
  EXPECT_EQ(directions.size(), 2u);
  exercise->SetExerciseState(esNotSelected);
}

// Before the first question the start text stands whatever the answer buttons; once a question is
// asked the sub-text says how the progression is answered: on the progression buttons, or chord by
// chord.
TEST_F(tExcChordsTest, AChordProgressionSubTextFollowsTheAnswerButtonsOnceAQuestionIsAsked)
{
  tProgStrLines lines{{406, "Press New question to begin"},
                      {274, "Choose the progression."},
                      {2010, "Name the chords."},
                      {277, "One chord per bar."}};
  tMngrTimedChordProg chordManager;
  auto setup = ChordProgressionSetup(chordManager, 1);
  auto exercise = tExcBase::Create<tExcChordProgression>();
  Start(*exercise, setup.get());
  ASSERT_TRUE(exercise->NoQuestionAskedYet());
  for (const bool buttons : {true, false, true}) {
    exercise->ControlSettings().SetChecked(lsMultipleChoice, buttons);
    exercise->UpdateGUIfromExSetup();
    EXPECT_EQ(exercise->GUIState().GetStringValue(tExcGuiProperty::egpInfoTextSub).toStdString(),
              "Press New question to begin");
  }
  exercise->NewQuestion();
  fPlayer->RunAll();
  ASSERT_FALSE(exercise->NoQuestionAskedYet());
  for (const bool buttons : {true, false}) {
    exercise->ControlSettings().SetChecked(lsMultipleChoice, buttons);
    exercise->UpdateInfoText();
    EXPECT_EQ(exercise->GUIState().GetStringValue(tExcGuiProperty::egpInfoTextSub).toStdString(),
              buttons ? "Choose the progression." : "Name the chords.\r\nOne chord per bar.");
  }
  exercise->SetExerciseState(esNotSelected);
}

TEST_F(tExcChordsTest, AChordProgressionIsPrefilledScoredInPercentAndShownOnASecondGrandStaff)
{
  tProgStrLines lines{{1815, "Unknown"}};
  tMngrTimedChordProg chordManager;
  auto setup = ChordProgressionSetup(chordManager, 2);
  auto exercise = tExcBase::Create<tExcChordProgression>();
  EXPECT_FALSE(exercise->HasResultVoice());
  Start(*exercise, setup.get());
  ASSERT_EQ(exercise->InstrumentManager(), &chordManager);
  tVoiceListChordProg* list = exercise->ChordProgVoiceList();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Count(), 4);  // answer and question, each with its harmony voice
  EXPECT_EQ(list->Items(0)->VoiceName(), "EditVoice(tExcChordProgression)");
  EXPECT_EQ(list->Items(2)->VoiceName(), "QuestionVoice(tExcChordProgression)");
  EXPECT_EQ(list->SheetParams().Staves().Count(), 2);

  exercise->ControlSettings().SetChecked(lsShowFirstTone, false);
  exercise->ControlSettings().SetEnabled(lsMultipleChoice, false);
  exercise->ControlSettings().SetChecked(lsMultipleChoice, false);
  exercise->NewQuestion();
  fPlayer->RunAll();
  tVoiceStaff* question = exercise->GetQuestionVoice();
  tVoiceEdit* answer = list->EditVoice();
  ASSERT_GT(question->Count(), 0);
  EXPECT_EQ(list->Count(), 4);
  ASSERT_EQ(answer->Count(), question->Count());
  for (int i = 0; i < answer->Count(); ++i) {
    EXPECT_TRUE(answer->Items(i)->IsRest());
    EXPECT_TRUE(answer->Items(i)->IsGrayed());
    EXPECT_EQ(answer->Items(i)->NoteValue(), tNoteValue::nvWhole);
  }

  // Every chord entered with the right tones, the last with a wrong quality.
  answer->Clear();
  for (int i = 0; i < question->Count(); ++i) {
    auto* chord = new tNote();
    chord->Assign(*question->Items(i));
    answer->AddNote(chord);
  }
  // The last chord's quality is changed on the real chord-quality button: the chord under the
  // cursor is replaced, keeping its root, and no chord is lost.
  const tNote* lastAsked = question->Items(question->Count() - 1);
  const tChordQuality wrong =
      lastAsked->ChordQuality() == tChordQuality::cqMi ? tChordQuality::cqMaj : tChordQuality::cqMi;
  tInstChordQuality qualities;
  qualities.show();
  qualities.SetInstrumentManager(&chordManager);
  qualities.SetButtonCount(1);
  static_cast<tCtrlSkinBtnChordQuality*>(qualities.Button(0))->SetChordQuality(wrong);
  qualities.SetBounds(0, 0, 400, 0);
  answer->SetInputCursor(question->Count() - 1, false);
  QTest::mouseClick(qualities.Button(0), Qt::LeftButton);
  ASSERT_EQ(answer->Count(), question->Count());
  const tNote* last = answer->Items(answer->Count() - 1);
  EXPECT_EQ(last->ChordQuality(), wrong);
  EXPECT_EQ(last->GetTone(), lastAsked->GetTone());
  // A root from the piano replaces the first chord's root and keeps its quality; pressing the
  // right root afterwards puts it back.
  {
    tVMNoteToolbar bar;
    bar.OnCanFitToolCount = [](tSender, int, bool& aFits) { aFits = true; };
    chordManager.SetVMNoteToolbar(&bar);
    chordManager.ResetNotetoolbarSettings(nullptr, tNoteValue::nvWhole);
    tFakeLimitedInst piano{tInstrumentType::instPiano};
    const tNote* firstAsked = question->Items(0);
    const int other = firstAsked->GetTone() + 2;
    for (const int tone : {other, firstAsked->GetTone()}) {
      answer->SetInputCursor(0, false);
      tNote root(tone, 0, -1, tNoteEvaluation::neNotEvaluated);
      chordManager.DoInstrumentEnter(&piano, &root);
      chordManager.DoInstrumentMouseDown(&piano, &root, false);
      chordManager.DoInstrumentMouseUp(&piano, &root, false);
      ASSERT_EQ(answer->Count(), question->Count()) << tone;
      EXPECT_EQ(answer->Items(0)->GetTone(), tone);
      EXPECT_EQ(answer->Items(0)->ChordQuality(), firstAsked->ChordQuality()) << tone;
    }
    chordManager.SetVMNoteToolbar(nullptr);
  }
  const int a = question->Count();
  // The names are labelled unless the program-wide naming is roman degrees; the exercise's own
  // copy of the user's naming for progressions (roman) does not decide.
  exercise->ControlSettings().ToneNaming = tToneNamingFileV6::tnDegreeRoman;
  const tToneNamingFileV6 programNaming = gTonesNaming().CurrentToneNaming();
  gTonesNaming().SetCurrentToneNaming(tToneNamingFileV6::tnStandard);
  exercise->Button3Function();
  gTonesNaming().SetCurrentToneNaming(programNaming);
  ASSERT_TRUE(exercise->Answered());
  EXPECT_FLOAT_EQ(exercise->Stats().LastResult.Score, float((a * 100 + (a - 1) * 100) / (a * 2)));
  EXPECT_FALSE(exercise->CorrectAnswer());
  EXPECT_EQ(question->StaffDestStave(), 2);
  EXPECT_EQ(list->SheetParams().Staves().Count(), 4);
  for (int stave : {0, 2}) {
    const tLabelStave* label = list->SheetParams().GetStaveLabel(tStaveVoiceType::svtNormal, stave);
    ASSERT_NE(label, nullptr) << stave;
    EXPECT_EQ(label->Caption(),
              stave == 0 ? exercise->GetUseranswerName(false, true, true) : exercise->GetQuestionName(true, true));
    EXPECT_EQ(label->Style(), tLabelStyle::lsNone) << stave;
  }

  // Answered on the buttons the score is all or nothing.
  exercise->ControlSettings().SetEnabled(lsMultipleChoice, true);
  exercise->NewQuestion();
  fPlayer->RunAll();
  answer->Clear();
  for (int i = 0; i < question->Count(); ++i) {
    auto* chord = new tNote();
    chord->Assign(*question->Items(i));
    answer->AddNote(chord);
  }
  tNote* lastChord = answer->Items(answer->Count() - 1);
  lastChord->SetChordQuality(lastChord->ChordQuality() == tChordQuality::cqMi ? tChordQuality::cqMaj
                                                                              : tChordQuality::cqMi);
  exercise->Button3Function();
  ASSERT_TRUE(exercise->Answered());
  EXPECT_FLOAT_EQ(exercise->Stats().LastResult.Score, 0);
  exercise->SetExerciseState(esNotSelected);
}

// A chord entered over the grayed rest of its bar takes the bar as the rest did, whichever way it
// comes (a root from the piano, its quality's button, a progression's button) and whatever value
// the note toolbar holds: the answer's chords and the chords they sound are whole notes, as the
// correct answer's are. Once the answer is judged no input column is shown; the next question
// shows it again. A wrong answer's text names the user's answer first, as every kind does.
TEST_F(tExcChordsTest, AnEnteredChordFillsItsBarAndTheJudgedAnswerShowsNoInputColumn)
{
  tProgStrLines lines{{1815, "Your answer"}, {1816, "Correct answer"}};
  tMngrTimedChordProg chordManager;
  auto setup = ChordProgressionSetup(chordManager, 2);
  auto exercise = tExcBase::Create<tExcChordProgression>();
  Start(*exercise, setup.get());
  ASSERT_EQ(exercise->InstrumentManager(), &chordManager);
  exercise->ControlSettings().SetChecked(lsShowFirstTone, false);
  exercise->ControlSettings().SetEnabled(lsMultipleChoice, false);
  exercise->ControlSettings().SetChecked(lsMultipleChoice, false);
  tVMNoteToolbar bar;
  bar.OnCanFitToolCount = [](tSender, int, bool& aFits) { aFits = true; };
  chordManager.SetVMNoteToolbar(&bar);
  tFakeLimitedInst piano{tInstrumentType::instPiano};
  tInstChordQuality qualities;
  qualities.show();
  qualities.SetInstrumentManager(&chordManager);
  qualities.SetButtonCount(1);
  qualities.SetBounds(0, 0, 400, 0);

  tVoiceListChordProg* list = exercise->ChordProgVoiceList();
  ASSERT_NE(list, nullptr);
  // Every chord of the answer and every tone it sounds take the value of the question's chord.
  auto expectBarsFilled = [&](const char* aHow) {
    SCOPED_TRACE(aHow);
    auto* answer = dynamic_cast<tVoiceChordProg*>(list->EditVoice());
    const tVoiceStaff* question = exercise->GetQuestionVoice();
    ASSERT_NE(answer, nullptr);
    ASSERT_EQ(answer->Count(), question->Count());
    for (int i = 0; i < answer->Count(); ++i) {
      EXPECT_FALSE(answer->Items(i)->IsRest()) << i;
      EXPECT_EQ(answer->Items(i)->NoteValue(), question->Items(i)->NoteValue()) << i;
    }
    ASSERT_GT(answer->HarmonyVoice()->Count(), 0);
    for (const tNote* tone : *answer->HarmonyVoice())
      EXPECT_EQ(tone->NoteValue(), tNoteValue::nvWhole) << tone->GetTone();
  };

  for (const tNoteValue toolbarValue : {tNoteValue::nvQuarter, tNoteValue::nvEighth}) {
    SCOPED_TRACE(int(Ord(toolbarValue)));
    exercise->NewQuestion();
    fPlayer->RunAll();
    tVoiceEdit* answer = list->EditVoice();
    const tVoiceStaff* question = exercise->GetQuestionVoice();
    ASSERT_GT(question->Count(), 0);
    EXPECT_TRUE(answer->GetInputCursorVisible());
    for (const tNote* chord : *question)
      ASSERT_EQ(chord->NoteValue(), tNoteValue::nvWhole);
    chordManager.ResetNotetoolbarSettings(nullptr, toolbarValue);
    for (int i = 0; i < question->Count(); ++i) {
      const tNote* asked = question->Items(i);
      answer->SetInputCursor(i, false);
      tNote root(asked->GetTone(), 0, -1, tNoteEvaluation::neNotEvaluated);
      chordManager.DoInstrumentEnter(&piano, &root);
      chordManager.DoInstrumentMouseDown(&piano, &root, false);
      chordManager.DoInstrumentMouseUp(&piano, &root, false);
      answer->SetInputCursor(i, false);
      static_cast<tCtrlSkinBtnChordQuality*>(qualities.Button(0))->SetChordQuality(asked->ChordQuality());
      QTest::mouseClick(qualities.Button(0), Qt::LeftButton);
    }
    expectBarsFilled("a root from the piano and a quality's button");
    // The progression's own button writes every chord anew.
    answer->SetInputCursor(0, false);
    chordManager.DoInstrumentMultipleChoiceClick(nullptr, tInstEvent::ieMultipleChoiceClickPrimary,
                                                 Option(*exercise, true));
    expectBarsFilled("the progression's button");

    exercise->Button3Function();
    ASSERT_TRUE(exercise->Answered());
    EXPECT_TRUE(exercise->CorrectAnswer());
    EXPECT_FALSE(answer->GetInputCursorVisible());
  }

  // All or nothing on the buttons: a wrong progression names the user's answer, then the
  // correct one.
  exercise->ControlSettings().SetEnabled(lsMultipleChoice, true);
  exercise->NewQuestion();
  fPlayer->RunAll();
  EXPECT_TRUE(list->EditVoice()->GetInputCursorVisible());
  list->EditVoice()->SetInputCursor(0, false);
  chordManager.DoInstrumentMultipleChoiceClick(nullptr, tInstEvent::ieMultipleChoiceClickPrimary,
                                               Option(*exercise, false));
  exercise->Button3Function();
  ASSERT_TRUE(exercise->Answered());
  ASSERT_FALSE(exercise->CorrectAnswer());
  const QString text = exercise->EvaluationText();
  const qsizetype yours = text.indexOf(QStringLiteral("Your answer"));
  const qsizetype correct = text.indexOf(QStringLiteral("Correct answer"));
  ASSERT_GE(yours, 0) << text.toStdString();
  ASSERT_GE(correct, 0) << text.toStdString();
  EXPECT_LT(yours, correct) << text.toStdString();
  chordManager.SetVMNoteToolbar(nullptr);
  exercise->SetExerciseState(esNotSelected);
}

TEST_F(tExcChordsTest, TheCycleKeepsTheEditVoiceAtIndexZeroAndShowsTheFirstToneHint)
{
  tProgStrLines lines{{212, "melodic"}, {213, "harmonic"}};
  auto setup =
      kvEngineTest::ChordSetup(excChordId, {0, 1, 2}, {tPlayMethodFileV6::pcHarmonic, tPlayMethodFileV6::pcAscending});
  setup->SetPlayTonic(true);
  setup->SetPlayTonicType(tTonicType::tncRootTones);
  auto exercise = tExcBase::Create<tExcChordId>();
  Start(*exercise, setup.get());
  tExControlSettings& control = exercise->ControlSettings();
  control.SetAvailable(lsShowFirstTone, true);
  control.SetEnabled(lsShowFirstTone, true);
  control.SetChecked(lsShowFirstTone, true);
  control.SetUpperInstrument(tVisibleElement::ewPiano);
  ASSERT_NE(control.GetAnswerInstruments(), tAnswerInstruments{tAnswerInstrument::aiMultipleChoice});

  exercise->DoPlayTonic();  // nothing asked yet
  EXPECT_EQ(exercise->Flow()->IsPlaying(), tPlayItem::piNothing);

  auto* list = dynamic_cast<tVoiceListEdit*>(exercise->VoiceList());
  std::set<QString> hints;
  for (int round = 0; round < 8; ++round) {
    tWarnCatcher warnings;
    list->SetSelectedVoiceIndex(1);
    exercise->NewQuestion();
    EXPECT_EQ(list->EditVoiceIndex(), 0);
    EXPECT_FALSE(warnings.Contains("ResetEditVoiceIndex"));
    fPlayer->RunAll();
    const bool harmonic = list->Playtype().PlayChoice() == tPlayMethodFileV6::pcHarmonic;
    const QString sub = exercise->GUIState().GetStringValue(tExcGuiProperty::egpInfoTextSub);
    EXPECT_EQ(sub, harmonic ? "harmonic" : "melodic");
    hints.insert(sub);
    list->SetSelectedVoiceIndex(1);
    warnings.Clear();
    exercise->StopQuestion(false, true);
    EXPECT_EQ(list->EditVoiceIndex(), 0);
    EXPECT_TRUE(warnings.Contains("tExcTonesId.ResetEditVoiceIndex: Title:tExcTonesId.StopQuestion"));
  }
  EXPECT_EQ(hints.size(), 2u);

  // The tonic lead-in plays on its own and leaves the question where it is.
  exercise->DoPlayTonic();
  EXPECT_EQ(exercise->Flow()->IsPlaying(), tPlayItem::piLeadIn);
  const tFlowSectionList& sections = exercise->Flow()->FlowSections();
  EXPECT_GT(sections.Count(), 0);  // the tonic's sections
  for (int i = 0; i < sections.Count(); ++i)
    EXPECT_NE(sections.Items(i).SectionID, tFlowSectionIdentifier::fbiQuestionPlayStart);
  fPlayer->RunAll();
  exercise->SetExerciseState(esNotSelected);
}

TEST_F(tExcChordsTest, IntervalIdentificationSpellsAroundTheFirstToneAndRequeuesAMissOnce)
{
  auto setup = kvEngineTest::ChordSetup(excIntvalId, {3, 4, 7}, {tPlayMethodFileV6::pcAscending});
  auto exercise = tExcBase::Create<tAdaptiveIntervalId>();
  exercise->SetAdaptive(true);
  Start(*exercise, setup.get());
  exercise->NewQuestion();
  fPlayer->RunAll();

  // F sharp 4 entered first: A sharp and D sharp, not B flat and E flat.
  auto* list = dynamic_cast<tVoiceListEdit*>(exercise->VoiceList());
  tVoiceEdit* answer = list->EditVoice();
  answer->Clear();
  auto* fSharp = new tNote();
  fSharp->SetTone(66);
  fSharp->AbsoluteAccidental().SetCode(-1);
  list->Key().CalculateScaleDegree(fSharp);
  answer->AddNote(fSharp);
  exercise->DoEditVoiceChanged();
  tKey& key = list->Key();
  EXPECT_EQ(key.PreferedAccidentalMethod(), tPreferedAccidentalMethod::pamCustom);
  const int sharp = key.GetCustomAccidentalAbsolute(66);
  ASSERT_NE(sharp, 0);
  EXPECT_EQ(key.GetCustomAccidentalAbsolute(70), sharp);
  EXPECT_EQ(key.GetCustomAccidentalAbsolute(63), sharp);

  // A miss goes back into the selection set once; a hit does not.
  tQuestionItemList& bag = exercise->VGQuestionList()->QuestionSelectionSet();
  int before = bag.Count();
  fHost->Untimed.PostInstEvent(&fChoices, tInstEvent::ieMultipleChoiceClickPrimary, Option(*exercise, false));
  ASSERT_TRUE(exercise->Answered());
  EXPECT_EQ(bag.Count(), before + 1);
  exercise->EvaluateAnswer();
  EXPECT_EQ(bag.Count(), before + 1);
  exercise->NewQuestion();
  fPlayer->RunAll();
  before = bag.Count();
  fHost->Untimed.PostInstEvent(&fChoices, tInstEvent::ieMultipleChoiceClickPrimary, Option(*exercise, true));
  EXPECT_TRUE(exercise->CorrectAnswer());
  EXPECT_EQ(bag.Count(), before);
  exercise->SetExerciseState(esNotSelected);
}

// A chord on a flat root answered right: the feedback line names it with the flat sign, never
// with the "{b}" markup or a plain "b".
TEST_F(tExcChordsTest, ARightAnswersFeedbackWritesFlatsAsTheSign)
{
  tProgStrLines lines{{230, "Correct"}};
  const tToneNamingFileV6 programNaming = gTonesNaming().CurrentToneNaming();
  gTonesNaming().SetCurrentToneNaming(tToneNamingFileV6::tnStandard);
  auto setup = kvEngineTest::ChordSetup(excChordId, {0, 1}, {tPlayMethodFileV6::pcHarmonic});
  auto exercise = tExcBase::Create<tExcChordId>();
  Start(*exercise, setup.get());
  auto* list = dynamic_cast<tVoiceListEdit*>(exercise->VoiceList());
  ASSERT_NE(list, nullptr);
  bool flatRoot = false;
  for (int i = 0; i < 200 && !flatRoot; ++i) {
    exercise->NewQuestion();
    fPlayer->RunAll();
    flatRoot = exercise->GetQuestionName(true, true).contains(QStringLiteral("{b}"), Qt::CaseInsensitive);
  }
  ASSERT_TRUE(flatRoot) << "no question on a flat root";
  tVoiceStaff* question = exercise->GetQuestionVoice();
  tVoiceEdit* answer = list->EditVoice();
  answer->Clear();
  for (int i = 0; i < question->Count(); ++i) {
    auto* note = new tNote();
    note->Assign(*question->Items(i));
    answer->AddNote(note);
  }
  exercise->DoEditVoiceChanged();
  exercise->Button3Function();
  gTonesNaming().SetCurrentToneNaming(programNaming);
  ASSERT_TRUE(exercise->Answered());
  ASSERT_TRUE(exercise->CorrectAnswer());
  const QString flat = QStringLiteral("\u266D");
  const QRegularExpression plainFlat(QStringLiteral("\\b[A-G]b\\b|\\{b\\}"));
  const QString sub = exercise->GUIState().GetStringValue(tExcGuiProperty::egpInfoTextSub);
  EXPECT_TRUE(sub.contains(flat)) << sub.toStdString();
  EXPECT_FALSE(plainFlat.match(sub).hasMatch()) << sub.toStdString();
  exercise->SetExerciseState(esNotSelected);
}

TEST_F(tExcChordsTest, AWrongScaleMatchingNoDefinitionIsLabelledAndMovedToTheSecondStave)
{
  tProgStrLines lines{{1815, "Your answer"}, {1816, "Correct answer"}};
  auto setup = kvEngineTest::ChordSetup(excScaleId, {0, 1}, {tPlayMethodFileV6::pcAscending});
  auto exercise = tExcBase::Create<tExcScaleId>();
  Start(*exercise, setup.get());
  exercise->NewQuestion();
  fPlayer->RunAll();
  auto* list = dynamic_cast<tVoiceListEdit*>(exercise->VoiceList());
  tVoiceEdit* answer = list->EditVoice();
  answer->Clear();
  auto* stray = new tNote();
  stray->SetTone(61);
  list->Key().CalculateScaleDegree(stray);
  answer->AddNote(stray);
  exercise->DoEditVoiceChanged();
  EXPECT_EQ(exercise->UserAnswerChordID(), -1);
  exercise->Button3Function();
  ASSERT_TRUE(exercise->Answered());
  EXPECT_FALSE(exercise->CorrectAnswer());
  tVoiceStaff* question = exercise->GetQuestionVoice();
  EXPECT_EQ(question->StaffDestStave(), 1);
  ASSERT_NE(answer->Items(0)->NoteLabel(), nullptr);
  EXPECT_EQ(answer->Items(0)->NoteLabel()->Caption(), "?");
  const tLabelStave* answerLabel = list->SheetParams().GetStaveLabel(tStaveVoiceType::svtNormal, 0);
  const tLabelStave* questionLabel = list->SheetParams().GetStaveLabel(tStaveVoiceType::svtNormal, 1);
  ASSERT_NE(answerLabel, nullptr);
  ASSERT_NE(questionLabel, nullptr);
  EXPECT_EQ(answerLabel->Caption(), "Your answer");
  EXPECT_EQ(questionLabel->Caption(), "Correct answer");
  exercise->SetExerciseState(esNotSelected);
}

// A scale is answered as a set of tones: entered in any order on the piano, the answer stands in
// pitch order; a tone added again by its scale degree (the keyboard's "add interval") is taken
// out, as the manager looks it up in pitch order.
// The answer stands in the question's order, upward or (a descending question) downward, and a
// tone entered again, on the piano or by its degree key, leaves it.
TEST_F(tExcChordsTest, AScalesAnswerStandsInPitchOrderAndATonePressedAgainLeavesIt)
{
  for (const tPlayMethodFileV6 play : {tPlayMethodFileV6::pcAscending, tPlayMethodFileV6::pcDescending}) {
    SCOPED_TRACE(int(play));
    auto setup = kvEngineTest::ChordSetup(excScaleId, {0, 1}, {play});
    auto exercise = tExcBase::Create<tExcScaleId>();
    Start(*exercise, setup.get());
    exercise->ControlSettings().SetChecked(lsShowFirstTone, false);
    exercise->ControlSettings().SetEnabled(lsMultipleChoice, false);
    exercise->ControlSettings().SetChecked(lsMultipleChoice, false);
    exercise->NewQuestion();
    fPlayer->RunAll();
    auto* list = dynamic_cast<tVoiceListEdit*>(exercise->VoiceList());
    ASSERT_NE(list, nullptr);
    tVoiceEdit* answer = list->EditVoice();
    ASSERT_EQ(answer->Count(), 0);
    tMngrUntimedCursor& manager = fHost->Untimed;
    ASSERT_EQ(exercise->InstrumentManager(), &manager);
    tFakeLimitedInst piano{tInstrumentType::instPiano};
    const auto tones = [&] {
      std::vector<int> result;
      for (const tNote* note : *answer)
        result.push_back(note->GetTone());
      return result;
    };
    const auto press = [&](int aTone) {
      manager.SetHoverTone(aTone);
      manager.SetDragState(tDragState::dsHover);
      manager.DoInstrumentMouseDown(&piano, manager.HoverTone(), false);
      manager.DoInstrumentMouseUp(&piano, manager.HoverTone(), false);
    };
    const auto degreeOf = [&](int aTone) {
      for (int d = -14; d <= 14; ++d)
        if (list->Key().CalculateToneFromKeyboard(d, tAccidental::cNoSign).Tone == aTone)
          return d;
      return -99;
    };
    // Steps V, I, III, VIII and II of the question's key, pressed in that order on the piano.
    std::vector<int> entered;
    for (const int step : {4, 0, 2, 7, 1})
      entered.push_back(list->Key().CalculateToneFromKeyboard(step, tAccidental::cNoSign).Tone);
    for (const int tone : entered)
      press(tone);
    std::vector<int> sorted = entered;
    std::sort(sorted.begin(), sorted.end());
    if (play == tPlayMethodFileV6::pcDescending)
      std::reverse(sorted.begin(), sorted.end());
    EXPECT_EQ(tones(), sorted);

    // Every tone's degree key takes it out and puts it back where it belongs.
    for (const int tone : sorted) {
      SCOPED_TRACE(tone);
      int degree = degreeOf(tone);
      ASSERT_NE(degree, -99) << "no scale degree gives the tone";
      manager.AddInterval(degree);
      std::vector<int> without = sorted;
      std::erase(without, tone);
      EXPECT_EQ(tones(), without);
      degree = degreeOf(tone);
      ASSERT_NE(degree, -99) << "no scale degree gives the tone";
      manager.AddInterval(degree);
      EXPECT_EQ(tones(), sorted);
    }
    // And so does its piano key.
    press(entered[2]);
    std::vector<int> without = sorted;
    std::erase(without, entered[2]);
    EXPECT_EQ(tones(), without);
    exercise->SetExerciseState(esNotSelected);
  }
}

TEST_F(tExcChordsTest, AQueuedEvaluationRunsOnlyForTheLivingExerciseAndItsQuestion)
{
  auto setup = kvEngineTest::ChordSetup(excIntvalId, {3, 4, 7}, {tPlayMethodFileV6::pcAscending});
  fHost->Untimed.SetMultipleChoiceDoEvaluate(false);
  for (const int variant : {0, 1, 2}) {
    auto exercise = tExcBase::Create<tExcIntervalId>();
    Start(*exercise, setup.get());
    tExControlSettings& control = exercise->ControlSettings();
    control.SetEnabled(lsShowEvalEachQuestion, false);
    control.SetChecked(lsShowEvalEachQuestion, false);
    control.SetAutoEvaluateType(tAutoAnswerFileV6::aaToneCount);
    ASSERT_TRUE(control.GetForcedOff(lsShowEvalEachQuestion));
    exercise->NewQuestion();
    fPlayer->RunAll();
    fHost->Untimed.SetMultipleChoiceDoEvaluate(false);
    fHost->Untimed.PostInstEvent(&fChoices, tInstEvent::ieMultipleChoiceClickPrimary, Option(*exercise, true));
    EXPECT_FALSE(exercise->Answered());  // queued, not yet run
    if (variant == 0) {
      QCoreApplication::processEvents();
      EXPECT_TRUE(exercise->Answered());
      EXPECT_EQ(exercise->Stats().QuestionsAnswered, 1);
    } else if (variant == 1) {
      exercise->NewQuestion();  // another question before the queued call runs
      ASSERT_FALSE(exercise->Answered());
      fHost->Untimed.SetMultipleChoiceDoEvaluate(false);
      QCoreApplication::processEvents();
      EXPECT_FALSE(exercise->Answered());
    } else {
      exercise->SetExerciseState(esNotSelected);
      fCurrent = nullptr;
      exercise.reset();  // the exercise is gone when the queued call runs
      QCoreApplication::processEvents();
    }
    if (exercise)
      exercise->SetExerciseState(esNotSelected);
  }
}

TEST_F(tExcChordsTest, AnExampleHoldsTheChosenDefinitionAroundMiddleC)
{
  struct tCase
  {
    tExerciseID ID;
    std::function<std::unique_ptr<tExcQuestionList>()> Make;
    int SelectedIndex;
    bool Horizontal;
  };
  const tCase cases[] = {
      {excChordId, [] { return std::unique_ptr<tExcQuestionList>(tExcBase::Create<tExcChordId>()); }, 1, false},
      {excScaleId, [] { return std::unique_ptr<tExcQuestionList>(tExcBase::Create<tExcScaleId>()); }, 0, true},
      {excChordId, [] { return std::unique_ptr<tExcQuestionList>(tExcBase::Create<tExcChordId>()); }, 3, false},
  };
  for (const tCase& c : cases) {
    auto setup = kvEngineTest::ChordSetup(c.ID, {0, 1, 2}, {tPlayMethodFileV6::pcHarmonic});
    auto exercise = c.Make();
    Start(*exercise, setup.get());
    tVoiceListQuestion example(false);
    exercise->MakeExample(&example, c.SelectedIndex);
    ASSERT_EQ(example.SheetParams().Staves().Count(), 1);
    EXPECT_EQ(example.SheetParams().GetOption(tSheetParamsOption::soHorizontalNotation), c.Horizontal);
    tVoiceStaff* question = example.QuestionVoiceFirst();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->VoiceName(), "QuestionVoice tExcQuestionList.MakeExample");
    if (c.SelectedIndex >= 3) {  // outside the checked list: reported, nothing written
      EXPECT_EQ(question->Count(), 0);
      continue;
    }
    const int id = setup->CheckedIDlist().Items(c.SelectedIndex);
    const tChordDefinitionBase* variant =
        exercise->VGQuestionList()->DefinedChords().GetItemByID(id)->GetChordVariant(0);
    ASSERT_EQ(question->Count(), variant->TonesCount());
    for (int i = 0; i < question->Count(); ++i) {
      EXPECT_GE(question->Items(i)->GetTone(), 48);
      EXPECT_LE(question->Items(i)->GetTone(), 96);
    }
    exercise->SetExerciseState(esNotSelected);
  }
}

TEST_F(tExcChordsTest, TheFirstQuestionsToneListNamesTheChosenDefinitionAndCarriesTheHint)
{
  tProgStrLines lines{{268, "Then press Evaluate."}, {269, "Your answer: %s"}};
  auto setup = kvEngineTest::ChordSetup(excChordId, {0, 1, 2}, {tPlayMethodFileV6::pcHarmonic});
  auto exercise = tExcBase::Create<tExcChordId>();
  Start(*exercise, setup.get());
  fHost->Untimed.SetMultipleChoiceDoEvaluate(false);
  for (int question = 1; question <= 2; ++question) {
    exercise->NewQuestion();
    fPlayer->RunAll();
    fHost->Untimed.SetMultipleChoiceDoEvaluate(false);
    tMultipleChoiceOption* option = Option(*exercise, true);
    fHost->Untimed.PostInstEvent(&fChoices, tInstEvent::ieMultipleChoiceClickPrimary, option);
    ASSERT_FALSE(exercise->Answered());
    EXPECT_EQ(exercise->UserAnswerChordID(), option->OptionID());
    EXPECT_EQ(option->QuestionRelation(), tQuestionRelation::qrSelected);
    const QString sub = exercise->GUIState().GetStringValue(tExcGuiProperty::egpInfoTextSub);
    const QString name = exercise->VGQuestionList()->DefinedChords().GetItemByID(option->OptionID())->NamePlainText();
    EXPECT_TRUE(sub.contains(QStringLiteral("  =  ") + name)) << sub.toStdString();
    EXPECT_EQ(sub.contains("Then press Evaluate."), question == 1) << sub.toStdString();
    EXPECT_EQ(sub.startsWith("Your answer: "), question == 2) << sub.toStdString();
    EXPECT_TRUE(exercise->GUIState().CtrlBtnSettings().ButtonSettings[3].Enabled);
    EXPECT_EQ(exercise->GUIState().CtrlBtnSettings().FocusedButtonIndex, 3);
    if (question == 2) {
      // Clearing the answer takes the focus from the evaluate button to the replay button.
      auto* list = dynamic_cast<tVoiceListEdit*>(exercise->VoiceList());
      list->EditVoice()->Clear();
      exercise->DoEditVoiceChanged();
      EXPECT_FALSE(exercise->GUIState().CtrlBtnSettings().ButtonSettings[3].Enabled);
      EXPECT_EQ(exercise->GUIState().CtrlBtnSettings().FocusedButtonIndex, 1);
      fHost->Untimed.PostInstEvent(&fChoices, tInstEvent::ieMultipleChoiceClickPrimary, option);
    }
    exercise->Button3Function();
    EXPECT_TRUE(exercise->Answered());
  }
  exercise->SetExerciseState(esNotSelected);
}

}  // namespace

namespace {

TEST_F(tExcChordsTest, AChordAnsweredOnTheGuitarIsCorrectAndItsTonesKeepTheirStrings)
{
  auto setup = kvEngineTest::ChordSetup(excChordId, {0, 1, 2}, {tPlayMethodFileV6::pcHarmonic});
  auto exercise = tExcBase::Create<tExcChordId>();
  Start(*exercise, setup.get());
  exercise->ControlSettings().SetChecked(lsShowFirstTone, false);
  exercise->ControlSettings().SetEnabled(lsMultipleChoice, false);
  exercise->ControlSettings().SetChecked(lsMultipleChoice, false);
  // The fretboard as the screen places it, here without artwork: 24 frets over 1200 pixels.
  tInstGuitar guitar;
  guitar.SetFretWidthMinimum(0);
  guitar.SetFretWidthMaximum(0);
  guitar.SetFretCount(24);
  guitar.SetFretBoardHeight(120);
  guitar.SetBounds(0, 0, 1200, 0);
  guitar.SetInstrumentManager(&fHost->Untimed);
  for (int round = 0; round < 3; ++round) {
    exercise->NewQuestion();
    fPlayer->RunAll();
    tVoiceStaff* question = exercise->GetQuestionVoice();
    ASSERT_GT(question->Count(), 1);
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(&guitar, &enter);
    std::multiset<int> asked;
    std::map<int, int> strings;
    for (int i = 0; i < question->Count(); ++i) {
      const int tone = question->Items(i)->GetTone();
      asked.insert(tone);
      int s = -1;
      int f = -1;
      ASSERT_TRUE(guitar.MidiToneToStringFret(tone, s, f, 0, true)) << tone;
      strings[tone] = s;
      const tRect cell = guitar.FretStringRect(f, s);
      const QPoint centre((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
      QMouseEvent move(QEvent::MouseMove, centre, centre, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
      QCoreApplication::sendEvent(&guitar, &move);
      QTest::mouseClick(&guitar, Qt::LeftButton, Qt::NoModifier, centre);
    }
    auto* list = dynamic_cast<tVoiceListEdit*>(exercise->VoiceList());
    ASSERT_NE(list, nullptr);
    tVoiceEdit* answer = list->EditVoice();
    std::multiset<int> entered;
    for (int i = 0; i < answer->Count(); ++i) {
      const tNote* note = answer->Items(i);
      entered.insert(note->GetTone());
      EXPECT_EQ(note->GetOnString(), strings[note->GetTone()]) << note->GetTone();
    }
    EXPECT_EQ(entered, asked);
    exercise->Button3Function();
    EXPECT_TRUE(exercise->CorrectAnswer());
    EXPECT_FLOAT_EQ(exercise->Stats().LastResult.Score, 100);
  }
  guitar.SetInstrumentManager(nullptr);
  exercise->SetExerciseState(esNotSelected);
}

// ---------------------------------------------------------------------------------------------
// Tone names on the info line

// The bar above the answers, as the exercise screen feeds it: it shows the exercise's info
// texts.
class tInfoLine : public tCtrlBtnHost
{
public:
  tInfoLine()
  {
    show();
    resize(1200, 97);
  }
  void Take(tExcBase& aExercise)
  {
    SetInfoText(aExercise.GUIState().GetStringValue(tExcGuiProperty::egpInfoText));
    SetInfoTextSub(aExercise.GUIState().GetStringValue(tExcGuiProperty::egpInfoTextSub));
  }
  // Each case's tone put on the note aNote gives, the exercise's info texts made again and taken
  // (kvShownToneNames::ExpectEachNameDrawn).
  void ExpectEachNameOnNote(tExcBase& aExercise, const std::function<tNote*()>& aNote)
  {
    kvShownToneNames::ExpectEachNameDrawn(*this, [&](const kvShownToneNames::tCase& aCase) {
      tNote* note = aNote();
      note->SetRest(false);
      note->SetTone(aCase.Tone);
      note->SetAbsoluteAccidental(kvShownToneNames::Accidental(aCase));
      aExercise.UpdateInfoText();
      Take(aExercise);
    });
  }
  // With KV_SAVE_RENDERS=<folder>, a picture of the line for people to look at.
  void SaveRender(const char* aName)
  {
    const QByteArray folder = qgetenv("KV_SAVE_RENDERS");
    if (!folder.isEmpty())
      grab().save(QString::fromLocal8Bit(folder) + "/" + aName);
  }
};

// Every letter and fixed-do syllable with a flat, a double flat, a sharp and a double sharp,
// entered as the answer: the info line lists it with its sign ("Your answer: la♭"), never with a
// written "b" or "#", also where a syllable and its flat spell a word.
TEST_F(tExcChordsTest, TheInfoLineShowsEveryEnteredNameWithItsSigns)
{
  tProgStrLines lines{{269, "Your answer: %s"}};
  auto setup = kvEngineTest::ChordSetup(excChordId, {0, 1, 2}, {tPlayMethodFileV6::pcHarmonic});
  auto exercise = tExcBase::Create<tExcChordId>();
  Start(*exercise, setup.get());
  exercise->NewQuestion();
  fPlayer->RunAll();
  auto* list = dynamic_cast<tVoiceListEdit*>(exercise->VoiceList());
  ASSERT_NE(list, nullptr);
  tInfoLine line;
  kvShownToneNames::ExpectEachNameDrawn(line, [&](const kvShownToneNames::tCase& aCase) {
    tVoiceEdit* answer = list->EditVoice();
    answer->Clear();
    auto* note = new tNote();
    note->SetTone(aCase.Tone);
    note->AbsoluteAccidental().SetCode(aCase.Code);
    answer->AddNote(note);
    exercise->DoEditVoiceChanged();
    line.Take(*exercise);
    if (aCase.Written == QStringLiteral("lab"))
      line.SaveRender("info_line_fixed_do_la.png");
  });
  exercise->SetExerciseState(esNotSelected);
}

// The interval to sing from a root of every name and sign: the info line names the root with its
// sign.
TEST_F(tExcChordsTest, TheInfoLineNamesTheRootToSingFromWithItsSigns)
{
  tProgStrLines lines{
      {453, "Sing %s from %s"}, {454, "Sing %s from %s"}, {455, "Enter %s from %s"}, {456, "Enter %s from %s"}};
  auto setup = kvEngineTest::ChordSetup(excIntvalSing, {7}, {tPlayMethodFileV6::pcAscending});
  auto exercise = tExcBase::Create<tExcIntervalSinging>();
  Start(*exercise, setup.get());
  exercise->NewQuestion();
  fPlayer->RunAll();
  tVoiceStaff* question = exercise->GetQuestionVoice();
  const int root = exercise->VGQuestionList()->RootToneIndex();
  ASSERT_TRUE(question && root >= 0 && root < question->Count());
  tInfoLine line;
  line.ExpectEachNameOnNote(*exercise, [&] { return question->Items(root); });
  exercise->StopQuestion(true, false);
  exercise->SetExerciseState(esNotSelected);
}

// A chord entered on a root of every name and sign: the info line's list of the chords names the
// root with its sign.
TEST_F(tExcChordsTest, TheInfoLineNamesEnteredChordRootsWithTheirSigns)
{
  tProgStrLines lines{{2006, "Your chords: %s"}};
  tMngrTimedChordProg chordManager;
  auto setup = ChordProgressionSetup(chordManager, 1);
  auto exercise = tExcBase::Create<tExcChordProgression>();
  Start(*exercise, setup.get());
  exercise->ControlSettings().SetChecked(lsMultipleChoice, false);
  exercise->NewQuestion();
  fPlayer->RunAll();
  auto* list = dynamic_cast<tVoiceListEdit*>(exercise->VoiceList());
  ASSERT_NE(list, nullptr);
  ASSERT_GT(list->EditVoice()->Count(), 0);
  list->EditVoice()->Items(0)->SetChordQuality(tChordQuality::cqMaj);
  tInfoLine line;
  line.ExpectEachNameOnNote(*exercise, [&] { return list->EditVoice()->Items(0); });
  exercise->StopQuestion(true, false);
  exercise->SetExerciseState(esNotSelected);
}

// While the info line shows a fixed-do flat with its sign, what is compared and stored keeps the
// written name: the answer's name list, the key's names (plain, and with the stored flat symbol),
// the naming out of its display mode, and the record of the answer kept for the results (its
// score with its labels) holds no sign.
TEST_F(tExcChordsTest, StoredAndComparedNamesStayWrittenWhileTheInfoLineShowsTheSign)
{
  tProgStrLines lines{{269, "Your answer: %s"}};
  gTonesNaming().SetCurrentToneNaming(tToneNamingFileV6::tnFixedDo);
  auto setup = kvEngineTest::ChordSetup(excChordId, {0, 1, 2}, {tPlayMethodFileV6::pcHarmonic});
  auto exercise = tExcBase::Create<tExcChordId>();
  Start(*exercise, setup.get());
  exercise->NewQuestion();
  fPlayer->RunAll();
  auto* list = dynamic_cast<tVoiceListEdit*>(exercise->VoiceList());
  ASSERT_NE(list, nullptr);
  tVoiceEdit* answer = list->EditVoice();
  answer->Clear();
  auto* note = new tNote();
  note->SetTone(68);
  note->AbsoluteAccidental().SetCode(1);
  answer->AddNote(note);
  exercise->DoEditVoiceChanged();
  tInfoLine line;
  line.Take(*exercise);
  EXPECT_TRUE(line.InfoTextSub().contains(QStringLiteral("la\u266D"))) << line.InfoTextSub().toStdString();

  EXPECT_FALSE(gTonesNaming().ForDisplay());
  EXPECT_EQ(answer->GetToneNameList(), QStringLiteral("lab"));
  const tAccidental flat = tAccidental::CreateRaw(tAccidentalUse::auAbsolute, 1);
  EXPECT_EQ(list->Key().GetToneName(68, &flat, false), QStringLiteral("lab"));
  EXPECT_EQ(list->Key().GetToneName(68, &flat, true), QStringLiteral("la{b}"));

  exercise->Button3Function();
  ASSERT_TRUE(exercise->Answered());
  ASSERT_GE(exercise->Stats().QuestionsAnswered, 1);
  const QByteArray stored = exercise->Stats().GetAnswerDetails(0).VoiceListStream;
  ASSERT_FALSE(stored.isEmpty());
  for (const char16_t sign : {u'\u266D', u'\u266F'}) {
    const QString text(QChar{sign});
    EXPECT_FALSE(stored.contains(text.toUtf8()));
    EXPECT_FALSE(stored.contains(QByteArray(reinterpret_cast<const char*>(text.utf16()), 2)));
  }
  EXPECT_FALSE(gTonesNaming().ForDisplay());
  gTonesNaming().SetCurrentToneNaming(tToneNamingFileV6::tnStandard);
  exercise->SetExerciseState(esNotSelected);
}

}  // namespace
