// The staff's paint pass and what it draws outside staves and notes: background, colours, the
// bar being played, the play cursor, the input cursor's rectangle, the page label and the add-on
// items (claps, pitch curve).

#include "notation/uInstStaff.h"
#include "notation/uInstStaff_Paint_Internal.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "score/uSheet.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceGenericItems.h"
#include "score/uVoices.h"
#include "theory/uKey.h"
#include "theory/uNote_RealTime.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <memory>
#include <limits>

using namespace kvStaffPaint;

namespace {
// Reports an exception of one section of the pass; the pass goes on.
void ReportSection(const QString& aLocation, const std::exception& aException)
{
  OSShowException(tOSMessageType::omtException, aLocation, aException);
}

// Restores the painter and the renderer's binding however PaintRows ends.
struct tRowsCanvas
{
  // The painter the guard restores on exit; PaintRows made save() on it just before building the
  // guard.
  tInstStaff& Staff;
  QPainter& Canvas;
  // The canvas bound to the renderer before PaintRows bound its own; it may be null.
  QPainter* Previous;
  // Runs on every exit from PaintRows, including the early returns after section A and after the
  // notes. It first puts back the earlier target canvas, then pops the save() that was made just
  // before the guard was built.
  ~tRowsCanvas()
  {
    Staff.SetTargetCanvas(Previous);
    Canvas.restore();
  }
};
}  // namespace

// ---------------------------------------------------------------------------------------------
// Colours and small drawing helpers

namespace kvStaffPaint {

// Flat caps make the line end exactly at aFrom and aTo instead of running half a thickness past
// them. The painter's state is restored afterwards, so the caller's pen is unchanged.
void StrokeLine(QPainter& aCanvas, QPointF aFrom, QPointF aTo, double aThickness, tAlphaColor aColor)
{
  QPen pen(QColor::fromRgba(aColor), aThickness, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
  aCanvas.save();
  aCanvas.setPen(pen);
  aCanvas.drawLine(aFrom, aTo);
  aCanvas.restore();
}

// aOpacity multiplies the colour's own alpha, so 0.5 on an opaque colour gives half cover. With no
// pen, nothing is drawn outside aRect.
void FillRect(QPainter& aCanvas, const QRectF& aRect, tAlphaColor aColor, double aOpacity)
{
  aCanvas.save();
  aCanvas.setOpacity(aOpacity);
  aCanvas.setPen(Qt::NoPen);
  aCanvas.setBrush(QColor::fromRgba(aColor));
  aCanvas.drawRect(aRect);
  aCanvas.restore();
}

// Unlike FillRect, this leaves the change on the painter. The brush's other settings are kept, but
// the pattern is forced to solid, so a painter whose brush was NoBrush now fills.
void SetFillColor(QPainter& aCanvas, tAlphaColor aColor)
{
  QBrush brush = aCanvas.brush();
  brush.setStyle(Qt::SolidPattern);
  brush.setColor(QColor::fromRgba(aColor));
  aCanvas.setBrush(brush);
}

// Only the colour changes; the pen's width, style and caps stay as they were.
void SetStrokeColor(QPainter& aCanvas, tAlphaColor aColor)
{
  QPen pen = aCanvas.pen();
  pen.setColor(QColor::fromRgba(aColor));
  aCanvas.setPen(pen);
}

// Reads back the current brush colour in QRgb order (alpha in the top byte), the same form the
// other helpers take.
tAlphaColor FillColor(const QPainter& aCanvas)
{
  return aCanvas.brush().color().rgba();
}

// Builds a throwaway label with an empty caption only to ask it for the text colour of aStyle. The
// style-to-colour mapping therefore stays inside tLabelBase.
tAlphaColor AnswerColour(tLabelStyle aStyle)
{
  tLabelBase label{QString()};
  label.SetStyle(aStyle);
  return label.TextColor();
}

// Converts edges into origin and size: Left 10, Right 30, Top 5, Bottom 25 gives QRectF(10, 5, 20,
// 20).
QRectF ToQRectF(const tRect& aRect)
{
  return QRectF(aRect.Left, aRect.Top, aRect.Right - aRect.Left, aRect.Bottom - aRect.Top);
}

QRectF ToQRectF(const tRectF& aRect)
{
  return QRectF(aRect.Left, aRect.Top, aRect.Right - aRect.Left, aRect.Bottom - aRect.Top);
}

}  // namespace kvStaffPaint

// The checks run in priority order: grayed or hovered wins over dragged, dragged over selected,
// selected over preselected. For example, a selected note under the mouse is drawn grayed.
tAlphaColor tInstStaff::NoteColor(const tNote& aNote)
{
  if (aNote.GetOption(tNoteOption::opGrayed) || aNote.GetOption(tNoteOption::opHovered))
    return cColorGrayed;
  if (aNote.GetOption(tNoteOption::opDragNote))
    return cColorDragged;
  if (aNote.GetOption(tNoteOption::opSelected))
    return cColorSelected;
  if (aNote.QuestionRelation() == tQuestionRelation::qrPreselected)
    return cColorPreselected;
  return cColorBlack;
}

// Uses the same order as NoteColor but without the drag state, so a rest being dragged takes its
// selected or preselected colour.
tAlphaColor tInstStaff::RestColor(const tNote& aNote)
{
  if (aNote.GetOption(tNoteOption::opGrayed) || aNote.GetOption(tNoteOption::opHovered))
    return cColorGrayed;
  if (aNote.GetOption(tNoteOption::opSelected))
    return cColorSelected;
  if (aNote.QuestionRelation() == tQuestionRelation::qrPreselected)
    return cColorPreselected;
  return cColorBlack;
}

// Only black or grayed can be set here. Fill and stroke are chosen independently, and nothing
// happens while no canvas is bound.
void tInstStaff::SetDrawColor(bool aGrayed, bool aFill, bool aStroke)
{
  if (fTargetCanvas == nullptr)
    return;
  const tAlphaColor color = aGrayed ? cColorGrayed : cColorBlack;
  if (aFill)
    SetFillColor(*fTargetCanvas, color);
  if (aStroke)
    SetStrokeColor(*fTargetCanvas, color);
}

// Used to erase a rectangle: the hidden play cursor and the hidden bar-playing mark both repaint
// the background over their own area through this.
void tInstStaff::DrawBackground(const QRectF& aRect)
{
  if (fTargetCanvas == nullptr)
    return;
  // Opaque white under the artwork, which may be transparent or missing.
  FillRect(*fTargetCanvas, aRect, 0xFFFFFFFF, 1.0);
  if (fStaffFrames)
    fStaffFrames->DrawStaffBackground(fTargetCanvas, aRect);
}

// The new renderer is given the current line height at once. Passing null leaves no renderer, and
// the text drawing in this pass checks fTTF before using it.
void tInstStaff::ReplaceTTF(std::unique_ptr<tStaffTruetype> aTTF)
{
  fTTF = std::move(aTTF);
  if (fTTF)
    fTTF->SetLineheight(fLineHeight);
}

// ---------------------------------------------------------------------------------------------
// The pass

bool tInstStaff::RunLayout()
{
  // Returns true when the drawing was prepared again, which tells the callers the buffer content
  // is out of date.
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr)
    return false;
  const bool pending = fCalcNeeded != tCalcNeeded::cnNone;
  // The first step needs at least one stave and the second also needs bars. A sheet with staves
  // but no bars therefore gets one step, and an empty sheet gets none.
  if (pending) {
    const tSheetParams& sheet = voices->SheetParams();
    if (sheet.Staves().Count() > 0)
      DoRecalculateStep();
    if (sheet.Staves().Count() > 0 && sheet.Bars().Count() > 0)
      DoRecalculateStep();
    // Cleared whatever steps ran, so an empty sheet is not recalculated again on every paint.
    SetCalcNeeded(tCalcNeeded::cnNone);
  }
  // A layout made outside a paint (a caller running the stages itself, or this pass for a
  // measurement) has not been drawn yet either: the drawing follows whatever layout is new.
  const bool changed = pending || !fDrawingPrepared;
  if (changed) {
    PrepareDrawing();
    // Marks the buffer stale so SyncBuffer redraws from the new layout.
    fBufferStale = true;
  }
  return changed;
}

void tInstStaff::PrepareDrawing()
{
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr)
    return;
  // Set before anything that can fail or return early. A preparation that throws or meets an empty
  // sheet still counts as done, and RunLayout will not prepare again until a calculation is
  // pending.
  fDrawingPrepared = true;
  try {
    CalculateStaveMarkings();
    const tSheetParams& sheet = voices->SheetParams();
    if (sheet.Staves().Count() == 0 || sheet.Bars().Count() == 0)
      return;
    // All notes are arranged only once while fNotesArranged stays true. Beams, in contrast, are
    // arranged again on every preparation for each visible voice whose notes are shown.
    if (!fNotesArranged) {
      fNotesArranged = true;
      ArrangeAllNotes();
      // The labels below the last row are now placed: the score's height covers them.
      FitScoreHeight(fToolbarFloatingPosition);
      CalculateVisibleRows();
    }
    tVoiceListBase& visible = voices->VisibleItems();
    // v is the index in the visible list; DrawBeams and the other per-voice drawing in PaintRows
    // use the same index.
    for (int v = 0; v < visible.Count(); ++v)
      if (!visible.Items(v)->HideNotes())
        ArrangeBeams(v);
  } catch (const std::exception& e) {
    // The location names PaintToOffscreenBmp because RunLayout reaches this from there.
    ReportSection(QStringLiteral("tInstStaff.PaintToOffscreenBmp - layout"), e);
  }
}

void tInstStaff::PaintToOffscreenBmp(const QRectF& /*aClientRect*/)
{
  if (GetVoices() == nullptr)
    return;
  // A zoom change alters the layout, so when auto-zoom reports a change the layout is run again
  // before painting.
  if (RunLayout()) {
    if (fDoAutoZoom && DoAutoZoom2rows())
      RunLayout();
    fBufferStale = true;
  }
  if (fScrollLowestStaves)
    DoScrollLowestStavesIntoView();
  // A false result means there is no buffer to paint into, so nothing is drawn.
  if (!SyncBuffer())
    return;
  int top = fBufferTop;
  int bottom = fBufferTop + fOffscreenBitmap.height();
  // Worked example: scale 2, viewport top 100, client top 10, exposed top 20, height 5. Then top =
  // floor(100 + 2·10) = 120 and bottom = ceil(100 + 2·15) = 130. Both are then clamped to the
  // buffer's own span.
  if (fExposed.isValid()) {
    // The exposed part of the client in score pixels (whole pixel rows around it).
    const double scale = StaffScreenScale();
    const tRect& client = FrameRects().frClient;
    top = std::max(top, int(std::floor(fViewportTop + scale * (fExposed.top() - client.Top))));
    bottom = std::min(bottom, int(std::ceil(fViewportTop + scale * (fExposed.top() + fExposed.height() - client.Top))));
  }
  PaintBuffer(top, bottom);
}

// Unlike PaintToOffscreenBmp, this repaints the whole buffer even when the layout did not change,
// and it does no auto-zoom.
void tInstStaff::PaintStaff(const QRectF& /*aClientRect*/)
{
  if (GetVoices() == nullptr)
    return;
  RunLayout();
  if (fScrollLowestStaves)
    DoScrollLowestStavesIntoView();
  fBufferStale = true;
  if (SyncBuffer())
    PaintBuffer(fBufferTop, fBufferTop + fOffscreenBitmap.height());
}

// Draws the score rows that touch the band of score pixels from aTop up to aBottom. Each section
// has its own handler, so a failure in one section does not stop the later ones.
void tInstStaff::PaintRows(QPainter& aCanvas, int aTop, int aBottom)
{
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr || aBottom <= aTop)
    return;
  tSheetParams& sheet = voices->SheetParams();
  const bool hasStaves = sheet.Staves().Count() > 0;
  aCanvas.save();
  tRowsCanvas guard{*this, aCanvas, fTargetCanvas};
  const int width = fOffscreenBitmap.width();

  // The rows whose drawing may reach into the band: a row's content keeps within its rectangle
  // (margins included) but for bar numbers and marks that stand a little above or below it.
  const int slack = 6 * fLineHeight;
  int first = 0;
  int last = -1;
  // The smaller count keeps the loop inside SystemRowRects when it holds fewer rectangles than
  // there are rows.
  const int rowCount = std::min(sheet.RowCount(), int(sheet.SystemRowRects.size()));
  // This takes the rows as ordered top to bottom. first ends one past the last row lying wholly
  // above the band. last is the last row starting before the band's bottom plus the slack. If no
  // row qualifies, last stays -1 and the row loops below do not run.
  for (int r = 0; r < rowCount; ++r) {
    const tRect& row = sheet.SystemRowRects[size_t(r)];
    if (row.Bottom + slack <= aTop)
      first = r + 1;
    else if (row.Top - slack < aBottom)
      last = r;
  }
  // Saves the four paint-range fields and writes them back on exit. NoteInPaint, BarInPaint and
  // DrawClaps see the narrowed range only while this pass runs.
  struct tRange
  {
    tInstStaff& Staff;
    int First, Last, Top, Bottom;
    ~tRange()
    {
      Staff.fPaintRowFirst = First;
      Staff.fPaintRowLast = Last;
      Staff.fPaintTop = Top;
      Staff.fPaintBottom = Bottom;
    }
  } range{*this, fPaintRowFirst, fPaintRowLast, fPaintTop, fPaintBottom};
  fPaintRowFirst = first;
  fPaintRowLast = last;
  // The band is widened by the slack on both sides, so claps and other items near the edge are
  // still drawn.
  fPaintTop = aTop - slack;
  fPaintBottom = aBottom + slack;

  // Section A: the background of the band; the artwork's tiles stay anchored at the score's top.
  try {
    // Only the band's vertical limits clip. The horizontal span of three widths, starting one
    // width to the left, leaves alone any drawing that spills sideways.
    aCanvas.setClipRect(QRect(-width, aTop, 3 * std::max(width, 1), aBottom - aTop), Qt::IntersectClip);
    aCanvas.setRenderHint(QPainter::Antialiasing);
    aCanvas.setRenderHint(QPainter::TextAntialiasing);
    aCanvas.setBrush(QBrush(Qt::black));
    aCanvas.setPen(QPen(Qt::black, 1));
    SetTargetCanvas(&aCanvas);
    FillRect(aCanvas, QRectF(0, aTop, width, aBottom - aTop), 0xFFFFFFFF, 1.0);
    if (fStaffFrames) {
      const int tile = int(fStaffFrames->StaffBackground().deviceIndependentSize().height());
      // Aligns the tiles to multiples of the tile height from 0. With a tile of 64 and aTop 150,
      // the first tile starts at 128; with aTop -10 it starts at -64, because the double modulo
      // keeps the remainder non-negative.
      const int tileTop = tile > 0 ? aTop - ((aTop % tile) + tile) % tile : aTop;
      fStaffFrames->DrawStaffBackground(&aCanvas, QRectF(0, tileTop, width, aBottom - tileTop));
    }
  } catch (const std::exception& e) {
    ReportSection(QStringLiteral("tInstStaff.PaintToOffscreenBmp - section A:"), e);
    // Without the background and canvas set up, the rest of the pass is skipped; both guards still
    // restore their state.
    return;
  }
  QPainter& c = aCanvas;

  if (hasStaves) {
    try {
      SetFillColor(c, cColorBlack);
      for (int r = first; r <= last; ++r) {
        DrawStaffLines(r);
        DrawBrackets(r);
        DrawClefs(r);
        DrawStaveMarkings(r);
        DrawKeySignature(r, voices->Key());
        DrawTimeSignatures(r);
        // Drawn for every row but the first. The number is the row's first bar counted from 1,
        // placed at the left system margin four line heights above the first stave's rectangle for
        // that row.
        if (fShowBarNumbers && r > 0 && fTTF) {
          const tStave* stave = sheet.Staves().Items(0);
          const tPlaceOwned number(fPlacements);
          if (stave && r < int(stave->RowRects.size()))
            fTTF->DrawText(sheet.SystemMargins().Left, stave->RowRects[size_t(r)].Top - 4 * fLineHeight,
                           QString::number(sheet.Bars().GetFirstBarInRow(r) + 1), cColorBlack, 180);
        }
      }
      DrawTonicTones(0);
      DrawStaveLabels();
      if (voices->Swing8th())
        PlaceAsOne(tPlacedKind::pkText, [this] { DrawSwingMarking(); });
    } catch (const std::exception& e) {
      ReportSection(QStringLiteral("tInstStaff.PaintToOffscreenBmp - staff:"), e);
    }
  }

  const bool hasBars = sheet.Bars().Count() > 0;
  if (hasBars && hasStaves) {
    try {
      tVoiceStaff* selected = GetSelectedVoice();
      using enum tNoteToolbarState;
      // The toolbar states in which the input cursor may be shown; in any other state it is left
      // out.
      const bool toolbarAllows = fNoteToolbarState == ntsNormal || fNoteToolbarState == ntsNoNote ||
                                 fNoteToolbarState == ntsRest || fNoteToolbarState == ntsTie ||
                                 fNoteToolbarState == ntsEraser;
      if (selected && selected->Visible() && toolbarAllows && !fSelectedVoiceSelectedItemMode && fStaffFrames) {
        // Only an editable voice has an input cursor. The cursor uses a rectangle computed and
        // cached outside this pass.
        if (auto* edit = dynamic_cast<tVoiceEdit*>(selected); edit && edit->GetInputCursorVisible())
          fStaffFrames->DrawInputCursor(&c, ToQRectF(fCachedInputCursorRect));
      }
      // The accidentals are centred on the dragged note. They appear only when its tone is more
      // than 20 below the highest tone: with a highest tone of 80, tone 59 shows them but tone 60
      // does not.
      if (tNote* drag = HoverTone()) {
        if (!tNote::IsSaneNote(drag))
          kvWarnInternal(QStringLiteral("tInstStaff.PaintToOffscreenBmp: DragTone is insane"));
        else if (fMouseControlsAccidentals && MouseEntered() && GetDragState() == tDragState::dsDragOn &&
                 drag->Tone() > 0 && GetHighestTone() - drag->Tone() > 20 && fStaffFrames)
          fStaffFrames->DrawMouseAccidentals(&c, (drag->NoteRect().Left + drag->NoteRect().Right) / 2, 0);
      }
    } catch (const std::exception& e) {
      ReportSection(QStringLiteral("tInstStaff.PaintToOffscreenBmp - section B"), e);
    }

    // Notes: an insane note ends the drawing.
    if (!DrawNotesAtTimePositions())
      return;
    try {
      tVoiceListBase& visible = voices->VisibleItems();
      for (int v = 0; v < visible.Count(); ++v) {
        tVoiceStaff* voice = visible.Items(v);
        if (voice->HideNotes())
          continue;
        DrawBeams(v);
        DrawTuplets(v);
        DrawTies(v);
        DrawRests(v);
        // Tone steps are drawn only for voices that ask for them; beams, tuplets, ties and rests
        // are drawn for every voice whose notes are shown.
        if (voice->StaffToneSteps())
          DrawToneSteps(v);
      }
      DrawBarLines();
      DrawSubBars();
    } catch (const std::exception& e) {
      ReportSection(QStringLiteral("tInstStaff.PaintToOffscreenBmp: Error painting externals"), e);
    }
  }

  // This section runs even when the sheet has no staves or bars.
  try {
    DrawPageLabel();
    DrawGenericItems();
    // The play cursor and the bar-playing mark are drawn last, so they lie over everything else in
    // the band.
    DrawPlayCursor(ToQRectF(GetPlayCursorRect()), true);
    DrawBarPlayingLine(fBarPlaying, true);
  } catch (const std::exception& e) {
    ReportSection(QStringLiteral("tInstStaff.PaintToOffscreenBmp - section C"), e);
  }
}

bool tInstStaff::NoteInPaint(const tNote& aNote) const
{
  // A note counts as inside the paint when the row of its bar does.
  return BarInPaint(aNote.BarNum());
}

bool tInstStaff::BarInPaint(int aBarNum) const
{
  // A first row of 0 with the maximum int as last row means the range is unrestricted, so every
  // bar counts.
  if (fPaintRowFirst == 0 && fPaintRowLast == std::numeric_limits<int>::max())
    return true;
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr)
    return true;
  const tStaffBars& bars = voices->SheetParams().Bars();
  // A bar number outside the bar list is treated as row 0.
  return RowInPaint(aBarNum >= 0 && aBarNum < bars.Count() ? int(bars[aBarNum].RowIndex) : 0);
}

// ---------------------------------------------------------------------------------------------
// Bar being played, play cursor, input cursor

void tInstStaff::DrawBarPlayingLine(int aBarNum, bool aVisible)
{
  try {
    tVoiceListStaff* voices = GetVoices();
    if (voices == nullptr || fTargetCanvas == nullptr)
      return;
    const tSheetParams& sheet = voices->SheetParams();
    // Nothing is drawn or erased unless the sheet shows the bar being played.
    if (!sheet.GetOption(tSheetParamsOption::soShowBarPlaying))
      return;
    // When bar lines are hidden, bar numbers past the last bar are accepted, and GetBarPlayingRect
    // is told so through allowAbove.
    const bool allowAbove = !sheet.GetOption(tSheetParamsOption::soShowBarlines);
    if (aBarNum < 0 || (!allowAbove && aBarNum >= sheet.Bars().Count()))
      return;
    const tRectF rect = sheet.GetBarPlayingRect(aBarNum, allowAbove);
    if (rect.IsEmpty())
      return;
    // Showing fills the rectangle at full opacity; hiding paints the background over the same
    // rectangle.
    if (aVisible)
      FillRect(*fTargetCanvas, ToQRectF(rect), cColorSelected, 1.0);
    else
      DrawBackground(ToQRectF(rect));
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException,
                    OSFormat("tInstStaff.DrawBarPlayingLine: BarNum:%d aVisible:%d", {aBarNum, int(aVisible)}), e);
  }
}

void tInstStaff::DrawPlayCursor(const QRectF& aRect, bool aVisible)
{
  try {
    if (!fPlayCursorEnabled || aRect.isEmpty() || fTargetCanvas == nullptr)
      return;
    QPainter& c = *fTargetCanvas;
    const double x0 = aRect.left();
    // w is half the cursor line's width. Example: line height 10 and space s 6 give w 1. The
    // triangle then spans x0-5 to x0+5 over the bottom 6 pixels, and the line spans x0-1 to x0+1
    // from the top down to bottom-6.
    const double w = 0.1 * fLineHeight;
    const double s = GetPlayCursorSpace(false);
    const QRectF mark(QPointF(x0 - w - 2 * s / 3, aRect.bottom() - s), QPointF(x0 + w + 2 * s / 3, aRect.bottom()));
    const QRectF line(QPointF(x0 - w, aRect.top()), QPointF(x0 + w, aRect.bottom() - s));
    if (aVisible) {
      // The vertical line is drawn only in set mode; otherwise only the triangle shows.
      if (PlayCursorSetMode())
        FillRect(c, line, 0x7F4169E1, 1.0);
      QPainterPath triangle;
      triangle.moveTo(mark.bottomLeft());
      triangle.lineTo(mark.bottomRight());
      triangle.lineTo(x0, mark.top());
      triangle.closeSubpath();
      c.save();
      c.setOpacity(1);
      c.setPen(Qt::NoPen);
      c.setBrush(QColor::fromRgba(cColorSelected));
      c.drawPath(triangle);
      c.restore();
      // Only the triangle is placed; the line is not.
      Place(tPlacedKind::pkCursor, mark);
    } else {
      // Hiding erases both areas, whichever of them was drawn.
      DrawBackground(mark);
      DrawBackground(line);
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException,
                    OSFormat("tInstStaff.DrawPlayCursor: Visible:%d Location:(%d,%d)",
                             {int(aVisible), int(aRect.left()), int(aRect.bottom())}),
                    e);
  }
}

// ---------------------------------------------------------------------------------------------
// Page label and add-on items

void tInstStaff::DrawPageLabel()
{
  tLabelPage* label = PageLabel();
  // An empty caption draws nothing at all, not even the frame.
  if (label == nullptr || label->Caption().isEmpty() || fTargetCanvas == nullptr || !fTTF)
    return;
  const tPlaceOwned own(fPlacements);
  // The last argument is true only for the jazz type style.
  label->DoRender(*fTargetCanvas, fLineHeight, fTTFStyle == tTTFStyle::ttJazz);
  if (label->Framed()) {
    label->DrawFrame(*fTargetCanvas);
    Place(tPlacedKind::pkChip, ToQRectF(label->LabelRect()));
  }
  // A framed label's caption is drawn under a muted placement on fPlacements, leaving the chip
  // placed above as the label's area. An unframed caption gets null.
  const tPlaceMuted caption(label->Framed() ? fPlacements : nullptr);
  fTTF->DrawText(label->TextX(), label->TextY(), label->Caption(), label->TextColor(), label->TextSize());
}

void tInstStaff::DrawGenericItems()
{
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr)
    return;
  const tVoiceGenericItemList& items = voices->GenericItemList();
  for (int i = 0; i < items.Count(); ++i) {
    tVoiceGenericItem* item = items.Items(i);
    if (item == nullptr)
      continue;
    // Both the type and CheckItemType must agree before the static_cast is used.
    if (item->ItemType() == tVoiceGenericItemType::vgtClapList &&
        item->CheckItemType(tVoiceGenericItemType::vgtClapList)) {
      // The sheet option gates the list here, and DrawClap also needs fShowClaps, so both must be
      // on for claps to show.
      if (voices->SheetParams().GetOption(tSheetParamsOption::soShowClaps))
        DrawClaps(static_cast<tVoiceItemClapList*>(item)->ListOfClaps());
    } else if (item->ItemType() == tVoiceGenericItemType::vgtPitchList &&
               item->CheckItemType(tVoiceGenericItemType::vgtPitchList)) {
      if (fShowPitchCurve) {
        auto* pitches = static_cast<tVoiceItemPitchList*>(item);
        // The curve is drawn whole here, never incrementally.
        DrawPitchCurve(*pitches, pitches->ListOfPitch(), false);
      }
    }
  }
}

void tInstStaff::DrawClaps(const tListOfClaps& aClaps)
{
  try {
    for (int i = 0; i < aClaps.Count(); ++i) {
      const QRectF rect = aClaps[i].ClapRect();
      // Claps lying wholly outside the widened paint band are skipped.
      if (rect.bottom() >= fPaintTop && rect.top() < fPaintBottom)
        DrawClap(aClaps[i]);
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tInstStaff.DrawClaps"), e);
  }
}

void tInstStaff::DrawClap(const tClap& aClap)
{
  if (!fShowClaps || fTargetCanvas == nullptr)
    return;
  QPainter& c = *fTargetCanvas;
  const QRectF rect = aClap.ClapRect();
  // The held bar needs an end note and a clap wider than three times the scaled 30. It is drawn as
  // a band of scaled height 50 at the clap's bottom, from the clap's x position to its right edge,
  // at half opacity.
  if (aClap.NotationEndNoteIndex >= 0 && rect.width() > 3 * GetScaled(30)) {
    const tAlphaColor color = ClapEndColor(aClap.EndPointEvaluation());
    const double top = rect.bottom() - GetScaled(50);
    const QRectF held(QPointF(aClap.Xpos(), top), QPointF(rect.right(), rect.bottom()));
    FillRect(c, held, color, 0.5);
    Place(tPlacedKind::pkClap, held);
    const QRectF end = aClap.ClapEndRect();
    if (!end.isEmpty()) {
      // The end bar stops one pixel short of the end rectangle's right edge.
      const QRectF endBar(QPointF(end.left(), top), QPointF(end.right() - 1, rect.bottom()));
      FillRect(c, endBar, color, 0.5);
      Place(tPlacedKind::pkClap, endBar);
    }
  }
  const tVectorSymbolID symbol = ClapSymbol(aClap.StartPointEvaluation());
  fVectorSymbols->DrawSymbol(c, aClap.Xpos(), rect.bottom() - 1, symbol);
  // The symbol's ink is placed only when a placement list exists.
  if (fPlacements)
    Place(tPlacedKind::pkClap, SymbolInk(symbol, aClap.Xpos(), rect.bottom() - 1, fVectorSymbols->Scaling()));
}

void tInstStaff::DrawPitchCurve(tVoiceItemPitchList& aItem, const tListOfPitch& aList, bool aIncremental)
{
  try {
    tVoiceListStaff* voices = GetVoices();
    if (voices == nullptr) {
      kvWarnInternal(QStringLiteral("tInstStaff.DrawPitchCurve: Voices not assigned"));
      return;
    }
    const tVoiceStaff* related = aItem.RelatedVoice();
    if (related == nullptr || related->Count() == 0 || related->HideNotes() || fTargetCanvas == nullptr)
      return;
    // Each call starts row tracking from row 0, so a first point found on another row does not
    // count as a new row.
    fPitchCurvePreviousRowIndex = 0;
    // A whole curve starts afresh: its first point joins no point of an earlier drawing.
    if (!aIncremental)
      fCurrentPoint = QPointF(std::numeric_limits<double>::quiet_NaN(), 0);
    for (int i = 0; i < aList.Count(); ++i) {
      const tPitchItem& pitch = aList[i];
      if (!pitch.GetOption(tPitchItemOption::pioIsMIDI))
        DrawPitchCurvePoint(aItem, pitch);
      else if (!(i == 0 && aIncremental && aList.Count() > 1))
        DrawPitchCurveSegment(aItem, pitch);
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tInstStaff.DrawPitchCurve"), e);
  }
}

void tInstStaff::DrawPitchCurvePoint(tVoiceItemPitchList& aItem, const tPitchItem& aPitch)
{
  const tSheetParams& sheet = GetVoices()->SheetParams();
  const tVoiceStaff* related = aItem.RelatedVoice();
  const int noteIndex = aPitch.BeginNoteIndex();
  // Each point is first converted from its time and note index to a position on the sheet.
  const double x = aItem.CalculatePitchItemX(aPitch.TimeBeginRelative(), sheet, noteIndex) + 0.5;
  const double y = aItem.CalculatePitchItemY(aPitch, sheet, noteIndex);
  int row = 0;
  if (noteIndex >= 0 && noteIndex < related->Count()) {
    const int bar = related->Items(noteIndex)->BarNum();
    if (bar >= 0 && bar < sheet.Bars().Count())
      row = sheet.Bars()[bar].RowIndex;
  }
  bool newRow = false;
  // A row change counts only from the second note on. The first point also stores its row without
  // marking it as new.
  if (noteIndex >= 1 && row != fPitchCurvePreviousRowIndex) {
    newRow = true;
    fPitchCurvePreviousRowIndex = row;
  }
  // Two points a staff step or more apart are two sung tones (or a stray reading between them):
  // the curve breaks there instead of drawing the jump as a line across the notes.
  const bool jump = std::abs(y - fCurrentPoint.y()) >= 0.5 * fLineHeight;
  // A point joins the previous one only if every check holds: the audio trigger is open, it does
  // not start a new curve, it is on the same row, an earlier point exists, and there is no jump.
  if (aPitch.GetOption(tPitchItemOption::pioAudioTriggerOpen) &&
      !aPitch.GetOption(tPitchItemOption::pioAudioCurveStart) && !newRow && !std::isnan(fCurrentPoint.x()) && !jump) {
    StrokeLine(*fTargetCanvas, fCurrentPoint, QPointF(x, y), GetScaledF(0.18),
               aPitch.TimeBeginRelative() < 0 ? 0xFFCCCCCC : 0xFF00BAFF);
    Place(tPlacedKind::pkPitchCurve, LineBox(fCurrentPoint, QPointF(x, y), GetScaledF(0.18)));
  }
  // Stored one pixel left of x, so the next line starts at x - 1.
  fCurrentPoint = QPointF(x - 1, y);
}

void tInstStaff::DrawPitchCurveSegment(tVoiceItemPitchList& aItem, const tPitchItem& aPitch)
{
  const tSheetParams& sheet = GetVoices()->SheetParams();
  const tVoiceStaff* related = aItem.RelatedVoice();
  const int begin = aPitch.BeginNoteIndex();
  const int end = aPitch.EndNoteIndex();
  // The begin note must exist, because rowOf reads its bar. A missing end note falls back to the
  // begin note.
  if (begin < 0 || begin >= related->Count())
    return;
  const double thickness = GetScaledF(0.18);
  const tAlphaColor color = 0xFF00BAFF;
  auto line = [&](QPointF aFrom, QPointF aTo, double aThickness, tAlphaColor aColor) {
    StrokeLine(*fTargetCanvas, aFrom, aTo, aThickness, aColor);
    Place(tPlacedKind::pkPitchCurve, LineBox(aFrom, aTo, aThickness));
  };
  const double x0 = aItem.CalculatePitchItemX(aPitch.TimeBeginRelative(), sheet, begin);
  const double y0 = aItem.CalculatePitchItemY(aPitch, sheet, begin);
  const double x1 = aItem.CalculatePitchItemX(aPitch.TimeEndRelative(), sheet, end >= 0 ? end : begin);
  auto rowOf = [&](int aNoteIndex) {
    const int bar = related->Items(aNoteIndex)->BarNum();
    return bar >= 0 && bar < sheet.Bars().Count() ? int(sheet.Bars()[bar].RowIndex) : 0;
  };
  const int beginRow = rowOf(begin);
  const int endRow = end >= 0 && end < related->Count() ? rowOf(end) : beginRow;
  // On a single row the segment is one horizontal line at the begin height.
  if (beginRow == endRow) {
    line(QPointF(x0, y0), QPointF(x1, y0), thickness, color);
    return;
  }
  // Across rows: to the end of the begin row, full rows in between, then from the last row's start.
  const int beginBar = related->Items(begin)->BarNum();
  // Keeps the same height relative to the bar tops on the following rows. If y0 lies 12 below its
  // bar's top, the in-between rows are drawn 12 below their first bar's top.
  const double offset = y0 - sheet.Bars()[beginBar].BarRect().Top;
  const int lastInRow = sheet.Bars().GetLastBarInRow(beginRow);
  line(QPointF(x0, y0), QPointF(sheet.Bars()[lastInRow].BarRect().Right, y0), thickness, color);
  for (int r = beginRow + 1; r < endRow; ++r) {
    const tRect& first = sheet.Bars()[sheet.Bars().GetFirstBarInRow(r)].BarRect();
    const tRect& last = sheet.Bars()[sheet.Bars().GetLastBarInRow(r)].BarRect();
    line(QPointF(first.Left, first.Top + offset), QPointF(last.Right, first.Top + offset), thickness, color);
  }
  // The last row takes its height from the end note, not from the offset; endRow differs from
  // beginRow only when end is a valid note.
  const double yEnd = aItem.CalculatePitchItemY(aPitch, sheet, end);
  const tRect& first = sheet.Bars()[sheet.Bars().GetFirstBarInRow(endRow)].BarRect();
  line(QPointF(first.Left, yEnd), QPointF(x1, yEnd), thickness, color);
}
