// Result lists, result files and the result filter.

#include "users/uResults_Lists.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uClock.h"
#include "foundation/uMurmurHash3.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "foundation/uSharedFiles.h"
#include "foundation/uStoredSeeds.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstring>

// Read where results are loaded for upload and where they are imported: a customized result counts
// as one to submit only while this is set.
bool gUploadCustomizedResults = false;
bool gViewCustomizedResults = false;

namespace {

// The message handed to OpenForWrite; an empty program string falls back to the fixed English
// text.
QString OpenErrorText()
{
  const QString& text = gProgStr.Lines(5027);
  return text.isEmpty() ? QStringLiteral("The results file could not be written.") : text;  // before a language loads
}

QString FileNameOnly(const QString& aPath)
{
  return QFileInfo(aPath).fileName();
}

// Replaces the extension only when the last dot lies in the file name and is not its first
// character; otherwise the extension is appended. "/a/b.da6" with ".bak" gives "/a/b.bak",
// "/a.b/c" gives "/a.b/c.bak" (dot 2, slash 4), and "/a/.x" gives "/a/.x.bak".
QString ChangeFileExt(const QString& aPath, const QString& aExt)
{
  const QFileInfo info(aPath);
  const int slash = int(aPath.lastIndexOf(QLatin1Char('/')));
  const int dot = int(aPath.lastIndexOf(QLatin1Char('.')));
  if (dot > slash + 1 && !info.fileName().isEmpty())
    return aPath.left(dot) + aExt;
  return aPath + aExt;
}

// Keeps a copy of the file beside it as "<file>.damaged" (".damaged2", ...); True when the file
// is missing or empty, or the copy was made.
bool KeepFileAside(const QString& aPath)
{
  // A missing or empty file has nothing worth keeping, so it counts as done. Otherwise the outcome
  // of the copy is logged either way and returned.
  if (!QFileInfo(aPath).isFile() || QFileInfo(aPath).size() == 0)
    return true;
  const QString aside = OSDamagedFileName(aPath);
  const bool ok = OSCopyFile(aPath, aside, true);
  kvWarnInternal(OSFormat("tResultFileList.KeepFileAside: %s kept as %s: %d", {aPath, aside, int(ok)}));
  return ok;
}

// Date-times keep the day in the integer part, so flooring drops the time of day: 45000.75 gives
// 45000.
double DatePart(double aDateTime)
{
  return std::floor(aDateTime);
}

double Today()
{
  return DatePart(gClock().Now());
}

// Only asserts; it always returns true, so callers carry on whatever the names hold.
bool DoubleModeConsistent(const QString& aFilename, const QString& aFilenameV8, const char* aExpectedV6Text,
                          const char* aEmptyText)
{
  kvAssert(aFilename.endsWith(QStringLiteral(".da6")), aExpectedV6Text);
  kvAssert(!aFilenameV8.isEmpty(), aEmptyText);
  return true;
}

// Little-endian: bytes 01 02 03 04 at aPos give 0x04030201. The caller must make sure four bytes
// exist from aPos.
uint32_t ReadU32(const QByteArray& aBytes, qint64 aPos)
{
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i)
    v = (v << 8) | uint8_t(aBytes[qsizetype(aPos + i)]);
  return v;
}

// Writes the low byte first into bytes that must already exist; the array is never grown.
void WriteU32(QByteArray& aBytes, qint64 aPos, uint32_t aValue)
{
  for (int i = 0; i < 4; ++i)
    aBytes[qsizetype(aPos + i)] = char(uint8_t(aValue >> (8 * i)));
}

// Replaces the content of a stream from OpenForWrite with aBytes and commits it.
bool CommitBytes(tSafeWriteFile& aFile, const QByteArray& aBytes)
{
  // Rewinding and truncating before the write means shorter content leaves no tail of old bytes;
  // empty aBytes leaves an empty file. Nothing replaces the file until Commit.
  if (!aFile.seek(0) || !aFile.resize(0))
    return false;
  if (!aBytes.isEmpty() && aFile.write(aBytes) != aBytes.size())
    return false;
  return aFile.Commit();
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// tResultMemoryList

tResultMemoryList::tResultMemoryList(bool aOwnsObjects) : fOwnsObjects(aOwnsObjects) {}

// Only an owning list deletes its results; a non-owning one (the filtered list) holds pointers
// owned by another list.
tResultMemoryList::~tResultMemoryList()
{
  if (fOwnsObjects)
    for (tResultInfo* result : fItems)
      delete result;
}

// An index out of range is ignored. The result is deleted only when the list owns it.
void tResultMemoryList::Delete(int aIndex)
{
  if (aIndex < 0 || aIndex >= Count())
    return;
  tResultInfo* result = fItems[size_t(aIndex)];
  fItems.erase(fItems.begin() + aIndex);
  if (fOwnsObjects)
    delete result;
}

// A non-owning list returns null and leaves the item in place, so callers must deal with the null
// themselves.
std::unique_ptr<tResultInfo> tResultMemoryList::Extract(int aIndex)
{
  if (!fOwnsObjects || aIndex < 0 || aIndex >= Count())
    return nullptr;
  std::unique_ptr<tResultInfo> result(fItems[size_t(aIndex)]);
  fItems.erase(fItems.begin() + aIndex);
  return result;
}

void tResultMemoryList::Clear()
{
  if (fOwnsObjects)
    for (tResultInfo* result : fItems)
      delete result;
  fItems.clear();
  fCourseIDsInList.reset();
}

// Matches by pointer identity, unlike FindResult, which matches by date-time.
int tResultMemoryList::IndexOfResult(const tResultInfo* aResult) const
{
  for (size_t i = 0; i < fItems.size(); ++i)
    if (fItems[i] == aResult)
      return int(i);
  return -1;
}

// Linear search; the first result whose IsSameResult accepts the date-time wins.
int tResultMemoryList::FindResult(double aDateTime) const
{
  for (size_t i = 0; i < fItems.size(); ++i)
    if (fItems[i]->IsSameResult(aDateTime))
      return int(i);
  return -1;
}

// Four cases: new and not deleted is appended and owned by the list; present and deleted is
// removed; new and deleted, or present and not deleted, return false and the passed result is
// destroyed when aResult goes out of scope. So a duplicate date-time never replaces the copy
// already held.
bool tResultMemoryList::MergeResult(std::unique_ptr<tResultInfo> aResult, bool aIsDeleted)
{
  if (!aResult)
    return false;
  if (!fOwnsObjects) {
    kvWarnInternal(QStringLiteral("tResultMemoryList.MergeResult: the list does not own its results"));
    return false;
  }
  const int index = FindResult(aResult->DateTime());
  if (index < 0 && !aIsDeleted) {
    fItems.push_back(aResult.release());
    return true;
  }
  if (index >= 0 && aIsDeleted) {
    Delete(index);
    return true;
  }
  return false;
}

// Drains the source completely and returns how many results were new here; results whose date-time
// was already present are destroyed.
int tResultMemoryList::MergeResults(tResultMemoryList& aSrcResultList)
{
  int added = 0;
  while (aSrcResultList.Count() > 0) {
    std::unique_ptr<tResultInfo> result = aSrcResultList.Extract(0);
    if (!result) {
      // Extract gives null only for a non-owning source; without this erase Count would never fall
      // and the loop would not end.
      aSrcResultList.fItems.erase(aSrcResultList.fItems.begin());  // not the source's to give
      continue;
    }
    if (MergeResult(std::move(result), false))
      ++added;
  }
  return added;
}

int tResultMemoryList::RemoveInvalidResults()
{
  int removed = 0;
  // Walks backwards so that Delete does not shift the indices still to be visited. Only records
  // whose checksum is crcOkV6 or crcOkV8 stay.
  for (int i = Count() - 1; i >= 0; --i) {
    const tCheckSumstate state = fItems[size_t(i)]->ChecksumState();
    if (state != tCheckSumstate::crcOkV6 && state != tCheckSumstate::crcOkV8) {
      Delete(i);
      ++removed;
    }
  }
  return removed;
}

void tResultMemoryList::Sort()
{
  // Stable, so results with the same date-time keep their load order.
  std::stable_sort(fItems.begin(), fItems.end(),
                   [](const tResultInfo* a, const tResultInfo* b) { return a->DateTime() < b->DateTime(); });
}

void tResultMemoryList::UpdateUsedCourseIDs()
{
  // emplace starts a fresh, empty list. IDs are added in first-seen order without duplicates.
  // Clear resets the list to unset, and AddCourseIDsInList then adds nothing until this runs
  // again.
  fCourseIDsInList.emplace();
  for (const tResultInfo* result : fItems) {
    const uint64_t id = result->UniqueCourseID();
    if (std::find(fCourseIDsInList->begin(), fCourseIDsInList->end(), id) == fCourseIDsInList->end())
      fCourseIDsInList->push_back(id);
  }
}

void tResultMemoryList::AddCourseIDsInList(std::vector<uint64_t>& aCourseIDlist) const
{
  if (!fCourseIDsInList)
    return;
  for (uint64_t id : *fCourseIDsInList)
    if (std::find(aCourseIDlist.begin(), aCourseIDlist.end(), id) == aCourseIDlist.end())
      aCourseIDlist.push_back(id);
}

// True as soon as the file opened, whatever the stream reading found; read problems show only
// through StoppedBeforeEnd and the counters.
bool tResultMemoryList::LoadFromFile(const QString& aFilename, tResultDataVersion aDataVersion)
{
  std::unique_ptr<QFile> file = tSharedFiles::OpenForRead(aFilename, true);
  if (!file)
    return false;
  LoadFromStream(*file, aDataVersion);
  return true;
}

bool tResultMemoryList::LoadFromStream(QIODevice& aStream, tResultDataVersion aDataVersion)
{
  // Only fStoppedBeforeEnd is reset here; the checksum and unknown-data counters keep adding up
  // over calls.
  fStoppedBeforeEnd = false;
  if (!fOwnsObjects) {
    kvWarnInternal(QStringLiteral("tResultMemoryList.LoadFromStream: the list does not own its results"));
    return false;
  }
  for (;;) {
    const qint64 recordStart = aStream.pos();
    // V8 records each start with a 4-byte marker. Zero bytes read is a clean end and returns true.
    // A short read or a wrong marker stops the load as not at the end, and returns false.
    if (aDataVersion == tResultDataVersion::rdv20) {
      uint32_t marker = 0;
      const int got = StreamReadCardinalCount(aStream, marker);
      if (got != 4 || marker != cResultFileMarkerV8) {
        fStoppedBeforeEnd = got > 0;
        return got == 0;
      }
    }
    auto result = std::make_unique<tResultInfo>();
    if (result->ReadFromStream(aStream, aDataVersion)) {
      if (result->GetOption(tResultOption::roHasUnknownData))
        ++fResultsUnknownDataCount;
      // Reset by each good record, so the count ends as the number of bad records after the last
      // good one: good, bad, bad gives 2; bad, good gives 0.
      fResultsLastBadChecksumCount = 0;
      fItems.push_back(result.release());
    } else if (result->ChecksumState() == tCheckSumstate::crcError) {
      ++fResultsBadChecksumCount;
      ++fResultsLastBadChecksumCount;
    } else {
      // End of the data, a record cut short, or the V6 end mark.
      fStoppedBeforeEnd = aStream.isSequential() ? aStream.bytesAvailable() > 0 : recordStart < aStream.size();
      return !fStoppedBeforeEnd;
    }
  }
}

bool tResultMemoryList::SaveToStream(QIODevice& aStream, tResultDataVersion aDataVersion)
{
  bool all = true;
  for (tResultInfo* result : fItems) {
    // Each record is built in its own buffer so a record that fails WriteToStream writes nothing
    // partial; it is skipped and the result turns false. A short write to aStream stops at once.
    QBuffer record;
    record.open(QIODevice::WriteOnly);
    if (aDataVersion == tResultDataVersion::rdv20)
      StreamWriteCardinal(record, cResultFileMarkerV8);
    if (!result->WriteToStream(record, aDataVersion, false)) {
      all = false;  // reported by the record
      continue;
    }
    if (aStream.write(record.data()) != record.data().size())
      return false;
  }
  return all;
}

// The whole content is built in memory first. Records that fail are simply left out, and the file
// is still committed. An empty list commits an empty file.
bool tResultMemoryList::SaveToFile(const QString& aFilename, tResultDataVersion aDataVersion)
{
  std::unique_ptr<tSafeWriteFile> file = tSharedFiles::OpenForWrite(aFilename, OpenErrorText(), true);
  if (!file)
    return false;
  QBuffer content;
  content.open(QIODevice::WriteOnly);
  SaveToStream(content, aDataVersion);  // results without a form here were reported
  if (!content.data().isEmpty() && file->write(content.data()) != content.data().size())
    return false;
  return file->Commit();
}

// ---------------------------------------------------------------------------------------------
// tResultFileList

tResultFileList::tResultFileList(int32_t aUserID, const QString& aFilename, const QString& aFilenameV8,
                                 tResultDataVersion aFileDataVersion)
    : tResultMemoryList(true), fUserID(aUserID), fFilename(aFilename), fFilenameV8(aFilenameV8),
      fFileDataVersion(aFileDataVersion), fDoubleFileMode(gPath.UseDoubleResultVersionFiles())
{}

// Deletes nothing here; the login user list has its own version below.
bool tResultFileList::DeleteResultFile()
{
  return false;
}

void tResultFileList::LoadResultsInternal(bool aIncludeCustomized)
{
  if (fFilename.isEmpty()) {
    kvAssert(false, "_WARNINTERNAL_tResultFileList.LoadResultsInternal: fFilename is empty");
    return;
  }
  // -10 is not above -5, so the load is not in unsubmitted mode: every result of this user is
  // kept, and customized ones too when aIncludeCustomized is set.
  LoadResultsFromFile(aIncludeCustomized, -10);
  UpdateUsedCourseIDs();
}

// A file that had records not loaded is copied aside before any rewrite, so those records survive
// in the copy. The flag is cleared only when every copy was made; false stops SaveAllResults.
bool tResultFileList::KeepUnloadedAside()
{
  if (!fFileHasUnloadedRecords)
    return true;
  bool ok = KeepFileAside(fFilename);
  if (fDoubleFileMode && !fFilenameV8.isEmpty())
    ok = KeepFileAside(fFilenameV8) && ok;
  if (ok)
    fFileHasUnloadedRecords = false;
  return ok;
}

bool tResultFileList::LoadResultsFromFile(bool aIncludeCustomized, double aLastSyncTime)
{
  bool ok = false;
  try {
    // Any aLastSyncTime above -5 selects unsubmitted mode; the value is not otherwise used here.
    const bool unsubmittedMode = aLastSyncTime > -5;
    tResultMemoryList loaded(true);
    int badCount = 0;
    int lastBadCount = 0;
    bool unloaded = false;
    // Double mode: the V8 file loads first and the V6 results are merged into it, so a date-time
    // in both files keeps the V8 copy. When the V6 file adds any result, the V8 file is rewritten,
    // and a V8 file with unloaded records is first copied aside.
    if (fDoubleFileMode) {
      DoubleModeConsistent(fFilename, fFilenameV8, "tResultFileList.LoadResultsFromFile: Expected Result file to be V6",
                           "tResultFileList.LoadResultsFromFile: fFilenameV8 is empty");
      ok = loaded.LoadFromFile(fFilenameV8, tResultDataVersion::rdv20);
      const bool v8Unloaded = loaded.StoppedBeforeEnd() || loaded.ResultsBadChecksumCount() > 0;
      tResultMemoryList olderList(true);
      // From here the success reported is that of opening the V6 file.
      ok = olderList.LoadFromFile(fFilename, tResultDataVersion::rdv10);
      badCount = loaded.ResultsBadChecksumCount() + olderList.ResultsBadChecksumCount();
      lastBadCount = loaded.ResultsLastBadChecksumCount();
      unloaded = v8Unloaded || olderList.StoppedBeforeEnd() || olderList.ResultsBadChecksumCount() > 0;
      if (loaded.MergeResults(olderList) > 0) {
        if (v8Unloaded)
          KeepFileAside(fFilenameV8);
        loaded.SaveToFile(fFilenameV8, tResultDataVersion::rdv20);
      }
    } else {
      ok = loaded.LoadFromFile(fFilename, fFileDataVersion);
      badCount = loaded.ResultsBadChecksumCount();
      lastBadCount = loaded.ResultsLastBadChecksumCount();
      unloaded = loaded.StoppedBeforeEnd() || badCount > 0;
    }
    fResultsBadChecksumCount = badCount;
    fResultsLastBadChecksumCount = lastBadCount;
    fResultsUnknownDataCount = loaded.ResultsUnknownDataCount();

    // Only a successful load replaces the list in memory; otherwise the results already held stay.
    if (ok) {
      Clear();
      while (loaded.Count() > 0) {
        std::unique_ptr<tResultInfo> result = loaded.Extract(0);
        if (fUserID >= 0 && result->UserID() != fUserID) {
          // Another user's record: left out of this list, kept in the file.
          kvWarnInternal(OSFormat("tResultFileList.LoadResultsFromFile: UserID in result:%d <> filenameID:%d",
                                  {result->UserID(), fUserID}));
          // Marking the file as having unloaded records makes any later rewrite first keep a copy
          // that still holds the other user's record.
          unloaded = true;
          continue;
        }
        const bool customized = result->GetOption(tResultOption::roIsCustomized);
        if (!aIncludeCustomized && customized)
          continue;
        // In unsubmitted mode only results flagged roDoUpload pass, and customized ones only while
        // gUploadCustomizedResults is set.
        if (unsubmittedMode &&
            (!result->GetOption(tResultOption::roDoUpload) || (customized && !gUploadCustomizedResults)))
          continue;
        fItems.push_back(result.release());
      }
    }
    fFileHasUnloadedRecords = unloaded;

    // Bad records are dropped from the file by rewriting it from the loaded list. Because badCount
    // > 0 also set fFileHasUnloadedRecords, the old file is copied aside first.
    if (badCount > 0 && !unsubmittedMode) {
      SaveAllResults(false);
      kvWarnInternal(OSFormat("LoadResultsFromFile(%s): %d invalid results removed. Hereof %d from end of file.",
                              {FileNameOnly(fFilename), badCount, lastBadCount}));
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tResultFileList.LoadResultsFromFile"), e);
  }
  return ok;
}

bool tResultFileList::SaveAllResults(bool aRenameFirst)
{
  // With aRenameFirst, "user.da6" is first copied to "user.bak". The backup is removed only after
  // every save succeeded and stays after a failure.
  const QString backup = ChangeFileExt(fFilename, QStringLiteral(".bak"));
  // The old file stays in place until the new content replaces it; the backup is a copy.
  if (aRenameFirst && QFileInfo(fFilename).isFile()) {
    QFile::remove(backup);
    if (!QFile::copy(fFilename, backup))
      return false;
  }
  if (fDoubleFileMode)
    DoubleModeConsistent(fFilename, fFilenameV8, "tResultFileList.SaveAllResults: Expected Result file to be V6",
                         "tResultFileList.SaveAllResults: fFilenameV8 is empty");
  if (!KeepUnloadedAside())
    return false;
  // The V8 file is written only when the V6 file was written.
  bool ok = SaveToFile(fFilename, fFileDataVersion);
  if (ok && fDoubleFileMode)
    ok = SaveToFile(fFilenameV8, tResultDataVersion::rdv20);
  if (ok && aRenameFirst)
    QFile::remove(backup);
  return ok;
}

// ---- Deleting old results ----

namespace {

// Keeps the V6 records of aContent that pass: user ID not 0, extension items whole, and a day
// after the limit or both teacher-assigned and still to be submitted.
QByteArray FilterRecordsV6(const QByteArray& aContent, double aLimit, int& aDeleted)
{
  // Record length is the head plus UserDefinedItems extensions, so 3 items take cResultHeadSizeV6
  // + 3 × cResultExtSizeV6 bytes. Trailing bytes shorter than a head are dropped. A cut-short
  // record counts as deleted and ends the walk.
  QByteArray kept;
  qint64 pos = 0;
  const qint64 size = aContent.size();
  while (size - pos >= cResultHeadSizeV6) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(aContent.constData()) + pos;
    const tFileResultHeadV6 head = tFileResultHeadV6::FromBytes(bytes);
    if (head.ExerciseID == cResultEndMarkV6) {
      kept.append(aContent.mid(qsizetype(pos)));  // what follows the end mark stays as it is
      return kept;
    }
    const qint64 length = cResultHeadSizeV6 + qint64(head.UserDefinedItems) * cResultExtSizeV6;
    const bool whole = size - pos >= length;
    const tResultOptionsFileV6 flags = tResultOptionsFileV6::FromBits(head.Flags);
    const bool pending =
        flags.Contains(tResultOptionFileV6::roV6TeacherAssigned) && flags.Contains(tResultOptionFileV6::roV6DoUpload);
    // A record is kept only when its day is strictly after the limit or it is pending, and its
    // user ID is not 0.
    if (head.UserID() != 0 && whole && (DatePart(head.Datetime) > aLimit || pending))
      kept.append(aContent.mid(qsizetype(pos), qsizetype(length)));
    else
      ++aDeleted;
    if (!whole)
      return kept;
    pos += length;
  }
  return kept;
}

}  // namespace

bool tResultFileList::DeleteResults(double aBeforeDate, int& aRecordsDeleted, bool aTestRun)
{
  aRecordsDeleted = 0;
  if (fFilename.isEmpty()) {
    kvAssert(false, "_WARNINTERNAL_tResultFileList.DeleteResults: fFilename is empty");
    return false;
  }
  // With aBeforeDate 45000.6 the limit is 45000: a result at 45000.9 (day 45000) is deleted, one
  // at 45001.1 is kept.
  const double limit = DatePart(aBeforeDate);
  const bool useV8 = fDoubleFileMode;
  const QString processed = useV8 ? fFilenameV8 : fFilename;
  const tResultDataVersion version = useV8 ? tResultDataVersion::rdv20 : fFileDataVersion;
  if (version != tResultDataVersion::rdv10 && version != tResultDataVersion::rdv20) {
    kvAssert(false, "_WARNINTERNAL_tResultFileList.DeleteResults: Unsupported version");
    return false;
  }

  // One file: its content is read under the exclusive lock of the rewrite and replaced by
  // rename, so the old or the new content is there at every moment.
  auto process = [&](const QString& aPath, tResultDataVersion aVersion, int& aDeleted) -> bool {
    std::unique_ptr<QFile> readOnly;
    std::unique_ptr<tSafeWriteFile> rewrite;
    QIODevice* device = nullptr;
    // A test run opens the file for reading only and just counts; nothing is written.
    if (aTestRun) {
      readOnly = tSharedFiles::OpenForRead(aPath, true);
      device = readOnly.get();
    } else {
      rewrite = tSharedFiles::OpenForWrite(aPath, OpenErrorText(), false);
      device = rewrite.get();
    }
    if (!device)
      return false;
    // Reads from the start, whatever position the open left.
    device->seek(0);
    const QByteArray content = device->readAll();
    QByteArray kept;
    if (aVersion == tResultDataVersion::rdv10) {
      kept = FilterRecordsV6(content, limit, aDeleted);
    } else {
      tResultMemoryList list(true);
      QBuffer buffer;
      buffer.setData(content);
      buffer.open(QIODevice::ReadOnly);
      list.LoadFromStream(buffer, tResultDataVersion::rdv20);
      for (int i = list.Count() - 1; i >= 0; --i) {
        const tResultInfo* r = list[i];
        // In a V8 file the upload flag alone keeps a result; the V6 rule also needs the
        // teacher-assigned flag.
        const bool keep =
            r->UserID() != 0 && (DatePart(r->DateTime()) > limit || r->GetOption(tResultOption::roDoUpload));
        if (!keep) {
          list.Delete(i);
          ++aDeleted;
        }
      }
      QBuffer out;
      out.open(QIODevice::WriteOnly);
      list.SaveToStream(out, tResultDataVersion::rdv20);
      kept = out.data();
      // Records the load could not read are missing from the rewritten content, so the file is
      // copied aside first.
      if (!aTestRun && (list.StoppedBeforeEnd() || list.ResultsBadChecksumCount() > 0))
        KeepFileAside(aPath);
    }
    if (aTestRun)
      return true;
    return CommitBytes(*rewrite, kept);
  };

  // Only the count of the first file processed reaches aRecordsDeleted; the count for the V6 file
  // in double mode is dropped.
  bool ok = process(processed, version, aRecordsDeleted);
  if (ok && useV8) {
    // The older file keeps only what its own rules keep, so that deleted results do not come
    // back from it at the next load.
    int olderDeleted = 0;
    ok = process(fFilename, tResultDataVersion::rdv10, olderDeleted);
  }
  return ok;
}

// ---------------------------------------------------------------------------------------------
// tResultsLoginUser

namespace {

QString TwinName(const QString& aFilename)
{
  // Empty when double files are off; otherwise the same path with ".da8".
  if (aFilename.isEmpty() || !gPath.UseDoubleResultVersionFiles())
    return {};
  return ChangeFileExt(aFilename, QStringLiteral(".da8"));
}

QString LoginUserFile(int32_t aUserID)
{
  // A user ID below 1 is reported; 0 or a negative ID gives an empty name, which
  // LoadResultsInternal then reports.
  kvAssert(aUserID >= 1, OSFormat("_WARNINTERNAL_tResultsLoginUser.Create: aUserID:%d", {aUserID}));
  return aUserID > 0 ? gPath.GetResultsFile(aUserID) : QString();
}

// Empty while no account is logged in: the list then neither reads nor writes a file.
QString CloudCacheFile(const QString& aCloudUsername)
{
  const QString path =
      gPath.GetCloudCacheFilePath(OSFormat("Result_%s.da6", {OSMakeValidFileName(aCloudUsername, -1)}));
  return path.isEmpty() ? QString() : OSMakeValidFilePath(path);
}

}  // namespace

tResultsLoginUser::tResultsLoginUser(int32_t aUserID)
    : tResultFileList(aUserID, LoginUserFile(aUserID), {}, tResultDataVersion::rdv10)
{
  // Set after the base constructor because it is derived from fFilename.
  fFilenameV8 = TwinName(fFilename);
}

void tResultsLoginUser::LoadResults()
{
  LoadResultsInternal(true);
}

void tResultsLoginUser::LoadUnsubmittedCloudResults(double aLastSyncTime)
{
  // Any aLastSyncTime above -5 loads in unsubmitted mode.
  LoadResultsFromFile(true, aLastSyncTime);
}

// Appends the one result to each file; the list in memory is left unchanged.
bool tResultsLoginUser::SaveResult(tResultInfo& aResult)
{
  if (aResult.UserID() != fUserID) {
    kvWarnInternal(
        OSFormat("tResultsLoginUser.SaveResult: aResult.UserID(%d)<>LoadedUserID(%d)", {aResult.UserID(), fUserID}));
    return false;
  }
  auto append = [&aResult](const QString& aPath, tResultDataVersion aVersion) -> bool {
    QBuffer record;
    record.open(QIODevice::WriteOnly);
    if (aVersion == tResultDataVersion::rdv20)
      StreamWriteCardinal(record, cResultFileMarkerV8);
    if (!aResult.WriteToStream(record, aVersion, false))
      return false;
    std::unique_ptr<tSafeWriteFile> file = tSharedFiles::OpenForWrite(aPath, OpenErrorText(), false);
    if (!file)
      return false;
    // The record goes to the end of the file. In double mode the V8 append is tried even after a
    // V6 failure, and the result is false if either failed.
    if (!file->seek(file->size()) || file->write(record.data()) != record.data().size())
      return false;
    return file->Commit();
  };
  bool ok = append(fFilename, fFileDataVersion);
  if (fDoubleFileMode) {
    DoubleModeConsistent(fFilename, fFilenameV8, "tResultsLoginUser.SaveResult: Expected Result file to be V6",
                         "tResultsLoginUser.SaveResult: fFilenameV8 is empty");
    ok = append(fFilenameV8, tResultDataVersion::rdv20) && ok;
  }
  return ok;
}

// Results get this user's ID and a recomputed upload flag, then are merged into the list in memory
// only; a date-time already present is dropped. Returns the number added.
int tResultsLoginUser::ImportFromStream(QIODevice& aStream, tResultDataVersion aDataVersion, bool aMarkForUpload)
{
  if (fUserID <= 0) {
    kvWarnInternal(OSFormat("tResultsLoginUser.ImportFromStream: UserID:%d", {fUserID}));
    return 0;
  }
  tResultMemoryList imported(true);
  imported.LoadFromStream(aStream, aDataVersion);
  int added = 0;
  while (imported.Count() > 0) {
    std::unique_ptr<tResultInfo> result = imported.Extract(0);
    result->SetUserID(fUserID);
    const bool upload =
        aMarkForUpload && (!result->GetOption(tResultOption::roIsCustomized) || gUploadCustomizedResults);
    result->SetOption(tResultOption::roDoUpload, upload);
    result->DataChanged();
    if (MergeResult(std::move(result), false))
      ++added;
  }
  return added;
}

namespace {

// Patches the V6 heads of results still to be submitted that aResults holds; the results found
// are removed from aResults.
void ClearDoUploadFlagV6(QByteArray& aContent, std::vector<tResultInfo*>& aResults)
{
  qint64 pos = 0;
  const qint64 size = aContent.size();
  while (pos < size) {
    if (size - pos < cResultHeadSizeV6) {
      kvAssert(false, "_WARNINTERNAL_tResultsLoginUser.ClearDoUploadFlagV6: Incomplete header read");
      return;
    }
    const tFileResultHeadV6 stored =
        tFileResultHeadV6::FromBytes(reinterpret_cast<const uint8_t*>(aContent.constData()) + pos);
    if (stored.ExerciseID == cResultEndMarkV6)
      return;
    const qint64 extLength = qint64(stored.UserDefinedItems) * cResultExtSizeV6;
    if (size - pos - cResultHeadSizeV6 < extLength) {
      kvAssert(false, "_WARNINTERNAL_tResultsLoginUser.ClearDoUploadFlagV6: Incomplete EXT read");
      return;
    }
    const QByteArray ext = aContent.mid(qsizetype(pos + cResultHeadSizeV6), qsizetype(extLength));
    // Only stored records flagged for upload are looked for among aResults, by their identity in
    // the head.
    if (tResultOptionsFileV6::FromBits(stored.Flags).Contains(tResultOptionFileV6::roV6DoUpload)) {
      auto found = aResults.end();
      tFileResultHeadV6 head;
      for (auto it = aResults.begin(); it != aResults.end(); ++it) {
        (*it)->GetAsFileRecordV6(head);
        if (head.IsSameResult(stored)) {
          found = it;
          break;
        }
      }
      if (found == aResults.end()) {
        kvAssert(false, "_WARNINTERNAL_tResultsLoginUser.ClearDoUploadFlagV6: Result not found");
      } else {
        // The new head is the in-memory result's own head, so the stored flags become the
        // result's. The checksum is computed over that head and the stored extension bytes; only
        // the head bytes are overwritten.
        head.CRC32 = ResultChecksumV6(head.ToBytes(), ext);
        const auto bytes = head.ToBytes();
        std::memcpy(aContent.data() + pos, bytes.data(), cResultHeadSizeV6);
        // Each result patches at most one record; a second stored record with the same identity is
        // reported as not found.
        aResults.erase(found);
        kvAssert(head.IsSameResult(stored), "_WARNINTERNAL_tResultsLoginUser.ClearDoUploadFlagV6: Result not same");
      }
    }
    pos += cResultHeadSizeV6 + extLength;
  }
}

// Clears roDoUpload in the options word of each V8 record still to be submitted that aResults
// holds (by date) and renews the record's hash; the results found are removed from aResults.
void ClearDoUploadFlagV8(QByteArray& aContent, std::vector<tResultInfo*>& aResults)
{
  using enum tResultMainFieldV8;
  qint64 pos = 0;
  const qint64 size = aContent.size();
  // A record is laid out as marker, size, field mask, fields, then a 4-byte hash. The size counts
  // from the size field to the hash, so at least 12 bytes are needed. The walk stops at the first
  // missing marker.
  while (size - pos >= 12) {
    if (ReadU32(aContent, pos) != cResultFileMarkerV8)
      return;
    const qint64 sizePos = pos + 4;
    const uint32_t recordSize = ReadU32(aContent, sizePos);
    if (recordSize < 8 || qint64(recordSize) + 4 > size - sizePos)
      return;
    const uint32_t mask = ReadU32(aContent, sizePos + 4);
    const qint64 end = sizePos + recordSize;
    pos = end + 4;
    auto has = [mask](tResultMainFieldV8 aField) { return (mask & (uint32_t(1) << Ord(aField))) != 0; };
    // Zipped records are skipped because their fields cannot be walked, and so are records without
    // an options field.
    if (has(rfZipContent) || !has(rfOptions))
      continue;
    // Fields follow the mask in this order: exercise type 4, date-time 8, score 2, user ID 4,
    // options 2. With exercise type and date-time present, the options start at sizePos + 20.
    qint64 cursor = sizePos + 8;
    double date = -1;
    if (has(rfExerciseType))
      cursor += 4;
    if (has(rfDateTime)) {
      if (cursor + 8 > end)
        continue;
      const uint64_t bits = uint64_t(ReadU32(aContent, cursor)) | (uint64_t(ReadU32(aContent, cursor + 4)) << 32);
      std::memcpy(&date, &bits, sizeof date);
      cursor += 8;
    }
    if (has(rfScore))
      cursor += 2;
    if (has(rfUserID))
      cursor += 4;
    if (cursor + 2 > end)
      continue;
    const uint16_t options =
        uint16_t(uint8_t(aContent[qsizetype(cursor)]) | (uint8_t(aContent[qsizetype(cursor + 1)]) << 8));
    // Bit value 2 of the options word is the upload flag cleared here. `!(date > 0)` also rejects
    // a missing or NaN date.
    if ((options & 2u) == 0 || !(date > 0))
      continue;
    auto found =
        std::find_if(aResults.begin(), aResults.end(), [date](const tResultInfo* r) { return r->IsSameResult(date); });
    if (found == aResults.end())
      continue;
    const uint16_t cleared = uint16_t(options & ~2u);
    aContent[qsizetype(cursor)] = char(uint8_t(cleared));
    aContent[qsizetype(cursor + 1)] = char(uint8_t(cleared >> 8));
    uint32_t hash = 0;
    // The hash covers the size field through the last field, so it must be renewed after the
    // options change.
    MurmurHash3_x86_32(aContent.constData() + sizePos, int32_t(recordSize), hash, cResultRecordHashSeed);
    WriteU32(aContent, end, hash);
    aResults.erase(found);
  }
}

}  // namespace

bool tResultsLoginUser::ClearDoUploadFlag(tResultMemoryList& aResultList)
{
  if (fDoubleFileMode)
    DoubleModeConsistent(fFilename, fFilenameV8, "tResultsLoginUser.ClearDoUploadFlag: Expected Result file to be V6",
                         "tResultsLoginUser.ClearDoUploadFlag: fFilenameV8 is empty");
  // Each file pass gets its own copy of this list. A result found in either file counts as patched
  // and is removed from aResultList at the end.
  std::vector<tResultInfo*> all;
  for (int i = 0; i < aResultList.Count(); ++i)
    all.push_back(aResultList[i]);
  std::vector<tResultInfo*> patched;

  // Each file gets the whole list: a result marked in one file is marked in the other too.
  auto pass = [&](const QString& aPath, tResultDataVersion aVersion) -> bool {
    std::unique_ptr<tSafeWriteFile> file = tSharedFiles::OpenForWrite(aPath, OpenErrorText(), false);
    if (!file)
      return false;
    file->seek(0);
    QByteArray content = file->readAll();
    std::vector<tResultInfo*> pending = all;
    if (aVersion == tResultDataVersion::rdv20)
      ClearDoUploadFlagV8(content, pending);
    else
      ClearDoUploadFlagV6(content, pending);
    for (tResultInfo* r : all)
      if (std::find(pending.begin(), pending.end(), r) == pending.end() &&
          std::find(patched.begin(), patched.end(), r) == patched.end())
        patched.push_back(r);
    // The commit result is ignored; the pass reports only whether the file opened.
    CommitBytes(*file, content);
    return true;
  };
  bool opened = pass(fFilename, fFileDataVersion);
  if (fDoubleFileMode) {
    // In double mode the returned value is that of the V8 pass alone.
    opened = pass(fFilenameV8, tResultDataVersion::rdv20);
    if (!opened)
      kvAssert(false, "_WARNINTERNAL_tResultsLoginUser.ClearDoUploadFlag: fFilenameV8 is empty");
  }
  for (tResultInfo* r : patched) {
    const int index = aResultList.IndexOfResult(r);
    if (index >= 0)
      aResultList.Delete(index);
  }
  return opened;
}

bool tResultsLoginUser::DeleteResultFile()
{
  // The file is removed through gPath by user ID, not through fFilename.
  return gPath.DeleteResultsFile(fUserID);
}

// ---------------------------------------------------------------------------------------------
// tResultsCloudCache

tResultsCloudCache::tResultsCloudCache(int32_t aUserID, const QString& aCloudUsername)
    : tResultFileList(aUserID, CloudCacheFile(aCloudUsername), {}, tResultDataVersion::rdv10)
{
  // As for the login user: the V8 name follows the cache file name and is empty while double files
  // are off.
  fFilenameV8 = TwinName(fFilename);
}

// ---------------------------------------------------------------------------------------------
// tFilterSettings

tFilterSettings::tFilterSettings()
{
  // Adding 0.99999999 stretches a day to just before midnight: with today 45000 the custom to-date
  // is 45000.99999999. SetDaysBack(-10000) starts with a range of 10000 days back.
  fCustomToDate = Today() + 0.99999999;
  fCustomFromDate = 0;
  fExerciseID = tExerciseID::excNone;
  SetDaysBack(-10000);
}

void tFilterSettings::Assign(const tFilterSettings& aFilterSettings)
{
  fCustomFromDate = aFilterSettings.fCustomFromDate;
  fCustomToDate = aFilterSettings.fCustomToDate;
  fEffectiveFromDate = aFilterSettings.fEffectiveFromDate;
  fEffectiveToDate = aFilterSettings.fEffectiveToDate;
  fDaysBack = aFilterSettings.fDaysBack;
  fUsesCustomDateRange = aFilterSettings.fUsesCustomDateRange;
  fExerciseID = aFilterSettings.fExerciseID;
}

// Effective dates are fixed at the time of the call; a change of day is not followed until a
// setter runs again. With days back -7 and today 45000, results from 44993 to 45000.99999999 pass.
void tFilterSettings::UpdateEffectiveDates()
{
  if (fUsesCustomDateRange) {
    fEffectiveFromDate = DatePart(fCustomFromDate);
    fEffectiveToDate = GetCustomToDate() + 0.99999999;
  } else {
    fEffectiveFromDate = Today() + fDaysBack;
    fEffectiveToDate = Today() + 0.99999999;
  }
}

double tFilterSettings::GetCustomToDate() const
{
  // A to-date of 0 or below stands for today.
  return fCustomToDate <= 0 ? Today() : fCustomToDate;
}

bool tFilterSettings::ResultAccepted(const tResultInfo& aResultInfo, bool aSkipExerciseIDCheck) const
{
  const double date = aResultInfo.DateTime();
  // Both bounds are inclusive, and excNone accepts any exercise.
  return fEffectiveFromDate <= date && date <= fEffectiveToDate &&
         (aSkipExerciseIDCheck || fExerciseID == tExerciseID::excNone || aResultInfo.ExerciseID() == fExerciseID);
}

void tFilterSettings::SafeSetExerciseID(int aIntegerValue)
{
  // Ordinals 0 to 14 map directly; any other value gives excNone.
  fExerciseID =
      aIntegerValue >= 0 && aIntegerValue <= 14 ? EnumFromOrd<tExerciseID>(aIntegerValue) : tExerciseID::excNone;
}

void tFilterSettings::SetDaysBack(int aValue)
{
  fDaysBack = aValue;
  fUsesCustomDateRange = false;
  UpdateEffectiveDates();
}

void tFilterSettings::SetUsesCustomDateRange(bool aValue)
{
  fUsesCustomDateRange = aValue;
  UpdateEffectiveDates();
}

void tFilterSettings::SetCustomFromDate(double aValue)
{
  fCustomFromDate = aValue;
  UpdateEffectiveDates();
}

void tFilterSettings::SetCustomToDate(double aValue)
{
  fCustomToDate = aValue;
  UpdateEffectiveDates();
}

void tFilterSettings::SetDatesFromSettings(double aFromDate, double aToDate, int aDaysBack)
{
  // A from-date outside the accepted range falls back to 30 days before today. A to-date before
  // the from-date or past the upper bound becomes 0, which is read as today.
  fCustomFromDate = aFromDate >= 36526 && aFromDate < 73051 ? DatePart(aFromDate) : Today() - 30;
  fCustomToDate = aFromDate <= aToDate && aToDate < 73051 ? DatePart(aToDate) : 0;
  // A code of 1, or a negative to-date, means all results (10000 days back); another positive code
  // means the custom range; 0 or below is taken as days back, so -7 keeps a week.
  if (aDaysBack == 1 || aToDate < 0)
    SetDaysBack(-10000);
  else if (aDaysBack > 0)
    fUsesCustomDateRange = true;
  else
    SetDaysBack(aDaysBack);
  UpdateEffectiveDates();
}

void tFilterSettings::GetDatesToSettings(double& aFromDate, double& aToDate, int& aDaysBack)
{
  aFromDate = fCustomFromDate;
  if (fCustomToDate == Today())
    fCustomToDate = -1;
  else
    aToDate = fCustomToDate;
  // Written back as 2 for a custom range, 1 for all results, and otherwise as the days back.
  if (fUsesCustomDateRange)
    aDaysBack = 2;
  else
    aDaysBack = fDaysBack == -10000 ? 1 : fDaysBack;
}

// ---------------------------------------------------------------------------------------------
// tFilteredResultList

tFilteredResultList::tFilteredResultList() : tResultMemoryList(false) {}

// The list only points into aSourceResultList, which must outlive it and keep those results.
// aReverseOrder walks from the end: a count of 3 visits 2, 1, 0.
void tFilteredResultList::FilterResults(const tResultMemoryList& aSourceResultList, bool aAllowCustomizedResults,
                                        bool aReverseOrder)
{
  Clear();
  const int count = aSourceResultList.Count();
  for (int k = 0; k < count; ++k) {
    tResultInfo* result = aSourceResultList[aReverseOrder ? count - 1 - k : k];
    if (fFilter.ResultAccepted(*result, false) &&
        (aAllowCustomizedResults || !result->GetOption(tResultOption::roIsCustomized)))
      Add(result);
  }
}
