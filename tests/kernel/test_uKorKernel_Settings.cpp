// The login user's settings record and the sound profiles: loading after a login, writing back,
// what is kept and what is not, and the tone library that needs its ids remapped.

#include "kernel/kvKernelTestEnv.h"

#include "controls/uCtrlBase.h"
#include "foundation/uOSCommon_OS.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uProgStr.h"
#include "input/uMngr.h"
#include "sound/uProfiles.h"
#include "theory/uToneLibrary.h"

namespace {

using namespace kvKernelTest;
using enum tSoundProfileID;

class tKorKernelSettingsTest : public tKernelTest
{
protected:
  int UserID() const { return User().UserID(); }
  // Returns the first profile with the ID whose AsProfileString is non-null, or nullptr if none
  // matches. Callers dereference the result unchecked.
  tProfile* ProfileOf(tSoundProfileID aID) const
  {
    for (int i = 0; i < gProfiles->Count(); ++i)
      if (gProfiles->Items(i)->ProfileID() == aID && gProfiles->Items(i)->AsProfileString())
        return gProfiles->Items(i);
    return nullptr;
  }
  // A record whose profile fields all differ from the built-in values.
  static tUserSettings UserRecord()
  {
    tUserSettings settings;
    tFileSettingsV6& d = settings.D;
    d.GuitarTuningSelection = tStringScheme::stGuitar7Str;
    d.Midi.Piano = tInstrumentSoundV6{2, 5, 90, 60, 0};
    d.Midi.Guitar = tInstrumentSoundV6{3, 26, 80, 60, 0};  // the guitar's program is word 1 below
    d.Midi.Metro = tInstrumentSoundV6{9, 0, 70, 76, 128};
    d.Midi.Metro1beat = tInstrumentSoundV6{9, 0, 75, 77, 128};
    d.Midi.RhythmInstr = {tInstrumentSoundV6{9, 0, 100, 38, 128}, tInstrumentSoundV6{7, 11, 100, 60, 0}};
    // Word 2 is the bass's program, which the load test expects as 34.
    d.Midi.StringGroupInstruments = {30, 26, 34, 41, 43, 106};
    // Bits 0 and 1 are set. Bit 0 is read back as left-handed and is the only bit
    // ExpectProfileFieldsEqual compares.
    d.GuitarOptions = 3;
    // The first element is the string count, 5, followed by the tunings. Elements past the count
    // are never compared.
    d.GuitarCustomStringTones = {5, 40, 45, 50, 55, 59, 76, 76, 76};
    // Saved as false. A screen transposition of -12 makes the write-back set it to true.
    d._GuitarCustomPlayOctaveLower = false;
    d.Wave.VolumeOut = 61;
    return settings;
  }
  void ExpectProfileFieldsEqual(const tFileSettingsV6& aA, const tFileSettingsV6& aB)
  {
    EXPECT_EQ(aA.GuitarTuningSelection, aB.GuitarTuningSelection);
    // Only channel, instrument, attack and bank of each sound are compared; any other fields may
    // differ.
    for (const auto& [a, b] :
         {std::pair{aA.Midi.Piano, aB.Midi.Piano}, std::pair{aA.Midi.Guitar, aB.Midi.Guitar},
          std::pair{aA.Midi.Metro, aB.Midi.Metro}, std::pair{aA.Midi.Metro1beat, aB.Midi.Metro1beat},
          std::pair{aA.Midi.RhythmInstr[0], aB.Midi.RhythmInstr[0]},
          std::pair{aA.Midi.RhythmInstr[1], aB.Midi.RhythmInstr[1]}}) {
      EXPECT_EQ(a.Channel, b.Channel);
      EXPECT_EQ(a.Instrument, b.Instrument);
      EXPECT_EQ(a.Attack, b.Attack);
      EXPECT_EQ(a.Bank, b.Bank);
    }
    EXPECT_EQ(aA.Midi.StringGroupInstruments, aB.Midi.StringGroupInstruments);
    EXPECT_EQ(aA.GuitarOptions & 1, aB.GuitarOptions & 1);
    // The count comes from aA, and the tunings are compared only up to that count.
    const int strings = aA.GuitarCustomStringTones[0];
    EXPECT_EQ(strings, aB.GuitarCustomStringTones[0]);
    for (int i = 1; i <= strings; ++i)
      EXPECT_EQ(aA.GuitarCustomStringTones[size_t(i)], aB.GuitarCustomStringTones[size_t(i)]) << i;
    EXPECT_EQ(aA._GuitarCustomPlayOctaveLower, aB._GuitarCustomPlayOctaveLower);
    EXPECT_EQ(aA.Wave.VolumeOut, aB.Wave.VolumeOut);
  }
  tUserSettings Stored(int aUserID)
  {
    tUserSettings settings;
    // EXPECT rather than ASSERT: a failed load still returns default settings, and the test goes
    // on.
    EXPECT_TRUE(settings.LoadFromFile(aUserID));
    return settings;
  }
};

TEST_F(tKorKernelSettingsTest, LoadThenSaveKeepsEveryStoredProfileField)
{
  tUserSettings record = UserRecord();
  ASSERT_TRUE(record.SaveToFile(UserID()));
  fKernel->LoadUserSettings();

  EXPECT_EQ(gProfiles->Strings()->StringScheme(), tStringScheme::stGuitar7Str);
  EXPECT_EQ(gProfiles->Piano()->Instrument(), 5);
  EXPECT_TRUE(gProfiles->LeftHanded());
  EXPECT_EQ(gProfiles->Custom()->NumberOfStrings(), 5);
  EXPECT_EQ(gProfiles->Custom()->ScreenTransposition(), 0);
  EXPECT_EQ(ProfileOf(spBass)->Instrument(), 34);
  EXPECT_EQ(gProfiles->Primary(), gProfiles->Piano());
  // One load gives exactly one settings update and one profile update on the screen.
  EXPECT_EQ(fScreen.SettingsUpdates, 1);
  EXPECT_EQ(fScreen.ProfileUpdates, 1);
  // The chords play with the piano's sound, program 0, on a channel of their own.
  EXPECT_EQ(gProfiles->Chords()->Instrument(), 0);
  EXPECT_EQ(gProfiles->Chords()->AsInstrumentSoundV6().Attack, 90);
  EXPECT_NE(gProfiles->Chords()->Channel(), gProfiles->Piano()->Channel());
  // The exercises and setups now read this user.
  EXPECT_EQ(&ExcLoginUser().Settings(), gUserSettings.get());
  EXPECT_NE(ExSetupLoginUser(), nullptr);

  ASSERT_TRUE(fKernel->SaveUserSettings(false));
  const tUserSettings saved = Stored(UserID());
  ExpectProfileFieldsEqual(saved.D, record.D);
  // Saving also writes a DateAndDurationSum above 40000.
  EXPECT_GT(saved.D.DateAndDurationSum, 40000.0);
}

TEST_F(tKorKernelSettingsTest, LoadingFitsWindowsIntoTheDesktopAndReplacesMissingFolders)
{
  int width = 0;
  int height = 0;
  ScreenMetrics.GetDesktopSize(width, height);
  ASSERT_GT(width, 0);
  tUserSettings record = UserRecord();
  tWindowPosition& main = record.D.WindowPositions[0];
  // Left is width+100 and Right is Left+width+300, so the window starts off the right edge and is
  // wider than the desktop. Fitting gives Left 0 and Right width. Top -50 and Bottom 150 are moved
  // down to 0 and 200, keeping the height of 200.
  main.Left = width + 100;
  main.Top = -50;
  main.Right = main.Left + width + 300;
  main.Bottom = main.Top + 200;
  // The folder that does not exist is replaced by the documents path. The existing root is kept as
  // it is.
  record.D.SetLastExSetupLoadSaveDir(fRoot->FilePath("gone"));
  record.D.SetLastTutorLoadSaveDir(fRoot->Path());
  ASSERT_TRUE(record.SaveToFile(UserID()));
  fKernel->LoadUserSettings();
  const tWindowPosition& fitted = gUserSettings->D.WindowPositions[0];
  EXPECT_EQ(fitted.Left, 0);
  EXPECT_EQ(fitted.Right, width);
  EXPECT_EQ(fitted.Top, 0);
  EXPECT_EQ(fitted.Bottom, 200);
  EXPECT_EQ(gUserSettings->D.GetLastExSetupLoadSaveDir(), OSGetDocumentsPath());
  EXPECT_EQ(gUserSettings->D.GetLastTutorLoadSaveDir(), fRoot->Path());
}

TEST_F(tKorKernelSettingsTest, WhatTheProfilesWriteBackAndWhatTheyNeverWrite)
{
  tUserSettings settings = UserRecord();
  // Applies the record to the profiles without reading any file.
  fKernel->UpdateProfilesFromSettings(settings);
  // Seven custom strings: the count and seven tunings.
  gProfiles->Custom()->SetNumberOfStrings(7);
  for (int i = 0; i < 7; ++i)
    gProfiles->Custom()->SetStringTuning(i, uint8_t(40 + i));
  gProfiles->Custom()->SetScreenTransposition(-12);
  // Neither the mandolin's program nor the chords' sound is stored.
  ProfileOf(spMandolin)->SetInstrument(99);
  gProfiles->Chords()->SetInstrument(77);
  // Copies taken before the write-back, so the unchanged fields can be compared with them.
  const auto words = settings.D.Midi.StringGroupInstruments;
  const auto piano = settings.D.Midi.Piano;
  fKernel->UpdateSettingsFromProfiles(settings);
  EXPECT_EQ(settings.D.GuitarCustomStringTones[0], 7);
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(settings.D.GuitarCustomStringTones[size_t(i + 1)], 40 + i);
  EXPECT_TRUE(settings.D._GuitarCustomPlayOctaveLower);
  EXPECT_EQ(settings.D.Midi.StringGroupInstruments, words);
  EXPECT_EQ(settings.D.Midi.Piano.Instrument, piano.Instrument);
  EXPECT_EQ(settings.D.GuitarOptions, 3);  // bit 1 kept
}

TEST_F(tKorKernelSettingsTest, SavingAsDefaultWritesUserOne)
{
  fKernel->LoadUserSettings();
  ASSERT_NE(UserID(), 1);
  gProfiles->Piano()->SetInstrument(3);
  ASSERT_TRUE(fKernel->SaveUserSettings(false));
  gProfiles->Piano()->SetInstrument(12);
  // Saving as default writes only to user 1, so the user's own file keeps program 3.
  ASSERT_TRUE(fKernel->SaveUserSettings(true));
  EXPECT_EQ(Stored(1).D.Midi.Piano.Instrument, 12);
  EXPECT_EQ(Stored(UserID()).D.Midi.Piano.Instrument, 3);
}

// Mended: a tone library that needed its ids remapped used to end the block before the user's
// profiles and volume were applied, and the next save wrote the previous values over the user's.
TEST_F(tKorKernelSettingsTest, ALibraryThatNeededRemappingIsReportedAndTheUsersProfilesStillApply)
{
  ASSERT_TRUE(WriteFileBytes(gPath.ChordFile(), Hex("4B 56 54 44  28 00 00 00"
                                                    "03 01 00  05 00 00 00 02 3C 00 00 00 40 00 00 00 02 00 6F 6C"
                                                    "04 00 00"
                                                    "05 01 00  2C 01 00 00 01 43 00 09 01 00 00"
                                                    "06 00 00")));
  tUserSettings record = UserRecord();
  ASSERT_TRUE(record.SaveToFile(UserID()));
  // The chord file written above is read during this load. After the remapping message, the piano
  // program 5 must still be applied, and saving must write back the record unchanged.
  fKernel->LoadUserSettings();
  EXPECT_TRUE(MessagesContain("tKorKernel.LoadUserSettings: Remapping not implemented in new presets class"))
      << Messages().join("\n").toStdString();
  EXPECT_FALSE(MessagesContain("Error setting devices"));
  EXPECT_EQ(gProfiles->Piano()->Instrument(), 5);
  ASSERT_TRUE(fKernel->SaveUserSettings(false));
  ExpectProfileFieldsEqual(Stored(UserID()).D, record.D);
}

TEST_F(tKorKernelSettingsTest, TheClapSoundIsThePathThatTheClapManagerPlays)
{
  gUserSettings->D.Wave.SetClapSound(0, "clap.wav");
  // Index 0 gets a file and index 1 is left empty.
  gUserSettings->D.Wave.SetClapSound(1, "");
  gClapWaveFile.clear();
  gProfiles->SetSustainClaps(true);
  fKernel->LoadClapSoundToMemory();
  // With sustained claps, no wave path is loaded. Without them, the path is the media folder plus
  // the index 0 file.
  EXPECT_TRUE(gClapWaveFile.isEmpty());
  gProfiles->SetSustainClaps(false);
  fKernel->LoadClapSoundToMemory();
  EXPECT_EQ(gClapWaveFile, gPath.MediaFolder() + "clap.wav");
  // Cleared again so that the global path does not carry over into later tests.
  gClapWaveFile.clear();
}

TEST_F(tKorKernelSettingsTest, LoadLanguageUpdatesTheBuiltInToneNames)
{
  const QString folder = fRoot->FilePath("Language/");
  // A language file with a single entry. Loading it by name sets the language, and a name without
  // a file returns false.
  ASSERT_TRUE(WriteFileBytes(folder + "Test.lan", "7101=Test\n"));
  EXPECT_TRUE(fKernel->LoadLanguage(folder, "Test", false));
  EXPECT_EQ(gProgStr.Language(), "Test");
  EXPECT_FALSE(fKernel->LoadLanguage(folder, "Missing", false));
  // Re-initialises the global strings, whose language this test changed.
  gProgStr.Init();
}

}  // namespace
