// The notation shapes no glyph covers: ties, parentheses, brackets and braces, stroked or filled
// from path templates in a small SVG-like path language.

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "glyphs/uTruetype.h"

#include <QLocale>
#include <QPainter>
#include <QStringList>
#include <QTransform>

#include <cmath>

const char* const cPathCurlyBracket =
    "M 0,0;v -height;v -50;c 61.74,2.88 106.51,-13 150.3,-57.95;c 3.68,-2.19 7.3,0.53 7.7,4.45;"
    "c -10.62,49.53 -55.86,81.56 -103.5,91.25;c -5.65,1.3 -14.35,-0.07 -13.5,8.25;v height-46;v 50;M 0,0;v height;"
    "v 50;c 61.74,-2.88 106.51,13 150.3,57.95;c 3.68,2.19 7.3,-0.53 7.7,-4.45;"
    "c -10.62,-49.53 -55.86,-81.56 -103.5,-91.25;c -5.65,-1.3 -14.35,0.07 -13.5,-8.25;v -height+46;v -50;Z";
const char* const cPathGrandStaffBrace =
    "M 1,360;C 78.99,258.48 -60.09,100.57 39.99,2.48;c 14.4,-12.26 -18.89,45.16 -17.48,51.52;"
    "C -0.71,156.73 96.37,268.04 8,360;M 1,360;C 78.99,461.52 -60.09,619.43 39.99,717.52;"
    "c 14.4,12.26 -18.89,-45.16 -17.48,-51.52;C -0.71,563.27 96.37,451.96 8,360;M 1,360;Z";
const char* const cPathLongBrace =
    "M -0.8,0.0;C -0.2,0.4 -0.3,0.7 -0.3,1.5;L -0.3,height;C -0.4,height+1.3 0.5,height+2.8 0.7,height+2.8;"
    "C 0.6,height+2.5 0.1,height+2.0 0.1,height;L 0.1,1.5;C 0.1,0.7 0.1,0.0 -0.8,0.0;C -0.2,-0.4 -0.3,-0.7 "
    "-0.3,-1.5;L -0.3,-height;C -0.4,-height-1.3 0.5,-height-2.8 0.7,-height-2.8;C 0.6,-height-2.5 0.1,-height-2.0 "
    "0.1,-height;L 0.1,-1.5;C 0.1,-0.7 0.1,0.0 -0.8,0.0;Z";

namespace {

const tEnumArray<tPathCommandType, const char*> cCommandNames{
    "pctNone",       "pctMoveTo",  "pctMoveToRel",  "pctLineTo",  "pctLineToRel",  "pctHLineTo",
    "pctHLineToRel", "pctVLineTo", "pctVLineToRel", "pctCurveTo", "pctCurveToRel", "pctClosePath"};

// Maps a one-character command token to its command type and to how many argument tokens it takes.
// It returns false for longer tokens and for any letter not in the table.
bool CommandOfLetter(const QString& aLetter, tPathCommandType& aCommand, int& aPoints)
{
  using enum tPathCommandType;
  struct tEntry
  {
    char Letter;
    tPathCommandType Command;
    // Counts point tokens ("x,y"); -1 marks H and V, which take one number, and 0 marks Z, which
    // takes none.
    int Points;  // -1: one number
  };
  static constexpr tEntry cTable[] = {{'M', pctMoveTo, 1},     {'m', pctMoveToRel, 1},   {'L', pctLineTo, 1},
                                      {'l', pctLineToRel, 1},  {'H', pctHLineTo, -1},    {'h', pctHLineToRel, -1},
                                      {'V', pctVLineTo, -1},   {'v', pctVLineToRel, -1}, {'C', pctCurveTo, 3},
                                      {'c', pctCurveToRel, 3}, {'Z', pctClosePath, 0}};
  if (aLetter.size() != 1)
    return false;
  for (const tEntry& entry : cTable)
    if (aLetter[0] == QLatin1Char(entry.Letter)) {
      aCommand = entry.Command;
      aPoints = entry.Points;
      return true;
    }
  return false;
}

// A number with "." as decimal separator, in any locale.
bool ToNumber(const QString& aText, double& aValue)
{
  bool ok = false;
  aValue = QLocale::c().toDouble(aText, &ok);
  return ok && std::isfinite(aValue);
}

// "a", "-a", "a+b", "-a+b", "a-b", "-a-b".
bool ParseNumber(QString aToken, double& aValue)
{
  // The leading sign belongs to the first number only, so "-a-b" gives -a - b.
  const bool negative = aToken.startsWith(QLatin1Char('-'));
  if (negative)
    aToken.remove(0, 1);
  double first = 0;
  double second = 0;
  double sign = 0;
  // A + is looked for first; only when none exists is a - treated as the operator, and only the
  // first one found splits the token.
  qsizetype at = aToken.indexOf(QLatin1Char('+'));
  if (at >= 0) {
    sign = 1;
  } else {
    at = aToken.indexOf(QLatin1Char('-'));
    if (at >= 0)
      sign = -1;
  }
  if (sign != 0) {
    if (!ToNumber(aToken.left(at), first) || !ToNumber(aToken.mid(at + 1), second))
      return false;
  } else if (!ToNumber(aToken, first)) {
    return false;
  }
  aValue = (negative ? -first : first) + sign * second;
  return true;
}

bool ParsePoint(const QString& aToken, QPointF& aPoint)
{
  // Exactly one comma is accepted; each side may itself be an expression such as "height+2.8".
  const QStringList parts = aToken.split(QLatin1Char(','));
  double x = 0;
  double y = 0;
  if (parts.size() != 2 || !ParseNumber(parts[0], x) || !ParseNumber(parts[1], y))
    return false;
  aPoint = {x, y};
  return true;
}

bool ParseCommand(tPathCommandDataList& aList, const QString& aCommand)
{
  // Runs of spaces are skipped, so "c  1,2" still gives two tokens.
  const QStringList tokens = aCommand.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  tPathCommandData data;
  int points = 0;
  if (tokens.isEmpty() || !CommandOfLetter(tokens[0], data.Command, points))
    return false;
  // The number of argument tokens expected: one for H/V, otherwise the point count (0 for Z).
  const int taken = points < 0 ? 1 : points;
  // A command with the wrong number of arguments is kept with its points at the origin.
  if (tokens.size() - 1 == taken) {
    if (points < 0) {
      double value = 0;
      if (!ParseNumber(tokens[1], value))
        return false;
      const bool horizontal =
          data.Command == tPathCommandType::pctHLineTo || data.Command == tPathCommandType::pctHLineToRel;
      // The single number goes into x for H commands and into y for V commands, which is where
      // AppendCommands reads it.
      data.CommandPoints[0] = horizontal ? QPointF(value, 0) : QPointF(0, value);
    } else {
      for (int i = 0; i < points; ++i)
        if (!ParsePoint(tokens[i + 1], data.CommandPoints[i]))
          return false;
    }
  }
  // Only reached when the letter is known; arguments that fail to parse have already returned
  // false.
  aList.push_back(data);
  return true;
}

}  // namespace

// Splits a template on ";" and appends one tPathCommandData per command to aList. It returns false
// on an empty string or on the first invalid command, and commands parsed before that stay in
// aList.
bool tPathCommand::ParseCommands(tPathCommandDataList& aList, const QString& aStr)
{
  if (aStr.isEmpty())
    return false;
  // An empty segment, such as one after a trailing ";", has no tokens and fails the whole parse.
  for (const QString& command : aStr.split(QLatin1Char(';'))) {
    if (!ParseCommand(aList, command)) {
      kvAssert(false, QStringLiteral("_WARNINTERNAL_tPathCommand.ParseCommand: invalid command:") + command);
      return false;
    }
  }
  return true;
}

// Replays parsed commands onto aPath, starting from its current position. It tracks the current
// point itself so relative, horizontal and vertical commands can be resolved, and remembers each
// subpath's start so Z returns to it.
void tPathCommand::AppendCommands(QPainterPath& aPath, const tPathCommandDataList& aList)
{
  using enum tPathCommandType;
  QPointF current = aPath.currentPosition();
  QPointF start = current;
  for (const tPathCommandData& data : aList) {
    const QPointF* p = data.CommandPoints;
    switch (data.Command) {
      case pctMoveTo:
      case pctMoveToRel:
        // A move also starts a new subpath, which a later Z closes back to.
        current = data.Command == pctMoveTo ? p[0] : current + p[0];
        start = current;
        aPath.moveTo(current);
        break;
      case pctLineTo:
      case pctLineToRel:
        current = data.Command == pctLineTo ? p[0] : current + p[0];
        aPath.lineTo(current);
        break;
      case pctHLineTo:
      case pctHLineToRel:
        // H changes only x and keeps y; V below changes only y and keeps x.
        current.setX(data.Command == pctHLineTo ? p[0].x() : current.x() + p[0].x());
        aPath.lineTo(current);
        break;
      case pctVLineTo:
      case pctVLineToRel:
        current.setY(data.Command == pctVLineTo ? p[0].y() : current.y() + p[0].y());
        aPath.lineTo(current);
        break;
      case pctCurveTo:
        aPath.cubicTo(p[0], p[1], p[2]);
        current = p[2];
        break;
      case pctCurveToRel:
        // All three points of a relative curve are offsets from the point before the curve, not
        // from one another.
        aPath.cubicTo(current + p[0], current + p[1], current + p[2]);
        current += p[2];
        break;
      case pctClosePath:
        aPath.closeSubpath();
        // After closing, the current point is the subpath start, as in SVG.
        current = start;
        break;
      default:
        // Reached for pctNone, which CommandOfLetter never produces.
        kvAssert(false, QStringLiteral("_WARNINTERNAL_tPathCommand.AppendCommand: unsupported command:") +
                            QString::fromLatin1(cCommandNames[data.Command]));
        break;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Shapes of the renderer

void tStaffTruetypeBase::StrokeLine(QPointF aFrom, QPointF aTo, double aThickness)
{
  // Drawing without a canvas is silently skipped.
  if (!fCanvas)
    return;
  const QPen old = fCanvas->pen();
  // A negative thickness keeps the pen's current width; the pen is always restored afterwards.
  if (aThickness >= 0) {
    QPen pen = old;
    pen.setWidthF(aThickness);
    fCanvas->setPen(pen);
  }
  QPainterPath path(aFrom);
  path.lineTo(aTo);
  PaintPath(path, false);
  fCanvas->setPen(old);
}

// Parses a template, builds it in template units, then maps it by x' = x*aScaleX + aDX, y' =
// y*aScaleY + aDY and fills it. A template that fails to parse draws nothing.
void tStaffTruetypeBase::FillTemplate(const QString& aTemplate, double aScaleX, double aScaleY, double aDX, double aDY)
{
  tPathCommandDataList list;
  if (!tPathCommand::ParseCommands(list, aTemplate))
    return;
  QPainterPath path;
  tPathCommand::AppendCommands(path, list);
  path = QTransform(aScaleX, 0, 0, aScaleY, aDX, aDY).map(path);
  // Winding fill so the overlapping subpaths of a template fill as one shape instead of leaving
  // holes.
  path.setFillRule(Qt::WindingFill);
  PaintPath(path, true);
}

void tStaffTruetypeBase::DrawTieCurve(int aLeft, int aRight, int aY, tStemDirection aTieDirection)
{
  const tPlaceAs as(fPlacements, tPlacedKind::pkTieOrSlur);
  // c is -1 for an upward tie so the curve lies above aY, and +1 below.
  const int c = aTieDirection == tStemDirection::sdUp ? -1 : 1;
  // The ends are inset 40 scaled units from each side and offset 80 from aY; both control points
  // sit 50 further out, which gives the arch.
  const QPointF p0(aLeft + GetScaled(40), aY + c * GetScaled(80));
  QPointF p3(aRight - GetScaled(40), p0.y());
  const QPointF c1 = p0 + QPointF(0, c * GetScaled(50));
  const QPointF c2 = p3 + QPointF(0, c * GetScaled(50));
  // The end point is nudged by one pixel only after the control points were derived from it.
  p3 += QPointF(1, -1);
  QPainterPath path(p0);
  path.cubicTo(c1, c2, p3);
  PaintPath(path, false);
}

int tStaffTruetypeBase::ParenthesisReach() const
{
  // Rounded to whole pixels, so the reach is an int even though the extra 0.2 is fractional.
  return ParenthesisWidth() + int(std::nearbyint(GetScaledF(0.2)));
}

// A closing parenthesis is drawn left of aX by ParenthesisReach and bulges right (d = 1); an
// opening one bulges left from aX.
void tStaffTruetypeBase::DrawParenthesis(int aX, int aTop, int aBottom, bool aStart)
{
  const tPlaceAs as(fPlacements, tPlacedKind::pkBracket);
  double d = -1;
  double x = aX;
  if (!aStart) {
    d = 1;
    x -= ParenthesisReach();
  }
  // Both ends reach 0.8 scaled units beyond aTop and aBottom.
  const QPointF p0(x, aBottom + GetScaledF(0.8));
  QPointF p3(x, aTop - GetScaledF(0.8));
  const QPointF c1 = p0 + QPointF(GetScaledF(0.6) * d, GetScaledF(0.6));
  const QPointF c2 = p3 + QPointF(GetScaledF(0.6) * d, -GetScaledF(0.6));
  p3 += QPointF(1, -1);
  QPainterPath path(p0);
  path.cubicTo(c1, c2, p3);
  PaintPath(path, false);
}

// A vertical line with two 45-degree hooks to the right, each 0.5 scaled units long, so each axis
// moves 0.5 divided by the square root of 2. aOffsetLeft is not used.
void tStaffTruetypeBase::DrawBracketSimple(const tRect& aRect, double aThickness, double /*aOffsetLeft*/)
{
  const tPlaceAs as(fPlacements, tPlacedKind::pkBracket);
  const double x = aRect.Left + 1;
  const double top = aRect.Top + 1;
  const double bottom = aRect.Bottom - 1;
  // aThickness is in tenths of a scaled unit, the same as in DrawBracketStraight.
  const double thickness = aThickness * GetScaledF(0.1);
  const double d = GetScaledF(0.5) / std::sqrt(2.0);
  StrokeLine({x, top}, {x, bottom}, thickness);
  StrokeLine({x, top}, {x + d, top - d}, thickness);
  StrokeLine({x, bottom}, {x + d, bottom + d}, thickness);
}

void tStaffTruetypeBase::DrawBracketStraight(const tRect& aRect, double aThickness, double aOffsetLeft,
                                             bool aDrawOnlyLine)
{
  const tPlaceAs as(fPlacements, tPlacedKind::pkBracket);
  // The line sits aOffsetLeft tenths left of the rectangle; when that would fall left of 0 nothing
  // is drawn.
  const double xo = aRect.Left + 1 - aOffsetLeft * GetScaledF(0.1);
  if (xo < 0)
    return;
  if (!aDrawOnlyLine) {
    // The serifs join the line to the rectangle's edge using the current pen width (-1).
    StrokeLine({xo, double(aRect.Top)}, {aRect.Left + 1.0, double(aRect.Top)}, -1);
    StrokeLine({xo, aRect.Bottom - 1.0}, {aRect.Left + 1.0, aRect.Bottom - 1.0}, -1);
  }
  StrokeLine({xo, aRect.Top + GetScaledF(0.1)}, {xo, aRect.Bottom - 1 - GetScaledF(0.1)}, aThickness * GetScaledF(0.1));
}

void tStaffTruetypeBase::DrawBracketCurly(const tRect& aRect)
{
  const tPlaceAs as(fPlacements, tPlacedKind::pkBracket);
  // The brace starts 0.95 scaled units left of the rectangle and is skipped when that would be
  // left of 0.
  const double dx = aRect.Left - GetScaledF(0.95);
  if (dx < 0)
    return;
  const double dy = (aRect.Top + aRect.Bottom) / 2.0;
  // The template's y is scaled by 0.1, so "height" is written as half the rectangle height times
  // 10. Example: a height of 80 gives "400.0", which becomes 40 pixels on each side of the centre
  // dy.
  const QString height = QString::number(aRect.Height() / 2.0 * 10, 'f', 1);
  FillTemplate(QString::fromLatin1(cPathCurlyBracket).replace(QStringLiteral("height"), height), GetScaledF(0.01), 0.1,
               dx, dy);
}

void tStaffTruetypeBase::DrawBraceGrandStaff(const tRect& aRect)
{
  const tPlaceAs as(fPlacements, tPlacedKind::pkBrace);
  // Without one scaled unit of room on the left, a straight bracket is drawn instead.
  const double dx = aRect.Left - GetScaledF(1.0);
  if (dx < 0) {
    DrawBracketStraight(aRect, 2.5, 4, false);
    return;
  }
  // The template is laid out for a height of 720 units from the top, so the same scale on both
  // axes fits it to the rectangle.
  const double scale = aRect.Height() / 720.0;
  FillTemplate(QString::fromLatin1(cPathGrandStaffBrace), scale, scale, dx, aRect.Top);
}

void tStaffTruetypeBase::DrawBraceLong(const tRect& aRect)
{
  const tPlaceAs as(fPlacements, tPlacedKind::pkBrace);
  const double s = GetScaledF(0.8);
  const double dx = aRect.Left - s;
  const double dy = (aRect.Top + aRect.Bottom) / 2.0;
  // The template's y is scaled by 10, so "height" is the rectangle height divided by 10 and by
  // 3.2, rounded to one decimal. Example: a height of 64 gives "2.0", which becomes 20 pixels for
  // the straight part on each side of dy.
  const QString height = QString::number(aRect.Height() / 10.0 / 3.2, 'f', 1);
  FillTemplate(QString::fromLatin1(cPathLongBrace).replace(QStringLiteral("height"), height), s, 10, dx, dy);
}
