/*
 * Checks the score sheet model: staves whose margins are stored as scaled values and shown as
 * pixels, note heights by clef, stream codes for clefs, groups and markings, the stave system with
 * its grand-staff pairs, the bar list, and how tSheetParams flows bars into rows and answers hit
 * tests. Both fixtures set the global screen scale to 1.0 before each test, because sheet defaults
 * depend on it. tFlowTest adds one treble stave and puts the first bar at x 100, so every
 * rectangle can be traced in whole pixels. Many tests hold a tWarnCatcher to check that bad
 * indexes and codes are reported and leave the data as it was.
 */
#include "score/uSheet.h"

#include "foundation/uOSDialogs.h"
#include "score/kvScoreTestEnv.h"
#include "support/kvTempRoot.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// The notation view sets the screen scale at start-up; the sheet expects it.
class tSheetTest : public ::testing::Test
{
protected:
  // Sheet defaults are worked out from a global screen scale, so it is reset before every test,
  // even after a test that cleared it; at 1.0 the pixel values equal the numbers the tests expect.
  void SetUp() override { SetScreenScale(1.0); }
};

// A default sheet (line height 10, margins 16/16/8/8) with one ctG stave (30 + 41 + 26 pixels).
class tFlowTest : public tSheetTest
{
protected:
  // The base SetUp runs first, so the scale is in place before the stave is added.
  void SetUp() override
  {
    tSheetTest::SetUp();
    fSheet.Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
    // Each row's first bar then starts at x 100, to the right of the 16-pixel left system margin.
    fSheet.FirstBarLeft = 100;
  }
  // A staff width that leaves maxRight = 800.
  static constexpr int32_t cWidth = 808;
  // Built afresh for each test, so each test lays it out from scratch.
  tSheetParams fSheet;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Staves

TEST_F(tSheetTest, StaveMarginsFollowTheLineHeightInPixelsAndPercent)
{
  // At the default line height 10 the scaled margins 300 and 260 give 30 and 26 pixels, and with
  // the 41-pixel stave they total 97.
  tStave stave(tClefType::ctG);
  EXPECT_EQ(stave.TopMargin(), 30);
  EXPECT_EQ(stave.BottomMargin(), 26);
  EXPECT_EQ(stave.StaveHeight(), 41);
  EXPECT_EQ(stave.GetTotalHeight(), 97);

  // A new line height recomputes the pixel margins from the unchanged scaled values.
  stave.SetLineHeight(15);
  EXPECT_EQ(stave.TopMargin(), 45);     // (300 x 15 + 50) div 100
  EXPECT_EQ(stave.BottomMargin(), 39);  // (260 x 15 + 50) div 100 = 39.5 truncated
  // Setting pixels goes the other way and stores a new scaled value.
  stave.SetTopMargin(30);
  EXPECT_EQ(stave.TopMarginScaled(), 196);  // (30 x 100 - 50) div 15
  // Scaled 100 at line height 15 gives (100 x 15 + 50) div 100 = 15.
  stave.SetBottomMarginScaled(100);
  EXPECT_EQ(stave.BottomMargin(), 15);

  // A single percussion line is only 11 pixels high. Dynamics lines add height only on the stave
  // where they were set, so the treble stave still reports 0.
  tStave line(tClefType::ctPercussionLine);
  EXPECT_EQ(line.StaveHeight(), 11);
  line.SetDynamicsLines(2);
  EXPECT_EQ(line.DynamicsTotalHeight(), 750);
  EXPECT_EQ(stave.DynamicsTotalHeight(), 0);
}

TEST_F(tSheetTest, PercentOfAZeroLineHeightIsReportedInsteadOfDividingByZero)
{
  // Collects the warnings raised from here on, so the test can check their text.
  tWarnCatcher warnings;
  tStave stave(tClefType::ctG);
  // With line height 0, pixels cannot be turned into a percentage. The conversion reports this and
  // yields 0 instead of dividing.
  stave.SetLineHeight(0);
  stave.SetTopMargin(12);
  EXPECT_EQ(stave.TopMarginScaled(), 0);
  EXPECT_TRUE(warnings.Contains("PixelsToScaled: LineHeight:0"));
}

TEST_F(tSheetTest, NoteYAndStaveLinesByClef)
{
  struct tCase
  {
    tClefType Clef;
    int LineHeight;
    int Tone;
    int Y;
  };
  using enum tClefType;
  // Y counts down from the top stave line. At line height 10 each diatonic step is 5 pixels, so
  // C4, six steps below the treble middle line at 20, lands at 20 + 30 = 50. On a bass stave it is
  // six steps above D3 at 20, giving -10. On ctG_8vb it is one step above the middle line, giving
  // 15.
  const tCase cases[] = {
      {ctG, 10, 60, 50},
      {ctF, 10, 60, -10},
      {ctC, 10, 60, 20},
      {ctG_8vb, 10, 60, 15},
      {ctG, 10, 71, 20},  // B4 on the middle line of a treble stave
      {ctF, 10, 50, 20},  // D3 on the middle line of a bass stave
      {ctPercussionStaff, 10, 71, 20},
      {ctPercussionLine, 10, 60, 20},
      {ctNoClef, 10, 60, 20},
      {ctG, 11, 59, 60},  // 27.5 truncated + 33
      {ctG, 11, 79, -5},  // -38.5 truncated towards zero + 33
  };
  // Each case builds a fresh stave, so one case's line height cannot carry into the next.
  for (const tCase& c : cases) {
    tStave stave(c.Clef);
    stave.SetLineHeight(c.LineHeight);
    EXPECT_EQ(stave.CalculateNoteY(c.Tone), c.Y) << ClefTypeName(c.Clef).toStdString() << " " << c.Tone;
  }

  // Every clef listed here gives the same answer, putting tone 64 on a line and 65 off it. ctG_8vb
  // reverses both.
  for (tClefType clef : {ctG, ctF, ctC, ctPercussionLine, ctPercussionStaff, ctNoClef}) {
    tStave stave(clef);
    EXPECT_TRUE(stave.IsOnAStaveLine(64)) << ClefTypeName(clef).toStdString();
    EXPECT_FALSE(stave.IsOnAStaveLine(65));
  }
  tStave octaveDown(ctG_8vb);
  EXPECT_FALSE(octaveDown.IsOnAStaveLine(64));
  EXPECT_TRUE(octaveDown.IsOnAStaveLine(65));
  // A tone below 0 stays inside the tables.
  EXPECT_EQ(tStave(ctC).CalculateNoteY(-1), tStave(ctC).CalculateNoteY(11) + 7 * 10 / 2);
}

TEST_F(tSheetTest, AutoSetClefByRangeAndRhythm)
{
  struct tCase
  {
    tClefType Argument;
    int High;
    int Low;
    bool Rhythm;
    tClefType Result;
  };
  using enum tClefType;
  // High and Low form the stave's notated range, and -1 means no tone. The cases check that 72..55
  // picks ctG and 64..43 picks ctF. No range, or only a high tone, gives ctG. The ctC argument is
  // kept even with a bass range, and rhythm voices turn the stave into a percussion line.
  const tCase cases[] = {
      {ctNoClef, 72, 55, false, ctG}, {ctNoClef, 64, 43, false, ctF}, {ctNoClef, -1, -1, false, ctG},
      {ctNoClef, 64, -1, false, ctG}, {ctC, 64, 43, false, ctC},      {ctNoClef, 64, 43, true, ctPercussionLine},
  };
  for (const tCase& c : cases) {
    // Every case starts from ctG_8vb, which no case expects, so a passing result cannot be the
    // clef left over from construction.
    tStave stave(ctG_8vb);
    stave.HighestNotationMidiTone = int16_t(c.High);
    stave.LowestNotationMidiTone = int16_t(c.Low);
    stave.HasRhythmVoices = c.Rhythm;
    stave.AutoSetClef(c.Argument);
    EXPECT_EQ(stave.ClefType(), c.Result) << c.High << "/" << c.Low;
  }
}

TEST_F(tSheetTest, StaveAssignCopiesLayoutAndLabelsButNotMarkings)
{
  tStave source(tClefType::ctF);
  source.SetLineHeight(20);
  source.SetTopMarginScaled(150);
  source.SetGroupType(tStaveGroupType::sgtGrandStaffEnd);
  source.RowRects = {{1, 2, 3, 4}};
  source.HighestNotationMidiTone = 70;
  source.HasTuplets = true;
  source.SetStaveLabel(tStaveVoiceType::svtNormal, std::make_unique<tLabelStave>("Bass"));
  source.SetMarkingType(tStaveVoiceType::svtNormal, tStaveMarkingType::smtWrong);

  tStave target(tClefType::ctG);
  target.SetStaveLabel(tStaveVoiceType::svtChords, std::make_unique<tLabelStave>("Chords"));
  target.SetMarkingType(tStaveVoiceType::svtNormal, tStaveMarkingType::smtCorrect);
  // Assign takes the clef, group, line height, scaled margins, row rectangles, tone range and a
  // copy of the label. HasTuplets and the per-voice marking types stay as the target had them, and
  // the target's chords label is dropped.
  target.Assign(&source);

  EXPECT_EQ(target.ClefType(), tClefType::ctF);
  EXPECT_EQ(target.GroupType(), tStaveGroupType::sgtGrandStaffEnd);
  EXPECT_EQ(target.LineHeight(), 20);
  EXPECT_EQ(target.TopMarginScaled(), 150);
  // Scaled 150 at line height 20 gives (150 x 20 + 50) div 100 = 30.
  EXPECT_EQ(target.TopMargin(), 30);
  EXPECT_EQ(target.RowRects, source.RowRects);
  EXPECT_EQ(target.HighestNotationMidiTone, 70);
  EXPECT_FALSE(target.HasTuplets);
  ASSERT_NE(target.StaveLabel(), nullptr);
  // A different pointer with the same caption shows the label was copied, not shared.
  EXPECT_NE(target.StaveLabel(), source.StaveLabel());
  EXPECT_EQ(target.StaveLabel()->Caption(), "Bass");
  EXPECT_EQ(target.GetStaveLabel(tStaveVoiceType::svtChords), nullptr);
  EXPECT_EQ(target.GetMarkingType(tStaveVoiceType::svtNormal), tStaveMarkingType::smtCorrect);
}

TEST_F(tSheetTest, RowRectanglesOfAStave)
{
  tStave stave(tClefType::ctG);
  stave.RowRects = {{16, 46, 700, 87}};
  // With margins, the row grows by the top margin 30 (46 to 16) and the bottom margin 26 (87 to
  // 113). A row that does not exist gives an empty rectangle.
  EXPECT_EQ(stave.GetRowRectWithMargins(0), (tRect{16, 16, 700, 113}));
  EXPECT_EQ(stave.GetRowRectWithMargins(1), tRect{});
  // The marking area runs from x 3 to the row's left edge 16 and spans only the stave lines. The
  // click area grows it by 10, one line height, on every side. The show area grows it by 0.1 above
  // and below.
  EXPECT_EQ(stave.GetRowRectMarkingRect(0), (tRect{3, 46, 16, 87}));
  EXPECT_EQ(stave.GetRowRectMarkingClickRect(0), (tRect{-7, 36, 26, 97}));
  const tRectF show = stave.GetRowRectMarkingShowRect(0);
  EXPECT_DOUBLE_EQ(show.Top, 45.9);
  EXPECT_DOUBLE_EQ(show.Bottom, 87.1);
  EXPECT_DOUBLE_EQ(show.Left, 3);

  // On a percussion line, the marking over the same row rectangle reaches 15 pixels further up and
  // down, from 31 to 102.
  stave.SetClefType(tClefType::ctPercussionLine);
  EXPECT_EQ(stave.GetRowRectMarkingRect(0), (tRect{3, 31, 16, 102}));
  stave.SetLineHeight(20);  // thicker lines
  EXPECT_EQ(stave.GetRowRectMarkingRect(0).Right, 15);

  tStave tonic(tClefType::ctG);
  // Without a tonic rectangle nothing is shown. Once one is set, the show rectangle grows 10 to
  // the left, up and down, but not to the right, and the click rectangle's top moves up to 6. Only
  // row 0 answers.
  EXPECT_EQ(tonic.GetRowRectTonicTonesShowRect(0), tRect{});
  tonic.SetTonicTonesRect({50, 46, 80, 87});
  EXPECT_EQ(tonic.GetRowRectTonicTonesShowRect(0), (tRect{40, 36, 80, 97}));
  EXPECT_EQ(tonic.GetRowRectTonicTonesShowRect(1), tRect{});
  EXPECT_EQ(tonic.GetRowRectTonicTonesClickRect(0), (tRect{40, 6, 80, 97}));
}

TEST_F(tSheetTest, StaveCodesOfTheScoreStream)
{
  using enum tClefType;
  // Each clef must survive a round trip through both stream generations: written as a code, read
  // back, same clef.
  const std::pair<tClefType, uint8_t> clefs[] = {
      {ctG, 0x05},      {ctF, 0x0E},    {ctC, 0x0B}, {ctPercussionLine, 0x04}, {ctPercussionStaff, 0x08},
      {ctNoClef, 0x00}, {ctG_8vb, 0xE5}};
  for (const auto& [clef, code] : clefs) {
    EXPECT_EQ(tStave::ClefTypeAsV8(clef), code);
    tClefType read = ctNoClef;
    EXPECT_TRUE(tStave::ClefTypeFromV8(code, read));
    EXPECT_EQ(read, clef);
    EXPECT_EQ(tStave::ClefTypeFromV6(Ord(tStave::ClefTypeAsV6(clef))), clef);
  }
  // Other lines, octaves and special clef 3 are unknown and read as ctG.
  for (uint8_t code : {0x09, 0x25, 0x0C, 0x02, 0x07}) {
    // The output starts as ctF, so the ctG stored on failure is visible.
    tClefType read = ctF;
    EXPECT_FALSE(tStave::ClefTypeFromV8(code, read)) << int(code);
    EXPECT_EQ(read, ctG);
  }
  // The older generation knows no code 5 and nothing above 6.
  EXPECT_EQ(tStave::ClefTypeFromV6(5), ctNoClef);
  // Each of these codes reads as ctNoClef instead of failing.
  EXPECT_EQ(tStave::ClefTypeFromV6(7), ctNoClef);
  EXPECT_EQ(tStave::ClefTypeFromV6(200), ctNoClef);

  // Group code 10 reads as sgtBracketSimpleEnd and writes back as 10. Codes 0, 11 and 255 fail and
  // reset the output to sgtNotGrouped, even when it held sgtGrandStaffBegin.
  tStaveGroupType group = tStaveGroupType::sgtNotGrouped;
  EXPECT_TRUE(tStave::GroupTypeFromV8(10, group));
  EXPECT_EQ(group, tStaveGroupType::sgtBracketSimpleEnd);
  EXPECT_EQ(tStave::GroupTypeAsV8(group), 10);
  for (uint8_t code : {0, 11, 255}) {
    group = tStaveGroupType::sgtGrandStaffBegin;
    EXPECT_FALSE(tStave::GroupTypeFromV8(code, group));
    EXPECT_EQ(group, tStaveGroupType::sgtNotGrouped);
  }
  tWarnCatcher warnings;
  // sgtNotGrouped has no code of its own, so writing it reports the problem and yields 0.
  EXPECT_EQ(tStave::GroupTypeAsV8(tStaveGroupType::sgtNotGrouped), 0);
  EXPECT_TRUE(warnings.Contains("tStave.GroupTypeAsV8: Unsupported GroupType: 0"));

  tStaveMarkingType marking = tStaveMarkingType::smtNotSet;
  // Code 5 reads as smtSolo. Codes 0 and 6 are rejected.
  EXPECT_TRUE(tStave::MarkingFromV8(5, marking));
  EXPECT_EQ(marking, tStaveMarkingType::smtSolo);
  EXPECT_FALSE(tStave::MarkingFromV8(0, marking));
  EXPECT_FALSE(tStave::MarkingFromV8(6, marking));
  tStave stave(ctG);
  // Marking codes are kept per voice type; here the chords voice is written.
  stave.SetMarkingType(tStaveVoiceType::svtChords, tStaveMarkingType::smtQuestion);
  EXPECT_EQ(stave.MarkingAsV8(tStaveVoiceType::svtChords), 4);
}

TEST_F(tSheetTest, StaveWordOfTheOlderGeneration)
{
  tSystem system;
  system.AddGrandStaff();
  system.AddStave(tClefType::ctG_8vb, false);
  // A label object counts even when it has no caption.
  system[0]->SetStaveLabel(tStaveVoiceType::svtNormal, std::make_unique<tLabelStave>(QString()));
  // The three staves write one record each, in order, giving six bytes in all.
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  for (const tStave* stave : {system[0], system[1], system[2]})
    stave->GetAsStaveV6().Write(buffer);
  EXPECT_EQ(buffer.data(), Hex("00 03 01 01 06 00"));
}

// ---------------------------------------------------------------------------------------------
// The stave system

TEST_F(tSheetTest, GrandStaffOperations)
{
  tSystem system;
  system.AddStave(tClefType::ctC, tStaveGroupType::sgtNotGrouped);
  // AddGrandStaff appends a ctG/ctF pair after the C stave and returns the index of its first
  // part, 1. The margins facing each other inside the pair are 180 scaled, which is 18 pixels at
  // line height 10, and 180 is also their minimum.
  EXPECT_EQ(system.AddGrandStaff(), 1);
  ASSERT_EQ(system.Count(), 3);
  EXPECT_EQ(system[1]->BottomMarginScaled(), 180);
  EXPECT_EQ(system[1]->MinimumBottomMarginScaled(), 180);
  EXPECT_EQ(system[2]->TopMarginScaled(), 180);
  EXPECT_EQ(system[2]->MinimumTopMarginScaled(), 180);
  EXPECT_EQ(system[2]->TopMargin(), 18);

  // Turning the C stave into a grand staff: the new F stave takes its bottom margin.
  system[0]->SetBottomMarginScaled(400);
  // The C stave becomes the G part and an F part is inserted after it, so the count grows from 3
  // to 4. The G part's inner margin drops to 180, while its minimum reports 260.
  system.ChangeToGrandStaff(0);
  ASSERT_EQ(system.Count(), 4);
  EXPECT_EQ(system[0]->ClefType(), tClefType::ctG);
  EXPECT_EQ(system[0]->GroupType(), tStaveGroupType::sgtGrandStaffBegin);
  EXPECT_EQ(system[0]->BottomMarginScaled(), 180);
  EXPECT_EQ(system[0]->MinimumBottomMarginScaled(), 260);
  EXPECT_EQ(system[1]->ClefType(), tClefType::ctF);
  EXPECT_EQ(system[1]->GroupType(), tStaveGroupType::sgtGrandStaffEnd);
  EXPECT_EQ(system[1]->TopMarginScaled(), 180);
  EXPECT_EQ(system[1]->BottomMarginScaled(), 400);

  // Named by its F part, the first grand staff becomes a single G stave again.
  system.ChangeGrandStaffToSingle(1);
  // The G stave takes back the F part's bottom margin 400, and the pair added earlier moves down
  // to index 1.
  ASSERT_EQ(system.Count(), 3);
  EXPECT_EQ(system[0]->ClefType(), tClefType::ctG);
  EXPECT_EQ(system[0]->GroupType(), tStaveGroupType::sgtNotGrouped);
  EXPECT_EQ(system[0]->BottomMarginScaled(), 400);
  EXPECT_EQ(system[1]->GroupType(), tStaveGroupType::sgtGrandStaffBegin);

  // Removing either part of a grand staff removes both.
  system.RemoveStave(2);
  // Index 2 named the F part. Both it and its G part at index 1 are removed, leaving only the
  // single stave.
  ASSERT_EQ(system.Count(), 1);
  tWarnCatcher warnings;
  // An index past the end, and asking for a single stave to become single, are both reported and
  // change nothing.
  system.RemoveStave(5);
  system.ChangeGrandStaffToSingle(0);
  EXPECT_EQ(system.Count(), 1);
  EXPECT_TRUE(warnings.Contains("tSystem.RemoveStave: Error index:5 Count:1"));
  EXPECT_TRUE(warnings.Contains("tSystem.ChangeGrandStaffToSingle"));

  // A broken pair is reported and left alone.
  system.AddStave(tClefType::ctF, tStaveGroupType::sgtGrandStaffEnd);
  // An F end with no G begin before it is not removed, so the count stays 2.
  system.RemoveStave(1);
  EXPECT_EQ(system.Count(), 2);
  EXPECT_TRUE(warnings.Contains("Trying to remove Grandstaff, but this is not a Grandstaff"));
}

TEST_F(tSheetTest, AddStaveAndResetToClef)
{
  tSystem system;
  system.SetLineHeight(20);
  // With true, a ctF stave is added as a grand-staff end.
  EXPECT_EQ(system[system.AddStave(tClefType::ctF, true)]->GroupType(), tStaveGroupType::sgtGrandStaffEnd);
  EXPECT_EQ(system[0]->LineHeight(), 20);
  // The stave takes the system's line height 20, so 300 scaled becomes 60 pixels.
  EXPECT_EQ(system[0]->TopMargin(), 60);
  tWarnCatcher warnings;
  // ctC cannot join a grand staff: it is reported and added ungrouped.
  EXPECT_EQ(system[system.AddStave(tClefType::ctC, true)]->GroupType(), tStaveGroupType::sgtNotGrouped);
  EXPECT_TRUE(warnings.Contains("tSystem.AddStave: unsupported value of tClefType:ctC"));

  using enum tCleffSettingV6;
  using enum tClefType;
  // Every single-stave setting rebuilds the system as one ungrouped stave; csNotSet, csAutoGF, csG
  // and csTextOnly all give ctG.
  const std::pair<tCleffSettingV6, tClefType> singles[] = {{csNotSet, ctG},
                                                           {csAutoGF, ctG},
                                                           {csG, ctG},
                                                           {csTextOnly, ctG},
                                                           {csF, ctF},
                                                           {csC, ctC},
                                                           {csPercussion, ctPercussionLine},
                                                           {csG_8vb, ctG_8vb}};
  for (const auto& [setting, clef] : singles) {
    // Stave 0 is selected first, to show that ResetToClef clears the selection.
    system.SetSelectedStaveIndex(0);
    system.ResetToClef(setting);
    ASSERT_EQ(system.Count(), 1);
    EXPECT_EQ(system[0]->ClefType(), clef);
    EXPECT_EQ(system[0]->GroupType(), tStaveGroupType::sgtNotGrouped);
    EXPECT_EQ(system.SelectedStaveIndex(), -1);
  }
  // csGrandStaff rebuilds the system as a two-stave grand staff.
  system.ResetToClef(csGrandStaff);
  EXPECT_EQ(system.Count(), 2);
  EXPECT_TRUE(system[0]->IsPartOfGrandStaff() && system[1]->IsPartOfGrandStaff());

  system.SetSelectedStaveIndex(1);
  // With two staves, index 2 is past the end: the call is reported and the selection stays at 1.
  // The value -7 clears it to -1.
  system.SetSelectedStaveIndex(2);
  EXPECT_EQ(system.SelectedStaveIndex(), 1);
  EXPECT_TRUE(warnings.Contains("tSystem.SetSelectedStaveIndex"));
  system.SetSelectedStaveIndex(-7);
  EXPECT_EQ(system.SelectedStaveIndex(), -1);
}

// ---------------------------------------------------------------------------------------------
// Bars

TEST_F(tSheetTest, BarCountKeepsRectanglesAndReportsBadNumbers)
{
  tStaffBars bars;
  // With no bar at all, GetItems throws std::out_of_range. Later, with one bar, an index past the
  // end returns bar 0 with a warning instead.
  EXPECT_THROW(bars.GetItems(0), std::out_of_range);
  bars.SetBarCount(2, 70, false);
  bars[0].SetBarRect({5, 6, 50, 60});
  // Growing the count keeps the existing bars and their rectangles; only the new bars take the
  // width 30.
  bars.SetBarCount(4, 30, false);
  ASSERT_EQ(bars.Count(), 4);
  EXPECT_EQ(bars[0].BarRect(), (tRect{5, 6, 50, 60}));
  EXPECT_EQ(bars[1].GetBarWidth(), 70);
  EXPECT_EQ(bars[3].GetBarWidth(), 30);
  // SetBarWidth returns whether the width changed, so 30 again gives false. Bar 0's rectangle
  // becomes 30 wide from left 0, with its top and bottom kept.
  EXPECT_FALSE(bars[3].SetBarWidth(30));
  EXPECT_TRUE(bars[0].SetBarWidth(30));
  EXPECT_EQ(bars[0].BarRect(), (tRect{0, 6, 30, 60}));
  bars.SetBarCount(1, 30, false);
  EXPECT_EQ(bars.Count(), 1);

  tWarnCatcher warnings;
  EXPECT_EQ(&bars.GetItems(3), &bars.GetItems(0));
  EXPECT_TRUE(warnings.Contains("tStaffBars.GetItems: out of range BarNum:3 Count:1"));
  // The placeholder rectangle belongs only to a list whose real bar count is zero. Reading or
  // setting it otherwise is reported, and reading yields an empty rectangle.
  EXPECT_EQ(bars.RealBarCountIsZeroRect(), tRect{});
  EXPECT_TRUE(warnings.Contains("tStaffBars.GetRealBarCountIsZeroRect: RealBarCountIsZero:0 Count:1"));
  bars.SetRealBarCountIsZeroRect({1, 1, 2, 2});
  EXPECT_TRUE(warnings.Contains("tStaffBars.SetRealBarCountIsZeroRect"));

  // Assign requires a source; nullptr raises eAssertionFailed.
  EXPECT_THROW(bars.Assign(nullptr), eAssertionFailed);
  tStaffBars copy;
  // The third argument sets the zero-real-bars flag, which Assign copies along with the bars.
  bars.SetBarCount(2, 40, true);
  copy.Assign(&bars);
  EXPECT_EQ(copy.Count(), 2);
  EXPECT_TRUE(copy.RealBarCountIsZero());
}

// ---------------------------------------------------------------------------------------------
// Sheet parameters

TEST_F(tSheetTest, DefaultsAndMargins)
{
  tSheetParams sheet;
  EXPECT_EQ(sheet.LineHeight(), 10);
  EXPECT_EQ(sheet.BarMarginLeft(), 20);
  EXPECT_EQ(sheet.BarMarginRight(), 10);
  // At line height 10 the scaled margins are ten times the pixels: 160 gives 16, and 80 gives 8.
  EXPECT_EQ(sheet.SystemMarginsScaled(), (tRect{160, 160, 80, 80}));
  EXPECT_EQ(sheet.SystemMargins(), (tRect{16, 16, 8, 8}));
  using enum tSheetParamsOption;
  EXPECT_EQ(sheet.Options(),
            (tSheetParamsOptions{soShowKeySignatures, soShowTimeSignatures, soShowBarPlaying, soShowInputCursor,
                                 soShowTonicOrFirstTone, soEnsureBarPlayingIsVisible, soShowBarlines}));
  EXPECT_EQ(sheet.ShortestNoteValue(), tNoteValue::nvWhole);
  EXPECT_TRUE(sheet.ContainsAccidentals());
  EXPECT_EQ(sheet.ShowsTonicOnStave(), -1);
  EXPECT_EQ(sheet.RowCount(), 0);
  EXPECT_EQ(sheet.PageLabel(), nullptr);

  // A field of -1 is left as it was, so only the second margin changes, to 200 scaled, which is 20
  // pixels.
  sheet.SetSystemMarginsScaled({-1, 200, -1, -1});
  EXPECT_EQ(sheet.SystemMarginsScaled(), (tRect{160, 200, 80, 80}));
  EXPECT_EQ(sheet.SystemMargins(), (tRect{16, 20, 8, 8}));

  // Minimum margins raise the pixel margins and let them go back when lowered.
  sheet.SetMinimumSystemMargins({-1, -1, 30, -1});
  // The minimum 30 overrides the 8 pixels that come from the scaled value. A minimum of 0 lets the
  // margin fall back to 8.
  EXPECT_EQ(sheet.SystemMargins(), (tRect{16, 20, 30, 8}));
  sheet.SetMinimumSystemMargins({-1, -1, 0, -1});
  EXPECT_EQ(sheet.SystemMargins(), (tRect{16, 20, 8, 8}));

  sheet.Staves().AddStave(tClefType::ctG, tStaveGroupType::sgtNotGrouped);
  // Doubling the line height doubles the system margins from their scaled values and passes 20 on
  // to the staves, giving a top margin of 60. The bar margins become 39 and 19, not exactly twice
  // 20 and 10.
  sheet.SetLineHeight(20);
  EXPECT_EQ(sheet.BarMarginLeft(), 39);
  EXPECT_EQ(sheet.BarMarginRight(), 19);
  EXPECT_EQ(sheet.SystemMargins(), (tRect{32, 40, 16, 16}));
  EXPECT_EQ(sheet.Staves().LineHeight(), 20);
  EXPECT_EQ(sheet.Staves()[0]->TopMargin(), 60);
}

TEST(tSheetDefaults, AMissingScreenScaleIsReported)
{
  // A scale of 0 counts as not set: the sheet reports it and still starts with line height 10.
  SetScreenScale(0);
  tWarnCatcher warnings;
  tSheetParams sheet;
  EXPECT_TRUE(warnings.Contains("tStaticSheetParams.SetDefaultValues: fScreenScale not set"));
  EXPECT_EQ(sheet.LineHeight(), 10);
  // The scale is global, and this test has no fixture, so it is put back for the tests that
  // follow.
  SetScreenScale(1.0);
}

TEST_F(tFlowTest, BarsFlowIntoRows)
{
  // Bars 0 and 1 fill 100 to 700. Bar 2 would end at 1000, past 800, so it opens row 1 back at x
  // 100.
  fSheet.SetBarCount(3, 300, false);
  fSheet.CalculateBarsAndRows(cWidth);

  // Rows are 98 pixels high, one more than the stave's 97, and start at the top margin 16. Row 0
  // spans 16 to 114 and row 1 spans 114 to 212.
  EXPECT_EQ(fSheet.RowHeight, 98);
  ASSERT_EQ(fSheet.RowCount(), 2);
  const tStaffBars& bars = fSheet.Bars();
  EXPECT_EQ(bars[0].BarRect(), (tRect{100, 16, 400, 114}));
  EXPECT_EQ(bars[1].BarRect(), (tRect{400, 16, 700, 114}));
  EXPECT_EQ(bars[2].BarRect(), (tRect{100, 114, 400, 212}));
  EXPECT_EQ(bars[1].RowIndex, 0);
  EXPECT_EQ(bars[2].RowIndex, 1);
  // Row 1's stave lines begin 30 below its top: 114 + 30 = 144.
  EXPECT_EQ(bars[2].StaveLinesTop, 144);
  EXPECT_EQ(bars[2].StaveLinesBottom, 186);

  // A row rectangle runs from the left margin 16 to the right edge of its last bar. The score
  // rectangle is the full width 808 and ends at 212 plus the bottom margin 8.
  EXPECT_EQ(fSheet.SystemRowRects[0], (tRect{16, 16, 700, 114}));
  EXPECT_EQ(fSheet.SystemRowRects[1], (tRect{16, 114, 400, 212}));
  EXPECT_EQ(fSheet.ScoreRect(), (tRect{0, 0, 808, 220}));
  const tStave* stave = fSheet.Staves()[0];
  ASSERT_EQ(stave->RowRects.size(), 2u);
  // The stave's row rectangles cover only its lines: in row 0, from 16 + 30 = 46 to 46 + 41 = 87.
  EXPECT_EQ(stave->RowRects[0], (tRect{16, 46, 700, 87}));
  EXPECT_EQ(stave->RowRects[1], (tRect{16, 144, 400, 185}));

  EXPECT_EQ(bars.GetFirstBarInRow(1), 2);
  EXPECT_EQ(bars.GetLastBarInRow(0), 1);
  // Row 2 does not exist, so both lookups give -1. y 150 lies in row 1, whose only bar ends at
  // 400, so x 500 finds no bar.
  EXPECT_EQ(bars.GetFirstBarInRow(2), -1);
  EXPECT_EQ(bars.GetLastBarInRow(2), -1);
  EXPECT_EQ(bars.GetBarAtPoint(399, 20), 0);
  EXPECT_EQ(bars.GetBarAtPoint(400, 20), 1);  // right edges are exclusive
  EXPECT_EQ(bars.GetBarAtPoint(500, 150), -1);

  // A bar wider than the row gets a row of its own.
  fSheet.Bars()[1].SetBarWidth(900);
  // Bar 1 at 900 cannot follow bar 0, so it starts row 1 at 100 and runs past the right edge to
  // 1000. Bar 2 then needs row 2.
  fSheet.CalculateBarsAndRows(cWidth);
  EXPECT_EQ(fSheet.RowCount(), 3);
  EXPECT_EQ(bars[1].BarRect(), (tRect{100, 114, 1000, 212}));
  EXPECT_EQ(bars[2].RowIndex, 2);
}

TEST_F(tFlowTest, HorizontalNotationAndSingleRows)
{
  fSheet.SetBarCount(3, 300, false);
  // Horizontal notation keeps every bar in one row, so bar 2 runs from 700 to 1000, while the row
  // rectangle still stops at 800.
  fSheet.SetOption(tSheetParamsOption::soHorizontalNotation, true);
  fSheet.CalculateBarsAndRows(cWidth);
  ASSERT_EQ(fSheet.RowCount(), 1);
  EXPECT_EQ(fSheet.Bars()[2].BarRect(), (tRect{700, 16, 1000, 114}));
  EXPECT_EQ(fSheet.SystemRowRects[0].Right, 800);

  // One row reaches the right margin even when its bars end earlier.
  fSheet.SetOption(tSheetParamsOption::soHorizontalNotation, false);
  // A width of -1 leaves the kept bars as they were. Bar 0 keeps 300 and ends at 400, so bar 1,
  // set to 100, ends at 500.
  fSheet.SetBarCount(2, -1, false);
  fSheet.Bars()[1].SetBarWidth(100);
  fSheet.CalculateBarsAndRows(cWidth);
  ASSERT_EQ(fSheet.RowCount(), 1);
  EXPECT_EQ(fSheet.Bars()[1].BarRect().Right, 500);
  EXPECT_EQ(fSheet.SystemRowRects[0], (tRect{16, 16, 800, 114}));
  EXPECT_EQ(fSheet.Staves()[0]->RowRects[0].Right, 800);
}

TEST_F(tFlowTest, AScoreWithoutBarsShowsAPlaceholder)
{
  // With no bars, the layout creates one placeholder bar spanning the row from 100 to 800. Its
  // placeholder rectangle is 50 pixels wide, and only that rectangle answers hit tests, so x 200
  // finds no bar.
  fSheet.CalculateBarsAndRows(cWidth);
  const tStaffBars& bars = fSheet.Bars();
  ASSERT_EQ(bars.Count(), 1);
  EXPECT_TRUE(bars.RealBarCountIsZero());
  EXPECT_EQ(bars[0].BarRect(), (tRect{100, 16, 800, 114}));
  EXPECT_EQ(bars.RealBarCountIsZeroRect(), (tRect{100, 16, 150, 114}));
  EXPECT_EQ(fSheet.RowCount(), 1);
  EXPECT_EQ(fSheet.SystemRowRects[0], (tRect{16, 16, 800, 114}));
  EXPECT_EQ(bars.GetBarAtPoint(120, 50), 0);
  EXPECT_EQ(bars.GetBarAtPoint(200, 50), -1);

  // The playing bar of a placeholder is drawn behind it, five line heights wide.
  const tRectF playing = fSheet.GetBarPlayingRect(0, true);
  // The playing strip is the bottom 3 pixels of the row, 111 to 114. With false it covers the
  // whole placeholder bar instead.
  EXPECT_EQ(playing, (tRectF{100, 111, 150, 114}));
  EXPECT_EQ(fSheet.GetBarPlayingRect(0, false), (tRectF{100, 111, 800, 114}));
}

TEST_F(tSheetTest, BarsWithoutStavesAreLaidOutWithoutStaveMargins)
{
  // Without staves, rows are 41 pixels high and the stave lines fill each bar from 16 to 57. The
  // score ends at 57 + 8 = 65, and nothing is reported.
  tSheetParams sheet;
  tWarnCatcher warnings;
  sheet.SetBarCount(2, 100, false);
  sheet.CalculateBarsAndRows(500);
  EXPECT_EQ(warnings.Count(), 0);
  EXPECT_EQ(sheet.RowHeight, 41);
  EXPECT_EQ(sheet.Bars()[1].BarRect(), (tRect{100, 16, 200, 57}));
  EXPECT_EQ(sheet.Bars()[1].StaveLinesTop, 16);
  EXPECT_EQ(sheet.Bars()[1].StaveLinesBottom, 57);
  EXPECT_EQ(sheet.ScoreRect(), (tRect{0, 0, 500, 65}));
}

TEST_F(tSheetTest, ANarrowStaffIsReportedAndStillLaidOut)
{
  tSheetParams sheet;
  tWarnCatcher warnings;
  sheet.SetBarCount(2, 100, false);
  // Width 5 is less than the 8-pixel right margin. This is reported, yet layout still runs and
  // here gives each bar its own row.
  sheet.CalculateBarsAndRows(5);
  EXPECT_TRUE(warnings.Contains("tSheetParams.CalculateBarsAndRows: aStaffWidth < SystemMargins.Right"));
  EXPECT_EQ(sheet.RowCount(), 2);
}

TEST_F(tSheetTest, HitTestsOnAGrandStaff)
{
  tSheetParams sheet;
  sheet.Staves().AddGrandStaff();  // ctG 30 + 41 + 18, ctF 18 + 41 + 26
  sheet.FirstBarLeft = 100;
  sheet.SetBarCount(3, 300, false);
  sheet.CalculateBarsAndRows(808);
  ASSERT_EQ(sheet.RowCount(), 2);
  // Rows are 175 high, one more than 89 + 85 = 174. The F stave's lines start at 16 + 89 + 18 =
  // 123, and row 1 starts at 16 + 175 = 191.
  EXPECT_EQ(sheet.RowHeight, 175);
  EXPECT_EQ(sheet.Staves()[1]->RowRects[0], (tRect{16, 123, 700, 164}));
  // A grand-staff row rectangle spans both staves with their margins: 16 to 16 + 174 = 190 in row
  // 0, and 191 to 365 in row 1. Its right edge is the row's last bar.
  EXPECT_EQ(sheet.Staves().GetGrandRowRect(0, 0), (tRect{16, 16, 700, 190}));
  EXPECT_EQ(sheet.Staves().GetGrandRowRect(1, 1), (tRect{16, 191, 400, 365}));

  struct tCase
  {
    int32_t X, Y;
    bool Marking;
    int Stave, Row;
  };
  // y 105, where the G stave's 89 pixels end (16 + 89), already belongs to the F stave, as does y
  // 120 in the F stave's top margin. x 5 lies left of the rows but inside the marking click area,
  // which starts at -7.
  const tCase cases[] = {
      {200, 100, false, 0, 0}, {200, 105, false, 1, 0},   {200, 120, false, 1, 0}, {200, 250, false, 0, 1},
      {200, 300, false, 1, 1}, {600, 250, false, -1, -1},  // right of the second row's last bar
      {5, 60, false, -1, -1},                              // left of the rows
      {5, 60, true, 0, 0},                                 // on the first stave's marking
      {-5, 60, false, -1, 0},                              // a negative x finds the row, but no stave
  };
  for (const tCase& c : cases) {
    // Both outputs start at 7, so an output left unset would show. The call returns true in every
    // case, even when no stave is found.
    int stave = 7;
    int row = 7;
    EXPECT_TRUE(sheet.GetStaveAndRow(c.X, c.Y, stave, row, c.Marking));
    EXPECT_EQ(row, c.Row) << c.X << "," << c.Y;
    EXPECT_EQ(stave, c.Stave) << c.X << "," << c.Y;
  }

  const tRectF chords = sheet.GetRowRectMarkingChordsShowRect(0, 1);
  EXPECT_DOUBLE_EQ(chords.Top, 191);
  // Row 1's chords marking starts at the row top 191 and is the 41-pixel stave plus 0.1 above and
  // below. An index of -1 gives an empty rectangle.
  EXPECT_DOUBLE_EQ(chords.Height(), 41.2);
  EXPECT_TRUE(sheet.GetRowRectMarkingChordsShowRect(-1, 0).IsEmpty());
}

TEST_F(tFlowTest, PlayingBarAndPlayCursor)
{
  fSheet.SetBarCount(3, 300, false);
  fSheet.CalculateBarsAndRows(cWidth);
  // Bar 0's playing strip spans its 300 pixels at the row bottom, 111 to 114.
  EXPECT_EQ(fSheet.GetBarPlayingRect(0, false), (tRectF{100, 111, 400, 114}));
  // Past the end: the space behind the last bar, when allowed.
  EXPECT_EQ(fSheet.GetBarPlayingRect(5, true), (tRectF{400, 209, 700, 212}));
  // Bar 5 does not exist. With true, the strip is placed behind the last bar, starting at its
  // right edge 400 in row 1. With false it is empty, as it is for bar -1.
  EXPECT_TRUE(fSheet.GetBarPlayingRect(5, false).IsEmpty());
  EXPECT_TRUE(fSheet.GetBarPlayingRect(-1, false).IsEmpty());
  // The play cursor covers bar 1 from the row top 16 down to 110.5, just above the playing strip.
  // Bars 3 and -1 have no cursor.
  EXPECT_EQ(fSheet.GetPlayCursorRect(1), (tRectF{400, 16, 700, 110.5}));
  EXPECT_TRUE(fSheet.GetPlayCursorRect(3).IsEmpty());
  EXPECT_TRUE(fSheet.GetPlayCursorRect(-1).IsEmpty());

  auto note = kvScoreTest::MakeNote(60);
  note->SetBarNum(2);
  // A note in bar 2 lies in row 1, so it gets the stave's second row rectangle. The name passed in
  // prefixes the warnings.
  EXPECT_EQ(fSheet.GetStaveRectOfNote(note.get(), "Test"), (tRect{16, 144, 400, 185}));
  tWarnCatcher warnings;
  note->SetBarNum(3);
  EXPECT_EQ(fSheet.GetStaveRectOfNote(note.get(), "Test"), tRect{});
  EXPECT_TRUE(warnings.Contains("Test>GetStaveRectOfNote: BarNum=3 Count=3"));
  note->SetBarNum(0);
  // DestStave 1 names a second stave, but this sheet has only one.
  note->SetDestStave(1);
  EXPECT_EQ(fSheet.GetStaveRectOfNote(note.get(), "Test"), tRect{});
  EXPECT_TRUE(warnings.Contains("Test>GetStaveRectOfNote: DestStave=1 Count=1"));
}

TEST_F(tSheetTest, LabelsOfPageAndStaves)
{
  tSheetParams sheet;
  // The setup provides staves 0 and 1 for the label calls; stave 2 is rejected below.
  sheet.MakeTestSetup();
  sheet.SetPageLabel("Title");
  ASSERT_NE(sheet.PageLabel(), nullptr);
  EXPECT_EQ(sheet.PageLabel()->Caption(), "Title");

  sheet.SetStaveLabel(1, "Left hand", tLabelStyle::lsWrong);
  ASSERT_NE(sheet.GetStaveLabel(tStaveVoiceType::svtNormal, 1), nullptr);
  EXPECT_EQ(sheet.GetStaveLabel(tStaveVoiceType::svtNormal, 1)->Style(), tLabelStyle::lsWrong);
  // Setting a label again on the same stave replaces the caption. An empty caption removes the
  // label, for the normal and the chords voice alike.
  sheet.SetStaveLabel(1, "LH", tLabelStyle::lsNone);
  EXPECT_EQ(sheet.GetStaveLabel(tStaveVoiceType::svtNormal, 1)->Caption(), "LH");
  EXPECT_TRUE(sheet.Staves()[1]->HasVisibleLabelType(tStaveVoiceType::svtNormal));
  sheet.SetStaveLabel(1, QString(), tLabelStyle::lsNone);
  EXPECT_EQ(sheet.GetStaveLabel(tStaveVoiceType::svtNormal, 1), nullptr);
  sheet.SetStaveLabel(tStaveVoiceType::svtChords, 0, QString(), tLabelStyle::lsChord);
  EXPECT_EQ(sheet.GetStaveLabel(tStaveVoiceType::svtChords, 0), nullptr);
  sheet.SetStaveLabel(tStaveVoiceType::svtChords, 0, "C", tLabelStyle::lsChord);
  // There is no stave 5, so nothing is set.
  sheet.SetStaveLabel(5, "ignored", tLabelStyle::lsNone);
  EXPECT_EQ(sheet.GetStaveLabel(tStaveVoiceType::svtNormal, 5), nullptr);
  sheet.RemoveStaveLabel(tStaveVoiceType::svtChords, 0);
  EXPECT_EQ(sheet.GetStaveLabel(tStaveVoiceType::svtChords, 0), nullptr);

  // A label record read from the stream; a bad stave index reads nothing.
  tLabelStave written("From stream");
  QBuffer buffer;
  buffer.open(QIODevice::ReadWrite);
  written.WriteToStream(buffer, tVoiceListVersion::vlv80);
  buffer.seek(0);
  bool unknown = false;
  // The bad index fails before anything is read, so the buffer stays at 0 and the same record can
  // then be read for stave 0.
  EXPECT_FALSE(sheet.SetStaveLabelFromStream(tStaveVoiceType::svtNormal, 2, buffer, tVoiceListVersion::vlv80, unknown));
  EXPECT_EQ(buffer.pos(), 0);
  EXPECT_TRUE(sheet.SetStaveLabelFromStream(tStaveVoiceType::svtNormal, 0, buffer, tVoiceListVersion::vlv80, unknown));
  EXPECT_EQ(sheet.GetStaveLabel(tStaveVoiceType::svtNormal, 0)->Caption(), "From stream");
  // The same record, read again from the start, also serves as the page label of a fresh sheet.
  buffer.seek(0);
  tSheetParams other;
  EXPECT_TRUE(other.SetPageLabelFromStream(buffer, tVoiceListVersion::vlv80, unknown));
  EXPECT_EQ(other.PageLabel()->Caption(), "From stream");
  EXPECT_FALSE(unknown);
}

TEST_F(tFlowTest, AssignCopiesLayoutStavesAndRows)
{
  fSheet.SetBarCount(3, 300, false);
  fSheet.SetLineHeight(12);
  fSheet.SetOption(tSheetParamsOption::soShowClaps, true);
  fSheet.SetPageLabel("Piece");
  fSheet.CalculateBarsAndRows(cWidth);

  tSheetParams copy;
  copy.SetPageLabel("Kept?");
  // Assign replaces the target's line height, margins, options, rows, bars with their rectangles,
  // staves with their row rectangles, and page label.
  copy.Assign(&fSheet);
  EXPECT_EQ(copy.LineHeight(), 12);
  EXPECT_EQ(copy.SystemMargins(), fSheet.SystemMargins());
  EXPECT_EQ(copy.BarMarginLeft(), fSheet.BarMarginLeft());
  EXPECT_TRUE(copy.GetOption(tSheetParamsOption::soShowClaps));
  EXPECT_EQ(copy.RowCount(), fSheet.RowCount());
  EXPECT_EQ(copy.SystemRowRects, fSheet.SystemRowRects);
  EXPECT_EQ(copy.Bars().Count(), 3);
  EXPECT_EQ(copy.Bars()[2].BarRect(), fSheet.Bars()[2].BarRect());
  ASSERT_EQ(copy.Staves().Count(), 1);
  EXPECT_EQ(copy.Staves()[0]->RowRects, fSheet.Staves()[0]->RowRects);
  EXPECT_EQ(copy.PageLabel()->Caption(), "Piece");

  // A source without a page label leaves the target's label as it is.
  tSheetParams plain;
  // An empty source clears rows and staves, but having no page label does not remove the target's
  // label.
  copy.Assign(&plain);
  EXPECT_EQ(copy.PageLabel()->Caption(), "Piece");
  EXPECT_EQ(copy.RowCount(), 0);
  EXPECT_EQ(copy.Staves().Count(), 0);
}
