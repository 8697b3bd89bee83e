// The staff's scroll range: it reaches the lowest item drawn (a chip under the last row included)
// and no further, so a score whose drawing fits the view shows no scroll bar.
#include "controls/uCtrlBase.h"
#include "input/uMngr.h"
#include "notation/uInstStaff.h"
#include "score/kvVoiceListBuilders.h"
#include "score/uSheet.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "theory/uTimeSignature.h"

#include <QScrollBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using enum tNoteValue;
using kvScoreTest::Append;

// A score of aBars whole notes in three voices on one stave, the last notes judged, each with an
// answer chip below it, the chips stacked under one another (as a chord progression's answer and
// its symbols) so that the lowest hangs below the last row; laid out at a screen scale.
struct tChipsScene
{
  explicit tChipsScene(int aBars)
  {
    fScore.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
    tSheetParams& sheet = fScore.SheetParams();
    sheet.SetOption(tSheetParamsOption::soShowBarlines, true);
    sheet.Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
    for (const tVoiceRole role : {tVoiceRole::vrQuestion, tVoiceRole::vrAnswer, tVoiceRole::vrResult}) {
      tVoiceStaff* voice = kvScoreTest::AddVoice(fScore, role, 0);
      voice->BeginUpdate();
      tNote* last = nullptr;
      for (int i = 0; i < aBars; ++i)
        last = Append(*voice, 60, nvWhole);  // C4: on a ledger line below the stave
      voice->EndUpdate();
      last->SetEvaluation(tNoteEvaluation::neWrong);
      last->SetNoteLabel(QStringLiteral("C Major (Root position)"), tLabelStyle::lsWrong, tVerticalAlignment::vaBottom,
                         tHorizontalAlignment::haCenter);
      fLabelled.push_back(last);
    }
    fMngr.SetVoiceList(&fScore);
    fStaff.SetInstrumentManager(&fMngr);
    // The room an exercise keeps below the rows for its answer chips.
    sheet.SetMinimumSystemMargins({-1, -1, -1, int(std::nearbyint(78 * ScreenScale()))});
  }
  // Sizes the staff, lays it out and arranges it as a paint does.
  void Paint(double aWidth, double aHeight)
  {
    fStaff.SetBounds(0, 0, aWidth, aHeight);
    fStaff.SetCalcNeeded(tCalcNeeded::cnAll);
    fStaff.PaintStaff(QRectF());
  }
  const tSheetParams& Sheet() const { return fScore.SheetParams(); }
  int LastRowBottom() const { return Sheet().SystemRowRects[size_t(Sheet().RowCount() - 1)].Bottom; }
  // The lowest drawn item: the last row, or a chip hanging below it.
  int LowestDrawn() const
  {
    int lowest = LastRowBottom();
    for (const tNote* note : fLabelled)
      lowest = std::max(lowest, note->NoteLabel()->LabelRect().Bottom);
    return lowest;
  }

  tVoiceListStaff fScore{true, 0};
  std::vector<const tNote*> fLabelled;
  tMngrStandalone fMngr;
  tInstStaff fStaff;
};

class tStaffScrollRangeTest : public ::testing::TestWithParam<double>
{
protected:
  void SetUp() override { SetScreenScale(GetParam()); }
  void TearDown() override { SetScreenScale(1.0); }
};

// A score whose row and chips fit the view with a small clearance (two line heights) to spare
// has no scroll bar, though the sheet's bottom margin would not fit: the view shows it all.
TEST_P(tStaffScrollRangeTest, ADrawingThatFitsHasNoScrollRange)
{
  const double scale = GetParam();
  tChipsScene scene(1);
  scene.Paint(800, 600);
  ASSERT_EQ(scene.Sheet().RowCount(), 1);
  const int lowest = scene.LowestDrawn();
  ASSERT_GT(lowest, scene.LastRowBottom());  // a chip hangs below the row
  // The view in logical units: the drawing and two line heights of clearance.
  const int viewHeight = int(std::ceil((lowest + 2 * scene.fStaff.LineHeight()) / scale));
  ASSERT_GT(scene.Sheet().ScoreRect().Height(), viewHeight * scale);  // the margin would not fit

  scene.Paint(800, viewHeight);
  EXPECT_EQ(scene.LowestDrawn(), lowest);
  EXPECT_FALSE(scene.fStaff.ScrollBar()->isVisibleTo(&scene.fStaff));
  EXPECT_EQ(scene.fStaff.ScoreHeight(), int(std::nearbyint(viewHeight * scale)));
  EXPECT_EQ(scene.fStaff.ViewportTop(), 0);
  EXPECT_GE(scene.fStaff.ScoreHeight(), lowest);
}

// A score taller than the view still scrolls to its lowest drawn item, the chip under its last
// row, with no more than a small clearance (two line heights) below it.
TEST_P(tStaffScrollRangeTest, ATallScoreScrollsToItsLowestDrawnItem)
{
  tChipsScene scene(8);
  scene.Paint(300, 250);
  ASSERT_GT(scene.Sheet().RowCount(), 3);
  const int lowest = scene.LowestDrawn();
  ASSERT_GT(lowest, scene.LastRowBottom());

  QScrollBar* bar = scene.fStaff.ScrollBar();
  ASSERT_TRUE(bar->isVisibleTo(&scene.fStaff));
  bar->setValue(bar->maximum());
  EXPECT_EQ(bar->maximum() + bar->pageStep(), scene.fStaff.ScoreHeight());
  EXPECT_GE(scene.fStaff.ViewportBottom(), lowest);
  EXPECT_LE(scene.fStaff.ViewportBottom(), lowest + 2 * scene.fStaff.LineHeight());
}

INSTANTIATE_TEST_SUITE_P(Scales, tStaffScrollRangeTest, ::testing::Values(1.0, 2.0));

}  // namespace
