/*
 * Tests the pitch layer of the chord and scale setups made by tChordExSetup::Create, together with
 * the free tone-range helpers. It covers which key signatures a setup offers, how a requested tone
 * range is widened to a minimum span, and which ranges and clefs each voice option yields. It also
 * covers how integer settings map onto pitch fields, what the two kinds of default reset keep, and
 * where the play-tonic option is honoured. Tests that read the user's voice run under
 * tLoginUserTest. That fixture installs a fake login user through the global SetExSetupLoginUser
 * hook and restores the previous user afterwards.
 */
#include "setup/uExSetup.h"

#include "foundation/uOSDialogs.h"
#include "theory/uNote_ChordDef.h"
#include "support/kvWarnCatcher.h"

#include <gtest/gtest.h>

namespace {

using enum tExerciseID;
using enum tExSetupSettingID;
using enum tToneRangeOption;
using enum tRootNKeyFileV7;

// Each test builds its own setup, so changes made in one test never reach another.
std::unique_ptr<tChordExSetup> Chord(tExerciseID aExercise)
{
  return tChordExSetup::Create(aExercise);
}

// Probes keys -8..8, one beyond each end of the seven-sharps, seven-flats span, and returns the
// accepted ones in ascending order so whole vectors can be compared.
std::vector<int> UsableKeys(const tPitchExSetup& aSetup)
{
  std::vector<int> keys;
  for (int k = -8; k <= 8; ++k)
    if (aSetup.GetKeySignatures(k))
      keys.push_back(k);
  return keys;
}

// The users area's login user, as the setups ask for it.
class tFakeLoginUser : public iExSetupLoginUser
{
public:
  tToneRangeOption VoiceRange() const override { return fVoiceRange; }
  tPitchRangeFileV6 CustomRange() const override { return fCustomRange; }
  tCleffSettingV6 CustomClef() const override { return fCustomClef; }

  // The bass option is what UserVoiceComesFromTheLoginUser first expects (41..60, F clef); the
  // custom range and clef only count once fVoiceRange is switched to trCustom.
  tToneRangeOption fVoiceRange = trBass;
  tPitchRangeFileV6 fCustomRange{40, 70};
  tCleffSettingV6 fCustomClef = tCleffSettingV6::csF;
};

class tLoginUserTest : public ::testing::Test
{
protected:
  // The previous user returned here is kept so TearDown can put it back, leaving the global hook
  // as it was found.
  void SetUp() override { fPrevious = SetExSetupLoginUser(&fUser); }
  void TearDown() override { SetExSetupLoginUser(fPrevious); }
  tFakeLoginUser fUser;
  iExSetupLoginUser* fPrevious = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Keys

TEST(PitchExSetup, RandomKeysDependOnTheTonic)
{
  const auto setup = Chord(excChordId);
  // Without a played tonic only the nine keys -3..5 are offered; playing the tonic opens 15 of the
  // 17 probed keys.
  EXPECT_EQ(UsableKeys(*setup), (std::vector<int>{-3, -2, -1, 0, 1, 2, 3, 4, 5}));
  setup->SetPlayTonic(true);
  EXPECT_EQ(UsableKeys(*setup).size(), 15u);
  // Scales use no simplified keys.
  EXPECT_EQ(UsableKeys(*Chord(excScaleId)).size(), 15u);
}

TEST(PitchExSetup, SpecificKeys)
{
  const auto setup = Chord(excChordId);
  setup->SetRootNKey(rnkSpecificKey);
  setup->SetKeySignatures({});
  setup->SetKeySignatureSetting(0, true);
  setup->SetNewKeyEachQuestion(true);
  // A single selected key makes the setup single-key and blocks a multiple-key choice, even though
  // a new key is asked for each question.
  EXPECT_TRUE(setup->GetIsSingleKey());
  EXPECT_FALSE(setup->CanChooseMultipleKeys());
  EXPECT_EQ(UsableKeys(*setup), std::vector<int>{0});

  setup->SetKeySignatureSetting(-1, true);
  setup->SetKeySignatureSetting(1, true);
  EXPECT_FALSE(setup->GetIsSingleKey());
  EXPECT_TRUE(setup->CanChooseMultipleKeys());
  // Each key k lands on bit 7·k mod 12 of the pitch-class set: key 0 gives bit 0, key 1 gives bit
  // 7 and key -1 gives bit 5.
  EXPECT_EQ(setup->KeySignaturesAsRootToneSet(), tOctaveSemiTones((1u << 5) | (1u << 0) | (1u << 7)));

  // Keys outside -6..5 are no pitch class of their own here.
  setup->SetKeySignatures({});
  setup->SetKeySignatureSetting(7, true);
  setup->SetKeySignatureSetting(-7, true);
  // Both flags are set, yet neither key maps to a pitch class here, so the set is empty and the
  // specific key count is 0.
  EXPECT_EQ(setup->KeySignaturesAsRootToneSet(), 0);
  EXPECT_EQ(setup->GetSpecificKeyCount(), 0);

  tWarnCatcher warnings;
  // Key 8 is outside the settable range: the setter only warns and the flag stays off.
  setup->SetKeySignatureSetting(8, true);
  EXPECT_TRUE(warnings.Contains("tPitchExSetup.SetKeySignatureSetting: Key:8 out of range"));
  EXPECT_FALSE(setup->GetKeySignatureSetting(8));
}

TEST(PitchExSetup, KeySettingHashPacksTheKeySettings)
{
  const auto setup = Chord(excChordId);
  setup->SetKeySignatures({});
  setup->SetKeySignatureSetting(0, true);
  setup->SetKeySignatureCycle(tKeySignCycleFileV6::ksCyclicCCW);
  setup->SetNewKeyEachQuestion(true);
  setup->SetRootNKey(rnkSpecificRoot);
  // The sum has one term per setting made above. 0x80 is the bit of key 0, since key k sits at bit
  // k+7, as the scale defaults -1..5 show as bits 6..12. The cycle, the new-key flag and the key
  // mode then sit 16, 20 and 24 bits up.
  EXPECT_EQ(setup->GetKeySettingHash(), 0x80u + 2u * 65536u + 1048576u + 4u * 16777216u);
}

// ---------------------------------------------------------------------------------------------
// Tone ranges

TEST(PitchExSetup, VerifyToneRangeGivesWayAtTheUnmovedEnd)
{
  const struct
  {
    // Each case holds the requested range, the range before the change, the minimum width and the
    // expected result.
    int NewLo, NewHi, CurLo, CurHi, Min, Lo, Hi;
  } cases[] = {
      {60, 62, 60, 72, 11, 51, 62},      // the upper end moved: the lower one gives way
      {50, 55, 45, 55, 11, 50, 61},      // the upper end did not move: it rises
      {100, 104, 90, 104, 11, 93, 104},  // cannot rise past 108
      {5, 30, 5, 30, 11, 12, 30},        // raised to 12 first; wide enough
      {100, 120, 0, 0, 5, 100, 108},    {60, 62, 60, 62, 5, 60, 65},
  };
  for (const auto& c : cases) {
    tPitchRangeFileV6 range{int8_t(c.NewLo), int8_t(c.NewHi)};
    // The current range tells which end moved. For 60..62 against 60..72 the top moved, so the
    // bottom drops to 62−11 = 51. For 100..104 against 90..104, raising the top would pass 108, so
    // the bottom drops to 104−11 = 93.
    tPitchExSetup::VerifyToneRange(range, tPitchRangeFileV6{int8_t(c.CurLo), int8_t(c.CurHi)}, c.Min);
    EXPECT_EQ(range.Lo, c.Lo) << c.NewLo << "-" << c.NewHi;
    EXPECT_EQ(range.Hi, c.Hi) << c.NewLo << "-" << c.NewHi;
  }
}

TEST(PitchExSetup, CustomRangeIsVerifiedAndOnlyForChordAndMelodySetups)
{
  const auto setup = Chord(excChordId);
  // The chord default is 53..72. The request 60..62 is narrower than the minimum, so the lower end
  // gives way to 51, as in the first VerifyToneRange case.
  EXPECT_EQ(setup->GetToneRangeCustom(), (tPitchRangeFileV6{53, 72}));
  setup->SetToneRangeCustom({60, 62});
  EXPECT_EQ(setup->GetToneRangeCustom(), (tPitchRangeFileV6{51, 62}));
  setup->SetToneRangeOption(trCustom);
  EXPECT_EQ(setup->ToneRange(), (tPitchRangeFileV6{51, 62}));

  const auto rhythm = tExSetupBase::CreateType(excRhythmRead);
  // A rhythm setup still answers AsPitch, but its custom-range accessors raise eAssertionFailed.
  EXPECT_THROW(rhythm->AsPitch()->GetToneRangeCustom(), eAssertionFailed);
  EXPECT_THROW(rhythm->AsPitch()->SetToneRangeCustom({50, 70}), eAssertionFailed);
}

TEST(PitchExSetup, FixedRangesAndClefs)
{
  EXPECT_EQ(GetToneRangeForOption(trTenor), (tPitchRangeFileV6{48, 67}));
  EXPECT_EQ(GetToneRangeForOption(trInstPiano), (tPitchRangeFileV6{24, 108}));
  // trCustom and an ordinal beyond the option table both give the empty range 0..0.
  EXPECT_EQ(GetToneRangeForOption(trCustom), (tPitchRangeFileV6{0, 0}));
  EXPECT_EQ(GetToneRangeForOption(EnumFromOrd<tToneRangeOption>(17)), (tPitchRangeFileV6{0, 0}));
  EXPECT_EQ(ToneRangeOptionClef(trTenor), tClefType::ctG_8vb);
  EXPECT_EQ(ToneRangeOptionClef(trAltoCclef), tClefType::ctC);
  EXPECT_EQ(ToneRangeOptionClef(tr2octaves), tClefType::ctNoClef);
}

TEST_F(tLoginUserTest, UserVoiceComesFromTheLoginUser)
{
  const auto setup = Chord(excIntvalSing);
  EXPECT_EQ(setup->ToneRangeOption(), trUserVoice);
  // trUserVoice resolves through the fake user's trBass option.
  EXPECT_EQ(setup->GetAToneRange(trUserVoice), (tPitchRangeFileV6{41, 60}));
  EXPECT_EQ(setup->ToneRangeClef(), tClefType::ctF);

  fUser.fVoiceRange = trCustom;
  fUser.fCustomClef = tCleffSettingV6::csGrandStaff;
  // The changed fake user shows on the very next call, so the setup asks the user each time.
  // trCustom now yields the user's own range 40..70, and the clef follows fCustomClef.
  EXPECT_EQ(setup->ToneRange(), (tPitchRangeFileV6{40, 70}));
  EXPECT_EQ(setup->ToneRangeClef(), tClefType::ctNoClef);
  fUser.fCustomClef = tCleffSettingV6::csPercussion;
  EXPECT_EQ(setup->ToneRangeClef(), tClefType::ctPercussionLine);
}

TEST(PitchExSetup, UserVoiceWithoutALoginUserIsReported)
{
  tWarnCatcher warnings;
  // With no login user installed, trUserVoice falls back to the two-octave range and warns; this
  // test relies on running outside the fixture.
  EXPECT_EQ(GetToneRangeForOption(trUserVoice), GetToneRangeForOption(tr2octaves));
  EXPECT_TRUE(warnings.Contains("no user is logged in"));
}

// ---------------------------------------------------------------------------------------------
// Vocabulary, defaults, copies

TEST(PitchExSetup, MidiProgramsAreOffsetByOne)
{
  const auto setup = Chord(excChordId);
  // The integer setting stores the program plus one, with 0 meaning no program (-1). Setting 41
  // gives program 40 and reads back as 41 through the evaluated setting.
  EXPECT_EQ(setup->MidiInstEvalVoice(), -1);
  EXPECT_EQ(setup->GetSettingInteger(ecsMidiInstrValue), 0);
  setup->SetSettingInteger(ecsMidiInstrValue, 41);
  EXPECT_EQ(setup->MidiInstEvalVoice(), 40);
  EXPECT_EQ(setup->GetSettingInteger(ecsMidiInstrEvaluated), 41);
  setup->SetSettingInteger(ecsMidiInstrValue, 500);  // clamped by the chord layer
  // 500 is limited to the highest program, 127.
  EXPECT_EQ(setup->MidiInstEvalVoice(), 127);
  // Integer settings also drive other fields: 4 selects rnkSpecificRoot as key mode and 3 selects
  // tncChord as tonic type.
  setup->SetSettingInteger(ecsGRPTransposition, 4);
  EXPECT_EQ(setup->RootNKey(), rnkSpecificRoot);
  setup->SetSettingInteger(ecsPlayTonic, 3);
  EXPECT_EQ(setup->GetPlayTonicType(), tTonicType::tncChord);
}

TEST(PitchExSetup, ResetKeepsThePrograms)
{
  const auto setup = Chord(excScaleId);
  setup->SetQuestionCount(50);
  setup->SetRootNKey(rnkMelody);
  setup->SetMidiInstEvalVoice(12);
  setup->SetToneRangeCustomLo(40);
  setup->SetChordRootSelection(tChordRootOptions::crStep145);
  // Resetting the permissions only resets the pitch settings too, but not the chord settings.
  setup->SetDefaultValues(true);
  EXPECT_EQ(setup->QuestionCount(), 15);
  EXPECT_EQ(setup->RootNKey(), rnkRandom);
  EXPECT_EQ(setup->StoredChordRootSelection(), tChordRootOptions::crStep145);
  // SetDefaultValues(false) also resets the chord root selection and the custom range, while the
  // program 12 still survives.
  setup->SetDefaultValues(false);
  EXPECT_EQ(setup->StoredChordRootSelection(), tChordRootOptions::crRootOfKey);
  EXPECT_EQ(setup->RootNKey(), rnkRandom);
  EXPECT_EQ(setup->MidiInstEvalVoice(), 12);
  EXPECT_EQ(setup->ToneRangeCustomLo(), 53);  // the chord layer's default range
  // The scale setup's default keys are -1..5.
  EXPECT_EQ(setup->KeySignatures().Bits(), 0b1111111000000u);
}

TEST(PitchExSetup, PlayTonicOnlyWhereTheSetupSupportsIt)
{
  const auto comp = Chord(excIntvalComp);  // no ecsPlayTonic
  // excIntvalComp does not support ecsPlayTonic, so the setter is ignored and the resolved type is
  // tncNone.
  comp->SetPlayTonic(true);
  EXPECT_FALSE(comp->GetPlayTonic());
  EXPECT_EQ(comp->PlayTonicTypeResolved(), tTonicType::tncNone);
  const auto chord = Chord(excChordId);
  chord->SetPlayTonic(true);
  chord->SetPlayTonicType(tTonicType::tncCadence);
  EXPECT_EQ(chord->PlayTonicTypeResolved(), tTonicType::tncCadence);
  const auto rhythm = tExSetupBase::CreateType(excRhythmImit);
  rhythm->AsPitch()->SetPlayTonic(true);
  EXPECT_FALSE(rhythm->AsPitch()->GetPlayTonic());

  // The same object comes back on each call, so a caller may hold the reference between calls.
  tChordDefinitionBase& scale = chord->GetPlayTonicScaleTones();
  EXPECT_EQ(&scale, &chord->GetPlayTonicScaleTones());
  EXPECT_GE(scale.TonesCount(), 7);
}

}  // namespace
