/*
 * Tests the main window and the whole program start-up, offscreen. tMainFormTest builds a bare
 * tMainForm and checks three things: it is the global main-window services while it lives, its
 * drop-down layer covers the client area, and ShowWindowAction moves the main slot. tStartupTest
 * runs tProgramBlock to its message loop and drives navigation from a timer posted at the
 * "MessageLoop" step. It records each observation as a string and compares the list once Run
 * returns, when every global must be null again. Each fixture turns animations off in SetUp and
 * back on in TearDown, so layer changes finish at once.
 */
#include "app/foMain.h"

#include "app/foExerciseContents.h"
#include "screens/home/frHomeScreen.h"
#include "screens/lesson/frLessonIntro.h"
#include "app/uProgramBlock.h"
#include "controls/uCustomListBoxItems.h"
#include "foundation/uOSCommon_OS.h"
#include "glyphs/uTruetype.h"
#include "kernel/uKorKernel.h"
#include "support/kvMachineNotices.h"
#include "support/kvReports.h"
#include "support/kvTempRoot.h"
#include "courses/uCourse.h"
#include "users/uCourseMode.h"
#include "users/uCourseStates.h"
#include "users/uLogin.h"
#include "users/uLoginUser.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The main window without a kernel: its layers and navigation reports.
class tMainFormTest : public tTempRootTest
{
protected:
  void SetUp() override
  {
    tTempRootTest::SetUp();
    // The flag is static and shared by later tests, so TearDown must set it back to false.
    tMainForm::fAnimationsOff = true;
  }
  void TearDown() override
  {
    tMainForm::fAnimationsOff = false;
    tTempRootTest::TearDown();
  }
  // Collects the reports issued while the test runs; the tests end by expecting no messages left
  // in it.
  tReports fReports;
};

TEST_F(tMainFormTest, InstallsItselfWhileItLivesAndDropsTheLayerDownOverTheClientArea)
{
  {
    tMainForm form;
    EXPECT_EQ(MainWindowServices(), &form);
    EXPECT_EQ(MainForm(), &form);
    EXPECT_EQ(form.MainWindowWidget(), form.Layout_Client());
    form.show();
    // Lets the shown window lay out its client area before geometry is compared.
    QCoreApplication::processEvents();

    QWidget* exercise = form.Layout_ExerciseScreen();
    // Visibility is judged relative to the exercise layer, so the result does not depend on the
    // top-level window being mapped.
    EXPECT_FALSE(form.Layout_DropDown()->isVisibleTo(exercise));
    form.ShowDropDownView(true, true);  // instant: animations are off
    EXPECT_TRUE(form.DropDownShown());
    EXPECT_TRUE(form.Layout_DropDown()->isVisibleTo(exercise));
    // The dropped-down layer must fill the client area exactly: placed at the origin, with the
    // client's size.
    EXPECT_EQ(form.Layout_DropDown()->geometry(), form.Layout_Client()->rect());
    form.ShowDropDownView(false, false);
    EXPECT_FALSE(form.DropDownShown());
    EXPECT_FALSE(form.Layout_DropDown()->isVisibleTo(exercise));
  }
  // Leaving the scope destroys the form, which must clear both global accessors.
  EXPECT_EQ(MainWindowServices(), nullptr);
  EXPECT_EQ(MainForm(), nullptr);
}

TEST_F(tMainFormTest, AFrameShownTakesTheMainSlotAndItsEventRuns)
{
  tMainForm form;
  struct tCase
  {
    tWindowShowing Window;
    bool Show;
    tWindowShowing Main;
  };
  // Start from home; dialogs over the screens leave the main slot alone.
  form.SetWindowShowingMain(tWindowShowing::wsHome);
  const tCase cases[] = {
      {tWindowShowing::wsLessonIntro, true, tWindowShowing::wsLessonIntro},
      {tWindowShowing::wsMicrophoneWizard, true, tWindowShowing::wsLessonIntro},
      {tWindowShowing::wsExercise, true, tWindowShowing::wsExercise},
      {tWindowShowing::wsLessonFinish, true, tWindowShowing::wsLessonFinish},
      // Hidden, a window empties its layer: the main slot reads as the home screen.
      {tWindowShowing::wsLessonFinish, false, tWindowShowing::wsHome},
      {tWindowShowing::wsHome, true, tWindowShowing::wsHome},
  };
  for (const tCase& c : cases) {
    int events = 0;
    // Every call, showing or hiding, must run the event callback exactly once.
    form.ShowWindowAction(nullptr, c.Window, c.Show, tWindowShowingAction::wsaEvent, [&](tSender) { ++events; });
    // The streamed window number and flag identify the failing case.
    EXPECT_EQ(form.WindowShowingMain(), c.Main) << int(c.Window) << " " << c.Show;
    EXPECT_EQ(events, 1);
  }
  EXPECT_TRUE(fReports.TakeMessages().isEmpty());
}

// The whole start-up offscreen: the program block creates the kernel, the main window and its
// screens, logs the system user in and shows the home screen with the standard courses.
class tStartupTest : public tTempRootTest
{
protected:
  void SetUp() override
  {
    tTempRootTest::SetUp();
    // Registers the fonts from the build's fonts directory so that screens drawing music find
    // their glyphs during start-up.
    RegisterMusicFonts(QStringLiteral(KV_FONTS_DIR));
    tMainForm::fAnimationsOff = true;
  }
  void TearDown() override
  {
    tMainForm::fAnimationsOff = false;
    tTempRootTest::TearDown();
  }
  tReports fReports;
};

TEST_F(tStartupTest, StartsToTheHomeScreenNavigatesToTheExerciseAndBackAndFreesEverything)
{
  // argv is built from writable char arrays and ends with nullptr, as main() would receive it.
  int argc = 1;
  char name[] = "korvane";
  char* argv[] = {name, nullptr};
  tProgramBlock block(argc, argv);
  QStringList seen;
  QStringList startupReports;
  block.fOnStep = [&](const QString& aStep) {
    // At shutdown the kernel must already be shutting down and no user logged in, recorded as
    // "closed:1,1".
    if (aStep == "Shutdown")
      seen << QStringLiteral("closed:%1,%2")
                  .arg(KorKernel && KorKernel->InShutdown())
                  .arg(gLocalUsers && gLocalUsers->LoginUser() == nullptr);
    if (aStep != "MessageLoop")
      return;
    // A zero-delay timer makes the checks run once the event loop is turning; with the window as
    // context, the call is dropped if the window is gone first.
    QTimer::singleShot(0, block.MainWindow(), [&] {
      tMainForm* form = block.MainForm();
      seen << QStringLiteral("services:%1").arg(MainWindowServices() == form);
      seen << QStringLiteral("kernel:%1").arg(KorKernel != nullptr && gLocalUsers && gLocalUsers->LoginUser());
      seen << QStringLiteral("main:%1").arg(int(form->WindowShowingMain()));
      tHomeScreenFrame* home = form->HomeScreen();
      seen << QStringLiteral("home:%1,%2")
                  .arg(home && home->Layout_Main->parentWidget() == form->Layout_Client())
                  .arg(home && home->Layout_Main->isVisible());
      // Two standard courses and the customised exercises at least.
      seen << QStringLiteral("entries:%1").arg(home && home->ListBox_TrainingMode->Count() >= 3);
      // The kernel shows the exercise screen; Home brings the home screen back.
      form->DoShowExerciseScreen(nullptr, tExerciseScreenState::essShow);
      QWidget* exercise = form->ExerciseScreen()->Layout_Main;
      seen << QStringLiteral("exercise:%1,%2,%3")
                  .arg(int(form->WindowShowingMain()))
                  .arg(exercise->isVisible())
                  .arg(exercise->parentWidget() == form->Layout_ExerciseScreen());
      // With the lesson introduction: it drops down over the exercise; its Begin slides it up.
      // (No lesson is selected here: the introduction reports that, the layers are what is checked.)
      startupReports = fReports.TakeMessages();
      form->DoShowExerciseScreen(nullptr, tExerciseScreenState::essShowWLessonIntro);
      seen << QStringLiteral("intro:%1,%2,%3")
                  .arg(int(form->WindowShowingMain()))
                  .arg(form->Layout_DropDown()->isVisible())
                  .arg(tLessonIntroFrame::Instance() &&
                       tLessonIntroFrame::Instance()->parentWidget() == form->Layout_DropDown());
      // Sliding the layer up stands in for Begin: the main slot returns to the exercise screen and
      // the layer is hidden.
      form->ShowDropDownView(false, true);
      (void)fReports.TakeMessages();
      seen << QStringLiteral("begun:%1,%2").arg(int(form->WindowShowingMain())).arg(form->Layout_DropDown()->isVisible());
      // Home replaces the exercise screen, so the exercise layout reads as invisible.
      form->SpeedButton_HomeClick(nullptr);
      seen << QStringLiteral("back:%1,%2").arg(int(form->WindowShowingMain())).arg(exercise->isVisible());
      // The live information's failed request frees itself a little later: the window stays
      // open for that long, as a user's would.
      QTimer::singleShot(300, form, [form] { form->close(); });
    });
  };
  // If start-up or closing stalls, the loop quits after 30 s and the recorded list no longer
  // matches.
  QTimer guard;  // never hang the suite
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::quit(); });
  guard.start(30000);
  EXPECT_EQ(block.Run(), 0);
  const int home = int(tWindowShowing::wsHome);
  const int exercise = int(tWindowShowing::wsExercise);
  // Each bool passed to arg becomes "1" or "0", and the order of the strings is the order of the
  // steps.
  EXPECT_EQ(seen, QStringList({"services:1", "kernel:1", QStringLiteral("main:%1").arg(home), "home:1,1", "entries:1",
                               QStringLiteral("exercise:%1,1,1").arg(exercise),
                               QStringLiteral("intro:%1,1,1").arg(int(tWindowShowing::wsLessonIntro)),
                               QStringLiteral("begun:%1,0").arg(exercise), QStringLiteral("back:%1,0").arg(home),
                               "closed:1,1"}));
  EXPECT_EQ(MainWindowServices(), nullptr);
  EXPECT_EQ(MainForm(), nullptr);
  EXPECT_EQ(KorKernel, nullptr);
  EXPECT_EQ(gLocalUsers, nullptr);
  // Machine notices depend on the host, so only other reports count as failures.
  const QStringList reports = WithoutMachineNotices(startupReports + fReports.TakeMessages());
  EXPECT_TRUE(reports.isEmpty()) << reports.join('\n').toStdString();
}

}  // namespace

namespace {

// A one-lesson interval course written to aPath.
void WriteCourseFile(const QString& aPath)
{
  // The module uses the none exercise id, and the lesson is an interval exercise with one question
  // in module 0; the header is derived from the modules after the lesson is added.
  tFileCourse course;
  course.Header().InitNewCourse("Teacher");
  course.Header().fTitle = "From the command line";
  course.GetModuleList(tExerciseID::excNone)
      .AddModule(std::make_unique<tCourseModule>(0, tExerciseID::excNone, QStringLiteral("Module 1")));
  auto lesson = tCourseLesson::CreateForExercise(tExerciseID::excIntvalId);
  lesson->SetTitle("Lesson 1");
  lesson->SetQuestionsInLesson(1);
  lesson->SetModuleIndex(0);
  course.AddLesson(std::move(lesson));
  course.SetHeaderFromModules();
  // An ASSERT in a void helper returns only from the helper, so the caller goes on even when
  // saving fails.
  ASSERT_TRUE(course.SaveToFile(aPath, tLessonVersion::lv71));
}

TEST_F(tStartupTest, ACourseFileNamedOnTheCommandLineBecomesTheUsersCourse)
{
  const QString path = fRoot->FilePath("own.tut");
  WriteCourseFile(path);
  // The path is converted to local 8-bit bytes and copied into a null-terminated vector, because
  // argv needs mutable char pointers.
  const QByteArray pathBytes = path.toLocal8Bit();
  int argc = 2;
  char name[] = "korvane";
  std::vector<char> arg(pathBytes.begin(), pathBytes.end());
  arg.push_back('\0');
  char* argv[] = {name, arg.data(), nullptr};
  tProgramBlock block(argc, argv);
  bool assigned = false;
  block.fOnStep = [&](const QString& aStep) {
    if (aStep != "MessageLoop")
      return;
    // Read at the message-loop step, after start-up has handled the command-line course.
    assigned = gLocalUsers && gLocalUsers->LoginUser() &&
               gLocalUsers->LoginUser()->CourseMode().CourseUserAssigned() != nullptr;
    // Closing the main window ends the message loop and lets Run return.
    QTimer::singleShot(300, block.MainWindow(), [&block] { block.MainWindow()->close(); });
  };
  EXPECT_EQ(block.Run(), 0);
  EXPECT_TRUE(assigned);
}

}  // namespace
