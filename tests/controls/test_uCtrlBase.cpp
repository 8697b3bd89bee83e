/*
 * Tests tCtrlBase through tProbeCtrl, a subclass whose InternalPaint counts its calls, records the
 * target rect and fills it red, so each test can tell whether and where real painting happened.
 * The fixture installs a state-change handler that collects every announced tSkinState in order,
 * so tests compare whole transition sequences. The tests cover double-buffer sizing against the
 * screen scale, when a buffered control calls InternalPaint again, state changes that repeat or
 * come from the mouse, the press-and-release rule for clicks, and the screen metrics' scale
 * conversions.
 */
#include "controls/uCtrlBase.h"
#include "kvControlsTest.h"
#include "score/uSheet.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Opens up the protected SetCurrentState and the fNeedsRender flag so a test can check render
// requests without painting.
class tProbeCtrl : public tCtrlBase
{
public:
  using tCtrlBase::SetCurrentState;
  bool NeedsRender() const { return fNeedsRender; }
  void ClearNeedsRender() { fNeedsRender = false; }
  int fPaints = 0;
  QRectF fPaintedTarget;

protected:
  void InternalPaint(QPainter& aCanvas) override
  {
    ++fPaints;
    // The rect is copied at paint time, so a test can see whether painting ran in buffer units or
    // logical units.
    fPaintedTarget = fTargetRect;
    aCanvas.fillRect(fTargetRect, QColor(0xFF, 0, 0));
  }
};

class tCtrlBaseTest : public tScaledTest
{
protected:
  tCtrlBaseTest()
  {
    fCtrl.resize(100, 30);
    // Each event must come from the control itself; the states are kept in arrival order.
    fCtrl.SetOnStateChange([this](tSender aSender, tSkinState aState) {
      EXPECT_EQ(aSender, &fCtrl);
      fEvents.push_back(aState);
    });
  }
  tProbeCtrl fCtrl;
  std::vector<tSkinState> fEvents;
};

}  // namespace

TEST_F(tCtrlBaseTest, BufferFollowsTheScreenScaleAndPaintsOnlyAfterFullRepaint)
{
  SetScale(1.5);
  fCtrl.show();
  fCtrl.SetDoubleBufferEnabled(true);
  ASSERT_NE(fCtrl.BufferBitmap(), nullptr);
  // The 100 x 30 control at scale 1.5 gets a buffer of 100 * 1.5 = 150 by 30 * 1.5 = 45 device
  // pixels.
  EXPECT_EQ(fCtrl.BufferBitmap()->size(), QSize(150, 45));
  EXPECT_EQ(fCtrl.TargetRect(), QRectF(0, 0, 150, 45));
  EXPECT_DOUBLE_EQ(fCtrl.TargetScale(), 1.5);

  const QImage first = PaintToImage(fCtrl);
  EXPECT_EQ(fCtrl.fPaints, 1);
  // The last logical pixel is red, so the scaled buffer covers the whole control when it is copied
  // back.
  EXPECT_EQ(Pixel(first, 99, 29), 0xFFFF0000u);
  PaintToImage(fCtrl);
  EXPECT_EQ(fCtrl.fPaints, 1) << "a plain repaint only copies the buffer";
  fCtrl.FullRepaint();
  PaintToImage(fCtrl);
  EXPECT_EQ(fCtrl.fPaints, 2);
  fCtrl.resize(50, 20);
  // The buffer follows the new size at the same scale: 50 * 1.5 = 75 and 20 * 1.5 = 30; the next
  // paint redraws.
  EXPECT_EQ(fCtrl.BufferBitmap()->size(), QSize(75, 30));
  PaintToImage(fCtrl);
  EXPECT_EQ(fCtrl.fPaints, 3);
}

TEST_F(tCtrlBaseTest, UnbufferedPaintsInLogicalUnitsAndZeroSizedBufferPaintsNothing)
{
  SetScale(1.5);
  PaintToImage(fCtrl);
  EXPECT_EQ(fCtrl.fPaints, 1);
  // Without a buffer the target stays in logical units and the scale is 1.0, even at a screen
  // scale of 1.5.
  EXPECT_EQ(fCtrl.fPaintedTarget, QRectF(0, 0, 100, 30));
  EXPECT_DOUBLE_EQ(fCtrl.TargetScale(), 1.0);

  fCtrl.SetDoubleBufferEnabled(true);
  // A buffer with zero width or zero height calls no InternalPaint, even after FullRepaint.
  for (QSize size : {QSize(0, 30), QSize(100, 0)}) {
    fCtrl.resize(size);
    fCtrl.FullRepaint();
    QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    fCtrl.Paint(painter);
    EXPECT_EQ(fCtrl.fPaints, 1) << size.width() << "x" << size.height();
  }
}

TEST_F(tCtrlBaseTest, SameStateNeitherRepaintsNorFires)
{
  // Cleared first, so a later true can only come from the state change.
  fCtrl.ClearNeedsRender();
  fCtrl.SetCurrentState(tSkinState::bsNormal);
  EXPECT_FALSE(fCtrl.NeedsRender());
  EXPECT_TRUE(fEvents.empty());
  fCtrl.SetCurrentState(tSkinState::bsHover);
  EXPECT_TRUE(fCtrl.NeedsRender());
  EXPECT_EQ(fEvents, std::vector<tSkinState>{tSkinState::bsHover});
}

TEST_F(tCtrlBaseTest, MouseDrivesTheStates)
{
  using enum tSkinState;
  // The first move into a normal control takes it and changes the state; a further move is the
  // toolkit's (the event goes on to the parent).
  EXPECT_TRUE(MouseMove(&fCtrl, {10, 10}));
  // A move that changes nothing is not consumed and returns false.
  EXPECT_FALSE(MouseMove(&fCtrl, {12, 10}));
  EXPECT_EQ(fEvents, (std::vector<tSkinState>{bsHover}));

  MouseDown(&fCtrl, {12, 10});
  EXPECT_EQ(fCtrl.CurrentState(), bsDown);
  EXPECT_TRUE(fCtrl.DisableFocusEffect());
  MouseLeave(&fCtrl);
  EXPECT_EQ(fCtrl.CurrentState(), bsNormal);
  // While the button is held, leaving gives bsNormal and coming back gives bsDown again.
  MouseMove(&fCtrl, {150, 10}, Qt::LeftButton);
  EXPECT_EQ(fCtrl.CurrentState(), bsNormal) << "outside the control";
  MouseMove(&fCtrl, {20, 10}, Qt::LeftButton);
  EXPECT_EQ(fCtrl.CurrentState(), bsDown) << "back in with the button held";
  MouseUp(&fCtrl, {20, 10});
  EXPECT_EQ(fCtrl.CurrentState(), bsNormal);
  EXPECT_FALSE(fCtrl.MouseIsDown());

  MouseMove(&fCtrl, {20, 10});
  ASSERT_EQ(fCtrl.CurrentState(), bsHover);
  fCtrl.setEnabled(false);
  EXPECT_EQ(fCtrl.CurrentState(), bsDisabled);
  MouseLeave(&fCtrl);
  EXPECT_EQ(fCtrl.CurrentState(), bsDisabled);
  fCtrl.setEnabled(true);
  EXPECT_EQ(fCtrl.CurrentState(), bsNormal);
  // Each change fires exactly once; disabling gives bsDisabled, and a leave while disabled adds
  // nothing.
  EXPECT_EQ(fEvents,
            (std::vector<tSkinState>{bsHover, bsDown, bsNormal, bsDown, bsNormal, bsHover, bsDisabled, bsNormal}));
}

TEST_F(tCtrlBaseTest, ClickNeedsPressAndReleaseOnTheControl)
{
  int clicks = 0;
  fCtrl.OnClick = [&] { ++clicks; };
  MouseDown(&fCtrl, {10, 10});
  MouseUp(&fCtrl, {10, 10});
  MouseDown(&fCtrl, {10, 10});
  // A release outside the control gives no click, and neither does a release with no press before
  // it.
  MouseUp(&fCtrl, {120, 10});
  MouseUp(&fCtrl, {10, 10});
  EXPECT_EQ(clicks, 1);
}

TEST_F(tScaledTest, ScreenMetricsSeamAndSafeArea)
{
  SetScale(1.5);
  EXPECT_DOUBLE_EQ(ScreenMetrics.ScreenScale, 1.5);
  EXPECT_DOUBLE_EQ(ScreenMetrics.InvScreenScale, 1 / 1.5);
  EXPECT_DOUBLE_EQ(ScreenScale(), 1.5) << "the score's scale follows";
  // ToLogicalRect divides by the scale: 30 / 1.5 = 20 and 300 / 1.5 = 200.
  EXPECT_EQ(ScreenMetrics.ToLogicalRect(QRectF(30, 15, 300, 150)), QRectF(20, 10, 200, 100));
  EXPECT_EQ(ScreenMetrics.GetSafeSideMargin(), 0);
  std::vector<tSender> calls;
  // The handler is called once, with a null sender.
  ScreenMetrics.CallSafeAreaChanged([&](tSender aSender) { calls.push_back(aSender); });
  EXPECT_EQ(calls, std::vector<tSender>{nullptr});

  // This reads the real screen, so only the relations between the values are checked.
  InitScreenMetrics();
  EXPECT_GT(ScreenMetrics.ScreenScale, 0);
  EXPECT_DOUBLE_EQ(ScreenMetrics.InvScreenScale * ScreenMetrics.ScreenScale, 1.0);
  EXPECT_EQ(ScreenMetrics.ClientSize, ScreenMetrics.ScreenSize);
}
