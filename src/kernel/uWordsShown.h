#pragma once

// Where the words of the texts and the pictures on a page lie: what a marker drawn over the page (a
// help ring) must not run through.

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <vector>

// A paint engine that draws nothing: the base of engines that write down some of what they are
// asked to draw (the texts, say) and drop the rest.
class tDrawNothingEngine : public QPaintEngine
{
public:
  tDrawNothingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState&) override {}
  Type type() const override { return QPaintEngine::User; }
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
  void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}
  void drawPath(const QPainterPath&) override {}
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
  void drawPolygon(const QPoint*, int, PolygonDrawMode) override {}
  void drawRects(const QRectF*, int) override {}
  void drawRects(const QRect*, int) override {}
  void drawLines(const QLineF*, int) override {}
  void drawLines(const QLine*, int) override {}
  void drawEllipse(const QRectF&) override {}
  void drawEllipse(const QRect&) override {}
  void drawPoints(const QPointF*, int) override {}
  void drawPoints(const QPoint*, int) override {}
  void drawTextItem(const QPointF&, const QTextItem&) override {}
};

// A device of aSize pixels at 96 dpi (aRatio device pixels to a pixel) that hands all that is
// painted on it to aEngine: an engine that writes down what it is asked to draw.
class tEngineDevice : public QPaintDevice
{
public:
  tEngineDevice(QPaintEngine& aEngine, QSize aSize, double aRatio = 1) : fEngine(aEngine), fSize(aSize), fRatio(aRatio) {}
  QPaintEngine* paintEngine() const override { return &fEngine; }

protected:
  int metric(PaintDeviceMetric aMetric) const override;

private:
  QPaintEngine& fEngine;
  QSize fSize;
  double fRatio;
};

// The ink of each word of aText (letters between blanks) as drawn from x 0 on the baseline: the
// union of its letters' tight boxes, in the font's units.
std::vector<QRectF> WordInkBoxes(const QFontMetricsF& aMetrics, const QString& aText);

struct tWordShown
{
  QRectF Box;
  // The widget that painted it.
  QPointer<QWidget> Painter;
};

// The words aRoot and its visible children paint, in coordinates where aRoot's top left is
// aTopLeft; what widgets inside aSkip paint is left out. Texts a control draws into a picture of
// its own first (a staff, a back buffer) are not seen.
std::vector<tWordShown> WordsShown(QWidget* aRoot, QPointF aTopLeft, const QWidget* aSkip = nullptr);

struct tPictureShown
{
  // Where the picture is drawn, and the box of its opaque pixels there.
  QRectF Target;
  QRectF Ink;
  // The farthest of its opaque pixels from the middle of Ink (how large a ring round it must be).
  double Reach = 0;
  // The share of its pixels that are opaque: near 1 for a plate or a tile of a background, less
  // for an icon.
  double Coverage = 0;
  // The widget that painted it.
  QPointer<QWidget> Painter;
};

// The pictures aRoot and its visible children draw (icons, faces; a control that paints into a back
// buffer first shows as one picture), in the same coordinates as WordsShown; pictures with no opaque
// pixel are left out.
std::vector<tPictureShown> PicturesShown(QWidget* aRoot, QPointF aTopLeft, const QWidget* aSkip = nullptr);
