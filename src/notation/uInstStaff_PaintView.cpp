// The staff's bitmap of the view: it holds the visible part of the score (BufferTop() down, the
// viewport's size), follows the viewport when the view scrolls, and is drawn where it is marked
// out of date and exposed. What is drawn at once (bar highlight, claps, pitches) goes into it
// through a painter in score pixels.
#include "notation/uInstStaff.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "input/uInstNoteNames.h"
#include "score/uVoiceLists.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

int RoundToPixel(double aValue)
{
  return int(std::nearbyint(aValue));
}

}  // namespace

bool tInstStaff::SyncBuffer()
{
  if (fOffscreenBitmap.paintingActive()) {
    kvWarnInternal(QStringLiteral("tInstStaff.PaintToOffscreenBmp: bitmap is being painted, it stays as it is"));
    return false;
  }
  const int width = std::max(1, RoundToPixel(fViewportRight - fViewportLeft));
  const int height = std::clamp(RoundToPixel(fViewportBottom - fViewportTop), 1, cStaffMaxBitmapSize);
  const int top = RoundToPixel(fViewportTop);
  if (fOffscreenBitmap.width() != width || fOffscreenBitmap.height() != height) {
    fOffscreenBitmap = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    fOffscreenBitmap.fill(Qt::white);
    fBufferStale = true;
  } else if (top != fBufferTop && !fBufferStale) {
    // The rows that stay in view move with it; the uncovered band is to be drawn.
    const int shift = top - fBufferTop;
    if (std::abs(shift) >= height)
      fBufferStale = true;
    else {
      const qsizetype line = fOffscreenBitmap.bytesPerLine();
      uchar* bits = fOffscreenBitmap.bits();
      if (shift > 0) {
        std::memmove(bits, bits + shift * line, size_t((height - shift) * line));
        fBufferDirty += QRect(0, fBufferTop + height, 1, shift);
      } else {
        std::memmove(bits - shift * line, bits, size_t((height + shift) * line));
        fBufferDirty += QRect(0, top, 1, -shift);
      }
    }
  }
  fBufferTop = top;
  const QRegion view(0, top, 1, height);
  if (fBufferStale) {
    fBufferDirty = view;
    fBufferStale = false;
  } else
    fBufferDirty &= view;
  return true;
}

void tInstStaff::PaintBuffer(int aTop, int aBottom)
{
  if (aBottom <= aTop)
    return;
  const QRegion needed = fBufferDirty & QRegion(0, aTop, 1, aBottom - aTop);
  if (needed.isEmpty())
    return;
  QPainter canvas(&fOffscreenBitmap);
  canvas.translate(0, -fBufferTop);
  for (const QRect& band : needed)
    PaintRows(canvas, band.top(), band.top() + band.height());
  canvas.end();
  fBufferDirty -= needed;
}

bool tInstStaff::BeginBufferCanvas(QPainter& aCanvas)
{
  if (fOffscreenBitmap.isNull() || fOffscreenBitmap.paintingActive() || !aCanvas.begin(&fOffscreenBitmap))
    return false;
  aCanvas.translate(0, -fBufferTop);
  return true;
}

void tInstStaff::PaintClient(QPainter& aCanvas, const QRectF& aClientRect)
{
  if (!isVisible())
    return;
  try {
    tVoiceListStaff* voices = GetVoices();
    if (voices == nullptr) {
      tInstBase::PaintClient(aCanvas, aClientRect);
      return;
    }
    if (PaintStraight() && !voices->IsUpdating() && PaintClientStraight(aCanvas, aClientRect))
      return;
    if (!voices->IsUpdating())
      PaintToOffscreenBmp(aClientRect);
    aCanvas.save();
    aCanvas.setOpacity(1);
    aCanvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const tRect& client = FrameRects().frClient;
    const QRectF source(fViewportLeft, fViewportTop - fBufferTop, fViewportRight - fViewportLeft,
                        fViewportBottom - fViewportTop);
    aCanvas.drawImage(QRectF(client.Left, client.Top, client.Width(), client.Height()), fOffscreenBitmap, source);
    aCanvas.restore();
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tInstStaff.PaintClient"), e);
  }
}

bool tInstStaff::PaintClientStraight(QPainter& aCanvas, const QRectF& aClientRect)
{
  // The same layout, zoom and viewport as the bitmap's paint would have.
  PaintToOffscreenBmp(aClientRect);
  const tRect& client = FrameRects().frClient;
  const QRectF viewport(QPointF(fViewportLeft, fViewportTop), QPointF(fViewportRight, fViewportBottom));
  if (viewport.isEmpty())
    return true;
  // Score pixels of the viewport onto the client, as the bitmap's copy maps them.
  BeginStraightPaint(aCanvas, QRectF(client.Left, client.Top, client.Width(), client.Height()), viewport);
  struct tStraight
  {
    tInstStaff& Staff;
    QPainter& Canvas;
    ~tStraight()
    {
      Staff.fPaintingStraight = false;
      if (Staff.fTTF)
        Staff.fTTF->SetTextsAsTexts(false);
      Canvas.restore();
    }
  } straight{*this, aCanvas};
  fPaintingStraight = true;
  // Note labels, chips, bar numbers, step labels and chord symbols reach the device as texts.
  if (fTTF)
    fTTF->SetTextsAsTexts(true);
  PaintRows(aCanvas, int(std::floor(fViewportTop)), int(std::ceil(fViewportBottom)));
  return true;
}

void tInstStaff::paintEvent(QPaintEvent* aEvent)
{
  fExposed = aEvent->rect();
  tInstOffscreenBase::paintEvent(aEvent);
  fExposed = QRect();
}
