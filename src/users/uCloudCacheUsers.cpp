/*
 * Holds a teacher's online students in memory and in the account's cache folder, and picks subsets
 * of them for result views. LoadAccountUsers resets the list, reads every readable user file into
 * a tCloudCacheUser, then reads the sync time from the state file. UpdateUsersFromCloudXMLList
 * applies one downloaded page of users: it creates, reloads, deletes and saves users, and stores
 * the next sync time. PrepareForCleanup, the downloads and then CleanupLocalCloudUsers together
 * drop students the server no longer lists. tCloudFilteredUsers keeps non-owned pointers into such
 * a list and drives result building, node selection, sorting and statistics for them.
 */
#include "users/uCloudCacheUsers.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uClock.h"
#include "foundation/uCrc32.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uSharedFiles.h"
#include "users/uAssignments.h"
#include "users/uClasses.h"
#include "users/uResultsTree.h"
#include "users/uResults_Lists.h"

#include <QCollator>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

std::unique_ptr<tCloudCacheUsers> gCloudCacheUsers;

namespace {

const QString cSyncStateFile = QStringLiteral("SyncState.ini");
const QString cLastSyncName = QStringLiteral("LastSyncServertime");

QString UserFileMask()
{
  return QStringLiteral("User_*.da6");
}

}  // namespace

// Each UTF-16 code unit is fed low byte then high byte (UTF-16LE) into the CRC, and the CRC is
// masked to 24 bits. The id therefore lies in 0..16777215, is never negative and never equals the
// -1 that FindUserID treats as no user. Because the name is lowered first, names that differ only
// in case get the same id.
int32_t CloudCacheUserID(const QString& aCloudUsername)
{
  const QString lower = aCloudUsername.toLower();
  QByteArray bytes;
  bytes.reserve(lower.size() * 2);
  for (const QChar c : lower) {
    bytes.append(char(c.unicode() & 0xFF));
    bytes.append(char(c.unicode() >> 8));
  }
  return int32_t(Crc32(bytes.constData(), int32_t(bytes.size())) & 0xFFFFFFu);
}

// ---------------------------------------------------------------------------------------------
// tCloudCacheUser

tCloudCacheUser::tCloudCacheUser()
{
  // The permission is fixed here, once per object; GetResultList and BuildOrganizedResults read it
  // later.
  fCustomizedResultsPermit =
      gViewCustomizedResults ? tResultViewPermission::rvpLimited : tResultViewPermission::rvpNone;
}

tCloudCacheUser::~tCloudCacheUser() = default;

void tCloudCacheUser::SetCloudUsername(const QString& aValue)
{
  tUserInfo::SetCloudUsername(aValue);
  const QString lower = CloudUsername();
  const int32_t id = CloudCacheUserID(lower);
  // A non-negative fUserID is an id set earlier. A different new id is only logged, with the new
  // full 32-bit CRC (not the masked id) and the old id, each as 8 hex digits; the new id is still
  // taken.
  if (fUserID >= 0 && fUserID != id) {
    QByteArray bytes;
    for (const QChar c : lower) {
      bytes.append(char(c.unicode() & 0xFF));
      bytes.append(char(c.unicode() >> 8));
    }
    const uint32_t crc = Crc32(bytes.constData(), int32_t(bytes.size()));
    kvWarnInternal(OSFormat(QStringLiteral("tCloudCacheUser.SetCloudUsername: User:%s lUserID:%s <> fUserID:%s"),
                            {lower, QString::number(crc, 16).toUpper().rightJustified(8, QLatin1Char('0')),
                             QString::number(uint32_t(fUserID), 16).toUpper().rightJustified(8, QLatin1Char('0'))}));
  }
  fUserID = id;
}

tResultMemoryList* tCloudCacheUser::GetResultList()
{
  // The list is created and loaded on first use only; later calls return the same object until the
  // user is freed.
  if (!fResultList) {
    fResultList = std::make_unique<tResultsCloudCache>(fUserID, CloudUsername());
    fResultList->LoadResults(fCustomizedResultsPermit == tResultViewPermission::rvpLimited ||
                             fCustomizedResultsPermit == tResultViewPermission::rvpAll);
    // Stamping the load time makes CheckBuildOrganizedResults treat any build made before this
    // load as out of date.
    fLastTimeResultsChanged = gClock().Now();
  }
  return fResultList.get();
}

tResultSumBase* tCloudCacheUser::GetSelectedResult()
{
  // A node chosen by SelectResultSub takes precedence over the base class's selection.
  return fSelectedSubItem ? fSelectedSubItem : tUserInfo::GetSelectedResult();
}

// Returns 0 when nothing is selected and for columns without a sum, such as the name column, which
// SortBy compares by name instead.
double tCloudCacheUser::GetSortValue(tUserColumnID aIndex)
{
  using enum tUserColumnID;
  const tResultSumBase* node = GetSelectedResult();
  if (!node)
    return 0;
  switch (aIndex) {
    case uclCompletedLessons: return node->SumLessonsCompletedAll();
    case uclPassedLessons: return node->SumLessonsPassed();
    case uclTrainingTime: return node->SumDuration();
    case uclScoreBest: return node->SumScoreBestAttemptCompleted();
    case uclAttempts: return node->SumAttemptsAll();
    case uclScoreAll: return node->SumScoreAllAttempts();
    default: return 0;
  }
}

void tCloudCacheUser::BuildOrganizedResults()
{
  // The sub node is dropped before the rebuild; it is only set again by a later SelectResultSub.
  fSelectedSubItem = nullptr;
  tUserInfo::BuildOrganizedResults();
  // This may create and load the result list if it has not been used yet.
  tResultMemoryList* results = GetResultList();
  if (results)
    fSelectedRootItem = fOrganizedResults->AddMasterItemAllResults(*results);
  if (fCustomizedResultsPermit == tResultViewPermission::rvpLimited ||
      fCustomizedResultsPermit == tResultViewPermission::rvpAll)
    fOrganizedResults->AddMasterItemCustomized();
  // Standard courses with no matching path are skipped here without the warning that AddCourse
  // would give.
  if (tCourseServices* services = CourseServices())
    for (int i = 0; i < services->StandardCount(); ++i) {
      const tCourseType type = services->StandardCourseType(i);
      const QString path = services->GetCoursePathBestMatch(type);
      if (!path.isEmpty())
        AddCourse(path, services->CourseTypeCategory(type));
    }
  // Classes unknown to gClasses are logged and their assignments are not added.
  for (const int32_t classID : fClasses->EnrolledClasses()) {
    if (!gClasses.GetClass(classID)) {
      kvWarnInternal(OSFormat(QStringLiteral("tCloudCacheUser.BuildOrganizedResults: User:%s Class not found"),
                              {CloudUsername()}));
      continue;
    }
    const tAssignmentTypeID type = tAssignmentTypeID::AssignmentClass(classID);
    for (int i = 0; i < gAssignments.Count(type); ++i)
      AddCourse(gAssignments.GetAssignment(i, type)->CoursePath(), tCourseCategory::ccClassAssigned);
  }
  const tAssignmentTypeID personal = tAssignmentTypeID::AssignmentPersonal(CloudUsername());
  for (int i = 0; i < gAssignments.Count(personal); ++i)
    AddCourse(gAssignments.GetAssignment(i, personal)->CoursePath(), tCourseCategory::ccPersonalAssigned);
  // By now AddCourse has taken assigned paths out of fAvailableCourses, so only courses known from
  // the results remain. They are added with category ccNotSet and false, whereas AddCourse passes
  // true.
  for (const QString& path : QStringList(fAvailableCourses))
    if (const tCourseStructure* course = GetCourseStructure(path, tCourseCategory::ccNotSet))
      fOrganizedResults->AddStructureFromCourse(course, false);
}

void tCloudCacheUser::AddCourse(const QString& aPath, tCourseCategory aCategory)
{
  if (aPath.isEmpty()) {
    kvWarnInternal(OSFormat(QStringLiteral("tCloudCacheUser.AddCourse: User:%s Path is empty"), {CloudUsername()}));
    return;
  }
  // Only non-standard (assigned) categories remove the path. The search runs from the end,
  // compares case-insensitively and stops at the first hit, so just the last copy of a duplicated
  // path is removed.
  if (!IsStandardCourseCategory(aCategory))
    for (qsizetype i = fAvailableCourses.size() - 1; i >= 0; --i)
      if (fAvailableCourses[i].compare(aPath, Qt::CaseInsensitive) == 0) {
        fAvailableCourses.removeAt(i);
        break;
      }
  const tCourseStructure* course = GetCourseStructure(aPath, aCategory);
  if (!course) {
    kvWarnInternal(OSFormat(QStringLiteral("tCloudCacheUser.AddCourse: User:%s Path:%s course not found: "),
                            {CloudUsername(), aPath}));
    return;
  }
  fOrganizedResults->AddStructureFromCourse(course, true);
}

// With nullptr, or with no top node of the same kind, the root becomes nullptr, and a later
// SelectResultSub then selects nothing.
void tCloudCacheUser::SelectResultRoot(const tMergedRootItem* aMergedRootItem)
{
  fSelectedSubItem = nullptr;
  tResultSumBase* root = nullptr;
  if (aMergedRootItem) {
    tOrganizedResults* tree = GetOrganizedResults(false);
    for (int i = 0; tree && i < tree->Count(); ++i)
      if (aMergedRootItem->SameType(*tree->Items(i))) {
        root = tree->Items(i);
        break;
      }
  }
  fSelectedRootItem = root;
}

void tCloudCacheUser::SelectResultSub(uint32_t aNodeID)
{
  // The packed id is read level by level: an activity of 0 and a negative module or lesson mean
  // that level is absent. If all three are absent, the root itself is selected. A node that is not
  // a list asserts and yields nullptr, which stops the descent.
  const tEncodedIDsHelper ids(aNodeID);
  tResultSumBase* node = fSelectedRootItem;
  auto child = [](tResultSumBase* aParent, int aID, const char* aText) -> tResultSumBase* {
    auto* list = dynamic_cast<tResultSumList*>(aParent);
    kvAssert(list != nullptr, QString::fromLatin1(aText));
    return list ? list->GetItemByID(aID) : nullptr;
  };
  if (node && ids.GetActivity() != 0)
    node = child(node, ids.GetActivity(), "tCloudCacheUser.SelectResultSub: SelectedResultRoot not tResultSumList");
  if (node && ids.GetModule() >= 0)
    node = child(node, ids.GetModule(), "tCloudCacheUser.SelectResultSub: Activity-lResultNode not tResultSumList");
  if (node && ids.GetLesson() >= 0) {
    node = child(node, ids.GetLesson(), "tCloudCacheUser.SelectResultSub: Module-lResultNode not tResultSumList");
    // Detailed result ids are computed only when the selection reaches lesson level.
    if (node)
      node->CreateAndCalcDetailedResultIDs(nullptr);
  }
  fSelectedSubItem = node;
}

void tCloudCacheUser::UpdateAvailableCourses(const std::map<uint64_t, QString>& aAvailableCourses)
{
  // The list is cleared first, so an absent result list or an empty set of course ids leaves no
  // available courses.
  fAvailableCourses.clear();
  tResultMemoryList* results = GetResultList();
  if (!results)
    return;
  results->UpdateUsedCourseIDs();
  if (!results->CourseIDsInList())
    return;
  // Course ids with no entry in aAvailableCourses are dropped; the order follows the result list's
  // course ids.
  for (const uint64_t id : *results->CourseIDsInList()) {
    const auto it = aAvailableCourses.find(id);
    if (it != aAvailableCourses.end())
      fAvailableCourses << it->second;
  }
}

// ---------------------------------------------------------------------------------------------
// tCloudCacheUsers

tCloudCacheUsers::tCloudCacheUsers() : tUserFileList(true) {}

QString tCloudCacheUsers::GetUserFilename(const tUserInfo& aUser)
{
  // The name is lowered before it is made a valid file name, so names that differ only in case map
  // to the same file.
  return gPath.GetCloudCacheFilePath(QStringLiteral("User_") + OSMakeValidFileName(aUser.CloudUsername().toLower()) +
                                     QStringLiteral(".da6"));
}

bool tCloudCacheUsers::SaveUser(tUserInfo& aUser)
{
  return SaveUserMainFile(aUser, QString());
}

tCloudCacheUser* tCloudCacheUsers::GetItem(int aIndex) const
{
  tUserInfo* user = Items(aIndex);
  auto* cached = dynamic_cast<tCloudCacheUser*>(user);
  // If the assertion does not stop execution, the cast result is returned anyway, and that is
  // nullptr for another user type.
  kvAssert(cached != nullptr,
           QStringLiteral("tCloudCacheUsers.GetItem: not a tCloudCacheUser: CloudUsername=") + user->CloudUsername());
  return cached;
}

tCloudCacheUser* tCloudCacheUsers::FindUsername(const QString& aCloudUsername) const
{
  // Both sides are lowered, so the match is case-insensitive; it is a linear scan and returns the
  // first hit.
  const QString name = aCloudUsername.toLower();
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->CloudUsername().toLower() == name)
      return GetItem(i);
  return nullptr;
}

tCloudCacheUser* tCloudCacheUsers::FindUserID(int32_t aUserID) const
{
  // -1 is the no-user value; ids from CloudCacheUserID are never negative, so none of them can
  // equal it.
  if (aUserID == -1)
    return nullptr;
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->UserID() == aUserID)
      return GetItem(i);
  return nullptr;
}

// Only a student already in the list is reread from its file. A file on disk without a list entry
// is only reported, and nullptr is returned. Exceptions are shown and also give nullptr.
tCloudCacheUser* tCloudCacheUsers::SearchLoadUser(const QString& aCloudUsername)
{
  try {
    tCloudCacheUser* user = FindUsername(aCloudUsername);
    if (user) {
      user->ReLoadFromFile();
      return user;
    }
    // The temporary user exists only to derive the file name from the name.
    tCloudCacheUser probe;
    probe.SetCloudUsername(aCloudUsername);
    if (QFileInfo::exists(GetUserFilename(probe)))
      kvWarnInternal(QStringLiteral("tCloudCacheUsers.SearchLoadUser: User found on file but not in memory list"));
    return nullptr;
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tCloudCacheUsers.SearchLoadUser"), e);
    return nullptr;
  }
}

void tCloudCacheUsers::LoadAccountUsers(const QString& aAccountName)
{
  // The account must be the path record's account (compared case-insensitively); a mismatch only
  // asserts and loading goes on.
  kvAssert(gPath.CloudAccountName().toLower() == aAccountName.toLower(),
           OSFormat(QStringLiteral("tCloudCacheUsers.LoadAccountUsers: gPath.Account:%s aAccount:%s"),
                    {gPath.CloudAccountName(), aAccountName}));
  // The state is reset before the folder is read, so an absent folder leaves an empty list and a
  // sync time of 0.
  fAccountName = aAccountName;
  fLastSyncServertime = 0;
  Clear();
  const QString folder = gPath.GetCloudCacheFolderPath();
  if (folder.isEmpty())
    return;  // no account: no cache (an empty folder name would list the working directory)
  // Only plain files that match the mask are read, in name order.
  const QStringList files = QDir(folder).entryList({UserFileMask()}, QDir::Files, QDir::Name);
  for (const QString& name : files) {
    const QString path = folder + name;
    auto user = std::make_unique<tCloudCacheUser>();
    bool loaded = false;
    try {
      auto stream = tSharedFiles::OpenForRead(path, false);
      // A file above the size bound is not parsed and is treated like an unreadable one.
      if (stream && stream->size() <= tXMLuser::cMaxUserXmlBytes)
        loaded = user->LoadFromXMLStream(tCloudApiVersion::cavDetect, tXMLMode::xmlLocal, *stream, true);
    } catch (const std::exception& e) {
      OSShowException(tOSMessageType::omtExceptionInternal, QStringLiteral("tCloudCacheUsers.LoadAccountUsers"), e);
    }
    // A file that loads but gives no online user name is skipped as well, since lookups and file
    // names depend on the name.
    if (!loaded || user->CloudUsername().isEmpty()) {
      // One unreadable file must not keep the other students out.
      kvWarnInternal(QStringLiteral("tCloudCacheUsers.LoadAccountUsers: cache file not readable, skipped: ") + path);
      continue;
    }
    // Ownership passes to the list.
    Add(user.release());
  }
  // Read last, so a missing or unreadable state file leaves the sync time at the 0 set above.
  LoadSettings();
}

void tCloudCacheUsers::ClearAccountCache()
{
  // Only user files are deleted. The state file is then rewritten with 0, so the next download
  // asks for all changes.
  const QString folder = gPath.GetCloudCacheFolderPath();
  if (!folder.isEmpty())
    for (const QString& name : QDir(folder).entryList({UserFileMask()}, QDir::Files))
      QFile::remove(folder + name);
  Clear();
  fLastSyncServertime = 0;
  SaveSettings();
}

// Reads at most 64 KiB of "LastSyncServertime=<decimal>" lines. The key is trimmed and compared
// case-sensitively, and a line with no key before '=' is skipped. For example "LastSyncServertime
// = 1234" gives 1234. A later valid line overrides an earlier one, and a value that is not a
// number keeps the previous time.
void tCloudCacheUsers::LoadSettings()
{
  const QString path = gPath.GetCloudCacheFilePath(cSyncStateFile);
  QFile file(path);
  if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
    return;
  const QByteArray data = file.read(64 * 1024);
  for (const QByteArray& rawLine : data.split('\n')) {
    const QString line = QString::fromUtf8(rawLine).trimmed();
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq <= 0 || line.left(eq).trimmed() != cLastSyncName)
      continue;
    bool ok = false;
    const qlonglong value = line.mid(eq + 1).trimmed().toLongLong(&ok, 10);
    if (ok)
      fLastSyncServertime = value;
  }
}

bool tCloudCacheUsers::SaveSettings()
{
  // The file holds one line with no line end; a short write is discarded instead of committed, and
  // false is returned.
  auto file = tSharedFiles::OpenForWrite(gPath.GetCloudCacheFilePath(cSyncStateFile), QString(), true);
  if (!file)
    return false;
  const QByteArray line = (cLastSyncName + u'=' + QString::number(fLastSyncServertime)).toUtf8();
  if (file->write(line) != line.size()) {
    file->Discard();
    return false;
  }
  return file->Commit();
}

void tCloudCacheUsers::ClearOrganizedResults()
{
  // The sub node is cleared together with the tree so that no user keeps a pointer into the
  // cleared results.
  for (int i = 0; i < Count(); ++i) {
    tCloudCacheUser* user = GetItem(i);
    user->SetSelectedSubItem(nullptr);
    user->tUserInfo::ClearOrganizedResults();
  }
}

// First step of the cleanup: every user is marked as not on the server, and the sync time goes to
// 0, so the next download lists all users. Users that a download lists again are marked as
// existing; CleanupLocalCloudUsers then deletes the rest.
void tCloudCacheUsers::PrepareForCleanup()
{
  fLastSyncServertime = 0;
  for (int i = 0; i < Count(); ++i)
    GetItem(i)->SetCloudUserExists(false);
}

void tCloudCacheUsers::CleanupLocalCloudUsers()
{
  // The walk runs from the end, so removing item i leaves the indices still to visit unchanged.
  for (int i = Count() - 1; i >= 0; --i) {
    tCloudCacheUser* user = GetItem(i);
    if (user->CloudUserExists())
      continue;
    // An empty account name is only reported; the user is still deleted.
    if (user->CloudAccountname().isEmpty())
      kvWarnInternal(QStringLiteral("tCloudCacheUsers.CleanupLocalCloudUsers: empty CloudAccountname"));
    DeleteUser(user);
  }
}

// The stream is read to its end. An answer that is too large or not XML gives an empty cursor, the
// same as the last page, and a count of -1. Only direct children of the root are examined, and the
// scan stops once both elements have been seen. A userCount that is not an integer gives -1.
QString tCloudCacheUsers::PreprocessCloudXMLList(QIODevice& aXMLStream, int& aTotalCount)
{
  aTotalCount = -1;
  QDomDocument doc;
  if (aXMLStream.size() > cMaxUserListXmlBytes || !doc.setContent(aXMLStream.readAll()))
    return QString();
  QString cursor;
  bool haveCount = false, haveCursor = false;
  for (QDomElement child = doc.documentElement().firstChildElement(); !child.isNull();
       child = child.nextSiblingElement()) {
    if (child.tagName() == u"userCount") {
      bool ok = false;
      const int count = child.text().trimmed().toInt(&ok);
      aTotalCount = ok ? count : -1;
      haveCount = true;
    } else if (child.tagName() == u"cursor") {
      cursor = child.text();
      haveCursor = true;
    }
    if (haveCount && haveCursor)
      break;
  }
  return cursor;
}

int tCloudCacheUsers::UpdateUsersFromCloudXMLList(tCloudApiVersion aCloudApiVersion, QIODevice& aXMLStream,
                                                  int64_t aServerTimestamp)
{
  int count = 0;
  try {
    QDomDocument doc;
    if (aXMLStream.size() > cMaxUserListXmlBytes || !doc.setContent(aXMLStream.readAll()))
      throw std::runtime_error("the user list is not readable XML");
    for (QDomElement node = doc.documentElement().firstChildElement(QStringLiteral("user")); !node.isNull();
         node = node.nextSiblingElement(QStringLiteral("user"))) {
      // Every user element is counted, including those skipped for an empty name and those
      // deleted.
      ++count;
      QString username;
      int64_t lastModified = -1;
      const tUserProfileState state = tXMLuser::GetUserState(node, username, lastModified);
      if (username.isEmpty())
        continue;
      // An inactive user is deleted only if it is in the list; SearchLoadUser rereads it from its
      // file first.
      if (state == tUserProfileState::upsInactive) {
        if (tCloudCacheUser* user = SearchLoadUser(username))
          DeleteUser(user);
        continue;
      }
      tCloudCacheUser* user = FindUsername(username);
      if (!user) {
        auto created = std::make_unique<tCloudCacheUser>();
        created->SetCloudAccountname(fAccountName);
        created->SetCloudUsername(username);
        created->SetOption(tUserOption::uoIsCloudUser, true);
        user = created.get();
        Add(created.release());
      } else if (!user->FullyLoaded()) {
        user->ReLoadFromFile();
      }
      user->ReadXMLUserNodes(aCloudApiVersion, node, tXMLMode::xmlCloud);
      user->SetFullyLoaded(true);
      // This marks the user as still on the server, so CleanupLocalCloudUsers keeps it.
      user->SetCloudUserExists(true);
      SaveUser(*user);
    }
    // If an exception is thrown, this step is not reached: the sync time stays as it was, and the
    // number of users counted so far is returned.
    if (aServerTimestamp >= 0) {
      // The stored time is 20000 units earlier than the server's and never below 0: for example
      // 100000 gives 80000 and 5000 gives 0. The next download therefore overlaps the end of this
      // one.
      fLastSyncServertime = std::max<int64_t>(0, aServerTimestamp - 20000);
      SaveSettings();
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tCloudCacheUsers.UpdateUsersFromCloudXMLList"), e);
  }
  return count;
}

// ---------------------------------------------------------------------------------------------
// tCloudFilteredUsers

void tCloudFilteredUsers::FilterList(const tUserMemoryList& aSourceUserList, int32_t aClassID)
{
  // The source order is kept. Users of another type are reported and skipped; non-students are
  // skipped without a report.
  fItems.clear();
  if (aClassID < -1)
    return;
  try {
    for (int i = 0; i < aSourceUserList.Count(); ++i) {
      tUserInfo* user = aSourceUserList.Items(i);
      auto* cached = dynamic_cast<tCloudCacheUser*>(user);
      if (!cached) {
        kvWarnInternal(QStringLiteral("tCloudFilteredUsers.FilterList: ClassID: User not tCloudCacheUser"));
        continue;
      }
      if (user->CloudAccess() != tUserAccess::xsStudent)
        continue;
      const bool match =
          aClassID == -1 ? user->Classes().EnrolledClasses().empty() : user->Classes().IsEnrolled(aClassID);
      if (match)
        fItems.push_back(cached);
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tCloudFilteredUsers.FilterList"), e);
  }
}

void tCloudFilteredUsers::FilterList(const tUserMemoryList& aSourceUserList, const QString& aAssignedCoursePath)
{
  fItems.clear();
  if (aAssignedCoursePath.isEmpty())
    return;
  try {
    for (int i = 0; i < aSourceUserList.Count(); ++i) {
      tUserInfo* user = aSourceUserList.Items(i);
      auto* cached = dynamic_cast<tCloudCacheUser*>(user);
      if (!cached) {
        kvWarnInternal(QStringLiteral("tCloudFilteredUsers.FilterList: AssignedCoursePath: User not tCloudCacheUser"));
        continue;
      }
      // Only the personal assignment at index 0 is compared.
      const tAssignment* first =
          gAssignments.GetAssignment(0, tAssignmentTypeID::AssignmentPersonal(user->CloudUsername()));
      if (first && first->IsCoursePathEqual(aAssignedCoursePath))
        fItems.push_back(cached);
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tCloudFilteredUsers.FilterList"), e);
  }
}

void tCloudFilteredUsers::GetCourseIDsInResults(std::vector<uint64_t>& aCourseIDlist)
{
  // The ids are appended to the caller's vector; each user's result list may be created and loaded
  // here.
  for (tCloudCacheUser* user : fItems)
    if (tResultMemoryList* results = user->GetResultList()) {
      results->UpdateUsedCourseIDs();
      results->AddCourseIDsInList(aCourseIDlist);
    }
}

void tCloudFilteredUsers::ApplyResultFilter(const tFilterSettings* aResultFilter)
{
  for (tCloudCacheUser* user : fItems)
    if (tOrganizedResults* tree = user->GetOrganizedResults(false))
      tree->ApplyFilter(aResultFilter);
}

void tCloudFilteredUsers::CheckBuildOrganizedResults(const std::map<uint64_t, QString>& aAvailableCourseIDs)
{
  for (int i = 0; i < Count(); ++i) {
    tCloudCacheUser* user = fItems[size_t(i)];
    try {
      // A negative build time means the user's results were never built, and that always rebuilds.
      // Otherwise a rebuild happens only if the profile sync, the class list or the results are
      // newer than the build: for example a build at 10 and results changed at 12 rebuild.
      const double built = user->LastBuildOrganizedResults();
      if (built >= 0 && user->CloudLastUserSyncLocaltime() <= built && gClasses.LastChange() <= built &&
          user->LastTimeResultsChanged() <= built)
        continue;
      user->UpdateAvailableCourses(aAvailableCourseIDs);
      tOrganizedResults* tree = user->GetOrganizedResults(true);
      tree->AddResults(*user->GetResultList());
      tree->CalculateAllSums();
    } catch (const std::exception& e) {
      OSShowException(tOSMessageType::omtException,
                      QStringLiteral("tCloudFilteredUsers.FilterList i:") + QString::number(i), e);
    }
  }
}

void tCloudFilteredUsers::CheckGuessedCourseStructure()
{
  // All trees are collected first and checked together once, after the loop.
  tCourseStructureChecker checker;
  for (tCloudCacheUser* user : fItems)
    if (tOrganizedResults* tree = user->GetOrganizedResults(false))
      checker.CheckAddOrganizedResult(*tree);
  checker.VerifyAndConvert();
}

void tCloudFilteredUsers::SelectResultSub(uint32_t aNodeID)
{
  for (tCloudCacheUser* user : fItems)
    user->SelectResultSub(aNodeID);
}

std::vector<int32_t> tCloudFilteredUsers::GetEnrolledClasses() const
{
  std::vector<int32_t> result;
  for (const tCloudCacheUser* user : fItems)
    for (const int32_t id : user->Classes().EnrolledClasses())
      if (id > 0 && std::find(result.begin(), result.end(), id) == result.end())
        result.push_back(id);
  return result;
}

QString tCloudFilteredUsers::GetFullNamesListStr() const
{
  if (fItems.empty())
    return QStringLiteral("-");
  QStringList names;
  for (const tCloudCacheUser* user : fItems)
    names << user->FirstLastName();
  return names.join(QStringLiteral(", "));
}

void tCloudFilteredUsers::GetResultRequestList(QStringList& aUserNames, int aMinSecSinceLast)
{
  const double now = gClock().Now();
  for (tCloudCacheUser* user : fItems) {
    const double last = user->LastResultSyncLocaltime();
    // Times are in days, so the difference is multiplied by 86400 to get seconds. For example, a
    // last request 0.001 days ago is 86.4 s, which is more than 60, so the user is asked for
    // again. A negative time means the user was never asked for.
    if (last < 0 || (now - last) * 86400.0 > aMinSecSinceLast) {
      aUserNames << user->CloudUsername();
      // The time is stamped when the user is put in the request, not when the answer arrives.
      user->SetLastResultSyncLocaltime(now);
    }
  }
}

void tCloudFilteredUsers::SortBy(tUserColumnID aIndex, bool aReversed)
{
  QCollator collator;
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  // Names are compared with a case-insensitive collator and the other columns by the selected
  // result's sum. Reversing tests c > 0 instead of swapping the arguments, so in both directions
  // the stable sort keeps equal users in their previous order.
  auto compare = [&](tCloudCacheUser* a, tCloudCacheUser* b) {
    int c = 0;
    if (aIndex == tUserColumnID::uclName) {
      c = collator.compare(a->FirstLastName(), b->FirstLastName());
    } else {
      const double va = a->GetSortValue(aIndex), vb = b->GetSortValue(aIndex);
      c = va < vb ? -1 : (va > vb ? 1 : 0);
    }
    return aReversed ? c > 0 : c < 0;
  };
  std::stable_sort(fItems.begin(), fItems.end(), compare);
}

void tCloudFilteredUsers::CalculateStatistics(tEnumArray<tUserColumnID, tUserColumnStatistics>& aUsersStatistics)
{
  // Every column is reset, the name column included; an empty selection leaves the reset values.
  for (auto& column : aUsersStatistics)
    column.Reset();
  if (fItems.empty())
    return;
  // Relies on the enum order: only the columns from uclCompletedLessons to uclScoreAll get
  // statistics.
  for (int c = Ord(tUserColumnID::uclCompletedLessons); c <= Ord(tUserColumnID::uclScoreAll); ++c) {
    const auto column = tUserColumnID(c);
    std::vector<double> values;
    values.reserve(fItems.size());
    for (tCloudCacheUser* user : fItems)
      values.push_back(user->GetSortValue(column));
    aUsersStatistics[column] = CalculateColumnStatistics(values);
  }
}
