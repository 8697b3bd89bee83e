// Results, logout and online state: the statistics of the practised exercises become result
// records of the login user, results and the user profile go to the online service for users of
// an online account, the network state is followed, an online login is finished and the user is
// logged out.

#include "kernel/uKorKernel.h"

#include "courses/uCourse.h"
#include "courses/uCourseCache.h"
#include "engine/uDefinedTones.h"
#include "engine/uVoiceGeneratorQuestionList.h"
#include "exercises/uExcBase.h"
#include "exercises/uExcChords.h"
#include "exercises/uExcList.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Notify.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uOSCommon_Paths.h"
#include "online/uCloudLogin.h"
#include "online/uDownloadFiles.h"
#include "online/uPlaySoundFont.h"
#include "setup/uExSetup.h"
#include "sound/uMidiPlayer.h"
#include "users/uAssignments.h"
#include "users/uClasses.h"
#include "users/uClientSettings.h"
#include "users/uCourseMode.h"
#include "users/uLogin.h"
#include "users/uLoginUser.h"
#include "users/uResults.h"
#include "users/uResults_Lists.h"

namespace {

// Returns null when the local-user registry does not exist, so callers check the result instead of
// checking gLocalUsers themselves.
tLoginUser* LoginUser()
{
  return gLocalUsers ? gLocalUsers->LoginUser() : nullptr;
}

// The kinds whose results carry question items.
bool HasQuestionItems(tExerciseID aKind)
{
  using enum tExerciseID;
  // SaveResults copies per-item answer counts only for these six kinds; results of every other
  // kind carry only the exercise statistics.
  return aKind == excChordId || aKind == excIntvalId || aKind == excChordInv || aKind == excScaleId ||
         aKind == excChordProg || aKind == excIntvalSing;
}

// The connectivity of this platform: always connected, never changing.
class tConstantConnectivity final : public iConnectivityMonitor
{
public:
  // Answers true on every call; SetConnectivityChangeEnabled creates this monitor when no platform
  // factory has been set.
  bool IsConnectedToInternet() const override { return true; }
};

// Set by SetConnectivityPlatform; while it is empty, SetConnectivityChangeEnabled falls back to
// tConstantConnectivity.
tConnectivityMonitorFactory gConnectivityFactory;
// The platform's query for the current connection; while it is empty,
// ConnectivityIsConnectedToInternet reports a connection.
std::function<bool()> gConnectivityState;

}  // namespace

// Both arguments replace any earlier platform. A monitor that SetConnectivityChangeEnabled already
// created is kept, so the new factory takes effect only at the next creation after a disable.
void SetConnectivityPlatform(tConnectivityMonitorFactory aFactory, std::function<bool()> aIsConnected)
{
  gConnectivityFactory = std::move(aFactory);
  gConnectivityState = std::move(aIsConnected);
}

bool ConnectivityIsConnectedToInternet()
{
  // Without a platform query the answer is true, so the online uploads and syncs below are
  // attempted rather than skipped.
  return gConnectivityState ? gConnectivityState() : true;
}

// ---------------------------------------------------------------------------------------------
// Results

bool tKorKernel::HasNewResults(tExerciseSet aExAreasToCheck, tExerciseSet& aExAreasWithResults)
{
  // Cleared first so the out-set lists only kinds found by this call, including when it returns
  // false early because there are no exercises.
  aExAreasWithResults = {};
  if (!fExercises)
    return false;
  // Kinds are walked by ordinal from excChordId to excMelodyImit; a kind outside that range is not
  // checked even when it is in aExAreasToCheck.
  for (int kind = Ord(tExerciseID::excChordId); kind <= Ord(tExerciseID::excMelodyImit); ++kind) {
    const auto id = tExerciseID(kind);
    if (!aExAreasToCheck.Contains(id))
      continue;
    const tExcBase* exercise = fExercises->GetItem(id);
    if (!exercise)
      continue;
    const int answered = exercise->Stats().QuestionsAnswered;
    // A kind counts when it has at least one answer and an active lesson, or at least three
    // answers without one. With 2 answers it counts only in a lesson; with 0 it does not count.
    if (answered >= 1 && (exercise->CurrentLesson() != nullptr || answered >= 3))
      aExAreasWithResults.Include(id);
  }
  return !aExAreasWithResults.IsEmpty();
}

// Builds the set of every kind, saves whichever of them have new results, and then optionally
// uploads and notifies. The return value tells whether anything was found, even when saving
// failed.
bool tKorKernel::CheckSaveResults(bool aUploadResults, bool aUpdateOrganizedResults)
{
  bool hasResults = false;
  try {
    tExerciseSet allKinds;
    for (int kind = Ord(tExerciseID::excChordId); kind <= Ord(tExerciseID::excMelodyImit); ++kind)
      allKinds.Include(tExerciseID(kind));
    tExerciseSet withResults;
    try {
      // A failure while checking returns false without a message. Failures while saving reach the
      // outer handler, which shows them, and the function then still returns true.
      hasResults = HasNewResults(allKinds, withResults);
    } catch (const std::exception&) {
      return false;
    }
    if (hasResults) {
      // fInCourseMode decides whether results become course results or customised results.
      SaveResults(withResults, fInCourseMode);
      if (aUploadResults)
        UploadResults();
      if (aUpdateOrganizedResults)
        tGUINotify::NotifyAll(tGUINotifyEventType::gnyUpdateOrganizedResults, true);
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tKorKernel.CheckSaveResults: Error saving result"),
                    e);
  }
  return hasResults;
}

// Each result is built from an exercise's statistics, its lesson or preset, the tempo and the
// upload options. It goes to gResultsLoginUser per kind. Kinds without an exercise, or whose timer
// never ran, are skipped.
void tKorKernel::SaveResults(tExerciseSet aExWithResults, bool aIsCourse)
{
  tLoginUser* user = LoginUser();
  if (!fExercises || !user)
    return;
  for (int kind = Ord(tExerciseID::excChordId); kind <= Ord(tExerciseID::excMelodyImit); ++kind) {
    const auto id = tExerciseID(kind);
    if (!aExWithResults.Contains(id))
      continue;
    tExcBase* exercise = fExercises->GetItem(id);
    if (!exercise)
      continue;
    tExerciseStatistics& stats = exercise->Stats();
    // A begin time below 1 means the exercise timer was never started. Such a kind is skipped with
    // a warning, and its timer and statistics are left as they are.
    if (stats.ExerciseBeginDateTime < 1) {
      kvWarnInternal(QStringLiteral("tKorKernel.SaveResults: Exercise timer not started"));
      continue;
    }
    // The timer is stopped before the statistics are read into the new result.
    exercise->TimeStop();

    // Decided per kind: a kind without a lesson is stored customised, the kinds after it that
    // have their own lesson stay course results.
    const tCourseLesson* lesson = nullptr;
    if (aIsCourse) {
      lesson = dynamic_cast<const tCourseLesson*>(exercise->CurrentLesson());
      if (!lesson)
        kvWarnInternal(QStringLiteral("tKorKernel.SaveResults: IsCourse but CurrentLesson not assigned"));
    }

    tResultInfo result;
    tExSetupBase* setup = exercise->ExerciseSetup();
    const tExSourceMaterial material = setup ? setup->SourceMaterialType() : tExSourceMaterial::esmNotSet;
    result.InitNewResult(CardinalToExerciseType(ExerciseIDToExerciseType(id, material)), stats);
    result.SetUserID(user->UserID());
    result.SetTempo(int16_t(gMidiPlayer ? gMidiPlayer->GetTempo(true) : 0));
    // The upload flag starts as the registry's cloud mode; for customised results it is cleared
    // below when gUploadCustomizedResults is off.
    result.SetOption(tResultOption::roDoUpload, gLocalUsers->CloudMode());
    if (lesson) {
      const tCourse* course = GetExerciseCourse();
      QString moduleTitle;
      // In a mixed-mode course the module list is looked up under excNone rather than under the
      // exercise kind.
      const tExerciseID listKind =
          course->GetOrganizeType() == tOrganizeType::ttOrganizeMixedMode ? tExerciseID::excNone : id;
      const tCourseModuleList& modules = course->GetModuleList(listKind);
      // An out-of-range module index leaves the module title empty instead of failing the save.
      if (lesson->ModuleIndex() >= 0 && lesson->ModuleIndex() < modules.Count())
        moduleTitle = modules.Items(lesson->ModuleIndex())->GetTitle();
      result.InitCourseResult(course->Header().GetUniqueCourseID(), lesson->ModuleIndex(), lesson->LessonIndex(), -1,
                              course->Header().GetTitle(), moduleTitle, lesson->GetTitle());
      const tCourseState* selected = user->CourseMode().SelectedCourse();
      // Only a selected course of a personal or class assignment marks the result as teacher
      // assigned; no selected course leaves the flag false.
      const bool assigned = selected && (selected->CourseType() == tCourseType::ctPersonalAssigned ||
                                         selected->CourseType() == tCourseType::ctClassAssigned);
      result.SetOption(tResultOption::roTeacherAssigned, assigned);
    } else {
      result.InitCustomizedResult(setup ? setup->CustomizedPresetTitle() : QString());
      if (!gUploadCustomizedResults)
        result.SetOption(tResultOption::roDoUpload, false);
    }

    if (HasQuestionItems(id)) {
      auto* tonesId = dynamic_cast<tExcTonesId*>(exercise);
      kvAssert(tonesId != nullptr, QStringLiteral("tKorKernel.SaveResults: lExercise not tExcTonesId"));
      const auto* questionList = dynamic_cast<tExcQuestionList*>(exercise);
      if (questionList && questionList->VGQuestionList()) {
        const tDefinedTonesDataList& items = questionList->VGQuestionList()->DefinedChords();
        // The slot count is the number of items with results. Slots are filled in list order,
        // skipping items never asked, until all are used. For items asked 0, 4 and 2 times, slot 0
        // gets the second item and slot 1 the third.
        result.SetQuestionItemCount(items.CountItemsWithResults());
        int next = 0;
        for (int i = 0; i < items.Count() && next < result.QuestionItemCount(); ++i) {
          const tDefinedTonesData* item = items.GetItemByIndex(i);
          if (item->QuestionCount == 0)
            continue;
          tQuestionItemRec record;
          record.Correct = item->TrueCount;
          record.Total = item->QuestionCount;
          // Predefined chord ids are stored as they are; any other item is stored by its
          // plain-text name, with an id derived from a hash of that name.
          if (IsPredefinedItemID(item->ChordID, false)) {
            record.ID = item->ChordID;
          } else {
            record.Name = item->NamePlainText();
            record.SetIDfromStringHash();
          }
          result.SetQuestionItem(next++, record);
        }
      }
    }
    // Without a results store, the result built above is not kept.
    if (gResultsLoginUser)
      gResultsLoginUser->SaveResult(result);
  }
}

void tKorKernel::UploadResults()
{
  // Nothing is sent while a go-online sync is pending. When that sync succeeds,
  // DoConnectivityUploadUserChanges uploads any waiting results.
  if (!gCloudSync || !IsUserCloudUser() || !IsConnectedToInternet() || fConnectivityGoOnlinePending)
    return;
  if (tCloudSync::IsResultUploadInProgress()) {
    // While another upload runs, this one is retried once after 1500 ms. The delayed call checks
    // only that gCloudSync still exists, not whether an upload is still running.
    tDelayProcThread::Create(1500, [] {
      if (gCloudSync)
        gCloudSync->UploadResultsAsync(QStringLiteral("tKorKernel.CheckSaveResults: delayed"));
    });
    return;
  }
  gCloudSync->UploadResultsAsync(QStringLiteral("tKorKernel.CheckSaveResults"));
}

// ---------------------------------------------------------------------------------------------
// The login user's profile, logout

void tKorKernel::SaveLoginUser(bool aSaveToFile, bool aUploadToCloud, bool aOnExit, const QString& aCaller)
{
  // The file is written only when a login user exists, while the upload is still attempted;
  // UploadLoginUser does its own checks.
  if (aSaveToFile)
    if (tLoginUser* user = LoginUser())
      user->SaveToFile();
  if (aUploadToCloud)
    UploadLoginUser(aOnExit, aCaller);
}

void tKorKernel::UploadLoginUser(bool aOnExit, const QString& /*aCaller*/)
{
  if (!gCloudSync || !IsUserCloudUser() || !IsConnectedToInternet())
    return;
  // A deferred go-online sync runs instead of the upload; the profile upload follows from its
  // completion when the sync succeeds.
  if (fConnectivityGoOnlinePending) {
    DoConnectivityGoOnline();
    return;
  }
  if (tCloudSync::IsResultUploadInProgress()) {
    // aOnExit is captured by value, because the delayed upload runs 1500 ms later, after this call
    // has returned.
    tDelayProcThread::Create(1500, [aOnExit] {
      if (gCloudSync)
        gCloudSync->UploadLoginUser(false, aOnExit);
    });
    return;
  }
  gCloudSync->UploadLoginUser(false, aOnExit);
}

// Only for cloud users with a connection, and only when no sync operations are still waiting. It
// sends the profile and then the results through the synchronous call.
void tKorKernel::PrepareForLogout(bool aOnExit)
{
  try {
    if (!IsUserCloudUser() || !gCloudSync || !IsConnectedToInternet())
      return;
    if (gCloudSync->IsWaitingForSyncOperations(QStringLiteral("tKorKernel.PrepareForLogout")))
      return;
    UploadLoginUser(aOnExit, QStringLiteral("tKorKernel.PrepareForLogout"));
    gCloudSync->UploadResultsSync(QStringLiteral("tKorKernel.PrepareForLogout"));
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tKorKernel.PrepareForLogout"), e);
  }
}

void tKorKernel::DoPerformLogout(tSender /*aSender*/, bool aOnExit)
{
  // Observers hear of the logout even when nobody is logged in; the rest is skipped in that case.
  tGUINotify::NotifyAll(tGUINotifyEventType::gnyBeforeLogOut);
  if (!LoginUser())
    return;
  try {
    // Exercises are reset only after results were saved, so the same statistics are not saved
    // again at the next check.
    if (CheckSaveResults(false, false) && fExercises)
      fExercises->ResetExercises();
    if (tLoginUser* user = LoginUser())
      user->SaveToFile();
    // Only a logout on exit uploads profile and results here; a plain logout keeps them in the
    // saved files.
    if (aOnExit)
      PrepareForLogout(aOnExit);
    SaveUserSettings(false);
    if (gClientSettings)
      gClientSettings->SaveDeviceRegistrySettings();
    // The user-bound assignments, classes and user courses are cleared only after the user's files
    // and settings have been written.
    gAssignments.Clear();
    gClasses.Clear();
    gCourseCache.ClearUserCourses();
    // The exercises and setups read the login user through these; they come back with the next
    // login's settings.
    RemoveLoginUserAdapters();
    // The login user is cleared last, after every step above that reads it.
    gLocalUsers->SetLoginUser(nullptr);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tKorKernel.DoPerformLogout"), e);
  }
}

// ---------------------------------------------------------------------------------------------
// The end of an online login

void tKorKernel::OnCloudLoginComplete(tSender /*aSender*/, tLoginUserSyncType aSynctype, bool aLoginSuccess)
{
  // Nothing is done during shutdown: no login steps, no status callback and no delayed refresh.
  if (fInShutdown)
    return;
  // 1. A failed automatic login, or a failed manual one of an online user: the saved password
  // goes, account and user name stay, and the local user logs in.
  if (!aLoginSuccess && (aSynctype == tLoginUserSyncType::lstLoginAuto ||
                         (aSynctype == tLoginUserSyncType::lstLoginManual && IsUserOnline()))) {
    if (gClientSettings)
      gClientSettings->SetSaveCloudDefaults(gClientSettings->CloudDefaultAccountGUI(),
                                            gClientSettings->CloudDefaultUsernameGUI(), QString());
    if (gLocalUsers)
      gLocalUsers->PerformLocalAutoLogin();
  }
  // 2.
  if (LoginUser())
    AfterLogin();
  else
    kvWarnInternal(QStringLiteral("tKorKernel.OnCloudLoginComplete: no login user after the login"));
  // 3.
  if (!fInShutdown && aSynctype == tLoginUserSyncType::lstLoginAuto && fExercises && fExercises->SelectedIndex() >= 0 &&
      gCloudSync && gCloudSync->OnOnlineStatusChanged())
    gCloudSync->OnOnlineStatusChanged()(this);
  // 4. The home screen a little later, then the downloads the account needs (the sound bank of
  // the special accounts; none for the others).
  tDelayProcThread::Create(50, [] {
    // The kernel is checked again because it may have been freed during the 50 ms delay; the
    // download check runs even without a home screen.
    if (KorKernel && KorKernel->VMHomeScreen())
      KorKernel->VMHomeScreen()->RefreshContents(false, true);
    CheckForAccountDownloads();
  });
}

void tKorKernel::CheckForAccountDownloads()
{
  // The first callback asks the user whether to download and passes the answer on. The second runs
  // for a finished download and installs sound fonts.
  gDownloadFiles.CheckForDownloads(
      gPath.GetFilesIdsOfInterest(), false,
      [](const tDownloadFileInfo& aFileInfo) {
        // The size is shown in whole megabytes by integer division: 52428800 bytes shows 50, and
        // anything under 1048576 bytes shows 0.
        OSMessageDialog(tOSMessageType::omtGeneral,
                        OSFormat(QStringLiteral("Download %d MB sound bank?"), {aFileInfo.fSize / 1048576}),
                        QStringLiteral("To use the assignments in this project, an extra soundbank needs to be "
                                       "downloaded."),
                        tMsgDlgButtons{tMsgDlgBtn::mbYes, tMsgDlgBtn::mbNo}, tMsgDlgType::mtConfirmation,
                        [](tModalResult aResult) { gDownloadFiles.DownloadPermissionGranted(aResult == mrYes); });
      },
      [](const tDownloadFileInfo& aFileInfo) {
        // Only sound font files are installed here; other finished downloads are ignored by this
        // callback.
        if (!tPlaySoundFont::IsSoundFontFileId(aFileInfo))
          return;
        tDelayProcThread::Create(1000, [aFileInfo] {
          // Every check hands pending files over again: one installation per completed download.
          tDownloadFileInfoList* files = gDownloadFiles.LocalFiles();
          // After the 1000 ms delay, the list state is read again: a file that is unknown or no
          // longer pending is left alone, so each completion installs once.
          const int index = files ? files->GetIndex(aFileInfo.fId) : -1;
          if (index < 0 || files->Items(index).fDownloadState != tDownloadState::dlsCompletePending)
            return;
          // A failed installation is recorded as needing a restart rather than shown as an error.
          if (tPlaySoundFont::InstallSoundFont(aFileInfo))
            gDownloadFiles.ConfirmInstallationComplete(aFileInfo.fId);
          else
            gDownloadFiles.InstallationRequiresRestart(aFileInfo.fId);
        });
      });
}

// ---------------------------------------------------------------------------------------------
// Online state

bool tKorKernel::IsUserCloudUser() const
{
  // Offline cloud users count too; IsUserOnline, below, accepts only uaCloudOnline.
  tLoginUser* user = LoginUser();
  return user && (user->UserAuthentication() == tUserAuthentication::uaCloudOnline ||
                  user->UserAuthentication() == tUserAuthentication::uaCloudOffline);
}

bool tKorKernel::IsUserOnline() const
{
  tLoginUser* user = LoginUser();
  return user && user->UserAuthentication() == tUserAuthentication::uaCloudOnline;
}

bool tKorKernel::IsConnectedToInternet() const
{
  return ConnectivityIsConnectedToInternet();
}

void tKorKernel::SetConnectivityChangeEnabled(bool aEnabled)
{
  // Disabling drops the monitor and its change handler, so no change events reach the kernel.
  if (!aEnabled) {
    fConnectivity.reset();
    return;
  }
  // The monitor is kept across repeated enables, and the handler is set only when none is present,
  // so enabling twice does not replace an existing one.
  if (!fConnectivity)
    fConnectivity = gConnectivityFactory ? gConnectivityFactory() : std::make_unique<tConstantConnectivity>();
  if (fConnectivity && !fConnectivity->OnConnectivityChange)
    fConnectivity->OnConnectivityChange = [this](tSender aSender, bool aIsConnected) {
      DoConnectivityChange(aSender, aIsConnected);
    };
}

void tKorKernel::DoConnectivityChange(tSender /*aSender*/, bool aIsConnected)
{
  // Connectivity changes matter only in cloud mode with a sync object; otherwise they are ignored.
  if (!gLocalUsers || !gLocalUsers->CloudMode() || !gCloudSync)
    return;
  if (aIsConnected) {
    // Read before UpdateOnlineStatus changes the state. A user who was already online only uploads
    // changes; one who was offline first goes through a full go-online sync.
    const bool wasOnline = IsUserOnline();
    gCloudSync->UpdateOnlineStatus(tUserAuthentication::uaCloudOnline);
    if (wasOnline)
      DoConnectivityUploadUserChanges();
    else
      DoConnectivityGoOnline();
  } else {
    // Losing the connection only marks the user offline; nothing is saved or uploaded.
    gCloudSync->UpdateOnlineStatus(tUserAuthentication::uaCloudOffline);
  }
}

void tKorKernel::DoConnectivityGoOnline()
{
  if (!gCloudSync)
    return;
  // During an exercise the sync is deferred by the flag. A later UploadLoginUser outside exercise
  // mode runs it and clears the flag.
  if (InExerciseMode()) {
    fConnectivityGoOnlinePending = true;
    return;
  }
  fConnectivityGoOnlinePending = false;
  gCloudSync->SyncLoginUser(
      std::make_unique<tLoginUserSyncData>(tLoginUserSyncType::lstGoOnline,
                                           tPostSyncEventList{[this](tSender aSender, bool aResult) {
                                             OnConnectivityGoOnlineCompleted(aSender, aResult);
                                           }}),
      false, true, QStringLiteral("tKorKernel.DoConnectivityGoOnline"));
}

void tKorKernel::OnConnectivityGoOnlineCompleted(tSender /*aSender*/, bool aResult)
{
  // A successful sync uploads pending changes; a failed one leaves the user marked offline.
  if (aResult)
    DoConnectivityUploadUserChanges();
  else if (gCloudSync)
    gCloudSync->UpdateOnlineStatus(tUserAuthentication::uaCloudOffline);
}

void tKorKernel::DoConnectivityUploadUserChanges()
{
  UploadLoginUser(false, QStringLiteral("tKorKernel.DoConnectivityUploadUserChanges"));
  // The profile upload is attempted each time, subject to its own checks, while results go up only
  // when some are waiting.
  if (gCloudSync && gCloudSync->CountResultsToUpload() > 0)
    gCloudSync->UploadResultsAsync(QStringLiteral("tKorKernel.DoConnectivityChange"));
}

// Does the logout's saving steps while the user stays logged in. Downloads stop first, then files
// and settings are written, and PrepareForLogout(true) uploads as on exit.
void tKorKernel::AppEnteredBackground()
{
  tLoginUser* user = LoginUser();
  if (!user)
    return;
  try {
    gDownloadFiles.StopDownloads();
    user->SaveToFile();
    SaveUserSettings(false);
    if (gClientSettings)
      gClientSettings->SaveDeviceRegistrySettings();
    PrepareForLogout(true);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tKorKernel.AppEnteredBackground"), e);
  }
}
