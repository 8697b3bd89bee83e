#pragma once
// The application kernel: the one process-wide object (KorKernel) that owns the exercise list,
// the score library and the recent files, keeps the course and lesson being practised, decides
// which exercise is selected, routes microphone, MIDI and player events to it, moves the user's
// settings into the sound profiles and back, and reports application states to analytics.
//
// The kernel has no GUI of its own. It reaches what lies above it through:
//   - the event slots below (std::function members), assigned by the main window, the exercise
//     options view model and the preferences screen;
//   - iExerciseScreen (SetExerciseScreen; nullptr = no screen) for the exercise screen's
//     controls, instruments and control buttons;
//   - iVMHomeScreen (SetVMHomeScreen; not owned) for the home screen's view model.
//
// Units: uKorKernel.cpp (creation, selection, course and lesson, tempo, lesson end),
// uKorKernel_Devices.cpp (microphone, MIDI input, player callbacks, latency, microphone wizard),
// uKorKernel_Settings.cpp (user settings and sound profiles, language),
// uKorKernel_AppState.cpp (application-state reports, diagnostic text) and
// uKorKernel_Startup.cpp (automatic login, the after-login steps, command line, update check,
// client id, data files after an update, application title) and
// uKorKernel_Online.cpp (results, logout and online state).
//
// Main thread only.

#include "exercises/uExcHooks.h"
#include "foundation/uBasicDef.h"
#include "online/uCloudSync.h"
#include "setup/uExSetup_Permissions.h"
#include "sound/uMidi.h"
#include "users/uClientSettings.h"
#include "users/uUserSettings.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class tCourse;
class tCourseLesson;
class tExcBase;
class tExerciseList;
class tExerciseStatistics;
class tExControlSettings;
class tImagesBackground;
class tImagesStaff;
class tImagesTone;
class tInstStaff;
class tMngrClap;
class tMidiOut;
class tMidiOutList;
class tRecentFiles;
class tSQLiteScoreLib;
class tOSMessageHandler;
struct tCourseStructure;
enum class tCourseCategory : uint8_t;
// The online client's login types (defined by the online area).
class iExSetupLoginUser;

// ---------------------------------------------------------------------------------------------
// Vocabulary

// How the exercise screen is shown: not at all (the home screen), plain, with the lesson
// introduction or with the exercise setup.
enum class tExerciseScreenState : uint8_t { essHide, essShow, essShowWLessonIntro, essShowWExerciseSetup };
KV_ENUM_LAST(tExerciseScreenState, essShowWExerciseSetup)

// Where the microphone wizard was opened from: before a lesson, the main menu, the preferences.
enum class tMicWizardConfigMode : uint8_t { mcmLessonIntro, mcmConfiguration, mcmPreferences };
KV_ENUM_LAST(tMicWizardConfigMode, mcmPreferences)

// ---------------------------------------------------------------------------------------------
// What the kernel calls above it

// The exercise screen as the kernel drives it. Installed by the exercise screen when it is
// created (SetExerciseScreen), removed before it is freed.
class iExerciseScreen
{
public:
  virtual ~iExerciseScreen() = default;
  // The play-tonic and undo actions.
  virtual void SetActionPlayTonicVisible(bool aVisible) = 0;
  virtual void SetActionUndoVisible(bool aVisible, bool aEnabled) = 0;
  // The screen's main layout (hidden for instruction lessons).
  virtual void SetLayoutMainVisible(bool aVisible) = 0;
  // Pitches of the microphone for the audio-input instrument.
  virtual void AudioInData(const tArrayOfPitchData& aPitchList) = 0;
  // One MIDI short message for the MIDI-input instrument.
  virtual void MidiInData(tMidiData aMidiData) = 0;
  // The MIDI-input instrument on or off.
  virtual void SetMidiInputEnabled(bool aEnabled) = 0;
  // The microphone icon: a clap was heard; clap or pitch mode; locked.
  virtual void MicrophoneDoClapDetected() = 0;
  virtual void SetMicrophoneClapMode(bool aClapMode) = 0;
  virtual void SetMicrophoneLocked(bool aLocked) = 0;
  // Executes the action of control button aIndex (0..3).
  virtual void ExecuteControlButton(int aIndex) = 0;
  // The control-button bar stops what is playing.
  virtual void StopPlaying() = 0;
  // The clap pad exists and is visible.
  virtual bool ClapPadVisible() const = 0;
  // The screen reads the user settings again.
  virtual void UpdateFromSettings() = 0;
  // The instruments follow the sound profiles.
  virtual void UpdateGUIfromProfiles() = 0;
  // The clap pad decides again whether claps are audible.
  virtual void UpdateClapIsAudible() = 0;

  // What the screens above the kernel reach through it (a screen without them answers nothing).
  // The clap answer manager (the exercise options set its note-length evaluation).
  virtual tMngrClap* MngrClap() const { return nullptr; }
  // The staff and its artwork, which other staves (the tone library's chord editor) reuse.
  virtual tInstStaff* ExerciseStaff() const { return nullptr; }
  virtual tImagesStaff* ExerciseStaffImages() const { return nullptr; }
  virtual tImagesTone* ExerciseToneImages() const { return nullptr; }
  virtual tImagesBackground* ExerciseBackgroundImage() const { return nullptr; }
  // The visible elements follow the selected exercise's permissions (the exercise options call it
  // whenever a setting changes).
  virtual void UpdateWorkareaGUI() {}
};
// Installs the screen (not owned; nullptr: none). Returns the one installed before.
iExerciseScreen* SetExerciseScreen(iExerciseScreen* aScreen);
iExerciseScreen* ExerciseScreen();

// The home screen's view model as the kernel calls it.
class iVMHomeScreen
{
public:
  virtual ~iVMHomeScreen() = default;
  virtual void RefreshContents(bool aFullRefresh, bool aScrollToSelected) = 0;
  virtual void SetVisible(bool aVisible) = 0;
  // The training-mode list asks to resume the selected activity.
  virtual bool GetResumeSelectedActivity() const = 0;
};

// The network-state monitor the kernel follows while an online user is logged in. This
// platform has no network-list service: the program's monitor reports connected and never
// changes. Tests install their own monitors and state through SetConnectivityPlatform.
class iConnectivityMonitor
{
public:
  virtual ~iConnectivityMonitor() = default;
  virtual bool IsConnectedToInternet() const = 0;
  // Raised with the new state (sender: the monitor).
  tBooleanNotifyEvent OnConnectivityChange;
};
using tConnectivityMonitorFactory = std::function<std::unique_ptr<iConnectivityMonitor>()>;
// How monitors are made and what the state is without a monitor; empty functions: the program's
// own (always connected).
void SetConnectivityPlatform(tConnectivityMonitorFactory aFactory, std::function<bool()> aIsConnected);
// The current state; needs no monitor.
bool ConnectivityIsConnectedToInternet();

// ---------------------------------------------------------------------------------------------
// Event slots

using tControlledSettingsAction = std::function<void(tExControlSettings* aExControlSettings)>;
using tControlledSettingBooleanAction = std::function<void(tControlledSetting aControlledSetting, bool aValue)>;
using tControlledSettingIntegerAction = std::function<void(tControlledSetting aControlledSetting, int aValue)>;
using tControlledSettingBoolValueAction =
    std::function<void(tControlledSetting aControlledSetting, bool aForceIt, bool aValue)>;
using tLessonChangedAction = std::function<void(tSender aSender, tCourseLesson* aLesson)>;
using tShowLessonFinishAction = std::function<void(tSender aSender, tExerciseStatistics* aExerciseStats)>;
using tExerciseScreenStateEvent = std::function<void(tSender aSender, tExerciseScreenState aExerciseState)>;
using tShowMicWizard =
    std::function<void(tSender aSender, bool aPercussive, bool aSetActiveWhenClosed, tMicWizardConfigMode aConfigMode)>;
using tCanShowMicWizard = std::function<void(tSender aSender, bool& aBoolValue)>;
using tMidiActivityMeterRemoteMessage = std::function<void(
    tSender aSender, uint32_t aValue, tMidiInRemoteMessageType aMessageType, tMidiInRemoteMessage aRemoteMessage)>;

// ---------------------------------------------------------------------------------------------
// The kernel

class tKorKernel final : public iExcKernel
{
public:
  // Creation in its fixed order; installs the kernel's hooks (SetExcKernel, the posted-message
  // handler, the device and player events, diagnostic slot 1).
  tKorKernel();
  // Frees in the reverse fixed order, each step under its exception-context text, and takes
  // every hook it installed away again.
  ~tKorKernel() override;
  tKorKernel(const tKorKernel&) = delete;
  tKorKernel& operator=(const tKorKernel&) = delete;

  // ---- Selection, course and lesson ----
  void SetMode(int aNewSelEx, bool aLoadLesson, bool aActivateNewExercise);
  void UpdateGUIfromExSetup();
  void ApplySetupFromCourse(bool aExampleMode);
  void ApplySelectedExSetupPreset();
  bool SetEnabledExercisesFromTutor();
  bool ExerciseCourseLoad(const QString& aCoursePath, tCourseCategory aCourseCategory);
  bool ExerciseCourseLoadDefault();
  bool ExerciseCourseLoadSelected();
  void ExerciseCourseClear();
  bool ExerciseCourseIsValid() const;
  tCourse* GetExerciseCourse();
  tCourse* ExerciseCourse() { return GetExerciseCourse(); }
  // The course as the users area reads it (built from the course when it changes).
  const tCourseStructure* ExerciseCourseStructure();

  // ---- Tempo and lesson end (also the exercises' calls) ----
  void ChangeTempo(int aTempo, int aCallingComponent) override;
  void LessonFinished() override;
  void OnCtrlSettingTempForceValue(tControlledSetting aControlSetting, bool aForce, bool aValue) override;

  // ---- Devices, microphone, MIDI and player ----
  void MessageCallBack(int aMessageID, int aData1, intptr_t aData2);
  void WaveSoundCallBack(int aBufferIndex, intptr_t aTimeStamp);
  void WaveRhythmCallBack(tSender aSender, int aTimeStamp);
  void SetWaveRecording(bool aTurnOn, bool aAllowChangeExerciseState) override;
  void SetMidiInEnabled(bool aEnabled) override;
  void DoMidiInEvent(tSender aSender, uint32_t aEvent);
  static tMidiInRemoteMessage ConvertMidiIn(uint32_t aMidiData, bool aHasTurnedCtrlOn);
  bool MidiInRemoteMessagesEnabled(tMidiInRemoteMessageType aMessageType) const;
  bool MidiInRemoteMessagesEnabled() const;
  bool GetMidiInRemoteMessage(uint32_t aMidiData, bool aHasTurnedCtrlOn, tMidiInRemoteMessageType& aMessageType,
                              tMidiInRemoteMessage& aRemoteMessage) const;
  // The match over a given set of stored messages (slots 0..6), for GetMidiInRemoteMessage.
  static bool MatchRemoteMessage(const std::array<tMidiInRemoteMessage, 10>& aStored, uint32_t aMidiData,
                                 bool aHasTurnedCtrlOn, tMidiInRemoteMessageType& aMessageType,
                                 tMidiInRemoteMessage& aRemoteMessage);
  bool DoMidiInRemoteMessage(tMidiInRemoteMessageType aMessageType, tMidiInRemoteMessage aRemoteMessage,
                             int aExerciseID);
  void MidiPlayerCallback(tSender aSender, uint64_t aData, int32_t aTimestamp);
  int GetLatencyCompensate() const;
  void SetLatencyCompensate(int aValue);
  int LatencyCompensate() const { return GetLatencyCompensate(); }
  tLatencyCompensateType GetLatencyCompensateType() const { return tLatencyCompensateType::lctBuiltin; }
  bool UpdateLatencyCompensate(const QString& aCaller);
  void CheckLatencyCompensate();
  bool IsOutputBluetooth() const;
  // Nothing on this platform.
  void CheckShowBluetoothWarning() {}
  void DoAudioInputDevicesChanged(tSender aSender);
  void DoAudioOutputDevicesChanged(tSender aSender);
  void DoMidiOutOpen(tSender aSender, tMidiOut* aDevice);
  bool IsClapControlActive() const;
  bool CheckShowMicWizard();
  void ShowPreferencesMicWizard();

  // ---- User settings and sound profiles ----
  void LoadUserSettings();
  bool SaveUserSettings(bool aSaveAsDefault);
  void UpdateProfilesFromSettings(tUserSettings& aSettings);
  void UpdateSettingsFromProfiles(tUserSettings& aSettings);
  void LoadClapSoundToMemory();
  double CalculateTotalDuration();

  // ---- Application-state reports ----
  void AppStateChanged(tAppStateChanged aState);
  tAppStateInfo GetAppStateInfo(tAppStateChanged aState);
  tAppStateInfo GetAppStateInfoExercise(tAppStateChanged aState);
  tAppStateInfo GetAppStateInfoSettings(tAppStateChanged aState);
  // Diagnostic slot 1: the exercise and lesson in progress ("" when nothing is selected or no
  // user is logged in).
  static QString GetDiagnosticInfo();
  // The analytics names of an exercise kind, its group and a course type.
  static QString ExerciseAnalyticsName(tExerciseID aExerciseID);
  static QString ExerciseAnalyticsGroup(tExerciseID aExerciseID);
  static QString CourseTypeAnalyticsName(int aCourseTypeOrdinal);

  // ---- Start-up, login and shutdown (uKorKernel_Startup.cpp) ----
  // True when the local user of the system account was logged in at once; false when a saved
  // online login (account, user name and password) was scheduled for the first idle moment.
  bool PerformAutoLogin();
  // The steps after every login; a failing step ends them and is reported ("KorKernel.AfterLogin:
  // Step:%d failed"); the update check is made in every case.
  void AfterLogin();
  // The program's command-line parameters after the program name; the first one is read after
  // every login (OpenCommandLineCourse).
  void SetCommandLineParams(const QStringList& aParams);
  const QStringList& CommandLineParams() const { return fCommandLineParams; }
  // An existing file whose extension is exactly ".tut" raises fOnSetUserAssignedCourse.
  void OpenCommandLineCourse(const QString& aPath);
  void CreateUpdateCheck();
  bool CheckForUpdatesEnabled() const;
  int UpdatesAvailable() const;
  QString GetCheckForUpdatesStr() const;
  void LoadOrCreateClientId();
  const QString& GetClientId() const { return fClientId; }
  const QString& ClientId() const { return fClientId; }
  void GetClientIdInfo(QString& aClientId, bool& aClientIdCreated) const;
  bool LoadLanguage(const QString& aLanguageFolder, const QString& aLanguageFilename, bool aSetSystemText);
  // The first run after a program update: the shared score database gets the factory scores
  // (a copy of the factory database when there is none yet).
  void UpgradeDatafiles();
  // The kernel is shutting down: no connectivity events from now on.
  void PrepareForShutdown();
  // The application title: the edition index (0 "Korvane", 1 "Korvane Studio", 2 "Korvane
  // Classroom") follows the access of each login; a guest keeps the previous one.
  static QString ApplicationTitleOf(int aEditionIndex);
  static int EditionIndex();
  static void SetEditionIndex(int aValue);
  static const QString& ApplicationTitle();
  // Also the application's display name once a GUI application object exists.
  static void SetApplicationTitle(const QString& aTitle);

  // ---- Results, logout and online state (uKorKernel_Online.cpp) ----
  bool HasNewResults(tExerciseSet aExAreasToCheck, tExerciseSet& aExAreasWithResults);
  bool CheckSaveResults(bool aUploadResults, bool aUpdateOrganizedResults);
  void SaveResults(tExerciseSet aExWithResults, bool aIsCourse);
  void UploadResults();
  void SaveLoginUser(bool aSaveToFile, bool aUploadToCloud, bool aOnExit, const QString& aCaller);
  void UploadLoginUser(bool aOnExit, const QString& aCaller);
  void PrepareForLogout(bool aOnExit);
  void DoPerformLogout(tSender aSender, bool aOnExit);
  void OnCloudLoginComplete(tSender aSender, tLoginUserSyncType aSynctype, bool aLoginSuccess);
  // The end of a login's step 4: the downloads the logged-in account needs; the user is asked
  // before a download starts, a completed sound bank is installed a second later.
  static void CheckForAccountDownloads();
  bool IsUserCloudUser() const;
  bool IsUserOnline() const;
  bool IsConnectedToInternet() const;
  void SetConnectivityChangeEnabled(bool aEnabled);
  void DoConnectivityChange(tSender aSender, bool aIsConnected);
  void DoConnectivityGoOnline();
  void OnConnectivityGoOnlineCompleted(tSender aSender, bool aResult);
  void DoConnectivityUploadUserChanges();
  void AppEnteredBackground();
  iConnectivityMonitor* Connectivity() const { return fConnectivity.get(); }
  bool ConnectivityGoOnlinePending() const { return fConnectivityGoOnlinePending; }

  // ---- Properties ----
  bool IsChangingExercise() const { return fIsChangingExercise; }
  bool InCourseMode() const { return fInCourseMode; }
  void SetInCourseMode(bool aValue) { fInCourseMode = aValue; }
  bool InShutdown() const { return fInShutdown; }
  bool InExerciseMode() const;
  tExerciseList* Exercises() const { return fExercises.get(); }
  tCourseLesson* CurrentLesson() const { return fCurrentLesson; }
  tSQLiteScoreLib* ScoreLibrary() const { return fScoreLibrary.get(); }
  tRecentFiles* RecentFiles() const { return fRecentFiles.get(); }
  bool MicWizShownWithSuccessPitch() const { return fMicWizShownWithSuccessPitch; }
  void SetMicWizShownWithSuccessPitch(bool aValue) { fMicWizShownWithSuccessPitch = aValue; }
  bool MicWizShownWithSuccessRhythm() const { return fMicWizShownWithSuccessRhythm; }
  void SetMicWizShownWithSuccessRhythm(bool aValue) { fMicWizShownWithSuccessRhythm = aValue; }
  iVMHomeScreen* VMHomeScreen() const { return fVMHomeScreen; }
  void SetVMHomeScreen(iVMHomeScreen* aValue) { fVMHomeScreen = aValue; }
  void SetOnCtrlSettingsVisibleChanged(tNotifyEvent aValue);
  const tNotifyEvent& OnCtrlSettingsVisibleChanged() const { return fOnCtrlSettingsVisibleChanged; }

  // ---- Event slots (assigned by the screens; an empty slot is skipped) ----
  tControlledSettingsAction fOnCtrlSettingsEnabledCheckedChanged;
  tControlledSettingBooleanAction fOnCtrlSettingBooleanAction;
  tControlledSettingIntegerAction fOnCtrlSettingIntegerAction;
  tControlledSettingBoolValueAction fOnCtrlSettingTempForceValue;
  tLessonChangedAction fOnLessonChanged;
  tShowLessonFinishAction fOnShowLessonFinish;
  tNotifyEvent fOnPrepareExerciseScreen;
  tExerciseScreenStateEvent fOnShowExerciseScreen;
  tShowMicWizard fOnShowMicWizard;
  tCanShowMicWizard fOnCanShowMicWizard;
  tBooleanNotifyEvent fOnAllowMicWizardChange;
  tStringNotifyEvent fOnSetUserAssignedCourse;
  tNotifyEvent fOnConnectGUI;
  tIntegerNotifyEvent fOnMidiInActivity;
  tMidiActivityMeterRemoteMessage fOnMidiInActivityRemoteMessage;

private:
  void RaiseCtrlSettingsVisibleChanged();
  void InstallLoginUserAdapters();
  void RemoveLoginUserAdapters();

  bool fIsChangingExercise = false;
  bool fInCourseMode = false;
  std::unique_ptr<tRecentFiles> fRecentFiles;
  int fUpdateGUIfromExSetup_Count = 0;
  bool fInShutdown = false;
  bool fConnectivityGoOnlinePending = false;
  std::unique_ptr<iConnectivityMonitor> fConnectivity;
  QString fClientId;
  bool fClientIdCreated = false;
  QStringList fCommandLineParams;
  std::unique_ptr<tExerciseList> fExercises;
  std::unique_ptr<tCourse> fExerciseCourseAssert;
  tCourse* fExerciseCourse = nullptr;
  tCourseLesson* fCurrentLesson = nullptr;
  std::unique_ptr<tSQLiteScoreLib> fScoreLibrary;
  bool fMicWizShownWithSuccessPitch = false;
  bool fMicWizShownWithSuccessRhythm = false;
  iVMHomeScreen* fVMHomeScreen = nullptr;
  tNotifyEvent fOnCtrlSettingsVisibleChanged;

  // The course structure handed to the users area, rebuilt for each course.
  std::unique_ptr<tCourseStructure> fCourseStructure;
  const tCourse* fCourseStructureOf = nullptr;
  // The adapters through which the exercises and setups read the login user.
  std::unique_ptr<iExcLoginUser> fExcLoginUser;
  std::unique_ptr<iExSetupLoginUser> fExSetupLoginUser;
};

// The one kernel (nullptr outside its life); set by the constructor, cleared by the destructor.
extern tKorKernel* KorKernel;
