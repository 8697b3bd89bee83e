// The untimed-cursor manager: tones toggled in and out of a chord answer by instrument.
#include "input/uMngr.h"
#include "input/kvInputFakes.h"
#include "score/uSheet.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceLists.h"
#include "score/uVoices_Derived.h"
#include "support/kvWarnCatcher.h"
#include "theory/uTimeSignature.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Each test starts from one G-clef stave and a single empty answer voice without a time signature,
// set to new notation input with undo allowed, selected as voice 0 and given to a writable manager
// with undo on; fPiano and fStaff are the two instruments the presses come from.
class tUntimedTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    SetScreenScale(1.0);
    fSystem.AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
    fVoices.TimeSignature().SetIndex(tTimeSignatureIndex::tsNoTime);
    fAnswer = new tVoiceEdit(true, tVoiceRole::vrAnswer, QStringLiteral("answer"));
    fAnswer->SetSystem(&fSystem);
    fAnswer->SetNewNotationInputMode(true);
    fAnswer->AllowedTools().SetUndo(true);
    fVoices.Add(fAnswer);
    fVoices.SetSelectedVoiceIndex(0);
    fMngr.SetVoiceList(&fVoices);
    fMngr.SetReadOnly(false);
    fMngr.SetUndoEnabled(true);
  }
  // A press and release of aTone on an instrument.
  void Press(tInstBase& aInst, int aTone)
  {
    // A hover tone with a quarter-note rhythm and the hover drag state come first, then the down
    // and the up, so each call is one whole click on the given instrument; the guitar test writes
    // the same steps out by hand so it can set a string.
    fMngr.SetHoverTone(aTone);
    fMngr.HoverTone()->SetRhythmProperties(tNoteValue::nvQuarter, tNoteType::ntNormal, false);
    fMngr.SetDragState(tDragState::dsHover);
    fMngr.DoInstrumentMouseDown(&aInst, fMngr.HoverTone(), false);
    fMngr.DoInstrumentMouseUp(&aInst, fMngr.HoverTone(), false);
  }
  // Joins the answer's tones in voice order with single spaces, so an empty voice gives an empty
  // string and 60 then 64 gives "60 64".
  std::string Tones() const
  {
    std::string s;
    for (int i = 0; i < fAnswer->Count(); ++i)
      s += (i ? " " : "") + std::to_string(fAnswer->Items(i)->GetTone());
    return s;
  }

  tSystem fSystem;
  tVoiceListEdit fVoices{false};
  tVoiceEdit* fAnswer = nullptr;
  tFakeLimitedInst fPiano{tInstrumentType::instPiano};
  tFakeInst fStaff{tInstrumentType::instStaff};
  tMngrUntimedCursor fMngr;
};

TEST_F(tUntimedTest, APianoTogglesTheStaffOnlyAdds)
{
  Press(fPiano, 60);
  EXPECT_EQ(Tones(), "60");
  Press(fPiano, 64);
  EXPECT_EQ(Tones(), "60 64");
  Press(fPiano, 60);
  EXPECT_EQ(Tones(), "64");
  // Undo puts the removed 60 back ahead of 64.
  EXPECT_TRUE(fMngr.DoUndo());
  EXPECT_EQ(Tones(), "60 64");
  // A staff press of a tone already in the chord leaves the chord as it was.
  Press(fStaff, 64);
  EXPECT_EQ(Tones(), "60 64");
}

TEST_F(tUntimedTest, ToggleTwoAllowsATwiceAndAThirdPressRemovesBothOnThePiano)
{
  fMngr.SetToneInsertion(tToneInsertion::tiToggleTwo);
  Press(fPiano, 60);
  Press(fPiano, 60);
  EXPECT_EQ(Tones(), "60 60");
  // The staff press neither adds a third copy nor removes any.
  Press(fStaff, 60);
  EXPECT_EQ(Tones(), "60 60");
  Press(fPiano, 60);
  EXPECT_EQ(Tones(), "");
}

TEST_F(tUntimedTest, OnTheGuitarATonePresentOnAnotherStringMovesThereAndOneUndoMovesItBack)
{
  tFakeLimitedInst guitar{tInstrumentType::instGuitar};
  fMngr.SetHoverTone(60);
  fMngr.HoverTone()->SetOnString(2);
  fMngr.HoverTone()->SetRhythmProperties(tNoteValue::nvQuarter, tNoteType::ntNormal, false);
  fMngr.SetDragState(tDragState::dsHover);
  fMngr.DoInstrumentMouseDown(&guitar, fMngr.HoverTone(), false);
  fMngr.DoInstrumentMouseUp(&guitar, fMngr.HoverTone(), false);
  ASSERT_EQ(Tones(), "60");
  EXPECT_EQ(fAnswer->Items(0)->GetOnString(), 2);

  // Only the string differs from the first click, so the note count stays at one.
  fMngr.HoverTone()->SetOnString(3);
  fMngr.DoInstrumentMouseDown(&guitar, fMngr.HoverTone(), false);
  fMngr.DoInstrumentMouseUp(&guitar, fMngr.HoverTone(), false);
  EXPECT_EQ(Tones(), "60");
  EXPECT_EQ(fAnswer->Items(0)->GetOnString(), 3);
  EXPECT_TRUE(fMngr.DoUndo());
  EXPECT_EQ(Tones(), "60");
  EXPECT_EQ(fAnswer->Items(0)->GetOnString(), 2);
}

// The chord-edit manager keeps no exercise: the registration is dropped with a warning.
TEST(tUntimedChordEdit, RegisteringAnExerciseOnlyWarns)
{
  tMngrUntimedChordEdit mngr;
  tWarnCatcher warnings;
  int dummy = 0;
  mngr.RegisterExercise(
      &dummy, [](QObject*, tManagerEvent, tInstData, int) {}, nullptr);
  EXPECT_EQ(mngr.RegisteredExercise(), nullptr);
  EXPECT_TRUE(warnings.Contains("RegisterExercise should not be used in tMngrUntimedChordEdit"));
}

}  // namespace

namespace {

TEST_F(tUntimedTest, AMultipleChoiceClickWritesTheOptionsTonesAndAsksForEvaluation)
{
  tRecordingExercise exercise;
  fMngr.RegisterExercise(&exercise, exercise.Proc(), &fVoices);
  fMngr.SetReadOnly(false);
  const auto option = [](std::initializer_list<int> aTones) {
    auto o = std::make_unique<tMultipleChoiceOption>();
    for (int tone : aTones)
      o->Add(std::make_unique<tMultipleChoiceOptElem>(tone, 0));
    return o;
  };
  // The answer holds 62 before the click; the option's tones replace it rather than joining it.
  Press(fPiano, 62);
  const auto major = option({60, 64, 67});
  fMngr.DoInstrumentMultipleChoiceClick(&fPiano, tInstEvent::ieMultipleChoiceClickPrimary, major.get());
  EXPECT_EQ(Tones(), "60 64 67");
  EXPECT_EQ(exercise.Events().back(), tManagerEvent::meRequestEvaluate);

  // Read-only: the answer stays and no evaluation is asked for.
  fMngr.SetReadOnly(true);
  // Clears what the exercise has recorded so far, so the empty check below concerns only the
  // read-only click.
  exercise.fReports.clear();
  const auto minor = option({60, 63, 67});
  fMngr.DoInstrumentMultipleChoiceClick(&fPiano, tInstEvent::ieMultipleChoiceClickPrimary, minor.get());
  EXPECT_EQ(Tones(), "60 64 67");
  EXPECT_TRUE(exercise.Events().empty());
  fMngr.UnregisterExercise(&exercise);
}

TEST_F(tUntimedTest, AnAddedIntervalJoinsInPitchOrderAndLeavesWhenAddedAgain)
{
  fAnswer->SetSorted(true);  // as a chord answer keeps its tones
  fMngr.AddInterval(4);
  fMngr.AddInterval(0);
  ASSERT_EQ(fAnswer->Count(), 2);
  const int low = fAnswer->Items(0)->GetTone();
  const int high = fAnswer->Items(1)->GetTone();
  EXPECT_LT(low, high);
  // Interval 4 gave the higher tone and 0 the lower, so re-adding 4 leaves only the tone read as
  // low.
  fMngr.AddInterval(4);
  EXPECT_EQ(Tones(), std::to_string(low));
  // With toggle-two the tone goes in twice before a third add takes both out.
  fMngr.SetToneInsertion(tToneInsertion::tiToggleTwo);
  fMngr.AddInterval(0);
  EXPECT_EQ(Tones(), std::to_string(low) + " " + std::to_string(low));
  fMngr.AddInterval(0);
  EXPECT_EQ(Tones(), "");
}

}  // namespace
