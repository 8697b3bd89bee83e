/*
 * Turns the kit's colour, fill and stroke descriptions into Qt colours, brushes and pens, builds
 * rectangle paths with any chosen set of corners rounded, and sizes fonts in logical units.
 * FillRoundRect ties the pieces together: it builds the path with RoundRectPath and fills it with
 * the brush made for the same rectangle, so a gradient always spans exactly the filled shape.
 * KitFont and RoundInt stand on their own.
 */
#include "controls/uCtrlPaint.h"

#include <QApplication>
#include <QBrush>
#include <QLinearGradient>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

QColor ToQColor(tAlphaColor aColor)
{
  return QColor::fromRgba(aColor);
}

QBrush tBrush::ToQBrush(const QRectF& aBounds) const
{
  switch (Kind) {
    case tBrushKind::bkNone: return Qt::NoBrush;
    case tBrushKind::bkSolid: return QBrush(ToQColor(Color));
    case tBrushKind::bkGradient: {
      // The gradient runs straight down the middle of the bounds: for bounds from y 10 to y 30 the
      // top colour sits at 10 and the bottom colour at 30, and Qt pads outside them with the end
      // colours.
      QLinearGradient gradient(aBounds.center().x(), aBounds.top(), aBounds.center().x(), aBounds.bottom());
      gradient.setColorAt(0, ToQColor(GradientTop));
      gradient.setColorAt(1, ToQColor(GradientBottom));
      return QBrush(gradient);
    }
  }
  // Reached only for a Kind outside the three enumerators.
  return Qt::NoBrush;
}

QPen tStrokeBrush::ToQPen() const
{
  // A zero or negative thickness gives no pen at all, whatever the colour.
  if (Kind == tBrushKind::bkNone || Thickness <= 0)
    return Qt::NoPen;
  QPen pen(ToQColor(Color));
  pen.setWidthF(Thickness);
  pen.setCapStyle(Qt::FlatCap);
  switch (Join) {
    case tStrokeJoin::sjMiter: pen.setJoinStyle(Qt::MiterJoin); break;
    case tStrokeJoin::sjRound: pen.setJoinStyle(Qt::RoundJoin); break;
    case tStrokeJoin::sjBevel: pen.setJoinStyle(Qt::BevelJoin); break;
  }
  if (Dash == tStrokeDash::sdDash)
    pen.setStyle(Qt::DashLine);
  return pen;
}

QPainterPath RoundRectPath(const QRectF& aRect, double aXRadius, double aYRadius, tCorners aCorners)
{
  QPainterPath path;
  // Each radius is cut to half its side: a 10 by 6 rectangle asked for radius 5 gets rx 5 and ry
  // 3, so two rounded corners on one side meet without overlapping.
  const double rx = std::clamp(aXRadius, 0.0, aRect.width() / 2);
  const double ry = std::clamp(aYRadius, 0.0, aRect.height() / 2);
  if (aCorners.IsEmpty() || rx <= 0 || ry <= 0) {
    path.addRect(aRect);
    return path;
  }
  const double l = aRect.left(), t = aRect.top(), r = aRect.right(), b = aRect.bottom();
  const bool tl = aCorners.Contains(tCorner::crTopLeft), tr = aCorners.Contains(tCorner::crTopRight);
  const bool bl = aCorners.Contains(tCorner::crBottomLeft), br = aCorners.Contains(tCorner::crBottomRight);
  // Clockwise from the top edge, arcs in the rounded corners.
  path.moveTo(tl ? l + rx : l, t);
  if (tr) {
    path.lineTo(r - rx, t);
    // The arc starts at 90 degrees, the top of the corner's ellipse, and sweeps 90 degrees
    // clockwise to its right end at (r, t + ry), where the next edge starts.
    path.arcTo(QRectF(r - 2 * rx, t, 2 * rx, 2 * ry), 90, -90);
  } else {
    path.lineTo(r, t);
  }
  if (br) {
    path.lineTo(r, b - ry);
    path.arcTo(QRectF(r - 2 * rx, b - 2 * ry, 2 * rx, 2 * ry), 0, -90);
  } else {
    path.lineTo(r, b);
  }
  if (bl) {
    path.lineTo(l + rx, b);
    path.arcTo(QRectF(l, b - 2 * ry, 2 * rx, 2 * ry), 270, -90);
  } else {
    path.lineTo(l, b);
  }
  if (tl) {
    path.lineTo(l, t + ry);
    path.arcTo(QRectF(l, t, 2 * rx, 2 * ry), 180, -90);
  } else {
    path.lineTo(l, t);
  }
  path.closeSubpath();
  return path;
}

void FillRoundRect(QPainter& aCanvas, const QRectF& aRect, double aXRadius, double aYRadius, tCorners aCorners,
                   const tBrush& aBrush)
{
  if (aBrush.Kind == tBrushKind::bkNone || aRect.isEmpty())
    return;
  aCanvas.fillPath(RoundRectPath(aRect, aXRadius, aYRadius, aCorners), aBrush.ToQBrush(aRect));
}

void FillRoundRect(QPainter& aCanvas, const QRectF& aRect, double aXRadius, double aYRadius, tCorners aCorners,
                   tAlphaColor aColor)
{
  FillRoundRect(aCanvas, aRect, aXRadius, aYRadius, aCorners, tBrush::Solid(aColor));
}

QFont KitFont(double aSize, bool aBold, const QPaintDevice* aDevice)
{
  QFont font = QApplication::font();
  // Point size is pixels times 72 over the device's dpi, so size 16 on a 96 dpi device gives 12
  // points, which Qt draws 16 pixels high; no device, or a device reporting no dpi, counts as 96.
  const int dpi = aDevice != nullptr && aDevice->logicalDpiY() > 0 ? aDevice->logicalDpiY() : 96;
  font.setPointSizeF(std::max(0.5, aSize) * 72.0 / dpi);
  font.setBold(aBold);
  return font;
}

int RoundInt(double aValue)
{
  // nearbyint rounds in the current rounding mode, by default to nearest with ties to even: 2.5
  // gives 2, 3.5 gives 4.
  return static_cast<int>(std::nearbyint(aValue));
}
