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

// The pixels of aWidget (with its children) painted alone on a transparent image whose alpha is
// above aMinAlpha, in aOwner's coordinates.
inline std::vector<QPoint> PaintedPixels(QWidget* aWidget, QWidget* aOwner, int aMinAlpha = 0)
{
  QImage image(aWidget->size(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  aWidget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  std::vector<QPoint> painted;
  const QPoint at = aWidget->mapTo(aOwner, QPoint(0, 0));
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) > aMinAlpha)
        painted.push_back(at + QPoint(x, y));
  return painted;
}

// The same pixels painted at aWidget's device pixel ratio: the centre of each device pixel, in
// aOwner's logical coordinates.
inline std::vector<QPointF> PaintedPixelCentres(QWidget* aWidget, QWidget* aOwner, int aMinAlpha = 0)
{
  const double ratio = aWidget->devicePixelRatioF();
  QImage image((QSizeF(aWidget->size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  aWidget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  std::vector<QPointF> painted;
  const QPointF at = aWidget->mapTo(aOwner, QPoint(0, 0));
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) > aMinAlpha)
        painted.push_back(at + QPointF(x + 0.5, y + 0.5) / ratio);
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
