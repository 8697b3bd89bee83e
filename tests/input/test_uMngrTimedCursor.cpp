// The timed-cursor manager: keys that transpose and move, voice changes, the second staff click.
#include "input/uMngr.h"
#include "input/kvInputFakes.h"
#include "input/uUndo.h"
#include "input/uVMNoteToolbar.h"
#include "score/uSheet.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceLists.h"
#include "theory/uTimeSignature.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using enum tNoteValue;

// The fixture is two answer voices in 4/4 on one G-clef stave, each holding quarter notes of tones
// 60, 62, 64 and 99. The manager is bound straight to the voice list, with no exercise; voice 0 is
// selected and its cursor is on 62.
class tTimedTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    SetScreenScale(1.0);
    fSystem.AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
    fVoices.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
    for (tVoiceEdit*& voice : fAnswers) {
      voice = new tVoiceEdit(true, tVoiceRole::vrAnswer, QStringLiteral("answer"));
      voice->SetSystem(&fSystem);
      voice->SetNewNotationInputMode(true);
      voice->SetVisible(true);
      voice->AllowedTools().SetUndo(true);
      // 99 is near the top of the range, so an octave up from it (111) is refused.
      for (int tone : {60, 62, 64, 99}) {
        auto note = std::make_unique<tNote>();
        note->SetRhythmProperties(nvQuarter, tNoteType::ntNormal, false);
        note->SetTone(tone);
        voice->AddMonophonicNote(note.release());
      }
      fVoices.Add(voice);
    }
    fVoices.SetSelectedVoiceIndex(0);
    fMngr.SetVoiceList(&fVoices);
    fMngr.SetReadOnly(false);
    fMngr.SetUndoEnabled(true);
    fAnswers[0]->SetInputCursor(1, false);
  }
  // Ctrl and an arrow, as virtual-key codes.
  bool Key(char aArrow)
  {
    // Any letter other than L, U or R gives Ctrl+Down.
    const uint16_t code = aArrow == 'L' ? 0x25 : aArrow == 'U' ? 0x26 : aArrow == 'R' ? 0x27 : 0x28;
    return fMngr.ProcessKeyboardShortCut(code, 0, Qt::ControlModifier);
  }

  tSystem fSystem;
  tVoiceListEdit fVoices{false};
  tVoiceEdit* fAnswers[2] = {};
  tMngrTimedCursor fMngr;
};

// Ctrl+Up takes 62 to 74, and two Ctrl+Downs take it to 62 and then 50. One undo takes back only
// the last step, returning 62. On 99 the transposition is refused, yet Ctrl+Up still reports the
// key as handled.
TEST_F(tTimedTest, CtrlUpAndDownTransposeByOctavesWithinRangeAndUndo)
{
  EXPECT_TRUE(Key('U'));
  EXPECT_EQ(fAnswers[0]->Items(1)->GetTone(), 74);
  EXPECT_TRUE(Key('D'));
  EXPECT_TRUE(Key('D'));
  EXPECT_EQ(fAnswers[0]->Items(1)->GetTone(), 50);
  EXPECT_TRUE(fMngr.DoUndo());
  EXPECT_EQ(fAnswers[0]->Items(1)->GetTone(), 62);

  fAnswers[0]->SetInputCursor(2, false);
  EXPECT_TRUE(Key('R'));
  EXPECT_EQ(fAnswers[0]->InputCursor().Index, 3);
  EXPECT_FALSE(fMngr.TransposeInputCursor(12));  // 111 is out of range
  EXPECT_TRUE(Key('U'));                         // the key is still consumed
  EXPECT_EQ(fAnswers[0]->Items(3)->GetTone(), 99);
}

// Once the question is answered, Ctrl+Down selects the next voice instead of transposing. The
// selection there lands on the note at the same time position: index 2, since both voices share
// the rhythm. On the last voice the key is still consumed, but the voice stays.
TEST_F(tTimedTest, OnAnAnsweredQuestionCtrlDownChangesVoiceAndKeepsTheTimePosition)
{
  fMngr.SetIsAnswered(true);
  fAnswers[0]->SetSelectedItemIndex(2);
  fAnswers[1]->SetInputCursorIsBeforeAllowed(false);  // the cursor steps note by note
  fAnswers[1]->SetSelectedItemIndex(0);
  EXPECT_TRUE(Key('D'));
  EXPECT_EQ(fVoices.SelectedVoiceIndex(), 1);
  EXPECT_EQ(fAnswers[1]->GetSelectedItemIndex(), 2);
  EXPECT_TRUE(Key('D'));
  EXPECT_EQ(fVoices.SelectedVoiceIndex(), 1);
}

}  // namespace

namespace {

// A cursor before note 2 set by the first staff click only places the cursor and asks for a second
// click; inserting is refused until then. The same position sent again clears the request and
// allows inserting.
TEST_F(tTimedTest, TheFirstStaffClickAtANewBeforePositionOnlyPlacesTheCursor)
{
  tFakeInst staff{tInstrumentType::instStaff};
  fAnswers[0]->SetInputCursorVisible(true);
  tInputCursorInfo info;
  info.VoiceIndex = 0;
  info.InputCursor = tInputCursor(2, true, true);
  fMngr.DoInstrumentStaffCursorUpdate(&staff, info);
  EXPECT_TRUE(fAnswers[0]->InputCursor().IsEqual(info.InputCursor));
  EXPECT_TRUE(fMngr.InputCursor2ndClickRequired());
  EXPECT_FALSE(fMngr.IsInsertAllowed(&staff));
  fMngr.DoInstrumentStaffCursorUpdate(&staff, info);
  EXPECT_FALSE(fMngr.InputCursor2ndClickRequired());
  EXPECT_TRUE(fMngr.IsInsertAllowed(&staff));
}

}  // namespace

namespace {

// The timed-cursor manager with a note toolbar, as a dictation screen binds it.
class tTimedToolbarTest : public tTimedTest
{
protected:
  // Note types are changed between BeginUpdate and EndUpdate. The hover tone is a quarter to match
  // the selected value, and notes 2 and 3 become 62, giving 60 62 62 62: three equal neighbours to
  // tie.
  void SetUp() override
  {
    tTimedTest::SetUp();
    fMngr.SetVMNoteToolbar(&fBar);
    fBar.OnCanFitToolCount = [](tSender, int, bool& aFits) { aFits = true; };
    fBar.BeginUpdate(true);
    fBar.AllowAdvancedNoteTypes = true;
    fBar.SetAllowedNoteTypes({});
    fBar.SetAllowedNoteValues({nvEighth, nvQuarter, nvHalf});
    fBar.SetAllowUndo(true);
    fBar.EndUpdate(true);
    fBar.SetSelectedNoteValue(nvQuarter);
    fMngr.HoverTone()->SetRhythmProperties(nvQuarter, tNoteType::ntNormal, false);
    for (int i : {2, 3})
      fAnswers[0]->Items(i)->SetTone(62);
  }
  std::string Tones() const
  {
    std::string s;
    for (int i = 0; i < fAnswers[0]->Count(); ++i)
      s += (i ? " " : "") + std::to_string(fAnswers[0]->Items(i)->GetTone());
    return s;
  }
  bool TiedTo(int aIndex) const { return fAnswers[0]->Items(aIndex)->IsTiedBackward(); }
  // The count of undo steps, used to check that each edit adds exactly one.
  int Steps() const { return fMngr.UndoStack()->Size(); }

  tVMNoteToolbar fBar;
  tFakeInst fStaff{tInstrumentType::instStaff};
  tFakeLimitedInst fPiano{tInstrumentType::instPiano};
};

// With the tie tool, a click on a note toggles its tie to the next note, but only when both have
// the same tone. Clicking 1 and then 2 ties 2 to 1 and 3 to 2, one undo step each. Clicking 1
// again cuts only that tie, so 2 stays tied forward to 3. Undo then restores the ties in reverse
// order.
TEST_F(tTimedToolbarTest, TheTieToolTogglesTiesOfEqualNeighboursAndEachClickUndoes)
{
  fBar.SetIsTiedSelected(true);
  ASSERT_TRUE(fBar.IsTiedSelected());
  fMngr.DoInstrumentMouseDownOnNote(&fStaff, fAnswers[0]->Items(0));  // 60 and 62: no tie
  EXPECT_FALSE(TiedTo(1));
  fMngr.DoInstrumentMouseDownOnNote(&fStaff, fAnswers[0]->Items(1));
  fMngr.DoInstrumentMouseDownOnNote(&fStaff, fAnswers[0]->Items(2));
  EXPECT_TRUE(TiedTo(2));
  EXPECT_TRUE(TiedTo(3));
  EXPECT_EQ(Steps(), 2);
  fMngr.DoInstrumentMouseDownOnNote(&fStaff, fAnswers[0]->Items(1));  // off again
  EXPECT_FALSE(TiedTo(2));
  EXPECT_TRUE(fAnswers[0]->Items(2)->IsTiedForward());
  EXPECT_TRUE(fMngr.DoUndo());
  EXPECT_TRUE(TiedTo(2));
  EXPECT_TRUE(fMngr.DoUndo());
  EXPECT_FALSE(TiedTo(3));
  EXPECT_TRUE(TiedTo(2));
}

// Notes 1 to 3 are tied into one chain. A piano press at the cursor retunes the whole chain, and a
// tone entered while the drag goes on retunes it again. Mouse up returns to hover, leaves no
// hover-tone object in the voice and records a single undo step. That undo restores the tones and
// note 2's own object.
TEST_F(tTimedToolbarTest, DraggingANoteTiedBothWaysMovesTheGroupAndOneUndoRestoresIt)
{
  fAnswers[0]->Items(2)->NoteLinkList().SetTiedNotePrev(fAnswers[0]->Items(1), true, false);
  fAnswers[0]->Items(3)->NoteLinkList().SetTiedNotePrev(fAnswers[0]->Items(2), true, false);
  tNote* original = fAnswers[0]->Items(2);
  fAnswers[0]->SetInputCursor(2, false);
  const int steps = Steps();

  tNote press(65, 0, 0, tNoteEvaluation::neNotEvaluated);
  tNote move(67, 0, 0, tNoteEvaluation::neNotEvaluated);
  fMngr.DoInstrumentEnter(&fPiano, &press);
  fMngr.DoInstrumentMouseDown(&fPiano, &press, false);
  ASSERT_EQ(fMngr.DragState(), tDragState::dsDragOn);
  EXPECT_EQ(Tones(), "60 65 65 65");
  fMngr.DoInstrumentToneEnter(&fPiano, &move);
  EXPECT_EQ(Tones(), "60 67 67 67");
  fMngr.DoInstrumentMouseUp(&fPiano, &move, false);
  EXPECT_EQ(fMngr.DragState(), tDragState::dsHover);
  EXPECT_EQ(Tones(), "60 67 67 67");
  EXPECT_NE(fAnswers[0]->Items(2), fMngr.HoverTone());
  EXPECT_TRUE(TiedTo(2) && TiedTo(3));
  EXPECT_EQ(Steps(), steps + 1);

  EXPECT_TRUE(fMngr.DoUndo());
  EXPECT_EQ(Tones(), "60 62 62 62");
  EXPECT_EQ(fAnswers[0]->Items(2), original);
  EXPECT_TRUE(TiedTo(2) && TiedTo(3));
  EXPECT_EQ(Steps(), steps);
}

// Registering the exercise gives the voice list the manager's limited voice. For each cursor
// index, the limited voice holds the note at that index from every included voice, except plain
// rests. At 2, voice 1 has a rest, so only 62 remains. The tones are sorted because the order
// across voices is not checked.
TEST_F(tTimedToolbarTest, TheLimitedVoiceHoldsTheNotesAtTheCursorOfTheVoicesThatTakePart)
{
  tRecordingExercise exercise;
  fMngr.RegisterExercise(&exercise, exercise.Proc(), &fVoices);
  ASSERT_EQ(fVoices.LimitedVoice(), fMngr.LimitedVoice());
  fAnswers[0]->SetIncludeInLimited(true);
  fAnswers[1]->SetIncludeInLimited(true);
  fAnswers[0]->SetInputCursorVisible(true);
  fAnswers[1]->Items(2)->SetRest(true);  // a plain rest takes no part
  struct tCase
  {
    int Cursor;
    std::vector<int> Tones;
  };
  for (const tCase& c : {tCase{1, {62, 62}}, tCase{2, {62}}, tCase{3, {62, 99}}}) {
    fAnswers[0]->SetInputCursor(c.Cursor, false);
    fMngr.NotifyInstruments(tInstEvent::ieStaffCursorUpdate, fAnswers[0]->GetSelectedItem());
    std::vector<int> tones;
    for (int i = 0; i < fMngr.LimitedVoice()->Count(); ++i)
      tones.push_back(fMngr.LimitedVoice()->Items(i)->GetTone());
    std::sort(tones.begin(), tones.end());
    EXPECT_EQ(tones, c.Tones) << c.Cursor;
  }
  // Clearing the answer frees its notes: the limited voice forgets them at once.
  fMngr.CheckAndClearEditVoice(nullptr, false);
  EXPECT_EQ(fMngr.LimitedVoice()->Count(), 0);
  // Unregistering detaches the limited voice from the voice list, and the manager's own limited
  // voice stays empty.
  fMngr.UnregisterExercise(&exercise);
  EXPECT_EQ(fVoices.LimitedVoice(), nullptr);
  EXPECT_EQ(fMngr.LimitedVoice()->Count(), 0);
  EXPECT_EQ(fAnswers[1]->Count(), 4);  // the limited voice never owned them
}

}  // namespace
