// A melodic answer entered end to end: a piano and a staff registered with the timed-cursor
// manager, note values from the toolbar's actions and shortcuts, Ctrl and the arrows, a tie and
// Ctrl+Z through the toolbar's undo tool. Every step is checked on the answer's notes and on the
// MIDI words the real MIDI player sent to a recording port.
#include "input/kvInputFakes.h"
#include "input/kvSynthRig.h"
#include "input/uMngr.h"
#include "input/uUndo.h"
#include "input/uVMNoteToolbar.h"
#include "score/uSheet.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceLists.h"
#include "support/kvTempRoot.h"
#include "theory/uTimeSignature.h"

#include <QAction>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using enum tInstEvent;
using enum tInstrumentType;
using enum tNoteValue;

class tMelodicEntryTest : public tTempRootTest
{
protected:
  void SetUp() override
  {
    tTempRootTest::SetUp();
    SetScreenScale(1.0);
    fSynth.Start(fRoot->Path() + "/");

    fSystem.AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
    fVoices = std::make_unique<tVoiceListEdit>(false);
    fVoices->TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
    fAnswer = new tVoiceEdit(true, tVoiceRole::vrAnswer, QStringLiteral("answer"));
    fAnswer->SetSystem(&fSystem);
    fAnswer->SetNewNotationInputMode(true);
    fAnswer->SetInputCursorIsBeforeAllowed(false);
    fAnswer->AllowedTools().SetUndo(true);
    fAnswer->AllowedTools().SetNoteValues({nvEighth, nvQuarter, nvHalf});
    for (int i = 0; i < 4; ++i) {  // a bar still to be filled
      auto rest = std::make_unique<tNote>();
      rest->SetRhythmProperties(nvQuarter, tNoteType::ntNormal, true);
      fAnswer->AddMonophonicNote(rest.release());
    }
    fVoices->Add(fAnswer);
    fVoices->SetSelectedVoiceIndex(0);
    fAnswer->SetInputCursorVisible(true);

    fMngr = std::make_unique<tMngrTimedCursor>();
    fBar.OnCanFitToolCount = [](tSender, int, bool& aFits) { aFits = true; };
    fMngr->SetVMNoteToolbar(&fBar);
    fMngr->RegisterExercise(&fExercise, fExercise.Proc(), fVoices.get());
    fMngr->SetReadOnly(false);
    fMngr->SetUndoEnabled(true);
    fPiano.SetInstrumentManager(fMngr.get());
    fStaff.SetInstrumentManager(fMngr.get());
    fSynth.System.ClearSent();
  }
  void TearDown() override
  {
    fPiano.SetInstrumentManager(nullptr);
    fStaff.SetInstrumentManager(nullptr);
    fMngr.reset();
    fVoices.reset();
    fSynth.Stop();
    tTempRootTest::TearDown();
  }

  // A key pressed and released on the piano, as the piano posts it.
  void Press(int aTone)
  {
    tNote key(aTone, 0, -1, tNoteEvaluation::neNotEvaluated);
    fMngr->PostInstEvent(&fPiano, ieInstrumentEnter, &key);
    fMngr->PostInstEvent(&fPiano, ieToneEnter, &key);
    fMngr->PostInstEvent(&fPiano, ieMouseDown, &key);
    fMngr->PostInstEvent(&fPiano, ieMouseUp, &key);
  }
  bool CtrlKey(uint16_t aKey) { return fMngr->ProcessKeyboardShortCut(aKey, 0, Qt::ControlModifier); }
  // tone/value of each note ("r" for a rest; 2 half, 4 quarter), "~" before a note tied back.
  std::string Notes() const
  {
    std::string s;
    for (int i = 0; i < fAnswer->Count(); ++i) {
      const tNote* n = fAnswer->Items(i);
      const int value = n->NoteValue() == nvHalf ? 2 : n->NoteValue() == nvQuarter ? 4 : 8;
      s += std::string(i ? " " : "") + (n->IsTiedBackward() ? "~" : "") +
           (n->IsRest() ? std::string("r") : std::to_string(n->GetTone())) + "/" + std::to_string(value);
    }
    return s;
  }
  int Cursor() { return fAnswer->InputCursor().Index; }
  // Status and key of each word the synthesiser received since the last call.
  std::vector<uint32_t> Sent() { return fSynth.Sent(); }
  // The first note-on since the last call (a single tone's note-off follows on the player's
  // timer).
  uint32_t FirstOn()
  {
    for (uint32_t word : Sent())
      if ((word & 0xF0) == 0x90)
        return word;
    return 0;
  }
  uint32_t On(int aKey) { return uint32_t(0x90 | PianoChannel()) | uint32_t(aKey) << 8; }
  uint32_t Off(int aKey) { return uint32_t(0x80 | PianoChannel()) | uint32_t(aKey) << 8; }
  int PianoChannel() { return fSynth.Channel(tMainProfileID::ptPiano); }

  tSynthRig fSynth;
  tSystem fSystem;
  std::unique_ptr<tVoiceListEdit> fVoices;
  tVoiceEdit* fAnswer = nullptr;
  tVMNoteToolbar fBar;
  tRecordingExercise fExercise;
  std::unique_ptr<tMngrTimedCursor> fMngr;
  tFakeLimitedInst fPiano{instPiano};
  tFakeInst fStaff{instStaff};
};

TEST_F(tMelodicEntryTest, AMelodyIsEnteredMovedTiedAndUndoneFromThePianoKeysAndToolbar)
{
  ASSERT_TRUE(fBar.GetNoteToolAction(tNoteToolElement::nteUndo)->isVisible());
  // A half note chosen on the toolbar, E4 pressed: it fills two places, sounds while held, and
  // the cursor moves on to the next place.
  fBar.GetNoteToolAction(tNoteToolElement::nteHalf)->trigger();
  Press(64);
  EXPECT_EQ(Notes(), "64/2 r/4 r/4");
  EXPECT_EQ(Sent(), (std::vector<uint32_t>{On(64), Off(64)}));
  EXPECT_EQ(Cursor(), 1);

  // Ctrl+4 chooses the quarter note; E4 again, then G4.
  EXPECT_TRUE(CtrlKey('4'));
  EXPECT_EQ(fBar.SelectedNoteValue(), nvQuarter);
  Press(64);
  EXPECT_EQ(Notes(), "64/2 64/4 r/4");
  EXPECT_EQ(Sent(), (std::vector<uint32_t>{On(64), Off(64)}));
  EXPECT_EQ(Cursor(), 2);
  Press(67);
  EXPECT_EQ(Notes(), "64/2 64/4 67/4");
  EXPECT_EQ(Sent(), (std::vector<uint32_t>{On(67), Off(67)}));

  // Ctrl+Left walks back silently (the question is not answered); Ctrl+Up raises the note at the
  // cursor an octave.
  EXPECT_TRUE(CtrlKey(0x25));
  EXPECT_EQ(Cursor(), 1);
  EXPECT_TRUE(CtrlKey(0x26));
  EXPECT_EQ(Notes(), "64/2 76/4 67/4");
  EXPECT_TRUE(Sent().empty());

  // Ctrl+Z through the toolbar's undo tool takes the octave back.
  EXPECT_TRUE(CtrlKey('Z'));
  EXPECT_EQ(Notes(), "64/2 64/4 67/4");

  // The tie tool, then a click on the half note ties the two E's.
  fBar.GetNoteToolAction(tNoteToolElement::nteTied)->trigger();
  ASSERT_TRUE(fBar.IsTiedSelected());
  fMngr->PostInstEvent(&fStaff, ieMouseDownOnNote, fAnswer->Items(0));
  fMngr->PostInstEvent(&fStaff, ieMouseUp, fAnswer->Items(0));
  EXPECT_EQ(Notes(), "64/2 ~64/4 67/4");
  EXPECT_TRUE(Sent().empty());

  // Undo, step by step: the tie, G4, the second E4, the half note.
  const char* const expected[] = {"64/2 64/4 67/4", "64/2 64/4 r/4", "64/2 r/4 r/4", "r/4 r/4 r/4 r/4"};
  for (const char* notes : expected) {
    EXPECT_TRUE(CtrlKey('Z'));
    EXPECT_EQ(Notes(), notes);
  }
  EXPECT_FALSE(fMngr->DoUndo());
  EXPECT_TRUE(Sent().empty());
  const std::vector<tManagerEvent> events = fExercise.Events();
  EXPECT_NE(std::find(events.begin(), events.end(), tManagerEvent::meVoiceChanged), events.end());
}

// The exercise screen's managers share one toolbar: a note value chosen while another manager
// held it is what the piano enters once this manager has the toolbar again.
TEST_F(tMelodicEntryTest, ThePianoEntersTheValueTheToolbarShowsAfterAnotherManagerHeldIt)
{
  tMngrUntimedCursor other;
  for (const tNoteValue value : {nvEighth, nvQuarter, nvHalf}) {
    SCOPED_TRACE(Ord(value));
    other.SetVMNoteToolbar(&fBar);
    fBar.SetSelectedNoteValue(value);
    ASSERT_EQ(fBar.SelectedNoteValue(), value);
    fMngr->SetVMNoteToolbar(&fBar);
    Press(67);
    EXPECT_EQ(Ord(fAnswer->Items(0)->NoteValue()), Ord(value));
    EXPECT_TRUE(CtrlKey('Z'));
    ASSERT_EQ(Notes(), "r/4 r/4 r/4 r/4");
    fAnswer->SetInputCursor(0, false);
  }
}

TEST_F(tMelodicEntryTest, AnAnsweredMelodySoundsNoteByNoteAndIntervalsToggleTheNoteAtTheCursor)
{
  // A digit key's interval: written at the cursor, and taken out again when it is the note there.
  fMngr->HoverTone()->SetRhythmProperties(nvQuarter, tNoteType::ntNormal, false);
  fMngr->AddInterval(2);
  const int tone = fAnswer->Items(0)->GetTone();
  EXPECT_FALSE(fAnswer->Items(0)->IsRest());
  fMngr->AddInterval(2);
  EXPECT_TRUE(fAnswer->Items(0)->IsRest());
  fMngr->AddInterval(2);
  EXPECT_TRUE(CtrlKey(0x27));
  Press(67);
  EXPECT_EQ(Notes(), std::to_string(tone) + "/4 67/4 r/4 r/4");
  Sent();

  // Answered and read-only: moving the cursor, clicking a note and the staff's play request sound
  // the note itself on the primary profile; nothing changes.
  fMngr->SetIsAnswered(true);
  fMngr->SetReadOnly(true);
  const int primary = fSynth.Channel(tMainProfileID::ptPrimary);
  const uint32_t onG = uint32_t(0x90 | primary) | 67u << 8;
  const uint32_t onFirst = uint32_t(0x90 | primary) | uint32_t(tone) << 8;
  fAnswer->SetInputCursor(0, false);
  EXPECT_TRUE(CtrlKey(0x27));
  EXPECT_EQ(FirstOn(), onG);
  fMngr->PostInstEvent(&fStaff, ieMouseDownOnNote, fAnswer->Items(0));
  fMngr->PostInstEvent(&fStaff, ieMouseUp, fAnswer->Items(0));
  EXPECT_EQ(FirstOn(), onFirst);
  const auto request = tInstMsgData::CreatePlaySelectedInfo(tVoiceNoteIndex::Create(0, 1));
  fMngr->PostInstEvent(&fStaff, iePlaySelected, request.get());
  EXPECT_EQ(FirstOn(), onG);
  const auto rest = tInstMsgData::CreatePlaySelectedInfo(tVoiceNoteIndex::Create(0, 2));
  fMngr->PostInstEvent(&fStaff, iePlaySelected, rest.get());
  EXPECT_EQ(FirstOn(), 0u);
  EXPECT_EQ(Notes(), std::to_string(tone) + "/4 67/4 r/4 r/4");
}

TEST_F(tMelodicEntryTest, ATonePlayedFromTheMidiKeyboardIsBracketedByDragStartAndStop)
{
  tFakeInst midi{instMidiInput};
  midi.SetInstrumentManager(fMngr.get());
  tNote key(62, 0, -1, tNoteEvaluation::neNotEvaluated);
  fExercise.fReports.clear();
  fMngr->PostInstEvent(&midi, ieTonePlay, &key);
  fMngr->PostInstEvent(&midi, ieToneStop, &key);
  std::vector<tManagerEvent> drag;
  for (tManagerEvent event : fExercise.Events())
    if (event == tManagerEvent::meDragStart || event == tManagerEvent::meDragStop)
      drag.push_back(event);
  EXPECT_EQ(drag, (std::vector<tManagerEvent>{tManagerEvent::meDragStart, tManagerEvent::meDragStop}));
  midi.SetInstrumentManager(nullptr);
}

}  // namespace
