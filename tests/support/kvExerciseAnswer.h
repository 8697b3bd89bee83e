#pragma once
// Giving an exercise on the exercise screen a right or a wrong answer, as a user would: the
// answer choice to click, or the question's notes entered on the staff. Shared by the tests that
// look at the exercise screen's staff and by the screen tour (header only; include it only where
// the program's app area is linked).

#include "app/foExerciseContents.h"
#include "engine/uVoiceGeneratorQuestionList.h"
#include "exercises/uExcBase.h"
#include "exercises/uExcChords.h"
#include "input/uInstButtons.h"
#include "score/uVoiceEditable.h"
#include "theory/uNote.h"

#include <cstddef>
#include <vector>

namespace kvExerciseAnswer {

// The answer choices aScreen offers now: shown, enabled and standing for an answer.
inline std::vector<tCtrlSkinBtnMultipleChoice*> Choices(const tExerciseContentsForm& aScreen)
{
  std::vector<tCtrlSkinBtnMultipleChoice*> choices;
  for (tCtrlSkinBtnFramed* button : aScreen.MultipleChoice->ButtonList())
    if (auto* choice = dynamic_cast<tCtrlSkinBtnMultipleChoice*>(button);
        choice && choice->isVisible() && choice->isEnabled() && choice->MultipleChoiceOption())
      choices.push_back(choice);
  return choices;
}

// The choice to click for a right (or a wrong) answer: where the exercise names the question's
// choice, that one (or the first other); otherwise one taken by turns, aTurn counting the tries
// and clicks so far, so that repeated tries come to every choice. aChoices is not empty.
inline tCtrlSkinBtnMultipleChoice* ChoiceFor(const std::vector<tCtrlSkinBtnMultipleChoice*>& aChoices,
                                             const tExcBase& aExercise, bool aRight, int aTurn)
{
  int known = -1;
  if (auto* list = dynamic_cast<const tExcQuestionList*>(&aExercise); list && list->VGQuestionList())
    known = list->VGQuestionList()->QuestionChordID();
  if (known >= 0)
    for (tCtrlSkinBtnMultipleChoice* choice : aChoices)
      if ((choice->GetChoiceID() == known) == aRight)
        return choice;
  return aChoices[size_t((aTurn + (aRight ? 0 : 1)) % int(aChoices.size()))];
}

// A right answer entered on the staff: the question's notes copied into the answer voice aEdit,
// and the instruments redrawn. The question's voice; null (nothing copied) when there is none.
inline tVoiceStaff* CopyQuestionIntoAnswer(tExcBase& aExercise, tVoiceEdit& aEdit)
{
  tVoiceStaff* question = aExercise.GetQuestionVoice(&aEdit);
  if (!question)
    return nullptr;
  aEdit.Clear();
  for (int n = 0; n < question->Count(); ++n)
    aEdit.InsertNoteAtIndex(aEdit.Count(), tNote::CreateFrom(*question->Items(n)).release());
  if (aEdit.Count() != question->Count()) {
    // A rhythm answer fills its bars with rests when cleared: the notes replace them.
    aEdit.tNoteList::Clear();
    for (int n = 0; n < question->Count(); ++n)
      aEdit.tNoteList::Add(tNote::CreateFrom(*question->Items(n)).release());
  }
  aExercise.RefreshInstruments(false);
  return question;
}

}  // namespace kvExerciseAnswer
