// The tone ladder: one rung per semitone of the melody's range, named in the current naming
// system (absolute: letter names and fixed do; relative: movable do and scale degrees, counted
// from the key's relative root), the notes as boxes coloured by their relative tone.

#include "input/uInstNoteNames.h"

#include "controls/uCtrlPaint.h"
#include "foundation/uOSDialogs.h"
#include "score/uVoiceGenericItems.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "theory/uKey.h"
#include "theory/uNote_Diatonic.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRadialGradient>
#include <QTextOption>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Result lies in 0..11 for negative values too: -1 gives 11.
int Mod12(int aValue)
{
  const int m = aValue % 12;
  return m < 0 ? m + 12 : m;
}

// A set holds pitch classes as bits 0..11 of a uint16. Example: tone 62 is class 2, so the test is
// against bit value 4.
bool InSet(uint16_t aSet, int aPitchClass)
{
  return (aSet & (uint16_t(1) << Mod12(aPitchClass))) != 0;
}

void AddToSet(uint16_t& aSet, int aPitchClass)
{
  aSet = uint16_t(aSet | (uint16_t(1) << Mod12(aPitchClass)));
}

// Wrapping is off, so a name wider than the box overflows it rather than breaking onto a second
// line.
void DrawCentredText(QPainter& aCanvas, const QRectF& aBox, const QString& aText, tAlphaColor aColor)
{
  aCanvas.setPen(ToQColor(aColor));
  QTextOption option(Qt::AlignCenter);
  option.setWrapMode(QTextOption::NoWrap);
  aCanvas.drawText(aBox, aText, option);
}

// A flat cap makes the line end exactly at its endpoints, so rungs stop at the ladder sides.
void DrawLine(QPainter& aCanvas, double aX1, double aY1, double aX2, double aY2, double aWidth, tAlphaColor aColor,
              Qt::PenStyle aStyle)
{
  aCanvas.setPen(QPen(ToQColor(aColor), aWidth, aStyle, Qt::FlatCap));
  aCanvas.drawLine(QPointF(aX1, aY1), QPointF(aX2, aY2));
}

}  // namespace

tInstToneLadder::tInstToneLadder(QWidget* aOwner)
    : tInstTextBase(tInstrumentType::instToneLadder, aOwner), fVectorSymbols(std::make_unique<tInstVectorSymbols>())
{
  // Without note spacing, AddMidiPitchItem draws one line per item and AddAudioPitchItem breaks
  // strokes only on row changes and curve starts.
  fUsesNoteSpacing = false;
}

tInstToneLadder::~tInstToneLadder() = default;

// One colour per relative tone. Mod12 makes any integer a valid index, so 12 and 0 share a colour.
tAlphaColor tInstToneLadder::RelativeToneColor(int aRelativeTone)
{
  static constexpr std::array<tAlphaColor, 12> cColors{0xFFFE0000, 0xFFFC7600, 0xFFFCA500, 0xFFF0B601,
                                                       0xFFF0D601, 0xFFA9C412, 0xFFABE859, 0xFF04AED1,
                                                       0xFF047CD1, 0xFF1F5BC0, 0xFF541FC0, 0xFFE84DBF};
  return cColors[size_t(Mod12(aRelativeTone))];
}

// neNotEvaluated and any value not listed give vsNone, and DrawNotes then draws no symbol.
tVectorSymbolID tInstToneLadder::EvaluationSymbol(tNoteEvaluation aEvaluation)
{
  switch (aEvaluation) {
    using enum tNoteEvaluation;
    case neLate: return tVectorSymbolID::vsArrowRight;
    case neEarly: return tVectorSymbolID::vsArrowLeft;
    case neHigh: return tVectorSymbolID::vsArrowUpYellow;
    case neLow: return tVectorSymbolID::vsArrowDownYellow;
    case neTooHigh: return tVectorSymbolID::vsArrowUpWrong;
    case neTooLow: return tVectorSymbolID::vsArrowDownWrong;
    case neWrong: return tVectorSymbolID::vsWrong;
    case neCorrect: return tVectorSymbolID::vsCorrect;
    case neNotEvaluated: break;
  }
  return tVectorSymbolID::vsNone;
}

// Sets the rung range from the voice's lowest and highest tones, widened to hold a full octave
// from fNotationRoot to fNotationRoot + 12. Example: root 60 and notes 64..67 give rungs 60..72. A
// voice with no tone gives root 60 and rungs 60..72.
void tInstToneLadder::CalculateToneRange(tVoiceStaff& aVoice)
{
  tInstTextBase::CalculateToneRange(aVoice);
  const tToneNamingFileV6 naming = gTonesNaming().CurrentToneNaming();
  fIsAbsolute = naming == tToneNamingFileV6::tnStandard || naming == tToneNamingFileV6::tnFixedDo;
  int highest = -1;
  int lowest = -1;
  aVoice.GetHighestAndLowestTone(highest, lowest);
  if (highest <= 0 || lowest <= 0) {
    fNotationRoot = 60;
    lowest = 60;
    highest = 72;
  } else {
    fNotationRoot = aVoice.Key() != nullptr ? aVoice.Key()->GetRootForRelativeNote() : 60;
    // A melody starting a semitone under the next root is moved to that root's octave. Example:
    // root 60, notes 71..76: the root becomes 72 and the rungs run 71..84 instead of 60..76.
    if (lowest == fNotationRoot + 11 && highest - lowest > 1)
      fNotationRoot += 12;
    lowest = std::min(lowest, fNotationRoot);
    highest = std::max(highest, fNotationRoot + 12);
  }
  fToneLowestLine = lowest;
  fToneHighestLine = highest;

  const double s = ScreenScale();
  const double span = std::max(1, highest - lowest);
  // The rungs share 85% of the client height. Example: height 400 and span 12 give about 28.3 per
  // semitone. Below 25 the margins shrink and the spacing is computed again from the bitmap
  // height.
  fSemiToneDeltaY = 0.85 * fClientHeight / span;
  if (fSemiToneDeltaY < 25) {
    fTextMargins.setTop(s * 20);
    fTextMargins.setBottom(s * 10);
    fClientHeight = fOffscreenBitmap.height() - fTextMargins.top() - fTextMargins.bottom();
    fSemiToneDeltaY = 0.85 * fClientHeight / span;
  }
  const double width = fOffscreenBitmap.width();
  // The lowest rung sits one and a half semitones above the bottom margin, leaving room for the
  // evaluation symbol drawn below a box.
  fBottomLineY = fOffscreenBitmap.height() - fTextMargins.bottom() - 1.5 * fSemiToneDeltaY;
  if (fOneToneMode) {
    // In one-tone mode the ladder is six semitone spacings wide and centred; the sides frame the
    // sharp and flat ticks drawn by DrawLadder.
    fLadderLeft = (width - 6 * fSemiToneDeltaY) / 2;
    fLadderRight = width - fLadderLeft;
  } else {
    fLadderLeft = fTextMargins.left();
    fLadderRight = width - fTextMargins.right();
  }
  // Width available per note, with 30 pixels held back. The max guards against a voice with no
  // items.
  fMaxToneWidth = (fLadderRight - fLadderLeft - 30) / std::max(1, aVoice.Count());
}

void tInstToneLadder::CalculateFontSizes(tInstTextNoteInfoList& /*aNoteInfoList*/)
{
  // Both fonts follow the rung spacing in one-tone mode. Otherwise the tone font is 35% of the
  // width per note, at least 10 and at most 1.5 semitones; the upper bound is applied last, so it
  // wins when it is below 10. Symbols are scaled against a base size of 16.
  if (fOneToneMode) {
    fToneFontSize = 0.8 * fSemiToneDeltaY;
    fLegendFontSize = fToneFontSize;
  } else {
    double tone = 0.35 * (fLadderRight - fLadderLeft) / NoteCountDivisor();
    tone = std::max(tone, 10.0);
    tone = std::min(tone, 1.5 * fSemiToneDeltaY);
    fToneFontSize = tone;
    fLegendFontSize = std::min(0.6 * fSemiToneDeltaY + 5, 0.35 * fLadderLeft);
  }
  fVectorSymbols->SetScaling(fToneFontSize / 16);
}

// The line is 15% of the first box's height, or 4 when there are no notes.
void tInstToneLadder::CalculatePitchCurveThickness()
{
  if (fNoteInfoList.empty())
    fPitchCurveThickness = 4;
  else
    fPitchCurveThickness = 0.15 * fNoteInfoList.front().Rect.height();
}

// Uses fNotationRoot and fIsAbsolute as CalculateToneRange last set them. The relative tone is the
// pitch class above the notation root; the +24 keeps the difference positive down to two octaves
// below. fTonesUsed collects absolute pitch classes or relative tones, depending on the naming.
// Relative codes -1 and 1 are recorded per relative tone, for DrawLadder's rung spelling.
void tInstToneLadder::BuildNoteInfos(tVoiceStaff& aVoice, tInstTextNoteInfoList& aNoteInfoList)
{
  tInstTextBase::BuildNoteInfos(aVoice, aNoteInfoList);
  fTonesUsed = 0;
  fSharpRelativeTonesUsed = 0;
  fFlatRelativeTonesUsed = 0;
  const tKey* key = aVoice.Key();
  for (int i = 0; i < aVoice.Count(); ++i) {
    tNote* note = aVoice.Items(i);
    if (note->IsRest())
      continue;
    tInstTextNoteInfo& info = aNoteInfoList[size_t(i)];
    const int tone = note->Tone();
    info.RelativeTone = Mod12(tone - fNotationRoot + 24);
    const int absolute = note->AbsoluteAccidental().Code();
    const int relative =
        key != nullptr ? key->GetRelativeAccidental(info.RelativeTone, tone + note->AbsoluteAccidental().Value(), false)
                       : absolute;
    info.AccidentalRelative = int8_t(relative);
    info.Accidental = int8_t(fIsAbsolute ? absolute : relative);
    AddToSet(fTonesUsed, fIsAbsolute ? tone : info.RelativeTone);
    if (relative == -1)
      AddToSet(fSharpRelativeTonesUsed, info.RelativeTone);
    else if (relative == 1)
      AddToSet(fFlatRelativeTonesUsed, info.RelativeTone);
  }
}

void tInstToneLadder::MeasureTexts(QPainter& aCanvas, tInstTextNoteInfoList& aNoteInfoList)
{
  tInstTextBase::MeasureTexts(aCanvas, aNoteInfoList);
  // The spacing grows by 70% of the widest text, but never beyond the width available per note.
  if (!fOneToneMode)
    fTextDeltaX = std::min(fTextDeltaX + 0.7 * fMaxTextWidth, fMaxToneWidth);
}

void tInstToneLadder::LayoutNotes(tVoiceStaff& aVoice, tInstTextNoteInfoList& aNoteInfoList)
{
  const double s = ScreenScale();
  double x = 0;
  double halfWidth = 0;
  double halfHeight = 0;
  if (fOneToneMode) {
    x = fOffscreenBitmap.width() / 2.0;
    halfWidth = 2.5 * fSemiToneDeltaY;
    halfHeight = fMaxTextHeight / 2;
  } else {
    x = fLadderLeft + 0.6 * fTextDeltaX;
    halfWidth = 0.5 * fTextDeltaX;
    // The box height is the smaller of 0.9 semitone and 70% of its half width, so wide boxes do
    // not overlap neighbouring rungs.
    halfHeight = std::min(0.9 * fSemiToneDeltaY, 0.7 * halfWidth);
  }
  for (int i = 0; i < int(aNoteInfoList.size()) && i < aVoice.Count(); ++i) {
    tInstTextNoteInfo& info = aNoteInfoList[size_t(i)];
    double centreX = x;
    double noteHalfWidth = halfWidth;
    if (fOneToneMode && info.AccidentalRelative == -1) {
      centreX = fLadderLeft - 2 * fSemiToneDeltaY;
      noteHalfWidth = 1.5 * fSemiToneDeltaY;
    } else if (fOneToneMode && info.AccidentalRelative == 1) {
      centreX = fLadderRight + 2 * fSemiToneDeltaY;
      noteHalfWidth = 1.5 * fSemiToneDeltaY;
    }
    const double y = fBottomLineY - fSemiToneDeltaY * (aVoice.Items(i)->Tone() - fToneLowestLine);
    info.Rect =
        QRectF(QPointF(centreX - noteHalfWidth, y - halfHeight), QPointF(centreX + noteHalfWidth, y + halfHeight));
    info.Row = 0;
    x += fTextDeltaX;
  }
  // One row spans the whole ladder height, and CalculatePitchItemY clamps the curve to it.
  fRowRects.assign(1, QRectF(QPointF(fLadderLeft, s * 4), QPointF(fLadderRight, fOffscreenBitmap.height() - s * 4)));
}

// With relative naming or no key this gives the plain code -1. With absolute naming it gives the
// key's fixed accidental one semitone below, minus one. FlatSpelling mirrors it upward with +1.
int tInstToneLadder::SharpSpelling(const tKey* aKey, int aTone) const
{
  if (!fIsAbsolute || aKey == nullptr)
    return -1;
  return aKey->FixedAccidentalAtTone(aTone - 1) - 1;
}

int tInstToneLadder::FlatSpelling(const tKey* aKey, int aTone) const
{
  if (!fIsAbsolute || aKey == nullptr)
    return 1;
  return aKey->FixedAccidentalAtTone(aTone + 1) + 1;
}

void tInstToneLadder::DrawLadder(QPainter& aCanvas, const tKey* aKey)
{
  // Rebuilds fGridLines from scratch on every paint.
  fGridLines.clear();
  // Diatonic: in the key (absolute naming) or as a relative tone (relative naming).
  const auto isDiatonic = [&](int aTone) {
    if (!fIsAbsolute)
      return tDiatonic::IsDiatonicMidiTone(Mod12(aTone - fNotationRoot + 24));
    return aKey != nullptr ? aKey->IsDiatonicInKey(aTone) : tDiatonic::IsDiatonicMidiTone(aTone);
  };
  tVoiceStaff* voice = GetShownQuestionVoice();
  // When the first note in one-tone mode is chromatic, every chromatic rung is kept, not only the
  // used ones.
  const bool firstChromatic = fOneToneMode && voice != nullptr && voice->Count() > 0 && !voice->Items(0)->IsRest() &&
                              !isDiatonic(voice->Items(0)->Tone());
  for (int tone = fToneLowestLine; tone <= fToneHighestLine; ++tone) {
    tGridLineInfo line;
    line.Tone = tone;
    line.RelativeTone = Mod12(tone - fNotationRoot + 24);
    line.IsDiatonic = isDiatonic(tone);
    const bool used = InSet(fTonesUsed, fIsAbsolute ? tone : line.RelativeTone);
    // A rung is kept if it is diatonic, used by a note, or kept by firstChromatic.
    if (!line.IsDiatonic && !used && !firstChromatic)
      continue;
    int code = 0;
    // When a relative tone appears with both codes, the -1 spelling takes precedence.
    if (InSet(fSharpRelativeTonesUsed, line.RelativeTone))
      code = SharpSpelling(aKey, tone);
    else if (InSet(fFlatRelativeTonesUsed, line.RelativeTone))
      code = FlatSpelling(aKey, tone);
    else if (line.IsDiatonic && aKey != nullptr)
      code = aKey->FixedAccidentalAtTone(tone);
    const tAccidental accidental = tAccidental::CreateRaw(tAccidentalUse::auAbsolute, int8_t(code));
    line.Name = GetToneText(tone, &accidental, aKey);
    // One-tone mode names each chromatic rung both ways, for the ticks on both sides that match
    // where LayoutNotes puts the boxes.
    if (fOneToneMode && !line.IsDiatonic) {
      const tAccidental sharp = tAccidental::CreateRaw(tAccidentalUse::auAbsolute, int8_t(SharpSpelling(aKey, tone)));
      const tAccidental flat = tAccidental::CreateRaw(tAccidentalUse::auAbsolute, int8_t(FlatSpelling(aKey, tone)));
      line.NameSharp = GetToneText(tone, &sharp, aKey);
      line.NameFlat = GetToneText(tone, &flat, aKey);
    }
    fGridLines.push_back(line);
  }

  const double delta = fSemiToneDeltaY;
  const double width = fOffscreenBitmap.width();
  const QFont legend = KitFont(fLegendFontSize, false, aCanvas.device());
  aCanvas.setFont(legend);
  const QFontMetricsF metrics(legend, aCanvas.device());
  // The widest diatonic name sets the gap that one-tone mode leaves in its rungs for the centred
  // label.
  double widestDiatonic = 0;
  for (const tGridLineInfo& line : fGridLines)
    if (line.IsDiatonic)
      widestDiatonic = std::max(widestDiatonic, metrics.horizontalAdvance(line.Name));

  for (const tGridLineInfo& line : fGridLines) {
    const double y = fBottomLineY - (line.Tone - fToneLowestLine) * delta;
    // The label is raised by 5% of the tone font and centred in a box one semitone high around the
    // rung.
    const double labelCentre = y - 0.05 * fToneFontSize;
    const double labelTop = labelCentre - delta / 2;
    const bool root = line.RelativeTone == 0;
    if (line.IsDiatonic) {
      const tAlphaColor color = root ? 0xFFFFFFFF : 0xFFC0C0C0;
      if (!fOneToneMode) {
        DrawLine(aCanvas, fLadderLeft, y, fLadderRight, y, 0.1 * delta, color, Qt::SolidLine);
        DrawCentredText(aCanvas, QRectF(fLadderLeft - 3 * fLegendFontSize, labelTop, 3 * fLegendFontSize, delta),
                        line.Name, color);
      } else {
        // The gap is the name width plus one tone font size, centred. Example: width 600, name 40,
        // font 20: the line stops at 270 and resumes at 330.
        DrawLine(aCanvas, fLadderLeft, y, (width - widestDiatonic - fToneFontSize) / 2, y, 0.1 * delta, color,
                 Qt::SolidLine);
        DrawLine(aCanvas, (width + widestDiatonic + fToneFontSize) / 2, y, fLadderRight, y, 0.1 * delta, color,
                 Qt::SolidLine);
        DrawCentredText(aCanvas, QRectF(fLadderLeft, labelTop, fLadderRight - fLadderLeft, delta), line.Name, color);
      }
    } else if (!fOneToneMode) {
      DrawLine(aCanvas, fLadderLeft, y, fLadderRight, y, 0.07 * delta, 0xFF606060, Qt::DotLine);
      DrawCentredText(aCanvas, QRectF(fLadderLeft - 3 * fLegendFontSize, labelTop, 3 * fLegendFontSize, delta),
                      line.Name, 0xFFC0C0C0);
    } else {
      DrawLine(aCanvas, fLadderLeft - delta, y, fLadderLeft, y, 0.07 * delta, 0xFF606060, Qt::SolidLine);
      DrawCentredText(aCanvas, QRectF(fLadderLeft - 3.5 * delta, labelTop, 3.5 * delta, delta), line.NameSharp,
                      0xFFC0C0C0);
      DrawLine(aCanvas, fLadderRight, y, fLadderRight + delta, y, 0.07 * delta, 0xFF606060, Qt::SolidLine);
      DrawCentredText(aCanvas, QRectF(fLadderRight, labelTop, 3.5 * delta, delta), line.NameFlat, 0xFFC0C0C0);
    }
  }
  // The ladder's two vertical sides span the area between the text margins.
  const double top = fTextMargins.top();
  const double bottom = fOffscreenBitmap.height() - fTextMargins.bottom();
  DrawLine(aCanvas, fLadderLeft, bottom, fLadderLeft, top, 0.25 * delta, 0xFFC0C0C0, Qt::SolidLine);
  DrawLine(aCanvas, fLadderRight, bottom, fLadderRight, top, 0.25 * delta, 0xFFC0C0C0, Qt::SolidLine);
}

void tInstToneLadder::DrawNotes(QPainter& aCanvas, tVoiceStaff& aVoice)
{
  // A 64-bit mask marks highlighted notes, so only the first 64 can glow or be outlined.
  const int count = std::min(int(fNoteInfoList.size()), aVoice.Count());
  aCanvas.setPen(Qt::NoPen);
  // All glows are painted first, so the boxes of later notes are never covered by an earlier glow.
  for (int i = 0; i < count && i < 64; ++i) {
    if ((fHighlightedElements & (uint64_t(1) << i)) == 0 || aVoice.Items(i)->IsRest())
      continue;
    const QRectF box = fNoteInfoList[size_t(i)].Rect;
    const double grow = box.height() / 2;
    // The glow grows by half the box height on every side. Its radial gradient runs from
    // transparent at the centre to opaque at the rim, so only a halo shows around the box.
    const QRectF glow = box.adjusted(-grow, -grow, grow, grow);
    QRadialGradient gradient(glow.center(), std::max(glow.width(), glow.height()) / 2);
    gradient.setColorAt(0, QColor(255, 255, 255, 0));
    gradient.setColorAt(1, QColor(255, 255, 255, 255));
    const double radius = glow.height() / 2;
    aCanvas.setBrush(gradient);
    aCanvas.drawRoundedRect(glow, radius, radius);
  }
  const QFont font = KitFont(fToneFontSize, true, aCanvas.device());
  for (int i = 0; i < count; ++i) {
    const tNote* note = aVoice.Items(i);
    // A rest has no rung to sit on.
    if (note->IsRest())
      continue;
    const tInstTextNoteInfo& info = fNoteInfoList[size_t(i)];
    const QRectF& box = info.Rect;
    const double radius = box.height() / 2;
    aCanvas.setPen(Qt::NoPen);
    aCanvas.setBrush(ToQColor(RelativeToneColor(info.RelativeTone)));
    aCanvas.drawRoundedRect(box, radius, radius);
    // The index is checked before shifting, because shifting a 64-bit value by 64 or more is
    // undefined.
    if (i < 64 && (fHighlightedElements & (uint64_t(1) << i)) != 0) {
      aCanvas.setBrush(Qt::NoBrush);
      // The outline is 5% of the rung spacing, falling back to 1 pixel when the spacing is 20 or
      // less.
      aCanvas.setPen(QPen(Qt::white, fSemiToneDeltaY > 20 ? 0.05 * fSemiToneDeltaY : 1.0));
      aCanvas.drawRoundedRect(box, radius, radius);
    }
    aCanvas.setFont(font);
    DrawCentredText(aCanvas, box.translated(0, -0.16 * fToneFontSize), info.Text, 0xFFFFFFFF);
    const tVectorSymbolID symbol = EvaluationSymbol(note->Evaluation());
    if (symbol != tVectorSymbolID::vsNone)
      fVectorSymbols->DrawSymbol(aCanvas, box.center().x(), box.bottom() + fSemiToneDeltaY, symbol);
  }
}

void tInstToneLadder::PaintToCanvas(QPainter& aCanvas)
{
  try {
    // Order matters: base content, then rungs, then boxes, then the pitch curve on top. An
    // exception is reported rather than passed on to the paint caller.
    tInstTextBase::PaintToCanvas(aCanvas);
    tVoiceStaff* voice = GetShownQuestionVoice();
    if (voice == nullptr || !voice->Visible())
      return;
    DrawLadder(aCanvas, voice->Key());
    DrawNotes(aCanvas, *voice);
    if (fShowPitchCurve)
      if (tVoiceItemPitchList* pitchList = ShownPitchList())
        DrawPitchCurve(aCanvas, pitchList);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tInstToneLadder.PaintToCanvas"), e);
  }
}
