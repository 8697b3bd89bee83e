// How fast a course file is written and read, beside hashing the same bytes (the trailer's own
// cost, the floor of any reader that checks it).
//
// The course: organised by exercise, 14 exercise lists of 3 modules of 5 lessons (210 lessons),
// every rhythm and melody lesson referring to two of 20 library scores, so the file carries the
// score list ("KS75") and the score database ("KVMD") besides the header and the lessons.

#include "courses/uCourse.h"
#include "foundation/uMurmurHash3.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uStoredSeeds.h"
#include "library/uLessonScoreRefs.h"
#include "library/uScoreLibrary_Stream.h"
#include "score/uSheet.h"
#include "score/uVoiceLists.h"
#include "setup/uExSetup.h"
#include "theory/uToneLibrary.h"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Times saving a 210-lesson course to memory and loading it back, against hashing the same bytes.
// MakeCourse builds the course once through Course(): 14 exercise lists of 3 modules of 5 lessons,
// plus a library of 20 scores that the score-library lessons refer to. Saved() writes that course
// into a buffer, and both the load and the hash benchmarks read from its bytes. main sets up
// private data and config folders and a tone library before any benchmark runs, and resets the
// tone library afterwards.
constexpr int cModulesPerList = 3;
constexpr int cLessonsPerModule = 5;
constexpr int cScores = 20;

std::unique_ptr<tLibScore> MakeScore(tStreamScoreLib& aLibrary, int aIndex)
{
  tVoiceListEdit music(false);
  music.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
  auto* voice = new tVoiceStaff(true, tVoiceRole::vrQuestion, QStringLiteral("melody"));
  music.Add(voice);
  voice->SetStaffDestStave(0);
  voice->SetVisible(true);
  for (int i = 0; i < 32; ++i) {
    auto* note = new tNote();
    note->SetRhythmProperties(tNoteValue::nvQuarter, tNoteType::ntNormal, false);
    // Each tone stays within one octave above 60; for score 3, note 2 gives 60 + 13 % 12 = 61.
    note->SetTone(60 + (aIndex + i * 5) % 12);
    voice->AddMonophonicNote(note);
  }
  auto score = aLibrary.CreateNewScore();
  score->SetTitle(QStringLiteral("Tune %1").arg(aIndex));
  score->SetTimeStamp(46000.0 + aIndex);
  score->AssignVoiceList(&music);
  // The hash is taken over the blob as it stands after the voice list has been assigned.
  score->SetBlobHash(tLibScore::HashBlob(score->BlobBytes()));
  return score;
}

std::unique_ptr<tFileCourse> MakeCourse()
{
  auto course = std::make_unique<tFileCourse>();
  course->Header().InitNewCourse(QStringLiteral("Bench"));
  course->Header().fOrganizeType = tOrganizeType::ttOrganizeByExercise;
  course->Header().fTitle = QStringLiteral("A full course");
  course->Header().fLockCourseID = true;
  auto scores = std::make_unique<tStreamScoreLib>();
  std::vector<tLibScore*> all;
  for (int i = 0; i < cScores; ++i) {
    auto score = MakeScore(*scores, i);
    // These raw pointers stay valid after the move into ScoreList and later into the course,
    // because moving a unique_ptr does not move the object it owns.
    all.push_back(score.get());
    scores->ScoreList().Add(std::move(score));
  }
  int next = 0;
  for (int e = 1; e <= Ord(tExerciseID::excMelodyImit); ++e) {
    const tExerciseID exercise = EnumFromOrd<tExerciseID>(e);
    tCourseModuleList& list = course->GetModuleList(exercise);
    for (int m = 0; m < cModulesPerList; ++m) {
      list.AddModule(std::make_unique<tCourseModule>(m, exercise, QStringLiteral("Module %1").arg(m + 1)));
      for (int l = 0; l < cLessonsPerModule; ++l) {
        auto lesson = tCourseLesson::CreateForExercise(exercise);
        lesson->SetTitle(QStringLiteral("Lesson %1.%2").arg(m + 1).arg(l + 1));
        lesson->SetDescription(QStringLiteral("Listen carefully, then answer.\nTake your time."));
        // Only lessons whose setup is a tScoreLibExSetup get score references; the other lessons
        // carry none.
        if (tScoreLibExSetup* setup = dynamic_cast<tScoreLibExSetup*>(lesson->ExSetup())) {
          setup->SetMelodySource(tMelodySource::msScoreLibrary);
          for (int k = 0; k < 2; ++k) {
            // References cycle through the 20 scores two at a time: the first such lesson gets 0
            // and 1, the tenth gets 18 and 19, and the eleventh starts again at 0 and 1.
            tLibScore* score = all[size_t(next++ % cScores)];
            setup->ScoreReferenceList().Add(
                tLessonScoreReference::CreateFromScore(score, setup->ScoreReferenceList().ScoreRefConfig()));
          }
        }
        lesson->SetModuleIndex(int16_t(m));
        course->AddLesson(std::move(lesson));
      }
    }
  }
  // The library is handed to the course only after every reference to its scores has been created.
  course->SetScoreLibrary(std::move(scores));
  return course;
}

tFileCourse& Course()
{
  static std::unique_ptr<tFileCourse> course = MakeCourse();
  return *course;
}

// The course is serialised to an in-memory QBuffer, so no disk access is involved. The returned
// bytes are what the load and hash benchmarks read.
QByteArray Saved()
{
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  Course().SaveCourseToStream(buffer, tLessonVersion::lv71);
  return buffer.data();
}

void BM_Save(benchmark::State& aState)
{
  int64_t bytes = 0;
  for (auto _ : aState) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    if (!Course().SaveCourseToStream(buffer, tLessonVersion::lv71))
      aState.SkipWithError("save failed");
    // Only the size from the last iteration is kept; it sets the file_bytes counter and the byte
    // rate.
    bytes = buffer.data().size();
  }
  aState.counters["file_bytes"] = double(bytes);
  aState.SetBytesProcessed(aState.iterations() * bytes);
}

void BM_Load(benchmark::State& aState)
{
  const QByteArray file = Saved();
  for (auto _ : aState) {
    // QBuffer needs a non-const QByteArray pointer, and file is const. Copying a QByteArray is
    // implicitly shared, so the copy costs little until something writes to it.
    QByteArray copy = file;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    tFileCourse course;
    // Filled by the load with the version the stream reports.
    tLessonVersion version{};
    if (!course.LoadCourseFromStream(buffer, version))
      aState.SkipWithError("load failed");
  }
  aState.SetBytesProcessed(aState.iterations() * file.size());
}

// The reference: the trailer's hash over the same bytes.
void BM_HashSameBytes(benchmark::State& aState)
{
  const QByteArray file = Saved();
  for (auto _ : aState) {
    uint32_t hash = 0;
    // The hash covers every byte except the final four, using the course trailer's seed.
    benchmark::DoNotOptimize(MurmurHash3_x86_32(file.constData(), int32_t(file.size() - 4), hash, cCourseTrailerSeed));
  }
  aState.SetBytesProcessed(aState.iterations() * file.size());
}

BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HashSameBytes)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
  // A data root of its own: the score database of a course is a private temporary file.
  QTemporaryDir root;
  qputenv("XDG_DATA_HOME", (root.path() + "/data").toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", (root.path() + "/config").toLocal8Bit());
  // The offscreen platform lets QGuiApplication start without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  gPath.Init();
  SetScreenScale(1.0);
  // Chord-progression lessons use the program's custom progressions: the file carries them.
  gToneLibrary = std::make_unique<tToneLibrary>();
  benchmark::Initialize(&argc, argv);
  // An unknown command-line argument ends the run with exit code 1 before any benchmark starts.
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The global tone library is released before the application object goes out of scope.
  gToneLibrary.reset();
  return 0;
}
