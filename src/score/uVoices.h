#pragma once
// Voices of a score.
//
// tVoiceBase is a note list with what every voice carries: its role in a question, a name and a
// process-wide id, how it sounds (MIDI profile and program), its partner voices, an optional
// pitch sort, and read-only queries for generators and evaluators (counts, first tone, range,
// identical intervals, a hash of the note sequence).
//
// tVoiceStaff is a voice placed on a staff: every note stands at a bar and a position in the bar
// (ticks, a quarter note is 1680), and the voice shares the score's time signature (bar length),
// key and system of staves (not owned). Notes enter and leave it only through its own note
// operations, in one of two placement modes: monophonic (each note starts where the previous one
// ends) or polyphonic (notes are placed freely). After every change the derived staff properties
// (bar lines, beams, stems, played lengths, accents, note staves) are recalculated while automatic
// calculation is enabled; code that changes several notes wraps the changes in BeginUpdate and
// EndUpdate, and the outermost EndUpdate recalculates once.
//
// Checks report internal warnings and carry on with a stated fallback: position and index queries
// answer -1, an invalid position, nullptr or an empty list instead of raising.
//
// Implementation files: uVoices_Base.cpp (tVoiceBase), uVoices_Staff.cpp (life cycle, settings,
// note operations, positions and bars), uVoices_Query.cpp (notes at positions, passages,
// selection, staves, titles), uVoices_Calc.cpp (the recalculation of staff properties).

#include "foundation/uEnum.h"
#include "score/uSheet.h"
#include "theory/uExSetupDataV6.h"
#include "theory/uExSetupDataV8.h"
#include "theory/uNote.h"
#include "theory/uNoteList.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class tChordDefinitionBase;
class tKey;
class tTimeSignature;
class tVoiceEdit;
struct tVoiceFileV6;
class QIODevice;

// ---------------------------------------------------------------------------------------------
// Enumerations (ordinals are stored codes)

enum class tVoiceRole : uint8_t { vrNone, vrQuestion, vrAnswer, vrResult, vrHarmony, vrAccompany, vrStandalone };
KV_ENUM_LAST(tVoiceRole, vrStandalone)

// vmpVoicesOwn: the voice's own program (MidiInstrument).
enum class tVoiceMidiProfile : uint8_t { vmpNotSet, vmpVoicesOwn, vmpPrimary, vmpClap, vmpChords };
KV_ENUM_LAST(tVoiceMidiProfile, vmpChords)

// The notes a count or a sum leaves out.
enum class tNotesFilterOut : uint8_t { nfoOff, nfoGrayedRestRemovable, nfoGrayedRest, nfoGrayed, nfoRest };
KV_ENUM_LAST(tNotesFilterOut, nfoRest)

enum class tVoiceTitleEnum : uint8_t { vtNoTitle, vtCustom, vtMelody, vtSoprano, vtAlto, vtTenor, vtBass };
KV_ENUM_LAST(tVoiceTitleEnum, vtBass)

// The name of a role in reports: "None", "Question", "Answer", "Result", "Harmony", "Accompany",
// "Stdalone".
QString VoiceRoleName(tVoiceRole aRole);

// True when aFilter leaves the note out.
bool NoteFilteredOut(const tNote& aNote, tNotesFilterOut aFilter);

// ---------------------------------------------------------------------------------------------

class tVoiceBase : public tNoteList
{
public:
  // An empty voice (owning its notes when aOwnsObjects) with the next process-wide id.
  tVoiceBase(bool aOwnsObjects, tVoiceRole aVoiceRole, const QString& aVoiceName);
  ~tVoiceBase() override;

  // Liveness: true while aVoice points at a voice that has not been destroyed; defined for any
  // pointer value.
  static bool IsSaneVoice(const tVoiceBase* aVoice);
  bool IsSane() const { return IsSaneVoice(this); }

  // Sorts the voice when it keeps its notes sorted and a note was added (unless it is dragged).
  void Notify(tNote* aNote, tListNotification aAction) override;
  // The note-list copy, then (from a voice) sort order, limited-playback flag, MIDI profile and,
  // when above 0, the id. Role, name, program and related voices are not copied.
  void Assign(const tNoteList* aVoice, tVoiceAssignMethod aAssignMethod) override;
  // Exchange sort of the range by tone, then string (both descending with SortDescending); in a
  // voice whose sort keeps the times (SortKeepsTimes) by time first (bar, then place in the bar,
  // always ascending), so only the tones of one time change places. Equal notes are never
  // swapped. True when any pair was swapped.
  virtual bool SortRange(int aFromIndex, int aToIndex);
  // True when the notes' times are their own (not their places in the list), so a sort keeps
  // them: a plain voice's times are what was set on its notes.
  virtual bool SortKeepsTimes() const { return true; }
  // aFirstIsLast False: the first tone above 0; True: the last note's tone (-1 for a rest); -1 for
  // an empty voice.
  virtual int GetFirstTone(bool aFirstIsLast) const;
  // The class name, for diagnostics.
  virtual QString ClassName() const { return QStringLiteral("tVoiceBase"); }

  // A note made from the basic form with the value nvWhole, appended; returns it.
  tNote* AddBasicNote(const tBasicNote& aNote);
  tNote* AddBasicNote(const tBasicNoteV5& aNote);

  bool Sorted() const { return fSorted; }
  // Turning it on sorts the whole voice.
  void SetSorted(bool aValue);
  bool SortDescending() const { return fSortDescending; }
  void SetSortDescending(bool aValue) { fSortDescending = aValue; }
  bool IncludeInLimited() const { return fIncludeInLimited; }
  void SetIncludeInLimited(bool aValue) { fIncludeInLimited = aValue; }
  int8_t MidiInstrument() const { return fMidiInstrument; }
  void SetMidiInstrument(int8_t aValue) { fMidiInstrument = aValue; }
  tVoiceMidiProfile MidiProfile() const { return fMidiProfile; }
  void SetMidiProfile(tVoiceMidiProfile aValue) { fMidiProfile = aValue; }
  tVoiceRole VoiceRole() const { return fVoiceRole; }
  const QString& VoiceName() const { return fVoiceName; }
  // Names a voice after the fact (diagnostics name unnamed voices by their index).
  void SetVoiceName(const QString& aValue) { fVoiceName = aValue; }
  int32_t VoiceId() const { return fVoiceId; }
  // Takes an id from elsewhere; the process-wide counter moves past it.
  void SetVoiceId(int32_t aValue);
  // The one-byte id of a newer voice record: stored as it is; the id counter does not move.
  void SetVoiceIdFromRecord(int32_t aValue) { fVoiceId = aValue; }
  // The role read from a voice record.
  void SetVoiceRole(tVoiceRole aValue) { fVoiceRole = aValue; }

  bool GetIsQuestionVoice() const { return fVoiceRole == tVoiceRole::vrQuestion; }
  bool GetIsAnswerVoice() const { return fVoiceRole == tVoiceRole::vrAnswer; }
  bool GetIsResultVoice() const { return fVoiceRole == tVoiceRole::vrResult; }
  bool GetIsAccompanyVoice() const { return fVoiceRole == tVoiceRole::vrAccompany; }

  // Partner voices; not owned.
  tVoiceBase* RelatedVoice() const { return fRelatedVoice; }
  tVoiceBase* RelatedResultVoice() const { return fRelatedResultVoice; }
  // This voice and aVoice point at each other.
  void SetRelatedVoices(tVoiceBase* aVoice);
  // This voice's result voice is aVoice, whose partner is this voice; roles other than
  // question or answer and result are reported.
  void SetRelatedResultVoices(tVoiceBase* aVoice);

  // Sum of the note lengths from aFromIndex to aToIndex (clamped to the voice).
  int32_t GetTotalDuration(int aFromIndex, int aToIndex) const;
  bool CheckCount(int aMinimumCount, tNotesFilterOut aFilter) const;
  bool CheckNonRestCount(int aMinimumCount) const { return CheckCount(aMinimumCount, tNotesFilterOut::nfoRest); }
  bool CheckNonGrayedCount(int aMinimumCount) const { return CheckCount(aMinimumCount, tNotesFilterOut::nfoGrayed); }
  int GetFirstNonRestAndNonGrayedIndex(bool aRestAllowed, bool aGrayedNotesAllowed) const;
  bool ContainsNotes(bool aGrayedNotesAllowed) const
  {
    return GetFirstNonRestAndNonGrayedIndex(false, aGrayedNotesAllowed) >= 0;
  }
  int GetFirstNonRestIndex() const { return GetFirstNonRestAndNonGrayedIndex(false, true); }
  int GetFirstNonGrayedIndex() const { return GetFirstNonRestAndNonGrayedIndex(true, false); }
  // Among the notes with a tone above 0; both -1 when there is none.
  void GetHighestAndLowestTone(int& aHigh, int& aLow) const;
  tPitchRangeFileV6 GetHighestAndLowestTone() const;
  int GetLowestTone() const;
  // The number of neighbour intervals equal to those of the definition (read from the voice's end
  // backwards when aReversedOrder).
  int GetIdenticalIntervals(const tChordDefinitionBase& aChordDefinition, bool aReversedOrder) const;
  // Positions where the two voices' tones have the same pitch class, and where their chord
  // qualities are equal.
  void GetIdenticalChordQuality(const tVoiceBase& aVoice, int& aPitchCount, int& aQualityCount) const;
  int GetNumberOfPreselectedNotes() const;
  int GetNonPreSelectedCount() const { return Count() - GetNumberOfPreselectedNotes(); }
  void SetQuestionRelation(tQuestionRelation aQuestionRelation);
  tQuestionRelation GetQuestionRelation() const;
  // MurmurHash3 of the notes' 32-bit packing; 0 for an empty voice.
  uint32_t GetHash() const;

private:
  bool fSorted = false;
  bool fSortDescending = false;
  bool fIncludeInLimited = false;
  int8_t fMidiInstrument = 0;
  tVoiceMidiProfile fMidiProfile = tVoiceMidiProfile::vmpNotSet;
  tVoiceRole fVoiceRole;
  QString fVoiceName;
  int32_t fVoiceId;
  tVoiceBase* fRelatedVoice = nullptr;
  tVoiceBase* fRelatedResultVoice = nullptr;
};

// ---------------------------------------------------------------------------------------------

class tVoiceStaff : public tVoiceBase
{
public:
  tVoiceStaff(bool aOwnsObjects, tVoiceRole aVoiceRole, const QString& aVoiceName);
  // Calculation is turned off first, so that freeing the notes recalculates nothing.
  ~tVoiceStaff() override;

  QString ClassName() const override { return QStringLiteral("tVoiceStaff"); }

  // The sorting step, then the recalculation when enabled.
  void Notify(tNote* aNote, tListNotification aAction) override;
  // Inside BeginUpdate/EndUpdate: the voice settings of a staff voice source, then the notes with
  // their links pointing at the copies.
  void Assign(const tNoteList* aVoice, tVoiceAssignMethod aAssignMethod) override;
  // Inside BeginUpdate/EndUpdate: empties the voice and frees the backward voice.
  void Clear() override;

  // The generic list operations are inert: notes enter and leave only through the note
  // operations below. Add and Remove answer -1, Extract nullptr.
  int Add(tNote* aNote) override;
  void Insert(int aIndex, tNote* aNote) override;
  void Delete(int aIndex) override;
  void DeleteRange(int aIndex, int aCount) override;
  tNote* Extract(tNote* aNote) override;
  int Remove(tNote* aNote) override;

  // ---- life cycle and settings ----
  virtual void InitDefaultValues();
  virtual void SetMute(bool aValue) { fMute = aValue; }
  virtual void PrepareStaffProperties() {}
  virtual void SetBarProperties();
  virtual void SetAutoCalculateEnabled(bool aValue);
  virtual void SetVisible(bool aValue);
  virtual void SetStaffDestStave(int32_t aValue) { fStaffDestStave = aValue; }
  virtual void SetMidiAttackOffset(int32_t aValue) { fMidiAttackOffset = aValue; }
  virtual bool GetSelectedItemEnabled() const { return fSelectedItemEnabled; }
  virtual void SetSelectedItemEnabled(bool aValue) { fSelectedItemEnabled = aValue; }
  // The note at the selected index; nullptr outside the list.
  virtual tNote* GetSelectedItem() const;
  virtual int GetSelectedItemIndex() const { return fSelectedItemIndex; }
  virtual void SetSelectedItemIndex(int aValue) { fSelectedItemIndex = aValue; }
  virtual bool GetSelectedItemValid() const { return fSelectedItemIndex >= 0 && fSelectedItemIndex < Count(); }
  virtual bool GetSelectedVoiceEnabled() const { return fSelectedVoiceEnabled; }
  virtual void SetSelectedVoiceEnabled(bool aValue) { fSelectedVoiceEnabled = aValue; }
  virtual bool GetSoloEnabled() const { return fSoloEnabled; }
  virtual void SetSoloEnabled(bool aValue) { fSoloEnabled = aValue; }
  virtual void BeginUpdate();
  // The outermost level (or an unmatched call on an enabled voice) recalculates.
  virtual void EndUpdate();
  virtual void CalculateStaffProperties();
  // Moves the selection by up to |aOffset| notes; the signed number of steps taken.
  virtual int ShiftSelectedItem(int aOffset);
  // Lays the notes end to end from position 0 (chord tones of a block-chord voice share one).
  virtual void SetAbsolutePositions();
  // "name [prefix] - contents = ..." for diagnostics; empty for a voice named "unnamed".
  virtual QString AsDebugStr(const QString& aPrefix) const;
  // A view of this voice as an editable voice; nullptr for a plain staff voice.
  virtual tVoiceEdit* AsVoiceEdit() { return nullptr; }
  // A harmony voice never takes part in the sub-bar selection.
  virtual bool IsHarmonyVoice() const { return false; }
  // A staff voice places its notes one after the other in the order of the list
  // (SetAbsolutePositions), so their times say nothing of their tones: sorted, they go by tone
  // alone. Only a voice of block chords keeps its times, the chords in their order and the tones
  // of each chord by tone.
  bool SortKeepsTimes() const override { return fStaffBlockChords; }

  // fAutoCalculateEnabled on and no update pending.
  bool GetAutoCalculateEnabled() const { return fAutoCalculateEnabled && fBeginUpdateCount == 0; }
  int BeginUpdateCount() const { return fBeginUpdateCount; }

  tTimeSignature* TimeSignature() const { return fTimeSignature; }
  // Stores the score's time signature (not owned) and recalculates.
  void SetTimeSignature(tTimeSignature* aValue);
  tKey* Key() const { return fKey; }
  void SetKey(tKey* aValue) { fKey = aValue; }
  tSystem* System() const { return fSystem; }
  void SetSystem(tSystem* aValue) { fSystem = aValue; }

  // The setting in effect: sdAlwaysUp for sdAutoFromPitch on an existing stave without pitch.
  tStemDirectionSetting GetStemDirectionSetting() const;
  tStemDirectionSetting StoredStemDirectionSetting() const { return fStemDirectionSetting; }
  void SetStemDirectionSetting(tStemDirectionSetting aValue);
  bool Swing8th() const { return fSwing8th; }
  // On change: stores and resets the played lengths.
  void SetSwing8th(bool aValue);
  bool Swing16th() const { return fSwing16th; }
  // A plain store (the score container passes its swing on).
  void SetSwing16th(bool aValue) { fSwing16th = aValue; }
  bool GetIsPolyphonic() const { return fIsPolyphonic; }
  // True is refused (reported) while polyphony is not allowed.
  void SetIsPolyphonic(bool aValue);
  bool AllowsPolyphonic() const { return fAllowsPolyphonic; }
  bool GetIsPolyphonicConverted() const { return fIsPolyphonicConverted; }
  void SetIsPolyphonicConverted(bool aValue) { fIsPolyphonicConverted = aValue; }
  tInGroupPartType GetInGroupPartType() const { return fInGroupPartType; }
  void SetInGroupPartType(tInGroupPartType aValue) { fInGroupPartType = aValue; }
  // The voice's stave takes the voice's bracket or brace part, when it has one.
  void UpdateStaveInGroupPartType();

  bool Visible() const { return fVisible; }
  bool Mute() const { return fMute; }
  int32_t StaffDestStave() const { return fStaffDestStave; }
  int32_t MidiAttackOffset() const { return fMidiAttackOffset; }
  bool StaffBlockChords() const { return fStaffBlockChords; }
  void SetStaffBlockChords(bool aValue) { fStaffBlockChords = aValue; }
  bool StaffToneSteps() const { return fStaffToneSteps; }
  void SetStaffToneSteps(bool aValue) { fStaffToneSteps = aValue; }
  bool HideNotes() const { return fHideNotes; }
  void SetHideNotes(bool aValue) { fHideNotes = aValue; }
  bool NoteMarking() const { return fNoteMarking; }
  void SetNoteMarking(bool aValue) { fNoteMarking = aValue; }
  bool AutoCalculateBeaming() const { return fAutoCalculateBeaming; }
  void SetAutoCalculateBeaming(bool aValue) { fAutoCalculateBeaming = aValue; }
  bool AutoCalculateNotesStave() const { return fAutoCalculateNotesStave; }
  void SetAutoCalculateNotesStave(bool aValue) { fAutoCalculateNotesStave = aValue; }
  bool AllowAccentuationCalc() const { return fAllowAccentuationCalc; }
  void SetAllowAccentuationCalc(bool aValue) { fAllowAccentuationCalc = aValue; }
  bool IncludeInStaffRangeCalculations() const { return fIncludeInStaffRangeCalculations; }
  void SetIncludeInStaffRangeCalculations(bool aValue) { fIncludeInStaffRangeCalculations = aValue; }
  bool ShowPickupRests() const { return fShowPickupRests; }
  void SetShowPickupRests(bool aValue) { fShowPickupRests = aValue; }
  bool NewNotationInputMode() const { return fNewNotationInputMode; }
  void SetNewNotationInputMode(bool aValue) { fNewNotationInputMode = aValue; }
  bool IsLeadSheetChordVoice() const { return fIsLeadSheetChordVoice; }
  void SetIsLeadSheetChordVoice(bool aValue) { fIsLeadSheetChordVoice = aValue; }
  tVoiceTitleEnum VoiceTitleEnum() const { return fVoiceTitleEnum; }
  const tNotePosition& PositionStart() const { return fPositionStart; }
  const tNotePosition& PositionEnd() const { return fPositionEnd; }
  int32_t NoteIndexStart() const { return fNoteIndexStart; }
  int32_t NoteIndexEnd() const { return fNoteIndexEnd; }

  // ---- note operations ----
  // Polyphonic: the note keeps the position it has.
  int AddNote(tNote* aNote);
  // aIndex on success, -1 (reported, the note not taken) for an index outside 0..Count.
  int InsertNote(int aIndex, tNote* aNote);
  tNote* ExtractNote(tNote* aNote);
  int RemoveNote(tNote* aNote);
  void DeleteNote(int aIndex);
  // Monophonic: the note is placed at the end of the last note (0 in an empty voice).
  int AddMonophonicNote(tNote* aNote);
  // The note is placed at the end of the note before aIndex; with aUpdateFollowingNotes the
  // following notes move later by its length. aIndex on success, -1 (reported, the note not
  // taken) for an index outside 0..Count.
  int InsertMonophonicNote(int aIndex, tNote* aNote, bool aUpdateFollowingNotes);
  // With aUpdateFollowingNotes the notes after aNote move earlier by its length.
  tNote* ExtractMonophonicNote(tNote* aNote, bool aUpdateFollowingNotes);
  int RemoveMonophonicNote(tNote* aNote, bool aUpdateFollowingNotes);
  void DeleteMonophonicNote(int aIndex, bool aUpdateFollowingNotes);
  void OffsetNoteAbsolutePositions(int aFromIndex, int aToIndex, int32_t aOffset);
  // Where the next note of a monophonic voice starts after aNote.
  int32_t GetNoteMonophonicEnd(const tNote* aNote) const;

  // ---- positions of one note (by note and by index) ----
  tNotePosition GetNotePosition(const tNote* aNote) const;
  tNotePosition GetNotePosition(int aIndex) const;
  tNotePosition GetNoteEndPosition(const tNote* aNote) const;
  tNotePosition GetNoteEndPosition(int aIndex) const;
  int32_t GetNoteBarNum(const tNote* aNote) const;
  int32_t GetNoteBarNum(int aIndex) const;
  void SetNoteBarNum(tNote* aNote, int32_t aValue);
  void SetNoteBarNum(int aIndex, int32_t aValue);
  int32_t GetNotePositionInBar(const tNote* aNote) const;
  int32_t GetNotePositionInBar(int aIndex) const;
  void SetNotePositionInBar(tNote* aNote, int32_t aValue);
  void SetNotePositionInBar(int aIndex, int32_t aValue);
  int32_t GetNoteEndPositionInBar(const tNote* aNote) const;
  int32_t GetNoteEndPositionInBar(int aIndex) const;
  int32_t GetNoteAbsolutePosition(const tNote* aNote) const;
  int32_t GetNoteAbsolutePosition(int aIndex) const;
  void SetNoteAbsolutePosition(tNote* aNote, int32_t aValue);
  void SetNoteAbsolutePosition(int aIndex, int32_t aValue);
  int32_t GetNoteEndAbsolutePosition(const tNote* aNote) const;
  int32_t GetNoteEndAbsolutePosition(int aIndex) const;
  void SetNotePosition(tNote* aNote, const tNotePosition& aValue);
  void SetNotePosition(int aIndex, const tNotePosition& aValue);
  int32_t GetNotePlayedOffset(const tNote* aNote) const;
  int32_t GetNotePlayedOffset(int aIndex) const;
  void SetNotePlayedOffset(tNote* aNote, int32_t aValue);
  void SetNotePlayedOffset(int aIndex, int32_t aValue);
  int32_t GetNoteAbsolutePlayedPosition(const tNote* aNote) const;
  int32_t GetNoteAbsolutePlayedPosition(int aIndex) const;
  // The note's length plus the lengths of the notes it is tied to forward.
  int32_t GetNoteTotalLength(const tNote* aNote) const;
  int32_t GetNoteTotalLength(int aIndex) const;
  // Tied backward from a note of this voice that is not a rest.
  bool GetNoteIsTied(const tNote* aNote) const;
  bool GetNoteIsTied(int aIndex) const;

  // ---- bars ----
  // The time signature's bar length; 0 (reported) without one.
  int32_t GetBarLength() const;
  // Bar of the last note + 1; 0 for an empty voice.
  int32_t GetBarCount() const;
  int32_t GetAbsolutePosition(int32_t aBarNum, int32_t aPositionInBar) const;
  int32_t GetBarNumAbsolutePosition(int32_t aBarNum) const;
  int32_t GetBarNumEndAbsolutePosition(int32_t aBarNum) const;
  int32_t GetVoiceEndAbsolutePosition() const;
  bool HasRhythm() const;
  bool GetBelongsToVoiceList() const;
  int FirstNoteIndexInBar(int32_t aBarNum, int aStartIndex) const;
  tNote* FirstNoteInBar(int32_t aBarNum, int aStartIndex) const;
  int LastNoteIndexInBar(int32_t aBarNum, int aStartIndex) const;
  tNote* LastNoteInBar(int32_t aBarNum, int aStartIndex) const;
  int32_t GetBarTimeLeft(int aFirstIndex, int aLastIndex, tNotesFilterOut aFilter) const;
  int32_t GetBarTimeLeft(int32_t aBarNum, int aStartIndex, int& aLastIndex, tNotesFilterOut aFilter) const;
  int32_t GetBarTimeLeftPolyphonic(int32_t aBarNum, tNotesFilterOut aFilter) const;
  int32_t GetBarTimeLeft(int32_t aBarNum, tNotesFilterOut aFilter) const;
  bool IsLastBarComplete() const;
  // The note lengths fill whole bars (stored positions are not consulted).
  bool ConformsToTimeSignature() const;

  // ---- notes at positions, passages, selection, staves, titles ----
  int FirstNoteIndexAtPosition(const tNotePosition& aPosition) const;
  int LastNoteIndexAtPosition(const tNotePosition& aPosition) const;
  int FirstNoteIndexAfterPosition(const tNotePosition& aPosition) const;
  int LastNoteIndexBeforePosition(const tNotePosition& aPosition) const;
  int GetNoteIndexAtAbsolutePosition(int32_t aValue, bool aOnlyIfStartAtPosition) const;
  int GetFirstNoteIndexAtAbsolutePosition(int32_t aValue) const { return GetNoteIndexAtAbsolutePosition(aValue, true); }
  int GetNumberOfNotesAtNotePosition(int aIndex, bool aIncludeRests) const;
  int GetNumberOfNotesAtNotePosition(const tNote* aNote, bool aIncludeRests) const;
  bool GetNumberOfNotesAtNotePosition(int aIndex, bool aIncludeRests, int& aCount) const;
  bool GetNumberOfNotesAtNotePosition(const tNote* aNote, bool aIncludeRests, int& aCount) const;
  int GetNumberOfNotesAtAbsolutePosition(int32_t aValue, bool aIncludeRests) const;
  bool GetNumberOfNotesAtAbsolutePosition(int32_t aValue, bool aIncludeRests, int& aCount) const;
  int GetLastNoteIndexAtAbsolutePosition(int32_t aValue) const;
  // Always True; aFirstNote -1 and aLastNote -2 when no note starts there.
  bool GetNoteIndexesAtAbsolutePosition(int32_t aValue, int& aFirstNote, int& aLastNote) const;
  std::vector<tNote*> GetNotesAtAbsolutePosition(int32_t aValue) const;
  bool GetNotesInRange(const tNotePosition& aPositionStart, const tNotePosition& aPositionEnd, int& aFirstNoteInBar,
                       int& aLastNoteInBar, int& aFirstNoteInRange, int& aLastNoteInRange) const;
  QString GetNotesInRangeCompareStr(const tNotePosition& aPositionStart, const tNotePosition& aPositionEnd,
                                    bool aRhythmOnly) const;

  bool SetSelectedItemOption(int aIndex, bool aSelected);
  bool ClearSelectedItemsOptions(int aIndexSelected);
  bool UpdateSelectedItemsOptions(int aIndexSelected, int aIndexUnSelected);
  bool IsSubBarEnabled(bool aIncludeInvisibleVoices) const;

  // The stave at the destination index; nullptr (reported) without a system or outside it.
  tStave* GetStave() const;
  bool HasStave() const;
  bool HasPitch() const;
  bool GetIsPercussive() const;
  bool GetIsPercussivePitch() const;

  QString GetTitle() const;
  void SetTitle(const QString& aValue);
  static QString VoiceTitleFromEnum(tVoiceTitleEnum aVoiceTitle);

  tVoiceStaff* GetRelatedVoice() const;
  tVoiceEdit* GetRelatedAnswerVoice() const;
  tVoiceStaff* GetRelatedResultVoice() const;

  tNoteValue GetShortestNoteValue() const;
  bool NotesHaveLabelsBelowStaff() const;

  // ---- staff properties ----
  void CalculateBeaming();
  // Each note's stem direction from the voice's setting: a beamed group shares one, and so do
  // the tones of an unbeamed block chord (SetChordStemDirections).
  virtual void SetStemDirections();
  // Whether the note at aIndex is a further tone of the block chord of the note before it: the
  // voice is drawn as block chords and both notes are tones (no rests) at one position. Beams and
  // stems pass over such a tone, as it shares the chord's.
  bool SameTimeAsBefore(int aIndex) const;
  // Played lengths and offsets (swing); aOverride resets them even without swing.
  void SetPlayedNoteLengths(bool aOverride);
  // Each note's played start time in milliseconds at the tempo.
  void UpdatedPlayedPosition(double aTempoQPM);
  void SetPickupRests();
  void CalculateAccentuation();
  bool HasExplicitAccentuation() const;
  virtual void CalculateNotesStave(const tSystem* aStaves);
  static void SetNotesDestStave(const tNoteList& aVoice, int aDestStaveIndex, bool aAllowStaveShift, bool aGroupOnStave,
                                const tSystem* aStaves);
  static bool GetHighAndLowNotationToneOfVoice(const tNoteList& aVoice, int& aHigh, int& aLow);
  bool GetHighestAndLowestNotationTone(int& aHigh, int& aLow) const;

  // ---- links as note indexes ----
  // Every note's index in the voice.
  void UpdateNoteIndexes();
  // Every link stores the index of its linked note.
  void NotePointersToIndexes();
  // Stored link indexes back to references; links without a valid target are dropped.
  void NoteIndexesToPointers();
  // Each note of aList with its index in the list.
  using tNoteIndexOf = std::unordered_map<const tNote*, int>;
  static tNoteIndexOf NoteIndexOf(const tNoteList& aList);
  // The one way notes are copied with their links: a copy of aOriginal whose links name their
  // linked note by aIndexBase plus its index in aIndexOf, or -1 for a note outside it or one
  // already destroyed. The caller turns the indexes back into references.
  static std::unique_ptr<tNote> CopyNoteWithLinkIndexes(const tNote& aOriginal, const tNoteIndexOf& aIndexOf,
                                                        int aIndexBase);

  // ---- editing operations (uVoices_Edit.cpp) ----
  // Some note starts before the previous one ends; always False for block chords.
  bool CheckIsPolyphonic() const;
  // Removes the overlaps of a voice marked polyphonic (the higher note of a chord survives).
  void ConvertPolyToMonophonic();
  // Exchange sort by absolute position, equal positions by tone.
  void SortByPosition();
  // Re-notates the note at aIndex so that it ends at aNewEndPosition (absolute ticks), with tied
  // continuations where the metre needs them; the number of notes it became, 0 on failure.
  int AdjustNoteEndPosition(int aIndex, int32_t aNewEndPosition, bool aExtendNoteValueAllowed);
  // A copy of the note at aIndex, tied back to it, with the value and type, inserted after it;
  // aIndex moves to the copy.
  void InsertAdditionalTiedNote(int& aIndex, tNoteValue aNoteValue, tNoteType aNoteType);
  void RemoveNoteWithForwardTiedNotes(tNote* aNote);
  void ConvertNoteToRestWithForwardTiedNotes(tNote* aNote, bool aConvertForward);
  void ConvertNoteToRest(tNote* aNote);
  // A new rest, not in the voice.
  std::unique_ptr<tNote> CreateRest(tNoteValue aNoteValue, tNoteType aNoteType, tNoteOptions aNoteOptions) const;
  // Rests that fill aTicksLeftInBar ticks from the end of the note before aIndex; aIndex moves
  // past them. The rests, in order.
  std::vector<tNote*> InsertRests(int& aIndex, int32_t aTicksLeftInBar, tNoteOptions aNoteOptions);
  // Merges runs of rests (outside tuplets) of bar aBarNum (-1 all bars) from aStartIndex (-1 the
  // first note of the bar).
  void ReduceRestNotes(int32_t aBarNum, int aStartIndex);
  void CompleteLastBarWithRests(tNoteOptions aNoteOptions);
  void AddBarsWithRests(int aCount, tNoteOptions aNoteOptions);
  void ConvertRestNotesToPickupRests(int32_t aStartBarNum, int32_t aEndBarNum);
  int GetNumberOfLeadingRests(int32_t aStartBarNum, int32_t aEndBarNum, bool aRequirePermanent) const;
  // The index of the first note that is not a rest.
  int GetFirstNoteIndex() const;
  int GetLeadingBarsWithRests() const;
  // The first sounding note lies in the last beat of its bar.
  bool HasPickupBar() const;
  void CalculatePosInTuplet();
  bool IsTupletEmptyOrGrayed(int aIndex, bool aEmpty) const;
  bool IsTupletEmpty(int aIndex) const;
  bool IsTupletGrayed(int aIndex) const;
  // The plain value a whole tuplet group lasts; nvNotSet for other notes.
  tNoteValue GetTupletNoteValue(int aIndex) const;
  void ConvertEmptyTupletToRest(int& aIndex);
  void Transpose(int aSemiTones);
  void TransposeOctaves(int aOctaveOffset);
  void TransposeToOctave(int aLowestMidiTone);
  // The names of the pitches, separated by three spaces.
  virtual QString GetToneNameList() const;
  // Copies the passage between the two positions of aSource (the whole voice when neither is
  // valid) into this voice, bar numbers relative to the passage.
  virtual void AssignRange(const tVoiceStaff* aSource, const tNotePosition& aPositionStart,
                           const tNotePosition& aPositionEnd, tAssignMode aAssignMode, bool aKeepDestStave);
  // Appends copies of aVoice's notes after this voice's end.
  void AddVoice(const tVoiceStaff* aVoice);
  void CombineVoices(const tVoiceStaff* aVoiceSrcA, const tVoiceStaff* aVoiceSrcB, const QString& aVoiceLabelA,
                     const QString& aVoiceLabelB);
  // Fills aBackwardVoice (this voice's own backward voice when nullptr) for the way back of a
  // scale played up and down.
  void FillBackwardVoice(bool aQuestionIsReversed, tVoiceStaff* aBackwardVoice);
  tVoiceStaff* BackwardVoice() const;
  void OffsetBarNum(tNote* aNote, int32_t aOffsetBar);

  // ---- voice records of the score stream (uVoices_Stream.cpp) ----
  void WriteStreamPreprocessing(tVoiceListVersion aVersion);
  // The older record; the bytes written, 0 for a version other than vlv60 and vlv80in60.
  int WriteStreamV6(QIODevice& aStream, tVoiceListVersion aVersion);
  // The newer record; the bytes written, 0 for a version other than vlv80.
  int WriteStreamV8(QIODevice& aStream, tVoiceListVersion aVersion, tVoiceListOptionsV8 aOptions);
  // False (nothing read) for another version or a failed note record; a short header raises
  // eReadError.
  [[nodiscard]] bool ReadStreamV6(QIODevice& aStream, tVoiceListVersion aVersion);
  // False for another version or a short read; aHasUnknownData is only ever set.
  [[nodiscard]] bool ReadStreamV8(QIODevice& aStream, tVoiceListVersion aVersion, tVoiceListOptionsV8 aVoiceListOptions,
                                  bool& aHasUnknownData);
  tVoiceFileV6 GetAsVoiceV6(tVoiceListVersion aVersion) const;
  void ReadVoiceHeaderV6(const tVoiceFileV6& aHeader);
  // Writes the included-values word and the fields it announces; returns the word.
  tVoiceIncludedValuesV8 WriteVoiceHeaderV8(QIODevice& aStream, tVoiceListOptionsV8 aOptions, int& aWritten);
  [[nodiscard]] bool ReadVoiceHeaderV8(QIODevice& aStream, tVoiceListOptionsV8 aOptions, tVoiceIncludedValuesV8& aWord,
                                       int& aNoteCount, bool& aHasUnknownData);
  void ReadStreamPostprocessing(tVoiceListVersion aVersion, tVoiceListOptionsV8 aOptions,
                                tVoiceIncludedValuesV8 aIncludedValues);
  // The program byte the newer record stores; False when none is stored.
  bool GetInstrumentToWrite(tVoiceListOptionsV8 aOptions, int8_t& aProgram) const;
  void BuildNoteLinksFromImport(tVoiceListVersion aVersion);
  void OffsetNoteIndexes(int aOffsetIndex);
  void IncrementNoteIndexes(int aStartIndex);

protected:
  // The pitched tones of notes aFirst..aEnd-1 (one position) share one stem direction per stave
  // they stand on (their DestStave), taken from the tone farthest from that stave's middle line,
  // counted in lines and spaces (tStave::StepsAboveMiddleLine): up when it lies below the line;
  // down when above, on it, or when the highest and the lowest tone are as far from it. aStave is
  // the stave all tones are measured on; nullptr measures each on its own stave in the system (a
  // treble stave where the system has none).
  void SetChordStemDirections(int aFirst, int aEnd, const tStave* aStave);

private:
  void CheckPolyphonicMode(bool aPolyphonic, const char* aCallerName);
  // The note at aIndex, or nullptr with the report "<aCaller>: error Index:%d Count:%d".
  tNote* NoteAt(int aIndex, const char* aCaller) const;
  // The report "_WARNINTERNAL_<aCaller>: aNote not assigned" when aNote is nullptr.
  static bool CheckNote(const tNote* aNote, const char* aCaller);
  void OffsetPositions(int aFromIndex, int aToIndex, int32_t aOffset);
  // The stave the notes are drawn on, or a treble stave when the voice has none.
  const tStave& StaveForStems(tStave& aFallback) const;
  void SetStemDirectionOfNote(tNote& aNote, tStemDirectionSetting aSetting, int aMiddleLineTone) const;
  // The tone at the middle line of the stave the notes are drawn on (StaveForStems).
  int StemMiddleLineTone() const;
  // The end (exclusive) of the block chord of unbeamed notes that begins at note aFirst: the
  // notes from aFirst on at its position. aFirst + 1 in a voice without block chords.
  int UnbeamedChordEnd(int aFirst) const;
  void RecalculateIfEnabled();
  bool LeadingRestsRange(int32_t aStartBarNum, int32_t aEndBarNum, const char* aCaller, int& aFirst, int& aLast) const;
  tVoiceIncludedValuesV8 GetIncludedValuesV8(tVoiceListOptionsV8 aOptions, int8_t& aProgram, bool& aWriteProgram) const;

  bool fAllowsPolyphonic = true;
  bool fIsPolyphonic = false;
  bool fIsPolyphonicConverted = false;
  bool fNewNotationInputMode = false;
  tNotePosition fPositionStart;
  tNotePosition fPositionEnd;
  int32_t fNoteIndexStart = 0;
  int32_t fNoteIndexEnd = -1;
  bool fStaffBlockChords = false;
  bool fStaffToneSteps = false;
  int32_t fStaffDestStave = 0;
  bool fHideNotes = false;
  bool fNoteMarking = false;
  bool fAutoCalculateEnabled = true;
  int32_t fBeginUpdateCount = 0;
  bool fAutoCalculateBeaming = true;
  bool fSwing8th = false;
  bool fSwing16th = false;
  bool fIncludeInStaffRangeCalculations = true;
  bool fAutoCalculateNotesStave = true;
  bool fAllowAccentuationCalc = true;
  tVoiceTitleEnum fVoiceTitleEnum = tVoiceTitleEnum::vtNoTitle;
  QString fCustomTitle;
  int32_t fMidiAttackOffset = 0;
  tKey* fKey = nullptr;
  tSystem* fSystem = nullptr;
  bool fShowPickupRests = false;
  std::unique_ptr<tVoiceStaff> fBackwardVoice;
  bool fSelectedItemEnabled = false;
  int32_t fSelectedItemIndex = 0;
  tInGroupPartType fInGroupPartType = tInGroupPartType::igpNotSet;
  bool fIsLeadSheetChordVoice = false;
  tStemDirectionSetting fStemDirectionSetting = tStemDirectionSetting::sdAutoFromPitch;
  bool fVisible = false;
  bool fMute = false;
  bool fSelectedVoiceEnabled = false;
  bool fSoloEnabled = false;
  tTimeSignature* fTimeSignature = nullptr;
};
