/*
 * Implements the painting pipeline shared by the text instruments, and the tone-names instrument
 * that writes the shown question voice's tones in rows. Refresh sets fDoRecalculate, and only
 * while that flag is set does PaintToOffscreenBmp rebuild the bitmap through PaintToCanvas.
 * PaintClientStraight runs the same PaintToCanvas onto a mapped canvas with fPaintingStraight set.
 * PaintToCanvas calls the margins, tone range, font sizes, note infos, text measurement, layout
 * and curve thickness in a fixed order, because font sizes read the client size and note count and
 * layout reads the measured widths. Between rebuilds, pitch-data events draw onto the cached
 * bitmap, and bar-playing events fill the 64-bit highlight mask that BuildNoteInfos reads.
 */
#include "input/uInstNoteNames.h"

#include "controls/uCtrlPaint.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uBaseUtils.h"
#include "score/uVoiceGenericItems.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "theory/uKey.h"
#include "theory/uNote_RealTime.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>

#include <algorithm>
#include <cmath>
#include <stdexcept>

// ---------------------------------------------------------------------------------------------
// tInstTextBase

tInstTextBase::tInstTextBase(tInstrumentType aInstrumentType, QWidget* aOwner)
    : tInstOffscreenBase(aInstrumentType, aOwner)
{}

tInstTextBase::~tInstTextBase() = default;

double tInstTextBase::ScreenScale()
{
  return ScreenMetrics.ScreenScale;
}

void tInstTextBase::Clear()
{
  fNoteInfoList.clear();
  fHighlightedElements = 0;
}

void tInstTextBase::Refresh()
{
  // Nothing is drawn here; the next PaintToOffscreenBmp sees the flag and rebuilds the whole
  // bitmap.
  fDoRecalculate = true;
  update();
}

void tInstTextBase::Resized()
{
  tInstOffscreenBase::Resized();
  Refresh();
}

void tInstTextBase::SetShowPitchCurve(bool aValue)
{
  // An unchanged value returns early so it costs no rebuild.
  if (fShowPitchCurve == aValue)
    return;
  fShowPitchCurve = aValue;
  Refresh();
}

tVoiceStaff* tInstTextBase::GetShownQuestionVoice() const
{
  tVoiceListStaff* voices = GetVoices();
  return voices != nullptr ? voices->QuestionVoiceSelected() : nullptr;
}

tVoiceItemPitchList* tInstTextBase::ShownPitchList() const
{
  tVoiceListStaff* voices = GetVoices();
  tVoiceStaff* voice = GetShownQuestionVoice();
  if (voices == nullptr || voice == nullptr)
    return nullptr;
  return voices->GenericItemList().GetRelatedPitchList(voice);
}

void tInstTextBase::SetBarPlaying(int aBar)
{
  // The mask is cleared first, so a negative bar or a missing or hidden voice leaves no note
  // highlighted.
  fHighlightedElements = 0;
  tVoiceStaff* voice = GetShownQuestionVoice();
  if (aBar >= 0 && voice != nullptr && voice->Visible()) {
    // Only the first 64 notes fit the uint64_t mask: in a voice of 70 notes only indices 0..63 can
    // be highlighted.
    const int count = std::min(voice->Count(), 64);
    for (int i = 0; i < count; ++i)
      if (voice->GetNoteBarNum(i) == aBar)
        fHighlightedElements |= uint64_t(1) << i;
  }
  Refresh();
}

void tInstTextBase::ProcessManagerEvent(QObject* /*aSender*/, tInstEvent aEvent, tInstData aData)
{
  switch (aEvent) {
    using enum tInstEvent;
    case ieStaffCursorUpdate:
    case ieCompleteRefresh: Refresh(); break;
    case iePitchData: {
      // Data ignored here is not lost for the tone names, whose rebuild draws the whole pitch
      // list.
      if (!isVisible() || !fShowPitchCurve)
        break;
      // aData is a variant; get_if yields nullptr when it holds another alternative.
      tListOfPitch* const* list = std::get_if<tListOfPitch*>(&aData);
      if (list == nullptr || *list == nullptr) {
        kvWarnInternal(QStringLiteral("tInstTextBase.ProcessManagerEvent: aData not tListOfPitch"));
        break;
      }
      // A bitmap marked for rebuilding draws the whole list at the next paint: its note layout
      // is not the voice's any more.
      if (!fDoRecalculate) {
        // Only this batch is stroked onto the cached bitmap; earlier batches are already on it.
        QPainter canvas(&fOffscreenBitmap);
        canvas.setRenderHint(QPainter::Antialiasing, true);
        DrawPitchCurve(canvas, ShownPitchList(), *list);
      }
      // Repaints in both branches, so a pending rebuild also happens now.
      update();
      break;
    }
    case ieBarPlayingUpdated:
      // Without voices, -1 clears every highlight.
      if (tVoiceListStaff* voices = GetVoices())
        SetBarPlaying(voices->BarPlaying());
      else
        SetBarPlaying(-1);
      break;
    default: break;
  }
}

void tInstTextBase::PaintToOffscreenBmp(const QRectF& /*aClientRect*/)
{
  if (!fDoRecalculate)
    return;
  // The flag is cleared before painting, so a paint that fails is not retried until the next
  // Refresh.
  fDoRecalculate = false;
  QPainter canvas(&fOffscreenBitmap);
  canvas.setRenderHint(QPainter::Antialiasing, true);
  canvas.setRenderHint(QPainter::TextAntialiasing, true);
  PaintToCanvas(canvas);
}

void BeginStraightPaint(QPainter& aCanvas, const QRectF& aClient, const QRectF& aViewport)
{
  aCanvas.save();
  aCanvas.setOpacity(1);
  aCanvas.setClipRect(aClient, Qt::IntersectClip);
  aCanvas.translate(aClient.topLeft());
  // Scales viewport size onto client size: a viewport 400 pixels wide shown in a client 200 wide
  // gives a factor of 0.5.
  aCanvas.scale(aClient.width() / aViewport.width(), aClient.height() / aViewport.height());
  aCanvas.translate(-aViewport.topLeft());
}

bool tInstTextBase::PaintClientStraight(QPainter& aCanvas, const QRectF& aClientRect)
{
  PaintToOffscreenBmp(aClientRect);
  const tRect& frame = FrameRects().frClient;
  const QRectF client(frame.Left, frame.Top, frame.Width(), frame.Height());
  const QRectF viewport(QPointF(fViewportLeft, fViewportTop), QPointF(fViewportRight, fViewportBottom));
  // An empty viewport would put a zero width under the division in BeginStraightPaint, so nothing
  // is drawn.
  if (viewport.isEmpty())
    return true;
  BeginStraightPaint(aCanvas, client, viewport);
  aCanvas.setRenderHint(QPainter::Antialiasing, true);
  aCanvas.setRenderHint(QPainter::TextAntialiasing, true);
  fPaintingStraight = true;
  // On any exception the flag and the save made by BeginStraightPaint are undone before
  // rethrowing, so the painter's save stack stays balanced.
  try {
    PaintToCanvas(aCanvas);
  } catch (...) {
    fPaintingStraight = false;
    aCanvas.restore();
    throw;
  }
  fPaintingStraight = false;
  aCanvas.restore();
  return true;
}

void tInstTextBase::PaintToCanvas(QPainter& aCanvas)
{
  // The bitmap size is used even when painting straight, because the viewport mapping works in
  // bitmap pixels.
  const QRectF whole(0, 0, fOffscreenBitmap.width(), fOffscreenBitmap.height());
  // The bitmap starts clear; what is painted straight lies on what the window has under it.
  if (!fPaintingStraight) {
    aCanvas.save();
    aCanvas.setCompositionMode(QPainter::CompositionMode_Source);
    aCanvas.fillRect(whole, Qt::transparent);
    aCanvas.restore();
  }
  if (tImagesBackground* background = BackgroundInterior())
    background->Draw(&aCanvas, QRectF(), whole);
  DrawCaption(aCanvas, std::max(5, SafeSideMargin()), 1);

  tVoiceStaff* voice = GetShownQuestionVoice();
  if (voice == nullptr || !voice->Visible()) {
    // The list is emptied so that no layout of an earlier voice stays behind for NoteInfo lookups.
    fNoteInfoList.clear();
    return;
  }
  CalculateMargins();
  CalculateToneRange(*voice);
  // The note list has one entry per note before the sizes are derived from its length.
  fNoteInfoList.assign(size_t(std::max(0, voice->Count())), tInstTextNoteInfo());
  CalculateFontSizes(fNoteInfoList);
  aCanvas.setBrush(Qt::SolidPattern);
  BuildNoteInfos(*voice, fNoteInfoList);
  MeasureTexts(aCanvas, fNoteInfoList);
  LayoutNotes(*voice, fNoteInfoList);
  CalculatePitchCurveThickness();
}

void tInstTextBase::CalculateMargins()
{
  const double s = ScreenScale();
  // Example: with s = 2 and a safe side margin of 50, the side margin is max(140, 100) = 140.
  const double side = std::max(s * 70, SafeSideMargin() * s);
  fTextMargins = QMarginsF(side, s * 32, side, s * 20);
  // Both sizes go negative when the bitmap is smaller than its margins; CalculateFontSizes clamps
  // them at 0.
  fClientWidth = fOffscreenBitmap.width() - fTextMargins.left() - fTextMargins.right();
  fClientHeight = fOffscreenBitmap.height() - fTextMargins.top() - fTextMargins.bottom();
}

void tInstTextBase::CalculateToneRange(tVoiceStaff& aVoice)
{
  fOneToneMode = aVoice.Count() < 2;
}

int tInstTextBase::NoteCountDivisor() const
{
  // An empty voice still gives 1, so divisions by the note count stay finite.
  return std::max(1, int(fNoteInfoList.size()));
}

tAlphaColor tInstTextBase::EvaluationColor(tNoteEvaluation aEvaluation)
{
  switch (aEvaluation) {
    using enum tNoteEvaluation;
    // Timing faults and small pitch deviations share one colour; large deviations and wrong notes
    // share another.
    case neLate:
    case neEarly:
    case neHigh:
    case neLow: return 0xFFE4BA6E;
    case neTooHigh:
    case neTooLow:
    case neWrong: return 0xFFEE0000;
    case neCorrect: return 0xFF7CD37C;
    case neNotEvaluated: break;
  }
  return cColorNotEvaluated;
}

void tInstTextBase::BuildNoteInfos(tVoiceStaff& aVoice, tInstTextNoteInfoList& aNoteInfoList)
{
  // Resizing keeps the list in step with the voice even when the caller did not size it
  // beforehand.
  aNoteInfoList.resize(size_t(std::max(0, aVoice.Count())));
  for (int i = 0; i < aVoice.Count(); ++i) {
    tNote* note = aVoice.Items(i);
    tInstTextNoteInfo& info = aNoteInfoList[size_t(i)];
    info.RelativeTone = 0;
    // A tied note gets empty text, so it measures zero, but it still takes a slot, because layout
    // advances x by fTextDeltaX for every entry.
    if (note->IsTiedBackward())
      info.Text.clear();
    else if (note->IsRest())
      info.Text = QStringLiteral("//");
    else
      info.Text = GetToneText(note->Tone(), &note->AbsoluteAccidental(), aVoice.Key());
    // The i < 64 test keeps the shift below 64, since shifting a uint64_t by 64 or more is
    // undefined.
    if (i < 64 && (fHighlightedElements & (uint64_t(1) << i)) != 0)
      info.Color = cColorHighlighted;
    else
      info.Color = EvaluationColor(note->Evaluation());
  }
}

void tInstTextBase::MeasureTexts(QPainter& aCanvas, tInstTextNoteInfoList& aNoteInfoList)
{
  const QFont font = KitFont(fToneFontSize, true, aCanvas.device());
  aCanvas.setFont(font);
  // The metrics are taken for the canvas's device, so the widths match the resolution being
  // painted.
  const QFontMetricsF metrics(font, aCanvas.device());
  fMaxTextWidth = 0;
  fMaxTextHeight = 0;
  for (tInstTextNoteInfo& info : aNoteInfoList) {
    if (info.Text.isEmpty()) {
      // Empty texts add 0 to the widths and heights, so they never raise the maxima.
      info.TextWidth = 0;
      info.TextHeight = 0;
    } else {
      info.TextWidth = metrics.horizontalAdvance(info.Text);
      info.TextHeight = metrics.height();
    }
    fMaxTextWidth = std::max(fMaxTextWidth, info.TextWidth);
    fMaxTextHeight = std::max(fMaxTextHeight, info.TextHeight);
  }
  // Spacing is the widest text plus the advance of an "x" as a gap: for a widest text of 30 and an
  // "x" of 8, notes sit 38 apart.
  fTextDeltaX = fMaxTextWidth + metrics.horizontalAdvance(QStringLiteral("x"));
}

QString tInstTextBase::GetToneText(int aMidiTone, const tAccidental* aAccidental, const tKey* aKey) const
{
  // Names drawn for the user: with the signs, also where a fixed-do flat spells a word ("la♭").
  return TextWithToneNamesShown(
      [&] { return gTonesNaming().GetToneNameWoctaveMarkings(aMidiTone, aAccidental, aKey, false); });
}

const tInstTextNoteInfo& tInstTextBase::NoteInfo(int aIndex) const
{
  // Pitch items can name notes of a voice changed since the last layout, hence the checked access.
  if (aIndex < 0 || aIndex >= int(fNoteInfoList.size()))
    throw std::out_of_range(OSFormat(QStringLiteral("List index out of bounds (%d)"), {aIndex}).toStdString());
  return fNoteInfoList[size_t(aIndex)];
}

tNote* tInstTextBase::VoiceNote(const tVoiceStaff& aVoice, int aIndex)
{
  if (aIndex < 0 || aIndex >= aVoice.Count())
    throw std::out_of_range(OSFormat(QStringLiteral("List index out of bounds (%d)"), {aIndex}).toStdString());
  return aVoice.Items(aIndex);
}

// ---------------------------------------------------------------------------------------------
// tInstToneNames

tInstToneNames::tInstToneNames(QWidget* aOwner) : tInstTextBase(tInstrumentType::instToneNames, aOwner)
{
  // With a semitone height of 10, CalculatePitchCurveThickness gives a curve thickness of 4.
  fSemiToneDeltaY = 10;
  fUsesNoteSpacing = true;
}

void tInstToneNames::CalculateFontSizes(tInstTextNoteInfoList& /*aNoteInfoList*/)
{
  const double s = ScreenScale();
  // A bitmap smaller than its margins has no area (the root of a negative is not a size).
  const double area = std::max(0.0, fClientWidth) * std::max(0.0, fClientHeight);
  // Example: a client of 800 x 400 with 8 notes gives 0.5 x sqrt(40000) = 100, clamped to 60 at s
  // = 1; with no notes the divisor is still 1.
  const double size = 0.5 * std::sqrt(area / NoteCountDivisor());
  fToneFontSize = std::min(std::max(size, s * 16), s * 60);
}

void tInstToneNames::CalculatePitchCurveThickness()
{
  fPitchCurveThickness = 0.4 * fSemiToneDeltaY;
}

void tInstToneNames::LayoutNotes(tVoiceStaff& /*aVoice*/, tInstTextNoteInfoList& aNoteInfoList)
{
  const double s = ScreenScale();
  const double left = fTextMargins.left();
  const double rowRight = left + fClientWidth;
  // x is each text's centre; the first centre lies half the widest text inside the left margin.
  const double x0 = left + fMaxTextWidth / 2;
  double x = x0;
  double rowTop = fTextMargins.top();
  double rowHeight = 0;
  int row = 0;
  fRowRects.clear();
  for (tInstTextNoteInfo& info : aNoteInfoList) {
    rowHeight = std::max(rowHeight, info.TextHeight);
    // A note moves to a new row when its centre plus its full width passes the right edge of the
    // client.
    if (rowRight < x + info.TextWidth) {
      const double nextTop = rowTop + rowHeight;
      // A finished row's rectangle runs from the first centre to the right edge and stops 4·s
      // above the next row's top.
      fRowRects.push_back(QRectF(QPointF(x0, rowTop), QPointF(rowRight, nextTop - s * 4)));
      rowTop = nextTop;
      // The note that moves on counts towards the height of its new row.
      rowHeight = info.TextHeight;
      x = x0;
      ++row;
    }
    info.Rect =
        QRectF(QPointF(x - info.TextWidth / 2, rowTop), QPointF(x + info.TextWidth / 2, rowTop + info.TextHeight));
    info.Row = row;
    x += fTextDeltaX;
  }
  // The last row's rectangle extends to 4·s above the bitmap's bottom.
  fRowRects.push_back(QRectF(QPointF(x0, rowTop), QPointF(rowRight, fOffscreenBitmap.height() - s * 4)));
}

void tInstToneNames::PaintToCanvas(QPainter& aCanvas)
{
  // A std::exception raised while painting is shown as a message here and does not reach the
  // caller.
  try {
    tInstTextBase::PaintToCanvas(aCanvas);
    tVoiceStaff* voice = GetShownQuestionVoice();
    // The base leaves the note list empty in this case, so there is nothing to draw.
    if (voice == nullptr || !voice->Visible())
      return;
    tVoiceItemPitchList* pitchList = ShownPitchList();
    const double s = ScreenScale();
    // Grey reference lines run through each note's centre, reaching 10% of the font size past both
    // ends, and are drawn only when the pitch list has items.
    if (fShowPitchCurve && pitchList != nullptr && pitchList->ListOfPitch().Count() > 0) {
      aCanvas.save();
      aCanvas.setPen(QPen(ToQColor(0xFF888888), s * 2.5, Qt::SolidLine, Qt::FlatCap));
      const double extra = 0.1 * fToneFontSize;
      for (const tInstTextNoteInfo& info : fNoteInfoList) {
        const double y = info.Rect.center().y();
        aCanvas.drawLine(QPointF(info.Rect.left() - extra, y), QPointF(info.Rect.right() + extra, y));
      }
      aCanvas.restore();
    }
    aCanvas.setFont(KitFont(fToneFontSize, true, aCanvas.device()));
    QTextOption option(Qt::AlignCenter);
    option.setWrapMode(QTextOption::NoWrap);
    for (const tInstTextNoteInfo& info : fNoteInfoList) {
      // Tied notes have no text and are skipped; their rectangles still count for the pitch curve.
      if (info.Text.isEmpty())
        continue;
      aCanvas.setPen(ToQColor(info.Color));
      aCanvas.drawText(info.Rect, info.Text, option);
    }
    // A rebuild draws the whole pitch list; between rebuilds ProcessManagerEvent adds the new
    // batches.
    if (fShowPitchCurve && pitchList != nullptr)
      DrawPitchCurve(aCanvas, pitchList);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tInstToneNames.PaintOffscreen"), e);
  }
}
