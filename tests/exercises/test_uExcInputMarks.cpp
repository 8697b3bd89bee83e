// The marks of an answer being entered on the dictation kinds' staff: while a question is open the
// insertion triangle stands where the next note goes (a rhythm's first note's place, not under the
// time signature); once the answer is judged, nothing marks an entry any more (no triangle, no input
// cursor, no selected note or rest drawn in the selection's colour).

#include "exercises/uExcDictation.h"

#include "engine/kvEnginePlayer.h"
#include "engine/uVoiceGeneratorMelody.h"
#include "engine/uVoiceGeneratorRhythm.h"
#include "exercises/kvExcStaffSpacing.h"
#include "exercises/kvExcTestEnv.h"
#include "foundation/uProgStr.h"
#include "input/uInstPiano.h"
#include "input/uVMNoteToolbar.h"
#include "notation/uInstStaff.h"
#include "notation/uStaffRules.h"
#include "score/uSheet.h"
#include "score/uVoiceEditable.h"

#include <QDir>

#include <gtest/gtest.h>

#include <cmath>

namespace kvInputMarks {

using namespace kvExcTest;
using enum tExerciseID;
using enum tExerciseState;
using enum tNoteValue;

// A chosen score for the next evaluation (-1: the real one).
struct tScoreScript
{
  static inline int Score = -1;
};

template <class tEvaluator>
class tMarksScriptedEvaluator : public tEvaluator
{
public:
  int Evaluate(tVoiceListQuestion& aVoicelist) override
  {
    const int real = tEvaluator::Evaluate(aVoicelist);
    return tScoreScript::Score >= 0 ? tScoreScript::Score : real;
  }
  using tEvaluator::Evaluate;
};

class tMarksMelodic : public tExcDictation
{
public:
  tMarksMelodic()
      : tExcDictation(tExcDefine::Create(excMelodyDict, tExcDefine::Generator<tVGMelody>(),
                                         tExcDefine::Evaluator<tMarksScriptedEvaluator<tAEMelodyDictation>>(),
                                         tExcDefine::Flow<tExcNonRealTimeFlow>()),
                      tExcMelodicDictation().ExerciseProperties())
  {}
};

class tMarksRhythm : public tExcDictation
{
public:
  tMarksRhythm()
      : tExcDictation(tExcDefine::Create(excRhythmDict, tExcDefine::Generator<tVGRhythm>(),
                                         tExcDefine::Evaluator<tMarksScriptedEvaluator<tAERhythmDictation>>(),
                                         tExcDefine::Flow<tExcNonRealTimeFlow>()),
                      tExcRhythmDictation().ExerciseProperties())
  {}
};

std::unique_ptr<tExSetupBase> DictationSetup(tExerciseID aKind)
{
  if (aKind == excRhythmDict) {
    auto setup = tRhythmExSetup::Create(excRhythmDict);
    setup->SetMelodySource(tMelodySource::msGeneratedRhythm);
    kvExcTest::SelectOnlyNoteValues(*setup, {nvQuarter, nvHalf});
    setup->SetTimeSignatures(tTimeSignatureIndexSet{tTimeSignatureIndex::ts4_4});
    setup->SetBarCount(2);
    setup->SetTies(false);
    return setup;
  }
  auto setup = tMelodyExSetup::Create(excMelodyDict);
  setup->SetMelodySource(tMelodySource::msGeneratedPitchRhythm);
  setup->SetGeneratedPitchType(tMelodyGeneratedTypeFileV6::mgtScale);
  setup->SetPredefinedScaleID(0);
  kvExcTest::SelectOnlyNoteValues(*setup, {nvQuarter});
  setup->SetTimeSignatures(tTimeSignatureIndexSet{tTimeSignatureIndex::ts4_4});
  setup->SetBarCount(1);
  setup->SetTonesCount(4);
  setup->SetMaxInterval(4);
  setup->SetMaxAmbitus(7);
  setup->SetToneRangeOption(tToneRangeOption::trCustom);
  setup->SetToneRangeCustomLo(60);
  setup->SetToneRangeCustomHi(72);
  kvEngineTest::AllowKeys(*setup, {0});
  return setup;
}

// What the staff shows of an entry.
struct tEntryMarks
{
  int Triangles = 0;        // the play cursor's triangles drawn
  int Entering = 0;         // of them, those that mark an insertion
  double TriangleX = NAN;   // the first triangle's centre
  double NextNoteX = NAN;   // where the staff has the next note go
  int Selected = 0;         // notes and rests of the visible voices drawn as the selection
  int InputCursors = 0;     // visible voices that show their input cursor
  double FirstPlace = NAN;  // the entered voice's first place (its first note's, else the bar's)
  double LineHeight = 0;
  QStringList CursorFindings;
};

class tInputMarksTest : public tToneLibraryTest
{
protected:
  void SetUp() override
  {
    tToneLibraryTest::SetUp();
    tScoreScript::Score = -1;
    ASSERT_TRUE(gProgStr.LoadLanguage(
        QDir::cleanPath(QStringLiteral(KV_TEST_DATA_DIR "/../../resources/Language")) + "/", "English_US", false));
    fSavedKernel = SetExcKernel(&fKernel);
    fShared.OnAssignManager = [this](void* aSender) {
      auto* exercise = static_cast<tExcBase*>(aSender);
      if (exercise->WantedManager() == tManagerID::mIdTimedCursor)
        exercise->SetInstrumentManager(&fMngr);
    };
    fBar.OnCanFitToolCount = [](tSender, int, bool& aFits) { aFits = true; };
    fMngr.SetVMNoteToolbar(&fBar);
    fPiano.SetInstrumentManager(&fMngr);
  }
  void TearDown() override
  {
    if (fStaff)
      fStaff->SetInstrumentManager(nullptr);
    fStaff.reset();
    fExercise.reset();
    fPiano.SetInstrumentManager(nullptr);
    SetExcKernel(fSavedKernel);
    tToneLibraryTest::TearDown();
  }
  tExcDictation& Start(tExerciseID aKind, tExSetupBase* aSetup)
  {
    if (aKind == excRhythmDict)
      fExercise = tExcBase::Create<tMarksRhythm>();
    else
      fExercise = tExcBase::Create<tMarksMelodic>();
    fExercise->SetSharedRessources(&fShared);
    fExercise->SetCustomExSetup(aSetup);
    fExercise->SetExerciseState(esSelectedPaused);
    fExercise->SetExerciseState(esSelectedActive);
    EXPECT_EQ(fExercise->InstrumentManager(), &fMngr);
    // One staff shows every state, as on the exercise screen.
    fStaff = std::make_unique<tInstStaff>();
    return static_cast<tExcDictation&>(*fExercise);
  }
  tVoiceListEdit& List() { return static_cast<tVoiceListEdit&>(*fExercise->VoiceList()); }

  // The staff of the exercise area as the exercise screen sets it up (the play cursor shown as
  // the exercise asks), laid out and drawn once.
  tEntryMarks Marks()
  {
    tEntryMarks marks;
    tInstStaff& staff = *fStaff;
    staff.SetPlayCursorEnabled(fExercise->GUIState().GetBooleanValue(tExcGuiProperty::egpStaffPlayCursorEnabled));
    staff.SetSelectedVoiceSelectedItemMode(
        fExercise->GUIState().GetBooleanValue(tExcGuiProperty::egpStaffSelectedItemMode));
    staff.SetInstrumentManager(&fMngr);
    LayOut(staff);
    const tPlacementLog log = staff.RecordPlacements();
    marks.LineHeight = log.LineHeight;
    for (const tPlacedItem& item : log.Items)
      if (item.Kind == tPlacedKind::pkCursor) {
        if (marks.Triangles++ == 0)
          marks.TriangleX = item.Box.center().x();
      }
    for (const tPlacedCursor& cursor : log.Cursors) {
      marks.Entering += cursor.Entering ? 1 : 0;
      marks.NextNoteX = cursor.NextNoteX;
    }
    for (const tStaffCollision& c : CheckStaffPlacements(log, {tStaffRule::srCursor}))
      marks.CursorFindings << c.Text();
    tVoiceListBase& visible = List().VisibleItems();
    for (int v = 0; v < visible.Count(); ++v) {
      tVoiceStaff* voice = visible.Items(v);
      for (const tNote* note : *voice)
        marks.Selected += note->GetOption(tNoteOption::opSelected) ? 1 : 0;
      if (tVoiceEdit* edit = voice->AsVoiceEdit(); edit != nullptr && edit->GetInputCursorVisible())
        ++marks.InputCursors;
    }
    if (tVoiceEdit* edit = List().EditVoice()) {
      const tSheetParams& sheet = List().SheetParams();
      if (edit->Count() > 0)
        marks.FirstPlace = edit->Items(0)->XPos();
      else if (sheet.Bars().Count() > 0)
        marks.FirstPlace = sheet.Bars()[0].BarRect().Left + sheet.BarMarginLeft();
    }
    return marks;
  }

  tEnginePlayer fPlayer;
  tFakeKernel fKernel;
  iExcKernel* fSavedKernel = nullptr;
  tFixedWorkArea fWorkArea;
  tExerciseSharedRessources fShared;
  tMngrTimedCursor fMngr;
  tVMNoteToolbar fBar;
  tInstPiano fPiano;
  std::unique_ptr<tExcBase> fExercise;
  std::unique_ptr<tInstStaff> fStaff;
};

// A rhythm is dictated into an empty answer: the triangle marks where its first note goes, the
// first place of the first bar, as the staff's cursor rule has it for a voice being entered; not
// right of the time signature, where the count-in's mark stands.
TEST_F(tInputMarksTest, WhileARhythmIsEnteredTheTriangleStandsAtTheFirstNotesPlace)
{
  auto setup = DictationSetup(excRhythmDict);
  tExcDictation& rhythm = Start(excRhythmDict, setup.get());
  rhythm.NewQuestion();
  const tEntryMarks marks = Marks();
  ASSERT_EQ(marks.Triangles, 1);
  EXPECT_EQ(marks.Entering, 1) << "the open answer is not marked as being entered";
  ASSERT_FALSE(std::isnan(marks.FirstPlace));
  EXPECT_NEAR(marks.TriangleX, marks.FirstPlace, 0.5 * marks.LineHeight);
  EXPECT_TRUE(marks.CursorFindings.isEmpty()) << marks.CursorFindings.join(u'\n').toStdString();
}

// Once the answer is judged (right or wrong, melody or rhythm), the staff shows no mark of an
// entry: no insertion triangle, no input cursor and no note or rest drawn as the selected one. The
// next question is entered again.
TEST_F(tInputMarksTest, AJudgedAnswerShowsNoInputMarks)
{
  for (const tExerciseID kind : {excRhythmDict, excMelodyDict})
    for (const int score : {0, 100}) {
      SCOPED_TRACE(testing::Message() << (kind == excRhythmDict ? "rhythm" : "melody") << ", score " << score);
      auto setup = DictationSetup(kind);
      if (fStaff)
        fStaff->SetInstrumentManager(nullptr);
      tExcDictation& exercise = Start(kind, setup.get());
      exercise.NewQuestion();
      const tEntryMarks open = Marks();
      EXPECT_GT(open.Triangles, 0) << "the open question shows no insertion triangle";
      tScoreScript::Score = score;
      exercise.EvaluateAnswer();
      tScoreScript::Score = -1;
      ASSERT_TRUE(exercise.Answered());
      const tEntryMarks judged = Marks();
      EXPECT_EQ(judged.Triangles, 0) << "a triangle at " << judged.TriangleX;
      EXPECT_EQ(judged.InputCursors, 0);
      EXPECT_EQ(judged.Selected, 0);
      exercise.NewQuestion();
      const tEntryMarks next = Marks();
      EXPECT_EQ(next.Triangles, 1) << "the next question shows no insertion triangle";
      EXPECT_EQ(next.Entering, 1);
    }
}

}  // namespace kvInputMarks
