// tVoiceStaff: life cycle with update counting, settings, note operations in both placement modes,
// positions of notes, bar arithmetic, and links stored as note indexes.

#include "score/uVoices.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "theory/uTimeSignature.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Life cycle

tVoiceStaff::tVoiceStaff(bool aOwnsObjects, tVoiceRole aVoiceRole, const QString& aVoiceName)
    : tVoiceBase(aOwnsObjects, aVoiceRole, aVoiceName)
{
  // A qualified call, so this class's defaults are set even when InitDefaultValues is overridden.
  tVoiceStaff::InitDefaultValues();
}

tVoiceStaff::~tVoiceStaff()
{
  // Turning auto-calculation off first means that a Notify arriving during teardown does not call
  // CalculateStaffProperties; setting it to false does not recalculate.
  SetAutoCalculateEnabled(false);
  fBackwardVoice.reset();
}

void tVoiceStaff::InitDefaultValues()
{
  fVisible = false;
  fAutoCalculateEnabled = true;
  fAutoCalculateBeaming = true;
  fAutoCalculateNotesStave = true;
  fIncludeInStaffRangeCalculations = true;
  fAllowAccentuationCalc = true;
  // Outside any BeginUpdate/EndUpdate pair.
  fBeginUpdateCount = 0;
  fNoteMarking = false;
  fSwing8th = false;
  fSwing16th = false;
  fMute = false;
  fStemDirectionSetting = tStemDirectionSetting::sdAutoFromPitch;
  fStaffDestStave = 0;
  fStaffToneSteps = false;
  fMidiAttackOffset = 0;
  fAllowsPolyphonic = true;
  fIsPolyphonic = false;
  fIsPolyphonicConverted = false;
  fPositionStart.SetInvalid();
  fPositionEnd.SetInvalid();
  fNoteIndexStart = 0;
  // Gives -1 for a voice that has no notes yet.
  fNoteIndexEnd = Count() - 1;
  fNewNotationInputMode = false;
  fSelectedItemIndex = 0;
  fSelectedVoiceEnabled = false;
  fSoloEnabled = false;
}

void tVoiceStaff::Notify(tNote* aNote, tListNotification aAction)
{
  // Every list change, after the base handling, can trigger a full CalculateStaffProperties; group
  // edits between BeginUpdate and EndUpdate so that the final state is recalculated.
  tVoiceBase::Notify(aNote, aAction);
  RecalculateIfEnabled();
}

void tVoiceStaff::RecalculateIfEnabled()
{
  if (GetAutoCalculateEnabled())
    CalculateStaffProperties();
}

void tVoiceStaff::BeginUpdate()
{
  ++fBeginUpdateCount;
}

void tVoiceStaff::EndUpdate()
{
  // The count never goes below zero, so an EndUpdate without a matching BeginUpdate does no harm.
  // Recalculation is tried on each call, nested ones included, and GetAutoCalculateEnabled decides
  // whether it runs.
  if (fBeginUpdateCount > 0)
    --fBeginUpdateCount;
  RecalculateIfEnabled();
}

void tVoiceStaff::SetAutoCalculateEnabled(bool aValue)
{
  // Only a real change acts. Switching on recalculates at once; switching off only stops later
  // recalculations.
  if (aValue == fAutoCalculateEnabled)
    return;
  fAutoCalculateEnabled = aValue;
  if (aValue)
    CalculateStaffProperties();
}

void tVoiceStaff::SetVisible(bool aValue)
{
  if (aValue == fVisible)
    return;
  fVisible = aValue;
  // Beaming and stems are worked out only when the voice becomes visible and has a system and a
  // rhythm; hiding the voice changes nothing else.
  if (aValue && GetAutoCalculateEnabled() && fSystem != nullptr && HasRhythm()) {
    if (fAutoCalculateBeaming)
      CalculateBeaming();
    SetStemDirections();
  }
}

tNote* tVoiceStaff::GetSelectedItem() const
{
  // Items gives null when fSelectedItemIndex is out of range.
  return Items(fSelectedItemIndex);
}

void tVoiceStaff::Clear()
{
  // BeginUpdate and EndUpdate around the clear, so recalculation is tried once after the notes and
  // the backward voice are gone.
  BeginUpdate();
  tVoiceBase::Clear();
  fBackwardVoice.reset();
  EndUpdate();
}

void tVoiceStaff::Assign(const tNoteList* aVoice, tVoiceAssignMethod aAssignMethod)
{
  // Assigning a voice to itself would copy notes that are being changed, so it does nothing.
  if (aVoice == this)
    return;
  BeginUpdate();
  // Staff settings are taken only from another tVoiceStaff; from any other list only the base
  // properties and the notes are taken.
  const auto* source = dynamic_cast<const tVoiceStaff*>(aVoice);
  if (source != nullptr) {
    // The allowance is copied before SetIsPolyphonic, which refuses to set true while polyphony is
    // not allowed.
    fAllowsPolyphonic = source->fAllowsPolyphonic;
    SetIsPolyphonic(source->fIsPolyphonic);
    fIsPolyphonicConverted = source->fIsPolyphonicConverted;
    SetSwing8th(source->fSwing8th);
    fSwing16th = source->fSwing16th;
    fStaffBlockChords = source->fStaffBlockChords;
    SetStemDirectionSetting(source->GetStemDirectionSetting());
    fStaffToneSteps = source->fStaffToneSteps;
    SetStaffDestStave(source->fStaffDestStave);
    fNoteMarking = source->fNoteMarking;
    SetMute(source->fMute);
    SetMidiAttackOffset(source->fMidiAttackOffset);
    fHideNotes = source->fHideNotes;
    SetVisible(source->fVisible);
    fPositionStart = source->fPositionStart;
    fPositionEnd = source->fPositionEnd;
    fNoteIndexStart = source->fNoteIndexStart;
    fNoteIndexEnd = source->fNoteIndexEnd;
  }

  // The notes are copied here rather than by the list, so that every copied link can be pointed
  // at the copy of the note its original points at; links to notes outside the source, or to
  // notes already destroyed, are dropped.
  tVoiceBase::Assign(aVoice, tVoiceAssignMethod::vamPropertiesOnly);
  if (aVoice != nullptr && aAssignMethod == tVoiceAssignMethod::vamCopyNotes) {
    // The copies are appended after any notes already present, so every stored link index is
    // offset by base.
    const int base = Count();
    const tNoteIndexOf indexOf = NoteIndexOf(*aVoice);
    for (const tNote* original : *aVoice)
      tNoteList::Add(CopyNoteWithLinkIndexes(*original, indexOf, base).release());
    for (int i = base; i < Count(); ++i) {
      tNoteLinkList& links = Items(i)->NoteLinkList();
      for (int k = links.Count() - 1; k >= 0; --k) {
        const int32_t index = links[k]->NoteIndex;
        // A link is kept only when its index names a copied note other than the note itself. With
        // base 0 and three copies, a link on note 2 holding index 1 points at Items(1).
        if (index >= base && index < Count() && index != i)
          links[k]->SetNote(Items(index));
        else
          links.Delete(k);
      }
    }
  }

  if (source != nullptr) {
    fInGroupPartType = source->fInGroupPartType;
    // The group part type is copied after the notes and passed on to the voice's stave.
    UpdateStaveInGroupPartType();
  }
  EndUpdate();
}

// ---------------------------------------------------------------------------------------------
// Settings

void tVoiceStaff::SetTimeSignature(tTimeSignature* aValue)
{
  fTimeSignature = aValue;
  // A new time signature changes bar lengths and therefore every absolute position, so the staff
  // is recalculated.
  RecalculateIfEnabled();
}

tStemDirectionSetting tVoiceStaff::GetStemDirectionSetting() const
{
  // The automatic setting gives stems always up on a stave whose clef has no pitch; the stored
  // setting is left unchanged.
  if (fStemDirectionSetting == tStemDirectionSetting::sdAutoFromPitch && fSystem != nullptr) {
    const tStave* stave = fSystem->Items(fStaffDestStave);
    if (stave != nullptr && !IsPitchedClef(stave->ClefType()))
      return tStemDirectionSetting::sdAlwaysUp;
  }
  return fStemDirectionSetting;
}

void tVoiceStaff::SetStemDirectionSetting(tStemDirectionSetting aValue)
{
  if (aValue == fStemDirectionSetting)
    return;
  fStemDirectionSetting = aValue;
  RecalculateIfEnabled();
}

void tVoiceStaff::SetSwing8th(bool aValue)
{
  if (aValue == fSwing8th)
    return;
  fSwing8th = aValue;
  // Swing changes played lengths rather than the notation, so only those lengths are recomputed.
  SetPlayedNoteLengths(true);
}

void tVoiceStaff::SetIsPolyphonic(bool aValue)
{
  // Polyphony cannot be turned on while it is not allowed; the request is reported and ignored.
  if (aValue && !fAllowsPolyphonic) {
    kvAssert(false, "_WARNINTERNAL_tVoiceStaff.SetIsPolyphonic: cannot set IsPolyphonic to true when "
                    "AllowsPolyphonic is false");
    return;
  }
  fIsPolyphonic = aValue;
}

void tVoiceStaff::UpdateStaveInGroupPartType()
{
  using enum tInGroupPartType;
  // Relies on the order of tInGroupPartType: every value from igpBracketStart to igpBraceStop
  // counts as a group part.
  const bool inGroupPart = Ord(fInGroupPartType) >= Ord(igpBracketStart) && Ord(fInGroupPartType) <= Ord(igpBraceStop);
  if (!inGroupPart || fSystem == nullptr)
    return;
  if (tStave* stave = fSystem->Items(fStaffDestStave))
    stave->SetInGroupPartType(fInGroupPartType);
}

// ---------------------------------------------------------------------------------------------
// Note operations

int tVoiceStaff::Add(tNote* aNote)
{
  (void)aNote;
  // Does nothing and returns -1; notes are added through AddNote, InsertNote or the monophonic
  // methods, which call tNoteList directly. The other list overrides below do nothing as well.
  return -1;
}

void tVoiceStaff::Insert(int aIndex, tNote* aNote)
{
  (void)aIndex;
  (void)aNote;
}

void tVoiceStaff::Delete(int aIndex)
{
  (void)aIndex;
}

void tVoiceStaff::DeleteRange(int aIndex, int aCount)
{
  (void)aIndex;
  (void)aCount;
}

tNote* tVoiceStaff::Extract(tNote* aNote)
{
  (void)aNote;
  return nullptr;
}

int tVoiceStaff::Remove(tNote* aNote)
{
  (void)aNote;
  return -1;
}

void tVoiceStaff::CheckPolyphonicMode(bool aPolyphonic, const char* aCallerName)
{
  // A polyphonic operation always allows polyphony from then on.
  if (aPolyphonic) {
    fAllowsPolyphonic = true;
    return;
  }
  // An empty voice drops into monophonic mode without complaint, except that a leftover polyphonic
  // flag is reported and cleared.
  if (Count() == 0) {
    fAllowsPolyphonic = false;
    if (fIsPolyphonic) {
      kvAssert(false, "_WARNINTERNAL_" + OSFormat("%s: warning empty voice IsPolyphonic", {aCallerName}));
      fIsPolyphonic = false;
    }
    return;
  }
  // A monophonic operation on a polyphonic voice is reported, but fIsPolyphonic is left as it is;
  // only the allowance is withdrawn.
  if (fIsPolyphonic)
    kvAssert(false, "_WARNINTERNAL_" + OSFormat("%s: error IsPolyphonic", {aCallerName}));
  if (fAllowsPolyphonic) {
    kvAssert(false, "_WARNINTERNAL_" + OSFormat("%s: warning AllowsPolyphonic", {aCallerName}));
    fAllowsPolyphonic = false;
  }
}

int tVoiceStaff::AddNote(tNote* aNote)
{
  CheckPolyphonicMode(true, "tVoiceStaff.AddNote");
  if (!CheckNote(aNote, "tVoiceStaff.AddNote"))
    return -1;
  return tNoteList::Add(aNote);
}

int tVoiceStaff::InsertNote(int aIndex, tNote* aNote)
{
  CheckPolyphonicMode(true, "tVoiceStaff.InsertNote");
  if (!CheckNote(aNote, "tVoiceStaff.InsertNote"))
    return -1;
  // aIndex equal to Count appends the note at the end.
  if (aIndex < 0 || aIndex > Count()) {
    kvAssert(false, "_WARNINTERNAL_" + OSFormat("tVoiceStaff.InsertNote: aIndex:%d Count:%d", {aIndex, Count()}));
    return -1;
  }
  tNoteList::Insert(aIndex, aNote);
  return aIndex;
}

tNote* tVoiceStaff::ExtractNote(tNote* aNote)
{
  CheckPolyphonicMode(true, "tVoiceStaff.ExtractNote");
  return tNoteList::Extract(aNote);
}

int tVoiceStaff::RemoveNote(tNote* aNote)
{
  CheckPolyphonicMode(true, "tVoiceStaff.RemoveNote");
  return tNoteList::Remove(aNote);
}

void tVoiceStaff::DeleteNote(int aIndex)
{
  CheckPolyphonicMode(true, "tVoiceStaff.DeleteNote");
  if (aIndex < 0 || aIndex >= Count()) {
    kvAssert(false, "_WARNINTERNAL_" + OSFormat("tVoiceStaff.DeleteNote: aIndex:%d Count:%d", {aIndex, Count()}));
    return;
  }
  tNoteList::Delete(aIndex);
}

int32_t tVoiceStaff::GetNoteMonophonicEnd(const tNote* aNote) const
{
  // With no previous note, or an empty voice, the next note starts at 0.
  if (aNote == nullptr || Count() == 0)
    return 0;
  // In block-chord mode a note that is not the last of its chord takes no time, so the next note
  // starts where it starts.
  if (fStaffBlockChords && !aNote->LastInBlockChord())
    return GetNoteAbsolutePosition(aNote);
  return GetNoteEndAbsolutePosition(aNote);
}

int tVoiceStaff::AddMonophonicNote(tNote* aNote)
{
  CheckPolyphonicMode(false, "tVoiceStaff.AddMonophonicNote");
  if (!CheckNote(aNote, "tVoiceStaff.AddMonophonicNote"))
    return -1;
  // The new note starts where the voice's last note ends; Last() of an empty voice leads to
  // position 0.
  SetNoteAbsolutePosition(aNote, GetNoteMonophonicEnd(Last()));
  return tNoteList::Add(aNote);
}

int tVoiceStaff::InsertMonophonicNote(int aIndex, tNote* aNote, bool aUpdateFollowingNotes)
{
  // Inserting at Count is an append, which needs no shifting of later notes.
  if (aIndex == Count())
    return AddMonophonicNote(aNote);
  CheckPolyphonicMode(false, "tVoiceStaff.InsertMonophonicNote");
  if (!CheckNote(aNote, "tVoiceStaff.InsertMonophonicNote"))
    return -1;
  if (aIndex < 0 || aIndex > Count()) {
    kvAssert(false,
             "_WARNINTERNAL_" + OSFormat("tVoiceStaff.InsertMonophonicNote: aIndex:%d Count:%d", {aIndex, Count()}));
    return -1;
  }
  // The start comes from the note before aIndex, not from the note now at aIndex.
  SetNoteAbsolutePosition(aNote, aIndex == 0 ? 0 : GetNoteMonophonicEnd(Items(aIndex - 1)));
  // The notes from aIndex on are shifted before the insert, while they still hold those indexes.
  // Inserting a note of 480 at index 2 moves notes 2 onward by 480, and the new note then takes
  // index 2.
  if (aUpdateFollowingNotes)
    OffsetPositions(aIndex, Count() - 1, aNote->Length());
  tNoteList::Insert(aIndex, aNote);
  return aIndex;
}

tNote* tVoiceStaff::ExtractMonophonicNote(tNote* aNote, bool aUpdateFollowingNotes)
{
  const int index = IndexOf(aNote);
  if (index < 0)
    return nullptr;
  // The notes after the removed one move back by its length, which closes the gap.
  if (aUpdateFollowingNotes)
    OffsetPositions(index + 1, Count() - 1, -aNote->Length());
  return tNoteList::Extract(aNote);
}

int tVoiceStaff::RemoveMonophonicNote(tNote* aNote, bool aUpdateFollowingNotes)
{
  const int index = IndexOf(aNote);
  if (index < 0)
    return -1;
  if (aUpdateFollowingNotes)
    OffsetPositions(index + 1, Count() - 1, -aNote->Length());
  return tNoteList::Remove(aNote);
}

void tVoiceStaff::DeleteMonophonicNote(int aIndex, bool aUpdateFollowingNotes)
{
  const tNote* note = NoteAt(aIndex, "tVoiceStaff.DeleteMonophonicNote");
  if (note == nullptr)
    return;
  if (aUpdateFollowingNotes)
    OffsetPositions(aIndex + 1, Count() - 1, -note->Length());
  tNoteList::Delete(aIndex);
}

void tVoiceStaff::OffsetNoteAbsolutePositions(int aFromIndex, int aToIndex, int32_t aOffset)
{
  CheckPolyphonicMode(false, "tVoiceStaff.OffsetNoteAbsolutePositions");
  OffsetPositions(aFromIndex, aToIndex, aOffset);
}

void tVoiceStaff::OffsetPositions(int aFromIndex, int aToIndex, int32_t aOffset)
{
  // The range is clipped to the list, so out-of-range bounds are allowed.
  const int to = std::min(aToIndex, Count() - 1);
  for (int i = std::max(aFromIndex, 0); i <= to; ++i)
    SetNoteAbsolutePosition(Items(i), GetNoteAbsolutePosition(Items(i)) + aOffset);
}

// ---------------------------------------------------------------------------------------------
// Positions of one note

tNote* tVoiceStaff::NoteAt(int aIndex, const char* aCaller) const
{
  tNote* note = Items(aIndex);
  if (note == nullptr)
    kvAssert(false, "_WARNINTERNAL_" + OSFormat("%s: error Index:%d Count:%d", {aCaller, aIndex, Count()}));
  return note;
}

bool tVoiceStaff::CheckNote(const tNote* aNote, const char* aCaller)
{
  if (aNote != nullptr)
    return true;
  kvAssert(false, "_WARNINTERNAL_" + OSFormat("%s: aNote not assigned", {aCaller}));
  return false;
}

tNotePosition tVoiceStaff::GetNotePosition(const tNote* aNote) const
{
  if (!CheckNote(aNote, "tVoiceStaff.GetNotePosition"))
    return tNotePosition::Invalid();
  return tNotePosition{aNote->BarNum(), aNote->PositionInBar(), tNotePosition::cNotABeat};
}

tNotePosition tVoiceStaff::GetNotePosition(int aIndex) const
{
  const tNote* note = NoteAt(aIndex, "tVoiceStaff.GetNotePosition");
  return note != nullptr ? GetNotePosition(note) : tNotePosition::Invalid();
}

tNotePosition tVoiceStaff::GetNoteEndPosition(const tNote* aNote) const
{
  if (!CheckNote(aNote, "tVoiceStaff.GetNoteEndPosition"))
    return tNotePosition::Invalid();
  return tNotePosition{aNote->BarNum(), aNote->PositionInBar() + aNote->Length(), tNotePosition::cNotABeat};
}

tNotePosition tVoiceStaff::GetNoteEndPosition(int aIndex) const
{
  const tNote* note = NoteAt(aIndex, "tVoiceStaff.GetNoteEndPosition");
  return note != nullptr ? GetNoteEndPosition(note) : tNotePosition::Invalid();
}

int32_t tVoiceStaff::GetNoteBarNum(const tNote* aNote) const
{
  return CheckNote(aNote, "tVoiceStaff.GetNoteBarNum") ? aNote->BarNum() : 0;
}

int32_t tVoiceStaff::GetNoteBarNum(int aIndex) const
{
  const tNote* note = NoteAt(aIndex, "tVoiceStaff.GetNoteBarNum");
  return note != nullptr ? note->BarNum() : -1;
}

void tVoiceStaff::SetNoteBarNum(tNote* aNote, int32_t aValue)
{
  if (CheckNote(aNote, "tVoiceStaff.SetNoteBarNum"))
    aNote->SetBarNum(aValue);
}

void tVoiceStaff::SetNoteBarNum(int aIndex, int32_t aValue)
{
  if (tNote* note = NoteAt(aIndex, "tVoiceStaff.SetNoteBarNum"))
    note->SetBarNum(aValue);
}

int32_t tVoiceStaff::GetNotePositionInBar(const tNote* aNote) const
{
  return CheckNote(aNote, "tVoiceStaff.GetNotePositionInBar") ? aNote->PositionInBar() : 0;
}

int32_t tVoiceStaff::GetNotePositionInBar(int aIndex) const
{
  const tNote* note = NoteAt(aIndex, "tVoiceStaff.GetNotePositionInBar");
  return note != nullptr ? note->PositionInBar() : -1;
}

void tVoiceStaff::SetNotePositionInBar(tNote* aNote, int32_t aValue)
{
  if (CheckNote(aNote, "tVoiceStaff.SetNotePositionInBar"))
    aNote->SetPositionInBar(aValue);
}

void tVoiceStaff::SetNotePositionInBar(int aIndex, int32_t aValue)
{
  if (tNote* note = NoteAt(aIndex, "tVoiceStaff.SetNotePositionInBar"))
    note->SetPositionInBar(aValue);
}

int32_t tVoiceStaff::GetNoteEndPositionInBar(const tNote* aNote) const
{
  return CheckNote(aNote, "tVoiceStaff.GetNoteEndPositionInBar") ? aNote->PositionInBar() + aNote->Length() : 0;
}

int32_t tVoiceStaff::GetNoteEndPositionInBar(int aIndex) const
{
  const tNote* note = NoteAt(aIndex, "tVoiceStaff.GetNoteEndPositionInBar");
  return note != nullptr ? GetNoteEndPositionInBar(note) : -1;
}

int32_t tVoiceStaff::GetNoteAbsolutePosition(const tNote* aNote) const
{
  if (!CheckNote(aNote, "tVoiceStaff.GetNoteAbsolutePosition"))
    return 0;
  // A missing or zero bar length is reported and gives 0 rather than a division fault in the
  // setter.
  const int32_t barLength = GetBarLength();
  if (barLength <= 0) {
    kvAssert(false, "_WARNINTERNAL_" + OSFormat("tVoiceStaff.GetNoteAbsolutePosition: BarLength:%d", {barLength}));
    return 0;
  }
  // With a bar length of 1920, bar 2 at 480 gives 2 * 1920 + 480 = 4320.
  return aNote->BarNum() * barLength + aNote->PositionInBar();
}

int32_t tVoiceStaff::GetNoteAbsolutePosition(int aIndex) const
{
  const tNote* note = NoteAt(aIndex, "tVoiceStaff.GetNoteAbsolutePosition");
  return note != nullptr ? GetNoteAbsolutePosition(note) : -1;
}

void tVoiceStaff::SetNoteAbsolutePosition(tNote* aNote, int32_t aValue)
{
  if (!CheckNote(aNote, "tVoiceStaff.SetNoteAbsolutePosition"))
    return;
  const int32_t barLength = GetBarLength();
  if (barLength <= 0) {
    kvAssert(false, "_WARNINTERNAL_" + OSFormat("tVoiceStaff.SetNoteAbsolutePosition: BarLength:%d", {barLength}));
    return;
  }
  // Inverse of GetNoteAbsolutePosition: 4320 with a bar length of 1920 gives bar 2 and position
  // 480.
  aNote->SetBarNum(aValue / barLength);
  aNote->SetPositionInBar(aValue % barLength);
}

void tVoiceStaff::SetNoteAbsolutePosition(int aIndex, int32_t aValue)
{
  if (tNote* note = NoteAt(aIndex, "tVoiceStaff.SetNoteAbsolutePosition"))
    SetNoteAbsolutePosition(note, aValue);
}

int32_t tVoiceStaff::GetNoteEndAbsolutePosition(const tNote* aNote) const
{
  if (!CheckNote(aNote, "tVoiceStaff.GetNoteEndAbsolutePosition"))
    return 0;
  return GetNoteAbsolutePosition(aNote) + aNote->Length();
}

int32_t tVoiceStaff::GetNoteEndAbsolutePosition(int aIndex) const
{
  const tNote* note = NoteAt(aIndex, "tVoiceStaff.GetNoteEndAbsolutePosition");
  return note != nullptr ? GetNoteEndAbsolutePosition(note) : -1;
}

void tVoiceStaff::SetNotePosition(tNote* aNote, const tNotePosition& aValue)
{
  if (!CheckNote(aNote, "tVoiceStaff.SetNotePosition"))
    return;
  aNote->SetBarNum(aValue.BarNum);
  aNote->SetPositionInBar(aValue.PositionInBar);
}

void tVoiceStaff::SetNotePosition(int aIndex, const tNotePosition& aValue)
{
  if (tNote* note = NoteAt(aIndex, "tVoiceStaff.SetNotePosition"))
    SetNotePosition(note, aValue);
}

int32_t tVoiceStaff::GetNotePlayedOffset(const tNote* aNote) const
{
  return CheckNote(aNote, "tVoiceStaff.GetNotePlayedOffset") ? aNote->PlayedOffset() : 0;
}

int32_t tVoiceStaff::GetNotePlayedOffset(int aIndex) const
{
  const tNote* note = NoteAt(aIndex, "tVoiceStaff.GetNotePlayedOffset");
  return note != nullptr ? note->PlayedOffset() : -1;
}

void tVoiceStaff::SetNotePlayedOffset(tNote* aNote, int32_t aValue)
{
  if (CheckNote(aNote, "tVoiceStaff.SetNotePlayedOffset"))
    aNote->SetPlayedOffset(aValue);
}

void tVoiceStaff::SetNotePlayedOffset(int aIndex, int32_t aValue)
{
  if (tNote* note = NoteAt(aIndex, "tVoiceStaff.SetNotePlayedOffset"))
    note->SetPlayedOffset(aValue);
}

int32_t tVoiceStaff::GetNoteAbsolutePlayedPosition(const tNote* aNote) const
{
  if (!CheckNote(aNote, "tVoiceStaff.GetNoteAbsolutePlayedPosition"))
    return 0;
  return GetNoteAbsolutePosition(aNote) + aNote->PlayedOffset();
}

int32_t tVoiceStaff::GetNoteAbsolutePlayedPosition(int aIndex) const
{
  const tNote* note = NoteAt(aIndex, "tVoiceStaff.GetNoteAbsolutePlayedPosition");
  return note != nullptr ? GetNoteAbsolutePlayedPosition(note) : -1;
}

int32_t tVoiceStaff::GetNoteTotalLength(const tNote* aNote) const
{
  if (!CheckNote(aNote, "tVoiceStaff.GetNoteTotalLength"))
    return 0;
  int32_t result = aNote->Length();
  // A chain is at most as long as the voice; a broken chain that loops ends there.
  const tNote* next = aNote->NoteLinkList().TiedNextNote();
  // The walk is capped at Count steps and stops if it returns to the first note, so a looping tie
  // chain still ends.
  for (int steps = 0; next != nullptr && next != aNote && steps < Count(); ++steps) {
    // The walk stops at a note that fails tNote::IsSaneNote; the length found so far is returned.
    if (!tNote::IsSaneNote(next))
      break;
    result += next->Length();
    next = next->NoteLinkList().TiedNextNote();
  }
  return result;
}

int32_t tVoiceStaff::GetNoteTotalLength(int aIndex) const
{
  const tNote* note = NoteAt(aIndex, "tVoiceStaff.GetNoteTotalLength");
  return note != nullptr ? GetNoteTotalLength(note) : -1;
}

bool tVoiceStaff::GetNoteIsTied(const tNote* aNote) const
{
  if (!CheckNote(aNote, "tVoiceStaff.GetNoteIsTied"))
    return false;
  const tNote* previous = aNote->NoteLinkList().TiedPrevNote();
  // A note counts as tied only when the note it is tied from is in this voice and is not a rest.
  return previous != nullptr && IndexOf(previous) >= 0 && !previous->IsRest();
}

bool tVoiceStaff::GetNoteIsTied(int aIndex) const
{
  const tNote* note = NoteAt(aIndex, "tVoiceStaff.GetNoteIsTied");
  return note != nullptr && GetNoteIsTied(note);
}

// ---------------------------------------------------------------------------------------------
// Bars

int32_t tVoiceStaff::GetBarLength() const
{
  if (fTimeSignature == nullptr) {
    kvAssert(false, "_WARNINTERNAL_tVoiceStaff.GetBarLength: TimeSignature not assigned");
    return 0;
  }
  return fTimeSignature->BarLength();
}

int32_t tVoiceStaff::GetBarCount() const
{
  // Relies on the notes being in bar order: the last note's bar plus one. Bars are counted from 0.
  return Count() == 0 ? 0 : Last()->BarNum() + 1;
}

int32_t tVoiceStaff::GetAbsolutePosition(int32_t aBarNum, int32_t aPositionInBar) const
{
  return aPositionInBar + aBarNum * GetBarLength();
}

int32_t tVoiceStaff::GetBarNumAbsolutePosition(int32_t aBarNum) const
{
  return aBarNum * GetBarLength();
}

int32_t tVoiceStaff::GetBarNumEndAbsolutePosition(int32_t aBarNum) const
{
  return (aBarNum + 1) * GetBarLength();
}

int32_t tVoiceStaff::GetVoiceEndAbsolutePosition() const
{
  // The end of the last bar, even when that bar is not full.
  return Count() == 0 ? 0 : GetBarNumEndAbsolutePosition(GetBarCount() - 1);
}

bool tVoiceStaff::HasRhythm() const
{
  return fTimeSignature != nullptr && fTimeSignature->HasRhythm();
}

bool tVoiceStaff::GetBelongsToVoiceList() const
{
  // A key without a time signature is reported as a conflict; only the time signature decides the
  // answer.
  if (fTimeSignature == nullptr && fKey != nullptr)
    kvAssert(false, "_WARNINTERNAL_tVoiceStaff.GetBelongsToVoiceList: TimeSignature/Key conflict");
  return fTimeSignature != nullptr;
}

int tVoiceStaff::FirstNoteIndexInBar(int32_t aBarNum, int aStartIndex) const
{
  int i = std::max(aStartIndex, 0);
  while (i < Count() && Items(i)->BarNum() < aBarNum)
    ++i;
  return (i < Count() && Items(i)->BarNum() == aBarNum) ? i : -1;
}

tNote* tVoiceStaff::FirstNoteInBar(int32_t aBarNum, int aStartIndex) const
{
  return Items(FirstNoteIndexInBar(aBarNum, aStartIndex));
}

int tVoiceStaff::LastNoteIndexInBar(int32_t aBarNum, int aStartIndex) const
{
  int i = FirstNoteIndexInBar(aBarNum, aStartIndex);
  if (i < 0)
    return -1;
  while (i + 1 < Count() && Items(i + 1)->BarNum() == aBarNum)
    ++i;
  return i;
}

tNote* tVoiceStaff::LastNoteInBar(int32_t aBarNum, int aStartIndex) const
{
  return Items(LastNoteIndexInBar(aBarNum, aStartIndex));
}

int32_t tVoiceStaff::GetBarTimeLeft(int aFirstIndex, int aLastIndex, tNotesFilterOut aFilter) const
{
  if (fIsPolyphonic)
    kvAssert(false, "_WARNINTERNAL_tVoiceStaff.GetBarTimeLeft: Polyphonic is not supported");
  // Starts from a full bar and subtracts each note that the filter keeps. With a bar of 1920 and
  // notes of 480 and 480, 960 is left; an empty range leaves the whole bar.
  int32_t result = GetBarLength();
  if (aFirstIndex < 0 || aLastIndex < aFirstIndex)
    return result;
  const int last = std::min(aLastIndex, Count() - 1);
  for (int i = aFirstIndex; i <= last; ++i)
    if (!NoteFilteredOut(*Items(i), aFilter))
      result -= Items(i)->Length();
  return result;
}

int32_t tVoiceStaff::GetBarTimeLeft(int32_t aBarNum, int aStartIndex, int& aLastIndex, tNotesFilterOut aFilter) const
{
  const int first = FirstNoteIndexInBar(aBarNum, aStartIndex);
  // When the bar has no notes, LastNoteIndexInBar also answers -1, so the whole bar is reported as
  // free.
  aLastIndex = LastNoteIndexInBar(aBarNum, first < 0 ? aStartIndex : first);
  return GetBarTimeLeft(first, aLastIndex, aFilter);
}

int32_t tVoiceStaff::GetBarTimeLeftPolyphonic(int32_t aBarNum, tNotesFilterOut aFilter) const
{
  if (!fIsPolyphonic)
    kvAssert(false, "_WARNINTERNAL_tVoiceStaff.GetBarTimeLeftPolyphonic: Polyphonic = false");
  if (aFilter != tNotesFilterOut::nfoOff)
    kvAssert(false, "_WARNINTERNAL_tVoiceStaff.GetBarTimeLeftPolyphonic: Filter <> nfoOff");
  // Overlapping notes are not added up; the time left is measured from the furthest end of any
  // note in the bar.
  int32_t end = 0;
  for (const tNote* note : *this)
    if (note->BarNum() == aBarNum)
      end = std::max(end, note->PositionInBar() + note->Length());
  return GetBarLength() - end;
}

int32_t tVoiceStaff::GetBarTimeLeft(int32_t aBarNum, tNotesFilterOut aFilter) const
{
  if (fIsPolyphonic)
    return GetBarTimeLeftPolyphonic(aBarNum, aFilter);
  int last = -1;
  return GetBarTimeLeft(aBarNum, 0, last, aFilter);
}

bool tVoiceStaff::IsLastBarComplete() const
{
  return Count() == 0 || GetBarTimeLeft(Last()->BarNum(), tNotesFilterOut::nfoOff) == 0;
}

bool tVoiceStaff::ConformsToTimeSignature() const
{
  if (Count() == 0 || !HasRhythm())
    return true;
  const int32_t barLength = GetBarLength();
  int32_t sum = 0;
  // Reset for each note, so the result is true only when the last note closes a bar exactly. With
  // a bar of 1920, notes of 960, 960 and 960 leave 960 at the end, which gives false.
  bool restarted = false;
  for (const tNote* note : *this) {
    sum += note->Length();
    restarted = false;
    if (sum == barLength) {
      sum = 0;
      restarted = true;
    } else if (sum > barLength) {
      return false;
    }
  }
  return restarted;
}

// ---------------------------------------------------------------------------------------------
// Links as note indexes

void tVoiceStaff::UpdateNoteIndexes()
{
  // Stores each note's list index in the note, for the link list to read.
  for (int i = 0; i < Count(); ++i)
    Items(i)->SetNoteIndex(i);
}

void tVoiceStaff::NotePointersToIndexes()
{
  UpdateNoteIndexes();
  // The notes get their own indexes first, so each link list can store the index of the note it
  // points at.
  for (tNote* note : *this)
    note->NoteLinkList().UpdateNoteIndexes();
}

tVoiceStaff::tNoteIndexOf tVoiceStaff::NoteIndexOf(const tNoteList& aList)
{
  tNoteIndexOf result;
  // emplace keeps the first index when the same pointer appears twice.
  for (int k = 0; k < aList.Count(); ++k)
    result.emplace(aList.Items(k), k);
  return result;
}

std::unique_ptr<tNote> tVoiceStaff::CopyNoteWithLinkIndexes(const tNote& aOriginal, const tNoteIndexOf& aIndexOf,
                                                            int aIndexBase)
{
  std::unique_ptr<tNote> copy = tNote::CreateFrom(aOriginal);
  const tNoteLinkList& from = aOriginal.NoteLinkList();
  tNoteLinkList& to = copy->NoteLinkList();
  // Links are matched by position: link l of the copy is taken to be the copy of link l of the
  // original.
  for (int l = 0; l < to.Count() && l < from.Count(); ++l) {
    // Links to destroyed notes, or to notes outside aIndexOf, get index -1, which Assign then
    // drops.
    const auto found = from[l]->NoteDestroyed ? aIndexOf.end() : aIndexOf.find(from[l]->Note());
    to[l]->NoteIndex = found != aIndexOf.end() ? aIndexBase + found->second : -1;
  }
  return copy;
}

void tVoiceStaff::NoteIndexesToPointers()
{
  for (int k = 0; k < Count(); ++k) {
    tNoteLinkList& links = Items(k)->NoteLinkList();
    // Walks backwards, so deleting link j does not move links that have not been visited yet.
    for (int j = links.Count() - 1; j >= 0; --j) {
      tNoteLink* link = links[j];
      // The pointer is cleared first, so a link that turns out to be invalid is never left
      // pointing at an old note.
      link->SetNote(nullptr);
      const int32_t index = link->NoteIndex;
      // A stop link must point at an earlier note and a start link at a later note in this voice;
      // any other link, or one whose note was destroyed, is deleted.
      const bool valid =
          !link->NoteDestroyed && ((link->LinkMode() == tNoteLinkMode::tsmStop && index >= 0 && index < k) ||
                                   (link->LinkMode() == tNoteLinkMode::tsmStart && index > k && index < Count()));
      if (valid)
        link->SetNote(Items(index));
      else
        links.Delete(j);
    }
  }
}
