#pragma once
// The editable voice: a staff voice into which a student writes an answer, with an input cursor,
// rules for where the cursor may stand, and operations that insert or remove one note at the
// cursor.
//
// Every edit is a pair of note arrays: the notes taken out of the voice (they then belong to
// whoever holds the array) and the notes put in (they are in the voice). The answer-input
// managers keep both arrays for undo and redo.
//
// A voice is edited in one of three ways:
// - timed (the voice has rhythm and the new notation input mode is on): bars never change;
//   inserting replaces the notes under the cursor, removing leaves rests of the same length;
// - without time (the time signature has no rhythm): a plain row of pitches;
// - old timed input (rhythm, new mode off): inserting and removing at the cursor answer False;
//   notes are added with the edit-note operations and unfilled beats are grayed placeholders.
//
// The cursor's note index is the staff voice's selected-item index.

#include "score/uVoices.h"

#include <memory>
#include <vector>

class tPlayType;

// Which tools of the note toolbar an answer may use.
class tVoiceAllowedInputTools
{
public:
  tNoteValueSet NoteValues() const { return fAllowedNoteValues; }
  void SetNoteValues(tNoteValueSet aValue) { fAllowedNoteValues = aValue; }
  tNoteTypeSet NoteTypes() const { return fAllowedNoteTypes; }
  void SetNoteTypes(tNoteTypeSet aValue) { fAllowedNoteTypes = aValue; }
  bool Eraser() const { return fEraserIsAllowed; }
  void SetEraser(bool aValue) { fEraserIsAllowed = aValue; }
  bool PlayCursor() const { return fPlayCursorIsAllowed; }
  void SetPlayCursor(bool aValue) { fPlayCursorIsAllowed = aValue; }
  bool Accidentals() const { return fAccidentalsAllowed; }
  void SetAccidentals(bool aValue) { fAccidentalsAllowed = aValue; }
  bool ClearStaff() const { return fAllowClearStaff; }
  void SetClearStaff(bool aValue) { fAllowClearStaff = aValue; }
  bool Undo() const { return fUndoIsAllowed; }
  void SetUndo(bool aValue) { fUndoIsAllowed = aValue; }

  // Copies the note-value set only (nothing for nullptr).
  void Assign(const tVoiceAllowedInputTools* aSource);

private:
  tNoteValueSet fAllowedNoteValues;
  tNoteTypeSet fAllowedNoteTypes;
  bool fEraserIsAllowed = false;
  bool fPlayCursorIsAllowed = false;
  bool fAccidentalsAllowed = false;
  bool fAllowClearStaff = false;
  bool fUndoIsAllowed = false;
};

class tVoiceEdit : public tVoiceStaff
{
public:
  tVoiceEdit(bool aOwnsObjects, tVoiceRole aVoiceRole, const QString& aVoiceName);
  ~tVoiceEdit() override;

  QString ClassName() const override { return QStringLiteral("tVoiceEdit"); }
  tVoiceEdit* AsVoiceEdit() override { return this; }

  // ---- overrides of the staff voice ----
  // The staff voice's copy; then, when this voice is monophonic and the source is an editable
  // voice: cursor visibility, the cursor, the allowed note values, read-only and the input mode.
  void Assign(const tNoteList* aVoice, tVoiceAssignMethod aAssignMethod) override;
  // Clear(True).
  void Clear() override;
  // An answer voice in the new notation input mode asks its question voice first.
  int GetFirstTone(bool aFirstIsLast) const override;
  void InitDefaultValues() override;
  // Lays the notes end to end before the other properties are calculated.
  void PrepareStaffProperties() override;
  bool GetSelectedItemEnabled() const override { return true; }
  // The cursor index when it stands inside the voice, else -1.
  int GetSelectedItemIndex() const override;
  // SetInputCursor(aValue, False).
  void SetSelectedItemIndex(int aValue) override;
  bool GetSelectedItemValid() const override;
  int ShiftSelectedItem(int aOffset) override;
  QString AsDebugStr(const QString& aPrefix) const override;

  // ---- the cursor and one-note edits ----
  virtual bool GetInputCursorVisible() const { return fInputCursorVisible; }
  // Showing the cursor switches note marking off and puts the cursor at 0; hiding it puts the
  // cursor at the end. The voice stays unsorted while the cursor is shown (notes go where the
  // cursor stands); hiding it gives the voice back the sorting it had before the cursor was
  // shown, so a melody entered with the cursor keeps its order once it is hidden.
  virtual void SetInputCursorVisible(bool aValue);
  // The setting, and ModifyOnly off.
  virtual bool GetInputCursorIsBeforeAllowed() const;
  virtual void SetInputCursorIsBeforeAllowed(bool aValue);
  // The cursor at the end; returns Count.
  virtual int SetInputCursorAtEnd();
  // Steps through before 0, on 0, before 1, ..., before Count; the signed number of steps made.
  virtual int ShiftInputCursor(int aOffset);
  virtual bool RemoveAtCursor(const tInputCursor& aInputCursor, tNoteArray& aInsertNoteArray,
                              tNoteArray& aRemoveNoteArray);
  virtual bool RemoveAtCursor_NoTime(const tInputCursor& aInputCursor, tNoteArray& aInsertNoteArray,
                                     tNoteArray& aRemoveNoteArray);
  virtual bool EnoughSpace(const tInputCursor& aInputCursor, const tNote* aNote);
  virtual bool IsInsertAtCursorAllowed(const tInputCursor& aInputCursor, const tNote* aNote);
  virtual bool IsInsertAtCursorAllowed(const tInputCursor& aInputCursor, tNoteValue aNoteValue, tNoteType aNoteType);
  // On success aNote belongs to the voice; otherwise it stays the caller's.
  virtual bool InsertNoteAtCursor(const tInputCursor& aInputCursor, tNote* aNote, tNoteArray& aInsertNoteArray,
                                  tNoteArray& aRemoveNoteArray);
  virtual bool RemoveNoteAtCursor(const tInputCursor& aInputCursor, tNoteArray& aInsertNoteArray,
                                  tNoteArray& aRemoveNoteArray);
  // Removal without undo record; the notes taken out are freed.
  virtual void RemoveNoteAtIndex(int aIndex, bool aForceReduceRests);
  virtual bool IsSetInputCursorAllowed(const tInputCursor& aInputCursor);
  // Moves the cursor (through SetInputCursor(aInputCursor), so a voice's own rules apply) when it
  // differs from the current one.
  virtual void SetInputCursor(int aIndex, bool aIsBefore);
  // Moves the cursor when the value is sane for the voice; an unsound cursor is ignored.
  virtual void SetInputCursor(const tInputCursor& aInputCursor);

  // The cursor, repaired first when it does not fit the voice.
  tInputCursor GetInputCursor();
  tInputCursor InputCursor() { return GetInputCursor(); }
  tInputCursor GetInputCursorDirect() const;
  void SetInputCursorDirect(const tInputCursor& aInputCursor);
  // SetInputCursor(aIndex, InputCursorIsBeforeAllowed, True, True).
  void SetInputCursorIndex(int aIndex, const QString& aTitle = QString());
  // The one place that moves the cursor.
  void SetInputCursor(int aIndex, bool aIsBefore, bool aUpdateIndex, bool aUpdateIsBefore,
                      const QString& aTitle = QString());

  // Takes ownership of aNote: it is freed when it cannot be inserted.
  void InsertNoteAtIndex(int aIndex, tNote* aNote);
  bool RemoveAllNotes(tNoteArray& aInsertNoteArray, tNoteArray& aRemoveNoteArray);
  bool IsTieNoteAtCursorAllowed(const tInputCursor& aInputCursor) const;
  tVoiceStaff* GetRelatedQuestionVoice() const;
  tVoiceStaff* RelatedQuestionVoice() const { return GetRelatedQuestionVoice(); }

  // Cursor to index 0, the first tone freed when asked, then the staff voice is emptied.
  void Clear(bool aClearFirstTone);

  // ---- first tone and leading rests ----
  void SetFirstTone(const tPlayType& aPlayType, const tVoiceStaff* aQuestionVoice);
  void SetFirstTone(const tPlayType& aPlayType);
  void ClearFirstTone();
  bool VisibleFirstTone() const { return fShowFirstTone && fFirstTone != nullptr; }
  const tNote* FirstTone() const { return fFirstTone.get(); }
  bool ShowFirstTone() const { return fShowFirstTone; }
  void SetShowFirstTone(bool aValue) { fShowFirstTone = aValue; }
  void UpdateLeadingRests();

  // ---- old timed input ----
  // A single tuplet note is added or inserted together with the rests that complete its group;
  // deleting or extracting it removes the whole group.
  void AddEditNote(tNote* aNote);
  void InsertEditNote(int aIndex, tNote* aNote);
  void DeleteEditNote(int aIndex);
  tNote* ExtractEditNote(tNote* aNote);

  // ---- tuplet groups ----
  // The index of the group's first note; -1 (reported) when it is not found.
  int GetTupletStartIndex(int aIndex) const;
  bool IsSingleTupletNote(int aIndex) const;
  bool IsSingleTupletNote(const tNote* aNote) const;
  using tVoiceStaff::IsTupletEmpty;
  // Every note of the group but the one at aLeaveOutIndex is one aFilter leaves out.
  bool IsTupletEmpty(int aIndex, tNotesFilterOut aFilter, int aLeaveOutIndex) const;

  // ---- note arrays ----
  tNoteArray CreateExtractNoteArray(int aIndex, bool aCreateSingleTupletNote, bool aCreateTupletNote) const;
  tNoteArray CreateExtractNotes(int aStartIndex) const;
  // aNote at aIndex; with the flag followed by the rests that complete its tuplet group.
  tNoteArray CreateInsertNoteArray(int aIndex, tNote* aNote, bool aCreateSingleTupletNote) const;
  // New rests from aStartPosition (absolute ticks) for aLength ticks, at aIndex, aIndex + 1, ...
  tNoteArray CreateInsertNoteArrayRests(int aIndex, int32_t aStartPosition, int32_t aLength) const;
  // Takes the remove array's notes out, puts the insert array's notes in, carries ties over and
  // sets the cursor (unless its index is -1). Without aForceUpdate an insert array equal to the
  // remove array (rests only) changes nothing: its notes are freed, both arrays emptied, False.
  bool UpdateVoiceNoteArray(const tInputCursor& aInputCursor, tNoteArray& aInsertNoteArray,
                            tNoteArray& aRemoveNoteArray, bool aForceUpdate);

  // ---- settings ----
  bool IsReadOnly() const { return fReadOnly; }
  void SetIsReadOnly(bool aValue) { fReadOnly = aValue; }
  bool ModifyOnly() const { return fModifyOnly; }
  void SetModifyOnly(bool aValue) { fModifyOnly = aValue; }
  int32_t MaxTones() const { return fMaxTones; }
  void SetMaxTones(int32_t aValue) { fMaxTones = aValue; }
  tVoiceAllowedInputTools& AllowedTools() { return *fAllowedInput; }
  const tVoiceAllowedInputTools& AllowedTools() const { return *fAllowedInput; }

protected:
  bool InsertAtCursor(const tInputCursor& aInputCursor, tNote* aNote, tNoteArray& aInsertNoteArray,
                      tNoteArray& aRemoveNoteArray);
  bool InsertAtCursor_NoTime(const tInputCursor& aInputCursor, tNote* aNote, tNoteArray& aInsertNoteArray,
                             tNoteArray& aRemoveNoteArray);
  // The group of the tuplet note at aIndex: first and last index (both aIndex when not found).
  void GetTupletGroup(int aIndex, int& aFirst, int& aLast) const;
  // A rest version of aNote for the remove-and-insert pairs: a copy without links.
  std::unique_ptr<tNote> CreateRestCopy(const tNote& aNote) const;
  // Is this voice a rhythm answer voice (cursor stepping lands on grayed rests).
  virtual bool LandsOnGrayedRests() const { return false; }

private:
  void CarryTiesOver(const tNoteArray& aInsertNoteArray, const tNoteArray& aRemoveNoteArray);

  bool fInputCursorVisible = false;
  // Sorted() when the cursor was last shown, given back when it is hidden.
  bool fSortedWithoutInputCursor = false;
  bool fInputCursorIsBeforeAllowed = true;
  bool fInputCursorIsBefore = true;
  bool fReadOnly = true;
  bool fModifyOnly = false;
  int32_t fMaxTones = -1;
  std::unique_ptr<tVoiceAllowedInputTools> fAllowedInput;
  bool fShowFirstTone = false;
  std::unique_ptr<tNote> fFirstTone;
};
