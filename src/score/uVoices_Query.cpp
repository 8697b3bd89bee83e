// tVoiceStaff: notes at positions, notes of a passage, the selection, the stave, the title and the
// related voices.

#include "score/uVoices.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uProgStr.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Index of the first voice-title line in gProgStr; each tVoiceTitleEnum value owns two lines from
// here on, and VoiceTitleFromEnum reads the first of its pair.
constexpr int cVoiceTitleFirstLine = 3286;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Notes at a position

int tVoiceStaff::FirstNoteIndexAtPosition(const tNotePosition& aPosition) const
{
  // FirstNoteIndexInBar scans from index 0 and stops at the first note of the bar, so the notes
  // must be ordered by bar and then by position in bar; -1 means the bar holds no note at all.
  int i = FirstNoteIndexInBar(aPosition.BarNum, 0);
  if (i < 0)
    return -1;
  // Skips the notes of the bar that start earlier. For notes at 0, 480 and 960 and a position of
  // 480, i stops on the second note.
  while (i < Count() && Items(i)->BarNum() == aPosition.BarNum && Items(i)->PositionInBar() < aPosition.PositionInBar)
    ++i;
  // Only a note that starts exactly at the position counts; a position that falls inside a note,
  // or past the bar's last note, gives -1.
  if (i < Count() && Items(i)->BarNum() == aPosition.BarNum && Items(i)->PositionInBar() == aPosition.PositionInBar)
    return i;
  return -1;
}

int tVoiceStaff::LastNoteIndexAtPosition(const tNotePosition& aPosition) const
{
  // The run of notes sharing that start is extended forward, so in a polyphonic voice this is the
  // last note of the chord and in a monophonic voice it is the same index.
  int i = FirstNoteIndexAtPosition(aPosition);
  if (i < 0)
    return -1;
  while (i + 1 < Count() && Items(i + 1)->BarNum() == aPosition.BarNum &&
         Items(i + 1)->PositionInBar() == aPosition.PositionInBar)
    ++i;
  return i;
}

int tVoiceStaff::FirstNoteIndexAfterPosition(const tNotePosition& aPosition) const
{
  const int bar = aPosition.BarNum;
  // A bar without notes answers -1 at once.
  const int last = LastNoteIndexInBar(bar, 0);
  if (last < 0)
    return -1;
  // When the bar's last note starts exactly at the position, the answer is the first note of the
  // next bar, or -1 in the last bar. Any other position inside the bar is searched for below and
  // never reaches into the next bar.
  if (Items(last)->PositionInBar() == aPosition.PositionInBar)
    return bar < GetBarCount() ? FirstNoteIndexInBar(bar + 1, 0) : -1;
  int i = FirstNoteIndexInBar(bar, 0);
  // Passes every note that starts at or before the position, so notes sharing its start are
  // skipped as well.
  while (i <= last && Items(i)->PositionInBar() <= aPosition.PositionInBar)
    ++i;
  return (i <= last && Items(i)->PositionInBar() > aPosition.PositionInBar) ? i : -1;
}

int tVoiceStaff::LastNoteIndexBeforePosition(const tNotePosition& aPosition) const
{
  const int bar = aPosition.BarNum;
  // Position 0 means the previous note is the last one of the bar before; bar 0 has none.
  if (aPosition.PositionInBar == 0)
    return bar > 0 ? LastNoteIndexInBar(bar - 1, 0) : -1;
  int i = FirstNoteIndexInBar(bar, 0);
  if (i < 0)
    return -1;
  // Stops on the first note of the bar at or after the position; the note before it is the answer.
  while (i < Count() && Items(i)->BarNum() == bar && Items(i)->PositionInBar() < aPosition.PositionInBar)
    ++i;
  // If the position lies before the bar's first note, i-1 is the last note of the previous bar. If
  // every note of the bar starts before the position, i has left the bar and the result is -1.
  if (i < Count() && Items(i)->BarNum() == bar && i > 0)
    return i - 1;
  return -1;
}

int tVoiceStaff::GetNoteIndexAtAbsolutePosition(int32_t aValue, bool aOnlyIfStartAtPosition) const
{
  // Polyphonic notes overlap in time, so one index cannot stand for a position.
  if (fIsPolyphonic)
    return -1;
  for (int i = 0; i < Count(); ++i) {
    const int32_t start = GetNoteAbsolutePosition(Items(i));
    // Notes are in time order: once a note starts after aValue, no later note can start at or
    // cover it.
    if (start > aValue)
      return -1;
    if (start == aValue)
      return i;
    // With aOnlyIfStartAtPosition false, a note that is still sounding also matches. A note at 960
    // of length 480 matches the value 1200.
    if (!aOnlyIfStartAtPosition && aValue < start + Items(i)->Length())
      return i;
  }
  return -1;
}

int tVoiceStaff::GetNumberOfNotesAtNotePosition(int aIndex, bool aIncludeRests) const
{
  const tNote* note = Items(aIndex);
  if (note == nullptr) {
    kvAssert(false, "_WARNINTERNAL_" + OSFormat("tVoiceStaff.GetNumberOfNotesAtNotePosition: error Index:%d Count:%d",
                                                {aIndex, Count()}));
    return 0;
  }
  // Decides whether a note is counted; rests are counted only when aIncludeRests is set.
  const auto counts = [aIncludeRests](const tNote* aNote) { return aIncludeRests || !aNote->IsRest(); };
  int result = counts(note) ? 1 : 0;
  // A monophonic voice holds one note per position, so the count there is 0 or 1.
  if (fIsPolyphonic) {
    const int32_t position = GetNoteAbsolutePosition(note);
    // In a polyphonic voice the chord members are the consecutive notes that share the absolute
    // start of the note at aIndex.
    for (int i = aIndex + 1; i < Count() && GetNoteAbsolutePosition(Items(i)) == position; ++i)
      if (counts(Items(i)))
        ++result;
  }
  return result;
}

int tVoiceStaff::GetNumberOfNotesAtNotePosition(const tNote* aNote, bool aIncludeRests) const
{
  return GetNumberOfNotesAtNotePosition(IndexOf(aNote), aIncludeRests);
}

bool tVoiceStaff::GetNumberOfNotesAtNotePosition(int aIndex, bool aIncludeRests, int& aCount) const
{
  aCount = GetNumberOfNotesAtNotePosition(aIndex, aIncludeRests);
  // True only when at least one note was counted; aCount is set either way.
  return aCount > 0;
}

bool tVoiceStaff::GetNumberOfNotesAtNotePosition(const tNote* aNote, bool aIncludeRests, int& aCount) const
{
  aCount = GetNumberOfNotesAtNotePosition(aNote, aIncludeRests);
  return aCount > 0;
}

int tVoiceStaff::GetNumberOfNotesAtAbsolutePosition(int32_t aValue, bool aIncludeRests) const
{
  // No note starting there is an answer (0), not a fault.
  const int index = GetNoteIndexAtAbsolutePosition(aValue, true);
  return index < 0 ? 0 : GetNumberOfNotesAtNotePosition(index, aIncludeRests);
}

bool tVoiceStaff::GetNumberOfNotesAtAbsolutePosition(int32_t aValue, bool aIncludeRests, int& aCount) const
{
  aCount = GetNumberOfNotesAtAbsolutePosition(aValue, aIncludeRests);
  return aCount > 0;
}

int tVoiceStaff::GetLastNoteIndexAtAbsolutePosition(int32_t aValue) const
{
  // First index plus count minus one. With the first note at 5 and 3 notes there, the result is 7;
  // with no note starting there it is -1 + 0 - 1 = -2.
  return GetNoteIndexAtAbsolutePosition(aValue, true) + GetNumberOfNotesAtAbsolutePosition(aValue, true) - 1;
}

bool tVoiceStaff::GetNoteIndexesAtAbsolutePosition(int32_t aValue, int& aFirstNote, int& aLastNote) const
{
  aFirstNote = GetNoteIndexAtAbsolutePosition(aValue, true);
  aLastNote = GetLastNoteIndexAtAbsolutePosition(aValue);
  // Always true. Callers must test aFirstNote, which is -1 when no note starts at aValue.
  return true;
}

std::vector<tNote*> tVoiceStaff::GetNotesAtAbsolutePosition(int32_t aValue) const
{
  int first = -1;
  int last = -2;
  GetNoteIndexesAtAbsolutePosition(aValue, first, last);
  std::vector<tNote*> result;
  // When no note starts there, first is -1 and last is -2, so the loop adds nothing and the result
  // is empty.
  for (int i = std::max(first, 0); first >= 0 && i <= last && i < Count(); ++i)
    result.push_back(Items(i));
  return result;
}

// ---------------------------------------------------------------------------------------------
// Notes of a passage

bool tVoiceStaff::GetNotesInRange(const tNotePosition& aPositionStart, const tNotePosition& aPositionEnd,
                                  int& aFirstNoteInBar, int& aLastNoteInBar, int& aFirstNoteInRange,
                                  int& aLastNoteInRange) const
{
  // All four outputs start at -1, so whatever is not found is still -1 on return.
  aFirstNoteInBar = -1;
  aLastNoteInBar = -1;
  aFirstNoteInRange = -1;
  aLastNoteInRange = -1;
  const int startBar = aPositionStart.BarNum;
  const int endBar = aPositionEnd.BarNum;

  // Chord symbols need not fill every bar: a lead-sheet voice may look in the following bars for
  // the start and in the preceding bars for the end.
  const int lastStartBar = fIsLeadSheetChordVoice ? endBar : startBar;
  // Normally only startBar is tried; for a lead-sheet voice each later bar up to endBar is tried
  // in turn until both indexes are found.
  for (int bar = startBar; bar <= lastStartBar; ++bar) {
    for (int i = 0; i < Count(); ++i) {
      const tNote* note = Items(i);
      // The first note of the bar being tried.
      if (aFirstNoteInBar < 0 && note->BarNum() == bar)
        aFirstNoteInBar = i;
      // The first note in the voice whose position is at or after the start, whichever bar it is
      // in.
      if (aFirstNoteInRange < 0 && note->Position().Compare(aPositionStart) >= 0)
        aFirstNoteInRange = i;
      if (aFirstNoteInBar >= 0 && aFirstNoteInRange >= 0)
        break;
    }
    if (aFirstNoteInBar >= 0 && aFirstNoteInRange >= 0)
      break;
  }

  const int firstEndBar = fIsLeadSheetChordVoice ? startBar : endBar;
  // Mirror of the search above: it scans backwards for the last note of the bar and the last note
  // at or before the end.
  for (int bar = endBar; bar >= firstEndBar; --bar) {
    for (int i = Count() - 1; i >= 0; --i) {
      const tNote* note = Items(i);
      if (aLastNoteInBar < 0 && note->BarNum() == bar)
        aLastNoteInBar = i;
      if (aLastNoteInRange < 0 && note->Position().Compare(aPositionEnd) <= 0)
        aLastNoteInRange = i;
      if (aLastNoteInBar >= 0 && aLastNoteInRange >= 0)
        break;
    }
    if (aLastNoteInBar >= 0 && aLastNoteInRange >= 0)
      break;
  }

  const bool found = aFirstNoteInBar >= 0 && aLastNoteInBar >= 0 && aFirstNoteInRange >= 0 && aLastNoteInRange >= 0;
  // Only non-lead-sheet voices report a failed search; for chord symbols a miss is expected.
  if (!found && !fIsLeadSheetChordVoice)
    kvAssert(false,
             "_WARNINTERNAL_" +
                 OSFormat("tVoiceStaff.GetNotesInRange: Not found: InBar:(%d, %d) InRange:(%d, %d) Selection:%s %s",
                          {aFirstNoteInBar, aLastNoteInBar, aFirstNoteInRange, aLastNoteInRange,
                           aPositionStart.PrintStr(), aPositionEnd.PrintStr()}));
  return found;
}

QString tVoiceStaff::GetNotesInRangeCompareStr(const tNotePosition& aPositionStart, const tNotePosition& aPositionEnd,
                                               bool aRhythmOnly) const
{
  int firstInBar = -1;
  int lastInBar = -1;
  int firstInRange = -1;
  int lastInRange = -1;
  // Only the range indexes are used; the bar indexes are ignored.
  GetNotesInRange(aPositionStart, aPositionEnd, firstInBar, lastInBar, firstInRange, lastInRange);
  QString result;
  if (firstInRange < 0 || lastInRange < 0)
    return result;
  // The notes' debug strings are joined with no separator, so two passages compare equal only when
  // their notes print alike.
  for (int i = firstInRange; i <= lastInRange; ++i)
    result += Items(i)->AsDebugStr(aRhythmOnly);
  return result;
}

// ---------------------------------------------------------------------------------------------
// Selection

int tVoiceStaff::ShiftSelectedItem(int aOffset)
{
  if (aOffset == 0)
    return 0;
  const int direction = aOffset > 0 ? 1 : -1;
  int index = GetSelectedItemIndex();
  int steps = 0;
  // Moves one step at a time and stops at either end of the list. With 5 notes, item 3 selected
  // and an offset of +4, it moves one step to item 4.
  while (steps < std::abs(aOffset)) {
    const bool possible = direction > 0 ? index < Count() - 1 : index > 0;
    if (!possible)
      break;
    index += direction;
    ++steps;
  }
  // Signed number of steps actually taken, which can be smaller in size than aOffset.
  const int result = steps * direction;
  // When nothing moved, the selection index is left as it was.
  if (result != 0)
    SetSelectedItemIndex(index);
  return result;
}

bool tVoiceStaff::SetSelectedItemOption(int aIndex, bool aSelected)
{
  tNote* note = Items(aIndex);
  // Answers false for an index out of range, where Items gives null, and when the note already has
  // the requested state, so the result means that something changed.
  if (note == nullptr || note->GetOption(tNoteOption::opSelected) == aSelected)
    return false;
  note->SetOption(tNoteOption::opSelected, aSelected);
  return true;
}

bool tVoiceStaff::ClearSelectedItemsOptions(int aIndexSelected)
{
  bool changed = false;
  for (int i = 0; i < Count(); ++i)
    if (i != aIndexSelected && SetSelectedItemOption(i, false))
      changed = true;
  return changed;
}

bool tVoiceStaff::UpdateSelectedItemsOptions(int aIndexSelected, int aIndexUnSelected)
{
  bool changed = false;
  // Only selecting aIndexSelected and clearing other notes set changed; unselecting
  // aIndexUnSelected does not count toward the result.
  if (aIndexSelected != -1)
    changed = SetSelectedItemOption(aIndexSelected, true);
  if (aIndexUnSelected != -1 && aIndexUnSelected != aIndexSelected)
    SetSelectedItemOption(aIndexUnSelected, false);
  // Clears every other note, which also clears aIndexUnSelected.
  if (ClearSelectedItemsOptions(aIndexSelected))
    changed = true;
  // Check pass: afterwards exactly the note at aIndexSelected should carry opSelected; each
  // mismatch is reported and left as it is.
  for (int i = 0; i < Count(); ++i) {
    const bool selected = Items(i)->GetOption(tNoteOption::opSelected);
    if (selected != (i == aIndexSelected))
      kvAssert(false,
               "_WARNINTERNAL_" + OSFormat("tVoiceStaff.UpdateSelectedItemsOptions: Warning Items[%3d].Selected:%d "
                                           "aIndexSelected:%d aIndexUnSelected:%d",
                                           {i, int(selected), aIndexSelected, aIndexUnSelected}));
  }
  return changed;
}

bool tVoiceStaff::IsSubBarEnabled(bool aIncludeInvisibleVoices) const
{
  // Harmony voices never have sub-bars; invisible voices have them only when
  // aIncludeInvisibleVoices is set.
  return !IsHarmonyVoice() && (fVisible || aIncludeInvisibleVoices);
}

// ---------------------------------------------------------------------------------------------
// Staves

tStave* tVoiceStaff::GetStave() const
{
  if (fSystem == nullptr) {
    kvAssert(false, "_WARNINTERNAL_tVoiceStaff.GetStave: fSystem not assigned");
    return nullptr;
  }
  // Items gives null for an out-of-range stave index; that is reported and null is returned.
  tStave* stave = fSystem->Items(fStaffDestStave);
  if (stave == nullptr)
    kvAssert(false,
             "_WARNINTERNAL_" + OSFormat("tVoiceStaff.GetStave: StaffDestStave:%d out of range Count:%d Voice:%s",
                                         {fStaffDestStave, fSystem->Count(), VoiceName()}));
  return stave;
}

bool tVoiceStaff::HasStave() const
{
  // Same test as GetStave, but silent: no warning when the voice has no system or the stave index
  // is out of range.
  return fSystem != nullptr && fSystem->ValidIndex(fStaffDestStave);
}

bool tVoiceStaff::HasPitch() const
{
  if (!HasStave())
    return false;
  using enum tClefType;
  const tClefType clef = fSystem->Items(fStaffDestStave)->ClefType();
  // Only these four clefs count as pitched; any other clef, such as a percussion clef, has no
  // pitch.
  return clef == ctG || clef == ctF || clef == ctC || clef == ctG_8vb;
}

bool tVoiceStaff::GetIsPercussive() const
{
  const tStave* stave = GetStave();
  return stave != nullptr && stave->IsPercussive();
}

bool tVoiceStaff::GetIsPercussivePitch() const
{
  const tStave* stave = GetStave();
  return stave != nullptr && stave->IsPercussivePitch();
}

// ---------------------------------------------------------------------------------------------
// Title

QString tVoiceStaff::VoiceTitleFromEnum(tVoiceTitleEnum aVoiceTitle)
{
  // An out-of-range value is reported and yields the text "ERROR" instead of reading outside the
  // title lines.
  if (!EnumInRange<tVoiceTitleEnum>(Ord(aVoiceTitle))) {
    kvAssert(false, "_WARNINTERNAL_tVoiceStaff.VoiceTitleFromEnum");
    return QStringLiteral("ERROR");
  }
  // Two lines per title value: value 2 reads the line four after the first title line.
  return gProgStr.Lines(cVoiceTitleFirstLine + 2 * Ord(aVoiceTitle));
}

QString tVoiceStaff::GetTitle() const
{
  switch (fVoiceTitleEnum) {
    // A voice with no title gives an empty string; a custom voice gives its stored text; every
    // other value is looked up by VoiceTitleFromEnum.
    case tVoiceTitleEnum::vtNoTitle: return QString();
    case tVoiceTitleEnum::vtCustom: return fCustomTitle;
    default: return VoiceTitleFromEnum(fVoiceTitleEnum);
  }
}

void tVoiceStaff::SetTitle(const QString& aValue)
{
  // An empty text means no title; fCustomTitle keeps its old text but is no longer used.
  if (aValue.isEmpty()) {
    fVoiceTitleEnum = tVoiceTitleEnum::vtNoTitle;
    return;
  }
  using enum tVoiceTitleEnum;
  // Text equal to one of the four standard titles is stored as that enum value, not as custom
  // text, so it follows the title lines of gProgStr.
  for (tVoiceTitleEnum title : {vtSoprano, vtAlto, vtTenor, vtBass})
    if (aValue == VoiceTitleFromEnum(title)) {
      fVoiceTitleEnum = title;
      return;
    }
  fVoiceTitleEnum = vtCustom;
  fCustomTitle = aValue;
}

// ---------------------------------------------------------------------------------------------
// Related voices

tVoiceStaff* tVoiceStaff::GetRelatedVoice() const
{
  // Null when there is no related voice or when it is not a tVoiceStaff.
  return dynamic_cast<tVoiceStaff*>(RelatedVoice());
}

tVoiceEdit* tVoiceStaff::GetRelatedAnswerVoice() const
{
  tVoiceStaff* related = GetRelatedVoice();
  tVoiceEdit* result = related != nullptr ? related->AsVoiceEdit() : nullptr;
  // A related edit voice is expected only between a question voice and an answer voice; a role
  // mismatch is reported, but the voice is still returned.
  if (result != nullptr && !(GetIsQuestionVoice() && related->GetIsAnswerVoice()))
    kvAssert(false, "_WARNINTERNAL_" + OSFormat("tVoiceStaff.GetRelatedAnswerVoice: wrong VoiceRoles: %s - %s",
                                                {VoiceRoleName(VoiceRole()), VoiceRoleName(related->VoiceRole())}));
  return result;
}

tVoiceStaff* tVoiceStaff::GetRelatedResultVoice() const
{
  auto* result = dynamic_cast<tVoiceStaff*>(RelatedResultVoice());
  // A result voice must be related to a question or answer voice; a mismatch is reported, but the
  // voice is still returned.
  if (result != nullptr && !((GetIsQuestionVoice() || GetIsAnswerVoice()) && result->GetIsResultVoice()))
    kvAssert(false, "_WARNINTERNAL_" + OSFormat("tVoiceStaff.GetRelatedResultVoice: wrong VoiceRoles: %s - %s",
                                                {VoiceRoleName(VoiceRole()), VoiceRoleName(result->VoiceRole())}));
  return result;
}

// ---------------------------------------------------------------------------------------------
// Other queries

tNoteValue tVoiceStaff::GetShortestNoteValue() const
{
  // Starts at nvWhole and keeps any value with a smaller Ord, so an empty voice answers nvWhole
  // and a note whose value has a higher Ord never lowers the result.
  tNoteValue result = tNoteValue::nvWhole;
  for (const tNote* note : *this)
    if (Ord(note->NoteValue()) < Ord(result))
      result = note->NoteValue();
  // The result becomes nvNotSet only when a note holds that value, and that is reported.
  if (result == tNoteValue::nvNotSet)
    kvAssert(false, "_WARNINTERNAL_tVoiceStaff.GetShortestNoteValue: result is nvNotSet");
  return result;
}

bool tVoiceStaff::NotesHaveLabelsBelowStaff() const
{
  return std::any_of(begin(), end(), [](const tNote* aNote) {
    return aNote->NoteLabel() != nullptr && aNote->NoteLabel()->BelowNote();
  });
}

QString tVoiceStaff::AsDebugStr(const QString& aPrefix) const
{
  // A voice named "unnamed" prints nothing at all.
  if (VoiceName() == QLatin1String("unnamed"))
    return QString();
  QString result = VoiceName().isEmpty() ? ClassName() : VoiceName();
  if (!aPrefix.isEmpty())
    result += QStringLiteral(" [") + aPrefix + QLatin1Char(']');
  if (Count() == 0)
    return result + QStringLiteral(" is empty.");
  result += QStringLiteral(" - contents = ");
  for (int i = 0; i < Count(); ++i) {
    // Puts "| " between two notes from different bars, so bar lines show in the output.
    if (i > 0 && Items(i)->BarNum() != Items(i - 1)->BarNum())
      result += QStringLiteral("| ");
    result += Items(i)->AsDebugStr(false) + QLatin1Char(' ');
  }
  return result;
}
