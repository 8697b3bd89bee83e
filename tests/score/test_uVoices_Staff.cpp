/*
 * Tests how tVoiceStaff places notes in time and keeps its state. It covers absolute positions
 * derived from the bar length, monophonic notes chained end to start, and insertion and removal
 * that shift the notes after. It also covers the monophonic and polyphonic placement modes, inert
 * generic list operations, and nested updates that recalculate once. Further tests check
 * conformity with the time signature, bar searches and time left, tied lengths, Assign with its
 * link remapping, swing, and stave group parts. The fixture supplies fVoice on fSystem with fTime,
 * where a bar is 6720 and a quarter 1680, and its Positions helper reads the absolute positions in
 * order.
 */
#include "score/uVoices.h"

#include "score/kvScoreTestEnv.h"
#include "theory/uKey.h"

#include <gtest/gtest.h>

using kvScoreTest::MakeNote;
using enum tNoteValue;

namespace {

// Creates a tie pair through the link list, a next link on aFrom and a previous link on aTo, which
// the tie queries below read.
void Tie(tNote* aFrom, tNote* aTo)
{
  tNoteLinkList::CreateNoteLinkPairs(aFrom, aTo, tNoteLinkType::tstTie, tNotationPlacement::npNone);
}

}  // namespace

TEST_F(tStaffVoiceTest, AbsolutePositionsFollowTheBarLength)
{
  // Mono without a value adds a quarter, 1680 long, chained at position 0.
  tNote* note = Mono(60);
  // 10080 is bar 1 plus 3360 with the fixture's 6720 per bar; the setter splits it into bar and
  // position.
  fVoice->SetNoteAbsolutePosition(note, 10080);
  EXPECT_EQ(note->BarNum(), 1);
  EXPECT_EQ(note->PositionInBar(), 3360);
  EXPECT_EQ(fVoice->GetNoteAbsolutePosition(note), 10080);
  // The end is 10080 + 1680 = 11760.
  EXPECT_EQ(fVoice->GetNoteEndAbsolutePosition(0), 11760);
  EXPECT_TRUE(fVoice->GetNotePosition(0).IsEqual(tNotePosition::Create(1, 3360)));
  // A position taken from the note carries no beat.
  EXPECT_EQ(fVoice->GetNotePosition(note).BeatInBar, tNotePosition::cNotABeat);
  // The end position is not wrapped into the next bar.
  EXPECT_TRUE(fVoice->GetNoteEndPosition(0).IsEqual(tNotePosition::Create(1, 5040)));
  // Position 6000 in bar 2 ends at 6000 + 1680 = 7680, past the bar's 6720, and stays in that bar
  // rather than wrapping.
  fVoice->SetNotePosition(0, tNotePosition::Create(2, 6000));
  EXPECT_EQ(fVoice->GetNoteEndPositionInBar(note), 7680);
  // The absolute end is 2 * 6720 + 7680.
  EXPECT_EQ(fVoice->GetNoteEndAbsolutePosition(note), 13440 + 7680);
  // The played offset moves only the played position, to 30 before the written start.
  fVoice->SetNotePlayedOffset(0, -30);
  EXPECT_EQ(fVoice->GetNoteAbsolutePlayedPosition(0), 13440 + 6000 - 30);

  // The last note is in bar 2, so the voice has 3 bars.
  EXPECT_EQ(fVoice->GetBarCount(), 3);
  EXPECT_EQ(fVoice->GetAbsolutePosition(2, 100), 13540);
  EXPECT_EQ(fVoice->GetBarNumAbsolutePosition(2), 13440);
  EXPECT_EQ(fVoice->GetBarNumEndAbsolutePosition(2), 20160);
  // The voice ends with its last bar at 3 * 6720 = 20160, before the note's own end at 21120.
  EXPECT_EQ(fVoice->GetVoiceEndAbsolutePosition(), 20160);
}

TEST_F(tStaffVoiceTest, WithoutATimeSignatureBarsHaveNoLength)
{
  tVoiceStaff voice(true, tVoiceRole::vrNone, "no metre");
  tWarnCatcher warnings;
  // Without a time signature the bar length is 0 and a warning is logged.
  EXPECT_EQ(voice.GetBarLength(), 0);
  EXPECT_TRUE(warnings.Contains("tVoiceStaff.GetBarLength: TimeSignature not assigned"));
  tNote* note = MakeNote(60).release();
  note->SetPosition(tNotePosition::Create(2, 100));
  voice.AddNote(note);
  // Absolute positions collapse to 0, and setting one leaves the bar position as it was.
  EXPECT_EQ(voice.GetNoteAbsolutePosition(note), 0);
  voice.SetNoteAbsolutePosition(note, 5000);
  EXPECT_TRUE(note->Position().IsEqual(tNotePosition::Create(2, 100)));
  EXPECT_TRUE(warnings.Contains("tVoiceStaff.SetNoteAbsolutePosition: BarLength:0"));
  // Such a voice has no rhythm, does not belong to a voice list and does not mark notes as filling
  // a bar.
  EXPECT_FALSE(voice.HasRhythm());
  EXPECT_FALSE(voice.GetBelongsToVoiceList());
  EXPECT_FALSE(note->GetOption(tNoteOption::opFillsBar));

  tKey key(0);
  // A key without a time signature is logged as a conflict.
  voice.SetKey(&key);
  warnings.Clear();
  EXPECT_FALSE(voice.GetBelongsToVoiceList());
  EXPECT_TRUE(warnings.Contains("tVoiceStaff.GetBelongsToVoiceList: TimeSignature/Key conflict"));

  // A default tTimeSignature, which has no metre, completes the pair: the voice now belongs to the
  // voice list but still has no rhythm.
  tTimeSignature noTime;  // no metre
  voice.SetTimeSignature(&noTime);
  EXPECT_FALSE(voice.HasRhythm());
  EXPECT_TRUE(voice.GetBelongsToVoiceList());
}

TEST_F(tStaffVoiceTest, MonophonicNotesStartWhereThePreviousOneEnds)
{
  // Each monophonic note starts at the end of the previous one: the quarter at 0, the eighth at
  // 1680, the dotted half at 1680 + 840 = 2520.
  Mono(60);
  Mono(62, nvEighth);
  Mono(64, nvHalf, tNoteType::ntDotted);
  EXPECT_EQ(Positions(), (std::vector<int32_t>{0, 1680, 2520}));
  // The dotted half runs past the bar's end, to 7560, yet stays in bar 0.
  EXPECT_EQ(fVoice->Items(2)->BarNum(), 0);
  // A null note has a monophonic end of 0.
  EXPECT_EQ(fVoice->GetNoteMonophonicEnd(nullptr), 0);

  // In a block-chord voice the tones of a chord share its start.
  tVoiceStaff chords(true, tVoiceRole::vrNone, "chords");
  chords.SetTimeSignature(&fTime);
  // In block chords, the tones up to a note marked last in its chord share one start.
  chords.SetStaffBlockChords(true);
  for (int tone : {60, 64, 67, 62}) {
    tNote* note = MakeNote(tone).release();
    // 67 closes the chord of 60, 64 and 67; 62 forms a chord of its own.
    note->SetLastInBlockChord(tone == 67 || tone == 62);
    chords.AddMonophonicNote(note);
  }
  std::vector<int32_t> positions;
  for (int i = 0; i < chords.Count(); ++i)
    positions.push_back(chords.GetNoteAbsolutePosition(i));
  // The three chord tones start at 0, and 62 starts after the chord's quarter, at 1680.
  EXPECT_EQ(positions, (std::vector<int32_t>{0, 0, 0, 1680}));
}

TEST_F(tStaffVoiceTest, InsertingAndDeletingMonophonicNotesMovesTheFollowingNotes)
{
  MonoAll({60, 62, 64}, nvQuarter);
  tNote* inserted = MakeNote(70).release();
  // With updating, inserting a quarter at index 1 returns that index and pushes the notes after it
  // one quarter later.
  EXPECT_EQ(fVoice->InsertMonophonicNote(1, inserted, true), 1);
  EXPECT_EQ(fVoice->Items(1), inserted);
  EXPECT_EQ(Positions(), (std::vector<int32_t>{0, 1680, 3360, 5040}));

  // Deleting the first quarter pulls the rest one quarter earlier and leaves the inserted note
  // first.
  fVoice->DeleteMonophonicNote(0, true);
  EXPECT_EQ(Positions(), (std::vector<int32_t>{0, 1680, 3360}));
  EXPECT_EQ(fVoice->Items(0), inserted);

  // Extracting hands the note back to the caller, which deletes it; the note after it moves up by
  // 1680.
  tNote* taken = fVoice->ExtractMonophonicNote(inserted, true);
  ASSERT_EQ(taken, inserted);
  delete taken;
  EXPECT_EQ(Positions(), (std::vector<int32_t>{0, 1680}));

  // Without updating, the following notes stay where they are.
  fVoice->InsertMonophonicNote(0, MakeNote(50, nvHalf).release(), false);
  EXPECT_EQ(Positions(), (std::vector<int32_t>{0, 0, 1680}));
  // Removing the half with updating returns 0 and moves the following notes back by its 3360,
  // although they were never pushed forward: 0 - 3360 and 1680 - 3360.
  EXPECT_EQ(fVoice->RemoveMonophonicNote(fVoice->Items(0), true), 0);
  EXPECT_EQ(Positions(), (std::vector<int32_t>{-3360, -1680}));
  // Offsetting indexes 0 to 99 by 3360 restores them; an end beyond the last note is accepted.
  fVoice->OffsetNoteAbsolutePositions(0, 99, 3360);
  EXPECT_EQ(Positions(), (std::vector<int32_t>{0, 1680}));
  // Index 2 equals the count, so the note goes after the last one, at 3360.
  fVoice->InsertMonophonicNote(2, MakeNote(72).release(), true);  // at the end: appended
  EXPECT_EQ(Positions(), (std::vector<int32_t>{0, 1680, 3360}));

  tWarnCatcher warnings;
  auto refused = MakeNote(40);
  // Index 7 is refused with -1 and a warning, and the note stays with its unique pointer.
  EXPECT_EQ(fVoice->InsertMonophonicNote(7, refused.get(), true), -1);
  EXPECT_TRUE(warnings.Contains("tVoiceStaff.InsertMonophonicNote: aIndex:7 Count:3"));
  EXPECT_EQ(fVoice->Count(), 3);
  // Index 3 is one past the last note and is only logged.
  fVoice->DeleteMonophonicNote(3, true);
  EXPECT_TRUE(warnings.Contains("tVoiceStaff.DeleteMonophonicNote: error Index:3 Count:3"));
}

TEST_F(tStaffVoiceTest, PlacementModeChecks)
{
  tWarnCatcher warnings;
  MonoAll({60, 62}, nvQuarter);
  // With chained notes only, free placement is not allowed yet.
  EXPECT_FALSE(fVoice->AllowsPolyphonic());
  tNote* free = MakeNote(64).release();
  free->SetPosition(tNotePosition::Create(0, 840));
  // AddNote keeps the note's own position, 840, inside the first quarter, and switches the voice
  // to allowing polyphony without a warning.
  EXPECT_EQ(fVoice->AddNote(free), 2);
  EXPECT_TRUE(fVoice->AllowsPolyphonic());
  EXPECT_EQ(fVoice->GetNoteAbsolutePosition(free), 840);
  EXPECT_EQ(warnings.Count(), 0);

  // Adding a monophonic note to that voice warns and turns free placement off again.
  Mono(65);
  EXPECT_TRUE(warnings.Contains("tVoiceStaff.AddMonophonicNote: warning AllowsPolyphonic"));
  EXPECT_FALSE(fVoice->AllowsPolyphonic());
  // While free placement is off, the polyphonic flag is refused with a warning.
  fVoice->SetIsPolyphonic(true);
  EXPECT_FALSE(fVoice->GetIsPolyphonic());
  EXPECT_TRUE(
      warnings.Contains("tVoiceStaff.SetIsPolyphonic: cannot set IsPolyphonic to true when AllowsPolyphonic is false"));

  // InsertNote, like AddNote, allows free placement, so the flag now sticks.
  fVoice->InsertNote(0, MakeNote(40).release());
  fVoice->SetIsPolyphonic(true);
  EXPECT_TRUE(fVoice->GetIsPolyphonic());
  warnings.Clear();
  // Offsetting positions in a polyphonic voice logs an error for the flag and a warning for free
  // placement.
  fVoice->OffsetNoteAbsolutePositions(0, 0, 0);
  EXPECT_TRUE(warnings.Contains("tVoiceStaff.OffsetNoteAbsolutePositions: error IsPolyphonic"));
  EXPECT_TRUE(warnings.Contains("tVoiceStaff.OffsetNoteAbsolutePositions: warning AllowsPolyphonic"));

  // An empty voice marked polyphonic is put right by the first monophonic note.
  fVoice->AddNote(MakeNote(40).release());
  fVoice->SetIsPolyphonic(true);
  while (fVoice->Count() > 0)
    fVoice->DeleteNote(0);
  warnings.Clear();
  // The first monophonic note clears that flag and warns.
  Mono(60);
  EXPECT_TRUE(warnings.Contains("tVoiceStaff.AddMonophonicNote: warning empty voice IsPolyphonic"));
  EXPECT_FALSE(fVoice->GetIsPolyphonic());

  // Index 5 is past the single note and is only logged.
  fVoice->DeleteNote(5);
  EXPECT_TRUE(warnings.Contains("tVoiceStaff.DeleteNote: aIndex:5 Count:1"));
  auto refused = MakeNote(40);
  // Index 3 is refused with -1 and the count stays 1.
  EXPECT_EQ(fVoice->InsertNote(3, refused.get()), -1);
  EXPECT_EQ(fVoice->Count(), 1);
  // ExtractNote takes the note out and hands it to the caller to delete.
  tNote* taken = fVoice->ExtractNote(fVoice->Items(0));
  EXPECT_EQ(fVoice->Count(), 0);
  delete taken;
}

TEST_F(tStaffVoiceTest, TheGenericListOperationsAreInert)
{
  Mono(60);
  // The unique pointer keeps the note throughout, since the voice never takes it.
  auto note = MakeNote(62);
  // Through the base tNoteList the generic operations change nothing: Add and Remove return -1,
  // Extract returns null, and Insert, Delete and DeleteRange leave the one note.
  tNoteList& list = *fVoice;
  EXPECT_EQ(list.Add(note.get()), -1);
  list.Insert(0, note.get());
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Extract(list.Items(0)), nullptr);
  EXPECT_EQ(list.Remove(list.Items(0)), -1);
  list.Delete(0);
  list.DeleteRange(0, 1);
  EXPECT_EQ(list.Count(), 1);
}

TEST_F(tStaffVoiceTest, UpdatesNestAndRecalculateOnceAtTheOutermostEnd)
{
  // Recalculations counts the voice's recalculations; a reference lets the test reset it and read
  // it.
  int& count = fVoice->Recalculations;
  count = 0;
  // A single change outside any update recalculates once.
  Mono(60);
  EXPECT_EQ(count, 1);

  // Two nested updates: changes inside them do not recalculate, and auto calculation reads as
  // disabled until the outer end.
  fVoice->BeginUpdate();
  fVoice->BeginUpdate();
  MonoAll({62, 64, 65}, nvQuarter);  // a nested pair of its own
  fVoice->SetStemDirectionSetting(tStemDirectionSetting::sdAlwaysDown);
  EXPECT_FALSE(fVoice->GetAutoCalculateEnabled());
  // Closing the inner update leaves one open, so nothing is recalculated.
  fVoice->EndUpdate();
  EXPECT_EQ(count, 1);
  // Closing the outer one recalculates once for all the changes.
  fVoice->EndUpdate();
  EXPECT_EQ(count, 2);
  EXPECT_TRUE(fVoice->GetAutoCalculateEnabled());

  // An unmatched EndUpdate recalculates and leaves the count at 0.
  fVoice->EndUpdate();
  EXPECT_EQ(count, 3);
  EXPECT_EQ(fVoice->BeginUpdateCount(), 0);

  // With auto calculation off, neither the added note nor the time signature triggers a
  // recalculation; turning it back on triggers one.
  fVoice->SetAutoCalculateEnabled(false);
  Mono(67);
  fVoice->SetTimeSignature(&fTime);
  EXPECT_EQ(count, 3);
  fVoice->SetAutoCalculateEnabled(true);
  EXPECT_EQ(count, 4);

  // Clear and Assign each recalculate once.
  fVoice->Clear();
  EXPECT_EQ(count, 5);
  EXPECT_EQ(fVoice->Count(), 0);

  tVoiceStaff source(true, tVoiceRole::vrNone, "source");
  source.SetTimeSignature(&fTime);
  for (int tone : {60, 62, 64})
    source.AddMonophonicNote(MakeNote(tone).release());
  fVoice->Assign(&source, tVoiceAssignMethod::vamCopyNotes);
  EXPECT_EQ(count, 6);
  EXPECT_EQ(fVoice->Count(), 3);

  // Setting the stem setting to its current stored value is ignored; a new value recalculates.
  fVoice->SetStemDirectionSetting(fVoice->StoredStemDirectionSetting());  // unchanged
  EXPECT_EQ(count, 6);
  fVoice->SetStemDirectionSetting(tStemDirectionSetting::sdAlwaysDown);
  EXPECT_EQ(count, 7);
  // Setting the same time signature again still recalculates.
  fVoice->SetTimeSignature(&fTime);
  EXPECT_EQ(count, 8);
}

TEST_F(tStaffVoiceTest, ConformityWithTheTimeSignature)
{
  struct tCase
  {
    // Value and type of each note added in order, and whether the bars must then fit the metre.
    std::vector<std::pair<tNoteValue, tNoteType>> Notes;
    bool Result;
  };
  using enum tNoteType;
  // Three quarters, 5040, leave bar 0 short; four fill it. A dotted half and a half, 5040 + 3360,
  // cross the bar line. A whole and two halves fill two bars, while a whole and an eighth leave
  // the last bar short.
  const tCase cases[] = {
      {{}, true},
      {{{nvQuarter, ntNormal}, {nvQuarter, ntNormal}, {nvQuarter, ntNormal}}, false},
      {{{nvQuarter, ntNormal}, {nvQuarter, ntNormal}, {nvQuarter, ntNormal}, {nvQuarter, ntNormal}}, true},
      {{{nvHalf, ntDotted}, {nvHalf, ntNormal}}, false},
      {{{nvWhole, ntNormal}, {nvHalf, ntNormal}, {nvHalf, ntNormal}}, true},
      {{{nvWhole, ntNormal}, {nvEighth, ntNormal}}, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    // Clear recalculates, then the notes are added in one update so the check sees the finished
    // voice.
    fVoice->Clear();
    fVoice->BeginUpdate();
    for (const auto& [value, type] : cases[i].Notes)
      Mono(60, value, type);
    fVoice->EndUpdate();
    EXPECT_EQ(fVoice->ConformsToTimeSignature(), cases[i].Result) << "case " << i;
  }
  tTimeSignature noTime;
  // Without metre any voice conforms.
  fVoice->SetTimeSignature(&noTime);
  EXPECT_TRUE(fVoice->ConformsToTimeSignature());
}

TEST_F(tStaffVoiceTest, BarSearchesAndTimeLeft)
{
  // Bar 0 holds quarters at indexes 0 to 3, with index 2 a grayed rest; bar 1 holds the half,
  // index 4.
  MonoAll({60, 62, -1, 64}, nvQuarter);
  fVoice->Items(2)->SetOption(tNoteOption::opGrayed, true);
  Mono(65, nvHalf);
  EXPECT_EQ(fVoice->FirstNoteIndexInBar(0, 0), 0);
  // The second argument is the index to start from: from 2 the first note in bar 0 is 2, and a
  // negative start, -3, still finds index 4 in bar 1.
  EXPECT_EQ(fVoice->FirstNoteIndexInBar(0, 2), 2);
  EXPECT_EQ(fVoice->FirstNoteIndexInBar(1, -3), 4);
  EXPECT_EQ(fVoice->FirstNoteIndexInBar(2, 0), -1);
  EXPECT_EQ(fVoice->LastNoteIndexInBar(0, 0), 3);
  EXPECT_EQ(fVoice->LastNoteIndexInBar(1, 0), 4);
  // Bars without notes give -1 or a null note.
  EXPECT_EQ(fVoice->LastNoteIndexInBar(5, 0), -1);
  EXPECT_EQ(fVoice->FirstNoteInBar(1, 0), fVoice->Items(4));
  EXPECT_EQ(fVoice->LastNoteInBar(7, 0), nullptr);

  using enum tNotesFilterOut;
  // Bar 0 is full when nothing is filtered; each filter drops the grayed rest and leaves its 1680
  // free.
  EXPECT_EQ(fVoice->GetBarTimeLeft(0, nfoOff), 0);
  EXPECT_EQ(fVoice->GetBarTimeLeft(0, nfoGrayedRest), 1680);
  EXPECT_EQ(fVoice->GetBarTimeLeft(0, nfoRest), 1680);
  EXPECT_EQ(fVoice->GetBarTimeLeft(0, nfoGrayed), 1680);
  // Bar 1 has one half, so 3360 is left.
  EXPECT_EQ(fVoice->GetBarTimeLeft(1, nfoOff), 3360);
  int last = 99;
  // This form also returns the last index counted: 4 for bar 1, and -1 for the empty bar 2, which
  // has all 6720 left.
  EXPECT_EQ(fVoice->GetBarTimeLeft(1, 0, last, nfoOff), 3360);
  EXPECT_EQ(last, 4);
  EXPECT_EQ(fVoice->GetBarTimeLeft(2, 0, last, nfoOff), 6720);
  EXPECT_EQ(last, -1);
  // Bar -1 with start index 3 also answers a full 6720.
  EXPECT_EQ(fVoice->GetBarTimeLeft(-1, 3, nfoOff), 6720);
  EXPECT_FALSE(fVoice->IsLastBarComplete());
  // The second half fills bar 1, the last bar.
  Mono(67, nvHalf);
  EXPECT_TRUE(fVoice->IsLastBarComplete());

  tWarnCatcher warnings;
  // On a monophonic voice with a filter, the polyphonic form answers 0 and logs both conditions.
  EXPECT_EQ(fVoice->GetBarTimeLeftPolyphonic(0, nfoRest), 0);
  EXPECT_TRUE(warnings.Contains("tVoiceStaff.GetBarTimeLeftPolyphonic: Polyphonic = false"));
  EXPECT_TRUE(warnings.Contains("tVoiceStaff.GetBarTimeLeftPolyphonic: Filter <> nfoOff"));

  // Overlapping notes: the time left is measured from the latest end.
  tVoiceStaff poly(true, tVoiceRole::vrNone, "poly");
  poly.SetTimeSignature(&fTime);
  // Halves at 0 and 1680 overlap; the later one ends at 5040.
  for (int32_t start : {0, 1680}) {
    tNote* note = MakeNote(60, nvHalf).release();
    note->SetPosition(tNotePosition::Create(0, start));
    poly.AddNote(note);
  }
  poly.SetIsPolyphonic(true);
  warnings.Clear();
  // 6720 - 5040 = 1680 is left, with no warning.
  EXPECT_EQ(poly.GetBarTimeLeft(0, nfoOff), 1680);
  EXPECT_EQ(warnings.Count(), 0);
  // The form with a start index does not support polyphony and answers 0.
  EXPECT_EQ(poly.GetBarTimeLeft(0, 1, nfoOff), 0);
  EXPECT_TRUE(warnings.Contains("tVoiceStaff.GetBarTimeLeft: Polyphonic is not supported"));
}

TEST_F(tStaffVoiceTest, PositionsOfOneNoteReportBadArguments)
{
  Mono(60);
  tWarnCatcher warnings;
  // Each bad index gives -1, an invalid position or false, with one warning per call: nine in all,
  // counting the two setters.
  EXPECT_EQ(fVoice->GetNoteBarNum(5), -1);
  EXPECT_EQ(fVoice->GetNotePositionInBar(-1), -1);
  EXPECT_EQ(fVoice->GetNoteAbsolutePosition(1), -1);
  EXPECT_EQ(fVoice->GetNoteEndAbsolutePosition(1), -1);
  EXPECT_EQ(fVoice->GetNoteTotalLength(1), -1);
  EXPECT_FALSE(fVoice->GetNotePosition(1).IsValid());
  EXPECT_FALSE(fVoice->GetNoteIsTied(1));
  fVoice->SetNoteBarNum(1, 4);
  fVoice->SetNoteAbsolutePosition(1, 4);
  EXPECT_TRUE(warnings.Contains("tVoiceStaff.GetNoteBarNum: error Index:5 Count:1"));
  EXPECT_TRUE(warnings.Contains("tVoiceStaff.GetNotePositionInBar: error Index:-1 Count:1"));
  EXPECT_TRUE(warnings.Contains("tVoiceStaff.SetNoteAbsolutePosition: error Index:1 Count:1"));
  EXPECT_EQ(warnings.Count(), 9);

  warnings.Clear();
  // A null note gives 0 rather than -1, or an invalid position, and logs that the note is not
  // assigned.
  EXPECT_EQ(fVoice->GetNoteBarNum(nullptr), 0);
  EXPECT_EQ(fVoice->GetNoteAbsolutePosition(nullptr), 0);
  EXPECT_FALSE(fVoice->GetNotePosition(nullptr).IsValid());
  fVoice->SetNotePositionInBar(nullptr, 3);
  EXPECT_TRUE(warnings.Contains("tVoiceStaff.GetNoteBarNum: aNote not assigned"));
  EXPECT_TRUE(warnings.Contains("tVoiceStaff.SetNotePositionInBar: aNote not assigned"));
  // Index 0 is valid: the quarter lies in bar 0.
  EXPECT_EQ(fVoice->GetNoteBarNum(0), 0);
}

TEST_F(tStaffVoiceTest, TiedNotes)
{
  tNote* first = Mono(60);
  tNote* second = Mono(60, nvEighth);
  tNote* third = Mono(60, nvHalf);
  Tie(first, second);
  Tie(second, third);
  // The total length follows the ties forward: 1680 + 840 + 3360 = 5880 from the first note, 840 +
  // 3360 from the second.
  EXPECT_EQ(fVoice->GetNoteTotalLength(first), 1680 + 840 + 3360);
  EXPECT_EQ(fVoice->GetNoteTotalLength(1), 840 + 3360);
  // A note counts as tied when a tie comes into it: the first has none, the second does.
  EXPECT_FALSE(fVoice->GetNoteIsTied(first));
  EXPECT_TRUE(fVoice->GetNoteIsTied(1));

  // Tied from a rest, or from a note of another voice, does not count.
  tNote* rest = Mono(-1);
  tNote* afterRest = Mono(62);
  // A tie from a rest is ignored.
  Tie(rest, afterRest);
  EXPECT_FALSE(fVoice->GetNoteIsTied(afterRest));
  auto outside = MakeNote(64);
  tNote* afterOutside = Mono(64);
  // A tie from a note outside the voice is ignored as well.
  Tie(outside.get(), afterOutside);
  EXPECT_FALSE(fVoice->GetNoteIsTied(afterOutside));
  // The link is cleared before outside is freed at the end of the body, so no note of the voice
  // keeps pointing at it.
  afterOutside->NoteLinkList().ClearLinks();
}

TEST_F(tStaffVoiceTest, AssignTakesVoiceSettingsAndPointsLinksAtTheCopies)
{
  tVoiceStaff source(true, tVoiceRole::vrAnswer, "source");
  source.SetSystem(&fSystem);
  source.SetTimeSignature(&fTime);
  for (int tone : {60, 60, 64})
    source.AddMonophonicNote(MakeNote(tone).release());
  // The tie joins the two 60s, at indexes 0 and 1 at this point.
  Tie(source[0], source[1]);
  // Indexes recorded, then a note inserted in front: the recorded indexes are out of date.
  source.NotePointersToIndexes();
  source.InsertMonophonicNote(0, MakeNote(55).release(), true);
  // A link to a note outside the source is not copied.
  auto outside = MakeNote(67);
  // source[3] is now the 64.
  Tie(source[3], outside.get());
  source.SetSwing8th(true);
  source.SetStemDirectionSetting(tStemDirectionSetting::sdAlwaysDown);
  source.SetMute(true);
  source.SetHideNotes(true);
  source.SetNoteMarking(true);
  source.SetVisible(true);
  source.SetInGroupPartType(tInGroupPartType::igpBraceStart);
  source.SetTitle("Lead");

  fVoice->SetVisible(false);
  // Assign copies the four notes and the voice settings into fVoice, which was hidden before.
  fVoice->Assign(&source, tVoiceAssignMethod::vamCopyNotes);
  ASSERT_EQ(fVoice->Count(), 4);
  // The copy follows the live links, not the stale indexes: the tie joins copies 1 and 2, and the
  // link to outside is dropped.
  EXPECT_EQ(fVoice->Items(1)->NoteLinkList().TiedNextNote(), fVoice->Items(2));
  EXPECT_EQ(fVoice->Items(2)->NoteLinkList().TiedPrevNote(), fVoice->Items(1));
  EXPECT_EQ(fVoice->Items(0)->NoteLinkList().Count(), 0);
  EXPECT_EQ(fVoice->Items(3)->NoteLinkList().Count(), 0);
  EXPECT_TRUE(fVoice->GetNoteIsTied(2));

  EXPECT_TRUE(fVoice->Swing8th());
  EXPECT_EQ(fVoice->GetStemDirectionSetting(), tStemDirectionSetting::sdAlwaysDown);
  EXPECT_TRUE(fVoice->Mute());
  EXPECT_TRUE(fVoice->HideNotes());
  EXPECT_TRUE(fVoice->NoteMarking());
  EXPECT_TRUE(fVoice->Visible());
  EXPECT_EQ(fVoice->GetInGroupPartType(), tInGroupPartType::igpBraceStart);
  // The group part is also passed to the stave, where a brace start becomes sgtBraceCurlyBegin.
  EXPECT_EQ(fSystem[0]->GroupType(), tStaveGroupType::sgtBraceCurlyBegin);
  // The role comes out vrQuestion from the vrAnswer source, the title enum stays vtNoTitle, and
  // the voice id is taken over.
  EXPECT_EQ(fVoice->VoiceRole(), tVoiceRole::vrQuestion);
  EXPECT_EQ(fVoice->VoiceTitleEnum(), tVoiceTitleEnum::vtNoTitle);
  EXPECT_EQ(fVoice->VoiceId(), source.VoiceId());
  // Cleared before outside is freed at the end of the body.
  source[3]->NoteLinkList().ClearLinks();

  // The stem setting copied is the one in effect.
  fSystem[0]->SetClefType(tClefType::ctPercussionLine);
  tVoiceStaff percussion(true, tVoiceRole::vrNone, "percussion");
  percussion.SetSystem(&fSystem);
  // On a percussion line the setting in effect is sdAlwaysUp, while the stored one is still
  // sdAutoFromPitch.
  EXPECT_EQ(percussion.GetStemDirectionSetting(), tStemDirectionSetting::sdAlwaysUp);
  EXPECT_EQ(percussion.StoredStemDirectionSetting(), tStemDirectionSetting::sdAutoFromPitch);
  // A properties-only assign stores the effective setting and leaves fVoice with no notes,
  // dropping the four copies.
  fVoice->Assign(&percussion, tVoiceAssignMethod::vamPropertiesOnly);
  EXPECT_EQ(fVoice->StoredStemDirectionSetting(), tStemDirectionSetting::sdAlwaysUp);
  EXPECT_EQ(fVoice->Count(), 0);
}

TEST_F(tStaffVoiceTest, LinksAsNoteIndexes)
{
  MonoAll({60, 60, 62}, nvQuarter);
  Tie(fVoice->Items(0), fVoice->Items(1));
  // Each note gets its own index, and each link gets the index of the note it points at.
  fVoice->NotePointersToIndexes();
  EXPECT_EQ(fVoice->Items(2)->NoteIndex(), 2);
  EXPECT_EQ(fVoice->Items(0)->NoteLinkList().TiedNext(false)->NoteIndex, 1);
  EXPECT_EQ(fVoice->Items(1)->NoteLinkList().TiedPrev(false)->NoteIndex, 0);

  // Indexes pointing the wrong way or outside the voice are dropped.
  fVoice->Items(1)->NoteLinkList().TiedPrev(false)->NoteIndex = 2;
  // Only that link is dropped; note 0's next link still resolves to note 1.
  fVoice->NoteIndexesToPointers();
  EXPECT_EQ(fVoice->Items(1)->NoteLinkList().Count(), 0);
  EXPECT_EQ(fVoice->Items(0)->NoteLinkList().TiedNextNote(), fVoice->Items(1));
  // A link flagged as pointing at a destroyed note is dropped too.
  fVoice->Items(0)->NoteLinkList().TiedNext(false)->NoteDestroyed = true;
  fVoice->NoteIndexesToPointers();
  EXPECT_EQ(fVoice->Items(0)->NoteLinkList().Count(), 0);
}

TEST_F(tStaffVoiceTest, SwingSwitchResetsPlayedLengths)
{
  Mono(60);
  // A pair of eighths follows the first quarter, starting at 1680.
  tNote* eighth = Mono(62, nvEighth);
  Mono(64, nvEighth);
  eighth->SetPlayedLength(999);
  // Swing replaces the hand-set 999: 1120 is two thirds of the 1680 the pair spans.
  fVoice->SetSwing8th(true);
  EXPECT_EQ(eighth->PlayedLength(), 1120);
  // Switching swing off resets the raw played length to -1, so the played length falls back to the
  // written 840 and the offset to 0.
  fVoice->SetSwing8th(false);
  EXPECT_EQ(eighth->RawPlayedLength(), -1);
  EXPECT_EQ(eighth->PlayedLength(), 840);
  EXPECT_EQ(eighth->PlayedOffset(), 0);
}

TEST_F(tStaffVoiceTest, GroupPartOfTheVoiceGoesToItsStave)
{
  // The voice's group part reaches its stave through UpdateStaveInGroupPartType, where a bracket
  // stop becomes sgtBracketCurlyEnd.
  fVoice->SetInGroupPartType(tInGroupPartType::igpBracketStop);
  fVoice->UpdateStaveInGroupPartType();
  EXPECT_EQ(fSystem[0]->GroupType(), tStaveGroupType::sgtBracketCurlyEnd);
  // igpNotSet leaves the stave's group type as it was.
  fVoice->SetInGroupPartType(tInGroupPartType::igpNotSet);
  fVoice->UpdateStaveInGroupPartType();
  EXPECT_EQ(fSystem[0]->GroupType(), tStaveGroupType::sgtBracketCurlyEnd);
}
