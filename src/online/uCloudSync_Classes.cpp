// The account's classes and assignments: the class list from the service into gClasses (a
// student's merged, a teacher's replacing the list), a teacher's class changes, the assignment
// requests in step with gAssignments and its cache file, and the account information cache.

#include "online/uCloudCache.h"
#include "online/uCloudSync.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uClock.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "users/uAssignments.h"
#include "users/uClasses.h"
#include "users/uCourseMode.h"
#include "users/uLogin.h"
#include "users/uLoginUser.h"

namespace {

// nullptr when no local user list is installed.
tLoginUser* LoginUser()
{
  tMainUserFileList* users = CloudSyncLocalUsers();
  return users ? users->LoginUser() : nullptr;
}

QString ApiVersionName(tCloudApiVersion aVersion)
{
  // Used only to name the version in the warnings about an unknown API version.
  static const char* const cNames[] = {"cavNotSet", "cavRequest", "cavDetect", "cavApi11", "cavApi12"};
  return QLatin1String(cNames[Ord(aVersion)]);
}

bool IsKnownApiVersion(tCloudApiVersion aVersion)
{
  // Any other version only causes a warning in the class code; processing continues.
  return aVersion == tCloudApiVersion::cavApi11 || aVersion == tCloudApiVersion::cavApi12;
}

}  // namespace

void tCloudSync::DoGetAccountInfo(tAsyncHTTPSend* /*aRequest*/, tResponseData& aResponseData)
{
  // Only the account title is cached, and nothing happens when no cloud cache exists.
  if (gCloudCache)
    gCloudCache->AccountInfo().SetInfo(aResponseData.AccountInfo.Title);
}

// ---------------------------------------------------------------------------------------------
// Classes

void tCloudSync::ListClassesAsync(bool aDownloadCoursesOnComplete)
{
  // The flag stays set until the next call; DoListClasses reads it when the answer arrives.
  fDoListClassesDownloadCourses = aDownloadCoursesOnComplete;
  fWebConnector->ListClasses();
}

void tCloudSync::DoListClasses(tXMLclassList& aClassList)
{
  tLoginUser* user = LoginUser();
  // A teacher's list replaces gClasses; any other access, or no login user, merges the records
  // into it.
  UpdateClassesFromCloud(aClassList, user && user->CloudAccess() == tUserAccess::xsTeacher);
  if (fDoListClassesDownloadCourses)
    if (tLoginUser* current = LoginUser())
      DownloadAssignedTutorsAsync(*current, false);
}

void tCloudSync::UpdateClassesFromCloud(const tXMLclassList& aClassList, bool aRewrite)
{
  try {
    const tCloudApiVersion version = CloudApiVersion();
    if (!IsKnownApiVersion(version))
      kvWarnInternal(
          OSFormat(QStringLiteral("tCloudSync.UpdateClassesFromCloud: CloudApiVersion:%s"), {ApiVersionName(version)}));
    const bool api11 = version == tCloudApiVersion::cavApi11;
    // The selected class is kept across the clear and the re-adding, and restored at the end.
    const int32_t selected = gClasses.SelectedClassID();
    if (aRewrite)
      gClasses.Clear();
    // Under API 1.1, class assignments are marked invalid first. Records that carry a course path
    // create their assignment in the loop, and ClearInValid then runs for the course mode and for
    // the list.
    if (api11)
      gAssignments.SetValid(false, tAssignmentTypeID::AssignmentClass(-1));
    tLoginUser* user = LoginUser();
    const QString account = user ? user->CloudAccountname() : QString();
    for (const tXMLclassData& record : aClassList) {
      auto item = std::make_unique<tClassInfo>(record.ClassID, record.Title, account);
      if (api11 && !record.CourseTeacherQueue.isEmpty()) {
        // The course name from the service is turned into a path inside the cloud cache.
        const QString coursePath =
            gPath.AddCloudCachePath(record.CourseTeacherQueue, QStringLiteral("tCloudSync.UpdateClassesFromCloud"));
        gAssignments.CreateSingleInstance(tAssignmentTypeID::AssignmentClass(record.ClassID), coursePath,
                                          QStringLiteral("tCloudSync.UpdateClassesFromCloud"));
      }
      if (aRewrite)
        gClasses.AddClass(std::move(item));
      else
        gClasses.CheckAddClass(std::move(item));
    }
    if (api11) {
      if (user)
        user->CourseMode().ClearInValid(tCourseType::ctClassAssigned, tAssignmentTypeID::AssignmentClass(-1));
      gAssignments.ClearInValid(tAssignmentTypeID::AssignmentClass(-1));
    }
    // The class file is saved only when the list was replaced.
    if (aRewrite)
      gClasses.SaveClasses(true);
    gClasses.SetLastChange(gClock().Now());
    gClasses.SetSelectedClassID(selected);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tCloudSync.UpdateClassesFromCloud"), e);
  }
}

bool tCloudSync::EditClassSync(const tClassInfo* aClass)
{
  // A null class only warns and returns False; nothing is sent.
  if (!aClass) {
    kvWarnInternal(QStringLiteral("tCloudSync.EditClassSync: aClass not assigned"));
    return false;
  }
  tXMLclassData record;
  record.ClassID = aClass->ClassID();
  record.Title = aClass->Name();
  const tCloudApiVersion version = CloudApiVersion();
  if (!IsKnownApiVersion(version))
    kvWarnInternal(OSFormat(QStringLiteral("tCloudSync.EditClassSync: CloudApiVersion:%s"), {ApiVersionName(version)}));
  // Only API 1.1 sends a course path, taken from the class's assignment if one exists.
  if (version == tCloudApiVersion::cavApi11) {
    const tAssignmentTypeID typeID = tAssignmentTypeID::AssignmentClass(aClass->ClassID());
    if (const tAssignment* assignment = gAssignments.GetAssignment(0, typeID))
      record.CourseTeacherQueue =
          gPath.RemoveCloudCachePath(assignment->CoursePath(), QStringLiteral("tCloudSync.EditClassSync"));
  }
  fWebConnector->EditClass(record);
  // True once the request completed; a failure answer makes DoOnComplete set No, so the result is
  // False.
  return WaitForSyncOperations(QStringLiteral("tCloudSync.EditClassSync"), QString(), -1, true);
}

void tCloudSync::EditClassListAsync(const tXMLclassList& aClassList)
{
  // Sends every edit without waiting; failures surface only through DoOnComplete.
  for (const tXMLclassData& record : aClassList)
    fWebConnector->EditClass(record);
}

// ---------------------------------------------------------------------------------------------
// Assignments

void tCloudSync::ListAssignmentsSync()
{
  // No request is started during shutdown.
  if (fInShutdown)
    return;
  fWebConnector->ListAssignments();
  // The answer is handled by DoListAssignments, which reads the list and saves it.
  WaitForSyncOperations(QStringLiteral("tCloudSync.ListAssignmentsSync"), gProgStr.Lines(7040), -1, true);
}

void tCloudSync::DoListAssignments(QIODevice& aAssignmentList)
{
  gAssignments.ReadXMLassignmentsNodeFromCloud(aAssignmentList, tXMLMode::xmlCloud);
  // The assignments file is saved after every reading from the service.
  gAssignments.SaveAssignments();
}

void tCloudSync::DoAddAssignment(QIODevice& aAssignment)
{
  gAssignments.ReadXMLassignmentNodeFromCloud(aAssignment, tXMLMode::xmlCloud);
  gAssignments.SaveAssignments();
}

tXMLassignmentData tCloudSync::AssignmentToXmlData(const tAssignment& aAssignment)
{
  tXMLassignmentData data;
  // Only the numeric part of the assignment ID is sent.
  data.AssignmentID = aAssignment.AssignmentID().AssignmentID;
  data.AssignedTime = aAssignment.AssignedTime();
  data.Assignedby = aAssignment.Assignedby();
  data.Deadline = aAssignment.Deadline();
  data.Startdate = aAssignment.Startdate();
  data.WorkbookID = aAssignment.WorkbookID();
  // The type maps onto two flags; any type other than class or personal leaves both false.
  data.IsClass = aAssignment.AssignmentType() == tAssignmentType::atClass;
  data.IsPersonal = aAssignment.AssignmentType() == tAssignmentType::atPersonal;
  data.ClassID = aAssignment.ClassID();
  data.Username = aAssignment.Username();
  data.Options = aAssignment.Options();
  return data;
}

bool tCloudSync::AddAssignmentSync(const tAssignment& aAssignment)
{
  fWebConnector->AddAssignment(AssignmentToXmlData(aAssignment));
  // Unlike edit and remove, no confirmation flag is checked: the result is the wait's.
  return WaitForSyncOperations(QStringLiteral("tCloudSync.AddAssignmentSync"), QString(), -1, true);
}

// The wait ends with True once the request has completed, whether the service accepted it or
// refused it: only the answer handler of a successful request confirms the change.
bool tCloudSync::EditAssignmentSync(const tAssignment& aAssignment)
{
  // Reset before sending, so a confirmation left over from an earlier request does not count.
  fAssignmentChangeConfirmed = false;
  // A null request from the connector means nothing was sent; the wait still runs for any other
  // pending requests.
  const bool sent = fWebConnector->EditAssignment(AssignmentToXmlData(aAssignment)) != nullptr;
  const bool waited = WaitForSyncOperations(QStringLiteral("tCloudSync.EditAssignmentSync"), QString(), -1, true);
  // Saving needs all three: the request was sent, the wait succeeded and the answer handler
  // confirmed the change.
  const bool confirmed = sent && waited && fAssignmentChangeConfirmed;
  if (confirmed)
    gAssignments.SaveAssignments();
  return confirmed;
}

bool tCloudSync::RemoveAssignmentSync(int64_t aAssignmentID)
{
  // Reset before sending, so an earlier confirmation cannot make this removal count as confirmed.
  fAssignmentChangeConfirmed = false;
  const bool sent = fWebConnector->RemoveAssignment(aAssignmentID) != nullptr;
  const bool waited = WaitForSyncOperations(QStringLiteral("tCloudSync.RemoveAssignmentSync"), QString(), -1, true);
  const bool confirmed = sent && waited && fAssignmentChangeConfirmed;
  if (confirmed)
    gAssignments.SaveAssignments();
  return confirmed;
}
