/*
 * Declares the interval-comparison exercise, a tExcBase subclass that overrides the base exercise
 * hooks and adds helpers for the multiple-choice options and for playing the question or one
 * option. The constructor is protected and tExcBase is a friend, so instances are made through
 * tExcBase, as tExcBase::Create<T>() does in the kinds table. The object keeps the user's chosen
 * option and two typed pointers to its question generator and answer evaluator.
 */
#pragma once
// Interval comparison: two intervals are played one after the other and the user tells which is
// the larger one on two multiple-choice buttons "A" and "B"; control buttons 2 and 3 replay
// interval A or B alone.

#include "engine/uVoiceGenerators.h"
#include "exercises/uExcBase.h"

#include <memory>

class tAEIntervalComparison;
class tChordExSetup;
class tVGIntervalComparison;

class tExcIntervalComparison : public tExcBase
{
public:
  void ManagerEvent(QObject* aSender, tManagerEvent aEvent, tInstData aDataObject, int aDataInteger) override;
  void InstrumentManagerAssigned() override;
  void InitControlButtonTexts() override;
  void DoPrepareExercise() override;
  std::unique_ptr<tVoiceListQuestion> CreateVoicelist() override;
  void ConfigAVoicelist(tVoiceListQuestion* aVoiceList) override;
  void UpdateInfoText() override;
  void UpdateTimeLimitText() override;
  void SetShowAnswer(bool aValue) override;
  void AutoNewQuestionTimerTimer(tExcTimer* aSender) override;
  void UpdateExerciseFromExSetup() override;
  void UpdateGUIfromExSetup() override;
  void ResetExercise() override;
  void NewQuestion() override;
  void MakeQuestion() override;
  void MakeExample(tVoiceListQuestion* aVoicelist, int aSelectedIndex) override;
  void RepeatQuestion() override;
  void Button2Function() override;
  void Button3Function() override;
  void EvaluateAnswer() override;
  void StopQuestion(bool aStoppedByUser, bool aEndOfPlayback) override;

  void UpdateMultipleChoice(bool aShowIntervalNames);
  void UpdateChoiceMarks();
  void PlayQuestion();
  void PlayOption(tOptionIndex aOption);
  bool IsOptionButtonEnabled(tOptionIndex aOption) const;

  tChordExSetup* ExerciseSetupChord() const;
  tOptionIndex UserAnswerOption() const { return fUserAnswerOption; }
  tVGIntervalComparison* VGIntvComp() const { return fVGIntvComp; }

protected:
  friend class tExcBase;
  tExcIntervalComparison();

private:
  // No option has been chosen until the user answers, so this starts at biNone.
  tOptionIndex fUserAnswerOption = tOptionIndex::biNone;
  // The typed views of the generator and evaluator. They are null until assigned elsewhere in the
  // class's code, so callers check them before use.
  tVGIntervalComparison* fVGIntvComp = nullptr;
  tAEIntervalComparison* fAEIntvComp = nullptr;
};
