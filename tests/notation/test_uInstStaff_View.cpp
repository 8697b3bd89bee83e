// The staff's view: the bitmap holds the visible rows only, follows the scroll bar, draws only
// what is exposed and out of date, and shows every part of a score, however long, as the whole
// score's render shows it.
#include "../glyphs/kvRecordingTruetype.h"

#include "controls/dmStyling.h"
#include "controls/uCtrlBase.h"
#include "input/uMngr.h"
#include "notation/kvTestStaff.h"
#include "notation/uInstStaff.h"
#include "score/kvVoiceListBuilders.h"
#include "score/uSheet.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "screens/kvPixelContrast.h"
#include "support/kvImageCompare.h"
#include "support/kvTextRecordingDevice.h"
#include "theory/uKey.h"
#include "theory/uTimeSignature.h"

#include <QImage>
#include <QTemporaryDir>
#include <QPainter>
#include <QPalette>
#include <QScopeGuard>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using enum tCalcNeeded;
using enum tNoteValue;
using kvScoreTest::Append;

// Pixels of aA that differ from aB (same size).
int DifferingPixels(const QImage& aA, const QImage& aB)
{
  if (aA.size() != aB.size())
    return aA.width() * aA.height() + 1;
  const QImage a = aA.convertToFormat(QImage::Format_ARGB32);
  const QImage b = aB.convertToFormat(QImage::Format_ARGB32);
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x)
      n += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
  return n;
}

bool IsDark(QRgb aPixel)
{
  return qGray(aPixel) < 110 && qAlpha(aPixel) > 200;
}

class tStaffViewTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(RegisterMusicFonts(QStringLiteral(KV_FONTS_DIR))); }
  void SetUp() override { SetScale(1); }
  void TearDown() override
  {
    fStaff.SetInstrumentManager(nullptr);
    SetScale(1);
  }
  static void SetScale(double aScale)
  {
    SetScreenScale(aScale);
    ScreenMetrics.ScreenScale = aScale;
    ScreenMetrics.InvScreenScale = 1 / aScale;
  }
  void Options()
  {
    fScore.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
    fScore.Key().SetSignature(-2);
    for (tSheetParamsOption option : {tSheetParamsOption::soShowBarlines, tSheetParamsOption::soShowKeySignatures,
                                      tSheetParamsOption::soShowTimeSignatures, tSheetParamsOption::soShowBarPlaying})
      fScore.SheetParams().SetOption(option, true);
  }
  // A grand staff of aBars bars: eighths, quarters with accidentals and a half note tied over
  // the bar line in the upper voice, halves in the lower.
  void GrandStaff(int aBars)
  {
    Options();
    fScore.SheetParams().Staves().AddGrandStaff();
    tVoiceStaff* upper = kvScoreTest::AddVoice(fScore, tVoiceRole::vrQuestion, 0);
    tVoiceStaff* lower = kvScoreTest::AddVoice(fScore, tVoiceRole::vrQuestion, 1);
    upper->BeginUpdate();
    for (int bar = 0; bar < aBars; ++bar) {
      for (int i = 0; i < 4; ++i)
        Append(*upper, 67 + (bar + i) % 7, nvEighth);
      Append(*upper, 66 + bar % 5, nvQuarter);
      tNote* from = Append(*upper, 72, nvQuarter);
      if (bar + 1 < aBars) {
        tNote* to = Append(*upper, 72, nvQuarter);
        tNoteLinkList::CreateNoteLinkPairs(from, to, tNoteLinkType::tstTie, tNotationPlacement::npNone);
        Append(*upper, 74, nvHalf);
        ++bar;
        Append(*upper, 71, nvHalf);
        Append(*upper, 76, nvHalf);
      }
    }
    upper->EndUpdate();
    lower->BeginUpdate();
    for (int bar = 0; bar < aBars; ++bar) {
      Append(*lower, 48 + bar % 5, nvHalf);
      Append(*lower, 43, nvHalf);
    }
    lower->EndUpdate();
    fScore.SheetParams().SetShortestNoteValue(nvEighth);
  }
  void Show(double aWidth, double aHeight)
  {
    fMngr.SetVoiceList(&fScore);
    fStaff.SetInstrumentManager(&fMngr);
    fStaff.SetBounds(0, 0, aWidth, aHeight);
    fStaff.show();
    fStaff.SetCalcNeeded(cnAll);
    fStaff.PaintToOffscreenBmp(QRectF());
  }
  // The view's part of the whole score's render.
  QImage Expected(const QImage& aWhole) const
  {
    const QImage& view = fStaff.OffscreenBitmap();
    return aWhole.copy(0, int(fStaff.ViewportTop()), view.width(), view.height());
  }
  const tSheetParams& Sheet() const { return fScore.SheetParams(); }
  tRecordingClassic* InstallRecorder()
  {
    auto recorder = std::make_unique<tRecordingClassic>();
    tRecordingClassic* result = recorder.get();
    fStaff.ReplaceTTF(std::move(recorder));
    return result;
  }
  // Head glyphs drawn (black, half, whole).
  static int Heads(const tRecordingClassic& aRecorder)
  {
    int n = 0;
    for (const auto& glyph : aRecorder.Glyphs)
      n += glyph.Code == 207 || glyph.Code == 250 || glyph.Code == 119 ? 1 : 0;
    return n;
  }

  tVoiceListStaff fScore{true, 0};
  tMngrStandalone fMngr;
  tTestStaff fStaff;
};

// Scrolling by whole rows, by odd amounts, up and down, to the end and back: after each paint
// the view holds exactly the whole score's pixels at that place (what was kept and moved and what
// was drawn anew meet without a seam), bar numbers, ties across rows and the bar being played
// included, at screen scale 1 and 2.
TEST_F(tStaffViewTest, ScrolledViewShowsTheWholeScoresPixels)
{
  for (double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    SetScale(scale);
    fScore.Clear();
    GrandStaff(12);
    fStaff.SetShowBarNumbers(true);
    fStaff.SetZoom(100);
    Show(320, 170);
    QScrollBar* bar = fStaff.ScrollBar();
    ASSERT_TRUE(bar->isVisibleTo(&fStaff));
    ASSERT_GE(Sheet().RowCount(), 5);
    fStaff.SetBarPlaying(Sheet().Bars().Count() - 2);
    const QImage whole = RenderWholeScore(fStaff);
    const int row = Sheet().RowHeight;
    for (int value : {0, 13, row, 2 * row + 7, bar->maximum(), bar->maximum() - 5, row / 2 + 40, 0}) {
      SCOPED_TRACE(value);
      bar->setValue(value);
      fStaff.PaintToOffscreenBmp(QRectF());
      EXPECT_EQ(fStaff.BufferTop(), int(fStaff.ViewportTop()));
      EXPECT_EQ(DifferingPixels(fStaff.OffscreenBitmap(), Expected(whole)), 0);
    }
  }
}

// The staff stands in the main window's client, whose style gives every screen a translucent
// white scroll handle; the staff's own handle stands out from what lies under it (the staff's
// ground, the paper around it) at 3 : 1 or more.
TEST_F(tStaffViewTest, TheScrollHandleStandsOutFromWhatLiesUnderIt)
{
  QWidget client;
  client.setStyleSheet(TDataModule_Styling::StyleSheet(QStringLiteral("scrollbarstyle")));
  client.setAutoFillBackground(true);
  QPalette paper = client.palette();
  paper.setColor(QPalette::Window, QColor(0xF3, 0xF0, 0xE8));
  client.setPalette(paper);
  client.resize(320, 170);
  fStaff.setParent(&client);
  const auto unparent = qScopeGuard([this] { fStaff.setParent(nullptr); });
  GrandStaff(12);
  Show(320, 170);
  client.show();
  QColor handle, track;
  const double contrast = kvScreensTest::ShownHandleContrast(fStaff.ScrollBar(), &handle, &track);
  ASSERT_GT(contrast, 0) << "the staff scrolls";
  EXPECT_GE(contrast, 3.0) << qPrintable(handle.name()) << " on " << qPrintable(track.name());
}

// A paint with nothing pending draws nothing and moves no note; a scroll by a few pixels draws
// only the rows at the uncovered band; a recalculation draws the rows in view, not the score.
TEST_F(tStaffViewTest, OnlyWhatIsExposedAndOutOfDateIsDrawn)
{
  GrandStaff(24);
  tRecordingClassic* glyphs = InstallRecorder();
  Show(320, 170);
  const int notes = fScore.Items(0)->Count() + fScore.Items(1)->Count();
  const int inView = Heads(*glyphs);
  EXPECT_GT(inView, 0);
  EXPECT_LT(inView, notes / 4);

  glyphs->Clear();
  const tNote* note = fScore.Items(0)->Items(3);
  const int x = note->XPos();
  fStaff.PaintToOffscreenBmp(QRectF());
  EXPECT_TRUE(glyphs->Glyphs.empty());
  EXPECT_EQ(note->XPos(), x);

  // Ten pixels down: the rows reaching into the band at the view's bottom, nothing above them.
  fStaff.ScrollBar()->setValue(10);
  fStaff.PaintToOffscreenBmp(QRectF());
  const int bottom = int(fStaff.ViewportBottom());
  ASSERT_FALSE(glyphs->Glyphs.empty());
  for (const auto& glyph : glyphs->Glyphs) {
    if (glyph.Code == 207 || glyph.Code == 250) {
      EXPECT_GT(glyphs->Reference(glyph).y(), bottom - 10 - Sheet().RowHeight - 6 * fStaff.LineHeight());
    }
  }

  glyphs->Clear();
  fStaff.SetRecalculate(cnAll, true, "test");
  fStaff.PaintToOffscreenBmp(QRectF());
  EXPECT_GT(Heads(*glyphs), 0);
  EXPECT_LT(Heads(*glyphs), notes / 4);
  EXPECT_EQ(fStaff.CalcNeeded(), cnNone);
}

// A score changed and laid out outside a paint (the exercise screen measuring whether its answers
// need more room runs the stages itself; the screen check records placements): the next paint
// shows that layout, not the picture drawn before the change.
TEST_F(tStaffViewTest, ALayoutMadeOutsideAPaintIsDrawnByTheNextPaint)
{
  struct tCase
  {
    const char* Name;
    std::function<void(tInstStaff&)> LayOut;
  };
  const tCase cases[] = {
      {"the stages run by the caller",
       [](tInstStaff& aStaff) {
         for (int step = 0; step < 4 && aStaff.CalcNeeded() != cnNone; ++step)
           aStaff.DoRecalculateStep();
       }},
      {"placements recorded", [](tInstStaff& aStaff) { aStaff.RecordPlacements(); }},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    fScore.Clear();
    GrandStaff(2);
    Show(600, 400);
    const QImage before = fStaff.OffscreenBitmap().copy();
    // The upper voice's notes a fifth higher, then the complete refresh a manager sends.
    tVoiceStaff* upper = fScore.Items(0);
    upper->BeginUpdate();
    for (int i = 0; i < upper->Count(); ++i)
      upper->Items(i)->SetTone(upper->Items(i)->GetTone() + 7);
    upper->EndUpdate();
    fStaff.SetRecalculate(cnAll, false, "test");
    c.LayOut(fStaff);
    ASSERT_EQ(fStaff.CalcNeeded(), cnNone);
    fStaff.PaintToOffscreenBmp(QRectF());
    const QImage expected = Expected(RenderWholeScore(fStaff));
    ASSERT_GT(DifferingPixels(before, expected), 0) << "the change shows nowhere";
    EXPECT_EQ(DifferingPixels(fStaff.OffscreenBitmap(), expected), 0);
  }
}

// A paint event for part of the control draws the rows there; the rest of the view waits for its
// own exposure.
TEST_F(tStaffViewTest, APaintEventDrawsTheRowsItExposes)
{
  GrandStaff(24);
  tRecordingClassic* glyphs = InstallRecorder();
  Show(320, 700);
  ASSERT_GE(Sheet().RowCount(), 3);
  const tRect second = Sheet().SystemRowRects[1];
  const int slack = 6 * fStaff.LineHeight();  // rows reaching this close to a band are drawn too
  ASSERT_LT(second.Top + slack + 40, second.Bottom);
  ASSERT_LT(second.Bottom, 700);
  fStaff.SetRecalculate(cnAll, true, "test");
  glyphs->Clear();
  QImage target(320, 700, QImage::Format_ARGB32_Premultiplied);
  fStaff.render(&target, QPoint(), QRegion(0, 0, 320, 20));
  ASSERT_FALSE(glyphs->Glyphs.empty());
  for (const auto& glyph : glyphs->Glyphs) {
    if (glyph.Code == 207 || glyph.Code == 250) {
      EXPECT_LT(glyphs->Reference(glyph).y(), second.Top);
    }
  }
  glyphs->Clear();
  fStaff.render(&target, QPoint(), QRegion(0, second.Top + slack + 20, 320, 20));
  int inSecond = 0;
  for (const auto& glyph : glyphs->Glyphs)
    if (glyph.Code == 207 || glyph.Code == 250) {
      EXPECT_GT(glyphs->Reference(glyph).y(), second.Top);
      ++inSecond;
    }
  EXPECT_GT(inSecond, 0);
}

// A 600-bar score at screen scale 2 reaches far beyond the largest bitmap (32 767 pixels): the
// scroll bar reaches its end and the control shows the last row where it belongs, its stave lines
// and the final bar line read from the control's own pixels.
TEST_F(tStaffViewTest, TheLastRowOfA600BarScoreIsPaintedWhereItBelongs)
{
  SetScale(2);
  Options();
  fScore.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  tVoiceStaff* voice = kvScoreTest::AddVoice(fScore, tVoiceRole::vrQuestion, 0);
  voice->BeginUpdate();
  for (int bar = 0; bar < 600; ++bar)
    Append(*voice, 67 + bar % 5, nvWhole);
  voice->EndUpdate();
  fScore.SheetParams().SetShortestNoteValue(nvWhole);
  fStaff.SetZoom(100);
  Show(400, 300);
  const int lh = fStaff.LineHeight();
  ASSERT_EQ(lh, 20);
  ASSERT_GT(fStaff.ScoreHeight(), cStaffMaxBitmapSize);
  QScrollBar* bar = fStaff.ScrollBar();
  EXPECT_EQ(bar->maximum() + bar->pageStep(), fStaff.ScoreHeight());
  bar->setValue(bar->maximum());

  QImage control(800, 600, QImage::Format_ARGB32_Premultiplied);
  control.setDevicePixelRatio(2);
  control.fill(Qt::red);
  {
    QPainter painter(&control);
    fStaff.PaintTo(painter);
  }
  const int lastRow = Sheet().RowCount() - 1;
  const tRect lines = Sheet().Staves()[0]->RowRects[size_t(lastRow)];
  const int top = int(fStaff.ViewportTop());
  ASSERT_GT(lines.Top, cStaffMaxBitmapSize);
  ASSERT_LT(lines.Bottom - top, 600);
  const tStaffBar& last = Sheet().Bars()[Sheet().Bars().Count() - 1];
  ASSERT_EQ(last.RowIndex, lastRow);
  // The five lines (two pixels thick at line height 20: the rows y - 1 and y), white between them.
  const int firstBarX = Sheet().Bars()[Sheet().Bars().GetFirstBarInRow(lastRow)].BarRect().Left + 2;
  for (int j = 0; j < 5; ++j) {
    const int y = lines.Top + j * lh - top;
    EXPECT_TRUE(IsDark(control.pixel(firstBarX, y))) << j;
    EXPECT_TRUE(IsDark(control.pixel(firstBarX, y - 1))) << j;
    EXPECT_FALSE(IsDark(control.pixel(firstBarX, y + lh / 2))) << j;
  }
  // The closing bar line at the last bar's right edge, across the lines.
  const int middle = lines.Top + 2 * lh - top + lh / 2;
  EXPECT_TRUE(IsDark(control.pixel(last.BarRect().Right - 1, middle)));
  EXPECT_FALSE(IsDark(control.pixel(last.BarRect().Right + 6, middle)));
}

// While the instruments paint straight (the screen check's recording), the staff paints its rows
// onto the painter instead of copying its bitmap: a stave label reaches a recording device as a
// text, and no picture does; and the window shows the same as with the bitmap's copy, within
// the tolerance of the goldens, at a zoom with the view scrolled.
TEST_F(tStaffViewTest, PaintedStraightTheStaveLabelIsAText)
{
  Options();
  fScore.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  tVoiceStaff* voice = kvScoreTest::AddVoice(fScore, tVoiceRole::vrQuestion, 0);
  voice->BeginUpdate();
  for (int bar = 0; bar < 10; ++bar)
    for (const int tone : {60, 64, 67, 72})
      Append(*voice, tone + bar % 3, nvQuarter);
  voice->EndUpdate();
  fScore.SheetParams().SetStaveLabel(0, QStringLiteral("Your answer"), tLabelStyle::lsWrong);
  fStaff.SetZoom(120);
  Show(420, 200);
  struct tStraightOff
  {
    ~tStraightOff() { tInstOffscreenBase::SetPaintStraight(false); }
  } off;

  for (const int scroll : {0, 17}) {
    SCOPED_TRACE(scroll);
    fStaff.ScrollBar()->setValue(scroll);
    tInstOffscreenBase::SetPaintStraight(false);
    const QImage copied = fStaff.grab().toImage();
    tInstOffscreenBase::SetPaintStraight(true);
    const QImage straight = fStaff.grab().toImage();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("staff-copied-%1.png").arg(scroll));
    ASSERT_TRUE(copied.save(path));
    EXPECT_TRUE(MatchesGolden(straight, path));
  }

  fStaff.ScrollBar()->setValue(0);
  tTextRecordingDevice device(fStaff.size());
  {
    QPainter painter(&device);
    fStaff.PaintClient(painter, QRectF(fStaff.rect()));
  }
  EXPECT_TRUE(device.Texts().contains(QStringLiteral("Your answer"))) << device.Texts().join(u'|').toStdString();
  EXPECT_EQ(device.Pictures(), 0) << "the bitmap was copied";
}

// Painted straight, the texts the glyph renderer draws (here the bar numbers over the rows after
// the first) reach a recording device as texts too, and the window shows them as the bitmap's
// copy does.
TEST_F(tStaffViewTest, PaintedStraightBarNumbersAreTexts)
{
  Options();
  fScore.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  tVoiceStaff* voice = kvScoreTest::AddVoice(fScore, tVoiceRole::vrQuestion, 0);
  voice->BeginUpdate();
  for (int bar = 0; bar < 8; ++bar)
    for (const int tone : {60, 64, 67, 72})
      Append(*voice, tone + bar % 3, nvQuarter);
  voice->EndUpdate();
  fStaff.SetShowBarNumbers(true);
  fStaff.SetZoom(120);
  Show(420, 400);
  struct tStraightOff
  {
    ~tStraightOff() { tInstOffscreenBase::SetPaintStraight(false); }
  } off;
  const tStaffBars& bars = fScore.SheetParams().Bars();
  ASSERT_GT(bars.Count(), 0);
  ASSERT_GT(bars[bars.Count() - 1].RowIndex, 0) << "one row only";
  const QString secondRow = QString::number(bars.GetFirstBarInRow(1) + 1);

  const QImage copied = fStaff.grab().toImage();
  tInstOffscreenBase::SetPaintStraight(true);
  const QImage straight = fStaff.grab().toImage();
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("bar-numbers-copied.png"));
  ASSERT_TRUE(copied.save(path));
  EXPECT_TRUE(MatchesGolden(straight, path));

  tTextRecordingDevice device(fStaff.size());
  {
    QPainter painter(&device);
    fStaff.PaintClient(painter, QRectF(fStaff.rect()));
  }
  EXPECT_TRUE(device.Texts().contains(secondRow))
      << secondRow.toStdString() << " in " << device.Texts().join(u'|').toStdString();
  EXPECT_EQ(device.Pictures(), 0) << "the bitmap was copied";
}

// A note label is drawn once: painted straight, its caption reaches a recording device once,
// framed (an answer's chip) or not.
TEST_F(tStaffViewTest, ANoteLabelIsDrawnOnce)
{
  Options();
  fScore.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  tVoiceStaff* voice = kvScoreTest::AddVoice(fScore, tVoiceRole::vrQuestion, 0);
  voice->BeginUpdate();
  tNote* chip = Append(*voice, 67, nvHalf);
  tNote* plain = Append(*voice, 69, nvHalf);
  voice->EndUpdate();
  chip->SetNoteLabel(QStringLiteral("Chip"), tLabelStyle::lsWrong, tVerticalAlignment::vaBottom,
                     tHorizontalAlignment::haCenter);
  plain->SetNoteLabel(QStringLiteral("Plain"), tLabelStyle::lsNone, tVerticalAlignment::vaBottom,
                      tHorizontalAlignment::haCenter);
  plain->NoteLabel()->SetFramed(false);
  Show(420, 200);
  struct tStraightOff
  {
    ~tStraightOff() { tInstOffscreenBase::SetPaintStraight(false); }
  } off;
  tInstOffscreenBase::SetPaintStraight(true);
  tTextRecordingDevice device(fStaff.size());
  {
    QPainter painter(&device);
    fStaff.PaintClient(painter, QRectF(fStaff.rect()));
  }
  const QString texts = device.Texts().join(u'|');
  EXPECT_EQ(device.Texts().count(QStringLiteral("Chip")), 1) << texts.toStdString();
  EXPECT_EQ(device.Texts().count(QStringLiteral("Plain")), 1) << texts.toStdString();
}

}  // namespace
