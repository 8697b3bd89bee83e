#pragma once
// The working copy of one tone-definition list that an identification exercise asks about:
// every interval, chord, inversion, progression or scale with its voicing variants, its name and
// the counters of the current run; the matching of a played or sung voice back to an item; and
// the question bag's entries (item id, play type).

#include "theory/uChordCombinations.h"
#include "theory/uExSetupDataV6.h"
#include "theory/uToneLibrary.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class tVoiceStaff;

class tDefinedTonesData : public tVariantChord
{
public:
  tDefinedTonesData() = default;

  // One variant (the definition's tones minus 60); clears the counters and copies id and name.
  void UpdateFromToneDefinition(const tChordDefinitionStatic& aDefinition) override;

  void ClearCount();
  // Name with every "{b}" (any case) written as "b".
  QString NamePlainText() const;
  // Which note of a question voice is the root.
  int GetRootToneIndex(tToneDefinitionType aToneDefinitionType, int aChordVariant, bool aDescending) const;
  QString GetFullName(tToneDefinitionType aToneDefinitionType, int aChordVariant, const tVoiceStaff* aVoice,
                      bool aAllowRootTone, bool aUseAccidentalSymbols) const;
  // The inversion number in the Alteration byte of tone 1 of variant 0; too few tones or a value
  // outside 0..255 raise the assertion.
  int BaseChordInversion() const;
  void SetBaseChordInversion(int aValue);

  int32_t ChordID = 0;
  uint16_t QuestionCount = 0;
  uint16_t TrueCount = 0;
  QString Name;
};

// (item id, variant index) pairs: the candidates of a match.
struct tToneDefinitionID
{
  int32_t ChordID = 0;
  int32_t VariantIndex = 0;
};

class tToneDefinitionIDlist
{
public:
  void AddItem(int aChordID, int aVariantIndex) { fItems.push_back({aChordID, aVariantIndex}); }
  int Count() const { return int(fItems.size()); }
  const tToneDefinitionID& Items(int aIndex) const { return fItems[size_t(aIndex)]; }

private:
  std::vector<tToneDefinitionID> fItems;
};

class tDefinedTonesDataList
{
public:
  tDefinedTonesDataList() = default;
  tDefinedTonesDataList(const tDefinedTonesDataList&) = delete;
  tDefinedTonesDataList& operator=(const tDefinedTonesDataList&) = delete;

  // Loads the built-in items once (when empty) and the custom items every time; a closed or open
  // voicing adds the variants of that voicing.
  void UpdateFromToneDefinitionList(const tToneDefinitionList& aToneDefinitionList, tChordVoicingFileV6 aChordVoicing);
  // nullptr for an unknown id.
  tDefinedTonesData* GetItemByID(int aChordID) const;
  // No range check: 0 <= aIndex < Count().
  tDefinedTonesData* GetItemByIndex(int aIndex) const { return fDataList[size_t(aIndex)].get(); }
  void ClearEvaluationCount();
  int CountItemsWithResults() const;
  // Which item and variant the notes of the voice form; aAnswerID -1 when none. With
  // aAllowedIDs, an allowed candidate is preferred to a first one that is not allowed.
  void GetMatchIdOfVoice(const tVoiceStaff* aVoice, bool aReverseOrder, const tUniqueIntegerList* aAllowedIDs,
                         int& aAnswerID, int& aAnswerVariant) const;

  int Count() const { return int(fDataList.size()); }
  tToneDefinitionType ToneDefinitionType() const { return fToneDefinitionType; }
  tChordVoicingFileV6 ChordVoicing() const { return fChordVoicing; }

private:
  void SetCount(int aCount);
  bool FindIndexByID(int aChordID, int& aIndex) const;

  tToneDefinitionType fToneDefinitionType = tToneDefinitionType::tdtNone;
  tChordVoicingFileV6 fChordVoicing = tChordVoicingFileV6::cvRoot;
  // The voicing whose variants the built-in items hold.
  tChordVoicingFileV6 fBuiltVoicing = tChordVoicingFileV6::cvRoot;
  std::vector<std::unique_ptr<tDefinedTonesData>> fDataList;
};

// One entry of the question bag.
class tQuestionItem
{
public:
  tQuestionItem(int aChordID, tPlayMethodFileV6 aPlayType) : fChordID(aChordID), fPlayType(aPlayType) {}
  int ChordID() const { return fChordID; }
  tPlayMethodFileV6 PlayType() const { return fPlayType; }

private:
  int32_t fChordID;
  tPlayMethodFileV6 fPlayType;
};

class tQuestionItemList
{
public:
  int Count() const { return int(fItems.size()); }
  tQuestionItem* Items(int aIndex) const { return fItems[size_t(aIndex)].get(); }
  void Add(int aChordID, tPlayMethodFileV6 aPlayType)
  {
    fItems.push_back(std::make_unique<tQuestionItem>(aChordID, aPlayType));
  }
  void Delete(int aIndex) { fItems.erase(fItems.begin() + aIndex); }
  void Clear() { fItems.clear(); }
  // Removes every entry of that id and play type; how many were removed.
  int RemoveCombination(int aChordID, tPlayMethodFileV6 aPlayType);

private:
  std::vector<std::unique_ptr<tQuestionItem>> fItems;
};
