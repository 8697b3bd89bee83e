#include "kvScreenCheck_Recording.h"

#include "controls/uCtrlBase.h"
#include "kernel/uWordsShown.h"
#include "input/uInstBase.h"
#include "foundation/uFontNames.h"

#include <QFontMetricsF>
#include <QHash>
#include <QLabel>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRawFont>
#include <QGlyphRun>
#include <QTextLayout>
#include <QPainterPath>
#include <QPixmap>
#include <QTextItem>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

namespace kvScreenCheck {

namespace {

// The part of a picture's drawn source aPart that is not transparent, in the picture's own pixels
// (cached by the picture's key and the part: the same icons and skins come back state after
// state). Only the part drawn counts: a cell of a strip of states is measured alone, not by the
// ink of the strip's other cells.
struct tOpaqueness
{
  QRect Bounds;
  bool Solid = false;
};

tOpaqueness OpaqueBounds(const QImage& aImage, qint64 aKey, const QRect& aPart)
{
  using tKey = std::tuple<qint64, int, int, int, int>;
  static std::map<tKey, tOpaqueness> cache;
  const tKey key{aKey, aPart.x(), aPart.y(), aPart.width(), aPart.height()};
  if (aKey != 0) {
    const auto found = cache.find(key);
    if (found != cache.end())
      return found->second;
  }
  const QRect part = aPart.intersected(aImage.rect());
  QRect bounds;
  bool solid = true;
  if (!aImage.hasAlphaChannel()) {
    bounds = part;
  } else {
    const QImage image =
        aImage.format() == QImage::Format_ARGB32_Premultiplied || aImage.format() == QImage::Format_ARGB32
            ? aImage
            : aImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    int left = image.width(), right = -1, top = image.height(), bottom = -1;
    for (int y = part.top(); y <= part.bottom(); ++y) {
      const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      for (int x = part.left(); x <= part.right(); ++x) {
        if (qAlpha(line[x]) < 0xF0)
          solid = false;
        if (qAlpha(line[x]) > 24) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
      }
    }
    if (right >= 0)
      bounds = QRect(QPoint(left, top), QPoint(right, bottom));
  }
  const tOpaqueness result{bounds, solid && !bounds.isEmpty()};
  if (aKey != 0) {
    if (cache.size() > 4000)
      cache.clear();
    cache.emplace(key, result);
  }
  return result;
}

// Pixels next to each other that differ by no more than this in every channel (alpha too) are
// one even run: a flat colour or a gradient, which shows the same drawn larger.
constexpr int cEvenStep = 16;

// Whether aPart of aImage is even along x (each row: aAlongX) or along y (each column), cached by
// the picture's key and the part (a frame's edges are drawn state after state).
template <typename tGetImage>
bool EvenPart(tGetImage aGetImage, qint64 aKey, const QRect& aPart, bool aAlongX)
{
  static QHash<QString, bool> cache;
  const QString key = QStringLiteral("%1 %2 %3 %4 %5 %6")
                          .arg(aKey)
                          .arg(aPart.x())
                          .arg(aPart.y())
                          .arg(aPart.width())
                          .arg(aPart.height())
                          .arg(aAlongX);
  if (aKey != 0)
    if (const auto found = cache.constFind(key); found != cache.constEnd())
      return *found;
  const QImage& source = aGetImage();
  const QImage image = source.format() == QImage::Format_ARGB32_Premultiplied
                           ? source
                           : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QRect part = aPart.intersected(image.rect());
  bool even = !part.isEmpty();
  const auto near = [](QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) <= cEvenStep && std::abs(qGreen(a) - qGreen(b)) <= cEvenStep &&
           std::abs(qBlue(a) - qBlue(b)) <= cEvenStep && std::abs(qAlpha(a) - qAlpha(b)) <= cEvenStep;
  };
  for (int y = part.top(); even && y <= part.bottom(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    const auto* above = y > part.top() ? reinterpret_cast<const QRgb*>(image.constScanLine(y - 1)) : nullptr;
    for (int x = part.left(); even && x <= part.right(); ++x) {
      if (aAlongX && x > part.left())
        even = near(line[x], line[x - 1]);
      else if (!aAlongX && above)
        even = near(line[x], above[x]);
    }
  }
  if (aKey != 0) {
    if (cache.size() > 4000)
      cache.clear();
    cache.insert(key, even);
  }
  return even;
}

// The paint engine that writes down what it is asked to draw.
class tRecordingEngine : public QPaintEngine
{
public:
  tRecordingEngine(tRecording& aRecording) : QPaintEngine(QPaintEngine::AllFeatures), fRecording(aRecording) {}

  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState&) override {}
  Type type() const override { return QPaintEngine::User; }

  void drawTextItem(const QPointF& aAt, const QTextItem& aItem) override
  {
    const QString text = aItem.text();
    if (text.trimmed().isEmpty())
      return;
    QPainter* painter = this->painter();
    const QFont font = aItem.font();
    const QFontMetricsF metrics(font);
    tElement element;
    element.Kind = tElementKind::Text;
    element.Text = text;
    element.Font = font;
    element.Pen = painter->pen().color();
    if (painter->opacity() < 1) {
      QColor pen = element.Pen;
      pen.setAlphaF(pen.alphaF() * painter->opacity());
      element.Pen = pen;
    }
    const QRectF box(aAt.x(), aAt.y() - aItem.ascent(), aItem.width(), aItem.ascent() + aItem.descent());
    // The ink of the text without the blanks around it (a row may make room for an icon with them).
    QRectF ink = DrawnInkOf(font, text).translated(aAt);
    if (aItem.renderFlags() & QTextItem::RightToLeft)
      ink.moveRight(box.right());
    element.Box = Map(box);
    element.Rect = Map(ink);
    element.Baseline = Map(QRectF(aAt, QSizeF(0, 0))).topLeft();
    // The em in the painter's units (a point size at the painting device's resolution), scaled
    // as the painter draws it upright.
    const QPaintDevice* device = painter->device();
    const double dpi = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : 96;
    const double em = font.pixelSize() > 0 ? font.pixelSize() : font.pointSizeF() * dpi / 72;
    const QTransform transform = painter->deviceTransform();
    element.Size = em * std::hypot(transform.m21(), transform.m22()) / fRecording.Ratio;
    Add(std::move(element));
  }

  void drawPixmap(const QRectF& aTarget, const QPixmap& aPixmap, const QRectF& aSource) override
  {
    QImage image;
    // A label that scales its picture to its size draws a copy scaled smoothly to the screen's
    // pixels: what it shows holds no more detail than the picture it was given.
    if (const auto* label = qobject_cast<const QLabel*>(PaintingWidget()); label && label->hasScaledContents()) {
      const QPixmap given = label->pixmap();
      if (!given.isNull() && given.cacheKey() != aPixmap.cacheKey() && aSource == QRectF(aPixmap.rect())) {
        AddPicture(
            aTarget, QRectF(given.rect()), given.devicePixelRatio(),
            [&]() -> const QImage& {
              if (image.isNull())
                image = given.toImage();
              return image;
            },
            given.cacheKey());
        return;
      }
    }
    AddPicture(
        aTarget, aSource, aPixmap.devicePixelRatio(),
        [&]() -> const QImage& {
          if (image.isNull())
            image = aPixmap.toImage();
          return image;
        },
        aPixmap.cacheKey());
  }
  void drawImage(const QRectF& aTarget, const QImage& aImage, const QRectF& aSource, Qt::ImageConversionFlags) override
  {
    AddPicture(
        aTarget, aSource, aImage.devicePixelRatio(), [&]() -> const QImage& { return aImage; }, aImage.cacheKey());
  }
  void drawTiledPixmap(const QRectF& aTarget, const QPixmap& aPixmap, const QPointF&) override
  {
    // A tiled picture is a pattern, never enlarged: recorded at its own size.
    tElement element;
    element.Kind = tElementKind::Picture;
    element.Box = Map(aTarget);
    element.Rect = element.Box;
    element.SourcePixels = QSize(int(std::ceil(element.Box.width() * fRecording.Ratio)),
                                 int(std::ceil(element.Box.height() * fRecording.Ratio)));
    element.SourceRatio = aPixmap.devicePixelRatio();
    Add(std::move(element));
  }

  void drawRects(const QRectF* aRects, int aCount) override
  {
    for (int i = 0; i < aCount; ++i)
      AddShape(aRects[i], false);
  }
  void drawRects(const QRect* aRects, int aCount) override
  {
    for (int i = 0; i < aCount; ++i)
      AddShape(QRectF(aRects[i]), false);
  }
  void drawLines(const QLineF* aLines, int aCount) override
  {
    for (int i = 0; i < aCount; ++i)
      AddShape(QRectF(aLines[i].p1(), aLines[i].p2()).normalized(), true);
  }
  void drawLines(const QLine* aLines, int aCount) override
  {
    for (int i = 0; i < aCount; ++i)
      AddShape(QRectF(QPointF(aLines[i].p1()), QPointF(aLines[i].p2())).normalized(), true);
  }
  void drawEllipse(const QRectF& aRect) override { AddShape(aRect, false); }
  void drawEllipse(const QRect& aRect) override { AddShape(QRectF(aRect), false); }
  void drawPath(const QPainterPath& aPath) override { AddShape(aPath.boundingRect(), false); }
  void drawPoints(const QPointF*, int) override {}
  void drawPoints(const QPoint*, int) override {}
  void drawPolygon(const QPointF* aPoints, int aCount, PolygonDrawMode aMode) override
  {
    QPolygonF polygon;
    for (int i = 0; i < aCount; ++i)
      polygon << aPoints[i];
    AddShape(polygon.boundingRect(), aMode == PolylineMode);
  }
  void drawPolygon(const QPoint* aPoints, int aCount, PolygonDrawMode aMode) override
  {
    QPolygonF polygon;
    for (int i = 0; i < aCount; ++i)
      polygon << QPointF(aPoints[i]);
    AddShape(polygon.boundingRect(), aMode == PolylineMode);
  }

private:
  // Logical coordinates of the painter to the window's device-independent pixels.
  QRectF Map(const QRectF& aRect) const
  {
    const QRectF device = painter()->deviceTransform().mapRect(aRect);
    const double r = fRecording.Ratio;
    return QRectF(device.x() / r, device.y() / r, device.width() / r, device.height() / r);
  }

  QWidget* PaintingWidget() const
  {
    QPaintDevice* device = painter()->device();
    return device && device->devType() == QInternal::Widget ? static_cast<QWidget*>(device) : nullptr;
  }

  // The clip in effect: the widget's visible part and the painter's own clip.
  QRectF Clip() const
  {
    const double r = fRecording.Ratio;
    QRectF clip;
    const QRegion system = systemClip();
    if (!system.isEmpty()) {
      const QRect b = system.boundingRect();
      clip = QRectF(b.x() / r, b.y() / r, b.width() / r, b.height() / r);
    }
    if (painter()->hasClipping()) {
      const QRectF own = Map(painter()->clipBoundingRect());
      clip = clip.isNull() ? own : clip.intersected(own);
      if (clip.isNull())
        clip = QRectF(own.topLeft(), QSizeF(0.001, 0.001));
    }
    return clip;
  }

  void Add(tElement&& aElement)
  {
    aElement.Widget = PaintingWidget();
    aElement.Clip = Clip();
    if (painter()->hasClipping())
      aElement.OwnClip = Map(painter()->clipBoundingRect());
    aElement.Order = int(fRecording.Elements.size());
    fRecording.Elements.push_back(std::move(aElement));
  }

  template <typename tGetImage>
  void AddPicture(const QRectF& aTarget, const QRectF& aSource, double aRatio, tGetImage aGetImage, qint64 aKey)
  {
    if (aTarget.isEmpty() || aSource.isEmpty())
      return;
    tElement element;
    element.Kind = tElementKind::Picture;
    element.Box = Map(aTarget);
    element.SourcePixels = aSource.size().toSize();
    element.SourceRatio = aRatio;
    // The opaque part of the source, placed in the target.
    const tOpaqueness opaqueness = OpaqueBounds(aGetImage(), aKey, aSource.toAlignedRect());
    const QRect opaque = opaqueness.Bounds;
    if (opaque.isEmpty())
      return;
    element.Opaque = opaqueness.Solid && painter()->opacity() >= 0.94;
    const double sx = aTarget.width() / aSource.width();
    const double sy = aTarget.height() / aSource.height();
    const QRectF inTarget(aTarget.x() + (opaque.x() - aSource.x()) * sx, aTarget.y() + (opaque.y() - aSource.y()) * sy,
                          opaque.width() * sx, opaque.height() * sy);
    element.Rect = Map(inTarget);
    // Drawn larger than its pixels one way or the other: what it holds in that direction.
    const double r = fRecording.Ratio;
    if (element.Box.width() * r > aSource.width() * 1.1)
      element.EvenAcross = EvenPart(aGetImage, aKey, aSource.toAlignedRect(), true);
    if (element.Box.height() * r > aSource.height() * 1.1)
      element.EvenAlong = EvenPart(aGetImage, aKey, aSource.toAlignedRect(), false);
    Add(std::move(element));
  }

  void AddShape(const QRectF& aRect, bool aLine)
  {
    QPainter* painter = this->painter();
    const bool stroked = painter->pen().style() != Qt::NoPen && painter->pen().color().alpha() > 0;
    const bool filled = painter->brush().style() != Qt::NoBrush && painter->brush().color().alpha() > 0;
    if (!stroked && !filled)
      return;
    tElement element;
    element.Kind = tElementKind::Shape;
    element.PenWidth = stroked ? std::max(1.0, painter->pen().widthF()) : 0;
    element.Filled = filled && !aLine;
    element.Opaque = element.Filled && painter->brush().color().alpha() >= 0xE0 && painter->opacity() >= 0.94 &&
                     painter->brush().style() == Qt::SolidPattern;
    element.Line = aLine;
    if (element.Filled) {
      element.Fill = painter->brush().color();
      element.Fill.setAlphaF(element.Fill.alphaF() * float(painter->opacity()));
    }
    const double half = element.PenWidth / 2;
    element.Box = Map(aRect.adjusted(-half, -half, half, half));
    element.Rect = element.Box;
    Add(std::move(element));
  }

  tRecording& fRecording;
};

// Elements an opaque fill or picture painted later lies over: hidden when it covers them whole,
// shown in part when it covers them from one side.
void MarkHidden(tRecording& aRecording)
{
  auto& elements = aRecording.Elements;
  std::vector<std::pair<int, QRectF>> covers;
  for (const tElement& e : elements)
    if (e.Opaque && e.Box.width() >= 4 && e.Box.height() >= 4)
      covers.emplace_back(e.Order, e.Clip.isNull() ? e.Rect : e.Rect.intersected(e.Clip));
  for (tElement& e : elements) {
    const QRectF whole = e.Clip.isNull() ? e.Rect : e.Rect.intersected(e.Clip);
    QRectF shown = whole;
    for (auto it = covers.crbegin(); it != covers.crend() && it->first > e.Order && !shown.isEmpty(); ++it) {
      const QRectF& c = it->second;
      // Half a pixel in from each side, so that a cover that only meets an edge does not count;
      // a side of a pixel or less (a hairline: a ledger line, a stem) is kept whole, or nothing
      // would be left of it to cover.
      const double inX = shown.width() > 1 ? 0.5 : 0;
      const double inY = shown.height() > 1 ? 0.5 : 0;
      const QRectF inner = shown.adjusted(inX, inY, -inX, -inY);
      if (!c.intersects(inner))
        continue;
      const QRectF common = c.intersected(inner);
      if (e.CoveredBy < 0 && common.width() > 1 && common.height() > 1)
        e.CoveredBy = it->first;
      if (c.contains(inner)) {
        shown = QRectF();
        break;
      }
      if (c.top() <= inner.top() && c.bottom() >= inner.bottom()) {
        if (c.left() <= inner.left())
          shown.setLeft(c.right());
        else if (c.right() >= inner.right())
          shown.setRight(c.left());
      } else if (c.left() <= inner.left() && c.right() >= inner.right()) {
        if (c.top() <= inner.top())
          shown.setTop(c.bottom());
        else if (c.bottom() >= inner.bottom())
          shown.setBottom(c.top());
      }
    }
    if (shown.isEmpty() || shown.width() < 0.5 || shown.height() < 0.5)
      e.Hidden = true;
    else if (shown != whole)
      e.Shown = shown;
  }
}

// The part of aText between the blanks around it: [aLead, aEnd).
void WithoutBlanksAround(const QString& aText, qsizetype& aLead, qsizetype& aEnd)
{
  aLead = 0;
  while (aLead < aText.size() && aText.at(aLead).isSpace())
    ++aLead;
  aEnd = aText.size();
  while (aEnd > aLead && aText.at(aEnd - 1).isSpace())
    --aEnd;
}

}  // namespace

QRectF InkOf(const QFontMetricsF& aMetrics, const QString& aText)
{
  qsizetype lead = 0;
  qsizetype end = 0;
  WithoutBlanksAround(aText, lead, end);
  return aMetrics.tightBoundingRect(aText.mid(lead, end - lead))
      .translated(lead > 0 ? aMetrics.horizontalAdvance(aText.left(lead)) : 0, 0);
}

QRectF DrawnInkOf(const QFont& aFont, const QString& aText)
{
  qsizetype lead = 0;
  qsizetype end = 0;
  WithoutBlanksAround(aText, lead, end);
  if (end <= lead)
    return QRectF();
  // Each glyph's box where the layout sets it: the metrics' box of a whole text adds up whole-pixel
  // advances, which in a long text reach pixels past where its last letter is drawn.
  QTextLayout layout(aText, aFont);
  layout.setCacheEnabled(true);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  if (!line.isValid())
    return InkOf(QFontMetricsF(aFont), aText);
  const double baseline = line.ascent();
  QRectF ink;
  for (const QGlyphRun& run : layout.glyphRuns(int(lead), int(end - lead))) {
    const QRawFont raw = run.rawFont();
    const QList<quint32> glyphs = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i) {
      const QRectF box = raw.boundingRect(glyphs[i]);
      if (!box.isEmpty())
        ink |= box.translated(positions[i] - QPointF(0, baseline));
    }
  }
  return ink.isEmpty() ? InkOf(QFontMetricsF(aFont), aText) : ink;
}

bool IsSymbolFont(const QFont& aFont)
{
  const QString family = aFont.family();
  for (const char* music : {cFontMusicClassical, cFontMusicJazz, cFamilyClassical, cFamilyJazz})
    if (family.compare(QLatin1String(music), Qt::CaseInsensitive) == 0)
      return true;
  return false;
}

tRecording Record(QWidget* aWindow)
{
  tRecording recording;
  recording.Window = aWindow;
  recording.Ratio = aWindow->devicePixelRatioF();
  // Controls that paint into a back buffer paint straight onto the recording while it runs, so
  // that their texts and pictures are seen one by one.
  std::vector<QPointer<tCtrlDoubleBuffer>> buffered;
  for (tCtrlDoubleBuffer* control : aWindow->findChildren<tCtrlDoubleBuffer*>())
    if (control->DoubleBufferEnabled()) {
      control->SetDoubleBufferEnabled(false);
      buffered.emplace_back(control);
    }
  // Instruments that render into a bitmap of their own (the staff, the tone names) do likewise.
  tInstOffscreenBase::SetPaintStraight(true);
  {
    tRecordingEngine engine(recording);
    tEngineDevice device(engine, aWindow->size(), recording.Ratio);
    aWindow->render(&device, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
  }
  tInstOffscreenBase::SetPaintStraight(false);
  MarkHidden(recording);
  for (const QPointer<tCtrlDoubleBuffer>& control : buffered)
    if (control) {
      control->SetDoubleBufferEnabled(true);
      control->FullRepaint();
    }
  recording.Grab = aWindow->grab().toImage();
  return recording;
}

}  // namespace kvScreenCheck
