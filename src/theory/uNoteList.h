#pragma once
// The ordered list of notes that every voice of a score is built on. Whether the list owns
// (frees) its notes is chosen by its creator. The voice classes derive from it and extend the
// copying assignment; they may also take over the list operations (a voice whose notes enter
// only through its own operations makes Add, Insert, ... inert).

#include "theory/uNote.h"

#include <cstdint>
#include <vector>

enum class tVoiceAssignMethod : uint8_t { vamPropertiesOnly, vamCopyNotes };
KV_ENUM_LAST(tVoiceAssignMethod, vamCopyNotes)

// What happened to a note of the list (the argument of Notify).
enum class tListNotification : uint8_t {
  lnAdded,      // added or inserted
  lnExtracted,  // taken out without being freed
  lnDeleted     // removed; freed after the notification when the list owns its notes
};
KV_ENUM_LAST(tListNotification, lnDeleted)

class tNoteList
{
public:
  explicit tNoteList(bool aOwnsObjects = true);
  virtual ~tNoteList();
  tNoteList(const tNoteList&) = delete;
  tNoteList& operator=(const tNoteList&) = delete;

  // Called on every change of the list, after the change.
  virtual void Notify(tNote* aNote, tListNotification aAction);

  // Clear; then with vamCopyNotes and a source list a copy of every source note, in order.
  // With vamPropertiesOnly the list is only emptied here (voices copy their own properties).
  virtual void Assign(const tNoteList* aVoice, tVoiceAssignMethod aAssignMethod);
  // Removes all notes (freeing them when the list owns them).
  virtual void Clear();

  // The generic list operations. An index outside the list is ignored (nullptr, -1 or
  // nothing done). A derived list that makes them inert reaches the list's own with a
  // qualified call (tNoteList::Add).
  virtual int Add(tNote* aNote);
  virtual void Insert(int aIndex, tNote* aNote);
  virtual void Delete(int aIndex);
  virtual void DeleteRange(int aIndex, int aCount);
  // Takes the note out without freeing it; nullptr when it is not in the list.
  virtual tNote* Extract(tNote* aNote);
  // Removes (and frees, when owning) the note; its former index, -1 when it is not in the list.
  virtual int Remove(tNote* aNote);

  // Not supported: reported as an internal warning, nothing is added.
  void AddRange(const std::vector<tNote*>& aNotes);

  int Count() const { return static_cast<int>(fItems.size()); }
  tNote* Items(int aIndex) const;
  tNote* operator[](int aIndex) const { return Items(aIndex); }
  tNote* First() const { return fItems.empty() ? nullptr : fItems.front(); }
  tNote* Last() const { return fItems.empty() ? nullptr : fItems.back(); }
  int IndexOf(const tNote* aNote) const;
  void Exchange(int aIndex1, int aIndex2);
  void Move(int aCurIndex, int aNewIndex);

  bool OwnsObjects() const { return fOwnsObjects; }
  void SetOwnsObjects(bool aValue) { fOwnsObjects = aValue; }

  // The number of notes with the option opVisible.
  int CountVisibleNotes() const;

  auto begin() const { return fItems.begin(); }
  auto end() const { return fItems.end(); }

private:
  bool ValidIndex(int aIndex) const { return aIndex >= 0 && aIndex < Count(); }
  void RemoveAt(int aIndex, tListNotification aAction);

  std::vector<tNote*> fItems;
  bool fOwnsObjects;
};
