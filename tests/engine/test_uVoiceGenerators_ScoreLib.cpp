/*
 * Tests the melody generator that takes its questions from a score library, using a real SQLite
 * score database in a temporary folder. The fixture writes scores, then closes and reopens the
 * database. It builds a setup whose references are resolved against that database, and each test
 * hands the setup to a tVGMelodyScoreLib. Questions are generated in one of two ways: from a
 * question list plus an event that creates the question voice, or into a given voice and list. The
 * tests check which reference is asked, transposition, voice roles and staves, tempo, the empty
 * case and the static transposition helpers.
 */
#include "engine/uVoiceGenerators.h"

#include "engine/kvEngineTestEnv.h"
#include "foundation/uRandom.h"
#include "library/uLessonScoreRefs.h"
#include "library/uScoreLibrary_Database.h"
#include "score/kvVoiceListBuilders.h"
#include "support/kvFakeClock.h"
#include "support/kvTempRoot.h"
#include "support/kvWarnCatcher.h"
#include "theory/uKey.h"

#include <gtest/gtest.h>

namespace {

using enum tExerciseID;
using enum tMelodySource;
using enum tNoteValue;
using kvScoreTest::AddVoice;
using kvScoreTest::Append;

// Scores stored in a real score database in a temporary folder, read back from it, and setups
// whose references are resolved against it.
class tScoreLibGeneratorTest : public tTempRootTest
{
protected:
  // The base must run first because the database path lies in its root. The global tone library is
  // created before any generator runs, and the random seed is fixed so each run draws the same
  // references.
  void SetUp() override
  {
    tTempRootTest::SetUp();
    gToneLibrary = std::make_unique<tToneLibrary>();
    OSSetRandSeed(3);
    SetScreenScale(1.0);
    // Open(false) must succeed, otherwise the test stops here instead of failing later on a closed
    // library.
    fLib.SetPath(fRoot->FilePath("songdatabase.db"));
    fLib.SetDefaultAuthor(QStringLiteral("Teacher"));
    ASSERT_TRUE(fLib.Open(false));
  }
  // Undoes SetUp in reverse order: the database is closed before the temporary root goes away.
  void TearDown() override
  {
    fLib.Close(false);
    gToneLibrary.reset();
    tTempRootTest::TearDown();
  }

  // Stores a 4/4 score in the key: one melody voice of quarter notes (a bar per four tones), an
  // accompanying voice of whole notes an octave lower when asked.
  void StoreScore(const QString& aTitle, int aKey, const std::vector<int>& aTones, int aTempo = 100,
                  bool aAccompaniment = false)
  {
    tVoiceListEdit edit(true);
    edit.Key().SetSignature(aKey);
    edit.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
    edit.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
    tVoiceStaff* melody = AddVoice(edit, tVoiceRole::vrNone, 0, "melody");
    for (int tone : aTones)
      Append(*melody, tone, nvQuarter);
    if (aAccompaniment) {
      edit.SheetParams().Staves().AddStave(tClefType::ctF, tStaveGroupType::sgtNotGrouped);
      tVoiceStaff* bass = AddVoice(edit, tVoiceRole::vrNone, 1, "bass");
      // One whole note per four tones, so one per bar. With twelve tones, i takes the values 0, 4
      // and 8, giving aTones[0]-12, aTones[4]-12 and aTones[8]-12.
      for (size_t i = 0; i < aTones.size(); i += 4)
        Append(*bass, aTones[i] - 12, nvWhole);
    }
    auto score = fLib.CreateNewScore();
    score->SetTitle(aTitle);
    score->AssignVoiceList(&edit);
    score->SetTempo(aTempo);
    fClock.SetNow(fClock.Now() + 1.0);  // distinct unique ids
    ASSERT_TRUE(fLib.WriteScore(score.release(), true));
  }

  // Reopens the database and makes a setup with one reference per stored score, resolved
  // against the library.
  std::unique_ptr<tMelodyExSetup> SetupWithAllScores(tExerciseID aExercise = excMelodyDict)
  {
    // Reopening makes the score list come from what was written to the file, not from what the
    // writes left in memory.
    fLib.Close(false);
    EXPECT_TRUE(fLib.Open(false));
    auto setup = tMelodyExSetup::Create(aExercise);
    setup->SetMelodySource(msScoreLibrary);
    // EXPECT rather than ASSERT, because gtest's ASSERT can only be used in functions returning
    // void.
    setup->ScoreReferenceList().AddScoresFromList(fLib.ScoreList());
    EXPECT_TRUE(setup->ScoreReferenceList().PopulateScores(fLib));
    return setup;
  }

  // A question score and the event that adds a question voice to it.
  struct tQuestion
  {
    tVoiceListQuestion List{true};
    // The lambda captures this, so each voice it makes goes into this object's own List; a
    // tQuestion is used where it was made.
    tCreateQuestionVoiceEvent Event = [this] {
      auto* voice = new tVoiceStaff(true, tVoiceRole::vrQuestion, QStringLiteral("question"));
      List.Add(voice);
      return voice;
    };
  };

  tFakeClock fClock{46100.5};
  tSQLiteScoreLib fLib;
};

// With four references and the first marked as a sample, questions are drawn only from references
// 1 to 3, while example mode always uses reference 0.
TEST_F(tScoreLibGeneratorTest, FirstIsSampleLeavesReferenceZeroToExamples)
{
  for (int i = 0; i < 4; ++i)
    StoreScore(QStringLiteral("tune %1").arg(i), 0, {60 + i, 62, 64, 65});
  auto setup = SetupWithAllScores();
  setup->SetFirstIsSample(true);
  tVGMelodyScoreLib generator;
  generator.SetExerciseSetup(setup.get());
  const auto& list = setup->ScoreReferenceList();
  const auto indexOf = [&](const tLessonScoreReference* aRef) {
    for (int i = 0; i < list.Count(); ++i)
      if (list.Items(i) == aRef)
        return i;
    return -1;
  };
  // indexOf gives -1 for a reference not in the list, including nullptr.
  std::vector<int> asked;
  for (int q = 0; q < 8; ++q) {
    tQuestion question;
    generator.GenerateQuestion(question.List, question.Event);
    asked.push_back(indexOf(generator.CurrentScoreRef()));
  }
  EXPECT_EQ(asked, (std::vector<int>{1, 2, 3, 3, 1, 2, 3, 3}));
  // Switching to example mode and back must not lose the reference the last question used.
  generator.SetExampleMode(true);
  for (int e = 0; e < 2; ++e) {
    tQuestion example;
    generator.GenerateQuestion(example.List, example.Event);
    EXPECT_EQ(indexOf(generator.CurrentScoreRef()), 0);
  }
  generator.SetExampleMode(false);
  EXPECT_EQ(indexOf(generator.CurrentScoreRef()), 3);  // each mode keeps its own
}

TEST_F(tScoreLibGeneratorTest, PassageIsCopiedWithItsVoicesAndTransposed)
{
  // G major, two bars of melody over a bass voice; the question is asked in C major.
  StoreScore(QStringLiteral("in G"), 1, {67, 69, 71, 72, 74, 72, 71, 69, 67, 67, 67, 67}, 100, true);
  auto setup = SetupWithAllScores();
  setup->SetRootNKey(tRootNKeyFileV7::rnkRandom);
  setup->SetToneRangeOption(tToneRangeOption::trCustom);
  setup->SetToneRangeCustomLo(65);
  setup->SetToneRangeCustomHi(84);
  tLessonScoreReference& ref = *setup->ScoreReferenceList().Items(0);
  ref.SetVoiceIsEvaluated(0, true);
  ref.SetVoiceIsAccompanying(1, true);
  // At 1680 ticks a beat, as the real-time bench also uses, 6720 is four beats. The passage
  // therefore runs from the start of bar index 1 to the end of bar index 2, which is eight
  // quarters.
  ref.SetPositionStart(tNotePosition::Create(1, 0));
  ref.SetPositionEnd(tNotePosition::Create(2, 6720));

  tVGMelodyScoreLib generator;
  generator.SetExerciseSetup(setup.get());
  tQuestion question;
  question.List.Key().SetSignature(0);
  tWarnCatcher warnings;
  generator.GenerateQuestion(question.List, question.Event);
  EXPECT_EQ(warnings.Count(), 0) << warnings.Messages().join('\n').toStdString();

  // G to C is -7, taken as +5; of the octaves only +5 itself keeps 74..79 within 65..84.
  EXPECT_EQ(tVGMelodyScoreLib::TransposeBase(7, 0), 5);
  // The melody voice becomes the question voice and the bass voice becomes the accompanying voice,
  // in that order.
  ASSERT_EQ(question.List.Count(), 2);
  tVoiceStaff* asked = question.List.Items(0);
  tVoiceStaff* accompany = question.List.Items(1);
  EXPECT_EQ(asked->VoiceRole(), tVoiceRole::vrQuestion);
  ASSERT_EQ(asked->Count(), 8);  // bars 2 and 3 of the score
  // The first tone of bar index 1 is 74, and the first of bar index 2 is 67, both raised by 5.
  EXPECT_EQ(asked->Items(0)->GetTone(), 74 + 5);
  EXPECT_EQ(asked->Items(4)->GetTone(), 67 + 5);
  EXPECT_EQ(accompany->VoiceName(), "Accompany");
  EXPECT_EQ(accompany->VoiceRole(), tVoiceRole::vrAccompany);
  EXPECT_FALSE(accompany->Visible());  // accompanying voices show only with ShowAllVoices
  // The bass note of bar index 1 is aTones[4]-12 = 74-12 = 62, raised by 5.
  EXPECT_EQ(accompany->Items(0)->GetTone(), 62 + 5);
  EXPECT_EQ(accompany->MidiProfile(), tVoiceMidiProfile::vmpPrimary);
  EXPECT_EQ(question.List.TimeSignature().Index(), tTimeSignatureIndex::ts4_4);
  EXPECT_EQ(generator.BarCount(), 2);
  EXPECT_EQ(generator.NumTonesToEvaluate(), 12);
  EXPECT_TRUE(generator.CurrentScoreHasRhythm());
  EXPECT_EQ(generator.ShortestNoteValue(true), nvQuarter);
  EXPECT_FALSE(generator.EvaluatedVoiceIsChords());

  // Without transposition the list takes the score's key and the music stays as written; all
  // voices show with ShowAllVoices.
  setup->SetRootNKey(tRootNKeyFileV7::rnkNoTranspose);
  setup->SetShowAllVoices(true);
  tQuestion again;
  generator.GenerateQuestion(again.List, again.Event);
  // Signature 1 is the key the score was stored in.
  EXPECT_EQ(again.List.Key().Signature(), 1);
  EXPECT_EQ(again.List.Items(0)->Items(0)->GetTone(), 74);
  EXPECT_TRUE(again.List.Items(1)->Visible());
}

// When the caller supplies the question voice, it is filled with the evaluated melody. The
// accompanying voice is inserted directly after it, ahead of voices already in the list.
TEST_F(tScoreLibGeneratorTest, GivenVoiceTakesTheEvaluationVoice)
{
  StoreScore(QStringLiteral("two voices"), 0, {60, 62, 64, 65, 67, 65, 64, 62}, 100, true);
  auto setup = SetupWithAllScores(excMelodyRead);
  setup->SetShowAllVoices(true);
  tLessonScoreReference& ref = *setup->ScoreReferenceList().Items(0);
  ref.SetPositionsFullScore();
  ref.SetVoiceIsAccompanying(1, true);
  tVGMelodyScoreLib generator;
  generator.SetExerciseSetup(setup.get());
  kvEngineTest::tQuestionScore question;
  // The answer voice exists before generation, which shows where the accompanying voice is
  // inserted.
  auto* after = new tVoiceStaff(true, tVoiceRole::vrAnswer, QStringLiteral("answer"));
  question.List->Add(after);
  generator.GenerateQuestion(question.Voice, *question.List);
  ASSERT_EQ(question.List->Count(), 3);
  EXPECT_EQ(question.List->Items(0), question.Voice);
  EXPECT_EQ(question.List->Items(1)->VoiceName(), "Accompany");  // right after the question voice
  EXPECT_EQ(question.List->Items(2), after);
  EXPECT_EQ(question.Voice->Count(), 8);
  EXPECT_EQ(question.Voice->Items(0)->GetTone(), 60);
  EXPECT_EQ(generator.BarCount(), 2);  // the whole score
}

TEST_F(tScoreLibGeneratorTest, EvaluatedChordsGetTheirLeadSheetOnABassStave)
{
  {
    tVoiceListEdit edit(true);
    edit.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
    edit.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
    tVoiceStaff* melody = AddVoice(edit, tVoiceRole::vrNone, 0, "melody");
    for (int tone : {72, 74, 76, 77})
      Append(*melody, tone, nvQuarter);
    auto* chords = kvScoreTest::AddChordVoice<tVoiceChordLeadSheet>(edit, tVoiceRole::vrNone, 0);
    kvScoreTest::AppendChord(*chords, 60, tChordQuality::cqMaj, nvHalf);
    kvScoreTest::AppendChord(*chords, 67, tChordQuality::cqMaj, nvHalf);
    auto score = fLib.CreateNewScore();
    score->AssignVoiceList(&edit);
    ASSERT_TRUE(fLib.WriteScore(score.release(), true));
  }
  auto setup = SetupWithAllScores(excMelodyDict);
  tLessonScoreReference& ref = *setup->ScoreReferenceList().Items(0);
  ref.SetPositionsFullScore();
  // The chord voice becomes the evaluated one and the melody becomes the accompaniment. This is
  // the reverse of the default set in the earlier tests.
  ref.SetVoiceIsEvaluated(1, true);
  ref.SetVoiceIsEvaluated(0, false);
  ref.SetVoiceIsAccompanying(0, true);
  ASSERT_TRUE(ref.GetVoiceIsEvaluated(1));

  tVGMelodyScoreLib generator;
  generator.SetExerciseSetup(setup.get());
  tQuestion question;
  generator.GenerateQuestion(question.List, question.Event);
  EXPECT_TRUE(generator.EvaluatedVoiceIsChords());
  tVoiceStaff* leadSheet = nullptr;
  tVoiceStaff* asked = question.List.QuestionVoiceFirst();
  for (tVoiceStaff* voice : question.List)
    if (voice->VoiceName() == "Evaluated(LeadSheetVoice)")
      leadSheet = voice;
  ASSERT_TRUE(asked && leadSheet);
  EXPECT_EQ(leadSheet->VoiceRole(), tVoiceRole::vrAnswer);
  EXPECT_TRUE(leadSheet->Visible());
  // The chord answer sits on a bass stave of its own, shared by its lead sheet, and its roots
  // move by octaves to start at or above MIDI tone 43.
  const int stave = asked->StaffDestStave();
  EXPECT_GT(stave, 0);  // after the score's treble stave
  EXPECT_EQ(question.List.SheetParams().Staves().Items(stave)->ClefType(), tClefType::ctF);
  EXPECT_EQ(leadSheet->StaffDestStave(), stave);
  // Together with the next check, this keeps the first root within one octave, 43 to 54.
  EXPECT_GE(asked->Items(0)->GetTone(), 43);
  EXPECT_LT(asked->Items(0)->GetTone(), 55);
}

TEST_F(tScoreLibGeneratorTest, TempoFollowsTheScoresForQuestionTempo)
{
  StoreScore(QStringLiteral("a"), 0, {60, 62, 64, 65}, 100);
  StoreScore(QStringLiteral("b"), 0, {62, 64, 65, 67}, 100);
  StoreScore(QStringLiteral("c"), 0, {64, 65, 67, 69}, 132);
  auto setup = SetupWithAllScores();
  ASSERT_EQ(setup->TempoControl(), tExSetupTempoControl::tclQuestionTempo);
  tVGMelodyScoreLib generator;
  generator.SetExerciseSetup(setup.get());
  // After Reset, the first question counts as a tempo change, as the expected first pair shows.
  generator.Reset();
  std::vector<std::pair<int, bool>> seen;
  for (int q = 0; q < 3; ++q) {
    tQuestion question;
    generator.GenerateQuestion(question.List, question.Event);
    seen.emplace_back(generator.GetTempo(), generator.TempoChanged());
  }
  // TempoChanged is true only when the tempo differs from the previous question's: 100, then 100
  // again, then 132.
  EXPECT_EQ(seen, (std::vector<std::pair<int, bool>>{{100, true}, {100, false}, {132, true}}));
  // A fixed tempo source takes effect on GetTempo at once, without generating a new question, and
  // reports no change.
  setup->SetTempoSource(tTempoSourceFileV7::tsFixed);
  setup->SetTempoFixed(77);
  EXPECT_EQ(generator.GetTempo(), 77);
  EXPECT_FALSE(generator.TempoChanged());
}

TEST_F(tScoreLibGeneratorTest, NoReferencesMakeNoQuestion)
{
  auto setup = tMelodyExSetup::Create(excMelodyDict);
  setup->SetMelodySource(msScoreLibrary);
  tVGMelodyScoreLib generator;
  generator.SetExerciseSetup(setup.get());
  tQuestion question;
  tWarnCatcher warnings;
  generator.GenerateQuestion(question.List, question.Event);
  // The second overload also warns, marked with "(2)", and leaves the given list as it was.
  kvEngineTest::tQuestionScore given;
  generator.GenerateQuestion(given.Voice, *given.List);
  EXPECT_EQ(question.List.Count(), 0);
  EXPECT_TRUE(warnings.Contains("tVGMelodyScoreLib.GenerateQuestion: ScoreReferenceList.Count:0"));
  EXPECT_TRUE(warnings.Contains("tVGMelodyScoreLib.GenerateQuestion: (2) ScoreReferenceList.Count:0"));
  EXPECT_EQ(generator.CurrentScoreRef(), nullptr);
  // With no score, the generator falls back to one bar, one tone and quarter notes.
  EXPECT_EQ(generator.BarCount(), 1);
  EXPECT_EQ(generator.NumTonesToEvaluate(), 1);
  EXPECT_EQ(generator.ShortestNoteValue(true), nvQuarter);
}

TEST(ScoreLibTranspositions, CandidatesKeepThePassageInRange)
{
  // Each case gives the passage's highest and lowest tones, the allowed range and the base
  // transposition. The candidates are the base plus whole octaves. For the second case, -24 would
  // give 36..43, below 48, and +24 would give 84..91, above 84, so only -12, 0 and 12 remain.
  const struct
  {
    int Highest, Lowest, Low, High, Base;
    std::vector<int> Expected;
  } cases[] = {
      {79, 55, 60, 72, 0, {0}},           // nothing fits: the smallest miss (-12 against -17, -19)
      {67, 60, 48, 84, 0, {-12, 0, 12}},  // every octave that fits
      {74, 67, 65, 84, 5, {5}},           // G major melody asked in C
      {100, 20, 60, 72, 0, {-24}},        // far too wide: misses tie, the first (lowest) wins
  };
  for (const auto& c : cases)
    EXPECT_EQ(tVGMelodyScoreLib::GetPossibleTranspositions(c.Highest, c.Lowest, c.Low, c.High, c.Base), c.Expected)
        << c.Highest << " " << c.Lowest;
  // The step from the first pitch class to the second is folded by octaves into -6..6. For
  // example, 0 to 7 is +7, which folds to -5. A step of exactly six keeps its sign: 2 to 8 gives
  // 6, and 8 to 2 gives -6.
  EXPECT_EQ(tVGMelodyScoreLib::TransposeBase(0, 7), -5);
  EXPECT_EQ(tVGMelodyScoreLib::TransposeBase(2, 8), 6);
  EXPECT_EQ(tVGMelodyScoreLib::TransposeBase(8, 2), -6);
}

}  // namespace
