// The staff's mouse: heights to tones, hit tests, the accidental chosen by dragging, the right
// button during a drag and presses with click placement of the play cursor.
#include "input/kvInputFakes.h"
#include "input/uMngr.h"
#include "input/uMngrMsg.h"
#include "input/uVMNoteToolbar.h"
#include "notation/kvTestStaff.h"
#include "notation/uInstStaff.h"
#include "score/kvVoiceListBuilders.h"
#include "score/uSheet.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "support/kvWarnCatcher.h"
#include "theory/uTimeSignature.h"

#include <QApplication>
#include <QEnterEvent>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using enum tCalcNeeded;
using enum tNoteValue;
using enum tInstEvent;
using kvScoreTest::Append;

void Enter(QWidget& aWidget)
{
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QApplication::sendEvent(&aWidget, &enter);
}

// A bitmap point in control coordinates: - viewport, / screen scale, + client's left and top.
QPointF ToControl(const tInstStaff& aStaff, double aX, double aY)
{
  const double scale = ScreenMetrics.ScreenScale;
  return {(aX - aStaff.ViewportLeft()) / scale + aStaff.FrameRects().frClient.Left,
          (aY - aStaff.ViewportTop()) / scale + aStaff.FrameRects().frClient.Top};
}

void Recalculate(tInstStaff& aStaff, double aWidth = 800, double aHeight = 300)
{
  aStaff.SetBounds(0, 0, aWidth, aHeight);
  aStaff.SetCalcNeeded(cnAll);
  aStaff.DoRecalculateStep();
  aStaff.DoRecalculateStep();
}

// ---------------------------------------------------------------------------------------------
// A plain score

class tStaffMouseTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    SetScreenScale(1.0);
    fScore.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
    fScore.SheetParams().SetOption(tSheetParamsOption::soShowBarlines, true);
    fScore.SheetParams().SetShortestNoteValue(nvQuarter);
  }
  void TearDown() override { fStaff.SetInstrumentManager(nullptr); }
  void Layout()
  {
    if (fMngr.GetVoices() == nullptr) {
      fMngr.SetVoiceList(&fScore);
      fStaff.SetInstrumentManager(&fMngr);
    }
    Recalculate(fStaff);
  }
  const tSheetParams& Sheet() const { return fScore.SheetParams(); }
  int L() const { return fStaff.LineHeight(); }

  tVoiceListStaff fScore{true, 0};
  tMngrStandalone fMngr;
  tTestStaff fStaff;
};

// Grand staff with automatic stave choice: just below the upper stave's middle C is 60, the next
// step down 59 on the lower stave; far below the lower stave the lowest input tone.
TEST_F(tStaffMouseTest, HeightsOnAGrandStaff)
{
  fScore.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtGrandStaffBegin);
  fScore.SheetParams().Staves().AddStave(tClefType::ctF, tStaveGroupType::sgtGrandStaffEnd);
  tVoiceStaff* voice = kvScoreTest::AddVoice(fScore, tVoiceRole::vrQuestion, 0);
  voice->SetAutoCalculateNotesStave(true);
  Append(*voice, 72, nvWhole);
  Append(*voice, 40, nvWhole);
  Layout();
  const int top = Sheet().Staves().Items(0)->RowRects[0].Top;  // the top line: F5
  ASSERT_GT(fStaff.GetHighestTone(), 65);
  ASSERT_LT(fStaff.GetLowestTone(), 57);
  EXPECT_EQ(fStaff.YToNote(top + 2 * L()), 71);  // the middle line: B4
  EXPECT_EQ(fStaff.YToNote(top), std::min(77, fStaff.GetHighestTone()));
  EXPECT_EQ(fStaff.YToNote(top + 5 * L() + 1), 60);            // just below middle C's line
  EXPECT_EQ(fStaff.YToNote(top + 5 * L() + L() / 2 + 1), 60);  // B3 is written as middle C here
  EXPECT_EQ(fStaff.YToNote(top + 6 * L() + 1), 59);            // the next step: the lower stave's
  EXPECT_EQ(fStaff.Row(), 0);
  const int lowerTop = Sheet().Staves().Items(1)->RowRects[0].Top;  // the top line: A3
  EXPECT_EQ(fStaff.YToNote(lowerTop), 57);
  EXPECT_EQ(fStaff.YToNote(lowerTop + 2 * L()), 50);                                    // the middle line: D3
  EXPECT_EQ(fStaff.YToNote(lowerTop + 4 * L()), std::max(43, fStaff.GetLowestTone()));  // G2
  EXPECT_EQ(fStaff.YToNote(Sheet().Staves().Items(1)->GetRowRectWithMargins(0).Bottom - 1), fStaff.GetLowestTone());
}

TEST_F(tStaffMouseTest, PercussionStaveAndHoverTone)
{
  fScore.SheetParams().Staves().AddStave(tClefType::ctPercussionLine, tStaveGroupType::sgtNotGrouped);
  tVoiceStaff* voice = kvScoreTest::AddVoice(fScore, tVoiceRole::vrQuestion, 0);
  Append(*voice, 60, nvWhole);
  Layout();
  const int top = Sheet().Staves().Items(0)->RowRects[0].Top;
  EXPECT_EQ(fStaff.YToNote(top), -2);
  Enter(fStaff);
  fStaff.UpdateMouseHover(voice->Items(0)->XPos() + 200, top);
  EXPECT_EQ(fStaff.GetHoverMidiTone(), -2);
  // Without a score: no tone.
  tInstStaff bare;
  EXPECT_EQ(bare.YToNote(10), -1);
}

// Hit tests in one voice of quarters: between two positions, beyond a bar's last note, a head
// farther than a line height, a rest's click rectangle only as the fallback.
TEST_F(tStaffMouseTest, HitTestsInOneVoice)
{
  fScore.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  tVoiceStaff* voice = kvScoreTest::AddVoice(fScore, tVoiceRole::vrQuestion, 0);
  for (int tone : {60, 62, 64, -1, 67, 69, 71, 72})
    Append(*voice, tone, nvQuarter);
  Layout();
  fStaff.CalculateClickRects(voice, {}, 0);
  const tNote* n1 = voice->Items(1);
  const tNote* n2 = voice->Items(2);
  const int y = n1->YPos();
  const int between = (n1->ClickRect().Right + n2->ClickRect().Left) / 2;
  ASSERT_GE(between, n1->ClickRect().Right);
  ASSERT_LT(between, n2->ClickRect().Left);

  tInputCursor allowed(-1, false, true);
  EXPECT_FALSE(fStaff.DetectMouseNoteInVoice(between, y, voice, true, allowed));
  EXPECT_EQ(allowed.Index, 2);
  EXPECT_TRUE(allowed.IsBefore());

  // Right of the bar's last note (index 3): not past it without a position before a note.
  const tNote* last = voice->Items(3);
  const int beyond = last->ClickRect().Right + 2;
  ASSERT_LT(beyond, Sheet().Bars()[0].BarRect().Right);
  tInputCursor before(-1, false, true);
  fStaff.DetectMouseNoteInVoice(beyond, y, voice, true, before);
  EXPECT_EQ(before.Index, 4);
  tInputCursor notBefore(-1, false, false);
  fStaff.DetectMouseNoteInVoice(beyond, y, voice, true, notBefore);
  EXPECT_EQ(notBefore.Index, 3);
  EXPECT_FALSE(notBefore.IsBefore());

  // A head: hit at its centre, no hit a line height and more away (still in its rectangle).
  tInputCursor c(-1, false, true);
  EXPECT_TRUE(fStaff.DetectMouseNoteInVoice(n1->XPos(), n1->YPos(), voice, true, c));
  EXPECT_EQ(c.Index, 1);
  EXPECT_FALSE(c.IsBefore());
  EXPECT_FALSE(fStaff.DetectMouseNoteInVoice(n1->XPos(), n1->YPos() + L(), voice, true, c));
  EXPECT_FALSE(c.IsBefore());

  // The rest: its click rectangle counts only as the fallback (after answering).
  const tNote* rest = voice->Items(3);
  EXPECT_FALSE(fStaff.DetectMouseNoteInVoice(rest->XPos(), rest->YPos(), voice, true, c));
  EXPECT_TRUE(fStaff.DetectMouseNoteInVoice(rest->XPos(), rest->YPos(), voice, false, c));
  EXPECT_EQ(c.Index, 3);

  // The nearest note: ties between two heads go to the earlier, a whole bar away still counts.
  const tVoiceNoteIndexDist d = fStaff.DetectMouseNearestNoteInVoice(between, y, voice);
  EXPECT_EQ(d.NoteIndex, std::abs(n1->XPos() - between) <= std::abs(n2->XPos() - between) ? 1 : 2);
  bool hit = true;
  const tVoiceNoteIndex nearest =
      fStaff.DetectMouseNote(between, y, tSpecificVoiceProperty::svpVisible, {tDetectNoteMode::dnmNearest}, hit);
  EXPECT_FALSE(hit);
  EXPECT_EQ(nearest.NoteIndex, d.NoteIndex);
}

// With click placement a press on a note places the play cursor there and asks to play it; the
// input cursor is left alone.
TEST_F(tStaffMouseTest, PressWithClickPlacement)
{
  fScore.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  tVoiceStaff* voice = kvScoreTest::AddVoice(fScore, tVoiceRole::vrQuestion, 0);
  for (int i = 0; i < 8; ++i)
    Append(*voice, 60 + i, nvQuarter);
  Layout();
  fStaff.SetPlayCursorEnabled(true);
  tNote quarter(60, 0, -1, tNoteEvaluation::neNotEvaluated);
  quarter.SetRhythmProperties(nvQuarter, tNoteType::ntNormal, false);
  fStaff.DoNoteToolbarChanged(tToolbarEventType::tetPlayCursorSet, &quarter);
  ASSERT_TRUE(fStaff.PlayCursorEnabledClick());
  Enter(fStaff);
  fStaff.fPosts.clear();
  const tNote* note = voice->Items(6);  // bar 1, third quarter
  fStaff.StaffMouseDown(Qt::LeftButton, {}, ToControl(fStaff, note->XPos(), note->YPos()));
  EXPECT_EQ(fStaff.PostCount(ieSetPlayCursorPosition), 1);
  EXPECT_EQ(fStaff.PostCount(iePlaySelected), 1);
  EXPECT_EQ(fStaff.PostCount(ieStaffCursorUpdate), 0);
  for (const auto& post : fStaff.fPosts)
    if (post.Event == ieSetPlayCursorPosition) {
      EXPECT_EQ(post.UpdateType, tPlayCursorEventType::petClick);
      EXPECT_EQ(post.Absolute, 6720 + 2 * 1680);
    }
  EXPECT_TRUE(fStaff.PlayCursorSelectedNote().IsEqual(tVoiceNoteIndex::Create(0, 6)));
  // Without a score: a warning and nothing.
  tWarnCatcher warnings;
  tInstStaff bare;
  EXPECT_FALSE(bare.SetSelectedNotePositionClick(10, 10).IsValid());
  EXPECT_TRUE(warnings.Contains(QStringLiteral("SetSelectedNotePositionClick: Voices not assigned")));
}

// ---------------------------------------------------------------------------------------------
// An editable score on an edit manager

class tStaffEditMouseTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    SetScreenScale(1.0);
    fVoices.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
    fVoices.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
    fVoices.SheetParams().SetShortestNoteValue(nvQuarter);
    fAnswer = new tVoiceEdit(true, tVoiceRole::vrAnswer, QStringLiteral("answer"));
    fAnswer->SetSystem(&fVoices.SheetParams().Staves());
    fAnswer->SetVisible(true);
    for (int tone : {60, 62, 64, 65}) {
      auto note = std::make_unique<tNote>();
      note->SetRhythmProperties(nvQuarter, tNoteType::ntNormal, false);
      note->SetTone(tone);
      fAnswer->AddMonophonicNote(note.release());
    }
    fVoices.Add(fAnswer);
    fVoices.SetSelectedVoiceIndex(0);
    fMngr = std::make_unique<tMngrTimedCursor>();
    fMngr->RegisterExercise(&fExercise, fExercise.Proc(), &fVoices);
    fMngr->SetReadOnly(false);
    fStaff.SetInstrumentManager(fMngr.get());
    fMngr->RegisterExercise(&fExercise, fExercise.Proc(), &fVoices);
    Recalculate(fStaff);
  }
  void TearDown() override { fStaff.SetInstrumentManager(nullptr); }
  int L() const { return fStaff.LineHeight(); }

  tVoiceListEdit fVoices{false};
  tVoiceEdit* fAnswer = nullptr;
  tRecordingExercise fExercise;
  std::unique_ptr<tMngrTimedCursor> fMngr;
  tTestStaff fStaff;
};

// From a natural in C major: more than 3u to the right chooses a double sharp; back at the press
// point the accidental held at the press returns. Once the edit manager is gone nothing is posted.
TEST_F(tStaffEditMouseTest, AccidentalByDraggingSideways)
{
  ASSERT_NE(fStaff.CursorAccidental(), nullptr);
  fStaff.SetMouseControlsAccidentals(true);
  Enter(fStaff);
  const tNote* note = fAnswer->Items(1);
  const int pressX = note->XPos() + 3;
  fStaff.StaffMouseDown(Qt::LeftButton, {}, ToControl(fStaff, pressX, note->YPos()));
  fStaff.fPosts.clear();
  const int u = 2 * L();
  fStaff.UpdateDragAccidental(62, pressX + 3 * u + 1);
  ASSERT_EQ(fStaff.PostCount(ieCursorAccidentalChanged), 1);
  EXPECT_EQ(fStaff.fPosts.back().Code, -2);
  fStaff.CursorAccidental()->SetCode(-2);  // as the manager keeps it
  fStaff.UpdateDragAccidental(62, pressX + u + 1);
  EXPECT_EQ(fStaff.fPosts.back().Code, -1);
  fStaff.CursorAccidental()->SetCode(-1);
  fStaff.UpdateDragAccidental(62, pressX - 3 * u - 1);
  EXPECT_EQ(fStaff.fPosts.back().Code, 2);
  fStaff.CursorAccidental()->SetCode(2);
  fStaff.UpdateDragAccidental(62, pressX);
  EXPECT_EQ(fStaff.fPosts.back().Code, 0);
  EXPECT_EQ(fStaff.PostCount(ieCursorAccidentalChanged), 4);

  // The held accidental (a flat) is the centre; the same code posts nothing.
  fStaff.CursorAccidental()->SetCode(1);
  fStaff.StaffMouseDown(Qt::LeftButton, {}, ToControl(fStaff, pressX, note->YPos()));
  fStaff.fPosts.clear();
  fStaff.UpdateDragAccidental(62, pressX);
  EXPECT_EQ(fStaff.PostCount(ieCursorAccidentalChanged), 0);
  fStaff.UpdateDragAccidental(62, pressX + 2 * u);
  EXPECT_EQ(fStaff.fPosts.back().Code, 0);

  // The manager's accidental outlives nothing: once the manager is gone it is unassigned.
  fStaff.SetInstrumentManager(nullptr);
  fMngr.reset();
  EXPECT_EQ(fStaff.CursorAccidental(), nullptr);
  fStaff.fPosts.clear();
  fStaff.UpdateDragAccidental(62, pressX + 5 * u);
  EXPECT_TRUE(fStaff.fPosts.empty());
}

// A right press while a tone is dragged stops the tone and nothing else happens.
TEST_F(tStaffEditMouseTest, RightPressDuringADragOnlyStopsTheTone)
{
  Enter(fStaff);
  fMngr->SetDragState(tDragState::dsDragOn);
  ASSERT_EQ(fStaff.GetDragState(), tDragState::dsDragOn);
  fStaff.fPosts.clear();
  const tNote* note = fAnswer->Items(1);
  fStaff.StaffMouseDown(Qt::RightButton, {}, ToControl(fStaff, note->XPos(), note->YPos()));
  ASSERT_EQ(fStaff.fPosts.size(), 1U);
  EXPECT_EQ(fStaff.fPosts[0].Event, ieToneStop);
  // Without a drag the right button asks for another note value.
  fMngr->SetDragState(tDragState::dsOff);
  fStaff.fPosts.clear();
  fStaff.StaffMouseDown(Qt::RightButton, {}, ToControl(fStaff, note->XPos(), note->YPos()));
  ASSERT_EQ(fStaff.fPosts.size(), 1U);
  EXPECT_EQ(fStaff.fPosts[0].Event, ieNoteValueChange);
}

// A left press on a note of the editable voice moves the input cursor there (the recording
// instrument beside the staff sees the manager's echo of the press).
TEST_F(tStaffEditMouseTest, PressMovesTheInputCursor)
{
  tRecordingInstrument<tInstBase> beside(tInstrumentType::instPiano);
  beside.SetInstrumentManager(fMngr.get());
  Enter(fStaff);
  const tNote* note = fAnswer->Items(2);
  const QPointF at = ToControl(fStaff, note->XPos(), note->YPos());
  fStaff.StaffMouseMove({}, at);
  fStaff.fPosts.clear();
  fStaff.StaffMouseDown(Qt::LeftButton, {}, at);
  EXPECT_GE(fStaff.PostCount(ieStaffCursorUpdate), 1);
  EXPECT_EQ(fAnswer->InputCursor().Index, 2);
  fStaff.StaffMouseUp(Qt::LeftButton, {}, at);
  EXPECT_TRUE(fStaff.MouseCursorVisible());
  auto events = beside.Events();
  EXPECT_NE(std::find(events.begin(), events.end(), ieMouseUp), events.end());

  // Onto a note and off it again: the manager hears of the note, then of none, without a warning.
  tWarnCatcher warnings;
  fStaff.StaffMouseMove({}, ToControl(fStaff, note->XPos() + 100, note->YPos()));
  beside.fReceived.clear();
  fStaff.StaffMouseMove({}, at);
  EXPECT_EQ(fStaff.MouseHoverNote(), note);
  fStaff.StaffMouseMove({}, ToControl(fStaff, fAnswer->Items(3)->ClickRect().Right + 40, note->YPos()));
  EXPECT_EQ(fStaff.MouseHoverNote(), nullptr);
  events = beside.Events();
  EXPECT_EQ(std::count(events.begin(), events.end(), ieMouseMoveOnNote), 2);
  EXPECT_EQ(warnings.Count(), 0) << warnings.Messages().join(QStringLiteral("; ")).toStdString();
  beside.SetInstrumentManager(nullptr);
}

// A changed tone range widens the selected voice's stave to the range (with the tonic tones).
TEST_F(tStaffEditMouseTest, ToneRangeChangeWidensTheStave)
{
  const tStave& stave = *fVoices.SheetParams().Staves().Items(0);
  const int top = stave.TopMarginScaled();
  const int bottom = stave.BottomMarginScaled();
  tPitchRangeFileV6 range;
  range.Lo = 40;
  range.Hi = 93;
  fVoices.SetToneRangeLimits(range);
  fStaff.ProcessManagerEvent(fMngr.get(), ieToneRangeChanged, {});
  EXPECT_GT(stave.TopMarginScaled(), top);
  EXPECT_GT(stave.BottomMarginScaled(), bottom);
}

}  // namespace
