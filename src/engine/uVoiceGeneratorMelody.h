#pragma once
// Melodies for melodic dictation, melody reading and melody imitation: a passage of the score
// library or a generated melody. The generated melody gets its rhythm first (a generated rhythm
// or whole notes without time), then its pitches by a weighted random walk over the steps of a
// scale (optionally over the chords of a progression) within the tone range, the largest
// interval and the ambitus of the setup, with the rules for its first or last tone.

#include "engine/uVoiceGenerators.h"
#include "theory/uNote.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class tMelodyExSetup;
class tRhythmExSetup;
class tVGRhythmGenerator;

// Steps -18..18 of one chord's scale table.
constexpr int cMelodyStepLow = -18;
constexpr int cMelodyStepHigh = 18;
constexpr int cMelodyStepCount = cMelodyStepHigh - cMelodyStepLow + 1;
constexpr int cMelodyChordCount = 6;
// The candidate list holds at most this many entries.
constexpr int cMaxPossibleSteps = 99;

class tVGMelodyGenerator : public tVGRandomGenerator
{
public:
  tVGMelodyGenerator();
  ~tVGMelodyGenerator() override;

  void SetExampleMode(bool aValue) override;
  void GenerateQuestion(tVoiceStaff* aVoice, tVoiceListStaff& aVoiceList) override;
  // The event's voice is added to the list (unless the event did) and filled.
  void GenerateQuestion(tVoiceListStaff& aVoiceList, const tCreateQuestionVoiceEvent& aOnCreateQuestionVoice) override;
  // The setup must be a melody setup.
  void SetExerciseSetup(tExSetupBase* aExSetup) override;

  // The rhythm generator's bar count, -1 without one.
  int32_t BarCount() const;

  // A largest interval or ambitus as diatonic steps (1..14, 0 for no limit) in semitones.
  static int DiatonicStepsToSemiTones(int aSteps);

  // What the last melody was made with (for tests and the developer display).
  int32_t MaxIntervalSemiTones() const { return fMaxIntervalSemiTones; }
  int32_t MaxAmbitSemiTones() const { return fMaxAmbitSemiTones; }
  int32_t ChordsInProgression() const { return fChordsInProgression; }
  bool GeneratedBackwards() const { return fGeneratedBackwards; }
  bool IsChromatic() const { return fIsChromatic; }
  const tSimplePitchNote& ScaleNotes(int aChord, int aStep) const
  {
    return fScaleNotes[size_t(aChord)][size_t(aStep - cMelodyStepLow)];
  }
  tVGRhythmGenerator* RhythmGenerator() const { return fRhythmGenerator.get(); }

private:
  void GenerateRhythm(tVoiceStaff& aVoice, tVoiceListStaff& aVoiceList);
  bool GeneratePitchTones(tVoiceStaff& aVoice, tVoiceListStaff& aVoiceList);
  void AssignChords(tVoiceStaff& aVoice, tVoiceListStaff& aVoiceList, tChordDefinitionStatic& aProgression);
  int ChooseRootTone(tVoiceListStaff& aVoiceList) const;
  // The scale's tones; aDroppedOctave tells whether a closing octave was dropped.
  std::vector<tBasicNote> GetScaleDefinition(tVoiceListStaff& aVoiceList, const tChordDefinitionStatic& aProgression,
                                             bool& aDroppedOctave) const;
  void BuildScaleNotes(const std::vector<tBasicNote>& aScale, int aStartTone, const tChordDefinitionStatic& aProgression,
                       const tVoiceListStaff& aVoiceList);
  // The first step placed (-100 when none fits).
  int ChooseFirstStep(int aChord, int aScaleToneCount, bool aDroppedOctave, bool aOneNote) const;
  void AddPossibleNewStep(int aStep, double aWeight);

  const tMelodyExSetup* fMeloExSetup = nullptr;
  tPitchRangeFileV6 fToneRangeLimits{};
  int32_t fMaxIntervalSemiTones = 24;
  int32_t fMaxAmbitSemiTones = 24;
  int32_t fChordsInProgression = 1;
  bool fGeneratedBackwards = false;
  bool fIsChromatic = false;
  std::array<std::array<tSimplePitchNote, cMelodyStepCount>, cMelodyChordCount> fScaleNotes{};
  std::vector<int32_t> fPossibleSteps;
  int32_t fLowestMelodyTone = -1;
  int32_t fHighestMelodyTone = -1;
  tNote* fNoteCurrent = nullptr;
  tNote* fNotePrevious = nullptr;
  std::unique_ptr<tVGRhythmGenerator> fRhythmGenerator;
  // The rhythm setup the rhythm generator was given last (it keeps a pointer to it).
  std::unique_ptr<tRhythmExSetup> fRhythmSetup;
  bool fBufferAlertShown = false;
};

// The generator of the melody exercises.
class tVGMelody : public tVGPitchExSetup
{
public:
  tVGMelody();
  ~tVGMelody() override;

  void SetExampleMode(bool aValue) override;
  void GenerateQuestion(tVoiceStaff* aVoice, tVoiceListStaff& aVoiceList) override;
  void GenerateQuestion(tVoiceListStaff& aVoiceList, const tCreateQuestionVoiceEvent& aOnCreateQuestionVoice) override;
  void SetExerciseSetup(tExSetupBase* aExSetup) override;
  void Reset() override;
  int GetTempo() override;
  bool TempoChanged() override;
  // A melody transposed by its own key (or not at all) keeps the list's key: only the tonic type
  // is applied.
  void ChooseKey(tVoiceListStaff& aVoiceList) override;

  int32_t BarCount() const;
  tNoteValue ShortestNoteValue() const;
  tVGMelodyScoreLib* ScoreLibGenerator() const { return fVGMelodyScoreLib.get(); }
  tVGMelodyGenerator* MelodyGenerator() const { return fVGMelodyGenerator.get(); }
  uint32_t HashOfLastVoice() const { return fHashOfLastVoice_; }

private:
  tMelodyExSetup* MelodySetup() const;
  bool IsScoreLibrarySource() const;

  std::unique_ptr<tVGMelodyScoreLib> fVGMelodyScoreLib;
  std::unique_ptr<tVGMelodyGenerator> fVGMelodyGenerator;
  uint32_t fHashOfLastVoice_ = 0;
};
