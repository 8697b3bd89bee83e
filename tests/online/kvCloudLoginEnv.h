/*
 * A gtest fixture whose SetUp installs the globals and fakes a login needs, and whose TearDown
 * undoes them. A test starts a login through fSync with StartManualLogin and then calls
 * WaitForLoginEnd, or calls LoginManually to do both. Each login's caller event appends to
 * fCallerResults, and fSync's two callbacks append to fEnds and fLogouts. The secret store, fake
 * service, progress dialog and dialog presenter are plain members, so they are in place for the
 * whole test.
 */
#pragma once
// An installation before an online login: a temporary data root with a local user logged in,
// client settings whose saved password lives in memory, the fake service with account "acc"
// (teacher "ann", student "sam"), a recording progress dialog and dialog presenter, and a
// synchroniser that records the end of each login and each logout it asks for.
#include "online/uAsyncHTTP.h"
#include "online/uCloudCache.h"
#include "online/uCloudLogin.h"
#include "online/uCloudSync.h"

#include "foundation/uOSCommon_Paths.h"
#include "kvFakeProgressGUI.h"
#include "support/kvFakeCloudService.h"
#include "support/kvProgStrLines.h"
#include "support/kvRecordingDialogs.h"
#include "support/kvTempRoot.h"
#include "users/uAssignments.h"
#include "users/uClasses.h"
#include "users/uClientSettings.h"
#include "users/uCloudCacheUsers.h"
#include "users/uLogin.h"
#include "users/uLoginUser.h"
#include "users/uResults_Lists.h"
#include "users/uUserSettings.h"

#include <QTest>

#include <map>
#include <memory>
#include <vector>

// Secrets live in a std::map keyed by aKey. Write overwrites any earlier value, and Read and
// Remove give srNotFound for a key never written.
class tMemorySecretStore : public iSecretStore
{
public:
  tResult Write(const QString& aKey, const QString& aSecret) override
  {
    fSecrets[aKey] = aSecret;
    return tResult::srOk;
  }
  tResult Read(const QString& aKey, QString& aSecret) override
  {
    auto it = fSecrets.find(aKey);
    if (it == fSecrets.end())
      return tResult::srNotFound;
    aSecret = it->second;
    return tResult::srOk;
  }
  // erase returns the number of removed entries (0 or 1), so a missing key gives srNotFound.
  tResult Remove(const QString& aKey) override { return fSecrets.erase(aKey) ? tResult::srOk : tResult::srNotFound; }
  std::map<QString, QString> fSecrets;
};

class tCloudLoginTest : public tTempRootTest
{
protected:
  // One entry per login end that fSync reports, in the order reported.
  struct tLoginEnd
  {
    tLoginUserSyncType SyncType;
    bool Success;
    QString LoginUserName;  // the online user name of the login user then
  };

  void SetUp() override
  {
    tTempRootTest::SetUp();
    // Set for the process and never unset in TearDown.
    qputenv("KV_HTTP_LOOPBACK_ONLY", "1");
    // Points at the member store; TearDown sets it back to nullptr before the member is destroyed.
    SetSecretStore(&fSecrets);
    gPath.Init();
    gUserSettings = std::make_unique<tUserSettings>();
    gClientSettings = std::make_unique<tClientSettings>();
    gAsyncHTTPManager = std::make_unique<tAsyncHTTPManager>();
    gCloudCache = std::make_unique<tCloudCache>();
    fService.AddUser(QStringLiteral("acc"), QStringLiteral("ann"), QStringLiteral("pw"), true);
    fService.AddUser(QStringLiteral("acc"), QStringLiteral("sam"), QStringLiteral("pw2"));
    fService.InstallAsOnlineAddress();
    fUsers = std::make_unique<tMainUserFileList>(nullptr, gPath.UserIndexFile(), gPath.ResultsIndexFile(),
                                                 gPath.UsersFolder());
    // If the local auto-login gives no login user, the fatal assertion ends SetUp and gtest skips
    // the test body.
    fUsers->PerformLocalAutoLogin();
    ASSERT_NE(fUsers->LoginUser(), nullptr);
    SetCloudSyncLocalUsers([this] { return fUsers.get(); });
    fCacheUsers = std::make_unique<tCloudCacheUsers>();
    SetCloudSyncCacheUsers([this] { return fCacheUsers.get(); });
    // The login-end callback reads the login user at that moment and records an empty name when
    // there is none. The logout callback records "local/cloud" and then clears the login user, so
    // any later end records an empty name.
    fSync = std::make_unique<tCloudSync>(
        [this](tSender, tLoginUserSyncType aType, bool aSuccess) {
          tLoginUser* user = fUsers->LoginUser();
          fEnds.push_back({aType, aSuccess, user ? user->CloudUsername() : QString()});
        },
        [this](tSender, bool) {
          tLoginUser* user = fUsers->LoginUser();
          fLogouts << (user ? user->LocalUsername() + QStringLiteral("/") + user->CloudUsername() : QString());
          fUsers->SetLoginUser(nullptr);
        });
  }
  void TearDown() override
  {
    // fSync is destroyed before gAsyncHTTPManager, and both accessors are cleared before the lists
    // they return are destroyed, so no accessor hands out a dangling pointer.
    fService.ReleaseHeld();
    fSync.reset();
    gAsyncHTTPManager.reset();
    SetCloudSyncCacheUsers(nullptr);
    SetCloudSyncLocalUsers(nullptr);
    fCacheUsers.reset();
    fUsers.reset();
    gCloudCache.reset();
    gClasses.Clear();
    gAssignments.Clear();
    gClientSettings.reset();
    gUserSettings.reset();
    gUploadCustomizedResults = false;
    gViewCustomizedResults = false;
    gPath.SetCloudAccountLoggedIn(false, {}, tCloudApiVersion::cavNotSet);
    SetSecretStore(nullptr);
    tTempRootTest::TearDown();
  }

  // A manual login; the events record into fCallerResults.
  void StartManualLogin(const QString& aAccount, const QString& aUser, const QString& aPassword)
  {
    // Each caller event appends one bool, so after several logins fCallerResults holds their
    // results in order.
    fSync->SyncLoginUser(
        tLoginUserSyncData::CreateManualLogin(aAccount, aUser, aPassword,
                                              {[this](tSender, bool aResult) { fCallerResults.push_back(aResult); }}),
        false, true, QStringLiteral("test"));
  }
  // Waits until the running login job ended.
  bool WaitForLoginEnd(int aTimeoutMS = 15000)
  {
    // qWaitFor processes events while polling and returns false if the login data is still set
    // after aTimeoutMS (15 s by default).
    return QTest::qWaitFor([&] { return fSync->UserLoginSyncData() == nullptr; }, aTimeoutMS);
  }
  bool LoginManually(const QString& aUser, const QString& aPassword)
  {
    StartManualLogin(QStringLiteral("acc"), aUser, aPassword);
    // An empty fCallerResults (no caller event raised) counts as a failed login, even when the
    // wait ended in time.
    return WaitForLoginEnd() && !fCallerResults.empty() && fCallerResults.back();
  }

  tProgStrLines fLines{{7006, "The service could not be reached"},
                       {7022, "Continue offline?"},
                       {7023, "Check the connection"},
                       {7024, "Changes are kept"},
                       {7026, "Logging in"},
                       {5033, "The user file of %s could not be saved."}};
  tMemorySecretStore fSecrets;
  tFakeCloudService fService;
  tFakeProgressGUI fProgress;
  tRecordingDialogs fDialogs;
  std::unique_ptr<tMainUserFileList> fUsers;
  std::unique_ptr<tCloudCacheUsers> fCacheUsers;
  std::unique_ptr<tCloudSync> fSync;
  std::vector<tLoginEnd> fEnds;
  QStringList fLogouts;
  std::vector<bool> fCallerResults;
};
