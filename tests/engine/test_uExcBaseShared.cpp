/*
 * Tests how control settings pick the upper and lower answer instruments from forced and chosen
 * states, and how the shared-resource host gates its timers and forwards score changes. Make
 * builds default settings for an exercise and lets the user choose every available answer
 * instrument. Order turns a vector of elements into an element order for UpdateInstruments.
 */
#include "engine/uExcBaseShared.h"

#include "foundation/uOSCommon_Text.h"
#include "support/kvWarnCatcher.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

using enum tControlledSetting;
using enum tControlSettingState;
using enum tVisibleElement;
using enum tExerciseID;

// Returns a new object the caller must delete, so each test wraps it in a unique_ptr.
tExControlSettings* Make(tExerciseID aExercise)
{
  auto* settings = new tExControlSettings(aExercise);
  settings->SetDefaultValues();
  for (tControlledSetting s : cAnswerInstruments)
    if (settings->GetAvailable(s))
      settings->SetState(s, cssUserMayChoose);
  return settings;
}

tGUIelementOrder Order(std::vector<tVisibleElement> aElements)
{
  tGUIelementOrder order;
  order.SetAsArray(aElements);
  return order;
}

TEST(tExControlSettings, ForcingOffEveryMainInstrumentStillGivesThePiano)
{
  std::unique_ptr<tExControlSettings> settings(Make(excChordId));
  // Even with every main answer instrument forced off, UpdateInstruments keeps the piano checked
  // and places it on one side.
  for (tControlledSetting s : {lsMultipleChoice, lsPiano, lsGuitar, lsSolfege, lsWave})
    settings->SetState(s, cssForcedOff);
  ASSERT_TRUE(settings->GetAvailable(lsPiano));
  settings->UpdateInstruments(Order({ewStaff, ewPiano, ewNone, ewMultipleChoice}));
  EXPECT_TRUE(settings->GetChecked(lsPiano));
  EXPECT_TRUE(settings->UpperInstrument() == ewPiano || settings->LowerInstrument() == ewPiano);
}

TEST(tExControlSettings, ThreeForcedInstrumentsBecomeChoices)
{
  std::unique_ptr<tExControlSettings> settings(Make(excChordId));
  for (tControlledSetting s : {lsStaff, lsPiano, lsMultipleChoice})
    settings->SetState(s, cssForcedOn);
  // With three instruments forced on, neither side is locked and all three stay selectable. Guitar
  // is disabled and forced off. Only the two chosen sides count as answer instruments, so the
  // piano is left out.
  settings->UpdateInstruments(Order({ewStaff, ewPiano, ewGuitar, ewNone, ewMultipleChoice}));
  EXPECT_FALSE(settings->UpperInstLocked());
  EXPECT_FALSE(settings->LowerInstLocked());
  for (tControlledSetting s : {lsStaff, lsPiano, lsMultipleChoice})
    EXPECT_TRUE(settings->GetEnabled(s)) << Ord(s);
  EXPECT_FALSE(settings->GetEnabled(lsGuitar));
  EXPECT_TRUE(settings->GetForcedOff(lsGuitar));
  EXPECT_EQ(settings->UpperInstrument(), ewStaff);  // the first element from piano to tone ladder
  EXPECT_EQ(settings->LowerInstrument(), ewMultipleChoice);
  EXPECT_TRUE(settings->GetChecked(lsStaff));
  EXPECT_FALSE(settings->GetChecked(lsPiano));
  const tAnswerInstruments instruments = settings->GetAnswerInstruments();
  EXPECT_TRUE(instruments.Contains(tAnswerInstrument::aiStaff));
  EXPECT_TRUE(instruments.Contains(tAnswerInstrument::aiMultipleChoice));
  EXPECT_FALSE(instruments.Contains(tAnswerInstrument::aiPiano));
}

TEST(tExControlSettings, ChoosingOneElementForBothSidesKeepsTheLastChoice)
{
  std::unique_ptr<tExControlSettings> settings(Make(excChordId));
  settings->SetUpperInstrument(ewPiano);
  // Choosing one element for both sides moves it to the side chosen last and sets the other side
  // to ewNone.
  settings->SetLowerInstrument(ewPiano);
  EXPECT_EQ(settings->LowerInstrument(), ewPiano);
  EXPECT_EQ(settings->UpperInstrument(), ewNone);
  settings->SetUpperInstrument(ewPiano);
  EXPECT_EQ(settings->UpperInstrument(), ewPiano);
  EXPECT_EQ(settings->LowerInstrument(), ewNone);
  tWarnCatcher warnings;
  // An element that is not an answer instrument is rejected with a warning.
  settings->SetLowerInstrument(ewBarLights);
  EXPECT_TRUE(warnings.Contains("tExControlSettings.SetLowerInstrument: Unknown Lower Instrument"));
}

TEST(tExControlSettings, TemporaryOverrideHidesTheCheckedState)
{
  std::unique_ptr<tExControlSettings> settings(Make(excChordId));
  settings->SetChecked(lsPiano, true);
  // A temporary tsbFalse hides the checked state. tsbNotSet brings back the stored value
  // unchanged.
  settings->SetTempChecked(lsPiano, tTriStateBoolean::tsbFalse);
  EXPECT_FALSE(settings->GetChecked(lsPiano));
  settings->SetTempChecked(lsPiano, tTriStateBoolean::tsbNotSet);
  EXPECT_TRUE(settings->GetChecked(lsPiano));
}

TEST(tExSharedRessourceHost, TimersNeedSharedRessources)
{
  tWarnCatcher warnings;
  tExSharedRessourceHost host;
  // Without shared resources, enabling a timer only warns and the timer stays off.
  host.SetAutoNewQuestionTimerEnabled(true);
  EXPECT_FALSE(host.AutoNewQuestionTimerEnabled());
  EXPECT_TRUE(warnings.Contains("SetAutoNewQuestionTimerEnabled: SharedRessources not assigned"));

  tExerciseSharedRessources shared;
  // Fresh resources hold a disabled 55 ms auto-repeat timer and a 5000 ms user-activity timer.
  EXPECT_FALSE(shared.AutoRepeatQuestionTimer->Enabled());
  EXPECT_EQ(shared.AutoRepeatQuestionTimer->Interval(), 55);
  EXPECT_EQ(shared.UserActivityTimer->Interval(), 5000);
  host.SetSharedRessource(&shared);
  int fired = 0;
  shared.AutoRepeatQuestionTimer->SetOnTimer([&fired](tExcTimer*) { ++fired; });
  host.SetAutoRepeatQuestionTimerEnabled(true);
  EXPECT_TRUE(host.AutoRepeatQuestionTimerEnabled());
  QElapsedTimer elapsed;
  elapsed.start();
  // The timer fires only from the event loop, so events are processed in 20 ms slices for up to
  // 2000 ms.
  while (fired == 0 && elapsed.elapsed() < 2000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_GE(fired, 1);
  void* sender = nullptr;
  shared.OnQuestionAndScoreChanged = [&sender](void* aSender) { sender = aSender; };
  // The host passes itself as sender to the shared score-change handler.
  host.QuestionAndScoreChanged();
  EXPECT_EQ(sender, &host);
}

}  // namespace
