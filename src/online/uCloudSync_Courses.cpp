// Course file synchronisation: the account's course list, downloads of course files into the
// account's cloud-cache folder (assigned courses, courses found in results, single files), and a
// teacher's publishing and deleting of course files.
//
// The service names the files: a name is used only when made a valid file name it is not empty,
// ends ".tut" and lies directly inside the cloud-cache folder (SafeCloudCacheCourseFile), so that
// no answer can write or delete outside the folder or touch the account's own caches.

#include "online/uCloudSync.h"

#include "courses/uCourse.h"
#include "courses/uCourseCache.h"
#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "online/uCloudCourseCache.h"
#include "users/uAssignments.h"
#include "users/uClasses.h"
#include "users/uCloudCacheUsers.h"
#include "users/uLogin.h"
#include "users/uLoginUser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// Builds lists of course file names to fetch, asks the web connector for them, and writes each
// answer into the cloud-cache folder while updating the local course list. Teachers can also
// publish a course file and delete one. The Async methods only queue requests. The Sync methods
// wait in WaitForSyncOperations and then read the connector's last result for that request type.
// The Do methods handle the lists and names the service answers with. Course name lists are merged
// without case-insensitive duplicates and kept sorted by AddToCourseFileList.
tLoginUser* LoginUser()
{
  tMainUserFileList* users = CloudSyncLocalUsers();
  return users ? users->LoginUser() : nullptr;
}

// Gets the course names assigned to one class or one user for the given API version and merges
// them into aList.
void AddAssignedCourses(tCloudApiVersion aVersion, const tAssignmentTypeID& aTypeID, QStringList& aList)
{
  QStringList courses;
  gAssignments.GetAssignedCourses(aVersion, aTypeID, courses);
  tCloudSync::AddToCourseFileList(aList, courses);
}

}  // namespace

// Appends each name not already present in any letter case, then sorts the whole list
// case-insensitively. For example, list {"b.tut"} with names {"B.TUT","a.tut"} gives
// {"a.tut","b.tut"}. Duplicates within aNames are also dropped, because the check sees names
// appended earlier in the loop.
void tCloudSync::AddToCourseFileList(QStringList& aList, const QStringList& aNames)
{
  for (const QString& name : aNames)
    if (!aList.contains(name, Qt::CaseInsensitive))
      aList.append(name);
  std::sort(aList.begin(), aList.end(),
            [](const QString& aLeft, const QString& aRight) { return aLeft.compare(aRight, Qt::CaseInsensitive) < 0; });
}

// Returns the full path in the cloud-cache folder for the given name, or an empty string after
// logging a warning that names aCaller. An empty folder path is refused as well.
QString tCloudSync::SafeCloudCacheCourseFile(const QString& aFileName, const QString& aCaller)
{
  const QString folder = gPath.GetCloudCacheFolderPath();
  const QString name = OSMakeValidFileName(aFileName, -1);
  bool safe = !folder.isEmpty() && !name.isEmpty() && name.endsWith(QStringLiteral(".tut"), Qt::CaseInsensitive);
  QString path;
  if (safe) {
    path = QDir(folder).absoluteFilePath(name);
    // Only a path whose parent is the folder itself passes, so a name that would land in a
    // subfolder or anywhere else is refused.
    safe = QFileInfo(path).absolutePath() == QDir(folder).absolutePath();
  }
  if (!safe) {
    kvWarnInternal(aCaller + QStringLiteral(": course file name refused: ") + aFileName);
    return QString();
  }
  return path;
}

// ---------------------------------------------------------------------------------------------
// The course caches at login and logout

void tCloudSync::LoadCourseCaches()
{
  // Without the cloud course cache object there is nothing to load or clear; otherwise both the
  // online and the local list are handled.
  if (!gCloudCourseCache)
    return;
  gCloudCourseCache->OnlineList().LoadFromCache();
  gCloudCourseCache->LocalList().LoadFromCache();
}

void tCloudSync::ClearCourseCaches()
{
  if (!gCloudCourseCache)
    return;
  gCloudCourseCache->OnlineList().Clear();
  gCloudCourseCache->LocalList().Clear();
}

void tCloudSync::LocalCourseCacheUpdated()
{
  if (gCloudCourseCache)
    gCloudCourseCache->LocalList().CacheUpdated();
}

// ---------------------------------------------------------------------------------------------
// The course list

void tCloudSync::ListTutorsAsync()
{
  // Only queues the request; the answer is handled in DoListTutors.
  fWebConnector->ListTutors();
}

void tCloudSync::ListTutorsSync()
{
  // Waits for pending operations first, and gives up if shutdown began during that wait.
  WaitForSyncOperations(QStringLiteral("tCloudSync.ListTutorsSync: before"), QString(), -1, true);
  if (fInShutdown)
    return;
  ListTutorsAsync();
  // Waits again, now with a progress text, until the list answer has been handled.
  WaitForSyncOperations(QStringLiteral("tCloudSync.ListTutorsSync"), gProgStr.Lines(7004), -1, true);
}

void tCloudSync::DoListTutors(tXMLtutorList& aTutorList)
{
  if (gCloudCourseCache) {
    tCloudCoursesCacheOnline& online = gCloudCourseCache->OnlineList();
    // The online list is rebuilt from scratch from the answer, so courses absent from it drop out;
    // CacheUpdated follows once all items are in.
    online.Clear();
    for (const tXMLtutorData& item : aTutorList.Items)
      online.AddCourse(item);
    online.CacheUpdated();
  }
  // Courses of an unknown version are only reported in an alert; they are not left out of the
  // list.
  if (aTutorList.UnknownVersionTutorCount > 0)
    OSShowMessageHint(tOSMessageType::omtAlert, gProgStr.Lines(5020),
                      gProgStr.Lines(5024) + QStringLiteral(" ") + gProgStr.Lines(5025));
}

// ---------------------------------------------------------------------------------------------
// Downloads

tWebConnectResult tCloudSync::DownloadCoursesAsync(const QStringList& aCourseList)
{
  // Returns the result of the first request that could not be started, or no error. An empty list
  // returns at once without touching the course cache.
  tWebConnectResult result = tWebConnectResult::weNoError;
  if (aCourseList.isEmpty())
    return result;
  // The requested courses are dropped from the course cache before their files are fetched again.
  gCourseCache.RemoveCoursesInList(CloudApiVersion(), aCourseList);
  for (const QString& entry : aCourseList) {
    // Blank entries are skipped. Every other entry is queued even after a failure, but only the
    // first failure's result is kept.
    if (entry.trimmed().isEmpty())
      continue;
    if (!fWebConnector->GetTutor(entry) && result == tWebConnectResult::weNoError)
      result = fWebConnector->GetLastRequestResult(tHTTPRequestCommandType::ctGetTutor);
  }
  return result;
}

void tCloudSync::DoGetTutor(tXMLtutorList& aTutorList)
{
  // Each record is handled on its own: a refused name is skipped, an exception is shown with that
  // record's file name, and the loop goes on with the next record.
  for (const tXMLtutorData& record : aTutorList.Items) {
    try {
      const QString path = SafeCloudCacheCourseFile(record.Filename, QStringLiteral("tCloudSync.DoGetTutor"));
      if (path.isEmpty())
        continue;
      // A copy gets the checked name, so the saved file and the local list entry match the path
      // that passed the check, not the raw name.
      tXMLtutorData safe = record;
      safe.Filename = QFileInfo(path).fileName();
      if (!safe.SaveToFolder(QFileInfo(path).absolutePath() + QLatin1Char('/')))
        throw std::runtime_error("the file could not be written");
      if (gCloudCourseCache)
        gCloudCourseCache->LocalList().AddOrUpdateCourse(safe);
    } catch (const std::exception& e) {
      OSShowException(tOSMessageType::omtException,
                      QStringLiteral("tCloudSync.DoGetTutor: ") + gProgStr.Lines(6158) + QStringLiteral("\r\n") +
                          record.Filename,
                      e);
    }
  }
}

// The course is reported missing. A local copy in the cloud-cache folder is deleted, and the alert
// names the file, adding a line when deleting failed or threw.
void tCloudSync::DoTutorNotExists(const QString& aFileName)
{
  QString detail = gProgStr.Lines(7011);
  const QString path = SafeCloudCacheCourseFile(aFileName, QStringLiteral("tCloudSync.DoTutorNotExists"));
  if (!path.isEmpty() && QFileInfo::exists(path)) {
    try {
      if (!QFile::remove(path))
        detail += QStringLiteral("\r\nError deleting file locally");
    } catch (const std::exception&) {
      detail += QStringLiteral("\r\nException deleting file locally");
    }
  }
  OSShowMessageHint(tOSMessageType::omtAlert, OSFormat(gProgStr.Lines(7050), {aFileName}), detail);
}

void tCloudSync::DownloadAssignedTutorsAsync(tUserInfo& aUser, bool aSkipExisting)
{
  // Skipping existing files relies on the online list filled by ListTutors; without it only a
  // warning is logged and the download goes on.
  if (aSkipExisting && (!gCloudCourseCache || !gCloudCourseCache->OnlineList().HasBeenUpdated()))
    kvWarnInternal(
        QStringLiteral("tCloudSync.DownloadAssignedTutorsAsync: aSkipExisting=true but ListTutors not called"));
  const tCloudApiVersion version = CloudApiVersion();
  QStringList courses;
  // Class IDs of zero or below are skipped; the user's personal assignments are added after the
  // class ones.
  for (int32_t classID : aUser.Classes().EnrolledClasses())
    if (classID > 0)
      AddAssignedCourses(version, tAssignmentTypeID::AssignmentClass(classID), courses);
  AddAssignedCourses(version, tAssignmentTypeID::AssignmentPersonal(aUser.CloudUsername()), courses);
  // With aSkipExisting the cache takes out of the list the courses it judges need no download.
  if (aSkipExisting && gCloudCourseCache)
    gCloudCourseCache->RemoveCoursesNotToDownload(courses);
  DownloadCoursesAsync(courses);
}

void tCloudSync::DownloadLoginUserAssignedCoursesSync()
{
  if (fInShutdown)
    return;
  // Without a login user nothing is queued, but the wait still runs for operations already
  // pending.
  if (tLoginUser* user = LoginUser())
    DownloadAssignedTutorsAsync(*user, true);
  WaitForSyncOperations(QStringLiteral("tCloudSync.DownloadLoginUserAssignedCoursesSync"), gProgStr.Lines(7005), -1,
                        true);
}

// Returns false when shutting down or when no course is left to fetch, and true once downloads
// were queued and waited for.
bool tCloudSync::DownloadAllAssignedCoursesSync(tCloudFilteredUsers& aCloudUserList, bool aHardRefresh)
{
  if (fInShutdown)
    return false;
  const tCloudApiVersion version = CloudApiVersion();
  QStringList courses;
  std::vector<int32_t> classes;
  // Each enrolled class is gathered once across all listed users, so a class shared by many users
  // is asked for once.
  for (int i = 0; i < aCloudUserList.Count(); ++i)
    for (int32_t classID : aCloudUserList.Items(i)->Classes().EnrolledClasses())
      if (classID > 0 && std::find(classes.begin(), classes.end(), classID) == classes.end())
        classes.push_back(classID);
  for (int32_t classID : classes)
    AddAssignedCourses(version, tAssignmentTypeID::AssignmentClass(classID), courses);
  const int32_t selected = gClasses.SelectedClassID();
  // The selected class is added as well, unless it is -1 or already gathered.
  if (selected != -1 && std::find(classes.begin(), classes.end(), selected) == classes.end())
    AddAssignedCourses(version, tAssignmentTypeID::AssignmentClass(selected), courses);
  for (int i = 0; i < aCloudUserList.Count(); ++i)
    AddAssignedCourses(version, tAssignmentTypeID::AssignmentPersonal(aCloudUserList.Items(i)->CloudUsername()),
                       courses);
  // Course IDs found in the users' results are matched against the online list, and the matching
  // file names are added, so those courses are fetched even when not assigned.
  std::vector<uint64_t> courseIDs;
  aCloudUserList.GetCourseIDsInResults(courseIDs);
  if (gCloudCourseCache) {
    QStringList used;
    gCloudCourseCache->OnlineList().IntersectCourseIDs(courseIDs, used);
    AddToCourseFileList(courses, used);
    // A hard refresh keeps every course in the list; otherwise the cache removes those it judges
    // need no download.
    if (!aHardRefresh)
      gCloudCourseCache->RemoveCoursesNotToDownload(courses);
  }
  if (courses.isEmpty())
    return false;
  tWebConnectResult result = DownloadCoursesAsync(courses);
  WaitForSyncOperations(QStringLiteral("tCloudSync.DownloadAllAssignedCoursesSync"), gProgStr.Lines(7005), -1, true);
  // A failure to start a request takes precedence; otherwise the last get request's result after
  // the wait is used. Only an exceeded request limit is reported here.
  if (result == tWebConnectResult::weNoError)
    result = fWebConnector->GetLastRequestResult(tHTTPRequestCommandType::ctGetTutor);
  if (result == tWebConnectResult::weMaximumRequestExceeded)
    tWebConnector::ShowGeneralErrorMsg(tHTTPRequestCommandType::ctGetTutor, result, QStringLiteral("Please Refresh"));
  // The local course list is told it changed after the downloads, whatever their result.
  LocalCourseCacheUpdated();
  return true;
}

void tCloudSync::DownloadCourseSync(const QString& aFilename)
{
  // The same path as the list downloads, for one file and with the same result handling; the file
  // name is not checked for blanks beyond DownloadCoursesAsync's trim.
  tWebConnectResult result = DownloadCoursesAsync(QStringList{aFilename});
  WaitForSyncOperations(QStringLiteral("tCloudSync.DownloadCourseSync"), gProgStr.Lines(7005), -1, true);
  if (result == tWebConnectResult::weNoError)
    result = fWebConnector->GetLastRequestResult(tHTTPRequestCommandType::ctGetTutor);
  if (result == tWebConnectResult::weMaximumRequestExceeded)
    tWebConnector::ShowGeneralErrorMsg(tHTTPRequestCommandType::ctGetTutor, result, QStringLiteral("Please Refresh"));
}

// ---------------------------------------------------------------------------------------------
// Publishing and deleting

bool tCloudSync::PublishTutorSync(const QString& aFilePath)
{
  if (!IsCloudMode()) {
    kvWarnInternal(QStringLiteral("tCloudSync.PublishTutor: Not in cloud mode"));
    return false;
  }
  // The course is published from its copy in the cloud-cache folder. The file is copied there
  // first unless the given path already is that copy; a failed copy returns false.
  const QString fileName = QFileInfo(aFilePath).fileName();
  const QString cachePath = gPath.GetCloudCacheFilePath(fileName);
  if (cachePath.isEmpty())
    return false;
  if (QFileInfo(aFilePath).absoluteFilePath() != QFileInfo(cachePath).absoluteFilePath() &&
      !OSCopyFile(aFilePath, cachePath, false))
    return false;

  tLessonVersion lessonVersion = tLessonVersion::lvNotSet;
  // The header gives the title, author and course ID for the record. The load also sets
  // lessonVersion, which is checked at the end even when nothing was published.
  std::unique_ptr<tCourseHeader> header = tCourseHeader::LoadCreateHeaderFromFile(cachePath, lessonVersion);
  QFile file(cachePath);
  const bool opened = file.open(QIODevice::ReadOnly);
  bool published = false;
  if (header && opened) {
    tXMLtutorData record;
    record.Title = header->GetTitle();
    record.Filename = fileName;
    record.Author = header->fAuthor;
    record.TutorID = header->GetUniqueCourseID();
    record.DataBin = file.readAll();
    file.close();
    // The first post does not overwrite. Only when the service answers that the course exists and
    // CheckAllowOverwriteCourseSync agrees is it posted again with overwrite allowed.
    fWebConnector->PostTutor(record, false);
    WaitForSyncOperations(QStringLiteral("tCloudSync.PublishTutorSync"), gProgStr.Lines(7010), -1, true);
    if (fWebConnector->GetLastRequestResult(tHTTPRequestCommandType::ctPostTutor) ==
            tWebConnectResult::weTutorAlreadyExists &&
        CheckAllowOverwriteCourseSync(fileName)) {
      fWebConnector->PostTutor(record, true);
      WaitForSyncOperations(QStringLiteral("tCloudSync.PublishTutorSync: AllowOverwrite"), gProgStr.Lines(7010), -1,
                            true);
    }
    // Success is judged by the last post, which is the overwrite post when one was sent.
    published =
        fWebConnector->GetLastRequestResult(tHTTPRequestCommandType::ctPostTutor) == tWebConnectResult::weNoError;
  }
  // A file of a future lesson version gets an alert naming its path, whether or not it was
  // published.
  if (lessonVersion == tLessonVersion::lvFuture)
    OSShowMessageHint(tOSMessageType::omtAlert, gProgStr.Lines(5017), aFilePath);
  return published;
}

bool tCloudSync::CheckAllowOverwriteCourseSync(const QString& aFileName)
{
  // Classes and modified users are refreshed first so the checks below see current assignments; if
  // the users cannot be downloaded, overwriting is refused.
  ListClassesAsync(false);
  if (!DownloadAllModifiedUsersSync()) {
    kvWarnInternal(
        QStringLiteral("tCloudSync.CheckAllowOverwriteCourseSync: DownloadAllModifiedUsersSync returned false"));
    return false;
  }
  const QString coursePath = gPath.GetCloudCacheFilePath(aFileName);
  QString text;
  // Any class with the course assigned, or any cached user filtered by this course, blocks the
  // overwrite. A hint lists them and false is returned without asking.
  const std::vector<int32_t> classIDs = gClasses.GetClassesWithAssignedCourse(coursePath);
  if (!classIDs.empty())
    text = OSFormat(QStringLiteral("%s: %s"), {gProgStr.Lines(6250), gClasses.GetClassTitles(classIDs)});
  tCloudFilteredUsers users;
  if (tCloudCacheUsers* cached = CloudSyncCacheUsers())
    users.FilterList(*cached, coursePath);
  if (users.Count() > 0) {
    if (!text.isEmpty())
      text += QStringLiteral("\r\n");
    // Up to nine users are listed by full name; ten or more are given only as a count.
    if (users.Count() > 9)
      text += OSFormat(QStringLiteral("%s %d"), {gProgStr.Lines(4544), users.Count()});
    else
      text += OSFormat(QStringLiteral("%s %s"), {gProgStr.Lines(4544), users.GetFullNamesListStr()});
  }
  if (!text.isEmpty()) {
    OSShowMessageHint(tOSMessageType::omtGeneral, gProgStr.Lines(7029),
                      gProgStr.Lines(7043) + QStringLiteral("\r\n") + text + QStringLiteral("\r\n\r\n") +
                          gProgStr.Lines(7075));
    return false;
  }
  // With no class or user found, the teacher is asked, and only a Yes answer allows the overwrite.
  return OSMessageDlg(tOSMessageType::omtGeneral, gProgStr.Lines(7029) + QStringLiteral("\r\n") + gProgStr.Lines(7025),
                      QString(), tMsgDlgButtons{tMsgDlgBtn::mbYes, tMsgDlgBtn::mbNo},
                      tMsgDlgType::mtConfirmation) == mrYes;
}

bool tCloudSync::DeleteCourseSync(const QString& aFilename)
{
  // Earlier operations are waited for before the delete request is queued.
  WaitForSyncOperations(QStringLiteral("tCloudSync.DeleteCourseSync: before"), QString(), -1, true);
  fWebConnector->DeleteTutor(aFilename);
  bool deleted = WaitForSyncOperations(QStringLiteral("tCloudSync.DeleteCourseSync"), gProgStr.Lines(7069), -1, true);
  // The wait also ends well when the request failed: only the service's confirmation counts.
  deleted = deleted &&
            fWebConnector->GetLastRequestResult(tHTTPRequestCommandType::ctDeleteTutor) == tWebConnectResult::weNoError;
  // The local copy is removed only after the service confirmed the delete and only if the name
  // passes SafeCloudCacheCourseFile; a failed local remove does not change the returned result.
  if (deleted) {
    const QString path = SafeCloudCacheCourseFile(aFilename, QStringLiteral("tCloudSync.DeleteCourseSync"));
    if (!path.isEmpty())
      QFile::remove(path);
  }
  return deleted;
}
