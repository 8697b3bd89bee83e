#include "theory/uLabels.h"

#include "foundation/uBasicDef.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"
#include "theory/uNote.h"

#include <QColor>
#include <QFontMetricsF>
#include <QIODevice>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <typeinfo>
#include <climits>
#include <cmath>

namespace {

// The answer labels are drawn on the staff's light paper (#F3F0E8): a deep green and a deep red
// that read there at 4.5 : 1 or more (the answer colours of the dark screens, #69B547 and #FF4F55,
// reach 2.2 and 2.8 : 1 on it).
constexpr tAlphaColor cCorrectColour = 0xFF347119;
constexpr tAlphaColor cWrongColour = 0xFFC4161C;
constexpr tAlphaColor cChordFrameColour = 0xFF5C5C5C;

// The caption's extent on the canvas, each side rounded half to even.
QSizeF CaptionExtent(QPainter& aCanvas, const QString& aCaption)
{
  const QFontMetricsF fm(aCanvas.font());
  const QRectF r = fm.boundingRect(QRectF(0, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, aCaption);
  return QSizeF(r.width(), r.height());
}

int32_t RoundToInt(double aValue)
{
  return static_cast<int32_t>(std::nearbyint(aValue));
}

}  // namespace

// ---- tLabelBase ----

tLabelBase::tLabelBase(const QString& aCaption) : fCaption(aCaption) {}

void tLabelBase::SetStyle(tLabelStyle aStyle)
{
  fStyle = aStyle;
  switch (aStyle) {
    case tLabelStyle::lsNone: break;
    case tLabelStyle::lsCorrect:
      fFrameColour = cCorrectColour;
      fTextColor = cCorrectColour;
      break;
    case tLabelStyle::lsWrong:
      fFrameColour = cWrongColour;
      fTextColor = cWrongColour;
      break;
    case tLabelStyle::lsChord:
      fFrameColour = cChordFrameColour;
      fTextColor = 0xFF000000;
      break;
  }
}

void tLabelBase::SetCaption(const QString& aCaption)
{
  fCaption = aCaption;
}

void tLabelBase::Assign(const tLabelBase* aLabelBase)
{
  if (!aLabelBase)
    return;
  fHorizontalPosition = aLabelBase->fHorizontalPosition;
  fTextColor = aLabelBase->fTextColor;
  fFramed = aLabelBase->fFramed;
  fFrameColour = aLabelBase->fFrameColour;
  SetCaption(aLabelBase->fCaption);
  fRect = aLabelBase->fRect;
  fPadX = aLabelBase->fPadX;
  fPadY = aLabelBase->fPadY;
}

void tLabelBase::MoveX(int32_t aNewX)
{
  const int32_t delta = aNewX - fRect.Left;
  const int32_t width = fRect.Width();
  fRect.Left = aNewX;
  fRect.Right = aNewX + width;
  // Only a label that was never measured gets the padding as its width: the padding is a share of
  // the line height, and a measured label is as wide as its text and that share (a one-letter chord
  // symbol widened to the padding's raw value stood six times as wide as it is drawn).
  if (fRect.Width() <= 0)
    fRect.Right = fRect.Left + 2 * fPadX;
  fX += delta;
}

void tLabelBase::MoveY(int32_t aNewY)
{
  const int32_t delta = aNewY - fRect.Top;
  const int32_t height = fRect.Height();
  fRect.Top = aNewY;
  fRect.Bottom = aNewY + height;
  fY += delta;
}

void tLabelBase::CalcXPos(QPainter& aCanvas, int32_t aLineHeight)
{
  const int32_t w = RoundToInt(CaptionExtent(aCanvas, fCaption).width());
  const int32_t pad = aLineHeight * fPadX / 100;
  fRect.Right = fRect.Left + w + 2 * pad;
  fX = fRect.Left + pad;
}

void tLabelBase::CalcYPos(QPainter& aCanvas)
{
  const int32_t h = RoundToInt(CaptionExtent(aCanvas, fCaption).height());
  fRect.Bottom = fRect.Top + h + 2 * fPadY;
  fY = fRect.Top + fPadY;
}

void tLabelBase::DoRender(QPainter& aCanvas, int32_t aLineheight, bool /*aIsJazzFont*/)
{
  CalcXPos(aCanvas, aLineheight);
  CalcYPos(aCanvas);
  if (fFramed)
    DrawFrame(aCanvas);
  aCanvas.save();
  aCanvas.setPen(QColor::fromRgba(fTextColor));
  const QSizeF extent = CaptionExtent(aCanvas, fCaption);
  aCanvas.drawText(QRectF(QPointF(fX, fY), extent), Qt::AlignLeft | Qt::AlignTop, fCaption);
  aCanvas.restore();
}

void tLabelBase::DrawFrame(QPainter& aCanvas) const
{
  if (!fFramed)
    return;
  aCanvas.save();
  aCanvas.setOpacity(1.0);
  QPainterPath path;
  path.addRoundedRect(QRectF(fRect.Left, fRect.Top, fRect.Width(), fRect.Height()), 4, 4);
  aCanvas.fillPath(path, QColor::fromRgba(fFrameFillColour));
  QPen pen(QColor::fromRgba(fFrameColour));
  pen.setWidthF(1.0);
  aCanvas.strokePath(path, pen);
  aCanvas.restore();
}

void tLabelBase::SetHorizontalPosition(tHorizontalAlignment aValue)
{
  if (fHorizontalPosition == aValue)
    return;
  fHorizontalPosition = aValue;
  HorizontalLayoutChanged();
}

void tLabelBase::SetVerticalPosition(tVerticalAlignment aValue)
{
  if (fVerticalPosition == aValue)
    return;
  fVerticalPosition = aValue;
  VerticalLayoutChanged();
}

void tLabelBase::LayoutHorizontally(int32_t aWidth)
{
  // The minimum width (twice the padding) is applied before placing, so that a widened
  // rectangle is still centred or right-aligned inside the box and a repeated layout gives the
  // same result.
  const int32_t w = std::max(fRect.Width(), 2 * fPadX);
  int32_t left = fRect.Left;
  switch (fHorizontalPosition) {
    case tHorizontalAlignment::haLeft: left = 0; break;
    case tHorizontalAlignment::haCenter: left = aWidth / 2 - w / 2; break;
    case tHorizontalAlignment::haRight: left = aWidth - w; break;
  }
  fRect.Left = left;
  fRect.Right = left + w;
  fX = fRect.Left + fPadX;
  fY = fRect.Top + fPadY;
}

void tLabelBase::LayoutVertically(int32_t aHeight)
{
  const int32_t h = fRect.Height();
  switch (fVerticalPosition) {
    case tVerticalAlignment::vaTop: fRect.Top = 0; break;
    case tVerticalAlignment::vaBottom: fRect.Top = aHeight - h; break;
    case tVerticalAlignment::vaCenter: break;
  }
  fRect.Bottom = fRect.Top + h;
  // Only a label that was never measured gets the padding as its width: the padding is a share of
  // the line height, and a measured label is as wide as its text and that share (a one-letter chord
  // symbol widened to the padding's raw value stood six times as wide as it is drawn).
  if (fRect.Width() <= 0)
    fRect.Right = fRect.Left + 2 * fPadX;
  fX = fRect.Left + fPadX;
  fY = fRect.Top + fPadY;
}

// ---- stream record ----
//
// flags: bit 0 visible, bit 1 aligned with similar labels, bit 2 framed; bit 3 announces an
// optional 2-byte field and bits 4-7 an optional 4-byte field each (skipped on reading).
// codes: bits 0-3 style, bits 4-5 horizontal, bits 6-7 vertical alignment. Then the caption.

int tLabelBase::WriteToStream(QIODevice& aStream, tVoiceListVersion /*aVersion*/) const
{
  uint8_t flags = 0;
  if (fVisible)
    flags |= 0x01;
  if (fAlignWithSimilarLabels)
    flags |= 0x02;
  if (fFramed)
    flags |= 0x04;
  const uint8_t codes = uint8_t(StyleAsV8() | (Ord(fHorizontalPosition) << 4) | (Ord(fVerticalPosition) << 6));
  return StreamWriteByte(aStream, flags) + StreamWriteByte(aStream, codes) + StreamWriteString(aStream, fCaption);
}

bool tLabelBase::ReadFromStream(QIODevice& aStream, tVoiceListVersion /*aVersion*/, bool& aHasUnknownData)
{
  uint8_t flags = 0;
  uint8_t codes = 0;
  QString caption;
  if (!StreamReadByte(aStream, flags) || !StreamReadByte(aStream, codes) || !StreamReadString(aStream, caption))
    return false;
  fVisible = (flags & 0x01) != 0;
  fAlignWithSimilarLabels = (flags & 0x02) != 0;
  fFramed = (flags & 0x04) != 0;
  if (!SetStyleFromV8(codes & 0x0F))
    aHasUnknownData = true;
  if (!SetAlignFromV8((codes >> 4) & 0x03, (codes >> 6) & 0x03))
    aHasUnknownData = true;
  SetCaption(caption);
  if (flags & 0xF8) {
    aHasUnknownData = true;
    qint64 skip = (flags & 0x08) ? 2 : 0;
    for (int bit = 4; bit <= 7; ++bit)
      if (flags & (1 << bit))
        skip += 4;
    if (aStream.skip(skip) != skip)
      return false;
  }
  return true;
}

uint8_t tLabelBase::StyleAsV8() const
{
  if (!EnumInRange<tLabelStyle>(Ord(fStyle))) {
    kvAssert(false, "_WARNINTERNAL_tLabelBase.StyleAsV8");
    return 0;
  }
  return uint8_t(Ord(fStyle));
}

bool tLabelBase::SetStyleFromV8(uint8_t aV8Style)
{
  if (!EnumInRange<tLabelStyle>(aV8Style)) {
    SetStyle(tLabelStyle::lsNone);
    return false;
  }
  SetStyle(EnumFromOrd<tLabelStyle>(aV8Style));
  return true;
}

bool tLabelBase::SetAlignFromV8(uint8_t aV8AlignH, uint8_t aV8AlignV)
{
  if (!EnumInRange<tHorizontalAlignment>(aV8AlignH) || !EnumInRange<tVerticalAlignment>(aV8AlignV))
    return false;
  fHorizontalPosition = EnumFromOrd<tHorizontalAlignment>(aV8AlignH);
  fVerticalPosition = EnumFromOrd<tVerticalAlignment>(aV8AlignV);
  return true;
}

// ---- tLabelNote ----

tLabelNote::tLabelNote(const QString& aCaption) : tLabelBase(aCaption)
{
  fHorizontalPosition = tHorizontalAlignment::haCenter;
  fVerticalPosition = tVerticalAlignment::vaBottom;
}

void tLabelNote::SetStyle(tLabelStyle aStyle)
{
  tLabelBase::SetStyle(aStyle);
  if (aStyle == tLabelStyle::lsCorrect || aStyle == tLabelStyle::lsWrong)
    fTextSize = 140;
}

void tLabelNote::DoRender(QPainter& aCanvas, int32_t aLineheight, bool aIsJazzFont)
{
  CalcXPos(aCanvas, aLineheight);
  CalcYPos(aCanvas);
  // Black text on both fills: white on the light green and red chips does not read (about 2 : 1).
  if (fStyle == tLabelStyle::lsCorrect) {
    fFrameFillColour = aIsJazzFont ? 0xFFE9FFE3 : 0xFF80CC76;
    fTextColor = 0xFF000000;
  } else if (fStyle == tLabelStyle::lsWrong) {
    fFrameFillColour = aIsJazzFont ? 0xFFFFE3E3 : 0xFFF07979;
    fTextColor = 0xFF000000;
  }
  if (fFramed)
    DrawFrame(aCanvas);
  aCanvas.save();
  aCanvas.setPen(QColor::fromRgba(fTextColor));
  aCanvas.drawText(QRectF(QPointF(fX, fY), CaptionExtent(aCanvas, fCaption)), Qt::AlignLeft | Qt::AlignTop, fCaption);
  aCanvas.restore();
}

// ---- tLabelPage ----

tLabelPage::tLabelPage(const QString& aCaption) : tLabelInArea(aCaption)
{
  fPadX = 0;
  fPadY = 1;
  fTextSize = 240;
}

// ---- tLabelStave ----

tLabelStave::tLabelStave(const QString& aCaption) : tLabelInArea(aCaption)
{
  fHorizontalPosition = tHorizontalAlignment::haCenter;
}

// ---- tLabelInArea ----

void tLabelInArea::HorizontalLayoutChanged()
{
  LayoutHorizontally(fAreaWidth);
}

void tLabelInArea::VerticalLayoutChanged()
{
  LayoutVertically(fAreaHeight);
}

void tLabelInArea::Assign(const tLabelBase* aLabelBase)
{
  tLabelBase::Assign(aLabelBase);
  auto* source = dynamic_cast<const tLabelInArea*>(aLabelBase);
  if (source != nullptr && typeid(*source) == typeid(*this)) {
    SetHorizontalPosition(source->HorizontalPosition());
    SetVerticalPosition(source->VerticalPosition());
    SetAreaSize(0, source->fAreaWidth);
    SetAreaSize(1, source->fAreaHeight);
  }
}

void tLabelInArea::CalcXPos(QPainter& aCanvas, int32_t aLineHeight)
{
  tLabelBase::CalcXPos(aCanvas, aLineHeight);
  HorizontalLayoutChanged();
}

void tLabelInArea::CalcYPos(QPainter& aCanvas)
{
  tLabelBase::CalcYPos(aCanvas);
  VerticalLayoutChanged();
}

void tLabelInArea::SetAreaSize(int aIndex, int32_t aValue)
{
  int32_t& field = aIndex == 0 ? fAreaWidth : fAreaHeight;
  if (field == aValue)
    return;
  field = aValue;
  if (aIndex == 0)
    HorizontalLayoutChanged();
  else
    VerticalLayoutChanged();
}

// ---- tLabelUtils ----

tLabelStyle tLabelUtils::QuestionRelationToLabelStyle(tQuestionRelation aQrel)
{
  switch (aQrel) {
    case tQuestionRelation::qrCorrect: return tLabelStyle::lsCorrect;
    case tQuestionRelation::qrWrong: return tLabelStyle::lsWrong;
    default: return tLabelStyle::lsNone;
  }
}
