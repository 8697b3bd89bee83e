/*
 * Keeps per-voice add-on items (clap, pitch and dynamics lists) tied to staff voices, finds,
 * creates, clears and copies them by related voice and item type, and reads and writes them in two
 * stream formats. Each item points at its related voice, and lookups match on that pointer and the
 * item type; when several items match, the first is used and a warning is logged. Copies between
 * lists create a missing target item on demand and map source voices either to a given voice or
 * through a callback that turns a voice id into a voice. The vlv80in60 format writes one counted
 * block of dynamics lists, while vlv80 writes one long tag per clap or pitch list and per
 * note-marking or evaluation block, each keyed by a one-byte voice id. tNotesAddOnData packs a
 * voice's note markings into bits and its evaluations into four-bit codes for those tags.
 */
#include "score/uVoiceGenericItems.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"
#include "score/uVoices.h"
#include "theory/uNote_Records.h"

#include <QIODevice>

namespace {

using enum tVoiceGenericItemType;

// Highest item type ordinal that the name table, the tag mapping and the stream reader accept.
// TagIdToItemType turns V8 ordinals 1 to this value straight into item types, so both enumerations
// must number these kinds alike.
constexpr int cMaxItemType = 4;  // vgtLyricsList
// Tag ids of the note-marking and evaluation blocks that WriteStreamVoice writes;
// TagIdToNotesAddOn maps only these two back to add-on types.
constexpr int cTagNoteMarking = 0x105;
constexpr int cTagNoteEvaluation = 0x106;

// The kinds that DoIncludeInWrite lets into a stream; a lyrics list is never written here,
// whatever set the caller passes.
bool IsStoredKind(tVoiceGenericItemType aType)
{
  return aType == vgtClapList || aType == vgtPitchList || aType == vgtDynamicsList;
}

}  // namespace

// Used in warning texts: an ordinal inside the table gives its name and a larger one gives its
// number, so an out-of-range value read from a stream can still be reported.
QString VoiceGenericItemTypeName(tVoiceGenericItemType aType)
{
  static const char* const cNames[] = {"NotSet", "ClapList", "PitchList", "DynamicsList", "LyricsList"};
  const int i = Ord(aType);
  return i <= cMaxItemType ? QString::fromUtf8(cNames[i]) : QString::number(i);
}

// ---------------------------------------------------------------------------------------------
// tVoiceGenericItem

bool tVoiceGenericItem::ReadStream(QIODevice& /*aStream*/, tVoiceListVersion /*aVersion*/, bool& /*aHasUnknownData*/)
{
  // Nothing is read and failure is reported for an item with no stream format of its own.
  return false;
}

// Nothing is written, so the 0 bytes returned add nothing to the list writer's total.
int tVoiceGenericItem::WriteStream(QIODevice& /*aStream*/, tVoiceListVersion /*aVersion*/) const
{
  return 0;
}

void tVoiceGenericItem::Recalculate(const tSheetParams& /*aSheetParams*/) {}

void tVoiceGenericItem::ImportMusicXmlUpdate(tImportMusicXmlProcessType /*aType*/, int32_t /*aValue*/) {}

void tVoiceGenericItem::Assign(const tVoiceGenericItem* /*aSourceVoiceGenericItem*/) {}

void tVoiceGenericItem::AssignRange(const tVoiceGenericItem* /*aSourceVoiceGenericItem*/,
                                    const tNotePosition& /*aPositionStart*/, const tNotePosition& /*aPositionEnd*/,
                                    tAssignMode /*aAssignMode*/)
{}

// Checks the item's real class with dynamic_cast rather than relying on fItemType. Lyrics and
// NotSet have no case: they log the unsupported warning, and because result stays false they also
// log the error warning.
bool tVoiceGenericItem::CheckItemType(tVoiceGenericItemType aItemType) const
{
  bool result = false;
  switch (aItemType) {
    case vgtClapList: result = dynamic_cast<const tVoiceItemClapList*>(this) != nullptr; break;
    case vgtPitchList: result = dynamic_cast<const tVoiceItemPitchList*>(this) != nullptr; break;
    case vgtDynamicsList: result = dynamic_cast<const tVoiceItemDynamicsList*>(this) != nullptr; break;
    default:
      kvWarnInternal(OSFormat("tVoiceGenericItemList.CheckItemType: Unsupported value of ItemType:%s",
                              {VoiceGenericItemTypeName(aItemType)}));
      break;
  }
  if (!result)
    kvWarnInternal(OSFormat("tVoiceGenericItemList.CheckItemType: Error value of ItemType:%s",
                            {VoiceGenericItemTypeName(aItemType)}));
  return result;
}

// An empty set stands for every type, so callers pass tVoiceGenericItemTypeSet() when they want no
// filter.
bool tVoiceGenericItem::IsInSet(tVoiceGenericItemTypeSet aItemTypeSet) const
{
  return aItemTypeSet == tVoiceGenericItemTypeSet() || aItemTypeSet.Contains(fItemType);
}

// Gives the V8 add-on ordinal that WriteStream adds to 0x100 to form a tag id; an unknown type
// logs a warning and yields 0.
int tVoiceGenericItem::ItemTypeAsV8() const
{
  switch (fItemType) {
    case vgtClapList: return Ord(tGenericNoteAddOnTypeV8::gatV8ClapList);
    case vgtPitchList: return Ord(tGenericNoteAddOnTypeV8::gatV8PitchList);
    case vgtDynamicsList: return Ord(tGenericNoteAddOnTypeV8::gatV8DynamicsList);
    case vgtLyricsList: return Ord(tGenericNoteAddOnTypeV8::gatV8LyricsList);
    default:
      kvWarnInternal(OSFormat("tVoiceGenericItemList.ItemTypeAsV8: Unsupported value of ItemType:%s",
                              {VoiceGenericItemTypeName(fItemType)}));
      return 0;
  }
}

// An item goes into a stream only when it passes the filter, has content, is a stored kind and is
// tied to a voice with a positive id, because readers find the voice again by that id.
bool tVoiceGenericItem::DoIncludeInWrite(tVoiceGenericItemTypeSet aItemTypeSet) const
{
  return IsInSet(aItemTypeSet) && HasContent() && IsStoredKind(fItemType) && fRelatedVoice != nullptr &&
         fRelatedVoice->VoiceId() > 0;
}

// ---------------------------------------------------------------------------------------------
// tVoiceGenericItemList: lookups

tVoiceGenericItem* tVoiceGenericItemList::Add(std::unique_ptr<tVoiceGenericItem> aItem)
{
  // The pointer is taken before the move. The list then owns the item, and the returned pointer
  // stays valid until the item is erased.
  tVoiceGenericItem* item = aItem.get();
  fItems.push_back(std::move(aItem));
  return item;
}

// Only the three stored kinds can be created; any other type gives nullptr, which
// AddRelatedItemType reports.
std::unique_ptr<tVoiceGenericItem> tVoiceGenericItemList::NewItem(tVoiceGenericItemType aItemType)
{
  switch (aItemType) {
    case vgtClapList: return std::make_unique<tVoiceItemClapList>();
    case vgtPitchList: return std::make_unique<tVoiceItemPitchList>();
    case vgtDynamicsList: return std::make_unique<tVoiceItemDynamicsList>();
    default: return nullptr;
  }
}

void tVoiceGenericItemList::Clear(const tVoiceStaff* aRelatedVoice)
{
  // Walks backwards so that erasing index i does not shift items not yet visited. A nullptr voice
  // removes every item, and erased items are destroyed with their owning pointers.
  for (int i = Count() - 1; i >= 0; --i)
    if (!aRelatedVoice || Items(i)->RelatedVoice() == aRelatedVoice)
      fItems.erase(fItems.begin() + i);
}

// Empties the content of the voice's items but keeps them in the list, so later lookups still find
// them. Returns whether any item matched, even one that was already empty.
bool tVoiceGenericItemList::ClearRelatedAllTypes(const tVoiceStaff* aRelatedVoice)
{
  bool any = false;
  for (const auto& item : fItems)
    if (item->RelatedVoice() == aRelatedVoice) {
      item->ClearContent();
      any = true;
    }
  return any;
}

// The same, restricted to the voice's clap and pitch lists.
bool tVoiceGenericItemList::ClearRelatedRealtimeList(const tVoiceStaff* aRelatedVoice)
{
  bool any = false;
  for (const auto& item : fItems)
    if (item->RelatedVoice() == aRelatedVoice &&
        (item->ItemType() == vgtClapList || item->ItemType() == vgtPitchList)) {
      item->ClearContent();
      any = true;
    }
  return any;
}

bool tVoiceGenericItemList::ClearRelatedClapList(const tVoiceStaff* aRelatedVoice)
{
  bool any = false;
  for (const auto& item : fItems)
    if (item->RelatedVoice() == aRelatedVoice && item->ItemType() == vgtClapList) {
      item->ClearContent();
      any = true;
    }
  return any;
}

bool tVoiceGenericItemList::ClearRelatedPitchList(const tVoiceStaff* aRelatedVoice)
{
  bool any = false;
  for (const auto& item : fItems)
    if (item->RelatedVoice() == aRelatedVoice && item->ItemType() == vgtPitchList) {
      item->ClearContent();
      any = true;
    }
  return any;
}

// A null voice gives nullptr. With several matches the first in list order wins and a warning is
// logged; the other items stay in the list untouched.
tVoiceGenericItem* tVoiceGenericItemList::GetRelated(const tVoiceStaff* aRelatedVoice,
                                                     tVoiceGenericItemType aItemType) const
{
  if (!aRelatedVoice)
    return nullptr;
  tVoiceGenericItem* first = nullptr;
  int count = 0;
  for (const auto& item : fItems)
    if (item->RelatedVoice() == aRelatedVoice && item->ItemType() == aItemType) {
      if (!first)
        first = item.get();
      ++count;
    }
  if (count > 1)
    kvWarnInternal(OSFormat("tVoiceGenericItemList.GetRelated: multiple items not supported Count:%d ItemType:%s",
                            {count, VoiceGenericItemTypeName(aItemType)}));
  return first;
}

// Looks up the clap list and the pitch list separately and prefers the clap list: when both exist
// the clap list is returned, when one exists that one is returned, and when none exists the result
// is nullptr.
tVoiceItemRealtimeList* tVoiceGenericItemList::GetRelatedRealtimeList(const tVoiceStaff* aRelatedVoice) const
{
  tVoiceItemRealtimeList* found[2] = {nullptr, nullptr};
  const tVoiceGenericItemType types[2] = {vgtClapList, vgtPitchList};
  for (int k = 0; k < 2; ++k) {
    found[k] = dynamic_cast<tVoiceItemRealtimeList*>(GetRelated(aRelatedVoice, types[k]));
    if (!found[k]) {
      kvWarnInternal(QStringLiteral("tVoiceGenericItemList.GetRelatedRealtimeList: lVoiceGenericItem not assigned"));
      kvWarnInternal(
          QStringLiteral("tVoiceGenericItemList.GetRelatedRealtimeList: lVoiceGenericItem not tVoiceItemRealtimeList"));
    }
  }
  if (found[0] && found[1])
    kvWarnInternal(
        OSFormat("tVoiceGenericItemList.GetRelatedRealtimeList: multiple items not supported Count:%d Type:%s",
                 {2, VoiceGenericItemTypeName(vgtClapList)}));
  return found[0] ? found[0] : found[1];
}

// Collects the kinds present in the list, across all voices.
tVoiceGenericItemTypeSet tVoiceGenericItemList::GetTypesInList() const
{
  tVoiceGenericItemTypeSet result;
  for (const auto& item : fItems)
    result.Include(item->ItemType());
  return result;
}

// A missing item and a failed cast are reported separately; when no item is found, the cast of
// nullptr also fails, so both warnings appear.
tVoiceItemClapList* tVoiceGenericItemList::GetRelatedClapList(const tVoiceStaff* aRelatedVoice) const
{
  if (!aRelatedVoice)
    return nullptr;
  tVoiceGenericItem* item = GetRelated(aRelatedVoice, vgtClapList);
  if (!item)
    kvWarnInternal(QStringLiteral("tVoiceGenericItemList.GetRelatedClapList: lVoiceGenericItem not assigned"));
  auto* result = dynamic_cast<tVoiceItemClapList*>(item);
  if (!result)
    kvWarnInternal(
        QStringLiteral("tVoiceGenericItemList.GetRelatedClapList: lVoiceGenericItem not tVoiceItemClapList"));
  return result;
}

tVoiceItemPitchList* tVoiceGenericItemList::GetRelatedPitchList(const tVoiceStaff* aRelatedVoice) const
{
  if (!aRelatedVoice)
    return nullptr;
  tVoiceGenericItem* item = GetRelated(aRelatedVoice, vgtPitchList);
  if (!item)
    kvWarnInternal(QStringLiteral("tVoiceGenericItemList.GetRelatedPitchList: lVoiceGenericItem not assigned"));
  auto* result = dynamic_cast<tVoiceItemPitchList*>(item);
  if (!result)
    kvWarnInternal(
        QStringLiteral("tVoiceGenericItemList.GetRelatedPitchList: lVoiceGenericItem not tVoiceItemPitchList"));
  return result;
}

// Passing aCheckResult as false silences both warnings, as GetVoiceDynamicsList does, where a
// missing list is an expected case.
tVoiceItemDynamicsList* tVoiceGenericItemList::GetRelatedDynamicsList(const tVoiceStaff* aRelatedVoice,
                                                                      bool aCheckResult) const
{
  if (!aRelatedVoice)
    return nullptr;
  tVoiceGenericItem* item = GetRelated(aRelatedVoice, vgtDynamicsList);
  if (!item && aCheckResult)
    kvWarnInternal(QStringLiteral("tVoiceGenericItemList.GetRelatedDynamicsList: lVoiceGenericItem not assigned"));
  auto* result = dynamic_cast<tVoiceItemDynamicsList*>(item);
  if (!result && aCheckResult)
    kvWarnInternal(
        QStringLiteral("tVoiceGenericItemList.GetRelatedDynamicsList: lVoiceGenericItem not tVoiceItemDynamicsList"));
  return result;
}

// With aCreateAddNonAssigned a missing dynamics item is created. AddRelatedItemType builds it
// through NewItem as a tVoiceItemDynamicsList, so the static_cast matches the object. Without the
// flag, or when creation fails, the result is nullptr.
tVoiceDynamicsList* tVoiceGenericItemList::GetVoiceDynamicsList(tVoiceStaff* aRelatedVoice, bool aCreateAddNonAssigned)
{
  if (!aRelatedVoice)
    return nullptr;
  tVoiceItemDynamicsList* item = GetRelatedDynamicsList(aRelatedVoice, false);
  if (!item && aCreateAddNonAssigned)
    item = static_cast<tVoiceItemDynamicsList*>(AddRelatedItemType(aRelatedVoice, vgtDynamicsList));
  return item ? item->VoiceDynamicsList() : nullptr;
}

// Sets the tempo on every item of the voice that casts to the realtime base; returns whether any
// item was set.
bool tVoiceGenericItemList::SetRelatedRecordingTempo(const tVoiceStaff* aRelatedVoice, int32_t aTempo)
{
  bool any = false;
  for (const auto& item : fItems)
    if (item->RelatedVoice() == aRelatedVoice)
      if (auto* realtime = dynamic_cast<tVoiceItemRealtimeList*>(item.get())) {
        realtime->SetRecordedTempo(aTempo);
        any = true;
      }
  return any;
}

void tVoiceGenericItemList::Recalculate(const tVoiceStaff* aRelatedVoice, const tSheetParams& aSheetParams)
{
  if (!aRelatedVoice)
    return;
  for (const auto& item : fItems)
    if (item->RelatedVoice() == aRelatedVoice)
      item->Recalculate(aSheetParams);
}

// Only the voice's dynamics lists receive MusicXML import updates.
void tVoiceGenericItemList::ImportMusicXmlUpdate(const tVoiceStaff* aRelatedVoice, tImportMusicXmlProcessType aType,
                                                 int32_t aValue)
{
  if (!aRelatedVoice)
    return;
  for (const auto& item : fItems)
    if (item->RelatedVoice() == aRelatedVoice && item->ItemType() == vgtDynamicsList)
      item->ImportMusicXmlUpdate(aType, aValue);
}

// Creates and appends a new item even when the voice already has one of that type;
// GetRelatedItemType is the call that reuses an existing item.
tVoiceGenericItem* tVoiceGenericItemList::AddRelatedItemType(tVoiceStaff* aRelatedVoice,
                                                             tVoiceGenericItemType aItemType)
{
  std::unique_ptr<tVoiceGenericItem> item = NewItem(aItemType);
  if (!item) {
    kvWarnInternal(OSFormat("tVoiceGenericItemList.AddRelatedItemType: Unsupported value of ItemType:%s",
                            {VoiceGenericItemTypeName(aItemType)}));
    return nullptr;
  }
  item->SetRelatedVoice(aRelatedVoice);
  return Add(std::move(item));
}

tVoiceGenericItem* tVoiceGenericItemList::GetRelatedItemType_(const tVoiceStaff* aRelatedVoice,
                                                              tVoiceGenericItemType aItemType, bool aCheckResult) const
{
  if (!aRelatedVoice)
    return nullptr;
  tVoiceGenericItem* item = GetRelated(aRelatedVoice, aItemType);
  if (!item && aCheckResult)
    kvWarnInternal(QStringLiteral("tVoiceGenericItemList.GetRelatedItemType: result not assigned"));
  return item;
}

// Looks up without warnings and, on request, creates the item, so a copy target exists unless the
// type cannot be created.
tVoiceGenericItem* tVoiceGenericItemList::GetRelatedItemType(tVoiceStaff* aRelatedVoice,
                                                             tVoiceGenericItemType aItemType,
                                                             bool aCreateAddNonAssigned)
{
  tVoiceGenericItem* item = GetRelatedItemType_(aRelatedVoice, aItemType, false);
  if (!item && aCreateAddNonAssigned)
    item = AddRelatedItemType(aRelatedVoice, aItemType);
  return item;
}

// ---------------------------------------------------------------------------------------------
// tVoiceGenericItemList: copies

void tVoiceGenericItemList::AssignRange(tVoiceStaff* aRelatedVoice, const tVoiceGenericItem* aSourceVoiceGenericItem,
                                        tVoiceGenericItemType aItemType, const tNotePosition& aPositionStart,
                                        const tNotePosition& aPositionEnd, tVoiceGenericItemTypeSet aItemTypeSet,
                                        tAssignMode aAssignMode)
{
  // Copies one source item into the voice's item of the given type. A source outside the filter or
  // without content leaves the target alone and creates nothing.
  if (!aRelatedVoice || !aSourceVoiceGenericItem || !aSourceVoiceGenericItem->IsInSet(aItemTypeSet) ||
      !aSourceVoiceGenericItem->HasContent())
    return;
  if (tVoiceGenericItem* target = GetRelatedItemType(aRelatedVoice, aItemType, true))
    target->AssignRange(aSourceVoiceGenericItem, aPositionStart, aPositionEnd, aAssignMode);
}

void tVoiceGenericItemList::AssignRange(tVoiceStaff* aRelatedVoice,
                                        const tVoiceGenericItemList* aSourceVoiceGenericItemList,
                                        const tVoiceStaff* aSourceRelatedVoice, const tNotePosition& aPositionStart,
                                        const tNotePosition& aPositionEnd, tVoiceGenericItemTypeSet aItemTypeSet,
                                        tAssignMode aAssignMode)
{
  // Copying a list onto itself is skipped. Each source item that is tied to a voice and passes the
  // filter is copied into aRelatedVoice; a non-null aSourceRelatedVoice limits the sources to that
  // voice's items.
  if (!aSourceVoiceGenericItemList || aSourceVoiceGenericItemList == this)
    return;
  for (const auto& source : aSourceVoiceGenericItemList->fItems)
    if (source->IsInSet(aItemTypeSet) && source->RelatedVoice() &&
        (!aSourceRelatedVoice || source->RelatedVoice() == aSourceRelatedVoice))
      AssignRange(aRelatedVoice, source.get(), source->ItemType(), aPositionStart, aPositionEnd, aItemTypeSet,
                  aAssignMode);
}

void tVoiceGenericItemList::AssignRange(const tVoiceGenericItemList* aSourceVoiceGenericItemList,
                                        const tGetVoiceFromVoiceIdCallback& aGetVoiceFromVoiceIdCallback,
                                        const tNotePosition& aPositionStart, const tNotePosition& aPositionEnd,
                                        tVoiceGenericItemTypeSet aItemTypeSet, tAssignMode aAssignMode)
{
  // Each source item goes to the voice that the callback returns for its own voice's id. A nullptr
  // from the callback makes the single-item copy return without any change.
  if (!aSourceVoiceGenericItemList || aSourceVoiceGenericItemList == this || !aGetVoiceFromVoiceIdCallback)
    return;
  for (const auto& source : aSourceVoiceGenericItemList->fItems)
    if (source->IsInSet(aItemTypeSet) && source->RelatedVoice())
      AssignRange(aGetVoiceFromVoiceIdCallback(source->RelatedVoice()->VoiceId()), source.get(), source->ItemType(),
                  aPositionStart, aPositionEnd, aItemTypeSet, aAssignMode);
}

// Whole-content counterpart of the single-item AssignRange, with the same filter, content and
// target-creation rules.
void tVoiceGenericItemList::Assign(tVoiceStaff* aRelatedVoice, const tVoiceGenericItem* aSourceVoiceGenericItem,
                                   tVoiceGenericItemType aItemType, tVoiceGenericItemTypeSet aItemTypeSet)
{
  if (!aRelatedVoice || !aSourceVoiceGenericItem || !aSourceVoiceGenericItem->IsInSet(aItemTypeSet) ||
      !aSourceVoiceGenericItem->HasContent())
    return;
  if (tVoiceGenericItem* target = GetRelatedItemType(aRelatedVoice, aItemType, true))
    target->Assign(aSourceVoiceGenericItem);
}

void tVoiceGenericItemList::Assign(tVoiceStaff* aRelatedVoice, const tVoiceGenericItemList* aSourceVoiceGenericItemList,
                                   const tVoiceStaff* aSourceRelatedVoice, tVoiceGenericItemTypeSet aItemTypeSet)
{
  if (!aSourceVoiceGenericItemList || aSourceVoiceGenericItemList == this)
    return;
  for (const auto& source : aSourceVoiceGenericItemList->fItems)
    if (source->IsInSet(aItemTypeSet) && source->RelatedVoice() &&
        (!aSourceRelatedVoice || source->RelatedVoice() == aSourceRelatedVoice))
      Assign(aRelatedVoice, source.get(), source->ItemType(), aItemTypeSet);
}

void tVoiceGenericItemList::Assign(const tVoiceGenericItemList* aSourceVoiceGenericItemList,
                                   const tGetVoiceFromVoiceIdCallback& aGetVoiceFromVoiceIdCallback,
                                   tVoiceGenericItemTypeSet aItemTypeSet)
{
  if (!aSourceVoiceGenericItemList || aSourceVoiceGenericItemList == this || !aGetVoiceFromVoiceIdCallback)
    return;
  // The filter is applied in this loop, so the inner call passes the empty set, which accepts
  // every type.
  for (const auto& source : aSourceVoiceGenericItemList->fItems)
    if (source->IsInSet(aItemTypeSet) && source->RelatedVoice())
      Assign(aGetVoiceFromVoiceIdCallback(source->RelatedVoice()->VoiceId()), source.get(), source->ItemType(),
             tVoiceGenericItemTypeSet());
}

// ---------------------------------------------------------------------------------------------
// tVoiceGenericItemList: streams

bool tVoiceGenericItemList::TagIdToItemType(int aTagID, tVoiceGenericItemType& aItemType)
{
  // A tag that IsValidNoteAddOnTypeV8 accepts but whose ordinal lies outside 1 to cMaxItemType is
  // not an item type. For example, the marking and evaluation tags have low bytes 5 and 6, and
  // both are above the limit.
  tGenericNoteAddOnTypeV8 type;
  if (!tNotesAddOnData::IsValidNoteAddOnTypeV8(aTagID, type) || Ord(type) < 1 || Ord(type) > cMaxItemType)
    return false;
  aItemType = tVoiceGenericItemType(Ord(type));
  return true;
}

// Only clap and pitch lists are read from vlv80 tags, the same kinds WriteStream writes in that
// format.
bool tVoiceGenericItemList::SupportsTagId(int aTagID, tVoiceGenericItemType& aItemType)
{
  return TagIdToItemType(aTagID, aItemType) && (aItemType == vgtClapList || aItemType == vgtPitchList);
}

int tVoiceGenericItemList::CountIncludeInWrite(tVoiceGenericItemTypeSet aItemTypeSet) const
{
  int count = 0;
  for (const auto& item : fItems)
    if (item->DoIncludeInWrite(aItemTypeSet))
      ++count;
  return count;
}

// Reads the vlv80in60 block that WriteStream writes: a 32-bit count, then for each item a type
// byte, a 16-bit voice id, an item count that must be 1, and the item payload. Any other version
// reads nothing and fails.
bool tVoiceGenericItemList::ReadStream(QIODevice& aStream, tVoiceListVersion aVersion, bool& aHasUnknownData,
                                       const tGetVoiceFromVoiceIdCallback& aGetVoiceFromVoiceIdCallback)
{
  if (aVersion != tVoiceListVersion::vlv80in60)
    return false;
  int32_t count = 0;
  if (!StreamReadInteger(aStream, count))
    return false;
  for (int32_t i = 0; i < count; ++i) {
    uint8_t type = 0;
    uint16_t voiceId = 0;
    int32_t itemCount = 0;
    if (!StreamReadByte(aStream, type) || !StreamReadWord(aStream, voiceId) || !StreamReadInteger(aStream, itemCount))
      return false;
    // A type above the known range throws instead of returning false, so the caller gets an
    // unsupported-feature error rather than a plain read failure.
    if (type > cMaxItemType)
      throw eUnsupportedFeature(OSFormat("tVoiceGenericItemList.ReadStream: Unsupported value of ItemType:%d Max:%d %s",
                                         {int(type), cMaxItemType, VoiceGenericItemTypeName(vgtLyricsList)}));
    // The payload of a header that cannot be used has no known length: what follows cannot be
    // found, so the read fails.
    if (tVoiceGenericItemType(type) != vgtDynamicsList) {
      kvWarnInternal(OSFormat("tVoiceGenericItemList.ReadStream: Unsupported value of ItemType:%s",
                              {VoiceGenericItemTypeName(tVoiceGenericItemType(type))}));
      return false;
    }
    // WriteStream always writes an item count of 1 and only writes items of voices with positive
    // ids, so either value here means the data is not in that layout.
    if (voiceId == 0 || itemCount != 1) {
      kvWarnInternal(
          OSFormat("tVoiceGenericItemList.ReadStream: Error VoiceId:%d lCount:%d", {int(voiceId), itemCount}));
      return false;
    }
    // Without a callback, every item is treated as belonging to a voice the score does not have.
    tVoiceStaff* voice = aGetVoiceFromVoiceIdCallback ? aGetVoiceFromVoiceIdCallback(voiceId) : nullptr;
    bool ok;
    if (voice)
      ok = AddRelatedItemType(voice, vgtDynamicsList)->ReadStream(aStream, aVersion, aHasUnknownData);
    else {
      // Dynamics of a voice the score does not have: read past them and drop them.
      tVoiceDynamicsList dropped;
      ok = dropped.ReadStream(aStream, aVersion);
      aHasUnknownData = true;
    }
    if (!ok)
      return false;
  }
  return true;
}

// Handles one vlv80 tag of clap or pitch data: a voice id byte, then the item payload. For other
// versions or tags nothing is read here; the data is flagged as unknown and true is returned, so
// reading goes on.
bool tVoiceGenericItemList::ReadStreamAddItem(QIODevice& aStream, tVoiceListVersion aVersion, int aTagID,
                                              bool& aHasUnknownData,
                                              const tGetVoiceFromVoiceIdCallback& aGetVoiceFromVoiceIdCallback)
{
  tVoiceGenericItemType type = vgtNotSet;
  if (aVersion != tVoiceListVersion::vlv80 || !SupportsTagId(aTagID, type)) {
    aHasUnknownData = true;
    return true;
  }
  // The voice id is a single byte, matching the low 8 bits that WriteStream stores.
  uint8_t voiceId = 0;
  if (!StreamReadByte(aStream, voiceId))
    return false;
  tVoiceStaff* voice = aGetVoiceFromVoiceIdCallback ? aGetVoiceFromVoiceIdCallback(voiceId) : nullptr;
  if (voice)
    return AddRelatedItemType(voice, type)->ReadStream(aStream, aVersion, aHasUnknownData);
  // An answer of a voice the score does not have: read past it and drop it.
  std::unique_ptr<tVoiceGenericItem> dropped = NewItem(type);
  // NewItem cannot give nullptr here because SupportsTagId passed only clap and pitch. The payload
  // is read only to move past it, and the item is freed on return.
  const bool ok = dropped->ReadStream(aStream, aVersion, aHasUnknownData);
  aHasUnknownData = true;
  return ok;
}

// Returns the number of bytes written. vlv80in60 writes dynamics lists only, in the layout
// ReadStream expects, and takes the count from CountIncludeInWrite with the same filter, so the
// count matches the items the loop writes. Other versions write nothing and return 0.
int tVoiceGenericItemList::WriteStream(QIODevice& aStream, tVoiceListVersion aVersion,
                                       tAddValueTagStreamer* aTagStreamer) const
{
  if (aVersion == tVoiceListVersion::vlv80in60) {
    const tVoiceGenericItemTypeSet dynamics{vgtDynamicsList};
    int n = StreamWriteInteger(aStream, CountIncludeInWrite(dynamics));
    for (const auto& item : fItems) {
      if (!item->DoIncludeInWrite(dynamics))
        continue;
      const int32_t voiceId = item->RelatedVoice()->VoiceId();
      if (voiceId <= 0)
        kvWarnInternal(OSFormat("tVoiceGenericItemList.WriteStream: Error VoiceId:%d lCount:%d", {voiceId, 1}));
      else if (voiceId > 0xFFFF)
        kvWarnInternal(OSFormat("tVoiceGenericItemList.WriteStream: out of range VoiceId:%d %s",
                                {voiceId, OSFormat("%.8x", {voiceId})}));
      // The header bytes are counted in n along with the payload; the voice id goes out as its low
      // 16 bits.
      n += StreamWriteByte(aStream, uint8_t(Ord(item->ItemType())));
      n += StreamWriteWord(aStream, uint16_t(voiceId & 0xFFFF));
      n += StreamWriteInteger(aStream, 1);
      n += item->WriteStream(aStream, aVersion);
    }
    return n;
  }
  // vlv80 wraps each clap or pitch list in its own long tag, 0x100 plus the item's V8 ordinal. The
  // result is the change in stream position across the loop, not a sum of the writes' results.
  if (aVersion == tVoiceListVersion::vlv80) {
    if (!aTagStreamer) {
      kvWarnInternal(QStringLiteral("tVoiceGenericItemList.WriteStream: TagStreamer not assigned"));
      return 0;
    }
    const qint64 start = aStream.pos();
    const tVoiceGenericItemTypeSet realtime{vgtClapList, vgtPitchList};
    for (const auto& item : fItems) {
      if (!item->DoIncludeInWrite(realtime))
        continue;
      aTagStreamer->BeginWriteLongTag(0x100 + item->ItemTypeAsV8());
      // Only the low 8 bits of the voice id are stored, and ReadStreamAddItem reads one byte back.
      StreamWriteByte(aStream, uint8_t(item->RelatedVoice()->VoiceId() & 0xFF));
      item->WriteStream(aStream, aVersion);
      aTagStreamer->EndWriteLongTag();
    }
    return int(aStream.pos() - start);
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
// tNotesAddOnData

bool tNotesAddOnData::IsValidNoteAddOnTypeV8(int aTagID, tGenericNoteAddOnTypeV8& aGenericTypeV8)
{
  // Accepts a tag whose bits 8 to 10 equal 1 and whose low byte does not exceed the evaluation
  // ordinal. For example, 0x103 gives (0x103 >> 8) & 7 = 1 and low byte 3, so it becomes ordinal 3
  // as long as 3 is within that bound; 0x203 fails the first test.
  const int low = aTagID & 0xFF;
  if (((aTagID >> 8) & 0x7) != 1 || low > Ord(tGenericNoteAddOnTypeV8::gatV8NoteEvaluation))
    return false;
  aGenericTypeV8 = tGenericNoteAddOnTypeV8(low);
  return true;
}

bool tNotesAddOnData::SupportsTag(int aTagID)
{
  tGenericNoteAddOnTypeV8 type;
  return IsValidNoteAddOnTypeV8(aTagID, type);
}

// The output is reset first, so it is naoNotSet whenever false is returned.
bool tNotesAddOnData::TagIdToNotesAddOn(int aTagID, tNotesAddonType& aNotesAddOnType)
{
  aNotesAddOnType = tNotesAddonType::naoNotSet;
  if (aTagID == cTagNoteMarking)
    aNotesAddOnType = tNotesAddonType::naoMarking;
  else if (aTagID == cTagNoteEvaluation)
    aNotesAddOnType = tNotesAddonType::naoEvaluation;
  return aNotesAddOnType != tNotesAddonType::naoNotSet;
}

// A single marked note is enough to return true.
bool tNotesAddOnData::NotesHaveMarking(const tVoiceStaff& aVoice)
{
  for (const tNote* note : aVoice)
    if (note->Marked())
      return true;
  return false;
}

bool tNotesAddOnData::NotesHaveEvaluation(const tVoiceStaff& aVoice)
{
  for (const tNote* note : aVoice)
    if (note->Evaluation() != tNoteEvaluation::neNotEvaluated)
      return true;
  return false;
}

// Includes only the add-ons that some note actually carries, so a voice with no marked and no
// evaluated notes gives the empty set.
tNotesAddonTypeSet tNotesAddOnData::GetVoiceAddOns(const tVoiceStaff& aVoice)
{
  tNotesAddonTypeSet result;
  if (NotesHaveMarking(aVoice))
    result.Include(tNotesAddonType::naoMarking);
  if (NotesHaveEvaluation(aVoice))
    result.Include(tNotesAddonType::naoEvaluation);
  return result;
}

// One bit per note, with note i in bit i % 8 of byte i / 8. For example, 10 notes need (10 + 7) /
// 8 = 2 bytes, and note 9 is bit 1 of byte 1. An empty voice gives an empty array.
void tNotesAddOnData::GetDataNoteMarkings(const tVoiceStaff& aVoice, QByteArray& aBytes)
{
  aBytes = QByteArray((aVoice.Count() + 7) / 8, '\0');
  for (int i = 0; i < aVoice.Count(); ++i)
    if (aVoice[i]->Marked())
      aBytes[i / 8] = char(uint8_t(aBytes[i / 8]) | (1u << (i % 8)));
}

// Four bits per note: even indices go in the low nibble and odd ones in the high nibble. For
// example, 3 notes give (3 + 1) / 2 = 2 bytes; note 2 lands in the low nibble of byte 1, and that
// byte's high nibble stays 0.
void tNotesAddOnData::GetDataEvaluation(const tVoiceStaff& aVoice, QByteArray& aBytes)
{
  aBytes = QByteArray((aVoice.Count() + 1) / 2, '\0');
  for (int i = 0; i < aVoice.Count(); ++i) {
    const uint8_t code = uint8_t(Ord(tNoteRecords::NoteEvaluationToV8(aVoice[i]->Evaluation())));
    aBytes[i / 2] = char(uint8_t(aBytes[i / 2]) | (i % 2 == 0 ? code : uint8_t(code << 4)));
  }
}

// The byte count must be exactly what GetDataNoteMarkings produces for the current note count;
// otherwise no note is changed and false is returned, so markings stored for a voice of another
// length are not applied.
bool tNotesAddOnData::SetDataNoteMarkings(tVoiceStaff& aVoice, const QByteArray& aBytes)
{
  if (aBytes.size() != (aVoice.Count() + 7) / 8)
    return false;
  for (int i = 0; i < aVoice.Count(); ++i)
    aVoice[i]->SetMarked((uint8_t(aBytes[i / 8]) & (1u << (i % 8))) != 0);
  return true;
}

// Unlike the markings, this applies as much as it can. Notes covered by the data are set, codes
// above neV8Correct set the note to not evaluated, a short array stops at the first uncovered
// note, and bytes beyond the voice are ignored. Any of these problems gives false.
bool tNotesAddOnData::SetDataEvaluation(tVoiceStaff& aVoice, const QByteArray& aBytes)
{
  bool result = true;
  for (int i = 0; i < aVoice.Count(); ++i) {
    if (i / 2 >= aBytes.size()) {
      result = false;  // the data ends before the voice does
      break;
    }
    const uint8_t byte = uint8_t(aBytes[i / 2]);
    const uint8_t code = i % 2 == 0 ? (byte & 0x0F) : (byte >> 4);
    if (code <= Ord(tNoteEvaluationV8::neV8Correct))
      aVoice[i]->SetEvaluation(tNoteRecords::NoteEvaluationFromV8(code));
    else {
      aVoice[i]->SetEvaluation(tNoteEvaluation::neNotEvaluated);
      result = false;
    }
  }
  return result;
}

// Writes only for vlv80: one long tag for each add-on in aItemsToWrite, each holding the voice
// id's low byte, a 16-bit byte count and the packed bytes that ReadStreamVoice reads back. Returns
// the change in stream position.
int tNotesAddOnData::WriteStreamVoice(QIODevice& aStream, tVoiceListVersion aVersion,
                                      tAddValueTagStreamer& aTagStreamer, const tVoiceStaff& aVoice,
                                      tNotesAddonTypeSet aItemsToWrite)
{
  if (aVersion != tVoiceListVersion::vlv80)
    return 0;
  const qint64 start = aStream.pos();
  auto writeTag = [&](int aTagId, const QByteArray& aBytes) {
    aTagStreamer.BeginWriteLongTag(aTagId);
    StreamWriteByte(aStream, uint8_t(aVoice.VoiceId() & 0xFF));
    StreamWriteWord(aStream, uint16_t(aBytes.size()));
    aStream.write(aBytes);
    aTagStreamer.EndWriteLongTag();
  };
  // The array is reused; each Get call replaces its whole content before it is written.
  QByteArray bytes;
  if (aItemsToWrite.Contains(tNotesAddonType::naoMarking)) {
    GetDataNoteMarkings(aVoice, bytes);
    writeTag(cTagNoteMarking, bytes);
  }
  if (aItemsToWrite.Contains(tNotesAddonType::naoEvaluation)) {
    GetDataEvaluation(aVoice, bytes);
    writeTag(cTagNoteEvaluation, bytes);
  }
  return int(aStream.pos() - start);
}

// Reads one marking or evaluation tag. An unknown tag or version, an unknown voice or data that
// does not fit the voice is flagged in aHasUnknownData but still returns true, so reading
// continues; only a short read of the header or the bytes fails.
bool tNotesAddOnData::ReadStreamVoice(QIODevice& aStream, tVoiceListVersion aVersion, int aTagID, bool& aHasUnknownData,
                                      const tGetVoiceFromVoiceIdCallback& aGetVoiceFromVoiceIdCallback)
{
  tNotesAddonType type;
  if (aVersion != tVoiceListVersion::vlv80 || !TagIdToNotesAddOn(aTagID, type)) {
    aHasUnknownData = true;
    return true;
  }
  uint8_t voiceId = 0;
  uint16_t size = 0;
  if (!StreamReadByte(aStream, voiceId) || !StreamReadWord(aStream, size))
    return false;
  // The bytes are read in full before the voice is looked up, so the stream ends past the tag even
  // when the data is dropped.
  const QByteArray bytes = aStream.read(size);
  if (bytes.size() != size)
    return false;
  tVoiceStaff* voice = aGetVoiceFromVoiceIdCallback ? aGetVoiceFromVoiceIdCallback(voiceId) : nullptr;
  if (!voice) {
    aHasUnknownData = true;  // notes of a voice the score does not have
    return true;
  }
  const bool applied =
      type == tNotesAddonType::naoMarking ? SetDataNoteMarkings(*voice, bytes) : SetDataEvaluation(*voice, bytes);
  if (!applied)
    aHasUnknownData = true;
  return true;
}
