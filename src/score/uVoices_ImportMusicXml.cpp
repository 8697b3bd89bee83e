/*
 * Rewrites an imported voice so the staff can show it: notes of kinds it cannot show are turned
 * into tied notes of plain values. These kinds are mixed tuplets, breves, dotted breves, full-bar
 * rests, double- and triple-dotted notes, and grace notes. ConvertUnsupportedNotes walks the note
 * list and dispatches to converters that take the index by reference. Each converter leaves the
 * index on the last note it produced, so the walk resumes after the converted notes.
 * SplitNoteAtEnd is the shared step that appends a tied second half. Pickup rests and bar-line
 * recounting work on the same note list and absolute positions.
 */
#include "score/uVoices_ImportMusicXml.h"

#include "foundation/uBaseUtils.h"
#include "theory/uTimeSignature.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

using enum tNoteValueEx;
using enum tNoteTypeEx;
using enum tNoteUnsupportedType;

// Notes of a value per whole note: 32nd 32 ... whole 1; 0 for no value.
int PerWhole(tNoteValue aValue)
{
  switch (aValue) {
    case tNoteValue::nv32nd: return 32;
    case tNoteValue::nv16th: return 16;
    case tNoteValue::nvEighth: return 8;
    case tNoteValue::nvQuarter: return 4;
    case tNoteValue::nvHalf: return 2;
    case tNoteValue::nvWhole: return 1;
    default: return 0;
  }
}

// The next shorter value; nvNotSet below a 32nd.
tNoteValue Shorter(tNoteValue aValue)
{
  // Relies on ordinals rising with length, so one less is the next shorter value, e.g. nvQuarter
  // gives nvEighth.
  return aValue > tNoteValue::nv32nd ? tNoteValue(Ord(aValue) - 1) : tNoteValue::nvNotSet;
}

void AddType(tNoteUnsupportedTypeList& aList, tNoteUnsupportedType aType)
{
  // Each type is listed once, in the order it was first converted.
  if (std::find(aList.begin(), aList.end(), aType) == aList.end())
    aList.push_back(aType);
}

}  // namespace

QString NoteUnsupportedTypeName(tNoteUnsupportedType aType)
{
  // Indexed by the ordinal of tNoteUnsupportedType; an ordinal past the table gives an empty
  // string.
  static const std::array<const char*, 9> cNames{"NotSet",      "TupletMixed", "DoubleDotted", "TripleDotted", "Breve",
                                                 "BreveDotted", "64th",        "Grace",        "FullBarRest"};
  const int i = Ord(aType);
  return i < int(cNames.size()) ? QString::fromUtf8(cNames[size_t(i)]) : QString();
}

tVoiceImportMusicXml::tVoiceImportMusicXml(bool aOwnsObjects, tVoiceRole aVoiceRole, const QString& aVoiceName,
                                           const QString& aVoiceTitle)
    : tVoiceStaff(aOwnsObjects, aVoiceRole, aVoiceName)
{
  SetTitle(aVoiceTitle);
}

int32_t tVoiceImportMusicXml::GetExNoteLength(const tNote* aNote) const
{
  if (!aNote)
    return 0;
  // A full-bar rest counts as the whole bar whatever its notated value, so tie matching sees its
  // true end.
  if (aNote->IsAFullBarRest())
    return GetBarLength();
  return aNote->LengthEx();
}

// ---------------------------------------------------------------------------------------------
// Ties

int tVoiceImportMusicXml::FindPrevNoteToBeTied(int aIndex, QString& aErrorStr) const
{
  // Preset so every failing return reports "not found" unless a candidate is already tied; success
  // clears it.
  aErrorStr = QStringLiteral("error: not found");
  if (aIndex <= 0 || aIndex >= Count())
    return -1;
  const tNote* stop = Items(aIndex);
  const int32_t position = GetNoteAbsolutePosition(aIndex);
  const int tone = stop->Tone();
  const int32_t barLength = GetBarLength();
  // Searches backwards, so the nearest matching earlier note decides the result.
  for (int j = aIndex - 1; j >= 0; --j) {
    const tNote* note = Items(j);
    if (note->IsRest() || !note->NoteLinkList().HasXmlTiesStartMark() || note->Tone() != tone)
      continue;
    const int32_t end = GetNoteAbsolutePosition(j) + GetExNoteLength(note);
    // A note in pickup bar 0 that ends before the bar length may still tie to a note in bar 1,
    // though its end is not the stop note's position.
    const bool outOfPickupBar = note->BarNum() == 0 && end < barLength && stop->BarNum() == 1;
    if (end != position && !outOfPickupBar)
      continue;
    // An already tied candidate ends the search with an error instead of trying earlier notes.
    if (note->NoteLinkList().TiedNextNote() != nullptr) {
      aErrorStr = QStringLiteral("error: already tied");
      return -1;
    }
    aErrorStr.clear();
    return j;
  }
  return -1;
}

// ---------------------------------------------------------------------------------------------
// Rewriting

void tVoiceImportMusicXml::SetNoteValues(tNote& aNote, tNoteValue aValue, tNoteType aType) const
{
  aNote.SetNoteValue(aValue);
  aNote.SetNoteType(aType);
  // Keeps the plain and extended value and type in step.
  aNote.SetNoteValueEx(NoteValueToEx(aValue));
  aNote.SetNoteTypeEx(NoteTypeToEx(aType));
}

void tVoiceImportMusicXml::SplitNoteAtEnd(int& aIndex)
{
  tNote* note = Items(aIndex);
  std::unique_ptr<tNote> copy = tNote::CreateFrom(*note);
  copy->SetNoteValueEx(note->NoteValueEx());
  copy->SetNoteTypeEx(note->NoteTypeEx());
  // Callers shorten the note before splitting, so the second half starts at the shortened end.
  SetNoteAbsolutePosition(copy.get(), GetNoteEndAbsolutePosition(aIndex));
  tNote* second = copy.get();
  // If insertion fails the unique_ptr still owns and frees the copy, and aIndex is unchanged;
  // ownership passes to the voice only after success.
  if (InsertNote(aIndex + 1, second) < 0)
    return;
  copy.release();
  // aIndex now points at the second half, which callers then retype.
  ++aIndex;
  if (note->IsRest())
    return;

  // The copy's cloned links are dropped. The new tie takes the placement of the last placed tie of
  // the original.
  second->NoteLinkList().Clear();
  tNoteLinkList& links = note->NoteLinkList();
  tNotationPlacement placement = tNotationPlacement::npNone;
  for (int k = links.Count() - 1; k >= 0; --k)
    if (links[k]->LinkType() == tNoteLinkType::tstTie && links[k]->Placement() != tNotationPlacement::npNone) {
      placement = links[k]->Placement();
      break;
    }
  // The ties that led on from the note now lead on from its second half.
  for (int k = links.Count() - 1; k >= 0; --k) {
    const tNoteLink* link = links[k];
    if (link->LinkType() != tNoteLinkType::tstTie || link->LinkMode() != tNoteLinkMode::tsmStart)
      continue;
    tNote* partner = link->Note();
    tNoteLink* moved = second->NoteLinkList().CreateAddItem(tNoteLinkType::tstTie, tNoteLinkMode::tsmStart, partner,
                                                            link->Placement());
    moved->NoteIndex = link->NoteIndex;
    // The partner's stop link is repointed from the first half to the second, so both sides of the
    // moved tie agree.
    if (partner && tNote::IsSaneNote(partner))
      partner->NoteLinkList().UpdateNoteLinkedItem(tNoteLinkType::tstTie, tNoteLinkMode::tsmStop, note, second);
    links.Delete(k);
  }
  tNoteLinkList::CreateNoteLinkPairs(note, second, tNoteLinkType::tstTie, placement);
}

bool tVoiceImportMusicXml::ConvertDoubleDotted(int& aIndex)
{
  tNote* note = Items(aIndex);
  // A double-dotted value is the value plus a dotted next shorter one, e.g. a double-dotted
  // quarter becomes a quarter tied to a dotted eighth.
  const tNoteValue shorter = Shorter(note->NoteValue());
  if (shorter == tNoteValue::nvNotSet)
    return false;  // no value is short enough for the dotted second half
  SetNoteValues(*note, note->NoteValue(), tNoteType::ntNormal);
  SplitNoteAtEnd(aIndex);
  SetNoteValues(*Items(aIndex), shorter, tNoteType::ntDotted);
  return true;
}

bool tVoiceImportMusicXml::ConvertFullBarRest(int& aIndex)
{
  tNote* note = Items(aIndex);
  // Only a whole-valued rest starting at the bar's start is rebuilt to fill its bar.
  if (note->NoteValue() != tNoteValue::nvWhole || GetNotePositionInBar(aIndex) != 0)
    return false;
  const int32_t end = GetBarNumAbsolutePosition(note->BarNum()) + GetBarLength();
  const int made = AdjustNoteEndPosition(aIndex, end, true);
  // The result is used as the count of notes now filling the bar; one or fewer means nothing was
  // split.
  if (made <= 1)
    return false;
  for (int k = aIndex; k < aIndex + made && k < Count(); ++k)
    SetNoteValues(*Items(k), Items(k)->NoteValue(), Items(k)->NoteType());
  // The index moves to the last produced note; the caller's increment steps past it.
  aIndex += made - 1;
  return true;
}

bool tVoiceImportMusicXml::ConvertMixedTuplet(int& aIndex)
{
  tNote* first = Items(aIndex);
  // Only the first note of a group starts the conversion.
  if (first->PosInTuplet() != 1)
    return false;
  const int length = first->GetTupletLength();
  if (length <= 1)
    return false;

  // Analysis: the group runs to the last note at the group's last position.
  double sum = 0;
  bool differs = false;
  bool ended = false;
  int last = aIndex;
  for (int j = aIndex; j < Count(); ++j) {
    const tNote* note = Items(j);
    // A note at the same position and length as the previous one sounds with it, so it is counted
    // only once.
    const bool chordNote = j > aIndex && GetNoteAbsolutePosition(j) == GetNoteAbsolutePosition(j - 1) &&
                           note->Length() == Items(j - 1)->Length();
    if (!chordNote) {
      const int perWhole = PerWhole(note->NoteValue());
      if (perWhole > 0)
        sum += 1.0 / perWhole;
      differs = differs || note->NoteValue() != first->NoteValue();
    }
    last = j;
    // The group ends after the last of the consecutive notes at the final position, so chord notes
    // at that position are included.
    if (note->PosInTuplet() == length && (j + 1 >= Count() || Items(j + 1)->PosInTuplet() != length)) {
      ended = true;
      break;
    }
  }
  if (!differs)
    return false;
  // A group that does not end, or whose notes add up to no single value, is left as it is.
  tNoteValue common = tNoteValue::nvNotSet;
  if (ended && sum > 0) {
    // The common value has length/sum notes per whole. Example: a triplet of a quarter and an
    // eighth gives sum 0.375 and 3/0.375 = 8, an eighth.
    const int perWhole = int(std::trunc(length / sum));
    for (int v = Ord(tNoteValue::nv32nd); v <= Ord(tNoteValue::nvWhole); ++v)
      if (PerWhole(tNoteValue(v)) == perWhole)
        common = tNoteValue(v);
  }
  if (common == tNoteValue::nvNotSet)
    return false;

  // Rewrite: notes of another value are halved into two tied notes; every note takes the next
  // position, or the position of an earlier note of the group it sounds with.
  int counter = 0;
  const int groupStart = aIndex;
  // A note sounding with an earlier group note reuses its position; any other note takes the next
  // counter value.
  auto nextPosition = [&](int aNoteIndex) {
    const int32_t at = GetNoteAbsolutePosition(aNoteIndex);
    const int32_t len = Items(aNoteIndex)->Length();
    for (int k = groupStart; k < aNoteIndex; ++k)
      if (GetNoteAbsolutePosition(k) == at && Items(k)->Length() == len)
        return Items(k)->PosInTuplet();
    return ++counter;
  };
  const tNoteType type = first->NoteType();
  int index = aIndex;
  // remaining counts the group's original notes, while index also advances over each second half a
  // split inserts.
  for (int remaining = last - aIndex + 1; remaining > 0; --remaining, ++index) {
    tNote* note = Items(index);
    if (note->NoteValue() != common) {
      // In the example above, the quarter becomes two tied eighths at positions 1 and 2, and the
      // eighth takes position 3.
      SetNoteValues(*note, Shorter(note->NoteValue()), type);
      note->SetPosInTuplet(nextPosition(index));
      SplitNoteAtEnd(index);
      Items(index)->SetPosInTuplet(nextPosition(index));
    } else {
      SetNoteValues(*note, note->NoteValue(), type);
      note->SetPosInTuplet(nextPosition(index));
    }
  }
  // Leaves aIndex on the group's last note for the caller's increment.
  aIndex = index - 1;
  return true;
}

bool tVoiceImportMusicXml::ConvertUnsupportedNotes(QString& aErrorStr)
{
  tNoteUnsupportedTypeList types;
  BeginUpdate();
  int i = 0;
  while (i < Count()) {
    tNote* note = Items(i);
    const tNoteTypeEx typeEx = note->NoteTypeEx();
    const tNoteValueEx valueEx = note->NoteValueEx();
    // Tuplet notes are tested first, so none of the later branches handle them.
    if (typeEx == ntxTriplet || typeEx == ntxQuintuplet || typeEx == ntxSeptuplet) {
      if (ConvertMixedTuplet(i))
        AddType(types, nutTupletMixed);
    } else if (valueEx == nvxBreve && typeEx == ntxNormal) {
      // The note keeps its plain value and is split into two tied notes of that value.
      SetNoteValues(*note, note->NoteValue(), note->NoteType());
      SplitNoteAtEnd(i);
      AddType(types, nutBreve);
    } else if (valueEx == nvxBreve && typeEx == ntxDotted) {
      SetNoteValues(*note, note->NoteValue(), tNoteType::ntNormal);
      // The second split acts on the second half, since the first split advanced i, giving three
      // tied notes.
      SplitNoteAtEnd(i);
      SplitNoteAtEnd(i);
      AddType(types, nutBreveDotted);
    } else if (valueEx == nvxBreve) {
      // Another breve: nothing to do.
    } else if (valueEx == nvxFullBarRest) {
      if (ConvertFullBarRest(i))
        AddType(types, nutFullBarRest);
    } else if (typeEx == ntxDoubleDotted) {
      if (ConvertDoubleDotted(i))
        AddType(types, nutDoubleDotted);
    } else if (typeEx == ntxTripleDotted) {
      const tNoteValue shorter = Shorter(note->NoteValue());
      // Two shorter values are needed. Example: a triple-dotted half becomes a half, a quarter and
      // a dotted eighth, all tied.
      if (shorter != tNoteValue::nvNotSet && Shorter(shorter) != tNoteValue::nvNotSet) {
        SetNoteValues(*note, note->NoteValue(), tNoteType::ntNormal);
        SplitNoteAtEnd(i);
        tNote* second = Items(i);
        second->SetNoteValue(shorter);
        second->SetNoteType(tNoteType::ntNormal);
        second->SetNoteValueEx(NoteValueToEx(shorter));
        second->SetNoteTypeEx(ntxDoubleDotted);
        ConvertDoubleDotted(i);
        AddType(types, nutTripleDotted);
      }
    } else if (note->Grace()) {
      if (!note->IsRest()) {
        // Ties to neighbours are cleared, and other notes' links to this note are removed before
        // it is deleted. This leaves no link pointing at the deleted note.
        note->NoteLinkList().ClearLinkPrev(tNoteLinkType::tstTie, true);
        note->NoteLinkList().ClearLinkNext(tNoteLinkType::tstTie, true);
      }
      for (tNote* other : *this)
        if (other != note)
          other->NoteLinkList().RemoveLinksToNote(note);
      DeleteNote(i);
      AddType(types, nutGrace);
      continue;  // the note that took its place is tested next
    }
    ++i;
  }
  EndUpdate();

  QStringList names;
  for (tNoteUnsupportedType type : types)
    names << NoteUnsupportedTypeName(type);
  // Names are comma-joined. The result is true when at least one conversion was made.
  aErrorStr = names.join(QLatin1Char(','));
  return !types.empty();
}

// ---------------------------------------------------------------------------------------------
// Pickup rests and bar lines

bool tVoiceImportMusicXml::AddPickupRestNotes(int32_t& aDuration)
{
  aDuration = 0;
  const int32_t barLength = GetBarLength();
  // An empty voice or a bar length of zero or less adds nothing and leaves aDuration at 0.
  if (barLength <= 0 || Count() == 0)
    return false;
  int32_t firstBarEnd = 0;
  for (int i = 0; i < Count(); ++i) {
    const int32_t position = GetNoteAbsolutePosition(i);
    if (position < barLength)
      firstBarEnd = std::max(firstBarEnd, position + Items(i)->Length());
  }
  // The gap is the bar length minus the latest end of notes starting in the first bar. Example:
  // with a bar of 1920, notes ending at 960 leave 960 for rests.
  aDuration = barLength - firstBarEnd;
  if (aDuration <= 0)
    return false;
  BeginUpdate();
  for (int i = 0; i < Count(); ++i) {
    const int32_t position = GetNoteAbsolutePosition(i);
    if (position < barLength)
      SetNoteAbsolutePosition(i, position + aDuration);
  }
  int index = 0;
  const std::vector<tNote*> rests = InsertRests(index, aDuration, tNoteOptions{tNoteOption::opPickupRest});
  EndUpdate();
  return !rests.empty();
}

void tVoiceImportMusicXml::BarlinesUpdate(QString& aErrorStr)
{
  // Bar counts before and after repositioning are compared. Only a change produces a message.
  const int32_t before = GetBarCount();
  SetAbsolutePositions();
  const int32_t after = GetBarCount();
  aErrorStr.clear();
  if (after != before)
    aErrorStr = OSFormat("Number of bars changed from %d to %d", {before, after});
}
