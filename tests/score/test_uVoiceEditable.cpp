/*
 * Tests tVoiceEdit, the editable voice, through a fixture that builds a 4/4 voice on one treble
 * stave with the new notation input mode switched on. The helpers add, insert and remove notes at
 * a cursor, and every edit collects the notes it put in and took out in fInserted and fRemoved.
 * UndoAndRedo feeds those two arrays back through UpdateVoiceNoteArray in both directions and
 * compares Shape output each way. The tests cover timed replacement and rest merging, tuplet
 * groups, ties, untimed voices, the older edit-note input, cursor movement and repair, the first
 * tone and leading rests taken from a question voice, and copying.
 */
#include "score/uVoiceEditable.h"

#include "score/kvScoreTestEnv.h"
#include "score/kvVoiceShapes.h"
#include "theory/uKey.h"
#include "theory/uNote_PlayType.h"

#include <gtest/gtest.h>

using kvScoreTest::MakeNote;
using kvScoreTest::Shape;
using enum tNoteValue;

namespace {

// A cursor standing on the item at aIndex; Before differs only in the second flag, the one
// IsBefore reports.
tInputCursor On(int aIndex)
{
  return tInputCursor(aIndex, false, true);
}

tInputCursor Before(int aIndex)
{
  return tInputCursor(aIndex, true, true);
}

}  // namespace

class tVoiceEditTest : public ::testing::Test
{
protected:
  // The voice keeps pointers to fSystem and fTime, so both are set up first and, being declared
  // before fVoice, they outlive it.
  void SetUp() override
  {
    SetScreenScale(1.0);
    fTime.SetIndex(tTimeSignatureIndex::ts4_4);
    fSystem.AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
    fVoice = std::make_unique<tVoiceEdit>(true, tVoiceRole::vrAnswer, QStringLiteral("answer"));
    fVoice->SetSystem(&fSystem);
    fVoice->SetTimeSignature(&fTime);
    fVoice->SetNewNotationInputMode(true);
  }
  void TearDown() override
  {
    // Notes taken out by an edit are held in fRemoved and freed here; the voice is reset
    // explicitly before the members go.
    fRemoved.FreeItems();
    fVoice.reset();
  }

  // Fills the voice from tokens: a tone or -1 for a rest, all of one value.
  void Fill(std::initializer_list<int> aTones, tNoteValue aValue = nvQuarter)
  {
    // BeginUpdate and EndUpdate bracket the batch; each note is released because the voice takes
    // it over.
    fVoice->BeginUpdate();
    for (int tone : aTones)
      fVoice->AddMonophonicNote(MakeNote(tone, aValue).release());
    fVoice->EndUpdate();
  }
  void Append(int aTone, tNoteValue aValue, tNoteType aType = tNoteType::ntNormal)
  {
    fVoice->AddMonophonicNote(MakeNote(aTone, aValue, aType).release());
  }
  bool Insert(const tInputCursor& aCursor, int aTone, tNoteValue aValue, tNoteType aType = tNoteType::ntNormal)
  {
    // The voice takes the note only when the insert succeeds; on failure the unique_ptr still
    // deletes it.
    std::unique_ptr<tNote> note = MakeNote(aTone, aValue, aType);
    const bool result = fVoice->InsertNoteAtCursor(aCursor, note.get(), fInserted, fRemoved);
    if (result)
      note.release();
    return result;
  }
  bool Remove(const tInputCursor& aCursor) { return fVoice->RemoveNoteAtCursor(aCursor, fInserted, fRemoved); }
  // Takes the last edit back and puts it in again; the voice must look the same after the redo.
  void UndoAndRedo(const std::string& aBefore)
  {
    // The shape after the edit, with positions, so that the redo can be compared against it.
    const std::string after = Shape(*fVoice, true);
    // Undo puts back what the edit removed and removes what it inserted; copies leave fInserted
    // and fRemoved unchanged for the caller.
    tNoteArray undoInsert = fRemoved;
    tNoteArray undoRemove = fInserted;
    ASSERT_TRUE(fVoice->UpdateVoiceNoteArray(tInputCursor(), undoInsert, undoRemove, true));
    EXPECT_EQ(Shape(*fVoice, true), aBefore);
    // Redo swaps the two arrays back, so the edit is applied a second time from the undo's own
    // arrays.
    tNoteArray redoInsert = undoRemove;
    tNoteArray redoRemove = undoInsert;
    ASSERT_TRUE(fVoice->UpdateVoiceNoteArray(tInputCursor(), redoInsert, redoRemove, true));
    EXPECT_EQ(Shape(*fVoice, true), after);
  }

  tTimeSignature fTime;
  tSystem fSystem;
  std::unique_ptr<tVoiceEdit> fVoice;
  // Notes the last edit put into the voice; fRemoved holds those it took out, which the test must
  // free.
  tNoteArray fInserted;
  tNoteArray fRemoved;
};

// ---------------------------------------------------------------------------------------------
// Timed edits

TEST_F(tVoiceEditTest, InsertingReplacesTheNotesUnderTheCursor)
{
  // Bar holds (tone, value) pairs with -1 for a rest; RemovedCount is how many existing items the
  // new note displaced.
  struct tCase
  {
    const char* Name;
    std::vector<std::pair<int, tNoteValue>> Bar;
    tInputCursor Cursor;
    tNoteValue Value;
    std::string Expected;
    int RemovedCount;
  };
  // The expected strings step by 1680 per quarter: a half at 0 takes the first two quarter rests,
  // leaving rests at 3360 and 5040; a quarter on a half rest removes that one rest and fills its
  // second half with a quarter rest at 1680.
  const std::vector<tCase> cases{
      {"a half on quarter rests",
       {{-1, nvQuarter}, {-1, nvQuarter}, {-1, nvQuarter}, {-1, nvQuarter}},
       On(0),
       nvHalf,
       "h60@0:0 qr@0:3360 qr@0:5040",
       2},
      {"a whole on quarter rests",
       {{-1, nvQuarter}, {-1, nvQuarter}, {-1, nvQuarter}, {-1, nvQuarter}},
       On(0),
       nvWhole,
       "w60@0:0",
       4},
      {"a quarter on a half rest", {{-1, nvHalf}, {-1, nvHalf}}, On(0), nvQuarter, "q60@0:0 qr@0:1680 hr@0:3360", 1},
      {"a quarter on a note",
       {{62, nvQuarter}, {64, nvHalf}, {65, nvQuarter}},
       On(1),
       nvQuarter,
       "q62@0:0 q60@0:1680 qr@0:3360 q65@0:5040",
       1},
      {"before a note is taken as on it", {{-1, nvHalf}, {-1, nvHalf}}, Before(1), nvHalf, "hr@0:0 h60@0:3360", 1},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Each case starts from an empty voice and builds its bar directly, without an update bracket.
    fVoice->Clear();
    for (const auto& [tone, value] : c.Bar)
      Append(tone, value);
    const std::string before = Shape(*fVoice, true);
    ASSERT_TRUE(Insert(c.Cursor, 60, c.Value));
    EXPECT_EQ(Shape(*fVoice, true), c.Expected);
    EXPECT_EQ(fRemoved.Count(), c.RemovedCount);
    // The first inserted note is the new one, even when the edit also added filling rests.
    EXPECT_EQ(fInserted.GetNote(0)->GetTone(), 60);
    UndoAndRedo(before);
    // Frees the displaced notes and makes fRemoved ready for the next case.
    fRemoved.FreeItems();
    fRemoved.Create();
  }
}

TEST_F(tVoiceEditTest, ATupletIsInsertedWithItsGroupCompleted)
{
  Fill({-1, -1, -1, -1});
  const std::string before = Shape(*fVoice, true);
  // One triplet eighth on a quarter rest brings the whole group: the note and two triplet rests
  // fill that quarter.
  ASSERT_TRUE(Insert(On(0), 60, nvEighth, tNoteType::ntTriplet));
  EXPECT_EQ(Shape(*fVoice), "e360 e3r e3r qr qr qr");
  std::vector<int> positions;
  for (int k = 0; k < 3; ++k)
    positions.push_back(fVoice->Items(k)->PosInTuplet());
  EXPECT_EQ(positions, (std::vector<int>{1, 2, 3}));
  UndoAndRedo(before);

  // The same kind on a later note of the group replaces that note alone.
  fRemoved.FreeItems();
  // Position 3 in the tuplet stays with the replaced note, so the group is still whole.
  ASSERT_TRUE(Insert(On(2), 64, nvEighth, tNoteType::ntTriplet));
  EXPECT_EQ(Shape(*fVoice), "e360 e3r e364 qr qr qr");
  EXPECT_EQ(fVoice->Items(2)->PosInTuplet(), 3);

  // Another kind takes the whole group, from its first note.
  fRemoved.FreeItems();
  // The cursor is on the group's middle rest, yet all three members go and the new quarter starts
  // where the group started.
  ASSERT_TRUE(Insert(On(1), 67, nvQuarter));
  EXPECT_EQ(Shape(*fVoice), "q67 qr qr qr");
  EXPECT_EQ(fRemoved.Count(), 3);
}

TEST_F(tVoiceEditTest, RemovingLeavesRestsAndMergesRuns)
{
  Fill({60, 62, 64, 65});
  const std::string before = Shape(*fVoice, true);
  // A removed note leaves a rest of its own value in its place, and the other notes keep their
  // positions.
  ASSERT_TRUE(Remove(On(1)));
  EXPECT_EQ(Shape(*fVoice, true), "q60@0:0 qr@0:1680 q64@0:3360 q65@0:5040");
  UndoAndRedo(before);

  // A single rest followed by a note, and no other run in the bar: nothing to merge.
  fRemoved.FreeItems();
  // The cursor is now on a rest; the call fails and takes nothing out.
  EXPECT_FALSE(Remove(On(1)));
  EXPECT_TRUE(fRemoved.IsEmpty());
  EXPECT_EQ(Shape(*fVoice), "q60 qr q64 q65");
}

TEST_F(tVoiceEditTest, AdjacentRestsAreMergedAsTheMetreNotatesThem)
{
  // In 4/4 every beat is a group: two quarter rests stay two quarter rests, and nothing changes.
  Fill({-1, -1, 64, 65});
  // Unlike a lone rest, a run of two rests makes the call succeed, yet both arrays stay empty
  // because 4/4 notates them unchanged.
  EXPECT_TRUE(Remove(On(0)));
  EXPECT_EQ(Shape(*fVoice), "qr qr q64 q65");
  EXPECT_TRUE(fRemoved.IsEmpty());
  EXPECT_TRUE(fInserted.IsEmpty());

  // In 2/2 the first half is one group: they become one half rest.
  fTime.SetIndex(tTimeSignatureIndex::ts2_2);
  // Setting the time signature again is what lets the voice see the changed index.
  fVoice->SetTimeSignature(&fTime);
  const std::string before = Shape(*fVoice, true);
  fVoice->SetInputCursor(0, false);
  EXPECT_TRUE(Remove(On(0)));
  EXPECT_EQ(Shape(*fVoice, true), "hr@0:0 q64@0:3360 q65@0:5040");
  // The merged rest stays under the cursor at index 0.
  EXPECT_EQ(fVoice->GetInputCursor().Index, 0);
  UndoAndRedo(before);
}

TEST_F(tVoiceEditTest, MergingRestsNeverMovesANoteBetweenThem)
{
  // Rests, then the note just entered, then more rests: only the first run is merged, the note
  // keeps its beat.
  fVoice->BeginUpdate();
  Append(-1, nvEighth);
  Append(-1, nvEighth);
  Append(67, nvQuarter);
  Append(-1, nvEighth);
  Append(-1, nvEighth);
  Append(-1, nvQuarter);
  fVoice->EndUpdate();
  const std::string before = Shape(*fVoice, true);
  ASSERT_TRUE(Remove(On(0)));
  // The two eighth rests at 0 and 840 become one quarter rest; the eighths after the note are left
  // as they are.
  EXPECT_EQ(Shape(*fVoice, true), "qr@0:0 q67@0:1680 er@0:3360 er@0:4200 qr@0:5040");
  EXPECT_EQ(fRemoved.Count(), 2);
  UndoAndRedo(before);
}

TEST_F(tVoiceEditTest, AnEmptyTupletGroupIsTakenWholeFromItsFirstNote)
{
  fVoice->BeginUpdate();
  for (int k = 0; k < 3; ++k)
    Append(-1, nvEighth, tNoteType::ntTriplet);
  Append(-1, nvQuarter);
  Append(62, nvHalf);
  fVoice->EndUpdate();
  // Positions in the tuplet are worked out explicitly, since the notes were appended one at a
  // time.
  fVoice->CalculatePosInTuplet();
  const std::string before = Shape(*fVoice, true);
  // The cursor on the group's second rest: the group becomes one quarter rest (a single plain
  // rest after it is no run and stays).
  ASSERT_TRUE(Remove(On(1)));
  EXPECT_EQ(fRemoved.Count(), 3);
  EXPECT_EQ(Shape(*fVoice, true), "qr@0:0 qr@0:1680 h62@0:3360");
  UndoAndRedo(before);
}

TEST_F(tVoiceEditTest, TiesFollowTheReplacedNote)
{
  struct tCase
  {
    const char* Name;
    int Tone;
    tNoteValue Value;
    bool TieKept;
  };
  const std::vector<tCase> cases{
      {"same value", 64, nvQuarter, true},
      {"another value", 64, nvEighth, false},
      {"a rest", -1, nvQuarter, false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fVoice->Clear();
    Fill({60, 60, 62, 64});
    // Ties the first note to the second; the second is the one each case replaces.
    tNoteLinkList::CreateNoteLinkPairs(fVoice->Items(0), fVoice->Items(1), tNoteLinkType::tstTie,
                                       tNotationPlacement::npNone);
    ASSERT_TRUE(Insert(On(1), c.Tone, c.Value));
    // The tie survives only a note of equal value, even though the tone changes from 60 to 64;
    // another value or a rest drops it.
    EXPECT_EQ(fVoice->Items(0)->IsTiedForward(), c.TieKept);
    if (c.TieKept) {
      EXPECT_EQ(fVoice->Items(0)->NoteLinkList().TiedNextNote(), fVoice->Items(1));
    }
    fRemoved.FreeItems();
    fRemoved.Create();
  }
}

TEST_F(tVoiceEditTest, RemovingEverythingLeavesRestsAfterThePreselectedNotes)
{
  Fill({-1, 60, 62, 64});
  // The leading rest is marked preselected, so RemoveAllNotes leaves it and clears only what
  // follows.
  fVoice->Items(0)->SetQuestionRelation(tQuestionRelation::qrPreselected);
  const std::string before = Shape(*fVoice, true);
  EXPECT_TRUE(fVoice->RemoveAllNotes(fInserted, fRemoved));
  EXPECT_EQ(Shape(*fVoice, true), "qr@0:0 qr@0:1680 qr@0:3360 qr@0:5040");
  EXPECT_EQ(fRemoved.Count(), 3);
  // The cursor ends before the first item that is not preselected.
  EXPECT_EQ(fVoice->GetInputCursor().Index, 1);
  EXPECT_TRUE(fVoice->GetInputCursor().IsBefore());
  UndoAndRedo(before);
}

TEST_F(tVoiceEditTest, EditsWithoutUndoRecord)
{
  Fill({-1, -1, -1, -1});
  // These index-based edits keep no undo arrays; the voice keeps its four items.
  fVoice->InsertNoteAtIndex(1, MakeNote(60).release());
  EXPECT_EQ(Shape(*fVoice), "qr q60 qr qr");
  fVoice->RemoveNoteAtIndex(1, false);
  EXPECT_EQ(Shape(*fVoice), "qr qr qr qr");

  fTime.SetIndex(tTimeSignatureIndex::ts2_2);
  fVoice->SetTimeSignature(&fTime);
  fVoice->InsertNoteAtIndex(1, MakeNote(60).release());
  // The second pass merges the rest just left with the one before it.
  fVoice->RemoveNoteAtIndex(1, true);
  EXPECT_EQ(Shape(*fVoice), "qr qr hr");

  tWarnCatcher warnings;
  // Out-of-range indices only warn, and the message names the index and the voice's count.
  fVoice->InsertNoteAtIndex(9, MakeNote(60).release());
  fVoice->RemoveNoteAtIndex(-1, false);
  EXPECT_TRUE(warnings.Contains("tVoiceEdit.InsertNoteAtIndex: error Index:9 Count:3"));
  EXPECT_TRUE(warnings.Contains("tVoiceEdit.RemoveNoteAtIndex: error Index:-1 Count:3"));
}

// ---------------------------------------------------------------------------------------------
// Without time and in the old timed input

TEST_F(tVoiceEditTest, WithoutTimeNotesAreAddedOrReplaced)
{
  fTime.SetIndex(tTimeSignatureIndex::tsNoTime);
  // Without time there are no rests to replace, so an insert before an item adds a note and an
  // insert on an item replaces it.
  fVoice->SetTimeSignature(&fTime);
  Fill({60, 62, 64}, nvWhole);

  fVoice->SetInputCursor(Before(2));
  ASSERT_TRUE(Insert(Before(2), 67, nvWhole));
  EXPECT_EQ(Shape(*fVoice), "w60 w62 w67 w64");
  // The cursor moves from before index 2 onto the new note.
  EXPECT_TRUE(fVoice->GetInputCursor().IsEqual(On(2)));
  EXPECT_TRUE(fRemoved.IsEmpty());
  // The shape before is written out because no capture was taken; each whole note sits in a bar of
  // its own.
  UndoAndRedo("w60@0:0 w62@1:0 w64@2:0");

  ASSERT_TRUE(Insert(On(2), 69, nvWhole));
  EXPECT_EQ(Shape(*fVoice), "w60 w62 w69 w64");
  EXPECT_TRUE(fVoice->GetInputCursor().IsEqual(On(2)));
  EXPECT_EQ(fRemoved.Count(), 1);

  fRemoved.FreeItems();
  fVoice->SetInputCursor(On(0));
  // Removal in an untimed voice deletes the note without leaving a rest, and the cursor moves
  // before the next item.
  ASSERT_TRUE(Remove(On(0)));
  EXPECT_EQ(Shape(*fVoice), "w62 w69 w64");
  EXPECT_TRUE(fVoice->GetInputCursor().IsEqual(Before(0)));
}

TEST_F(tVoiceEditTest, TheOldTimedInputEditsThroughEditNotes)
{
  // With the old input, insertion and removal at a cursor fail and edits go through the edit-note
  // methods instead.
  fVoice->SetNewNotationInputMode(false);
  Fill({60, 62});
  tWarnCatcher warnings;
  EXPECT_FALSE(Insert(On(0), 64, nvQuarter));
  EXPECT_TRUE(warnings.Contains("tVoiceEdit.InsertNoteAtCursor: Error InsertAtCursor failed"));
  EXPECT_FALSE(Remove(On(0)));

  // A single tuplet note brings the rest of its group; while the rest of the group are
  // placeholders, deleting it takes the group away.
  fVoice->AddEditNote(MakeNote(65, nvEighth, tNoteType::ntTriplet).release());
  EXPECT_EQ(Shape(*fVoice), "q60 q62 e365 e3r e3r");
  // While the rest of the group are ordinary rests, the note does not count as a single tuplet
  // note.
  EXPECT_FALSE(fVoice->IsSingleTupletNote(2));
  fVoice->Items(3)->SetOption(tNoteOption::opGrayed, true);
  fVoice->Items(4)->SetOption(tNoteOption::opGrayed, true);
  EXPECT_TRUE(fVoice->IsSingleTupletNote(2));
  // Deleting the single tuplet note takes its whole group, grayed rests included.
  fVoice->DeleteEditNote(2);
  EXPECT_EQ(Shape(*fVoice), "q60 q62");
  fVoice->InsertEditNote(0, MakeNote(67, nvEighth, tNoteType::ntTriplet).release());
  EXPECT_EQ(Shape(*fVoice), "e367 e3r e3r q60 q62");
  fVoice->Items(1)->SetOption(tNoteOption::opGrayed, true);
  fVoice->Items(2)->SetOption(tNoteOption::opGrayed, true);
  // The extracted note is handed to the caller, which deletes it; its grayed group leaves the
  // voice with it.
  tNote* extracted = fVoice->ExtractEditNote(fVoice->Items(0));
  ASSERT_NE(extracted, nullptr);
  EXPECT_EQ(extracted->GetTone(), 67);
  delete extracted;
  EXPECT_EQ(Shape(*fVoice, true), "q60@0:0 q62@0:1680");
}

// ---------------------------------------------------------------------------------------------
// The cursor

TEST_F(tVoiceEditTest, TheCursorStepsThroughBeforeAndOnPositions)
{
  Fill({60});
  // One note gives three positions: before 0, on 0 and before 1, so a shift of 3 moves only 2 and
  // returns the steps it took.
  fVoice->SetInputCursor(Before(0));
  EXPECT_EQ(fVoice->ShiftInputCursor(3), 2);
  EXPECT_TRUE(fVoice->GetInputCursor().IsEqual(Before(1)));
  EXPECT_EQ(fVoice->ShiftInputCursor(-5), -2);
  EXPECT_TRUE(fVoice->GetInputCursor().IsEqual(Before(0)));

  // With before positions disallowed, no step is taken from before the first note.
  fVoice->SetInputCursorIsBeforeAllowed(false);
  EXPECT_EQ(fVoice->ShiftInputCursor(1), 0);
  fVoice->SetInputCursorIsBeforeAllowed(true);
  // Modify-only mode turns before positions off again, even after they were just allowed.
  fVoice->SetModifyOnly(true);
  EXPECT_FALSE(fVoice->GetInputCursorIsBeforeAllowed());
}

TEST_F(tVoiceEditTest, AStoredCursorOutsideTheVoiceIsRepairedOnReading)
{
  Fill({60, 62, 64});
  fVoice->SetInputCursorIsBeforeAllowed(false);
  // A cursor set directly is stored as given; only reading it brings it back inside the voice.
  fVoice->SetInputCursorDirect(tInputCursor(3, false, false));
  EXPECT_EQ(fVoice->GetInputCursor().Index, 0);
  fVoice->SetInputCursorDirect(tInputCursor(7, false, false));
  EXPECT_EQ(fVoice->GetInputCursor().Index, 3);

  fVoice->SetInputCursorIsBeforeAllowed(true);
  fVoice->SetInputCursorDirect(tInputCursor(-4, false, true));
  EXPECT_TRUE(fVoice->GetInputCursor().IsEqual(Before(0)));
  // An unsound cursor is ignored.
  fVoice->SetInputCursor(tInputCursor(5, false, true));
  EXPECT_TRUE(fVoice->GetInputCursor().IsEqual(Before(0)));
}

TEST_F(tVoiceEditTest, TheCursorIsTheSelectedItem)
{
  Fill({60, 62});
  // Selecting an item moves the cursor onto it.
  fVoice->SetSelectedItemIndex(1);
  EXPECT_TRUE(fVoice->GetInputCursor().IsEqual(On(1)));
  EXPECT_TRUE(fVoice->GetSelectedItemValid());
  fVoice->SetInputCursor(Before(1));
  EXPECT_FALSE(fVoice->GetSelectedItemValid());
  // The end position selects nothing, so the index reads as -1.
  fVoice->SetInputCursor(Before(2));
  EXPECT_EQ(fVoice->GetSelectedItemIndex(), -1);

  fVoice->SetInputCursorVisible(true);
  EXPECT_EQ(fVoice->GetInputCursor().Index, 0);
  fVoice->SetInputCursorVisible(false);
  EXPECT_EQ(fVoice->GetInputCursor().Index, 2);
  // Returns the end index, which equals the voice's note count.
  EXPECT_EQ(fVoice->SetInputCursorAtEnd(), 2);
}

TEST_F(tVoiceEditTest, InsertionNeedsACursorInsideTheVoice)
{
  Fill({60, 62});
  tWarnCatcher warnings;
  // A cursor past the end is refused with a warning, and a null note is refused.
  EXPECT_FALSE(fVoice->IsInsertAtCursorAllowed(On(3), nvQuarter, tNoteType::ntNormal));
  EXPECT_TRUE(warnings.Contains("tVoiceEdit.IsInsertAtCursorAllowed"));
  EXPECT_FALSE(fVoice->IsInsertAtCursorAllowed(On(0), nullptr));
  EXPECT_TRUE(fVoice->IsInsertAtCursorAllowed(Before(2), nvQuarter, tNoteType::ntNormal));
  // At the end of a timed voice there is no note to replace.
  EXPECT_FALSE(Insert(Before(2), 64, nvQuarter));
  EXPECT_EQ(Shape(*fVoice), "q60 q62");
}

TEST_F(tVoiceEditTest, TiesNeedTwoEqualTones)
{
  // A tie needs a next note of the same tone: index 1 is followed by a rest and index 3 by
  // nothing.
  Fill({60, 60, -1, 62});
  EXPECT_TRUE(fVoice->IsTieNoteAtCursorAllowed(On(0)));
  EXPECT_FALSE(fVoice->IsTieNoteAtCursorAllowed(On(1)));
  EXPECT_FALSE(fVoice->IsTieNoteAtCursorAllowed(On(3)));
}

// ---------------------------------------------------------------------------------------------
// Question voice: first tone and leading rests

TEST_F(tVoiceEditTest, FirstToneAndLeadingRestsComeFromTheQuestion)
{
  tKey key(0);
  // The question starts with two quarter rests, then a half 64 and a whole 67.
  tVoiceStaff question(true, tVoiceRole::vrQuestion, QStringLiteral("question"));
  question.SetTimeSignature(&fTime);
  question.SetKey(&key);
  question.BeginUpdate();
  question.AddMonophonicNote(MakeNote(-1, nvQuarter).release());
  question.AddMonophonicNote(MakeNote(-1, nvQuarter).release());
  question.AddMonophonicNote(MakeNote(64, nvHalf).release());
  question.AddMonophonicNote(MakeNote(67, nvWhole).release());
  question.EndUpdate();
  fVoice->SetRelatedVoices(&question);

  tPlayType playType(tPlayMethodFileV6::pcAscending, tPlayCombinationFileV6::poForw, tPlayCombinationFileV6::poForw,
                     false, tNoteArticulationFileV6::naUserChoice);
  // Ascending play gives the question's first sounding tone, 64, as a quarter lying outside the
  // bars, and it stays hidden until shown.
  fVoice->SetFirstTone(playType);
  ASSERT_NE(fVoice->FirstTone(), nullptr);
  EXPECT_EQ(fVoice->FirstTone()->GetTone(), 64);
  EXPECT_EQ(fVoice->FirstTone()->NoteValue(), nvQuarter);
  EXPECT_EQ(fVoice->FirstTone()->BarNum(), -1);
  EXPECT_FALSE(fVoice->VisibleFirstTone());
  fVoice->SetShowFirstTone(true);
  EXPECT_TRUE(fVoice->VisibleFirstTone());
  playType.SetPlayChoice(tPlayMethodFileV6::pcDescending);
  // Descending play gives 67 instead.
  fVoice->SetFirstTone(playType);
  EXPECT_EQ(fVoice->FirstTone()->GetTone(), 67);
  EXPECT_EQ(fVoice->GetFirstTone(false), 64);

  fVoice->AddBarsWithRests(2, tNoteOptions{});
  // The question's two leading rests become preselected rests at the start of the answer, and the
  // cursor lands on the first editable item.
  fVoice->UpdateLeadingRests();
  EXPECT_EQ(Shape(*fVoice), "qr qr qr qr wr");
  EXPECT_EQ(fVoice->GetNumberOfPreselectedNotes(), 2);
  EXPECT_TRUE(fVoice->GetInputCursor().IsEqual(On(2)));

  fVoice->Clear();
  // Clearing the voice drops the first tone as well.
  EXPECT_EQ(fVoice->FirstTone(), nullptr);
}

TEST_F(tVoiceEditTest, CopiesKeepCursorAndToolsButNotTheFirstTone)
{
  Fill({60, 62, 64});
  fVoice->SetInputCursor(On(2));
  fVoice->AllowedTools().SetNoteValues(tNoteValueSet{nvHalf, nvQuarter});
  fVoice->AllowedTools().SetEraser(true);
  fVoice->SetIsReadOnly(false);
  fVoice->SetMaxTones(5);

  tVoiceEdit copy(true, tVoiceRole::vrAnswer, QStringLiteral("copy"));
  copy.SetTimeSignature(&fTime);
  // The copy takes the notes, cursor, note values and read-only state; the eraser and the tone
  // limit are not carried over.
  copy.Assign(fVoice.get(), tVoiceAssignMethod::vamCopyNotes);
  EXPECT_EQ(Shape(copy), "q60 q62 q64");
  EXPECT_TRUE(copy.GetInputCursor().IsEqual(On(2)));
  EXPECT_EQ(copy.AllowedTools().NoteValues(), (tNoteValueSet{nvHalf, nvQuarter}));
  EXPECT_FALSE(copy.AllowedTools().Eraser());
  EXPECT_FALSE(copy.IsReadOnly());
  EXPECT_TRUE(copy.NewNotationInputMode());
  EXPECT_EQ(copy.MaxTones(), -1);
}

TEST_F(tVoiceEditTest, AModifyOnlyVoiceHasAValidSelectionOnTheNoteItsCursorShows)
{
  Fill({60, 62, 64, 65});
  fVoice->SetModifyOnly(true);
  // In modify-only mode the cursor stands on the note, so the selection is that note.
  fVoice->SetInputCursor(1, false);
  EXPECT_FALSE(fVoice->InputCursor().IsBefore());
  EXPECT_TRUE(fVoice->GetSelectedItemValid());
  EXPECT_EQ(fVoice->GetSelectedItem(), fVoice->Items(1));
}
