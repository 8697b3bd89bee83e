#pragma once
// The online course caches of the logged-in account: what the online service offers (the online
// list, filled from the course-list answer) and what was downloaded into the account's
// cloud-cache folder (the local list). Each list is mirrored in a CSV file in that folder
// ("CourseList.csv", "CourseListLocal.csv") so that it is there when working offline.
//
// The CSV files: UTF-8 with a byte-order mark, one line per item in list order, lines ended by
// CR LF, no header line, five fields per line: Filename, Title, Author, CourseID (decimal, the
// signed 64-bit reading of the id's bits, so ids of 2^63 and above are negative), Version. A
// field is put in double quotes when it holds a comma, a double quote, a CR or an LF; a double
// quote inside is doubled. The reader takes a quoted field across line ends, so a title with a
// line break stays one item. Files are written through a temporary file that replaces the old
// one only when everything was written; files above cMaxCacheFileBytes are not read.
//
// gCloudCourseCache is created and freed by the kernel; while it lives it answers the
// assignments' course look-ups (gAssignments.OnGetCourseID / OnGetCoursePath).

#include "foundation/uEnum.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

struct tXMLtutorData;

class tCourseListItem
{
public:
  tCourseListItem() = default;
  tCourseListItem(QString aFilename, QString aTitle, QString aAuthor, uint64_t aCourseID, int32_t aVersion)
      : Filename(std::move(aFilename)), Title(std::move(aTitle)), Author(std::move(aAuthor)), CourseID(aCourseID),
        Version(aVersion)
  {}
  // Copies Filename, Title, Author, TutorID (as CourseID) and Version of a course record.
  void SetData(const tXMLtutorData& aTutorData);
  bool operator==(const tCourseListItem&) const = default;

  // The course file's name, relative to the account's cloud-cache folder; also the course's path
  // in look-ups.
  QString Filename;
  QString Title;
  QString Author;
  // 0: none.
  uint64_t CourseID = 0;
  // The service's version of the file; -1 when unknown.
  int32_t Version = -1;
};

enum class tCourseProperty : uint8_t { cpoTitle, cpoFilename, cpoAuthor };
KV_ENUM_LAST(tCourseProperty, cpoAuthor)

// Orders two items by one of their texts (ordinal, case-sensitive).
class tCoursePropertyComparer
{
public:
  tCourseProperty CompareProperty = tCourseProperty::cpoTitle;
  int Compare(const tCourseListItem& aLeft, const tCourseListItem& aRight) const;
};

// One list and its cache file. Main thread only.
class tCloudCoursesCacheList
{
public:
  // Items of a file larger than this are not read.
  static constexpr int64_t cMaxCacheFileBytes = 16 * 1024 * 1024;

  explicit tCloudCoursesCacheList(QString aCacheFileName);
  virtual ~tCloudCoursesCacheList();
  tCloudCoursesCacheList(const tCloudCoursesCacheList&) = delete;
  tCloudCoursesCacheList& operator=(const tCloudCoursesCacheList&) = delete;

  // Writes the cache file (through a temporary file; the old file stays when writing failed). False
  // when no account is logged in or the file could not be written (after an alert).
  virtual bool SaveToCache();
  // Called after the list changed: saves.
  virtual void CacheUpdated();
  // Frees every item; not loaded, not updated.
  virtual void Clear();
  // Clears, then reads the cache file. A missing file leaves the list empty and not loaded
  // (False). A line with fewer than four fields or whose fourth field is not a number stops the
  // load (reported): the items read before it stay and the list is not marked loaded (False).
  virtual bool LoadFromCache();
  // The first item whose Filename equals the text exactly; none for an empty text.
  virtual tCourseListItem* GetCourse(const QString& aFilename) const;
  // The first item with that CourseID; none for 0.
  virtual tCourseListItem* GetCourse(uint64_t aCourseID) const;

  int Count() const { return int(fItems.size()); }
  tCourseListItem* Items(int aIndex) const { return fItems.at(std::size_t(aIndex)).get(); }
  void Delete(int aIndex);
  const QString& CacheFileName() const { return fFilename; }
  // The cache file under the account's cloud-cache folder; empty (after a warning) without an account.
  QString CacheFilePath() const;
  bool HasBeenLoaded() const { return fHasBeenLoaded; }
  // Refreshed from the service since the list was last cleared or loaded.
  bool HasBeenUpdated() const { return fHasBeenUpdated; }

  tCourseListItem* AddCourse(const QString& aFilename, const QString& aTitle, const QString& aAuthor,
                             uint64_t aCourseID, int32_t aVersion);
  tCourseListItem* AddCourse(const tXMLtutorData& aTutorData);
  // Updates the item of the record's course id, else appends one.
  tCourseListItem* AddOrUpdateCourse(const tXMLtutorData& aTutorData);

  // Each item's CourseID to the full path of its file in the cloud-cache folder; of items sharing
  // a course id the first one counts.
  std::map<uint64_t, QString> GetAsIDFilenameList() const;
  // Equal items have no defined order.
  void SortByProperty(tCourseProperty aCourseProperty);

  // 0 / empty when there is no such item.
  uint64_t GetCourseID(const QString& aFilename) const;
  QString GetFileName(uint64_t aCourseID) const;
  QString GetTitle(const QString& aFilename) const;
  QString GetTitle(uint64_t aCourseID) const;

protected:
  // Location for reports: "tCloudCoursesCacheOnline" or "tCloudCoursesCacheLocal".
  virtual const char* ClassName() const = 0;

  bool fHasBeenUpdated = false;

private:
  std::unique_ptr<tCoursePropertyComparer> fCourseComparer;
  QString fFilename;
  bool fHasBeenLoaded = false;
  std::vector<std::unique_ptr<tCourseListItem>> fItems;
};

// What the online service offers ("CourseList.csv").
class tCloudCoursesCacheOnline : public tCloudCoursesCacheList
{
public:
  tCloudCoursesCacheOnline();
  // Saves, then marks the list updated.
  void CacheUpdated() override;
  // Walks the ids in order: a known id keeps its place and its item's Filename is appended to
  // aFileNames; an unknown id is removed.
  void IntersectCourseIDs(std::vector<uint64_t>& aCourseIdList, QStringList& aFileNames) const;

protected:
  const char* ClassName() const override { return "tCloudCoursesCacheOnline"; }
};

// What was downloaded into the cloud-cache folder ("CourseListLocal.csv"). Items whose files
// are gone drop out on every load, save and update.
class tCloudCoursesCacheLocal : public tCloudCoursesCacheList
{
public:
  tCloudCoursesCacheLocal();
  bool SaveToCache() override;
  void CacheUpdated() override;
  bool LoadFromCache() override;
  // A path inside the cloud-cache folder loses that prefix first.
  tCourseListItem* GetCourse(const QString& aFilename) const override;
  using tCloudCoursesCacheList::GetCourse;

  // Removes every item whose file is missing from the cloud-cache folder; True when nothing was
  // removed. Without an account nothing is removed.
  bool CheckFilesExists();
  // Walks the list from its end and removes every entry that is blank after trimming or whose
  // file already exists in the cloud-cache folder.
  static void RemoveCoursesInCloudCache(QStringList& aCourseList);

protected:
  const char* ClassName() const override { return "tCloudCoursesCacheLocal"; }
};

enum class tCourseListType : uint8_t { cltNotSet, cltOnline, cltLocal };
KV_ENUM_LAST(tCourseListType, cltLocal)
enum class tCourseIDType : uint8_t { citNotSet, citCourseID, citCoursePath };
KV_ENUM_LAST(tCourseIDType, citCoursePath)

class tCloudCourseCache
{
public:
  // Creates both lists and sets the assignments' course look-ups to this cache's.
  tCloudCourseCache();
  // Takes the look-ups back from the assignments, then frees both lists.
  ~tCloudCourseCache();
  tCloudCourseCache(const tCloudCourseCache&) = delete;
  tCloudCourseCache& operator=(const tCloudCourseCache&) = delete;

  tCloudCoursesCacheOnline& OnlineList() const { return *fOnlineList; }
  tCloudCoursesCacheLocal& LocalList() const { return *fLocalList; }

  // The central look-up: cltNotSet and cltOnline search the online list first (a hit sets
  // cltOnline); without a hit cltNotSet and cltLocal search the local list (a hit sets cltLocal).
  // By id for citCourseID, by path for citCoursePath, nothing for citNotSet. Without a hit
  // aListType becomes cltNotSet and the answer is none.
  tCourseListItem* GetCourse(tCourseIDType aCourseIDType, uint64_t aCourseID, const QString& aCoursePath,
                             tCourseListType& aListType) const;
  tCourseListItem* GetCourse(const QString& aCoursePath, tCourseListType aListType) const;
  tCourseListItem* GetCourse(uint64_t aCourseID, tCourseListType aListType) const;
  // The item's CourseID, 0 when none.
  uint64_t GetCourseID(const QString& aCoursePath) const;
  uint64_t GetCourseID(const QString& aCoursePath, tCourseListType aListType) const;
  // Either list; True when an item was found (the assignments' events).
  bool GetCourseID(const QString& aCoursePath, uint64_t& aCourseID) const;
  bool GetCoursePath(uint64_t aCourseID, QString& aCoursePath) const;
  // The item's Filename, empty when none.
  QString GetCoursePath(uint64_t aCourseID) const;
  QString GetCoursePath(uint64_t aCourseID, tCourseListType aListType) const;

  // Walks the names from the last to the first and keeps a name only when the online list holds
  // that file and the local list has no copy of it or a copy that differs in CourseID or Version.
  void RemoveCoursesNotToDownload(QStringList& aFileNames) const;

private:
  std::unique_ptr<tCloudCoursesCacheOnline> fOnlineList;
  std::unique_ptr<tCloudCoursesCacheLocal> fLocalList;
};

extern std::unique_ptr<tCloudCourseCache> gCloudCourseCache;
