/*
 * Tests the GUI state's typed property store, its bar highlight and button focus rules, and the
 * ordering of visible elements. Every write and explicit notify is reported through the single
 * OnPropertyChanged handler. Reads and writes of a property through the wrong kind give a warning,
 * a default value and no report.
 */
#include "engine/uExcBaseGuiState.h"

#include "support/kvWarnCatcher.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using enum tExcGuiProperty;
using enum tVisibleElement;

// Keeps the sequence of announced properties so tests can check both which notifications fire and
// their order.
struct tRecorder
{
  std::vector<tExcGuiProperty> Calls;
  void Attach(tExcGuiProperties& aState)
  {
    aState.SetOnPropertyChanged([this](tExcGuiProperties*, tExcGuiProperty aProperty) { Calls.push_back(aProperty); });
  }
};

TEST(tExGuiState, EveryWriteIsAnnouncedAndWrongKindsAreRefused)
{
  tExGuiState state;
  // The playing button index starts at -1 before anything is written.
  EXPECT_EQ(state.GetIntegerValue(egpPlayingButtonIndex), -1);
  tRecorder recorder;
  recorder.Attach(state);
  state.SetStringValue(egpInfoText, QStringLiteral("x"));
  state.SetStringValue(egpInfoText, QStringLiteral("x"));
  state.NotifyGUI(egpFlowRefresh);
  state.SetBooleanValue(egpMidiInEnabled, true);
  // Attaching announces egpAssigned first. Writing the same string twice announces it twice, so
  // there is no change check.
  EXPECT_EQ(recorder.Calls,
            (std::vector<tExcGuiProperty>{egpAssigned, egpInfoText, egpInfoText, egpFlowRefresh, egpMidiInEnabled}));
  EXPECT_TRUE(state.GetBooleanValue(egpMidiInEnabled));

  tWarnCatcher warnings;
  recorder.Calls.clear();
  // Each wrong-kind call gives one warning naming the property and the list it is missing from.
  // Reads return -1, an empty string or false, and nothing is announced.
  state.SetIntegerValue(egpInfoText, 3);
  state.NotifyGUI(egpInfoText);
  EXPECT_EQ(state.GetIntegerValue(egpInfoText), -1);
  EXPECT_EQ(state.GetStringValue(egpStaffZoom), QString());
  EXPECT_FALSE(state.GetBooleanValue(egpStaffZoom));
  EXPECT_TRUE(recorder.Calls.empty());
  EXPECT_EQ(warnings.Messages(),
            (QStringList{"tExcGuiProperties.SetIntegerValue: Property:egpInfoText not in cExcGuiInteger",
                         "tExcGuiProperties.NotifyGUI: Property:egpInfoText not in cExcGuiNotify",
                         "tExcGuiProperties.GetIntegerValue: Property:egpInfoText not in cExcGuiInteger",
                         "tExcGuiProperties.GetStringValue: Property:egpStaffZoom not in cExcGuiString",
                         "tExcGuiProperties.GetBooleanValue: Property:egpStaffZoom not in cExcGuiBoolean"}));
}

// The highlight is the sum of the bars of all earlier sections plus the offset. For example, the
// answer is 1 + 0 + 1 + 3 + 2 + 1 = 8, and the count-in answer is 1 + 0 + 1 + 3 = 5.
TEST(tExGuiState, BarHighlightCountsTheBarsOfEarlierSections)
{
  tExGuiState state;
  state.SetIntegerValue(egpFlowBarsTonality, 1);
  state.SetIntegerValue(egpFlowBarsFirstTone, 0);
  state.SetIntegerValue(egpFlowBarsCountInQuestion, 1);
  state.SetIntegerValue(egpFlowBarsQuestion, 3);
  state.SetIntegerValue(egpFlowBarsCountInAnswer, 2);
  const struct
  {
    tPlayingSection Section;
    int Offset;
    int Bar;
  } cases[] = {{tPlayingSection::psTonicTones, 0, 0},
               {tPlayingSection::psQuestion, 2, 4},
               {tPlayingSection::psCountInAnswer, 0, 5},
               {tPlayingSection::psAnswer, 1, 8}};
  for (const auto& c : cases) {
    state.SetBarHighlightBySection(c.Section, c.Offset);
    EXPECT_EQ(state.GetIntegerValue(egpFlowBarHighlight), c.Bar) << Ord(c.Section);
  }
}

TEST(tExGuiState, OnlyEnabledButtonsZeroToThreeTakeTheFocus)
{
  tExGuiState state;
  tRecorder recorder;
  recorder.Attach(state);
  for (int button = 0; button <= 4; ++button)
    state.SetCtrlBtnEnabled(button, true);
  // Button 4 is refused although enabled, and a disabled button is refused. A refused request
  // leaves the focus at 2.
  EXPECT_FALSE(state.SetCtrlBtnFocus(4));
  EXPECT_TRUE(state.SetCtrlBtnFocus(2));
  state.SetCtrlBtnEnabled(1, false);
  EXPECT_FALSE(state.SetCtrlBtnFocus(1));
  EXPECT_EQ(state.CtrlBtnSettings().FocusedButtonIndex, 2);
  EXPECT_EQ(state.GetIntegerValue(egpUpdateCtrlBtn), 1);
  recorder.Calls.clear();
  state.SetCtrlBtnPlaying(3, true);
  // Marking a button as playing announces the playing index and then moves the focus to it.
  EXPECT_EQ(recorder.Calls, (std::vector<tExcGuiProperty>{egpPlayingButtonIndex, egpSetButtonFocus}));
  // Index -1 clears the playing index but leaves the focus on button 3.
  state.SetCtrlBtnPlaying(-1, true);
  EXPECT_EQ(state.GetIntegerValue(egpPlayingButtonIndex), -1);
  EXPECT_EQ(state.CtrlBtnSettings().FocusedButtonIndex, 3);
}

TEST(tExGuiState, VisibleOrderFollowsTheRowsAndTheHiddenGroup)
{
  tExGuiState state;
  state.UpperElementOrder = {ewStaff};
  state.LowerElementOrder = {ewPiano, ewMultipleChoice};
  state.SetVisibleElement(ewStaff, true);
  state.SetVisibleElement(ewPiano, true);
  state.SetVisibleElement(ewMultipleChoice, true);
  state.SetVisibleElement(ewQuestionProgress, false);
  state.TempHiddenGroup = {ewPiano};
  // The full order puts the question progress first, then the upper row, bar lights and control
  // buttons, then the lower row and chord quality.
  EXPECT_EQ(state.GetElementOrder(), (tVisibleElementList{ewQuestionProgress, ewStaff, ewBarLights, ewControlButtons,
                                                          ewPiano, ewMultipleChoice, ewChordQuality}));
  EXPECT_TRUE(state.IsVisible(ewQuestionProgress, false));
  // Without the temporary group, the piano is left out. Bar lights and chord quality were never
  // made visible. The question progress stays in the list although it was set invisible.
  EXPECT_EQ(state.GetVisibleOrder(false),
            (tVisibleElementList{ewQuestionProgress, ewStaff, ewControlButtons, ewMultipleChoice}));
  EXPECT_EQ(state.GetVisibleOrder(true),
            (tVisibleElementList{ewQuestionProgress, ewStaff, ewControlButtons, ewPiano, ewMultipleChoice}));
  // Turning the temporary group on adds its piano to the visible set.
  state.SetBooleanValue(egpTempGroupVisible, true);
  EXPECT_TRUE(state.VisibleElements().Contains(ewPiano));
}

}  // namespace
