/*
 * Tests for tNoteList covering copying through Assign, counting visible notes, ownership of added
 * notes and the order of change notifications. tRecordingList overrides Notify to log each
 * notification as a pair of the note's tone and the action. That lets a whole sequence of list
 * operations be checked against one expected vector.
 */
#include "theory/uNoteList.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Records the notifications it receives.
class tRecordingList : public tNoteList
{
public:
  using tNoteList::tNoteList;
  // Pairs of the note's tone and the action, kept in the order Notify was called.
  std::vector<std::pair<int, tListNotification>> Events;
  // Reads the tone from the note itself. The expected lnDeleted entry with tone 62 shows the note
  // can still be read when this runs.
  void Notify(tNote* aNote, tListNotification aAction) override { Events.emplace_back(aNote->Tone(), aAction); }
};

// The note is heap-allocated because a default list takes the notes added to it and frees them.
// The test deletes only a note it has extracted.
tNote* NewNote(int aTone)
{
  auto* note = new tNote();
  note->SetTone(aTone);
  return note;
}

}  // namespace

TEST(NoteList, AssignCopiesNotesOrEmptiesTheList)
{
  tNoteList source;
  for (int tone : {60, 64, 67})
    source.Add(NewNote(tone));
  source[1]->SetRhythmProperties(tNoteValue::nvHalf, tNoteType::ntDotted, false);

  tNoteList copy;
  copy.Add(NewNote(50));
  // Assign replaces what the list held, so the earlier note with tone 50 is gone and the count is
  // 3, not 4.
  copy.Assign(&source, tVoiceAssignMethod::vamCopyNotes);
  ASSERT_EQ(copy.Count(), 3);
  for (int i = 0; i < 3; ++i) {
    // Each copy is a separate object, yet it keeps the tone and the rhythm set on the source.
    EXPECT_NE(copy[i], source[i]);
    EXPECT_EQ(copy[i]->Tone(), source[i]->Tone());
  }
  EXPECT_EQ(copy[1]->NoteValue(), tNoteValue::nvHalf);
  // Changing a copy's tone leaves the source note at 60, so nothing is shared.
  copy[0]->SetTone(72);
  EXPECT_EQ(source[0]->Tone(), 60);

  // vamPropertiesOnly copies no notes and still empties the list.
  copy.Assign(&source, tVoiceAssignMethod::vamPropertiesOnly);
  EXPECT_EQ(copy.Count(), 0);
  copy.Add(NewNote(50));
  // A null source also empties the list.
  copy.Assign(nullptr, tVoiceAssignMethod::vamCopyNotes);
  EXPECT_EQ(copy.Count(), 0);

  // A list whose public Add is inert still receives the copies.
  class tInertList : public tNoteList
  {
  public:
    // An override that adds nothing and returns -1.
    int Add(tNote* aNote) override
    {
      (void)aNote;
      return -1;
    }
  };
  tInertList inert;
  inert.Assign(&source, tVoiceAssignMethod::vamCopyNotes);
  // Three notes arrive even though Add is inert, so Assign does not fill the list through the
  // virtual Add.
  EXPECT_EQ(inert.Count(), 3);
}

TEST(NoteList, VisibleNotes)
{
  tNoteList list;
  for (int tone : {60, 62, 64})
    list.Add(NewNote(tone));
  EXPECT_EQ(list.CountVisibleNotes(), 3);  // new notes are visible
  // Hiding one of three notes leaves a count of 2.
  list[1]->SetOption(tNoteOption::opVisible, false);
  EXPECT_EQ(list.CountVisibleNotes(), 2);
}

TEST(NoteList, OwnershipAndNotifications)
{
  tRecordingList list;
  tNote* a = NewNote(60);
  tNote* b = NewNote(62);
  list.Add(a);
  list.Insert(0, b);
  // Index 5 is past the two-note list, so the call neither moves a nor notifies; only two lnAdded
  // events are expected.
  list.Insert(5, a);  // outside the list: ignored
  EXPECT_EQ(list.IndexOf(a), 1);
  EXPECT_EQ(list.First(), b);
  // The first Extract returns a and notifies lnExtracted. A second Extract finds nothing and gives
  // nullptr.
  EXPECT_EQ(list.Extract(a), a);
  EXPECT_EQ(list.Extract(a), nullptr);
  EXPECT_EQ(list.Count(), 1);
  // Remove returns the index the note had (0), frees it and notifies lnDeleted.
  EXPECT_EQ(list.Remove(b), 0);
  EXPECT_EQ(list.Count(), 0);
  // Asking an empty list for index 0 returns nullptr.
  EXPECT_EQ(list.Items(0), nullptr);
  const std::vector<std::pair<int, tListNotification>> expected = {{60, tListNotification::lnAdded},
                                                                   {62, tListNotification::lnAdded},
                                                                   {60, tListNotification::lnExtracted},
                                                                   {62, tListNotification::lnDeleted}};
  EXPECT_EQ(list.Events, expected);
  delete a;  // extracted: the caller's

  // A list that does not own its notes never frees them.
  tNote kept;
  {
    // Built with false, the list does not own its notes. Clear and the destructor leave the stack
    // note alone, and it can be added again after Clear.
    tNoteList borrowed(false);
    borrowed.Add(&kept);
    borrowed.Clear();
    borrowed.Add(&kept);
  }
  EXPECT_TRUE(kept.IsSane());

  // Adding a range is not supported.
  tNoteList other;
  tNote loose;
  // The range is ignored and the list stays empty.
  other.AddRange({&loose});
  EXPECT_EQ(other.Count(), 0);
}
