#include "kernel/uWordsShown.h"

#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>

#include <cmath>

int tEngineDevice::metric(PaintDeviceMetric aMetric) const
{
  switch (aMetric) {
    case PdmWidth: return fSize.width();
    case PdmHeight: return fSize.height();
    case PdmWidthMM: return fSize.width() * 254 / 960;
    case PdmHeightMM: return fSize.height() * 254 / 960;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY: return 96;
    case PdmDevicePixelRatio: return int(std::lround(fRatio));
    case PdmDevicePixelRatioScaled: return int(std::lround(fRatio * devicePixelRatioFScale()));
    case PdmDepth: return 32;
    case PdmNumColors: return 0;
  }
  return 0;
}

std::vector<QRectF> WordInkBoxes(const QFontMetricsF& aMetrics, const QString& aText)
{
  std::vector<QRectF> boxes;
  QRectF word;
  for (qsizetype i = 0, end = aText.size(); i <= end; ++i) {
    if (i == end || aText.at(i).isSpace()) {
      if (!word.isEmpty())
        boxes.push_back(word);
      word = QRectF();
      continue;
    }
    if (aText.at(i).isLowSurrogate())
      continue;
    const qsizetype length = aText.at(i).isHighSurrogate() && i + 1 < end ? 2 : 1;
    const QRectF letter =
        aMetrics.tightBoundingRect(aText.mid(i, length)).translated(aMetrics.horizontalAdvance(aText.left(i)), 0);
    if (!letter.isEmpty())
      word = word.isEmpty() ? letter : word.united(letter);
  }
  return boxes;
}

namespace {

// A paint engine that keeps only where words are drawn; everything else it is asked to draw is
// dropped.
class tWordEngine : public tDrawNothingEngine
{
public:
  tWordEngine(std::vector<tWordShown>& aWords, QPointF aTopLeft, const QWidget* aSkip)
      : fWords(aWords), fTopLeft(aTopLeft), fSkip(aSkip)
  {
  }

  void drawTextItem(const QPointF& aAt, const QTextItem& aItem) override
  {
    QPainter* painter = this->painter();
    QPaintDevice* device = painter->device();
    QWidget* widget = device && device->devType() == QInternal::Widget ? static_cast<QWidget*>(device) : nullptr;
    if (widget && fSkip && (widget == fSkip || fSkip->isAncestorOf(widget)))
      return;
    const QString text = aItem.text();
    const QFontMetricsF metrics(aItem.font());
    const QTransform transform = painter->deviceTransform();
    for (const QRectF& word : WordInkBoxes(metrics, text))
      fWords.push_back({transform.mapRect(word.translated(aAt)).translated(fTopLeft), widget});
  }

private:
  std::vector<tWordShown>& fWords;
  QPointF fTopLeft;
  const QWidget* fSkip;
};

}  // namespace

std::vector<tWordShown> WordsShown(QWidget* aRoot, QPointF aTopLeft, const QWidget* aSkip)
{
  std::vector<tWordShown> words;
  if (!aRoot || aRoot->width() <= 0 || aRoot->height() <= 0)
    return words;
  tWordEngine engine(words, aTopLeft, aSkip);
  tEngineDevice device(engine, aRoot->size());
  aRoot->render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
  return words;
}
