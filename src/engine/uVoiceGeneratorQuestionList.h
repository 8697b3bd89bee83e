#pragma once
// The question-list generator of the identification exercises (intervals, interval singing,
// chords, inversions, scales, progressions): it builds the bag of possible questions (checked
// items times enabled play types), draws from it so that every item comes up evenly, chooses a
// key and a root tone that fit the tone range and the root-tone rule of the setup, writes the
// question's notes with correct spelling and fills the multiple-choice options with the notes
// of every checked item, transposed to the current question.
//
// The note height is the MIDI tone that takes the place of relative tone 0 of an item (the
// definition's middle C); the item's relative tones are added to it.

#include "engine/uDefinedTones.h"
#include "engine/uVoiceGenerators.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class tKey;
class tVoiceListQuestion;

class tVGQuestionList : public tVGChordExSetup
{
public:
  tVGQuestionList();
  ~tVGQuestionList() override;

  void GenerateQuestion(tVoiceStaff* aVoice, tVoiceListStaff& aVoiceList) override;
  using tVGPitchExSetup::GenerateQuestion;
  // The chord setup, then the working copy of its tone definitions and the root-tone rule.
  void SetExerciseSetup(tExSetupBase* aExSetup) override;
  void Reset() override;

  // A new bag entry for the current question (after a wrong answer with adaptive questions).
  void PutQuestionBackInSelectionSet();
  // With aRebuild the options are made anew and grouped; without, the existing ones refreshed.
  void UpdateMultipleChoice(tVoiceListQuestion& aVoiceList, bool aRebuild);
  QString GetQuestionName(const tVoiceStaff* aQuestionVoice, bool aAllowRootTone, bool aUseAccidentalSymbols) const;
  static bool GetQuestionIsDescending(const tVoiceStaff* aVoice);
  // The reversal rule applied to the selected question voice (sets play choice and order too).
  bool GetQuestionReversed(tVoiceListQuestion& aVoicelist);
  int GetChordRootOffset(const tDefinedTonesData* aChordDef, bool aDescending) const;
  // Writes the tones of the item's variant into the voice (cleared first), top-down when reversed.
  void GetChordTones(tVoiceStaff* aDestVoice, const tDefinedTonesData* aChordDef, int aChordVariant, int aNoteHeight,
                     int aNotationStepOffset, bool aQuestionReversed) const;

  // Appends the entries of one fill of the bag.
  void AddQuestionSelections();
  // Draws the next item and play type from the bag.
  void GetNewQuestionChordID(int& aQuestionChordID, tPlayMethodFileV6& aPlayType);
  // The adjusted range of note heights for a variant and a tone range.
  void GetAdjustedToneRange(const tChordDefinitionBase& aVariant, tPitchRangeFileV6 aToneRange, int& aLow,
                            int& aHigh) const;
  // The accepted pitch classes of the note height (bit n: pitch class n).
  uint16_t GetAcceptedSteps(tChordRootOptions aChordRootSelection, const tKey& aKey) const;
  uint16_t GetNextAcceptedSteps(int aRootOffset);

  tDefinedTonesDataList& DefinedChords() const { return *fDefinedChords; }
  tQuestionItemList& QuestionSelectionSet() const { return *fQuestionSelectionSet; }
  bool LooseDistribution() const { return fLooseDistribution; }
  void SetLooseDistribution(bool aValue) { fLooseDistribution = aValue; }
  tChordRootOptions ChordRootSelection() const { return fChordRootSelection; }
  bool TonesAreChords() const { return fTonesAreChords; }
  const std::vector<uint8_t>& PossibleRootTones() const { return fPossibleRootTones; }
  int PossibleRootToneCount() const { return int(fPossibleRootTones.size()); }
  int DefinedChordRootOffset() const { return fDefinedChordRootOffset; }
  int QuestionChordID() const { return fQuestionChordID; }
  int QuestionChordVariant() const { return fQuestionChordVariant; }
  tPlayMethodFileV6 QuestionPlaytype() const { return fQuestionPlaytype; }
  tDefinedTonesData* QuestionChord() const { return fQuestionChord; }
  int RootToneIndex() const { return fRootToneIndex; }
  int NoteHeight() const { return fNoteHeight; }
  int NotationStepOffset() const { return fNotationStepOffset; }
  bool QuestionReversed() const { return fQuestionReversed; }

private:
  void CleanStaves(tVoiceListStaff& aVoiceList) const;
  int ChooseVariant() const;
  bool MakePossibleRootToneList(tVoiceListStaff& aVoiceList);
  bool IsQuestionReversed(tVoiceListStaff& aVoiceList, const tVoiceStaff* aVoice) const;
  void UpdateMultipleChoiceOption(tVoiceListQuestion& aVoiceList, int aPosition, int aChordID);
  void AddMultipleChoiceContent(tVoiceListQuestion& aVoiceList, const tDefinedTonesData& aItem,
                                tVoiceStaff& aVoice) const;
  const tChordDefinitionBase* QuestionVariant() const;

  std::unique_ptr<tDefinedTonesDataList> fDefinedChords;
  tChordRootOptions fChordRootSelection = tChordRootOptions::crAllTones;
  bool fTonesAreChords = false;
  std::unique_ptr<tQuestionItemList> fQuestionSelectionSet;
  bool fLooseDistribution = false;
  // The candidates of the current question; never more than the adjusted range spans.
  std::vector<uint8_t> fPossibleRootTones;
  int32_t fDefinedChordRootOffset = 0;
  int32_t fQuestionChordID = -1;
  int32_t fQuestionChordVariant = 0;
  tPlayMethodFileV6 fQuestionPlaytype = tPlayMethodFileV6::pcHarmonic;
  tDefinedTonesData* fQuestionChord = nullptr;
  int32_t fRootToneIndex = -1;
  int32_t fNoteHeight = 60;
  int32_t fNotationStepOffset = 0;
  bool fQuestionReversed = false;
};
