// The geometry of the staff's cursors (the play cursor, its count-in mark, the input cursor) and
// the selected item of the selected voice.
#include "notation/uInstStaff.h"
#include "notation/uInstStaff_Paint_Internal.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "score/uSheet.h"
#include "score/uVoiceEditable.h"
#include "score/uVoices.h"
#include "theory/uTimeSignature.h"

#include <algorithm>
#include <cmath>
#include <limits>

// ---------------------------------------------------------------------------------------------
// Play cursor

void tInstStaff::SetPlayCursorSelectedNote(const tVoiceNoteIndex& aValue)
{
  if (!aValue.IsEqual(fPlayCursorSelectedNote))
    fPlayCursorSelectedNote = aValue;
}

tNotePosition tInstStaff::GetPlayCursorStartPosition() const
{
  tNotePosition result;
  if (IsCountInClickRow(0))
    result.SetPosition(-1, -1);
  else
    result.SetPosition(0, 0);
  result.BeatInBar = tNotePosition::cNotABeat;
  return result;
}

tNote* tInstStaff::GetPlayCursorNote() const
{
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr || !fPlayCursorSelectedNote.IsValid())
    return nullptr;
  return voices->GetVoiceNoteIndexNote(fPlayCursorSelectedNote);
}

tRect tInstStaff::GetCountInClickRect(int aStaveIndex, int aRowIndex) const
{
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr || aStaveIndex < 0)
    return {};
  const tSheetParams& sheet = voices->SheetParams();
  tRect rect = sheet.Staves().GetGrandRowRect(aStaveIndex, aRowIndex);
  rect.Left = sheet.TimeSignatureLeft;
  rect.Right = sheet.TimeSignatureLeft + sheet.TimeSignatureWidth;
  return rect;
}

tRectF tInstStaff::GetPlayCursorRect() const
{
  tVoiceListStaff* voices = GetVoices();
  if (!fPlayCursorEnabled || voices == nullptr)
    return {};
  const tSheetParams& sheet = voices->SheetParams();
  if (!sheet.GetOption(tSheetParamsOption::soShowBarPlaying))
    return {};

  tVoiceStaff* reference = GetSelectedVoice();
  if (reference == nullptr || !reference->Visible()) {
    reference = voices->EvaluatedVoiceFirst();
    if (reference == nullptr || !reference->Visible())
      reference = voices->GetVisibleRealVoiceFirst(false);
  }
  // A voice being entered: the cursor stands where its next note goes (not at the count-in's
  // time signature).
  tVoiceEdit* entered = reference ? reference->AsVoiceEdit() : nullptr;
  const bool entering = IsEntered(reference);
  const bool countInMark = !entering && IsCountInClickRow(0);
  const tNote* anchor = GetPlayCursorNote();
  // A voice entered at its selected item (a rhythm's grayed rests): the cursor stands at that
  // item's place, not at the count-in's time signature.
  if (anchor == nullptr && entering && fSelectedVoiceSelectedItemMode && entered->GetSelectedItemIndex() >= 0)
    anchor = entered->Items(entered->GetSelectedItemIndex());
  if (anchor == nullptr && !countInMark && reference != nullptr)
    anchor = reference->FirstNoteInBar(std::max(fPlayCursorPosition.BarNum, 0), 0);

  int bar = -1;
  double x = 0;
  if (anchor != nullptr) {
    bar = anchor->BarNum();
    x = (anchor->NoteRect().Left + anchor->NoteRect().Right) / 2.0;
  } else if (countInMark) {
    const tRect mark = GetCountInClickRect(reference ? reference->StaffDestStave() : 0, 0);
    bar = 0;
    x = (mark.Left + mark.Right) / 2.0;
  } else if (reference != nullptr && reference->Count() == 0) {
    tVoiceEdit* edit = reference->AsVoiceEdit();
    if (edit != nullptr && edit->GetInputCursorVisible() && sheet.Bars().Count() > 0) {
      // The first note's head is centred on the input cursor's left edge, the bar's first place
      // (as GetInputCursorRect has it for an empty voice; taken from the bar, not from the cached
      // rectangle, which a zoom may not have renewed yet).
      bar = 0;
      x = sheet.Bars()[0].BarRect().Left + sheet.BarMarginLeft();
    }
  }
  if (bar < 0 || bar >= sheet.Bars().Count())
    return {};
  tRectF rect = sheet.GetPlayCursorRect(bar);
  if (reference != nullptr) {
    const double foot = rect.Bottom;
    rect.Bottom = std::min(foot, CursorBottomUnder(*reference, bar, x));
    // The count-in's triangle stands under the time signature. Its figures stand two spaces
    // either side of the stave's middle: on the one-line rhythm stave they reach below the line
    // down to where the triangle would stand, and it moves right of them, under the stave where
    // the first bar begins (before the first note's place).
    if (anchor == nullptr && countInMark && fTTF) {
      const tSystem& staves = sheet.Staves();
      const tStave* stave = staves.Items(reference->StaffDestStave());
      if (stave != nullptr && !stave->RowRects.empty()) {
        const tRect& lines = stave->RowRects[0];
        const double figuresBottom = (lines.Top + lines.Bottom) / 2.0 + 2.0 * fLineHeight;
        const double s = GetPlayCursorSpace(false);
        const double clear = std::max(2.0, 0.3 * fLineHeight);
        if (rect.Bottom - s < figuresBottom + clear) {
          const tTimeSignature& time = voices->TimeSignature();
          // (a classical lower figure wider than the upper one reaches past the given width)
          const int lower = fTTF->TimeSignatureWidth(time.BeatNoteNumber(), time.BeatsInBar());
          const double right = sheet.TimeSignatureLeft + std::max(sheet.TimeSignatureWidth, lower);
          x = right + clear + 0.1 * fLineHeight + 2 * s / 3;
          rect.Bottom = std::min(foot, CursorBottomUnder(*reference, bar, x));
        }
      }
    }
  }
  rect.Left = x;
  rect.Right = x + 1;
  return rect;
}

bool tInstStaff::IsEntered(tVoiceStaff* aVoice) const
{
  const tVoiceEdit* edit = aVoice != nullptr ? aVoice->AsVoiceEdit() : nullptr;
  return edit != nullptr && (edit->GetInputCursorVisible() || fSelectedVoiceSelectedItemMode);
}

void tInstStaff::SetSelectedVoiceSelectedItemMode(bool aValue)
{
  if (aValue == fSelectedVoiceSelectedItemMode)
    return;
  fSelectedVoiceSelectedItemMode = aValue;
  // The item marked in the mode is not shown as selected out of it.
  if (!aValue && fSelectedVoiceSelectedItem.IsValid()) {
    SetSelectedVoiceSelectedItemOptions(tVoiceNoteIndex(), fSelectedVoiceSelectedItem);
    fSelectedVoiceSelectedItem = tVoiceNoteIndex();
  }
}

double tInstStaff::CursorBottomUnder(const tVoiceStaff& aReference, int aBar, double aX) const
{
  tVoiceListStaff* voices = GetVoices();
  const tSheetParams& sheet = voices->SheetParams();
  const tStaffBars& bars = sheet.Bars();
  const int row = bars[aBar].RowIndex;
  const int index = aReference.StaffDestStave();
  // The stave's lines (a grand staff's lower stave for either of its staves) and the foot of the
  // room it keeps below itself.
  const tSystem& staves = sheet.Staves();
  const tStave* stave = staves.Items(index);
  if (stave == nullptr || row < 0 || row >= int(stave->RowRects.size()))
    return std::numeric_limits<double>::max();
  int lowest = index;
  if (stave->GroupType() == tStaveGroupType::sgtGrandStaffBegin && staves.Items(index + 1) != nullptr)
    lowest = index + 1;
  const tRect lines = staves.Items(lowest)->RowRects[size_t(row)];
  const tRect room = staves.GetGrandRowRect(index, row);
  const double foot = room.Bottom + 1 - 0.1 * fLineHeight * 3.5;
  // Under its place: what the stave draws below itself in the triangle's width (heads with
  // their stems, evaluation symbols, labels below the notes), cleared as a label clears a stem.
  const double s = GetPlayCursorSpace(false);
  const double half = 0.1 * fLineHeight + 2 * s / 3;
  const double gap = GetScaled(70);
  double top = lines.Bottom + gap;
  tVoiceListBase& visible = voices->VisibleItems();
  for (int v = 0; v < visible.Count(); ++v) {
    const tVoiceStaff* voice = visible.Items(v);
    if (voice->HideNotes())
      continue;
    for (const tNote* note : *voice) {
      if (!tNote::IsSaneNote(note) || note->BarNum() < 0 || note->BarNum() >= bars.Count() ||
          bars[note->BarNum()].RowIndex != row || (note->DestStave() != index && note->DestStave() != lowest))
        continue;
      const tRect& r = note->NoteRect();
      double bottom = -std::numeric_limits<double>::max();
      if (r.Right > aX - half && r.Left < aX + half) {
        bottom = r.Bottom;
        // A whole or half rest keeps to the space beside its line; the rectangle holds the
        // longest rest glyph below its place (a rhythm's grayed bar rests put the triangle a
        // line height under what is drawn).
        if (note->IsRest() && (note->NoteValue() == tNoteValue::nvWhole || note->NoteValue() == tNoteValue::nvHalf))
          bottom = std::min<double>(bottom, note->YPos() + fLineHeight);
        if (kvStaffPaint::EvaluationSymbol(note->Evaluation()) != tVectorSymbolID::vsNone)
          // DrawEvaluation's place: the symbol ends there.
          bottom = std::max<double>(r.Bottom, staves.Items(note->DestStave())->RowRects[size_t(row)].Bottom) +
                   GetScaledF(fShowClaps ? 2.0 : 1.2);
      }
      if (const tLabelNote* label = note->NoteLabel(); label && label->BelowNote() && label->LabelRect().Width() > 0 &&
                                                       label->LabelRect().Right > aX - half &&
                                                       label->LabelRect().Left < aX + half)
        bottom = std::max<double>(bottom, label->LabelRect().Bottom);
      top = std::max(top, bottom + gap);
    }
  }
  return std::min(foot, top + s);
}

tPoint tInstStaff::GetPlayCursorPoint() const
{
  const tRectF rect = GetPlayCursorRect();
  if (rect.IsEmpty())
    return {0, 0};
  return {int(std::nearbyint(rect.Left)), int(std::nearbyint(rect.Bottom - GetPlayCursorSpace(false) / 2.0))};
}

// ---------------------------------------------------------------------------------------------
// Input cursor

tRect tInstStaff::GetInputCursorRect(const tInputCursor& aCursor, bool aRecalculate)
{
  if (!aRecalculate)
    return fCachedInputCursorRect;
  tRect result;
  tVoiceListStaff* voices = GetVoices();
  tVoiceStaff* voice = GetSelectedVoice();
  if (voices != nullptr && voice != nullptr && aCursor.Index >= 0 && aCursor.Index <= voice->Count()) {
    const tSheetParams& sheet = voices->SheetParams();
    const tStaffBars& bars = sheet.Bars();
    auto barOf = [&](const tNote* aNote) -> const tStaffBar* {
      return aNote->BarNum() >= 0 && aNote->BarNum() < bars.Count() ? &bars[aNote->BarNum()] : nullptr;
    };
    if (voice->Count() == 0) {
      if (bars.Count() <= 0)
        kvWarnInternal(OSFormat("tInstStaff.GetInputCursorRect: BarCount:%d", {bars.Count()}));
      else {
        result = sheet.Staves().GetGrandRowRect(voice->StaffDestStave(), 0);
        result.Left = bars[0].BarRect().Left + sheet.BarMarginLeft();
        result.Right = result.Left + fLineHeight + 10;
      }
    } else {
      const int index = aCursor.Index;
      const tNote* note = voice->Items(std::min(index, voice->Count() - 1));
      result = note->ClickRect();
      if (index == voice->Count()) {
        result.Left = note->ClickRect().Right + 1;
        if (const tStaffBar* bar = barOf(note))
          result.Right = bar->BarRect().Right;
      } else if (aCursor.IsBefore() && index > 0) {
        const tNote* previous = voice->Items(index - 1);
        result = previous->ClickRect();
        result.Left = previous->ClickRect().Right + 1;
        result.Right = note->ClickRect().Left - 1;
        if (result.Left >= result.Right)
          if (const tStaffBar* bar = barOf(previous))
            result.Right = bar->BarRect().Right;
      } else if (aCursor.IsBefore()) {
        if (const tStaffBar* bar = barOf(note))
          result.Left = bar->BarRect().Left;
        result.Right = note->ClickRect().Left - 1;
      }
    }
  }
  fCachedInputCursorRect = result;
  return result;
}

// ---------------------------------------------------------------------------------------------
// Selected item

void tInstStaff::UpdateSelectedVoiceSelectedItem()
{
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr)
    return;
  const tVoiceNoteIndex item = voices->SelectedVoiceSelectedItem();
  if (!item.IsEqual(fSelectedVoiceSelectedItem) || !voices->GetVoiceNoteIndexSelectedOption(item)) {
    SetSelectedVoiceSelectedItemOptions(item, fSelectedVoiceSelectedItem);
    fSelectedVoiceSelectedItem = item;
  }
}

void tInstStaff::SetSelectedVoiceSelectedItemOptions(const tVoiceNoteIndex& aNew, const tVoiceNoteIndex& aOld)
{
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr)
    return;
  tVoiceStaff* newVoice = aNew.IsValid() ? voices->GetVoiceNoteIndexVoice(aNew) : nullptr;
  tVoiceStaff* oldVoice = aOld.IsValid() ? voices->GetVoiceNoteIndexVoice(aOld) : nullptr;
  bool changed = false;
  if (newVoice != nullptr && oldVoice != nullptr && aNew.VoiceIndex == aOld.VoiceIndex)
    changed = newVoice->UpdateSelectedItemsOptions(aNew.NoteIndex, aOld.NoteIndex);
  else {
    if (oldVoice != nullptr)
      changed = oldVoice->UpdateSelectedItemsOptions(-1, aOld.NoteIndex) || changed;
    if (newVoice != nullptr)
      changed = newVoice->UpdateSelectedItemsOptions(aNew.NoteIndex, -1) || changed;
  }
  if (changed)
    SetRecalculate(tCalcNeeded::cnAll, true, "tInstStaff.SetSelectedVoiceSelectedItemOptions");
}
