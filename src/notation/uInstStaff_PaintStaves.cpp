// What the staff paints per row and per stave: stave lines, brackets and braces, clefs, key and
// time signatures, stave markings, tonic tones, stave labels, the swing marking and bar lines.

#include "notation/uInstStaff.h"
#include "notation/uInstStaff_Paint_Internal.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "glyphs/uPlacements.h"
#include "input/uMngr.h"
#include "score/uSheet.h"
#include "score/uVoiceEditable.h"
#include "score/uVoices.h"
#include "score/uVoices_Derived.h"
#include "theory/uKey.h"
#include "theory/uTimeSignature.h"

#include <QImage>
#include <QPainter>
#include <QFontMetricsF>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <optional>

using namespace kvStaffPaint;

namespace {
// Key-signature tones before the clef shift: sharps F C G D A E, flats B E A D G C (the key keeps
// its signature in -6..6).
constexpr std::array<int, 6> cSharpTones{77, 72, 79, 74, 69, 76};
constexpr std::array<int, 6> cFlatTones{71, 76, 69, 74, 67, 72};

int ClefShift(tClefType aClef)
{
  switch (aClef) {
    case tClefType::ctF: return -24;
    case tClefType::ctC:
    case tClefType::ctG_8vb: return -12;
    default: return 0;
  }
}

tRect RectUnion(const tRect& aA, const tRect& aB)
{
  return {std::min(aA.Left, aB.Left), std::min(aA.Top, aB.Top), std::max(aA.Right, aB.Right),
          std::max(aA.Bottom, aB.Bottom)};
}

// The stave's row rectangle, or empty for a row it has none of.
tRect RowRect(const tStave& aStave, int aRowIndex)
{
  if (aRowIndex < 0 || aRowIndex >= int(aStave.RowRects.size()))
    return {};
  return aStave.RowRects[size_t(aRowIndex)];
}
// Whether the bar lines run on from stave aStave to the next: within a grand staff and a group
// that a brace or bracket joins. Staves that no group joins are scores of their own (an answer and
// the correct answer): their bar lines break between them.
bool BarLinesJoinNext(const tSystem& aStaves, int aStave)
{
  const tStave* stave = aStaves.Items(aStave);
  if (stave == nullptr || aStaves.Items(aStave + 1) == nullptr)
    return false;
  using enum tStaveGroupType;
  switch (stave->GroupType()) {
    case sgtGrandStaffBegin:
    case sgtBraceCurlyBegin:
    case sgtBraceCurlyInside:
    case sgtBracketCurlyBegin:
    case sgtBracketCurlyInside:
    case sgtBracketSimpleBegin: return true;
    default: return false;
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Lines, brackets, clefs, signatures

void tInstStaff::DrawStaffLines(int aRowIndex)
{
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr || fTargetCanvas == nullptr)
    return;
  const tSheetParams& sheet = voices->SheetParams();
  const tSystem& staves = sheet.Staves();
  const int t = GetThinLineWidth();
  const double shift = t % 2 == 1 ? 0.5 : 0;
  for (int s = 0; s < staves.Count(); ++s) {
    const tStave& stave = *staves[s];
    if (aRowIndex >= int(stave.RowRects.size())) {
      kvWarnInternal(
          OSFormat("tInstStaff.DrawStaffLines: aRowIndex:%d Length:%d", {aRowIndex, int(stave.RowRects.size())}));
      continue;
    }
    const QRectF r = ToQRectF(stave.RowRects[size_t(aRowIndex)]).translated(shift, shift);
    if (stave.ClefType() == tClefType::ctPercussionLine) {
      const double y = r.top() + std::trunc(r.height() * 0.5);
      StrokeLine(*fTargetCanvas, {r.left(), y}, {r.right(), y}, t, cColorBlack);
      Place(tPlacedKind::pkStaveLine, LineBox({r.left(), y}, {r.right(), y}, t));
      continue;
    }
    for (int j = 0; j < 5; ++j) {
      const double y = r.top() + j * fLineHeight;
      StrokeLine(*fTargetCanvas, {r.left(), y}, {r.right(), y}, t, cColorBlack);
      Place(tPlacedKind::pkStaveLine, LineBox({r.left(), y}, {r.right(), y}, t));
    }
  }
  if (const std::optional<QLineF> line = SystemLine(aRowIndex)) {
    StrokeLine(*fTargetCanvas, line->p1(), line->p2(), t, cColorBlack);
    Place(tPlacedKind::pkBarLine, LineBox(line->p1(), line->p2(), t));
  }
}

std::optional<QLineF> tInstStaff::SystemLine(int aRowIndex) const
{
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr)
    return std::nullopt;
  const tSheetParams& sheet = voices->SheetParams();
  const tSystem& staves = sheet.Staves();
  if (staves.Count() <= 1 || aRowIndex < 0 || aRowIndex >= int(sheet.SystemRowRects.size()))
    return std::nullopt;
  const tRect& row = sheet.SystemRowRects[size_t(aRowIndex)];
  double x = row.Left;
  double top = row.Top + staves[0]->TopMargin();
  double bottom = row.Bottom - staves[staves.Count() - 1]->BottomMargin();
  if (GetThinLineWidth() == 1) {
    x += 0.5;
    top += 0.5;
    bottom -= 1.5;
  }
  return QLineF(x, top, x, bottom);
}

void tInstStaff::DrawBrackets(int aRowIndex)
{
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr || fTargetCanvas == nullptr || !fTTF)
    return;
  const tSystem& staves = voices->SheetParams().Staves();
  if (staves.Count() < 2 || fStaffFrames == nullptr)
    return;
  // The union of the row rectangles from aFirst through the first stave of group aEnd.
  auto unionThrough = [&](int aFirst, tStaveGroupType aEnd, int& aLast) {
    tRect rect = RowRect(*staves[aFirst], aRowIndex);
    aLast = aFirst;
    for (int k = aFirst + 1; k < staves.Count(); ++k) {
      rect = RectUnion(rect, RowRect(*staves[k], aRowIndex));
      aLast = k;
      if (staves[k]->GroupType() == aEnd)
        break;
    }
    return rect;
  };
  SetFillColor(*fTargetCanvas, cColorBlack);
  SetStrokeColor(*fTargetCanvas, cColorBlack);
  int s = 0;
  while (s < staves.Count()) {
    const tStave& stave = *staves[s];
    int last = s;
    if (stave.IsPartOfGrandStaff() && s + 1 < staves.Count()) {
      fTTF->DrawBraceGrandStaff(RectUnion(RowRect(stave, aRowIndex), RowRect(*staves[s + 1], aRowIndex)));
      last = s + 1;
    } else if (stave.GroupType() == tStaveGroupType::sgtBracketCurlyBegin) {
      fTTF->DrawBracketCurly(unionThrough(s, tStaveGroupType::sgtBracketCurlyEnd, last));
    } else if (stave.GroupType() == tStaveGroupType::sgtBraceCurlyBegin) {
      const tRect rect = unionThrough(s, tStaveGroupType::sgtBraceCurlyEnd, last);
      bool marked = false;
      for (int k = s; k <= last; ++k)
        marked = marked || staves[k]->GetMarkingType(tStaveVoiceType::svtNormal) != tStaveMarkingType::smtNotSet;
      if (marked)
        fTTF->DrawBracketStraight(rect, 2.5, 4, false);
      else
        fTTF->DrawBraceGrandStaff(rect);
    } else if (stave.GroupType() == tStaveGroupType::sgtBracketSimpleBegin && s + 1 < staves.Count()) {
      fTTF->DrawBracketSimple(RectUnion(RowRect(stave, aRowIndex), RowRect(*staves[s + 1], aRowIndex)), 2, 0);
      last = s + 1;
    }
    s = last + 1;
  }
}

void tInstStaff::DrawClefs(int aRowIndex)
{
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr || fTargetCanvas == nullptr || !fTTF)
    return;
  const tSheetParams& sheet = voices->SheetParams();
  SetFillColor(*fTargetCanvas, cColorBlack);
  for (const auto& stave : sheet.Staves()) {
    const tRect row = RowRect(*stave, aRowIndex);
    if (row.IsEmpty())
      continue;
    const QPoint at = ClefPoint(*stave, row);
    fTTF->DrawClef(at.x(), at.y(), stave->ClefType());
  }
}

QPoint tInstStaff::ClefPoint(const tStave& aStave, const tRect& aRow) const
{
  const tClefType clef = aStave.ClefType();
  int k = 0;
  if (clef == tClefType::ctG || clef == tClefType::ctG_8vb)
    k = 1;
  else if (clef == tClefType::ctF)
    k = -1;
  return {GetVoices()->SheetParams().ClefLeft + fTTF->ClefWidth(clef) / 2,
          aRow.Top + aRow.Height() / 2 + k * fLineHeight};
}

namespace {
// The whole pixels a box in painter coordinates covers.
tRect PixelsOf(const QRectF& aBox)
{
  if (aBox.isEmpty())
    return {};
  return tRect{int(std::floor(aBox.left())), int(std::floor(aBox.top())), int(std::ceil(aBox.right())),
               int(std::ceil(aBox.bottom()))};
}
}  // namespace

std::vector<tRect> tInstStaff::RowStartBoxes(const tStave& aStave, int aRowIndex) const
{
  std::vector<tRect> boxes;
  tVoiceListStaff* voices = GetVoices();
  const tRect row = RowRect(aStave, aRowIndex);
  if (voices == nullptr || !fTTF || row.IsEmpty())
    return boxes;
  // The clef as DrawClefs draws it: its glyph, and what stands beside the glyph (the octave
  // clef's "8" under its tail), as the renderer places them when it draws the clef once more on
  // a scratch canvas with a log of its own.
  const QPoint clef = ClefPoint(aStave, row);
  QRectF ink = fTTF->ClefBox(clef.x(), clef.y(), aStave.ClefType());
  {
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter canvas(&scratch);
    tPlacementLog log;
    QPainter* const previousCanvas = fTTF->Canvas();
    tPlacementLog* const previousLog = fTTF->PlacementLog();
    fTTF->SetCanvas(&canvas);
    fTTF->SetPlacementLog(&log);
    fTTF->DrawClef(clef.x(), clef.y(), aStave.ClefType());
    fTTF->SetPlacementLog(previousLog);
    fTTF->SetCanvas(previousCanvas);
    for (const tPlacedItem& item : log.Items)
      ink = ink.united(item.Box);
  }
  if (const tRect box = PixelsOf(ink); !box.IsEmpty())
    boxes.push_back(box);
  if (const tRect key = KeySignatureBox(aStave, row.Top); !key.IsEmpty())
    boxes.push_back(key);
  // The time signature as DrawTimeSignatures draws it (in the first row).
  const tSheetParams& sheet = voices->SheetParams();
  const tTimeSignature& time = voices->TimeSignature();
  if (aRowIndex == 0 && sheet.GetOption(tSheetParamsOption::soShowTimeSignatures) && time.HasRhythm())
    if (const tRect box = PixelsOf(fTTF->TimeSignatureBox(sheet.TimeSignatureLeft, (row.Top + row.Bottom) / 2,
                                                          time.BeatsInBar(), time.BeatNoteNumber()));
        !box.IsEmpty())
      boxes.push_back(box);
  return boxes;
}

void tInstStaff::DrawKeySignature(int aRowIndex, const tKey& aKey)
{
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr || fTargetCanvas == nullptr || !fTTF)
    return;
  const tSheetParams& sheet = voices->SheetParams();
  const int signature = aKey.Signature();
  if (!sheet.GetOption(tSheetParamsOption::soShowKeySignatures) || signature == 0)
    return;
  QPainter& c = *fTargetCanvas;
  const Qt::BrushStyle oldStyle = c.brush().style();
  QBrush brush = c.brush();
  brush.setStyle(Qt::SolidPattern);
  c.setBrush(brush);
  const int count = std::min(std::abs(signature), int(cSharpTones.size()));
  const int code = signature < 0 ? 1 : -1;
  const tPlaceAs keySignature(fPlacements, tPlacedKind::pkKeySignature);
  for (const auto& stave : sheet.Staves()) {
    if (!IsPitchedClef(stave->ClefType()))
      continue;
    const tRect row = RowRect(*stave, aRowIndex);
    if (row.IsEmpty())
      continue;
    double x = sheet.KeySignatureLeft;
    for (int i = 0; i < count; ++i) {
      const int tone = (signature < 0 ? cFlatTones : cSharpTones)[size_t(i)] + ClefShift(stave->ClefType());
      fTTF->DrawAccidental(x, row.Top + stave->CalculateNoteY(tone), code, 1.0, false);
      x += sheet.KeySignWidth;
    }
  }
  brush = c.brush();
  brush.setStyle(oldStyle);
  c.setBrush(brush);
}

tRect tInstStaff::KeySignatureBox(const tStave& aStave, int aRowTop) const
{
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr || !fTTF)
    return {};
  const tSheetParams& sheet = voices->SheetParams();
  const int signature = voices->Key().Signature();
  if (!sheet.GetOption(tSheetParamsOption::soShowKeySignatures) || signature == 0 || !IsPitchedClef(aStave.ClefType()))
    return {};
  // Each sign where DrawAccidental puts it (its origin the offset before the given point), its
  // outline box from the font.
  const int count = std::min(std::abs(signature), int(cSharpTones.size()));
  const int code = signature < 0 ? 1 : -1;
  const int glyph = tStaffTruetype::SelectAccidentalGlyph(code);
  const tSmuflGlyphMetrics box = MusicGlyphMetrics(fTTFStyle, glyph);
  double ox = 0;
  double oy = 0;
  fTTF->GetSymbolOffset(glyph, ox, oy);
  const double lh = fLineHeight;
  double left = std::numeric_limits<double>::max();
  double top = left;
  double right = std::numeric_limits<double>::lowest();
  double bottom = right;
  double x = sheet.KeySignatureLeft;
  for (int i = 0; i < count; ++i) {
    const int tone = (signature < 0 ? cFlatTones : cSharpTones)[size_t(i)] + ClefShift(aStave.ClefType());
    const double originX = x - ox;
    const double originY = aRowTop + aStave.CalculateNoteY(tone) - oy;
    if (box.Valid) {
      left = std::min(left, originX + box.BoxSW.x() * lh);
      right = std::max(right, originX + box.BoxNE.x() * lh);
      top = std::min(top, originY - box.BoxNE.y() * lh);
      bottom = std::max(bottom, originY - box.BoxSW.y() * lh);
    } else {
      left = std::min(left, x - 1.5 * lh);
      right = std::max(right, x + lh);
      top = std::min(top, originY - 2 * lh);
      bottom = std::max(bottom, originY + 1.5 * lh);
    }
    x += sheet.KeySignWidth;
  }
  return tRect{int(std::floor(left)), int(std::floor(top)), int(std::ceil(right)), int(std::ceil(bottom))};
}

void tInstStaff::DrawTimeSignatures(int aRowIndex)
{
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr || fTargetCanvas == nullptr || !fTTF || aRowIndex != 0)
    return;
  const tSheetParams& sheet = voices->SheetParams();
  const tTimeSignature& time = voices->TimeSignature();
  if (!sheet.GetOption(tSheetParamsOption::soShowTimeSignatures) || !time.HasRhythm())
    return;
  // While the count-in plays, the time signature of the selected (or first real) voice's stave
  // lights up.
  int countInStave = -1;
  if (voices->IsPlayingCountIn() && IsCountInClickRow(aRowIndex)) {
    tVoiceStaff* voice = GetSelectedVoice();
    if (voice == nullptr)
      voice = voices->RealVoices(0);
    if (voice)
      countInStave = voice->StaffDestStave();
  }
  const tSystem& staves = sheet.Staves();
  for (int s = 0; s < staves.Count(); ++s) {
    const tRect row = RowRect(*staves[s], aRowIndex);
    if (row.IsEmpty())
      continue;
    SetFillColor(*fTargetCanvas, s == countInStave ? cColorSelected : cColorBlack);
    fTTF->DrawTimeSignature(sheet.TimeSignatureLeft, (row.Top + row.Bottom) / 2, time.BeatsInBar(),
                            time.BeatNoteNumber());
  }
  SetFillColor(*fTargetCanvas, cColorBlack);
}

void tInstStaff::DrawBarLines()
{
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr || fTargetCanvas == nullptr)
    return;
  const tSheetParams& sheet = voices->SheetParams();
  if (!sheet.GetOption(tSheetParamsOption::soShowBarlines))
    return;
  QPainter& c = *fTargetCanvas;
  const int t = fLineHeight / 10 + 1;
  const tSystem& staves = sheet.Staves();
  // One bar line of aBar from the top line of stave aFirstStave to the bottom line of aLastStave.
  auto drawBarLine = [&](const tStaffBar& aBar, int aFirstStave, int aLastStave) {
    const int row = aBar.RowIndex;
    const tStave* firstStave = staves.Items(aFirstStave);
    const tStave* lastStave = staves.Items(aLastStave);
    if (firstStave == nullptr || lastStave == nullptr || row < 0 || row >= int(firstStave->RowRects.size()) ||
        row >= int(lastStave->RowRects.size()))
      return;
    // The one line of a percussion stave in a row (-1 when the stave is another kind).
    auto percussionLine = [&](const tStave& aStave) {
      if (aStave.ClefType() != tClefType::ctPercussionLine)
        return -1;
      const tRect& r = aStave.RowRects[size_t(row)];
      return r.Top + int(std::trunc(r.Height() * 0.5));
    };
    double top = firstStave->RowRects[size_t(row)].Top + t / 2.0;
    double bottom = lastStave->RowRects[size_t(row)].Bottom - 1 - t / 2.0;
    // On a one-line percussion stave the lines reach a space above and below the line, as if
    // it were flanked by two more (its own height is a line's: the bars were a few pixels tall).
    if (const int line = percussionLine(*firstStave); line >= 0)
      top = line - fLineHeight + t / 2.0;
    if (const int line = percussionLine(*lastStave); line >= 0)
      bottom = line + fLineHeight - t / 2.0;
    double x = aBar.BarRect().Right;
    if (t == 1 || t == 3)
      x += 0.5;
    auto line = [&](double aX) {
      StrokeLine(c, {aX, top}, {aX, bottom}, t, cColorBlack);
      Place(tPlacedKind::pkBarLine, LineBox({aX, top}, {aX, bottom}, t));
    };
    auto block = [&](double aLeft, double aRight) {
      FillRect(c, QRectF(QPointF(aLeft, top), QPointF(aRight, bottom)), cColorBlack, 1.0);
      Place(tPlacedKind::pkBarLine, QRectF(QPointF(aLeft, top), QPointF(aRight, bottom)));
    };
    switch (aBar.LineType) {
      case tBarLineType::blStandard: line(x); break;
      case tBarLineType::blDouble:
        line(x);
        line(x - 2 * t);
        break;
      case tBarLineType::blEnd:
        block(x - 3, x);
        line(x - 2 * t);
        break;
      case tBarLineType::blBeginRepeat:
        line(x);
        block(x - 6, x - 3);
        break;
      case tBarLineType::blEndRepeat:
        block(x - 3, x);
        line(x - 6);
        break;
      default: break;
    }
  };
  // The bar lines of a row run from the top line of a group of joined staves to the bottom line
  // of its last stave, one group after the other.
  for (int i = 0; i < sheet.Bars().Count(); ++i) {
    const tStaffBar& bar = sheet.Bars()[i];
    if (!BarInPaint(i))
      continue;
    for (int first = 0; first < staves.Count();) {
      int last = first;
      while (BarLinesJoinNext(staves, last))
        ++last;
      drawBarLine(bar, first, last);
      first = last + 1;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Stave markings

void tInstStaff::CalculateStaveMarkings()
{
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr) {
    kvWarnInternal(QStringLiteral("tInstStaff.CalculateStaveMarkings: Voices not assigned"));
    return;
  }
  if (!voices->SheetParams().GetOption(tSheetParamsOption::soShowStaveMarkings))
    return;
  tSystem& staves = voices->SheetParams().Staves();
  for (tVoiceStaff* voice : *voices)
    if (tStave* stave = staves.Items(voice->StaffDestStave())) {
      stave->SetMarkingType(tStaveVoiceType::svtNormal, tStaveMarkingType::smtNotSet);
      stave->SetMarkingType(tStaveVoiceType::svtChords, tStaveMarkingType::smtNotSet);
    }
  const bool chords = voices->EvaluatedVoiceIsChords();
  auto* mngr = dynamic_cast<tMngrBase*>(InstrumentManager());
  const bool answered = mngr && mngr->IsAnswered();
  const tStaffVoiceArray answers = voices->AnswerVoices();
  if (chords || answered || answers.empty())
    CalculateStaveMarkingVoices(voices->QuestionVoices(), 1, answered, chords);
  if (!answers.empty())
    CalculateStaveMarkingVoices(answers, 2, answered, chords);
}

void tInstStaff::CalculateStaveMarkingVoices(const tStaffVoiceArray& aVoices, int aKind, bool aAnswered, bool aChords)
{
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr)
    return;
  tSystem& staves = voices->SheetParams().Staves();
  const bool solo = GetSoloSelectedVoice();
  tVoiceStaff* selected = GetSelectedVoice();
  for (tVoiceStaff* voice : aVoices) {
    tStave* stave = staves.Items(voice->StaffDestStave());
    if (stave == nullptr || !voice->Visible())
      continue;
    const bool leadSheet = dynamic_cast<tVoiceChordLeadSheet*>(voice) != nullptr;
    const tStaveVoiceType type =
        aChords && voice->GetIsAnswerVoice() && leadSheet ? tStaveVoiceType::svtChords : tStaveVoiceType::svtNormal;
    auto* related = dynamic_cast<tVoiceStaff*>(voice->RelatedVoice());
    bool dimmed = false;
    tStaveMarkingType marking = tStaveMarkingType::smtNotSet;
    if (solo && (voice == selected || (aAnswered && related == selected && selected != nullptr)))
      marking = tStaveMarkingType::smtSolo;
    else if (!aAnswered) {
      marking = tStaveMarkingType::smtEvaluated;
      dimmed = aKind == 1 && aChords;
    } else if (aKind == 1)
      marking = related && related->Visible() ? tStaveMarkingType::smtCorrect : tStaveMarkingType::smtQuestion;
    else if (voice->GetIsAnswerVoice() && leadSheet) {
      marking = tStaveMarkingType::smtEvaluated;
      dimmed = true;
    } else if (aKind == 2)
      marking = related == nullptr || related->Visible() ? tStaveMarkingType::smtWrong : tStaveMarkingType::smtCorrect;
    else
      kvWarnInternal(QStringLiteral("tInstStaff.CalculateStaveMarkingVoices: case not implemented"));
    if (dynamic_cast<tVoiceListEdit*>(voices) != nullptr && voice != selected)
      dimmed = true;
    if (stave->GetMarkingType(type) == tStaveMarkingType::smtNotSet) {
      stave->SetMarkingType(type, marking);
      stave->SetIsMarkingDimmed(type, dimmed);
    }
    if (aAnswered && aKind == 2 && related != nullptr) {
      const int a = voice->StaffDestStave();
      const int b = related->StaffDestStave();
      if (a != b && staves.ValidIndex(a) && staves.ValidIndex(b)) {
        staves.Items(std::min(a, b))->SetGroupType(tStaveGroupType::sgtBracketSimpleBegin);
        staves.Items(std::max(a, b))->SetGroupType(tStaveGroupType::sgtBracketSimpleEnd);
      }
    }
  }
}

void tInstStaff::DrawStaveMarkings(int aRowIndex)
{
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr || fTargetCanvas == nullptr)
    return;
  const tSheetParams& sheet = voices->SheetParams();
  if (!sheet.GetOption(tSheetParamsOption::soShowStaveMarkings))
    return;
  QPainter& c = *fTargetCanvas;
  const bool chords = voices->EvaluatedVoiceIsChords();
  auto drawOne = [&](const tRectF& aRect, tStaveMarkingType aType, bool aDimmed, bool aTicks) {
    if (aRect.IsEmpty())
      return;
    const tStaveMarkingLook look = StaveMarkingLook(aType);
    double opacity = 1.0;
    if (aDimmed)
      opacity = chords ? 0.2 : 0.4;
    const QRectF r = ToQRectF(aRect);
    // Rounded on the left only: a rounded rectangle joined with a square right half.
    QPainterPath path;
    path.addRoundedRect(r, 6, 6);
    path.addRect(QRectF(QPointF(r.center().x(), r.top()), r.bottomRight()));
    path.setFillRule(Qt::WindingFill);
    c.save();
    c.setOpacity(opacity);
    c.setPen(Qt::NoPen);
    c.setBrush(QColor::fromRgba(look.Color));
    c.drawPath(path.simplified());
    if (aTicks) {
      c.drawRect(QRectF(r.right(), r.top(), 0.5 * fLineHeight, 1));
      c.drawRect(QRectF(r.right(), r.bottom() - 1, 0.5 * fLineHeight, 1));
    }
    c.restore();
    // (its symbol stands inside it)
    Place(tPlacedKind::pkStaveMarking, path.boundingRect());
    if (look.Symbol != tVectorSymbolID::vsNone)
      tVectorSymbols::DrawColor(c, r.center().x(), r.center().y(), look.Scale * 0.1 * fLineHeight, look.Symbol,
                                0xFFFFFFFF);
  };
  const tSystem& staves = sheet.Staves();
  for (int s = 0; s < staves.Count(); ++s) {
    const tStave& stave = *staves[s];
    const tStaveMarkingType normal = stave.GetMarkingType(tStaveVoiceType::svtNormal);
    if (normal != tStaveMarkingType::smtNotSet)
      drawOne(stave.GetRowRectMarkingShowRect(aRowIndex), normal, stave.GetIsMarkingDimmed(tStaveVoiceType::svtNormal),
              false);
    const tStaveMarkingType chord = stave.GetMarkingType(tStaveVoiceType::svtChords);
    if (chords && chord != tStaveMarkingType::smtNotSet)
      drawOne(sheet.GetRowRectMarkingChordsShowRect(s, aRowIndex), chord,
              stave.GetIsMarkingDimmed(tStaveVoiceType::svtChords), true);
  }
  SetFillColor(c, cColorBlack);
}

// ---------------------------------------------------------------------------------------------
// Tonic tones, labels, swing

bool tInstStaff::DrawTonicTones(int aRowIndex)
{
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr || fTargetCanvas == nullptr || !fTTF)
    return false;
  tSheetParams& sheet = voices->SheetParams();
  sheet.SetShowsTonicOnStave(-1);
  sheet.SetOption(tSheetParamsOption::soIsShowingTonic, false);
  sheet.SetOption(tSheetParamsOption::soIsShowingFirstTone, false);
  if (!sheet.GetOption(tSheetParamsOption::soShowTonicOrFirstTone))
    return false;
  return PaintTonicTones(aRowIndex);
}

std::vector<tRect> tInstStaff::StaveLabelObstacles() const
{
  std::vector<tRect> boxes;
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr || !fTTF)
    return boxes;
  const tSheetParams& sheet = voices->SheetParams();
  const tSystem& staves = sheet.Staves();
  for (const auto& stave : staves)
    if (!stave->RowRects.empty()) {
      tRect lines = stave->RowRects[0];
      lines.Top -= 1;
      lines.Bottom += 1;
      boxes.push_back(lines);
      // The key signature: a label keeps the room a text keeps from a drawn part elsewhere (0.7
      // line heights, as from the line joining staves); a few pixels from the first sharp it read
      // as a caption on the sign.
      if (tRect key = KeySignatureBox(*stave, stave->RowRects[0].Top); !key.IsEmpty()) {
        const int pad = StaveLabelKeyPad();
        key.Left -= pad;
        key.Top -= pad;
        key.Right += pad;
        key.Bottom += pad;
        boxes.push_back(key);
      }
    }
  // The line that joins the staves at the row's start, which a label between them must clear.
  // A label keeps more room from it than the clearance: a few pixels from a line as tall as the
  // staves it joins read as a caption on the line.
  if (const std::optional<QLineF> line = SystemLine(0)) {
    const double half = GetThinLineWidth() / 2.0;
    boxes.push_back(tRect{int(std::floor(line->x1() - half)), int(std::floor(line->y1())),
                          int(std::ceil(line->x1() + half)) + std::max(2, GetScaled(40)), int(std::ceil(line->y2()))});
  }
  const tStaffBars& bars = sheet.Bars();
  for (tVoiceStaff* voice : voices->VisibleItems())
    for (const tNote* note : *voice) {
      if (note->BarNum() < 0 || note->BarNum() >= bars.Count() || bars[note->BarNum()].RowIndex != 0)
        continue;
      if (const tLabelNote* label = note->NoteLabel(); label != nullptr && label->LabelRect().Width() > 0)
        boxes.push_back(label->LabelRect());
      const tStave* stave = staves.Items(note->DestStave());
      if (stave == nullptr || stave->RowRects.empty() || note->IsRest() || voice->HideNotes() ||
          !note->GetOption(tNoteOption::opVisible))
        continue;
      AddNoteBoxes(*note, stave->RowRects[0], boxes);
      if (note->IsBeamed())
        boxes.push_back(note->NoteRect());
    }
  // The tonic tones and the first tone in their brackets, as PaintTonicTones placed them.
  const tStave* tonicStave = staves.Items(sheet.ShowsTonicOnStave());
  if (tonicStave != nullptr && !tonicStave->RowRects.empty() && tonicStave->TonicTonesRect().Width() > 0) {
    const tRect area = tonicStave->TonicTonesRect();
    for (const tNote* note : TonicTonesShown(sheet.GetOption(tSheetParamsOption::soIsShowingTonic),
                                             sheet.GetOption(tSheetParamsOption::soIsShowingFirstTone)))
      AddNoteBoxes(*note, tonicStave->RowRects[0], boxes, false);
    boxes.push_back(TonicBracketsRect(area));
  }
  return boxes;
}

tRect tInstStaff::TonicBracketsRect(const tRect& aTonicTones) const
{
  // The brackets reach 0.8 line heights past the heads' centres (DrawParenthesis), with their pen.
  const int pen = std::max(2, GetScaled(10));
  const int reach = int(std::ceil(0.8 * fLineHeight)) + 2 + pen;
  return tRect{aTonicTones.Left, aTonicTones.Top - reach, aTonicTones.Right, aTonicTones.Bottom + reach};
}

void tInstStaff::DrawStaveLabels()
{
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr || fTargetCanvas == nullptr || !fTTF)
    return;
  const tSheetParams& sheet = voices->SheetParams();
  QPainter& c = *fTargetCanvas;
  const bool classical = fTTFStyle != tTTFStyle::ttJazz;
  const tSystem& staves = sheet.Staves();
  // What the first row draws, gathered once for every label that is placed among it.
  std::optional<std::vector<tRect>> obstacles;
  for (const tStaveVoiceType pass : {tStaveVoiceType::svtNormal, tStaveVoiceType::svtChords}) {
    for (int s = 0; s < staves.Count(); ++s) {
      const tStave& stave = *staves[s];
      if (!stave.HasVisibleLabelType(pass) || stave.RowRects.empty())
        continue;
      tLabelStave* label = stave.GetStaveLabel(pass);
      const tPlaceOwned own(fPlacements);
      // The renderer's text font at the label's size and colour, bold in the classical style.
      fTTF->BeginDrawText(label->TextColor(), label->TextSize());
      QFont font = c.font();
      font.setBold(classical);
      c.setFont(font);
      const QFontMetricsF metrics(font, c.device());
      // A written flat ("{b}") is drawn as the flat sign, from a font that has it (the text font
      // has none and merges no other), with the spacing of the rest of the caption.
      QFont flatFont = font;
      flatFont.setFamily(QStringLiteral("DejaVu Sans"));
      flatFont = QFont(flatFont, c.device());
      const QFontMetricsF flatMetrics(flatFont, c.device());
      const QString flatSign = QStringLiteral("\u266D");
      // That font's flat is drawn with hairlines (its stem under half a pixel at a label's size,
      // where it does not reach the label's colour and reads far lighter than the caption): its
      // outline is stroked as well, with a pen that brings its stem near the caption's weight, and
      // a pen's width of room is added on either side (it inks half of it).
      const QPaintDevice* device = c.device();
      const double em =
          flatFont.pointSizeF() * (device && device->logicalDpiY() > 0 ? device->logicalDpiY() : 96) / 72.0;
      const double flatPen = (classical ? 0.1 : 0.06) * em;
      const QStringList pieces = AccidentalSignsForDisplay(label->Caption(), u"{b}").split(QStringLiteral("{b}"));
      // Into a path (the flats' outlines into a path of their own, aFlats), or (painting straight)
      // as texts onto the canvas in the fill colour.
      auto addCaption = [&](QPainterPath* aPath, QPainterPath* aFlats, double aX, double aBaseline,
                            bool aAsText = false) {
        double at = aX;
        auto piece = [&](const QFont& aFont, const QString& aText, QPainterPath* aOutline) {
          if (aPath)
            aPath->addText(at, aBaseline, aFont, aText);
          if (aOutline)
            aOutline->addText(at, aBaseline, aFont, aText);
          if (aAsText) {
            c.setFont(aFont);
            c.drawText(QPointF(at, aBaseline), aText);
          }
        };
        for (qsizetype i = 0; i < pieces.size(); ++i) {
          if (i > 0) {
            at += flatPen;
            piece(flatFont, flatSign, aFlats);
            at += flatMetrics.horizontalAdvance(flatSign) + flatPen;
          }
          piece(font, pieces[i], nullptr);
          at += metrics.horizontalAdvance(pieces[i]);
        }
        return at - aX;
      };
      const double h = metrics.height();
      const double w = addCaption(nullptr, nullptr, 0, 0);
      const tRect row0 = stave.RowRects[0];
      double x = row0.Left + GetScaled(15);
      double y = 0;
      if (pass == tStaveVoiceType::svtChords) {
        y = sheet.GetRowRectMarkingChordsShowRect(0, 0).Top + 0.5 * fLineHeight;
      } else {
        int gap = GetScaled(170);
        if (stave.ClefType() == tClefType::ctF || stave.ClefType() == tClefType::ctC)
          gap = GetScaled(50);
        else if (stave.ClefType() == tClefType::ctPercussionLine)
          gap = int(std::nearbyint(3.5 * fLineHeight)) + (stave.HasTuplets ? GetScaled(220) : 0);
        // Clear of what the first row draws by a clearance: at the bare stave's gap or, where
        // something stands there, the lowest free height above it up to the stave above's lines
        // (or the score's top); ExpandStaffMargins makes room for that in the stave's own
        // margin. Where no height is free, the first free place to the right.
        const double lowest = row0.Top - (gap + h);
        const double clearance = StaveLabelClearance();
        double highest = 0;
        for (int above = 0; above < s; ++above)
          if (!staves[above]->RowRects.empty())
            highest = std::max<double>(highest, staves[above]->RowRects[0].Bottom + clearance);
        if (!obstacles)
          obstacles = StaveLabelObstacles();
        std::vector<tRect> boxes = *obstacles;
        std::erase_if(boxes, [&](const tRect& aBox) {
          return aBox.Bottom + clearance <= highest || aBox.Top - clearance >= lowest + h;
        });
        auto isFree = [&](double aX, double aY) {
          for (const tRect& box : boxes)
            if (box.Right + clearance > aX && box.Left - clearance < aX + w && box.Bottom + clearance > aY &&
                box.Top - clearance < aY + h)
              return false;
          return true;
        };
        std::vector<double> heights{lowest};
        for (const tRect& box : boxes) {
          heights.push_back(box.Top - clearance - h);
          heights.push_back(box.Bottom + clearance);
        }
        std::erase_if(heights, [&](double aY) { return aY > lowest || aY < highest; });
        std::sort(heights.begin(), heights.end(), std::greater<double>());
        std::vector<double> lefts{x};
        for (const tRect& box : boxes)
          if (box.Right + clearance > x)
            lefts.push_back(box.Right + clearance);
        std::sort(lefts.begin(), lefts.end());
        y = lowest;
        bool placed = false;
        for (const double left : lefts) {
          for (const double height : heights)
            if (isFree(left, height)) {
              x = left;
              y = height;
              placed = true;
              break;
            }
          if (placed)
            break;
        }
      }
      if (label->Framed())
        label->DrawFrame(c);
      QPainterPath text;
      QPainterPath flats;
      addCaption(&text, &flats, x, y + metrics.ascent());
      if (fPaintingStraight) {
        // A recording device sees the caption as texts.
        c.save();
        c.setPen(QPen(c.brush().color()));
        addCaption(nullptr, nullptr, x, y + metrics.ascent(), true);
        c.restore();
      } else
        c.fillPath(text, c.brush());
      QRectF ink = text.boundingRect();
      if (!flats.isEmpty()) {
        c.strokePath(flats, QPen(c.brush().color(), flatPen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        ink = ink.united(flats.boundingRect().adjusted(-flatPen / 2, -flatPen / 2, flatPen / 2, flatPen / 2));
      }
      Place(tPlacedKind::pkText, ink);
      fTTF->EndDrawText();
    }
  }
}

void tInstStaff::DrawSwingMarking()
{
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr || fTargetCanvas == nullptr || !fTTF || voices->EvaluatedVoiceIsChords())
    return;
  const tSystem& staves = voices->SheetParams().Staves();
  if (staves.Count() == 0 || staves[0]->RowRects.empty())
    return;
  QPainter& c = *fTargetCanvas;
  const int small = std::max(4, GetScaled(50));
  fTTF->SetLineheight(small);
  auto sc = [small](int aPercent) { return (aPercent * small + 50) / 100; };
  double x = staves[0]->RowRects[0].Left + 2 * fLineHeight;
  const double y = 6 * small - FrameRects().frClient.Top;
  SetFillColor(c, cColorBlack);
  tNote note;
  note.SetRhythmProperties(tNoteValue::nvQuarter, tNoteType::ntNormal, false);
  note.SetStemDirection(tStemDirection::sdUp);
  auto drawAt = [&](double aX) {
    note.SetXPos(int(aX));
    note.SetYPos(int(y));
    const QPoint offset = fTTF->GetStemStartpointOffsetScaled(tNoteHeadStyle::nsNormal, tStemDirection::sdUp);
    note.SetStemOriginOffset({offset.x(), offset.y()});
    fTTF->DrawFullNote(note, tStemDirection::sdUp, false, tNoteHeadStyle::nsNormal);
    return note.StemOrigin().X;
  };
  // Two beamed eighths = an eighth triplet of a quarter and an eighth.
  const int stemA = drawAt(x);
  x += sc(210);
  const int stemB = drawAt(x);
  auto bar = [&](const QRectF& aBar) {
    FillRect(c, aBar, cColorBlack, 1.0);
    Place(tPlacedKind::pkBeam, aBar);
  };
  bar(QRectF(QPointF(stemA, y - sc(350)), QPointF(stemB + 1, y - sc(300))));
  fTTF->DrawText(x + sc(150), y - sc(140), QStringLiteral("="), cColorBlack, 180);
  x += sc(400);
  const int stemC = drawAt(x);
  const double xC = x;
  x += sc(140);
  drawAt(x);
  fTTF->DrawTieCurve(int(xC - sc(40)), int(x), int(y), tStemDirection::sdDown);
  fTTF->DrawTupletNumber(int(x + sc(30)), int(y - sc(370)), 3);
  x += sc(140);
  const int stemE = drawAt(x);
  bar(QRectF(QPointF(stemC, y - sc(350)), QPointF(stemE + 1, y - sc(300))));
  fTTF->SetLineheight(fLineHeight);
}

bool tInstStaff::PaintTonicTones(int aRowIndex)
{
  // The tonic tones are one chord, the first tone a note of its own; all stand in the brackets.
  struct tInBrackets
  {
    tPlacementLog* Log;
    int Owner;
    explicit tInBrackets(tPlacementLog* aLog) : Log(aLog), Owner(aLog ? aLog->Owner : 0)
    {
      if (Log) {
        Log->InBrackets = true;
        Log->Owner = -1;
      }
    }
    ~tInBrackets()
    {
      if (Log) {
        Log->InBrackets = false;
        Log->Owner = Owner;
      }
    }
  } inBrackets(fPlacements);
  tVoiceListStaff* voices = GetVoices();
  QPainter& c = *fTargetCanvas;
  tSheetParams& sheet = voices->SheetParams();
  const tKey& key = voices->Key();
  const tNoteList& tonics = key.TonicTones();

  tNote* first = nullptr;
  tVoiceStaff* placing = nullptr;
  if (auto* edit = dynamic_cast<tVoiceListEdit*>(voices)) {
    tVoiceEdit* editVoice = edit->EditVoice();
    if (editVoice && editVoice->VisibleFirstTone())
      first = const_cast<tNote*>(editVoice->FirstTone());
    placing = editVoice;
  }
  if (placing == nullptr)
    placing = voices->First();
  std::vector<tNote*> visible;
  for (int i = 0; i < tonics.Count(); ++i)
    if (tNote* note = tonics.Items(i); note && note->GetOption(tNoteOption::opVisible))
      visible.push_back(note);
  if ((visible.empty() && first == nullptr) || placing == nullptr)
    return false;

  const int lh = fLineHeight;
  const int w = fTTF->TonicToneWidth();
  const int shift = int(std::nearbyint(0.7 * w));
  auto* mngr = dynamic_cast<tMngrBase*>(InstrumentManager());
  const bool answered = mngr && mngr->IsAnswered();
  const bool showFirst = first != nullptr && !key.IsPlayingTonicTones() && !answered;
  // From the left: the opening bracket, whose curve bulges left of its ends (so it starts that
  // far in, clear of the clef or key signature), white, the tonic tones' heads (centred on one
  // axis, a whole head wide), then the first tone in a column of its own (its sign with its gap
  // before the head), white and the closing bracket.
  const int bulge = int(std::nearbyint(fTTF->ParenthesisBulge()));
  // The white inside a bracket, from the reach of its stroke (its end point and half its pen).
  const int pen = std::max(2, GetScaled(10));
  const int pad = int(std::nearbyint(std::max(0.35 * lh, 1.5))) + 1 + (pen + 1) / 2;
  const int open = sheet.TonicTonesLeft + bulge;
  auto signWidth = [&](tNote& aNote) {
    const tAccidental& drawn = aNote.DrawnAccidental();
    if (drawn.Code() == 0)
      return 0.0;
    return fTTF->AccidentalInkWidth(drawn.Code()) + (drawn.DrawExtraNatural() ? fTTF->NaturalSignWidth() : 0.0);
  };
  const double sign = showFirst ? signWidth(*first) : 0.0;
  // The tonic tones' own signs stand before their column.
  double tonicSign = 0;
  for (tNote* note : visible)
    tonicSign = std::max(tonicSign, signWidth(*note));
  const int x = open + pad + (tonicSign > 0 ? int(std::nearbyint(tonicSign + 0.2 * lh)) : 0);
  const int centre = x + w / 2;
  // A sign stands 0.2 line heights before the column of the whole heads (before a narrower head
  // by the difference, in line heights, as the renderer places it).
  auto signOffset = [&](const tNote& aNote) {
    const double head = fTTF->GetNoteHeadWidth(aNote.NoteValue(), tNoteHeadStyle::nsNormal, false);
    return float(std::max(0.0, (w - head) / 2 / lh));
  };
  // Without tonic tones the first tone stands alone in the brackets.
  int columnsRight = visible.empty() ? x - int(std::nearbyint(tStaffTruetype::cFirstToneGap * lh)) : x + w;
  tRect area{sheet.TonicTonesLeft, 0, 0, 0};
  bool hasExtent = false;
  auto widen = [&](int aY) {
    area.Top = hasExtent ? std::min(area.Top, aY) : aY;
    area.Bottom = hasExtent ? std::max(area.Bottom, aY) : aY;
    hasExtent = true;
  };

  // The stave: all tonic tones lie on one; without any, the first tone's.
  int staveIndex = -1;
  for (const tNote* note : visible) {
    if (staveIndex < 0)
      staveIndex = note->DestStave();
    else if (note->DestStave() != staveIndex) {
      kvWarnInternal(QStringLiteral("tInstStaff.DrawTonicTones: Expected all tonic tones to be on same stave"));
      break;
    }
  }
  if (staveIndex < 0 && first != nullptr)
    staveIndex = first->DestStave();
  tStave* stave = sheet.Staves().Items(staveIndex);
  if (staveIndex < 0 || stave == nullptr) {
    kvWarnInternal(QStringLiteral("tInstStaff.DrawTonicTones: lStaveIndex<0"));
    return false;
  }
  const tRect staveRow = RowRect(*stave, aRowIndex);

  // Placed outside any bar: the position is kept as the key or voice has it.
  auto place = [&](tNote* aNote, int aX) {
    const tNotePosition kept = aNote->Position();
    aNote->SetBarNum(-1);
    aNote->SetXPos(aX);
    aNote->SetOptions(aNote->Options() - tNoteOptions{tNoteOption::opOffset});
    SetNotePositionRect(aNote, placing);
    // Beside a ledger line the sign ends a clearance before the line's end, which reaches past
    // the head: measured from the line's left end as DrawLedgerLines draws it, and two pixels
    // at least (the sign is drawn at a whole pixel: a pixel and a half left it a pixel or less
    // from the line at zoom 60).
    const int y = aNote->YPos();
    double ledger = 0;
    if (!(staveRow.Top - lh < y && y < staveRow.Bottom + lh - 1)) {
      const double lineLeft = aNote->XPos() -
                              fTTF->GetNoteHeadWidth(aNote->NoteValue(), tNoteHeadStyle::nsNormal, false) / 2 -
                              fTTF->LedgerLineExtension();
      ledger = std::max(0.0, (aNote->NoteRect().Left - lineLeft + std::max(2.0, 0.15 * lh)) / lh - 0.2);
    }
    aNote->SetAccidentalOffset(signOffset(*aNote) + float(ledger));
    aNote->SetPosition(kept);
  };
  auto draw = [&](tNote* aNote) {
    SetFillColor(c, aNote->GetOption(tNoteOption::opSelected) ? cColorSelected : cColorBlack);
    DrawLedgerLines(*aNote, staveRow);
    fTTF->DrawFullNote(*aNote, tStemDirection::sdNone, aNote->IsOnStaveLine(), tNoteHeadStyle::nsNormal);
    SetFillColor(c, cColorBlack);
    widen(aNote->YPos());
  };
  // A tone closer than a line height to an unshifted tone at another height moves right.
  std::vector<const tNote*> unshifted;
  bool anyShifted = false;
  auto avoid = [&](tNote* aNote) {
    for (const tNote* other : unshifted) {
      const int dy = std::abs(other->YPos() - aNote->YPos());
      if (dy != 0 && dy < lh - 1) {
        aNote->SetOption(tNoteOption::opOffset, true);
        aNote->OffsetNote(shift);
        aNote->SetAccidentalOffset(signOffset(*aNote) + 1.2f);
        anyShifted = true;
        return;
      }
    }
    unshifted.push_back(aNote);
  };

  tNote* highlighted = nullptr;
  if (key.IsPlayingTonicTones() &&
      (key.TonicType() == tTonicType::tncAscDesc || key.TonicType() == tTonicType::tncScale))
    for (tNote* note : visible)
      if (note->GetOption(tNoteOption::opSelected))
        highlighted = note;

  bool drewTonic = false;
  tNote* drawLater = nullptr;
  for (tNote* note : visible) {
    place(note, centre);
    avoid(note);
    if (note == highlighted && note != visible.back()) {
      drawLater = note;
      continue;
    }
    draw(note);
    drewTonic = true;
  }
  if (drawLater != nullptr) {
    draw(drawLater);
    drewTonic = true;
  }
  if (anyShifted)
    columnsRight += shift;
  if (showFirst) {
    const int head = int(std::nearbyint(fTTF->GetNoteHeadWidth(first->NoteValue(), tNoteHeadStyle::nsNormal, false)));
    // Its sign 0.2 line heights (two pixels or more) before its own head, beside a ledger line a
    // clearance before the line's end.
    place(first, columnsRight);
    const int y = first->YPos();
    double signGap = std::max(0.2 * lh, 2.0);
    if (!(staveRow.Top - lh < y && y < staveRow.Bottom + lh - 1))
      signGap = std::max(signGap, fTTF->LedgerLineExtension() + std::max(2.0, 0.15 * lh));
    const int firstLeft = columnsRight + int(std::nearbyint(tStaffTruetype::cFirstToneGap * lh)) +
                          (sign > 0 ? int(std::ceil(sign + signGap)) : 0);
    place(first, firstLeft + head / 2);
    first->SetAccidentalOffset(float(signGap / lh - 0.2));
    if (fPlacements)
      fPlacements->Owner = -2;
    draw(first);
    if (fPlacements)
      fPlacements->Owner = -1;
    columnsRight = firstLeft + head;
  }
  area.Right = columnsRight + pad + fTTF->ParenthesisReach();

  if (drewTonic || showFirst) {
    const QPen oldPen = c.pen();
    c.setPen(QPen(QColor::fromRgba(cColorBlack), pen, Qt::SolidLine, Qt::FlatCap));
    fTTF->DrawParenthesis(open, area.Top, area.Bottom, true);
    fTTF->DrawParenthesis(area.Right, area.Top, area.Bottom, false);
    c.setPen(oldPen);
    sheet.SetOption(tSheetParamsOption::soIsShowingTonic, drewTonic);
    sheet.SetOption(tSheetParamsOption::soIsShowingFirstTone, showFirst);
    sheet.SetShowsTonicOnStave(staveIndex);
    stave->SetTonicTonesRect(area);
  } else
    stave->SetTonicTonesRect({});
  return true;
}
