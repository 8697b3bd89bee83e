// The interactive staff: the sub-bar range and its band, claps drawn at once, zoom buttons and
// automatic zoom, scrolling, the play cursor, bar following and the manager's events.
#include "controls/uCtrlBase.h"
#include "controls/uCtrlSkinBtnIcon.h"
#include "input/uMngr.h"
#include "input/uMngrMsg.h"
#include "notation/kvTestStaff.h"
#include "notation/uInstStaff.h"
#include "score/kvVoiceListBuilders.h"
#include "score/uSheet.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceGenericItems.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "support/kvWarnCatcher.h"
#include "theory/uNote_RealTime.h"
#include "theory/uTimeSignature.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <vector>

namespace {

using enum tCalcNeeded;
using enum tNoteValue;
using enum tInstEvent;
using kvScoreTest::Append;

class tStaffInteractionTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    SetScreenScale(1.0);
    fScore.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
    fScore.SheetParams().SetOption(tSheetParamsOption::soShowBarlines, true);
    fScore.SheetParams().SetShortestNoteValue(nvQuarter);
  }
  void TearDown() override
  {
    fStaff.SetInstrumentManager(nullptr);
    SetScreenScale(1.0);
  }
  tVoiceStaff* AddVoice(int aStave = 0, tVoiceRole aRole = tVoiceRole::vrQuestion)
  {
    if (fScore.SheetParams().Staves().Count() == 0)
      fScore.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
    return kvScoreTest::AddVoice(fScore, aRole, aStave);
  }
  // A voice of aBars bars of quarters.
  tVoiceStaff* AddBars(int aBars)
  {
    tVoiceStaff* voice = AddVoice();
    for (int i = 0; i < 4 * aBars; ++i)
      Append(*voice, 60 + i % 8, nvQuarter);
    return voice;
  }
  // A voice of aBars bars of quarters whose sub-bar range runs from aStart to aEnd (the whole
  // voice when both are invalid), as a passage copied from a score sets it.
  tVoiceStaff* AddPassage(int aBars, const tNotePosition& aStart = tNotePosition::Invalid(),
                          const tNotePosition& aEnd = tNotePosition::Invalid())
  {
    tVoiceListStaff score(true, 0);
    score.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
    tVoiceStaff* source = kvScoreTest::AddVoice(score, tVoiceRole::vrQuestion);
    for (int i = 0; i < 4 * aBars; ++i)
      Append(*source, 60 + i % 8, nvQuarter);
    tVoiceStaff* voice = AddVoice();
    voice->AssignRange(source, aStart, aEnd, tAssignMode::amGrayed, true);
    voice->SetVisible(true);
    return voice;
  }
  void Layout(double aWidth = 800, double aHeight = 300)
  {
    if (fMngr.GetVoices() == nullptr) {
      fMngr.SetVoiceList(&fScore);
      fStaff.SetInstrumentManager(&fMngr);
    }
    fStaff.SetBounds(0, 0, aWidth, aHeight);
    fStaff.SetCalcNeeded(cnAll);
    fStaff.DoRecalculateStep();
    fStaff.DoRecalculateStep();
  }
  const tSheetParams& Sheet() const { return fScore.SheetParams(); }
  int L() const { return fStaff.LineHeight(); }
  // A bitmap point in control coordinates: - viewport, / screen scale, + client's left and top.
  QPointF ToControl(double aX, double aY) const
  {
    const double scale = ScreenMetrics.ScreenScale;
    return {(aX - fStaff.ViewportLeft()) / scale + fStaff.FrameRects().frClient.Left,
            (aY - fStaff.ViewportTop()) / scale + fStaff.FrameRects().frClient.Top};
  }
  void Enter()
  {
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&fStaff, &enter);
  }

  tVoiceListStaff fScore{true, 0};
  tMngrStandalone fMngr;
  tTestStaff fStaff;
};

// A pixel's colour as ARGB.
QRgb At(const QImage& aImage, int aX, int aY)
{
  return aImage.pixel(aX, aY);
}

// ---------------------------------------------------------------------------------------------
// Sub-bar range

// Without a neighbouring note the start mark stands 15 px left of its note, the end mark 20 px
// right of its note; with neighbours each mark sits halfway between them.
TEST_F(tStaffInteractionTest, SubBarMarksStandBesideTheirNotes)
{
  tVoiceStaff* voice = AddPassage(3);
  ASSERT_EQ(voice->NoteIndexEnd(), 11);
  fScore.SetHasSubBarPositions(true);
  fStaff.OnSubBarPositionChanged = [](QObject*, const tNotePosition&) {};
  Layout();
  const tNote* first = voice->Items(0);
  const tNote* last = voice->Items(voice->Count() - 1);
  EXPECT_EQ(fStaff.SubBarPositionStart().BarNum, 0);
  EXPECT_EQ(fStaff.SubBarPositionStart().PositionInBar, first->NoteRect().Left - 15);
  EXPECT_EQ(fStaff.SubBarPositionEnd().BarNum, 2);
  EXPECT_EQ(fStaff.SubBarPositionEnd().PositionInBar, last->NoteRect().Right + 20);

  // A passage from the second note of bar 0 to the third note of bar 2.
  voice->SetVisible(false);
  tVoiceStaff* passage = AddPassage(3, tNotePosition::Create(0, 1680), tNotePosition::Create(2, 3360));
  Layout();
  ASSERT_EQ(passage->NoteIndexStart(), 1);
  const tNote* start = passage->Items(1);
  const tNote* end = passage->Items(passage->NoteIndexEnd());
  const tNote* before = passage->Items(0);
  const tNote* after = passage->Items(passage->NoteIndexEnd() + 1);
  EXPECT_EQ(fStaff.SubBarPositionStart().PositionInBar,
            int(std::nearbyint((before->NoteRect().Right + start->NoteRect().Left) / 2.0)));
  EXPECT_EQ(fStaff.SubBarPositionEnd().PositionInBar,
            int(std::nearbyint((end->NoteRect().Right + after->NoteRect().Left) / 2.0)));

  // Without the handler sub-bar selection is off: no marks.
  fStaff.OnSubBarPositionChanged = nullptr;
  Layout();
  EXPECT_FALSE(fStaff.SubBarPositionStart().IsValid());
}

// Over three bars the first and last bar get the light fill and their mark, the middle bar only
// the lines along the band's top and bottom; a range inside one bar paints nothing; the dragged
// mark is one pixel thicker.
TEST_F(tStaffInteractionTest, SubBarBandOverThreeBars)
{
  tVoiceStaff* whole = AddPassage(3);
  fScore.SetHasSubBarPositions(true);
  fStaff.OnSubBarPositionChanged = [](QObject*, const tNotePosition&) {};
  Layout(1800, 300);
  ASSERT_EQ(Sheet().Bars().Count(), 3);
  ASSERT_EQ(Sheet().Bars()[2].RowIndex, 0);
  fStaff.DrawOnWhite([&] { fStaff.DrawSubBars(); });
  const QImage& image = fStaff.Bitmap();
  image.save(QStringLiteral("/tmp/n48_subbars.png"));
  const tRect row = Sheet().SystemRowRects[0];
  const int midY = (row.Top + row.Bottom) / 2;
  const int t = L() / 10 + 1;
  auto midX = [&](int aBar) {
    return (Sheet().Bars()[aBar].BarRect().Left + Sheet().Bars()[aBar].BarRect().Right) / 2;
  };
  const QColor light = QColor::fromRgba(At(image, midX(0), midY));
  EXPECT_EQ(light.red(), 255);
  EXPECT_NEAR(light.green(), 255 - 0.05 * (255 - 165), 2);
  EXPECT_NEAR(light.blue(), 255 - 0.05 * 255, 2);
  EXPECT_EQ(At(image, midX(2), midY), light.rgba());
  EXPECT_EQ(At(image, midX(1), midY), QColor(Qt::white).rgba());  // the middle bar: no fill
  const QColor line = QColor::fromRgba(At(image, midX(1), row.Top + t / 2));
  EXPECT_NEAR(line.blue(), 255 - 0.2 * 255, 2);
  EXPECT_NEAR(QColor::fromRgba(At(image, midX(1), row.Bottom - 5 - 1)).blue(), 255 - 0.2 * 255, 2);

  // The marks' thickness: count the orange columns across each mark.
  auto width = [&](int aX) {
    int n = 0;
    for (int x = aX - 10; x <= aX + 10; ++x)
      n += QColor::fromRgba(At(image, x, midY)).blue() < 50 ? 1 : 0;
    return n;
  };
  EXPECT_EQ(width(fStaff.SubBarPositionStart().PositionInBar), L() / 10 + 2);
  EXPECT_EQ(width(fStaff.SubBarPositionEnd().PositionInBar), L() / 10 + 2);

  // The band over the painted staff, for looking at.
  fStaff.SetCalcNeeded(cnAll);
  fStaff.PaintStaff(QRectF());
  {
    QPainter canvas(&fStaff.Bitmap());
    fStaff.SetTargetCanvas(&canvas);
    fStaff.DrawSubBars();
    fStaff.SetTargetCanvas(nullptr);
  }
  fStaff.Bitmap().save(QStringLiteral("/tmp/n48_subbars_staff.png"));

  // A range inside one bar: nothing.
  tWarnCatcher warnings;
  fStaff.DrawOnWhite([&] { fStaff.DrawSubBar(7); });
  EXPECT_TRUE(warnings.Contains(QStringLiteral("tInstStaff.DrawSubBar: BarNum:7 Bars:3")));
  whole->SetVisible(false);
  AddPassage(3, tNotePosition::Create(1, 0), tNotePosition::Create(1, 1680));
  Layout(1200, 300);
  ASSERT_EQ(fStaff.SubBarPositionStart().BarNum, fStaff.SubBarPositionEnd().BarNum);
  fStaff.DrawOnWhite([&] { fStaff.DrawSubBars(); });
  QImage white(fStaff.Bitmap().size(), fStaff.Bitmap().format());
  white.fill(Qt::white);
  EXPECT_EQ(fStaff.Bitmap(), white);
}

// A press on a note of the start bar grabs the start mark (its line gets thicker), moves report
// the nearest note through the handler, the release lets go.
TEST_F(tStaffInteractionTest, DraggingTheStartMark)
{
  tVoiceStaff* voice = AddPassage(3);
  fScore.SetHasSubBarPositions(true);
  std::vector<tNotePosition> reported;
  fStaff.OnSubBarPositionChanged = [&](QObject*, const tNotePosition& aPosition) { reported.push_back(aPosition); };
  Layout(1200, 300);
  Enter();
  const tNote* second = voice->Items(1);
  const QPointF at = ToControl(second->XPos(), second->YPos());
  fStaff.StaffMouseDown(Qt::LeftButton, {}, at);
  EXPECT_EQ(fStaff.IsSubBarMouseDownMode(), tIsSubBarMouseDownMode::smdStartBar);
  ASSERT_EQ(reported.size(), 1U);
  EXPECT_TRUE(reported[0].IsEqual(second->Position()));
  EXPECT_FALSE(fStaff.MouseCursorVisible());

  fStaff.DrawOnWhite([&] { fStaff.DrawSubBars(); });
  const int midY = (Sheet().SystemRowRects[0].Top + Sheet().SystemRowRects[0].Bottom) / 2;
  int n = 0;
  for (int x = fStaff.SubBarPositionStart().PositionInBar - 10; x <= fStaff.SubBarPositionStart().PositionInBar + 10;
       ++x)
    n += QColor::fromRgba(fStaff.Bitmap().pixel(x, midY)).blue() < 50 ? 1 : 0;
  EXPECT_EQ(n, L() / 10 + 3);

  const tNote* third = voice->Items(2);
  fStaff.StaffMouseMove({}, ToControl(third->XPos() + 2, third->YPos() + 5));
  ASSERT_EQ(reported.size(), 2U);
  EXPECT_TRUE(reported[1].IsEqual(third->Position()));
  fStaff.StaffMouseUp(Qt::LeftButton, {}, at);
  EXPECT_EQ(fStaff.IsSubBarMouseDownMode(), tIsSubBarMouseDownMode::smdOff);
  EXPECT_TRUE(fStaff.MouseCursorVisible());
}

// ---------------------------------------------------------------------------------------------
// Claps drawn at once

TEST_F(tStaffInteractionTest, ClapReleaseWaitsForTheEndNote)
{
  tVoiceListRhythm rhythm;
  rhythm.SheetParams().Staves().AddStave(tClefType::ctPercussionLine, tStaveGroupType::sgtNotGrouped);
  rhythm.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
  tVoiceStaff* voice = kvScoreTest::AddVoice(rhythm, tVoiceRole::vrQuestion);
  for (int i = 0; i < 4; ++i)
    Append(*voice, 60, nvQuarter);
  tVoiceItemClapList* claps = rhythm.AddRelatedClapList(voice);
  tMngrStandalone mngr;
  mngr.SetVoiceList(&rhythm);
  fStaff.SetInstrumentManager(&mngr);
  fStaff.SetBounds(0, 0, 800, 300);
  fStaff.SetCalcNeeded(cnAll);
  fStaff.DoRecalculateStep();
  fStaff.DoRecalculateStep();
  fStaff.DrawOnWhite([] {});
  const QImage before = fStaff.Bitmap();
  fStaff.DrawClapRelease(*claps);  // empty list: nothing
  EXPECT_EQ(fStaff.Bitmap(), before);
  tClap* clap = claps->AddAndLinkClap(0, 100, tAnswerInputMethod::aipNotSet);
  ASSERT_NE(clap, nullptr);
  clap->NotationEndNoteIndex = -1;
  fStaff.DrawClapRelease(*claps);  // still open: nothing
  EXPECT_EQ(fStaff.Bitmap(), before);
  fStaff.DrawClapNow(*claps);
  EXPECT_NE(fStaff.Bitmap(), before);
  fStaff.SetInstrumentManager(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Zoom

TEST_F(tStaffInteractionTest, ZoomButtonsAndTheirLabel)
{
  AddBars(1);
  Layout();
  ASSERT_NE(fStaff.ZoomButtonPlus(), nullptr);
  EXPECT_EQ(fStaff.ZoomButtonPlus()->Tag(), 10);
  EXPECT_EQ(fStaff.ZoomButtonMinus()->Tag(), -10);
  EXPECT_EQ(fStaff.ZoomButtonPlus()->geometry(), QRect(800 - 34 - 20, 2, 34, 34));
  EXPECT_EQ(fStaff.ZoomButtonMinus()->geometry(), QRect(800 - 34 - 20 - 2 - 34, 2, 34, 34));
  fStaff.ZoomButtonPlus()->Click();
  EXPECT_DOUBLE_EQ(fStaff.GetZoom(), 110);
  EXPECT_EQ(fStaff.ZoomLabel()->text(), QStringLiteral("110%"));
  fStaff.ZoomButtonMinus()->Click();
  fStaff.ZoomButtonMinus()->Click();
  EXPECT_EQ(fStaff.ZoomLabel()->text(), QStringLiteral("90%"));
  EXPECT_FALSE(fStaff.ZoomLabel()->isVisibleTo(&fStaff));
  QEvent enter(QEvent::Enter);
  QApplication::sendEvent(fStaff.ZoomButtonPlus(), &enter);
  EXPECT_TRUE(fStaff.ZoomLabel()->isVisibleTo(&fStaff));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(fStaff.ZoomButtonPlus(), &leave);
  EXPECT_FALSE(fStaff.ZoomLabel()->isVisibleTo(&fStaff));
}

TEST_F(tStaffInteractionTest, AutoAdjustZoomFitsBarsIntoTheWidth)
{
  AddBars(4);
  Layout(2000, 300);
  fStaff.AutoAdjustZoom(4);
  EXPECT_DOUBLE_EQ(fStaff.GetZoom(), 100);
  EXPECT_LE(fStaff.GetMinimumStaffWidth(4), 2000);
  Layout(100, 300);
  fStaff.AutoAdjustZoom(4);
  EXPECT_DOUBLE_EQ(fStaff.GetZoom(), 50);
  // In between: the first zoom whose width fits.
  Layout(700, 300);
  fStaff.AutoAdjustZoom(4);
  const double zoom = fStaff.GetZoom();
  EXPECT_LT(zoom, 100);
  EXPECT_LE(fStaff.GetMinimumStaffWidth(4), 700);
  fStaff.SetZoom(zoom + 10);
  EXPECT_GT(fStaff.GetMinimumStaffWidth(4), 700);
}

TEST_F(tStaffInteractionTest, AutoZoomTwoRows)
{
  AddBars(1);
  Layout(800, 150);
  fStaff.AutoZoom2rows();
  EXPECT_FALSE(fStaff.DoAutoZoom2rows());  // one row
  EXPECT_FALSE(fStaff.AutoZoomPending());
  EXPECT_DOUBLE_EQ(fStaff.GetZoom(), 100);

  // Twelve bars in several rows on a low view: the height decides.
  fScore.Clear();
  AddBars(12);
  Layout(600, 150);
  ASSERT_GE(Sheet().RowCount(), 3);
  const double needed = Sheet().SystemMargins().Top + 2.0 * Sheet().RowHeight;
  const double viewport = fStaff.ViewportBottom() - fStaff.ViewportTop();
  ASSERT_GT(needed, viewport);
  EXPECT_TRUE(fStaff.DoAutoZoom2rows());
  EXPECT_DOUBLE_EQ(fStaff.GetZoom(), std::max(50.0, 10 * std::floor(std::trunc(100 * viewport / needed) * 0.1)));

  // A tall view and a first bar that fills its row: a width candidate below 100 does nothing.
  fStaff.SetZoom(100);
  fScore.Clear();
  tVoiceStaff* voice = AddVoice();
  for (int i = 0; i < 32; ++i)
    Append(*voice, 60, nv32nd);
  for (int i = 0; i < 4; ++i)
    Append(*voice, 62, nvQuarter);
  Layout(400, 2000);
  ASSERT_EQ(Sheet().Bars().Count(), 2);
  ASSERT_EQ(Sheet().Bars()[1].RowIndex, 1);
  EXPECT_FALSE(fStaff.DoAutoZoom2rows());
  EXPECT_DOUBLE_EQ(fStaff.GetZoom(), 100);
}

// ---------------------------------------------------------------------------------------------
// Scrolling

TEST_F(tStaffInteractionTest, ScrollToStartGoesToThePlayCursorsRow)
{
  AddBars(24);
  Layout(500, 150);
  ASSERT_FALSE(fStaff.ScrollBar()->isHidden());
  const int bar = Sheet().Bars().Count() - 1;
  const int row = Sheet().Bars()[bar].RowIndex;
  ASSERT_GT(row, 1);
  fStaff.SetPlayCursorEnabled(true);
  struct tCase
  {
    const char* Name;
    bool Enabled;
    tNotePosition Position;
    int Value;
  };
  const int rowTop = Sheet().SystemRowRects[size_t(row)].Top;
  const std::vector<tCase> cases = {
      {"bar", true, tNotePosition::Create(bar, 0), std::min(rowTop, fStaff.ScrollBar()->maximum())},
      {"bar 0", true, tNotePosition::Create(0, 0), 0},
      {"invalid", true, tNotePosition::Invalid(), 0},
      {"disabled", false, tNotePosition::Create(bar, 0), 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fStaff.SetPlayCursorEnabled(true);
    fStaff.UpdatePlayCursorPosition(c.Position, tPlayCursorEventType::petClick, true, false);
    fStaff.SetPlayCursorEnabled(c.Enabled);
    fStaff.ScrollBar()->setValue(37);
    fStaff.ScrollToStart();
    EXPECT_EQ(fStaff.ScrollBar()->value(), c.Value);
  }
  // Panning: a gesture's start, then its offsets (logical units).
  fStaff.ScrollBar()->setValue(100);
  fStaff.SetScrollValues(QPointF(), false);
  fStaff.SetScrollValues(QPointF(0, 30), false);
  EXPECT_EQ(fStaff.ScrollBar()->value(), 70);
  // The wheel: a notch of 120 scrolls 12 pixels.
  fStaff.StaffMouseWheel(-120);
  EXPECT_EQ(fStaff.ScrollBar()->value(), 82);
}

// A staff shown below the one in view (an exercise's correct answer below the user's) is brought
// into view by the next paint together with the staff above it, with the room asked for below the
// lowest (a note toolbar's row, within the score's bottom margin). In a view too low for both the
// zoom falls for this view only: it is not reported as the user's zoom, and a new start returns
// to the zoom set before; a zoom set meanwhile is kept.
TEST_F(tStaffInteractionTest, ScrollingTheLowestStavesIntoView)
{
  tVoiceStaff* answer = AddBars(1);
  answer->SetVisible(true);
  Layout(800, 200);
  EXPECT_FALSE(fStaff.DoScrollLowestStavesIntoView());  // one stave: nothing to bring

  tSystem& staves = fScore.SheetParams().Staves();
  staves.AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  fScore.SheetParams().SetStaveLabel(0, QStringLiteral("Your answer"), tLabelStyle::lsWrong);
  fScore.SheetParams().SetStaveLabel(1, QStringLiteral("Correct answer"), tLabelStyle::lsCorrect);
  tVoiceStaff* correct = AddVoice(1);
  for (int i = 0; i < 4; ++i)
    Append(*correct, 48 + i, nvQuarter);
  correct->SetVisible(true);
  std::vector<double> reported;
  fStaff.OnZoomChanged = [&reported](QObject*, double aZoom) { reported.push_back(aZoom); };
  // Both staves whole in the view, the room below the lower one (or the score's bottom margin).
  auto bothInView = [&](int aRoom) {
    const tRect upper = staves.GetGrandRowRect(0, 0);
    const tRect lower = staves.GetGrandRowRect(1, 0);
    EXPECT_GE(upper.Top, fStaff.ViewportTop());
    EXPECT_LE(std::min(Sheet().ScoreRect().Bottom, lower.Bottom + aRoom), fStaff.ViewportBottom());
  };
  // The view: high enough for both staves at the zoom set, and far too low for them.
  for (const int height : {2000, 200}) {
    for (const int room : {0, 70}) {
      SCOPED_TRACE(testing::Message() << height << " high, room " << room);
      fStaff.SetZoom(100);
      Layout(800, height);
      fStaff.ScrollBar()->setValue(0);
      reported.clear();
      fStaff.ScrollLowestStavesIntoView(room);
      EXPECT_TRUE(fStaff.LowestStavesScrollPending());
      fStaff.PaintStaff(QRectF());
      EXPECT_FALSE(fStaff.LowestStavesScrollPending());
      bothInView(room);
      EXPECT_TRUE(reported.empty()) << "the view's zoom was reported as the user's";
      if (height == 2000)
        EXPECT_EQ(fStaff.GetZoom(), 100);
      else
        EXPECT_LT(fStaff.GetZoom(), 100);
      // Once in view, nothing moves.
      EXPECT_FALSE(fStaff.DoScrollLowestStavesIntoView());

      // A new question's scroll to the start drops a request still pending and returns to the
      // zoom set before, unreported.
      fStaff.ScrollLowestStavesIntoView(room);
      fStaff.ScrollToStart();
      EXPECT_FALSE(fStaff.LowestStavesScrollPending());
      EXPECT_EQ(fStaff.ScrollBar()->value(), 0);
      EXPECT_EQ(fStaff.GetZoom(), 100);
      EXPECT_TRUE(reported.empty());
    }
  }
  // A view scrolled past the upper staff comes back to show it whole.
  Layout(800, 200);
  fStaff.ScrollLowestStavesIntoView();
  fStaff.PaintStaff(QRectF());
  const double fitted = fStaff.GetZoom();
  Layout(800, 200);
  fStaff.ScrollBar()->setValue(fStaff.ScrollBar()->maximum());
  fStaff.ScrollLowestStavesIntoView();
  fStaff.PaintStaff(QRectF());
  bothInView(0);
  // A zoom the user sets while the fitted one shows is the user's: a new start keeps it.
  fStaff.SetZoom(fitted + 10);
  fStaff.ScrollToStart();
  EXPECT_EQ(fStaff.GetZoom(), fitted + 10);
  EXPECT_FALSE(reported.empty());
  fStaff.OnZoomChanged = nullptr;
}

// The automatic scroll moves by its delta per tick; a step past the target lands on it and stops.
TEST_F(tStaffInteractionTest, ScrollTimerStepsUpToItsTarget)
{
  auto* rt = new tVoiceListRealTime();
  std::unique_ptr<tVoiceListRealTime> owner(rt);
  rt->SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  rt->TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
  rt->SheetParams().SetOption(tSheetParamsOption::soShowBarlines, true);
  rt->SheetParams().SetOption(tSheetParamsOption::soShowBarPlaying, true);
  rt->SheetParams().SetOption(tSheetParamsOption::soEnsureBarPlayingIsVisible, true);
  tVoiceStaff* voice = kvScoreTest::AddVoice(*rt, tVoiceRole::vrQuestion);
  for (int i = 0; i < 4 * 24; ++i)
    Append(*voice, 60, nvQuarter);
  tMngrStandalone mngr;
  mngr.SetVoiceList(rt);
  fStaff.SetInstrumentManager(&mngr);
  fStaff.SetBounds(0, 0, 500, 150);
  fStaff.show();
  fStaff.SetCalcNeeded(cnAll);
  fStaff.DoRecalculateStep();
  fStaff.DoRecalculateStep();
  const tSheetParams& sheet = rt->SheetParams();
  ASSERT_FALSE(fStaff.ScrollBar()->isHidden());
  // The last bar of row 0 is being played: the next bar lies below the view.
  const int bar = sheet.Bars().GetFirstBarInRow(1) - 1;
  fStaff.SetBarPlaying(bar);
  ASSERT_TRUE(fStaff.BarPlayingScrollTimer()->isActive());
  const int barMs = rt->TimeSignature().BarLengthAtTempo(rt->RecordedTempo());
  EXPECT_EQ(fStaff.BarPlayingScrollDelta(), sheet.RowHeight * 40 / barMs + 1);
  EXPECT_EQ(fStaff.BarPlayingScrollTarget(), sheet.RowHeight);
  int ticks = 0;
  while (fStaff.BarPlayingScrollTimer()->isActive() && ticks < 1000) {
    const int before = fStaff.ScrollBar()->value();
    fStaff.BarPlayingScrollTimerEvent();
    ++ticks;
    if (fStaff.BarPlayingScrollTimer()->isActive()) {
      EXPECT_EQ(fStaff.ScrollBar()->value(), before + fStaff.BarPlayingScrollDelta());
    }
  }
  EXPECT_EQ(fStaff.ScrollBar()->value(), sheet.RowHeight);
  EXPECT_FALSE(fStaff.BarPlayingScrollTimer()->isActive());

  // No tempo, no bar length: no automatic scroll.
  fStaff.ScrollBar()->setValue(0);
  fStaff.SetBarPlaying(-1);
  rt->SetRecordedTempo(0);
  fStaff.SetBarPlaying(bar);
  EXPECT_FALSE(fStaff.BarPlayingScrollTimer()->isActive());

  // A bar outside the fully visible bars makes the view jump to its row.
  rt->SetRecordedTempo(90);
  fStaff.SetBarPlaying(-1);
  fStaff.ScrollBar()->setValue(0);
  const int far = sheet.Bars().GetFirstBarInRow(2);
  fStaff.SetBarPlaying(far);
  EXPECT_EQ(fStaff.ScrollBar()->value(), std::min(int(sheet.SystemRowRects[2].Top), fStaff.ScrollBar()->maximum()));
  fStaff.SetBarPlaying(-1);
  EXPECT_FALSE(fStaff.BarPlayingScrollTimer()->isActive());
  fStaff.SetInstrumentManager(nullptr);
}

// ---------------------------------------------------------------------------------------------
// Play cursor

TEST_F(tStaffInteractionTest, RewindAlternatesOrStaysAtTheStart)
{
  tVoiceStaff* voice = AddBars(2);
  Layout();
  fStaff.SetPlayCursorEnabled(true);
  fStaff.fPosts.clear();
  // The first note of the question voices has index 0: both rewinds land on the start.
  fStaff.RewindPlayCursor();
  fStaff.RewindPlayCursor();
  ASSERT_EQ(fStaff.PostCount(ieSetPlayCursorPosition), 2);
  for (const auto& post : fStaff.fPosts) {
    EXPECT_EQ(post.UpdateType, tPlayCursorEventType::petRewind);
    EXPECT_TRUE(post.Position.IsEqual(tNotePosition::Create(0, 0)));
  }
  EXPECT_FALSE(fStaff.PlayCursorSelectedNote().IsValid());

  // With the count-in mark shown the start is bar -1, position -1.
  fScore.SheetParams().SetOption(tSheetParamsOption::soPlayCursorAtCountIn, true);
  fScore.SheetParams().SetOption(tSheetParamsOption::soShowTimeSignatures, true);
  fStaff.fPosts.clear();
  fStaff.RewindPlayCursor();
  ASSERT_EQ(fStaff.fPosts.size(), 1U);
  EXPECT_EQ(fStaff.fPosts[0].Position.BarNum, -1);
  EXPECT_EQ(fStaff.fPosts[0].Position.PositionInBar, -1);
  fScore.SheetParams().SetOption(tSheetParamsOption::soPlayCursorAtCountIn, false);

  // A first note after a pickup rest: rewinds alternate between it and the start.
  voice->InsertNote(0, kvScoreTest::MakeNote(-1, nvQuarter).release());
  voice->Items(0)->SetOption(tNoteOption::opPickupRest, true);
  voice->UpdateNoteIndexes();
  Layout();
  const tVoiceNoteIndex first = fStaff.GetFirstVoiceNoteIndex();
  ASSERT_GT(first.NoteIndex, 0);
  fStaff.fPosts.clear();
  fStaff.RewindPlayCursor();
  fStaff.RewindPlayCursor();
  ASSERT_EQ(fStaff.fPosts.size(), 2U);
  EXPECT_TRUE(fStaff.fPosts[0].Position.IsEqual(fScore.GetVoiceNoteIndexPosition(first)));
  EXPECT_TRUE(fStaff.fPosts[1].Position.IsEqual(tNotePosition::Create(0, 0)));

  // Disabled: ResetPlayCursor still clears the selected note and posts nothing.
  fStaff.SetPlayCursorSelectedNote(tVoiceNoteIndex::Create(0, 3));
  fStaff.SetPlayCursorEnabled(false);
  fStaff.fPosts.clear();
  fStaff.ResetPlayCursor();
  EXPECT_FALSE(fStaff.PlayCursorSelectedNote().IsValid());
  EXPECT_TRUE(fStaff.fPosts.empty());
}

TEST_F(tStaffInteractionTest, PlayCursorToolPressedTwice)
{
  AddBars(1);
  Layout();
  fStaff.SetPlayCursorEnabled(true);
  tNote quarter(60, 0, -1, tNoteEvaluation::neNotEvaluated);
  quarter.SetRhythmProperties(nvQuarter, tNoteType::ntNormal, false);
  fStaff.DoNoteToolbarChanged(tToolbarEventType::tetPlayCursorSet, &quarter);
  EXPECT_TRUE(fStaff.PlayCursorEnabledClick());
  EXPECT_TRUE(fStaff.PlayCursorSetMode());
  fStaff.DoNoteToolbarChanged(tToolbarEventType::tetPlayCursorSet, &quarter);
  EXPECT_FALSE(fStaff.PlayCursorEnabledClick());
  EXPECT_EQ(fStaff.NoteToolbarState(), tNoteToolbarState::ntsNormal);
  // The states that follow the toolbar's note.
  tNote rest(-1, 0, -1, tNoteEvaluation::neNotEvaluated);
  rest.SetRhythmProperties(nvQuarter, tNoteType::ntNormal, true);
  fStaff.DoNoteToolbarChanged(tToolbarEventType::tetNote, &rest);
  EXPECT_EQ(fStaff.NoteToolbarState(), tNoteToolbarState::ntsRest);
  tNote none(60, 0, -1, tNoteEvaluation::neNotEvaluated);
  fStaff.DoNoteToolbarChanged(tToolbarEventType::tetNote, &none);
  EXPECT_EQ(fStaff.NoteToolbarState(), tNoteToolbarState::ntsNoNote);
  fStaff.DoNoteToolbarChanged(tToolbarEventType::tetEraser, &quarter);
  EXPECT_EQ(fStaff.NoteToolbarState(), tNoteToolbarState::ntsEraser);
}

// ---------------------------------------------------------------------------------------------
// Bar following and the manager's events

TEST_F(tStaffInteractionTest, SetBarPlayingDrawsOnlyOnChange)
{
  AddBars(3);
  fScore.SheetParams().SetOption(tSheetParamsOption::soShowBarPlaying, true);
  Layout();
  fStaff.show();
  fStaff.DrawOnWhite([] {});
  fStaff.SetBarPlaying(1);
  const QImage once = fStaff.Bitmap();
  EXPECT_NE(once.pixel(Sheet().Bars()[1].BarRect().Left + 5, Sheet().Bars()[1].BarRect().Bottom - 1),
            QColor(Qt::white).rgba());
  fStaff.Bitmap().fill(Qt::white);
  fStaff.SetBarPlaying(1);  // the same bar: nothing drawn
  QImage white(once.size(), once.format());
  white.fill(Qt::white);
  EXPECT_EQ(fStaff.Bitmap(), white);
  EXPECT_EQ(fStaff.BarPlaying(), 1);
}

TEST_F(tStaffInteractionTest, ManagerEvents)
{
  AddBars(3);
  fScore.SheetParams().SetOption(tSheetParamsOption::soShowBarPlaying, true);
  Layout(1600, 300);
  fStaff.show();
  QApplication::processEvents();
  // The first row of events asks for a full recalculation.
  for (tInstEvent event : {ieToneEnter, ieToneLeave, ieMouseDown, ieMouseUp, ieMouseMoveOnNote, ieStaffCursorUpdate,
                           ieChordQualityUpdate, ieNoteValueChange, ieCompleteRefresh, ieSelectedAdd, ieSelectedDel}) {
    SCOPED_TRACE(InstEventName(event).toStdString());
    fStaff.SetCalcNeeded(cnNone);
    fStaff.ProcessManagerEvent(&fMngr, event, {});
    EXPECT_EQ(fStaff.CalcNeeded(), cnAll);
  }
  // Payloads of the wrong kind warn; the control is still repainted.
  fStaff.SetShowPitchCurve(true);
  tWarnCatcher warnings;
  fStaff.fPainted.clear();
  tNote note(60, 0, -1, tNoteEvaluation::neNotEvaluated);
  fStaff.ProcessManagerEvent(&fMngr, iePitchData, &note);
  fStaff.ProcessManagerEvent(&fMngr, ieNoteToolbarChanged, &note);
  EXPECT_TRUE(warnings.Contains(QStringLiteral("tInstStaff.ProcessManagerEvent: aData not tListOfPitch")));
  EXPECT_TRUE(warnings.Contains(QStringLiteral("tInstStaff.ProcessManagerEvent: aData not tToolbarInfo")));
  QApplication::processEvents();
  ASSERT_FALSE(fStaff.fPainted.empty());
  EXPECT_EQ(fStaff.fPainted.back().boundingRect(), fStaff.rect());

  // The bar being played repaints only the bars' rectangles.
  fStaff.fPainted.clear();
  fScore.SetBarPlaying(2);
  fStaff.ProcessManagerEvent(&fMngr, ieBarPlayingUpdated, {});
  EXPECT_EQ(fStaff.BarPlaying(), 2);
  QApplication::processEvents();
  ASSERT_FALSE(fStaff.fPainted.empty());
  EXPECT_NE(fStaff.fPainted.back().boundingRect(), fStaff.rect());
  EXPECT_TRUE(fStaff.fPainted.back().boundingRect().contains(Sheet().Bars()[2].BarRect().Left + 3,
                                                             Sheet().Bars()[2].BarRect().Bottom - 1));
  // Claps on a score without claps: nothing repainted.
  fStaff.fPainted.clear();
  fStaff.ProcessManagerEvent(&fMngr, ieClapDown, {});
  fStaff.ProcessManagerEvent(&fMngr, ieClapUp, {});
  QApplication::processEvents();
  EXPECT_TRUE(fStaff.fPainted.empty());
}

}  // namespace
