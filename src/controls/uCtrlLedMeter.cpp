/*
 * Draws a vertical column of lamps, each with its own colour, lighting the lowest fValue of them
 * and showing the rest unlit. SetValue repaints only on change, and InternalPaint fills and
 * outlines every lamp in the buffer's pixel size, top lamp first.
 */
#include "controls/uCtrlLedMeter.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// One colour per lamp, index 0 being the bottom lamp.
constexpr std::array<tAlphaColor, tCtrlLedMeter::cLampCount> cLampColors = {
    0xFF2870C8, 0xFF2779CA, 0xFF2583CC, 0xFF248DCE, 0xFF2397D0, 0xFF21A1D1, 0xFF20ACD3, 0xFF1EB8D5,
    0xFF1DC3D7, 0xFF1CCFD9, 0xFF1ADBDA, 0xFF19DDD1, 0xFF17DFC8, 0xFF16E1BE, 0xFF15E3B4, 0xFF13E5AA,
    0xFF12E79F, 0xFF10E994, 0xFF0FEB89, 0xFF0DED7D, 0xFF0CEF70, 0xFF0AF164, 0xFF09F357, 0xFF08F549,
    0xFF06F73B, 0xFF05F92D, 0xFF03FB1E, 0xFF02FD0F, 0xFF00FF00, 0xFF2AFF00, 0xFF55FF00, 0xFF80FF00,
    0xFFAAFF00, 0xFFD4FF00, 0xFFFFFF00, 0xFFFFD500, 0xFFFFAA00, 0xFFFF8000, 0xFFFF5500, 0xFFFF2B00};

}  // namespace

tCtrlLedMeter::tCtrlLedMeter(QWidget* aOwner) : tCtrlDoubleBuffer(aOwner)
{
  setFocusPolicy(Qt::NoFocus);
  resize(20, 332);
  SetDoubleBufferEnabled(true);
}

void tCtrlLedMeter::SetValue(int aValue)
{
  if (aValue == fValue)
    return;
  fValue = aValue;
  FullRepaint();
}

tAlphaColor tCtrlLedMeter::LampColor(int aIndex)
{
  // Indexes outside the table give the unlit colour.
  return (aIndex >= 0 && aIndex < cLampCount) ? cLampColors[size_t(aIndex)] : cUnlitColor;
}

void tCtrlLedMeter::InternalPaint(QPainter& aCanvas)
{
  // In the buffer's pixels (the control's size times the screen scale): whole pixels per lamp,
  // what the division leaves stays empty at the bottom; the outline one unit wide.
  const double s = fTargetScale;
  // Integer division: 332 pixels over 40 lamps give 8 each, leaving 12 pixels empty at the bottom.
  const int lampHeight = int(std::lround(fTargetRect.height())) / cLampCount;
  const double lampWidth = fTargetRect.width();
  const double line = std::max(1.0, std::round(s));
  aCanvas.save();
  QPen outline(ToQColor(0xFF000000));
  outline.setWidthF(line);
  outline.setJoinStyle(Qt::MiterJoin);
  double top = 0;
  // Drawn from the highest index down so lamp 0 ends at the bottom; lamp i is lit when i < fValue,
  // so 0 lights none.
  for (int i = cLampCount - 1; i >= 0; --i) {
    const QRectF lamp(0, top, lampWidth, lampHeight);
    aCanvas.fillRect(lamp, ToQColor(i < fValue ? cLampColors[size_t(i)] : cUnlitColor));
    aCanvas.setPen(outline);
    aCanvas.setBrush(Qt::NoBrush);
    aCanvas.drawRect(lamp.adjusted(line / 2, line / 2, -line / 2, -line / 2));
    top += lampHeight;
  }
  aCanvas.restore();
}
