// The special voices: rhythm answer voice, harmony voice, chord-symbol voices with their
// voicing, and the stand-alone voice.

#include "score/uVoices_Derived.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uRandom.h"
#include "theory/uKey.h"
#include "theory/uNote_ChordDef.h"
#include "theory/uTimeSignature.h"
#include "theory/uToneLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

bool DropsFifth(tChordQuality aQuality)
{
  using enum tChordQuality;
  // The qualities for which RootPositionPitches drops tone 67 from the definition when asked to.
  return aQuality == cq7 || aQuality == cqMaj7 || aQuality == cq7b9 || aQuality == cq7s9 || aQuality == cq9;
}

// Distance of two tones by pitch class, 0..6.
int PitchClassDistance(int aA, int aB)
{
  // Folds the absolute difference around 6: 60 and 67 give |13 mod 12 − 6| = 5, 60 and 72 give 0,
  // 60 and 61 give 1.
  return std::abs(((std::abs(aA - aB) + 6) % 12) - 6);
}

void InsertAscending(std::vector<tSimplePitchNote>& aPitches, const tSimplePitchNote& aPitch)
{
  // aPitches must already be ascending; upper_bound puts a new tone after any equal ones, so equal
  // tones keep insertion order.
  auto at = std::upper_bound(aPitches.begin(), aPitches.end(), aPitch,
                             [](const tSimplePitchNote& a, const tSimplePitchNote& b) { return a.Tone < b.Tone; });
  aPitches.insert(at, aPitch);
}

int ModSeven(int aValue)
{
  // For a non-negative argument the result is 0..6; C++ keeps the sign of a negative one.
  return aValue % 7;
}

tSimplePitchNote MakePitch(int aTone, int aAccidental, int aScaleDegree, int aDefinedStep, bool aIsChordTone)
{
  // Every field is narrowed to int8_t, so values must fit that range.
  tSimplePitchNote pitch;
  pitch.Tone = int8_t(aTone);
  pitch.Accidental = int8_t(aAccidental);
  pitch.ScaleDegree = int8_t(aScaleDegree);
  pitch.DefinedStep = int8_t(aDefinedStep);
  pitch.IsChordTone = aIsChordTone;
  return pitch;
}

// The root-position pitches of a chord symbol; empty (reported) without a tone library.
std::vector<tSimplePitchNote> RootPositionPitches(const tNote& aNote, bool aRemove5th)
{
  std::vector<tSimplePitchNote> result;
  // The global tone library is read through its owner; a library without a chord list counts as
  // missing.
  const tToneLibrary* library = gToneLibrary.get();
  const tToneDefinitionList* chords =
      library != nullptr ? library->GetToneDefinitionList(tToneDefinitionType::tdtChord) : nullptr;
  if (chords == nullptr) {
    kvWarnInternal(QStringLiteral("tVoiceChordQuality.UpdateHarmonyVoice: tone library not created"));
    return result;
  }
  // Only the first UsedCount() entries of the fixed definition are used as tones.
  const tChordDefinitionStatic definition = chords->GetDefinedByIDStatic(ChordQualityToChordID(aNote.ChordQuality()));
  std::vector<tBasicNote> tones(definition.Tones.begin(), definition.Tones.begin() + definition.UsedCount());
  // Only the first tone equal to 67 is removed, and only for the qualities DropsFifth lists; a
  // definition without such a tone stays whole.
  if (aRemove5th && DropsFifth(aNote.ChordQuality())) {
    const auto fifth = std::find_if(tones.begin(), tones.end(), [](const tBasicNote& t) { return t.Tone == 67; });
    if (fifth != tones.end())
      tones.erase(fifth);
  }
  const int root = aNote.ChordRootTone();
  const int rootDegree = aNote.ChordRootScaleDegree();
  for (const tBasicNote& tone : tones) {
    const int step = BasicNoteGetDefinedStep(tone);
    // Defined tones move by the root's distance from 60: a defined 64 with root 62 gives 66. The
    // scale degree is the root's degree plus the defined step, modulo 7.
    result.push_back(MakePitch(tone.Tone + root - 60, tone.Accidental, ModSeven(rootDegree + step), step, true));
  }
  return result;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Chord voicing

std::vector<std::vector<tSimplePitchNote>> CalculateChordVoicings(const std::vector<const tNote*>& aChordNotes,
                                                                  const tChordVoicingOptions& aOptions)
{
  // One pitch list per input note, in the same order; a chord's list stays empty when
  // RootPositionPitches returns nothing.
  std::vector<std::vector<tSimplePitchNote>> result(aChordNotes.size());
  // target is fixed by the first chord that needs it and kept for all others; since chords are
  // processed from the last backwards, with ToneToMatch 0 it comes from the last chord.
  int target = aOptions.ToneToMatch;
  for (int index = int(aChordNotes.size()) - 1; index >= 0; --index) {
    const tNote& note = *aChordNotes[size_t(index)];
    std::vector<tSimplePitchNote>& pitches = result[size_t(index)];
    const int tone = note.GetTone();
    // Rests and toneless notes pass through as one non-chord pitch with their own tone.
    if (note.IsRest() || tone < 1) {
      pitches.push_back(MakePitch(tone, 0, 0, 0, false));
      continue;
    }
    // A note without chord quality becomes one chord-tone pitch, an octave lower when DeepRoot is
    // set; its accidental is the absolute accidental's code modulo 10.
    if (note.ChordQuality() == tChordQuality::cqNone) {
      pitches.push_back(MakePitch(aOptions.DeepRoot ? tone - 12 : tone,
                                  const_cast<tNote&>(note).AbsoluteAccidental().Code() % 10,
                                  ModSeven(note.ScaleDegree()), 0, true));
      continue;
    }
    const std::vector<tSimplePitchNote> rootPosition = RootPositionPitches(note, aOptions.Remove5th);
    if (rootPosition.empty())
      continue;
    pitches = rootPosition;
    // cpvAllRoot keeps every chord in root position at its defined octave.
    if (aOptions.Voicing != tChordProgVoicingFileV5::cpvAllRoot) {
      // With no target yet, it is a random tone of the chord for cpvRandomInversion and the
      // highest tone otherwise.
      if (target == 0)
        target =
            aOptions.Voicing == tChordProgVoicingFileV5::cpvRandomInversion
                ? rootPosition[size_t(OSRandom(int(rootPosition.size())))].Tone
                : std::max_element(rootPosition.begin(), rootPosition.end(),
                                   [](const tSimplePitchNote& a, const tSimplePitchNote& b) { return a.Tone < b.Tone; })
                      ->Tone;
      // The tone closest to target by pitch class; on a tie the earlier tone wins.
      size_t closest = 0;
      for (size_t k = 1; k < rootPosition.size(); ++k)
        if (PitchClassDistance(target, rootPosition[k].Tone) < PitchClassDistance(target, rootPosition[closest].Tone))
          closest = k;
      // The octave shift that brings the closest tone nearest to target: target 65 and closest
      // tone 53 give 12.
      const int shift = 12 * int(std::nearbyint(double(target - rootPosition[closest].Tone) / 12.0));
      // When the closest tone is the last one, the whole chord moves by the shift; otherwise the
      // tones after it drop a further octave and the chord is rebuilt ascending. Example: 60, 64,
      // 67 with target 64 picks 64, shift 0, and gives 55, 60, 64.
      if (closest == rootPosition.size() - 1)
        for (tSimplePitchNote& pitch : pitches)
          pitch.Tone = int8_t(pitch.Tone + shift);
      else {
        pitches.clear();
        for (size_t k = closest + 1; k < rootPosition.size(); ++k) {
          tSimplePitchNote pitch = rootPosition[k];
          pitch.Tone = int8_t(pitch.Tone + shift - 12);
          InsertAscending(pitches, pitch);
        }
        for (size_t k = 0; k <= closest; ++k) {
          tSimplePitchNote pitch = rootPosition[k];
          pitch.Tone = int8_t(pitch.Tone + shift);
          InsertAscending(pitches, pitch);
        }
        // For cq7b9 the lower tone of the first pair a semitone or less apart is removed, once.
        if (note.ChordQuality() == tChordQuality::cq7b9)
          for (size_t k = 0; k + 1 < pitches.size(); ++k)
            if (pitches[k + 1].Tone - pitches[k].Tone <= 1) {
              pitches.erase(pitches.begin() + std::ptrdiff_t(k));
              break;
            }
      }
    }
    // The bass goes below the voiced chord: the root-position first tone, or for a slash chord the
    // note's own tone with its accidental and step.
    if (aOptions.DeepRoot && !pitches.empty()) {
      tSimplePitchNote bass = rootPosition.front();
      if (note.IsSlashChord()) {
        tBasicNote basic;
        basic.Tone = int8_t(tone);
        basic.Accidental = int8_t(const_cast<tNote&>(note).AbsoluteAccidental().Code() % 10);
        bass = MakePitch(tone, basic.Accidental, ModSeven(note.ScaleDegree()), BasicNoteGetDefinedStep(basic), true);
      }
      // The bass drops an octave, and another if it would sit less than 7 below the lowest voiced
      // tone: a bass of 48 under a lowest 52 becomes 36.
      bass.Tone = int8_t(bass.Tone - 12);
      if (pitches.front().Tone - bass.Tone < 7)
        bass.Tone = int8_t(bass.Tone - 12);
      pitches.insert(pitches.begin(), bass);
    }
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// tVoiceEditRhythm

tVoiceEditRhythm::tVoiceEditRhythm(bool aOwnsObjects, tVoiceRole aVoiceRole, const QString& aVoiceName)
    : tVoiceEdit(aOwnsObjects, aVoiceRole, aVoiceName)
{
  // Qualified, so this class's defaults are set without virtual dispatch.
  tVoiceEditRhythm::InitDefaultValues();
}

void tVoiceEditRhythm::InitDefaultValues()
{
  tVoiceEdit::InitDefaultValues();
  using enum tNoteValue;
  // The edit tools are limited to these six values and the eraser.
  AllowedTools().SetNoteValues(tNoteValueSet{nv32nd, nv16th, nvEighth, nvQuarter, nvHalf, nvWhole});
  AllowedTools().SetEraser(true);
  // 0 means no fixed bar count; SetBarCountFixed stores -1 for a voice without rhythm.
  fBarCountFixed = 0;
  fShowGrayedRests = true;
}

void tVoiceEditRhythm::Notify(tNote* aNote, tListNotification aAction)
{
  // The base notification runs first; the rest handles added notes and, for other actions, the
  // cursor.
  tVoiceEdit::Notify(aNote, aAction);
  if (aAction == tListNotification::lnAdded && aNote != nullptr) {
    // Outside the new input mode an added grayed note is hidden or shown as fShowGrayedRests says.
    if (!NewNotationInputMode() && aNote->IsGrayed())
      aNote->SetOption(tNoteOption::opSkipRest, !fShowGrayedRests);
    // With auto calculation off, the note is placed right after the previous note, or at the
    // previous note's own position when block chords are on and its LastIn is liNone; a first note
    // goes to 0.
    if (!GetAutoCalculateEnabled()) {
      const int index = IndexOf(aNote);
      int32_t position = 0;
      if (index > 0) {
        const tNote* previous = Items(index - 1);
        position = GetNoteAbsolutePosition(previous);
        if (!StaffBlockChords() || previous->LastIn() != tLastIn::liNone)
          position += previous->Length();
      }
      // Skipped when the note is not in the list or the bar length is not positive.
      if (index >= 0 && GetBarLength() > 0)
        SetNoteAbsolutePosition(aNote, position);
    }
    return;
  }
  // The rest acts only in the old input mode with auto calculation off, and not for additions.
  if (aAction == tListNotification::lnAdded || NewNotationInputMode() || GetAutoCalculateEnabled())
    return;
  const tInputCursor cursor = GetInputCursorDirect();
  const int k = cursor.Index;
  // Acts only for a cursor on a note, not before it, past the first note and inside the list.
  if (cursor.IsBefore() || k <= 0 || k >= Count())
    return;
  // Grayed notes count as placeholders unless preselected.
  const auto placeholder = [this](int aIndex) {
    const tNote* note = Items(aIndex);
    return note->IsGrayed() && note->QuestionRelation() != tQuestionRelation::qrPreselected;
  };
  if (!placeholder(k - 1))
    return;
  // The cursor walks back over the run of placeholders ending at k−1, never below index 1.
  // Example: k 5 with placeholders at 2, 3 and 4 and none at 1 moves the cursor onto 2.
  int index = k - 1;
  while (index - 1 >= 1 && placeholder(index - 1))
    --index;
  SetInputCursorDirect(tInputCursor(std::max(index, 1), false, GetInputCursorIsBeforeAllowed()));
}

void tVoiceEditRhythm::Assign(const tNoteList* aVoice, tVoiceAssignMethod aAssignMethod)
{
  // Self-assignment does nothing.
  if (aVoice == this)
    return;
  tVoiceEdit::Assign(aVoice, aAssignMethod);
  if (const auto* source = dynamic_cast<const tVoiceEditRhythm*>(aVoice)) {
    // The bar count is taken as the source reports it through GetBarCount(), together with its
    // grayed-rest setting.
    fBarCountFixed = source->GetBarCount();
    fShowGrayedRests = source->fShowGrayedRests;
  }
}

void tVoiceEditRhythm::Clear()
{
  tVoiceEdit::Clear();
  // In the new input mode a cleared voice is refilled by AddBarsWithRests with the fixed bar
  // count.
  if (NewNotationInputMode() && fBarCountFixed > 0)
    AddBarsWithRests(fBarCountFixed, tNoteOptions{});
}

void tVoiceEditRhythm::SetBarCountFixed(int32_t aValue)
{
  // Without rhythm the count is -1 and nothing is rebuilt.
  if (!HasRhythm()) {
    fBarCountFixed = -1;
    return;
  }
  // Negative values count as 0; the current value does nothing; 0 is stored without rebuilding.
  const int32_t value = std::max(aValue, 0);
  if (value == fBarCountFixed)
    return;
  fBarCountFixed = value;
  // A positive count rebuilds the voice inside one update bracket and puts the cursor at the
  // start.
  if (value > 0) {
    BeginUpdate();
    Clear();
    CalculateStaffProperties();
    EndUpdate();
    SetInputCursor(0, false);
  }
}

void tVoiceEditRhythm::SetShowGrayedRests(bool aValue)
{
  fShowGrayedRests = aValue;
  // Every grayed note follows the new value at once; Notify applies it to notes added later.
  for (tNote* note : *this)
    if (note->IsGrayed())
      note->SetOption(tNoteOption::opSkipRest, !aValue);
}

bool tVoiceEditRhythm::HasGrayedRests() const
{
  // In the new input mode grayed rests are never reported.
  if (NewNotationInputMode())
    return false;
  return std::any_of(begin(), end(), [](const tNote* aNote) { return aNote->IsGrayedRest(); });
}

void tVoiceEditRhythm::ConvertGrayedRestsToRests()
{
  // Clearing opGrayed leaves the rest itself in place.
  for (tNote* note : *this)
    if (note->IsGrayedRest())
      note->SetOption(tNoteOption::opGrayed, false);
}

bool tVoiceEditRhythm::HasGrayedNotes(int aStartIndex, int aEndIndex) const
{
  // Both ends are inclusive; an end past the list is reported and clamped, a negative start is
  // clamped to 0.
  int last = aEndIndex;
  if (last > Count() - 1) {
    kvWarnInternal(OSFormat("tVoiceEditRhythm.HasGrayedNotes: aEndIndex:%d Count:%d", {aEndIndex, Count()}));
    last = Count() - 1;
  }
  for (int k = std::max(aStartIndex, 0); k <= last; ++k)
    if (Items(k)->IsGrayed())
      return true;
  return false;
}

bool tVoiceEditRhythm::FitsInBar(int aIndex, bool aReplacing, int32_t aLength) const
{
  const int32_t barLength = GetBarLength();
  int32_t bar = 0;
  // The bar is the cursor note's bar, or past the end the bar after the last one, capped by a
  // fixed count: count 4 with last bar 3 gives 3, with last bar 1 gives 2; without a count it
  // stays the last bar; an empty voice uses 0.
  if (aIndex >= 0 && aIndex < Count())
    bar = GetNoteBarNum(aIndex);
  else if (Count() > 0) {
    const int32_t lastBar = Last()->BarNum();
    const int32_t finalBar = fBarCountFixed > 0 ? fBarCountFixed - 1 : lastBar;
    bar = std::min(lastBar + 1, std::max(finalBar, lastBar));
  }
  int32_t space = 0;
  // In the new input mode the space runs from the note's position to the bar's end, or is the
  // whole bar past the end.
  if (NewNotationInputMode())
    space = aIndex >= 0 && aIndex < Count() ? barLength - GetNotePositionInBar(aIndex) : barLength;
  else {
    int lastIndex = -1;
    // Otherwise it is the time left in the bar with removable grayed rests counted as free; a
    // replaced note's length is given back unless it is such a rest, already counted.
    space = GetBarTimeLeft(bar, 0, lastIndex, tNotesFilterOut::nfoGrayedRestRemovable);
    if (aReplacing && aIndex >= 0 && aIndex < Count() && !Items(aIndex)->IsGrayedRestRemovable())
      space += Items(aIndex)->LengthCombined();
  }
  // An exact fit counts: 0 left is enough.
  return space - aLength >= 0;
}

bool tVoiceEditRhythm::NoteValueFitsInBar(tNoteValue aNoteValue, tNoteType aNoteType)
{
  return NoteValueFitsInBar(GetInputCursor(), aNoteValue, aNoteType);
}

bool tVoiceEditRhythm::NoteValueFitsInBar(const tInputCursor& aInputCursor, tNoteValue aNoteValue, tNoteType aNoteType)
{
  const int index = aInputCursor.Index;
  // Index Count() is allowed and means appending.
  if (index < 0 || index > Count()) {
    kvWarnInternal(OSFormat("tVoiceEdit.NoteValueFitsInBar: aInputCursor:%s out of range Count:%d",
                            {aInputCursor.PrintStr(), Count()}));
    return false;
  }
  int32_t length = tNote::GetLengthTicks(aNoteType, aNoteValue);
  const int tupletCount = cTupletLength[size_t(Ord(aNoteType))];
  // A new tuplet needs room for all its notes, the single length times the tuplet count;
  // continuing one of the same type and value needs room for one. Example: with a count of 3, a
  // new tuplet needs three times the length.
  const bool sameTuplet = index < Count() && Items(index)->NoteType() == aNoteType &&
                          Items(index)->NoteValue() == aNoteValue && tupletCount > 1;
  if (!sameTuplet)
    length *= tupletCount;
  // Replacing only when the cursor stands on a note rather than before it.
  const bool replacing = index < Count() && !aInputCursor.IsBefore();
  return FitsInBar(index, replacing, length);
}

bool tVoiceEditRhythm::TupletNoteFitsInBar(const tInputCursor& aInputCursor, const tNote* aNote) const
{
  // Non-tuplets are reported and rejected.
  if (aNote == nullptr || !aNote->GetIsTuplet()) {
    kvWarnInternal(QStringLiteral("tVoiceEditRhythm.TupletNoteFitsInBar: error not a Tuplet"));
    return false;
  }
  const int index = aInputCursor.Index;
  const bool onNote = index >= 0 && index < Count() && !aInputCursor.IsBefore();
  const tNote* atCursor = index >= 0 && index < Count() ? Items(index) : nullptr;
  const bool sameKind =
      atCursor != nullptr && atCursor->NoteValue() == aNote->NoteValue() && atCursor->NoteType() == aNote->NoteType();
  // A tuplet of another value or type, or at the end, must fit as a whole.
  if (atCursor == nullptr || !sameKind)
    return FitsInBar(index, onNote, aNote->LengthCombined());
  // On a note of the same kind it only replaces a member, which always fits.
  if (onNote)
    return true;
  if (index <= 0)
    return false;
  const tNote* previous = Items(index - 1);
  // Before a note of the same kind it fits only inside an existing tuplet: the previous note has
  // the same type, the cursor note follows it by one tuplet position, and one of the two is
  // grayed.
  return previous->NoteType() == atCursor->NoteType() && atCursor->PosInTuplet() == previous->PosInTuplet() + 1 &&
         (previous->IsGrayed() || atCursor->IsGrayed());
}

bool tVoiceEditRhythm::EnoughSpace(const tInputCursor& aInputCursor, const tNote* aNote)
{
  // A missing note never fits.
  if (aNote == nullptr)
    return false;
  if (aNote->GetIsTuplet())
    return TupletNoteFitsInBar(aInputCursor, aNote);
  const bool onNote = aInputCursor.Index >= 0 && aInputCursor.Index < Count() && !aInputCursor.IsBefore();
  return FitsInBar(aInputCursor.Index, onNote, aNote->LengthCombined());
}

bool tVoiceEditRhythm::IsInsertAtCursorAllowed(const tInputCursor& aInputCursor, tNoteValue aNoteValue,
                                               tNoteType aNoteType)
{
  // The base check comes first; inserting at the end of the voice is refused.
  if (!tVoiceEdit::IsInsertAtCursorAllowed(aInputCursor, aNoteValue, aNoteType))
    return false;
  const int index = aInputCursor.Index;
  if (index >= Count())
    return false;
  const tNote* note = Items(index);
  // Inside a tuplet, past its first member, only a note of the same value and tuplet length may go
  // in.
  if (note->GetIsTuplet() && note->PosInTuplet() > 1 &&
      !(note->NoteValue() == aNoteValue && cTupletLength[size_t(Ord(aNoteType))] == note->GetTupletLength()))
    return false;
  // A permanent note cannot be written over.
  if (note->Permanent())
    return false;
  return NoteValueFitsInBar(aInputCursor, aNoteValue, aNoteType);
}

bool tVoiceEditRhythm::IsSetInputCursorAllowed(const tInputCursor& aInputCursor)
{
  const int index = aInputCursor.Index;
  // Index -1 is refused.
  if (index == -1)
    return false;
  // A position before a note is refused in the new input mode and in an empty voice.
  if (aInputCursor.IsBefore() && (NewNotationInputMode() || Count() == 0))
    return false;
  // Any grayed note before the cursor index blocks the move.
  if (index > 0 && HasGrayedNotes(0, std::min(index - 1, Count() - 1)))
    return false;
  // A position before a permanent note is refused too.
  if (aInputCursor.IsBefore() && index < Count() && Items(index)->Permanent())
    return false;
  return true;
}

void tVoiceEditRhythm::SetInputCursor(const tInputCursor& aInputCursor)
{
  // Refused positions are ignored and the cursor stays.
  if (!IsSetInputCursorAllowed(aInputCursor))
    return;
  int index = aInputCursor.Index;
  bool before = aInputCursor.IsBefore();
  const auto noteAt = [this](int aIndex) -> const tNote* {
    return aIndex >= 0 && aIndex < Count() ? Items(aIndex) : nullptr;
  };
  // Inside a tuplet group the cursor stands on the note.
  if (before && noteAt(index) != nullptr && noteAt(index - 1) != nullptr && noteAt(index)->GetIsTuplet() &&
      noteAt(index - 1)->GetTupletLength() == noteAt(index)->GetTupletLength() &&
      noteAt(index - 1)->PosInTuplet() < noteAt(index)->PosInTuplet() && noteAt(index)->PosInTuplet() > 1)
    before = false;
  // Before a note that starts a new bar, or before the end, after a grayed note, the cursor moves
  // onto that grayed note.
  bool walkBack = false;
  if (before && noteAt(index - 1) != nullptr && noteAt(index - 1)->IsGrayed() &&
      (noteAt(index) == nullptr || noteAt(index)->BarNum() != noteAt(index - 1)->BarNum())) {
    --index;
    before = false;
    walkBack = true;
  }
  // A grayed note is never a before-position; the cursor stands on it.
  if (noteAt(index) != nullptr && noteAt(index)->IsGrayed()) {
    before = false;
    walkBack = true;
  }
  // From a grayed note the cursor walks back to the first of the grayed non-tuplet notes of the
  // same bar. Example: grayed notes 3, 4 and 5 in one bar after a filled note 2 bring the cursor
  // from 5 to 3.
  if (walkBack)
    while (noteAt(index - 1) != nullptr && noteAt(index) != nullptr && noteAt(index - 1)->IsGrayed() &&
           !noteAt(index - 1)->GetIsTuplet() && noteAt(index - 1)->BarNum() == noteAt(index)->BarNum())
      --index;
  // before survives only where the voice allows before-positions at all.
  tVoiceEdit::SetInputCursor(
      tInputCursor(index, before && GetInputCursorIsBeforeAllowed(), GetInputCursorIsBeforeAllowed()));
}

// ---------------------------------------------------------------------------------------------
// tVoiceHarmony

tVoiceHarmony::tVoiceHarmony(bool aOwnsObjects, tVoiceRole aVoiceRole, const QString& aVoiceName)
    : tVoiceStaff(aOwnsObjects, aVoiceRole, aVoiceName)
{}

void tVoiceHarmony::CalculateStaffProperties()
{
  // Only bar properties, stems and played lengths; the rhythm and visibility checks, beaming,
  // pickup rests and accents are skipped, and the base class's step numbers are kept for messages.
  int step = 0;
  try {
    PrepareStaffProperties();
    step = 1;
    SetBarProperties();
    step = 5;
    SetStemDirections();
    step = 7;
    SetPlayedNoteLengths(false);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException,
                    OSFormat("tVoiceStaff.CalculateStaffProperties: Step:%d failed", {step}), e);
  }
}

void tVoiceHarmony::SetStemDirections()
{
  const tStemDirectionSetting setting = GetStemDirectionSetting();
  // Fixed settings go through the base class, which sets every note.
  if (setting == tStemDirectionSetting::sdAlwaysUp || setting == tStemDirectionSetting::sdAlwaysDown) {
    tVoiceStaff::SetStemDirections();
    return;
  }
  int first = 0;
  while (first < Count()) {
    // The tones of one position.
    const int32_t position = GetNoteAbsolutePosition(first);
    int end = first + 1;
    while (end < Count() && GetNoteAbsolutePosition(end) == position)
      ++end;
    SetChordStemDirections(first, end, nullptr);
    first = end;
  }
}

void tVoiceHarmony::CalculateNotesStave(const tSystem* aStaves)
{
  tVoiceStaff::CalculateNotesStave(aStaves);
  // Stems depend on each tone's stave, so they are recomputed after the staves change.
  SetStemDirections();
}

// ---------------------------------------------------------------------------------------------
// tVoiceChordQuality

tVoiceChordQuality::tVoiceChordQuality(bool aOwnsObjects, tVoiceRole aVoiceRole, const QString& aVoiceName)
    : tVoiceEdit(aOwnsObjects, aVoiceRole, aVoiceName)
{
  // The chord voice owns its harmony voice; fHarmonyVoice is the pointer all other code uses, also
  // after ownership is taken away.
  fOwnedHarmonyVoice =
      std::make_unique<tVoiceHarmony>(true, tVoiceRole::vrHarmony, aVoiceName + QStringLiteral(" - HarmonyVoice"));
  fHarmonyVoice = fOwnedHarmonyVoice.get();
  // The harmony voice shows block chords on stave 0, is audible and gets no accents, while the
  // chord voice itself is muted, stemmed up and hidden.
  fHarmonyVoice->tVoiceStaff::SetStaffDestStave(0);
  fHarmonyVoice->SetStaffBlockChords(true);
  fHarmonyVoice->SetAllowAccentuationCalc(false);
  fHarmonyVoice->tVoiceStaff::SetMute(false);

  SetStaffBlockChords(false);
  SetInputCursorVisible(true);
  SetSorted(false);
  // Qualified calls set the base state directly; this class's own SetMute only forwards to the
  // harmony voice.
  tVoiceStaff::SetMute(true);
  SetStemDirectionSetting(tStemDirectionSetting::sdAlwaysUp);
  fDeepRoot = true;
  fRemove5th = true;
  fVoicing = tChordProgVoicingFileV5::cpvLastIsRoot;
  fToneToMatch = 0;
  fControlHarmonyVoice = false;
  SetHideNotes(true);
  // The harmony voice starts with the chord voice's MIDI profile.
  fHarmonyVoice->SetMidiProfile(MidiProfile());
}

tVoiceChordQuality::~tVoiceChordQuality()
{
  // The staff voice's destructor frees the notes; nothing of the harmony voice is touched then.
  fHarmonyVoice = nullptr;
}

tVoiceHarmony* tVoiceChordQuality::HarmonyVoice() const
{
  // Null when the pointer does not refer to a sane voice, so callers check before use.
  return tVoiceBase::IsSaneVoice(fHarmonyVoice) ? fHarmonyVoice : nullptr;
}

std::unique_ptr<tVoiceHarmony> tVoiceChordQuality::TakeHarmonyVoice()
{
  // Hands ownership to the caller; fHarmonyVoice keeps pointing at the same voice, and a second
  // call returns null.
  return std::move(fOwnedHarmonyVoice);
}

void tVoiceChordQuality::Assign(const tNoteList* aVoice, tVoiceAssignMethod aAssignMethod)
{
  if (aVoice == this)
    return;
  // Only the options of another chord voice are copied, not fToneToMatch or fControlHarmonyVoice;
  // the harmony voice is rebuilt when auto calculation is on.
  tVoiceEdit::Assign(aVoice, aAssignMethod);
  if (const auto* source = dynamic_cast<const tVoiceChordQuality*>(aVoice)) {
    fDeepRoot = source->fDeepRoot;
    fRemove5th = source->fRemove5th;
    fVoicing = source->fVoicing;
    if (GetAutoCalculateEnabled())
      UpdateHarmonyVoice();
  }
}

void tVoiceChordQuality::SetMute(bool aValue)
{
  // Only the harmony voice is muted or unmuted; the chord voice stays muted.
  if (tVoiceHarmony* harmony = HarmonyVoice())
    harmony->SetMute(aValue);
}

void tVoiceChordQuality::SetVisible(bool aValue)
{
  tVoiceEdit::SetVisible(aValue);
  // Visibility and stave are passed on only when fControlHarmonyVoice is set, as tVoiceChordProg
  // does.
  if (fControlHarmonyVoice)
    if (tVoiceHarmony* harmony = HarmonyVoice())
      harmony->SetVisible(aValue);
}

void tVoiceChordQuality::SetStaffDestStave(int32_t aValue)
{
  tVoiceEdit::SetStaffDestStave(aValue);
  if (fControlHarmonyVoice)
    if (tVoiceHarmony* harmony = HarmonyVoice())
      harmony->SetStaffDestStave(aValue);
}

void tVoiceChordQuality::SetMidiAttackOffset(int32_t aValue)
{
  tVoiceEdit::SetMidiAttackOffset(aValue);
  // The attack offset is always passed on.
  if (tVoiceHarmony* harmony = HarmonyVoice())
    harmony->SetMidiAttackOffset(aValue);
}

void tVoiceChordQuality::BeginUpdate()
{
  // Brackets nest: this voice opens first and closes last, with the harmony voice inside.
  tVoiceEdit::BeginUpdate();
  if (tVoiceHarmony* harmony = HarmonyVoice())
    harmony->BeginUpdate();
}

void tVoiceChordQuality::EndUpdate()
{
  if (tVoiceHarmony* harmony = HarmonyVoice())
    harmony->EndUpdate();
  tVoiceEdit::EndUpdate();
}

void tVoiceChordQuality::CalculateStaffProperties()
{
  // The harmony voice is rebuilt from fresh bar properties, then the base pipeline runs and
  // repeats those two steps. An exception reports step 1 and skips the base pipeline.
  try {
    PrepareStaffProperties();
    SetBarProperties();
    UpdateHarmonyVoice();
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tVoiceStaff.CalculateStaffProperties: Step:1 failed"),
                    e);
    return;
  }
  tVoiceEdit::CalculateStaffProperties();
}

QString tVoiceChordQuality::GetToneNameList() const
{
  QStringList names;
  for (const tNote* note : *this)
    names << gTonesNaming().GetChordName(note, Key(), false);
  return names.join(QStringLiteral(" - "));
}

void tVoiceChordQuality::UpdateHarmonyVoice()
{
  tVoiceHarmony* harmony = HarmonyVoice();
  if (harmony == nullptr)
    return;
  // The voicings are worked out for all chords first, then the harmony voice is rebuilt from them.
  std::vector<const tNote*> chordNotes(begin(), end());
  tChordVoicingOptions options;
  options.Voicing = fVoicing;
  options.DeepRoot = fDeepRoot;
  options.Remove5th = fRemove5th;
  options.ToneToMatch = fToneToMatch;
  const std::vector<std::vector<tSimplePitchNote>> voicings = CalculateChordVoicings(chordNotes, options);

  // Time signature and key follow the chord voice before notes are added.
  if (harmony->TimeSignature() != TimeSignature())
    harmony->SetTimeSignature(TimeSignature());
  if (harmony->Key() != Key())
    harmony->SetKey(Key());
  harmony->BeginUpdate();
  // The harmony voice is emptied and refilled inside one update bracket.
  harmony->Clear();
  for (size_t i = 0; i < chordNotes.size(); ++i) {
    const tNote* chord = chordNotes[i];
    const std::vector<tSimplePitchNote>& pitches = voicings[i];
    // One copy of the chord note per voiced pitch; a chord with an empty voicing adds no note.
    for (size_t k = 0; k < pitches.size(); ++k) {
      const tSimplePitchNote& pitch = pitches[k];
      std::unique_ptr<tNote> copy = tNote::CreateFrom(*chord);
      // Links are cleared on each copy, and a slash chord's root is reset.
      copy->NoteLinkList().Clear();
      if (copy->IsSlashChord())
        copy->SetChordRootTone(-1);
      // A non-rest with no tone becomes a rest; a real chord takes the voiced tone, degree and
      // step; a rest stays as it was.
      const bool noChord = !chord->IsRest() && chord->GetTone() < 1;
      if (noChord)
        copy->SetRest(true);
      else if (!chord->IsRest()) {
        copy->SetTone(pitch.Tone);
        copy->SetScaleDegree(pitch.ScaleDegree);
        copy->SetDefinedstep(pitch.DefinedStep);
      }
      // Each copy is a plain visible note on the chord voice's stave, with its evaluations reset.
      copy->SetChordQuality(tChordQuality::cqNone);
      copy->SetOptions(tNoteOptions{tNoteOption::opVisible});
      copy->SetDestStave(StaffDestStave());
      copy->SetEvaluation(tNoteEvaluation::neNotEvaluated);
      copy->SetEvaluationOfLength(tNoteEvaluation::neNotEvaluated);
      // Only the top pitch ends the block chord and carries the chord's bar marking, so in the
      // block-chord harmony voice only it moves the position on in SetAbsolutePositions.
      const bool lastPitch = k + 1 == pitches.size();
      copy->SetLastInBlockChord(lastPitch);
      copy->SetLastIn(lastPitch ? chord->LastIn() : tLastIn::liNone);
      // Accidentals come from the key when there is one.
      if (!copy->IsRest() && copy->GetTone() > 0 && Key() != nullptr)
        Key()->CalculateAccidental(copy.get(), false);
      // The chord name label goes on the first pitch only, and never in a lead-sheet voice.
      if (k == 0 && !IsLeadSheetChordVoice() && !chord->IsRest() && chord->GetTone() > 0)
        copy->SetNoteLabel(gTonesNaming().GetChordName(chord, Key(), true), tLabelStyle::lsChord,
                           tVerticalAlignment::vaBottom, tHorizontalAlignment::haCenter);
      // The harmony voice receives the released note.
      harmony->AddMonophonicNote(copy.release());
    }
  }
  harmony->EndUpdate();
}

void tVoiceChordQuality::ExtendRootTones()
{
  BeginUpdate();
  for (int i = 0; i < Count(); ++i) {
    tNote* chord = Items(i);
    if (chord->IsRest())
      continue;
    int32_t total = chord->Length();
    int next = i + 1;
    // Rests that follow a chord within its bar are summed into its length.
    while (next < Count() && Items(next)->IsRest() && Items(next)->BarNum() == chord->BarNum()) {
      total += Items(next)->Length();
      ++next;
    }
    if (next == i + 1)
      continue;
    tNoteValue value = tNoteValue::nvNotSet;
    tNoteType type = tNoteType::ntNormal;
    // Only when the total is one note value and type; otherwise the rests stay.
    if (!TicksToNoteValue(total, value, type))
      continue;
    // Deleted from the back so the indices still to delete stay valid.
    for (int k = next - 1; k > i; --k)
      DeleteNote(k);
    chord->SetNoteValue(value);
    chord->SetNoteType(type);
  }
  EndUpdate();
}

std::vector<std::unique_ptr<tNote>> tVoiceChordQuality::CreateSingleChordNotes(int aIndex) const
{
  std::vector<std::unique_ptr<tNote>> result;
  const tVoiceHarmony* harmony = HarmonyVoice();
  // Empty for a missing harmony voice or an index outside the voice.
  if (harmony == nullptr || aIndex < 0 || aIndex >= Count())
    return result;
  const int32_t position = GetNoteAbsolutePosition(aIndex);
  for (const tNote* note : *harmony) {
    const int32_t start = harmony->GetNoteAbsolutePosition(note);
    // The scan stops at the first later start, which relies on the harmony voice being in
    // ascending order; copies of all harmony notes at the chord's position are returned, owned by
    // the caller.
    if (start > position)
      break;
    if (start == position)
      result.push_back(tNote::CreateFrom(*note));
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// tVoiceChordProg, tVoiceChordLeadSheet

tVoiceChordProg::tVoiceChordProg(bool aOwnsObjects, tVoiceRole aVoiceRole, const QString& aVoiceName)
    : tVoiceChordQuality(aOwnsObjects, aVoiceRole, aVoiceName)
{
  // Chord progressions pass visibility and stave changes on to the harmony voice.
  fControlHarmonyVoice = true;
}

tVoiceChordLeadSheet::tVoiceChordLeadSheet(bool aOwnsObjects, tVoiceRole aVoiceRole, const QString& aVoiceName)
    : tVoiceChordQuality(aOwnsObjects, aVoiceRole, aVoiceName)
{
  // The target tone 65 is set for voicing; the negative attack offset goes through this class's
  // SetMidiAttackOffset, which passes it to the harmony voice as well.
  SetToneToMatch(65);
  SetIsLeadSheetChordVoice(true);
  SetMidiAttackOffset(-10);
  SetMidiProfile(tVoiceMidiProfile::vmpChords);
  SetIncludeInStaffRangeCalculations(false);
  // The harmony voice plays but stays hidden and outside the range calculation.
  if (tVoiceHarmony* harmony = HarmonyVoice()) {
    harmony->SetMidiProfile(tVoiceMidiProfile::vmpChords);
    harmony->SetIncludeInStaffRangeCalculations(false);
    harmony->SetVisible(false);
  }
}

void tVoiceChordLeadSheet::AssignRange(const tVoiceStaff* aSource, const tNotePosition& aPositionStart,
                                       const tNotePosition& aPositionEnd, tAssignMode aAssignMode, bool aKeepDestStave)
{
  // The copy keeps every chord as it is; the marking below decides which chords are outside the
  // passage, so that the chord in force at the start is not lost.
  BeginUpdate();
  // The mode passed in is replaced by amGrayed for the copy itself.
  tVoiceStaff::AssignRange(aSource, aPositionStart, aPositionEnd, tAssignMode::amGrayed, aKeepDestStave);
  // A full-range copy needs no marking.
  if (tNotePosition::IsFullRange(aPositionStart, aPositionEnd)) {
    EndUpdate();
    return;
  }
  // Start and end are relative to the copy, whose first bar is 0.
  const tNotePosition start = tNotePosition::Create(0, aPositionStart.PositionInBar);
  const tNotePosition end =
      tNotePosition::Create(aPositionEnd.BarNum - aPositionStart.BarNum, aPositionEnd.PositionInBar);
  const auto isChord = [](const tNote* aNote) {
    return !aNote->IsRest() && aNote->ChordQuality() != tChordQuality::cqNone;
  };

  // The chord in force at the start.
  int keep = -1;
  bool chordAtStart = false;
  // A chord in bar 0 at or after the start stands at the passage's start, so nothing earlier needs
  // keeping.
  for (int i = 0; i < Count(); ++i) {
    const tNote* note = Items(i);
    if (note->BarNum() == 0 && note->Position().Compare(start) >= 0 && isChord(note)) {
      chordAtStart = true;
      break;
    }
  }
  // Otherwise the last chord before the start is kept.
  if (!chordAtStart)
    for (int i = 0; i < Count(); ++i)
      if (Items(i)->Position().Compare(start) < 0 && isChord(Items(i)))
        keep = i;

  // Converting unless the mode is amGrayed; outside notes are grayed unless the mode is amConvert
  // or the new input mode is on.
  const bool converting = aAssignMode != tAssignMode::amGrayed;
  const bool grayed = aAssignMode != tAssignMode::amConvert && !NewNotationInputMode();
  for (int i = 0; i < Count(); ++i) {
    tNote* note = Items(i);
    const bool outside = note->Position().Compare(start) < 0 || note->Position().Compare(end) > 0;
    // The kept chord is shown even though it lies outside.
    if (i == keep) {
      note->SetOption(tNoteOption::opGrayed, false);
      continue;
    }
    if (!outside) {
      note->SetOption(tNoteOption::opGrayed, false);
      continue;
    }
    // When converting, an outside note becomes a removed rest without chord quality.
    if (converting) {
      note->SetRest(true);
      note->SetChordQuality(tChordQuality::cqNone);
      note->SetOption(tNoteOption::opRemoved, true);
    }
    note->SetOption(tNoteOption::opGrayed, grayed);
  }

  // Without a chord in the copy before or at the start, the chord of the bar before the passage
  // is put at the start of the first bar.
  const int32_t barLength = GetBarLength();
  tNoteValue barValue = tNoteValue::nvNotSet;
  tNoteType barType = tNoteType::ntNormal;
  const bool scoreStart = aPositionStart.BarNum <= 0 && aPositionStart.PositionInBar <= 0;
  // With no chord at or before the start, not at the score's start, and a bar length that is one
  // note value, the last chord of the source's bar before the passage is looked up.
  if (!chordAtStart && keep < 0 && !scoreStart && barLength > 0 && TicksToNoteValue(barLength, barValue, barType) &&
      aPositionStart.BarNum > 0) {
    const int32_t previousBar = aPositionStart.BarNum - 1;
    const tNote* found = nullptr;
    for (int i = aSource->Count() - 1; i >= 0 && found == nullptr; --i) {
      const tNote* note = aSource->Items(i);
      if (note->BarNum() == previousBar && isChord(note))
        found = note;
    }
    if (found != nullptr) {
      // Bar 0 is emptied and replaced by a whole-bar copy of that chord at position 0.
      for (int i = Count() - 1; i >= 0; --i)
        if (Items(i)->BarNum() == 0)
          DeleteNote(i);
      std::unique_ptr<tNote> copy = tNote::CreateFrom(*found);
      copy->NoteLinkList().Clear();
      copy->SetNoteValue(barValue);
      copy->SetNoteType(barType);
      copy->SetOption(tNoteOption::opGrayed, false);
      copy->SetOption(tNoteOption::opRemoved, false);
      copy->SetPosition(tNotePosition::Create(0, 0));
      // Ownership passes only when the insert succeeds; otherwise the copy is freed.
      if (InsertNote(0, copy.get()) >= 0)
        copy.release();
    }
  }
  EndUpdate();
}

// ---------------------------------------------------------------------------------------------
// tVoiceStandAlone

tVoiceStandAlone::tVoiceStandAlone(bool aOwnsObjects)
    : tVoiceStaff(aOwnsObjects, tVoiceRole::vrStandalone, QStringLiteral("StandaloneVoice")),
      fOwnTimeSignature(std::make_unique<tTimeSignature>())
{
  // The voice uses a time signature it owns.
  SetTimeSignature(fOwnTimeSignature.get());
}

tVoiceStandAlone::~tVoiceStandAlone()
{
  // Auto calculation is turned off and the notes are cleared before the time signature pointer is
  // dropped; the owned time signature is destroyed after this body.
  SetAutoCalculateEnabled(false);
  Clear();
  SetTimeSignature(nullptr);
}

std::unique_ptr<tVoiceStandAlone> tVoiceStandAlone::Create(bool aOwnsObjects)
{
  return std::make_unique<tVoiceStandAlone>(aOwnsObjects);
}

void tVoiceStandAlone::Assign(const tNoteList* aVoice, tVoiceAssignMethod aAssignMethod)
{
  if (aVoice == this)
    return;
  // The source's time signature is copied into the owned one, so the pointer set in the
  // constructor stays.
  if (const auto* source = dynamic_cast<const tVoiceStaff*>(aVoice))
    if (source->TimeSignature() != nullptr)
      fOwnTimeSignature->Assign(source->TimeSignature());
  // The base assignment runs after the time signature is in place.
  tVoiceStaff::Assign(aVoice, aAssignMethod);
}
