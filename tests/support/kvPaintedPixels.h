#pragma once
// The pixels a widget paints when it is painted alone, on nothing: where its ink lies, measured
// from the painting itself rather than from its geometry.

#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QRegion>
#include <QSizeF>
#include <QWidget>

#include <vector>

namespace kvPaintedPixels {

// aWidget (with its children) painted alone on a transparent image at aRatio device pixels per
// logical pixel; aVisit(x, y) for each device pixel whose alpha is above aMinAlpha.
template <class F>
void VisitPainted(QWidget* aWidget, double aRatio, int aMinAlpha, F&& aVisit)
{
  QImage image((QSizeF(aWidget->size()) * aRatio).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(aRatio);
  image.fill(Qt::transparent);
  aWidget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) > aMinAlpha)
        aVisit(x, y);
}

// The pixels of aWidget (with its children) painted alone on a transparent image whose alpha is
// above aMinAlpha, in aOwner's coordinates.
inline std::vector<QPoint> PaintedPixels(QWidget* aWidget, QWidget* aOwner, int aMinAlpha = 0)
{
  std::vector<QPoint> painted;
  const QPoint at = aWidget->mapTo(aOwner, QPoint(0, 0));
  VisitPainted(aWidget, 1, aMinAlpha, [&](int aX, int aY) { painted.push_back(at + QPoint(aX, aY)); });
  return painted;
}

// The same pixels painted at aWidget's device pixel ratio: the centre of each device pixel, in
// aOwner's logical coordinates.
inline std::vector<QPointF> PaintedPixelCentres(QWidget* aWidget, QWidget* aOwner, int aMinAlpha = 0)
{
  const double ratio = aWidget->devicePixelRatioF();
  std::vector<QPointF> painted;
  const QPointF at = aWidget->mapTo(aOwner, QPoint(0, 0));
  VisitPainted(aWidget, ratio, aMinAlpha,
               [&](int aX, int aY) { painted.push_back(at + QPointF(aX + 0.5, aY + 0.5) / ratio); });
  return painted;
}

// The smallest rectangle that holds every one of aPoints.
inline QRect Bounds(const std::vector<QPoint>& aPoints)
{
  QRect bounds;
  for (const QPoint& p : aPoints)
    bounds |= QRect(p, QSize(1, 1));
  return bounds;
}

}  // namespace kvPaintedPixels
