/*
 * Draws notation with a music font onto a QPainter and, when a placement log is set, records each
 * glyph, text and path it paints with its kind and device-pixel box. tStaffTruetypeBase holds the
 * canvas, line height and font size, and turns glyph codes into filled outlines. tStaffTruetype
 * adds the per-style geometry (stem lengths, symbol offsets taken from the font's glyph metadata,
 * head sizes) and draws notes, rests, clefs, time signatures, texts and chord symbols; the
 * classical and jazz subclasses supply font names and their percussion clef code. Most sizes are
 * percentages or fractions of fLineHeight, and most glyphs are positioned by subtracting their
 * symbol offset from a target point. The canvas font is shared state that SetFontPercent,
 * BeginDrawText and EndDrawText change, so measurements reading FontPercent() or the canvas font
 * depend on what was set last.
 */
#include "glyphs/uTruetype.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uFontNames.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

std::unique_ptr<tStaffTruetype> StaffTruetype;

namespace {

// Note-value names in enum order, read only by the internal-warning messages.
const tEnumArray<tNoteValue, const char*> cNoteValueNames{"nvNotSet",  "nv32nd", "nv16th", "nvEighth",
                                                          "nvQuarter", "nvHalf", "nvWhole"};

// The tuplet digits 0 to 9.
constexpr int cTupletDigits[10] = {188, 193, 170, 163, 162, 176, 164, 166, 165, 187};

// The glyph codes of the symbol-offset table common to both styles (the percussion clef differs).
constexpr int cCommonOffsetCodes[] = {35,  38,  46,  63,  66,  74,  75,  82,  98,  110, 114, 119,
                                      168, 183, 186, 192, 197, 206, 207, 220, 228, 238, 250};

// True for the codes GetSymbolOffset accepts: the given style's percussion clef, the common table
// and the tuplet digits. Any other code is reported by StyleSymbolOffset.
bool InOffsetTable(int aCode, int aPercussionClef)
{
  if (aCode == aPercussionClef)
    return true;
  if (std::find(std::begin(cCommonOffsetCodes), std::end(cCommonOffsetCodes), aCode) != std::end(cCommonOffsetCodes))
    return true;
  return std::find(std::begin(cTupletDigits), std::end(cTupletDigits), aCode) != std::end(cTupletDigits);
}

// std::nearbyint rounds in the current floating-point mode; in the default to-nearest mode halves
// go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
int RoundHalfEven(double aValue)
{
  return static_cast<int>(std::nearbyint(aValue));
}

// The inverse of SelectAccidentalGlyph, so MetadataOffset can look up the AccidentalOffset of an
// accidental glyph; any other code gives 0, for which AccidentalOffset adds nothing.
int AccidentalOfGlyph(int aGlyph)
{
  switch (aGlyph) {
    case 98: return 1;
    case 186: return 2;
    case 110: return tAccidental::cNoSign;
    case 220: return -2;
    case 35: return -1;
    default: return 0;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// tStaffTruetypeBase

tStaffTruetypeBase::tStaffTruetypeBase() : fTextFontName(QString::fromLatin1(cFamilyClassicalText)) {}

tStaffTruetypeBase::~tStaffTruetypeBase() = default;

// Converts a pixel size to points for the canvas's vertical DPI, or 96 without a canvas or a valid
// DPI: 40 px at 96 dpi is 40 * 72 / 96 = 30 pt. The size is floored at 0.01 px, so a zero or
// negative size still yields a font.
QFont tStaffTruetypeBase::MakeFont(const QString& aFamily, double aPixelSize) const
{
  QFont font(aFamily);
  // NoFontMerging stops Qt from taking a missing glyph from another font, and no hinting keeps
  // outlines and advances free of grid fitting.
  font.setHintingPreference(QFont::PreferNoHinting);
  font.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::NoFontMerging));
  const QPaintDevice* device = fCanvas ? fCanvas->device() : nullptr;
  const int dpi = device && device->logicalDpiY() > 0 ? device->logicalDpiY() : 96;
  font.setPointSizeF(std::max(0.01, aPixelSize) * 72.0 / dpi);
  // With a device, the font is resolved for it, so metrics read from this font match what gets
  // painted there.
  if (device)
    return QFont(font, device);
  return font;
}

void tStaffTruetypeBase::Update()
{
  // Puts the full-size music font back on the canvas.
  SetFontPercent(100);
}

void tStaffTruetypeBase::SetFontPercent(double aPercent)
{
  fFontPercent = aPercent;
  // The music font's pixel size is four line heights at 100 %: a line height of 10 gives 100 * 10
  // * 0.04 = 40 px. Without a canvas only the percent is kept.
  if (fCanvas)
    fCanvas->setFont(MakeFont(fFontName, aPercent * fLineHeight * 0.04));
}

int tStaffTruetypeBase::GetScaled(int aPercent) const
{
  // Rounds aPercent of a line height to whole pixels: 350 with a line height of 12 gives (4200 +
  // 50) / 100 = 42.
  return (aPercent * fLineHeight + 50) / 100;
}

int tStaffTruetypeBase::ParenthesisWidth() const
{
  return RoundHalfEven(GetScaledF(1.0));
}

// Measures in a font built for aPercent without touching the canvas font; a code with no code
// point measures 0.
double tStaffTruetypeBase::GlyphAdvance(int aCode, double aPercent) const
{
  const char16_t codePoint = SmuflCodePoint(aCode);
  if (codePoint == 0)
    return 0;
  const QFontMetricsF metrics(MakeFont(fFontName, aPercent * fLineHeight * 0.04));
  return metrics.horizontalAdvance(QChar(codePoint));
}

double tStaffTruetypeBase::TextAdvance(const QString& aText) const
{
  // Measures in whatever font the canvas holds, so between BeginDrawText and EndDrawText it is the
  // text font.
  if (!fCanvas)
    return 0;
  return QFontMetricsF(fCanvas->font()).horizontalAdvance(aText);
}

namespace {

// What a glyph of the notation's codes is, by itself (the staff says so where it means more: a
// sharp of the key signature, a digit of a tuplet).
tPlacedKind GlyphKind(int aCode)
{
  using enum tPlacedKind;
  switch (aCode) {
    case 207:
    case 250:
    case 119:
    case 192:
    case 225:
    case 226:
    case 243: return pkHead;
    case 35:
    case 98:
    case 110:
    case 186:
    case 220: return pkAccidental;
    case 38:
    case 63:
    case 66:
    case 47:
    case 214: return pkClef;
    case 75:
    case 74:
    case 114:
    case 82: return pkFlag;
    case 183:
    case 238:
    case 206:
    case 228:
    case 197:
    case 168: return pkRest;
    case 46: return pkDot;
    case 43:
    case 45: return pkChordSymbol;
    default: break;
  }
  // 48 to 57 are the character codes of '0' to '9' that DigitCodes yields for time signatures; the
  // tuplet digits and every other unlisted code fall through to pkText.
  if (aCode >= 48 && aCode <= 57)
    return pkTimeSignature;
  return pkText;
}

}  // namespace

// The fallback box: the font's line from ascent to descent, as wide as the advance, rather than
// the ink; empty when the code has no code point.
QRectF tStaffTruetypeBase::GlyphBox(int aCode, QPointF aOrigin, double aPercent) const
{
  const char16_t codePoint = SmuflCodePoint(aCode);
  if (codePoint == 0)
    return {};
  const QFontMetricsF metrics(MakeFont(fFontName, aPercent * fLineHeight * 0.04));
  return QRectF(aOrigin.x(), aOrigin.y() - metrics.ascent(), metrics.horizontalAdvance(QChar(codePoint)),
                metrics.ascent() + metrics.descent());
}

void tStaffTruetypeBase::Place(tPlacedKind aKind, const QRectF& aBox, int aCode)
{
  if (!fPlacements)
    return;
  // Mapping through the canvas transform makes the log hold device pixels whatever scale or
  // translation the painter has.
  fPlacements->Add(aKind, fCanvas ? fCanvas->transform().mapRect(aBox) : aBox, aCode);
}

void tStaffTruetypeBase::PaintGlyph(int aCode, QPointF aOrigin, double aPercent)
{
  // The percent is applied first, so the canvas font has this size even when nothing is painted.
  SetFontPercent(aPercent);
  const char16_t codePoint = SmuflCodePoint(aCode);
  if (!fCanvas || codePoint == 0 || !MusicFontUsable(fFontName))
    return;
  // Logged before painting, with the kind GlyphKind gives unless a caller's tPlaceAs overrides it.
  if (fPlacements)
    Place(GlyphKind(aCode), GlyphBox(aCode, aOrigin, aPercent), aCode);
  // The glyph becomes an outline filled with the brush, so its colour comes from the brush and the
  // pen plays no part.
  QPainterPath path;
  path.addText(aOrigin, fCanvas->font(), QString(QChar(codePoint)));
  fCanvas->fillPath(path, fCanvas->brush());
}

void tStaffTruetypeBase::PaintText(const QString& aText, const QRectF& aBox)
{
  if (!fCanvas)
    return;
  // The classical text font is a system font; the others are registered music fonts.
  const QString family = fCanvas->font().family();
  if (family != QLatin1String(cFamilyClassicalText) && !MusicFontUsable(family))
    return;
  const QFont font = fCanvas->font();
  QPainterPath path;
  // The baseline is the box's top plus the ascent, so only aBox's left and top matter; the log
  // gets the outline's bounds, i.e. the ink.
  path.addText(aBox.left(), aBox.top() + QFontMetricsF(font).ascent(), font, aText);
  if (fPlacements)
    Place(tPlacedKind::pkText, path.boundingRect());
  // drawText keeps the text as text in the output; it paints with the pen, so the pen takes the
  // brush colour, and save/restore brings the old pen back.
  if (fTextsAsTexts) {
    // In the fill colour, on the same baseline.
    fCanvas->save();
    fCanvas->setPen(QPen(fCanvas->brush().color()));
    fCanvas->drawText(QPointF(aBox.left(), aBox.top() + QFontMetricsF(font).ascent()), aText);
    fCanvas->restore();
  } else
    fCanvas->fillPath(path, fCanvas->brush());
}

void tStaffTruetypeBase::PaintPath(const QPainterPath& aPath, bool aFill)
{
  if (!fCanvas)
    return;
  if (fPlacements) {
    // A stroke reaches half the pen width past the path, so the box grows by that much on every
    // side. The kind is pkTieOrSlur unless a caller's tPlaceAs sets another, as DrawStemTo does.
    const double pen = aFill ? 0 : fCanvas->pen().widthF() / 2;
    Place(tPlacedKind::pkTieOrSlur, aPath.boundingRect().adjusted(-pen, -pen, pen, pen));
  }
  if (aFill)
    fCanvas->fillPath(aPath, fCanvas->brush());
  else
    fCanvas->strokePath(aPath, fCanvas->pen());
}

// ---------------------------------------------------------------------------------------------
// tStaffTruetype: construction, offsets

tStaffTruetype::tStaffTruetype(tTTFStyle aStyle) : fTTFStyle(aStyle) {}

QRectF tStaffTruetype::GlyphBox(int aCode, QPointF aOrigin, double aPercent) const
{
  // Prefers the metadata's ink box, given in line heights at 100 % and scaled by aPercent, with y
  // flipped. With a line height of 10, BoxNE.y 0.5 and BoxSW.y -0.5 at 100 %, the box runs from 5
  // px above the origin to 5 px below.
  const tSmuflGlyphMetrics m = MusicGlyphMetrics(fTTFStyle, aCode);
  if (!m.Valid)
    return tStaffTruetypeBase::GlyphBox(aCode, aOrigin, aPercent);
  // A staff space is a quarter of the font's size; the metadata's y goes up from the baseline.
  const double space = aPercent * fLineHeight / 100.0;
  return QRectF(QPointF(aOrigin.x() + m.BoxSW.x() * space, aOrigin.y() - m.BoxNE.y() * space),
                QPointF(aOrigin.x() + m.BoxNE.x() * space, aOrigin.y() - m.BoxSW.y() * space));
}

// Returns, in line heights and with y pointing down, the glyph's anchor relative to its origin;
// callers subtract it, once scaled, from the target point so the anchor lands there. Glyphs
// without metadata get 0, 0.
void tStaffTruetype::MetadataOffset(int aCode, double& aX, double& aY) const
{
  aX = 0;
  aY = 0;
  const tSmuflGlyphMetrics m = MusicGlyphMetrics(fTTFStyle, aCode);
  if (!m.Valid)
    return;
  const double centreX = (m.BoxSW.x() + m.BoxNE.x()) / 2;
  const double centreY = (m.BoxSW.y() + m.BoxNE.y()) / 2;
  switch (aCode) {
    case 46:  // dot: the box centre
      aX = centreX;
      aY = -centreY;
      break;
    case 35:
    case 98:
    case 110:
    case 186:
    case 220:  // accidentals: the sign ends 0.2 line heights before the note
      // DrawAccidental puts the origin at aX minus this offset in pixels, so the ink's right edge,
      // origin + BoxNE.x, lands at aX + (AccidentalOffset(a, 0) - 0.2) line heights. DrawFullNote
      // passes the note's left edge less GetScaledF of the same AccidentalOffset.
      aX = m.BoxNE.x() - AccidentalOffset(AccidentalOfGlyph(aCode), 0) + 0.2;
      break;
    case 183:  // the whole rest hangs from the line above the one passed
      aX = centreX;
      // An aY of 1 makes callers subtract a whole line height, which moves the rest's origin one
      // line up.
      aY = 1;
      break;
    case 75:
    case 114:  // flags: the stem anchor on the stem end
      // Without this anchor in the metadata the offset stays 0, 0.
      if (m.HasStemUpNW) {
        aX = m.StemUpNW.x();
        aY = -m.StemUpNW.y();
      }
      break;
    case 74:
    case 82:
      if (m.HasStemDownSW) {
        aX = m.StemDownSW.x();
        aY = -m.StemDownSW.y();
      }
      break;
    default:  // heads, clefs, rests, tuplet digits: the box's centre on the baseline
      aX = centreX;
      break;
  }
}

void tStaffTruetype::StyleSymbolOffset(int aCode, int aPercussionClef, const char* aClassName, double& aX,
                                       double& aY) const
{
  // An unknown code raises an internal warning and yields a zero offset, so the glyph is drawn
  // with its origin on the given point.
  if (!InOffsetTable(aCode, aPercussionClef)) {
    kvAssert(false, OSFormat(QStringLiteral("_WARNINTERNAL_%s.GetSymbolOffset: Unknown symbol:%d"),
                             {QString::fromLatin1(aClassName), aCode}));
    aX = 0;
    aY = 0;
    return;
  }
  MetadataOffset(aCode, aX, aY);
  // Converts line heights to pixels at 100 %; DrawNoteWStem and DrawAccidental scale further for
  // other sizes.
  aX *= fLineHeight;
  aY *= fLineHeight;
}

tClassicTruetype::tClassicTruetype(const QString& aFolder) : tStaffTruetype(tTTFStyle::ttClassical)
{
  fFontName = QString::fromLatin1(cFamilyClassical);
  fTextFontName = QString::fromLatin1(cFamilyClassicalText);
  // With the empty folder that CreateStaffTruetype passes, only the file names remain.
  fFontPath = aFolder + fFontName + QStringLiteral(".ttf");
  fTextFontPath = aFolder + fTextFontName + QStringLiteral(".ttf");
}

void tClassicTruetype::GetSymbolOffset(int aCode, double& aX, double& aY)
{
  // 47 is the code SelectClefGlyph returns for this style's percussion clefs, so that glyph passes
  // InOffsetTable.
  StyleSymbolOffset(aCode, 47, "tClassicTruetype", aX, aY);
}

tJazzTruetype::tJazzTruetype(const QString& aFolder) : tStaffTruetype(tTTFStyle::ttJazz)
{
  fFontName = QString::fromLatin1(cFamilyJazz);
  fTextFontName = QString::fromLatin1(cFamilyJazzText);
  fFontPath = aFolder + fFontName + QStringLiteral(".ttf");
  fTextFontPath = aFolder + fTextFontName + QStringLiteral(".ttf");
}

void tJazzTruetype::GetSymbolOffset(int aCode, double& aX, double& aY)
{
  StyleSymbolOffset(aCode, 214, "tJazzTruetype", aX, aY);
}

std::unique_ptr<tStaffTruetype> CreateStaffTruetype(tTTFStyle aStyle)
{
  // ttNone yields no instance.
  switch (aStyle) {
    case tTTFStyle::ttClassical: return std::make_unique<tClassicTruetype>(QString());
    case tTTFStyle::ttJazz: return std::make_unique<tJazzTruetype>(QString());
    case tTTFStyle::ttNone: break;
  }
  return nullptr;
}

void SelectStaffTruetypeStyle(tTTFStyle aStyle)
{
  // An instance already of the wanted style is kept. reset runs before the new one is made, so the
  // old instance is destroyed first, and ttNone leaves StaffTruetype null.
  if (StaffTruetype && StaffTruetype->TTFStyle() == aStyle)
    return;
  StaffTruetype.reset();
  StaffTruetype = CreateStaffTruetype(aStyle);
}

// ---------------------------------------------------------------------------------------------
// Notes, stems and flags

namespace {

// Glyphs are painted by filling with the brush, so the brush is made solid while its colour is
// kept; a brush that is already solid is left untouched.
void SetFillSolid(QPainter* aCanvas)
{
  if (!aCanvas)
    return;
  QBrush brush = aCanvas->brush();
  if (brush.style() != Qt::SolidPattern) {
    brush.setStyle(Qt::SolidPattern);
    aCanvas->setBrush(brush);
  }
}

}  // namespace

// Lengths are percents of a line height for GetScaled, so 350 is three and a half line heights.
// Whole notes get none, and 32nd notes get the longest stems.
int tStaffTruetype::GetStemLength(tNoteValue aNoteValue, bool aStemUp) const
{
  switch (aNoteValue) {
    case tNoteValue::nvWhole: return 0;
    case tNoteValue::nv32nd: return aStemUp ? (IsJazz() ? 450 : 400) : 500;
    case tNoteValue::nv16th: return aStemUp ? 350 : 400;
    default: return 350;
  }
}

// Percent-of-line-height offsets from the note's position to the stem's start: up stems start
// right of the head and above it, down stems left and below it. Jazz normal and cross heads use a
// shorter left offset.
QPoint tStaffTruetype::GetStemStartpointOffset(tNoteHeadStyle aHeadStyle, tStemDirection aStemDirection) const
{
  if (aStemDirection == tStemDirection::sdUp)
    return IsJazz() ? QPoint(40, -10) : QPoint(60, -10);
  if (IsJazz() && (aHeadStyle == tNoteHeadStyle::nsNormal || aHeadStyle == tNoteHeadStyle::nsCross))
    return {-56, 10};
  return {-63, 10};
}

QPoint tStaffTruetype::GetStemStartpointOffsetScaled(tNoteHeadStyle aHeadStyle, tStemDirection aStemDirection) const
{
  const QPoint offset = GetStemStartpointOffset(aHeadStyle, aStemDirection);
  // GetScaled scales and rounds each coordinate on its own: an x of 60 with a line height of 12
  // gives 7 px.
  return {GetScaled(offset.x()), GetScaled(offset.y())};
}

void tStaffTruetype::DrawNoteWStem(int aNoteX, int aNoteY, tNoteValue aNoteValue, tNoteHeadStyle aHeadStyle,
                                   tStemDirection aStemDirection, QPoint aStemOrigin)
{
  using enum tNoteValue;
  SetFillSolid(fCanvas);
  SetFontPercent(100);
  // Half and whole notes take their own head glyph whatever the style; shorter values use the
  // cross head only for nsCross and the normal head otherwise.
  int glyph = 207;
  if (aNoteValue == nvHalf)
    glyph = 250;
  else if (aNoteValue == nvWhole)
    glyph = 119;
  else
    glyph = aHeadStyle == tNoteHeadStyle::nsCross ? 192 : 207;
  const double percent = HeadPercent(aNoteValue);
  // The offsets are those of the glyph at 100 %: a head drawn smaller is placed with offsets
  // of its size, so that it stays centred on the note.
  double ox = 0;
  double oy = 0;
  GetSymbolOffset(glyph, ox, oy);
  // A jazz quarter head is drawn at 90 %, so a 6 px offset moves its origin by 5.4 px.
  GlyphInBox(glyph, aNoteX - ox * percent / 100, aNoteY - oy * percent / 100, percent);
  // After a smaller head the font goes back to full size before the stem and flags.
  if (percent != 100)
    SetFontPercent(100);
  // Whole notes never get a stem, and sdNone, which DrawFullNote passes for beamed notes, skips it
  // as well.
  if (aStemDirection != tStemDirection::sdNone && aNoteValue != nvWhole)
    DrawStem(aStemOrigin, aNoteValue, aStemDirection == tStemDirection::sdUp);
}

void tStaffTruetype::DrawStem(QPoint aStemOrigin, tNoteValue aNoteValue, bool aStemUp)
{
  using enum tNoteValue;
  const int length = GetStemLength(aNoteValue, aStemUp);
  // The stem line ends at the length rounded by GetScaled, while the flags are anchored at the
  // exact length in pixels.
  DrawStemTo(aStemOrigin, aStemUp ? aStemOrigin.y() - GetScaled(length) : aStemOrigin.y() + GetScaled(length));
  if (aNoteValue != nv32nd && aNoteValue != nv16th && aNoteValue != nvEighth)
    return;
  const double stemEnd =
      aStemUp ? aStemOrigin.y() - length / 100.0 * fLineHeight : aStemOrigin.y() + length / 100.0 * fLineHeight;
  // Eighths take one flag glyph per direction and 16ths and 32nds another; 32nds then add an
  // eighth flag.
  const int flag = aStemUp ? (aNoteValue == nvEighth ? 75 : 114) : (aNoteValue == nvEighth ? 74 : 82);
  double ox = 0;
  double oy = 0;
  GetSymbolOffset(flag, ox, oy);
  GlyphInBox(flag, aStemOrigin.x() - ox, stemEnd - oy, 100);
  if (aNoteValue != nv32nd)
    return;
  const int second = aStemUp ? 75 : 74;
  GetSymbolOffset(second, ox, oy);
  // The added flag sits toward the head from the stem end: 1.7 scaled units below it for up stems
  // (1.5 in jazz), 1.6 above it for down stems.
  const double y = aStemUp ? stemEnd + GetScaledF(IsJazz() ? 1.5 : 1.7) : stemEnd - GetScaledF(1.6);
  GlyphInBox(second, aStemOrigin.x() - ox, y - oy, 100);
}

void tStaffTruetype::DrawStemTo(QPoint aStemOrigin, int aPixelTo)
{
  // The thickness is a rounded twelfth of a line height (a tenth in jazz) plus one, so a line
  // height of 30 gives round(2.5) + 1 = 3. Widths of 1 or 3 are moved half a pixel right so the
  // line fills whole pixel columns.
  const int thickness = RoundHalfEven(fLineHeight / (IsJazz() ? 10.0 : 12.0)) + 1;
  double x = aStemOrigin.x();
  if (thickness == 1 || thickness == 3)
    x += 0.5;
  double from = aStemOrigin.y();
  double to = aPixelTo;
  const double half = thickness / 2.0;
  // Both ends move half a thickness inward whichever way the stem runs, so with flat caps the
  // painted line is one thickness shorter than the span from origin to aPixelTo.
  if (to < from) {
    from -= half;
    to += half;
  } else {
    from += half;
    to -= half;
  }
  if (!fCanvas)
    return;
  const QPen old = fCanvas->pen();
  QPen pen = old;
  // The stem is stroked in the brush colour, the colour the glyphs are filled with.
  pen.setColor(fCanvas->brush().color());
  pen.setWidthF(thickness);
  pen.setCapStyle(Qt::FlatCap);
  pen.setStyle(Qt::SolidLine);
  fCanvas->setPen(pen);
  QPainterPath path(QPointF(x, from));
  path.lineTo(x, to);
  // Logged as a stem instead of PaintPath's default kind.
  const tPlaceAs stem(fPlacements, tPlacedKind::pkStem);
  PaintPath(path, false);
  QPen restored = old;
  // The previous pen comes back with its width rounded to whole pixels.
  restored.setWidthF(std::nearbyint(old.widthF()));
  fCanvas->setPen(restored);
}

void tStaffTruetype::DrawFullNote(tNote& aNote, tStemDirection aStemDirection, bool aOffsetDot)
{
  DrawFullNote(aNote, aStemDirection, aOffsetDot, aNote.HeadStyle());
}

void tStaffTruetype::DrawFullNote(tNote& aNote, tStemDirection aStemDirection, bool aOffsetDot,
                                  tNoteHeadStyle aHeadStyle)
{
  tNoteValue value = aNote.NoteValue();
  tStemDirection direction = aStemDirection;
  // Beamed notes get a quarter head and no stem here, because the staff draws their stems and
  // beams. A value longer than an eighth raises an internal warning first.
  if (aNote.IsBeamed()) {
    // The staff draws the stems and beams of beamed notes.
    if (Ord(value) > Ord(tNoteValue::nvEighth))
      kvAssert(false, OSFormat(QStringLiteral("_WARNINTERNAL_tStaffTruetype.DrawFullNote: BeamLeftCount:%d "
                                              "BeamRightCount:%d NoteValue:%s"),
                               {aNote.BeamLeftCount(), aNote.BeamRightCount(), cNoteValueNames[value]}));
    value = tNoteValue::nvQuarter;
    direction = tStemDirection::sdNone;
  }
  const tPoint origin = aNote.StemOrigin();
  DrawNoteWStem(aNote.XPos(), aNote.YPos(), value, aHeadStyle, direction, QPoint(origin.X, origin.Y));
  tAccidental& drawn = aNote.DrawnAccidental();
  // An accidental code of 0 means there is no sign to draw.
  if (drawn.Code() != 0)
    DrawAccidental(aNote.NoteRect().Left - GetScaledF(AccidentalOffset(drawn.Code(), aNote.AccidentalOffset())),
                   aNote.YPos(), drawn.Code(), 1.0, drawn.DrawExtraNatural());
  // aOffsetDot raises the dot by GetScaledF(0.5).
  if (aNote.NoteType() == tNoteType::ntDotted)
    DrawDot(aNote.XPos() + GetDotOffsetXToNote(value), aOffsetDot ? aNote.YPos() - GetScaledF(0.5) : aNote.YPos());
}

// ---------------------------------------------------------------------------------------------
// Accidentals, rests, dots, clefs, numbers

double tStaffTruetype::AccidentalOffset(int aAccidental, double aExtra)
{
  // Distance in line heights from the point given to DrawAccidental to the note, per accidental
  // code, plus aExtra; an unknown code gives aExtra alone.
  switch (aAccidental) {
    case 1: return aExtra + 0.77;
    case 2: return aExtra + 0.7;
    case tAccidental::cNoSign: return aExtra + 0.59;
    case -2: return aExtra + 0.75;
    case -1: return aExtra + 0.67;
    default: return aExtra;
  }
}

int tStaffTruetype::SelectAccidentalGlyph(int aAccidental)
{
  // Code 0 and any unlisted code give 0, which DrawAccidental treats as nothing to draw.
  switch (aAccidental) {
    case 1: return 98;
    case 2: return 186;
    case tAccidental::cNoSign: return 110;
    case -2: return 220;
    case -1: return 35;
    default: return 0;
  }
}

void tStaffTruetype::DrawAccidental(double aX, double aY, int aAccidental, double aScale, bool aDrawExtraNatural)
{
  const int glyph = SelectAccidentalGlyph(aAccidental);
  if (glyph == 0)
    return;
  const double factor = aScale != 1.0 ? aScale : 1.0;
  double ox = 0;
  double oy = 0;
  // An extra natural is drawn first, a natural sign's width further left and at the same scale as
  // the sign.
  if (aDrawExtraNatural) {
    GetSymbolOffset(110, ox, oy);
    GlyphInBox(110, aX - ox * factor - NaturalSignWidth(), aY - oy * factor, aScale * 100);
  }
  GetSymbolOffset(glyph, ox, oy);
  GlyphInBox(glyph, aX - ox * factor, aY - oy * factor, aScale * 100);
}

void tStaffTruetype::DrawRest(double aX, double aY, tNoteValue aNoteValue)
{
  // The whole-rest glyph is the default, used for nvWhole and nvNotSet alike.
  int glyph = 183;
  switch (aNoteValue) {
    case tNoteValue::nv32nd: glyph = 168; break;
    case tNoteValue::nv16th: glyph = 197; break;
    case tNoteValue::nvEighth: glyph = 228; break;
    case tNoteValue::nvQuarter: glyph = 206; break;
    case tNoteValue::nvHalf: glyph = 238; break;
    default: break;
  }
  double ox = 0;
  double oy = 0;
  GetSymbolOffset(glyph, ox, oy);
  GlyphInBox(glyph, aX - ox, aY - oy, 100);
}

void tStaffTruetype::DrawFullRest(double aX, double aY, tNoteValue aNoteValue, bool aDotted)
{
  DrawRest(aX, aY, aNoteValue);
  if (aDotted)
    DrawDot(aX + GetDotOffsetXToRest(aNoteValue), aY - GetScaledF(0.5));
}

void tStaffTruetype::DrawDot(double aX, double aY)
{
  double ox = 0;
  double oy = 0;
  GetSymbolOffset(46, ox, oy);
  GlyphInBox(46, aX - ox, aY - oy, 100);
}

void tStaffTruetype::DrawRedDot(double aX, double aY)
{
  if (fCanvas)
    fCanvas->fillRect(QRectF(aX, aY, 1, 1), QColor::fromRgba(0xFFFF0000));
}

double tStaffTruetype::GetDotOffsetXToNote(tNoteValue aNoteValue) const
{
  // Classical whole notes put the dot GetScaledF(1.44) to the right; all other cases use 1.1.
  return GetScaledF(aNoteValue == tNoteValue::nvWhole && !IsJazz() ? 1.44 : 1.1);
}

double tStaffTruetype::GetDotOffsetXToRest(tNoteValue aNoteValue) const
{
  // Indexed by note value in enum order, nvNotSet to nvWhole: a classical eighth rest puts its dot
  // GetScaledF(1.07) to the right.
  static const tEnumArray<tNoteValue, double> cClassical{0, 1.07, 1.15, 1.07, 1.0, 1.15, 1.2};
  static const tEnumArray<tNoteValue, double> cJazz{0, 0.93, 0.93, 0.93, 1.59, 1.59, 1.75};
  return GetScaledF(IsJazz() ? cJazz[aNoteValue] : cClassical[aNoteValue]);
}

int tStaffTruetype::SelectClefGlyph(tClefType aClefType)
{
  switch (aClefType) {
    case tClefType::ctG:
    case tClefType::ctG_8vb: SetFontPercent(100); return 38;
    case tClefType::ctF: SetFontPercent(100); return 63;
    case tClefType::ctC: SetFontPercent(100); return 66;
    case tClefType::ctPercussionLine:
    case tClefType::ctPercussionStaff: SetFontPercent(101); return IsJazz() ? 214 : 47;
    case tClefType::ctNoClef: break;
  }
  return 0;
}

QPointF tStaffTruetype::ClefOrigin(int aX, int aY, int aGlyph)
{
  double ox = 0;
  double oy = 0;
  GetSymbolOffset(aGlyph, ox, oy);
  return {aX - ox, aY - oy};
}

void tStaffTruetype::DrawClef(int aX, int aY, tClefType aClefType)
{
  const tPlaceAs clef(fPlacements, tPlacedKind::pkClef);
  SetFillSolid(fCanvas);
  const int glyph = SelectClefGlyph(aClefType);
  if (glyph == 0)
    return;
  // The tPlaceAs above also covers the 8 drawn next, because DrawText keeps an active override.
  PaintGlyph(glyph, ClefOrigin(aX, aY, glyph), FontPercent());
  if (aClefType == tClefType::ctG_8vb) {
    if (IsJazz())
      DrawText(aX - GetScaledF(0.3), aY + GetScaledF(2.0), QStringLiteral("8"), 0xFF000000, 150);
    else
      DrawText(aX + GetScaledF(0.1), aY + GetScaledF(2.7), QStringLiteral("8"), 0xFF000000, 150);
  }
}

QRectF tStaffTruetype::ClefBox(int aX, int aY, tClefType aClefType)
{
  // SelectClefGlyph runs first, so FontPercent() reads the percent it has just set.
  const int glyph = SelectClefGlyph(aClefType);
  return glyph == 0 ? QRectF() : GlyphBox(glyph, ClefOrigin(aX, aY, glyph), FontPercent());
}

int tStaffTruetype::ClefWidth(tClefType aClefType)
{
  const int glyph = SelectClefGlyph(aClefType);
  return glyph == 0 ? 0 : RoundHalfEven(GlyphAdvance(glyph, FontPercent()));
}

double tStaffTruetype::BaselineByTop(double aTop, double aPercent) const
{
  // The baseline of a glyph row lies 4.64 line heights below its top at 100 % (5.85 in jazz),
  // scaled by aPercent.
  return aTop + (IsJazz() ? 5.85 : 4.64) * aPercent / 100 * fLineHeight;
}

void tStaffTruetype::GlyphsByTop(const std::vector<int>& aCodes, double aLeft, double aTop, double aPercent)
{
  const double baseline = BaselineByTop(aTop, aPercent);
  double x = aLeft;
  // Glyphs follow each other on one baseline, each moved on by the previous one's advance.
  for (int code : aCodes) {
    PaintGlyph(code, {x, baseline}, aPercent);
    x += GlyphAdvance(code, aPercent);
  }
}

namespace {

// Yields the character codes of the decimal digits, 48 to 57; a minus sign is skipped, so -3 gives
// only the code of 3.
std::vector<int> DigitCodes(int aNumber)
{
  std::vector<int> codes;
  for (QChar c : QString::number(aNumber))
    if (c.isDigit())
      codes.push_back(c.unicode());
  return codes;
}

}  // namespace

double tStaffTruetype::JazzTimeSignaturePercent() const
{
  // The jazz font's digits stand up to four spaces tall: scaled so that the tallest fits half
  // the stave less a gap, each number keeps to its half and the two never meet.
  double tallest = 0;
  for (int code = '0'; code <= '9'; ++code) {
    const tSmuflGlyphMetrics box = MusicGlyphMetrics(fTTFStyle, code);
    if (box.Valid)
      tallest = std::max(tallest, box.BoxNE.y() - box.BoxSW.y());
  }
  // If the tallest digit spanned 4 line heights and cJazzTimeSignatureHeight were 1.8, the result
  // would be 100 * 1.8 / 4 = 45 %. It is capped at 97, and is 97 when no digit has metrics.
  return tallest > 0 ? std::min(97.0, 100 * cJazzTimeSignatureHeight / tallest) : 97;
}

double tStaffTruetype::NumberWidth(int aNumber, double aPercent) const
{
  double width = 0;
  for (int code : DigitCodes(aNumber))
    width += GlyphAdvance(code, aPercent);
  return width;
}

// DrawTimeSignature and TimeSignatureBox both use this list, so the box covers the same glyphs at
// the same points as the drawing.
std::vector<tStaffTruetype::tGlyphAt> tStaffTruetype::TimeSignatureGlyphs(int aX, int aY, int aUp, int aDown) const
{
  std::vector<tGlyphAt> glyphs;
  // The digits of a number from aLeft on, on one baseline.
  auto number = [&](int aNumber, double aLeft, double aBaseline, double aPercent) {
    double x = aLeft;
    for (int code : DigitCodes(aNumber)) {
      glyphs.push_back({code, {x, aBaseline}, aPercent});
      x += GlyphAdvance(code, aPercent);
    }
  };
  if (!IsJazz()) {
    // Each number placed by its top.
    number(aUp, aX + GetScaledF(0.7) - NumberWidth(aUp, 97) / 2, BaselineByTop(aY - GetScaledF(5.5), 97), 97);
    number(aDown, aX, BaselineByTop(aY - GetScaledF(3.5), 97), 97);
    return glyphs;
  }
  // Jazz: each number centred in its half of the stave (its digits' boxes), both centred on one
  // axis.
  const double percent = JazzTimeSignaturePercent();
  const double unit = percent / 100 * fLineHeight;
  // Both numbers are centred on the middle of the wider number's width.
  const double axis = aX + TimeSignatureWidth(aUp, aDown) / 2.0;
  auto centred = [&](int aNumber, double aCentreY) {
    double top = 0;
    double bottom = 0;
    bool any = false;
    for (int code : DigitCodes(aNumber)) {
      const tSmuflGlyphMetrics box = MusicGlyphMetrics(fTTFStyle, code);
      if (!box.Valid)
        continue;
      top = any ? std::max(top, box.BoxNE.y()) : box.BoxNE.y();
      bottom = any ? std::min(bottom, box.BoxSW.y()) : box.BoxSW.y();
      any = true;
    }
    // Metadata y rises, so the ink's middle lies (top + bottom) / 2 units above the baseline;
    // putting the baseline that far below aCentreY centres the ink. Top 2, bottom 0 and a 10 px
    // unit give a baseline 10 px below the centre and ink from 10 px above it to 10 px below.
    number(aNumber, axis - NumberWidth(aNumber, percent) / 2, aCentreY + (top + bottom) / 2 * unit, percent);
  };
  // Each number's centre lies half of the digit height plus the gap from aY, above it for the
  // upper number and below it for the lower.
  const double half = (cJazzTimeSignatureHeight + cJazzTimeSignatureGap) / 2 * fLineHeight;
  centred(aUp, aY - half);
  centred(aDown, aY + half);
  return glyphs;
}

void tStaffTruetype::DrawTimeSignature(int aX, int aY, int aUp, int aDown)
{
  for (const tGlyphAt& glyph : TimeSignatureGlyphs(aX, aY, aUp, aDown))
    PaintGlyph(glyph.Code, glyph.Origin, glyph.Percent);
}

QRectF tStaffTruetype::TimeSignatureBox(int aX, int aY, int aUp, int aDown) const
{
  QRectF box;
  for (const tGlyphAt& glyph : TimeSignatureGlyphs(aX, aY, aUp, aDown))
    box |= GlyphBox(glyph.Code, glyph.Origin, glyph.Percent);
  return box;
}

int tStaffTruetype::TimeSignatureWidth(int aUp, int aDown) const
{
  // Classical width counts only the upper number; jazz takes the wider of the two.
  if (!IsJazz())
    return RoundHalfEven(NumberWidth(aUp, 97));
  const double percent = JazzTimeSignaturePercent();
  return RoundHalfEven(std::max(NumberWidth(aUp, percent), NumberWidth(aDown, percent)));
}

void tStaffTruetype::DrawTupletNumber(int aX, int aY, int aNumber)
{
  // A negative number has no digit to show.
  if (aNumber < 0)
    return;
  // The digit is logged as text, replacing any kind a caller set.
  const tPlaceAs number(fPlacements, tPlacedKind::pkText);
  // Only the last decimal digit selects a glyph: 12 takes cTupletDigits[2].
  const int glyph = cTupletDigits[aNumber % 10];
  double ox = 0;
  double oy = 0;
  GetSymbolOffset(glyph, ox, oy);
  GlyphInBox(glyph, aX - ox, aY - oy, 100);
}

// ---------------------------------------------------------------------------------------------
// Measuring

double tStaffTruetype::GetNoteHeadWidth(tNoteValue aNoteValue, tNoteHeadStyle aNoteHeadStyle, bool aIsRest)
{
  using enum tNoteValue;
  int glyph = 0;
  // Picks the glyph that would be drawn: the rest or head for the value, and for shorter notes the
  // head of the style. An unlisted style or an nvNotSet rest leaves 0.
  if (aNoteValue == nvHalf)
    glyph = aIsRest ? 238 : 250;
  else if (aNoteValue == nvWhole)
    glyph = aIsRest ? 183 : 119;
  else if (aIsRest) {
    switch (aNoteValue) {
      case nv32nd: glyph = 168; break;
      case nv16th: glyph = 197; break;
      case nvEighth: glyph = 228; break;
      case nvQuarter: glyph = 206; break;
      default: break;
    }
  } else {
    switch (aNoteHeadStyle) {
      case tNoteHeadStyle::nsNormal: glyph = 207; break;
      case tNoteHeadStyle::nsCross: glyph = 192; break;
      case tNoteHeadStyle::nsSlash: glyph = 243; break;
      case tNoteHeadStyle::nsTriangleWhite: glyph = 225; break;
      case tNoteHeadStyle::nsTriangleBlack: glyph = 226; break;
      default: break;
    }
  }
  // Heads are measured at their head percent and rests at 100. A zero result (no glyph, or no code
  // point) raises an internal warning and is still returned.
  const double result = glyph != 0 ? GlyphAdvance(glyph, aIsRest ? 100 : HeadPercent(aNoteValue)) : 0;
  if (result == 0)
    kvAssert(false, OSFormat(QStringLiteral("_WARNINTERNAL_tStaffTruetype.GetNoteHeadWidth: result=0 NoteValue:%s"),
                             {cNoteValueNames[aNoteValue]}));
  return result;
}

double tStaffTruetype::LedgerLineExtension() const
{
  // The engraving default is given in line heights and becomes pixels here.
  return MusicEngravingDefaults(fTTFStyle).LedgerLineExtension * fLineHeight;
}

double tStaffTruetype::HeadPercent(tNoteValue aNoteValue) const
{
  // Jazz heads are smaller than full size: 85 % for halves, 91 % for wholes and 90 % otherwise.
  if (!IsJazz())
    return 100;
  switch (aNoteValue) {
    case tNoteValue::nvHalf: return 85;
    case tNoteValue::nvWhole: return 91;
    default: return 90;
  }
}

int tStaffTruetype::TonicToneWidth()
{
  return RoundHalfEven(GetNoteHeadWidth(tNoteValue::nvWhole, tNoteHeadStyle::nsNormal, false));
}

int tStaffTruetype::FirstToneWidth()
{
  return RoundHalfEven(GetNoteHeadWidth(tNoteValue::nvQuarter, tNoteHeadStyle::nsNormal, false));
}

int tStaffTruetype::TonicTonesWidth(bool aDoubleAccidentals)
{
  // The brackets with their curves and the white inside them, the tonic tones' signs and whole
  // heads, and room for a first tone beside them: its gap, its sign (the widest single one) with
  // its gap before the head, and its head; a double flat or an extra natural a line height more.
  double sign = 0;
  // Among the fixed margins, 2 * (2 + max(2, GetScaled(10))) gives 8 px with a line height of 12,
  // since GetScaled(10) is then 1.
  for (int accidental : {1, -1, int(tAccidental::cNoSign)})
    sign = std::max(sign, AccidentalInkWidth(accidental));
  // The tonic tones' own signs (one column) and the first tone's each take a sign and its gap.
  return TonicToneWidth() + FirstToneWidth() +
         RoundHalfEven(2 * ParenthesisBulge() + GetScaledF(0.7 + 2 * 0.2 + cFirstToneGap) + 2 * sign) +
         2 * (2 + std::max(2, GetScaled(10))) + (aDoubleAccidentals ? fLineHeight : 0);
}

double tStaffTruetype::TonicTonesOffset(const tAccidental* aAccidental)
{
  // Starts from the parenthesis width, then adds the sign's advance and, with an extra natural, a
  // natural sign's width.
  double result = ParenthesisWidth();
  if (aAccidental && aAccidental->Code() != 0) {
    result += AccidentalWidth(aAccidental->Code());
    if (aAccidental->DrawExtraNatural())
      result += NaturalSignWidth();
  }
  return result;
}

int tStaffTruetype::AccidentalWidth(int aAccidental) const
{
  if (aAccidental == 0)
    return 0;
  // Measured at the current FontPercent(), so the result follows whatever percent was set last.
  return RoundHalfEven(GlyphAdvance(SelectAccidentalGlyph(aAccidental), FontPercent()));
}

double tStaffTruetype::AccidentalInkWidth(int aAccidental) const
{
  const int glyph = SelectAccidentalGlyph(aAccidental);
  if (glyph == 0)
    return 0;
  // Ink width from the metadata at 100 %, in pixels; without metadata the advance is used.
  const tSmuflGlyphMetrics box = MusicGlyphMetrics(fTTFStyle, glyph);
  if (!box.Valid)
    return GlyphAdvance(glyph, 100);
  return (box.BoxNE.x() - box.BoxSW.x()) * fLineHeight;
}

int tStaffTruetype::GetFlagWidth(bool aStemUp) const
{
  // Up flags measure their glyph's advance at 100 %; down flags take a fixed 20 % of a line
  // height.
  return aStemUp ? RoundHalfEven(GlyphAdvance(75, 100)) : GetScaled(20);
}

// ---------------------------------------------------------------------------------------------
// Texts and chord symbols

void tStaffTruetype::BeginDrawText(tAlphaColor aColor, int aScaledSize)
{
  if (!fCanvas)
    return;
  // The brush style is kept for EndDrawText, and the text is filled with a solid brush of aColor.
  fOldBrushStyle = fCanvas->brush().style();
  fCanvas->setBrush(QBrush(QColor::fromRgba(aColor), Qt::SolidPattern));
  if (aScaledSize != -1) {
    // aScaledSize is a percent of a line height, scaled by 0.6 (0.9 in jazz): 180 gives
    // GetScaledF(1.8) * 0.6 pixels.
    fTextPixelSize = GetScaledF(aScaledSize / 100.0) * (IsJazz() ? 0.9 : 0.6);
  } else {
    // The size stays as the painter has it.
    const QPaintDevice* device = fCanvas->device();
    // -1 keeps the canvas's current size, converted from points back to pixels at the device's DPI
    // (96 without one).
    fTextPixelSize =
        fCanvas->font().pointSizeF() * (device && device->logicalDpiY() > 0 ? device->logicalDpiY() : 96) / 72.0;
  }
  fCanvas->setFont(MakeFont(fTextFontName, fTextPixelSize));
}

void tStaffTruetype::EndDrawText()
{
  if (!fCanvas)
    return;
  // Only the family goes back to the music font; the text's pixel size and the brush colour stay
  // until the next SetFontPercent or brush change.
  QFont font = fCanvas->font();
  font.setFamily(fFontName);
  fCanvas->setFont(font);
  QBrush brush = fCanvas->brush();
  brush.setStyle(fOldBrushStyle);
  fCanvas->setBrush(brush);
}

void tStaffTruetype::DrawText(double aX, double aY, const QString& aText, tAlphaColor aColor, int aScaledSize)
{
  // A text's flats are the text's.
  const tPlaceAs asText(fPlacements,
                        fPlacements && fPlacements->HasKindOverride ? fPlacements->KindOverride : tPlacedKind::pkText);
  // Sizes below 1 fall back to 180.
  const int size = aScaledSize < 1 ? 180 : aScaledSize;
  BeginDrawText(aColor, size);
  // Signs as the user reads them elsewhere, the flats as markup for the music font's flat.
  QString text = AccidentalSignsForDisplay(aText, u"{b}");
  std::vector<double> flats;
  const QString flat = QStringLiteral("{b}");
  // The flat is drawn in the text's line: its ink a little shorter than the line (ascent to
  // descent) and centred in it, so that it stands inside a chip's frame as the letters do (at the
  // notes' scale it was half a line taller than the text and reached above the frame).
  const int glyph = SelectAccidentalGlyph(1);
  const tSmuflGlyphMetrics box = MusicGlyphMetrics(fTTFStyle, glyph);
  // The starting scale is 0.594 for 180 in classical and 0.504 in jazz; it is then capped so the
  // flat's ink is at most 85 % of the text line's height.
  double flatScale = size * (IsJazz() ? 0.0028 : 0.0033);
  double lineAscent = 0;
  double lineHeight = 0;
  if (fCanvas) {
    const QFontMetricsF metrics(fCanvas->font());
    lineAscent = metrics.ascent();
    lineHeight = metrics.ascent() + metrics.descent();
  }
  const double inkHeight = box.Valid ? (box.BoxNE.y() - box.BoxSW.y()) * fLineHeight : 0;
  if (inkHeight > 0 && lineHeight > 0)
    flatScale = std::min(flatScale, 0.85 * lineHeight / inkHeight);
  // The room left for a flat, in spaces of the text font and hair spaces for the rest (whole
  // spaces left up to a space too much): its gap after the letter, the sign itself and the same
  // gap after it, unless a space follows it (the text's own space is that gap: a second one read
  // as a double space).
  const double flatGap = std::max(1.5, GetScaledF(IsJazz() ? 0.05 : 0.2));
  // Measured in the text font set by BeginDrawText, so the filler widths match the painted text.
  const double space = TextAdvance(QStringLiteral(" "));
  const double ink = AccidentalInkWidth(1) * flatScale;
  // Each pass takes the first "{b}" left and replaces it with filler, so the loop ends when none
  // remains. The recorded x is the advance of the text before the marker, including earlier
  // fillers.
  for (qsizetype at = text.indexOf(flat); at >= 0; at = text.indexOf(flat)) {
    const qsizetype after = at + flat.size();
    const bool spaceAfter = after >= text.size() || text.at(after).isSpace();
    const double room = flatGap + ink + (spaceAfter ? 0.0 : flatGap);
    // Whole spaces come first, then hair spaces (spaces if a hair space has no width) until within
    // 0.25 px of the room, at most 64 characters. A room of 9 px with 4 px spaces and 1 px hair
    // spaces gives two spaces (8) plus one hair space (9).
    QString filler = space > 0 ? QString(std::max(0, int(std::floor(room / space))), QLatin1Char(' ')) : QString();
    const double hair = TextAdvance(QStringLiteral("\u200A"));
    while (TextAdvance(filler) < room - 0.25 && filler.size() < 64)
      filler += hair > 0.25 ? QStringLiteral("\u200A") : QStringLiteral(" ");
    // A room under 0.25 px still gets one space.
    if (filler.isEmpty())
      filler = QStringLiteral(" ");
    flats.push_back(TextAdvance(text.left(at)));
    text.replace(at, flat.size(), filler);
  }
  // PaintText reads only this box's left and top.
  PaintText(text, QRectF(aX, aY, GetScaledF(50), GetScaledF(5)));
  // EndDrawText runs before the flats so that they are painted in the music font.
  EndDrawText();
  // The flat stands in the room left for it after the text before it. DrawAccidental places a sign
  // to end before a note head; here the sign starts at the given point, so its offset is added.
  if (flats.empty())
    return;
  double ox = 0;
  double oy = 0;
  GetSymbolOffset(glyph, ox, oy);
  // Its origin (the glyph's baseline) where its ink, centred in the text's line, puts it.
  double originY = aY + GetScaledF(IsJazz() ? 1.3 : 0.8) - oy * flatScale;
  if (inkHeight > 0 && lineHeight > 0)
    originY = aY + (lineHeight - inkHeight * flatScale) / 2 + box.BoxNE.y() * fLineHeight * flatScale;
  else if (lineAscent > 0)
    originY = aY + lineAscent;
  for (double width : flats)
    DrawAccidental(aX + width + flatGap + ox * flatScale, originY + oy * flatScale, 1, flatScale);
}

void tStaffTruetype::DrawChordSymbol(tNote& aNote, int aRowTop, tAlphaColor aColor)
{
  using enum tChordQuality;
  const tChordQuality quality = aNote.ChordQuality();
  // Nothing is drawn for a note without a chord quality or with a note label.
  if (quality == cqNone || aNote.NoteLabel() != nullptr)
    return;
  // The whole symbol, including its texts and signs, is logged as a chord symbol.
  const tPlaceAs symbol(fPlacements, tPlacedKind::pkChordSymbol);
  const double x = aNote.XPos();
  const double y = aRowTop;
  const double lh = fLineHeight;

  // A text in a box as wide as the text; returns its width.
  auto text = [&](double aLeft, double aTop, const QString& aText, int aSize, double aHeight) {
    BeginDrawText(aColor, aSize);
    const double width = TextAdvance(aText);
    PaintText(aText, QRectF(aLeft, aTop, width, aHeight));
    EndDrawText();
    return width;
  };

  // 1. The root.
  tAccidental& rootAccidental = aNote.ChordRootAccidental();
  // The sum is normalised into 0..11 even when negative: -1 gives ((-1 % 12) + 12) % 12 = 11.
  int pitchClass = ((rootAccidental.Value() + aNote.ChordRootTone()) % 12 + 12) % 12;
  if (pitchClass == 11 && aNote.AbsoluteAccidental().Value() > 0)
    pitchClass = 10;
  // h holds the x where the next piece starts.
  double h = x + text(x, y, gProgStr.ToneNames(pitchClass), 260, 3 * lh);

  // 2. Its accidental.
  const int rootCode = rootAccidental.Code();
  if (rootCode != 0) {
    // The sign sits 1.2 line heights below the row top, 0.4 higher for negative codes and 0.3
    // lower in jazz, at 70 % size.
    const double dy = 1.2 - (rootCode < 0 ? 0.4 : 0.0) + (IsJazz() ? 0.3 : 0.0);
    DrawAccidental(h + 0.3 * lh, y + dy * lh, rootCode, 0.7);
    h += 0.3 * lh + 0.4 * lh;
  } else {
    h += 0.2 * lh;
  }

  // 3. The triad.
  const bool minor = quality == cqMi || quality == cqMb5 || quality == cqMi7 || quality == cqMiMaj7 ||
                     quality == cqMi7b5 || quality == cqMi6;
  // Jazz draws the minor and plus marks as music-font glyphs at half size, placed by their top;
  // classical writes them as text.
  if (minor) {
    if (IsJazz()) {
      GlyphsByTop({45}, h, y - 1.3 * lh, 50);
      h += 0.9 * lh;
    } else {
      const double width = text(h, y, quality == cqMiMaj7 ? QStringLiteral("m,") : QStringLiteral("m"), 210, 2 * lh);
      h += 0.1 * lh + RoundHalfEven(width);
    }
  } else if (quality == cqPlus) {
    if (IsJazz()) {
      GlyphsByTop({43}, h, y - 1.2 * lh, 50);
      h += 0.6 * lh;
    } else {
      // DrawText sets its own font and brush; the advance here is a fixed 3 line heights.
      DrawText(h, y, QStringLiteral("aug"), aColor, 210);
      h += 3 * lh;
    }
  }

  // 4. The suffix.
  if (Ord(quality) >= Ord(cqSus2) && Ord(quality) <= Ord(cq9)) {
    // The range test uses ordinals from cqSus2 to cq9; a quality in that range not named in the
    // switch gets "7".
    QString suffix = QStringLiteral("7");
    switch (quality) {
      case cqSus2: suffix = QStringLiteral("(sus2)"); break;
      case cqSus4: suffix = QStringLiteral("(sus4)"); break;
      case cqMaj7:
      case cqMiMaj7: suffix = QStringLiteral("maj7"); break;
      case cqDim7: suffix = QStringLiteral("dim7"); break;
      case cqSus47: suffix = QStringLiteral("sus4,7"); break;
      case cq6:
      case cqMi6: suffix = QStringLiteral("6"); break;
      case cq9: suffix = QStringLiteral("9"); break;
      default: break;
    }
    const double width = text(h, y, suffix, 210, 2 * lh);
    h += RoundHalfEven(width) + (IsJazz() ? 0.4 : 0.2) * lh;
  }

  // 5. The alteration in parentheses.
  const bool fifth = quality == cqMb5 || quality == cq7b5 || quality == cqMi7b5 || quality == cq7s5;
  const bool ninth = quality == cq7b9 || quality == cq7s9;
  if (fifth || ninth) {
    // "(", the sign, the number and ")", the sign placed by its outline's box with white on
    // both sides (a sign put a fixed distance into the text touched the parenthesis).
    const bool sharp = quality == cq7s5 || quality == cq7s9;
    // The sharp qualities use accidental code -1 at 60 %, the others code 1 at 65 %.
    const int code = sharp ? -1 : 1;
    const double scale = sharp ? 0.6 : 0.65;
    const double open = text(h, y, QStringLiteral("("), 210, 2 * lh);
    double ox = 0;
    double oy = 0;
    GetSymbolOffset(SelectAccidentalGlyph(code), ox, oy);
    const tSmuflGlyphMetrics box = MusicGlyphMetrics(fTTFStyle, SelectAccidentalGlyph(code));
    const double inkLeft = box.Valid ? box.BoxSW.x() * scale * lh : 0;
    const double inkWidth = box.Valid ? (box.BoxNE.x() - box.BoxSW.x()) * scale * lh : 0.6 * lh;
    const double signLeft = h + open + 0.15 * lh;
    // DrawAccidental subtracts ox * scale, and the ink starts inkLeft right of the origin, so the
    // ink's left edge falls on signLeft, 0.15 line heights after the parenthesis.
    DrawAccidental(signLeft + ox * scale - inkLeft, y + (IsJazz() ? 1.4 : 0.9) * lh, code, scale);
    const double numberLeft = signLeft + inkWidth + 0.15 * lh;
    const double end =
        numberLeft + text(numberLeft, y, fifth ? QStringLiteral("5)") : QStringLiteral("9)"), 210, 2 * lh);
    // The piece takes at least 3.4 line heights (2.4 in jazz) from its start, or reaches the
    // measured end if that lies further right.
    h = std::max(h + (IsJazz() ? 2.4 : 3.4) * lh, end);
  }

  // 6. The bass of a slash chord.
  if (aNote.IsSlashChord()) {
    tAccidental& bassAccidental = aNote.AbsoluteAccidental();
    const QString bass =
        QStringLiteral("/") + gProgStr.ToneNames(((bassAccidental.Value() + aNote.ChordBassTone()) % 12 + 12) % 12);
    const double width = text(h, aRowTop, bass, 250, 2 * lh);
    if (bassAccidental.Code() != 0)
      DrawAccidental(h + width + 0.3 * lh, aRowTop + 1.2 * lh, bassAccidental.Code(), 0.7);
  }
}
