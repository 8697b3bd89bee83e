// tVoiceBase: identity, sorting, related voices and the read-only queries of every voice.

#include "score/uVoices.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uMurmurHash3.h"
#include "foundation/uOSDialogs.h"
#include "foundation/uStoredSeeds.h"
#include "theory/uNote_ChordDef.h"

#include <QByteArray>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <unordered_set>

namespace {

// The next voice id; ids taken from elsewhere move it past themselves. Voices are created on
// worker threads too (scores read for the library), so the counter is atomic.
std::atomic<int32_t> gNextVoiceId{1};

// The mutex is a function-local static, so it is built on first use, before any voice constructor
// or destructor needs it, and it guards every access to the live-voice set.
std::mutex& LiveVoicesLock()
{
  static std::mutex lock;
  return lock;
}

// Addresses of every voice constructed and not yet destroyed; IsSaneVoice answers from this set,
// and it is only read or changed while LiveVoicesLock is held.
std::unordered_set<const tVoiceBase*>& LiveVoices()
{
  static std::unordered_set<const tVoiceBase*> voices;
  return voices;
}

// -1, 0 or 1: the order of two notes by tone, then string.
int CompareByToneAndString(const tNote& aNote1, const tNote& aNote2)
{
  const int tone1 = aNote1.GetTone();
  const int tone2 = aNote2.GetTone();
  if (tone1 != tone2)
    return tone1 < tone2 ? -1 : 1;
  // The string only breaks ties: two notes of tone 60 on strings 2 and 3 compare as -1.
  const int string1 = aNote1.GetOnString();
  const int string2 = aNote2.GetOnString();
  if (string1 != string2)
    return string1 < string2 ? -1 : 1;
  return 0;
}

}  // namespace

QString VoiceRoleName(tVoiceRole aRole)
{
  // Names follow the enum order; a value outside the enum comes back as its number, so role 9
  // yields "9".
  static const tEnumArray<tVoiceRole, const char*> cNames{"None",    "Question",  "Answer",  "Result",
                                                          "Harmony", "Accompany", "Stdalone"};
  if (!EnumInRange<tVoiceRole>(Ord(aRole)))
    return QString::number(Ord(aRole));
  return QString::fromLatin1(cNames[aRole]);
}

bool NoteFilteredOut(const tNote& aNote, tNotesFilterOut aFilter)
{
  switch (aFilter) {
    case tNotesFilterOut::nfoOff: return false;
    case tNotesFilterOut::nfoGrayedRestRemovable: return aNote.IsGrayedRestRemovable();
    case tNotesFilterOut::nfoGrayedRest: return aNote.IsGrayedRest();
    case tNotesFilterOut::nfoGrayed: return aNote.IsGrayed();
    case tNotesFilterOut::nfoRest: return aNote.IsRest();
  }
  // Reached only for a filter value outside the enum, which filters nothing out.
  return false;
}

// ---------------------------------------------------------------------------------------------

tVoiceBase::tVoiceBase(bool aOwnsObjects, tVoiceRole aVoiceRole, const QString& aVoiceName)
    : tNoteList(aOwnsObjects), fVoiceRole(aVoiceRole), fVoiceName(aVoiceName), fVoiceId(gNextVoiceId.fetch_add(1))
{
  // The voice is registered under the lock so that IsSaneVoice on another thread sees either the
  // whole insert or none of it.
  std::lock_guard guard(LiveVoicesLock());
  LiveVoices().insert(this);
}

tVoiceBase::~tVoiceBase()
{
  std::lock_guard guard(LiveVoicesLock());
  LiveVoices().erase(this);
}

bool tVoiceBase::IsSaneVoice(const tVoiceBase* aVoice)
{
  if (aVoice == nullptr)
    return false;
  std::lock_guard guard(LiveVoicesLock());
  // Only the address is compared; the pointer is never dereferenced, so a destroyed voice can be
  // tested.
  return LiveVoices().count(aVoice) != 0;
}

void tVoiceBase::Notify(tNote* aNote, tListNotification aAction)
{
  // While sorting is on, each added note re-sorts the whole list, except a note being dragged,
  // which stays where it was put. The base notification follows, so listeners see the sorted
  // order.
  if (aAction == tListNotification::lnAdded && fSorted && aNote != nullptr &&
      !aNote->GetOption(tNoteOption::opDragNote))
    SortRange(0, Count() - 1);
  tNoteList::Notify(aNote, aAction);
}

void tVoiceBase::Assign(const tNoteList* aVoice, tVoiceAssignMethod aAssignMethod)
{
  // The notes are copied first. Voice settings are copied only from another tVoiceBase, never from
  // itself.
  tNoteList::Assign(aVoice, aAssignMethod);
  const auto* source = dynamic_cast<const tVoiceBase*>(aVoice);
  if (source == nullptr || source == this)
    return;
  fSortDescending = source->fSortDescending;
  // SetSorted is used instead of the field so that switching sorting on also sorts the notes just
  // copied.
  SetSorted(source->fSorted);
  fIncludeInLimited = source->fIncludeInLimited;
  fMidiProfile = source->fMidiProfile;
  // Only positive ids are taken; SetVoiceId also moves the shared counter past them, so later
  // voices get fresh ids.
  if (source->fVoiceId > 0)
    SetVoiceId(source->fVoiceId);
}

bool tVoiceBase::SortRange(int aFromIndex, int aToIndex)
{
  // The range is clamped: (-3, 100) on 5 notes becomes 0..4. With fewer than two notes, nothing is
  // sorted and the result is false.
  const int from = std::max(aFromIndex, 0);
  const int to = std::min(aToIndex, Count() - 1);
  if (to - from + 1 < 2)
    return false;
  const int wanted = fSortDescending ? 1 : -1;  // the order a pair must have
  // Where the times are the notes' own, the notes of one time by tone and the times themselves
  // in their order (a voice of several chords sorted by tone alone lost the order of its chords).
  // Elsewhere the times follow the list, and only the tones count.
  const bool keepTimes = SortKeepsTimes();
  const auto inTime = [keepTimes](const tNote& aA, const tNote& aB) {
    if (!keepTimes)
      return 0;
    if (aA.BarNum() != aB.BarNum())
      return aA.BarNum() < aB.BarNum() ? -1 : 1;
    if (aA.PositionInBar() != aB.PositionInBar())
      return aA.PositionInBar() < aB.PositionInBar() ? -1 : 1;
    return 0;
  };
  bool swapped = false;
  // This is a bubble sort of to-from passes over adjacent pairs. A pair is swapped only when its
  // order is strictly the opposite of wanted, so equal notes keep their order. Ascending, tones 64
  // then 60 give 1, which is not -1, so the two are swapped.
  for (int pass = 0; pass < to - from; ++pass)
    for (int i = from; i < to; ++i) {
      const int time = inTime(*Items(i), *Items(i + 1));
      // When times differ, the earlier note always goes first, even when tones are sorted
      // descending. A time of -1 maps to wanted, which keeps the pair; a time of 1 maps to
      // -wanted, which swaps it.
      const int order = time != 0 ? (time < 0 ? wanted : -wanted) : CompareByToneAndString(*Items(i), *Items(i + 1));
      if (order != 0 && order != wanted) {
        Exchange(i, i + 1);
        swapped = true;
      }
    }
  return swapped;
}

int tVoiceBase::GetFirstTone(bool aFirstIsLast) const
{
  if (Count() == 0)
    return -1;
  // With aFirstIsLast, the last note's tone is returned as it is, even for a rest. Otherwise,
  // notes without a positive tone are skipped, and -1 means none has one.
  if (aFirstIsLast)
    return Last()->GetTone();
  for (const tNote* note : *this)
    if (note->GetTone() > 0)
      return note->GetTone();
  return -1;
}

tNote* tVoiceBase::AddBasicNote(const tBasicNote& aNote)
{
  auto* note = new tNote();
  note->SetAsBasicNote(aNote);
  // The note value is always set to whole, whatever the basic note carried.
  note->SetNoteValue(tNoteValue::nvWhole);
  tNoteList::Add(note);
  return note;
}

tNote* tVoiceBase::AddBasicNote(const tBasicNoteV5& aNote)
{
  auto* note = new tNote();
  note->SetAsBasicNoteV5(aNote);
  note->SetNoteValue(tNoteValue::nvWhole);
  tNoteList::Add(note);
  return note;
}

void tVoiceBase::SetSorted(bool aValue)
{
  if (aValue == fSorted)
    return;
  fSorted = aValue;
  if (aValue)
    SortRange(0, Count() - 1);
}

void tVoiceBase::SetVoiceId(int32_t aValue)
{
  fVoiceId = aValue;
  int32_t next = gNextVoiceId.load();
  // The counter only grows. With the counter at 5, id 9 raises it to 10, while id 3 leaves it at
  // 5. A failed exchange reloads next and tests again.
  while (aValue >= next && !gNextVoiceId.compare_exchange_weak(next, aValue + 1)) {
  }
}

void tVoiceBase::SetRelatedVoices(tVoiceBase* aVoice)
{
  // The link runs both ways: the other voice's fRelatedVoice points back here.
  fRelatedVoice = aVoice;
  if (aVoice != nullptr)
    aVoice->fRelatedVoice = this;
}

void tVoiceBase::SetRelatedResultVoices(tVoiceBase* aVoice)
{
  const tVoiceRole other = aVoice != nullptr ? aVoice->fVoiceRole : tVoiceRole::vrNone;
  // Only a question or answer voice may take a result voice. On a wrong pairing the assert warns,
  // but the link is still made.
  if ((!GetIsQuestionVoice() && !GetIsAnswerVoice()) || other != tVoiceRole::vrResult)
    kvAssert(false, "_WARNINTERNAL_" + OSFormat("tVoiceStaff.SetRelatedResultVoices: wrong VoiceRoles: %s - %s",
                                                {VoiceRoleName(fVoiceRole), VoiceRoleName(other)}));
  fRelatedResultVoice = aVoice;
  if (aVoice != nullptr)
    aVoice->fRelatedVoice = this;
}

int32_t tVoiceBase::GetTotalDuration(int aFromIndex, int aToIndex) const
{
  if (Count() == 0)
    return 0;
  // A negative or too large end means the last note, so (2, -1) on 6 notes sums notes 2..5. A
  // start past the end sums nothing and gives 0.
  const int to = (aToIndex < 0 || aToIndex >= Count()) ? Count() - 1 : aToIndex;
  const int from = std::max(aFromIndex, 0);
  int32_t result = 0;
  for (int i = from; i <= to; ++i)
    result += Items(i)->Length();
  return result;
}

bool tVoiceBase::CheckCount(int aMinimumCount, tNotesFilterOut aFilter) const
{
  int counted = 0;
  for (const tNote* note : *this) {
    if (!NoteFilteredOut(*note, aFilter))
      ++counted;
    // The check stops as soon as the minimum is reached. A minimum of 0 is met by the first note,
    // yet an empty voice still returns false.
    if (counted >= aMinimumCount)
      return true;
  }
  return false;
}

int tVoiceBase::GetFirstNonRestAndNonGrayedIndex(bool aRestAllowed, bool aGrayedNotesAllowed) const
{
  for (int i = 0; i < Count(); ++i) {
    const tNote* note = Items(i);
    // The first index passing both allowances is returned; with both true, that is 0 for any
    // non-empty voice.
    if ((aRestAllowed || !note->IsRest()) && (aGrayedNotesAllowed || !note->IsGrayed()))
      return i;
  }
  return -1;
}

void tVoiceBase::GetHighestAndLowestTone(int& aHigh, int& aLow) const
{
  aHigh = -1;
  aLow = -1;
  for (const tNote* note : *this) {
    const int tone = note->GetTone();
    // Rests and other non-positive tones are skipped, so both results stay -1 when no note has a
    // tone.
    if (tone <= 0)
      continue;
    if (aHigh < 0 || tone > aHigh)
      aHigh = tone;
    if (aLow < 0 || tone < aLow)
      aLow = tone;
  }
}

tPitchRangeFileV6 tVoiceBase::GetHighestAndLowestTone() const
{
  int high = -1;
  int low = -1;
  GetHighestAndLowestTone(high, low);
  tPitchRangeFileV6 result;
  // Values are narrowed to int8_t, and -1 survives for a voice without tones.
  result.Lo = int8_t(low);
  result.Hi = int8_t(high);
  return result;
}

int tVoiceBase::GetLowestTone() const
{
  int high = -1;
  int low = -1;
  GetHighestAndLowestTone(high, low);
  return low;
}

int tVoiceBase::GetIdenticalIntervals(const tChordDefinitionBase& aChordDefinition, bool aReversedOrder) const
{
  // Adjacent intervals are compared n times. Chord tones 0, 4, 7 against notes 60, 64, 67 give 2.
  // Reversed order walks from the end: notes 67, 64, 60 give 64-60=4 first.
  const int n = std::min(aChordDefinition.TonesCount(), Count()) - 1;
  int result = 0;
  for (int i = 0; i < n; ++i) {
    const int wanted = aChordDefinition.Tones[size_t(i + 1)].Tone - aChordDefinition.Tones[size_t(i)].Tone;
    const int interval = aReversedOrder ? Items(Count() - 2 - i)->GetTone() - Items(Count() - 1 - i)->GetTone()
                                        : Items(i + 1)->GetTone() - Items(i)->GetTone();
    if (interval == wanted)
      ++result;
  }
  return result;
}

void tVoiceBase::GetIdenticalChordQuality(const tVoiceBase& aVoice, int& aPitchCount, int& aQualityCount) const
{
  aPitchCount = 0;
  aQualityCount = 0;
  const int n = std::min(Count(), aVoice.Count());
  for (int i = 0; i < n; ++i) {
    const tNote* mine = Items(i);
    const tNote* theirs = aVoice.Items(i);
    // Tones are compared by pitch class, so 60 and 72 match.
    if (mine->GetTone() % 12 == theirs->GetTone() % 12)
      ++aPitchCount;
    if (mine->ChordQuality() == theirs->ChordQuality())
      ++aQualityCount;
  }
}

int tVoiceBase::GetNumberOfPreselectedNotes() const
{
  int result = 0;
  // Only the leading run counts; the first note that is not preselected ends it.
  while (result < Count() && Items(result)->QuestionRelation() == tQuestionRelation::qrPreselected)
    ++result;
  return result;
}

void tVoiceBase::SetQuestionRelation(tQuestionRelation aQuestionRelation)
{
  for (tNote* note : *this)
    note->SetQuestionRelation(aQuestionRelation);
}

tQuestionRelation tVoiceBase::GetQuestionRelation() const
{
  // The voice's relation is read from its first note; an empty voice reports not selected.
  return Count() > 0 ? First()->QuestionRelation() : tQuestionRelation::qrNotSelected;
}

uint32_t tVoiceBase::GetHash() const
{
  // An empty voice hashes to 0 without calling the hash function.
  if (Count() == 0)
    return 0;
  QByteArray buffer;
  buffer.reserve(4 * Count());
  for (const tNote* note : *this) {
    const uint32_t packed = note->As32bitBinary();
    // Bytes are appended lowest first, so the buffer, and with it the hash, does not depend on the
    // host's byte order.
    for (int shift = 0; shift < 32; shift += 8)
      buffer.append(char((packed >> shift) & 0xFF));
  }
  uint32_t hash = 0;
  MurmurHash3_x86_32(buffer.constData(), int32_t(buffer.size()), hash, cVoiceHashSeed);
  return hash;
}
