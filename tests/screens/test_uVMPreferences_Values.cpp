// The preferences' values and applying them, over the kernel with a local login user.
#include "screens/setup/uVMPreferences.h"

#include "kernel/kvKernelTestEnv.h"
#include "foundation/uDeveloperSettings.h"
#include "foundation/uOSCommon_Notify.h"
#include "support/kvProgStrLines.h"
#include "support/kvWarnCatcher.h"
#include "users/uUserPreferences.h"

#include <QFile>

namespace {

using enum tPreferenceSettingID;

// Kernel fixture that counts gnyPreferencesChanged broadcasts and holds a silenced tVMPreferences
// prepared for showing. The listener is registered before the view model exists, so every
// broadcast it causes is counted.
class tPreferencesValuesTest : public kvKernelTest::tKernelTest
{
protected:
  void SetUp() override
  {
    kvKernelTest::tKernelTest::SetUp();
    tGUINotify::AddNotifyEvent(tGUINotifyEvent(this, [this](tSender, tGUINotifyEventType aType) {
                                 if (aType == tGUINotifyEventType::gnyPreferencesChanged)
                                   ++fPreferencesChanged;
                               }),
                               QStringLiteral("test"));
    fVM = std::make_unique<tVMPreferences>();
    fVM->SetSilence(true);
    fVM->PrepareToShow();
  }
  void TearDown() override
  {
    // The handler captures this, so it is removed before the fixture is destroyed.
    tGUINotify::RemoveNotifyEvent(tGUINotifyEvent(this, nullptr));
    fVM.reset();
    // The developer settings are global, so they are reset to keep one test's switches out of the
    // next test.
    gDeveloperSettings.Reset();
    kvKernelTest::tKernelTest::TearDown();
  }
  // A hint counts whether it came as a dialog or as a message.
  bool Hinted(const QString& aText) const
  {
    for (const auto& call : fDialogs.Calls())
      if (call.Text.contains(aText))
        return true;
    return MessagesContain(aText);
  }
  int IntOf(tPreferenceSettingID aID) const { return fVM->GetSettingInteger(int(aID)); }
  void SetInt(tPreferenceSettingID aID, int aValue) { fVM->SetSettingInteger(int(aID), aValue); }

  tProgStrLines fLines{{5016, "Restart to use the new language"}, {5019, "Restart to use the developer settings"}};
  std::unique_ptr<tVMPreferences> fVM;
  int fPreferencesChanged = 0;
};

TEST_F(tPreferencesValuesTest, ChannelsAreStoredOneLower)
{
  // Channels are shown one higher than stored: 10 becomes profile channel 9 and reads back as 10.
  // Setting another value of the same profile leaves the channel alone.
  SetInt(KeyboardChannel, 10);
  EXPECT_EQ(fVM->Settings().GetSoundProfile(tSoundProfileID::spPiano).Channel, 9);
  EXPECT_EQ(IntOf(KeyboardChannel), 10);
  SetInt(KeyboardAttack, 77);
  EXPECT_EQ(IntOf(KeyboardAttack), 77);
  EXPECT_EQ(IntOf(KeyboardChannel), 10);
}

TEST_F(tPreferencesValuesTest, RemoteChannelZeroListensOnAllChannelsAndReachesTheLiveSettings)
{
  // Remote channels are also stored one lower, but they read back as stored. So 5 reads 4, and 0
  // reads -1 and sets the all-channels flag, while the channel bits still hold 4.
  SetInt(RemoteStopChannel, 5);
  EXPECT_EQ(IntOf(RemoteStopChannel), 4);
  const int index = fVM->SettingsIdToMidiInRemoteMessageIndex(int(RemoteStopChannel));
  ASSERT_GE(index, 0);
  SetInt(RemoteStopChannel, 0);
  EXPECT_EQ(IntOf(RemoteStopChannel), -1);
  const tMidiInRemoteMessage& working = fVM->Settings().D.Midi.MidiInRemoteMessages[size_t(index)];
  EXPECT_TRUE(working.GetAllChannels());
  EXPECT_EQ(working.GetChannel(), 4);  // the channel bits keep their value
  // Working and live settings hold the same message data after each change, so remote changes
  // reach gUserSettings at once.
  EXPECT_EQ(gUserSettings->D.Midi.MidiInRemoteMessages[size_t(index)].Data, working.Data);

  fVM->SetSettingBool(int(RemoteStop), true);
  EXPECT_TRUE(fVM->GetSettingBool(int(RemoteStop)));
  EXPECT_TRUE(gUserSettings->D.Midi.MidiInRemoteMessages[size_t(index)].GetEnabled());
  SetInt(RemoteStopNumber, 64);
  EXPECT_EQ(IntOf(RemoteStopNumber), 64);
  SetInt(RemoteStopType, 1);
  EXPECT_EQ(IntOf(RemoteStopType), 1);
  // Type 1 is kept, but 5 is not and reads back as 0.
  SetInt(RemoteStopType, 5);
  EXPECT_EQ(IntOf(RemoteStopType), 0);
}

TEST_F(tPreferencesValuesTest, StringsPrimaryProfileSetsTheTransposition)
{
  // Choosing guitar sets the transposition to -12 and the strings flag. Going back to piano
  // restores 0, while StringsProfileID keeps the guitar.
  SetInt(PrimaryProfile, int(tSoundProfileID::spGuitar));
  EXPECT_EQ(IntOf(TransposingInstrument), -12);
  EXPECT_TRUE(fVM->Settings().D.PrimaryProfileIsStrings);
  SetInt(PrimaryProfile, int(tSoundProfileID::spPiano));
  EXPECT_EQ(IntOf(TransposingInstrument), 0);
  EXPECT_FALSE(fVM->Settings().D.PrimaryProfileIsStrings);
  EXPECT_EQ(fVM->StringsProfileID(), tSoundProfileID::spGuitar);

  SetInt(PrimaryProfile, int(tSoundProfileID::spGuitar));
  // A transposition chosen by the user, -2, survives the switch back to piano; only the automatic
  // -12 is undone.
  SetInt(TransposingInstrument, -2);
  SetInt(PrimaryProfile, int(tSoundProfileID::spPiano));
  EXPECT_EQ(IntOf(TransposingInstrument), -2);
}

TEST_F(tPreferencesValuesTest, AltCloudURLWritesTheCommonFileOnlyOnChange)
{
  const QString file = gPath.CommonFile();
  const bool before = fVM->GetSettingBool(int(AltCloudURL));
  // Each change writes the common file and sets its option 3. The file is then deleted and the
  // same value set again, to show that an unchanged value causes no write.
  fVM->SetSettingBool(int(AltCloudURL), !before);
  EXPECT_EQ(gFileCommonV7.GetOption(3), !before);
  ASSERT_TRUE(QFile::exists(file));
  ASSERT_TRUE(QFile::remove(file));
  fVM->SetSettingBool(int(AltCloudURL), !before);
  EXPECT_FALSE(QFile::exists(file));
  fVM->SetSettingBool(int(AltCloudURL), before);
  EXPECT_TRUE(QFile::exists(file));
  EXPECT_EQ(gFileCommonV7.GetOption(3), before);
}

TEST_F(tPreferencesValuesTest, SummariesFollowTheWorkingValues)
{
  SetInt(TransposingInstrument, -2);
  // Summaries are option titles of the working values. For example, transposition -2 gives the
  // title of option -2, and the GRPStaff group shows the title of StaffJazzFont option 1.
  EXPECT_EQ(fVM->GetSettingIDSettingStr(int(TransposingInstrument)), fVM->GetSettingIDTitleStr(int(TransposingInstrument), -2));
  SetInt(StaffJazzFont, 1);
  EXPECT_EQ(fVM->GetSettingIDSettingStr(int(GRPStaff)), fVM->GetSettingIDTitleStr(int(StaffJazzFont), 1));
  SetInt(VocalRange, int(tToneRangeOption::trCustom));
  SetInt(CustomRangeLo, 48);
  SetInt(CustomRangeHi, 72);
  // A custom range summary is the option title and ": ", then a range containing " - ", then a
  // closing bracket. GRPAudio has no summary.
  const QString custom = fVM->GetSettingIDSettingStr(int(VocalRange));
  EXPECT_TRUE(custom.startsWith(fVM->GetSettingIDTitleStr(int(VocalRange), int(tToneRangeOption::trCustom)) + ": "))
    << custom.toStdString();
  EXPECT_TRUE(custom.contains(QStringLiteral(" - "))) << custom.toStdString();
  EXPECT_TRUE(custom.endsWith(QStringLiteral(")"))) << custom.toStdString();
  EXPECT_EQ(fVM->GetSettingIDSettingStr(int(GRPAudio)), QString());
}

TEST_F(tPreferencesValuesTest, UnsupportedIdsWarnWithTheirName)
{
  tWarnCatcher warnings;
  // Unsupported lookups return -1, false or spNone and warn with the setting's name. Both
  // developer pairs fit ID minus 198 (for example, 212 gives 13), and remote type 7 maps to 100.
  EXPECT_EQ(IntOf(GRPAudio), -1);
  EXPECT_TRUE(warnings.Contains(QStringLiteral("tVMPreferences.GetSettingInteger: Unsupported SettingID:GRPAudio")));
  EXPECT_FALSE(fVM->GetSettingBool(int(VocalRange)));
  EXPECT_TRUE(warnings.Contains(QStringLiteral("Unsupported SettingID:VocalRange")));
  EXPECT_EQ(fVM->SettingIDToProfileID(int(Language)), tSoundProfileID::spNone);
  EXPECT_TRUE(warnings.Contains(QStringLiteral("SettingID:Language not in cSoundProfileSettings")));
  EXPECT_EQ(fVM->SettingIDToDeveloperSettingsID(199), 1);
  EXPECT_EQ(fVM->SettingIDToDeveloperSettingsID(212), 13);
  EXPECT_EQ(fVM->MidiInRemoteMessageTypeToSettingsId(6), 184);
  EXPECT_EQ(fVM->MidiInRemoteMessageTypeToSettingsId(7), 100);
}

TEST_F(tPreferencesValuesTest, ClosingUntouchedSavesNothingAndShowsNothing)
{
  // A separate copy is taken through Assign, so the comparison below catches any change made by
  // closing.
  const tUserSettings before = [] {
    tUserSettings s;
    s.Assign(*gUserSettings);
    return s;
  }();
  fVM->ApplyChangesOnClose();
  EXPECT_EQ(fPreferencesChanged, 0);
  EXPECT_FALSE(Hinted(QStringLiteral("Restart")));
  EXPECT_TRUE(gUserSettings->IsEqual(before));
}

TEST_F(tPreferencesValuesTest, TranspositionOnlySavesTheSettingsAndBroadcastsOnce)
{
  SetInt(TransposingInstrument, -2);
  // Closing saves the change to the user's file, which is checked by loading it afresh, and
  // broadcasts exactly once.
  fVM->ApplyChangesOnClose();
  EXPECT_EQ(fPreferencesChanged, 1);
  EXPECT_EQ(gUserSettings->D._TransposingInstrument, -2);
  tUserSettings stored;
  ASSERT_TRUE(stored.LoadFromFile(User().UserID()));
  EXPECT_EQ(stored.D._TransposingInstrument, -2);
  EXPECT_FALSE(Hinted(QStringLiteral("Restart")));
}

TEST_F(tPreferencesValuesTest, DeveloperOnlyHintsAndWritesTheFile)
{
  fVM->SetSettingBool(int(DeveloperShowRhythmTiming), true);
  // A developer change alone hints a restart and writes ShowRhythmTiming=true to the file, but
  // does not broadcast.
  fVM->ApplyChangesOnClose();
  EXPECT_EQ(fPreferencesChanged, 0);
  EXPECT_TRUE(Hinted(QStringLiteral("Restart to use the developer settings")));
  QFile file(gPath.DeveloperSettingsFile());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(QStringLiteral("ShowRhythmTiming=true")));
}

TEST_F(tPreferencesValuesTest, LanguageHintWinsOverTheDeveloperHint)
{
  // The language is changed directly through the user preferences. When both changed, only the
  // language hint is shown, and one broadcast is still sent.
  fVM->User().Preferences().SetLanguage(QStringLiteral("Deutsch"));
  fVM->SetSettingBool(int(DeveloperShowRhythmTiming), true);
  fVM->ApplyChangesOnClose();
  EXPECT_TRUE(Hinted(QStringLiteral("Restart to use the new language")));
  EXPECT_FALSE(Hinted(QStringLiteral("Restart to use the developer settings")));
  EXPECT_EQ(fPreferencesChanged, 1);
  EXPECT_EQ(User().Preferences().Language(), QStringLiteral("Deutsch"));
}

TEST_F(tPreferencesValuesTest, OnExitSavesWithoutHintOrBroadcast)
{
  SetInt(TransposingInstrument, 3);
  fVM->SetSettingBool(int(DeveloperShowRhythmTiming), true);
  // On exit the transposition is still saved, but no broadcast or restart hint follows, even with
  // a developer change.
  fVM->ApplyChangesOnExit();
  EXPECT_EQ(fPreferencesChanged, 0);
  EXPECT_FALSE(Hinted(QStringLiteral("Restart")));
  tUserSettings stored;
  ASSERT_TRUE(stored.LoadFromFile(User().UserID()));
  EXPECT_EQ(stored.D._TransposingInstrument, 3);
}

}  // namespace
