#include "app/uProgramBlock.h"

#include "app/foMain.h"
#include "screens/home/frHomeScreen.h"
#include "screens/lesson/frLessonFinish.h"
#include "screens/lesson/frLessonIntro.h"

#include "controls/dmStyling.h"
#include "controls/uCtrlBase.h"
#include "exercises/uExcList.h"
#include "courses/uCourseCache.h"
#include "courses/uCourseHooks.h"
#include "courses/uStandardCourses.h"
#include "kernel/uKorKernel.h"
#include "screens/editors/uVMCourseEditor.h"
#include "screens/results/uVMResults.h"
#include "users/uAssignments.h"
#include "users/uClasses.h"
#include "users/uClientSettings.h"
#include "users/uCloudCacheUsers.h"
#include "users/uFileCommon.h"
#include "users/uResultsReport.h"
#include "users/uLogin.h"
#include "users/uUserSettings.h"
#include "foundation/uAssetContainer.h"
#include "foundation/uBaseUtils.h"
#include "library/uScoreLibrary_Database.h"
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
#include "sound/uAudioInput.h"
#include "sound/uAudioOutput.h"
#include "sound/uDeviceWatch.h"
#include "sound/uMidiDevices.h"
#include "sound/uMidiPlayer.h"
#include "sound/uProfiles.h"
#include "theory/uKey.h"
#include "theory/uToneLibrary.h"
#include "users/uLoginUser.h"

#include <QApplication>
#include <QLocale>
#include <QMainWindow>
#include <QMessageBox>

#include <cstdio>
#include <exception>

namespace {
bool gTerminated = false;

// The objects the start-up makes that have no owner of their own.
std::unique_ptr<tKorKernel> gOwnedKernel;
std::unique_ptr<tMidiDevices> gOwnedMidiDevices;
std::unique_ptr<tProfiles> gOwnedProfiles;
std::unique_ptr<tMidiPlayer> gOwnedMidiPlayer;
bool gGlobalsPreparedForShutdown = false;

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
  // The system's device notifications are opened once the sound devices supply their lists.
  gWindowsWndMsg = std::make_unique<tWindowsWndMsg>(std::make_unique<tSoundDeviceSource>());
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
  // The courses' units: the loaded courses, the assignments, the standard courses and the
  // course hooks; the MIDI devices' unit (with the synthesiser) and the common file's state.
  gCourseCache.Clear();
  gAssignments.Clear();
  tStandardCourses::UnInitialize();
  UnInstallCourseHooks();
  gToneLibrary.reset();
  gOwnedMidiDevices.reset();
  gFileCommonV7.Reset();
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

// ---------------------------------------------------------------------------------------------
// The start-up and shutdown procedures

namespace {

// The program block that runs the procedures (their steps are reported through it).
tProgramBlock* gRunningBlock = nullptr;

void BlockStep(const char* aName)
{
  if (gRunningBlock)
    gRunningBlock->Step(aName);
}


// The audio inputs' names, which the device monitor reads when a sound card came or went.
QStringList AudioInputPortNames()
{
  QStringList names;
  if (gAudioInput)
    for (const tAudioDeviceInfo& device : gAudioInput->GetDeviceList())
      names << device.Name;
  return names;
}

tReportClassSelection ClassSelectionOfClasses()
{
  tReportClassSelection selection;
  selection.SelectedClassID = gClasses.SelectedClassID();
  if (selection.SelectedClassID >= 0) {
    if (const tClassInfo* selected = gClasses.SelectedClass())
      selection.ClassText = selected->Name();
  } else if (selection.SelectedClassID == -1) {
    selection.ClassText = gClasses.GetStudentsNotInClassStr();
  }
  return selection;
}
}  // namespace

int ProjectfileBeforeCreate()
{
  BlockStep("ProjectfileBeforeCreate");
  gGlobalsPreparedForShutdown = false;
  // An error of the services is reported once the kernel exists (it reports to analytics).
  std::exception_ptr failure;
  try {
    BlockStep("ProgramVersion");
    OSGetOwnFileVersion(gProgramVersion);
    BlockStep("Analytics");
    // Usage analytics receives the program's reports from now on (unless a test installed its
    // own receiver).
    gAnalytics = std::make_unique<tAnalytics>();
    if (!AnalyticsSink())
      SetAnalyticsSink(gAnalytics.get());
    BlockStep("RegistryAccess");
    gOSregAccess = std::make_unique<tOSregAccess>();
    BlockStep("ClientSettings");
    gClientSettings = std::make_unique<tClientSettings>();
    gClientSettings->Load();
    BlockStep("ApplicationTitle");
    QCoreApplication::setApplicationName(QStringLiteral("Korvane"));
    tKorKernel::SetEditionIndex(0);
    tKorKernel::SetApplicationTitle(tKorKernel::ApplicationTitleOf(0));
    BlockStep("DownloadIndex");
    // A sound bank whose installation waited for a restart is installed before the sound
    // devices are made.
    gDownloadFiles.CheckForPendingRestart([](const tDownloadFileInfo& aFileInfo) {
      if (tPlaySoundFont::IsSoundFontFileId(aFileInfo) && tPlaySoundFont::InstallSoundFont(aFileInfo))
        gDownloadFiles.ConfirmInstallationComplete(aFileInfo.fId);
    });
    BlockStep("AudioOutput");
    gAudioOutput = std::make_unique<tAudioOutput>();
    BlockStep("MicrophoneInput");
    gAudioInput = std::make_unique<tAudioInputProcess>();
    BlockStep("TonesNaming");
    gTonesNaming();
    BlockStep("MidiDevices");
    // The synthesiser with the program's bank (or a downloaded one), the MIDI ports, and the
    // device monitor that follows the MIDI ports and the audio inputs.
    gOwnedMidiDevices = std::make_unique<tMidiDevices>(gPath.ProgramFolder(), gPath.ProgramFolder(),
                                                       tKorvanePath::GetDefaultDataPath(),
                                                       &tPlaySoundFont::IsSoundFontInstalled);
    if (gWindowsWndMsg) {
      gOwnedMidiDevices->ConnectDeviceMonitor(*gWindowsWndMsg);
      gWindowsWndMsg->Source().SetPortLists(&MidiPortNames, &AudioInputPortNames);
    }
    BlockStep("Profiles");
    gOwnedProfiles = std::make_unique<tProfiles>();
    BlockStep("MidiPlayer");
    // The player also resolves the voices' MIDI profiles from now on.
    gOwnedMidiPlayer = std::make_unique<tMidiPlayer>();
    BlockStep("LatencyCompensation");
    if (gMidiPlayer->BufferPlayer())
      gMidiPlayer->BufferPlayer()->SetCallbackDelay(
          gClientSettings->GetLatencyCompensate(tLatencyCompensateType::lctBuiltin));
    BlockStep("AssetContainer");
    // The program's pictures and documents; the factory presets come from it.
    gAssetContainer = std::make_unique<tAssetContainer>();
    gAssetContainer->LoadFromProgramBundle();
    tLoginUser::fFactoryPresetsProvider = [] {
      const tAssetData* presets =
          gAssetContainer ? gAssetContainer->GetAsset(QStringLiteral("AID_FactoryPresetsXML")) : nullptr;
      return presets && presets->Stream() ? *presets->Stream() : QByteArray();
    };
    BlockStep("ScreenScale");
    InitScreenMetrics();
  } catch (...) {
    failure = std::current_exception();
  }
  BlockStep("Kernel");
  try {
    gOwnedKernel = std::make_unique<tKorKernel>();
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("ProjectfileBeforeCreate"), e);
  }
  if (failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      OSShowException(tOSMessageType::omtException, QStringLiteral("ProjectfileBeforeCreate"), e);
    } catch (...) {
      OSShowMessageHint(tOSMessageType::omtException, QStringLiteral("ProjectfileBeforeCreate"), QString());
    }
  }
  return 1;
}

void ProjectFileAfterCreate()
{
  BlockStep("AfterCreate");
  try {
    OSRandomize();
    BlockStep("UserSettings");
    gUserSettings = std::make_unique<tUserSettings>();
    BlockStep("Language");
    const QString language = tLanguages::ChooseLanguage(gPath.LanguageFolder());
    if (KorKernel)
      (void)KorKernel->LoadLanguage(gPath.LanguageFolder(), language, true);
    else
      (void)gProgStr.LoadLanguage(gPath.LanguageFolder(), language, true);
    BlockStep("ScoreLibraryPath");
    if (KorKernel && KorKernel->ScoreLibrary())
      KorKernel->ScoreLibrary()->SetPath(gPath.SongDatabaseFile());
    BlockStep("CourseHooks");
    // The course cache answers the users' course look-ups from the first login on.
    InstallCourseHooks();
    BlockStep("LocalUsers");
    gLocalUsers = std::make_unique<tMainUserFileList>(KorKernel ? KorKernel->ScoreLibrary() : nullptr,
                                                      gPath.UserIndexFile(), gPath.ResultsIndexFile(),
                                                      gPath.UsersFolder());
    // A course made new in the course editor names the login user as its author.
    SetCourseAuthorProvider([] {
      const tLoginUser* user = gLocalUsers ? gLocalUsers->LoginUser() : nullptr;
      return user ? user->FirstLastName() : QString();
    });
    BlockStep("Classes");
    gClasses.Clear();
    SetReportClassSelectionProvider(&ClassSelectionOfClasses);
    BlockStep("CommonFile");
    gFileCommonV7.Load();
    if (gFileCommonV7.IsFirstRunAfterUpgrade()) {
      if (KorKernel)
        KorKernel->UpgradeDatafiles();
      if (gProgStr.Language().toLower().contains(QStringLiteral("chinese"))) {
        gFileCommonV7.BeginUpdate();
        gFileCommonV7.SetOption(3, true);
        gFileCommonV7.EndUpdate();
      }
      if (gClientSettings)
        gClientSettings->SetDefaultsOnFirstRunAfterUpgrade();
    }
    BlockStep("ContactInfo");
    gContactInfo.fInsideFirewallChina = gFileCommonV7.GetOption(3);
    gContactInfo.fForceCJMarketingLinks = QLocale::system().territory() == QLocale::China;
    BlockStep("StandardCourses");
    tStandardCourses::Initialize();
    BlockStep("ClientId");
    if (KorKernel) {
      KorKernel->LoadOrCreateClientId();
      if (gCloudSync)
        gCloudSync->SetClientID(KorKernel->ClientId());
      if (gAnalytics)
        gAnalytics->OnGetClientIdInfo = [](QString& aClientId, bool& aClientIdCreated) {
          if (KorKernel)
            KorKernel->GetClientIdInfo(aClientId, aClientIdCreated);
        };
    }
    BlockStep("VMResults");
    gVMResults = tVMResults::Create();
    BlockStep("ConnectGUI");
    if (KorKernel && KorKernel->fOnConnectGUI)
      KorKernel->fOnConnectGUI(KorKernel);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("ProjectFileAfterCreate"), e);
  }
  try {
    BlockStep("Login");
    if (!KorKernel) {
      ApplicationTerminate();
      return;
    }
    // A local login is made at once; a saved online login comes at the first idle moment and
    // runs the after-login steps itself.
    if (KorKernel->PerformAutoLogin()) {
      if (!gLocalUsers || !gLocalUsers->LoginUser())
        ApplicationTerminate();
      else if (!ApplicationTerminated())
        KorKernel->AfterLogin();
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException,
                    QStringLiteral("ProjectFileAfterCreate: Application.Terminate: Error during login"), e);
    ApplicationTerminate();
  }
}

void PrepareGlobalsForShutdown()
{
  if (gGlobalsPreparedForShutdown)
    return;
  gGlobalsPreparedForShutdown = true;
  if (gMessageHandler)
    gMessageHandler->SetEnabled(false);
  if (gCloudSync)
    gCloudSync->PrepareForShutdown();
  gDownloadFiles.StopDownloads();
  if (KorKernel && KorKernel->Exercises() &&
      KorKernel->Exercises()->GetSelectedState() == tExerciseState::esSelectedActive)
    KorKernel->Exercises()->SetSelectedState(tExerciseState::esSelectedPaused);
  if (gAudioInput)
    gAudioInput->CloseDevice();
  if (gMidiPlayer)
    gMidiPlayer->PrepareForShutdown();
}

void ProjectfileAfterRun()
{
  gExceptionContext.Saved.clear();
  gExceptionContext.Prefix = gExceptionContext.Saved + QStringLiteral("ProjectfileAfterRun: ");
  // Each object is closed under its context text, then freed (destructors raise nothing). An
  // error while one is closed is reported and the others are still freed in their order, so
  // that nothing is left to the static destruction after the application object is gone.
  auto release = [](const char* aVariable, auto&& aFree) {
    gExceptionContext.Context = gExceptionContext.Prefix + QLatin1String(aVariable);
    try {
      BlockStep(aVariable);
    } catch (const std::exception& e) {
      OSShowException(tOSMessageType::omtException,
                      OSFormat(QStringLiteral("ProjectfileAfterRun: failed ExceptionContext:%s"),
                               {gExceptionContext.Context}),
                      e);
    }
    aFree();
  };
  release("gCloudCacheUsers", [] { gCloudCacheUsers.reset(); });
  release("gLocalUsers", [] {
    SetCourseAuthorProvider(nullptr);
    gLocalUsers.reset();
  });
  release("gClasses", [] {
    SetReportClassSelectionProvider(nullptr);
    gClasses.Clear();
  });
  release("gSettings", [] { gUserSettings.reset(); });
  release("KorKernel", [] { gOwnedKernel.reset(); });
  release("gClientSettings", [] { gClientSettings.reset(); });
  release("gRegAccess", [] { gOSregAccess.reset(); });
  release("gAudioOutput", [] { gAudioOutput.reset(); });
  release("gAudioInput", [] { gAudioInput.reset(); });
  release("gMidiPlayer", [] { gOwnedMidiPlayer.reset(); });
  release("gProfiles", [] { gOwnedProfiles.reset(); });
  release("gAssetContainer", [] {
    tLoginUser::fFactoryPresetsProvider = nullptr;
    gAssetContainer.reset();
  });
  release("gAnalytics", [] {
    if (gAnalytics && AnalyticsSink() == gAnalytics.get())
      SetAnalyticsSink(nullptr);
    gAnalytics.reset();
  });
  release("gUpdateCheck", [] { gUpdateCheck.reset(); });
  release("gVMResults", [] { gVMResults.reset(); });
  gExceptionContext.Context = gExceptionContext.Saved;
  gExceptionContext.Prefix.clear();
}

// ---------------------------------------------------------------------------------------------
// The program block

// The exercise screen; its creation runs the after-create step, the automatic login and the
// after-login steps, which may terminate the application.
void tProgramBlock::CreateExerciseScreen()
{
  Step("tExerciseContentsForm");
  fMainWindow->CreateScreens();
  ProjectFileAfterCreate();
  if (!gTerminated)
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
  // What the main window's close does when the window was never closed (no event loop ran).
  if (KorKernel && !KorKernel->InShutdown())
    KorKernel->PrepareForShutdown();
  PrepareGlobalsForShutdown();
  // The dialog singletons before the window they show over, then the window with its screens.
  FreeProgressDialog();
  FreeInfoLayer();
  FreeLessonFinishFrame();
  FreeLessonIntroFrame();
  if (fMainWindow)
    fMainWindow->FreeScreens();
  fMainWindow.reset();
  SetMainForm(nullptr);
  ProjectfileAfterRun();
}

int tProgramBlock::Run()
{
  gTerminated = false;
  fExitCode = 0;
  gRunningBlock = this;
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
  // Every screen writes in the proportional font. The signs it lacks come from the signs font
  // and then the symbols font, not from whatever the system's default sans is.
  Step("InterfaceFont");
  SetInterfaceFont(gPath.ProgramFolder() + QStringLiteral("Fonts/"));

  if (ProjectfileBeforeCreate()) {
    if (KorKernel) {
      QStringList params;
      for (int i = 1; i < fArgc; ++i)
        if (fArgv[i] != nullptr)
          params << QString::fromLocal8Bit(fArgv[i]);
      KorKernel->SetCommandLineParams(params);
    }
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
  gRunningBlock = nullptr;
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

tKorKernel* tProgramBlock::Kernel() const
{
  return gOwnedKernel.get();
}
