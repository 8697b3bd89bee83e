// The preferences' choice lists, device changes, actions and information texts, over the kernel
// with a local login user, fake MIDI ports and the small sound bank as default synthesiser.
#include "screens/setup/uVMPreferences.h"

#include "foundation/uDeveloperSettings.h"
#include "foundation/uOSCommon_Paths.h"
#include "screens/kvPreferencesFixture.h"
#include "sound/uMidi.h"
#include "sound/uMidiDevices.h"
#include "sound/uMidiOut.h"
#include "support/kvProgStrLines.h"
#include "support/kvWarnCatcher.h"
#include "users/kvResultsTreeFixtures.h"
#include "users/uLoginUser.h"
#include "users/uResults_Lists.h"

#include <QDir>
#include <QFile>

namespace {

using enum tPreferenceSettingID;

using tPreferencesListsTest = kvPreferencesTest::tPreferencesTest;
using kvPreferencesTest::cBankName;

// Every stored buffer size yields the same list of two entries, 256 then 512 samples; only the
// selected index varies. 0 and -1 select the first entry, 512 selects index 1, and 1024, which is
// not offered, gives -1.
TEST_F(tPreferencesListsTest, BufferSizeSelectsItsEntry)
{
  const struct
  {
    int Stored;
    int Selected;
  } cases[] = {{1024, -1}, {0, 0}, {-1, 0}, {256, 0}, {512, 1}};
  for (const auto& c : cases) {
    gClientSettings->FluidBufferSize = c.Stored;
    // The index starts at -2, which no case expects, so each case proves that List wrote it.
    int selected = -2;
    const tPreferenceChoiceList list = List(AudioBuffersize, selected);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Value, 256);
    EXPECT_EQ(list[1].Text, "512 samples");
    EXPECT_EQ(selected, c.Selected) << c.Stored;
  }
}

TEST_F(tPreferencesListsTest, RemoteNumbersFollowTheMessageType)
{
  int selected = -2;
  // With type 1, entries carry a name only where one exists. For example, 63 stays plain while 64
  // reads "64 - Sustain". The stored 64 is the selected entry.
  fVM->SetSettingInteger(int(RemoteStopType), 1);
  fVM->SetSettingInteger(int(RemoteStopNumber), 64);
  tPreferenceChoiceList list = List(RemoteStopNumber, selected);
  ASSERT_EQ(list.size(), 128u);
  EXPECT_EQ(list[63].Text, "63");
  EXPECT_EQ(list[64].Text, "64 - Sustain");
  EXPECT_EQ(selected, 64);

  // Type 0 also gives 128 entries, and entry 60 carries a " - " suffix.
  fVM->SetSettingInteger(int(RemoteStopType), 0);
  list = List(RemoteStopNumber, selected);
  ASSERT_EQ(list.size(), 128u);
  EXPECT_TRUE(list[60].Text.startsWith("60 - ")) << list[60].Text.toStdString();

  // The channel list has 17 entries: "*" first, then 16 more. A stored 0 selects the "*" entry.
  fVM->SetSettingInteger(int(RemoteStopChannel), 0);
  list = List(RemoteStopChannel, selected);
  ASSERT_EQ(list.size(), 17u);
  EXPECT_EQ(list[0].Text, "*");
  EXPECT_EQ(selected, 0);

  // A stored type 3 has no numbers.
  const int index = fVM->SettingsIdToMidiInRemoteMessageIndex(int(RemoteStopNumber));
  // Type 0 was stored above, so ORing 3 into the bits from 12 up makes the type read back as 3, as
  // the warning shows. The write goes straight into the working settings because SetSettingInteger
  // turns an unsupported type into 0 (type 5 reads back as 0 in the values tests).
  fVM->Settings().D.Midi.MidiInRemoteMessages[size_t(index)].Data |= 3u << 12;
  tWarnCatcher warnings;
  list = List(RemoteStopNumber, selected);
  // An unsupported type gives an empty list, selection -1 and a warning naming both the type and
  // the setting.
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(selected, -1);
  EXPECT_TRUE(warnings.Contains("Unsupported GetMidiInMessageType:3 SettingID:RemoteStopNumber"));
}

TEST_F(tPreferencesListsTest, ClapSoundsByPercussionDevice)
{
  ASSERT_NE(gSoundFonts, nullptr) << "the small bank is needed";
  int selected = -2;
  // With the small bank as percussion device, the list holds 61 named sounds, from "High Q" (value
  // 27) to "Open Surdo", and some entry is selected.
  tPreferenceChoiceList list = List(ClapInstrument, selected);
  ASSERT_EQ(list.size(), 61u);
  EXPECT_EQ(list.front().Text, "High Q");
  EXPECT_EQ(list.front().Value, 27);
  EXPECT_EQ(list.back().Text, "Open Surdo");
  EXPECT_GE(selected, 0);

  // A device is chosen by name with no entry object. With "Ext" as percussion device, the clap
  // list becomes all 128 numbers, and 0 has an empty name.
  fVM->SetStringListOption(int(MidiOutDevicePerc), "Ext", nullptr);
  ASSERT_EQ(Outputs()->PercussionDevice()->DeviceName(), "Ext");
  list = List(ClapInstrument, selected);
  ASSERT_EQ(list.size(), 128u);
  EXPECT_EQ(list[0].Text, "0 - ");
  EXPECT_EQ(list[36].Text, "36 - Bass Drum 1");
  // Passing the entry stores its Value, 36. The GRPProfileClap summary then shows that entry's
  // text.
  fVM->SetStringListOption(int(ClapInstrument), list[36].Text, &list[36]);
  EXPECT_EQ(fVM->GetSettingInteger(int(ClapInstrument)), 36);
  EXPECT_EQ(fVM->GetSettingIDSettingStr(int(GRPProfileClap)), "36 - Bass Drum 1");

  // An entry without an integer object changes nothing.
  tWarnCatcher warnings;
  // ClapInstrument needs the entry object. With nullptr, the value stays 36 and a warning names
  // the setting.
  fVM->SetStringListOption(int(ClapInstrument), "x", nullptr);
  EXPECT_EQ(fVM->GetSettingInteger(int(ClapInstrument)), 36);
  EXPECT_TRUE(warnings.Contains("not tIntObject SettingID:ClapInstrument"));
}

TEST_F(tPreferencesListsTest, APitchPortThatWillNotOpenFallsBackToTheDefaultSynthesiser)
{
  ASSERT_NE(gSoundFonts, nullptr);
  // "Ext" is opened first and both channels are moved off their defaults so that the fallback's
  // effects show. Silence is turned off so it can be checked afterwards, and ClearSent limits the
  // "Ext" check to what the failed switch sends.
  fVM->SetStringListOption(int(MidiOutDevicePitch), "Ext", nullptr);
  fVM->SetSettingInteger(int(KeyboardChannel), 5);
  fVM->SetSettingInteger(int(FingerboardChannel), 6);
  fVM->SetSilence(false);
  fPlayer->System.ClearSent();

  // Opening "Broken" fails, so both messages appear and the default synthesiser takes over. The
  // channels return to the piano and guitar defaults, each read back one higher than stored.
  fVM->SetStringListOption(int(MidiOutDevicePitch), "Broken", nullptr);
  EXPECT_TRUE(Shown("Error opening MIDI device: Broken"));
  EXPECT_TRUE(Shown("Falling back to: " + cBankName));
  EXPECT_EQ(fVM->GetSettingInteger(int(KeyboardChannel)),
            tProfiles::GetDefaultProfileValues(tSoundProfileID::spPiano).Channel + 1);
  EXPECT_EQ(fVM->GetSettingInteger(int(FingerboardChannel)),
            tProfiles::GetDefaultProfileValues(tSoundProfileID::spGuitar).Channel + 1);
  EXPECT_FALSE(fVM->Silence());
  EXPECT_TRUE(fPlayer->System.SentTo("Ext").empty());
  int selected = -2;
  const tPreferenceChoiceList list = List(MidiOutDevicePitch, selected);
  ASSERT_GE(selected, 0);
  EXPECT_EQ(list[size_t(selected)].Text, cBankName);
  EXPECT_FALSE(fVM->AllowShowSetting(int(KeyboardChannel)));
}

TEST_F(tPreferencesListsTest, AnInputPortThatWillNotOpenLeavesTheInput)
{
  // The input is started first. This lets the test show that the failed switch leaves "Keys"
  // selected, started and owned by the preferences caller.
  gMidi->Input()->Start(cPreferencesMidiInCaller);
  ASSERT_EQ(gMidi->Input()->SelectedDevice()->DeviceName(), "Keys");
  fVM->SetStringListOption(int(MidiInDevice), "DeadIn", nullptr);
  EXPECT_TRUE(Shown("Error opening MIDI input device: DeadIn"));
  ASSERT_NE(gMidi->Input()->SelectedDevice(), nullptr);
  EXPECT_EQ(gMidi->Input()->SelectedDevice()->DeviceName(), "Keys");
  EXPECT_TRUE(gMidi->Input()->SelectedDevice()->Started());
  EXPECT_EQ(gMidiInIndex, cPreferencesMidiInCaller);
  gMidi->Input()->Stop();
}

TEST_F(tPreferencesListsTest, DeletingResultsAsksWithTheCount)
{
  // No results: the question shows 0, and No changes nothing.
  fDialogs.AddModalResult(mrNo);
  // The modal answer is registered before DeleteResults asks. Answering No leaves a single dialog:
  // the confirmation question with a count of 0.
  fVM->DeleteResults();
  ASSERT_EQ(fDialogs.Count(), 1);
  EXPECT_TRUE(fDialogs.Last().Text.startsWith("Delete 0 results?\r\nThis cannot be undone."))
      << fDialogs.Last().Text.toStdString();
  EXPECT_TRUE(fDialogs.Last().Text.contains("All results of this user"));
  EXPECT_EQ(fDialogs.Last().DlgType, tMsgDlgType::mtConfirmation);

  // One stored result: Yes deletes it and hints the count.
  tResultsLoginUser& results = *gResultsLoginUser;
  AddResult(results, {.Score = 80, .Date = std::floor(gClock().Now())});
  // Saved so that the result exists on disk as well as in memory before it is deleted.
  ASSERT_TRUE(results.SaveAllResults(false));
  fDialogs.AddModalResult(mrYes);
  fVM->DeleteResults();
  // Three dialogs in all: the first question, this question and one more raised after Yes.
  ASSERT_EQ(fDialogs.Count(), 3);
  EXPECT_TRUE(fDialogs.Calls()[1].Text.startsWith("Delete 1 results?")) << fDialogs.Calls()[1].Text.toStdString();
  EXPECT_TRUE(Shown("1 results deleted"));
  EXPECT_EQ(results.Count(), 0);
}

TEST_F(tPreferencesListsTest, DeletionsThatBothFailKeepTheList)
{
  tResultsLoginUser& results = *gResultsLoginUser;
  AddResult(results, {.Score = 80, .Date = std::floor(gClock().Now())});
  // The results file is a folder with something in it: it can be neither rewritten nor deleted.
  QFile::remove(results.Filename());
  // mkpath on a child path creates a folder under the results file's name and makes that folder
  // non-empty.
  ASSERT_TRUE(QDir().mkpath(results.Filename() + "/inside"));
  fDialogs.AddModalResult(mrYes);
  fVM->DeleteResults();
  // Shown matches part of a text, so this check rules out a deletion hint with any count. The
  // in-memory result is kept.
  EXPECT_FALSE(Shown("results deleted"));
  EXPECT_EQ(results.Count(), 1);
}

TEST_F(tPreferencesListsTest, ResetHintsByDeveloperFile)
{
  // Reset sets refresh, shows a hint and restores defaults: transposition 0, and FluidBufferSize
  // -1, which selects the first buffer entry.
  fVM->SetSettingInteger(int(TransposingInstrument), -2);
  bool refresh = false;
  fVM->FunctionButtonClick(int(ResetSettings), refresh);
  EXPECT_TRUE(refresh);
  EXPECT_TRUE(Shown("Settings reset"));
  EXPECT_EQ(gUserSettings->D._TransposingInstrument, 0);
  EXPECT_EQ(gClientSettings->FluidBufferSize, -1);

  fVM->SetSettingBool(int(DeveloperShowRhythmTiming), true);
  bool changed = false;
  // Writes the developer settings file so that the second reset has a file to delete. That reset
  // then hints a restart.
  gDeveloperSettings.SaveIfModified(changed, true, true);
  ASSERT_TRUE(QFile::exists(gPath.DeveloperSettingsFile()));
  fVM->FunctionButtonClick(int(ResetSettings), refresh);
  EXPECT_TRUE(Shown("Restart to use the developer settings"));
  EXPECT_FALSE(QFile::exists(gPath.DeveloperSettingsFile()));
}

TEST_F(tPreferencesListsTest, ClearingTheCloudCacheHints)
{
  tProgStrLines lines{{4833, "Cache cleared"}, {4834, "Cache not cleared"}};
  const QString folder = gPath.SharedRootFolder() + "CloudCache/";
  ASSERT_TRUE(WriteFileBytes(folder + "user/cached.da7", "x"));
  // refresh starts true, so the test proves that the click clears it.
  bool refresh = true;
  fVM->FunctionButtonClick(int(ClearCloudCache), refresh);
  EXPECT_FALSE(refresh);
  EXPECT_TRUE(Shown("Cache cleared"));
  EXPECT_FALSE(Shown("Cache not cleared"));
  EXPECT_FALSE(QFile::exists(folder + "user/cached.da7"));
}

TEST_F(tPreferencesListsTest, InformationTexts)
{
  // Single letters make the order visible. The credits come out as entries 4846, 4848, 4842, 4844
  // and 4850, each after a blank line, then 4851 and 4852 as "- " items.
  tProgStrLines lines{{4842, "C"}, {4844, "D"}, {4846, "A"}, {4848, "B"}, {4850, "E"}, {4851, "F"}, {4852, "G"}};
  EXPECT_EQ(fVM->GetCreditsStr(), "\r\nA\r\n\r\nB\r\n\r\nC\r\n\r\nD\r\n\r\nE\r\n- F\r\n- G\r\n\r\n");
  const QString version = fVM->GetVersionInfoStr();
  // Seven rows: an empty first row, then the Qt, Skia and FluidSynth rows. Because the text ends
  // in three CRLFs, three empty rows follow them.
  const QStringList rows = version.split("\r\n");
  ASSERT_EQ(rows.size(), 7) << version.toStdString();
  EXPECT_EQ(rows[0], "");
  EXPECT_TRUE(rows[1].startsWith("Qt:         ")) << rows[1].toStdString();
  EXPECT_EQ(rows[2], "Skia:       6.3.0");
  EXPECT_TRUE(rows[3].startsWith("FluidSynth: ")) << rows[3].toStdString();
  EXPECT_NE(rows[3], "FluidSynth: -");
  EXPECT_TRUE(version.endsWith("\r\n\r\n\r\n"));
  // The build text ends in " BETA 64bit". AboutBuildLabel is static and needs no instance.
  EXPECT_TRUE(fVM->GetAboutBuildStr().endsWith(" BETA 64bit"));
  EXPECT_EQ(tVMPreferences::AboutBuildLabel(), "Korvane build");
}

}  // namespace
