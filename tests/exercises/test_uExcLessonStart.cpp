// A lesson of every exercise kind can be started: after the reset that opens a course and the
// lesson's setup, the exercise's control settings hold what the setup lets the user choose
// (whichever came first, the setup or the selection), and once active it has asked its first
// question or offers New question. Until the first question every kind shows its title and the
// start text, whatever the settings and the answer instruments are.

#include "exercises/kvExcRealTimeEnv.h"
#include "exercises/uExcList.h"

#include "engine/uExcBaseStats.h"
#include "setup/uExSetup.h"
#include "support/kvProgStrLines.h"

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

TEST_F(tLessonStartTest, EveryKindShowsTheStartTextUntilItsFirstQuestionIsAsked)
{
  // The hints of the questions of some kinds, which name a question that is not there yet.
  tProgStrLines lines{{406, "Press New question to begin"},       {212, "Enter the other tones (one after another)."},
                      {213, "Enter the other tones (together)."}, {460, "Then press Evaluate."},
                      {274, "Choose the progression."},           {620, "Answer when you are ready."}};
  for (int k = 1; k <= Ord(excMelodyImit); ++k) {
    const auto kind = tExerciseID(k);
    SCOPED_TRACE(testing::Message() << "kind " << k);
    std::unique_ptr<tExSetupBase> setup = tExSetupBase::CreateType(kind);
    std::unique_ptr<tExcBase> exercise = CreateExerciseOfKind(kind);
    exercise->SetSharedRessources(&fShared);
    exercise->SetCustomExSetup(setup.get());
    exercise->SetExerciseState(tExerciseState::esSelectedPaused);
    exercise->SetExerciseState(tExerciseState::esSelectedActive);
    ASSERT_TRUE(exercise->NoQuestionAskedYet());
    tExControlSettings& settings = exercise->ControlSettings();
    const tExGuiState& gui = exercise->GUIState();
    // What refreshes the texts before a question: a setting changed, the exercise reset, the
    // settings applied again (which has the reading kinds present their first question).
    const std::function<void()> refreshes[] = {
        [&] {
          settings.SetChecked(tControlledSetting::lsShowFirstTone, true);
          exercise->ControlSettingChanged(tControlledSetting::lsShowFirstTone, true);
        },
        [&] { exercise->ControlSettingChanged(tControlledSetting::lsToneNaming, true); },
        [&] { exercise->UpdateInfoText(); },
        [&] { exercise->ResetExercise(); },
        [&] { exercise->UpdateGUIfromExSetup(); },
    };
    for (size_t r = 0; r < std::size(refreshes) && exercise->NoQuestionAskedYet(); ++r) {
      SCOPED_TRACE(testing::Message() << "refresh " << r);
      refreshes[r]();
      if (!exercise->NoQuestionAskedYet())
        break;
      EXPECT_EQ(gui.GetStringValue(tExcGuiProperty::egpInfoText).toStdString(),
                gProgStr.ExerciseTitle(kind).toStdString());
      EXPECT_EQ(gui.GetStringValue(tExcGuiProperty::egpInfoTextSub).toStdString(), "Press New question to begin");
    }
    exercise->SetExerciseState(tExerciseState::esSelectedPaused);
    exercise->SetExerciseState(tExerciseState::esNotSelected);
    gMidiPlayer->ClearAll(false, true);
  }
}

}  // namespace
