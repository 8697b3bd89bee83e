// The spacing rule of the staff's placements (notation/uStaffRules.h): the room each note or rest
// gets (its x to the next note's in its voice) grows with its value within a row, across bars
// too, is not squeezed far below the same values' room in the view's other rows, and never falls
// below the least room engravers allow. Goal: a quarter gets about 3.5 stave spaces and each
// doubling of a value about the square root of two times more (an eighth about 2.5, a half 5, a
// whole 7); a row may press that to 90 %, not further, and the shortest values keep their head
// and half a space (1.5 spaces). First on rooms given by hand, then on bars the staff lays out.
#include "input/uMngr.h"
#include "notation/uInstStaff.h"
#include "notation/uStaffRules.h"
#include "score/kvVoiceListBuilders.h"
#include "score/uSheet.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "theory/uTimeSignature.h"

#include <gtest/gtest.h>

#include <vector>

namespace kvStaffSpacingRuleTest {

using enum tNoteValue;

int SpacingFindings(const tPlacementLog& aLog)
{
  int count = 0;
  for (const tStaffCollision& c : CheckStaffPlacements(aLog))
    count += c.Rule == QLatin1String("spacing") ? 1 : 0;
  return count;
}

constexpr int cQuarter = cTicksPerQuarter;

// The least rooms, from the engravers' table (spaces): 90 % of 3.5 for a quarter, of 5 for a
// half, of 7 for a whole, of 2.5 for an eighth; a head and half a space for a 32nd.
TEST(tStaffSpacingRuleTest, TheLeastRoomFollowsTheEngraversTable)
{
  EXPECT_NEAR(StaffLeastRoom(cQuarter), 0.9 * 3.5, 0.01);
  EXPECT_NEAR(StaffLeastRoom(2 * cQuarter), 0.9 * 5.0, 0.06);
  EXPECT_NEAR(StaffLeastRoom(4 * cQuarter), 0.9 * 7.0, 0.01);
  EXPECT_NEAR(StaffLeastRoom(cQuarter / 2), 0.9 * 2.5, 0.06);
  EXPECT_NEAR(StaffLeastRoom(cQuarter / 8), 1.5, 0.01);
  EXPECT_LT(StaffLeastRoom(cQuarter / 2), StaffLeastRoom(cQuarter * 2 / 3)) << "a triplet quarter lies between";
  EXPECT_LT(StaffLeastRoom(cQuarter * 2 / 3), StaffLeastRoom(cQuarter));
}

// Rooms given by hand, a stave space of 10 pixels: (row, voice, bar, x, next x, ticks).
TEST(tStaffSpacingRuleTest, RoomsGivenByHand)
{
  struct tCase
  {
    const char* Name;
    std::vector<tPlacedSpan> Spans;
    int Findings;
  };
  const tCase cases[] = {
      {"a quarter with 3.5 spaces", {{0, 0, 0, 0, 35, cQuarter}}, 0},
      {"a quarter with 2.5 spaces", {{0, 0, 0, 0, 25, cQuarter}}, 1},
      {"a half with 5 spaces", {{0, 0, 0, 0, 50, 2 * cQuarter}}, 0},
      {"a half with 4.2 spaces (spacing based on the half)", {{0, 0, 0, 0, 42, 2 * cQuarter}}, 1},
      {"a sixteenth with 2.1 spaces", {{0, 0, 0, 0, 21, cQuarter / 4}}, 0},
      {"a 32nd with 1 space", {{0, 0, 0, 0, 10, cQuarter / 8}}, 1},
      {"a 32nd with 1.5 spaces", {{0, 0, 0, 0, 15, cQuarter / 8}}, 0},
      {"a half with more room than a quarter in its bar",
       {{0, 0, 0, 0, 60, 2 * cQuarter}, {0, 0, 0, 60, 100, cQuarter}},
       0},
      {"a half with less room than a quarter in its bar",
       {{0, 0, 0, 0, 60, 2 * cQuarter}, {0, 0, 0, 60, 140, cQuarter}},
       1},
      {"a half with less room than a quarter of the next bar",
       {{0, 0, 0, 0, 60, 2 * cQuarter}, {0, 0, 1, 200, 280, cQuarter}},
       1},
      {"the same rooms in another voice", {{0, 0, 0, 0, 60, 2 * cQuarter}, {0, 1, 0, 0, 80, cQuarter}}, 1},
      {"a half a little narrower than a quarter of another row",
       {{1, 0, 0, 0, 60, 2 * cQuarter}, {0, 0, 0, 0, 80, cQuarter}},
       0},
      {"a half squeezed below a quarter of another row",
       {{1, 0, 0, 0, 60, 2 * cQuarter}, {0, 0, 0, 0, 120, cQuarter}},
       1},
      {"equal values with equal rooms", {{0, 0, 0, 0, 42, cQuarter}, {0, 0, 0, 42, 84, cQuarter}}, 0},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    tPlacementLog log;
    log.LineHeight = 10;
    log.Spans = c.Spans;
    EXPECT_EQ(SpacingFindings(log), c.Findings);
  }
}

// Bars the staff lays out, its spacing based on a value (the sheet's shortest note value): based
// on the bar's own half notes a half still gets its least room; based on an eighth the bar gets
// the room it has among bars of eighths; values shorter than the one spaced from (32nds in a
// sheet that says eighths) get their least room too.
class tStaffSpacingLayoutTest : public ::testing::Test
{
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(RegisterMusicFonts(QStringLiteral(KV_FONTS_DIR))); }
  void TearDown() override { fStaff.SetInstrumentManager(nullptr); }

  tPlacementLog Layout(const std::vector<tNoteValue>& aValues, tNoteValue aBase,
                       tStaffTimeNotationMode aMode = tStaffTimeNotationMode::tnTimeProportional)
  {
    fStaff.SetTimeNotationMode(aMode);
    fScore.Clear();
    fScore.SheetParams().Staves().Clear();
    fScore.TimeSignature().SetIndex(tTimeSignatureIndex::ts4_4);
    for (tSheetParamsOption option : {tSheetParamsOption::soShowBarlines, tSheetParamsOption::soShowTimeSignatures})
      fScore.SheetParams().SetOption(option, true);
    fScore.SheetParams().Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
    fScore.SheetParams().SetShortestNoteValue(aBase);
    tVoiceStaff* voice = kvScoreTest::AddVoice(fScore, tVoiceRole::vrQuestion, 0);
    voice->BeginUpdate();
    for (const tNoteValue value : aValues)
      kvScoreTest::Append(*voice, 71, value);
    voice->EndUpdate();
    fMngr.SetVoiceList(&fScore);
    fStaff.SetInstrumentManager(&fMngr);
    fStaff.SetZoom(100);
    fStaff.SetBounds(0, 0, 1000, 260);
    fStaff.SetCalcNeeded(tCalcNeeded::cnAll);
    fStaff.PaintStaff(QRectF());
    return fStaff.RecordPlacements();
  }

  tVoiceListStaff fScore{true, 0};
  tMngrStandalone fMngr;
  tInstStaff fStaff;
};

TEST_F(tStaffSpacingLayoutTest, BarsLaidOut)
{
  struct tCase
  {
    const char* Name;
    std::vector<tNoteValue> Values;
    tNoteValue Base;
    bool Breaks;
    tStaffTimeNotationMode Mode = tStaffTimeNotationMode::tnTimeProportional;
  };
  const tCase cases[] = {
      // The half as the sheet's value: spaced from the half, which gets its least room.
      {"two halves, the half as the sheet's value", {nvHalf, nvHalf}, nvHalf, false},
      {"two halves spaced on the eighth", {nvHalf, nvHalf}, nvEighth, false},
      {"quarters spaced on the quarter", {nvQuarter, nvQuarter, nvQuarter, nvQuarter}, nvQuarter, false},
      {"eighths, a quarter and a half spaced on the eighth", {nvEighth, nvEighth, nvQuarter, nvHalf}, nvEighth, false},
      {"32nds among eighths spaced on the eighth",
       {nv32nd, nv32nd, nv32nd, nv32nd, nvEighth, nvEighth, nvEighth, nvEighth, nvEighth, nvQuarter},
       nvEighth,
       false},
      // Every value the same room, as the user may choose: a half gets what an eighth gets.
      {"halves among eighths in fixed spacing",
       {nvEighth, nvEighth, nvHalf, nvQuarter},
       nvEighth,
       true,
       tStaffTimeNotationMode::tnFixedSpace},
      {"32nds among eighths spaced on the 32nd",
       {nv32nd, nv32nd, nv32nd, nv32nd, nvEighth, nvEighth, nvEighth, nvEighth, nvEighth, nvQuarter},
       nv32nd,
       false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const tPlacementLog log = Layout(c.Values, c.Base, c.Mode);
    ASSERT_EQ(log.Spans.size(), c.Values.size() - 1) << "one room a note, the bar's last one aside";
    if (c.Breaks)
      EXPECT_GT(SpacingFindings(log), 0);
    else
      EXPECT_EQ(SpacingFindings(log), 0);
  }
}

}  // namespace kvStaffSpacingRuleTest
