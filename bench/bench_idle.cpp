// What the program costs at rest: the whole program block runs offscreen over the program folder the
// build stages, to the home screen (and, in the second case, on through a one-lesson course of the
// command line to its exercise screen, no question asked yet); once start-up has settled, the
// process's CPU time (getrusage: every thread, user and system) over the next 10 s of idle is
// reported as a share of one core, with the number of timer events the main thread delivered.
// The reference, in the same run: a bare main window of the program's first size, idle as long.
//
// The program folder must be staged as scripts/run stages it (answer sounds, sound banks):
//   scripts/stage build/rel/Korvane
// A message box during the run fails it (it would hold the event loop). KV_IDLE_DETAILS=1 prints
// which objects received the timer events.

#include "app/foExerciseContents.h"
#include "app/foMain.h"
#include "screens/home/frHomeScreen.h"
#include "screens/lesson/frLessonIntro.h"
#include "app/uProgramBlock.h"
#include "controls/uCtrlBtnHost.h"
#include "controls/uCustomListBoxItems.h"
#include "courses/uCourse.h"
#include "exercises/uExcBase.h"
#include "exercises/uExcList.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "kernel/uKorKernel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest/QTest>
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Start-up has settled once the home screen's one-time hint has slid in (6 s) and gone again (12 s).
constexpr int cSettleMS = 15000;
// Length of the measured rest, which begins only after cSettleMS has passed.
constexpr int cIdleMS = 10000;

// The data, config and cache locations and HOME all point into aDir, so the program reads and
// writes only there and starts with an empty user state.
void UseRoot(const QTemporaryDir& aDir)
{
  qputenv("XDG_DATA_HOME", aDir.filePath("data").toUtf8());
  qputenv("XDG_CONFIG_HOME", aDir.filePath("config").toUtf8());
  qputenv("XDG_CACHE_HOME", aDir.filePath("cache").toUtf8());
  qputenv("HOME", aDir.path().toUtf8());
}

// Sums user and system time of every thread: utime 1.2 s and stime 0.3 s give 1.5; the microsecond
// parts are added before dividing, so their sum may exceed one second.
double CpuSeconds()
{
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Counts the timer events the main thread delivers (and, for the details, to which objects).
class tTimerCounter : public QObject
{
public:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override
  {
    // Installed on the application, the filter sees events only for objects of the main thread;
    // only timer events are counted, and only while fCounting is set.
    if (fCounting && aEvent->type() == QEvent::Timer) {
      ++fCount;
      if (fDetails) {
        QString who = QString::fromLatin1(aWatched->metaObject()->className());
        if (!aWatched->objectName().isEmpty())
          who += QLatin1Char(' ') + aWatched->objectName();
        if (const auto* timer = qobject_cast<const QTimer*>(aWatched))
          who += QStringLiteral(" (every %1 ms%2)").arg(timer->interval()).arg(timer->isSingleShot() ? ", once" : "");
        // Each parent's class name is appended, until the text reaches 200 characters, so equal
        // timers under different owners are counted apart.
        for (QObject* parent = aWatched->parent(); parent && who.size() < 200; parent = parent->parent())
          who += QStringLiteral(" < ") + QString::fromLatin1(parent->metaObject()->className());
        ++fBy[who.toStdString()];
      }
    }
    // The event is always passed on, never swallowed, so counting does not change what the program
    // does.
    return QObject::eventFilter(aWatched, aEvent);
  }
  bool fCounting = false;
  // Read once when the counter is made; set KV_IDLE_DETAILS to any non-empty value to get the
  // breakdown.
  bool fDetails = !qEnvironmentVariableIsEmpty("KV_IDLE_DETAILS");
  long fCount = 0;
  std::map<std::string, long> fBy;
};

// Per thread of the process: its name, how often it went to sleep and its CPU ticks (for the
// details).
struct tThreadSample
{
  std::string Name;
  long Switches = 0;
  long Ticks = 0;
};

// Reads Linux's /proc/self/task, one directory per thread named by its id.
std::map<int, tThreadSample> SampleThreads()
{
  std::map<int, tThreadSample> threads;
  const QDir tasks(QStringLiteral("/proc/self/task"));
  for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    tThreadSample sample;
    QFile comm(tasks.filePath(tid + "/comm"));
    if (comm.open(QIODevice::ReadOnly))
      sample.Name = comm.readAll().trimmed().toStdString();
    QFile status(tasks.filePath(tid + "/status"));
    if (status.open(QIODevice::ReadOnly))
      for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("voluntary_ctxt_switches:"))
          sample.Switches = line.mid(24).trimmed().toLong();
    QFile stat(tasks.filePath(tid + "/stat"));
    if (stat.open(QIODevice::ReadOnly)) {
      const QByteArray text = stat.readAll();
      // Splitting after the last ')' and its space skips the thread name, which may itself hold
      // spaces; the field list then starts at the state, so indices 11 and 12 are utime and stime
      // in clock ticks.
      const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
      if (fields.size() > 12)
        sample.Ticks = fields[11].toLong() + fields[12].toLong();
    }
    threads[tid.toInt()] = sample;
  }
  return threads;
}

void PrintThreadDetails(const std::map<int, tThreadSample>& aBefore, const std::map<int, tThreadSample>& aAfter)
{
  for (const auto& [tid, after] : aAfter) {
    const auto before = aBefore.find(tid);
    // A thread missing from aBefore counts from zero and is marked new; a thread that ended during
    // the rest is not printed.
    const long switches = after.Switches - (before != aBefore.end() ? before->second.Switches : 0);
    const long ticks = after.Ticks - (before != aBefore.end() ? before->second.Ticks : 0);
    if (switches > 0 || ticks > 0)
      std::fprintf(stderr, "  thread %d %-16s %6ld wake-ups %4ld ticks%s\n", tid, after.Name.c_str(), switches, ticks,
                   before == aBefore.end() ? " (new)" : "");
  }
}

// Message boxes are noted instead of shown: the run fails with their text.
class tNoDialogs : public tDialogPresenter
{
public:
  // Installs itself as the dialog presenter and restores the previous one on destruction, so it
  // must outlive the whole program run.
  tNoDialogs() : fPrevious(SetDialogPresenter(this)) {}
  ~tNoDialogs() override { SetDialogPresenter(fPrevious); }
  void ShowMessage(const QString& aText, tDialogMode) override { fTexts << aText; }
  void MessageDialog(const QString& aText, tMsgDlgType, tMsgDlgButtons, tMsgDlgBtn aDefaultButton, tDialogMode,
                     tCloseDialogProc aOnClose) override
  {
    fTexts << aText;
    // Answers at once with the default button, so code waiting for the dialog's result goes on
    // instead of stalling.
    if (aOnClose)
      aOnClose(ModalResultOfButton(aDefaultButton));
  }
  void InputQuery(const QString& aCaption, const QString&, const QString& aDefaultValue, tDialogMode,
                  tCloseQueryStrEvent aOnClose) override
  {
    fTexts << aCaption;
    // A query is answered as cancelled, handing back its default value.
    if (aOnClose)
      aOnClose(false, aDefaultValue);
  }
  bool FileDialog(QWidget*, const tFileDialogRequest&, QStringList&) override { return false; }
  QStringList fTexts;

private:
  tDialogPresenter* fPrevious;
};

struct tIdleFigures
{
  // -1 means the rest was never measured; RunProgramAtRest reports that as a failure.
  double CpuSeconds = -1;
  double WallSeconds = 0;
  long TimerEvents = 0;
  QString Failure;
};

// Settles, then measures cIdleMS of rest; aDone afterwards.
void MeasureRest(tIdleFigures& aFigures, QObject* aContext, std::function<void()> aDone)
{
  // Both timers are tied to aContext, so deleting it before they fire drops the measurement;
  // aFigures is held by reference and must outlive both timers.
  QTimer::singleShot(cSettleMS, aContext, [&aFigures, aContext, aDone = std::move(aDone)] {
    // The counter, clock and thread sample are shared pointers so the inner timer's lambda keeps
    // them alive after this lambda returns.
    auto counter = std::make_shared<tTimerCounter>();
    qApp->installEventFilter(counter.get());
    counter->fCounting = true;
    const double start = CpuSeconds();
    auto wall = std::make_shared<QElapsedTimer>();
    auto threads = std::make_shared<std::map<int, tThreadSample>>();
    if (counter->fDetails)
      *threads = SampleThreads();
    wall->start();
    // CPU time and wall time are both taken as differences from the start of the rest; Report
    // divides one by the other.
    QTimer::singleShot(cIdleMS, aContext, [&aFigures, counter, start, wall, threads, aDone] {
      aFigures.CpuSeconds = CpuSeconds() - start;
      aFigures.WallSeconds = double(wall->nsecsElapsed()) / 1e9;
      if (counter->fDetails)
        PrintThreadDetails(*threads, SampleThreads());
      counter->fCounting = false;
      aFigures.TimerEvents = counter->fCount;
      // The filter goes before aDone runs, so timer events caused by closing or quitting are not
      // counted.
      qApp->removeEventFilter(counter.get());
      for (const auto& [who, count] : counter->fBy)
        std::fprintf(stderr, "  %6ld timer events: %s\n", count, who.c_str());
      aDone();
    });
  });
}

// A step of the way to the screen measured: waits until Ready holds (polled every 20 ms; the poll
// stops before the rest is measured), then runs Do.
struct tWayStep
{
  std::function<bool()> Ready;
  std::function<void()> Do;
};

class tWay
{
public:
  tWay(std::vector<tWayStep> aSteps, std::function<void(const QString&)> aFail)
      : fSteps(std::move(aSteps)), fFail(std::move(aFail))
  {
    fTimer.setInterval(20);
    // Poll runs every 20 ms on the main thread's event loop.
    QObject::connect(&fTimer, &QTimer::timeout, [this] { Poll(); });
  }
  void Start()
  {
    fClock.start();
    fTimer.start();
  }

private:
  void Poll()
  {
    if (fNext >= fSteps.size()) {
      fTimer.stop();
      return;
    }
    // The 60 s limit counts from Start for the whole way, not per step; the failure names the
    // index of the step that was waiting.
    if (fClock.elapsed() > 60000) {
      fTimer.stop();
      fFail(QStringLiteral("step %1 never became ready").arg(fNext));
      return;
    }
    if (!fSteps[fNext].Ready())
      return;
    // The step is copied and the index advanced, and after the last step the timer stopped, before
    // Do runs, so the measuring step starts its rest with no 20 ms poll left to count.
    auto step = fSteps[fNext++];
    if (fNext >= fSteps.size())
      fTimer.stop();
    step.Do();
  }
  std::vector<tWayStep> fSteps;
  std::function<void(const QString&)> fFail;
  QTimer fTimer;
  QElapsedTimer fClock;
  size_t fNext = 0;
};

void Click(QWidget* aWidget, QPoint aAt)
{
  QTest::mouseClick(aWidget, Qt::LeftButton, {}, aAt);
}

void Click(QWidget* aWidget)
{
  // Clicks the widget's centre: 100 by 40 gives (50, 20).
  Click(aWidget, QPoint(aWidget->width() / 2, aWidget->height() / 2));
}

const char* const cCourseTitle = "Idle lesson";

// One module with one five-question interval lesson; returns whether the file was saved.
bool WriteCourseFile(const QString& aPath)
{
  tFileCourse course;
  course.Header().InitNewCourse("Teacher");
  course.Header().fTitle = cCourseTitle;
  course.GetModuleList(tExerciseID::excNone)
      .AddModule(std::make_unique<tCourseModule>(0, tExerciseID::excNone, QStringLiteral("First steps")));
  auto lesson = tCourseLesson::CreateForExercise(tExerciseID::excIntvalId);
  lesson->SetTitle("Hear the interval");
  lesson->SetQuestionsInLesson(5);
  lesson->SetModuleIndex(0);
  course.AddLesson(std::move(lesson));
  course.SetHeaderFromModules();
  return course.SaveToFile(aPath, tLessonVersion::lv71);
}

// One run of the program; with aExercise it goes on to the exercise screen of the course.
tIdleFigures RunProgramAtRest(bool aExercise)
{
  QTemporaryDir root;
  UseRoot(root);
  const QString coursePath = root.filePath("idle.tut");
  tIdleFigures figures;
  if (!QFileInfo::exists(QStringLiteral(KV_PROGRAM_DIR "Media"))) {
    figures.Failure = QStringLiteral("the program folder is not staged: scripts/stage " KV_PROGRAM_DIR);
    return figures;
  }
  // Only the exercise case needs the course file; the home screen case never writes it.
  if (aExercise && !WriteCourseFile(coursePath)) {
    figures.Failure = QStringLiteral("the course file was not written");
    return figures;
  }
  // The path is copied into a null-terminated buffer that lives until the run ends; with argc 1
  // the program never sees it.
  const QByteArray pathBytes = coursePath.toLocal8Bit();
  std::vector<char> arg(pathBytes.begin(), pathBytes.end());
  arg.push_back('\0');
  char name[] = "korvane";
  char* argv[] = {name, arg.data(), nullptr};
  int argc = aExercise ? 2 : 1;
  // The presenter is installed before the program block, so every message box during its run is
  // caught.
  tNoDialogs dialogs;
  tProgramBlock block(argc, argv);
  std::unique_ptr<tWay> way;

  auto form = [&block] { return block.MainForm(); };
  auto home = [&] { return form() ? form()->HomeScreen() : nullptr; };
  // Both measure and fail end by closing the main window.
  auto close = [&block] { block.MainWindow()->close(); };
  auto fail = [&](const QString& aWhy) {
    figures.Failure = aWhy;
    // The state figures are added only once the kernel and its exercise list exist.
    if (form() && KorKernel && KorKernel->Exercises()) {
      QWidget* button = form()->ExerciseScreen()->ControlButtons->Button(0);
      figures.Failure += QStringLiteral(" (showing %1, selected %2, state %3, button %4 %5 %6)")
                             .arg(int(form()->WindowShowingMain()))
                             .arg(KorKernel->Exercises()->SelectedIndex())
                             .arg(int(KorKernel->Exercises()->GetSelectedState()))
                             .arg(button != nullptr)
                             .arg(button && button->isVisible())
                             .arg(button && button->isEnabled());
    }
    close();
  };
  // Finds the training-mode row whose label reads the program's course line formatted with the
  // quoted title; -1 while the home screen or that row is not there yet.
  auto courseEntry = [&]() -> int {
    tHomeScreenFrame* frame = home();
    if (!frame)
      return -1;
    for (int i = 0; i < frame->ListBox_TrainingMode->Count(); ++i)
      if (auto* entry = dynamic_cast<tHomeModeListItem*>(frame->ListBox_TrainingMode->ListItems(i));
          entry && entry->CustomLabel() &&
          entry->CustomLabel()->text() ==
              OSFormat(gProgStr.Lines(5262), {QStringLiteral("\"") + cCourseTitle + QStringLiteral("\"")}))
        return i;
    return -1;
  };
  auto measure = [&] { MeasureRest(figures, block.MainWindow(), close); };

  std::vector<tWayStep> steps;
  if (!aExercise) {
    steps.push_back({[&] { return form() && form()->WindowShowingMain() == tWindowShowing::wsHome; }, measure});
  } else {
    steps = {
        {[&] { return courseEntry() >= 0; },
         [&] {
           QLabel* label =
               dynamic_cast<tHomeModeListItem*>(home()->ListBox_TrainingMode->ListItems(courseEntry()))->CustomLabel();
           // The click lands 10 pixels in from the label's left edge, at half its height.
           Click(label, QPoint(10, label->height() / 2));
         }},
        {[&] { return home()->TreeView_Lesson->isVisible() && home()->TreeView_Lesson->topLevelItemCount() == 1; },
         [&] {
           // The module is expanded first so its first lesson has a row to click; visualItemRect
           // gives that row in viewport coordinates.
           QTreeWidget* tree = home()->TreeView_Lesson;
           QTreeWidgetItem* module = tree->topLevelItem(0);
           module->setExpanded(true);
           Click(tree->viewport(), tree->visualItemRect(module->child(0)).center());
         }},
        {[&] { return home()->Button_Begin->isEnabled(); }, [&] { Click(home()->Button_Begin); }},
        {[&] {
           // The intro counts as ready only when its frame sits in the drop-down layout, visible,
           // with the layout at y 0 and the text shown.
           auto* intro = tLessonIntroFrame::Instance();
           return form()->WindowShowingMain() == tWindowShowing::wsLessonIntro && intro && intro->Rectangle_Main &&
                  intro->Rectangle_Main->isVisible() && form()->Layout_DropDown()->isAncestorOf(intro->Rectangle_Main) &&
                  !form()->Layout_DropDown()->pos().y() && intro->HtmlText->isVisible();
         },
         [&] { Click(tLessonIntroFrame::Instance()->Button_Begin); }},
        {[&] {
           // The rest is measured only once the exercise is selected and active and its first
           // control button is visible and enabled.
           QWidget* button = form()->ExerciseScreen()->ControlButtons->Button(0);
           return form()->WindowShowingMain() == tWindowShowing::wsExercise && KorKernel->Exercises()->Selected() &&
                  KorKernel->Exercises()->GetSelectedState() == tExerciseState::esSelectedActive && button &&
                  button->isVisible() && button->isEnabled();
         },
         measure},
    };
  }

  // At the NotificationHub step the program folder is pointed at the staged build; at MessageLoop
  // the steps move into the way and polling starts, so this must happen once.
  block.fOnStep = [&](const QString& aStep) {
    if (aStep == "NotificationHub")
      gPath.SetProgramFolder(QStringLiteral(KV_PROGRAM_DIR));
    if (aStep != "MessageLoop")
      return;
    way = std::make_unique<tWay>(std::move(steps), fail);
    way->Start();
  };
  // Run returns once the program has ended; a caught message box then replaces any other failure
  // text.
  block.Run();
  if (!dialogs.fTexts.isEmpty())
    figures.Failure = QStringLiteral("a message box appeared: ") + dialogs.fTexts.join(QStringLiteral(" / "));
  // CpuSeconds still at -1 means neither measuring timer fired before the program ended.
  if (figures.CpuSeconds < 0 && figures.Failure.isEmpty())
    figures.Failure = QStringLiteral("the program ended before the rest was measured");
  return figures;
}

void Report(benchmark::State& aState, const tIdleFigures& aFigures)
{
  if (!aFigures.Failure.isEmpty()) {
    aState.SkipWithError(aFigures.Failure.toStdString().c_str());
    return;
  }
  // With manual time, the reported time is the CPU time of the rest; 0.25 s over 10.0 s gives 2.5
  // percent of a core.
  aState.SetIterationTime(aFigures.CpuSeconds);
  aState.counters["cpu_percent_of_core"] = 100.0 * aFigures.CpuSeconds / aFigures.WallSeconds;
  aState.counters["idle_seconds"] = aFigures.WallSeconds;
  aState.counters["timer_events"] = double(aFigures.TimerEvents);
}

void BM_IdleHomeScreen(benchmark::State& aState)
{
  for (auto _ : aState)
    Report(aState, RunProgramAtRest(false));
}
// One iteration only: each one starts the whole program and takes at least the 25 s of settling
// and rest.
BENCHMARK(BM_IdleHomeScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_IdleExerciseScreen(benchmark::State& aState)
{
  for (auto _ : aState)
    Report(aState, RunProgramAtRest(true));
}
BENCHMARK(BM_IdleExerciseScreen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The reference: a bare main window of the program's first size, shown and left alone as long.
void BM_IdleBareWindow(benchmark::State& aState)
{
  for (auto _ : aState) {
    tIdleFigures figures;
    QMainWindow window;
    window.setCentralWidget(new QWidget(&window));
    window.resize(972, 643);
    window.show();
    // MeasureRest quits the event loop when it is done, so exec returns and the figures are
    // complete before Report.
    MeasureRest(figures, &window, [] { QCoreApplication::quit(); });
    QApplication::exec();
    Report(aState, figures);
  }
}
BENCHMARK(BM_IdleBareWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Keeps a JACK client from starting a JACK server during the runs.
  qputenv("JACK_NO_START_SERVER", "1");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
