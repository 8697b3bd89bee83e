/*
 * Lays out, hit-tests and paints the circle-of-fifths widget. UpdateGeometry derives the centre,
 * three ring radii and each section's name rectangles, staff centre and outline from the content
 * size. These results are mutable, and EnsureGeometry recomputes them whenever size or margins
 * have changed, so the const getters, SectionAt and Paint always use current values. Pressing and
 * then releasing over the same section flips its Checked flag, repaints and calls the change
 * handler.
 */
#include "controls/uCtrlCircleOfFifths.h"

#include "controls/uCtrlPaint.h"
#include "controls/uCtrlGuarded_Internal.h"
#include "foundation/uOSDialogs.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <numbers>

namespace {

constexpr double cDeg = std::numbers::pi / 180.0;

// The point at angle aAngle (degrees, clockwise from the x axis, y down) and radius aRadius.
QPointF PointAt(QPointF aCenter, double aAngle, double aRadius)
{
  // With y growing downwards, -90 points straight up and larger angles turn clockwise.
  return aCenter + QPointF(aRadius * std::cos(aAngle * cDeg), aRadius * std::sin(aAngle * cDeg));
}

}  // namespace

QString tKeySection::GetText(bool aUseLinebreak) const
{
  return TextMajor + (aUseLinebreak ? QStringLiteral("\r\n") : QStringLiteral("/")) + TextMinor;
}

tCtrlCircleOfFifths::tCtrlCircleOfFifths(QWidget* aOwner) : QWidget(aOwner)
{
  // Index k lies k steps clockwise from the top: sections 0..5 carry 0..5 sharps, and sections
  // 6..11 carry 6..1 flats.
  static const char* const cMajor[12] = {"C", "G", "D", "A", "E", "B", "Gb", "Db", "Ab", "Eb", "Bb", "F"};
  static const char* const cMinor[12] = {"am", "em", "bm", "f#m", "c#m", "g#m", "ebm", "Bbm", "fm", "cm", "gm", "dm"};
  for (int i = 0; i < 12; ++i) {
    fKeySections[size_t(i)].TextMajor = QString::fromLatin1(cMajor[i]);
    fKeySections[size_t(i)].TextMinor = QString::fromLatin1(cMinor[i]);
  }
  // Move events then arrive with no button held, so the hover outline follows the pointer.
  setMouseTracking(true);
  UpdateGeometry();
}

int tCtrlCircleOfFifths::SectionOfKeySignature(int aKeySignature)
{
  // -1 gives 11 and 7 gives 7; the outer (x % 12 + 12) % 12 keeps values below -12 in 0..11, so
  // -13 also gives 11.
  return ((aKeySignature < 0 ? aKeySignature + 12 : aKeySignature) % 12 + 12) % 12;
}

int tCtrlCircleOfFifths::KeySignatureOfSection(int aSection)
{
  // The range is -6..5: section 6 reads as six flats, never as six sharps.
  return aSection < 6 ? aSection : aSection - 12;
}

bool tCtrlCircleOfFifths::GetKeySignatures(int aKeySignature) const
{
  return fKeySections[size_t(SectionOfKeySignature(aKeySignature))].Checked;
}

void tCtrlCircleOfFifths::SetKeySignatures(int aKeySignature, bool aValue)
{
  fKeySections[size_t(SectionOfKeySignature(aKeySignature))].Checked = aValue;
}

QString tCtrlCircleOfFifths::GetKeySignatureTextMajor(int aKeySignature) const
{
  return fKeySections[size_t(SectionOfKeySignature(aKeySignature))].TextMajor;
}

void tCtrlCircleOfFifths::SetKeySignatureTextMajor(int aKeySignature, const QString& aValue)
{
  fKeySections[size_t(SectionOfKeySignature(aKeySignature))].TextMajor = aValue;
}

QString tCtrlCircleOfFifths::GetKeySignatureTextMinor(int aKeySignature) const
{
  return fKeySections[size_t(SectionOfKeySignature(aKeySignature))].TextMinor;
}

void tCtrlCircleOfFifths::SetKeySignatureTextMinor(int aKeySignature, const QString& aValue)
{
  fKeySections[size_t(SectionOfKeySignature(aKeySignature))].TextMinor = aValue;
}

void tCtrlCircleOfFifths::EnsureGeometry() const
{
  if (size() != fGeometryFor || contentsMargins() != fGeometryMargins)
    UpdateGeometry();
}

void tCtrlCircleOfFifths::UpdateGeometry() const
{
  fGeometryFor = size();
  fGeometryMargins = contentsMargins();
  const QMargins padding = contentsMargins();
  const double w = width() - padding.left() - padding.right();
  const double h = height() - padding.top() - padding.bottom();
  fCenterPoint = QPointF(padding.left() + w / 2, padding.top() + h / 2);
  // A 300x300 widget without margins gives an outer radius of 150, an inner of 50 and a middle of
  // 100; major names sit at 87.5, minor names at 62.5 and staffs at 125.
  fRadiusOuter = std::max(0.0, std::min(w, h) / 2);
  fRadiusInner = fRadiusOuter / 3;
  fRadiusCenter = fRadiusInner + (fRadiusOuter - fRadiusInner) / 2;
  const double rMajor = fRadiusInner + (fRadiusCenter - fRadiusInner) * 0.75;
  const double rMinor = fRadiusInner + (fRadiusCenter - fRadiusInner) * 0.25;
  const double rStaff = fRadiusCenter + (fRadiusOuter - fRadiusCenter) / 2;
  // One pixel of arc on the outer circle.
  const double j = fRadiusOuter > 0 ? std::atan(1 / fRadiusOuter) / cDeg : 0;
  const QRectF outer(fCenterPoint.x() - fRadiusOuter, fCenterPoint.y() - fRadiusOuter, 2 * fRadiusOuter,
                     2 * fRadiusOuter);
  for (int k = 0; k < 12; ++k) {
    tKeySection& section = fKeySections[size_t(k)];
    // k = 0 gives -90 (top) and k = 3 gives 0 (right), so the sections run clockwise, 30 degrees
    // apart.
    const double a = 30.0 * k - 90;
    auto centredRect = [](QPointF aCentre) { return QRectF(aCentre.x() - 30, aCentre.y() - 20, 60, 40); };
    section.TextMajorRect = centredRect(PointAt(fCenterPoint, a, rMajor));
    section.TextMinorRect = centredRect(PointAt(fCenterPoint, a, rMinor));
    section.StaffCenter = PointAt(fCenterPoint, a, rStaff);

    // 1 px gaps to the neighbours; the inner side is a straight chord.
    const QPointF p1 = PointAt(PointAt(fCenterPoint, a - 15, fRadiusOuter), a + 75, 1);
    // Each corner moves 1 pixel along the tangent towards the section's middle: a + 75 at the left
    // edge and a - 75 at the right edge.
    const QPointF p3 = PointAt(PointAt(fCenterPoint, a + 15, fRadiusInner), a - 75, 1);
    const QPointF p2 = PointAt(PointAt(fCenterPoint, a - 15, fRadiusInner), a + 75, 1);
    QPainterPath path;
    path.moveTo(p1);
    // Qt's angles run counter-clockwise with y up: negate.
    path.arcTo(outer, -(a - 15 + j), -(30 - 2 * j));
    // The arc was trimmed by j degrees, one pixel, at both ends; these lines return along the
    // straight inner chord.
    path.lineTo(p3);
    path.lineTo(p2);
    path.lineTo(p1);
    path.closeSubpath();
    section.Path = path;
  }
}

int tCtrlCircleOfFifths::SectionAt(QPointF aPoint) const
{
  EnsureGeometry();
  const double dx = aPoint.x() - fCenterPoint.x();
  const double dy = aPoint.y() - fCenterPoint.y();
  const double d = std::hypot(dx, dy);
  // The name band and the staff band both count; the centre disc and everything outside give -1.
  if (d < fRadiusInner || d > fRadiusOuter)
    return -1;
  double angle = std::atan2(dy, dx) / cDeg;
  // atan2 gives -180..180; this shift makes it -90..270, so adding 90 counts from the top section.
  if (angle < -90)
    angle += 360;
  // Rounding picks the nearest section centre. Angle 0 (right) gives 90 / 30 = 3; angle 260 gives
  // 350 / 30 ≈ 11.7, which rounds to 12 and folds to 0.
  return RoundInt((angle + 90) / 30) % 12;
}

std::vector<QPointF> tCtrlCircleOfFifths::AccidentalPositions(int aKeySignature, double aCx, double aCy,
                                                              double aLineHeight)
{
  // Offsets below the top staff line, in line heights, in drawing order.
  static const double cFlats[6] = {2, 0.5, 2.5, 1, 3, 1.5};
  static const double cSharps[6] = {0, 1.5, -0.5, 1, 2.5, 0.5};
  const double f = aLineHeight;
  const double y0 = RoundInt(aCy) - 2 * f + 0.5;
  const int n = std::min(6, std::abs(aKeySignature));
  // At most six accidentals are placed, one line height apart. Example: k = -2, f = 4, centre
  // (100, 50) gives y0 = 42.5 and x = 100, so the points are (100, 50.5) and (104, 44.5); k = 0
  // gives none.
  double x = aCx + f / 2 - n;
  std::vector<QPointF> points;
  for (int i = 0; i < n; ++i) {
    points.emplace_back(x, y0 + (aKeySignature < 0 ? cFlats[i] : cSharps[i]) * f);
    x += f;
  }
  return points;
}

void tCtrlCircleOfFifths::UpdateHover(QPointF aPoint)
{
  const int section = SectionAt(aPoint);
  if (section != fHoverSection) {
    fHoverSection = section;
    update();
  }
}

void tCtrlCircleOfFifths::mousePressEvent(QMouseEvent* aEvent)
{
  KitGuarded("tCtrlCircleOfFifths.MouseDown", [&] {
    UpdateHover(aEvent->position());
    // A press outside the ring stores -1, so no release can toggle anything.
    fMouseDownSection = fHoverSection;
  });
  aEvent->accept();
}

void tCtrlCircleOfFifths::mouseMoveEvent(QMouseEvent* aEvent)
{
  KitGuarded("tCtrlCircleOfFifths.MouseMove", [&] { UpdateHover(aEvent->position()); });
  aEvent->accept();
}

void tCtrlCircleOfFifths::mouseReleaseEvent(QMouseEvent* aEvent)
{
  KitGuarded("tCtrlCircleOfFifths.MouseUp", [&] {
    UpdateHover(aEvent->position());
    const int section = fMouseDownSection;
    fMouseDownSection = -1;
    // Releasing over another section, or outside the ring, cancels the click. The stored section
    // was cleared first, so one press toggles at most once.
    if (section >= 0 && section == fHoverSection) {
      fKeySections[size_t(section)].Checked = !fKeySections[size_t(section)].Checked;
      update();
      if (fOnChanged)
        fOnChanged(this);
    }
  });
  aEvent->accept();
}

void tCtrlCircleOfFifths::resizeEvent(QResizeEvent* aEvent)
{
  QWidget::resizeEvent(aEvent);
  UpdateGeometry();
}

void tCtrlCircleOfFifths::paintEvent(QPaintEvent*)
{
  KitGuarded("tCtrlCircleOfFifths.Paint", [this] {
    QPainter painter(this);
    Paint(painter);
  });
}

void tCtrlCircleOfFifths::Paint(QPainter& aCanvas)
{
  // Paint can be called on any canvas without a prior resize, so the geometry is checked first;
  // save and restore leave the caller's painter state unchanged.
  EnsureGeometry();
  const bool enabled = isEnabled();
  aCanvas.save();
  aCanvas.setRenderHint(QPainter::Antialiasing, true);
  aCanvas.setFont(KitFont(10, false, aCanvas.device()));
  // Section fills.
  aCanvas.setPen(Qt::NoPen);
  for (const tKeySection& section : fKeySections) {
    const tAlphaColor fill =
        enabled ? (section.Checked ? 0xFF8F6C1C : 0x32366252) : (section.Checked ? 0xFFC0C0C0 : 0xFF606060);
    aCanvas.setBrush(ToQColor(fill));
    aCanvas.drawPath(section.Path);
  }
  // Computed per section and reused for that section's staff, so each staff matches its names.
  auto textColor = [enabled](const tKeySection& aSection) -> tAlphaColor {
    return !enabled ? 0xFF000000 : aSection.Checked ? 0xFFFFFFFF : 0xFFC0C0C0;
  };
  // Names.
  for (const tKeySection& section : fKeySections) {
    aCanvas.setPen(ToQColor(textColor(section)));
    aCanvas.drawText(section.TextMajorRect, Qt::AlignCenter | Qt::TextSingleLine, section.TextMajor);
    aCanvas.drawText(section.TextMinorRect, Qt::AlignCenter | Qt::TextSingleLine, section.TextMinor);
  }
  // Staffs, when the glyph renderer exists.
  std::array<tAlphaColor, 12> colors{};
  for (size_t k = 0; k < 12; ++k)
    colors[k] = textColor(fKeySections[k]);
  DrawStaffs(aCanvas, colors);
  // Rings.
  aCanvas.setBrush(Qt::NoBrush);
  // The rings are drawn after the fills and staffs so they stay visible; the hover outline is
  // drawn last, on top.
  aCanvas.setPen(QPen(ToQColor(0xFF808080), 1));
  for (double r : {fRadiusInner, fRadiusCenter, fRadiusOuter})
    aCanvas.drawEllipse(fCenterPoint, r, r);
  // Hover outline.
  if (fHoverSection >= 0) {
    aCanvas.setPen(QPen(ToQColor(0xFFFFFFFF), 2));
    aCanvas.drawPath(fKeySections[size_t(fHoverSection)].Path);
  }
  aCanvas.restore();
}
