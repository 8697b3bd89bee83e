// The texts of the setup screen's rows: the score list's summary, the key and root lists and when
// they give way to the mode's text, the tempo of library melodies, the tonic when it is off.
#include "screens/setup/uVMExSetup.h"

#include "foundation/uProgStr.h"
#include "library/uLessonScoreRefs.h"
#include "library/uScoreLibrary.h"
#include "theory/uKey.h"
#include "theory/uToneLibrary.h"
#include "users/uEnumString.h"

#include <gtest/gtest.h>

namespace {

using enum tExSetupSettingID;

// Each test gets a fresh fixture, so fScores and fMain start empty, and SetUp runs before the test
// body reads any row text.
class tVMExSetupTextsTest : public ::testing::Test
{
protected:
  // Every expected string below that holds a question count, the random-order note, "Off" or the
  // score-tempo text is built from the program strings set here, so the row texts are checked
  // against known wording.
  void SetUp() override
  {
    for (auto [id, text] : std::initializer_list<std::pair<int, const char*>>{{246, "%d question"},
                                                                              {247, "%d questions"},
                                                                              {1954, "random order"},
                                                                              {388, "Off"},
                                                                              {1949, "Tempo of the score"}})
      gProgStr.SetLines(id, text);
  }
  tLibScore* Score(const QString& aTitle)
  {
    // The scores are owned by fScores, and the references only hold raw pointers to them. A vector
    // of unique_ptr keeps each score at its address when the vector grows, so pointers handed out
    // by earlier calls stay valid for the whole test.
    fScores.push_back(std::make_unique<tLibScore>("me", "", aTitle, "", 0, tScaleMode::roMajor, 100,
                                                  tTimeSignatureIndex::ts4_4, false, 1, 4));
    return fScores.back().get();
  }
  // References to the scores, with their ids.
  void SetReferences(tScoreLibExSetup& aSetup, const std::vector<std::pair<int64_t, tLibScore*>>& aRefs)
  {
    tLessonScoreRefList& list = aSetup.ScoreReferenceList();
    // Clearing first makes each case replace the previous case's references instead of appending
    // to them.
    list.Clear();
    for (auto [id, score] : aRefs) {
      auto ref = list.CreateScoreRef();
      // The id and the score are set independently, so two references can share an id and score,
      // as in the "one distinct score" case. A reference can also carry an id with no score when
      // nullptr is passed.
      ref->SetScoreID(id);
      ref->SetScore(score);
      list.Add(std::move(ref));
    }
  }

  // Members are destroyed in reverse order of declaration, so fMain goes before the scores it may
  // have seen.
  std::vector<std::unique_ptr<tLibScore>> fScores;
  tVMExSetupMain fMain;
};

TEST_F(tVMExSetupTextsTest, TheScoreListSummary)
{
  auto setup = tExSetupBase::CreateType(tExerciseID::excMelodyDict);
  tScoreLibExSetup& lib = *setup->AsScoreLib();
  struct tCase
  {
    const char* Name;
    std::vector<std::pair<int64_t, tLibScore*>> Refs;
    bool FirstIsSample, Random;
    QString Expected;
  };
  // The same score is used twice under one id, so the summary can name a title for a list of two
  // references.
  tLibScore* etude = Score("Etude");
  // With a sample first, one reference is not a question. Three references give 2 questions, and
  // two give 1 question, which reads in the singular and, as expected here, without the order note
  // although Random is set. A single named title is appended only when every reference points to
  // that score.
  const std::vector<tCase> cases{
      {"one sample only", {{1, Score("A")}}, true, false, "0 questions - \"A\""},
      {"one sample without its score", {{1, nullptr}}, true, false, "0 questions"},
      {"a sample and two, random",
       {{1, Score("A")}, {2, Score("B")}, {3, Score("C")}},
       true,
       true,
       "2 questions (random order)"},
      {"one question", {{1, Score("A")}, {2, Score("B")}}, true, true, "1 question"},
      {"one distinct score", {{7, etude}, {7, etude}}, false, false, "2 questions - \"Etude\""},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    SetReferences(lib, c.Refs);
    lib.SetFirstIsSample(c.FirstIsSample);
    lib.SetRandomOrder(c.Random);
    // In course-editor mode the view model edits the setup itself, so the edits made to lib before
    // each call are what it reads.
    ASSERT_TRUE(fMain.PrepareToShow(setup.get(), tExSetupShowMode::exmCourseEditor));
    EXPECT_EQ(fMain.ActiveVMExSetup()->GetMasterListSettingStr(ecsLibraryQuestionList), c.Expected);
  }
}

TEST_F(tVMExSetupTextsTest, TempoAndTonicOfLibraryMelodies)
{
  auto setup = tExSetupBase::CreateType(tExerciseID::excMelodyDict);
  tScoreLibExSetup& lib = *setup->AsScoreLib();
  // The setup is bound in place, so the later edits to lib reach vm without a second
  // PrepareToShow.
  ASSERT_TRUE(fMain.PrepareToShow(setup.get(), tExSetupShowMode::exmCourseEditor));
  tVMExSetupBase& vm = *fMain.ActiveVMExSetup();
  lib.SetMelodySource(tMelodySource::msScoreLibrary);
  lib.SetTempoSource(tTempoSourceFileV7::tsScoreLib);
  EXPECT_EQ(vm.GetMasterListSettingStr(ecsTempo), "Tempo of the score");
  lib.SetTempoSource(tTempoSourceFileV7::tsFixed);
  lib.SetTempoFixed(72);
  // The expectation compares against ecsTempo as the setup reports it rather than the literal 72,
  // so the check does not depend on how that setting derives from the fixed tempo.
  EXPECT_EQ(vm.GetMasterListSettingStr(ecsTempo), QString::number(lib.GetSettingInteger(ecsTempo)));

  // Both tonic types are tried to show that once playing the tonic is off, the type no longer
  // affects the row, which reads "Off".
  for (tTonicType type : {tTonicType::tncNone, tTonicType::tncCadence}) {
    lib.SetPlayTonic(false);
    lib.SetPlayTonicType(type);
    EXPECT_EQ(vm.GetMasterListSettingStr(ecsPlayTonic), "Off");
  }
  // A melody setup's rows have no detail texts.
  EXPECT_EQ(vm.GetDetailListSettingStr(ecsTranspDefKey), QString());
}

TEST_F(tVMExSetupTextsTest, KeyAndRootListsAndWhenTheyGiveWay)
{
  auto setup = tExSetupBase::CreateType(tExerciseID::excChordId);
  tChordExSetup& chord = *setup->AsChord();
  ASSERT_TRUE(fMain.PrepareToShow(setup.get(), tExSetupShowMode::exmCourseEditor));
  tVMExSetupBase& vm = *fMain.ActiveVMExSetup();

  // Keys -6..5 in that order; key 6 is never listed.
  for (int key = -7; key <= 7; ++key)
    chord.SetKeySignatureSetting(key, false);
  // The keys are set out of order, including 6. The expected list has three entries in the order
  // -6, 0, 5.
  for (int key : {5, -6, 0, 6})
    chord.SetKeySignatureSetting(key, true);
  const tTonesNaming& naming = gTonesNaming();
  // The names read with the signs, a minor key's in lower case.
  EXPECT_EQ(vm.GetKeySignatureList(), QStringLiteral("G\u266D/e\u266D C/a B/g\u266F"));
  chord.SetRootNKey(tRootNKeyFileV7::rnkSpecificKey);
  const QString shortList = vm.GetKeySignatureList();
  // 50 characters is the length up to which both the transposition row and the key detail show the
  // list itself.
  ASSERT_LE(shortList.size(), 50);
  EXPECT_EQ(vm.GetMasterListSettingStr(ecsGRPTransposition), shortList);
  EXPECT_EQ(vm.GetDetailListSettingStr(ecsTranspDefKey), shortList);

  // Every key: the list is too long for the row, the mode's text stands instead.
  for (int key = -6; key <= 5; ++key)
    chord.SetKeySignatureSetting(key, true);
  ASSERT_GT(vm.GetKeySignatureList().size(), 50);
  EXPECT_EQ(vm.GetMasterListSettingStr(ecsGRPTransposition),
            tEnumString::RootAndKey(tRootNKeyFileV7::rnkSpecificKey, false));

  // Roots in pitch-class order, each named as the major key with that tonic.
  ASSERT_EQ(chord.KeySignaturesAsRootToneSet(), tOctaveSemiTones(0xFFF));
  EXPECT_EQ(vm.GetRootToneList(), QStringLiteral("C D\u266D D E\u266D E F G\u266D G A\u266D A B\u266D B"));
  // The root detail text is empty from 20 characters on.
  EXPECT_EQ(vm.GetDetailListSettingStr(ecsTranspDefRoot), QString());
  // Leaving only key 0 reduces the root list to one name, short enough for the detail text, which
  // is then that major key's name.
  for (int key = -6; key <= 5; ++key)
    chord.SetKeySignatureSetting(key, key == 0);
  EXPECT_EQ(vm.GetDetailListSettingStr(ecsTranspDefRoot), naming.GetKeyName(0, tScaleMode::roMajor, true));
}

TEST_F(tVMExSetupTextsTest, ChordAndMelodyRowsOfTheirOwn)
{
  gProgStr.SetLines(762, "First tone");
  gProgStr.SetLines(1929, "Last tone");
  gProgStr.SetLines(1932, "Root");
  auto melody = tExSetupBase::CreateType(tExerciseID::excMelodyDict);
  ASSERT_TRUE(fMain.PrepareToShow(melody.get(), tExSetupShowMode::exmCourseEditor));
  tVMExSetupBase& vm = *fMain.ActiveVMExSetup();
  struct tCase
  {
    tFirstLastToneLimits Limits;
    QString Expected;
  };
  // Each expected text is the label, the colon from GetColon(1), then the limit's value.
  for (const tCase& c : std::initializer_list<tCase>{
           {tFirstLastToneLimits::fltFirstToneRoot, "First tone" + gProgStr.GetColon(1) + "Root"},
           {tFirstLastToneLimits::fltLastTone135, "Last tone" + gProgStr.GetColon(1) + "1, 3, 5"}}) {
    melody->AsMelody()->SetFirstLastToneLimits(c.Limits);
    EXPECT_EQ(vm.GetMasterListSettingStr(ecsFirstLastTone), c.Expected);
  }

  auto chord = tExSetupBase::CreateType(tExerciseID::excChordId);
  ASSERT_TRUE(fMain.PrepareToShow(chord.get(), tExSetupShowMode::exmCourseEditor));
  tVMExSetupBase& cvm = *fMain.ActiveVMExSetup();
  chord->AsChord()->SetChordVoicing(tChordVoicingFileV6::cvOpen);
  EXPECT_EQ(cvm.GetMasterListSettingStr(ecsChordVoicing), tEnumString::ChordVoicing(tChordVoicingFileV6::cvOpen));
  EXPECT_EQ(cvm.GetMasterListSettingStr(ecsMultipleChoice), QString::number(chord->AsChord()->CheckedIDlist().Count()));
  chord->SetSettingChecked(ecsCommonTone, false);
  EXPECT_EQ(cvm.GetMasterListSettingStr(ecsCommonTone), "Off");
  // Settings without a rule have no text.
  EXPECT_EQ(cvm.GetMasterListSettingStr(ecsCustomRangeHi), QString());
}

}  // namespace

TEST_F(tVMExSetupTextsTest, ACustomPitchRangeNamesItsEnds)
{
  auto setup = tExSetupBase::CreateType(tExerciseID::excMelodyDict);
  ASSERT_TRUE(fMain.PrepareToShow(setup.get(), tExSetupShowMode::exmCustomView));
  tVMExSetupBase& vm = *fMain.ActiveVMExSetup();
  // In custom-view mode the screen edits its own copy, not setup, so the test reaches that copy
  // through ExerciseSetup to change what the row reads.
  auto* pitch = dynamic_cast<tPitchExSetup*>(vm.ExerciseSetup());  // the copy the screen edits
  ASSERT_NE(pitch, nullptr);
  pitch->SetToneRangeOption(tToneRangeOption::trCustom);
  pitch->SetToneRangeCustom(tPitchRangeFileV6{49, 70});
  // The custom ends 49 and 70 follow the option's name and are written with flat signs.
  EXPECT_EQ(vm.GetMasterListSettingStr(ecsPitchRange),
            tEnumString::ToneRangeOption(tToneRangeOption::trCustom) + " D\u266D3 - B\u266D4");
  // The first enumerator stands for any predefined range. The assert guards the case against it
  // being the custom one.
  const tToneRangeOption other = tToneRangeOption(0);
  ASSERT_NE(other, tToneRangeOption::trCustom);
  pitch->SetToneRangeOption(other);
  // A range of its own names its ends with the signs too: "[D3-C#5]" as written reads with a sharp.
  const QString written = tEnumString::ToneRangeOption(other);
  // Every '#' in the option's written text is expected to come back as the sharp sign.
  EXPECT_EQ(vm.GetMasterListSettingStr(ecsPitchRange), QString(written).replace(u'#', QChar(0x266F)));
  pitch->SetToneRangeOption(tToneRangeOption::tr2octaves);
  const QString twoOctaves = tEnumString::ToneRangeOption(tToneRangeOption::tr2octaves);
  ASSERT_TRUE(twoOctaves.endsWith(QStringLiteral("[D3-C#5]"))) << twoOctaves.toStdString();
  // chopped(3) drops "#5]" from the end "[D3-C#5]", and "♯5]" is appended, so the expected text
  // ends "[D3-C♯5]" with only the sign swapped.
  EXPECT_EQ(vm.GetMasterListSettingStr(ecsPitchRange), twoOctaves.chopped(3) + QStringLiteral("\u266F5]"));
}
