// kv_screentour: a tour of every screen of the program, for a developer to look at by hand and
// for the screen check (scripts/screens runs it under a virtual display at 100 % and 200 %).
//
//   kv_screentour <output folder> [--keep-root] [--check] [--takes <folder>]
//
// KV_TOUR_ONLY=home,results limits the tour to some of its parts (home lesson exercises
// preferences results mic dialogs login teacher); KV_TOUR_KINDS=chordid,rhythmread to some
// exercise kinds (the short names of cKinds below).
//
// It runs the whole program in-process on a fresh data root (a temporary HOME, XDG_DATA_HOME,
// XDG_CONFIG_HOME and XDG_CACHE_HOME), with the program folder build/<tree>/Korvane staged by
// scripts/stage, and acts as a user from the event loop: clicks and keys on the program's own
// widgets, found through the main window and the frames' public members, and where no widget
// leads to a state (the message box and the progress dialog, an answer entered on the staff) the
// program's own routines. Each state is written as <nn>-<state>.png into the output folder (the
// main window, or the window the state shows in), and tour.txt lists every state with what was
// reached. A state that does not come in time is listed as missed and the tour goes on. Between
// steps the tour does not wait for a set time: it runs the event loop until the program is idle
// (no animation running, no delayed call or blinking due soon, no online request under way).
//
// --check runs the screen check (tools/kvScreenCheck.h) on every state as it is pictured: the
// findings are printed, written to findings.txt beside tour.txt, and make the exit code 4.
//
// --takes <folder>: the sung takes of scripts/make_sung_takes.py (tone-<midi>.raw). The private
// HOME's .asoundrc then makes ALSA's default capture a file device that reads raw 16-bit mono
// samples from a pipe the tour feeds in real time: silence, or the take of the tone or melody a
// sung state wants. So the microphone check passes and the sung kinds hear their answers.
//
// The teacher's screens run against the fake online service on 127.0.0.1 (the test support's
// loopback server), which the tour starts with one account, a teacher and two students.

#include "app/foExerciseContents.h"
#include "app/foMain.h"
#include "screens/home/frHomeScreen.h"
#include "screens/lesson/frLessonFinish.h"
#include "screens/lesson/frLessonIntro.h"
#include "app/uProgramBlock.h"
#include "controls/uCtrlBtnHost.h"
#include "controls/uCtrlClap.h"
#include "controls/uCtrlCollection.h"
#include "controls/uCtrlComboBox.h"
#include "controls/uCtrlSkinBtn.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "controls/uCustomListBoxItems.h"
#include "engine/uCtrlBtnSettings.h"
#include "engine/uExcBaseFlow.h"
#include "engine/uExcBaseStats.h"
#include "engine/uVoiceGeneratorRhythm.h"
#include "engine/uVoiceGeneratorQuestionList.h"
#include "exercises/uExcBase.h"
#include "exercises/uExcChords.h"
#include "exercises/uExcList.h"
#include "foundation/uClock.h"
#include "foundation/uHtmlUtils.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "foundation/uRandom.h"
#include "input/uInstButtons.h"
#include "kernel/frCustomMessageBox.h"
#include "kernel/frInfoLayer.h"
#include "kernel/frProgress.h"
#include "kernel/uKorKernel.h"
#include "notation/uInstStaff.h"
#include "controls/uCtrlBase.h"
#include "courses/uCourse.h"
#include "online/uAsyncHTTP.h"
#include "online/uVMProgress.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceLists.h"
#include "screens/editors/foCourseEditor.h"
#include "screens/editors/frCourseEditLesson.h"
#include "screens/editors/foToneLibrary.h"
#include "screens/results/frAssignments.h"
#include "screens/results/frCloudCourseList.h"
#include "screens/results/frCloudLogin.h"
#include "screens/results/frResultRows.h"
#include "screens/results/frResults.h"
#include "screens/results/frUsersResults.h"
#include "screens/setup/frExSetupMain.h"
#include "screens/setup/frExerciseSettings.h"
#include "screens/setup/frMicTuningWizard.h"
#include "screens/setup/frPreferences.h"
#include "support/kvFakeCloudService.h"
#include "kvScreenCheck.h"
#include "foundation/uWINutils.h"
#include "theory/uNote.h"
#include "users/uLogin.h"
#include "users/uLoginUser.h"

#include <QAbstractAnimation>
#include <QAbstractEventDispatcher>
#include <QAction>
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <mutex>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using enum tWindowShowing;

// The exercise kinds in their stored order, with the short names the pictures carry.
struct tKind
{
  tExerciseID ID;
  const char* Slug;
};
constexpr tKind cKinds[] = {
    {tExerciseID::excChordId, "chordid"},         {tExerciseID::excIntvalId, "intervalid"},
    {tExerciseID::excIntvalComp, "intervalcomp"}, {tExerciseID::excRhythmImit, "rhythmimit"},
    {tExerciseID::excRhythmRead, "rhythmread"},   {tExerciseID::excRhythmCorr, "rhythmcorr"},
    {tExerciseID::excChordInv, "chordinv"},       {tExerciseID::excScaleId, "scaleid"},
    {tExerciseID::excMelodyDict, "melodydict"},   {tExerciseID::excChordProg, "chordprog"},
    {tExerciseID::excRhythmDict, "rhythmdict"},   {tExerciseID::excIntvalSing, "intervalsing"},
    {tExerciseID::excMelodyRead, "melodyread"},   {tExerciseID::excMelodyImit, "melodyimit"},
};

QString Slug(const QString& aText)
{
  QString slug;
  for (QChar c : aText.toLower()) {
    if (c.isLetterOrNumber())
      slug += c;
    else if (!slug.isEmpty() && !slug.endsWith(u'-'))
      slug += u'-';
  }
  while (slug.endsWith(u'-'))
    slug.chop(1);
  return slug.left(40);
}

// ---------------------------------------------------------------------------------------------
// The microphone: a singer who sings prepared takes into a pipe that ALSA's default capture reads
//
// ALSA's file device reads its "infile" as fast as it is asked, so a plain file would be heard
// at many times its speed. A pipe read by the device is paced by whoever writes it: a thread here
// writes 4096 frames every 4096 / 44100 s, the take that is being sung or silence. Each write is
// one read of the device (PortAudio asks for whole periods of 4096 frames here), so no read ever
// finds half a period; and no more than two periods wait in the pipe, so what is sung is heard
// within a fifth of a second, also after the program did not listen for a while.
class tSinger
{
public:
  static constexpr int cRate = 44100;
  static constexpr int cChunkFrames = 4096;

  ~tSinger()
  {
    {
      std::lock_guard lock(fLock);
      fStop = true;
    }
    fWake.notify_all();
    if (fThread.joinable())
      fThread.join();
    if (fPipe >= 0)
      ::close(fPipe);
  }

  // Loads the takes of aTakes and writes aHome/.asoundrc with the default capture reading a pipe
  // in aHome. False (and no device) when the takes or the pipe are missing.
  bool Open(const QString& aTakes, const QString& aHome)
  {
    for (int midi = 36; midi <= 84; ++midi) {
      QFile file(QDir(aTakes).filePath(QStringLiteral("tone-%1.raw").arg(midi)));
      if (!file.open(QIODevice::ReadOnly))
        return false;
      const QByteArray bytes = file.readAll();
      std::vector<int16_t>& take = fTakes[size_t(midi - 36)];
      take.resize(size_t(bytes.size() / 2));
      std::memcpy(take.data(), bytes.constData(), take.size() * 2);
    }
    const QString pipe = QDir(aHome).filePath(QStringLiteral("microphone.pipe"));
    if (::mkfifo(pipe.toLocal8Bit().constData(), 0600) != 0)
      return false;
    // Read and write: the device's opens never wait for a writer, and the pipe is never closed
    // under the device.
    fPipe = ::open(pipe.toLocal8Bit().constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fPipe < 0)
      return false;
    fcntl(fPipe, F_SETPIPE_SZ, 4 * cChunkFrames * 2);
    // The default device: no playback (as on a machine without a sound card), capture from the
    // pipe, at the format, channels and rate the program records (no converting plugin between).
    QFile config(QDir(aHome).filePath(QStringLiteral(".asoundrc")));
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate))
      return false;
    config.write("pcm.!default {\n  type asym\n  playback.pcm \"hw:0\"\n  capture.pcm {\n    type file\n"
                 "    slave.pcm { type null }\n    file \"/dev/null\"\n    infile \"" +
                 pipe.toUtf8() + "\"\n    format \"raw\"\n  }\n}\n");
    config.close();
    fThread = std::thread([this] { Loop(); });
    return true;
  }
  bool IsOpen() const { return fPipe >= 0; }

  // Sings the tone aMidi for aMS milliseconds (from now on; what was being sung stops).
  void SingTone(int aMidi, int aMS) { SingNotes({{aMidi, aMS}}); }
  // Sings notes one after the other: a tone (MIDI number) or a rest (-1) for a number of
  // milliseconds each. A sung note ends 40 ms before its time with a short fade, as a singer
  // breathes between notes.
  void SingNotes(const std::vector<std::pair<int, int>>& aNotes)
  {
    std::vector<int16_t> samples;
    for (const auto& [midi, ms] : aNotes) {
      const size_t count = size_t(std::max(0, ms)) * cRate / 1000;
      const size_t sung = count > size_t(cRate / 25) ? count - size_t(cRate / 25) : 0;
      const std::vector<int16_t>* take = midi >= 36 && midi <= 84 ? &fTakes[size_t(midi - 36)] : nullptr;
      const size_t fade = size_t(cRate / 50);
      for (size_t i = 0; i < count; ++i) {
        double value = 0;
        if (take && !take->empty() && i < sung) {
          // A note longer than the take holds on in its last second, read back and forth.
          size_t at = i;
          const size_t loop = size_t(cRate);
          if (take->size() > 2 * loop && at >= take->size() - loop / 4) {
            const size_t start = take->size() - loop - loop / 4;
            const size_t pos = (at - start) % (2 * loop);
            at = start + (pos < loop ? pos : 2 * loop - pos);
          }
          value = (*take)[std::min(at, take->size() - 1)];
          if (sung - i < fade)
            value *= double(sung - i) / double(fade);
        }
        samples.push_back(int16_t(value));
      }
    }
    std::lock_guard lock(fLock);
    fQueue.assign(samples.begin(), samples.end());
  }
  // Silence from now on, and nothing of the past waits in the pipe.
  void Hush()
  {
    std::lock_guard lock(fLock);
    fQueue.clear();
    char drain[16384];
    while (fPipe >= 0 && ::read(fPipe, drain, sizeof drain) > 0) {
    }
  }

private:
  void Loop()
  {
    using clock = std::chrono::steady_clock;
    const auto period = std::chrono::microseconds(int64_t(cChunkFrames) * 1000000 / cRate);
    auto due = clock::now();
    std::vector<int16_t> chunk(cChunkFrames);
    std::unique_lock lock(fLock);
    while (!fStop) {
      for (int16_t& sample : chunk) {
        sample = fQueue.empty() ? int16_t(0) : fQueue.front();
        if (!fQueue.empty())
          fQueue.pop_front();
      }
      int waiting = 0;
      if (::ioctl(fPipe, FIONREAD, &waiting) == 0 && waiting <= cChunkFrames * 2)
        (void)!::write(fPipe, chunk.data(), chunk.size() * 2);
      due += period;
      fWake.wait_until(lock, due, [this] { return fStop; });
    }
  }

  std::array<std::vector<int16_t>, 49> fTakes;
  int fPipe = -1;
  mutable std::mutex fLock;
  std::condition_variable fWake;
  std::deque<int16_t> fQueue;
  bool fStop = false;
  std::thread fThread;
};

// Counts the events the application delivers: a turn of the event loop that delivered none found
// nothing to do.
class tEventCounter : public QObject
{
public:
  int fCount = 0;
  bool eventFilter(QObject*, QEvent*) override
  {
    ++fCount;
    return false;
  }
};

class tTour
{
public:
  tTour(tProgramBlock& aBlock, QString aOutDir, tSinger& aSinger, bool aCheck, const QString& aAllowList)
      : fBlock(aBlock), fOutDir(std::move(aOutDir)), fSinger(aSinger)
  {
    QFile::remove(QDir(fOutDir).filePath(QStringLiteral("tour.txt")));
    QFile::remove(QDir(fOutDir).filePath(QStringLiteral("findings.txt")));
    if (aCheck) {
      const QScreen* screen = QGuiApplication::primaryScreen();
      fScale = std::max(1, int(std::lround(screen ? screen->devicePixelRatio() : 1.0)));
      fCheck = std::make_unique<tScreenCheck>(fScale, aAllowList);
    }
    qApp->installEventFilter(&fEvents);
    fClock.start();
  }
  ~tTour() { qApp->removeEventFilter(&fEvents); }

  void Run();
  int Missed() const { return fMissed; }
  // The findings of the screen check (0 without --check).
  int FindingCount() const { return fCheck ? int(fCheck->Findings().size()) : 0; }

private:
  // ---- Helpers ----
  tMainForm* Form() const { return fBlock.MainForm(); }
  tHomeScreenFrame* Home() const { return Form() ? Form()->HomeScreen() : nullptr; }
  tExerciseContentsForm* Screen() const { return Form() ? Form()->ExerciseScreen() : nullptr; }
  static tExcBase* Selected()
  {
    return KorKernel && KorKernel->Exercises() ? KorKernel->Exercises()->Selected() : nullptr;
  }
  // A line of the list, with the seconds since the tour began; written at once (a tour that is
  // stopped keeps its list).
  void Note(const QString& aText)
  {
    const QString line = QStringLiteral("%1  %2").arg(fClock.elapsed() / 1000.0, 6, 'f', 1).arg(aText);
    fLastNoteMS = fClock.elapsed();
    QFile list(QDir(fOutDir).filePath(QStringLiteral("tour.txt")));
    if (list.open(QIODevice::WriteOnly | QIODevice::Append))
      list.write(line.toUtf8() + '\n');
  }
  // Runs the event loop until the program is idle: posted events and repaints done, no animation
  // running, no delayed call or blinking due soon, no online request under way. A state that
  // never comes to rest is left after cSettleTimeoutMS, and the list says why.
  static constexpr int cSettleTimeoutMS = 6000;
  void Settle();
  // Why the program is not at rest (empty: it is).
  QString Busy() const;
  // The screen check of the state just pictured.
  void Check(const QString& aState);
  bool WaitFor(const std::function<bool()>& aCondition, const QString& aWhat, int aTimeoutMS = 10000);
  // Writes the picture of aWindow (the main window when nullptr) as the next state.
  void Shot(const QString& aState, QWidget* aWindow = nullptr);
  // A dialog window of the platform that came up unasked (a message box): pictured with the
  // main window around it and closed, so that the tour goes on. Runs from its own timer.
  void WatchDialogs();
  // A state that was not reached keeps its number; the list says so.
  void Miss(const QString& aState, const QString& aWhy);
  static void Click(QWidget* aWidget, QPoint aAt = QPoint(-1, -1));
  static void ClickRow(TListBox* aList, int aRow);
  // Runs aInside from the event loop of a modal window that aOpen opens (aOpen returns when the
  // window has closed).
  static void WithModal(const std::function<void()>& aOpen, const std::function<void()>& aInside);
  // Back to the home screen's training-mode page from wherever the tour is.
  void GoHome();
  int ModeEntry(const std::function<bool(tTrainingModeItem*)>& aWhich) const;
  bool OpenMode(int aEntry);

  // ---- The parts of the tour ----
  void HomePages();
  void CourseLesson();
  void ExerciseKinds();
  void ExerciseKind(int aSection, int aTile, tExerciseID aID, const QString& aSlug);
  bool AskQuestion(const QString& aSlug, bool aShot);
  bool Answer(bool aRight, const QString& aSlug);
  // Presses the Start (or Try again) button of a recording exercise, where it has an enabled one.
  void StartRecording();
  // The answer of a real-time rhythm exercise, clapped on the clap pad in time (right) or off it.
  bool ClapAnswer(bool aRight);
  // Whether the exercise hears its answers from the microphone as sung tones.
  static bool Sung(tExcBase* aExercise);
  // The sung answer: the question's tone or melody (right), or each tone a whole tone higher
  // (wrong), sung in time where the exercise records in time.
  bool SungAnswer(bool aRight);
  // The changed notes of a rhythm error detection, marked by clicks on the staff (right) or not.
  void MarkChangedNotes(bool aRight);
  void Preferences();
  void Results();
  void MusicLibrary(const QString& aPrefix);
  void MicWizard();
  void Dialogs();
  void Login();
  void TeacherScreens();
  void CourseEditor();

  tProgramBlock& fBlock;
  QString fOutDir;
  int fNumber = 0;
  int fMissed = 0;
  QElapsedTimer fClock;
  qint64 fLastNoteMS = 0;
  QTimer fDialogWatch;
  std::unique_ptr<tFakeCloudService> fService;
  tSinger& fSinger;
  std::unique_ptr<tScreenCheck> fCheck;
  int fScale = 1;
  tEventCounter fEvents;
};

void tTour::Settle()
{
  QElapsedTimer clock;
  clock.start();
  int quiet = 0;
  QString busy;
  while (clock.elapsed() < cSettleTimeoutMS) {
    fEvents.fCount = 0;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    busy = Busy();
    // Three turns in a row that delivered nothing, with nothing due: at rest.
    quiet = busy.isEmpty() && fEvents.fCount == 0 ? quiet + 1 : 0;
    if (quiet >= 3)
      return;
    if (!busy.isEmpty() || quiet == 0)
      QThread::msleep(2);
  }
  Note(QStringLiteral("     (not at rest after %1 ms: %2)")
           .arg(cSettleTimeoutMS)
           .arg(busy.isEmpty() ? QStringLiteral("events kept coming") : busy));
}

QString tTour::Busy() const
{
  QObjectList objects;
  std::function<void(QObject*)> collect = [&](QObject* aObject) {
    objects.push_back(aObject);
    for (QObject* child : aObject->children())
      collect(child);
  };
  collect(qApp);
  for (QWidget* window : QApplication::topLevelWidgets())
    if (!window->parent())
      collect(window);
  QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  if (dispatcher)
    collect(dispatcher);
  for (QObject* object : objects) {
    if (auto* animation = qobject_cast<QAbstractAnimation*>(object);
        animation && animation->state() == QAbstractAnimation::Running && animation->totalDuration() >= 0)
      return QStringLiteral("animation %1 of %2")
          .arg(QString::fromLatin1(animation->metaObject()->className()),
               animation->parent() ? animation->parent()->objectName() : QString());
    // A busy indicator turns for as long as its state lasts: it is that state's look.
    if (auto* timer = qobject_cast<QTimer*>(object); timer && timer->isActive() && timer != &fDialogWatch &&
                                                      !(timer->parent() && timer->parent()->inherits("tBusyIndicator"))) {
      // A delayed call due soon, or a short repeating timer of a widget on the screen (a
      // blinking mark): a repeating timer of something unseen (a device poll) is no change.
      auto* widget = qobject_cast<QWidget*>(timer->parent());
      if ((timer->isSingleShot() && timer->remainingTime() <= 2000) ||
          (!timer->isSingleShot() && timer->interval() <= 500 && widget && widget->isVisible()))
        return QStringLiteral("timer of %1 %2")
            .arg(timer->parent() ? QString::fromLatin1(timer->parent()->metaObject()->className()) : QString(),
                 timer->parent() ? timer->parent()->objectName() : QString());
    }
    // QTimer::singleShot's own timers (the program's delayed calls) live under the dispatcher.
    if (dispatcher && object->parent() == dispatcher &&
        qstrcmp(object->metaObject()->className(), "QSingleShotTimer") == 0)
      for (const QAbstractEventDispatcher::TimerInfo& info : dispatcher->registeredTimers(object))
        if (dispatcher->remainingTime(info.timerId) <= 2000)
          return QStringLiteral("a delayed call in %1 ms").arg(dispatcher->remainingTime(info.timerId));
  }
  if (gAsyncHTTPManager && (gAsyncHTTPManager->RequestCountPending() > 0 ||
                            gAsyncHTTPManager->RequestCountAwaitingDelivery() > 0 ||
                            tAsyncHTTPManager::DeliveriesWaiting() > 0))
    return QStringLiteral("an online request");
  return QString();
}

void tTour::Check(const QString& aState)
{
  if (!fCheck)
    return;
  const std::vector<tScreenFinding> findings = fCheck->CheckState(aState);
  if (findings.empty())
    return;
  QFile file(QDir(fOutDir).filePath(QStringLiteral("findings.txt")));
  const bool open = file.open(QIODevice::WriteOnly | QIODevice::Append);
  for (const tScreenFinding& finding : findings) {
    const QByteArray line = finding.Line().toUtf8();
    std::printf("%s\n", line.constData());
    if (open)
      file.write(line + '\n');
  }
  std::fflush(stdout);
}

bool tTour::WaitFor(const std::function<bool()>& aCondition, const QString& aWhat, int aTimeoutMS)
{
  if (QTest::qWaitFor(aCondition, aTimeoutMS))
    return true;
  Note(QStringLiteral("     (waited %1 ms in vain for: %2)").arg(aTimeoutMS).arg(aWhat));
  return false;
}

void tTour::Shot(const QString& aState, QWidget* aWindow)
{
  QWidget* window = aWindow ? aWindow : Form();
  ++fNumber;
  const QString name = QStringLiteral("%1-%2.png").arg(fNumber, 3, 10, QLatin1Char('0')).arg(aState);
  if (!window) {
    Miss(aState, QStringLiteral("no window"));
    return;
  }
  Settle();
  const QImage image = window->grab().toImage();
  image.save(QDir(fOutDir).filePath(name));
  Note(QStringLiteral("%1  %2").arg(name, -48).arg(window == Form() ? QStringLiteral("main window")
                                                                      : window->objectName()));
  Check(aState);
}

void tTour::WatchDialogs()
{
  // A tour that made no step for three minutes is stuck (a window it does not know): it ends
  // here, with its list saying so.
  if (fClock.elapsed() - fLastNoteMS > 180000) {
    Note(QStringLiteral("STUCK: nothing happened for three minutes; the tour ends here"));
    std::fflush(nullptr);
    std::_Exit(3);
  }
  QWidget* modal = QApplication::activeModalWidget();
  auto* dialog = qobject_cast<QDialog*>(modal);
  if (!dialog || dialog == tToneLibraryForm::Instance() || dialog == tCourseEditorForm::Instance() ||
      !dialog->isVisible())
    return;
  QString text = dialog->windowTitle();
  auto* box = qobject_cast<QMessageBox*>(dialog);
  if (box)
    text = box->text();
  // The box drawn on the screen first, on top of the window it belongs to.
  dialog->raise();
  (void)QTest::qWaitForWindowExposed(dialog, 2000);
  Settle();
  if (!dialog->isVisible())
    return;
  ++fNumber;
  const QString name =
      QStringLiteral("%1-dialog-%2.png").arg(fNumber, 3, 10, QLatin1Char('0')).arg(Slug(text).left(30));
  // The box with every window shown under it (the main window, an editor window above it).
  QRect area = dialog->frameGeometry();
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible() && window->isWindow() && (window == Form() || qobject_cast<QDialog*>(window)))
      area = area.united(window->frameGeometry());
  if (QScreen* screen = QGuiApplication::primaryScreen())
    screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).save(QDir(fOutDir).filePath(name));
  Check(QStringLiteral("dialog-") + Slug(text).left(30));
  // A question is answered No (nothing the tour changed is saved); anything else is closed.
  QAbstractButton* no = box ? box->button(QMessageBox::No) : nullptr;
  Note(QStringLiteral("%1  a dialog window came up: \"%2\" (%3)")
           .arg(name, -48)
           .arg(text.simplified(), no ? QStringLiteral("answered No") : QStringLiteral("closed")));
  if (no)
    no->click();
  else
    dialog->reject();
}

void tTour::Miss(const QString& aState, const QString& aWhy)
{
  ++fMissed;
  Note(QStringLiteral("%1-%2  MISSED: %3").arg(fNumber, 3, 10, QLatin1Char('0')).arg(aState, aWhy));
}

void tTour::Click(QWidget* aWidget, QPoint aAt)
{
  if (!aWidget)
    return;
  if (aAt.x() < 0)
    aAt = QPoint(aWidget->width() / 2, aWidget->height() / 2);
  QTest::mouseClick(aWidget, Qt::LeftButton, {}, aAt);
}

void tTour::ClickRow(TListBox* aList, int aRow)
{
  if (!aList || aRow < 0 || aRow >= aList->count())
    return;
  QListWidgetItem* cell = aList->item(aRow);
  aList->scrollToItem(cell);
  QCoreApplication::processEvents();
  QTest::mouseClick(aList->viewport(), Qt::LeftButton, {}, aList->visualItemRect(cell).center());
}

void tTour::WithModal(const std::function<void()>& aOpen, const std::function<void()>& aInside)
{
  QTimer::singleShot(300, qApp, aInside);
  aOpen();
}

int tTour::ModeEntry(const std::function<bool(tTrainingModeItem*)>& aWhich) const
{
  tHomeScreenFrame* home = Home();
  if (!home)
    return -1;
  for (int i = 0; i < home->ListBox_TrainingMode->Count(); ++i)
    if (auto* entry = dynamic_cast<tHomeModeListItem*>(home->ListBox_TrainingMode->ListItems(i));
        entry && entry->Item && aWhich(entry->Item))
      return i;
  return -1;
}

bool tTour::OpenMode(int aEntry)
{
  tHomeScreenFrame* home = Home();
  if (!home || aEntry < 0)
    return false;
  auto* entry = dynamic_cast<tHomeModeListItem*>(home->ListBox_TrainingMode->ListItems(aEntry));
  if (!entry)
    return false;
  QLabel* label = entry->CustomLabel();
  QTest::mouseClick(label, Qt::LeftButton, {}, QPoint(10, label->height() / 2));
  return WaitFor([home] { return home->Layout_LessonChoice->isVisible(); }, QStringLiteral("the lesson choice"));
}

void tTour::GoHome()
{
  for (int attempt = 0; attempt < 3 && Form(); ++attempt) {
    if (tInfoLayerFrame* help = tInfoLayerFrame::Instance(); help && help->IsVisible())
      help->HideInfoLayer();
    // The screens of the pop-up layer and the online course files, by their own buttons.
    if (tMicTuningFrame* wizard = tMicTuningFrame::Instance(); wizard && wizard->Rectangle_Main->isVisible())
      Click(wizard->Label_Skip);
    if (tUsersResultsFrame* users = tUsersResultsFrame::Instance(); users && users->SkinButton_Home->isVisible())
      Click(users->SkinButton_Home);
    if (tAssignmentManagerFrame* manager = tAssignmentManagerFrame::Instance();
        manager && manager->SkinButton_Home->isVisible())
      Click(manager->SkinButton_Home);
    if (tCloudCourseList* files = tCloudCourseList::Instance(); files && files->Button_Cancel->isVisible())
      Click(files->Button_Cancel);
    if (Form()->ExerciseOptionsShown())
      Form()->ShowExerciseOptions(false, false);
    if (Form()->Layout_SlideIn()->isVisible())
      Click(Form()->SkinButton_SlideInHome());
    if (Form()->WindowShowingMain() != wsHome)
      Form()->SpeedButton_HomeClick(Form());
    Settle();
    if (Home() && Home()->Layout_LessonChoice->isVisible())
      Home()->Button_BackClick();
    Settle();
    if (Form()->WindowShowingMain() == wsHome && !Form()->Layout_SlideIn()->isVisible() &&
        !Form()->Rectangle_PopUp()->isVisible())
      return;
  }
}

// ---------------------------------------------------------------------------------------------
// Home

void tTour::HomePages()
{
  tHomeScreenFrame* home = Home();
  if (!WaitFor([home] { return home && home->ListBox_TrainingMode->Count() > 0 && home->Layout_Main->isVisible(); },
               QStringLiteral("the home screen's training modes"))) {
    Miss(QStringLiteral("home"), QStringLiteral("no training modes"));
    return;
  }
  Settle();
  Shot(QStringLiteral("home"));

  // The hover captions of the round buttons.
  QTest::mouseMove(home->Button_Results);
  Settle();
  Shot(QStringLiteral("home-hover-results"));
  QTest::mouseMove(home->Layout_TrainingMode, QPoint(5, 5));

  // Each training mode: its activities and/or its lesson tree.
  for (int i = 0; i < home->ListBox_TrainingMode->Count(); ++i) {
    auto* entry = dynamic_cast<tHomeModeListItem*>(home->ListBox_TrainingMode->ListItems(i));
    if (!entry || !entry->Item || !entry->isEnabled())
      continue;
    const QString mode = QStringLiteral("mode-") + Slug(entry->Item->Title());
    if (!OpenMode(i)) {
      Miss(mode, QStringLiteral("the training mode did not open"));
      continue;
    }
    Settle();
    if (home->LessonSelectionStep() == tLessonSelectionStep::lsActivity) {
      Shot(mode + QStringLiteral("-activities"));
      // The last tiles, scrolled to.
      if (tCtrlCollection* tiles = home->Collection_Activity; tiles->ScrollBarShown()) {
        tiles->ScrollBar()->setValue(tiles->ScrollBar()->maximum());
        Settle();
        Shot(mode + QStringLiteral("-activities-end"));
        tiles->ScrollBar()->setValue(0);
      }
      if (home->Button_Lesson->isVisible()) {
        Click(home->Button_Lesson);
        Settle();
      }
    }
    if (home->LessonSelectionStep() == tLessonSelectionStep::lsLesson) {
      // The first module opened, its first lesson chosen.
      QTreeWidget* tree = home->TreeView_Lesson;
      if (tree->topLevelItemCount() > 0) {
        QTreeWidgetItem* module = tree->topLevelItem(0);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(module).center());
        Settle();
        module->setExpanded(true);
        Settle();
        if (module->childCount() > 0)
          QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(module->child(0)).center());
      }
      Settle();
      Shot(mode + QStringLiteral("-lessons"));
      if (home->Button_CourseDescription->isVisible()) {
        Click(home->Button_CourseDescription);
        Settle();
        Shot(mode + QStringLiteral("-description"));
        home->Button_CourseDescriptionClick();
      }
    }
    Click(home->SkinButton_Back);
    WaitFor([home] { return home->Layout_TrainingMode->isVisible(); }, QStringLiteral("the training modes again"));
  }
  Settle();

  // The help overlay of the home screen.
  Click(home->Button_Help);
  if (WaitFor([] { return tInfoLayerFrame::Instance() && tInfoLayerFrame::Instance()->IsVisible(); },
              QStringLiteral("the help overlay"), 3000)) {
    Settle();
    Shot(QStringLiteral("home-help"));
    // A hot spot's text, pointed at.
    QTest::mouseMove(Form(), home->Button_Settings->mapTo(Form(), home->Button_Settings->rect().center()));
    Settle();
    Shot(QStringLiteral("home-help-settings"));
    tInfoLayerFrame::Instance()->HideInfoLayer();
  } else {
    Miss(QStringLiteral("home-help"), QStringLiteral("no help overlay"));
  }
  Settle();
}

// ---------------------------------------------------------------------------------------------
// A lesson of the first standard course: introduction, exercise, finish

void tTour::CourseLesson()
{
  GoHome();
  const int entry = ModeEntry([](tTrainingModeItem* aItem) {
    return aItem->Enabled() && aItem->ExSetupSource() == tExSetupSource::ceCourse &&
           aItem->LessonOrganizing().Contains(tLessonSelectionStep::lsLesson);
  });
  tHomeScreenFrame* home = Home();
  if (!OpenMode(entry)) {
    Miss(QStringLiteral("lesson-intro"), QStringLiteral("no course with lessons"));
    return;
  }
  if (home->Button_Lesson->isVisible())
    Click(home->Button_Lesson);
  QTreeWidget* tree = home->TreeView_Lesson;
  if (!WaitFor([tree] { return tree->isVisible() && tree->topLevelItemCount() > 0; }, QStringLiteral("the lesson tree")))
    return;
  QTreeWidgetItem* module = tree->topLevelItem(0);
  module->setExpanded(true);
  Settle();
  if (module->childCount() > 0)
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(module->child(0)).center());
  if (!WaitFor([home] { return home->Button_Begin->isEnabled(); }, QStringLiteral("Begin enabled")))
    return;
  Click(home->Button_Begin);
  auto intro = [] { return tLessonIntroFrame::Instance(); };
  if (!WaitFor(
          [this, intro] {
            return Form()->WindowShowingMain() == wsLessonIntro && intro() && intro()->Rectangle_Main &&
                   intro()->Rectangle_Main->isVisible();
          },
          QStringLiteral("the lesson introduction"))) {
    Miss(QStringLiteral("lesson-intro"), QStringLiteral("not shown"));
    return;
  }
  Settle();
  Shot(QStringLiteral("lesson-intro"));
  if (intro()->HtmlText && intro()->HtmlText->verticalScrollBar()->maximum() > 0) {
    intro()->HtmlText->verticalScrollBar()->setValue(intro()->HtmlText->verticalScrollBar()->maximum());
    Settle();
    Shot(QStringLiteral("lesson-intro-end"));
  }
  // An instruction lesson's Next leads to the next lesson's introduction; Begin to the exercise.
  for (int next = 2; next < 5; ++next) {
    const QString title = intro()->SkinButton_LessonInfo ? intro()->SkinButton_LessonInfo->Text() : QString();
    Click(intro()->Button_Begin);
    WaitFor(
        [this, intro, title] {
          return Form()->WindowShowingMain() == wsExercise ||
                 (intro() && intro()->Rectangle_Main && intro()->Rectangle_Main->isVisible() &&
                  intro()->SkinButton_LessonInfo && intro()->SkinButton_LessonInfo->Text() != title);
        },
        QStringLiteral("the exercise or the next introduction"));
    if (Form()->WindowShowingMain() == wsExercise || !intro())
      break;
    Settle();
    Shot(QStringLiteral("lesson-intro-%1").arg(next));
  }
  if (!WaitFor([this] { return Form()->WindowShowingMain() == wsExercise && Selected(); },
               QStringLiteral("the lesson's exercise"))) {
    Miss(QStringLiteral("lesson-exercise"), QStringLiteral("not shown"));
    return;
  }
  Settle();
  Shot(QStringLiteral("lesson-exercise"));
  // The whole lesson, answered right, up to its finish.
  for (int q = 0; q < 40 && Form()->WindowShowingMain() == wsExercise; ++q) {
    if (Selected() && Selected()->Answered() && Selected()->Stats().IsLastQuestionAnswered())
      break;
    if (!AskQuestion(QStringLiteral("lesson"), false))
      break;
    if (!Answer(true, QString()))
      break;
  }
  if (Form()->WindowShowingMain() == wsExercise) {
    // The first control button finishes the lesson after its last question.
    Click(Screen()->ControlButtons->Button(0));
  }
  auto finish = [] { return tLessonFinishFrame::Instance(); };
  if (WaitFor(
          [this, finish] {
            return Form()->WindowShowingMain() == wsLessonFinish && finish() && finish()->Rectangle_Main &&
                   finish()->Rectangle_Main->isVisible();
          },
          QStringLiteral("the lesson finish"), 15000)) {
    Settle();
    Shot(QStringLiteral("lesson-finish"));
    Click(finish()->SkinButton_Back);
  } else {
    Miss(QStringLiteral("lesson-finish"), QStringLiteral("not shown"));
  }
  GoHome();
}

// ---------------------------------------------------------------------------------------------
// The exercise screen of each kind, customised

void tTour::ExerciseKinds()
{
  GoHome();
  const int entry =
      ModeEntry([](tTrainingModeItem* aItem) { return aItem->ExSetupSource() == tExSetupSource::ceCustomized; });
  if (entry < 0) {
    Miss(QStringLiteral("exercise"), QStringLiteral("no customised exercises in the home screen"));
    return;
  }
  tHomeScreenFrame* home = Home();
  const QStringList kinds = qEnvironmentVariable("KV_TOUR_KINDS").split(u',', Qt::SkipEmptyParts);
  for (const tKind& kind : cKinds) {
    if (!kinds.isEmpty() && !kinds.contains(QString::fromLatin1(kind.Slug)))
      continue;
    GoHome();
    if (!OpenMode(entry)) {
      Miss(QStringLiteral("exercise-") + kind.Slug, QStringLiteral("the customised exercises did not open"));
      continue;
    }
    int section = -1;
    int tile = -1;
    for (int s = 0; s < home->VMHomeScreen().ActivitySectionCount() && section < 0; ++s) {
      const tActivitySection activities = home->VMHomeScreen().GetActivitySection(s);
      for (int a = 0; a < activities.ActivityCount; ++a)
        if (activities.Activities[size_t(a)] == kind.ID) {
          section = s;
          tile = a;
        }
    }
    if (section < 0) {
      Miss(QStringLiteral("exercise-") + kind.Slug, QStringLiteral("no tile"));
      continue;
    }
    ExerciseKind(section, tile, kind.ID, QString::fromLatin1(kind.Slug));
  }
  GoHome();
}

void tTour::ExerciseKind(int aSection, int aTile, tExerciseID aID, const QString& aSlug)
{
  const QString prefix = QStringLiteral("exercise-") + aSlug;
  tHomeScreenFrame* home = Home();
  tCtrlCollection* tiles = home->Collection_Activity;
  tCtrlCollectionItem* item = tiles->Sections(aSection)->Items(aTile);
  // The tile in view, then clicked as the user would.
  if (tiles->ScrollBarShown()) {
    const int y = item->mapTo(tiles->Pane(), QPoint(0, 0)).y();
    tiles->ScrollBar()->setValue(std::min(tiles->ScrollBar()->maximum(), std::max(0, y - 20)));
    Settle();
  }
  Click(item, QPoint(40, 40));
  if (!WaitFor([home] { return home->Button_Begin->isEnabled(); }, QStringLiteral("Begin enabled"), 3000)) {
    Miss(prefix, QStringLiteral("Begin stayed disabled"));
    return;
  }
  Click(home->Button_Begin);
  // A customised exercise begins with its setup screen.
  auto setup = [this] {
    return Form()->DropDownContent() == wsExerciseSetup && tExSetupMainFrame::Instance() &&
           tExSetupMainFrame::Instance()->Rectangle_Main->isVisible();
  };
  if (WaitFor([this, setup] { return setup() || Form()->WindowShowingMain() == wsExercise; },
              QStringLiteral("the setup screen or the exercise")) &&
      setup()) {
    Settle();
    Shot(prefix + QStringLiteral("-0-setup"));
    Click(tExSetupMainFrame::Instance()->Button_Begin);
  }
  if (!WaitFor(
          [this, aID] {
            return Form()->WindowShowingMain() == wsExercise && Selected() && Selected()->ExerciseID() == aID &&
                   Form()->Layout_ExerciseScreen()->isVisible();
          },
          QStringLiteral("the exercise screen"))) {
    Miss(prefix + QStringLiteral("-before"), QStringLiteral("the exercise screen did not show (main slot %1)")
                                                 .arg(int(Form()->WindowShowingMain())));
    Shot(prefix + QStringLiteral("-notshown"));
    return;
  }
  Settle();
  // A sung kind checks the microphone first (until the check has passed once): its first page,
  // then a sung tone passes it and the exercise shows its microphone.
  if (tMicTuningFrame* wizard = tMicTuningFrame::Instance();
      fSinger.IsOpen() && wizard && wizard->Rectangle_Main->isVisible()) {
    Shot(prefix + QStringLiteral("-1-mic-check"));
    fSinger.SingTone(57, 6000);
    if (!WaitFor([wizard] { return !wizard->Rectangle_Main->isVisible(); }, QStringLiteral("the microphone check passed"))) {
      Miss(prefix + QStringLiteral("-1-before"), QStringLiteral("the microphone check did not pass"));
      // Left by its way out, behind Help on the first page.
      if (!wizard->Label_Skip->isVisible())
        Click(wizard->Button_Help);
      Settle();
      Click(wizard->Label_Skip);
    }
    fSinger.Hush();
    Settle();
  }
  Shot(prefix + QStringLiteral("-1-before"));

  const bool asked = AskQuestion(aSlug, true);
  tExcBase* exercise = Selected();
  if (exercise && exercise->ExerciseID() == aID && Sung(exercise) && !fSinger.IsOpen()) {
    // Sung answers need a microphone: the tour has one only with its sung takes.
    Miss(prefix + QStringLiteral("-3-right"), QStringLiteral("answered by singing: no sung takes given"));
    Miss(prefix + QStringLiteral("-4-wrong"), QStringLiteral("answered by singing: no sung takes given"));
  } else if (asked) {
    Answer(true, prefix + QStringLiteral("-3-right"));
    Answer(false, prefix + QStringLiteral("-4-wrong"));
  } else {
    Miss(prefix + QStringLiteral("-3-right"), QStringLiteral("no question came"));
    Miss(prefix + QStringLiteral("-4-wrong"), QStringLiteral("no question came"));
  }

  // The exercise's help overlay.
  Click(Form()->SkinButton_Help());
  if (WaitFor([] { return tInfoLayerFrame::Instance() && tInfoLayerFrame::Instance()->IsVisible(); },
              QStringLiteral("the help overlay"), 3000)) {
    Settle();
    Shot(prefix + QStringLiteral("-5-help"));
    tInfoLayerFrame::Instance()->HideInfoLayer();
    Settle();
  } else {
    Miss(prefix + QStringLiteral("-5-help"), QStringLiteral("no help overlay"));
  }

  // The options panel.
  Click(Form()->SkinButton_ExerciseOptions());
  if (WaitFor([this] { return Form()->ExerciseOptionsShown() && Form()->Rectangle_SlideIn()->isVisible(); },
              QStringLiteral("the exercise options"), 3000)) {
    Settle();
    Shot(prefix + QStringLiteral("-6-options"));
    Click(Form()->SkinButton_ExerciseOptions());
    Settle();
  } else {
    Miss(prefix + QStringLiteral("-6-options"), QStringLiteral("not shown"));
  }

  // The setup screen again, from the toolbar's lesson button (the first kind only: it is the
  // screen shown before the exercise).
  if (aID != cKinds[0].ID) {
    GoHome();
    return;
  }
  Click(Form()->SkinButton_LessonInfo());
  if (WaitFor(
          [this] {
            return Form()->DropDownContent() == wsExerciseSetup && tExSetupMainFrame::Instance() &&
                   tExSetupMainFrame::Instance()->Rectangle_Main->isVisible();
          },
          QStringLiteral("the setup screen"), 4000)) {
    Settle();
    Shot(prefix + QStringLiteral("-7-setup-from-exercise"));
  } else {
    Miss(prefix + QStringLiteral("-7-setup-from-exercise"), QStringLiteral("not shown"));
  }
  GoHome();
}

bool tTour::AskQuestion(const QString& aSlug, bool aShot)
{
  tExcBase* exercise = Selected();
  tExerciseContentsForm* screen = Screen();
  if (!exercise || !screen)
    return false;
  QWidget* newQuestion = screen->ControlButtons->Button(0);
  if (!WaitFor([newQuestion] { return newQuestion && newQuestion->isVisible() && newQuestion->isEnabled(); },
               QStringLiteral("the New-question button"), 5000)) {
    if (aShot)
      Miss(QStringLiteral("exercise-") + aSlug + QStringLiteral("-2-question"), QStringLiteral("New question disabled"));
    return false;
  }
  Click(newQuestion);
  const bool asked = WaitFor(
      [] {
        tExcBase* ex = Selected();
        // Played, or (an imitation) the answer's recording follows on at once.
        auto* realTime = ex ? dynamic_cast<tVoiceListRealTime*>(ex->VoiceList()) : nullptr;
        return ex && !ex->NoQuestionAskedYet() && ex->Flow() &&
               (ex->Flow()->IsPlaying() == tPlayItem::piNothing ||
                (realTime && realTime->WaitingForAnswer() && ex->ExerciseID() == tExerciseID::excMelodyImit));
      },
      QStringLiteral("the question, played"), 20000);
  if (aShot) {
    Settle();
    Shot(QStringLiteral("exercise-") + aSlug + QStringLiteral("-2-question"));
  }
  return asked;
}

// Answers the open question right or wrong (for kinds answered by choices: by trying questions
// until one came out as wanted) and writes the picture as aState (none when empty).
bool tTour::Answer(bool aRight, const QString& aState)
{
  tExerciseContentsForm* screen = Screen();
  for (int attempt = 0; attempt < 8; ++attempt) {
    tExcBase* exercise = Selected();
    if (!exercise || !screen)
      return false;
    if (exercise->Answered() || exercise->NoQuestionAskedYet()) {
      if (!AskQuestion(QString(), false))
        break;
      exercise = Selected();
    }
    // Answer buttons: the choice of the question's answer when the exercise names it.
    std::vector<tCtrlSkinBtnMultipleChoice*> choices;
    for (tCtrlSkinBtnFramed* button : screen->MultipleChoice->ButtonList())
      if (auto* choice = dynamic_cast<tCtrlSkinBtnMultipleChoice*>(button);
          choice && choice->isVisible() && choice->isEnabled() && choice->MultipleChoiceOption())
        choices.push_back(choice);
    const bool sung = Sung(exercise) && fSinger.IsOpen();
    if (sung) {
      if (!SungAnswer(aRight))
        break;
    } else if (!choices.empty()) {
      int known = -1;
      if (auto* list = dynamic_cast<tExcQuestionList*>(exercise); list && list->VGQuestionList())
        known = list->VGQuestionList()->QuestionChordID();
      // One click per answer position until the exercise has its answer.
      for (int click = 0; click < 8 && !exercise->Answered(); ++click) {
        tCtrlSkinBtnMultipleChoice* pick = nullptr;
        for (tCtrlSkinBtnMultipleChoice* choice : choices)
          if (known >= 0 && (choice->GetChoiceID() == known) == aRight) {
            pick = choice;
            break;
          }
        if (!pick)
          pick = choices[size_t((attempt + click + (aRight ? 0 : 1)) % int(choices.size()))];
        Click(pick);
        Settle();
      }
    } else if (dynamic_cast<tVoiceListRealTime*>(exercise->VoiceList()) && screen->CtrlClap &&
               screen->CtrlClap->isVisible()) {
      if (!ClapAnswer(aRight))
        break;
    } else {
      if (exercise->ExerciseID() == tExerciseID::excRhythmCorr)
        MarkChangedNotes(aRight);
      // Answers entered on the staff: the question's notes copied into the answer voice for a
      // right answer, the answer left empty for a wrong one; then Evaluate.
      auto* voices = dynamic_cast<tVoiceListEdit*>(exercise->VoiceList());
      tVoiceEdit* edit = voices ? voices->EditVoice() : nullptr;
      if (edit && aRight && exercise->ExerciseID() != tExerciseID::excRhythmCorr)
        if (tVoiceStaff* question = exercise->GetQuestionVoice(edit)) {
          edit->Clear();
          for (int n = 0; n < question->Count(); ++n)
            edit->InsertNoteAtIndex(edit->Count(), tNote::CreateFrom(*question->Items(n)).release());
          if (edit->Count() != question->Count()) {
            // A rhythm answer fills its bars with rests when cleared: the notes replace them.
            edit->tNoteList::Clear();
            for (int n = 0; n < question->Count(); ++n)
              edit->tNoteList::Add(tNote::CreateFrom(*question->Items(n)).release());
          }
          Note(QStringLiteral("     (answer voice: %1 of %2 notes copied)").arg(edit->Count()).arg(question->Count()));
          exercise->RefreshInstruments(false);
        }
      int evaluate = -1;
      if (tCtrlBtnSettings* settings = screen->ControlButtons->ButtonSettings())
        for (int b = 0; b < tCtrlBtnSettings::cButtonCount; ++b)
          if (settings->ButtonSettings[size_t(b)].ImageIndex == tCtrlBtnImageKind::cbiEvaluate)
            evaluate = b;
      if (evaluate >= 0 && screen->ControlButtons->Button(evaluate)->isEnabled())
        Click(screen->ControlButtons->Button(evaluate));
      else if (edit)
        exercise->EvaluateAnswer();
      else
        break;
    }
    const bool answered =
        WaitFor([exercise] { return exercise->Answered(); }, QStringLiteral("the answer evaluated"), sung ? 30000 : 4000);
    fSinger.Hush();
    if (!answered)
      break;
    if (exercise->CorrectAnswer() == aRight) {
      if (!aState.isEmpty()) {
        // The answer buttons blink their marks for a while: the state they end in is pictured.
        Settle();
        Shot(aState);
      }
      return true;
    }
    // A staff answer copied from the question is right or never; claps in time may miss
    // under load, so they are tried again.
    if (choices.empty() && aRight && !sung && !dynamic_cast<tVoiceListRealTime*>(exercise->VoiceList()))
      break;
  }
  if (!aState.isEmpty()) {
    Settle();
    Shot(aState + QStringLiteral("-notreached"));
    Miss(aState, aRight ? QStringLiteral("no right answer came about") : QStringLiteral("no wrong answer came about"));
  }
  return false;
}

void tTour::StartRecording()
{
  tExerciseContentsForm* screen = Screen();
  tCtrlBtnSettings* settings = screen->ControlButtons->ButtonSettings();
  if (!settings)
    return;
  for (int b = 0; b < tCtrlBtnSettings::cButtonCount; ++b) {
    const tCtrlBtnImageKind kind = settings->ButtonSettings[size_t(b)].ImageIndex;
    if ((kind == tCtrlBtnImageKind::cbiBeginRecord || kind == tCtrlBtnImageKind::cbiTryAgain) &&
        screen->ControlButtons->Button(b)->isEnabled()) {
      Click(screen->ControlButtons->Button(b));
      return;
    }
  }
}

bool tTour::ClapAnswer(bool aRight)
{
  tExcBase* exercise = Selected();
  tExerciseContentsForm* screen = Screen();
  auto* list = exercise ? dynamic_cast<tVoiceListRealTime*>(exercise->VoiceList()) : nullptr;
  if (!list)
    return false;
  // The recording begins with the Start (or Try again) button where the exercise has one.
  StartRecording();
  if (!WaitFor([list] { return list->ReferenceTimeStamp() != 0 || list->WaitingForAnswer(); },
               QStringLiteral("the clapping to begin"), 15000))
    return false;
  // The onsets of the question's notes at the recorded tempo (the first one at 0).
  std::vector<double> onsets;
  double at = 0;
  if (tVoiceStaff* question = exercise->GetQuestionVoice())
    for (int n = 0; n < question->Count(); ++n) {
      const tNote* note = question->Items(n);
      if (!note->IsRest())
        onsets.push_back(at);
      at += note->GetDurationAtTempo(list->RecordedTempo());
    }
  if (!aRight && onsets.size() > 1)
    onsets = {170, 430};
  uint32_t reference = list->ReferenceTimeStamp();
  QWidget* pad = screen->CtrlClap;
  for (double onset : onsets) {
    if (reference != 0)
      while (gClock().TickCount() + 2 < reference + uint32_t(onset))
        QTest::qWait(1);
    QTest::mousePress(pad, Qt::LeftButton, {}, QPoint(pad->width() / 2, pad->height() / 2));
    if (reference == 0)
      reference = gClock().TickCount();
    QTest::qWait(30);
    QTest::mouseRelease(pad, Qt::LeftButton, {}, QPoint(pad->width() / 2, pad->height() / 2));
  }
  return true;
}

bool tTour::Sung(tExcBase* aExercise)
{
  return aExercise && aExercise->ControlSettings().GetChecked(tControlledSetting::lsWave) &&
         !aExercise->GetExerciseProperty(tExerciseProperty::epUsesClapInput) &&
         (aExercise->GetExerciseProperty(tExerciseProperty::epRealTimePitchInput) ||
          aExercise->ExerciseID() == tExerciseID::excIntvalSing);
}

bool tTour::SungAnswer(bool aRight)
{
  tExcBase* exercise = Selected();
  tVoiceStaff* question = exercise ? exercise->GetQuestionVoice() : nullptr;
  if (!question)
    return false;
  fSinger.Hush();
  const int shift = aRight ? 0 : 2;
  auto* list = dynamic_cast<tVoiceListRealTime*>(exercise->VoiceList());
  if (!list) {
    // Interval singing: the tone the interval leads to from the root (the question's second
    // note; the root is played).
    if (question->Count() < 2)
      return false;
    fSinger.SingTone(question->Items(1)->GetTone() + shift, 2500);
    return true;
  }
  // A melody: the recording begins with the Start (or Try again) button where the exercise has
  // one, and the notes are sung from its reference time on.
  StartRecording();
  // The time reference comes with the answer's first beat (an untimed wait has none until the
  // first tone).
  if (!WaitFor(
          [list] {
            return list->ReferenceTimeStamp() != 0 ||
                   (list->WaitingForAnswer() && list->AnswerWaitTiming() == tAnswerWaitTiming::uatUntimedWait);
          },
          QStringLiteral("the recording to begin"), 15000))
    return false;
  std::vector<std::pair<int, int>> notes;
  for (int n = 0; n < question->Count(); ++n) {
    const tNote* note = question->Items(n);
    notes.emplace_back(note->IsRest() ? -1 : note->GetTone() + shift,
                       int(std::lround(note->GetDurationAtTempo(list->RecordedTempo()))));
  }
  // The singer comes in on time: on the reference, or while the exercise waits for the first
  // tone bar by bar, on the first beat of a bar still to come. What is sung reaches the program
  // within a period of the pipe (about 90 ms), so the first note starts a little before.
  if (uint32_t start = list->ReferenceTimeStamp(); start != 0) {
    const int32_t bar = list->TimeSignature().BarLengthAtTempo(list->RecordedTempo());
    if (list->WaitingForAnswer() && bar > 0)
      while (int32_t(start - (gClock().TickCount() + 150)) < 0)
        start += uint32_t(bar);
    WaitFor([start] { return int32_t(gClock().TickCount() + 60 - start) >= 0; }, QStringLiteral("the reference time"),
            20000);
  }
  fSinger.SingNotes(notes);
  QStringList sung;
  for (const auto& [tone, ms] : notes)
    sung << QStringLiteral("%1/%2").arg(tone).arg(ms);
  Note(QStringLiteral("     (sung at tempo %1, tone/ms: %2)").arg(list->RecordedTempo()).arg(sung.join(u' ')));
  return true;
}

void tTour::MarkChangedNotes(bool aRight)
{
  tExcBase* exercise = Selected();
  tInstStaff* staff = Screen()->Staff;
  auto* voices = dynamic_cast<tVoiceListEdit*>(exercise->VoiceList());
  auto* generator = dynamic_cast<tVGRhythmCorrection*>(exercise->QuestionGenerator());
  if (!aRight || !staff || !voices || !voices->EditVoice() || !generator)
    return;
  const tSetOfByte changed = generator->GetChangeIndexSet();
  tVoiceEdit* edit = voices->EditVoice();
  // The pointer enters the staff first, as a mouse coming from outside does.
  QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
  QApplication::sendEvent(staff, &enter);
  QTest::mouseMove(staff, QPoint(staff->width() / 2, staff->height() / 2));
  Settle();
  for (int i = 0; i < edit->Count() && i < 256; ++i)
    if (changed.test(size_t(i))) {
      // A bitmap point in the staff's coordinates: less the viewport, over the screen scale, plus
      // the client's corner.
      const tNote* note = edit->Items(i);
      const double scale = ScreenMetrics.ScreenScale;
      const QPoint point(int((note->XPos() - staff->ViewportLeft()) / scale + staff->FrameRects().frClient.Left),
                         int((note->YPos() - staff->ViewportTop()) / scale + staff->FrameRects().frClient.Top));
      QTest::mouseMove(staff, point);
      QTest::mouseClick(staff, Qt::LeftButton, {}, point);
      Settle();
    }
}

// ---------------------------------------------------------------------------------------------
// Preferences, results, music library, microphone wizard

void tTour::Preferences()
{
  GoHome();
  Click(Home()->Button_Settings);
  if (!WaitFor([] { return tPreferencesFrame::Instance() && tPreferencesFrame::Instance()->Rectangle_Main->isVisible(); },
               QStringLiteral("the preferences"))) {
    Miss(QStringLiteral("preferences"), QStringLiteral("not shown"));
    return;
  }
  Settle();
  tPreferencesFrame* frame = tPreferencesFrame::Instance();
  TListBox* pages = frame->ListBox_MasterList;
  for (int i = 0; i < pages->Count(); ++i) {
    auto* page = qobject_cast<tPreferencesMasterItem*>(pages->ListItems(i));
    if (!page)
      continue;
    ClickRow(pages, i);
    Settle();
    if (frame->ShownPage() == 0)
      frame->ListBox_MasterListChange(page);
    Settle();
    const QString name = QStringLiteral("preferences-%1").arg(frame->ShownPage()) +
                         (frame->Label_DetailTitle->text().isEmpty()
                              ? QString()
                              : QStringLiteral("-") + Slug(frame->Label_DetailTitle->text()));
    Shot(name);
    // A long page also at its end.
    if (QScrollBar* bar = frame->ListBox_Detail->verticalScrollBar(); bar && bar->maximum() > 0) {
      bar->setValue(bar->maximum());
      Settle();
      Shot(name + QStringLiteral("-end"));
      bar->setValue(0);
    }
  }
  GoHome();
}

void tTour::Results()
{
  GoHome();
  Click(Home()->Button_Results);
  if (!WaitFor([this] { return tResultsFrame::Instance() && Form()->Layout_SlideIn()->isVisible(); },
               QStringLiteral("the results"))) {
    Miss(QStringLiteral("results"), QStringLiteral("not shown"));
    return;
  }
  Settle();
  Shot(QStringLiteral("results-overview"));
  tResultsFrame* results = tResultsFrame::Instance();
  if (!results)
    return;
  TListBox* list = results->ListBox_Results;
  auto click = [this, list](int aRow) {
    if (aRow < 0 || aRow >= list->Count())
      return false;
    TListBoxItem* row = list->ListItems(aRow);
    list->scrollToItem(list->item(aRow));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row->geometry().topLeft() + QPoint(60, row->height() / 2));
    Settle();
    return true;
  };
  auto modules = [list] {
    std::vector<int> rows;
    for (int i = 0; i < list->Count(); ++i)
      if (qobject_cast<frResults::tListBoxItemModule*>(list->ListItems(i)))
        rows.push_back(i);
    return rows;
  };
  // All results, then back; then the course with results, its first module and lesson opened.
  std::vector<int> rows = modules();
  if (rows.size() > 1 && click(rows[1])) {
    Shot(QStringLiteral("results-all"));
    Click(results->Button_Overview);
    Settle();
  }
  rows = modules();
  if (rows.size() > 3 && click(rows[3])) {
    Shot(QStringLiteral("results-course"));
    for (int depth = 0; depth < 2; ++depth) {
      // The first closed row with answered questions (else the first closed row).
      int open = -1;
      for (const bool answered : {true, false})
        for (int i = 0; i < list->Count() && open < 0; ++i)
          if (auto* row = qobject_cast<frResults::tListBoxItemModule*>(list->ListItems(i));
              row && !row->IsExpanded() &&
              (!answered || (row->ResultSumList() && row->ResultSumList()->SumQuestionsAnswered() > 0)))
            open = i;
      if (open < 0 || !click(open))
        break;
      Shot(QStringLiteral("results-course-open-%1").arg(depth + 1));
    }
  }
  Click(results->Button_Overview);
  Settle();
  rows = modules();
  if (!rows.empty() && click(rows[0]))
    Shot(QStringLiteral("results-statistics"));
  GoHome();
}

void tTour::MusicLibrary(const QString& aPrefix)
{
  GoHome();
  QAction* item = Form()->MenuAction(QStringLiteral("MenuItem_ScoreLibrary"));
  if (!item->isVisible())
    item = Form()->MenuAction(QStringLiteral("MenuItem_MusicLibrary"));
  WithModal([item] { item->trigger(); },
            [this, aPrefix] {
              tToneLibraryForm* form = tToneLibraryForm::Instance();
              if (!WaitFor([form] { return form && form->isVisible(); }, QStringLiteral("the music library"))) {
                Miss(aPrefix, QStringLiteral("not shown"));
                return;
              }
              Settle();
              Shot(aPrefix + QStringLiteral("-opened"), form);
              QTabBar* tabs = form->TabControl_DefType;
              for (int t = 0; tabs && t < tabs->count(); ++t) {
                const QRect rect = tabs->tabRect(t);
                if (rect.isValid() && tabs->rect().contains(rect.center()))
                  QTest::mouseClick(tabs, Qt::LeftButton, {}, rect.center());
                else
                  tabs->setCurrentIndex(t);
                Settle();
                Shot(aPrefix + QStringLiteral("-tab%1-").arg(t + 1) + Slug(tabs->tabText(t)), form);
              }
              form->Button_CloseClick();
              if (form->isVisible())
                form->close();
            });
  Settle();
}

void tTour::MicWizard()
{
  GoHome();
  auto shown = [] { return tMicTuningFrame::Instance() && tMicTuningFrame::Instance()->Rectangle_Main->isVisible(); };
  auto close = [this] {
    fSinger.Hush();
    // The wizard's own Close.
    if (tMicTuningFrame* wizard = tMicTuningFrame::Instance(); wizard && wizard->Label_Skip->isVisible())
      Click(wizard->Label_Skip);
    WaitFor([this] { return Form()->Rectangle_PopUp()->isHidden(); }, QStringLiteral("the wizard closed"), 3000);
    Settle();
  };
  // The first page, as a lesson's introduction opens it before a sung lesson with a microphone
  // present (nobody sings yet); its help button opens the second page.
  fSinger.Hush();
  Form()->ShowMicTuningWizard(false, false, tMicWizardConfigMode::mcmLessonIntro);
  if (!WaitFor(shown, QStringLiteral("the microphone wizard"))) {
    Miss(QStringLiteral("mic-wizard"), QStringLiteral("not shown"));
    return;
  }
  Settle();
  if (tMicTuningFrame::Instance()->IsShowingPage2())
    Miss(QStringLiteral("mic-wizard"), QStringLiteral("the first page did not show (no microphone?)"));
  else
    Shot(QStringLiteral("mic-wizard"));
  Click(tMicTuningFrame::Instance()->Button_Help);
  if (WaitFor([] { return tMicTuningFrame::Instance()->IsShowingPage2(); }, QStringLiteral("the second page"), 3000))
    Shot(QStringLiteral("mic-wizard-page-2"));
  else
    Miss(QStringLiteral("mic-wizard-page-2"), QStringLiteral("not shown"));
  close();
  // From the menu: the second page at once; a sung tone shows its name, its frequency and the
  // check mark.
  QAction* item = Form()->MenuAction(QStringLiteral("MenuItem_MicTuningWiz"));
  item->setVisible(true);
  item->trigger();
  if (WaitFor(shown, QStringLiteral("the microphone wizard from the menu"))) {
    Settle();
    if (fSinger.IsOpen()) {
      fSinger.SingTone(57, 6000);
      if (WaitFor([] { return tMicTuningFrame::Instance()->Label_CheckMark->isVisible(); },
                  QStringLiteral("the sung tone heard"), 8000)) {
        Settle();
        Shot(QStringLiteral("mic-wizard-tone"));
      } else {
        Miss(QStringLiteral("mic-wizard-tone"), QStringLiteral("the sung tone was not heard"));
      }
    } else {
      Miss(QStringLiteral("mic-wizard-tone"), QStringLiteral("no microphone (no sung takes given)"));
    }
  } else {
    Miss(QStringLiteral("mic-wizard-tone"), QStringLiteral("not shown"));
  }
  close();
  // The clap calibration, as a clapping exercise asks for it.
  Form()->ShowMicTuningWizard(true, false, tMicWizardConfigMode::mcmConfiguration);
  if (WaitFor(shown, QStringLiteral("the clap calibration"))) {
    Settle();
    Shot(QStringLiteral("mic-wizard-claps"));
  } else {
    Miss(QStringLiteral("mic-wizard-claps"), QStringLiteral("not shown"));
  }
  close();
  GoHome();
}

// ---------------------------------------------------------------------------------------------
// The message box and the progress dialog (no user action leads to them on a machine without
// devices and network: the program's own routines show them)

void tTour::Dialogs()
{
  GoHome();
  // The in-window message box with the update notice's text and buttons.
  OSCustomMessageBoxHtml(tHtml::FormatMessage(gProgStr.Lines(7053), gProgStr.Lines(7052), gProgStr.Lines(7051)),
                         {gProgStr.Lines(93), gProgStr.Lines(7054), gProgStr.Lines(90)}, [](int) {});
  Settle();
  Shot(QStringLiteral("message-box"));
  for (auto* box : Form()->findChildren<tCustomMessageBoxFrame*>())
    if (box->isVisible() && box->fButtons[0])
      Click(box->fButtons[0]);
  Settle();
  // A plain message with a title (the notice of a course from a newer version) in the same box.
  if (gShowCustomMessageBox) {
    gShowCustomMessageBox(tKorKernel::ApplicationTitle(), gProgStr.Lines(5017), {gProgStr.Lines(90)}, [](int) {});
    Settle();
    Shot(QStringLiteral("message-box-short"));
    for (auto* box : Form()->findChildren<tCustomMessageBoxFrame*>())
      if (box->isVisible() && box->fButtons[0])
        Click(box->fButtons[0]);
    Settle();
  }

  // The progress dialog, as the online course list shows it while it loads.
  if (gNewProgressGUI)
    if (iProgressGUI* progress = gNewProgressGUI()) {
      progress->SetParentAndTitle(Form(), gProgStr.Lines(7002));
      progress->SetIndeterminate(true);
      progress->SetText(gProgStr.Lines(7004));
      progress->ShowProgress();
      Settle();
      Shot(QStringLiteral("progress-busy"));
      progress->SetIndeterminate(false);
      progress->SetMax(100);
      progress->SetValue(40);
      progress->SetText(gProgStr.Lines(7005));
      Settle();
      Shot(QStringLiteral("progress-bar"));
      progress->CloseProgress();
      Settle();
    }
}

// ---------------------------------------------------------------------------------------------
// The online login and the teacher's screens

void tTour::Login()
{
  GoHome();
  tHomeScreenFrame* home = Home();
  Click(home->Button_CloudLogin);
  if (!WaitFor([] { return tLoginFrame::Instance() && tLoginFrame::Instance()->Layout_Login->isVisible(); },
               QStringLiteral("the login panel"))) {
    Miss(QStringLiteral("login"), QStringLiteral("not shown"));
    return;
  }
  Settle();
  Shot(QStringLiteral("login"));
  tLoginFrame* login = tLoginFrame::Instance();
  QTest::keyClicks(login->Edit_CloudAccount, QStringLiteral("academy"));
  QTest::keyClicks(login->Edit_CloudUsername, QStringLiteral("ann"));
  QTest::keyClicks(login->Edit_CloudPassword, QStringLiteral("secret"));
  Settle();
  Shot(QStringLiteral("login-filled"));
  Click(login->Button_Login);
  if (WaitFor([] { return gLocalUsers && gLocalUsers->LoginUser() && gLocalUsers->TeacherMode(); },
              QStringLiteral("the teacher logged in"), 20000)) {
    Settle();
    Shot(QStringLiteral("home-teacher"));
  } else {
    Shot(QStringLiteral("login-notreached"));
    Miss(QStringLiteral("home-teacher"), QStringLiteral("the login did not complete"));
  }
  GoHome();
}

void tTour::TeacherScreens()
{
  if (!gLocalUsers || !gLocalUsers->TeacherMode())
    return;
  GoHome();
  tHomeScreenFrame* home = Home();
  // The teacher's tiles.
  struct tTile
  {
    tCtrlSkinBtn* Button;
    const char* Name;
  };
  for (const tTile& tile : {tTile{home->SkinButton_UsersResults, "teacher-students-results"},
                            tTile{home->SkinButton_Assignments, "teacher-assignments"}}) {
    GoHome();
    if (!tile.Button || !tile.Button->isVisible()) {
      Miss(QString::fromLatin1(tile.Name), QStringLiteral("no tile"));
      continue;
    }
    Click(tile.Button);
    WaitFor([this] { return Form()->Rectangle_PopUp()->isVisible(); }, QStringLiteral("the pop-up layer"), 5000);
    Settle();
    Shot(QString::fromLatin1(tile.Name));
    // A teacher enrolled in no class sees nobody until a class is chosen: the students in no
    // class (the tour's two students), as the teacher would choose them from the box.
    if (tile.Button == home->SkinButton_UsersResults)
      if (tUsersResultsFrame* frame = tUsersResultsFrame::Instance();
          frame && frame->ComboBox_Classes->count() > 0) {
        frame->ComboBox_Classes->setCurrentIndex(0);
        Settle();
        Shot(QStringLiteral("teacher-students-results-no-class"));
      }
  }
  GoHome();
  // The student's view of the teacher's home, and back.
  if (home->SkinButton_StudentView->isVisible()) {
    Click(home->SkinButton_StudentView);
    Settle();
    Shot(QStringLiteral("home-teacher-student-view"));
    Click(home->SkinButton_TeacherView);
    Settle();
  }
  // The course files online.
  Form()->MenuAction(QStringLiteral("MenuItem_CloudFileManage"))->trigger();
  if (WaitFor([] { return tCloudCourseList::Instance() != nullptr; }, QStringLiteral("the online course files"), 5000)) {
    Settle();
    Shot(QStringLiteral("teacher-course-files"));
  } else {
    Miss(QStringLiteral("teacher-course-files"), QStringLiteral("not shown"));
  }
  GoHome();
  CourseEditor();
  MusicLibrary(QStringLiteral("teacher-music-library"));
}

void tTour::CourseEditor()
{
  GoHome();
  QAction* item = Form()->MenuAction(QStringLiteral("MenuItem_CourseEditor"));
  tCourseEditorForm::SetAnimatePopUp(false);
  WithModal([item] { item->trigger(); },
            [this] {
              tCourseEditorForm* editor = tCourseEditorForm::Instance();
              if (!WaitFor([editor] { return editor && editor->isVisible(); }, QStringLiteral("the course editor"))) {
                Miss(QStringLiteral("course-editor"), QStringLiteral("not shown"));
                return;
              }
              Settle();
              Shot(QStringLiteral("course-editor-new"), editor);
              // A standard course with its first lesson open.
              const QStringList courses = QDir(gPath.ProgramFolder() + QStringLiteral("Courses/"))
                                              .entryList({QStringLiteral("*.tut")}, QDir::Files, QDir::Name);
              if (!courses.isEmpty())
                editor->OpenCourseFile(gPath.ProgramFolder() + QStringLiteral("Courses/") + courses.first());
              Settle();
              // A course that does not open (or none): a new lesson of the new course instead,
              // by the lessons' plus button, with an activity chosen.
              if (!editor->FindModuleItem(0)) {
                Click(editor->SkinButton_Lesson[0]);
                Settle();
                Shot(QStringLiteral("course-editor-new-lesson"), editor);
                // The activity chosen as from the box's list (interval identification, else the first).
                tCtrlComboBox* activity = editor->ComboBox_LessonActivity;
                int pick = activity->ItemCount() > 0 ? 0 : -1;
                for (int i = 0; i < activity->ItemCount(); ++i)
                  if (activity->GetItem(i).ID == int(Ord(tExerciseID::excIntvalId)))
                    pick = i;
                if (pick >= 0)
                  activity->SetItemIndex(pick);
                Settle();
              }
              if (auto* module = editor->FindModuleItem(0)) {
                if (!module->IsExpanded())
                  editor->ExpandModuleItem(module);
                Settle();
                TListBox* list = module->ListBox();
                if (list)
                  for (int i = 0; i < list->Count(); ++i)
                    if (auto* lesson = qobject_cast<tCourseEditorForm::tListBoxItemLesson*>(list->ListItems(i))) {
                      ClickRow(list, i);
                      Settle();
                      editor->EditLessonItem(lesson);
                      break;
                    }
              }
              Settle();
              Shot(QStringLiteral("course-editor-lesson"), editor);
              // A lesson with an exercise setup (the first lesson may only instruct): its setup
              // shows below its properties.
              bool withSetup = false;
              for (int m = 0; !withSetup && editor->FindModuleItem(m); ++m) {
                auto* module = editor->FindModuleItem(m);
                if (!module->IsExpanded())
                  editor->ExpandModuleItem(module);
                Settle();
                TListBox* list = module->ListBox();
                for (int i = 0; list && i < list->Count() && !withSetup; ++i)
                  if (auto* lesson = qobject_cast<tCourseEditorForm::tListBoxItemLesson*>(list->ListItems(i));
                      lesson && lesson->Lesson() && lesson->Lesson()->ExSetup()) {
                    ClickRow(list, i);
                    Settle();
                    editor->EditLessonItem(lesson);
                    withSetup = true;
                  }
              }
              // Its lesson setup: the second group of the lesson's properties (its questions and
              // settings) opened beside the list.
              tLessonPropertiesFrame* properties = tLessonPropertiesFrame::Instance();
              int row = -1;
              if (properties && withSetup) {
                const std::vector<int> ids = properties->MasterIDs();
                int groups = 0;
                for (size_t i = 0; i < ids.size() && row < 0; ++i)
                  if (ids[i] >= 0 && ++groups == 2)
                    row = int(i);
              }
              if (row >= 0) {
                Settle();
                ClickRow(properties->ListBox_MasterList, row);
                Settle();
                Shot(QStringLiteral("course-editor-lesson-setup"), editor);
              } else {
                Miss(QStringLiteral("course-editor-lesson-setup"), QStringLiteral("no lesson with an exercise setup"));
              }
              editor->close();
            });
  Settle();
}

void tTour::Run()
{
  fService = std::make_unique<tFakeCloudService>();
  fService->AddUser(QStringLiteral("academy"), QStringLiteral("ann"), QStringLiteral("secret"), true);
  for (const char* name : {"sam", "tia"}) {
    fService->AddUser(QStringLiteral("academy"), QString::fromLatin1(name), QStringLiteral("pw"));
    fService->SetUserProfile(QStringLiteral("academy"), QString::fromLatin1(name),
                             QByteArray("<user><username>") + name + "</username><firstname>" + name +
                                 "</firstname><lastname>Doe</lastname><access>1</access></user>");
  }
  fService->AddClass(QStringLiteral("academy"), QStringLiteral("Violin 2"));
  // A course file of the account, so that the online course files list one.
  fService->AddTutor(QStringLiteral("academy"), 4711, QStringLiteral("Scales.tut"), QStringLiteral("Scales and keys"),
                     QByteArray("course"));
  fService->InstallAsOnlineAddress();
  fDialogWatch.setInterval(300);
  QObject::connect(&fDialogWatch, &QTimer::timeout, [this] { WatchDialogs(); });
  fDialogWatch.start();
  tMainForm::fAnimationsOff = true;
  tMicTuningFrame::SetAnimationsEnabled(false);

  const std::pair<const char*, void (tTour::*)()> parts[] = {
      {"home", &tTour::HomePages},          {"lesson", &tTour::CourseLesson},   {"exercises", &tTour::ExerciseKinds},
      {"preferences", &tTour::Preferences}, {"results", &tTour::Results},       {"mic", &tTour::MicWizard},
      {"dialogs", &tTour::Dialogs},         {"login", &tTour::Login},           {"teacher", &tTour::TeacherScreens},
  };
  const QStringList only = qEnvironmentVariable("KV_TOUR_ONLY").split(u',', Qt::SkipEmptyParts);
  for (const auto& [name, part] : parts) {
    if (!only.isEmpty() && !only.contains(QString::fromLatin1(name)))
      continue;
    Note(QStringLiteral("== %1").arg(QString::fromLatin1(name)));
    (this->*part)();
    if (QString::fromLatin1(name) == QLatin1String("results"))
      MusicLibrary(QStringLiteral("music-library"));
  }
  GoHome();
  if (fCheck)
    for (const QString& entry : fCheck->UnusedAllowed())
      Note(QStringLiteral("allow-list entry that matched nothing at %1 %: %2").arg(fScale * 100).arg(entry));
  Form()->close();
}

// A fresh data root for the run, removed afterwards unless asked to keep it.
QString MakeDataRoot()
{
  QByteArray pattern = QDir::tempPath().toLocal8Bit() + "/kv-screentour-XXXXXX";
  if (!mkdtemp(pattern.data()))
    return QString();
  const QString root = QString::fromLocal8Bit(pattern);
  for (const char* sub : {"home", "data", "config", "cache", "runtime"})
    QDir().mkpath(root + QLatin1Char('/') + QLatin1String(sub));
  QFile::setPermissions(root + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // A home of its own: ALSA reads the tour's .asoundrc from there.
  qputenv("HOME", (root + QStringLiteral("/home")).toLocal8Bit());
  qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toLocal8Bit());
  qputenv("XDG_CACHE_HOME", (root + QStringLiteral("/cache")).toLocal8Bit());
  qputenv("XDG_RUNTIME_DIR", (root + QStringLiteral("/runtime")).toLocal8Bit());
  return root;
}

}  // namespace

int main(int argc, char** argv)
{
  QString outDir;
  QString takes;
  QString allowList;
  bool keepRoot = false;
  bool check = false;
  bool usage = false;
  for (int i = 1; i < argc; ++i) {
    const QByteArray arg(argv[i]);
    if (arg == "--keep-root")
      keepRoot = true;
    else if (arg == "--check")
      check = true;
    else if (arg == "--takes" && i + 1 < argc)
      takes = QString::fromLocal8Bit(argv[++i]);
    else if (arg == "--allow" && i + 1 < argc)
      allowList = QString::fromLocal8Bit(argv[++i]);
    else if (!arg.startsWith("--") && outDir.isEmpty())
      outDir = QString::fromLocal8Bit(arg);
    else
      usage = true;
  }
  if (outDir.isEmpty() || usage) {
    std::fprintf(stderr,
                 "usage: kv_screentour <output folder> [--keep-root] [--check] [--allow <allow-list>] "
                 "[--takes <folder>]\n");
    return 2;
  }
  QDir().mkpath(outDir);
  const QString root = MakeDataRoot();
  if (root.isEmpty()) {
    std::fprintf(stderr, "kv_screentour: no temporary data root\n");
    return 1;
  }
  // The microphone: before anything opens ALSA, so that its first read of the configuration
  // finds the tour's default device.
  tSinger singer;
  if (!takes.isEmpty() && !singer.Open(takes, root + QStringLiteral("/home"))) {
    std::fprintf(stderr, "kv_screentour: no sung takes in %s (scripts/make_sung_takes.py makes them)\n",
                 qPrintable(takes));
    QDir(root).removeRecursively();
    return 1;
  }
  // Only the fake service on loopback is ever asked; nothing leaves the machine.
  qputenv("KV_HTTP_LOOPBACK_ONLY", "1");
  qputenv("JACK_NO_START_SERVER", "1");
  // The same user name and questions on every machine, so that runs compare.
  tMainUserFileList::fOSUserNameProvider = [](bool aFullName) {
    return aFullName ? QStringLiteral("Robin Player") : QStringLiteral("robin");
  };

  // The program folder staged beside the tour's build tree: <tree>/Korvane/.
  const QString programFolder =
      QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -3) + QStringLiteral("/Korvane/");

  int args = 1;
  char name[] = "korvane";
  char* blockArgv[] = {name, nullptr};
  tProgramBlock block(args, blockArgv);
  std::unique_ptr<tTour> tour;
  QElapsedTimer clock;
  clock.start();
  block.fOnStep = [&](const QString& aStep) {
    if (aStep == QLatin1String("NotificationHub"))
      gPath.SetProgramFolder(programFolder);
    if (aStep == QLatin1String("Login"))
      OSSetRandSeed(20261213);
    // The device watch's poll would scan the sound devices every second (slow under the
    // sanitizers with the capture device); nothing is plugged in or out here.
    if (aStep == QLatin1String("Profiles") && gWindowsWndMsg)
      gWindowsWndMsg->Source().SetPortLists(nullptr, nullptr);
    if (aStep == QLatin1String("MessageLoop")) {
      tour = std::make_unique<tTour>(block, outDir, singer, check, allowList);
      QTimer::singleShot(0, qApp, [&tour] { tour->Run(); });
    }
  };
  const int code = block.Run();

  int missed = 0;
  int findings = 0;
  if (tour) {
    missed = tour->Missed();
    findings = tour->FindingCount();
    std::printf("kv_screentour: %s (%d states missed, %s, %lld s)\n", qPrintable(outDir), missed,
                check ? qPrintable(QStringLiteral("%1 findings").arg(findings)) : "not checked",
                static_cast<long long>(clock.elapsed() / 1000));
  } else {
    std::fprintf(stderr, "kv_screentour: the program did not reach its event loop\n");
  }
  if (!keepRoot)
    QDir(root).removeRecursively();
  else
    std::printf("kv_screentour: data root kept in %s\n", qPrintable(root));
  if (!tour)
    return 1;
  if (code != 0)
    return code;
  return findings > 0 ? 4 : 0;
}
