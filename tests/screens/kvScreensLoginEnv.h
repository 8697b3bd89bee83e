#pragma once
// The kernel with a local user logged in, and the fake online service on loopback with the
// accounts "korvane" (user "t@x") and "acc" (teacher "ann"): what the login panel meets.

#include "kernel/kvKernelTestEnv.h"
#include "online/kvCloudLoginEnv.h"
#include "online/kvFakeProgressGUI.h"
#include "online/uAsyncHTTP.h"
#include "users/uResults.h"

namespace kvScreensTest {

class tLoginTest : public kvKernelTest::tKernelTest
{
protected:
  void SetUp() override
  {
    qputenv("KV_HTTP_LOOPBACK_ONLY", "1");
    SetSecretStore(&fSecrets);
    kvKernelTest::tKernelTest::SetUp();
    gAsyncHTTPManager = std::make_unique<tAsyncHTTPManager>();
    fService.AddUser(QStringLiteral("korvane"), QStringLiteral("t@x"), QStringLiteral("pw"));
    fService.AddUser(QStringLiteral("acc"), QStringLiteral("ann"), QStringLiteral("pw"), true);
    fService.InstallAsOnlineAddress();
  }
  void TearDown() override
  {
    fService.ReleaseHeld();
    kvKernelTest::tKernelTest::TearDown();
    gAsyncHTTPManager.reset();
    gUploadCustomizedResults = false;
    gViewCustomizedResults = false;
    gPath.SetCloudAccountLoggedIn(false, {}, tCloudApiVersion::cavNotSet);
    SetSecretStore(nullptr);
  }

  // The login user as an online user of account aAccount, online or offline, with aPending
  // results waiting to be sent.
  void MakeCloudUser(const QString& aAccount, const QString& aUser, tUserAuthentication aState, int aPending = 0)
  {
    tLoginUser& user = User();
    user.SetCloudAccountname(aAccount);
    user.SetCloudUsername(aUser);
    user.SetUserAuthentication(aState);
    for (int i = 0; i < aPending; ++i) {
      tResultInfo result;
      result.InitCourseResult(4242, 0, i, -1, QStringLiteral("Course"), QStringLiteral("Module"),
                              QStringLiteral("Pending %1").arg(i));
      result.SetDateTime(46000 + i);
      result.SetOption(tResultOption::roDoUpload, true);
      result.SetUserID(gResultsLoginUser->LoadedUserID());
      ASSERT_TRUE(gResultsLoginUser->SaveResult(result));
    }
  }

  tMemorySecretStore fSecrets;
  tFakeCloudService fService;
  tFakeProgressGUI fProgress;
};

}  // namespace kvScreensTest
