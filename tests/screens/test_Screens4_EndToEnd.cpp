// One sitting of a user, offscreen: the results browser over the stored results, the online login
// by the keyboard against the fake service, and the clap calibration before a clapping exercise
// over the driven microphone back-end.
#include "exercises/uExcList.h"
#include "kvScreensLoginEnv.h"
#include "screens/results/frCloudLogin.h"
#include "screens/results/frResults.h"
#include "screens/results/uVMResults.h"
#include "screens/setup/frMicTuningWizard.h"
#include "sound/kvSoundSignals.h"
#include "support/kvDelayedCalls.h"
#include "support/kvFakeClock.h"
#include "support/kvProgStrLines.h"
#include "users/kvResultsTreeFixtures.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

using frResults::tListBoxItemLesson;
using frResults::tListBoxItemModule;

namespace {

// Fixture for one sitting: on top of the login test it adds the results view model, a shown
// top-level window that parents every frame, a fake main window whose hide count the wizard checks
// use, and the program texts the screens read.
class tScreensSittingTest : public kvScreensTest::tLoginTest
{
protected:
  void SetUp() override
  {
    kvScreensTest::tLoginTest::SetUp();
    gVMResults = tVMResults::Create();
    // Animations stay off for the whole test and are turned back on in TearDown, so later tests
    // see the default.
    tMicTuningFrame::SetAnimationsEnabled(false);
    fWindow = std::make_unique<QWidget>();
    fWindow->resize(1062, 643);
    fWindow->show();
  }
  void TearDown() override
  {
    // The frames are freed before the window they were shown in is destroyed, and the view model
    // only after them.
    tMicTuningFrame::FreeInstance();
    tLoginFrame::FreeInstance();
    tResultsFrame::FreeInstance();
    tMicTuningFrame::SetAnimationsEnabled(true);
    fWindow.reset();
    gVMResults.reset();
    kvScreensTest::tLoginTest::TearDown();
  }
  // Clicks a row of the results list as the user would and lets the delayed click run.
  void ClickRow(TListBoxItem* aRow)
  {
    // The click lands 60 px in from the row's left edge at half its height, in the viewport's
    // coordinates, so the list must already be laid out.
    QTest::mouseClick(aRow->ListBox()->viewport(), Qt::LeftButton, {},
                      aRow->geometry().topLeft() + QPoint(60, int(aRow->Height() / 2)));
    // The row's action runs as a delayed call; RunDelayedCalls must succeed, or nothing after the
    // click reflects the click.
    ASSERT_TRUE(RunDelayedCalls(10));
  }
  void PressEnter()
  {
    // Enter goes to whichever widget has keyboard focus, so without an active window there is none
    // and the test stops here.
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, Qt::Key_Return);
  }

  kvKernelTest::tFakeMainWindow fMainWindow;
  std::unique_ptr<QWidget> fWindow;
  tProgStrLines fLines{{4555, "Courses"}, {4556, "More courses"}, {5609, "Clap %d times"}};
};


}  // namespace

TEST_F(tScreensSittingTest, BrowseResultsLogInAndCalibrateTheClapsBeforeAnExercise)
{
  // ---- Results ----
  WriteIntervalCourse(QStringLiteral("Intervals.tut"), 2, false, 2);
  // The course is the entry of the organized results in GUI section 1; if none is found, the id
  // stays 0 and the test stops.
  uint64_t courseID = 0;
  tOrganizedResults* tree = User().GetOrganizedResults(true);
  for (int i = 0; i < tree->Count(); ++i)
    if (tree->Items(i)->GUIsection() == 1)
      courseID = uint64_t(tree->Items(i)->IDvalue());
  ASSERT_NE(courseID, 0u);
  // Two results (scores 50 and 90) are saved for the loaded user under that course; the lesson is
  // expected to show two sub-items.
  for (float score : {50.0f, 90.0f}) {
    tResultMemoryList scratch(true);
    tResultShape shape;
    shape.CourseID = courseID;
    shape.Score = score;
    tResultInfo* result = AddResult(scratch, shape);
    result->SetUserID(gResultsLoginUser->LoadedUserID());
    ASSERT_TRUE(gResultsLoginUser->SaveResult(*result));
  }
  tResultsFrame* results = tResultsFrame::CreateShow(fWindow.get(), nullptr);
  TListBox* list = results->ListBox_Results;
  // Lets the list build and lay out its rows before they are searched and clicked.
  QApplication::processEvents();
  tListBoxItemModule* course = results->FindModuleRow(tResultGroupIDtype::rgiCourseID, int64_t(courseID));
  ASSERT_NE(course, nullptr);
  ClickRow(course);
  // Clicking the course descends one navigation level; the Overview button later returns to level
  // 0.
  EXPECT_EQ(results->NavigationSubLevel(), 1);
  QApplication::processEvents();
  tListBoxItemModule* module = results->FindModuleRow(tResultGroupIDtype::rgiModule, 0);
  ASSERT_NE(module, nullptr);
  ClickRow(module);
  ASSERT_TRUE(module->IsExpanded());
  QApplication::processEvents();
  // With the module expanded, the lesson is expected two rows below the module row.
  auto* lesson = qobject_cast<tListBoxItemLesson*>(list->ListItems(module->Index() + 2));
  ASSERT_NE(lesson, nullptr);
  ASSERT_TRUE(lesson->CanExpand());
  ClickRow(lesson);
  EXPECT_EQ(lesson->SubItemCount(), 2);
  QTest::mouseClick(results->Button_Overview, Qt::LeftButton);
  EXPECT_EQ(results->NavigationSubLevel(), 0);
  results->Aftershow();

  // ---- Login by three Enter presses ----
  int statusChanges = 0;
  std::vector<bool> loginShown;
  // The show callback records only the login window's own show and hide; the status callback
  // counts status changes.
  tLoginFrame* login = tLoginFrame::CreateShow(
      fWindow.get(),
      [&](tSender, tWindowShowing aWindow, bool aShow, tWindowShowingAction, tNotifyEvent) {
        if (aWindow == tWindowShowing::wsCloudLogin)
          loginShown.push_back(aShow);
      },
      [&](tSender) { ++statusChanges; });
  login->Edit_CloudAccount->setText(QString());
  login->Edit_CloudUsername->setText(QStringLiteral("t@x"));
  login->Edit_CloudPassword->setText(QStringLiteral("pw"));
  // Waiting for activation makes focus and key clicks reach the edits.
  fWindow->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(fWindow.get()));
  login->Edit_CloudAccount->setFocus();
  // The first two Enters move focus from field to field; the third submits the login.
  PressEnter();
  EXPECT_EQ(QApplication::focusWidget(), login->Edit_CloudUsername);
  PressEnter();
  EXPECT_EQ(QApplication::focusWidget(), login->Edit_CloudPassword);
  PressEnter();
  // Login is taken as finished once the sync data is cleared, waiting up to 15 seconds.
  ASSERT_TRUE(QTest::qWaitFor([] { return gCloudSync->UserLoginSyncData() == nullptr; }, 15000));
  EXPECT_EQ(loginShown, (std::vector<bool>{true, false}));
  EXPECT_EQ(statusChanges, 1);
  EXPECT_EQ(User().CloudAccountname(), QStringLiteral("korvane"));

  // ---- The clap calibration before a clapping exercise ----
  fKernel->SetMode(int(tExerciseID::excRhythmImit), false, true);
  Exercises().SetSelectedState(tExerciseState::esSelectedPaused);
  // The fake clock is advanced by hand below, so the time between buffers is exact.
  tFakeClock clock{45000.5, 100000};
  std::vector<std::pair<tWindowShowing, bool>> wizardShown;
  tMicTuningFrame* wizard = tMicTuningFrame::CreateShow(
      fWindow.get(), true, true, tMicWizardConfigMode::mcmLessonIntro,
      [&](tSender, tWindowShowing aWindow, bool aShow, tWindowShowingAction, tNotifyEvent) {
        wizardShown.emplace_back(aWindow, aShow);
      });
  wizard->ParentPositionChanged(QRectF(fWindow->rect()));
  EXPECT_FALSE(wizard->IsShowingPage2());
  QTest::mouseClick(wizard->Button_Help, Qt::LeftButton);
  EXPECT_TRUE(wizard->IsShowingPage2());
  // Sensitivity 4 is later expected to be saved in the user settings.
  wizard->TrackBar_ClapSensitivity->setValue(4);
  ASSERT_TRUE(gAudioInput->IsRecording());
  tRecBuf quiet{};
  AddNoise(quiet, 0, 2048, 30);
  tRecBuf clap = quiet;
  AddBurst(clap, 512, 768, 8000);
  std::vector<int> lamps;
  // Four claps eleven buffers (506 ms) apart.
  for (int c = 0; c < 4; ++c) {
    for (int b = 0; b < 10; ++b) {
      clock.AdvanceMs(46);
      fWaveIn->Deliver(quiet);
    }
    clock.AdvanceMs(46);
    fWaveIn->Deliver(clap);
    QApplication::processEvents();
    // The lamp index is zero-based, so the nth clap is expected to light lamp n.
    lamps.push_back(wizard->CurrentClapLamp() + 1);
  }
  EXPECT_EQ(lamps, (std::vector<int>{1, 2, 3, 4}));
  // After the fourth clap the page shows success and reports itself hidden, but the main window
  // has not hidden it and the exercise stays paused.
  EXPECT_TRUE(wizard->Label_CheckMark->isVisibleTo(wizard->Rectangle_Main));
  EXPECT_TRUE(fKernel->MicWizShownWithSuccessRhythm());
  EXPECT_EQ(gUserSettings->D.Wave.RhythmSensitiv, 4);
  EXPECT_EQ(wizardShown.back(), std::make_pair(tWindowShowing::wsMicrophoneWizard, false));
  EXPECT_EQ(fMainWindow.HideMicTuningWizardCount, 0);
  EXPECT_EQ(Exercises().SelectedState(), tExerciseState::esSelectedPaused);
  // Only after the success close delay does the main window hide the wizard and the exercise
  // resume.
  ASSERT_TRUE(RunDelayedCalls(tMicTuningFrame::cCloseDelaySuccessMs));
  EXPECT_EQ(fMainWindow.HideMicTuningWizardCount, 1);
  EXPECT_EQ(Exercises().SelectedState(), tExerciseState::esSelectedActive);
}
