// The online-account user cache: a page of the service's user list is applied to the cache
// (students created, read in cloud form, written to their cache files, deleted when inactive),
// then the cache is read back from its files, which must give the same students.
#include "kvFuzzSupport.h"

#include "foundation/uOSCommon_Paths.h"
#include "foundation/uSharedFiles.h"
#include "users/uCloudCacheUsers.h"

#include <QBuffer>

#include <cstdlib>

namespace {

// A page of the user list holds a few hundred users.
constexpr qsizetype cMaxInput = 256 * 1024;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* aArgc, char*** aArgv)
{
  FuzzInit(aArgc, aArgv);
  gPath.Init();
  gPath.SetCloudAccountLoggedIn(true, QStringLiteral("fuzz"), tCloudApiVersion::cavApi12);
  SetMainUserListCloudModeProvider([] { return true; });
  tSharedFiles::SetRetryPauseMs(1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
{
  QByteArray input = FuzzBytes(aData, aSize);
  if (input.size() > cMaxInput)
    return 0;
  tCloudCacheUsers cache;
  cache.LoadAccountUsers(QStringLiteral("fuzz"));
  cache.ClearAccountCache();
  QBuffer page(&input);
  page.open(QIODevice::ReadOnly);
  int total = 0;
  (void)cache.PreprocessCloudXMLList(page, total);
  page.seek(0);
  (void)cache.UpdateUsersFromCloudXMLList(tCloudApiVersion::cavApi12, page, 100000);
  tCloudCacheUsers reread;
  reread.LoadAccountUsers(QStringLiteral("fuzz"));
  FuzzCheck(reread.LastSyncServertime() == cache.LastSyncServertime());
  for (int i = 0; i < cache.Count(); ++i) {
    const tCloudCacheUser* user = cache.GetItem(i);
    const tCloudCacheUser* again = reread.FindUsername(user->CloudUsername());
    FuzzCheck(again != nullptr);
    FuzzCheck(again->UserID() == user->UserID());
  }
  tCloudFilteredUsers filtered;
  filtered.FilterList(reread, -1);
  (void)filtered.GetFullNamesListStr();
  return 0;
}
