/*
 * Tests the note toolbar view model through its actions. A fixture configures a full set of tools
 * inside one BeginUpdate(true)/EndUpdate(true) bracket, then tests trigger actions and read the
 * checked and enabled states back. The fixture answers the fit question with a count limit and
 * records each reported note value, so rows that do not fit and silent rotations can be observed.
 * Accidental conversions are checked as a table of tool, code, cursor and alteration; the other
 * tests cover rotation, tuplets, tie mode, shortcuts, deselection, model-driven checking, the
 * combined note and rest row, and the update bracket.
 */
#include "input/uVMNoteToolbar.h"

#include "foundation/uOSDialogs.h"
#include "support/kvReports.h"

#include <QAction>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using enum tNoteToolElement;
using enum tNoteValue;
using enum tNoteType;

class tNoteToolbarTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The toolbar asks whether aCount tools fit; with fFitCount at 100 every row fits until a test
    // lowers the limit, as the combined-row test does to 10.
    fBar.OnCanFitToolCount = [this](tSender, int aCount, bool& aFits) { aFits = aCount <= fFitCount; };
    // Every reported value is kept, so a test can show that a rotation which lands on the same
    // value reports nothing.
    fBar.OnNoteValueChanged = [this](tSender, tNoteValue aValue) { fValues.push_back(aValue); };
    Configure({nvEighth, nvQuarter, nvHalf, nvWhole});
  }

  // Every setter sits inside one BeginUpdate(true)/EndUpdate(true) bracket. SetUp installs the fit
  // handler before the first call because EndUpdate(true) fails an assertion without it, as the
  // last test shows.
  void Configure(tNoteValueSet aValues, bool aNoNoteValue = false)
  {
    fBar.BeginUpdate(true);
    fBar.HideAllNotetools(true);
    fBar.AllowAdvancedNoteTypes = true;
    fBar.SetAllowEraser(true);
    fBar.SetAllowPlayCursor(true);
    fBar.SetAllowClearStaff(true);
    fBar.SetAllowedNoteTypes({ntDotted, ntTriplet, ntQuintuplet, ntSeptuplet});
    fBar.SetAllowedNoteValues(aValues);
    fBar.SetAllowNoNoteValue(aNoNoteValue);
    fBar.SetAllowUndo(true);
    fBar.SetAccidentalsAllowed(true);
    fBar.EndUpdate(true);
    // This is set after EndUpdate so that each configuration starts on notes rather than rests.
    fBar.SetIsRestSelected(false);
  }

  // Click goes through trigger(), so the toolbar's own handler for the action runs.
  bool Enabled(tNoteToolElement aTool) const { return fBar.GetNoteToolAction(aTool)->isEnabled(); }
  bool Checked(tNoteToolElement aTool) const { return fBar.GetNoteToolAction(aTool)->isChecked(); }
  void Click(tNoteToolElement aTool) { fBar.GetNoteToolAction(aTool)->trigger(); }

  // The largest tool count the fit handler accepts.
  int fFitCount = 100;
  tVMNoteToolbar fBar;
  // Values reported through OnNoteValueChanged, oldest first.
  std::vector<tNoteValue> fValues;
};

TEST(tNoteToolAccidentals, CodesCursorAndAlterationConvertBothWays)
{
  // Sharps have negative codes but positive cursors, and natural has code and cursor 10 but
  // alteration 0.
  struct tCase
  {
    tNoteToolElement Tool;
    int Code, Cursor, Alteration;
  };
  const tCase cases[] = {{nteDoubleFlat, 2, -2, -2},
                         {nteFlat, 1, -1, -1},
                         {nteNatural, 10, 10, 0},
                         {nteSharp, -1, 1, 1},
                         {nteDoubleSharp, -2, 2, 2}};
  // Each row checks the conversions both ways. For the sharp, code -1 gives cursor 1, which gives
  // code -1 again and alteration 1.
  for (const tCase& c : cases) {
    SCOPED_TRACE(Ord(c.Tool));
    EXPECT_EQ(tNoteToolElementHelper::AsAccidental(c.Tool), c.Code);
    EXPECT_EQ(AccidentalCodeToCursor(c.Code), c.Cursor);
    EXPECT_EQ(CursorToAccidentalCode(c.Cursor), c.Code);
    EXPECT_EQ(CursorToAlteration(c.Cursor), c.Alteration);
  }
  // Code 0 maps to cursor 0. This is the no-accidental value that a second click on the checked
  // flat reports later.
  EXPECT_EQ(AccidentalCodeToCursor(0), 0);
  // Asking a tool for the wrong kind of value fails an assertion instead of returning a default.
  EXPECT_THROW(tNoteToolElementHelper::AsAccidental(nteWhole), eAssertionFailed);
  EXPECT_THROW(tNoteToolElementHelper::AsNoteValue(nteTied), eAssertionFailed);
  EXPECT_THROW(tNoteToolElementHelper::AsNoteType(nteHalf), eAssertionFailed);
}

TEST_F(tNoteToolbarTest, RotationStepsDownAndWraps)
{
  // With eighth, quarter and half allowed and quarter selected, each rotation steps to the next
  // smaller value and wraps from the smallest to the largest: eighth, then half, then quarter
  // again.
  Configure({nvEighth, nvQuarter, nvHalf});
  fBar.SetSelectedNoteValue(nvQuarter);
  std::vector<tNoteValue> seen;
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(fBar.RotateSelection());
    seen.push_back(fBar.SelectedNoteValue());
  }
  EXPECT_EQ(seen, (std::vector<tNoteValue>{nvEighth, nvHalf, nvQuarter}));
  EXPECT_TRUE(Checked(nteQuarter));
  EXPECT_FALSE(Checked(nteHalf));

  // With a single allowed value, rotation still succeeds but stays on that value, and nothing is
  // reported because the value never changes.
  Configure({nvQuarter});
  fBar.SetSelectedNoteValue(nvQuarter);
  fValues.clear();
  EXPECT_TRUE(fBar.RotateSelection());
  EXPECT_EQ(fBar.SelectedNoteValue(), nvQuarter);
  EXPECT_TRUE(fValues.empty());

  // With no allowed values there is nothing to rotate to.
  Configure({});
  EXPECT_FALSE(fBar.RotateSelection());
}

TEST_F(tNoteToolbarTest, TupletsNarrowTheValuesAndDottedLocksTheOtherTypes)
{
  // A triplet whole is not offered. Choosing the triplet drops the whole selection to half and
  // disables both whole tools, and a second triplet click returns to the normal type.
  fBar.SetSelectedNoteValue(nvWhole);
  Click(nteTriplet);
  EXPECT_EQ(fBar.SelectedNoteType(), ntTriplet);
  EXPECT_EQ(fBar.SelectedNoteValue(), nvHalf);
  EXPECT_FALSE(Enabled(nteWhole));
  EXPECT_FALSE(Enabled(nteRestWhole));
  Click(nteTriplet);
  EXPECT_EQ(fBar.SelectedNoteType(), ntNormal);
  EXPECT_TRUE(Enabled(nteWhole));

  // While dotted is checked, every tuplet type is disabled.
  Click(nteDotted);
  EXPECT_TRUE(Checked(nteDotted));
  for (tNoteToolElement tool : {nteTriplet, nteQuintuplet, nteSeptuplet})
    EXPECT_FALSE(Enabled(tool)) << Ord(tool);
  Click(nteDotted);
  for (tNoteToolElement tool : {nteTriplet, nteQuintuplet, nteSeptuplet})
    EXPECT_TRUE(Enabled(tool)) << Ord(tool);
}

// Tied clears the dotted type and the rest state set before it, and disables the other tools,
// leaving no enabled note values.
TEST_F(tNoteToolbarTest, TieIsAnExclusiveMode)
{
  Click(nteDotted);
  fBar.SetIsRestSelected(true);
  Click(nteTied);
  EXPECT_TRUE(fBar.IsTiedSelected());
  EXPECT_EQ(fBar.SelectedNoteType(), ntNormal);
  EXPECT_FALSE(fBar.IsRestSelected());
  for (tNoteToolElement tool : {nteEraser, ntePlayCursorSet, nteFlat, nteSharp, nteNatural, nteWhole, nteQuarter,
                                nteRestEighth, nteDotted, nteRestNoteToggle})
    EXPECT_FALSE(Enabled(tool)) << Ord(tool);
  EXPECT_TRUE(fBar.EnabledNoteValues().IsEmpty());
  Click(nteTied);
  for (tNoteToolElement tool : {nteEraser, ntePlayCursorSet, nteFlat, nteQuarter, nteDotted})
    EXPECT_TRUE(Enabled(tool)) << Ord(tool);

  // The eraser mode, in turn, disables the tie.
  Click(nteEraser);
  EXPECT_FALSE(Enabled(nteTied));
  Click(nteEraser);

  // The play-cursor lock is set inside a BeginUpdate(false) bracket, and the selection is then
  // refused.
  fBar.BeginUpdate(false);
  fBar.SetLockPlayCursor(true);
  fBar.EndUpdate(false);
  fBar.SetIsPlayCursorSetSelected(true);
  EXPECT_FALSE(fBar.IsPlayCursorSetSelected());
}

TEST_F(tNoteToolbarTest, ShortcutsFollowTheRestToggle)
{
  // Virtual-key codes: '4', numpad 4 (0x64), '6'.
  struct tCase
  {
    int Key;
    Qt::KeyboardModifiers Mods;
    bool Rest;
    tNoteToolElement Checked;
  };
  // Ctrl+4 or numpad 4 picks the quarter. With the rest state on, the same key picks the rest
  // quarter and Ctrl+6 picks the rest whole; in every case the rest state is kept.
  const tCase cases[] = {
      {'4', Qt::ControlModifier, false, nteQuarter},
      {0x64, Qt::ControlModifier, false, nteQuarter},
      {'4', Qt::ControlModifier, true, nteRestQuarter},
      {'6', Qt::ControlModifier, true, nteRestWhole},
  };
  for (const tCase& c : cases) {
    SCOPED_TRACE(Ord(c.Checked));
    fBar.SetSelectedNoteValue(nvEighth);
    fBar.SetIsRestSelected(c.Rest);
    EXPECT_TRUE(fBar.ProcessShortCut(c.Key, c.Mods));
    EXPECT_TRUE(Checked(c.Checked));
    EXPECT_EQ(fBar.IsRestSelected(), c.Rest);
  }
  // The same digit with Alt is not a shortcut.
  EXPECT_FALSE(fBar.ProcessShortCut('4', Qt::AltModifier));
  // Tools that are not shown do not answer their keys.
  fBar.HideAllNotetools(false);
  EXPECT_FALSE(fBar.ProcessShortCut('Z', Qt::ControlModifier));
}

TEST_F(tNoteToolbarTest, SecondClickDeselectsOnlyWhenNoValueIsAllowed)
{
  // Only when no value is allowed does a second click on the selected tool clear the selection.
  Configure({nvEighth, nvQuarter, nvHalf}, /*aNoNoteValue*/ true);
  Click(nteQuarter);
  EXPECT_EQ(fBar.SelectedNoteValue(), nvQuarter);
  Click(nteQuarter);
  EXPECT_TRUE(fBar.IsNoNoteSelected());
  EXPECT_FALSE(Checked(nteQuarter));

  // Without that permission, the second click leaves the value selected and checked.
  Configure({nvEighth, nvQuarter, nvHalf}, false);
  Click(nteQuarter);
  Click(nteQuarter);
  EXPECT_EQ(fBar.SelectedNoteValue(), nvQuarter);
  EXPECT_TRUE(Checked(nteQuarter));
}

TEST_F(tNoteToolbarTest, OnlyTheModelChecksTools)
{
  Click(nteSharp);  // nobody listens
  EXPECT_FALSE(Checked(nteSharp));
  int reported = 99;
  // The handler plays the model's part: it receives the cursor and checks the tool through
  // SetCheckedAccidental.
  fBar.OnAccidentalChanged = [&](tSender, int aCursor) {
    reported = aCursor;
    fBar.SetCheckedAccidental(CursorToAccidentalCode(aCursor));
  };
  Click(nteSharp);
  EXPECT_EQ(reported, 1);
  EXPECT_TRUE(Checked(nteSharp));
  Click(nteFlat);
  EXPECT_EQ(reported, -1);
  EXPECT_TRUE(Checked(nteFlat));
  EXPECT_FALSE(Checked(nteSharp));
  // A second click on the checked flat reports cursor 0 and unchecks it.
  Click(nteFlat);
  EXPECT_EQ(reported, 0);
  EXPECT_FALSE(Checked(nteFlat));

  // Undo is a command, not a state: one click fires the event once and leaves the tool unchecked.
  int undos = 0;
  fBar.SetOnUndoEvent([&](tSender) { ++undos; });
  Click(nteUndo);
  EXPECT_EQ(undos, 1);
  EXPECT_FALSE(Checked(nteUndo));
}

TEST_F(tNoteToolbarTest, ARowThatDoesNotFitCombinesNotesAndRests)
{
  int changes = 0;
  fBar.OnButtonsChanged = [&](tSender) { ++changes; };
  // With only 10 tools fitting, notes and rests share one row, and the rest state decides which
  // set is visible.
  fFitCount = 10;
  Configure({nvEighth, nvQuarter, nvHalf, nvWhole});
  EXPECT_TRUE(fBar.CombineNotesAndRests());
  // Once at the end of the major update, once when the rest state takes the rest tools out.
  EXPECT_EQ(changes, 2);
  EXPECT_FALSE(fBar.GetNoteToolAction(nteRestQuarter)->isVisible());
  EXPECT_TRUE(fBar.GetNoteToolAction(nteRestNoteToggle)->isVisible());
  fBar.SetIsRestSelected(true);
  EXPECT_TRUE(fBar.GetNoteToolAction(nteRestQuarter)->isVisible());
  EXPECT_FALSE(fBar.GetNoteToolAction(nteQuarter)->isVisible());
  // In the combined row the value tool keeps the rest state.
  Click(nteRestHalf);
  EXPECT_TRUE(fBar.IsRestSelected());
  EXPECT_EQ(fBar.SelectedNoteValue(), nvHalf);
}

TEST(tNoteToolbarUpdates, EndUpdateNeedsTheFitQuestionAndSettersWarnOutsideAnUpdate)
{
  // A bare toolbar has no fit handler.
  tVMNoteToolbar bar;
  tReports reports;
  // Outside an update bracket the setter still takes effect, as the visible undo tool shows, but
  // it adds exactly one report.
  bar.SetAllowUndo(true);
  const QStringList texts = reports.Take();
  ASSERT_EQ(texts.size(), 1);
  EXPECT_TRUE(texts[0].contains("tVMNoteToolbar.SetAllowUndo: not IsBetweenBeginEnd")) << texts[0].toStdString();
  EXPECT_TRUE(bar.GetNoteToolAction(nteUndo)->isVisible());
  bar.BeginUpdate(true);
  EXPECT_THROW(bar.EndUpdate(true), eAssertionFailed);
}

}  // namespace
