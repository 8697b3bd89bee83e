#pragma once
// The question progress strip of the exercise screen: one coloured cell per question of the
// lesson, showing the open questions, the current one and how each answered question went.

#include "controls/uCtrlBase.h"

#include <vector>

enum class tQuestionProgressState : uint8_t { qpsNotAnswered, wpsAnswered, qpsCorrect, qpsAlmostCorrect, qpsWrong };
KV_ENUM_LAST(tQuestionProgressState, qpsWrong)

class tCtrlQuestionProgress : public tCtrlDoubleBuffer
{
  Q_OBJECT
public:
  explicit tCtrlQuestionProgress(QWidget* aOwner = nullptr);

  // The lesson's questions; the cells are these plus the certain supplemental questions.
  void SetFixedCount(int aCount);
  // Supplemental questions that will certainly be asked; the number of cells stays.
  void SetSupplementalCount(int aCount);
  void ResetProgress();
  // The current cell's state by the exercise's result tag: 1 almost correct, 2 correct, 3 answered
  // without evaluation, anything else wrong.
  void SetQuestionResult(int aResultTag);

  int CurrentQuestion() const { return fCurrentQuestion; }
  // A question at or beyond the last cell grows the strip to that index plus 5 cells.
  void SetCurrentQuestion(int aValue);
  bool IsSmallSize() const { return fIsSmallSize; }
  // True makes the strip 7 high.
  void SetIsSmallSize(bool aValue);

  int QuestionCount() const { return fQuestionCount; }
  int TotalQuestionCount() const { return fTotalQuestionCount; }
  int CertainSupplementalQuestions() const { return fCertainSupplementalQuestions; }
  tQuestionProgressState QuestionState(int aIndex) const { return fQuestionState.at(size_t(aIndex)); }

  // The rectangle of a cell in target units (for the painter and tests).
  QRectF CellRect(int aIndex) const;

protected:
  void InternalPaint(QPainter& aCanvas) override;

private:
  int fCurrentQuestion = -1;
  int fQuestionCount = 0;
  int fTotalQuestionCount = 0;
  int fCertainSupplementalQuestions = 0;
  std::vector<tQuestionProgressState> fQuestionState;
  bool fIsSmallSize = false;
};
