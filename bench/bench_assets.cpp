// Loading the program's asset bundle (the built Resources.dat) as start-up does and decoding
// every picture in it, as the screens do on first use. The references: the bundle's records
// alone (names, data copied, the zipped presets inflated) and reading the file's bytes without
// looking at them.

#include "foundation/uAssetContainer.h"

#include <QFile>
#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

const QString cBundle = QStringLiteral(KV_RESOURCES_DAT);

void BM_LoadBundleAndDecodePictures(benchmark::State& aState)
{
  for (auto _ : aState) {
    tAssetContainer assets;
    assets.LoadFromFile(cBundle);
    int64_t pixels = 0;
    for (int i = 0; i < assets.Count(); ++i)
      if (assets.Items(i)->IsBitmap())
        pixels += assets.Items(i)->AsBitmap().sizeInBytes();
    benchmark::DoNotOptimize(pixels);
  }
}
BENCHMARK(BM_LoadBundleAndDecodePictures)->Unit(benchmark::kMillisecond);

void BM_LoadBundleRecords(benchmark::State& aState)
{
  for (auto _ : aState) {
    tAssetContainer assets;
    assets.LoadFromFile(cBundle);
    benchmark::DoNotOptimize(assets.Count());
  }
}
BENCHMARK(BM_LoadBundleRecords)->Unit(benchmark::kMillisecond);

void BM_ReferenceReadBundleBytes(benchmark::State& aState)
{
  for (auto _ : aState) {
    QFile file(cBundle);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    benchmark::DoNotOptimize(bytes.constData());
  }
}
BENCHMARK(BM_ReferenceReadBundleBytes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
