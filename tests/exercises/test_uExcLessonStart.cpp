// A lesson of every exercise kind can be started: after the reset that opens a course and the
// lesson's setup, the exercise's control settings hold what the setup lets the user choose
// (whichever came first, the setup or the selection), and once active it has asked its first
// question or offers New question.

#include "exercises/kvExcRealTimeEnv.h"
#include "exercises/uExcList.h"

#include "engine/uExcBaseStats.h"
#include "setup/uExSetup.h"

#include <gtest/gtest.h>

namespace {

using namespace kvExcTest;
using enum tExerciseID;

class tLessonStartTest : public tRealTimeExcTest
{};

TEST_F(tLessonStartTest, EveryKindTakesTheOptionsItsSetupAllowsBeforeAndAfterItIsSelected)
{
  for (int k = 1; k <= Ord(excMelodyImit); ++k) {
    const auto kind = tExerciseID(k);
    for (const bool setupFirst : {true, false}) {
      SCOPED_TRACE(testing::Message() << "kind " << k << (setupFirst ? ", setup first" : ", selected first"));
      std::unique_ptr<tExSetupBase> setup = tExSetupBase::CreateType(kind);
      ASSERT_TRUE(setup);
      std::unique_ptr<tExcBase> exercise = CreateExerciseOfKind(kind);
      ASSERT_TRUE(exercise);
      exercise->SetSharedRessources(&fShared);
      if (setupFirst)
        exercise->SetCustomExSetup(setup.get());
      exercise->SetExerciseState(tExerciseState::esSelectedPaused);
      if (!setupFirst)
        exercise->SetCustomExSetup(setup.get());
      // What the setup lets the user choose, after the kind's own fixed choices.
      tExControlSettings allowed(kind);
      allowed.Assign(setup->Permissions(), true);
      allowed.UpdatePermissions();
      ASSERT_NE(allowed.EnabledSet().Count(), 0);
      const tControlledSettings enabled = exercise->ControlSettings().EnabledSet();
      EXPECT_EQ((enabled - allowed.EnabledSet()).Count(), 0);
      // (Interval comparison keeps one option of its own back.)
      EXPECT_GE(enabled.Count() + (kind == excIntvalComp ? 1 : 0), allowed.EnabledSet().Count());
      EXPECT_EQ(exercise->ControlSettings().AvailableSet().Bits(), allowed.AvailableSet().Bits());
      exercise->SetExerciseState(tExerciseState::esNotSelected);
    }
  }
}

TEST_F(tLessonStartTest, EveryKindActiveInALessonHasAskedItsFirstQuestionOrOffersNewQuestion)
{
  for (int k = 1; k <= Ord(excMelodyImit); ++k) {
    const auto kind = tExerciseID(k);
    SCOPED_TRACE(testing::Message() << "kind " << k);
    std::unique_ptr<tExSetupBase> setup = tExSetupBase::CreateType(kind);
    tFakeLesson lesson;
    lesson.Setup = setup.get();
    std::unique_ptr<tExcBase> exercise = CreateExerciseOfKind(kind);
    exercise->SetSharedRessources(&fShared);
    // As a course opens a lesson: selected, reset, the lesson's setup, active.
    exercise->SetExerciseState(tExerciseState::esSelectedPaused);
    exercise->ResetExercise();
    exercise->SetLesson(&lesson);
    exercise->UpdateGUIfromExSetup();
    exercise->SetExerciseState(tExerciseState::esSelectedActive);
    EXPECT_TRUE(exercise->Stats().QuestionsAsked > 0 ||
                exercise->GUIState().CtrlBtnSettings().ButtonSettings[0].Enabled);
    exercise->SetExerciseState(tExerciseState::esSelectedPaused);
    exercise->SetExerciseState(tExerciseState::esNotSelected);
    gMidiPlayer->ClearAll(false, true);
  }
}

}  // namespace
