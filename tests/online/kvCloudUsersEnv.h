/*
 * A gtest fixture with a teacher logged in online, built in SetUp and undone in TearDown.
 * Subclasses override MakeSync to choose the synchroniser and ConfigureLoginUser to adjust the
 * login user. The credentials and API version are set on whatever MakeSync returns.
 */
#pragma once
// A teacher "ann" of account "acc" logged in online in a temporary data root, the fake service
// as the online address, the account's cached students and a synchroniser with the teacher's
// credentials. A fixture may make its own kind of synchroniser and give the login user more.
#include "online/uAsyncHTTP.h"
#include "online/uCloudSync.h"

#include "foundation/uOSCommon_Paths.h"
#include "kvFakeProgressGUI.h"
#include "support/kvFakeCloudService.h"
#include "support/kvRecordingDialogs.h"
#include "support/kvTempRoot.h"
#include "users/uCloudCacheUsers.h"
#include "users/uLogin.h"
#include "users/uLoginUser.h"
#include "users/uUserSettings.h"

#include <memory>

class tCloudUsersTest : public tTempRootTest
{
protected:
  void SetUp() override
  {
    tTempRootTest::SetUp();
    qputenv("KV_HTTP_LOOPBACK_ONLY", "1");
    gPath.Init();
    // Marked before the user lists are built; TearDown clears it again.
    gPath.SetCloudAccountLoggedIn(true, QStringLiteral("acc"), tCloudApiVersion::cavApi12);
    gUserSettings = std::make_unique<tUserSettings>();
    gAsyncHTTPManager = std::make_unique<tAsyncHTTPManager>();
    fService.AddUser(QStringLiteral("acc"), QStringLiteral("ann"), QStringLiteral("pw"), true);
    fService.InstallAsOnlineAddress();
    fUsers = std::make_unique<tMainUserFileList>(nullptr, gPath.UserIndexFile(), gPath.ResultsIndexFile(),
                                                 gPath.UsersFolder());
    // A fatal failure here ends SetUp, so the test body does not run.
    ASSERT_TRUE(fUsers->LogUserIn({}, QStringLiteral("ann"), {}, false));
    fUsers->LoginUser()->SetCloudUsername(QStringLiteral("ann"));
    // Runs after the cloud name is set and before the authentication becomes uaCloudOnline.
    ConfigureLoginUser(*fUsers->LoginUser());
    fUsers->LoginUser()->SetUserAuthentication(tUserAuthentication::uaCloudOnline);
    SetCloudSyncLocalUsers([this] { return fUsers.get(); });
    fCache = std::make_unique<tCloudCacheUsers>();
    fCache->LoadAccountUsers(QStringLiteral("acc"));
    SetCloudSyncCacheUsers([this] { return fCache.get(); });
    // SetUp runs after construction, so the virtual call reaches the subclass override.
    fSync = MakeSync();
    fSync->SetCloudCredentials(QStringLiteral("acc"), QStringLiteral("ann"), QStringLiteral("pw"));
    fSync->WebConnector().SetApiVersion(tCloudApiVersion::cavApi12);
  }
  void TearDown() override
  {
    fService.ReleaseHeld();
    fSync.reset();
    gAsyncHTTPManager.reset();
    SetCloudSyncCacheUsers(nullptr);
    SetCloudSyncLocalUsers(nullptr);
    fCache.reset();
    fUsers.reset();
    gUserSettings.reset();
    gPath.SetCloudAccountLoggedIn(false, {}, tCloudApiVersion::cavNotSet);
    tTempRootTest::TearDown();
  }
  // By default a synchroniser with no login-end or logout callbacks.
  virtual std::unique_ptr<tCloudSync> MakeSync() { return std::make_unique<tCloudSync>(nullptr, nullptr); }
  virtual void ConfigureLoginUser(tLoginUser& /*aUser*/) {}

  tFakeCloudService fService;
  tFakeProgressGUI fProgress;
  tRecordingDialogs fDialogs;
  std::unique_ptr<tMainUserFileList> fUsers;
  std::unique_ptr<tCloudCacheUsers> fCache;
  std::unique_ptr<tCloudSync> fSync;
};
