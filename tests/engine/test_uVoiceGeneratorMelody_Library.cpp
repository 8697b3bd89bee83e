// The melody and rhythm exercises' generators with questions from the score library: scores
// stored in a real score database in a temporary folder, read back, and setups whose references
// are resolved against it.

#include "engine/uVoiceGeneratorMelody.h"
#include "engine/uVoiceGeneratorRhythm.h"

#include "engine/kvEngineTestEnv.h"
#include "library/uLessonScoreRefs.h"
#include "library/uScoreLibrary_Database.h"
#include "score/kvVoiceListBuilders.h"
#include "support/kvFakeClock.h"
#include "support/kvTempRoot.h"
#include "support/kvWarnCatcher.h"
#include "theory/uKey.h"
#include "theory/uNote_PlayType.h"

#include <gtest/gtest.h>

namespace {

using enum tNoteValue;

// Writes one score to a fresh score database in the temporary root, then closes and reopens it, so
// each test reads the score back from the stored file.
class tLibraryQuestionTest : public tTempRootTest
{
protected:
  void SetUp() override
  {
    tTempRootTest::SetUp();
    // Each test gets a new global tone library and a fixed random seed before the database is
    // opened. TearDown removes the library again.
    gToneLibrary = std::make_unique<tToneLibrary>();
    OSSetRandSeed(5);
    SetScreenScale(1.0);
    fLib.SetPath(fRoot->FilePath("songdatabase.db"));
    fLib.SetDefaultAuthor(QStringLiteral("Teacher"));
    ASSERT_TRUE(fLib.Open(false));
    // D major, 4/4, tempo 84: two bars of quarters.
    tVoiceListEdit edit(true);
    edit.Key().SetSignature(2);
    edit.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
    edit.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
    // The melody voice has role vrNone and sits on stave 0. Its eight quarters, D E F# G A G F# E,
    // fill two bars in D major.
    tVoiceStaff* melody = kvScoreTest::AddVoice(edit, tVoiceRole::vrNone, 0, "melody");
    for (int tone : {62, 64, 66, 67, 69, 67, 66, 64})
      kvScoreTest::Append(*melody, tone, nvQuarter);
    auto score = fLib.CreateNewScore();
    score->SetTitle(QStringLiteral("in D"));
    score->AssignVoiceList(&edit);
    score->SetTempo(84);
    // release() gives up the unique_ptr's hold before the pointer is passed to WriteScore, and the
    // write must succeed before the database is reopened.
    ASSERT_TRUE(fLib.WriteScore(score.release(), true));
    fLib.Close(false);
    ASSERT_TRUE(fLib.Open(false));
  }
  void TearDown() override
  {
    // Undoes SetUp in reverse: the database is closed, then the global tone library goes, and the
    // temporary root is torn down last.
    fLib.Close(false);
    gToneLibrary.reset();
    tTempRootTest::TearDown();
  }

  // The setup's references: the stored score, whole, its melody evaluated.
  void UseLibrary(tScoreLibExSetup& aSetup)
  {
    aSetup.SetMelodySource(tMelodySource::msScoreLibrary);
    // Every stored score is referenced, and PopulateScores must load them from the database before
    // the first reference is set to the whole score with voice 0 evaluated.
    aSetup.ScoreReferenceList().AddScoresFromList(fLib.ScoreList());
    ASSERT_TRUE(aSetup.ScoreReferenceList().PopulateScores(fLib));
    tLessonScoreReference& ref = *aSetup.ScoreReferenceList().Items(0);
    ref.SetPositionsFullScore();
    ref.SetVoiceIsEvaluated(0, true);
  }

  // Declared before fLib, so it is constructed before the library and destroyed after it.
  tFakeClock fClock{46100.5};
  tSQLiteScoreLib fLib;
};

TEST_F(tLibraryQuestionTest, MelodyFromTheLibraryInItsOwnKey)
{
  auto setup = tMelodyExSetup::Create(tExerciseID::excMelodyDict);
  UseLibrary(*setup);
  setup->SetRootNKey(tRootNKeyFileV7::rnkNoTranspose);
  tVGMelody melody;
  melody.SetExerciseSetup(setup.get());
  // With the library source, only the library generator exists.
  ASSERT_NE(melody.ScoreLibGenerator(), nullptr);
  EXPECT_EQ(melody.MelodyGenerator(), nullptr);

  kvEngineTest::tQuestionScore score;
  tWarnCatcher warnings;
  melody.GenerateNew(score.Voice, *score.List);
  EXPECT_EQ(warnings.Messages(), QStringList());
  ASSERT_EQ(score.Voice->Count(), 8);
  EXPECT_EQ(score.Voice->Items(0)->Tone(), 62);
  // Without transposition, the stored two-sharp key and the first tone 62 are kept, and the tempo
  // of 84 and the two bars come from the score.
  EXPECT_EQ(score.List->Key().Signature(), 2);
  EXPECT_EQ(score.List->Key().ScaleRootMidiTone() % 12, 2);  // taken from the voice: a D
  EXPECT_LE(score.List->Key().ScaleRootMidiTone(), 62);
  EXPECT_EQ(score.List->Playtype().NoteArticulation(), tNoteArticulationFileV6::naMelodic);
  EXPECT_EQ(melody.BarCount(), 2);
  EXPECT_EQ(melody.ShortestNoteValue(), nvQuarter);
  EXPECT_EQ(melody.GetTempo(), 84);
}

TEST_F(tLibraryQuestionTest, RhythmFromTheLibraryMadePercussive)
{
  auto setup = tRhythmExSetup::Create(tExerciseID::excRhythmRead);
  UseLibrary(*setup);
  setup->SetForcePercussive(true);
  tVGRhythm rhythm;
  rhythm.SetExerciseSetup(setup.get());
  ASSERT_NE(rhythm.ScoreLibGenerator(), nullptr);

  // Through the event: the question voices are converted, key signatures stay shown.
  tVoiceListQuestion list(true);
  tWarnCatcher warnings;
  // The callback creates the question voice in the list, and the stored melody is converted into
  // it.
  rhythm.GenerateNew(list, [&] {
    auto* voice = new tVoiceStaff(true, tVoiceRole::vrQuestion, QStringLiteral("question"));
    list.Add(voice);
    return voice;
  });
  EXPECT_EQ(warnings.Messages(), QStringList());
  tVoiceStaff* question = list.QuestionVoiceFirst();
  ASSERT_NE(question, nullptr);
  ASSERT_EQ(question->Count(), 8);
  for (const tNote* note : *question)
    EXPECT_TRUE(note->IsPercussive());
  EXPECT_EQ(question->MidiProfile(), tVoiceMidiProfile::vmpClap);
  // The question's destination stave gets a percussion line clef, while key signatures stay shown
  // and the sheet still counts accidentals.
  EXPECT_EQ(list.SheetParams().Staves().Items(question->StaffDestStave())->ClefType(), tClefType::ctPercussionLine);
  EXPECT_TRUE(list.SheetParams().GetOption(tSheetParamsOption::soShowKeySignatures));
  EXPECT_TRUE(list.SheetParams().ContainsAccidentals());
  EXPECT_EQ(rhythm.BarCount(), 2);

  // Into a given voice: a clapped voice has no accidentals to show.
  kvEngineTest::tQuestionScore score;
  // Written into the fixture's own voice, the notes are also made percussive, but the list then
  // reports no accidentals.
  rhythm.GenerateNew(score.Voice, *score.List);
  ASSERT_EQ(score.Voice->Count(), 8);
  EXPECT_TRUE(score.Voice->Items(3)->IsPercussive());
  EXPECT_FALSE(score.List->SheetParams().ContainsAccidentals());
  EXPECT_EQ(score.List->Playtype().NoteArticulation(), tNoteArticulationFileV6::naMelodic);
}

}  // namespace
