// What the staff paints of the notes: the time-position loop (heads, stems, flags, ledger lines,
// labels, evaluation marks, chord symbols), then per voice the beams with their stems, tuplet
// brackets, ties, rests and tone-step names.

#include "notation/uInstStaff.h"
#include "notation/uInstStaff_Paint_Internal.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uDeveloperSettings.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"
#include "score/uSheet.h"
#include "score/uVoices.h"
#include "sound/uProfiles.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPen>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

using namespace kvStaffPaint;

QRectF kvStaffPaint::SymbolInk(tVectorSymbolID aSymbol, double aX, double aY, double aScale)
{
  const tVectorSymbol& symbol = tVectorSymbols::Symbol(aSymbol);
  if (!symbol.Path())
    return {};
  const QTransform place(aScale, 0, 0, aScale, aX, aY);
  auto ink = [&](const QPainterPath& aPath, const std::optional<tStrokeBrush>& aStroke) {
    const QPainterPath path = place.map(aPath);
    QRectF box = path.boundingRect();
    if (aStroke) {
      const QPen pen = aStroke->ToQPen();
      if (pen.style() != Qt::NoPen)
        box |= QPainterPathStroker(pen).createStroke(path).boundingRect();
    }
    return box;
  };
  QRectF box = ink(*symbol.Path(), symbol.Stroke());
  if (symbol.Path2())
    box |= ink(*symbol.Path2(), symbol.Stroke() ? (symbol.Stroke2() ? symbol.Stroke2() : symbol.Stroke())
                                                : std::optional<tStrokeBrush>());
  return box;
}

namespace {
bool IsTupletType(tNoteType aType)
{
  return aType == tNoteType::ntTriplet || aType == tNoteType::ntQuintuplet || aType == tNoteType::ntSeptuplet;
}

// Moves every voice's index past the notes that start at aPosition; the earliest start after it,
// or -1 when every voice has ended.
int32_t StepPastPosition(tVoiceListBase& aVisible, std::vector<int>& aIndexes, int32_t aPosition)
{
  int32_t next = -1;
  for (int v = 0; v < aVisible.Count(); ++v) {
    tVoiceStaff* voice = aVisible.Items(v);
    int& i = aIndexes[size_t(v)];
    while (i < voice->Count() && voice->GetNoteAbsolutePosition(i) == aPosition)
      ++i;
    if (i < voice->Count()) {
      const int32_t start = voice->GetNoteAbsolutePosition(i);
      if (next == -1 || start < next)
        next = start;
    }
  }
  return next;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// The time-position loop

bool tInstStaff::DrawNotesAtTimePositions()
{
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr || fTargetCanvas == nullptr)
    return true;
  const tSheetParams& sheet = voices->SheetParams();
  tVoiceListBase& visible = voices->VisibleItems();
  const int count = visible.Count();
  std::vector<int> indexes(size_t(count), 0);
  int32_t position = 0;
  auto notesLeft = [&] {
    for (int v = 0; v < count; ++v)
      if (indexes[size_t(v)] < visible.Items(v)->Count())
        return true;
    return false;
  };
  while (notesLeft()) {
    try {
      for (int v = 0; v < count; ++v) {
        tVoiceStaff* voice = visible.Items(v);
        int& i = indexes[size_t(v)];
        // The tones of one voice at one time are one chord.
        if (fPlacements)
          fPlacements->Owner = fPlacements->NewOwner();
        // Its chords (per stave), each drawn with one stem (up to an insane note, which the loop
        // reports when it reaches it).
        std::vector<tNote*> group;
        for (int k = i;
             k < voice->Count() && tNote::IsSaneNote(voice->Items(k)) && voice->GetNoteAbsolutePosition(k) == position;
             ++k)
          group.push_back(voice->Items(k));
        const std::vector<std::vector<tNote*>> chords = ChordsOf(group);
        while (i < voice->Count() && voice->GetNoteAbsolutePosition(i) == position) {
          tNote* note = voice->Items(i);
          if (!tNote::IsSaneNote(note)) {
            kvWarnInternal(
                OSFormat("tInstStaff.PaintToOffscreenBmp: Note is insane: VisibleVoiceIndex=%d, NoteIndex=%d", {v, i}));
            return false;
          }
          // A note of a bar the sheet does not hold was not laid out (its place is the score's
          // left edge): it is not drawn there (a judged pitch-only answer whose notes took bars
          // out of their order showed two of them at the left edge).
          if (!NoteInPaint(*note) || note->BarNum() < 0 || note->BarNum() >= sheet.Bars().Count()) {
            ++i;
            continue;
          }
          if (!voice->HideNotes()) {
            const tRect stave = sheet.GetStaveRectOfNote(note, QStringLiteral("tInstStaff.PaintToOffscreenBmp"));
            DrawLedgerLines(*note, stave);
            const auto chord = std::find_if(chords.begin(), chords.end(), [&](const std::vector<tNote*>& aChord) {
              return std::find(aChord.begin(), aChord.end(), note) != aChord.end();
            });
            DrawNote(*voice, *note, chord != chords.end() ? &*chord : nullptr);
          }
          DrawNoteLabel(*note);
          DrawEvaluation(*note);
          if (voice->IsLeadSheetChordVoice() && !note->IsTiedBackward() && fTTF) {
            const int bar = note->BarNum();
            const int row = bar >= 0 && bar < sheet.Bars().Count() ? sheet.Bars()[bar].RowIndex : 0;
            if (row >= 0 && row < int(sheet.SystemRowRects.size())) {
              int top = sheet.SystemRowRects[size_t(row)].Top;
              if (voices->EvaluatedVoiceIsChords())
                top += int(std::nearbyint(0.33 * sheet.GetRowRectMarkingChordsShowRect(0, 0).Height()));
              tAlphaColor color = cColorBlack;
              if (note->GetOption(tNoteOption::opSelected))
                color = cColorSelected;
              else if (note->IsGrayed())
                color = cColorGrayed;
              fTTF->DrawChordSymbol(*note, top, color);
            }
          }
          ++i;
        }
      }
    } catch (const std::exception& e) {
      if (fPlacements)
        fPlacements->Owner = 0;
      OSShowException(tOSMessageType::omtException,
                      QStringLiteral("tInstStaff.PaintToOffscreenBmp: Error painting notes at timeslot:") +
                          QString::number(position),
                      e);
    }
    // Past the position in every voice, also after a failure there; then the earliest next start.
    const int32_t next = StepPastPosition(visible, indexes, position);
    if (next == -1)
      break;
    position = next;
  }
  if (fPlacements)
    fPlacements->Owner = 0;
  return true;
}

void tInstStaff::ArrangeAllNotes()
{
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr)
    return;
  tVoiceListBase& visible = voices->VisibleItems();
  const int count = visible.Count();
  std::vector<int> indexes(size_t(count), 0);
  int32_t position = 0;
  fArrangedLabels.clear();
  fLabelRows.clear();
  fEarlierLedgers.clear();
  for (;;) {
    // An insane note ends the arranging (the drawing reports it).
    for (int v = 0; v < count; ++v) {
      tVoiceStaff* voice = visible.Items(v);
      for (int i = indexes[size_t(v)]; i < voice->Count(); ++i) {
        if (!tNote::IsSaneNote(voice->Items(i)))
          return;
        if (voice->GetNoteAbsolutePosition(i) != position)
          break;
      }
    }
    ArrangeNotes(position, indexes, count - 1);
    SetAccidentalColumns(position, indexes);
    ArrangeLabels(position, indexes);
    // Past the position in every voice; then the earliest next start.
    const int32_t next = StepPastPosition(visible, indexes, position);
    if (next == -1)
      break;
    position = next;
  }
  AlignLabelRows();
  fLabelRows.clear();
}

// ---------------------------------------------------------------------------------------------
// One note

void tInstStaff::DrawLedgerLines(const tNote& aNote, const tRect& aStaveRect)
{
  if (aNote.IsRest() || fTargetCanvas == nullptr)
    return;
  const int lh = fLineHeight;
  const int y = aNote.YPos();
  if (aStaveRect.Top - lh < y && y < aStaveRect.Bottom + lh - 1)
    return;
  const int t = GetThinLineWidth();
  const double shift = t % 2 == 1 ? 0.5 : 0;
  // The head is centred on the note's x; the line reaches the font's extension past either side.
  const double reach = fTTF ? fTTF->GetNoteHeadWidth(aNote.NoteValue(), tNoteHeadStyle::nsNormal, false) / 2 +
                                  fTTF->LedgerLineExtension()
                            : lh;
  const double left = aNote.XPos() - reach;
  const double right = aNote.XPos() + reach;
  auto line = [&](int aY) {
    StrokeLine(*fTargetCanvas, {left, aY + shift}, {right, aY + shift}, t, cColorBlack);
    Place(tPlacedKind::pkLedgerLine, LineBox({left, aY + shift}, {right, aY + shift}, t));
  };
  if (y >= aStaveRect.Bottom + lh - 1) {
    for (int ly = aStaveRect.Bottom + lh - 1; ly <= y; ly += lh)
      line(ly);
  } else {
    for (int ly = aStaveRect.Top - lh; ly >= y; ly -= lh)
      line(ly);
  }
}

void tInstStaff::DrawNote(tVoiceStaff& aVoice, tNote& aNote, const std::vector<tNote*>* aChord)
{
  if (aNote.IsRest() || fTargetCanvas == nullptr || !fTTF)
    return;
  QPainter& c = *fTargetCanvas;
  const tAlphaColor previous = FillColor(c);
  const int lh = fLineHeight;
  if (aNote.GetOption(tNoteOption::opDragNote)) {
    // The dragged tone's name as the user reads it (a fixed-do flat with its sign), measured as
    // shown, above a note with its stem down, else below it.
    const QString name = GetToneNameForDisplay(aNote.Tone(), &aNote.AbsoluteAccidental());
    fTTF->BeginDrawText(cColorDragged, 180);
    const QFontMetricsF metrics(c.font(), c.device());
    const double width = metrics.horizontalAdvance(name);
    const double height = metrics.height();
    fTTF->EndDrawText();
    const double top = aNote.StemDirection() == tStemDirection::sdDown ? aNote.YPos() - lh - height : aNote.YPos() + lh;
    fTTF->DrawText(aNote.XPos() - width / 2, top, name, cColorDragged, 180);
  }
  SetFillColor(c, NoteColor(aNote));
  if (aChord != nullptr && aChord->size() > 1 && ChordHasStem(*aChord) && !aNote.IsBeamed())
    DrawChordTone(aNote, *aChord);
  else
    fTTF->DrawFullNote(aNote, aNote.StemDirection(), aNote.IsOnStaveLine(), tNoteHeadStyle::nsNormal);

  // Developer views: the velocity a note sounds with, and the measured timing.
  const int x = aNote.XPos();
  const int y = aNote.YPos();
  // A text centred at the top of the box (x - 4 L .. x + 4 L) whose top is aTop.
  auto centred = [&](double aTop, const QString& aText, tAlphaColor aColor) {
    fTTF->BeginDrawText(aColor, 220);
    const double width = QFontMetricsF(c.font(), c.device()).horizontalAdvance(aText);
    fTTF->EndDrawText();
    fTTF->DrawText(x - width / 2, aTop, aText, aColor, 220);
  };
  if (gDeveloperSettings.GetSettingBool(tDeveloperSettingId::dsShowNoteVelocity)) {
    const tProfile* primary = gProfiles ? gProfiles->Primary() : nullptr;
    const int attack =
        primary ? primary->GetNoteAttack(aNote.Accentuation(), aVoice.MidiAttackOffset()) : aNote.Accentuation();
    double top = y + lh;
    if (aNote.StemDirection() == tStemDirection::sdDown)
      top += 2.5 * lh;
    if (aNote.Accentuation() != attack) {
      centred(top, QString::number(aNote.Accentuation()), 0xFF00BAFF);
      top += 1.2 * lh;
    }
    centred(top, QString::number(attack), cColorSelected);
  }
  if (gDeveloperSettings.GetSettingBool(tDeveloperSettingId::dsShowRhythmTiming)) {
    const QString timing =
        aNote.Timing() == std::numeric_limits<int32_t>::max() ? QStringLiteral("-") : QString::number(aNote.Timing());
    centred(y + 3 * lh, timing, 0xFFFF0000);
  }
  if (aNote.Marked()) {
    c.save();
    c.setPen(QPen(QColor::fromRgba(cColorGrayed), 1));
    c.setBrush(QColor::fromRgba(cColorSelected));
    c.drawEllipse(QRectF(QPointF(aNote.XPos() - GetScaled(40), aNote.YPos() + GetScaled(90)),
                         QPointF(aNote.XPos() + GetScaled(40), aNote.YPos() + GetScaled(170))));
    c.restore();
  }
  SetFillColor(c, previous);
}

void tInstStaff::DrawChordTone(tNote& aNote, const std::vector<tNote*>& aChord)
{
  // The chord's one stem, with its flag, is drawn with the head nearest its end (the highest
  // with the stem up, the lowest with it down) and reaches down (up) to the head farthest from
  // it; the other heads are drawn without one.
  const bool up = ChordStemUp(aChord);
  const tNote* end = aChord.front();
  const tNote* foot = aChord.front();
  for (const tNote* tone : aChord) {
    if (up ? tone->YPos() < end->YPos() : tone->YPos() > end->YPos())
      end = tone;
    if (up ? tone->YPos() > foot->YPos() : tone->YPos() < foot->YPos())
      foot = tone;
  }
  const tStemDirection direction = up ? tStemDirection::sdUp : tStemDirection::sdDown;
  if (&aNote != end) {
    fTTF->DrawFullNote(aNote, tStemDirection::sdNone, aNote.IsOnStaveLine(), tNoteHeadStyle::nsNormal);
    return;
  }
  // The stem from the foot's head into the stem the end's head draws (overlapping it by a line
  // height, so that no seam shows), recorded as one stem with it.
  tPlacementLog* log = fTTF->PlacementLog();
  tPlacementLog reach;
  const tPoint from = foot->StemOrigin();
  const tPoint to = aNote.StemOrigin();
  if (foot != end) {
    fTTF->SetPlacementLog(log != nullptr ? &reach : nullptr);
    fTTF->DrawStemTo(QPoint(to.X, from.Y), up ? to.Y - fLineHeight : to.Y + fLineHeight);
    fTTF->SetPlacementLog(log);
  }
  const size_t before = log != nullptr ? log->Items.size() : 0;
  fTTF->DrawFullNote(aNote, direction, aNote.IsOnStaveLine(), tNoteHeadStyle::nsNormal);
  if (log == nullptr || reach.Items.empty())
    return;
  for (size_t k = before; k < log->Items.size(); ++k)
    if (log->Items[k].Kind == tPlacedKind::pkStem) {
      log->Items[k].Box |= reach.Items.front().Box;
      break;
    }
}

void tInstStaff::DrawNoteLabel(tNote& aNote)
{
  tLabelNote* label = aNote.NoteLabel();
  if (label == nullptr || !fTTF || fTargetCanvas == nullptr)
    return;
  QPainter& c = *fTargetCanvas;
  // The label's own rendering lays it out as PlaceNoteLabel measured it and gives an answer chip
  // its fill and caption colours for the font's style; it runs on a painter that shows nothing,
  // since the staff draws the frame and the renderer the caption (a flat in the music font), each
  // once.
  const bool jazz = fTTFStyle == tTTFStyle::ttJazz;
  WithStaffTextFont(
      label->TextColor(), 180, [&](QPainter& aCanvas, const QFont&) { label->DoRender(aCanvas, fLineHeight, jazz); },
      true);
  if (label->Framed())
    label->DrawFrame(c);
  // A chip is its frame; an unframed label its caption's ink.
  if (label->Framed())
    Place(tPlacedKind::pkChip, ToQRectF(label->LabelRect()));
  const tPlaceMuted caption(label->Framed() ? fPlacements : nullptr);
  const tPlaceAs kind(fPlacements, tPlacedKind::pkLabel);
  fTTF->DrawText(label->TextX(), label->TextY(), label->Caption(), label->TextColor(), 180);
}

void tInstStaff::DrawEvaluation(const tNote& aNote)
{
  const tVectorSymbolID symbol = EvaluationSymbol(aNote.Evaluation());
  if (symbol == tVectorSymbolID::vsNone || fTargetCanvas == nullptr)
    return;
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr)
    return;
  const tRect stave = voices->SheetParams().GetStaveRectOfNote(&aNote, QStringLiteral("tInstStaff.DrawEvaluation"));
  double y = std::max(aNote.NoteRect().Bottom, stave.Bottom) + GetScaledF(1.2);
  if (fShowClaps)
    y += GetScaledF(0.8);
  fVectorSymbols->DrawSymbol(*fTargetCanvas, aNote.XPos(), y, symbol);
  if (fPlacements)
    Place(tPlacedKind::pkEvaluationMark, SymbolInk(symbol, aNote.XPos(), y, fVectorSymbols->Scaling()));
}

// ---------------------------------------------------------------------------------------------
// Beams

void tInstStaff::DrawBeamRect(double aLeft, double aTop, double aRight, double aBottom)
{
  if (aBottom <= aTop)
    kvWarnInternal(OSFormat("tInstStaff.DrawBeams: DrawBeamRect Bottom:%6.2f <= Top:%6.2f", {aBottom, aTop}));
  if (aTop > aBottom) {
    std::swap(aTop, aBottom);
    aTop += 1;
    aBottom += 1;
  }
  FillRect(*fTargetCanvas, QRectF(QPointF(aLeft, aTop), QPointF(aRight, aBottom)), FillColor(*fTargetCanvas), 1.0);
  Place(tPlacedKind::pkBeam, QRectF(QPointF(aLeft, aTop), QPointF(aRight, aBottom)));
}

namespace {

// A complete beamed group: its first and last note (indexes) and its extreme note (the highest
// with stems up, the lowest with stems down); the closing note's stem direction.
struct tBeamGroup
{
  int First = -1;
  int Last = -1;
  tNote* Extreme = nullptr;
  bool Up = true;
};

// Every complete beamed group of the voice in order (rests are passed over by the walk); the
// tones of a chord belong to the group of its first tone, and a group ends with its last
// chord's last tone.
std::vector<tBeamGroup> BeamGroups(tVoiceStaff& aVoice)
{
  std::vector<tBeamGroup> groups;
  int first = -1;
  tNote* extreme = nullptr;
  for (int i = 0; i < aVoice.Count(); ++i) {
    tNote* note = aVoice.Items(i);
    if (note->IsRest())
      continue;
    if (note->BeamLeftCount() == 0 && !aVoice.SameTimeAsBefore(i)) {
      extreme = nullptr;
      first = note->BeamRightCount() > 0 ? i : -1;
    }
    if (!note->IsBeamed() || first < 0)
      continue;
    const bool up = note->StemDirection() != tStemDirection::sdDown;
    if (extreme == nullptr || (up && note->YPos() < extreme->YPos()) || (!up && note->YPos() > extreme->YPos()))
      extreme = note;
    if (note->BeamRightCount() != 0 || aVoice.SameTimeAsBefore(i + 1))
      continue;
    groups.push_back({first, i, extreme, up});
    first = -1;
    extreme = nullptr;
  }
  return groups;
}

// The primary beam of a group: thickness a and level distance a + b (both negative with stems
// down, the further levels lying above), top and bottom.
struct tBeamGeometry
{
  double A = 0;
  double B = 0;
  double Top = 0;
  double Bottom = 0;
};

tBeamGeometry BeamGeometry(const tBeamGroup& aGroup, bool aPercussionLine, int aLineHeight)
{
  const int lh = aLineHeight;
  tBeamGeometry g;
  g.A = std::trunc(0.5 * lh);
  g.B = std::trunc((2.0 * lh - 3 * g.A) / 2) + 1;
  const tNote& extreme = *aGroup.Extreme;
  const double stem = std::trunc((extreme.IsOnStaveLine() && !aPercussionLine) ? 3.0 * lh : 3.5 * lh);
  if (aGroup.Up) {
    g.Top = extreme.YPos() - stem;
    g.Bottom = g.Top + g.A;
  } else {
    g.Bottom = extreme.YPos() + stem;
    g.Top = g.Bottom - g.A;
    g.A = -g.A;
    g.B = -g.B;
  }
  return g;
}

bool IsOnPercussionLine(const tVoiceStaff& aVoice)
{
  const tStave* stave = aVoice.System() ? aVoice.System()->Items(aVoice.StaffDestStave()) : nullptr;
  return stave != nullptr && stave->ClefType() == tClefType::ctPercussionLine;
}

}  // namespace

void tInstStaff::ArrangeBeams(int aVisibleVoiceIndex)
{
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr)
    return;
  tVoiceStaff* voice = voices->VisibleItems().Items(aVisibleVoiceIndex);
  if (voice == nullptr || voice->System() == nullptr || voice->System()->Items(voice->StaffDestStave()) == nullptr)
    return;
  const bool percussionLine = IsOnPercussionLine(*voice);
  const tSheetParams& sheet = voices->SheetParams();
  auto rowOf = [&](const tNote& aNote) {
    const int bar = aNote.BarNum();
    return bar >= 0 && bar < sheet.Bars().Count() ? sheet.Bars()[bar].RowIndex : -1;
  };
  // The labels below notes, on any visible voice (a chord progression labels another voice's
  // chords).
  std::vector<tNote*> labelledBelow;
  tVoiceListBase& visible = voices->VisibleItems();
  for (int w = 0; w < visible.Count(); ++w)
    for (tNote* note : *visible.Items(w))
      if (tNote::IsSaneNote(note) && note->NoteLabel() != nullptr && note->NoteLabel()->BelowNote())
        labelledBelow.push_back(note);
  for (const tBeamGroup& group : BeamGroups(*voice)) {
    const tBeamGeometry g = BeamGeometry(group, percussionLine, fLineHeight);
    const tNote* extreme = group.Extreme;
    if (!group.Up) {
      // A label below the notes of the row whose box reaches over the stems of a group with its
      // stems down starts below the beam (the notes were arranged before the beams lengthened
      // their stems).
      const tNote& first = *voice->Items(group.First);
      const int from = first.StemOrigin().X - 1;
      const int to = voice->Items(group.Last)->StemOrigin().X + 2;
      const int top = int(std::nearbyint(g.Bottom)) + GetScaled(70);
      const int row = rowOf(first);
      for (tNote* labelled : labelledBelow) {
        if (labelled->DestStave() != first.DestStave() || rowOf(*labelled) != row)
          continue;
        tLabelNote* label = labelled->NoteLabel();
        const tRect& rect = label->LabelRect();
        if (rect.Right >= from && rect.Left <= to && rect.Top < top)
          label->MoveY(top);
      }
    }
    for (int k = group.First; k <= group.Last; ++k) {
      tNote* n = voice->Items(k);
      if (n->IsRest()) {
        // A rest inside the group stands at the height of the extreme note.
        const int dy = extreme->YPos() - n->YPos();
        n->SetYPos(extreme->YPos());
        n->NoteRectOffset(0, dy);
        continue;
      }
      // The beamed stem's note rectangle reaches the beam.
      tRect rect = n->NoteRect();
      if (group.Up)
        rect.Top = int(std::nearbyint(g.Top));
      else
        rect.Bottom = int(std::nearbyint(g.Bottom));
      n->SetNoteRect(rect);
    }
  }
}

void tInstStaff::DrawBeams(int aVisibleVoiceIndex)
{
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr || fTargetCanvas == nullptr || !fTTF)
    return;
  tVoiceStaff* voice = voices->VisibleItems().Items(aVisibleVoiceIndex);
  QPainter& c = *fTargetCanvas;
  SetFillColor(c, cColorBlack);
  SetStrokeColor(c, cColorBlack);
  const tStave* stave = voice->System() ? voice->System()->Items(voice->StaffDestStave()) : nullptr;
  if (stave == nullptr) {
    kvWarnInternal(QStringLiteral("tInstStaff.DrawBeams: lVoice.Stave not assigned"));
    return;
  }
  const bool percussionLine = stave->ClefType() == tClefType::ctPercussionLine;
  for (const tBeamGroup& group : BeamGroups(*voice)) {
    if (!NoteInPaint(*voice->Items(group.First)) && !NoteInPaint(*voice->Items(group.Last)))
      continue;
    const tBeamGeometry g = BeamGeometry(group, percussionLine, fLineHeight);
    const double a = g.A;
    const double b = g.B;
    const double top = g.Top;
    const double bottom = g.Bottom;
    const tNote* firstNote = voice->Items(group.First);
    const tNote* lastNote = voice->Items(group.Last);
    bool anyGrayed = false;
    for (int k = group.First; k <= group.Last; ++k)
      anyGrayed = anyGrayed || voice->Items(k)->IsGrayed();
    SetDrawColor(anyGrayed, true, true);
    DrawBeamRect(firstNote->StemOrigin().X, top, lastNote->StemOrigin().X, bottom);

    bool allGrayed = true;
    const tNote* previous = nullptr;
    for (int k = group.First; k <= group.Last; ++k) {
      const tNote* n = voice->Items(k);
      if (n->IsRest())
        continue;
      // A chord (the tones after it at its time) has one stem, from the head farthest from the
      // beam (all its heads hang on the stem's x).
      const tNote* foot = n;
      bool grayed = n->IsGrayed();
      for (; k < group.Last && voice->SameTimeAsBefore(k + 1); ++k) {
        const tNote* tone = voice->Items(k + 1);
        if (group.Up ? tone->YPos() > foot->YPos() : tone->YPos() < foot->YPos())
          foot = tone;
        grayed = grayed && tone->IsGrayed();
      }
      allGrayed = allGrayed && grayed;
      const tAlphaColor own = grayed ? cColorGrayed : cColorBlack;
      SetFillColor(c, own);
      const tPoint origin = foot->StemOrigin();
      const int to = int(std::nearbyint(group.Up ? top : bottom));
      fTTF->DrawStemTo(QPoint(origin.X, origin.Y), to);

      // The second and third beam levels of sixteenths and thirty-seconds.
      const bool isLast = k == group.Last;
      auto level = [&](int aLevel, double aTop, double aBottom) {
        if (n->BeamLeftCount() >= aLevel && previous != nullptr) {
          SetFillColor(c, allGrayed ? cColorGrayed : cColorBlack);
          DrawBeamRect(previous->StemOrigin().X, aTop, origin.X, aBottom);
        } else if (n->BeamLeftCount() < aLevel && n->BeamRightCount() < aLevel) {
          SetFillColor(c, own);
          const int stub = GetScaled(70);
          if (n->GetOption(tNoteOption::opRSnip) && !isLast)
            DrawBeamRect(origin.X, aTop, origin.X + stub, aBottom);
          else
            DrawBeamRect(origin.X - stub, aTop, origin.X, aBottom);
        }
      };
      const tNoteValue value = n->NoteValue();
      if (value == tNoteValue::nv16th || value == tNoteValue::nv32nd)
        level(2, top + (a + b), bottom + (a + b));
      if (value == tNoteValue::nv32nd)
        level(3, top + 2 * (a + b), bottom + 2 * (a + b));
      previous = n;
    }
    SetFillColor(c, cColorBlack);
    SetStrokeColor(c, cColorBlack);
  }
}

// ---------------------------------------------------------------------------------------------
// Tuplets

void tInstStaff::DrawTuplets(int aVisibleVoiceIndex)
{
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr || fTargetCanvas == nullptr)
    return;
  tVoiceStaff* voice = voices->VisibleItems().Items(aVisibleVoiceIndex);
  SetFillColor(*fTargetCanvas, cColorBlack);
  SetStrokeColor(*fTargetCanvas, cColorBlack);
  const int count = voice->Count();
  int i = 0;
  while (i < count) {
    const tNote* start = voice->Items(i);
    if (!IsTupletType(start->NoteType())) {
      ++i;
      continue;
    }
    const int length = start->GetTupletLength();
    if (start->PosInTuplet() != 1) {
      kvWarnInternal(OSFormat("tInstStaff.DrawTuplets: error expected start of tuplet not found: Start:%d "
                              "(PosInTuplet:%d) TupletLength:%d voice Count:%d",
                              {i, start->PosInTuplet(), length, count}));
      ++i;
      continue;
    }
    int j = i;
    bool found = false;
    while (j < count) {
      const tNote* n = voice->Items(j);
      if (n->PosInTuplet() < length) {
        ++j;
        continue;
      }
      // At the last position; a chord's further notes share it.
      if (j + 1 < count && voice->Items(j + 1)->PosInTuplet() == length) {
        ++j;
        continue;
      }
      found = true;
      break;
    }
    if (!found) {
      kvWarnInternal(OSFormat("tInstStaff.DrawTuplets: error expected end of tuplet not found: Start:%d "
                              "(PosInTuplet:%d) TupletLength:%d voice Count:%d",
                              {i, start->PosInTuplet(), length, count}));
      break;
    }
    if (NoteInPaint(*start) || NoteInPaint(*voice->Items(j)))
      DrawTupletBracket(*voice, i, j);
    i = j + 1;
  }
}

void tInstStaff::DrawTupletBracket(tVoiceStaff& aVoice, int aFirst, int aLast)
{
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr || fTargetCanvas == nullptr || !fTTF)
    return;
  const tSheetParams& sheet = voices->SheetParams();
  const tNote* first = aVoice.Items(aFirst);
  const tNote* last = aVoice.Items(aLast);
  // The number and the bracket are the tuplet's own.
  const tPlaceOwned tuplet(fPlacements);
  SetDrawColor(aVoice.IsTupletGrayed(aFirst), true, true);
  tRect limit = sheet.GetStaveRectOfNote(last, QStringLiteral("tInstStaff.DrawTupletBracket"));
  if (last->BarNum() >= 0 && last->BarNum() < sheet.Bars().Count()) {
    const tRect& bar = sheet.Bars()[last->BarNum()].BarRect();
    limit = {std::max(limit.Left, bar.Left), std::max(limit.Top, bar.Top), std::min(limit.Right, bar.Right),
             std::min(limit.Bottom, bar.Bottom)};
  }
  double left = first->NoteRect().Left;
  double right = last->NoteRect().Right;
  double top = 0;
  double bottom = 0;
  const int t = GetThinLineWidth();
  const tAlphaColor color = FillColor(*fTargetCanvas);
  auto line = [&](double aX0, double aY0, double aX1, double aY1) {
    StrokeLine(*fTargetCanvas, {aX0, aY0}, {aX1, aY1}, t, color);
    Place(tPlacedKind::pkTupletBracket, LineBox({aX0, aY0}, {aX1, aY1}, t));
  };
  const int number = first->GetTupletLength();
  if (first->StemDirection() == tStemDirection::sdDown) {
    top = std::max(first->NoteRect().Bottom, last->NoteRect().Top);
    bottom = top + GetScaled(30);
    top += GetScaled(50);
    bottom += GetScaled(50);
    const double minTop = limit.Bottom + GetScaled(20);
    if (top < minTop) {
      bottom += minTop - top;
      top = minTop;
    }
    fTTF->DrawTupletNumber(int((left + right) / 2), int(bottom + GetScaled(180)), number);
    line(left, top, left, bottom);
    line(left, bottom, right, bottom);
    line(right, bottom, right, top - 1);
  } else {
    top = first->NoteRect().Top;
    for (int k = aFirst; k <= aLast; ++k)
      top = std::min<double>(top, aVoice.Items(k)->NoteRect().Top);
    bottom = top + GetScaled(30);
    left += GetScaled(30);
    right += GetScaled(30);
    top -= GetScaled(70);
    bottom -= GetScaled(70);
    const double maxBottom = limit.Top - GetScaled(30);
    if (bottom > maxBottom) {
      top -= bottom - maxBottom;
      bottom = maxBottom;
    }
    fTTF->DrawTupletNumber(int((left + right) / 2), int(top - GetScaled(20)), number);
    line(left, bottom, left, top);
    line(left, top, right, top);
    line(right, top, right, bottom + 1);
  }
  SetDrawColor(false, true, true);
}

// ---------------------------------------------------------------------------------------------
// Ties, rests, tone steps

void tInstStaff::DrawTies(int aVisibleVoiceIndex)
{
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr || fTargetCanvas == nullptr || !fTTF)
    return;
  const tSheetParams& sheet = voices->SheetParams();
  tVoiceStaff* voice = voices->VisibleItems().Items(aVisibleVoiceIndex);
  QPainter& c = *fTargetCanvas;
  const QPen oldPen = c.pen();
  QPen pen(QColor::fromRgba(cColorBlack), std::max(2, GetScaled(10)), Qt::SolidLine, Qt::FlatCap);
  c.setPen(pen);
  SetFillColor(c, cColorBlack);
  const int bars = sheet.Bars().Count();
  for (int i = 1; i < voice->Count(); ++i) {
    tNote* note = voice->Items(i);
    if (!voice->GetNoteIsTied(note))
      continue;
    const tNote* previous = note->NoteLinkList().TiedPrevNote();
    if (previous == nullptr || (!NoteInPaint(*note) && !NoteInPaint(*previous)))
      continue;
    tStemDirection direction = note->TieDirection();
    if (note->IsBeamed() && previous->IsBeamed())
      direction = previous->TieDirection();
    SetDrawColor(note->IsGrayed() || previous->IsGrayed(), false, true);
    int left = previous->XPos();
    const int pb = previous->BarNum();
    const int nb = note->BarNum();
    if (pb >= 0 && nb >= 0 && pb < bars && nb < bars && sheet.Bars()[pb].RowIndex != sheet.Bars()[nb].RowIndex) {
      fTTF->DrawTieCurve(previous->XPos(), sheet.Bars()[pb].BarRect().Right, previous->YPos(),
                         previous->TieDirection());
      left = sheet.Bars()[nb].BarRect().Left;
    }
    fTTF->DrawTieCurve(left, note->XPos(), note->YPos(), direction);
  }
  c.setPen(oldPen);
}

void tInstStaff::DrawRests(int aVisibleVoiceIndex)
{
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr || fTargetCanvas == nullptr || !fTTF)
    return;
  tVoiceStaff* voice = voices->VisibleItems().Items(aVisibleVoiceIndex);
  QPainter& c = *fTargetCanvas;
  const tAlphaColor previous = FillColor(c);
  const tStave* stave = voice->System() ? voice->System()->Items(voice->StaffDestStave()) : nullptr;
  const bool percussionLine = stave && stave->ClefType() == tClefType::ctPercussionLine;
  for (tNote* note : *voice) {
    if (!note->IsRest() || note->GetOption(tNoteOption::opSkipRest) || !NoteInPaint(*note))
      continue;
    SetFillColor(c, RestColor(*note));
    double y = note->YPos() + GetScaled(50);
    if (note->NoteValue() == tNoteValue::nvWhole && percussionLine)
      y += fLineHeight;
    fTTF->DrawFullRest(note->XPos(), y, note->NoteValue(), note->NoteType() == tNoteType::ntDotted);
    // (its evaluation is drawn with the notes of its time, DrawNotesAtTimePositions)
  }
  SetFillColor(c, previous);
}

void tInstStaff::DrawToneSteps(int aVisibleVoiceIndex)
{
  const tPlaceAs steps(fPlacements, tPlacedKind::pkLabel);
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr || fTargetCanvas == nullptr || !fTTF)
    return;
  tVoiceStaff* voice = voices->VisibleItems().Items(aVisibleVoiceIndex);
  if (!voice->StaffToneSteps() || voice->Count() < 2)
    return;
  const tSheetParams& sheet = voices->SheetParams();
  QPainter& c = *fTargetCanvas;
  for (int i = 0; i + 1 < voice->Count(); ++i) {
    const tNote* a = voice->Items(i);
    const tNote* b = voice->Items(i + 1);
    if (a->Tone() <= 0 || b->Tone() <= 0 || std::abs(b->Tone() - a->Tone()) > 4 || !NoteInPaint(*a))
      continue;
    const QString name = gProgStr.ScaleStepNames(std::abs(b->Tone() - a->Tone()));
    fTTF->BeginDrawText(cColorBlack, 180);
    const double width = QFontMetricsF(c.font(), c.device()).horizontalAdvance(name);
    fTTF->EndDrawText();
    const tRect stave = sheet.GetStaveRectOfNote(a, QStringLiteral("tInstStaff.DrawToneSteps"));
    double y = std::max(a->YPos() + fLineHeight, stave.Bottom) + fLineHeight / 2;
    // Clear of the next head and of its sign, which stands between the two.
    const double clearance = std::max(2.0, 0.3 * fLineHeight);
    y = std::max(y, b->YPos() + fLineHeight / 2.0 + clearance);
    // (the drawn sign is the layout's; the note is read only)
    if (const int code = const_cast<tNote*>(b)->DrawnAccidental().Code(); code != 0) {
      const tSmuflGlyphMetrics sign = MusicGlyphMetrics(fTTFStyle, tStaffTruetype::SelectAccidentalGlyph(code));
      y = std::max(y, b->YPos() - (sign.Valid ? sign.BoxSW.y() : -1.5) * fLineHeight + clearance);
    }
    const double x = a->XPos() + (b->XPos() - a->XPos() - width) / 2;
    const tPlaceOwned step(fPlacements);
    fTTF->DrawText(x, y, name, cColorBlack, 180);
  }
}
