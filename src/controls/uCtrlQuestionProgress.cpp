/*
 * Draws a strip of rounded cells, one per question: the fixed questions first, then the certain
 * supplemental ones, each coloured by its entry in fQuestionState, with the current cell framed in
 * white. SetFixedCount sizes the strip and the state vector and clears the progress;
 * SetCurrentQuestion moves the marker and grows the strip when it runs past the end;
 * SetQuestionResult writes the current cell's state. Each change repaints the whole strip, and
 * InternalPaint places the cells through CellRect.
 */
#include "controls/uCtrlQuestionProgress.h"

#include "foundation/uBaseUtils.h"
#include "foundation/uOSDialogs.h"

#include <QPainter>

#include <algorithm>
#include <stdexcept>

tCtrlQuestionProgress::tCtrlQuestionProgress(QWidget* aOwner) : tCtrlDoubleBuffer(aOwner)
{
  setFocusPolicy(Qt::NoFocus);
  SetDoubleBufferEnabled(true);
}

void tCtrlQuestionProgress::SetFixedCount(int aCount)
{
  // A zero or negative count is reported but still applied.
  if (aCount <= 0)
    kvWarnInternal(OSFormat(QStringLiteral("tCtrlQuestionProgress.SetFixedCount: aCount:%d"), {aCount}));
  // A negative count has no cells.
  fQuestionCount = std::max(0, aCount);
  // The total uses the supplemental count stored so far: fixed 10 with supplemental 2 gives 12
  // cells. SetSupplementalCount alone never resizes, so extra cells appear only at the next
  // SetFixedCount.
  fTotalQuestionCount = fQuestionCount + fCertainSupplementalQuestions;
  fQuestionState.assign(size_t(fTotalQuestionCount), tQuestionProgressState::qpsNotAnswered);
  ResetProgress();
}

void tCtrlQuestionProgress::SetSupplementalCount(int aCount)
{
  // Only stored and repainted; the state vector keeps its size, though the painter uses this count
  // to colour open cells past the fixed ones.
  fCertainSupplementalQuestions = std::max(0, aCount);
  FullRepaint();
}

void tCtrlQuestionProgress::ResetProgress()
{
  std::fill(fQuestionState.begin(), fQuestionState.end(), tQuestionProgressState::qpsNotAnswered);
  // -1 means no cell is marked as current.
  fCurrentQuestion = -1;
  FullRepaint();
}

void tCtrlQuestionProgress::SetCurrentQuestion(int aValue)
{
  // Past the end both counts become the index plus 5, so supplemental cells turn into fixed ones:
  // with 12 cells, index 12 grows the strip to 17. Resize keeps the states already set. Only
  // losing supplemental cells this way is reported.
  if (aValue >= fTotalQuestionCount) {
    if (fTotalQuestionCount != fQuestionCount)
      kvWarnInternal(
          OSFormat(QStringLiteral("tCtrlQuestionProgress.SetCurrentQuestion: fQuestionCount:%d fTotalQuestionCount:%d"),
                   {fQuestionCount, fTotalQuestionCount}));
    fQuestionCount = aValue + 5;
    fTotalQuestionCount = aValue + 5;
    fQuestionState.resize(size_t(fTotalQuestionCount), tQuestionProgressState::qpsNotAnswered);
  }
  // Below -1 means no current question as well.
  fCurrentQuestion = std::max(-1, aValue);
  FullRepaint();
}

void tCtrlQuestionProgress::SetQuestionResult(int aResultTag)
{
  // Without a valid current question the result is dropped, but the strip is still repainted.
  if (fCurrentQuestion >= 0 && fCurrentQuestion < int(fQuestionState.size())) {
    tQuestionProgressState state;
    switch (aResultTag) {
      case 1: state = tQuestionProgressState::qpsAlmostCorrect; break;
      case 2: state = tQuestionProgressState::qpsCorrect; break;
      case 3: state = tQuestionProgressState::wpsAnswered; break;
      // Tag 0 and every unknown tag count as wrong.
      default: state = tQuestionProgressState::qpsWrong; break;
    }
    fQuestionState[size_t(fCurrentQuestion)] = state;
  }
  FullRepaint();
}

void tCtrlQuestionProgress::SetIsSmallSize(bool aValue)
{
  fIsSmallSize = aValue;
  // Only true changes the height; false leaves the current height as it is.
  if (aValue)
    resize(width(), 7);
}

QRectF tCtrlQuestionProgress::CellRect(int aIndex) const
{
  const double s = fTargetScale;
  const QMargins m = contentsMargins();
  // At least one cell, so the division never divides by zero.
  const int count = std::max(1, fTotalQuestionCount);
  const double innerWidth = fTargetRect.width() - (m.left() + m.right()) * s;
  // Cells are 2 scaled units apart: width 100, scale 1, no margins and 5 cells give (100 − 8) / 5
  // = 18.4 per cell, starting at x 0, 20.4, 40.8 and so on.
  const double cellWidth = (innerWidth - 2 * s * (count - 1)) / count;
  const double cellHeight = fTargetRect.height() - (m.top() + m.bottom()) * s;
  return QRectF(m.left() * s + aIndex * (cellWidth + 2 * s), m.top() * s, cellWidth, cellHeight);
}

void tCtrlQuestionProgress::InternalPaint(QPainter& aCanvas)
{
  try {
    // A mismatch is reported, but painting stops only when the vector is shorter than the count,
    // because the loop below indexes up to the count.
    if (int(fQuestionState.size()) != fTotalQuestionCount) {
      kvWarnInternal(OSFormat(QStringLiteral("tCtrlQuestionProgress.Paint: fTotalQuestionCount:%d fQuestionState:%d"),
                              {fTotalQuestionCount, int(fQuestionState.size())}));
      if (int(fQuestionState.size()) < fTotalQuestionCount)
        return;
    }
    const double s = fTargetScale;
    // The background is filled before the no-cells exit, so an empty strip still paints its
    // background.
    aCanvas.fillRect(fTargetRect, ToQColor(0xFF1A1B23));
    if (fTotalQuestionCount <= 0)
      return;
    // The white frame is drawn first, 1.5 units wider and 1 unit taller on each side than the
    // cell; the cell painted over it in the loop leaves it as a rim.
    if (fCurrentQuestion >= 0 && fCurrentQuestion < fTotalQuestionCount)
      FillRoundRect(aCanvas, CellRect(fCurrentQuestion).adjusted(-1.5 * s, -s, 1.5 * s, s), 2 * s, 2 * s, cAllCorners,
                    0xFFFFFFFF);
    for (int i = 0; i < fTotalQuestionCount; ++i) {
      tAlphaColor color = 0xFF444444;
      switch (fQuestionState[size_t(i)]) {
        case tQuestionProgressState::qpsNotAnswered:
          // An open cell takes the current-question colour, else the fixed-question colour, else
          // the supplemental colour; cells past both (after growth in SetCurrentQuestion) keep the
          // default.
          if (i == fCurrentQuestion)
            color = 0xFF5D7ABA;
          else if (i < fQuestionCount)
            color = 0xFFC6C6D0;
          else if (i < fQuestionCount + fCertainSupplementalQuestions)
            color = 0xFF999989;
          break;
        case tQuestionProgressState::wpsAnswered: color = 0xFF3333EE; break;
        case tQuestionProgressState::qpsCorrect: color = 0xFF69B547; break;
        case tQuestionProgressState::qpsAlmostCorrect: color = 0xFFE0E033; break;
        case tQuestionProgressState::qpsWrong: color = 0xFFFF4F55; break;
      }
      FillRoundRect(aCanvas, CellRect(i), s, s, cAllCorners, color);
    }
  } catch (const std::exception& e) {
    // An exception is reported here instead of leaving the paint handler.
    OSShowException(tOSMessageType::omtException, QStringLiteral("tCtrlQuestionProgress.Paint"), e);
  }
}
