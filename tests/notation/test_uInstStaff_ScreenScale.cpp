// The staff at twice the screen scale: a score laid out at scale 2 is the same score at scale 1
// drawn twice as large, the room kept below a stave for the play cursor included.
#include "input/uMngr.h"
#include "notation/uInstStaff.h"
#include "score/kvVoiceListBuilders.h"
#include "score/uSheet.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "theory/uTimeSignature.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using enum tNoteValue;
using kvScoreTest::Append;

// What the layout of one score gave, in bitmap pixels.
struct tTwoStaves
{
  int LineHeight = 0;
  int FirstLinesTop = 0;     // the first stave's top line
  int FirstLinesBottom = 0;  // its bottom line
  int SecondLinesTop = 0;    // the second stave's top line
  int CursorBelowLines = 0;  // the play cursor's point below the first stave's bottom line
  int SecondBottom = 0;      // the second stave's bottom margin
};

// A user's answer on the first stave and the correct answer labelled on a second one below it
// (as an exercise shows a wrong answer), the play cursor on, laid out at aScale and aZoom.
tTwoStaves LayOut(double aScale, double aZoom, bool aRhythm)
{
  SetScreenScale(aScale);
  tVoiceListStaff score(true, 0);
  score.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
  tSheetParams& sheet = score.SheetParams();
  sheet.SetOption(tSheetParamsOption::soShowBarlines, true);
  sheet.SetShortestNoteValue(nvQuarter);
  const tClefType clef = aRhythm ? tClefType::ctPercussionLine : tClefType::ctG;
  sheet.Staves().AddStave(clef, tStaveGroupType::sgtNotGrouped);
  sheet.Staves().AddStave(clef, tStaveGroupType::sgtNotGrouped);
  sheet.SetStaveLabel(0, QStringLiteral("Your answer"), tLabelStyle::lsWrong);
  sheet.SetStaveLabel(1, QStringLiteral("Correct answer"), tLabelStyle::lsCorrect);
  tVoiceStaff* answer = kvScoreTest::AddVoice(score, tVoiceRole::vrAnswer, 0);
  tVoiceStaff* correct = kvScoreTest::AddVoice(score, tVoiceRole::vrQuestion, 1);
  for (int i = 0; i < 8; ++i) {
    Append(*answer, aRhythm ? 60 : 60 + i % 5, nvQuarter);
    Append(*correct, aRhythm ? 60 : 64 - i % 5, nvQuarter);
  }

  tMngrStandalone mngr;
  tInstStaff staff;
  mngr.SetVoiceList(&score);
  staff.SetInstrumentManager(&mngr);
  staff.SetPlayCursorEnabled(true);
  staff.SetZoom(aZoom);
  staff.SetBounds(0, 0, 900, 400);
  staff.SetCalcNeeded(tCalcNeeded::cnAll);
  staff.DoRecalculateStep();
  staff.DoRecalculateStep();

  tTwoStaves result;
  result.LineHeight = staff.LineHeight();
  const tStave* first = sheet.Staves().Items(0);
  const tStave* second = sheet.Staves().Items(1);
  if (first == nullptr || second == nullptr || first->RowRects.empty() || second->RowRects.empty()) {
    ADD_FAILURE() << "no rows laid out";
    staff.SetInstrumentManager(nullptr);
    return result;
  }
  result.FirstLinesTop = first->RowRects[0].Top;
  result.FirstLinesBottom = first->RowRects[0].Bottom;
  result.SecondLinesTop = second->RowRects[0].Top;
  result.CursorBelowLines = staff.GetPlayCursorPoint().Y - result.FirstLinesBottom;
  result.SecondBottom = second->GetRowRectWithMargins(0).Bottom;
  staff.SetInstrumentManager(nullptr);
  return result;
}

class tStaffScreenScaleTest : public ::testing::Test
{
protected:
  void TearDown() override { SetScreenScale(1.0); }
};

// Every vertical distance of the two-stave view at scale 2 is twice the one at scale 1 (within a
// pixel or two of rounding): the gap between the staves, where the play cursor stands below the
// first one, and the second one's bottom margin; for melodies and for rhythms, at two zooms.
TEST_F(tStaffScreenScaleTest, TwoStavesAtTwiceTheScaleAreTwiceAsTall)
{
  struct tCase
  {
    const char* Name;
    bool Rhythm;
    double Zoom;
  };
  const std::vector<tCase> cases = {
      {"melody, zoom 100", false, 100},
      {"melody, zoom 130", false, 130},
      {"rhythm, zoom 100", true, 100},
      {"rhythm, zoom 120", true, 120},
  };
  // Each distance below is a sum of a few rounded parts.
  constexpr int cRounding = 3;
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const tTwoStaves single = LayOut(1, c.Zoom, c.Rhythm);
    const tTwoStaves twice = LayOut(2, c.Zoom, c.Rhythm);
    ASSERT_EQ(twice.LineHeight, 2 * single.LineHeight);
    ASSERT_GT(single.SecondLinesTop, single.FirstLinesBottom);
    const int gap1 = single.SecondLinesTop - single.FirstLinesBottom;
    const int gap2 = twice.SecondLinesTop - twice.FirstLinesBottom;
    EXPECT_LE(std::abs(gap2 - 2 * gap1), cRounding) << "gap " << gap1 << " at 1, " << gap2 << " at 2";
    EXPECT_LE(std::abs(twice.FirstLinesTop - 2 * single.FirstLinesTop), cRounding);
    ASSERT_GT(single.CursorBelowLines, 0);
    EXPECT_LE(std::abs(twice.CursorBelowLines - 2 * single.CursorBelowLines), cRounding)
        << "cursor " << single.CursorBelowLines << " at 1, " << twice.CursorBelowLines << " at 2";
    EXPECT_LE(std::abs(twice.SecondBottom - 2 * single.SecondBottom), 2 * cRounding);
  }
}

}  // namespace
