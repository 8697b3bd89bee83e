/*
 * Turns artwork pictures into drawing for the exercise screen's instruments: a colour or picture
 * background, tone overlays and marks, and frames cut from a marked picture into pieces that
 * stretch to any control size. CutFrameImage reads a frame picture once into source rectangles
 * (tFrameRects); FindClientRect derives matching destination rectangles for given bounds, and
 * tImagesFrame::Draw copies each piece from the first set into the second. The guitar, piano and
 * staff sets add their own pictures and draw calls on top of that frame. A frame set's fLoading
 * flag stays true until Loaded(), and until then frame and client changes raise no event.
 * CreateExerciseScreenImages builds the sets and calls Loaded() on each set that has it before
 * handing over most of their pictures from the asset container.
 */
#include "input/uInstImages.h"
#include "foundation/uFontNames.h"

#include "foundation/uAssetContainer.h"
#include "foundation/uOSDialogs.h"
#include "input/uInstGlobals.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// The disc inside the first-tone ring (the ring's silver reads on it at 5.7 : 1).
constexpr tAlphaColor cFirstToneDisc = 0xFF404040;

QColor ToColor(tAlphaColor aColor)
{
  // Reads the value as a QRgb with alpha in the top byte, so a colour with alpha below 0xFF draws
  // translucent.
  return QColor::fromRgba(aColor);
}

bool IsMarker(QRgb aPixel)
{
  // Masking off the alpha byte lets a marker pixel match at any opacity; the pixels CutFrameImage
  // reads are not premultiplied, so red, green and blue keep their full values even at low alpha.
  const QRgb rgb = aPixel & 0x00FFFFFFu;
  return rgb == 0x0000FFFFu || rgb == 0x00FF00FFu;
}

bool IsCyan(QRgb aPixel)
{
  return (aPixel & 0x00FFFFFFu) == 0x0000FFFFu;
}

tRect MakeRect(int aLeft, int aTop, int aRight, int aBottom)
{
  return tRect{aLeft, aTop, aRight, aBottom};
}

QRectF ToRectF(const tRect& aRect)
{
  return QRectF(aRect.Left, aRect.Top, aRect.Width(), aRect.Height());
}

tRect Halved(const tRect& aRect)
{
  // Integer division truncates, so odd coordinates lose half a pixel: (5, 7, 25, 41) becomes (2,
  // 3, 12, 20).
  return MakeRect(aRect.Left / 2, aRect.Top / 2, aRect.Right / 2, aRect.Bottom / 2);
}

tRect Moved(tRect aRect, int aDx, int aDy)
{
  // aRect is taken by value, so the caller's rectangle stays unchanged and the shifted copy is
  // returned.
  aRect.Offset(aDx, aDy);
  return aRect;
}

// The instruments' proportional font (metrically the one the artwork was laid out for).
QFont InstrumentFont(double aPixelSize, bool aBold)
{
  QFont font(QString::fromLatin1(cFontProportional));
  // The size is rounded to whole pixels and kept at least 1, since QFont does not accept a pixel
  // size of 0; 0.76 * 13 = 9.88 gives 10.
  font.setPixelSize(std::max(1, int(std::lround(aPixelSize))));
  font.setBold(aBold);
  return font;
}

void DrawPicture(QPainter* aCanvas, const QRectF& aDstRect, const QImage& aImage)
{
  if (aCanvas == nullptr || aImage.isNull())
    return;
  // The whole image is scaled into aDstRect; a null image or canvas draws nothing, so an unset
  // picture leaves its area untouched.
  aCanvas->drawImage(aDstRect, aImage, QRectF(0, 0, aImage.width(), aImage.height()));
}

}  // namespace

QString PianoImageTypeName(tPianoImageType aType)
{
  // Indexed by Ord(aType), so the entries must stay in the enum's order; index 0 is pitNone's
  // empty name. The names also form the piano's asset ids in CreateExerciseScreenImages.
  static const char* const cNames[] = {"",
                                       "BlackKey",
                                       "BlackKeyDown",
                                       "WhiteKey",
                                       "WhiteKeyDown",
                                       "KeyHole",
                                       "OctavePlusUp",
                                       "OctavePlusDown",
                                       "OctaveMinusUp",
                                       "OctaveMinusDown",
                                       "OctaveDisplay",
                                       "MidiInstPlusUp",
                                       "MidiInstPlusDown",
                                       "MidiInstMinusUp",
                                       "MidiInstMinusDown",
                                       "MidiInstDisplay"};
  return QString::fromLatin1(cNames[Ord(aType)]);
}

// ---- tFrameRects ---------------------------------------------------------------------------

tFrameRects tFrameRects::GetNonRetina() const
{
  // Every one of the 17 rectangles is overwritten, the unions included, because the loops list
  // fvUnion and fhUnion next to the three real parts.
  tFrameRects result;
  result.frClient = Halved(frClient);
  for (tFrameVertParts part :
       {tFrameVertParts::fvTop, tFrameVertParts::fvMid, tFrameVertParts::fvBottom, tFrameVertParts::fvUnion}) {
    result.frLeft[part] = Halved(frLeft[part]);
    result.frRight[part] = Halved(frRight[part]);
  }
  for (tFrameHorzParts part :
       {tFrameHorzParts::fhLeft, tFrameHorzParts::fhMid, tFrameHorzParts::fhRight, tFrameHorzParts::fhUnion}) {
    result.frTop[part] = Halved(frTop[part]);
    result.frBottom[part] = Halved(frBottom[part]);
  }
  return result;
}

// Resetting first clears every piece, so no rectangle of an earlier cut survives; only frClient is
// set, rounded to whole pixels.
void tFrameRects::ResetToClient(const QRectF& aClientRect)
{
  *this = tFrameRects();
  // QRectF::right() is left + width: the exclusive edge.
  frClient = MakeRect(int(std::nearbyint(aClientRect.left())), int(std::nearbyint(aClientRect.top())),
                      int(std::nearbyint(aClientRect.right())), int(std::nearbyint(aClientRect.bottom())));
}

tFrameRects CutFrameImage(const QImage& aImage)
{
  tFrameRects rects;
  if (aImage.isNull() || aImage.width() < 1)
    return rects;
  // The straight ARGB32 copy gives a fixed 32-bit layout for the raw scan-line reads in at() and
  // keeps marker colours unscaled by alpha.
  const QImage image = aImage.convertToFormat(QImage::Format_ARGB32);
  const int w = image.width();
  const int h = image.height();
  auto at = [&](int x, int y) { return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]; };

  // The client marker: its top and bottom in the middle column, its sides in its top row.
  const int midX = w / 2;
  // Scans the middle column downward for the first marker pixel; that row is the client's top.
  int top = 0;
  while (top < h && !IsMarker(at(midX, top)))
    ++top;
  // No marker in the middle column: the whole picture becomes the client and every piece stays
  // empty.
  if (top == h) {
    rects.ResetToClient(QRectF(0, 0, w, h));
    return rects;
  }
  // bottom is the last marker row of the unbroken run below top, inclusive, which is why the
  // bottom pieces start at bottom + 1.
  int bottom = top;
  while (bottom + 1 < h && IsMarker(at(midX, bottom + 1)))
    ++bottom;
  int left = 0;
  // This loop needs no width bound: the pixel at midX in this row is a marker, so left stops at
  // midX at the latest.
  while (!IsMarker(at(left, top)))
    ++left;
  // right, like bottom, is the last marker column, inclusive: frClient holds the last marker
  // column and row as its Right and Bottom, while the pieces around it start at right + 1 and
  // bottom + 1.
  int right = left;
  while (right + 1 < w && IsMarker(at(right + 1, top)))
    ++right;
  rects.frClient = MakeRect(left, top, right, bottom);

  // The stretchable span of an edge: the first cyan run from the start; none: an empty run at
  // the start.
  auto spanAlongRow = [&](int aY, int& aFrom, int& aTo) {
    // aFrom becomes the first cyan pixel between left and right, and aTo one past the end of that
    // run. Example: left 10, right 30 and cyan at 14 to 17 give aFrom 14 and aTo 18.
    aFrom = left;
    while (aFrom <= right && !IsCyan(at(aFrom, aY)))
      ++aFrom;
    // No cyan on the edge: both ends fall on left, so the middle piece is empty and the far piece
    // starts at left and takes the rest of the width.
    if (aFrom > right) {
      aFrom = aTo = left;
      return;
    }
    aTo = aFrom;
    while (aTo <= right && IsCyan(at(aTo, aY)))
      ++aTo;
  };
  // The same search down column aX between top and bottom; with no cyan both ends fall on top, so
  // the top piece is empty and the bottom piece spans the whole edge.
  auto spanAlongColumn = [&](int aX, int& aFrom, int& aTo) {
    aFrom = top;
    while (aFrom <= bottom && !IsCyan(at(aX, aFrom)))
      ++aFrom;
    if (aFrom > bottom) {
      aFrom = aTo = top;
      return;
    }
    aTo = aFrom;
    while (aTo <= bottom && IsCyan(at(aX, aTo)))
      ++aTo;
  };

  using enum tFrameHorzParts;
  using enum tFrameVertParts;
  int a = 0, b = 0;
  spanAlongRow(top, a, b);
  // With the span 14 to 18 and top 6, the top row is cut at x = 14 and 18: the corner (0, 0, 14,
  // 6), the stretching part (14, 0, 18, 6) and the rest up to the picture's right edge; the union
  // covers the full width.
  rects.frTop[fhLeft] = MakeRect(0, 0, a, top);
  rects.frTop[fhMid] = MakeRect(a, 0, b, top);
  rects.frTop[fhRight] = MakeRect(b, 0, w, top);
  rects.frTop[fhUnion] = MakeRect(0, 0, w, top);
  // The bottom row reads its span on the client's last marker row and lies below it, from bottom +
  // 1 to the picture's bottom edge.
  spanAlongRow(bottom, a, b);
  rects.frBottom[fhLeft] = MakeRect(0, bottom + 1, a, h);
  rects.frBottom[fhMid] = MakeRect(a, bottom + 1, b, h);
  rects.frBottom[fhRight] = MakeRect(b, bottom + 1, w, h);
  rects.frBottom[fhUnion] = MakeRect(0, bottom + 1, w, h);
  // The columns reach only from top to bottom + 1, so they never overlap the rows' corner pieces.
  spanAlongColumn(left, a, b);
  rects.frLeft[fvTop] = MakeRect(0, top, left, a);
  rects.frLeft[fvMid] = MakeRect(0, a, left, b);
  rects.frLeft[fvBottom] = MakeRect(0, b, left, bottom + 1);
  rects.frLeft[fvUnion] = MakeRect(0, top, left, bottom + 1);
  spanAlongColumn(right, a, b);
  // The right column starts one past the last marker column.
  rects.frRight[fvTop] = MakeRect(right + 1, top, w, a);
  rects.frRight[fvMid] = MakeRect(right + 1, a, w, b);
  rects.frRight[fvBottom] = MakeRect(right + 1, b, w, bottom + 1);
  rects.frRight[fvUnion] = MakeRect(right + 1, top, w, bottom + 1);
  return rects;
}

// ---- tImagesBackground ---------------------------------------------------------------------

tImagesBackground::tImagesBackground(QObject* aOwner) : QObject(aOwner) {}

void tImagesBackground::Loaded()
{
  // Without a handler nothing happens; this class has no loading flag, so each call raises the
  // event again.
  if (fOnChanged)
    fOnChanged(this);
}

void tImagesBackground::Draw(QPainter* aCanvas, const QRectF& aSrcRect, const QRectF& aDstRect) const
{
  if (aCanvas == nullptr)
    return;
  // aSrcRect's size is ignored in the unstretched case: with aSrcRect at (40, 30) and a 100 x 50
  // destination, the picture part (40, 30, 100, 50) is copied.
  if (fPicture.isNull())
    aCanvas->fillRect(aDstRect, ToColor(fColor));
  else if (fStretched)
    aCanvas->drawImage(aDstRect, fPicture, QRectF(0, 0, fPicture.width(), fPicture.height()));
  else
    aCanvas->drawImage(aDstRect, fPicture, QRectF(aSrcRect.topLeft(), aDstRect.size()));
}

void tImagesBackground::Draw(QPainter* aCanvas, const QWidget* aControl) const
{
  if (aControl == nullptr)
    return;
  // For a 200 x 80 control both rectangles are (0, 0, 200, 80), so an unstretched picture shows
  // from its own top-left corner.
  const QRectF local(0, 0, aControl->width(), aControl->height());
  Draw(aCanvas, local, local);
}

// ---- tImagesTone ---------------------------------------------------------------------------

tImagesTone::tImagesTone(QObject* aOwner) : QObject(aOwner) {}

void tImagesTone::DrawHover(QPainter* aCanvas, const QRectF& aDstRect) const
{
  // fillRect blends the colour over what is already drawn, so a hover colour with alpha below 0xFF
  // leaves the tone visible beneath it.
  if (aCanvas)
    aCanvas->fillRect(aDstRect, ToColor(fHoverColor));
}

void tImagesTone::DrawDrag(QPainter* aCanvas, const QRectF& aDstRect) const
{
  if (aCanvas)
    aCanvas->fillRect(aDstRect, ToColor(fDragColor));
}

void tImagesTone::DrawToneIcon(QPainter* aCanvas, const QRectF& aDstRect, tQuestionRelation aIconType) const
{
  if (aCanvas == nullptr)
    return;
  using enum tQuestionRelation;
  // save() pairs with a restore() on both exits, so the render hints, font and pen set here do not
  // leak into the caller's painter.
  aCanvas->save();
  aCanvas->setRenderHint(QPainter::Antialiasing, true);
  aCanvas->setRenderHint(QPainter::TextAntialiasing, true);
  if (aIconType == qrNotSelected) {
    aCanvas->setFont(InstrumentFont(12, false));
    aCanvas->setPen(Qt::white);
    aCanvas->drawText(aDstRect, Qt::AlignCenter, QStringLiteral("X"));
    aCanvas->restore();
    return;
  }
  struct tLook
  {
    tAlphaColor Top, Bottom, Outline;
  };
  // Any relation other than the three listed takes the default look; qrNotSelected has already
  // returned above.
  tLook look{};
  switch (aIconType) {
    case qrPreselected: look = {0xFFC0C0C0, 0xFF808080, 0xFF000000}; break;
    case qrSelected: look = {0xFFFFFFFF, 0xFFC0C0C0, 0xFF808080}; break;
    case qrCorrect: look = {0xFFB8FFBF, 0xFF98C49F, 0xFF90C090}; break;
    default: look = {0xFFFFC2C6, 0xFFE59296, 0xFFD08080}; break;
  }
  // Left and top are floored and width and height rounded: (10.6, 4.2) with a size of 40.5 x 19.6
  // gives the integer rectangle (10, 4, 51, 24).
  const tRect outer = MakeRect(int(std::floor(aDstRect.left())), int(std::floor(aDstRect.top())),
                               int(std::floor(aDstRect.left())) + int(std::lround(aDstRect.width())),
                               int(std::floor(aDstRect.top())) + int(std::lround(aDstRect.height())));
  const tRect icon = CenterRect(outer, MakeRect(0, 0, 30, 20));
  const QRectF box = ToRectF(icon);
  // The gradient runs from the box's top to its bottom along its vertical centre line, shading
  // from look.Top to look.Bottom.
  QLinearGradient gradient(box.center().x(), box.top(), box.center().x(), box.bottom());
  gradient.setColorAt(0, ToColor(look.Top));
  gradient.setColorAt(1, ToColor(look.Bottom));
  QPainterPath path;
  // The half-pixel inset puts the 1-pixel outline on pixel centres so it stays sharp; a radius of
  // 10, half the icon's height of 20, rounds its ends fully.
  path.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
  aCanvas->fillPath(path, gradient);
  aCanvas->setPen(QPen(ToColor(look.Outline), 1));
  aCanvas->drawPath(path);
  aCanvas->restore();
}

void tImagesTone::DrawToneName(QPainter* aCanvas, const QRectF& aDstRect, const QString& aToneName,
                               tAlphaColor aFontColor, bool aBold, bool aItalic) const
{
  if (aCanvas == nullptr)
    return;
  aCanvas->save();
  // The name turns bold or italic if either the argument or the painter's current font asks for
  // it; the size is always 11 pixels.
  QFont font = InstrumentFont(11, aBold || aCanvas->font().bold());
  font.setItalic(aItalic || aCanvas->font().italic());
  aCanvas->setFont(font);
  aCanvas->setPen(ToColor(aFontColor));
  const QFontMetricsF metrics(font);
  // The box is as wide as the rounded text advance and 2 pixels shorter than aDstRect, centred on
  // it: a 100 x 20 destination at (0, 0) and an advance of 30.4 give the box (35, 1, 30, 18).
  // TextDontClip lets a wider name still draw in full.
  const double width = std::nearbyint(metrics.horizontalAdvance(aToneName));
  const double height = aDstRect.height() - 2;
  const QRectF box(aDstRect.center().x() - width / 2, aDstRect.center().y() - height / 2, width, height);
  aCanvas->drawText(box, Qt::AlignCenter | Qt::TextDontClip, aToneName);
  aCanvas->restore();
}

void tImagesTone::DrawFirstTone(QPainter* aCanvas, const QRectF& aDstRect)
{
  if (aCanvas == nullptr)
    return;
  aCanvas->save();
  aCanvas->setRenderHint(QPainter::Antialiasing, true);
  const QColor grey = ToColor(0xFFC0C0C0);
  // The pen scales with the rectangle: a height of 26 gives a stroke of 2 and a bold "1" of 0.76 *
  // 26 = 19.76, rounded to 20 pixels.
  const double stroke = aDstRect.height() / 13.0;
  aCanvas->setPen(QPen(grey, stroke));
  // The ring holds a dark disc: the silver figure reads on a white key as on a black one, on the
  // fretboard and on a solfege button alike.
  aCanvas->setBrush(ToColor(cFirstToneDisc));
  // A pen straddles the ellipse's outline, so insetting by half the stroke keeps the whole ring
  // inside aDstRect.
  aCanvas->drawEllipse(aDstRect.adjusted(stroke / 2, stroke / 2, -stroke / 2, -stroke / 2));
  aCanvas->setFont(InstrumentFont(0.76 * aDstRect.height(), true));
  // The digit is centred 1 pixel higher; TextDontClip lets it pass the rectangle's edge.
  aCanvas->drawText(aDstRect.translated(0, -1), Qt::AlignCenter | Qt::TextDontClip, QStringLiteral("1"));
  aCanvas->restore();
}

// ---- tImagesFrame --------------------------------------------------------------------------

tImagesFrame::tImagesFrame(QObject* aOwner) : QObject(aOwner) {}

void tImagesFrame::SetFrameImage(const QImage& aValue)
{
  // The picture is cut at once; while the set is still loading, CutFrame stores the rectangles but
  // raises no event.
  fFrameImage = aValue;
  CutFrame();
}

void tImagesFrame::Loaded()
{
  // Clearing fLoading first lets CutFrame raise fOnFrameChanged for a picture set before Loaded; a
  // picture of zero width is not cut and fFrameRects keeps its earlier value.
  fLoading = false;
  if (fFrameImage.width() >= 1)
    CutFrame();
}

void tImagesFrame::CutFrame()
{
  // The cut replaces fFrameRects whole, in picture pixels even on a retina set.
  fFrameRects = CutFrameImage(fFrameImage);
  if (!fLoading && fOnFrameChanged)
    fOnFrameChanged(this);
}

void tImagesFrame::RaiseClientChanged()
{
  // Client changes stay silent until Loaded() has cleared fLoading.
  if (!fLoading && fOnClientChanged)
    fOnClientChanged(this);
}

int tImagesFrame::LeftWidth() const
{
  // fFrameRects is in picture pixels and a retina picture is drawn at half size, so a 24-pixel
  // border gives 12 screen pixels, and 25 gives 12 as well.
  const int w = fFrameRects.frLeft[tFrameVertParts::fvUnion].Width();
  return fIsRetina ? w / 2 : w;
}

int tImagesFrame::RightWidth() const
{
  const int w = fFrameRects.frRight[tFrameVertParts::fvUnion].Width();
  return fIsRetina ? w / 2 : w;
}

int tImagesFrame::TopHeight() const
{
  const int h = fFrameRects.frTop[tFrameHorzParts::fhUnion].Height();
  return fIsRetina ? h / 2 : h;
}

int tImagesFrame::BottomHeight() const
{
  const int h = fFrameRects.frBottom[tFrameHorzParts::fhUnion].Height();
  return fIsRetina ? h / 2 : h;
}

int tImagesFrame::GetHeightMax() const
{
  // A fixed bound for the base frame; tImagesPiano overrides it with a height derived from its
  // pictures.
  return 10000;
}

int tImagesFrame::GetWidthMin() const
{
  // The narrowest width that still fits both side borders, in screen pixels.
  return LeftWidth() + RightWidth();
}

tFrameRects tImagesFrame::FindClientRect(const QRectF& aControlBounds) const
{
  tFrameRects r;
  // Without a picture the bounds themselves, rounded, become the client.
  if (fFrameImage.isNull()) {
    r.ResetToClient(aControlBounds);
    return r;
  }
  // From here on everything is in screen pixels: a retina set's rectangles and picture size are
  // halved first.
  r = fIsRetina ? fFrameRects.GetNonRetina() : fFrameRects;
  const int pictureW = fIsRetina ? fFrameImage.width() / 2 : fFrameImage.width();
  const int pictureH = fIsRetina ? fFrameImage.height() / 2 : fFrameImage.height();
  // dx and dy are how much larger the control is than the picture: a 100 x 60 picture and a 300 x
  // 80 control give dx 200 and dy 20, so frTop[fhRight] at (70, 0, 100, 10) moves to (270, 0, 300,
  // 10).
  const int dx = int(std::nearbyint(aControlBounds.width())) - pictureW;
  const int dy = int(std::nearbyint(aControlBounds.height())) - pictureH;
  using enum tFrameHorzParts;
  using enum tFrameVertParts;
  // Pieces on the right edge move by dx, those on the bottom edge by dy, the bottom-right corner
  // by both; left and top pieces stay where they are.
  r.frTop[fhRight] = Moved(r.frTop[fhRight], dx, 0);
  r.frRight[fvTop] = Moved(r.frRight[fvTop], dx, 0);
  r.frRight[fvMid] = Moved(r.frRight[fvMid], dx, 0);
  r.frBottom[fhLeft] = Moved(r.frBottom[fhLeft], 0, dy);
  r.frBottom[fhMid] = Moved(r.frBottom[fhMid], 0, dy);
  r.frBottom[fhRight] = Moved(r.frBottom[fhRight], dx, dy);
  r.frRight[fvBottom] = Moved(r.frRight[fvBottom], dx, dy);
  r.frLeft[fvBottom] = Moved(r.frLeft[fvBottom], 0, dy);
  // Each middle piece then reaches up to its moved neighbour, so only the middle pieces stretch:
  // in the example frTop[fhMid]'s right edge becomes 270. A control smaller than the picture gives
  // a negative dx or dy and moves the far pieces inward.
  r.frTop[fhMid].Right = r.frTop[fhRight].Left;
  r.frBottom[fhMid].Right = r.frBottom[fhRight].Left;
  r.frLeft[fvMid].Bottom = r.frLeft[fvBottom].Top;
  r.frRight[fvMid].Bottom = r.frRight[fvBottom].Top;
  // The unions are rebuilt from the moved pieces, and frClient is the area between the four
  // unions' inner edges.
  r.frTop[fhUnion] =
      MakeRect(r.frTop[fhLeft].Left, r.frTop[fhLeft].Top, r.frTop[fhRight].Right, r.frTop[fhLeft].Bottom);
  r.frBottom[fhUnion] =
      MakeRect(r.frBottom[fhLeft].Left, r.frBottom[fhLeft].Top, r.frBottom[fhRight].Right, r.frBottom[fhLeft].Bottom);
  r.frLeft[fvUnion] =
      MakeRect(r.frLeft[fvTop].Left, r.frLeft[fvTop].Top, r.frLeft[fvTop].Right, r.frLeft[fvBottom].Bottom);
  r.frRight[fvUnion] =
      MakeRect(r.frRight[fvTop].Left, r.frRight[fvTop].Top, r.frRight[fvTop].Right, r.frRight[fvBottom].Bottom);
  r.frClient =
      MakeRect(r.frLeft[fvUnion].Right, r.frTop[fhUnion].Bottom, r.frRight[fvUnion].Left, r.frBottom[fhUnion].Top);

  // Placed at the control's own origin.
  const int ox = int(std::nearbyint(aControlBounds.left()));
  const int oy = int(std::nearbyint(aControlBounds.top()));
  // The rectangles so far start at (0, 0); they are shifted by the bounds' rounded top-left
  // corner, and the shift is skipped when that is the origin.
  if (ox != 0 || oy != 0) {
    r.frClient.Offset(ox, oy);
    for (tRect& rect : r.frLeft)
      rect.Offset(ox, oy);
    for (tRect& rect : r.frRight)
      rect.Offset(ox, oy);
    for (tRect& rect : r.frTop)
      rect.Offset(ox, oy);
    for (tRect& rect : r.frBottom)
      rect.Offset(ox, oy);
  }
  return r;
}

void tImagesFrame::Draw(QPainter* aCanvas, const tFrameRects& aDstFrameRects) const
{
  if (aCanvas == nullptr || fFrameImage.isNull())
    return;
  auto piece = [&](const tRect& aSrc, const tRect& aDst) {
    // Pieces empty in the source or the destination, such as the middle of an edge without cyan,
    // are skipped.
    if (aSrc.IsEmpty() || aDst.IsEmpty())
      return;
    aCanvas->drawImage(ToRectF(aDst), fFrameImage, ToRectF(aSrc));
  };
  aCanvas->save();
  aCanvas->setOpacity(1.0);
  // Sources are in picture pixels and destinations in screen pixels, so a retina picture is scaled
  // down by half; smooth transformation is switched on just for that case.
  aCanvas->setRenderHint(QPainter::SmoothPixmapTransform, fIsRetina);
  // Only the three real parts of each edge are drawn; the unions cover the same area and would
  // draw it twice.
  for (tFrameHorzParts part : {tFrameHorzParts::fhLeft, tFrameHorzParts::fhMid, tFrameHorzParts::fhRight}) {
    piece(fFrameRects.frTop[part], aDstFrameRects.frTop[part]);
    piece(fFrameRects.frBottom[part], aDstFrameRects.frBottom[part]);
  }
  for (tFrameVertParts part : {tFrameVertParts::fvTop, tFrameVertParts::fvMid, tFrameVertParts::fvBottom}) {
    piece(fFrameRects.frLeft[part], aDstFrameRects.frLeft[part]);
    piece(fFrameRects.frRight[part], aDstFrameRects.frRight[part]);
  }
  aCanvas->restore();
}

// ---- tImagesGuitar -------------------------------------------------------------------------

tImagesGuitar::tImagesGuitar(QObject* aOwner) : tImagesFrame(aOwner)
{
  // Builds the 32 string pictures, 8 x 8 each, one table entry per row. A row's alpha is its
  // cAlpha31 value plus (31 - index) times its cAlphaStep value, capped at 255, so index 31 takes
  // the table value and lower indexes grow heavier; grey is scaled by alpha for the premultiplied
  // format. Example, row 1: index 31 gives alpha 192 and grey 192, index 0 gives 192 + 31 * 2 =
  // 254.
  static constexpr int cFactor[8] = {208, 255, 208, 0, 0, 0, 0, 0};
  static constexpr int cAlpha31[8] = {0, 192, 0, 0, 32, 96, 32, 0};
  static constexpr int cAlphaStep[8] = {6, 2, 6, 2, 2, 2, 2, 2};
  for (int index = 0; index < cStringPictureCount; ++index) {
    QImage picture(8, 8, QImage::Format_ARGB32_Premultiplied);
    for (int row = 0; row < 8; ++row) {
      const int alpha = std::min(255, cAlpha31[row] + (31 - index) * cAlphaStep[row]);
      const int grey = alpha * cFactor[row] / 255;
      auto* line = reinterpret_cast<QRgb*>(picture.scanLine(row));
      std::fill(line, line + 8, qRgba(grey, grey, grey, alpha));
    }
    fStrings[size_t(index)] = picture;
  }
}

void tImagesGuitar::SetDotInlayScheme(tGuitarDotInlayScheme aValue)
{
  // An unchanged value raises nothing; a new one raises fOnClientChanged unless the set is still
  // loading.
  if (aValue == fDotInlayScheme)
    return;
  fDotInlayScheme = aValue;
  RaiseClientChanged();
}

void tImagesGuitar::SetFretsVisible(tGuitarFretInlayScheme aValue)
{
  if (aValue == fFretsVisible)
    return;
  fFretsVisible = aValue;
  RaiseClientChanged();
}

uint32_t tImagesGuitar::VisibleFrets() const
{
  switch (fFretsVisible) {
    case tGuitarFretInlayScheme::fsAllFretsVisible: return 0x01FFFFFEu;  // 1 to 24
    case tGuitarFretInlayScheme::fsViolinFretsVisible: return (1u << 2) | (1u << 4) | (1u << 5) | (1u << 7);
    default: return 0;
  }
}

int tImagesGuitar::StringPictureIndex(int aTuning)
{
  // Tunings above 81 count as 81, and those at or below 27 share picture 0. Example: tuning 40
  // gives trunc(32 / 63 * 12) = trunc(6.09) = 6, and 81 gives trunc(26.92) = 26, so the index
  // stays between 0 and 26.
  const int tuning = std::min(aTuning, 81);
  if (tuning <= 27)
    return 0;
  return int(std::trunc(32.0 / 63.0 * (tuning - 28)));
}

void tImagesGuitar::DrawFretBoard(QPainter* aCanvas, const QRectF& aDstRect) const
{
  DrawPicture(aCanvas, aDstRect, fFretBoard);
}

void tImagesGuitar::DrawFret(QPainter* aCanvas, const QRectF& aDstRect, bool aIsNutFret, bool aIsLeftHanded) const
{
  if (aCanvas == nullptr)
    return;
  // Nut or no fret picture: a drawn bar 7 or 4 pixels wide at the rectangle's left edge for a
  // left-handed board and at its right edge otherwise, filled from its second column, with
  // one-pixel lines in its second and last columns.
  if (aIsNutFret || fFret.isNull()) {
    const double width = aIsNutFret ? 7 : 4;
    const double left = aIsLeftHanded ? aDstRect.left() : aDstRect.right() - width;
    const QRectF bar(left, aDstRect.top(), width, aDstRect.height());
    aCanvas->fillRect(QRectF(bar.left() + 1, bar.top(), width - 2, bar.height()), ToColor(0xFFCEB686));
    aCanvas->fillRect(QRectF(bar.left() + 1, bar.top(), 1, bar.height()), ToColor(0xFFFFF9C9));
    aCanvas->fillRect(QRectF(bar.right() - 1, bar.top(), 1, bar.height()), ToColor(0xFF4B280C));
    return;
  }
  // The fret picture is drawn in three slices, one pixel inside the rectangle's top and bottom;
  // its top and bottom thirds scale into thirds of the rectangle and its middle fills the rest,
  // while the width stays 1:1. Example: a 32-pixel rectangle (30 after the inset) and a 9-pixel
  // picture map 3 source rows onto 10 in each slice.
  const QRectF rect = aDstRect.adjusted(0, 1, 0, -1);
  const int fretW = fFret.width();
  const int pictureThird = fFret.height() / 3;
  const int rectThird = int(rect.height()) / 3;
  const double x = aIsLeftHanded ? rect.left() : rect.right() - fretW;
  aCanvas->drawImage(QRectF(x, rect.top(), fretW, rectThird), fFret, QRectF(0, 0, fretW, pictureThird));
  aCanvas->drawImage(QRectF(x, rect.top() + rectThird, fretW, rect.height() - 2 * rectThird), fFret,
                     QRectF(0, pictureThird, fretW, fFret.height() - 2 * pictureThird));
  aCanvas->drawImage(QRectF(x, rect.bottom() - rectThird, fretW, rectThird), fFret,
                     QRectF(0, fFret.height() - pictureThird, fretW, pictureThird));
}

void tImagesGuitar::DrawDotInlay(QPainter* aCanvas, const QRectF& aDstRect, int aDotCount,
                                 tGuitarOptions aOptions) const
{
  // The check comes before the canvas and picture tests, so a count below 1 is reported even when
  // nothing would be drawn.
  kvAssert(aDotCount > 0, QStringLiteral("tImagesGuitar.DrawDotInlay: aDotCount <= 0"));
  if (aCanvas == nullptr || fDotInlay.isNull())
    return;
  const int width = int(std::nearbyint(aDstRect.width()));
  const int height = int(std::nearbyint(aDstRect.height()));
  // The dots divide the height evenly: 100 pixels and 2 dots give a step of 33 and centres at 33
  // and 66.
  const int step = height / (aDotCount + 1);
  const int fretW = fFret.isNull() ? 0 : fFret.width();
  const int dotW = fDotInlay.width();
  const int dotH = fDotInlay.height();
  const bool left = aOptions.Contains(tGuitarOption::gtLeftHanded);
  // Centred across the rectangle and shifted by half a fret width away from the fret: width 60,
  // dot 10 and fret 4 give an offset of 23 right-handed and 27 left-handed.
  const double x = aDstRect.left() + (left ? (width - dotW + fretW) / 2 : (width - dotW - fretW) / 2);
  for (int i = 1; i <= aDotCount; ++i) {
    const double y = aDstRect.top() + step * i - dotH / 2;
    aCanvas->drawImage(QPointF(x, y), fDotInlay);
  }
}

void tImagesGuitar::DrawString(QPainter* aCanvas, const QRectF& aDstRect, int aTuning) const
{
  if (aCanvas == nullptr)
    return;
  const QImage& picture = fStrings[size_t(StringPictureIndex(aTuning))];
  if (picture.isNull())
    return;
  // The string picture is stretched along the rectangle's width at its own 8-pixel height, its top
  // 2 pixels above the rectangle's middle.
  const double top = aDstRect.top() + int(aDstRect.height()) / 2 - 2;
  aCanvas->drawImage(QRectF(aDstRect.left(), top, aDstRect.width(), picture.height()), picture,
                     QRectF(0, 0, picture.width(), picture.height()));
}

// ---- tImagesPiano --------------------------------------------------------------------------

tImagesPiano::tImagesPiano(QObject* aOwner) : tImagesFrame(aOwner) {}

const QImage& tImagesPiano::GetImageByType(tPianoImageType aImageType) const
{
  // pitNone is never stored, as SetImageByType refuses it, so it reads as an empty picture.
  return fImages[aImageType];
}

void tImagesPiano::SetImageByType(tPianoImageType aImageType, const QImage& aValue)
{
  if (aImageType != tPianoImageType::pitNone)
    fImages[aImageType] = aValue;
}

void tImagesPiano::DrawBlackKey(QPainter* aCanvas, const QRectF& aDstRect) const
{
  DrawPicture(aCanvas, aDstRect, BlackKey());
}

void tImagesPiano::DrawBlackKeyDown(QPainter* aCanvas, const QRectF& aDstRect) const
{
  DrawPicture(aCanvas, aDstRect, BlackKeyDown());
}

void tImagesPiano::DrawKeyHole(QPainter* aCanvas, const QRectF& aDstRect) const
{
  DrawPicture(aCanvas, aDstRect, KeyHole());
}

void tImagesPiano::DrawWhiteKey(QPainter* aCanvas, const QRectF& aDstRect) const
{
  // The half-pixel shift applies only to the white keys, pressed or not.
  DrawPicture(aCanvas, aDstRect.translated(0, 0.5), WhiteKey());
}

void tImagesPiano::DrawWhiteKeyDown(QPainter* aCanvas, const QRectF& aDstRect) const
{
  DrawPicture(aCanvas, aDstRect.translated(0, 0.5), WhiteKeyDown());
}

void tImagesPiano::PaintByType(tPianoImageType aImageType, QPainter* aCanvas, const QRectF& aDstRect) const
{
  if (aImageType != tPianoImageType::pitNone)
    DrawPicture(aCanvas, aDstRect, GetImageByType(aImageType));
}

QRectF tImagesPiano::GetSrcRectByType(tPianoImageType aImageType) const
{
  // An empty picture gives (0, 0, 0, 0).
  const QImage& image = GetImageByType(aImageType);
  return QRectF(0, 0, image.width(), image.height());
}

QRectF tImagesPiano::GetDstRectByType(tPianoImageType aImageType) const
{
  const QRectF src = GetSrcRectByType(aImageType);
  // The key hole is drawn at twice the screen resolution like the rest of the set, so it is
  // halved too and stays sharp on a high-density screen.
  if (!IsRetina())
    return src;
  return QRectF(0, 0, src.width() / 2, src.height() / 2);
}

QRectF tImagesPiano::RectSelector() const
{
  return QRectF(0, 0, fSelector.width(), fSelector.height());
}

int tImagesPiano::BlackKeyWidth() const
{
  // Key sizes are the destination rectangles rounded to whole pixels; a missing picture gives 0.
  return HasBlackKey() ? int(std::nearbyint(GetDstRectByType(tPianoImageType::pitBlackKey).width())) : 0;
}

int tImagesPiano::BlackKeyHeight() const
{
  return HasBlackKey() ? int(std::nearbyint(GetDstRectByType(tPianoImageType::pitBlackKey).height())) : 0;
}

int tImagesPiano::WhiteKeyWidth() const
{
  return HasWhiteKey() ? int(std::nearbyint(GetDstRectByType(tPianoImageType::pitWhiteKey).width())) : 0;
}

int tImagesPiano::WhiteKeyHeight() const
{
  return HasWhiteKey() ? int(std::nearbyint(GetDstRectByType(tPianoImageType::pitWhiteKey).height())) : 0;
}

int tImagesPiano::GetHeightMax() const
{
  // A retina set whose top and bottom rows are 20 and 10 picture pixels high and whose white key
  // picture is 200 high gives 10 + 5 + 100 = 115.
  return TopHeight() + BottomHeight() + (HasWhiteKey() ? WhiteKeyHeight() : 0);
}

// ---- tImagesStaff --------------------------------------------------------------------------

tImagesStaff::tImagesStaff(QObject* aOwner) : tImagesFrame(aOwner) {}

void tImagesStaff::DrawStaffBackground(QPainter* aCanvas, const QRectF& aDstRect) const
{
  if (aCanvas == nullptr || fStaffBackground.isNull())
    return;
  aCanvas->save();
  // Intersecting keeps any clip the caller set and stops the tiles at aDstRect's edges; restore()
  // removes the clip again.
  aCanvas->setClipRect(aDstRect, Qt::IntersectClip);
  TileBitmap(*aCanvas, aDstRect, fStaffBackground);
  aCanvas->restore();
}

void tImagesStaff::DrawMouseAccidentals(QPainter* aCanvas, int aXpos, int aTop) const
{
  if (aCanvas == nullptr || fMouseAccidentals.isNull())
    return;
  // Integer halving: a 31-pixel-wide pop-up at aXpos 100 starts at x 85.
  aCanvas->drawImage(QPointF(aXpos - fMouseAccidentals.width() / 2, aTop), fMouseAccidentals);
}

void tImagesStaff::DrawInputCursor(QPainter* aCanvas, const QRectF& aDstRect) const
{
  if (aCanvas)
    aCanvas->fillRect(aDstRect, ToColor(fInputCursorColor));
}

// ---- The exercise screen's sets ------------------------------------------------------------

tExerciseScreenImages CreateExerciseScreenImages(QObject* aOwner, tAssetContainer& aAssets)
{
  tExerciseScreenImages sets;
  sets.BackgroundImage = new tImagesBackground(aOwner);
  sets.BackgroundImage->setObjectName(QStringLiteral("BackgroundImage"));
  // Both backgrounds start from the same colour; the screen's picture is stretched, the buttons'
  // one is copied 1:1.
  sets.BackgroundImage->SetColor(0xFF383838);
  sets.BackgroundImage->SetStretched(true);
  sets.ButtonBackground = new tImagesBackground(aOwner);
  sets.ButtonBackground->setObjectName(QStringLiteral("ButtonBackground"));
  sets.ButtonBackground->SetColor(0xFF383838);
  sets.ButtonBackground->SetStretched(false);
  sets.ButtonImages = new tImagesFrame(aOwner);
  sets.ButtonImages->setObjectName(QStringLiteral("ButtonImages"));
  sets.ToneImages = new tImagesTone(aOwner);
  sets.ToneImages->setObjectName(QStringLiteral("ToneImages"));
  // The alpha in the top byte is below 0xFF here, so hover and drag overlays stay translucent over
  // the tone.
  sets.ToneImages->SetHoverColor(0x64A0A0A0);
  sets.ToneImages->SetDragColor(0x640000FF);
  sets.ToneImages->SetDragFontColor(0xFFFFFFFF);

  auto guitar = [&](const char* aName, const QString& aPrefix, tAlphaColor aTextColor, tAlphaColor aHeadColor) {
    auto* set = new tImagesGuitar(aOwner);
    set->setObjectName(QString::fromLatin1(aName));
    set->SetStringTextColor(aTextColor);
    set->SetHeadColor(aHeadColor);
    // Loaded() runs before the pictures arrive, so the later SetFrameImage cuts with fLoading
    // already false and raises fOnFrameChanged if a handler is assigned.
    set->Loaded();
    set->SetDotInlay(aAssets.GetBitmap(aPrefix + QStringLiteral("DotInlay")));
    set->SetFrameImage(aAssets.GetBitmap(aPrefix + QStringLiteral("Frame")));
    set->SetFret(aAssets.GetBitmap(aPrefix + QStringLiteral("Fret")));
    set->SetFretBoard(aAssets.GetBitmap(aPrefix + QStringLiteral("FretBoard")));
    return set;
  };
  // A guitar's asset ids are its prefix plus the picture's name, such as "AID_Guitar_Frame".
  sets.GuitarImages = guitar("GuitarImages", QStringLiteral("AID_Guitar_"), 0xFFFFFFFF, 0xFF000000);
  sets.GuitarImages2 = guitar("GuitarImages2", QStringLiteral("AID_Guitar2_"), 0, 0xFFEADEA4);

  sets.PianoImages = new tImagesPiano(aOwner);
  sets.PianoImages->setObjectName(QStringLiteral("PianoImages"));
  // Only the piano set is marked retina here, so only its frame and key pictures are halved on
  // screen.
  sets.PianoImages->SetIsRetina(true);
  sets.StaffImages = new tImagesStaff(aOwner);
  sets.StaffImages->setObjectName(QStringLiteral("StaffImages"));
  sets.StaffImages->SetInputCursorColor(0x63FFFF00);

  // These sets are loaded with no frame picture yet; only the piano's is set afterwards, so the
  // button and staff frames stay without one and FindClientRect gives them their bounds as client.
  sets.BackgroundImage->Loaded();
  sets.ButtonBackground->Loaded();
  sets.ButtonImages->Loaded();
  sets.PianoImages->Loaded();
  sets.StaffImages->Loaded();

  sets.PianoImages->SetFrameImage(aAssets.GetBitmap(QStringLiteral("AID_Piano_Frame")));
  // Starts at 1 to skip pitNone, whose name is empty; pitBlackKey, for example, reads
  // "AID_Piano_BlackKey".
  for (int i = 1; i < EnumCount<tPianoImageType>(); ++i) {
    const auto type = EnumFromOrd<tPianoImageType>(i);
    sets.PianoImages->SetImageByType(type, aAssets.GetBitmap(QStringLiteral("AID_Piano_") + PianoImageTypeName(type)));
  }
  sets.StaffImages->SetMouseAccidentals(aAssets.GetBitmap(QStringLiteral("AID_Staff_MouseAccidentals")));
  sets.StaffImages->SetStaffBackground(aAssets.GetBitmap(QStringLiteral("AID_Staff_Background")));
  return sets;
}
