/*
 * Tests a stepper control whose clamped integer value is shown in a label. Its plus and minus
 * buttons step and then repeat on a timer that speeds up, and it also takes vertical mouse drags
 * and arrow keys. A skinned variant adds touch margins around its buttons and a choice of button
 * styles. The fixtures count value-change callbacks and check the sender, so each test can tell
 * which calls report a change. Repeat behaviour is driven by calling RepeatTimerTick directly, so
 * intervals and values can be read one tick at a time.
 */
#include "controls/dmStyling.h"
#include "controls/uCtrlPaint.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "controls/uCtrlStepper.h"
#include "kvControlsTest.h"
#include "screens/kvPixelContrast.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class tStepperTest : public tScaledTest
{
protected:
  tStepperTest()
  {
    fStepper.SetOnValueChanged([this](tSender aSender) {
      EXPECT_EQ(aSender, &fStepper);
      ++fChanges;
    });
  }
  QString Text() const { return fStepper.Label()->text(); }
  // Sends only a key press, with no modifiers and no release, so every key expectation below rests
  // on the press alone.
  void Key(int aKey)
  {
    QKeyEvent press(QEvent::KeyPress, aKey, Qt::NoModifier);
    QApplication::sendEvent(&fStepper, &press);
  }
  tCtrlStepper fStepper;
  int fChanges = 0;
};

}  // namespace

TEST_F(tStepperTest, RangeClampsAndReportsChanges)
{
  EXPECT_EQ(fStepper.Value(), 50);
  EXPECT_EQ(fStepper.ValueMin(), 0);
  EXPECT_EQ(fStepper.ValueMax(), 100);
  EXPECT_EQ(Text(), "50");
  EXPECT_EQ(fStepper.size(), QSize(100, 25));

  // Lowering the maximum below the current 50 pulls the value down to 30 and reports one change.
  fStepper.SetValueMax(30);
  EXPECT_EQ(fStepper.Value(), 30);
  EXPECT_EQ(Text(), "30");
  EXPECT_EQ(fChanges, 1);

  fStepper.SetValueMax(100);
  fStepper.SetValue(150);
  EXPECT_EQ(fStepper.Value(), 100);
  EXPECT_EQ(fChanges, 2);
  // Setting the value the stepper already holds must not report a change.
  fStepper.SetValue(100);
  EXPECT_EQ(fChanges, 2);

  // A minimum above the maximum wins.
  fStepper.SetValueMin(120);
  EXPECT_EQ(fStepper.Value(), 120);
  // With a minimum of 120 and a maximum of 100, any lower value is lifted back to 120.
  fStepper.SetValue(0);
  EXPECT_EQ(fStepper.Value(), 120);
}

TEST_F(tStepperTest, FormatAndCustomText)
{
  fStepper.SetFormatString(QStringLiteral("%d ms"));
  EXPECT_EQ(Text(), "50 ms");
  // The callback may overwrite the formatted text; where it leaves aText alone, the format
  // string's result stays.
  fStepper.SetOnCustomText([](tSender, int aValue, QString& aText) {
    if (aValue == 51)
      aText = QStringLiteral("fast");
  });
  // At 50 the callback does not touch the text, so "50 ms" remains.
  EXPECT_EQ(Text(), "50 ms");
  fStepper.SetValue(51);
  EXPECT_EQ(Text(), "fast");
  fStepper.SetValue(52);
  EXPECT_EQ(Text(), "52 ms");
}

TEST_F(tStepperTest, RepeatAcceleratesAndTakesBiggerSteps)
{
  fStepper.SetValueMax(1000);
  fStepper.SetValue(95);
  fStepper.StartRepeat(+1);
  ASSERT_TRUE(fStepper.RepeatTimer()->isActive());
  std::vector<int> intervals;
  std::vector<int> values;
  // Each pass records the interval in force before a tick, then ticks and records the new value.
  for (int i = 0; i < 18; ++i) {
    intervals.push_back(fStepper.RepeatTimer()->interval());
    fStepper.RepeatTimerTick();
    values.push_back(fStepper.Value());
  }
  // The expected intervals shrink by about a tenth per tick, 500 to 450 to 405, and the last two
  // are both 94, so the speed-up stops there.
  EXPECT_EQ(intervals,
            (std::vector<int>{500, 450, 405, 364, 328, 295, 266, 239, 215, 194, 175, 158, 142, 128, 115, 104, 94, 94}));
  // 96 .. 101 by one; then by two.
  EXPECT_EQ(std::vector<int>(values.begin(), values.begin() + 9),
            (std::vector<int>{96, 97, 98, 99, 100, 101, 103, 105, 107}));
  // From 299 the next tick adds 2 and the one after adds 5, so the expected step grows again
  // between these two ticks.
  fStepper.SetValue(299);
  fStepper.RepeatTimerTick();
  EXPECT_EQ(fStepper.Value(), 301);
  fStepper.RepeatTimerTick();
  EXPECT_EQ(fStepper.Value(), 306);
  fStepper.StopRepeat();
  EXPECT_FALSE(fStepper.RepeatTimer()->isActive());
}

TEST_F(tStepperTest, ButtonsStepOnClickAndRepeatWhileHeld)
{
  fStepper.show();
  // Pressing plus starts the repeat timer in direction +1 without stepping yet; in this control
  // the step comes with the release.
  QTest::mousePress(fStepper.PlusButton(), Qt::LeftButton);
  EXPECT_TRUE(fStepper.RepeatTimer()->isActive());
  EXPECT_EQ(fStepper.RepeatDirection(), 1);
  EXPECT_EQ(fStepper.Value(), 50);
  fStepper.RepeatTimerTick();
  EXPECT_EQ(fStepper.Value(), 51);
  QTest::mouseRelease(fStepper.PlusButton(), Qt::LeftButton);
  EXPECT_FALSE(fStepper.RepeatTimer()->isActive());
  EXPECT_EQ(fStepper.Value(), 52) << "the release is also a click";
  QTest::mouseClick(fStepper.MinusButton(), Qt::LeftButton);
  EXPECT_EQ(fStepper.Value(), 51);
  // Both buttons are squares as tall as the 25-high control, sitting at the two ends of its 100
  // width.
  EXPECT_EQ(fStepper.MinusButton()->geometry(), QRect(0, 0, 25, 25));
  EXPECT_EQ(fStepper.PlusButton()->geometry(), QRect(75, 0, 25, 25));
  EXPECT_EQ(fStepper.MinusButton()->objectName(), "stepperbuttonleft");
  EXPECT_FALSE(fStepper.PlusButton()->styleSheet().isEmpty());
}

TEST_F(tStepperTest, DragAndKeys)
{
  fStepper.SetValue(40);
  // Each move is measured from the press point and the start value 40, not from the previous move:
  // y 45 is 25 below y 20 and gives 40 - 10 = 30.
  MouseDown(&fStepper, {50, 20});
  MouseMove(&fStepper, {50, -5}, Qt::LeftButton);
  EXPECT_EQ(fStepper.Value(), 50) << "25 units up cover a tenth of 0..100";
  EXPECT_EQ(fStepper.cursor().shape(), Qt::ArrowCursor) << "above the field";
  MouseMove(&fStepper, {50, 45}, Qt::LeftButton);
  EXPECT_EQ(fStepper.Value(), 30);
  MouseUp(&fStepper, {50, 45});
  MouseMove(&fStepper, {50, 10});
  EXPECT_EQ(fStepper.Value(), 30) << "no drag after the release";
  EXPECT_EQ(fStepper.cursor().shape(), Qt::SplitVCursor);

  // Left and Up both step down, and Right and Down both step up, each by ValueStep (1 here, 5
  // after SetValueStep).
  Key(Qt::Key_Left);
  EXPECT_EQ(fStepper.Value(), 29);
  Key(Qt::Key_Up);
  EXPECT_EQ(fStepper.Value(), 28);
  fStepper.SetValueStep(5);
  Key(Qt::Key_Right);
  EXPECT_EQ(fStepper.Value(), 33);
  Key(Qt::Key_Down);
  EXPECT_EQ(fStepper.Value(), 38);
}

TEST_F(tStepperTest, DragStartingAtMinusOneStillDrags)
{
  // In -10..10 a 25-unit drag upwards adds a tenth of the 20-wide range, which is 2, so the drag
  // must also work from -1 and reach 1.
  fStepper.SetValueMin(-10);
  fStepper.SetValueMax(10);
  fStepper.SetValue(-1);
  MouseDown(&fStepper, {50, 20});
  MouseMove(&fStepper, {50, -5}, Qt::LeftButton);
  EXPECT_EQ(fStepper.Value(), 1);
}

// ---------------------------------------------------------------------------------------------
// The skinned stepper

namespace {

class tStepperCustomTest : public tScaledTest
{
protected:
  tStepperCustomTest()
  {
    fStepper.SetValueMax(1000);
    fStepper.show();
  }
  tCtrlStepperCustom fStepper;
};

}  // namespace

TEST_F(tStepperCustomTest, HoldingPlusStepsAtOnceThenRepeats)
{
  EXPECT_EQ(fStepper.height(), 22);
  EXPECT_EQ(fStepper.Label()->font(), KitFont(12, false, fStepper.Label()));
  fStepper.SetValue(95);
  tCtrlSkinBtnIcon* plus = fStepper.PlusButton();
  EXPECT_EQ(plus->VectorSymbolID(), tVectorSymbolID::vsPlus);
  EXPECT_EQ(plus->VectorSymbolScale(), 0.6);
  EXPECT_EQ(plus->focusPolicy(), Qt::NoFocus);
  // Unlike the plain stepper, a press steps at once (95 to 96) and each tick adds one more, with
  // the interval going from 500 to 450; the release then adds nothing.
  MouseDown(plus, {8, 8});
  EXPECT_EQ(fStepper.Value(), 96) << "at once";
  EXPECT_EQ(fStepper.RepeatTimer()->interval(), 500);
  fStepper.RepeatTimerTick();
  EXPECT_EQ(fStepper.Value(), 97);
  EXPECT_EQ(fStepper.RepeatTimer()->interval(), 450);
  fStepper.RepeatTimerTick();
  EXPECT_EQ(fStepper.Value(), 98);
  MouseUp(plus, {8, 8});
  EXPECT_FALSE(fStepper.RepeatTimer()->isActive());
  EXPECT_EQ(fStepper.Value(), 98) << "no extra step at the release";

  MouseDown(fStepper.MinusButton(), {8, 8});
  EXPECT_EQ(fStepper.Value(), 97);
  MouseLeave(fStepper.MinusButton());
  EXPECT_FALSE(fStepper.RepeatTimer()->isActive()) << "leaving the button stops";
  MouseUp(fStepper.MinusButton(), {8, 8});
}

TEST_F(tStepperCustomTest, TouchMarginAndButtonStyles)
{
  // Default style: 16 wide, 3 from top and bottom.
  EXPECT_EQ(fStepper.PlusButton()->geometry(), QRect(84, 3, 16, 16));
  // In the default style each button stands alone. A press up to 3 pixels outside a button still
  // counts as a hit on it, while a press 7 pixels away lands in the value field.
  EXPECT_EQ(fStepper.MinusButton()->ButtonPosInGroup(), tButtonPosInGroup::pigAlone);
  MouseDown(&fStepper, {81, 11});  // 3 left of the plus button
  EXPECT_EQ(fStepper.Value(), 51);
  MouseUp(&fStepper, {81, 11});
  EXPECT_FALSE(fStepper.RepeatTimer()->isActive());
  MouseDown(&fStepper, {19, 21});  // 3 right of and below the minus button
  EXPECT_EQ(fStepper.Value(), 50);
  MouseUp(&fStepper, {19, 21});
  MouseDown(&fStepper, {77, 11});  // 7 away: the value field, a drag
  MouseUp(&fStepper, {77, 11});
  EXPECT_EQ(fStepper.Value(), 50);

  fStepper.resize(100, 30);
  fStepper.SetButtonStyle(tStepperButtonStyle::sbsPosInGroup);
  EXPECT_EQ(fStepper.height(), 22);
  // In the grouped style the height stays 22 even after resizing to 30, and the buttons fill that
  // height, 21 wide at the two ends, with left and right group corners.
  EXPECT_EQ(fStepper.PlusButton()->geometry(), QRect(100 - 21, 0, 21, 22));
  EXPECT_EQ(fStepper.MinusButton()->ButtonPosInGroup(), tButtonPosInGroup::pigLeft);
  EXPECT_EQ(fStepper.PlusButton()->ButtonPosInGroup(), tButtonPosInGroup::pigRight);

  tSkinBtnHost host;
  fStepper.SetSkinBtnHost(&host);
  EXPECT_EQ(fStepper.SkinBtnHost(), &host);
  EXPECT_EQ(fStepper.PlusButton()->SkinBtnHost(), &host);
  // Only when KV_SAVE_RENDERS names a folder, a skinned and a plain stepper are drawn side by side
  // on a dark ground, scaled up three times and saved as steppers.png.
  if (qEnvironmentVariableIsSet("KV_SAVE_RENDERS")) {
    TDataModule_Styling styling;
    tCtrlStepperCustom skinned;
    skinned.SetSkinBtnHost(&styling.SkinBtnHost_ExerciseSettings_Stepper);
    skinned.SetFormatString(QStringLiteral("%d bpm"));
    skinned.show();
    tCtrlStepper plain;
    plain.show();
    QImage image(220, 30, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0x30, 0x30, 0x30));
    skinned.render(&image, QPoint(5, 4));
    plain.render(&image, QPoint(112, 2));
    image.scaled(image.size() * 3).save(qEnvironmentVariable("KV_SAVE_RENDERS") + QStringLiteral("/steppers.png"));
  }

  // Disabling the stepper disables its buttons, and a press inside the plus button's margin no
  // longer changes the value.
  fStepper.setEnabled(false);
  EXPECT_FALSE(fStepper.PlusButton()->isEnabled());
  MouseDown(&fStepper, {81, 11});
  MouseUp(&fStepper, {81, 11});
  EXPECT_EQ(fStepper.Value(), 50);
}

TEST_F(tStepperTest, KeyboardFocusTurnsTheTextOrange)
{
  // Reads the label's window-text colour as ARGB.
  auto textColor = [this] { return fStepper.Label()->palette().color(QPalette::WindowText).rgba(); };
  // Focus by mouse keeps the text white, focus by Tab turns it orange, and losing focus brings
  // white back.
  QFocusEvent byMouse(QEvent::FocusIn, Qt::MouseFocusReason);
  QApplication::sendEvent(&fStepper, &byMouse);
  EXPECT_EQ(textColor(), 0xFFFFFFFFu);
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(&fStepper, &out);
  QFocusEvent byTab(QEvent::FocusIn, Qt::TabFocusReason);
  QApplication::sendEvent(&fStepper, &byTab);
  EXPECT_EQ(textColor(), 0xFFFFA500u);
  QApplication::sendEvent(&fStepper, &out);
  EXPECT_EQ(textColor(), 0xFFFFFFFFu);
}

TEST_F(tStepperTest, ValueStaysWhiteUnderAStyledParent)
{
  QWidget parent;
  parent.setStyleSheet(QStringLiteral("QWidget { color: #000000; background: #202020; }"));
  auto* stepper = new tCtrlStepper(&parent);
  stepper->SetValue(88);
  parent.resize(120, 40);
  parent.show();
  // Counts pure white pixels in columns 30..69, where the value is drawn; more than five shows
  // that the parent's black text colour did not reach the label.
  const QImage image = stepper->grab().toImage();
  int white = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 30; x < 70; ++x)
      white += image.pixel(x, y) == 0xFFFFFFFFu ? 1 : 0;
  EXPECT_GT(white, 5);
}

// The settings lists are light: the white value reads on its field there.
TEST_F(tStepperTest, ValueReadsOnItsFieldOverALightPanel)
{
  QWidget parent;
  parent.setStyleSheet(QStringLiteral("QWidget { background: #FBFBFB; }"));
  parent.setAttribute(Qt::WA_StyledBackground, true);
  auto* stepper = new tCtrlStepper(&parent);
  stepper->SetValue(110);
  parent.resize(140, 40);
  stepper->move(10, 5);
  parent.show();
  const QImage image = parent.grab().toImage();
  // The label's rectangle in parent coordinates, shrunk by one pixel on each side so that its
  // border is left out.
  const QRect field = stepper->Label()->geometry().translated(stepper->pos()).adjusted(1, 1, -1, -1);
  ASSERT_FALSE(field.isEmpty());
  const QColor ground = kvScreensTest::DominantColor(image, field);
  // The strongest contrast against the field's most common colour must reach 4.5.
  EXPECT_GE(kvScreensTest::MaxContrast(image, field, ground), 4.5) << qPrintable(ground.name());
}
