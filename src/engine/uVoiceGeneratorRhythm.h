#pragma once
// Random rhythms: the building blocks (one note, a tuplet group, a special pattern, a note
// combination) and the generator that strings them together bar by bar as the rhythm-generation
// setup allows; the generator of the rhythm exercises (library passage or generated rhythm) and
// the one of rhythm error detection, which writes a second version of the rhythm with a few
// changes.

#include "engine/uVoiceGenerators.h"
#include "foundation/uEnum.h"
#include "theory/uNote.h"
#include "theory/uTimeSignature.h"

#include <array>
#include <bitset>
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
  // The event's voice is added to the list (unless the event did) and filled; the score becomes
  // a percussion score in key signature 0 without key signatures shown.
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

class tVGMelodyScoreLib;
class tRhythmExSetup;
class tScoreLibExSetup;

// Shared by the generators here and in the melody unit.

// The question voice that aOnCreateQuestionVoice makes is added to aVoiceList (unless it holds
// it already) and filled by aFill between the voice's BeginUpdate and EndUpdate. Without the
// event, aMissingEventText is reported and nothing is made.
void GenerateIntoCreatedVoice(tVoiceListStaff& aVoiceList, const tCreateQuestionVoiceEvent& aOnCreateQuestionVoice,
                              const QString& aMissingEventText, const std::function<void(tVoiceStaff*)>& aFill);
// Generates into aVoice, once more when the result has the hash of the last voice (aLastHash),
// and keeps the result's hash in aLastHash.
void GenerateUnlikeLast(tBasicVoiceGenerator& aGenerator, tVoiceStaff* aVoice, tVoiceListStaff& aVoiceList,
                        uint32_t& aLastHash);

// The generator of one melody source of a source-switching generator (tVGMelody, tVGRhythm):
// made when a setup first needs it, in the owner's example mode, then given the setup.
template <class T>
void SetSourceGeneratorSetup(std::unique_ptr<T>& aGenerator, bool aExampleMode, tExSetupBase* aSetup)
{
  if (!aGenerator) {
    aGenerator = std::make_unique<T>();
    aGenerator->SetExampleMode(aExampleMode);
  }
  aGenerator->SetExerciseSetup(aSetup);
}

// The rhythm exercises' generator: a passage of the score library or a generated rhythm, as the
// setup's melody source says. The inner generators are made when a setup first needs them.
class tVGRhythm : public tBasicVoiceGenerator
{
public:
  tVGRhythm();
  ~tVGRhythm() override;

  void SetExampleMode(bool aValue) override;
  void GenerateQuestion(tVoiceStaff* aVoice, tVoiceListStaff& aVoiceList) override;
  void GenerateQuestion(tVoiceListStaff& aVoiceList, const tCreateQuestionVoiceEvent& aOnCreateQuestionVoice) override;
  void SetExerciseSetup(tExSetupBase* aExSetup) override;
  void Reset() override;
  int GetTempo() override;
  bool TempoChanged() override;

  int32_t BarCount() const;
  tNoteValue ShortestNoteValue() const;
  tVGMelodyScoreLib* ScoreLibGenerator() const { return fVGMelodyScoreLib.get(); }
  tVGRhythmGenerator* RhythmGenerator() const { return fVGRhythmGenerator.get(); }
  uint32_t HashOfLastVoice() const { return fHashOfLastVoice; }

protected:
  tScoreLibExSetup* ScoreLibSetup() const;
  // The rhythm setup when the exercise has one (the melody setups have none).
  tRhythmExSetup* RhythmSetup() const;
  bool IsScoreLibrarySource() const;
  // Stem direction 0, percussion line on the voice's stave, clap profile, percussive notes.
  static void MakePercussive(tVoiceStaff& aVoice, tVoiceListStaff& aVoiceList);

private:
  std::unique_ptr<tVGMelodyScoreLib> fVGMelodyScoreLib;
  std::unique_ptr<tVGRhythmGenerator> fVGRhythmGenerator;
  uint32_t fHashOfLastVoice = 0;
};

enum class tRhythmChangeType : uint8_t { rcRemove, rcInsert, rcDivide };
KV_ENUM_LAST(tRhythmChangeType, rcDivide)

struct tRhythmChange
{
  int32_t NoteIndex = 0;
  tRhythmChangeType ChangeType = tRhythmChangeType::rcRemove;
};

class tRhythmChangeList
{
public:
  void Clear() { fItems.clear(); }
  int Count() const { return int(fItems.size()); }
  const tRhythmChange& Items(int aIndex) const { return fItems[size_t(aIndex)]; }
  void Add(const tRhythmChange& aChange) { fItems.push_back(aChange); }
  void Delete(int aIndex) { fItems.erase(fItems.begin() + aIndex); }
  // Ascending note index (changes of one index keep their order).
  void Sort();
  auto begin() const { return fItems.begin(); }
  auto end() const { return fItems.end(); }

private:
  std::vector<tRhythmChange> fItems;
};

// Note indexes 0..255.
using tSetOfByte = std::bitset<256>;

// Rhythm error detection: the question voice is the rhythm with up to MaxChanges changes (a
// note made a rest, a rest made a note, a note divided in two), never two at neighbouring notes.
class tVGRhythmCorrection : public tVGRhythm
{
public:
  // aVoice takes the rhythm as written; the first question voice of the list gets the changed
  // version (on a second percussion stave in example mode).
  void GenerateQuestion(tVoiceStaff* aVoice, tVoiceListStaff& aVoiceList) override;
  using tVGRhythm::GenerateQuestion;

  // The note indexes of the chosen changes of the current mode.
  tSetOfByte GetChangeIndexSet() const;
  const tRhythmChangeList& ChosenChanges() const { return fChosenChanges[fExampleMode ? 1 : 0]; }
  const tRhythmChangeList& PossibleChanges(tRhythmChangeType aType) const { return fPossibleChanges[aType]; }

  // Collects every possible change of the source for the shortest value aShortest; only
  // divisions when aOnlyDivisions. Public so the candidate rules are testable alone.
  void CollectChanges(const tVoiceStaff& aSource, tNoteValue aShortest, bool aOnlyDivisions);
  // Draws changes from the collected candidates into the chosen list of the current mode.
  void ChooseChanges(int aMaxChanges);
  // Writes the source into the target with the chosen changes.
  void ApplyChanges(const tVoiceStaff& aSource, tVoiceStaff& aTarget) const;
  // Collects (with shorter values, then without the source's ties when the setup allows ties),
  // chooses up to MaxChanges changes and writes the target; with none possible an alert is shown
  // and the target gets the source unchanged.
  void MakeChanges(tVoiceStaff& aSource, tVoiceStaff& aTarget, tVoiceListStaff& aVoiceList);

private:
  bool HasCandidates() const;

  tEnumArray<tRhythmChangeType, tRhythmChangeList> fPossibleChanges;
  std::array<tRhythmChangeList, 2> fChosenChanges;
};
