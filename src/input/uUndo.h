#pragma once
// Undo of the answer editors. Every edit of an answer voice can leave a command that reverses
// exactly that edit; commands are kept on a stack of limited depth, and the commands of one user
// action are grouped into a sequence that undoes as one step. There is no redo: an undone
// command is destroyed.
//
// A command addresses its note by position: the score, the index of the voice in it and the
// index of the note in the voice. The stack and the commands know nothing of managers or
// instruments.

#include "theory/uNote.h"

#include <QString>

#include <memory>
#include <vector>

class tVoiceListEdit;
class tVoiceStaff;

class tUndoCommand
{
public:
  tUndoCommand(tVoiceListEdit* aVoices, int aVoiceIndex, int aIndex);
  virtual ~tUndoCommand() = default;
  tUndoCommand(const tUndoCommand&) = delete;
  tUndoCommand& operator=(const tUndoCommand&) = delete;

  // True when the edit was reversed.
  virtual bool Undo() = 0;

  tVoiceListEdit* Voices() const { return fVoices; }
  int VoiceIndex() const { return fVoiceIndex; }
  int Index() const { return fIndex; }

protected:
  // The voice addressed, or nullptr (reported) when the score, the voice index or the note
  // index (the position after the last note included) does not fit.
  tVoiceStaff* GetVoice(const QString& aCaller) const;
  // Makes the addressed voice the selected voice of the score.
  void SetSelectedVoice(const QString& aCaller) const;

  tVoiceListEdit* fVoices;
  int fVoiceIndex;
  int fIndex;
};

class tUndoStack
{
public:
  // A negative depth keeps every command.
  explicit tUndoStack(int aDepth);
  virtual ~tUndoStack();
  tUndoStack(const tUndoStack&) = delete;
  tUndoStack& operator=(const tUndoStack&) = delete;

  // Opens a group (groups nest).
  virtual void BeginSequence();
  // Closes the innermost group: its commands become one command (a single one stays itself, an
  // empty group leaves nothing).
  virtual void EndSequence();
  // Takes ownership and appends; outside a group the oldest commands beyond the depth are freed.
  virtual void Push(std::unique_ptr<tUndoCommand> aUndoCommand);
  // Reverses and frees the top command; False on an empty stack, while a group is open, or when
  // the command could not reverse its edit.
  virtual bool Undo();

  // Takes the top command off without freeing it; nullptr on an empty stack.
  std::unique_ptr<tUndoCommand> Pop();
  // Frees every command; open groups stay open.
  void Clear();
  // The commands, group markers included.
  int Size() const { return int(fUndoList.size()); }
  bool IsEmpty() const { return fUndoList.empty(); }
  tUndoCommand* Top() const { return fUndoList.empty() ? nullptr : fUndoList.back().get(); }
  tUndoCommand* Items(int aIndex) const { return fUndoList.at(size_t(aIndex)).get(); }
  int Depth() const { return fDepth; }
  int SequenceCount() const { return fSequenceCount; }

private:
  void Trim();

  std::vector<std::unique_ptr<tUndoCommand>> fUndoList;
  int fDepth;
  int fSequenceCount = 0;
};

// The marker of an open group.
class tUndoSequenceStart : public tUndoCommand
{
public:
  tUndoSequenceStart() : tUndoCommand(nullptr, -1, -1) {}
  // Reached only when a marker was left behind: reported, False.
  bool Undo() override;
};

// A closed group: its own stack of unlimited depth.
class tUndoSequence : public tUndoCommand
{
public:
  explicit tUndoSequence(std::unique_ptr<tUndoStack> aUndoStack);
  // Every command of the group, newest first; True when any of them was reversed.
  bool Undo() override;
  tUndoStack& UndoStack() const { return *fUndoStack; }

private:
  std::unique_ptr<tUndoStack> fUndoStack;
};

// A note was inserted at fIndex: undo removes it. The note is kept for reference only.
class tUndoNoteInsert : public tUndoCommand
{
public:
  tUndoNoteInsert(tVoiceListEdit* aVoices, int aVoiceIndex, int aIndex, tNote* aNote);
  bool Undo() override;
  tNote* Note() const { return fNote; }

private:
  tNote* fNote;
};

// A note was removed from fIndex: undo puts it back with its ties. The command owns the note
// until it is undone.
class tUndoNoteRemove : public tUndoCommand
{
public:
  // Prepares the ties: a backward tie is stored as the previous note's index.
  tUndoNoteRemove(tVoiceListEdit* aVoices, int aVoiceIndex, int aIndex, std::unique_ptr<tNote> aNote);
  bool Undo() override;
  tNote* Note() const { return fNote.get(); }
  int TiedNoteNext() const { return fTiedNoteNext; }

private:
  std::unique_ptr<tNote> fNote;
  int fTiedNoteNext = -1;
};

// The tone and accidental of the note at fIndex before an edit.
class tUndoPitchChange : public tUndoCommand
{
public:
  tUndoPitchChange(tVoiceListEdit* aVoices, int aVoiceIndex, int aIndex, int aTone, const tAccidental& aAccidental);
  bool Undo() override;
  // The pitch the note gets back.
  int Tone() const { return fTone; }
  const tAccidental& Accidental() const { return fAccidental; }

private:
  int fTone;
  tAccidental fAccidental;
};

// The guitar string of the note at fIndex before an edit.
class tUndoOnStringChange : public tUndoCommand
{
public:
  tUndoOnStringChange(tVoiceListEdit* aVoices, int aVoiceIndex, int aIndex, int aOnString);
  bool Undo() override;

private:
  int fOnString;
};

// Whether the note at fIndex was tied to the note before it.
class tUndoTieNotes : public tUndoCommand
{
public:
  tUndoTieNotes(tVoiceListEdit* aVoices, int aVoiceIndex, int aIndex, bool aTied);
  bool Undo() override;

private:
  bool fTied;
};

// The voice's input cursor before an edit.
class tUndoInputCursor : public tUndoCommand
{
public:
  tUndoInputCursor(tVoiceListEdit* aVoices, int aVoiceIndex, int aIndex, const tInputCursor& aInputCursor);
  bool Undo() override;

private:
  tInputCursor fInputCursor;
};
