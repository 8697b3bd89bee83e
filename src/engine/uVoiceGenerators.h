#pragma once
// Question generators: each exercise owns one, hands it its exercise setup and asks it to fill
// the question voice of its voice list for every new question.
//
// tBasicVoiceGenerator is the root (update bracket, MIDI instruments from the setup, tempo
// queries); tVGPitchExSetup chooses the key of each question from the keys the setup allows;
// tVGRandomGenerator avoids asking the same question twice in a row; tVGItemSelection draws
// item indexes from a bag so that every item comes once before any comes again;
// tVGChordExSetup keeps a chord setup and its enabled play types. All draws use the program's
// one random generator (OSRandom).

#include "engine/uExcBaseAxs.h"
#include "setup/uExSetup.h"
#include "theory/uExSetupDataV6.h"
#include "theory/uNote_ChordDef.h"

#include <array>
#include <cstdint>
#include <vector>

class tVoiceListQuestion;
class tVoiceListStaff;
class tVoiceStaff;

// The two answer buttons of a comparison.
enum class tOptionIndex : uint8_t { biNone, biButtonA, biButtonB };

class tBasicVoiceGenerator
{
public:
  tBasicVoiceGenerator() = default;
  virtual ~tBasicVoiceGenerator() = default;
  tBasicVoiceGenerator(const tBasicVoiceGenerator&) = delete;
  tBasicVoiceGenerator& operator=(const tBasicVoiceGenerator&) = delete;

  bool ExampleMode() const { return fExampleMode; }
  virtual void SetExampleMode(bool aValue) { fExampleMode = aValue; }
  // Fills the given question voice.
  virtual void GenerateQuestion(tVoiceStaff* aVoice, tVoiceListStaff& aVoiceList) = 0;
  // Creates the question voices through the event and fills them.
  virtual void GenerateQuestion(tVoiceListStaff& aVoiceList,
                                const tCreateQuestionVoiceEvent& aOnCreateQuestionVoice) = 0;
  // For a pitch setup with an instrument override (0 or more): every pitched voice takes the
  // accompaniment's program (accompaniment voices) or the evaluated voice's (the others).
  virtual void ApplyMidiInstruments(tVoiceListStaff& aVoiceList);
  // Stores the setup (not owned).
  virtual void SetExerciseSetup(tExSetupBase* aExSetup) { fExerciseSetup = aExSetup; }
  // Forgets earlier questions.
  virtual void Reset() {}
  // GenerateQuestion through the event, then ApplyMidiInstruments, in one update bracket.
  virtual void GenerateNew(tVoiceListStaff& aVoiceList, const tCreateQuestionVoiceEvent& aOnCreateQuestionVoice);
  virtual bool HasTempo() const;
  // 120, reported: generators with their own tempo override it.
  virtual int GetTempo();
  virtual bool TempoChanged();

  // GenerateQuestion into a voice the exercise already has, then ApplyMidiInstruments, in one
  // update bracket.
  void GenerateNew(tVoiceStaff* aVoice, tVoiceListStaff& aVoiceList);
  tExSetupBase* ExerciseSetup() const { return fExerciseSetup; }

protected:
  bool fExampleMode = false;
  tExSetupBase* fExerciseSetup = nullptr;
};

// Key choice for pitch exercises.
class tVGPitchExSetup : public tBasicVoiceGenerator
{
public:
  void GenerateQuestion(tVoiceStaff* aVoice, tVoiceListStaff& aVoiceList) override;
  void GenerateQuestion(tVoiceListStaff& aVoiceList, const tCreateQuestionVoiceEvent& aOnCreateQuestionVoice) override;
  // Rebuilds the allowed keys (-6..5) and the cycle; a different setup object restarts both
  // cycle positions.
  void SetExerciseSetup(tExSetupBase* aExSetup) override;
  void Reset() override;
  // Sets the key of the voice list for the next question. Without any allowed key in -6..5 the
  // signature stays 0.
  virtual void ChooseKey(tVoiceListStaff& aVoiceList);
  virtual void ApplyTonicType(tVoiceListStaff& aVoiceList);

  int KeySignsCount() const { return fKeySignsCount; }
  int KeySigns(int aIndex) const { return fKeySigns[size_t(aIndex)]; }
  tKeySignCycleFileV6 KeySignSelectType() const { return fKeySignSelectType; }
  int LastKeySignIndex() const { return fLastKeySignIndex[fExampleMode ? 1 : 0]; }
  bool IsFirstQuestion() const { return fIsFirstQuestion; }

protected:
  tPitchExSetup* PitchExSetup() const;
  // The cycle position of the current mode.
  int& CurrentKeySignIndex() { return fLastKeySignIndex[fExampleMode ? 1 : 0]; }

  std::array<int32_t, 13> fKeySigns{};
  int32_t fKeySignsCount = 0;
  tKeySignCycleFileV6 fKeySignSelectType = tKeySignCycleFileV6::ksRandom;
  std::array<int32_t, 2> fLastKeySignIndex{};
  bool fIsFirstQuestion = true;
  const tExSetupBase* fKeySetup = nullptr;
};

// Never the same question twice in a row (by the hash of the first question voice).
class tVGRandomGenerator : public tBasicVoiceGenerator
{
public:
  // Up to two attempts; the second is made only when the first repeats the previous question.
  void GenerateNew(tVoiceListStaff& aVoiceList, const tCreateQuestionVoiceEvent& aOnCreateQuestionVoice) override;
  using tBasicVoiceGenerator::GenerateNew;
  uint32_t HashOfLastVoice() const { return fHashOfLastVoice; }

protected:
  uint32_t fHashOfLastVoice = 0;
};

// A bag of item indexes 0..n-1.
class tVGItemSelection : public tBasicVoiceGenerator
{
public:
  void Reset() override;
  void SetItemCount(int aCount);
  // The next index: drawn from the bag (aRandom) or in order; the bag refills when empty.
  int GetScoreIndex(bool aRandom);
  int PickRandomQuestionSelection();
  // Appends every index aMultipleTimes times (only 1 is supported).
  void FillSelection(int aMultipleTimes);
  int ItemCount() const { return fItemCount; }
  int QuestionSelectionCount() const { return fQuestionSelectionCount; }

protected:
  int32_t fItemCount = 0;
  std::vector<int32_t> fQuestionSelectionSet;
  int32_t fQuestionSelectionCount = 0;
};

using tPlayChoices = std::vector<tPlayMethodFileV6>;

// A chord setup with its enabled play types (parent of the question-list and the interval
// comparison generators).
class tVGChordExSetup : public tVGPitchExSetup
{
public:
  // The root's instruments, then the staves' contents and clefs for the setup's tone range.
  void ApplyMidiInstruments(tVoiceListStaff& aVoiceList) override;
  // Raises the assertion for a setup that is not a chord setup.
  void SetExerciseSetup(tExSetupBase* aExSetup) override;
  // A uniform pick among the enabled play types.
  tPlayMethodFileV6 GetRandomPlayType() const;

  tChordExSetup* ChordExSetup() const { return fChordExSetup; }
  const tPlayChoices& PlayTypes() const { return fPlayTypes; }

protected:
  tChordExSetup* fChordExSetup = nullptr;
  tPlayChoices fPlayTypes;
};

// Two intervals played one after the other: which one is larger?
class tVGIntervalComparison : public tVGChordExSetup
{
public:
  tVGIntervalComparison();

  // Needs at least two checked intervals: with fewer the question is refused with an alert and
  // the voice keeps what it had.
  void GenerateQuestion(tVoiceStaff* aVoice, tVoiceListStaff& aVoiceList) override;
  using tVGPitchExSetup::GenerateQuestion;
  // The parent's step, then the checked intervals' tones relative to middle C.
  void SetExerciseSetup(tExSetupBase* aExSetup) override;
  // Fills the two options A and B from the question voice.
  void UpdateMultipleChoice(tVoiceListQuestion& aVoiceList, bool aShowIntervalNames);
  // The shift that moves an interval (its lowest and highest relative tones) towards 21..108.
  static int GetOctaveShift(int aLow, int aHigh, int aLowestTone, int aHighestTone);

  int QuestionChord1ID() const { return fQuestionChord1Index; }
  int QuestionChord2ID() const { return fQuestionChord2Index; }
  tChordDefinitionStatic QuestionChord1() const;
  tChordDefinitionStatic QuestionChord2() const;
  tOptionIndex LargestInterval() const { return fLargestInterval; }
  int LastNoteHeight1() const { return fLastNoteHeight1; }
  int LastNoteHeight2() const { return fLastNoteHeight2; }
  const std::vector<tChordDefinitionStatic>& DefinedChords() const { return fDefinedChords; }

private:
  void PickTwoIntervals();
  void AddInterval(tVoiceStaff& aVoice, const tChordDefinitionStatic& aInterval, int aLowerTone) const;

  int32_t fQuestionChord1Index = -1;
  int32_t fQuestionChord2Index = -1;
  int32_t fLastNoteHeight1 = 0;
  int32_t fLastNoteHeight2 = 0;
  tOptionIndex fLargestInterval = tOptionIndex::biNone;
  // One entry per checked interval (at most 37), in checked order.
  std::vector<tChordDefinitionStatic> fDefinedChords;
};

class tLessonScoreReference;
class tScoreLibExSetup;

// Questions from the score library: one lesson score reference per question, its passage copied
// into the exercise's voice list with the voices' roles, visibility and staves, set in the
// score's key and time and transposed into the setup's tone range. The bag holds reference
// indexes. Questions and examples keep their own current reference, previous tempo and chord
// flag.
class tVGMelodyScoreLib : public tVGItemSelection
{
public:
  // The passage's evaluation voice goes into aVoice; the other included voices are added.
  void GenerateQuestion(tVoiceStaff* aVoice, tVoiceListStaff& aVoiceList) override;
  // Every evaluated voice gets a question voice made by the event; the other included voices
  // are added.
  void GenerateQuestion(tVoiceListStaff& aVoiceList, const tCreateQuestionVoiceEvent& aOnCreateQuestionVoice) override;
  // Stores the setup (a score-library setup; others are reported and give no references),
  // forgets both current references and sizes the bag to the references.
  void SetExerciseSetup(tExSetupBase* aExSetup) override;
  // Empties the bag and forgets the previous tempos.
  void Reset() override;
  // The current score's tempo for question tempos, else the setup's fixed tempo.
  int GetTempo() override;
  bool TempoChanged() override;

  // The reference of the current mode (nullptr before the first question); reported when the
  // setup or the reference is not intact.
  tLessonScoreReference* GetCurrentScoreRef() const;
  tLessonScoreReference* CurrentScoreRef() const { return GetCurrentScoreRef(); }
  bool EvaluatedVoiceIsChords() const { return fEvaluatedVoiceIsChords[Mode()]; }
  // The passage's bars (the score's for a whole-score passage); 1 without a score.
  int BarCount() const;
  // The notes of the score's evaluation voice; 1 without a score.
  int NumTonesToEvaluate() const;
  bool CurrentScoreHasRhythm() const;
  // The shortest note value of the current score (when asked from the score), else nvQuarter.
  tNoteValue ShortestNoteValue(bool aFromScore) const;

  // The shifts (base plus whole octaves from -84 to +84) that keep tones aLowest..aHighest,
  // moved by aBase, inside aRangeLow..aRangeHigh; when none does, the single shift that misses
  // the range by the least (60 when there is none at all).
  static std::vector<int> GetPossibleTranspositions(int aHighest, int aLowest, int aRangeLow, int aRangeHigh,
                                                    int aBase);
  // The distance from one scale root to another, within -6..6.
  static int TransposeBase(int aFromRoot, int aToRoot);

private:
  int Mode() const { return fExampleMode ? 1 : 0; }
  tScoreLibExSetup* ScoreLibSetup() const;
  // Steps 1 to 5 of both forms: the new current reference, or nullptr when no question is made.
  tLessonScoreReference* ChooseScoreRef(bool aForGivenVoice);
  // The passage copied: transposition, staves, clefs and attack offsets.
  void CompleteQuestion(tLessonScoreReference& aScoreRef, tVoiceListStaff& aVoiceList, tVoiceStaff* aQuestionVoice,
                        tVoiceStaff* aChordAnswerLeadSheet, bool aChords, bool aGivenVoice,
                        std::vector<tVoiceStaff*>& aUpdating);
  std::array<tLessonScoreReference*, 2> fCurrentScoreRef{};
  std::array<int32_t, 2> fPreviousScoreTempo{};
  std::array<bool, 2> fEvaluatedVoiceIsChords{};
};
