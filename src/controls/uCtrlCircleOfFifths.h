#pragma once
// The circle of fifths as twelve clickable sections like a clock face: C at the top, sharp keys
// clockwise, flat keys counter-clockwise. Each section shows its major and minor key name in the
// inner ring and a small treble staff with its key signature in the outer ring; a click toggles
// the section's selection.

#include "foundation/uBasicDef.h"
#include "theory/uLabels.h"

#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <array>
#include <vector>

struct tKeySection
{
  bool Checked = false;
  QString TextMajor;
  QString TextMinor;
  QRectF TextMajorRect;
  QRectF TextMinorRect;
  QPointF StaffCenter;
  QPainterPath Path;

  // Major name, then a line break (CR LF) or "/", then the minor name.
  QString GetText(bool aUseLinebreak) const;
};

class tCtrlCircleOfFifths : public QWidget
{
  Q_OBJECT
public:
  explicit tCtrlCircleOfFifths(QWidget* aOwner = nullptr);

  // The flag of the key signature's section (k sharps, negative for flats); no repaint, no event.
  bool GetKeySignatures(int aKeySignature) const;
  void SetKeySignatures(int aKeySignature, bool aValue);
  QString GetKeySignatureTextMajor(int aKeySignature) const;
  void SetKeySignatureTextMajor(int aKeySignature, const QString& aValue);
  QString GetKeySignatureTextMinor(int aKeySignature) const;
  void SetKeySignatureTextMinor(int aKeySignature, const QString& aValue);
  const tNotifyEvent& OnChanged() const { return fOnChanged; }
  void SetOnChanged(tNotifyEvent aValue) { fOnChanged = std::move(aValue); }

  // The section of a key signature: (k + 12 for k < 0) mod 12; and back (-6..5).
  static int SectionOfKeySignature(int aKeySignature);
  static int KeySignatureOfSection(int aSection);
  // The section at a point, -1 outside the ring.
  int SectionAt(QPointF aPoint) const;
  // Where the staff of key signature aKeySignature at (aCx, aCy) with line height aLineHeight puts
  // its accidentals (x, y), in drawing order.
  static std::vector<QPointF> AccidentalPositions(int aKeySignature, double aCx, double aCy, double aLineHeight);

  QPointF CenterPoint() const
  {
    EnsureGeometry();
    return fCenterPoint;
  }
  double RadiusOuter() const
  {
    EnsureGeometry();
    return fRadiusOuter;
  }
  double RadiusCenter() const
  {
    EnsureGeometry();
    return fRadiusCenter;
  }
  double RadiusInner() const
  {
    EnsureGeometry();
    return fRadiusInner;
  }
  const tKeySection& KeySection(int aSection) const
  {
    EnsureGeometry();
    return fKeySections.at(size_t(aSection));
  }
  int HoverSection() const { return fHoverSection; }
  int MouseDownSection() const { return fMouseDownSection; }

  // Paints the control onto a canvas in its own coordinates; paintEvent calls it.
  void Paint(QPainter& aCanvas);

protected:
  void mousePressEvent(QMouseEvent* aEvent) override;
  void mouseMoveEvent(QMouseEvent* aEvent) override;
  void mouseReleaseEvent(QMouseEvent* aEvent) override;
  void paintEvent(QPaintEvent* aEvent) override;
  void resizeEvent(QResizeEvent* aEvent) override;

private:
  // A hidden widget gets its resize events only when shown: the geometry follows the size and
  // padding whenever they differ from those it was computed for.
  void EnsureGeometry() const;
  void UpdateGeometry() const;
  void UpdateHover(QPointF aPoint);
  // Every section's staff with its key signature in the section's colour, with the shared glyph
  // renderer; false (nothing drawn) without one.
  bool DrawStaffs(QPainter& aCanvas, const std::array<tAlphaColor, 12>& aColors);

  mutable QPointF fCenterPoint;
  mutable double fRadiusOuter = 0;
  mutable double fRadiusCenter = 0;
  mutable double fRadiusInner = 0;
  mutable std::array<tKeySection, 12> fKeySections;
  mutable QSize fGeometryFor{-1, -1};
  mutable QMargins fGeometryMargins;
  int fHoverSection = -1;
  int fMouseDownSection = -1;
  tNotifyEvent fOnChanged;
};
