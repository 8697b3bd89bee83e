// Note positions, the input cursor and note arrays.

#include "theory/uNote.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"

#include <cmath>

// ---- tNotePosition ----

tNotePosition tNotePosition::Create(int32_t aBarNum, int32_t aPositionInBar)
{
  // A position made from bar and offset carries no beat; BeatInBar is cNotABeat, as in
  // SetPosition.
  return tNotePosition{aBarNum, aPositionInBar, cNotABeat};
}

void tNotePosition::SetPosition(int32_t aBarNum, int32_t aPositionInBar)
{
  BarNum = aBarNum;
  PositionInBar = aPositionInBar;
  // Setting a note position always drops any beat stored by ScoreRefSetBeatPosition.
  BeatInBar = cNotABeat;
}

void tNotePosition::SetPosition(const tNotePosition& aPosition)
{
  // Only bar and offset are taken from aPosition; its BeatInBar is not copied but reset.
  SetPosition(aPosition.BarNum, aPosition.PositionInBar);
}

void tNotePosition::SetInvalid()
{
  *this = tNotePosition{};
}

bool tNotePosition::IsValid() const
{
  // Bar and offset must both be -1 or both be set. A mixed state is reported, but validity is
  // still decided by BarNum alone.
  if ((BarNum == -1) != (PositionInBar == -1))
    kvAssert(false,
             "_WARNINTERNAL_" + OSFormat("tNotePosition.IsValid: BarNum:%d PositionInBar:%d", {BarNum, PositionInBar}));
  return BarNum != -1;
}

bool tNotePosition::IsStart() const
{
  return BarNum == 0 && PositionInBar == 0;
}

int tNotePosition::Compare(const tNotePosition& aPosition) const
{
  // Compares bar first, then offset; BeatInBar is ignored. An invalid position (bar -1) sorts
  // before every valid one.
  if (BarNum != aPosition.BarNum)
    return BarNum < aPosition.BarNum ? -1 : 1;
  if (PositionInBar != aPosition.PositionInBar)
    return PositionInBar < aPosition.PositionInBar ? -1 : 1;
  return 0;
}

int32_t tNotePosition::AbsolutePosition(int32_t aBarLength) const
{
  // An invalid position gives -1 instead of a computed offset.
  if (!IsValid())
    return -1;
  return AbsolutePosition(BarNum, PositionInBar, aBarLength);
}

int32_t tNotePosition::AbsolutePosition(int32_t aBarNum, int32_t aPositionInBar, int32_t aBarLength)
{
  // For example, bar 2, offset 100 and bar length 960 give 100 + 2 * 960 = 2020. No validity check
  // is made here.
  return aPositionInBar + aBarNum * aBarLength;
}

bool tNotePosition::IsFullRange(const tNotePosition& aPositionStart, const tNotePosition& aPositionEnd)
{
  const bool startValid = aPositionStart.IsValid();
  const bool endValid = aPositionEnd.IsValid();
  // A start after the end is reported, but the result below still depends only on validity.
  if (startValid && endValid && aPositionStart.Compare(aPositionEnd) > 0)
    kvAssert(false, "_WARNINTERNAL_" + OSFormat("tNotePosition.IsFullRange: case not allowed start:%s end:%s",
                                                {aPositionStart.PrintStr(), aPositionEnd.PrintStr()}));
  // The range is full only when both ends are unset. One unset end gives false.
  return !startValid && !endValid;
}

void tNotePosition::ScoreRefSetBeatPosition(int32_t aBarNum, int32_t aBeatInBar, bool aToBeat)
{
  BarNum = aBarNum;
  // PositionInBar -1 marks a position held as a beat. With aToBeat, beat 0 means the end of the
  // bar (cBeatBarEnd).
  PositionInBar = -1;
  BeatInBar = (aToBeat && aBeatInBar == 0) ? cBeatBarEnd : aBeatInBar;
}

int32_t tNotePosition::BeatsToNotePosition(int32_t aBeatInBar, int32_t aBeatsInBar, int32_t aBarLength)
{
  if (aBeatInBar == cNotABeat)
    return -1;
  if (aBeatInBar == cBeatWholeBar)
    return 0;
  if (aBeatInBar == cBeatBarEnd)
    return aBarLength;
  if (aBeatsInBar == 0)
    return -1;
  // Beats here count from 1. With a bar length of 1920 and 4 beats, beat 3 gives 1920 * 2 / 4 =
  // 960. The 64-bit product avoids overflow before the division.
  return int32_t(int64_t(aBarLength) * (aBeatInBar - 1) / aBeatsInBar);
}

int32_t tNotePosition::ScoreRefBeatToNotePosition(int32_t aBeatInBar, int32_t aBeatLength, int32_t aBarLength)
{
  if (aBeatInBar == cNotABeat)
    return -1;
  if (aBeatInBar == cBeatBarEnd)
    return aBarLength;
  // Here beats count from 0: beat 2 with a beat length of 480 gives 960.
  return aBeatInBar * aBeatLength;
}

int32_t tNotePosition::ScoreRefNoteToBeatPosition(int32_t aPositionInBar, int32_t aBeatLength, bool aToBeat,
                                                  int32_t aBarLength)
{
  // Without aToBeat, a position of -1 maps to beat 0.
  if (!aToBeat && aPositionInBar == -1)
    return 0;
  // With aToBeat, offset 0 maps to cBeatWholeBar, and the bar end or -1 map to 0. This mirrors
  // ScoreRefSetBeatPosition, which turns beat 0 into cBeatBarEnd.
  if (aToBeat && aPositionInBar == 0)
    return cBeatWholeBar;
  if (aToBeat && (aPositionInBar == aBarLength || aPositionInBar == -1))
    return 0;
  // Guards the division below and returns beat 0.
  if (aBeatLength == 0) {
    kvAssert(false,
             "_WARNINTERNAL_" + OSFormat("tNotePosition.NoteToBeatPosition: Error Beat:%d Position:%d BeatLength:%d",
                                         {0, aPositionInBar, aBeatLength}));
    return 0;
  }
  // Rounds to the nearest beat. For example, 1000 with a beat length of 480 gives 2.08, so 2.
  // Because 2 * 480 = 960 differs from 1000, a warning is raised, but 2 is still returned.
  const int32_t beat = int32_t(std::nearbyint(double(aPositionInBar) / double(aBeatLength)));
  if (int64_t(beat) * aBeatLength != aPositionInBar)
    kvAssert(false,
             "_WARNINTERNAL_" + OSFormat("tNotePosition.NoteToBeatPosition: Error Beat:%d Position:%d BeatLength:%d",
                                         {beat, aPositionInBar, aBeatLength}));
  return beat;
}

QString tNotePosition::PrintStr() const
{
  return OSFormat("BarNum:%3d PosInBar:%4d ", {BarNum, PositionInBar});
}

// ---- tInputCursor ----

tInputCursor::tInputCursor(int32_t aIndex, bool aIsBefore, bool aIsBeforeAllowed)
    : Index(aIndex), fIsBeforeAllowed(aIsBeforeAllowed)
{
  // Going through SetIsBefore means a request for before is refused when it is not allowed.
  SetIsBefore(aIsBefore);
}

bool tInputCursor::IsEqual(const tInputCursor& aInputCursor) const
{
  // fIsBeforeAllowed is not part of equality.
  return Index == aInputCursor.Index && fIsBefore == aInputCursor.fIsBefore;
}

bool tInputCursor::IsSane(int32_t aCount) const
{
  // Count 0 accepts any index of 0 or more. Otherwise, with count 3, indexes 0..2 are sane, and 3
  // only when the cursor stands before it.
  return Index >= 0 && (aCount == 0 || Index < aCount || (Index == aCount && fIsBefore));
}

void tInputCursor::SetIsBeforeAllowed(bool aValue)
{
  fIsBeforeAllowed = aValue;
  // Withdrawing permission also clears the flag, so fIsBefore is never left set while not allowed.
  if (!aValue)
    fIsBefore = false;
}

void tInputCursor::SetIsBefore(bool aValue)
{
  // A refused request is reported and leaves the flag false.
  if (aValue && !fIsBeforeAllowed) {
    kvAssert(false, "_WARNINTERNAL_" + OSFormat("tInputCursor.SetIsBefore: error IsBeforeAllowed:%d IsBefore:%d",
                                                {int(fIsBeforeAllowed), int(aValue)}));
    fIsBefore = false;
    return;
  }
  fIsBefore = aValue;
}

QString tInputCursor::PrintStr() const
{
  QString mark;
  // "1" and "0" show the flag when it is allowed. "!" would show a set flag without permission, a
  // state the two setters never leave; "-" shows that it is not allowed.
  if (fIsBeforeAllowed)
    mark = fIsBefore ? QStringLiteral("1") : QStringLiteral("0");
  else
    mark = fIsBefore ? QStringLiteral("!") : QStringLiteral("-");
  return OSFormat("%3d IsBefore:%s", {Index, mark});
}

// ---- tNoteArray ----

bool tNoteArrayItem::IsEqual(const tNoteArrayItem& aNoteArrayItem, bool /*aOnlyCompareRest*/) const
{
  const tNote* a = Note;
  const tNote* b = aNoteArrayItem.Note;
  // Both notes must be present and at the same index.
  if (!a || !b || NoteIndex != aNoteArrayItem.NoteIndex)
    return false;
  // Only rests can match: two identical non-rest notes compare unequal. aOnlyCompareRest is not
  // consulted here.
  return a->IsRest() && b->IsRest() && a->NoteValue() == b->NoteValue() && a->NoteType() == b->NoteType() &&
         a->GetOption(tNoteOption::opVisible) == b->GetOption(tNoteOption::opVisible) &&
         a->IsPercussive() == b->IsPercussive();
}

int32_t tNoteArray::NoteLength() const
{
  int32_t sum = 0;
  // Items without a note add nothing to the sum.
  for (const tNoteArrayItem& item : NoteArray)
    if (item.Note)
      sum += item.Note->Length();
  return sum;
}

void tNoteArray::AddItem(int32_t aNoteIndex, tNote* aNote)
{
  NoteArray.push_back({aNoteIndex, aNote});
  // Re-sorting after every add keeps the array ordered by NoteIndex.
  Sort();
}

void tNoteArray::AddItems(const tNoteArray& aNoteArray)
{
  const std::vector<tNoteArrayItem> source = aNoteArray.NoteArray;  // aNoteArray may be this array
  NoteArray.insert(NoteArray.end(), source.begin(), source.end());
  Sort();
}

tNoteArrayItem tNoteArray::GetItem(int aIndex) const
{
  // An out-of-range index is reported and yields a default item.
  if (aIndex < 0 || aIndex >= Count()) {
    kvAssert(false, "_WARNINTERNAL_" +
                        OSFormat("tNoteArray.GetItem: Warning out of range aIndex:%d Count:%d", {aIndex, Count()}));
    return {};
  }
  return NoteArray[size_t(aIndex)];
}

tNote* tNoteArray::GetNote(int aIndex) const
{
  if (aIndex < 0 || aIndex >= Count()) {
    kvAssert(false, "_WARNINTERNAL_" +
                        OSFormat("tNoteArray.GetNote: Warning out of range aIndex:%d Count:%d", {aIndex, Count()}));
    return nullptr;
  }
  return NoteArray[size_t(aIndex)].Note;
}

int tNoteArray::IndexOfItem(const tNote* aNote) const
{
  // Matches by pointer identity and returns the first hit, or -1.
  for (int i = 0; i < Count(); ++i)
    if (NoteArray[size_t(i)].Note == aNote)
      return i;
  return -1;
}

void tNoteArray::RemoveItem(int aIndex)
{
  // An out-of-range index is ignored silently.
  if (aIndex >= 0 && aIndex < Count())
    NoteArray.erase(NoteArray.begin() + aIndex);
}

void tNoteArray::FreeItems()
{
  for (tNoteArrayItem& item : NoteArray) {
    // The notes are deleted but the entries stay, so Count is unchanged and every Note reads
    // nullptr afterwards.
    delete item.Note;
    item.Note = nullptr;
  }
}

void tNoteArray::Sort()
{
  // Bubble sort: only a later item with a smaller index moves, so equal indexes keep their order.
  const size_t n = NoteArray.size();
  if (n < 2)
    return;
  // Each pass settles the largest remaining index at the end, which is why the inner bound shrinks
  // by pass.
  for (size_t pass = 0; pass + 1 < n; ++pass) {
    bool swapped = false;
    for (size_t i = 0; i + 1 < n - pass; ++i)
      if (NoteArray[i + 1].NoteIndex < NoteArray[i].NoteIndex) {
        std::swap(NoteArray[i], NoteArray[i + 1]);
        swapped = true;
      }
    // A pass without swaps means the array is sorted, so an already sorted array costs only one
    // pass.
    if (!swapped)
      break;
  }
}

bool tNoteArray::IsEqual(const tNoteArray& aNoteArray, bool aOnlyCompareRest) const
{
  // Only the rest comparison is provided: with aOnlyCompareRest false the arrays never compare
  // equal. Items are compared pairwise, so order matters.
  if (Count() != aNoteArray.Count() || !aOnlyCompareRest)
    return false;
  for (int i = 0; i < Count(); ++i)
    if (!NoteArray[size_t(i)].IsEqual(aNoteArray.NoteArray[size_t(i)], aOnlyCompareRest))
      return false;
  return true;
}
