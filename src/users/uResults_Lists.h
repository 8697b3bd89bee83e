#pragma once
// Lists of results and the result files they are bound to.
//
// A result file is a sequence of records of one data version: V6 records back to back, or V8
// records each behind the marker 0xFCFDAA55 (bytes 55 AA FD FC). Records in files are never
// compressed. An empty or missing file is an empty list. In double-file mode
// (tKorvanePath::UseDoubleResultVersionFiles) a ".da8" twin holds the same results as V8
// records; it is the authority when loading, and every save writes both.
//
// Files are only ever rewritten through the shared-file layer's safe replace: a crash or a
// full disk leaves the old file. A rewrite that would leave out records the last load could
// not take (damaged records, records of another user, bytes after an unreadable record) first
// keeps the old file aside as "<file>.damaged" ("<file>.damaged2", ...).

#include "users/uResults.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QIODevice;

inline constexpr uint32_t cResultFileMarkerV8 = 0xFCFDAA55u;

// Whether customised results may be submitted to the online service; set by the online-service
// client after login. False at start.
extern bool gUploadCustomizedResults;
// Whether the customised results of cached online users may be viewed (in a limited way); set
// with gUploadCustomizedResults. False at start.
extern bool gViewCustomizedResults;

// ---------------------------------------------------------------------------------------------

class tResultMemoryList
{
public:
  // A list that owns its results frees them when they are removed and when it is destroyed.
  explicit tResultMemoryList(bool aOwnsObjects = false);
  virtual ~tResultMemoryList();
  tResultMemoryList(const tResultMemoryList&) = delete;
  tResultMemoryList& operator=(const tResultMemoryList&) = delete;

  int Count() const { return int(fItems.size()); }
  tResultInfo* Items(int aIndex) const { return fItems[size_t(aIndex)]; }
  tResultInfo* operator[](int aIndex) const { return Items(aIndex); }
  bool OwnsObjects() const { return fOwnsObjects; }
  // Appends; an owning list takes the result over.
  void Add(tResultInfo* aResult) { fItems.push_back(aResult); }
  // Removes (and, when owning, frees) the result at aIndex.
  void Delete(int aIndex);
  // Removes the result at aIndex and hands it over (owning lists only; null otherwise).
  std::unique_ptr<tResultInfo> Extract(int aIndex);
  virtual void Clear();

  int IndexOfResult(const tResultInfo* aResult) const;
  // The first result with that date; -1 when none.
  int FindResult(double aDateTime) const;
  // Takes aResult over. Absent and not deleted: appended, True. Present and deleted: the present
  // one is removed, True. Otherwise aResult is freed, False. A list that does not own its
  // results refuses (internal report, aResult freed, False).
  bool MergeResult(std::unique_ptr<tResultInfo> aResult, bool aIsDeleted);
  // Merges every result of the source (which must own its results; it is emptied); returns how
  // many were added.
  int MergeResults(tResultMemoryList& aSrcResultList);
  // Removes every result whose checksum is neither crcOkV6 nor crcOkV8; returns their number.
  int RemoveInvalidResults();
  // By date, ascending.
  void Sort();
  void UpdateUsedCourseIDs();
  // Appends to the list each course ID of CourseIDsInList it does not hold yet.
  void AddCourseIDsInList(std::vector<uint64_t>& aCourseIDlist) const;
  const std::optional<std::vector<uint64_t>>& CourseIDsInList() const { return fCourseIDsInList; }

  // Appends the file's records (the file is created empty when missing); False only when it
  // cannot be opened.
  bool LoadFromFile(const QString& aFilename, tResultDataVersion aDataVersion);
  // Appends the records of the stream (an owning list only). True when the records ran to the
  // end of the data; False when the reading stopped at a record it could not read.
  bool LoadFromStream(QIODevice& aStream, tResultDataVersion aDataVersion);
  // Rewrites the file with all results; False when it cannot be opened or written.
  bool SaveToFile(const QString& aFilename, tResultDataVersion aDataVersion);
  // Every result, V8 ones behind the marker, uncompressed; a result that has no form in that
  // data version is left out with a report. True when every result was written.
  bool SaveToStream(QIODevice& aStream, tResultDataVersion aDataVersion);

  int ResultsBadChecksumCount() const { return fResultsBadChecksumCount; }
  int ResultsLastBadChecksumCount() const { return fResultsLastBadChecksumCount; }
  int ResultsUnknownDataCount() const { return fResultsUnknownDataCount; }
  // True when the last load stopped at a record it could not read, with data left behind it.
  bool StoppedBeforeEnd() const { return fStoppedBeforeEnd; }

protected:
  std::vector<tResultInfo*> fItems;
  bool fOwnsObjects;
  std::optional<std::vector<uint64_t>> fCourseIDsInList;
  int fResultsBadChecksumCount = 0;
  int fResultsLastBadChecksumCount = 0;
  int fResultsUnknownDataCount = 0;
  bool fStoppedBeforeEnd = false;
};

// ---------------------------------------------------------------------------------------------

class tResultFileList : public tResultMemoryList
{
public:
  tResultFileList(int32_t aUserID, const QString& aFilename, const QString& aFilenameV8,
                  tResultDataVersion aFileDataVersion);

  void LoadResultsInternal(bool aIncludeCustomized);
  // Loads the file(s) into the list; aLastSyncTime above -5 loads only the results still to be
  // submitted. Results of another user are left out with a report.
  bool LoadResultsFromFile(bool aIncludeCustomized, double aLastSyncTime);
  // Rewrites the file(s) from the list; aRenameFirst keeps a ".bak" copy while writing.
  bool SaveAllResults(bool aRenameFirst);
  virtual bool DeleteResultFile();
  // Deletes the results of days before aBeforeDate (results still to be submitted stay; see
  // the rules in the implementation). A test run only counts.
  bool DeleteResults(double aBeforeDate, int& aRecordsDeleted, bool aTestRun);

  int32_t UserID() const { return fUserID; }
  const QString& Filename() const { return fFilename; }
  const QString& FilenameV8() const { return fFilenameV8; }
  tResultDataVersion FileDataVersion() const { return fFileDataVersion; }
  // Taken from the program-wide switch when the list is created.
  bool DoubleFileMode() const { return fDoubleFileMode; }
  // True when the file(s) hold records the last load left out of the list; the next rewrite
  // keeps the old file(s) aside first.
  bool FileHasUnloadedRecords() const { return fFileHasUnloadedRecords; }

protected:
  // Keeps the file(s) aside when the last load left records out; True unless that failed.
  bool KeepUnloadedAside();

  int32_t fUserID;
  QString fFilename;
  QString fFilenameV8;
  tResultDataVersion fFileDataVersion;
  bool fDoubleFileMode = false;
  bool fFileHasUnloadedRecords = false;
};

class tResultsLoginUser : public tResultFileList
{
public:
  explicit tResultsLoginUser(int32_t aUserID);

  int32_t LoadedUserID() const { return fUserID; }
  void LoadResults();
  void LoadUnsubmittedCloudResults(double aLastSyncTime);
  // Appends one result to the file(s); the list is not changed.
  bool SaveResult(tResultInfo& aResult);
  // Merges the records of a stream (a backup) into the list; returns how many were added.
  int ImportFromStream(QIODevice& aStream, tResultDataVersion aDataVersion, bool aMarkForUpload);
  // Marks the submitted results (roDoUpload already cleared) in the file(s); the results found
  // in no file stay in aResultList, the others are removed from it.
  bool ClearDoUploadFlag(tResultMemoryList& aResultList);
  bool DeleteResultFile() override;
};

class tResultsCloudCache : public tResultFileList
{
public:
  tResultsCloudCache(int32_t aUserID, const QString& aCloudUsername);
  void LoadResults(bool aIncludeCustomizedResults) { LoadResultsInternal(aIncludeCustomizedResults); }
};

// ---------------------------------------------------------------------------------------------

class tFilterSettings
{
public:
  tFilterSettings();

  void Assign(const tFilterSettings& aFilterSettings);
  bool ResultAccepted(const tResultInfo& aResultInfo, bool aSkipExerciseIDCheck) const;
  void SafeSetExerciseID(int aIntegerValue);
  void SetDatesFromSettings(double aFromDate, double aToDate, int aDaysBack);
  void GetDatesToSettings(double& aFromDate, double& aToDate, int& aDaysBack);
  void SetDaysBack(int aValue);
  void SetUsesCustomDateRange(bool aValue);
  double GetCustomToDate() const;
  bool GetIsAllTime() const { return fEffectiveFromDate <= 40179; }
  void UpdateEffectiveDates();

  tExerciseID ExerciseID() const { return fExerciseID; }
  void SetExerciseID(tExerciseID aValue) { fExerciseID = aValue; }
  bool UsesCustomDateRange() const { return fUsesCustomDateRange; }
  int DaysBack() const { return fDaysBack; }
  double CustomFromDate() const { return fCustomFromDate; }
  void SetCustomFromDate(double aValue);
  double CustomToDate() const { return fCustomToDate; }
  void SetCustomToDate(double aValue);
  double EffectiveFromDate() const { return fEffectiveFromDate; }
  double EffectiveToDate() const { return fEffectiveToDate; }
  bool IsAllTime() const { return GetIsAllTime(); }

private:
  double fCustomFromDate = 0;
  double fCustomToDate = 0;
  double fEffectiveFromDate = 0;
  double fEffectiveToDate = 0;
  int fDaysBack = 0;
  bool fUsesCustomDateRange = false;
  tExerciseID fExerciseID = tExerciseID::excNone;
};

// Refers to results owned elsewhere.
class tFilteredResultList : public tResultMemoryList
{
public:
  tFilteredResultList();
  tFilterSettings& Filter() { return fFilter; }
  const tFilterSettings& Filter() const { return fFilter; }
  void FilterResults(const tResultMemoryList& aSourceResultList, bool aAllowCustomizedResults, bool aReverseOrder);

private:
  tFilterSettings fFilter;
};
