// The insertion triangle's rule (notation/uStaffRules.h, "cursor") on small fixtures of boxes: the
// triangle stands below the lowest thing the entered stave draws in its width, be that the stave's
// bottom line, a low note with its ledger lines and evaluation tick or the time signature of a
// count-in, and about a line height below it, not further.
#include "notation/uStaffRules.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace kvStaffCursorRuleTest {

using enum tPlacedKind;

// Line height 10: a stave from y 100 to 140, the next note's place at x 200, a triangle 10 wide
// and 8 tall centred there.
constexpr double cLine = 10;
const QRectF cStave(10, 100, 500, 40);

QRectF TriangleAt(double aTop, double aX = 200) { return {aX - 5, aTop, 10, 8}; }

std::vector<tPlacedItem> StaveLines(double aTop)
{
  std::vector<tPlacedItem> lines;
  for (int i = 0; i < 5; ++i)
    lines.push_back({pkStaveLine, QRectF(10, aTop + i * cLine, 500, 1)});
  return lines;
}

// A low note at aX (two ledger lines under the stave, its head at y 160..169) with the
// evaluation's tick under it (y 172..184).
std::vector<tPlacedItem> LowNoteWithTick(double aX)
{
  return {{pkLedgerLine, QRectF(aX - 8, 150, 16, 1), 1},
          {pkLedgerLine, QRectF(aX - 8, 160, 16, 1), 1},
          {pkHead, QRectF(aX - 6, 160, 12, 9), 1},
          {pkStem, QRectF(aX + 5, 130, 1, 34), 1},
          {pkEvaluationMark, QRectF(aX - 6, 172, 12, 12)}};
}

int CursorFindings(const std::vector<tPlacedItem>& aDrawn, const QRectF& aTriangle)
{
  tPlacementLog log;
  log.LineHeight = cLine;
  log.Items = StaveLines(cStave.top());
  log.Items.insert(log.Items.end(), aDrawn.begin(), aDrawn.end());
  log.Items.push_back({pkCursor, aTriangle});
  log.Cursors = {{cStave, 200, true}};
  int count = 0;
  for (const tStaffCollision& c : CheckStaffPlacements(log))
    if (c.Rule == QStringLiteral("cursor"))
      ++count;
  return count;
}

TEST(tStaffCursorRuleTest, TheTriangleStandsBelowWhatTheStaveDrawsInItsWidth)
{
  struct tCase
  {
    const char* Name;
    std::vector<tPlacedItem> Drawn;
    QRectF Triangle;
    bool Breaks;
  };
  const tCase cases[] = {
      {"just under the stave", {}, TriangleAt(147), false},
      {"touching the bottom line", {}, TriangleAt(141), false},
      {"in the stave", {}, TriangleAt(132), true},
      {"eight line heights under the stave", {}, TriangleAt(220), true},
      // (room for an evaluation mark the log did not hold)
      {"two line heights under the stave", {}, TriangleAt(160), true},
      // about five line heights down, just under the low note's tick
      {"just under a low note's tick", LowNoteWithTick(200), TriangleAt(191), false},
      {"on a low note's tick", LowNoteWithTick(200), TriangleAt(178), true},
      {"beside a low note's head", LowNoteWithTick(200), TriangleAt(158), true},
      {"far under a low note's tick", LowNoteWithTick(200), TriangleAt(240), true},
      {"two line heights under a low note's tick", LowNoteWithTick(200), TriangleAt(204), true},
      // a low note elsewhere in the row does not push the triangle down where it stands
      {"low under the stave, the low note a place away", LowNoteWithTick(300), TriangleAt(191), true},
      {"just under the stave, the low note a place away", LowNoteWithTick(300), TriangleAt(147), false},
      // just under the lines of the stave below: under the wrong stave
      {"under the next stave", StaveLines(200), TriangleAt(247), true},
      {"above the next stave", StaveLines(200), TriangleAt(147), false},
      {"a note away from the next note's place", {}, TriangleAt(147, 240), true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(CursorFindings(c.Drawn, c.Triangle), c.Breaks ? 1 : 0);
  }
}

// Marking the count-in (no voice entered, the next note's place unknown) on the one-line rhythm
// stave: its line at y 120 (the stave's box 115..126), the time signature's figures two spaces
// either side of it from x 180 to 196. The triangle stands under the stave clear of them.
TEST(tStaffCursorRuleTest, TheCountInTriangleStandsClearOfTheTimeSignature)
{
  const QRectF stave(10, 115, 500, 11);
  struct tCase
  {
    const char* Name;
    QRectF Triangle;
    bool Breaks;
  };
  const tCase cases[] = {
      {"under the line, on the lower figure", TriangleAt(133, 188), true},
      {"just under the lower figure", TriangleAt(147, 188), false},
      {"far under the lower figure", TriangleAt(170, 188), true},
      {"under the line, right of the figures", TriangleAt(133, 205), false},
      {"under the line, touching the figures", TriangleAt(133, 200), true},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    tPlacementLog log;
    log.LineHeight = cLine;
    log.Items = {{pkStaveLine, QRectF(10, 120, 500, 1)},
                 {pkTimeSignature, QRectF(180, 100, 16, 20)},
                 {pkTimeSignature, QRectF(180, 120, 16, 20)},
                 {pkCursor, c.Triangle}};
    log.Cursors = {{stave, std::numeric_limits<double>::quiet_NaN(), false}};
    int count = 0;
    for (const tStaffCollision& found : CheckStaffPlacements(log))
      count += found.Rule == QStringLiteral("cursor") ? 1 : 0;
    EXPECT_EQ(count, c.Breaks ? 1 : 0);
  }
}

}  // namespace kvStaffCursorRuleTest
