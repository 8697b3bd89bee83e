// Sound-bank installation: finding the installed default bank, the preset number in a name, and
// installing from an archive or a single file through the staging folder (a failed or unsafe
// installation keeps the old bank and shows nothing).
#include "online/uPlaySoundFont.h"

#include "foundation/uOSCommon_Paths.h"
#include "kvStoredZip.h"
#include "online/uDownloadFiles.h"
#include "support/kvRecordingDialogs.h"
#include "support/kvTempRoot.h"
#include "support/kvWarnCatcher.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class tPlaySoundFontTest : public tTempRootTest
{
protected:
  void SetUp() override
  {
    tTempRootTest::SetUp();
    gPath.Init();
    fFolder = gPath.DynamicContentSoundfontFolder();
    QDir().mkpath(fFolder);
    QDir().mkpath(gPath.DownloadsFolder());
  }
  // The downloaded entry of the sound bank, its file holding aBytes.
  tDownloadFileInfo Download(const QString& aName, const QByteArray& aBytes)
  {
    tDownloadFileInfo info;
    info.fId = QLatin1String(tPlaySoundFont::cSoundFontFileId);
    info.fUrl = QStringLiteral("http://127.0.0.1/download/dynamiccontent/") + aName;
    info.fSize = int32_t(aBytes.size());
    WriteFileBytes(info.GetLocalFilepath(), aBytes);
    return info;
  }
  QStringList Installed() const
  {
    QStringList files;
    for (const QString& f : QDir(fFolder).entryList(QDir::Files))
      files << f;
    return files;
  }

  QString fFolder;
  tRecordingDialogs fDialogs;
};

}  // namespace

TEST_F(tPlaySoundFontTest, FindingTheDefaultBank)
{
  QString path, name;
  EXPECT_FALSE(tPlaySoundFont::IsSoundFontInstalled(path, name));
  tWarnCatcher warnings;
  WriteFileBytes(fFolder + "play_other.sf2", "x");
  EXPECT_FALSE(tPlaySoundFont::IsSoundFontInstalled(path, name));
  EXPECT_TRUE(warnings.Contains("tPlaySoundFont.GetSoundFontFileName: result:false Count:1"));
  WriteFileBytes(fFolder + "sub/PLAY_FluidR3 GM Korvane.SF2", "x");
  ASSERT_TRUE(tPlaySoundFont::IsSoundFontInstalled(path, name));
  EXPECT_EQ(path, fFolder + "sub/");
  EXPECT_EQ(name, "PLAY_FluidR3 GM Korvane");
  // The rest of the name is compared exactly.
  QDir(fFolder + "sub").removeRecursively();
  WriteFileBytes(fFolder + "play_fluidr3 gm korvane.sf2", "x");
  EXPECT_FALSE(tPlaySoundFont::IsSoundFontInstalled(path, name));
  EXPECT_TRUE(path.isEmpty() && name.isEmpty());

  const struct
  {
    const char* Name;
    int Preset;
  } cases[] = {{"play_Fluid12.sf2", 12},
               {"PLAY_FLUID0.SF2", 0},
               {"play_Fluid127.sf2", 127},
               {"play_Fluid128.sf2", -1},
               {"play_FluidPiano.sf2", -1},
               {"play_Fluid-1.sf2", -1},
               {"", -1}};
  for (const auto& c : cases)
    EXPECT_EQ(tPlaySoundFont::GetIndividualSoundFontPresetNum(c.Name), c.Preset) << c.Name;
}

TEST(tPlaySoundFontNames, SafeArchiveNames)
{
  for (const char* name : {"a.sf2", "sub/a.sf2", "sub/", "a..b.sf2"})
    EXPECT_TRUE(tPlaySoundFont::IsSafeArchiveName(name)) << name;
  for (const char* name : {"", "/abs.sf2", "../x.sf2", "sub/../../x.sf2", "sub\\x.sf2", "C:x.sf2", "a//b", "./a"})
    EXPECT_FALSE(tPlaySoundFont::IsSafeArchiveName(name)) << name;
}

// An archive replaces the banks of the folder (not those in sub-folders), is deleted, and the
// user is asked to restart.
TEST_F(tPlaySoundFontTest, InstallArchive)
{
  WriteFileBytes(fFolder + "play_old.sf2", "old");
  WriteFileBytes(fFolder + "keep/play_keep.sf2", "keep");
  const tDownloadFileInfo info =
      Download("play_sf.zip",
               StoredZip({{"sub/", {}}, {"sub/play_FluidR3 GM Korvane.sf2", "bank"}, {"play_Fluid12.sf2", "p12"}}));
  ASSERT_TRUE(tPlaySoundFont::InstallSoundFont(info));
  EXPECT_EQ(Installed(), QStringList{"play_Fluid12.sf2"});
  EXPECT_EQ(ReadFileBytes(fFolder + "sub/play_FluidR3 GM Korvane.sf2"), "bank");
  EXPECT_TRUE(QFileInfo::exists(fFolder + "keep/play_keep.sf2"));
  EXPECT_FALSE(QFileInfo::exists(info.GetLocalFilepath()));
  EXPECT_FALSE(QFileInfo::exists(gPath.DynamicContentFolder() + "Soundfonts.staging"));
  ASSERT_EQ(fDialogs.Count(), 1);
  EXPECT_TRUE(fDialogs.Last().Text.startsWith("The sound bank has been downloaded"));
  QString path, name;
  EXPECT_TRUE(tPlaySoundFont::IsSoundFontInstalled(path, name));

  // A single bank file is copied in.
  const tDownloadFileInfo single = Download("play_Fluid3.sf2", "three");
  ASSERT_TRUE(tPlaySoundFont::InstallSoundFont(single));
  EXPECT_EQ(Installed(), QStringList{"play_Fluid3.sf2"});
}

// A damaged archive, an entry leaving the folder, or a missing download install nothing, keep
// the old bank and show nothing.
TEST_F(tPlaySoundFontTest, FailedInstallKeepsTheOldBank)
{
  WriteFileBytes(fFolder + "play_old.sf2", "old");
  tWarnCatcher warnings;
  const std::vector<tDownloadFileInfo> downloads{
      Download("damaged.zip", "PK\x03\x04 not really"),
      Download("escape.zip", StoredZip({{"play_ok.sf2", "ok"}, {"../x.sf2", "evil"}})),
      Download("absolute.zip", StoredZip({{"/tmp/x.sf2", "evil"}}))};
  for (const tDownloadFileInfo& info : downloads) {
    EXPECT_FALSE(tPlaySoundFont::InstallSoundFont(info)) << info.fUrl.toStdString();
    EXPECT_EQ(Installed(), QStringList{"play_old.sf2"});
    EXPECT_TRUE(QFileInfo::exists(info.GetLocalFilepath()));
  }
  EXPECT_FALSE(QFileInfo::exists(gPath.DynamicContentFolder() + "x.sf2"));
  EXPECT_EQ(warnings.Count(), 3);
  EXPECT_TRUE(warnings.Contains("tPlaySoundFont.InstallSoundFont: Copy/Extract Failed FileId:play_sf_complete"));

  tDownloadFileInfo missing = Download("gone.zip", "x");
  QFile::remove(missing.GetLocalFilepath());
  EXPECT_FALSE(tPlaySoundFont::InstallSoundFont(missing));
  tDownloadFileInfo other = Download("other.zip", StoredZip({{"play_x.sf2", "x"}}));
  other.fId = "something_else";
  EXPECT_FALSE(tPlaySoundFont::InstallSoundFont(other));
  EXPECT_EQ(Installed(), QStringList{"play_old.sf2"});
  EXPECT_EQ(fDialogs.Count(), 0);
}
