// The pitch curve of the text instruments: where a pitch item lies over its note, and the path
// through the items of a pitch list.

#include "input/uInstNoteNames.h"

#include "controls/uCtrlPaint.h"
#include "foundation/uOSDialogs.h"
#include "score/uVoiceGenericItems.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "theory/uNote_RealTime.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The curve's strokes cut into paths of at most cPieceSegments lines each; a cut piece starts
// where the one before ended.
constexpr int cPieceSegments = 48;

// Walks the path's elements in order. A moveTo closes the piece under way and starts a new one
// there; every other element is added as a straight line to its point. Once a piece holds
// cPieceSegments lines it is closed and the next piece starts at the last point, so the cut pieces
// stay joined. Example: one moveTo followed by 100 lines gives pieces of 48, 48 and 4 lines.
std::vector<QPainterPath> SplitCurvePath(const QPainterPath& aPath)
{
  std::vector<QPainterPath> pieces;
  QPainterPath piece;
  int segments = 0;
  QPointF last;
  for (int i = 0; i < aPath.elementCount(); ++i) {
    const QPainterPath::Element element = aPath.elementAt(i);
    const QPointF point(element.x, element.y);
    if (element.isMoveTo()) {
      // A piece with no lines, such as a moveTo directly followed by another moveTo, is dropped.
      if (segments > 0)
        pieces.push_back(piece);
      piece = QPainterPath(point);
      segments = 0;
    } else {
      // The cut is made before adding the line, so every full piece holds exactly cPieceSegments
      // lines.
      if (segments == cPieceSegments) {
        pieces.push_back(piece);
        piece = QPainterPath(last);
        segments = 0;
      }
      piece.lineTo(point);
      ++segments;
    }
    last = point;
  }
  if (segments > 0)
    pieces.push_back(piece);
  return pieces;
}

}  // namespace

// Maps a time linearly onto the note's rect, from the note's played time at the left edge to the
// next note's played time at the right edge. For the last note, its duration at aTempo is used
// instead. Example: rect 100..160, note at 1000, next note at 1500, aTime 1250 gives 100 +
// 60·250/500 = 130. Times past the next note are not clamped.
double tInstTextBase::CalculatePitchItemX(int aTime, int aTempo, int aNoteIndex) const
{
  const QRectF& rect = NoteInfo(aNoteIndex).Rect;
  tVoiceStaff* voice = GetShownQuestionVoice();
  if (voice == nullptr)
    return rect.left();
  const tNote* note = VoiceNote(*voice, aNoteIndex);
  const double start = note->PlayedPositionTime();
  // A negative played time is only reported; the mapping still goes on with it.
  if (start < 0)
    kvWarnInternal(
        QStringLiteral("tInstTextBase.CalculatePitchItemX: PlayedPositions of QuestionVoice are not calculated"));
  double duration = 0;
  if (aNoteIndex + 1 < voice->Count())
    duration = VoiceNote(*voice, aNoteIndex + 1)->PlayedPositionTime() - start;
  else if (aTempo > 0)
    duration = note->GetDurationAtTempo(aTempo);
  // Two notes at one played time, or a note of no length, have no width to map onto.
  if (!(duration > 0) || !std::isfinite(duration))
    return rect.left();
  const double offset = (rect.right() - rect.left()) * (aTime - start) / duration;
  if (!std::isfinite(offset))
    return rect.left();
  // Rounded to whole pixels so that neighbouring items line up.
  return rect.left() + std::nearbyint(offset);
}

// Places the item's tone relative to a reference note. The difference is folded into 0..11 with 6
// at the note's centre, so the curve stays within half an octave of the note. Example: reference
// 60 and item 62 give (2 + 66) % 12 = 8, so y lies 2 semitones above the centre. Item 53 folds to
// 11, which is 5 above. Intonation in cents adds a fraction: 50 gives half a semitone. The result
// is then clamped to the note's row.
double tInstTextBase::CalculatePitchItemY(const tPitchItem& aItem, int aNoteIndex) const
{
  const tInstTextNoteInfo& info = NoteInfo(aNoteIndex);
  // A tone of zero or below carries no pitch, so it sits on the note's centre line.
  if (aItem.MidiTone() <= 0)
    return info.Rect.center().y();
  tVoiceStaff* voice = GetShownQuestionVoice();
  if (voice == nullptr)
    return info.Rect.center().y();
  int reference = aNoteIndex;
  // A rest has no tone of its own. The next note, then the previous one, is used if it is not a
  // rest and lies in the same row; otherwise the rest itself stays the reference.
  if (VoiceNote(*voice, aNoteIndex)->IsRest()) {
    const auto usable = [&](int aIndex) {
      return aIndex >= 0 && aIndex < voice->Count() && aIndex < int(fNoteInfoList.size()) &&
             !voice->Items(aIndex)->IsRest() && fNoteInfoList[size_t(aIndex)].Row == info.Row;
    };
    if (usable(aNoteIndex + 1))
      reference = aNoteIndex + 1;
    else if (usable(aNoteIndex - 1))
      reference = aNoteIndex - 1;
  }
  const int referenceTone = VoiceNote(*voice, reference)->Tone();
  // The 66 is five octaves plus the centring 6. It keeps the sum positive for differences down to
  // -66; below that, the next line corrects the sign.
  int folded = (aItem.MidiTone() - referenceTone + 66) % 12;
  if (folded < 0)
    folded += 12;
  const double centre = NoteInfo(reference).Rect.center().y();
  double y = centre - (folded - 6 + aItem.Intonation() / 100.0) * fSemiToneDeltaY;
  if (info.Row >= 0 && info.Row < int(fRowRects.size())) {
    const QRectF& row = fRowRects[size_t(info.Row)];
    y = std::min(std::max(y, row.top()), row.bottom());
  }
  return y;
}

// Adds one point to the curve. A new stroke is started when the note's row changes (from note 1
// on), when the item is flagged as a curve start, when notes are spaced and the note changes, or
// when the path is still empty. Otherwise the point is joined only if the item has
// pioAudioTriggerOpen; if not, it is skipped. aState is updated in every case.
void tInstTextBase::AddAudioPitchItem(QPainterPath& aPath, const tPitchItem& aItem, int aTempo,
                                      tCurveState& aState) const
{
  const int noteIndex = aItem.BeginNoteIndex();
  const QPointF point(CalculatePitchItemX(aItem.TimeBeginRelative(), aTempo, noteIndex),
                      CalculatePitchItemY(aItem, noteIndex));
  const int row = NoteInfo(noteIndex).Row;
  const bool newStroke = (noteIndex >= 1 && row != aState.PrevRow) ||
                         aItem.GetOption(tPitchItemOption::pioAudioCurveStart) ||
                         (fUsesNoteSpacing && noteIndex != aState.PrevNote) || aPath.elementCount() == 0;
  if (newStroke)
    aPath.moveTo(point);
  else if (aItem.GetOption(tPitchItemOption::pioAudioTriggerOpen))
    aPath.lineTo(point);
  aState.PrevRow = row;
  aState.PrevNote = noteIndex;
}

// Draws a flat line at the item's tone. Without note spacing, or within one note, it is a single
// line from the begin time to the end time. Otherwise it is split per note: begin time to the
// right edge, then each middle note's full width, then the end note's left edge to the end time.
// Each part gets its own y, because the fold depends on that note's tone.
void tInstTextBase::AddMidiPitchItem(QPainterPath& aPath, const tPitchItem& aItem, int aTempo) const
{
  const int begin = aItem.BeginNoteIndex();
  const int end = aItem.EndNoteIndex();
  const double y = CalculatePitchItemY(aItem, begin);
  const double x = CalculatePitchItemX(aItem.TimeBeginRelative(), aTempo, begin);
  if (!fUsesNoteSpacing || end == begin) {
    aPath.moveTo(x, y);
    aPath.lineTo(CalculatePitchItemX(aItem.TimeEndRelative(), aTempo, end), y);
    return;
  }
  aPath.moveTo(x, y);
  aPath.lineTo(NoteInfo(begin).Rect.right(), y);
  for (int i = begin + 1; i < end; ++i) {
    const QRectF& rect = NoteInfo(i).Rect;
    const double yi = CalculatePitchItemY(aItem, i);
    aPath.moveTo(rect.left(), yi);
    aPath.lineTo(rect.right(), yi);
  }
  const double yEnd = CalculatePitchItemY(aItem, end);
  aPath.moveTo(NoteInfo(end).Rect.left(), yEnd);
  aPath.lineTo(CalculatePitchItemX(aItem.TimeEndRelative(), aTempo, end), yEnd);
}

// Builds one path from every item, choosing the MIDI or the audio form per item, and then strokes
// it. An explicit aPitches list overrides the pitch list's own items.
void tInstTextBase::DrawPitchCurve(QPainter& aCanvas, tVoiceItemPitchList* aPitchList, const tListOfPitch* aPitches)
{
  if (GetVoices() == nullptr) {
    kvWarnInternal(QStringLiteral("tInstTextBase.DrawPitchCurve: lVoices not assigned"));
    return;
  }
  if (aPitchList == nullptr) {
    kvWarnInternal(QStringLiteral("tInstTextBase.DrawPitchCurve: aVoiceItemPitchList not assigned"));
    return;
  }
  tVoiceStaff* related = aPitchList->RelatedVoice();
  // Nothing is drawn for an empty or hidden related voice, and no warning is given.
  if (related == nullptr || related->Count() == 0 || related->HideNotes())
    return;
  const tListOfPitch& items = aPitches != nullptr ? *aPitches : aPitchList->ListOfPitch();
  const int tempo = aPitchList->RecordedTempo();
  QPainterPath path;
  const auto stroke = [&] {
    // Stored before the empty check, so an empty curve also replaces the previously kept path.
    fLastCurvePath = path;
    if (path.isEmpty())
      return;
    // Stroked in pieces of a few dozen segments: with round caps and joins the pieces meet as the
    // whole line would, and the stroker's cost stays linear in the number of items (one long
    // antialiased outline of thousands of segments costs several times as much).
    const std::vector<QPainterPath> pieces = SplitCurvePath(path);
    aCanvas.save();
    aCanvas.setRenderHint(QPainter::Antialiasing, true);
    aCanvas.setBrush(Qt::NoBrush);
    // A wide pen is drawn first and a half-width pen on top of it, which gives the line an
    // outline.
    aCanvas.setPen(QPen(ToQColor(0xFF000000), fPitchCurveThickness, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const QPainterPath& piece : pieces)
      aCanvas.drawPath(piece);
    aCanvas.setPen(QPen(ToQColor(0xFFFFFFFF), fPitchCurveThickness / 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const QPainterPath& piece : pieces)
      aCanvas.drawPath(piece);
    aCanvas.restore();
  };
  try {
    tCurveState state;
    for (int i = 0; i < items.Count(); ++i) {
      const tPitchItem& item = items[i];
      if (item.GetOption(tPitchItemOption::pioIsMIDI))
        AddMidiPitchItem(path, item, tempo);
      else
        AddAudioPitchItem(path, item, tempo, state);
    }
    stroke();
  } catch (const std::exception& e) {
    // The items before the failing one are still drawn.
    try {
      stroke();
    } catch (...) {
    }
    OSShowException(tOSMessageType::omtException, QStringLiteral("tInstTextBase.DrawPitchCurve"), e);
  }
}
