// What the staff placed: a paint of the whole score with a placement log installed (see
// glyphs/uPlacements.h), and the rooms the notes get.

#include "notation/uInstStaff.h"
#include "notation/uInstStaff_Paint_Internal.h"

#include "score/uVoiceEditable.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

void tInstStaff::Place(tPlacedKind aKind, const QRectF& aBox)
{
  if (fPlacements && fTargetCanvas)
    fPlacements->Add(aKind, fTargetCanvas->transform().mapRect(aBox));
}

void tInstStaff::PlaceAsOne(tPlacedKind aKind, const std::function<void()>& aDraw)
{
  if (fPlacements == nullptr) {
    aDraw();
    return;
  }
  // The pieces go to a log of their own; the log gets the box around them.
  tPlacementLog* const log = fPlacements;
  tPlacementLog pieces;
  struct tRestore
  {
    tInstStaff& Staff;
    tPlacementLog* Log;
    ~tRestore()
    {
      Staff.fPlacements = Log;
      if (Staff.fTTF)
        Staff.fTTF->SetPlacementLog(Log);
    }
  } restore{*this, log};
  fPlacements = &pieces;
  if (fTTF)
    fTTF->SetPlacementLog(&pieces);
  aDraw();
  QRectF box;
  for (const tPlacedItem& item : pieces.Items)
    box |= item.Box;
  const tPlaceOwned own(log);
  log->Add(aKind, box);
}

QRectF tInstStaff::LineBox(QPointF aFrom, QPointF aTo, double aThickness)
{
  const double h = aThickness / 2;
  if (aFrom.y() == aTo.y())
    return QRectF(QPointF(std::min(aFrom.x(), aTo.x()), aFrom.y() - h),
                  QPointF(std::max(aFrom.x(), aTo.x()), aFrom.y() + h));
  if (aFrom.x() == aTo.x())
    return QRectF(QPointF(aFrom.x() - h, std::min(aFrom.y(), aTo.y())),
                  QPointF(aFrom.x() + h, std::max(aFrom.y(), aTo.y())));
  return QRectF(aFrom, aTo).normalized().adjusted(-h, -h, h, h);
}

tPlacementLog tInstStaff::RecordPlacements(QImage* aPicture)
{
  tPlacementLog log;
  if (GetVoices() == nullptr || fTargetCanvas != nullptr)
    return log;
  RunLayout();
  log.LineHeight = fLineHeight;
  const int width = std::max(1, fOffscreenBitmap.width());
  // Without a picture the drawing goes to a canvas of one pixel row: it is clipped away, and
  // only what is recorded stays.
  QImage scratch;
  QImage& image = aPicture ? *aPicture : scratch;
  image = QImage(width, aPicture ? std::max(1, fScoreHeight) : 1, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  {
    QPainter canvas(&image);
    struct tInstalled
    {
      tInstStaff& Staff;
      ~tInstalled()
      {
        Staff.fPlacements = nullptr;
        if (Staff.fTTF)
          Staff.fTTF->SetPlacementLog(nullptr);
      }
    } installed{*this};
    fPlacements = &log;
    if (fTTF)
      fTTF->SetPlacementLog(&log);
    PaintRows(canvas, 0, std::max(1, fScoreHeight));
  }
  RecordSpans(log);
  return log;
}

void tInstStaff::RecordSpans(tPlacementLog& aLog)
{
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr)
    return;
  const tSheetParams& sheet = voices->SheetParams();
  const tStaffBars& bars = sheet.Bars();
  tVoiceListBase& visible = voices->VisibleItems();
  for (int v = 0; v < visible.Count(); ++v) {
    tVoiceStaff* voice = visible.Items(v);
    if (voice->HideNotes() || voice->IsLeadSheetChordVoice())
      continue;
    // One place per time position (the tones of a chord share it), in time order.
    std::map<int32_t, const tNote*> places;
    for (int i = 0; i < voice->Count(); ++i) {
      const tNote* note = voice->Items(i);
      if (note == nullptr || note->BarNum() < 0 || note->BarNum() >= bars.Count())
        continue;
      places.emplace(voice->GetNoteAbsolutePosition(i), note);
    }
    const tNote* previous = nullptr;
    for (const auto& [position, note] : places) {
      // Within a bar: the room before a bar line holds the bar's margins besides the note's own.
      if (previous != nullptr && previous->BarNum() == note->BarNum()) {
        const int row = bars[previous->BarNum()].RowIndex;
        aLog.Spans.push_back(
            {row, v, previous->BarNum(), double(previous->XPos()), double(note->XPos()), previous->Length()});
      }
      previous = note;
    }
  }
  // The cursor's stave (the one being entered, else the one the cursor follows) and where the
  // next note goes.
  if (GetPlayCursorRect().IsEmpty())
    return;
  tVoiceStaff* selected = GetSelectedVoice();
  if (selected == nullptr || !selected->Visible()) {
    selected = voices->EvaluatedVoiceFirst();
    if (selected == nullptr || !selected->Visible())
      selected = voices->GetVisibleRealVoiceFirst(false);
  }
  if (selected == nullptr)
    return;
  const tStave* stave = sheet.Staves().Items(selected->StaffDestStave());
  if (stave == nullptr || stave->RowRects.empty())
    return;
  tPlacedCursor cursor;
  // The stave's lines in the cursor's row.
  const tRectF mark = GetPlayCursorRect();
  size_t row = 0;
  for (size_t r = 0; r < stave->RowRects.size(); ++r)
    if (stave->RowRects[r].Top <= mark.Bottom)
      row = r;
  tRect lines = stave->RowRects[row];
  // A grand staff's two staves are entered as one.
  const int index = selected->StaffDestStave();
  if (const tStave* lower = sheet.Staves().Items(index + 1);
      stave->GroupType() == tStaveGroupType::sgtGrandStaffBegin && lower != nullptr && row < lower->RowRects.size())
    lines.Bottom = lower->RowRects[row].Bottom;
  if (const tStave* upper = index > 0 ? sheet.Staves().Items(index - 1) : nullptr;
      stave->GroupType() == tStaveGroupType::sgtGrandStaffEnd && upper != nullptr && row < upper->RowRects.size())
    lines.Top = upper->RowRects[row].Top;
  cursor.EnteredStave = kvStaffPaint::ToQRectF(lines);
  cursor.NextNoteX = std::numeric_limits<double>::quiet_NaN();
  tVoiceEdit* edit = selected->AsVoiceEdit();
  cursor.Entering = IsEntered(selected);
  const int next = cursor.Entering ? edit->GetSelectedItemIndex() : -1;
  if (const tNote* anchor = GetPlayCursorNote(); anchor != nullptr && !cursor.Entering)
    cursor.NextNoteX = anchor->XPos();
  else if (edit != nullptr && next >= 0 && next < edit->Count())
    cursor.NextNoteX = edit->Items(next)->XPos();
  else if (edit != nullptr && edit->Count() == 0 && sheet.Bars().Count() > 0) {
    // The first bar's first place, as the layout puts a note there.
    cursor.NextNoteX = sheet.Bars()[0].BarRect().Left + sheet.BarMarginLeft();
  } else if (edit != nullptr && edit->Count() == 0) {
    // The first note's place: where another visible voice has its first note of the first bar.
    for (int v = 0; v < visible.Count(); ++v) {
      tVoiceStaff* voice = visible.Items(v);
      if (voice == selected || voice->Count() == 0 || voice->IsLeadSheetChordVoice())
        continue;
      const tNote* first = voice->Items(0);
      if (first->BarNum() == 0 && voice->GetNoteAbsolutePosition(0) == 0) {
        cursor.NextNoteX = first->XPos();
        break;
      }
    }
  }
  aLog.Cursors.push_back(cursor);
}
