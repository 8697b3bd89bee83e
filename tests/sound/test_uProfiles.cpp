/*
 * Tests single sound profiles (written-to-sounding tones, velocities, MIDI words, out-of-range
 * values), string and custom string profiles, and the tProfiles collection. The collection tests
 * build a fresh tProfiles under a temporary root for each test. gProgStr is global state: each
 * test that sets lines or loads a language calls gProgStr.Init() at its end, so later tests see
 * the default strings.
 */
#include "sound/uProfiles.h"

#include "foundation/uProgStr.h"
#include "kvFakeMidiSystem.h"
#include "sound/uMidiDevices.h"
#include "support/kvRecordingDialogs.h"
#include "support/kvTempRoot.h"
#include "support/kvWarnCatcher.h"
#include "theory/uNote.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

using enum tSoundProfileID;
using enum tStringScheme;
using enum tMainProfileID;

// Builds a sound from plain ints in the order channel, program, attack, tone, bank, narrowing each
// to int16_t.
tInstrumentSoundV6 Sound(int aChannel, int aProgram, int aAttack, int aTone, int aBank)
{
  tInstrumentSoundV6 sound;
  sound.SetValues(int16_t(aChannel), int16_t(aProgram), int16_t(aAttack), int16_t(aTone), int16_t(aBank));
  return sound;
}

TEST(tProfileTest, ConversionsFoldIntoTheMidiRange)
{
  // Out-of-range tones fold by whole octaves: 140 loses 24 to reach 116, -13 gains 24 to reach 11,
  // while 64 already fits and is kept.
  const std::pair<int, int> fits[] = {{128, 116}, {139, 127}, {140, 116}, {-1, 11}, {-12, 0}, {-13, 11}, {64, 64}};
  for (auto [tone, fitted] : fits)
    EXPECT_EQ(FitToMidiRange(tone), fitted) << tone;

  tProfile piano(spPiano, Sound(0, 0, 95, 60, 0));
  struct tCase
  {
    int Transposition, Written, Sounding;
  };
  // The transposition is added and then folded: 125 + 7 = 132, less 12 gives 120; 2 - 5 = -3, plus
  // 12 gives 9.
  for (const tCase c : {tCase{0, 60, 60}, tCase{7, 125, 120}, tCase{-5, 2, 9}}) {
    piano.SetSoundTransposition(c.Transposition);
    EXPECT_EQ(piano.NotationToSound(c.Written), c.Sounding) << c.Transposition;
  }
  tWarnCatcher warnings;
  // A written tone above 127 is not folded: it gives 0 and a warning.
  EXPECT_EQ(piano.NotationToSound(128), 0);
  EXPECT_TRUE(warnings.Contains("tProfiles.NotationToSound: out of range NotationTone:128 MaxMidiNote:127"));
  piano.SetSoundTransposition(12);
  // With a transposition of 12, sound maps to notation one octave down: a frequency is halved and
  // a tone loses 12.
  EXPECT_FLOAT_EQ(piano.SoundToNotation(440.0f), 220.0f);
  EXPECT_EQ(piano.SoundToNotation(72), 60);
  piano.SetSoundTransposition(0);
  EXPECT_FLOAT_EQ(piano.SoundToNotation(440.0f), 440.0f);
}

TEST(tProfileTest, VelocityAndNoteWords)
{
  tProfile piano(spPiano, Sound(0, 0, 95, 60, 0));
  struct tCase
  {
    int Accent, Offset, Velocity;
  };
  // From the base attack 95, each accent step adds 12 (accent 2 gives 119); results are held
  // between 10 and 127, so accent 3 and the offset -200 land on the bounds.
  for (const tCase c :
       {tCase{0, 0, 95}, tCase{2, 0, 119}, tCase{3, 0, 127}, tCase{-8, 0, 10}, tCase{80, 0, 80}, tCase{0, -200, 10}})
    EXPECT_EQ(piano.GetNoteAttack(int8_t(c.Accent), c.Offset), c.Velocity) << c.Accent << " " << c.Offset;

  tProfile clap(spClap, Sound(9, 0, 110, 39, 128));
  tNote beat(-2, 0, 0, tNoteEvaluation::neNotEvaluated);  // percussive
  // The word packs velocity << 16, tone << 8 and status; the percussive note plays the profile's
  // tone 39, and status 0x99 is note-on on channel 9.
  EXPECT_EQ(clap.GetMidiNoteOn(&beat, 0), 110u << 16 | 39u << 8 | 0x99);
  EXPECT_EQ(clap.GetMidiNoteOff(nullptr, 0), 110u << 16 | 39u << 8 | 0x89);
  tNote c4(60, 0, 0, tNoteEvaluation::neNotEvaluated);
  c4.SetAccentuation(1);
  piano.SetSoundTransposition(2);
  // Tone 60 + transposition 2 gives 62; velocity 110 is 95 + 12 for accent 1, plus the offset 3.
  EXPECT_EQ(piano.GetMidiNoteOn(&c4, 3), 110u << 16 | 62u << 8 | 0x90);
  EXPECT_EQ(clap.MidiOutDeviceType(), tMidiOutDevice::modPercussion);
  // The sustained clap goes to the pitch device, while the short clap went to percussion.
  EXPECT_EQ(tProfile(spClapSustained, Sound(8, 0, 110, 60, 0)).MidiOutDeviceType(), tMidiOutDevice::modPitch);
  // The base words take the argument as the accentuation: chords (-2) sound 24 softer.
  EXPECT_EQ(piano.GetMidiNoteOnBase(-2), 71u << 16 | 0x90);
}

TEST(tProfileTest, OutOfRangeSoundValuesAreShownAndReplaced)
{
  tRecordingDialogs dialogs;
  // Channel 16 is beyond 0..15: it becomes 0 and one dialog is shown.
  tProfile piano(spPiano, Sound(16, 0, 95, 60, 0));
  EXPECT_EQ(piano.Channel(), 0);
  ASSERT_EQ(dialogs.Count(), 1);
  EXPECT_EQ(dialogs.Last().Text, "tProfile.SetInstrumentSoundV6: profile:xPiano channel:16 out of range");
  // Program 128 becomes 0 and attack 200 becomes 100, each with its own dialog (three in all);
  // tone 61 and bank 7 are kept.
  piano.SetInstrumentSoundV6(Sound(3, 128, 200, 61, 7));
  EXPECT_EQ(piano.AsInstrumentSoundV6(), Sound(3, 0, 100, 61, 7));
  EXPECT_EQ(dialogs.Count(), 3);

  tProfile other(spChords, Sound(5, 12, 80, 48, 0));
  other.SetBank(9);
  // Assign takes the other profile's ID along with its sound.
  other.Assign(piano);
  EXPECT_EQ(other.Bank(), 9);  // the bank is not copied
  EXPECT_EQ(other.ProfileID(), spPiano);
}

TEST(tProfileStringTest, FretboardsAndCaptions)
{
  tProfileString guitar(spGuitar, Sound(1, 24, 95, 60, 0), stGuitar6Str, true, false);
  tProfileString violin(spViolin, Sound(1, 40, 95, 60, 0), stViolin, true, false);
  tProfileString mandolin(spMandolin, Sound(1, 105, 95, 60, 0), stMandolin, true, false);
  tProfileString banjo(spBanjo, Sound(1, 105, 95, 60, 0), stBanjoPlectrum, true, false);
  // The guitar draws its tones an octave below notation (64 to 52) and maps them back; the violin
  // draws them unchanged.
  EXPECT_EQ(guitar.NotationToScreen(64), 52);
  EXPECT_EQ(guitar.ScreenToNotation(52), 64);
  EXPECT_EQ(violin.NotationToScreen(64), 64);
  EXPECT_TRUE(violin.ShowDots());  // taken as given at construction
  violin.SetShowDots(true);
  EXPECT_FALSE(violin.ShowDots());
  // Fret dots depend on the scheme: two at fret 12 on guitar and mandolin, one at fret 10 on the
  // plectrum banjo, none on the violin.
  EXPECT_EQ(guitar.GetFretDots(12), 2);
  EXPECT_EQ(mandolin.GetFretDots(12), 2);
  EXPECT_EQ(violin.GetFretDots(12), 0);
  EXPECT_EQ(banjo.GetFretDots(10), 1);
  EXPECT_EQ(guitar.GetFretDots(10), 0);
  EXPECT_EQ(banjo.GetStringTuning(3), 52);
  EXPECT_EQ(violin.Frets().count(), 4u);

  gProgStr.Init();
  gProgStr.SetLines(3700, "%d-string");
  tProfileString dropD(spGuitar, Sound(1, 24, 95, 60, 0), stGuitar6StrDropD, true, false);
  EXPECT_EQ(dropD.DetailedCaption(), "xGuitar 6-string (Guitar6StrDropD - DADGBE)");
  EXPECT_EQ(violin.DetailedCaption(), "xViolin (Violin - GDAE)");
  gProgStr.Init();
}

TEST(tProfileStringTest, CustomStringsGrowFromTheirHighestString)
{
  tProfileStringCustom custom;
  EXPECT_EQ(custom.NumberOfStrings(), 6);
  EXPECT_EQ(custom.ScreenTransposition(), -12);
  // Shrinking to 4 strings and growing back to 6 fills strings 4 and 5 with the tuning 55; slots
  // past the last string read 0.
  custom.SetNumberOfStrings(4);
  custom.SetNumberOfStrings(6);
  EXPECT_EQ(custom.GetStringTuning(4), 55);
  EXPECT_EQ(custom.GetStringTuning(5), 55);
  EXPECT_EQ(custom.StringPitches()[6], 0);
  tWarnCatcher warnings;
  // Nine strings and a tuning for string 6 of six are both refused, each with one warning, and the
  // count stays 6.
  custom.SetNumberOfStrings(9);
  custom.SetStringTuning(6, 70);
  EXPECT_EQ(custom.NumberOfStrings(), 6);
  EXPECT_EQ(warnings.Count(), 2);

  tProfileString bass(spBass, Sound(1, 33, 95, 60, 0), stBass5Str, true, false);
  // Assign takes the bass's string count and tuning, down to its lowest string, 23.
  custom.Assign(bass);
  EXPECT_EQ(custom.NumberOfStrings(), 5);
  EXPECT_EQ(custom.GetStringTuning(0), 23);

  // The display options the fretboard writes travel with a copy.
  custom.SetShowFrets(false);
  custom.SetDisplayStringTuning(false);
  tProfileStringCustom copy;
  ASSERT_TRUE(copy.ShowFrets());
  copy.Assign(custom);
  EXPECT_FALSE(copy.ShowFrets());
  EXPECT_FALSE(copy.DisplayStringTuning());
  EXPECT_EQ(copy.NumberOfStrings(), 5);
}

// The collection is built after the temporary root exists and is destroyed before the root is torn
// down.
class tProfilesTest : public tTempRootTest
{
protected:
  tWarnCatcher fWarnings;
  std::unique_ptr<tProfiles> fProfiles;
  void SetUp() override
  {
    tTempRootTest::SetUp();
    fProfiles = std::make_unique<tProfiles>();
  }
  void TearDown() override
  {
    fProfiles.reset();
    tTempRootTest::TearDown();
  }
};

TEST_F(tProfilesTest, CollectionLayoutAndLookups)
{
  tProfiles& p = *fProfiles;
  // The defaults build 21 profiles without a warning, leaving MIDI channel 2 as the first free
  // one.
  ASSERT_EQ(p.Count(), 21);
  EXPECT_EQ(fWarnings.Count(), 0);
  EXPECT_EQ(p.GetAvailableMidichannel(), 2);
  EXPECT_EQ(p.GetProfile(spGuitar)->AsProfileString()->StringScheme(), stGuitar6Str);
  EXPECT_EQ(p.GetProfileFromStringScheme(stGuitar6StrDropD), p.Items(8));
  EXPECT_EQ(p.GetProfileFromStringScheme(stCustom), p.Custom());
  EXPECT_EQ(p.Primary(), p.Piano());
  EXPECT_EQ(p.Strings(), p.Items(7));
  // Claps resolve to the short clap until SetSustainClaps(true) switches them to the sustained
  // one.
  EXPECT_EQ(p.GetProfile(tMainProfile::Create(ptClap)), p.ClapShort());
  p.SetSustainClaps(true);
  EXPECT_EQ(p.GetProfile(tMainProfile::Create(ptClap)), p.ClapSustained());
  // Instrument index 1 with only one score instrument falls back to the primary profile and warns.
  EXPECT_EQ(p.GetProfile(tMainProfile::Create(ptInstruments, 1)), p.Primary());
  EXPECT_TRUE(fWarnings.Contains("tProfiles.GetProfile: MainProfile:ProfileID:Instruments ScoreInstrumentIndex:  1  "
                                 "out of range ScoreInstrumentItems:1"));

  // Making a string profile primary also makes it the strings profile; a later non-string primary
  // leaves that choice in place.
  p.SetPrimary(p.GetProfileFromStringScheme(stBass5Str));
  EXPECT_EQ(p.Strings()->StringScheme(), stBass5Str);
  p.SetPrimary(p.Piano());
  EXPECT_EQ(p.Strings()->StringScheme(), stBass5Str);

  tStringObjectList list;
  p.ListInstrumentProfiles(&list, true);
  ASSERT_EQ(list.size(), 6u);
  EXPECT_EQ(static_cast<tProfile*>(list.back().Object)->ProfileID(), spBanjo);
}

TEST_F(tProfilesTest, TranspositionAndStringSoundsReachTheRightProfiles)
{
  tProfiles& p = *fProfiles;
  // The transposition reaches every profile except the two metronome sounds and the short clap.
  p.SetSoundTransposition(12);
  for (int i = 0; i < p.Count(); ++i) {
    const tSoundProfileID id = p.Items(i)->ProfileID();
    const bool keeps = id == spMetronome || id == spMetronomeBeat || id == spClap;
    EXPECT_EQ(p.Items(i)->SoundTransposition(), keeps ? 0 : 12) << i;
  }
  // -128 is refused with a warning, and the previous 12 stays.
  p.SetSoundTransposition(-128);
  EXPECT_EQ(p.SoundTransposition(), 12);
  EXPECT_TRUE(fWarnings.Contains("tProfiles.SetSoundTransposition: out of range SoundTransposition:-128"));

  p.SetStringsProfile(stBass4Str);
  // For items 7 and on, channel and attack change on every string profile, but the program only on
  // the chosen bass; the others keep their default instrument.
  p.UpdateStringsProfile(3, 35, 90, 0);
  for (int i = 7; i < p.Count(); ++i) {
    const tProfile* profile = p.Items(i);
    EXPECT_EQ(profile->Channel(), 3);
    EXPECT_EQ(profile->Attack(), 90);
    const int expected =
        profile->ProfileID() == spBass ? 35 : tProfiles::GetDefaultProfileValues(profile->ProfileID()).Instrument;
    EXPECT_EQ(profile->Instrument(), expected) << i;
  }
}

TEST_F(tProfilesTest, ScoreInstrumentSlotFollowsTheAskedProgram)
{
  tFakeMidiSystem system;
  // ClearSent drops the messages sent while the devices were set up, so only the program changes
  // below are counted.
  system.fOutputs = {{"Port", false}};
  tMidiDevices devices(fRoot->Path() + "/", fRoot->Path() + "/", QString(), nullptr);
  devices.Output()->SetUserChosenPitchDevice("Port");
  system.ClearSent();
  tProfiles& p = *fProfiles;
  // Asking score slot 0 for program 40 sets that slot to program 40 on channel 0 and sends the
  // program change to the chosen port.
  tProfile* slot = p.GetProfile(tMainProfile::Create(ptInstruments, 0), 40);
  EXPECT_EQ(slot, p.GetScoreInstrument(0));
  EXPECT_EQ(slot->Instrument(), 40);
  EXPECT_EQ(slot->Channel(), 0);
  p.GetProfile(tMainProfile::Create(ptInstruments, 0), 40);  // the primary plays 0: sent again
  // Each word is status 0xC0 (program change, channel 0) with data byte 0x28, that is 40.
  EXPECT_EQ(system.SentTo("Port"), (std::vector<uint32_t>{0x0028C0, 0x0028C0}));
  int index = 7;
  // An unmatched program and channel fail and reset the index to -1, replacing its earlier 7.
  EXPECT_FALSE(p.GetScoreInstrumentIndex(-2, -1, index));
  EXPECT_EQ(index, -1);
  EXPECT_TRUE(p.GetScoreInstrumentIndex(40, 0, index));
  EXPECT_EQ(index, 0);
}

TEST_F(tProfilesTest, LanguageLoadTranslatesCaptions)
{
  // Loads the English_US language files from the resources next to the test data; profile and
  // scheme captions lose their x prefix, while the metronome's caption keeps it.
  ASSERT_TRUE(
      gProgStr.LoadLanguage(QDir::cleanPath(KV_TEST_DATA_DIR "/../../resources/Language") + "/", "English_US", false));
  EXPECT_EQ(fProfiles->Piano()->Caption(), "Piano");
  EXPECT_EQ(fProfiles->GetProfileFromStringScheme(stGuitar6StrDropD)->DetailedCaption(),
            "Guitar 6-string (Drop D - DADGBE)");
  EXPECT_EQ(fProfiles->Metronome()->Caption(), "xMetronome");
  gProgStr.Init();
}

}  // namespace
