// What self-painting list rows cost: building 2000 rows of 12 columns in a list box, clearing
// 5000, listing then clearing 5000 in a list on screen and scrolling it by a page (beside the same
// number of plain text items in a plain list widget), painting a page of 30 rows, and repainting
// that page after a column's edge was dragged; beside the same texts and rectangles drawn by bare
// QPainter calls.

#include "controls/uCtrlPaint.h"
#include "controls/uCustomListBoxItems.h"

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int cColumns = 12;
constexpr int cRowHeight = 20;
constexpr int cPageRows = 30;

std::unique_ptr<tListBoxColumns> MakeColumns()
{
  return std::make_unique<tListBoxColumns>(std::vector<int>(cColumns, 70), cRowHeight, 1, true);
}

QString CellText(int aRow, int aColumn)
{
  return QStringLiteral("Cell %1.%2").arg(aRow).arg(aColumn);
}

// A row like the results screens build: a text in every column, a percentage bar in column 1.
void FillRow(tCustomListBoxItem& aRow, int aIndex)
{
  for (int c = 0; c < cColumns; ++c) {
    if (c == 1)
      continue;
    tItemTextField field;
    field.Init(c, 12, 0xFFFFFFFF, tTextAlign::taLeading, {}, CellText(aIndex, c));
    aRow.fTextFields.push_back(field);
  }
  tItemProcentBar bar;
  bar.Init(1, aIndex % 101, 0, QMarginsF(4, 5, -4, -5));
  aRow.fProcentBars.push_back(bar);
}

QImage PageImage()
{
  QImage image(cColumns * 70 + 100, cPageRows * cRowHeight, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::black);
  return image;
}

void BM_BuildRows(benchmark::State& aState)
{
  auto columns = MakeColumns();
  for (auto _ : aState) {
    TListBox box;
    box.resize(900, 600);
    box.BeginUpdate();
    for (int i = 0; i < 2000; ++i)
      FillRow(*new tCustomListBoxItem(&box, columns.get()), i);
    box.EndUpdate();
    benchmark::DoNotOptimize(box.Count());
  }
  aState.SetItemsProcessed(aState.iterations() * 2000);
}
BENCHMARK(BM_BuildRows)->Unit(benchmark::kMillisecond);

// Clearing a list of 5000 rows (the all-results group of a busy class), the rows built untimed.
void BM_ClearRows(benchmark::State& aState)
{
  auto columns = MakeColumns();
  TListBox box;
  box.resize(900, 600);
  for (auto _ : aState) {
    aState.PauseTiming();
    box.BeginUpdate();
    for (int i = 0; i < 5000; ++i)
      FillRow(*new tCustomListBoxItem(&box, columns.get()), i);
    box.EndUpdate();
    aState.ResumeTiming();
    box.Clear();
    benchmark::DoNotOptimize(box.Count());
  }
  aState.SetItemsProcessed(aState.iterations() * 5000);
}
BENCHMARK(BM_ClearRows)->Unit(benchmark::kMillisecond);

// Listing 5000 rows into a list box on screen and clearing it again, all timed: what a results
// screen does when the user picks another group.
void BM_ListThenClearRows(benchmark::State& aState)
{
  auto columns = MakeColumns();
  TListBox box;
  box.resize(900, 600);
  box.show();
  const int rows = int(aState.range(0));
  for (auto _ : aState) {
    box.BeginUpdate();
    for (int i = 0; i < rows; ++i)
      FillRow(*new tCustomListBoxItem(&box, columns.get()), i);
    box.EndUpdate();
    box.Clear();
    benchmark::DoNotOptimize(box.Count());
  }
  aState.SetItemsProcessed(aState.iterations() * rows);
}
BENCHMARK(BM_ListThenClearRows)->Arg(5000)->Unit(benchmark::kMillisecond);

// The reference: the same number of plain text items listed into a plain list widget on screen
// and cleared.
void BM_PlainListThenClear(benchmark::State& aState)
{
  QListWidget box;
  box.resize(900, 600);
  box.show();
  const int rows = int(aState.range(0));
  for (auto _ : aState) {
    for (int i = 0; i < rows; ++i)
      box.addItem(CellText(i, 0));
    box.clear();
    benchmark::DoNotOptimize(box.count());
  }
  aState.SetItemsProcessed(aState.iterations() * rows);
}
BENCHMARK(BM_PlainListThenClear)->Arg(5000)->Unit(benchmark::kMillisecond);

// Scrolling a list of 5000 rows on screen by one page and painting it: the rows coming into view
// are painted (each the first time it comes into view, as after a fresh listing: the list is
// refilled whenever the last page was reached).
void BM_ScrollPage(benchmark::State& aState)
{
  auto columns = MakeColumns();
  TListBox box;
  box.resize(900, 600);
  box.show();
  auto fill = [&] {
    box.Clear();
    box.BeginUpdate();
    for (int i = 0; i < 5000; ++i)
      FillRow(*new tCustomListBoxItem(&box, columns.get()), i);
    box.EndUpdate();
    QCoreApplication::processEvents();
  };
  fill();
  QScrollBar* bar = box.verticalScrollBar();
  for (auto _ : aState) {
    if (bar->value() >= bar->maximum()) {
      aState.PauseTiming();
      fill();
      bar->setValue(0);
      aState.ResumeTiming();
    }
    bar->setValue(bar->value() + box.viewport()->height());
    box.viewport()->repaint();
  }
  aState.SetItemsProcessed(aState.iterations());
}
BENCHMARK(BM_ScrollPage)->Unit(benchmark::kMicrosecond);

// The reference: the same scrolling and painting of 5000 plain text items in a plain list widget.
void BM_PlainScrollPage(benchmark::State& aState)
{
  QListWidget box;
  box.resize(900, 600);
  box.show();
  for (int i = 0; i < 5000; ++i)
    box.addItem(CellText(i, 0));
  QCoreApplication::processEvents();
  QScrollBar* bar = box.verticalScrollBar();
  for (auto _ : aState) {
    if (bar->value() >= bar->maximum())
      bar->setValue(0);
    bar->setValue(bar->value() + box.viewport()->height());
    box.viewport()->repaint();
  }
  aState.SetItemsProcessed(aState.iterations());
}
BENCHMARK(BM_PlainScrollPage)->Unit(benchmark::kMicrosecond);

// A page of 30 rows painted; with arg 1 a column edge is dragged before every paint.
void BM_PaintPage(benchmark::State& aState)
{
  auto columns = MakeColumns();
  std::vector<std::unique_ptr<tCustomListBoxItem>> rows;
  for (int i = 0; i < cPageRows; ++i) {
    rows.push_back(std::make_unique<tCustomListBoxItem>(nullptr, columns.get()));
    rows.back()->resize(cColumns * 70 + 100, cRowHeight);
    FillRow(*rows.back(), i);
  }
  QImage image = PageImage();
  QPainter painter(&image);
  const bool drag = aState.range(0) != 0;
  int width = 70;
  for (auto _ : aState) {
    if (drag) {
      width = width == 70 ? 92 : 70;
      columns->SetColumnWidth(3, width);
    }
    for (int i = 0; i < cPageRows; ++i) {
      painter.save();
      painter.translate(0, i * cRowHeight);
      rows[size_t(i)]->Paint(painter);
      painter.restore();
    }
  }
  aState.SetItemsProcessed(aState.iterations() * cPageRows);
}
BENCHMARK(BM_PaintPage)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The reference: the same texts, bars and separators by bare QPainter calls.
void BM_BarePainterPage(benchmark::State& aState)
{
  QImage image = PageImage();
  QPainter painter(&image);
  std::vector<QString> texts;
  for (int i = 0; i < cPageRows; ++i)
    for (int c = 0; c < cColumns; ++c)
      texts.push_back(CellText(i, c));
  const QFont font = KitFont(12, false, &image);
  for (auto _ : aState) {
    for (int i = 0; i < cPageRows; ++i) {
      const double top = i * cRowHeight;
      painter.setPen(QColor(0x33, 0x33, 0x33));
      painter.drawLine(QPointF(0, top + cRowHeight - 0.5), QPointF(image.width(), top + cRowHeight - 0.5));
      painter.fillRect(QRectF(74, top + 5, 62, 10), QColor(0xD9, 0xD9, 0xD9));
      painter.fillRect(QRectF(74, top + 5, 31, 10), QColor(0xFF, 0xA5, 0x00));
      painter.setFont(font);
      painter.setPen(Qt::white);
      for (int c = 0; c < cColumns; ++c)
        if (c != 1)
          painter.drawText(QRectF(c * 70 + 6, top, 64, cRowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                           texts[size_t(i * cColumns + c)]);
    }
  }
  aState.SetItemsProcessed(aState.iterations() * cPageRows);
}
BENCHMARK(BM_BarePainterPage)->Unit(benchmark::kMicrosecond);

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
