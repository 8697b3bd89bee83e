// The LED meter painted offscreen: lamp height from the control's height, lit lamps counted from
// the bottom in the colour ramp, unlit lamps grey, values beyond the lamp count.

#include "controls/uCtrlLedMeter.h"
#include "kvControlsTest.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

constexpr uint32_t cGrey = 0xFFA9A9A9;
constexpr uint32_t cBlack = 0xFF000000;

class tLedMeterTest : public tScaledTest
{
protected:
  // The centre pixel of lamp aIndex (0 at the bottom) on a meter with lamps 8 high.
  static uint32_t Lamp(const QImage& aImage, int aIndex) { return Pixel(aImage, 10, (39 - aIndex) * 8 + 4); }
  tCtrlLedMeter fMeter;
};

TEST_F(tLedMeterTest, LampsAreWholePixelsAndTheRemainderStaysEmptyAtTheBottom)
{
  EXPECT_EQ(fMeter.width(), 20);
  EXPECT_EQ(fMeter.height(), 332);
  const QImage image = PaintToImage(fMeter);
  // 332 / 40 = 8: 320 pixels of lamps, the bottom 12 untouched.
  EXPECT_EQ(Pixel(image, 10, 0), cBlack);
  EXPECT_EQ(Pixel(image, 10, 4), cGrey);
  EXPECT_EQ(Pixel(image, 10, 7), cBlack);
  EXPECT_EQ(Pixel(image, 10, 8), cBlack);
  EXPECT_EQ(Pixel(image, 10, 319), cBlack);
  for (int y = 320; y < 332; ++y)
    EXPECT_EQ(qAlpha(Pixel(image, 10, y)), 0) << y;
  // Outlined on the sides too.
  EXPECT_EQ(Pixel(image, 0, 4), cBlack);
  EXPECT_EQ(Pixel(image, 19, 4), cBlack);
}

// At 200 % the lamps fill the whole control in the screen's pixels: twice as high (whole pixels
// each), the full width, a two-pixel outline, not a quarter-size meter in a corner.
TEST_F(tLedMeterTest, LampsFillTheControlAtTwiceTheScale)
{
  SetScale(2);
  tCtrlLedMeter meter;
  meter.SetValue(40);
  QImage image(40, 664, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(2);
  image.fill(Qt::transparent);
  {
    QPainter painter(&image);
    meter.Paint(painter);
  }
  // 664 / 40 = 16 device pixels a lamp; the bottom 24 untouched.
  for (const int lamp : {0, 20, 39}) {
    SCOPED_TRACE(lamp);
    const int top = (39 - lamp) * 16;
    for (const int x : {4, 20, 35})
      EXPECT_EQ(Pixel(image, x, top + 8), tCtrlLedMeter::LampColor(lamp)) << x;
    EXPECT_EQ(Pixel(image, 20, top), cBlack);
    EXPECT_EQ(Pixel(image, 20, top + 1), cBlack);
    EXPECT_EQ(Pixel(image, 20, top + 2), tCtrlLedMeter::LampColor(lamp));
    EXPECT_EQ(Pixel(image, 38, top + 8), cBlack);
    EXPECT_EQ(Pixel(image, 39, top + 8), cBlack);
  }
  EXPECT_EQ(qAlpha(Pixel(image, 20, 645)), 0);
}

TEST_F(tLedMeterTest, ValueLightsLampsFromTheBottom)
{
  struct tCase
  {
    int Value;
    int Lit;
  };
  for (const tCase c : {tCase{0, 0}, tCase{1, 1}, tCase{17, 17}, tCase{40, 40}, tCase{41, 40}, tCase{-3, 0}}) {
    fMeter.SetValue(c.Value);
    EXPECT_EQ(fMeter.Value(), c.Value);
    const QImage image = PaintToImage(fMeter);
    for (int i = 0; i < tCtrlLedMeter::cLampCount; ++i)
      EXPECT_EQ(Lamp(image, i), i < c.Lit ? tCtrlLedMeter::LampColor(i) : cGrey)
          << "value " << c.Value << " lamp " << i;
  }
}

TEST_F(tLedMeterTest, RampRunsFromBlueToRed)
{
  fMeter.SetValue(40);
  const QImage image = PaintToImage(fMeter);
  EXPECT_EQ(Lamp(image, 0), 0xFF2870C8u);
  EXPECT_EQ(Lamp(image, 28), 0xFF00FF00u);
  EXPECT_EQ(Lamp(image, 34), 0xFFFFFF00u);
  EXPECT_EQ(Lamp(image, 39), 0xFFFF2B00u);
  EXPECT_EQ(tCtrlLedMeter::LampColor(40), cGrey);
  EXPECT_EQ(tCtrlLedMeter::LampColor(-1), cGrey);
}

TEST_F(tLedMeterTest, ChangedValueRepaintsTheBuffer)
{
  (void)PaintToImage(fMeter);
  fMeter.SetValue(3);
  const QImage image = fMeter.grab().toImage();
  EXPECT_EQ(Pixel(image, 10, 39 * 8 + 4), 0xFF2870C8u);
  EXPECT_EQ(Pixel(image, 10, 36 * 8 + 4), cGrey);
}

}  // namespace
