/*
 * Paints vector symbols and music glyphs on controls. tCtrlVectorSymbol draws one symbol about its
 * centre, and tCtrlSkinBtnIcon adds one to a skinned button at a chosen alignment, keeping the
 * text clear of it. The note, note-list and time-signature buttons let the skinned button paint
 * first, then draw through the shared StaffTruetype renderer. Each paint points that renderer at
 * its painter with a line height taken from fScaleFactor, draws, then detaches it and restores the
 * painter's state. Exceptions raised while drawing are reported through OSShowException and do not
 * leave the paint method.
 */
#include "controls/uCtrlSkinBtnIcon.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "glyphs/uTruetype.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// The shared renderer keeps no pointer to a painter that is about to end.
void ReleaseGlyphCanvas(const QPainter& aCanvas)
{
  // The canvas is cleared only when it is this painter, so a canvas that another control set is
  // left in place.
  if (StaffTruetype && StaffTruetype->Canvas() == &aCanvas)
    StaffTruetype->SetCanvas(nullptr);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// tCtrlVectorSymbol

tCtrlVectorSymbol::tCtrlVectorSymbol(QWidget* aOwner) : tCtrlDoubleBuffer(aOwner) {}

// Each setter stores its value and calls FullRepaint, so the next paint uses it.
void tCtrlVectorSymbol::SetVectorSymbolScale(double aValue)
{
  fVectorSymbolScale = aValue;
  FullRepaint();
}

void tCtrlVectorSymbol::SetVectorSymbolID(tVectorSymbolID aValue)
{
  fVectorSymbolID = aValue;
  FullRepaint();
}

void tCtrlVectorSymbol::SetVectorSymbolOffsetX(double aValue)
{
  fVectorSymbolOffsetX = aValue;
  FullRepaint();
}

void tCtrlVectorSymbol::SetVectorSymbolOffsetY(double aValue)
{
  fVectorSymbolOffsetY = aValue;
  FullRepaint();
}

void tCtrlVectorSymbol::SetVectorSymbolColor(tAlphaColor aValue)
{
  fVectorSymbolColor = aValue;
  FullRepaint();
}

void tCtrlVectorSymbol::InternalPaint(QPainter& aCanvas)
{
  // Size, offsets and symbol scale are in logical units, so all are multiplied by the target
  // scale. For example, width 40, offset 2 and s 2 give x = (20 + 2) * 2 = 44.
  const double s = fTargetScale;
  tVectorSymbols::DrawColor(aCanvas, (width() / 2.0 + fVectorSymbolOffsetX) * s,
                            (height() / 2.0 + fVectorSymbolOffsetY) * s, fVectorSymbolScale * s, fVectorSymbolID,
                            fVectorSymbolColor);
}

// ---------------------------------------------------------------------------------------------
// tCtrlSkinBtnIcon

tCtrlSkinBtnIcon::tCtrlSkinBtnIcon(QWidget* aOwner) : tCtrlSkinBtn(aOwner) {}

void tCtrlSkinBtnIcon::SetVectorSymbolScale(double aValue)
{
  fVectorSymbolScale = aValue;
  FullRepaint();
}

void tCtrlSkinBtnIcon::SetVectorSymbolID(tVectorSymbolID aValue)
{
  fVectorSymbolID = aValue;
  FullRepaint();
}

void tCtrlSkinBtnIcon::SetVectorSymbolOffsetX(double aValue)
{
  fVectorSymbolOffsetX = aValue;
  FullRepaint();
}

void tCtrlSkinBtnIcon::SetVectorSymbolOffsetY(double aValue)
{
  fVectorSymbolOffsetY = aValue;
  FullRepaint();
}

void tCtrlSkinBtnIcon::SetVectorSymbolHorizAlign(tVectorSymbolAlign aValue)
{
  fVectorSymbolHorizAlign = aValue;
  FullRepaint();
}

void tCtrlSkinBtnIcon::SetVectorSymbolVisible(bool aValue)
{
  fVectorSymbolVisible = aValue;
  FullRepaint();
}

tTextAlign tCtrlSkinBtnIcon::GetTextHorizAlign() const
{
  // A symbol at the leading edge pushes the text to leading alignment, where TextLeadingReserve
  // makes it start after the symbol. Every other alignment keeps the base choice.
  if (fVectorSymbolHorizAlign == tVectorSymbolAlign::vsaLeading)
    return tTextAlign::taLeading;
  return tCtrlSkinBtn::GetTextHorizAlign();
}

namespace {

// How far a symbol reaches right of its reference point, its outline included (in symbol units).
double SymbolRightReach(tVectorSymbolID aID)
{
  const tVectorSymbol& symbol = tVectorSymbols::Symbol(aID);
  // Starts at 0, so a symbol that lies wholly left of its reference point reserves nothing.
  double right = 0;
  const auto reach = [&right](const std::optional<QPainterPath>& aPath, const std::optional<tStrokeBrush>& aStroke) {
    if (!aPath)
      return;
    // A stroke is centred on the path, so half its thickness reaches past the path's bounding box.
    // A stroke of kind bkNone adds nothing.
    const double outline = aStroke && aStroke->Kind != tBrushKind::bkNone ? aStroke->Thickness / 2 : 0;
    right = std::max(right, aPath->boundingRect().right() + outline);
  };
  reach(symbol.Path(), symbol.Stroke());
  // The second path uses its own stroke if it has one, and the first path's stroke otherwise.
  reach(symbol.Path2(), symbol.Stroke2() ? symbol.Stroke2() : symbol.Stroke());
  return right;
}

}  // namespace

double tCtrlSkinBtnIcon::TextTrailingReserve() const
{
  // Room is reserved only for a visible symbol that is set and drawn after the text.
  if (!fVectorSymbolVisible || fVectorSymbolHorizAlign != tVectorSymbolAlign::vsaTextTrailing ||
      fVectorSymbolID == tVectorSymbolID::vsNone)
    return 0;
  // The symbol's right edge, its outline included, and a small gap before the button's edge.
  constexpr double cGap = 2;
  // For example, offset 1, reach 10, scale 1.5 and target scale 2 give (1 + 15 + 2) * 2 = 36
  // target units.
  return (fVectorSymbolOffsetX + SymbolRightReach(fVectorSymbolID) * fVectorSymbolScale + cGap) * fTargetScale;
}

double tCtrlSkinBtnIcon::TextLeadingReserve() const
{
  if (!fVectorSymbolVisible || fVectorSymbolHorizAlign != tVectorSymbolAlign::vsaLeading ||
      fVectorSymbolID == tVectorSymbolID::vsNone)
    return 0;
  // The symbol's right edge, its outline included, then a gap of a few units before the text.
  constexpr double cGap = 6;
  // A leading symbol is drawn from x = 0, so its right reach plus the gap is where the text may
  // begin.
  return (fVectorSymbolOffsetX + SymbolRightReach(fVectorSymbolID) * fVectorSymbolScale + cGap) * fTargetScale;
}

void tCtrlSkinBtnIcon::InternalPaint(QPainter& aCanvas)
{
  // The background and text are painted first, so the symbol lies on top of them.
  tCtrlSkinBtn::InternalPaint(aCanvas);
  // The symbol takes its colour from the text settings, so without them only the base paint
  // happens.
  if (!fTextSettings) {
    kvAssert(false, QStringLiteral("_WARNINTERNAL_tCtrlSkinBtnIcon.InternalPaint: fTextSettings not assigned"));
    return;
  }
  if (!fVectorSymbolVisible)
    return;
  const double s = fTargetScale;
  double x = 0;
  switch (fVectorSymbolHorizAlign) {
    case tVectorSymbolAlign::vsaCenter: x = width() / 2.0 * s; break;
    case tVectorSymbolAlign::vsaLeading: x = 0; break;
    case tVectorSymbolAlign::vsaTrailing: x = width() * s; break;
    // The text-relative alignments measure the word-wrapped text inside GetTextRect, so the symbol
    // follows where the text actually stands.
    case tVectorSymbolAlign::vsaTextLeading: x = MeasureTextRect(GetTextRect(), aCanvas).left(); break;
    case tVectorSymbolAlign::vsaTextTrailing: x = MeasureTextRect(GetTextRect(), aCanvas).right(); break;
  }
  // The state's own colour: a checked button at rest looks pressed but keeps the normal symbol.
  tVectorSymbols::DrawColor(aCanvas, x + fVectorSymbolOffsetX * s, (height() / 2.0 + fVectorSymbolOffsetY) * s,
                            fVectorSymbolScale * s, fVectorSymbolID, fTextSettings->GetStateColor(fCurrentState));
}

// ---------------------------------------------------------------------------------------------
// tCtrlSkinBtnNoteBase

tCtrlSkinBtnNoteBase::tCtrlSkinBtnNoteBase(QWidget* aOwner) : tCtrlSkinBtnInternal(aOwner) {}

void tCtrlSkinBtnNoteBase::InternalPaint(QPainter& aCanvas)
{
  // Cleared at the start, so a subclass draws glyphs only when this paint completes the renderer
  // setup below.
  fGlyphsReady = false;
  // DrawBeamedNotes and DrawBracket take no painter and draw through this pointer; subclasses
  // reset it after their paint.
  fGlyphCanvas = &aCanvas;
  tCtrlSkinBtnInternal::InternalPaint(aCanvas);
  if (!fSkinBtnHost)
    kvAssert(false, QStringLiteral("_WARNINTERNAL_tCtrlSkinBtnNoteBase.InternalPaint: SkinBtnHost not assigned"));
  if (!fTextSettings)
    kvAssert(false, QStringLiteral("_WARNINTERNAL_tCtrlSkinBtnNoteBase.InternalPaint: fTextSettings not assigned"));
  if (!StaffTruetype)
    kvAssert(false, QStringLiteral("_WARNINTERNAL_tCtrlSkinBtnNoteBase.InternalPaint: gStaffTrueType not assigned"));
  // Missing parts are only asserted. Only missing text settings or a missing renderer stop the
  // glyph setup, and then the background and text stay painted.
  if (!fTextSettings || !StaffTruetype)
    return;
  // Brush and pen share the state colour, so glyph fills, beams, brackets and lines all match the
  // text.
  const QColor color = ToQColor(fTextSettings->GetStateColor(fCurrentState));
  aCanvas.setBrush(QBrush(color, Qt::SolidPattern));
  aCanvas.setPen(QPen(color, 1, Qt::SolidLine, Qt::FlatCap));
  // Glyph coordinates are the button's logical units.
  if (fTargetScale != 1.0)
    aCanvas.scale(fTargetScale, fTargetScale);
  // The renderer draws on this painter until the subclass calls ReleaseGlyphCanvas after its own
  // drawing.
  StaffTruetype->SetCanvas(&aCanvas);
  // Nine logical units per line height, times the glyph scale, rounded. For example, scale 1.2
  // gives 10.8, which rounds to 11.
  StaffTruetype->SetLineheight(RoundInt(fScaleFactor * 9));
  StaffTruetype->Update();
  fGlyphsReady = true;
}

void tCtrlSkinBtnNoteBase::DrawNote(QPainter& /*aCanvas*/, int aX, int aY, tNoteValue aNoteValue, bool aDotted)
{
  // Call only after fGlyphsReady is set: the glyphs go to the canvas given to the renderer in
  // InternalPaint.
  tStaffTruetype& glyphs = *StaffTruetype;
  // A whole note is drawn without a stem. Every other value is drawn stem-up, with the stem origin
  // at the head position plus the renderer's scaled stem-start offset.
  if (aNoteValue == tNoteValue::nvWhole) {
    glyphs.DrawNoteWStem(aX, aY, aNoteValue, tNoteHeadStyle::nsNormal, tStemDirection::sdNone, QPoint(0, 0));
  } else {
    const QPoint origin =
        glyphs.GetStemStartpointOffsetScaled(tNoteHeadStyle::nsNormal, tStemDirection::sdUp) + QPoint(aX, aY);
    glyphs.DrawNoteWStem(aX, aY, aNoteValue, tNoteHeadStyle::nsNormal, tStemDirection::sdUp, origin);
  }
  if (aDotted)
    glyphs.DrawDot(aX + glyphs.GetDotOffsetXToNote(aNoteValue), aY);
}

void tCtrlSkinBtnNoteBase::DrawBeamedNotes(int aY, tNoteValue aNoteValue, const std::vector<int>& aXs)
{
  if (aXs.empty() || !fGlyphCanvas)
    return;
  tStaffTruetype& glyphs = *StaffTruetype;
  // Every value except a half is drawn as a stemmed quarter. Values ordered before nvQuarter then
  // get beam rectangles instead of flags.
  const tNoteValue drawn = aNoteValue == tNoteValue::nvHalf ? tNoteValue::nvHalf : tNoteValue::nvQuarter;
  for (int x : aXs)
    DrawNote(*fGlyphCanvas, x, aY, drawn, false);
  if (Ord(aNoteValue) >= Ord(tNoteValue::nvQuarter) || aNoteValue == tNoteValue::nvNotSet)
    return;
  const QPoint offset = glyphs.GetStemStartpointOffsetScaled(tNoteHeadStyle::nsNormal, tStemDirection::sdUp);
  // The beams run from the first stem to the last stem.
  const int left = aXs.front() + offset.x();
  const int right = aXs.back() + offset.x();
  // Beam thickness is half a scaled unit, truncated. The first beam's top lies 3.5 scaled units
  // above the stem start.
  const int height = static_cast<int>(std::trunc(glyphs.GetScaledF(0.5)));
  int top = aY + offset.y() - RoundInt(glyphs.GetScaledF(3.5));
  // A 32nd gets three beams, a 16th two, and any other value one. If the scaled 0.5 is 4.5 and the
  // scaled 0.25 is 2.25, the beams are 4 thick at top, top + 6 and top + 12.
  const int beams = aNoteValue == tNoteValue::nv32nd ? 3 : aNoteValue == tNoteValue::nv16th ? 2 : 1;
  for (int i = 0; i < beams; ++i) {
    fGlyphCanvas->fillRect(QRectF(left, top, right - left, height), fGlyphCanvas->brush());
    top += height + RoundInt(glyphs.GetScaledF(0.25));
  }
}

void tCtrlSkinBtnNoteBase::DrawRest(QPainter& aCanvas, double aX, double aY, tNoteValue aNoteValue, bool aDotted)
{
  tStaffTruetype& glyphs = *StaffTruetype;
  // Half and whole rests are lowered by 4 units and given a ledger line.
  const bool long_ = aNoteValue == tNoteValue::nvHalf || aNoteValue == tNoteValue::nvWhole;
  const double y = long_ ? aY + 4 : aY;
  glyphs.DrawFullRest(aX, y, aNoteValue, aDotted);
  if (!long_)
    return;
  // A short staff line to sit on (half rest) or hang from (whole rest).
  const double lineY = y + 0.5 - (aNoteValue == tNoteValue::nvWhole ? glyphs.Lineheight() : 0);
  aCanvas.drawLine(QPointF(aX + 0.5 - 10, lineY), QPointF(aX + 0.5 + 12, lineY));
}

void tCtrlSkinBtnNoteBase::DrawBracket(const QRectF& aRect)
{
  if (!fGlyphCanvas)
    return;
  // The half-pixel shift puts the 1-pixel edges on pixel centres. Only the top and the two sides
  // are drawn, so the bracket is open at the bottom.
  const QRectF r = aRect.translated(0.5, 0.5);
  fGlyphCanvas->drawLine(r.topLeft(), r.topRight());
  fGlyphCanvas->drawLine(r.topLeft(), r.bottomLeft());
  fGlyphCanvas->drawLine(r.topRight(), r.bottomRight());
}

void tCtrlSkinBtnNoteBase::DrawTupletNumber(int aX, int aY, tNoteType aNoteType)
{
  // Note types other than the three tuplets show 1.
  int number = 1;
  switch (aNoteType) {
    case tNoteType::ntTriplet: number = 3; break;
    case tNoteType::ntQuintuplet: number = 5; break;
    case tNoteType::ntSeptuplet: number = 7; break;
    default: break;
  }
  StaffTruetype->DrawTupletNumber(aX, aY, number);
}

void tCtrlSkinBtnNoteBase::SaveFontFamily(QPainter& aCanvas)
{
  // The whole list: the interface font's signs and fallbacks come back with it.
  fFontFamilyBackup = aCanvas.font().families();
  // A font set with a single family can report an empty families() list, so family() is kept
  // instead.
  if (fFontFamilyBackup.isEmpty())
    fFontFamilyBackup << aCanvas.font().family();
}

void tCtrlSkinBtnNoteBase::RestoreFontFamily(QPainter& aCanvas)
{
  QFont font = aCanvas.font();
  font.setFamilies(fFontFamilyBackup);
  aCanvas.setFont(font);
}

// ---------------------------------------------------------------------------------------------
// tCtrlSkinBtnNote

tCtrlSkinBtnNote::tCtrlSkinBtnNote(QWidget* aOwner, tNoteValue aNoteValue, tNoteType aNoteType, bool aRest,
                                   double aScaleFactor)
    : tCtrlSkinBtnNoteBase(aOwner), fNoteValue(aNoteValue), fNoteType(aNoteType), fRest(aRest)
{
  // fScaleFactor scales both the renderer's line height and the layout distances below.
  fScaleFactor = aScaleFactor;
}

void tCtrlSkinBtnNote::InternalPaint(QPainter& aCanvas)
{
  // Font families are saved before save() and restored after restore(). Everything between runs in
  // a try block, so the cleanup runs even when drawing throws.
  SaveFontFamily(aCanvas);
  aCanvas.save();
  try {
    tCtrlSkinBtnNoteBase::InternalPaint(aCanvas);
    if (fGlyphsReady) {
      const double s = fScaleFactor;
      // The layout distances are scaled and rounded. For example, s = 1.2 gives a = 24, b = 4, c =
      // 12, d = 54, e = 61 and f = 7.
      const int a = RoundInt(20 * s);
      const int b = RoundInt(3 * s);
      const int c = RoundInt(10 * s);
      const int d = RoundInt(45 * s);
      const int e = RoundInt(51 * s);
      const int f = RoundInt(6 * s);
      const int cx = width() / 2;
      const int cy = height() / 2;
      // Only ntNormal and ntDotted draw a single symbol; every other type is drawn as a tuplet
      // group with a number.
      const bool tuplet = fNoteType != tNoteType::ntNormal && fNoteType != tNoteType::ntDotted;
      if (!tuplet) {
        if (fRest)
          DrawRest(aCanvas, cx, cy, fNoteValue, fNoteType == tNoteType::ntDotted);
        else if (fNoteValue == tNoteValue::nvWhole)
          // Without a stem the head alone stands in the middle, as the stemmed notes do as a whole.
          DrawNote(aCanvas, cx, cy, fNoteValue, fNoteType == tNoteType::ntDotted);
        else
          DrawNote(aCanvas, cx, static_cast<int>(std::trunc(height() * 0.75)), fNoteValue,
                   fNoteType == tNoteType::ntDotted);
      } else if (fRest) {
        // For a tuplet rest, the number stands above the bracket and the rest c units below the
        // centre.
        DrawTupletNumber(cx, cy - RoundInt(c * 1.5), fNoteType);
        DrawBracket(QRectF(QPointF(cx - a - b, cy - c), QPointF(cx - a - b + d, cy - c + f - 1)));
        DrawRest(aCanvas, cx, cy + c, fNoteValue, false);
      } else {
        // Tuplet notes stand at 85% of the height, so the stems and the number have room above
        // them.
        const int y = RoundInt(height() * 0.85);
        if (fNoteType == tNoteType::ntTriplet) {
          DrawBeamedNotes(y, fNoteValue, {cx - a, cx, cx + a});
        } else {
          // Tuplets other than triplets draw two beamed notes, with five unfilled small circles
          // between them. With b = 3 the circles start at cx - 10, cx - 5, cx, cx + 5 and cx + 10,
          // each 2 wide.
          DrawBeamedNotes(y, fNoteValue, {cx - a, cx + a});
          // The painter is saved and restored, so NoBrush does not reach the number and the
          // bracket drawn later.
          aCanvas.save();
          aCanvas.setBrush(Qt::NoBrush);
          for (int i = 0; i < 5; ++i) {
            const double left = cx - 4 * b + 2 + i * (2 * b - 1);
            aCanvas.drawEllipse(QRectF(QPointF(left, y - 1), QPointF(left + b - 1, y + b - 2)));
          }
          aCanvas.restore();
        }
        // The tuplet number stands four line heights above the note position.
        const int y2 = y - 4 * StaffTruetype->Lineheight();
        DrawTupletNumber(cx, y2 - 1, fNoteType);
        // Only values from nvQuarter on get a bracket; shorter values are joined by their beams.
        if (Ord(fNoteValue) >= Ord(tNoteValue::nvQuarter))
          DrawBracket(QRectF(QPointF(cx - a - b, y2), QPointF(cx - a - b + e, y2 + f - 1)));
      }
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tCtrlSkinBtnNote.InternalPaint"), e);
  }
  // Cleanup order: detach the renderer, drop the glyph pointer, restore the painter, then the font
  // families.
  ReleaseGlyphCanvas(aCanvas);
  fGlyphCanvas = nullptr;
  aCanvas.restore();
  RestoreFontFamily(aCanvas);
}

// ---------------------------------------------------------------------------------------------
// tCtrlSkinBtnNoteList

tCtrlSkinBtnNoteList::tCtrlSkinBtnNoteList(QWidget* aOwner, const tNoteValueArray& aNoteValues, bool aIsBeamed)
    : tCtrlSkinBtnNoteBase(aOwner), fNoteValues(aNoteValues), fIsBeamed(aIsBeamed)
{
  // Note lists always draw at glyph scale 1.
  fScaleFactor = 1;
}

void tCtrlSkinBtnNoteList::InternalPaint(QPainter& aCanvas)
{
  SaveFontFamily(aCanvas);
  aCanvas.save();
  try {
    tCtrlSkinBtnNoteBase::InternalPaint(aCanvas);
    if (fGlyphsReady && !fNoteValues.empty()) {
      const int n = static_cast<int>(fNoteValues.size());
      // The spacing shrinks as the count grows, and the group is centred. For example, with 3
      // notes and width 80, the spacing is 21, first is 19 and the x positions are 19, 40 and 61.
      const int spacing = 30 - 3 * n;
      const int first = RoundInt((width() - (n - 1) * spacing) * 0.5);
      const int y = RoundInt(height() * 0.75);
      std::vector<int> xs;
      for (int i = 0; i < n; ++i)
        xs.push_back(first + i * spacing);
      if (fIsBeamed) {
        // A beamed list draws every note with the first note's value.
        DrawBeamedNotes(y, fNoteValues.front(), xs);
      } else {
        for (int i = 0; i < n; ++i)
          DrawNote(aCanvas, xs[i], y, fNoteValues[i], false);
      }
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tCtrlSkinBtnNoteList.InternalPaint"), e);
  }
  ReleaseGlyphCanvas(aCanvas);
  fGlyphCanvas = nullptr;
  aCanvas.restore();
  RestoreFontFamily(aCanvas);
}

// ---------------------------------------------------------------------------------------------
// tCtrlSkinBtnTimeSignature

tCtrlSkinBtnTimeSignature::tCtrlSkinBtnTimeSignature(QWidget* aOwner, int aTimeSignatureUp, int aTimeSignatureDown,
                                                     double aScaleFactor)
    : tCtrlSkinBtnInternal(aOwner), fTimeSignatureUp(aTimeSignatureUp), fTimeSignatureDown(aTimeSignatureDown)
{
  fScaleFactor = aScaleFactor;
}

void tCtrlSkinBtnTimeSignature::InternalPaint(QPainter& aCanvas)
{
  aCanvas.save();
  try {
    tCtrlSkinBtnInternal::InternalPaint(aCanvas);
    // A missing preset is only reported; the glyph is still drawn when text settings and the
    // renderer exist.
    if (!fSkinBtnHost)
      kvAssert(false,
               QStringLiteral("_WARNINTERNAL_tCtrlSkinBtnTimeSignature.InternalPaint: SkinBtnHost not assigned"));
    if (fTextSettings && StaffTruetype) {
      const QColor color = ToQColor(fTextSettings->GetStateColor(fCurrentState));
      aCanvas.setBrush(QBrush(color, Qt::SolidPattern));
      aCanvas.setPen(QPen(color, 1, Qt::SolidLine, Qt::FlatCap));
      if (fTargetScale != 1.0)
        aCanvas.scale(fTargetScale, fTargetScale);
      StaffTruetype->SetCanvas(&aCanvas);
      // Eleven logical units per line height times the glyph scale; the signature is placed at 40%
      // of the width and half the height.
      StaffTruetype->SetLineheight(RoundInt(fScaleFactor * 11));
      StaffTruetype->Update();
      StaffTruetype->DrawTimeSignature(RoundInt(width() * 0.4), RoundInt(height() * 0.5), fTimeSignatureUp,
                                       fTimeSignatureDown);
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tCtrlSkinBtnTimeSignature.InternalPaint"), e);
  }
  // This class does not save font families or set fGlyphCanvas, so only the renderer and the
  // painter are reset here.
  ReleaseGlyphCanvas(aCanvas);
  aCanvas.restore();
}
