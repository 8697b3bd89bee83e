/*
 * Implements the tone library's id bookkeeping and its definition lists. tUniqueIntegerList
 * collects ids per type, and tIntegerRemap records old-to-new id pairs whenever merging or
 * upgrading renumbers a custom item. tToneDefinitionList keeps each type's built-in definitions,
 * addressed by index through the subclass's GetPreDefined, next to an owned vector of custom items
 * with ids from 256 upward; it provides lookup, editing, merging, text and stream forms. Each
 * subclass reads its own built-in table. The inversion and progression lists recompute names after
 * every change or load; the inversion list needs the chord list it was given to do this.
 */
#include "theory/uToneLibrary.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSCommon_Streams.h"
#include "foundation/uOSDialogs.h"
#include "theory/uKey.h"

#include <QBuffer>
#include <QByteArray>

#include <algorithm>

std::unique_ptr<tToneLibrary> gToneLibrary;

using enum tToneDefinitionType;

namespace {

// Custom ids start here, so they stay clear of built-in indices below this value.
constexpr int cFirstCustomID = 256;
// Temporary items merged in with aAddAsTemp count up from here, a starting point separate from
// that of regular custom ids.
constexpr int cFirstTemporaryID = 40960;

}  // namespace

// The table follows the enum order, so Ord indexes it directly; a value outside the enum prints as
// its number instead.
QString ToneDefinitionTypeName(tToneDefinitionType aType)
{
  static const char* const cNames[] = {"tdtNone",           "tdtInterval",         "tdtIntervalSing", "tdtChord",
                                       "tdtChordInversion", "tdtChordProgression", "tdtScale"};
  const int i = Ord(aType);
  return EnumInRange<tToneDefinitionType>(i) ? QString::fromLatin1(cNames[i]) : QString::number(i);
}

// ---------------------------------------------------------------------------------------------
// Id lists and remaps

int tUniqueIntegerList::Add(int aInt)
{
  // Linear search, so each Add costs time in proportion to the list length; a duplicate leaves the
  // list unchanged.
  if (Contains(aInt))
    return -1;
  fItems.push_back(aInt);
  return int(fItems.size()) - 1;
}

bool tUniqueIntegerList::Contains(int aInt) const
{
  return std::find(fItems.begin(), fItems.end(), aInt) != fItems.end();
}

int tUniqueIntegerList::IndexOf(int aInt) const
{
  const auto it = std::find(fItems.begin(), fItems.end(), aInt);
  return it == fItems.end() ? -1 : int(it - fItems.begin());
}

bool tUniqueIntegerList::Remove(int aInt)
{
  const int i = IndexOf(aInt);
  if (i < 0)
    return false;
  fItems.erase(fItems.begin() + i);
  return true;
}

void tUniqueIntegerList::Sort()
{
  std::sort(fItems.begin(), fItems.end());
}

void tIntegerRemap::AddMap(int aCurrentID, int aNewID)
{
  fCurrentIDlist.push_back(aCurrentID);
  fNewIDlist.push_back(aNewID);
}

// Linear scan in insertion order: when one current id was mapped twice, only the first pair is
// ever returned.
bool tIntegerRemap::GetMapNewValue(int aCurrentValue, int& aNewValue) const
{
  for (size_t i = 0; i < fCurrentIDlist.size(); ++i)
    if (fCurrentIDlist[i] == aCurrentValue) {
      aNewValue = fNewIDlist[i];
      return true;
    }
  return false;
}

tIntegerRemap& tToneLibraryRemap::GetRemap(tToneDefinitionType aToneDefinitionType)
{
  // One slot per enum value, tdtNone included, indexed by Ord.
  return fToneDefinitionRemap[size_t(Ord(aToneDefinitionType))];
}

const tIntegerRemap& tToneLibraryRemap::GetRemap(tToneDefinitionType aToneDefinitionType) const
{
  return fToneDefinitionRemap[size_t(Ord(aToneDefinitionType))];
}

bool tToneLibraryRemap::ContainsMapData() const
{
  return std::any_of(fToneDefinitionRemap.begin(), fToneDefinitionRemap.end(),
                     [](const tIntegerRemap& aRemap) { return aRemap.Count() > 0; });
}

tToneLibraryIDs::tToneLibraryIDs()
{
  // Starting at 1 leaves slot 0 (tdtNone) empty, which is why GetToneDefList returns nullptr for
  // it and Sort and Count skip null slots.
  for (size_t i = 1; i < fToneDefLists.size(); ++i)
    fToneDefLists[i] = std::make_unique<tUniqueIntegerList>();
}

tUniqueIntegerList* tToneLibraryIDs::GetToneDefList(tToneDefinitionType aToneDefType)
{
  const int i = Ord(aToneDefType);
  return EnumInRange<tToneDefinitionType>(i) ? fToneDefLists[size_t(i)].get() : nullptr;
}

void tToneLibraryIDs::Sort()
{
  for (auto& list : fToneDefLists)
    if (list)
      list->Sort();
}

int tToneLibraryIDs::Count() const
{
  int result = 0;
  for (const auto& list : fToneDefLists)
    if (list)
      result += list->Count();
  return result;
}

// ---------------------------------------------------------------------------------------------
// tToneDefinitionList

tToneDefinitionList::tToneDefinitionList(tToneDefinitionType aToneDefinitionType, int aPredefinedCount,
                                         bool aCanHaveCustomTones)
    : fToneDefinitionType(aToneDefinitionType), fPredefinedCount(aPredefinedCount),
      fCanHaveCustomTones(aCanHaveCustomTones)
{}

tToneDefinitionList::~tToneDefinitionList() = default;

void tToneDefinitionList::CheckPreDefinedIndex(int aIndex, int aCount, const char* aClassName)
{
  kvAssert(aIndex >= 0 && aIndex < aCount,
           QString::fromLatin1(aClassName) + QStringLiteral(".GetPreDefined: Index out of range"));
}

// Returns the position in fCustomTones, not the id; built-in ids are never found here.
int tToneDefinitionList::IndexOfCustom(int aChordID) const
{
  for (size_t i = 0; i < fCustomTones.size(); ++i)
    if (fCustomTones[i]->ChordID() == aChordID)
      return int(i);
  return -1;
}

tChordDefinitionDynamic* tToneDefinitionList::AppendCustom(std::unique_ptr<tChordDefinitionDynamic> aItem)
{
  fCustomTones.push_back(std::move(aItem));
  return fCustomTones.back().get();
}

// Counts up from the base until no custom item uses the id; with custom ids 256, 257 and 259
// present, the result is 258.
int tToneDefinitionList::NextFreeCustomID(bool aTemporary) const
{
  int id = aTemporary ? cFirstTemporaryID : cFirstCustomID;
  while (IndexOfCustom(id) >= 0)
    ++id;
  return id;
}

int tToneDefinitionList::SetCustomChord(int aChordID, const tChordDefinitionStatic& aDefinition)
{
  // In a list that cannot hold custom tones every id counts as built-in, so such a list refuses
  // every call.
  if (IsPredefined(aChordID)) {
    kvWarnInternal(QStringLiteral("tToneDefinitionList.SetCustomChord: A predefined chord cannot be modified"));
    return -1;
  }
  // The stored copy always carries aChordID, whatever id aDefinition held. An existing item is
  // overwritten in place and keeps its position; otherwise the new item goes at the end.
  tChordDefinitionStatic definition = aDefinition;
  definition.ChordID = aChordID;
  int index = IndexOfCustom(aChordID);
  if (index >= 0)
    fCustomTones[size_t(index)]->SetAsStatic(definition);
  else {
    AppendCustom(std::make_unique<tChordDefinitionDynamic>(definition));
    index = CustomCount() - 1;
  }
  return index;
}

bool tToneDefinitionList::LoadFromStream(QIODevice& aStream, tLessonVersion aLessonVersion)
{
  fIsChanged = false;
  // Custom items are dropped before reading, so a read that fails midway leaves only the items
  // read so far.
  fCustomTones.clear();
  uint16_t count = 0;
  if (!StreamReadWord(aStream, count))
    return false;
  for (int i = 0; i < count; ++i) {
    auto item = std::make_unique<tChordDefinitionDynamic>();
    if (!item->LoadFromStream(aStream, aLessonVersion))
      return false;
    fCustomTones.push_back(std::move(item));
  }
  return true;
}

tChordDefinitionDynamic* tToneDefinitionList::NewCustomItem()
{
  auto item = std::make_unique<tChordDefinitionDynamic>();
  item->SetChordID(NextFreeCustomID(false));
  return AppendCustom(std::move(item));
}

// Only the custom items (as deep copies) and the built-in count are taken over; the type,
// IsChanged and the exercise mode stay as they were.
void tToneDefinitionList::Assign(const tToneDefinitionList& aToneDefList)
{
  if (&aToneDefList == this)
    return;
  fCustomTones.clear();
  for (const auto& item : aToneDefList.fCustomTones)
    fCustomTones.push_back(std::make_unique<tChordDefinitionDynamic>(*item));
  fPredefinedCount = aToneDefList.fPredefinedCount;
}

void tToneDefinitionList::Clear()
{
  fCustomTones.clear();
}

bool tToneDefinitionList::Delete(int aTonesID, bool aMakeTemporary)
{
  if (IsPredefined(aTonesID))
    return false;
  const int index = IndexOfCustom(aTonesID);
  if (index < 0)
    return false;
  // A temporary item stays findable by id but WriteRecord leaves it out, so it disappears from the
  // stored form only.
  if (aMakeTemporary)
    fCustomTones[size_t(index)]->SetIsTemporary(true);
  else
    fCustomTones.erase(fCustomTones.begin() + index);
  fIsChanged = true;
  return true;
}

bool tToneDefinitionList::IsPredefined(int aChordID) const
{
  // Example for a list with 10 built-ins: ids 0..9 are built-in, while 10 and -1 are not.
  return !fCanHaveCustomTones || (aChordID >= 0 && aChordID < fPredefinedCount);
}

bool tToneDefinitionList::Exists(int aChordID) const
{
  return IsPredefined(aChordID) || IndexOfCustom(aChordID) >= 0;
}

tChordDefinitionStatic tToneDefinitionList::GetDefinedByIDStatic(int aChordID) const
{
  // For a list without custom tones any id reaches GetPreDefined, whose index check raises the
  // assertion when the id is out of range.
  if (IsPredefined(aChordID))
    return GetPreDefined(aChordID);
  const int index = IndexOfCustom(aChordID);
  if (index >= 0)
    return fCustomTones[size_t(index)]->AsStatic();
  return tChordDefinitionStatic{};
}

tChordDefinitionStatic tToneDefinitionList::GetDefinedByIndexStatic(int aIndex) const
{
  // Indices 0..PredefinedCount-1 are built-ins and the custom items follow; with 10 built-ins,
  // index 12 returns custom item 2.
  if (aIndex < fPredefinedCount)
    return GetPreDefined(aIndex);
  const int custom = aIndex - fPredefinedCount;
  if (custom < CustomCount())
    return fCustomTones[size_t(custom)]->AsStatic();
  return tChordDefinitionStatic{};
}

void tToneDefinitionList::CreatePredefinedObjectList()
{
  // The built-in object copies are built only once and are snapshots: later changes to the shared
  // built-in table, such as inversion renaming, do not reach them.
  if (fPredefinedTones) {
    kvWarnInternal(QStringLiteral("tToneDefinitionList.CreatePredefinedObjectList: fPredefinedTones<>nil"));
    return;
  }
  fPredefinedTones = std::make_unique<std::vector<std::unique_ptr<tChordDefinitionDynamic>>>();
  for (int i = 0; i < fPredefinedCount; ++i)
    fPredefinedTones->push_back(std::make_unique<tChordDefinitionDynamic>(GetDefinedByIndexStatic(i)));
}

tChordDefinitionDynamic* tToneDefinitionList::GetDefinedByIDDynamic(int aChordID)
{
  const int index = IndexOfCustom(aChordID);
  if (index >= 0)
    return fCustomTones[size_t(index)].get();
  // Unlike IsPredefined, only ids within the built-in count resolve here, even in a list without
  // custom tones.
  if (aChordID < 0 || aChordID >= fPredefinedCount)
    return nullptr;
  // The object copies are built on first use, so the returned pointers stay owned by this list.
  if (!fPredefinedTones)
    CreatePredefinedObjectList();
  return (*fPredefinedTones)[size_t(aChordID)].get();
}

tChordDefinitionDynamic* tToneDefinitionList::GetCustomByIndexDynamic(int aIndex) const
{
  if (aIndex < 0 || aIndex >= CustomCount())
    return nullptr;
  return fCustomTones[size_t(aIndex)].get();
}

void tToneDefinitionList::CopyCustomTonesToList(const tArrayOfInt& aIDList, tToneDefinitionList& aDestList) const
{
  for (int id : aIDList) {
    const int index = IndexOfCustom(id);
    // Ids without a custom item are skipped. Copies keep their ids, and aDestList is not checked
    // for existing ones.
    if (index >= 0)
      aDestList.AppendCustom(std::make_unique<tChordDefinitionDynamic>(*fCustomTones[size_t(index)]));
  }
}

int tToneDefinitionList::WriteRecord(QIODevice& aStream, tLessonVersion aLessonVersion) const
{
  std::vector<const tChordDefinitionDynamic*> items;
  for (const auto& item : fCustomTones)
    if (!item->IsTemporary())
      items.push_back(item.get());
  // The count is stored as a 16-bit word, so any items beyond 0xFFFF are dropped from the record.
  if (items.size() > 0xFFFF) {
    kvWarnInternal(QStringLiteral("tToneDefinitionList.SaveToStream: too many items"));
    items.resize(0xFFFF);
  }
  int written = StreamWriteByte(aStream, uint8_t(Ord(fToneDefinitionType)));
  written += StreamWriteWord(aStream, uint16_t(items.size()));
  for (const tChordDefinitionDynamic* item : items)
    written += item->SaveToStream(aStream, aLessonVersion);
  return written;
}

int tToneDefinitionList::SaveToStream(QIODevice& aStream, tLessonVersion aLessonVersion)
{
  const int written = WriteRecord(aStream, aLessonVersion);
  fIsChanged = false;
  return written;
}

QString tToneDefinitionList::GetAsBase64String(tLessonVersion aLessonVersion) const
{
  QByteArray bytes;
  QBuffer buffer(&bytes);
  // The record is written into a byte array in memory; Base64 output is pure ASCII, so the Latin-1
  // conversion keeps it intact.
  buffer.open(QIODevice::WriteOnly);
  WriteRecord(buffer, aLessonVersion);
  buffer.close();
  return QString::fromLatin1(bytes.toBase64());
}

QString tToneDefinitionList::GetAsTextList() const
{
  QStringList names;
  // Only items with more than one tone are listed, in custom-list order; SetAsTextList relies on
  // the same selection and order.
  for (const auto& item : fCustomTones)
    if (item->TonesCount() > 1)
      names << QLatin1Char('"') + item->Name() + QLatin1Char('"');
  return names.join(QStringLiteral(", "));
}

bool tToneDefinitionList::SetAsTextList(const QStringList& aSourceTextArray)
{
  std::vector<tChordDefinitionDynamic*> named;
  for (const auto& item : fCustomTones)
    if (item->TonesCount() > 1)
      named.push_back(item.get());
  // Names are paired by position with the items GetAsTextList lists; on a count mismatch nothing
  // is changed. An empty string keeps that item's name.
  if (int(named.size()) != aSourceTextArray.size())
    return false;
  for (size_t k = 0; k < named.size(); ++k)
    if (!aSourceTextArray[qsizetype(k)].isEmpty())
      named[k]->SetName(aSourceTextArray[qsizetype(k)]);
  return true;
}

void tToneDefinitionList::MergeList(const tToneDefinitionList& aToneDefList, const tUniqueIntegerList* aIDList,
                                    tIntegerRemap& aRemapList, bool aAddAsTemp)
{
  if (!aToneDefList.CanHaveCustomTones() || aToneDefList.CustomCount() == 0)
    return;
  // Names take part in the equality test only in lists whose names are not computed.
  const bool compareName = !HasAutoCalculatedNames();
  for (const auto& source : aToneDefList.fCustomTones) {
    if (source->IsTemporary())
      kvWarnInternal(QStringLiteral("tToneDefinitionList.MergeList: Did not expect temporary chord definitions here!"));
    // With aIDList given, only the source items whose ids it contains are merged.
    if (aIDList != nullptr && !aIDList->Contains(source->ChordID()))
      continue;
    int newID = -1;
    // An equal item, including one appended earlier in this same merge, is reused, so equal source
    // items all map to one target id.
    for (const auto& item : fCustomTones)
      if (item->IsEqual(*source, compareName)) {
        newID = item->ChordID();
        break;
      }
    if (newID < 0) {
      // A source id that a custom item uses, or that would hide behind a built-in definition,
      // is not taken over.
      if (aAddAsTemp)
        newID = NextFreeCustomID(true);
      else if (IndexOfCustom(source->ChordID()) < 0 && !IsPredefined(source->ChordID()))
        newID = source->ChordID();
      else
        newID = NextFreeCustomID(false);
      // The copy is marked temporary exactly when aAddAsTemp is set, so regular merges also clear
      // a temporary flag copied from the source.
      auto copy = std::make_unique<tChordDefinitionDynamic>(*source);
      copy->SetChordID(newID);
      copy->SetIsTemporary(aAddAsTemp);
      AppendCustom(std::move(copy));
    }
    // Example: source id 300 where this list already holds a different item with id 300 and 301 is
    // free: the copy gets 301 and the pair 300 to 301 is recorded.
    if (newID != source->ChordID())
      aRemapList.AddMap(source->ChordID(), newID);
  }
}

void tToneDefinitionList::UpgradeIDs(tIntegerRemap& aRemapList)
{
  if (!fCanHaveCustomTones)
    return;
  for (const auto& item : fCustomTones)
    if (item->ChordID() < cFirstCustomID) {
      const int oldID = item->ChordID();
      const int newID = NextFreeCustomID(false);
      item->SetChordID(newID);
      aRemapList.AddMap(oldID, newID);
    }
}

// ---------------------------------------------------------------------------------------------
// The lists of the six types

tIntervalDefinitionList::tIntervalDefinitionList() : tToneDefinitionList(tdtInterval, cPredefinedIntervalCount, false)
{}

tChordDefinitionStatic tIntervalDefinitionList::GetPreDefined(int aIndex) const
{
  CheckPreDefinedIndex(aIndex, PredefinedCount(), "tIntervalDefinitionList");
  // Built-in records get their table index as id, whatever id the table holds.
  tChordDefinitionStatic result = gPredefinedTones().Intervals[size_t(aIndex)];
  result.ChordID = aIndex;
  return result;
}

tIntervalSingDefinitionList::tIntervalSingDefinitionList()
    : tToneDefinitionList(tdtIntervalSing, cIntervalSingCount, false)
{}

tChordDefinitionStatic tIntervalSingDefinitionList::GetPreDefined(int aIndex) const
{
  CheckPreDefinedIndex(aIndex, PredefinedCount(), "tIntervalSingDefinitionList");
  // The sung-interval definition depends on the list's exercise setup mode.
  return IntervalSingDefinition(gPredefinedTones(), aIndex, ExerciseSetupMode());
}

tChordDefinitionList::tChordDefinitionList() : tToneDefinitionList(tdtChord, cPredefinedChordCount, true) {}

tChordDefinitionStatic tChordDefinitionList::GetPreDefined(int aIndex) const
{
  CheckPreDefinedIndex(aIndex, PredefinedCount(), "tChordDefinitionList");
  tChordDefinitionStatic result = gPredefinedTones().Chords[size_t(aIndex)];
  result.ChordID = aIndex;
  return result;
}

tScalesDefinitionList::tScalesDefinitionList() : tToneDefinitionList(tdtScale, cPredefinedScaleCount, true) {}

tChordDefinitionStatic tScalesDefinitionList::GetPreDefined(int aIndex) const
{
  CheckPreDefinedIndex(aIndex, PredefinedCount(), "tScalesDefinitionList");
  tChordDefinitionStatic result = gPredefinedTones().Scales[size_t(aIndex)];
  result.ChordID = aIndex;
  return result;
}

bool tScalesDefinitionList::LoadFromStream(QIODevice& aStream, tLessonVersion aLessonVersion)
{
  const bool result = tToneDefinitionList::LoadFromStream(aStream, aLessonVersion);
  // The sort also runs after a failed read, on the items read so far.
  for (const auto& item : CustomTones())
    std::stable_sort(item->Tones.begin(), item->Tones.end(),
                     [](const tBasicNote& aA, const tBasicNote& aB) { return aA.Tone < aB.Tone; });
  return result;
}

// ---- inversions ----

tChordInvDefinitionList::tChordInvDefinitionList(const tChordDefinitionList* aChordDefinitionList)
    : tToneDefinitionList(tdtChordInversion, cPredefinedChordInversionCount, true),
      fChordDefinitionList(aChordDefinitionList)
{}

tChordDefinitionStatic tChordInvDefinitionList::GetPreDefined(int aIndex) const
{
  CheckPreDefinedIndex(aIndex, PredefinedCount(), "tChordInvDefinitionList");
  tChordDefinitionStatic result = gPredefinedTones().ChordInversions[size_t(aIndex)];
  result.ChordID = aIndex;
  return result;
}

QString tChordInvDefinitionList::ComputedName(const tChordDefinitionStatic& aDefinition) const
{
  // Base chord names come from the attached chord list; callers must make sure that list is set.
  return InversionName(aDefinition,
                       [this](int aChordID) { return fChordDefinitionList->GetDefinedByIDStatic(aChordID).Name; });
}

int tChordInvDefinitionList::SetCustomChord(int aChordID, const tChordDefinitionStatic& aDefinition)
{
  const int index = tToneDefinitionList::SetCustomChord(aChordID, aDefinition);
  // The name is recomputed from the stored definition only when a chord list is attached.
  if (index >= 0 && fChordDefinitionList != nullptr) {
    tChordDefinitionDynamic* item = CustomTones()[size_t(index)].get();
    item->SetName(ComputedName(item->AsStatic()));
  }
  return index;
}

bool tChordInvDefinitionList::LoadFromStream(QIODevice& aStream, tLessonVersion aLessonVersion)
{
  const bool result = tToneDefinitionList::LoadFromStream(aStream, aLessonVersion);
  // Names are recomputed even when the read failed.
  UpdateNames();
  return result;
}

void tChordInvDefinitionList::UpdateNames()
{
  // Only a list that belongs to a library knows the chord names; the built-in inversions of the
  // program-wide table are never renamed from anywhere else.
  if (fChordDefinitionList == nullptr)
    return;
  // The built-in names are written into the program-wide table, so GetPreDefined of every
  // inversion list returns them from then on.
  for (tChordDefinitionStatic& inversion : gPredefinedTones().ChordInversions)
    inversion.Name = ComputedName(inversion);
  for (const auto& item : CustomTones())
    item->SetName(ComputedName(item->AsStatic()));
}

void tChordInvDefinitionList::UpdateChordName(tChordDefinitionDynamic* aChord)
{
  // Items that have two tones or fewer, or no base chord id, keep their name.
  if (aChord == nullptr || aChord->TonesCount() <= 2 || aChord->BaseChordID() < 0)
    return;
  if (fChordDefinitionList == nullptr) {
    kvWarnInternal(QStringLiteral("tChordInvDefinitionList.UpdateChordName: fChordDefinitionList not assigned"));
    aChord->SetName(QStringLiteral("UCN ERROR"));
    return;
  }
  aChord->SetName(ComputedName(aChord->AsStatic()));
}

// ---- progressions ----

tChordProgDefinitionList::tChordProgDefinitionList(bool aFillPredefined)
    : tToneDefinitionList(tdtChordProgression, 0, true)
{
  // With zero built-ins and custom tones allowed, IsPredefined is false for every id, so the
  // built-in progressions exist only as custom items.
  if (aFillPredefined) {
    FillPredefined();
    UpdateNames();
  }
}

tChordDefinitionStatic tChordProgDefinitionList::GetPreDefined(int aIndex) const
{
  // The check uses the table's size, because PredefinedCount is 0 for this list.
  CheckPreDefinedIndex(aIndex, cPredefinedChordProgressionCount, "tChordProgDefinitionList");
  tChordDefinitionStatic result = gPredefinedTones().ChordProgressions[size_t(aIndex)];
  result.ChordID = aIndex;
  return result;
}

void tChordProgDefinitionList::FillPredefined()
{
  for (int i = 0; i < cPredefinedChordProgressionCount; ++i) {
    tChordDefinitionStatic definition = GetPreDefined(i);
    // The ids start at the same base as NextFreeCustomID, giving 256, 257 and so on in table
    // order.
    definition.ChordID = 256 + i;
    AppendCustom(std::make_unique<tChordDefinitionDynamic>(definition));
  }
}

int tChordProgDefinitionList::SetCustomChord(int aChordID, const tChordDefinitionStatic& aDefinition)
{
  const int index = tToneDefinitionList::SetCustomChord(aChordID, aDefinition);
  // Progression names are always derived from the steps.
  if (index >= 0)
    CustomTones()[size_t(index)]->AutoCalcName();
  return index;
}

bool tChordProgDefinitionList::LoadFromStream(QIODevice& aStream, tLessonVersion aLessonVersion)
{
  const bool result = tToneDefinitionList::LoadFromStream(aStream, aLessonVersion);
  // Alterations of every step read are reset to 0. A list read without error but with no items is
  // refilled with the built-in progressions; a failed empty read stays empty.
  if (CustomCount() > 0) {
    for (const auto& item : CustomTones())
      for (tBasicNote& step : item->Tones)
        step.Alteration = 0;
  } else if (result)
    FillPredefined();
  UpdateNames();
  return result;
}

tChordDefinitionDynamic* tChordProgDefinitionList::NewCustomItem()
{
  tChordDefinitionDynamic* item = tToneDefinitionList::NewCustomItem();
  // A new progression starts with two steps of major quality, then gets its computed name.
  tBasicNote step;
  step.ChordQuality = tChordQuality::cqMaj;
  item->Tones = {step, step};
  item->AutoCalcName();
  return item;
}

void tChordProgDefinitionList::UpdateNames()
{
  for (const auto& item : CustomTones())
    item->AutoCalcName();
}
