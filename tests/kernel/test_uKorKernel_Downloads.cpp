// The end of an online login on a sound-bank account, against the fake web host: the user is
// asked, Yes downloads the bank in two parts (cancelled half way, then resumed with a range),
// the CRC is checked, the bank is installed a second later, the entry is complete and the
// synthesiser's look-up finds the bank.
#include "kernel/kvKernelTestEnv.h"

#include "foundation/uCrc32.h"
#include "online/kvFakeProgressGUI.h"
#include "online/kvStoredZip.h"
#include "online/uAsyncHTTP.h"
#include "online/uDownloadFiles.h"
#include "online/uPlaySoundFont.h"
#include "support/kvFakeCloudService.h"

#include <QFileInfo>
#include <QTest>

namespace {

using namespace kvKernelTest;

class tKernelDownloadsTest : public tKernelTest
{
protected:
  void SetUp() override
  {
    tKernelTest::SetUp();
    gAsyncHTTPManager = std::make_unique<tAsyncHTTPManager>();
    fService = std::make_unique<tFakeCloudService>();
    fService->InstallAsOnlineAddress();
    gDownloadFiles.Destroy();
  }
  void TearDown() override
  {
    fService->ReleaseHeld();
    gDownloadFiles.Destroy();
    gPath.SetCloudAccountLoggedIn(false, {}, tCloudApiVersion::cavNotSet);
    gAsyncHTTPManager.reset();
    fService.reset();
    tKernelTest::TearDown();
  }
  tDownloadState State() const
  {
    tDownloadFileInfoList* list = gDownloadFiles.LocalFiles();
    const int index = list ? list->GetIndex(tPlaySoundFont::cSoundFontFileId) : -1;
    return index < 0 ? tDownloadState::dlsNotSet : list->Items(index).fDownloadState;
  }
  QStringList Confirmations() const
  {
    QStringList texts;
    for (const auto& call : fDialogs.Calls())
      if (call.Kind == tRecordingDialogs::tCallKind::ckMessageDialog)
        texts << call.Text;
    return texts;
  }

  std::unique_ptr<tFakeCloudService> fService;
  tFakeProgressGUI fProgress;
};

}  // namespace

TEST_F(tKernelDownloadsTest, SoundBankAfterLogin)
{
  QByteArray bank(1536 * 1024, '\0');
  for (int i = 0; i < bank.size(); ++i)
    bank[i] = char((i * 31 + i / 977) & 0xFF);
  const QByteArray zip = StoredZip({{"play_FluidR3 GM Korvane.sf2", bank}});
  const uint32_t crc = Crc32(zip.constData(), int32_t(zip.size()));
  tFakeCloudService::tServedFile list;
  list.Data =
      QStringLiteral("id;size;hash;version;dlstate;url;comment\r\nplay_sf_complete;%1;%2;;;$DC$play_sf.zip;\r\n")
          .arg(zip.size())
          .arg(crc, 8, 16, QLatin1Char('0'))
          .toUtf8();
  fService->ServeFile("/download/kv_download_file_info.txt", list);
  tFakeCloudService::tServedFile first;
  first.Data = zip;
  first.HoldAfter = zip.size() / 2;
  first.Times = 1;
  tFakeCloudService::tServedFile rest;
  rest.Data = zip;
  fService->ServeFile("/download/dynamiccontent/play_sf.zip", first);
  fService->ServeFile("/download/dynamiccontent/play_sf.zip", rest);

  gPath.SetCloudAccountLoggedIn(true, "play", tCloudApiVersion::cavApi12);
  fDialogs.AddModalResult(mrYes);
  fKernel->OnCloudLoginComplete(nullptr, tLoginUserSyncType::lstLoginManual, true);
  ASSERT_TRUE(QTest::qWaitFor([this] { return Confirmations().size() == 1; }, 10000));
  EXPECT_TRUE(Confirmations().first().startsWith("Download 1 MB sound bank?"));
  EXPECT_TRUE(Confirmations().first().contains("an extra soundbank needs to be downloaded."));
  ASSERT_TRUE(fService->WaitForHeld(1));
  EXPECT_EQ(fProgress.fTitle, "Downloading file");
  // The server has sent the first half and holds; on a loaded machine its last bytes can still be
  // on their way to the client, so the partial file holds at most that half (and some of it).
  const QString partial = gPath.DownloadsFolder() + "play_sf.zip";
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(partial).size() > 0; }, 10000));
  fProgress.ClickCancel();
  ASSERT_TRUE(QTest::qWaitFor([] { return !gDownloadFiles.IsDownloadInProgress(); }, 10000));
  EXPECT_EQ(State(), tDownloadState::dlsInProgress);
  EXPECT_GT(QFileInfo(partial).size(), 0);
  EXPECT_LE(QFileInfo(partial).size(), zip.size() / 2);

  fDialogs.AddModalResult(mrYes);
  fKernel->OnCloudLoginComplete(nullptr, tLoginUserSyncType::lstLoginManual, true);
  ASSERT_TRUE(QTest::qWaitFor([this] { return Confirmations().size() == 2; }, 10000));
  ASSERT_TRUE(QTest::qWaitFor([this] { return State() == tDownloadState::dlsComplete; }, 15000));
  const auto gets = fService->RequestsOf("/download/dynamiccontent/play_sf.zip");
  ASSERT_EQ(gets.size(), 2u);
  EXPECT_TRUE(gets[1].HeaderPresent("Range"));
  QString path, name;
  ASSERT_TRUE(tPlaySoundFont::IsSoundFontInstalled(path, name));
  EXPECT_EQ(name, "play_FluidR3 GM Korvane");
  EXPECT_EQ(ReadFileBytes(path + name + ".sf2"), bank);
  EXPECT_FALSE(QFileInfo::exists(partial));
  EXPECT_TRUE(fDialogs.Last().Text.startsWith("The sound bank has been downloaded"));
}
