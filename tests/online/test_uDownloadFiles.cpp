// Downloadable content: the line format of the list and the index, merging the remote list into
// the index, interest and pausing, and real transfers against the fake host (progress, cancel
// and resume with a range, a whole file answering a range, the CRC check).
#include "online/uDownloadFiles.h"

#include "foundation/uCrc32.h"
#include "foundation/uOSCommon_Paths.h"
#include "kvFakeProgressGUI.h"
#include "online/uAsyncHTTP.h"
#include "online/uCheckForInfo.h"
#include "support/kvDelayedCalls.h"
#include "support/kvFakeCloudService.h"
#include "support/kvTempRoot.h"
#include "support/kvWarnCatcher.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using enum tDownloadState;

QByteArray Payload(int aSize)
{
  QByteArray bytes(aSize, '\0');
  for (int i = 0; i < aSize; ++i)
    bytes[i] = char((i * 7 + i / 251) & 0xFF);
  return bytes;
}

QString Hash(const QByteArray& aBytes)
{
  return QStringLiteral("%1").arg(Crc32(aBytes.constData(), int32_t(aBytes.size())), 8, 16, QLatin1Char('0'));
}

class tDownloadFilesTest : public tTempRootTest
{
protected:
  void SetUp() override
  {
    tTempRootTest::SetUp();
    gPath.Init();
    gAsyncHTTPManager = std::make_unique<tAsyncHTTPManager>();
    fService.InstallAsOnlineAddress();
    gDownloadFiles.Destroy();
  }
  void TearDown() override
  {
    fService.ReleaseHeld();
    gDownloadFiles.Destroy();
    (void)RunDelayedCalls(10);
    gAsyncHTTPManager.reset();
    tTempRootTest::TearDown();
  }

  void ServeList(const QStringList& aLines)
  {
    tFakeCloudService::tServedFile file;
    file.Data = aLines.join(QStringLiteral("\r\n")).toUtf8();
    fService.RemoveFile("/download/kv_download_file_info.txt");
    fService.ServeFile("/download/kv_download_file_info.txt", file);
  }
  // Checks for aIds, recording permission requests (answered later) and completed files.
  void Check(const QStringList& aIds, bool aForce = false)
  {
    gDownloadFiles.CheckForDownloads(
        aIds, aForce, [this](const tDownloadFileInfo& aInfo) { fAsked << aInfo.fId; },
        [this](const tDownloadFileInfo& aInfo) { fCompleted << aInfo.fId; });
  }
  tDownloadState State(const QString& aId) const
  {
    tDownloadFileInfoList* list = gDownloadFiles.LocalFiles();
    const int index = list ? list->GetIndex(aId) : -1;
    return index < 0 ? dlsNotSet : list->Items(index).fDownloadState;
  }
  QString BankPath() const { return gPath.DownloadsFolder() + "bank.bin"; }
  static bool WaitFor(const std::function<bool()>& aCondition, int aTimeoutMS = 10000)
  {
    return QTest::qWaitFor(aCondition, aTimeoutMS);
  }

  tFakeCloudService fService;
  tFakeProgressGUI fProgress;
  QStringList fAsked;
  QStringList fCompleted;
};

}  // namespace

TEST(tDownloadFileInfoTest, Lines)
{
  tDownloadFileInfo info;
  // "$DC$" without hash and version is refused; with 8 hex digits it is taken.
  EXPECT_FALSE(info.FromLine("play_sf_complete;1000;;;;$DC$play/sf.zip"));
  EXPECT_TRUE(info.fId.isEmpty());
  ASSERT_TRUE(info.FromLine("play_sf_complete;1000;0a1B2c3D;;;$DC$play/sf.zip;a comment"));
  EXPECT_EQ(info.fUrl, WebHostAddress("download/dynamiccontent/") + "play/sf.zip");
  EXPECT_EQ(info.fHash, 0x0A1B2C3Du);
  EXPECT_EQ(info.fVersion, -1);
  EXPECT_EQ(info.GetLocalFilename(), "sf.zip");
  EXPECT_EQ(info.ToLine(), "play_sf_complete;1000;0A1B2C3D;;;" + info.fUrl + ";a comment");
  // The letter "I" is read and written back by name; hashes get leading zeros.
  ASSERT_TRUE(info.FromLine("x;5;ff;3; I ;https://h/x.bin"));
  EXPECT_EQ(info.fDownloadState, dlsInProgress);
  EXPECT_EQ(info.ToLine(), "x;5;000000FF;3;InProgress;https://h/x.bin;");
  ASSERT_TRUE(info.FromLine("x;;;7;Paused;$DC;"));  // not three parts: kept as it is
  EXPECT_EQ(info.fUrl, "$DC");
  EXPECT_EQ(info.fDownloadState, dlsPaused);
  ASSERT_TRUE(info.FromLine("x;1;1;1;i;https://h/x"));
  EXPECT_EQ(info.fDownloadState, dlsNotSet);  // exact case only
  for (const char* line :
       {"x;1;1;1;N", "x;1;1;1;N;", ";1;1;1;N;https://h/x", "x;a;1;1;N;https://h/x", "x;1;g;1;N;https://h/x",
        "x;1;123456789;1;N;https://h/x", "x;1;1;v;N;https://h/x", "x;1;1;1;N;$XX$x", "x;1;1;1;N;https://h/..",
        "x;1;1;1;N;https://h/dir/", "x;-5;1;1;N;https://h/x", "id;size;hash;version;dlstate;url;comment"})
    EXPECT_FALSE(info.FromLine(line)) << line;
}

// Merging the remote list: an equal hash keeps the local entry as it is; a new hash replaces it
// and deletes its file; an entry gone from the list leaves the index; a header one character off
// empties the index.
TEST_F(tDownloadFilesTest, MergeRemoteList)
{
  WriteFileBytes(gPath.DownloadInfoFile(), "id;size;hash;version;dlstate;url;comment\r\n"
                                           "a;10;00000001;;Complete;https://h/a.bin;local\r\n"
                                           "b;10;00000002;;I;https://h/b.bin;\r\n"
                                           "c;10;00000003;;Paused;https://h/c.bin;\r\n");
  WriteFileBytes(gPath.DownloadsFolder() + "b.bin", "partial");
  gDownloadFiles.LoadLocalIndex();
  ASSERT_EQ(gDownloadFiles.LocalFiles()->Count(), 3);
  gDownloadFiles.OnInfoRequestSuccess({QLatin1String(tDownloadFiles::cHeader), "a;99;1;4;;https://h/other.bin;remote",
                                       "b;10;00000022;;;https://h/b.bin;", "d;10;4;;;https://h/d.bin;"});
  EXPECT_EQ(ReadFileBytes(gPath.DownloadInfoFile()), "id;size;hash;version;dlstate;url;comment\r\n"
                                                     "a;10;00000001;;Complete;https://h/a.bin;local\r\n"
                                                     "b;10;00000022;;NotDownloaded;https://h/b.bin;\r\n"
                                                     "d;10;00000004;;NotDownloaded;https://h/d.bin;\r\n");
  EXPECT_FALSE(QFileInfo::exists(gPath.DownloadsFolder() + "b.bin"));

  tWarnCatcher warnings;
  gDownloadFiles.OnInfoRequestSuccess({"id;size;hash;version;dlstate;url;commenT", "a;10;1;;;https://h/a.bin;"});
  EXPECT_EQ(gDownloadFiles.LocalFiles()->Count(), 0);
  EXPECT_EQ(ReadFileBytes(gPath.DownloadInfoFile()), "id;size;hash;version;dlstate;url;comment\r\n");
  EXPECT_TRUE(warnings.Contains("tDownloadFiles.OnInfoRequestSuccess"));
}

// Interest: the list is fetched once; an entry of interest is asked for; an entry with a version
// but no hash is never started; an empty id list pauses the entries in progress at once.
TEST_F(tDownloadFilesTest, InterestAndPausing)
{
  ServeList({QLatin1String(tDownloadFiles::cHeader), "a;10;00000001;;;https://h/a.bin;",
             "b;10;00000002;;;https://h/b.bin;", "nohash;10;;3;;https://h/n.bin;"});
  tWarnCatcher warnings;
  Check({"a", "b", "nohash"});
  ASSERT_TRUE(WaitFor([this] { return !fAsked.isEmpty(); }));
  EXPECT_EQ(fAsked, QStringList{"b"});  // the last one set in progress
  EXPECT_EQ(State("a"), dlsInProgress);
  EXPECT_EQ(State("b"), dlsInProgress);
  EXPECT_EQ(State("nohash"), dlsNotDownloaded);
  EXPECT_TRUE(warnings.Contains("tDownloadFiles.CheckForChanges: no hash, not downloaded: FileId:nohash"));

  gDownloadFiles.DownloadPermissionGranted(false);
  Check({});
  EXPECT_EQ(State("a"), dlsPaused);
  EXPECT_EQ(State("b"), dlsPaused);
  EXPECT_EQ(fService.RequestsOf("/download/kv_download_file_info.txt").size(), 1u);
  // Granting without an open request does nothing.
  gDownloadFiles.DownloadPermissionGranted(true);
  EXPECT_FALSE(gDownloadFiles.IsDownloadInProgress());
}

// A resumed download that the host answers with the whole file fails the check, is deleted and
// restarts from zero at the next check.
TEST_F(tDownloadFilesTest, WholeFileAnsweringARange)
{
  const QByteArray data = Payload(20000);
  ServeList({QLatin1String(tDownloadFiles::cHeader),
             QStringLiteral("bank;%1;%2;;;$DC$bank.bin;").arg(data.size()).arg(Hash(data))});
  tFakeCloudService::tServedFile whole;
  whole.Data = data;
  whole.IgnoreRange = true;
  fService.ServeFile("/download/dynamiccontent/bank.bin", whole);
  WriteFileBytes(BankPath(), data.left(5000));
  WriteFileBytes(gPath.DownloadInfoFile(),
                 QStringLiteral("id;size;hash;version;dlstate;url;comment\r\nbank;%1;%2;;InProgress;%3;\r\n")
                     .arg(data.size())
                     .arg(Hash(data).toUpper(), WebHostAddress("download/dynamiccontent/bank.bin"))
                     .toUtf8());
  tWarnCatcher warnings;
  Check({"bank"});
  ASSERT_TRUE(WaitFor([this] { return fAsked.size() == 1; }));
  gDownloadFiles.DownloadPermissionGranted(true);
  ASSERT_TRUE(WaitFor([] { return !gDownloadFiles.IsDownloadInProgress(); }));
  EXPECT_EQ(State("bank"), dlsNotDownloaded);
  EXPECT_FALSE(QFileInfo::exists(BankPath()));
  EXPECT_TRUE(warnings.Contains("tDownloadFiles.DoEndDownload: Failed"));
  auto gets = fService.RequestsOf("/download/dynamiccontent/bank.bin");
  ASSERT_EQ(gets.size(), 1u);
  bool ranged = false;
  for (const auto& [name, value] : gets[0].Headers)
    ranged = ranged || (name.toLower() == "range" && value == "bytes=5000-");
  EXPECT_TRUE(ranged);

  Check({"bank"});
  ASSERT_TRUE(WaitFor([this] { return fAsked.size() == 2; }));
  gDownloadFiles.DownloadPermissionGranted(true);
  ASSERT_TRUE(WaitFor([] { return !gDownloadFiles.IsDownloadInProgress(); }));
  EXPECT_EQ(State("bank"), dlsCompletePending);
  EXPECT_EQ(ReadFileBytes(BankPath()), data);
  EXPECT_EQ(fCompleted, QStringList{"bank"});
}

// Progress, cancel and resume: the first answer stops half way until the user cancels; the next
// check resumes with a range answered 206; the CRC is checked and the entry completes.
TEST_F(tDownloadFilesTest, CancelAndResume)
{
  const QByteArray data = Payload(300 * 1024);
  ServeList({QLatin1String(tDownloadFiles::cHeader),
             QStringLiteral("bank;%1;%2;;;$DC$bank.bin;").arg(data.size()).arg(Hash(data))});
  tFakeCloudService::tServedFile first;
  first.Data = data;
  first.HoldAfter = 100 * 1024;
  first.PieceDelayMS = 3;
  first.Times = 1;
  tFakeCloudService::tServedFile rest;
  rest.Data = data;
  fService.ServeFile("/download/dynamiccontent/bank.bin", first);
  fService.ServeFile("/download/dynamiccontent/bank.bin", rest);

  Check({"bank"});
  ASSERT_TRUE(WaitFor([this] { return fAsked.size() == 1; }));
  gDownloadFiles.DownloadPermissionGranted(true);
  EXPECT_TRUE(gDownloadFiles.IsDownloadInProgress());
  EXPECT_TRUE(fProgress.fShowing);
  EXPECT_EQ(fProgress.fTitle, "Downloading file");
  EXPECT_EQ(fProgress.fMax, data.size());
  ASSERT_TRUE(fService.WaitForHeld(1));
  ASSERT_TRUE(WaitFor([this] { return fProgress.fValue == 100 * 1024; }));
  EXPECT_TRUE(fProgress.fText.contains(QRegularExpression("^bank\\.bin: \\(\\d+ KB/s\\)$")))
      << fProgress.fText.toStdString();
  fProgress.ClickCancel();
  ASSERT_TRUE(WaitFor([] { return !gDownloadFiles.IsDownloadInProgress(); }));
  EXPECT_FALSE(fProgress.fShowing);
  EXPECT_EQ(State("bank"), dlsInProgress);
  EXPECT_EQ(QFileInfo(BankPath()).size(), 100 * 1024);
  EXPECT_TRUE(fCompleted.isEmpty());

  Check({"bank"});
  ASSERT_TRUE(WaitFor([this] { return fAsked.size() == 2; }));
  gDownloadFiles.DownloadPermissionGranted(true);
  ASSERT_TRUE(WaitFor([] { return !gDownloadFiles.IsDownloadInProgress(); }));
  EXPECT_EQ(State("bank"), dlsCompletePending);
  EXPECT_EQ(ReadFileBytes(BankPath()), data);
  EXPECT_EQ(fCompleted, QStringList{"bank"});
  const auto gets = fService.RequestsOf("/download/dynamiccontent/bank.bin");
  ASSERT_EQ(gets.size(), 2u);
  EXPECT_FALSE(gets[0].HeaderPresent("Range"));
  EXPECT_TRUE(gets[1].HeaderPresent("Range"));

  // Confirmed: complete, saved; a pending restart is handed over at the next start.
  gDownloadFiles.InstallationRequiresRestart("bank");
  gDownloadFiles.Destroy();
  QStringList pending;
  gDownloadFiles.CheckForPendingRestart([&](const tDownloadFileInfo& aInfo) {
    pending << aInfo.fId;
    gDownloadFiles.ConfirmInstallationComplete(aInfo.fId);
  });
  EXPECT_EQ(pending, QStringList{"bank"});
  EXPECT_EQ(State("bank"), dlsComplete);
  EXPECT_TRUE(ReadFileBytes(gPath.DownloadInfoFile()).contains(";Complete;"));
}
