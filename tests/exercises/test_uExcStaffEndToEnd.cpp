// The real staff in exercises: rhythm error detection marked by clicks on its notes, a melody
// entered by presses at the heights of its tones on the real timed-cursor manager, and the real
// MIDI player's play cursor placed by a click on a note.

#include "exercises/uExcRhythmCorrection.h"

#include "engine/kvEnginePlayer.h"
#include "engine/uVoiceGeneratorRhythm.h"
#include "exercises/kvExcTestEnv.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uProgStr.h"
#include "glyphs/uTruetype.h"
#include "input/kvInputFakes.h"
#include "input/uVMNoteToolbar.h"
#include "notation/uInstStaff.h"
#include "score/uSheet.h"
#include "score/uVoiceEditable.h"
#include "support/kvWarnCatcher.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEnterEvent>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace kvExcTest;
using enum tExerciseState;
using enum tNoteValue;
using enum tInstEvent;

// Sends a Qt enter event at point (1, 1) to the widget, so it gets the event a real pointer would
// deliver before the mouse calls that follow.
void Enter(QWidget& aWidget)
{
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QApplication::sendEvent(&aWidget, &enter);
}

// A bitmap point in control coordinates: - viewport, / screen scale, + client's left and top.
QPointF ToControl(const tInstStaff& aStaff, double aX, double aY)
{
  // With a scale of 1.0, as the melody and play-cursor tests set, the point only shifts. For
  // example, aX 150 with viewport left 40 and client left 10 gives 150 - 40 + 10 = 120.
  const double scale = ScreenMetrics.ScreenScale;
  return {(aX - aStaff.ViewportLeft()) / scale + aStaff.FrameRects().frClient.Left,
          (aY - aStaff.ViewportTop()) / scale + aStaff.FrameRects().frClient.Top};
}

// The recalculation a paint runs.
void Recalculate(tInstStaff& aStaff)
{
  // Everything is marked stale and two steps are run. Callers repeat this after any change that
  // can move notes, before they read XPos or YPos.
  aStaff.SetCalcNeeded(tCalcNeeded::cnAll);
  aStaff.DoRecalculateStep();
  aStaff.DoRecalculateStep();
}

// A press and release of the left button at a bitmap point, the pointer moved there first.
void Click(tInstStaff& aStaff, int aX, int aY)
{
  // The pointer is moved to the point before the press, so the staff has the hover position when
  // the button goes down. Press and release use the same point, so this is a click and not a drag.
  const QPointF at = ToControl(aStaff, aX, aY);
  aStaff.StaffMouseMove({}, at);
  aStaff.StaffMouseDown(Qt::LeftButton, {}, at);
  aStaff.StaffMouseUp(Qt::LeftButton, {}, at);
}

// ---------------------------------------------------------------------------------------------
// Rhythm error detection

class tTestRhythmCorrection : public tExcRhythmCorrection
{
public:
  // The static_cast assumes the exercise's question generator is a tVGRhythmCorrection. Nothing
  // checks this, so another generator type here would be undefined behaviour.
  tVGRhythmCorrection& Generator() { return static_cast<tVGRhythmCorrection&>(*QuestionGenerator()); }
};

class tStaffRhythmCorrectionTest : public tToneLibraryTest
{
protected:
  void SetUp() override
  {
    tToneLibraryTest::SetUp();
    ASSERT_TRUE(gProgStr.LoadLanguage(
        QDir::cleanPath(QStringLiteral(KV_TEST_DATA_DIR "/../../resources/Language")) + "/", "English_US", false));
    // The hook gives the test's manager only to exercises that want mIdRhythmCorrection. Start
    // then checks that the exercise really received it.
    fShared.OnAssignManager = [this](void* aSender) {
      auto* exercise = static_cast<tExcBase*>(aSender);
      if (exercise->WantedManager() == tManagerID::mIdRhythmCorrection)
        exercise->SetInstrumentManager(&fMngr);
    };
    // The staff shares the exercise's manager, so clicks on the staff reach the same manager the
    // exercise evaluates against.
    fStaff.SetInstrumentManager(&fMngr);
    fStaff.SetBounds(0, 0, 900, 300);
  }
  void TearDown() override
  {
    fExercise.reset();
    fStaff.SetInstrumentManager(nullptr);
    tToneLibraryTest::TearDown();
  }
  // The order matters: shared resources and the custom setup are set before the state changes, and
  // the exercise goes through esSelectedPaused before esSelectedActive.
  tTestRhythmCorrection& Start(tExSetupBase* aSetup)
  {
    fExercise = tExcBase::Create<tTestRhythmCorrection>();
    fExercise->SetSharedRessources(&fShared);
    fExercise->SetCustomExSetup(aSetup);
    fExercise->SetExerciseState(esSelectedPaused);
    fExercise->SetExerciseState(esSelectedActive);
    EXPECT_EQ(fExercise->InstrumentManager(), &fMngr);
    return *fExercise;
  }
  void QuestionWithChanges(size_t aChanges)
  {
    // Seeds 1 to 199 are tried in order, and each seed makes a new question played to its end with
    // RunAll. The first seed whose changed-index set has aChanges members is kept, so the chosen
    // question is the same on every run. If no seed matches, the test fails.
    for (int seed = 1; seed < 200; ++seed) {
      OSSetRandSeed(seed);
      fExercise->NewQuestion();
      fPlayer.RunAll();
      if (fExercise->Generator().GetChangeIndexSet().count() == aChanges)
        return;
    }
    FAIL() << "no question with " << aChanges << " changes";
  }
  std::vector<int> Changed()
  {
    std::vector<int> indexes;
    const tSetOfByte set = fExercise->Generator().GetChangeIndexSet();
    // Each of the 256 possible indexes is tested, so the result lists the changed note indexes in
    // ascending order.
    for (int i = 0; i < 256; ++i)
      if (set.test(size_t(i)))
        indexes.push_back(i);
    return indexes;
  }
  tVoiceEdit& Edit() { return *fExercise->VoiceList()->EditVoice(); }

  tEnginePlayer fPlayer;
  tFixedWorkArea fWorkArea;
  tExerciseSharedRessources fShared;
  tMngrRhythmCorrection fMngr;
  tInstStaff fStaff;
  std::unique_ptr<tTestRhythmCorrection> fExercise;
};

// Clicking the changed notes on the staff marks exactly them: the answer scores 100.
TEST_F(tStaffRhythmCorrectionTest, ClickingTheChangedNotesScores100)
{
  // The setup asks for 2 changes. QuestionWithChanges then searches for a question that really has
  // 2 changed notes.
  auto setup = CorrectionSetup(2);
  tTestRhythmCorrection& exercise = Start(setup.get());
  exercise.GUIState().SetVisibleElement(tVisibleElement::ewQuestionProgress, true);
  QuestionWithChanges(2);
  // Layout must be calculated before the notes' XPos and YPos are read and turned into click
  // points.
  Recalculate(fStaff);
  Enter(fStaff);
  const std::vector<int> changed = Changed();
  // One click on each changed note's head marks it. No other note is clicked.
  for (int index : changed) {
    const tNote* note = Edit().Items(index);
    Click(fStaff, note->XPos(), note->YPos());
  }
  exercise.Button3Function();
  EXPECT_TRUE(exercise.Answered());
  EXPECT_FLOAT_EQ(exercise.Stats().LastResult.Score, 100);
  EXPECT_TRUE(exercise.CorrectAnswer());
  EXPECT_EQ(exercise.GUIState().GetIntegerValue(tExcGuiProperty::egpQuestionProgSetResult), 2);
  // Every note that was not clicked must stay neNotEvaluated. A click that marked a neighbouring
  // note would fail here, with the note's index as the message.
  for (int i = 0; i < Edit().Count(); ++i) {
    const bool isChanged = std::find(changed.begin(), changed.end(), i) != changed.end();
    EXPECT_EQ(Edit().Items(i)->Evaluation(), isChanged ? tNoteEvaluation::neCorrect : tNoteEvaluation::neNotEvaluated)
        << i;
  }
}

// ---------------------------------------------------------------------------------------------
// A melody entered on the staff, on the real timed-cursor manager

class tStaffMelodyEntryTest : public ::testing::Test
{
protected:
  // The music fonts are registered once for the whole suite. If this fails, every test in the
  // suite is stopped.
  static void SetUpTestSuite() { ASSERT_TRUE(RegisterMusicFonts(QStringLiteral(KV_FONTS_DIR))); }
  void SetUp() override
  {
    // A screen scale of 1 makes ToControl a plain shift by viewport and client offset.
    SetScreenScale(1.0);
    fVoices.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
    fVoices.SheetParams().SetOption(tSheetParamsOption::soShowBarlines, true);
    fVoices.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
    fAnswer = new tVoiceEdit(true, tVoiceRole::vrAnswer, QStringLiteral("answer"));
    fAnswer->SetSystem(&fVoices.SheetParams().Staves());
    fAnswer->SetNewNotationInputMode(true);
    fAnswer->SetInputCursorIsBeforeAllowed(false);
    fAnswer->AllowedTools().SetNoteValues({nvEighth, nvQuarter, nvHalf});
    fAnswer->SetVisible(true);
    // Four quarter rests fill one 4/4 bar. Each press on a rest's column replaces that rest with a
    // tone.
    for (int i = 0; i < 4; ++i) {  // a bar still to be filled
      auto rest = std::make_unique<tNote>();
      rest->SetRhythmProperties(nvQuarter, tNoteType::ntNormal, true);
      fAnswer->AddMonophonicNote(rest.release());
    }
    fVoices.Add(fAnswer);
    fVoices.SetSelectedVoiceIndex(0);
    fAnswer->SetInputCursorVisible(true);
    // The toolbar reports that every tool fits, so no tool is disabled while notes are entered.
    fBar.OnCanFitToolCount = [](tSender, int, bool& aFits) { aFits = true; };
    fMngr.SetVMNoteToolbar(&fBar);
    fMngr.RegisterExercise(&fExercise, fExercise.Proc(), &fVoices);
    fMngr.SetReadOnly(false);
    fMngr.SetPlayTones(false);
    fStaff.SetInstrumentManager(&fMngr);
    fBeside.SetInstrumentManager(&fMngr);
    fStaff.SetBounds(0, 0, 600, 220);
    // Triggering the quarter tool makes each press enter a quarter note.
    fBar.GetNoteToolAction(tNoteToolElement::nteQuarter)->trigger();
  }
  void TearDown() override
  {
    fStaff.SetInstrumentManager(nullptr);
    fBeside.SetInstrumentManager(nullptr);
  }

  tVoiceListEdit fVoices{false};
  tVoiceEdit* fAnswer = nullptr;
  tRecordingExercise fExercise;
  tVMNoteToolbar fBar;
  tMngrTimedCursor fMngr;
  tInstStaff fStaff;
  tFakeInst fBeside{tInstrumentType::instPiano};
};

// Presses at the heights of G4, A4 and B4 on the first three beats enter 67, 69 and 71.
TEST_F(tStaffMelodyEntryTest, PressesAtTheHeightsOfTonesEnterThem)
{
  Recalculate(fStaff);
  Enter(fStaff);
  const int top = fVoices.SheetParams().Staves().Items(0)->RowRects[0].Top;  // F5
  const int l = fStaff.LineHeight();
  // G4 on the second line from the bottom, A4 a space higher, B4 on the middle line.
  const int heights[3] = {top + 3 * l, top + 5 * l / 2, top + 2 * l};
  for (int i = 0; i < 3; ++i) {
    // Layout is recalculated before each press because entering a tone can move the following
    // notes.
    Recalculate(fStaff);
    ASSERT_LT(i, fAnswer->Count());
    const tNote* beat = fAnswer->Items(i);
    Click(fStaff, beat->XPos(), heights[i]);
  }
  std::vector<int> tones;
  // Rests are skipped, so only the entered tones are compared, in voice order. The fourth beat
  // stays a rest.
  for (const tNote* note : *fAnswer)
    if (!note->IsRest())
      tones.push_back(note->GetTone());
  EXPECT_EQ(tones, (std::vector<int>{67, 69, 71}));
  const auto events = fBeside.Events();
  // The fake instrument beside the staff shares the manager and must have seen the mouse-up that
  // the staff's click produced.
  EXPECT_NE(std::find(events.begin(), events.end(), ieMouseUp), events.end());

  fStaff.show();
  fStaff.SetCalcNeeded(tCalcNeeded::cnAll);
  const QImage grab = fStaff.grab().toImage();
  grab.save(QStringLiteral("/tmp/n48_melody_entry.png"));
  ASSERT_FALSE(grab.isNull());
  // The three heads are drawn where the layout put them.
  for (const tNote* note : *fAnswer)
    if (!note->IsRest()) {
      const QPointF at = ToControl(fStaff, note->XPos(), note->YPos());
      // A gray level under 100 at a head's centre means something dark is drawn there. The message
      // names the tone whose head is missing.
      EXPECT_LT(qGray(grab.pixel(at.toPoint())), 100) << note->GetTone();
    }
}

// ---------------------------------------------------------------------------------------------
// The play cursor placed by a click

TEST(tStaffPlayCursorEndToEnd, AClickOnANoteSetsThePlayersCursor)
{
  SetScreenScale(1.0);
  tEnginePlayer player;
  player.Player->SetPlayCursorEnabled(true);
  tVoiceListStaff score(true, 0);
  score.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  score.SheetParams().SetOption(tSheetParamsOption::soShowBarlines, true);
  score.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
  auto* voice = new tVoiceStaff(true, tVoiceRole::vrQuestion, QStringLiteral("melody"));
  score.Add(voice);
  voice->SetVisible(true);
  for (int i = 0; i < 8; ++i) {
    auto note = std::make_unique<tNote>();
    note->SetRhythmProperties(nvQuarter, tNoteType::ntNormal, false);
    note->SetTone(60 + i);
    voice->AddMonophonicNote(note.release());
  }
  tMngrStandalone mngr;
  // The manager's MIDI player is the engine player's own, so a play-cursor position set through
  // the staff can be read back from player.Player.
  ASSERT_EQ(mngr.MidiPlayer(), player.Player.get());
  mngr.SetVoiceList(&score);
  tInstStaff staff;
  staff.SetInstrumentManager(&mngr);
  staff.SetBounds(0, 0, 800, 220);
  staff.SetPlayCursorEnabled(true);
  tNote quarter(60, 0, -1, tNoteEvaluation::neNotEvaluated);
  quarter.SetRhythmProperties(nvQuarter, tNoteType::ntNormal, false);
  // The staff is sent the tetPlayCursorSet toolbar event with a quarter note before the click,
  // with play cursor handling enabled on both the player and the staff.
  staff.DoNoteToolbarChanged(tToolbarEventType::tetPlayCursorSet, &quarter);
  Recalculate(staff);
  Enter(staff);
  // Index 6 of eight quarters in 4/4 is the seventh note, so it lies in bar 1, counting from 0.
  const tNote* third = voice->Items(6);  // bar 1, the third quarter
  ASSERT_EQ(third->BarNum(), 1);
  Click(staff, third->XPos(), third->YPos());
  // The factors 1 and 2 match the bar number checked above and the note's place in its bar counted
  // from 0. This gives 6720 + 3360 = 10080.
  EXPECT_EQ(player.Player->GetPlayCursorAbsolutePosition(), 1 * 6720 + 2 * 1680);
  // The manager is detached from the staff while both objects still exist.
  staff.SetInstrumentManager(nullptr);
}

}  // namespace
