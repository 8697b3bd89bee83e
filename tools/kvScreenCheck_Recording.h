#pragma once
// The screen check's recording: what one window paints, element by element, in the window's
// device-independent pixels, each element with the widget that painted it.

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QWidget>

#include <vector>

namespace kvScreenCheck {

enum class tElementKind { Text, Picture, Shape };

struct tElement
{
  tElementKind Kind = tElementKind::Text;
  QPointer<QWidget> Widget;
  // The order of painting (later elements lie on top of earlier ones).
  int Order = 0;
  // Where the element is drawn: a text's ink, a picture's opaque part, a shape's bounds.
  QRectF Rect;
  // The whole box: a text's advance by its ascent and descent, a picture's target rectangle.
  QRectF Box;
  // The clip in effect (the widget's visible part, any clip its painter set); empty for none.
  QRectF Clip;
  // The clip the painter itself set (a cell, a sprite's frame); empty for none.
  QRectF OwnClip;

  // Texts.
  QString Text;
  QFont Font;
  QColor Pen;
  // The text's start on its baseline (for measuring the whole text of a shortened one).
  QPointF Baseline;
  // The font's size as drawn (its em), in the window's device-independent pixels: the font's own
  // size times the painter's scale.
  double Size = 0;

  // Pictures: the source's size in its own pixels and its pixel ratio.
  QSize SourcePixels;
  double SourceRatio = 1;
  // The source part holds no detail across (along) which it is enlarged: every row (column) of it
  // is even from pixel to pixel, a flat colour or a gradient, so that drawing it larger shows
  // nothing blurred. Only looked at in a direction the picture is enlarged in.
  bool EvenAcross = false;
  bool EvenAlong = false;

  // Nothing shows through it (an opaque fill or picture).
  bool Opaque = false;
  // Covered by an opaque element painted later: the user does not see it.
  bool Hidden = false;
  // The part left uncovered by opaque elements painted later, within the clip (when some part is
  // covered; empty otherwise).
  QRectF Shown;
  // The order of the topmost opaque element painted later that lies over this one (-1: none).
  int CoveredBy = -1;

  // Shapes.
  double PenWidth = 0;
  bool Filled = false;
  // The fill's colour, the painter's opacity in its alpha (invalid when not filled).
  QColor Fill;
  bool Line = false;
};

struct tRecording
{
  QPointer<QWidget> Window;
  // The screen's pixel ratio the window was painted at.
  double Ratio = 1;
  std::vector<tElement> Elements;
  // The ordinary picture of the window (device pixels), for the colours behind texts.
  QImage Grab;
};

// Paints aWindow (a visible top-level widget) through the recording device, then grabs it.
tRecording Record(QWidget* aWindow);

// The ink of aText drawn from the origin on its baseline, without the blanks around it.
QRectF InkOf(const QFontMetricsF& aMetrics, const QString& aText);
// The same, each glyph where the text's layout sets it in aFont.
QRectF DrawnInkOf(const QFont& aFont, const QString& aText);

// True for a font that draws music symbols rather than words.
bool IsSymbolFont(const QFont& aFont);

}  // namespace kvScreenCheck
