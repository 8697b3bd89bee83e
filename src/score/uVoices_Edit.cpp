// tVoiceStaff: editing operations that change a voice's rhythm and pitch as a whole: making a
// polyphonic voice monophonic, re-notating a note with ties, rests that fill spans and merged
// runs of rests, pickup rests, tuplet groups, transposition, and copying a passage or a whole
// voice into this voice.

#include "score/uVoices.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "score/uVoices_Derived.h"
#include "theory/uKey.h"
#include "theory/uTimeSignature.h"

#include <algorithm>
#include <unordered_map>

namespace {

// Only triplets, quintuplets and septuplets count as tuplets here; every other note type is
// treated as a plain note.
bool IsTupletType(tNoteType aType)
{
  using enum tNoteType;
  return aType == ntTriplet || aType == ntQuintuplet || aType == ntSeptuplet;
}

// The value aSteps steps longer; nvNotSet beyond the whole note.
tNoteValue LongerValue(tNoteValue aValue, int aSteps)
{
  // One step is one higher ordinal of tNoteValue, so the result depends on the enum's order. An
  // unset value stays unset, and anything past the whole note gives nvNotSet rather than an
  // out-of-range enum.
  if (aValue == tNoteValue::nvNotSet)
    return tNoteValue::nvNotSet;
  const int ordinal = Ord(aValue) + aSteps;
  if (ordinal > Ord(tNoteValue::nvWhole))
    return tNoteValue::nvNotSet;
  return static_cast<tNoteValue>(ordinal);
}

// The notes tied forward from aNote, in chain order (aNote not included).
std::vector<tNote*> ForwardTieChain(tNote* aNote, int aLimit)
{
  std::vector<tNote*> chain;
  tNote* next = aNote != nullptr ? aNote->NoteLinkList().TiedNextNote() : nullptr;
  // The walk stops at a missing or broken note, after aLimit notes, or when a note repeats or
  // leads back to aNote. This keeps a cyclic tie link from looping forever.
  while (next != nullptr && tNote::IsSaneNote(next) && int(chain.size()) < aLimit &&
         std::find(chain.begin(), chain.end(), next) == chain.end() && next != aNote) {
    chain.push_back(next);
    next = next->NoteLinkList().TiedNextNote();
  }
  return chain;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Polyphony

bool tVoiceStaff::CheckIsPolyphonic() const
{
  // A voice that stacks its notes as block chords is never reported as polyphonic, however its
  // notes overlap.
  if (fStaffBlockChords)
    return false;
  // Only neighbouring notes are compared, so the result holds only for a voice sorted by start
  // position. A note starting before its predecessor ends makes the voice polyphonic.
  for (int i = 1; i < Count(); ++i)
    if (GetNoteAbsolutePosition(i) < GetNoteEndAbsolutePosition(i - 1))
      return true;
  return false;
}

// Does nothing unless the voice is flagged polyphonic. For each note i, every later note j that
// starts before i ends is an overlap to resolve. Either i gives way, by being cut short or
// removed, or j is removed together with its tied continuation.
void tVoiceStaff::ConvertPolyToMonophonic()
{
  if (!fIsPolyphonic)
    return;
  BeginUpdate();
  // The count before any removal tells whether fNoteIndexEnd pointed at the last note, so it can
  // be moved to the new last note afterwards.
  const int countBefore = Count();
  int i = 0;
  while (i < Count() - 1) {
    bool noteIGaveWay = false;
    int j = i + 1;
    while (j < Count() && GetNoteAbsolutePosition(j) < GetNoteEndAbsolutePosition(i)) {
      tNote* noteI = Items(i);
      tNote* noteJ = Items(j);
      const int32_t startI = GetNoteAbsolutePosition(i);
      const int32_t startJ = GetNoteAbsolutePosition(j);
      bool giveWay = false;
      // The tests run in order and the first match decides that i gives way. A rest yields to a
      // sounding note. Any note yields to the first note of a tuplet. The earlier of two sounding
      // notes yields by being shortened. At equal starts, a backward-tied note yields to an untied
      // one, and the lower tone yields to the higher.
      if (noteI->IsRest() && !noteJ->IsRest())
        giveWay = true;
      else if (noteJ->GetIsTupletFirstNote())
        giveWay = true;
      else if (!noteI->IsRest() && !noteJ->IsRest() && startI < startJ)
        giveWay = true;
      else if (startI == startJ && noteI->IsTiedBackward() && !noteJ->IsTiedBackward())
        giveWay = true;
      else if (startI == startJ && noteI->GetTone() < noteJ->GetTone())
        giveWay = true;
      // A note inside a tuplet (position above 1), or a tuplet's first note that starts earlier,
      // is never shortened or removed, so tuplet groups stay whole.
      if (giveWay && (noteI->PosInTuplet() > 1 || (noteI->GetIsTupletFirstNote() && startI < startJ)))
        giveWay = false;

      // A note that starts earlier is cut to end where j starts instead of being removed. If the
      // re-notation fails (returns 0), i is skipped. The tie chain that carried i past its old end
      // is then removed.
      if (giveWay && startI < startJ) {
        tNote* forward = noteI->NoteLinkList().TiedNextNote();
        if (AdjustNoteEndPosition(i, startJ, false) == 0)
          ++i;
        // The forward note is checked again, because shortening i may already have left it out of
        // the voice.
        if (forward != nullptr && tNote::IsSaneNote(forward) && IndexOf(forward) >= 0)
          RemoveNoteWithForwardTiedNotes(forward);
      } else if (giveWay)
        RemoveNoteWithForwardTiedNotes(noteI);
      else
        RemoveNoteWithForwardTiedNotes(noteJ);
      // After i gave way, scanning starts again at the same index, which now holds the shortened
      // note or the note that followed the removed one. When j was removed, the inner loop goes on
      // with the note now at index j.
      if (giveWay) {
        noteIGaveWay = true;
        break;
      }
    }
    if (!noteIGaveWay)
      ++i;
  }
  SetIsPolyphonicConverted(true);
  SetIsPolyphonic(false);
  if (fNoteIndexEnd == countBefore - 1)
    fNoteIndexEnd = Count() - 1;
  // A check of the result: any overlap left here is reported as an internal warning.
  if (CheckIsPolyphonic())
    kvWarnInternal(QStringLiteral("tVoiceStaff.ConvertPolyToMonophonic: error CheckIsPolyphonic = true"));
  EndUpdate();
}

void tVoiceStaff::SortByPosition()
{
  // A pass without an exchange leaves nothing for the later passes to do: stopping there keeps
  // the result and makes a voice that is already (nearly) in order cost one (or a few) passes.
  const int count = Count();
  for (int pass = 0; pass < count - 1; ++pass) {
    bool exchanged = false;
    for (int i = 0; i < count - 1; ++i) {
      const int32_t a = GetNoteAbsolutePosition(i);
      const int32_t b = GetNoteAbsolutePosition(i + 1);
      // Equal positions are ordered by ascending tone. Notes with equal position and tone are
      // never exchanged, so they keep their relative order.
      if (a > b || (a == b && Items(i)->GetTone() > Items(i + 1)->GetTone())) {
        Exchange(i, i + 1);
        exchanged = true;
      }
    }
    if (!exchanged)
      break;
  }
}

// ---------------------------------------------------------------------------------------------
// Re-notating a note and tied continuations

int tVoiceStaff::AdjustNoteEndPosition(int aIndex, int32_t aNewEndPosition, bool aExtendNoteValueAllowed)
{
  // Returns how many notes now spell the span from the note's start to aNewEndPosition: 1 when
  // nothing had to change, 0 on any error.
  tNote* note = NoteAt(aIndex, "tVoiceStaff.AdjustNoteEndPosition");
  if (note == nullptr)
    return 0;
  const int32_t start = GetNoteAbsolutePosition(aIndex);
  const int32_t end = GetNoteEndAbsolutePosition(aIndex);
  if (end == aNewEndPosition)
    return 1;
  // Lengthening is refused with a warning but still returns 1, so callers see the note as
  // unchanged rather than failed.
  if (aNewEndPosition > end && !aExtendNoteValueAllowed) {
    kvWarnInternal(
        OSFormat("tVoiceStaff.AdjustNoteEndPosition: extending not allowed and %d <= %d", {end, aNewEndPosition}));
    return 1;
  }
  if (aNewEndPosition <= start) {
    kvWarnInternal(OSFormat("tVoiceStaff.AdjustNoteEndPosition: error EndPosition:%d <= StartPosition:%d",
                            {aNewEndPosition, start}));
    return 0;
  }
  const int32_t barLength = GetBarLength();
  // In the new notation input mode, a rest that starts a bar and is stretched to fill it becomes
  // one whole rest. This applies only when a whole note's tick length equals the bar length.
  if (fNewNotationInputMode && note->IsRest() && GetNotePositionInBar(aIndex) == 0 && barLength > 0 &&
      aNewEndPosition - start == barLength &&
      tNote::GetLengthTicks(tNoteType::ntNormal, tNoteValue::nvWhole) == barLength) {
    note->SetNoteValue(tNoteValue::nvWhole);
    note->SetNoteType(tNoteType::ntNormal);
    return 1;
  }
  // The time signature splits the span into note values. The first value re-notates the note
  // itself, and each further value is inserted after it as a tied copy.
  const tNoteInsertList inserts(fTimeSignature, start, aNewEndPosition);
  if (inserts.Count() == 0) {
    kvWarnInternal(QStringLiteral("tVoiceStaff.AdjustNoteEndPosition: error empty NoteInsertList"));
    return 0;
  }
  BeginUpdate();
  note->SetNoteValue(inserts[0].NoteValue);
  note->SetNoteType(inserts[0].NoteType);
  // InsertAdditionalTiedNote advances index to each inserted note, so the next copy is placed
  // after the previous one.
  int index = aIndex;
  for (int k = 1; k < inserts.Count(); ++k)
    InsertAdditionalTiedNote(index, inserts[k].NoteValue, inserts[k].NoteType);
  EndUpdate();
  // The end of the span's last note; a tie that already led on from the note is not counted.
  const int32_t adjusted = GetNoteEndAbsolutePosition(index);
  // The span's last note must end exactly at the wanted position; a mismatch is reported and
  // counted as failure.
  if (adjusted != aNewEndPosition) {
    kvWarnInternal(OSFormat("tVoiceStaff.AdjustNoteEndPosition: error EndPosition Wanted:%d <> Adjusted:%d",
                            {aNewEndPosition, adjusted}));
    return 0;
  }
  return inserts.Count();
}

// aIndex is in/out: on success it moves to the inserted note, so repeated calls build a chain. On
// failure it is left unchanged and the copy is freed.
void tVoiceStaff::InsertAdditionalTiedNote(int& aIndex, tNoteValue aNoteValue, tNoteType aNoteType)
{
  tNote* note = NoteAt(aIndex, "tVoiceStaff.InsertAdditionalTiedNote");
  if (note == nullptr)
    return;
  std::unique_ptr<tNote> copy = tNote::CreateFrom(*note);
  // The copied links name the original's partners by index only; the continuation starts
  // without links and is tied back to the note.
  copy->NoteLinkList().Clear();
  copy->RemoveNoteLabel();
  // Rests are split into plain consecutive rests; only sounding notes are tied back.
  if (!copy->IsRest())
    copy->NoteLinkList().SetTiedNotePrev(note, true, false);
  copy->SetNoteValue(aNoteValue);
  copy->SetNoteType(aNoteType);
  // The continuation starts where the note at aIndex ends.
  const int32_t position = GetNoteEndAbsolutePosition(aIndex);
  SetNoteAbsolutePosition(copy.get(), position);
  if (InsertNote(aIndex + 1, copy.get()) < 0)
    return;
  // The voice holds the inserted note from here on, so the smart pointer lets go of it.
  copy.release();
  ++aIndex;
}

void tVoiceStaff::RemoveNoteWithForwardTiedNotes(tNote* aNote)
{
  if (aNote == nullptr || IndexOf(aNote) < 0)
    return;
  // The chain is collected before anything is removed, because removing notes changes the indexes
  // and links used to find it.
  std::vector<tNote*> notes{aNote};
  for (tNote* next : ForwardTieChain(aNote, Count()))
    if (IndexOf(next) >= 0)
      notes.push_back(next);
  BeginUpdate();
  // Each note is checked again before removal, since an earlier removal may already have taken it
  // out.
  for (tNote* item : notes)
    if (tNote::IsSaneNote(item) && IndexOf(item) >= 0)
      RemoveNote(item);
  EndUpdate();
}

// The removed flag is read from aNote alone and applied to every converted note. Such notes are
// grayed only outside the new notation input mode.
void tVoiceStaff::ConvertNoteToRestWithForwardTiedNotes(tNote* aNote, bool aConvertForward)
{
  if (aNote == nullptr)
    return;
  const bool removed = aNote->GetOption(tNoteOption::opRemoved);
  std::vector<tNote*> notes{aNote};
  // The chain is collected before the ties are cleared below, since clearing them destroys the
  // links it is found by. The limit is at least 1, so a note that is not in the voice, which
  // leaves Count at 0, can still follow one tie.
  if (aConvertForward)
    for (tNote* next : ForwardTieChain(aNote, std::max(Count(), 1)))
      notes.push_back(next);
  for (tNote* note : notes) {
    note->ClearTied(false);
    note->NoteLinkList().ClearLinkNext(tNoteLinkType::tstTie, true);
    note->SetRest(true);
    note->SetOption(tNoteOption::opGrayed, removed && !fNewNotationInputMode);
    // A preselected question note becomes selected once it is a rest.
    if (note->QuestionRelation() == tQuestionRelation::qrPreselected)
      note->SetQuestionRelation(tQuestionRelation::qrSelected);
    note->SetAccentuation(0);
  }
}

void tVoiceStaff::ConvertNoteToRest(tNote* aNote)
{
  ConvertNoteToRestWithForwardTiedNotes(aNote, false);
}

// ---------------------------------------------------------------------------------------------
// Rests

std::unique_ptr<tNote> tVoiceStaff::CreateRest(tNoteValue aNoteValue, tNoteType aNoteType,
                                               tNoteOptions aNoteOptions) const
{
  auto rest = std::make_unique<tNote>();
  // The rest's note value and type are set through the rhythm properties. The passed options are
  // then added to the rest's default options.
  rest->SetRhythmProperties(aNoteValue, aNoteType, true);
  rest->SetOptions(rest->Options() + aNoteOptions);
  // Rests made by a rhythm answer voice are percussive.
  rest->SetPercussive(dynamic_cast<const tVoiceEditRhythm*>(this) != nullptr);
  return rest;
}

// Inserts rests at aIndex that fill aTicksLeftInBar ticks from the end of the previous note, or
// from 0 at the voice's start. It returns the inserted rests and moves aIndex past them.
std::vector<tNote*> tVoiceStaff::InsertRests(int& aIndex, int32_t aTicksLeftInBar, tNoteOptions aNoteOptions)
{
  std::vector<tNote*> result;
  if (aIndex < 0 || aIndex > Count()) {
    kvWarnInternal(OSFormat("tVoiceStaff.InsertRests: error Index:%d Count:%d", {aIndex, Count()}));
    return result;
  }
  // No time to fill, or a time signature without bar length, inserts nothing.
  if (aTicksLeftInBar <= 0 || GetBarLength() <= 0)
    return result;
  BeginUpdate();
  // The rest starts as a whole rest and is then re-notated to the exact gap. A gap that no single
  // value fills becomes several consecutive rests.
  std::unique_ptr<tNote> rest = CreateRest(tNoteValue::nvWhole, tNoteType::ntNormal, aNoteOptions);
  tNote* first = rest.get();
  const int32_t start = aIndex > 0 ? GetNoteEndAbsolutePosition(aIndex - 1) : 0;
  SetNoteAbsolutePosition(first, start);
  if (InsertNote(aIndex, first) >= 0) {
    rest.release();
    const int firstIndex = aIndex;
    const int made = AdjustNoteEndPosition(aIndex, start + aTicksLeftInBar, true);
    // If re-notation failed (0), only the first rest is reported.
    const int last = made > 0 ? firstIndex + made - 1 : firstIndex;
    for (int k = firstIndex; k <= last && k < Count(); ++k)
      result.push_back(Items(k));
    aIndex = firstIndex + int(result.size());
  }
  EndUpdate();
  return result;
}

// Merges each run of adjacent non-tuplet rests within one bar into the fewest note values. A
// negative aBarNum means the whole voice; a negative aStartIndex starts at the first note of
// aBarNum, or at index 0.
void tVoiceStaff::ReduceRestNotes(int32_t aBarNum, int aStartIndex)
{
  int index = aStartIndex;
  if (index < 0)
    index = aBarNum < 0 ? 0 : FirstNoteIndexInBar(aBarNum, 0);
  if (index < 0)
    return;
  BeginUpdate();
  while (index < Count() - 1 && (aBarNum < 0 || GetNoteBarNum(index) == aBarNum)) {
    tNote* note = Items(index);
    const int32_t bar = note->BarNum();
    if (note->IsARestNonTuplet() && Items(index + 1)->IsARestNonTuplet() && Items(index + 1)->BarNum() == bar) {
      int last = index + 1;
      while (last + 1 < Count() && Items(last + 1)->IsARestNonTuplet() && Items(last + 1)->BarNum() == bar)
        ++last;
      const int32_t runEnd = GetNoteEndAbsolutePosition(last);
      // Deleting from the back keeps the indexes of the run's remaining notes valid.
      for (int k = last; k > index; --k)
        DeleteNote(k);
      // The first rest of the run is stretched over the run's whole span. Index then skips every
      // rest the span was written with.
      const int made = AdjustNoteEndPosition(index, runEnd, true);
      index += std::max(made, 1);
    } else
      ++index;
  }
  EndUpdate();
}

void tVoiceStaff::CompleteLastBarWithRests(tNoteOptions aNoteOptions)
{
  if (Count() == 0) {
    kvWarnInternal(QStringLiteral("tVoiceStaff.CompleteLastBarWithRests: voice is empty"));
    return;
  }
  // The remaining time is that of the last note's bar, with no notes filtered out. A full last bar
  // adds nothing.
  const int32_t ticksLeft = GetBarTimeLeft(Last()->BarNum(), tNotesFilterOut::nfoOff);
  if (ticksLeft > 0) {
    int index = Count();
    InsertRests(index, ticksLeft, aNoteOptions);
  }
}

void tVoiceStaff::AddBarsWithRests(int aCount, tNoteOptions aNoteOptions)
{
  const int32_t barLength = GetBarLength();
  if (barLength <= 0)
    return;
  BeginUpdate();
  // Each new bar gets a full bar length of rests appended at the voice's end.
  for (int k = 0; k < aCount; ++k) {
    int index = Count();
    InsertRests(index, barLength, aNoteOptions);
  }
  EndUpdate();
}

// ---------------------------------------------------------------------------------------------
// Leading rests and pickups

bool tVoiceStaff::LeadingRestsRange(int32_t aStartBarNum, int32_t aEndBarNum, const char* aCaller, int& aFirst,
                                    int& aLast) const
{
  // A negative bar number means from the first note or to the last note. On a bad range the caller
  // is named in the warning and false is returned.
  aFirst = aStartBarNum < 0 ? 0 : FirstNoteIndexInBar(aStartBarNum, 0);
  aLast = aEndBarNum < 0 ? Count() - 1 : LastNoteIndexInBar(aEndBarNum, 0);
  if (aLast < aFirst || aFirst < 0) {
    kvWarnInternal(OSFormat("%s: error StartNote:%d <> EndNote:%d", {aCaller, aFirst, aLast}));
    return false;
  }
  return true;
}

void tVoiceStaff::ConvertRestNotesToPickupRests(int32_t aStartBarNum, int32_t aEndBarNum)
{
  int first = 0;
  int last = 0;
  if (!LeadingRestsRange(aStartBarNum, aEndBarNum, "tVoiceStaff.ConvertRestNotesToPickupRests", first, last))
    return;
  // Only the leading run is marked: the first sounding note or tuplet rest ends it.
  for (int i = first; i <= last && Items(i)->IsARestNonTuplet(); ++i)
    Items(i)->SetOption(tNoteOption::opPickupRest, true);
}

int tVoiceStaff::GetNumberOfLeadingRests(int32_t aStartBarNum, int32_t aEndBarNum, bool aRequirePermanent) const
{
  if (Count() == 0)
    return 0;
  int first = 0;
  int last = 0;
  if (!LeadingRestsRange(aStartBarNum, aEndBarNum, "tVoiceStaff.GetNumberOfLeadingRests", first, last))
    return 0;
  int result = 0;
  // With aRequirePermanent, the count also stops at the first rest that is not permanent.
  for (int i = first; i <= last && Items(i)->IsRest() && (!aRequirePermanent || Items(i)->Permanent()); ++i)
    ++result;
  return result;
}

int tVoiceStaff::GetFirstNoteIndex() const
{
  // The number of leading rests in the whole voice is also the index of the first sounding note,
  // or Count when every note is a rest.
  return GetNumberOfLeadingRests(-1, -1, false);
}

int tVoiceStaff::GetLeadingBarsWithRests() const
{
  const int32_t barLength = GetBarLength();
  if (barLength <= 0) {
    kvWarnInternal(OSFormat("tVoiceStaff.GetLeadingBarsWithRests: BarLength:%d", {barLength}));
    return 0;
  }
  // Only whole bars count: leading rests of two and a half bars give 2. The sum is 64-bit so many
  // long rests cannot overflow it.
  int64_t sum = 0;
  for (int i = 0; i < Count() && Items(i)->IsRest(); ++i)
    sum += Items(i)->Length();
  return int(sum / barLength);
}

bool tVoiceStaff::HasPickupBar() const
{
  const int index = GetFirstNonRestIndex();
  if (index < 0 || fTimeSignature == nullptr)
    return false;
  // A voice has a pickup bar when the time signature reports at most one beat of empty space in
  // the bar at the first sounding note. A voice with no sounding note has none.
  return fTimeSignature->GetEmptySpaceInBar(GetNoteAbsolutePosition(index)) <= fTimeSignature->BeatLength();
}

// ---------------------------------------------------------------------------------------------
// Tuplets

void tVoiceStaff::CalculatePosInTuplet()
{
  // Numbers consecutive notes of one tuplet type from 1 up to the tuplet length, then starts
  // again. Five triplet notes in a row get 1, 2, 3, 1, 2. Notes that are not tuplets keep whatever
  // position they had.
  for (int i = 0; i < Count(); ++i) {
    tNote* note = Items(i);
    if (!IsTupletType(note->NoteType()))
      continue;
    int32_t position = 1;
    if (i > 0) {
      const tNote* previous = Items(i - 1);
      if (previous->NoteType() == note->NoteType() && previous->PosInTuplet() >= 1 &&
          previous->PosInTuplet() + 1 <= note->GetTupletLength())
        position = previous->PosInTuplet() + 1;
    }
    note->SetPosInTuplet(position);
  }
}

bool tVoiceStaff::IsTupletEmptyOrGrayed(int aIndex, bool aEmpty) const
{
  const tNote* first = NoteAt(aIndex, "tVoiceStaff.IsTupletEmpty");
  if (first == nullptr)
    return false;
  if (first->PosInTuplet() != 1)
    kvWarnInternal(OSFormat("tVoiceStaff.IsTupletEmpty: Index:%d PosInTuplet:%d <> 1", {aIndex, first->PosInTuplet()}));
  // Only the notes from aIndex to the group's end are tested. A triplet's first note tests 3
  // notes; a start at position 2, which is warned about, tests 2.
  const int length = first->GetTupletLength();
  const int tested = length - std::max(first->PosInTuplet(), 1) + 1;
  int index = aIndex;
  for (int k = 0; k < tested; ++k) {
    const tNote* note = Items(index);
    // The empty test accepts grayed rests or removed notes; the grayed test accepts any grayed
    // note.
    const bool passes = aEmpty ? (note->IsGrayedRest() || note->GetOption(tNoteOption::opRemoved)) : note->IsGrayed();
    if (!passes)
      return false;
    if (k + 1 < tested) {
      // A group cut short, by the voice's end or by a note of another tuplet length, passes on the
      // notes it has.
      if (index + 1 >= Count() || Items(index + 1)->GetTupletLength() != length)
        break;
      ++index;
    }
  }
  return true;
}

bool tVoiceStaff::IsTupletEmpty(int aIndex) const
{
  return IsTupletEmptyOrGrayed(aIndex, true);
}

bool tVoiceStaff::IsTupletGrayed(int aIndex) const
{
  return IsTupletEmptyOrGrayed(aIndex, false);
}

tNoteValue tVoiceStaff::GetTupletNoteValue(int aIndex) const
{
  const tNote* note = NoteAt(aIndex, "tVoiceStaff.GetTupletNoteValue");
  if (note == nullptr)
    return tNoteValue::nvNotSet;
  // The length of the whole group: a triplet's note value one step longer, a quintuplet's or
  // septuplet's two steps. Any other type gives nvNotSet.
  switch (note->NoteType()) {
    case tNoteType::ntTriplet: return LongerValue(note->NoteValue(), 1);
    case tNoteType::ntQuintuplet:
    case tNoteType::ntSeptuplet: return LongerValue(note->NoteValue(), 2);
    default: return tNoteValue::nvNotSet;
  }
}

void tVoiceStaff::ConvertEmptyTupletToRest(int& aIndex)
{
  if (fIsPolyphonic) {
    kvWarnInternal(QStringLiteral("tVoiceStaff.ConvertEmptyTupletToRest: Polyphonic is not supported"));
    return;
  }
  if (NoteAt(aIndex, "tVoiceStaff.ConvertEmptyTupletToRest") == nullptr)
    return;
  if (!IsTupletEmpty(aIndex)) {
    kvWarnInternal(QStringLiteral("tVoiceStaff.ConvertEmptyTupletToRest: Tuplet is not empty"));
    return;
  }
  tNote* first = Items(aIndex);
  const tNoteValue value = GetTupletNoteValue(aIndex);
  const int length = first->GetTupletLength();
  int last = aIndex;
  // The group's notes are those after aIndex up to its remaining length, as long as they share its
  // tuplet length.
  while (last + 1 < Count() && last + 1 < aIndex + length - std::max(first->PosInTuplet(), 1) + 1 &&
         Items(last + 1)->GetTupletLength() == length)
    ++last;
  BeginUpdate();
  // The group's other notes are deleted from the back. The first becomes one plain rest of the
  // group's value, and -1 marks it as outside any tuplet.
  for (int k = last; k > aIndex; --k)
    DeleteNote(k);
  first->SetRest(true);
  first->SetNoteType(tNoteType::ntNormal);
  first->SetNoteValue(value);
  first->SetPosInTuplet(-1);
  EndUpdate();
}

// ---------------------------------------------------------------------------------------------
// Transposition and tone names

void tVoiceStaff::Transpose(int aSemiTones)
{
  BeginUpdate();
  for (tNote* note : *this) {
    // Rests and notes without a tone are left alone. The accidental of each moved note is worked
    // out again from the key, when there is one.
    if (note->IsRest() || note->GetTone() < 0)
      continue;
    note->SetTone(note->GetTone() + aSemiTones);
    if (note->ScaleDegree() < 0)
      kvWarnInternal(QStringLiteral("tVoiceStaff.Transpose: lNote.ScaleDegree<0"));
    if (fKey != nullptr)
      fKey->CalculateAccidental(note, false);
    // A slash chord's bass tone moves with it. Its accidental is computed on a temporary note that
    // keeps the bass's own scale degree.
    if (note->IsSlashChord()) {
      const int root = note->ChordRootTone() + aSemiTones;
      note->SetChordRootTone(root);
      if (fKey != nullptr && root > 0) {
        tNote temporary;
        temporary.SetTone(root);
        temporary.SetScaleDegree(note->ChordRootScaleDegree());
        fKey->CalculateAccidental(&temporary, false);
        note->SetChordRootAccidental(temporary.AbsoluteAccidental());
      }
    }
  }
  EndUpdate();
}

void tVoiceStaff::TransposeOctaves(int aOctaveOffset)
{
  BeginUpdate();
  for (tNote* note : *this) {
    if (note->IsRest() || note->GetTone() < 0)
      continue;
    // Twelve semitones per octave. The accidentals are not recomputed, since the pitch class stays
    // the same.
    note->SetTone(note->GetTone() + 12 * aOctaveOffset);
    if (note->IsSlashChord())
      note->SetChordRootTone(note->ChordRootTone() + 12 * aOctaveOffset);
  }
  EndUpdate();
}

void tVoiceStaff::TransposeToOctave(int aLowestMidiTone)
{
  const auto intoOctave = [aLowestMidiTone](int aTone) {
    // Maps a tone into aLowestMidiTone .. aLowestMidiTone+11. With 60 as lowest, 50 gives 62 and
    // 75 gives 63. The +120 and the second modulo keep negative differences in range.
    return ((aTone - aLowestMidiTone + 120) % 12 + 12) % 12 + aLowestMidiTone;
  };
  BeginUpdate();
  for (tNote* note : *this) {
    if (note->IsRest() || note->GetTone() < 0)
      continue;
    note->SetTone(intoOctave(note->GetTone()));
    if (note->IsSlashChord())
      note->SetChordRootTone(intoOctave(note->ChordRootTone()));
  }
  EndUpdate();
}

QString tVoiceStaff::GetToneNameList() const
{
  QString result;
  int count = 0;
  try {
    for (tNote* note : *this) {
      if (note->IsRest())
        continue;
      // A voice with sounding notes but no key throws at its first such note. The exception is
      // shown with the number of names built so far, and that partial text is returned.
      if (fKey == nullptr)
        throw std::runtime_error("no key");
      if (count > 0)
        result += QStringLiteral("   ");
      result += fKey->GetToneName(note->GetTone(), &note->AbsoluteAccidental(), false);
      ++count;
    }
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, OSFormat("tVoiceStaff.GetToneNameList: count:%d", {count}), e);
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// Copying passages and voices

void tVoiceStaff::OffsetBarNum(tNote* aNote, int32_t aOffsetBar)
{
  if (aNote == nullptr)
    return;
  // A note whose bar lies before the offset would get a negative bar number, so it is left as it
  // is with a warning.
  if (aNote->BarNum() < aOffsetBar) {
    kvWarnInternal(OSFormat("tVoiceStaff.OffsetBarNum: Note BarNum:%d < aOffsetBar:%d", {aNote->BarNum(), aOffsetBar}));
    return;
  }
  aNote->SetBarNum(aNote->BarNum() - aOffsetBar);
}

// The full range copies the whole voice. Otherwise every note of the bars the range touches is
// copied, and the bars are renumbered from 0. Notes outside the range become removed rests, except
// in the grayed mode, and are grayed unless the mode is amConvert or the new notation input mode
// is on.
void tVoiceStaff::AssignRange(const tVoiceStaff* aSource, const tNotePosition& aPositionStart,
                              const tNotePosition& aPositionEnd, tAssignMode aAssignMode, bool aKeepDestStave)
{
  if (aSource == nullptr || aSource == this)
    return;
  // Visibility and destination stave are saved because Assign overwrites them. They are set back
  // at the end.
  const bool visible = fVisible;
  const int32_t destStave = fStaffDestStave;
  BeginUpdate();
  bool passageCopied = false;
  tNote* passageFirst = nullptr;
  tNote* passageLast = nullptr;
  int indexStart = -1;
  int indexEnd = -1;
  if (tNotePosition::IsFullRange(aPositionStart, aPositionEnd))
    Assign(aSource, tVoiceAssignMethod::vamCopyNotes);
  else {
    Assign(aSource, tVoiceAssignMethod::vamPropertiesOnly);
    const int32_t barOffset = aPositionStart.BarNum;
    // The passage's start and end are stored relative to its first bar, which becomes bar 0.
    fPositionStart = tNotePosition::Create(aPositionStart.BarNum - barOffset, aPositionStart.PositionInBar);
    fPositionEnd = tNotePosition::Create(aPositionEnd.BarNum - barOffset, aPositionEnd.PositionInBar);
    int firstInBar = -1;
    int lastInBar = -1;
    int firstInRange = -1;
    int lastInRange = -1;
    if (aSource->GetNotesInRange(aPositionStart, aPositionEnd, firstInBar, lastInBar, firstInRange, lastInRange)) {
      passageCopied = true;
      const bool converting = aAssignMode != tAssignMode::amGrayed;
      const tNoteIndexOf sourceIndex = NoteIndexOf(*aSource);
      for (int k = firstInBar; k <= lastInBar; ++k) {
        // The links name the source's notes by their index in the source.
        std::unique_ptr<tNote> copy = CopyNoteWithLinkIndexes(*aSource->Items(k), sourceIndex, 0);
        if (k < firstInRange || k > lastInRange) {
          if (converting) {
            copy->SetOption(tNoteOption::opRemoved, true);
            ConvertNoteToRest(copy.get());
          }
          copy->SetOption(tNoteOption::opGrayed, aAssignMode != tAssignMode::amConvert && !fNewNotationInputMode);
        }
        if (converting && k == firstInRange && firstInBar < firstInRange)
          copy->NoteLinkList().SetTiedNotePrevIndex(-2);
        tNote* added = copy.release();
        AddNote(added);
        OffsetBarNum(added, barOffset);
        if (k == firstInRange) {
          passageFirst = added;
          indexStart = Count() - 1;
        }
        if (k == lastInRange) {
          passageLast = added;
          indexEnd = Count() - 1;
        }
      }
      // The copied links still hold source indexes. They are offset by firstInBar, the source
      // index of the first copy, before being turned back into pointers.
      if (firstInBar > 0)
        OffsetNoteIndexes(firstInBar);
      NoteIndexesToPointers();
      // Continuations tied back from a removed note become rests with their own chains. A tuplet
      // whose notes were all removed collapses into one rest; that call deletes notes after i.
      for (int i = 0; i < Count(); ++i) {
        tNote* note = Items(i);
        if (note->IsTiedBackward() && note->GetOption(tNoteOption::opRemoved))
          ConvertNoteToRestWithForwardTiedNotes(note, true);
        if (converting && note->GetIsTupletFirstNote() && note->GetOption(tNoteOption::opRemoved) && IsTupletEmpty(i))
          ConvertEmptyTupletToRest(i);
      }
      // Leftover rests are merged in the first bar and in the last bar, but not for lead-sheet
      // chord voices. The check on lastBar keeps a one-bar passage from being merged twice.
      if (converting && !fIsLeadSheetChordVoice && Count() > 0) {
        const int32_t lastBar = Last()->BarNum();
        if (firstInBar < firstInRange)
          ReduceRestNotes(0, -1);
        if (lastInRange < lastInBar && lastBar != 0)
          ReduceRestNotes(lastBar, -1);
      }
    }
  }
  if (passageCopied) {
    // Merging rests may have moved the passage's notes: find them again.
    const int foundStart = passageFirst != nullptr ? IndexOf(passageFirst) : -1;
    const int foundEnd = passageLast != nullptr ? IndexOf(passageLast) : -1;
    // The passage's first and last notes are found by pointer. Only if they are gone are the
    // recorded indexes used, clamped to the voice.
    fNoteIndexStart = foundStart >= 0 ? foundStart : std::clamp(indexStart, -1, Count() - 1);
    fNoteIndexEnd = foundEnd >= 0 ? foundEnd : std::clamp(indexEnd, -1, Count() - 1);
  } else {
    // Without a copied passage, the whole voice counts as the passage; an empty voice gets -1 for
    // both.
    fNoteIndexStart = Count() > 0 ? 0 : -1;
    fNoteIndexEnd = Count() - 1;
  }
  SetVisible(visible);
  if (aKeepDestStave)
    SetStaffDestStave(destStave);
  // Polyphony is only checked again for a voice that was flagged polyphonic.
  if (fIsPolyphonic)
    SetIsPolyphonic(CheckIsPolyphonic());
  EndUpdate();
}

void tVoiceStaff::AddVoice(const tVoiceStaff* aVoice)
{
  if (aVoice == nullptr || aVoice == this)
    return;
  // The appended notes start where this voice ends. A voice that allows polyphony uses the latest
  // monophonic end of any of its notes; other voices use the last note's. An empty voice keeps the
  // source positions.
  int32_t offset = 0;
  if (Count() > 0) {
    if (fAllowsPolyphonic)
      for (const tNote* note : *this)
        offset = std::max(offset, GetNoteMonophonicEnd(note));
    else
      offset = GetNoteMonophonicEnd(Last());
  }
  const int base = Count();
  const tNoteIndexOf sourceIndex = NoteIndexOf(*aVoice);
  BeginUpdate();
  // This voice's own links become indexes first, so that links of old and new notes can all be
  // resolved to pointers together afterwards. The copies' link indexes are shifted by base, so
  // they name the copies and not this voice's earlier notes.
  NotePointersToIndexes();
  for (const tNote* original : *aVoice) {
    tNote* added = CopyNoteWithLinkIndexes(*original, sourceIndex, base).release();
    AddNote(added);
    if (offset != 0)
      SetNoteAbsolutePosition(added, GetNoteAbsolutePosition(added) + offset);
  }
  NoteIndexesToPointers();
  EndUpdate();
}

void tVoiceStaff::CombineVoices(const tVoiceStaff* aVoiceSrcA, const tVoiceStaff* aVoiceSrcB,
                                const QString& aVoiceLabelA, const QString& aVoiceLabelB)
{
  const bool bHasBlockChords = aVoiceSrcB != nullptr && aVoiceSrcB->StaffBlockChords();
  // Labels go above the notes when the second source is a chord-symbol voice, and below otherwise.
  // The first source is labelled as wrong and the second as correct.
  const tVerticalAlignment labelPlace = dynamic_cast<const tVoiceChordQuality*>(aVoiceSrcB) != nullptr
                                            ? tVerticalAlignment::vaTop
                                            : tVerticalAlignment::vaBottom;
  // The last note of each group ends a block chord. It gets a bar line when the second source uses
  // block chords, and a forced double bar line otherwise.
  const auto markLast = [this, bHasBlockChords]() {
    if (tNote* last = Last()) {
      last->SetLastInBlockChord(true);
      last->SetLastIn(bHasBlockChords ? tLastIn::liBar : tLastIn::liDoubleLineBarForced);
    }
  };
  BeginUpdate();
  // Without notes in the first source, the voice is not cleared and the second source is appended
  // to what it already holds.
  if (aVoiceSrcA != nullptr && aVoiceSrcA->Count() > 0) {
    Clear();
    try {
      AddVoice(aVoiceSrcA);
    } catch (const std::exception& e) {
      OSShowException(tOSMessageType::omtException, QStringLiteral("tVoiceStaff.CombineVoices: aVoiceSrcA"), e);
    }
    markLast();
    if (!aVoiceLabelA.isEmpty() && Count() > 0)
      Items(0)->SetNoteLabel(aVoiceLabelA, tLabelStyle::lsWrong, labelPlace, tHorizontalAlignment::haCenter);
  }
  const int firstOfB = Count();
  // A failing copy is shown as an exception and the combination goes on, so the voice may hold
  // only part of a source.
  try {
    AddVoice(aVoiceSrcB);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tVoiceStaff.CombineVoices: aVoiceSrcB"), e);
  }
  if (Count() > firstOfB) {
    markLast();
    if (!aVoiceLabelB.isEmpty())
      Items(firstOfB)->SetNoteLabel(aVoiceLabelB, tLabelStyle::lsCorrect, labelPlace, tHorizontalAlignment::haCenter);
  }
  EndUpdate();
}

void tVoiceStaff::FillBackwardVoice(bool aQuestionIsReversed, tVoiceStaff* aBackwardVoice)
{
  tVoiceStaff* target = aBackwardVoice;
  // Without a given target, the voice's own backward voice is used. It is created on first use
  // with this voice's time signature.
  if (target == nullptr) {
    if (!fBackwardVoice) {
      fBackwardVoice = std::make_unique<tVoiceStaff>(true, tVoiceRole::vrNone, QStringLiteral("BackwardVoice"));
      fBackwardVoice->SetTimeSignature(fTimeSignature);
    }
    target = fBackwardVoice.get();
  }
  if (target == this)
    return;
  target->Assign(this, tVoiceAssignMethod::vamCopyNotes);
  // Six notes or fewer stay an unchanged copy. Otherwise the reversed question raises notes 1 and
  // 2 by a semitone, and the other case lowers notes 5 and 6. Rests and notes without a tone are
  // not changed.
  if (target->Count() <= 6)
    return;
  const auto shift = [target](int aIndex, int aSemiTones) {
    tNote* note = target->Items(aIndex);
    if (note != nullptr && !note->IsRest() && note->GetTone() >= 0)
      note->SetTone(note->GetTone() + aSemiTones);
  };
  if (aQuestionIsReversed) {
    shift(1, 1);
    shift(2, 1);
  } else {
    shift(5, -1);
    shift(6, -1);
  }
}

// Null until FillBackwardVoice has created the voice's own backward voice; this voice keeps
// ownership of it.
tVoiceStaff* tVoiceStaff::BackwardVoice() const
{
  return fBackwardVoice.get();
}
