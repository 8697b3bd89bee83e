// tVoiceStaff: the recalculation of staff properties (bar lines, beams, stems, played lengths and
// swing, pickup rests, metric accents, note staves).

#include "score/uVoices.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "theory/uTimeSignature.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <vector>

namespace {

// The tone on the middle line of a stave with this clef.
int MiddleLineTone(tClefType aClef)
{
  // Indexed by clef type, the table's value is returned unchanged; SetStemDirections passes the
  // result to SetStemDirectionOfNote for its pitch comparison.
  static const tEnumArray<tClefType, int> cTones{71, 50, 60, 0, 0, 0, 59};
  // The ordinal is checked before indexing, so a clef value outside the enumeration yields 0
  // instead of reading past the table.
  return EnumInRange<tClefType>(Ord(aClef)) ? cTones[aClef] : 0;
}

QString StemDirectionName(tStemDirection aValue)
{
  static const tEnumArray<tStemDirection, const char*> cNames{"sdNotSet", "sdNone", "sdUp", "sdDown"};
  // Used only for the warning text in SetStemDirections; a value outside the enumeration is
  // printed as its number.
  return EnumInRange<tStemDirection>(Ord(aValue)) ? QString::fromLatin1(cNames[aValue]) : QString::number(Ord(aValue));
}

bool IsPlainOrDotted(const tNote& aNote)
{
  // Any other note type fails, which keeps such notes out of both swing rules in
  // SetPlayedNoteLengths.
  return aNote.NoteType() == tNoteType::ntNormal || aNote.NoteType() == tNoteType::ntDotted;
}

bool IsPlain16th(const tNote& aNote)
{
  return aNote.NoteType() == tNoteType::ntNormal && aNote.NoteValue() == tNoteValue::nv16th;
}

bool IsOddMultipleOf(int32_t aValue, int32_t aUnit)
{
  // True when aValue is a whole, odd number of units: with a unit of 840, 2520 gives 3 and passes,
  // 1680 gives 2 and fails, and 0 fails.
  return aValue % aUnit == 0 && (aValue / aUnit) % 2 != 0;
}

void GrowPlayedLength(tNote& aNote, int32_t aDelta)
{
  // Adds to whatever PlayedLength() reports, so the swing rules rely on SetPlayedNoteLengths
  // having reset the note just before.
  aNote.SetPlayedLength(aNote.PlayedLength() + aDelta);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The pipeline

void tVoiceStaff::CalculateStaffProperties()
{
  // step holds the last stage begun, so the error message names where an exception came from;
  // tVoiceHarmony uses the same numbers for its shorter pipeline.
  int step = 0;
  try {
    step = 0;
    PrepareStaffProperties();
    step = 1;
    SetBarProperties();
    step = 2;
    // Bar properties are set even for a voice without rhythm; every stage after them needs rhythm.
    if (!HasRhythm())
      return;
    step = 3;
    // Beams and stems are computed only for a visible voice, and beams come first because
    // SetStemDirections reads IsBeamed and the beam counts that CalculateBeaming leaves.
    if (fVisible) {
      step = 4;
      if (fAutoCalculateBeaming)
        CalculateBeaming();
      step = 5;
      SetStemDirections();
    }
    step = 7;
    // With aOverride false, played lengths are reset and recomputed only when a swing flag is set;
    // otherwise earlier values stay.
    SetPlayedNoteLengths(false);
    step = 8;
    SetPickupRests();
    step = 9;
    if (!fAllowAccentuationCalc)
      return;
    step = 10;
    // Accentuation runs last and only when allowed, after pickup rests have been flagged.
    CalculateAccentuation();
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException,
                    OSFormat("tVoiceStaff.CalculateStaffProperties: Step:%d failed", {step}), e);
  }
}

void tVoiceStaff::SetBarProperties()
{
  // Without a time signature the bar length is 0, so positions reduce to PositionInBar and
  // opFillsBar is set only for a note of length 0.
  const int32_t barLength = fTimeSignature != nullptr ? fTimeSignature->BarLength() : 0;
  for (int i = 0; i < Count(); ++i) {
    tNote* note = Items(i);
    // The absolute position serves only the sanity check: a negative value raises an internal
    // warning and the loop goes on.
    const int32_t position = note->BarNum() * barLength + note->PositionInBar();
    if (position < 0)
      kvAssert(false, "_WARNINTERNAL_" + OSFormat("tVoiceStaff.SetBarProperties: Note:%d Position:%d", {i, position}));
    // A forced double bar survives; every other note is reset, and the last note of the voice gets
    // a double bar.
    if (note->LastIn() != tLastIn::liDoubleLineBarForced)
      note->SetLastIn(i == Count() - 1 ? tLastIn::liDoubleLineBar : tLastIn::liNone);
    if (i > 0) {
      tNote* previous = Items(i - 1);
      // The previous note was reset in its own iteration, so marking it here is not undone; a bar
      // line goes after the last note of each bar, where the bar number changes. Example: notes in
      // bars 0, 0, 1 give the second note liBar and the third liDoubleLineBar.
      if (previous->LastIn() != tLastIn::liDoubleLineBarForced && previous->BarNum() != note->BarNum())
        previous->SetLastIn(tLastIn::liBar);
    }
    note->SetOption(tNoteOption::opFillsBar, note->Length() == barLength);
  }
}

void tVoiceStaff::SetAbsolutePositions()
{
  // With block chords only a chord's last tone moves the total on, so all its tones share one
  // position: three tones of length L followed by a note give positions 0, 0, 0 and L.
  int32_t total = 0;
  for (tNote* note : *this) {
    SetNoteAbsolutePosition(note, total);
    if (!fStaffBlockChords || note->LastInBlockChord())
      total += note->Length();
  }
}

// ---------------------------------------------------------------------------------------------
// Beams

void tVoiceStaff::CalculateBeaming()
{
  // Without a time signature no beam count, snip flag or IsBeamed flag is touched.
  if (fTimeSignature == nullptr)
    return;
  const tTimeSignature& ts = *fTimeSignature;
  int32_t position = 0;
  // The position after a note, carried from the note lengths; back to 0 at every bar start.
  const auto advance = [&ts](int32_t aPosition, const tNote& aNote) {
    // Example: with bar length B, a note of length 480 starting at B−480 reaches B, a bar start,
    // so the result is 0.
    const int32_t next = aPosition + aNote.Length();
    return ts.IsBeginningOfBar(next) ? 0 : next;
  };

  // A block chord is beamed as one note, its last tone: the tones before it take its beams after
  // the pass, and only its last tone moves the position on.
  const auto chordGoesOn = [this](int aIndex) {
    // True for a non-last tone of a block chord unless it is the final item; the final item always
    // counts as a chord end and moves the position on.
    return fStaffBlockChords && !Items(aIndex)->LastInBlockChord() && aIndex + 1 < Count();
  };

  int i = 0;
  while (i < Count()) {
    // Notes that cannot be beamed lose IsBeamed and only advance the position.
    while (i < Count() && !Items(i)->IsBeamable(false)) {
      Items(i)->SetIsBeamed(false);
      if (!chordGoesOn(i))
        position = advance(position, *Items(i));
      ++i;
    }
    // groupCount counts the non-rest notes of the current beam group; previousBeamed is the last
    // of them, or null at the start of a group.
    int groupCount = 0;
    tNote* previousBeamed = nullptr;
    while (i < Count() && Items(i)->IsBeamable(true)) {
      tNote* note = Items(i);
      const int32_t before = position;
      const int32_t after = before + note->Length();
      // A note's right beams are only ever made by the note after it, in this pass.
      note->SetIsBeamed(false);
      // Non-last chord tones take no part in the group; they receive the last tone's beams in the
      // pass after the loop.
      if (chordGoesOn(i)) {
        ++i;
        continue;
      }
      // A rest inside a run advances the position but neither joins nor counts toward the group.
      if (!note->IsRest()) {
        note->SetOption(tNoteOption::opRSnip, ts.GetNoteRsnip(before, after));
        // Whether the note starts a subgroup is judged at its start position; with previousBeamed
        // null it is the first of a group.
        note->BeamToPrevNote(previousBeamed, ts.IsBeginningOfSubGroup(before));
        previousBeamed = note;
        ++groupCount;
      }
      // A group closes where a note ends on a group or bar start; a group of exactly one note
      // loses its beam, as there is no neighbour to beam it to.
      if (ts.IsBeginningOfGroup(after) || ts.IsBeginningOfBar(after)) {
        if (groupCount == 1)
          previousBeamed->SetIsBeamed(false);
        groupCount = 0;
        previousBeamed = nullptr;
      }
      position = advance(position, *note);
      ++i;
    }
    // A run that stops at an unbeamable note or at the end of the voice closes its open group by
    // the same single-note rule.
    if (groupCount == 1)
      previousBeamed->SetIsBeamed(false);
  }

  if (fStaffBlockChords) {
    // first is the index of the first tone of the current chord; for a note outside any chord the
    // inner loop runs zero times.
    int first = 0;
    for (int k = 0; k < Count(); ++k) {
      if (chordGoesOn(k))
        continue;
      const tNote& last = *Items(k);
      for (int t = first; t < k; ++t) {
        Items(t)->SetBeamLeftCount(last.BeamLeftCount());
        Items(t)->SetBeamRightCount(last.BeamRightCount());
        Items(t)->SetOption(tNoteOption::opRSnip, last.GetOption(tNoteOption::opRSnip));
      }
      first = k + 1;
    }
  }

  // The snip flag is fixed where one side has no beams: no left beams sets it, left beams without
  // right beams clears it, and notes beamed on both sides keep the value computed above.
  for (tNote* note : *this) {
    if (note->BeamLeftCount() == 0)
      note->SetOption(tNoteOption::opRSnip, true);
    else if (note->BeamRightCount() == 0)
      note->SetOption(tNoteOption::opRSnip, false);
  }
}

// ---------------------------------------------------------------------------------------------
// Stems

const tStave& tVoiceStaff::StaveForStems(tStave& aFallback) const
{
  // The reference may be to aFallback, so callers keep their fallback stave alive as long as they
  // use the result.
  if (HasStave())
    return *fSystem->Items(fStaffDestStave);
  return aFallback;
}

void tVoiceStaff::SetStemDirectionOfNote(tNote& aNote, tStemDirectionSetting aSetting, int aMiddleLineTone) const
{
  // Fixed settings also set rests; the two pitch-based settings compare the written tone with the
  // middle-line tone, a tone below it getting up and a tone on or above it down, and leave rests
  // untouched.
  switch (aSetting) {
    case tStemDirectionSetting::sdAlwaysUp: aNote.SetStemDirection(tStemDirection::sdUp); return;
    case tStemDirectionSetting::sdAlwaysDown: aNote.SetStemDirection(tStemDirection::sdDown); return;
    case tStemDirectionSetting::sdIndividual:
    case tStemDirectionSetting::sdAutoFromPitch:
      if (aNote.IsRest())
        return;
      aNote.SetStemDirection(aNote.GetNotationMidiTone() < aMiddleLineTone ? tStemDirection::sdUp
                                                                           : tStemDirection::sdDown);
      return;
  }
}

int tVoiceStaff::StemMiddleLineTone() const
{
  // Same treble fallback as SetStemDirections when the voice has no stave.
  tStave fallback(tClefType::ctG);
  return MiddleLineTone(StaveForStems(fallback).ClefType());
}

bool tVoiceStaff::SameTimeAsBefore(int aIndex) const
{
  // Only with block chords: two adjacent non-rest items at equal absolute positions. Index 0, an
  // index past the end or a rest on either side gives false.
  return fStaffBlockChords && aIndex > 0 && aIndex < Count() && !Items(aIndex)->IsRest() &&
         !Items(aIndex - 1)->IsRest() && GetNoteAbsolutePosition(aIndex) == GetNoteAbsolutePosition(aIndex - 1);
}

int tVoiceStaff::UnbeamedChordEnd(int aFirst) const
{
  // Returns an exclusive end, at least aFirst+1. Example: unbeamed tones at indices 4, 5 and 6
  // sharing one position, with index 7 later, give 7 for aFirst 4.
  int end = aFirst + 1;
  if (!fStaffBlockChords || aFirst < 0 || aFirst >= Count() || Items(aFirst)->IsBeamed())
    return end;
  const int32_t position = GetNoteAbsolutePosition(aFirst);
  while (end < Count() && !Items(end)->IsBeamed() && GetNoteAbsolutePosition(end) == position)
    ++end;
  return end;
}

void tVoiceStaff::SetChordStemDirections(int aFirst, int aEnd, const tStave* aStave)
{
  // A tone on a stave the score does not have is taken as written on a treble stave.
  const tStave treble(tClefType::ctG);
  const tSystem* staves = System();
  auto staveOf = [&](const tNote& aNote) -> const tStave& {
    // With aStave null each tone is judged on its own DestStave, as tVoiceHarmony does; an invalid
    // stave index or a missing system uses the treble fallback.
    if (aStave != nullptr)
      return *aStave;
    return staves != nullptr && staves->ValidIndex(aNote.DestStave()) ? *staves->Items(aNote.DestStave()) : treble;
  };
  // Rests and tones below 1 get no direction here and never enter the extremes.
  auto pitched = [](const tNote& aNote) { return !aNote.IsRest() && aNote.GetTone() >= 1; };

  const int first = std::max(aFirst, 0);
  const int end = std::min(aEnd, Count());
  // done marks tones already given a direction, so each stave's tones are handled once, at the
  // first of them in the range.
  std::vector<bool> done(size_t(std::max(end - first, 0)), false);
  for (int i = first; i < end; ++i) {
    if (done[size_t(i - first)] || !pitched(*Items(i)))
      continue;
    // The tones on the stave of tone i.
    const int stave = Items(i)->DestStave();
    const tStave& lines = staveOf(*Items(i));
    int highest = std::numeric_limits<int>::min();
    int lowest = std::numeric_limits<int>::max();
    // Only later tones need scanning: an earlier tone on the same stave would have handled this
    // one and marked it done.
    for (int k = i; k < end; ++k)
      if (pitched(*Items(k)) && Items(k)->DestStave() == stave) {
        const int steps = lines.StepsAboveMiddleLine(Items(k)->GetNotationMidiTone());
        highest = std::max(highest, steps);
        lowest = std::min(lowest, steps);
      }
    // The extremes decide, not the average: highest 3 and lowest −5 sum to −2 and give up; 4 and
    // −4 sum to 0 and give down.
    const tStemDirection direction = highest + lowest < 0 ? tStemDirection::sdUp : tStemDirection::sdDown;
    for (int k = i; k < end; ++k)
      if (pitched(*Items(k)) && Items(k)->DestStave() == stave) {
        Items(k)->SetStemDirection(direction);
        done[size_t(k - first)] = true;
      }
  }
}

void tVoiceStaff::SetStemDirections()
{
  // A voice without a stave is treated as written on a treble stave.
  tStave fallback(tClefType::ctG);
  const tStave& stave = StaveForStems(fallback);
  // Only a warning: the pitch-based calculation still runs on the unpitched clef.
  if (fStemDirectionSetting == tStemDirectionSetting::sdAutoFromPitch && HasStave() && !IsPitchedClef(stave.ClefType()))
    kvAssert(false,
             "_WARNINTERNAL_tVoiceStaff.SetStemDirections: StemDirection=sdAutoFromPitch on percussionclef. Voice:" +
                 VoiceName());
  const tStemDirectionSetting setting = GetStemDirectionSetting();
  const int middleLineTone = MiddleLineTone(stave.ClefType());

  // Fixed settings are applied to every note, rests included, and no beam group is considered.
  if (setting == tStemDirectionSetting::sdAlwaysUp || setting == tStemDirectionSetting::sdAlwaysDown) {
    for (tNote* note : *this)
      SetStemDirectionOfNote(*note, setting, middleLineTone);
  } else {
    int i = 0;
    while (i < Count()) {
      tNote* first = Items(i);
      // For an unbeamed note or chord only sdAutoFromPitch sets a stem; under sdIndividual its
      // direction stays as it was, subject to the final pass.
      if (!first->IsBeamed()) {
        // A block chord's tones share a stem; a lone note takes it from its own pitch.
        const int end = UnbeamedChordEnd(i);
        if (setting == tStemDirectionSetting::sdAutoFromPitch) {
          if (end - i > 1)
            SetChordStemDirections(i, end, &stave);
          else
            SetStemDirectionOfNote(*first, setting, middleLineTone);
        }
        i = end;
        continue;
      }
      // The beam group from this note to the first later note that ends its beams, with the
      // further tones of that note's chord.
      int end = -1;
      int j = i + 1;
      bool broken = false;
      // Rests and further tones of a chord are skipped; the group ends at the first note with no
      // right beams, and a note with no left beams before that means the beams do not match.
      for (; j < Count(); ++j) {
        const tNote* note = Items(j);
        if (note->IsRest() || SameTimeAsBefore(j))
          continue;
        if (note->BeamLeftCount() == 0) {
          kvAssert(false, "_WARNINTERNAL_" +
                              OSFormat("tVoiceStaff.SetStemDirections: Error VoiceName:%s Position:%s NoteIndex:%d "
                                       "BeamBeginIndex:%d BeamLeftCount:%d Count:%d IsPolyphonic:%d",
                                       {VoiceName(), GetNotePosition(note).PrintStr(), j, i, note->BeamLeftCount(),
                                        Count(), int(fIsPolyphonic)}));
          broken = true;
          break;
        }
        if (note->BeamRightCount() == 0) {
          end = j;
          break;
        }
      }
      // After such a group the scan resumes at the offending note itself, which can start a new
      // group.
      if (broken) {
        i = j;
        continue;
      }
      // No closing note up to the end of the voice: the loop stops, and notes still unset are
      // handled by the final pass.
      if (end < 0)
        break;
      while (SameTimeAsBefore(end + 1))
        ++end;

      tStemDirection direction = tStemDirection::sdDown;
      bool apply = false;
      const tStemDirection firstStem = first->StemDirection();
      // Under sdIndividual a group whose first note already points up or down keeps that
      // direction; it is written over the whole group only when beams are not calculated
      // automatically or some non-rest note in the group points another way.
      if (setting == tStemDirectionSetting::sdIndividual &&
          (firstStem == tStemDirection::sdUp || firstStem == tStemDirection::sdDown)) {
        direction = firstStem;
        apply = !fAutoCalculateBeaming;
        for (int k = i + 1; k <= end && !apply; ++k)
          if (!Items(k)->IsRest() && Items(k)->StemDirection() != firstStem)
            apply = true;
      } else {
        int sum = 0;
        int notes = 0;
        for (int k = i; k <= end; ++k)
          if (!Items(k)->IsRest()) {
            // The mean stave Y of the group's non-rests is compared with twice the line height:
            // with a line height of 10, a mean of 25 gives up and a mean of 20 gives down.
            sum += stave.CalculateNoteY(Items(k)->GetNotationMidiTone());
            ++notes;
          }
        if (notes == 0) {
          kvAssert(false, "_WARNINTERNAL_" + OSFormat("tVoiceStaff.SetStemDirections: NoteCount:%d", {notes}));
          direction = tStemDirection::sdDown;
        } else {
          direction = double(sum) / notes > 2.0 * stave.LineHeight() ? tStemDirection::sdUp : tStemDirection::sdDown;
        }
        // The computed direction is written always for sdAutoFromPitch and for sdIndividual only
        // when beams are not calculated automatically; rests inside the group are set too.
        apply = setting == tStemDirectionSetting::sdAutoFromPitch || !fAutoCalculateBeaming;
      }
      if (apply)
        for (int k = i; k <= end; ++k)
          Items(k)->SetStemDirection(direction);
      i = end + 1;
    }
  }

  // Any note still without a direction is reported and set from the setting; rests under the
  // pitch-based settings stay unset, since SetStemDirectionOfNote leaves them alone.
  for (int i = 0; i < Count(); ++i) {
    tNote* note = Items(i);
    if (note->StemDirection() != tStemDirection::sdNotSet)
      continue;
    kvAssert(false,
             "_WARNINTERNAL_" +
                 OSFormat("tVoiceStaff.SetStemDirections: VoiceName:%s [%d] Position:%s StemDirection:%s Note:%s",
                          {VoiceName(), i, GetNotePosition(note).PrintStr(), StemDirectionName(note->StemDirection()),
                           note->AsDebugStr(false)}));
    SetStemDirectionOfNote(*note, setting, middleLineTone);
  }
}

// ---------------------------------------------------------------------------------------------
// Played lengths

void tVoiceStaff::SetPlayedNoteLengths(bool aOverride)
{
  // An empty voice has nothing to reset.
  if (Count() == 0)
    return;
  const bool swing = fSwing8th || fSwing16th;
  if (aOverride || swing)
    for (tNote* note : *this) {
      // -1 and 0 are the reset values from which every swing adjustment below starts.
      note->SetPlayedLength(-1);
      note->SetPlayedOffset(0);
    }
  if (!swing)
    return;
  // A polyphonic voice keeps the reset values and gets no swing.
  if (fIsPolyphonic) {
    kvAssert(false, "_WARNINTERNAL_tVoiceStaff.SetPlayedNoteLengths: Polyphonic is not supported in Swing");
    return;
  }
  // With both flags set, the eighth rule also uses the larger amount.
  const int32_t swingAmount = fSwing16th ? 420 : 280;
  // In 64 bits: the played offset is the distance of two positions, each of which may be large.
  int64_t sum = 0;
  for (int i = 0; i < Count(); ++i) {
    tNote* note = Items(i);
    tNote* previous = i > 0 ? Items(i - 1) : nullptr;
    const int32_t p = note->PositionInBar();
    // Each rule moves length between two neighbours, adding to one what it takes from the other,
    // so a pair's played total is unchanged. Example: a note at 2520 (3 × 840) after a qualifying
    // note gives swingAmount to that previous note; a note at 1680 is left alone.
    if (fSwing8th) {
      if (IsOddMultipleOf(p, 840) && previous != nullptr && IsPlainOrDotted(*previous) && IsPlainOrDotted(*note) &&
          Ord(previous->NoteValue()) >= Ord(tNoteValue::nvEighth) &&
          Ord(note->NoteValue()) >= Ord(tNoteValue::nvEighth)) {
        GrowPlayedLength(*previous, swingAmount);
        GrowPlayedLength(*note, -swingAmount);
      }
      // Only in pure eighth swing: a plain 16th on a multiple of 1680 followed by a non-16th takes
      // 140 from the next note, and one at remainder 1260 after a non-16th takes 140 from the
      // previous note.
      if (!fSwing16th && i + 1 < Count()) {
        tNote* next = Items(i + 1);
        if (p % 1680 == 0 && IsPlain16th(*note) && next->NoteValue() != tNoteValue::nv16th) {
          GrowPlayedLength(*note, 140);
          GrowPlayedLength(*next, -140);
        } else if (p % 1680 == 1260 && IsPlain16th(*note) && previous != nullptr &&
                   previous->NoteValue() != tNoteValue::nv16th) {
          GrowPlayedLength(*note, 140);
          GrowPlayedLength(*previous, -140);
        }
      }
    }
    if (fSwing16th && IsOddMultipleOf(p, 420) && previous != nullptr && IsPlainOrDotted(*previous) &&
        IsPlainOrDotted(*note)) {
      GrowPlayedLength(*previous, 140);
      GrowPlayedLength(*note, -140);
    }
    // sum is the total of the played lengths of all earlier notes, and the offset is that total
    // minus the note's absolute position: earlier played lengths summing to P + 280 for a note at
    // P give an offset of 280.
    if (previous != nullptr)
      sum += previous->PlayedLength();
    note->SetPlayedOffset(int32_t(std::clamp<int64_t>(sum - GetNoteAbsolutePosition(note), INT32_MIN, INT32_MAX)));
  }
}

void tVoiceStaff::UpdatedPlayedPosition(double aTempoQPM)
{
  // A tempo of zero (or a sum past the range of a time stamp) stops at the largest time, never
  // past it.
  double duration = 0;
  for (tNote* note : *this) {
    // Each note gets the rounded total duration of the notes before it, so the first note is at
    // time 0; a NaN total gives 0.
    const double time =
        std::isnan(duration) ? 0.0 : std::clamp(std::nearbyint(duration), double(INT32_MIN), double(INT32_MAX));
    note->SetPlayedPositionTime(int32_t(time));
    duration += note->GetDurationAtTempo(aTempoQPM);
  }
}

void tVoiceStaff::SetPickupRests()
{
  // Only notes flagged as pickup rests change; they are skipped when pickup rests are hidden and
  // shown otherwise.
  for (tNote* note : *this)
    if (note->GetOption(tNoteOption::opPickupRest))
      note->SetOption(tNoteOption::opSkipRest, !fShowPickupRests);
}

// ---------------------------------------------------------------------------------------------
// Accents

void tVoiceStaff::CalculateAccentuation()
{
  // The three members of a triplet get 1, −1 and 0 in order.
  static constexpr int8_t cTripletAccents[3] = {1, -1, 0};
  const bool swing = fSwing8th || fSwing16th;
  const tTimeSignature* ts = fTimeSignature;
  int i = 0;
  while (i < Count()) {
    tNote* note = Items(i);
    // Values above 6 are treated as set by hand and kept, matching HasExplicitAccentuation; only a
    // triplet's first member is checked this way, and later members are overwritten.
    if (note->Accentuation() > 6) {
      ++i;
      continue;
    }
    if (note->NoteType() == tNoteType::ntTriplet) {
      int added = 0;
      bool pastEnd = false;
      // A member that is not a triplet is reported and skipped but still takes its slot, so it
      // keeps its accent; reaching the end of the voice stops the group.
      for (int k = 0; k < 3; ++k) {
        const int index = i + k;
        if (index >= Count()) {
          kvAssert(false, "_WARNINTERNAL_" + OSFormat("tVoiceStaff.CalculateAccentuation: Triplet out of range: "
                                                      "lTripletIndex:%d lTripletNoteIndex:%d Count:%d",
                                                      {k, index, Count()}));
          pastEnd = true;
          break;
        }
        tNote* member = Items(index);
        if (member->NoteType() != tNoteType::ntTriplet) {
          kvAssert(false, "_WARNINTERNAL_" + OSFormat("tVoiceStaff.CalculateAccentuation: NoteType is not ntTriplet "
                                                      "lTripletIndex:%d lTripletNoteIndex:%d",
                                                      {k, index}));
          continue;
        }
        member->SetAccentuation(cTripletAccents[k]);
        ++added;
      }
      if (pastEnd)
        kvAssert(false, "_WARNINTERNAL_" +
                            OSFormat("tVoiceStaff.CalculateAccentuation: Triplet Error lTripletAdded:%d", {added}));
      // Moves on by the number of members set, at least one. Example: triplet, normal, triplet
      // sets 2, so the third item starts a new group.
      i += std::max(added, 1);
      continue;
    }
    // Rests keep their accentuation.
    if (note->IsRest()) {
      ++i;
      continue;
    }
    const int32_t p = note->PositionInBar();
    int accent = 0;
    if (swing) {
      // Swing uses fixed positions: 0 and 3360 give −1; 1680, 5040 and 8400 give 0; others give 2
      // at remainder 1260 modulo 1680 (e.g. 2940) and 1 elsewhere (e.g. 840).
      if (p == 0 || p == 3360)
        accent = -1;
      else if (p == 1680 || p == 5040 || p == 8400)
        accent = 0;
      else
        accent = p % 1680 == 1260 ? 2 : 1;
    } else if (ts != nullptr) {
      // One point each for a bar start, a group start (only with more than one group) and a beat
      // start, minus 2, so −2..1: all three give 1, a beat start alone −1, none −2, raised to −1
      // for a note of at least a quarter. Without swing or time signature the accent is 0.
      accent = (ts->IsBeginningOfBar(p) ? 1 : 0) + (ts->GroupCount() > 1 && ts->IsBeginningOfGroup(p) ? 1 : 0) +
               (ts->IsBeginningOfBeat(p) ? 1 : 0) - 2;
      if (accent == -2 && note->Length() >= cTicksPerQuarter)
        accent = -1;
    }
    note->SetAccentuation(int8_t(accent));
    ++i;
  }
}

bool tVoiceStaff::HasExplicitAccentuation() const
{
  return std::any_of(begin(), end(), [](const tNote* aNote) { return aNote->Accentuation() > 6; });
}

// ---------------------------------------------------------------------------------------------
// Note staves

void tVoiceStaff::CalculateNotesStave(const tSystem* aStaves)
{
  // Uses the voice's own stave and auto flag, in per-note mode with aGroupOnStave false.
  SetNotesDestStave(*this, fStaffDestStave, fAutoCalculateNotesStave, false, aStaves);
}

void tVoiceStaff::SetNotesDestStave(const tNoteList& aVoice, int aDestStaveIndex, bool aAllowStaveShift,
                                    bool aGroupOnStave, const tSystem* aStaves)
{
  try {
    // No system or an invalid target stave leaves every note's stave as it was.
    if (aStaves == nullptr || !aStaves->ValidIndex(aDestStaveIndex))
      return;
    int result = aDestStaveIndex;
    int high = -1;
    int low = -1;
    // A voice leaves its stave only when shifting is allowed, the stave begins a grand staff with
    // a stave after it, and the voice has a pitched tone; high and low are filled in only by that
    // last test.
    const bool canShift =
        aAllowStaveShift && aStaves->Items(aDestStaveIndex)->GroupType() == tStaveGroupType::sgtGrandStaffBegin &&
        aStaves->ValidIndex(aDestStaveIndex + 1) && GetHighAndLowNotationToneOfVoice(aVoice, high, low);
    if (canShift) {
      const int lower = aDestStaveIndex + 1;
      // In group mode the whole voice goes to the lower stave when its lowest tone lies farther
      // below 60 than its highest lies above: high 64 and low 48 compare 4 with 12 and move it.
      if (aGroupOnStave) {
        if (high - 60 < 60 - low)
          result = lower;
      } else if (high > 62 && low < 59) {
        // A range reaching above 62 and below 59 is split note by note at 60: 60 and up stay on
        // the upper stave, lower tones go down, and toneless notes stay up; the return skips the
        // common assignment below.
        for (tNote* note : aVoice) {
          if (note->GetTone() >= 1)
            note->SetDestStave(note->GetNotationMidiTone() < 60 ? lower : aDestStaveIndex);
          else
            note->SetDestStave(aDestStaveIndex);
        }
        return;
      } else if (high <= 62 && low < 59) {
        // A range that stays at or below 62 with a tone below 59 moves entirely down; a lowest
        // tone of 59 or more keeps the voice on its stave.
        result = lower;
      }
    }
    for (tNote* note : aVoice)
      note->SetDestStave(result);
  } catch (const std::exception& e) {
    OSShowException(tOSMessageType::omtException, QStringLiteral("tVoiceStaff.CalculateNotesStave"), e);
  }
}

bool tVoiceStaff::GetHighAndLowNotationToneOfVoice(const tNoteList& aVoice, int& aHigh, int& aLow)
{
  // -1 marks none found yet; tones of 0 or less are skipped, and the comparison uses the written
  // tone.
  aHigh = -1;
  aLow = -1;
  for (const tNote* note : aVoice) {
    if (note->GetTone() <= 0)
      continue;
    const int written = note->GetNotationMidiTone();
    if (aHigh < 0 || written > aHigh)
      aHigh = written;
    if (aLow < 0 || written < aLow)
      aLow = written;
  }
  // The two results should be positive together or not at all; a mismatch is only reported.
  if ((aHigh > 0) != (aLow > 0))
    kvAssert(false, "_WARNINTERNAL_" +
                        OSFormat("tVoiceStaff.GetHighAndLowNotationToneOfVoice: aHigh:%d aLow:%d", {aHigh, aLow}));
  // False means no positive written tone was found.
  return aHigh > 0;
}

bool tVoiceStaff::GetHighestAndLowestNotationTone(int& aHigh, int& aLow) const
{
  return GetHighAndLowNotationToneOfVoice(*this, aHigh, aLow);
}
