// The edit-voice manager on a real answer score: undo switch and steps, drags, refusals, the
// staff's hover note.
#include "input/uMngr.h"
#include "input/uUndo.h"
#include "input/uVMNoteToolbar.h"
#include "input/kvInputFakes.h"
#include "score/uSheet.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceLists.h"
#include "score/uVoices_Derived.h"
#include "support/kvWarnCatcher.h"
#include "theory/uTimeSignature.h"

#include <QAction>
#include <QKeyEvent>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using enum tDragState;
using enum tNoteValue;

// The MIDI mode is set by the exercise that makes the manager.
class tTestEditVoice : public tMngrEditVoice
{
public:
  // Gives the chord test a way to set the protected MIDI mode without building an exercise.
  void SetMidiModeForTest(tMidiMode aMode) { fMidiMode = aMode; }
};

// One G-clef stave holds a question voice and an editable 4/4 answer voice, with the answer
// selected. The manager works on that list with a fake staff instrument, and its toolbar offers
// the same eighth, quarter and half values the answer allows.
class tEditVoiceTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    SetScreenScale(1.0);
    fSystem.AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
    fVoices.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
    auto* question = new tVoiceStaff(true, tVoiceRole::vrQuestion, QStringLiteral("question"));
    question->SetSystem(&fSystem);
    fVoices.Add(question);
    fAnswer = new tVoiceEdit(true, tVoiceRole::vrAnswer, QStringLiteral("answer"));
    fAnswer->SetSystem(&fSystem);
    // The answer shares the list's time signature.
    fAnswer->SetTimeSignature(&fVoices.TimeSignature());
    fAnswer->SetNewNotationInputMode(true);
    fAnswer->SetIsReadOnly(false);
    fAnswer->AllowedTools().SetUndo(true);
    fAnswer->AllowedTools().SetEraser(true);
    fAnswer->AllowedTools().SetNoteValues({nvEighth, nvQuarter, nvHalf});
    fVoices.Add(fAnswer);
    // Index 1 is the answer, since the question was added first.
    fVoices.SetSelectedVoiceIndex(1);
    // The bar of rests is in place before the manager is given the voice list.
    Rests();
    fMngr.SetVoiceList(&fVoices);
    fMngr.SetReadOnly(false);
    fMngr.RegisterInstrument(&fStaff);

    // Every tool is reported as fitting, so none is dropped from the toolbar for lack of room.
    fBar.OnCanFitToolCount = [](tSender, int, bool& aFits) { aFits = true; };
    fBar.BeginUpdate(true);
    fBar.AllowAdvancedNoteTypes = true;
    fBar.SetAllowEraser(true);
    fBar.SetAllowedNoteTypes({});
    fBar.SetAllowedNoteValues({nvEighth, nvQuarter, nvHalf});
    fBar.SetAllowUndo(true);
    fBar.EndUpdate(true);
    fBar.SetSelectedNoteValue(nvQuarter);
    fMngr.SetVMNoteToolbar(&fBar);
  }

  // A bar of quarter rests with the cursor on the first.
  void Rests()
  {
    // Four quarter rests fill one 4/4 bar, so a fresh answer reads "r r r r".
    for (int i = 0; i < 4; ++i) {
      auto rest = std::make_unique<tNote>();
      rest->SetRhythmProperties(nvQuarter, tNoteType::ntNormal, true);
      fAnswer->AddMonophonicNote(rest.release());
    }
    fAnswer->SetInputCursor(0, false);
  }
  // The hover tone as a tone instrument sets it, then inserted at the cursor.
  bool Enter(int aTone)
  {
    // Mirrors a tone instrument: the hover tone gets the tone, becomes a quarter that is not a
    // rest, and is inserted with undo recording as the manager currently has it. Returns whether
    // the voice took the note.
    fMngr.SetHoverTone(aTone);
    fMngr.HoverTone()->SetRhythmProperties(nvQuarter, tNoteType::ntNormal, false);
    return fMngr.NoteInsert(fMngr.HoverTone(), fMngr.UndoEnabled(), true);
  }
  // Space-separated tones of the answer, with "r" for each rest, e.g. "r r r r" for the starting
  // bar.
  std::string Tones() const
  {
    std::string s;
    for (int i = 0; i < fAnswer->Count(); ++i) {
      const tNote* note = fAnswer->Items(i);
      s += (i ? " " : "") + (note->IsRest() ? std::string("r") : std::to_string(note->GetTone()));
    }
    return s;
  }
  // Counts 0 when no undo stack exists.
  int UndoSteps() const { return fMngr.UndoStack() ? fMngr.UndoStack()->Size() : 0; }

  tSystem fSystem;
  tVoiceListEdit fVoices{false};
  tVoiceEdit* fAnswer = nullptr;
  tFakeInst fStaff{tInstrumentType::instStaff};
  tVMNoteToolbar fBar;
  tTestEditVoice fMngr;
};

// While the voice forbids undo, enabling it is refused with a warning and no stack is made. Once
// undo is allowed, the stack is made with depth 100.
TEST_F(tEditVoiceTest, UndoFollowsTheVoiceAndIsRefusedWhenTheVoiceForbidsIt)
{
  fAnswer->AllowedTools().SetUndo(false);
  tWarnCatcher warnings;
  fMngr.SetUndoEnabled(true);
  EXPECT_FALSE(fMngr.UndoEnabled());
  EXPECT_TRUE(warnings.Contains("tMngrEditVoice.SetUndoEnabled: error AllowedTools:0 Enabled:1"));
  EXPECT_EQ(fMngr.UndoStack(), nullptr);

  fAnswer->AllowedTools().SetUndo(true);
  fMngr.SetUndoEnabled(true);
  EXPECT_TRUE(fMngr.UndoEnabled());
  ASSERT_NE(fMngr.UndoStack(), nullptr);
  EXPECT_EQ(fMngr.UndoStack()->Depth(), 100);
}

// Two inserts make two steps; the toolbar's undo action takes back the second and DoUndo the
// first. A third undo finds the stack empty and returns false.
TEST_F(tEditVoiceTest, EachInsertIsOneStepAndTheToolbarUndoTakesItBack)
{
  fMngr.SetUndoEnabled(true);
  const std::string empty = Tones();
  ASSERT_TRUE(Enter(60));
  const std::string one = Tones();
  ASSERT_TRUE(Enter(62));
  EXPECT_NE(Tones(), one);
  EXPECT_EQ(UndoSteps(), 2);
  fBar.GetNoteToolAction(tNoteToolElement::nteUndo)->trigger();
  EXPECT_EQ(Tones(), one);
  EXPECT_TRUE(fMngr.DoUndo());
  EXPECT_EQ(Tones(), empty);
  EXPECT_FALSE(fMngr.DoUndo());
}

// A limit of the count plus one lets one insert through; once the limit equals the count, the next
// insert is refused and leaves the tones and the single undo step as they were.
TEST_F(tEditVoiceTest, AFullVoiceRefusesAndRecordsNothing)
{
  fMngr.SetUndoEnabled(true);
  fAnswer->SetMaxTones(fAnswer->Count() + 1);
  ASSERT_TRUE(Enter(60));
  fAnswer->SetMaxTones(fAnswer->Count());
  const std::string before = Tones();
  EXPECT_FALSE(Enter(62));
  EXPECT_EQ(Tones(), before);
  EXPECT_EQ(UndoSteps(), 1);
}

// While the drag is on nothing is recorded yet, so DoUndo fails. Discarding and returning to hover
// restores the voice without a step, while a drag that ends by going out leaves exactly one step.
TEST_F(tEditVoiceTest, ADragIsOneUndoStepUnlessDiscarded)
{
  fMngr.SetUndoEnabled(true);
  fMngr.SetHoverTone(64);
  fMngr.HoverTone()->SetRhythmProperties(nvQuarter, tNoteType::ntNormal, false);
  const std::string before = Tones();

  fMngr.SetDragState(dsDragOn);
  EXPECT_NE(Tones(), before);  // the hover tone stands in the voice while dragged
  EXPECT_FALSE(fMngr.DoUndo());
  fMngr.SetDragState(dsDragDiscard);
  fMngr.SetDragState(dsHover);
  EXPECT_EQ(Tones(), before);
  EXPECT_EQ(UndoSteps(), 0);

  // Clearing the staff while a drag is on changes nothing.
  fMngr.SetDragState(dsDragOn);
  const std::string dragging = Tones();
  fMngr.DoClearStaff();
  EXPECT_EQ(Tones(), dragging);
  fMngr.SetDragState(dsDragOut);
  fMngr.SetDragState(dsHover);
  EXPECT_EQ(UndoSteps(), 1);
}

// With the eraser selected, a mouse move over a note makes it the staff hover note and marks it
// hovered.
TEST_F(tEditVoiceTest, TheStaffHoverNoteIsForgottenWhenItsNoteLeavesTheVoice)
{
  fMngr.SetUndoEnabled(true);
  ASSERT_TRUE(Enter(60));
  ASSERT_TRUE(Enter(62));
  fBar.SetIsEraserSelected(true);
  tNote* first = fAnswer->Items(0);
  fMngr.DoInstrumentMouseMoveOnNote(&fStaff, first);
  EXPECT_EQ(fMngr.StaffHoverNote(), first);
  EXPECT_TRUE(first->IsHovered());

  // Each way of freeing the hovered note, then a move onto another note (the sanitizer build
  // reports a write into the freed note).
  struct tCase
  {
    const char* Name;
    std::function<void()> Free;
  };
  const std::vector<tCase> cases{
      {"undo", [&] { fMngr.DoUndo(); }},
      {"new question", [&] { fAnswer->Clear(false); }},
      {"clear staff", [&] { fMngr.DoClearStaff(); }},
  };
  // Each case starts again from a bar of rests with the eraser off so that Enter inserts. The
  // hover note is set, freed by the case's action, and a move onto a newly inserted note must then
  // replace it.
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fBar.SetIsEraserSelected(false);
    fMngr.CheckAndClearEditVoice(nullptr, false);
    Rests();
    ASSERT_TRUE(Enter(65));
    fBar.SetIsEraserSelected(true);
    tNote* hovered = fAnswer->Items(0);
    fMngr.DoInstrumentMouseMoveOnNote(&fStaff, hovered);
    ASSERT_EQ(fMngr.StaffHoverNote(), hovered);
    c.Free();
    fBar.SetIsEraserSelected(false);
    // Clearing the answer empties it, so the rests are refilled before the next insert.
    if (fAnswer->Count() == 0)
      Rests();
    fAnswer->SetInputCursor(0, false);
    ASSERT_TRUE(Enter(67));
    fBar.SetIsEraserSelected(true);
    tNote* other = fAnswer->Items(0);
    fMngr.DoInstrumentMouseMoveOnNote(&fStaff, other);
    EXPECT_EQ(fMngr.StaffHoverNote(), other);
  }
}

// A preselected note survives the eraser and stays at index 0. Once it is only selected, the same
// click removes it as one undo step, and undo brings back the 60.
TEST_F(tEditVoiceTest, TheEraserRemovesTheClickedNoteButNotAPreselectedOne)
{
  fMngr.SetUndoEnabled(true);
  ASSERT_TRUE(Enter(60));
  fBar.SetIsEraserSelected(true);
  tNote* note = fAnswer->Items(0);
  note->SetQuestionRelation(tQuestionRelation::qrPreselected);
  fMngr.DoInstrumentMouseDownOnNote(&fStaff, note);
  EXPECT_EQ(fAnswer->Items(0), note);
  note->SetQuestionRelation(tQuestionRelation::qrSelected);
  const int steps = UndoSteps();
  fMngr.DoInstrumentMouseDownOnNote(&fStaff, note);
  EXPECT_TRUE(fAnswer->Count() == 0 || fAnswer->Items(0)->IsRest());
  EXPECT_EQ(UndoSteps(), steps + 1);
  EXPECT_TRUE(fMngr.DoUndo());
  EXPECT_EQ(fAnswer->Items(0)->GetTone(), 60);
}

}  // namespace

namespace {

// With no cursor constraint, the chosen value is the largest allowed one that fits a bar: in 3/8 a
// half is too long, so a quarter; a whole in 4/4; a half in 3/4.
TEST_F(tEditVoiceTest, ARhythmVoiceResetsTheToolbarToTheLargestValueThatFitsABar)
{
  struct tCase
  {
    tTimeSignatureIndex Time;
    tNoteValue Expected;
  };
  const tCase cases[] = {{tTimeSignatureIndex::ts3_8, nvQuarter},
                         {tTimeSignatureIndex::ts4_4, nvWhole},
                         {tTimeSignatureIndex::ts3_4, nvHalf}};
  // Each case builds its own list and points the manager back to the fixture's list before the
  // local one goes out of scope.
  for (const tCase& c : cases) {
    SCOPED_TRACE(Ord(c.Time));
    tVoiceListEdit voices(false);
    auto* rhythm = new tVoiceEditRhythm(true, tVoiceRole::vrAnswer, QStringLiteral("rhythm"));
    rhythm->SetSystem(&fSystem);
    voices.TimeSignature().SetIndex(c.Time);
    rhythm->SetIsReadOnly(false);
    rhythm->AllowedTools().SetNoteValues({nv32nd, nv16th, nvEighth, nvQuarter, nvHalf, nvWhole});
    voices.Add(rhythm);
    voices.SetSelectedVoiceIndex(0);
    fMngr.SetVoiceList(&voices);
    fMngr.ResetNotetoolbarSettings(nullptr, nvNotSet);
    EXPECT_EQ(fBar.SelectedNoteValue(), c.Expected);
    fMngr.SetVoiceList(&fVoices);
  }
}

// In a full 3/8 bar the chosen value is that of the note under the cursor. A cursor past the end
// of a voice fixed to one full bar gets the smallest allowed value.
TEST_F(tEditVoiceTest, ARhythmVoiceResetsTheToolbarToWhatFitsAtTheCursor)
{
  using enum tNoteValue;
  struct tCase
  {
    const char* Name;
    std::vector<tNoteValue> Notes;
    int Cursor;
    int FixedBars;
    tNoteValue Expected;
  };
  const tCase cases[] = {
      // 210 ticks left when the last 32nd is replaced.
      {"on the last 32nd", {nvEighth, nvEighth, nv16th, nv32nd, nv32nd}, 4, 0, nv32nd},
      {"on the 16th", {nvEighth, nvEighth, nv16th, nv32nd, nv32nd}, 2, 0, nv16th},
      {"on the first eighth", {nvEighth, nvEighth, nvEighth}, 0, 0, nvEighth},
      // Past a full last bar of a one-bar voice nothing fits: the smallest value.
      {"after a full fixed bar", {nvEighth, nvEighth, nvEighth}, 3, 1, nv32nd},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    tVoiceListEdit voices(false);
    auto* rhythm = new tVoiceEditRhythm(true, tVoiceRole::vrAnswer, QStringLiteral("rhythm"));
    rhythm->SetSystem(&fSystem);
    voices.TimeSignature().SetIndex(tTimeSignatureIndex::ts3_8);
    rhythm->SetIsReadOnly(false);
    rhythm->AllowedTools().SetNoteValues({nv32nd, nv16th, nvEighth, nvQuarter, nvHalf, nvWhole});
    voices.Add(rhythm);
    voices.SetSelectedVoiceIndex(0);
    if (c.FixedBars > 0)
      rhythm->SetBarCountFixed(c.FixedBars);
    for (tNoteValue value : c.Notes) {
      auto note = std::make_unique<tNote>();
      note->SetRhythmProperties(value, tNoteType::ntNormal, false);
      note->SetTone(-2);
      rhythm->AddMonophonicNote(note.release());
    }
    // The second argument is true only when the cursor sits at the end, after the last note.
    rhythm->SetInputCursor(c.Cursor, c.Cursor == int(c.Notes.size()));  // the end is a position before
    // Guards against the voice moving the cursor, which would make the expected value meaningless.
    ASSERT_EQ(rhythm->GetInputCursor().Index, c.Cursor);
    fMngr.SetVoiceList(&voices);
    fMngr.ResetNotetoolbarSettings(nullptr, nvNotSet);
    EXPECT_EQ(fBar.SelectedNoteValue(), c.Expected);
    fMngr.SetVoiceList(&fVoices);
  }
}

TEST_F(tEditVoiceTest, APlayedToneIsSpelledWithTheChosenAccidentalOnlyWhereItFits)
{
  // Choosing a sharp at the cursor also checks the toolbar's sharp action.
  fMngr.SetCursorAccidental(tAccidental(tAccidentalUse::auCursor, 1));  // a sharp
  EXPECT_TRUE(fBar.GetNoteToolAction(tNoteToolElement::nteSharp)->isChecked());
  struct tCase
  {
    int Tone;
    int Code;
  };
  const tCase cases[] = {{64, 0}, {66, -1}, {61, -1}};  // E stays E; F sharp and C sharp keep the sharp
  for (const tCase& c : cases) {
    tNote note;
    note.SetTone(c.Tone);
    // The tone itself never changes; only its spelling does.
    fMngr.SetLimitedAbsoluteAccidental(&note);
    EXPECT_EQ(note.AbsoluteAccidental().Code(), c.Code) << c.Tone;
    EXPECT_EQ(note.GetTone(), c.Tone);
  }
  // A mouse-up forgets the choice.
  fMngr.DoInstrumentMouseUp(&fStaff, nullptr, false);
  EXPECT_FALSE(fBar.GetNoteToolAction(tNoteToolElement::nteSharp)->isChecked());
}

// Read-only empties the multiple-choice evaluation events, makes the answer read-only and hides
// the note-value tools. Writable again restores the primary-click set and the answer's
// editability.
TEST_F(tEditVoiceTest, ReadOnlyEmptiesTheEvaluationEventsAndWritableRestoresThem)
{
  const tInstEventSet primary{tInstEvent::ieMultipleChoiceClickPrimary};
  fMngr.SetReadOnly(true);
  EXPECT_TRUE(fMngr.MultipleChoiceEvaluateEvents().IsEmpty());
  EXPECT_TRUE(fAnswer->IsReadOnly());
  EXPECT_FALSE(fBar.GetNoteToolAction(tNoteToolElement::nteQuarter)->isVisible());
  fMngr.SetReadOnly(false);
  EXPECT_EQ(fMngr.MultipleChoiceEvaluateEvents(), primary);
  EXPECT_FALSE(fAnswer->IsReadOnly());
}

TEST_F(tEditVoiceTest, KeysReachTheToolbarAndAListThatIsNotEditableIsRefused)
{
  fMngr.SetReadOnly(false);
  fMngr.SetUndoEnabled(true);
  ASSERT_TRUE(fBar.GetNoteToolAction(tNoteToolElement::nteQuarter)->isVisible());
  fBar.SetSelectedNoteValue(nvHalf);
  // Ctrl+4 is handled, selects the quarter on the toolbar and passes that value on to the hover
  // tone.
  EXPECT_TRUE(fMngr.ProcessKeyboardShortCut('4', u'4', Qt::ControlModifier));
  EXPECT_EQ(fBar.SelectedNoteValue(), nvQuarter);
  EXPECT_EQ(fMngr.HoverTone()->NoteValue(), nvQuarter);

  // A plain staff list isn't a tVoiceListEdit, so it is refused with a warning and the manager
  // keeps the fixture's list.
  tVoiceListStaff plain(true, 0);
  tWarnCatcher warnings;
  fMngr.SetVoiceList(&plain);
  EXPECT_EQ(fMngr.Voices(), &fVoices);
  EXPECT_TRUE(warnings.Contains("tMngrEditVoice.SetVoiceList: aVoicelist Assigned:1 is tVoiceListEdit:0"));
}

}  // namespace

namespace {

TEST_F(tEditVoiceTest, InChordModeTheFirstKeyOfAChordClearsTheAnswer)
{
  fMngr.SetReadOnly(false);
  fMngr.SetHoverTone(60);
  fMngr.HoverTone()->SetRhythmProperties(nvQuarter, tNoteType::ntNormal, false);
  // Chord-scale mode is set directly, since no exercise does it here.
  fMngr.SetMidiModeForTest(tMidiMode::mmChordScale);
  ASSERT_TRUE(Enter(60));
  fAnswer->SetInputCursor(1, false);
  const auto key = [](int aTone, int aCount) {
    tMidiInputInfo info;
    info.IsNoteOn = true;
    info.Note = std::make_unique<tNote>();
    info.Note->SetTone(aTone);
    info.NoteOnCount = aCount;
    return info;
  };
  // A note-on count of 2 marks the second key of a chord, so 64 joins the 60 already in the
  // answer.
  fMngr.DoInstrumentMidiNoteOn(&fStaff, key(64, 2));
  EXPECT_EQ(Tones().substr(0, 5), "60 64");
  // A count of 1 starts a new chord, which clears the answer, so the 60 is gone.
  fMngr.DoInstrumentMidiNoteOn(&fStaff, key(67, 1));
  EXPECT_EQ(Tones().find("60"), std::string::npos) << Tones();
}

}  // namespace
