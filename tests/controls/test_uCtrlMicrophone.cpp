// The microphone icon: the glow from peak levels and from clap flashes with their fade, the level
// ring, the lock, the picture sizing rules and the heights, read back from offscreen paints.

#include "controls/uCtrlMicrophone.h"
#include "kvControlsTest.h"
#include "support/kvWarnCatcher.h"

#include <QImage>
#include <QPainter>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

QImage Filled(int aWidth, int aHeight, QColor aColor)
{
  QImage image(aWidth, aHeight, QImage::Format_ARGB32_Premultiplied);
  image.fill(aColor);
  return image;
}

// A transparent picture with a 4-pixel blue frame.
QImage Frame(int aWidth, int aHeight)
{
  QImage image = Filled(aWidth, aHeight, Qt::transparent);
  QPainter p(&image);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 255));
  p.drawRect(0, 0, aWidth, 4);
  p.drawRect(0, aHeight - 4, aWidth, 4);
  p.drawRect(0, 0, 4, aHeight);
  p.drawRect(aWidth - 4, 0, 4, aHeight);
  return image;
}

class tMicrophoneTest : public tScaledTest
{
protected:
  tMicrophoneTest()
  {
    fMic.SetImageBackground(Filled(8, 8, Qt::black));
    fMic.SetImageActive(Filled(80, 80, Qt::white));
    fMic.SetImagePassive(Frame(80, 80));
    fMic.SetImageActiveSmall(Filled(60, 60, Qt::white));
    fMic.SetImagePassiveSmall(Frame(60, 60));
    fMic.resize(100, 100);
  }
  QImage Paint()
  {
    QImage image(fMic.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    fMic.Paint(painter);
    return image;
  }
  // The foot of the pictures in normal size: the ring's reach below it is kept free.
  static constexpr int cFoot = 100 - tCtrlMicrophone::cRingBelowFoot;
  // The glow: the grey of the active picture's centre over the black background (the passive
  // picture is transparent there and the ring passes below it).
  int Glow() { return qGray(Pixel(Paint(), 50, cFoot - 20)); }
  tCtrlMicrophone fMic;
};

TEST_F(tMicrophoneTest, PeakLevelSetsTheGlow)
{
  struct tCase
  {
    int DB;
    float Level;
  };
  for (const tCase c : {tCase{-60, 0}, tCase{-50, 0}, tCase{-25, 25.0f / 51}, tCase{0, 50.0f / 51}, tCase{1, 1},
                        tCase{5, 55.0f / 51}}) {
    fMic.DoPeakValueChanged(nullptr, c.DB);
    EXPECT_NEAR(fMic.PeakValue(), c.Level, 1e-6) << c.DB;
    EXPECT_NEAR(Glow(), 255 * std::min(1.0f, c.Level), 3) << c.DB;
  }
  EXPECT_NEAR(fMic.PeakValue(), 1.078, 1e-3);  // not limited above
}

TEST_F(tMicrophoneTest, ClapFlashFadesOutOverTenTicksAndRestarts)
{
  fMic.DoClapDetected(nullptr);
  EXPECT_EQ(fMic.PeakValue(), 0.0f) << "no clap outside clap mode";
  EXPECT_EQ(fMic.SlowFadeoutTimer(), nullptr);

  fMic.SetClapInputMode(true);
  fMic.DoPeakValueChanged(nullptr, 0);
  EXPECT_EQ(fMic.PeakValue(), 0.0f) << "peaks are ignored in clap mode";

  fMic.DoClapDetected(nullptr);
  ASSERT_NE(fMic.SlowFadeoutTimer(), nullptr);
  EXPECT_EQ(fMic.SlowFadeoutTimer()->parent(), &fMic);
  EXPECT_EQ(fMic.SlowFadeoutTimer()->interval(), 50);
  EXPECT_TRUE(fMic.SlowFadeoutTimer()->isActive());
  EXPECT_EQ(fMic.PeakValue(), 1.0f);
  EXPECT_NEAR(Glow(), 255, 2);
  for (int tick = 1; tick <= 9; ++tick) {
    fMic.DoSlowFadeoutTimer();
    EXPECT_NEAR(fMic.PeakValue(), 1 - tick * 0.1, 1e-5) << tick;
    EXPECT_TRUE(fMic.SlowFadeoutTimer()->isActive()) << tick;
  }
  EXPECT_NEAR(Glow(), 25, 3);
  fMic.DoSlowFadeoutTimer();
  EXPECT_EQ(fMic.PeakValue(), 0.0f);
  EXPECT_FALSE(fMic.SlowFadeoutTimer()->isActive());
  EXPECT_NEAR(Glow(), 0, 1);

  // A second clap during a fade starts again at full glow, on the same timer.
  fMic.DoClapDetected(nullptr);
  QTimer* timer = fMic.SlowFadeoutTimer();
  fMic.DoSlowFadeoutTimer();
  fMic.DoSlowFadeoutTimer();
  fMic.DoClapDetected(nullptr);
  EXPECT_EQ(fMic.PeakValue(), 1.0f);
  EXPECT_EQ(fMic.SlowFadeoutTimer(), timer);
  EXPECT_TRUE(timer->isActive());
}

TEST_F(tMicrophoneTest, ClapOutsideClapModeWarns)
{
  tWarnCatcher warnings;
  fMic.DoClapDetected(nullptr);
  EXPECT_TRUE(warnings.Contains(QStringLiteral("tCtrlMicrophone.DoClapDetected: Not in ClapInput mode")));
}

TEST_F(tMicrophoneTest, LockedDimsThePassivePictureShowsTheLockAndKeepsTheRing)
{
  fMic.DoPeakValueChanged(nullptr, 1);
  QImage image = Paint();
  // Passive frame at full opacity, the ring in green on the black background left of the pictures
  // (the left end of the floor ring round the foot).
  const int lockY = int(std::lround(cFoot * 0.66));
  // (The frame is read above the ring, which passes behind the pictures' foot.)
  EXPECT_EQ(Pixel(image, 68, cFoot - 12), 0xFF0000FFu);
  EXPECT_EQ(Pixel(image, 60, lockY - 6), 0xFFFFFFFFu) << "no lock";
  const QColor ring = image.pixelColor(25, cFoot);
  EXPECT_GT(ring.green(), 150);
  EXPECT_LT(ring.red(), 40);
  EXPECT_LT(ring.blue(), 40);

  fMic.SetMicrophoneLocked(true);
  image = Paint();
  // The frame at 0.33 over the white active picture.
  const QColor frame = image.pixelColor(68, cFoot - 12);
  EXPECT_NEAR(frame.blue(), 255, 2);
  EXPECT_NEAR(frame.red(), 171, 3);
  // The red lock's body around (50, 0.66 of the foot's height), beside its keyhole.
  EXPECT_EQ(Pixel(image, 40, lockY), 0xFFFF0000u);
  EXPECT_EQ(Pixel(image, 60, lockY - 6), 0xFFFF0000u);
  // The ring still follows the input.
  EXPECT_GT(image.pixelColor(25, cFoot).green(), 150);
  fMic.DoPeakValueChanged(nullptr, -60);
  image = Paint();
  EXPECT_EQ(Pixel(image, 25, cFoot), 0xFF000000u);
}

TEST_F(tMicrophoneTest, PicturesAreHalvedAgainWhenTooTall)
{
  // 80-high pictures: drawn 40 high, standing on the foot and centred.
  fMic.DoPeakValueChanged(nullptr, 1);
  (void)Paint();
  EXPECT_EQ(fMic.LastDestRect(), QRectF(30, cFoot - 40, 40, 40));

  // 300 high: half is still taller than the room above the foot, so a quarter, and the small ring.
  fMic.SetImageActive(Filled(300, 300, Qt::white));
  fMic.SetImagePassive(Frame(300, 300));
  const QImage image = Paint();
  EXPECT_EQ(fMic.LastDestRect(), QRectF(12.5, cFoot - 75, 75, 75));
  // The small ring: 24 across round the foot, its left end at 38.
  EXPECT_GT(image.pixelColor(38, cFoot).green(), 150);
}

TEST_F(tMicrophoneTest, SmallSizeStandsOnTheSafeMarginOrTheRingsRoomUp)
{
  fMic.SetSafeBottomMargin(20);
  EXPECT_EQ(fMic.SafeBottomMargin(), 15);
  EXPECT_EQ(fMic.height(), 40 + tCtrlMicrophone::cRingBelowFoot);
  fMic.SetIsSmallSize(true);
  EXPECT_EQ(fMic.height(), 30 + 15);
  // A smaller safe margin, or none (a desktop window): the foot still stands high enough above the
  // window's edge for the help layer's ring round it (its pen and gaps, 12 px).
  fMic.SetSafeBottomMargin(4);
  EXPECT_EQ(fMic.height(), 30 + 12);
  fMic.SetSafeBottomMargin(0);
  EXPECT_EQ(fMic.height(), 30 + 12);
  fMic.SetIsSmallSize(false);
  EXPECT_EQ(fMic.height(), 40 + tCtrlMicrophone::cRingBelowFoot);

  fMic.SetIsSmallSize(true);
  fMic.resize(100, 100);
  fMic.SetSafeBottomMargin(15);
  fMic.resize(100, 100);
  fMic.DoPeakValueChanged(nullptr, 1);
  const QImage image = Paint();
  // 60-high small pictures drawn 30 high on the available bottom at 85; no ring in small size.
  EXPECT_EQ(fMic.LastDestRect(), QRectF(35, 55, 30, 30));
  EXPECT_EQ(Pixel(image, 25, 96), 0xFF000000u);
}

// In normal size the level ring around the microphone's foot lies wholly inside the control that
// its height makes: nothing of it is cut by the control's (or the window's) lower edge.
TEST_F(tMicrophoneTest, TheWholeLevelRingLiesInsideTheControl)
{
  for (const int picture : {80, 300}) {
    SCOPED_TRACE(picture);
    fMic.SetImageActive(Filled(picture, picture, Qt::transparent));
    fMic.SetImagePassive(Filled(picture, picture, Qt::transparent));
    fMic.SetImageBackground(QImage());
    fMic.SetIsSmallSize(false);
    // A control lower than its pictures' half (the layout may reduce it) halves them again.
    fMic.resize(100, picture == 80 ? fMic.height() : 120);
    fMic.DoPeakValueChanged(nullptr, 1);
    // Painted on an image reaching well below the control: the ring's ink, clipped by nothing.
    QImage image(fMic.width(), fMic.height() + 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    fMic.Paint(painter);
    painter.end();
    int inside = 0;
    int below = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (image.pixelColor(x, y).green() > 100)
          ++(y < fMic.height() ? inside : below);
    EXPECT_GT(inside, 50) << "the ring is drawn";
    EXPECT_EQ(below, 0) << "the ring reaches below the control";
  }
}

// The level ring goes round the microphone's foot on the floor, not across its stand: where the
// microphone's picture shows, the ring never does (its back half passes behind the stand), it shows
// on either side of the foot and in front of it, and its lowest ink stays 3 pixels or more above the
// control's bottom edge (the window's, where the control stands at the screen's foot).
TEST_F(tMicrophoneTest, TheLevelRingGoesRoundTheFootNotAcrossTheStand)
{
  // A stand: a grey column down the middle of the picture on a foot along its bottom.
  QImage stand = Filled(80, 80, Qt::transparent);
  {
    QPainter p(&stand);
    p.fillRect(36, 0, 8, 80, QColor(128, 128, 128));
    p.fillRect(20, 72, 40, 8, QColor(128, 128, 128));
  }
  fMic.SetImageActive(Filled(80, 80, Qt::transparent));
  fMic.SetImagePassive(stand);
  fMic.SetImageBackground(QImage());
  fMic.DoPeakValueChanged(nullptr, 1);
  const QImage image = Paint();
  const QRectF picture = fMic.LastDestRect();
  ASSERT_EQ(picture, QRectF(30, cFoot - 40, 40, 40));
  const auto green = [&](int aX, int aY) {
    const QColor c = image.pixelColor(aX, aY);
    return c.alpha() > 100 && c.green() > c.red() + 60;
  };
  int onStand = 0, left = 0, right = 0, front = 0, lowest = -1;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const bool standShows = qAlpha(stand.pixel(std::clamp(int((x - picture.x()) * 2), 0, 79),
                                                 std::clamp(int((y - picture.y()) * 2), 0, 79))) > 0 &&
                              picture.contains(QPointF(x + 0.5, y + 0.5));
      if (!green(x, y))
        continue;
      lowest = std::max(lowest, y);
      onStand += standShows ? 1 : 0;
      left += x < 40 && y >= cFoot - 4 && y <= cFoot + 4 ? 1 : 0;
      right += x >= 60 && y >= cFoot - 4 && y <= cFoot + 4 ? 1 : 0;
      front += x >= 40 && x < 60 && y >= cFoot ? 1 : 0;
    }
  EXPECT_EQ(onStand, 0) << "the ring is drawn across the microphone";
  EXPECT_GT(left, 0);
  EXPECT_GT(right, 0);
  EXPECT_GT(front, 0) << "the ring does not pass in front of the foot";
  EXPECT_LE(lowest, fMic.height() - 4) << "the ring reaches the control's bottom edge";
}

// The background picture, a shade around the floor's middle stretched over the whole control,
// keeps its look when the control is far wider than the picture: the colours along any line from
// the bottom centre are those of the picture's, scaled as the stretch scales them.
TEST_F(tMicrophoneTest, TheStretchedShadeKeepsThePicturesRings)
{
  // A 20-pixel picture of rings around its bottom centre: red up to 5 pixels, green up to 12,
  // blue beyond.
  QImage shade(20, 20, QImage::Format_ARGB32);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      const double d = std::hypot(x + 0.5 - 10, y + 0.5 - 20);
      shade.setPixelColor(x, y, d < 5 ? QColor(Qt::red) : d < 12 ? QColor(Qt::green) : QColor(Qt::blue));
    }
  fMic.SetImageBackground(shade);
  fMic.SetImageActive(QImage());
  fMic.SetImagePassive(QImage());
  fMic.resize(400, 100);
  const QImage image = Paint();
  // Across: 20 picture pixels over 400; up: over 100. Points well inside each ring.
  struct tCase
  {
    QPoint At;
    QColor Colour;
  };
  for (const tCase& c : {tCase{{200, 95}, Qt::red}, tCase{{200 + 50, 99}, Qt::red}, tCase{{200, 60}, Qt::green},
                         tCase{{200 + 160, 99}, Qt::green}, tCase{{200, 20}, Qt::blue}, tCase{{5, 99}, Qt::green},
                         tCase{{395, 2}, Qt::blue}}) {
    const QColor seen = image.pixelColor(c.At);
    EXPECT_EQ(seen, c.Colour) << c.At.x() << "," << c.At.y() << " " << seen.name().toStdString();
  }
}

TEST_F(tMicrophoneTest, HeadphonesAtHalfOrQuarterSize)
{
  fMic.SetImageHeadphones(Filled(40, 40, Qt::red));
  QImage image = Paint();
  EXPECT_EQ(Pixel(image, 10 + 19, 2 + 19), 0xFFFF0000u);
  EXPECT_EQ(Pixel(image, 10 + 21, 2 + 21), 0xFF000000u);
  // Half of 160 is more than 100 - 30: a quarter.
  fMic.SetImageHeadphones(Filled(160, 160, Qt::red));
  image = Paint();
  EXPECT_EQ(Pixel(image, 10 + 39, 2 + 39), 0xFFFF0000u);
  EXPECT_EQ(Pixel(image, 10 + 41, 2 + 20), 0xFF000000u);
}

}  // namespace
