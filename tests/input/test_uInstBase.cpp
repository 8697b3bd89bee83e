// The instrument chain: hover tones and mouse buttons become the manager's events in order, size
// limits, a manager that goes away, the background and offscreen painting, and the image control.
#include "kvInputFakes.h"

#include "controls/uCtrlBase.h"
#include "foundation/uOSDialogs.h"
#include "input/uInstBase.h"
#include "input/uInstImages.h"
#include "input/uMngr.h"
#include "score/uVoiceLists.h"
#include "support/kvReports.h"
#include "support/kvWarnCatcher.h"

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

using enum tInstEvent;

// A manager that records every post with the tone of its note (-1 for no note).
class tPostRecorder : public tMngrBase
{
public:
  // One recorded post: the event, the tone of the note it carried (-1 when it carried none) and
  // whether its data was empty. The defaulted equality lets a whole run of posts be compared in
  // one EXPECT_EQ.
  struct tPost
  {
    tInstEvent Event;
    int Tone;
    bool NoData;
    friend bool operator==(const tPost&, const tPost&) = default;
  };
  // The post is recorded before it is forwarded, so fPosts keeps call order and the base manager
  // still does its own handling of every post.
  void PostInstEvent(QWidget* aSender, tInstEvent aEvent, tInstData aData) override
  {
    const tNote* note = DataNote(aData);
    fPosts.push_back({aEvent, note ? note->Tone() : -1, IsNoData(aData)});
    tMngrBase::PostInstEvent(aSender, aEvent, aData);
  }
  std::vector<tPost> fPosts;
};

// A piano fake whose minimum height the test sets directly through fMinimum, to drive the height
// and bounds rules.
class tSizedInst : public tFakeLimitedInst
{
public:
  tSizedInst() : tFakeLimitedInst(tInstrumentType::instPiano) {}
  double GetMinimumHeight() const override { return fMinimum; }
  double fMinimum = 0;
};

// Covers tones 0 to 127. Painting counts renders, throws when fRaise is set, and otherwise fills
// the offscreen bitmap with opaque blue so the test can find that colour on the canvas.
class tOffscreenInst : public tInstOffscreenBase
{
public:
  tOffscreenInst() : tInstOffscreenBase(tInstrumentType::instToneNames) {}
  int GetLowestTone() const override { return 0; }
  int GetHighestTone() const override { return 127; }
  void PaintToOffscreenBmp(const QRectF&) override
  {
    ++fRenders;
    // fRenders is raised before the throw, so a failing render still counts as one.
    if (fRaise)
      throw std::runtime_error("render failed");
    fOffscreenBitmap.fill(QColor(0, 0, 255));
  }
  int fRenders = 0;
  bool fRaise = false;
};

class tInstBaseTest : public ::testing::Test
{
protected:
  // ScreenMetrics is global, and the offscreen test sets it to 2; restoring it here keeps that
  // scale out of later tests.
  void TearDown() override
  {
    ScreenMetrics.ScreenScale = 1;
    ScreenMetrics.InvScreenScale = 1;
  }
  // Sends a synthetic Leave event synchronously, as the pointer leaving the widget would.
  static void Leave(QWidget& aWidget)
  {
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&aWidget, &leave);
  }
  tPostRecorder fManager;
};

TEST_F(tInstBaseTest, HoverTonesPostEnterAndLeaveInOrder)
{
  tFakeLimitedInst inst(tInstrumentType::instPiano);
  inst.SetInstrumentManager(&fManager);
  inst.SetHoverMidiTone(60);
  inst.SetHoverMidiTone(60);  // the same tone again: nothing
  inst.SetHoverMidiTone(62);
  Leave(inst);
  using P = tPostRecorder::tPost;
  EXPECT_EQ(fManager.fPosts, (std::vector<P>{{ieInstrumentEnter, 60, false},
                                             {ieToneEnter, 60, false},
                                             {ieToneLeave, 60, false},
                                             {ieToneEnter, 62, false},
                                             {ieToneLeave, 62, false},
                                             {ieInstrumentLeave, -1, true}}));
  // Leaving also resets the hover tone to -1.
  EXPECT_EQ(inst.GetHoverMidiTone(), -1);
}

TEST_F(tInstBaseTest, BroadcastToneEnterIsRemembered)
{
  tFakeLimitedInst inst(tInstrumentType::instPiano);
  EXPECT_EQ(inst.PrevTone(), -1);
  tNote note(67, 0, -1, tNoteEvaluation::neNotEvaluated);
  inst.ProcessManagerEvent(&fManager, ieToneEnter, &note);
  EXPECT_EQ(inst.PrevTone(), 67);
}

TEST_F(tInstBaseTest, MouseButtonsBecomePressPlayAndStop)
{
  tFakeLimitedInst inst(tInstrumentType::instPiano);
  // The widget is sized so that the click point (10, 10) lies inside it.
  inst.resize(100, 40);
  inst.SetInstrumentManager(&fManager);
  inst.SetHoverMidiTone(64);
  struct tCase
  {
    Qt::MouseButton Button;
    std::vector<tInstEvent> Expected;
  };
  for (const tCase& c : {tCase{Qt::RightButton, {ieTonePlay, ieToneStop}},
                         tCase{Qt::LeftButton, {ieMouseDown, ieMouseUp}}, tCase{Qt::MiddleButton, {}}}) {
    // Cleared for each case, so each button's events are compared on their own.
    fManager.fPosts.clear();
    QTest::mousePress(&inst, c.Button, {}, QPoint(10, 10));
    QTest::mouseRelease(&inst, c.Button, {}, QPoint(10, 10));
    std::vector<tInstEvent> events;
    for (const auto& post : fManager.fPosts) {
      events.push_back(post.Event);
      EXPECT_EQ(post.Tone, 64);
    }
    // The button is streamed as an int so a failing case names itself.
    EXPECT_EQ(events, c.Expected) << int(c.Button);
  }
}

TEST_F(tInstBaseTest, PreferredHeightAndUnframedBounds)
{
  tSizedInst inst;
  inst.fMinimum = 40;
  EXPECT_EQ(inst.GetPreferredHeight(5), 40);
  inst.fMinimum = 0;
  EXPECT_EQ(inst.GetPreferredHeight(5), 5);
  EXPECT_EQ(inst.GetPreferredHeight(20000), 10000);
  // Without a frame nothing is clamped.
  inst.SetBounds(0, 0, 50, 10000000);
  EXPECT_EQ(inst.height(), 10000000);
}

TEST_F(tInstBaseTest, ManagerSetTwiceOrFreedLeavesInstrumentsConsistent)
{
  auto manager = std::make_unique<tPostRecorder>();
  tFakeLimitedInst first(tInstrumentType::instPiano);
  tFakeLimitedInst second(tInstrumentType::instSolfege);
  first.SetInstrumentManager(manager.get());
  first.SetInstrumentManager(manager.get());  // unchanged: not registered twice
  second.SetInstrumentManager(manager.get());
  EXPECT_EQ(manager->InstList().size(), 2u);
  // Destroying the manager must clear each instrument's manager pointer and send each one a last
  // complete refresh with a null sender.
  manager.reset();
  for (auto* inst : {&first, &second}) {
    EXPECT_EQ(inst->InstrumentManager(), nullptr);
    // ASSERT rather than EXPECT, so back() is never called on an empty list.
    ASSERT_FALSE(inst->fReceived.empty());
    EXPECT_EQ(inst->fReceived.back().Sender, nullptr);
    EXPECT_EQ(inst->fReceived.back().Event, ieCompleteRefresh);
    // Posting goes nowhere now.
    inst->SetHoverMidiTone(60);
  }
}

TEST_F(tInstBaseTest, NamesAndMissingType)
{
  EXPECT_EQ(tInstBase::GetDebugInfo(nullptr), "nil");
  tFakeInst inst(tInstrumentType::instChordQuality);
  EXPECT_EQ(inst.InstrumentTypeStr(), "ChordQuality");
  // tReports collects the reports filed while it is alive; Take hands them over.
  tReports reports;
  EXPECT_THROW((void)tFakeInst(tInstrumentType::instNotSet), eAssertionFailed);
  const QStringList taken = reports.Take();
  ASSERT_FALSE(taken.isEmpty());
  EXPECT_TRUE(taken.join('\n').contains("fInstrumentType must be set before calling inherited create"));
}

// A 20 x 16 frame picture, transparent but for its client marker (alpha is not part of the
// marker): columns 5 to 14, rows 4 to 11, stretch spans in cyan.
QImage FramePicture()
{
  QImage picture(20, 16, QImage::Format_ARGB32);
  // Fully transparent everywhere outside the marker.
  picture.fill(0x00000000);
  for (int y = 4; y <= 11; ++y)
    for (int x = 5; x <= 14; ++x)
      picture.setPixel(x, y, 0x00FF00FF);
  // Horizontal stretch spans, columns 8 to 10, on the marker's top row (4) and bottom row (11).
  for (int x = 8; x <= 10; ++x) {
    picture.setPixel(x, 4, 0x0000FFFF);
    picture.setPixel(x, 11, 0x0000FFFF);
  }
  // Vertical stretch spans, rows 6 to 8, on the marker's left column (5) and right column (14).
  for (int y = 6; y <= 8; ++y) {
    picture.setPixel(5, y, 0x0000FFFF);
    picture.setPixel(14, y, 0x0000FFFF);
  }
  return picture;
}

TEST_F(tInstBaseTest, FramedBoundsAreClampedToTheFrame)
{
  tImagesFrame frame;
  frame.SetFrameImage(FramePicture());
  frame.Loaded();
  tSizedInst inst;
  inst.SetFrames(&frame);
  inst.SetBounds(0, 0, 4, 10000000);
  EXPECT_EQ(inst.height(), 10000);
  EXPECT_EQ(inst.width(), frame.WidthMin());
  inst.fMinimum = 40;
  inst.SetBounds(0, 0, 100, 5);
  EXPECT_EQ(inst.height(), 40);
  // The marker leaves a transparent border of 5 columns on each side (0 to 4 and 15 to 19) and 4
  // rows above and below (0 to 3 and 12 to 15). At 100 x 40 that gives a client of left 5, top 4,
  // right 100 - 5 = 95 and bottom 40 - 4 = 36.
  EXPECT_EQ(inst.FrameRects().frClient, (tRect{5, 4, 95, 36}));
  // A frame that goes away leaves the instrument unframed.
  {
    // The frame is destroyed at the end of the block while the instrument still uses it.
    tImagesFrame gone;
    gone.SetFrameImage(FramePicture());
    gone.Loaded();
    inst.SetFrames(&gone);
  }
  EXPECT_EQ(inst.Frames(), nullptr);
  inst.SetBounds(0, 0, 100, 10000000);
  EXPECT_EQ(inst.height(), 10000000);
}

TEST_F(tInstBaseTest, FramedPaintContinuesTheParentsBackgroundUnderTheFrame)
{
  QImage picture(200, 100, QImage::Format_ARGB32);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x)
      picture.setPixel(x, y, qRgb(x, y * 2, 77));
  tImagesBackground background;
  background.SetPicture(picture);
  tImagesFrame frame;
  frame.SetFrameImage(FramePicture());
  frame.Loaded();
  QWidget screen;
  screen.resize(200, 100);
  tFakeInst inst(tInstrumentType::instPiano);
  inst.setParent(&screen);
  inst.SetBackground(&background);
  inst.SetFrames(&frame);
  // The instrument sits at (30, 20) in its parent, so its pixel p must show background pixel p +
  // (30, 20).
  inst.SetBounds(30, 20, 100, 50);
  int painted = 0;
  inst.OnPaint = [&](tSender) { ++painted; };
  const QImage shown = inst.grab().toImage();
  // A framed paint shows the background and frame without calling OnPaint.
  EXPECT_EQ(painted, 0);
  for (QPoint p : {QPoint(2, 2), QPoint(60, 1), QPoint(1, 25), QPoint(97, 30), QPoint(50, 48)})
    EXPECT_EQ(shown.pixel(p), picture.pixel(p + QPoint(30, 20))) << p.x() << "," << p.y();
  // Height 50 minus the 4-row bottom border gives 46.
  EXPECT_EQ(inst.FrameRects().frClient, (tRect{5, 4, 95, 46}));
}

TEST_F(tInstBaseTest, UnframedPaintIsBlackWithOnPaint)
{
  tFakeInst inst(tInstrumentType::instPiano);
  inst.resize(40, 20);
  int painted = 0;
  inst.OnPaint = [&](tSender) { ++painted; };
  const QImage image = inst.grab().toImage();
  EXPECT_EQ(painted, 1);
  EXPECT_EQ(image.pixel(0, 0), 0xFF000000u);
  EXPECT_EQ(image.pixel(39, 19), 0xFF000000u);
}

TEST_F(tInstBaseTest, OffscreenBitmapFollowsScaleAndRendersOutsideUpdates)
{
  ScreenMetrics.ScreenScale = 2;
  ScreenMetrics.InvScreenScale = 0.5;
  tVoiceListQuestion score(false);
  // BeginUpdate on this score is what later keeps the instrument from rendering.
  fManager.SetVoiceList(&score);
  tOffscreenInst inst;
  inst.SetInstrumentManager(&fManager);
  inst.SetBounds(0, 0, 100, 50);
  inst.show();
  EXPECT_EQ(inst.OffscreenBitmap().size(), QSize(200, 100));
  EXPECT_EQ(inst.ViewportLeft(), 0);
  EXPECT_EQ(inst.ViewportTop(), 0);
  EXPECT_EQ(inst.ViewportRight(), 200);
  EXPECT_EQ(inst.ViewportBottom(), 100);
  // Offsets from the client origin double in bitmap space: 5 becomes 10 and 7 becomes 14.
  EXPECT_EQ(inst.ScreenToBitmapX(inst.FrameRects().frClient.Left + 5), 10);
  EXPECT_EQ(inst.ScreenToBitmapY(inst.FrameRects().frClient.Top + 7), 14);

  QImage canvas(100, 50, QImage::Format_ARGB32_Premultiplied);
  {
    QPainter painter(&canvas);
    inst.PaintTo(painter);
  }
  // The first paint renders once, and its blue fill reaches the centre of the canvas.
  EXPECT_EQ(inst.fRenders, 1);
  EXPECT_EQ(canvas.pixel(50, 25), 0xFF0000FFu);

  // While the score is inside BeginUpdate/EndUpdate, painting does not render again, so fRenders
  // stays 1.
  score.BeginUpdate();
  {
    QPainter painter(&canvas);
    inst.PaintTo(painter);
  }
  score.EndUpdate();
  EXPECT_EQ(inst.fRenders, 1);

  tReports reports;
  // A render that throws is caught and reported under the paint method's name instead of leaving
  // PaintTo.
  inst.fRaise = true;
  {
    QPainter painter(&canvas);
    inst.PaintTo(painter);
  }
  EXPECT_TRUE(reports.Take().join('\n').contains("tInstOffscreenBase.PaintClient"));
  // The fixture's manager outlives this local score, so it is detached before the score goes out
  // of scope.
  fManager.SetVoiceList(nullptr);
}

TEST_F(tInstBaseTest, ImageControlScalesAndCentres)
{
  tCtrlImage control;
  control.resize(300, 40);
  QImage picture(200, 100, QImage::Format_ARGB32_Premultiplied);
  picture.fill(Qt::white);
  control.SetImage(picture);
  EXPECT_EQ(control.ImageRect(), QRectF(110, 0, 80, 40));
  // Without fluid resize it is 50 x 25, centred at x = (300 - 50) / 2 = 125 and y = (40 - 25) / 2
  // = 7.5.
  control.SetFluidResize(false);
  EXPECT_EQ(control.ImageRect(), QRectF(125, 7.5, 50, 25));
  const QImage shown = control.grab().toImage();
  EXPECT_EQ(shown.pixel(150, 20), 0xFFFFFFFFu);
}

}  // namespace
