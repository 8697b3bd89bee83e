// The undo stack (depth, sequences, refusals) and the commands on a real answer score.

#include "input/uUndo.h"

#include "score/uSheet.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceLists.h"
#include "support/kvReports.h"
#include "support/kvWarnCatcher.h"
#include "theory/uTimeSignature.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A command that records its undo in a shared log and counts its destruction.
class tLogCommand : public tUndoCommand
{
public:
  // Passes no voice list and -1 indices to the base, so the command addresses no voice; aResult is
  // what Undo reports.
  tLogCommand(std::string* aLog, int* aFreed, char aName, bool aResult = true)
      : tUndoCommand(nullptr, -1, -1), fLog(aLog), fFreed(aFreed), fName(aName), fResult(aResult)
  {}
  // The destruction count shows when the stack frees a command: when it is trimmed, after its
  // undo, or when a popped pointer is reset.
  ~tLogCommand() override { ++*fFreed; }
  // Appending the name makes the order of reversal readable, e.g. "fedc" for a nested group.
  bool Undo() override
  {
    *fLog += fName;
    return fResult;
  }
  char Name() const { return fName; }

private:
  std::string* fLog;
  int* fFreed;
  char fName;
  bool fResult;
};

class tUndoStackTest : public ::testing::Test
{
protected:
  std::unique_ptr<tUndoCommand> Cmd(char aName, bool aResult = true)
  {
    return std::make_unique<tLogCommand>(&fLog, &fFreed, aName, aResult);
  }
  // The static_cast holds only for commands made by Cmd; entries that may be tUndoSequence groups
  // are checked with dynamic_cast instead.
  static char NameOf(tUndoCommand* aCommand) { return static_cast<tLogCommand*>(aCommand)->Name(); }
  std::string fLog;
  int fFreed = 0;
};

TEST_F(tUndoStackTest, TheDepthKeepsTheNewestCommands)
{
  tUndoStack stack(100);
  // 101 pushes into a depth of 100: the first, 'A', is dropped and freed, so index 0 holds 'B'
  // from i = 1.
  for (int i = 0; i < 101; ++i)
    stack.Push(Cmd(char('A' + i % 26)));
  EXPECT_EQ(stack.Size(), 100);
  EXPECT_EQ(fFreed, 1);
  EXPECT_EQ(NameOf(stack.Items(0)), 'B');  // the first one pushed is gone

  tUndoStack none(0);
  none.Push(Cmd('x'));
  EXPECT_TRUE(none.IsEmpty());
  tUndoStack unlimited(-1);
  for (int i = 0; i < 150; ++i)
    unlimited.Push(Cmd('u'));
  EXPECT_EQ(unlimited.Size(), 150);

  // Inside a sequence nothing is trimmed; the closing push counts the group as one command.
  tUndoStack grouped(3);
  grouped.Push(Cmd('a'));
  grouped.Push(Cmd('b'));
  grouped.BeginSequence();
  for (char c : std::string("cdef"))
    grouped.Push(Cmd(c));
  // Seven entries: a, b, the sequence start and c to f, above the depth of 3.
  EXPECT_EQ(grouped.Size(), 7);
  grouped.EndSequence();
  // Closed, the four commands become one entry, so a, b and the group fit the depth exactly and
  // nothing older is dropped.
  ASSERT_EQ(grouped.Size(), 3);
  EXPECT_EQ(NameOf(grouped.Items(0)), 'a');
  EXPECT_NE(dynamic_cast<tUndoSequence*>(grouped.Top()), nullptr);
}

TEST_F(tUndoStackTest, SequencesBecomeOneCommand)
{
  tUndoStack stack(100);
  stack.Push(Cmd('a'));
  stack.BeginSequence();
  // An empty group adds no entry.
  stack.EndSequence();
  EXPECT_EQ(stack.Size(), 1);
  stack.BeginSequence();
  stack.Push(Cmd('b'));
  stack.EndSequence();
  EXPECT_EQ(stack.Size(), 2);
  EXPECT_EQ(NameOf(stack.Top()), 'b');  // a group of one is that command

  stack.BeginSequence();
  stack.Push(Cmd('c'));
  stack.Push(Cmd('d'));
  stack.BeginSequence();
  stack.Push(Cmd('e'));
  stack.Push(Cmd('f'));
  stack.EndSequence();
  // The inner group becomes one entry of the outer one, after c and d.
  stack.EndSequence();
  ASSERT_EQ(stack.Size(), 3);
  auto* outer = dynamic_cast<tUndoSequence*>(stack.Top());
  ASSERT_NE(outer, nullptr);
  ASSERT_EQ(outer->UndoStack().Size(), 3);
  EXPECT_EQ(NameOf(outer->UndoStack().Items(0)), 'c');
  EXPECT_NE(dynamic_cast<tUndoSequence*>(outer->UndoStack().Items(2)), nullptr);

  // Undo runs newest first down through the nesting, f e d c, frees all four commands and takes
  // the outer entry off the stack.
  EXPECT_TRUE(stack.Undo());
  EXPECT_EQ(fLog, "fedc");
  EXPECT_EQ(stack.Size(), 2);
  EXPECT_EQ(fFreed, 4);

  // A group is True when any of its commands was reversed.
  stack.BeginSequence();
  stack.Push(Cmd('g', false));
  stack.Push(Cmd('h', true));
  stack.EndSequence();
  EXPECT_TRUE(stack.Undo());
  stack.BeginSequence();
  stack.Push(Cmd('i', false));
  stack.Push(Cmd('j', false));
  stack.EndSequence();
  // i and j both report false, so the whole group does.
  EXPECT_FALSE(stack.Undo());
}

TEST_F(tUndoStackTest, UndoIsRefusedWhileAGroupIsOpenOrNothingIsLeft)
{
  tUndoStack stack(100);
  EXPECT_FALSE(stack.Undo());
  stack.Push(Cmd('a'));
  stack.BeginSequence();
  stack.Push(Cmd('b'));
  tWarnCatcher warnings;
  // The open group refuses the undo with one warning; a, the start and b stay (size 3) and nothing
  // is logged.
  EXPECT_FALSE(stack.Undo());
  EXPECT_EQ(warnings.Messages(), QStringList{"tUndoStack.Undo: called while constructing an undo sequence"});
  EXPECT_EQ(stack.Size(), 3);
  EXPECT_EQ(fLog, "");

  // Cleared while open: the group collects what is pushed afterwards.
  stack.Clear();
  // This first EndSequence leaves the count at 1, so the group stays open for c and d, and the
  // second one closes it into one entry.
  stack.EndSequence();
  EXPECT_EQ(stack.SequenceCount(), 1);
  stack.Push(Cmd('c'));
  stack.Push(Cmd('d'));
  stack.EndSequence();
  EXPECT_EQ(stack.SequenceCount(), 0);
  EXPECT_EQ(stack.Size(), 1);
  EXPECT_TRUE(stack.Undo());
  EXPECT_EQ(fLog, "dc");

  std::unique_ptr<tUndoCommand> popped;
  stack.Push(Cmd('e'));
  // Pop hands the top command to the caller: it is freed only when popped is reset, and Pop on an
  // empty stack returns nullptr.
  popped = stack.Pop();
  EXPECT_TRUE(stack.IsEmpty());
  EXPECT_EQ(stack.Pop(), nullptr);
  const int freed = fFreed;
  popped.reset();
  EXPECT_EQ(fFreed, freed + 1);

  // A start marker undone on its own reports false and warns.
  tUndoSequenceStart marker;
  EXPECT_FALSE(marker.Undo());
  EXPECT_TRUE(warnings.Contains("tUndoSequenceStart.Undo: forgot to call EndSequence?"));
}

// ---------------------------------------------------------------------------------------------
// Commands on a score: voice 0 a plain staff voice, voice 1 the answer.

class tUndoCommandTest : public ::testing::Test
{
protected:
  // Voice 0 is a question staff voice and voice 1 the answer, in 4/4; voice 0 starts selected so a
  // command's switch to voice 1 shows.
  void SetUp() override
  {
    SetScreenScale(1.0);
    fVoices.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
    fVoices.Add(new tVoiceStaff(true, tVoiceRole::vrQuestion, QStringLiteral("question")));
    fAnswer = new tVoiceEdit(true, tVoiceRole::vrAnswer, QStringLiteral("answer"));
    fVoices.Add(fAnswer);
    fVoices.SetSelectedVoiceIndex(0);
  }
  // A negative aTone makes a quarter rest with no tone set; the note goes to the answer voice and
  // the pointer is released, so the fixture does not delete it.
  tNote* Add(int aTone)
  {
    auto note = std::make_unique<tNote>();
    note->SetRhythmProperties(tNoteValue::nvQuarter, tNoteType::ntNormal, aTone < 0);
    if (aTone >= 0)
      note->SetTone(aTone);
    fAnswer->AddMonophonicNote(note.get());
    return note.release();
  }
  std::string Tones() const
  {
    std::string s;
    for (int i = 0; i < fAnswer->Count(); ++i)
      s += (i ? " " : "") + std::to_string(fAnswer->Items(i)->GetTone());
    return s;
  }
  static void Tie(tNote* aFrom, tNote* aTo) { aTo->NoteLinkList().SetTiedNotePrev(aFrom, true, false); }

  tVoiceListEdit fVoices{false};
  tVoiceEdit* fAnswer = nullptr;
};

TEST_F(tUndoCommandTest, ABadAddressFailsAndTheCommandIsStillRemoved)
{
  Add(60);
  tUndoStack stack(100);
  // Voice 5 of 2 and note 2 of a one-note voice are out of range, and the pitch change has no
  // voice list at all.
  stack.Push(std::make_unique<tUndoNoteInsert>(&fVoices, 5, 0, nullptr));
  stack.Push(std::make_unique<tUndoOnStringChange>(&fVoices, 1, 2, 3));
  stack.Push(std::make_unique<tUndoPitchChange>(nullptr, 1, 0, 62, tAccidental(tAccidentalUse::auAbsolute, 0)));
  tWarnCatcher warnings;
  // Each undo fails yet takes its command off the stack, newest first, which is the order of the
  // three warnings.
  for (int i = 0; i < 3; ++i)
    EXPECT_FALSE(stack.Undo());
  EXPECT_TRUE(stack.IsEmpty());
  EXPECT_EQ(warnings.Messages(),
            (QStringList{"tUndoStack.GetVoice: Caller:tUndoPitchChange.Undo Voices is not assigned",
                         "tUndoStack.GetVoice: Caller:tUndoOnStringChange.Undo fVoicesIndex:1 "
                         "Index:2 Count:1",
                         "tUndoStack.GetVoice: Caller:tUndoNoteInsert.Undo error fVoicesIndex:5 "
                         "Count:2"}));
  // The position after the last note passes the address check; a pitch change there has no note.
  tReports reports;
  tUndoPitchChange past(&fVoices, 1, 1, 62, tAccidental(tAccidentalUse::auAbsolute, 0));
  EXPECT_FALSE(past.Undo());
  const QStringList taken = reports.Take();
  EXPECT_EQ(taken, QStringList{": tUndoPitchChange.Undo | no note at index 1 of 1"});
}

TEST_F(tUndoCommandTest, PitchStringTieAndInsertAreReversedAndSelectTheVoice)
{
  tNote* a = Add(60);
  tNote* b = Add(60);
  // b gets other values first so each undo below can be seen: tone 62, accidental -1, string 4.
  b->SetTone(62);
  b->AbsoluteAccidental().SetCode(-1);
  b->SetOnString(4);
  // The command holds pitch 61 with accidental 1 and writes it back, selecting voice 1.
  tUndoPitchChange pitch(&fVoices, 1, 1, 61, tAccidental::CreateRaw(tAccidentalUse::auAbsolute, 1));
  EXPECT_TRUE(pitch.Undo());
  EXPECT_EQ(b->GetTone(), 61);
  EXPECT_EQ(b->AbsoluteAccidental().Code(), 1);
  EXPECT_EQ(fVoices.SelectedVoiceIndex(), 1);

  // Selecting voice 0 again shows that the string undo selects voice 1 by itself.
  fVoices.SetSelectedVoiceIndex(0);
  EXPECT_TRUE(tUndoOnStringChange(&fVoices, 1, 1, 2).Undo());
  EXPECT_EQ(b->GetOnString(), 2);
  EXPECT_EQ(fVoices.SelectedVoiceIndex(), 1);

  // For note 1, true restores the tie back to note 0 and false removes it from both notes.
  EXPECT_TRUE(tUndoTieNotes(&fVoices, 1, 1, true).Undo());
  EXPECT_EQ(a->NoteLinkList().TiedNextNote(), b);
  EXPECT_EQ(b->NoteLinkList().TiedPrevNote(), a);
  EXPECT_TRUE(tUndoTieNotes(&fVoices, 1, 1, false).Undo());
  EXPECT_FALSE(b->IsTiedBackward());
  EXPECT_FALSE(a->IsTiedForward());

  tWarnCatcher warnings;
  // Undoing an insert removes the note: index 2 of two notes is refused, and index 0 takes a out
  // and leaves b's 61.
  EXPECT_FALSE(tUndoNoteInsert(&fVoices, 1, 2, nullptr).Undo());
  EXPECT_TRUE(warnings.Contains("tUndoNoteInsert.Undo: aIndex:2 Count:2"));
  EXPECT_TRUE(tUndoNoteInsert(&fVoices, 1, 0, a).Undo());
  EXPECT_EQ(Tones(), "61");
}

TEST_F(tUndoCommandTest, UndoingARemovalRestoresTiesToBothNeighbours)
{
  tNote* a = Add(64);
  tNote* b = Add(64);
  tNote* c = Add(64);
  Tie(a, b);
  Tie(b, c);
  // The edit: b leaves the voice, its neighbours forget it.
  fAnswer->ExtractNote(b);
  a->NoteLinkList().ClearLinkNext(tNoteLinkType::tstTie, false);
  c->NoteLinkList().ClearLinkPrev(tNoteLinkType::tstTie, false);
  // The command reads b's ties when it is built: the next partner as index 2 and the previous one
  // as index 0.
  tUndoNoteRemove remove(&fVoices, 1, 1, std::unique_ptr<tNote>(b));
  EXPECT_EQ(remove.TiedNoteNext(), 2);
  EXPECT_EQ(b->NoteLinkList().GetTiedNotePrevIndex(), 0);

  tWarnCatcher warnings;
  EXPECT_TRUE(remove.Undo());
  EXPECT_EQ(warnings.Count(), 0) << warnings.Messages().join("|").toStdString();
  // After the undo the command no longer holds b; the voice has it back at index 1 with both ties.
  EXPECT_EQ(remove.Note(), nullptr);
  ASSERT_EQ(fAnswer->Count(), 3);
  EXPECT_EQ(fAnswer->Items(1), b);
  EXPECT_EQ(a->NoteLinkList().TiedNextNote(), b);
  EXPECT_EQ(b->NoteLinkList().TiedPrevNote(), a);
  EXPECT_EQ(b->NoteLinkList().TiedNextNote(), c);
  EXPECT_EQ(c->NoteLinkList().TiedPrevNote(), b);
}

TEST_F(tUndoCommandTest, RemovalUndoAtTheEndReplacesAPlaceholderAndWarnsOnStrangers)
{
  tNote* a = Add(64);
  tNote* b = Add(64);
  tNote* gone = Add(64);
  Tie(b, gone);  // the forward partner will not exist any more
  fAnswer->ExtractNote(b);
  // With b out, gone sits at index 1 and is deleted, so b's forward tie has no partner.
  fAnswer->DeleteNote(1);
  // The preselected note at index 1 is what the undo replaces: the count stays 2 and b takes index
  // 1.
  tNote* placeholder = Add(67);
  placeholder->SetQuestionRelation(tQuestionRelation::qrPreselected);
  tUndoNoteRemove remove(&fVoices, 1, 1, std::unique_ptr<tNote>(b));
  tWarnCatcher warnings;
  EXPECT_TRUE(remove.Undo());
  EXPECT_EQ(warnings.Count(), 0) << warnings.Messages().join("|").toStdString();
  EXPECT_EQ(fAnswer->Count(), 2);
  EXPECT_EQ(fAnswer->Items(1), b);

  // A note tied back to a note that is no longer its neighbour is inserted without the tie.
  tNote* c = Add(65);
  tNote* d = Add(65);
  Tie(c, d);
  fAnswer->ExtractNote(d);
  fAnswer->ExtractNote(c);
  auto stranger = std::make_unique<tNote>();
  stranger->SetRhythmProperties(tNoteValue::nvQuarter, tNoteType::ntNormal, false);
  stranger->SetTone(69);
  // The voice is now a, b and the stranger, so d's index 3 follows the stranger at index 2, which
  // is not the a its tie points to.
  fAnswer->AddMonophonicNote(stranger.release());
  delete c;  // c is gone for good; d's link is reset by the command
  d->NoteLinkList().SetTiedNotePrev(a, false, false);
  tUndoNoteRemove strange(&fVoices, 1, 3, std::unique_ptr<tNote>(d));
  EXPECT_TRUE(strange.Undo());
  EXPECT_TRUE(warnings.Contains("tUndoNoteRemove.Undo: cant tie note with index:3 NoteLinks.GetTiedNotePrevIndex:2 "
                                "- Different note - IsARest:0"));
  // d is inserted anyway, without the tie.
  EXPECT_EQ(fAnswer->Count(), 4);

  // A removal from index 0 cannot keep a backward tie.
  auto first = std::make_unique<tNote>();
  first->NoteLinkList().SetTiedNotePrev(a, false, false);
  // This check runs when the command is built, not on undo.
  tUndoNoteRemove atStart(&fVoices, 1, 0, std::move(first));
  EXPECT_TRUE(warnings.Contains("tUndoNoteRemove.Create: cant tie note with index:0"));
}

TEST_F(tUndoCommandTest, TheInputCursorIsRestoredOnlyWhereItMayStand)
{
  Add(60);
  Add(62);
  fAnswer->SetNewNotationInputMode(true);
  fAnswer->SetInputCursorVisible(true);
  // Two notes in new notation mode with a visible cursor: index 1, after the note, is allowed.
  EXPECT_TRUE(tUndoInputCursor(&fVoices, 1, 1, tInputCursor(1, false, true)).Undo());
  EXPECT_EQ(fAnswer->GetInputCursorDirect().Index, 1);
  EXPECT_FALSE(fAnswer->GetInputCursorDirect().IsBefore());

  tWarnCatcher warnings;
  fAnswer->SetModifyOnly(true);  // no before-positions
  EXPECT_FALSE(tUndoInputCursor(&fVoices, 1, 0, tInputCursor(0, true, true)).Undo());
  fAnswer->SetModifyOnly(false);
  // Index 7 is past the two notes and voice 0 is not an edit voice; each of the three refusals
  // warns once and the cursor stays at 1.
  EXPECT_FALSE(tUndoInputCursor(&fVoices, 1, 0, tInputCursor(7, false, true)).Undo());
  EXPECT_FALSE(tUndoInputCursor(&fVoices, 0, 0, tInputCursor(0, false, true)).Undo());
  ASSERT_EQ(warnings.Count(), 3);
  EXPECT_EQ(warnings.Messages()[0],
            "tUndoInputCursor.Undo: EditVoice:1 NewNotationInputMode:1 InputCursorVisible:1 InputCursor.IsSane:1 "
            "Index:0 IsBefore:1 Voice Allowed:0 Count:2");
  EXPECT_TRUE(warnings.Messages()[2].startsWith("tUndoInputCursor.Undo: EditVoice:0"));
  EXPECT_EQ(fAnswer->GetInputCursorDirect().Index, 1);
  EXPECT_EQ(fVoices.SelectedVoiceIndex(), 0);  // the last command addressed voice 0
}

}  // namespace
