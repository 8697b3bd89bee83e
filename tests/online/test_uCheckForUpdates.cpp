// The update check against the fake web host (the user's record across runs, the three buttons,
// the update page's address), and the installation's client-id file.
#include "online/uCheckForUpdates.h"
#include "online/uClientIdFile.h"

#include "foundation/uClock.h"
#include "foundation/uOSCommon_OS.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "online/uAsyncHTTP.h"
#include "online/uCloudSync.h"
#include "support/kvDelayedCalls.h"
#include "support/kvFakeClock.h"
#include "support/kvFakeCloudService.h"
#include "support/kvRecordingDialogs.h"
#include "support/kvRecordingLauncher.h"
#include "support/kvTempRoot.h"
#include "support/kvWarnCatcher.h"
#include "users/uLogin.h"
#include "users/uLoginUser.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class tUpdateCheckTest : public tTempRootTest
{
protected:
  void SetUp() override
  {
    tTempRootTest::SetUp();
    gPath.Init();
    fSavedVersion = gProgramVersion;
    gProgramVersion = tProgramVersion{7, 0, 100};
    gAsyncHTTPManager = std::make_unique<tAsyncHTTPManager>();
    fService.InstallAsOnlineAddress();
    gLocalUsers = std::make_unique<tMainUserFileList>(nullptr, gPath.UserIndexFile(), gPath.ResultsIndexFile(),
                                                      gPath.UsersFolder());
    ASSERT_TRUE(gLocalUsers->LogUserIn({}, QStringLiteral("ann"), {}, false));
    gShowCustomMessageBoxHtml = [this](const QString& aHtml, const QStringList& aButtons, tRefProcInteger aOnClick) {
      fBoxes << aHtml;
      fButtons = aButtons;
      fOnClick = std::move(aOnClick);
    };
  }
  void TearDown() override
  {
    gShowCustomMessageBoxHtml = nullptr;
    gUpdateCheck.reset();
    gLocalUsers.reset();
    gAsyncHTTPManager.reset();
    gProgramVersion = fSavedVersion;
    tTempRootTest::TearDown();
  }

  // One run's check with the remote file holding aBuildLine; waits for its answer.
  void RunCheck(const QByteArray& aBuildLine)
  {
    tFakeCloudService::tServedFile file;
    file.Data = aBuildLine;
    fService.RemoveFile("/download/korvane7.txt");
    fService.ServeFile("/download/korvane7.txt", file);
    gUpdateCheck = std::make_unique<tUpdateCheck>(false);
    ASSERT_TRUE(gUpdateCheck->Started());
    ASSERT_TRUE(QTest::qWaitFor([] { return !gUpdateCheck->Running(); }, 5000));
  }
  tLoginUser& User() { return *gLocalUsers->LoginUser(); }

  tFakeClock fClock{46000.25};
  tFakeCloudService fService;
  tRecordingLauncher fLauncher;
  tProgramVersion fSavedVersion;
  QStringList fBoxes;
  QStringList fButtons;
  tRefProcInteger fOnClick;
};

}  // namespace

// Equal builds: no box, nothing available; a first line that is no whole number leaves -1.
TEST_F(tUpdateCheckTest, EqualBuildAndBadLine)
{
  RunCheck(" 100 \r\n");
  EXPECT_EQ(gUpdateCheck->RemoteBuild(), 100);
  EXPECT_EQ(tUpdateCheck::UpdatesAvailable(), 0);
  EXPECT_TRUE(fBoxes.isEmpty());
  // The user's record was reset to the own build.
  EXPECT_EQ(User().GetLastNotifiedUpdateBuild("korvane7"), 100);

  RunCheck("1o1\r\n");
  EXPECT_EQ(gUpdateCheck->RemoteBuild(), -1);
  EXPECT_EQ(tUpdateCheck::ParseBuildLine({" -20 "}), -1);
  EXPECT_EQ(tUpdateCheck::ParseBuildLine({}), -1);
  EXPECT_EQ(tUpdateCheck::UpdatesAvailable(), -1);
  EXPECT_TRUE(fBoxes.isEmpty());
  gUpdateCheck.reset();
  EXPECT_EQ(tUpdateCheck::UpdatesAvailable(), -1);
}

// Button 1 (remind later) offers the same build again after 7 days, not before; button 0 never
// again for that build; a newer build is offered again, and button 2 opens the update page.
TEST_F(tUpdateCheckTest, ButtonsAcrossRuns)
{
  RunCheck("120");
  EXPECT_EQ(tUpdateCheck::UpdatesAvailable(), 1);
  ASSERT_EQ(fBoxes.size(), 1);
  EXPECT_EQ(fButtons, (QStringList{gProgStr.Lines(93), gProgStr.Lines(7054), gProgStr.Lines(90)}));
  const double notified = fClock.Now();
  fOnClick(1);
  EXPECT_EQ(User().GetLastNotifiedUpdateOption("korvane7"), tLastNotifiedUpdateOption::lnuoRemindMeLater);
  EXPECT_EQ(User().GetLastNotifiedUpdateBuild("korvane7"), 120);

  fClock.SetNow(notified + 6.9);
  RunCheck("120");
  EXPECT_EQ(fBoxes.size(), 1);
  fClock.SetNow(notified + 7);
  RunCheck("120");
  ASSERT_EQ(fBoxes.size(), 2);
  fOnClick(0);
  EXPECT_EQ(User().GetLastNotifiedUpdateOption("korvane7"), tLastNotifiedUpdateOption::lnuoSkipThisVersion);
  fClock.SetNow(fClock.Now() + 30);
  RunCheck("120");
  EXPECT_EQ(fBoxes.size(), 2);
  EXPECT_TRUE(fLauncher.fUrls.isEmpty());

  RunCheck("121");
  ASSERT_EQ(fBoxes.size(), 3);
  fOnClick(2);
  ASSERT_EQ(fLauncher.fUrls.size(), 1);
  EXPECT_TRUE(fLauncher.fUrls.first().contains("update.html?build="));
  RunCheck("121");
  EXPECT_EQ(fBoxes.size(), 3);

  // The record is in the user's file: a new run reads it.
  gLocalUsers = std::make_unique<tMainUserFileList>(nullptr, gPath.UserIndexFile(), gPath.ResultsIndexFile(),
                                                    gPath.UsersFolder());
  ASSERT_TRUE(gLocalUsers->LogUserIn({}, QStringLiteral("ann"), {}, false));
  EXPECT_EQ(User().GetLastNotifiedUpdateBuild("korvane7"), 121);
}

// Without a login user nothing is requested.
TEST_F(tUpdateCheckTest, NoLoginUser)
{
  tWarnCatcher warnings;
  gLocalUsers->SetLoginUser(nullptr);
  gUpdateCheck = std::make_unique<tUpdateCheck>(false);
  EXPECT_FALSE(gUpdateCheck->Started());
  EXPECT_TRUE(warnings.Contains("tUpdateCheck.Create: LoginUser must have been initialized"));
}

// The update page: build code, online mode, language; a failed open shows the address.
TEST_F(tUpdateCheckTest, UpdatePageAddress)
{
  EXPECT_EQ(tUpdateCheck::BuildCode(100), "B4");
  EXPECT_EQ(tUpdateCheck::BuildCode(1), "04");
  EXPECT_EQ(tUpdateCheck::BuildCode(0), "00");
  EXPECT_EQ(tUpdateCheck::BuildCode(1024), "00");
  EXPECT_EQ(tUpdateCheck::BuildCode(-3), "00");

  // No language loaded: the default language, so no language part (never an empty "lan=").
  if (!gProgStr.Language().isEmpty())
    gProgStr.Init();  // a language left by an earlier test of this process
  ASSERT_TRUE(gProgStr.Language().isEmpty());
  EXPECT_EQ(tUpdateCheck::GenerateUpdateURL(), fService.BaseUrl() + "update.html?build=B4&os=win64&ver=v7");

  const QString folder = fRoot->FilePath("lang/");
  QDir().mkpath(folder);
  WriteFileBytes(folder + "English_US.lan", "1=One\r\n");
  WriteFileBytes(folder + "Deutsch.lan", "1=Eins\r\n");
  ASSERT_TRUE(gProgStr.LoadLanguage(folder, "English_US", false));
  const QString base = fService.BaseUrl() + "update.html?";
  EXPECT_EQ(tUpdateCheck::GenerateUpdateURL(), base + "build=B4&os=win64&ver=v7");
  User().SetUserAuthentication(tUserAuthentication::uaCloudOnline);
  EXPECT_EQ(tUpdateCheck::GenerateUpdateURL(), base + "build=CLDB4&os=win64&ver=v7");
  ASSERT_TRUE(gProgStr.LoadLanguage(folder, "Deutsch", false));
  gProgramVersion.fRelease = 1024;
  EXPECT_EQ(tUpdateCheck::GenerateUpdateURL(), base + "build=CLD00&os=win64&lan=deutsch&ver=v7");

  tRecordingDialogs dialogs;
  fLauncher.fSucceed = false;
  tUpdateCheck::CheckForUpdates();
  ASSERT_EQ(dialogs.Count(), 1);
  EXPECT_TRUE(dialogs.Last().Text.contains("build=CLD00&&os=win64&&lan=deutsch&&ver=v7"));
  ASSERT_TRUE(gProgStr.LoadLanguage(folder, "English_US", false));
}

// The online service reporting a deprecated interface or request opens the update page after
// its message; other failures do not.
TEST_F(tUpdateCheckTest, OutdatedInterfaceOpensTheUpdatePage)
{
  tRecordingDialogs dialogs;
  tCloudSync sync(nullptr, nullptr);
  using enum tWebConnectResult;
  for (tWebConnectResult result : {weAPIDeprecated, weRequestDeprecated, weRequestUnsupported, weUnknownUser})
    sync.ShowOutdatedErrorMsg(tHTTPRequestCommandType::ctGetUser, result, QString());
  EXPECT_EQ(fLauncher.fUrls.size(), 3);
  EXPECT_TRUE(fLauncher.fUrls.first().contains("update.html?build=B4"));
  EXPECT_EQ(dialogs.Count(), 4);
}

// ---------------------------------------------------------------------------------------------
// Client id

class tClientIdFileTest : public tTempRootTest
{
protected:
  void SetUp() override
  {
    tTempRootTest::SetUp();
    gPath.Init();
  }
};

TEST_F(tClientIdFileTest, NoFileThenSaved)
{
  QFile::remove(tClientIdFile::Filename());
  EXPECT_TRUE(tClientIdFile::LoadClientId().isEmpty());
  const QString id = tClientIdFile::NewClientId();
  EXPECT_EQ(id.size(), 38);
  EXPECT_TRUE(id.startsWith(u'{') && id.endsWith(u'}'));
  EXPECT_EQ(id, id.toUpper());
  ASSERT_TRUE(tClientIdFile::SaveClientId(id));
  EXPECT_EQ(ReadFileBytes(tClientIdFile::Filename()), "\xEF\xBB\xBF\r\n\r\n" + id.toUtf8() + "\r\n\r\n");
  EXPECT_EQ(tClientIdFile::LoadClientId(), id);
}

// Another copy stored an id meanwhile: it is kept. Two lines become four, the first two kept; a
// file without a byte-order mark reads the same.
TEST_F(tClientIdFileTest, KeepsLinesAndStoredId)
{
  WriteFileBytes(tClientIdFile::Filename(), "first\r\nsecond");
  ASSERT_TRUE(tClientIdFile::SaveClientId("{NEW}"));
  EXPECT_EQ(ReadFileBytes(tClientIdFile::Filename()), "\xEF\xBB\xBF"
                                                      "first\r\nsecond\r\n{NEW}\r\n\r\n");
  ASSERT_TRUE(tClientIdFile::SaveClientId("{OTHER}"));
  EXPECT_EQ(tClientIdFile::LoadClientId(), "{NEW}");
  WriteFileBytes(tClientIdFile::Filename(), "a\nb\n{PLAIN}\nd\ne\n");
  EXPECT_EQ(tClientIdFile::LoadClientId(), "{PLAIN}");
  ASSERT_TRUE(tClientIdFile::SaveClientId("{X}"));
  EXPECT_EQ(ReadFileBytes(tClientIdFile::Filename()), "\xEF\xBB\xBF"
                                                      "a\r\nb\r\n{PLAIN}\r\nd\r\ne\r\n");
  // A file beyond the bound is neither read nor rewritten.
  const QByteArray big(tClientIdFile::cMaxFileBytes + 1, 'x');
  WriteFileBytes(tClientIdFile::Filename(), big);
  EXPECT_TRUE(tClientIdFile::LoadClientId().isEmpty());
  EXPECT_FALSE(tClientIdFile::SaveClientId("{Y}"));
  EXPECT_EQ(ReadFileBytes(tClientIdFile::Filename()).size(), big.size());
}
