// kv_screentour: a tour of every screen of the program, for a developer to look at by hand
// (scripts/screens runs it under a virtual display at 100 % and 200 %).
//
//   kv_screentour <output folder> [--keep-root]
//
// KV_TOUR_ONLY=home,results limits the tour to some of its parts (home lesson exercises
// preferences results mic dialogs login teacher); KV_TOUR_KINDS=chordid,rhythmread to some
// exercise kinds (the short names of cKinds below).
//
// It runs the whole program in-process on a fresh data root (a temporary XDG_DATA_HOME,
// XDG_CONFIG_HOME and XDG_CACHE_HOME), with the program folder build/<tree>/Korvane staged by
// scripts/stage, and acts as a user from the event loop: clicks and keys on the program's own
// widgets, found through the main window and the frames' public members, and where no widget
// leads to a state (the message box and the progress dialog, an answer entered on the staff) the
// program's own routines. Each state is written as <nn>-<state>.png into the output folder (the
// main window, or the window the state shows in), and tour.txt lists every state with what was
// reached. A state that does not come in time is listed as missed and the tour goes on.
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
#include "online/uAsyncHTTP.h"
#include "online/uVMProgress.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceLists.h"
#include "screens/editors/foCourseEditor.h"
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
#include "theory/uNote.h"
#include "users/uLogin.h"
#include "users/uLoginUser.h"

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
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <unistd.h>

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

class tTour
{
public:
  tTour(tProgramBlock& aBlock, QString aOutDir) : fBlock(aBlock), fOutDir(std::move(aOutDir))
  {
    QFile::remove(QDir(fOutDir).filePath(QStringLiteral("tour.txt")));
    fClock.start();
  }

  void Run();
  int Missed() const { return fMissed; }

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
  // Lets the screen settle: pending events, delayed calls and repaints.
  static void Settle(int aMS = 250) { QTest::qWait(aMS); }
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
  // The answer of a real-time rhythm exercise, clapped on the clap pad in time (right) or off it.
  bool ClapAnswer(bool aRight);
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
};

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
  QCoreApplication::processEvents();
  const QImage image = window->grab().toImage();
  image.save(QDir(fOutDir).filePath(name));
  Note(QStringLiteral("%1  %2").arg(name, -48).arg(window == Form() ? QStringLiteral("main window")
                                                                      : window->objectName()));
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
  QTest::qWait(200);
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
    Settle(200);
    if (Home() && Home()->Layout_LessonChoice->isVisible())
      Home()->Button_BackClick();
    Settle(100);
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
  Settle(600);
  Shot(QStringLiteral("home"));

  // The hover captions of the round buttons.
  QTest::mouseMove(home->Button_Results);
  Settle(300);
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
    Settle(400);
    if (home->LessonSelectionStep() == tLessonSelectionStep::lsActivity) {
      Shot(mode + QStringLiteral("-activities"));
      // The last tiles, scrolled to.
      if (tCtrlCollection* tiles = home->Collection_Activity; tiles->ScrollBarShown()) {
        tiles->ScrollBar()->setValue(tiles->ScrollBar()->maximum());
        Settle(200);
        Shot(mode + QStringLiteral("-activities-end"));
        tiles->ScrollBar()->setValue(0);
      }
      if (home->Button_Lesson->isVisible()) {
        Click(home->Button_Lesson);
        Settle(300);
      }
    }
    if (home->LessonSelectionStep() == tLessonSelectionStep::lsLesson) {
      // The first module opened, its first lesson chosen.
      QTreeWidget* tree = home->TreeView_Lesson;
      if (tree->topLevelItemCount() > 0) {
        QTreeWidgetItem* module = tree->topLevelItem(0);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(module).center());
        Settle(100);
        module->setExpanded(true);
        Settle(100);
        if (module->childCount() > 0)
          QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(module->child(0)).center());
      }
      Settle(300);
      Shot(mode + QStringLiteral("-lessons"));
      if (home->Button_CourseDescription->isVisible()) {
        Click(home->Button_CourseDescription);
        Settle(300);
        Shot(mode + QStringLiteral("-description"));
        home->Button_CourseDescriptionClick();
      }
    }
    Click(home->SkinButton_Back);
    WaitFor([home] { return home->Layout_TrainingMode->isVisible(); }, QStringLiteral("the training modes again"));
  }
  Settle(200);

  // The help overlay of the home screen.
  Click(home->Button_Help);
  if (WaitFor([] { return tInfoLayerFrame::Instance() && tInfoLayerFrame::Instance()->IsVisible(); },
              QStringLiteral("the help overlay"), 3000)) {
    Settle(300);
    Shot(QStringLiteral("home-help"));
    // A hot spot's text, pointed at.
    QTest::mouseMove(Form(), home->Button_Settings->mapTo(Form(), home->Button_Settings->rect().center()));
    Settle(400);
    Shot(QStringLiteral("home-help-settings"));
    tInfoLayerFrame::Instance()->HideInfoLayer();
  } else {
    Miss(QStringLiteral("home-help"), QStringLiteral("no help overlay"));
  }
  Settle(200);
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
  Settle(100);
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
  Settle(800);
  Shot(QStringLiteral("lesson-intro"));
  if (intro()->HtmlText && intro()->HtmlText->verticalScrollBar()->maximum() > 0) {
    intro()->HtmlText->verticalScrollBar()->setValue(intro()->HtmlText->verticalScrollBar()->maximum());
    Settle(200);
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
    Settle(800);
    Shot(QStringLiteral("lesson-intro-%1").arg(next));
  }
  if (!WaitFor([this] { return Form()->WindowShowingMain() == wsExercise && Selected(); },
               QStringLiteral("the lesson's exercise"))) {
    Miss(QStringLiteral("lesson-exercise"), QStringLiteral("not shown"));
    return;
  }
  Settle(600);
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
    Settle(800);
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
    Settle(100);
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
    Settle(700);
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
  Settle(800);
  Shot(prefix + QStringLiteral("-1-before"));

  const bool asked = AskQuestion(aSlug, true);
  tExcBase* exercise = Selected();
  if (exercise && exercise->ExerciseID() == aID && exercise->GetExerciseProperty(tExerciseProperty::epRealTimePitchInput) &&
      !(Screen()->CtrlClap && Screen()->CtrlClap->isVisible())) {
    // Sung answers need a microphone, which this machine lacks.
    Miss(prefix + QStringLiteral("-3-right"), QStringLiteral("answered by singing: no microphone here"));
    Miss(prefix + QStringLiteral("-4-wrong"), QStringLiteral("answered by singing: no microphone here"));
  } else if (asked) {
    Answer(true, prefix + QStringLiteral("-3-right"));
    Answer(false, prefix + QStringLiteral("-4-wrong"));
  }

  // The exercise's help overlay.
  Click(Form()->SkinButton_Help());
  if (WaitFor([] { return tInfoLayerFrame::Instance() && tInfoLayerFrame::Instance()->IsVisible(); },
              QStringLiteral("the help overlay"), 3000)) {
    Settle(300);
    Shot(prefix + QStringLiteral("-5-help"));
    tInfoLayerFrame::Instance()->HideInfoLayer();
    Settle(200);
  } else {
    Miss(prefix + QStringLiteral("-5-help"), QStringLiteral("no help overlay"));
  }

  // The options panel.
  Click(Form()->SkinButton_ExerciseOptions());
  if (WaitFor([this] { return Form()->ExerciseOptionsShown() && Form()->Rectangle_SlideIn()->isVisible(); },
              QStringLiteral("the exercise options"), 3000)) {
    Settle(500);
    Shot(prefix + QStringLiteral("-6-options"));
    Click(Form()->SkinButton_ExerciseOptions());
    Settle(300);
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
    Settle(700);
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
        return ex && !ex->NoQuestionAskedYet() && ex->Flow() && ex->Flow()->IsPlaying() == tPlayItem::piNothing;
      },
      QStringLiteral("the question, played"), 20000);
  if (aShot) {
    Settle(400);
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
    if (!choices.empty()) {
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
        Settle(150);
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
    if (!WaitFor([exercise] { return exercise->Answered(); }, QStringLiteral("the answer evaluated"), 4000))
      break;
    if (exercise->CorrectAnswer() == aRight) {
      if (!aState.isEmpty()) {
        // The answer buttons blink their marks for about two seconds: picture the state they end in.
        Settle(2200);
        Shot(aState);
      }
      return true;
    }
    // A staff answer copied from the question is right or never; claps in time may miss
    // under load, so they are tried again.
    if (choices.empty() && aRight && !dynamic_cast<tVoiceListRealTime*>(exercise->VoiceList()))
      break;
  }
  if (!aState.isEmpty()) {
    Settle(300);
    Shot(aState + QStringLiteral("-notreached"));
    Miss(aState, aRight ? QStringLiteral("no right answer came about") : QStringLiteral("no wrong answer came about"));
  }
  return false;
}

bool tTour::ClapAnswer(bool aRight)
{
  tExcBase* exercise = Selected();
  tExerciseContentsForm* screen = Screen();
  auto* list = exercise ? dynamic_cast<tVoiceListRealTime*>(exercise->VoiceList()) : nullptr;
  if (!list)
    return false;
  // The recording begins with the Start (or Try again) button where the exercise has one.
  if (tCtrlBtnSettings* settings = screen->ControlButtons->ButtonSettings())
    for (int b = 0; b < tCtrlBtnSettings::cButtonCount; ++b) {
      const tCtrlBtnImageKind kind = settings->ButtonSettings[size_t(b)].ImageIndex;
      if ((kind == tCtrlBtnImageKind::cbiBeginRecord || kind == tCtrlBtnImageKind::cbiTryAgain) &&
          screen->ControlButtons->Button(b)->isEnabled()) {
        Click(screen->ControlButtons->Button(b));
        break;
      }
    }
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
  Settle(100);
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
      Settle(100);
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
  Settle(600);
  tPreferencesFrame* frame = tPreferencesFrame::Instance();
  TListBox* pages = frame->ListBox_MasterList;
  for (int i = 0; i < pages->Count(); ++i) {
    auto* page = qobject_cast<tPreferencesMasterItem*>(pages->ListItems(i));
    if (!page)
      continue;
    ClickRow(pages, i);
    Settle(400);
    if (frame->ShownPage() == 0)
      frame->ListBox_MasterListChange(page);
    Settle(200);
    const QString name = QStringLiteral("preferences-%1").arg(frame->ShownPage()) +
                         (frame->Label_DetailTitle->text().isEmpty()
                              ? QString()
                              : QStringLiteral("-") + Slug(frame->Label_DetailTitle->text()));
    Shot(name);
    // A long page also at its end.
    if (QScrollBar* bar = frame->ListBox_Detail->verticalScrollBar(); bar && bar->maximum() > 0) {
      bar->setValue(bar->maximum());
      Settle(200);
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
  Settle(800);
  Shot(QStringLiteral("results-overview"));
  tResultsFrame* results = tResultsFrame::Instance();
  if (!results)
    return;
  TListBox* list = results->ListBox_Results;
  auto click = [list](int aRow) {
    if (aRow < 0 || aRow >= list->Count())
      return false;
    TListBoxItem* row = list->ListItems(aRow);
    list->scrollToItem(list->item(aRow));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row->geometry().topLeft() + QPoint(60, row->height() / 2));
    Settle(600);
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
    Settle(600);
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
  Settle(400);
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
              Settle(800);
              Shot(aPrefix + QStringLiteral("-opened"), form);
              QTabBar* tabs = form->TabControl_DefType;
              for (int t = 0; tabs && t < tabs->count(); ++t) {
                const QRect rect = tabs->tabRect(t);
                if (rect.isValid() && tabs->rect().contains(rect.center()))
                  QTest::mouseClick(tabs, Qt::LeftButton, {}, rect.center());
                else
                  tabs->setCurrentIndex(t);
                Settle(600);
                Shot(aPrefix + QStringLiteral("-tab%1-").arg(t + 1) + Slug(tabs->tabText(t)), form);
              }
              form->Button_CloseClick();
              if (form->isVisible())
                form->close();
            });
  Settle(300);
}

void tTour::MicWizard()
{
  GoHome();
  auto shown = [] { return tMicTuningFrame::Instance() && tMicTuningFrame::Instance()->Rectangle_Main->isVisible(); };
  auto close = [this] {
    // The wizard's own Close.
    if (tMicTuningFrame* wizard = tMicTuningFrame::Instance(); wizard && wizard->Label_Skip->isVisible())
      Click(wizard->Label_Skip);
    WaitFor([this] { return Form()->Rectangle_PopUp()->isHidden(); }, QStringLiteral("the wizard closed"), 3000);
    Settle(300);
  };
  QAction* item = Form()->MenuAction(QStringLiteral("MenuItem_MicTuningWiz"));
  item->setVisible(true);
  item->trigger();
  if (!WaitFor(shown, QStringLiteral("the microphone wizard"))) {
    Miss(QStringLiteral("mic-wizard"), QStringLiteral("not shown"));
    return;
  }
  Settle(800);
  Shot(QStringLiteral("mic-wizard"));
  Click(tMicTuningFrame::Instance()->Button_Help);
  Settle(600);
  Shot(QStringLiteral("mic-wizard-page-") + (tMicTuningFrame::Instance()->IsShowingPage2() ? QStringLiteral("2") : QStringLiteral("1")));
  close();
  // The clap calibration, as a clapping exercise asks for it.
  Form()->ShowMicTuningWizard(true, false, tMicWizardConfigMode::mcmConfiguration);
  if (WaitFor(shown, QStringLiteral("the clap calibration"))) {
    Settle(800);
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
  Settle(600);
  Shot(QStringLiteral("message-box"));
  for (auto* box : Form()->findChildren<tCustomMessageBoxFrame*>())
    if (box->isVisible() && box->fButtons[0])
      Click(box->fButtons[0]);
  Settle(400);
  // A plain message with a title (the notice of a course from a newer version) in the same box.
  if (gShowCustomMessageBox) {
    gShowCustomMessageBox(tKorKernel::ApplicationTitle(), gProgStr.Lines(5017), {gProgStr.Lines(90)}, [](int) {});
    Settle(600);
    Shot(QStringLiteral("message-box-short"));
    for (auto* box : Form()->findChildren<tCustomMessageBoxFrame*>())
      if (box->isVisible() && box->fButtons[0])
        Click(box->fButtons[0]);
    Settle(400);
  }

  // The progress dialog, as the online course list shows it while it loads.
  if (gNewProgressGUI)
    if (iProgressGUI* progress = gNewProgressGUI()) {
      progress->SetParentAndTitle(Form(), gProgStr.Lines(7002));
      progress->SetIndeterminate(true);
      progress->SetText(gProgStr.Lines(7004));
      progress->ShowProgress();
      Settle(600);
      Shot(QStringLiteral("progress-busy"));
      progress->SetIndeterminate(false);
      progress->SetMax(100);
      progress->SetValue(40);
      progress->SetText(gProgStr.Lines(7005));
      Settle(300);
      Shot(QStringLiteral("progress-bar"));
      progress->CloseProgress();
      Settle(300);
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
  Settle(600);
  Shot(QStringLiteral("login"));
  tLoginFrame* login = tLoginFrame::Instance();
  QTest::keyClicks(login->Edit_CloudAccount, QStringLiteral("academy"));
  QTest::keyClicks(login->Edit_CloudUsername, QStringLiteral("ann"));
  QTest::keyClicks(login->Edit_CloudPassword, QStringLiteral("secret"));
  Settle(200);
  Shot(QStringLiteral("login-filled"));
  Click(login->Button_Login);
  if (WaitFor([] { return gLocalUsers && gLocalUsers->LoginUser() && gLocalUsers->TeacherMode(); },
              QStringLiteral("the teacher logged in"), 20000)) {
    Settle(1500);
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
    Settle(1500);
    Shot(QString::fromLatin1(tile.Name));
    // A teacher enrolled in no class sees nobody until a class is chosen: the students in no
    // class (the tour's two students), as the teacher would choose them from the box.
    if (tile.Button == home->SkinButton_UsersResults)
      if (tUsersResultsFrame* frame = tUsersResultsFrame::Instance();
          frame && frame->ComboBox_Classes->count() > 0) {
        frame->ComboBox_Classes->setCurrentIndex(0);
        Settle(2500);
        Shot(QStringLiteral("teacher-students-results-no-class"));
      }
  }
  GoHome();
  // The student's view of the teacher's home, and back.
  if (home->SkinButton_StudentView->isVisible()) {
    Click(home->SkinButton_StudentView);
    Settle(600);
    Shot(QStringLiteral("home-teacher-student-view"));
    Click(home->SkinButton_TeacherView);
    Settle(400);
  }
  // The course files online.
  Form()->MenuAction(QStringLiteral("MenuItem_CloudFileManage"))->trigger();
  if (WaitFor([] { return tCloudCourseList::Instance() != nullptr; }, QStringLiteral("the online course files"), 5000)) {
    Settle(1500);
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
              Settle(800);
              Shot(QStringLiteral("course-editor-new"), editor);
              // A standard course with its first lesson open.
              const QStringList courses = QDir(gPath.ProgramFolder() + QStringLiteral("Courses/"))
                                              .entryList({QStringLiteral("*.tut")}, QDir::Files, QDir::Name);
              if (!courses.isEmpty())
                editor->OpenCourseFile(gPath.ProgramFolder() + QStringLiteral("Courses/") + courses.first());
              Settle(600);
              // A course that does not open (or none): a new lesson of the new course instead,
              // by the lessons' plus button, with an activity chosen.
              if (!editor->FindModuleItem(0)) {
                Click(editor->SkinButton_Lesson[0]);
                Settle(600);
                Shot(QStringLiteral("course-editor-new-lesson"), editor);
                // The activity chosen as from the box's list (interval identification, else the first).
                tCtrlComboBox* activity = editor->ComboBox_LessonActivity;
                int pick = activity->ItemCount() > 0 ? 0 : -1;
                for (int i = 0; i < activity->ItemCount(); ++i)
                  if (activity->GetItem(i).ID == int(Ord(tExerciseID::excIntvalId)))
                    pick = i;
                if (pick >= 0)
                  activity->SetItemIndex(pick);
                Settle(600);
              }
              if (auto* module = editor->FindModuleItem(0)) {
                if (!module->IsExpanded())
                  editor->ExpandModuleItem(module);
                Settle(300);
                TListBox* list = module->ListBox();
                if (list)
                  for (int i = 0; i < list->Count(); ++i)
                    if (auto* lesson = qobject_cast<tCourseEditorForm::tListBoxItemLesson*>(list->ListItems(i))) {
                      ClickRow(list, i);
                      Settle(300);
                      editor->EditLessonItem(lesson);
                      break;
                    }
              }
              Settle(1000);
              Shot(QStringLiteral("course-editor-lesson"), editor);
              editor->ShowExerciseSetup();
              Settle(800);
              Shot(QStringLiteral("course-editor-lesson-setup"), editor);
              editor->close();
            });
  Settle(400);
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
  Form()->close();
}

// A fresh data root for the run, removed afterwards unless asked to keep it.
QString MakeDataRoot()
{
  QByteArray pattern = QDir::tempPath().toLocal8Bit() + "/kv-screentour-XXXXXX";
  if (!mkdtemp(pattern.data()))
    return QString();
  const QString root = QString::fromLocal8Bit(pattern);
  for (const char* sub : {"data", "config", "cache", "runtime"})
    QDir().mkpath(root + QLatin1Char('/') + QLatin1String(sub));
  QFile::setPermissions(root + QStringLiteral("/runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("XDG_DATA_HOME", (root + QStringLiteral("/data")).toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", (root + QStringLiteral("/config")).toLocal8Bit());
  qputenv("XDG_CACHE_HOME", (root + QStringLiteral("/cache")).toLocal8Bit());
  qputenv("XDG_RUNTIME_DIR", (root + QStringLiteral("/runtime")).toLocal8Bit());
  return root;
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc < 2) {
    std::fprintf(stderr, "usage: kv_screentour <output folder> [--keep-root]\n");
    return 2;
  }
  const QString outDir = QString::fromLocal8Bit(argv[1]);
  const bool keepRoot = argc > 2 && QByteArray(argv[2]) == "--keep-root";
  QDir().mkpath(outDir);
  const QString root = MakeDataRoot();
  if (root.isEmpty()) {
    std::fprintf(stderr, "kv_screentour: no temporary data root\n");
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
    if (aStep == QLatin1String("MessageLoop")) {
      tour = std::make_unique<tTour>(block, outDir);
      QTimer::singleShot(500, qApp, [&tour] { tour->Run(); });
    }
  };
  const int code = block.Run();

  int missed = 0;
  if (tour) {
    missed = tour->Missed();
    std::printf("kv_screentour: %s (%d states missed, %lld s)\n", qPrintable(outDir), missed,
                static_cast<long long>(clock.elapsed() / 1000));
  } else {
    std::fprintf(stderr, "kv_screentour: the program did not reach its event loop\n");
  }
  if (!keepRoot)
    QDir(root).removeRecursively();
  else
    std::printf("kv_screentour: data root kept in %s\n", qPrintable(root));
  return tour ? code : 1;
}
