// The staff instrument's model: the lazy recalculation levels, zoom and line height, the
// renderer it owns, the basic values taken from the score and the tone range it offers.
#include "../input/kvInputFakes.h"

#include "notation/uInstStaff.h"
#include "score/uSheet.h"
#include "support/kvWarnCatcher.h"
#include "score/uVoiceEditable.h"
#include "score/uVoiceLists.h"
#include "score/uVoices.h"
#include "theory/uKey.h"
#include "theory/uLabels.h"
#include "theory/uNote_Diatonic.h"
#include "theory/uTimeSignature.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

using enum tCalcNeeded;

// Gives each test a fresh edit voice list and staff; tests that need a score call SelectedVoiceOn,
// and the others work on the bare staff.
class tInstStaffTest : public ::testing::Test
{
protected:
  // The screen scale is set through a free function rather than on a staff, so it is reset before
  // every test; at scale 1 and zoom 100 the line height is 10, which most expectations below rely
  // on.
  void SetUp() override { SetScreenScale(1.0); }

  // A G (or aClef) stave with both margins of aMargin pixels and one selected edit voice on it.
  void SelectedVoiceOn(tClefType aClef, int aMargin, tMngrBase& aMngr)
  {
    // The stave is added before the voice, so the voice's SetSystem finds Items(0) to sit on; both
    // margins are set on that first stave.
    tSystem& staves = fVoices.SheetParams().Staves();
    staves.AddStave(aClef, tStaveGroupType::sgtNotGrouped);
    staves.Items(0)->SetTopMargin(aMargin);
    staves.Items(0)->SetBottomMargin(aMargin);
    // The voice is created with new and handed to fVoices with Add; nothing here deletes it.
    auto* answer = new tVoiceEdit(true, tVoiceRole::vrAnswer, QStringLiteral("answer"));
    answer->SetSystem(&staves);
    fVoices.Add(answer);
    // Index 0 is the voice just added, so the selected voice is the answer, and GetLowestTone and
    // GetHighestTone read its stave's clef and margins.
    fVoices.SetSelectedVoiceIndex(0);
    answer->SetVisible(true);
    // The manager must know the voice list before the staff is given the manager, because the
    // staff reaches the score only through its manager; CalcNoteWidth returns 0 once the manager
    // is taken away.
    aMngr.SetVoiceList(&fVoices);
    fStaff.SetInstrumentManager(&aMngr);
  }

  // Declared before fStaff, so C++ destroys fStaff first and the voice list it reads through the
  // manager outlives it.
  tVoiceListEdit fVoices{true};
  tInstStaff fStaff;
};

// Requests only ever lower the pending level; the steps raise it stage by stage.
TEST_F(tInstStaffTest, RequestsKeepTheMostWorkAndStepsTakeTwoCalls)
{
  // Starts from cnNone, so the result shows only the effect of the three requests.
  fStaff.SetCalcNeeded(cnNone);
  fStaff.SetRecalculate(cnNoteChange, false, "test");
  fStaff.SetRecalculate(cnAll, false, "test");
  fStaff.SetRecalculate(cnInputCursor, true, "test");
  // cnNoteChange, cnAll and cnInputCursor are requested in that order, and the pending level ends
  // at cnAll: cnAll asks for the most work, and neither a weaker request before it nor one after
  // it changes that.
  EXPECT_EQ(fStaff.CalcNeeded(), cnAll);

  struct tCase
  {
    tCalcNeeded From;
    tCalcNeeded AfterOneStep;
  };
  // Each pair is a start level and its level after one DoRecalculateStep with no score attached.
  // cnAll and cnSizeChange both stop at cnNoteChange, cnNoteChange and cnInputCursor finish at
  // cnNone, and cnNone stays there.
  const std::vector<tCase> cases = {{cnAll, cnNoteChange},
                                    {cnSizeChange, cnNoteChange},
                                    {cnNoteChange, cnNone},
                                    {cnInputCursor, cnNone},
                                    {cnNone, cnNone}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(int(c.From));
    fStaff.SetCalcNeeded(c.From);
    fStaff.DoRecalculateStep();
    EXPECT_EQ(fStaff.CalcNeeded(), c.AfterOneStep);
  }
  // From cnAll, the second call completes the work, with and without a score.
  tMngrStandalone mngr;
  // Attaches a G stave with two bars, so the two steps also run with real score data behind them.
  SelectedVoiceOn(tClefType::ctG, 0, mngr);
  fVoices.SheetParams().SetBarCount(2, 100, false);
  fStaff.SetCalcNeeded(cnAll);
  // The first step from cnAll leaves cnNoteChange pending, and the second one reaches cnNone: a
  // full recalculation always takes two calls.
  fStaff.DoRecalculateStep();
  EXPECT_EQ(fStaff.CalcNeeded(), cnNoteChange);
  fStaff.DoRecalculateStep();
  EXPECT_EQ(fStaff.CalcNeeded(), cnNone);
}

TEST_F(tInstStaffTest, OptionsRequestAFullRecalculation)
{
  struct tCase
  {
    const char* Name;
    std::function<void()> Change;
    bool Requests;
  };
  // Most setters compare with the current value and request cnAll only on a change. Setting the
  // time notation mode requests cnAll even when the mode is unchanged, and turning bar numbers on
  // requests nothing. The "same" cases show the defaults: classical style, claps shown, pitch
  // curve hidden.
  const std::vector<tCase> cases = {
      {"same style", [&] { fStaff.SetTTFStyle(tTTFStyle::ttClassical); }, false},
      {"new style", [&] { fStaff.SetTTFStyle(tTTFStyle::ttJazz); }, true},
      {"same time mode", [&] { fStaff.SetTimeNotationMode(fStaff.TimeNotationMode()); }, true},
      {"same claps", [&] { fStaff.SetShowClaps(true); }, false},
      {"claps off", [&] { fStaff.SetShowClaps(false); }, true},
      {"same pitch curve", [&] { fStaff.SetShowPitchCurve(false); }, false},
      {"pitch curve on", [&] { fStaff.SetShowPitchCurve(true); }, true},
      {"bar numbers", [&] { fStaff.SetShowBarNumbers(true); }, false},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Resetting to cnNone before each change is what lets a request of cnAll be seen as a change
    // in the pending level.
    fStaff.SetCalcNeeded(cnNone);
    c.Change();
    EXPECT_EQ(fStaff.CalcNeeded(), c.Requests ? cnAll : cnNone);
  }
}

TEST_F(tInstStaffTest, StyleOwnsARendererAtTheLineHeight)
{
  // A new staff already has a renderer in the classical style at line height 10, which is zoom 100
  // at screen scale 1.
  ASSERT_NE(fStaff.TTF(), nullptr);
  EXPECT_EQ(fStaff.TTFStyle(), tTTFStyle::ttClassical);
  EXPECT_EQ(fStaff.TTF()->Lineheight(), 10);
  fStaff.SetZoom(200);
  // The zoom is set before the style, and the renderer made for jazz takes the line height of 20
  // at once instead of the default 10.
  fStaff.SetTTFStyle(tTTFStyle::ttJazz);
  ASSERT_NE(fStaff.TTF(), nullptr);
  EXPECT_EQ(fStaff.TTF()->TTFStyle(), tTTFStyle::ttJazz);
  EXPECT_EQ(fStaff.TTF()->Lineheight(), 20);
  // ttNone leaves the staff with no renderer at all; callers of TTF() must expect null in that
  // style.
  fStaff.SetTTFStyle(tTTFStyle::ttNone);
  EXPECT_EQ(fStaff.TTF(), nullptr);
  EXPECT_EQ(fStaff.TTFStyle(), tTTFStyle::ttNone);
}

TEST_F(tInstStaffTest, ZoomIsClampedAndSetsTheLineHeight)
{
  struct tCase
  {
    double Zoom;
    double Scale;
    tScreenSizeAdaption Size;
    int LineHeight;
    double Shown;
  };
  // Each case is zoom, screen scale and size adaption, then the line height and zoom expected.
  // Zoom 20 is raised to 50 (line height 5), and 400 is lowered to 300 (line height 30). Screen
  // scale 2 doubles the line height but leaves the zoom shown at 100. ssaSmall gives 7 at zoom
  // 100.
  const std::vector<tCase> cases = {
      {100, 1, tScreenSizeAdaption::ssaNormal, 10, 100}, {20, 1, tScreenSizeAdaption::ssaNormal, 5, 50},
      {400, 1, tScreenSizeAdaption::ssaNormal, 30, 300}, {100, 2, tScreenSizeAdaption::ssaNormal, 20, 100},
      {100, 1, tScreenSizeAdaption::ssaSmall, 7, 100},   {300, 2, tScreenSizeAdaption::ssaNormal, 60, 300},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Zoom);
    SetScreenScale(c.Scale);
    // A new staff for each case, so the scale and size adaption set just before are in force when
    // it is built and zoomed.
    tInstStaff staff;
    staff.SetScreenSizeAdaption(c.Size);
    staff.SetZoom(c.Zoom);
    EXPECT_EQ(staff.LineHeight(), c.LineHeight);
    // The note head margin is half the line height in integer division: 7 gives 3.
    EXPECT_EQ(staff.NoteHeadVertMargin(), c.LineHeight / 2);
    // The vector symbols scale with the line height, taking 10 as 1.0: line height 15 gives 1.5.
    EXPECT_DOUBLE_EQ(staff.VectorSymbols().Scaling(), c.LineHeight / 10.0);
    EXPECT_NEAR(staff.GetZoom(), c.Shown, 1e-9);
  }
  // Put back before ZoomStr is read on the fixture's staff, so the other tests do not inherit
  // scale 2.
  SetScreenScale(1.0);
  EXPECT_EQ(fStaff.ZoomStr(), QStringLiteral("100%"));
}

TEST_F(tInstStaffTest, ZoomChangeRequestsASizeChangeOnlyWhenTheLineHeightMoves)
{
  std::vector<double> reported;
  // Records each zoom the staff reports, to show when it tells its listener.
  fStaff.OnZoomChanged = [&](QObject*, double aZoom) { reported.push_back(aZoom); };
  tMngrStandalone mngr;
  SelectedVoiceOn(tClefType::ctG, 0, mngr);

  fStaff.SetCalcNeeded(cnNone);
  fStaff.SetZoom(100);
  // Zoom 101 still gives line height 10, so neither a size change nor a report follows.
  fStaff.SetZoom(101);  // still line height 10
  EXPECT_EQ(fStaff.CalcNeeded(), cnNone);
  EXPECT_TRUE(reported.empty());

  // Line height 15 differs from 10, so the staff reports once and the new height reaches the sheet
  // and the renderer.
  fStaff.SetZoom(150);
  EXPECT_EQ(fStaff.CalcNeeded(), cnSizeChange);
  EXPECT_EQ(reported, std::vector<double>{150});
  EXPECT_EQ(fVoices.SheetParams().LineHeight(), 15);
  EXPECT_EQ(fStaff.TTF()->Lineheight(), 15);
}

TEST_F(tInstStaffTest, ResizingAsksForTheSheetAndTheCanvasBindsTheRenderer)
{
  fStaff.SetCalcNeeded(cnNone);
  // A new size asks for cnSizeChange only, not a full recalculation.
  fStaff.SetBounds(0, 0, 300, 200);
  EXPECT_EQ(fStaff.CalcNeeded(), cnSizeChange);

  QImage image(10, 10, QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  fStaff.SetZoom(200);
  // The renderer's line height is set to 3 by hand, to show that binding a canvas brings it back
  // to the staff's 20.
  fStaff.TTF()->SetLineheight(3);
  fStaff.SetTargetCanvas(&painter);
  EXPECT_EQ(fStaff.TTF()->Canvas(), &painter);
  EXPECT_EQ(fStaff.TTF()->Lineheight(), 20);
  // Unbinding with nullptr leaves the renderer with no canvas.
  fStaff.SetTargetCanvas(nullptr);
  EXPECT_EQ(fStaff.TTF()->Canvas(), nullptr);
}

TEST_F(tInstStaffTest, Measures)
{
  fStaff.SetZoom(150);  // L = 15
  // GetScaled takes hundredths of a line height: 100 at L = 15 is 15 pixels.
  EXPECT_EQ(fStaff.GetScaled(100), 15);
  EXPECT_EQ(fStaff.GetScaled(10), 2);  // 1.5 rounds up
  // GetScaledF takes a fraction of the line height and does not round: 0.5 × 15 = 7.5.
  EXPECT_DOUBLE_EQ(fStaff.GetScaledF(0.5), 7.5);
  EXPECT_EQ(fStaff.GetThinLineWidth(), 1);
  // Fourteen line heights count as 48 semitones: 14 × 15 = 210 pixels gives 48.
  EXPECT_EQ(fStaff.PixelsToSemitones(14 * 15), 48);
  fStaff.SetZoom(200);
  // The thin line width grows with the line height: 1 at 15, 2 at 20.
  EXPECT_EQ(fStaff.GetThinLineWidth(), 2);
}

TEST_F(tInstStaffTest, BasicValuesFollowTheScore)
{
  tMngrStandalone mngr;
  SelectedVoiceOn(tClefType::ctG, 0, mngr);
  struct tCase
  {
    tNoteValue Shortest;
    tTimeSignatureIndex Time;
    tClefType Clef;
    int Ticks;
  };
  // Spaced from the sheet's shortest value, a whole (or an unset value) counting as a half with
  // a metre; on rhythm staves (one-line, percussion) never from a value longer than an eighth.
  using enum tTimeSignatureIndex;
  // ctPercussionLine stands for the rhythm staves in the table.
  const tClefType g = tClefType::ctG;
  const tClefType rhythm = tClefType::ctPercussionLine;
  // Ticks is the length the staff spaces from, with a quarter of 1680 ticks. An eighth is 840 and
  // a 32nd 210. With 4/4 a whole or an unset value gives 3360 (a half); with no metre a whole
  // stays 6720. On the rhythm stave a half or a whole with 4/4 gives 840 (an eighth), a 16th stays
  // 420, and with no metre a whole still gives 6720.
  const std::vector<tCase> cases = {
      {tNoteValue::nvEighth, ts4_4, g, 840},    {tNoteValue::nv32nd, ts4_4, g, 210},
      {tNoteValue::nvQuarter, ts4_4, g, 1680},  {tNoteValue::nvHalf, ts3_4, g, 3360},
      {tNoteValue::nvWhole, ts4_4, g, 3360},    {tNoteValue::nvNotSet, ts4_4, g, 3360},
      {tNoteValue::nvHalf, tsNoTime, g, 3360},  {tNoteValue::nvWhole, tsNoTime, g, 6720},
      {tNoteValue::nvHalf, ts4_4, rhythm, 840}, {tNoteValue::nvWhole, ts4_4, rhythm, 840},
      {tNoteValue::nv16th, ts4_4, rhythm, 420}, {tNoteValue::nvWhole, tsNoTime, rhythm, 6720}};
  for (const tCase& c : cases) {
    SCOPED_TRACE(int(c.Shortest));
    SCOPED_TRACE(int(c.Clef));
    // The clef, the shortest value and the metre are all set before the forced recalculation; the
    // base value is read there, not in the setters.
    fVoices.SheetParams().Staves().Items(0)->SetClefType(c.Clef);
    fVoices.SheetParams().SetShortestNoteValue(c.Shortest);
    fVoices.TimeSignature().SetIndex(c.Time);
    fStaff.SetCalcNeeded(cnAll);
    fStaff.DoRecalculateStep();
    // The staff keeps the inverse of the ticks: 840 is kept as 1/840.
    EXPECT_DOUBLE_EQ(fStaff.ShortestNoteLengthInv(), 1.0 / c.Ticks);
  }
  fVoices.SheetParams().Staves().Items(0)->SetClefType(g);
  const tSheetParams& sheet = fVoices.SheetParams();
  EXPECT_FALSE(sheet.GetOption(tSheetParamsOption::soShowTonicOrFirstTone));
  // A chord tonic type turns soShowTonicOrFirstTone on when the recalculation runs, not when the
  // tonic type is set.
  fVoices.Key().SetTonicType(tTonicType::tncChord);
  // Line height 3 is written into the sheet by hand; the recalculation puts back the staff's own
  // 10.
  fVoices.SheetParams().SetLineHeight(3);
  fStaff.SetCalcNeeded(cnAll);
  fStaff.DoRecalculateStep();
  EXPECT_TRUE(sheet.GetOption(tSheetParamsOption::soShowTonicOrFirstTone));
  EXPECT_EQ(sheet.LineHeight(), 10);
}

TEST_F(tInstStaffTest, ToneRangeWithoutSelectedVoice)
{
  // With no manager and no selected voice the range is 48 to 72.
  EXPECT_EQ(fStaff.GetLowestTone(), 48);
  EXPECT_EQ(fStaff.GetHighestTone(), 72);
}

// The range by clef and margin; a drag widens it by 14 line heights (48 semitones) each side,
// clamped to the piano's keys and to diatonic tones.
TEST_F(tInstStaffTest, ToneRangeFollowsClefAndMargins)
{
  struct tCase
  {
    tClefType Clef;
    int Margin;
    bool Dragging;
    int Lowest;
    int Highest;
  };
  // k is the margin in semitones: 140 pixels count as 48, so 35 pixels give 12. G with no margin
  // is 65 to 76, so 35 gives 53 to 88. With 6 pixels, k = 2 gives 63 and 78; the low end is raised
  // to 64 and the high end lowered to 77. Percussion stays 48 to 72 whatever the margin and drag.
  // A drag widens by 48 and is clamped to 21 and 108: G 65 − 48 = 17 becomes 21, F 55 + 48 = 103.
  const std::vector<tCase> cases = {
      {tClefType::ctG, 0, false, 65, 76},
      {tClefType::ctF, 0, false, 45, 55},
      {tClefType::ctC, 0, false, 55, 65},
      {tClefType::ctG_8vb, 0, false, 53, 64},
      {tClefType::ctG, 35, false, 53, 88},  // k = 12, both ends diatonic
      {tClefType::ctG, 6, false, 64, 77},   // k = 2: 63 and 78 are no diatonic tones
      {tClefType::ctPercussionLine, 50, false, 48, 72},
      {tClefType::ctPercussionStaff, 0, true, 48, 72},
      {tClefType::ctG, 0, true, 21, 108},
      {tClefType::ctF, 0, true, 21, 103},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(ClefTypeName(c.Clef).toStdString() + " margin " + std::to_string(c.Margin));
    // A voice list, manager and staff of its own for each case, so no clef or margin carries over
    // from the case before.
    tVoiceListEdit voices(true);
    tTestDragTone mngr;
    // ForceState stands in for a real drag, to pick the widened or the plain range.
    mngr.ForceState(c.Dragging ? tDragState::dsDragOn : tDragState::dsOff);
    tInstStaff staff;
    tSystem& staves = voices.SheetParams().Staves();
    staves.AddStave(c.Clef, tStaveGroupType::sgtNotGrouped);
    staves.Items(0)->SetTopMargin(c.Margin);
    staves.Items(0)->SetBottomMargin(c.Margin);
    auto* answer = new tVoiceEdit(true, tVoiceRole::vrAnswer, QStringLiteral("answer"));
    answer->SetSystem(&staves);
    voices.Add(answer);
    voices.SetSelectedVoiceIndex(0);
    mngr.SetVoiceList(&voices);
    staff.SetInstrumentManager(&mngr);
    EXPECT_EQ(staff.GetLowestTone(), c.Lowest);
    EXPECT_EQ(staff.GetHighestTone(), c.Highest);
    // The staff is detached before the locals are destroyed in reverse order.
    staff.SetInstrumentManager(nullptr);
    mngr.SetVoiceList(nullptr);
  }
}

// On a grand staff the lowest tone comes from its F part.
TEST_F(tInstStaffTest, GrandStaffLowestToneFromTheFPart)
{
  tMngrStandalone mngr;
  tSystem& staves = fVoices.SheetParams().Staves();
  // A grand staff puts its F part at Items(1), which is the stave whose bottom margin is read
  // below.
  staves.AddGrandStaff();
  auto* answer = new tVoiceEdit(true, tVoiceRole::vrAnswer, QStringLiteral("answer"));
  answer->SetSystem(&staves);
  fVoices.Add(answer);
  fVoices.SetSelectedVoiceIndex(0);
  mngr.SetVoiceList(&fVoices);
  fStaff.SetInstrumentManager(&mngr);
  // The expected value is built from the bottom margin of the F part in semitones.
  const int k = fStaff.PixelsToSemitones(staves.Items(1)->BottomMargin());
  // 45 is the F clef's lowest tone with no margin (see the table above), lowered by k, clamped to
  // 21 and raised to the next diatonic tone as before.
  int expected = std::max(45 - k, 21);
  if (!tDiatonic::IsDiatonicMidiTone(expected))
    ++expected;
  EXPECT_EQ(fStaff.GetLowestTone(), expected);
  fStaff.SetInstrumentManager(nullptr);
}

// Widths in the four spacing modes, at the score's shortest note value: proportional, two
// mixtures of the base width and the proportional width, and the base width alone.
TEST_F(tInstStaffTest, NoteWidthBySpacingMode)
{
  using enum tStaffTimeNotationMode;
  tMngrStandalone mngr;
  SelectedVoiceOn(tClefType::ctG, 0, mngr);
  tSheetParams& sheet = fVoices.SheetParams();
  struct tCase
  {
    int Zoom;
    tNoteValue Shortest;
    bool Accidentals;
    bool Fixed;
    int Ticks;
    std::vector<int> Widths;  // tnTimeProportional, tnPropFixed1, tnPropFixed2, tnFixedSpace
  };
  // Ticks is the note measured and Widths its width in each mode. Proportional is the width of the
  // base value times ticks over its ticks: 1680 over 840 gives 2 × 42 = 84. Fixed spacing gives
  // every value the base width, 42 at zoom 100. At zoom 200 a 16th with accidentals has a base
  // width of 84 but 63 in proportion, and both mixtures take 84. Without accidentals all four are
  // 42. Fixed = true gives the proportional width in every mode.
  const std::vector<tCase> cases = {
      {100, tNoteValue::nvEighth, true, false, 1680, {84, 59, 50, 42}},
      {100, tNoteValue::nvEighth, true, false, 3360, {168, 92, 67, 42}},
      {100, tNoteValue::nvEighth, true, true, 3360, {168, 168, 168, 168}},  // no time: proportional
      {200, tNoteValue::nv16th, true, false, 420, {63, 84, 84, 84}},
      {200, tNoteValue::nv16th, false, false, 420, {42, 42, 42, 42}},
      {200, tNoteValue::nv32nd, true, false, 420, {126, 118, 101, 84}},
  };
  // Ordered as the Widths columns.
  const tStaffTimeNotationMode modes[] = {tnTimeProportional, tnPropFixed1, tnPropFixed2, tnFixedSpace};
  for (const tCase& c : cases) {
    for (int m = 0; m < 4; ++m) {
      SCOPED_TRACE(std::to_string(c.Ticks) + " mode " + std::to_string(m));
      fStaff.SetZoom(c.Zoom);
      sheet.SetShortestNoteValue(c.Shortest);
      sheet.SetContainsAccidentals(c.Accidentals);
      fStaff.SetTimeNotationMode(modes[m]);
      // One recalculation step after the settings, so the width reads the new zoom, shortest
      // value, accidentals and mode.
      fStaff.DoRecalculateStep();
      EXPECT_EQ(fStaff.CalcNoteWidth(c.Ticks, c.Fixed), c.Widths[m]);
    }
  }
  tWarnCatcher warnings;
  // A zero length gives width 0 and a warning, which tWarnCatcher collects.
  EXPECT_EQ(fStaff.CalcNoteWidth(0, false), 0);
  EXPECT_TRUE(warnings.Contains("tInstStaff.CalcNoteWidth: aLength <= 0"));
  fStaff.SetInstrumentManager(nullptr);
  // With no manager, and so no score, the width is 0.
  EXPECT_EQ(fStaff.CalcNoteWidth(840, false), 0);
}

TEST_F(tInstStaffTest, RestNotationToneByClef)
{
  // Each clef has its own tone for placing rests; ctNoClef takes the G clef's 72.
  EXPECT_EQ(tInstStaff::GetRestNotationTone(tClefType::ctG), 72);
  EXPECT_EQ(tInstStaff::GetRestNotationTone(tClefType::ctF), 52);
  EXPECT_EQ(tInstStaff::GetRestNotationTone(tClefType::ctC), 63);
  EXPECT_EQ(tInstStaff::GetRestNotationTone(tClefType::ctPercussionLine), 67);
  EXPECT_EQ(tInstStaff::GetRestNotationTone(tClefType::ctG_8vb), 60);
  EXPECT_EQ(tInstStaff::GetRestNotationTone(tClefType::ctNoClef), 72);
}

// The elements in front of the first bar at line height 10, clef widths asked of the renderer.
TEST_F(tInstStaffTest, FirstBarElementsFollowEachOther)
{
  tMngrStandalone mngr;
  SelectedVoiceOn(tClefType::ctG, 0, mngr);
  tSheetParams& sheet = fVoices.SheetParams();
  // Three sharps, so the key signature takes three sign widths.
  fVoices.Key().SetSignature(3);
  sheet.SetOption(tSheetParamsOption::soShowKeySignatures, true);
  sheet.SetOption(tSheetParamsOption::soShowTimeSignatures, false);
  sheet.SetOption(tSheetParamsOption::soShowTonicOrFirstTone, false);
  // The left edge the elements are laid out from.
  const int left = 25;

  // The clef width comes from the renderer, so the expectations follow its font instead of a fixed
  // number.
  const int clef = fStaff.TTF()->ClefWidth(tClefType::ctG);
  ASSERT_GT(clef, 0);
  fStaff.CalculateFirstBarElements(left);
  // The clef starts 2 pixels in, and the key signature 11 pixels after the clef.
  EXPECT_EQ(sheet.ClefLeft, left + 2);
  EXPECT_EQ(sheet.KeySignatureLeft, left + 2 + clef + 11);
  // A sign's room: a line height at least, and its ink with two pixels clear before the next.
  auto signRoom = [&](int aLeast) {
    return std::max(aLeast, int(std::ceil(fStaff.TTF()->AccidentalInkWidth(-1) + 2)));
  };
  EXPECT_EQ(sheet.KeySignWidth, signRoom(10));
  // With no tonic and no time signature shown, the tonic position is the end of the three signs,
  // and the first bar begins 10 pixels later.
  EXPECT_EQ(sheet.TonicTonesLeft, left + 2 + clef + 11 + 3 * sheet.KeySignWidth);
  EXPECT_EQ(sheet.FirstBarLeft, left + 2 + clef + 11 + 3 * sheet.KeySignWidth + 10);

  // A wider clef on another stave moves everything after the clefs.
  sheet.Staves().AddStave(tClefType::ctF, tStaveGroupType::sgtNotGrouped);
  // The key signature follows the widest clef of all staves, so the G and F staves keep their
  // signatures in line.
  const int widest = std::max(clef, fStaff.TTF()->ClefWidth(tClefType::ctF));
  fStaff.CalculateFirstBarElements(left);
  EXPECT_EQ(sheet.KeySignatureLeft, left + 2 + widest + 11);

  fStaff.SetTTFStyle(tTTFStyle::ttJazz);
  const int jazzClef = std::max(fStaff.TTF()->ClefWidth(tClefType::ctG), fStaff.TTF()->ClefWidth(tClefType::ctF));
  fStaff.CalculateFirstBarElements(left);
  // In the jazz style the key signature starts 10 pixels further right, and the least sign room is
  // 11 instead of 10.
  EXPECT_EQ(sheet.KeySignatureLeft, left + 2 + jazzClef + 11 + 10);
  EXPECT_EQ(sheet.KeySignWidth, signRoom(11));
  EXPECT_EQ(sheet.FirstBarLeft, sheet.KeySignatureLeft + 3 * sheet.KeySignWidth + 10);

  // Time signature and tonic tones take their room.
  fVoices.TimeSignature().SetIndex(tTimeSignatureIndex::ts3_4);
  sheet.SetOption(tSheetParamsOption::soShowTimeSignatures, true);
  sheet.SetOption(tSheetParamsOption::soShowTonicOrFirstTone, true);
  fStaff.CalculateFirstBarElements(left);
  const int tonic = fStaff.TTF()->TonicTonesWidth(false);
  // Once shown, the tonic tones sit 8 pixels after the signs and the time signature 8 after them;
  // its width comes from the renderer for 3/4.
  EXPECT_EQ(sheet.TonicTonesLeft, sheet.KeySignatureLeft + 3 * sheet.KeySignWidth + 8);
  EXPECT_EQ(sheet.TimeSignatureLeft, sheet.TonicTonesLeft + tonic + 8);
  EXPECT_EQ(sheet.TimeSignatureWidth, fStaff.TTF()->TimeSignatureWidth(3, 4));
  EXPECT_EQ(sheet.FirstBarLeft, sheet.TimeSignatureLeft + sheet.TimeSignatureWidth + 10);

  // No key signature shown: it takes no room.
  sheet.SetOption(tSheetParamsOption::soShowKeySignatures, false);
  fStaff.CalculateFirstBarElements(left);
  // With no key signature shown the tonic tones sit 8 pixels after the clef, with no sign room
  // between.
  EXPECT_EQ(sheet.TonicTonesLeft, left + 2 + jazzClef + 8);
  fStaff.SetInstrumentManager(nullptr);

  tWarnCatcher warnings;
  // With no manager the layout has no voices to work from; it only warns, and no positions are
  // checked.
  fStaff.CalculateFirstBarElements(left);
  EXPECT_TRUE(warnings.Contains("tInstStaff.CalculateFirstBarElements: Voices not assigned"));
}

// Margins in hundredths of a line height at line height 10, the minimums set each time.
TEST_F(tInstStaffTest, StaveMarginsFromTonesAndMarkings)
{
  tMngrStandalone mngr;
  SelectedVoiceOn(tClefType::ctG, 0, mngr);
  // Margins are read back in hundredths of a line height, so 300 is three line heights.
  tStave* stave = fVoices.SheetParams().Staves().Items(0);
  struct tCase
  {
    const char* Name;
    tClefType Clef;
    bool Label;
    bool Swing;
    bool Cursor;
    int Highest;
    int Lowest;
    int Top;
    int Bottom;
  };
  // Each case gives the tones as highest and lowest (−1 for none) and the margins expected. With
  // no tones a G stave gets 300 and 260. A label adds 100 on top; on percussion the top is 350, a
  // label adds 140, swing 200 and both 340. The play cursor adds 155 at the bottom: 260 becomes
  // 415 and 595 becomes 750. C7 and C3 push the margins out to 605 and 595.
  const std::vector<tCase> cases = {
      {"no tones", tClefType::ctG, false, false, false, -1, -1, 300, 260},
      {"no tones, label", tClefType::ctG, true, false, false, -1, -1, 400, 260},
      {"no tones, cursor", tClefType::ctG, false, false, true, -1, -1, 300, 415},
      {"percussion", tClefType::ctPercussionLine, false, false, false, -1, -1, 350, 260},
      {"percussion, label", tClefType::ctPercussionLine, true, false, false, -1, -1, 490, 260},
      {"percussion, swing", tClefType::ctPercussionLine, false, true, false, -1, -1, 550, 260},
      {"percussion, both", tClefType::ctPercussionLine, true, true, false, -1, -1, 690, 260},
      {"tones inside", tClefType::ctG, false, false, false, 72, 64, 300, 145},
      {"C7 and C3", tClefType::ctG, false, false, false, 96, 48, 605, 595},
      {"C7 and C3, cursor", tClefType::ctG, false, false, true, 96, 48, 605, 750},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(c.Name);
    stave->SetClefType(c.Clef);
    // The label is set or removed on every case, so a label from the case before cannot stay.
    stave->SetStaveLabel(tStaveVoiceType::svtNormal, c.Label ? std::make_unique<tLabelStave>(QString()) : nullptr);
    fVoices.SetSwingOptions(c.Swing, false);
    fStaff.SetPlayCursorEnabled(c.Cursor);
    fStaff.ExpandStaffMargins(true, 0, c.Highest, c.Lowest);
    EXPECT_EQ(stave->TopMarginScaled(), c.Top);
    EXPECT_EQ(stave->BottomMarginScaled(), c.Bottom);
  }
  // The minimums stay with the tones: a later pass without tones keeps them.
  fStaff.ExpandStaffMargins(false, 0, -1, -1);
  // After the C7 and C3 pass, a pass with no tones keeps the top at 605 instead of going back to
  // 300.
  EXPECT_EQ(stave->TopMarginScaled(), 605);
  EXPECT_EQ(stave->BottomMarginScaled(), 155 + 750);
  fStaff.SetInstrumentManager(nullptr);
}

// The margins follow the staves' own tones, but stay as they are while a tone is dragged.
TEST_F(tInstStaffTest, AllStaveMarginsWaitForTheDragToEnd)
{
  // Exposes the drag state of the edit voice manager so the test can set it directly.
  class tDraggingEditVoice : public tMngrEditVoice
  {
  public:
    void Force(tDragState aState) { fDragState = aState; }
  };
  tDraggingEditVoice mngr;
  SelectedVoiceOn(tClefType::ctG, 0, mngr);
  tSystem& staves = fVoices.SheetParams().Staves();
  staves.AddStave(tClefType::ctF, tStaveGroupType::sgtNotGrouped);
  // Tones C7 and C3 for the first stave, to give it margins different from the default ones.
  staves.Items(0)->HighestNotationMidiTone = 96;
  staves.Items(0)->LowestNotationMidiTone = 48;
  const int before = staves.Items(0)->TopMarginScaled();
  mngr.Force(tDragState::dsDragOn);
  fStaff.ExpandAllStaffMargins(false);
  // While the drag is on, the margins stay as they were.
  EXPECT_EQ(staves.Items(0)->TopMarginScaled(), before);
  mngr.Force(tDragState::dsHover);
  fStaff.ExpandAllStaffMargins(false);
  // Once only hovering, the margins are recalculated: the G stave takes 605 and 595 from its
  // tones, and the F stave, with no tones set, takes the defaults of 300 and 260.
  EXPECT_EQ(staves.Items(0)->TopMarginScaled(), 605);
  EXPECT_EQ(staves.Items(0)->BottomMarginScaled(), 595);
  EXPECT_EQ(staves.Items(1)->TopMarginScaled(), 300);
  EXPECT_EQ(staves.Items(1)->BottomMarginScaled(), 260);
  fStaff.SetInstrumentManager(nullptr);
}

TEST_F(tInstStaffTest, PlayCursorSpace)
{
  // Disabled, the cursor takes no room.
  EXPECT_EQ(fStaff.GetPlayCursorSpace(true), 0);
  fStaff.SetPlayCursorEnabled(true);
  fStaff.SetPlayCursorPlaying(true);
  fStaff.SetPlayCursorEnabledClick(true);
  // Enabled, the cursor takes 155 hundredths below the stave (the same 155 seen in the margins
  // above) and 12 for the other argument.
  EXPECT_EQ(fStaff.GetPlayCursorSpace(true), 155);
  EXPECT_EQ(fStaff.GetPlayCursorSpace(false), 12);
  fStaff.SetPlayCursorEnabled(false);
  // Disabling the cursor clears playing and click, and enabling it again does not bring them back.
  EXPECT_FALSE(fStaff.PlayCursorPlaying());
  fStaff.SetPlayCursorEnabled(true);
  EXPECT_FALSE(fStaff.PlayCursorPlaying());
  EXPECT_FALSE(fStaff.PlayCursorEnabledClick());
}

// A standalone manager that records what instruments post to it.
class tPostRecorder : public tMngrStandalone
{
public:
  void PostInstEvent(QWidget* aSender, tInstEvent aEvent, tInstData aData) override
  {
    fPosts.push_back(aEvent);
    // Passes each post on to the base class after recording it, so the manager still acts on it.
    tMngrStandalone::PostInstEvent(aSender, aEvent, aData);
  }
  std::vector<tInstEvent> fPosts;
};

TEST_F(tInstStaffTest, SelectingAVoiceSwitchesSoloOffAndTellsTheManager)
{
  using enum tInstEvent;
  tPostRecorder mngr;
  SelectedVoiceOn(tClefType::ctG, 0, mngr);
  // A second voice to switch to, on the same staves as the first.
  auto* second = new tVoiceEdit(true, tVoiceRole::vrAnswer, QStringLiteral("second"));
  second->SetSystem(&fVoices.SheetParams().Staves());
  fVoices.Add(second);
  tVoiceStaff* first = fVoices.Items(0);
  // Solo is switched on for the first voice to see whether switching the selection turns it off.
  first->SetSoloEnabled(true);
  tSheetParams& sheet = fVoices.SheetParams();

  // Without the selected-voice option nothing changes.
  fStaff.SetSelectedVoice(second);
  EXPECT_EQ(fVoices.GetSelectedVoiceIndex(), 0);
  EXPECT_TRUE(mngr.fPosts.empty());

  // Solo needs its option.
  fStaff.SetSoloSelectedVoice(true);
  EXPECT_FALSE(fStaff.GetSoloSelectedVoice());
  sheet.SetOption(tSheetParamsOption::soSoloSelectedVoice, true);
  sheet.SetOption(tSheetParamsOption::soSelectedVoice, true);
  fStaff.SetSoloSelectedVoice(true);
  EXPECT_TRUE(fStaff.GetSoloSelectedVoice());
  // Setting the same value again posts nothing; only the first change posted.
  fStaff.SetSoloSelectedVoice(true);  // unchanged: no post
  EXPECT_EQ(mngr.fPosts, std::vector<tInstEvent>{ieSoloSelectedVoiceChanged});

  mngr.fPosts.clear();
  // Selecting the voice already selected posts nothing.
  fStaff.SetSelectedVoice(first);  // already selected
  EXPECT_TRUE(mngr.fPosts.empty());
  fStaff.SetSelectedVoice(second);
  EXPECT_EQ(fVoices.GetSelectedVoiceIndex(), 1);
  EXPECT_FALSE(fVoices.SoloSelectedVoice());
  // Switching the voice turns solo off and posts the solo change before the selection change.
  EXPECT_EQ(mngr.fPosts, (std::vector<tInstEvent>{ieSoloSelectedVoiceChanged, ieSelectedVoiceChanged}));
  fStaff.SetInstrumentManager(nullptr);
}

TEST_F(tInstStaffTest, TonicAndCountInBelongToTheFirstRow)
{
  tMngrStandalone mngr;
  SelectedVoiceOn(tClefType::ctG, 0, mngr);
  tSheetParams& sheet = fVoices.SheetParams();
  // The tonic shows only with soIsShowingTonic, and only in row 0.
  EXPECT_FALSE(fStaff.IsShowingTonicInRow(0));
  sheet.SetOption(tSheetParamsOption::soIsShowingTonic, true);
  EXPECT_TRUE(fStaff.IsShowingTonicInRow(0));
  EXPECT_FALSE(fStaff.IsShowingTonicInRow(1));

  fVoices.TimeSignature().SetIndex(tTimeSignatureIndex::ts3_4);
  sheet.SetOption(tSheetParamsOption::soPlayCursorAtCountIn, true);
  sheet.SetOption(tSheetParamsOption::soShowTimeSignatures, false);
  // The count-in click needs a metre, shown time signatures and row 0: hiding the time signatures,
  // row 1 or no metre each turn it off.
  EXPECT_FALSE(fStaff.IsCountInClickRow(0));
  sheet.SetOption(tSheetParamsOption::soShowTimeSignatures, true);
  EXPECT_TRUE(fStaff.IsCountInClickRow(0));
  EXPECT_FALSE(fStaff.IsCountInClickRow(1));
  fVoices.TimeSignature().SetIndex(tTimeSignatureIndex::tsNoTime);
  EXPECT_FALSE(fStaff.IsCountInClickRow(0));
  fStaff.SetInstrumentManager(nullptr);
}

}  // namespace
