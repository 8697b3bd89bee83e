// The sub-bar range (a stretch of the score that starts and ends inside bars, shown as an orange
// band with a start and an end mark) and the claps drawn at once while the user taps them.
#include "notation/uInstStaff.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "score/uSheet.h"
#include "score/uVoiceGenericItems.h"
#include "score/uVoices.h"
#include "theory/uNote_RealTime.h"

#include <QPainter>

#include <cmath>

namespace {
// Every part of the range uses this one orange, told apart only by the opacity FillBand paints it
// at.
constexpr QRgb cSubBarColor = 0xFFFFA500;

// Round with halves to the even neighbour.
int RoundEven(double aValue)
{
  return int(std::nearbyint(aValue));
}

void FillBand(QPainter& aCanvas, const QRectF& aRect, double aOpacity)
{
  // Saving and restoring keeps the opacity from reaching later drawing.
  aCanvas.save();
  aCanvas.setOpacity(aOpacity);
  aCanvas.fillRect(aRect, QColor::fromRgba(cSubBarColor));
  aCanvas.restore();
}
}  // namespace

void tInstStaff::CalculateSubBarPositions()
{
  // Both marks start invalid, so every early return leaves no range to draw.
  fSubBarPositionStart.SetInvalid();
  fSubBarPositionEnd.SetInvalid();
  tVoiceListStaff* voices = GetVoices();
  if (!GetSubBarPositionEnabled() || voices == nullptr || !voices->HasSubBarPositions())
    return;
  const std::vector<int32_t> taking = voices->GetSubBarEnabledVoices(-1);
  const tNote* start = nullptr;
  const tNote* stop = nullptr;
  // Among the voices that take the range, the start is the earliest first note and the stop the
  // latest last note; indices outside a voice are skipped.
  for (int32_t v : taking) {
    const tVoiceStaff* voice = voices->Items(v);
    const int first = voice->NoteIndexStart();
    const int last = voice->NoteIndexEnd();
    if (first >= 0 && first < voice->Count()) {
      const tNote* note = voice->Items(first);
      if (start == nullptr || note->Position().Compare(start->Position()) < 0)
        start = note;
    }
    if (last >= 0 && last < voice->Count()) {
      const tNote* note = voice->Items(last);
      if (stop == nullptr || note->Position().Compare(stop->Position()) > 0)
        stop = note;
    }
  }
  const tNote* previous = nullptr;
  const tNote* next = nullptr;
  for (int32_t v : taking) {
    const tVoiceStaff* voice = voices->Items(v);
    if (start != nullptr) {
      int i = voice->LastNoteIndexBeforePosition(start->Position());
      // Pickup rests that the voice does not show are passed over, so the start mark does not sit
      // beside an invisible rest.
      while (i >= 0 && voice->Items(i)->GetOption(tNoteOption::opPickupRest) && !voice->ShowPickupRests())
        --i;
      if (i >= 0 && i < voice->Count()) {
        const tNote* note = voice->Items(i);
        if (previous == nullptr || note->Position().Compare(previous->Position()) > 0)
          previous = note;
      }
    }
    if (stop != nullptr) {
      const int i = voice->FirstNoteIndexAfterPosition(stop->Position());
      if (i >= 0 && i < voice->Count()) {
        const tNote* note = voice->Items(i);
        if (next == nullptr || note->Position().Compare(next->Position()) < 0)
          next = note;
      }
    }
  }
  if (start != nullptr) {
    // The start mark sits midway between the previous note's right and the start note's left (100
    // and 131 give 115.5, rounded to 116); with no previous note it sits 15 pixels left of the
    // start note.
    const int x = previous != nullptr ? RoundEven((previous->NoteRect().Right + start->NoteRect().Left) / 2.0)
                                      : start->NoteRect().Left - 15;
    fSubBarPositionStart = tNotePosition::Create(start->BarNum(), x);
  }
  if (stop != nullptr) {
    // Likewise the end mark sits midway to the next note, or 20 pixels right of the stop note when
    // there is none.
    const int x = next != nullptr ? RoundEven((stop->NoteRect().Right + next->NoteRect().Left) / 2.0)
                                  : stop->NoteRect().Right + 20;
    fSubBarPositionEnd = tNotePosition::Create(stop->BarNum(), x);
  }
  std::vector<int32_t> bars;
  // The start and end bars are passed to CalculateClickRects only when they differ; within one bar
  // the list stays empty.
  if (fSubBarPositionStart.BarNum != fSubBarPositionEnd.BarNum)
    bars = {fSubBarPositionStart.BarNum, fSubBarPositionEnd.BarNum};
  for (int32_t v : taking)
    CalculateClickRects(voices->Items(v), bars, 0);
}

void tInstStaff::DrawSubBars()
{
  tVoiceListStaff* voices = GetVoices();
  if (!GetSubBarPositionEnabled() || voices == nullptr || !voices->HasSubBarPositions() ||
      !fSubBarPositionStart.IsValid() || !fSubBarPositionEnd.IsValid())
    return;
  // Only a range spanning more than one bar is drawn; a range inside a single bar draws nothing
  // here.
  if (fSubBarPositionEnd.BarNum > fSubBarPositionStart.BarNum)
    for (int bar = fSubBarPositionStart.BarNum; bar <= fSubBarPositionEnd.BarNum; ++bar)
      if (BarInPaint(bar))
        DrawSubBar(bar);
}

void tInstStaff::DrawSubBar(int aBarNum)
{
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr || fTargetCanvas == nullptr)
    return;
  const tSheetParams& sheet = voices->SheetParams();
  const tStaffBars& bars = sheet.Bars();
  if (aBarNum < 0 || aBarNum >= bars.Count()) {
    kvWarnInternal(OSFormat("tInstStaff.DrawSubBar: BarNum:%d Bars:%d", {aBarNum, bars.Count()}));
    return;
  }
  const tStaffBar& bar = bars[aBarNum];
  const int row = bar.RowIndex;
  if (row < 0 || row >= int(sheet.SystemRowRects.size()))
    return;
  const tRect& rowRect = sheet.SystemRowRects[size_t(row)];
  // The edge strips are a tenth of the line height plus one: a line height of 20 gives 3 pixels.
  const int t = fLineHeight / 10 + 1;
  const bool isStart = aBarNum == fSubBarPositionStart.BarNum;
  // isEnd excludes the start bar, which DrawSubBars guarantees differs from the end bar.
  const bool isEnd = !isStart && aBarNum == fSubBarPositionEnd.BarNum;
  const double top = rowRect.Top;
  const double bottom = rowRect.Bottom - 5;
  double left = bar.BarRect().Left;
  double right = bar.BarRect().Right - t;
  if (isStart)
    left = fSubBarPositionStart.PositionInBar;
  if (isEnd)
    right = fSubBarPositionEnd.PositionInBar;
  QPainter& c = *fTargetCanvas;
  // Only the start and end bars get the faint fill and a vertical mark; middle bars get just the
  // top and bottom strips.
  if (isStart || isEnd) {
    FillBand(c, QRectF(QPointF(left, top), QPointF(right, bottom)), 0.05);
    const bool dragged = (isStart && fIsSubBarMouseDownMode == tIsSubBarMouseDownMode::smdStartBar) ||
                         (isEnd && fIsSubBarMouseDownMode == tIsSubBarMouseDownMode::smdEndBar);
    // The mark grows by one pixel while it is being dragged: a line height of 20 gives 4, or 5
    // when dragged.
    const int thickness = fLineHeight / 10 + (dragged ? 3 : 2);
    const double x = isStart ? left : right;
    FillBand(c, QRectF(QPointF(x - thickness / 2.0, top + 1), QPointF(x + thickness / 2.0, bottom - 1)), 1.0);
  }
  FillBand(c, QRectF(QPointF(left, top), QPointF(right, top + t)), 0.2);
  FillBand(c, QRectF(QPointF(left, bottom - t), QPointF(right, bottom)), 0.2);
}

// ---------------------------------------------------------------------------------------------
// Claps drawn at once

void tInstStaff::DrawClapOnBitmap(const tClap& aClap)
{
  // Draws the clap straight into the buffer bitmap through a temporary canvas and restores the
  // previous target, so the clap shows before the next full paint.
  if (QPainter canvas; BeginBufferCanvas(canvas)) {
    QPainter* previous = fTargetCanvas;
    SetTargetCanvas(&canvas);
    DrawClap(aClap);
    SetTargetCanvas(previous);
  }
  // The clap's area is invalidated even when the buffer canvas could not be begun.
  update(BitmapToControlRect(aClap.ClapRect()));
}

void tInstStaff::DrawClapNow(tVoiceItemClapList& aClapList)
{
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr)
    return;
  // CalculateClap is asked with -1; a null result draws nothing.
  const tClap* clap = aClapList.CalculateClap(-1, voices->SheetParams());
  if (clap == nullptr)
    return;
  DrawClapOnBitmap(*clap);
}

void tInstStaff::DrawClapRelease(tVoiceItemClapList& aClapList)
{
  tVoiceListStaff* voices = GetVoices();
  const tListOfClaps& claps = aClapList.ListOfClaps();
  // An empty list has no last clap to finish.
  if (voices == nullptr || claps.Count() == 0 || claps[claps.Count() - 1].NotationEndNoteIndex < 0)
    return;
  const tClap* clap = aClapList.CalculateClap(-1, voices->SheetParams());
  if (clap == nullptr)
    return;
  DrawClapOnBitmap(*clap);
  // Besides the clap itself, the area of its end is repainted.
  update(BitmapToControlRect(clap->ClapEndRect()));
}
