// What the control kit's painting costs: the vector symbols, a skinned button redrawn in full,
// and the double buffer's plain repaint (a copy) against a full redraw of the progress strip.

#include "controls/dmStyling.h"
#include "controls/uCtrlQuestionProgress.h"
#include "controls/uVectorSymbols.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

QImage Canvas(int aWidth, int aHeight)
{
  QImage image(aWidth, aHeight, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// All 59 symbols at scale 2 once per iteration.
void BM_VectorSymbolsDrawAll(benchmark::State& aState)
{
  QImage image = Canvas(200, 200);
  QPainter painter(&image);
  for (auto _ : aState)
    for (int i = 0; i < EnumCount<tVectorSymbolID>(); ++i)
      tVectorSymbols::Draw(painter, 100, 100, 2, EnumFromOrd<tVectorSymbolID>(i));
  aState.SetItemsProcessed(aState.iterations() * EnumCount<tVectorSymbolID>());
}
BENCHMARK(BM_VectorSymbolsDrawAll);

// A 95 x 89 button with a gradient preset and a caption, redrawn in full at scale 1.
void BM_SkinButtonFullRepaint(benchmark::State& aState)
{
  TDataModule_Styling styling;
  tCtrlSkinBtnInternal button;
  button.resize(95, 89);
  button.SetSkinBtnHost(&styling.SkinBtnHost_ExerciseContents_MultipleChoice);
  button.SetText(QStringLiteral("Major third"));
  QImage image = Canvas(95, 89);
  QPainter painter(&image);
  for (auto _ : aState) {
    button.FullRepaint();
    button.Paint(painter);
  }
}
BENCHMARK(BM_SkinButtonFullRepaint);

// The 800 x 12 progress strip of 30 questions: a full redraw (arg 1) or a plain repaint that only
// copies the back buffer (arg 0).
void BM_ProgressStripPaint(benchmark::State& aState)
{
  tCtrlQuestionProgress strip;
  strip.resize(800, 12);
  strip.SetFixedCount(30);
  strip.SetCurrentQuestion(12);
  QImage image = Canvas(800, 12);
  QPainter painter(&image);
  strip.Paint(painter);
  const bool redraw = aState.range(0) != 0;
  for (auto _ : aState) {
    if (redraw)
      strip.FullRepaint();
    strip.Paint(painter);
  }
}
BENCHMARK(BM_ProgressStripPaint)->Arg(0)->Arg(1);

}  // namespace

int main(int argc, char** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
