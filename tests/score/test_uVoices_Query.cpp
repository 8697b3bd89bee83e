/*
 * Exercises the query side of tVoiceStaff. It covers searches for notes before, after and at bar
 * positions or absolute positions, passage ranges with their compare strings, shifting the
 * selection and its option flags, the stave and percussion state, voice titles from the string
 * table, related voices, and the shortest value and debug text. The fixture's Mono and MonoAll
 * helpers chain notes one after another, while AddAt here puts a note at a fixed bar and position.
 * Warnings from the voice are captured with tWarnCatcher and matched by their text. With the
 * fixture's time signature a quarter is 1680, a half 3360 and a bar 6720.
 */
#include "score/uVoices.h"

#include "foundation/uProgStr.h"
#include "score/kvScoreTestEnv.h"

#include <gtest/gtest.h>

using kvScoreTest::MakeNote;
using enum tNoteValue;

namespace {

// Builds a bar-relative position; with the fixture's 6720 per bar, At(1, 3360) stands for absolute
// 10080, as the staff tests confirm.
tNotePosition At(int32_t aBar, int32_t aPosition)
{
  return tNotePosition::Create(aBar, aPosition);
}

// A voice of free notes (polyphonic placement) at the given bars and positions.
void AddAt(tVoiceStaff& aVoice, int aTone, tNoteValue aValue, int32_t aBar, int32_t aPosition)
{
  // The note is released from its unique pointer and handed raw to the voice, which keeps it; the
  // position is set before AddNote because AddNote leaves a note where it stands instead of
  // chaining it after the previous one.
  tNote* note = MakeNote(aTone, aValue).release();
  note->SetPosition(At(aBar, aPosition));
  aVoice.AddNote(note);
}

}  // namespace

TEST_F(tStaffVoiceTest, NotesAfterAndBeforeAPosition)
{
  // Bar 0: quarter, quarter, half; bar 1: half, half; bar 2: whole.
  MonoAll({60, 62}, nvQuarter);
  // Indexes 2 to 4: the half 64 closes bar 0 at 3360, then 65 and 67 fill bar 1 at 0 and 3360.
  MonoAll({64, 65, 67}, nvHalf);
  // Index 5 opens bar 2, the voice's last bar.
  Mono(69, nvWhole);

  // One query position with the index expected from the search after it and from the search before
  // it; -1 means no note.
  struct tCase
  {
    tNotePosition Position;
    int After;
    int Before;
  };
  // Both searches are strict: at At(0, 3360) the note starting there, index 2, is skipped, so
  // after gives 3 in the next bar and before gives 1. Past the start of a bar's last note, and in
  // bars beyond the voice, the answers are -1.
  const tCase cases[] = {
      {At(0, 0), 1, -1},     {At(0, 1000), 1, 0},
      {At(0, 3360), 3, 1},   {At(0, 4000), -1, -1},  // after the start of the bar's last note
      {At(1, 100), 4, 3},    {At(1, 3360), 5, 3},
      {At(1, 5000), -1, -1}, {At(2, 0), -1, 4},  // the last bar: nothing follows
      {At(3, 100), -1, -1},  {At(4, 0), -1, -1},
  };
  for (const tCase& c : cases) {
    // Streaming the position labels a failing case in the test output.
    EXPECT_EQ(fVoice->FirstNoteIndexAfterPosition(c.Position), c.After) << c.Position.PrintStr().toStdString();
    EXPECT_EQ(fVoice->LastNoteIndexBeforePosition(c.Position), c.Before) << c.Position.PrintStr().toStdString();
  }

  // The at-position searches need an exact start: index 4 begins at bar 1 position 3360, nothing
  // begins at 100, and bar 5 holds no note.
  EXPECT_EQ(fVoice->FirstNoteIndexAtPosition(At(1, 3360)), 4);
  EXPECT_EQ(fVoice->FirstNoteIndexAtPosition(At(1, 100)), -1);
  EXPECT_EQ(fVoice->LastNoteIndexAtPosition(At(5, 0)), -1);

  // The tones of a chord share a position.
  tVoiceStaff chords(true, tVoiceRole::vrNone, "chords");
  chords.SetTimeSignature(&fTime);
  // Three tones share bar 1 position 3360 at indexes 0 to 2, and a fourth in bar 2 lies outside
  // that span.
  for (int tone : {60, 64, 67})
    AddAt(chords, tone, nvHalf, 1, 3360);
  AddAt(chords, 72, nvHalf, 2, 0);
  EXPECT_EQ(chords.FirstNoteIndexAtPosition(At(1, 3360)), 0);
  EXPECT_EQ(chords.LastNoteIndexAtPosition(At(1, 3360)), 2);
}

TEST_F(tStaffVoiceTest, NotesAtAbsolutePositions)
{
  Mono(60, nvHalf);
  Mono(62);
  tNote* rest = Mono(-1);
  // 840 falls inside the half note at index 0: the false form answers 0, the true form -1; 7000
  // lies past the rest, which ends at 6720.
  EXPECT_EQ(fVoice->GetNoteIndexAtAbsolutePosition(840, false), 0);
  EXPECT_EQ(fVoice->GetNoteIndexAtAbsolutePosition(840, true), -1);
  EXPECT_EQ(fVoice->GetNoteIndexAtAbsolutePosition(7000, false), -1);
  EXPECT_EQ(fVoice->GetFirstNoteIndexAtAbsolutePosition(5040), 2);
  // The rest at 5040 is counted only by the form that takes true and returns the count through a
  // reference.
  EXPECT_EQ(fVoice->GetNumberOfNotesAtAbsolutePosition(3360, false), 1);
  EXPECT_EQ(fVoice->GetNumberOfNotesAtAbsolutePosition(5040, false), 0);
  int count = -1;
  EXPECT_TRUE(fVoice->GetNumberOfNotesAtAbsolutePosition(5040, true, count));
  EXPECT_EQ(count, 1);
  // For the rest itself with false the call returns false and sets the count to 0.
  EXPECT_FALSE(fVoice->GetNumberOfNotesAtNotePosition(rest, false, count));
  EXPECT_EQ(count, 0);
  EXPECT_EQ(fVoice->GetLastNoteIndexAtAbsolutePosition(3360), 1);

  int first = 0;
  int last = 0;
  // No note starts at 840, yet the call returns true and leaves first at -1 and last at -2, so
  // last stays below first.
  EXPECT_TRUE(fVoice->GetNoteIndexesAtAbsolutePosition(840, first, last));
  EXPECT_EQ(first, -1);
  EXPECT_EQ(last, -2);
  EXPECT_TRUE(fVoice->GetNotesAtAbsolutePosition(840).empty());
  // Only the quarter 62 starts at 3360; the half before it began at 0.
  EXPECT_EQ(fVoice->GetNotesAtAbsolutePosition(3360), (std::vector<tNote*>{fVoice->Items(1)}));

  // A polyphonic voice: notes that start together are counted together; the search by absolute
  // position answers nothing.
  tVoiceStaff poly(true, tVoiceRole::vrNone, "poly");
  poly.SetTimeSignature(&fTime);
  // A rest and a half share position 0, and a quarter starts at 1680 while the half still sounds.
  AddAt(poly, -1, nvQuarter, 0, 0);
  AddAt(poly, 60, nvHalf, 0, 0);
  AddAt(poly, 64, nvQuarter, 0, 1680);
  // Set after the notes; the free placement done by AddNote is what lets the flag take effect.
  poly.SetIsPolyphonic(true);
  // In the polyphonic voice both absolute-position searches answer -1, even at 0 where two notes
  // start.
  EXPECT_EQ(poly.GetNoteIndexAtAbsolutePosition(0, false), -1);
  EXPECT_EQ(poly.GetNoteIndexAtAbsolutePosition(0, true), -1);
  // At index 0, with true both notes starting at 0 are counted, with false only one.
  EXPECT_EQ(poly.GetNumberOfNotesAtNotePosition(0, true), 2);
  EXPECT_EQ(poly.GetNumberOfNotesAtNotePosition(0, false), 1);
  EXPECT_EQ(poly.GetNumberOfNotesAtNotePosition(poly[2], true), 1);
  tWarnCatcher warnings;
  // An index past the three notes answers 0 and logs the index with the count.
  EXPECT_EQ(poly.GetNumberOfNotesAtNotePosition(9, true), 0);
  EXPECT_TRUE(warnings.Contains("tVoiceStaff.GetNumberOfNotesAtNotePosition: error Index:9 Count:3"));
}

TEST_F(tStaffVoiceTest, NotesOfAPassage)
{
  // Indexes 0 to 3 fill bar 0, the halves 4 and 5 fill bar 1 at 0 and 3360, and the whole 6 fills
  // bar 2.
  MonoAll({60, 62, 64, 65}, nvQuarter);
  MonoAll({67, 69}, nvHalf);
  Mono(71, nvWhole);

  int firstInBar = 0;
  int lastInBar = 0;
  int firstInRange = 0;
  int lastInRange = 0;
  // The in-bar pair covers whole bars 0 and 1, indexes 0 to 5, while the in-range pair starts at
  // the quarter at 1680, index 1.
  EXPECT_TRUE(fVoice->GetNotesInRange(At(0, 1680), At(1, 3360), firstInBar, lastInBar, firstInRange, lastInRange));
  EXPECT_EQ(firstInBar, 0);
  EXPECT_EQ(lastInBar, 5);
  EXPECT_EQ(firstInRange, 1);
  EXPECT_EQ(lastInRange, 5);  // a note that starts at the end position is inside
  // From 1000 the range starts at the next start, index 1 at 1680, and ends at index 4, the last
  // note starting before bar 1 position 1000.
  EXPECT_TRUE(fVoice->GetNotesInRange(At(0, 1000), At(1, 1000), firstInBar, lastInBar, firstInRange, lastInRange));
  EXPECT_EQ(firstInRange, 1);
  EXPECT_EQ(lastInRange, 4);
  // Notes from index 1 up to the start of bar 1, each given as tone and value, or with true only
  // as values.
  EXPECT_EQ(fVoice->GetNotesInRangeCompareStr(At(0, 1680), At(1, 0), false), "62/4'64/4'65/4'67/2'");
  EXPECT_EQ(fVoice->GetNotesInRangeCompareStr(At(0, 1680), At(1, 0), true), "4442");

  tWarnCatcher warnings;
  // Bar 3 is past the voice: the call fails and logs its in-bar pair as (-1, -1) and its in-range
  // pair as (-1, 6).
  EXPECT_FALSE(fVoice->GetNotesInRange(At(3, 0), At(3, 0), firstInBar, lastInBar, firstInRange, lastInRange));
  EXPECT_TRUE(warnings.Contains("tVoiceStaff.GetNotesInRange: Not found: InBar:(-1, -1) InRange:(-1, 6)"));
  // The compare string of that empty range is empty.
  EXPECT_EQ(fVoice->GetNotesInRangeCompareStr(At(3, 0), At(3, 0), false), "");

  // Chord symbols need not fill every bar: a lead-sheet voice looks further.
  tVoiceStaff chords(true, tVoiceRole::vrNone, "chords");
  chords.SetTimeSignature(&fTime);
  // Chords only in bars 0, 2 and 4, leaving bars 1 and 3 without notes.
  AddAt(chords, 60, nvWhole, 0, 0);
  AddAt(chords, 65, nvWhole, 2, 0);
  AddAt(chords, 67, nvWhole, 4, 0);
  warnings.Clear();
  // The ordinary voice finds nothing starting in bar 1 and fails with a warning.
  EXPECT_FALSE(chords.GetNotesInRange(At(1, 0), At(3, 0), firstInBar, lastInBar, firstInRange, lastInRange));
  chords.SetIsLeadSheetChordVoice(true);
  // As a lead-sheet voice the search reaches the chord in bar 2, so all four indexes are 1.
  EXPECT_TRUE(chords.GetNotesInRange(At(1, 0), At(3, 0), firstInBar, lastInBar, firstInRange, lastInRange));
  EXPECT_EQ(firstInBar, 1);
  EXPECT_EQ(lastInBar, 1);
  EXPECT_EQ(firstInRange, 1);
  EXPECT_EQ(lastInRange, 1);
  // Past the last chord the lead-sheet search also fails, but without a warning.
  EXPECT_FALSE(chords.GetNotesInRange(At(5, 0), At(6, 0), firstInBar, lastInBar, firstInRange, lastInRange));
  EXPECT_EQ(warnings.Count(), 1);  // only the voice that is not a lead-sheet voice
}

TEST_F(tStaffVoiceTest, ShiftingTheSelection)
{
  MonoAll({60, 62, 64, 65}, nvQuarter);
  // Four notes, index 2 selected.
  fVoice->SetSelectedItemIndex(2);
  // The shift is clamped to the notes and the actual move is returned: +5 from index 2 moves only
  // 1, to index 3, and -9 from 3 moves -3, to index 0.
  EXPECT_EQ(fVoice->ShiftSelectedItem(5), 1);
  EXPECT_EQ(fVoice->GetSelectedItemIndex(), 3);
  EXPECT_EQ(fVoice->ShiftSelectedItem(-9), -3);
  EXPECT_EQ(fVoice->GetSelectedItemIndex(), 0);
  // At index 0 a further -1 moves nothing and returns 0.
  EXPECT_EQ(fVoice->ShiftSelectedItem(-1), 0);
  EXPECT_EQ(fVoice->ShiftSelectedItem(0), 0);
  EXPECT_EQ(fVoice->GetSelectedItem(), fVoice->Items(0));
  // An index past the four notes makes the selection invalid, and the selected item is null.
  fVoice->SetSelectedItemIndex(7);
  EXPECT_FALSE(fVoice->GetSelectedItemValid());
  EXPECT_EQ(fVoice->GetSelectedItem(), nullptr);
}

TEST_F(tStaffVoiceTest, SelectedNoteOptions)
{
  MonoAll({60, 62, 64}, nvQuarter);
  // Reads the opSelected flag of each note in order.
  const auto selected = [this] {
    std::vector<bool> result;
    for (const tNote* note : *fVoice)
      result.push_back(note->GetOption(tNoteOption::opSelected));
    return result;
  };
  // The result reports a change: setting an already set flag returns false, as does an index past
  // the three notes.
  EXPECT_TRUE(fVoice->SetSelectedItemOption(1, true));
  EXPECT_FALSE(fVoice->SetSelectedItemOption(1, true));
  EXPECT_FALSE(fVoice->SetSelectedItemOption(5, true));

  tWarnCatcher warnings;
  // With 2 and 1, note 2 becomes selected and note 1, set above, is cleared; the result is true
  // because a note was newly selected.
  EXPECT_TRUE(fVoice->UpdateSelectedItemsOptions(2, 1));
  EXPECT_EQ(selected(), (std::vector<bool>{false, false, true}));
  // With -1 nothing new is selected and the call returns false.
  EXPECT_FALSE(fVoice->UpdateSelectedItemsOptions(2, -1));
  // Note 0 is set by hand so that the next update has something to clear.
  fVoice->SetSelectedItemOption(0, true);
  EXPECT_FALSE(fVoice->UpdateSelectedItemsOptions(2, 0));  // unselecting does not count
  EXPECT_EQ(selected(), (std::vector<bool>{false, false, true}));
  // With -1 every flag is cleared and the call reports the change.
  EXPECT_TRUE(fVoice->ClearSelectedItemsOptions(-1));
  EXPECT_EQ(selected(), (std::vector<bool>{false, false, false}));
  // None of the update and clear calls logs a warning.
  EXPECT_EQ(warnings.Count(), 0);
}

TEST_F(tStaffVoiceTest, TheVoicesStave)
{
  EXPECT_TRUE(fVoice->HasStave());
  EXPECT_TRUE(fVoice->HasPitch());
  // The fixture's voice sits on the single stave of fSystem.
  EXPECT_EQ(fVoice->GetStave(), fSystem[0]);
  EXPECT_FALSE(fVoice->GetIsPercussive());

  // A percussion clef on its stave removes pitch and makes the voice percussive.
  fSystem[0]->SetClefType(tClefType::ctPercussionStaff);
  EXPECT_FALSE(fVoice->HasPitch());
  EXPECT_TRUE(fVoice->GetIsPercussive());
  EXPECT_TRUE(fVoice->GetIsPercussivePitch());

  tWarnCatcher warnings;
  // Stave 3 does not exist in a system of one stave, so the stave, and with it pitch, is lost and
  // GetStave warns.
  fVoice->SetStaffDestStave(3);
  EXPECT_FALSE(fVoice->HasStave());
  EXPECT_FALSE(fVoice->HasPitch());
  EXPECT_EQ(fVoice->GetStave(), nullptr);
  EXPECT_TRUE(warnings.Contains("tVoiceStaff.GetStave: StaffDestStave:3 out of range Count:1 Voice:test"));
  // A voice with no system has no stave; asking whether it is percussive logs the missing system.
  tVoiceStaff loose(true, tVoiceRole::vrNone, "loose");
  EXPECT_FALSE(loose.GetIsPercussive());
  EXPECT_TRUE(warnings.Contains("tVoiceStaff.GetStave: fSystem not assigned"));

  // Sub-bar selection: visible voices, never harmony voices.
  class tHarmony : public tVoiceStaff
  {
  public:
    using tVoiceStaff::tVoiceStaff;
    // Makes the voice count as a harmony voice whatever role it was given.
    bool IsHarmonyVoice() const override { return true; }
  };
  // The fixture's voice enables sub-bar selection with false; the loose voice needs true.
  EXPECT_TRUE(fVoice->IsSubBarEnabled(false));
  EXPECT_FALSE(loose.IsSubBarEnabled(false));
  EXPECT_TRUE(loose.IsSubBarEnabled(true));
  tHarmony harmony(true, tVoiceRole::vrHarmony, "harmony");
  harmony.SetVisible(true);
  // A harmony voice refuses it even when visible and asked with true.
  EXPECT_FALSE(harmony.IsSubBarEnabled(true));
}

TEST_F(tStaffVoiceTest, TitlesFromTheStringTable)
{
  // Seven titles are written into the global string table on every second line from 3286, so title
  // lookups have text to match.
  const char* const names[] = {"(No title)", "Custom", "Melody", "Soprano", "Alto", "Tenor", "Bass"};
  for (int i = 0; i < 7; ++i)
    gProgStr.SetLines(3286 + 2 * i, names[i]);

  fVoice->SetTitle("Tenor");
  // A title found among the table's voice names maps to its enum.
  EXPECT_EQ(fVoice->VoiceTitleEnum(), tVoiceTitleEnum::vtTenor);
  EXPECT_EQ(fVoice->GetTitle(), "Tenor");
  // Melody is in the table too, yet it maps to vtCustom while the text is kept.
  fVoice->SetTitle("Melody");
  EXPECT_EQ(fVoice->VoiceTitleEnum(), tVoiceTitleEnum::vtCustom);
  EXPECT_EQ(fVoice->GetTitle(), "Melody");
  // A null title maps to vtNoTitle and reads back empty.
  fVoice->SetTitle(QString());
  EXPECT_EQ(fVoice->VoiceTitleEnum(), tVoiceTitleEnum::vtNoTitle);
  EXPECT_EQ(fVoice->GetTitle(), "");
  EXPECT_EQ(tVoiceStaff::VoiceTitleFromEnum(tVoiceTitleEnum::vtBass), "Bass");
  tWarnCatcher warnings;
  // An ordinal beyond the known titles yields ERROR and a warning.
  EXPECT_EQ(tVoiceStaff::VoiceTitleFromEnum(EnumFromOrd<tVoiceTitleEnum>(9)), "ERROR");
  EXPECT_TRUE(warnings.Contains("tVoiceStaff.VoiceTitleFromEnum"));

  // The table is global, so the lines are emptied again for the other tests.
  for (int i = 0; i < 7; ++i)
    gProgStr.SetLines(3286 + 2 * i, QString());
}

TEST_F(tStaffVoiceTest, RelatedVoicesOfAStaffVoice)
{
  tVoiceStaff result(true, tVoiceRole::vrResult, "result");
  tVoiceStaff accompany(true, tVoiceRole::vrAccompany, "accompany");
  tVoiceBase plain(true, tVoiceRole::vrAnswer, "plain");
  tWarnCatcher warnings;
  // Setting the result voice links both ways: the result voice points back at fVoice.
  fVoice->SetRelatedResultVoices(&result);
  EXPECT_EQ(fVoice->GetRelatedResultVoice(), &result);
  EXPECT_EQ(result.GetRelatedVoice(), fVoice.get());
  // A plain tVoiceBase is not taken as a related voice, even with the answer role.
  fVoice->SetRelatedVoices(&plain);
  EXPECT_EQ(fVoice->GetRelatedVoice(), nullptr);
  EXPECT_EQ(fVoice->GetRelatedAnswerVoice(), nullptr);
  // An accompany voice gives no answer voice either.
  fVoice->SetRelatedVoices(&accompany);
  EXPECT_EQ(fVoice->GetRelatedAnswerVoice(), nullptr);  // not an editable voice
  // These refusals are silent.
  EXPECT_EQ(warnings.Count(), 0);

  // A wrong pair of roles is reported and answered all the same.
  result.SetRelatedResultVoices(&accompany);
  warnings.Clear();
  // The getter still returns accompany and logs both roles.
  EXPECT_EQ(result.GetRelatedResultVoice(), &accompany);
  EXPECT_TRUE(warnings.Contains("tVoiceStaff.GetRelatedResultVoice: wrong VoiceRoles: Result - Accompany"));
}

TEST_F(tStaffVoiceTest, ShortestValueLabelsAndDebugText)
{
  // An empty voice reports the whole as its shortest value.
  EXPECT_EQ(fVoice->GetShortestNoteValue(), nvWhole);
  EXPECT_EQ(fVoice->AsDebugStr(QString()), "test is empty.");
  MonoAll({60, 62}, nvQuarter);
  Mono(64, nvHalf);
  tNote* whole = Mono(65, nvWhole);
  EXPECT_EQ(fVoice->GetShortestNoteValue(), nvQuarter);
  // The debug text lists tone and value per note, with a bar line after the half that closes bar
  // 0.
  EXPECT_EQ(fVoice->AsDebugStr("p"), "test [p] - contents = 60/4' 62/4' 64/2' | 65/1' ");

  EXPECT_FALSE(fVoice->NotesHaveLabelsBelowStaff());
  // A label aligned to the top does not count as below the staff; one aligned to the bottom does.
  whole->SetNoteLabel("above", tLabelStyle::lsNone, tVerticalAlignment::vaTop, tHorizontalAlignment::haLeft);
  EXPECT_FALSE(fVoice->NotesHaveLabelsBelowStaff());
  whole->SetNoteLabel("below", tLabelStyle::lsNone, tVerticalAlignment::vaBottom, tHorizontalAlignment::haLeft);
  EXPECT_TRUE(fVoice->NotesHaveLabelsBelowStaff());

  tWarnCatcher warnings;
  // A note without a value makes the shortest value nvNotSet, which is logged.
  whole->SetNoteValue(nvNotSet);
  EXPECT_EQ(fVoice->GetShortestNoteValue(), nvNotSet);
  EXPECT_TRUE(warnings.Contains("tVoiceStaff.GetShortestNoteValue: result is nvNotSet"));

  // An empty voice named unnamed gives empty debug text, while one with an empty name and prefix
  // reports tVoiceStaff as empty.
  EXPECT_EQ(tVoiceStaff(true, tVoiceRole::vrNone, "unnamed").AsDebugStr("p"), "");
  EXPECT_EQ(tVoiceStaff(true, tVoiceRole::vrNone, "").AsDebugStr(""), "tVoiceStaff is empty.");
}
