// The lesson introduction of a 5-bar melody dictation lesson: the view model's PrepareToShow (the
// lesson loaded into the kernel in example mode and a new example made and laid out) plus the
// frame's first paint on a 1024 x 750 host, and beside it the same example staff painted alone
// (a repaint of the staff widget at the frame's size).
//
// The kernel runs with a local login user in a temporary data folder and the MIDI player on a
// recording port (nothing sounds). Run from a Release tree: build/rel/bench/bench_lessonintro
// (QT_QPA_PLATFORM=offscreen is set here).

#include "screens/lesson/frLessonIntro.h"
#include "screens/lesson/uVMLessonIntro.h"
#include "controls/uCtrlBase.h"
#include "courses/uCourse.h"
#include "courses/uCourseHooks.h"
#include "foundation/uOSCommon_Paths.h"
#include "glyphs/uTruetype.h"
#include "kernel/uKorKernel.h"
#include "notation/uInstStaff.h"
#include "score/uSheet.h"
#include "setup/uExSetup.h"
#include "sound/kvFakeMidiSystem.h"
#include "sound/uMidiDevices.h"
#include "sound/uMidiPlayer.h"
#include "sound/uProfiles.h"
#include "users/uClientSettings.h"
#include "users/uCourseMode.h"
#include "users/uLogin.h"
#include "users/uLoginUser.h"
#include "users/uUserSettings.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Everything the introduction meets at run time, made once for the whole run.
struct tIntroWorld
{
  tIntroWorld()
  {
    for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "HOME"}) {
      const QString path = Root.filePath(QString::fromLatin1(name));
      QDir().mkpath(path);
      qputenv(name, path.toLocal8Bit());
    }
    RegisterMusicFonts(QStringLiteral(KV_FONTS_DIR));
    gPath.Init();
    SetScreenScale(1.0);
    Midi.fOutputs = {{"Synth", true}};
    Devices = std::make_unique<tMidiDevices>(Root.path() + "/", Root.path() + "/", QString(), nullptr);
    Profiles = std::make_unique<tProfiles>();
    Player = std::make_unique<tMidiPlayer>(false);
    InstallCourseHooks();
    gClientSettings = std::make_unique<tClientSettings>();
    gUserSettings = std::make_unique<tUserSettings>();
    gLocalUsers = std::make_unique<tMainUserFileList>(nullptr, gPath.UserIndexFile(), gPath.ResultsIndexFile(),
                                                      gPath.UsersFolder());
    gLocalUsers->PerformLocalAutoLogin();
    WriteCourse();
    Kernel = std::make_unique<tKorKernel>();
    Kernel->AfterLogin();
    Kernel->SetMode(int(Ord(tExerciseID::excMelodyDict)), true, false);
    Host.resize(1024, 750);
    Host.show();
    tLessonIntroFrame::CreateShow(&Host, false);
    Frame = tLessonIntroFrame::Instance();
    Frame->SetAnimationFinished(true, QStringLiteral("bench"));
  }
  ~tIntroWorld()
  {
    FreeLessonIntroFrame();
    Kernel.reset();
    gLocalUsers.reset();
    gUserSettings.reset();
    gClientSettings.reset();
    UnInstallCourseHooks();
    Player.reset();
    Profiles.reset();
    Devices.reset();
  }

  // One module with a melody dictation lesson of five generated bars.
  void WriteCourse()
  {
    tFileCourse course;
    course.Header().InitNewCourse("Teacher");
    course.Header().fTitle = "Melodies";
    course.GetModuleList(tExerciseID::excNone)
        .AddModule(std::make_unique<tCourseModule>(0, tExerciseID::excNone, QStringLiteral("Module 1")));
    auto lesson = tCourseLesson::CreateForExercise(tExerciseID::excMelodyDict);
    lesson->SetTitle(QStringLiteral("Five bars"));
    lesson->SetModuleIndex(0);
    if (auto* setup = dynamic_cast<tMelodyExSetup*>(lesson->ExSetup())) {
      setup->SetMelodySource(tMelodySource::msGeneratedPitchRhythm);
      setup->SetBarCount(5);
    }
    course.AddLesson(std::move(lesson));
    const QString path = Root.filePath(QStringLiteral("melodies.tut"));
    course.SaveToFile(path, tLessonVersion::lv71);
    gLocalUsers->LoginUser()->CourseMode().SetUserAssignedCourse(path);
  }

  QTemporaryDir Root;
  tFakeMidiSystem Midi;
  std::unique_ptr<tMidiDevices> Devices;
  std::unique_ptr<tProfiles> Profiles;
  std::unique_ptr<tMidiPlayer> Player;
  std::unique_ptr<tKorKernel> Kernel;
  QWidget Host;
  tLessonIntroFrame* Frame = nullptr;
};

// Made on first use, freed before the application object.
std::unique_ptr<tIntroWorld> gWorld;

tIntroWorld& World()
{
  if (!gWorld)
    gWorld = std::make_unique<tIntroWorld>();
  return *gWorld;
}

// PrepareToShow and the first paint of the whole frame.
void BM_PrepareAndFirstPaint(benchmark::State& aState)
{
  tIntroWorld& world = World();
  int bars = 0;
  for (auto _ : aState) {
    world.Frame->VMLessonIntro().PrepareToShow();
    QPixmap pixmap = world.Host.grab();
    benchmark::DoNotOptimize(pixmap);
    bars = world.Frame->VMLessonIntro().QuestionVoiceList()->BarCount();
  }
  aState.counters["bars"] = bars;
}
BENCHMARK(BM_PrepareAndFirstPaint)->Unit(benchmark::kMillisecond);

// The reference: the same example staff painted alone.
void BM_StaffPaintAlone(benchmark::State& aState)
{
  tIntroWorld& world = World();
  world.Frame->VMLessonIntro().PrepareToShow();
  tInstStaff* staff = world.Frame->Staff;
  for (auto _ : aState) {
    QPixmap pixmap = staff->grab();
    benchmark::DoNotOptimize(pixmap);
  }
  aState.counters["bars"] = world.Frame->VMLessonIntro().QuestionVoiceList()->BarCount();
}
BENCHMARK(BM_StaffPaintAlone)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("JACK_NO_START_SERVER", "1");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  gWorld.reset();
  return 0;
}
