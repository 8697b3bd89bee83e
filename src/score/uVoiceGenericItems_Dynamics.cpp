// The dynamics item of a voice: keeps the dynamics in step with the notes while an import
// reshapes the voice, works out their velocities and writes them into the notes.

#include "score/uVoiceGenericItems.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "score/uSheet.h"
#include "score/uVoices.h"

#include <algorithm>
#include <cmath>

namespace {

// True only for an index of an existing note: both -1 and Count() fail.
bool ValidNote(const tVoiceStaff& aVoice, int aIndex)
{
  return aIndex >= 0 && aIndex < aVoice.Count();
}

// Velocity for the notes before the first item that sets a level, written by ApplyAccentuation.
constexpr int32_t cDefaultVelocity = 70;
// LimitVelocity clamps velocities into cMinAttack..cMaxAttack, so every written value also fits
// the int8_t that SetAccentuation receives.
constexpr int32_t cMinAttack = 10;
constexpr int32_t cMaxAttack = 127;
// Accentuations up to 6 are the metric accents the voice computes; above that a note carries a
// velocity of its own.
constexpr int32_t cMaxAccentuation = 6;

// A note above cMaxAccentuation keeps its value unless the writer overrides it: an accentuation of
// 6 counts as metric, 7 as the note's own velocity.
bool HasOwnVelocity(const tNote& aNote)
{
  return aNote.Accentuation() > cMaxAccentuation;
}

// Only the bar and the offset in the bar are compared; any other fields of the positions are
// ignored.
bool SamePosition(const tNotePosition& a, const tNotePosition& b)
{
  return a.BarNum == b.BarNum && a.PositionInBar == b.PositionInBar;
}

// The velocity limited to the MIDI attack range, reported when it lies outside.
int32_t LimitVelocity(int32_t aVelocity, const char* aCaller)
{
  if (aVelocity >= cMinAttack && aVelocity <= cMaxAttack)
    return aVelocity;
  // For example, 140 is reported and returned as 127, and 5 is reported and returned as 10.
  kvWarnInternal(OSFormat("tVoiceItemDynamicsList.%s: Velocity:%d MaxAccentuation:%d MinAttack:%d MaxAttack:%d",
                          {aCaller, aVelocity, cMaxAccentuation, cMinAttack, cMaxAttack}));
  return std::clamp(aVelocity, cMinAttack, cMaxAttack);
}

}  // namespace

// The owned list is created here, and the methods below dereference it without a null check.
tVoiceItemDynamicsList::tVoiceItemDynamicsList()
    : tVoiceGenericItem(tVoiceGenericItemType::vgtDynamicsList),
      fVoiceDynamicsList(std::make_unique<tVoiceDynamicsList>())
{}

// Warns with the caller's name when no voice is linked, but still returns the null, so each caller
// must test the result.
tVoiceStaff* tVoiceItemDynamicsList::VoiceOrWarn(const char* aCaller) const
{
  if (!RelatedVoice())
    kvWarnInternal(OSFormat("tVoiceItemDynamicsList.%s: RelatedVoice not assigned", {aCaller}));
  return RelatedVoice();
}

// Most methods return early when the list has no lines.
bool tVoiceItemDynamicsList::HasDynamics() const
{
  return fVoiceDynamicsList->GetLines() > 0;
}

bool tVoiceItemDynamicsList::ReadStream(QIODevice& aStream, tVoiceListVersion aVersion, bool& /*aHasUnknownData*/)
{
  const bool result = fVoiceDynamicsList->ReadStream(aStream, aVersion);
  // The stave lines are refreshed even when reading failed, so the stave shows whatever was read.
  UpdateStaveLines();
  return result;
}

int tVoiceItemDynamicsList::WriteStream(QIODevice& aStream, tVoiceListVersion aVersion) const
{
  return fVoiceDynamicsList->WriteStream(aStream, aVersion);
}

void tVoiceItemDynamicsList::Recalculate(const tSheetParams& /*aSheetParams*/)
{
  if (!VoiceOrWarn("Recalculate") || !HasDynamics() || !ShowDynamics())
    return;
  UpdateStaveLines();
  // Each item takes its x from the note at its index, so the note indexes must already match the
  // voice.
  for (int i = 0; i < fVoiceDynamicsList->Count(); ++i)
    SetPosition(fVoiceDynamicsList->Items(i));
}

void tVoiceItemDynamicsList::ImportMusicXmlUpdate(tImportMusicXmlProcessType aType, int32_t aValue)
{
  // Each import step goes to its handler; a process type not listed here does nothing.
  switch (aType) {
    case tImportMusicXmlProcessType::impParsed: DynamicsUpdate(); break;
    case tImportMusicXmlProcessType::impPickupRests: ApplyPickupRests(aValue); break;
    case tImportMusicXmlProcessType::impSorted: ApplyAccentuation(); break;
  }
}

void tVoiceItemDynamicsList::Assign(const tVoiceGenericItem* aSourceVoiceGenericItem)
{
  const auto* source = dynamic_cast<const tVoiceItemDynamicsList*>(aSourceVoiceGenericItem);
  if (!source) {
    kvWarnInternal(QStringLiteral("tVoiceItemDynamicsList.Assign: SourceVoiceGenericItem not tVoiceItemDynamicsList"));
    return;
  }
  // With dynamics hidden, the copy is skipped and this list keeps its items.
  if (!ShowDynamics())
    return;
  fVoiceDynamicsList->Assign(source->VoiceDynamicsList());
  UpdateStaveLines();
}

void tVoiceItemDynamicsList::AssignRange(const tVoiceGenericItem* aSourceVoiceGenericItem,
                                         const tNotePosition& aPositionStart, const tNotePosition& aPositionEnd,
                                         tAssignMode aAssignMode)
{
  tVoiceStaff* voice = VoiceOrWarn("AssignRange");
  if (!voice)
    return;
  const auto* source = dynamic_cast<const tVoiceItemDynamicsList*>(aSourceVoiceGenericItem);
  if (!source) {
    kvWarnInternal(
        QStringLiteral("tVoiceItemDynamicsList.AssignRange: SourceVoiceGenericItem not tVoiceItemDynamicsList"));
    return;
  }
  if (!ShowDynamics())
    return;
  // The copy works on positions; UpdateNoteIndex then finds the matching notes of this voice
  // again.
  fVoiceDynamicsList->AssignRange(source->VoiceDynamicsList(), aPositionStart, aPositionEnd, voice->GetBarLength(),
                                  aAssignMode);
  UpdateNoteIndex();
  UpdateStaveLines();
}

// ---------------------------------------------------------------------------------------------
// Import steps

void tVoiceItemDynamicsList::DynamicsUpdate()
{
  if (!HasDynamics())
    return;
  tVoiceStaff* voice = VoiceOrWarn("DynamicsUpdate");
  if (!voice)
    return;
  tVoiceDynamicsList& list = *fVoiceDynamicsList;
  const int count = voice->Count();

  // First pass: a start past the last note is pulled back to it; items with a negative start, and
  // changes whose stop is negative or beyond Count(), are deleted. The index is not advanced after
  // a delete, so the item that moves into slot i is checked next. With 10 notes, a start of 12
  // becomes 9, a stop of 10 is kept as "after the last note", and a stop of 11 deletes the change.
  // With no notes, every start becomes -1 and every item is deleted.
  for (int i = 0; i < list.Count();) {
    tVoiceDynamics& item = *list[i];
    if (item.Point.NoteIndex > count - 1)
      item.Point.NoteIndex = count - 1;
    const auto* change = dynamic_cast<const tVoiceDynamicsChange*>(&item);
    if (item.Point.NoteIndex < 0 ||
        (change && (change->PointStop.NoteIndex < 0 || change->PointStop.NoteIndex > count))) {
      list.Delete(i);
      continue;
    }
    ++i;
  }

  // Second pass: every index left is valid, so the positions are rebuilt from the notes.
  for (int i = 0; i < list.Count(); ++i) {
    tVoiceDynamics& item = *list[i];
    item.Point.Position = voice->GetNotePosition(item.Point.NoteIndex);
    auto* change = dynamic_cast<tVoiceDynamicsChange*>(&item);
    if (!change)
      continue;
    int32_t bar;
    if (change->PointStop.NoteIndex == count) {
      // The change ends after the last note: at the first tick after the last bar.
      change->PointStop.NoteIndex = count - 1;
      bar = voice->GetBarCount();
      change->PointStop.Position = tNotePosition::Create(bar, 0);
    } else {
      change->PointStop.Position = voice->GetNotePosition(change->PointStop.NoteIndex);
      bar = voice->GetNoteBarNum(change->PointStop.NoteIndex);
    }
    // Both branches set bar to the bar the stop falls in before it is passed on.
    change->UpdateStopAtBar(bar, -1);
  }
  list.UpdateLines();
}

void tVoiceItemDynamicsList::ApplyPickupRests(int32_t aDuration)
{
  if (!HasDynamics())
    return;
  tVoiceDynamicsList& list = *fVoiceDynamicsList;
  // Only the leading run of items in bar 0 is shifted; the loop stops at the first item in a later
  // bar. With a duration of 480, an item at 0:240 moves to 0:720. A stop is shifted only when it
  // also lies in bar 0.
  for (int i = 0; i < list.Count() && list[i]->Point.Position.BarNum == 0; ++i) {
    tVoiceDynamics& item = *list[i];
    item.Point.Position.PositionInBar += aDuration;
    if (auto* change = dynamic_cast<tVoiceDynamicsChange*>(&item); change && change->PointStop.Position.BarNum == 0)
      change->PointStop.Position.PositionInBar += aDuration;
  }
  // The positions changed, so the note indexes are found again from them.
  UpdateNoteIndex();
}

void tVoiceItemDynamicsList::ApplyAccentuation()
{
  if (!HasDynamics())
    return;
  if (!VoiceOrWarn("ApplyAccentuation"))
    return;
  // Sound dynamics and change markers are refreshed before any velocity is written into the notes.
  UpdateSoundDynamics();
  // An item index of -1 makes this range end at the first item that sets a level, so only the
  // notes before it get cDefaultVelocity.
  ApplyAccentuationRange(0, cDefaultVelocity, -1, false);
  // Markings and changes are applied in list order; accents among the markings are skipped by
  // ApplyAccentuationMarking.
  for (int i = 0; i < fVoiceDynamicsList->Count(); ++i) {
    const tVoiceDynamics* item = fVoiceDynamicsList->Items(i);
    if (dynamic_cast<const tVoiceDynamicsMarking*>(item))
      ApplyAccentuationMarking(i);
    else if (dynamic_cast<const tVoiceDynamicsChange*>(item))
      ApplyAccentuationChange(i);
  }
}

// ---------------------------------------------------------------------------------------------

void tVoiceItemDynamicsList::UpdateNoteIndex()
{
  tVoiceStaff* voice = VoiceOrWarn("UpdateNoteIndex");
  if (!voice || !HasDynamics())
    return;
  const int count = voice->Count();
  const int32_t barLength = voice->GetBarLength();
  int i = 0;
  // The note search resumes at the previous item's note and never moves back, so items must be in
  // position order, and each item's start must lie exactly on a note.
  for (int k = 0; k < fVoiceDynamicsList->Count(); ++k) {
    tVoiceDynamics& item = *fVoiceDynamicsList->Items(k);
    while (i < count && !SamePosition(voice->GetNotePosition(i), item.Point.Position))
      ++i;
    // When no note stands at the position, the old NoteIndex is kept and i stays at count, so
    // every later item is reported as well.
    if (i < count)
      item.Point.NoteIndex = i;
    else
      kvWarnInternal(OSFormat("tVoiceItemDynamicsList.UpdateNoteIndex: Error Note not found Dynamics item:%d %s",
                              {k, item.Point.Position.PrintStr()}));

    auto* change = dynamic_cast<tVoiceDynamicsChange*>(&item);
    if (!change)
      continue;
    const tNotePosition& stop = change->PointStop.Position;
    // A note standing at the stop is the stop note. Only where none does, the stop is found by a
    // note that ends there, or, for a change ending at a bar line, by a note of the bar before it.
    int j = i;
    while (j < count && !SamePosition(voice->GetNotePosition(j), stop))
      ++j;
    if (j >= count) {
      j = i;
      // Without StopAtBar, the stop must lie at the end of its bar (PositionInBar == barLength)
      // and equal the note's end. With StopAtBar, it must be tick 0 of the bar after the note's
      // bar; for example, a stop at 5:0 matches the first note in bar 4.
      auto endsAtStop = [&](int aIndex) {
        if (!change->StopAtBar)
          return stop.PositionInBar == barLength && SamePosition(voice->GetNoteEndPosition(aIndex), stop);
        return SamePosition(tNotePosition::Create(voice->GetNoteBarNum(aIndex) + 1, 0), stop);
      };
      while (j < count && !endsAtStop(j))
        ++j;
    }
    change->PointStop.NoteIndex = j;
    // j == count is accepted only for a change stopping at a bar line, the "after the last note"
    // case kept by DynamicsUpdate. The index is stored even when it is rejected.
    const bool accepted = (j < count) || (j == count && change->StopAtBar);
    if (!accepted)
      kvWarnInternal(OSFormat("tVoiceItemDynamicsList.UpdateNoteIndex: Error Stop Note not found Dynamics item:%d %s",
                              {k, stop.PrintStr()}));
  }
}

void tVoiceItemDynamicsList::SetPosition(tVoiceDynamics* aDynamics)
{
  if (!aDynamics) {
    kvWarnInternal(QStringLiteral("tVoiceItemDynamicsList.SetPosition: Dynamics not assigned"));
    return;
  }
  tVoiceStaff* voice = VoiceOrWarn("SetPosition");
  if (!voice)
    return;
  const int count = voice->Count();
  // The start must be an existing note; otherwise no x is set, not even for a stop.
  if (!ValidNote(*voice, aDynamics->Point.NoteIndex)) {
    kvWarnInternal(OSFormat("tVoiceItemDynamicsList.SetPosition: error Note Index:%d Count:%d",
                            {aDynamics->Point.NoteIndex, count}));
    return;
  }
  aDynamics->Point.SetXPos((*voice)[aDynamics->Point.NoteIndex]->XPos());
  if (auto* change = dynamic_cast<tVoiceDynamicsChange*>(aDynamics)) {
    // A stop after the last note (index Count()) at a bar line gets x 0; any other invalid stop
    // keeps its previous x.
    if (change->PointStop.NoteIndex == count && change->StopAtBar)
      change->PointStop.SetXPos(0);
    else if (ValidNote(*voice, change->PointStop.NoteIndex))
      change->PointStop.SetXPos((*voice)[change->PointStop.NoteIndex]->XPos());
  }
}

void tVoiceItemDynamicsList::UpdateSoundDynamics()
{
  tVoiceStaff* voice = VoiceOrWarn("UpdateSoundDynamics");
  if (!voice || !HasDynamics())
    return;
  fVoiceDynamicsList->UpdateSoundDynamics(voice->GetBarLength());
  fVoiceDynamicsList->UpdateDynamicsChangeMarkers();
}

void tVoiceItemDynamicsList::ApplyAccentuationMarking(int aIndex)
{
  const tVoiceDynamics* marking = fVoiceDynamicsList->Items(aIndex);
  // An accent has no level of its own: the notes after it keep the level in effect.
  if (!marking->HasSoundVelocity(true))
    return;
  // The marking's level runs from its own note up to the next item that sets a level.
  ApplyAccentuationRange(marking->Point.NoteIndex, marking->Point.Velocity, aIndex, false);
}

void tVoiceItemDynamicsList::ApplyAccentuationChange(int aIndex)
{
  tVoiceStaff* voice = VoiceOrWarn("ApplyAccentuationChange");
  if (!voice)
    return;
  const auto* change = dynamic_cast<const tVoiceDynamicsChange*>(fVoiceDynamicsList->Items(aIndex));
  if (!change)
    return;
  const int start = change->Point.NoteIndex;
  if (ValidNote(*voice, start)) {
    const int32_t startTick = voice->GetNoteAbsolutePosition(start);
    // The stop is capped at Count(), so a stop after the last note covers all the remaining notes.
    // The stop note itself is left out of the ramp.
    const int stop = std::min(change->PointStop.NoteIndex, voice->Count());
    for (int k = start; k < stop; ++k) {
      // The offset grows with the ticks from the start note: a VelocityCoef of 0.05 and a note 480
      // ticks after the start give 24.
      const int32_t offset =
          int32_t(std::nearbyint(double(voice->GetNoteAbsolutePosition(k) - startTick) * double(change->VelocityCoef)));
      const tNote& note = *(*voice)[k];
      // Notes above cMaxAccentuation are shifted from their current value and written with
      // override; the others take the change's start velocity plus the offset, without override.
      if (HasOwnVelocity(note))
        ApplyAccentuationNote(k, note.Accentuation() + offset, true);
      else
        ApplyAccentuationNote(k, change->Point.Velocity + offset, false);
    }
  }
  // After the ramp, the stop velocity runs from the stop note to the next item that sets a level.
  // This happens even when the start note is invalid.
  ApplyAccentuationRange(change->PointStop.NoteIndex, change->PointStop.Velocity, aIndex, false);
}

void tVoiceItemDynamicsList::ApplyAccentuationRange(int aFirstNoteIndex, int32_t aVelocity, int aItemIndex,
                                                    bool aOverride)
{
  tVoiceStaff* voice = VoiceOrWarn("ApplyAccentuationRange");
  if (!voice)
    return;
  // The range runs up to the next item that sets a level (accents do not).
  const tVoiceDynamics* next = fVoiceDynamicsList->GetNextSoundVelocityItem(aItemIndex, true);
  // For example, with 20 notes and the next level item at note 8, notes up to 7 are written; with
  // no next item, notes up to 19.
  const int last = next ? std::min(next->Point.NoteIndex - 1, voice->Count() - 1) : voice->Count() - 1;
  const int32_t velocity = LimitVelocity(aVelocity, "ApplyAccentuationRange");
  // A negative first index, such as the -1 of an unknown stop, starts at note 0.
  for (int k = std::max(aFirstNoteIndex, 0); k <= last; ++k)
    ApplyAccentuationNote(k, velocity, aOverride);
}

void tVoiceItemDynamicsList::ApplyAccentuationNote(int aNoteIndex, int32_t aVelocity, bool aOverride)
{
  tVoiceStaff* voice = VoiceOrWarn("ApplyAccentuationNote");
  if (!voice || !ValidNote(*voice, aNoteIndex))
    return;
  const int32_t velocity = LimitVelocity(aVelocity, "ApplyAccentuationNote");
  tNote* note = (*voice)[aNoteIndex];
  // Rests never receive a velocity.
  if (note->IsRest())
    return;
  // Without override, a note is written only while its accentuation is still a metric accent, at
  // or below cMaxAccentuation.
  if (aOverride || !HasOwnVelocity(*note))
    note->SetAccentuation(int8_t(velocity));
}

void tVoiceItemDynamicsList::UpdateStaveLines()
{
  tVoiceStaff* voice = VoiceOrWarn("UpdateStaveLines");
  // The lines are pushed only when the voice has a stave.
  if (voice && voice->HasStave())
    voice->GetStave()->SetDynamicsLines(DynamicsLines());
}
