#include "glyphs/uTruetype.h"
#include "kvRecordingTruetype.h"

#include <QLocale>
#include <gtest/gtest.h>

#include <clocale>
#include <vector>

namespace {

// The points of a path's elements, in order.
std::vector<QPointF> Points(const QPainterPath& aPath)
{
  std::vector<QPointF> points;
  for (int i = 0; i < aPath.elementCount(); ++i)
    points.emplace_back(aPath.elementAt(i).x, aPath.elementAt(i).y);
  return points;
}

double ParseOne(const QString& aNumber)
{
  tPathCommandDataList list;
  EXPECT_TRUE(tPathCommand::ParseCommands(list, QStringLiteral("v ") + aNumber));
  return list.empty() ? 0 : list.back().CommandPoints[0].y();
}

class tPathsTest : public tGlyphCanvasTest
{
protected:
  void SetUp() override
  {
    NewCanvas();
    Bind(fClassic, 10);
  }
  tRecordingClassic fClassic;
};

}  // namespace

TEST(tPathCommandTest, NumbersWithPlaceholdersParseInAnyLocale)
{
  const QLocale saved;
  for (bool german : {false, true}) {
    if (german) {
      QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
      std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    }
    const QString height = QString::number(100.0, 'f', 1);  // as the shapes replace "height"
    EXPECT_EQ(height, QStringLiteral("100.0"));
    EXPECT_DOUBLE_EQ(ParseOne(QStringLiteral("-height+46").replace(QStringLiteral("height"), height)), -54);
    EXPECT_DOUBLE_EQ(ParseOne(QStringLiteral("height-46").replace(QStringLiteral("height"), height)), 54);
    EXPECT_DOUBLE_EQ(ParseOne(QStringLiteral("-height-1.3").replace(QStringLiteral("height"), height)), -101.3);
    EXPECT_DOUBLE_EQ(ParseOne(QStringLiteral("2.5")), 2.5);
  }
  QLocale::setDefault(saved);
  std::setlocale(LC_NUMERIC, "C");
}

TEST(tPathCommandTest, CommandsAndTheirFailures)
{
  tWarnCatcher warnings;
  tPathCommandDataList list;
  // Each letter and the points it takes; H and V give (n, 0) and (0, n).
  ASSERT_TRUE(tPathCommand::ParseCommands(
      list, QStringLiteral("M 1,2;m 3,4;L 5,6;l 7,8;H 9;h 10;V 11;v 12;C 1,1 2,2 3,3;c 4,4 5,5 6,6;Z")));
  using enum tPathCommandType;
  const std::vector<tPathCommandType> kinds{pctMoveTo,  pctMoveToRel,  pctLineTo,   pctLineToRel,
                                            pctHLineTo, pctHLineToRel, pctVLineTo,  pctVLineToRel,
                                            pctCurveTo, pctCurveToRel, pctClosePath};
  ASSERT_EQ(list.size(), kinds.size());
  for (size_t i = 0; i < kinds.size(); ++i)
    EXPECT_EQ(list[i].Command, kinds[i]) << i;
  EXPECT_EQ(list[4].CommandPoints[0], QPointF(9, 0));
  EXPECT_EQ(list[7].CommandPoints[0], QPointF(0, 12));
  EXPECT_EQ(list[9].CommandPoints[2], QPointF(6, 6));

  // A curve with a single point token is kept, all its points at the origin.
  list.clear();
  ASSERT_TRUE(tPathCommand::ParseCommands(list, QStringLiteral("C 1,2")));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Command, pctCurveTo);
  EXPECT_EQ(list[0].CommandPoints[0], QPointF(0, 0));
  EXPECT_EQ(list[0].CommandPoints[2], QPointF(0, 0));
  EXPECT_EQ(warnings.Count(), 0);

  // An unknown letter fails the whole string after the commands before it.
  list.clear();
  EXPECT_FALSE(tPathCommand::ParseCommands(list, QStringLiteral("M 0,0;X 1,2;L 3,4")));
  EXPECT_TRUE(warnings.Contains(QStringLiteral("tPathCommand.ParseCommand: invalid command:X 1,2")));
  EXPECT_EQ(list.size(), 1u);
  EXPECT_FALSE(tPathCommand::ParseCommands(list, QString()));
  // A number that is not one fails too (it is not read as 0).
  EXPECT_FALSE(tPathCommand::ParseCommands(list, QStringLiteral("L 1,x")));
  EXPECT_FALSE(tPathCommand::ParseCommands(list, QStringLiteral("L 1,2,3")));
}

TEST(tPathCommandTest, ReplayKeepsTheCurrentPoint)
{
  tPathCommandDataList list;
  ASSERT_TRUE(
      tPathCommand::ParseCommands(list, QStringLiteral("M 10,10;h 5;v -5;l 1,1;c 1,0 2,0 3,3;H 0;V 0;Z;m 2,2")));
  QPainterPath path;
  tPathCommand::AppendCommands(path, list);
  const std::vector<QPointF> points = Points(path);
  const std::vector<QPointF> expected{{10, 10}, {15, 10}, {15, 5}, {16, 6},  {17, 6}, {18, 6},
                                      {19, 9},  {0, 9},   {0, 0},  {10, 10}, {12, 12}};
  EXPECT_EQ(points, expected);

  tWarnCatcher warnings;
  tPathCommandDataList none(1);
  tPathCommand::AppendCommands(path, none);
  EXPECT_TRUE(warnings.Contains(QStringLiteral("tPathCommand.AppendCommand: unsupported command:pctNone")));
}

TEST_F(tPathsTest, TiesBowAwayFromTheirSide)
{
  fClassic.DrawTieCurve(100, 200, 50, tStemDirection::sdUp);
  ASSERT_EQ(fClassic.Paths.size(), 1u);
  EXPECT_FALSE(fClassic.Paths[0].Fill);
  EXPECT_EQ(Points(fClassic.Paths[0].Path), (std::vector<QPointF>{{104, 42}, {104, 37}, {196, 37}, {197, 41}}));
  for (tStemDirection direction : {tStemDirection::sdDown, tStemDirection::sdNone, tStemDirection::sdNotSet}) {
    fClassic.Clear();
    fClassic.DrawTieCurve(100, 200, 50, direction);
    for (const QPointF& point : Points(fClassic.Paths[0].Path))
      EXPECT_GT(point.y(), 50);
  }
  fClassic.Clear();
  fClassic.DrawParenthesis(100, 40, 80, true);
  fClassic.DrawParenthesis(100, 40, 80, false);
  ASSERT_EQ(fClassic.Paths.size(), 2u);
  EXPECT_EQ(Points(fClassic.Paths[0].Path), (std::vector<QPointF>{{100, 88}, {94, 94}, {94, 26}, {101, 31}}));
  // A closing one moves left by the parenthesis width and 0.2 lh and bows right.
  EXPECT_EQ(Points(fClassic.Paths[1].Path), (std::vector<QPointF>{{88, 88}, {94, 94}, {94, 26}, {89, 31}}));
}

TEST_F(tPathsTest, BracketsAndBraces)
{
  // A grand brace less than one line height from the left edge is the straight bracket (2.5, 4).
  fClassic.DrawBraceGrandStaff({5, 20, 40, 120});
  ASSERT_EQ(fClassic.Paths.size(), 3u);
  EXPECT_FALSE(fClassic.Paths[2].Fill);
  EXPECT_DOUBLE_EQ(fClassic.Paths[2].PenWidth, 2.5);
  EXPECT_EQ(Points(fClassic.Paths[2].Path), (std::vector<QPointF>{{2, 21}, {2, 118}}));
  EXPECT_EQ(Points(fClassic.Paths[0].Path), (std::vector<QPointF>{{2, 20}, {6, 20}}));
  EXPECT_DOUBLE_EQ(fClassic.Paths[0].PenWidth, 1) << "serifs with the current stroke";
  EXPECT_DOUBLE_EQ(fPainter->pen().widthF(), 1) << "restored";

  // Far enough from the edge: the filled template, 720 units scaled to the rect's height.
  fClassic.Clear();
  fClassic.DrawBraceGrandStaff({30, 20, 60, 164});
  ASSERT_EQ(fClassic.Paths.size(), 1u);
  EXPECT_TRUE(fClassic.Paths[0].Fill);
  const QRectF brace = fClassic.Paths[0].Path.boundingRect();
  EXPECT_NEAR(brace.top(), 20, 1);
  EXPECT_NEAR(brace.bottom(), 164, 1);
  EXPECT_GT(brace.left(), 20);
  EXPECT_LT(brace.right(), 30);

  // Nothing left of x = 0.
  fClassic.Clear();
  fClassic.DrawBracketStraight({2, 20, 40, 120}, 2.5, 4, false);
  fClassic.DrawBracketCurly({9, 20, 40, 120});
  EXPECT_TRUE(fClassic.Paths.empty());
  fClassic.DrawBracketStraight({2, 20, 40, 120}, 2.5, 4, true);
  EXPECT_TRUE(fClassic.Paths.empty());
  fClassic.DrawBracketStraight({3, 20, 40, 120}, 2.5, 4, true);
  EXPECT_EQ(fClassic.Paths.size(), 1u) << "only the line";

  // The curly bracket spans the rect's height, centred on it; the long brace fills too.
  fClassic.Clear();
  fClassic.DrawBracketCurly({40, 20, 80, 220});
  ASSERT_EQ(fClassic.Paths.size(), 1u);
  const QRectF curly = fClassic.Paths[0].Path.boundingRect();
  EXPECT_NEAR(curly.center().y(), 120, 0.5);
  EXPECT_NEAR(curly.height(), 200 + 2 * (5 + 5.795), 0.5);
  EXPECT_NEAR(curly.left(), 30.5, 0.01);
  fClassic.Clear();
  fClassic.DrawBraceLong({40, 20, 80, 220});
  ASSERT_EQ(fClassic.Paths.size(), 1u);
  EXPECT_TRUE(fClassic.Paths[0].Fill);
  EXPECT_NEAR(fClassic.Paths[0].Path.boundingRect().center().y(), 120, 0.5);

  // The simple bracket: a line and two short strokes at 45 degrees, thickness x 0.1 lh.
  fClassic.Clear();
  fClassic.DrawBracketSimple({10, 20, 40, 120}, 3, 99);
  ASSERT_EQ(fClassic.Paths.size(), 3u);
  EXPECT_DOUBLE_EQ(fClassic.Paths[0].PenWidth, 3);
  const std::vector<QPointF> up = Points(fClassic.Paths[1].Path);
  EXPECT_NEAR(up[1].x() - up[0].x(), 5 / std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(up[1].y() - up[0].y(), -5 / std::sqrt(2.0), 1e-9);
}
