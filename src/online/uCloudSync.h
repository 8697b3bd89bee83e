#pragma once
// The one online synchroniser of the login user (gCloudSync, created and freed by the kernel):
// the completion handling of its connector's requests, the once-per-burst error messages, the
// login user's online status and the result queues.

#include "online/uCloudSyncBase.h"
#include "users/uLoginUser.h"

#include <QStringList>

#include <functional>
#include <memory>

class tLoginUser;
class tResultsLoginUser;
class tCloudCacheUsers;
class tUserInfo;
class tMainUserFileList;
class tLoginUserSyncData;
class tClassInfo;
class tAssignment;
class tCloudFilteredUsers;
enum class tCloudLoginResult : uint8_t;

enum class tLoginUserSyncType : uint8_t { lstLoginManual, lstLoginAuto, lstGoOnline, lstRefresh };
KV_ENUM_LAST(tLoginUserSyncType, lstRefresh)

using tCloudLoginCompleteProc = std::function<void(tSender aSender, tLoginUserSyncType aSyncType, bool aLoginSuccess)>;
using tPostSyncEvent = std::function<void(tSender aSender, bool aResult)>;

class tCloudSync : public tCloudSyncKV
{
public:
  tCloudSync(tCloudLoginCompleteProc aOnLoginComplete, tBooleanNotifyEvent aOnPerformLogout);
  ~tCloudSync() override;

  // With a running login job: ends it (cancel first on 2, the dialog closed, its post-sync
  // events called unless shutting down, the job freed); then the dialog's modal result.
  void SetProgressModalResult(int aModalResult) override;
  // Cancels every request of the table and empties both result queues.
  void CancelRequests() override;
  // The inherited message; the update check follows once it exists.
  void ShowOutdatedErrorMsg(tHTTPRequestCommandType aCommand, tWebConnectResult aResult,
                            const QString& aOptionalText = QString()) override;

  // When any request is pending, cancels every request of the table (the queues stay).
  void CancelAllRequests(const QString& aCaller);
  // Sets the login user's authentication when it differs, and raises OnOnlineStatusChanged.
  void UpdateOnlineStatus(tUserAuthentication aOnlineStatus);
  // The local user list's cloud mode.
  bool IsCloudMode() const;

  // The completion handler of every request of this synchroniser's connector.
  void DoOnComplete(tWebConnectResult aResult, tAsyncHTTPSend* aRequest, tResponseData& aResponseData) override;

  tWebConnectResult UserLoginResult() const { return fUserLoginResult; }
  const tNotifyEvent& OnOnlineStatusChanged() const { return fOnOnlineStatusChanged; }
  void SetOnOnlineStatusChanged(tNotifyEvent aValue) { fOnOnlineStatusChanged = std::move(aValue); }
  const tBooleanNotifyEvent& OnPerformLogout() const { return fOnPerformLogout; }
  const tCloudLoginCompleteProc& OnLoginComplete() const { return fOnLoginComplete; }

  // Results upload (uCloudSync_Upload.cpp).
  // Posts the login user's results marked for upload and not yet submitted; one upload at a time.
  void UploadResultsAsync(const QString& aCaller);
  // The same, waiting for what is pending first and for the upload's answer after.
  void UploadResultsSync(const QString& aCaller);
  // How many of the login user's results are still to be submitted.
  int CountResultsToUpload();
  // A postresults request is in the table.
  static bool IsResultUploadInProgress();
  // The answer of postresults: clears the upload marks of the posted results in the files.
  void DoPostResults(tAsyncHTTPSend* aRequest, tResponseData& aResponseData);
  const tResultsLoginUser* ResultsBeingUploaded() const { return fResultsBeingUploaded.get(); }

  // Results download and deletion (uCloudSync_Results.cpp).
  // One getresults request for the names (aUser: the user of a single name; nullptr: the cached
  // online users); names without a user are skipped, and nothing is sent without any.
  void RequestResults(const QStringList& aUsernames, tUserInfo* aUser = nullptr);
  // Downloads the results of the users, 30 names a request, keeping at most five requests pending.
  // False with aUserNameFailing set when the service does not know one of the users.
  bool DownloadResultsForUsersSync(const QStringList& aUsernames, QString& aUserNameFailing);
  // Deletes the users' online results up to aDate (64-bit fixed point, or a date-time).
  bool DeleteResultsForUsersSync(const QStringList& aUsernames, bool aIncludeAssignedCourseResults, int64_t aDate);
  bool DeleteResultsForUsersSync(const QStringList& aUsernames, bool aIncludeAssignedCourseResults, double aDate);
  void DrainResultsDownloadQueue();
  void DrainResultsDeletionQueue();
  // Cancels every getresults request of the table and empties the download queue.
  void CancelResultsDownload();
  void DoResultsRequestFailed(const QString& aUsername);
  void DoDeleteResults();
  // Merges the answer of getresults into the login user's result files or the cached users'.
  void DoGetResults(tXMLresultResponse& aUserResultList, int64_t aServerTimestamp);
  bool ResultsRequestFailed() const { return fResultsRequestFailed; }
  int64_t ResultsDeletionDate() const { return fResultsDeletionDate; }

  // Profile synchronisation (uCloudSync_Profiles.cpp).
  // Sends the login user's profile when it changed or when forced; on exit waits for it unseen.
  void UploadLoginUser(bool aForceUpload, bool aOnExit);
  // Downloads every profile changed since the cache's last server time, page by page, and waits;
  // True when the download was started.
  bool DownloadAllModifiedUsersSync();
  // Downloads all profiles and removes the cached users no longer online. The cached users are
  // touched only when the download starts, and removed only when its last page arrived.
  bool DownloadAllUsersSync();
  void DoEditUser(tAsyncHTTPSend* aRequest, int64_t aServerTimestamp);
  void DoListUsers(tCloudApiVersion aCloudApiVersion, QIODevice& aUserProfileList, int64_t aServerTimestamp);
  int64_t ListUsersServerTimestamp() const { return fListUsersServerTimestamp; }
  int AllCloudUsersCounter() const { return fAllCloudUsersCounter; }

  // Online login (uCloudSync_Login.cpp).
  // Starts a login job. Refused (internal warning, nothing sent, the job's own post-sync events
  // called with LoginSuccess false) while another job runs.
  void SyncLoginUser(std::unique_ptr<tLoginUserSyncData> aSyncData, bool aCancelAllRequests, bool aShowSyncProgressForm,
                     const QString& aCaller);
  // The automatic login once the application is idle: a zero single-shot timer that runs
  // CloudLoginOnIdle (nothing happens when the synchroniser is gone by then).
  void ScheduleCloudLoginOnIdle();
  void CloudLoginOnIdle();
  // The answer of the login request.
  void DoOnUserLogin(tWebConnectResult aResult, std::unique_ptr<QIODevice> aUserProfile);
  tCloudLoginResult ProcessCloudLogin(const QString& aAccountName, const QString& aUsername, const QString& aPassword);
  bool LoadFromCache(const QString& aAccountName);
  void AfterLogin(bool aSuccess, const QString& aAccountName, bool aLoadFromCache);
  void FullSync();
  void DoOnFullSyncComplete(tSender aSender, bool aResult);
  void DoOnLoginSyncComplete(tSender aSender, bool aResult);
  void UpdateAssignments();
  void CheckUnSupportedFeatures();
  // The running login job; nullptr when none runs.
  tLoginUserSyncData* UserLoginSyncData() const { return fUserLoginSyncData.get(); }

  // Account cache, classes and assignments (uCloudSync_Classes.cpp).
  void DoGetAccountInfo(tAsyncHTTPSend* aRequest, tResponseData& aResponseData);
  void ListClassesAsync(bool aDownloadCoursesOnComplete);
  void DoListClasses(tXMLclassList& aClassList);
  void UpdateClassesFromCloud(const tXMLclassList& aClassList, bool aRewrite);
  bool EditClassSync(const tClassInfo* aClass);
  void EditClassListAsync(const tXMLclassList& aClassList);
  void ListAssignmentsSync();
  void DoListAssignments(QIODevice& aAssignmentList);
  bool AddAssignmentSync(const tAssignment& aAssignment);
  void DoAddAssignment(QIODevice& aAssignment);
  // The edit or removal on the service; the assignment list is saved, and the result is True,
  // only when the service confirmed it.
  bool EditAssignmentSync(const tAssignment& aAssignment);
  bool RemoveAssignmentSync(int64_t aAssignmentID);
  static tXMLassignmentData AssignmentToXmlData(const tAssignment& aAssignment);
  bool DoListClassesDownloadCourses() const { return fDoListClassesDownloadCourses; }

  // Course file synchronisation (uCloudSync_Courses.cpp).
  void ListTutorsAsync();
  void ListTutorsSync();
  void DoListTutors(tXMLtutorList& aTutorList);
  // One gettutor per non-empty entry; weNoError or the first failure to start one.
  tWebConnectResult DownloadCoursesAsync(const QStringList& aCourseList);
  void DoGetTutor(tXMLtutorList& aTutorList);
  void DoTutorNotExists(const QString& aFileName);
  void DownloadAssignedTutorsAsync(tUserInfo& aUser, bool aSkipExisting);
  void DownloadLoginUserAssignedCoursesSync();
  bool DownloadAllAssignedCoursesSync(tCloudFilteredUsers& aCloudUserList, bool aHardRefresh);
  void DownloadCourseSync(const QString& aFilename);
  // True exactly when the last posttutor ended without error.
  bool PublishTutorSync(const QString& aFilePath);
  bool CheckAllowOverwriteCourseSync(const QString& aFileName);
  bool DeleteCourseSync(const QString& aFilename);
  // A sorted, case-insensitive list without duplicates, as the course downloads take it.
  static void AddToCourseFileList(QStringList& aList, const QStringList& aNames);
  // The full path of a course file the service named, inside the account's cloud-cache folder:
  // the name made valid, not empty, ending ".tut" (any case) and directly inside the folder;
  // empty (with an internal warning naming aCaller) otherwise.
  static QString SafeCloudCacheCourseFile(const QString& aFileName, const QString& aCaller);

  const QStringList& ResultsDownloadQueue() const { return fResultsDownloadQueue; }
  const QStringList& ResultsDeletionQueue() const { return fResultsDeletionQueue; }
  bool AllUsersDownloading() const { return fAllUsersDownloading; }
  bool ShowErrors() const { return fShowErrors; }

protected:
  QStringList fResultsDownloadQueue;
  QStringList fResultsDeletionQueue;
  bool fDeleteIncludesAssignedCourseResults = false;
  int64_t fResultsDeletionDate = -1;
  bool fResultsRequestFailed = false;
  QString fResultsRequestFailedUserName;
  bool fAllUsersDownloading = false;
  int64_t fListUsersServerTimestamp = -1;
  int fAllCloudUsersCounter = 0;
  bool fShowErrors = true;
  bool fDoListClassesDownloadCourses = false;
  tWebConnectResult fUserLoginResult = tWebConnectResult::weUnknownError;
  std::unique_ptr<QIODevice> fUserLoginStream;
  tNotifyEvent fOnOnlineStatusChanged;
  tBooleanNotifyEvent fOnPerformLogout;
  tCloudLoginCompleteProc fOnLoginComplete;
  bool fUploadResultsExecuting = false;
  std::unique_ptr<tResultsLoginUser> fResultsBeingUploaded;
  bool fUploadUserExecuting = false;
  // The running user download received its last page.
  bool fListUsersComplete = false;
  std::unique_ptr<tLoginUserSyncData> fUserLoginSyncData;
  // Tells the running job apart from a later one (0: none runs).
  uint64_t fUserLoginSyncSerial = 0;
  // The service answered the last editassignment or removeassignment with success.
  bool fAssignmentChangeConfirmed = false;

private:
  // One of the results shown once per burst of requests.
  static bool IsOncePerBurst(tWebConnectResult aResult);
  void ShowFailure(tHTTPRequestCommandType aCommand, tWebConnectResult aResult, tResponseData& aResponseData);
  // Asks whether to continue offline; the answer arrives later (see DoOnUserLogin).
  void AskContinueOffline();
  // The online and the local course lists: loaded, cleared, or the local list's cache refreshed.
  static void LoadCourseCaches();
  static void ClearCourseCaches();
  static void LocalCourseCacheUpdated();
  // Queued calls hold a weak reference to this synchroniser.
  std::shared_ptr<tCloudSync*> fSyncSelf = std::make_shared<tCloudSync*>(this);
};

// The process-wide synchroniser; the kernel creates it and frees it.
extern std::unique_ptr<tCloudSync> gCloudSync;

// The local user list that the synchronisers read (its login user and cloud mode): the kernel
// installs the process-wide list when it creates it and clears this before freeing it.
void SetCloudSyncLocalUsers(std::function<tMainUserFileList*()> aProvider);
tMainUserFileList* CloudSyncLocalUsers();
// The cached online users of the account (the kernel installs the process-wide cache).
void SetCloudSyncCacheUsers(std::function<tCloudCacheUsers*()> aProvider);
tCloudCacheUsers* CloudSyncCacheUsers();
