// Finding a user in the user index: an installation with 2 000 users, the one looked up in the
// last block (every block is read and its CRC-32 checked). The reference reads the same file
// and computes the same CRC-32 of every block without decoding the entries: what the scan
// itself costs before any entry is read.

#include "foundation/uCrc32.h"
#include "foundation/uOSCommon_Paths.h"
#include "users/uUserLists.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

constexpr int cUsers = 2000;

struct tBenchIndex
{
  QTemporaryDir Dir;
  std::unique_ptr<tUserFileListV61> List;

  tBenchIndex()
  {
    qputenv("XDG_DATA_HOME", Dir.filePath(QStringLiteral("data")).toLocal8Bit());
    gPath.Init();
    List = std::make_unique<tUserFileListV61>(nullptr, gPath.UserIndexFile(), gPath.ResultsIndexFile(),
                                              gPath.UsersFolder());
    QByteArray index;
    for (int i = 0; i < cUsers; ++i) {
      tUserInfo user(i + 2);
      user.SetLocalUsername(QStringLiteral("user%1").arg(i));
      user.SetFirstLastName(QStringLiteral("First%1 Last%1").arg(i));
      QBuffer entry;
      entry.open(QIODevice::WriteOnly);
      user.SaveToIndexStream(entry);
      QBuffer block;
      block.open(QIODevice::WriteOnly);
      List->WriteIndexUser(block, entry.data(), false);
      index += block.data();
    }
    QFile file(gPath.UserIndexFile());
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(index);
  }
};

tBenchIndex& Index()
{
  static tBenchIndex index;
  return index;
}

void BM_UserIndexSearchLastUser(benchmark::State& aState)
{
  tBenchIndex& index = Index();
  const QString name = QStringLiteral("user%1").arg(cUsers - 1);
  for (auto _ : aState) {
    std::unique_ptr<tUserInfo> user(index.List->SearchLoadIndexUser(QString(), name, nullptr));
    benchmark::DoNotOptimize(user.get());
  }
}
BENCHMARK(BM_UserIndexSearchLastUser)->Unit(benchmark::kMillisecond);

void BM_ReferenceReadAndCrcBlocks(benchmark::State& aState)
{
  tBenchIndex& index = Index();
  for (auto _ : aState) {
    QFile file(gPath.UserIndexFile());
    file.open(QIODevice::ReadOnly);
    uint32_t sum = 0;
    for (;;) {
      const QByteArray block = file.read(cUserIndexBlockSize);
      if (block.size() < cUserIndexBlockSize)
        break;
      sum ^= Crc32(block.constData(), 508);
    }
    benchmark::DoNotOptimize(sum);
  }
  (void)index;
}
BENCHMARK(BM_ReferenceReadAndCrcBlocks)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
