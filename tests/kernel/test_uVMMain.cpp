#include "kernel/uVMMain.h"

#include "foundation/uOSDialogs.h"
#include "foundation/uWindowShowingNames.h"
#include "support/kvRecordingAnalytics.h"

#include <gtest/gtest.h>

namespace {

using enum tWindowShowing;

TEST(tVMMain, ScreenNamesCoverEveryWindow)
{
  EXPECT_STREQ(cWindowShowingNames[wsNone], "None");
  EXPECT_STREQ(cWindowShowingNames[wsMicrophoneWizard], "MicWizard");
  EXPECT_STREQ(cWindowShowingNames[wsChooseActivity], "ChooseActivity");
  EXPECT_STREQ(cWindowShowingNames[wsHelpOverlay], "Help");
  for (const char* name : cWindowShowingNames)
    EXPECT_NE(name, nullptr);
}

TEST(tVMMain, LayersDecideTheCurrentScreen)
{
  tVMMain vm;
  EXPECT_EQ(vm.GetCurrentScreen(), wsHome);

  // A result screen over the home screen replaces it; hiding it leaves the home screen.
  vm.SetWindowShowing(wsResults, true);
  EXPECT_EQ(vm.GetLayerWindow(1), wsResults);
  vm.SetWindowShowing(wsResults, false);
  EXPECT_EQ(vm.GetLayerWindow(1), wsHome);
  EXPECT_EQ(vm.WindowShowingMain(), wsHome);

  // A home-screen view is the current screen over the home screen, not over the exercise.
  vm.SetWindowShowing(wsChooseLesson, true);
  EXPECT_EQ(vm.GetCurrentScreen(), wsChooseLesson);
  vm.SetWindowShowingMain(wsExercise);
  EXPECT_EQ(vm.GetCurrentScreen(), wsExercise);
  vm.SetWindowShowingMain(wsNone);
  EXPECT_EQ(vm.GetLayerWindow(1), wsHome);
  vm.SetWindowShowing(wsChooseLesson, false);

  // Of two pop-ups the second replaces the first; hiding either empties the layer.
  vm.SetWindowShowing(wsExerciseOptions, true);
  vm.SetWindowShowing(wsRateApp, true);
  EXPECT_EQ(vm.GetCurrentScreen(), wsRateApp);
  vm.SetWindowShowing(wsExerciseOptions, false);
  EXPECT_EQ(vm.GetLayerWindow(3), wsNone);
  EXPECT_EQ(vm.GetCurrentScreen(), wsHome);

  // Modal before pop-up before the second pop-up.
  vm.SetWindowShowing(wsCloudLogin, true);
  vm.SetWindowShowing(wsStudentResults, true);
  vm.SetWindowShowing(wsScoreViewer, true);
  EXPECT_EQ(vm.GetCurrentScreen(), wsScoreViewer);
  vm.SetWindowShowing(wsScoreViewer, false);
  EXPECT_EQ(vm.GetCurrentScreen(), wsStudentResults);
  vm.SetWindowShowing(wsStudentResults, false);
  EXPECT_EQ(vm.GetCurrentScreen(), wsCloudLogin);
}

TEST(tVMMain, ScreenChangesAreReportedWithTheirDescription)
{
  tRecordingAnalytics analytics;
  tVMMain vm;
  vm.SetWindowShowingMain(wsExercise);
  ASSERT_EQ(analytics.Count(), 1);
  vm.SetWindowShowing(wsMusicLibrary, true);
  ASSERT_EQ(analytics.Count(), 2);
  const auto last = analytics.Last();
  EXPECT_EQ(last.State, tAppStateChanged::ascScreen);
  EXPECT_EQ(last.Info.Id, tAppStateInfoId::asiScreen);
  EXPECT_EQ(last.Info.Screen.Current, wsMusicLibrary);
  EXPECT_EQ(last.Info.Screen.Previous, wsExercise);
  EXPECT_EQ(last.Info.Screen.Details, QStringLiteral("MusicLibrary - Modal:MusicLibrary;Previous:Exercise"));
  EXPECT_EQ(vm.GetScreenDescription(false), QStringLiteral("MusicLibrary"));
  // The description is the error reports' diagnostic context.
  EXPECT_EQ(GetDiagnosticInfo(gDiagnosticInfo, 1), last.Info.Screen.Details);

  // The help overlay keeps the current screen but is reported when shown and when hidden.
  vm.SetWindowShowing(wsMusicLibrary, false);
  analytics.Clear();
  vm.SetWindowShowing(wsHelpOverlay, true);
  EXPECT_EQ(vm.GetCurrentScreen(), wsExercise);
  ASSERT_EQ(analytics.Count(), 1);
  EXPECT_EQ(analytics.Last().Info.Screen.Details, QStringLiteral("Exercise - Overlay:Help;Previous:Exercise"));
  vm.SetWindowShowing(wsHelpOverlay, false);
  EXPECT_EQ(analytics.Count(), 2);
  // An unchanged layer reports nothing; the background layer is a change of its own.
  vm.SetWindowShowingMain(wsExercise);
  EXPECT_EQ(analytics.Count(), 2);
  vm.SetWindowShowing(wsBackground, true);
  EXPECT_EQ(analytics.Count(), 3);
  EXPECT_TRUE(analytics.Last().Info.Screen.Details.endsWith(QStringLiteral(";None:Background")));
}

TEST(tVMMain, DiagnosticProviderIsRemovedWithTheModel)
{
  {
    tVMMain vm;
    EXPECT_FALSE(GetDiagnosticInfo(gDiagnosticInfo, 1).isEmpty());
  }
  EXPECT_TRUE(GetDiagnosticInfo(gDiagnosticInfo, 1).isEmpty());
}

TEST(tVMMain, BackgroundImageCoversTheClientArea)
{
  struct tCase
  {
    double ClientW, ClientH, BitmapW, BitmapH;
    QRectF Expected;
  };
  const tCase cases[] = {
      {1000, 500, 2048, 1536, QRectF(0, -125, 1000, 750)},
      {500, 1000, 1000, 1000, QRectF(-250, 0, 1000, 1000)},
      {800, 600, 800, 600, QRectF(0, 0, 800, 600)},
      // A picture that did not load: the client rectangle, no division by zero.
      {1000, 500, 0, 0, QRectF(0, 0, 1000, 500)},
      {1000, 500, 640, 0, QRectF(0, 0, 1000, 500)},
  };
  for (const tCase& c : cases)
    EXPECT_EQ(tVMMain::CalcBackgroundImageBounds(c.ClientW, c.ClientH, c.BitmapW, c.BitmapH), c.Expected)
        << c.ClientW << "x" << c.ClientH << " " << c.BitmapW << "x" << c.BitmapH;
  const QRectF r = tVMMain::CalcBackgroundImageBounds(1000, 500, 2048, 1536);
  EXPECT_DOUBLE_EQ(r.bottom(), 625);
}

}  // namespace
