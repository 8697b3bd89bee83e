// kv_screentour: a tour of every screen of the program, for a developer to look at by hand and
// for the screen check (scripts/screens runs it under a virtual display at 100 % and 200 %).
//
//   kv_screentour <output folder> [--keep-root] [--allow <allow-list>] [--takes <folder>]
//                 [--check | --plant [--plant-rule <rule>] [--plant-states <state,...>]]
//
// KV_TOUR_ONLY=home,results limits the tour to some of its parts (home lesson exercises
// preferences results mic dialogs login teacher); KV_TOUR_KINDS=chordid,rhythmread to some
// exercise kinds (the short names of cKinds in kv_screentour_Exercises.cpp).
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
// findings are printed, written to findings.txt beside tour.txt, and make the exit code 4. A
// state that was not reached makes it 8 (12 with findings).
//
// --plant: the planted mode (kv_screentour_Plant.cpp) instead of the tour: the faults of
// tools/kvScreenCheck_Plant.cpp planted into a few states and required reported; exit code 6
// when one was not (or was not taken back, or a state to plant into was not reached).
// --plant-rule <rule> plants only that rule's faults, --plant-states <state,...> only into those
// states (as the summary names them); --list-plants prints every fault's rule and name and ends.
//
// --takes <folder>: the sung takes of scripts/make_sung_takes.py (tone-<midi>.raw). The private
// HOME's .asoundrc then makes ALSA's default capture a file device that reads raw 16-bit mono
// samples from a pipe the tour feeds in real time: silence, or the take of the tone or melody a
// sung state wants. So the microphone check passes and the sung kinds hear their answers.
//
// The teacher's screens run against the fake online service on 127.0.0.1 (the test support's
// loopback server), which the tour starts with one account, a teacher and two students.
//
// The parts of the tour are in files of their own beside this one (kv_screentour.h lists them);
// this one holds main and what they share: the waits, the pictures, the check of each state and
// the way back home.

#include "kv_screentour.h"

#include "app/foMain.h"
#include "app/uProgramBlock.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "controls/uCustomListBoxItems.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uRandom.h"
#include "foundation/uWINutils.h"
#include "kernel/frInfoLayer.h"
#include "kernel/uKorKernel.h"
#include "kvScreenCheck.h"
#include "online/uAsyncHTTP.h"
#include "screens/editors/foCourseEditor.h"
#include "screens/editors/foToneLibrary.h"
#include "screens/home/frHomeScreen.h"
#include "screens/results/frAssignments.h"
#include "screens/results/frCloudCourseList.h"
#include "screens/results/frUsersResults.h"
#include "screens/setup/frMicTuningWizard.h"
#include "support/kvFakeCloudService.h"
#include "users/uLogin.h"

#include <QAbstractAnimation>
#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace kvScreenTour {

using enum tWindowShowing;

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

tTour::tTour(tProgramBlock& aBlock, QString aOutDir, tSinger& aSinger, bool aCheck, const QString& aAllowList)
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

tTour::~tTour()
{
  qApp->removeEventFilter(&fEvents);
}

int tTour::FindingCount() const
{
  return fCheck ? int(fCheck->Findings().size()) : 0;
}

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
    if (auto* timer = qobject_cast<QTimer*>(object);
        timer && timer->isActive() && timer != &fDialogWatch &&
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
  if (gAsyncHTTPManager &&
      (gAsyncHTTPManager->RequestCountPending() > 0 || gAsyncHTTPManager->RequestCountAwaitingDelivery() > 0 ||
       tAsyncHTTPManager::DeliveriesWaiting() > 0))
    return QStringLiteral("an online request");
  return QString();
}

void tTour::Check(const QString& aState)
{
  // The planted mode checks only the states it plants into, itself.
  if (!fCheck || fPlant)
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
  if (fPlant) {
    // The planted mode pictures nothing: it passes by on its way to the states it plants into.
    if (PlantTarget(aState))
      PlantInto(aState, window);
    return;
  }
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

  if (fPlant) {
    RunPlanted();
  } else {
    const std::pair<const char*, void (tTour::*)()> parts[] = {
        {"home", &tTour::HomePages},          {"lesson", &tTour::CourseLesson}, {"exercises", &tTour::ExerciseKinds},
        {"preferences", &tTour::Preferences}, {"results", &tTour::Results},     {"mic", &tTour::MicWizard},
        {"dialogs", &tTour::Dialogs},         {"login", &tTour::Login},         {"teacher", &tTour::TeacherScreens},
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
  }
  GoHome();
  if (fCheck && !fPlant)
    for (const QString& entry : fCheck->UnusedAllowed())
      Note(QStringLiteral("allow-list entry that matched nothing at %1 %: %2").arg(fScale * 100).arg(entry));
  Form()->close();
}

}  // namespace kvScreenTour

namespace {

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
  using namespace kvScreenTour;
  QString outDir;
  QString takes;
  QString allowList;
  bool keepRoot = false;
  bool check = false;
  bool plant = false;
  QString plantRule;
  QStringList plantStates;
  bool usage = false;
  for (int i = 1; i < argc; ++i) {
    const QByteArray arg(argv[i]);
    if (arg == "--keep-root")
      keepRoot = true;
    else if (arg == "--check")
      check = true;
    else if (arg == "--plant")
      plant = true;
    else if (arg == "--plant-rule" && i + 1 < argc)
      plantRule = QString::fromLocal8Bit(argv[++i]);
    else if (arg == "--plant-states" && i + 1 < argc)
      plantStates = QString::fromLocal8Bit(argv[++i]).split(u',', Qt::SkipEmptyParts);
    else if (arg == "--list-plants") {
      for (const kvScreenCheck::tPlant& planted : TourPlants())
        std::printf("%s\t%s\n", qPrintable(planted.Rule), qPrintable(planted.Name));
      return 0;
    } else if (arg == "--takes" && i + 1 < argc)
      takes = QString::fromLocal8Bit(argv[++i]);
    else if (arg == "--allow" && i + 1 < argc)
      allowList = QString::fromLocal8Bit(argv[++i]);
    else if (!arg.startsWith("--") && outDir.isEmpty())
      outDir = QString::fromLocal8Bit(arg);
    else
      usage = true;
  }
  if (outDir.isEmpty() || usage) {
    std::fprintf(stderr, "usage: kv_screentour <output folder> [--keep-root] [--check | --plant [--plant-rule <rule>] "
                         "[--plant-states <state,...>]] "
                         "[--allow <allow-list>] [--takes <folder>]\n       kv_screentour --list-plants\n");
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
  const QString programFolder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', 0, -3) +
                                QStringLiteral("/Korvane/");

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
      tour = std::make_unique<tTour>(block, outDir, singer, check || plant, allowList);
      if (plant)
        tour->SetUpPlants(plantRule, plantStates);
      QTimer::singleShot(0, qApp, [&tour] { tour->Run(); });
    }
  };
  const int code = block.Run();

  int missed = 0;
  int findings = 0;
  int plantFailures = 0;
  if (tour && plant) {
    plantFailures = tour->PlantSummary();
    std::printf("kv_screentour: %s (planted faults: %d failures, %lld s)\n", qPrintable(outDir), plantFailures,
                static_cast<long long>(clock.elapsed() / 1000));
  } else if (tour) {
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
  // 4: findings; 8: states not reached (12: both); 6: planted faults not reported or not taken back.
  if (plant)
    return plantFailures > 0 ? 6 : 0;
  return (findings > 0 ? 4 : 0) | (missed > 0 ? 8 : 0);
}
