// The user index and the user files. The first byte picks the reader:
//   bit 0 clear: the rest is the index file (its mirror gets the same bytes when bit 1 is set,
//                else stays empty). Users are looked up by local and online name, one found user
//                is written back and must then be found again.
//   bit 0 set:   the rest is a user file (put into the encrypted container first when bit 2 is
//                set). A user that reads is saved and must read again.
#include "kvFuzzSupport.h"

#include "foundation/uOSCommon_Paths.h"
#include "foundation/uSharedFiles.h"
#include "users/uUserLists.h"

#include <QBuffer>
#include <QFile>

#include <cstdlib>

namespace {

// 128 index blocks, or a user document with long preference texts.
constexpr qsizetype cMaxInput = 64 * 1024;

QString MirrorFile()
{
  return gPath.ResultsIndexFile();
}

void FuzzIndex(tUserFileListV61& aList, const QByteArray& aBytes, bool aMirror)
{
  FuzzCheck(FuzzWriteFile(gPath.UserIndexFile(), aBytes));
  FuzzCheck(FuzzWriteFile(MirrorFile(), aMirror ? aBytes : QByteArray()));
  (void)aList.HighestIndexedUserID();
  for (const auto& [account, name] : {std::pair<QString, QString>{QString(), QStringLiteral("anna")},
                                      std::pair<QString, QString>{QStringLiteral("school"), QStringLiteral("ben")},
                                      std::pair<QString, QString>{QString(), QStringLiteral("a")}}) {
    std::unique_ptr<tUserInfo> user(aList.SearchLoadIndexUser(account, name, nullptr));
    if (!user || user->UserID() < 1)
      continue;
    user->SetIndexDataChanged(true);
    if (!aList.SaveUserToIndexFile(*user, false, false))
      continue;  // an entry too large for a block (names of a damaged entry) is refused
    std::unique_ptr<tUserInfo> again(aList.SearchLoadIndexUser(account, name, nullptr));
    FuzzCheck(again != nullptr);
  }
}

void FuzzUserFile(tUserFileListV61& aList, const QByteArray& aBytes)
{
  tUserInfo user(2);
  aList.Add(&user);
  const QString file = aList.GetUserFilename(user);
  FuzzCheck(FuzzWriteFile(file, aBytes));
  if (aList.LoadUser(user) && user.FullyLoaded()) {
    FuzzCheck(aList.SaveUserMainFile(user, QString()));
    tUserInfo again(2);
    again.SetOwnerList(&aList);
    FuzzCheck(aList.LoadUser(again));
  }
  (void)aList.Extract(&user).release();
  QFile::remove(file);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* aArgc, char*** aArgv)
{
  FuzzInit(aArgc, aArgv);
  gPath.Init();
  tSharedFiles::SetRetryPauseMs(1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize)
{
  const QByteArray input = FuzzBytes(aData, aSize);
  if (input.isEmpty() || input.size() > cMaxInput)
    return 0;
  const auto mode = uint8_t(input[0]);
  tUserFileListV61 list(nullptr, gPath.UserIndexFile(), MirrorFile(), gPath.UsersFolder());
  if (mode & 1)
    FuzzUserFile(list, (mode & 4) ? FuzzEncrypted(input.mid(1)) : input.mid(1));
  else
    FuzzIndex(list, input.mid(1), (mode & 2) != 0);
  return 0;
}
