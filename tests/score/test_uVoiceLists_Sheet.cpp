// The score's sheet and playback settings: stave contents, staves in use, clefs, time and bars,
// the key's root, play method and swing, attack offsets and the conversions.

#include "score/kvVoiceListBuilders.h"
#include "score/kvVoiceShapes.h"
#include "score/uVoices_ImportMusicXml.h"
#include "support/kvWarnCatcher.h"
#include "theory/uKey.h"
#include "theory/uNote_PlayType.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace kvScoreTest;
using enum tNoteValue;
using enum tVoiceRole;

// Fixture for the sheet and playback tests: each test gets a fresh fScore with no staves until
// AddStaves is called, and fWarnings so a test can check the text of a warning the code under test
// raised.
class tVoiceListSheetTest : public ::testing::Test
{
protected:
  // Runs before every test; only fScore gets 4/4 here, so scores a test builds itself start
  // without this metre.
  void SetUp() override
  {
    SetScreenScale(1.0);
    fScore.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
  }
  // Returns the score's own stave list by reference, so staves added through it belong to fScore.
  tSystem& Staves() { return fScore.SheetParams().Staves(); }
  // Appends ungrouped staves in the order given, so the stave at index i gets the i-th clef.
  void AddStaves(std::initializer_list<tClefType> aClefs)
  {
    for (tClefType clef : aClefs)
      Staves().AddStave(clef, tStaveGroupType::sgtNotGrouped);
  }

  // The second constructor argument is the key signature, as the stream tests' scores built with
  // -3 show; 0 here.
  tVoiceListStaff fScore{true, 0};
  tWarnCatcher fWarnings;
};

// ---- stave contents ----

TEST_F(tVoiceListSheetTest, StaveContentsSummariseTheVoicesOnThem)
{
  AddStaves({tClefType::ctG, tClefType::ctG});
  tVoiceStaff* melody = AddVoice(fScore, vrQuestion, 0);
  // Automatic stave assignment is off so the voice stays on stave 0 whatever its tones.
  melody->SetAutoCalculateNotesStave(false);
  // With every stem forced up, no tone can set LowestNotationToneStemDown, which therefore stays
  // -1.
  melody->SetStemDirectionSetting(tStemDirectionSetting::sdAlwaysUp);
  // Notes are appended between BeginUpdate and EndUpdate; the evaluation below is also set before
  // EndUpdate.
  melody->BeginUpdate();
  Append(*melody, 67, nvQuarter);
  // Three triplet eighths fill one beat, so the bar is quarter, one beat of triplets and the half
  // note: exactly 4/4, and HasTuplets becomes true.
  Append(*melody, 72, nvEighth, tNoteType::ntTriplet);
  Append(*melody, 71, nvEighth, tNoteType::ntTriplet);
  Append(*melody, 69, nvEighth, tNoteType::ntTriplet);
  // The label is aligned to the top, which is why the stave reports labels above and none below.
  Append(*melody, 60, nvHalf)
      ->SetNoteLabel(QStringLiteral("fine"), tLabelStyle::lsNone, tVerticalAlignment::vaTop,
                     tHorizontalAlignment::haCenter);
  melody->Items(0)->SetEvaluation(tNoteEvaluation::neCorrect);
  melody->EndUpdate();

  // A clap voice on the lower stave: it marks the stave and its notes lose their tone.
  tVoiceStaff* claps = AddVoice(fScore, vrNone, 1);
  // The clap profile makes the lower stave report rhythm voices, and the loop at the end expects
  // its notes' tones to be -1.
  claps->SetMidiProfile(tVoiceMidiProfile::vmpClap);
  Append(*claps, 60, nvQuarter);
  Append(*claps, 60, nvQuarter);

  fScore.UpdateStavesContentsInfo(false);
  const tStave& upper = *Staves().Items(0);
  const tStave& lower = *Staves().Items(1);
  // Highest and lowest come from 67, 72, 71, 69 and 60: 72 and 60.
  EXPECT_EQ(upper.HighestNotationMidiTone, 72);
  EXPECT_EQ(upper.LowestNotationMidiTone, 60);
  EXPECT_EQ(upper.HighestNotationToneStemUp, 72);
  // All stems point up: no stem-down tone.
  EXPECT_EQ(upper.LowestNotationToneStemDown, -1);
  // Only the opening note counts as first tone: the others start later.
  EXPECT_EQ(upper.FirstNotationMidiTone, 67);
  EXPECT_TRUE(upper.HasTuplets);
  EXPECT_TRUE(upper.HasSymbols);
  EXPECT_TRUE(upper.HasLabelsAbove);
  EXPECT_FALSE(upper.HasLabelsBelow);
  EXPECT_FALSE(upper.HasRhythmVoices);
  EXPECT_TRUE(lower.HasRhythmVoices);
  // The clap notes have tone -1, so nothing raises the lower stave's highest tone above 0.
  EXPECT_EQ(lower.HighestNotationMidiTone, 0);
  for (const tNote* note : *claps)
    EXPECT_EQ(note->GetTone(), -1);
}

TEST_F(tVoiceListSheetTest, StaveContentsOfChordsAndEditVoices)
{
  AddStaves({tClefType::ctG, tClefType::ctF});
  auto* chords = AddChordVoice<tVoiceChordLeadSheet>(fScore, vrNone, 0);
  auto* answer = AddVoice<tVoiceEdit>(fScore, vrAnswer, 1);
  // The edit voice is made to count in the stave range calculations of stave 1.
  answer->SetIncludeInStaffRangeCalculations(true);
  // A stem-down note sets the lowest stem-down tone, later lower notes follow it.
  tVoiceStaff* bass = AddVoice(fScore, vrNone, 1);
  // Automatic stave assignment is off so both notes stay on stave 1.
  bass->SetAutoCalculateNotesStave(false);
  bass->SetStemDirectionSetting(tStemDirectionSetting::sdAlwaysDown);
  // Stem-down tones 50 then 45: the lowest stem-down tone ends at 45.
  Append(*bass, 50, nvHalf);
  Append(*bass, 45, nvHalf);

  fScore.UpdateStavesContentsInfo(true);
  EXPECT_TRUE(Staves().Items(0)->HasLeadSheetChords);
  EXPECT_TRUE(Staves().Items(1)->HasLabelsBelow);
  EXPECT_EQ(Staves().Items(1)->LowestNotationToneStemDown, 45);
  EXPECT_NE(chords, nullptr);

  // A lead-sheet voice off the staves is reported.
  chords->SetStaffDestStave(5);
  fScore.UpdateStavesContentsInfo(true);
  EXPECT_TRUE(
      fWarnings.Contains("tVoiceStaff.UpdateStavesContentsInfo: warning LeadSheetVoice.StaffDestStave:5 Count:2"));
}

TEST_F(tVoiceListSheetTest, StavesInUseKeepGrandStaffsTogether)
{
  // A separate layout: the grand staff gives G at 0 and F at 1, then C at 2 and a percussion line
  // at 3 with two dynamics lines.
  tSystem layout;
  layout.AddGrandStaff();
  layout.AddStave(tClefType::ctC, tStaveGroupType::sgtNotGrouped);
  layout.AddStave(tClefType::ctPercussionLine, tStaveGroupType::sgtNotGrouped);
  layout.Items(3)->SetDynamicsLines(2);
  AddStaves({tClefType::ctG});
  tVoiceStaff* top = AddVoice(fScore, vrNone, 0);
  // This voice's destination stave 3 exists only in the layout, not in fScore's single stave.
  tVoiceStaff* far = AddVoice(fScore, vrNone, 3);
  tVoiceStaff* beyond = AddVoice(fScore, vrNone, 9);
  beyond->SetVisible(false);

  // Only visible voices count: staves 0 and 3 give bits 0 and 3, 0x0001 | 0x0008 = 0x0009; the
  // hidden voice on stave 9 adds nothing.
  EXPECT_EQ(fScore.GetStavesUsed(), 0x0009);
  // The mask asks for stave 0 alone, yet both halves of its grand staff are created, giving two
  // staves.
  fScore.CreateStavesInUse(layout, 0x0001);
  ASSERT_EQ(Staves().Count(), 2);
  EXPECT_EQ(Staves().Items(0)->ClefType(), tClefType::ctG);
  EXPECT_EQ(Staves().Items(1)->ClefType(), tClefType::ctF);
  EXPECT_TRUE(Staves().Items(0)->IsPartOfGrandStaff());
  EXPECT_EQ(top->StaffDestStave(), 0);
  // The voice on stave 3, which the mask leaves out, moves to stave 0.
  EXPECT_EQ(far->StaffDestStave(), 0);
  // A voice on a stave the layout does not have moves to stave 0 as well.
  EXPECT_EQ(beyond->StaffDestStave(), 0);

  far->SetStaffDestStave(3);
  // Mask 0x0008 keeps only layout stave 3; its clef and dynamics lines are copied, and it becomes
  // stave 0.
  fScore.CreateStavesInUse(layout, 0x0008);
  ASSERT_EQ(Staves().Count(), 1);
  EXPECT_EQ(Staves().Items(0)->ClefType(), tClefType::ctPercussionLine);
  EXPECT_EQ(Staves().Items(0)->DynamicsLines(), 2);
  EXPECT_EQ(far->StaffDestStave(), 0);
}

TEST_F(tVoiceListSheetTest, ClefsFollowTheVoicesExceptOnGrandStaffs)
{
  // Two staves without clefs, then a grand staff at indexes 2 and 3.
  AddStaves({tClefType::ctNoClef, tClefType::ctNoClef});
  Staves().AddGrandStaff();
  tVoiceStaff* low = AddVoice(fScore, vrNone, 1);
  low->SetAutoCalculateNotesStave(false);
  // Tones 40 and 45 on stave 1 lead the automatic clef choice to F; stave 0 has no notes and gets
  // G.
  Append(*low, 40, nvWhole);
  Append(*low, 45, nvWhole);
  fScore.UpdateStavesContentsInfo(true);

  // ctNoClef and -1 name no vocal-range clef and no locked stave.
  fScore.AutoSetClefOfStaves(tClefType::ctNoClef, -1);
  EXPECT_EQ(Staves().Items(0)->ClefType(), tClefType::ctG);
  EXPECT_EQ(Staves().Items(1)->ClefType(), tClefType::ctF);
  // The vocal-range clef goes to the locked stave only.
  fScore.AutoSetClefOfStaves(tClefType::ctC, 0);
  EXPECT_EQ(Staves().Items(0)->ClefType(), tClefType::ctC);
  EXPECT_EQ(Staves().Items(1)->ClefType(), tClefType::ctF);
  EXPECT_EQ(Staves().Items(2)->ClefType(), tClefType::ctG);
  EXPECT_EQ(Staves().Items(3)->ClefType(), tClefType::ctF);
}

// ---- time and bars ----

TEST_F(tVoiceListSheetTest, ShortestValueAndTimeSettings)
{
  AddStaves({tClefType::ctG});
  tVoiceStaff* rests = AddVoice(fScore, vrNone);
  tNote* unset = Append(*rests, -1, nvQuarter);
  // A note whose value is not set is skipped, so with nothing else to measure the shortest value
  // is nvWhole.
  unset->SetNoteValue(nvNotSet);
  EXPECT_EQ(fScore.GetShortestNoteValue(false), nvWhole);

  tVoiceStaff* hidden = AddVoice(fScore, vrNone);
  hidden->SetVisible(false);
  Append(*hidden, 60, nv16th);
  // The argument chooses whether hidden voices count: false ignores the hidden 16th, true finds
  // it.
  EXPECT_EQ(fScore.GetShortestNoteValue(false), nvWhole);
  EXPECT_EQ(fScore.GetShortestNoteValue(true), nv16th);

  // With a metre, time signatures and barlines are shown, and the stored shortest value is the
  // 16th, which only the hidden voice has.
  fScore.UpdateTimeSignatureSettings(true);
  EXPECT_TRUE(fScore.SheetParams().GetOption(tSheetParamsOption::soShowTimeSignatures));
  EXPECT_TRUE(fScore.SheetParams().GetOption(tSheetParamsOption::soShowBarlines));
  EXPECT_EQ(fScore.SheetParams().ShortestNoteValue(), nv16th);
  // Without a metre, both options turn off and the shortest value falls back to nvWhole.
  fScore.TimeSignature().SetIndex(tTimeSignatureIndex::tsNoTime);
  fScore.UpdateTimeSignatureSettings(true);
  EXPECT_FALSE(fScore.SheetParams().GetOption(tSheetParamsOption::soShowTimeSignatures));
  EXPECT_FALSE(fScore.SheetParams().GetOption(tSheetParamsOption::soShowBarlines));
  EXPECT_EQ(fScore.SheetParams().ShortestNoteValue(), nvWhole);
}

TEST_F(tVoiceListSheetTest, VoicesAreFilledToTheLongestVoice)
{
  AddStaves({tClefType::ctG});
  tVoiceStaff* longest = AddVoice(fScore, vrNone);
  tVoiceStaff* shortOne = AddVoice(fScore, vrNone);
  auto* chords = AddChordVoice<tVoiceChordQuality>(fScore, vrNone);
  // Whole, whole and half make two and a half bars of 4/4, so the longest voice ends in an
  // incomplete bar.
  Append(*longest, 60, nvWhole);
  Append(*longest, 62, nvWhole);
  Append(*longest, 64, nvHalf);
  Append(*shortOne, 60, nvQuarter);

  EXPECT_TRUE(fScore.HasIncompleteBars());
  // Each voice is filled to three bars: the longest ends with a rest, the quarter-note voice is
  // padded out, and the chord voice also reaches three bars.
  fScore.SyncVoiceLengths();
  EXPECT_TRUE(longest->IsLastBarComplete());
  EXPECT_EQ(longest->GetBarCount(), 3);
  EXPECT_TRUE(longest->Last()->IsRest());
  EXPECT_EQ(shortOne->GetBarCount(), 3);
  EXPECT_TRUE(shortOne->IsLastBarComplete());
  EXPECT_EQ(chords->GetBarCount(), 3);

  // This score never gets a time signature, since SetUp sets it only on fScore: nothing is an
  // incomplete bar and syncing leaves the single note alone.
  tVoiceListStaff free(true, 0);
  Append(*AddVoice(free, vrNone), 60, nvQuarter);
  EXPECT_FALSE(free.HasIncompleteBars());
  free.SyncVoiceLengths();
  EXPECT_EQ(free.Items(0)->Count(), 1);
}

TEST_F(tVoiceListSheetTest, PitchOnlyKeepsTheTonesAsWholeNotes)
{
  AddStaves({tClefType::ctG});
  tVoiceStaff* voice = AddVoice(fScore, vrNone);
  Append(*voice, 60, nvQuarter);
  // The rest is dropped by the conversion and the eighth becomes a whole note, giving "w60 w64".
  Append(*voice, -1, nvQuarter);
  Append(*voice, 64, nvEighth);
  fScore.ConvertToPitchOnly();
  EXPECT_EQ(fScore.TimeSignature().Index(), tTimeSignatureIndex::tsNoTime);
  EXPECT_EQ(Shape(*voice), "w60 w64");
  // The second note starts where the first ends, so the whole notes follow each other without
  // gaps.
  EXPECT_EQ(voice->GetNoteAbsolutePosition(1), voice->Items(0)->Length());
  EXPECT_FALSE(fScore.SheetParams().GetOption(tSheetParamsOption::soShowBarlines));
}

TEST_F(tVoiceListSheetTest, PercussiveVoicesClapOnAOneLineStave)
{
  AddStaves({tClefType::ctG, tClefType::ctG});
  tVoiceStaff* voice = AddVoice(fScore, vrQuestion, 1);
  Append(*voice, 60, nvQuarter);
  // Only the voice's own stave 1 becomes a percussion line; stave 0 keeps its G clef.
  fScore.ConvertToPercussive({voice});
  EXPECT_EQ(Staves().Items(1)->ClefType(), tClefType::ctPercussionLine);
  EXPECT_EQ(Staves().Items(0)->ClefType(), tClefType::ctG);
  EXPECT_EQ(voice->MidiProfile(), tVoiceMidiProfile::vmpClap);
  EXPECT_EQ(voice->StoredStemDirectionSetting(), tStemDirectionSetting::sdAlwaysUp);
  EXPECT_TRUE(voice->Items(0)->IsPercussive());
}

// ---- playback ----

TEST_F(tVoiceListSheetTest, KeyRootFollowsTheVoiceOnAPitchedStave)
{
  AddStaves({tClefType::ctG, tClefType::ctPercussionLine});
  tVoiceStaff* melody = AddVoice(fScore, vrQuestion, 0);
  Append(*melody, 64, nvQuarter);
  Append(*melody, 60, nvQuarter);
  tVoiceStaff* drum = AddVoice(fScore, vrNone, 1);
  Append(*drum, 60, nvQuarter);

  // C major, first tone 64: the tonic at or below E4 is C4, 60.
  fScore.SetKeyScaleRootMidiTone(melody);
  EXPECT_EQ(fScore.Key().ScaleRootMidiTone(), 60);
  // A descending play choice leaves the root taken from the first tone at 60.
  fScore.Playtype().SetPlayChoice(tPlayMethodFileV6::pcDescending);
  fScore.SetKeyScaleRootMidiTone(melody);
  EXPECT_EQ(fScore.Key().ScaleRootMidiTone(), 60);
  // A voice on a percussion stave gives no root: -1.
  fScore.SetKeyScaleRootMidiTone(drum);
  EXPECT_EQ(fScore.Key().ScaleRootMidiTone(), -1);
  // A null voice is only warned about.
  fScore.SetKeyScaleRootMidiTone(nullptr);
  EXPECT_TRUE(fWarnings.Contains("tVoiceListStaff.SetKeyScaleRootMidiTone: aSourceVoice not assigned"));
}

// The key chord stands on the stave of the voice it is taken from, and sounds where it stands. The
// root stays the tonic at or below the voice's first tone, with the chord shown or not: note entry,
// names and the instruments count from it. Only the chord moves an octave where it then needs
// fewer ledger lines, and none of its tones leaves the MIDI range.
TEST_F(tVoiceListSheetTest, TheKeyChordStandsOnTheStaveOfItsVoice)
{
  // One key-chord case: the clef, signature and tones of the melody, and the root and lowest chord
  // tone expected.
  struct tCase
  {
    const char* Name;
    tClefType Clef;
    int Signature;
    std::vector<int> Tones;
    bool TwoOctaves;
    int Root;
    int Chord;            // the chord's lowest tone
    bool OnStave = true;  // false where the MIDI range leaves no room below the chord
  };
  // Worked example for the first case: signature 2 is D major, first tone 61; the D at or below it
  // is 50, and the chord D4 to D5 starts at 62, an octave up, on the treble stave.
  const tCase cases[] = {
      {"D major from C#4 under a treble stave", tClefType::ctG, 2, {61, 62, 64, 66}, false, 50, 62},
      {"D major from its tonic as the highest tone", tClefType::ctG, 2, {62, 61, 59, 57}, false, 50, 62},
      {"G major from A5 down", tClefType::ctG, 1, {81, 79, 78, 76}, false, 79, 67},
      {"A major from G#2 on a bass stave", tClefType::ctF, 3, {44, 45, 47, 49}, false, 33, 45},
      {"C major from E4: already on the stave", tClefType::ctG, 0, {64, 62, 60, 67}, false, 60, 60},
      {"D major from C#4, numbered over two octaves", tClefType::ctG, 2, {61, 62, 64, 66}, true, 50, 62},
      // The chord on the root would leave the MIDI range: it comes down an octave, and one more
      // where that needs fewer ledger lines.
      {"C major at the top of the MIDI range", tClefType::ctG, 0, {122, 124, 127}, false, 120, 96, false},
      {"A major at the top of the MIDI range", tClefType::ctG, 3, {118, 121}, false, 117, 93, false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // -2 marks a root not yet recorded; the tncNone pass runs first and stores it for the chord
    // pass to compare.
    int rootWithoutChord = -2;
    // Each case is built twice in a fresh score, without a chord and with one, so the chord's
    // effect on the root can be checked.
    for (const tTonicType type : {tTonicType::tncNone, tTonicType::tncChord}) {
      tVoiceListStaff score(true, 0);
      score.SheetParams().Staves().AddStave(c.Clef, tStaveGroupType::sgtNotGrouped);
      tKey& key = score.Key();
      key.SetSignature(c.Signature);
      key.SetTonicType(type);
      key.SetTwoOctaveNumbering(c.TwoOctaves);
      tVoiceStaff* melody = AddVoice(score, vrQuestion, 0);
      for (const int tone : c.Tones)
        Append(*melody, tone, nvQuarter);
      score.SetKeyScaleRootMidiTone(melody);
      EXPECT_EQ(key.ScaleRootMidiTone(), c.Root);
      if (type == tTonicType::tncNone) {
        rootWithoutChord = key.ScaleRootMidiTone();
        EXPECT_EQ(key.TonicTonesShown().Count(), 0);
        continue;
      }
      EXPECT_EQ(key.ScaleRootMidiTone(), rootWithoutChord) << "the chord moved the root";
      const tNoteList& chord = key.TonicTonesShown();
      ASSERT_EQ(chord.Count(), 4);
      EXPECT_EQ(chord.First()->Tone(), c.Chord);
      for (const tNote* note : chord)
        EXPECT_TRUE(note->Tone() >= 0 && note->Tone() <= 127) << int(note->Tone());
      // The fourth chord tone is the root's octave above the first tone.
      EXPECT_EQ(chord.Items(3)->Tone(), chord.First()->Tone() + 12);
      // Played where it is written.
      int bar = 0;
      // Building the played tones reads the time signature and takes bar by reference.
      key.UpdateTonicTonesPlayed(&score.TimeSignature(), bar);
      ASSERT_EQ(key.TonicTonesPlayed().Count(), 4);
      for (int i = 0; i < 4; ++i)
        EXPECT_EQ(key.TonicTonesPlayed().Items(i)->Tone(), chord.Items(i)->Tone());
      // Cases at the top of the MIDI range are left out of the stave check.
      if (c.OnStave)
        ExpectKeyChordOnItsStaves(chord, score.SheetParams().Staves());
    }
  }
}

// Every tonic-tone pattern stays within the MIDI range at either end of it, in the root's pitch
// class: a cadence reaches a fifth below the root, a chord an octave above it.
TEST_F(tVoiceListSheetTest, TonicTonesStayWithinTheMidiRange)
{
  // Six tonic types, four roots and three shifts: 72 combinations, each in a fresh key.
  for (const tTonicType type : {tTonicType::tncRootTones, tTonicType::tncCadence, tTonicType::tncChord,
                                tTonicType::tncAscDesc, tTonicType::tncAscendingChord, tTonicType::tncScale}) {
    // D major: a root as low as D-1 and as high as D9.
    for (const int root : {2, 62, 110, 122}) {
      for (const int shift : {0, 12, -12}) {
        SCOPED_TRACE(testing::Message() << "type " << int(type) << " root " << root << " shift " << shift);
        // Signature 2 is D major, as in the key-chord cases.
        tKey key(2);
        key.SetScale(tScaleMode::roMajor);
        key.SetTonicType(type);
        key.SetScaleRootMidiTone(root);
        key.SetTonicTonesShift(shift);
        int bar = 0;
        tTimeSignature time;
        key.UpdateTonicTonesPlayed(&time, bar);
        for (const tNoteList* list : {&key.TonicTonesShown(), &key.TonicTonesPlayed()}) {
          ASSERT_GT(list->Count(), 0);
          for (const tNote* note : *list)
            EXPECT_TRUE(note->Tone() >= 0 && note->Tone() <= 127) << int(note->Tone());
          // Both lists start on the root's pitch class, whatever the shift or the range limits.
          EXPECT_EQ(list->First()->Tone() % 12, key.ScaleRootMidiTone() % 12);
        }
        // The shift must not change the stored root.
        EXPECT_EQ(key.ScaleRootMidiTone(), root);
      }
    }
  }
}

TEST_F(tVoiceListSheetTest, ArpeggiosDoubleTheTempoWhenAsked)
{
  using enum tPlayMethodFileV6;
  struct tCase
  {
    tPlayMethodFileV6 Method;
    bool Double;
  };
  for (const tCase c :
       {tCase{pcAscending, true}, tCase{pcDescending, true}, tCase{pcRandom, true}, tCase{pcHarmonic, false}}) {
    tVoiceListStaff score(true, 0);
    // First set without the doubling flag: the no-time base beat is a half note for every method.
    score.SetPlayChoice(c.Method);
    EXPECT_EQ(score.Playtype().PlayChoice(), c.Method);
    EXPECT_EQ(score.TimeSignature().NoTimeTempoBaseBeat(), nvHalf);
    score.Playtype().SetDoubleTempoOnArpeggio(true);
    // Set again with the flag on: the three arpeggio methods double to a whole-note base beat,
    // harmonic stays at half.
    score.SetPlayChoice(c.Method);
    EXPECT_EQ(score.TimeSignature().NoTimeTempoBaseBeat(), c.Double ? nvWhole : nvHalf) << int(Ord(c.Method));
  }
}

TEST_F(tVoiceListSheetTest, AttackOffsetsTable)
{
  AddStaves({tClefType::ctG});
  tVoiceStaff* question = AddVoice(fScore, vrQuestion);
  tVoiceStaff* answer = AddVoice(fScore, vrAnswer);
  question->SetRelatedVoices(answer);
  tVoiceStaff* other = AddVoice(fScore, vrAccompany);
  auto* chords = AddChordVoice<tVoiceChordLeadSheet>(fScore, vrNone);
  // The chord voice at index 3 brings its harmony voice, which follows it at index 4, so the extra
  // voice lands at 5.
  tVoiceStaff* harmony = fScore.Items(4);
  tVoiceStaff* second = AddVoice(fScore, vrNone);

  struct tCase
  {
    const char* Name;
    bool Solo;
    int Selected;
    bool Reduce;
    std::vector<int32_t> Offsets;  // question, answer, other, chords, harmony, second
  };
  // The harmony voice takes its chord voice's offset and is otherwise left alone.
  const tCase cases[] = {{"solo off", false, 0, false, {0, 0, 0, -20, -20, 0}},
                         {"solo off, reduced", false, 0, true, {0, 0, -45, -45, -45, -45}},
                         {"solo on the answer", true, 1, false, {0, 0, -80, -80, -80, -80}},
                         {"solo on the answer, reduced", true, 1, true, {0, 0, -85, -85, -85, -85}},
                         // The offsets go by kind of voice: a soloed accompaniment is taken back
                         // like any other voice that is no question or answer.
                         {"solo on the accompaniment", true, 2, false, {-60, -60, -80, -80, -80, -80}}};
  // Every case runs on the same score; each UpdateMidiAttackOffset call sets the offsets of all
  // six voices again.
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fScore.SetSoloSelectedVoice(c.Solo);
    fScore.SetSelectedVoiceIndex(c.Selected);
    fScore.UpdateMidiAttackOffset(c.Reduce);
    std::vector<int32_t> offsets;
    for (const tVoiceStaff* voice : {question, answer, other, static_cast<tVoiceStaff*>(chords), harmony, second})
      offsets.push_back(voice->MidiAttackOffset());
    EXPECT_EQ(offsets, c.Offsets);
  }

  // The per-voice form gives that voice 0 and, reducing, the others -45, with question and chords
  // both at -45.
  fScore.UpdateMidiAttackOffset(other, true);
  EXPECT_EQ(other->MidiAttackOffset(), 0);
  EXPECT_EQ(question->MidiAttackOffset(), -45);
  EXPECT_EQ(chords->MidiAttackOffset(), -45);
  // Without reducing, question returns to 0 and the chords to -20, the values of "solo off".
  fScore.UpdateMidiAttackOffset(other, false);
  EXPECT_EQ(question->MidiAttackOffset(), 0);
  EXPECT_EQ(chords->MidiAttackOffset(), -20);
}

TEST_F(tVoiceListSheetTest, DisplayAndSwingSettingsReachEveryVoice)
{
  AddStaves({tClefType::ctG});
  tVoiceStaff* a = AddVoice(fScore, vrNone);
  tVoiceStaff* b = AddVoice(fScore, vrNone);
  // Eighth swing off, sixteenth swing on; both settings and pickup rests reach each voice.
  fScore.SetSwingOptions(false, true);
  fScore.SetShowPickupRests(true);
  for (const tVoiceStaff* voice : {a, b}) {
    EXPECT_FALSE(voice->Swing8th());
    EXPECT_TRUE(voice->Swing16th());
    EXPECT_TRUE(voice->ShowPickupRests());
  }
  fScore.ShowCountIn(true, 1, 6720, 0, 4);
  EXPECT_TRUE(fScore.IsPlayingCountIn());
  // The setting reaches voice a as well as the score.
  fScore.SetAllAutoCalcNotesStave(false);
  EXPECT_FALSE(a->AutoCalculateNotesStave());
}

// ---- imported voices and diagnostics ----

TEST_F(tVoiceListSheetTest, ImportOperationsWantImportedVoices)
{
  AddStaves({tClefType::ctG});
  auto* plain = new tVoiceStaff(true, vrNone, QStringLiteral("plain"));
  // A plain staff voice is refused with 0 and a warning; the pickup-rest call refuses it too.
  EXPECT_EQ(fScore.AddImportMusicXml(plain), 0);
  EXPECT_TRUE(fWarnings.Contains("tVoiceListImportMusicXml.Add: aVoice not tVoiceImportMusicXml"));
  EXPECT_FALSE(fScore.AddPickupRestNotes(plain));
  EXPECT_TRUE(fWarnings.Contains("tVoiceListImportMusicXml.AddPickupRestNotes: aVoice not tVoiceImportMusicXml"));

  fWarnings.Clear();
  auto* imported = new tVoiceImportMusicXml(true, vrNone, QStringLiteral("import"), QStringLiteral("Flute"));
  // An imported voice is accepted, returning 1 with no warning raised.
  EXPECT_EQ(fScore.AddImportMusicXml(imported), 1);
  EXPECT_EQ(fWarnings.Count(), 0);
}

TEST_F(tVoiceListSheetTest, DebugTextNamesVoicesWithoutANameByTheirIndex)
{
  Append(*AddVoice(fScore, vrNone, 0, "melody"), 60, nvWhole);
  AddVoice(fScore, vrNone, 0, "unnamed");
  // Lines end in CRLF, so splitting gives one line per voice and an empty last line.
  const QStringList lines = fScore.AsDebugStr().split(QStringLiteral("\r\n"));
  ASSERT_EQ(lines.size(), 3);
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("melody")));
  // The unnamed empty voice is shown by its index, 1, and the dump also sets that index as its
  // name.
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("1 is empty.")));
  EXPECT_EQ(fScore.Items(1)->VoiceName(), QStringLiteral("1"));
  EXPECT_TRUE(lines[2].isEmpty());
}
