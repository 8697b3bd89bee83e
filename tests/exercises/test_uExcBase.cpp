// The exercise root: construction, the state machine, the question cycle with its timers and
// feedback, configuration from setup, lesson and user, and the voice-list helpers.

#include "exercises/kvExcTestEnv.h"
#include "foundation/uProgStr.h"
#include "sound/uAudioOutput.h"
#include "support/kvProgStrLines.h"
#include "support/kvReports.h"
#include "support/kvWarnCatcher.h"

#include <QFile>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace kvExcTest;
using enum tExerciseID;
using enum tExerciseState;
using enum tControlledSetting;
using enum tExcGuiProperty;
using enum tExerciseProperty;

// The answer sounds of the program folder's media folder, staged there by the build.
class tMediaSounds
{
public:
  // Uses EXPECT rather than ASSERT, so a missing sound is reported by name while the test still
  // runs. The check covers both answer sounds, Correct.wav and Wrong.wav, which later tests set as
  // the user's correct and wrong sounds.
  tMediaSounds()
  {
    for (const char* name : {"Correct.wav", "Wrong.wav"})
      EXPECT_TRUE(QFile::exists(gPath.MediaFolder() + name)) << name;
  }
};

// Gives each test a temporary data root, a stored login user, a fake kernel, shared timers and a
// chord setup of four questions. The global login user and kernel are swapped in for the test and
// put back in TearDown.
class tExcBaseTest : public tToneLibraryTest
{
protected:
  void SetUp() override
  {
    // The tone library base is prepared first, and every later step builds on it.
    tToneLibraryTest::SetUp();
    // The temporary root exists before gPath.Init runs, so the paths taken afterwards lie inside
    // it.
    fRoot = std::make_unique<tTempRoot>();
    gPath.Init();
    // The settings file's folder must exist before StoreAndReload can write the user's settings
    // there.
    QDir().mkpath(QFileInfo(gPath.SettingFile()).path());
    // Sound effects are off by default, so only the tests that switch them on queue answer sounds.
    fUser.Settings().D.Wave.SoundeffectsEnabled = false;
    // The tempo test expects exactly 97 back from a setup without a tempo of its own.
    fUser.Settings().D.MetronomeSpeed = 97;
    // Stores and reloads the settings so the exercise reads them as saved. On failure the fixture
    // stops before anything is installed.
    ASSERT_TRUE(fUser.StoreAndReload());
    // The previous user and kernel are kept so TearDown can restore the globals in the reverse
    // order of installation.
    fSavedUser = SetExcLoginUser(&fUser);
    fSavedKernel = SetExcKernel(&fKernel);
    // A chord exercise with chords 0, 1 and 2 played ascending. Its question count of 4 is what
    // the customised exercise later reports as QuestionsInLesson.
    fSetup = kvEngineTest::ChordSetup(excChordId, {0, 1, 2}, {tPlayMethodFileV6::pcAscending});
    fSetup->SetQuestionCount(4);
  }
  void TearDown() override
  {
    SetExcKernel(fSavedKernel);
    SetExcLoginUser(fSavedUser);
    // The temporary root is dropped only after the globals point back to their earlier objects,
    // and before the base teardown.
    fRoot.reset();
    tToneLibraryTest::TearDown();
  }
  // A chord exercise on the shared timers with a custom setup.
  std::unique_ptr<tTestChordExc> MakeExercise(tExerciseProperties aProperties = {epMultipleChoiceExercise})
  {
    // Multiple choice is the default property unless a test asks for others. Every exercise made
    // here runs on the fixture's shared timers and is customised with fSetup. It is not a lesson.
    auto exercise = tExcBase::Create<tTestChordExc>(excChordId, aProperties);
    exercise->SetSharedRessources(&fShared);
    exercise->SetCustomExSetup(fSetup.get());
    return exercise;
  }

  std::unique_ptr<tTempRoot> fRoot;
  tFixedWorkArea fWorkArea;
  tTestLoginUser fUser;
  iExcLoginUser* fSavedUser = nullptr;
  tFakeKernel fKernel;
  iExcKernel* fSavedKernel = nullptr;
  // Holds the timers that the exercises share: answer time limit, automatic new question,
  // automatic repeat and user activity. The tests read and fire these directly.
  tExerciseSharedRessources fShared;
  std::unique_ptr<tChordExSetup> fSetup;
};

TEST_F(tExcBaseTest, OnlyScoredKindsGainPercentEvaluationAndDefaultCaptionsAreSet)
{
  // The caption strings are looked up by number and exist only while lines lives. Numbers 205,
  // 1010, 807 and 265 give the four control buttons in order.
  tProgStrLines lines{{205, "New question"}, {1010, "Repeat"}, {807, "Answer"}, {265, "Next"}};
  // An interval exercise created with only multiple choice does not gain percent evaluation. Its
  // statistics therefore do not use a percent score.
  auto interval = tExcBase::Create<tTestChordExc>(excIntvalId, tExerciseProperties{epMultipleChoiceExercise});
  EXPECT_EQ(interval->ExerciseProperties(), tExerciseProperties{epMultipleChoiceExercise});
  EXPECT_FALSE(interval->GetExerciseOption(tExerciseOption::eoUsesPercentEvaluation));
  EXPECT_FALSE(interval->Stats().UsesPercentScore());

  // Rhythm dictation is created with no properties but still reports epUsesPercentEvaluation, so
  // that property comes from the exercise kind.
  auto dictation = tExcBase::Create<tTestChordExc>(excRhythmDict, tExerciseProperties{});
  EXPECT_TRUE(dictation->GetExerciseProperty(epUsesPercentEvaluation));
  EXPECT_TRUE(dictation->GetExerciseOption(tExerciseOption::eoUsesPercentEvaluation));
  EXPECT_TRUE(dictation->Stats().UsesPercentScore());

  const auto& buttons = dictation->GUIState().CtrlBtnSettings().ButtonSettings;
  EXPECT_EQ(buttons[0].Caption, "New question");
  EXPECT_EQ(buttons[1].Caption, "Repeat");
  EXPECT_EQ(buttons[2].Caption, "Answer");
  EXPECT_EQ(buttons[3].Caption, "Next");
  // A new exercise starts unselected, and the manager it wants is the untimed cursor.
  EXPECT_EQ(dictation->ExerciseState(), esNotSelected);
  EXPECT_EQ(dictation->WantedManager(), tManagerID::mIdUntimedCursor);
}

// A generator with its own tempo.
class tTempoGenerator : public tBasicVoiceGenerator
{
public:
  // Produces no voices; only its tempo of 84 matters to the tempo test.
  void GenerateQuestion(tVoiceStaff*, tVoiceListStaff&) override {}
  void GenerateQuestion(tVoiceListStaff&, const tCreateQuestionVoiceEvent&) override {}
  bool HasTempo() const override { return true; }
  int GetTempo() override { return 84; }
};

class tTempoExc : public tTestChordExc
{
public:
  // A rhythm dictation whose generator reports a tempo of its own, replacing the default
  // generator.
  tTempoExc() : tTestChordExc(excRhythmDict, {}) { fQuestionGenerator = std::make_unique<tTempoGenerator>(); }
};

TEST_F(tExcBaseTest, DefinedTempoIgnoresTheUsersAndWithoutGeneratorTempoTheMetronomeSpeedHolds)
{
  auto chords = MakeExercise();
  // The chord generator has no tempo, so the defined and the user tempo both fall back to the
  // user's metronome speed, 97.
  EXPECT_EQ(chords->GetTempo(true), 97);
  EXPECT_EQ(chords->GetTempo(false), 97);

  tWarnCatcher warnings;
  // The setup's tempo control rejects the change with a warning, and UserModifiedTempo keeps its
  // "not set" value of -1.
  chords->SetTempo(100);  // a chord setup has no tempo
  EXPECT_TRUE(warnings.Contains("tExcBase.SetTempo: tclNoTempo"));
  EXPECT_EQ(chords->UserModifiedTempo(), -1);

  auto rhythm = tExcBase::Create<tTempoExc>();
  auto setup = tExSetupBase::CreateType(excRhythmDict);
  auto* scoreLib = dynamic_cast<tScoreLibExSetup*>(setup.get());
  ASSERT_NE(scoreLib, nullptr);
  // Rhythm dictation gets a score-library setup with fixed tempo control, which is what lets
  // SetTempo take effect below.
  ASSERT_EQ(setup->TempoControl(), tExSetupTempoControl::tclFixedTempo);
  rhythm->SetCustomExSetup(setup.get());
  rhythm->SetTempo(100);
  // The defined tempo is the generator's 84, ignoring the user's 100, while the user tempo is now
  // 100.
  EXPECT_EQ(rhythm->GetTempo(true), 84);
  EXPECT_EQ(rhythm->GetTempo(false), 100);
  EXPECT_EQ(scoreLib->TempoFixed(), 100);  // a customised exercise keeps it in its setup
  // A reset drops the user's tempo, so the user tempo falls back to the generator's 84.
  rhythm->ResetExercise();
  EXPECT_EQ(rhythm->GetTempo(false), 84);
}

TEST_F(tExcBaseTest, StateMachineRunsEachEntryActionOnceAndNeverRollsBack)
{
  tMediaSounds sounds;
  // The global audio output must exist before the paused state is entered, since that entry caches
  // the two answer sounds.
  gAudioOutput = std::make_unique<tAudioOutput>();
  fUser.Settings().D.Wave.SetCorrectSound(QStringLiteral("Correct.wav"));
  fUser.Settings().D.Wave.SetWrongSound(QStringLiteral("Wrong.wav"));
  ASSERT_TRUE(fUser.StoreAndReload());
  tProgStrLines lines{{406, "Press New question to begin"}};
  // The host counts how often a manager is assigned to the exercise and offers the untimed
  // manager.
  tManagerHost host(fShared);
  auto exercise = MakeExercise();

  // Setting the state the exercise is already in runs no entry action, so no manager is assigned.
  exercise->SetExerciseState(esNotSelected);
  EXPECT_EQ(host.Assignments, 0);

  // Not selected -> paused prepares: manager, title, hint, answer sounds.
  exercise->SetExerciseState(esSelectedPaused);
  EXPECT_EQ(host.Assignments, 1);
  EXPECT_EQ(exercise->InstrumentManager(), &host.Untimed);
  EXPECT_EQ(host.Untimed.RegisteredExercise(), static_cast<tExcBase*>(exercise.get()));
  EXPECT_EQ(exercise->GUIState().GetStringValue(egpInfoText), gProgStr.ExerciseTitle(excChordId));
  EXPECT_EQ(exercise->GUIState().GetStringValue(egpInfoTextSub), "Press New question to begin");
  // Both answer sounds were cached during the paused entry.
  EXPECT_EQ(gAudioOutput->CacheCount(), 2);
  // Entering paused a second time does not repeat its entry action, so the assignment count stays
  // 1.
  exercise->SetExerciseState(esSelectedPaused);
  EXPECT_EQ(host.Assignments, 1);

  // Active -> not selected warns and unselects without pausing: timing and the automatic new
  // question go on.
  exercise->SetExerciseState(esSelectedActive);
  // Activation records a start time. The next step shows that an unselect taken straight from
  // active keeps it, because no pause happens.
  EXPECT_GT(exercise->Stats().LastStartDateTime, 0);
  fShared.AutoNewQuestionTimer->SetEnabled(true);
  {
    tWarnCatcher warnings;
    exercise->SetExerciseState(esNotSelected);
    EXPECT_TRUE(warnings.Contains("tExcBase.SetExerciseState: you cannot go directly from Active to NonActive"));
  }
  EXPECT_EQ(exercise->ExerciseState(), esNotSelected);
  EXPECT_GT(exercise->Stats().LastStartDateTime, 0);
  EXPECT_TRUE(fShared.AutoNewQuestionTimer->Enabled());
  // Switched off by hand so that the rest of the test does not run with the timer on.
  fShared.AutoNewQuestionTimer->SetEnabled(false);

  // Not selected -> active only activates; without a voice list it warns.
  auto fresh = MakeExercise();
  {
    tWarnCatcher warnings;
    // This exercise never passed through paused, so it has no voice list, and activation warns.
    // The state still becomes active and no manager is assigned.
    fresh->SetExerciseState(esSelectedActive);
    EXPECT_TRUE(warnings.Contains("tExcBase.DoActivateExercise: VoiceList not assigned"));
  }
  EXPECT_EQ(fresh->ExerciseState(), esSelectedActive);
  EXPECT_EQ(host.Assignments, 1);
  EXPECT_EQ(fresh->VoiceList(), nullptr);
  fresh->SetExerciseState(esSelectedPaused);
  // The exercise is released while the global audio output still exists.
  exercise.reset();
  gAudioOutput.reset();
}

class tThrowingExc : public tTestChordExc
{
public:
  // Every activation throws, to check how SetExerciseState handles a failing entry action.
  void DoActivateExercise() override { throw std::runtime_error("device gone"); }
};

TEST_F(tExcBaseTest, AnExceptionInAnEntryActionIsReportedAndTheNewStateStays)
{
  auto exercise = tExcBase::Create<tThrowingExc>();
  // Collects the reports made while it lives; Take hands them back as text.
  tReports reports;
  exercise->SetExerciseState(esSelectedActive);
  EXPECT_EQ(exercise->ExerciseState(), esSelectedActive);
  bool found = false;
  for (const QString& text : reports.Take())
    found = found || text.startsWith("tExcBase.SetExerciseState: ExerciseState:Active (NotSelected)");
  EXPECT_TRUE(found);
}

// ---------------------------------------------------------------------------------------------
// The question cycle

class tExcCycleTest : public tExcBaseTest
{
protected:
  void SetUp() override
  {
    tExcBaseTest::SetUp();
    fExercise = MakeExercise();
    // Records each new time-limit text, so the countdown can be checked in order.
    fExercise->GUIState().SetOnPropertyChanged([this](tExcGuiProperties* aSender, tExcGuiProperty aProperty) {
      if (aProperty == egpTimeLimitText)
        fTimeTexts.push_back(aSender->GetStringValue(aProperty));
    });
    // Goes through paused to active so that the manager, the voice list and the answer sounds are
    // prepared as in normal use.
    fExercise->SetExerciseState(esSelectedPaused);
    fExercise->SetExerciseState(esSelectedActive);
  }
  void TearDown() override
  {
    // The exercise is released before the base teardown restores the globals it uses.
    fExercise.reset();
    tExcBaseTest::TearDown();
  }
  // Fires the time-limit handler once with the shared timer as sender; each call counts down one
  // second.
  void Tick() { fExercise->Timer_QuestionTimeLimitEvent(fShared.AnswerTimeLimitTimer.get()); }

  std::unique_ptr<tTestChordExc> fExercise;
  std::vector<QString> fTimeTexts;
};

TEST_F(tExcCycleTest, TheAnswerTimeLimitCountsFromTheEndOfPlaybackAndEvaluatesAnUnansweredQuestionOnce)
{
  // The time-limit text is formed from this string, so 5 gives "5 s".
  tProgStrLines lines{{421, "%d s"}};
  ASSERT_TRUE(fExercise->ControlSettings().GetAvailable(lsAnswerTimeLimit));
  fExercise->SetAnswerTimeLimit(5);
  fTimeTexts.clear();
  // The full limit is shown when the question is asked, but the timer stays off while the question
  // plays.
  fExercise->NewQuestion();
  ASSERT_FALSE(fTimeTexts.empty());
  EXPECT_EQ(fTimeTexts.back(), "5 s");
  EXPECT_FALSE(fShared.AnswerTimeLimitTimer->Enabled());

  // Stopping with these arguments stands for the end of playback, and the count starts only from
  // here.
  fExercise->StopQuestion(false, true);  // end of playback
  EXPECT_TRUE(fShared.AnswerTimeLimitTimer->Enabled());
  fTimeTexts.clear();
  for (int i = 0; i < 5; ++i)
    Tick();
  // Only the first five texts are compared: 5 ticks from 5 give 4, 3, 2 and 1, then an empty text
  // when time runs out. At that point the unanswered question is evaluated once and the timer
  // stops.
  EXPECT_EQ(std::vector<QString>(fTimeTexts.begin(), fTimeTexts.begin() + 5),
            (std::vector<QString>{"4 s", "3 s", "2 s", "1 s", ""}));
  EXPECT_EQ(fExercise->Evaluations, 1);
  EXPECT_FALSE(fShared.AnswerTimeLimitTimer->Enabled());

  // Answered before the count runs out: not evaluated again; a second start does not restart.
  fExercise->NewQuestion();
  fExercise->StopQuestion(false, true);
  Tick();
  Tick();
  // Two ticks left Tag at 3 (5 - 2). Starting again while the count runs does not reset it to 5.
  fExercise->StartAnswerTimeLimit();
  EXPECT_EQ(fShared.AnswerTimeLimitTimer->Tag, 3);
  fExercise->EvaluateAnswer();
  EXPECT_EQ(fExercise->Evaluations, 2);
  // After the answer, further ticks neither evaluate again nor leave the timer running.
  for (int i = 0; i < 3; ++i)
    Tick();
  EXPECT_EQ(fExercise->Evaluations, 2);
  EXPECT_FALSE(fShared.AnswerTimeLimitTimer->Enabled());

  // No limit: no timer, no text.
  fExercise->SetAnswerTimeLimit(0);
  fExercise->NewQuestion();
  fExercise->StopQuestion(false, true);
  EXPECT_FALSE(fShared.AnswerTimeLimitTimer->Enabled());
  EXPECT_EQ(fExercise->GUIState().GetStringValue(egpTimeLimitText), "");
}

TEST_F(tExcCycleTest, AutomaticNewQuestionFollowsTheThresholdOrTheCorrectFlag)
{
  tExControlSettings& control = fExercise->ControlSettings();
  control.SetAutoNewQuestionType(tAutoNewQuestionType::anqIfAboveThreshold);
  // The threshold is made available first, and the ASSERT then checks that 80 was taken.
  control.SetAvailableSet(control.AvailableSet() + tControlledSettings{lsAutoNewQuestionThreshold});
  control.SetAutoNewQuestionThreshold(80);
  ASSERT_EQ(control.GetIntegerValue(lsAutoNewQuestionThreshold), 80);
  fExercise->NewQuestion();
  struct tCase
  {
    float Score;
    bool ThresholdAvailable;
    bool Expected;
  };
  // The customised correct level is 90.
  for (const tCase c :
       {tCase{80, true, true}, tCase{79.5f, true, false}, tCase{85, false, false}, tCase{95, false, true}}) {
    control.SetAvailableSet(c.ThresholdAvailable
                                ? control.AvailableSet() + tControlledSettings{lsAutoNewQuestionThreshold}
                                : control.AvailableSet() - tControlledSettings{lsAutoNewQuestionThreshold});
    fExercise->Answer_(c.Score);
    EXPECT_EQ(fExercise->CanAutoNewQuestion(), c.Expected) << c.Score;
  }
  // anqAlways and anqDisabled ignore the score of the last answer.
  control.SetAutoNewQuestionType(tAutoNewQuestionType::anqAlways);
  EXPECT_TRUE(fExercise->CanAutoNewQuestion());
  control.SetAutoNewQuestionType(tAutoNewQuestionType::anqDisabled);
  EXPECT_FALSE(fExercise->CanAutoNewQuestion());
}

TEST_F(tExcCycleTest, AnAnswerSoundPlaysUnlessTheNextQuestionFollowsAtOnce)
{
  tMediaSounds sounds;
  gAudioOutput = std::make_unique<tAudioOutput>();
  tUserSettings& settings = fUser.Settings();
  settings.D.Wave.SoundeffectsEnabled = true;
  settings.D.Wave.SetCorrectSound(QStringLiteral("Correct.wav"));
  settings.D.Wave.SetWrongSound(QStringLiteral("Wrong.wav"));
  ASSERT_TRUE(fUser.StoreAndReload());
  tExControlSettings& control = fExercise->ControlSettings();
  control.SetAutoNewQuestionType(tAutoNewQuestionType::anqAlways);
  control.SetAvailableSet(control.AvailableSet() + tControlledSettings{lsAutoNewQuestionDelay});
  // Without a count-in bar, a delay of 0 means the next question follows at once, leaving no room
  // for a sound.
  ASSERT_FALSE(fExercise->Flow()->GetHasCountInBar(false));
  for (const int delay : {0, 2}) {
    control.SetAutoNewQuestionDelay(delay);
    fExercise->NewQuestion();
    fExercise->Answer_(100);
    fExercise->ShowEvaluationFeedback();
    // With delay 0 nothing is queued; with delay 2 the correct sound is queued. The thumbs-up
    // shows 1 in both cases.
    EXPECT_EQ(gAudioOutput->PlaylistCount(), delay == 0 ? 0 : 1) << delay;
    EXPECT_EQ(fExercise->GUIState().GetIntegerValue(egpThumpsUpDown), 1);
  }
  gAudioOutput.reset();
}

TEST_F(tExcCycleTest, TheLessonsLastAnswerTurnsButtonZeroIntoFinishUntilTheExerciseIsReset)
{
  tProgStrLines lines{{205, "New question"}, {206, "Finish lesson"}};
  tFakeLesson lesson;
  lesson.Setup = fSetup.get();
  // A lesson of one question and no supplemental questions, so the first answer is the lesson's
  // last.
  lesson.Questions = 1;
  lesson.Supplemental = 0;
  fExercise->SetLesson(&lesson);
  fExercise->NewQuestion();
  fExercise->Answer_(100);
  fExercise->ShowEvaluationFeedback();
  const auto& buttons = fExercise->GUIState().CtrlBtnSettings().ButtonSettings;
  EXPECT_EQ(buttons[0].Caption, "Finish lesson");
  // 2 is the strip value for a correct answer; the strip-cell test checks each of its values.
  EXPECT_EQ(fExercise->GUIState().GetIntegerValue(egpQuestionProgSetResult), 2);
  // The reset restores the caption, detaches the setup and clears the question count.
  fExercise->ResetExercise();
  EXPECT_EQ(buttons[0].Caption, "New question");
  EXPECT_EQ(fExercise->ExerciseSetup(), nullptr);
  EXPECT_EQ(fExercise->Stats().QuestionsAsked, 0);
}

TEST_F(tExcCycleTest, TheStripCellTellsCorrectPassedFailedOrNotShownAndKeepsTheFirstAsking)
{
  struct tCase
  {
    float Score;
    bool InLesson;
    bool ShowEvaluation;
    // Strip values: 2 correct, 1 passed, 0 failed, 3 not shown.
    int Expected;
  };
  // Customised levels: correct 90, fail 50; the lesson's: 75 and 40.
  tFakeLesson lesson;
  lesson.Setup = fSetup.get();
  // Custom levels 90/50 give 95 → 2, 60 → 1 and 40 → 0. In the lesson, 60 gives 0 and 80 gives 2.
  // With evaluation per question off, even 95 gives 3.
  for (const tCase c : {tCase{95, false, true, 2}, tCase{60, false, true, 1}, tCase{40, false, true, 0},
                        tCase{60, true, true, 0}, tCase{80, true, true, 2}, tCase{95, false, false, 3}}) {
    if (c.InLesson)
      fExercise->SetLesson(&lesson);
    else
      fExercise->SetCustomExSetup(fSetup.get());
    tExControlSettings& control = fExercise->ControlSettings();
    // The setting is both enabled and checked, so that each case decides whether evaluation is
    // shown.
    control.SetEnabled(lsShowEvalEachQuestion, c.ShowEvaluation);
    control.SetChecked(lsShowEvalEachQuestion, c.ShowEvaluation);
    fExercise->NewQuestion();
    // Setting the cell to -1 before each answer shows that this answer wrote the value.
    fExercise->GUIState().SetIntegerValue(egpQuestionProgSetResult, -1);
    fExercise->Answer_(c.Score);
    EXPECT_EQ(fExercise->GUIState().GetIntegerValue(egpQuestionProgSetResult), c.Expected) << c.Score;
  }
  // Asked again after its answer and answered again: the cell stays as it was.
  fExercise->SetCustomExSetup(fSetup.get());
  fExercise->ControlSettings().SetEnabled(lsShowEvalEachQuestion, true);
  fExercise->NewQuestion();
  fExercise->Answer_(100);
  ASSERT_EQ(fExercise->GUIState().GetIntegerValue(egpQuestionProgSetResult), 2);
  // Marks the question as asked again. The cell keeps the result of its first answer, 2, even
  // after a score of 0.
  fExercise->Stats().QuestionIsNowRepeated();
  fExercise->Answer_(0);
  EXPECT_EQ(fExercise->GUIState().GetIntegerValue(egpQuestionProgSetResult), 2);
}

TEST_F(tExcCycleTest, SettingChangesReachTheManagerAndTheReplayButton)
{
  tManagerHost host(fShared);
  fExercise->SetInstrumentManager(&host.Untimed);
  fExercise->NewQuestion();
  tExControlSettings& control = fExercise->ControlSettings();
  for (const bool playTones : {true, false}) {
    control.SetChecked(lsPlayToneOnClick, playTones);
    // For each checked state, the manager's tone playing follows the setting and the silent-mode
    // symbol shows its opposite.
    fExercise->ControlSettingChanged(lsPlayToneOnClick, true);
    EXPECT_EQ(host.Untimed.PlayTones(), playTones);
    EXPECT_EQ(fExercise->GUIState().GetBooleanValue(egpSilentModeSymbol), !playTones);
  }
  ASSERT_TRUE(control.GetAvailable(lsMaxPlayQuestion));
  auto& replay = fExercise->GUIState().CtrlBtnSettings().ButtonSettings[1];
  // The question counts as played twice. With limits 0, 2 and 3, replay is disabled only when the
  // limit of 2 is reached.
  fExercise->Flow()->SetPlayQuestionCount(2);
  for (const int limit : {0, 2, 3}) {
    fExercise->SetMaxPlayQuestion(limit);
    fExercise->ControlSettingChanged(lsMaxPlayQuestion, true);
    EXPECT_EQ(replay.Enabled, limit != 2) << limit;  // 0: no limit
  }
}

TEST_F(tExcCycleTest, ManagerEventsCountOnlyFromTheRegisteredManager)
{
  tProgStrLines lines{{267, "Drop the tone on an instrument"}};
  tManagerHost host(fShared);
  fExercise->SetInstrumentManager(&host.Untimed);
  fExercise->NewQuestion();
  tExcGuiProperties& gui = fExercise->GUIState();

  // A manager the exercise is not registered with; each of its two events gives one warning and
  // changes nothing.
  tMngrBase stranger;
  {
    tWarnCatcher warnings;
    fExercise->ManagerEvent(&stranger, tManagerEvent::meDragStart, {}, 0);
    fExercise->ManagerEvent(&stranger, tManagerEvent::meRequestEvaluate, {}, 0);
    EXPECT_EQ(warnings.Count(), 2);
    EXPECT_TRUE(warnings.Contains("tExcBase.ManagerEvent: Received an event from unregistered manager"));
  }
  EXPECT_EQ(gui.GetStringValue(egpInfoTextSubTmp), "");
  EXPECT_EQ(fExercise->Evaluations, 0);

  // A drag from the registered manager shows the drop hint, and stopping the drag clears it.
  fExercise->ManagerEvent(&host.Untimed, tManagerEvent::meDragStart, {}, 0);
  EXPECT_EQ(gui.GetStringValue(egpInfoTextSubTmp), "Drop the tone on an instrument");
  fExercise->ManagerEvent(&host.Untimed, tManagerEvent::meDragStop, {}, 0);
  EXPECT_EQ(gui.GetStringValue(egpInfoTextSubTmp), "");
  // An evaluation request evaluates the question. Once answered, a new drag shows no hint.
  fExercise->ManagerEvent(&host.Untimed, tManagerEvent::meRequestEvaluate, {}, 0);
  EXPECT_EQ(fExercise->Evaluations, 1);
  fExercise->ManagerEvent(&host.Untimed, tManagerEvent::meDragStart, {}, 0);
  EXPECT_EQ(gui.GetStringValue(egpInfoTextSubTmp), "");  // answered: no drag hint
}

TEST_F(tExcBaseTest, TheAutoRepeatTimerSurvivesAManagerThatHasGone)
{
  // Real-time pitch input is the exercise property this test uses with the automatic repeat timer.
  auto exercise = MakeExercise({epRealTimePitchInput});
  exercise->SetExerciseState(esSelectedPaused);
  {
    // The manager lives only inside this block; its destruction leaves the exercise with no
    // manager.
    auto manager = std::make_unique<tMngrUntimedCursor>();
    exercise->SetInstrumentManager(manager.get());
    exercise->NewQuestion();
    exercise->Question->Clear();  // fewer than two items: a replay is allowed
  }                               // the manager's end unregisters the exercise
  EXPECT_EQ(exercise->InstrumentManager(), nullptr);
  // The repeat handler runs with no manager and still repeats the question once.
  exercise->Timer_AutoRepeatQuestionTimer(fShared.AutoRepeatQuestionTimer.get());
  EXPECT_EQ(exercise->Repeats, 1);

  // Answered: the timer is switched off instead.
  fShared.AutoRepeatQuestionTimer->SetEnabled(true);
  // Once answered, the handler does not repeat and switches the shared timer off.
  exercise->SetAnswered(true);
  exercise->Timer_AutoRepeatQuestionTimer(fShared.AutoRepeatQuestionTimer.get());
  EXPECT_EQ(exercise->Repeats, 1);
  EXPECT_FALSE(fShared.AutoRepeatQuestionTimer->Enabled());
}

// ---------------------------------------------------------------------------------------------
// Configuration and entry actions

TEST_F(tExcBaseTest, PausingKeepsALessonsTimeLimitRunningAndUnselectingEvaluatesItsQuestion)
{
  tFakeLesson lesson;
  lesson.Setup = fSetup.get();
  // The same steps run as a lesson and as a customised exercise.
  for (const bool inLesson : {true, false}) {
    auto exercise = MakeExercise();
    if (inLesson)
      exercise->SetLesson(&lesson);
    ASSERT_EQ(exercise->IsCustomizedExercise(), !inLesson);
    exercise->SetExerciseState(esSelectedPaused);
    exercise->SetExerciseState(esSelectedActive);
    exercise->SetAnswerTimeLimit(10);
    exercise->NewQuestion();
    exercise->StopQuestion(false, true);
    ASSERT_TRUE(fShared.AnswerTimeLimitTimer->Enabled());
    exercise->SetExerciseState(esSelectedPaused);
    // Pausing leaves a lesson's time limit running but stops a customised exercise's.
    EXPECT_EQ(fShared.AnswerTimeLimitTimer->Enabled(), inLesson);
    exercise->SetExerciseState(esNotSelected);
    // Unselecting evaluates the open question only in a lesson; in both cases the timer ends up
    // off.
    EXPECT_EQ(exercise->Evaluations, inLesson ? 1 : 0);
    EXPECT_FALSE(fShared.AnswerTimeLimitTimer->Enabled());
  }
}

TEST_F(tExcBaseTest, CustomSetupsAndLessonsSetTheStatisticsLevels)
{
  tFakeLesson lesson;
  lesson.Setup = fSetup.get();
  lesson.Options = (1u << 1) | (1u << 6);
  auto exercise = MakeExercise();
  exercise->SetLesson(&lesson);
  EXPECT_FALSE(exercise->IsCustomizedExercise());
  // Levels 75/40, 3 questions and 1 supplemental are the fake lesson's own values, since only
  // Setup and Options are set here.
  EXPECT_FLOAT_EQ(exercise->Stats().ResultCorrectLevel, 75);
  EXPECT_FLOAT_EQ(exercise->Stats().ResultFailLevel, 40);
  EXPECT_EQ(exercise->Stats().QuestionsInLesson, 3);
  EXPECT_EQ(exercise->Stats().SupplementalQuestions, 1);
  EXPECT_TRUE(exercise->Stats().SaveOptions.Contains(tSaveResultOption::sroIncludeVoiceList));
  EXPECT_TRUE(exercise->AdaptiveQuestions());

  // The current lesson again: only the setup is taken over.
  auto other = kvEngineTest::ChordSetup(excChordId, {0, 1}, {tPlayMethodFileV6::pcAscending});
  lesson.Setup = other.get();
  lesson.Questions = 9;
  exercise->SetLesson(&lesson);
  EXPECT_EQ(exercise->ExerciseSetup(), other.get());
  EXPECT_EQ(exercise->Stats().QuestionsInLesson, 3);

  // A custom setup brings back levels 90/50 and the fixture's 4 questions, with no supplemental
  // questions and no save options.
  exercise->SetCustomExSetup(fSetup.get());
  EXPECT_TRUE(exercise->IsCustomizedExercise());
  EXPECT_FLOAT_EQ(exercise->Stats().ResultCorrectLevel, 90);
  EXPECT_FLOAT_EQ(exercise->Stats().ResultFailLevel, 50);
  EXPECT_EQ(exercise->Stats().QuestionsInLesson, 4);
  EXPECT_EQ(exercise->Stats().SupplementalQuestions, 0);
  EXPECT_TRUE(exercise->Stats().SaveOptions.IsEmpty());
}

// A setup of the root kind only (every shipped setup kind is a pitch setup).
class tPlainSetup : public tExSetupBase
{
public:
  // A setup of the root kind with no tone definition; Init finishes it in the constructor.
  tPlainSetup() : tExSetupBase(excChordId, tExerciseSetupType::xstNone, tToneDefinitionType::tdtNone, {}) { Init(); }
  // Loading always fails and saving writes nothing; this test never streams the setup.
  bool LoadFromStream(QIODevice&, tLessonVersion) override { return false; }
  int SaveToStream(QIODevice&, tLessonVersion) override { return 0; }
};

TEST_F(tExcBaseTest, ANonPitchSetupIsReportedAndChangesNothing)
{
  auto exercise = MakeExercise();
  const tControlledSettings checked = exercise->ControlSettings().CheckedSet();
  const tControlledSettings enabled = exercise->ControlSettings().EnabledSet();
  tPlainSetup plain;
  // All permissions are enabled and checked, so any settings taken from this setup would show in
  // the exercise's control settings.
  plain.Permissions().SetEnabledSet(tControlledSettings::All());
  plain.Permissions().SetCheckedSet(tControlledSettings::All());
  tWarnCatcher warnings;
  exercise->SetCustomExSetup(&plain);
  EXPECT_TRUE(warnings.Contains("tExcBase.UpdateExerciseFromExSetup: fExerciseSetup not tPitchExSetup"));
  // The sets are unchanged, so the setup was rejected before any permission was copied.
  EXPECT_EQ(exercise->ControlSettings().CheckedSet(), checked);
  EXPECT_EQ(exercise->ControlSettings().EnabledSet(), enabled);
}

TEST_F(tExcBaseTest, CheckedStatesComeFromTheStoredChoiceElseThePreferencesElseUnchecked)
{
  tUserSettings& settings = fUser.Settings();
  // Two stored choices, one checked and one unchecked, plus a stored integer value. The
  // preferences below give one more checked setting.
  ASSERT_TRUE(settings.SetControlledSettingBool(lsAutoReplayQuestion, excChordId, true));
  ASSERT_TRUE(settings.SetControlledSettingBool(lsMidiIn, excChordId, false));
  settings.SetControlledSettingInt(lsAnswerTimeLimit, excChordId, 12);
  ASSERT_TRUE(fUser.StoreAndReload());
  ASSERT_TRUE(fUser.Preferences().SetControlledSettingBool(lsPlayToneOnClick, excChordId, true));
  // The setup's own checked flags do not count for what the user may choose.
  fSetup->Permissions().SetCheckedSet(tControlledSettings::All());
  auto exercise = MakeExercise();
  const tExControlSettings& control = exercise->ControlSettings();
  for (const tControlledSetting setting : {lsAutoReplayQuestion, lsMidiIn, lsPlayToneOnClick, lsAnswerTimeLimit})
    ASSERT_TRUE(control.GetEnabled(setting)) << ControlledSettingName(setting).toStdString();
  EXPECT_TRUE(control.CheckedSet().Contains(lsAutoReplayQuestion));  // stored
  EXPECT_FALSE(control.CheckedSet().Contains(lsMidiIn));             // stored
  EXPECT_TRUE(control.CheckedSet().Contains(lsPlayToneOnClick));     // preferences
  EXPECT_EQ(exercise->AnswerTimeLimit(), 12);
  // Neither holds a choice: unchecked. (The answer instruments are placed afterwards.)
  const tControlledSettings instruments = {lsMultipleChoice, lsPiano,          lsGuitar, lsStaff, lsSolfege,
                                           lsInstToneNames,  lsInstToneLadder, lsClap,   lsWave};
  int neither = 0;
  // Every setting up to lsNoteArticulationSustained is walked. Skipped are the disabled ones,
  // value settings, answer instruments and any for which either store answers true. Each remaining
  // setting must be unchecked.
  for (int i = 0; i <= Ord(lsNoteArticulationSustained); ++i) {
    const auto setting = tControlledSetting(i);
    bool stored = false;
    if (!control.GetEnabled(setting) || cValueSettings.Contains(setting) || instruments.Contains(setting) ||
        settings.GetControlledSettingBool(setting, excChordId, stored) ||
        fUser.Preferences().GetControlledSettingBool(setting, excChordId, stored))
      continue;
    EXPECT_FALSE(control.CheckedSet().Contains(setting)) << ControlledSettingName(setting).toStdString();
    ++neither;
  }
  // Makes sure the loop above actually checked at least one setting.
  EXPECT_GT(neither, 0);
}

TEST_F(tExcBaseTest, ActivatingStartsRecordingAndMidiInputThroughTheKernel)
{
  auto exercise = MakeExercise();
  exercise->SetExerciseState(esSelectedPaused);
  // Wave and MIDI input are both enabled and checked before activation, so the kernel should be
  // asked to start both.
  exercise->ControlSettings().SetEnabled(lsWave, true);
  exercise->ControlSettings().SetChecked(lsWave, true);
  exercise->ControlSettings().SetEnabled(lsMidiIn, true);
  exercise->ControlSettings().SetChecked(lsMidiIn, true);
  exercise->SetExerciseState(esSelectedActive);
  // A single recording request with the pair true/false, and a single MIDI-in request with true.
  EXPECT_EQ(fKernel.WaveRecording, (std::vector<std::pair<bool, bool>>{{true, false}}));
  EXPECT_EQ(fKernel.MidiIn, std::vector<bool>{true});
  EXPECT_TRUE(exercise->GUIState().GetBooleanValue(egpMidiInEnabled));
  EXPECT_EQ(exercise->AudioProcessingType(), tAudioProcessingType::aptPitchSlow);
  EXPECT_GT(exercise->Stats().LastStartDateTime, 0);
  EXPECT_TRUE(fShared.UserActivityTimer->Enabled());
  // Pausing stops the user activity timer and clears the recorded start time.
  exercise->SetExerciseState(esSelectedPaused);
  EXPECT_FALSE(fShared.UserActivityTimer->Enabled());
  EXPECT_EQ(exercise->Stats().LastStartDateTime, 0);
}

// ---------------------------------------------------------------------------------------------
// Voice list and staves

TEST_F(tExcBaseTest, CreateStavesAddsToAnExistingStaveAndWarnsWithoutOne)
{
  auto exercise = MakeExercise();
  exercise->EnsureVoiceList();
  tSystem& staves = exercise->VoiceList()->SheetParams().Staves();
  // With one staff already present, CreateStaves adds a second one: a G clef with a scaled bottom
  // margin of 410.
  exercise->CreateStaves();
  ASSERT_EQ(staves.Count(), 2);
  EXPECT_EQ(staves.Items(1)->ClefType(), tClefType::ctG);
  EXPECT_EQ(staves.Items(1)->MinimumBottomMarginScaled(), 410);
  // Without any staff, CreateStaves warns and adds none.
  staves.Clear();
  tWarnCatcher warnings;
  exercise->CreateStaves();
  EXPECT_TRUE(warnings.Contains("tExcBase.CreateStaves: No Staves added"));
  EXPECT_EQ(staves.Count(), 0);
}

TEST_F(tExcBaseTest, BeforeTheAnswerOnlyAnswerVoicesAreSelectableAndSoloable)
{
  // Soloing is permitted in the setup, so only the answered state decides which voices may solo.
  fSetup->Permissions().SetEnabled(lsVoiceSoloing, true);
  auto exercise = MakeExercise({epMultipleChoiceExercise, epUsesSelectedItem});
  exercise->SetExerciseState(esSelectedPaused);
  exercise->NewQuestion();
  // An accompaniment voice is added so that more than one question-or-accompaniment voice exists.
  auto* accompany = new tVoiceStaff(true, tVoiceRole::vrAccompany, QStringLiteral("accompany"));
  exercise->VoiceList()->Add(accompany);
  exercise->UpdateSelectedVoiceEnabled();
  exercise->UpdateSoloEnabled();
  // Before the answer, only the answer voice can be selected and soloed; the question and the
  // accompaniment cannot.
  EXPECT_FALSE(exercise->Question->GetSelectedVoiceEnabled());
  EXPECT_FALSE(accompany->GetSelectedVoiceEnabled());
  EXPECT_TRUE(exercise->Answer->GetSelectedVoiceEnabled());
  EXPECT_FALSE(exercise->Question->GetSoloEnabled());
  EXPECT_TRUE(exercise->Answer->GetSoloEnabled());

  exercise->EvaluateAnswer();  // SetAnswered updates both
  // After the answer, the question and the accompaniment become selectable. The question may solo,
  // but the accompaniment may not.
  EXPECT_TRUE(exercise->Question->GetSelectedVoiceEnabled());
  EXPECT_TRUE(accompany->GetSelectedVoiceEnabled());
  EXPECT_TRUE(exercise->Question->GetSoloEnabled());
  EXPECT_FALSE(accompany->GetSoloEnabled());

  // One question-or-accompaniment voice: no solo, even with soloing enabled.
  exercise->VoiceList()->Remove(accompany);
  EXPECT_FALSE(exercise->GetSoloEnabled());
}

TEST_F(tExcBaseTest, SustainedArticulationWithoutItsSettingIsStoredAsLegato)
{
  auto exercise = MakeExercise();
  exercise->EnsureVoiceList();
  tExControlSettings& control = exercise->ControlSettings();
  // Note articulation is made available; only the sustained option is toggled in the loop.
  control.SetAvailableSet(control.AvailableSet() + tControlledSettings{lsNoteArticulation});
  for (const bool sustainedAvailable : {false, true}) {
    control.SetAvailableSet(sustainedAvailable
                                ? control.AvailableSet() + tControlledSettings{lsNoteArticulationSustained}
                                : control.AvailableSet() - tControlledSettings{lsNoteArticulationSustained});
    // Sustained is kept only while lsNoteArticulationSustained is available; otherwise the voice
    // list stores legato.
    exercise->SetNoteArticulation(tNoteArticulationFileV6::naSustained);
    EXPECT_EQ(exercise->VoiceList()->Playtype().NoteArticulation(),
              sustainedAvailable ? tNoteArticulationFileV6::naSustained : tNoteArticulationFileV6::naLegato);
  }
}

}  // namespace
