// The circle's key-signature staffs, drawn with the shared music-font renderer.
#include "controls/uCtrlCircleOfFifths.h"

bool tCtrlCircleOfFifths::DrawStaff(QPainter&, int, QPointF, tAlphaColor)
{
  // No music-font renderer in this build yet: the circle is drawn without staffs.
  return false;
}
