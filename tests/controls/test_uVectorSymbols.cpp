#include "controls/uVectorSymbols.h"
#include "foundation/uOSDialogs.h"
#include "kvControlsTest.h"
#include "screens/kvPixelContrast.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The smallest rectangle holding every pixel that is not transparent; empty when none.
QRect Covered(const QImage& aImage)
{
  QRect rect;
  for (int y = 0; y < aImage.height(); ++y)
    for (int x = 0; x < aImage.width(); ++x)
      if (qAlpha(aImage.pixel(x, y)) != 0)
        rect = rect.united(QRect(x, y, 1, 1));
  return rect;
}

// The sample points of aPath's outline (every quarter pixel along each edge) with no pixel within
// one pixel of them that reads at aRatio or more against aPaper in aImage.
std::vector<QPointF> OutlineNotSeen(const QImage& aImage, const QPainterPath& aPath, QColor aPaper, double aRatio)
{
  std::vector<QPointF> unseen;
  for (const QPolygonF& polygon : aPath.toSubpathPolygons())
    for (int i = 0; i + 1 < polygon.size(); ++i) {
      const QPointF a = polygon[i];
      const QPointF b = polygon[i + 1];
      const int steps = std::max(1, int(std::ceil(QLineF(a, b).length() * 4)));
      for (int k = 0; k < steps; ++k) {
        const QPointF p = a + (b - a) * (double(k) / steps);
        const QRect around(int(std::floor(p.x())) - 1, int(std::floor(p.y())) - 1, 3, 3);
        if (kvScreensTest::MaxContrast(aImage, around, aPaper) < aRatio)
          unseen.push_back(p);
      }
    }
  return unseen;
}

QImage Blank(int aWidth, int aHeight)
{
  QImage image(aWidth, aHeight, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

}  // namespace

TEST(tVectorSymbols, EverySymbolButNoneDraws)
{
  for (int i = 0; i < EnumCount<tVectorSymbolID>(); ++i) {
    const auto id = EnumFromOrd<tVectorSymbolID>(i);
    const QImage image = tVectorSymbols::GetRenderedBitmap(80, 80, 0, 0, 2, id);
    EXPECT_EQ(Covered(image).isEmpty(), id == tVectorSymbolID::vsNone) << i;
  }
}

TEST(tVectorSymbols, TickSpansItsOutlineAtScaleTwo)
{
  QImage image = Blank(200, 100);
  QPainter painter(&image);
  tVectorSymbols::Draw(painter, 100, 50, 2, tVectorSymbolID::vsCorrect);
  painter.end();
  // x 92 to 110 and y 32 to 50, grown by half the unscaled 1-unit outline (and its miter tips).
  const QRect covered = Covered(image);
  EXPECT_GE(covered.left(), 90);
  EXPECT_LE(covered.left(), 92);
  EXPECT_GE(covered.right(), 109);
  EXPECT_LE(covered.right(), 111);
  EXPECT_GE(covered.top(), 30);
  EXPECT_LE(covered.top(), 32);
  EXPECT_GE(covered.bottom(), 49);
  EXPECT_LE(covered.bottom(), 51);
  // The outline is 1 pixel wide at every scale: inside the stroke the gradient shows.
  const QColor inside = image.pixelColor(100, 44);
  EXPECT_GT(inside.green(), inside.red());
}

TEST(tVectorSymbols, ColouredDrawLeavesTheSymbolsOwnColours)
{
  const QImage plain = tVectorSymbols::GetRenderedBitmap(60, 60, 0, 5, 3, tVectorSymbolID::vsArrowRight);
  QImage white = Blank(60, 60);
  QPainter painter(&white);
  tVectorSymbols::DrawColor(painter, 30, 35, 3, tVectorSymbolID::vsArrowRight, 0xFFFFFFFF);
  painter.end();
  EXPECT_NE(white, plain);
  const QColor top = white.pixelColor(29, 13);  // just inside the arrow's upper shaft edge
  EXPECT_GT(top.blue(), 0xC0) << "the gradient starts at the given colour";
  EXPECT_EQ(tVectorSymbols::GetRenderedBitmap(60, 60, 0, 5, 3, tVectorSymbolID::vsArrowRight), plain);
}

TEST(tVectorSymbols, RenderedBitmapCentresTheSymbol)
{
  const QImage image = tVectorSymbols::GetRenderedBitmap(40, 40, 0, 0, 2, tVectorSymbolID::vsPlus);
  EXPECT_EQ(image.size(), QSize(40, 40));
  const QRect covered = Covered(image);
  EXPECT_EQ(covered.center(), QPoint(19, 19));
  EXPECT_EQ(covered.width(), 20);
  EXPECT_EQ(image.pixelColor(20, 20).rgba(), 0xFF000000u);
  EXPECT_TRUE(tVectorSymbols::GetRenderedBitmap(0, 10, 0, 0, 1, tVectorSymbolID::vsPlus).isNull());

  tInstVectorSymbols instrument;
  instrument.SetScaling(2);
  QImage drawn = Blank(40, 40);
  QPainter painter(&drawn);
  instrument.DrawSymbol(painter, 20, 20, tVectorSymbolID::vsPlus);
  painter.end();
  EXPECT_EQ(drawn, image);
}

TEST(tVectorSymbols, SecondPathsAndTheirStrokes)
{
  // The eraser's body has no stroke of its own: outlined with the main stroke, not filled.
  const tVectorSymbol& eraser = tVectorSymbols::Symbol(tVectorSymbolID::vsNoteEraser);
  ASSERT_TRUE(eraser.Path2().has_value());
  EXPECT_FALSE(eraser.Stroke2().has_value());
  const QImage image = tVectorSymbols::GetRenderedBitmap(100, 100, 0, 0, 4, tVectorSymbolID::vsNoteEraser);
  EXPECT_GT(qAlpha(image.pixel(50 + 2, 50 - 2)), 128) << "edge of the body";
  EXPECT_EQ(qAlpha(image.pixel(50 - 8, 50 - 4)), 0) << "inside the body";

  // The ticks of "select all" are filled without an outline.
  const tVectorSymbol& selectAll = tVectorSymbols::Symbol(tVectorSymbolID::vsSelectAll);
  ASSERT_TRUE(selectAll.Stroke2().has_value());
  EXPECT_EQ(selectAll.Stroke2()->Kind, tBrushKind::bkNone);
}

TEST(tVectorSymbols, ArrowBuilderRefusesOtherIds)
{
  QPainterPath path;
  EXPECT_THROW(AddArrowToPath(path, tVectorSymbolID::vsStar, 4, 0), eAssertionFailed);
  AddArrowToPath(path, tVectorSymbolID::vsArrowDown, 8, 3);
  EXPECT_EQ(path.boundingRect(), QRectF(QPointF(-4.5, -9.5), QPointF(4.5, 3.5)));
  // An id outside the enumeration builds the tick.
  const tVectorSymbol fallback(static_cast<tVectorSymbolID>(200));
  EXPECT_EQ(*fallback.Path(), *tVectorSymbols::Symbol(tVectorSymbolID::vsCorrect).Path());
}

// The evaluation marks under an answered note (the tick, the cross, and the arrows of a note a
// little late, early, high or low) stand on the staff's paper (#F3F0E8): all round their outline they read at 3 : 1 or more against it, so the
// shape is seen without its fill, at the symbol scales of a screen scale of 1 and 2 (and one
// between) and wherever the note falls between pixels.
TEST(tVectorSymbols, EvaluationMarksReadOnTheStaffPaper)
{
  const QColor paper = QColor::fromRgb(0xF3F0E8);
  for (const tVectorSymbolID id :
       {tVectorSymbolID::vsCorrect, tVectorSymbolID::vsWrong, tVectorSymbolID::vsArrowRight,
        tVectorSymbolID::vsArrowLeft, tVectorSymbolID::vsArrowUpYellow, tVectorSymbolID::vsArrowDownYellow,
        tVectorSymbolID::vsArrowUpWrong, tVectorSymbolID::vsArrowDownWrong})
    for (const double scale : {1.0, 1.5, 2.0})
      for (const double dx : {0.0, 0.25, 0.5, 0.75})
        for (const double dy : {0.0, 0.25, 0.5, 0.75}) {
          QImage image(int(30 * scale), int(30 * scale), QImage::Format_ARGB32_Premultiplied);
          image.fill(paper);
          const double x = 15 * scale + dx;
          const double y = 20 * scale + dy;
          QPainter painter(&image);
          tVectorSymbols::Draw(painter, x, y, scale, id);
          painter.end();
          const QPainterPath outline = QTransform(scale, 0, 0, scale, x, y).map(*tVectorSymbols::Symbol(id).Path());
          const std::vector<QPointF> unseen = OutlineNotSeen(image, outline, paper, 3.0);
          EXPECT_TRUE(unseen.empty()) << "symbol " << int(Ord(id)) << " at scale " << scale << " (+" << dx << ", +"
                                      << dy << "): " << unseen.size() << " outline points, the first at "
                                      << (unseen.empty() ? QPointF() : unseen[0]).x() << ", "
                                      << (unseen.empty() ? QPointF() : unseen[0]).y();
        }
  // To look at: every evaluation mark on the paper, as the staff draws them at 100 % and 200 %.
  if (qEnvironmentVariableIsSet("KV_SAVE_RENDERS"))
    for (const int scale : {1, 2}) {
      QImage strip(200 * scale, 30 * scale, QImage::Format_ARGB32_Premultiplied);
      strip.fill(paper);
      QPainter painter(&strip);
      int x = 15;
      for (const tVectorSymbolID id :
           {tVectorSymbolID::vsCorrect, tVectorSymbolID::vsWrong, tVectorSymbolID::vsArrowRight,
            tVectorSymbolID::vsArrowLeft, tVectorSymbolID::vsArrowUpYellow, tVectorSymbolID::vsArrowDownYellow,
            tVectorSymbolID::vsArrowUpWrong, tVectorSymbolID::vsArrowDownWrong}) {
        tVectorSymbols::Draw(painter, x * scale + 0.3, 20 * scale + 0.6, scale, id);
        x += 24;
      }
      painter.end();
      strip.save(qEnvironmentVariable("KV_SAVE_RENDERS") +
                 QStringLiteral("/evaluation_marks_on_paper@%1x.png").arg(scale));
    }
}
