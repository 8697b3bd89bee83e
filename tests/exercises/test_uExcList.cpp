// The exercise list: the table of kinds, selection and states, the control-button actions and
// the two timers of the list.

#include "exercises/kvExcRealTimeEnv.h"
#include "exercises/uExcImitation.h"
#include "exercises/uExcList.h"
#include "exercises/uExcMelodicReading.h"

#include "controls/uCtrlBtnHost.h"
#include "support/kvReports.h"
#include "support/kvWarnCatcher.h"

#include <QAction>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace {

using namespace kvExcTest;
using enum tExerciseID;
using enum tExerciseState;

// A chord exercise whose buttons can run code of the test.
class tListTestExc : public tTestChordExc
{
public:
  explicit tListTestExc(tExerciseID aID) : tTestChordExc(aID) {}
  // Runs the base repeat, then the test's hook. The control-button test uses the hook to press a
  // button again while an action is still running.
  void RepeatQuestion() override
  {
    tTestChordExc::RepeatQuestion();
    if (OnRepeat)
      OnRepeat();
  }
  // Always throws, so the list's handling of a failing button can be checked.
  void Button2Function() override { throw std::runtime_error("button 2 failed"); }
  std::function<void()> OnRepeat;
};

class tExerciseListTest : public tRealTimeExcTest
{
protected:
  // The two exercises share fSetup: chord tones 0, 1 and 2, ascending, two questions per lesson.
  // Every state change reported by the list is recorded in fChanges.
  void SetUp() override
  {
    tRealTimeExcTest::SetUp();
    fSetup = kvEngineTest::ChordSetup(excChordId, {0, 1, 2}, {tPlayMethodFileV6::pcAscending});
    fSetup->SetQuestionCount(2);
    // The factory captures this and hands each exercise a raw pointer to fSetup, so fSetup has to
    // outlive the list.
    fList = std::make_unique<tExerciseList>(tExerciseSet{excChordId, excIntvalId}, [this](tExerciseID aID) {
      auto exercise = tExcBase::Create<tListTestExc>(aID);
      exercise->SetCustomExSetup(fSetup.get());
      return std::unique_ptr<tExcBase>(std::move(exercise));
    });
    fList->SetOnExerciseStateChanged(
        [this](void*, tExcBase* aExercise) { fChanges.push_back({aExercise->ExerciseID(), aExercise->ExerciseState()}); });
  }
  // The list is destroyed before the setup its exercises point to.
  void TearDown() override
  {
    fList.reset();
    fSetup.reset();
    tRealTimeExcTest::TearDown();
  }
  // The cast holds because the list's factory only makes tListTestExc.
  tListTestExc* Item(tExerciseID aID) const { return static_cast<tListTestExc*>(fList->GetItem(aID)); }
  // Sends an action whose tag is the button index, as a control button would: 0 asks a new
  // question, 1 repeats, 2 runs Button2Function, and 7 matches no button.
  void Press(int aTag)
  {
    QAction action;
    SetActionTag(&action, aTag);
    fList->Action_CtrlBtnExecute(&action);
  }

  std::unique_ptr<tChordExSetup> fSetup;
  std::unique_ptr<tExerciseList> fList;
  std::vector<std::pair<tExerciseID, tExerciseState>> fChanges;
};

TEST(tExerciseKindsTest, TheTableMakesEachKindOnceAndTheListKeepsFifteenEntries)
{
  // Each kind from 1 to excMelodyImit has a factory entry that makes an exercise of that ID.
  for (int i = 1; i <= Ord(excMelodyImit); ++i) {
    const auto id = tExerciseID(i);
    auto exercise = CreateExerciseOfKind(id);
    ASSERT_NE(exercise, nullptr) << Ord(id);
    EXPECT_EQ(exercise->ExerciseID(), id);
  }
  EXPECT_NE(dynamic_cast<tExcMelodicImitation*>(CreateExerciseOfKind(excMelodyImit).get()), nullptr);
  EXPECT_EQ(CreateExerciseOfKind(excNone), nullptr);

  // excNone is in the set but produces no item; kinds left out of the set produce none either.
  tExerciseList list(tExerciseSet{excNone, excRhythmRead, excMelodyRead});
  // The count is 15 whatever the set holds, and ID 15 lies out of range.
  EXPECT_EQ(list.Count(), 15);
  EXPECT_EQ(list.GetItem(excNone), nullptr);
  EXPECT_EQ(list.GetItem(excMelodyImit), nullptr);  // not in the set
  ASSERT_NE(list.GetItem(excMelodyRead), nullptr);
  EXPECT_EQ(list.GetItem(excMelodyRead)->ExerciseID(), excMelodyRead);
  EXPECT_THROW(list.GetItem(tExerciseID(15)), std::out_of_range);
  EXPECT_EQ(list.SelectedIndex(), -1);
  EXPECT_EQ(list.SelectedExID(), excNone);
}

TEST_F(tExerciseListTest, SelectingAnotherExercisePausesAndUnselectsTheActiveOneWithoutWarning)
{
  int guiChanges = 0;
  // Counts GUI property changes passed on to the screen.
  fList->SetOnExcGuiPropertyChanged([&](tExcGuiProperties*, tExcGuiProperty) { ++guiChanges; });
  fList->SetSelectedIndex(Ord(excChordId));
  EXPECT_EQ(fList->Selected(), Item(excChordId));
  EXPECT_EQ(fList->SelectedState(), esSelectedPaused);
  // Selecting an exercise hands it the list's shared resources; unselecting takes them away again.
  EXPECT_EQ(Item(excChordId)->SharedRes().SharedRessource(), fList->ExSharedRes());
  EXPECT_GT(guiChanges, 0);
  fList->SetSelectedPaused(false);
  EXPECT_EQ(fList->SelectedState(), esSelectedActive);

  fChanges.clear();
  {
    // Collects the warnings issued while in this scope.
    tWarnCatcher warnings;
    fList->SetSelectedIndex(Ord(excIntvalId));
    EXPECT_FALSE(warnings.Contains("you cannot go directly from Active to NonActive"));
  }
  using tChange = std::pair<tExerciseID, tExerciseState>;
  // The active exercise goes through paused before it is unselected, then the new one is selected
  // paused.
  EXPECT_EQ(fChanges, (std::vector<tChange>{{excChordId, esSelectedPaused},
                                            {excChordId, esNotSelected},
                                            {excIntvalId, esSelectedPaused}}));
  EXPECT_EQ(Item(excChordId)->SharedRes().SharedRessource(), nullptr);
  const int before = guiChanges;
  Item(excChordId)->GUIState().SetIntegerValue(tExcGuiProperty::egpThumpsUpDown, 1);
  EXPECT_EQ(guiChanges, before);  // only the selected exercise reports to the screen

  // The same index again: nothing at all.
  fChanges.clear();
  fList->SetSelectedIndex(Ord(excIntvalId));
  EXPECT_TRUE(fChanges.empty());
  // Index 0 is recorded with nothing selected.
  fList->SetSelectedIndex(0);
  EXPECT_EQ(fList->SelectedIndex(), 0);
  EXPECT_EQ(fList->Selected(), nullptr);
  EXPECT_EQ(Item(excIntvalId)->ExerciseState(), esNotSelected);
  EXPECT_THROW(fList->SetSelectedIndex(15), std::exception);
  EXPECT_THROW(fList->SetSelectedIndex(-2), std::exception);
}

TEST_F(tExerciseListTest, ControlButtonActionsReachTheActiveExerciseOnly)
{
  tProgStrLines lines{{200, "Chords"}};
  tReports reports;
  // With no exercise selected, the press only produces a warning.
  Press(0);  // none selected: only a warning
  fList->SetSelectedIndex(Ord(excChordId));
  tListTestExc& chords = *Item(excChordId);

  // Paused: the message and nothing else.
  reports.fDialogs.Clear();
  Press(1);
  EXPECT_EQ(chords.Repeats, 0);
  bool paused = false;
  // The pause message may arrive as a dialog or as a report, so both are searched.
  for (const auto& call : reports.fDialogs.Calls())
    paused = paused || call.Text.contains("Chords is paused");
  for (const QString& text : reports.Take())
    paused = paused || text.contains("Chords is paused");
  EXPECT_TRUE(paused);

  fList->SetSelectedPaused(false);
  Press(1);
  EXPECT_EQ(chords.Repeats, 1);
  Press(7);  // no button: activity only
  EXPECT_EQ(chords.Repeats, 1);

  // An action started while one runs is ignored; the guard is down afterwards.
  chords.OnRepeat = [this] { Press(1); };
  Press(1);
  EXPECT_EQ(chords.Repeats, 2);
  EXPECT_FALSE(fList->CtrlBtnInProgress());
  chords.OnRepeat = nullptr;

  // A failing button is reported and leaves the list usable.
  Press(2);
  EXPECT_FALSE(fList->CtrlBtnInProgress());
  bool failed = false;
  for (const QString& text : reports.Take())
    failed = failed || text.contains("lButtonIndex:2");
  EXPECT_TRUE(failed);

  // Button 0 asks a new question, or after the lesson's last answer finishes the lesson.
  Press(0);
  EXPECT_EQ(chords.Stats().QuestionsAsked, 1);
  chords.Answer_(100);
  Press(0);
  EXPECT_EQ(chords.Stats().QuestionsAsked, 2);
  chords.Answer_(100);
  ASSERT_TRUE(chords.Stats().IsLastQuestionAnswered());
  // With both questions of the setup answered, button 0 finishes the lesson through the kernel
  // instead of asking a third question.
  Press(0);
  EXPECT_EQ(chords.Stats().QuestionsAsked, 2);
  EXPECT_EQ(fKernel.Finished, 1);
}

TEST_F(tExerciseListTest, TheListsTimersStopTimingAtTheTwelfthSilentTickAndAskOnce)
{
  fList->SetSelectedIndex(Ord(excChordId));
  fList->SetSelectedPaused(false);
  tExcTimer& activity = *fList->ExSharedRes()->UserActivityTimer;
  ASSERT_TRUE(activity.Enabled());
  // Twelve silent ticks at 5000 ms are 60 s; eleven keep the timer running.
  ASSERT_EQ(activity.Interval(), 5000);
  for (int tick = 1; tick <= 11; ++tick)
    fList->OnUserActivityTimer(&activity);
  EXPECT_TRUE(activity.Enabled());
  EXPECT_GT(Item(excChordId)->Stats().LastStartDateTime, 0);
  // The twelfth tick stops the timer and clears the exercise's start time.
  fList->OnUserActivityTimer(&activity);
  EXPECT_FALSE(activity.Enabled());
  EXPECT_LE(Item(excChordId)->Stats().LastStartDateTime, 0);

  tExcTimer& next = *fList->ExSharedRes()->AutoNewQuestionTimer;
  next.SetEnabled(true);
  // A tick of the new-question timer disables it and asks one automatic question.
  fList->OnAutoNewQuestionTimer(&next);
  EXPECT_FALSE(next.Enabled());
  EXPECT_EQ(Item(excChordId)->AutoNewQuestions, 1);
  {
    tReports reports;
    // A timer other than the list's new-question timer is reported and asks nothing.
    fList->OnAutoNewQuestionTimer(&activity);  // another timer: reported, nothing asked
    EXPECT_EQ(Item(excChordId)->AutoNewQuestions, 1);
  }
}

}  // namespace
