/*
 * Tests tCtrlBtnHost, the bar of four buttons with an information area between the second and
 * third. The fixture gives every image kind its own solid colour, so a grabbed pixel tells which
 * image a button drew. It records the tag of each executed action and catches the warnings that
 * the bar logs. The bar keeps a pointer to the fixture's tCtrlBtnSettings, and a test that edits
 * those settings calls UpdateButton before checking. The last test drives the bar and a
 * tCtrlQuestionProgress strip from a tExGuiState through ForwardGuiProperty.
 */
#include "controls/uCtrlBtnHost.h"
#include "controls/uCtrlExGuiLink.h"
#include "engine/uExcBaseGuiState.h"
#include "kvControlsTest.h"
#include "support/kvWarnCatcher.h"

#include <QAction>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace {

using enum tCtrlBtnImageKind;

// A four-cell strip for a 95 x 89 button whose normal cell is aColor.
QImage ButtonStrip(uint32_t aColor)
{
  // Each of the four cells is 190 x 178, twice the button's size in each direction.
  QImage image(4 * 190, 178, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor::fromRgba(aColor));
  return image;
}

// A plain solid picture, used for the kinds that are not button strips.
QImage Picture(int aWidth, int aHeight, uint32_t aColor)
{
  QImage image(aWidth, aHeight, QImage::Format_ARGB32_Premultiplied);
  image.fill(QColor::fromRgba(aColor));
  return image;
}

uint32_t KindColor(tCtrlBtnImageKind aKind)
{
  // Ordinal 0 gives 0xFF100000 and ordinal 3 gives 0xFF100030, so each kind gets its own colour.
  return 0xFF100000u + uint32_t(Ord(aKind)) * 0x10;
}

class tBtnHostTest : public tScaledTest
{
protected:
  tBtnHostTest()
  {
    // Shown, so that resizing lays the bar out at once.
    fBar.show();
    fBar.resize(800, 97);
    // Kinds up to cbiTryAgain get four-cell strips; the later kinds get 40 x 40 pictures.
    for (int i = 0; i < EnumCount<tCtrlBtnImageKind>(); ++i) {
      const auto kind = EnumFromOrd<tCtrlBtnImageKind>(i);
      fBar.SetImage(kind, i <= Ord(cbiTryAgain) ? ButtonStrip(KindColor(kind)) : Picture(40, 40, KindColor(kind)));
    }
    const tCtrlBtnImageKind kinds[] = {cbiNewQuestion, cbiPlayQuestion, cbiPlayAnswer, cbiEvaluate};
    for (int i = 0; i < cCtrlBtnCount; ++i) {
      // Every button starts enabled, with the caption "Button i" and the i-th of the four kinds.
      fSettings.ButtonSettings[size_t(i)] = {true, kinds[i], QStringLiteral("Button %1").arg(i)};
    }
    // Records each executed action's tag; a stop action shows up as tag 4.
    fBar.SetButtonActionExecuteEvent([this](QAction* aSender) { fExecuted.push_back(ActionTag(aSender)); });
    // The bar reads these settings through the pointer, so edits made later need UpdateButton
    // before they show.
    fBar.SetButtonSettings(&fSettings);
  }
  tCtrlBtnSettings fSettings;
  tCtrlBtnHost fBar;
  std::vector<int> fExecuted;
  tWarnCatcher fWarnings;
};

}  // namespace

TEST_F(tBtnHostTest, SettingsReachTheButtons)
{
  EXPECT_EQ(fBar.Button(1)->Text(), QStringLiteral("Button 1"));
  EXPECT_EQ(fBar.Button(3)->Image(), &fBar.Image(cbiEvaluate));
  EXPECT_EQ(fBar.Button(0)->size(), QSize(95, 89));
  // Buttons sit 4 units in from the edges, 95 wide, 8 apart: button 3 at 800 - 4 - 95 = 701,
  // button 1 at 107.
  EXPECT_EQ(fBar.Button(3)->pos(), QPoint(800 - 4 - 95, 4));
  EXPECT_EQ(fBar.Button(1)->pos(), QPoint(4 + 95 + 8, 4));
  // The grabbed bar shows each button's normal cell.
  const QImage grabbed = fBar.grab().toImage();
  EXPECT_EQ(grabbed.pixelColor(4 + 5, 4 + 5).rgba(), KindColor(cbiNewQuestion));
  EXPECT_EQ(grabbed.pixelColor(800 - 4 - 90, 4 + 5).rgba(), KindColor(cbiEvaluate));

  fSettings.ButtonSettings[2].Enabled = false;
  // The changed Enabled flag reaches both the action and the button.
  fBar.UpdateButton(2);
  EXPECT_FALSE(fBar.GetButtonAction(2)->isEnabled());
  EXPECT_FALSE(fBar.Button(2)->isEnabled());
  fBar.SetButtonText(0, QStringLiteral("Next"));
  // SetButtonText also writes the caption back into the settings.
  EXPECT_EQ(fSettings.ButtonSettings[0].Caption, QStringLiteral("Next"));
  EXPECT_EQ(fBar.Button(0)->Text(), QStringLiteral("Next"));
  fBar.SetPlayQuestionLimitText(QStringLiteral("2 left"));
  fBar.SetTimeLimitText(QStringLiteral("0:10"));
  // The play limit goes to button 1 and the time limit to button 3.
  EXPECT_EQ(fBar.Button(1)->TextAdditional(), QStringLiteral("2 left"));
  EXPECT_EQ(fBar.Button(3)->TextAdditional(), QStringLiteral("0:10"));
}

TEST_F(tBtnHostTest, IndexesOutsideTheButtonsAreRefused)
{
  // Each bad index logs one warning that names the method and the index, in call order.
  fBar.UpdateButton(4);
  fBar.SetButtonText(-1, QStringLiteral("x"));
  EXPECT_FALSE(fBar.SetFocusedButton(7, true));
  EXPECT_EQ(fWarnings.Messages(),
            (QStringList{QStringLiteral("tCtrlBtnHost.UpdateButton: aButtonIndex out of range:4"),
                         QStringLiteral("tCtrlBtnHost.SetButtonText: aButtonIndex out of range:-1"),
                         QStringLiteral("tCtrlBtnHost.SetFocusedButton: aButtonIndex out of range:7")}));
  fWarnings.Clear();
  EXPECT_FALSE(fBar.SetPlayingButton(4));
  EXPECT_EQ(fWarnings.Messages(),
            QStringList{QStringLiteral("tCtrlBtnHost.SetPlayingButton: aButtonIndex out of range:4")});
  // A negative index means no playing button; the call returns false because none was playing.
  EXPECT_FALSE(fBar.SetPlayingButton(-5)) << "any negative index is none";
  EXPECT_EQ(fBar.PlayingButtonIndex(), -1);
}

TEST_F(tBtnHostTest, FunctionKeysRunTheActionsAndAPlayingButtonStops)
{
  for (int i = 0; i < cCtrlBtnCount; ++i)
    EXPECT_TRUE(fBar.ProcessShortCut(Qt::Key_F5 + i, Qt::NoModifier));
  EXPECT_EQ(fExecuted, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_FALSE(fBar.ProcessShortCut(Qt::Key_F9, Qt::NoModifier));

  fExecuted.clear();
  // A playing button shows the stop image, and its action's tag becomes 4, so its F-key, a click
  // and StopPlaying all execute tag 4.
  ASSERT_TRUE(fBar.SetPlayingButton(1));
  EXPECT_EQ(fBar.Button(1)->Image(), &fBar.Image(cbiStop));
  EXPECT_EQ(ActionTag(fBar.GetButtonAction(1)), 4);
  fBar.ProcessShortCut(Qt::Key_F6, Qt::NoModifier);
  MouseDown(fBar.Button(1), {10, 10});
  MouseUp(fBar.Button(1), {10, 10});
  fBar.StopPlaying();
  EXPECT_EQ(fExecuted, (std::vector<int>{4, 4, 4}));
  // Updating the playing button keeps its stop image.
  fBar.UpdateButton(1);
  EXPECT_EQ(fBar.Button(1)->Image(), &fBar.Image(cbiStop));

  // The same button again changes nothing and returns false; -1 restores the play image and tag 1.
  EXPECT_FALSE(fBar.SetPlayingButton(1));
  ASSERT_TRUE(fBar.SetPlayingButton(-1));
  EXPECT_EQ(fBar.Button(1)->Image(), &fBar.Image(cbiPlayQuestion));
  EXPECT_EQ(ActionTag(fBar.GetButtonAction(1)), 1);
  fExecuted.clear();
  fBar.StopPlaying();
  EXPECT_TRUE(fExecuted.empty());

  // A disabled button cannot play; its F-key does nothing.
  fSettings.ButtonSettings[2].Enabled = false;
  fBar.UpdateButton(2);
  // A disabled button is refused with a warning and keeps its action tag 2.
  EXPECT_FALSE(fBar.SetPlayingButton(2));
  EXPECT_EQ(fWarnings.Messages(),
            QStringList{QStringLiteral("tCtrlBtnHost.SetPlayingButton: aButtonIndex is not enabled = 2")});
  EXPECT_EQ(fBar.PlayingButtonIndex(), -1);
  EXPECT_EQ(ActionTag(fBar.GetButtonAction(2)), 2);
  EXPECT_FALSE(fBar.ProcessShortCut(Qt::Key_F7, Qt::NoModifier));
  EXPECT_TRUE(fExecuted.empty());
}

TEST_F(tBtnHostTest, VerySmallBarShowsImagesOnly)
{
  // Very small: a bar 40 high, buttons 47 x 35 with half-scaled images and no captions, 2 units of
  // margin and gap.
  fBar.SetScreenSizeAdaption(tScreenSizeAdaption::ssaVerySmall);
  EXPECT_EQ(fBar.height(), 40);
  for (int i = 0; i < cCtrlBtnCount; ++i) {
    EXPECT_EQ(fBar.Button(i)->size(), QSize(47, 35));
    EXPECT_TRUE(fBar.Button(i)->Text().isEmpty()) << i;
    EXPECT_EQ(fBar.Button(i)->ImageScaling(), 0.5);
  }
  EXPECT_EQ(fBar.Button(0)->pos(), QPoint(2, 2));
  EXPECT_EQ(fBar.Button(1)->pos(), QPoint(2 + 47 + 2, 2));
  EXPECT_EQ(fBar.ButtonTextSettings().FontSize(), 7);
  fBar.SetButtonText(0, QStringLiteral("Next"));
  // The caption set while small is kept and shows again once the size is back to normal.
  EXPECT_TRUE(fBar.Button(0)->Text().isEmpty());
  const QImage grabbed = fBar.grab().toImage();
  EXPECT_EQ(grabbed.pixelColor(2 + 3, 2 + 3).rgba(), KindColor(cbiNewQuestion));

  fBar.SetScreenSizeAdaption(tScreenSizeAdaption::ssaNormal);
  EXPECT_EQ(fBar.height(), 56);
  EXPECT_EQ(fBar.Button(0)->size(), QSize(63, 47));
  EXPECT_EQ(fBar.Button(0)->Text(), QStringLiteral("Next"));
}

TEST_F(tBtnHostTest, InformationAreaTexts)
{
  fBar.SetStarRating(3);
  fBar.SetInfoText(QStringLiteral("Well done"));
  // Setting the info text clears the star rating to -1, and setting a rating clears the text.
  EXPECT_EQ(fBar.StarRating(), -1);
  fBar.SetStarRating(2);
  EXPECT_TRUE(fBar.InfoText().isEmpty());

  // Five stars centred in the information area, two of them on.
  const QImage painted = PaintToImage(fBar);
  const double center = fBar.InfoTextRect().center().x();
  // Star n lies at centre + (n - 3) * 45, 27 down; star 3 sits in the middle of the area.
  auto starColor = [&](int aStar) { return Pixel(painted, int(center + (aStar - 3) * 45), 17 + 10); };
  EXPECT_EQ(starColor(1), KindColor(cbiStarOn));
  EXPECT_EQ(starColor(2), KindColor(cbiStarOn));
  EXPECT_EQ(starColor(3), KindColor(cbiStarOff));
  EXPECT_EQ(starColor(5), KindColor(cbiStarOff));

  // A sub-text splits the area; a temporary one replaces it until cleared; a new one clears it.
  EXPECT_DOUBLE_EQ(fBar.InfoTextRect().height(), 97);
  fBar.SetInfoTextSub(QStringLiteral("sub"));
  // A sub-text halves the area: 97 / 2 = 48.5, and the sub rect starts 15 above that.
  EXPECT_DOUBLE_EQ(fBar.InfoTextRect().height(), 48.5);
  EXPECT_DOUBLE_EQ(fBar.InfoTextSubRect().top(), 48.5 - 15);
  fBar.SetInfoTextSubTmp(QStringLiteral("tmp"));
  fBar.SetInfoTextSub(QStringLiteral("new"));
  // A new sub-text clears the temporary one.
  EXPECT_TRUE(fBar.InfoTextSubTmp().isEmpty());
  fBar.SetInfoTextSub(QString());
  // An empty sub-text gives the full height back; a temporary text alone splits the area as well.
  EXPECT_DOUBLE_EQ(fBar.InfoTextRect().height(), 97);
  fBar.SetInfoTextSubTmp(QStringLiteral("tmp only"));
  EXPECT_DOUBLE_EQ(fBar.InfoTextRect().height(), 48.5);

  // The information area lies between buttons 1 and 2.
  EXPECT_DOUBLE_EQ(fBar.InfoTextRect().left(), 4 + 95 + 8 + 95 + 5);
  // The left edge is 4 + 95 + 8 + 95 + 5 = 207 and the right edge 800 - 207 = 593.
  EXPECT_DOUBLE_EQ(fBar.InfoTextRect().right(), 800 - 4 - 95 - 8 - 95 - 5);
}

TEST_F(tBtnHostTest, ArrowsMoveTheFocusAndTabLeavesTheBar)
{
  fBar.show();
  // The window is made active so the key clicks below reach the focused button.
  QApplication::setActiveWindow(&fBar);
  std::vector<std::tuple<tVisibleElement, bool, int>> tabs;
  fBar.SetOnTabAction(
      [&](tVisibleElement aFrom, bool aForward, int aIndex) { tabs.emplace_back(aFrom, aForward, aIndex); });
  // Button 1 is disabled, so arrow moves have to skip it.
  fSettings.ButtonSettings[1].Enabled = false;
  fBar.UpdateButton(1);

  ASSERT_TRUE(fBar.SetFocusedButton(0, false));
  ASSERT_TRUE(fBar.Button(0)->hasFocus());
  // Left at the first button and Right at the last one stay put; Up moves left; Tab and Shift+Tab
  // report the bar, the direction and the focused index 2.
  QTest::keyClick(fBar.Button(0), Qt::Key_Left);
  EXPECT_TRUE(fBar.Button(0)->hasFocus()) << "nothing on the left";
  QTest::keyClick(fBar.Button(0), Qt::Key_Right);
  EXPECT_TRUE(fBar.Button(2)->hasFocus()) << "the disabled button is skipped";
  QTest::keyClick(fBar.Button(2), Qt::Key_Right);
  QTest::keyClick(fBar.Button(3), Qt::Key_Right);
  EXPECT_TRUE(fBar.Button(3)->hasFocus());
  QTest::keyClick(fBar.Button(3), Qt::Key_Up);
  EXPECT_TRUE(fBar.Button(2)->hasFocus());
  QTest::keyClick(fBar.Button(2), Qt::Key_Tab);
  QTest::keyClick(fBar.Button(2), Qt::Key_Tab, Qt::ShiftModifier);
  EXPECT_EQ(tabs, (std::vector<std::tuple<tVisibleElement, bool, int>>{{tVisibleElement::ewControlButtons, true, 2},
                                                                       {tVisibleElement::ewControlButtons, false, 2}}));
  EXPECT_FALSE(fBar.SetFocusedButton(1, true)) << "disabled";
}

TEST_F(tBtnHostTest, HelpTopics)
{
  // The silent rect below is 15 x 10, placed 7 units left of button 2 and 8 above the bar's
  // bottom.
  fBar.SetImageSilentMode(Picture(30, 20, 0xFF123456));
  const tHelpTopicDataArray topics = fBar.GetHelpTopics();
  // There are three topics: the information area (6690), the silent symbol (6694) and button 3
  // (6693).
  ASSERT_EQ(topics.size(), 3u);
  const QRectF bounds(0, 0, 800, 97);
  std::vector<std::pair<int32_t, QPointF>> centres;
  for (const tHelpTopicData& topic : topics)
    centres.emplace_back(topic.fProgStringID, tHelpTopics::CircleCenter(topic, bounds, {}));
  const QRectF silent = fBar.SilentModeRect();
  EXPECT_EQ(silent, QRectF(fBar.Button(2)->x() - 7 - 15, 97 - 8 - 10, 15, 10));
  // The information topic's circle lies at the bar's middle x, 400, and 10 above its middle
  // height: 48.5 - 10.
  EXPECT_EQ(centres[0], std::make_pair(6690, QPointF(400, 48.5 - 10)));
  EXPECT_EQ(centres[1].first, 6694);
  EXPECT_NEAR(centres[1].second.x(), silent.center().x(), 0.5);
  EXPECT_NEAR(centres[1].second.y(), silent.center().y(), 0.5);
  // Pixel offsets are whole numbers.
  EXPECT_EQ(centres[2].first, 6693);
  const QPointF button3 = QRectF(fBar.Button(3)->geometry()).center();
  EXPECT_NEAR(centres[2].second.x(), button3.x(), 0.5);
  EXPECT_NEAR(centres[2].second.y(), button3.y(), 0.5);

  fBar.SetShowSilentModeSymbol(false);
  // With the symbol hidden and button 3 showing cbiTryAgain, only the information topic is left.
  fSettings.ButtonSettings[3].ImageIndex = cbiTryAgain;
  EXPECT_EQ(fBar.GetHelpTopics().size(), 1u);
}

// ---------------------------------------------------------------------------------------------
// The engine's own GUI state, driven as an exercise drives it, reaches the bar and the strip.
TEST_F(tBtnHostTest, TheEngineGuiStateDrivesTheBarAndTheStrip)
{
  // A second bar, separate from the fixture's, with a strip image for every kind.
  tCtrlBtnHost bar;
  bar.show();
  bar.resize(800, 97);
  for (int i = 0; i < EnumCount<tCtrlBtnImageKind>(); ++i)
    bar.SetImage(EnumFromOrd<tCtrlBtnImageKind>(i), ButtonStrip(KindColor(EnumFromOrd<tCtrlBtnImageKind>(i))));
  std::vector<int> executed;
  bar.SetButtonActionExecuteEvent([&](QAction* aSender) { executed.push_back(ActionTag(aSender)); });
  tCtrlQuestionProgress strip;
  strip.resize(400, 10);

  tExGuiState state;
  // The state's own settings start with both buttons disabled.
  state.CtrlBtnSettings().ButtonSettings[0] = {false, cbiNewQuestion, QStringLiteral("New")};
  state.CtrlBtnSettings().ButtonSettings[1] = {false, cbiPlayQuestion, QStringLiteral("Repeat")};
  std::vector<tExcGuiProperty> unhandled;
  // Assigning the handler announces egpAssigned at once: the bar takes the state's settings.
  state.SetOnPropertyChanged([&](tExcGuiProperties*, tExcGuiProperty aProperty) {
    // ForwardGuiProperty returns false for a property it does not pass on; only egpCanPlayTonic
    // ends up here.
    if (!ForwardGuiProperty(state, aProperty, bar, strip))
      unhandled.push_back(aProperty);
  });
  EXPECT_EQ(bar.ButtonSettings(), &state.CtrlBtnSettings());
  EXPECT_EQ(bar.Button(1)->Text(), QStringLiteral("Repeat"));

  // 1 supplementary plus 4 fixed questions give the strip its 5 cells.
  state.SetIntegerValue(tExcGuiProperty::egpQuestionProgSupplQuestions, 1);
  state.SetIntegerValue(tExcGuiProperty::egpQuestionProgFixedQuestions, 4);
  state.SetIntegerValue(tExcGuiProperty::egpQuestionProgSelected, 0);
  state.SetCtrlBtnEnabled(0, true);
  state.SetCtrlBtnEnabled(1, true);
  EXPECT_TRUE(bar.Button(1)->isEnabled());
  EXPECT_TRUE(state.SetCtrlBtnFocus(1));
  state.SetCtrlBtnPlaying(1, false);
  EXPECT_EQ(bar.Button(1)->Image(), &bar.Image(cbiStop));
  // Stopping executes the playing button's stop action, tag 4.
  state.NotifyGUI(tExcGuiProperty::egpStopPlaying);
  EXPECT_EQ(executed, std::vector<int>{4});
  state.SetCtrlBtnPlaying(-1, false);
  state.SetIntegerValue(tExcGuiProperty::egpQuestionProgSetResult, 2);
  state.SetIntegerValue(tExcGuiProperty::egpStarRating, 4);
  state.SetStringValue(tExcGuiProperty::egpInfoTextSub, QStringLiteral("Major third"));
  state.SetStringValue(tExcGuiProperty::egpPlayQuestionLimitText, QStringLiteral("1 play left"));
  state.SetIntegerValue(tExcGuiProperty::egpThumpsUpDown, 1);
  state.SetBooleanValue(tExcGuiProperty::egpSilentModeSymbol, false);
  state.SetBooleanValue(tExcGuiProperty::egpCanPlayTonic, true);

  EXPECT_EQ(unhandled, std::vector<tExcGuiProperty>{tExcGuiProperty::egpCanPlayTonic});
  EXPECT_EQ(bar.StarRating(), 4);
  EXPECT_EQ(bar.InfoTextSub(), QStringLiteral("Major third"));
  EXPECT_EQ(bar.Button(1)->TextAdditional(), QStringLiteral("1 play left"));
  EXPECT_EQ(bar.ThumbsUpDown(), 1);
  EXPECT_EQ(bar.Button(1)->Image(), &bar.Image(cbiPlayQuestion));
  const QImage grabbed = bar.grab().toImage();
  // Once playing ends, button 1 draws its play image's normal cell again.
  EXPECT_EQ(grabbed.pixelColor(4 + 95 + 8 + 5, 4 + 5).rgba(), KindColor(cbiPlayQuestion));

  EXPECT_EQ(strip.TotalQuestionCount(), 5);
  PaintToImage(strip);
  auto cell = [&](int aIndex) {
    const QPointF c = strip.CellRect(aIndex).center();
    // Reads the strip's buffer directly at the cell's centre.
    return Pixel(*strip.BufferBitmap(), int(c.x()), int(c.y()));
  };
  EXPECT_EQ(cell(0), 0xFF69B547u);
  EXPECT_EQ(cell(4), 0xFF999989u);
  // A reset repaints cell 0 in a colour different from the one it had after its result.
  state.NotifyGUI(tExcGuiProperty::egpQuestionProgReset);
  PaintToImage(strip);
  EXPECT_EQ(cell(0), 0xFFC6C6D0u);
}
