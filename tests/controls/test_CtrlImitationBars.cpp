// The imitation bars painted offscreen and read back by pixels: box layout and section colours,
// the lit box, the question collapsing into one box, repeat signs, strips with nothing to
// draw, and the heights the look switches set.

#include "controls/uCtrlImitationBars.h"
#include "controls/uHelpHints.h"
#include "kvControlsTest.h"
#include "screens/kvPixelContrast.h"
#include "support/kvWarnCatcher.h"
#include "theory/uTimeSignature.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using enum tScreenSizeAdaption;

constexpr uint32_t cViolet = 0xFF6B4FB1;
constexpr uint32_t cYellow = 0xFFF7D208;
constexpr uint32_t cGreen = 0xFF5EC150;
constexpr uint32_t cBlue = 0xFF3A84CA;
constexpr uint32_t cWhite = 0xFFFFFFFF;
constexpr uint32_t cBlack = 0xFF000000;
constexpr uint32_t cSilver = 0xFFC0C0C0;

class tImitationBarsTest : public tScaledTest
{
protected:
  tImitationBarsTest() { fBars.resize(600, 116); }
  void Counts(std::vector<int> aCounts)
  {
    fBars.SetBarsTonality(aCounts[0]);
    fBars.SetBarsFirstTone(aCounts[1]);
    fBars.SetBarsCountInQuestion(aCounts[2]);
    fBars.SetBarsQuestion(aCounts[3]);
    fBars.SetBarsCountInAnswer(aCounts[4]);
    fBars.SetBarsAnswer(aCounts[5]);
  }
  QImage Grab() { return fBars.grab().toImage(); }
  // Fill at a box's centre and its outline on the left and right edges, on the middle row.
  void ExpectBox(const QImage& aImage, int aLeft, int aWidth, uint32_t aFill, uint32_t aOutline, const char* aWhat)
  {
    const int y = 58;
    EXPECT_EQ(Pixel(aImage, aLeft + aWidth / 2, y), aFill) << aWhat << " at " << aLeft;
    EXPECT_EQ(Pixel(aImage, aLeft + 3, y), aFill) << aWhat << " at " << aLeft;
    EXPECT_EQ(Pixel(aImage, aLeft, y), aOutline) << aWhat << " at " << aLeft;
    EXPECT_EQ(Pixel(aImage, aLeft + aWidth - 1, y), aOutline) << aWhat << " at " << aLeft;
    if (aLeft > 0) {
      EXPECT_NE(Pixel(aImage, aLeft - 1, y), aFill) << aWhat << " at " << aLeft;
    }
    EXPECT_NE(Pixel(aImage, aLeft + aWidth, y), aFill) << aWhat << " at " << aLeft;
  }
  bool HasSectionColour(const QImage& aImage)
  {
    for (int y = 0; y < aImage.height(); ++y)
      for (int x = 0; x < aImage.width(); ++x) {
        const uint32_t p = Pixel(aImage, x, y);
        if (p == cViolet || p == cYellow || p == cGreen || p == cBlue)
          return true;
      }
    return false;
  }

  tCtrlImitationBars fBars;
  tWarnCatcher fWarnings;
};

TEST_F(tImitationBarsTest, BoxesFollowThePlayingOrderInTheirSectionsColours)
{
  ASSERT_EQ(fBars.ScreenSizeAdaption(), ssaNormal);
  ASSERT_EQ(fBars.height(), 116);
  ASSERT_EQ(fBars.BarHighlight(), -1);
  Counts({0, 0, 1, 2, 1, 2});
  QImage image = Grab();
  // (600 - 5 gaps of 10) / 6 = 91.
  const uint32_t fills[] = {cViolet, cYellow, cYellow, cViolet, cGreen, cGreen};
  for (int i = 0; i < 6; ++i)
    ExpectBox(image, 101 * i, 91, fills[i], cBlack, "unlit");
  // Vertical margins of 6 % of the height.
  EXPECT_NE(Pixel(image, 45, 5), cViolet);
  EXPECT_EQ(Pixel(image, 45, 10), cViolet);
  EXPECT_EQ(fBars.BarsVisibleQuestion(), 2);

  // The lit box is outlined in white, two units wide; the others stay black.
  fBars.SetBarHighlight(2);
  image = Grab();
  ExpectBox(image, 202, 91, cYellow, cWhite, "lit");
  EXPECT_EQ(Pixel(image, 203, 58), cWhite);
  ExpectBox(image, 101, 91, cYellow, cBlack, "unlit");
  ExpectBox(image, 303, 91, cViolet, cBlack, "unlit");
  EXPECT_EQ(fWarnings.Count(), 0);
}

TEST_F(tImitationBarsTest, MoreThanEightBoxesCollapseTheQuestion)
{
  Counts({1, 1, 1, 3, 1, 1});
  QImage image = Grab();
  EXPECT_EQ(fBars.BarsVisibleQuestion(), 3);
  // Eight boxes: (600 - 70) / 8 = 66.
  ExpectBox(image, 0, 66, cBlue, cBlack, "tonic");
  ExpectBox(image, 3 * 76, 66, cYellow, cBlack, "question 1");
  ExpectBox(image, 5 * 76, 66, cYellow, cBlack, "question 3");
  ExpectBox(image, 7 * 76, 66, cGreen, cBlack, "answer");

  // Nine: the question is one box; highlights inside it light that box, later ones move back.
  Counts({1, 1, 1, 4, 1, 1});
  const struct
  {
    int Highlight;
    int LitBox;
  } cases[] = {{3, 3}, {6, 3}, {7, 4}, {8, 5}, {2, 2}};
  for (const auto& c : cases) {
    fBars.SetBarHighlight(c.Highlight);
    image = Grab();
    EXPECT_EQ(fBars.BarsVisibleQuestion(), 1);
    const uint32_t fills[] = {cBlue, cBlue, cViolet, cYellow, cViolet, cGreen};
    for (int i = 0; i < 6; ++i)
      ExpectBox(image, 101 * i, 91, fills[i], i == c.LitBox ? cWhite : cBlack, "collapsed");
  }
}

TEST_F(tImitationBarsTest, RepeatSignsStandAroundTheQuestion)
{
  Counts({0, 0, 1, 2, 1, 2});
  fBars.SetShowQuestionRepetition(tFlowBarsQuestionRepetition::fbrBeforeQuestion);
  QImage image = Grab();
  // Two sign bands of 20 leave (560 - 50) / 6 = 85 for a box; each sign moves the boxes by 20.
  ExpectBox(image, 0, 85, cViolet, cBlack, "count-in");
  ExpectBox(image, 115, 85, cYellow, cBlack, "question 1");
  ExpectBox(image, 210, 85, cYellow, cBlack, "question 2");
  ExpectBox(image, 325, 85, cViolet, cBlack, "count-in answer");
  // Start sign in the band 85..115 (from a gap before the box to the sign's width after it):
  // the line left of the band's centre, the dots right of it.
  EXPECT_EQ(Pixel(image, 95, 30), cSilver);
  EXPECT_EQ(Pixel(image, 105, 50), cSilver);
  EXPECT_EQ(Pixel(image, 105, 66), cSilver);
  EXPECT_NE(Pixel(image, 105, 58), cSilver);
  // End sign in the band 295..325: the other way round.
  EXPECT_EQ(Pixel(image, 315, 30), cSilver);
  EXPECT_EQ(Pixel(image, 305, 50), cSilver);
  EXPECT_NE(Pixel(image, 305, 58), cSilver);

  // Before the count-in when there is one.
  fBars.SetShowQuestionRepetition(tFlowBarsQuestionRepetition::fbrBeforeCountIn);
  image = Grab();
  ExpectBox(image, 20, 85, cViolet, cBlack, "count-in after the sign");
  EXPECT_EQ(Pixel(image, 1, 30), cSilver);
  EXPECT_EQ(Pixel(image, 10, 50), cSilver);
}

TEST_F(tImitationBarsTest, NothingToDrawPaintsNoBoxes)
{
  Counts({0, 0, 0, 0, 0, 0});
  EXPECT_FALSE(HasSectionColour(Grab()));
  // Negative counts count as none.
  Counts({0, 0, -3, 1, 0, 0});
  QImage image = Grab();
  EXPECT_EQ(Pixel(image, 0, 58), cBlack);
  EXPECT_EQ(Pixel(image, 300, 58), cYellow);
  EXPECT_EQ(Pixel(image, 599, 58), cBlack);
  // Too narrow for its boxes: (30 - 50) / 6 is below 0.
  Counts({1, 1, 1, 1, 1, 1});
  fBars.resize(30, 116);
  EXPECT_FALSE(HasSectionColour(Grab()));
  EXPECT_EQ(fWarnings.Count(), 0);
}

TEST_F(tImitationBarsTest, NumeralsAndIconsShowOnlyWhereTheyBelong)
{
  Counts({0, 0, 1, 2, 1, 2});
  // White pixels where the first count-in box would show the time signature.
  auto numerals = [this] {
    const QImage image = Grab();
    int white = 0;
    for (int y = 30; y < 86; ++y)
      for (int x = 12; x < 52; ++x)
        white += Pixel(image, x, y) == cWhite ? 1 : 0;
    return white;
  };
  EXPECT_EQ(numerals(), 0);
  tTimeSignature signature;
  signature.SetIndex(tTimeSignatureIndex::ts4_4);
  fBars.SetTimeSignature(&signature);
  EXPECT_GT(numerals(), 20);
  signature.SetIndex(tTimeSignatureIndex::tsNoTime);
  EXPECT_EQ(numerals(), 0);
  fBars.SetTimeSignature(nullptr);

  // The question icon sits half transparent in the middle of its boxes; a strip whose boxes are
  // 14 high or less draws none.
  QImage icon(40, 40, QImage::Format_ARGB32_Premultiplied);
  icon.fill(Qt::red);
  fBars.SetImageIconQuestion(icon);
  QImage image = Grab();
  EXPECT_NE(Pixel(image, 101 + 45, 58), cYellow);
  EXPECT_EQ(Pixel(image, 101 + 45, 50), cYellow);  // 40 x 0.25 = 10 high
  fBars.resize(600, 16);
  image = Grab();
  EXPECT_EQ(Pixel(image, 101 + 45, 8), cYellow);
}

// The half-transparent icon behind a box's texts never stands under them: in the count-in box of
// the exercise screen's strip (time signature and label) it moves right of the texts; where a
// short label leaves the middle free it stays centred.
TEST_F(tImitationBarsTest, IconsStandClearOfTheLabels)
{
  Counts({0, 0, 1, 1, 1, 1});
  tTimeSignature signature;
  signature.SetIndex(tTimeSignatureIndex::ts4_4);
  QImage icon(256, 256, QImage::Format_ARGB32_Premultiplied);
  icon.fill(Qt::red);
  auto differing = [](const QImage& aA, const QImage& aB, int aRight) {
    QRect bounds;
    for (int y = 0; y < aA.height(); ++y)
      for (int x = 0; x < std::min(aRight, aA.width()); ++x)
        if (aA.pixel(x, y) != aB.pixel(x, y))
          bounds |= QRect(x, y, 1, 1);
    return bounds;
  };
  for (const int width : {928, 980, 1236}) {
    SCOPED_TRACE(width);
    fBars.resize(width, 116);
    const int box = (width - 3 * 10) / 4;
    fBars.SetTimeSignature(&signature);
    fBars.SetStrCountIn(QStringLiteral("Count-in"));
    fBars.SetImageIconCountIn(icon);
    const QImage all = Grab();
    fBars.SetImageIconCountIn(QImage());
    const QImage texts = Grab();
    fBars.SetTimeSignature(nullptr);
    fBars.SetStrCountIn(QString());
    const QImage bare = Grab();
    const QRect iconArea = differing(all, texts, box);
    const QRect textArea = differing(texts, bare, box);
    ASSERT_FALSE(iconArea.isEmpty());
    ASSERT_FALSE(textArea.isEmpty());
    EXPECT_FALSE(iconArea.intersects(textArea))
        << "icon " << iconArea.left() << "-" << iconArea.right() << ", texts to " << textArea.right();
  }
  // A short label in a wide box: the icon in the middle.
  fBars.resize(1236, 116);
  Counts({0, 0, 1, 0, 0, 0});
  fBars.SetStrCountIn(QStringLiteral("In"));
  fBars.SetImageIconCountIn(icon);
  const QImage withIcon = Grab();
  fBars.SetImageIconCountIn(QImage());
  const QRect middle = differing(withIcon, Grab(), 1236);
  EXPECT_NEAR(middle.center().x(), 1236 / 2, 2);
}

// Every box's label reads on its section's colour (4.5 : 1 or better, measured on the painted
// pixels): white on violet, black on yellow, green and blue.
TEST_F(tImitationBarsTest, LabelsReadOnEveryBoxColour)
{
  auto luminance = [](QColor aColor) {
    auto channel = [](int aValue) {
      const double c = aValue / 255.0;
      return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(aColor.red()) + 0.7152 * channel(aColor.green()) + 0.0722 * channel(aColor.blue());
  };
  auto contrast = [&luminance](QColor aA, QColor aB) {
    const double a = luminance(aA);
    const double b = luminance(aB);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
  };
  fBars.resize(1000, 116);
  Counts({1, 0, 1, 1, 0, 1});
  fBars.SetStrTonality(QStringLiteral("Key"));
  fBars.SetStrCountIn(QStringLiteral("Count-in"));
  fBars.SetStrBarNumber(QStringLiteral("Bar %d"));
  fBars.SetStrAnswerText(QStringLiteral("Clap"));
  const QImage image = Grab();
  const int box = (1000 - 3 * 10) / 4;
  const uint32_t fills[] = {cBlue, cViolet, cYellow, cGreen};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const QColor fill = QColor::fromRgba(fills[i]);
    double best = 0;
    for (int y = 20; y < 96; ++y)
      for (int x = (box + 10) * i + 15; x < (box + 10) * i + 90; ++x)
        best = std::max(best, contrast(image.pixelColor(x, y), fill));
    EXPECT_GE(best, 4.5);
  }
}

// The section icons are drawn in the colour of the box's texts: a dark picture stands out on the
// violet and blue boxes as well as on the yellow and green ones. Behind the label (half
// transparent) it keeps 2.5 : 1 to the box's colour; drawn before the texts in a reduced box, 4.5 : 1.
TEST_F(tImitationBarsTest, SectionIconsReadOnEveryBoxColour)
{
  QImage icon(256, 256, QImage::Format_ARGB32_Premultiplied);
  icon.fill(Qt::transparent);
  {
    QPainter painter(&icon);
    painter.setBrush(QColor(0x14, 0x14, 0x14));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRectF(8, 8, 240, 240));
  }
  fBars.SetImageIconTonality(icon);
  fBars.SetImageIconCountIn(icon);
  fBars.SetImageIconQuestion(icon);
  fBars.SetImageIconAnswer(icon);
  Counts({1, 0, 1, 1, 0, 1});
  const uint32_t fills[] = {cBlue, cViolet, cYellow, cGreen};
  for (const bool reduced : {false, true}) {
    SCOPED_TRACE(reduced ? "reduced" : "normal");
    if (reduced)
      fBars.SetScreenSizeAdaption(ssaSmall);
    fBars.resize(1000, reduced ? 32 : 116);
    const QImage image = Grab();
    const int box = (1000 - 3 * 10) / 4;
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      const QColor fill = QColor::fromRgba(fills[i]);
      double best = 0;
      for (int y = 4; y < image.height() - 4; ++y)
        for (int x = (box + 10) * i + 4; x < (box + 10) * i + box - 4; ++x)
          best = std::max(best, kvScreensTest::ContrastRatio(image.pixelColor(x, y), fill));
      EXPECT_GE(best, reduced ? 4.5 : 2.5);
    }
  }
}

TEST_F(tImitationBarsTest, LookSwitchesSetTheHeight)
{
  fBars.SetLargeIcons(true);
  EXPECT_EQ(fBars.height(), 116);
  fBars.resize(600, 40);
  fBars.SetLargeIcons(true);  // unchanged: the height stays
  EXPECT_EQ(fBars.height(), 40);
  fBars.SetLargeIcons(false);
  EXPECT_EQ(fBars.height(), 58);

  fBars.SetMargins(QMarginsF(8, 0, 12, 0));
  fBars.SetScreenSizeAdaption(ssaSmall);
  EXPECT_EQ(fBars.height(), 32);
  EXPECT_EQ(fBars.Margins(), QMarginsF(4, 0, 6, 0));
  fBars.SetLargeIcons(true);
  EXPECT_EQ(fBars.height(), 32);
  fBars.SetScreenSizeAdaption(ssaVerySmall);
  EXPECT_EQ(fBars.height(), 26);
  EXPECT_EQ(fBars.Margins(), QMarginsF(1, 0, 1.5, 0));
  fBars.SetLargeIcons(false);
  EXPECT_EQ(fBars.height(), 18);
  fBars.SetSafeSideMargin(3);
  EXPECT_EQ(fBars.Margins(), QMarginsF(3, 0, 3, 0));
  fBars.SetScreenSizeAdaption(ssaNormal);
  EXPECT_EQ(fBars.height(), 18);
}

}  // namespace

// The strip's help ring, stored at its centre as the exercise screen stores it, sits inside a box
// (clear of its edges), not on the gap between two boxes, for an even and an odd number of boxes.
TEST_F(tImitationBarsTest, TheHelpRingSitsOnABoxNotOnTheGapBetweenTwo)
{
  // The overlay searches below a root: the strip goes into one for the test.
  QWidget root;
  root.resize(1000, 200);
  fBars.setParent(&root);
  fBars.setGeometry(20, 30, 950, 116);
  tHelpTopics::Add(&fBars, QStringLiteral("The bars of the question and the answer"), 0, 0,
                   tReferencePoint::rpsCenter);
  for (const std::vector<int>& counts : {std::vector<int>{0, 0, 1, 1, 1, 1}, std::vector<int>{0, 0, 1, 2, 1, 2},
                                         std::vector<int>{1, 0, 1, 1, 1, 1}}) {
    Counts(counts);
    fBars.Refresh();
    Grab();
    ASSERT_FALSE(fBars.BoxRects().empty());
    tShowHelpList list;
    list.AddTopics(&root, QPointF(0, 0));
    ASSERT_EQ(list.Count(), 1);
    const QPointF ring = list.Items(0).CircleCenter - QPointF(fBars.pos());
    const auto inside = std::find_if(fBars.BoxRects().begin(), fBars.BoxRects().end(), [&ring](const QRectF& aBox) {
      return aBox.adjusted(20, 20, -20, -20).contains(ring);
    });
    EXPECT_NE(inside, fBars.BoxRects().end()) << ring.x() << ", " << ring.y();
  }
  fBars.setParent(nullptr);
}
