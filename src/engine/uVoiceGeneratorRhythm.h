#pragma once
// Random rhythms: the building blocks (one note, a tuplet group, a special pattern, a note
// combination) and the generator that strings them together bar by bar as the rhythm-generation
// setup allows.

#include "engine/uVoiceGenerators.h"
#include "foundation/uEnum.h"
#include "theory/uNote.h"
#include "theory/uTimeSignature.h"

#include <cstdint>
#include <memory>
#include <vector>

enum class tRestDefinition : uint8_t { rdfNotSet, rdfRestNotAllow, rdfMayBecomeRest, rdfDefinedAsRest };
KV_ENUM_LAST(tRestDefinition, rdfDefinedAsRest)

// One set of note values per note type.
using tAllNoteCombinationSet = tEnumArray<tNoteType, tNoteValueSet>;

struct tSetupNote
{
  tNoteValue NoteValue = tNoteValue::nvNotSet;
  tNoteType NoteType = tNoteType::ntNormal;
  tRestDefinition RestDefinition = tRestDefinition::rdfNotSet;
  bool Tied = false;
  int32_t Length() const { return tNote::GetLengthTicks(NoteType, NoteValue); }
};

class tRhythmPattern
{
public:
  static std::unique_ptr<tRhythmPattern> Create(tNoteValue aNote, tNoteType aNoteType, tRestDefinition aRestDefinition,
                                                bool aTied);
  // As many notes as the type's group holds (3 for triplets ...).
  static std::unique_ptr<tRhythmPattern> CreateTuplet(tNoteValue aNote, tNoteType aNoteType, bool aRestIsAllowed);
  // Special pattern 0..7 of normal notes; a note may become a rest when its value is allowed.
  static std::unique_ptr<tRhythmPattern> Create(int aSpecialPatternID, tNoteValueSet aAllowedNormalRests);
  // From packed combinations: value in bits 0-7, type in 8-15, rest definition in 16-23.
  static std::unique_ptr<tRhythmPattern> CreateNoteCombinations(const std::vector<uint32_t>& aNoteList);

  void IncludePossibleRestValues(tAllNoteCombinationSet& aPossibleRestValues) const;
  int Count() const { return int(fNotelist.size()); }
  const tSetupNote& GetItems(int aIndex) const { return fNotelist[size_t(aIndex)]; }

  int32_t LengthTicks = 0;
  tNoteValue ShortestNoteValue = tNoteValue::nvWhole;

private:
  void Append(const tSetupNote& aNote) { fNotelist.push_back(aNote); }
  void CalculateValues();
  std::vector<tSetupNote> fNotelist;
};

// The notes a tuplet type groups: 1, 1, 3, 5, 7.
int NoteTypeGroupCount(tNoteType aNoteType);

class tRhythmPatternList
{
public:
  void Clear();
  int Count() const { return int(fPatternList.size()); }
  const tRhythmPattern& GetItems(int aIndex) const { return *fPatternList[size_t(aIndex)]; }
  // An empty pattern is reported and not added.
  void Add(std::unique_ptr<tRhythmPattern> aPattern);
  void AddNote(tNoteValue aNote, tNoteType aNoteType, tRestDefinition aRestDefinition, bool aTied);
  void AddNoteRest(tNoteValue aNote, tNoteType aNoteType, bool aNoteAllowed, bool aRestAllowed);
  tNoteValue ShortestNoteValue() const { return fShortestNoteValue; }
  const tAllNoteCombinationSet& PossibleRestValues() const { return fPossibleRestValues; }

private:
  std::vector<std::unique_ptr<tRhythmPattern>> fPatternList;
  tNoteValue fShortestNoteValue = tNoteValue::nvWhole;
  tAllNoteCombinationSet fPossibleRestValues{};
};

class tRhythmGenerateExSetup;

class tVGRhythmGenerator : public tVGRandomGenerator
{
public:
  void GenerateQuestion(tVoiceStaff* aVoice, tVoiceListStaff& aVoiceList) override;
  void GenerateQuestion(tVoiceListStaff& aVoiceList, const tCreateQuestionVoiceEvent& aOnCreateQuestionVoice) override;
  // The setup must be a rhythm-generation setup; builds the patterns and the grid.
  void SetExerciseSetup(tExSetupBase* aExSetup) override;

  tNoteValue ShortestNoteValue() const { return fShortestNoteValue; }
  int32_t BarCount() const { return fBarCount; }
  void SetBarCount(int32_t aValue) { fBarCount = aValue; }
  const tRhythmPatternList& Patterns() const { return fPatterns; }
  const std::vector<int32_t>& Shortestnotes() const { return fShortestnotes; }
  const std::vector<tTimeSignatureIndex>& PossibleTimeSignatures() const { return fPossibleTimeSignatures; }

  tNoteValue RequiredLastNoteValue = tNoteValue::nvNotSet;

private:
  bool EndsOnGrid(int32_t aPosition, int32_t aBarLength) const;

  tNoteValue fShortestNoteValue = tNoteValue::nvWhole;
  tRhythmPatternList fPatterns;
  std::vector<int32_t> fPossiblePatterns;
  std::vector<int32_t> fAltPossiblePatterns;
  std::vector<int32_t> fShortestnotes;
  std::vector<tTimeSignatureIndex> fPossibleTimeSignatures;
  bool fTiesEnabled = false;
  bool fSwing8th = false;
  bool fSwing16th = false;
  int32_t fBarCount = 1;
  tNoteValueSet fNormalRests;
};
