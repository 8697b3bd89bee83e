// A mixed course with everything a course file carries, saved as a file and loaded into a new
// course, whose lesson then drives an exercise.

#include "courses/kvCourseModelFixtures.h"

#include "exercises/kvExcTestEnv.h"
#include "foundation/uOSCommon_Paths.h"

#include <QDir>
#include <QFileInfo>

using namespace kvCourseTest;

namespace {

// Uses the shared course fixture unchanged; fRoot from it supplies the file paths below.
class tCourseEndToEndTest : public tCourseTest
{};

// Builds a course of two modules: module 0 holds an instruction lesson and a chord lesson, and
// module 1 holds a dictation lesson. It also gives the course its own tone library, a two-score
// library and a text asset. Score IDs are appended to aScoreIDs in creation order, so index i
// belongs to "Tune i+1".
std::unique_ptr<tFileCourse> MixedCourse(std::vector<int64_t>& aScoreIDs)
{
  auto course = std::make_unique<tFileCourse>();
  course->Header().InitNewCourse("Teacher");
  course->Header().fTitle = "Ear training, book 1";
  course->Header().fDescription = "Chords, melodies and a word first.";
  course->GetModuleList(tExerciseID::excNone)
      .AddModule(std::make_unique<tCourseModule>(0, tExerciseID::excNone, "Start"));
  // The second module is left untitled; after loading it reads back as "Module 2".
  course->GetModuleList(tExerciseID::excNone).AddModule(std::make_unique<tCourseModule>(1, tExerciseID::excNone, ""));

  // The course's own tone library with a custom chord.
  auto library = std::make_unique<tToneLibrary>();
  AddCustomChord(*library, 256, "Odd triad");
  // Taken before the move: the course receives the library object itself, and the chord lesson
  // below is pointed at this list.
  tToneDefinitionList* chords = library->Chords();
  course->SetOwnToneLibrary(std::move(library));

  auto intro = tCourseLesson::CreateForExercise(tExerciseID::excNone);
  intro->SetTitle("Welcome");
  intro->SetDescription("Read this first.");
  intro->SetOption(tLessonOption::loInstructionLesson, true);
  intro->SetModuleIndex(0);
  course->AddLesson(std::move(intro));

  auto chord = tCourseLesson::CreateForExercise(tExerciseID::excChordId);
  // Points the lesson at the course's own chord list rather than the program's, which is where
  // chord 256 lives.
  chord->ExSetup()->AsChord()->SetOwnToneDefinitionList(chords);
  // Checks chord 0 and the custom chord 256; the loaded lesson must report both.
  chord->ExSetup()->AsChord()->SetCheckedID(0, true);
  chord->ExSetup()->AsChord()->SetCheckedID(256, true);
  chord->SetQuestionsInLesson(15);
  chord->SetResultCorrectLevel(80);
  chord->SetResultFailLevel(55);
  chord->SetOption(tLessonOption::loAdaptiveQuestions, true);
  chord->SetOption(tLessonOption::loSaveVoiceList, true);
  chord->SetModuleIndex(0);
  course->AddLesson(std::move(chord));

  auto scores = std::make_unique<tStreamScoreLib>();
  auto dictation = tCourseLesson::CreateForExercise(tExerciseID::excMelodyDict);
  // The melodies come from the course's score library, so after loading the references added below
  // must resolve there.
  dictation->ExSetup()->AsScoreLib()->SetMelodySource(tMelodySource::msScoreLibrary);
  for (int i = 0; i < 2; ++i) {
    auto score = MakeScore(QStringLiteral("Tune %1").arg(i + 1), 0x700 + i, 46010.0 + i);
    AddReference(*dictation->ExSetup(), score.get());
    aScoreIDs.push_back(score->UniqueId());
    scores->ScoreList().Add(std::move(score));
  }
  dictation->SetTitle("Two tunes");
  dictation->SetModuleIndex(1);
  course->AddLesson(std::move(dictation));
  // Installed after the lessons that refer to its scores; the loader has to restore the same links
  // from the file.
  course->SetScoreLibrary(std::move(scores));

  course->Header().fAssets = std::make_unique<tCourseAssets>();
  QByteArray text("book-1");
  QBuffer textStream(&text);
  textStream.open(QIODevice::ReadOnly);
  // Stores "book-1" as the course's unique-ID text asset, which is read back through
  // GetAssetString at the end of the test.
  course->Header().fAssets->LoadAssetFromStream(CourseAssetName(tCourseAssetStrIndex::casUniqueId),
                                                tAssetDataType::atTXT, &textStream);
  return course;
}

}  // namespace

TEST_F(tCourseEndToEndTest, AMixedCourseSurvivesItsFileAndDrivesAnExercise)
{
  std::vector<int64_t> scoreIDs;
  auto course = MixedCourse(scoreIDs);
  const QString path = fRoot->FilePath("Courses/book1.tut");
  ASSERT_TRUE(QDir().mkpath(fRoot->FilePath("Courses")));
  // Writes the lv71 layout, whose file begins with the outer ID "KC71".
  ASSERT_TRUE(course->SaveToFile(path, tLessonVersion::lv71));
  ASSERT_TRUE(ReadFileBytes(path).startsWith("KC71"));

  // The program's own library knows no chord 256.
  gToneLibrary = std::make_unique<tToneLibrary>();
  // Loaded after the global library was replaced, so any definition of chord 256 can only come
  // from the file.
  tFileCourse loaded;
  tLessonVersion version{};
  ASSERT_TRUE(loaded.LoadFromFile(path, version));
  EXPECT_EQ(version, tLessonVersion::lv71);
  EXPECT_EQ(loaded.Header().fTitle, "Ear training, book 1");
  EXPECT_EQ(loaded.Header().fDescription, "Chords, melodies and a word first.");
  // The saved ID must match both through a full load and through the header-only reader on the
  // next line.
  EXPECT_EQ(loaded.Header().GetUniqueCourseID(), course->Header().GetUniqueCourseID());
  EXPECT_EQ(tCourseHeader::GetUniqueCourseIDFromFile(path), course->Header().GetUniqueCourseID());
  EXPECT_EQ(loaded.GetFilePath(), path);

  const tCourseModuleList& list = loaded.GetModuleList(tExerciseID::excNone);
  const tCourseModuleList& original = course->GetModuleList(tExerciseID::excNone);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list[0]->GetTitle(), "Start");
  EXPECT_EQ(list[1]->GetTitle(), "Module 2");
  for (int m = 0; m < 2; ++m) {
    ASSERT_EQ(list[m]->Count(), original[m]->Count());
    for (int l = 0; l < list[m]->Count(); ++l) {
      // IsEqual compares lesson content and titles are checked separately; a failure prints the
      // module and lesson index.
      EXPECT_TRUE(list[m]->Items(l)->IsEqual(*original[m]->Items(l))) << m << "." << l;
      EXPECT_EQ(list[m]->Items(l)->GetTitle(), original[m]->Items(l)->GetTitle()) << m << "." << l;
    }
  }

  // The chord lesson uses the course's own list, which holds the custom chord.
  tCourseLesson* chordLesson = list[0]->Items(1);
  ASSERT_NE(loaded.OwnToneLibrary(), nullptr);
  const tChordExSetup* chord = chordLesson->ExSetup()->AsChord();
  // Pointer identity: the lesson uses the loaded course's own list, not the global one.
  EXPECT_EQ(chord->GetToneDefinitionList(), loaded.OwnToneLibrary()->Chords());
  EXPECT_EQ(chord->CheckedIDlist().Values(), original[0]->Items(1)->ExSetup()->AsChord()->CheckedIDlist().Values());
  EXPECT_TRUE(chord->GetCheckedID(256));
  EXPECT_EQ(loaded.OwnToneLibrary()->Chords()->GetDefinedByIDStatic(256).Name, "Odd triad");
  EXPECT_FALSE(gToneLibrary->Chords()->Exists(256));

  // The dictation lesson's references are resolved in the course's own score list.
  const tLessonScoreRefList& references = list[1]->Items(0)->ExSetup()->AsScoreLib()->ScoreReferenceList();
  ASSERT_EQ(references.Count(), 2);
  ASSERT_NE(loaded.ScoreLibrary(), nullptr);
  for (int i = 0; i < 2; ++i) {
    ASSERT_NE(references[i]->Score(), nullptr);
    EXPECT_EQ(references[i]->Score()->UniqueId(), scoreIDs[size_t(i)]);
    // Each reference resolves to the very score object that the loaded library holds.
    EXPECT_EQ(references[i]->Score(), loaded.ScoreLibrary()->GetScoreByUniqueID(scoreIDs[size_t(i)], false));
  }
  ASSERT_NE(loaded.Header().fAssets, nullptr);
  EXPECT_EQ(loaded.Header().fAssets->GetAssetString(tCourseAssetStrIndex::casUniqueId), "book-1");

  // The lesson given to an exercise: count, levels and options through iCourseLesson.
  using namespace kvExcTest;
  // Sets up the paths and the settings directory so that the test user can store and reload its
  // settings.
  gPath.Init();
  QDir().mkpath(QFileInfo(gPath.SettingFile()).path());
  tFixedWorkArea workArea;
  tTestLoginUser user;
  // Sound effects are turned off so the exercise plays nothing.
  user.Settings().D.Wave.SoundeffectsEnabled = false;
  ASSERT_TRUE(user.StoreAndReload());
  // The global user and kernel are swapped for test objects, and the saved values are put back at
  // the end, after the exercise is gone.
  iExcLoginUser* savedUser = SetExcLoginUser(&user);
  tFakeKernel kernel;
  iExcKernel* savedKernel = SetExcKernel(&kernel);
  {
    tExerciseSharedRessources shared;
    auto exercise = tExcBase::Create<tTestChordExc>(tExerciseID::excChordId,
                                                    tExerciseProperties{tExerciseProperty::epMultipleChoiceExercise});
    exercise->SetSharedRessources(&shared);
    exercise->SetLesson(chordLesson);
    // The exercise works on the lesson's own setup object, and its stats take the question count
    // and levels from the lesson.
    EXPECT_EQ(exercise->ExerciseSetup(), chordLesson->ExSetup());
    EXPECT_EQ(exercise->Stats().QuestionsInLesson, 15);
    EXPECT_EQ(exercise->Stats().ResultCorrectLevel, 80);
    EXPECT_EQ(exercise->Stats().ResultFailLevel, 55);
    // Destroyed before the globals are restored, so its teardown still sees the test kernel and
    // user.
    exercise.reset();
  }
  SetExcKernel(savedKernel);
  SetExcLoginUser(savedUser);
}
