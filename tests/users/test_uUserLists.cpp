/*
 * Tests the V6.1 user file list: an index of 512-byte CRC-checked blocks with a mirror copy, one
 * file per user, lookup by local or online name, repair of the index from the mirror, deletion and
 * ID allocation. The helpers lay out index entries by hand, so the reader can be checked against
 * known bytes and the writer's output compared byte for byte. Each fixture test starts from a
 * fresh temporary root with gPath and gFileCommonV7 reset, and builds a list bound to the index
 * file, the mirror and the users folder.
 */
#include "users/uUserLists.h"

#include "foundation/uOSCommon_Paths.h"
#include "foundation/uSharedFiles.h"
#include "support/kvReports.h"
#include "support/kvShortRetryPause.h"
#include "support/kvTempRoot.h"
#include "support/kvWarnCatcher.h"
#include "users/uFileCommon.h"
#include "users/uUserSettings.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <zlib.h>

namespace {

// The little-endian primitives of a hand-laid index entry.
void PutU16(QByteArray& aBytes, uint16_t aValue)
{
  // Low byte first: 0x0102 appends 0x02 and then 0x01.
  aBytes.append(char(aValue & 0xFF));
  aBytes.append(char(aValue >> 8));
}
void PutI32(QByteArray& aBytes, int32_t aValue)
{
  // Shifting the unsigned copy keeps the bytes well defined for negative values: -1 gives four
  // 0xFF bytes.
  const auto v = uint32_t(aValue);
  for (int i = 0; i < 4; ++i)
    aBytes.append(char((v >> (8 * i)) & 0xFF));
}
void PutStr(QByteArray& aBytes, const QByteArray& aUtf8)
{
  // The length prefix counts UTF-8 bytes, not characters: "M\xC3\xBCller" is prefixed with 7,
  // although it has six characters.
  PutU16(aBytes, uint16_t(aUtf8.size()));
  aBytes.append(aUtf8);
}
// A used block around aEntry, its CRC-32 computed by zlib.
QByteArray Block(const QByteArray& aEntry, uint16_t aCount = 1)
{
  // Layout: a 16-bit entry count, a 16-bit zero, the entry, zero padding to 508 bytes, then the
  // CRC as a little-endian 32-bit value, 512 bytes in all. An entry of up to 504 bytes fits.
  QByteArray block;
  PutU16(block, aCount);
  PutU16(block, 0);
  block.append(aEntry);
  block.append(QByteArray(508 - block.size(), '\0'));
  // The CRC covers exactly the first 508 bytes. Flipping any bit in them makes it mismatch, which
  // the damaged-block test uses to force the mirror fallback.
  const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(block.constData()), 508);
  PutI32(block, int32_t(uint32_t(crc)));
  return block;
}

class tUserListsTest : public tTempRootTest
{
protected:
  void SetUp() override
  {
    tTempRootTest::SetUp();
    gPath.Init();
    // Reset here, so that no test sees common-file state left by an earlier one.
    gFileCommonV7.Reset();
    fList = std::make_unique<tUserFileListV61>(nullptr, gPath.UserIndexFile(), MirrorFile(), gPath.UsersFolder());
  }
  void TearDown() override
  {
    fList.reset();
    tTempRootTest::TearDown();
  }
  // The mirror of the user index lives at the path gPath gives for the results index.
  static QString MirrorFile() { return gPath.ResultsIndexFile(); }

  // A new local user, saved (new id, index, mirror, user file).
  tUserInfo* NewUser(const QString& aName, const QString& aFirst = QStringLiteral("Ann"),
                     const QString& aLast = QStringLiteral("Lee"))
  {
    auto* user = new tUserInfo();
    user->SetLocalUsername(aName);
    user->SetFirstname(aFirst);
    user->SetLastname(aLast);
    // Fully loaded and index-changed, so SaveToFile writes both the user file and its index entry,
    // which the tests then read back through the index.
    user->SetFullyLoaded(true);
    user->SetIndexDataChanged(true);
    fList->Add(user);
    EXPECT_TRUE(user->SaveToFile());
    return user;
  }

  tShortRetryPause fPause;
  std::unique_ptr<tUserFileListV61> fList;
};

// The ID is padded to at least three digits and never cut: 1234 gives User1234.da6.
TEST(UserFileName, PadsTheIdToThreeDigits)
{
  EXPECT_EQ(UserFileNameForID(7), "User007.da6");
  EXPECT_EQ(UserFileNameForID(42), "User042.da6");
  EXPECT_EQ(UserFileNameForID(100), "User100.da6");
  EXPECT_EQ(UserFileNameForID(1234), "User1234.da6");
}

TEST_F(tUserListsTest, AHandLaidBlockIsFoundByLocalAndOnlineName)
{
  // Two entries: a local user 7 and an online user 9 of account "school", enrolled in class 3.
  QByteArray local;
  // Entry order as read: id, access byte, local name, account name, online name, int32 marker,
  // class count, class IDs, first name, last name, a final access byte. The expectations below
  // read the first access byte as the local access and the last one as the online access.
  PutI32(local, 7);
  local.append(char(5));  // xsProUser
  PutStr(local, "anna");
  PutStr(local, "");
  PutStr(local, "");
  PutI32(local, 0);  // marker
  PutI32(local, 0);  // no classes
  PutStr(local, "Anna");
  PutStr(local, "M\xC3\xBCller");
  local.append(char(1));
  QByteArray online;
  PutI32(online, 9);
  online.append(char(4));
  PutStr(online, "");
  PutStr(online, "school");
  PutStr(online, "ben");
  PutI32(online, 0);
  PutI32(online, 1);
  PutI32(online, 3);
  PutStr(online, "Ben");
  PutStr(online, "Ode");
  online.append(char(2));  // xsTeacher
  ASSERT_TRUE(WriteFileBytes(gPath.UserIndexFile(), Block(local) + Block(online)));

  // The local name matches regardless of case, and an empty account means a local user. A user
  // read from the index alone is neither fully loaded nor index-changed. With a null target the
  // search returns a new object, which the test owns through unique_ptr.
  std::unique_ptr<tUserInfo> anna(fList->SearchLoadIndexUser({}, "ANNA", nullptr));
  ASSERT_NE(anna, nullptr);
  EXPECT_EQ(anna->UserID(), 7);
  EXPECT_EQ(anna->LocalAccess(), tUserAccess::xsProUser);
  EXPECT_EQ(anna->FirstLastName(), QString::fromUtf8("Anna M\xC3\xBCller"));
  EXPECT_FALSE(anna->IndexDataChanged());
  EXPECT_FALSE(anna->FullyLoaded());
  EXPECT_EQ(anna->OwnerList(), fList.get());

  // Account and online name both match regardless of case. An online user is found neither by
  // local name alone nor under another account.
  std::unique_ptr<tUserInfo> ben(fList->SearchLoadIndexUser("School", "Ben", nullptr));
  ASSERT_NE(ben, nullptr);
  EXPECT_EQ(ben->UserID(), 9);
  EXPECT_EQ(ben->CloudAccess(), tUserAccess::xsTeacher);
  EXPECT_TRUE(ben->Classes().IsEnrolled(3));
  EXPECT_EQ(fList->SearchLoadIndexUser({}, "ben", nullptr), nullptr);
  EXPECT_EQ(fList->SearchLoadIndexUser("other", "ben", nullptr), nullptr);

  // What the writer makes of user 7 is the same block, byte for byte.
  QBuffer written;
  written.open(QIODevice::WriteOnly);
  anna->SetIndexDataChanged(true);
  QBuffer entry;
  entry.open(QIODevice::WriteOnly);
  // SaveToIndexStream returns the entry length, which equals the hand-laid length. WriteIndexUser
  // wraps the entry in a block equal to Block(local), CRC included.
  EXPECT_EQ(anna->SaveToIndexStream(entry), local.size());
  ASSERT_TRUE(fList->WriteIndexUser(written, entry.data(), false));
  EXPECT_EQ(written.data(), Block(local));
}

TEST_F(tUserListsTest, AnEntryOfTheOlderLayoutIsReadAndMarkedChanged)
{
  // No marker: the class list follows the names directly, then one value that is dropped.
  QByteArray older;
  PutI32(older, 12);
  older.append(char(1));
  PutStr(older, "carl");
  PutStr(older, "");
  PutStr(older, "");
  // A positive value where the marker would be is taken as the class count, so this entry is read
  // as the older layout.
  PutI32(older, 2);  // two classes (positive: no marker)
  PutI32(older, 4);
  PutI32(older, 5);
  PutI32(older, 77);  // dropped
  PutStr(older, "Carl");
  PutStr(older, "Ray");
  older.append(char(1));
  ASSERT_TRUE(WriteFileBytes(gPath.UserIndexFile(), Block(older)));
  std::unique_ptr<tUserInfo> carl(fList->SearchLoadIndexUser({}, "carl", nullptr));
  ASSERT_NE(carl, nullptr);
  EXPECT_EQ(carl->UserID(), 12);
  EXPECT_EQ(carl->Classes().ClassIDs(), (std::vector<int32_t>{4, 5}));
  EXPECT_EQ(carl->Lastname(), "Ray");
  // Reading the older layout flags the user as index-changed.
  EXPECT_TRUE(carl->IndexDataChanged());
}

TEST_F(tUserListsTest, Entries504BytesLongSaveAnd505AreRefused)
{
  // 24 fixed bytes + local name (1) + first + last name.
  tReports reports;
  // 24 fixed bytes, plus 1 for the local name, plus 240 + 239 for the names, gives 504, the most a
  // block holds. The next user's 240 + 240 gives 505.
  auto* fits = new tUserInfo();
  fits->SetLocalUsername("a");
  fits->SetFirstname(QString(240, 'f'));
  fits->SetLastname(QString(239, 'l'));
  fits->SetFullyLoaded(true);
  fits->SetIndexDataChanged(true);
  fList->Add(fits);
  EXPECT_TRUE(fits->SaveToFile());
  EXPECT_TRUE(QFileInfo::exists(fList->GetUserFilename(*fits)));

  auto* tooLong = new tUserInfo();
  tooLong->SetLocalUsername("b");
  tooLong->SetFirstname(QString(240, 'f'));
  tooLong->SetLastname(QString(240, 'l'));
  tooLong->SetFullyLoaded(true);
  tooLong->SetIndexDataChanged(true);
  fList->Add(tooLong);
  // Drains anything reported by the first save, so the check below sees only the refusal.
  reports.Take();
  EXPECT_FALSE(tooLong->SaveToFile());
  EXPECT_FALSE(QFileInfo::exists(fList->GetUserFilename(*tooLong)));
  EXPECT_TRUE(reports.Take().join('\n').contains("Size of name or username is too big"));
  // After the refusal, the index and the mirror still hold only the first user's single block.
  EXPECT_EQ(QFileInfo(gPath.UserIndexFile()).size(), 512);
  EXPECT_EQ(QFileInfo(MirrorFile()).size(), 512);
}

TEST_F(tUserListsTest, UsersSaveLoadAndAreFoundByLocalName)
{
  tUserInfo* anna = NewUser("Anna");
  const int32_t id = anna->UserID();
  // A new user never gets an ID below 2.
  EXPECT_GE(id, 2);
  anna->SetEmail("anna@example.org");
  ASSERT_TRUE(anna->SaveToFile());
  EXPECT_EQ(QFileInfo(fList->GetUserFilename(*anna)).fileName(), UserFileNameForID(id));

  tUserInfo copy;
  // With a target object, the search fills it and returns that same pointer. Only ReLoadFromFile
  // reads the rest, such as the email, from the user file.
  ASSERT_EQ(fList->SearchLoadIndexUser({}, "anna", &copy), &copy);
  EXPECT_EQ(copy.UserID(), id);
  EXPECT_TRUE(copy.ReLoadFromFile());
  EXPECT_EQ(copy.Email(), "anna@example.org");
  EXPECT_TRUE(copy.FullyLoaded());

  // An index entry without a file leaves a usable user with its defaults.
  QFile::remove(fList->GetUserFilename(*anna));
  tUserInfo orphan;
  ASSERT_NE(fList->SearchLoadIndexUser({}, "anna", &orphan), nullptr);
  // The reload fails, yet the user still counts as fully loaded.
  EXPECT_FALSE(orphan.ReLoadFromFile());
  EXPECT_TRUE(orphan.FullyLoaded());
}

TEST_F(tUserListsTest, ANewEntryAfterACutShortTailStaysInStep)
{
  tWarnCatcher warnings;
  NewUser("anna");
  QByteArray index = ReadFileBytes(gPath.UserIndexFile());
  // 512 bytes of index plus a 100-byte tail. Ben's block is written at offset 512 over that tail,
  // so the file ends at 1024 bytes, and the warning names the 100 stray bytes.
  ASSERT_TRUE(WriteFileBytes(gPath.UserIndexFile(), index + QByteArray(100, 'x')));
  tUserInfo* ben = NewUser("ben");
  EXPECT_EQ(QFileInfo(gPath.UserIndexFile()).size(), 1024);
  EXPECT_TRUE(warnings.Contains("100 bytes after the last whole block"));
  std::unique_ptr<tUserInfo> found(fList->SearchLoadIndexUser({}, "ben", nullptr));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->UserID(), ben->UserID());
}

TEST_F(tUserListsTest, APlainUserFileIsReadToo)
{
  tUserInfo* anna = NewUser("anna");
  // The user file is overwritten with plain XML text, which ReLoadFromFile also accepts.
  ASSERT_TRUE(WriteFileBytes(fList->GetUserFilename(*anna),
                             "<user apiversion=\"1.2\"><username>anna</username><email>a@example.org</email></user>"));
  tUserInfo copy;
  ASSERT_NE(fList->SearchLoadIndexUser({}, "anna", &copy), nullptr);
  EXPECT_TRUE(copy.ReLoadFromFile());
  EXPECT_EQ(copy.Email(), "a@example.org");
}

TEST_F(tUserListsTest, ADamagedIndexBlockIsRepairedFromTheMirror)
{
  tUserInfo* anna = NewUser("anna");
  QByteArray index = ReadFileBytes(gPath.UserIndexFile());
  ASSERT_EQ(index.size(), 512);
  // Byte 20 lies inside anna's entry, which starts at offset 4. Flipping one bit there breaks the
  // block's CRC.
  index[20] = char(index[20] ^ 0x40);
  ASSERT_TRUE(WriteFileBytes(gPath.UserIndexFile(), index));

  std::unique_ptr<tUserInfo> found(fList->SearchLoadIndexUser({}, "anna", nullptr));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->UserID(), anna->UserID());
  // The damaged block stays, a good one is appended, and the next search needs no mirror.
  const QByteArray repaired = ReadFileBytes(gPath.UserIndexFile());
  ASSERT_EQ(repaired.size(), 1024);
  // The search kept the damaged block and appended a good copy from the mirror at offset 512.
  EXPECT_EQ(repaired.left(512), index);
  QFile::remove(MirrorFile());
  std::unique_ptr<tUserInfo> again(fList->SearchLoadIndexUser({}, "anna", nullptr));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->UserID(), anna->UserID());

  // A save rewrites the good block in place.
  anna->SetLastname("Berg");
  anna->SetIndexDataChanged(true);
  ASSERT_TRUE(anna->SaveToFile());
  // The size stays 1024, so the save rewrote the appended good block rather than adding a third
  // one.
  EXPECT_EQ(QFileInfo(gPath.UserIndexFile()).size(), 1024);
}

TEST_F(tUserListsTest, AnOnlineUserRepairedFromTheMirrorKeepsItsOnlineNames)
{
  auto* ben = new tUserInfo();
  ben->SetCloudAccountname("school");
  ben->SetCloudUsername("ben");
  ben->SetOption(tUserOption::uoIsCloudUser, true);
  ben->SetFullyLoaded(true);
  ben->SetIndexDataChanged(true);
  fList->Add(ben);
  ASSERT_TRUE(ben->SaveToFile());
  // With the index emptied, only the mirror holds ben. The first search repairs the index from it,
  // and the second search succeeds after the mirror is gone, found again by account and online
  // name.
  ASSERT_TRUE(WriteFileBytes(gPath.UserIndexFile(), QByteArray()));
  std::unique_ptr<tUserInfo> fromMirror(fList->SearchLoadIndexUser("school", "ben", nullptr));
  ASSERT_NE(fromMirror, nullptr);
  QFile::remove(MirrorFile());
  std::unique_ptr<tUserInfo> repaired(fList->SearchLoadIndexUser("school", "ben", nullptr));
  ASSERT_NE(repaired, nullptr);
  EXPECT_EQ(repaired->UserID(), ben->UserID());
}

TEST_F(tUserListsTest, FindLocalUsernameTakesTheLastMatchAndSortIsByName)
{
  tUserMemoryList list(true);
  auto add = [&list](const QString& aName, const QString& aFull) {
    auto* user = new tUserInfo();
    user->SetLocalUsername(aName);
    user->SetFirstLastName(aFull);
    list.Add(user);
    return user;
  };
  add("zed", "zoe Zett");
  tUserInfo* first = add("Sam", "Sam Bell");
  tUserInfo* second = add("sam", "adam Ash");
  // Lookup ignores case and returns the last match added, so "SAM" finds the "sam" entry and not
  // "Sam".
  EXPECT_EQ(list.FindLocalUsername("SAM"), second);
  EXPECT_NE(list.FindLocalUsername("SAM"), first);
  list.Sort();
  // "adam Ash" is sorted before "Sam Bell", so the order is not a case-sensitive comparison of the
  // full names.
  EXPECT_EQ(list[0], second);
  EXPECT_EQ(list[1], first);
}

TEST_F(tUserListsTest, DeletingAUserRemovesEverythingOfIt)
{
  tUserInfo* anna = NewUser("anna");
  tUserInfo* ben = NewUser("ben");
  const int32_t id = anna->UserID();
  // A settings file and a results file exist for the ID, so the test can check that deletion
  // removes both, and the users folder then holds only ben's file.
  tUserSettings settings;
  ASSERT_TRUE(settings.SaveToFile(id));
  const QString results = gPath.GetResultsFile(id);
  ASSERT_TRUE(WriteFileBytes(results, "r"));
  const QString userFile = fList->GetUserFilename(*anna);

  ASSERT_TRUE(fList->DeleteUser(anna));
  EXPECT_EQ(fList->Count(), 1);
  EXPECT_FALSE(QFileInfo::exists(userFile));
  EXPECT_FALSE(QFileInfo::exists(results));
  EXPECT_EQ(QDir(gPath.UsersFolder()).entryList(QDir::Files).size(), 1);
  EXPECT_EQ(fList->SearchLoadIndexUser({}, "anna", nullptr), nullptr);
  std::unique_ptr<tUserInfo> stillThere(fList->SearchLoadIndexUser({}, "ben", nullptr));
  ASSERT_NE(stillThere, nullptr);
  EXPECT_EQ(stillThere->UserID(), ben->UserID());
  tUserSettings reloaded;
  EXPECT_FALSE(reloaded.LoadFromFile(id));
}

TEST_F(tUserListsTest, AUserWhoseFileIsMissingIsDeletedCompletely)
{
  tUserInfo* anna = NewUser("anna");
  const int32_t id = anna->UserID();
  const QString results = gPath.GetResultsFile(id);
  ASSERT_TRUE(WriteFileBytes(results, "r"));
  ASSERT_TRUE(QFile::remove(fList->GetUserFilename(*anna)));
  // A missing user file does not stop the deletion: the results file and the index entry still go.
  EXPECT_TRUE(fList->DeleteUser(anna));
  EXPECT_EQ(fList->Count(), 0);
  EXPECT_FALSE(QFileInfo::exists(results));
  EXPECT_EQ(fList->SearchLoadIndexUser({}, "anna", nullptr), nullptr);
}

TEST_F(tUserListsTest, AFailedDeletionLeavesTheUserWhole)
{
  tWarnCatcher warnings;
  tUserInfo* anna = NewUser("anna");
  const int32_t id = anna->UserID();
  const QString userFile = fList->GetUserFilename(*anna);
  const QString results = gPath.GetResultsFile(id);
  ASSERT_TRUE(WriteFileBytes(results, "r"));
  const QByteArray userBytes = ReadFileBytes(userFile);
  // The index lost the entry (the mirror still has it): the deletion fails with the warning.
  ASSERT_TRUE(WriteFileBytes(gPath.UserIndexFile(), QByteArray()));
  EXPECT_FALSE(fList->DeleteUser(anna));
  EXPECT_TRUE(warnings.Contains("Deleting users, but user was not found in Index file"));
  EXPECT_EQ(fList->Count(), 1);
  EXPECT_EQ(ReadFileBytes(userFile), userBytes);
  EXPECT_EQ(ReadFileBytes(results), "r");
  EXPECT_EQ(QDir(gPath.UsersFolder()).entryList(QDir::Files).size(), 1);
  // This search also repairs the index from the mirror, so the entry is back in the index for the
  // second deletion.
  std::unique_ptr<tUserInfo> fromMirror(fList->SearchLoadIndexUser({}, "anna", nullptr));
  EXPECT_NE(fromMirror, nullptr);

  // Missing from the mirror only, the deletion succeeds.
  ASSERT_TRUE(WriteFileBytes(MirrorFile(), QByteArray()));
  EXPECT_TRUE(fList->DeleteUser(anna));
  EXPECT_FALSE(QFileInfo::exists(userFile));
}

TEST_F(tUserListsTest, AFailedWriteOfTheUserFileIsAFailureAndKeepsTheOldFile)
{
  tReports reports;
  tUserInfo* anna = NewUser("anna");
  const QString userFile = fList->GetUserFilename(*anna);
  const QByteArray before = ReadFileBytes(userFile);
  QString error;
  // While another safe-write handle holds the user file, SaveUserMainFile fails. The file keeps
  // its old bytes, and the report names the user by the default full name NewUser gave.
  auto holder = tSafeWriteFile::Create(userFile, false, error);  // another writer holds the file
  ASSERT_NE(holder, nullptr) << error.toStdString();
  anna->SetEmail("changed@example.org");
  EXPECT_FALSE(fList->SaveUserMainFile(*anna, QString()));
  holder.reset();
  EXPECT_EQ(ReadFileBytes(userFile), before);
  const QString reported = reports.Take().join('\n');
  EXPECT_TRUE(reported.contains("Ann Lee")) << reported.toStdString();
}

TEST_F(tUserListsTest, ANewUserGetsTheNextIdAboveTheIndexedOnes)
{
  tUserInfo* anna = NewUser("anna");
  tUserInfo* ben = NewUser("ben");
  // A new ID is one above the highest ID in the index.
  EXPECT_EQ(ben->UserID(), anna->UserID() + 1);
  EXPECT_EQ(fList->HighestIndexedUserID(), ben->UserID());
}

}  // namespace
