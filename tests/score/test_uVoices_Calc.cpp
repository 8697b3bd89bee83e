#include "score/uVoices.h"

#include "score/kvScoreTestEnv.h"
#include "support/kvRecordingAnalytics.h"

#include <gtest/gtest.h>

#include <stdexcept>

using kvScoreTest::MakeNote;
using enum tNoteValue;
using enum tStemDirection;

namespace {

struct tBeams
{
  int Left;
  int Right;
  friend bool operator==(const tBeams&, const tBeams&) = default;
};

std::vector<tBeams> Beams(const tVoiceStaff& aVoice)
{
  std::vector<tBeams> result;
  for (const tNote* note : aVoice)
    result.push_back({note->BeamLeftCount(), note->BeamRightCount()});
  return result;
}

std::vector<tStemDirection> Stems(const tVoiceStaff& aVoice)
{
  std::vector<tStemDirection> result;
  for (const tNote* note : aVoice)
    result.push_back(note->StemDirection());
  return result;
}

std::vector<int> Accents(const tVoiceStaff& aVoice)
{
  std::vector<int> result;
  for (const tNote* note : aVoice)
    result.push_back(note->Accentuation());
  return result;
}

std::vector<int> PlayedLengths(const tVoiceStaff& aVoice)
{
  std::vector<int> result;
  for (const tNote* note : aVoice)
    result.push_back(note->PlayedLength());
  return result;
}

std::vector<int> PlayedOffsets(const tVoiceStaff& aVoice)
{
  std::vector<int> result;
  for (const tNote* note : aVoice)
    result.push_back(note->PlayedOffset());
  return result;
}

std::vector<int> DestStaves(const tNoteList& aVoice)
{
  std::vector<int> result;
  for (const tNote* note : aVoice)
    result.push_back(note->DestStave());
  return result;
}

}  // namespace

TEST_F(tStaffVoiceTest, BarLinesAndNotesThatFillABar)
{
  MonoAll({60, 62, 64, 65}, nvQuarter);
  Mono(67, nvWhole);
  Mono(69, nvHalf);
  std::vector<tLastIn> lines;
  for (const tNote* note : *fVoice)
    lines.push_back(note->LastIn());
  using enum tLastIn;
  EXPECT_EQ(lines, (std::vector<tLastIn>{liNone, liNone, liNone, liBar, liBar, liDoubleLineBar}));
  EXPECT_TRUE(fVoice->Items(4)->GetOption(tNoteOption::opFillsBar));
  EXPECT_FALSE(fVoice->Items(5)->GetOption(tNoteOption::opFillsBar));

  // A forced double bar line stays where it was put.
  fVoice->Items(1)->SetLastIn(liDoubleLineBarForced);
  fVoice->Items(3)->SetLastIn(liDoubleLineBarForced);
  fVoice->CalculateStaffProperties();
  EXPECT_EQ(fVoice->Items(1)->LastIn(), liDoubleLineBarForced);
  EXPECT_EQ(fVoice->Items(3)->LastIn(), liDoubleLineBarForced);
  EXPECT_EQ(fVoice->Items(4)->LastIn(), liBar);
}

TEST_F(tStaffVoiceTest, BeamsFollowTheBeatGroups)
{
  // 4/4 groups its beats one by one: eighths go in pairs, sixteenths in fours with two beams.
  MonoAll({60, 62, 64, 65}, nvEighth);
  MonoAll({67, 69, 71, 72}, nv16th);
  Mono(74, nvQuarter);
  EXPECT_EQ(Beams(*fVoice),
            (std::vector<tBeams>{{0, 1}, {1, 0}, {0, 1}, {1, 0}, {0, 2}, {2, 2}, {2, 2}, {2, 0}, {0, 0}}));
  EXPECT_TRUE(fVoice->Items(0)->GetOption(tNoteOption::opRSnip));
  EXPECT_FALSE(fVoice->Items(1)->GetOption(tNoteOption::opRSnip));

  // A single eighth between quarters has no beams, also when it had some before.
  fVoice->Clear();
  Mono(60);
  tNote* single = Mono(62, nvEighth);
  single->SetBeamLeftCount(1);
  single->SetBeamRightCount(1);
  Mono(64);
  EXPECT_EQ(Beams(*fVoice), (std::vector<tBeams>{{0, 0}, {0, 0}, {0, 0}}));

  // A rest inside a group is passed over: the notes around it are beamed to each other.
  tTimeSignature compound;
  compound.SetIndex(tTimeSignatureIndex::ts6_8);
  fVoice->SetTimeSignature(&compound);
  fVoice->Clear();
  Mono(60, nvEighth);
  Mono(-1, nvEighth);
  Mono(64, nvEighth);
  Mono(65, nvQuarter, tNoteType::ntDotted);
  EXPECT_EQ(Beams(*fVoice), (std::vector<tBeams>{{0, 1}, {0, 0}, {1, 0}, {0, 0}}));

  // 6/8 beams three eighths together; a fourth eighth alone in its group has no beams.
  fVoice->Clear();
  MonoAll({60, 62, 64, 65}, nvEighth);
  Mono(67, nvQuarter);
  EXPECT_EQ(Beams(*fVoice), (std::vector<tBeams>{{0, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 0}}));
}

TEST_F(tStaffVoiceTest, StemsFromPitchAndBeamGroups)
{
  // Quarters on a treble stave turn at the middle line (71); beamed pairs follow their average.
  fVoice->BeginUpdate();
  Mono(70);
  Mono(71);
  MonoAll({72, 76, 62, 65}, nvEighth);
  Mono(60, nvHalf);
  fVoice->EndUpdate();
  EXPECT_EQ(Stems(*fVoice), (std::vector<tStemDirection>{sdUp, sdDown, sdDown, sdDown, sdUp, sdUp, sdUp}));

  // On a bass stave the middle line is 50.
  fSystem.AddStave(tClefType::ctF, tStaveGroupType::sgtNotGrouped);
  fVoice->SetStaffDestStave(1);
  fVoice->Clear();
  MonoAll({49, 50}, nvQuarter);
  EXPECT_EQ(Stems(*fVoice), (std::vector<tStemDirection>{sdUp, sdDown}));

  // Fixed settings give every note the same stem; rests have none.
  fVoice->SetStemDirectionSetting(tStemDirectionSetting::sdAlwaysDown);
  Mono(-1);
  Mono(40);
  EXPECT_EQ(Stems(*fVoice), (std::vector<tStemDirection>{sdDown, sdDown, sdNone, sdDown}));
}

// The tones of a block chord in an ordinary voice in a metre share one stem by the rule of the
// harmony chords (ChordStemCases); a lone note keeps the stem of its own pitch.
TEST_F(tStaffVoiceTest, ABlockChordTakesItsStemFromTheToneFarthestFromTheMiddleLine)
{
  fSystem.AddStave(tClefType::ctF, tStaveGroupType::sgtNotGrouped);
  fVoice->SetStaffBlockChords(true);
  for (const kvScoreTest::tChordStemCase& c : kvScoreTest::ChordStemCases()) {
    SCOPED_TRACE(c.Name);
    fVoice->Clear();
    fVoice->SetStaffDestStave(c.Stave);
    fVoice->BeginUpdate();
    // The half-note chord between two quarters of its stave's own: one far below the line, one
    // far above.
    const int below = c.Stave == 0 ? 60 : 40;
    const int above = c.Stave == 0 ? 81 : 60;
    Mono(below)->SetLastInBlockChord(true);
    for (size_t k = 0; k < c.Tones.size(); ++k) {
      auto note = MakeNote(c.Tones[k], nvHalf);
      note->SetLastInBlockChord(k + 1 == c.Tones.size());
      fVoice->AddMonophonicNote(note.release());
    }
    Mono(above)->SetLastInBlockChord(true);
    fVoice->EndUpdate();
    const int last = int(c.Tones.size()) + 1;
    ASSERT_EQ(fVoice->Count(), last + 1);
    ASSERT_EQ(fVoice->GetNoteAbsolutePosition(1), fVoice->GetNoteAbsolutePosition(last - 1));
    for (int i = 1; i < last; ++i)
      EXPECT_EQ(fVoice->Items(i)->StemDirection(), c.Stem) << fVoice->Items(i)->GetTone();
    EXPECT_EQ(fVoice->Items(0)->StemDirection(), sdUp);
    EXPECT_EQ(fVoice->Items(last)->StemDirection(), sdDown);
  }
}

// The tones of a block chord are beamed as one note: the chord takes the place of one note in
// its beat and every tone carries the chord's beams; the stems of a beamed group share one side
// with no report.
TEST_F(tStaffVoiceTest, ABlockChordIsBeamedAsOneNote)
{
  struct tChord
  {
    std::vector<int> Tones;  // one tone: a lone note; -1: a rest
    tNoteValue Value;
    tBeams Beams;  // of every tone
  };
  struct tCase
  {
    const char* Name;
    std::vector<tChord> Chords;
  };
  const std::vector<tCase> cases = {
      {"an eighth chord alone", {{{60, 64, 67}, nvEighth, {0, 0}}, {{65}, nvQuarter, {0, 0}}}},
      {"two eighth chords in a beat", {{{60, 64}, nvEighth, {0, 1}}, {{62, 65, 69}, nvEighth, {1, 0}}}},
      {"a chord and a note, then two chords in the next beat",
       {{{72, 76}, nvEighth, {0, 1}},
        {{74}, nvEighth, {1, 0}},
        {{60, 64}, nvEighth, {0, 1}},
        {{64, 67}, nvEighth, {1, 0}},
        {{67}, nvHalf, {0, 0}}}},
      {"sixteenth chords fill their beat",
       {{{60, 64}, nv16th, {0, 2}},
        {{62, 65}, nv16th, {2, 2}},
        {{64, 67}, nv16th, {2, 2}},
        {{65, 69}, nv16th, {2, 0}},
        {{67}, nvQuarter, {0, 0}}}},
      {"a rest in a group of chords", {{{60, 64}, nvEighth, {0, 0}}, {{-1}, nvEighth, {0, 0}}}},
  };
  fVoice->SetStaffBlockChords(true);
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    tWarnCatcher warnings;
    fVoice->Clear();
    fVoice->BeginUpdate();
    for (const tChord& chord : c.Chords)
      for (size_t k = 0; k < chord.Tones.size(); ++k)
        Mono(chord.Tones[k], chord.Value)->SetLastInBlockChord(k + 1 == chord.Tones.size());
    fVoice->EndUpdate();
    int index = 0;
    for (size_t k = 0; k < c.Chords.size(); ++k) {
      SCOPED_TRACE(k);
      const tChord& chord = c.Chords[k];
      const tStemDirection stem = fVoice->Items(index)->StemDirection();
      for (size_t t = 0; t < chord.Tones.size(); ++t, ++index) {
        const tNote* tone = fVoice->Items(index);
        EXPECT_EQ((tBeams{tone->BeamLeftCount(), tone->BeamRightCount()}), chord.Beams) << chord.Tones[t];
        EXPECT_EQ(tone->StemDirection(), stem) << "one stem per chord";
      }
    }
    // The tones of one beamed group share its side.
    for (int i = 1; i < fVoice->Count(); ++i)
      if (fVoice->Items(i)->BeamLeftCount() > 0 && !fVoice->Items(i - 1)->IsRest())
        EXPECT_EQ(fVoice->Items(i)->StemDirection(), fVoice->Items(i - 1)->StemDirection()) << i;
    EXPECT_EQ(warnings.Count(), 0) << warnings.Messages().join(QStringLiteral("\n")).toStdString();
  }
}

// A note is a further tone of the chord before it only when the voice is drawn as block chords
// and both are tones at one position; the first note, rests and indexes past the end never are.
TEST_F(tStaffVoiceTest, AFurtherToneOfABlockChordStandsAtThePositionOfTheToneBeforeIt)
{
  struct tCase
  {
    const char* Name;
    bool BlockChords;
    std::vector<bool> Expected;  // per index 0 .. Count(), the last one past the end
  };
  // C E G as an eighth chord, a rest, D F as a quarter chord, a lone E.
  const std::vector<tCase> cases = {
      {"block chords", true, {false, true, true, false, false, true, false, false}},
      {"the same notes in a voice without block chords", false,
       {false, false, false, false, false, false, false, false}},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fVoice->Clear();
    fVoice->SetStaffBlockChords(c.BlockChords);
    fVoice->BeginUpdate();
    for (const std::vector<int>& chord : {std::vector<int>{60, 64, 67}, std::vector<int>{-1}})
      for (size_t k = 0; k < chord.size(); ++k)
        Mono(chord[k], nvEighth)->SetLastInBlockChord(k + 1 == chord.size());
    for (const std::vector<int>& chord : {std::vector<int>{62, 65}, std::vector<int>{64}})
      for (size_t k = 0; k < chord.size(); ++k)
        Mono(chord[k], nvQuarter)->SetLastInBlockChord(k + 1 == chord.size());
    fVoice->EndUpdate();
    ASSERT_EQ(fVoice->Count() + 1, int(c.Expected.size()));
    for (int i = 0; i <= fVoice->Count(); ++i)
      EXPECT_EQ(fVoice->SameTimeAsBefore(i), c.Expected[size_t(i)]) << i;
    EXPECT_FALSE(fVoice->SameTimeAsBefore(-1));
  }
}

TEST_F(tStaffVoiceTest, StemsOfIndividualSettings)
{
  // Individual stems with automatic beaming: a beam group is put right only when its stems differ.
  fVoice->BeginUpdate();
  MonoAll({72, 76, 62, 65}, nvEighth);
  Mono(79, nvHalf);
  fVoice->SetStemDirectionSetting(tStemDirectionSetting::sdIndividual);
  const tStemDirection set[] = {sdDown, sdUp, sdDown, sdDown, sdUp};
  for (int i = 0; i < 5; ++i)
    fVoice->Items(i)->SetStemDirection(set[i]);
  fVoice->EndUpdate();
  EXPECT_EQ(Stems(*fVoice), (std::vector<tStemDirection>{sdDown, sdDown, sdDown, sdDown, sdUp}));

  // Without a stem on the group's first note, each unset stem follows its own pitch (reported).
  tWarnCatcher warnings;
  fVoice->Clear();
  fVoice->BeginUpdate();
  MonoAll({60, 76}, nvEighth);
  Mono(65, nvHalf, tNoteType::ntDotted);
  fVoice->EndUpdate();
  EXPECT_EQ(Stems(*fVoice), (std::vector<tStemDirection>{sdUp, sdDown, sdUp}));
  EXPECT_TRUE(warnings.Contains("tVoiceStaff.SetStemDirections: VoiceName:test [0]"));

  // With beams set by hand the group takes the side of its average position.
  fVoice->SetAutoCalculateBeaming(false);
  fVoice->BeginUpdate();
  for (tNote* note : *fVoice)
    note->SetStemDirection(sdNotSet);
  fVoice->EndUpdate();
  EXPECT_EQ(Stems(*fVoice), (std::vector<tStemDirection>{sdUp, sdUp, sdUp}));

  // A beam that is never closed leaves its notes to the last pass.
  fVoice->Items(1)->SetBeamRightCount(1);
  fVoice->Items(2)->SetStemDirection(sdDown);
  fVoice->CalculateStaffProperties();
  EXPECT_EQ(fVoice->Items(2)->StemDirection(), sdDown);
}

TEST_F(tStaffVoiceTest, PercussionStavesTakeStemsUp)
{
  fSystem[0]->SetClefType(tClefType::ctPercussionLine);
  tWarnCatcher warnings;
  MonoAll({60, 80}, nvQuarter);
  EXPECT_EQ(Stems(*fVoice), (std::vector<tStemDirection>{sdUp, sdUp}));
  EXPECT_TRUE(
      warnings.Contains("tVoiceStaff.SetStemDirections: StemDirection=sdAutoFromPitch on percussionclef. Voice:test"));
  EXPECT_EQ(fVoice->GetStemDirectionSetting(), tStemDirectionSetting::sdAlwaysUp);
}

TEST_F(tStaffVoiceTest, EighthSwing)
{
  fVoice->SetSwing8th(true);
  Mono(60);
  MonoAll({62, 64}, nvEighth);
  Mono(65, nvHalf);
  EXPECT_EQ(PlayedLengths(*fVoice), (std::vector<int>{1680, 1120, 560, 3360}));
  EXPECT_EQ(PlayedOffsets(*fVoice), (std::vector<int>{0, 0, 280, 0}));
  EXPECT_EQ(fVoice->GetNoteAbsolutePlayedPosition(2), 2520 + 280);

  fVoice->SetSwing16th(true);
  fVoice->CalculateStaffProperties();
  EXPECT_EQ(PlayedLengths(*fVoice), (std::vector<int>{1680, 1260, 420, 3360}));
  EXPECT_EQ(PlayedOffsets(*fVoice), (std::vector<int>{0, 0, 420, 0}));

  // A sixteenth late in the beat after a longer note takes 140 ticks from it.
  fVoice->SetSwing16th(false);
  fVoice->Clear();
  Mono(60, nvEighth, tNoteType::ntDotted);
  Mono(62, nv16th);
  MonoAll({64, 65, 67}, nvQuarter);
  EXPECT_EQ(PlayedLengths(*fVoice), (std::vector<int>{1120, 560, 1680, 1680, 1680}));
  EXPECT_EQ(PlayedOffsets(*fVoice), (std::vector<int>{0, -140, 0, 0, 0}));

  // A sixteenth on the beat before a longer note takes 140 ticks from the note after it.
  fVoice->Clear();
  Mono(60, nv16th);
  Mono(62, nvEighth, tNoteType::ntDotted);
  MonoAll({64, 65, 67}, nvQuarter);
  EXPECT_EQ(PlayedLengths(*fVoice), (std::vector<int>{560, 1120, 1680, 1680, 1680}));
  EXPECT_EQ(PlayedOffsets(*fVoice), (std::vector<int>{0, 140, 0, 0, 0}));
}

TEST_F(tStaffVoiceTest, SixteenthSwingAndPlayedTimes)
{
  fVoice->SetSwing16th(true);
  MonoAll({60, 62, 64, 65}, nv16th);
  MonoAll({67, 69, 71}, nvQuarter);
  EXPECT_EQ(PlayedLengths(*fVoice), (std::vector<int>{560, 280, 560, 280, 1680, 1680, 1680}));
  EXPECT_EQ(PlayedOffsets(*fVoice), (std::vector<int>{0, 140, 0, 140, 0, 0, 0}));

  // Played times at 120 quarters a minute: a quarter lasts 500 ms.
  fVoice->SetSwing16th(false);
  fVoice->Clear();
  fVoice->SetSwing8th(true);
  Mono(60);
  MonoAll({62, 64}, nvEighth);
  Mono(65);
  fVoice->UpdatedPlayedPosition(120);
  std::vector<int> times;
  for (const tNote* note : *fVoice)
    times.push_back(note->PlayedPositionTime());
  EXPECT_EQ(times, (std::vector<int>{0, 500, 833, 1000}));

  // Without swing the pipeline leaves played lengths alone; switching swing off resets them.
  fVoice->SetSwing8th(false);
  fVoice->Items(0)->SetPlayedLength(1000);
  fVoice->CalculateStaffProperties();
  EXPECT_EQ(fVoice->Items(0)->PlayedLength(), 1000);
  fVoice->SetPlayedNoteLengths(true);
  EXPECT_EQ(fVoice->Items(0)->PlayedLength(), 1680);
}

TEST_F(tStaffVoiceTest, SwingNeedsAMonophonicVoice)
{
  tWarnCatcher warnings;
  fVoice->AddNote(MakeNote(60, nvEighth).release());
  tNote* second = MakeNote(62, nvEighth).release();
  second->SetPosition(tNotePosition::Create(0, 840));
  fVoice->AddNote(second);
  fVoice->SetIsPolyphonic(true);
  second->SetPlayedLength(500);
  fVoice->SetSwing8th(true);
  EXPECT_TRUE(warnings.Contains("tVoiceStaff.SetPlayedNoteLengths: Polyphonic is not supported in Swing"));
  EXPECT_EQ(PlayedLengths(*fVoice), (std::vector<int>{840, 840}));
}

TEST_F(tStaffVoiceTest, PickupRestsAreSkippedUnlessShown)
{
  tNote* pickup = Mono(-1);
  pickup->SetOption(tNoteOption::opPickupRest, true);
  tNote* plain = Mono(-1);
  fVoice->CalculateStaffProperties();
  EXPECT_TRUE(pickup->GetOption(tNoteOption::opSkipRest));
  EXPECT_FALSE(plain->GetOption(tNoteOption::opSkipRest));
  fVoice->SetShowPickupRests(true);
  fVoice->CalculateStaffProperties();
  EXPECT_FALSE(pickup->GetOption(tNoteOption::opSkipRest));
}

TEST_F(tStaffVoiceTest, MetricAccents)
{
  // 4/4: the bar start, the other beats, between beats (quarter or longer: -1).
  Mono(60, nvEighth);
  Mono(62, nvHalf);
  Mono(64, nvEighth);
  Mono(65);
  EXPECT_EQ(Accents(*fVoice), (std::vector<int>{1, -1, -2, 0}));

  // 7/8 in groups of 2 + 2 + 3 eighths.
  tTimeSignature sevenEight;
  sevenEight.SetIndex(tTimeSignatureIndex::ts7_8);
  fVoice->SetTimeSignature(&sevenEight);
  fVoice->Clear();
  MonoAll({60, 61, 62, 63, 64, 65, 66}, nvEighth);
  EXPECT_EQ(Accents(*fVoice), (std::vector<int>{1, -1, 0, -1, 0, -1, -1}));

  // Swing accents by the position in the bar.
  fVoice->SetTimeSignature(&fTime);
  fVoice->Clear();
  fVoice->SetSwing8th(true);
  MonoAll({60, 62}, nvEighth);
  Mono(64);
  Mono(65, nvEighth, tNoteType::ntDotted);
  Mono(67, nv16th);
  Mono(69);
  EXPECT_EQ(Accents(*fVoice), (std::vector<int>{-1, 1, 0, -1, 2, 0}));
}

TEST_F(tStaffVoiceTest, AccentsOfTripletsRestsAndSetValues)
{
  fVoice->BeginUpdate();
  for (int tone : {60, 62, 64})
    Mono(tone, nvEighth, tNoteType::ntTriplet);
  Mono(65);
  Mono(-1)->SetAccentuation(5);
  Mono(67)->SetAccentuation(7);
  fVoice->EndUpdate();
  EXPECT_EQ(Accents(*fVoice), (std::vector<int>{1, -1, 0, 0, 5, 7}));
  EXPECT_TRUE(fVoice->HasExplicitAccentuation());

  // A triplet group cut short is reported; its notes that are triplets still get their accents.
  tWarnCatcher warnings;
  fVoice->Clear();
  fVoice->BeginUpdate();
  Mono(60, nvEighth, tNoteType::ntTriplet);
  Mono(62);
  Mono(64, nvEighth, tNoteType::ntTriplet);
  Mono(65, nvEighth, tNoteType::ntTriplet);
  fVoice->EndUpdate();
  EXPECT_TRUE(warnings.Contains("tVoiceStaff.CalculateAccentuation: NoteType is not ntTriplet lTripletIndex:1 "
                                "lTripletNoteIndex:1"));
  EXPECT_TRUE(warnings.Contains("tVoiceStaff.CalculateAccentuation: Triplet out of range: lTripletIndex:2 "
                                "lTripletNoteIndex:4 Count:4"));
  EXPECT_TRUE(warnings.Contains("tVoiceStaff.CalculateAccentuation: Triplet Error lTripletAdded:"));
  EXPECT_EQ(fVoice->Items(0)->Accentuation(), 1);
  EXPECT_FALSE(fVoice->HasExplicitAccentuation());

  // Switched off, accents stay as they are.
  fVoice->SetAllowAccentuationCalc(false);
  fVoice->Items(0)->SetAccentuation(3);
  fVoice->CalculateStaffProperties();
  EXPECT_EQ(fVoice->Items(0)->Accentuation(), 3);
}

TEST(StaffVoiceNoteStaves, GrandStaffSplitsByWrittenTone)
{
  tSystem system;
  system.AddGrandStaff();
  const auto voiceOf = [](std::initializer_list<int> aTones) {
    auto voice = std::make_unique<tNoteList>(true);
    for (int tone : aTones)
      voice->Add(MakeNote(tone).release());
    return voice;
  };
  struct tCase
  {
    std::initializer_list<int> Tones;
    bool GroupOnStave;
    std::vector<int> Staves;
  };
  const tCase cases[] = {
      {{55, 57, 60, 65, -1}, false, {1, 1, 0, 0, 0}},
      {{50, 55, 62}, false, {1, 1, 1}},
      {{60, 65, 70}, false, {0, 0, 0}},
      {{59, 62}, false, {0, 0}},
      {{50, 65}, true, {1, 1}},
      {{55, 72}, true, {0, 0}},
      {{-1, -1}, false, {0, 0}},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    auto voice = voiceOf(cases[i].Tones);
    tVoiceStaff::SetNotesDestStave(*voice, 0, true, cases[i].GroupOnStave, &system);
    EXPECT_EQ(DestStaves(*voice), cases[i].Staves) << "case " << i;
  }

  // The written tone decides: a B written as C flat stays on the upper stave.
  auto voice = voiceOf({59, 55, 65});
  voice->Items(0)->AbsoluteAccidental().SetCode(1);
  tVoiceStaff::SetNotesDestStave(*voice, 0, true, false, &system);
  EXPECT_EQ(DestStaves(*voice), (std::vector<int>{0, 1, 0}));

  // No shifting allowed, a stave that opens no grand staff, or a bad index.
  voice = voiceOf({50, 55});
  tVoiceStaff::SetNotesDestStave(*voice, 0, false, false, &system);
  EXPECT_EQ(DestStaves(*voice), (std::vector<int>{0, 0}));
  tVoiceStaff::SetNotesDestStave(*voice, 1, true, false, &system);
  EXPECT_EQ(DestStaves(*voice), (std::vector<int>{1, 1}));
  tVoiceStaff::SetNotesDestStave(*voice, 2, true, false, &system);
  tVoiceStaff::SetNotesDestStave(*voice, 0, true, false, nullptr);
  EXPECT_EQ(DestStaves(*voice), (std::vector<int>{1, 1}));

  int high = 0;
  int low = 0;
  EXPECT_FALSE(tVoiceStaff::GetHighAndLowNotationToneOfVoice(*voiceOf({-1}), high, low));
  EXPECT_EQ(high, -1);
  EXPECT_EQ(low, -1);
  EXPECT_TRUE(tVoiceStaff::GetHighAndLowNotationToneOfVoice(*voiceOf({-1, 64, 48}), high, low));
  EXPECT_EQ(high, 64);
  EXPECT_EQ(low, 48);
}

TEST_F(tStaffVoiceTest, NoteStavesOfAVoice)
{
  tSystem grand;
  grand.AddGrandStaff();
  MonoAll({50, 55, 62}, nvQuarter);
  fVoice->CalculateNotesStave(&grand);
  EXPECT_EQ(DestStaves(*fVoice), (std::vector<int>{1, 1, 1}));
  fVoice->SetAutoCalculateNotesStave(false);
  fVoice->CalculateNotesStave(&grand);
  EXPECT_EQ(DestStaves(*fVoice), (std::vector<int>{0, 0, 0}));
  int high = 0;
  int low = 0;
  EXPECT_TRUE(fVoice->GetHighestAndLowestNotationTone(high, low));
  EXPECT_EQ(high, 62);
  EXPECT_EQ(low, 50);
}

TEST_F(tStaffVoiceTest, ThePipelineSkipsWhatDoesNotApply)
{
  // Invisible: no beams or stems, but played lengths and accents.
  fVoice->SetVisible(false);
  fVoice->SetSwing8th(true);
  Mono(60);
  MonoAll({62, 64}, nvEighth);
  EXPECT_EQ(Beams(*fVoice), (std::vector<tBeams>{{0, 0}, {0, 0}, {0, 0}}));
  EXPECT_EQ(Stems(*fVoice), (std::vector<tStemDirection>{sdNotSet, sdNotSet, sdNotSet}));
  EXPECT_EQ(PlayedLengths(*fVoice), (std::vector<int>{1680, 1120, 560}));
  EXPECT_EQ(Accents(*fVoice), (std::vector<int>{-1, 0, 1}));
  fVoice->SetVisible(true);
  EXPECT_EQ(Beams(*fVoice), (std::vector<tBeams>{{0, 0}, {0, 1}, {1, 0}}));
  EXPECT_EQ(Stems(*fVoice), (std::vector<tStemDirection>{sdUp, sdUp, sdUp}));

  // Without metre only the bar lines are set.
  tTimeSignature noTime;
  tVoiceStaff free(true, tVoiceRole::vrNone, "free");
  free.SetSystem(&fSystem);
  free.SetTimeSignature(&noTime);
  free.SetVisible(true);
  free.BeginUpdate();
  for (int tone : {60, 62}) {
    tNote* note = MakeNote(tone, nvEighth).release();
    note->SetAccentuation(3);
    free.AddMonophonicNote(note);
  }
  free.EndUpdate();
  EXPECT_EQ(Beams(free), (std::vector<tBeams>{{0, 0}, {0, 0}}));
  EXPECT_EQ(Accents(free), (std::vector<int>{3, 3}));
  EXPECT_EQ(free[1]->LastIn(), tLastIn::liDoubleLineBar);
}

TEST_F(tStaffVoiceTest, AFailingStepIsReportedAndEndsThePipeline)
{
  class tFailingVoice : public tVoiceStaff
  {
  public:
    using tVoiceStaff::tVoiceStaff;
    void SetBarProperties() override { throw std::runtime_error("broken bar"); }
  };
  tRecordingAnalytics analytics;
  tFailingVoice voice(true, tVoiceRole::vrNone, "failing");
  voice.SetTimeSignature(&fTime);
  tNote* note = MakeNote(60).release();
  note->SetAccentuation(4);
  EXPECT_NO_THROW(voice.AddMonophonicNote(note));
  EXPECT_EQ(note->Accentuation(), 4);
  bool reported = false;
  for (const auto& event : analytics.Events())
    if (event.Info.Message.Func == "tVoiceStaff.CalculateStaffProperties" &&
        event.Info.Message.Text == "Step:1 failed" && event.Info.Message.Hint.contains("broken bar"))
      reported = true;
  EXPECT_TRUE(reported);
}

TEST_F(tStaffVoiceTest, AbsolutePositionsFromLengths)
{
  MonoAll({60, 62, 64}, nvQuarter);
  for (tNote* note : *fVoice)
    note->SetPosition(tNotePosition::Create(3, 100));
  fVoice->SetAbsolutePositions();
  EXPECT_EQ(Positions(), (std::vector<int32_t>{0, 1680, 3360}));

  fVoice->SetStaffBlockChords(true);
  fVoice->Items(1)->SetLastInBlockChord(true);
  fVoice->Items(2)->SetLastInBlockChord(true);
  fVoice->SetAbsolutePositions();
  EXPECT_EQ(Positions(), (std::vector<int32_t>{0, 0, 1680}));
}
