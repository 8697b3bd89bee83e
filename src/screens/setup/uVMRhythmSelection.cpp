/*
 * Builds the view models for a rhythm setup screen: selectable note values, rests, special note
 * patterns and time signatures, each item holding its length in ticks and an optional bitmap. Item
 * lists own the items. The note-value view model groups them by note type, rest flag and pattern
 * group, and copies selections to and from a tScoreLibExSetup. A click goes through ItemClicked,
 * which toggles the item; for notes and patterns it then runs a chain of consistency rules that
 * may select or deselect other items before firing the change handler. A chosen time signature
 * disables and clears items longer than its bar, and a click on a time signature leaves only that
 * one selected.
 */
#include "screens/setup/uVMRhythmSelection.h"

#include "controls/dmStyling.h"
#include "foundation/uOSDialogs.h"
#include "setup/uExSetup.h"

namespace {

// Every type the per-type loops visit when copying selections and checking lengths against the
// bar.
constexpr std::array<tNoteType, 5> cNoteTypes{tNoteType::ntNormal, tNoteType::ntDotted, tNoteType::ntTriplet,
                                              tNoteType::ntQuintuplet, tNoteType::ntSeptuplet};

// The values from aShortest to aLongest.
tNoteValueSet ValueRange(tNoteValue aShortest, tNoteValue aLongest)
{
  // The range is inclusive and follows the numeric order of tNoteValue. When aShortest is longer
  // than aLongest, the set stays empty.
  tNoteValueSet set;
  for (int v = static_cast<int>(aShortest); v <= static_cast<int>(aLongest); ++v)
    set.Include(static_cast<tNoteValue>(v));
  return set;
}

int TypeIndex(tNoteType aType)
{
  // The numeric note type indexes every per-type table and array in this code, so each type's
  // value must fit within their five entries.
  return static_cast<int>(aType);
}

int32_t Len(const tRhythmBaseSelectionItem* aItem)
{
  // A missing item counts as zero ticks, so the unit comparisons in ApplyNoteRules can run when a
  // choice is absent.
  return aItem ? aItem->LengthTicks() : 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Items

tNoteValueSelectionItem::tNoteValueSelectionItem(tNoteValue aNoteValue, tNoteType aNoteType, bool aRest)
    : fNoteValue(aNoteValue), fNoteType(aNoteType), fRest(aRest)
{
  // The item's length is the table length for value and type, scaled by the cTupletLength entry
  // for the same type.
  fLengthTicks = cTupletLength[static_cast<size_t>(TypeIndex(aNoteType))] * NoteLength(aNoteValue, aNoteType);
}

int32_t tNoteValueSelectionItem::NoteLength(tNoteValue aNoteValue, tNoteType aNoteType)
{
  // Columns 32nd to whole.
  static constexpr std::array<std::array<int32_t, 6>, 5> cLength{{{210, 420, 840, 1680, 3360, 6720},
                                                                  {315, 630, 1260, 2520, 5040, 10080},
                                                                  {140, 280, 560, 1120, 2240, 4480},
                                                                  {168, 336, 672, 1344, 2688, 5376},
                                                                  {120, 240, 480, 960, 1920, 3840}}};
  // nvNotSet has no column and yields 0; any other value v reads column v - 1, so the shortest
  // value reads column 0.
  if (aNoteValue == tNoteValue::nvNotSet)
    return 0;
  // Each row after the first is a fixed ratio of row 0: the second row is 1.5 times it, the third
  // 2/3, the fourth 4/5 and the fifth 4/7.
  return cLength[static_cast<size_t>(TypeIndex(aNoteType))][static_cast<size_t>(aNoteValue) - 1];
}

QString tNoteValueSelectionItem::AsString() const
{
  // Indexed by the numeric note value, so index 1 gives 32 and index 6 gives 1. Entry 0 serves
  // nvNotSet.
  static constexpr std::array<int, 7> cDenominator{0, 32, 16, 8, 4, 2, 1};
  // A rest gets an "R" prefix; for example, a dotted rest whose value indexes 8 reads "R8.".
  QString s = fRest ? QStringLiteral("R") : QString();
  s += QString::number(cDenominator[static_cast<size_t>(fNoteValue)]);
  switch (fNoteType) {
    case tNoteType::ntNormal: break;
    case tNoteType::ntDotted: s += QLatin1Char('.'); break;
    case tNoteType::ntTriplet: s += QStringLiteral("^3"); break;
    case tNoteType::ntQuintuplet: s += QStringLiteral("^5"); break;
    case tNoteType::ntSeptuplet: s += QStringLiteral("^7"); break;
  }
  return s;
}

tNotePatternSelectionItem::tNotePatternSelectionItem(int aSpecialPatternID) : fPatternID(aSpecialPatternID)
{
  // Only pattern IDs 0 to 7 exist. PatternLength returns 0 for any other ID.
  kvAssert(aSpecialPatternID >= 0 && aSpecialPatternID <= 7,
           QStringLiteral("tNotePatternSelectionItem.Create: aSpecialPatternID out of range"));
  fLengthTicks = PatternLength(aSpecialPatternID);
}

int32_t tNotePatternSelectionItem::PatternLength(int aPatternID)
{
  static constexpr std::array<int32_t, 8> cLength{1680, 2520, 840, 1260, 1680, 420, 840, 3360};
  return aPatternID >= 0 && aPatternID <= 7 ? cLength[static_cast<size_t>(aPatternID)] : 0;
}

QString tNotePatternSelectionItem::AsString() const
{
  return QString::number(fPatternID);
}

tTimeSignatureSelectionItem::tTimeSignatureSelectionItem(tTimeSignatureIndex aTimeSignature)
    : fTimeSignature(aTimeSignature)
{
  // A time-signature item's length is one full bar, so it can be compared directly with note
  // lengths.
  fLengthTicks = tTimeSignatureList::GetBarLength(aTimeSignature);
}

QString tTimeSignatureSelectionItem::AsString() const
{
  return tTimeSignatureList::GetAsString(fTimeSignature);
}

// ---------------------------------------------------------------------------------------------
// Item lists

tNoteValueItemList::tNoteValueItemList(tNoteValueSet aNoteValueSet, tNoteType aNoteType, bool aIsRest,
                                       bool aRestCanStandAlone, tImageListBase* aNoteValueImages)
    : fRestCanStandAlone(aRestCanStandAlone), fRest(aIsRest), fNoteType(aNoteType)
{
  // The walk runs from the longest value to the shortest, so index 0 holds the longest value in
  // the set.
  for (int v = static_cast<int>(tNoteValue::nvWhole); v >= static_cast<int>(tNoteValue::nv32nd); --v) {
    const auto value = static_cast<tNoteValue>(v);
    if (!aNoteValueSet.Contains(value))
      continue;
    auto item = std::make_unique<tNoteValueSelectionItem>(value, aNoteType, aIsRest);
    // Image rows come in pairs per note type, with notes first and rests second. Columns count
    // down from the whole note.
    if (aNoteValueImages)
      item->fBitmap = aNoteValueImages->GetSubImage(2 * TypeIndex(aNoteType) + (aIsRest ? 1 : 0),
                                                    static_cast<int>(tNoteValue::nvWhole) - v);
    fItems.push_back(std::move(item));
  }
  // The indent is the number of value steps between the whole note and this list's longest value.
  // A list that starts at the half note gets 1, which lines shorter lists up under longer ones.
  if (!fItems.empty())
    fGUIindent = static_cast<int>(tNoteValue::nvWhole) - static_cast<int>(fItems.front()->NoteValue());
}

tNoteValueSelectionItem* tNoteValueItemList::GetNoteValueItem(tNoteValue aNoteValue) const
{
  for (const auto& item : fItems)
    if (item->NoteValue() == aNoteValue)
      return item.get();
  // Returns null when the list lacks the value, as in the empty quintuplet and septuplet lists of
  // the melody setup.
  return nullptr;
}

tNoteValueSet tNoteValueItemList::SelectedNoteValues() const
{
  tNoteValueSet set;
  for (const auto& item : fItems)
    if (item->Selected())
      set.Include(item->NoteValue());
  return set;
}

void tNoteValueItemList::SetSelectedNoteValues(tNoteValueSet aValue)
{
  for (const auto& item : fItems)
    item->SetSelected(aValue.Contains(item->NoteValue()));
}

tNoteValueSelectionItem* tNoteValueItemList::GetShortestSelected() const
{
  // The lowest numeric note value wins, which is the shortest. The result is null when nothing is
  // selected.
  tNoteValueSelectionItem* result = nullptr;
  for (const auto& item : fItems)
    if (item->Selected() && (!result || item->NoteValue() < result->NoteValue()))
      result = item.get();
  return result;
}

tTimeSignatureItemList::tTimeSignatureItemList(tTimeSignatureIndexSet aTimeSignatureSet,
                                               tImageListBase* aTimeSignatureImages)
{
  // Items follow tTimeSignatureList::DisplayOrder, not the set's order. The image column is the
  // signature index minus one.
  for (tTimeSignatureIndex ts : tTimeSignatureList::DisplayOrder()) {
    if (!aTimeSignatureSet.Contains(ts))
      continue;
    auto item = std::make_unique<tTimeSignatureSelectionItem>(ts);
    if (aTimeSignatureImages)
      item->fBitmap = aTimeSignatureImages->GetSubImage(0, static_cast<int>(ts) - 1);
    fItems.push_back(std::move(item));
  }
}

// ---------------------------------------------------------------------------------------------
// Selection view models

void tVMValueSelectionList::ItemClicked(tRhythmBaseSelectionItem* aSelectionItem, bool aNewValue)
{
  // The base click only toggles the item: it applies no rules and sends no notification.
  if (aSelectionItem)
    aSelectionItem->SetSelected(aNewValue);
}

void tVMValueSelectionList::NotifyChange()
{
  if (fOnNotifyChange)
    fOnNotifyChange(this);
}

tVMNoteValueSelectionList::tVMNoteValueSelectionList(bool aReducedSetForMelody, tNotifyEvent aNotifyChangeEvent,
                                                     tImageListBase* aNoteValueImageList,
                                                     tImageListBase* aNotePatternImageList)
    : tVMValueSelectionList(nullptr), fNoteValueImages(aNoteValueImageList), fNotePatternImages(aNotePatternImageList)
{
  using enum tNoteValue;
  using enum tNoteType;
  // Every one of the ten note and rest lists is created, even empty ones, because GetNoteValueList
  // and GetRestValueList results are dereferenced without null checks in SetSelected, GetSelected,
  // ApplyNoteRules and UpdateForTimeSignature.
  if (aReducedSetForMelody) {
    AddNoteValueList(ValueRange(nv16th, nvWhole), ntNormal, false, true);
    AddNoteValueList(ValueRange(nv16th, nvHalf), ntNormal, true, true);
    AddNoteValueList(ValueRange(nvEighth, nvHalf), ntDotted, false, true);
    AddNoteValueList(ValueRange(nvEighth, nvHalf), ntDotted, true, true);
    // Tuplet rests cannot stand alone, and each tuplet rest list uses the same range as its note
    // list. ApplyNoteRules pairs them by index, so the ranges must stay equal.
    AddNoteValueList(ValueRange(nvEighth, nvHalf), ntTriplet, false, false);
    AddNoteValueList(ValueRange(nvEighth, nvHalf), ntTriplet, true, false);
    for (tNoteType type : {ntQuintuplet, ntSeptuplet}) {
      AddNoteValueList({}, type, false, false);
      AddNoteValueList({}, type, true, false);
    }
  } else {
    AddNoteValueList(ValueRange(nv32nd, nvWhole), ntNormal, false, true);
    AddNoteValueList(ValueRange(nv32nd, nvWhole), ntNormal, true, true);
    AddNoteValueList(ValueRange(nv16th, nvWhole), ntDotted, false, true);
    AddNoteValueList(ValueRange(nv16th, nvWhole), ntDotted, true, true);
    AddNoteValueList(ValueRange(nv16th, nvHalf), ntTriplet, false, false);
    AddNoteValueList(ValueRange(nv16th, nvHalf), ntTriplet, true, false);
    for (tNoteType type : {ntQuintuplet, ntSeptuplet}) {
      AddNoteValueList(ValueRange(nv16th, nvQuarter), type, false, false);
      AddNoteValueList(ValueRange(nv16th, nvQuarter), type, true, false);
    }
  }
  // Pattern groups {0, 1, 7}, {2, 3, 4} and, for rhythm setups, {5, 6}; added in pattern order.
  static constexpr std::array<int, 8> cGroupOfPattern{0, 0, 1, 1, 1, 2, 2, 0};
  // The melody setup keeps two groups, which drops patterns 5 and 6. The loop visits IDs in
  // ascending order, so group 0 holds 0, 1 and 7.
  const int groups = aReducedSetForMelody ? 2 : 3;
  SetSpecialPatternsGroupCount(groups);
  for (int id = 0; id < 8; ++id)
    if (cGroupOfPattern[static_cast<size_t>(id)] < groups)
      AddSpecialPattern(cGroupOfPattern[static_cast<size_t>(id)], id);
  // The change handler is stored only after all lists and patterns have been built.
  fOnNotifyChange = std::move(aNotifyChangeEvent);
}

tVMNoteValueSelectionList::~tVMNoteValueSelectionList()
{
  // fItems holds raw pointers to items owned by the item lists, so it is emptied before the
  // pattern groups are destroyed.
  fItems.clear();
  SetSpecialPatternsGroupCount(0);
}

void tVMNoteValueSelectionList::AddNoteValueList(tNoteValueSet aNoteValueSet, tNoteType aNoteType, bool aIsRest,
                                                 bool aRestCanStandAlone)
{
  auto list =
      std::make_unique<tNoteValueItemList>(aNoteValueSet, aNoteType, aIsRest, aRestCanStandAlone, fNoteValueImages);
  // Note and rest items are also listed flat in fItems; pattern items are not.
  for (int i = 0; i < list->Count(); ++i)
    fItems.push_back(list->GetItem(i));
  (aIsRest ? fRestValueLists : fNoteValueLists)[static_cast<size_t>(TypeIndex(aNoteType))] = std::move(list);
}

void tVMNoteValueSelectionList::AddSpecialPattern(int aGroupIndex, int aPatternID)
{
  auto item = std::make_unique<tNotePatternSelectionItem>(aPatternID);
  if (fNotePatternImages)
    item->fBitmap = fNotePatternImages->GetSubImage(0, aPatternID);
  // GetSpecialPatterns asserts the group index, so SetSpecialPatternsGroupCount must have created
  // that group first.
  GetSpecialPatterns(aGroupIndex)->Add(std::move(item));
}

tNoteValueItemList* tVMNoteValueSelectionList::GetNoteValueList(tNoteType aNoteType) const
{
  return fNoteValueLists[static_cast<size_t>(TypeIndex(aNoteType))].get();
}

tNoteValueItemList* tVMNoteValueSelectionList::GetRestValueList(tNoteType aNoteType) const
{
  return fRestValueLists[static_cast<size_t>(TypeIndex(aNoteType))].get();
}

tNotePatternItemList* tVMNoteValueSelectionList::GetSpecialPatterns(int aGroupIndex) const
{
  kvAssert(aGroupIndex >= 0 && aGroupIndex < SpecialPatternsGroupCount(),
           QStringLiteral("tVMNoteValueSelectionList.GetSpecialPatterns"));
  return fSpecialPatterns[static_cast<size_t>(aGroupIndex)].get();
}

void tVMNoteValueSelectionList::SetSpecialPatternsGroupCount(int aValue)
{
  // Negative counts clamp to zero. Shrinking destroys the dropped groups and their items; growing
  // appends empty groups.
  const auto count = static_cast<size_t>(std::max(0, aValue));
  if (count < fSpecialPatterns.size())
    fSpecialPatterns.resize(count);
  while (fSpecialPatterns.size() < count)
    fSpecialPatterns.push_back(std::make_unique<tNotePatternItemList>());
}

void tVMNoteValueSelectionList::SetTimeSignature(tTimeSignatureSelectionItem* aValue)
{
  // The item is not owned here; BarLength reads it later, and a null pointer gives a bar of 0.
  fTimeSignature = aValue;
  UpdateForTimeSignature(aValue);
}

int32_t tVMNoteValueSelectionList::BarLength() const
{
  return fTimeSignature ? fTimeSignature->LengthTicks() : 0;
}

void tVMNoteValueSelectionList::SetSelected(const tScoreLibExSetup& aExSetup)
{
  for (tNoteType type : cNoteTypes) {
    GetNoteValueList(type)->SetSelectedNoteValues(aExSetup.GetSelectedNoteValues(type));
    GetRestValueList(type)->SetSelectedNoteValues(aExSetup.GetSelectedRestValues(type));
  }
  // Patterns are matched by ID, so their selection does not depend on which group holds them.
  for (const auto& group : fSpecialPatterns)
    for (int i = 0; i < group->Count(); ++i)
      group->GetItem(i)->SetSelected(aExSetup.GetSelectedPattern(group->GetItem(i)->PatternID()));
}

void tVMNoteValueSelectionList::GetSelected(tScoreLibExSetup& aExSetup) const
{
  for (tNoteType type : cNoteTypes) {
    aExSetup.SetSelectedNoteValues(type, GetNoteValueList(type)->SelectedNoteValues());
    aExSetup.SetSelectedRestValues(type, GetRestValueList(type)->SelectedNoteValues());
  }
  for (const auto& group : fSpecialPatterns)
    for (int i = 0; i < group->Count(); ++i)
      aExSetup.SetSelectedPattern(group->GetItem(i)->PatternID(), group->GetItem(i)->Selected());
}

void tVMNoteValueSelectionList::ItemClicked(tRhythmBaseSelectionItem* aSelectionItem, bool aNewValue)
{
  if (!aSelectionItem)
    return;
  aSelectionItem->SetSelected(aNewValue);
  // Only note values and patterns trigger the rules and the notification. Any other item is just
  // toggled, without notice.
  if (dynamic_cast<tNoteValueSelectionItem*>(aSelectionItem) ||
      dynamic_cast<tNotePatternSelectionItem*>(aSelectionItem)) {
    ApplyNoteRules(aSelectionItem);
    NotifyChange();
  }
}

void tVMNoteValueSelectionList::ApplyNoteRules(tRhythmBaseSelectionItem* aClicked)
{
  using enum tNoteType;
  auto* clickedNote = dynamic_cast<tNoteValueSelectionItem*>(aClicked);

  // 1. A tuplet rest needs its note.
  if (clickedNote) {
    // Rule 1 applies only to tuplet types whose rests may not stand alone. In both setups this
    // covers all three tuplet types.
    for (tNoteType type : {ntTriplet, ntQuintuplet, ntSeptuplet}) {
      tNoteValueItemList* notes = GetNoteValueList(type);
      tNoteValueItemList* rests = GetRestValueList(type);
      if (rests->RestsCanStandAlone())
        continue;
      // Notes and rests are paired by index, which holds only when both lists have equal counts.
      // An empty rest list passes and has nothing to check.
      if (rests->Count() != 0 && rests->Count() != notes->Count()) {
        kvWarnInternal(
            QStringLiteral("tVMNoteValueSelectionList.ApplyNoteRules: lListNote.Count:%1 <> lListRest.Count:%2")
                .arg(notes->Count())
                .arg(rests->Count()));
        continue;
      }
      for (int i = 0; i < rests->Count(); ++i) {
        tNoteValueSelectionItem* rest = rests->GetItem(i);
        tNoteValueSelectionItem* note = notes->GetItem(i);
        if (!rest->Selected() || note->Selected())
          continue;
        // If the user just unchecked this note, its selected rest is dropped; otherwise the
        // missing note is added. For example, selecting a triplet rest whose note is unchecked
        // also checks that note.
        if (clickedNote == note)
          rest->SetSelected(false);
        else
          note->SetSelected(true);
      }
    }
  }

  // 2. The shortest choices.
  auto shortestOf = [this](bool aRests, std::initializer_list<tNoteType> aTypes) {
    tRhythmBaseSelectionItem* result = nullptr;
    for (tNoteType type : aTypes) {
      tNoteValueSelectionItem* item = (aRests ? GetRestValueList(type) : GetNoteValueList(type))->GetShortestSelected();
      if (item && (!result || item->LengthTicks() < result->LengthTicks()))
        result = item;
    }
    return result;
  };
  // n is the shortest non-dotted note, d the shortest dotted note, r the shortest non-dotted rest
  // and dr the shortest dotted rest. All are compared by ticks across types.
  tRhythmBaseSelectionItem* n = shortestOf(false, {ntNormal, ntTriplet, ntQuintuplet, ntSeptuplet});
  tRhythmBaseSelectionItem* d = shortestOf(false, {ntDotted});
  tRhythmBaseSelectionItem* r = shortestOf(true, {ntNormal, ntTriplet, ntQuintuplet, ntSeptuplet});
  tRhythmBaseSelectionItem* dr = shortestOf(true, {ntDotted});
  for (const auto& group : fSpecialPatterns)
    for (int i = 0; i < group->Count(); ++i) {
      tNotePatternSelectionItem* pattern = group->GetItem(i);
      if (!pattern->Selected())
        continue;
      // The reference makes a selected pattern replace n or d directly when it is shorter,
      // depending on whether its length is dotted.
      tRhythmBaseSelectionItem*& candidate = pattern->LengthIsDotted() ? d : n;
      if (!candidate || pattern->LengthTicks() < candidate->LengthTicks())
        candidate = pattern;
    }

  tNoteValueItemList* plain = GetNoteValueList(ntNormal);
  auto selectPlain = [plain](tNoteValue aValue) -> tNoteValueSelectionItem* {
    tNoteValueSelectionItem* item = plain->GetNoteValueItem(aValue);
    if (!item) {
      kvWarnInternal(QStringLiteral("tVMNoteValueSelectionList.ApplyNoteRules: notevalue not found"));
      return nullptr;
    }
    item->SetSelected(true);
    return item;
  };

  // 3. At least one note.
  if (!n && !d) {
    const bool clickedPlainEighth =
        clickedNote && clickedNote->NoteType() == ntNormal && clickedNote->NoteValue() == tNoteValue::nvEighth;
    // When nothing is left, the plain eighth is selected; if the user just unchecked that eighth,
    // the quarter is chosen instead so the click is not undone. Only n is updated here, and d
    // stays null.
    n = selectPlain(clickedPlainEighth ? tNoteValue::nvQuarter : tNoteValue::nvEighth);
  }

  // 4. The unit.
  tRhythmBaseSelectionItem* u = n;
  // A rest becomes the unit only when it is shorter than n, and only when the dotted rest does not
  // likewise undercut the dotted note.
  if (r && (!n || Len(r) < Len(n)) && !(dr && (!d || Len(dr) < Len(d))))
    u = r;

  // 5. A dotted value needs its third, unless the bar is made of it.
  const int32_t bar = BarLength();
  // This rule applies when the shortest dotted length is under three units and the bar is not a
  // whole number of them. For example, with d at 3k ticks and u at 2k, 3k < 6k, so it applies
  // unless the bar is a multiple of 3k. A bar of 0 never triggers it.
  if (d && (!u || Len(d) < 3 * Len(u)) && bar % Len(d) != 0) {
    // A dotted click is answered by selecting the plain value one third as long. Any other click
    // instead removes every dotted note, rest and pattern that the current unit cannot divide.
    if (aClicked->LengthIsDotted()) {
      tNoteValue value;
      tNoteType type;
      if (TicksToNoteValue(aClicked->LengthTicks() / 3, value, type)) {
        if (type != ntNormal)
          kvWarnInternal(QStringLiteral("tVMNoteValueSelectionList.ApplyNoteRules: note type should be normal"));
        if (tNoteValueSelectionItem* item = plain->GetNoteValueItem(value))
          item->SetSelected(true);
      }
    } else {
      auto tooShort = [u](const tRhythmBaseSelectionItem* aItem) { return !u || aItem->LengthTicks() < 3 * Len(u); };
      for (tNoteValueItemList* list : {GetNoteValueList(ntDotted), GetRestValueList(ntDotted)})
        for (int i = 0; i < list->Count(); ++i)
          if (tooShort(list->GetItem(i)))
            list->GetItem(i)->SetSelected(false);
      for (const auto& group : fSpecialPatterns)
        for (int i = 0; i < group->Count(); ++i)
          if (group->GetItem(i)->LengthIsDotted() && tooShort(group->GetItem(i)))
            group->GetItem(i)->SetSelected(false);
    }
    // Rule 5 ends the method, so rule 6 runs only when rule 5 did not apply.
    return;
  }

  // 6. The bar must be fillable.
  if ((u && bar % Len(u) == 0) || (d && bar % Len(d) == 0))
    return;
  selectPlain(tNoteValue::nvEighth);
}

void tVMNoteValueSelectionList::UpdateForTimeSignature(tTimeSignatureSelectionItem* aTimeSignature)
{
  // With no time signature the bar is 0, so every item with a positive length is disabled.
  const int32_t bar = aTimeSignature ? aTimeSignature->LengthTicks() : 0;
  bool deselected = false;
  auto check = [bar, &deselected](tRhythmBaseSelectionItem* aItem) {
    // An item exactly one bar long stays enabled. Disabled items are also deselected, and
    // ApplyNoteRules is not run afterwards.
    aItem->SetEnabled(aItem->LengthTicks() <= bar);
    if (!aItem->Enabled() && aItem->Selected()) {
      aItem->SetSelected(false);
      deselected = true;
    }
  };
  for (tNoteType type : cNoteTypes)
    for (tNoteValueItemList* list : {GetNoteValueList(type), GetRestValueList(type)})
      for (int i = 0; i < list->Count(); ++i)
        check(list->GetItem(i));
  for (const auto& group : fSpecialPatterns)
    for (int i = 0; i < group->Count(); ++i)
      check(group->GetItem(i));
  // At most one notification is sent, however many items were cleared.
  if (deselected)
    NotifyChange();
}

tVMTimeSignatureSelectionList::tVMTimeSignatureSelectionList(bool aReducedSetForMelody, tNotifyEvent aNotifyChangeEvent,
                                                             tImageListBase* aTimeSignatureImageList)
    : tVMValueSelectionList(nullptr), fTimeSignatureImages(aTimeSignatureImageList)
{
  using enum tTimeSignatureIndex;
  std::vector<tTimeSignatureIndexSet> groups;
  // The melody setup has one group. The full setup groups by denominator: halves, quarters and
  // eighths.
  if (aReducedSetForMelody)
    groups = {{ts3_4, ts4_4, ts6_8}};
  else
    groups = {{ts2_2, ts3_2, ts4_2}, {ts2_4, ts3_4, ts4_4, ts5_4}, {ts3_8, ts4_8, ts5_8, ts6_8, ts7_8, ts9_8, ts12_8}};
  for (tTimeSignatureIndexSet set : groups)
    fTimeSignatures.push_back(std::make_unique<tTimeSignatureItemList>(set, fTimeSignatureImages));
  fOnNotifyChange = std::move(aNotifyChangeEvent);
}

tVMTimeSignatureSelectionList::~tVMTimeSignatureSelectionList()
{
  SetTimeSignaturesGroupCount(0);
}

void tVMTimeSignatureSelectionList::SetTimeSignaturesGroupCount(int aValue)
{
  // Negative counts clamp to zero. The count can only shrink, because no groups are ever appended
  // here.
  const auto count = static_cast<size_t>(std::max(0, aValue));
  if (count < fTimeSignatures.size())
    fTimeSignatures.resize(count);
}

tTimeSignatureItemList* tVMTimeSignatureSelectionList::GetTimeSignatureGroup(int aGroupIndex) const
{
  kvAssert(aGroupIndex >= 0 && aGroupIndex < TimeSignaturesGroupCount(),
           QStringLiteral("tVMTimeSignatureSelectionList.GetTimeSignatures"));
  return fTimeSignatures[static_cast<size_t>(aGroupIndex)].get();
}

tTimeSignatureSelectionItem*
tVMTimeSignatureSelectionList::GetTimeSignatureItem(tTimeSignatureIndex aTimeSignature) const
{
  // Returns the first match across groups, or null when the signature is offered in no group.
  for (const auto& group : fTimeSignatures)
    for (int i = 0; i < group->Count(); ++i)
      if (group->GetItem(i)->TimeSignature() == aTimeSignature)
        return group->GetItem(i);
  return nullptr;
}

tTimeSignatureIndexSet tVMTimeSignatureSelectionList::SelectedSet() const
{
  tTimeSignatureIndexSet set;
  for (const auto& group : fTimeSignatures)
    for (int i = 0; i < group->Count(); ++i)
      if (group->GetItem(i)->Selected())
        set.Include(group->GetItem(i)->TimeSignature());
  // An empty result only triggers a warning and is still returned.
  if (set.IsEmpty())
    kvWarnInternal(QStringLiteral("tVMTimeSignatureSelectionList.GetSelected: no timesignatures selected"));
  return set;
}

void tVMTimeSignatureSelectionList::SetSelectedSet(tTimeSignatureIndexSet aValue)
{
  if (aValue.IsEmpty())
    kvWarnInternal(QStringLiteral("tVMTimeSignatureSelectionList.SetSelected: no timesignatures selected"));
  for (const auto& group : fTimeSignatures)
    for (int i = 0; i < group->Count(); ++i)
      group->GetItem(i)->SetSelected(aValue.Contains(group->GetItem(i)->TimeSignature()));
}

void tVMTimeSignatureSelectionList::ItemClicked(tRhythmBaseSelectionItem* aSelectionItem, bool aNewValue)
{
  if (!aSelectionItem)
    return;
  aSelectionItem->SetSelected(aNewValue);
  // The loop selects only the clicked signature, so it ends selected even when aNewValue was
  // false. Unchecking the current signature cannot leave none selected.
  if (auto* clicked = dynamic_cast<tTimeSignatureSelectionItem*>(aSelectionItem)) {
    for (const auto& group : fTimeSignatures)
      for (int i = 0; i < group->Count(); ++i)
        group->GetItem(i)->SetSelected(group->GetItem(i)->TimeSignature() == clicked->TimeSignature());
  }
  // The notification fires for every non-null click, including items that are not time signatures.
  NotifyChange();
}
