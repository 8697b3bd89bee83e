#pragma once
// The students of a teacher's online account, cached on disk in the account's cache folder:
// one user file per student ("User_<name>.da6", the user XML in the encrypted container) and
// "SyncState.ini" with the server time the next download asks for changes from. A student's id
// is the CRC-32 of its lower-case online user name in UTF-16LE, low 24 bits.

#include "users/uResultsView.h"
#include "users/uUserLists.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class QIODevice;
class tResultsCloudCache;
class tResultSumBase;

// The id of a cached student.
int32_t CloudCacheUserID(const QString& aCloudUsername);

class tCloudCacheUser : public tUserInfo
{
public:
  tCloudCacheUser();
  ~tCloudCacheUser() override;

  // The inherited setter, then the id from the name.
  void SetCloudUsername(const QString& aValue) override;
  // Created for the student on first use and loaded.
  tResultMemoryList* GetResultList() override;
  tResultSumBase* GetSelectedResult() override;
  // The base build, the all-results and customised master items, then the student's courses:
  // standard courses, the courses of its classes' and its own assignments and the courses of
  // its results that the teacher has.
  void BuildOrganizedResults() override;
  // An empty path or a course not found is reported; assigned courses leave the list of course
  // paths so that they are not added twice.
  void AddCourse(const QString& aPath, tCourseCategory aCategory);
  // The first top node of the same kind as aMergedRootItem (none when nullptr); clears the sub node.
  void SelectResultRoot(const tMergedRootItem* aMergedRootItem);
  // The node at the packed position below the selected root.
  void SelectResultSub(uint32_t aNodeID);

  double GetSortValue(tUserColumnID aIndex);
  // aAvailableCourses: course id to course path.
  void UpdateAvailableCourses(const std::map<uint64_t, QString>& aAvailableCourses);
  const QStringList& AvailableCourses() const { return fAvailableCourses; }

  tResultSumBase* SelectedSubItem() const { return fSelectedSubItem; }
  void SetSelectedSubItem(tResultSumBase* aValue) { fSelectedSubItem = aValue; }
  bool CloudUserExists() const { return fCloudUserExists; }
  void SetCloudUserExists(bool aValue) { fCloudUserExists = aValue; }
  double LastTimeResultsChanged() const { return fLastTimeResultsChanged; }
  void SetLastTimeResultsChanged(double aValue) { fLastTimeResultsChanged = aValue; }
  double LastResultSyncLocaltime() const { return fLastResultSyncLocaltime; }
  void SetLastResultSyncLocaltime(double aValue) { fLastResultSyncLocaltime = aValue; }

private:
  bool fCloudUserExists = false;
  double fLastTimeResultsChanged = 0;
  double fLastResultSyncLocaltime = -1.0;
  std::unique_ptr<tResultsCloudCache> fResultList;
  tResultSumBase* fSelectedSubItem = nullptr;
  QStringList fAvailableCourses;
};

class tCloudCacheUsers : public tUserFileList
{
public:
  tCloudCacheUsers();

  // "User_" + the online user name made a valid file name + ".da6" in the account's cache folder.
  QString GetUserFilename(const tUserInfo& aUser) override;
  // The user file only (there is no index).
  bool SaveUser(tUserInfo& aUser) override;

  tCloudCacheUser* GetItem(int aIndex) const;
  tCloudCacheUser* FindUsername(const QString& aCloudUsername) const;
  tCloudCacheUser* FindUserID(int32_t aUserID) const;
  // The listed student read again from its file.
  tCloudCacheUser* SearchLoadUser(const QString& aCloudUsername);

  // Loads the cached students of the account (the path record's account). A file that cannot be
  // read is reported and left out; the others load.
  void LoadAccountUsers(const QString& aAccountName);
  void ClearAccountCache();
  void LoadSettings();
  bool SaveSettings();
  void PrepareForCleanup();
  void CleanupLocalCloudUsers();
  // The cursor of a page of the "listusers" answer (empty: the last page) and its user count.
  QString PreprocessCloudXMLList(QIODevice& aXMLStream, int& aTotalCount);
  // Applies a page of users; aServerTimestamp >= 0 stores the next sync time. Returns the number
  // of "user" elements.
  int UpdateUsersFromCloudXMLList(tCloudApiVersion aCloudApiVersion, QIODevice& aXMLStream, int64_t aServerTimestamp);
  void ClearOrganizedResults();

  const QString& LoadedAccountName() const { return fAccountName; }
  int64_t LastSyncServertime() const { return fLastSyncServertime; }

  // Bound of one page of the service's answer.
  static constexpr int64_t cMaxUserListXmlBytes = 64 * 1024 * 1024;

private:
  QString fAccountName;
  int64_t fLastSyncServertime = 0;
};

// The online account's cached students; made at an online login, freed at logout and shutdown.
extern std::unique_ptr<tCloudCacheUsers> gCloudCacheUsers;

// A selection of cached students (not owned).
class tCloudFilteredUsers
{
public:
  int Count() const { return int(fItems.size()); }
  tCloudCacheUser* Items(int aIndex) const { return fItems.at(size_t(aIndex)); }
  void Clear() { fItems.clear(); }

  // The students (online access xsStudent) enrolled in aClassID; -1: those in no class; below -1:
  // none.
  void FilterList(const tUserMemoryList& aSourceUserList, int32_t aClassID);
  // The users whose first personal assignment has that course path.
  void FilterList(const tUserMemoryList& aSourceUserList, const QString& aAssignedCoursePath);
  void GetCourseIDsInResults(std::vector<uint64_t>& aCourseIDlist);
  void ApplyResultFilter(const tFilterSettings* aResultFilter);
  // Rebuilds the organised results of the students whose profile, classes or results changed
  // after their last build.
  void CheckBuildOrganizedResults(const std::map<uint64_t, QString>& aAvailableCourseIDs);
  void CheckGuessedCourseStructure();
  void SelectResultSub(uint32_t aNodeID);
  std::vector<int32_t> GetEnrolledClasses() const;
  // "-" for none, else the first-last names joined with ", ".
  QString GetFullNamesListStr() const;
  void GetResultRequestList(QStringList& aUserNames, int aMinSecSinceLast);
  void SortBy(tUserColumnID aIndex, bool aReversed);
  void CalculateStatistics(tEnumArray<tUserColumnID, tUserColumnStatistics>& aUsersStatistics);

private:
  std::vector<tCloudCacheUser*> fItems;
};
