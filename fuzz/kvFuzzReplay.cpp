// Replays a fuzzing harness in the normal test build: kv_fuzz_replay <harness>.
// The harness runs over the seeds the program's own writers make and over a fixed set of
// damaged copies of them (cut short at eight places, a few bytes changed), so a harness that no
// longer builds, or a reader that fails on a damaged file, shows up in every test run and not
// only when somebody fuzzes. The harnesses are compiled into this program under names of their
// own (see tests/CMakeLists.txt); the list comes from the build as kvFuzzReplayList.inc.
#include "kvFuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <random>

#define KV_HARNESS(aName)                                                                                              \
  extern "C" int KvFuzzInitialize_##aName(int* aArgc, char*** aArgv);                                                  \
  extern "C" int KvFuzzTestOneInput_##aName(const uint8_t* aData, size_t aSize);
#include "kvFuzzReplayList.inc"
#undef KV_HARNESS

int KvFuzzSeedsMain(int argc, char** argv);

namespace {

struct tHarness
{
  const char* Name;
  int (*Initialize)(int*, char***);
  int (*TestOneInput)(const uint8_t*, size_t);
};

const tHarness cHarnesses[] = {
#define KV_HARNESS(aName) {#aName, KvFuzzInitialize_##aName, KvFuzzTestOneInput_##aName},
#include "kvFuzzReplayList.inc"
#undef KV_HARNESS
};

void Run(const tHarness& aHarness, const QByteArray& aBytes)
{
  // A copy of exactly the input's size, so that a read past its end is seen by the sanitizer.
  std::vector<uint8_t> data(aBytes.begin(), aBytes.end());
  aHarness.TestOneInput(data.data(), data.size());
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <harness>\n", argv[0]);
    return 2;
  }
  const tHarness* harness = nullptr;
  for (const tHarness& h : cHarnesses)
    if (std::strcmp(h.Name, argv[1]) == 0)
      harness = &h;
  if (!harness) {
    std::fprintf(stderr, "no harness named %s\n", argv[1]);
    return 2;
  }
  int fuzzArgc = 1;
  harness->Initialize(&fuzzArgc, &argv);

  QTemporaryDir seedRoot;
  QByteArray rootPath = seedRoot.path().toLocal8Bit();
  char* seedArgv[] = {argv[0], rootPath.data(), nullptr};
  if (KvFuzzSeedsMain(2, seedArgv) != 0) {
    std::fprintf(stderr, "the seed writer failed\n");
    return 1;
  }

  QList<QByteArray> seeds{QByteArray()};
  const QDir folder(seedRoot.path() + QLatin1Char('/') + QString::fromLatin1(harness->Name));
  for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
    QFile file(folder.filePath(name));
    if (file.open(QIODevice::ReadOnly))
      seeds << file.readAll();
  }

  std::mt19937 random(20261212);
  int runs = 0;
  for (const QByteArray& seed : seeds) {
    Run(*harness, seed);
    ++runs;
    for (int part = 1; part < 8 && seed.size() > 1; ++part, ++runs)
      Run(*harness, seed.left(seed.size() * part / 8));
    for (int copy = 0; copy < 24 && !seed.isEmpty(); ++copy, ++runs) {
      QByteArray damaged = seed;
      const int changes = 1 + int(random() % 4);
      for (int i = 0; i < changes; ++i)
        damaged[qsizetype(random() % uint32_t(damaged.size()))] = char(random() & 0xFF);
      Run(*harness, damaged);
    }
  }
  std::printf("%s: %d inputs from %lld seeds\n", harness->Name, runs, static_cast<long long>(seeds.size() - 1));
  return 0;
}
