#pragma once
// A staff for tests: its bitmap at hand, its posts to the manager recorded (and passed on), its
// repaints recorded.
#include "controls/uCtrlBase.h"
#include "glyphs/uTruetype.h"
#include "input/uMngr.h"
#include "input/uMngrMsg.h"
#include "notation/uInstStaff.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// The whole laid-out score drawn as one image (the view's width, the score's height), as the
// view shows each part of it.
inline QImage RenderWholeScore(tInstStaff& aStaff)
{
  QImage image(aStaff.OffscreenBitmap().width(), aStaff.ScoreHeight(), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  aStaff.PaintRows(painter, 0, aStaff.ScoreHeight());
  return image;
}

// The staff with its bitmap at hand, its posts recorded (and passed on) and its repaints counted.
class tTestStaff : public tInstStaff
{
public:
  struct tPost
  {
    tInstEvent Event = tInstEvent::ieToneEnter;
    tPlayCursorEventType UpdateType = tPlayCursorEventType::petReset;
    tNotePosition Position;
    int32_t Absolute = 0;
    int Code = 0;  // of an accidental payload
  };
  void PostInstEvent(tInstEvent aEvent, tInstData aData) override
  {
    tPost post;
    post.Event = aEvent;
    if (auto* const* msg = std::get_if<tInstMsgData*>(&aData); msg && *msg && (*msg)->IsPlayCursorInfo()) {
      post.UpdateType = (*msg)->PlayCursorInfo().UpdateType;
      post.Position = (*msg)->PlayCursorInfo().NotePosition;
      post.Absolute = (*msg)->PlayCursorInfo().AbsolutePosition;
    }
    if (auto* const* accidental = std::get_if<tAccidental*>(&aData); accidental && *accidental)
      post.Code = (*accidental)->Code();
    fPosts.push_back(post);
    tInstStaff::PostInstEvent(aEvent, aData);
  }
  int PostCount(tInstEvent aEvent) const
  {
    int n = 0;
    for (const tPost& p : fPosts)
      n += p.Event == aEvent ? 1 : 0;
    return n;
  }
  QImage& Bitmap() { return fOffscreenBitmap; }
  // A white bitmap with a painter bound to it for aDraw.
  void DrawOnWhite(const std::function<void()>& aDraw)
  {
    fOffscreenBitmap.fill(Qt::white);
    QPainter canvas(&fOffscreenBitmap);
    SetTargetCanvas(&canvas);
    aDraw();
    SetTargetCanvas(nullptr);
  }
  std::vector<tPost> fPosts;
  std::vector<QRegion> fPainted;

protected:
  void paintEvent(QPaintEvent* aEvent) override
  {
    fPainted.push_back(aEvent->region());
    tInstStaff::paintEvent(aEvent);
  }
};

// A staff on a manager of its own for tests that lay out and draw scores with the music fonts: the
// fonts are registered once, and after each test the staff leaves its manager, the manager its
// score, and the screen scale returns to 1. SetScale sets the scale the staff draws at.
class tStaffOnManagerTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(RegisterMusicFonts(QStringLiteral(KV_FONTS_DIR))); }
  void TearDown() override
  {
    fStaff.SetInstrumentManager(nullptr);
    fMngr.SetVoiceList(nullptr);
    SetScale(1);
  }
  static void SetScale(double aScale)
  {
    SetScreenScale(aScale);
    ScreenMetrics.ScreenScale = aScale;
    ScreenMetrics.InvScreenScale = 1 / aScale;
  }

  tMngrStandalone fMngr;
  tInstStaff fStaff;
};
