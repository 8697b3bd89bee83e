/*
 * Checks how a lesson exposes its settings through numeric IDs: which IDs a lesson offers for its
 * exercise, which IDs a hidden-settings level hides, and how reads and writes through the IDs
 * reach lesson fields, option bits and the setup's permissions. IDs backed by a permission are
 * compared with tExPermissions directly, and IDs that a call does not support raise
 * eAssertionFailed.
 */
#include "courses/kvCourseModelFixtures.h"

#include "foundation/uOSDialogs.h"

using namespace kvCourseTest;

namespace {

class tLessonSettingsTest : public tCourseTest
{};

}  // namespace

TEST_F(tLessonSettingsTest, WhichIdsALessonOffers)
{
  auto instruction = tCourseLesson::CreateForExercise(tExerciseID::excNone);
  // An instruction lesson offers ID 100 and nothing else.
  EXPECT_EQ(instruction->GetAvailableSettings(), tLessonSettingIDs({100}));

  auto chord = tCourseLesson::CreateForExercise(tExerciseID::excChordId);
  const tLessonSettingIDs offered = chord->GetAvailableSettings();
  for (int id : {100, 101, 102, 103, 104, 117, 118, 119, 120, 139})
    EXPECT_TRUE(offered.Contains(id)) << id;
  EXPECT_FALSE(offered.Contains(122));
  EXPECT_FALSE(offered.Contains(140));
  // Permission ids exactly as the permissions report them available.
  const tExPermissions& permissions = chord->ExSetup()->Permissions();
  for (int id = 105; id <= 149; ++id) {
    tControlledSetting setting{};
    // For each ID that maps to a controlled setting, the ID is offered exactly when its permission
    // is available.
    if (tCourseLesson::SettingIDToControlledSetting(id, setting)) {
      EXPECT_EQ(offered.Contains(id), permissions.GetAvailable(setting)) << id;
    }
  }
  EXPECT_FALSE(tCourseLesson::CreateForExercise(tExerciseID::excRhythmRead)->GetAvailableSettings().Contains(104));

  // IDs outside the known range, 95 and 160, are reported as unavailable instead of raising.
  EXPECT_FALSE(chord->GetSettingAvailable(95));
  EXPECT_FALSE(chord->GetSettingAvailable(160));
  EXPECT_TRUE(chord->GetSettingAvailable(102));
}

TEST_F(tLessonSettingsTest, HiddenLevels)
{
  auto lesson = tCourseLesson::CreateForExercise(tExerciseID::excMelodyRead);
  const tLessonSettingIDs offered = lesson->GetAvailableSettings();
  const struct
  {
    int Level;
    tLessonSettingIDs Hidden;
  } cases[] = {{0, {121, 127, 129, 139}}, {4, {121, 127, 129, 139}}, {5, {121, 139}}, {6, {}}, {9, {}}};
  for (const auto& c : cases) {
    lesson->SetHiddenSettingsLevel(c.Level);
    EXPECT_EQ(lesson->HiddenSettings(), c.Hidden) << c.Level;
    EXPECT_EQ(lesson->GetVisibleSettings(), offered - c.Hidden) << c.Level;
  }
}

TEST_F(tLessonSettingsTest, ReadAndWriteThroughIds)
{
  auto lesson = tCourseLesson::CreateForExercise(tExerciseID::excMelodyRead);
  tExPermissions& permissions = lesson->ExSetup()->Permissions();
  ASSERT_TRUE(permissions.GetAvailable(tControlledSetting::lsPlayToneOnClick));

  // 137 is the inverted checked form of the play-tone-on-click permission.
  lesson->SetSettingChecked(137, true);
  EXPECT_FALSE(permissions.GetChecked(tControlledSetting::lsPlayToneOnClick));
  EXPECT_TRUE(lesson->GetSettingChecked(137));

  // Lesson fields.
  lesson->SetSettingInteger(102, 25);
  EXPECT_EQ(lesson->QuestionsInLesson(), 25);
  EXPECT_EQ(lesson->ExSetup()->QuestionCount(), 25);
  const struct
  {
    int ID;
    int32_t Value;
  } fields[] = {{103, 4}, {118, 55}, {119, 95}, {120, -1}, {120, 3}};
  for (const auto& f : fields) {
    lesson->SetSettingInteger(f.ID, f.Value);
    EXPECT_EQ(lesson->GetSettingInteger(f.ID), f.Value) << f.ID;
  }
  EXPECT_EQ(lesson->ResultFailLevel(), 55);
  lesson->SetSettingChecked(104, true);
  lesson->SetSettingChecked(139, true);
  // ID 104 sets option bit 1 and ID 139 sets bit 6: 2 | 64 = 66.
  EXPECT_EQ(lesson->Options(), (1 << 1) | (1 << 6));

  // State and value forms of one permission.
  lesson = tCourseLesson::CreateForExercise(tExerciseID::excIntvalId);
  tExPermissions& intervalPermissions = lesson->ExSetup()->Permissions();
  ASSERT_TRUE(lesson->GetSettingAvailable(113));
  // ID 113 is the state form and ID 114 the value form of the answer time limit permission.
  lesson->SetSettingInteger(113, Ord(tControlSettingState::cssForcedValue));
  EXPECT_EQ(intervalPermissions.GetState(tControlledSetting::lsAnswerTimeLimit), tControlSettingState::cssForcedValue);
  EXPECT_EQ(lesson->GetSettingInteger(113), Ord(tControlSettingState::cssForcedValue));
  lesson->SetSettingInteger(114, 30);
  EXPECT_EQ(intervalPermissions.GetIntegerValue(tControlledSetting::lsAnswerTimeLimit), 30);
  EXPECT_EQ(lesson->GetSettingInteger(114), 30);
  EXPECT_EQ(lesson->GetSettingIntegerMax(114),
            intervalPermissions.IntegerMaxValue(tControlledSetting::lsAnswerTimeLimit));

  // Bounds.
  EXPECT_EQ(lesson->GetSettingIntegerMax(102), 100);
  EXPECT_EQ(lesson->GetSettingIntegerMin(102), 1);
  EXPECT_EQ(lesson->GetSettingIntegerMin(119), 0);
  EXPECT_EQ(lesson->GetSettingIntegerMin(120), -1);
  // ID 120 has a minimum of -1 but no maximum, so asking for one raises.
  try {
    lesson->GetSettingIntegerMax(120);
    FAIL() << "no error";
  } catch (const eAssertionFailed& e) {
    EXPECT_TRUE(QString(e.what()).startsWith("tCourseLesson.GetSettingIntegerMax: Unknown ID")) << e.what();
  }
  // Reading a check box for ID 122, writing an integer for ID 140 and asking a minimum for ID 100
  // each raise.
  EXPECT_THROW(lesson->GetSettingChecked(122), eAssertionFailed);
  EXPECT_THROW(lesson->SetSettingInteger(140, 1), eAssertionFailed);
  EXPECT_THROW(lesson->GetSettingIntegerMin(100), eAssertionFailed);
}
