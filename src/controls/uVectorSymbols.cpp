/*
 * Builds each symbol as one or two QPainterPaths around its own origin, in units with y pointing
 * down, together with the brushes that fill and outline them, and paints them scaled and moved
 * onto a QPainter. The tVectorSymbol constructor chooses the shape and look for each id.
 * SymbolTable builds one shared instance per id on first use and keeps it for the rest of the run.
 * Draw, DrawColor and GetRenderedBitmap look up that instance and hand its paths and brushes to
 * DrawParts, which maps the paths and paints both fills before the outlines. tInstVectorSymbols
 * draws the same way with its stored fScaling.
 */
#include "controls/uVectorSymbols.h"

#include "foundation/uOSDialogs.h"

#include <QPainter>
#include <QTransform>

#include <array>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <numbers>

namespace {

using enum tVectorSymbolID;

// Opaque ARGB values: the top byte is the alpha channel.
constexpr tAlphaColor cBlack = 0xFF000000;
constexpr tAlphaColor cSilver = 0xFFC0C0C0;
constexpr tAlphaColor cWhite = 0xFFFFFFFF;
constexpr tAlphaColor cOrange = 0xFFFFA500;

// Stroke is the outline pen colour; Top and Bottom are the gradient's two colours, handed to
// tBrush::Gradient in that order.
struct tLook
{
  tAlphaColor Stroke;
  tAlphaColor Top;
  tAlphaColor Bottom;
};
// The tick marks a right answer on the staff's light paper as on the dark screens: a dark green
// outline and a green fill dark enough at its foot that its thin arm reads at 3 : 1 on the paper
// wherever it falls between pixels (the lighter outline #4B864B lost the arm there).
constexpr tLook cGreen{0xFF2A5E22, 0xFF6CC04A, 0xFF2F8F27};
// Used for the cross, the wrong clap and the up and down arrows that mark a wrong answer.
constexpr tLook cRed{0xFFE52222, 0xFFED7675, 0xFFF34443};
// The gold arrows mark a note a little late, early, high or low under the staff, on its light paper
// (#F3F0E8): their dark bronze outline reads there at 7.7 : 1 and draws the shape even where it
// falls between pixels; the gold fill (1.6 to 2 : 1) is not needed to see it.
constexpr tLook cGold{0xFF5E4800, 0xFFE4BA72, 0xFFCDAA2A};
// Used only by the plain clap triangle (vsClapNormal).
constexpr tLook cClapBlue{0xFF3F569D, 0xFF8192C5, 0xFF4960A8};

// Converts degrees to radians; for example, 180 gives pi.
double Rad(double aDegrees)
{
  return aDegrees * std::numbers::pi / 180;
}

// Because y points down, growing angles turn clockwise on screen: Polar(6, 90) is (0, 6), below
// the origin, and Polar(10, -90) is straight above it.
QPointF Polar(double aRadius, double aDegrees)
{
  return {aRadius * std::cos(Rad(aDegrees)), aRadius * std::sin(Rad(aDegrees))};
}

// Expects at least one point, since the first one is the start. Passing aClose = false leaves an
// open polyline, which the bracket, tray and plain tick shapes use because they are only outlined.
void Poly(QPainterPath& aPath, std::initializer_list<QPointF> aPoints, bool aClose = true)
{
  auto it = aPoints.begin();
  aPath.moveTo(*it);
  for (++it; it != aPoints.end(); ++it)
    aPath.lineTo(*it);
  if (aClose)
    aPath.closeSubpath();
}

// Each call starts a new subpath, so several lines added to one path are never joined to each
// other.
void Line(QPainterPath& aPath, QPointF aFrom, QPointF aTo)
{
  aPath.moveTo(aFrom);
  aPath.lineTo(aTo);
}

void Circle(QPainterPath& aPath, QPointF aCenter, double aRadius)
{
  aPath.addEllipse(aCenter, aRadius, aRadius);
}

// A closed tick with its lowest point at (a, b). It spans x from a-4 to a+5 and y from b-9 to b,
// so Tick(p, 0, 0) stands on the y = 0 line.
void Tick(QPainterPath& aPath, double a, double b)
{
  Poly(aPath, {{a, b}, {a - 4, b - 4}, {a - 2, b - 6}, {a, b - 4}, {a + 5, b - 9}, {a + 5, b - 5}});
}

// A twelve-corner X spanning x from -4.5 to 4.5 and y from -9 to 0. It stands on y = 0 like the
// tick, with its centre at (0, -4.5).
void Cross(QPainterPath& aPath)
{
  Poly(aPath, {{0, -2.5},
               {-2.5, 0},
               {-4.5, -2},
               {-2, -4.5},
               {-4.5, -7},
               {-2.5, -9},
               {0, -6.5},
               {2.5, -9},
               {4.5, -7},
               {2, -4.5},
               {4.5, -2},
               {2.5, 0}});
}

// Two separate strokes, each 2 * aHalf long, crossing at aCenter.
void Plus(QPainterPath& aPath, QPointF aCenter, double aHalf)
{
  Line(aPath, aCenter + QPointF(-aHalf, 0), aCenter + QPointF(aHalf, 0));
  Line(aPath, aCenter + QPointF(0, -aHalf), aCenter + QPointF(0, aHalf));
}

// A circular arrow from angle s to angle e (degrees, y down) between radii 4 and 6. Qt's arcs
// count angles counter-clockwise on screen, hence the negated angles.
void CircularArrow(QPainterPath& aPath, double s, double e)
{
  // Both rectangles are centred on the origin, so the band between radii 4 and 6 follows one
  // circle.
  const QRectF outer(-6, -6, 12, 12);
  const QRectF inner(-4, -4, 8, 8);
  aPath.moveTo(Polar(4, s));
  aPath.lineTo(Polar(6, s));
  // The sweep is negated as well. For vsArrowCW (s = -210, e = 30), Qt gets start 210 and sweep
  // -240, which runs clockwise on screen and ends at Polar(6, 30).
  aPath.arcTo(outer, -s, -(e - s));
  aPath.lineTo(Polar(7.5, e));
  // The head: an outer barb at radius 7.5, a tip at radius 5 placed 30 degrees beyond e in the
  // direction of travel, and an inner barb at radius 2.5. For the clockwise arrow the tip is at 60
  // degrees.
  aPath.lineTo(Polar(5, s > e ? e - 30 : e + 30));
  aPath.lineTo(Polar(2.5, e));
  aPath.lineTo(Polar(4, e));
  // The inner arc runs back from e to s, which closes the band into one filled outline.
  aPath.arcTo(inner, -e, -(s - e));
  aPath.closeSubpath();
}

// The base lies on y = 0 and the apex is 7 units above it.
void ClapTriangle(QPainterPath& aPath)
{
  Poly(aPath, {{0, -7}, {-4, 0}, {4, 0}});
}

void Star(QPainterPath& aPath)
{
  // Ten corners, 36 degrees apart, alternating between radius 10 and radius 5.5. The first (k = 0,
  // at -90 degrees) is the top point, which gives a five-pointed star.
  for (int k = 0; k < 10; ++k) {
    const QPointF p = Polar(k % 2 == 0 ? 10 : 5.5, -90 + 36 * k);
    if (k == 0)
      aPath.moveTo(p);
    else
      aPath.lineTo(p);
  }
  aPath.closeSubpath();
}

void Speaker(QPainterPath& aPath)
{
  // The box covers x from -4 to 0 and is 6 high; the cone widens from there to 14 high at x = 5.
  Poly(aPath, {{-4, 3}, {0, 3}, {5, 7}, {5, -7}, {0, -3}, {-4, -3}});
}

// A thumbs-up hand about 10 x 12 around (aX, aY).
void Hand(QPainterPath& aPath, double aX, double aY)
{
  QPainterPath hand;
  hand.moveTo(-5, -1);
  hand.lineTo(-2, -1);
  hand.lineTo(-0.5, -5);
  hand.quadTo(0.5, -6.5, 1.5, -5.5);
  hand.lineTo(1, -1);
  hand.lineTo(4.5, -1);
  hand.quadTo(5.5, -1, 5, 0.5);
  hand.lineTo(4, 5.5);
  hand.quadTo(3.8, 6, 3, 6);
  hand.lineTo(-5, 6);
  hand.closeSubpath();
  aPath.addPath(hand.translated(aX, aY));
}

void Tray(QPainterPath& aPath)
{
  // An open U, 18 wide, from y = 4 down to y = 9. The import and export arrows end just above its
  // rim.
  Poly(aPath, {{-9, 4}, {-9, 9}, {9, 9}, {9, 4}}, false);
}

void Square(QPainterPath& aPath, QPointF aCenter, double aSize)
{
  // The corners are rounded with a radius of 2 units, whatever aSize is.
  aPath.addRoundedRect(QRectF(aCenter.x() - aSize / 2, aCenter.y() - aSize / 2, aSize, aSize), 2, 2);
}

void Magnifier(QPainterPath& aPath)
{
  Circle(aPath, {0, 0}, 12);
  // The handle starts on the ring at 45 degrees, since 12 / sqrt(2) is about 8.484, and runs out
  // to (15, 15).
  Line(aPath, {8.484, 8.484}, {15, 15});
}

tStrokeBrush Pen(tAlphaColor aColor, double aThickness = 1)
{
  return tStrokeBrush::Solid(aColor, aThickness);
}

}  // namespace

void AddArrowToPath(QPainterPath& aPath, tVectorSymbolID aID, double aLength, double aDY)
{
  // The arrow is built at its own origin and then moved, so whatever aPath already holds stays
  // untouched.
  QPainterPath arrow;
  const double L = aLength;
  switch (aID) {
    case vsArrowRight:
    case vsArrowLeft: {
      // c flips the direction. The shaft, 3 units thick, reaches L units behind x = 0, and the
      // head spans x = 0 to 5c, centred on y = -4.5.
      const double c = aID == vsArrowRight ? 1 : -1;
      Poly(arrow, {{0, 0}, {0, -3}, {-L * c, -3}, {-L * c, -6}, {0, -6}, {0, -9}, {5 * c, -4.5}});
      aPath.addPath(arrow.translated(0, aDY));
      return;
    }
    case vsArrowUp:
    case vsArrowDown: {
      // The same shape turned upright. The shift by (4.5, aDY - 4.5) centres the shaft on x = 0
      // and puts the head's base at y = aDY - 4.5. For vsArrowDown with L = 4 and aDY = 0, the
      // shaft runs from y -8.5 to -4.5 and the tip is at 0.5.
      const double c = aID == vsArrowDown ? 1 : -1;
      Poly(arrow, {{0, 0}, {-3, 0}, {-3, -L * c}, {-6, -L * c}, {-6, 0}, {-9, 0}, {-4.5, 5 * c}});
      aPath.addPath(arrow.translated(4.5, aDY - 4.5));
      return;
    }
    // For any other id, nothing is added to aPath.
    default: kvAssert(false, QStringLiteral("tVectorSymbol.AddArrowToPath: Invalid ID"));
  }
}

tVectorSymbol::tVectorSymbol(tVectorSymbolID aSymbolID)
{
  // p is the main shape. p2 is a second part with its own fill and stroke, and it is stored only
  // when hasPath2 is set, so single-part symbols keep fPath2 unset and DrawParts skips it.
  QPainterPath p;
  QPainterPath p2;
  bool hasPath2 = false;
  // Sets a 1-unit outline and a two-colour gradient fill from the given look.
  auto look = [this](const tLook& aLook) {
    fStroke = Pen(aLook.Stroke);
    fFill = tBrush::Gradient(aLook.Top, aLook.Bottom);
  };
  auto blackFill = [this] { fFill = tBrush::Solid(cBlack); };

  // An id outside the enum's range is built as the green tick.
  switch (EnumInRange<tVectorSymbolID>(Ord(aSymbolID)) ? aSymbolID : vsCorrect) {
    case vsNone: break;
    case vsCorrect:
      Tick(p, 0, 0);
      look(cGreen);
      break;
    case vsWrong:
      Cross(p);
      look(cRed);
      break;
    case vsArrowRight:
    case vsArrowLeft:
      // The horizontal feedback arrows get a 4-unit shaft.
      AddArrowToPath(p, aSymbolID, 4, 0);
      look(cGold);
      break;
    case vsArrowUpYellow:
    case vsArrowDownYellow:
      // The yellow ids reuse the plain up and down shapes; only the look differs.
      AddArrowToPath(p, aSymbolID == vsArrowUpYellow ? vsArrowUp : vsArrowDown, 4, 0);
      look(cGold);
      break;
    case vsArrowUpWrong:
    case vsArrowDownWrong:
      AddArrowToPath(p, aSymbolID == vsArrowUpWrong ? vsArrowUp : vsArrowDown, 4, 0);
      look(cRed);
      break;
    case vsArrowUp:
    case vsArrowDown:
      AddArrowToPath(p, aSymbolID, 4, 0);
      blackFill();
      fStroke = Pen(cBlack);
      break;
    case vsArrowCW:
      // The band runs from -210 through the top to 30, so it turns clockwise on screen. vsArrowCCW
      // below swaps the ends.
      CircularArrow(p, -210, 30);
      blackFill();
      break;
    case vsArrowCCW:
      CircularArrow(p, 30, -210);
      blackFill();
      break;
    case vsClapNormal:
      ClapTriangle(p);
      look(cClapBlue);
      break;
    case vsClapCorrect:
      ClapTriangle(p);
      look(cGreen);
      break;
    case vsClapWrong:
      ClapTriangle(p);
      look(cRed);
      break;
    case vsNoteEraser:
      // p is the rubber, a square standing on one corner. p2 is its holder; both are filled black
      // and outlined 2 units wide.
      Poly(p, {{2, -2}, {5, -5}, {2, -8}, {-1, -5}});
      p2.moveTo(2, -2);
      p2.lineTo(-1, 1);
      p2.quadTo(-4.5, 1.5, -4, -2);
      p2.lineTo(-1, -5);
      hasPath2 = true;
      blackFill();
      fStroke = Pen(cBlack, 2);
      break;
    case vsClear:
      // The disc is centred on the cross's centre (0, -4.5). Because a QPainterPath fills with the
      // odd-even rule by default, the cross shows as a hole in the black disc.
      Circle(p, {0, -4.5}, 7);
      Cross(p);
      blackFill();
      fStroke = Pen(cBlack, 2);
      break;
    case vsClose:
      Line(p, {-5, -5}, {5, 5});
      Line(p, {5, -5}, {-5, 5});
      fStroke = Pen(cSilver, 1.5);
      break;
    case vsUndo:
      // From 0 down to -150 degrees, so the band turns counter-clockwise on screen and the head
      // points round near 180 degrees. vsReturn below runs clockwise from -90 to 75.
      CircularArrow(p, 0, -150);
      blackFill();
      break;
    case vsReturn:
      CircularArrow(p, -90, 75);
      blackFill();
      break;
    case vsRandom:
      // Two bands crossing from left to right, each ending in an arrow head.
      for (double sign : {1.0, -1.0}) {
        QPainterPath band;
        // With sign = 1 the band starts top left (y -5.5 to -3.5) and ends lower right with its
        // head at y 3.5. The -1 pass mirrors it, so the two bands cross in the middle.
        band.moveTo(-6, -5.5 * sign);
        band.cubicTo(-1, -5.5 * sign, 0, 2.5 * sign, 5, 2.5 * sign);
        band.lineTo(5, 1.5 * sign);
        band.lineTo(8.5, 3.5 * sign);
        band.lineTo(5, 5.5 * sign);
        band.lineTo(5, 4.5 * sign);
        band.cubicTo(0, 4.5 * sign, -1, -3.5 * sign, -6, -3.5 * sign);
        band.closeSubpath();
        p.addPath(band);
      }
      blackFill();
      break;
    case vsPlus:
      Plus(p, {0, 0}, 5);
      fStroke = Pen(cBlack, 2);
      break;
    case vsMinus:
      Line(p, {-5, 0}, {5, 0});
      fStroke = Pen(cBlack, 2);
      break;
    case vsThumpsUp:
      Hand(p, 0, 0);
      fFill = tBrush::Solid(cWhite);
      break;
    case vsThumpsUpWflag:
      // A pennant with a notch at its foot. The hand goes into p2 at (2, -6), filled white on the
      // orange flag.
      Poly(p, {{-9, -16}, {13, -16}, {13, 10}, {2, 3}, {-9, 10}});
      Hand(p2, 2, -6);
      hasPath2 = true;
      fFill = tBrush::Solid(cOrange);
      fFill2 = tBrush::Solid(cWhite);
      break;
    case vsDrawer:
      for (double y : {-3.0, 0.0, 3.0})
        Line(p, {-5, y}, {5, y});
      fStroke = Pen(cSilver, 2);
      break;
    case vsPlayTriangle:
      Poly(p, {{-3, -4}, {-3, 4}, {3.5, 0}});
      blackFill();
      break;
    case vsStopSquare:
      p.addRect(QRectF(QPointF(-3, -3), QPointF(3, 3)));
      blackFill();
      break;
    case vsPause:
      p.addRect(QRectF(QPointF(-3, -3), QPointF(-1, 3)));
      p.addRect(QRectF(QPointF(1, -3), QPointF(3, 3)));
      blackFill();
      break;
    case vsRewind:
      Poly(p, {{3, -4}, {3, 4}, {-2, 0}});
      p.addRect(QRectF(QPointF(-3.5, -4), QPointF(-2, 4)));
      blackFill();
      break;
    case vsEditPen: {
      // A pencil 3 units thick from (6.4, -6.4) to its point at (-8, 8).
      const QPointF back(6.4, -6.4), tip(-8, 8);
      // d is the unit vector from the back of the pencil to its tip, and n is a perpendicular of
      // length 1.5, which makes the body 3 wide. The sides stop at the neck, 3.5 before the tip.
      const QPointF d = (tip - back) / std::hypot(tip.x() - back.x(), tip.y() - back.y());
      const QPointF n(-d.y() * 1.5, d.x() * 1.5);
      const QPointF neck = tip - d * 3.5;
      Poly(p, {back + n, back - n, neck - n, tip, neck + n});
      blackFill();
      break;
    }
    case vsPreview:
      Circle(p, {0, 0}, 3);
      p.moveTo(-8, 0);
      // Two half-ellipses 16 by 9 form the eye outline: the first sweep (-180) runs over the top
      // and the second (+180) under the bottom, around a pupil of radius 3.
      p.arcTo(QRectF(-8, -4.5, 16, 9), 180, -180);
      p.moveTo(-8, 0);
      p.arcTo(QRectF(-8, -4.5, 16, 9), 180, 180);
      fStroke = Pen(cSilver, 1.5);
      break;
    case vsBracketUp:
      Poly(p, {{-5, 5}, {0, 0}, {5, 5}}, false);
      fStroke = Pen(cSilver, 2);
      break;
    case vsBracketDown:
      Poly(p, {{-5, -5}, {0, 0}, {5, -5}}, false);
      fStroke = Pen(cSilver, 2);
      break;
    case vsLock: {
      p.addRoundedRect(QRectF(QPointF(-20, -15), QPointF(20, 15)), 4, 4);
      // The shackle: a band between radii 13 and 9 above the body.
      QPainterPath shackle;
      shackle.moveTo(-13, -15);
      // Both shackle arcs are centred on (0, -15), the top edge of the body. The outer radius is
      // 13 and the inner is 9, so the band stands on the body without overlapping it.
      shackle.arcTo(QRectF(-13, -28, 26, 26), 180, -180);
      shackle.lineTo(9, -15);
      shackle.arcTo(QRectF(-9, -24, 18, 18), 0, 180);
      shackle.closeSubpath();
      p.addPath(shackle);
      QPainterPath hole;
      Circle(hole, {0, -4}, 3.5);
      QPainterPath slot;
      slot.addRect(QRectF(QPointF(-1.5, -2), QPointF(1.5, 8)));
      // The keyhole is one united outline, so the odd-even fill cuts it out of the black body.
      p.addPath(hole.united(slot));
      blackFill();
      break;
    }
    case vsUser:
      Circle(p, {0, 0}, 12);
      Circle(p, {0, -4}, 4);
      p.moveTo(-7.5, 9);
      // The shoulders are an open arc inside the ring of radius 12; the symbol is only outlined.
      p.arcTo(QRectF(-7.5, 2.5, 15, 13), 180, -180);
      fStroke = Pen(cSilver, 1);
      break;
    case vsBin:
      // The body narrows from 16 wide at the top to 14 at the bottom, with a lid bar, an open
      // handle and three ribs.
      Poly(p, {{-8, -20}, {-7, 0}, {7, 0}, {8, -20}});
      p.addRect(QRectF(QPointF(-10, -22), QPointF(10, -20)));
      Poly(p, {{-3, -22}, {-3, -24}, {3, -24}, {3, -22}}, false);
      for (double x : {-4.0, 0.0, 4.0})
        Line(p, {x, -17}, {x, -3});
      fStroke = Pen(cSilver, 1.5);
      break;
    case vsClone:
      Square(p, {-2, -2}, 10);
      Square(p, {2, 2}, 10);
      fStroke = Pen(cSilver, 2);
      break;
    case vsExport:
    case vsImport:
    case vsImportPlus:
      Tray(p);
      if (aSymbolID == vsImportPlus)
        Plus(p, {-7, -7}, 2.5);
      if (aSymbolID == vsExport)
        AddArrowToPath(p2, vsArrowUp, 8, 0);
      else
        AddArrowToPath(p2, vsArrowDown, 8, 3);
      hasPath2 = true;
      fStroke = Pen(cBlack, 2);
      fFill2 = tBrush::Solid(cBlack);
      break;
    case vsSelectAll:
    case vsUnSelectAll:
      Square(p, {0, -6}, 11);
      Square(p, {0, 7}, 11);
      fStroke = Pen(cBlack, 1);
      if (aSymbolID == vsSelectAll) {
        // Each tick is centred in one of the squares: Tick(-0.5, -1.5) spans y -10.5 to -1.5
        // around the first square's centre at y -6. The ticks are only filled, because fStroke2 is
        // None.
        Tick(p2, -0.5, -1.5);
        Tick(p2, -0.5, 11.5);
        hasPath2 = true;
        fFill2 = tBrush::Solid(cBlack);
        fStroke2 = tStrokeBrush::None(1);
      }
      break;
    case vsZoomPlus:
      Magnifier(p);
      Plus(p, {0, 0}, 5);
      fStroke = Pen(cSilver, 2);
      break;
    case vsZoomMinus:
      Magnifier(p);
      Line(p, {-5, 0}, {5, 0});
      fStroke = Pen(cSilver, 2);
      break;
    case vsCircleQuestionMark:
      Circle(p, {0, 0}, 12);
      p2.moveTo(-4, -4);
      p2.cubicTo(-4, -9.5, 4, -9.5, 4, -4.5);
      // The hook of the question mark. The separate short line below it is the dot, drawn by the
      // 2.5-unit fStroke2.
      p2.cubicTo(4, -1.5, 0, -1.5, 0, 2);
      Line(p2, {0, 5.5}, {0, 8});
      hasPath2 = true;
      fStroke = Pen(cSilver, 1.5);
      fStroke2 = Pen(cSilver, 2.5);
      break;
    case vsCircleInfo:
      Circle(p, {0, 0}, 12);
      Line(p2, {0, -2}, {0, 6});
      Line(p2, {0, -7}, {0, -5});
      hasPath2 = true;
      fStroke = Pen(cSilver, 1.5);
      fStroke2 = Pen(cSilver, 2.5);
      break;
    case vsCircleArrowBack:
      Circle(p, {0, 0}, 12);
      Poly(p2, {{-7, 0}, {-1, -6}, {-1, -2.5}, {7, -2.5}, {7, 2.5}, {-1, 2.5}, {-1, 6}});
      hasPath2 = true;
      fStroke = Pen(cSilver, 1.5);
      fFill2 = tBrush::Solid(cSilver);
      fStroke2 = tStrokeBrush::None(1);
      break;
    case vsCirclePlay:
      Circle(p, {0, 0}, 12);
      Poly(p2, {{-4, -7}, {-4, 7}, {7, 0}});
      hasPath2 = true;
      fStroke = Pen(cSilver, 1.5);
      fFill2 = tBrush::Solid(cSilver);
      fStroke2 = tStrokeBrush::None(1);
      break;
    case vsCirclePlus:
      Circle(p, {0, 0}, 12);
      Plus(p, {0, 0}, 5);
      fStroke = Pen(cSilver, 1);
      break;
    case vsStar:
      Star(p);
      fStroke = Pen(cBlack, 1.7);
      // The round joins keep the ten sharp corners of the star from growing long points in the
      // 1.7-unit outline.
      fStroke->Join = tStrokeJoin::sjRound;
      break;
    case vsSpeaker:
      Speaker(p);
      blackFill();
      break;
    case vsVrEvaluated:
      Circle(p, {0, -5}, 4);
      p.moveTo(-8, 9);
      // The closed half-disc forms the shoulders under the head disc, and both are filled black.
      p.arcTo(QRectF(-8, 1, 16, 16), 180, -180);
      p.closeSubpath();
      blackFill();
      break;
    case vsVrAccompanying:
      Speaker(p);
      fStroke = Pen(cBlack, 1);
      break;
    case vsVrNotIncluded:
      Circle(p, {0, 0}, 12);
      Line(p, {-8.485, -8.485}, {8.485, 8.485});
      fStroke = Pen(cBlack, 1);
      break;
    case vsCorrectSimple:
      Poly(p, {{-5, 0}, {-2, 3}, {5, -4}}, false);
      fStroke = Pen(cBlack, 1);
      break;
    case vsWrongSimple: {
      // d = 10 / sqrt(2) makes each diagonal exactly 20 units long.
      const double d = 10 / std::numbers::sqrt2;
      Line(p, {-d, -d}, {d, d});
      Line(p, {d, -d}, {-d, d});
      fStroke = Pen(cBlack, 1);
      break;
    }
    case vsPlayCursor:
      // The triangle's base is at y 12 with its apex at the origin; the line above it runs from y
      // -14 to -2.
      Poly(p, {{-9, 12}, {9, 12}, {0, 0}});
      Line(p, {0, -14}, {0, -2});
      blackFill();
      fStroke = Pen(cBlack, 1);
      break;
  }
  // fPath is set for every id, vsNone included, where it holds an empty path.
  fPath = p;
  if (hasPath2)
    fPath2 = p2;
}

namespace {

using tSymbolTable = std::array<std::unique_ptr<tVectorSymbol>, EnumCount<tVectorSymbolID>()>;

const tSymbolTable& SymbolTable()
{
  // A function-local static, so the table is built once, on the first call, with one symbol per
  // ordinal. The unique_ptrs keep each symbol at a fixed address, so the references handed out by
  // Symbol stay valid.
  static const tSymbolTable table = [] {
    tSymbolTable t;
    for (int i = 0; i < EnumCount<tVectorSymbolID>(); ++i)
      t[size_t(i)] = std::make_unique<tVectorSymbol>(EnumFromOrd<tVectorSymbolID>(i));
    return t;
  }();
  return table;
}

void DrawParts(QPainter& aCanvas, double aXpos, double aYpos, double aScale, const tVectorSymbol& aSymbol,
               const std::optional<tBrush>& aFill, const std::optional<tBrush>& aFill2,
               const std::optional<tStrokeBrush>& aStroke, const std::optional<tStrokeBrush>& aStroke2)
{
  if (!aSymbol.Path())
    return;
  // Maps (x, y) to (aScale * x + aXpos, aScale * y + aYpos). At scale 2 and position (100, 50),
  // the tick's foot (0, 0) lands on (100, 50) and its corner (5, -9) on (110, 32).
  const QTransform transform(aScale, 0, 0, aScale, aXpos, aYpos);
  const QPainterPath path = transform.map(*aSymbol.Path());
  const std::optional<QPainterPath> path2 =
      aSymbol.Path2() ? std::optional<QPainterPath>(transform.map(*aSymbol.Path2())) : std::nullopt;
  // save and restore keep the antialiasing and opacity changes from reaching the caller's painter.
  aCanvas.save();
  aCanvas.setRenderHint(QPainter::Antialiasing);
  aCanvas.setOpacity(1);
  if (aFill && aFill->Kind != tBrushKind::bkNone)
    aCanvas.fillPath(path, aFill->ToQBrush(path.boundingRect()));
  if (path2 && aFill2 && aFill2->Kind != tBrushKind::bkNone)
    aCanvas.fillPath(*path2, aFill2->ToQBrush(path2->boundingRect()));
  // The outlines are drawn after both fills, so they stay on top. p2 takes fStroke2 if it has one
  // and otherwise the main stroke, and it is outlined only when a main stroke exists.
  if (aStroke) {
    aCanvas.strokePath(path, aStroke->ToQPen());
    if (path2)
      aCanvas.strokePath(*path2, (aStroke2 ? *aStroke2 : *aStroke).ToQPen());
  }
  aCanvas.restore();
}

}  // namespace

const tVectorSymbol& tVectorSymbols::Symbol(tVectorSymbolID aSymbol)
{
  // There is no range check here; Draw and DrawColor check the id before calling this.
  return *SymbolTable()[size_t(Ord(aSymbol))];
}

void tVectorSymbols::Draw(QPainter& aCanvas, double aXpos, double aYpos, double aScale, tVectorSymbolID aSymbol)
{
  // An id beyond the table (only reachable by a cast) draws nothing.
  if (!EnumInRange<tVectorSymbolID>(Ord(aSymbol)))
    return;
  const tVectorSymbol& symbol = Symbol(aSymbol);
  DrawParts(aCanvas, aXpos, aYpos, aScale, symbol, symbol.fFill, symbol.fFill2, symbol.fStroke, symbol.fStroke2);
}

void tVectorSymbols::DrawColor(QPainter& aCanvas, double aXpos, double aYpos, double aScale, tVectorSymbolID aSymbol,
                               tAlphaColor aColor)
{
  if (!EnumInRange<tVectorSymbolID>(Ord(aSymbol)))
    return;
  // The shared symbol keeps its own colours: the draw uses recoloured copies.
  const tVectorSymbol& symbol = Symbol(aSymbol);
  // Works on copies passed by value: only colours that are present are replaced, and absent
  // brushes stay absent.
  auto fill = [aColor](std::optional<tBrush> aBrush) {
    if (aBrush)
      aBrush->SetColor(aColor);
    return aBrush;
  };
  auto stroke = [aColor](std::optional<tStrokeBrush> aBrush) {
    if (aBrush)
      aBrush->Color = aColor;
    return aBrush;
  };
  DrawParts(aCanvas, aXpos, aYpos, aScale, symbol, fill(symbol.fFill), fill(symbol.fFill2), stroke(symbol.fStroke),
            stroke(symbol.fStroke2));
}

QImage tVectorSymbols::GetRenderedBitmap(int aBitmapWidth, int aBitmapHeight, double aXpos, double aYpos, double aScale,
                                         tVectorSymbolID aSymbol)
{
  // A zero or negative size returns a null image.
  if (aBitmapWidth <= 0 || aBitmapHeight <= 0)
    return {};
  QImage image(aBitmapWidth, aBitmapHeight, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  // aXpos and aYpos shift the symbol's origin away from the centre of the bitmap.
  Draw(painter, aBitmapWidth / 2.0 + aXpos, aBitmapHeight / 2.0 + aYpos, aScale, aSymbol);
  return image;
}

void tInstVectorSymbols::DrawSymbol(QPainter& aCanvas, double aXpos, double aYpos, tVectorSymbolID aSymbol) const
{
  // Draws with the instance's stored fScaling as the scale.
  Draw(aCanvas, aXpos, aYpos, fScaling, aSymbol);
}
