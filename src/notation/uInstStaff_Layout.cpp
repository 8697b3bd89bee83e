// The staff's layout: the sheet stage (PrepareSheet with the horizontal merge of the voices), the
// note stage (positions, rectangles and accidentals of one voice), the moving apart of heads
// that meet, and the click rectangles of hit testing.
#include "notation/uInstStaff.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "input/uMngr.h"
#include "score/uSheet.h"
#include "score/uVoiceGenericItems.h"
#include "score/uVoices.h"
#include "theory/uKey.h"
#include "theory/uLabels.h"
#include "theory/uTimeSignature.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <functional>
#include <cmath>
#include <limits>

namespace {

int RoundToPixel(double aValue)
{
  return int(std::nearbyint(aValue));
}

tRect Intersected(const tRect& aA, const tRect& aB)
{
  tRect r{std::max(aA.Left, aB.Left), std::max(aA.Top, aB.Top), std::min(aA.Right, aB.Right),
          std::min(aA.Bottom, aB.Bottom)};
  if (r.Right < r.Left)
    r.Right = r.Left;
  if (r.Bottom < r.Top)
    r.Bottom = r.Top;
  return r;
}

bool IsPercussionClef(tClefType aClef)
{
  return aClef == tClefType::ctPercussionLine || aClef == tClefType::ctPercussionStaff;
}

// The bar of a note when it is one of the sheet's bars.
const tStaffBar* BarOfNote(const tSheetParams& aSheet, const tNote& aNote)
{
  const int bar = aNote.BarNum();
  if (bar < 0 || bar >= aSheet.Bars().Count())
    return nullptr;
  return &aSheet.Bars()[bar];
}

// A painter for measuring texts while no painter is bound to the staff.
class tMeasuringCanvas
{
public:
  tMeasuringCanvas() : fImage(1, 1, QImage::Format_ARGB32_Premultiplied), fPainter(&fImage) {}
  QPainter& Painter() { return fPainter; }

private:
  QImage fImage;
  QPainter fPainter;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Sheet stage

void tInstStaff::PrepareSheet()
{
  try {
    tVoiceListStaff* voices = GetVoices();
    if (voices == nullptr)
      return;
    tSheetParams& sheet = voices->SheetParams();
    const double scale = StaffScreenScale();
    if (SafeSideMargin() > 0) {
      const int margin = RoundToPixel(scale * SafeSideMargin());
      sheet.SetMinimumSystemMargins({margin, -1, margin, -1});
    }
    CalculateFirstBarElements(sheet.SystemMargins().Left);
    int firstChangedBar = -1;
    CalculateNotePositions(firstChangedBar);
    voices->UpdateStavesContentsInfo(false);
    ExpandAllStaffMargins(false);

    const double viewportWidth = fViewportRight - fViewportLeft;
    sheet.CalculateBarsAndRows(RoundToPixel(viewportWidth - (ScrollBarWidth() + 2)));
    if (sheet.Staves().Count() == 0 || sheet.Bars().Count() == 0)
      return;

    // The floating bar goes below the rows of a score shorter than the view.
    const int clientHeight = RoundToPixel(scale * FrameRects().frClient.Height());
    int floatingPosition = -1;
    if (sheet.ScoreRect().Height() < clientHeight)
      floatingPosition = RoundToPixel(sheet.ScoreRect().Height() / scale) - 70;
    FitScoreHeight(floatingPosition);
    CalculateVisibleRows();
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tInstStaff.PrepareSheet"), e);
  }
}

void tInstStaff::UpdatePageLabel(const tSheetParams& aSheet)
{
  const tLabelPage* sheetLabel = aSheet.PageLabel();
  if (sheetLabel != nullptr && !sheetLabel->Caption().isEmpty()) {
    if (!fPageLabel) {
      fPageLabel = std::make_unique<tLabelPage>(QString());
      fPageLabel->SetPadX(aSheet.ClefLeft);
      fPageLabel->SetPadY(GetScaled(50));
    }
    fPageLabel->SetCaption(sheetLabel->Caption());
  } else if (fPageLabel && !fPageLabel->Caption().isEmpty())
    fPageLabel->SetCaption(QString());
}

// ---------------------------------------------------------------------------------------------
// Horizontal merge of the visible voices

void tInstStaff::CalculateNotePositions(int& aFirstChangedBar)
{
  aFirstChangedBar = -1;
  try {
    tVoiceListStaff* voices = GetVoices();
    if (voices == nullptr) {
      kvWarnInternal(QStringLiteral("tInstStaff.CalculateNotePositions: Voices not assigned"));
      return;
    }
    tSheetParams& sheet = voices->SheetParams();
    tVoiceListBase& visible = voices->VisibleItems();
    const int visibleCount = visible.Count();
    const int barMargins = sheet.BarMarginLeft() + sheet.BarMarginRight();
    if (visibleCount > 0 || voices->Count() == 0) {
      int barCount = 0;
      for (tVoiceStaff* voice : visible)
        barCount = std::max(barCount, int(voice->GetBarCount()));
      sheet.SetBarCount(barCount, barMargins + 10 * fLineHeight, false);
    }
    if (sheet.Staves().Count() == 0 || visibleCount == 0)
      return;

    tStaffBars& bars = sheet.Bars();
    const bool fixed = !voices->TimeSignature().HasRhythm();
    auto noteWidth = [&](int aLength) { return CalcNoteWidth(aLength, fixed); };
    std::vector<int> index(size_t(visibleCount), 0);
    int position = 0;
    int x = 0;
    int barStart = 0;
    int bar = 0;
    int nextBar = 1;
    int lastVoice = -1;
    auto stillTones = [&] {
      for (int v = 0; v < visibleCount; ++v)
        if (index[size_t(v)] < visible.Items(v)->Count())
          return true;
      return false;
    };

    while (stillTones()) {
      int next = -1;
      bool allPickup = true;
      const std::vector<int> placedFrom = index;
      for (int v = 0; v < visibleCount; ++v) {
        tVoiceStaff* voice = visible.Items(v);
        if (!voice->IsSane()) {
          kvWarnInternal(OSFormat("tInstStaff.CalculateNotePositions: lVoice is InSane. lVoiceIndex:%d Count:%d",
                                  {v, visibleCount}));
          return;
        }
        if (!voice->GetAutoCalculateEnabled()) {
          kvWarnInternal(OSFormat("tInstStaff.CalculateNotePositions: (%s).AutoCalculateEnabled=false - Staff "
                                  "invalidates while voice is being updated. See comments in code.",
                                  {voice->VoiceName()}));
          return;
        }
        int& i = index[size_t(v)];
        while (i < voice->Count()) {
          // A note's sanity is asked before anything is read of it.
          tNote* note = voice->Items(i);
          if (!tNote::IsSaneNote(note)) {
            kvWarnInternal(OSFormat("tInstStaff.CalculateNotePositions: (1) Note is insane (%d,%d)", {v, i}));
            return;
          }
          if (voice->GetNoteAbsolutePosition(i) != position)
            break;
          note->SetXPos(x);
          bar = note->BarNum();
          if (!note->GetOption(tNoteOption::opPickupRest))
            allPickup = false;
          ++i;
          lastVoice = v;
        }
        if (i < voice->Count()) {
          const tNote* note = voice->Items(i);
          if (!tNote::IsSaneNote(note)) {
            kvWarnInternal(OSFormat("tInstStaff.CalculateNotePositions: (2) Note is insane (%d,%d)", {v, i}));
            return;
          }
          const int notePosition = voice->GetNoteAbsolutePosition(i);
          if (next == -1 || notePosition < next) {
            next = notePosition;
            nextBar = note->BarNum();
          }
        }
      }

      // A note left behind the current position (it starts earlier than the notes placed
      // before it) can never be placed: the merge ends after this bar instead of going round
      // for ever.
      bool stuck = false;
      if (next < 1) {
        if (stillTones()) {
          kvWarnInternal(QStringLiteral("tInstStaff.CalculateNotePositions: lNextPos = cUndefined (means no more "
                                        "tones), but StillTones is true"));
          stuck = true;
        }
        nextBar = bar + 1;
        if (lastVoice >= 0) {
          const tVoiceStaff* voice = visible.Items(lastVoice);
          const int last = index[size_t(lastVoice)] - 1;
          if (last >= 0)
            x += noteWidth(voice->Items(last)->Length());
        }
      } else {
        // Two times of one bar get at least the room their heads, dots and signs need.
        if (voices->ShowPickupRests() || !allPickup)
          x += std::max(noteWidth(next - position),
                        nextBar != bar ? 0 : LeastRoomBetween(position, placedFrom, next, index));
        position = next;
      }
      if (nextBar == bar && !stuck)
        continue;

      // Bar complete.
      if (bar < 0 || bar >= bars.Count()) {
        kvWarnInternal(
            OSFormat("tInstStaff.CalculateNotePositions: lCurrentBar:%d Bars.Count:%d", {bar, bars.Count()}));
        break;
      }
      for (int v = 0; v < visibleCount; ++v) {
        const tVoiceStaff* voice = visible.Items(v);
        const int i = index[size_t(v)];
        if (i <= 0 || (i >= voice->Count() && next >= 1))
          continue;
        if (i > voice->Count()) {
          kvWarnInternal(
              OSFormat("tInstStaff.CalculateNotePositions: lIndex[%d]:%d > lVoice.Count:%d", {v, i, voice->Count()}));
          continue;
        }
        switch (voice->Items(i - 1)->LastIn()) {
          case tLastIn::liBar: bars[bar].LineType = tBarLineType::blStandard; break;
          case tLastIn::liDoubleLineBar:
          case tLastIn::liDoubleLineBarForced: bars[bar].LineType = tBarLineType::blDouble; break;
          case tLastIn::liNone: break;
        }
      }
      if (bars[bar].SetBarWidth(x + barMargins - barStart) && (aFirstChangedBar == -1 || bar < aFirstChangedBar))
        aFirstChangedBar = bar;
      barStart = x;
      if (stuck)
        break;
    }

    // x relative to the note's bar, width the distance to the next note.
    for (tVoiceStaff* voice : visible) {
      const int count = voice->Count();
      if (count == 0)
        continue;
      int start = 0;
      for (int k = 0; k + 1 < count; ++k) {
        tNote* note = voice->Items(k);
        const tNote* following = voice->Items(k + 1);
        note->SetWidth(following->XPos() - note->XPos());
        note->SetXPos(note->XPos() - start);
        if (following->BarNum() != note->BarNum())
          start = following->XPos();
      }
      tNote* last = voice->Items(count - 1);
      last->SetWidth(noteWidth(last->Length()));
      last->SetXPos(last->XPos() - start);
      voice->CalculateNotesStave(&sheet.Staves());
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tInstStaff.CalculateNotePositions"), e);
  }
}

// ---------------------------------------------------------------------------------------------
// Note stage

void tInstStaff::PrepareNotes(int aVoiceIndex)
{
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr) {
    kvWarnInternal(QStringLiteral("tInstStaff.PrepareNotes: Voices not assigned"));
    return;
  }
  const tSheetParams& sheet = voices->SheetParams();
  tVoiceListBase& visible = voices->VisibleItems();
  if (aVoiceIndex < 0 || aVoiceIndex >= visible.Count())
    return;
  tVoiceStaff* voice = visible.Items(aVoiceIndex);
  const tStave* stave = sheet.Staves().Items(voice->StaffDestStave());
  if (sheet.Staves().Count() == 0 || stave == nullptr)
    return;

  const bool fillsBarAllowed = visible.Count() == 1 &&
                               (fTimeNotationMode == tStaffTimeNotationMode::tnPropFixed1 ||
                                fTimeNotationMode == tStaffTimeNotationMode::tnPropFixed2) &&
                               sheet.GetOption(tSheetParamsOption::soShowBarlines);
  if (!fillsBarAllowed)
    for (int k = 0; k < voice->Count(); ++k)
      if (tNote::IsSaneNote(voice->Items(k)))
        voice->Items(k)->SetOption(tNoteOption::opFillsBar, false);

  const bool accidentals = !voice->HideNotes() && !IsPercussionClef(stave->ClefType());
  tCurrentAccidentals current(voices->Key());
  const bool showBarlines = sheet.GetOption(tSheetParamsOption::soShowBarlines);
  // The notes of the chord being worked through (a chord: notes at one position).
  std::vector<tNote*> chord;
  int chordPosition = -1;
  for (int k = 0; k < voice->Count(); ++k) {
    tNote* note = voice->Items(k);
    if (!tNote::IsSaneNote(note)) {
      kvWarnInternal(
          OSFormat("tInstStaff.PrepareNotes: lNote is insane. aVoiceIndex:%d Count:%d lToneIndex:%d Count:%d",
                   {aVoiceIndex, visible.Count(), k, voice->Count()}));
      return;
    }
    note->SetVoiceIndex(int16_t(aVoiceIndex));
    SetNotePositionRect(note, voice);
    if (!accidentals)
      continue;
    if (note->Tone() > 0) {
      const int position = voice->GetNoteAbsolutePosition(k);
      if (position != chordPosition) {
        chord.clear();
        chordPosition = position;
      }
      tNote* previous = chord.empty() ? nullptr : chord.back();
      const int tone = note->NotationMidiTone();
      const bool suppress = previous != nullptr && !previous->IsRest() && previous->NotationMidiTone() == tone;
      note->CalculateDrawnAccidental(current.GetCurrent(tone), suppress);
      if (voice->StaffBlockChords())
        StaggerAccidental(*note, previous, chord.size() >= 2 ? chord[chord.size() - 2] : nullptr);
      else
        note->SetAccidentalOffset(0);
      current.SetCurrent(tone, note->AbsoluteAccidental().Code());
      chord.push_back(note);
    }
    if (note->LastIn() != tLastIn::liNone && showBarlines)
      current.ResetToKeySignature(voices->Key());
  }
}

void tInstStaff::StaggerAccidental(tNote& aNote, tNote* aPrevious, tNote* aBeforePrevious) const
{
  tAccidental& drawn = aNote.DrawnAccidental();
  if (drawn.Code() == 0 && !drawn.DrawExtraNatural()) {
    aNote.SetAccidentalOffset(-1);
    return;
  }
  auto close = [&](const tNote* aOther) {
    return aOther != nullptr && std::abs(aNote.YPos() - aOther->YPos()) < 3 * fLineHeight &&
           aOther->AccidentalOffset() < 2;
  };
  if (close(aPrevious)) {
    float offset = aPrevious->AccidentalOffset() + 1;
    if (aPrevious->DrawnAccidental().Code() == 2)
      offset += 1;
    aNote.SetAccidentalOffset(offset);
  } else if (aPrevious != nullptr && aPrevious->AccidentalOffset() < 0 && close(aBeforePrevious))
    aNote.SetAccidentalOffset(aBeforePrevious->AccidentalOffset() + 1);
  else
    aNote.SetAccidentalOffset(0);
}

void tInstStaff::SetNotePositionRect(tNote* aNote, tVoiceStaff* aVoice)
{
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr) {
    kvWarnInternal(QStringLiteral("tInstStaff.SetNotePositionRect: Voices not assigned"));
    return;
  }
  if (aNote == nullptr || aVoice == nullptr)
    return;
  const tSheetParams& sheet = voices->SheetParams();
  const tStave* stave = sheet.Staves().Items(aNote->DestStave());
  if (stave == nullptr) {
    kvWarnInternal(OSFormat("tInstStaff.SetNotePositionRect: Note.DestStave:%d Staves.Count:%d",
                            {aNote->DestStave(), sheet.Staves().Count()}));
    return;
  }
  const tStaffBar* bar = BarOfNote(sheet, *aNote);
  const int row = bar ? bar->RowIndex : 0;
  if (fTTF) {
    const QPoint offset = fTTF->GetStemStartpointOffsetScaled(
        aNote->NoteValue() == tNoteValue::nvHalf ? tNoteHeadStyle::nsHalfNote : tNoteHeadStyle::nsNormal,
        aNote->StemDirection());
    aNote->SetStemOriginOffset(tPoint{offset.x(), offset.y()});
  }

  const tRect rowRect = row < int(stave->RowRects.size()) ? stave->RowRects[size_t(row)] : tRect{};
  int x = aNote->XPos();
  tRect area = rowRect;
  if (bar) {
    x += bar->BarRect().Left + sheet.BarMarginLeft();
    if (aNote->GetOption(tNoteOption::opFillsBar))
      x += bar->GetBarWidth() / 8 + GetScaled(50);
    area = Intersected(rowRect, bar->BarRect());
  }

  int offset = 0;
  bool onLine = true;
  if (aNote->IsPercussive()) {
    offset = stave->StaveHeight() / 2;
    if (aNote->IsRest())
      offset = RoundToPixel(offset - 0.5 * fLineHeight);
  } else if (aNote->IsRest())
    offset = stave->CalculateNoteY(GetRestNotationTone(stave->ClefType()));
  else {
    offset = stave->CalculateNoteY(aNote->NotationMidiTone());
    onLine = stave->IsOnAStaveLine(aNote->NotationMidiTone());
  }
  const int y = area.Top + offset;
  aNote->SetXPos(x);
  aNote->SetYPos(y);
  aNote->SetIsOnStaveLine(onLine);

  int head = 0;
  int stem = 0;
  if (fTTF) {
    head = RoundToPixel(fTTF->GetNoteHeadWidth(aNote->NoteValue(), tNoteHeadStyle::nsNormal, aNote->IsRest()));
    stem = GetScaled(fTTF->GetStemLength(aNote->NoteValue(), aNote->StemDirection() != tStemDirection::sdDown));
  }
  tRect rect;
  rect.Left = x - head / 2;
  rect.Right = rect.Left + head;
  if (aNote->IsRest()) {
    // (2.1 line heights: what a rest's glyph reaches below its place, at every zoom)
    rect.Top = y - fLineHeight;
    rect.Bottom = y + GetScaled(210);
  } else if (aNote->StemDirection() == tStemDirection::sdDown) {
    rect.Top = y - GetScaled(80);
    rect.Bottom = y + stem + GetScaled(40);
  } else {
    rect.Top = y - stem - GetScaled(40);
    rect.Bottom = y + GetScaled(80);
  }
  aNote->SetNoteRect(rect);

  if (aNote->NoteLabel() != nullptr && fTTF)
    PlaceNoteLabel(*aNote, *aVoice, *stave, rowRect);
}

void tInstStaff::PlaceNoteLabel(tNote& aNote, const tVoiceStaff& aVoice, const tStave& aStave, const tRect& aRowRect)
{
  tLabelNote* label = aNote.NoteLabel();
  // Measured in the font DrawNoteLabel sizes it with again: a chip measured narrower here than
  // there is arranged beside its neighbours narrower than it is drawn.
  WithStaffTextFont(0xFF000000, 180, [&](QPainter& aCanvas, const QFont&) {
    label->CalcXPos(aCanvas, fLineHeight);
    label->CalcYPos(aCanvas);
  });

  const int width = label->LabelRect().Width();
  const int height = label->LabelRect().Height();
  label->MoveX(label->HorizontalPosition() == tHorizontalAlignment::haCenter ? aNote.XPos() - width / 2 : aNote.XPos());
  // A label wider than the room before its note (a row's first) starts a clearance after the
  // row's start, clear of the line that joins staves there.
  const int rowStart = aRowRect.Left + GetThinLineWidth() + int(std::ceil(StaveLabelClearance()));
  if (label->LabelRect().Left < rowStart)
    label->MoveX(rowStart);
  const bool below = label->BelowNote();
  int gap = GetScaled(70);
  if (below &&
      (aNote.Evaluation() != tNoteEvaluation::neNotEvaluated || (aVoice.Count() > 1 && aVoice.StaffToneSteps())))
    gap += GetScaled(200);
  int reference = aRowRect.Top;
  if (!aNote.IsRest()) {
    // A chord's label clears all its heads on the stave: it is measured from the lowest head
    // (below) or the highest (above) of the tones sounding with the labelled one.
    int tone = aNote.NotationMidiTone();
    const int32_t position = aVoice.GetNoteAbsolutePosition(&aNote);
    for (int i = 0; i < aVoice.Count(); ++i) {
      const tNote* other = aVoice.Items(i);
      if (other == &aNote || other->IsRest() || other->DestStave() != aNote.DestStave() ||
          aVoice.GetNoteAbsolutePosition(i) != position)
        continue;
      const int otherTone = other->NotationMidiTone();
      if (otherTone > 0)
        tone = below ? std::min(tone, otherTone) : std::max(tone, otherTone);
    }
    int height0 = aStave.CalculateNoteY(tone);
    if (label->AlignOnStave()) {
      const int other = below ? aStave.LowestNotationMidiTone : aStave.HighestNotationMidiTone;
      if (other > 0)
        height0 = (height0 + aStave.CalculateNoteY(other)) / 2;
    }
    reference = height0 + aRowRect.Top;
  }
  if (below) {
    label->MoveY(gap + std::max(reference + GetScaled(50), aRowRect.Bottom));
    // The stems of its own chord; those of other voices at its time are cleared when the
    // notes of a time are arranged.
    LowerLabelPastStem(*label, aNote);
  } else
    label->MoveY(std::min(reference - GetScaled(50), aRowRect.Top) - gap - height);
}

void tInstStaff::LowerLabelPastStem(tLabelNote& aLabel, const tNote& aStemmed) const
{
  if (!fTTF || !aLabel.BelowNote() || aStemmed.IsRest() || aStemmed.StemDirection() != tStemDirection::sdDown)
    return;
  const int stemX = aStemmed.NoteRect().Left;
  const tRect& rect = aLabel.LabelRect();
  if (rect.Left > stemX || rect.Right < stemX)
    return;
  // The note's rectangle reaches 0.4 line heights past the stem's end.
  const int top = aStemmed.NoteRect().Bottom - GetScaled(40) + GetScaled(70);
  if (rect.Top < top)
    aLabel.MoveY(top);
}

void tInstStaff::AddNoteBoxes(const tNote& aNote, const tRect& aStaveRect, std::vector<tRect>& aBoxes,
                              bool aWithStem) const
{
  if (!fTTF)
    return;
  const int lh = fLineHeight;
  const int y = aNote.YPos();
  // The head (as wide as the note's rectangle), reaching as far as its ledger lines, which run
  // from the head to the stave.
  const int extension = int(std::ceil(fTTF->LedgerLineExtension()));
  tRect head{aNote.NoteRect().Left - extension, y - lh / 2 - 1, aNote.NoteRect().Right + extension + 1, y + lh / 2 + 2};
  if (y >= aStaveRect.Bottom + lh - 1)
    head.Top = std::min(head.Top, aStaveRect.Bottom + lh - 2);
  else if (y <= aStaveRect.Top - lh)
    head.Bottom = std::max(head.Bottom, aStaveRect.Top - lh + 2);
  aBoxes.push_back(head);
  // The accidental where DrawFullNote puts it: its right edge (offset + 0.2) line heights before
  // the head, its outline box from the font (with an extra natural before it).
  if (tNote& note = const_cast<tNote&>(aNote); note.DrawnAccidental().Code() != 0) {
    const tAccidental& drawn = note.DrawnAccidental();
    const tSmuflGlyphMetrics box = MusicGlyphMetrics(fTTFStyle, tStaffTruetype::SelectAccidentalGlyph(drawn.Code()));
    const double right = aNote.NoteRect().Left - (std::max(0.0f, aNote.AccidentalOffset()) + 0.2) * lh;
    double width = box.Valid ? box.BoxNE.x() - box.BoxSW.x() : 1.0;
    if (drawn.DrawExtraNatural())
      width += fTTF->NaturalSignWidth() / lh;
    const double top = y - (box.Valid ? box.BoxNE.y() : 2.0) * lh;
    const double bottom = y - (box.Valid ? box.BoxSW.y() : -1.5) * lh;
    aBoxes.push_back(tRect{int(std::floor(right - width * lh)) - 1, int(std::floor(top)) - 1, int(std::ceil(right)) + 1,
                           int(std::ceil(bottom)) + 1});
  }
  // The stem as it is drawn (a beamed group's stems reach the beam, which a label clears when the
  // beams are laid out).
  if (!aWithStem || aNote.IsBeamed() || aNote.StemDirection() == tStemDirection::sdNone ||
      aNote.NoteValue() == tNoteValue::nvWhole)
    return;
  const bool up = aNote.StemDirection() == tStemDirection::sdUp;
  const tPoint origin = aNote.StemOrigin();
  const int length = GetScaled(fTTF->GetStemLength(aNote.NoteValue(), up));
  const int thickness = std::max(2, lh / 6 + 1);
  const int end = up ? origin.Y - length : origin.Y + length;
  aBoxes.push_back(
      tRect{origin.X - thickness, std::min(origin.Y, end), origin.X + thickness + 1, std::max(origin.Y, end) + 1});
}

double tInstStaff::StaveLabelHeight(const tLabelStave& aLabel) const
{
  if (!fTTF)
    return 0;
  // The font DrawStaveLabels draws it in.
  double height = 0;
  WithStaffTextFont(aLabel.TextColor(), aLabel.TextSize(), [&](QPainter& aCanvas, const QFont& aFont) {
    height = QFontMetricsF(aFont, aCanvas.device()).height();
  });
  return height;
}

void tInstStaff::WithStaffTextFont(tAlphaColor aColor, int aSize,
                                   const std::function<void(QPainter&, const QFont&)>& aMeasure, bool aScratch) const
{
  // The renderer's text font at aSize, bold but in the jazz style, as the staff's texts are drawn,
  // on the bound painter or one of its own.
  std::unique_ptr<tMeasuringCanvas> measuring;
  QPainter* canvas = aScratch ? nullptr : fTargetCanvas;
  QPainter* previous = fTTF->Canvas();
  if (canvas == nullptr) {
    measuring = std::make_unique<tMeasuringCanvas>();
    canvas = &measuring->Painter();
  }
  fTTF->SetCanvas(canvas);
  canvas->save();
  fTTF->BeginDrawText(aColor, aSize);
  QFont font = canvas->font();
  font.setBold(fTTFStyle != tTTFStyle::ttJazz);
  canvas->setFont(font);
  aMeasure(*canvas, font);
  fTTF->EndDrawText();
  canvas->restore();
  fTTF->SetCanvas(previous);
}

void tInstStaff::MoveLabelPastBoxes(tLabelNote& aLabel, const std::vector<tRect>& aBoxes) const
{
  const int gap = GetScaled(70);
  // Each move goes one way only, so the label ends past every box it met.
  for (size_t pass = 0; pass <= aBoxes.size(); ++pass) {
    bool moved = false;
    for (const tRect& box : aBoxes) {
      // Clear with a pixel between (the edges are exclusive).
      const tRect& rect = aLabel.LabelRect();
      if (rect.Right + 1 <= box.Left || box.Right + 1 <= rect.Left || rect.Bottom + 1 <= box.Top ||
          box.Bottom + 1 <= rect.Top)
        continue;
      if (aLabel.BelowNote())
        aLabel.MoveY(box.Bottom - 1 + gap);
      else
        aLabel.MoveY(box.Top - gap - rect.Height());
      moved = true;
    }
    if (!moved)
      return;
  }
}

// ---------------------------------------------------------------------------------------------
// Heads that meet

void tInstStaff::ArrangeNotePair(tNote& aNote, const tNote& aEarlier) const
{
  if (aNote.XPos() != aEarlier.XPos() || std::abs(aNote.YPos() - aEarlier.YPos()) >= fLineHeight - 1)
    return;
  // The shift is a full integer: heads wider than 127 pixels (large zoom on a dense screen)
  // move apart like any others.
  // At a second, too, the head moves by the full width of the heads as drawn, so that the two
  // stand side by side as in print (two thirds of it left them overlapping by a third).
  const int shift = (aEarlier.NoteRect().Right - aEarlier.XPos()) + (aNote.XPos() - aNote.NoteRect().Left);
  if (aNote.AccidentalOffset() >= 0)
    aNote.SetAccidentalOffset(aNote.AccidentalOffset() + 1);
  if (shift > 0)
    aNote.OffsetNote(shift);
}

std::vector<std::vector<tNote*>> tInstStaff::ChordsOf(const std::vector<tNote*>& aGroup)
{
  std::vector<std::vector<tNote*>> chords;
  for (tNote* tone : aGroup) {
    if (tone->IsRest())
      continue;
    auto chord = std::find_if(chords.begin(), chords.end(), [&](const std::vector<tNote*>& aChord) {
      return aChord.front()->DestStave() == tone->DestStave() && aChord.front()->IsBeamed() == tone->IsBeamed();
    });
    if (chord == chords.end())
      chords.push_back({tone});
    else
      chord->push_back(tone);
  }
  return chords;
}

bool tInstStaff::ChordStemUp(const std::vector<tNote*>& aChord)
{
  // A chord's tones share the direction of their stem; were they stored with different ones,
  // the first tone's holds.
  return aChord.front()->StemDirection() == tStemDirection::sdUp;
}

bool tInstStaff::ChordHasStem(const std::vector<tNote*>& aChord)
{
  const tStemDirection direction = aChord.front()->StemDirection();
  return direction != tStemDirection::sdNone && aChord.front()->NoteValue() != tNoteValue::nvWhole;
}

void tInstStaff::ArrangeChord(const std::vector<tNote*>& aChord) const
{
  if (aChord.size() < 2)
    return;
  // From the head at the stem's foot on (the lowest with the stem up, the highest with it down;
  // a chord without a stem is set as one with it up), a head a second (or a unison) from a head
  // of the stem's side goes to the other side: right of an up stem, left of a down one.
  const bool stem = ChordHasStem(aChord);
  const bool up = !stem || ChordStemUp(aChord);
  std::vector<tNote*> tones = aChord;
  std::stable_sort(tones.begin(), tones.end(), [&](const tNote* aA, const tNote* aB) {
    return up ? aA->YPos() > aB->YPos() : aA->YPos() < aB->YPos();
  });
  std::vector<bool> displaced(tones.size(), false);
  int shift = 0;
  for (size_t k = 1; k < tones.size(); ++k) {
    const tNote& before = *tones[k - 1];
    tNote& tone = *tones[k];
    if (displaced[k - 1] || tone.XPos() != before.XPos() || std::abs(tone.YPos() - before.YPos()) >= fLineHeight - 1)
      continue;
    displaced[k] = true;
    // The full width of the heads as drawn, so that the two stand side by side as in print (a
    // full int: heads wider than 127 pixels move apart like any others).
    shift = std::max(shift, (before.NoteRect().Right - before.XPos()) + (tone.XPos() - tone.NoteRect().Left));
    if (tone.AccidentalOffset() >= 0)
      tone.SetAccidentalOffset(tone.AccidentalOffset() + 1);
  }
  // The chord keeps its place: with the stem up the displaced heads move right of it, with the
  // stem down the others do (the stem stands at their left edge, the displaced heads left of it).
  if (shift > 0)
    for (size_t k = 0; k < tones.size(); ++k)
      if (displaced[k] == up)
        tones[k]->OffsetNote(shift);
  // Every head hangs on the stem of the heads on the stem's side.
  if (!stem || !fTTF)
    return;
  const tNote& normal = *tones.front();
  const QPoint offset = fTTF->GetStemStartpointOffsetScaled(
      normal.NoteValue() == tNoteValue::nvHalf ? tNoteHeadStyle::nsHalfNote : tNoteHeadStyle::nsNormal,
      up ? tStemDirection::sdUp : tStemDirection::sdDown);
  const int stemX = normal.XPos() + offset.x();
  for (tNote* tone : tones)
    tone->SetStemOriginOffset({stemX - tone->XPos(), offset.y()});
}

std::vector<std::vector<tNote*>> tInstStaff::NotesAtPosition(int aPosition, const std::vector<int>& aIndexes,
                                                             bool aWithHiddenNotes) const
{
  std::vector<std::vector<tNote*>> groups;
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr)
    return groups;
  tVoiceListBase& visible = voices->VisibleItems();
  groups.resize(size_t(visible.Count()));
  for (int v = 0; v < visible.Count() && v < int(aIndexes.size()); ++v) {
    tVoiceStaff* voice = visible.Items(v);
    if (voice->HideNotes() && !aWithHiddenNotes)
      continue;
    for (int i = std::max(aIndexes[size_t(v)], 0); i < voice->Count(); ++i) {
      if (voice->GetNoteAbsolutePosition(i) != aPosition)
        break;
      groups[size_t(v)].push_back(voice->Items(i));
    }
  }
  return groups;
}

void tInstStaff::ArrangeNotes(int aPosition, const std::vector<int>& aIndexes, int aHigh)
{
  try {
    tVoiceListStaff* voices = GetVoices();
    if (voices == nullptr)
      return;
    tVoiceListBase& visible = voices->VisibleItems();
    if (aHigh + 1 != visible.Count() || int(aIndexes.size()) < aHigh + 1) {
      kvWarnInternal(OSFormat("tInstStaff.ArrangeNotes: Length(aIndexes):%d Voices.VisibleItems.Count:%d",
                              {aHigh + 1, visible.Count()}));
      return;
    }
    const std::vector<std::vector<tNote*>> groups = NotesAtPosition(aPosition, aIndexes);
    for (int v = 0; v < int(groups.size()); ++v) {
      const std::vector<tNote*>& group = groups[size_t(v)];
      for (size_t a = 1; a < group.size(); ++a)
        for (size_t e = 0; e < a; ++e)
          if (group[a]->IsRest() || group[e]->IsRest())
            ArrangeNotePair(*group[a], *group[e]);
      for (const std::vector<tNote*>& chord : ChordsOf(group))
        ArrangeChord(chord);
      for (tNote* note : group) {
        if (note->IsRest())
          continue;
        for (int w = v - 1; w >= 0; --w)
          for (const tNote* earlier : groups[size_t(w)])
            if (!earlier->IsRest() && earlier->DestStave() == note->DestStave())
              ArrangeNotePair(*note, *earlier);
      }
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tInstStaff.ArrangeNotes"), e);
  }
}

void tInstStaff::ArrangeLabels(int aPosition, const std::vector<int>& aIndexes)
{
  try {
    tVoiceListStaff* voices = GetVoices();
    if (voices == nullptr)
      return;
    // Every voice's labels are arranged, also those of a voice whose notes are not drawn; only
    // drawn notes are boxes to clear.
    const std::vector<std::vector<tNote*>> labelled = NotesAtPosition(aPosition, aIndexes, true);
    const std::vector<std::vector<tNote*>> groups = NotesAtPosition(aPosition, aIndexes);
    // The labels of this time clear every head (with its ledger lines) and every stem drawn at
    // it, on any stave and of any voice (a chord progression's symbols hang from a voice whose
    // own notes are not drawn), the lines of every stave of the row (a label stands in the
    // space above or below a stave, never across it), and the labels placed before them.
    const tSheetParams& sheet = voices->SheetParams();
    std::vector<tRect> taken;
    const tStaffBars& bars = sheet.Bars();
    for (const std::vector<tNote*>& group : groups)
      for (const tNote* note : group) {
        if (note->BarNum() < 0 || note->BarNum() >= bars.Count())
          continue;
        const size_t row = size_t(bars[note->BarNum()].RowIndex);
        for (const auto& stave : sheet.Staves())
          if (row < stave->RowRects.size()) {
            tRect lines = stave->RowRects[row];
            lines.Top -= 2;
            lines.Bottom += 2;
            taken.push_back(lines);
            // A wide label of the row's first chord reaches back over the clef, the key and the
            // time signature, which stand out of the lines.
            for (const tRect& box : RowStartBoxes(*stave, int(row)))
              taken.push_back(box);
          }
        break;
      }
    for (const std::vector<tNote*>& group : groups)
      for (const tNote* note : group)
        if (!note->IsRest())
          AddNoteBoxes(*note, sheet.GetStaveRectOfNote(note, QStringLiteral("tInstStaff.ArrangeLabels")), taken);
    // What the labels of this time clear besides other labels (kept for AlignLabelRows).
    const std::vector<tRect> boxes = taken;
    // The labels of earlier times (a wide chip reaches past the next chord's).
    taken.insert(taken.end(), fArrangedLabels.begin(), fArrangedLabels.end());
    for (size_t v = 0; v < labelled.size(); ++v)
      for (const tNote* note : labelled[v]) {
        tLabelNote* label = note->NoteLabel();
        if (label == nullptr || label->LabelRect().Width() <= 0)
          continue;
        MoveLabelPastBoxes(*label, taken);
        taken.push_back(label->LabelRect());
        const int bar = note->BarNum();
        const int row = bar >= 0 && bar < bars.Count() ? bars[bar].RowIndex : -1;
        fLabelRows.push_back({label, int(v), row, label->BelowNote(), boxes, fArrangedLabels.size()});
        fArrangedLabels.push_back(label->LabelRect());
      }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tInstStaff.ArrangeLabels"), e);
  }
}

void tInstStaff::AlignLabelRows()
{
  // The lines: one per voice, row and side, in the order the labels were arranged.
  std::vector<std::vector<size_t>> lines;
  for (size_t i = 0; i < fLabelRows.size(); ++i) {
    const tArrangedLabel& a = fLabelRows[i];
    if (a.Row < 0)
      continue;
    auto line = std::find_if(lines.begin(), lines.end(), [&](const std::vector<size_t>& aLine) {
      const tArrangedLabel& b = fLabelRows[aLine.front()];
      return b.Voice == a.Voice && b.Row == a.Row && b.Below == a.Below;
    });
    if (line == lines.end())
      lines.push_back({i});
    else
      line->push_back(i);
  }
  for (const std::vector<size_t>& line : lines) {
    if (line.size() < 2)
      continue;
    const bool below = fLabelRows[line.front()].Below;
    // What a label of the line clears there: its own boxes and the labels of other lines.
    auto obstacles = [&](size_t aIndex) {
      std::vector<tRect> boxes = fLabelRows[aIndex].Boxes;
      for (size_t k = 0; k < fArrangedLabels.size(); ++k)
        if (std::none_of(line.begin(), line.end(), [&](size_t aMember) { return fLabelRows[aMember].Arranged == k; }))
          boxes.push_back(fArrangedLabels[k]);
      return boxes;
    };
    // The line's top: the lowest top a label below its notes needs (the highest above them),
    // found again until every label clears its boxes there. Labels move one way only, past
    // finitely many boxes, so it settles.
    auto extreme = [&](int aA, int aB) { return below ? std::max(aA, aB) : std::min(aA, aB); };
    int top = fLabelRows[line.front()].Label->LabelRect().Top;
    for (size_t i : line)
      top = extreme(top, fLabelRows[i].Label->LabelRect().Top);
    for (size_t round = 0; round <= fLabelRows.size(); ++round) {
      int needed = top;
      for (size_t i : line) {
        tLabelNote& label = *fLabelRows[i].Label;
        const int kept = label.LabelRect().Top;
        label.MoveY(top);
        MoveLabelPastBoxes(label, obstacles(i));
        needed = extreme(needed, label.LabelRect().Top);
        label.MoveY(kept);
      }
      if (needed == top)
        break;
      top = needed;
    }
    // Every label on the line; one that meets a neighbour of the line placed before it (two
    // wide labels over one another) passes it and cannot stand on the line.
    std::vector<tRect> placed;
    for (size_t i : line) {
      tLabelNote& label = *fLabelRows[i].Label;
      label.MoveY(top);
      std::vector<tRect> boxes = obstacles(i);
      boxes.insert(boxes.end(), placed.begin(), placed.end());
      MoveLabelPastBoxes(label, boxes);
      placed.push_back(label.LabelRect());
      fArrangedLabels[fLabelRows[i].Arranged] = label.LabelRect();
    }
  }
}

void tInstStaff::SetAccidentalColumns(int aPosition, const std::vector<int>& aIndexes)
{
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr || !fTTF || fLineHeight <= 0)
    return;
  // The heads of the position, per stave.
  std::vector<std::pair<int, std::vector<tNote*>>> staves;
  for (const std::vector<tNote*>& group : NotesAtPosition(aPosition, aIndexes))
    for (tNote* note : group) {
      if (note->IsRest())
        continue;
      auto at = std::find_if(staves.begin(), staves.end(),
                             [&](const auto& aPair) { return aPair.first == note->DestStave(); });
      if (at == staves.end())
        staves.push_back({note->DestStave(), {note}});
      else
        at->second.push_back(note);
    }
  const double lh = fLineHeight;
  // A sign's extent: vertically from the glyph's box (with an extra natural's), horizontally
  // from its right edge to its left (line heights).
  struct tSign
  {
    tNote* Note;
    double Top;
    double Bottom;
    double Width;
  };
  auto signOf = [&](tNote* aNote) {
    const tAccidental& drawn = aNote->DrawnAccidental();
    const int code = drawn.Code();
    const tSmuflGlyphMetrics box = MusicGlyphMetrics(fTTFStyle, tStaffTruetype::SelectAccidentalGlyph(code));
    tSign sign{aNote, aNote->YPos() - 1.5 * lh, aNote->YPos() + 1.5 * lh, 1.0};
    if (box.Valid) {
      sign.Top = aNote->YPos() - box.BoxNE.y() * lh;
      sign.Bottom = aNote->YPos() - box.BoxSW.y() * lh;
      sign.Width = box.BoxNE.x() - box.BoxSW.x();
    }
    if (drawn.DrawExtraNatural()) {
      const tSmuflGlyphMetrics natural = MusicGlyphMetrics(fTTFStyle, 110);
      // The natural's left edge from the sign's right edge (see DrawAccidental's placement).
      const double naturalWidth = natural.Valid ? natural.BoxNE.x() - natural.BoxSW.x() : 0.7;
      const double naturalLeft = tStaffTruetype::AccidentalOffset(tAccidental::cNoSign, 0) -
                                 tStaffTruetype::AccidentalOffset(code, 0) - fTTF->NaturalSignWidth() / lh -
                                 naturalWidth;
      sign.Width = std::max(sign.Width, -naturalLeft);
      if (natural.Valid) {
        sign.Top = std::min(sign.Top, aNote->YPos() - natural.BoxNE.y() * lh);
        sign.Bottom = std::max(sign.Bottom, aNote->YPos() - natural.BoxSW.y() * lh);
      }
    }
    return sign;
  };
  // Signs closer than this stand in separate columns; columns this far apart (line heights); the
  // first column this far before the heads. At least a pixel and a half each (two before the
  // heads, whose rectangles are whole pixels), so that a small zoom keeps them apart.
  const double pad = std::max(0.15 * lh, 1.5);
  const double gap = std::max(0.15, 1.5 / lh);
  const double beforeHeads = std::max(0.2, 2.0 / lh);
  const std::vector<tEarlierLedger> earlier = std::move(fEarlierLedgers);
  fEarlierLedgers.clear();
  const tStaffBars& bars = voices->SheetParams().Bars();
  auto rowOf = [&](const tNote* aNote) {
    return aNote->BarNum() >= 0 && aNote->BarNum() < bars.Count() ? bars[aNote->BarNum()].RowIndex : 0;
  };
  // What the rows draw before their first bar (clefs, key and time signatures), on every stave.
  std::vector<std::pair<int, std::vector<tRect>>> rowStarts;
  auto rowStartOf = [&](int aRow) -> const std::vector<tRect>& {
    for (const auto& [row, boxes] : rowStarts)
      if (row == aRow)
        return boxes;
    std::vector<tRect> boxes;
    for (const auto& staveOfRow : voices->SheetParams().Staves())
      for (const tRect& box : RowStartBoxes(*staveOfRow, aRow))
        boxes.push_back(box);
    rowStarts.push_back({aRow, std::move(boxes)});
    return rowStarts.back().second;
  };
  for (auto& [stave, notes] : staves) {
    std::vector<tSign> signs;
    int left = std::numeric_limits<int>::max();
    for (tNote* note : notes) {
      left = std::min(left, note->NoteRect().Left);
      if (note->DrawnAccidental().Code() != 0)
        signs.push_back(signOf(note));
    }
    // From the top: each sign into the first column where it touches no other sign.
    std::stable_sort(signs.begin(), signs.end(),
                     [](const tSign& aA, const tSign& aB) { return aA.Note->YPos() < aB.Note->YPos(); });
    std::vector<std::vector<const tSign*>> columns;
    for (const tSign& sign : signs) {
      auto fits = [&](const std::vector<const tSign*>& aColumn) {
        for (const tSign* other : aColumn)
          if (sign.Top < other->Bottom + pad && other->Top < sign.Bottom + pad)
            return false;
        return true;
      };
      auto column = std::find_if(columns.begin(), columns.end(), fits);
      if (column == columns.end())
        columns.push_back({&sign});
      else
        column->push_back(&sign);
    }
    // The ledger lines of the position on the stave (as DrawLedgerLines draws them): a sign
    // beside one ends a clearance before the line's left end, which reaches past the head.
    struct tLedger
    {
      double Top;
      double Bottom;
      double Left;
      double Reach;  // from the note's x to either end
      const tNote* Note;
    };
    std::vector<tLedger> ledgers;
    const int thickness = GetThinLineWidth();
    const double shift = thickness % 2 == 1 ? 0.5 : 0;
    const double clearance = std::max(1.5, 0.15 * lh);
    for (tNote* note : notes) {
      const tRect rect =
          voices->SheetParams().GetStaveRectOfNote(note, QStringLiteral("tInstStaff.SetAccidentalColumns"));
      const int y = note->YPos();
      const int step = fLineHeight;
      if (rect.Top - step < y && y < rect.Bottom + step - 1)
        continue;
      const double reach =
          fTTF->GetNoteHeadWidth(note->NoteValue(), tNoteHeadStyle::nsNormal, false) / 2 + fTTF->LedgerLineExtension();
      const double lineLeft = note->XPos() - reach;
      auto add = [&](int aY) {
        ledgers.push_back({aY + shift - thickness / 2.0, aY + shift + thickness / 2.0, lineLeft, reach, note});
      };
      if (y >= rect.Bottom + step - 1) {
        for (int ly = rect.Bottom + step - 1; ly <= y; ly += step)
          add(ly);
      } else {
        for (int ly = rect.Top - step; ly >= y; ly -= step)
          add(ly);
      }
    }
    // The down stems of the position's heads stand at the heads' left edge (DrawStemTo; a head
    // without a set direction is drawn with its stem down): a sign beside one ends a pad before it.
    struct tStem
    {
      double Top;
      double Bottom;
      double Left;
    };
    std::vector<tStem> stems;
    const int stemThickness = int(std::nearbyint(lh / (fTTFStyle == tTTFStyle::ttJazz ? 10.0 : 12.0))) + 1;
    for (const tNote* note : notes) {
      const tStemDirection direction = note->StemDirection();
      if (direction == tStemDirection::sdUp || direction == tStemDirection::sdNone ||
          note->NoteValue() == tNoteValue::nvWhole)
        continue;
      const tPoint origin = note->StemOrigin();
      const double x = origin.X + (stemThickness % 2 == 1 ? 0.5 : 0.0);
      const int length = GetScaled(fTTF->GetStemLength(note->NoteValue(), false));
      stems.push_back({double(origin.Y), double(origin.Y + length), x - stemThickness / 2.0});
    }
    const int staveIndex = stave;
    auto recordLedgers = [&] {
      for (const tLedger& ledger : ledgers)
        fEarlierLedgers.push_back(
            {staveIndex, rowOf(ledger.Note), ledger.Top, ledger.Bottom, ledger.Note->XPos() + ledger.Reach});
    };
    if (signs.empty()) {
      recordLedgers();
      continue;
    }
    double shiftBy = 0;
    // The first column ends 0.2 line heights before the chord's leftmost head, each further one
    // a gap before the widest sign of the column to its right; a column beside a ledger line
    // ends a clearance before the line.
    double right = left / lh - beforeHeads;
    for (const auto& column : columns) {
      for (const tSign* sign : column) {
        for (const tLedger& ledger : ledgers)
          if (ledger.Top < sign->Bottom + 1 && sign->Top - 1 < ledger.Bottom)
            right = std::min(right, (ledger.Left - clearance) / lh);
        for (const tStem& stem : stems)
          if (stem.Top < sign->Bottom + 1 && sign->Top - 1 < stem.Bottom)
            right = std::min(right, (stem.Left - pad) / lh);
      }
      double width = 0;
      for (const tSign* sign : column) {
        sign->Note->SetAccidentalOffset(float(sign->Note->NoteRect().Left / lh - 0.2 - right));
        width = std::max(width, sign->Width);
        // A sign beside a ledger line of the previous tones ends a clearance after the line's
        // right end: the tones of the position move right by what is missing (their signs with
        // them, being placed from the heads).
        const int row = rowOf(sign->Note);
        for (const tEarlierLedger& ledger : earlier)
          if (ledger.Stave == stave && ledger.Row == row && ledger.Top < sign->Bottom + 1 &&
              sign->Top - 1 < ledger.Bottom)
            shiftBy = std::max(shiftBy, ledger.Right + clearance - (right - sign->Width) * lh);
        // The first chord of a row: a sign beside the clef, key or time signature ends a
        // clearance after it.
        if (const int bar = sign->Note->BarNum(); bar >= 0 && bar < bars.Count() && bars.GetFirstBarInRow(row) == bar)
          for (const tRect& box : rowStartOf(row))
            if (box.Top < sign->Bottom + 1 && sign->Top - 1 < box.Bottom)
              shiftBy = std::max(shiftBy, box.Right + clearance - (right - sign->Width) * lh);
      }
      right -= width + gap;
    }
    if (shiftBy > 0) {
      const int shiftPixels = int(std::ceil(shiftBy));
      for (tNote* note : notes)
        note->OffsetNote(shiftPixels);
      for (tLedger& ledger : ledgers)
        ledger.Left += shiftPixels;
    }
    recordLedgers();
  }
}

// ---------------------------------------------------------------------------------------------
// Click rectangles

bool tInstStaff::CalculateClickRects(tVoiceStaff* aVoice, const std::vector<int32_t>& aBarList, int aMode)
{
  if (aVoice == nullptr) {
    kvWarnInternal(QStringLiteral("tInstStaff.CalculateClickRects: aVoice not assigned"));
    return false;
  }
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr)
    return false;
  const tSheetParams& sheet = voices->SheetParams();
  const bool fixed = !aVoice->HasRhythm();
  auto noteWidth = [&](int aLength) { return CalcNoteWidth(aLength, fixed); };
  bool changed = false;
  for (int k = 0; k < aVoice->Count(); ++k) {
    tNote* note = aVoice->Items(k);
    if (!aBarList.empty() && !note->WithinBars(aBarList))
      continue;
    if (aMode == 2) {
      if (!note->ClickRect().IsEmpty()) {
        note->SetClickRect({});
        changed = true;
      }
      continue;
    }
    if (aMode == 1 && !note->ClickRect().IsEmpty())
      continue;
    const tStaffBar* bar = BarOfNote(sheet, *note);
    if (bar == nullptr)
      continue;
    tRect rect = sheet.Staves().GetGrandRowRect(note->DestStave(), bar->RowIndex);
    const int x = note->XPos();
    if (aVoice->IsLeadSheetChordVoice()) {
      rect.Left = x;
      rect.Right = x + 5 * fLineHeight;
      rect.Bottom = rect.Top + 3 * fLineHeight;
    } else {
      int right = 0;
      if (fixed)
        right = bar->GetBarWidth();
      else if (note->LastIn() != tLastIn::liNone)
        right = bar->BarRect().Right - x;
      else
        right = noteWidth(note->Length());
      int left = 0;
      if (k == 0)
        left = x - sheet.FirstBarLeft;
      else if (fixed)
        left = right;
      else {
        const tNote* previous = aVoice->Items(k - 1);
        left = previous->BarNum() == note->BarNum() ? noteWidth(previous->Length()) : x - bar->BarRect().Left;
      }
      rect.Left = x - (fixed ? left / 5 : left / 4) - 1;
      rect.Right = x + (fixed ? right / 3 : right / 4) + 1;
    }
    if (!(rect == note->ClickRect())) {
      note->SetClickRect(rect);
      changed = true;
    }
  }
  return changed;
}

bool tInstStaff::CalculateClickRectsAtPoint(int aX, int aY, const std::vector<int32_t>& aVoiceIndexes, int aMode)
{
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr)
    return false;
  const int bar = voices->SheetParams().Bars().GetBarAtPoint(aX, aY);
  bool result = false;
  for (int32_t index : aVoiceIndexes) {
    if (index < 0 || index >= voices->Count())
      continue;
    tVoiceStaff* voice = voices->Items(index);
    if (bar >= 0 && bar < voice->GetBarCount())
      result = CalculateClickRects(voice, {bar}, aMode);
  }
  return result;
}

void tInstStaff::CalculateGenericItems()
{
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr) {
    kvWarnInternal(QStringLiteral("tInstStaff.CalculateGenericItems: Voices not assigned"));
    return;
  }
  for (tVoiceStaff* voice : voices->VisibleItems())
    voices->GenericItemList().Recalculate(voice, voices->SheetParams());
}
