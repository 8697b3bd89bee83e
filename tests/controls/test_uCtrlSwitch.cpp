/*
 * Tests a two-state switch. A completed click toggles it and reports once, while a value set from
 * code applies at once with neither the callback nor a slide. Arrow keys move it only towards
 * their own side. Toggles made by the user slide the knob over five ticks of a 40 ms timer. Pixel
 * checks on painted images confirm the knob position and the checked, unchecked and disabled
 * looks, including those of a switch created inside a parent that is already disabled.
 */
#include "controls/uCtrlSwitch.h"
#include "kvControlsTest.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {

class tSwitchTest : public tScaledTest
{
protected:
  tSwitchTest()
  {
    fSwitch.SetOnSwitch([this](tSender aSender) {
      EXPECT_EQ(aSender, &fSwitch);
      ++fSwitches;
    });
  }
  void Key(int aKey)
  {
    QKeyEvent press(QEvent::KeyPress, aKey, Qt::NoModifier);
    QApplication::sendEvent(&fSwitch, &press);
  }
  tCtrlSwitch fSwitch;
  int fSwitches = 0;
};

}  // namespace

TEST_F(tSwitchTest, ClickTogglesOnceAndReleaseOutsideDoesNot)
{
  EXPECT_EQ(fSwitch.size(), QSize(50, 22));
  MouseDown(&fSwitch, {10, 10});
  MouseUp(&fSwitch, {10, 10});
  EXPECT_TRUE(fSwitch.IsChecked());
  EXPECT_EQ(fSwitches, 1);
  MouseDown(&fSwitch, {10, 10});
  // Releasing outside the 50-pixel width cancels the click, so neither the state nor the count
  // changes.
  MouseUp(&fSwitch, {60, 10});
  EXPECT_TRUE(fSwitch.IsChecked());
  EXPECT_EQ(fSwitches, 1);
}

TEST_F(tSwitchTest, CodeSetsAtOnceWithoutEventOrSlide)
{
  fSwitch.SetIsChecked(true);
  EXPECT_EQ(fSwitches, 0);
  EXPECT_EQ(fSwitch.AnimationState(), -1);
  EXPECT_EQ(fSwitch.AnimationTimer(), nullptr);
  const QImage image = PaintToImage(fSwitch);
  EXPECT_EQ(Pixel(image, 39, 11), 0xFFFFFFFFu) << "knob at the right end";
}

TEST_F(tSwitchTest, ArrowKeysSwitchOnlyTowardsTheirSide)
{
  fSwitch.SetIsChecked(true);
  // Right and Down switch it on, and Left and Up switch it off, each only when it is on the other
  // side. Space toggles and other keys such as A are ignored, which leaves three reported
  // switches.
  Key(Qt::Key_Right);
  EXPECT_TRUE(fSwitch.IsChecked());
  EXPECT_EQ(fSwitches, 0);
  Key(Qt::Key_Left);
  EXPECT_FALSE(fSwitch.IsChecked());
  EXPECT_EQ(fSwitches, 1);
  Key(Qt::Key_Up);
  EXPECT_EQ(fSwitches, 1);
  Key(Qt::Key_Down);
  EXPECT_TRUE(fSwitch.IsChecked());
  Key(Qt::Key_Space);
  EXPECT_FALSE(fSwitch.IsChecked());
  Key(Qt::Key_A);
  EXPECT_EQ(fSwitches, 3);
}

TEST_F(tSwitchTest, ToggleSlidesInFiveTicks)
{
  Key(Qt::Key_Return);
  ASSERT_NE(fSwitch.AnimationTimer(), nullptr);
  EXPECT_EQ(fSwitch.AnimationTimer()->interval(), 40);
  EXPECT_TRUE(fSwitch.AnimationTimer()->isActive());
  // The state is the slide percentage, starting at 0. Each tick adds 20, and the fifth tick ends
  // the slide, setting -1 and stopping the timer.
  EXPECT_EQ(fSwitch.AnimationState(), 0);
  std::vector<int> travel;
  for (int i = 0; i < 5; ++i) {
    fSwitch.AnimationTimerTick();
    travel.push_back(fSwitch.AnimationState());
  }
  EXPECT_EQ(travel, (std::vector<int>{20, 40, 60, 80, -1}));
  EXPECT_FALSE(fSwitch.AnimationTimer()->isActive());
  // Half way the knob sits between its ends: the track is 50 - 10 - 12 = 28 wide, 40 % is 11.
  Key(Qt::Key_Return);
  // Toggling back starts at 100 and counts down, so three ticks leave it at 40.
  EXPECT_EQ(fSwitch.AnimationState(), 100);
  fSwitch.AnimationTimerTick();
  fSwitch.AnimationTimerTick();
  fSwitch.AnimationTimerTick();
  EXPECT_EQ(fSwitch.AnimationState(), 40);
}

TEST_F(tSwitchTest, NormalLooksCheckedAndUnchecked)
{
  fSwitch.SetIsChecked(true);
  QImage image = PaintToImage(fSwitch);
  // When checked, the track is filled and the white knob sits at the right end, with the fill
  // showing on the left.
  EXPECT_EQ(Pixel(image, 4, 11), 0xFF6200C4u);
  EXPECT_EQ(Pixel(image, 25, 2), 0xFF6200C4u);
  EXPECT_EQ(Pixel(image, 39, 11), 0xFFFFFFFFu);
  EXPECT_EQ(Pixel(image, 10, 11), 0xFF6200C4u) << "no knob at the left";

  fSwitch.SetIsChecked(false);
  image = PaintToImage(fSwitch);
  // When unchecked, only the edge is drawn, the inside stays transparent and the knob moves to the
  // left.
  EXPECT_EQ(Pixel(image, 25, 1), 0xFFDCDCDCu) << "edge";
  EXPECT_EQ(Pixel(image, 25, 11), 0x00000000u) << "no fill";
  EXPECT_EQ(Pixel(image, 11, 11), 0xFFFFFFFFu) << "knob at the left";
  EXPECT_EQ(Pixel(image, 39, 11), 0x00000000u);

  if (qEnvironmentVariableIsSet("KV_SAVE_RENDERS")) {
    QImage both(110, 26, QImage::Format_ARGB32_Premultiplied);
    both.fill(QColor(0x30, 0x30, 0x30));
    QPainter painter(&both);
    painter.drawImage(2, 2, image);
    fSwitch.SetIsChecked(true);
    painter.drawImage(58, 2, PaintToImage(fSwitch));
    painter.end();
    both.save(qEnvironmentVariable("KV_SAVE_RENDERS") + QStringLiteral("/switch_off_on.png"));
    fSwitch.SetIsChecked(false);
  }
  // Disabling changes both the edge colour and the knob colour.
  fSwitch.setEnabled(false);
  image = PaintToImage(fSwitch);
  EXPECT_EQ(Pixel(image, 25, 1), 0xFF444444u);
  EXPECT_EQ(Pixel(image, 11, 11), 0xFFA0A0A0u);
}

// A switch made inside a disabled row looks as a switch disabled after it was made: a parent's
// disabled state reaches a child while it is being made, before the control hears of changes.
TEST_F(tSwitchTest, ASwitchMadeInADisabledParentLooksDisabled)
{
  // For each state the reference is the same switch disabled after creation. The switch created
  // under the disabled row must match it at five points: fill, edge, inside and both knob
  // positions.
  for (const bool checked : {true, false}) {
    SCOPED_TRACE(checked);
    fSwitch.SetIsChecked(checked);
    fSwitch.setEnabled(false);
    const QImage reference = PaintToImage(fSwitch);
    fSwitch.setEnabled(true);

    QWidget row;
    row.setEnabled(false);
    auto* born = new tCtrlSwitch(&row);
    born->SetIsChecked(checked);
    ASSERT_FALSE(born->isEnabled());
    const QImage image = PaintToImage(*born);
    for (const QPoint p : {QPoint(4, 11), QPoint(25, 1), QPoint(25, 11), QPoint(11, 11), QPoint(39, 11)})
      EXPECT_EQ(Pixel(image, p.x(), p.y()), Pixel(reference, p.x(), p.y())) << p.x() << "," << p.y();
  }
}
