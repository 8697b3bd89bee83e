// The preferences catalogue: names, titles, developer switches and remote-message titles.
#include "screens/setup/uVMPreferences.h"

#include "support/kvProgStrLines.h"
#include "support/kvWarnCatcher.h"

#include <gtest/gtest.h>

namespace {

// Fixture giving each test a tProgStrLines table and a fresh tVMPreferences. fLines is declared
// first, so it is built before fVM and destroyed after it. Most expected titles below are these
// texts, sometimes with a colon added or dropped.
class tPreferencesCatalogueTest : public ::testing::Test
{
protected:
  // Entry 1 holds only a colon. "Channel:", "Message:" and "Number:" are expected with a colon,
  // while entries 4705 to 4707 have none. Title 126 is expected as "Channel", without the colon
  // that entry 120 carries.
  tProgStrLines fLines{{1, ":"},
                       {26, "Delete results"},
                       {120, "Channel:"},
                       {132, "Velocity:"},
                       {157, "Latency compensation"},
                       {162, "Transposing instrument"},
                       {191, "Repeat question"},
                       {195, "Insert tone"},
                       {205, "New question"},
                       {4705, "Channel"},
                       {4706, "Message"},
                       {4707, "Number"},
                       {4915, "Check for updates"}};
  tVMPreferences fVM;
};

TEST_F(tPreferencesCatalogueTest, NamesFollowTheTable)
{
  // The pairs run from the table's first ID, 100 ("None"), to its last, 218. The IDs 99 and 219
  // checked below lie just outside that range.
  const std::pair<int, const char*> cases[] = {{100, "None"},
                                               {101, "VocalRange"},
                                               {159, "GRPRemoteControl"},
                                               {161, "RemoteNewQuestionChannel"},
                                               {187, "RemoteInsertToneNumber"},
                                               {199, "ResetDeveloperSettings"},
                                               {211, "DeveloperUseLowLatencyInput"},
                                               {214, "LatencyCompensateInputKeyboard"},
                                               {218, "LatencyCompensateInputAudio"}};
  for (const auto& [id, name] : cases)
    EXPECT_EQ(PreferenceSettingIDName(id), QString::fromLatin1(name)) << id;
  // An ID outside 100..218 gives an empty QString rather than a name.
  EXPECT_EQ(PreferenceSettingIDName(99), QString());
  EXPECT_EQ(PreferenceSettingIDName(219), QString());
  // 100 has a name but is not a tag, so tags start at 101. 218, the last named ID, is still a tag.
  EXPECT_FALSE(IsPreferenceSettingTag(100));
  EXPECT_FALSE(IsPreferenceSettingTag(0));
  EXPECT_TRUE(IsPreferenceSettingTag(101));
  EXPECT_TRUE(IsPreferenceSettingTag(218));
}

TEST_F(tPreferencesCatalogueTest, TitlesOfSettingsAndOptions)
{
  tWarnCatcher warnings;
  // Option -100 asks for the setting's own title. IDs 102, 219 and 100 are expected to give an
  // empty title. The warning count at the end shows that these empty results raise no warning.
  const std::pair<int, const char*> titles[] = {{109, "Transposing instrument"},
                                                {126, "Channel"},      // without colon
                                                {142, "Velocity"},     // without colon
                                                {160, "New question"},
                                                {161, "Channel:"},     // plus colon
                                                {166, "Message:"},
                                                {187, "Number:"},
                                                {184, "Insert tone"},
                                                {192, "Delete results"},
                                                {195, "Check for updates..."},
                                                {212, "Show Rhythm Timing"},
                                                {214, "Keyboard - Latency compensation"},
                                                {102, ""},
                                                {219, ""},
                                                {100, ""}};
  for (const auto& [id, title] : titles)
    EXPECT_EQ(fVM.GetSettingIDTitleStr(id, -100), QString::fromUtf8(title)) << id;
  // Like -100, option -101 returns the setting's title.
  EXPECT_EQ(fVM.GetSettingIDTitleStr(109, -101), QStringLiteral("Transposing instrument"));
  // A larger option asks for the option title: no transposition for 0, not the setting's title.
  EXPECT_NE(fVM.GetSettingIDTitleStr(109, 0), QStringLiteral("Transposing instrument"));
  // Setting 126 has no title for option 3, so the result is empty, again without a warning.
  EXPECT_EQ(fVM.GetSettingIDTitleStr(126, 3), QString());
  EXPECT_EQ(warnings.Count(), 0);
}

TEST_F(tPreferencesCatalogueTest, DeveloperSwitchesOfferedExceptLowLatencyInput)
{
  tWarnCatcher warnings;
  // Every ID from 200 to 218 is offered except 211, DeveloperUseLowLatencyInput. None of these
  // queries warns.
  for (int id = 200; id <= 218; ++id)
    EXPECT_EQ(fVM.GetDeveloperSettingEnabled(id), id != 211) << id;
  EXPECT_EQ(warnings.Count(), 0);
  // 199 (ResetDeveloperSettings) is not a switch. The query returns false and warns once, naming
  // the ID as PreferenceSettingIDName spells it.
  EXPECT_FALSE(fVM.GetDeveloperSettingEnabled(199));
  ASSERT_EQ(warnings.Count(), 1);
  EXPECT_TRUE(warnings.Contains(QStringLiteral("Unsupported SettingID:ResetDeveloperSettings")));
}

TEST_F(tPreferencesCatalogueTest, RemoteMessageTitles)
{
  tWarnCatcher warnings;
  // A type goes through its setting to a title. For example, type 6 maps to setting 184 (per
  // MidiInRemoteMessageTypeToSettingsId in the values tests), and 184's title is "Insert tone".
  EXPECT_EQ(fVM.MidiInRemoteMessageTypeToSettingsIdTitleStr(0), QStringLiteral("New question"));
  EXPECT_EQ(fVM.MidiInRemoteMessageTypeToSettingsIdTitleStr(1), QStringLiteral("Repeat question"));
  EXPECT_EQ(fVM.MidiInRemoteMessageTypeToSettingsIdTitleStr(6), QStringLiteral("Insert tone"));
  EXPECT_EQ(warnings.Count(), 0);
  // Type 7 maps to setting 100, so the title is empty, and exactly one warning is raised.
  EXPECT_EQ(fVM.MidiInRemoteMessageTypeToSettingsIdTitleStr(7), QString());
  EXPECT_EQ(warnings.Count(), 1);
}

}  // namespace
