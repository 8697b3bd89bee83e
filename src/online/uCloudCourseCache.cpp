// The online course caches: the two lists, their CSV files and the look-ups by course id and path.

#include "online/uCloudCourseCache.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "foundation/uSharedFiles.h"
#include "online/uCloudConnect.h"
#include "users/uAssignments.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <stdexcept>

// The program-wide course cache. Each tCloudCourseCache installs its own callbacks into
// gAssignments, and its destructor clears them.
std::unique_ptr<tCloudCourseCache> gCloudCourseCache;

namespace {

// UTF-8 byte order mark, written at the start of each cache file and stripped when one is read.
const QByteArray cUtf8Bom("\xEF\xBB\xBF", 3);

// ---- The CSV form --------------------------------------------------------------------------

bool NeedsQuotes(const QString& aField)
{
  // A field is quoted only when it holds a comma, a double quote, CR or LF.
  for (const QChar c : aField)
    if (c == u',' || c == u'"' || c == u'\r' || c == u'\n')
      return true;
  return false;
}

void AppendField(QString& aLine, const QString& aField)
{
  if (!NeedsQuotes(aField)) {
    aLine += aField;
    return;
  }
  // Quotes inside a field are doubled, so a"b is written as "a""b".
  aLine += u'"';
  for (const QChar c : aField) {
    if (c == u'"')
      aLine += u'"';
    aLine += c;
  }
  aLine += u'"';
}

// Reads the records of a CSV text one after the other. A record ends at CR LF, a lone CR or a
// lone LF outside quotes; a field that begins with a double quote runs to the closing quote
// (a doubled quote inside is one quote), across line ends; text after the closing quote up to
// the next comma belongs to the field. A quote that is never closed takes the rest of the text.
class tCsvReader
{
public:
  // fText is a reference, so the text must outlive the reader; in LoadFromCache both are locals of
  // the same scope.
  explicit tCsvReader(const QString& aText) : fText(aText) {}
  bool AtEnd() const { return fPos >= fText.size(); }

  // One record is parsed from fPos, and fPos is left at the start of the next one. For example,
  // the text a,"b,c" followed by CR LF gives the two fields a and b,c.
  QStringList ReadRecord()
  {
    QStringList fields;
    QString field;
    const qsizetype n = fText.size();
    for (;;) {
      if (fPos < n && fText[fPos] == u'"') {
        ++fPos;
        while (fPos < n) {
          const QChar c = fText[fPos];
          if (c == u'"') {
            // A doubled quote stands for one quote character and does not close the field.
            if (fPos + 1 < n && fText[fPos + 1] == u'"') {
              field += u'"';
              fPos += 2;
              continue;
            }
            ++fPos;
            break;
          }
          field += c;
          ++fPos;
        }
      }
      // After a quoted part, or for an unquoted field, characters up to the next comma or line end
      // are appended, so "ab"cd gives abcd.
      while (fPos < n) {
        const QChar c = fText[fPos];
        if (c == u',' || c == u'\r' || c == u'\n')
          break;
        field += c;
        ++fPos;
      }
      fields << field;
      field.clear();
      // The end of the text ends the record. The text a, gives two fields, a and an empty one,
      // because the comma loops once more.
      if (fPos >= n)
        return fields;
      const QChar c = fText[fPos++];
      if (c == u',')
        continue;
      // CR followed by LF is consumed as one line end, so a CR LF pair yields no empty record
      // between lines.
      if (c == u'\r' && fPos < n && fText[fPos] == u'\n')
        ++fPos;
      return fields;
    }
  }

private:
  const QString& fText;
  qsizetype fPos = 0;
};

// The id from its decimal text: the signed reading (ids of 2^63 and above are written negative)
// or, as well, the unsigned one.
bool CourseIDFromText(const QString& aText, uint64_t& aCourseID)
{
  // The signed reading comes first: "-1" gives 2^64-1. "18446744073709551615" fails the signed
  // reading, passes the unsigned one and gives the same id.
  bool ok = false;
  const qlonglong signedValue = aText.toLongLong(&ok);
  if (ok) {
    aCourseID = uint64_t(signedValue);
    return true;
  }
  const qulonglong unsignedValue = aText.toULongLong(&ok);
  if (ok)
    aCourseID = unsignedValue;
  return ok;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// tCourseListItem, tCoursePropertyComparer

void tCourseListItem::SetData(const tXMLtutorData& aTutorData)
{
  // All five fields are copied; AddOrUpdateCourse relies on this to refresh an existing item in
  // place.
  Filename = aTutorData.Filename;
  Title = aTutorData.Title;
  Author = aTutorData.Author;
  CourseID = aTutorData.TutorID;
  Version = aTutorData.Version;
}

int tCoursePropertyComparer::Compare(const tCourseListItem& aLeft, const tCourseListItem& aRight) const
{
  // The comparison is case-sensitive; cpoTitle, and any value not listed, compares titles.
  switch (CompareProperty) {
    case tCourseProperty::cpoFilename: return aLeft.Filename.compare(aRight.Filename, Qt::CaseSensitive);
    case tCourseProperty::cpoAuthor: return aLeft.Author.compare(aRight.Author, Qt::CaseSensitive);
    case tCourseProperty::cpoTitle: break;
  }
  return aLeft.Title.compare(aRight.Title, Qt::CaseSensitive);
}

// ---------------------------------------------------------------------------------------------
// tCloudCoursesCacheList

tCloudCoursesCacheList::tCloudCoursesCacheList(QString aCacheFileName) : fFilename(std::move(aCacheFileName)) {}

tCloudCoursesCacheList::~tCloudCoursesCacheList() = default;

QString tCloudCoursesCacheList::CacheFilePath() const
{
  // An empty path means there is no cache location, and then both saving and loading fail.
  return gPath.GetCloudCacheFilePath(fFilename);
}

bool tCloudCoursesCacheList::SaveToCache()
{
  const QString path = CacheFilePath();
  if (path.isEmpty())
    return false;
  QString text;
  // Each item becomes one line with its filename, title, author, id and version. The id is written
  // signed, so ids of 2^63 and above appear negative, which CourseIDFromText reads back.
  for (const auto& item : fItems) {
    AppendField(text, item->Filename);
    text += u',';
    AppendField(text, item->Title);
    text += u',';
    AppendField(text, item->Author);
    text += u',';
    text += QString::number(qlonglong(item->CourseID));
    text += u',';
    text += QString::number(item->Version);
    text += QStringLiteral("\r\n");
  }
  const QByteArray bytes = cUtf8Bom + text.toUtf8();
  // A short write discards the file instead of committing it, so the partial text does not replace
  // the old cache; the result of Commit is returned.
  auto file = tSharedFiles::OpenForWrite(path, gProgStr.Lines(5031), true);
  if (!file)
    return false;
  if (file->write(bytes) != bytes.size()) {
    file->Discard();
    return false;
  }
  return file->Commit();
}

void tCloudCoursesCacheList::CacheUpdated()
{
  // The result of the save is not checked here.
  SaveToCache();
}

void tCloudCoursesCacheList::Clear()
{
  fItems.clear();
  fHasBeenLoaded = false;
  fHasBeenUpdated = false;
}

bool tCloudCoursesCacheList::LoadFromCache()
{
  // The list is cleared first, so a load that fails early leaves an empty list with fHasBeenLoaded
  // false.
  Clear();
  const QString path = CacheFilePath();
  if (path.isEmpty() || !QFile::exists(path))
    return false;
  const QString location = QString::fromLatin1(ClassName()) + QStringLiteral(".LoadFromCache");
  try {
    auto file = tSharedFiles::OpenForRead(path, false);
    if (!file)
      throw std::runtime_error(OSFormat(QStringLiteral("%s could not be opened"), {path}).toStdString());
    if (file->size() > cMaxCacheFileBytes)
      throw std::runtime_error(
          OSFormat(QStringLiteral("%s is larger than %d bytes"), {path, cMaxCacheFileBytes}).toStdString());
    // The size is checked both before and after reading; reading at most one byte past the limit
    // catches a file that grew in between without reading it whole.
    QByteArray bytes = StreamReadUpTo(*file, cMaxCacheFileBytes + 1);
    if (bytes.size() > cMaxCacheFileBytes)
      throw std::runtime_error(
          OSFormat(QStringLiteral("%s is larger than %d bytes"), {path, cMaxCacheFileBytes}).toStdString());
    file.reset();
    if (bytes.startsWith(cUtf8Bom))
      bytes.remove(0, cUtf8Bom.size());
    // The file's own mark is gone; a second one belongs to the first file name.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder(bytes);
    bytes.clear();
    tCsvReader reader(text);
    // line counts records, not text lines, because a quoted field can span several lines.
    for (int line = 1; !reader.AtEnd(); ++line) {
      const QStringList fields = reader.ReadRecord();
      uint64_t courseID = 0;
      // A record needs at least four fields and a readable id in the fourth; otherwise the whole
      // load is reported as failed.
      if (fields.size() < 4 || !CourseIDFromText(fields[3], courseID))
        throw std::runtime_error(
            OSFormat(QStringLiteral("%s item %d: %d fields, course id \"%s\""),
                     {fFilename, line, int(fields.size()), fields.size() < 4 ? QString() : fields[3]})
                .toStdString());
      bool ok = false;
      // A missing or unreadable version becomes -1; fields after the fifth are ignored.
      int32_t version = fields.size() < 5 ? -1 : fields[4].toInt(&ok);
      if (!ok)
        version = -1;
      AddCourse(fields[0], fields[1], fields[2], courseID, version);
    }
  } catch (const std::exception& error) {
    // The error is shown with this class's location, and false is returned without setting
    // fHasBeenLoaded.
    OSShowException(tOSMessageType::omtExceptionInternal, location, error);
    return false;
  }
  fHasBeenLoaded = true;
  return true;
}

tCourseListItem* tCloudCoursesCacheList::GetCourse(const QString& aFilename) const
{
  // An empty name never matches. Names are compared exactly, and the first match wins.
  if (aFilename.isEmpty())
    return nullptr;
  for (const auto& item : fItems)
    if (item->Filename == aFilename)
      return item.get();
  return nullptr;
}

tCourseListItem* tCloudCoursesCacheList::GetCourse(uint64_t aCourseID) const
{
  // Id 0 stands for no id and never matches.
  if (aCourseID == 0)
    return nullptr;
  for (const auto& item : fItems)
    if (item->CourseID == aCourseID)
      return item.get();
  return nullptr;
}

void tCloudCoursesCacheList::Delete(int aIndex)
{
  // aIndex is not checked; the caller must pass a valid index.
  fItems.erase(fItems.begin() + aIndex);
}

tCourseListItem* tCloudCoursesCacheList::AddCourse(const QString& aFilename, const QString& aTitle,
                                                   const QString& aAuthor, uint64_t aCourseID, int32_t aVersion)
{
  // The list owns its items, and the returned pointer stays valid until the item is deleted or the
  // list is cleared. No check for duplicates is made.
  fItems.push_back(std::make_unique<tCourseListItem>(aFilename, aTitle, aAuthor, aCourseID, aVersion));
  return fItems.back().get();
}

tCourseListItem* tCloudCoursesCacheList::AddCourse(const tXMLtutorData& aTutorData)
{
  return AddCourse(aTutorData.Filename, aTutorData.Title, aTutorData.Author, aTutorData.TutorID, aTutorData.Version);
}

tCourseListItem* tCloudCoursesCacheList::AddOrUpdateCourse(const tXMLtutorData& aTutorData)
{
  // Items are matched by id only, so a tutor with a new id but an existing filename adds a second
  // item.
  tCourseListItem* item = GetCourse(aTutorData.TutorID);
  if (!item)
    return AddCourse(aTutorData);
  item->SetData(aTutorData);
  return item;
}

std::map<uint64_t, QString> tCloudCoursesCacheList::GetAsIDFilenameList() const
{
  std::map<uint64_t, QString> result;
  // try_emplace keeps the first item for a repeated id; each value is the filename with the cloud
  // cache path added.
  for (const auto& item : fItems)
    result.try_emplace(
        item->CourseID,
        gPath.AddCloudCachePath(item->Filename, QStringLiteral("tCloudCoursesCacheList.GetAsIDFilenameList")));
  return result;
}

void tCloudCoursesCacheList::SortByProperty(tCourseProperty aCourseProperty)
{
  // The comparer is created on first use and kept for later sorts.
  if (!fCourseComparer)
    fCourseComparer = std::make_unique<tCoursePropertyComparer>();
  fCourseComparer->CompareProperty = aCourseProperty;
  const tCoursePropertyComparer& comparer = *fCourseComparer;
  // A stable sort keeps the existing order of items that compare equal.
  std::stable_sort(fItems.begin(), fItems.end(), [&comparer](const auto& aLeft, const auto& aRight) {
    return comparer.Compare(*aLeft, *aRight) < 0;
  });
}

uint64_t tCloudCoursesCacheList::GetCourseID(const QString& aFilename) const
{
  const tCourseListItem* item = GetCourse(aFilename);
  // A miss gives 0, the same value that stands for no id.
  return item ? item->CourseID : 0;
}

QString tCloudCoursesCacheList::GetFileName(uint64_t aCourseID) const
{
  const tCourseListItem* item = GetCourse(aCourseID);
  return item ? item->Filename : QString();
}

QString tCloudCoursesCacheList::GetTitle(const QString& aFilename) const
{
  const tCourseListItem* item = GetCourse(aFilename);
  return item ? item->Title : QString();
}

QString tCloudCoursesCacheList::GetTitle(uint64_t aCourseID) const
{
  const tCourseListItem* item = GetCourse(aCourseID);
  return item ? item->Title : QString();
}

// ---------------------------------------------------------------------------------------------
// tCloudCoursesCacheOnline

tCloudCoursesCacheOnline::tCloudCoursesCacheOnline() : tCloudCoursesCacheList(QStringLiteral("CourseList.csv")) {}

void tCloudCoursesCacheOnline::CacheUpdated()
{
  // Only the online list marks itself updated after saving.
  tCloudCoursesCacheList::CacheUpdated();
  fHasBeenUpdated = true;
}

// Only the ids found in the online list are kept, in their order, and their file names are
// appended. For example, ids {5, 9, 7} with only 5 and 7 known leave {5, 7}. The write position
// never passes the read position, so compacting in place is sound.
void tCloudCoursesCacheOnline::IntersectCourseIDs(std::vector<uint64_t>& aCourseIdList, QStringList& aFileNames) const
{
  auto kept = aCourseIdList.begin();
  for (const uint64_t id : aCourseIdList) {
    const tCourseListItem* item = GetCourse(id);
    if (!item)
      continue;
    aFileNames << item->Filename;
    *kept++ = id;
  }
  aCourseIdList.erase(kept, aCourseIdList.end());
}

// ---------------------------------------------------------------------------------------------
// tCloudCoursesCacheLocal

tCloudCoursesCacheLocal::tCloudCoursesCacheLocal() : tCloudCoursesCacheList(QStringLiteral("CourseListLocal.csv")) {}

bool tCloudCoursesCacheLocal::SaveToCache()
{
  // Entries whose files have gone are dropped before each save.
  CheckFilesExists();
  return tCloudCoursesCacheList::SaveToCache();
}

void tCloudCoursesCacheLocal::CacheUpdated()
{
  CheckFilesExists();
  tCloudCoursesCacheList::CacheUpdated();
}

bool tCloudCoursesCacheLocal::LoadFromCache()
{
  const bool loaded = tCloudCoursesCacheList::LoadFromCache();
  // Any removal made after loading is written back at once; the result of the load itself is
  // returned either way.
  if (!CheckFilesExists())
    SaveToCache();
  return loaded;
}

tCourseListItem* tCloudCoursesCacheLocal::GetCourse(const QString& aFilename) const
{
  // In cloud mode, the cache path is removed before the look-up, because the items hold bare file
  // names.
  if (aFilename.isEmpty() || !gPath.CloudMode())
    return tCloudCoursesCacheList::GetCourse(aFilename);
  return tCloudCoursesCacheList::GetCourse(
      gPath.RemoveCloudCachePath(aFilename, QStringLiteral("tCloudCoursesCacheLocal.GetCourse")));
}

bool tCloudCoursesCacheLocal::CheckFilesExists()
{
  // Without an account there is no folder to look in: nothing is known to be missing.
  if (!gPath.CloudMode())
    return true;
  bool nothingRemoved = true;
  // The loop walks backwards, so Delete does not shift the indexes still to be visited.
  for (int i = Count() - 1; i >= 0; --i) {
    const QString& name = Items(i)->Filename;
    if (name.isEmpty() ||
        !QFile::exists(gPath.AddCloudCachePath(name, QStringLiteral("tCloudCoursesCacheLocal.CheckFilesExists")))) {
      Delete(i);
      nothingRemoved = false;
    }
  }
  return nothingRemoved;
}

void tCloudCoursesCacheLocal::RemoveCoursesInCloudCache(QStringList& aCourseList)
{
  // Blank names are removed, and in cloud mode so are names whose files already exist in the cache
  // folder; the backward walk keeps the indexes valid.
  for (qsizetype i = aCourseList.size() - 1; i >= 0; --i) {
    const QString& name = aCourseList[i];
    if (name.trimmed().isEmpty() ||
        (gPath.CloudMode() && QFile::exists(gPath.AddCloudCachePath(
                                  name, QStringLiteral("tCloudCoursesCacheLocal.RemoveCoursesInCloudCache")))))
      aCourseList.removeAt(i);
  }
}

// ---------------------------------------------------------------------------------------------
// tCloudCourseCache

tCloudCourseCache::tCloudCourseCache()
    : fOnlineList(std::make_unique<tCloudCoursesCacheOnline>()), fLocalList(std::make_unique<tCloudCoursesCacheLocal>())
{
  // The callbacks capture this, which is why the destructor clears them.
  gAssignments.OnGetCourseID = [this](const QString& aCoursePath, uint64_t& aCourseID) {
    return GetCourseID(aCoursePath, aCourseID);
  };
  gAssignments.OnGetCoursePath = [this](uint64_t aCourseID, QString& aCoursePath) {
    return GetCoursePath(aCourseID, aCoursePath);
  };
}

tCloudCourseCache::~tCloudCourseCache()
{
  // The assignments would otherwise ask a freed cache.
  gAssignments.OnGetCourseID = nullptr;
  gAssignments.OnGetCoursePath = nullptr;
}

tCourseListItem* tCloudCourseCache::GetCourse(tCourseIDType aCourseIDType, uint64_t aCourseID,
                                              const QString& aCoursePath, tCourseListType& aListType) const
{
  // The look-up uses the chosen key; citNotSet finds nothing.
  const auto find = [&](const tCloudCoursesCacheList& aList) -> tCourseListItem* {
    switch (aCourseIDType) {
      case tCourseIDType::citCourseID: return aList.GetCourse(aCourseID);
      case tCourseIDType::citCoursePath: return aList.GetCourse(aCoursePath);
      case tCourseIDType::citNotSet: break;
    }
    return nullptr;
  };
  // With cltNotSet, the online list is searched before the local one, so a course in both is
  // reported as online. aListType is set to the list where the course was found, or to cltNotSet.
  if (aListType == tCourseListType::cltNotSet || aListType == tCourseListType::cltOnline) {
    if (tCourseListItem* item = find(*fOnlineList)) {
      aListType = tCourseListType::cltOnline;
      return item;
    }
  }
  if (aListType == tCourseListType::cltNotSet || aListType == tCourseListType::cltLocal) {
    if (tCourseListItem* item = find(*fLocalList)) {
      aListType = tCourseListType::cltLocal;
      return item;
    }
  }
  aListType = tCourseListType::cltNotSet;
  return nullptr;
}

tCourseListItem* tCloudCourseCache::GetCourse(const QString& aCoursePath, tCourseListType aListType) const
{
  return GetCourse(tCourseIDType::citCoursePath, 0, aCoursePath, aListType);
}

tCourseListItem* tCloudCourseCache::GetCourse(uint64_t aCourseID, tCourseListType aListType) const
{
  return GetCourse(tCourseIDType::citCourseID, aCourseID, QString(), aListType);
}

uint64_t tCloudCourseCache::GetCourseID(const QString& aCoursePath) const
{
  return GetCourseID(aCoursePath, tCourseListType::cltNotSet);
}

uint64_t tCloudCourseCache::GetCourseID(const QString& aCoursePath, tCourseListType aListType) const
{
  const tCourseListItem* item = GetCourse(aCoursePath, aListType);
  return item ? item->CourseID : 0;
}

// aCourseID is left untouched on a miss.
bool tCloudCourseCache::GetCourseID(const QString& aCoursePath, uint64_t& aCourseID) const
{
  const tCourseListItem* item = GetCourse(aCoursePath, tCourseListType::cltNotSet);
  if (item)
    aCourseID = item->CourseID;
  return item != nullptr;
}

bool tCloudCourseCache::GetCoursePath(uint64_t aCourseID, QString& aCoursePath) const
{
  const tCourseListItem* item = GetCourse(aCourseID, tCourseListType::cltNotSet);
  if (item)
    aCoursePath = item->Filename;
  return item != nullptr;
}

QString tCloudCourseCache::GetCoursePath(uint64_t aCourseID) const
{
  return GetCoursePath(aCourseID, tCourseListType::cltNotSet);
}

QString tCloudCourseCache::GetCoursePath(uint64_t aCourseID, tCourseListType aListType) const
{
  const tCourseListItem* item = GetCourse(aCourseID, aListType);
  return item ? item->Filename : QString();
}

void tCloudCourseCache::RemoveCoursesNotToDownload(QStringList& aFileNames) const
{
  for (qsizetype i = aFileNames.size() - 1; i >= 0; --i) {
    const tCourseListItem* online = fOnlineList->GetCourse(aFileNames[i]);
    const tCourseListItem* local = fLocalList->GetCourse(aFileNames[i]);
    // A file is kept for download only when the online list knows it and the local copy is missing
    // or differs in id or version. For example, the same id with online version 3 and local
    // version 2 is kept, while files unknown online are removed.
    const bool download =
        online && (!local || local->CourseID != online->CourseID || local->Version != online->Version);
    if (!download)
      aFileNames.removeAt(i);
  }
}
