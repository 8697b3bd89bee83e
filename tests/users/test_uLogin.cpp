/*
 * Tests login through tMainUserFileList: the automatic login of the operating-system user on first
 * start, local logins with case-sensitive passwords, offline logins of stored online users of the
 * account "school", and the cloud and teacher modes. Each test resets gPath and gFileCommonV7
 * after the base set-up and builds a list from gPath's index files and users folder. TearDown
 * undoes the global state a test may change: the OS user-name hook and the cloud account login.
 * Replacing the list with NewList simulates a restart that reads the files the previous list
 * wrote.
 */
#include "users/uLogin.h"

#include "foundation/uOSCommon_OS.h"
#include "foundation/uOSCommon_Paths.h"
#include "support/kvReports.h"
#include "support/kvShortRetryPause.h"
#include "support/kvTempRoot.h"
#include "users/uFileCommon.h"

#include <QFileInfo>
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

namespace {

class tLoginTest : public tTempRootTest
{
protected:
  void SetUp() override
  {
    // The base set-up runs before the path and file globals are reset and before the list is built
    // from gPath's files.
    tTempRootTest::SetUp();
    gPath.Init();
    gFileCommonV7.Reset();
    fList = NewList();
  }
  void TearDown() override
  {
    // The list is released before the globals it was built on are reset.
    fList.reset();
    // Clears the hook AnEmptySystemFullNameFallsBackToTheUserName installs, so later tests read
    // the real OS names again.
    tMainUserFileList::fOSUserNameProvider = nullptr;
    gPath.SetCloudAccountLoggedIn(false, {}, tCloudApiVersion::cavNotSet);
    tTempRootTest::TearDown();
  }
  static std::unique_ptr<tMainUserFileList> NewList()
  {
    // A null parent; because the three paths come from gPath, a second list reads what the first
    // one saved.
    return std::make_unique<tMainUserFileList>(nullptr, gPath.UserIndexFile(), gPath.ResultsIndexFile(),
                                               gPath.UsersFolder());
  }
  // Stores an online user of account "school" the way the online-service client does.
  void StoreOnlineUser(const QString& aName, const QString& aOnlinePassword)
  {
    tLoginUser user(true, nullptr);
    user.SetCloudAccountname("school");
    user.SetCloudUsername(aName);
    user.SetOption(tUserOption::uoIsCloudUser, true);
    user.SetLocalAccess(tUserAccess::xsNotLocked);
    // An empty aOnlinePassword stores a user with no online password, which any checked offline
    // login then refuses.
    user.SetCloudPassword(aOnlinePassword);
    user.SetIndexDataChanged(true);
    // ASSERT in a void helper only returns from the helper; the calling test goes on but is marked
    // failed.
    ASSERT_TRUE(fList->SaveNewCloudLoginUser(user));
  }

  tShortRetryPause fPause;
  tReports fReports;
  std::unique_ptr<tMainUserFileList> fList;
};

TEST_F(tLoginTest, TheFirstStartCreatesTheSystemUserAndLogsItIn)
{
  // The expected names are read here from the password database entry of the effective user.
  passwd* entry = getpwuid(geteuid());
  ASSERT_NE(entry, nullptr);
  const QString logon = QString::fromLocal8Bit(entry->pw_name);
  QString gecos = QString::fromLocal8Bit(entry->pw_gecos ? entry->pw_gecos : "");
  // Only the GECOS part before the first comma is the full name, e.g. "A B,room 4" gives "A B";
  // with no comma the whole field is kept.
  gecos = gecos.left(gecos.indexOf(',') < 0 ? gecos.size() : gecos.indexOf(','));

  fList->PerformLocalAutoLogin();
  tLoginUser* user = fList->LoginUser();
  ASSERT_NE(user, nullptr);
  // The login name is stored lower-cased, and this first user gets pro-user access.
  EXPECT_EQ(user->LocalUsername(), logon.toLower());
  EXPECT_EQ(user->LocalAccess(), tUserAccess::xsProUser);
  // An empty full name falls back to the login name.
  EXPECT_EQ(user->FirstLastName().trimmed(), gecos.trimmed().isEmpty() ? logon : gecos.trimmed());
  EXPECT_EQ(user->UserAuthentication(), tUserAuthentication::uaLocal);
  EXPECT_TRUE(QFileInfo::exists(fList->GetUserFilename(*user)));
  ASSERT_NE(gResultsLoginUser, nullptr);
  EXPECT_EQ(gResultsLoginUser->LoadedUserID(), user->UserID());
  EXPECT_FALSE(fList->CloudMode());

  // The next start finds that user again.
  const int32_t id = user->UserID();
  // After the restart the user must be found in the saved index rather than created again, so its
  // ID stays the same.
  fList = NewList();
  fList->PerformLocalAutoLogin();
  ASSERT_NE(fList->LoginUser(), nullptr);
  EXPECT_EQ(fList->LoginUser()->UserID(), id);
}

TEST_F(tLoginTest, AnEmptySystemFullNameFallsBackToTheUserName)
{
  // Asked for the full name, the hook returns empty; otherwise it returns the login name "Robin".
  tMainUserFileList::fOSUserNameProvider = [](bool aFullName) {
    return aFullName ? QString() : QStringLiteral("Robin");
  };
  fList->PerformLocalAutoLogin();
  ASSERT_NE(fList->LoginUser(), nullptr);
  EXPECT_EQ(fList->LoginUser()->LocalUsername(), "robin");
  EXPECT_EQ(fList->LoginUser()->Firstname(), "Robin");
}

TEST_F(tLoginTest, LocalPasswordsAreCaseSensitiveAndALoginKeepsOneItemPerUser)
{
  // With the last argument false no password is checked, so a new local user is created and logged
  // in.
  ASSERT_TRUE(fList->LogUserIn({}, "kim", {}, false));
  tLoginUser* kim = fList->LoginUser();
  kim->SetPassword("Secret");
  ASSERT_TRUE(kim->SaveToFile());

  // A password of the wrong case fails and also leaves no user logged in, neither in the list nor
  // in the results.
  EXPECT_FALSE(fList->LogUserIn({}, "kim", "secret", true));
  EXPECT_EQ(fList->LoginUser(), nullptr);
  EXPECT_EQ(gResultsLoginUser, nullptr);
  // The user name matches regardless of case, unlike the password; logging the same user in again
  // keeps one item.
  EXPECT_TRUE(fList->LogUserIn({}, "KIM", "Secret", true));
  EXPECT_TRUE(fList->LogUserIn({}, "kim", "Secret", true));
  EXPECT_EQ(fList->Count(), 1);
  EXPECT_EQ(fList->LoginUser()->Password(), "Secret");
}

TEST_F(tLoginTest, AnOnlineUserWithoutStoredOnlinePasswordIsRefusedOffline)
{
  gPath.SetCloudAccountLoggedIn(true, "school", tCloudApiVersion::cavApi12);
  StoreOnlineUser("nia", QString());
  StoreOnlineUser("ola", "pw1");

  // Never logged in online here: nothing to check the password against.
  EXPECT_FALSE(fList->LogUserIn("school", "nia", "anything", true));
  EXPECT_FALSE(fList->CheckLogUserIn("school", "nia", "anything"));
  // Picking up the stored copy without a check still works (the online login does it).
  EXPECT_TRUE(fList->LogUserIn("school", "nia", {}, false));

  // Online passwords are case-sensitive, and an empty one is refused.
  EXPECT_FALSE(fList->LogUserIn("school", "ola", "PW1", true));
  EXPECT_FALSE(fList->CheckLogUserIn("school", "ola", ""));
  // Account and user names match regardless of case.
  EXPECT_TRUE(fList->CheckLogUserIn("School", "OLA", "pw1"));
  EXPECT_TRUE(fList->LogUserIn("school", "ola", "pw1", true));
  // A login from the stored copy counts as offline cloud authentication and switches the list to
  // cloud mode.
  EXPECT_EQ(fList->LoginUser()->UserAuthentication(), tUserAuthentication::uaCloudOffline);
  EXPECT_TRUE(fList->CloudMode());

  // An online user without stored copy cannot log in offline.
  EXPECT_FALSE(fList->LogUserIn("school", "pat", "x", true));
  EXPECT_EQ(fList->LoginUser(), nullptr);
}

TEST_F(tLoginTest, CloudModeAndTeacherMode)
{
  EXPECT_FALSE(fList->CloudMode());
  EXPECT_FALSE(MainUserListCloudMode());
  tLoginUser user(true, nullptr);
  user.SetCloudAccountname("school");
  user.SetCloudUsername("tess");
  user.SetCloudAccess(tUserAccess::xsTeacher);
  user.SetCloudPassword("pw");
  user.SetOption(tUserOption::uoIsCloudUser, true);
  user.SetIndexDataChanged(true);
  ASSERT_TRUE(fList->SaveNewCloudLoginUser(user));
  EXPECT_TRUE(fList->CloudMode());
  EXPECT_TRUE(MainUserListCloudMode());
  // Saving the cloud user switches to cloud mode, but it is not counted among the list's items.
  EXPECT_EQ(fList->Count(), 0);

  ASSERT_TRUE(fList->LogUserIn("school", "tess", "pw", true));
  EXPECT_TRUE(fList->IsUserTeacher());
  EXPECT_TRUE(fList->TeacherMode());
  // A local user logged in afterwards ends teacher mode.
  ASSERT_TRUE(fList->LogUserIn({}, "lou", {}, false));
  EXPECT_FALSE(fList->TeacherMode());
}

}  // namespace
