/*
 * Keeps an ordered vector of note pointers and sends every removal through RemoveAt, which erases
 * the entry, calls the virtual Notify hook and then frees deleted notes when the list owns them.
 * Add and Insert notify after inserting, while Exchange and Move reorder without notifying. Index
 * arguments outside the list are ignored rather than raising errors.
 */
#include "theory/uNoteList.h"

#include "foundation/uOSDialogs.h"

#include <algorithm>

tNoteList::tNoteList(bool aOwnsObjects) : fOwnsObjects(aOwnsObjects) {}

tNoteList::~tNoteList()
{
  // Derived lists are gone by now: free the notes without notifying.
  if (fOwnsObjects)
    for (tNote* note : fItems)
      delete note;
  fItems.clear();
}

// Does nothing here; derived lists override it to react to additions, extractions and deletions.
void tNoteList::Notify(tNote* aNote, tListNotification aAction)
{
  (void)aNote;
  (void)aAction;
}

void tNoteList::Assign(const tNoteList* aVoice, tVoiceAssignMethod aAssignMethod)
{
  Clear();
  if (aVoice == nullptr || aVoice == this || aAssignMethod != tVoiceAssignMethod::vamCopyNotes)
    return;
  // The list's own Add: a voice whose public Add is inert still receives the copies.
  for (const tNote* note : aVoice->fItems)
    tNoteList::Add(tNote::CreateFrom(*note).release());
}

void tNoteList::Clear()
{
  // Removes from the back so no element shifts, and every note still gets its lnDeleted
  // notification.
  while (!fItems.empty())
    RemoveAt(Count() - 1, tListNotification::lnDeleted);
}

int tNoteList::Add(tNote* aNote)
{
  fItems.push_back(aNote);
  Notify(aNote, tListNotification::lnAdded);
  return Count() - 1;
}

void tNoteList::Insert(int aIndex, tNote* aNote)
{
  // Count itself is accepted and appends at the end.
  if (aIndex < 0 || aIndex > Count())
    return;
  fItems.insert(fItems.begin() + aIndex, aNote);
  Notify(aNote, tListNotification::lnAdded);
}

void tNoteList::Delete(int aIndex)
{
  if (ValidIndex(aIndex))
    RemoveAt(aIndex, tListNotification::lnDeleted);
}

void tNoteList::DeleteRange(int aIndex, int aCount)
{
  if (aCount <= 0 || aIndex < 0 || aIndex + aCount > Count())
    return;
  // Back to front, so the indices still to be removed stay valid: index 2 and count 3 on six notes
  // removes 4, 3, then 2.
  for (int i = aIndex + aCount - 1; i >= aIndex; --i)
    RemoveAt(i, tListNotification::lnDeleted);
}

tNote* tNoteList::Extract(tNote* aNote)
{
  const int index = IndexOf(aNote);
  if (index < 0)
    return nullptr;
  // lnExtracted keeps the note alive even in an owning list; the caller takes it over.
  RemoveAt(index, tListNotification::lnExtracted);
  return aNote;
}

int tNoteList::Remove(tNote* aNote)
{
  const int index = IndexOf(aNote);
  if (index >= 0)
    RemoveAt(index, tListNotification::lnDeleted);
  return index;
}

void tNoteList::AddRange(const std::vector<tNote*>& aNotes)
{
  (void)aNotes;
  kvAssert(false, "_WARNINTERNAL_tNoteList.AddRange: not supported");
}

tNote* tNoteList::Items(int aIndex) const
{
  return ValidIndex(aIndex) ? fItems[static_cast<size_t>(aIndex)] : nullptr;
}

int tNoteList::IndexOf(const tNote* aNote) const
{
  // Compares pointers and reports the first occurrence.
  const auto it = std::find(fItems.begin(), fItems.end(), aNote);
  return it == fItems.end() ? -1 : static_cast<int>(it - fItems.begin());
}

void tNoteList::Exchange(int aIndex1, int aIndex2)
{
  if (ValidIndex(aIndex1) && ValidIndex(aIndex2))
    std::swap(fItems[static_cast<size_t>(aIndex1)], fItems[static_cast<size_t>(aIndex2)]);
}

void tNoteList::Move(int aCurIndex, int aNewIndex)
{
  if (!ValidIndex(aCurIndex) || !ValidIndex(aNewIndex) || aCurIndex == aNewIndex)
    return;
  tNote* note = fItems[static_cast<size_t>(aCurIndex)];
  // The new index counts positions after the removal: moving 0 to 2 in A B C D gives B C A D.
  fItems.erase(fItems.begin() + aCurIndex);
  fItems.insert(fItems.begin() + aNewIndex, note);
}

int tNoteList::CountVisibleNotes() const
{
  return static_cast<int>(std::count_if(fItems.begin(), fItems.end(),
                                        [](const tNote* aNote) { return aNote->GetOption(tNoteOption::opVisible); }));
}

void tNoteList::RemoveAt(int aIndex, tListNotification aAction)
{
  tNote* note = fItems[static_cast<size_t>(aIndex)];
  // Erasing before Notify lets the handler see the list without the note; deleting after it lets
  // the handler still read the note.
  fItems.erase(fItems.begin() + aIndex);
  Notify(note, aAction);
  if (aAction == tListNotification::lnDeleted && fOwnsObjects)
    delete note;
}
