#include "users/uFileCommon.h"

#include "foundation/uOSCommon_OS.h"
#include "foundation/uOSCommon_Paths.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uSharedFiles.h"
#include "support/kvTempRoot.h"
#include "users/uUserSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <set>

namespace {

const char cChildVar[] = "KV_COMMON_CHILD_IDS";
// A folder both children mark when they have loaded the file, so neither takes an id before the
// other has read the counter too.
const char cBarrierVar[] = "KV_COMMON_CHILD_BARRIER";
// The pause between a child's attempts to open the locked file (ms).
constexpr int cChildRetryPauseMs = 3000;

class tFileCommon : public tTempRootTest
{
protected:
  void SetUp() override
  {
    tTempRootTest::SetUp();
    gPath.Init();
    QDir().mkpath(QFileInfo(gPath.CommonFile()).path());
    gFileCommonV7.Reset();
  }
  void TearDown() override
  {
    gFileCommonV7.Reset();
    tTempRootTest::TearDown();
  }
};

TEST_F(tFileCommon, FirstStartCreatesTheFile)
{
  EXPECT_FALSE(gFileCommonV7.Load());
  EXPECT_TRUE(gFileCommonV7.Load());  // once per run
  EXPECT_EQ(ReadFileBytes(gPath.CommonFile()),
            Hex("00000000 02000000 01000000 01 00 00000000 803F 0000 0000 0000 0000"));
  EXPECT_FALSE(QFileInfo::exists(gPath.CommonFileV6()));
  EXPECT_EQ(gFileCommonV7.GetNextID(2), 2);
  EXPECT_EQ(gFileCommonV7.GetNextID(1), 1);
  EXPECT_EQ(gFileCommonV7.GetNextID(2), 3);
  EXPECT_EQ(ReadFileBytes(gPath.CommonFile()).mid(4, 8), Hex("04000000 02000000"));
  EXPECT_THROW(gFileCommonV7.GetNextID(3), eAssertionFailed);
  EXPECT_EQ(ReadFileBytes(gPath.CommonFile()).mid(4, 4), Hex("04000000"));
}

TEST_F(tFileCommon, ReadsARecordWithStringsAndRefusesShortOnes)
{
  const QByteArray good = Hex("00000000 2A000000 07000000 01 00 00000107 0800 0000 0200 4142 0000 0000");
  ASSERT_TRUE(WriteFileBytes(gPath.CommonFile(), good));
  EXPECT_TRUE(gFileCommonV7.Load());
  EXPECT_EQ(gFileCommonV7.NextUserID, 42);
  EXPECT_EQ(gFileCommonV7.NextID, 7);
  EXPECT_EQ(gFileCommonV7.LastRunVersion, 0x07010000u);
  EXPECT_TRUE(gFileCommonV7.GetOption(3));
  EXPECT_FALSE(gFileCommonV7.GetOption(16));
  EXPECT_THROW(gFileCommonV7.SetOption(3, false), eAssertionFailed);

  // A string count past the end, and a record cut short: rebuilt, the old bytes kept aside.
  for (const QByteArray& bad : {good.left(good.size() - 1), good.left(27), good.left(10)}) {
    gFileCommonV7.Reset();
    QFile::remove(gPath.CommonFile() + ".damaged");
    ASSERT_TRUE(WriteFileBytes(gPath.CommonFile(), bad));
    EXPECT_FALSE(gFileCommonV7.Load());
    EXPECT_EQ(gFileCommonV7.NextUserID, 2);
    EXPECT_EQ(ReadFileBytes(gPath.CommonFile() + ".damaged"), bad);
    EXPECT_EQ(ReadFileBytes(gPath.CommonFile()).size(), 28);
  }
}

TEST_F(tFileCommon, RebuildTakesTheOlderRecord)
{
  QByteArray v6 = Hex("01 01 0100 01 01 0100 0900 0500 0000 00 01");
  v6.append(QByteArray(256, '\0'));
  ASSERT_TRUE(WriteFileBytes(gPath.CommonFileV6(), v6));
  EXPECT_FALSE(gFileCommonV7.Load());
  EXPECT_EQ(gFileCommonV7.NextUserID, 65541);
  EXPECT_EQ(gFileCommonV7.NextID, 9);
  EXPECT_EQ(gFileCommonV7.Options, 1);
  EXPECT_EQ(ReadFileBytes(gPath.CommonFile()).mid(4, 4), Hex("05000100"));

  // A short older record is reset to its defaults and written back.
  gFileCommonV7.Reset();
  QFile::remove(gPath.CommonFile());
  ASSERT_TRUE(WriteFileBytes(gPath.CommonFileV6(), v6.left(100)));
  EXPECT_FALSE(gFileCommonV7.Load());
  EXPECT_EQ(gFileCommonV7.NextUserID, 2);
  const QByteArray rewritten = ReadFileBytes(gPath.CommonFileV6());
  ASSERT_EQ(rewritten.size(), 272);
  EXPECT_EQ(rewritten.left(16), Hex("01 01 0000 01 01 803F 0100 0200 0000 00 01"));
}

TEST_F(tFileCommon, RebuiltCounterStartsAboveTheIdsInUse)
{
  ASSERT_TRUE(WriteFileBytes(gPath.CommonFile(), Hex("0000")));  // damaged, no older record
  ASSERT_TRUE(WriteFileBytes(gPath.UsersFolder() + "/User005.da6", "x"));
  ASSERT_TRUE(WriteFileBytes(gPath.ResultsFolder() + "/Res011.da8", "x"));
  tFileSettingsV6 record;
  record.SetUserID(9);
  ASSERT_TRUE(WriteFileBytes(gPath.SettingFile(), record.ToBytes()));
  EXPECT_FALSE(gFileCommonV7.Load());
  EXPECT_EQ(gFileCommonV7.NextUserID, 12);

  gFileCommonV7.Reset();
  ASSERT_TRUE(WriteFileBytes(gPath.CommonFile(), Hex("0000")));
  tFileCommonV7::fHighestIndexedUserID = [] { return 30; };
  EXPECT_FALSE(gFileCommonV7.Load());
  tFileCommonV7::fHighestIndexedUserID = nullptr;
  EXPECT_EQ(gFileCommonV7.GetNextID(2), 31);
}

TEST_F(tFileCommon, FirstRunAfterUpgrade)
{
  const tProgramVersion saved = gProgramVersion;
  gProgramVersion = tProgramVersion{7, 1, 5};
  gFileCommonV7.Load();
  EXPECT_TRUE(gFileCommonV7.IsFirstRunAfterUpgrade());
  EXPECT_TRUE(gFileCommonV7.IsFirstRunAfterUpgrade());
  EXPECT_EQ(ReadFileBytes(gPath.CommonFile()).mid(14, 4), Hex("05000107"));
  gFileCommonV7.Reset();  // the next run
  gFileCommonV7.Load();
  EXPECT_FALSE(gFileCommonV7.IsFirstRunAfterUpgrade());
  gProgramVersion = saved;
}

TEST_F(tFileCommon, TwoProcessesTakeDistinctIds)
{
  constexpr int cPerChild = 15;
  gFileCommonV7.Load();
  QTemporaryDir barrier;
  ASSERT_TRUE(barrier.isValid());
  QProcess children[2];
  for (QProcess& child : children) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(cChildVar, QString::number(cPerChild));
    env.insert(cBarrierVar, barrier.path());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=tFileCommonChild.TakeIds"});
  }
  std::multiset<int> ids;
  for (QProcess& child : children) {
    ASSERT_TRUE(child.waitForFinished(120000));
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
    for (const QByteArray& line : child.readAllStandardOutput().split('\n'))
      if (line.startsWith("ID "))
        ids.insert(line.mid(3).toInt());
  }
  EXPECT_EQ(ids.size(), size_t(2 * cPerChild));
  EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), ids.size());
  gFileCommonV7.Reset();
  gFileCommonV7.Load();
  EXPECT_EQ(gFileCommonV7.NextUserID, 2 + 2 * cPerChild);
}

// Run by TwoProcessesTakeDistinctIds in a process of its own (skipped otherwise).
TEST(tFileCommonChild, TakeIds)
{
  const QByteArray count = qgetenv(cChildVar);
  if (count.isEmpty())
    GTEST_SKIP() << "started by tFileCommon.TwoProcessesTakeDistinctIds";
  // Each child takes its ids back to back, so the file is locked by the other nearly all the time
  // while that one runs; a program never writes it like that. The longer pause lets a child that
  // finds the file locked outwait the other's whole run (a busy machine makes that run long)
  // instead of giving up within the usual ten short attempts.
  tSharedFiles::SetRetryPauseMs(cChildRetryPauseMs);
  gPath.Init();
  gFileCommonV7.Reset();
  ASSERT_TRUE(gFileCommonV7.Load());
  // Both children hold the counter as they read it before either takes an id; from then on they
  // take ids in turns, so a child that trusted the counter it loaded would hand out the other's.
  const QString barrier = QString::fromLocal8Bit(qgetenv(cBarrierVar));
  ASSERT_FALSE(barrier.isEmpty());
  QFile mark(barrier + QStringLiteral("/ready-") + QString::number(QCoreApplication::applicationPid()));
  ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
  mark.close();
  QDeadlineTimer both(60000);
  while (QDir(barrier).entryList({QStringLiteral("ready-*")}, QDir::Files).size() < 2)
  {
    ASSERT_FALSE(both.hasExpired()) << "the other child never loaded the file";
    QThread::msleep(10);
  }
  for (int i = 0; i < count.toInt(); ++i) {
    printf("ID %d\n", gFileCommonV7.GetNextID(2));
    fflush(stdout);
    QThread::msleep(20);
  }
}

}  // namespace
