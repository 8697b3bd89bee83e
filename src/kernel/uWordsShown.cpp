/*
 * Records where the words of texts and the opaque parts of pictures land when a widget tree
 * paints, without drawing anything. WordsShown and PicturesShown each build an engine that appends
 * to the caller's vector, wrap it in a tEngineDevice with the root's size and pixel ratio, and
 * have the root render onto that device, so every paint call reaches the engine. tWordEngine keeps
 * only text items and tPictureEngine keeps only pixmaps and images; everything else falls through
 * to the base engine's empty methods. Each engine maps what it keeps through the painter's device
 * transform, scales it back by the ratio and shifts it by aTopLeft.
 */
#include "kernel/uWordsShown.h"

#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPixmap>
#include <QTextItem>

#include <algorithm>
#include <cmath>

// Reports a 96 dpi device. Millimetres are pixels times 25.4 / 96, written as 254 / 960 in
// integers: 960 pixels give 254 mm.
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
    // Rounded to an int, so a ratio of 1.5 reports 2. The scaled metric below multiplies by
    // devicePixelRatioFScale before rounding, so the fraction survives there.
    case PdmDevicePixelRatio: return int(std::lround(fRatio));
    case PdmDevicePixelRatioScaled: return int(std::lround(fRatio * devicePixelRatioFScale()));
    case PdmDepth: return 32;
    case PdmNumColors: return 0;
  }
  return 0;
}

// Goes through the text one code point at a time and places each letter's tight box at the advance
// of all the text before it. The loop runs to i == end so that the last word is flushed like the
// others. For "ab cd", 'c' sits at the advance of "ab ".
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
    // The low half of a pair was already measured together with its high half at i - 1.
    if (aText.at(i).isLowSurrogate())
      continue;
    // A high surrogate with nothing after it is measured alone.
    const qsizetype length = aText.at(i).isHighSurrogate() && i + 1 < end ? 2 : 1;
    const QRectF letter =
        aMetrics.tightBoundingRect(aText.mid(i, length)).translated(aMetrics.horizontalAdvance(aText.left(i)), 0);
    // Letters with no ink do not widen the word, and a word made only of them is dropped when the
    // next blank or the end flushes it.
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
  tWordEngine(std::vector<tWordShown>& aWords, QPointF aTopLeft, const QWidget* aSkip, double aRatio)
      : fWords(aWords), fTopLeft(aTopLeft), fSkip(aSkip), fRatio(aRatio)
  {
  }

  void drawTextItem(const QPointF& aAt, const QTextItem& aItem) override
  {
    QPainter* painter = this->painter();
    QPaintDevice* device = painter->device();
    // Only widget devices are tested against aSkip; any other device leaves the widget null and is
    // never skipped.
    QWidget* widget = device && device->devType() == QInternal::Widget ? static_cast<QWidget*>(device) : nullptr;
    if (widget && fSkip && (widget == fSkip || fSkip->isAncestorOf(widget)))
      return;
    const QString text = aItem.text();
    const QFontMetricsF metrics(aItem.font());
    // The device's pixels to the root's device-independent ones.
    const QTransform transform = painter->deviceTransform() * QTransform::fromScale(1 / fRatio, 1 / fRatio);
    for (const QRectF& word : WordInkBoxes(metrics, text))
      fWords.push_back({transform.mapRect(word.translated(aAt)).translated(fTopLeft), widget});
  }

private:
  std::vector<tWordShown>& fWords;
  QPointF fTopLeft;
  const QWidget* fSkip;
  double fRatio;
};

// A paint engine that keeps only where pictures are drawn, with the box of their opaque pixels.
class tPictureEngine : public tDrawNothingEngine
{
public:
  tPictureEngine(std::vector<tPictureShown>& aPictures, QPointF aTopLeft, const QWidget* aSkip, double aRatio)
      : fPictures(aPictures), fTopLeft(aTopLeft), fSkip(aSkip), fRatio(aRatio)
  {
  }

  void drawPixmap(const QRectF& aTarget, const QPixmap& aPixmap, const QRectF& aSource) override
  {
    // The pixmap is read as an image so that both kinds of picture go through the same pixel scan
    // in Add.
    Add(aTarget, aPixmap.toImage(), aSource);
  }
  void drawImage(const QRectF& aTarget, const QImage& aImage, const QRectF& aSource, Qt::ImageConversionFlags) override
  {
    Add(aTarget, aImage, aSource);
  }

private:
  void Add(const QRectF& aTarget, const QImage& aImage, const QRectF& aSource)
  {
    QPainter* painter = this->painter();
    QPaintDevice* device = painter->device();
    QWidget* widget = device && device->devType() == QInternal::Widget ? static_cast<QWidget*>(device) : nullptr;
    // Drawing from an empty source, into an empty target or at zero opacity leaves nothing
    // visible, so nothing is recorded.
    if ((widget && fSkip && (widget == fSkip || fSkip->isAncestorOf(widget))) || aImage.isNull() ||
        aSource.isEmpty() || aTarget.isEmpty() || painter->opacity() <= 0)
      return;
    // ARGB32 lets each scan line be read as QRgb values, whatever format the picture came in.
    const QImage image = aImage.convertToFormat(QImage::Format_ARGB32);
    // The source is widened to whole pixels and clipped to the image, so the scan never reads
    // outside it.
    const QRect source = aSource.toAlignedRect().intersected(image.rect());
    // The opaque pixels, each at its middle, in the target's coordinates.
    const double sx = aTarget.width() / aSource.width();
    const double sy = aTarget.height() / aSource.height();
    std::vector<QPointF> ink;
    for (int y = source.top(); y <= source.bottom(); ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      for (int x = source.left(); x <= source.right(); ++x)
        if (qAlpha(line[x]) > 64)
          ink.emplace_back(aTarget.left() + (x + 0.5 - aSource.left()) * sx,
                           aTarget.top() + (y + 0.5 - aSource.top()) * sy);
    }
    if (ink.empty())
      return;
    const QTransform transform = painter->deviceTransform() * QTransform::fromScale(1 / fRatio, 1 / fRatio);
    tPictureShown shown;
    shown.Painter = widget;
    shown.Target = transform.mapRect(aTarget).translated(fTopLeft);
    QRectF box;
    for (QPointF& p : ink) {
      p = transform.map(p) + fTopLeft;
      box |= QRectF(p - QPointF(sx / 2, sy / 2), QSizeF(sx, sy));
    }
    shown.Ink = box;
    // For example, 40 ink pixels in a 10 by 10 source give 0.4. The max keeps the division off
    // zero.
    shown.Coverage = double(ink.size()) / std::max(1.0, double(source.width()) * source.height());
    const QPointF middle = box.center();
    // Each distance gets half a pixel's diagonal added, so the reach covers the far corner of the
    // farthest pixel and not just its middle.
    for (const QPointF& p : ink)
      shown.Reach = std::max(shown.Reach, std::hypot(p.x() - middle.x(), p.y() - middle.y()) +
                                              std::hypot(sx, sy) / 2);
    fPictures.push_back(shown);
  }

  std::vector<tPictureShown>& fPictures;
  QPointF fTopLeft;
  const QWidget* fSkip;
  double fRatio;
};

}  // namespace

std::vector<tPictureShown> PicturesShown(QWidget* aRoot, QPointF aTopLeft, const QWidget* aSkip)
{
  std::vector<tPictureShown> pictures;
  if (!aRoot || aRoot->width() <= 0 || aRoot->height() <= 0)
    return pictures;
  // Painted at the root's pixel ratio, as the screen shows it: a text's width differs between
  // sizes of its font (the recording at one ratio put a button's symbol past its caption's ring).
  const double ratio = std::max(1.0, aRoot->devicePixelRatioF());
  tPictureEngine engine(pictures, aTopLeft, aSkip, ratio);
  tEngineDevice device(engine, aRoot->size(), ratio);
  // Renders the root and its children onto the recording device with no window background.
  aRoot->render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
  return pictures;
}

// Works like PicturesShown, with an engine that keeps text instead of pictures.
std::vector<tWordShown> WordsShown(QWidget* aRoot, QPointF aTopLeft, const QWidget* aSkip)
{
  std::vector<tWordShown> words;
  if (!aRoot || aRoot->width() <= 0 || aRoot->height() <= 0)
    return words;
  const double ratio = std::max(1.0, aRoot->devicePixelRatioF());
  tWordEngine engine(words, aTopLeft, aSkip, ratio);
  tEngineDevice device(engine, aRoot->size(), ratio);
  aRoot->render(&device, QPoint(), QRegion(), QWidget::DrawChildren);
  return words;
}
