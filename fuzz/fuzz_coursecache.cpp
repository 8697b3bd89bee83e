// The online course caches' CSV files. The first byte picks the file (even: the online list's
// "CourseList.csv", odd: the local list's "CourseListLocal.csv"); the rest is the file. A list
// that was loaded (wholly or up to a bad line) is saved, and loading that file again must give
// the same items and succeed. The look-ups must find what the list holds.
#include "kvFuzzSupport.h"

#include "foundation/uOSCommon_Paths.h"
#include "online/uCloudCourseCache.h"

#include <QDir>

namespace {

// Far more than an account's course lists hold; the reader's own bound is 16 MiB.
constexpr qsizetype cMaxInput = 1 << 20;
const QString cAccount = QStringLiteral("fuzz");

void LogIn()
{
  if (gPath.CloudAccountName() == cAccount)
    return;
  gPath.SetCloudAccountLoggedIn(true, cAccount, tCloudApiVersion::cavApi12);
  QDir().mkpath(gPath.GetCloudCacheFolderPath());
  // Downloaded course files, so that local items of these names stay.
  for (const char* name : {"a.tut", "b.tut", "Scales, major.tut"})
    FuzzWriteFile(gPath.GetCloudCacheFilePath(QString::fromLatin1(name)), "tut");
}

std::vector<tCourseListItem> ItemsOf(const tCloudCoursesCacheList& aList)
{
  std::vector<tCourseListItem> items;
  for (int i = 0; i < aList.Count(); ++i)
    items.push_back(*aList.Items(i));
  return items;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* aArgc, char*** aArgv)
{
  FuzzInit(aArgc, aArgv);
  LogIn();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
{
  const QByteArray input = FuzzBytes(aData, aSize);
  if (input.isEmpty() || input.size() > cMaxInput)
    return 0;
  LogIn();
  tCloudCourseCache cache;
  tCloudCoursesCacheList& list =
      (uint8_t(input[0]) & 1) == 0 ? static_cast<tCloudCoursesCacheList&>(cache.OnlineList()) : cache.LocalList();
  if (!FuzzWriteFile(list.CacheFilePath(), input.mid(1)))
    return 0;
  const bool loaded = list.LoadFromCache();
  FuzzCheck(loaded == list.HasBeenLoaded());
  const std::vector<tCourseListItem> items = ItemsOf(list);

  for (const tCourseListItem& item : items) {
    const tCourseListItem* byName = list.GetCourse(item.Filename);
    FuzzCheck(item.Filename.isEmpty() ? byName == nullptr : byName && byName->Filename == item.Filename);
    const tCourseListItem* byID = list.GetCourse(item.CourseID);
    FuzzCheck(item.CourseID == 0 ? byID == nullptr : byID && byID->CourseID == item.CourseID);
  }
  FuzzCheck(list.GetAsIDFilenameList().size() <= items.size());
  QStringList names;
  for (const tCourseListItem& item : items)
    names << item.Filename;
  cache.RemoveCoursesNotToDownload(names);
  FuzzCheck(names.size() <= qsizetype(items.size()));

  FuzzCheck(list.SaveToCache());
  FuzzCheck(ItemsOf(list) == items);
  tCloudCourseCache again;
  tCloudCoursesCacheList& reread =
      (uint8_t(input[0]) & 1) == 0 ? static_cast<tCloudCoursesCacheList&>(again.OnlineList()) : again.LocalList();
  FuzzCheck(reread.LoadFromCache());
  FuzzCheck(ItemsOf(reread) == items);
  return 0;
}
