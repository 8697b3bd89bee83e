#pragma once
// Shared helpers of the answer instruments: the state of the shared hover (or dragged) tone,
// hit rectangles tied to a MIDI tone, and the rectangle and tiling routines the instruments
// use when they lay out and paint their artwork. Rectangles have exclusive right and bottom
// edges (tRect).

#include "foundation/uEnum.h"
#include "theory/uLabels.h"

#include <QString>

#include <cstdint>

class QImage;
class QPainter;
class QRectF;

enum class tDragState : uint8_t { dsHover, dsOff, dsDragOn, dsDragPlay, dsDragOut, dsDragDiscard, dsDragOutPlay };
KV_ENUM_LAST(tDragState, dsDragOutPlay)

// "Hover", "Off", "DragOn", "DragPlay", "DragOut", "DragDiscard", "DragOutPlay".
QString DragStateName(tDragState aState);

// A hit rectangle tied to a tone. The side setters keep the rectangle's size (Left, Top) or move
// one edge (Width, Height); an unchanged value changes nothing.
class tRectObject
{
public:
  tRectObject() = default;
  tRectObject(const tRect& aRect, int32_t aMidiTone) : fRect(aRect), fMidiTone(aMidiTone) {}
  virtual ~tRectObject() = default;

  const tRect& Rect() const { return fRect; }
  void SetRect(const tRect& aValue) { fRect = aValue; }
  int32_t MidiTone() const { return fMidiTone; }
  void SetMidiTone(int32_t aValue) { fMidiTone = aValue; }

  int32_t Left() const { return fRect.Left; }
  void SetLeft(int32_t aValue);
  int32_t Top() const { return fRect.Top; }
  void SetTop(int32_t aValue);
  int32_t Width() const { return fRect.Width(); }
  void SetWidth(int32_t aValue);
  int32_t Height() const { return fRect.Height(); }
  void SetHeight(int32_t aValue);

private:
  tRect fRect;
  int32_t fMidiTone = 0;
};

// The guitar's fret rectangles.
class tFretRect : public tRectObject
{
public:
  using tRectObject::tRectObject;
};

void ClearRect(tRect& aRect);
// Each returns aInner moved; aInner unchanged when either rectangle is empty.
tRect CenterRectHorz(const tRect& aOuter, const tRect& aInner);
tRect CenterRectVert(const tRect& aOuter, const tRect& aInner);
tRect CenterRect(const tRect& aOuter, const tRect& aInner);
tRect AlignRectBottom(const tRect& aOuter, const tRect& aInner);

// Fills aTarget with copies of aBitmap from its top-left corner, tiles at the right and bottom
// edges cut to the target (each cut tile shows the bitmap's top-left part). Tile sizes are the
// bitmap's device-independent size. Nothing for an empty bitmap.
void TileBitmap(QPainter& aCanvas, const QRectF& aTarget, const QImage& aBitmap);
