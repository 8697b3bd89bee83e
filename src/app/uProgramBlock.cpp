#include "app/uProgramBlock.h"

#include "app/foMain.h"
#include "app/frHomeScreen.h"
#include "app/frLessonFinish.h"
#include "app/frLessonIntro.h"

#include "controls/dmStyling.h"
#include "courses/uCourseCache.h"
#include "courses/uCourseHooks.h"
#include "courses/uStandardCourses.h"
#include "kernel/uKorKernel.h"
#include "screens/results/uVMResults.h"
#include "users/uAssignments.h"
#include "users/uClasses.h"
#include "users/uClientSettings.h"
#include "users/uLogin.h"
#include "users/uUserSettings.h"
#include "foundation/uAssetContainer.h"
#include "foundation/uDeveloperSettings.h"
#include "foundation/uOSCommon_Notify.h"
#include "foundation/uOSCommon_OS.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSCommon_Registry.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uOSDialogs_Widgets.h"
#include "foundation/uProgStr.h"
#include "foundation/uWINutils.h"
#include "foundation/uRandom.h"
#include "glyphs/uTruetype.h"
#include "kernel/frCustomMessageBox.h"
#include "kernel/frInfoLayer.h"
#include "kernel/frProgress.h"
#include "kernel/iMainWindowServices.h"
#include "online/uAnalytics.h"
#include "online/uAsyncHTTP.h"
#include "online/uCheckForInfo.h"
#include "online/uCheckForUpdates.h"
#include "online/uDownloadFiles.h"
#include "online/uPlaySoundFont.h"
#include "score/uSheet.h"
#include "sound/uAudioDef.h"
#include "theory/uKey.h"
#include "theory/uToneLibrary.h"
#include "users/uLoginUser.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QMainWindow>
#include <QMessageBox>

#include <cstdio>
#include <exception>

namespace {
bool gTerminated = false;

// Line aIndex of the string table, or aEnglish while no language provides it.
QString LineOr(int aIndex, const char* aEnglish)
{
  const QString& line = gProgStr.Lines(aIndex);
  return line.isEmpty() ? QString::fromUtf8(aEnglish) : line;
}

tQtDialogPresenter gQtDialogs;
bool gInstalledQtDialogs = false;
}  // namespace

void ApplicationTerminate()
{
  gTerminated = true;
}

bool ApplicationTerminated()
{
  return gTerminated;
}

tProgramBlock::tProgramBlock(int& argc, char** argv) : fArgc(argc), fArgv(argv) {}

tProgramBlock::~tProgramBlock() = default;

void tProgramBlock::Step(const char* aName)
{
  if (fOnStep)
    fOnStep(QString::fromLatin1(aName));
}

// What each unit does when the process starts, in link order.
void tProgramBlock::InitUnits()
{
  // kvAssert reaches the assertion handler directly; nothing to install. Messages for the user
  // are held until the application object exists (the data folder's set-up may have some).
  Step("AssertionHandler");
  OSHoldMessages();
  Step("IntegerObjects");
  gIntegerObjects();
  Step("ClearCachedLanguage");
  tLanguages::ClearCachedLanguage();
  Step("Paths");
  gPath.Init();
  Step("NotificationHub");
  tGUINotify::Init();
  Step("ProgramVersionZero");
  gProgramVersion = tProgramVersion();
  Step("DeviceChangeWindow");
  gWindowsWndMsg = std::make_unique<tWindowsWndMsg>(std::make_unique<tPollingDeviceSource>());
  Step("DialogDefaults");
  OSDialogsInit();
  gInstalledQtDialogs = DialogPresenter() == nullptr;  // a test may have installed its own
  if (gInstalledQtDialogs)
    SetDialogPresenter(&gQtDialogs);
  // Units of the other subsystems.
  Step("HttpRequestManager");
  gAsyncHTTPManager = std::make_unique<tAsyncHTTPManager>();
  Step("VectorSymbols");
  Step("StaffTruetype");
  SelectStaffTruetypeStyle(tTTFStyle::ttClassical);
  Step("ProgressDialogFactory");
  // The in-window dialogs that code without a GUI reaches through the foundation's and the
  // online area's hooks.
  InstallProgressDialogFactory();
  InstallCustomMessageBox();
  Step("AudioDefSwitches");
  InstallAudioDefDeveloperSwitches();
}

void tProgramBlock::FinaliseUnits()
{
  Step("UnitFinalisation");
  SelectStaffTruetypeStyle(tTTFStyle::ttNone);
  UnInstallCustomMessageBox();
  gNewProgressGUI = nullptr;
  gGetProgressGUI = nullptr;
  gWindowsWndMsg.reset();
  SetDeveloperAudioSwitches(nullptr);
  if (gInstalledQtDialogs)
    SetDialogPresenter(nullptr);
  gInstalledQtDialogs = false;
  // The download manager and the live information give up their transfers and requests.
  gDownloadFiles.Destroy();
  gLiveInfo.Init();
  // Last: nothing that could start a request or receive an answer is left.
  gAsyncHTTPManager.reset();
}

// The kernel's before-create step: the program's version, then the process-wide services, the
// kernel last. Its errors are reported and start-up goes on.
bool tProgramBlock::ProjectfileBeforeCreate()
{
  Step("ProjectfileBeforeCreate");
  try {
    Step("ProgramVersion");
    OSGetOwnFileVersion(gProgramVersion);
    Step("Analytics");
    // Usage analytics receives the program's reports from now on (unless a test installed its
    // own receiver).
    gAnalytics = std::make_unique<tAnalytics>();
    if (!AnalyticsSink())
      SetAnalyticsSink(gAnalytics.get());
    Step("RegistryAccess");
    gOSregAccess = std::make_unique<tOSregAccess>();
    Step("ClientSettings");
    Step("ApplicationTitle");
    QCoreApplication::setApplicationName(QStringLiteral("Korvane"));
    Step("DownloadIndex");
    // A sound bank whose installation waited for a restart is installed before the sound
    // devices are made.
    gDownloadFiles.CheckForPendingRestart([](const tDownloadFileInfo& aFileInfo) {
      if (tPlaySoundFont::IsSoundFontFileId(aFileInfo) && tPlaySoundFont::InstallSoundFont(aFileInfo))
        gDownloadFiles.ConfirmInstallationComplete(aFileInfo.fId);
    });
    Step("AudioOutput");
    Step("MicrophoneInput");
    Step("TonesNaming");
    gTonesNaming();
    Step("MidiDevices");
    Step("Profiles");
    Step("MidiPlayer");
    Step("LatencyCompensation");
    Step("AssetContainer");
    // The program's pictures and documents; the factory presets come from it.
    gAssetContainer = std::make_unique<tAssetContainer>();
    gAssetContainer->LoadFromProgramBundle();
    tLoginUser::fFactoryPresetsProvider = [] {
      const tAssetData* presets =
          gAssetContainer ? gAssetContainer->GetAsset(QStringLiteral("AID_FactoryPresetsXML")) : nullptr;
      return presets && presets->Stream() ? *presets->Stream() : QByteArray();
    };
    Step("ScreenScale");
    {
      const QScreen* screen = QGuiApplication::primaryScreen();
      SetScreenScale(screen != nullptr ? screen->devicePixelRatio() : 1.0);
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("ProjectfileBeforeCreate"), e);
  }
  try {
    Step("Kernel");
    // The settings, the local users and the course hooks the kernel works with, then the kernel.
    // The standard courses take their titles from the language: it is loaded first (English is
    // the one the program folder holds; a user's own choice follows at the login).
    Step("Language");
    if (gProgStr.Language().isEmpty())
      (void)gProgStr.LoadLanguage(gPath.LanguageFolder(), QStringLiteral("English_US"), true);
    InstallCourseHooks();
    tStandardCourses::Initialize();
    gClientSettings = std::make_unique<tClientSettings>();
    gUserSettings = std::make_unique<tUserSettings>();
    gLocalUsers = std::make_unique<tMainUserFileList>(nullptr, gPath.UserIndexFile(), gPath.ResultsIndexFile(),
                                                      gPath.UsersFolder());
    fKernel = std::make_unique<tKorKernel>();
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("ProjectfileBeforeCreate"), e);
  }
  return true;
}

// The exercise screen; its creation runs the after-create step, the automatic login and the
// after-login steps, which may terminate the application.
void tProgramBlock::CreateExerciseScreen()
{
  Step("tExerciseContentsForm");
  fMainWindow->CreateScreens();
  Step("AfterCreate");
  OSRandomize();
  gVMResults = tVMResults::Create();
  Step("Login");
  if (!fKernel)
    return;
  try {
    if (!fKernel->PerformAutoLogin() || !gLocalUsers || !gLocalUsers->LoginUser()) {
      ApplicationTerminate();
      return;
    }
    fKernel->AfterLogin();
    // A course file named as the first argument becomes the user's course.
    if (fArgc > 1 && fArgv[1] != nullptr)
      fKernel->OpenCommandLineCourse(QString::fromLocal8Bit(fArgv[1]));
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("ProjectfileAfterCreate"), e);
  }
  fMainWindow->ShowHome();
}

void tProgramBlock::RunMessageLoop()
{
  Step("MessageLoop");
  fMainWindow->show();
  fExitCode = QApplication::exec();
}

void tProgramBlock::Shutdown()
{
  Step("Shutdown");
  // The dialog singletons before the window they show over.
  FreeProgressDialog();
  FreeInfoLayer();
  FreeLessonFinishFrame();
  FreeLessonIntroFrame();
  if (fKernel)
    fKernel->PrepareForShutdown();
  if (fMainWindow)
    fMainWindow->FreeScreens();
  SetMainForm(nullptr);
  fMainWindow.reset();
  gVMResults.reset();
  fKernel.reset();
  gLocalUsers.reset();
  gUserSettings.reset();
  gClientSettings.reset();
  gCourseCache.Clear();
  gAssignments.Clear();
  gClasses.Clear();
  tStandardCourses::UnInitialize();
  UnInstallCourseHooks();
  gToneLibrary.reset();
  tLoginUser::fFactoryPresetsProvider = nullptr;
  gAssetContainer.reset();
  gOSregAccess.reset();
  gUpdateCheck.reset();
  gDownloadFiles.StopDownloads();
  if (AnalyticsSink() == gAnalytics.get())
    SetAnalyticsSink(nullptr);
  gAnalytics.reset();
  // The previous version's data that the user asked for is imported once everything else is
  // closed, so that no part of the program holds the data files open.
  if (!gPath.QueuedImportDataPath.isEmpty()) {
    Step("ImportPreviousVersionData");
    const QString from = gPath.QueuedImportDataPath;
    gPath.QueuedImportDataPath.clear();
    if (gPath.ImportDataFilesV6toV7(from))
      OSShowMessageHint(tOSMessageType::omtGeneral, LineOr(4029, "The data of the previous version was imported."),
                        QString());
    else
      OSShowMessageHint(tOSMessageType::omtAlert,
                        LineOr(5069, "The data of the previous version could not be imported. Your current data "
                                     "was kept."),
                        QString());
  }
}

int tProgramBlock::Run()
{
  gTerminated = false;
  fExitCode = 0;
  InitUnits();

  // The canvas switches of Skia are off unless the developer settings turn them on.
  Step("SkiaSwitchesOff");
  SetCanvasSwitch(tDeveloperSettingId::dsUseSkia, false);
  SetCanvasSwitch(tDeveloperSettingId::dsUseSkiaRaster, false);

  Step("DeveloperSettings");
  gDeveloperSettings.Load();

  Step("Application");
  if (!QCoreApplication::instance())
    fOwnApplication = std::make_unique<QApplication>(fArgc, fArgv);
  OSShowHeldMessages();
  // The music fonts need the application object (the font database).
  Step("MusicFonts");
  RegisterMusicFonts(gPath.ProgramFolder() + QStringLiteral("Fonts/"));

  if (ProjectfileBeforeCreate()) {
    Step("tMainForm");
    // The window installs itself as the main form and the screens' main-window services.
    fMainWindow = std::make_unique<tMainForm>();
    Step("TDataModule_Styling");
    // Made here unless a screen already needed it.
    GetDataModuleStyling();
    CreateExerciseScreen();
    if (!gTerminated)
      RunMessageLoop();
  }

  Shutdown();
  FinaliseUnits();
  return fExitCode;
}

int RunProgram(int& argc, char** argv)
{
  tProgramBlock block(argc, argv);
  try {
    return block.Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Korvane: %s\n", e.what());
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
      QMessageBox::critical(nullptr, QStringLiteral("Korvane"), QString::fromUtf8(e.what()));
    return 1;
  }
}

QMainWindow* tProgramBlock::MainWindow() const
{
  return fMainWindow.get();
}
