// The program's start: tProgramBlock::Run from its first step to the home screen's first paint,
// on a first start (an empty data root, which the start-up fills) and on a warm start (the root a
// previous run left), beside creating and exposing a bare 972 x 643 main window in the same run.
// Offscreen; the program folder is the one the build stages (language, courses, asset bundle,
// fonts, factory score database).
#include "app/uProgramBlock.h"

#include "app/foMain.h"
#include "foundation/uOSCommon_Paths.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Points the data root and the settings at aDir.
void UseRoot(const QTemporaryDir& aDir)
{
  qputenv("XDG_DATA_HOME", aDir.filePath("data").toUtf8());
  qputenv("XDG_CONFIG_HOME", aDir.filePath("config").toUtf8());
  qputenv("XDG_CACHE_HOME", aDir.filePath("cache").toUtf8());
  qputenv("HOME", aDir.path().toUtf8());
}

// Notes the first paint of the object it watches.
class tFirstPaint : public QObject
{
public:
  explicit tFirstPaint(std::function<void()> aOnPaint) : fOnPaint(std::move(aOnPaint)) {}
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override
  {
    if (aEvent->type() == QEvent::Paint && fOnPaint) {
      auto call = std::move(fOnPaint);
      fOnPaint = nullptr;
      call();
    }
    return QObject::eventFilter(aWatched, aEvent);
  }

private:
  std::function<void()> fOnPaint;
};

// One run of the program: the time from Run to the home screen's first paint (seconds); the
// window is closed at once afterwards.
double StartToHomeScreen()
{
  int argc = 1;
  char name[] = "korvane";
  char* argv[] = {name, nullptr};
  tProgramBlock block(argc, argv);
  QElapsedTimer clock;
  double seconds = -1;
  std::unique_ptr<tFirstPaint> watcher;
  block.fOnStep = [&](const QString& aStep) {
    if (aStep == "NotificationHub")
      gPath.SetProgramFolder(QStringLiteral(KV_PROGRAM_DIR));
    if (aStep != "MessageLoop")
      return;
    watcher = std::make_unique<tFirstPaint>([&] {
      seconds = double(clock.nsecsElapsed()) / 1e9;
      QTimer::singleShot(0, block.MainWindow(), [&block] { block.MainWindow()->close(); });
    });
    QWidget* client = block.MainForm() ? block.MainForm()->Layout_Client() : block.MainWindow();
    client->installEventFilter(watcher.get());
  };
  clock.start();
  block.Run();
  return seconds;
}

void BM_StartupFirstStart(benchmark::State& aState)
{
  for (auto _ : aState) {
    QTemporaryDir root;
    UseRoot(root);
    const double seconds = StartToHomeScreen();
    if (seconds < 0)
      aState.SkipWithError("the home screen was not painted");
    aState.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_StartupFirstStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StartupWarmStart(benchmark::State& aState)
{
  QTemporaryDir root;
  UseRoot(root);
  (void)StartToHomeScreen();  // the first start fills the root
  for (auto _ : aState) {
    const double seconds = StartToHomeScreen();
    if (seconds < 0)
      aState.SkipWithError("the home screen was not painted");
    aState.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_StartupWarmStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The reference: a bare main window of the program's first size, created, shown and painted.
void BM_BareMainWindow(benchmark::State& aState)
{
  for (auto _ : aState) {
    QElapsedTimer clock;
    clock.start();
    bool painted = false;
    auto window = std::make_unique<QMainWindow>();
    auto* central = new QWidget(window.get());
    window->setCentralWidget(central);
    tFirstPaint watcher([&] { painted = true; });
    central->installEventFilter(&watcher);
    window->resize(972, 643);
    window->show();
    while (!painted)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    aState.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
    window.reset();
  }
}
BENCHMARK(BM_BareMainWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qputenv("JACK_NO_START_SERVER", "1");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
