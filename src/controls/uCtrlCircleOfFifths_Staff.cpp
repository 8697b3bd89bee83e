// The circle's key-signature staffs, drawn with the shared music-font renderer.
#include "controls/uCtrlCircleOfFifths.h"

#include "controls/uCtrlPaint.h"
#include "glyphs/uTruetype.h"

#include <QPainter>

bool tCtrlCircleOfFifths::DrawStaffs(QPainter& aCanvas, const std::array<tAlphaColor, 12>& aColors)
{
  if (!StaffTruetype)
    return false;
  constexpr int cLineHeight = 4;
  aCanvas.save();
  StaffTruetype->SetCanvas(&aCanvas);
  StaffTruetype->SetLineheight(cLineHeight);
  StaffTruetype->Update();
  const double f = cLineHeight;
  for (int section = 0; section < 12; ++section) {
    const QPointF c = fKeySections[size_t(section)].StaffCenter;
    const int k = KeySignatureOfSection(section);
    const QColor color = ToQColor(aColors[size_t(section)]);
    aCanvas.setPen(QPen(color, 1));
    aCanvas.setBrush(color);
    // The five lines reach 4f on each side of the rounded staff centre and span 2f above and below
    // it. The 0.5 puts 1 pixel lines on pixel centres, and AccidentalPositions uses the same top
    // line.
    const double x0 = RoundInt(c.x()) - 4 * f + 0.5;
    const double x1 = RoundInt(c.x()) + 4 * f + 0.5;
    const double y0 = RoundInt(c.y()) - 2 * f + 0.5;
    for (int i = 0; i < 5; ++i)
      aCanvas.drawLine(QPointF(x0, y0 + i * f), QPointF(x1, y0 + i * f));
    // The clef sits 1.5 line heights in from the left and 3 line heights below the top line.
    StaffTruetype->DrawClef(RoundInt(x0 + 1.5 * f), RoundInt(y0 + 3 * f), tClefType::ctG);
    // Flats are accidental +1, sharps -1.
    for (const QPointF& p : AccidentalPositions(k, c.x(), c.y(), f))
      StaffTruetype->DrawAccidental(p.x(), p.y(), k < 0 ? +1 : -1, 1.0);
  }
  // Detaches the painter from the renderer before the painter's state is restored and it returns
  // to the caller.
  StaffTruetype->SetCanvas(nullptr);
  aCanvas.restore();
  return true;
}
