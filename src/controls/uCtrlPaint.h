#pragma once
// Painting helpers of the control kit: fill and stroke brushes as the kit's looks describe them,
// rounded rectangles with a chosen set of rounded corners, and font sizes in logical units.

#include "foundation/uEnum.h"
#include "theory/uLabels.h"

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>

#include <cstdint>

class QBrush;
class QPainter;
class QPen;

enum class tBrushKind : uint8_t { bkNone, bkSolid, bkGradient };
KV_ENUM_LAST(tBrushKind, bkGradient)

QColor ToQColor(tAlphaColor aColor);

// A fill: nothing, one colour, or a vertical two-colour gradient over the filled shape's bounds
// (GradientTop at the top edge, GradientBottom at the bottom edge).
struct tBrush
{
  tBrushKind Kind = tBrushKind::bkSolid;
  tAlphaColor Color = 0xFF000000;
  tAlphaColor GradientTop = 0xFF000000;
  tAlphaColor GradientBottom = 0xFFFFFFFF;

  static tBrush None() { return {tBrushKind::bkNone, 0xFF000000, 0xFF000000, 0xFFFFFFFF}; }
  static tBrush Solid(tAlphaColor aColor) { return {tBrushKind::bkSolid, aColor, aColor, 0xFFFFFFFF}; }
  static tBrush Gradient(tAlphaColor aTop, tAlphaColor aBottom)
  {
    return {tBrushKind::bkGradient, aTop, aTop, aBottom};
  }

  // A gradient's colour is its top colour.
  void SetColor(tAlphaColor aColor)
  {
    Color = aColor;
    GradientTop = aColor;
  }
  // The Qt brush filling a shape with the given bounds; Qt::NoBrush for bkNone.
  QBrush ToQBrush(const QRectF& aBounds) const;
  friend bool operator==(const tBrush&, const tBrush&) = default;
};

enum class tStrokeJoin : uint8_t { sjMiter, sjRound, sjBevel };
KV_ENUM_LAST(tStrokeJoin, sjBevel)

enum class tStrokeDash : uint8_t { sdSolid, sdDash };
KV_ENUM_LAST(tStrokeDash, sdDash)

// An outline: nothing or one colour, with a thickness in the canvas's units.
struct tStrokeBrush
{
  tBrushKind Kind = tBrushKind::bkSolid;
  tAlphaColor Color = 0xFF000000;
  double Thickness = 1;
  tStrokeJoin Join = tStrokeJoin::sjMiter;
  tStrokeDash Dash = tStrokeDash::sdSolid;

  static tStrokeBrush None(double aThickness) { return {tBrushKind::bkNone, 0xFF000000, aThickness}; }
  static tStrokeBrush Solid(tAlphaColor aColor, double aThickness = 1)
  {
    return {tBrushKind::bkSolid, aColor, aThickness};
  }

  // Qt::NoPen for bkNone; flat caps, as the kit's looks are drawn.
  QPen ToQPen() const;
  friend bool operator==(const tStrokeBrush&, const tStrokeBrush&) = default;
};

// The corners of a rectangle that are drawn rounded.
enum class tCorner : uint8_t { crTopLeft, crTopRight, crBottomLeft, crBottomRight };
KV_ENUM_LAST(tCorner, crBottomRight)
using tCorners = tSet<tCorner>;
inline constexpr tCorners cAllCorners{tCorner::crTopLeft, tCorner::crTopRight, tCorner::crBottomLeft,
                                      tCorner::crBottomRight};

// A rectangle whose corners in aCorners are rounded with radii aXRadius and aYRadius (each cut to
// half the side), the others square.
QPainterPath RoundRectPath(const QRectF& aRect, double aXRadius, double aYRadius, tCorners aCorners);
void FillRoundRect(QPainter& aCanvas, const QRectF& aRect, double aXRadius, double aYRadius, tCorners aCorners,
                   const tBrush& aBrush);
void FillRoundRect(QPainter& aCanvas, const QRectF& aRect, double aXRadius, double aYRadius, tCorners aCorners,
                   tAlphaColor aColor);

// The application font at a size in logical units (pixels at scale 1) on aDevice.
QFont KitFont(double aSize, bool aBold, const QPaintDevice* aDevice);

// Round half to even.
int RoundInt(double aValue);
