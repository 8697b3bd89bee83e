// The timed-cursor manager: keys that transpose and move, voice changes, the second staff click.
#include "input/uMngr.h"
#include "input/kvInputFakes.h"
#include "score/uSheet.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceLists.h"
#include "theory/uTimeSignature.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace {

using enum tNoteValue;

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
    const uint16_t code = aArrow == 'L' ? 0x25 : aArrow == 'U' ? 0x26 : aArrow == 'R' ? 0x27 : 0x28;
    return fMngr.ProcessKeyboardShortCut(code, 0, Qt::ControlModifier);
  }

  tSystem fSystem;
  tVoiceListEdit fVoices{false};
  tVoiceEdit* fAnswers[2] = {};
  tMngrTimedCursor fMngr;
};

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
