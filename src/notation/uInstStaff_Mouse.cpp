// The staff's mouse: which tone a height means, which note, rest or gap lies under the pointer,
// the accidental chosen by dragging sideways, the pointer's shape, the sub-bar marks' dragging,
// and the presses, moves, releases and wheel turns that become events for the manager.
#include "notation/uInstStaff.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "input/uMngr.h"
#include "input/uMngrMsg.h"
#include "input/uVMNoteToolbar.h"
#include "score/uSheet.h"
#include "score/uVoiceEditable.h"
#include "score/uVoices.h"
#include "score/uVoices_Derived.h"
#include "theory/uKey.h"

#include <QGestureEvent>
#include <QMouseEvent>
#include <QPanGesture>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {
// Integer division that rounds toward negative infinity, where C++ `/` truncates toward zero.
// Example: FloorDiv(-3, 2) first gives q = -1; the remainder is non-zero and the signs differ, so
// q becomes -2. aB must not be zero.
int FloorDiv(int aA, int aB)
{
  int q = aA / aB;
  if ((aA % aB != 0) && ((aA < 0) != (aB < 0)))
    --q;
  return q;
}

// Remainder that takes the divisor's sign, so it is never negative for a positive divisor.
// Example: FloorMod(-3, 7) = -3 - (-1 * 7) = 4. This lets ToneAt index its seven-entry step table
// for heights above and below the base.
int FloorMod(int aA, int aB)
{
  return aA - FloorDiv(aA, aB) * aB;
}

// True for either stave of a grand-staff pair, the upper one or the lower one.
bool IsGrandStaff(const tStave& aStave)
{
  return aStave.GroupType() == tStaveGroupType::sgtGrandStaffBegin ||
         aStave.GroupType() == tStaveGroupType::sgtGrandStaffEnd;
}

// Maps each pointer mode to a Qt shape. NotSet, Initialize and Default fall through to the plain
// arrow.
Qt::CursorShape CursorOf(tMouseCursorMode aMode)
{
  switch (aMode) {
    case tMouseCursorMode::mcmNone: return Qt::BlankCursor;
    case tMouseCursorMode::mcmInputCursor: return Qt::IBeamCursor;
    case tMouseCursorMode::mcmSelectNote: return Qt::PointingHandCursor;
    case tMouseCursorMode::mcmInsertNote: return Qt::UpArrowCursor;
    case tMouseCursorMode::mcmChangeNote: return Qt::SizeVerCursor;
    case tMouseCursorMode::mcmNotSet:
    case tMouseCursorMode::mcmInitialize:
    case tMouseCursorMode::mcmDefault: break;
  }
  return Qt::ArrowCursor;
}

// A pickup rest counts as hidden when it is flagged as one and the voice does not show pickup
// rests. Both hit tests skip such rests, so they can never be picked.
bool IsPickupRestHidden(const tVoiceStaff& aVoice, const tNote& aNote)
{
  return aNote.GetOption(tNoteOption::opPickupRest) && !aVoice.ShowPickupRests();
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Height to tone

int tInstStaff::ToneAt(int aTop, tClefType aClef, bool aSplit, int aY) const
{
  // The line height is clamped to at least 1 so that FloorDiv never divides by zero.
  const int l = std::max(fLineHeight, 1);
  // Counts diatonic steps at one per half line height, that is per line or space. aBase is the
  // height that yields tone 60. At y = aBase: s = FloorDiv(2 * (21l + l/4), l) = 42, and 12 * 6 +
  // 0 - 12 = 60. At y = aBase - l: s = 44, giving 72 + 4 - 12 = 64. The l/4 term rounds heights
  // within a quarter line to the nearest position.
  auto diatonic = [&](int aBase) {
    static constexpr int cSteps[7] = {0, 2, 4, 5, 7, 9, 11};
    const int s = FloorDiv(2 * (aBase + 21 * l + l / 4 - aY), l);
    return 12 * FloorDiv(s, 7) + cSteps[FloorMod(s, 7)] - 12;
  };
  switch (aClef) {
    case tClefType::ctG:
    case tClefType::ctG_8vb: {
      // The base is one line below the bottom line (top + 4l). The octave-lower G clef subtracts a
      // further 12.
      int t = diatonic(aTop + 5 * l) - (aClef == tClefType::ctG_8vb ? 12 : 0);
      int floor = aClef == tClefType::ctG ? 48 : 36;
      // On a split grand staff the G stave holds only tones from 60 up. A 59 is snapped to 60, and
      // anything lower returns -1 so that YToNote can try the F stave instead.
      if (aSplit) {
        if (t == 59)
          t = 60;
        else if (t < 59)
          return -1;
        floor = 60;
      }
      floor = std::max(floor, GetLowestTone());
      // The upper bound is raised to at least the floor, because std::clamp needs lo <= hi.
      return std::clamp(t, floor, std::max(floor, GetHighestTone()));
    }
    case tClefType::ctF: {
      // The base is one line above the top line.
      int t = diatonic(aTop - l);
      int ceiling = 72;
      // This mirrors the G case: the F stave holds only tones up to 59. A 60 is snapped to 59, and
      // anything higher returns -1.
      if (aSplit) {
        if (t == 60)
          t = 59;
        else if (t > 60)
          return -1;
        ceiling = 59;
      }
      ceiling = std::min(ceiling, GetHighestTone());
      // The lower bound is lowered to the ceiling when needed, which keeps lo <= hi for
      // std::clamp.
      return std::clamp(t, std::min(GetLowestTone(), ceiling), ceiling);
    }
    case tClefType::ctC: {
      // The base is the middle line (top + 2l).
      const int t = diatonic(aTop + 2 * l);
      return std::clamp(t, GetLowestTone(), std::max(GetLowestTone(), GetHighestTone()));
    }
    case tClefType::ctPercussionLine:
    // -2 marks a percussion stave. GetHoverMidiTone and UpdateMouseHover use the same value to
    // mean a percussive hover.
    case tClefType::ctPercussionStaff: return -2;
    case tClefType::ctNoClef: break;
  }
  return -1;
}

// Returns the tone for height aY, -1 for none or -2 for percussion. As a side effect it stores the
// row found at that height in fRow.
int tInstStaff::YToNote(int aY)
{
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr || voices->SheetParams().RowCount() == 0)
    return -1;
  const tSheetParams& sheet = voices->SheetParams();
  const int y = std::max(aY, 0);
  int stave = -1;
  // Any x: the row's left edge (where the row search looks for x = -1), so that the stave
  // search finds the stave too.
  const int x = sheet.SystemRowRects.empty() ? -1 : sheet.SystemRowRects[0].Left;
  // Fills both stave and fRow from the height. The row is what matters here, because a selected
  // voice replaces the stave just below.
  sheet.GetStaveAndRow(x, y, stave, fRow, false);
  bool split = false;
  // The selected voice's stave wins over the stave under the pointer. Splitting applies only when
  // the voice places its notes on the staves automatically.
  if (tVoiceStaff* selected = GetSelectedVoice()) {
    stave = selected->StaffDestStave();
    split = selected->AutoCalculateNotesStave();
  } else if (voices->Count() > 0)
    split = voices->Items(0)->AutoCalculateNotesStave();
  if (stave < 0 || fRow < 0)
    return -1;
  const tSystem& staves = sheet.Staves();
  if (stave >= staves.Count()) {
    kvWarnInternal(OSFormat("tInstStaff.YToNote: lStaveIndex:%d Count:%d", {stave, staves.Count()}));
    return -1;
  }
  if (fRow >= sheet.RowCount()) {
    kvWarnInternal(OSFormat("tInstStaff.YToNote: fRow:%d RowCount:%d", {fRow, sheet.RowCount()}));
    return -1;
  }
  // Returns 0 when the stave is missing or has no rectangle for the row.
  auto rowTop = [&](int aStave) {
    const tStave* s = staves.Items(aStave);
    return s != nullptr && fRow < int(s->RowRects.size()) ? s->RowRects[size_t(fRow)].Top : 0;
  };
  const tStave& st = *staves.Items(stave);
  const bool grand = IsGrandStaff(st);
  // Splitting only counts on a grand staff. Elsewhere ToneAt clamps to the clef's whole range
  // instead of returning -1.
  int result = ToneAt(rowTop(stave), st.ClefType(), grand && split, y);
  // A -1 from a split stave means the height belongs to the other half of the grand staff. The F
  // stave retries with the G stave above it, and the G stave retries with the F stave below it. If
  // that also fails, the result is the boundary tone: 60 from the F side and 59 from the G side.
  if (grand && split && result == -1) {
    if (st.ClefType() == tClefType::ctF) {
      if (stave - 1 < 0)
        kvWarnInternal(OSFormat("tInstStaff.YToNote: lStaveIndex - 1:%d", {stave - 1}));
      else {
        result = ToneAt(rowTop(stave - 1), tClefType::ctG, true, y);
        if (result == -1)
          result = 60;
      }
    } else if (st.ClefType() == tClefType::ctG) {
      if (stave + 1 >= staves.Count())
        kvWarnInternal(OSFormat("tInstStaff.YToNote: lStaveIndex + 1:%d Count:%d", {stave + 1, staves.Count()}));
      else {
        result = ToneAt(rowTop(stave + 1), tClefType::ctF, true, y);
        if (result == -1)
          result = 59;
      }
    }
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// Hit tests

bool tInstStaff::DetectMouseNoteInVoice(int aX, int aY, tVoiceStaff* aVoice, bool aNoRestFallback,
                                        tInputCursor& aCursor)
{
  // The cursor starts invalid, with IsBefore set to whether this cursor allows gaps at all.
  aCursor.Index = -1;
  aCursor.SetIsBefore(aCursor.GetIsBeforeAllowed());
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr || aVoice == nullptr)
    return false;
  const int bar = voices->SheetParams().Bars().GetBarAtPoint(aX, aY);
  if (bar < 0)
    return false;
  // A bar that has no notes leaves the cursor at index 0 and reports no hit.
  const int first = aVoice->FirstNoteIndexInBar(bar, 0);
  if (first < 0) {
    aCursor.Index = 0;
    return false;
  }
  // Walks the bar group by group. Notes at the same position (a chord) form one group, from i to
  // last.
  int i = first;
  int found = -1;
  while (i < aVoice->Count()) {
    tNote* note = aVoice->Items(i);
    if (note->BarNum() > bar)
      break;
    const int last = std::max(aVoice->LastNoteIndexAtPosition(note->Position()), i);
    if (IsPickupRestHidden(*aVoice, *note)) {
      i = last + 1;
      continue;
    }
    // The group's width is the union of its members' click rectangles.
    int left = note->ClickRect().Left;
    int right = note->ClickRect().Right;
    for (int j = i + 1; j <= last; ++j) {
      left = std::min(left, aVoice->Items(j)->ClickRect().Left);
      right = std::max(right, aVoice->Items(j)->ClickRect().Right);
    }
    // The pointer is left of this group, so the cursor stays in the gap before index i. Inside a
    // tuplet, past its first note, the gap is not offered.
    if (aX < left) {
      if (note->GetIsTuplet() && note->PosInTuplet() > 1)
        aCursor.SetIsBefore(false);
      break;
    }
    // The pointer is right of this group, so the walk moves on to the next group.
    if (aX >= right) {
      i = last + 1;
      continue;
    }
    // The pointer lies within the group's width. Only this group is examined, and the cursor is on
    // it, not before it.
    aCursor.SetIsBefore(false);
    // Chord-quality voices take the first non-rest whose click rectangle contains the point.
    if (dynamic_cast<tVoiceChordQuality*>(aVoice) != nullptr) {
      for (int j = i; j <= last && found < 0; ++j) {
        const tNote* n = aVoice->Items(j);
        if (!n->IsRest() && RectContains(n->ClickRect(), aX, aY))
          found = j;
      }
    } else {
      // Other voices take the nearest non-rest head by straight-line distance, and only within one
      // line height. Example: with fLineHeight 10 and heads at distances 4 and 7, the head at 4 is
      // chosen.
      double best = 0;
      for (int j = i; j <= last; ++j) {
        const tNote* n = aVoice->Items(j);
        if (n->IsRest())
          continue;
        const double d = std::hypot(double(n->XPos() - aX), double(n->YPos() - aY));
        if (d < fLineHeight && (found < 0 || d < best)) {
          found = j;
          best = d;
        }
      }
      // When no head is near and rests are allowed, the first member whose click rectangle
      // contains the point is taken. That member can be a rest.
      if (found < 0 && !aNoRestFallback)
        for (int j = i; j <= last && found < 0; ++j)
          if (RectContains(aVoice->Items(j)->ClickRect(), aX, aY))
            found = j;
    }
    break;
  }
  if (found >= 0) {
    aCursor.Index = found;
    return true;
  }
  // With no hit, the index is the group the pointer stopped before, or one past the bar's last
  // group. That last value can equal Count().
  aCursor.Index = i;
  // Without gaps, the cursor is pulled back onto the bar's last note so that it never points past
  // the bar.
  if (!aCursor.GetIsBeforeAllowed()) {
    const int lastInBar = aVoice->LastNoteIndexInBar(bar, 0);
    if (lastInBar >= 0 && aCursor.Index > lastInBar)
      aCursor.Index = lastInBar;
  }
  return false;
}

// The first listed voice that reports a direct hit wins. Indexes outside the list are skipped.
tVoiceNoteIndex tInstStaff::DetectMouseNoteInVoices(int aX, int aY, const std::vector<int32_t>& aVoiceIndexes,
                                                    bool aNoRestFallback)
{
  tVoiceListStaff* voices = GetVoices();
  if (voices != nullptr)
    for (int32_t v : aVoiceIndexes) {
      if (v < 0 || v >= voices->Count())
        continue;
      // Each voice is probed with a fresh cursor that allows no gaps.
      tInputCursor cursor(-1, false, false);
      if (DetectMouseNoteInVoice(aX, aY, voices->Items(v), aNoRestFallback, cursor))
        return tVoiceNoteIndex::Create(v, cursor.Index);
    }
  return {};
}

tVoiceNoteIndexDist tInstStaff::DetectMouseNearestNoteInVoice(int aX, int aY, tVoiceStaff* aVoice)
{
  tVoiceNoteIndexDist result;
  tVoiceListStaff* voices = GetVoices();
  if (voices == nullptr || aVoice == nullptr)
    return result;
  const int bar = voices->SheetParams().Bars().GetBarAtPoint(aX, aY);
  if (bar < 0)
    return result;
  // Both ends are needed. The scan below covers only this bar's notes.
  const int first = aVoice->FirstNoteIndexInBar(bar, 0);
  const int last = aVoice->LastNoteIndexInBar(bar, 0);
  // A voice without notes in the bar has nothing to offer (no warning: most voices of a score
  // are asked about bars they may leave empty).
  if (first < 0 || last < first)
    return result;
  // Classifies the pointer against the bar's notes from left to right. This uses NoteRect, not the
  // click rectangle.
  enum class tType { NotSet, BeforeFirstNote, AfterLastNote, BetweenNotes, WithinNote };
  tType type = tType::NotSet;
  int index = -1;
  int previous = -1;
  for (int i = first; i <= last; ++i) {
    const tNote* note = aVoice->Items(i);
    if (IsPickupRestHidden(*aVoice, *note))
      continue;
    const tRect& r = note->NoteRect();
    // If no visible note has been passed, the pointer is before the first one. Otherwise it is
    // between previous and i.
    if (aX < r.Left) {
      type = previous < 0 ? tType::BeforeFirstNote : tType::BetweenNotes;
      index = i;
      break;
    }
    // The note is remembered as previous. If the loop ends here, the pointer is after the last
    // visible note.
    if (aX >= r.Right) {
      previous = i;
      type = tType::AfterLastNote;
      index = i;
      continue;
    }
    type = tType::WithinNote;
    index = i;
    break;
  }
  // Distance is horizontal only, measured from each note's XPos.
  auto dist = [&](int aIndex) { return std::abs(double(aVoice->Items(aIndex)->XPos() - aX)); };
  switch (type) {
    // NotSet remains only when every note in the bar is a hidden pickup rest.
    case tType::NotSet:
      kvWarnInternal(OSFormat("tInstStaff.DetectMouseNearestNoteInVoice: DetectNoteType:%s not handled NoteIndex:%d "
                              "NoteIndexFirst:%d NoteIndexLast:%d",
                              {QStringLiteral("NotSet"), index, first, last}));
      return result;
    // Picks the nearer of the two neighbours, and a tie goes to the left one. Example: XPos values
    // 100 and 140 with aX 125 give 25 and 15, so the right note is picked.
    case tType::BetweenNotes:
      result.NoteIndex = previous;
      result.Dist = dist(previous);
      if (dist(index) < result.Dist) {
        result.NoteIndex = index;
        result.Dist = dist(index);
      }
      return result;
    case tType::BeforeFirstNote:
    case tType::AfterLastNote:
    case tType::WithinNote:
      result.NoteIndex = index;
      result.Dist = dist(index);
      return result;
  }
  return result;
}

tVoiceNoteIndex tInstStaff::DetectMouseNearestNote(int aX, int aY, const std::vector<int32_t>& aVoiceIndexes)
{
  tVoiceListStaff* voices = GetVoices();
  tVoiceNoteIndex result;
  if (voices == nullptr)
    return result;
  // The 1000 start means a note 1000 or more away is never picked. The strict < keeps the earlier
  // voice on a tie.
  double best = 1000.0;
  for (int32_t v : aVoiceIndexes) {
    if (v < 0 || v >= voices->Count())
      continue;
    const tVoiceNoteIndexDist d = DetectMouseNearestNoteInVoice(aX, aY, voices->Items(v));
    if (d.NoteIndex >= 0 && d.Dist >= 0 && d.Dist < best) {
      best = d.Dist;
      result = tVoiceNoteIndex::Create(v, d.NoteIndex);
    }
  }
  return result;
}

tVoiceNoteIndex tInstStaff::DetectMouseNote(int aX, int aY, tSpecificVoiceProperty aProperty, tDetectNoteModes aModes,
                                            bool& aHit)
{
  aHit = false;
  tVoiceListStaff* voices = GetVoices();
  tVoiceNoteIndex result;
  if (voices == nullptr)
    return result;
  int stave = -1;
  int row = -1;
  // The stave is looked up only to choose the voices for a direct hit. With no stave under the
  // point, nothing is returned.
  voices->SheetParams().GetStaveAndRow(aX, aY, stave, row, false);
  if (stave < 0)
    return result;
  using enum tDetectNoteMode;
  // Rests are considered only in the notes-and-rests mode.
  if (aModes.Contains(dnmNotes) || aModes.Contains(dnmNotesAndRests)) {
    result = DetectMouseNoteInVoices(aX, aY, voices->GetSpecificVoices(aProperty, stave),
                                     !aModes.Contains(dnmNotesAndRests));
    // aHit reports only a direct hit. The nearest fallback below searches the voices of every
    // stave (-1) and leaves aHit false.
    aHit = result.IsValid();
  }
  if (!result.IsValid() && aModes.Contains(dnmNearest))
    result = DetectMouseNearestNote(aX, aY, voices->GetSpecificVoices(aProperty, -1));
  return result;
}

// ---------------------------------------------------------------------------------------------
// Sub-bar marks

tVoiceNoteIndex tInstStaff::DetectSubBarPositionNote(int aX, int aY, bool aMouseDown, bool& aGrabbed)
{
  aGrabbed = false;
  tVoiceNoteIndex result;
  tVoiceListStaff* voices = GetVoices();
  // Works only when the voices have sub-bar positions and the feature is enabled.
  if (voices == nullptr || !voices->HasSubBarPositions() || !GetSubBarPositionEnabled())
    return result;
  const int bar = voices->SheetParams().Bars().GetBarAtPoint(aX, aY);
  const int startBar = fSubBarPositionStart.BarNum;
  const int endBar = fSubBarPositionEnd.BarNum;
  // The pointer must be in the start bar or the end bar of the range, and those two bars must
  // differ.
  if (bar < 0 || startBar == endBar || (bar != startBar && bar != endBar))
    return result;
  using enum tIsSubBarMouseDownMode;
  // A press grabs the mark. Later moves keep it grabbed only while the drag that began in this
  // same bar lasts.
  aGrabbed = aMouseDown || (bar == startBar && fIsSubBarMouseDownMode == smdStartBar) ||
             (bar == endBar && fIsSubBarMouseDownMode == smdEndBar);
  bool hit = false;
  // A grabbed mark follows the nearest note in any bar position. An ungrabbed one needs a direct
  // hit.
  result = DetectMouseNote(
      aX, aY, tSpecificVoiceProperty::svpSubBarEnabled,
      aGrabbed ? tDetectNoteModes{tDetectNoteMode::dnmNearest} : tDetectNoteModes{tDetectNoteMode::dnmNotes}, hit);
  // Remembers which end is being dragged. StaffMouseUp resets this to smdOff.
  if (aMouseDown && result.IsValid())
    fIsSubBarMouseDownMode = bar == startBar ? smdStartBar : smdEndBar;
  return result;
}

bool tInstStaff::DoSubBarPositionClick(int aX, int aY, bool aMouseDown, tVoiceNoteIndex& aNote)
{
  bool grabbed = false;
  aNote = DetectSubBarPositionNote(aX, aY, aMouseDown, grabbed);
  tVoiceListStaff* voices = GetVoices();
  const tNote* note = voices && aNote.IsValid() ? voices->GetVoiceNoteIndexNote(aNote) : nullptr;
  // Returns true only for a grabbed mark with a resolved note. On a plain hover it returns false,
  // but aNote may still be valid, and StaffMouseMove uses that.
  if (note == nullptr || !grabbed)
    return false;
  OnSubBarPositionChanged(this, note->Position());
  // The pointer is hidden while dragging. StaffMouseUp shows it again.
  if (aMouseDown)
    SetMouseCursorVisible(false);
  return true;
}

// ---------------------------------------------------------------------------------------------
// Hover and the pointer

bool tInstStaff::UpdateMouseHover(int aX, int aY)
{
  tVoiceListStaff* voices = GetVoices();
  const int tone = YToNote(aY);
  if (tone != GetHoverMidiTone()) {
    // -2 from YToNote marks the hover tone as percussive.
    SetHoverMidiTone(tone);
    if (tone == -2 && InstrumentsHoverTone() != nullptr)
      InstrumentsHoverTone()->SetPercussive(true);
  }
  const tDragState drag = GetDragState();
  // While a tone is being dragged, horizontal movement picks its accidental.
  if (GetHoverMidiTone() != -1 && (drag == tDragState::dsDragOn || drag == tDragState::dsDragPlay) &&
      InstrumentsHoverTone() != nullptr)
    UpdateDragAccidental(InstrumentsHoverTone()->Tone(), aX);
  if (voices == nullptr)
    return false;
  const tSheetParams& sheet = voices->SheetParams();
  int stave = -1;
  int row = -1;
  sheet.GetStaveAndRow(aX, aY, stave, row, false);
  // A lower grand stave is mapped to the upper one, so the voice is looked up by the pair's first
  // stave.
  if (stave >= 0 && stave < sheet.Staves().Count() &&
      sheet.Staves().Items(stave)->GroupType() == tStaveGroupType::sgtGrandStaffEnd)
    --stave;
  tVoiceStaff* voice = stave >= 0 ? voices->GetVoiceAtStave(stave, tVoiceClassID::vciChordQuality, false) : nullptr;
  auto* edit = dynamic_cast<tVoiceEdit*>(voice);
  // Gaps are allowed only if the voice under the pointer is editable and permits them.
  tInputCursor cursor(-1, false, edit != nullptr && edit->GetInputCursorIsBeforeAllowed());
  bool hit = false;
  tNote* note = nullptr;
  if (voice != nullptr) {
    // Rests can be hit only when no answer has been given.
    hit = DetectMouseNoteInVoice(aX, aY, voice, !GetIsAnswered(), cursor);
    // A note counts only for a hit on the note itself, not for a gap cursor.
    if (hit && cursor.Index >= 0 && cursor.Index < voice->Count() && !cursor.IsBefore())
      note = voice->Items(cursor.Index);
  }
  // ieMouseMoveOnNote is posted only on a change, and only for the selected editable voice. That
  // means once when the pointer enters a note and once with no note when it leaves.
  if (voice != nullptr && voice == GetSelectedVoice() && edit != nullptr && !edit->IsReadOnly()) {
    if (note != nullptr && note != fMouseHoverNote) {
      fMouseHoverNote = note;
      PostInstEvent(tInstEvent::ieMouseMoveOnNote, note);
    } else if (note == nullptr && fMouseHoverNote != nullptr) {
      fMouseHoverNote = nullptr;
      PostInstEvent(tInstEvent::ieMouseMoveOnNote, {});  // no note
    }
  }
  bool onMarking = false;
  bool onTonic = false;
  // Markings and tonic tones are checked only when the pointer is not over a note.
  if (note == nullptr && stave >= 0) {
    const tStave* s = sheet.Staves().Items(stave);
    onMarking = IsOnStaveMarking(s, row, aX, aY);
    onTonic = IsOnTonicTones(s, row, aX, aY);
  }
  return UpdateMouseCursorMode(voice, cursor, note, hit, onMarking, onTonic, false);
}

bool tInstStaff::UpdateMouseCursorMode(tVoiceStaff* aVoice, const tInputCursor& aCursor, tNote* aNote, bool /*aHit*/,
                                       bool aOnMarking, bool aOnTonicTones, bool aOnSubBar)
{
  using enum tMouseCursorMode;
  using enum tNoteToolbarState;
  auto* manager = dynamic_cast<tMngrEditVoice*>(InstrumentManager());
  tVMNoteToolbar* toolbar = manager ? manager->VMNoteToolbar() : nullptr;
  tVoiceStaff* selected = GetSelectedVoice();
  auto* selectedEdit = dynamic_cast<tVoiceEdit*>(selected);
  tInputCursor cursor = aCursor;
  // The rules are tried in order and the first match decides. For example, an answered state makes
  // any note selectable before visibility or toolbar state is looked at.
  auto mode = [&]() -> tMouseCursorMode {
    if (aVoice == nullptr)
      return mcmDefault;
    if (aOnSubBar || aOnMarking || aOnTonicTones)
      return mcmSelectNote;
    if (GetIsAnswered() || PlayCursorEnabledClick())
      return aNote ? mcmSelectNote : mcmDefault;
    if (aNote && aNote->Permanent())
      return mcmSelectNote;
    // Hidden notes or voices give mcmNotSet, which leaves the current pointer as it is and returns
    // false.
    if ((aNote && !aNote->GetOption(tNoteOption::opVisible)) || aVoice->HideNotes())
      return mcmNotSet;
    // In a voice other than the selected one, only answer voices offer selection.
    if (aVoice != selected)
      return aVoice->GetIsAnswerVoice() ? mcmSelectNote : mcmDefault;
    if (toolbar == nullptr)
      return mcmDefault;
    if (selectedEdit && selectedEdit->IsReadOnly())
      return mcmSelectNote;
    if (selectedEdit && !selectedEdit->IsSetInputCursorAllowed(cursor))
      return mcmDefault;
    if (fNoteToolbarState == ntsEraser)
      return aNote ? mcmSelectNote : mcmDefault;
    if (fNoteToolbarState == ntsTie)
      return selectedEdit && selectedEdit->IsTieNoteAtCursorAllowed(cursor) ? mcmSelectNote : mcmDefault;
    // A pitched note can be changed when the toolbar has no note value selected, or when the
    // toolbar's note value and type match the note's.
    if (aNote && !aNote->IsRest() && !aNote->IsPercussive() &&
        (!toolbar->IsNoteValueSelected() ||
         (!toolbar->IsRestSelected() && toolbar->SelectedNoteType() == aNote->NoteType() &&
          toolbar->SelectedNoteValue() == aNote->NoteValue())))
      return mcmChangeNote;
    if (fNoteToolbarState != ntsNormal && fNoteToolbarState != ntsRest)
      return mcmDefault;
    // Rhythm voices show insert only where the toolbar's value may be inserted at the cursor.
    if (auto* rhythm = dynamic_cast<tVoiceEditRhythm*>(selected))
      return rhythm->IsInsertAtCursorAllowed(cursor, toolbar->SelectedNoteValue(), toolbar->SelectedNoteType())
                 ? mcmInsertNote
                 : mcmDefault;
    // Over a gap: if that gap is already the input cursor, show insert when it is allowed.
    // Otherwise show the I-beam for moving the cursor there.
    if (selectedEdit && selectedEdit->GetInputCursorIsBeforeAllowed() && cursor.IsBefore()) {
      if (selectedEdit->InputCursor().IsEqual(cursor))
        return selectedEdit->IsInsertAtCursorAllowed(cursor, toolbar->SelectedNoteValue(), toolbar->SelectedNoteType())
                   ? mcmInsertNote
                   : mcmDefault;
      return mcmInputCursor;
    }
    return aNote ? mcmInsertNote : mcmDefault;
  }();
  if (mode == mcmNotSet)
    return false;
  SetMouseCursorMode(mode);
  return true;
}

void tInstStaff::SetMouseCursorMode(tMouseCursorMode aMode)
{
  // mcmInitialize never counts as unchanged, so passing it forces the shape to be applied again.
  if (aMode == fMouseCursorMode && aMode != tMouseCursorMode::mcmInitialize)
    return;
  fMouseCursorMode = aMode;
  const Qt::CursorShape shape = CursorOf(aMode);
  // While the pointer is hidden, only the mode is recorded. The blank shape is always applied, and
  // SetMouseCursorVisible(true) later restores the shape from fMouseCursorMode.
  if (cursor().shape() != shape && (fMouseCursorVisible || shape == Qt::BlankCursor))
    setCursor(shape);
}

void tInstStaff::SetMouseCursorVisible(bool aVisible)
{
  fMouseCursorVisible = aVisible;
  setCursor(aVisible ? CursorOf(fMouseCursorMode) : Qt::BlankCursor);
}

// ---------------------------------------------------------------------------------------------
// Accidental by dragging

int tInstStaff::AccidentalToDragStep(int aCode, int aTone) const
{
  // Code 0 (nothing written) starts the drag from the key's fixed accidental at that tone. An
  // explicit natural sign counts as step 0, and any other code is used as the step.
  if (aCode == 0) {
    const tKey* key = GetKey();
    return key ? key->FixedAccidentalAtTone(aTone) : 0;
  }
  if (aCode == tAccidental::cNoSign)
    return 0;
  return aCode;
}

// The inverse of AccidentalToDragStep, measured against the key. At step 0, a fixed accidental in
// the key needs a natural sign; otherwise a held natural sign is kept, else 0. At steps ±1, if the
// key already has that accidental, the result is 0 (no sign) unless that sign is the held code.
// Other steps pass through.
int tInstStaff::DragStepToAccidental(int aStep, int aTone) const
{
  const tKey* key = GetKey();
  const int fixed = key ? key->FixedAccidentalAtTone(aTone) : 0;
  const int held = fTmpDragAccidental->Code();
  switch (aStep) {
    case 0:
      if (fixed == 0)
        return held == tAccidental::cNoSign ? tAccidental::cNoSign : 0;
      return tAccidental::cNoSign;
    case 1: return fixed == 1 && held != 1 ? 0 : 1;
    case -1: return fixed == -1 && held != -1 ? 0 : -1;
    default: return aStep;
  }
}

void tInstStaff::UpdateDragAccidental(int aTone, int aX)
{
  if (!fMouseControlsAccidentals)
    return;
  if (const tNote* hover = InstrumentsHoverTone(); hover != nullptr && hover->IsPercussive())
    return;
  // u is one drag unit in pixels: twice the line height scaled to the screen, and at least 1.
  // Example: fLineHeight 10 at scale 1 gives u = 20.
  const int u = std::max(1, int(std::nearbyint(StaffScreenScale() * 2 * fLineHeight)));
  const int e = AccidentalToDragStep(fTmpDragAccidental->Code(), aTone);
  // g is the offset from the press x, shifted by 2u per step of the held accidental so that the
  // drag starts inside that accidental's zone. It is clamped to ±5u.
  const int g = std::clamp(aX - fMouseClickXpos - 2 * u * e, -5 * u, 5 * u);
  int step;
  // With u = 20: g <= -61 gives 2, <= -21 gives 1, <= 20 gives 0, <= 60 gives -1, and anything
  // more gives -2. Example: held step 0 with the pointer 30 px left of the press gives g = -30, so
  // the step is 1.
  if (g <= -3 * u - 1)
    step = 2;
  else if (g <= -u - 1)
    step = 1;
  else if (g <= u)
    step = 0;
  else if (g <= 3 * u)
    step = -1;
  else
    step = -2;
  const int code = DragStepToAccidental(step, aTone);
  const tAccidental* current = CursorAccidental();
  // Unassigned (no edit manager, or it is gone): nothing to compare with, nothing posted.
  if (current == nullptr || code == current->Code())
    return;
  // The new accidental exists only until this method returns.
  auto accidental = std::make_unique<tAccidental>(tAccidental::CreateRaw(tAccidentalUse::auCursor, int8_t(code)));
  PostInstEvent(tInstEvent::ieCursorAccidentalChanged, accidental.get());
}

// ---------------------------------------------------------------------------------------------
// Queries

bool tInstStaff::GetMouseControlsAccidentals() const
{
  // All three conditions must hold: an editable voice list, accidental editing allowed, and the
  // staff's own setting.
  const tVoiceListEdit* edit = GetVoiceListEdit();
  return edit != nullptr && edit->EditVoiceAccidentalsAllowed() && fMouseControlsAccidentals;
}

int tInstStaff::GetHoverMidiTone() const
{
  const tNote* hover = InstrumentsHoverTone();
  // A pitched hover gives its notation tone. A percussive hover gives -2, and no hover gives -1.
  if (hover != nullptr && hover->Tone() > 0)
    return hover->GetNotationMidiTone();
  return hover != nullptr && hover->IsPercussive() ? -2 : -1;
}

bool tInstStaff::IsPanningAllowed() const
{
  // A read-only manager always allows panning.
  if (const auto* manager = dynamic_cast<const tMngrEditVoice*>(InstrumentManager()); manager && manager->IsReadOnly())
    return true;
  // With no scroll bar shown there is nothing to pan.
  if (fScrollBar->isHidden())
    return false;
  // An editable selected voice keeps dragging for editing.
  if (const auto* edit = dynamic_cast<const tVoiceEdit*>(GetSelectedVoice()); edit && !edit->IsReadOnly())
    return false;
  return true;
}

bool tInstStaff::GetIsAnswered() const
{
  const auto* manager = dynamic_cast<const tMngrBase*>(InstrumentManager());
  return manager != nullptr && manager->IsAnswered();
}

// ---------------------------------------------------------------------------------------------
// Handlers

void tInstStaff::DoMouseDown(Qt::MouseButton aButton, Qt::KeyboardModifiers aShift, QPointF aPoint)
{
  StaffMouseDown(aButton, aShift, aPoint);
}

void tInstStaff::DoMouseUp(Qt::MouseButton aButton, Qt::KeyboardModifiers aShift, QPointF aPoint)
{
  StaffMouseUp(aButton, aShift, aPoint);
}

void tInstStaff::mouseMoveEvent(QMouseEvent* aEvent)
{
  aEvent->accept();
  StaffMouseMove(aEvent->modifiers(), aEvent->position());
}

void tInstStaff::wheelEvent(QWheelEvent* aEvent)
{
  // The wheel is accepted only when the staff can scroll. Otherwise it is ignored so the event can
  // go to another widget.
  if (StaffMouseWheel(aEvent->angleDelta().y()))
    aEvent->accept();
  else
    aEvent->ignore();
}

bool tInstStaff::event(QEvent* aEvent)
{
  if (aEvent->type() == QEvent::Gesture) {
    auto* gestures = static_cast<QGestureEvent*>(aEvent);
    // A pan gesture scrolls the staff: its start resets the offset, and later updates apply the
    // pan offset. Every other event goes to the base class.
    if (auto* pan = static_cast<QPanGesture*>(gestures->gesture(Qt::PanGesture))) {
      if (pan->state() == Qt::GestureStarted)
        SetScrollValues(QPointF(), true);
      else
        SetScrollValues(pan->offset(), true);
      gestures->accept(pan);
      return true;
    }
  }
  return tInstOffscreenBase::event(aEvent);
}

void tInstStaff::StaffMouseMove(Qt::KeyboardModifiers /*aShift*/, QPointF aPoint)
{
  try {
    if (!MouseEntered())
      return;
    // Screen coordinates are converted to the staff's bitmap coordinates, which all hit tests use.
    const int x = ScreenToBitmapX(aPoint.x());
    const int y = ScreenToBitmapY(aPoint.y());
    tVoiceNoteIndex note;
    // A grabbed sub-bar mark takes the move. A mark under the pointer that is not grabbed shows
    // the select pointer. Otherwise the normal hover runs.
    if (!DoSubBarPositionClick(x, y, false, note)) {
      tVoiceListStaff* voices = GetVoices();
      if (note.IsValid() && voices != nullptr)
        UpdateMouseCursorMode(voices->GetVoiceNoteIndexVoice(note), tInputCursor(), voices->GetVoiceNoteIndexNote(note),
                              false, false, false, true);
      else
        UpdateMouseHover(x, y);
    }
  } catch (const std::exception& e) {
    // Exceptions are shown and stop here, so they never reach Qt.
    OSShowException(tOSMessageType::omtException, QStringLiteral("tInstStaff.MouseMove"), e);
  }
}

void tInstStaff::StaffMouseUp(Qt::MouseButton aButton, Qt::KeyboardModifiers aShift, QPointF aPoint)
{
  try {
    SetMouseCursorVisible(true);
    fIsSubBarMouseDownMode = tIsSubBarMouseDownMode::smdOff;
    // Only the left button posts ieMouseUp.
    if (aButton == Qt::LeftButton)
      PostInstEvent(tInstEvent::ieMouseUp, InstrumentsHoverTone());
    tInstOffscreenBase::DoMouseUp(aButton, aShift, aPoint);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tInstStaff.MouseUp"), e);
  }
}

bool tInstStaff::StaffMouseWheel(int aWheelDelta)
{
  if (fScrollBar->isHidden())
    return false;
  // Positive (upward) wheel turns lower the scroll value. Example: a delta of 120 moves it by 12.
  fScrollBar->setValue(fScrollBar->value() - aWheelDelta / 10);
  return true;
}

void tInstStaff::StaffMouseDown(Qt::MouseButton aButton, Qt::KeyboardModifiers aShift, QPointF aPoint)
{
  try {
    bool grab = false;
    bool cursorComputed = false;
    bool cursorUnchanged = false;
    tVoiceListStaff* voices = GetVoices();
    if (MouseEntered() && voices != nullptr && voices->SheetParams().Staves().Count() > 0) {
      if (aButton == Qt::RightButton) {
        const tDragState drag = GetDragState();
        // A right click during a tone drag stops the tone and skips the base handler.
        if (drag == tDragState::dsDragOn || drag == tDragState::dsDragPlay) {
          PostInstEvent(tInstEvent::ieToneStop, InstrumentsHoverTone());
          return;
        }
        PostInstEvent(tInstEvent::ieNoteValueChange, {});
      } else if (aButton == Qt::LeftButton) {
        const int x = ScreenToBitmapX(aPoint.x());
        const int y = ScreenToBitmapY(aPoint.y());
        // The press x is the origin that UpdateDragAccidental measures from. The cursor accidental
        // becomes the held code.
        fMouseClickXpos = x;
        if (const tAccidental* accidental = CursorAccidental())
          fTmpDragAccidental->SetCode(accidental->Code());
        MouseDownLeft(x, y, grab, cursorComputed, cursorUnchanged);
        // MouseDownLeft sets fMouseDownEnded when it has fully handled the press. The flag is
        // cleared here and the remaining steps are skipped.
        if (fMouseDownEnded) {
          fMouseDownEnded = false;
          return;
        }
      }
    }
    using enum tNoteToolbarState;
    if (aButton == Qt::LeftButton && (fNoteToolbarState == ntsNormal || fNoteToolbarState == ntsNoNote ||
                                      fNoteToolbarState == ntsRest || fNoteToolbarState == ntsTie)) {
      const tVoiceStaff* selected = GetSelectedVoice();
      const auto* edit = dynamic_cast<const tVoiceEdit*>(selected);
      const bool beforeAllowed = edit != nullptr && edit->GetInputCursorIsBeforeAllowed();
      // In new notation input mode, ieMouseDown is held back when the press set a cursor that
      // allows no gaps, or when it moved a cursor that does allow gaps.
      const bool newMode = selected != nullptr && selected->NewNotationInputMode() &&
                           ((cursorComputed && !beforeAllowed) || (beforeAllowed && !cursorUnchanged));
      if (!grab && fNoteToolbarState != ntsNoNote && !newMode) {
        PostInstEvent(tInstEvent::ieMouseDown, InstrumentsHoverTone());
        UpdateMouseHover(ScreenToBitmapX(aPoint.x()), ScreenToBitmapY(aPoint.y()));
      }
    }
    tInstOffscreenBase::DoMouseDown(aButton, aShift, aPoint);
  } catch (const std::exception& e) {
    // Clears a flag that may have been set before the exception, so the next press is handled in
    // full.
    fMouseDownEnded = false;
    OSShowException(tOSMessageType::omtException, QStringLiteral("tInstStaff.MouseDown"), e);
  }
}

void tInstStaff::MouseDownLeft(int aX, int aY, bool& aGrab, bool& aCursorComputed, bool& aCursorUnchanged)
{
  // Marks the press as handled. StaffMouseDown then skips ieMouseDown and the base handler.
  auto end = [this] { fMouseDownEnded = true; };
  tVoiceListStaff* voices = GetVoices();
  // Voices are used without a check: StaffMouseDown calls this only with voices present and at
  // least one stave.
  const tSheetParams& sheet = voices->SheetParams();
  auto* editList = dynamic_cast<tVoiceListEdit*>(voices);
  const bool answered = GetIsAnswered();
  int stave = -1;
  int row = -1;
  // Markings are searched only for editable lists. A lower grand stave is mapped to the upper one,
  // which happens only for stave indexes above 0.
  auto findStave = [&](bool aMarkings) {
    sheet.GetStaveAndRow(aX, aY, stave, row, aMarkings);
    if (stave > 0 && stave < sheet.Staves().Count() &&
        sheet.Staves().Items(stave)->GroupType() == tStaveGroupType::sgtGrandStaffEnd)
      --stave;
  };
  findStave(editList != nullptr);
  tVoiceStaff* target = nullptr;
  bool switched = false;
  if (editList != nullptr) {
    // Clicking another voice's stave selects that voice. Unless play-cursor clicks are on or an
    // answer was given, that first click only selects, and the press ends.
    if (!PlayCursorEnabledClick() && stave >= 0) {
      tVoiceStaff* atStave = voices->GetVoiceAtStave(stave, tVoiceClassID::vciChordProg, true);
      if (atStave != nullptr && GetAutoChangeSelectedVoice() && atStave != GetSelectedVoice() &&
          voices->SelectedVoiceEnabled(atStave)) {
        SetSelectedVoice(atStave);
        switched = true;
        UpdateMouseHover(aX, aY);
        if (PlayCursorEnabledClick() || answered) {
          // When the press goes on, the newly selected voice starts at item 0 and its click
          // rectangles are rebuilt.
          if (atStave->GetSelectedItemEnabled())
            atStave->SetSelectedItemIndex(0);
          CalculateClickRects(atStave, {}, 0);
        } else
          return end();
      }
    }
    target = GetSelectedVoice();
    // With no selected voice, or a hidden one, the chord-quality voice at the clicked stave is
    // selected instead.
    if (target == nullptr || (!target->Visible() && stave >= 0)) {
      if (tVoiceStaff* other = voices->GetVoiceAtStave(stave, tVoiceClassID::vciChordQuality, false)) {
        SetSelectedVoice(other);
        target = other;
      }
    }
    // When the click is on a stave that does not belong to the target voice, solo mode clears the
    // selection. The press also ends there, unless it is a play-cursor click or an answer was
    // given.
    if (target == nullptr || target != voices->GetVoiceAtStave(stave, tVoiceClassID::vciChordProg, true)) {
      if (!PlayCursorEnabledClick() && GetSoloSelectedVoiceEnabled())
        SetSelectedVoice(nullptr);
      if (!PlayCursorEnabledClick() && !answered)
        return end();
    }
  } else {
    findStave(true);
    target = GetSelectedVoice();
  }

  // Markings, the count-in mark and the tonic tones.
  const tStave* stavePtr = stave >= 0 ? sheet.Staves().Items(stave) : nullptr;
  if (stavePtr != nullptr && IsOnStaveMarking(stavePtr, row, aX, aY)) {
    // A click on a marking toggles solo, except on the click that just switched voices.
    if (GetSoloSelectedVoiceEnabled() && !switched)
      SetSoloSelectedVoice(!GetSoloSelectedVoice());
    return end();
  }
  if (IsOnCountInClick(stave, row, aX, aY)) {
    ResetPlayCursor();
    return end();
  }
  if (stavePtr != nullptr && IsOnTonicTones(stavePtr, row, aX, aY)) {
    if (!switched)
      PlayTonicTones();
    return end();
  }

  // Play selection.
  bool playSelected = false;
  // Play selection applies to play-cursor clicks, and to answered states outside chord-progression
  // lists. A play-cursor click ends the press here. An answered click goes on to set the input
  // cursor and ends after that.
  if (PlayCursorEnabledClick() || (answered && dynamic_cast<tVoiceListChordProg*>(voices) == nullptr)) {
    const tVoiceNoteIndex clicked = SetSelectedNotePositionClick(aX, aY);
    if (clicked.IsValid()) {
      const std::unique_ptr<tInstMsgData> info = tInstMsgData::CreatePlaySelectedInfo(clicked);
      PostInstEvent(tInstEvent::iePlaySelected, info.get());
      playSelected = true;
    }
    if (PlayCursorEnabledClick())
      return end();
  }

  // Sub-bar marks.
  tVoiceNoteIndex subBarNote;
  // A grabbed sub-bar mark takes the press. The return does not mark the press as ended, so
  // StaffMouseDown still runs its remaining steps.
  if (DoSubBarPositionClick(aX, aY, true, subBarNote))
    return;

  // The input cursor of the target voice.
  if (target != nullptr) {
    auto* targetEdit = dynamic_cast<tVoiceEdit*>(target);
    auto* selectedEdit = dynamic_cast<tVoiceEdit*>(GetSelectedVoice());
    tInputCursor cursor(-1, false, targetEdit != nullptr && targetEdit->GetInputCursorIsBeforeAllowed());
    // Rests can be hit only when no answer has been given.
    const bool hit = DetectMouseNoteInVoice(aX, aY, target, !answered, cursor);
    // Once answered, only a direct hit moves the cursor.
    bool send = cursor.IsValid() && (!answered || hit);
    const int bar = sheet.Bars().GetBarAtPoint(aX, aY);
    // In modify-only voices, or when answered, a gap cursor becomes a cursor on a note. It steps
    // back one note when it is past the end or the next note lies in another bar than the clicked
    // one. Example: with 8 notes, a click after the last gives index 8, which becomes 7.
    if (!(answered && !cursor.IsValid() && bar < 0) && cursor.IsBefore() && selectedEdit != nullptr &&
        (selectedEdit->ModifyOnly() || answered)) {
      const bool atEnd = cursor.Index == target->Count();
      const bool otherBar =
          cursor.Index >= 1 && cursor.Index < target->Count() && target->Items(cursor.Index)->BarNum() != bar;
      if (atEnd || otherBar)
        --cursor.Index;
      cursor.SetIsBefore(false);
    }
    if (cursor.Index >= 0) {
      tNote* note = cursor.Index < target->Count() && !cursor.IsBefore() ? target->Items(cursor.Index) : nullptr;
      aGrab = hit;
      if (note != nullptr && !note->Permanent()) {
        const tNote* hover = HoverTone() ? HoverTone() : InstrumentsHoverTone();
        const tVoiceStaff* selected = GetSelectedVoice();
        // In new notation input mode, clicking a rest, or a note whose value differs from the
        // hover tone's, grabs it.
        if (selected != nullptr && selected->NewNotationInputMode() &&
            fNoteToolbarState != tNoteToolbarState::ntsNoNote &&
            (note->IsRest() || (hover != nullptr && hover->NoteValue() != note->NoteValue())))
          aGrab = true;
        if (answered && selectedEdit != nullptr && selectedEdit->GetInputCursorVisible() &&
            (!fSelectedVoiceSelectedItemMode || !PlayCursorEnabledClick()))
          aGrab = true;
      }
      if (send) {
        aCursorComputed = true;
        // The cursor is compared with the current one before it is posted, because StaffMouseDown
        // uses that result.
        aCursorUnchanged = targetEdit != nullptr && targetEdit->InputCursor().IsEqual(cursor);
        const std::unique_ptr<tInstMsgData> info = tInstMsgData::CreateInputCursorInfo(cursor, voices->IndexOf(target));
        PostInstEvent(tInstEvent::ieStaffCursorUpdate, info.get());
        UpdateMouseHover(aX, aY);
      }
      if (playSelected)
        return end();
      // During playback, an answered play-cursor click drops the grab, while a plain click in an
      // unanswered state stops playback.
      if (PlayCursorPlaying()) {
        if (PlayCursorEnabledClick() && answered)
          aGrab = false;
        else if (!PlayCursorEnabledClick() && !answered)
          PostInstEvent(tInstEvent::ieStopPlaybackAnswer, {});
      }
      if (aGrab && note != nullptr) {
        PostInstEvent(tInstEvent::ieMouseDownOnNote, note);
        UpdateMouseHover(aX, aY);
      }
    }
  }
  using enum tNoteToolbarState;
  // The pointer is hidden while an editable voice is being edited. StaffMouseUp shows it again.
  if (const auto* selected = dynamic_cast<const tVoiceEdit*>(GetSelectedVoice());
      selected != nullptr && !selected->IsReadOnly() &&
      (fNoteToolbarState == ntsNormal || fNoteToolbarState == ntsNoNote))
    SetMouseCursorVisible(false);
}
