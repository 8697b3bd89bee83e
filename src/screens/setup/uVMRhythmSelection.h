#pragma once
// The note values, rest values, special rhythm patterns and time signatures that a rhythm or
// melody setup may use, as selectable items grouped the way the setup screen shows them, and the
// rules that keep a choice usable after every click: a tuplet rest needs its note, at least one
// note stays chosen, a dotted value needs the value a third of its length unless the bar is made
// of it, every value fits into a bar, and one time signature is chosen at a time.
//
// A quarter note is 1680 ticks. Main thread only.

#include "foundation/uBasicDef.h"
#include "theory/uNote.h"
#include "theory/uTimeSignature.h"

#include <QImage>
#include <QString>

#include <array>
#include <memory>
#include <vector>

class tImageListBase;
class tScoreLibExSetup;

// One selectable item with a length in ticks.
class tRhythmBaseSelectionItem
{
public:
  virtual ~tRhythmBaseSelectionItem() = default;
  tRhythmBaseSelectionItem(const tRhythmBaseSelectionItem&) = delete;
  tRhythmBaseSelectionItem& operator=(const tRhythmBaseSelectionItem&) = delete;

  bool Selected() const { return fSelected; }
  void SetSelected(bool aValue) { fSelected = aValue; }
  bool Enabled() const { return fEnabled; }
  void SetEnabled(bool aValue) { fEnabled = aValue; }
  // The item's picture; null without an image list.
  const QImage& Bitmap() const { return fBitmap; }
  int32_t LengthTicks() const { return fLengthTicks; }
  // A multiple of 630 ticks: every dotted value from the dotted sixteenth up, patterns 1 and 3.
  bool LengthIsDotted() const { return fLengthTicks % 630 == 0; }

  virtual QString AsString() const = 0;

protected:
  tRhythmBaseSelectionItem() = default;

  bool fSelected = false;
  bool fEnabled = true;
  QImage fBitmap;
  int32_t fLengthTicks = 0;
};

// A note or rest value of one note type; a tuplet item stands for the whole tuplet group.
class tNoteValueSelectionItem : public tRhythmBaseSelectionItem
{
public:
  tNoteValueSelectionItem(tNoteValue aNoteValue, tNoteType aNoteType, bool aRest);

  tNoteValue NoteValue() const { return fNoteValue; }
  tNoteType NoteType() const { return fNoteType; }
  bool Rest() const { return fRest; }
  // "R8." for a dotted eighth rest, "8^3" for triplet eighths.
  QString AsString() const override;

  // Ticks of one note of that value and type (a tuplet's single note).
  static int32_t NoteLength(tNoteValue aNoteValue, tNoteType aNoteType);

private:
  friend class tNoteValueItemList;
  tNoteValue fNoteValue;
  tNoteType fNoteType;
  bool fRest;
};

// One of the eight special rhythm patterns (0 to 7).
class tNotePatternSelectionItem : public tRhythmBaseSelectionItem
{
public:
  // An id outside 0 to 7 raises an assertion failure.
  explicit tNotePatternSelectionItem(int aSpecialPatternID);

  int PatternID() const { return fPatternID; }
  QString AsString() const override;

  static int32_t PatternLength(int aPatternID);

private:
  friend class tVMNoteValueSelectionList;
  int fPatternID;
};

class tTimeSignatureSelectionItem : public tRhythmBaseSelectionItem
{
public:
  explicit tTimeSignatureSelectionItem(tTimeSignatureIndex aTimeSignature);

  tTimeSignatureIndex TimeSignature() const { return fTimeSignature; }
  QString AsString() const override;

private:
  friend class tTimeSignatureItemList;
  tTimeSignatureIndex fTimeSignature;
};

// A list that owns its items.
template <class T>
class tRhythmSelectionItemList
{
public:
  virtual ~tRhythmSelectionItemList() = default;

  int Count() const { return static_cast<int>(fItems.size()); }
  T* GetItem(int aIndex) const { return fItems.at(static_cast<size_t>(aIndex)).get(); }
  // Replaces the item at aIndex (the list owns the new one).
  void SetItem(int aIndex, std::unique_ptr<T> aItem) { fItems.at(static_cast<size_t>(aIndex)) = std::move(aItem); }
  // 0 unless a list sets it: the column of the first item, so that equal values of different
  // lists line up.
  int GUIindent() const { return fGUIindent; }

protected:
  std::vector<std::unique_ptr<T>> fItems;
  int fGUIindent = 0;
};

// The values of one note type (notes or rests), longest first.
class tNoteValueItemList : public tRhythmSelectionItemList<tNoteValueSelectionItem>
{
public:
  tNoteValueItemList(tNoteValueSet aNoteValueSet, tNoteType aNoteType, bool aIsRest, bool aRestCanStandAlone,
                     tImageListBase* aNoteValueImages);

  bool RestsCanStandAlone() const { return fRestCanStandAlone; }
  bool HasRests() const { return fRest; }
  tNoteType NoteType() const { return fNoteType; }

  // The item of that value, nullptr when the list lacks it.
  tNoteValueSelectionItem* GetNoteValueItem(tNoteValue aNoteValue) const;
  tNoteValueSet SelectedNoteValues() const;
  void SetSelectedNoteValues(tNoteValueSet aValue);
  // The selected item of the lowest value, nullptr when none is selected.
  tNoteValueSelectionItem* GetShortestSelected() const;

private:
  bool fRestCanStandAlone;
  bool fRest;
  tNoteType fNoteType;
};

// The patterns of one group, in the order they were added.
class tNotePatternItemList : public tRhythmSelectionItemList<tNotePatternSelectionItem>
{
public:
  void Add(std::unique_ptr<tNotePatternSelectionItem> aItem) { fItems.push_back(std::move(aItem)); }
};

// The time signatures of one group, in the built-in display order.
class tTimeSignatureItemList : public tRhythmSelectionItemList<tTimeSignatureSelectionItem>
{
public:
  tTimeSignatureItemList(tTimeSignatureIndexSet aTimeSignatureSet, tImageListBase* aTimeSignatureImages);
};

// A selection view model: a non-owning list of items and the owner's change event.
class tVMValueSelectionList
{
public:
  explicit tVMValueSelectionList(tNotifyEvent aNotifyChangeEvent) : fOnNotifyChange(std::move(aNotifyChangeEvent)) {}
  virtual ~tVMValueSelectionList() = default;
  tVMValueSelectionList(const tVMValueSelectionList&) = delete;
  tVMValueSelectionList& operator=(const tVMValueSelectionList&) = delete;

  int Count() const { return static_cast<int>(fItems.size()); }
  tRhythmBaseSelectionItem* Item(int aIndex) const { return fItems.at(static_cast<size_t>(aIndex)); }

  // A click on an item of a row; the base only sets the item's selection.
  virtual void ItemClicked(tRhythmBaseSelectionItem* aSelectionItem, bool aNewValue);

protected:
  void NotifyChange();

  std::vector<tRhythmBaseSelectionItem*> fItems;
  tNotifyEvent fOnNotifyChange;
};

class tVMNoteValueSelectionList : public tVMValueSelectionList
{
public:
  // Full sets for rhythm setups, reduced sets for melody setups. The image lists may be null.
  tVMNoteValueSelectionList(bool aReducedSetForMelody, tNotifyEvent aNotifyChangeEvent,
                            tImageListBase* aNoteValueImageList = nullptr,
                            tImageListBase* aNotePatternImageList = nullptr);
  ~tVMNoteValueSelectionList() override;

  tNoteValueItemList* GetNoteValueList(tNoteType aNoteType) const;
  tNoteValueItemList* GetRestValueList(tNoteType aNoteType) const;
  int SpecialPatternsGroupCount() const { return static_cast<int>(fSpecialPatterns.size()); }
  // An index outside the groups raises an assertion failure.
  tNotePatternItemList* GetSpecialPatterns(int aGroupIndex) const;
  void SetSpecialPatternsGroupCount(int aValue);

  tTimeSignatureSelectionItem* TimeSignature() const { return fTimeSignature; }
  // Stores the item (not owned) and fits the values to its bar.
  void SetTimeSignature(tTimeSignatureSelectionItem* aValue);

  // Loads the setup's choices; no rules run and no event fires.
  void SetSelected(const tScoreLibExSetup& aExSetup);
  // Writes the choices into the setup.
  void GetSelected(tScoreLibExSetup& aExSetup) const;

  void ItemClicked(tRhythmBaseSelectionItem* aSelectionItem, bool aNewValue) override;

private:
  void AddNoteValueList(tNoteValueSet aNoteValueSet, tNoteType aNoteType, bool aIsRest, bool aRestCanStandAlone);
  void AddSpecialPattern(int aGroupIndex, int aPatternID);
  void ApplyNoteRules(tRhythmBaseSelectionItem* aClicked);
  void UpdateForTimeSignature(tTimeSignatureSelectionItem* aTimeSignature);
  int32_t BarLength() const;

  std::array<std::unique_ptr<tNoteValueItemList>, 5> fNoteValueLists;
  std::array<std::unique_ptr<tNoteValueItemList>, 5> fRestValueLists;
  std::vector<std::unique_ptr<tNotePatternItemList>> fSpecialPatterns;
  tTimeSignatureSelectionItem* fTimeSignature = nullptr;
  tImageListBase* fNoteValueImages;
  tImageListBase* fNotePatternImages;
};

class tVMTimeSignatureSelectionList : public tVMValueSelectionList
{
public:
  tVMTimeSignatureSelectionList(bool aReducedSetForMelody, tNotifyEvent aNotifyChangeEvent,
                                tImageListBase* aTimeSignatureImageList = nullptr);
  ~tVMTimeSignatureSelectionList() override;

  int TimeSignaturesGroupCount() const { return static_cast<int>(fTimeSignatures.size()); }
  void SetTimeSignaturesGroupCount(int aValue);
  // An index outside the groups raises an assertion failure.
  tTimeSignatureItemList* GetTimeSignatureGroup(int aGroupIndex) const;
  // The first item of that time signature; nullptr when it is not offered.
  tTimeSignatureSelectionItem* GetTimeSignatureItem(tTimeSignatureIndex aTimeSignature) const;

  tTimeSignatureIndexSet SelectedSet() const;
  void SetSelectedSet(tTimeSignatureIndexSet aValue);

  // The clicked time signature becomes the only one selected, whatever aNewValue says.
  void ItemClicked(tRhythmBaseSelectionItem* aSelectionItem, bool aNewValue) override;

private:
  tImageListBase* fTimeSignatureImages;
  std::vector<std::unique_ptr<tTimeSignatureItemList>> fTimeSignatures;
};
