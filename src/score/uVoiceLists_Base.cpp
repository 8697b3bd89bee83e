// Voice lists: the owning or plain list of voices, the score container's life cycle, copying,
// counting and lookup, roles and selection, and the helpers on voice arrays.

#include "score/uVoiceLists.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"
#include "score/uVoiceGenericItems.h"
#include "score/uVoiceLists_Internal.h"
#include "score/uVoices_Derived.h"
#include "score/uVoices_ImportMusicXml.h"
#include "theory/uKey.h"
#include "theory/uNote_PlayType.h"
#include "theory/uTimeSignature.h"

#include <algorithm>
#include <stdexcept>

namespace {

// Throws std::out_of_range carrying the bad index and the current count; Items, Insert and Delete
// call it before they touch fItems.
[[noreturn]] void ListIndexError(int aIndex, int aCount)
{
  throw std::out_of_range(OSFormat("List index out of bounds (%d). Count: %d", {aIndex, aCount}).toStdString());
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Voice kinds

namespace kvVoiceKinds {

// Because this is a dynamic_cast, it is also true for classes derived from tVoiceHarmony, and
// false for a null pointer.
bool IsHarmony(const tVoiceStaff* aVoice)
{
  return dynamic_cast<const tVoiceHarmony*>(aVoice) != nullptr;
}

bool IsChordQuality(const tVoiceStaff* aVoice)
{
  return dynamic_cast<const tVoiceChordQuality*>(aVoice) != nullptr;
}

bool IsChordProg(const tVoiceStaff* aVoice)
{
  return dynamic_cast<const tVoiceChordProg*>(aVoice) != nullptr;
}

bool IsChordLeadSheet(const tVoiceStaff* aVoice)
{
  return dynamic_cast<const tVoiceChordLeadSheet*>(aVoice) != nullptr;
}

tVoiceEdit* AsEdit(tVoiceStaff* aVoice)
{
  return dynamic_cast<tVoiceEdit*>(aVoice);
}

const tVoiceEdit* AsEdit(const tVoiceStaff* aVoice)
{
  return dynamic_cast<const tVoiceEdit*>(aVoice);
}

// Gives null both for a voice that is not a chord-quality voice and for a chord voice that holds
// no harmony voice.
tVoiceStaff* HarmonyVoiceOf(const tVoiceStaff* aVoice)
{
  const auto* chordVoice = dynamic_cast<const tVoiceChordQuality*>(aVoice);
  return chordVoice != nullptr ? chordVoice->HarmonyVoice() : nullptr;
}

// The new voice carries only the class, the role and the name, plus the title for a MusicXML
// import voice. Notes are copied separately by the caller, as AssignVoicelist does with Assign.
std::unique_ptr<tVoiceStaff> CreateSameClass(const tVoiceStaff& aSource, bool aOwnsObjects, tVoiceRole aVoiceRole,
                                             const QString& aVoiceName)
{
  // The most derived classes first, so that a voice of a class not named here gets the nearest.
  const tVoiceStaff* source = &aSource;
  if (dynamic_cast<const tVoiceChordLeadSheet*>(source))
    return std::make_unique<tVoiceChordLeadSheet>(aOwnsObjects, aVoiceRole, aVoiceName);
  if (dynamic_cast<const tVoiceChordProg*>(source))
    return std::make_unique<tVoiceChordProg>(aOwnsObjects, aVoiceRole, aVoiceName);
  if (dynamic_cast<const tVoiceChordQuality*>(source))
    return std::make_unique<tVoiceChordQuality>(aOwnsObjects, aVoiceRole, aVoiceName);
  if (dynamic_cast<const tVoiceEditRhythm*>(source))
    return std::make_unique<tVoiceEditRhythm>(aOwnsObjects, aVoiceRole, aVoiceName);
  if (dynamic_cast<const tVoiceEdit*>(source))
    return std::make_unique<tVoiceEdit>(aOwnsObjects, aVoiceRole, aVoiceName);
  if (dynamic_cast<const tVoiceImportMusicXml*>(source))
    return std::make_unique<tVoiceImportMusicXml>(aOwnsObjects, aVoiceRole, aVoiceName, aSource.GetTitle());
  if (dynamic_cast<const tVoiceHarmony*>(source))
    return std::make_unique<tVoiceHarmony>(aOwnsObjects, aVoiceRole, aVoiceName);
  // A stand-alone voice is built through its own factory, which takes no role or name, so the role
  // is set afterwards and aVoiceName is not used.
  if (dynamic_cast<const tVoiceStandAlone*>(source)) {
    auto voice = tVoiceStandAlone::Create(aOwnsObjects);
    voice->SetVoiceRole(aVoiceRole);
    return voice;
  }
  // Fallback for any voice that matches none of the classes above.
  return std::make_unique<tVoiceStaff>(aOwnsObjects, aVoiceRole, aVoiceName);
}

// Returns the harmony voice that the caller should add next to aVoice, or null when there is none.
// For an owning list, the released pointer becomes the list's to delete.
tVoiceStaff* AdoptHarmonyVoice(tVoiceListBase& aList, tVoiceStaff* aVoice)
{
  auto* chordVoice = dynamic_cast<tVoiceChordQuality*>(aVoice);
  if (chordVoice == nullptr || chordVoice->HarmonyVoice() == nullptr)
    return nullptr;
  // An owning list takes the harmony voice over; a plain list only refers to it.
  if (aList.OwnsObjects())
    return chordVoice->TakeHarmonyVoice().release();
  return chordVoice->HarmonyVoice();
}

}  // namespace kvVoiceKinds

using namespace kvVoiceKinds;

// ---------------------------------------------------------------------------------------------
// Small types and voice arrays

QString tVoiceNoteIndex::PrintStr() const
{
  // Pads the voice index to three columns and the note index to four, and keeps a trailing space
  // so several of these can be joined together.
  return OSFormat("VoiceIndex:%3d NoteIndex:%4d ", {VoiceIndex, NoteIndex});
}

// An empty array fails. Otherwise every voice must pass CheckCount, and the first voice that fails
// ends the check.
bool StaffVoicesCheckCount(const tStaffVoiceArray& aVoices, int aMinimumCount, tNotesFilterOut aFilter)
{
  if (aVoices.empty())
    return false;
  for (const tVoiceStaff* voice : aVoices)
    if (!voice->CheckCount(aMinimumCount, aFilter))
      return false;
  return true;
}

bool StaffVoicesCheckNonGrayedCount(const tStaffVoiceArray& aVoices, int aMinimumCount)
{
  return StaffVoicesCheckCount(aVoices, aMinimumCount, tNotesFilterOut::nfoGrayed);
}

bool StaffVoicesCheckNonRestCount(const tStaffVoiceArray& aVoices, int aMinimumCount)
{
  return StaffVoicesCheckCount(aVoices, aMinimumCount, tNotesFilterOut::nfoRest);
}

// Longest voice in bars; 0 for an empty array.
int32_t StaffVoicesGetBarCount(const tStaffVoiceArray& aVoices)
{
  int32_t result = 0;
  for (const tVoiceStaff* voice : aVoices)
    result = std::max(result, voice->GetBarCount());
  return result;
}

int StaffVoicesGetMaxNoteCount(const tStaffVoiceArray& aVoices)
{
  int result = 0;
  for (const tVoiceStaff* voice : aVoices)
    result = std::max(result, voice->Count());
  return result;
}

// Smallest first-note index over the voices, with -1 for an empty array.
int StaffVoicesGetFirstNoteIndex(const tStaffVoiceArray& aVoices)
{
  int result = -1;
  for (const tVoiceStaff* voice : aVoices) {
    const int index = voice->GetFirstNoteIndex();
    if (result == -1 || index < result)
      result = index;
  }
  return result;
}

// Hi is the maximum over all voices. Lo is the minimum over non-negative values only, since -1
// means no tone. Example: ranges (72,60), (-1,-1) and (65,55) give Hi 72 and Lo 55.
tPitchRangeFileV6 StaffVoicesGetHighestAndLowestTone(const tStaffVoiceArray& aVoices)
{
  tPitchRangeFileV6 result;  // (-1, -1)
  for (const tVoiceStaff* voice : aVoices) {
    const tPitchRangeFileV6 range = voice->GetHighestAndLowestTone();
    if (range.Hi > result.Hi)
      result.Hi = range.Hi;
    if (range.Lo >= 0 && (range.Lo < result.Lo || result.Lo < 0))
      result.Lo = range.Lo;
  }
  return result;
}

bool StaffVoicesContains(const tStaffVoiceArray& aVoices, const tVoiceStaff* aVoice)
{
  return std::find(aVoices.begin(), aVoices.end(), aVoice) != aVoices.end();
}

// ---------------------------------------------------------------------------------------------
// tVoiceListBase

tVoiceListBase::tVoiceListBase(bool aOwnsObjects) : fOwnsObjects(aOwnsObjects) {}

// Only an owning list deletes its voices; a plain list just drops the pointers.
tVoiceListBase::~tVoiceListBase()
{
  if (fOwnsObjects)
    for (tVoiceStaff* voice : fItems)
      delete voice;
}

// Hook that runs after each add or remove, when fItems already shows the change. The base does
// nothing; tVoiceListStaff overrides it.
void tVoiceListBase::Notify(tVoiceStaff* /*aVoice*/, tListNotification /*aAction*/) {}

// Bounds-checked access that throws on a bad index. GetVoiceIndexVoice is the variant that returns
// null instead.
tVoiceStaff* tVoiceListBase::Items(int aIndex) const
{
  if (aIndex < 0 || aIndex >= Count())
    ListIndexError(aIndex, Count());
  return fItems[size_t(aIndex)];
}

int tVoiceListBase::IndexOf(const tVoiceStaff* aVoice) const
{
  const auto it = std::find(fItems.begin(), fItems.end(), aVoice);
  return it == fItems.end() ? -1 : int(it - fItems.begin());
}

// Appends without a duplicate check and returns the new index, which is the last one.
int tVoiceListBase::Add(tVoiceStaff* aVoice)
{
  fItems.push_back(aVoice);
  Notify(aVoice, tListNotification::lnAdded);
  return Count() - 1;
}

// aIndex may equal Count(), which appends.
void tVoiceListBase::Insert(int aIndex, tVoiceStaff* aVoice)
{
  if (aIndex < 0 || aIndex > Count())
    ListIndexError(aIndex, Count());
  fItems.insert(fItems.begin() + aIndex, aVoice);
  Notify(aVoice, tListNotification::lnAdded);
}

// No bounds check here; Delete checks the index, and Extract and Remove find it through IndexOf.
// The erase runs before Notify, so an override already sees the reduced Count(). Only lnDeleted
// frees the voice, so an extracted voice stays alive for the caller.
void tVoiceListBase::RemoveAt(int aIndex, tListNotification aAction)
{
  tVoiceStaff* voice = fItems[size_t(aIndex)];
  fItems.erase(fItems.begin() + aIndex);
  Notify(voice, aAction);
  if (fOwnsObjects && aAction == tListNotification::lnDeleted)
    delete voice;
}

void tVoiceListBase::Delete(int aIndex)
{
  if (aIndex < 0 || aIndex >= Count())
    ListIndexError(aIndex, Count());
  RemoveAt(aIndex, tListNotification::lnDeleted);
}

// Returns null when the voice is not in the list. Otherwise the caller gets the voice back
// undeleted, even from an owning list.
tVoiceStaff* tVoiceListBase::Extract(tVoiceStaff* aVoice)
{
  const int index = IndexOf(aVoice);
  if (index < 0)
    return nullptr;
  RemoveAt(index, tListNotification::lnExtracted);
  return aVoice;
}

// Returns the index the voice had, or -1 when it was not found and nothing changed.
int tVoiceListBase::Remove(tVoiceStaff* aVoice)
{
  const int index = IndexOf(aVoice);
  if (index >= 0)
    RemoveAt(index, tListNotification::lnDeleted);
  return index;
}

// Swapping fItems out first means every Notify already sees an empty list, so tVoiceListStaff
// resets its lead sheet voice, and nothing reaches a voice that is about to be freed through
// fItems.
void tVoiceListBase::Clear()
{
  std::vector<tVoiceStaff*> items;
  items.swap(fItems);
  for (tVoiceStaff* voice : items) {
    Notify(voice, tListNotification::lnDeleted);
    if (fOwnsObjects)
      delete voice;
  }
}

// Rebuilds this list as a copy of aVoiceList's structure. Source harmony voices are skipped
// because each one comes back through its chord voice. New voices are always created owning,
// whatever this list's own ownership is.
void tVoiceListBase::AssignVoicelist(const tVoiceListBase* aVoiceList, bool aAssignVoices)
{
  Clear();
  if (aVoiceList == nullptr)
    return;
  for (const tVoiceStaff* source : *aVoiceList) {
    if (IsHarmony(source))
      continue;
    std::unique_ptr<tVoiceStaff> voice = CreateSameClass(*source, true, source->VoiceRole(), source->VoiceName());
    // A voice created during an update joins the update in progress, so the later EndUpdate
    // reaches it too.
    if (IsUpdating())
      voice->BeginUpdate();
    tVoiceStaff* added = voice.release();
    // Add runs before Assign, so a tVoiceListStaff has already given the voice its system, key and
    // time signature before notes are copied into it.
    Add(added);
    if (aAssignVoices)
      added->Assign(source, tVoiceAssignMethod::vamCopyNotes);
    // The harmony voice goes in hidden, directly after its chord voice. Example: source [Chord,
    // Harmony, Melody] becomes [Chord', its harmony, Melody'].
    if (tVoiceStaff* harmony = AdoptHarmonyVoice(*this, added)) {
      harmony->SetVisible(false);
      Add(harmony);
    }
  }
}

// First copies the voice structure with no notes, then copies the range into each voice at the
// same position. The loop stops at the shorter list and skips source harmony voices.
void tVoiceListBase::AssignRange(const tVoiceListBase* aVoiceList, const tNotePosition& aPositionStart,
                                 const tNotePosition& aPositionEnd, tAssignMode aAssignMode)
{
  AssignVoicelist(aVoiceList, false);
  if (aVoiceList == nullptr)
    return;
  for (int i = 0; i < aVoiceList->Count() && i < Count(); ++i) {
    const tVoiceStaff* source = aVoiceList->Items(i);
    if (!IsHarmony(source))
      Items(i)->AssignRange(source, aPositionStart, aPositionEnd, aAssignMode, false);
  }
}

// Update calls nest. The counter drives IsUpdating, and each voice gets its own BeginUpdate.
void tVoiceListBase::BeginUpdate()
{
  ++fBeginUpdateCount;
  for (tVoiceStaff* voice : fItems)
    voice->BeginUpdate();
}

// The counter is never taken below zero, even when EndUpdate is called more often than
// BeginUpdate.
void tVoiceListBase::EndUpdate()
{
  for (tVoiceStaff* voice : fItems)
    voice->EndUpdate();
  if (fBeginUpdateCount > 0)
    --fBeginUpdateCount;
}

// True as soon as one voice has at least one item.
bool tVoiceListBase::ContainsNotes() const
{
  return std::any_of(fItems.begin(), fItems.end(), [](const tVoiceStaff* v) { return v->Count() > 0; });
}

// Same maximum as StaffVoicesGetBarCount, taken over this list's own voices.
int32_t tVoiceListBase::BarCount() const
{
  int32_t result = 0;
  for (const tVoiceStaff* voice : fItems)
    result = std::max(result, voice->GetBarCount());
  return result;
}

// ---------------------------------------------------------------------------------------------
// tVoiceListStaff: life cycle and copying

tVoiceListStaff::tVoiceListStaff(bool aOwnsObjects, int aKey)
    : tVoiceListBase(aOwnsObjects), fSheetParams(std::make_unique<tSheetParams>()), fKey(std::make_unique<tKey>(aKey)),
      fTimeSignature(std::make_unique<tTimeSignature>()), fGenericItemList(std::make_unique<tVoiceGenericItemList>()),
      fVisibleItems(std::make_unique<tVoiceListBase>(false)),
      fPlayType(std::make_unique<tPlayType>(tPlayMethodFileV6::pcHarmonic, tPlayCombinationFileV6::poForw,
                                            tPlayCombinationFileV6::poForw, false, tNoteArticulationFileV6::naMelodic))
{}

// fVisibleItems is a plain list, so clearing it only drops its references. Its Notify is the base
// no-op.
tVoiceListStaff::~tVoiceListStaff()
{
  fSelectedVoiceIndex = -1;
  fVisibleItems->Clear();
  if (OwnsObjects())
    for (tVoiceStaff* voice : *this) {
      voice->SetAutoCalculateEnabled(false);
      voice->Clear();
    }
  fSheetParams.reset();
  fVisibleItems.reset();
  fGenericItemList.reset();
  fLeadSheetVoice = nullptr;
  fLimitedVoice = nullptr;
  // The voices go before the key and time signature they point at.
  tVoiceListBase::Clear();
}

// On add, a voice gets this list's staves, time signature, key, swing and pickup-rest settings. A
// plain list skips this for a voice that already belongs to a voice list, so that voice keeps the
// settings it has.
void tVoiceListStaff::Notify(tVoiceStaff* aVoice, tListNotification aAction)
{
  tVoiceListBase::Notify(aVoice, aAction);
  switch (aAction) {
    case tListNotification::lnAdded:
      if (OwnsObjects() || !aVoice->GetBelongsToVoiceList()) {
        aVoice->SetSystem(&fSheetParams->Staves());
        aVoice->SetTimeSignature(fTimeSignature.get());
        aVoice->SetKey(fKey.get());
        aVoice->SetSwing8th(fSwing8th);
        aVoice->SetSwing16th(fSwing16th);
        aVoice->SetShowPickupRests(fShowPickupRests);
      }
      // Of several lead-sheet chord voices, the one added last is remembered.
      if (aVoice->IsLeadSheetChordVoice())
        fLeadSheetVoice = aVoice;
      break;
    case tListNotification::lnDeleted:
      // Count() == 0 also covers Clear, which empties fItems before it notifies.
      if (aVoice == fLeadSheetVoice || Count() == 0)
        fLeadSheetVoice = nullptr;
      break;
    case tListNotification::lnExtracted: break;
  }
}

// Removes only that voice's generic items. A null voice is ignored here because Clear(nullptr) on
// the item list removes them all.
void tVoiceListStaff::ClearVoiceItems(tVoiceStaff* aVoice)
{
  if (fGenericItemList && aVoice != nullptr)
    fGenericItemList->Clear(aVoice);
}

// Resets the selection and the lead sheet voice, then removes all generic items before the voices
// go.
void tVoiceListStaff::Clear()
{
  fSelectedVoiceIndex = -1;
  fLeadSheetVoice = nullptr;
  // The limited voice may be a voice of another score that has been freed meanwhile.
  if (fLimitedVoice != nullptr && tVoiceBase::IsSaneVoice(fLimitedVoice))
    fLimitedVoice->Clear();
  fGenericItemList->Clear(nullptr);
  tVoiceListBase::Clear();
}

void tVoiceListStaff::Delete(int aIndex)
{
  // Items throws on a bad index before any generic item has been removed.
  ClearVoiceItems(Items(aIndex));
  tVoiceListBase::Delete(aIndex);
}

tVoiceStaff* tVoiceListStaff::Extract(tVoiceStaff* aVoice)
{
  // Generic items are touched only for a voice of this list, so calling this with another list's
  // voice changes nothing here.
  if (Contains(aVoice))
    ClearVoiceItems(aVoice);
  return tVoiceListBase::Extract(aVoice);
}

int tVoiceListStaff::Remove(tVoiceStaff* aVoice)
{
  if (Contains(aVoice))
    ClearVoiceItems(aVoice);
  return tVoiceListBase::Remove(aVoice);
}

void tVoiceListStaff::AssignVoicelist(const tVoiceListBase* aVoiceList, bool aAssignVoices)
{
  // The local guard's destructor calls EndUpdate, so the update is closed on the early return
  // below and on an exception too.
  BeginUpdate();
  struct tEnd
  {
    tVoiceListStaff* List;
    ~tEnd() { List->EndUpdate(); }
  } end{this};

  tVoiceListBase::AssignVoicelist(aVoiceList, aAssignVoices);
  // A source that is not a tVoiceListStaff gives only its voices; the key, time signature and
  // other settings stay as they are.
  const auto* source = dynamic_cast<const tVoiceListStaff*>(aVoiceList);
  if (source == nullptr)
    return;
  if (aAssignVoices)
    fGenericItemList->Assign(
        source->fGenericItemList.get(), [this](int32_t aVoiceId) { return GetVoiceFromVoiceId(aVoiceId); },
        tVoiceGenericItemTypeSet{});
  // Assigned directly rather than through SetSelectedVoiceIndex, so the key's scale root and
  // fToneRangeSub are not recomputed here.
  fSelectedVoiceIndex = source->fSelectedVoiceIndex;
  fSheetParams->Assign(source->fSheetParams.get());
  fKey->Assign(source->fKey.get());
  SetShowGrayedRests(source->fShowGrayedRests);
  fAssignMode = source->fAssignMode;
  fHasSubBarPositions = source->fHasSubBarPositions;
  fCanHaveMultiVoiceEvaluation = source->fCanHaveMultiVoiceEvaluation;
  fNewVoiceListMode = source->fNewVoiceListMode;
  fSoloSelectedVoice = source->fSoloSelectedVoice;
  const tVoiceBase* sourceLimited = source->fLimitedVoice;
  // The source's limited voice is matched by its position in the source and mapped to the voice at
  // that position here. If it is not sane, not a staff voice, or not found, fLimitedVoice is left
  // as it was.
  if (const auto* limited =
          tVoiceBase::IsSaneVoice(sourceLimited) ? dynamic_cast<const tVoiceStaff*>(sourceLimited) : nullptr) {
    const int index = source->IndexOf(limited);
    if (index >= 0 && index < Count())
      fLimitedVoice = Items(index);
  }
  fTimeSignature->Assign(source->fTimeSignature.get());
  fPlayType->Assign(source->fPlayType.get());
  fSwing8th = source->fSwing8th;
  fSwing16th = source->fSwing16th;
  fBarPlaying = source->fBarPlaying;
  fShowPickupRests = source->fShowPickupRests;
}

void tVoiceListStaff::AssignRange(const tVoiceListBase* aVoiceList, const tNotePosition& aPositionStart,
                                  const tNotePosition& aPositionEnd, tAssignMode aAssignMode)
{
  // The base builds the voices and copies their range. Generic items in that range are copied only
  // from a staff list that has an item list.
  tVoiceListBase::AssignRange(aVoiceList, aPositionStart, aPositionEnd, aAssignMode);
  const auto* source = dynamic_cast<const tVoiceListStaff*>(aVoiceList);
  if (source != nullptr && source->fGenericItemList)
    fGenericItemList->AssignRange(
        source->fGenericItemList.get(), [this](int32_t aVoiceId) { return GetVoiceFromVoiceId(aVoiceId); },
        aPositionStart, aPositionEnd, tVoiceGenericItemTypeSet{}, aAssignMode);
}

// ---------------------------------------------------------------------------------------------
// Counting and lookup

int tVoiceListStaff::CountVoices(tVoiceRoleSet aVoiceRoleSet) const
{
  return int(
      std::count_if(begin(), end(), [&](const tVoiceStaff* v) { return aVoiceRoleSet.Contains(v->VoiceRole()); }));
}

int tVoiceListStaff::CountVisibleVoices(tVoiceRoleSet aVoiceRoleSet) const
{
  return int(std::count_if(
      begin(), end(), [&](const tVoiceStaff* v) { return v->Visible() && aVoiceRoleSet.Contains(v->VoiceRole()); }));
}

// Harmony voices never count. Chord-quality voices, including chord progression and lead-sheet
// voices when they derive from it, count only when aIncludeChordVoices is set.
int tVoiceListStaff::CountRealVoices(bool aIncludeChordVoices) const
{
  int result = 0;
  for (const tVoiceStaff* voice : *this)
    if (!IsHarmony(voice) && (aIncludeChordVoices || !IsChordQuality(voice)))
      ++result;
  return result;
}

// Maps a rank among non-harmony voices to an index in the list. Example: [Chord, Harmony, Melody]
// with rank 1 gives index 2. A bad rank warns, but the search still runs and returns -1 when
// nothing matches.
int tVoiceListStaff::RealVoiceIndex(int aRealVoiceIndex) const
{
  if (aRealVoiceIndex < 0 || aRealVoiceIndex >= Count())
    kvWarnInternal(OSFormat("tVoiceListStaff.RealVoiceIndex: RealVoiceIndex:%d Count:%d", {aRealVoiceIndex, Count()}));
  int rank = -1;
  for (int i = 0; i < Count(); ++i) {
    if (IsHarmony(Items(i)))
      continue;
    ++rank;
    if (rank == aRealVoiceIndex)
      return i;
  }
  kvWarnInternal(OSFormat("tVoiceListStaff.RealVoiceIndex: RealVoiceIndex:%d <> %d", {rank, aRealVoiceIndex}));
  return -1;
}

// Null when the rank has no voice.
tVoiceStaff* tVoiceListStaff::RealVoices(int aRealVoiceIndex) const
{
  const int index = RealVoiceIndex(aRealVoiceIndex);
  return index >= 0 && index < Count() ? Items(index) : nullptr;
}

// A matching voice is visible and not a harmony voice; chord-quality voices match only when
// aIncludeChordVoices is set.
tVoiceStaff* tVoiceListStaff::GetVisibleRealVoiceFirst(bool aIncludeChordVoices) const
{
  tVoiceStaff* result = nullptr;
  for (tVoiceStaff* voice : *this)
    if (voice->Visible() && !IsHarmony(voice) && (aIncludeChordVoices || !IsChordQuality(voice)))
      result = voice;
  return result;
}

// Linear search that returns the first voice with that id, or null when there is none.
tVoiceStaff* tVoiceListStaff::GetVoiceFromVoiceId(int32_t aVoiceId) const
{
  for (tVoiceStaff* voice : *this)
    if (voice->VoiceId() == aVoiceId)
      return voice;
  return nullptr;
}

// Returns null for an index out of range instead of throwing as Items does.
tVoiceStaff* tVoiceListStaff::GetVoiceIndexVoice(int aIndex) const
{
  return aIndex >= 0 && aIndex < Count() ? Items(aIndex) : nullptr;
}

tVoiceEdit* tVoiceListStaff::GetVoiceIndexEditVoice(int aIndex) const
{
  return AsEdit(GetVoiceIndexVoice(aIndex));
}

// An invalid note index gives null without looking at the list.
tVoiceStaff* tVoiceListStaff::GetVoiceNoteIndexVoice(const tVoiceNoteIndex& aNote) const
{
  return aNote.IsValid() ? GetVoiceIndexVoice(aNote.VoiceIndex) : nullptr;
}

tVoiceEdit* tVoiceListStaff::GetVoiceNoteIndexEditVoice(const tVoiceNoteIndex& aNote) const
{
  return AsEdit(GetVoiceNoteIndexVoice(aNote));
}

// Null when the voice is missing or the note index lies outside that voice's items.
tNote* tVoiceListStaff::GetVoiceNoteIndexNote(const tVoiceNoteIndex& aNote) const
{
  const tVoiceStaff* voice = GetVoiceNoteIndexVoice(aNote);
  if (voice == nullptr || aNote.NoteIndex < 0 || aNote.NoteIndex >= voice->Count())
    return nullptr;
  return voice->Items(aNote.NoteIndex);
}

tNotePosition tVoiceListStaff::GetVoiceNoteIndexPosition(const tVoiceNoteIndex& aNote) const
{
  const tNote* note = GetVoiceNoteIndexNote(aNote);
  // tNotePosition::Invalid() stands for a missing voice or note.
  return note != nullptr ? note->Position() : tNotePosition::Invalid();
}

bool tVoiceListStaff::GetVoiceNoteIndexSelectedOption(const tVoiceNoteIndex& aNote) const
{
  const tNote* note = GetVoiceNoteIndexNote(aNote);
  return note != nullptr && note->GetOption(tNoteOption::opSelected);
}

// Returns the first selectable voice on the stave whose role is answer, question or result. A role
// of none is accepted too, except in a tVoiceListQuestion in new voice list mode.
// aIncludeAnyVoiceRole accepts every role.
tVoiceStaff* tVoiceListStaff::GetVoiceAtStave(int aStaveIndex, tVoiceClassID aIncludeChordVoiceTypes,
                                              bool aIncludeAnyVoiceRole) const
{
  using enum tVoiceRole;
  const auto* question = dynamic_cast<const tVoiceListQuestion*>(this);
  for (tVoiceStaff* voice : *this) {
    if (!CanVoiceBeSelected(voice, aIncludeChordVoiceTypes) || voice->StaffDestStave() != aStaveIndex)
      continue;
    const tVoiceRole role = voice->VoiceRole();
    if (aIncludeAnyVoiceRole || role == vrAnswer || role == vrQuestion || role == vrResult ||
        (role == vrNone && (question == nullptr || !fNewVoiceListMode)))
      return voice;
  }
  return nullptr;
}

// Rebuilt on every call, so the reference shows the visibility at that call and is refilled by the
// next one. The list is plain and owns none of its voices.
tVoiceListBase& tVoiceListStaff::VisibleItems()
{
  fVisibleItems->Clear();
  for (tVoiceStaff* voice : *this)
    if (voice->Visible())
      fVisibleItems->Add(voice);
  return *fVisibleItems;
}

// Returns list indices, not voice ids. A stave of -1 takes every stave. svpSubBarEnabled tests
// IsSubBarEnabled(false), and every other property tests visibility.
std::vector<int32_t> tVoiceListStaff::GetSpecificVoices(tSpecificVoiceProperty aProperty, int aStaveIndex) const
{
  std::vector<int32_t> result;
  for (int i = 0; i < Count(); ++i) {
    const tVoiceStaff* voice = Items(i);
    if (aStaveIndex != -1 && voice->StaffDestStave() != aStaveIndex)
      continue;
    const bool match =
        aProperty == tSpecificVoiceProperty::svpSubBarEnabled ? voice->IsSubBarEnabled(false) : voice->Visible();
    if (match)
      result.push_back(i);
  }
  return result;
}

std::vector<int32_t> tVoiceListStaff::GetVisibleVoices(int aStaveIndex) const
{
  return GetSpecificVoices(tSpecificVoiceProperty::svpVisible, aStaveIndex);
}

std::vector<int32_t> tVoiceListStaff::GetSubBarEnabledVoices(int aStaveIndex) const
{
  return GetSpecificVoices(tSpecificVoiceProperty::svpSubBarEnabled, aStaveIndex);
}

// Without sub-bar positions it returns false and leaves both outputs untouched. Otherwise only the
// first sub-bar-enabled voice is used. It returns true even when an index is out of range and its
// output stays null.
bool tVoiceListStaff::GetSubBarCursorNotes(tNote*& aNoteStart, tNote*& aNoteEnd, bool aIncludeInvisibleVoices) const
{
  if (!fHasSubBarPositions)
    return false;
  aNoteStart = nullptr;
  aNoteEnd = nullptr;
  for (const tVoiceStaff* voice : *this) {
    if (!voice->IsSubBarEnabled(aIncludeInvisibleVoices))
      continue;
    const int start = voice->NoteIndexStart();
    const int stop = voice->NoteIndexEnd();
    if (start >= 0 && start < voice->Count())
      aNoteStart = voice->Items(start);
    if (stop >= 0 && stop < voice->Count())
      aNoteEnd = voice->Items(stop);
    return true;
  }
  return false;
}

// Largest position in the bar of the last note in aBarNum, over the sub-bar-enabled voices; -1
// when there is none.
int32_t tVoiceListStaff::GetLastNotePositionInBar(int32_t aBarNum, bool aIncludeInvisibleVoices,
                                                  bool aIncludeChordVoices) const
{
  if (!fHasSubBarPositions)
    return -1;
  int32_t result = -1;
  for (const tVoiceStaff* voice : *this) {
    if (!voice->IsSubBarEnabled(aIncludeInvisibleVoices) || (!aIncludeChordVoices && IsChordQuality(voice)))
      continue;
    const int index = voice->LastNoteIndexInBar(aBarNum, 0);
    if (index >= 0 && index < voice->Count())
      result = std::max(result, voice->GetNotePositionInBar(index));
  }
  return result;
}

// ---------------------------------------------------------------------------------------------
// Roles

bool tVoiceListStaff::GetIsVoiceRole(int aIndex, tVoiceRole aVoiceRole) const
{
  // An index out of range warns and reads as not having the role.
  if (aIndex < 0 || aIndex >= Count()) {
    kvWarnInternal(OSFormat("tVoiceListStaff.GetIsVoiceRole: out of range Index:%d Count:%d", {aIndex, Count()}));
    return false;
  }
  return Items(aIndex)->VoiceRole() == aVoiceRole;
}

bool tVoiceListStaff::GetIsVoiceRole(int aIndex, tVoiceRoleSet aVoiceRoleSet) const
{
  if (aIndex < 0 || aIndex >= Count()) {
    kvWarnInternal(OSFormat("tVoiceListStaff.GetIsVoiceRole: out of range Index:%d Count:%d", {aIndex, Count()}));
    return false;
  }
  return aVoiceRoleSet.Contains(Items(aIndex)->VoiceRole());
}

void tVoiceListStaff::SetIsVoiceRole(int aIndex, tVoiceRole aVoiceRole, bool aValue)
{
  if (aIndex < 0 || aIndex >= Count()) {
    kvWarnInternal(OSFormat("tVoiceListStaff.SetIsVoiceRole: out of range Index:%d Count:%d", {aIndex, Count()}));
    return;
  }
  // Clearing always sets vrNone, whatever role the voice had. Example: SetIsVoiceRole(i, vrAnswer,
  // false) on a question voice makes it vrNone.
  const tVoiceRole role = aValue ? aVoiceRole : tVoiceRole::vrNone;
  tVoiceStaff* voice = Items(aIndex);
  if (voice->VoiceRole() != role)
    voice->SetVoiceRole(role);
}

// Unless several voices may share a role, one voice keeps aVoiceRole and every other voice with it
// is set to vrNone.
void tVoiceListStaff::CheckNonMultiVoiceRole(tVoiceRole aVoiceRole, int aIndex)
{
  if (aIndex != -1 && !GetIsVoiceRole(aIndex, aVoiceRole))
    kvWarnInternal(OSFormat("tVoiceListStaff.CheckNonMultiVoiceRole: Index:%d: VoiceRole:%s IsVoiceRole:%d",
                            {aIndex, VoiceRoleName(aVoiceRole), 0}));
  if (fCanHaveMultiVoiceEvaluation)
    return;
  int count = 0;
  // With aIndex -1 the first voice found keeps the role. Example: answer voices at 1, 3 and 4
  // leave 1 as answer, reset 3 and 4, and warn with count 3. When aIndex does not hold the role,
  // every voice that holds it is reset.
  int kept = aIndex;
  for (int i = 0; i < Count(); ++i) {
    if (Items(i)->VoiceRole() != aVoiceRole)
      continue;
    ++count;
    if (kept == -1)
      kept = i;
    else if (i != kept)
      SetIsVoiceRole(i, aVoiceRole, false);
  }
  if (count > 1)
    kvWarnInternal(OSFormat("tVoiceListStaff.CheckNonMultiVoiceRole: lCount:%d Index:%d VoiceRole:%s",
                            {count, kept, VoiceRoleName(aVoiceRole)}));
}

bool tVoiceListStaff::GetIsVoiceRoleCheck(int aIndex, tVoiceRole aVoiceRole)
{
  // Enforcement runs only when the queried voice really has the role.
  const bool result = GetIsVoiceRole(aIndex, aVoiceRole);
  if (result)
    CheckNonMultiVoiceRole(aVoiceRole, aIndex);
  return result;
}

tVoiceStaff* tVoiceListStaff::GetVoiceRoleFirst(tVoiceRole aVoiceRole)
{
  tVoiceStaff* result = nullptr;
  int index = -1;
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->VoiceRole() == aVoiceRole) {
      result = Items(i);
      index = i;
      break;
    }
  // Runs even when nothing was found, with -1, so duplicates are reduced to the first one.
  CheckNonMultiVoiceRole(aVoiceRole, index);
  return result;
}

tStaffVoiceArray tVoiceListStaff::GetVoiceRoleVoices(tVoiceRole aVoiceRole)
{
  tStaffVoiceArray result;
  int first = -1;
  for (int i = 0; i < Count(); ++i) {
    if (Items(i)->VoiceRole() != aVoiceRole)
      continue;
    if (first == -1)
      first = i;
    result.push_back(Items(i));
    // In single-voice mode the array holds at most the first match.
    if (!fCanHaveMultiVoiceEvaluation)
      break;
  }
  CheckNonMultiVoiceRole(aVoiceRole, first);
  return result;
}

tVoiceStaff* tVoiceListStaff::QuestionVoiceSelected()
{
  // Falls back to the first question voice when the selection is not a question voice.
  tVoiceStaff* selected = GetSelectedVoice();
  if (selected != nullptr && selected->VoiceRole() == tVoiceRole::vrQuestion)
    return selected;
  return QuestionVoiceFirst();
}

tVoiceEdit* tVoiceListStaff::AnswerVoiceFirst()
{
  return AsEdit(EvaluatedVoiceFirst());
}

tVoiceEdit* tVoiceListStaff::AnswerVoiceSelected()
{
  // Only an edit list can supply an edit voice, and that voice is used only when it is the answer.
  if (const auto* edit = dynamic_cast<const tVoiceListEdit*>(this)) {
    tVoiceEdit* voice = edit->GetEditVoice();
    if (voice != nullptr && voice->VoiceRole() == tVoiceRole::vrAnswer)
      return voice;
  }
  return AnswerVoiceFirst();
}

bool tVoiceListStaff::EvaluatedVoiceIsChords() const
{
  return std::any_of(begin(), end(), [](const tVoiceStaff* v) {
    return v->VoiceRole() == tVoiceRole::vrAnswer && IsChordLeadSheet(v);
  });
}

// Appends to aDestVoiceList without clearing it first, so entries already there also make the
// result true.
bool tVoiceListStaff::GetRolesVoices(tVoiceRoleSet aVoiceRoleSet, tVoiceListStaff& aDestVoiceList) const
{
  for (tVoiceStaff* voice : *this)
    if (aVoiceRoleSet.Contains(voice->VoiceRole()))
      aDestVoiceList.Add(voice);
  return aDestVoiceList.Count() > 0;
}

void tVoiceListStaff::SetCanHaveMultiVoiceEvaluation(bool aValue)
{
  if (aValue == fCanHaveMultiVoiceEvaluation)
    return;
  fCanHaveMultiVoiceEvaluation = aValue;
  // Turning the mode off leaves at most one question, one answer and one result voice, keeping the
  // first of each.
  if (!aValue) {
    CheckNonMultiVoiceRole(tVoiceRole::vrQuestion, -1);
    CheckNonMultiVoiceRole(tVoiceRole::vrAnswer, -1);
    CheckNonMultiVoiceRole(tVoiceRole::vrResult, -1);
  }
}

// ---------------------------------------------------------------------------------------------
// Selection

int tVoiceListStaff::GetSelectedVoiceIndex() const
{
  return fSelectedVoiceIndex;
}

void tVoiceListStaff::SetSelectedVoiceIndex(int aValue)
{
  // An index at or beyond Count() warns and changes nothing. Any negative value clears the
  // selection and sets the key's scale root to -1.
  if (aValue >= Count()) {
    kvWarnInternal(
        OSFormat("tVoiceListStaff.SetSelectedVoiceIndex: out of range aIndex:%d Count:%d", {aValue, Count()}));
    return;
  }
  if (aValue == fSelectedVoiceIndex)
    return;
  fSelectedVoiceIndex = aValue;
  if (aValue < 0)
    fKey->SetScaleRootMidiTone(-1);
  else
    SetKeyScaleRootMidiTone(Items(aValue));
  UpdateToneRangeSub();
}

void tVoiceListStaff::SetSelectedVoice(tVoiceStaff* aValue)
{
  SetSelectedVoiceIndex(IndexOf(aValue));
}

tVoiceStaff* tVoiceListStaff::GetSelectedVoice() const
{
  const int index = GetSelectedVoiceIndex();
  // A stored index can be left beyond Count() after voices are removed; that case warns and
  // returns null.
  if (index >= Count())
    kvWarnInternal(OSFormat("tVoiceListStaff.GetSelectedVoice: lIndex:%d Count:%d", {index, Count()}));
  return index >= 0 && index < Count() ? Items(index) : nullptr;
}

bool tVoiceListStaff::IsSelectedVoice(const tVoiceStaff* aVoice) const
{
  return aVoice != nullptr && aVoice == GetSelectedVoice();
}

void tVoiceListStaff::UpdateToneRangeSub()
{
  tVoiceStaff* voice = GetSelectedVoice();
  if (voice == nullptr)
    return;
  // For an answer edit voice, the range comes from its related question voice. If that is null,
  // fToneRangeSub keeps its previous value.
  if (voice->VoiceRole() == tVoiceRole::vrAnswer)
    if (tVoiceEdit* edit = AsEdit(voice))
      voice = edit->GetRelatedQuestionVoice();
  if (voice != nullptr)
    fToneRangeSub = voice->GetHighestAndLowestTone();
}

// Hidden and harmony voices can never be selected. For chord-quality voices the filter decides:
// vciChordQuality admits all of them, vciChordProg and vciChordLeadSheet only their own class, and
// any other value none.
bool tVoiceListStaff::CanVoiceBeSelected(const tVoiceStaff* aVoice, tVoiceClassID aIncludeChordVoiceTypes) const
{
  if (aVoice == nullptr || !aVoice->Visible() || IsHarmony(aVoice))
    return false;
  if (!IsChordQuality(aVoice))
    return true;
  switch (aIncludeChordVoiceTypes) {
    case tVoiceClassID::vciChordQuality: return true;
    case tVoiceClassID::vciChordProg: return IsChordProg(aVoice);
    case tVoiceClassID::vciChordLeadSheet: return IsChordLeadSheet(aVoice);
    default: return false;
  }
}

// Moves the selection by aOffset selectable voices, stepping over voices that cannot be selected.
// It stops at either end and keeps the last selectable voice reached. Example: selection 0, offset
// +2, voice 1 a harmony voice and voices 2 and 3 selectable, so it selects 3. From -1 a negative
// offset stops at once.
int tVoiceListStaff::ShiftSelectedVoiceIndex(int aOffset, tVoiceClassID aIncludeChordVoiceTypes)
{
  int index = GetSelectedVoiceIndex();
  int candidate = index;
  int remaining = aOffset;
  while (remaining != 0) {
    if (remaining < 0) {
      if (index <= 0)
        break;
      --index;
    } else {
      if (index >= Count() - 1)
        break;
      ++index;
    }
    if (index >= 0 && index < Count() && CanVoiceBeSelected(Items(index), aIncludeChordVoiceTypes)) {
      candidate = index;
      remaining += remaining < 0 ? 1 : -1;
    }
  }
  SetSelectedVoiceIndex(candidate);
  return GetSelectedVoiceIndex();
}

bool tVoiceListStaff::SelectedVoiceEnabled(const tVoiceStaff* aVoice) const
{
  return aVoice != nullptr && aVoice->GetSelectedVoiceEnabled();
}

// With no valid selection the note index is -1, and the voice index is whatever is stored.
tVoiceNoteIndex tVoiceListStaff::SelectedVoiceSelectedItem() const
{
  const int index = GetSelectedVoiceIndex();
  if (index >= 0 && index < Count())
    return tVoiceNoteIndex::Create(index, Items(index)->GetSelectedItemIndex());
  return tVoiceNoteIndex::Create(index, -1);
}

bool tVoiceListStaff::SoloSelectedVoiceEnabled() const
{
  const int index = GetSelectedVoiceIndex();
  return index >= 0 && index < Count() && Items(index)->GetSoloEnabled();
}
