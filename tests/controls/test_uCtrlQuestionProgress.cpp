/*
 * Tests for the question progress strip: a row of cells for the fixed and supplemental questions,
 * with a framed current cell and cells coloured by result tags. All of it is painted into a back
 * buffer that the tests read through BufferBitmap. The fixture sizes the strip 600 by 12 and
 * catches warnings, so each test can demand either none or exact messages.
 */
#include "controls/uCtrlQuestionProgress.h"
#include "kvControlsTest.h"
#include "support/kvWarnCatcher.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

class tProgressTest : public tScaledTest
{
protected:
  tProgressTest() { fStrip.resize(600, 12); }
  // The colour at the centre of a cell, painted through the back buffer.
  uint32_t CellColor(int aIndex)
  {
    PaintToImage(fStrip);
    const QPointF c = fStrip.CellRect(aIndex).center();
    return Pixel(*fStrip.BufferBitmap(), int(c.x()), int(c.y()));
  }
  tCtrlQuestionProgress fStrip;
  tWarnCatcher fWarnings;
};

}  // namespace

TEST_F(tProgressTest, SupplementalQuestionsAddGreyCells)
{
  fStrip.setContentsMargins(3, 2, 3, 2);
  // 10 fixed plus 2 supplemental gives 12 cells, and the last two take a second colour.
  fStrip.SetSupplementalCount(2);
  fStrip.SetFixedCount(10);
  ASSERT_EQ(fStrip.TotalQuestionCount(), 12);
  EXPECT_EQ(CellColor(0), 0xFFC6C6D0u);
  EXPECT_EQ(CellColor(9), 0xFFC6C6D0u);
  EXPECT_EQ(CellColor(10), 0xFF999989u);
  EXPECT_EQ(CellColor(11), 0xFF999989u);
  // The right edge lies in the margin and shows the background.
  EXPECT_EQ(Pixel(*fStrip.BufferBitmap(), 599, 0), 0xFF1A1B23u);
  fStrip.SetCurrentQuestion(10);
  EXPECT_EQ(CellColor(10), 0xFF5D7ABA);
  EXPECT_EQ(fWarnings.Count(), 0);
}

TEST_F(tProgressTest, SelectingBeyondTheCellsGrowsTheStrip)
{
  // Index 10 is past cells 0 to 9, so the strip grows by 5 to 15 without a warning.
  fStrip.SetFixedCount(10);
  fStrip.SetCurrentQuestion(10);
  EXPECT_EQ(fStrip.TotalQuestionCount(), 15);
  EXPECT_EQ(fStrip.QuestionCount(), 15);
  EXPECT_EQ(fWarnings.Count(), 0);
  EXPECT_EQ(CellColor(14), 0xFFC6C6D0u);

  fStrip.SetSupplementalCount(2);
  fStrip.SetFixedCount(10);
  // With supplementals, index 12 is past all 12 cells: it warns with both counts and also grows
  // the strip by 5, to 17.
  fStrip.SetCurrentQuestion(12);
  EXPECT_EQ(fWarnings.Messages(),
            QStringList{
                QStringLiteral("tCtrlQuestionProgress.SetCurrentQuestion: fQuestionCount:10 fTotalQuestionCount:12")});
  EXPECT_EQ(fStrip.TotalQuestionCount(), 17);
}

TEST_F(tProgressTest, ResultTagsColourTheCurrentCell)
{
  fStrip.SetFixedCount(5);
  for (auto [tag, color] : std::vector<std::pair<int, uint32_t>>{
           {0, 0xFFFF4F55}, {1, 0xFFE0E033}, {2, 0xFF69B547}, {3, 0xFF3333EE}, {9, 0xFFFF4F55}}) {
    fStrip.SetCurrentQuestion(2);
    fStrip.SetQuestionResult(tag);
    fStrip.SetCurrentQuestion(3);
    EXPECT_EQ(CellColor(2), color) << tag;
  }
  // Without a current question nothing is stored.
  fStrip.ResetProgress();
  fStrip.SetQuestionResult(2);
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(fStrip.QuestionState(i), tQuestionProgressState::qpsNotAnswered);
}

TEST_F(tProgressTest, CurrentCellIsFramedUntilReset)
{
  fStrip.SetFixedCount(4);
  fStrip.SetCurrentQuestion(1);
  PaintToImage(fStrip);
  // The gap between cells 0 and 1 is 2 units; the frame reaches 1.5 into it.
  const QRectF cell = fStrip.CellRect(1);
  // One pixel left of cell 1, inside the gap that the frame reaches into.
  const int gapX = int(cell.left()) - 1;
  const int y = int(cell.center().y());
  EXPECT_EQ(Pixel(*fStrip.BufferBitmap(), gapX, y), 0xFFFFFFFFu);
  fStrip.ResetProgress();
  PaintToImage(fStrip);
  EXPECT_EQ(Pixel(*fStrip.BufferBitmap(), gapX, y), 0xFF1A1B23u);
  EXPECT_EQ(fStrip.CurrentQuestion(), -1);
}

TEST_F(tProgressTest, EmptyAndNegativeCountsWarnAndHoldNoCells)
{
  // Both counts warn with the count in the message and leave no cells, so the strip's centre shows
  // the background.
  for (int count : {0, -3}) {
    fWarnings.Clear();
    fStrip.SetFixedCount(count);
    EXPECT_EQ(fWarnings.Messages(),
              QStringList{QStringLiteral("tCtrlQuestionProgress.SetFixedCount: aCount:%1").arg(count)});
    EXPECT_EQ(fStrip.TotalQuestionCount(), 0);
    PaintToImage(fStrip);
    EXPECT_EQ(Pixel(*fStrip.BufferBitmap(), 300, 6), 0xFF1A1B23u);
  }
  fStrip.SetSupplementalCount(-4);
  EXPECT_EQ(fStrip.CertainSupplementalQuestions(), 0);
  fStrip.SetIsSmallSize(true);
  EXPECT_EQ(fStrip.height(), 7);
}

TEST_F(tProgressTest, ScaledBufferKeepsTheLayout)
{
  // At 1.5 the buffer is 900 by 18 and the 2-unit gap becomes 3 pixels.
  SetScale(1.5);
  tCtrlQuestionProgress strip;
  strip.resize(600, 12);
  strip.show();
  strip.SetFixedCount(3);
  EXPECT_EQ(strip.BufferBitmap()->size(), QSize(900, 18));
  const QRectF first = strip.CellRect(0);
  const QRectF second = strip.CellRect(1);
  EXPECT_DOUBLE_EQ(second.left() - first.right(), 3.0) << "the gap is 2 units";
  EXPECT_DOUBLE_EQ(strip.CellRect(2).right(), 900.0);
}
