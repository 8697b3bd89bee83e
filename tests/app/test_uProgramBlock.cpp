/*
 * Tests the program's start-up and shut-down, driven through tProgramBlock::Run. The block calls
 * its fOnStep hook with a name for each step, and the fixture records those names in fSteps. Once
 * the event loop begins, the fixture queues a close of the main window so that each run ends by
 * itself. The tests inject code at chosen steps: some read process-wide objects while they exist,
 * and others throw or terminate to check how the block reports errors, which steps it skips, and
 * in which order it frees objects afterwards.
 */
#include "app/uProgramBlock.h"

#include "controls/uCtrlBase.h"
#include "kernel/uKorKernel.h"
#include "online/uAnalytics.h"
#include "online/uCheckForUpdates.h"
#include "score/uVoices_Stream.h"
#include "screens/editors/uVMCourseEditor.h"
#include "screens/results/uVMResults.h"
#include "sound/uAudioInput.h"
#include "sound/uAudioOutput.h"
#include "sound/uMidiDevices.h"
#include "sound/uMidiPlayer.h"
#include "sound/uProfiles.h"
#include "users/uClasses.h"
#include "users/uClientSettings.h"
#include "users/uResultsReport.h"
#include "foundation/uAssetContainer.h"
#include "foundation/uDeveloperSettings.h"
#include "foundation/uOSCommon_OS.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSCommon_Registry.h"
#include "foundation/uOSDialogs.h"
#include "support/kvMachineNotices.h"
#include "support/kvReports.h"
#include "support/kvRecordingAnalytics.h"
#include "support/kvRecordingDialogs.h"
#include "foundation/uWINutils.h"
#include "glyphs/uTruetype.h"
#include "support/kvTempRoot.h"
#include "users/uLogin.h"
#include "users/uLoginUser.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>
#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using enum tDeveloperSettingId;

// Each test runs inside the temporary root that tTempRootTest provides, so paths, settings and
// data files created by start-up stay out of the real user folders.
class tProgramBlockTest : public tTempRootTest
{
protected:
  void SetUp() override
  {
    tTempRootTest::SetUp();
    // The test program has no program folder with fonts: the staged ones are loaded beforehand, so
    // the start-up's own registration finds them in place.
    RegisterMusicFonts(QStringLiteral(KV_FONTS_DIR));
  }
  void TearDown() override
  {
    // Resets the canvas switches before the base tear-down, so a switch set by one test (the Skia
    // test sets dsUseSkia) does not leak into later tests.
    ResetCanvasSwitches();
    tTempRootTest::TearDown();
  }

  // Runs the program block; the event loop, when it is reached, ends by closing the main window.
  int Run(std::function<void(const QString&, tProgramBlock&)> aOnStep = {})
  {
    // argv is null-terminated like the argv of C main, and the name is a writable array because
    // argv holds char* rather than const char*.
    int argc = 1;
    char name[] = "korvane";
    char* argv[] = {name, nullptr};
    tProgramBlock block(argc, argv);
    // Every step the block passes through is recorded first, so InOrder and the contains checks
    // see it even if the test's own hook throws at that step.
    block.fOnStep = [&](const QString& aStep) {
      fSteps.append(aStep);
      if (aStep == "MessageLoop")
        QTimer::singleShot(0, block.MainWindow(), [&block] {
          fShownInLoop = block.MainWindow()->isVisible();
          block.MainWindow()->close();
        });
      if (aStep == "Shutdown")
        fShownAtShutdown = block.MainWindow() && block.MainWindow()->isVisible();
      if (aOnStep)
        aOnStep(aStep, block);
    };
    // If the window never closes, this guard quits the application after 10 seconds so Run returns
    // and the test fails instead of hanging.
    QTimer guard;  // never hang the suite
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::quit(); });
    guard.start(10000);
    return block.Run();
  }
  // True when the steps came in this order.
  bool InOrder(const QStringList& aSteps) const
  {
    // Each search starts at the previous match, so the steps must appear in this order, though
    // other steps may come between them.
    qsizetype from = 0;
    for (const QString& step : aSteps) {
      // Example: with fSteps "A X B", {"A","B"} finds A at 0 and then B at 2, giving true.
      // {"B","A"} finds B at 2 and then no A from index 2, giving false. A name listed twice can
      // match the same entry twice.
      from = fSteps.indexOf(step, from);
      if (from < 0)
        return false;
    }
    return true;
  }

  // Collects the messages and dialogs reported during the test; TakeMessages and fDialogs are read
  // after Run.
  tReports fReports;
  QStringList fSteps;
  inline static bool fShownInLoop = false;
  bool fShownAtShutdown = false;
};

TEST_F(tProgramBlockTest, StartsInOrderAndEndsWhenTheMainWindowCloses)
{
  fShownInLoop = false;
  bool versionFilled = false;
  bool registryReady = false;
  bool assetsLoaded = false;
  bool presetsProvided = false;
  bool staffTruetypeReady = false;
  EXPECT_EQ(Run([&](const QString& aStep, tProgramBlock&) {
              // The globals are read at the tMainForm step because they no longer exist after Run
              // returns, as the checks on gAssetContainer and the presets provider below show.
              if (aStep == "tMainForm") {
                versionFilled = gProgramVersion.AsCardinal() != 0;
                registryReady = gOSregAccess != nullptr;
                assetsLoaded = gAssetContainer && !gAssetContainer->FileLoadFailed() &&
                               gAssetContainer->GetAsset("AID_Piano_Frame") != nullptr;
                presetsProvided =
                    tLoginUser::fFactoryPresetsProvider && tLoginUser::fFactoryPresetsProvider().contains("<");
                staffTruetypeReady = StaffTruetype && StaffTruetype->TTFStyle() == tTTFStyle::ttClassical &&
                                     MusicFontUsable(StaffTruetype->FontName());
              }
            }),
            0);
  EXPECT_TRUE(assetsLoaded);
  EXPECT_TRUE(presetsProvided);
  // After Run, the asset container and the factory presets provider have been cleared again.
  EXPECT_EQ(gAssetContainer, nullptr);
  EXPECT_FALSE(tLoginUser::fFactoryPresetsProvider);
  EXPECT_TRUE(InOrder({"AssertionHandler",
                       "Paths",
                       "NotificationHub",
                       "ProgramVersionZero",
                       "DeviceChangeWindow",
                       "VectorSymbols",
                       "StaffTruetype",
                       "SkiaSwitchesOff",
                       "DeveloperSettings",
                       "Application",
                       "MusicFonts",
                       "ProjectfileBeforeCreate",
                       "ProgramVersion",
                       "Analytics",
                       "RegistryAccess",
                       "ClientSettings",
                       "ApplicationTitle",
                       "MidiPlayer",
                       "Kernel",
                       "tMainForm",
                       "TDataModule_Styling",
                       "tExerciseContentsForm",
                       "AfterCreate",
                       "Login",
                       "MessageLoop",
                       "Shutdown",
                       "UnitFinalisation"}))
      << fSteps.join(' ').toStdString();
  EXPECT_TRUE(versionFilled);
  EXPECT_TRUE(registryReady);
  EXPECT_TRUE(staffTruetypeReady);
  // StaffTruetype was checked at tMainForm but must be null once the units' finalisation has run.
  EXPECT_EQ(StaffTruetype, nullptr) << "freed when the units finish";
  EXPECT_TRUE(fShownInLoop);
  EXPECT_EQ(gOSregAccess, nullptr);
  EXPECT_EQ(gWindowsWndMsg, nullptr);
  // Machine notices are removed before the check because they depend on the machine running the
  // suite, not on start-up.
  const QStringList reports = WithoutMachineNotices(fReports.TakeMessages());
  EXPECT_TRUE(reports.isEmpty()) << reports.join('\n').toStdString();
}

TEST_F(tProgramBlockTest, ATerminateDuringTheExerciseScreenSkipsTheEventLoop)
{
  // ApplicationTerminate is called during the Login step, after the exercise contents form exists
  // but before the loop.
  Run([](const QString& aStep, tProgramBlock&) {
    if (aStep == "Login")
      ApplicationTerminate();
  });
  EXPECT_TRUE(ApplicationTerminated());
  EXPECT_FALSE(fSteps.contains("MessageLoop"));
  EXPECT_FALSE(fShownAtShutdown);
  EXPECT_TRUE(InOrder({"tExerciseContentsForm", "Login", "Shutdown", "UnitFinalisation"}));
}

TEST_F(tProgramBlockTest, TheDeveloperSettingsFileSwitchesSkiaBeforeTheFirstForm)
{
  // Both cases share one test. Without the file, start-up turns Skia off even though the switch
  // was on. With UseSkia=true in the file, Skia is still on at the first form.
  for (const bool withFile : {false, true}) {
    SCOPED_TRACE(withFile);
    // Re-initialises the paths so DeveloperSettingsFile resolves inside this test's temporary
    // root.
    gPath.Init();
    if (withFile) {
      ASSERT_TRUE(WriteFileBytes(gPath.DeveloperSettingsFile(), "UseSkia=true\n"));
    }
    SetCanvasSwitch(dsUseSkia, true);  // as the framework would have it
    // Starts at the opposite of the expected value, so a run that never reaches tMainForm fails
    // the check.
    bool skiaAtMainForm = !withFile;
    Run([&](const QString& aStep, tProgramBlock&) {
      if (aStep == "tMainForm")
        skiaAtMainForm = CanvasSwitch(dsUseSkia);
    });
    EXPECT_EQ(skiaAtMainForm, withFile);
  }
}

TEST_F(tProgramBlockTest, AnErrorInTheBeforeCreateStepIsReportedAndStartUpGoesOn)
{
  // Starts at -1 so the check fails if the Kernel step is never reached.
  int reportedBeforeTheKernel = -1;
  bool kernelAtTheWindow = false;
  Run([&](const QString& aStep, tProgramBlock&) {
    if (aStep == "AudioOutput")
      throw std::runtime_error("no audio");
    // The error is reported once the kernel exists (the report reaches analytics through it).
    if (aStep == "Kernel")
      reportedBeforeTheKernel = int(fReports.fDialogs.Count());
    if (aStep == "tMainForm")
      kernelAtTheWindow = KorKernel != nullptr;
  });
  EXPECT_EQ(reportedBeforeTheKernel, 0);
  EXPECT_TRUE(kernelAtTheWindow);
  // The steps after the failing one are skipped (no pictures: the screens report theirs).
  const QStringList reports = fReports.TakeMessages().filter("ProjectfileBeforeCreate");
  ASSERT_EQ(reports.size(), 1);
  EXPECT_TRUE(reports[0].contains("no audio")) << reports[0].toStdString();
  EXPECT_FALSE(fSteps.contains("MidiPlayer"));
  EXPECT_TRUE(
      InOrder({"AudioOutput", "Kernel", "tMainForm", "TDataModule_Styling", "tExerciseContentsForm", "MessageLoop"}));
}

TEST_F(tProgramBlockTest, ADataFolderThatCannotBeCreatedIsShownOnceTheApplicationExists)
{
  // The data home lies under a file: no folder of it can be made.
  ASSERT_TRUE(WriteFileBytes(fRoot->FilePath("blocked"), "a file"));
  // XDG_DATA_HOME points below a plain file, so creating the data folders must fail.
  qputenv("XDG_DATA_HOME", fRoot->FilePath("blocked/data").toLocal8Bit());
  int boxesBeforeTheApplication = -1;
  Run([&](const QString& aStep, tProgramBlock&) {
    if (aStep == "Application")
      boxesBeforeTheApplication = fReports.fDialogs.Count();
  });
  // The failure is shown only as a dialog once QApplication exists, so no dialog appears before
  // the Application step.
  EXPECT_EQ(boxesBeforeTheApplication, 0);
  ASSERT_GE(fReports.fDialogs.Count(), 1);
  EXPECT_TRUE(
      fReports.fDialogs.Calls()[0].Text.startsWith("tKorvanePath.CreateDataFiles: Unable to create data directories"))
      << fReports.fDialogs.Calls()[0].Text.toStdString();
  EXPECT_TRUE(fReports.fDialogs.Calls()[0].Text.contains("blocked/data"));
}

TEST_F(tProgramBlockTest, TheProcessWideObjectsLiveFromTheirStepToTheAfterRun)
{
  // Values are gathered while the objects are alive. Author starts as "<no provider>" so it cannot
  // equal the login name if no provider is set.
  struct tSeen
  {
    bool Sound = false;
    bool Resolver = false;
    int Latency = -1;
    bool ScreenMetrics = false;
    bool ClassSelection = false;
    bool ClientId = false;
    QString Title;
    QString Author = QStringLiteral("<no provider>");
    QString LoginName;
  } seen;
  Run([&](const QString& aStep, tProgramBlock& aBlock) {
    if (aStep == "tMainForm") {
      seen.Sound = gAudioOutput && gAudioInput && gMidi && gProfiles && gMidiPlayer && aBlock.Kernel() == KorKernel;
      seen.Resolver = HasVoiceMidiProfileResolver();
      seen.Latency = gMidiPlayer && gMidiPlayer->BufferPlayer() ? gMidiPlayer->BufferPlayer()->CallbackDelay() : -1;
      seen.ScreenMetrics = ScreenMetrics.ScreenSize.width() > 0;
    }
    if (aStep == "MessageLoop") {
      // Sets the selected class through gClasses and reads it back through the report's class
      // selection, which shows that the report's provider is connected to gClasses.
      gClasses.SetSelectedClassID(-1);
      seen.ClassSelection = GetReportClassSelection().SelectedClassID == -1;
      seen.ClientId = KorKernel && !KorKernel->ClientId().isEmpty();
      seen.Title = tKorKernel::ApplicationTitle();
      // The course editor's new course is authored by the login user.
      tCourseAuthorProvider provider = SetCourseAuthorProvider(nullptr);
      if (provider)
        seen.Author = provider();
      SetCourseAuthorProvider(provider);
      if (gLocalUsers && gLocalUsers->LoginUser())
        seen.LoginName = gLocalUsers->LoginUser()->FirstLastName();
    }
  });
  EXPECT_TRUE(seen.Sound);
  EXPECT_TRUE(seen.Resolver);
  EXPECT_EQ(seen.Latency, tClientSettings::GetDefaultLatencyCompensate(tLatencyCompensateType::lctBuiltin));
  EXPECT_TRUE(seen.ScreenMetrics);
  EXPECT_TRUE(seen.ClassSelection);
  EXPECT_TRUE(seen.ClientId);
  EXPECT_EQ(seen.Title, "Korvane Studio") << "the system's local user is a student";
  EXPECT_EQ(seen.Author, seen.LoginName);
  // After the run the provider slot is empty, so swapping in nullptr returns an empty provider.
  EXPECT_FALSE(SetCourseAuthorProvider(nullptr)) << "no author provider after the after-run";
  // Freed in the after-run's order, each under its context; the units' objects at their end.
  EXPECT_TRUE(InOrder({"Shutdown", "gCloudCacheUsers", "gLocalUsers", "gClasses", "gSettings", "KorKernel",
                       "gClientSettings", "gRegAccess", "gAudioOutput", "gAudioInput", "gMidiPlayer", "gProfiles",
                       "gAssetContainer", "gAnalytics", "gUpdateCheck", "gVMResults", "UnitFinalisation"}))
      << fSteps.join(' ').toStdString();
  EXPECT_EQ(KorKernel, nullptr);
  EXPECT_FALSE(gAudioOutput || gAudioInput || gMidi || gProfiles || gMidiPlayer || gVMResults || gUpdateCheck);
  EXPECT_FALSE(HasVoiceMidiProfileResolver());
  // -2 is the value returned when no class selection provider is set.
  EXPECT_EQ(GetReportClassSelection().SelectedClassID, -2) << "no provider after the after-run";
  EXPECT_TRUE(gExceptionContext.Context.isEmpty());
}

TEST_F(tProgramBlockTest, AnErrorWhileAnObjectIsClosedIsReportedWithItsContextAndTheRestIsStillFreed)
{
  QString contextAtTheFailure;
  Run([&](const QString& aStep, tProgramBlock&) {
    if (aStep == "gMidiPlayer") {
      // The context is captured while closing gMidiPlayer. It must name the after-run and the
      // object, and it must be empty again after Run.
      contextAtTheFailure = gExceptionContext.Context;
      throw std::runtime_error("the player's thread does not end");
    }
  });
  EXPECT_EQ(contextAtTheFailure, "ProjectfileAfterRun: gMidiPlayer");
  const QStringList reports = fReports.TakeMessages().filter("ProjectfileAfterRun");
  ASSERT_EQ(reports.size(), 1) << reports.join('\n').toStdString();
  EXPECT_TRUE(reports[0].contains("ProjectfileAfterRun: failed ExceptionContext:ProjectfileAfterRun: gMidiPlayer"))
      << reports[0].toStdString();
  EXPECT_TRUE(reports[0].contains("the player's thread does not end"));
  // Every object after it in the order is still freed, the failing one too.
  EXPECT_TRUE(InOrder({"gMidiPlayer", "gProfiles", "gAssetContainer", "gAnalytics", "gUpdateCheck", "gVMResults",
                       "UnitFinalisation"}));
  EXPECT_FALSE(gMidiPlayer || gProfiles || gAssetContainer || gAnalytics || gVMResults);
  EXPECT_TRUE(gExceptionContext.Context.isEmpty()) << gExceptionContext.Context.toStdString();
}

}  // namespace
