/*
 * Name lookup for drag states, side setters of tone hit rectangles, moves that centre or
 * bottom-align one rectangle in another, and tiling of a bitmap over a target rectangle.
 */
#include "input/uInstGlobals.h"

#include <QImage>
#include <QPainter>
#include <QRectF>

#include <cmath>

QString DragStateName(tDragState aState)
{
  static const char* const cNames[] = {"Hover", "Off", "DragOn", "DragPlay", "DragOut", "DragDiscard", "DragOutPlay"};
  // Keeps the name table the same length as the enum, so Ord(aState) always indexes inside it.
  static_assert(int(std::size(cNames)) == EnumCount<tDragState>());
  return QLatin1String(cNames[Ord(aState)]);
}

void tRectObject::SetLeft(int32_t aValue)
{
  // Offsetting moves both edges, so the width is kept.
  if (aValue != fRect.Left)
    fRect.Offset(aValue - fRect.Left, 0);
}

void tRectObject::SetTop(int32_t aValue)
{
  if (aValue != fRect.Top)
    fRect.Offset(0, aValue - fRect.Top);
}

void tRectObject::SetWidth(int32_t aValue)
{
  // Only the right edge moves; the left stays put.
  if (aValue != Width())
    fRect.Right = fRect.Left + aValue;
}

void tRectObject::SetHeight(int32_t aValue)
{
  if (aValue != Height())
    fRect.Bottom = fRect.Top + aValue;
}

void ClearRect(tRect& aRect)
{
  aRect = tRect{};
}

tRect CenterRectHorz(const tRect& aOuter, const tRect& aInner)
{
  tRect result = aInner;
  if (aOuter.IsEmpty() || aInner.IsEmpty())
    return result;
  // Outer Left 0, width 100 and inner Left 10, width 20 give an offset of 0 + 40 - 10 = 30, so the
  // inner Left becomes 40. An odd leftover is rounded by integer division.
  result.Offset(aOuter.Left + (aOuter.Width() - aInner.Width()) / 2 - aInner.Left, 0);
  return result;
}

tRect CenterRectVert(const tRect& aOuter, const tRect& aInner)
{
  tRect result = aInner;
  if (aOuter.IsEmpty() || aInner.IsEmpty())
    return result;
  result.Offset(0, aOuter.Top + (aOuter.Height() - aInner.Height()) / 2 - aInner.Top);
  return result;
}

tRect CenterRect(const tRect& aOuter, const tRect& aInner)
{
  return CenterRectVert(aOuter, CenterRectHorz(aOuter, aInner));
}

tRect AlignRectBottom(const tRect& aOuter, const tRect& aInner)
{
  tRect result = aInner;
  if (aOuter.IsEmpty() || aInner.IsEmpty())
    return result;
  result.Offset(0, aOuter.Bottom - aInner.Bottom);
  return result;
}

void TileBitmap(QPainter& aCanvas, const QRectF& aTarget, const QImage& aBitmap)
{
  const QSizeF tile = aBitmap.deviceIndependentSize();
  const int w = int(tile.width());
  const int h = int(tile.height());
  if (aBitmap.isNull() || w <= 0 || h <= 0)
    return;
  const double ratio = aBitmap.devicePixelRatio();
  // Partial tiles are covered because the loops run to columns inclusive. A width of 250 with
  // 100-wide tiles gives 2, so tiles start at 0, 100 and 200, and the last is 50 wide.
  const int columns = int(std::nearbyint(aTarget.width())) / w;
  const int rows = int(std::nearbyint(aTarget.height())) / h;
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c <= columns; ++c) {
      const double left = aTarget.left() + c * w;
      const double top = aTarget.top() + r * h;
      const double width = std::min<double>(w, aTarget.right() - left);
      const double height = std::min<double>(h, aTarget.bottom() - top);
      // Skips the extra tile when the target is an exact multiple: a width of 200 gives a third
      // tile at 200 with width 0.
      if (width <= 0 || height <= 0)
        continue;
      aCanvas.setOpacity(1.0);
      // The source rectangle is in device pixels, scaled by the ratio, so a cut tile takes the
      // matching top-left part of the bitmap.
      aCanvas.drawImage(QRectF(left, top, width, height), aBitmap, QRectF(0, 0, width * ratio, height * ratio));
    }
}
