/*
 * Keeps the account's classes in memory and in a file of fixed 308-byte records, and tracks the
 * classes a student is enrolled in. tFileClassV6 packs one record byte by byte at fixed offsets,
 * and tClassInfo converts to and from it, carrying only the name, the account name and the ID.
 * tClassMemoryList holds non-owning pointers, optionally kept sorted by name and then ID, and
 * answers lookups and course queries through gAssignments. tClasses owns its objects in fOwned,
 * loads the whole file, rewrites one record or the whole file, and keeps the selected ID valid
 * against the list. tEnrolledClasses is a separate ID list whose changed flag is cleared by saving
 * and loading.
 */
#include "users/uClasses.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uClock.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "foundation/uSharedFiles.h"
#include "users/uAssignments.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <stdexcept>

tClasses gClasses;

namespace {

// Orders names without regard to case and breaks ties by class ID, so "Math" and "math" still get
// a fixed order. AddClass (through upper_bound) and SetSorted (through stable_sort) both use it,
// so both produce the same order.
bool NameLess(const tClassInfo* a, const tClassInfo* b)
{
  const int c = a->Name().compare(b->Name(), Qt::CaseInsensitive);
  return c != 0 ? c < 0 : a->ClassID() < b->ClassID();
}

void PutInt32(QByteArray& aBytes, int aOffset, int32_t aValue)
{
  // Stores the value little-endian, so byte i holds bits 8i to 8i+7; for example 0x01020304
  // becomes 04 03 02 01. The value goes through uint32_t so that negative values shift in a
  // defined way. aBytes must already hold aOffset+4 bytes.
  const uint32_t v = uint32_t(aValue);
  for (int i = 0; i < 4; ++i)
    aBytes[aOffset + i] = char((v >> (8 * i)) & 0xFF);
}

int32_t GetInt32(const QByteArray& aBytes, int aOffset)
{
  uint32_t v = 0;
  // Each byte goes through uint8_t first, so a char above 0x7F is not sign-extended into the upper
  // bits before the OR.
  for (int i = 0; i < 4; ++i)
    v |= uint32_t(uint8_t(aBytes[aOffset + i])) << (8 * i);
  return int32_t(v);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// tFileClassV6

QByteArray tFileClassV6::ToBytes() const
{
  // The buffer starts all zero, so unused fields and the padding after each string stay zero. The
  // name uses bytes 0 to 39, the account 40 to 167 and the queue 168 to 295, followed by three
  // int32 values at 296, 300 and 304, ending at 308.
  QByteArray bytes(cSize, '\0');
  std::memcpy(bytes.data(), _Name.data(), _Name.size());
  std::memcpy(bytes.data() + 40, _CloudAccountName.data(), _CloudAccountName.size());
  std::memcpy(bytes.data() + 168, _CourseTeacherQueue.data(), _CourseTeacherQueue.size());
  PutInt32(bytes, 296, _LocalID);
  PutInt32(bytes, 300, CloudID);
  PutInt32(bytes, 304, TeacherUserID);
  return bytes;
}

bool tFileClassV6::FromBytes(const QByteArray& aBytes)
{
  // A short final read from the file is rejected here, so it never fills a record.
  if (aBytes.size() != cSize)
    return false;
  std::memcpy(_Name.data(), aBytes.constData(), _Name.size());
  std::memcpy(_CloudAccountName.data(), aBytes.constData() + 40, _CloudAccountName.size());
  std::memcpy(_CourseTeacherQueue.data(), aBytes.constData() + 168, _CourseTeacherQueue.size());
  _LocalID = GetInt32(aBytes, 296);
  CloudID = GetInt32(aBytes, 300);
  TeacherUserID = GetInt32(aBytes, 304);
  return true;
}

// ---------------------------------------------------------------------------------------------
// tClassInfo

tClassInfo::tClassInfo(int32_t aClassID, const QString& aName, const QString& aCloudAccountname)
    : fClassID(aClassID), fName(aName), fCloudAccount(aCloudAccountname)
{}

bool tClassInfo::IsEqual(const tClassInfo& aClass) const
{
  // The comparison is case-sensitive, so a rename that only changes case still counts as a change
  // in CheckAddClass.
  return fName == aClass.fName && fCloudAccount == aClass.fCloudAccount;
}

void tClassInfo::Assign(const tClassInfo& aClass)
{
  fName = aClass.fName;
  fCloudAccount = aClass.fCloudAccount;
}

tFileClassV6 tClassInfo::AsFileV6() const
{
  tFileClassV6 record;
  // The limit passed is the array size minus one, so at most 39 of the 40 name bytes are offered
  // to the text, and the last byte of the zero-filled record is left to end it.
  StringToFixedUtf8(fName, record._Name.data(), int(record._Name.size()) - 1);
  StringToFixedUtf8(fCloudAccount, record._CloudAccountName.data(), int(record._CloudAccountName.size()) - 1);
  // Only CloudID carries the ID. _LocalID and TeacherUserID keep their zero defaults.
  record.CloudID = fClassID;
  return record;
}

void tClassInfo::SetAsFileV6(const tFileClassV6& aValue)
{
  fClassID = aValue.CloudID;
  fName = FixedUtf8ToString(aValue._Name.data(), int(aValue._Name.size()) - 1);
  fCloudAccount = FixedUtf8ToString(aValue._CloudAccountName.data(), int(aValue._CloudAccountName.size()) - 1);
}

// ---------------------------------------------------------------------------------------------
// tClassMemoryList

void tClassMemoryList::ListClasses(tClassMemoryList& aClassList) const
{
  // This calls the target's virtual ClearItems, so a tClasses target would also drop the objects
  // it owns. The pointers themselves are shared, not the objects.
  aClassList.ClearItems();
  for (tClassInfo* c : fItems)
    aClassList.fItems.push_back(c);
}

QString tClassMemoryList::GetClassName(int32_t aClassID) const
{
  const tClassInfo* c = GetClass(aClassID);
  return c ? c->Name() : QString();
}

int tClassMemoryList::AddClass(tClassInfo* aClass)
{
  // An unsorted list appends. A sorted list inserts after any equal key found by upper_bound,
  // which keeps equal items in insertion order, as stable_sort does.
  if (!fSorted) {
    fItems.push_back(aClass);
    return Count() - 1;
  }
  const auto it = std::upper_bound(fItems.begin(), fItems.end(), aClass, NameLess);
  const int position = int(it - fItems.begin());
  fItems.insert(it, aClass);
  return position;
}

tClassInfo* tClassMemoryList::GetClass(int32_t aClassID) const
{
  // This is a linear scan; if an ID occurs twice, the first one found wins.
  for (tClassInfo* c : fItems)
    if (c->ClassID() == aClassID)
      return c;
  return nullptr;
}

QString tClassMemoryList::GetClassCoursePath(int32_t aClassID) const
{
  if (!GetClass(aClassID))
    return {};
  const tAssignmentTypeID typeID = tAssignmentTypeID::AssignmentClass(aClassID);
  // Count is checked first so that index 0 is asked for only when an assignment exists. Only the
  // class's first assignment decides its course path.
  if (gAssignments.Count(typeID) == 0)
    return {};
  const tAssignment* a = gAssignments.GetAssignment(0, typeID);
  return a ? a->CoursePath() : QString();
}

std::vector<int32_t> tClassMemoryList::GetClassesWithAssignedCourse(const QString& aCoursePath) const
{
  std::vector<int32_t> result;
  for (const tClassInfo* c : fItems) {
    const tAssignmentTypeID typeID = tAssignmentTypeID::AssignmentClass(c->ClassID());
    // A class whose first assignment has a different course is skipped, even if a later assignment
    // would match.
    if (gAssignments.Count(typeID) == 0)
      continue;
    const tAssignment* a = gAssignments.GetAssignment(0, typeID);
    if (a && a->IsCoursePathEqual(aCoursePath))
      result.push_back(c->ClassID());
  }
  return result;
}

std::unique_ptr<tClassMemoryList> tClassMemoryList::GetFilteredClassList(const std::vector<int32_t>& aClassIDs) const
{
  auto list = std::make_unique<tClassMemoryList>();
  // Sorting is set before adding, so each class is inserted at its place and the result does not
  // depend on the order of aClassIDs. IDs not in this list are ignored, and an ID repeated in
  // aClassIDs is not added twice.
  list->SetSorted(true);
  for (tClassInfo* c : fItems)
    if (std::find(aClassIDs.begin(), aClassIDs.end(), c->ClassID()) != aClassIDs.end())
      list->AddClass(c);
  return list;
}

QString tClassMemoryList::GetClassTitles(const std::vector<int32_t>& aClassIDs) const
{
  if (aClassIDs.empty())
    return QStringLiteral("-");
  QStringList names;
  for (const int32_t id : aClassIDs)
    names << GetClassName(id);
  return names.join(QStringLiteral(", "));
}

void tClassMemoryList::SetSorted(bool aValue)
{
  fSorted = aValue;
  // Switching sorting off keeps the current order. Switching it on, or setting it on again,
  // re-sorts the list.
  if (fSorted)
    std::stable_sort(fItems.begin(), fItems.end(), NameLess);
}

// ---------------------------------------------------------------------------------------------
// tClasses

tClasses::tClasses() = default;

void tClasses::ClearItems()
{
  // Both vectors are cleared together, since the objects fOwned destroys are the ones fItems
  // points at.
  fItems.clear();
  fOwned.clear();
}

void tClasses::Clear()
{
  ClearItems();
  // Only a real selection (0 or more) is reset to -2; any other negative value survives a Clear.
  if (fSelectedClassID >= 0)
    fSelectedClassID = -2;
  fLastChange = -1.0;
}

int tClasses::AddClass(std::unique_ptr<tClassInfo> aClass)
{
  // The raw pointer is taken before the move, because aClass is empty afterwards. fOwned keeps the
  // object alive while fItems points at it.
  tClassInfo* c = aClass.get();
  fOwned.push_back(std::move(aClass));
  return tClassMemoryList::AddClass(c);
}

QString tClasses::FileName() const
{
  return gPath.ClassFile();
}

bool tClasses::LoadClasses()
{
  return LoadClassFile(FileName(), false);
}

bool tClasses::LoadClassFile(const QString& aFileName, bool aAll)
{
  auto file = tSharedFiles::OpenForRead(aFileName, true);
  if (!file)
    return false;
  // The selection is saved before Clear resets it and is set again after loading. If the class is
  // no longer in the file, it becomes -2.
  const int32_t selected = fSelectedClassID;
  Clear();
  fLastChange = gClock().Now();
  // Sorting is set before the loop, so each record is inserted at its place by name.
  SetSorted(true);
  try {
    for (int records = 0;; ++records) {
      const QByteArray bytes = StreamReadUpTo(*file, tFileClassV6::cSize);
      // A cut-short tail is reported and dropped. Only whole records are read.
      if (bytes.size() < tFileClassV6::cSize) {
        if (!bytes.isEmpty())
          OSAssertHandler(QStringLiteral("_ERR_tClasses.LoadClassFile: Error in file, lBytesRead > 0 at end of file"),
                          __FILE__, __LINE__);
        break;
      }
      // Once cMaxClassRecords records have been read, OSAssertHandler is called again on each
      // further record.
      if (records >= cMaxClassRecords)
        OSAssertHandler(
            OSFormat(QStringLiteral("_ERR_tClasses.LoadClassFile: more than %d classes"), {cMaxClassRecords}), __FILE__,
            __LINE__);
      tFileClassV6 record;
      if (!record.FromBytes(bytes))
        break;
      // Records with an ID of 0 or less are kept only when aAll is set.
      if (record.CloudID > 0 || aAll) {
        auto c = std::make_unique<tClassInfo>();
        c->SetAsFileV6(record);
        AddClass(std::move(c));
      }
    }
  } catch (const std::exception& error) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tClasses.LoadClassFile"), error);
    return true;
  }
  SetSelectedClassID(selected);
  return true;
}

bool tClasses::SaveClass(const tClassInfo& aClass)
{
  auto file = tSharedFiles::OpenForWrite(FileName(), gProgStr.Lines(5031), false);
  if (!file)
    return false;
  // The file size is rounded down to whole records; for example, 700 bytes gives 616 (two
  // records), with 84 bytes left over.
  const int64_t whole = file->size() / tFileClassV6::cSize * tFileClassV6::cSize;
  // If no record with this ID is found, the new record goes right after the last whole record.
  int64_t position = whole;
  file->seek(0);
  for (int64_t offset = 0; offset < whole; offset += tFileClassV6::cSize) {
    tFileClassV6 record;
    if (!record.FromBytes(StreamReadUpTo(*file, tFileClassV6::cSize)))
      break;
    // Only the first record with this ID is overwritten.
    if (record.CloudID == aClass.ClassID()) {
      position = offset;
      break;
    }
  }
  // When a matching record was found, any cut-short tail is left as it is.
  if (position == whole && file->size() != whole) {
    // A cut-short record at the end would misplace every later record: the new one takes its place.
    kvWarnInternal(OSFormat(QStringLiteral("tClasses.SaveClass: %d bytes of a cut-short record dropped"),
                            {int64_t(file->size() - whole)}));
    file->resize(whole);
  }
  // If the seek fails or the write is short, Discard is called instead of Commit.
  if (!file->seek(position) || file->write(aClass.AsFileV6().ToBytes()) != tFileClassV6::cSize) {
    file->Discard();
    return false;
  }
  return file->Commit();
}

bool tClasses::SaveClasses(bool aRenameFirst)
{
  const QString fileName = FileName();
  const QFileInfo info(fileName);
  // For example, "Class.da6" gives "Class.bak" in the same folder, because completeBaseName drops
  // only the last suffix.
  const QString backup = info.path() + u'/' + info.completeBaseName() + QStringLiteral(".bak");
  const bool keepBackup = aRenameFirst && QFile::exists(fileName);
  // An existing backup stops the save before anything is written, so an older backup is never
  // overwritten.
  if (keepBackup && (QFile::exists(backup) || !QFile::copy(fileName, backup)))
    return false;
  auto file = tSharedFiles::OpenForWrite(fileName, QStringLiteral("Error saving classes"), true);
  if (!file)
    return false;
  for (const tClassInfo* c : fItems)
    file->write(c->AsFileV6().ToBytes());
  if (!file->Commit())
    return false;
  // The backup is removed only after a successful Commit. If Commit fails, the backup stays, and
  // the next save with aRenameFirst then stops at the check above.
  if (keepBackup)
    QFile::remove(backup);
  return true;
}

void tClasses::CheckAddClass(std::unique_ptr<tClassInfo> aClass)
{
  if (!aClass)
    return;
  if (tClassInfo* known = GetClass(aClass->ClassID())) {
    if (!known->IsEqual(*aClass)) {
      known->Assign(*aClass);
      // Setting the current value again re-sorts a sorted list, since the name may have changed.
      // An unsorted list is left as it is.
      SetSorted(fSorted);
      SaveClass(*known);
    }
    return;
  }
  // The reference is taken before the move. The object lives on in fOwned, so SaveClass still gets
  // the added class.
  const tClassInfo& added = *aClass;
  AddClass(std::move(aClass));
  SaveClass(added);
}

void tClasses::SetSelectedClassID(int32_t aValue)
{
  // For example, 5 with no class 5 in the list becomes -2, while -1 is kept as it is.
  fSelectedClassID = (aValue >= 0 && !GetClass(aValue)) ? -2 : aValue;
}

tClassInfo* tClasses::SelectedClass() const
{
  return fSelectedClassID < 0 ? nullptr : GetClass(fSelectedClassID);
}

QString tClasses::GetStudentsNotInClassStr() const
{
  return OSFormat(QStringLiteral("<%s>"), {gProgStr.Lines(6306)});
}

std::unique_ptr<tClassMemoryList> tClasses::GetVisibleClassList(const std::vector<int32_t>& aClassIDs) const
{
  // An empty ID list means every class, in list order. The new list is not marked as sorted.
  if (!aClassIDs.empty())
    return GetFilteredClassList(aClassIDs);
  auto list = std::make_unique<tClassMemoryList>();
  ListClasses(*list);
  return list;
}

QString tClasses::PrintClassIdStr() const
{
  QStringList ids;
  for (const tClassInfo* c : fItems)
    ids << QString::number(c->ClassID());
  // For example, IDs 12 and 7 give "{12,7}", and an empty list gives "{}".
  return u'{' + ids.join(u',') + u'}';
}

// ---------------------------------------------------------------------------------------------
// tEnrolledClasses

bool tEnrolledClasses::IsEnrolled(int32_t aClassID) const
{
  return std::find(fClassIDs.begin(), fClassIDs.end(), aClassID) != fClassIDs.end();
}

void tEnrolledClasses::Enroll(int32_t aClassID)
{
  if (!IsEnrolled(aClassID))
    fClassIDs.push_back(aClassID);
  // The flag is set even when the ID was already enrolled and nothing was added.
  fChanged = true;
}

bool tEnrolledClasses::Remove(int32_t aClassID)
{
  bool removed = false;
  // After a swap, i is not advanced, so the ID moved into place is checked too. For example,
  // removing 4 from [4,7,4] gives [4,7], then [7].
  for (std::size_t i = 0; i < fClassIDs.size();) {
    if (fClassIDs[i] == aClassID) {
      fClassIDs[i] = fClassIDs.back();
      fClassIDs.pop_back();
      removed = true;
    } else {
      ++i;
    }
  }
  if (removed)
    fChanged = true;
  return removed;
}

void tEnrolledClasses::Clear()
{
  fClassIDs.clear();
  fChanged = true;
}

void tEnrolledClasses::Assign(const tEnrolledClasses& aEnrolledClasses)
{
  fClassIDs = aEnrolledClasses.fClassIDs;
  // The changed flag is copied as well, so the copy is unsaved exactly when the source is.
  fChanged = aEnrolledClasses.fChanged;
}

std::vector<int32_t> tEnrolledClasses::EnrolledClasses() const
{
  std::vector<int32_t> result;
  // IDs of 0 or less may be stored but are left out here.
  for (const int32_t id : fClassIDs)
    if (id > 0)
      result.push_back(id);
  return result;
}

int tEnrolledClasses::SaveToStream(QIODevice& aStream)
{
  int written = StreamWriteInteger(aStream, int32_t(fClassIDs.size()));
  for (const int32_t id : fClassIDs)
    written += StreamWriteInteger(aStream, id);
  // The flag is cleared whatever StreamWriteInteger returned.
  fChanged = false;
  return written;
}

bool tEnrolledClasses::LoadFromStream(QIODevice& aStream)
{
  if (fChanged)
    kvWarnInternal(QStringLiteral("tEnrolledClasses.LoadFromStream: overwriting unsaved data"));
  // The list is cleared before reading, so a failed read leaves the IDs read so far. A negative
  // count leaves the list empty.
  fClassIDs.clear();
  fChanged = false;
  int32_t count = 0;
  if (!StreamReadInteger(aStream, count)) {
    kvWarnInternal(QStringLiteral("tEnrolledClasses.LoadFromStream: no count"));
    return false;
  }
  if (count < 0) {
    kvWarnInternal(OSFormat(QStringLiteral("tEnrolledClasses.LoadFromStream: count %d"), {count}));
    return false;
  }
  // The loop stops at the first failed read, so a huge count reads only what the stream holds and
  // reserves nothing in advance.
  for (int32_t i = 0; i < count; ++i) {
    int32_t id = 0;
    if (!StreamReadInteger(aStream, id)) {
      kvWarnInternal(OSFormat(QStringLiteral("tEnrolledClasses.LoadFromStream: count %d, %d IDs present"), {count, i}));
      return false;
    }
    fClassIDs.push_back(id);
  }
  return true;
}
